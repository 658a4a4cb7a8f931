// Contour edges: touching ends, chains to an anchor, splits at crossings, neighbours, the
// grid of edges the contour's passes look through (against a look at every edge), and the
// triangle area of the path measures.
#include "engine/base/list.h"
#include "engine/geometry/contour.h"
#include "tests/engine/geometry/contour_reference.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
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

// ---- the grid of edges against the searches through every edge ----

namespace {

// Kitchen-like edge lists: the sides of units of a few widths in rows along the axes and
// turned, their ends a few units off one another (so that ends snap and edges split), a few
// long edges across (walls) and some far off, at two heights, some edges excluded.
std::vector<CONTOUREDGE> KitchenLikeEdges(unsigned seed, int units) {
    unsigned state = seed * 2654435761u + 1;
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(n));
    };
    std::vector<CONTOUREDGE> edges;
    int32_t x = 0, y = 0;
    for (int u = 0; u < units; ++u) {
        const int32_t w = 300 + 150 * next(6), d = 560 + next(3) * 20;
        const int32_t jitter = next(5) == 0 ? next(13) - 6 : 0;
        const int32_t z = next(4) == 0 ? 2160 : 870;
        const int16_t flags = next(10) == 0 ? kContourExcluded : next(3) == 0 ? kContourAnchor : 0;
        const int32_t x0 = x + jitter, y0 = y;
        const int32_t c[5][2] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + d}, {x0, y0 + d}, {x0, y0}};
        for (int k = 0; k < 4; ++k)
            edges.push_back(Edge(c[k][0], c[k][1], c[k + 1][0], c[k + 1][1], u, flags, z));
        x += w;
        if (next(7) == 0) {
            // A new row, sometimes turned a little so that lines cross at odd angles.
            x = next(200) - 100;
            y += 1000 + next(40);
            if (next(2) == 0)
                edges.push_back(Edge(x - 50, y - 20, x + 3000, y + 400 + next(300), u, 0, z));
        }
        if (next(25) == 0) edges.push_back(Edge(-500, y - 100, 9000, y - 100, u, 0, 870)); // a wall
        if (next(40) == 0) edges.push_back(Edge(900000, -900000, 900400, -899000, u, 0, 870));
    }
    return edges;
}

} // namespace

// The grid gives, for any rectangle, the edges whose boxes meet it, as a look at every edge
// does, before and after edges are moved and filed again.
TEST_F(Contour, TheGridMeetsTheEdgesEveryEdgeLookedAtMeets) {
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        Set(KitchenLikeEdges(seed, 120));
        CONTOUREDGEGRID grid(&list);
        auto check = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
            std::vector<int32_t> got, want;
            grid.Meeting(x0, y0, x1, y1, &got);
            for (int i = 0; i < list.count; ++i) {
                const CONTOUREDGE& e = At(i);
                if (std::max<int64_t>(e.start.x, e.end.x) >= x0 &&
                    std::min<int64_t>(e.start.x, e.end.x) <= x1 &&
                    std::max<int64_t>(e.start.y, e.end.y) >= y0 &&
                    std::min<int64_t>(e.start.y, e.end.y) <= y1)
                    want.push_back(i);
            }
            EXPECT_EQ(got, want) << x0 << ", " << y0 << " - " << x1 << ", " << y1;
            return !want.empty();
        };
        int met = 0, asked = 0;
        for (int round = 0; round < 2; ++round) {
            for (int64_t x = -1500; x <= 12000; x += 730)
                for (int64_t y = -1500; y <= 30000; y += 810)
                    for (const int64_t r : {0, 8, 50, 700}) {
                        met += check(x - r, y - r, x + r, y + r);
                        ++asked;
                    }
            // Far off, wider than everything, and exactly on edges' ends.
            check(-2000000, -2000000, 2000000, 2000000);
            check(5000000, 5000000, 5000001, 5000001);
            for (int i = 0; i < list.count; i += 3)
                check(At(i).end.x, At(i).end.y, At(i).end.x, At(i).end.y);
            // Edges moved (some far outside what was filed), then filed again, and edges
            // appended.
            for (int i = 0; i < list.count; i += 5) {
                At(i).end.x += (i % 2 ? 37 : -2000000);
                At(i).start.y -= 11;
                grid.Refile(i);
            }
            const CONTOUREDGE appended[] = {Edge(100, 100, 4000, 100),
                                            Edge(-900000, 5, -899000, 7)};
            list.AddItems(appended, 2);
            grid.FileAppended();
        }
        EXPECT_GT(met, asked / 10);
    }
}

// An empty list's grid files the edges appended to it.
TEST_F(Contour, AnEmptyListsGridFilesWhatIsAppended) {
    Set({});
    CONTOUREDGEGRID grid(&list);
    std::vector<int32_t> got;
    grid.Meeting(-10, -10, 10, 10, &got);
    EXPECT_TRUE(got.empty());
    const CONTOUREDGE e[] = {Edge(0, 0, 10, 0), Edge(500000, 0, 500010, 0)};
    list.AddItems(e, 2);
    grid.FileAppended();
    grid.Meeting(-10, -10, 10, 10, &got);
    EXPECT_EQ(got, (std::vector<int32_t>{0}));
    grid.Meeting(-10, -10, 600000, 10, &got);
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1}));
}

// The touching end, and the neighbours in the group, found through the grid are those found
// through every edge.
TEST_F(Contour, TheGridFindsTheTouchingEndEveryEdgeLookedAtFinds) {
    for (const unsigned seed : {3u, 11u}) {
        SCOPED_TRACE(seed);
        Set(KitchenLikeEdges(seed, 150));
        const CONTOUREDGEGRID grid(&list);
        int found = 0;
        for (int i = 0; i < list.count; ++i)
            for (const int end : {0, 1})
                for (const int32_t tol : {0, 8, 50})
                    for (const int skip : {-1, i}) {
                        POINT3D p = end ? At(i).end : At(i).start;
                        p.x += (i % 3) - 1;
                        int wi = 7, we = 7, gi = 7, ge = 7;
                        const int want =
                            CONTOUREDGE_FindTouchingEnd(&list, skip, &p, tol, &wi, &we);
                        const int got =
                            CONTOUREDGE_FindTouchingEndIn(grid, &list, skip, &p, tol, &gi, &ge);
                        ASSERT_EQ(got, want) << i << " " << end << " " << tol << " " << skip;
                        ASSERT_EQ(gi, wi);
                        if (want) {
                            EXPECT_EQ(ge, we);
                        }
                        found += want;
                    }
        EXPECT_GT(found, list.count);
        // And the neighbours of each edge within its group.
        int neighbours = 0;
        for (int i = 0; i < list.count; ++i) {
            int wp = 7, wn = 7, gp = 7, gn = 7;
            CONTOUREDGE_FindNeighbours(&list, i, &wp, &wn);
            CONTOUREDGE_FindNeighboursIn(grid, &list, i, &gp, &gn);
            EXPECT_EQ(gp, wp) << i;
            EXPECT_EQ(gn, wn) << i;
            neighbours += (wp >= 0) + (wn >= 0);
        }
        EXPECT_GT(neighbours, list.count);
    }
}

// A grid told of each edge inserted into its list (first, in the middle, last, one far out of
// the edges' extent, one across the whole kitchen) answers every query as a grid made anew
// over the list as it stands.
TEST_F(Contour, AGridToldOfInsertedEdgesAnswersAsOneMadeAnew) {
    for (const unsigned seed : {4u, 17u}) {
        SCOPED_TRACE(seed);
        const std::vector<CONTOUREDGE> edges = KitchenLikeEdges(seed, 120);
        Set(edges);
        CONTOUREDGEGRID grid(&list);
        CONTOUREDGE far = edges.front(), across = edges.back();
        far.start.x += 90000, far.end.x += 90000;
        across.start.x = -5000, across.end.x = 50000;
        const struct {
            int at;
            CONTOUREDGE edge;
        } kInserts[] = {{0, edges[5]}, {37, edges[60]}, {122, edges[1]}, {50, far}, {3, across}};
        for (const auto& insert : kInserts) {
            ASSERT_TRUE(list.InsertItem(&insert.edge, insert.at));
            grid.FileInserted(insert.at);
        }
        const CONTOUREDGEGRID anew(&list);
        int met = 0;
        for (int i = 0; i < list.count; ++i)
            for (const int64_t reach : {0, 40, 3000}) {
                const CONTOUREDGE e = At(i);
                // Copies: the edge's fields are packed, and min and max take references.
                const int64_t sx = e.start.x, sy = e.start.y, ex = e.end.x, ey = e.end.y;
                const int64_t x0 = std::min(sx, ex) - reach, y0 = std::min(sy, ey) - reach,
                              x1 = std::max(sx, ex) + reach, y1 = std::max(sy, ey) + reach;
                std::vector<int32_t> got, want;
                grid.Meeting(x0, y0, x1, y1, &got);
                anew.Meeting(x0, y0, x1, y1, &want);
                ASSERT_EQ(got, want) << i << " reach " << reach;
                met += int(want.size());
            }
        EXPECT_GT(met, 3 * list.count);
    }
}

// Splitting at crossings through the grid leaves the list, edge for edge, as splitting through
// every edge does: on lists with crossings, ends a few units apart, two heights and far edges.
TEST_F(Contour, SplittingThroughTheGridLeavesTheListAsThroughEveryEdge) {
    for (const unsigned seed : {1u, 2u, 5u, 9u, 23u}) {
        for (const int32_t tol : {2, 8, 30}) {
            SCOPED_TRACE(std::to_string(seed) + " tol " + std::to_string(tol));
            const std::vector<CONTOUREDGE> edges = KitchenLikeEdges(seed, 90);
            LIST plain;
            plain.Create(8, int(sizeof(CONTOUREDGE)));
            plain.AddItems(edges.data(), int(edges.size()));
            contourtest::SplitAtCrossingsThroughEveryEdge(&plain, tol);
            Set(edges);
            CONTOUREDGE_SplitAtCrossings(&list, tol);
            ASSERT_EQ(list.count, plain.count);
            int changed = 0;
            for (int i = 0; i < list.count; ++i) {
                const auto* want = static_cast<const CONTOUREDGE*>(plain.UseItem(i));
                EXPECT_EQ(std::memcmp(&At(i), want, sizeof(CONTOUREDGE)), 0) << i;
                changed += i >= int(edges.size()) ||
                           std::memcmp(&edges[size_t(i)], want, sizeof(CONTOUREDGE)) != 0;
            }
            // The lists do split and snap: a test of lists left alone would prove little.
            EXPECT_GT(changed, 0);
            plain.Destroy();
        }
    }
}
