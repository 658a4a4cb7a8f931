// The 3D view turned round the kitchen by its ">>" button, a whole circle in steps of five
// degrees, with the walls between the camera and the room hidden: at every step each wall is
// hollow exactly when the camera stands beyond it, and the picture is the one the same camera
// gives when the walls are decided afresh (every wall made whole again, then the facing ones
// hidden). A wall hidden once came back no more: half a turn left only the floor. A worktop
// piece running through a corner over the other leg's first unit stays with that unit while it
// is shown. Ls and Us, in rooms open beyond their runs and in closed rooms (where a run went
// after twelve clicks), on the demo installation, through the real automation library.
#include "desktop/app/main_form.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_plan_fixture.h"
#include "tests/support/test_folder.h"

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dovrelia::kInfoDirection;
using dovrelia::kInfoTexture2;
using dovrelia::kTypePlanArticle;
using dovrelia::MethodSpec;
using dovrelia::ObjectKind;
using dovrelia::Value;
using dovrelia::ValueKind;

constexpr int k3DStep = 3;
// The demo's base units' depth, mm.
constexpr double kUnitDepth = 580;

// A call of the automation library a script makes that the program does not.
const MethodSpec kIsAgainstWall{ObjectKind::Scene, "ObjectIsAgainstWall",
                                "SessionId:L ObjectId:L WallId:L MaxDistance:L", ValueKind::Bool,
                                0};

struct Kitchen {
    const char* name;
    const char* room; // the template: its digits are the top, right, bottom and left walls
    int width, depth;
    std::vector<const char*> bottom, left, right; // the runs' units, from the corner out
};

// A plan box as the engine lays an object, its direction as cosine and sine: from its put
// position, its width along its direction and its depth across.
struct Box {
    double x = 0, y = 0, c = 1, s = 0, width = 0, depth = 0;
    double MiddleX() const { return x + width / 2 * c - depth / 2 * s; }
    double MiddleY() const { return y + width / 2 * s + depth / 2 * c; }
    bool Holds(double px, double py) const {
        const double dx = px - x, dy = py - y;
        const double along = dx * c + dy * s, across = -dx * s + dy * c;
        return along >= 0 && along <= width && across >= std::min(0.0, depth) &&
               across <= std::max(0.0, depth);
    }
};

class Turned3DViewOnDemo : public dovreliatest::DemoPlanFixture {
  protected:
    void SetUp() override {
        DemoPlanFixture::SetUp();
        folder_ = testsupport::MakeTestFolder("turned-3d-view");
        Open();
        state_.bHideBackwardWalls = dovrelia::kTrue;
    }
    void TearDown() override {
        DemoPlanFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }

    Box BoxOf(int32_t id) {
        const dovreliatest::PlanBox p = DemoPlanFixture::BoxOf(id);
        Box b;
        b.x = p.x;
        b.y = p.y;
        b.c = std::cos(p.angle * M_PI / 180);
        b.s = std::sin(p.angle * M_PI / 180);
        b.width = p.width;
        b.depth = p.depth;
        return b;
    }
    int32_t Place(const char* reference, double x, double y, double angle) {
        return DemoPlanFixture::Place("DEMO", reference, x, y, angle);
    }
    double Width(const char* reference) { return std::atoi(reference + 4) * 10.0; }

    // The room of the template typed to the kitchen's size, its units put along its walls from
    // the corners out; the room's inside is kept in x0_ .. y1_.
    void Lay(const Kitchen& k) {
        LayRoom(k.room, k.width, k.depth, false, 0, 0);
        if (HasFatalFailure()) return;
        // The inside: up to each wall's face, up to the room's box where there is none.
        MeasureRoom(k.width, k.depth, 0, 0);
        walls_ = OfType(dovrelia::kTypeWall);
        double along = x0_;
        units_.clear();
        for (const char* u : k.bottom) {
            units_.push_back(Place(u, along, y0_, 0));
            ASSERT_GE(units_.back(), 0) << u;
            along += Width(u);
        }
        along = y0_ + kUnitDepth;
        for (const char* u : k.left) {
            along += Width(u);
            units_.push_back(Place(u, x0_, along, 270));
            ASSERT_GE(units_.back(), 0) << u;
        }
        along = y0_ + kUnitDepth;
        for (const char* u : k.right) {
            units_.push_back(Place(u, x1_, along, 90));
            ASSERT_GE(units_.back(), 0) << u;
            along += Width(u);
        }
    }

    // Whether the camera stands beyond the wall, seen from the room: 1 beyond it, 0 on the
    // room's side, -1 on its face or in its thickness, where either answer holds.
    int Beyond(int32_t wall, double ex, double ey) {
        const Box b = BoxOf(wall);
        const double nx = -b.s, ny = b.c; // across the wall
        const double middle = (x0_ + x1_) / 2 * nx + (y0_ + y1_) / 2 * ny;
        const double lo = b.x * nx + b.y * ny, hi = lo + b.depth;
        const double face = std::fabs(middle - lo) < std::fabs(middle - hi) ? lo : hi;
        // How far into the room from the wall's face.
        const double into = (ex * nx + ey * ny - face) * (middle > face ? 1 : -1);
        if (into > 1) return 0;
        return into < -std::fabs(b.depth) - 1 ? 1 : -1;
    }

    std::string Describe(int32_t wall) {
        const Box b = BoxOf(wall);
        std::ostringstream out;
        out << "at (" << b.x << ", " << b.y << ") turned " << Number(wall, kInfoDirection) << ", "
            << b.width << " x " << b.depth << ", the room's inside (" << x0_ << ", " << y0_
            << ") - (" << x1_ << ", " << y1_ << ")";
        return out.str();
    }
    bool Hollow(int32_t wall) {
        return Info(wall, kInfoTexture2)
                   .section(QLatin1Char(';'), 0, 0)
                   .section(QLatin1Char(','), 1, 1) == QLatin1String("@2");
    }
    bool ViewHides(int32_t id) const {
        const auto& hidden = window_->ViewHiddenObjects();
        return std::find(hidden.begin(), hidden.end(), id) != hidden.end();
    }
    QImage Shown() {
        return static_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("WorkSpace")))
            ->Picture()
            .convertToFormat(QImage::Format_RGB32);
    }
    void TurnRight() {
        static_cast<QPushButton*>(window_->Widget(QStringLiteral("PersRight")))->click();
    }

    std::string folder_;
    std::vector<int32_t> walls_;
    std::vector<int32_t> units_; // the base units put, in the runs' order
};

const Kitchen kKitchens[] = {
    {"L up the left wall, the side longer",
     "0011.SCN",
     2400,
     3600,
     {"MB2P120", "MB2P120"},
     {"MB2P120", "MB2P120"},
     {}},
    {"L on the left, the bottom longer",
     "0011.SCN",
     3600,
     3000,
     {"MB2P120", "MB2P120", "MB2P120"},
     {"MB2P120"},
     {}},
    {"U",
     "0111.SCN",
     3600,
     3000,
     {"MB2P120", "MB2P120", "MB2P120"},
     {"MB2P120"},
     {"MB1P060", "MB1P060"}},
    {"L in a closed room",
     "1111.SCN",
     3600,
     3000,
     {"MB2P120", "MB2P120", "MB2P120"},
     {"MB2P120"},
     {}},
    {"U in a closed room",
     "1111.SCN",
     4000,
     3600,
     {"MB2P120", "MB2P120", "MB2P120"},
     {"MB2P120"},
     {"MB2P120"}},
};

// A whole circle, click by click: the walls as the camera stands, and the picture as the same
// camera gives it with the walls decided afresh. The second pass starts from the same saved
// project and camera, and makes every wall whole again before each click.
TEST_F(Turned3DViewOnDemo, AWholeCircleShowsEachWallAsTheCameraStands) {
    constexpr int kClicks = 72;
    for (const Kitchen& k : kKitchens) {
        SCOPED_TRACE(k.name);
        Lay(k);
        if (HasFatalFailure()) return;
        window_->PressStep(kPlacingStep);
        const QString saved = QString::fromStdString(folder_) + "/kitchen.SCN";
        ASSERT_TRUE(Scene().FileSave(Sid(), saved));
        std::vector<QImage> turned;
        for (const bool afresh : {false, true}) {
            SCOPED_TRACE(afresh ? "walls decided afresh at each click" : "turned on and on");
            window_->PressStep(kPlacingStep);
            ASSERT_TRUE(Scene().FileLoad(Sid(), saved));
            window_->PressStep(k3DStep);
            ASSERT_EQ(state_.lStep, k3DStep);
            const int start = Scene().ViewGetObserverHAngle(Sid());
            int hollowSeen = 0, solidSeen = 0;
            for (int click = 1; click <= kClicks; ++click) {
                if (afresh) window_->ShowAllWalls();
                TurnRight();
                const double ex = Scene().ViewGetObserverX(Sid()),
                             ey = Scene().ViewGetObserverY(Sid());
                const int angle = Scene().ViewGetObserverHAngle(Sid());
                for (int32_t wall : walls_) {
                    const int beyond = Beyond(wall, ex, ey);
                    if (beyond < 0) continue;
                    EXPECT_EQ(Hollow(wall), beyond == 1)
                        << "click " << click << " (" << angle << " degrees), camera at (" << ex
                        << ", " << ey << "): wall #" << wall << " " << Describe(wall)
                        << (beyond ? " stands between" : " does not");
                    (Hollow(wall) ? hollowSeen : solidSeen) += 1;
                }
                const QImage picture = Shown();
                ASSERT_FALSE(picture.isNull());
                if (!afresh) {
                    turned.push_back(picture);
                } else if (size_t(click - 1) < turned.size()) {
                    EXPECT_TRUE(picture == turned[size_t(click - 1)])
                        << "click " << click << " (" << angle
                        << " degrees): the picture differs from the one the same camera gives "
                           "with the walls decided afresh";
                }
            }
            EXPECT_EQ((Scene().ViewGetObserverHAngle(Sid()) - start + 360) % 360, 0)
                << "a whole circle";
            EXPECT_GT(hollowSeen, 0);
            EXPECT_GT(solidSeen, 0);
            if (HasFailure()) return;
        }
        window_->PressStep(kPlacingStep);
    }
}

// At every step of the circle, each base unit left shown keeps a piece over it shown: the piece
// of one leg running through the corner over the other leg's first unit stays with that unit
// when its own wall goes. The engine lists that piece by the wall it runs along.
TEST_F(Turned3DViewOnDemo, APieceOverAUnitStillShownStaysShown) {
    const Kitchen& k = kKitchens[0];
    Lay(k);
    if (HasFatalFailure()) return;
    window_->PressStep(kPlacingStep);
    window_->PressStep(k3DStep);
    const std::vector<int32_t> pieces = OfType(kTypePlanArticle);
    ASSERT_FALSE(pieces.empty());
    // The base units, and which pieces lie over each.
    std::vector<std::pair<int32_t, std::vector<int32_t>>> units;
    for (int32_t unit : units_) {
        const Box u = BoxOf(unit);
        std::vector<int32_t> over;
        for (int32_t piece : pieces)
            if (BoxOf(piece).Holds(u.MiddleX(), u.MiddleY())) over.push_back(piece);
        ASSERT_FALSE(over.empty()) << "unit #" << unit << " has no worktop";
        units.emplace_back(unit, over);
    }
    // Each piece is listed by one wall, as a script asks.
    for (int32_t piece : pieces) {
        int walls = 0;
        for (int32_t wall : walls_) {
            std::vector<Value> args{Value(Sid()), Value(piece), Value(wall), Value(int32_t(50))};
            walls += std::get<bool>(client_.Invoke(kIsAgainstWall, args)) ? 1 : 0;
        }
        EXPECT_EQ(walls, 1) << "piece #" << piece;
    }
    int keptOverAHiddenWall = 0;
    for (int click = 1; click <= 72; ++click) {
        TurnRight();
        for (const auto& [unit, over] : units) {
            if (ViewHides(unit)) continue;
            const bool covered =
                std::any_of(over.begin(), over.end(), [&](int32_t p) { return !ViewHides(p); });
            EXPECT_TRUE(covered) << "click " << click << ": unit #" << unit
                                 << " is shown but the piece over it is hidden";
        }
        for (int32_t piece : pieces)
            for (int32_t wall : walls_) {
                std::vector<Value> args{Value(Sid()), Value(piece), Value(wall),
                                        Value(int32_t(50))};
                if (Hollow(wall) && std::get<bool>(client_.Invoke(kIsAgainstWall, args)) &&
                    !ViewHides(piece))
                    ++keptOverAHiddenWall;
            }
    }
    // The corner's piece was kept shown at least once while its own wall was hidden.
    EXPECT_GT(keptOverAHiddenWall, 0);
}

} // namespace
