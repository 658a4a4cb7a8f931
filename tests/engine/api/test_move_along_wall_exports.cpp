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

// A side of the room (top, right, bottom, left): its inward normal.
struct MoveSide {
    const char* name;
    int nx, ny;
};
constexpr MoveSide kMoveSides[4] = {
    {"top", 0, -1}, {"right", -1, 0}, {"bottom", 0, 1}, {"left", 1, 0}};

class MoveAlongWallExports
    : public testsupport::DemoExportsSession<::testing::TestWithParam<bool>> {
  protected:
    // A template's room, its walls as stored (clockwise) or each laid the other way round.
    void Room(const std::string& name) {
        ASSERT_EQ(SF1000(id_, copy_.Path(name).c_str()), 1) << name;
        UseSessionScene();
        if (!GetParam()) {
            ASSERT_TRUE(testsupport::LayWallsTheOtherWay(id_, s));
        }
        // Each wall's side from its footprint: the inside face is the one toward the middle.
        for (int& f : face_) f = kNoWall;
        for (int k = 0; k < s->GetObjectNb(); ++k) {
            OBJECT* o = s->UseObject(k);
            if (o->kind != OBJTYPE_WALL || (o->state & kObjDeleted)) continue;
            POINT2D f[4];
            o->GetFootprint2D(f);
            RECT2D b{};
            b.SetFromPoints(f, 4);
            if (b.xmax - b.xmin > b.ymax - b.ymin) {
                if (b.ymin > 0) face_[0] = b.ymin;
                else face_[2] = b.ymax;
            } else {
                if (b.xmin > 0) face_[1] = b.xmin;
                else face_[3] = b.xmax;
            }
        }
    }
    bool HasWall(int side) const { return face_[side] != kNoWall; }
    // How far the unit stands from the side's inside face, positive into the room.
    int32_t Gap(int32_t unit, int side) {
        const RECT2D r = PlanRect(unit);
        const MoveSide& sd = kMoveSides[side];
        const int32_t face = face_[side];
        if (sd.ny != 0) return sd.ny < 0 ? face - r.ymax : r.ymin - face;
        return sd.nx < 0 ? face - r.xmax : r.xmin - face;
    }
    std::string Describe(int32_t unit) {
        const RECT2D r = PlanRect(unit);
        return "unit at (" + std::to_string(r.xmin) + ", " + std::to_string(r.ymin) + ")-(" +
               std::to_string(r.xmax) + ", " + std::to_string(r.ymax) + "), angle " +
               std::to_string(Object(unit)->angle * 180 / M_PI);
    }

    static constexpr int32_t kNoWall = INT32_MIN;
    int32_t face_[4] = {kNoWall, kNoWall, kNoWall, kNoWall};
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
                                 kMoveSides[side].name + " wall toward the " +
                                 kMoveSides[toward].name + " one, moved " +
                                 std::to_string(c.move) + ", " + std::to_string(c.off) +
                                 " mm off its wall");
                    const MoveSide& sd = kMoveSides[side];
                    const double angle = std::atan2(double(-sd.nx), double(sd.ny)) * 180.0 / M_PI;
                    // Put in the room's middle at the wall's angle, then carried (Control held:
                    // no push) to its place `off` in front of its wall, 28 mm short of the side
                    // wall.
                    const int32_t unit = DropOnPixel(kMoveImage, "DEMO", c.unit, 0, 0, angle, 0);
                    ASSERT_GE(unit, 0);
                    const int32_t back = Gap(unit, side), end = Gap(unit, toward);
                    const MoveSide& td = kMoveSides[toward];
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
                    ASSERT_NEAR(Gap(unit, side), c.off, 1) << Describe(unit);
                    ASSERT_NEAR(Gap(unit, toward), kGap, 1) << Describe(unit);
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
                        << "turned: " << Describe(unit);
                    EXPECT_NEAR(Gap(unit, side), c.off, 1) << "moved across its wall: " << Describe(unit);
                    EXPECT_NEAR(Gap(unit, toward), 0, 1) << "not flush: " << Describe(unit);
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
