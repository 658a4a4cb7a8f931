#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/polygon3d.h"
#include "geometry_test_util.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

POINT3D P(int32_t x, int32_t y, int32_t z, int16_t flags = 0) {
    return POINT3D{x, y, z, flags};
}

class Polygon3D : public Point3DListTest {};

// Plain x, y, z of a point list, for comparisons that ignore the flag words.
std::vector<std::vector<int32_t>> XYZ(const std::vector<POINT3D>& pts) {
    std::vector<std::vector<int32_t>> r;
    for (const POINT3D& p : pts)
        r.push_back({p.x, p.y, p.z});
    return r;
}

TEST_F(Polygon3D, SameRing) {
    const POINT3D a[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    const POINT3D turned[] = {P(1, 1, 0), P(0, 1, 0), P(0, 0, 0), P(1, 0, 0)};
    const POINT3D reversed[] = {P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0)};
    const POINT3D higher[] = {P(1, 1, 1), P(0, 1, 0), P(0, 0, 0), P(1, 0, 0)};
    // A first point met twice in B: the second occurrence holds the ring.
    const POINT3D twiceA[] = {P(0, 0, 0), P(5, 5, 5), P(0, 0, 0), P(7, 7, 7)};
    const POINT3D twiceB[] = {P(0, 0, 0), P(7, 7, 7), P(0, 0, 0), P(5, 5, 5)};
    struct Case {
        const POINT3D* a;
        int na;
        const POINT3D* b;
        int nb;
        int want;
    };
    const Case cases[] = {
        {nullptr, 0, nullptr, 0, 1}, {a, 4, turned, 4, 1}, {a, 4, reversed, 4, 0},
        {a, 4, higher, 4, 0},        {a, 4, turned, 3, 0}, {twiceA, 4, twiceB, 4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(POINT3D::Tab_IsSameRing(c.a, c.na, c.b, c.nb), c.want);
}

TEST_F(Polygon3D, Normals) {
    const POINT3DF f[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    POINT3DD n{9, 9, 9};
    EXPECT_EQ(POINT3DF::Polygon_GetNormal(f, 3, &n), 1);
    EXPECT_EQ(n.z, 100.0);
    const POINT3DF line[] = {{0, 0, 0}, {1e-3f, 0, 0}, {2e-3f, 0, 0}};
    EXPECT_EQ(POINT3DF::Polygon_GetNormal(line, 3, &n), 0);
    EXPECT_EQ(n.z, 1.0);
    n = POINT3DD{9, 9, 9};
    EXPECT_EQ(POINT3DF::Polygon_GetNormal(f, 2, &n), 0);
    EXPECT_EQ(n.x, 9.0);

    // Corner normal at point 0 from the last point; a repeated closing point is passed over.
    const POINT3D sq[] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0), P(0, 0, 0)};
    POINT3D::Polygon_GetCornerNormal(sq, 5, 0, &n);
    EXPECT_EQ(n.z, 100.0);
    POINT3D::Polygon_GetCornerNormal(sq, 5, 1, &n);
    EXPECT_EQ(n.z, -100.0);
    // A last point on the line of the first edge is dropped until a corner remains.
    const POINT3D flatEnd[] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(-5, 0, 0)};
    POINT3D::Polygon_GetCornerNormal(flatEnd, 4, 0, &n);
    EXPECT_EQ(n.z, 100.0);
    POINT3D::Polygon_GetCornerNormal(sq, 2, 0, &n);
    EXPECT_EQ(n.x, 1.0);
    EXPECT_EQ(n.z, 0.0);
}

TEST_F(Polygon3D, FirstEdgeBoxOfAWall) {
    // A wall face 300 long and 200 high in the plane y = 50.
    const POINT3D wall[] = {P(0, 50, 0), P(300, 50, 0), P(300, 50, 200), P(0, 50, 200)};
    POINT3D c[3];
    POINT2DD size;
    ASSERT_EQ(POINT3D::Polygon_GetFirstEdgeBox(wall, 4, c, &size), 1);
    EXPECT_NEAR(std::min(size.x, size.y), 200, 1e-6);
    EXPECT_NEAR(std::max(size.x, size.y), 300, 1e-6);
    for (const POINT3D& p : c) {
        EXPECT_EQ(+p.y, 50) << p;
        EXPECT_EQ(p.flags, 0);
    }
    POINT2D sz;
    POINT3D first;
    double angle = -1, slope = -1;
    int level = -1;
    ASSERT_EQ(POINT3D::Polygon_GetBoxPlacement(wall, 4, &sz, &first, &angle, &slope, &level), 1);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(first, c[0]);
    EXPECT_EQ(std::min(sz.x, sz.y), 200);
    // A floor: level, no slope.
    const POINT3D floor[] = {P(0, 0, 30), P(0, 100, 30), P(200, 100, 30), P(200, 0, 30)};
    ASSERT_EQ(POINT3D::Polygon_GetBoxPlacement(floor, 4, &sz, nullptr, &angle, &slope, &level), 1);
    EXPECT_EQ(level, 1);
    EXPECT_NEAR(std::sin(slope), 0.0, 1e-9);
    ASSERT_EQ(POINT3D::Polygon_GetFirstEdgeBox(floor, 4, c, &size), 1);
    for (const POINT3D& p : c)
        EXPECT_EQ(+p.z, 30);
    EXPECT_EQ(POINT3D::Polygon_GetFirstEdgeBox(floor, 2, c, &size), 0);
    const POINT3D line[] = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)};
    EXPECT_EQ(POINT3D::Polygon_GetBoxPlacement(line, 3, &sz, nullptr, nullptr, nullptr, nullptr),
              0);
}

TEST_F(Polygon3D, PointsAgainstAFace) {
    const POINT3D sq[] = {P(0, 0, 10), P(0, 100, 10), P(100, 100, 10), P(100, 0, 10)};
    const POINT3D in = P(50, 50, 10), edge = P(100, 50, 99), outside = P(150, 50, 10);
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(sq, 4, &in, 0), 1);
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(sq, 4, &edge, 0), 0);
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(sq, 4, &outside, 0), -1);
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(sq, 2, &in, 0), -1);
    // As with PT221 the count is checked before the last point is dropped: the two points
    // left still tell a point on their segment.
    const POINT3D seg[] = {P(0, 0, 0), P(10, 0, 5), P(0, 0, 0)};
    const POINT3D onSeg = P(5, 0, 0), offSeg = P(5, 3, 0);
    const POINT2D seg2[] = {{0, 0}, {10, 0}, {0, 0}};
    const POINT2D onSeg2{5, 0}, offSeg2{5, 3};
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(seg, 3, &onSeg, 1), PT221(&onSeg2, seg2, 3, 1));
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(seg, 3, &onSeg, 1), 0);
    EXPECT_EQ(POINT3D::Polygon_LocatePointXY(seg, 3, &offSeg, 1), PT221(&offSeg2, seg2, 3, 1));

    const POINT3D near[] = {P(5, 5, 11), P(500, 500, 9)};
    EXPECT_EQ(POINT3D::Polygon_ArePointsInPlane(sq, 4, near, 2, 1.0), 1);
    EXPECT_EQ(POINT3D::Polygon_ArePointsInPlane(sq, 4, near, 2, 0.5), 0);
    EXPECT_EQ(POINT3D::Polygon_ArePointsInPlane(sq, 2, near, 2, 1.0), 0);

    const POINT3D inside[] = {P(10, 10, 10), P(100, 50, 11)};
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(sq, 4, inside, 2, 0), 1);
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(sq, 4, inside, 2, 1), 1);
    const POINT3D above[] = {P(10, 10, 40)};
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(sq, 4, above, 1, 0), 1);
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(sq, 4, above, 1, 1), 0);
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(sq, 4, near, 2, 0), 0);
    // A wall face and points on it.
    const POINT3D wall[] = {P(0, 7, 0), P(100, 7, 0), P(100, 7, 100), P(0, 7, 100)};
    const POINT3D onWall[] = {P(50, 7, 50), P(1, 7, 99)};
    const POINT3D offWall[] = {P(50, 7, 150)};
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(wall, 4, onWall, 2, 1), 1);
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(wall, 4, offWall, 1, 0), 0);

    const POINT3D a = P(0, 0, 0), b = P(100, 0, 0);
    const POINT3D close[] = {P(50, 3, 900), P(-50, -3, 0)};
    EXPECT_EQ(POINT3D::Tab_AreNearSegmentXY(close, 2, &a, &b, 4, 0), 1);
    EXPECT_EQ(POINT3D::Tab_AreNearSegmentXY(close, 2, &a, &b, 4, 1), 0);
    EXPECT_EQ(POINT3D::Tab_AreNearSegmentXY(close, 1, &a, &b, 3, 0), 0);
}

TEST_F(Polygon3D, ClipSquareByOnePlane) {
    const POINT3D sq[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0)};
    struct Case {
        POINT3D point;
        PLANENORMAL normal;
        int result;
        std::vector<std::vector<int32_t>> outline;
    };
    const std::vector<Case> cases = {
        // Through the middle, keeping x >= 50: the half square with the crossing points.
        {P(50, 0, 0), {1, 0, 0}, 1, {{50, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 100, 0}}},
        // Keeping x <= 50: the first point is inside.
        {P(50, 0, 0), {-1, 0, 0}, 1, {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}, {0, 100, 0}}},
        // A plane that keeps it all, one through an edge, one beyond it.
        {P(-10, 0, 0), {1, 0, 0}, 0, {}},
        {P(0, 0, 0), {1, 0, 0}, 0, {}},
        {P(200, 0, 0), {1, 0, 0}, 2, {}},
        // Touching from outside along an edge: nothing left.
        {P(100, 0, 0), {1, 0, 0}, 2, {}},
        // A slanted plane cutting a corner off.
        {P(50, 0, 0),
         {1, 1, 0},
         1,
         {{0, 50, 0}, {50, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}},
    };
    for (const Case& c : cases) {
        out.Clear();
        EXPECT_EQ(POINT3D::Polygon_ClipByPlanes(sq, 4, 1, &c.point, &c.normal, 1, &out), c.result)
            << c.point;
        EXPECT_EQ(XYZ(Out()), c.outline) << c.point;
        for (const POINT3D& p : Out())
            EXPECT_EQ(p.flags, 0);
    }
}

TEST_F(Polygon3D, ClipByTwoPlanesAndOpenPaths) {
    // A looped square cut by two planes to its upper right quarter.
    const POINT3D sq[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0), P(0, 0, 0)};
    const POINT3D pts[] = {P(50, 0, 0), P(0, 50, 0)};
    const PLANENORMAL nrm[] = {{1, 0, 0}, {0, 1, 0}};
    ASSERT_EQ(POINT3D::Polygon_ClipByPlanes(sq, 5, 1, pts, nrm, 2, &out), 1);
    EXPECT_EQ(XYZ(Out()), (std::vector<std::vector<int32_t>>{
                              {50, 50, 0}, {100, 50, 0}, {100, 100, 0}, {50, 100, 0}}));
    // An open path across a plane keeps its inside run.
    out.Clear();
    const POINT3D run[] = {P(0, 0, 0), P(100, 0, 0), P(100, 0, 100)};
    const POINT3D floor = P(0, 0, 50);
    const PLANENORMAL up{0, 0, 1};
    ASSERT_EQ(POINT3D::Polygon_ClipByPlanes(run, 3, 0, &floor, &up, 1, &out), 1);
    EXPECT_EQ(XYZ(Out()), (std::vector<std::vector<int32_t>>{{100, 0, 50}, {100, 0, 100}}));
    // Without planes nothing is cut.
    EXPECT_EQ(POINT3D::Polygon_ClipByPlanes(run, 3, 0, nullptr, nullptr, 0, &out), 0);
    // A point on the plane reached from outside is written before the inside run.
    out.Clear();
    const POINT3D v[] = {P(0, 0, 0), P(50, 0, 100), P(100, 0, 0)};
    const POINT3D mid = P(50, 0, 0);
    const PLANENORMAL right{1, 0, 0};
    ASSERT_EQ(POINT3D::Polygon_ClipByPlanes(v, 3, 1, &mid, &right, 1, &out), 1);
    EXPECT_EQ(XYZ(Out()),
              (std::vector<std::vector<int32_t>>{{50, 0, 0}, {50, 0, 100}, {100, 0, 0}}));
}

TEST_F(Polygon3D, MergeTwoTriangles) {
    // Two triangles forming a square, sharing the diagonal (their longest side).
    const POINT3D t1[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0)};
    const POINT3D t2[] = {P(0, 0, 0), P(100, 100, 0), P(0, 100, 0)};
    ASSERT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, t2, 3, &out, 1), 1);
    auto o = XYZ(Out());
    ASSERT_EQ(o.size(), 4u);
    std::vector<std::vector<int32_t>> sorted = o;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::vector<int32_t>>{
                          {0, 0, 0}, {0, 100, 0}, {100, 0, 0}, {100, 100, 0}}));
    // The ring runs the same way as the first triangle.
    POINT3DD n;
    ASSERT_EQ(POINT3D::Polygon_GetNormal(Out().data(), 4, &n), 1);
    EXPECT_GT(n.z, 0.0);
    // Also without the triangle rule.
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, t2, 3, &out, 0), 1);
    EXPECT_EQ(out.count, 4);
}

TEST_F(Polygon3D, FacesThatDoNotMerge) {
    const POINT3D t1[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0)};
    // The same ring seen from the other side.
    const POINT3D back[] = {P(100, 100, 0), P(100, 0, 0), P(0, 0, 0)};
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, back, 3, &out, 0), 0);
    // No shared edge; a shared edge run the same way.
    const POINT3D apart[] = {P(500, 0, 0), P(600, 0, 0), P(600, 100, 0)};
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, apart, 3, &out, 0), 0);
    const POINT3D sameWay[] = {P(0, 0, 0), P(100, 0, 0), P(50, -50, 0)};
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, sameWay, 3, &out, 0), 0);
    // A fold: the shared edge with the second face standing up.
    const POINT3D up[] = {P(0, 0, 0), P(100, 100, 0), P(50, 50, 100)};
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, up, 3, &out, 0), 0);
    // Sharing a short side: refused by the triangle rule, merged without it.
    const POINT3D side[] = {P(100, 0, 0), P(0, 0, 0), P(50, -10, 0)};
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, side, 3, &out, 1), 0);
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, side, 3, &out, 0), 1);
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 2, side, 3, &out, 0), 0);
}

TEST_F(Polygon3D, RemoveCollinear) {
    struct Case {
        std::vector<POINT3D> in;
        int result;
        size_t left;
    };
    const std::vector<Case> cases = {
        {{P(0, 0, 0), P(50, 0, 0), P(100, 0, 0), P(100, 100, 0)}, 1, 3},
        {{P(0, 0, 0), P(50, 1, 0), P(100, 0, 0), P(100, 100, 0)}, 1, 3},
        {{P(0, 0, 0), P(50, 5, 0), P(100, 0, 0), P(100, 100, 0)}, 0, 4},
        {{P(0, 0, 0), P(0, 0, 0), P(100, 0, 0), P(100, 100, 0)}, 1, 3},
        {{P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(100, 0, 0)}, 1, 2},
        {{P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0)}, 0, 4},
    };
    for (const Case& c : cases) {
        out.Clear();
        out.AddItems(c.in.data(), int(c.in.size()));
        EXPECT_EQ(POINT3D_ListRemoveCollinear(&out), c.result);
        EXPECT_EQ(size_t(out.count), c.left);
    }
    // The middle of three collinear points goes.
    out.Clear();
    const POINT3D three[] = {P(0, 0, 0), P(5, 5, 5), P(10, 10, 10), P(0, 10, 0)};
    out.AddItems(three, 4);
    EXPECT_EQ(POINT3D_ListRemoveCollinear(&out), 1);
    EXPECT_EQ(XYZ(Out()), (std::vector<std::vector<int32_t>>{{0, 0, 0}, {10, 10, 10}, {0, 10, 0}}));
}

TEST_F(Polygon3D, CopyWithoutRepeats) {
    const POINT3D loop[] = {P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 0, 0)};
    ASSERT_EQ(POINT3D::Polygon_CopyWithoutRepeats(loop, 5, &out), 1);
    EXPECT_EQ(XYZ(Out()), (std::vector<std::vector<int32_t>>{{1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
    // Points equal in plan but apart in height are kept.
    const POINT3D stack[] = {P(0, 0, 0), P(0, 0, 10), P(5, 0, 0)};
    ASSERT_EQ(POINT3D::Polygon_CopyWithoutRepeats(stack, 3, &out), 1);
    EXPECT_EQ(out.count, 3);
    // The count is a 16-bit value: 65536 + 2 copies two points.
    ASSERT_EQ(POINT3D::Polygon_CopyWithoutRepeats(stack, 65536 + 2, &out), 1);
    EXPECT_EQ(out.count, 2);
    ASSERT_EQ(POINT3D::Polygon_CopyWithoutRepeats(stack, 0, &out), 1);
    EXPECT_EQ(out.count, 0);
}

std::vector<std::vector<POINT3D>> Rings(const VLIST& v) {
    std::vector<std::vector<POINT3D>> r;
    for (int c = 0; c < v.clusters.count; ++c) {
        int32_t n = 0;
        const auto* p = static_cast<const POINT3D*>(v.UseCluster(c, &n));
        r.emplace_back(p, p + n);
    }
    return r;
}

TEST_F(Polygon3D, CollectPiecesCarriesHeights) {
    // Clockwise squares (y up); Q rises along x, so its pieces keep their own heights.
    const POINT3D A[] = {P(0, 0, 0), P(0, 20, 0), P(20, 20, 0), P(20, 0, 0)};
    const POINT3D B[] = {P(10, 10, 10), P(10, 30, 10), P(30, 30, 30), P(30, 10, 30)};
    VLIST v;
    v.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
    ASSERT_EQ(POINT3D::Polygon_CollectPieces(A, 4, B, 4, 1, &v, 5, 1), 1);
    auto rings = Rings(v);
    // Q's first point lies inside: one piece from it, one back to it over the closing edge.
    EXPECT_EQ(rings.size(), 2u);
    if (rings.size() == 2) {
        EXPECT_EQ(XYZ(rings[0]), (std::vector<std::vector<int32_t>>{{10, 10, 10}, {10, 20, 10}}));
        EXPECT_EQ(XYZ(rings[1]), (std::vector<std::vector<int32_t>>{{20, 10, 20}, {10, 10, 10}}));
    }
    // Height mode 0: the pieces lie on A's plane (z 0).
    v.Clear();
    ASSERT_EQ(POINT3D::Polygon_CollectPieces(A, 4, B, 4, 1, &v, 5, 0), 1);
    rings = Rings(v);
    EXPECT_EQ(rings.size(), 2u);
    for (const auto& ring : rings)
        for (const POINT3D& p : ring)
            EXPECT_EQ(+p.z, 0) << p;
    // Outside pieces (mode 6).
    v.Clear();
    ASSERT_EQ(POINT3D::Polygon_CollectPieces(A, 4, B, 4, 1, &v, 6, 1), 1);
    rings = Rings(v);
    EXPECT_EQ(rings.size(), 1u);
    if (!rings.empty()) {
        EXPECT_EQ(XYZ(rings[0]),
                  (std::vector<std::vector<int32_t>>{
                      {10, 20, 10}, {10, 30, 10}, {30, 30, 30}, {30, 10, 30}, {20, 10, 20}}));
    }
    // Refusals.
    EXPECT_EQ(POINT3D::Polygon_CollectPieces(A, 2, B, 4, 1, &v, 5, 1), 0);
    EXPECT_EQ(POINT3D::Polygon_CollectPieces(A, 4, B, 1, 1, &v, 5, 1), 0);
    // A vertical edge of Q (zero length in plan) yields no meeting points.
    const POINT3D stair[] = {P(10, 10, 0), P(10, 10, 50), P(30, 10, 50)};
    v.Clear();
    ASSERT_EQ(POINT3D::Polygon_CollectPieces(A, 4, stair, 3, 0, &v, 5, 1), 1);
    rings = Rings(v);
    EXPECT_EQ(rings.size(), 1u);
    if (!rings.empty()) {
        EXPECT_EQ(XYZ(rings[0]),
                  (std::vector<std::vector<int32_t>>{{10, 10, 0}, {10, 10, 50}, {20, 10, 50}}));
    }
    v.Destroy();
}

TEST_F(Polygon3D, PiecePointsSortAlongTheirEdgeThenByHeight) {
    LIST l;
    l.Create(kPiecePoint3DStep, int(sizeof(PIECEPOINT3D)));
    // {dx, dy, dz, vertex, mark}: two vertices' own points, points out along edge 0, two of
    // them at one plan position, and a point with a height at vertex 0's own position.
    const PIECEPOINT3D pts[] = {{0, 0, 0, 0, 0}, {5, 0, 3, 0, -2}, {5, 0, 1, 0, 1}, {2, 0, 0, 0, 3},
                                {0, 0, 0, 1, 0}, {7, 0, 0, 0, -1}, {0, 0, -5, 0, 2}};
    for (const PIECEPOINT3D& p : pts)
        ASSERT_EQ(PIECEPOINT3D_InsertSorted(&l, &p, 0), 1);
    ASSERT_EQ(l.count, 7);
    const auto* it = static_cast<const PIECEPOINT3D*>(l.UseItems());
    // The vertex's own point stays first; at one plan position the heights ascend.
    const int marks[] = {0, 2, 3, 1, -2, -1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(it[i].mark, marks[i]) << i;
    PIECEPOINT3D_SetVertexMark(&l, 1, 1);
    PIECEPOINT3D_SetVertexHeight(&l, 0, 12.5);
    PIECEPOINT3D_SetVertexMark(&l, 9, 1); // no such vertex: nothing
    PIECEPOINT3D_SetVertexHeight(&l, 9, 1.0);
    EXPECT_EQ(it[6].mark, 1);
    EXPECT_EQ(it[0].dz, 12.5);
    EXPECT_EQ(+it[1].dz, -5.0); // only the vertex's own point
    EXPECT_EQ(it[0].mark, 0);

    // With reverseZ the heights at one plan position descend.
    l.Clear();
    for (const PIECEPOINT3D& p :
         {PIECEPOINT3D{0, 0, 0, 0, 0}, PIECEPOINT3D{5, 0, 1, 0, 1}, PIECEPOINT3D{5, 0, 3, 0, -2}})
        ASSERT_EQ(PIECEPOINT3D_InsertSorted(&l, &p, 1), 1);
    it = static_cast<const PIECEPOINT3D*>(l.UseItems());
    EXPECT_EQ(+it[1].dz, 3.0);
    EXPECT_EQ(it[2].dz, 1.0);
    l.Destroy();
}

TEST_F(Polygon3D, IntersectionOnTheSecondFace) {
    const POINT3D A[] = {P(0, 0, 0), P(0, 20, 0), P(20, 20, 0), P(20, 0, 0)};
    // B counterclockwise and tilted: reversed for the walks, its ring given back its own way.
    const POINT3D B[] = {P(10, 10, 10), P(30, 10, 30), P(30, 30, 30), P(10, 30, 10)};
    VLIST v;
    v.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
    ASSERT_EQ(POINT3D::Polygon_Intersection(A, 4, B, 4, &v), 1);
    auto rings = Rings(v);
    ASSERT_EQ(rings.size(), 1u);
    const auto& r = rings[0];
    ASSERT_GE(r.size(), 4u);
    // The overlap square, on B's surface (z = x).
    std::vector<std::vector<int32_t>> corners;
    for (const POINT3D& p : r) {
        EXPECT_EQ(+p.z, +p.x) << p;
        corners.push_back({p.x, p.y});
    }
    for (const auto& c : std::vector<std::vector<int32_t>>{{10, 10}, {20, 10}, {20, 20}, {10, 20}})
        EXPECT_NE(std::find(corners.begin(), corners.end(), c), corners.end())
            << c[0] << "," << c[1];
    // Counterclockwise like B.
    POINT3DD n;
    POINT3D::Polygon_GetNormal(r.data(), int(r.size()), &n);
    EXPECT_GT(n.z, 0.0);
    // Two level clockwise faces: the overlap square at B's height, clockwise.
    v.Clear();
    const POINT3D level[] = {P(10, 10, 7), P(10, 30, 7), P(30, 30, 7), P(30, 10, 7)};
    ASSERT_EQ(POINT3D::Polygon_Intersection(A, 4, level, 4, &v), 1);
    rings = Rings(v);
    ASSERT_EQ(rings.size(), 1u);
    std::vector<std::vector<int32_t>> got = XYZ(rings[0]);
    EXPECT_EQ(got.front(), got.back());
    got.pop_back();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{
                       {10, 10, 7}, {10, 20, 7}, {20, 10, 7}, {20, 20, 7}}));
    POINT3D::Polygon_GetNormal(rings[0].data(), int(rings[0].size()), &n);
    EXPECT_LT(n.z, 0.0);
    // Faces apart: nothing.
    v.Clear();
    const POINT3D far[] = {P(100, 100, 0), P(100, 120, 0), P(120, 120, 0), P(120, 100, 0)};
    ASSERT_EQ(POINT3D::Polygon_Intersection(A, 4, far, 4, &v), 1);
    EXPECT_EQ(v.clusters.count, 0);
    v.Destroy();
}

TEST_F(Polygon3D, SpacingsAlong) {
    LIST list;
    list.Create(8, 12);
    const POINT3D pts[] = {P(300, 5, 0), P(0, 0, 0), P(100, 9, 0), P(600, 2, 7)};
    POINT3D start;
    int32_t sum = 0;
    ASSERT_EQ(POINT3D::Tab_GetSpacingsAlong(pts, 4, 0.0, nullptr, &list, &start, &sum), 1);
    ASSERT_EQ(list.count, 3);
    const auto* it = static_cast<const int32_t*>(list.UseItems());
    EXPECT_EQ(it[0], 100);
    EXPECT_EQ(it[3], 200);
    EXPECT_EQ(it[6], 300);
    EXPECT_EQ(sum, 600);
    EXPECT_EQ(start, P(0, 9, 7));
    // A wall in the plane y = 0 (normal along -y): spacings along x, heights as y.
    list.Clear();
    const POINT3D wall[] = {P(0, 0, 0), P(0, 0, 250), P(400, 0, 100)};
    const POINT3DD nrm{0, -1, 0};
    ASSERT_EQ(POINT3D::Tab_GetSpacingsAlong(wall, 3, 0.0, &nrm, &list, &start, &sum), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(sum, 400);
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.z, 250);
    list.Destroy();
}

TEST_F(Polygon3D, OverallAngleAndOffsets) {
    const POINT3D run[] = {P(0, 0, 0), P(50, 50, 0), P(100, 100, 100)};
    const POINT3DD up{0, 0, 1};
    EXPECT_NEAR(POINT3D::Tab_GetOverallAngle(run, 3, &up), kPi / 4, 1e-12);
    const POINT3DD wallN{0, -1, 0};
    const POINT3D wallRun[] = {P(0, 0, 0), P(100, 0, 100)};
    EXPECT_NEAR(POINT3D::Tab_GetOverallAngle(wallRun, 2, &wallN), kPi / 4, 1e-12);
    EXPECT_EQ(POINT3D::Tab_GetOverallAngle(run, 1, &up), 0.0);

    // An offset in a floor's plane turned by a quarter.
    const POINT3D floor[] = {P(0, 0, 10), P(0, 100, 10), P(100, 100, 10), P(100, 0, 10)};
    const POINT3D base = P(10, 20, 10);
    POINT3D o;
    POINT3D::Polygon_OffsetPointInPlane(floor, 4, &base, 30, 0, 0, kPi / 2, &o);
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.z, 10);
    EXPECT_EQ(std::abs(o.y - 20), 30);
    // On a wall the offset stays in the wall's plane.
    const POINT3D wall[] = {P(0, 5, 0), P(100, 5, 0), P(100, 5, 100), P(0, 5, 100)};
    const POINT3D wb = P(10, 5, 10);
    POINT3D::Polygon_OffsetPointInPlane(wall, 4, &wb, 30, 40, 0, 0.0, &o);
    EXPECT_EQ(o.y, 5);
    EXPECT_NEAR(std::hypot(o.x - 10.0, o.z - 10.0), 50.0, 1.0);
}

TEST_F(Polygon3D, GridCellsOfAWall) {
    const POINT3D wall[] = {P(0, 5, 0), P(100, 5, 0), P(100, 5, 100), P(0, 5, 100), P(0, 5, 0)};
    const POINT3D base = P(0, 5, 0);
    ASSERT_EQ(POINT3D::Polygon_GetGridCells(wall, 5, &base, 50, 50, 0.0, &out), 1);
    ASSERT_GT(out.count, 0);
    for (const POINT3D& p : Out()) {
        EXPECT_EQ(+p.y, 5) << p;
        EXPECT_GE(+p.z, -50);
        EXPECT_LE(+p.z, 100);
    }
    out.Clear();
    EXPECT_EQ(POINT3D::Polygon_GetGridCells(wall, 1, &base, 50, 50, 0.0, &out), 1);
    EXPECT_EQ(out.count, 0);
}

TEST_F(Polygon3D, OutOfMemoryIsReported) {
    const POINT3D sq[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0)};
    const POINT3D pt = P(50, 0, 0);
    const PLANENORMAL nrm{1, 0, 0};
    VLIST v;
    v.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
    platform::HeapInjectFailures(0, 1000);
    EXPECT_EQ(POINT3D::Polygon_ClipByPlanes(sq, 4, 1, &pt, &nrm, 1, &out), 0);
    EXPECT_EQ(POINT3D::Polygon_CollectPieces(sq, 4, sq, 4, 1, &v, 5, 1), 0);
    EXPECT_EQ(POINT3D::Polygon_Intersection(sq, 4, sq, 4, &v), 0);
    const POINT3D t1[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0)};
    const POINT3D t2[] = {P(0, 0, 0), P(100, 100, 0), P(0, 100, 0)};
    EXPECT_EQ(POINT3D::Polygon_MergeCoplanar(t1, 3, t2, 3, &out, 1), 0);
    EXPECT_EQ(POINT3D::Polygon_ArePointsIn(sq, 4, &pt, 1, 0), 0);
    platform::HeapClearFailures();
    v.Destroy();
}

// Level faces given either way: the overlap comes out the same, running as B runs, where
// the outlines cross and where they share sides.
TEST_F(Polygon3D, IntersectionOfLevelFacesEitherWay) {
    const std::vector<POINT3D> a = {P(0, 0, 5), P(0, 20, 5), P(20, 20, 5), P(20, 0, 5)};
    const std::vector<POINT3D> crossing = {P(10, 10, 5), P(10, 30, 5), P(30, 30, 5), P(30, 10, 5)};
    const std::vector<POINT3D> lower = {P(0, 0, 5), P(0, 10, 5), P(20, 10, 5), P(20, 0, 5)};
    const std::vector<POINT3D> inner = {P(0, 5, 5), P(0, 15, 5), P(20, 15, 5), P(20, 5, 5)};
    struct Case {
        const std::vector<POINT3D>* b;
        double area;
    } cases[] = {{&crossing, 100.0}, {&lower, 200.0}, {&inner, 200.0}};
    for (const Case& c : cases)
        for (int way = 0; way < 4; ++way) {
            SCOPED_TRACE(::testing::Message() << "area " << c.area << " way " << way);
            std::vector<POINT3D> ra = a, rb = *c.b;
            if (way & 1) std::reverse(ra.begin(), ra.end());
            if (way & 2) std::reverse(rb.begin(), rb.end());
            VLIST v;
            v.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
            ASSERT_EQ(POINT3D::Polygon_Intersection(ra.data(), 4, rb.data(), 4, &v), 1);
            const auto rings = Rings(v);
            v.Destroy();
            ASSERT_EQ(rings.size(), 1u);
            double twice = 0;
            const auto& r = rings[0];
            for (size_t i = 0; i < r.size(); ++i) {
                const POINT3D& p = r[i];
                const POINT3D& q = r[(i + 1) % r.size()];
                twice += double(p.x) * q.y - double(q.x) * p.y;
            }
            // Clockwise like B as listed, counter-clockwise when B was reversed.
            EXPECT_EQ(twice / 2, (way & 2) ? c.area : -c.area);
        }
}

} // namespace
