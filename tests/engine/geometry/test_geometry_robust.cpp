// Robustness of the geometry kernel on degenerate and random input: repeated, collinear and
// coincident points, zero-length edges, rings lying on each other, coordinates at the ends of
// the int32 range, NaN and infinite doubles and floats, wild counts. Every case only checks
// what must hold whatever the input: the call returns, results stay within their documented
// ranges and sizes, and no heap block is left behind (the fixture counts them).
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/path2d.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/pathtools.h"
#include "engine/geometry/point3df_tri.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/polygon3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/triangulate.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Rng = std::mt19937;

// Both ends are included, and lo must not exceed hi. Each test seeds its own generator with a
// constant, so a case number printed by SCOPED_TRACE names the same input on every run of one
// build. One draw more or less anywhere in a loop shifts the input of all later cases. The
// distribution's algorithm belongs to the standard library, so another library may produce other
// cases.
int Pick(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// One coordinate in the flavour of the case: tiny grids (many repeats and collinear points),
// the int32 ends, or a mix.
int32_t Coord(Rng& rng, int flavour) {
    // Flavours 0 to 3 return directly, so the default branch, which calls back with 0 or 2, goes
    // only one level deep. It chooses anew for each coordinate, which puts tiny values and int32
    // ends into the same ring.
    switch (flavour) {
    case 0:
        // Seven values on each axis make only 49 different points, so a ring of twelve often
        // repeats a point or runs along a line.
        return Pick(rng, -3, 3);
    case 1:
        return Pick(rng, -1000, 1000);
    case 2: {
        // Differences of these values do not fit 32 bits: INT32_MAX - INT32_MIN is 4294967295. The
        // index drawn below must stay within the seven entries.
        const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0, -1, 1};
        return ends[Pick(rng, 0, 6)];
    }
    case 3:
        return int32_t(rng());
    default:
        return Pick(rng, 0, 1) ? Coord(rng, 0) : Coord(rng, 2);
    }
}

// Builds n points, three kinds in ten of them derived from earlier points and the rest drawn
// freshly. The guards on i make sure those earlier points exist; where they don't, the point is a
// fresh one. With n zero the result is empty, and no loop or closing step touches it.
std::vector<POINT2D> Ring2D(Rng& rng, int n, int flavour) {
    std::vector<POINT2D> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int kind = Pick(rng, 0, 9);
        if (i > 0 && kind == 0) {
            r[size_t(i)] = r[size_t(i - 1)]; // a repeated point: a zero-length edge
        } else if (i > 1 && kind == 1) {
            // On the line through the two points before, or a spike straight back.
            const POINT2D a = r[size_t(i - 2)], b = r[size_t(i - 1)];
            // Repeats the step from a to b beyond b: x of 1 and then 3 gives 5. The difference is
            // taken in 64 bits because at the int32 ends it would overflow 32. If a and b
            // coincide, this is one more repeated point.
            r[size_t(i)] = POINT2D{geom::Add(b.x, int64_t(b.x) - a.x), geom::Add(b.y, int64_t(b.y) - a.y)};
        } else if (i > 1 && kind == 2) {
            // Returning to any earlier point makes rings that touch themselves or run back over
            // their own edges.
            r[size_t(i)] = r[size_t(Pick(rng, 0, i - 1))];
        } else {
            r[size_t(i)] = POINT2D{Coord(rng, flavour), Coord(rng, flavour)};
        }
    }
    // One ring in four repeats its first point at the end, so both ways of writing a closed ring
    // are met. A single point is left alone.
    if (n > 1 && Pick(rng, 0, 3) == 0) r[size_t(n - 1)] = r[0]; // looped
    return r;
}

// Lifts a plane ring into space. The height rule is drawn once for the whole ring: all zero, free
// for each point, equal to x, or close to half of y. So rings in a level plane, in a slanted one,
// nearly in one and in none all occur.
std::vector<POINT3D> Ring3D(Rng& rng, int n, int flavour) {
    const std::vector<POINT2D> plan = Ring2D(rng, n, flavour);
    std::vector<POINT3D> r(static_cast<size_t>(n));
    const int zKind = Pick(rng, 0, 3);
    for (int i = 0; i < n; ++i) {
        int32_t z = 0;
        if (zKind == 1) z = Coord(rng, flavour);
        if (zKind == 2) z = plan[size_t(i)].x; // a slanted plane
        // The integer division and the extra unit take points just off the plane: y of 7 gives 3,
        // and then 2, 3 or 4. Halving first also leaves room for that unit at the int32 ends.
        if (zKind == 3) z = plan[size_t(i)].y / 2 + Pick(rng, -1, 1);
        r[size_t(i)] = POINT3D{plan[size_t(i)].x, plan[size_t(i)].y, z, 0};
        // Half of the points stay plain. The marks ignore position, so arc controls also come
        // first, last and side by side, where an arc lacks proper neighbours.
        const int props = Pick(rng, 0, 5);
        if (props == 0) r[size_t(i)].SetProps(kPoint3DArcControl);
        if (props == 1) r[size_t(i)].SetProps(kPoint3DTangent);
        if (props == 2) r[size_t(i)].SetProps(kPoint3DArcControl | kPoint3DTangent);
    }
    // The plan may be closed already, but its last point can still differ in height or marks.
    // Copying the whole point makes the two ends equal in every field.
    if (n > 1 && Pick(rng, 0, 3) == 0) r[size_t(n - 1)] = r[0];
    return r;
}

// Plane points carry no marks of their own, so these go in a parallel array with one entry for
// each point. One in six is an arc control, one a tangent, one both, and the other half are plain.
std::vector<uint32_t> Props(Rng& rng, int n) {
    std::vector<uint32_t> p(static_cast<size_t>(n));
    for (auto& v : p) {
        const int k = Pick(rng, 0, 5);
        v = k == 0 ? kPathArcControl : k == 1 ? kPathTangent : k == 2 ? kPathArcControl | kPathTangent : 0;
    }
    return p;
}

// One value in three is an ordinary number from -10 up to 10, the others come from the table. Its
// extremes overflow or vanish when squared: 1e300 becomes infinite and 1e-300 becomes zero. The
// bound 11 in the last line follows the table's twelve entries and has to change with them.
double WildDouble(Rng& rng) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             geom::kPi,
                             1e-300,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    if (Pick(rng, 0, 2) == 0) return std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
    return values[Pick(rng, 0, 11)];
}

// Flavour 0 gives small whole numbers with many repeats, 1 gives ordinary fractions, and any other
// value draws from the table. There 1e-40f is below the smallest normal float, and 3.4e38f added
// to itself becomes infinite. The index bound 8 belongs to the nine entries.
float WildFloat(Rng& rng, int flavour) {
    if (flavour == 0) return float(Pick(rng, -3, 3));
    if (flavour == 1) return std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
    const float values[] = {0.0f,
                            1.0f,
                            -1.0f,
                            3.4e38f,
                            -3.4e38f,
                            1e-40f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    return values[Pick(rng, 0, 8)];
}

// The bound 4 reaches the mixed default branch of Coord, so a flavour added there needs a higher
// bound here.
int Flavour(Rng& rng) {
    return Pick(rng, 0, 4);
}

using GeometryRobust = GeometryTest;

TEST_F(GeometryRobust, PolygonBooleansAndClippingOnDegenerateRings) {
    Rng rng(20261212);
    VLIST out, region;
    out.Create(4, int(sizeof(POINT2D)), 16);
    region.Create(4, int(sizeof(POINT2D)), 16);
    LIST list;
    list.Create(16, int(sizeof(POINT2D)));
    // Zero asks for no operation at all and kPolyReverseSecond stands without one, so the call
    // also has to cope with flags that name no operation.
    const int flagSets[] = {kPolyUnion,
                            kPolyIntersection,
                            kPolySecondMinusFirst,
                            0,
                            kPolyReverseSecond,
                            kPolyUnion | kPolyOneRing | kPolyCloseRings,
                            kPolySecondMinusFirst | kPolyReverseSecond | kPolyCloseRings};
    for (int c = 0; c < 1500; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        const auto a = Ring2D(rng, Pick(rng, 0, 12), f);
        // Half of the time the second ring draws its own flavour, so a ring a few units wide can
        // meet one that spans the int32 range.
        const auto b = Ring2D(rng, Pick(rng, 0, 12), Pick(rng, 0, 1) ? f : Flavour(rng));
        const int na = int(a.size()), nb = int(b.size());
        for (int flags : flagSets) {
            out.Clear();
            // Either count may be zero, and data() of an empty vector may be null, so a ring
            // without points is valid input here.
            const int r = POINT2D::Polygon_Boolean(a.data(), na, b.data(), nb, &out, flags);
            EXPECT_TRUE(r == 0 || r == 1);
            EXPECT_EQ(out.CheckClusters(), 1);
            if (flags & kPolyOneRing) {
                EXPECT_LE(out.clusters.count, 1);
            }
        }
        list.Clear();
        POINT2D::Polygon_Intersection(a.data(), na, b.data(), nb, &list);
        // Sixteen values run through all combinations of the four low bits. Bit 0 is also passed
        // as an argument of its own, so the two agree in each call. The pieces collected first
        // only have to be produced without trouble; after the clearing, the clipped path is
        // checked for sound clusters.
        for (int mode = 0; mode < 16; ++mode) {
            out.Clear();
            POINT2D::Polygon_CollectPieces(a.data(), na, b.data(), nb, mode & 1, &out, mode);
            out.Clear();
            POINT2D::Path_ClipByPolygon(a.data(), na, b.data(), nb, mode & 1, &out, mode);
            EXPECT_EQ(out.CheckClusters(), 1);
        }
        // A region with holes taken from further random rings.
        region.Clear();
        // The outline is the first cluster and the holes follow it. Being random, a hole may be
        // empty, cross the outline or lie wholly outside.
        region.AddCluster(a.data(), na);
        // The number of holes is drawn once, in the loop's initialiser, and then counted down.
        for (int h = Pick(rng, 0, 3); h > 0; --h) {
            const auto hole = Ring2D(rng, Pick(rng, 0, 8), f);
            region.AddCluster(hole.data(), int(hole.size()));
        }
        for (int closed = 0; closed < 2; ++closed)
            for (int one = 0; one < 2; ++one) {
                out.Clear();
                POINT2D_ClipToRegion(&region, b.data(), nb, closed, &out, one);
                EXPECT_EQ(out.CheckClusters(), 1);
            }
    }
    // The lists are released by hand, as the fixture counts heap blocks left over. The checks in
    // this test are EXPECT, which carry on after a failure, so these lines are still reached.
    list.Destroy();
    region.Destroy();
    out.Destroy();
}

TEST_F(GeometryRobust, PolygonRelationsAndCleanUpOnDegenerateRings) {
    Rng rng(7);
    LIST list;
    list.Create(16, int(sizeof(POINT2D)));
    for (int c = 0; c < 2000; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        const auto a = Ring2D(rng, Pick(rng, 0, 12), f);
        const auto b = Ring2D(rng, Pick(rng, 0, 12), f);
        const int na = int(a.size()), nb = int(b.size());
        for (int box = 0; box < 2; ++box) {
            const int r = POINT2D::Polygon_Interference(a.data(), na, b.data(), nb, box);
            EXPECT_TRUE(r >= 0 && r <= 3);
        }
        list.Clear();
        const int o = POINT2D::Polygon_GetOverlapPoints(a.data(), na, b.data(), nb, &list);
        // The value 1 is not among the answers of this call, unlike the range of the interference
        // test above.
        EXPECT_TRUE(o == 0 || o == 2 || o == 3);
        POINT2D pa{}, pb{};
        int sense = 0;
        POINT2D::Polygon_GetGapAlongDirection(a.data(), na, b.data(), nb, WildDouble(rng), &pa,
                                              &pb, &sense);
        POINT2D::Tab_IsSameRing(a.data(), na, b.data(), nb);
        const int cw = POINT2D::Polygon_IsClockwise(a.data(), na);
        EXPECT_TRUE(cw == 0 || cw == 1);
        POINT2D::Polygon_ArePointsIn(a.data(), na, b.data(), nb);
        list.Clear();
        EXPECT_EQ(POINT2D::Polygon_Simplify(a.data(), na, &list), 1);
        // Simplifying may drop points but not add them, so the list must be empty beforehand for
        // the count to compare with na. An empty ring still has to report success.
        EXPECT_LE(list.count, na);
        // Both a[0] and b[0] are read below, which needs a point in each ring.
        if (na > 0 && nb > 0) {
            POINT2D best = a[0];
            // Three times in four the limit is 5, otherwise INT32_MAX, where sums or squares of
            // the limit would overflow 32 bits. An answer of -1 means no vertex; any other must
            // index the ring.
            const int v = POINT2D::Polygon_GetVertexNearPoint(a.data(), na, &b[0], &best,
                                                              Pick(rng, 0, 3) ? 5 : INT32_MAX);
            EXPECT_TRUE(v >= -1 && v < na);
        }
        // The angle may be NaN or infinite, and the answer must still be -1 or a valid index. For
        // an empty ring the two bounds leave only -1.
        const int e = POINT2D::Polygon_GetEdgeNearestAngle(a.data(), na, WildDouble(rng));
        EXPECT_TRUE(e >= -1 && e < na);
    }
    list.Destroy();
}

TEST_F(GeometryRobust, OffsetsBandsGridsAndRingTablesOnDegenerateRings) {
    Rng rng(11);
    LIST lengths, cells, flags;
    lengths.Create(16, int(sizeof(int32_t)));
    cells.Create(16, int(sizeof(POINT2D)));
    flags.Create(16, int(sizeof(int32_t)));
    VLIST rings;
    rings.Create(4, int(sizeof(POINT2D)), 16);
    for (int c = 0; c < 1500; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        auto a = Ring2D(rng, Pick(rng, 0, 14), f);
        const int n = int(a.size());
        // The extra element keeps data() pointing at real storage when the ring is empty.
        std::vector<double> angles(size_t(n) + 1);
        POINT2D::Polygon_GetEdgeAngles(a.data(), n, angles.data());
        std::vector<POINT2D> o(size_t(n) + 1);
        // Half of the distances are small, as in ordinary use; the others come from the int32
        // ends, where adding one to a coordinate can leave the range.
        const int32_t d = Pick(rng, 0, 1) ? Pick(rng, -50, 50) : Coord(rng, 2);
        POINT2D::Polygon_Offset(a.data(), n, o.data(), d);
        lengths.Clear();
        POINT2D::Path_GetBandLength(a.data(), n, d, Pick(rng, -50, 50), Pick(rng, 0, 1), &lengths);
        POINT2D::Tab_HasSeveralRings(a.data(), n);
        POINT2D::Tab_ReverseRings(a.data(), n, o.data());
        rings.Clear();
        EXPECT_EQ(POINT2D_SplitRings(&rings, a.data(), n), 1);
        // Splitting may leave points out but never invents any, so the rings together hold no more
        // than the input did.
        EXPECT_LE(rings.items.count, n);
        // Joining takes two passes: with a null target it only returns the number of points, and
        // then it fills a buffer of that size. Both passes must give the same number, or the
        // second would write past the end.
        const int joined = POINT2D_JoinRings(&rings, nullptr);
        std::vector<POINT2D> j(size_t(joined) + 1);
        EXPECT_EQ(POINT2D_JoinRings(&rings, j.data()), joined);
        char text[40];
        // The stated size runs from 1 to the whole buffer, so the text is cut off at many
        // different places.
        POINT2D_RingsToText(&rings, text, Pick(rng, 1, int(sizeof text)));
        // Grids of a few hundred cells at most: the steps follow the ring's size.
        if (f == 0 || f == 1) {
            cells.Clear();
            flags.Clear();
            const POINT2D origin{Coord(rng, f), Coord(rng, f)};
            // The step grows with the ring: a width of 2000 in flavour 1 gives about ten steps of
            // 200, and a width of 6 in flavour 0 gives three of 2. The flavours that reach the
            // int32 ends are kept out because their grids would be enormous.
            const int32_t step = f == 0 ? 2 : 200;
            POINT2D::Polygon_GetGridCells(a.data(), n, &origin, step + Pick(rng, 0, 3),
                                          Pick(rng, 0, 1) ? step : -step, WildDouble(rng),
                                          &cells, &flags);
            // The two lists run in parallel, one flag for each cell, so they must grow together.
            EXPECT_EQ(cells.count, flags.count);
        }
    }
    rings.Destroy();
    flags.Destroy();
    cells.Destroy();
    lengths.Destroy();
}

TEST_F(GeometryRobust, PlanePathsWithArcsOnDegeneratePoints) {
    Rng rng(3);
    LIST out, outProps;
    out.Create(16, int(sizeof(POINT2D)));
    outProps.Create(16, int(sizeof(int32_t)));
    for (int c = 0; c < 1500; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        const auto a = Ring2D(rng, Pick(rng, 0, 10), f);
        const int n = int(a.size());
        auto props = Props(rng, n);
        std::vector<POINT2DD> d(static_cast<size_t>(n));
        // Most points are the integer ones converted, so the integer and double versions work on
        // nearly the same path. One in eight is replaced by a pair that may hold NaN or
        // infinities.
        for (int i = 0; i < n; ++i)
            d[size_t(i)] = Pick(rng, 0, 7) ? POINT2DD{double(a[size_t(i)].x), double(a[size_t(i)].y)}
                                           : POINT2DD{WildDouble(rng), WildDouble(rng)};
        // Runs one step beyond the valid indices at both ends, since callers may ask about a
        // neighbour that does not exist.
        for (int i = -1; i <= n; ++i) {
            POINT2DD centre, three[3];
            POINT2D::Path_GetArcCircle(a.data(), n, props.data(), i, &centre, three);
            POINT2DD::Path_GetArcCircle(d.data(), n, props.data(), i, &centre, three);
            EXPECT_GE(POLYGON_PrevIndex(n, i, i & 1), -1);
            // The next index must stay inside the table. For an empty one the bound is 1, so that
            // an answer of 0 is accepted as well as -1.
            EXPECT_LT(POLYGON_NextIndex(n, i, i & 1), n > 0 ? n : 1);
        }
        POINT2D::Polygon_GetArea(a.data(), n, props.data());
        POINT2DD::Polygon_GetArea(d.data(), n, props.data());
        POINT2DD::Path_GetLength(d.data(), n, props.data());
        POINT2D::Polygon_IsFlat(a.data(), n);
        POINT2DD origin, size, corners[3];
        POINT2D origin2D, size2D;
        POINT2DD::Path_GetRotatedBox(d.data(), n, props.data(), WildDouble(rng), &origin, &size,
                                     &origin2D, &size2D);
        POINT2D::Polygon_GetFirstEdgeBox(a.data(), n, props.data(), corners, &size);
        POINT2DD::Path_UpdateTangentArcs(d.data(), n, props.data());
        if (n >= 3) {
            // The ring is const and the corner function takes pointers it may write through, so it
            // gets copies.
            POINT2D p0 = a[0], p1 = a[1], p2 = a[2];
            POINT2D_CornerToArc(&p0, &p1, &p2, WildDouble(rng));
        }
        POINT2D ellipse[9];
        // The number of points asked for never exceeds the nine slots of the array.
        POINT2D::Tab_SetEllipseArc(ellipse, Pick(rng, 1, 9), Coord(rng, f), Coord(rng, f),
                                   Coord(rng, f), Coord(rng, f), WildDouble(rng), WildDouble(rng),
                                   WildDouble(rng), Pick(rng, 0, 1));
        out.Clear();
        outProps.Clear();
        // Three times in four the step count is between -1 and 8. The rest is split between 100, a
        // fine division, and INT32_MIN, which cannot even be negated in 32 bits.
        const int steps = Pick(rng, 0, 3) ? Pick(rng, -1, 8) : Pick(rng, 0, 1) ? 100 : INT32_MIN;
        POINT2D::Path_ExpandArcs(a.data(), props.data(), n, &out, &outProps, steps,
                                     Pick(rng, 0, 1));
    }
    outProps.Destroy();
    out.Destroy();
}

TEST_F(Point3DListTest, SpacePathsAndPathToolsOnDegeneratePoints) {
    Rng rng(5);
    VLIST rings;
    rings.Create(4, int(sizeof(POINT3D)), 16);
    LIST spacings;
    spacings.Create(16, 12);
    LIST lengths;
    lengths.Create(16, int(sizeof(int32_t)));
    for (int c = 0; c < 1500; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        auto a = Ring3D(rng, Pick(rng, 0, 12), f);
        const int n = int(a.size());
        const POINT3DD normals[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {1e-300, 0, 0},
                                    {std::nan(""), 0, 1}};
        // Two times in three no normal is given. The others include a zero vector, one of 1e-300
        // whose squared length underflows to zero, and one with NaN, none of which can be brought
        // to unit length by a plain division by the length.
        const POINT3DD* normal = Pick(rng, 0, 2) ? nullptr : &normals[Pick(rng, 0, 4)];
        out.Clear();
        const int steps = Pick(rng, 0, 3) ? Pick(rng, -1, 8) : 1000;
        POINT3D::Path_ExpandArcs(a.data(), n, &out, Pick(rng, 0, 1), steps);
        POINT3D::Path_GetLength(a.data(), n);
        POINT3D::Polygon_GetArea(a.data(), n);
        for (int i = -1; i <= n; ++i) {
            double angle = 0.0;
            POINT3D::Path_GetAngleAtPoint(a.data(), n, i, &angle, normal);
            EXPECT_GE(POINT3D::Tab_NextIndex(a.data(), n, i), -1);
            EXPECT_GE(POINT3D::Tab_PrevIndex(a.data(), n, i), -1);
        }
        // Each editing call below starts from a fresh copy, so none works on what another has
        // left, and a stays as drawn for the calls further down.
        auto b = a;
        POINT3D::Path_UpdateTangentArcs(b.data(), n);
        b = a;
        POINT3D::Path_SetAngleAtPoint(b.data(), n, Pick(rng, -1, n), WildDouble(rng), normal);
        b = a;
        // The shift goes beyond two full turns either way: for three points it is drawn from -7 to
        // 7, so it has to be wrapped into the ring and not used as an index directly.
        POINT3D::Path_ShiftStart(b.data(), n, Pick(rng, -2 * n - 1, 2 * n + 1));
        b = a;
        EXPECT_EQ(POINT3D::Path_Reverse(b.data(), n), 1);
        const int second = POINT3D::Tab_GetSecondRingStart(a.data(), n);
        // For an empty table this demands a negative answer, as no index exists.
        EXPECT_LT(second, n);
        rings.Clear();
        EXPECT_EQ(POINT3D_SplitRings(&rings, a.data(), n), 1);
        // The same two passes as for plane rings: count with a null target, then fill.
        const int joined = POINT3D_JoinRings(&rings, nullptr);
        std::vector<POINT3D> j(size_t(joined) + 1);
        EXPECT_EQ(POINT3D_JoinRings(&rings, j.data()), joined);
        if (n >= 3) {
            double angle = 0.0;
            POINT3D_GetCornerAngle(&a[0], &a[1], &a[2], normal, &angle);
            POINT3D p = a[0], q = a[1], r = a[2];
            POINT3D_CornerToArc(&q, &p, &r, WildDouble(rng));
            POINT3D centre;
            POINT3D_CircleFrom3Points(&a[0], &a[1], &a[2], &centre);
            out.Clear();
            // The corner call above took q by a pointer it may write through, so the point is
            // restored from a first.
            q = a[1];
            POINT3D_CornerToArcPoints(&a[0], &q, &a[2], &out, Pick(rng, -1, 12),
                                      Pick(rng, 0, 1) ? WildDouble(rng) : -1.0);
        }
        if (n >= 2) {
            out.Clear();
            POINT3D_ArcPointsFromSagitta(&a[0], &a[1], Pick(rng, -1, 12), WildDouble(rng), &out);
            // Extending moves the ends in place, so it works on a copy of the first two points.
            POINT3D seg[2] = {a[0], a[1]};
            POINT3D::Segment_Extend(seg, WildDouble(rng), Pick(rng, 0, 1));
        }
        out.Clear();
        POINT3D_ListSetEllipse(Coord(rng, f), Coord(rng, f), Pick(rng, -1, 12), &out);
        double facing = 0.0;
        POINT3D::Polygon_IsVertical(a.data(), n, &facing);
        POINT3D::Polygon_IsConcave(a.data(), n);
        const auto q = Ring3D(rng, Pick(rng, 0, 6), f);
        POINT3D::Polygon_IsCoplanarWith(a.data(), n, q.data(), int(q.size()));
        b = a;
        POINT3D::Polygon_MoveAlongNormal(b.data(), n, WildFloat(rng, Pick(rng, 0, 2)));
        if (!q.empty()) POINT3D::Polygon_LocatePoint(a.data(), n, &q[0]);
        std::vector<POINT3D> offs(size_t(n) + 1);
        // Success is expected for every ring, including the empty one and distances at the int32
        // ends.
        EXPECT_EQ(PT402(a.data(), n, offs.data(), Pick(rng, 0, 1) ? Pick(rng, -20, 20) : Coord(rng, 2)), 1);
        lengths.Clear();
        POINT3D::Path_GetBandLength(a.data(), n, WildDouble(rng), Pick(rng, -20, 20),
                                    Pick(rng, -20, 20), Pick(rng, 0, 1), &lengths);
        spacings.Clear();
        POINT3D start;
        int32_t sum = 0;
        POINT3D::Tab_GetSpacingsAlong(a.data(), n, WildDouble(rng), normal, &spacings, &start, &sum);
        POINT3D::Tab_GetOverallAngle(a.data(), n, normal);
    }
    lengths.Destroy();
    spacings.Destroy();
    rings.Destroy();
}

TEST_F(Point3DListTest, SpacePolygonsAndPlaneClippingOnDegeneratePoints) {
    Rng rng(13);
    VLIST pieces;
    pieces.Create(4, int(sizeof(POINT3D)), 16);
    for (int c = 0; c < 1500; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        const auto a = Ring3D(rng, Pick(rng, 0, 10), f);
        const auto b = Ring3D(rng, Pick(rng, 0, 10), Pick(rng, 0, 1) ? f : Flavour(rng));
        const int na = int(a.size()), nb = int(b.size());
        const int k = Pick(rng, 0, 4);
        // One more than k, so that the arrays have storage even when there is no plane to clip by.
        std::vector<POINT3D> planePoints(size_t(k) + 1);
        std::vector<PLANENORMAL> normals(size_t(k) + 1);
        for (int j = 0; j < k; ++j) {
            planePoints[size_t(j)] = POINT3D{Coord(rng, f), Coord(rng, f), Coord(rng, f), 0};
            // Each component draws its own flavour, so a normal can mix tiny and huge parts, and
            // all three can come out as zero, which gives no plane at all.
            normals[size_t(j)] = PLANENORMAL{Coord(rng, Pick(rng, 0, 3)), Coord(rng, Pick(rng, 0, 3)),
                                             Coord(rng, Pick(rng, 0, 3))};
        }
        for (int closed = 0; closed < 2; ++closed) {
            out.Clear();
            const int r = POINT3D::Polygon_ClipByPlanes(a.data(), na, closed, planePoints.data(),
                                                        normals.data(), k, &out);
            EXPECT_TRUE(r >= 0 && r <= 2);
            // Caps the growth by clipping: a ring of ten points may give at most 40, and an empty
            // one must give nothing.
            EXPECT_LE(out.count, 4 * na);
        }
        for (int tri = 0; tri < 2; ++tri) {
            out.Clear();
            POINT3D::Polygon_MergeCoplanar(a.data(), na, b.data(), nb, &out, tri);
        }
        for (int mode = 0; mode < 16; ++mode) {
            pieces.Clear();
            // Bit 3 of the mode is passed once more as the last argument, which is 0 for modes 0
            // to 7 and 1 from 8 on; bit 0 again serves as the closing argument.
            POINT3D::Polygon_CollectPieces(a.data(), na, b.data(), nb, mode & 1, &pieces, mode,
                                           mode >> 3);
            EXPECT_EQ(pieces.CheckClusters(), 1);
        }
        pieces.Clear();
        POINT3D::Polygon_Intersection(a.data(), na, b.data(), nb, &pieces);
        out.Clear();
        // The removal works on the list itself, so the ring is loaded into it first, and the list
        // may only shrink.
        out.AddItems(a.data(), na);
        POINT3D_ListRemoveCollinear(&out);
        EXPECT_LE(out.count, na);
        out.Clear();
        POINT3D::Polygon_CopyWithoutRepeats(a.data(), na, &out);
        POINT3D::Tab_IsSameRing(a.data(), na, b.data(), nb);
        POINT3DD cn;
        POINT3D::Polygon_GetCornerNormal(a.data(), na, Pick(rng, 0, 1), &cn);
        POINT3DD cornersD[4];
        POINT3D corners[4];
        POINT2DD size;
        POINT3D::Polygon_GetFirstEdgeBoxD(a.data(), na, cornersD, &size);
        POINT3D::Polygon_GetFirstEdgeBox(a.data(), na, corners, &size);
        POINT2D size2;
        POINT3D first;
        double angle = 0.0, slope = 0.0;
        int level = 0;
        POINT3D::Polygon_GetBoxPlacement(a.data(), na, &size2, &first, &angle, &slope, &level);
        if (nb > 0) {
            POINT3D::Polygon_LocatePointXY(a.data(), na, &b[0], Pick(rng, 0, 1));
            POINT3D::Polygon_OffsetPointInPlane(a.data(), na, &b[0], Coord(rng, f), Coord(rng, f),
                                                Coord(rng, f), WildDouble(rng), &first);
        }
        POINT3D::Polygon_ArePointsInPlane(a.data(), na, b.data(), nb, WildDouble(rng));
        POINT3D::Polygon_ArePointsIn(a.data(), na, b.data(), nb, Pick(rng, 0, 1));
        if (nb >= 2)
            POINT3D::Tab_AreNearSegmentXY(a.data(), na, &b[0], &b[1], Pick(rng, 0, 5), Pick(rng, 0, 1));
        // Grids are laid out only for the flavours whose size is known, with the steps used for
        // plane rings, and they need a point of b as their origin.
        if ((f == 0 || f == 1) && nb > 0) {
            out.Clear();
            const int32_t step = f == 0 ? 2 : 200;
            POINT3D::Polygon_GetGridCells(a.data(), na, &b[0], step, step, WildDouble(rng), &out);
        }
    }
    pieces.Destroy();
}

TEST_F(GeometryRobust, TriangulationOfDegenerateAndNonFiniteFaces) {
    Rng rng(17);
    LIST ring, triangles, triangles3;
    ring.Create(16, int(sizeof(POINT2DF)));
    triangles.Create(16, kTriangleSize);
    triangles3.Create(16, int(sizeof(TRIANGLE3DF)));
    VLIST face2, face3;
    face2.Create(4, int(sizeof(POINT2DF)), 16);
    face3.Create(4, int(sizeof(POINT3DF)), 16);
    for (int c = 0; c < 1500; ++c) {
        SCOPED_TRACE(c);
        // These are the three flavours of WildFloat, not the five of Coord.
        const int f = Pick(rng, 0, 2);
        face2.Clear();
        face3.Clear();
        // Zero rings leave the faces empty. The single ring list is then not refilled and still
        // holds the points of the case before.
        const int rings = Pick(rng, 0, 4);
        for (int r = 0; r < rings; ++r) {
            const int n = Pick(rng, 0, 10);
            std::vector<POINT2DF> p2(static_cast<size_t>(n));
            std::vector<POINT3DF> p3(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                // The two index draws are separate, so the plane point and the space point may
                // repeat different predecessors.
                if (i > 0 && Pick(rng, 0, 5) == 0) {
                    p2[size_t(i)] = p2[size_t(Pick(rng, 0, i - 1))];
                    p3[size_t(i)] = p3[size_t(Pick(rng, 0, i - 1))];
                    continue;
                }
                p2[size_t(i)] = POINT2DF{WildFloat(rng, f), WildFloat(rng, f)};
                p3[size_t(i)] = POINT3DF{WildFloat(rng, f), WildFloat(rng, f),
                                         Pick(rng, 0, 1) ? 0.0f : WildFloat(rng, f)};
            }
            face2.AddCluster(p2.data(), n);
            face3.AddCluster(p3.data(), n);
            if (r == 0) {
                ring.Clear();
                ring.AddItems(p2.data(), n);
            }
        }
        for (int mode = 0; mode < 2; ++mode) {
            triangles.Clear();
            // The count is taken before the call because the ring is handed over as a list that
            // may be changed. A polygon of n points has at most n - 2 triangles, so ten points
            // allow eight, and fewer than three points allow none.
            const int before = ring.count;
            EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &triangles, mode), 1);
            EXPECT_LE(triangles.count, before > 2 ? before - 2 : 0);
            triangles.Clear();
            POINT2DF_TriangulateWithHoles(&face2, &triangles, mode);
            triangles3.Clear();
            POINT3DF_TriangulatePolygon(&face3, &triangles3, mode);
        }
        // Comes last because it edits the ring that both modes above have used.
        POINT2DF_ListRemoveDegenerate(&ring);
    }
    face3.Destroy();
    face2.Destroy();
    triangles3.Destroy();
    triangles.Destroy();
    ring.Destroy();
}

TEST_F(GeometryRobust, ContourChainingOnCrossingAndCoincidentEdges) {
    Rng rng(19);
    LIST edges;
    edges.Create(16, int(sizeof(CONTOUREDGE)));
    for (int c = 0; c < 600; ++c) {
        SCOPED_TRACE(c);
        const int f = Flavour(rng);
        edges.Clear();
        const int n = Pick(rng, 0, 14);
        for (int i = 0; i < n; ++i) {
            CONTOUREDGE e{};
            // Three edges in four start at height zero, so that many of them share a level and can
            // really cross or coincide in plan.
            const int32_t z = Pick(rng, 0, 3) ? 0 : Coord(rng, f);
            e.start = POINT3D{Coord(rng, f), Coord(rng, f), z, 0};
            // The end lies level with the start or one unit higher, and one edge in six has no
            // length.
            e.end = Pick(rng, 0, 5) ? POINT3D{Coord(rng, f), Coord(rng, f), geom::Add(z, Pick(rng, 0, 1)), 0}
                                    : e.start;
            e.tag = Pick(rng, 0, 2);
            e.flags = int16_t(Pick(rng, 0, 7) & (kContourAnchor | kContourExcluded));
            edges.AddItem(&e);
        }
        // Usually a small tolerance, but one time in four a value from the int32 ends, which may
        // also be negative.
        const int32_t tol = Pick(rng, 0, 3) ? Pick(rng, 0, 10) : Coord(rng, 2);
        CONTOUREDGE_SplitAtCrossings(&edges, tol);
        // The bound uses n, the number of edges before splitting, and is quadratic because each
        // edge may cross every other: 14 edges may grow to 814 at most. It would catch a split
        // that keeps producing new pieces.
        EXPECT_LE(edges.count, 4 * n * n + 16 + n);
        // The index again runs one beyond both ends of the list, which now has its length after
        // splitting.
        for (int i = -1; i <= edges.count; ++i) {
            const POINT3D p{Coord(rng, f), Coord(rng, f), 0, 0};
            int index = 0, end = 0;
            CONTOUREDGE_FindTouchingEnd(&edges, i, &p, tol, &index, &end);
            CONTOUREDGE_ChainReachesAnchor(&edges, i, &p, tol);
            int prev = 0, next = 0;
            CONTOUREDGE_FindNeighbours(&edges, i, &prev, &next);
        }
    }
    edges.Destroy();
}

// Every kind byte over parameter lists of random bytes and any length, in both slot sizes,
// packed and not: the layout never reaches past the slots it was given.
TEST_F(GeometryRobust, PrimitiveOperationsOnRandomSlotsOfEveryKind) {
    Rng rng(23);
    LIST s2, s3, ptrs, refs, sizes, axes, packed2, packed3;
    s2.Create(8, 16);
    s3.Create(8, 32);
    ptrs.Create(8, int(sizeof(void*)));
    refs.Create(8, 2);
    sizes.Create(8, 4);
    axes.Create(8, 2);
    packed2.Create(8, 16);
    packed3.Create(8, 32);
    for (int c = 0; c < 2048; ++c) {
        SCOPED_TRACE(c);
        PRIMITIVE prim;
        // The low byte of c is the kind and bit 8 the packed flag, so 2048 cases meet each of the
        // 256 kinds eight times, four of them packed.
        prim.Init(uint8_t(c & 0xFF));
        if (c & 0x100) prim.flagsB |= kPrimPacked;
        const int count = Pick(rng, 0, 3) ? Pick(rng, 0, 12) : Pick(rng, 0, 40);
        s2.Clear();
        s3.Clear();
        // Holds 32 bytes for each slot, the larger of the two sizes; the lists with 16-byte slots
        // take only the first half. The extra byte keeps the vector from being empty.
        std::vector<uint8_t> bytes(size_t(count) * 32 + 1);
        for (auto& b : bytes)
            b = Pick(rng, 0, 2) ? uint8_t(rng()) : uint8_t(Pick(rng, 0, 2) ? 0 : 0xFF);
        if (count > 0) {
            s2.AddItems(bytes.data(), count);
            s3.AddItems(bytes.data(), count);
        }
        // These pointers go straight into the lists' storage and serve all the calls below.
        // Whatever one call writes into the slots becomes the input of the next.
        auto* v2 = static_cast<VPOINT2D*>(s2.UseItems());
        auto* v3 = static_cast<VPOINT3D*>(s3.UseItems());
        ptrs.Clear();
        PRIMITIVE_List2DPointParams(&prim, v2, count, c & 1, &ptrs);
        EXPECT_LE(ptrs.count, count);
        ptrs.Clear();
        PRIMITIVE_List3DPointParams(&prim, v3, count, c & 1, &ptrs);
        EXPECT_LE(ptrs.count, count);
        int index = -1;
        if (PRIMITIVE_GetExtraBlockIndex(&prim, Pick(rng, 0, 4), count, c & 1, &index)) {
            // The index is only meaningful when the call reports a block, and it must then lie
            // within the slots given.
            EXPECT_TRUE(index >= 0 && index < count);
        }
        PRIMITIVE_Use2DShortPair(&prim, v2, count);
        PRIMITIVE_Use3DShortPair(&prim, v3, count);
        PRIMITIVE_UseType42ShortPair(&prim, v3, count);
        VPOINT2D off2;
        off2.Set(0, 1, int16_t(Pick(rng, -9, 9)), 0, 1, int16_t(Pick(rng, -9, 9)));
        VPOINT3D off3;
        off3.Init();
        PRIMITIVE_Move2DPoints(&prim, v2, count, &off2);
        PRIMITIVE_Move3DPoints(&prim, v3, count, &off3);
        PRIMITIVE_Convert2DOffsets(&prim, v2, count, Pick(rng, -1, 4), Pick(rng, -1, 4));
        PRIMITIVE_Convert3DOffsets(&prim, v3, count, Pick(rng, -1, 4), Pick(rng, -1, 4));
        const int r = Pick(rng, -3, 3);
        // Half of the calls pass kVpNoRef in place of a reference number; the others use numbers
        // that need not occur in the slots.
        PRIMITIVE_Resize2DOffsets(&prim, v2, count, r, Pick(rng, 0, 1) ? kVpNoRef : Pick(rng, -5, 500),
                                  Pick(rng, -5, 500), c & 1);
        PRIMITIVE_Resize3DOffsets(&prim, v3, count, r, Pick(rng, 0, 1) ? kVpNoRef : Pick(rng, 0, 500),
                                  Pick(rng, 0, 500), c & 1);
        refs.Clear();
        sizes.Clear();
        axes.Clear();
        PRIMITIVE_Collect2DRefs(&prim, v2, count, &refs, &sizes, &axes);
        PRIMITIVE_Collect3DRefs(&prim, v3, count, &refs, &sizes, &axes);
        // The plane and space calls append to the same three lists, which describe one reference
        // in each row and so must end up equally long.
        EXPECT_EQ(refs.count, sizes.count);
        EXPECT_EQ(refs.count, axes.count);
        PRIMITIVE_Can2DBePacked(&prim, v2, count);
        PRIMITIVE_Can3DBePacked(&prim, v3, count);
        PRIMITIVE dst;
        packed2.Clear();
        packed3.Clear();
        PRIMITIVE_Pack2DPoints(&prim, v2, count, &dst, &packed2);
        PRIMITIVE_Pack3DPoints(&prim, v3, count, &dst, &packed3);
        // Packing puts four points into one slot and rounds up: 5 points need 2 slots, 40 need 10,
        // and none need none.
        EXPECT_EQ(packed2.count, (count + 3) / 4);
        PRIM2DPARAMS p2;
        p2.Build(prim.kind, &s2);
        PRIM3DPARAMS p3;
        p3.Build(prim.kind, &s3);
        const uint8_t to = uint8_t(rng());
        // The target kind is any byte, known or not. The kind changes stand at the end because
        // they take the lists themselves and may alter their length, after which v2, v3 and count
        // could no longer be relied on.
        PRIMITIVE again = prim;
        PRIMITIVE_Change2DKind(&again, &s2, to);
        again = prim;
        PRIMITIVE_Change3DKind(&again, &s3, to);
    }
    packed3.Destroy();
    packed2.Destroy();
    axes.Destroy();
    sizes.Destroy();
    refs.Destroy();
    ptrs.Destroy();
    s3.Destroy();
    s2.Destroy();
}

// A lone arc control point (a table of one point, which counts as looped) has no neighbours
// to take a circle from: it comes out as the plain point it is, and nothing is read beside it.
TEST_F(Point3DListTest, ArcExpansionOfALoneControlPoint) {
    POINT3D p{5, 7, 9, 0};
    p.SetProps(kPoint3DArcControl);
    for (int steps : {-1, 1, 8}) {
        out.Clear();
        // ASSERT is used because the lines below read the first point, which must exist.
        ASSERT_EQ(POINT3D::Path_ExpandArcs(&p, 1, &out, 1, steps), 1);
        const auto got = Out();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].x, 5);
        EXPECT_EQ(got[0].y, 7);
        EXPECT_EQ(got[0].z, 9);
    }
    const POINT2D plan{5, 7};
    const uint32_t props = kPathArcControl;
    LIST flat;
    flat.Create(8, int(sizeof(POINT2D)));
    // The null argument leaves out the list of marks, so only the points are returned.
    ASSERT_EQ(POINT2D::Path_ExpandArcs(&plan, &props, 1, &flat, nullptr, -1, 1), 1);
    ASSERT_EQ(flat.count, 1);
    EXPECT_EQ(*static_cast<const POINT2D*>(flat.UseItem(0)), plan);
    flat.Destroy();
}

// A grid step tiny beside the outline would test hundreds of millions of cells: such a grid
// fails at once, appending nothing, in the plane and on a face in space, so that a caller
// tells it from a face that no cell meets; a grid of a few thousand cells is still laid out
// whole.
TEST_F(GeometryRobust, GridOfFarTooManyCellsFails) {
    const POINT2D square[] = {{0, 0}, {0, 40000}, {40000, 40000}, {40000, 0}};
    const POINT2D origin{0, 0};
    LIST cells, flags;
    cells.Create(16, int(sizeof(POINT2D)));
    flags.Create(16, int(sizeof(int32_t)));
    // With a step of 2 the side of 40000 takes 20000 cells, and the whole square 400 million.
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(square, 4, &origin, 2, 2, 0.0, &cells, &flags), 0);
    EXPECT_EQ(cells.count, 0);
    EXPECT_EQ(flags.count, 0);
    // No cell meets the face (cells are tested a unit inside their sides): success with
    // nothing.
    const POINT2D tiny[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(tiny, 4, &origin, 10, 10, 0.0, &cells, &flags), 1);
    EXPECT_EQ(cells.count, 0);
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(square, 4, &origin, 1000, 1000, 0.0, &cells, &flags),
              1);
    // 40000 / 1000 gives 40 cells a side. The lists need no clearing before this call, as the two
    // before it had to append nothing.
    EXPECT_EQ(cells.count, 40 * 40);
    EXPECT_EQ(flags.count, cells.count);
    flags.Destroy();
    cells.Destroy();

    // The wall stands upright in the plane y = 0, so its grid has to be laid out along x and z; in
    // plan it is only a line.
    const POINT3D wall[] = {{0, 0, 0, 0}, {40000, 0, 0, 0}, {40000, 0, 40000, 0}, {0, 0, 40000, 0}};
    LIST out;
    out.Create(16, int(sizeof(POINT3D)));
    EXPECT_EQ(POINT3D::Polygon_GetGridCells(wall, 4, &wall[0], 2, 2, 0.0, &out), 0);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(POINT3D::Polygon_GetGridCells(wall, 4, &wall[0], 1000, 1000, 0.0, &out), 1);
    EXPECT_EQ(out.count, 40 * 40);
    out.Destroy();
}

} // namespace
