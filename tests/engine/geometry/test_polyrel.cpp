// Polygon relations: interference, overlap points, gaps, equal rings, turning sense, points
// inside (the exact test and the even-odd rule the model shares), clean-up and picking.
#include "engine/base/list.h"
#include "engine/geometry/polyrel.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using Ring = std::vector<POINT2D>;

class PolyRel : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        list.Create(10, int(sizeof(POINT2D)));
    }
    void TearDown() override {
        list.Destroy();
        GeometryTest::TearDown();
    }
    Ring Items() const {
        const auto* p = static_cast<const POINT2D*>(list.UseItems());
        return p ? Ring(p, p + list.count) : Ring{};
    }
    LIST list;
};

int Interfere(const Ring& a, const Ring& b, int box = 1) {
    return POINT2D::Polygon_Interference(a.data(), int(a.size()), b.data(), int(b.size()), box);
}

const Ring kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST_F(PolyRel, Interference) {
    const Ring inner = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    const Ring crossing = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    const Ring apart = {{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    const Ring rotated = {{10, 10}, {0, 10}, {0, 0}, {10, 0}}; // same ring, other start
    const Ring closed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // Touching from outside: a shared side, part of a side, a corner.
    const Ring cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Ring side = {{10, 0}, {10, 10}, {20, 10}, {20, 0}};
    const Ring part = {{10, 2}, {10, 8}, {20, 8}, {20, 2}};
    const Ring corner = {{10, 10}, {10, 20}, {20, 20}, {20, 10}};
    const Ring overlapSide = {{8, 2}, {8, 8}, {20, 8}, {20, 2}};
    const Ring farBox = {{100, 100}, {110, 100}, {110, 110}};
    struct Case {
        const Ring *a, *b;
        int expected;
    } cases[] = {
        {&kSquare, &inner, 3},  {&inner, &kSquare, 2},   {&kSquare, &crossing, 1},
        {&kSquare, &apart, 0},  {&kSquare, &rotated, 1}, {&closed, &kSquare, 1},
        {&kSquare, &farBox, 0}, {&cw, &side, 0},         {&side, &cw, 0},
        {&cw, &part, 0},        {&part, &cw, 0},         {&cw, &corner, 0},
        {&cw, &overlapSide, 1}, {&overlapSide, &cw, 1},
    };
    // Every ring given either way: touching and shared sides read alike.
    for (const Case& c : cases)
        for (int way = 0; way < 4; ++way) {
            const Ring a = (way & 1) ? Ring(c.a->rbegin(), c.a->rend()) : *c.a;
            const Ring b = (way & 2) ? Ring(c.b->rbegin(), c.b->rend()) : *c.b;
            EXPECT_EQ(Interfere(a, b), c.expected)
                << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
        }
    EXPECT_EQ(Interfere(kSquare, farBox, 0), 0);
    // Counter-clockwise rectangles overlapping along a shared side.
    const Ring low = {{0, 0}, {600, 0}, {600, 300}, {0, 300}};
    const Ring high = {{0, 0}, {600, 0}, {600, 600}, {0, 600}};
    EXPECT_EQ(Interfere(low, high), 1);
    EXPECT_EQ(Interfere(high, low), 1);
}

TEST_F(PolyRel, OverlapBoundedBySharedSidesInterferes) {
    // The overlap x 10..20 is bounded by sides both rings share, running the same way, and no
    // vertex lies strictly inside the other ring: the shared corners decide.
    const Ring a = {{0, -20}, {0, 10}, {10, 10}, {10, 30}, {20, 30}, {20, -20}, {10, -20}};
    const Ring b = {{10, -20}, {10, 30},  {20, 30},  {20, 0},
                    {30, 0},   {30, -30}, {20, -30}, {20, -20}};
    EXPECT_EQ(Interfere(a, b), 1);
    EXPECT_EQ(Interfere(b, a), 1);
    const Ring ra(a.rbegin(), a.rend()), rb(b.rbegin(), b.rend());
    EXPECT_EQ(Interfere(ra, rb), 1);
    EXPECT_EQ(Interfere(rb, a), 1);
}

TEST_F(PolyRel, OverlapPoints) {
    const Ring inner = {{2, 2}, {8, 2}, {8, 8}};
    EXPECT_EQ(POINT2D::Polygon_GetOverlapPoints(inner.data(), 3, kSquare.data(), 4, &list), 2);
    EXPECT_EQ(Items(), inner);
    list.Clear();
    EXPECT_EQ(POINT2D::Polygon_GetOverlapPoints(kSquare.data(), 4, inner.data(), 3, &list), 3);
    list.Clear();
    const Ring crossing = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    EXPECT_EQ(POINT2D::Polygon_GetOverlapPoints(kSquare.data(), 4, crossing.data(), 4, &list), 0);
    const Ring got = Items();
    ASSERT_EQ(got.size(), 4u); // (10,10) of A, (5,5) of B, and the two crossings
    EXPECT_EQ(got[0], (POINT2D{10, 10}));
    EXPECT_EQ(got[1], (POINT2D{5, 5}));
    EXPECT_TRUE((got[2] == POINT2D{10, 5} && got[3] == POINT2D{5, 10}) ||
                (got[2] == POINT2D{5, 10} && got[3] == POINT2D{10, 5}));
}

TEST_F(PolyRel, GapAlongDirection) {
    const Ring right = {{20, 2}, {30, 2}, {30, 8}, {20, 8}};
    POINT2D onA{}, onB{};
    int sense = -1;
    ASSERT_EQ(POINT2D::Polygon_GetGapAlongDirection(kSquare.data(), 4, right.data(), 4, 0.0, &onA,
                                                    &onB, &sense),
              1);
    EXPECT_EQ(onB.x - onA.x, 10);
    EXPECT_EQ(onA.x, 10);
    EXPECT_EQ(onA.y, onB.y);
    EXPECT_EQ(sense, 0); // A's right side runs up
    // The gap is the same whichever way each ring runs; the sense follows A's side.
    for (int way = 1; way < 4; ++way) {
        const Ring a = (way & 1) ? Ring(kSquare.rbegin(), kSquare.rend()) : kSquare;
        const Ring b = (way & 2) ? Ring(right.rbegin(), right.rend()) : right;
        POINT2D wa{}, wb{};
        ASSERT_EQ(
            POINT2D::Polygon_GetGapAlongDirection(a.data(), 4, b.data(), 4, 0.0, &wa, &wb, &sense),
            1)
            << way;
        EXPECT_EQ(wa.x, 10) << way;
        EXPECT_EQ(wb.x, 20) << way;
        EXPECT_EQ(wa.y, wb.y) << way;
        EXPECT_EQ(sense, (way & 1) ? 1 : 0) << way;
    }
    // Above, with no overlap in y: no gap.
    const Ring above = {{0, 20}, {10, 20}, {10, 30}, {0, 30}};
    EXPECT_EQ(POINT2D::Polygon_GetGapAlongDirection(kSquare.data(), 4, above.data(), 4, 0.0, &onA,
                                                    &onB, &sense),
              0);
    EXPECT_EQ(POINT2D::Polygon_GetGapAlongDirection(kSquare.data(), 2, above.data(), 4, 0.0, &onA,
                                                    &onB, &sense),
              0);
}

TEST_F(PolyRel, SetOnLineAtY) {
    POINT2D out{};
    const POINT2D a{0, 0}, b{10, 20}, p{99, 5}, flat{10, 0};
    EXPECT_EQ(out.SetOnLineAtY(&a, &b, &p), 1);
    EXPECT_EQ(out, (POINT2D{3, 5})); // 2.5 rounded away from zero
    EXPECT_EQ(out.SetOnLineAtY(&a, &flat, &p), 0);
}

TEST_F(PolyRel, SameRing) {
    const Ring b = {{10, 10}, {0, 10}, {0, 0}, {10, 0}};
    const Ring reversed = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(POINT2D::Tab_IsSameRing(kSquare.data(), 4, b.data(), 4), 1);
    EXPECT_EQ(POINT2D::Tab_IsSameRing(kSquare.data(), 4, reversed.data(), 4), 0);
    EXPECT_EQ(POINT2D::Tab_IsSameRing(kSquare.data(), 4, b.data(), 3), 0);
    EXPECT_EQ(POINT2D::Tab_IsSameRing(kSquare.data(), 0, b.data(), 0), 0); // two empty tables
}

TEST_F(PolyRel, IsClockwise) {
    const Ring cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Ring ccw(cw.rbegin(), cw.rend());
    const Ring closedCw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {50, 50}};
    const Ring repeats = {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}, {10, 0}};
    const Ring spike = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {20, 0}, {10, 0}};
    const Ring flat = {{0, 0}, {0, 0}, {0, 0}};
    struct Case {
        const Ring* r;
        int expected;
    } cases[] = {{&cw, 1}, {&ccw, 0}, {&closedCw, 1}, {&repeats, 1}, {&spike, 1}, {&flat, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(POINT2D::Polygon_IsClockwise(c.r->data(), int(c.r->size())), c.expected);
    EXPECT_EQ(POINT2D::Polygon_IsClockwise(cw.data(), 2), 0);
}

TEST_F(PolyRel, ArePointsIn) {
    const Ring in = {{5, 5}, {1, 9}};
    const Ring onOutline = {{0, 5}, {10, 10}, {5, 0}, {5, 10}};
    const Ring out = {{5, 5}, {11, 5}};
    EXPECT_EQ(POINT2D::Polygon_ArePointsIn(kSquare.data(), 4, in.data(), 2), 1);
    EXPECT_EQ(POINT2D::Polygon_ArePointsIn(kSquare.data(), 4, onOutline.data(), 4), 1);
    EXPECT_EQ(POINT2D::Polygon_ArePointsIn(kSquare.data(), 4, out.data(), 2), 0);
    EXPECT_EQ(POINT2D::Polygon_ArePointsIn(kSquare.data(), 4, nullptr, 0), 1);
    EXPECT_EQ(POINT2D::Polygon_ArePointsIn(kSquare.data(), 2, in.data(), 2), 0);
}

// Whether a ring holds a point, asked through every form the callers use: a ring of whole
// units with a count, as a vector with the point in doubles and as a point, and in doubles.
bool Holds(const Ring& ring, double x, double y) {
    const bool counted = geom::RingHolds(ring.data(), int(ring.size()), x, y);
    EXPECT_EQ(geom::RingHolds(ring, x, y), counted);
    if (x == double(int32_t(x)) && y == double(int32_t(y))) {
        EXPECT_EQ(geom::RingHolds(ring, POINT2D{int32_t(x), int32_t(y)}), counted);
    }
    std::vector<POINT2DD> doubles;
    for (const POINT2D& p : ring)
        doubles.push_back({double(p.x), double(p.y)});
    EXPECT_EQ(geom::RingHolds(doubles, POINT2DD{x, y}), counted);
    return counted;
}

Ring Reversed(const Ring& ring) {
    return Ring(ring.rbegin(), ring.rend());
}

Ring Closed(const Ring& ring) {
    Ring closed = ring;
    closed.push_back(ring.front());
    return closed;
}

// Each case on a square, an L (concave) and a triangle (a slanted edge), each ring read both
// ways round and with its first point repeated at the end: the same answer every time.
TEST_F(PolyRel, RingHoldsPoints) {
    const Ring el = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    const Ring triangle = {{0, 0}, {10, 0}, {0, 10}};
    struct Case {
        const char* what;
        const Ring* ring;
        double x, y;
        bool held;
    };
    const Case cases[] = {
        {"inside", &kSquare, 5, 5, true},
        {"inside, off the units", &kSquare, 0.5, 9.75, true},
        {"outside to the left", &kSquare, -1, 5, false},
        {"outside to the right", &kSquare, 11, 5, false},
        {"outside above", &kSquare, 5, 11, false},
        {"outside level with an edge", &kSquare, 15, 0, false},
        {"on the left edge", &kSquare, 0, 5, true},
        {"on the lower edge", &kSquare, 5, 0, true},
        {"on the right edge", &kSquare, 10, 5, false},
        {"on the upper edge", &kSquare, 5, 10, false},
        {"at the lower left corner", &kSquare, 0, 0, true},
        {"at the lower right corner", &kSquare, 10, 0, false},
        {"at the upper right corner", &kSquare, 10, 10, false},
        {"at the upper left corner", &kSquare, 0, 10, false},
        {"in the L's foot", &el, 15, 5, true},
        {"in the L's leg", &el, 5, 15, true},
        {"in the L's notch", &el, 15, 15, false},
        {"on the notch's lower edge", &el, 15, 10, false},
        {"on the notch's left edge", &el, 10, 15, false},
        {"at the notch's inner corner", &el, 10, 10, false},
        {"level with the notch's corner, inside", &el, 5, 10, true},
        {"inside the triangle", &triangle, 4, 5, true},
        {"on the slanted edge", &triangle, 5, 5, false},
        {"just inside the slanted edge", &triangle, 4.999, 5, true},
        {"beyond the slanted edge", &triangle, 6, 5, false},
        {"on the triangle's lower edge", &triangle, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Holds(*c.ring, c.x, c.y), c.held);
        EXPECT_EQ(Holds(Reversed(*c.ring), c.x, c.y), c.held) << "the other way round";
        EXPECT_EQ(Holds(Closed(*c.ring), c.x, c.y), c.held) << "closed";
        EXPECT_EQ(Holds(Closed(Reversed(*c.ring)), c.x, c.y), c.held) << "closed, other way";
    }
}

// Fewer than three points enclose nothing; a null ring answers too.
TEST_F(PolyRel, RingOfFewerThanThreePointsHoldsNothing) {
    const Ring rings[] = {{}, {{5, 5}}, {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, {{0, 0}, {0, 10}}};
    for (const Ring& ring : rings)
        for (const auto& [x, y] : {std::pair{5.0, 5.0}, {0.0, 5.0}, {-1.0, 5.0}, {0.0, 0.0}})
            EXPECT_FALSE(Holds(ring, x, y)) << ring.size() << " points, (" << x << ", " << y << ")";
    EXPECT_FALSE(geom::RingHolds(nullptr, 4, 5, 5));
    EXPECT_FALSE(geom::RingHolds(kSquare.data(), -1, 5, 5));
}

// Over random rings of whole units (concave, crossing themselves, with repeated points), every
// point of the grid, on the outline or not, answers as the same point moved a little up and
// then right, which lies on no edge.
TEST_F(PolyRel, RingHoldsAPointOnTheOutlineAsMovedUpAndRight) {
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> coord(-6, 6), size(3, 8);
    for (int round = 0; round < 300; ++round) {
        Ring ring(size_t(size(rng)));
        for (POINT2D& p : ring)
            p = {coord(rng), coord(rng)};
        for (int x = -7; x <= 7; ++x)
            for (int y = -7; y <= 7; ++y)
                ASSERT_EQ(Holds(ring, x, y), Holds(ring, x + 1e-3, y + 1e-7))
                    << "round " << round << ", (" << x << ", " << y << ")";
    }
}

TEST_F(PolyRel, SimplifyRemovesCollinearAndSpikes) {
    const Ring r = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}};
    EXPECT_EQ(POINT2D::Polygon_Simplify(r.data(), int(r.size()), &list), 1);
    EXPECT_EQ(Items(), (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    list.Clear();
    const Ring spike = {{0, 0}, {10, 0}, {20, 5}, {10, 0}, {10, 10}};
    EXPECT_EQ(POINT2D::Polygon_Simplify(spike.data(), int(spike.size()), &list), 1);
    EXPECT_EQ(Items(), (Ring{{0, 0}, {10, 0}, {10, 10}}));
    list.Clear();
    const Ring allSame = {{3, 3}, {3, 3}, {3, 3}};
    EXPECT_EQ(POINT2D::Polygon_Simplify(allSame.data(), 3, &list), 1);
    EXPECT_EQ(list.count, 0);
}

TEST_F(PolyRel, VertexNearPoint) {
    POINT2D best{1000, 1000};
    const POINT2D p{9, 1};
    EXPECT_EQ(POINT2D::Polygon_GetVertexNearPoint(kSquare.data(), 4, &p, &best, 3), 1);
    EXPECT_EQ(best, (POINT2D{10, 0}));
    const POINT2D far{50, 50};
    EXPECT_EQ(POINT2D::Polygon_GetVertexNearPoint(kSquare.data(), 4, &far, &best, 3), -1);
    const POINT2D mid{5, 1}; // near the outline, no vertex within tol
    EXPECT_EQ(POINT2D::Polygon_GetVertexNearPoint(kSquare.data(), 4, &mid, &best, 3), -1);
}

TEST_F(PolyRel, EdgeNearestAngleFoldsDirections) {
    // Edges: 3->0 runs down, 0->1 right, 1->2 up, 2->3 left.
    EXPECT_EQ(POINT2D::Polygon_GetEdgeNearestAngle(kSquare.data(), 4, 0.1), 0);
    EXPECT_EQ(POINT2D::Polygon_GetEdgeNearestAngle(kSquare.data(), 4, kPi + 0.1), 0);
    EXPECT_EQ(POINT2D::Polygon_GetEdgeNearestAngle(kSquare.data(), 4, -kPi / 2), 3);
    EXPECT_EQ(POINT2D::Polygon_GetEdgeNearestAngle(kSquare.data(), 4, kPi / 2 - 0.2), 3);
    const Ring flat = {{1, 1}, {1, 1}};
    EXPECT_EQ(POINT2D::Polygon_GetEdgeNearestAngle(flat.data(), 2, 0.0), -1);
}

} // namespace
