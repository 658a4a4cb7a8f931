// Islands dropped as a designer drops them: units released in the middle of a room, away from
// every wall, each against the one before it, back to back and side by side, turned as the
// designer turned them during the drag. Rooms at the plan's origin and off it, their walls as
// stored and laid the other way.
#include "tests/demo/kitchen_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class Islands : public demotest::KitchenRunsSession {
  protected:
    // Drops a unit of DEMO turned by `angle` degrees so that its back's middle falls on the
    // scene point (x, y).
    int32_t DropBackMiddleOn(const char* reference, double x, double y, double angle) {
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        if (!probe.InitFromReference("DEMO", reference, 0, 0)) return -1;
        const double w = probe.ObjectToSceneUnit(probe.size.x) / 2.0;
        const double a = angle * M_PI / 180;
        return Drop(reference, x - w * std::cos(a), y - w * std::sin(a), angle);
    }

    // The middle of an object's back (its footprint's first side) and its turn in degrees.
    struct Place {
        double x = 0, y = 0, angle = 0;
    };
    Place PlaceOf(int32_t id) const {
        Place p;
        OBJECT* o = Object(id);
        if (!o) return p;
        POINT2D f[4];
        o->GetFootprint2D(f);
        p.x = (double(f[0].x) + f[1].x) / 2;
        p.y = (double(f[0].y) + f[1].y) / 2;
        p.angle = std::remainder(o->angle * 180 / M_PI, 360.0);
        return p;
    }
};

// Two units dropped in the middle of a closed room, the second turned half round with its back
// on the first's back (within a few millimetres, as a hand releases it): the first stays where
// it was dropped, the second stays back to back with it, turned as it was dropped; a third
// dropped beside the first, flush with its side, stays beside it. No drop is pushed elsewhere.
TEST_F(Islands, UnitsDroppedBackToBackInTheMiddleOfTheRoomStayAsDropped) {
    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
    };
    const RoomCase rooms[] = {{"1111.SCN", false, 0, 0},
                              {"1111.SCN", true, 20000, 15000},
                              {"1101.SCN", false, -30000, 2000}};
    for (const RoomCase& room : rooms)
        for (const double gap : {0.0, 3.0}) {
            SCOPED_TRACE(std::string(room.room) + (room.counterClockwise ? " laid the other way" : "") +
                         " moved by (" + std::to_string(room.dx) + ", " + std::to_string(room.dy) +
                         "), released " + std::to_string(int(gap)) + " mm apart");
            OpenSized(room.room, 5000, 4000, room.counterClockwise, room.dx, room.dy);
            if (HasFatalFailure()) return;
            const double cx = (x0_ + x1_) / 2, cy = (y0_ + y1_) / 2;
            const int32_t first = DropBackMiddleOn("MB1P060", cx, cy, 0);
            ASSERT_GE(first, 0);
            const Place a = PlaceOf(first);
            EXPECT_NEAR(a.x, cx, 6) << "the first stays where it was dropped";
            EXPECT_NEAR(a.y, cy, 6);
            EXPECT_NEAR(a.angle, 0, 0.01);
            // Back to back: turned half round, its back's middle on the first's.
            const int32_t second = DropBackMiddleOn("MB1P060", a.x, a.y - gap, 180);
            ASSERT_GE(second, 0);
            const Place b = PlaceOf(second);
            EXPECT_NEAR(std::fabs(b.angle), 180, 0.01) << "turned as it was dropped";
            EXPECT_NEAR(b.x, a.x, 6) << "back to back with the first, not beside it";
            // Released on a pixel of the plan (5 mm here): where it was released within one.
            EXPECT_NEAR(b.y, a.y - gap, 6) << "its back on the first's back, as released";
            const Place again = PlaceOf(first);
            EXPECT_NEAR(again.x, a.x, 0.5) << "the first did not move";
            EXPECT_NEAR(again.y, a.y, 0.5);
            // Beside the first, flush with its side.
            const int32_t third = DropBackMiddleOn("MB1P060", a.x + 600 + gap, a.y, 0);
            ASSERT_GE(third, 0);
            const Place c = PlaceOf(third);
            EXPECT_NEAR(c.angle, 0, 0.01);
            EXPECT_NEAR(c.y, a.y, 1.5) << "in line with the first";
            EXPECT_NEAR(c.x, a.x + 600, gap + 1.5) << "beside the first";
            EXPECT_FALSE(Told()) << "nothing was moved to tell";
            const std::string faults = Faults();
            EXPECT_TRUE(faults.empty()) << faults;
        }
}

} // namespace
