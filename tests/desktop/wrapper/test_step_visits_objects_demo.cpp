// The kitchen as the designer leaves it while looking round the steps, on the demo installation
// through the real automation library: each visit of the 3D view, a wall's elevation and the
// estimate lays the worktops and the linear runs again along the units, and a kitchen left as
// it was must come out of them object for object as it went in, every object with its id and
// its record (the pieces are not laid again under new ids at each visit). Straight runs, Ls and
// Us, at the origin and off it, walls laid either way.
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/wrapper/demo_plan_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using dovrelia::kInfoDimX;
using dovrelia::kInfoDimY;
using dovrelia::kInfoDirection;
using dovrelia::kInfoName;
using dovrelia::kInfoPosX;
using dovrelia::kInfoPosY;
using dovrelia::kInfoPosZ;
using dovrelia::kInfoReference;
using dovrelia::kInfoTexture1;
using dovrelia::kInfoType;
using dovrelia::kTypeLinear;
using dovrelia::kTypePlanArticle;

constexpr int kTypeDimensionLine = 9;
constexpr int k3DStep = 3;
constexpr int kEstimateStep = 4;

// A run of 600 mm base units, each with its wall unit, along a side of the room (0 top, 1
// right, 2 bottom, 3 left), the room on its left.
struct UnitRun {
    int side;
    int units; // 0: as many as the wall takes
};

struct Kitchen {
    const char* name;
    const char* room; // the template: its digits are the top, right, bottom and left walls
    std::vector<UnitRun> runs;
};

class StepVisitsOnDemo : public dovreliatest::DemoPlanFixture {
  protected:
    void SetUp() override {
        DemoPlanFixture::SetUp();
        if (HasFatalFailure()) return;
        Open();
    }

    // The put position (the back's start) `along` a side and the units' turn there.
    void AlongSide(int side, double along, double* x, double* y, double* angle) const {
        struct Side {
            double x, y, ux, uy, angle;
        };
        const Side sides[] = {{x1_, y1_, -1, 0, 180},
                              {x1_, y0_, 0, 1, 90},
                              {x0_, y0_, 1, 0, 0},
                              {x0_, y1_, 0, -1, 270}};
        const Side& s = sides[side];
        *x = s.x + along * s.ux;
        *y = s.y + along * s.uy;
        *angle = s.angle;
    }

    // Every object but the automatic dimension lines (which the plan lays again each time it
    // is shown) by its id: its article, place, turn, sizes and finish.
    std::map<int32_t, std::string> Objects() {
        std::map<int32_t, std::string> objects;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Info(id, kInfoType).trimmed().toInt() == kTypeDimensionLine) continue;
            QStringList record;
            for (int32_t info : {kInfoType, kInfoName, kInfoReference, kInfoPosX, kInfoPosY,
                                 kInfoPosZ, kInfoDirection, kInfoDimX, kInfoDimY, kInfoTexture1})
                record << Info(id, info).trimmed();
            objects[id] = record.join(QLatin1Char(' ')).toStdString();
        }
        return objects;
    }
    static int OfKind(const std::map<int32_t, std::string>& objects, int type) {
        int n = 0;
        for (const auto& [id, record] : objects)
            if (QString::fromStdString(record).section(QLatin1Char(' '), 0, 0).toInt() == type) ++n;
        return n;
    }

    // The 3D view, the plan, the elevation of the first wall, the plan, the estimate and the
    // plan again, as the designer goes round.
    void GoRound() {
        window_->PressStep(k3DStep);
        window_->PressStep(kPlacingStep);
        const std::vector<int32_t> walls = OfType(dovrelia::kTypeWall);
        ASSERT_FALSE(walls.empty());
        Scene().ObjectSelect(Sid(), walls.front(), 0);
        state_.bElevation = dovrelia::kTrue;
        state_.lElevationWall = walls.front();
        window_->ShowElevationStep();
        Scene().ObjectSelect(Sid(), -1, 0);
        window_->ChooseViewPlan();
        window_->PressStep(kEstimateStep);
        window_->PressStep(kPlacingStep);
    }
};

std::string Changes(const std::map<int32_t, std::string>& was,
                    const std::map<int32_t, std::string>& now) {
    std::string out;
    for (const auto& [id, record] : was) {
        const auto it = now.find(id);
        if (it == now.end())
            out += "gone: " + std::to_string(id) + " " + record + "\n";
        else if (it->second != record)
            out += "changed: " + std::to_string(id) + " " + record + " -> " + it->second + "\n";
    }
    for (const auto& [id, record] : now)
        if (!was.count(id)) out += "new: " + std::to_string(id) + " " + record + "\n";
    return out;
}

TEST_F(StepVisitsOnDemo, GoingRoundTheStepsTwiceLeavesEveryObjectWithItsIdAndRecord) {
    // The back run fills the bottom wall from corner to corner; the legs stand on the left and
    // right walls, from the back run's front on.
    const Kitchen kitchens[] = {
        {"a straight run", "0010.SCN", {{2, 0}}},
        {"an L", "0011.SCN", {{2, 0}, {3, 3}}},
        {"a U", "0111.SCN", {{1, 2}, {2, 0}, {3, 2}}},
    };
    const dovreliatest::RoomLayout layouts[] = {dovreliatest::kRoomLayouts[0],
                                                dovreliatest::kRoomLayouts[3]};
    constexpr double kUnitDepth = 580;
    for (const Kitchen& k : kitchens)
        for (const dovreliatest::RoomLayout& l : layouts) {
            SCOPED_TRACE(std::string(k.name) + ", " + l.name);
            window_->PressStep(kPlacingStep);
            LayRoom(k.room, 3000, 3000, l.otherWay, l.dx, l.dy);
            if (HasFatalFailure()) return;
            MeasureRoom(3000, 3000, l.dx, l.dy);
            const double width = x1_ - x0_, depth = y1_ - y0_;
            for (const UnitRun& run : k.runs) {
                // The back run: as many units as its wall takes; a leg ends (left) or starts
                // (right) at the back run's front.
                const int units = run.units > 0 ? run.units : int(width / 600);
                double along = run.side == 2   ? 0
                               : run.side == 1 ? kUnitDepth
                                               : depth - kUnitDepth - 600.0 * units;
                for (int u = 0; u < units; ++u) {
                    double x = 0, y = 0, angle = 0;
                    AlongSide(run.side, along, &x, &y, &angle);
                    ASSERT_GE(Place("DEMO", "MB1P060", x, y, angle), 0);
                    // Its wall unit above it.
                    ASSERT_GE(Place("DEMO", "MH1P060", x, y, angle), 0);
                    along += 600;
                }
            }
            window_->PressStep(kPlacingStep);

            GoRound();
            if (HasFatalFailure()) return;
            const std::map<int32_t, std::string> first = Objects();
            ASSERT_GT(OfKind(first, kTypePlanArticle), 0) << "no worktop laid";
            ASSERT_GT(OfKind(first, kTypeLinear), 3) << "no trims laid";
            GoRound();
            const std::string churn = Changes(first, Objects());
            EXPECT_TRUE(churn.empty()) << "round the steps again:\n" << churn;
            GoRound();
            EXPECT_TRUE(Changes(first, Objects()).empty()) << "a third time";
        }
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

} // namespace
