// Rectangles: window conversion, overlap and containment, extension, zoom, bounds.
#include "engine/geometry/rect2d.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace {

// Exact equality on the four bounds. EXPECT_RECT wraps it in EXPECT_TRUE, so a failing check
// reports the expression and not which bound differs.
bool Same(const RECT2D& a, const RECT2D& b) {
    return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}
#define EXPECT_RECT(r, a, b, c, d) EXPECT_TRUE(Same((r), RECT2D{a, b, c, d}))

class Rect2D : public GeometryTest {};

// ToRect writes ymax into top and ymin into bottom, so the RECT is upright for a y-up plan.
// FromRect undoes the swap, and the round trip ends at the starting bounds.
TEST_F(Rect2D, WindowRectSwapsTheYBounds) {
    const RECT2D r{0, 0, 100, 50};
    RECT w;
    r.ToRect(&w);
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.top, 50);
    EXPECT_EQ(w.right, 100);
    EXPECT_EQ(w.bottom, 0);
    RECT2D back{};
    back.FromRect(&w);
    EXPECT_RECT(back, 0, 0, 100, 50);
}

// Comparing opposite sides alone would accept the last case (0 < 5 and 5 < 10). The common part
// decides: its width is min(10, 5) - max(0, 5) = 0, so the answer is 0.
TEST_F(Rect2D, OverlapNeedsPositiveWidthAndHeight) {
    struct Case {
        RECT2D a, b;
        int expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0}, // touching sides
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0}, {{0, 0, 10, 10}, {9, 9, 20, 20}, 1},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 1},    {{0, 0, 10, 10}, {11, 0, 20, 10}, 0},
        {{0, 0, 10, 10}, {5, 5, 5, 20}, 0}, // a line has no width
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RECT2D::Intersects(&c.a, &c.b), c.expected);
        // The swapped call pins down that the order of the two rectangles does not matter.
        EXPECT_EQ(RECT2D::Intersects(&c.b, &c.a), c.expected);
    }
}

TEST_F(Rect2D, Containment) {
    // Bounds are inclusive: inner shares xmax = 10 with r and still counts as inside, while wide
    // sticks out by exactly 1 on the left.
    const RECT2D r{0, 0, 10, 10}, inner{2, 2, 10, 8}, wide{-1, 0, 10, 10};
    EXPECT_EQ(r.IsInside(&r), 1);
    EXPECT_EQ(inner.IsInside(&r), 1);
    EXPECT_EQ(wide.IsInside(&r), 0);
    EXPECT_EQ(wide.IsInsideWithTolerance(&r, 1), 1);
    EXPECT_EQ(wide.IsInsideWithTolerance(&r, 0), 0);
    // With tolerance INT32_MAX the left limit is 0 - INT32_MAX = INT32_MIN + 1, just reached. The
    // right limit, 10 + INT32_MAX, does not fit in 32 bits.
    const RECT2D big{INT32_MIN + 1, 0, INT32_MAX, 10};
    EXPECT_EQ(big.IsInsideWithTolerance(&r, INT32_MAX), 1); // widening does not overflow
}

TEST_F(Rect2D, UnionExtendSizes) {
    const RECT2D a{0, 0, 10, 10}, b{-5, 3, 4, 20};
    RECT2D u{};
    u.Union(&a, &b);
    EXPECT_RECT(u, -5, 0, 10, 20);
    RECT2D r{0, 0, 10, 10};
    // Without a point the rectangle grows in place, by 2 on both x sides and 3 on both y sides.
    r.Extend(nullptr, 2, 3);
    EXPECT_RECT(r, -2, -3, 12, 13);
    const POINT2D p{50, 0};
    // The point with its margin covers x 49..51 and y -1..1, so xmax alone has to move.
    r.Extend(&p, 1, 1);
    EXPECT_RECT(r, -2, -3, 51, 13);
    POINT2D size;
    (RECT2D{0, 0, 0, 0}).GetSize(&size);
    // Sizes count both end units: 0 - 0 + 1 = 1. SetSize inverts this from the minimum corner,
    // giving xmax = -2 + 1 - 1 = -2.
    EXPECT_EQ(size, (POINT2D{1, 1}));
    r.SetSize(&size);
    EXPECT_RECT(r, -2, -3, -2, -3);
}

TEST_F(Rect2D, EmptyBoundsAreRepairedByUnionAndExtend) {
    RECT2D r{};
    // Reversed limits mark an empty rectangle: the first min or max against a real value replaces
    // them.
    r.SetFromPoints(nullptr, 0);
    EXPECT_RECT(r, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    const POINT2D p{3, -4};
    RECT2D e = r;
    e.Extend(&p, 0, 0);
    EXPECT_RECT(e, 3, -4, 3, -4);
    const RECT2D other{1, 1, 2, 2};
    RECT2D u{};
    u.Union(&r, &other);
    EXPECT_RECT(u, 1, 1, 2, 2);
    const POINT2D pts[3] = {{5, 1}, {-2, 7}, {0, 0}};
    r.SetFromPoints(pts, 3);
    EXPECT_RECT(r, -2, 0, 5, 7);
}

TEST_F(Rect2D, PointsAgainstTheRectangle) {
    const RECT2D r{0, 0, 10, 10};
    struct Case {
        POINT2D p;
        // 1 is strictly inside, 0 on the border, -1 outside.
        int where;
    } cases[] = {{{0, 0}, 0}, {{10, 5}, 0}, {{5, 5}, 1}, {{11, 5}, -1}, {{5, -1}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(r.LocatePoint2D(&c.p), c.where) << c.p;
    const POINT2D in[2] = {{0, 0}, {10, 10}}, out[2] = {{0, 0}, {10, 11}};
    EXPECT_EQ(r.ArePoint2DIn(in, 2), 1);
    EXPECT_EQ(r.ArePoint2DIn(out, 2), 0);
    // With a count of zero no point can fail, so the answer is 1.
    EXPECT_EQ(r.ArePoint2DIn(out, 0), 1);
    POINT2D poly[4];
    r.ToPolygon(poly);
    EXPECT_EQ(poly[1], (POINT2D{0, 10}));
    EXPECT_EQ(poly[3], (POINT2D{10, 0}));
    POINT2D near;
    const POINT2D right{6, 5}, middle{5, 5};
    r.GetNearestPoint2D(&right, &near);
    EXPECT_EQ(near, (POINT2D{10, 0})); // 5 < 6 on x; 5 is not < 5 on y
    r.GetNearestPoint2D(&middle, &near);
    EXPECT_EQ(near, (POINT2D{0, 0}));
}

TEST_F(Rect2D, ZoomAboutAFixedPoint) {
    RECT2D r{};
    r.SetZoomAroundPoint(200, 100, 50, 50, 0, 0, 0); // s = 1: unchanged
    EXPECT_RECT(r, -50, 0, 150, 100);
    // Start from 50 ± 100 by 50 ± 50; s = 1/2 about (50, 50) leaves 50 ± 50 by 50 ± 25.
    r.SetZoomAroundPoint(200, 100, 50, 50, 50, 50, 100); // in, about the centre: half size
    EXPECT_RECT(r, 0, 25, 100, 75);
    r.SetZoomAroundPoint(200, 100, 50, 50, 50, 50, -100); // out: double size
    EXPECT_RECT(r, -150, -50, 250, 150);
    // Unzoomed, the window is 0..200 by -50..50. Halving the distances from (0, 0) keeps the left
    // edge at 0 and moves the right one to 100.
    r.SetZoomAroundPoint(200, 100, 100, 0, 0, 0, 100); // the fixed point stays in place
    EXPECT_RECT(r, 0, -25, 100, 25);
}

TEST_F(Rect2D, ClampAndFloatBounds) {
    RECT2D r{-500, -20, 30, 900};
    r.Clamp(100);
    EXPECT_RECT(r, -100, -20, 30, 100);
    POINT2DF box[2];
    // An empty set leaves reversed limits; the upper bound starts at -FLT_MAX because FLT_MIN is a
    // positive number.
    POINT2DF_GetBounds(box, nullptr, 0);
    EXPECT_EQ(box[0].x, FLT_MAX);
    EXPECT_EQ(box[1].y, -FLT_MAX);
    const POINT2DF pts[2] = {{1.5f, -2.0f}, {-3.0f, 4.0f}};
    POINT2DF_GetBounds(box, pts, 2);
    EXPECT_EQ(box[0].x, -3.0f);
    EXPECT_EQ(box[0].y, -2.0f);
    EXPECT_EQ(box[1].x, 1.5f);
    EXPECT_EQ(box[1].y, 4.0f);
}

} // namespace
