// Contour edges: touching ends, chains to an anchor, splits at crossings, neighbours, and
// the triangle area of the path measures.
#include "engine/base/list.h"
#include "engine/geometry/contour.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

CONTOUREDGE Edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t tag = 0, int16_t flags = 0,
                 int32_t z = 0) {
    return CONTOUREDGE{{x0, y0, z, 0}, {x1, y1, z, 0}, tag, flags};
}

class Contour : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        list.Create(8, int(sizeof(CONTOUREDGE)));
    }
    void TearDown() override {
        list.Destroy();
        GeometryTest::TearDown();
    }
    void Set(const std::vector<CONTOUREDGE>& edges) {
        list.Clear();
        list.AddItems(edges.data(), int(edges.size()));
    }
    CONTOUREDGE& At(int i) { return *static_cast<CONTOUREDGE*>(list.UseItem(i)); }
    LIST list;
};

TEST_F(Contour, TriangleArea) {
    EXPECT_NEAR(TRIANGLE_GetArea(0, 0, 4, 0, 0, 3), 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(TRIANGLE_GetArea(0, 0, 1, 1, 2, 2), 0.001); // collinear
    EXPECT_DOUBLE_EQ(TRIANGLE_GetArea(5, 5, 5, 5, 5, 5), 0.001);
}

TEST_F(Contour, FindTouchingEndSkipsExcludedAndSkip) {
    Set({Edge(0, 0, 10, 0), Edge(10, 0, 20, 0, 0, kContourExcluded), Edge(20, 5, 11, 1),
         Edge(30, 0, 40, 0)});
    const POINT3D p{10, 0, 0, 0};
    int index = 7, end = 7;
    EXPECT_EQ(CONTOUREDGE_FindTouchingEnd(&list, 0, &p, 1, &index, &end), 1);
    EXPECT_EQ(index, 2); // edge 1 is excluded, edge 0 skipped
    EXPECT_EQ(end, 1);
    EXPECT_EQ(CONTOUREDGE_FindTouchingEnd(&list, -1, &p, 0, &index, &end), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(end, 1);
    const POINT3D far{100, 100, 0, 0};
    EXPECT_EQ(CONTOUREDGE_FindTouchingEnd(&list, -1, &far, 5, &index, nullptr), 0);
    EXPECT_EQ(index, -1);
}

TEST_F(Contour, ChainReachesAnchorAndClearsItsMarks) {
    // 0 -> 1 -> 2 (anchor) as a chain; 3 loose; a loop 4-5 back to the start.
    Set({Edge(0, 0, 10, 0), Edge(20, 0, 10, 0), Edge(20, 0, 20, 10, 0, kContourAnchor),
         Edge(50, 50, 60, 60), Edge(0, 0, 0, 10), Edge(0, 10, 0, 0)});
    const POINT3D end0{10, 0, 0, 0};
    EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 0, &end0, 0), 1);
    const POINT3D start0{0, 0, 0, 0};
    EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 0, &start0, 0), 0); // only the loop
    for (int i = 0; i < list.count; ++i)
        EXPECT_EQ(At(i).flags & kContourVisited, 0) << i;
}

TEST_F(Contour, LongChainDoesNotRecurseDeeply) {
    std::vector<CONTOUREDGE> edges;
    for (int i = 0; i < 20000; ++i)
        edges.push_back(Edge(i * 10, 0, (i + 1) * 10, 0));
    edges.back().flags = kContourAnchor;
    Set(edges);
    const POINT3D p{10, 0, 0, 0};
    EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 0, &p, 0), 1);
}

TEST_F(Contour, ChainSearchStopsAtItsDepthBoundAndLeavesNoState) {
    CONTOUREDGE_ResetChainSearch();
    // An anchor just past the bound is out of reach; the walk neither runs away nor leaves
    // marks or depth behind.
    const int n = kContourChainMaxDepth + 100;
    std::vector<CONTOUREDGE> edges;
    for (int i = 0; i < n; ++i)
        edges.push_back(Edge(i * 10, 0, (i + 1) * 10, 0));
    edges.back().flags = kContourAnchor;
    Set(edges);
    const POINT3D p{10, 0, 0, 0};
    EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 0, &p, 0), 0);
    EXPECT_EQ(CONTOUREDGE_GetChainSearchDeepest(), kContourChainMaxDepth);
    EXPECT_EQ(CONTOUREDGE_GetChainSearchDepth(), 0);
    for (int i = 0; i < list.count; ++i)
        ASSERT_EQ(At(i).flags & kContourVisited, 0) << i;
    // Within the bound the same chain reaches its anchor.
    At(kContourChainMaxDepth - 10).flags = kContourAnchor;
    EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 0, &p, 0), 1);
    CONTOUREDGE_ResetChainSearch();
}

TEST_F(Contour, TwoChainSearchesInARowAnswerAlike) {
    CONTOUREDGE_ResetChainSearch();
    // 0 -> 1 -> 2 (anchor); 3 -> 4 lead nowhere.
    Set({Edge(0, 0, 10, 0), Edge(10, 0, 20, 0), Edge(20, 0, 30, 0, 0, kContourAnchor),
         Edge(100, 0, 110, 0), Edge(110, 0, 120, 0)});
    const POINT3D toAnchor{10, 0, 0, 0}, nowhere{110, 0, 0, 0};
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 0, &toAnchor, 0), 1) << round;
        EXPECT_EQ(CONTOUREDGE_ChainReachesAnchor(&list, 3, &nowhere, 0), 0) << round;
        EXPECT_EQ(CONTOUREDGE_GetChainSearchDepth(), 0);
        EXPECT_EQ(CONTOUREDGE_GetChainSearchDeepest(), 2) << "edge 4, then nothing past it";
    }
    for (int i = 0; i < list.count; ++i)
        EXPECT_EQ(At(i).flags, i == 2 ? kContourAnchor : 0) << i;
    CONTOUREDGE_ResetChainSearch();
    EXPECT_EQ(CONTOUREDGE_GetChainSearchDeepest(), 0);
}

TEST_F(Contour, CrossingEdgesSplitIntoFour) {
    Set({Edge(0, 0, 100, 100), Edge(0, 100, 100, 0)});
    CONTOUREDGE_SplitAtCrossings(&list, 2);
    ASSERT_EQ(list.count, 4);
    int atCentre = 0;
    for (int i = 0; i < 4; ++i) {
        const CONTOUREDGE& e = At(i);
        atCentre += (e.start.x == 50 && e.start.y == 50) + (e.end.x == 50 && e.end.y == 50);
    }
    EXPECT_EQ(atCentre, 4);
}

TEST_F(Contour, CornerEndsSnapWithoutSplit) {
    // One end stops 3 short of the corner, the other runs 3 past it; tol 8, h = 4.
    Set({Edge(0, 0, 97, 0), Edge(100, -3, 100, 50)});
    CONTOUREDGE_SplitAtCrossings(&list, 8);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(At(0).end, (POINT3D{100, 0, 0, 0}));
    EXPECT_EQ(At(1).start, (POINT3D{100, 0, 0, 0}));
}

TEST_F(Contour, SplitSkipsOtherLevelsAndSharedEnds) {
    Set({Edge(0, 0, 100, 100), Edge(0, 100, 100, 0, 0, 0, 500)}); // other height
    CONTOUREDGE_SplitAtCrossings(&list, 2);
    EXPECT_EQ(list.count, 2);
    Set({Edge(0, 0, 100, 100), Edge(0, 0, 100, 0)}); // shared start
    CONTOUREDGE_SplitAtCrossings(&list, 2);
    EXPECT_EQ(list.count, 2);
    // A star of many lines through one point ends.
    std::vector<CONTOUREDGE> star;
    for (int i = 0; i < 12; ++i)
        star.push_back(Edge(-100 + i * 17, -100, 100 - i * 17, 100));
    Set(star);
    CONTOUREDGE_SplitAtCrossings(&list, 2);
    EXPECT_GE(list.count, 12);
}

TEST_F(Contour, NeighboursWithinTheGroup) {
    Set({Edge(0, 0, 10, 0, 1), Edge(10, 1, 20, 0, 1), Edge(-5, 0, 0, 0, 1), Edge(-5, 0, 0, 1, 2),
         Edge(10, 0, 30, 30, 1)});
    int prev = 9, next = 9;
    CONTOUREDGE_FindNeighbours(&list, 0, &prev, &next);
    EXPECT_EQ(prev, 2);
    EXPECT_EQ(next, 4); // the last match wins
    CONTOUREDGE_FindNeighbours(&list, 3, &prev, &next);
    EXPECT_EQ(prev, -1);
    EXPECT_EQ(next, -1);
}

} // namespace
