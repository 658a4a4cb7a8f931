#include "engine/base/list.h"
#include "engine/geometry/path2d.h"
#include "geometry_test_util.h"

#include <cmath>
#include <vector>

namespace {

class Path2D : public GeometryTest {};

constexpr uint32_t A = kPathArcControl;
constexpr uint32_t T = kPathTangent;

TEST_F(Path2D, NeighbourIndexes) {
    struct Case {
        int n, i, looped, prev, next;
    };
    const Case cases[] = {
        {5, 2, 0, 1, 3},    {5, 1, 0, 0, 2},   {5, 1, 1, 4, 2},   {5, 0, 0, -1, 1},
        {5, 0, 1, 3, 1},    {5, 4, 0, 3, -1},  {5, 4, 1, 3, 1},   {5, 5, 1, -1, -1},
        {5, -1, 0, -1, -1}, {0, 0, 0, -1, -1}, {1, 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(POLYGON_PrevIndex(c.n, c.i, c.looped), c.prev) << c.n << " " << c.i;
        EXPECT_EQ(POLYGON_NextIndex(c.n, c.i, c.looped), c.next) << c.n << " " << c.i;
    }
}

TEST_F(Path2D, ArcPointOfALoopSharesTheRepeatedPoint) {
    const POINT2D pts[] = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
    const uint32_t last[] = {0, 0, 0, A};
    EXPECT_EQ(POINT2D::Path_IsArcPoint(pts, 4, last, 0), 1);
    EXPECT_EQ(POINT2D::Path_IsArcPoint(pts, 4, last, 3), 1);
    EXPECT_EQ(POINT2D::Path_IsArcPoint(pts, 4, last, 1), 0);
    const uint32_t first[] = {A, 0, 0, 0};
    EXPECT_EQ(POINT2D::Path_IsArcPoint(pts, 4, first, 3), 1);
    EXPECT_EQ(POINT2D::Path_IsArcPoint(pts, 4, nullptr, 0), 0);
    // An open path keeps each point's own bit.
    const POINT2D open[] = {{0, 0}, {100, 0}, {100, 100}, {0, 1}};
    EXPECT_EQ(POINT2D::Path_IsArcPoint(open, 4, last, 0), 0);
}

TEST_F(Path2D, ArcCircle) {
    const POINT2D pts[] = {{0, 0}, {1000, 1000}, {2000, 0}};
    const uint32_t props[] = {0, A, 0};
    POINT2DD c, three[3];
    ASSERT_EQ(POINT2D::Path_GetArcCircle(pts, 3, props, 1, &c, three), 1);
    EXPECT_NEAR(c.x, 1000.0, 1e-9);
    EXPECT_NEAR(c.y, 0.0, 1e-9);
    EXPECT_EQ(three[0].x, 0.0);
    EXPECT_EQ(three[2].x, 2000.0);
    EXPECT_EQ(POINT2D::Path_GetArcCircle(pts, 3, props, 0, &c, three), 0);
    // Collinear control point: no circle.
    const POINT2D line[] = {{0, 0}, {1000, 0}, {2000, 0}};
    EXPECT_EQ(POINT2D::Path_GetArcCircle(line, 3, props, 1, &c, three), 0);
}

TEST_F(Path2D, ArcAngles) {
    const POINT2DD c{0, 0}, a{10, 0}, b{0, 10};
    double a1 = -1, a2 = -1;
    EXPECT_NEAR(POINT2DD::Arc_GetAngles(&a, &c, &b, &a1, &a2), kPi / 2, 1e-12);
    EXPECT_NEAR(a1, 0.0, 1e-12);
    EXPECT_NEAR(a2, kPi / 2, 1e-12);
    EXPECT_NEAR(POINT2DD::Arc_GetAngles(&b, &c, &a, nullptr, nullptr), 3 * kPi / 2, 1e-12);
    const POINT2D ci{0, 0}, ai{10, 0}, bi{0, 10};
    EXPECT_NEAR(POINT2D::Arc_GetAngles(&bi, &ci, &ai, nullptr, nullptr), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(POINT2DD::Arc_GetLength(&c, &a, &b), 10 * kPi / 2, 1e-9);
    EXPECT_NEAR(POINT2DD::Arc_GetLength(&c, &b, &a), 10 * 3 * kPi / 2, 1e-9);
    // Quarter: sector minus triangle; three quarters: sector plus triangle.
    EXPECT_NEAR(POINT2DD::Arc_GetSegmentArea(&c, &a, &b), 25 * kPi - 50, 1e-6);
    EXPECT_NEAR(POINT2DD::Arc_GetSegmentArea(&c, &b, &a), 75 * kPi + 50, 1e-6);
}

TEST_F(Path2D, HalfCircleLengthAndArea) {
    for (int r : {1, 7, 1000, 123456}) {
        const POINT2DD open[] = {{-double(r), 0}, {0, double(r)}, {double(r), 0}};
        const uint32_t props[] = {0, A, 0, 0};
        const double len = POINT2DD::Path_GetLength(open, 3, props);
        EXPECT_NEAR(len / (kPi * r), 1.0, 1e-9) << r;
        // The same half circle run the other way.
        const POINT2DD back[] = {{double(r), 0}, {0, double(r)}, {-double(r), 0}};
        EXPECT_NEAR(POINT2DD::Path_GetLength(back, 3, props) / (kPi * r), 1.0, 1e-9) << r;
        // Closed half disc, both senses; the looped arc is counted once. The degenerate
        // closing triangle of the fan weighs a thousandth (the triangle area is never 0).
        const POINT2DD disc[] = {{-double(r), 0}, {0, double(r)}, {double(r), 0}, {-double(r), 0}};
        const double want = kPi * r * r / 2;
        EXPECT_NEAR(POINT2DD::Polygon_GetArea(disc, 4, props), want, 0.0011 + 1e-9 * want) << r;
        const POINT2DD discBack[] = {
            {double(r), 0}, {0, double(r)}, {-double(r), 0}, {double(r), 0}};
        EXPECT_NEAR(POINT2DD::Polygon_GetArea(discBack, 4, props), want, 0.0011 + 1e-9 * want) << r;
        EXPECT_NEAR(POINT2DD::Path_GetLength(disc, 4, props), kPi * r + 2 * r, 1e-6 * r);
    }
    // A half circle hanging below the diameter: the area grows the same way.
    const POINT2D below[] = {{-100, 0}, {100, 0}, {0, -100}, {-100, 0}};
    const uint32_t p2[] = {0, 0, A, 0};
    EXPECT_NEAR(POINT2D::Polygon_GetArea(below, 4, p2), kPi * 5000, 0.01);
}

TEST_F(Path2D, ArcOnTheSeamOfALoopCountsOnce) {
    // The half disc started on its arc point: the bit on the repeated point (or on point 0)
    // makes one arc, measured once.
    const POINT2DD disc[] = {{0, 100}, {100, 0}, {-100, 0}, {0, 100}};
    const uint32_t onLast[] = {0, 0, 0, A};
    const uint32_t onBoth[] = {A, 0, 0, A};
    for (const uint32_t* props : {onLast, onBoth}) {
        EXPECT_NEAR(POINT2DD::Path_GetLength(disc, 4, props), kPi * 100 + 200, 1e-6);
        EXPECT_NEAR(POINT2DD::Polygon_GetArea(disc, 4, props), kPi * 5000, 0.01);
        POINT2DD o, s;
        ASSERT_EQ(POINT2DD::Path_GetRotatedBox(disc, 4, props, 0.0, &o, &s, nullptr, nullptr), 1);
        EXPECT_NEAR(s.y, 100, 1e-9);
    }
}

TEST_F(Path2D, MeasuresOfShortPaths) {
    const POINT2DD one[] = {{5, 5}};
    EXPECT_EQ(POINT2DD::Path_GetLength(one, 1, nullptr), 0.0);
    EXPECT_EQ(POINT2DD::Path_GetLength(nullptr, 3, nullptr), 0.0);
    const POINT2D two[] = {{0, 0}, {3, 4}};
    EXPECT_EQ(POINT2D::Polygon_GetArea(two, 2, nullptr), 0.0);
    const POINT2DD seg[] = {{0, 0}, {3, 4}, {3, 4}};
    EXPECT_NEAR(POINT2DD::Path_GetLength(seg, 3, nullptr), 5.0, 1e-12);
    // A square without arcs (the degenerate closing triangle counts a thousandth).
    const POINT2D sq[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_NEAR(POINT2D::Polygon_GetArea(sq, 5, nullptr), 100.0, 0.01);
}

TEST_F(Path2D, FlatPolygon) {
    const POINT2D sliver[] = {{0, 0}, {1000, 0}, {2000, 1}};
    EXPECT_EQ(POINT2D::Polygon_IsFlat(sliver, 3), 1);
    const POINT2D sq[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_EQ(POINT2D::Polygon_IsFlat(sq, 4), 0);
    const POINT2D dot[] = {{5, 5}, {5, 5}, {5, 5}};
    EXPECT_EQ(POINT2D::Polygon_IsFlat(dot, 3), 0);
}

TEST_F(Path2D, RotatedBoxWithArcs) {
    // A half circle above its diameter: the top extreme joins the box.
    const POINT2DD pts[] = {{-100, 0}, {0, 100}, {100, 0}};
    const uint32_t props[] = {0, A, 0};
    POINT2DD o, s;
    POINT2D o2, s2;
    ASSERT_EQ(POINT2DD::Path_GetRotatedBox(pts, 3, props, 0.0, &o, &s, &o2, &s2), 1);
    EXPECT_NEAR(o.x, -100, 1e-9);
    EXPECT_NEAR(o.y, 0, 1e-9);
    EXPECT_NEAR(s.x, 200, 1e-9);
    EXPECT_NEAR(s.y, 100, 1e-9);
    EXPECT_EQ(o2, (POINT2D{-100, 0}));
    EXPECT_EQ(s2, (POINT2D{200, 100}));
    // A flatter arc whose side extremes lie beyond the chord ends.
    const POINT2DD low[] = {{-100, 0}, {0, 30}, {100, 0}};
    ASSERT_EQ(POINT2DD::Path_GetRotatedBox(low, 3, props, 0.0, &o, &s, nullptr, nullptr), 1);
    EXPECT_NEAR(s.x, 200, 1e-9);
    EXPECT_NEAR(s.y, 30, 1e-9);
    // Turned by a quarter: the box in turned axes, its origin turned back.
    ASSERT_EQ(POINT2DD::Path_GetRotatedBox(pts, 3, props, kPi / 2, &o, &s, nullptr, nullptr), 1);
    EXPECT_NEAR(s.x, 100, 1e-9);
    EXPECT_NEAR(s.y, 200, 1e-9);
    EXPECT_NEAR(o.x, 100, 1e-9);
    EXPECT_NEAR(o.y, 0, 1e-9);
    // Without properties only the points count; every output may be null.
    ASSERT_EQ(POINT2DD::Path_GetRotatedBox(pts, 3, nullptr, 0.0, nullptr, &s, nullptr, nullptr), 1);
    EXPECT_NEAR(s.y, 100, 1e-9);
    EXPECT_EQ(POINT2DD::Path_GetRotatedBox(pts, 0, props, 0.0, &o, &s, nullptr, nullptr), 0);
}

TEST_F(Path2D, FirstEdgeBox) {
    // First edge along +y: the box is the plain axis box.
    const POINT2D sq[] = {{0, 0}, {0, 10}, {20, 10}, {20, 0}};
    POINT2DD c[3], s;
    ASSERT_EQ(POINT2D::Polygon_GetFirstEdgeBox(sq, 4, nullptr, c, &s), 1);
    EXPECT_NEAR(s.x, 20, 1e-9);
    EXPECT_NEAR(s.y, 10, 1e-9);
    EXPECT_NEAR(c[0].x, 0, 1e-9);
    EXPECT_NEAR(c[0].y, 0, 1e-9);
    EXPECT_NEAR(c[1].x, 20, 1e-9);
    EXPECT_NEAR(c[1].y, 0, 1e-9);
    EXPECT_NEAR(c[2].x, 0, 1e-9);
    EXPECT_NEAR(c[2].y, 10, 1e-9);
    EXPECT_EQ(POINT2D::Polygon_GetFirstEdgeBox(sq, 2, nullptr, c, &s), 0);
}

TEST_F(Path2D, MiddleFromTangent) {
    const POINT2DD a{0, 0}, b{200, 0};
    struct Case {
        double theta, x, y;
    };
    const double h = 100 * (std::sqrt(2.0) - 1); // the arc's height for a quarter turn
    const Case cases[] = {
        {0.0, 100, 0},
        {kPi / 2, 100, 100},
        {-kPi / 2, 100, -100},
        {3 * kPi / 2, 100, -100},
        {kPi / 4, 100, h},
        {-kPi / 4, 100, -h},
        {2 * kPi - kPi / 4, 100, -h},
    };
    for (const Case& c : cases) {
        POINT2DD m{-1, -1};
        ASSERT_EQ(POINT2DD::Arc_SetMiddleFromTangent(&m, &a, &b, c.theta), 1) << c.theta;
        EXPECT_NEAR(m.x, c.x, 1e-6) << c.theta;
        EXPECT_NEAR(m.y, c.y, 1e-6) << c.theta;
    }
}

TEST_F(Path2D, TangentArcFollowsTheStraightSegment) {
    // A straight run into a tangent point, then an arc: the arc leaves along the run.
    POINT2DD pts[] = {{-100, 0}, {0, 0}, {50, 20}, {100, 100}};
    const uint32_t props[] = {0, T, A, 0};
    ASSERT_EQ(POINT2DD::Path_UpdateTangentArcs(pts, 4, props), 1);
    // Tangent along +x at (0,0), chord to (100,100) at pi/4: the quarter circle about (0,100).
    EXPECT_NEAR(pts[2].x, 100 * std::sin(kPi / 4), 1e-6);
    EXPECT_NEAR(pts[2].y, 100 - 100 * std::cos(kPi / 4), 1e-6);
    // The other points never move.
    EXPECT_EQ(pts[1].x, 0.0);
    EXPECT_EQ(pts[3].y, 100.0);
    // Two arcs through one tangent point after a straight run: an S keeps the direction.
    POINT2DD s[] = {{-100, 0}, {0, 0}, {10, 30}, {100, 100}, {150, 150}, {200, 200}};
    const uint32_t sp[] = {0, T, A, T, A, 0};
    ASSERT_EQ(POINT2DD::Path_UpdateTangentArcs(s, 6, sp), 1);
    POINT2DD c1, c2, t1[3], t2[3];
    ASSERT_EQ(POINT2DD::Path_GetArcCircle(s, 6, sp, 2, &c1, t1), 1);
    ASSERT_EQ(POINT2DD::Path_GetArcCircle(s, 6, sp, 4, &c2, t2), 1);
    // Tangent at (0,0) along x: the centre lies straight above or below it.
    EXPECT_NEAR(c1.x, 0.0, 1e-6);
    // At (100,100) both circles share the tangent: the centres and the point are collinear.
    const double cr = (c1.x - 100) * (c2.y - 100) - (c1.y - 100) * (c2.x - 100);
    EXPECT_NEAR(cr, 0.0, 1e-3);
    // Without a tangent point nothing moves; short paths answer 1.
    POINT2DD plain[] = {{0, 0}, {50, 20}, {100, 0}};
    const uint32_t pp[] = {0, A, 0};
    EXPECT_EQ(POINT2DD::Path_UpdateTangentArcs(plain, 3, pp), 1);
    EXPECT_EQ(plain[1].y, 20.0);
    EXPECT_EQ(POINT2DD::Path_UpdateTangentArcs(plain, 2, pp), 1);
}

TEST_F(Path2D, TangentArcsRoundALoop) {
    // A looped chain of two arcs and two tangent points: each arc is fixed by the provisional
    // tangents and the loop never walks forever.
    POINT2DD pts[] = {{0, 0}, {100, 80}, {200, 0}, {100, -50}, {0, 0}};
    const uint32_t props[] = {T, A, T, A, T};
    EXPECT_EQ(POINT2DD::Path_UpdateTangentArcs(pts, 5, props), 1);
    for (const POINT2DD& p : pts) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
}

TEST_F(Path2D, CornerToArc) {
    for (int r : {10, 50, 333}) {
        POINT2D a{1000, 0}, b{0, 0}, c{0, 1000};
        ASSERT_EQ(POINT2D_CornerToArc(&a, &b, &c, r), 1);
        EXPECT_EQ(a, (POINT2D{r, 0}));
        EXPECT_EQ(c, (POINT2D{0, r}));
        const int m = geom::Round(r - r / std::sqrt(2.0));
        EXPECT_EQ(b, (POINT2D{m, m}));
    }
    // Parallel or empty edges: nothing changes.
    POINT2D a{-100, 0}, b{0, 0}, c{100, 0};
    EXPECT_EQ(POINT2D_CornerToArc(&a, &b, &c, 10), 0);
    EXPECT_EQ(a, (POINT2D{-100, 0}));
    POINT2D d{0, 0};
    EXPECT_EQ(POINT2D_CornerToArc(&d, &b, &c, 10), 0);
    // A reflex corner is rounded the same as its inner angle.
    POINT2D e{0, 1000}, f{0, 0}, g{1000, 0};
    ASSERT_EQ(POINT2D_CornerToArc(&e, &f, &g, 20), 1);
    EXPECT_EQ(e, (POINT2D{0, 20}));
    EXPECT_EQ(g, (POINT2D{20, 0}));
}

TEST_F(Path2D, EllipseArc) {
    // Full circle: start = end = 0 with ccw set runs to 2pi.
    POINT2D pts[5];
    POINT2D::Tab_SetEllipseArc(pts, 5, 10, 20, 100, 100, 0.0, 0.0, 0.0, 1);
    const POINT2D want[] = {{110, 20}, {10, 120}, {-90, 20}, {10, -80}, {110, 20}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pts[i], want[i]) << i;
    // Clockwise from pi/2 to 0 on an ellipse, turned by a quarter.
    POINT2D cw[3];
    POINT2D::Tab_SetEllipseArc(cw, 3, 0, 0, 100, 50, kPi / 2, kPi / 2, 0.0, 0);
    // The start already exceeds the end: it stays, and the steps run backwards.
    EXPECT_EQ(cw[0], (POINT2D{-50, 0}));
    EXPECT_EQ(cw[1], (POINT2D{-35, 71}));
    EXPECT_EQ(cw[2], (POINT2D{0, 100}));
    // One point: only the start is written.
    POINT2D one[1];
    POINT2D::Tab_SetEllipseArc(one, 1, 0, 0, 100, 100, 0.0, kPi, 0.0, 1);
    EXPECT_EQ(one[0], (POINT2D{-100, 0}));
}

TEST_F(Path2D, ExpandArcs) {
    const POINT2D pts[] = {{0, 0}, {1000, 1000}, {2000, 0}};
    const uint32_t props[] = {0, A, 0};
    LIST out, outProps;
    out.Create(8, int(sizeof(POINT2D)));
    outProps.Create(8, int(sizeof(int32_t)));
    ASSERT_EQ(POINT2D::Path_ExpandArcs(pts, props, 3, &out, &outProps, -1, 0), 1);
    ASSERT_EQ(out.count, 33);
    ASSERT_EQ(outProps.count, 33);
    const auto* o = static_cast<const POINT2D*>(out.UseItems());
    const auto* op = static_cast<const int32_t*>(outProps.UseItems());
    EXPECT_EQ(o[0], (POINT2D{0, 0}));
    EXPECT_EQ(o[32], (POINT2D{2000, 0}));
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(op[i], 4) << i;
        EXPECT_NEAR(std::hypot(o[i].x - 1000.0, o[i].y), 1000.0, 0.71) << i;
    }
    // Four segments, the control point kept: it takes the place of the expanded point at
    // the same spot.
    outProps.Clear();
    ASSERT_EQ(POINT2D::Path_ExpandArcs(pts, props, 3, &out, &outProps, 4, 1), 1);
    ASSERT_EQ(out.count, 5);
    o = static_cast<const POINT2D*>(out.UseItems());
    op = static_cast<const int32_t*>(outProps.UseItems());
    EXPECT_EQ(o[2], (POINT2D{1000, 1000}));
    EXPECT_EQ(op[2], 2);
    EXPECT_EQ(op[1], 4);
    // The property table must be given.
    EXPECT_EQ(POINT2D::Path_ExpandArcs(pts, nullptr, 3, &out, nullptr, -1, 0), 0);
    out.Destroy();
    outProps.Destroy();
}

} // namespace
