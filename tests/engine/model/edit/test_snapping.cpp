// Snapping: the pointer snap over its sources (active object, cursors, objects, room, grid,
// paths, the pointer itself), their order and tolerance edges in plan, elevation and
// perspective; the object vertex and nearest point searches; the range of sliding
// constituents. The handles and the frame of a dragged selection are tested with their
// drawing (tests/engine/model/view/test_selection_drawing.cpp).
#include "snapping_fixture.h"

#include "engine/base/list.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/snapping.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "tests/support/real_entries.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// The pointer snap in plan: each source on its own

class SnappingPlan : public SnappingScene {
  protected:
    void SetUp() override {
        SnappingScene::SetUp();
        active = Add(1000, 1000, 600, 500, 0, 800, OBJTYPE_STANDARD, kObjActive);
        other = Add(3000, 1000, 400, 400, 0, 800);
    }
    int active = -1, other = -1;
};

TEST_F(SnappingPlan, EachSourceAlone) {
    struct Case {
        const char* what;
        POINT2D pointer;
        uint16_t sources;
        int result;
        POINT2D p; // expected when result is 1
    };
    const Case cases[] = {
        {"active object's vertex", {1010, 1005}, 0x1, 1, {1000, 1000}},
        {"the active source ignores other objects", {3010, 990}, 0x1, 0, {}},
        {"any object's vertex", {3010, 990}, 0x2, 1, {3000, 1000}},
        {"the active object is an object too", {1590, 1510}, 0x2, 1, {1600, 1500}},
        {"no vertex within the tolerance", {3060, 1000}, 0x2, 0, {}},
        {"room corner", {-4990, 3995}, 0x4, 1, {-5000, 4000}},
        {"room corner, other side", {4980, -3970}, 0x4, 1, {5000, -4000}},
        {"room corner too far", {-4900, 3995}, 0x4, 0, {}},
        {"grid node", {1510, 2490}, 0x8, 1, {1500, 2500}},
        {"grid node below zero", {-1530, -2480}, 0x8, 1, {-1500, -2500}},
        {"between grid nodes", {1250, 2250}, 0x8, 0, {}},
        {"the pointer itself", {1234, 5678}, 0x1000, 1, {1234, 5678}},
        {"nothing asked", {1010, 1005}, 0x0, 0, {}},
    };
    for (const Case& c : cases) {
        const Snap got = At(c.pointer, c.sources);
        EXPECT_EQ(got.result, c.result) << c.what;
        if (c.result != 1) continue;
        ExpectSnap(got, c.p, POINT3D{c.p.x, c.p.y, kAltitude, 0}, c.what);
    }
    EXPECT_TRUE(With(kObjTempMark).empty());
}

TEST_F(SnappingPlan, VertexAngleIsThatOfTheEdgeEndingThere) {
    // The box's corners run counter-clockwise: the edge ending at the second corner comes
    // from the first along +x, the one ending at the third corner goes up along +y.
    Snap got = At(POINT2D{3395, 1005}, 0x2);
    ASSERT_EQ(got.result, 1);
    EXPECT_TRUE(SamePoint(got.p, POINT2D{3400, 1000}));
    EXPECT_NEAR(got.angle, 0.0, 1e-9);
    got = At(POINT2D{3395, 1395}, 0x2);
    ASSERT_EQ(got.result, 1);
    EXPECT_NEAR(got.angle, M_PI / 2, 1e-9);
    // Room corners and grid nodes have no direction.
    got = At(POINT2D{1510, 2490}, 0x8);
    EXPECT_EQ(got.angle, 0.0);
}

TEST_F(SnappingPlan, LaterSourceWinsATie) {
    // A third box with a vertex 10 to the right of the grid node (2000, 2000).
    Add(2020, 2000, 300, 300, 0, 800);
    // The pointer halfway: vertex and node both 10 away, the grid comes later and wins.
    ExpectSnap(At(POINT2D{2010, 2000}, 0x100F), POINT2D{2000, 2000},
               POINT3D{2000, 2000, kAltitude, 0}, "tie");
    // The vertex nearer by 10: it stays.
    ExpectSnap(At(POINT2D{2015, 2000}, 0x100F), POINT2D{2020, 2000},
               POINT3D{2020, 2000, kAltitude, 0}, "vertex nearer");
    // A room corner that is a grid node as well: the grid takes it (same point).
    ExpectSnap(At(POINT2D{-4990, 3990}, 0x100F), POINT2D{-5000, 4000},
               POINT3D{-5000, 4000, kAltitude, 0}, "corner and node");
}

TEST_F(SnappingPlan, ActiveObjectComesFirstEvenWhenAnotherVertexIsNearer) {
    // A box touching the active one: its corner (1620, 1000) is 5 from the pointer, the
    // active object's corner (1600, 1000) 15.
    Add(1620, 1000, 200, 200, 0, 800);
    ExpectSnap(At(POINT2D{1615, 1000}, 0x100F), POINT2D{1600, 1000},
               POINT3D{1600, 1000, kAltitude, 0}, "active first");
    // Without the active source the nearer corner wins.
    ExpectSnap(At(POINT2D{1615, 1000}, 0x100E), POINT2D{1620, 1000},
               POINT3D{1620, 1000, kAltitude, 0}, "objects");
}

TEST_F(SnappingPlan, FallbackGivesThePointerOnlyWhenNothingWasFound) {
    ExpectSnap(At(POINT2D{3010, 990}, 0x1002), POINT2D{3000, 1000},
               POINT3D{3000, 1000, kAltitude, 0}, "vertex found");
    ExpectSnap(At(POINT2D{2222, 3333}, 0x100F), POINT2D{2222, 3333},
               POINT3D{2222, 3333, kAltitude, 0}, "nothing near");
}

TEST_F(SnappingPlan, ToleranceEdges) {
    // Room corners are taken strictly within the tolerance (a circle); grid nodes within it
    // on both axes (a square, its border included).
    struct Case {
        const char* what;
        POINT2D pointer;
        uint16_t sources;
        int result;
    };
    const Case cases[] = {
        {"corner at the tolerance", {-5000 + kTol, 4000}, 0x4, 0},
        {"corner just inside", {-5000 + kTol - 1, 4000}, 0x4, 1},
        {"corner on the diagonal, outside the circle", {-5000 + 36, 4000 - 36}, 0x4, 0},
        {"corner on the diagonal, inside the circle", {-5000 + 35, 4000 - 35}, 0x4, 1},
        {"node at the tolerance", {1500 + kTol, 2500}, 0x8, 1},
        {"node at the tolerance on both axes", {1500 + kTol, 2500 - kTol}, 0x8, 1},
        {"node beyond the tolerance", {1500 + kTol + 1, 2500}, 0x8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.pointer, c.sources).result, c.result) << c.what;
}

TEST_F(SnappingPlan, GridFollowsTheViewsGridRecord) {
    // Snapping switched off for the plan: 0x8 does nothing, the fallback gives the pointer.
    s->grids[0].flags = 0;
    EXPECT_EQ(At(POINT2D{1510, 2490}, 0x8).result, 0);
    ExpectSnap(At(POINT2D{1510, 2490}, 0x1008), POINT2D{1510, 2490},
               POINT3D{1510, 2490, kAltitude, 0}, "grid off");
    // Other steps; nodes count from the corner of the extent (-5000, -4000).
    s->grids[0].flags = 1;
    s->grids[0].step[0] = 300;
    s->grids[0].step[1] = 700;
    ExpectSnap(At(POINT2D{-4380, -2620}, 0x8), POINT2D{-4400, -2600},
               POINT3D{-4400, -2600, kAltitude, 0}, "steps 300 x 700");
    // A zero step gives no grid.
    s->grids[0].step[0] = 0;
    EXPECT_EQ(At(POINT2D{-4400, -2600}, 0x8).result, 0);
    // The elevation grid's switch does not count in plan.
    s->grids[0].step[0] = 500;
    s->grids[0].flags = 0;
    s->grids[1].flags = 1;
    EXPECT_EQ(At(POINT2D{1510, 2490}, 0x8).result, 0);
}

// ---------------------------------------------------------------------------------------
// Cursors

TEST_F(SnappingPlan, CursorsAreTakenAtOnceWhenTheyAreSnapTargets) {
    s->options1 |= kSceneCursorMode;
    s->cursor1.pos = POINT3D{3100, 1100, 900, 0};
    s->cursor1.angleZ = 0.3;
    s->cursor2.pos = POINT3D{3200, 1200, 50, 0};
    s->cursor2.angleZ = 1.2;

    // One pixel away, within the tolerance: the first cursor, at the given altitude in plan.
    Snap got = At(POINT2D{3101, 1100}, 0x103F);
    ExpectSnap(got, POINT2D{3100, 1100}, POINT3D{3100, 1100, kAltitude, 0}, "cursor 1");
    EXPECT_DOUBLE_EQ(got.angle, 0.3);
    got = At(POINT2D{3201, 1200}, 0x103F);
    ExpectSnap(got, POINT2D{3200, 1200}, POINT3D{3200, 1200, kAltitude, 0}, "cursor 2");
    EXPECT_DOUBLE_EQ(got.angle, 1.2);
    // Only the cursors asked for.
    EXPECT_EQ(At(POINT2D{3201, 1200}, 0x10).result, 0);
    EXPECT_EQ(At(POINT2D{3101, 1100}, 0x20).result, 0);

    // Exactly under the pointer the cursor is not a target: the pointer falls back.
    got = At(POINT2D{3100, 1100}, 0x1030);
    ExpectSnap(got, POINT2D{3100, 1100}, POINT3D{3100, 1100, kAltitude, 0}, "under");
    EXPECT_EQ(got.angle, 0.0);

    // Taken before the vertices of other objects, even nearer ones: a box corner 1 away.
    Add(3105, 1100, 100, 100, 0, 800);
    got = At(POINT2D{3104, 1100}, 0x101F);
    ExpectSnap(got, POINT2D{3100, 1100}, POINT3D{3100, 1100, kAltitude, 0}, "before objects");
    // Without the cursor option the corner is found.
    s->options1 &= ~kSceneCursorMode;
    ExpectSnap(At(POINT2D{3104, 1100}, 0x101F), POINT2D{3105, 1100},
               POINT3D{3105, 1100, kAltitude, 0}, "option off");
}

TEST_F(SnappingPlan, CursorIsComparedWithTheOutputItStartsFrom) {
    s->options1 |= kSceneCursorMode;
    s->cursor1.pos = POINT3D{3100, 1100, 0, 0};
    // Without the active source, the caller's output point is the one to beat.
    EXPECT_EQ(At(POINT2D{3120, 1100}, 0x10, kTol, POINT2D{3121, 1100}).result, 0);
    EXPECT_EQ(At(POINT2D{3120, 1100}, 0x10, kTol, POINT2D{3140, 1100}).result, 1);
    // With it, the far point left by the active search is beaten by anything.
    EXPECT_EQ(At(POINT2D{3120, 1100}, 0x11, kTol, POINT2D{3121, 1100}).result, 1);
    // Outside the tolerance square: not taken.
    EXPECT_EQ(At(POINT2D{3100 + kTol + 1, 1100}, 0x11).result, 0);
}

// ---------------------------------------------------------------------------------------
// Paths

TEST_F(SnappingPlan, PathPointsWhenPathsAreShown) {
    const POINT3D path[3] = {{-2000, -2000, 300, 0}, {-1000, -2000, 300, 0}, {-1000, -900, 300, 0}};
    ASSERT_GE(s->AddPathUnique(path, 3), 0);
    const POINT2D near{-1010, -2010};
    EXPECT_EQ(At(near, 0x40).result, 0); // paths hidden
    s->optionByte |= 0x1;
    const Snap got = At(near, 0x40);
    ExpectSnap(got, POINT2D{-1000, -2000}, POINT3D{-1000, -2000, 300, 0}, "path point");
    EXPECT_NEAR(got.angle, 0.0, 1e-9); // the segment arriving there runs along +x
    // A path point takes the place of an equally near grid node (-1000, -2000 is one).
    ExpectSnap(At(near, 0x48), POINT2D{-1000, -2000}, POINT3D{-1000, -2000, 300, 0},
               "path after grid");
    // The fallback remakes the 3D point at the given altitude.
    ExpectSnap(At(near, 0x1040), POINT2D{-1000, -2000}, POINT3D{-1000, -2000, kAltitude, 0},
               "path with fallback");
}

// ---------------------------------------------------------------------------------------
// Perspective and elevation

TEST_F(SnappingScene, PerspectiveSnapsToTheRoomBoxAndHasNoFallback) {
    s->room = POINT3D{4000, 3000, 2500, 0};
    s->viewMode = 2;
    s->store3D.perspective.Set(4000, 3000, 2500, 30, 20, 60);
    // The control key: nothing in perspective.
    Snap got = At(POINT2D{10, 10}, 0x1000);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.p3.z, -1); // untouched

    // Each of the eight corners of the box centred on the origin, from the floor up.
    const POINT3D corners[8] = {
        {-2000, -1500, 0, 0}, {-2000, -1500, 2500, 0}, {-2000, 1500, 0, 0}, {-2000, 1500, 2500, 0},
        {2000, -1500, 0, 0},  {2000, -1500, 2500, 0},  {2000, 1500, 0, 0},  {2000, 1500, 2500, 0}};
    for (const POINT3D& c : corners) {
        POINT2D seen{};
        orvex::ObservePoint3D(s, &c, 1, &seen);
        got = At(POINT2D{seen.x + 3, seen.y - 2}, 0x100F, 10);
        ExpectSnap(got, seen, c, "corner " + Text(c));
    }
    // Far from every projected corner: nothing.
    POINT2D seen{};
    orvex::ObservePoint3D(s, &corners[0], 1, &seen);
    EXPECT_EQ(At(POINT2D{seen.x + 500, seen.y + 500}, 0x100F, 10).result, 0);
    // The perspective grid is never snapped to.
    EXPECT_EQ(At(POINT2D{seen.x + 500, seen.y + 500}, 0x8, 10000).result, 0);
}

TEST_F(SnappingScene, ElevationRoomCornersAndGrid) {
    s->viewMode = 1;
    OBSERVER& e = s->store3D.elevation;
    e.flags |= kObserverElevation;
    s->extent[1][0] = 6000;
    s->extent[1][1] = 2400;
    // Room corners are those of the elevation frame (half 3000, 1200); the 3D point comes
    // from the view point at the given altitude, as for a plain point.
    const POINT2D corner{3000, -1200};
    Snap got = At(POINT2D{2990, -1195}, 0x4);
    ASSERT_EQ(got.result, 1);
    EXPECT_TRUE(SamePoint(got.p, corner)) << Text(got.p);
    POINT3D expected{};
    ASSERT_TRUE(s->Point3DFromPoint2D(&expected, &corner, kAltitude));
    EXPECT_EQ(+got.p3.x, +expected.x);
    EXPECT_EQ(+got.p3.y, +expected.y);
    EXPECT_EQ(+got.p3.z, +expected.z);
    // The elevation grid counts from the frame's corner (-3000, -1200): steps 500.
    got = At(POINT2D{-1990, -205}, 0x8);
    ASSERT_EQ(got.result, 1);
    EXPECT_TRUE(SamePoint(got.p, (POINT2D{-2000, -200}))) << Text(got.p);
    // With the view's full draw form, the grid is left alone.
    s->options2 |= 0x10000;
    EXPECT_EQ(orvex::GetDrawMode(s), 2);
    EXPECT_EQ(At(POINT2D{-1990, -205}, 0x8).result, 0);
    // The fallback works in elevation.
    EXPECT_EQ(At(POINT2D{-1990, -205}, 0x1000).result, 1);
}

TEST_F(SnappingScene, PathPointsSeenThroughTheViewsCamera) {
    const POINT3D path[2] = {{-1000, 0, 400, 0}, {1500, 0, 900, 0}};
    ASSERT_GE(s->AddPathUnique(path, 2), 0);
    s->optionByte |= 0x1;
    struct Case {
        const char* what;
        int viewMode;
        bool remade; // the 3D point made again from the view point at the given altitude
    };
    for (const Case c : {Case{"elevation", 1, true}, Case{"perspective", 2, false}}) {
        s->viewMode = c.viewMode;
        s->store3D.flags |= kStoreParallel;
        s->store3D.elevation.flags |= kObserverElevation;
        s->store3D.perspective.Set(4000, 3000, 2500, 30, 20, 60);
        POINT2D seen{};
        orvex::ObservePoint3D(s, &path[1], 1, &seen);
        const Snap got = At(POINT2D{seen.x + 3, seen.y + 3}, 0x40, 10);
        POINT3D expected = path[1];
        if (c.remade) {
            ASSERT_TRUE(s->Point3DFromPoint2D(&expected, &seen, kAltitude));
        }
        ExpectSnap(got, seen, expected, c.what);
    }
}

TEST(SnappingDrawMode, FollowsTheViewModeAndTheFullViewFlag) {
    struct Case {
        int viewMode;
        uint32_t state;   // the scene state word
        uint32_t display; // the view's display flags (their 0x10000 is the realist view)
        int mode;
    };
    const Case cases[] = {{0, 0, 0, 0},       {0, 0x10000, 0x10000, 0}, {1, 0, 0, 1},
                          {1, 0x10000, 0, 2}, {1, 0, 0x10000, 1},       {2, 0, 0, 3},
                          {2, 0x10000, 0, 4}, {2, 0, 0x10000, 3}};
    for (const Case& c : cases) {
        SCENE* s = NewTestScene();
        s->viewMode = c.viewMode;
        s->options2 = c.state;
        s->drawFlags[1] = c.display;
        s->drawFlags[2] = c.display;
        EXPECT_EQ(orvex::GetDrawMode(s), c.mode)
            << c.viewMode << " " << c.state << " " << c.display;
        FreeTestScene(s);
    }
}

// ---------------------------------------------------------------------------------------
// Object vertices

TEST_F(SnappingPlan, ObjectVerticesSkipHiddenAbsentAndMaskedOut) {
    const POINT2D pointer{3010, 990};
    POINT2D out{};
    POINT3D out3{};
    double angle = 0;
    auto find = [&](int mask) {
        return orvex::GetObjectsSynchroPoint(s, mask, &pointer, &out, &out3, &angle, 5, kTol, 0);
    };
    ASSERT_EQ(find(0), 1);
    EXPECT_TRUE(SamePoint(out, POINT2D{3000, 1000}));
    EXPECT_EQ(+out3.z, 5);
    // Another mask.
    EXPECT_EQ(find(kObjSelected), 0);
    s->UseObject(other)->state |= kObjSelected;
    EXPECT_EQ(find(kObjSelected), 1);
    // Hidden by its layer, deleted, removed, absent: never a target.
    struct Hide {
        uint32_t state, flags2;
    };
    for (const Hide h :
         {Hide{kObjHiddenByLayer, 0}, Hide{kObjDeleted, 0}, Hide{kObjNotInViewMode, 0},
          Hide{kObjAbsentThroughParent, 0}, Hide{0, kObj2Absent}, Hide{0, kObj2AbsentUnder}}) {
        OBJECT* o = s->UseObject(other);
        const uint32_t state = o->state, flags2 = o->flags2;
        o->state |= h.state;
        o->flags2 |= h.flags2;
        EXPECT_EQ(find(0), 0) << h.state << " " << h.flags2;
        o->state = state;
        o->flags2 = flags2;
    }
    // Nothing found: the far point on the other side of the pointer on each axis.
    const POINT2D away{-100, 200};
    out = POINT2D{};
    EXPECT_EQ(orvex::GetObjectsSynchroPoint(s, 0, &away, &out, &out3, &angle, 0, kTol, 0), 0);
    EXPECT_EQ(+out.x, INT32_MAX);
    EXPECT_EQ(+out.y, INT32_MIN);
}

TEST_F(SnappingPlan, DrawingsSnapToAnyOfTheirOutlines) {
    OBJECT* o = s->UseObject(other);
    o->kind = OBJTYPE_DXF2D;
    // Both entries hold a triangle after their outline, beside it.
    DRAWPRIM p;
    p.Init(primkind::kPolygon);
    const POINT2D besideOther[3] = {{3500, 1000}, {3600, 1000}, {3550, 1100}};
    const POINT2D besideActive[3] = {{1700, 1000}, {1800, 1000}, {1750, 1100}};
    ASSERT_TRUE(s->store2D.AddEntryPrimitive(other, p, besideOther, 3));
    ASSERT_TRUE(s->store2D.AddEntryPrimitive(active, p, besideActive, 3));
    POINT2D out{};
    POINT3D out3{};
    double angle = 0;
    auto find = [&](POINT2D pointer) {
        out = POINT2D{};
        return orvex::GetObjectsSynchroPoint(s, 0, &pointer, &out, &out3, &angle, 0, kTol, 0);
    };
    EXPECT_EQ(find(POINT2D{3010, 990}), 1);
    EXPECT_TRUE(SamePoint(out, POINT2D{3000, 1000})) << Text(out);
    // The drawing's second outline is a target too.
    EXPECT_EQ(find(POINT2D{3510, 995}), 1);
    EXPECT_TRUE(SamePoint(out, POINT2D{3500, 1000})) << Text(out);
    // A plain object snaps to its first outline only.
    EXPECT_EQ(find(POINT2D{1710, 995}), 0);
}

TEST_F(SnappingScene, ThreeDStoreVertices) {
    // In elevation the projected box corners of the 3D store are the targets, and give their
    // 3D points.
    const int r = AddBox3D(0, 0, 1000, 600, 0, 900);
    // An elevation looking along +y over the room.
    realentries::LookAlongY(s);
    s->store3D.flags |= kStoreParallel;
    const POINT3D top{1000, 0, 900, 0};
    POINT2D seen{};
    orvex::ObservePoint3D(s, &top, 1, &seen);
    const POINT2D pointer{seen.x - 2, seen.y - 1};
    // The plan entry has a vertex at the pointer itself: the plan store is not the one asked.
    ASSERT_EQ(realentries::PutPlanEntry(
                  s->store2D, r,
                  {pointer, {pointer.x + 100, pointer.y}, {pointer.x + 100, pointer.y + 100}}),
              1);
    POINT2D out{};
    POINT3D out3{};
    double angle = 0;
    ASSERT_EQ(orvex::GetObjectsSynchroPoint(s, 0, &pointer, &out, &out3, &angle, 0, 10, 1), 1);
    EXPECT_TRUE(SamePoint(out, seen)) << Text(seen) << " " << Text(out);
    EXPECT_EQ(+out3.x, +top.x);
    EXPECT_EQ(+out3.z, +top.z);
    // Through the pointer snap too the vertex keeps its own 3D point: a top corner on the
    // right as seen, the front one or the back one behind it.
    const Snap got = At(pointer, 0x2, 10);
    EXPECT_EQ(got.result, 1);
    EXPECT_TRUE(SamePoint(got.p, seen)) << Text(got.p);
    EXPECT_EQ(+got.p3.x, 1000) << Text(got.p3);
    EXPECT_EQ(+got.p3.z, 900) << Text(got.p3);
    EXPECT_TRUE(got.p3.y == 0 || got.p3.y == 600) << Text(got.p3);
}

TEST_F(SnappingScene, ElevationLooksAgainOutwardFromTheObjectsMiddle) {
    // Two vertices within the tolerance of the pointer: the one found from the pointer moved
    // half the tolerance away from the middle of the object's rectangle wins, even when the
    // other is nearer to the pointer itself.
    s->viewMode = 1;
    const int r = Add(0, 0, 1000, 600, 0, 900);
    // Its 3D entry as the elevation shows it: its face, 1,000 by 900, notched at its top
    // right corner. From (990, 890) the notch's vertex (985, 885) is the nearer; from the
    // pointer moved outward, (1015, 915), the corner (1000, 900).
    ASSERT_EQ(
        realentries::AddSeenPart(
            s->store3D, r, primkind::kPolygon,
            {{0, 0}, {1000, 0}, {1000, 900}, {985, 885}, {0, 900}},
            {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 900, 0}, {985, 0, 885, 0}, {0, 0, 900, 0}}),
        1);
    s->store3D.flags &= ~kStoreProjectionOld; // projected as it stands
    const POINT2D pointer{990, 890};
    POINT2D out{};
    POINT3D out3{};
    double angle = 0;
    ASSERT_EQ(orvex::GetObjectsSynchroPoint(s, 0, &pointer, &out, &out3, &angle, 0, kTol, 1), 1);
    EXPECT_TRUE(SamePoint(out, (POINT2D{1000, 900}))) << Text(out);
    EXPECT_EQ(+out3.x, 1000);
    EXPECT_EQ(+out3.z, 900);
    // The corner's plan angle: its edge comes from straight below, which has no direction
    // in plan, so the edge before it counts: along +x.
    EXPECT_NEAR(angle, 0.0, 1e-9);
    // In perspective there is no second look: the notch's vertex, whose edge comes back
    // along -x.
    s->viewMode = 2;
    out = POINT2D{};
    ASSERT_EQ(orvex::GetObjectsSynchroPoint(s, 0, &pointer, &out, &out3, &angle, 0, kTol, 2), 1);
    EXPECT_TRUE(SamePoint(out, (POINT2D{985, 885}))) << Text(out);
    EXPECT_EQ(+out3.z, 885);
    EXPECT_NEAR(angle, M_PI, 1e-9);
}

// ---------------------------------------------------------------------------------------
// Nearest point

TEST_F(SnappingScene, NearestPointOverTheMaskAndItsShownDependants) {
    const int a = AddBox3D(0, 0, 500, 500, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    const int child = AddBox3D(2000, 0, 300, 300, 0, 800);
    Link(child, a);
    const int hidden = AddBox3D(900, 0, 100, 100, 0, 800);
    Link(hidden, a);
    s->UseObject(hidden)->state |= kObjHiddenByLayer;
    const int outside = AddBox3D(700, 0, 100, 100, 0, 800);
    (void)outside;

    const POINT3D point{1000, 10, 333, 0};
    POINT3D out{};
    // The selected box's nearest vertex is (500, 0); the hidden constituent and the object
    // outside the mask, nearer, do not count.
    ASSERT_EQ(orvex::GetNearestSyncPt(s, kObjSelected, &point, &out, 0), 1);
    EXPECT_EQ(+out.x, 500);
    EXPECT_EQ(+out.y, 0);
    EXPECT_EQ(+out.z, 333);
    // Nearer to the constituent: its vertex.
    const POINT3D nearChild{1900, 10, 0, 0};
    ASSERT_EQ(orvex::GetNearestSyncPt(s, kObjSelected, &nearChild, &out, 0), 1);
    EXPECT_EQ(+out.x, 2000);
    EXPECT_EQ(+out.y, 0);
    EXPECT_TRUE(With(kObjTempMark).empty());
    // An empty mask: nothing, output untouched.
    out = POINT3D{7, 7, 7, 0};
    EXPECT_EQ(orvex::GetNearestSyncPt(s, kObjWorkMark, &point, &out, 0), 0);
    EXPECT_EQ(+out.x, 7);
    // In the 3D store, the nearest box corner in space (bottom or top).
    const POINT3D high{480, 20, 790, 0};
    ASSERT_EQ(orvex::GetNearestSyncPt(s, kObjSelected, &high, &out, 1), 1);
    EXPECT_EQ(+out.x, 500);
    EXPECT_EQ(+out.y, 0);
    EXPECT_EQ(+out.z, 800);
    EXPECT_TRUE(With(kObjTempMark).empty());
}

// ---------------------------------------------------------------------------------------
// Sliding constituents

class SnappingSliders : public SnappingScene {
  protected:
    void SetUp() override {
        SnappingScene::SetUp();
        parent = Add(0, 0, 3000, 600, 0, 800);
    }
    // A selected constituent of the parent that slides between two guide points given in
    // the parent's frame.
    int Slider(int32_t x, int32_t w, POINT3D from, POINT3D to, uint32_t state = kObjSelected) {
        const int r = Add(x, 0, w, 600, 0, 800, OBJTYPE_STANDARD, state);
        Link(r, parent);
        OBJECT* o = s->UseObject(r);
        o->compFlags |= 0x20;
        o->ends[0] = from;
        o->ends[1] = to;
        return r;
    }
    int Range(uint32_t mask, POINT3D* back, POINT3D* forward) {
        *back = *forward = POINT3D{-7, -7, -7, 0};
        return orvex::GetSelectionMoveSeg(s, mask, back, forward);
    }
    static std::string Of(const POINT3D& p) { return Text(p); }
    int parent = -1;
};

TEST_F(SnappingSliders, OneSliderGivesItsGuidePointsFromItsPlace) {
    Slider(500, 400, POINT3D{0, 0, 0, 0}, POINT3D{3000, 0, 0, 0});
    POINT3D back{}, forward{};
    ASSERT_EQ(Range(kObjSelected, &back, &forward), 1);
    EXPECT_EQ(+back.x, -500) << Of(back);
    EXPECT_EQ(+back.y, 0);
    EXPECT_EQ(+forward.x, 2500) << Of(forward);
    EXPECT_EQ(+forward.y, 0);
}

TEST_F(SnappingSliders, NeighboursOnTheSameParentShortenTheWay) {
    // A at 500..900 and B at 2000..2400 slide along x over the whole parent: A may go
    // forward only up to B (1100), B back only down to A (-1100).
    const int a = Slider(500, 400, POINT3D{0, 0, 0, 0}, POINT3D{3000, 0, 0, 0});
    const int b = Slider(2000, 400, POINT3D{0, 0, 0, 0}, POINT3D{3000, 0, 0, 0});
    POINT3D back{}, forward{};
    // A alone selected (B still shortens it).
    s->UseObject(b)->state &= ~kObjSelected;
    ASSERT_EQ(Range(kObjSelected, &back, &forward), 1);
    EXPECT_EQ(+back.x, -500) << Of(back);
    EXPECT_EQ(+forward.x, 1100) << Of(forward);
    // B alone.
    s->UseObject(a)->state &= ~kObjSelected;
    s->UseObject(b)->state |= kObjSelected;
    ASSERT_EQ(Range(kObjSelected, &back, &forward), 1);
    EXPECT_EQ(+back.x, -1100) << Of(back);
    EXPECT_EQ(+forward.x, 1000) << Of(forward);
    // Both, along one direction: the shorter backward and the shorter forward vector.
    s->UseObject(a)->state |= kObjSelected;
    ASSERT_EQ(Range(kObjSelected, &back, &forward), 1);
    EXPECT_EQ(+back.x, -500) << Of(back);
    EXPECT_EQ(+back.y, 0);
    EXPECT_EQ(+forward.x, 1000) << Of(forward);
    EXPECT_EQ(+forward.y, 0);
}

TEST_F(SnappingSliders, RangesCombine) {
    struct Case {
        const char* what;
        POINT3D aFrom, aTo, bFrom, bTo; // guide points in the parent's frame
        int32_t bx;                     // B's place (A is at 500)
        POINT3D back, forward;
    };
    const Case cases[] = {
        // B's range runs the other way: turned before it is compared.
        {"opposite ways",
         {0, 0, 0, 0},
         {3000, 0, 0, 0},
         {3000, 0, 0, 0},
         {0, 0, 0, 0},
         2000,
         {-500, 0, 0, 0},
         {1000, 0, 0, 0}},
        // Different directions: no move at all.
        {"across",
         {0, 0, 0, 0},
         {3000, 0, 0, 0},
         {2000, -1000, 0, 0},
         {2000, 2000, 0, 0},
         2000,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        // B cannot slide (its guide points are its place): no move.
        {"B stuck",
         {0, 0, 0, 0},
         {3000, 0, 0, 0},
         {2000, 0, 0, 0},
         {2000, 0, 0, 0},
         2000,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        // A cannot slide: B changes nothing.
        {"A stuck",
         {500, 0, 0, 0},
         {500, 0, 0, 0},
         {0, 0, 0, 0},
         {3000, 0, 0, 0},
         2000,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        FreeTestScene(s);
        s = NewTestScene();
        parent = Add(0, 0, 3000, 600, 0, 800);
        Slider(500, 400, c.aFrom, c.aTo);
        Slider(c.bx, 400, c.bFrom, c.bTo);
        POINT3D back{}, forward{};
        ASSERT_EQ(Range(kObjSelected, &back, &forward), 1) << c.what;
        EXPECT_EQ(+back.x, +c.back.x) << c.what << " " << Of(back);
        EXPECT_EQ(+back.y, +c.back.y) << c.what << " " << Of(back);
        EXPECT_EQ(+forward.x, +c.forward.x) << c.what << " " << Of(forward);
        EXPECT_EQ(+forward.y, +c.forward.y) << c.what << " " << Of(forward);
    }
}

TEST_F(SnappingSliders, NoSliderNoRange) {
    const int r = Add(500, 0, 400, 600, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    Link(r, parent);
    POINT3D back{}, forward{};
    EXPECT_EQ(Range(kObjSelected, &back, &forward), 0);
    EXPECT_EQ(+back.x, -7); // untouched
    EXPECT_EQ(Range(kObjWorkMark, &back, &forward), 0);
}

} // namespace
