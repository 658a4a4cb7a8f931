// A unit dropped as the desktop drops one (a pixel, the outline turned to 180 degrees, the
// collision push on) with its outline straddling a wall of the room, its middle within the
// wall's thickness a little past the wall's middle line: it ends inside the room against the
// wall's inside face, never behind the wall. Base and wall units, every wall of the demo's
// four-wall room, U and L, the walls laid either way round.
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "tests/support/exports_session.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

constexpr int kStraddleImage = 20000;

class StraddlingDropExports
    : public testsupport::DemoExportsSession<::testing::TestWithParam<bool>> {
  protected:
    // A template's room, its walls as stored (clockwise) or each laid the other way round; the
    // plan box of each side's wall.
    void Room(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(OpenRoom(name, GetParam()));
        walls_ = testsupport::WallsBySide(s);
    }
    // How far the unit stands from the side's inside face, positive into the room.
    int32_t Gap(int32_t unit, int side) {
        return testsupport::GapFromFace(PlanRect(unit), side, walls_.Face(side));
    }

    testsupport::SideWalls walls_;
};

TEST_P(StraddlingDropExports, AUnitDroppedAcrossAWallEndsInsideTheRoomAgainstIt) {
    for (const char* room : {"1111.SCN", "1110.SCN", "0011.SCN"}) {
        Room(room);
        for (const char* ref : {"MB1P060", "MH2P100"}) {
            for (int side = 0; side < 4; ++side) {
                if (!walls_.has[side]) continue;
                // Past the wall's middle line by a few millimetres or by a quarter of its
                // thickness, outward.
                for (int past : {4, 60}) {
                    SCOPED_TRACE(std::string(room) + ": " + ref + " across the " +
                                 testsupport::kSideNormals[side].name + " wall, its middle " +
                                 std::to_string(past) + " past the wall's middle");
                    // Where the drop's pixel lies from the unit's middle, at the drop's angle.
                    const int32_t probe = DropOnPixel(kStraddleImage, "DEMO", ref, 0, 0, 180, 0);
                    ASSERT_GE(probe, 0);
                    const RECT2D p = PlanRect(probe);
                    const POINT3D put = Object(probe)->pos;
                    const int32_t mx = (p.xmin + p.xmax) / 2 - put.x;
                    const int32_t my = (p.ymin + p.ymax) / 2 - put.y;
                    ASSERT_EQ(SE1010(id_), 1);

                    const testsupport::SideNormal& sd = testsupport::kSideNormals[side];
                    const RECT2D& b = walls_.box[side];
                    // Along the wall clear of the template's door and window.
                    const int32_t middleX = sd.ny != 0 ? -300 : (b.xmin + b.xmax) / 2 - sd.nx * past;
                    const int32_t middleY = sd.ny != 0 ? (b.ymin + b.ymax) / 2 - sd.ny * past : 900;
                    const int32_t unit = DropOnPixel(kStraddleImage, "DEMO", ref, middleX - mx,
                                                     middleY - my, 180, -1);
                    ASSERT_GE(unit, 0);
                    EXPECT_GE(Gap(unit, side), -1) << "behind the wall: " << DescribeUnit(unit);
                    EXPECT_LE(Gap(unit, side), 1) << "not against it: " << DescribeUnit(unit);
                    ASSERT_EQ(SE1010(id_), 1);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, StraddlingDropExports, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "Clockwise" : "CounterClockwise";
                         });

} // namespace
