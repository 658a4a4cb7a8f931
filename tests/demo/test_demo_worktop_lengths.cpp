// A worktop dropped by hand and made longer in the object's box, as the desktop types it: it
// grows away from the wall or unit at its end and stays along the wall it lies against, and
// where it cannot grow the designer is told and the box reads the length it kept.
#include "tests/demo/dropping_session.h"

#include "engine/base/hooks.h"
#include "engine/model/scene/object_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WorktopLengths : public demotest::DroppingSession {
  protected:
    // Opens the template in place, DEMO's catalogue loaded.
    void OpenRoom(const char* room, bool counterClockwise, int dx, int dy) {
        Open(room, counterClockwise, dx, dy, &x0_, &y0_, &x1_, &y1_);
    }

    // Drops a worktop of that reference by hand along a side, `along` mm from the side's start
    // corner, against the wall; its id.
    int32_t DropWorktop(const char* reference, int side, double along) {
        const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
        return Drop(reference, at.x + along * at.ux, at.y + along * at.uy, at.angle);
    }

    // Types a length into the object's width box, as the desktop writes it.
    int TypeWidth(int32_t id, int length) {
        return SO1003(0, id, OBJINFO_DIMX, std::to_string(length).c_str());
    }

    // The piece's plan extent along the side, mm from the side's start corner.
    std::pair<double, double> Extent(int32_t id, int side) {
        const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
        const int rank = Scene()->GetObjectRankFromId(id);
        int32_t n = 0;
        const POINT2D* plan = Scene()->UseObjectPlanPoints(rank, &n);
        double lo = 1e18, hi = -1e18;
        for (int i = 0; plan && i < n; ++i) {
            const double s = (plan[i].x - at.x) * at.ux + (plan[i].y - at.y) * at.uy;
            lo = std::min(lo, s), hi = std::max(hi, s);
        }
        return {lo, hi};
    }

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// A worktop against a wall at its end grows away from that wall; one at the open end of a wall
// grows along the wall, not past its end; one that can grow neither way keeps its length and
// the designer is told. In rooms of one wall and of three, walls either way, moved off the
// plan's origin.
TEST_F(WorktopLengths, LengtheningGrowsAwayFromWhatItAbutsAndStaysInTheRoom) {
    struct Case {
        const char* name;
        const char* room;
        int side;
        int from;     // where it is dropped, mm from the side's start corner; -1 at the far end
        int to;       // the length typed
        bool refused; // it cannot be that long there
    };
    const Case cases[] = {
        {"in the start corner of a U's bottom wall", "0111.SCN", 2, 0, 2400, false},
        {"in the far corner of a U's bottom wall", "0111.SCN", 2, -1, 2400, false},
        {"at the far end of a wall alone", "0010.SCN", 2, -1, 2400, false},
        {"in the far corner of a U's left wall", "0111.SCN", 3, -1, 1800, false},
        {"in the far corner of a U's right wall", "0111.SCN", 1, -1, 1800, false},
        {"along the whole wall already", "0111.SCN", 2, 0, 4100, true},
    };
    struct Where {
        int dx, dy;
        bool counterClockwise;
    };
    const Where places[] = {{0, 0, false}, {20000, 15000, true}, {-3000, 0, false}};
    for (const Case& c : cases)
        for (const Where& w : places) {
            SCOPED_TRACE(std::string(c.name) + (w.counterClockwise ? ", walls counter-clockwise" : "") +
                         ", moved by (" + std::to_string(w.dx) + ", " + std::to_string(w.dy) +
                         ")");
            OpenRoom(c.room, w.counterClockwise, w.dx, w.dy);
            if (HasFatalFailure()) return;
            const double sideLength = c.side % 2 ? y1_ - y0_ : x1_ - x0_;
            const int32_t id =
                DropWorktop("PT120", c.side, c.from < 0 ? sideLength - 1200 : c.from);
            ASSERT_GE(id, 0);
            // Along the whole wall first: 4.1 m is then more than the wall holds.
            if (c.refused) {
                ASSERT_EQ(TypeWidth(id, int(sideLength) / 50 * 50), 1);
            }
            const auto before = Extent(id, c.side);
            orvex::ClearMessageBoxLog();
            TypeWidth(id, c.to);
            const auto after = Extent(id, c.side);
            if (c.refused) {
                ASSERT_GT(c.to, sideLength);
                EXPECT_NEAR(after.second - after.first, before.second - before.first, 2);
                EXPECT_NEAR(after.first, before.first, 2);
                EXPECT_FALSE(orvex::MessageBoxLog().empty()) << "the designer is told";
                char box[64] = {};
                ASSERT_GT(SO1002(0, id, OBJINFO_DIMX, box, sizeof box), 0);
                EXPECT_EQ(std::atoi(box), int(sideLength) / 50 * 50) << "the box reads it back";
                continue;
            }
            EXPECT_NEAR(after.second - after.first, c.to, 2);
            // It stays along its wall, within the room's inside.
            EXPECT_GE(after.first, -2) << "past the side's start";
            EXPECT_LE(after.second, sideLength + 2) << "past the side's end";
            // The end that stood against the wall or at the corner stays where it was.
            if (c.from < 0)
                EXPECT_NEAR(after.second, before.second, 2) << "its end at the far corner";
            else
                EXPECT_NEAR(after.first, before.first, 2) << "its end at the start corner";
        }
}

} // namespace
