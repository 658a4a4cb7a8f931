// Polygon booleans and interference on many rectangle pairs (touching at corners, sharing
// sides, overlapping, nested, apart) and stepped outlines, each ring given clockwise and
// counter-clockwise from any start point, checked against the Clipper library's areas.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/polybool.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<POINT2D>;

// Twice the signed area, positive for counter-clockwise rings.
int64_t TwiceArea(const Ring& r) {
    int64_t s = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const POINT2D& a = r[i];
        const POINT2D& b = r[(i + 1) % r.size()];
        s += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    return s;
}

// A rectangle from its corners, running the given way, starting at corner `start`.
Ring Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool clockwise, int start) {
    Ring ccw = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Ring r;
    for (int k = 0; k < 4; ++k)
        r.push_back(ccw[(start + (clockwise ? 4 - k : k)) % 4]);
    return r;
}

ClipperLib::Path ToPath(const Ring& r) {
    ClipperLib::Path p;
    for (const POINT2D& q : r)
        p.push_back(ClipperLib::IntPoint(q.x, q.y));
    return p;
}

// Twice the area of a Clipper operation on the rings (holes count negative).
int64_t OracleArea(const std::vector<Ring>& subject, const std::vector<Ring>& clip,
                   ClipperLib::ClipType type) {
    ClipperLib::Clipper c;
    for (const Ring& r : subject)
        c.AddPath(ToPath(r), ClipperLib::ptSubject, true);
    for (const Ring& r : clip)
        c.AddPath(ToPath(r), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double a = 0;
    for (const ClipperLib::Path& p : out)
        a += ClipperLib::Area(p);
    return int64_t(std::llround(2 * a));
}

class PolyBoolOracle : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        out.Create(4, int(sizeof(POINT2D)), 16);
        list.Create(8, int(sizeof(POINT2D)));
    }
    void TearDown() override {
        out.Destroy();
        list.Destroy();
        GeometryTest::TearDown();
    }
    std::vector<Ring> Rings() const {
        std::vector<Ring> r;
        for (int c = 0; c < out.clusters.count; ++c) {
            int32_t n = 0;
            const auto* p = static_cast<const POINT2D*>(out.UseCluster(c, &n));
            r.emplace_back(p, p + n);
        }
        return r;
    }
    // Twice the signed area of the result, checked to run as `sense` (1 counter-clockwise,
    // -1 clockwise) where it holds any area.
    int64_t Bool(const Ring& a, const Ring& b, int flags, int sense) {
        out.Clear();
        EXPECT_EQ(
            POINT2D::Polygon_Boolean(a.data(), int(a.size()), b.data(), int(b.size()), &out, flags),
            1);
        int64_t s = 0;
        for (const Ring& r : Rings()) {
            EXPECT_GE(r.size(), 3u);
            s += TwiceArea(r);
        }
        EXPECT_GE(s * sense, 0) << "the result runs against its polygon";
        return s * sense;
    }
    VLIST out;
    LIST list;
};

struct Box {
    int32_t x0, y0, x1, y1;
};

// Corners on a coarse grid, so that sides often coincide and corners often touch.
Box RandomBox(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    const int x0 = pick(0, 5), y0 = pick(0, 5);
    const int x1 = pick(x0 + 1, 6), y1 = pick(y0 + 1, 6);
    return Box{x0 * 10, y0 * 10, x1 * 10, y1 * 10};
}

TEST_F(PolyBoolOracle, RectanglePairsInBothOrientations) {
    std::mt19937 rng(17);
    int touching = 0, sharing = 0, nested = 0, apart = 0, overlapping = 0;
    for (int round = 0; round < 1500; ++round) {
        const Box p = RandomBox(rng), q = RandomBox(rng);
        const Ring base[2] = {Rect(p.x0, p.y0, p.x1, p.y1, false, 0),
                              Rect(q.x0, q.y0, q.x1, q.y1, false, 0)};
        const int64_t uni = OracleArea({base[0]}, {base[1]}, ClipperLib::ctUnion);
        const int64_t inter = OracleArea({base[0]}, {base[1]}, ClipperLib::ctIntersection);
        const int64_t aMinusB = OracleArea({base[0]}, {base[1]}, ClipperLib::ctDifference);
        const int64_t bMinusA = OracleArea({base[1]}, {base[0]}, ClipperLib::ctDifference);
        const bool boxesMeet = p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1;
        if (inter > 0 && (aMinusB == 0 || bMinusA == 0))
            ++nested;
        else if (inter > 0)
            ++overlapping;
        else if (!boxesMeet)
            ++apart;
        else if ((p.x0 == q.x1 || q.x0 == p.x1) != (p.y0 == q.y1 || q.y0 == p.y1))
            ++sharing;
        else
            ++touching;

        // Each ring both ways, from a random start point.
        for (int way = 0; way < 4; ++way) {
            const bool cwA = way & 1, cwB = way & 2;
            const Ring a = Rect(p.x0, p.y0, p.x1, p.y1, cwA, int(rng() % 4));
            const Ring b = Rect(q.x0, q.y0, q.x1, q.y1, cwB, int(rng() % 4));
            const int sa = cwA ? -1 : 1, sb = cwB ? -1 : 1;
            SCOPED_TRACE(::testing::Message()
                         << "round " << round << " a " << ::testing::PrintToString(a) << " b "
                         << ::testing::PrintToString(b));
            EXPECT_EQ(Bool(a, b, kPolyUnion, sa), uni);
            EXPECT_EQ(Bool(a, b, kPolyIntersection, sa), inter);
            EXPECT_EQ(Bool(a, b, kPolySecondMinusFirst, sb), bMinusA);
            EXPECT_EQ(Bool(a, b, kPolyReverseSecond, sa), aMinusB);
            // Without flag 8, a second ring running against the first asks for the same.
            if (cwA != cwB) {
                EXPECT_EQ(Bool(a, b, 0, sa), aMinusB);
            }

            const int rel = POINT2D::Polygon_Interference(a.data(), 4, b.data(), 4, 1);
            EXPECT_EQ(rel != 0, inter > 0) << rel;
            if (rel == 2) {
                EXPECT_EQ(aMinusB, 0);
            } else if (rel == 3) {
                EXPECT_EQ(bMinusA, 0);
            }

            // One closed ring into a list; a list left as it was when nothing overlaps.
            list.Clear();
            EXPECT_EQ(POINT2D::Polygon_Intersection(a.data(), 4, b.data(), 4, &list), 1);
            const auto* lp = static_cast<const POINT2D*>(list.UseItems());
            const Ring got = lp ? Ring(lp, lp + list.count) : Ring{};
            EXPECT_EQ(TwiceArea(got) * sa, inter);
        }
    }
    // Every kind of pair came up often.
    EXPECT_GT(touching, 20);
    EXPECT_GT(sharing, 50);
    EXPECT_GT(nested, 50);
    EXPECT_GT(apart, 50);
    EXPECT_GT(overlapping, 50);
}

// A region of an outline and a hole clips rectangles: every ring given either way.
TEST_F(PolyBoolOracle, ClipToRegionInBothOrientations) {
    std::mt19937 rng(29);
    VLIST region;
    region.Create(4, int(sizeof(POINT2D)), 8);
    for (int round = 0; round < 400; ++round) {
        const Box o{0, 0, 60, 60};
        Box h = RandomBox(rng);
        h = Box{h.x0 / 2 + 10, h.y0 / 2 + 10, h.x1 / 2 + 10, h.y1 / 2 + 10}; // inside o
        Box q = RandomBox(rng);
        q = Box{q.x0 * 3 / 2 - 10, q.y0 * 3 / 2 - 10, q.x1 * 3 / 2 - 10, q.y1 * 3 / 2 - 10};
        const int64_t expected = OracleArea(
            {Rect(q.x0, q.y0, q.x1, q.y1, false, 0)},
            {Rect(o.x0, o.y0, o.x1, o.y1, false, 0), Rect(h.x0, h.y0, h.x1, h.y1, false, 0)},
            ClipperLib::ctIntersection);
        for (int way = 0; way < 8; ++way) {
            const Ring outline = Rect(o.x0, o.y0, o.x1, o.y1, way & 1, int(rng() % 4));
            const Ring hole = Rect(h.x0, h.y0, h.x1, h.y1, way & 2, int(rng() % 4));
            const Ring rect = Rect(q.x0, q.y0, q.x1, q.y1, way & 4, int(rng() % 4));
            SCOPED_TRACE(::testing::Message() << "round " << round << " way " << way);
            region.Clear();
            region.AddCluster(outline.data(), 4);
            region.AddCluster(hole.data(), 4);
            out.Clear();
            EXPECT_EQ(POINT2D_ClipToRegion(&region, rect.data(), 4, 1, &out, 0), 1);
            int64_t s = 0;
            for (const Ring& r : Rings())
                s += TwiceArea(r);
            // The pieces run as the region's outline runs.
            EXPECT_EQ(s * ((way & 1) ? -1 : 1), expected);
        }
    }
    region.Destroy();
}

} // namespace

namespace {

// Path clipping counts crossings behind each segment's start, so the way the clipping
// polygon runs must not change a piece.
TEST_F(PolyBoolOracle, PathClipIgnoresTheWayThePolygonRuns) {
    std::mt19937 rng(41);
    for (int round = 0; round < 1500; ++round) {
        const Box p = RandomBox(rng), q = RandomBox(rng);
        const Ring a = Rect(p.x0, p.y0, p.x1, p.y1, false, int(rng() % 4));
        const Ring ra(a.rbegin(), a.rend());
        const Ring path = Rect(q.x0, q.y0, q.x1, q.y1, rng() % 2, int(rng() % 4));
        for (int mode : {0, 2, 4, 6})
            for (int closed : {0, 1}) {
                SCOPED_TRACE(::testing::Message()
                             << "round " << round << " mode " << mode << " closed " << closed);
                out.Clear();
                ASSERT_EQ(
                    POINT2D::Path_ClipByPolygon(a.data(), 4, path.data(), 4, closed, &out, mode),
                    1);
                const auto forward = Rings();
                out.Clear();
                ASSERT_EQ(
                    POINT2D::Path_ClipByPolygon(ra.data(), 4, path.data(), 4, closed, &out, mode),
                    1);
                EXPECT_EQ(Rings(), forward);
            }
    }
}

} // namespace

namespace {

// Stepped outlines on a 10-unit grid, stepped above and below: many sides of two of them
// share lines, running both ways, and every crossing lies on the grid, so the areas match
// exactly. Each ring runs either way, from any start.
Ring SteppedRoom(std::mt19937& rng, int steps, int32_t dx, int32_t dy) {
    std::vector<int32_t> top(static_cast<size_t>(steps)), bottom(static_cast<size_t>(steps));
    for (size_t s = 0; s < size_t(steps); ++s) {
        top[s] = int32_t(1 + rng() % 4) * 10;
        bottom[s] = -int32_t(rng() % 3) * 10;
    }
    Ring r{{dx, dy + bottom[0]}};
    for (int s = 0; s < steps; ++s) {
        r.push_back({dx + s * 10, dy + top[size_t(s)]});
        r.push_back({dx + (s + 1) * 10, dy + top[size_t(s)]});
    }
    for (int s = steps - 1; s >= 0; --s) {
        r.push_back({dx + (s + 1) * 10, dy + bottom[size_t(s)]});
        r.push_back({dx + s * 10, dy + bottom[size_t(s)]});
    }
    r.pop_back();
    if (rng() % 2) std::reverse(r.begin(), r.end());
    std::rotate(r.begin(), r.begin() + long(rng() % r.size()), r.end());
    return r;
}

TEST_F(PolyBoolOracle, SteppedRoomsInBothOrientations) {
    std::mt19937 rng(11);
    for (int round = 0; round < 1000; ++round) {
        const int steps = 1 + int(rng() % 5);
        const Ring a = SteppedRoom(rng, steps, 0, 0);
        const Ring b =
            SteppedRoom(rng, steps, (int32_t(rng() % 7) - 3) * 10, (int32_t(rng() % 5) - 2) * 10);
        const int sa = TwiceArea(a) > 0 ? 1 : -1, sb = TwiceArea(b) > 0 ? 1 : -1;
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " a " << ::testing::PrintToString(a) << " b "
                     << ::testing::PrintToString(b));
        const int64_t inter = OracleArea({a}, {b}, ClipperLib::ctIntersection);
        ASSERT_EQ(Bool(a, b, kPolyUnion, sa), OracleArea({a}, {b}, ClipperLib::ctUnion));
        ASSERT_EQ(Bool(a, b, kPolyIntersection, sa), inter);
        ASSERT_EQ(Bool(a, b, kPolySecondMinusFirst, sb),
                  OracleArea({b}, {a}, ClipperLib::ctDifference));
        ASSERT_EQ(Bool(a, b, kPolyReverseSecond, sa),
                  OracleArea({a}, {b}, ClipperLib::ctDifference));
        ASSERT_EQ(
            POINT2D::Polygon_Interference(a.data(), int(a.size()), b.data(), int(b.size()), 1) != 0,
            inter > 0);
    }
}

} // namespace
