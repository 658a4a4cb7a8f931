/*
 * Checks the spatial point routines that build arcs, fit circles, classify polygons and offset
 * runs against coordinates worked out by hand. Inputs are small figures whose exact answer is
 * known, so results are compared as whole units, with a tolerance where rounding blurs a distance
 * or a ratio. Arc builders write into the list `out` inherited from the fixture, and Out() reads
 * it back. Tests that call a builder several times clear that list in between, so that a count
 * covers one call. Several cases stand the figure up in a vertical plane, which catches code that
 * works in x and y alone.
 */
#include "engine/base/list.h"
#include "engine/geometry/pathtools.h"
#include "geometry_test_util.h"

#include <cmath>
#include <vector>

namespace {

// TEST_F takes its suite name from the fixture class, so this empty type separates these tests
// from others built on Point3DListTest.
class PathTools : public Point3DListTest {};

POINT3D P(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

TEST_F(PathTools, Ellipse) {
    // Four steps give five points because the start is repeated to close the ring. It begins at
    // the negative x end and goes through positive y first.
    ASSERT_EQ(POINT3D_ListSetEllipse(100, 50, 4, &out), 1);
    const auto o = Out();
    const POINT3D want[] = {P(-100, 0, 0), P(0, 50, 0), P(100, 0, 0), P(0, -50, 0), P(-100, 0, 0)};
    ASSERT_EQ(o.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(o[i], want[i]) << i;
    // Radii are unsigned 16-bit values; the list is cleared first.
    ASSERT_EQ(POINT3D_ListSetEllipse(65536 + 10, 10, 2, &out), 1);
    // 65546 keeps its low 16 bits, which are 10. Two steps make three points; a count of 8 would
    // mean the earlier five had stayed.
    EXPECT_EQ(out.count, 3);
    EXPECT_EQ(Out()[0], P(-10, 0, 0));
    // Zero steps still succeed and still empty the list, so the three points of the previous call
    // are gone.
    ASSERT_EQ(POINT3D_ListSetEllipse(10, 10, 0, &out), 1);
    EXPECT_EQ(out.count, 0);
}

TEST_F(PathTools, CornerToArcInAVerticalPlane) {
    // A right-angle corner in the plane x = 7.
    POINT3D prev = P(7, 1000, 0), corner = P(7, 0, 0), next = P(7, 0, 1000);
    // All three points are rewritten: the neighbours become the ends of the arc and the corner
    // becomes its middle. At a right angle the tangent length equals the radius, so both ends lie
    // 100 from the corner.
    ASSERT_EQ(POINT3D_CornerToArc(&corner, &prev, &next, 100), 1);
    EXPECT_EQ(prev, P(7, 100, 0));
    EXPECT_EQ(next, P(7, 0, 100));
    // The arc centre is (100, 100) in y and z, and its middle is 100 - 70.7 = 29.3 from each edge,
    // which rounds to 29.
    EXPECT_EQ(corner, P(7, 29, 29));
    // Parallel edges: nothing written.
    POINT3D a = P(0, 0, 0), b = P(100, 0, 0), c = P(200, 0, 0);
    EXPECT_EQ(POINT3D_CornerToArc(&b, &a, &c, 10), 0);
    EXPECT_EQ(b, P(100, 0, 0));
}

TEST_F(PathTools, CircleFrom3Points) {
    // The centre starts with values that differ from the expected ones, so a coordinate left
    // unwritten shows up.
    POINT3D c{1, 1, 1, 0x0102};
    const POINT3D a = P(0, 0, 5), b = P(1000, 1000, 5), d = P(2000, 0, 5);
    EXPECT_EQ(POINT3D_CircleFrom3Points(&a, &b, &d, &c), 1000);
    EXPECT_EQ(c, P(1000, 0, 5));
    // Vertical plane.
    const POINT3D e = P(0, 3, 0), f = P(500, 3, 500), g = P(1000, 3, 0);
    // The chord of 1000 with a height of 500 is a half circle, so the radius is 500 and the centre
    // is the middle of the chord.
    EXPECT_EQ(POINT3D_CircleFrom3Points(&e, &f, &g, &c), 500);
    EXPECT_EQ(c, P(500, 3, 0));
    const POINT3D h = P(0, 0, 0), i = P(1, 1, 1), j = P(2, 2, 2);
    // Points on one line have no circle: the radius comes back as 0, and the centre may be null
    // here.
    EXPECT_EQ(POINT3D_CircleFrom3Points(&h, &i, &j, nullptr), 0);
}

TEST_F(PathTools, CornerToArcPointsCircle) {
    POINT3D corner = P(0, 0, 0);
    const POINT3D prev = P(1000, 0, 0), next = P(0, 1000, 0);
    // Four steps over the arc give five points, and the two edge ends are added around them, seven
    // in all.
    ASSERT_EQ(POINT3D_CornerToArcPoints(&prev, &corner, &next, &out, 4, 100), 1);
    const auto o = Out();
    // prev, five arc points, next.
    ASSERT_EQ(o.size(), 7u);
    EXPECT_EQ(o[0], prev);
    EXPECT_EQ(o[1], P(100, 0, 0));
    EXPECT_EQ(o[5], P(0, 100, 0));
    EXPECT_EQ(o[6], next);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(std::hypot(o[i].x - 100.0, o[i].y - 100.0), 100.0, 0.71) << i;
    // The edge ends are not repeated when the arc reaches them.
    out.Clear();
    const POINT3D near = P(100, 0, 0), near2 = P(0, 100, 0);
    // Here the tangent points coincide with prev and next. Two steps give three points, and five
    // would mean the ends were doubled.
    ASSERT_EQ(POINT3D_CornerToArcPoints(&near, &corner, &near2, &out, 2, 100), 1);
    EXPECT_EQ(out.count, 3);
}

TEST_F(PathTools, CornerToArcPointsThatDoNotFit) {
    POINT3D corner = P(0, 0, 0);
    const POINT3D prev = P(50, 0, 0), next = P(0, 1000, 0);
    // A right angle with radius 100 needs 100 units of each edge, but the first has 50. The call
    // fails before it adds a point.
    EXPECT_EQ(POINT3D_CornerToArcPoints(&prev, &corner, &next, &out, 4, 100), 0);
    EXPECT_EQ(out.count, 0);
    // Degenerate corners and counts.
    const POINT3D same = P(0, 0, 0), far = P(-1000, 0, 0);
    // In turn: an edge without length, a corner that is straight, and a step count of zero.
    EXPECT_EQ(POINT3D_CornerToArcPoints(&same, &corner, &next, &out, 4, 10), 0);
    EXPECT_EQ(POINT3D_CornerToArcPoints(&far, &corner, &prev, &out, 4, 10), 0);
    EXPECT_EQ(POINT3D_CornerToArcPoints(&prev, &corner, &next, &out, 0, 10), 0);
    EXPECT_EQ(out.count, 0);
}

TEST_F(PathTools, CornerToArcPointsEllipse) {
    // A right angle is kept; the quarter ellipse runs from prev to next.
    POINT3D corner = P(0, 0, 0);
    const POINT3D prev = P(200, 0, 0), next = P(0, 100, 0);
    // A radius of -1 selects the ellipse through prev and next. Eight steps give nine points, with
    // the two ends counted among them.
    ASSERT_EQ(POINT3D_CornerToArcPoints(&prev, &corner, &next, &out, 8, -1), 1);
    EXPECT_EQ(corner, P(0, 0, 0));
    auto o = Out();
    ASSERT_EQ(o.size(), 9u);
    EXPECT_EQ(o[0], prev);
    EXPECT_EQ(o[8], next);
    // On the ellipse x^2/200^2 + (y - 100)^2/100^2 ... centred at (200, 100).
    for (const POINT3D& p : o) {
        const double u = (p.x - 200.0) / 200.0, v = (p.y - 100.0) / 100.0;
        // Rounding by half a unit moves the sum by up to 0.005 through x and 0.01 through y, hence
        // a tolerance of 0.02.
        EXPECT_NEAR(u * u + v * v, 1.0, 0.02);
    }
    // Another angle: the corner is squared onto the circle over prev-next.
    out.Clear();
    POINT3D c2 = P(0, 0, 0);
    const POINT3D p2 = P(100, 0, 0), n2 = P(0, 100, 0), shifted = P(10, 10, 0);
    // The circle over prev-next has centre (50, 50) and radius 70.7. Pushed out from the centre
    // along (-40, -40), the corner (10, 10) lands on (0, 0), and the routine writes that back.
    c2 = shifted;
    ASSERT_EQ(POINT3D_CornerToArcPoints(&p2, &c2, &n2, &out, 4, -1), 1);
    EXPECT_EQ(c2, P(0, 0, 0));
    o = Out();
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0], p2);
    EXPECT_EQ(o[4], n2);
    // One step is refused in this mode even though the corner is now a right angle.
    EXPECT_EQ(POINT3D_CornerToArcPoints(&p2, &c2, &n2, &out, 1, -1), 0);
}

TEST_F(PathTools, ArcFromSagitta) {
    const POINT3D a = P(0, 0, 9), b = P(2000, 0, 9);
    // The ends of the chord are not added, so four steps give three points. A height of 1000
    // equals half the chord, which makes steps of 45 degrees: 1000 - 707 = 293.
    ASSERT_EQ(POINT3D_ArcPointsFromSagitta(&a, &b, 4, 1000, &out), 1);
    auto o = Out();
    ASSERT_EQ(o.size(), 3u);
    // A half circle over the chord, from a to b.
    EXPECT_EQ(o[0], P(293, 707, 9));
    EXPECT_EQ(o[1], P(1000, 1000, 9));
    EXPECT_EQ(o[2], P(1707, 707, 9));
    // A negative height bends the other way, still from a to b.
    out.Clear();
    ASSERT_EQ(POINT3D_ArcPointsFromSagitta(&a, &b, 4, -1000, &out), 1);
    o = Out();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0], P(293, -707, 9));
    EXPECT_EQ(o[2], P(1707, -707, 9));
    // Shallow arc: radius (h + e^2/h)/2.
    out.Clear();
    // With h = 100 and half chord e = 1000 the radius is (100 + 10000) / 2 = 5050. The single
    // inner point is the top of the arc, at height h over the middle.
    ASSERT_EQ(POINT3D_ArcPointsFromSagitta(&a, &b, 2, 100, &out), 1);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(Out()[0], P(1000, 100, 9));
    // No height, no chord, too few steps: nothing, 1.
    out.Clear();
    // A result of 1 therefore doesn't promise new points; callers have to look at the count.
    EXPECT_EQ(POINT3D_ArcPointsFromSagitta(&a, &b, 4, 0, &out), 1);
    EXPECT_EQ(POINT3D_ArcPointsFromSagitta(&a, &a, 4, 10, &out), 1);
    EXPECT_EQ(POINT3D_ArcPointsFromSagitta(&a, &b, 1, 10, &out), 1);
    EXPECT_EQ(out.count, 0);
}

TEST_F(PathTools, PlaneTests) {
    const POINT3D wall[] = {P(0, 0, 0), P(100, 0, 0), P(100, 0, 100), P(0, 0, 100)};
    double facing = 0;
    EXPECT_EQ(POINT3D::Polygon_IsVertical(wall, 4, &facing), 1);
    // The sine is near zero at 0 and at pi, so this fixes the line of the wall and leaves open
    // which way it faces.
    EXPECT_NEAR(std::fabs(std::sin(facing)), 0.0, 1e-9);
    const POINT3D floor[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0)};
    EXPECT_EQ(POINT3D::Polygon_IsVertical(floor, 4, nullptr), 0);
    const POINT3D line[] = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)};
    // Points on one line span no plane, so they don't count as vertical.
    EXPECT_EQ(POINT3D::Polygon_IsVertical(line, 3, &facing), 0);

    const POINT3D ell[] = {P(0, 0, 0),     P(200, 0, 0),   P(200, 100, 0),
                           P(100, 100, 0), P(100, 200, 0), P(0, 200, 0)};
    EXPECT_EQ(POINT3D::Polygon_IsConcave(ell, 6), 1);
    EXPECT_EQ(POINT3D::Polygon_IsConcave(floor, 4), 0);
    // A doubled point, a point in the middle of an edge and the repeated start turn no corner, so
    // none of them may make the square concave.
    const POINT3D repeats[] = {P(0, 0, 0),    P(100, 0, 0), P(100, 0, 0), P(100, 100, 0),
                               P(50, 100, 0), P(0, 100, 0), P(0, 0, 0)};
    EXPECT_EQ(POINT3D::Polygon_IsConcave(repeats, 7), 0);
    EXPECT_EQ(POINT3D::Polygon_IsConcave(floor, 3), 0);

    const POINT3D floorUp[] = {P(5, 5, 1), P(50, 5, 1), P(50, 50, 1)};
    const POINT3D floorHigh[] = {P(5, 5, 2), P(50, 5, 2), P(50, 50, 2)};
    // One unit of height between parallel planes is still accepted as the same plane, two units
    // are not.
    EXPECT_EQ(POINT3D::Polygon_IsCoplanarWith(floor, 4, floorUp, 3), 1);
    EXPECT_EQ(POINT3D::Polygon_IsCoplanarWith(floor, 4, floorHigh, 3), 0);
    EXPECT_EQ(POINT3D::Polygon_IsCoplanarWith(floor, 4, wall, 4), 0);
}

TEST_F(PathTools, MoveAlongNormalAndLocate) {
    POINT3D floor[] = {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0)};
    // The shift of 10.4 ends up as ten whole units.
    POINT3D::Polygon_MoveAlongNormal(floor, 4, 10.4f);
    EXPECT_EQ(floor[0], P(0, 0, -10)); // against the counterclockwise normal
    POINT3D line[] = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)};
    // Without a plane there is no normal, and the points stay where they are.
    POINT3D::Polygon_MoveAlongNormal(line, 3, 10.0f);
    EXPECT_EQ(line[0], P(0, 0, 0));

    const POINT3D wall[] = {P(0, 5, 0), P(100, 5, 0), P(100, 5, 100), P(0, 5, 100)};
    struct Case {
        POINT3D p;
        int where;
    };
    // The test works in the plane of the wall, on x and z: 1 is inside, 0 on an edge or a vertex,
    // -1 outside, even by a single unit.
    const Case cases[] = {{P(50, 5, 50), 1},
                          {P(150, 5, 50), -1},
                          {P(100, 5, 50), 0},
                          {P(0, 5, 0), 0},
                          {P(50, 5, 101), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(POINT3D::Polygon_LocatePoint(wall, 4, &c.p), c.where) << c.p;
}

TEST_F(PathTools, OffsetInPlane) {
    // A run in the vertical plane y = 7 moves within that plane.
    const POINT3D run[] = {P(0, 7, 0), P(1000, 7, 0), P(1000, 7, 1000)};
    POINT3D dst[3];
    ASSERT_EQ(PT402(run, 3, dst, 10), 1);
    for (const POINT3D& p : dst)
        EXPECT_EQ(+p.y, 7) << p;
    // The run along x shifts in z and the run along z shifts in x. The absolute value leaves open
    // to which side the offset goes.
    EXPECT_EQ(std::abs(dst[0].z), 10);
    EXPECT_EQ(dst[0].x, 0);
    EXPECT_EQ(std::abs(dst[2].x - 1000), 10);
    EXPECT_EQ(dst[2].z, 1000);
    // Two points have no plane of their own: the segment is offset level.
    const POINT3D seg[] = {P(0, 7, 0), P(1000, 7, 0)};
    ASSERT_EQ(PT402(seg, 2, dst, 10), 1);
    EXPECT_EQ(std::abs(dst[0].y - 7), 10);
    EXPECT_EQ(dst[0].z, 0);
    POINT3D untouched = P(1, 2, 3);
    // One point has no direction to offset from: the call succeeds and leaves the destination as
    // it was.
    EXPECT_EQ(PT402(run, 1, &untouched, 10), 1);
    EXPECT_EQ(untouched, P(1, 2, 3));
}

TEST_F(PathTools, BandLengthAndSegments) {
    const POINT3D run[] = {P(0, 0, 0), P(1000, 0, 0), P(1000, 1000, 0)};
    LIST spans;
    spans.Create(4, int(sizeof(int32_t)));
    // One span is stored for each segment, so three points yield two. The list holds 32-bit
    // integers, which its item size has to match.
    const double len = POINT3D::Path_GetBandLength(run, 3, 1.0, 10, 10, 0, &spans);
    EXPECT_GT(len, 1900.0);
    EXPECT_EQ(spans.count, 2);
    EXPECT_NEAR(POINT3D::Path_GetBandLength(run, 3, 0.5, 10, 10, 0, nullptr), len / 2, 25.0);
    EXPECT_EQ(POINT3D::Path_GetBandLength(run, 1, 1.0, 10, 10, 0, nullptr), 0.0);
    spans.Destroy();

    POINT3D seg[] = {P(0, 0, 0), P(100, 0, 0)};
    // The last argument picks the end that moves: 0 the second point, 1 the first. The calls build
    // on each other, so the second point goes 100, 150 and then 70.
    POINT3D::Segment_Extend(seg, 50, 0);
    EXPECT_EQ(seg[1], P(150, 0, 0));
    POINT3D::Segment_Extend(seg, 10, 1);
    EXPECT_EQ(seg[0], P(-10, 0, 0));
    POINT3D::Segment_Extend(seg, -80, 0);
    EXPECT_EQ(seg[1], P(70, 0, 0));
    POINT3D dot[] = {P(5, 5, 5), P(5, 5, 5)};
    // A segment without length gives no direction, so neither end can be moved.
    POINT3D::Segment_Extend(dot, 50, 0);
    EXPECT_EQ(dot[1], P(5, 5, 5));
}

} // namespace
