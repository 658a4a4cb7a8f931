// Polygon boolean operations: walks with their marks, joined rings, path clipping, regions.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/polybool.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<POINT2D>;

std::vector<Ring> Rings(const VLIST& v) {
    std::vector<Ring> out;
    for (int c = 0; c < v.clusters.count; ++c) {
        int32_t n = 0;
        const auto* p = static_cast<const POINT2D*>(v.UseCluster(c, &n));
        out.emplace_back(p, p + n);
    }
    return out;
}

// Ring equality from any starting point, same direction.
bool SameRing(const Ring& a, const Ring& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    for (size_t s = 0; s < b.size(); ++s) {
        bool all = true;
        for (size_t j = 0; j < a.size() && all; ++j)
            all = a[j] == b[(s + j) % b.size()];
        if (all) return true;
    }
    return false;
}

class PolyBool : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        out.Create(4, int(sizeof(POINT2D)), 16);
    }
    void TearDown() override {
        out.Destroy();
        GeometryTest::TearDown();
    }
    std::vector<Ring> Bool(const Ring& a, const Ring& b, int flags) {
        out.Clear();
        EXPECT_EQ(
            POINT2D::Polygon_Boolean(a.data(), int(a.size()), b.data(), int(b.size()), &out, flags),
            1);
        return Rings(out);
    }
    VLIST out;
};

const Ring kA = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
const Ring kB = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};

TEST_F(PolyBool, OverlappingSquaresLikeOrientation) {
    struct Case {
        int flags;
        std::vector<Ring> expected;
    } cases[] = {
        {kPolyIntersection, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
        {kPolyUnion, {{{2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}}},
        {kPolySecondMinusFirst, {{{2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {2, 2}}}},
        {kPolyReverseSecond, {{{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const auto rings = Bool(kA, kB, c.flags);
        ASSERT_EQ(rings.size(), c.expected.size());
        for (size_t r = 0; r < rings.size(); ++r)
            EXPECT_TRUE(SameRing(rings[r], c.expected[r])) << ::testing::PrintToString(rings[r]);
    }
}

TEST_F(PolyBool, ExampleRingsStartWhereTheWalksMeetThem) {
    EXPECT_EQ(Bool(kA, kB, kPolyIntersection),
              (std::vector<Ring>{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}));
    EXPECT_EQ(Bool(kA, kB, kPolyReverseSecond),
              (std::vector<Ring>{{{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}}));
    EXPECT_TRUE(Bool(kA, kB, 0).empty());
}

TEST_F(PolyBool, FirstMinusSecondWhenTheSecondRunsTheOtherWay) {
    Ring rb(kB.rbegin(), kB.rend());
    const auto rings = Bool(kA, rb, 0);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(SameRing(rings[0], {{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}))
        << ::testing::PrintToString(rings[0]);
}

TEST_F(PolyBool, InputsAreNeverChanged) {
    Ring a = kA, b = kB;
    Bool(a, b, kPolyReverseSecond | kPolySecondMinusFirst);
    EXPECT_EQ(a, kA);
    EXPECT_EQ(b, kB);
}

TEST_F(PolyBool, OneRingAndClosedRings) {
    // Two separate overlaps: the bar crosses both prongs of the U.
    const Ring u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
    const Ring bar = {{-5, 5}, {15, 5}, {15, 7}, {-5, 7}};
    EXPECT_EQ(Bool(u, bar, kPolyIntersection).size(), 2u);
    const auto one = Bool(u, bar, kPolyIntersection | kPolyOneRing);
    ASSERT_EQ(one.size(), 1u);
    const auto closed = Bool(u, bar, kPolyIntersection | kPolyCloseRings);
    ASSERT_EQ(closed.size(), 2u);
    for (const Ring& r : closed) {
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r.front(), r.back());
    }
}

TEST_F(PolyBool, SharedStretchesClockwise) {
    // Touching points are classified for clockwise rings, the engine's outline sense. The
    // lower half shares three sides with the square, running the same way.
    const Ring square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Ring lower = {{0, 0}, {0, 5}, {10, 5}, {10, 0}};
    const auto inter = Bool(square, lower, kPolyIntersection);
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_TRUE(SameRing(inter[0], lower)) << ::testing::PrintToString(inter[0]);
    const auto uni = Bool(square, lower, kPolyUnion);
    ASSERT_EQ(uni.size(), 1u);
    EXPECT_TRUE(SameRing(uni[0], {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 5}, {10, 0}}))
        << ::testing::PrintToString(uni[0]);
    const auto diff = Bool(lower, square, kPolySecondMinusFirst);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_TRUE(SameRing(diff[0], {{0, 5}, {0, 10}, {10, 10}, {10, 5}}))
        << ::testing::PrintToString(diff[0]);
    // Side by side: one shared edge running opposite ways; the union is the outer rectangle.
    const Ring right = {{10, 0}, {10, 10}, {20, 10}, {20, 0}};
    const auto both = Bool(square, right, kPolyUnion);
    ASSERT_EQ(both.size(), 1u);
    EXPECT_TRUE(SameRing(both[0], {{0, 0}, {0, 10}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}))
        << ::testing::PrintToString(both[0]);
    EXPECT_TRUE(Bool(square, right, kPolyIntersection).empty());
}

TEST_F(PolyBool, ContainedAndEqualPolygons) {
    const Ring big = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Ring small = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    auto r = Bool(big, small, kPolyIntersection);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(SameRing(r[0], small));
    r = Bool(big, small, kPolyUnion);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(SameRing(r[0], big));
    // Coincident rings: every edge is shared, the walks end without running forever.
    r = Bool(big, big, kPolyIntersection);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(SameRing(r[0], big)) << ::testing::PrintToString(r[0]);
}

TEST_F(PolyBool, DegenerateInputsEndAndGiveNothing) {
    const Ring dot = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    const Ring line = {{0, 0}, {10, 0}, {0, 0}};
    EXPECT_TRUE(Bool(dot, kA, kPolyUnion).empty()); // a point has no outline to walk
    EXPECT_TRUE(Bool(dot, dot, kPolyIntersection).empty());
    EXPECT_TRUE(Bool(line, line, kPolyUnion).empty());
    EXPECT_TRUE(Bool({}, {}, kPolyUnion).empty());
    EXPECT_TRUE(Bool(kA, {}, kPolyIntersection).empty());
}

TEST_F(PolyBool, RoomSizedCoordinatesDoNotOverflow) {
    const int32_t M = 2000000000;
    // Clockwise rings: the quadrant shares two sides with the big square.
    const Ring a = {{-M, -M}, {-M, M}, {M, M}, {M, -M}};
    const Ring b = {{0, 0}, {0, M}, {M, M}, {M, 0}};
    const Ring c = {{-M + 10, 1}, {-M + 10, 3}, {M - 10, 3}, {M - 10, 1}};
    auto r = Bool(a, b, kPolyIntersection);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(SameRing(r[0], b)) << ::testing::PrintToString(r[0]);
    r = Bool(b, c, kPolyIntersection);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(SameRing(r[0], {{0, 1}, {0, 3}, {M - 10, 3}, {M - 10, 1}}))
        << ::testing::PrintToString(r[0]);
}

TEST_F(PolyBool, IntersectionListKeepsOutputWhenApart) {
    LIST list;
    list.Create(10, int(sizeof(POINT2D)));
    const POINT2D keep{7, 7};
    ASSERT_EQ(list.AddItem(&keep), 1);
    const Ring far = {{10, 10}, {12, 10}, {12, 12}, {10, 12}};
    EXPECT_EQ(POINT2D::Polygon_Intersection(kA.data(), 4, far.data(), 4, &list), 1);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(*static_cast<POINT2D*>(list.UseItem(0)), keep);
    EXPECT_EQ(POINT2D::Polygon_Intersection(kA.data(), 4, kB.data(), 4, &list), 1);
    const auto* p = static_cast<POINT2D*>(list.UseItems());
    EXPECT_TRUE(SameRing(Ring(p, p + list.count), {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}) ||
                (list.count == 5 && p[0] == p[4]));
    list.Destroy();
}

TEST_F(PolyBool, IntersectionIntoTheFirstPolygonsOwnList) {
    LIST list;
    list.Create(10, int(sizeof(POINT2D)));
    list.AddItems(kA.data(), 4);
    const Ring far = {{10, 10}, {12, 10}, {12, 12}, {10, 12}};
    auto* own = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(POINT2D::Polygon_Intersection(own, 4, far.data(), 4, &list), 1);
    const auto* p = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(Ring(p, p + list.count), kA); // nothing overlaps: unchanged
    own = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(POINT2D::Polygon_Intersection(own, 4, kB.data(), 4, &list), 1);
    p = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(Ring(p, p + list.count), (Ring{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}));
    list.Destroy();
}

TEST_F(PolyBool, OutOfMemoryIsReported) {
    platform::HeapInjectFailures(0, 1000);
    out.Clear();
    EXPECT_EQ(POINT2D::Polygon_Boolean(kA.data(), 4, kB.data(), 4, &out, kPolyIntersection), 0);
    platform::HeapClearFailures();
}

// ---- Walk records ------------------------------------------------------------------------

TEST_F(PolyBool, PiecePointsSortAlongTheirEdge) {
    LIST l;
    l.Create(kPiecePointStep, int(sizeof(PIECEPOINT)));
    const PIECEPOINT pts[] = {{0, 0, 0, 0}, {1, 0, 0, 0},  {0, 5, 0, -2}, {0, 2, 0, 1},
                              {0, 2, 0, 3}, {1, 0, -4, 2}, {1, 0, -1, -1}};
    for (const PIECEPOINT& p : pts)
        ASSERT_EQ(PIECEPOINT_InsertSorted(&l, &p), 1);
    const auto* it = static_cast<const PIECEPOINT*>(l.UseItems());
    const int marks[] = {0, 1, 3, -2, 0, -1, 2};
    ASSERT_EQ(l.count, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(it[i].mark, marks[i]) << i;
    PIECEPOINT_SetVertexMark(&l, 1, 1);
    EXPECT_EQ(it[4].mark, 1);
    PIECEPOINT_SetVertexMark(&l, 9, 1); // none: nothing
    l.Destroy();
}

TEST_F(PolyBool, CollectPiecesRefusesTooFewPoints) {
    EXPECT_EQ(POINT2D::Polygon_CollectPieces(kA.data(), 2, kB.data(), 4, 1, &out, 5), 0);
    EXPECT_EQ(POINT2D::Polygon_CollectPieces(kA.data(), 4, kB.data(), 1, 1, &out, 5), 0);
    EXPECT_EQ(out.clusters.count, 0);
}

TEST_F(PolyBool, CopyWithoutRepeatsDropsTheClosingPointFirst) {
    LIST l;
    l.Create(10, int(sizeof(POINT2D)));
    const Ring r = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}};
    EXPECT_EQ(POINT2D::Polygon_CopyWithoutRepeats(r.data(), 5, &l), 1);
    const auto* p = static_cast<const POINT2D*>(l.UseItems());
    EXPECT_EQ(Ring(p, p + l.count), (Ring{{1, 0}, {1, 1}, {0, 0}}));
    EXPECT_EQ(POINT2D::Polygon_CopyWithoutRepeats(r.data(), 0, &l), 1);
    EXPECT_EQ(l.count, 0);
    l.Destroy();
}

// ---- Path clipping -------------------------------------------------------------------------

TEST_F(PolyBool, PathClipInsideOutside) {
    const Ring sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring inside = {{2, 2}, {8, 2}, {8, 8}};
    const Ring outside = {{20, 20}, {30, 20}};
    const Ring across = {{-5, 5}, {15, 5}};
    struct Case {
        const Ring* path;
        int mode;
        std::vector<Ring> expected;
    } cases[] = {
        {&inside, 0, {inside}},
        {&inside, 2, {}},
        {&outside, 0, {}},
        {&outside, 2, {outside}},
        {&across, 0, {{{0, 5}, {10, 5}}}},
        {&across, 2, {{{-5, 5}, {0, 5}}, {{10, 5}, {15, 5}}}},
    };
    for (const Case& c : cases) {
        out.Clear();
        EXPECT_EQ(POINT2D::Path_ClipByPolygon(sq.data(), 4, c.path->data(), int(c.path->size()), 0,
                                              &out, c.mode),
                  1);
        EXPECT_EQ(Rings(out), c.expected) << c.mode;
    }
}

TEST_F(PolyBool, PathClipManyCrossingsOnOneSegment) {
    // A comb of 12 teeth: one segment crosses its outline 24 times, beyond a fixed table of 9.
    Ring comb;
    for (int t = 0; t < 12; ++t) {
        comb.push_back({t * 10, 0});
        comb.push_back({t * 10, 20});
        comb.push_back({t * 10 + 5, 20});
        comb.push_back({t * 10 + 5, 0});
    }
    comb.push_back({200, 0});
    comb.push_back({200, -10});
    comb.push_back({0, -10});
    const Ring line = {{-1, 10}, {201, 10}};
    EXPECT_EQ(
        POINT2D::Path_ClipByPolygon(comb.data(), int(comb.size()), line.data(), 2, 0, &out, 0), 1);
    EXPECT_EQ(out.clusters.count, 12);
}

TEST_F(PolyBool, PathClipStrictModeIgnoresCrossingsAtCorners) {
    // The diagonal enters and leaves the square exactly through two corners. Touching points
    // count as crossings normally; with mode bit 4 they do not, so the path stays on the side
    // its start lies on.
    const Ring sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring diagonal = {{-5, -5}, {15, 15}};
    struct Case {
        int mode;
        std::vector<Ring> expected;
    } cases[] = {
        {0, {{{0, 0}, {10, 10}}}},
        {2, {{{-5, -5}, {0, 0}}, {{10, 10}, {15, 15}}}},
        {4, {}},
        {2 | 4, {diagonal}},
    };
    for (const Case& c : cases) {
        out.Clear();
        EXPECT_EQ(POINT2D::Path_ClipByPolygon(sq.data(), 4, diagonal.data(), 2, 0, &out, c.mode),
                  1);
        EXPECT_EQ(Rings(out), c.expected) << c.mode;
    }
}

TEST_F(PolyBool, PathClipClosedRingStartsWithItsClosingSegment) {
    // Closed, the first segment runs from the last point back to the first one and enters
    // the square; open, the path starts inside at its first point.
    const Ring sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring q = {{4, 4}, {4, 14}, {-6, 14}, {-6, 4}};
    out.Clear();
    EXPECT_EQ(POINT2D::Path_ClipByPolygon(sq.data(), 4, q.data(), 4, 1, &out, 0), 1);
    EXPECT_EQ(Rings(out), (std::vector<Ring>{{{0, 4}, {4, 4}, {4, 10}}}));
    out.Clear();
    EXPECT_EQ(POINT2D::Path_ClipByPolygon(sq.data(), 4, q.data(), 4, 0, &out, 0), 1);
    EXPECT_EQ(Rings(out), (std::vector<Ring>{{{4, 4}, {4, 10}}}));
}

// ---- Regions ---------------------------------------------------------------------------------

TEST_F(PolyBool, ClipToRegionWithHole) {
    VLIST region;
    region.Create(4, int(sizeof(POINT2D)), 8);
    const Ring outline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Ring hole = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    region.AddCluster(outline.data(), 4);
    region.AddCluster(hole.data(), 4);

    // A bar across the hole: two pieces remain.
    const Ring bar = {{-10, 45}, {110, 45}, {110, 55}, {-10, 55}};
    EXPECT_EQ(POINT2D_ClipToRegion(&region, bar.data(), 4, 1, &out, 0), 1);
    EXPECT_EQ(out.clusters.count, 2);

    // A polygon apart from the outline: 1 and nothing.
    out.Clear();
    const Ring far = {{500, 500}, {510, 500}, {510, 510}};
    EXPECT_EQ(POINT2D_ClipToRegion(&region, far.data(), 3, 1, &out, 0), 1);
    EXPECT_EQ(out.clusters.count, 0);

    // A path through the hole: three pieces cut by the outline and the hole.
    out.Clear();
    const Ring path = {{-10, 50}, {110, 50}};
    EXPECT_EQ(POINT2D_ClipToRegion(&region, path.data(), 2, 0, &out, 0), 1);
    EXPECT_EQ(Rings(out), (std::vector<Ring>{{{0, 50}, {40, 50}}, {{60, 50}, {100, 50}}}));
    region.Destroy();
}

TEST_F(PolyBool, ClipToRegionPolygonAsOneClosedRing) {
    VLIST region;
    region.Create(4, int(sizeof(POINT2D)), 8);
    const Ring outline = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const Ring hole = {{40, 40}, {40, 60}, {60, 60}, {60, 40}};
    region.AddCluster(outline.data(), 4);
    region.AddCluster(hole.data(), 4);
    // A worktop across the right side, clear of the hole: one ring, closed on its start.
    const Ring top = {{80, 20}, {80, 80}, {120, 80}, {120, 20}};
    EXPECT_EQ(POINT2D_ClipToRegion(&region, top.data(), 4, 1, &out, 1), 1);
    const auto rings = Rings(out);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].front(), rings[0].back());
    EXPECT_TRUE(SameRing(Ring(rings[0].begin(), rings[0].end() - 1),
                         {{80, 20}, {80, 80}, {100, 80}, {100, 20}}))
        << ::testing::PrintToString(rings[0]);
    region.Destroy();
}

TEST_F(PolyBool, ClipToRegionOneRingReplacesATinyResult) {
    VLIST region;
    region.Create(4, int(sizeof(POINT2D)), 8);
    const Ring outline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    region.AddCluster(outline.data(), 4);
    // Q is cut by the outline to a path piece of two points: replaced by Q, closed.
    const Ring path = {{-10, 50}, {50, 50}};
    out.Clear();
    EXPECT_EQ(POINT2D_ClipToRegion(&region, path.data(), 2, 0, &out, 1), 1);
    ASSERT_EQ(out.clusters.count, 1);
    auto rings = Rings(out);
    EXPECT_EQ(rings[0], (Ring{{-10, 50}, {50, 50}, {-10, 50}}));
    region.Destroy();
}

} // namespace

namespace {

// Signed area of the rings (holes, running the other way, count negative), made positive.
double Area(const std::vector<Ring>& rings) {
    double s = 0;
    for (const Ring& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const POINT2D& a = r[i];
            const POINT2D& b = r[(i + 1) % r.size()];
            s += double(a.x) * b.y - double(b.x) * a.y;
        }
    return std::fabs(s) / 2;
}

// Clockwise star with random radii (a simple polygon).
Ring Star(std::mt19937& rng, int n, int32_t cx, int32_t cy) {
    std::uniform_real_distribution<double> radius(500.0, 1000.0);
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double a = -2.0 * kPi * i / n;
        const double d = radius(rng);
        r.push_back({cx + int32_t(std::lround(d * std::cos(a))),
                     cy + int32_t(std::lround(d * std::sin(a)))});
    }
    return r;
}

// Clockwise stepped outline on a 10-unit grid: many sides of two such rooms share lines.
Ring Room(std::mt19937& rng, int steps, int32_t dx, int32_t dy) {
    std::uniform_int_distribution<int> height(30, 60);
    Ring r{{dx, dy}};
    for (int s = 0; s < steps; ++s) {
        const int32_t h = height(rng) * 10;
        r.push_back({dx + s * 100, dy + h});
        r.push_back({dx + (s + 1) * 100, dy + h});
    }
    r.push_back({dx + steps * 100, dy});
    return r;
}

// Union and intersection must add up to the two areas; the difference is the first minus
// the intersection. Written points are rounded, so a little slack per crossing.
TEST_F(PolyBool, RandomPairsKeepTheAreaBalance) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const bool rooms = round % 2 == 1;
        const int n = 5 + round;
        const Ring a = rooms ? Room(rng, n / 2 + 1, 0, 0) : Star(rng, n, 0, 0);
        const Ring b = rooms ? Room(rng, n / 2 + 1, 230, -120) : Star(rng, n, 400, 250);
        const double areaA = Area({a}), areaB = Area({b});
        const double uni = Area(Bool(a, b, kPolyUnion));
        const double inter = Area(Bool(a, b, kPolyIntersection));
        const double diff = Area(Bool(b, a, kPolySecondMinusFirst)); // a - b
        const double slack = 400.0 * double(a.size() + b.size());
        EXPECT_NEAR(uni + inter, areaA + areaB, slack);
        EXPECT_NEAR(diff + inter, areaA, slack);
        EXPECT_LE(inter, std::min(areaA, areaB) + slack);
        EXPECT_GE(uni, std::max(areaA, areaB) - slack);
    }
}

TEST_F(PolyBool, CoincidentAndTouchingRingsEnd) {
    std::mt19937 rng(7);
    const Ring room = Room(rng, 8, 0, 0);
    Ring shifted = room;
    for (POINT2D& p : shifted)
        p.x += 100; // shares every vertical side but the last
    for (int flags :
         {kPolyUnion, kPolyIntersection, kPolySecondMinusFirst, 0, kPolyReverseSecond}) {
        SCOPED_TRACE(flags);
        const auto same = Bool(room, room, flags);
        EXPECT_LE(same.size(), 1u);
        const auto touch = Bool(room, shifted, flags);
        for (const Ring& r : touch)
            EXPECT_GE(r.size(), 3u);
    }
    const double uni = Area(Bool(room, shifted, kPolyUnion));
    const double inter = Area(Bool(room, shifted, kPolyIntersection));
    EXPECT_NEAR(uni + inter, Area({room}) + Area({shifted}), 1e-9);
    EXPECT_NEAR(Area(Bool(room, room, kPolyIntersection)), Area({room}), 1e-9);
    EXPECT_NEAR(Area(Bool(room, room, kPolyUnion)), Area({room}), 1e-9);
}

} // namespace

namespace {

// Clockwise outline on a 10-unit grid, stepped on top and below: shared sides running both
// ways, repeated points and vertices in the middle of straight sides are all common.
Ring SteppedRoom(std::mt19937& rng, int steps, int32_t dx, int32_t dy) {
    std::vector<int32_t> top(steps), bottom(steps);
    for (int s = 0; s < steps; ++s) {
        top[s] = int32_t(1 + rng() % 4) * 10;
        bottom[s] = -int32_t(rng() % 3) * 10;
    }
    Ring r{{dx, dy + bottom[0]}};
    for (int s = 0; s < steps; ++s) {
        r.push_back({dx + s * 10, dy + top[s]});
        r.push_back({dx + (s + 1) * 10, dy + top[s]});
    }
    for (int s = steps - 1; s >= 0; --s) {
        r.push_back({dx + (s + 1) * 10, dy + bottom[s]});
        r.push_back({dx + s * 10, dy + bottom[s]});
    }
    r.pop_back();
    return r;
}

// Every crossing of grid outlines lies on the grid: the areas balance exactly.
TEST_F(PolyBool, GridRoomsBalanceExactly) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const int steps = 1 + int(rng() % 5);
        const Ring a = SteppedRoom(rng, steps, 0, 0);
        const Ring b =
            SteppedRoom(rng, steps, (int32_t(rng() % 7) - 3) * 10, (int32_t(rng() % 5) - 2) * 10);
        const double areaA = Area({a}), areaB = Area({b});
        const double uni = Area(Bool(a, b, kPolyUnion));
        const double inter = Area(Bool(a, b, kPolyIntersection));
        const double diff = Area(Bool(b, a, kPolySecondMinusFirst));
        ASSERT_EQ(uni + inter, areaA + areaB) << round;
        ASSERT_EQ(diff + inter, areaA) << round;
    }
}

TEST_F(PolyBool, OutlineRunningStraightThroughASharedCorner) {
    // b's top side runs right through (30,0), a corner of a whose bottom runs left: an
    // opposite-way stretch, so the union keeps both rooms.
    const Ring a = {{0, 0}, {0, 10}, {10, 10}, {10, 30}, {20, 30}, {20, 20}, {30, 20}, {30, 0}};
    const Ring b = {{20, -20}, {20, 0}, {30, 0}, {40, 0}, {40, 10}, {50, 10}, {50, -20}};
    const auto uni = Bool(a, b, kPolyUnion);
    ASSERT_EQ(uni.size(), 1u);
    EXPECT_EQ(Area(uni), Area({a}) + Area({b}));
    EXPECT_TRUE(Bool(a, b, kPolyIntersection).empty());
}

} // namespace

namespace {

// Ring of the same points run the other way, from the same start.
Ring Reversed(const Ring& r) {
    return Ring(r.rbegin(), r.rend());
}

TEST_F(PolyBool, TouchingRingsGiveOneResultWhicheverWayTheyRun) {
    // Counter-clockwise squares side by side, and a lower half sharing three sides.
    const Ring sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring right = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    const Ring lower = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    const Ring upper = {{0, 5}, {10, 5}, {10, 10}, {0, 10}};
    const Ring wide = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
    struct Case {
        const Ring *a, *b;
        int flags;
        const Ring* expected; // null: nothing
    } cases[] = {
        {&sq, &right, kPolyUnion, &wide},
        {&sq, &right, kPolyIntersection, nullptr},
        {&sq, &right, kPolyReverseSecond, &sq},
        {&sq, &right, kPolySecondMinusFirst, &right},
        {&sq, &lower, kPolyUnion, &sq},
        {&sq, &lower, kPolyIntersection, &lower},
        {&sq, &lower, kPolyReverseSecond, &upper},
        {&lower, &sq, kPolySecondMinusFirst, &upper},
        {&sq, &sq, kPolyReverseSecond, nullptr},
    };
    for (const Case& c : cases) {
        for (int way = 0; way < 4; ++way) {
            const bool revA = way & 1, revB = way & 2;
            SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " way " << way);
            const Ring a = revA ? Reversed(*c.a) : *c.a;
            const Ring b = revB ? Reversed(*c.b) : *c.b;
            auto rings = Bool(a, b, c.flags);
            if (!c.expected) {
                EXPECT_TRUE(rings.empty()) << ::testing::PrintToString(rings);
                continue;
            }
            ASSERT_EQ(rings.size(), 1u);
            // Collinear points where the rings met may stay in the result: compare areas and
            // the way the ring runs (that of the polygon it is cut from).
            const bool fromSecond = c.flags == kPolySecondMinusFirst;
            const bool reversed = fromSecond ? revB : revA;
            EXPECT_EQ(Area(rings), Area({*c.expected}));
            EXPECT_EQ(POINT2D::Polygon_IsClockwise(rings[0].data(), int(rings[0].size())),
                      reversed ? 1 : 0)
                << ::testing::PrintToString(rings[0]);
            Ring cleaned;
            LIST l;
            l.Create(8, int(sizeof(POINT2D)));
            POINT2D::Polygon_Simplify(rings[0].data(), int(rings[0].size()), &l);
            const auto* p = static_cast<const POINT2D*>(l.UseItems());
            cleaned.assign(p, p + l.count);
            l.Destroy();
            EXPECT_TRUE(SameRing(cleaned, reversed ? Reversed(*c.expected) : *c.expected))
                << ::testing::PrintToString(rings[0]);
        }
    }
}

TEST_F(PolyBool, CollectPiecesReadsTheOutlineEitherWay) {
    // A diamond inside the square, starting where it touches the square's bottom side: kept
    // inside, it is one whole piece; kept outside, nothing; whichever way the square runs.
    const Ring sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring diamond = {{5, 0}, {8, 5}, {5, 8}, {2, 5}};
    for (const Ring& p : {sq, Reversed(sq)}) {
        for (const Ring& q : {diamond, Reversed(diamond)}) {
            out.Clear();
            ASSERT_EQ(POINT2D::Polygon_CollectPieces(p.data(), 4, q.data(), 4, 1, &out, 1), 1);
            Ring whole = q;
            whole.push_back(q[0]);
            EXPECT_EQ(Rings(out), std::vector<Ring>{whole});
            out.Clear();
            ASSERT_EQ(POINT2D::Polygon_CollectPieces(p.data(), 4, q.data(), 4, 1, &out, 2), 1);
            EXPECT_TRUE(Rings(out).empty()) << ::testing::PrintToString(Rings(out));
        }
    }
}

} // namespace
