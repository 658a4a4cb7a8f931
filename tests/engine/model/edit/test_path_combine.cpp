// Offsets, bands, booleans and extrusions of scene paths, and paths taken from objects.
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// A point's coordinates and flag word, for comparing.
inline std::tuple<int, int, int, int> Xyzf(const POINT3D& p) {
    // Unary plus turns each field into a temporary int, so the tuple and the test macros work with
    // plain int values, not with references to the fields.
    return {+p.x, +p.y, +p.z, +p.flags};
}

using Points = std::vector<POINT3D>;

// The kind fills the flag word first and the selection is then set through SetProps(1), which
// tests read back as GetProps() & 1.
POINT3D P(int32_t x, int32_t y, int32_t z = 0, bool selected = false, int kind = 0) {
    POINT3D p{x, y, z, int16_t(kind)};
    if (selected) p.SetProps(1);
    return p;
}

// Masked to the low byte, so bits set higher in the flag word, whatever they are, do not disturb a
// comparison of kinds.
int Kind3(const POINT3D& p) {
    return p.flags & 0xFF;
}

// Gives a closed ring of five points, the last repeating the first. Only the first point can be
// selected; the closing copy never is, so a "selected" square has exactly one selected point.
Points Square(int32_t x0, int32_t y0, int32_t side, int32_t z = 0, bool selected = false) {
    return {P(x0, y0, z, selected), P(x0 + side, y0, z), P(x0 + side, y0 + side, z),
            P(x0, y0 + side, z), P(x0, y0, z)};
}

// Fixture that starts each test with an emptied path store. Add fills the store so that indexes
// follow the order of adding from 0, and Path and Area then read the results back by index.
class PathCombine : public DemoScene {
  protected:
    void SetUp() override {
        DemoScene::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it must be checked
        // here before s is used.
        if (HasFatalFailure()) return;
        s->RemovePathes(-1, 0);
    }
    // Counts the clusters of the path store directly. The empty path that an emptied store keeps
    // is counted too, so the result after a reset is 1, not 0.
    int Count() const {
        return reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters))->clusters.count;
    }
    void Add(const Points& p) {
        // Must be worked out before AddPath: afterwards the count is already 2 and the placeholder
        // can no longer be told from a store that held one real path.
        const bool blank = Count() == 1 && Path(0).empty();
        ASSERT_EQ(s->AddPath(nullptr, p.data(), int(p.size())), 1);
        // An emptied store keeps one empty path: the first path added takes its place.
        if (blank) s->RemovePath(0);
    }
    // Copies the points, so the result stays valid when a later call changes the store. A null
    // pointer from UsePath and a path without points both come back as an empty vector.
    Points Path(int i) const {
        int32_t n = 0;
        const POINT3D* p = s->UsePath(i, &n);
        return p ? Points(p, p + n) : Points();
    }
    // Plan area of a path (shoelace), whatever its turning.
    double Area(int i) const {
        const Points p = Path(i);
        double a = 0;
        // Writing k + 1 < size keeps the loop from running on an empty path, where size - 1 would
        // wrap around. The products are taken in double, so large coordinates do not overflow.
        for (size_t k = 0; k + 1 < p.size(); ++k)
            a += double(p[k].x) * p[k + 1].y - double(p[k + 1].x) * p[k].y;
        // Closes an open path. When the last point repeats the first, this term is zero, so closed
        // and open rings give the same area: for Square(0, 0, 100) the sum is 20000 and the result
        // 10000.
        if (!p.empty()) a += double(p.back().x) * p.front().y - double(p.front().x) * p.back().y;
        return std::fabs(a) / 2;
    }
};

} // namespace

TEST_F(PathCombine, UnionMergesOverlappingSquaresAndLeavesDisjointOne) {
    Add(Square(0, 0, 100, 0, true));
    Add(Square(50, 50, 100));
    Add(Square(1000, 1000, 100));
    ASSERT_EQ(orvex::CombineSelPathes(s, 1, nullptr), 1);
    ASSERT_EQ(Count(), 2);
    // The disjoint square is untouched; the union has the area of both less their overlap.
    int merged = -1;
    // The order of the resulting paths is not assumed: the union lies below x = 500 and the far
    // square starts at 1000. With two paths, 1 - merged is then the other one.
    for (int i = 0; i < 2; ++i)
        if (Path(i).front().x < 500) merged = i;
    ASSERT_GE(merged, 0);
    // The squares share x 50..100 and y 50..100, which is 50 * 50 = 2500, so the union covers
    // 17500.
    EXPECT_NEAR(Area(merged), 10000 + 10000 - 2500, 1.0);
    EXPECT_NEAR(Area(1 - merged), 10000, 1.0);
}

TEST_F(PathCombine, IntersectionKeepsOnlySharedPieces) {
    Add(Square(0, 0, 100, 0, true));
    Add(Square(50, 50, 100));
    ASSERT_EQ(orvex::CombineSelPathes(s, 2, nullptr), 1);
    ASSERT_EQ(Count(), 1);
    EXPECT_NEAR(Area(0), 2500, 1.0);
    // The area alone would also fit a piece in the wrong place, so every point must lie within the
    // shared x range and on the plane z = 0.
    for (const POINT3D& p : Path(0)) {
        EXPECT_GE(+p.x, 50);
        EXPECT_LE(+p.x, 100);
        EXPECT_EQ(+p.z, 0);
    }
}

TEST_F(PathCombine, IntersectionWithoutOverlapLeavesOneEmptyPath) {
    Add(Square(0, 0, 100, 0, true));
    Add(Square(500, 500, 100));
    ASSERT_EQ(orvex::CombineSelPathes(s, 2, nullptr), 1);
    ASSERT_EQ(Count(), 1);
    // The selected square and the one it was intersected with are both gone; what is counted is
    // the empty path the store keeps.
    EXPECT_TRUE(Path(0).empty());
}

// The second square has the same plan but lies at z = 500, so it takes no part. The selected
// square finds nothing to intersect with in its own plane and disappears, while the other stays.
TEST_F(PathCombine, IntersectionLeavesPathsOfAnotherPlane) {
    Add(Square(0, 0, 100, 0, true));
    Add(Square(0, 0, 100, 500));
    ASSERT_EQ(orvex::CombineSelPathes(s, 2, nullptr), 1);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(+Path(0).front().z, 500);
}

TEST_F(PathCombine, CombinationRefusesWithoutItsPreconditions) {
    Add(Square(0, 0, 100, 0, true));
    EXPECT_EQ(orvex::CombineSelPathes(s, 1, nullptr), 0) << "a single path";
    // The second path is added before the mode is tested, so that the missing mode is the only
    // reason left for the refusal.
    Add(Square(50, 50, 100));
    EXPECT_EQ(orvex::CombineSelPathes(s, 0, nullptr), 0) << "no mode";
    EXPECT_EQ(Count(), 2);
    // Starts again with the same two squares, now without a selected point, so that only the
    // selection is missing for both calls.
    s->RemovePathes(-1, 0);
    Add(Square(0, 0, 100));
    Add(Square(50, 50, 100));
    EXPECT_EQ(orvex::CombineSelPathes(s, 1, nullptr), 0) << "no selected point";
    EXPECT_EQ(orvex::GetPathDifference(s, nullptr, -1), 0) << "no selected path";
    EXPECT_EQ(Count(), 2);
}

// The small square lies wholly inside the selected one. The result is two rings, and the outer one
// keeps its full area of 1000000 because the hole is a separate path and not a cut in the ring.
TEST_F(PathCombine, DifferenceKeepsHoleAsItsOwnPath) {
    Add(Square(0, 0, 1000, 0, true));
    Add(Square(200, 200, 100));
    ASSERT_EQ(orvex::GetPathDifference(s, nullptr, -1), 1);
    ASSERT_EQ(Count(), 2);
    std::vector<double> areas{Area(0), Area(1)};
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 10000, 1.0);
    EXPECT_NEAR(areas[1], 1000000, 1.0);
}

// The second square covers x from 50 to 250 and the whole height of the first. With -1 the part of
// the selected square outside it is kept; with a path index, the part shared with that path.
TEST_F(PathCombine, DifferenceCutsOverlapAndIntersectsWithPathK) {
    Add(Square(0, 0, 100, 0, true));
    Add(Square(50, -50, 200));
    ASSERT_EQ(orvex::GetPathDifference(s, nullptr, -1), 1);
    ASSERT_EQ(Count(), 1);
    EXPECT_NEAR(Area(0), 5000, 1.0);

    s->RemovePathes(-1, 0);
    Add(Square(0, 0, 100, 0, true));
    Add(Square(50, -50, 200));
    ASSERT_EQ(orvex::GetPathDifference(s, nullptr, 1), 1);
    ASSERT_EQ(Count(), 1);
    EXPECT_NEAR(Area(0), 5000, 1.0);
    // Both halves of the selected square measure 50 * 100 = 5000, so the area cannot tell the
    // difference from the intersection. The x test can: only the shared half starts at 50.
    for (const POINT3D& p : Path(0))
        EXPECT_GE(+p.x, 50);
}

TEST_F(PathCombine, DifferenceRefusesSeveralSelectedPaths) {
    Add(Square(0, 0, 100, 0, true));
    Add(Square(50, 50, 100, 0, true));
    EXPECT_EQ(orvex::GetPathDifference(s, nullptr, -1), 0);
    EXPECT_EQ(Count(), 2);
}

// Three points make two segments and so two closed rectangles. Each runs low start, low end, high
// end, high start and back. The heights come from the arguments 0 and 300; the source's own z of
// 50 does not appear.
TEST_F(PathCombine, ExtrudeMakesOneUprightRectanglePerSegment) {
    Add({P(0, 0, 50), P(100, 0, 50), P(100, 200, 50)});
    ASSERT_EQ(orvex::ExtrudePath(s, 0, 0, 300, 0, nullptr), 1);
    ASSERT_EQ(Count(), 2) << "the source path goes";
    const Points a = Path(0);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(+a[0].x, 0);
    EXPECT_EQ(+a[0].z, 0);
    EXPECT_EQ(+a[1].x, 100);
    EXPECT_EQ(+a[2].z, 300);
    EXPECT_EQ(+a[3].x, 0);
    EXPECT_EQ(+a[3].z, 300);
    EXPECT_TRUE(a[4].x == a[0].x && a[4].y == a[0].y && a[4].z == a[0].z);
    const Points b = Path(1);
    EXPECT_EQ(+b[0].y, 0);
    EXPECT_EQ(+b[1].y, 200);
}

TEST_F(PathCombine, ExtrudeOfSlopingPathFailsAndKeepsIt) {
    Add({P(0, 0, 0), P(100, 0, 40)});
    EXPECT_EQ(orvex::ExtrudePath(s, 0, 0, 300, 0, nullptr), 0);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Path(0).size(), 2u);
    // The failed extrusion left the first path in place, so this one gets index 1.
    Add({P(0, 0, 0)});
    EXPECT_EQ(orvex::ExtrudePath(s, 1, 0, 300, 0, nullptr), 0) << "a single point";
}

TEST_F(PathCombine, ShiftWithOneSelectedPointOffsetsWholePath) {
    Add({P(0, 0), P(100, 0, 0, true), P(200, 0)});
    ASSERT_EQ(orvex::ShiftPath(s, 0, -1, 10, 0, 0, nullptr), 1);
    const Points p = Path(0);
    ASSERT_EQ(p.size(), 3u);
    // The side of the offset is left open, but all points must share it. An unchanged x shows that
    // the move is perpendicular to the path and that the one selected point did not limit it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::abs(+p[i].y), 10) << i;
        EXPECT_EQ(+p[i].y, +p[0].y) << "all on one side";
        EXPECT_EQ(+p[i].x, 100 * i);
    }
    EXPECT_EQ(p[1].GetProps() & 1, 1) << "flags kept";
}

// Segment 1 runs along x = 100 between two horizontal neighbours. Moved by 10, it ends at x = 90
// or 110, and its ends slide along y = 0 and y = 100, while the outer ends of the path stay.
TEST_F(PathCombine, ShiftOfMiddleSegmentSlidesAlongItsNeighbours) {
    Add({P(0, 0), P(100, 0), P(100, 100), P(200, 100)});
    ASSERT_EQ(orvex::ShiftPath(s, 0, 1, 10, 0, 0, nullptr), 1);
    const Points p = Path(0);
    EXPECT_EQ(+p[0].x, 0);
    EXPECT_EQ(+p[0].y, 0);
    EXPECT_EQ(+p[3].x, 200);
    EXPECT_EQ(+p[3].y, 100);
    EXPECT_EQ(+p[1].y, 0) << "stays on the first segment's line";
    EXPECT_EQ(+p[2].y, 100) << "stays on the last segment's line";
    EXPECT_EQ(std::abs(+p[1].x - 100), 10);
    EXPECT_EQ(+p[1].x, +p[2].x);
}

TEST_F(PathCombine, ShiftIntoListLeavesPathAndLoopStaysClosed) {
    Add({P(0, 0), P(100, 0), P(200, 0)});
    LIST out{};
    // The step is given in whole POINT3D items, since the list receives the shifted points. With a
    // list passed, the result goes there and the stored path is not written.
    out.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    ASSERT_EQ(orvex::ShiftPath(s, 0, -1, 10, 1, 0, &out), 1);
    EXPECT_EQ(out.count, 3);
    EXPECT_EQ(+Path(0)[1].y, 0) << "the path itself is unchanged";
    out.Destroy();

    Add(Square(0, 0, 100));
    ASSERT_EQ(orvex::ShiftPath(s, 1, -1, 10, 1, 0, nullptr), 1);
    const Points q = Path(1);
    EXPECT_TRUE(q.front().x == q.back().x && q.front().y == q.back().y);
    // At a closed corner both adjoining segments move the point, so x changes too. Treated as a
    // free end, the point (0, 0) would move only across its first segment and keep x = 0.
    EXPECT_NE(+q.front().x, 0);
    const double a = Area(1);
    // Each side moves by 10, so the side becomes 100 + 20 or 100 - 20, depending on which way the
    // offset goes.
    EXPECT_TRUE(std::fabs(a - 120.0 * 120.0) < 1.0 || std::fabs(a - 80.0 * 80.0) < 1.0)
        << "grown or shrunk by 10 a side: " << a;
}

TEST_F(PathCombine, ShiftNeedsTwoPoints) {
    Add({P(5, 5)});
    EXPECT_EQ(orvex::ShiftPath(s, 0, -1, 10, 1, 0, nullptr), 0);
    EXPECT_EQ(+Path(0)[0].x, 5);
    EXPECT_EQ(orvex::ShiftPath(s, 7, -1, 10, 1, 0, nullptr), 0) << "no such path";
}

// Two points become five: the path, its offset in reverse order, and the first point again. Here
// that is (0, 0), (100, 0), (100, ±10), (0, ±10), (0, 0).
TEST_F(PathCombine, BandClosesPathWithReversedOffset) {
    Add({P(0, 0), P(100, 0)});
    ASSERT_EQ(orvex::BuildPolygonFromPath(s, 0, 10), 1);
    const Points p = Path(0);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(+p[2].x, 100) << "plain ends: perpendicular at the end";
    EXPECT_EQ(std::abs(+p[2].y), 10);
    EXPECT_EQ(+p[3].x, 0);
    EXPECT_EQ(+p[4].x, 0);
    EXPECT_EQ(+p[4].y, 0);
    Add({P(0, 0)});
    EXPECT_EQ(orvex::BuildPolygonFromPath(s, 1, 10), 0);
}

TEST_F(PathCombine, Polygon2DTurnsBackToThePath) {
    Add(Square(10, 20, 100, 70));
    TLIST<POINT2D> list{};
    list.Create(8);
    const POINT3DD up{0, 0, 1};
    double az = 1, ax = 1;
    int32_t z = 0;
    ASSERT_EQ(orvex::GetPathPolygon2D(s, 0, &list, &az, &ax, &z, &up), 1);
    ASSERT_EQ(list.count, 5);
    EXPECT_EQ(z, 70) << "a plan path seen from above keeps its plan";
    EXPECT_EQ(list.Use(2)->x, 110);
    EXPECT_EQ(list.Use(2)->y, 120);
    // With the path's own normal, the ring and the two angles give the path back.
    ASSERT_EQ(orvex::GetPathPolygon2D(s, 0, &list, &az, &ax, &z, nullptr), 1);
    ASSERT_EQ(list.count, 5);
    for (int i = 0; i < 5; ++i) {
        // The flat point takes the common height z before it is turned back. The angles and z must
        // come from the same call as the ring, and rounding allows a difference of 1.
        POINT3D q{list.Use(i)->x, list.Use(i)->y, z, 0};
        POINT3D::Polygon_RestoreFromHorizontal(&q, 1, az, ax);
        EXPECT_NEAR(+q.x, Path(0)[size_t(i)].x, 1) << i;
        EXPECT_NEAR(+q.y, Path(0)[size_t(i)].y, 1) << i;
        EXPECT_NEAR(+q.z, 70, 1) << i;
    }
    // The list still holds five points from the call before, so a count of 0 after this failure
    // shows that old points are not left behind.
    EXPECT_EQ(orvex::GetPathPolygon2D(s, 3, &list, &az, &ax, &z, nullptr), 0);
    EXPECT_EQ(list.count, 0) << "emptied first";
    list.Destroy();
}

TEST_F(PathCombine, PathFromWallChainFollowsTheChain) {
    // Without walls nothing is added; a plain object gives its footprint once.
    const int rank = AddTestObject(s, 501);
    ASSERT_GE(rank, 0);
    OBJECT* o = s->UseObject(rank);
    o->size.x = 600;
    o->size.y = 300;
    EXPECT_EQ(orvex::AddPathFromWallChain(s, rank), 0);
    EXPECT_EQ(orvex::AddPathFromObject(s, rank), 1);
    // A repeated call finds the ring already in the store and reports 0, so the count below stays
    // at the empty path plus one footprint.
    EXPECT_EQ(orvex::AddPathFromObject(s, rank), 0) << "the same ring is not added twice";
    // Like any new path, it comes after the empty path an emptied store keeps.
    ASSERT_EQ(Count(), 2);
    EXPECT_TRUE(Path(0).empty());
    EXPECT_NEAR(Area(1), 600.0 * 300.0, 1.0);
}

TEST_F(PathCombine, PathsFromStoredObjectPath) {
    const int rank = AddTestObject(s, 502);
    ASSERT_GE(rank, 0);
    const Points stored = Square(0, 0, 100);
    ASSERT_TRUE(s->SetObjectExtraData(rank, 0, stored.data(), int(stored.size())));
    EXPECT_EQ(orvex::AddPathsFromObjectPath(s, rank, 0), 1);
    ASSERT_EQ(Count(), 2) << "after the store's empty path";
    EXPECT_EQ(Path(1).size(), 5u);
    // The ring was already added by the first call, so nothing is new. The call after it names a
    // rank far beyond the object just added.
    EXPECT_EQ(orvex::AddPathsFromObjectPath(s, rank, 0), 0);
    EXPECT_EQ(orvex::AddPathsFromObjectPath(s, rank + 100, 0), 0);
}

TEST_F(PathCombine, ShiftSegmentsOfOneKindOnly) {
    // Segment 1 starts at a kind-3 point: only it moves, its neighbours slide on their lines.
    Add({P(0, 0), P(100, 0, 0, false, 3), P(100, 100), P(200, 100)});
    EXPECT_EQ(orvex::ShiftPathSegmentsOfKind(s, 0, 10, 3), 1);
    const Points p = Path(0);
    EXPECT_EQ(+p[0].x, 0);
    EXPECT_EQ(+p[3].x, 200);
    EXPECT_EQ(std::abs(+p[1].x - 100), 10);
    EXPECT_EQ(Kind3(p[1]), 3) << "the point keeps its kind";
    EXPECT_EQ(orvex::ShiftPathSegmentsOfKind(s, 0, 10, 5), 0) << "no segment of that kind";
}

TEST_F(PathCombine, KindTwoPointStartsAnUnjoinedSegment) {
    // Point 1 has kind 2: the segment 1-2 is never joined to 0-1, so point 1 moves
    // perpendicular to segment 0-1 only and point 2 perpendicular to 2-3 (a square turn).
    Add({P(0, 0), P(100, 0, 0, false, 2), P(100, 100), P(0, 100)});
    ASSERT_EQ(orvex::ShiftPath(s, 0, -1, 10, 1, 1, nullptr), 1);
    const Points p = Path(0);
    // Were the segments joined, the upright segment 1-2 would also move the point, to x = 90 or
    // 110. An unchanged x shows that the kind breaks the joint.
    EXPECT_EQ(+p[1].x, 100) << "moved across its incoming segment only";
    EXPECT_EQ(std::abs(+p[1].y), 10);
}

TEST_F(PathCombine, WallsMeetingOutlineByHeightAndPlan) {
    const int rank = AddTestObject(s, 601);
    ASSERT_GE(rank, 0);
    OBJECT* w = s->UseObject(rank);
    w->kind = OBJTYPE_WALL;
    w->size = POINT3D{3000, 100, 2500, 0};
    int32_t top = 0, bottom = 0;
    // Read after the size is set, so that the height range passed to the calls below matches the
    // wall as it now stands.
    s->GetObjectTopBottom(rank, &top, &bottom);
    // The wall's plan entry: its outline of eight points, two of them repeated.
    ASSERT_TRUE(s->store2D.NewEntry());
    DRAWPRIM outline;
    outline.Init(primkind::kPolygon);
    const POINT2D eight[8] = {{0, 0},      {0, 0},      {0, 100},    {1000, 100},
                              {2000, 100}, {3000, 100}, {3000, 100}, {3000, 0}};
    const int32_t n = 8;
    ASSERT_TRUE(s->store2D.PutEntryPrimitives(rank, &outline, 1, eight, &n));
    const POINT2D across[5] = {{1000, -50}, {1100, -50}, {1100, 50}, {1000, 50}, {1000, -50}};
    LIST edges{};
    edges.Create(15, int(sizeof(CONTOUREDGE)));
    EXPECT_EQ(orvex::GetWallsMeetingOutline(s, across, 5, top, bottom, &edges), 1);
    // Eight points make eight edges with the closing one. The repeated points at (0, 0) and (3000,
    // 100) give two edges of zero length, which leaves six.
    ASSERT_EQ(edges.count, 6) << "its outline edges, those of zero length left out";
    const auto* e = static_cast<const CONTOUREDGE*>(edges.UseItems());
    // The first edge is the closing one, from the last outline point (3000, 0) back to the first
    // (0, 0).
    EXPECT_EQ(Xyzf(e[0].start), Xyzf((POINT3D{3000, 0, 0, 0})));
    EXPECT_EQ(Xyzf(e[0].end), Xyzf((POINT3D{0, 0, 0, 0})));
    EXPECT_EQ(+e[0].tag, rank);
    EXPECT_EQ(+e[0].flags, kContourAnchor) << "the reference face";
    // Near the wall's box but outside the wall: the outline test decides.
    const POINT2D beside[5] = {{3010, 0}, {3100, 0}, {3100, 100}, {3010, 100}, {3010, 0}};
    EXPECT_EQ(orvex::GetWallsMeetingOutline(s, beside, 5, top, bottom, nullptr), 0);
    const POINT2D far[5] = {
        {50000, 50000}, {50100, 50000}, {50100, 50100}, {50000, 50100}, {50000, 50000}};
    EXPECT_EQ(orvex::GetWallsMeetingOutline(s, far, 5, top, bottom, nullptr), 0);
    EXPECT_EQ(orvex::GetWallsMeetingOutline(s, across, 5, bottom - 10, bottom - 100, nullptr), 0)
        << "a height range below the wall";
    EXPECT_EQ(orvex::GetWallsMeetingOutline(s, nullptr, 0, top, bottom, nullptr), 0);
    // Without a plan entry a wall meets nothing.
    s->store2D.PutEntryPrimitives(rank, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(orvex::GetWallsMeetingOutline(s, across, 5, top, bottom, nullptr), 0);
    edges.Destroy();
}

TEST_F(PathCombine, PathFromSelectionGivesOnePathPerObject) {
    const int a = AddTestObject(s, 701, 0x1);
    const int b = AddTestObject(s, 702, 0x1);
    const int c = AddTestObject(s, 703, 0);
    ASSERT_GE(c, 0);
    s->UseObject(a)->size = POINT3D{100, 100, 100, 0};
    s->UseObject(b)->size = POINT3D{100, 100, 100, 0};
    // Moves the object away from the first one, so that their footprints differ and neither can
    // pass for a repeat of the other.
    s->UseObject(b)->pos.x = 1000;
    s->UseObject(c)->size = POINT3D{100, 100, 100, 0};
    s->UseObject(c)->pos.x = 3000;
    // The return value is the number of objects in the scene, not of paths added; the paths are
    // counted separately below.
    EXPECT_EQ(orvex::AddPathFromSelection(s, 0x1), s->GetObjectNb());
    EXPECT_EQ(Count(), 3) << "the store's empty path, then the two selected objects, not the third";
}

TEST_F(PathCombine, UnionInUprightPlaneKeepsThePlane) {
    // Two overlapping squares on the wall plane y = 500, from their own normal.
    auto upright = [](int32_t x0, int32_t z0, int32_t side, bool selected) {
        return Points{P(x0, 500, z0, selected), P(x0 + side, 500, z0), P(x0 + side, 500, z0 + side),
                      P(x0, 500, z0 + side), P(x0, 500, z0)};
    };
    Add(upright(0, 0, 100, true));
    Add(upright(50, 0, 100, false));
    ASSERT_EQ(orvex::CombineSelPathes(s, 1, nullptr), 1);
    ASSERT_EQ(Count(), 1);
    const Points p = Path(0);
    ASSERT_GE(p.size(), 4u);
    // Area() measures in plan, where an upright path has no area, so the extents are checked
    // instead. The squares span x 0..100 and 50..150, so the union reaches from 0 to 150 at a
    // height of 100.
    int32_t minX = p[0].x, maxX = p[0].x, maxZ = p[0].z;
    for (const POINT3D& q : p) {
        EXPECT_NEAR(+q.y, 500, 1);
        minX = std::min(minX, int32_t(+q.x));
        maxX = std::max(maxX, int32_t(+q.x));
        maxZ = std::max(maxZ, int32_t(+q.z));
    }
    EXPECT_NEAR(minX, 0, 1);
    EXPECT_NEAR(maxX, 150, 1);
    EXPECT_NEAR(maxZ, 100, 1);
}

TEST_F(PathCombine, CutByFacesWithoutFacesKeepsTheReference) {
    Add(Square(0, 0, 100));
    Add({P(0, 0), P(5, 5, 0, true)});
    EXPECT_EQ(orvex::CutPathByFaces(s, 0, 1), 1);
    // Nothing to cut with: the reference comes back whole as the last path.
    ASSERT_EQ(Count(), 2);
    // The reference had index 0 but returns as the last path, so the other path has moved down to
    // index 0.
    EXPECT_EQ(Path(0).size(), 2u);
    EXPECT_EQ(Path(0)[1].GetProps() & 1, 0) << "other selections cleared";
    EXPECT_NEAR(Area(1), 10000, 1.0);
}

TEST_F(PathCombine, SlopingPathOffsetInPlanKeepsEachHeight) {
    // Seen from above a sloping path moves in plan; its points keep their own heights.
    Add({P(0, 0, 0), P(100, 0, 50), P(200, 0, 100)});
    // The behaviour tested depends on the view, so the test first makes sure that the scene is in
    // view mode 0.
    ASSERT_EQ(+s->viewMode, 0);
    ASSERT_EQ(orvex::ShiftPath(s, 0, -1, 10, 1, 0, nullptr), 1);
    const Points p = Path(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+p[size_t(i)].z, 50 * i) << i;
        EXPECT_EQ(std::abs(+p[size_t(i)].y), 10) << i;
        EXPECT_EQ(+p[size_t(i)].x, 100 * i) << i;
    }
}

TEST_F(PathCombine, ExtrudeWithThicknessShortensOnlyInnerCorners) {
    // Turning one way the corner is shortened by t / tan(a / 2) on both segments; turning
    // the other way it is left whole.
    Add({P(0, 0), P(100, 0), P(100, 100)});
    const POINT3DD up{0, 0, 1};
    ASSERT_EQ(orvex::ExtrudePath(s, 0, 0, 200, 10, &up), 1);
    Add({P(0, 0), P(100, 0), P(100, -100)});
    // The first extrusion replaced its source by two rectangles at 0 and 1, so the mirrored path
    // is at index 2 and its own rectangles end up at 2 and 3.
    ASSERT_EQ(orvex::ExtrudePath(s, 2, 0, 200, 10, &up), 1);
    ASSERT_EQ(Count(), 4);
    const Points a0 = Path(0), a1 = Path(1), b0 = Path(2), b1 = Path(3);
    // One of the two turnings is shortened by 10 at the corner, the other is not.
    // The cut is truncated toward zero (t / tan(a / 2) is a hair under t).
    const bool firstShort = a0[1].x < 100;
    EXPECT_NEAR(+(firstShort ? a0 : b0)[1].x, 90, 1);
    EXPECT_NEAR(std::abs(+(firstShort ? a1 : b1)[0].y), 10, 1);
    EXPECT_EQ(+(firstShort ? b0 : a0)[1].x, 100);
    EXPECT_EQ(+(firstShort ? b1 : a1)[0].y, 0);
    EXPECT_EQ(+a0[0].x, 0) << "the path's own ends stay";
    EXPECT_EQ(std::abs(+a1[1].y), 100);
}
