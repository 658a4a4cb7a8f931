// A unit standing against a wall, moved along it by pixels as the desktop moves a selection
// (the collision push on), a little further than the gap left to the side wall it moves
// toward: it ends flush against that side wall, its back still on the wall it stood against,
// never turned onto the side wall. Base and wall units, each wall of the demo's U and
// four-wall rooms toward either corner, the room's walls laid either way round.
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "tests/support/exports_session.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A large image: a pixel is well under a millimetre of the room.
constexpr int kMoveImage = 20000;

class MoveAlongWallExports
    : public testsupport::DemoExportsSession<::testing::TestWithParam<bool>> {
  protected:
    // A template's room, its walls as stored (clockwise) or each laid the other way round.
    void Room(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(OpenRoom(name, GetParam()));
        walls_ = testsupport::WallsBySide(s);
    }
    bool HasWall(int side) const { return walls_.has[side]; }
    // How far the unit stands from the side's inside face, positive into the room.
    int32_t Gap(int32_t unit, int side) {
        return testsupport::GapFromFace(PlanRect(unit), side, walls_.Face(side));
    }

    testsupport::SideWalls walls_;
};

TEST_P(MoveAlongWallExports, AUnitMovedPastTheGapToASideWallStaysOnItsWallFlushWithTheSideWall) {
    struct Case {
        const char* unit;
        int32_t off;  // from the wall it stands against
        int32_t move; // along that wall toward the side wall, 28 mm away
    };
    // Base and wall units, flat against their wall or dropped a little in front of it; the
    // 28 mm gap closed by moves of 38 and 68 mm (a few pixels of the desktop's plan).
    const Case cases[] = {{"MB1P060", 0, 38},   {"MB1P060", 180, 68}, {"MH2P100", 0, 68},
                          {"MH2P100", 183, 40}, {"MH2P060", 183, 38}, {"MH2P060", 0, 38}};
    constexpr int32_t kGap = 28;
    for (const char* room : {"1110.SCN", "0111.SCN", "1111.SCN"}) {
        Room(room);
        for (const Case& c : cases) {
            for (int side = 0; side < 4; ++side) {
                for (int toward : {(side + 1) % 4, (side + 3) % 4}) {
                    if (!HasWall(side) || !HasWall(toward)) continue;
                    SCOPED_TRACE(std::string(room) + ": " + c.unit + " on the " +
                                 testsupport::kSideNormals[side].name + " wall toward the " +
                                 testsupport::kSideNormals[toward].name + " one, moved " +
                                 std::to_string(c.move) + ", " + std::to_string(c.off) +
                                 " mm off its wall");
                    const testsupport::SideNormal& sd = testsupport::kSideNormals[side];
                    const double angle = sd.BackToWallAngle();
                    // Put in the room's middle at the wall's angle, then carried (Control held:
                    // no push) to its place `off` in front of its wall, 28 mm short of the side
                    // wall.
                    const int32_t unit = DropOnPixel(kMoveImage, "DEMO", c.unit, 0, 0, angle, 0);
                    ASSERT_GE(unit, 0);
                    const int32_t back = Gap(unit, side), end = Gap(unit, toward);
                    const testsupport::SideNormal& td = testsupport::kSideNormals[toward];
                    // A move by d brings the unit d·n nearer to the face of a side whose inward
                    // normal is n.
                    const int32_t dx = -(sd.nx * (back - c.off)) - td.nx * (end - kGap);
                    const int32_t dy = -(sd.ny * (back - c.off)) - td.ny * (end - kGap);
                    const POINT3D put = Object(unit)->pos;
                    const POINT2D a = ImagePixel(kMoveImage, put.x, put.y);
                    const POINT2D b = ImagePixel(kMoveImage, put.x + dx, put.y + dy);
                    ASSERT_EQ(SSL004(id_, kMoveImage, kMoveImage, a.x, a.y, 0, b.x, b.y, 0, 0.0, 0,
                                     0),
                              1);
                    ASSERT_NEAR(Gap(unit, side), c.off, 1) << DescribeUnit(unit);
                    ASSERT_NEAR(Gap(unit, toward), kGap, 1) << DescribeUnit(unit);
                    const double before = Object(unit)->angle;

                    // The designer's move along the wall, the push on.
                    const POINT3D at = Object(unit)->pos;
                    const POINT2D from = ImagePixel(kMoveImage, at.x, at.y);
                    const POINT2D to =
                        ImagePixel(kMoveImage, at.x - td.nx * c.move, at.y - td.ny * c.move);
                    ASSERT_EQ(SSL004(id_, kMoveImage, kMoveImage, from.x, from.y, 0, to.x, to.y, 0,
                                     0.0, 0, 1),
                              1);
                    EXPECT_NEAR(std::remainder(Object(unit)->angle - before, 2 * M_PI), 0, 1e-6)
                        << "turned: " << DescribeUnit(unit);
                    EXPECT_NEAR(Gap(unit, side), c.off, 1)
                        << "moved across its wall: " << DescribeUnit(unit);
                    EXPECT_NEAR(Gap(unit, toward), 0, 1) << "not flush: " << DescribeUnit(unit);
                    EXPECT_EQ(SE1010(id_), 1);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, MoveAlongWallExports, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "Clockwise" : "CounterClockwise";
                         });

} // namespace
