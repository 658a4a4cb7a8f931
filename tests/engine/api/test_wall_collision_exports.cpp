// Units dropped and moved against the walls of a room through the calls the desktop makes (a
// drop on a pixel and a move by pixels with the collision push on): each ends inside the room,
// its back flat against the inside face of the wall it hit, whichever way round the room was
// laid; a unit dropped on another ends beside it; a sink dropped on its base unit stands on it.
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "tests/support/exports_session.h"
#include "tests/support/room_walls.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kDepth = 3000, kHeight = 2500;
// A large image: a pixel is well under a millimetre of the room.
constexpr int kImage = 20000;
constexpr const char* kBaseUnit = "MB1P060"; // 600 wide, 580 deep

class WallCollisionExports
    : public testsupport::DemoExportsSession<::testing::TestWithParam<bool>> {
  protected:
    void SetUp() override {
        DemoExportsSession::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SF1016(id_, 0, kWidth, kDepth, kHeight), 1);
        UseSessionScene();
    }

    // The room's four walls round the plan's origin, laid clockwise (y up) or the other way;
    // their ranks in the order top, right, bottom, left.
    void Room(bool clockwise) {
        const int w = kWidth / 2, d = kDepth / 2;
        const POINT3D corners[4] = {{-w, d, 0, 0}, {w, d, 0, 0}, {w, -d, 0, 0}, {-w, -d, 0, 0}};
        for (int side = 0; side < 4; ++side) {
            POINT3D from = corners[side], to = corners[(side + 1) % 4];
            if (!clockwise) std::swap(from, to);
            const int rank = orvex::PutSystemObject(s, OBJTYPE_WALL, &from, &to, 0, -1, kHeight, 0);
            ASSERT_GE(rank, 0);
            walls_[side] = s->UseObject(rank)->id;
        }
    }
    // The inside face of a side's wall: its coordinate across the wall (y for top and bottom,
    // x for left and right), the face of its footprint nearer to the room's middle.
    int32_t InsideFace(int side) {
        OBJECT* w = s->UseObject(s->GetObjectRankFromId(walls_[side]));
        POINT2D f[4];
        POINT3D at{};
        double angle = 0;
        w->GetPutPos(0, &at, &angle);
        POINT2D::Tab_SetRotatedRect(f, at.x, at.y, w->ObjectToSceneUnit(w->size.x),
                                    w->ObjectToSceneUnit(w->size.y), 0, 0, angle);
        const bool across = testsupport::kSideNormals[side].ny != 0;
        const int32_t a = across ? f[0].y : f[0].x, b = across ? f[1].y : f[1].x;
        return std::abs(a) < std::abs(b) ? a : b;
    }
    POINT2D Pixel(int32_t x, int32_t y) const { return ImagePixel(kImage, x, y); }
    // The unit's angle (degrees) with its back toward the side's wall.
    static double FacingRoom(int side) { return testsupport::kSideNormals[side].BackToWallAngle(); }
    // Drops the base unit as the desktop does, its put position on the pixel of (x, y).
    int32_t Drop(const char* ref, int32_t x, int32_t y, double angle, int percussion = -1) {
        return DropOnPixel(kImage, "DEMO", ref, x, y, angle, percussion);
    }
    // Where a unit at that angle must be dropped (its put position) for its back to stand
    // `into` millimetres into the side's inside face, its middle at `along` on the wall.
    POINT2D BackInto(const char* ref, int side, int32_t along, double angle, int32_t into) {
        const int32_t probe = Drop(ref, 0, 0, angle, 0);
        EXPECT_GE(probe, 0);
        const RECT2D r = PlanRect(probe);
        const POINT3D pos = Object(probe)->pos;
        EXPECT_EQ(SE1010(id_), 1);
        const testsupport::SideNormal& sd = testsupport::kSideNormals[side];
        const int32_t face = InsideFace(side);
        // The back's coordinate across the wall and the middle's along it, relative to pos.
        int32_t back = 0, middle = 0;
        if (sd.ny != 0) {
            back = (sd.ny < 0 ? r.ymax : r.ymin) - pos.y;
            middle = (r.xmin + r.xmax) / 2 - pos.x;
            return POINT2D{along - middle, face - sd.ny * into - back};
        }
        back = (sd.nx < 0 ? r.xmax : r.xmin) - pos.x;
        middle = (r.ymin + r.ymax) / 2 - pos.y;
        return POINT2D{face - sd.nx * into - back, along - middle};
    }
    // How far the unit's back stands from the side's inside face, positive into the room; and
    // whether the unit lies wholly within the room's inside faces.
    int32_t BackGap(int32_t unit, int side) {
        return testsupport::GapFromFace(PlanRect(unit), side, InsideFace(side));
    }
    bool InsideRoom(int32_t unit) {
        const RECT2D r = PlanRect(unit);
        return r.ymax <= InsideFace(0) + 1 && r.xmax <= InsideFace(1) + 1 &&
               r.ymin >= InsideFace(2) - 1 && r.xmin >= InsideFace(3) - 1;
    }
    std::string Describe(int32_t unit) {
        return DescribeUnit(unit) + "; faces " + std::to_string(InsideFace(0)) + " " +
               std::to_string(InsideFace(1)) + " " + std::to_string(InsideFace(2)) + " " +
               std::to_string(InsideFace(3));
    }

    int32_t walls_[4] = {-1, -1, -1, -1};
};

// Dropped with its back 5 mm into each wall's inside face, a base unit ends inside the room,
// its back on that face.
TEST_P(WallCollisionExports, ADroppedUnitEndsFlatAgainstTheInsideFaceOfEachWall) {
    Room(GetParam());
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(testsupport::kSideNormals[side].name);
        const double angle = FacingRoom(side);
        const POINT2D at = BackInto(kBaseUnit, side, side % 2 ? 300 : -500, angle, 5);
        const int32_t unit = Drop(kBaseUnit, at.x, at.y, angle);
        ASSERT_GE(unit, 0);
        const int32_t gap = BackGap(unit, side);
        EXPECT_GE(gap, -1) << Describe(unit);
        EXPECT_LE(gap, 1) << Describe(unit);
        EXPECT_TRUE(InsideRoom(unit)) << Describe(unit);
        EXPECT_EQ(SE1010(id_), 1);
    }
}

// A unit moved by pixels from the room's middle until its back is 5 mm into a wall ends
// against that wall's inside face.
TEST_P(WallCollisionExports, AMovedUnitEndsFlatAgainstTheInsideFace) {
    Room(GetParam());
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(testsupport::kSideNormals[side].name);
        const double angle = FacingRoom(side);
        const POINT2D target = BackInto(kBaseUnit, side, 200, angle, 5);
        const POINT2D middle{target.x / 3, target.y / 3};
        const int32_t unit = Drop(kBaseUnit, middle.x, middle.y, angle, 0);
        ASSERT_GE(unit, 0);
        const POINT3D before = Object(unit)->pos;
        const POINT2D from = Pixel(before.x, before.y);
        const POINT2D to = Pixel(before.x + (target.x - middle.x), before.y + (target.y - middle.y));
        ASSERT_EQ(SSL004(id_, kImage, kImage, from.x, from.y, 0, to.x, to.y, 0, 0.0, 0, -1), 1);
        const int32_t gap = BackGap(unit, side);
        EXPECT_GE(gap, -1) << Describe(unit);
        EXPECT_LE(gap, 1) << Describe(unit);
        EXPECT_TRUE(InsideRoom(unit)) << Describe(unit);
        EXPECT_EQ(SE1010(id_), 1);
    }
}

// A unit in the top-right corner, against the top wall and touching the right one, turned a
// quarter about its middle while it is dragged so that it reaches into the right wall, ends
// inside the room flat against the right wall.
TEST_P(WallCollisionExports, AUnitTurnedInACornerEndsInsideTheRoom) {
    Room(GetParam());
    const double angle = FacingRoom(0);
    const POINT2D at = BackInto(kBaseUnit, 0, InsideFace(1) - 300, angle, 0);
    const int32_t unit = Drop(kBaseUnit, at.x, at.y, angle);
    ASSERT_GE(unit, 0);
    EXPECT_TRUE(InsideRoom(unit)) << Describe(unit);
    // The desktop turns a unit being dragged: a move by pixels whose end carries the angle.
    const RECT2D r = PlanRect(unit);
    const POINT2D centre = Pixel((r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2);
    ASSERT_EQ(SSL004(id_, kImage, kImage, centre.x, centre.y, 0, centre.x, centre.y, -90.0, 0.0,
                     0, 1),
              1);
    EXPECT_TRUE(InsideRoom(unit)) << Describe(unit);
    EXPECT_LE(std::abs(BackGap(unit, 1)), 1) << "against the right wall: " << Describe(unit);
}

// Two units dropped on the same spot against a wall end side by side, neither in a wall.
TEST_P(WallCollisionExports, TwoUnitsDroppedOnOneSpotEndSideBySide) {
    Room(GetParam());
    const double angle = FacingRoom(0);
    const POINT2D at = BackInto(kBaseUnit, 0, 0, angle, 5);
    const int32_t first = Drop(kBaseUnit, at.x, at.y, angle);
    const int32_t second = Drop(kBaseUnit, at.x, at.y, angle);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    for (int32_t unit : {first, second}) {
        EXPECT_TRUE(InsideRoom(unit)) << Describe(unit);
        EXPECT_LE(std::abs(BackGap(unit, 0)), 1) << Describe(unit);
    }
    const RECT2D a = PlanRect(first), b = PlanRect(second);
    const int32_t overlap = std::min(a.xmax, b.xmax) - std::max(a.xmin, b.xmin);
    EXPECT_LE(overlap, 1) << Describe(first) << " / " << Describe(second);
}

// The sink dropped over the sink's base unit, and the hob over its unit, stay over it where
// they were dropped, set into the worktop the unit carries: their top just above the
// worktop's (the unit's top and the worktop's 38), their body down into the unit.
TEST_P(WallCollisionExports, ASinkAndAHobDroppedOverTheirUnitsStandInThem) {
    Room(GetParam());
    struct Case {
        const char* unit;
        const char* appliance;
        int32_t along;
    };
    for (const Case& c : {Case{"MB2P080", "EVIER", -800}, Case{"MB1P060", "PLAQUE", 600}}) {
        SCOPED_TRACE(c.appliance);
        const double angle = FacingRoom(0);
        const POINT2D at = BackInto(c.unit, 0, c.along, angle, 0);
        const int32_t unit = Drop(c.unit, at.x, at.y, angle);
        ASSERT_GE(unit, 0);
        const RECT2D u = PlanRect(unit);
        const POINT2D over = BackInto(c.appliance, 0, c.along, angle, -20);
        const int32_t appliance = Drop(c.appliance, over.x, over.y, angle);
        ASSERT_GE(appliance, 0);
        // Its plan symbol may reach past its sizes: its middle is what stays over the unit.
        const RECT2D a = PlanRect(appliance);
        const int32_t mx = (a.xmin + a.xmax) / 2, my = (a.ymin + a.ymax) / 2;
        EXPECT_TRUE(mx > u.xmin && mx < u.xmax && my > u.ymin && my < u.ymax)
            << c.appliance << " (" << a.xmin << ", " << a.ymin << ")-(" << a.xmax << ", " << a.ymax
            << ") over " << Describe(unit);
        EXPECT_NEAR(mx, (u.xmin + u.xmax) / 2, 1) << "not pushed along the wall";
        int32_t unitTop = 0, unitBottom = 0, top = 0, bottom = 0;
        s->GetObjectTopBottom(s->GetObjectRankFromId(unit), &unitTop, &unitBottom);
        s->GetObjectTopBottom(s->GetObjectRankFromId(appliance), &top, &bottom);
        EXPECT_GE(top, unitTop + 38) << "bottom " << bottom;
        EXPECT_LE(top, unitTop + 40) << "bottom " << bottom;
        EXPECT_LT(bottom, unitTop + 38) << "top " << top;
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, WallCollisionExports, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "Clockwise" : "CounterClockwise";
                         });

} // namespace
