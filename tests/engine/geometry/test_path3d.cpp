#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/path2d.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/pathtools.h"
#include "geometry_test_util.h"

#include <cmath>
#include <vector>

namespace {

class Path3D : public Point3DListTest {};

POINT3D P(int32_t x, int32_t y, int32_t z, uint8_t props = 0) {
    POINT3D p{x, y, z, 0};
    p.SetProps(props);
    return p;
}

TEST_F(Path3D, IndexHelpers) {
    const POINT3D loop[] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0), P(0, 0, 0)};
    const POINT3D open[] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0), P(0, 1, 0)};
    struct Case {
        const POINT3D* pts;
        int i, prev, next;
    };
    const Case cases[] = {
        {loop, 0, 3, 1},  {loop, 4, 3, 1}, {loop, 1, 4, 2},   {loop, 2, 1, 3},    {open, 0, -1, 1},
        {open, 4, 3, -1}, {open, 1, 0, 2}, {loop, 5, -1, -1}, {loop, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(POINT3D::Tab_PrevIndex(c.pts, 5, c.i), c.prev) << c.i;
        EXPECT_EQ(POINT3D::Tab_NextIndex(c.pts, 5, c.i), c.next) << c.i;
    }
}

TEST_F(Path3D, ArcControlPointsOfALoop) {
    POINT3D loop[] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 0, 0, kPoint3DArcControl)};
    EXPECT_EQ(POINT3D::Polygon_IsACircleArcCtrlPoint(loop, 4, 0), 1);
    EXPECT_EQ(POINT3D::Polygon_IsACircleArcCtrlPoint(loop, 4, 3), 1);
    EXPECT_EQ(POINT3D::Polygon_IsACircleArcCtrlPoint(loop, 4, 1), 0);
    EXPECT_EQ(POINT3D::Tab_HasArcPoints(loop, 4), 1);
    EXPECT_EQ(POINT3D::Tab_HasArcPoints(loop, 3), 0);
    loop[3].SetProps(0);
    loop[0].SetProps(kPoint3DArcControl);
    EXPECT_EQ(POINT3D::Polygon_IsACircleArcCtrlPoint(loop, 4, 3), 1);
}

TEST_F(Path3D, ExpandHalfCircle) {
    const POINT3D pts[] = {P(0, 0, 0), P(1000, 1000, 0, kPoint3DArcControl), P(2000, 0, 0)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(pts, 3, &out, 0, -1), 1);
    const auto o = Out();
    ASSERT_EQ(o.size(), 33u);
    EXPECT_EQ(o[0], P(0, 0, 0));
    EXPECT_EQ(o[32], P(2000, 0, 0));
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(o[i].GetProps(), kPoint3DFromArc) << i;
        EXPECT_EQ(+o[i].z, 0);
        // On the circle within rounding, and at its step: 32 segments of pi/32.
        const double a = kPi - i * kPi / 32;
        EXPECT_EQ(+o[i].x, geom::Round(1000 + 1000 * std::cos(a))) << i;
        EXPECT_EQ(+o[i].y, geom::Round(1000 * std::sin(a))) << i;
        EXPECT_NEAR(std::hypot(o[i].x - 1000.0, double(o[i].y)), 1000.0, 0.71) << i;
    }
    EXPECT_EQ(o[16], P(1000, 1000, 0, kPoint3DFromArc));
}

TEST_F(Path3D, ExpandCases) {
    // A looped square with no arc point expands to itself.
    const POINT3D sq[] = {P(0, 0, 5), P(100, 0, 5, 0x01), P(100, 100, 5), P(0, 100, 5), P(0, 0, 5)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(sq, 5, &out, 0, -1), 1);
    auto o = Out();
    ASSERT_EQ(o.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(o[i], sq[i]);
    // A control point collinear with its neighbours stays a plain point.
    out.Clear();
    const POINT3D line[] = {P(0, 0, 0), P(500, 0, 0, kPoint3DArcControl), P(1000, 0, 0)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(line, 3, &out, 0, -1), 1);
    o = Out();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[1], line[1]);
    // Given steps, the control point kept: it replaces the expanded point at its spot.
    out.Clear();
    const POINT3D half[] = {P(0, 0, 7), P(1000, 1000, 7, kPoint3DArcControl), P(2000, 0, 7)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(half, 3, &out, 1, 4), 1);
    o = Out();
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[2], half[1]);
    EXPECT_EQ(o[1], P(293, 707, 7, kPoint3DFromArc));
    // Steps 0 count as one segment: the arc is its chord, the control point dropped.
    out.Clear();
    ASSERT_EQ(POINT3D::Path_ExpandArcs(half, 3, &out, 0, 0), 1);
    EXPECT_EQ(out.count, 2);
}

TEST_F(Path3D, KeptControlPointIsNearInWholeUnits) {
    // Seven steps over a half circle of radius 24: the step before the control point (24, 24)
    // lies at (18.66, 23.40), 5.34 units off in x but (19, 23) once rounded, within the
    // tolerance of 5: the control point takes its place instead of following it.
    const POINT3D half[] = {P(0, 0, 0), P(24, 24, 0, kPoint3DArcControl), P(48, 0, 0)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(half, 3, &out, 1, 7), 1);
    const auto o = Out();
    ASSERT_EQ(o.size(), 8u);
    EXPECT_EQ(o[0], half[0]);
    EXPECT_EQ(o[2], P(9, 19, 0, kPoint3DFromArc));
    EXPECT_EQ(o[3], half[1]);
    EXPECT_EQ(o[4], P(29, 23, 0, kPoint3DFromArc));
    EXPECT_EQ(o[7], half[2]);
}

TEST_F(Path3D, ExpandAVerticalArc) {
    // The half circle of the plan case stood up in the plane y = 50.
    const POINT3D pts[] = {P(0, 50, 0), P(1000, 50, 1000, kPoint3DArcControl), P(2000, 50, 0)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(pts, 3, &out, 0, -1), 1);
    const auto o = Out();
    ASSERT_EQ(o.size(), 33u);
    EXPECT_EQ(o[0], pts[0]);
    EXPECT_EQ(o[32], pts[2]);
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(+o[i].y, 50) << i;
        EXPECT_NEAR(std::hypot(o[i].x - 1000.0, double(o[i].z)), 1000.0, 1.0) << i;
        EXPECT_GE(+o[i].z, 0);
    }
}

TEST_F(Path3D, ExpandLoopStartingOnAControlPoint) {
    // A full circle given by four points, point 0 (and its repeat) a control point.
    const POINT3D loop[] = {P(0, 1000, 0, kPoint3DArcControl), P(1000, 0, 0),
                            P(0, -1000, 0, kPoint3DArcControl), P(-1000, 0, 0),
                            P(0, 1000, 0, kPoint3DArcControl)};
    ASSERT_EQ(POINT3D::Path_ExpandArcs(loop, 5, &out, 0, -1), 1);
    const auto o = Out();
    // 64 segments round the circle, the start repeated at the end.
    ASSERT_EQ(o.size(), 65u);
    EXPECT_EQ(o.front().x, o.back().x);
    EXPECT_EQ(o.front().y, o.back().y);
    for (const POINT3D& p : o)
        EXPECT_NEAR(std::hypot(double(p.x), double(p.y)), 1000.0, 0.71);
}

TEST_F(Path3D, LengthAndAreaInThePlane) {
    // Half circle of radius 1000 standing in a vertical plane.
    const POINT3D pts[] = {P(0, 0, 0), P(1000, 0, 1000, kPoint3DArcControl), P(2000, 0, 0)};
    EXPECT_NEAR(POINT3D::Path_GetLength(pts, 3) / (kPi * 1000), 1.0, 1e-9);
    const POINT3D disc[] = {P(0, 0, 0), P(1000, 0, 1000, kPoint3DArcControl), P(2000, 0, 0),
                            P(0, 0, 0)};
    EXPECT_NEAR(POINT3D::Polygon_GetArea(disc, 4), kPi * 1000 * 1000 / 2, 0.01);
    EXPECT_EQ(POINT3D::Path_GetLength(pts, 1), 0.0);
    EXPECT_EQ(POINT3D::Polygon_GetArea(pts, 2), 0.0);
}

TEST_F(Path3D, TangentArcsInATiltedPlane) {
    // The plan case of a straight run into an arc, stood up in the plane y = 0.
    POINT3D pts[] = {P(-100, 0, 0), P(0, 0, 0, kPoint3DTangent), P(50, 0, 20, kPoint3DArcControl),
                     P(100, 0, 100)};
    ASSERT_EQ(POINT3D::Path_UpdateTangentArcs(pts, 4), 1);
    EXPECT_EQ(pts[2].y, 0);
    EXPECT_NEAR(std::hypot(double(pts[2].x), pts[2].z - 100.0), 100.0, 1.0);
    EXPECT_EQ(pts[2].GetProps(), kPoint3DArcControl);
    EXPECT_EQ(pts[1], P(0, 0, 0, kPoint3DTangent));
}

TEST_F(Path3D, AnglesAtPoints) {
    const POINT3D pts[] = {P(100, 0, 0), P(0, 0, 0), P(0, 100, 0)};
    double a = -1;
    ASSERT_EQ(POINT3D::Path_GetAngleAtPoint(pts, 3, 1, &a, nullptr), 1);
    EXPECT_NEAR(a, kPi / 2, 1e-12);
    EXPECT_EQ(POINT3D::Path_GetAngleAtPoint(pts, 3, 0, &a, nullptr), 0);
    EXPECT_EQ(POINT3D::Path_GetAngleAtPoint(pts, 3, -1, &a, nullptr), 0);
    ASSERT_EQ(POINT3D_GetCornerAngle(&pts[0], &pts[1], &pts[2], nullptr, &a), 1);
    EXPECT_NEAR(a, kPi / 2, 1e-12);
    ASSERT_EQ(POINT3D_GetCornerAngle(&pts[2], &pts[1], &pts[0], nullptr, &a), 1);
    EXPECT_NEAR(a, 3 * kPi / 2, 1e-12);
    // Open the corner to pi: the points after it turn about it, those before stay.
    POINT3D run[] = {P(100, 0, 0), P(0, 0, 0), P(0, 100, 0), P(50, 100, 0)};
    ASSERT_EQ(POINT3D::Path_SetAngleAtPoint(run, 4, 1, kPi, nullptr), 1);
    EXPECT_EQ(run[0], P(100, 0, 0));
    EXPECT_EQ(run[1], P(0, 0, 0));
    EXPECT_EQ(run[2], P(-100, 0, 0));
    EXPECT_EQ(run[3], P(-100, 50, 0));
}

TEST_F(Path3D, ShiftAndReverse) {
    const POINT3D A = P(0, 0, 0), B = P(10, 0, 0), C = P(10, 10, 0), D = P(0, 10, 0);
    POINT3D loop[] = {A, B, C, D, A};
    POINT3D::Path_Reverse(loop, 5);
    const POINT3D want[] = {B, A, D, C, B};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loop[i], want[i]) << i;
    // Shift of a looped path: points 1..n-1 turn, point 0 repeats the new last one.
    POINT3D s[] = {A, P(10, 0, 0, 0x02), C, D, P(0, 0, 0, 0x08)};
    POINT3D::Path_ShiftStart(s, 5, 1);
    EXPECT_EQ(s[1], P(0, 0, 0, 0x08));
    EXPECT_EQ(s[2], P(10, 0, 0, 0x02));
    EXPECT_EQ(s[4], D);
    EXPECT_EQ(s[0], D);
    // An open path shifts whole.
    POINT3D o[] = {A, B, C};
    POINT3D::Path_ShiftStart(o, 3, 1);
    EXPECT_EQ(o[0], C);
    EXPECT_EQ(o[1], A);
    POINT3D::Path_ShiftStart(o, 0, 1);
}

std::vector<POINT3D> MultiRing() {
    // Outline (0,0)..(0,0) clockwise, then a hole written backwards and the return to (0,0).
    return {P(0, 0, 0),   P(0, 100, 0), P(100, 100, 0), P(100, 0, 0), P(0, 0, 0), P(20, 20, 0),
            P(40, 20, 0), P(40, 40, 0), P(20, 40, 0),   P(20, 20, 0), P(0, 0, 0)};
}

TEST_F(Path3D, RingsSplitAndJoin) {
    const auto m = MultiRing();
    EXPECT_EQ(POINT3D::Tab_GetSecondRingStart(m.data(), int(m.size())), 4);
    EXPECT_EQ(POINT3D::Tab_GetSecondRingStart(m.data(), 5), -1);
    VLIST rings;
    rings.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
    ASSERT_EQ(POINT3D_SplitRings(&rings, m.data(), int(m.size())), 1);
    ASSERT_EQ(rings.clusters.count, 2);
    int32_t k0 = 0, k1 = 0;
    const auto* r0 = static_cast<const POINT3D*>(rings.UseCluster(0, &k0));
    const auto* r1 = static_cast<const POINT3D*>(rings.UseCluster(1, &k1));
    EXPECT_EQ(k0, 5);
    ASSERT_EQ(k1, 5);
    EXPECT_EQ(r0[1], P(0, 100, 0));
    EXPECT_EQ(r1[1], P(20, 40, 0)); // the hole back in its own order
    ASSERT_EQ(POINT3D_JoinRings(&rings, nullptr), int(m.size()));
    std::vector<POINT3D> joined(m.size());
    POINT3D_JoinRings(&rings, joined.data());
    for (size_t i = 0; i < m.size(); ++i)
        EXPECT_EQ(joined[i], m[i]) << i;
    // An open later ring is closed on the way.
    rings.Clear();
    const POINT3D outline[] = {P(0, 0, 0), P(9, 0, 0), P(9, 9, 0), P(0, 0, 0)};
    const POINT3D hole[] = {P(1, 1, 0), P(2, 1, 0), P(2, 2, 0)};
    rings.AddCluster(outline, 4);
    rings.AddCluster(hole, 3);
    EXPECT_EQ(POINT3D_JoinRings(&rings, nullptr), 4 + 4 + 1);
    rings.Destroy();
}

TEST_F(Path3D, ReverseSeveralRings) {
    auto m = MultiRing();
    ASSERT_EQ(POINT3D::Path_Reverse(m.data(), int(m.size())), 1);
    // The outline A B C D A becomes B A D C B; the hole runs the other way and the table
    // returns to its new first point after it.
    EXPECT_EQ(m[0], P(0, 100, 0));
    EXPECT_EQ(m[1], P(0, 0, 0));
    EXPECT_EQ(m[2], P(100, 0, 0));
    EXPECT_EQ(m[4], P(0, 100, 0));
    EXPECT_EQ(m[5], P(20, 20, 0));
    EXPECT_EQ(m[6], P(20, 40, 0));
    EXPECT_EQ(m[10], P(0, 100, 0));
}

TEST_F(Path3D, OutOfMemoryIsReported) {
    const POINT3D pts[] = {P(0, 0, 0), P(1000, 1000, 0, kPoint3DArcControl), P(2000, 0, 0)};
    platform::HeapInjectFailures(0, 1000);
    EXPECT_EQ(POINT3D::Path_ExpandArcs(pts, 3, &out, 0, -1), 0);
    auto m = MultiRing();
    EXPECT_EQ(POINT3D::Path_Reverse(m.data(), int(m.size())), 0);
    EXPECT_EQ(POINT3D_ListSetEllipse(100, 50, 4, &out), 0);
    POINT3D dst[3];
    EXPECT_EQ(PT402(pts, 3, dst, 10), 0);
    platform::HeapClearFailures();
}

} // namespace
