// Space points seen through a camera: view rectangles, camera axes and clipping, the point
// behind a view point, projections without a camera, texture coordinates, and box wireframes.
#include "../../geometry/draw_test_util.h"

#include "engine/base/list.h"
#include "engine/geometry/floatvec.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/observer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class ObserverPoints : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        segs.Create(16, int(sizeof(SEGMENT3D)));
        segs2D.Create(16, int(sizeof(SEGMENT2D)));
        pts.Create(16, int(sizeof(POINT3D)));
    }
    void TearDown() override {
        segs.Destroy();
        segs2D.Destroy();
        pts.Destroy();
        GeometryTest::TearDown();
    }
    const SEGMENT3D& Seg(int i) const { return *static_cast<const SEGMENT3D*>(segs.UseItem(i)); }
    const SEGMENT2D& Seg2D(int i) const {
        return *static_cast<const SEGMENT2D*>(segs2D.UseItem(i));
    }
    const POINT3D& Pt(int i) const { return *static_cast<const POINT3D*>(pts.UseItem(i)); }

    LIST segs, segs2D, pts;
};

// A camera on the -y side of the origin looking along +y, level, 60 degrees wide.
OBSERVER LookAlongPlusY() {
    OBSERVER o{};
    o.Set(1000, 1000, 1000, 180, 0, 60);
    return o;
}

// ---------------------------------------------------------------------------------------
// View rectangle, camera axes, clipping

TEST_F(ObserverPoints, ViewRectOfProjectedPoints) {
    const POINT3D p[3] = {{10, 20, 0, 0}, {-5, 40, 9, 0}, {7, -3, 1, 0}};
    RECT2D r{};
    EXPECT_EQ(POINT3D::Tab_GetViewRect2D(p, 1, nullptr, &r), 0);
    ASSERT_EQ(POINT3D::Tab_GetViewRect2D(p, 3, nullptr, &r), 1);
    EXPECT_EQ(r.xmin, -5);
    EXPECT_EQ(r.ymin, -3);
    EXPECT_EQ(r.xmax, 10);
    EXPECT_EQ(r.ymax, 40);

    OBSERVER o = LookAlongPlusY();
    const POINT3D q[2] = {{0, 500, 0, 0}, {100, 500, -50, 0}};
    ASSERT_EQ(POINT3D::Tab_GetViewRect2D(q, 2, &o, &r), 1);
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.ymax, 0);
    EXPECT_GT(r.xmax, 0);
    EXPECT_LT(r.ymin, 0);
}

TEST_F(ObserverPoints, ToObserverAxesRefreshesTheCaches) {
    OBSERVER o{};
    o.Set(1000, 1000, 1000, 0, 0, 90); // looking along -y; caches not yet filled
    const POINT3D p{100, 200, 5, 0x0100};
    POINT3D c{0, 0, 0, 0x0202};
    POINT3D::Tab_ToObserverAxes(&p, 1, &o, &c);
    EXPECT_EQ(c, (POINT3D{-100, -200, 5, 0x0202}));
    EXPECT_EQ(o.clipCount, 4);
}

TEST_F(ObserverPoints, ClipToObserverKeepsCutsOrRejects) {
    OBSERVER o = LookAlongPlusY();
    // Wholly inside the view: nothing cut, the points in camera axes.
    const POINT3D inside[4] = {
        {-10, 500, -10, 0}, {10, 500, -10, 0}, {10, 500, 10, 0}, {-10, 500, 10, 0}};
    ASSERT_EQ(POINT3D::Polygon_ClipToObserver(inside, 4, 1, &o, &pts), 0);
    ASSERT_EQ(pts.count, 4);
    EXPECT_EQ(Pt(2), inside[2]); // camera axes equal the scene axes for this camera

    // Across the right edge of the view: cut.
    const POINT3D across[4] = {
        {0, 500, -10, 0}, {50000, 500, -10, 0}, {50000, 500, 10, 0}, {0, 500, 10, 0}};
    ASSERT_EQ(POINT3D::Polygon_ClipToObserver(across, 4, 1, &o, &pts), 1);
    ASSERT_GE(pts.count, 4);
    for (int i = 0; i < pts.count; ++i)
        EXPECT_LT(+Pt(i).x, 50000) << i;

    // Behind the eye: all outside, and the list was emptied.
    const POINT3D behind[3] = {{0, -90000, 0, 0}, {10, -90000, 0, 0}, {0, -90000, 10, 0}};
    EXPECT_EQ(POINT3D::Polygon_ClipToObserver(behind, 3, 1, &o, &pts), 2);
    EXPECT_EQ(pts.count, 0);
}

// ---------------------------------------------------------------------------------------
// View point back onto a plane

TEST_F(ObserverPoints, ViewPointOnAPlaneFollowsTheProjection) {
    OBSERVER o = LookAlongPlusY();
    const POINT3D planePoint{0, 800, 0, 0};
    const POINT3DD facing{0, 1, 0};
    POINT3D hit{};
    const POINT2D centre{0, 0};
    ASSERT_EQ(POINT3D_FromViewPointOnPlane(&hit, &centre, &o, &planePoint, &facing), 1);
    EXPECT_EQ(hit.x, 0);
    EXPECT_EQ(hit.y, 800);
    EXPECT_EQ(hit.z, 0);

    // Projecting the found point gives the view point back.
    const POINT2D off{4000, -2500};
    ASSERT_EQ(POINT3D_FromViewPointOnPlane(&hit, &off, &o, &planePoint, &facing), 1);
    EXPECT_EQ(hit.y, 800);
    POINT2D back;
    OBSERVER::ProjectPoints3D(&o, 1, &hit, nullptr, &back);
    EXPECT_NEAR(back.x, off.x, 20);
    EXPECT_NEAR(back.y, off.y, 20);

    // A turned, tilted camera and a floor plane.
    OBSERVER t{};
    t.Set(1000, 1000, 1000, 30, 20, 60);
    const POINT3D floor{0, 0, -100, 0};
    const POINT3DD up{0, 0, 1};
    const POINT2D view{1500, -3000};
    ASSERT_EQ(POINT3D_FromViewPointOnPlane(&hit, &view, &t, &floor, &up), 1);
    EXPECT_EQ(hit.z, -100);
    OBSERVER::ProjectPoints3D(&t, 1, &hit, nullptr, &back);
    EXPECT_NEAR(back.x, view.x, 40);
    EXPECT_NEAR(back.y, view.y, 40);
}

TEST_F(ObserverPoints, ViewRayAlongThePlaneAnswersZero) {
    OBSERVER o = LookAlongPlusY();
    // The ray through the centre runs along the plane z = 0.
    const POINT3D planePoint{0, 0, 0, 0};
    const POINT3DD up{0, 0, 1};
    POINT3D hit{7, 7, 7, 0};
    const POINT2D centre{0, 0};
    EXPECT_EQ(POINT3D_FromViewPointOnPlane(&hit, &centre, &o, &planePoint, &up), 0);
    EXPECT_EQ(hit.x, 0);
    EXPECT_EQ(hit.y, 0);
    EXPECT_EQ(hit.z, 0);
    EXPECT_EQ(POINT3D_FromViewPointOnPlane(&hit, &centre, nullptr, &planePoint, &up), 0);
}

TEST_F(ObserverPoints, ViewPointBeyondTheCoordinateRangeAnswersZero) {
    OBSERVER o = LookAlongPlusY();
    // A plane almost along the central ray: the meeting point lies far beyond int32.
    const POINT3D planePoint{0, 0, -1, 0};
    const POINT3DD almostUp{0, 1e-10, 1};
    POINT3D hit{};
    const POINT2D view{0, 0};
    EXPECT_EQ(POINT3D_FromViewPointOnPlane(&hit, &view, &o, &planePoint, &almostUp), 0);
    EXPECT_EQ(hit.x, 0);
    EXPECT_EQ(hit.y, 0);
}

// ---------------------------------------------------------------------------------------
// Projections without a camera

TEST_F(ObserverPoints, ProjectToView2DByType) {
    const POINT3D p[2] = {{110, 50, 230, 0}, {90, 20, 170, 0}};
    POINT2D out[2];
    POINT3D::Tab_ProjectToView2D(p, 2, out, 0, 100, 0, 200, 0, 0);
    EXPECT_EQ(out[0], (POINT2D{10, 30}));
    EXPECT_EQ(out[1], (POINT2D{-10, -30}));
    POINT3D::Tab_ProjectToView2D(p, 2, out, 1, 100, 0, 200, 0, 8000); // scale 2
    EXPECT_EQ(out[0], (POINT2D{20, 60}));
    POINT3D::Tab_ProjectToView2D(p, 2, out, 1, 100, 0, 200, 0, 0); // no half-width: scale 1
    EXPECT_EQ(out[0], (POINT2D{10, 30}));
    // Central: distance over depth per point.
    POINT3D::Tab_ProjectToView2D(p, 2, out, 2, 100, 0, 200, 100, 0);
    EXPECT_EQ(out[0], (POINT2D{20, 60}));    // depth 50: scale 2
    EXPECT_EQ(out[1], (POINT2D{-50, -150})); // depth 20: scale 5
    // At the origin's depth the distance itself is the scale.
    const POINT3D level{101, 7, 203, 0};
    POINT3D::Tab_ProjectToView2D(&level, 1, out, 2, 100, 7, 200, 100, 0);
    EXPECT_EQ(out[0], (POINT2D{100, 300}));
    // Held to the int32 range.
    const POINT3D wide{2000000000, 8, 0, 0};
    POINT3D::Tab_ProjectToView2D(&wide, 1, out, 2, -2000000000, 7, 0, 100, 0);
    EXPECT_EQ(out[0].x, INT32_MAX);
}

TEST_F(ObserverPoints, TextureCoordinatesIntoSpace) {
    const POINT3D tri[3] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 0, 50, 0}};
    const POINT2DF triUV[3] = {{0, 0}, {1, 0}, {0, 1}};
    POINT3D out[4] = {{9, 9, 9, 0x0101}, {}, {}, {}};
    const POINT2DF uv[4] = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.5f}};
    POINT3D::Tab_FromTriangleUV(out, 4, uv, tri, triUV);
    EXPECT_EQ(out[0], (POINT3D{0, 0, 0, 0x0101})); // only x, y, z are written
    EXPECT_EQ(out[1], (POINT3D{100, 0, 0, 0}));
    EXPECT_EQ(out[2], (POINT3D{0, 0, 50, 0}));
    EXPECT_EQ(out[3], (POINT3D{50, 0, 25, 0}));

    // The triangle's own pairs give its corners back for any pairs.
    const POINT3D t2[3] = {{10, 20, 30, 0}, {-40, 5, 60, 0}, {70, -80, 90, 0}};
    const POINT2DF uv2[3] = {{0.25f, 0.5f}, {3, -1}, {-2, 4}};
    POINT3D back[3]{};
    POINT3D::Tab_FromTriangleUV(back, 3, uv2, t2, uv2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(back[i].IsNear(&t2[i], 0)) << i;

    // Equal pairs or a flat (u, v) triangle: nothing written.
    const POINT2DF flat[3] = {{0, 0}, {1, 1}, {2, 2}};
    const POINT2DF twice[3] = {{0, 0}, {1, 0}, {1, 0}};
    POINT3D untouched{5, 5, 5, 0};
    POINT3D::Tab_FromTriangleUV(&untouched, 1, uv, tri, flat);
    POINT3D::Tab_FromTriangleUV(&untouched, 1, uv, tri, twice);
    EXPECT_EQ(untouched, (POINT3D{5, 5, 5, 0}));
}

// ---------------------------------------------------------------------------------------
// Segment lists and box wireframes

TEST_F(ObserverPoints, EdgesOfAClosedTableAreOrderedAndUnique) {
    const POINT3D sq[4] = {{10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}};
    ASSERT_EQ(POINT3D_AddEdgesToSegmentList(&segs, sq, 4), 1);
    ASSERT_EQ(segs.count, 4);
    // The edge from (0,10) to (0,0) is stored from its smaller end.
    EXPECT_EQ(Seg(2).start, (POINT3D{0, 0, 0, 0}));
    EXPECT_EQ(Seg(2).end, (POINT3D{0, 10, 0, 0}));
    // The closing edge (0,0) to (10,0).
    EXPECT_EQ(Seg(3).start, (POINT3D{0, 0, 0, 0}));
    EXPECT_EQ(Seg(3).end, (POINT3D{10, 0, 0, 0}));
    // The same ring walked the other way adds nothing.
    const POINT3D rev[4] = {sq[3], sq[2], sq[1], sq[0]};
    ASSERT_EQ(POINT3D_AddEdgesToSegmentList(&segs, rev, 4), 1);
    EXPECT_EQ(segs.count, 4);
    LIST wrong;
    wrong.Create(4, 16);
    EXPECT_EQ(POINT3D_AddEdgesToSegmentList(&wrong, sq, 4), 0);
    wrong.Destroy();
}

TEST_F(ObserverPoints, UnitBoxHasTwelveEdgesOnceOnly) {
    const POINT3D unit{1, 1, 1, 0};
    ASSERT_EQ(POINT3D_AddBoxEdgesToSegmentList(&segs, &unit, 0, 0, 0, 0, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(segs.count, 12);
    ASSERT_EQ(POINT3D_AddBoxEdgesToSegmentList(&segs, &unit, 0, 0, 0, 0, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(segs.count, 12);
    // Table order, ends as in the table: (0,1) first, (1,3) last.
    EXPECT_EQ(Seg(0).start, (POINT3D{0, 0, 0, 0}));
    EXPECT_EQ(Seg(0).end, (POINT3D{0, 0, 1, 0}));
    EXPECT_EQ(Seg(4).end, (POINT3D{1, 0, 0, 0}));
    EXPECT_EQ(Seg(11).start, (POINT3D{0, 0, 1, 0}));
    EXPECT_EQ(Seg(11).end, (POINT3D{0, 1, 1, 0}));
}

TEST_F(ObserverPoints, BoxDiagonalsFootprintAndPlacement) {
    const POINT3D size{100, 60, 80, 0};
    ASSERT_EQ(
        POINT3D_AddBoxEdgesToSegmentList(&segs, &size, 1000, 2000, 0, 0, 0, 0, 1 | 2, nullptr), 1);
    // Diagonals of the back face; no footprint on the floor.
    ASSERT_EQ(segs.count, 14);
    EXPECT_EQ(Seg(12).start, (POINT3D{1000, 2060, 0, 0}));
    EXPECT_EQ(Seg(12).end, (POINT3D{1100, 2060, 80, 0}));
    EXPECT_EQ(Seg(13).start, (POINT3D{1000, 2060, 80, 0}));

    segs.Clear();
    // Raised and turned a quarter: the footprint is drawn on the floor, turned alike.
    ASSERT_EQ(POINT3D_AddBoxEdgesToSegmentList(&segs, &size, 0, 0, 500, kPi / 2, 0, 0, 2, nullptr),
              1);
    ASSERT_EQ(segs.count, 16);
    for (int i = 12; i < 16; ++i) {
        EXPECT_EQ(Seg(i).start.z, 0) << i;
        EXPECT_LE(Seg(i).start.x, 0) << i; // turned a quarter: x runs to -depth
    }
    // Box corner 4 (width) went to (0, 100, 500).
    EXPECT_EQ(Seg(2).start, (POINT3D{0, 100, 500, 0}));
}

TEST_F(ObserverPoints, BoxOutOfViewAddsNothing) {
    OBSERVER o = LookAlongPlusY();
    const POINT3D size{100, 100, 100, 0};
    // Behind the camera.
    ASSERT_EQ(POINT3D_AddBoxEdgesToSegmentList(&segs, &size, 0, -50000, 0, 0, 0, 0, 0, &o), 1);
    EXPECT_EQ(segs.count, 0);
    // In front of it.
    ASSERT_EQ(POINT3D_AddBoxEdgesToSegmentList(&segs, &size, -50, 500, -50, 0, 0, 0, 0, &o), 1);
    EXPECT_EQ(segs.count, 12);
}

TEST_F(ObserverPoints, MoveSegmentList) {
    SEGMENT3D s{{10, 0, 5, 0x0100}, {20, 0, 5, 0}};
    ASSERT_TRUE(segs.AddItem(&s));
    POINT3D_MoveSegmentList(&segs, 1, 2, 3, 999, 999, 0.0);
    EXPECT_EQ(Seg(0).start, (POINT3D{11, 2, 8, 0x0100}));
    // A quarter turn about (11, 2), then moved by (0, 0, 0).
    POINT3D_MoveSegmentList(&segs, 0, 0, 0, 11, 2, kPi / 2);
    EXPECT_EQ(Seg(0).start, (POINT3D{11, 2, 8, 0x0100}));
    EXPECT_EQ(Seg(0).end, (POINT3D{11, 12, 8, 0}));
    // Turned about (0, 0) and moved.
    POINT3D_MoveSegmentList(&segs, 100, 0, -8, 0, 0, kPi);
    EXPECT_EQ(Seg(0).end, (POINT3D{89, -12, 0, 0}));
}

TEST_F(ObserverPoints, ProjectSegmentListSkipsRepeats) {
    const POINT3D size{100, 60, 80, 0};
    ASSERT_EQ(POINT3D_AddBoxEdgesToSegmentList(&segs, &size, 0, 0, 0, 0, 0, 0, 0, nullptr), 1);
    // Seen from above: top and bottom edges coincide, the upright edges become points.
    ASSERT_EQ(POINT3D_ProjectSegmentList(&segs, &segs2D, 5, 5, 0, 0, 0, 0.0, nullptr), 1);
    EXPECT_EQ(segs2D.count, 8);
    EXPECT_EQ(Seg2D(0).start, (POINT2D{5, 5}));
    EXPECT_EQ(Seg2D(0).end, (POINT2D{5, 5}));
    // The 3D list itself is not moved.
    EXPECT_EQ(Seg(0).start, (POINT3D{0, 0, 0, 0}));
    // Again: nothing new.
    ASSERT_EQ(POINT3D_ProjectSegmentList(&segs, &segs2D, 5, 5, 0, 0, 0, 0.0, nullptr), 1);
    EXPECT_EQ(segs2D.count, 8);

    OBSERVER o = LookAlongPlusY();
    segs2D.Clear();
    ASSERT_EQ(POINT3D_ProjectSegmentList(&segs, &segs2D, -50, 500, -40, 0, 0, 0.0, &o), 1);
    EXPECT_EQ(segs2D.count, 12); // in perspective every edge shows
}

// ---------------------------------------------------------------------------------------
// Drawing

class ObserverPointsDraw : public GeometryDrawTest {};

TEST_F(ObserverPointsDraw, BoxWireframeIsDrawnFromAbove) {
    Canvas c(120, 120);
    SetPlanMapping(c.dc, c.height, 1);
    LIST segs;
    segs.Create(16, int(sizeof(SEGMENT3D)));
    const POINT3D size{60, 40, 30, 0};
    ASSERT_EQ(POINT3D_DrawBoxWireframe(&segs, &size, 20, 30, 0, 0, 0, 0, 0, nullptr, c.dc), 1);
    EXPECT_EQ(segs.count, 12);
    segs.Destroy();
    const PixelBox b = DrawnBox(c);
    ASSERT_FALSE(b.Empty());
    EXPECT_EQ(b.x0, 20);
    EXPECT_NEAR(b.Width(), 61, 1);
    EXPECT_NEAR(b.Height(), 41, 1);
}

TEST_F(ObserverPointsDraw, PointsAreDrawnAsPolylineAndMarks) {
    const POINT3D p[3] = {{10, 10, 0, 0}, {80, 10, 0, 0}, {80, 60, 0, 0x0100}};
    {
        Canvas c(100, 100);
        SetPlanMapping(c.dc, c.height, 1);
        PT34(p, 3, nullptr, c.dc, 0);
        const PixelBox b = DrawnBox(c);
        ASSERT_FALSE(b.Empty());
        EXPECT_NEAR(b.x0, 10, 2);
        EXPECT_NEAR(b.x1, 80, 2);
    }
    {
        Canvas c(100, 100);
        SetPlanMapping(c.dc, c.height, 1);
        PT33(p, 0, nullptr, c.dc, 0x0108);
        EXPECT_TRUE(DrawnBox(c).Empty());
        PT33(p, 3, nullptr, c.dc, 0x0108);
        EXPECT_FALSE(DrawnBox(c).Empty());
    }
}

} // namespace
