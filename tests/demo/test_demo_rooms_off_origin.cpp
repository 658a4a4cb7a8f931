// Kitchens in rooms that do not lie about the plan's origin: the demo's templates moved far off
// it either way, or just so that the origin falls outside one of their walls, with their walls
// as stored (clockwise) and laid again counter-clockwise; rooms of one wall, two facing walls,
// an L, a U and a closed room. A run of units dropped against each wall as the desktop drops
// them must stand in that wall's front zone, be found against it, and show in its elevation;
// each wall tells a client (the desktop hiding the walls between its camera and the room) the
// same side.
#include "tests/demo/dropping_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RoomsOffOrigin : public demotest::DroppingSession {};

// Where the room is moved to: far off the origin either way, and only so far that the origin
// falls just outside one of its walls.
struct Offset {
    int dx, dy;
};
constexpr Offset kOffsets[] = {{20000, 15000}, {-3000, 0}, {0, -30000}, {-25000, 2000}};

TEST_F(RoomsOffOrigin, UnitsAgainstEveryWallStandInItsFrontZoneAndShowInItsElevation) {
    // A closed room, a U, an L, two facing walls, and a wall alone at the top and at the bottom.
    const char* rooms[] = {"1111.SCN", "0111.SCN", "0011.SCN", "1010.SCN", "1000.SCN", "0010.SCN"};
    for (const char* room : rooms)
        for (const Offset& offset : kOffsets)
            for (bool counterClockwise : {false, true}) {
                const std::string name = std::string(room) + " moved by (" +
                                         std::to_string(offset.dx) + ", " +
                                         std::to_string(offset.dy) + ")" +
                                         (counterClockwise ? ", walls laid counter-clockwise" : "");
                SCOPED_TRACE(name);
                double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                Open(room, counterClockwise, offset.dx, offset.dy, &x0, &y0, &x1, &y1);
                if (HasFatalFailure()) return;
                const int sides = (room[0] - '0') << 3 | (room[1] - '0') << 2 |
                                  (room[2] - '0') << 1 | (room[3] - '0');
                for (int side = 0; side < 4; ++side) {
                    if (!((sides >> (3 - side)) & 1)) continue;
                    const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
                    // Two base units 400 mm from the corner the run starts from, clear of the
                    // door (which stands at the run's other end), released a few millimetres
                    // off the wall as a hand drops them.
                    const double nx = -at.uy, ny = at.ux;
                    for (int k = 0; k < 2; ++k) {
                        const double along = 400 + 600 * k, off = 5;
                        ASSERT_GE(Drop("MB1P060", at.x + along * at.ux + off * nx,
                                       at.y + along * at.uy + off * ny, at.angle),
                                  0)
                            << "side " << side;
                    }
                }
                EXPECT_EQ(Faults(), "") << name;
                // Each wall tells a client which side its room lies on, as its zone takes it:
                // behind every wall laid counter-clockwise (a wall alone has its units there).
                for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
                    const OBJECT* w = Scene()->UseObject(r);
                    if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
                    char side[16] = {};
                    SO1002(0, w->id, 198, side, sizeof side);
                    EXPECT_STREQ(side, counterClockwise ? "1" : "0") << "wall #" << w->id;
                }
            }
}

} // namespace
