// Plane points: rounding, rotations with their caches, nearness, point in polygon, line
// intersections, table builders and segment lists.
#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Keeps no state of its own; it gives the plane point tests their suite name.
class Point2D : public GeometryTest {};

TEST_F(Point2D, DoublesRoundHalfAwayFromZero) {
    // The halves tell this rounding from rounding to even, which would turn 2.5 into 2. A NaN
    // becomes 0 in its own coordinate and leaves the other one alone.
    struct Case {
        double x, y;
        POINT2D expected;
    } cases[] = {
        {2.5, -2.5, {3, -3}},
        {-0.4, 0.49, {0, 0}},
        {-0.5, 0.5, {-1, 1}},
        {1.4999999, -1.4999999, {1, -1}},
        {-2147483648.0, 2147483647.0, {INT32_MIN, INT32_MAX}},
        {1e12, -1e12, {INT32_MAX, INT32_MIN}}, // saturated, never undefined
        {NAN, 7.0, {0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The result starts at 99, so a coordinate that was never written can't pass for an
        // expected 0.
        POINT2D out{99, 99};
        POINT2DD{c.x, c.y}.ToPoint2D(&out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(Point2D, RotateMoveRoundsThenMoves) {
    POINT2D pts[2] = {{10, 0}, {-7, 5}};
    // Source and destination are the same table here, which the routine has to allow.
    PT219(pts, 2, pts, 3, -4, 0.0); // angle 0 only moves
    EXPECT_EQ(pts[0], (POINT2D{13, -4}));
    EXPECT_EQ(pts[1], (POINT2D{-4, 1}));

    POINT2D p{10, 0}, q;
    // A positive angle turns from the x axis toward the y axis. The cosine of pi/2 is not exactly
    // zero in floating point, and rounding to whole units removes the remainder.
    PT219(&p, 1, &q, 0, 0, kPi / 2);
    EXPECT_EQ(q, (POINT2D{0, 10}));
    PT218(&p, 1, &q, kPi);
    EXPECT_EQ(q, (POINT2D{-10, 0}));
    // (1, 1) turned by pi/4 is (0, 1.414...): rounded to (0, 1) before the move.
    POINT2D r{1, 1};
    PT219(&r, 1, &r, 100, 100, kPi / 4);
    EXPECT_EQ(r, (POINT2D{100, 101}));
}

TEST_F(Point2D, CachedTurnsGiveTheSameResultWhateverCameBefore) {
    const POINT2D p{12345, -6789};
    POINT2D first, again, other;
    PT219(&p, 1, &first, 5, 5, 0.3);
    PT219(&p, 1, &other, 5, 5, 1.1);
    PT218(&p, 1, &other, 0.3);
    PT219(&p, 1, &again, 5, 5, 0.3);
    EXPECT_EQ(first, again);
    // Emptying the caches must not change a result either. It also prepares the slot checks below:
    // after this reset only PT219 is called, so the slot of PT218 still holds 0.
    geom::ResetTrigCaches();
    PT219(&p, 1, &again, 5, 5, 0.3);
    EXPECT_EQ(first, again);
    EXPECT_EQ(geom::Caches().rotateMove2D.angle, 0.3);
    EXPECT_EQ(geom::Caches().rotate2D.angle, 0.0); // each routine keeps its own slot
}

TEST_F(Point2D, MirrorRotateMoveNegatesTurnsMovesAndReverses) {
    const POINT2D src[3] = {{1, 2}, {3, 4}, {5, 6}};
    POINT2D dst[3];
    // The two flags before the angle negate x and y, and the last one reverses the order. With x
    // negated, (1, 2) becomes (-1, 2) and moves by (10, 20) to (9, 22).
    POINT2D::Tab_MirrorRotateMove(src, 3, dst, 1, 0, 0.0, 10, 20, 0);
    EXPECT_EQ(dst[0], (POINT2D{9, 22}));
    EXPECT_EQ(dst[2], (POINT2D{5, 26}));
    POINT2D::Tab_MirrorRotateMove(src, 3, dst, 0, 1, kPi / 2, 0, 0, 1);
    // (x, -y) turned by pi/2 is (y, x); then the order is reversed.
    EXPECT_EQ(dst[0], (POINT2D{6, 5}));
    EXPECT_EQ(dst[2], (POINT2D{2, 1}));
}

TEST_F(Point2D, ReverseMoveScaleAndCopies) {
    POINT2D pts[5] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    // The result is the number of swaps: five points take two, and the middle one stays in place.
    EXPECT_EQ(PTN17(pts, 5, pts), 2);
    EXPECT_EQ(pts[0], (POINT2D{5, 5}));
    EXPECT_EQ(pts[2], (POINT2D{3, 3}));
    EXPECT_EQ(pts[4], (POINT2D{1, 1}));
    // The steps of this test build on each other. After the reversal the first point is (5, 5), so
    // the move by (-5, 1) puts it at (0, 6), and the last goes from (1, 1) to (-4, 2).
    PT211(pts, 5, pts, -5, 1);
    EXPECT_EQ(pts[0], (POINT2D{0, 6}));
    POINT2D::Tab_Scale(pts, 5, nullptr); // nothing without a factor
    EXPECT_EQ(pts[4], (POINT2D{-4, 2}));
    const double half = 0.5;
    POINT2D::Tab_Scale(pts, 5, &half);
    EXPECT_EQ(pts[4], (POINT2D{-2, 1}));
    EXPECT_EQ(pts[3], (POINT2D{-2, 2})); // (-1.5, 1.5) rounds away from zero
    POINT w[5];
    // The trip through POINT and back has to keep every byte, which memcmp checks over the whole
    // table.
    POINT2D::Tab_ToPoints(pts, 5, w);
    POINT2D back[5];
    POINT2D::Tab_FromPoint(back, 5, w);
    EXPECT_EQ(std::memcmp(back, pts, sizeof pts), 0);
}

TEST_F(Point2D, LoopsAndPackedPadding) {
    const POINT2D looped[3] = {{1, 1}, {5, 1}, {1, 1}};
    // A path is looped when its last point equals its first, so the count decides: the same table
    // cut to two points is open.
    EXPECT_EQ(POINT2D::Tab_IsLooped(looped, 3), 1);
    EXPECT_EQ(POINT2D::Tab_IsLooped(looped, 2), 0);
    EXPECT_EQ(POINT2D::Tab_IsLooped(looped, 0), 0);
    const PACKPOINT2D same[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    // Repeats of the last point at the end of a packed table are padding. One copy counts as used,
    // so four equal points count as 1 and an empty table as 0.
    EXPECT_EQ(PACKPOINT2D::Tab_CountUsed(same, 4), 1);
    const PACKPOINT2D padded[4] = {{0, 0}, {9, 0}, {9, 9}, {9, 9}};
    EXPECT_EQ(PACKPOINT2D::Tab_CountUsed(padded, 4), 3);
    EXPECT_EQ(PACKPOINT2D::Tab_CountUsed(padded, 0), 0);
}

TEST_F(Point2D, DistancesAndLengths) {
    const POINT2D a{3, 4}, b{0, 0};
    // A null point stands for the origin, which is why both calls give 5.
    EXPECT_DOUBLE_EQ(a.GetDistanceTo(nullptr), 5.0);
    EXPECT_DOUBLE_EQ(a.GetDistanceTo(&b), 5.0);
    POINT2D p{3, 4};
    // The point slides along its ray from the origin: its length 5 becomes 10, so both coordinates
    // double.
    p.SetDistance(10);
    EXPECT_EQ(p, (POINT2D{6, 8}));
    POINT2D q{13, 14};
    const POINT2D c{10, 10};
    // The same scaling about a centre: the offset (3, 4) becomes (6, 8) and is added to (10, 10).
    q.SetDistanceTo(&c, 10);
    EXPECT_EQ(q, (POINT2D{16, 18}));
    POINT2DD t{1e-7, 0};
    // The result is the length before scaling. Callers can tell from it that a short vector was
    // not brought to length 1.
    EXPECT_DOUBLE_EQ(t.Normalize(), 1e-7); // too short: kept as it is
    EXPECT_EQ(t.x, 1e-7);
    POINT2DD u{0, -4};
    EXPECT_DOUBLE_EQ(u.Normalize(), 4.0);
    EXPECT_EQ(u.y, -1.0);
    POINT2DD v{5, 5};
    const POINT2DD centre{2, 1};
    v.SetDistanceTo(&centre, 10);
    EXPECT_NEAR(v.x, 8.0, 1e-12);
    EXPECT_NEAR(v.y, 9.0, 1e-12);
}

TEST_F(Point2D, ProjectionsAndPointsAtDistance) {
    const POINT2D a{0, 0}, b{10, 0};
    POINT2D p{3, 4};
    // The result is the distance along a-b from a to the foot of the point, here 3. Without a
    // direction it is 0.
    EXPECT_DOUBLE_EQ(p.Projection(&a, &b), 3.0);
    EXPECT_EQ(p.Projection(&a, &a), 0.0);
    // The return value tells whether the point was moved. With both ends equal it is 0 and the
    // point stays.
    EXPECT_EQ(p.ProjectOnVector(&a, &a), 0);
    EXPECT_EQ(p, (POINT2D{3, 4}));
    EXPECT_EQ(p.ProjectOnVector(&a, &b), 1);
    EXPECT_EQ(p, (POINT2D{3, 0}));

    // The two ways of putting a point at a distance round differently across zero:
    // the offset -1.5 rounds to -2 before it is added to 2, the sum 0.5 rounds to 1.
    const POINT2D from{2, 0};
    POINT2D to{-10, 0}, out{};
    out.SetOnVectorAtDistance(&from, &to, 1.5);
    EXPECT_EQ(out, (POINT2D{1, 0}));
    PTSSL1(&from, &to, 1.5);
    EXPECT_EQ(to, (POINT2D{0, 0}));
    POINT2D same = from;
    PTSSL1(&from, &same, 5); // no direction: nothing
    EXPECT_EQ(same, from);
    // Without a direction this one gives the start point itself.
    out.SetOnVectorAtDistance(&from, &from, 5);
    EXPECT_EQ(out, from);
}

TEST_F(Point2D, AnglesAreInZeroToTwoPi) {
    // An angle below the x axis is brought into range by a full turn: -pi/2 becomes 3*pi/2. The
    // zero vector has angle 0.
    EXPECT_DOUBLE_EQ((POINT2D{0, -1}).GetAngle(), 3 * kPi / 2);
    EXPECT_EQ((POINT2D{0, 0}).GetAngle(), 0.0);
    const POINT2D o{5, 5}, up{5, 9};
    EXPECT_DOUBLE_EQ(o.GetAngleTo(&up), kPi / 2);
    const POINT2D a{1, 0}, b{0, 0}, c{0, 1};
    // The angle at the middle point is measured from the first arm to the second in the positive
    // sense, so swapping the arms gives the rest of the full turn.
    EXPECT_DOUBLE_EQ(PTN2(&a, &b, &c), kPi / 2);
    EXPECT_DOUBLE_EQ(PTN2(&c, &b, &a), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ((POINT2DD{-1, 0}).GetAngle(), kPi);
    const POINT2DD d0{0, 0}, d1{1, -1};
    EXPECT_DOUBLE_EQ(d0.GetAngleTo(&d1), 7 * kPi / 4);
}

TEST_F(Point2D, SideTestsAreExactForFullRangeCoordinates) {
    const POINT2D a{0, 0}, b{10, 0};
    // With y pointing up, left of the direction a to b is 1 and right is -1. The test uses the
    // whole line, so (50, 0) beyond b still counts as on it.
    EXPECT_EQ((POINT2D{5, 1}).IsOnTheLeftOfVector(&a, &b), 1);
    EXPECT_EQ((POINT2D{5, -1}).IsOnTheLeftOfVector(&a, &b), -1);
    EXPECT_EQ((POINT2D{50, 0}).IsOnTheLeftOfVector(&a, &b), 0);
    // Products of these differences need 64 bits and more: only exact arithmetic sees
    // the midpoint on the line and the point one unit above it on the left.
    const POINT2D far1{-2147483647, -2147483645}, far2{2147483647, 2147483645};
    // Both products of the side test are near 9.2e18 and cancel exactly at the midpoint. One unit
    // in y leaves a difference of 4294967294, and its sign is the answer.
    EXPECT_EQ((POINT2D{0, 0}).IsOnTheLeftOfVector(&far1, &far2), 0);
    EXPECT_EQ((POINT2D{0, 1}).IsOnTheLeftOfVector(&far1, &far2), 1);
    EXPECT_EQ((POINT2D{0, -1}).IsOnTheLeftOfLine(far1.x, far1.y, far2.x, far2.y), -1);
    EXPECT_EQ((POINT2DD{5, 1}).IsOnTheLeftOfVector(0, 0, 10, 0), 1);
    EXPECT_EQ((POINT2DD{5, -1}).IsOnTheLeftOfVector(0, 0, 10, 0), -1);
    EXPECT_EQ((POINT2DD{-5, 0}).IsOnTheLeftOfVector(0, 0, 10, 0), 0);
}

TEST_F(Point2D, NearnessTests) {
    const POINT2D p{10, 10};
    const POINT2D same{10, 10}, next{11, 10}, corner{13, 7};
    // A tolerance of 0 accepts equal points alone.
    EXPECT_EQ(PT26(&same, &p, 0), 1);
    EXPECT_EQ(PT26(&next, &p, 0), 0);
    EXPECT_EQ(PT26(&corner, &p, 3), 1); // a square neighbourhood, bounds included
    EXPECT_EQ(PT26(&corner, &p, 2), 0);

    const POINT2D a{0, 0}, b{5, 0}, c{0, 5};
    // Asks whether the first point is nearer to the second than the third is. Both are 5 away
    // here, and a tie answers 0.
    EXPECT_EQ(PT27(&b, &a, &c), 0); // equally far: not strictly nearer
    const POINT2D b2{4, 0};
    EXPECT_EQ(PT27(&b2, &a, &c), 1);

    const POINT2D pts[4] = {{0, 0}, {3, 0}, {0, 3}, {1, 1}};
    const POINT2D q{2, 2};
    // The last argument is a limit on the distance and the result is an index, or -1 when no point
    // is below the limit.
    EXPECT_EQ(PT29(pts, 4, &q, 2), 3);  // (1, 1) at sqrt 2
    EXPECT_EQ(PT29(pts, 4, &q, 1), -1); // strictly nearer than 1: none
    const POINT2D mid{0, 2};
    const POINT2D tie[3] = {{0, 0}, {0, 4}, {0, 3}};
    // Both points are 2 away from (0, 2), so the lower index wins. The third point, 1 away, then
    // beats them in the next call.
    EXPECT_EQ(PT29(tie, 2, &mid, 5), 0); // the first of equal ones
    EXPECT_EQ(PT29(tie, 3, &mid, 5), 2);
    EXPECT_EQ(PT29(tie, 0, &mid, 5), -1);
}

TEST_F(Point2D, NearestPairGivesTheirOffset) {
    const POINT2D a[2] = {{0, 0}, {100, 100}};
    const POINT2D b[2] = {{90, 95}, {-50, 0}};
    POINT2D out{7, 7};
    // Of all pairs, (100, 100) and (90, 95) are the closest. The result is the first point minus
    // the second, the move that takes the second table's point onto the first's.
    PTN14(a, 2, b, 2, &out);
    EXPECT_EQ(out, (POINT2D{10, 5}));
    POINT2D untouched{7, 7};
    // Without points in one table there is no pair, and the output keeps its value.
    PTN14(a, 2, b, 0, &untouched);
    EXPECT_EQ(untouched, (POINT2D{7, 7}));
}

TEST_F(Point2D, GridSnapping) {
    // The nearest node is found for each axis, halves going away from zero: 15 goes to 20 and -15
    // to -20. The tolerance includes its bound, so a distance of 5 passes with 5 and fails with 4.
    const POINT2D step{10, 10};
    struct Case {
        POINT2D p;
        int tol;
        int result;
        POINT2D node;
    } cases[] = {
        {{14, -14}, 5, 1, {10, -10}}, {{15, -15}, 5, 1, {20, -20}}, {{15, -15}, 4, 0, {0, 0}},
        {{-4, 4}, 4, 1, {0, 0}},      {{0, 0}, 0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p);
        POINT2D out{0, 0};
        EXPECT_EQ(PTN13(&c.p, &step, &out, c.tol), c.result);
        // The node is compared just for accepted points, since a refused one has no expected node.
        if (c.result) {
            EXPECT_EQ(out, c.node);
        }
    }
    const POINT2D flat{10, 0}, p{3, 3};
    POINT2D out{1, 1};
    EXPECT_EQ(PTN13(&p, &flat, &out, 100), 0); // a zero step divides nothing
    EXPECT_EQ(out, (POINT2D{1, 1}));
}

TEST_F(Point2D, PointInPolygonWithItsBoundaryRule) {
    // The fifth point closes the square. Most cases pass 4 and leave it out, so one table serves
    // both the open and the closed form.
    const POINT2D square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const POINT2D triangle[3] = {{0, 0}, {10, 10}, {20, 0}};
    const POINT2D diamond[4] = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    // An L shape: concave corner at (5, 5).
    const POINT2D ell[6] = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
    // Many points are level with a vertex or a horizontal edge, where a crossing count can go
    // wrong: (7, 5) in the diamond looks straight at its vertex (10, 5), and (-5, 10) lies outside
    // on the line of the top edge. Fewer than three points enclose nothing, so even a vertex gives
    // -1.
    struct Case {
        const POINT2D* pts;
        int n;
        POINT2D p;
        int expected;
    } cases[] = {
        {square, 4, {0, 0}, 0},    {square, 4, {10, 10}, 0},  {square, 4, {5, 0}, 0},
        {square, 4, {5, 10}, 0},   {square, 4, {10, 5}, 0},   {square, 4, {0, 5}, 0},
        {square, 4, {5, 5}, 1},    {square, 4, {1, 9}, 1},    {square, 4, {15, 5}, -1},
        {square, 4, {-1, 5}, -1},  {square, 4, {5, -1}, -1},  {square, 4, {5, 11}, -1},
        {square, 4, {-5, 10}, -1}, {square, 4, {15, 0}, -1},  {triangle, 3, {5, 5}, 0},
        {triangle, 3, {15, 5}, 0}, {triangle, 3, {10, 5}, 1}, {triangle, 3, {10, 0}, 0},
        {triangle, 3, {3, 5}, -1}, {diamond, 4, {7, 5}, 1},   {diamond, 4, {2, 5}, 1},
        {diamond, 4, {11, 5}, -1}, {diamond, 4, {-1, 5}, -1}, {diamond, 4, {5, 5}, 1},
        {ell, 6, {7, 7}, -1},      {ell, 6, {7, 5}, 0},       {ell, 6, {5, 7}, 0},
        {ell, 6, {2, 7}, 1},       {ell, 6, {7, 2}, 1},       {ell, 6, {5, 5}, 0},
        {square, 2, {0, 0}, -1},   {square, 0, {5, 5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " in " << c.n << " points");
        // The last argument says whether the table repeats its first point. With 0 the closing
        // edge is implied.
        EXPECT_EQ(PT221(&c.p, c.pts, c.n, 0), c.expected);
        if (c.n >= 3 && c.pts == square) {
            // The same square, given with its repeated first point, has to answer the same.
            EXPECT_EQ(PT221(&c.p, square, c.n + 1, 1), c.expected);
        }
    }
    // Room far beyond 16 bits of millimetres: no overflow in the crossing.
    const POINT2D huge[4] = {{-2000000000, -2000000000},
                             {2000000000, -2000000000},
                             {2000000000, 2000000000},
                             {-2000000000, 2000000000}};
    const POINT2D in{1999999999, 0}, on{2000000000, 7}, out{-2000000001, 0};
    EXPECT_EQ(PT221(&in, huge, 4, 0), 1);
    EXPECT_EQ(PT221(&on, huge, 4, 0), 0);
    EXPECT_EQ(PT221(&out, huge, 4, 0), -1);
}

TEST_F(Point2D, NearOutlineAndNearSegment) {
    const POINT2D square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const POINT2D nearVertex{102, 102}, nearEdge{50, 3}, nearClosing{-3, 50}, far{50, 50},
        offEnd{110, -1};
    // The vertex is sqrt(8), about 2.83, away, which is below 3.
    EXPECT_EQ(PTN7(&nearVertex, square, 4, 3), 1);
    EXPECT_EQ(PTN7(&nearEdge, square, 4, 4), 1);
    EXPECT_EQ(PTN7(&nearEdge, square, 4, 3), 0); // strictly nearer than tol
    // This point is near the edge from the last point back to the first, so it proves that the
    // outline is closed without a repeated point.
    EXPECT_EQ(PTN7(&nearClosing, square, 4, 4), 1);
    EXPECT_EQ(PTN7(&far, square, 4, 10), 0);
    // The point is 1 from the line of the bottom edge but 10 past its end. Nearness to the
    // extended line is not enough.
    EXPECT_EQ(PTN7(&offEnd, square, 4, 5), 0);
    EXPECT_EQ(PTN7(&nearEdge, square, 2, 10), 0);

    const POINT2D a{0, 0}, b{100, 0};
    const POINT2D beyond{150, 2}, beside{50, 2};
    // The last argument confines the test to the segment. With 0 the line runs on, so a point 50
    // beyond the end passes at distance 2.
    EXPECT_EQ(beyond.IsNearSegment(&a, &b, 3, 0), 1);
    EXPECT_EQ(beyond.IsNearSegment(&a, &b, 3, 1), 0);
    EXPECT_EQ(beside.IsNearSegment(&a, &b, 3, 1), 1);
    EXPECT_EQ(beside.IsNearSegment(&a, &b, 2, 1), 0);
}

TEST_F(Point2D, LineIntersections) {
    const POINT2D a1{0, 0}, a2{10, 10}, b1{0, 10}, b2{10, 0};
    POINT2D out{-1, -1};
    // The object the method is called on receives the crossing, and the return value says whether
    // there was one.
    EXPECT_EQ(out.IntersectLines(&a1, &a2, &b1, &b2), 1);
    EXPECT_EQ(out, (POINT2D{5, 5}));
    const POINT2D p1{0, 1}, p2{10, 11};
    POINT2D kept{-1, -1};
    // Parallel lines don't cross, so the object keeps its old value.
    EXPECT_EQ(kept.IntersectLines(&a1, &a2, &p1, &p2), 0);
    EXPECT_EQ(kept, (POINT2D{-1, -1}));

    // The line y = x meets the segment (20, 0)-(20, 10) outside it at (20, 20).
    const POINT2D s1{20, 0}, s2{20, 10};
    // A result of 0 here still stores the crossing. It means that the lines meet outside the
    // segment, unlike the parallel case above, which writes nothing.
    EXPECT_EQ(out.IntersectLineWithSegment(&a1, &a2, &s1, &s2, 0), 0);
    EXPECT_EQ(out, (POINT2D{20, 20}));
    // The crossing is 10 beyond the end (20, 10), so a tolerance of 10 just accepts it.
    EXPECT_EQ(out.IntersectLineWithSegment(&a1, &a2, &s1, &s2, 10), 1);
    EXPECT_EQ(out.IntersectLineWithSegment(&a1, &a2, &b1, &b2, 0), 1);

    POINT2DD centre{-1, -1};
    const POINT2DD c1{0, 0}, c2{10, 0}, c3{0, 10}, c4{20, 0};
    // The three points form a right triangle, whose circle is centred on the middle of its longest
    // side, (5, 5).
    EXPECT_EQ(centre.CircleCenterFrom3Point2D(&c1, &c2, &c3), 1);
    EXPECT_NEAR(centre.x, 5.0, 1e-12);
    EXPECT_NEAR(centre.y, 5.0, 1e-12);
    POINT2DD same{-1, -1};
    // Three points on a line have no circle, and the centre stays unwritten.
    EXPECT_EQ(same.CircleCenterFrom3Point2D(&c1, &c2, &c4), 0);
    EXPECT_EQ(same.x, -1.0);
    EXPECT_EQ(same.y, -1.0);
}

TEST_F(Point2D, SegmentBoxTestsOnlyTheAxesThatDiffer) {
    const POINT2D a{0, 0}, b{0, 10}; // vertical: only y is tested
    EXPECT_EQ((POINT2D{500, 5}).IsWithinSegmentBox(&a, &b, 0), 1);
    EXPECT_EQ((POINT2D{0, 11}).IsWithinSegmentBox(&a, &b, 0), 0);
    // A positive tolerance widens the y range from [0, 10] to [-1, 11].
    EXPECT_EQ((POINT2D{0, 11}).IsWithinSegmentBox(&a, &b, 1), 1);
    EXPECT_EQ((POINT2D{0, 1}).IsWithinSegmentBox(&a, &b, -2), 0); // narrowed to [2, 8]
    EXPECT_EQ((POINT2D{0, 2}).IsWithinSegmentBox(&a, &b, -2), 1);
    // Narrowed away on both axes (x has no extent at all): no box is left.
    EXPECT_EQ((POINT2D{0, 5}).IsWithinSegmentBox(&a, &b, -6), 0);
    // Narrowed away on y only: y falls back to its plain range.
    const POINT2D e{0, 0}, f{10, 2};
    // The tolerance of -2 leaves [2, 8] of x but nothing of y, which spans just 0 to 2. So y is
    // tested against [0, 2] and x still against the narrowed range, which refuses (1, 1) below.
    EXPECT_EQ((POINT2D{5, 1}).IsWithinSegmentBox(&e, &f, -2), 1);
    EXPECT_EQ((POINT2D{5, 3}).IsWithinSegmentBox(&e, &f, -2), 0);
    EXPECT_EQ((POINT2D{1, 1}).IsWithinSegmentBox(&e, &f, -2), 0);
    // When both ends are equal no axis differs, so nothing can be tested and the answer is 0, even
    // for the end itself.
    EXPECT_EQ((POINT2D{0, 0}).IsWithinSegmentBox(&a, &a, 5), 0);
    const POINT2D c{0, 0}, d{10, 10};
    EXPECT_EQ((POINT2D{5, 11}).IsWithinSegmentBox(&c, &d, 0), 0);
    EXPECT_EQ((POINT2D{5, 5}).IsWithinSegmentBox(&c, &d, 0), 1);
}

TEST_F(Point2D, GridsAndBoxes) {
    POINT2D grid[6];
    // The counts are steps, not points: 1 by 2 steps need 2 * 3 = 6 places in the table. Points go
    // column by column, with y changing fastest.
    POINT2D::Tab_SetGrid(grid, 1, 2, 10, 5);
    const POINT2D expected[6] = {{0, 0}, {0, 5}, {0, 10}, {10, 0}, {10, 5}, {10, 10}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid[i], expected[i]) << i;

    POINT2D rect[4];
    // The arguments are position, size, an offset of (1, 2) and the angle. The corners run from
    // the start up the short side, across, and back down.
    POINT2D::Tab_SetRotatedRect(rect, 100, 200, 30, 10, 1, 2, 0.0);
    EXPECT_EQ(rect[0], (POINT2D{101, 202}));
    EXPECT_EQ(rect[1], (POINT2D{101, 212}));
    EXPECT_EQ(rect[2], (POINT2D{131, 212}));
    EXPECT_EQ(rect[3], (POINT2D{131, 202}));
    POINT2D::Tab_SetRotatedRect(rect, 0, 0, 30, 10, 0, 0, kPi / 2);
    // The corner opposite the start, (30, 10) before the turn, goes to (-10, 30).
    EXPECT_EQ(rect[2], (POINT2D{-10, 30}));
}

TEST_F(Point2D, CutEndsShiftOneCornerPerEnd) {
    POINT2D pts[4];
    const double turn = 0.0;
    // The tangent is 1 and the height 10, so the cut shifts a corner by 10. At this end it is the
    // upper one, and the lower one stays.
    POINT2D::Tab_SetRotatedRectCutEnds(pts, 0, 0, 100, 10, 0, 0, &turn, kPi / 4, 0.0);
    EXPECT_EQ(pts[1], (POINT2D{-10, 10}));
    EXPECT_EQ(pts[0], (POINT2D{0, 0}));
    // A null turn means no rotation. The second cut angle works on the far end, where pi/4 pulls
    // the upper corner back from 100 to 90.
    POINT2D::Tab_SetRotatedRectCutEnds(pts, 0, 0, 100, 10, 0, 0, nullptr, 3 * kPi / 4, kPi / 4);
    EXPECT_EQ(pts[0], (POINT2D{-10, 0})); // tan is -1: x + (-10)
    EXPECT_EQ(pts[1], (POINT2D{0, 10}));
    EXPECT_EQ(pts[2], (POINT2D{90, 10}));
    EXPECT_EQ(pts[3], (POINT2D{100, 0}));
    // 5*pi/4 has the same tangent as pi/4 but moves the other corner of the far end, outward to
    // 110. The range of the angle therefore matters as well as its tangent.
    POINT2D::Tab_SetRotatedRectCutEnds(pts, 0, 0, 100, 10, 0, 0, nullptr, 0.0, 5 * kPi / 4);
    EXPECT_EQ(pts[3], (POINT2D{110, 0}));
    // A cut along the bar (tan of a right angle) has no corner to move: the box stays square.
    POINT2D::Tab_SetRotatedRectCutEnds(pts, 0, 0, 100, 10, 0, 0, nullptr, kPi / 2, 0.0);
    EXPECT_EQ(pts[1], (POINT2D{0, 10}));
    EXPECT_EQ(pts[0], (POINT2D{0, 0}));
}

TEST_F(Point2D, SlantedBoxes) {
    POINT2D pts[4];
    // With angle 0 and no flags this is a plain box of 100 by 10 placed at (5, 5).
    POINT2D::Tab_SetSlantedBox(pts, 5, 5, 100, 10, 0.0, 0);
    EXPECT_EQ(pts[2], (POINT2D{105, 15}));
    // Keep horizontal, 45 degrees: the height grows by 70, the length is 71 and the far
    // side rises by tan(pi/4)*71 cut toward zero.
    POINT2D::Tab_SetSlantedBox(pts, 0, 0, 100, 10, kPi / 4, 0x1000);
    EXPECT_EQ(pts[0], (POINT2D{0, 0}));
    EXPECT_EQ(pts[1], (POINT2D{0, 80}));
    EXPECT_EQ(pts[2], (POINT2D{71, 80}));
    EXPECT_EQ(pts[3].x, 71);
    // In floating point tan(pi/4) can fall just below 1, and cutting toward zero then gives 70
    // instead of 71. The tolerance allows both.
    EXPECT_NEAR(pts[3].y, 71, 1);
    // Keep vertical, angle 0: the slope is a right angle over a zero length.
    POINT2D::Tab_SetSlantedBox(pts, 0, 0, 100, 10, 0.0, 0x2000);
    // The length has shrunk to zero, so the far side falls back onto the start and the height of
    // 10 lies along negative x.
    EXPECT_EQ(pts[2], (POINT2D{-10, 0}));
    EXPECT_EQ(pts[3], (POINT2D{0, 0}));
}

TEST_F(Point2D, DoubleTables) {
    const POINT2D ints[2] = {{1, 2}, {-3, 4}};
    POINT2DD d[2];
    POINT2DD::Tab_FromPoint2D(d, 2, ints);
    EXPECT_EQ(d[1].x, -3.0);
    // The turn comes first and the move after it: (1, 2) becomes (-1, -2), then (-0.5, -1.75).
    // Source and destination are the same table.
    POINT2DD::Tab_TransRot(d, 2, d, 0.5, 0.25, kPi);
    EXPECT_NEAR(d[0].x, -0.5, 1e-12);
    EXPECT_NEAR(d[0].y, -1.75, 1e-12);
    POINT2DD box[2];
    // An empty table gives a reversed box, with the minimum at the largest float and the maximum
    // at the most negative. The first point added to such a box then sets both corners.
    POINT2DD::Tab_GetBounds(box, d, 0);
    EXPECT_EQ(box[0].x, double(FLT_MAX));
    EXPECT_EQ(box[1].y, -double(FLT_MAX));
    POINT2DD::Tab_GetBounds(box, d, 2);
    EXPECT_NEAR(box[0].x, -0.5, 1e-12);
    // The second point (-3, 4) has become (3.5, -3.75), which supplies the largest x.
    EXPECT_NEAR(box[1].x, 3.5, 1e-12);
}

TEST_F(Point2D, TextIsCutToTheBuffer) {
    char text[32];
    (POINT2D{-12, 345}).ToText(text, sizeof text);
    EXPECT_STREQ(text, "-12,345");
    (POINT2D{-12, 345}).ToText(text, 5);
    EXPECT_STREQ(text, "-12,");
}

TEST_F(Point2D, SegmentListsKeepOneOrderedCopyOfEachEdge) {
    LIST list;
    // An item is 16 bytes: two points of two 32-bit coordinates, the start and end of one segment.
    list.Create(10, 16);
    const POINT2D tri[3] = {{10, 0}, {0, 0}, {0, 10}};
    // With 0 as last argument the table is an open path, so three points give two edges.
    ASSERT_EQ(POINT2D_AddEdgesToSegmentList(&list, tri, 3, 0), 1);
    EXPECT_EQ(list.count, 2);
    // Adding the same edges again must find them in the list. The flag 1 adds the edge from the
    // last point to the first.
    ASSERT_EQ(POINT2D_AddEdgesToSegmentList(&list, tri, 3, 1), 1);
    EXPECT_EQ(list.count, 3); // only the closing edge is new
    // Items are read as a flat row of points, so segment i occupies places 2i and 2i + 1. The
    // pointer is fetched again after each move of the list.
    const auto* segs = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(segs[0], (POINT2D{0, 0})); // start has the smaller x
    EXPECT_EQ(segs[1], (POINT2D{10, 0}));
    EXPECT_EQ(segs[2], (POINT2D{0, 0})); // same x: the smaller y first
    EXPECT_EQ(segs[3], (POINT2D{0, 10}));
    // The arguments are the move, the centre of the turn and the angle.
    POINT2D_MoveSegmentList(&list, 5, 5, 0, 0, 0.0);
    segs = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(segs[1], (POINT2D{15, 5}));
    // Turned by pi/2 about (5, 5), then moved by (1, 0).
    POINT2D_MoveSegmentList(&list, 1, 0, 5, 5, kPi / 2);
    segs = static_cast<const POINT2D*>(list.UseItems());
    EXPECT_EQ(segs[0], (POINT2D{6, 5}));
    EXPECT_EQ(segs[1], (POINT2D{6, 15}));
    // The list was created by this test, so it is released here.
    list.Destroy();
}

} // namespace

namespace {

TEST_F(Point2D, MissingPointsGiveNeutralResults) {
    const POINT2D a{1, 1};
    POINT2D p{5, 5};
    EXPECT_EQ(p.ProjectOnVector(nullptr, &a), 0);
    EXPECT_EQ(p, (POINT2D{5, 5}));
    EXPECT_EQ(p.IntersectLines(&a, nullptr, &a, &a), 0);
    // The table pointer leads to a single point while the count says 3. The missing point has to
    // be noticed before the table is read.
    EXPECT_EQ(PT221(nullptr, &a, 3, 0), -1);
    EXPECT_EQ(PT29(nullptr, 3, &a, 10), -1);
    // A missing target counts as the origin, and from (0, 5) that is straight down.
    EXPECT_DOUBLE_EQ((POINT2D{0, 5}).GetAngleTo(nullptr), 3 * kPi / 2); // toward the origin
    // A missing source leaves the destination as it was.
    PT219(nullptr, 3, &p, 1, 1, 1.0);
    EXPECT_EQ(p, (POINT2D{5, 5}));
}

} // namespace
