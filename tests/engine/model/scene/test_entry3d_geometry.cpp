// Geometry of the 3D parts for the renderers: rings and outlines in metres, triangles with
// their subdivision, face normals, renderer vertex data with smoothed normals, photo lights,
// the store's light and projection mode, and the navigation record's overlay settings.
#include "tests/engine/model/view/entry3d_fixture.h"

#include "engine/base/vlist.h"
#include "engine/geometry/point3df_tri.h"
#include "engine/model/scene/interactivity.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/part_texture_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// Compares the three floats exactly, with no tolerance. It stands at global scope, beside the
// unqualified POINT3DF, because argument-dependent lookup has to find it from inside std::vector's
// comparison and the gtest macros; in the unnamed namespace below, those templates would not see
// it.
inline bool operator==(const POINT3DF& a, const POINT3DF& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

namespace {

using namespace e3d;

// Whole millimetres as the metres the store hands out (1 mm per unit in the fixture).
POINT3DF M(double x, double y, double z) {
    // The product is formed in double and narrowed to float once. Expected points are compared
    // exactly, so multiplying in float could differ in the last digit and fail tests that are
    // otherwise right.
    return POINT3DF{float(x * 0.001), float(y * 0.001), float(z * 0.001)};
}

double Length(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

double Edge(const POINT3DF& a, const POINT3DF& b) {
    // Each difference is taken in double, so that subtracting nearby float corners adds no further
    // rounding to the lengths checked against a limit.
    return Length(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
}

// The triangle's normal, (b - a) x (c - a), not normalised.
POINT3DD Cross(const TRIANGLE3DF& t) {
    // For the corners (0, 0, 0), (1, 0, 0), (1, 1, 0) this gives u = (1, 0, 0), v = (1, 1, 0) and
    // the normal (0, 0, 1): corners running anticlockwise as seen from +z point towards +z.
    // Swapping two corners flips the sign, which is how the tests recognise winding.
    const double ux = double(t.p[1].x) - t.p[0].x, uy = double(t.p[1].y) - t.p[0].y,
                 uz = double(t.p[1].z) - t.p[0].z;
    const double vx = double(t.p[2].x) - t.p[0].x, vy = double(t.p[2].y) - t.p[0].y,
                 vz = double(t.p[2].z) - t.p[0].z;
    return POINT3DD{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

double Area(const TRIANGLE3DF& t) {
    // Half the length of the cross product. A right triangle with two 1 m sides has a product of
    // length 1 and an area of 0.5 square metres, whichever way it is wound.
    const POINT3DD c = Cross(t);
    return Length(c.x, c.y, c.z) / 2;
}

// Helpers round the store s: they append to it, reach into its lists to alter single fields, and
// copy results out into vectors. The appending helpers work on whatever was added last, so the
// order of AddEntry, AddFace, AddGroup and AddPrimitive calls decides what belongs together.
class Entry3DGeometry : public Store3DTest {
  protected:
    // Appends a primitive with its 3D points to the last part.
    void AddPrimitive(uint8_t type, const Points3D& pts, int16_t flags = 0) {
        DRAWPRIM d;
        d.Init(type);
        d.flags = flags;
        // ASSERT_EQ leaves the function it stands in, so this helper has to return void. A failure
        // here ends the helper, not the test that called it.
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
    }
    ENTRY3DPART& PartRef(int index) {
        // The item is changed in place in the store's list, and the pointer is dereferenced
        // unchecked, so the index must name an existing part.
        return *static_cast<ENTRY3DPART*>(s->parts.items.UseItem(index));
    }
    DRAWPRIM& Primitive(int global) {
        // The rank counts primitives across the whole store, not within one part. When parts
        // precede the wanted one, its first rank has to be looked up in its cluster of layer0.
        return *static_cast<DRAWPRIM*>(s->layer0.items.UseItem(global));
    }
    ENTRYSTATE& State(int entry) { return *static_cast<ENTRYSTATE*>(s->states.UseItem(entry)); }
    // A part group of the last 3D entry for the drawing rank.
    void AddGroup(int16_t drawing) {
        const PARTGROUP g{drawing, 0, 0, 0, 0};
        // The group goes into the last cluster of partGroups, so AddEntry must have been called
        // before it, and a group meant for an earlier entry has to be added before the next
        // AddEntry.
        ASSERT_EQ(s->partGroups.AddItemInCluster(&g, s->partGroups.clusters.count - 1), 1);
    }

    std::vector<TRIANGLE3DF> Triangles(int part, int flag = 0, int* result = nullptr) {
        Items<TRIANGLE3DF> t(16);
        // The return value is compared with the number of triangles in the list on every call, so
        // a test that expects an empty vector also requires the call to have returned 0.
        const int n = s->TriangulatePart(part, &t.list, flag);
        if (result) *result = n;
        EXPECT_EQ(n, t.Count());
        return t.All();
    }
    std::vector<POINT3DF> Outline(int part) {
        Items<POINT3DF> p(16);
        const int n = s->GetPartOutlineInMetres(part, &p.list);
        EXPECT_EQ(n, p.Count());
        return p.All();
    }
    // The points of all rings lie in one array, and each INDEX names a stretch of it by first and
    // count. A square followed by a free three-cornered hole gives a second ring with first 4 and
    // count 3.
    struct RINGS {
        int result = 0;
        std::vector<INDEX> rings;
        std::vector<POINT3DF> points;
        std::vector<POINT3DF> Ring(size_t r) const {
            // The ring number is not checked, so callers assert the number of rings before asking
            // for one.
            return std::vector<POINT3DF>(points.begin() + rings[r].first,
                                         points.begin() + rings[r].first + rings[r].count);
        }
    };
    RINGS Rings(int part) {
        Items<INDEX> r(4);
        Items<POINT3DF> p(16);
        RINGS out;
        out.result = s->GetPartRingsInMetres(part, &r.list, &p.list);
        out.rings = r.All();
        out.points = p.All();
        return out;
    }
    // The part's renderer vertices and normals.
    std::vector<POINT3DF> Vertices(int part, std::vector<POINT3DF>* normals = nullptr) {
        float* v = nullptr;
        float* n = nullptr;
        // Starting at -1 exposes a call that leaves the count untouched: its result of 0 would not
        // match. The floats are then copied out three at a time, so the returned vectors do not
        // change when the store rebuilds its data.
        int count = -1;
        const int result = s->UsePartVertices(part, &v, &n, &count);
        EXPECT_EQ(result, count);
        std::vector<POINT3DF> out;
        for (int i = 0; i < count; ++i)
            out.push_back(POINT3DF{v[3 * i], v[3 * i + 1], v[3 * i + 2]});
        if (normals) {
            normals->clear();
            for (int i = 0; i < count; ++i)
                normals->push_back(POINT3DF{n[3 * i], n[3 * i + 1], n[3 * i + 2]});
        }
        return out;
    }
};

// A 1 m square in the plane z = 0.
const Points3D kSquare = {P(0, 0, 0), P(1000, 0, 0), P(1000, 1000, 0), P(0, 1000, 0)};

// ---------------------------------------------------------------------------------------
// Triangles

TEST_F(Entry3DGeometry, ASquareIsCutAsAFanTwiceForADoubleFaceAndBackwardsWhenMirrored) {
    // A polygon of n corners becomes n - 2 triangles, all starting at corner 0: here 0-1-2 and
    // 0-2-3. The square's longest edge is the 1.414 m diagonal, below the 1.5 m limit used in the
    // next test, so no splitting disturbs these exact lists.
    const POINT3DF p0 = M(0, 0, 0), p1 = M(1000, 0, 0), p2 = M(1000, 1000, 0), p3 = M(0, 1000, 0);
    using T = std::vector<std::vector<POINT3DF>>;
    const T front = {{p0, p1, p2}, {p0, p2, p3}};
    // Turned triangles list the same corners backwards, 2-1-0 and 3-2-0. A double face gets these
    // after the front ones, while a mirrored part gets them instead of the front ones.
    const T back = {{p2, p1, p0}, {p3, p2, p0}};
    const T mirrored = {{p2, p1, p0}, {p3, p2, p0}};
    struct CASE {
        const char* name;
        int32_t flags;
        int flag;
        T expected;
    } cases[] = {
        {"plain", 0, 0, front},
        {"double face", kPartTwoSided, 0, {front[0], front[1], back[0], back[1]}},
        {"0x10 with the flag", 0x10, 1, {front[0], front[1], back[0], back[1]}},
        {"0x10 without the flag", 0x10, 0, front},
        {"mirrored", kPartMirrored, 0, mirrored},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        AddEntry();
        const int part = AddFace(kSquare, RGB(1, 2, 3), c.flags);
        int result = -1;
        const std::vector<TRIANGLE3DF> t = Triangles(part, c.flag, &result);
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same number.
        ASSERT_EQ(t.size(), c.expected.size());
        EXPECT_EQ(result, int(c.expected.size()));
        for (size_t i = 0; i < t.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(t[i].p[k], c.expected[i][k]) << "triangle " << i << " corner " << k;
    }
}

TEST_F(Entry3DGeometry, LongEdgesAreSplitUntilNoneExceedsThePartsLimit) {
    // The limit belongs to the part: 1.5 m normally and 0.5 m with kPartFinePlane. The area counts
    // both sides of a double face, so the right triangle with 2 m sides, 2 square metres in
    // itself, is expected as 4.
    struct CASE {
        const char* name;
        Points3D face;
        int32_t flags;
        double limit;
        double area; // square metres
    } cases[] = {
        {"3 m by 1 m", {P(0, 0, 0), P(3000, 0, 0), P(3000, 1000, 0), P(0, 1000, 0)}, 0, 1.5, 3.0},
        {"fine plane",
         {P(0, 0, 0), P(3000, 0, 0), P(3000, 1000, 0), P(0, 1000, 0)},
         kPartFinePlane,
         0.5,
         3.0},
        {"upright 2 m", {P(0, 0, 0), P(0, 0, 2000), P(0, 2000, 2000), P(0, 2000, 0)}, 0, 1.5, 4.0},
        {"double face", {P(0, 0, 0), P(2000, 0, 0), P(2000, 2000, 0)}, kPartTwoSided, 1.5, 4.0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        AddEntry();
        const int part = AddFace(c.face, RGB(1, 2, 3), c.flags);
        const std::vector<TRIANGLE3DF> t = Triangles(part);
        // An uncut fan of a four-cornered face has 2 triangles, so a third one proves that
        // something was split. It also guarantees that t[0] exists for the reference normal below.
        ASSERT_GT(t.size(), c.face.size() - 2);
        double area = 0, longest = 0;
        const POINT3DD first = Cross(t[0]);
        for (const TRIANGLE3DF& tri : t) {
            area += Area(tri);
            for (int k = 0; k < 3; ++k)
                longest = std::max(longest, Edge(tri.p[k], tri.p[(k + 1) % 3]));
            const POINT3DD n = Cross(tri);
            // The halves keep their triangle's winding (the back faces of a double face
            // turn the other way).
            if (!(c.flags & kPartTwoSided)) {
                // The dot product of two normals is positive when both triangles face the same
                // way. A half whose corners were written in the wrong order would give a negative
                // value here.
                EXPECT_GT(n.x * first.x + n.y * first.y + n.z * first.z, 0);
            }
        }
        EXPECT_LE(longest, c.limit + 1e-6);
        // An edge is halved only while it exceeds the limit, so the halves stay longer than half
        // of it. A 3 m edge becomes two of 1.5 m and stops there, since an edge equal to the limit
        // is left alone. The small allowance covers the rounding of float corners.
        EXPECT_GT(longest, c.limit / 2 - 1e-6) << "no edge split more than needed";
        EXPECT_NEAR(area, c.area, 1e-4) << "the pieces cover the face once";
    }
}

TEST_F(Entry3DGeometry, EdgesUpToTheLimitAndHugeTrianglesStayWhole) {
    AddEntry();
    // A right triangle of 1 m sides: its longest edge is 1.414 m.
    const int small = AddFace({P(0, 0, 0), P(1000, 0, 0), P(0, 1000, 0)});
    EXPECT_EQ(Triangles(small).size(), 1u);
    // 1.5 m exactly is not above the limit.
    const int exact = AddFace({P(0, 0, 0), P(1500, 0, 0), P(750, 10, 0)});
    EXPECT_EQ(Triangles(exact).size(), 1u);
    // 40 m squares: the squared edges sum far above 3000 square metres.
    const int huge = AddFace({P(0, 0, 0), P(40000, 0, 0), P(40000, 40000, 0), P(0, 40000, 0)});
    // Each half of this square has edges of 40, 40 and 56.57 m, whose squares sum to 1600 + 1600 +
    // 3200 = 6400. The plain fan of two triangles therefore comes back uncut.
    EXPECT_EQ(Triangles(huge).size(), 2u);
}

// A damaged file can give one entry hundreds of faces tens of metres wide: split in full they
// made a million vertices, every one smoothed again at each rebuild. The renderer vertices of
// such an entry are split only so far (every face still covered once); the next entry, and a
// part triangulated on its own, are split in full again.
TEST_F(Entry3DGeometry, AnEntryOfManyWideFacesIsSplitOnlySoFarAndTheNextEntryInFull) {
    // Half of a 20 m square has squared edges of 400 + 400 + 800 = 1600, under the 3000 named in
    // the test above. These faces are therefore subject to splitting, unlike the 40 m ones.
    const Points3D wide = {P(0, 0, 0), P(20000, 0, 0), P(20000, 20000, 0), P(0, 20000, 0)};
    AddEntry();
    std::vector<int> damaged;
    for (int k = 0; k < 40; ++k) {
        // The forty copies are stacked 0.1 m apart in z, so they are separate faces and no two lie
        // in the same plane.
        Points3D face = wide;
        for (POINT3D& p : face)
            p.z = 100 * k;
        damaged.push_back(AddFace(face));
    }
    AddEntry();
    const int sound = AddFace(wide);
    // This count, taken from a part triangulated by itself, is the yardstick for everything below.
    // A triangle with edges of at most 1.5 m covers no more than 0.974 square metres, so 400
    // square metres need at least 411 of them.
    const size_t full = Triangles(sound).size();
    ASSERT_GT(full, 256u);

    ASSERT_EQ(s->BuildRendererVertices(0), 1);
    size_t vertices = 0;
    for (int part : damaged) {
        const std::vector<POINT3DF> v = Vertices(part);
        // The renderer vertices are plain triples, one triangle after another with no shared
        // corners. The loop below relies on that when it steps by three.
        ASSERT_EQ(v.size() % 3, 0u);
        double area = 0;
        for (size_t i = 0; i < v.size(); i += 3) {
            TRIANGLE3DF t;
            t.Set(&v[i], &v[i + 1], &v[i + 2]);
            area += Area(t);
        }
        // The limit on splitting may make triangles coarser but must not lose or repeat a piece:
        // the areas still add up to 20 x 20 = 400. The tolerance is wide because many float
        // triangles are summed.
        EXPECT_NEAR(area, 400.0, 1e-2) << "part " << part << " covered once";
        vertices += v.size();
    }
    // Forty faces split in full would take 3 * full * 40 vertices. The entry must stay below half
    // of that.
    EXPECT_LT(vertices, 3 * full * damaged.size() / 2) << "the damaged entry split in full";
    EXPECT_EQ(Vertices(sound).size(), 3 * full) << "the next entry split in full";
    EXPECT_EQ(Triangles(damaged.back()).size(), full) << "a part on its own split in full";
}

// Corners that are not numbers (a unit factor that is not one) never come under the edge
// limit: the triangles stay whole instead of being split for ever.
TEST_F(Entry3DGeometry, CornersThatAreNotNumbersAreNotSplit) {
    // Under IEEE rules zero times infinity and infinity minus infinity are not numbers either, so
    // both factors lead to edges that cannot be measured. A comparison with such a value is false,
    // and a loop waiting for the edge to be short enough would not end.
    for (double factor : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(factor);
        s->unitFactor = factor;
        AddEntry();
        const int part = AddFace({P(0, 0, 0), P(4000, 0, 0), P(4000, 0, 2500), P(0, 0, 2500)});
        int result = -2;
        const auto t = Triangles(part, 0, &result);
        // Two is the fan of a four-cornered face without any splitting. Fewer is accepted too, as
        // the test is about the splitting coming to an end.
        EXPECT_LE(t.size(), 2u);
    }
    s->unitFactor = 1.0;
}

TEST_F(Entry3DGeometry, APartWithAHoleIsTriangulatedInItsPlaneAroundTheHole) {
    AddEntry();
    // The part starts with kPartFaceHoles, and the hole primitive has to be appended directly
    // afterwards, while this part is still the last one.
    const int part = AddFace(kSquare, RGB(1, 2, 3), kPartFaceHoles);
    AddPrimitive(primkind::kHole, {P(250, 250, 0), P(250, 750, 0), P(750, 750, 0), P(750, 250, 0)});
    const std::vector<TRIANGLE3DF> t = Triangles(part);
    ASSERT_FALSE(t.empty());
    double area = 0;
    for (const TRIANGLE3DF& tri : t) {
        area += Area(tri);
        // No triangle lies over the hole: its centre is outside the hole's square.
        const double cx = (double(tri.p[0].x) + tri.p[1].x + tri.p[2].x) / 3;
        const double cy = (double(tri.p[0].y) + tri.p[1].y + tri.p[2].y) / 3;
        // The centre alone would miss a triangle that laps over the hole's edge but is centred
        // outside it. The sum of the areas below covers that case: 1 - 0.5 * 0.5 = 0.75 square
        // metres.
        EXPECT_FALSE(cx > 0.25 && cx < 0.75 && cy > 0.25 && cy < 0.75);
    }
    EXPECT_NEAR(area, 0.75, 1e-4) << "the square less its hole";
    // Triangulating sets kPartHoles itself when it finds more than one ring; the part was added
    // without that flag.
    EXPECT_TRUE(PartFlags(part) & kPartHoles) << "two rings";
}

TEST_F(Entry3DGeometry, APartWithoutAFaceHasNoTriangles) {
    AddEntry();
    ENTRY3DPART part = NewPart();
    ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
    EXPECT_TRUE(Triangles(0).empty()) << "no primitive";
    // The same part 0 now has a primitive, but a polyline comes first, so it still counts as
    // having no face.
    AddPrimitive(primkind::kPolyline, kSquare);
    EXPECT_TRUE(Triangles(0).empty()) << "a polyline first";
    EXPECT_TRUE(Triangles(7).empty()) << "no such part";
    EXPECT_TRUE(Triangles(-1).empty());
    Items<POINT3DF> wrong(4);
    EXPECT_EQ(s->TriangulatePart(0, &wrong.list, 0), 0) << "not a triangle list";
    EXPECT_EQ(s->TriangulatePart(0, nullptr, 0), 0);
}

// ---------------------------------------------------------------------------------------
// Rings and outlines

TEST_F(Entry3DGeometry, HolesFollowingTheFaceAreRingsUnlessTheyTouchItsOutline) {
    AddEntry();
    const int part = AddFace(kSquare);
    // Three holes, each touching the outline at one corner point.
    AddPrimitive(primkind::kHole, {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0)});
    // The shared point (1000, 1000, 0) comes second in this hole's table, while in the other two
    // holes the shared point comes first. Touching must be recognised wherever the point stands in
    // the table.
    AddPrimitive(primkind::kHole, {P(900, 900, 0), P(1000, 1000, 0), P(900, 1000, 0)});
    AddPrimitive(primkind::kHole, {P(0, 1000, 0), P(100, 900, 0), P(0, 900, 0)});
    RINGS r = Rings(part);
    EXPECT_EQ(r.result, 1);
    ASSERT_EQ(r.rings.size(), 1u);
    EXPECT_EQ(r.Ring(0),
              (std::vector<POINT3DF>{M(0, 0, 0), M(1000, 0, 0), M(1000, 1000, 0), M(0, 1000, 0)}));
    EXPECT_FALSE(PartFlags(part) & kPartHoles) << "one ring sets nothing";

    // A free hole is a ring; holes after another kind of primitive are not the face's.
    AddEntry();
    const int holed = AddFace(kSquare);
    AddPrimitive(primkind::kHole, {P(200, 200, 0), P(200, 400, 0), P(400, 400, 0)});
    AddPrimitive(primkind::kPolyline, {P(0, 0, 0), P(5, 5, 0)});
    AddPrimitive(primkind::kHole, {P(600, 600, 0), P(600, 800, 0), P(800, 800, 0)});
    r = Rings(holed);
    EXPECT_EQ(r.result, 2);
    ASSERT_EQ(r.rings.size(), 2u);
    // Both rings share one point list, and the outline's four points come first, so the hole
    // starts at 4. The hole at 600 to 800 adds no ring because the polyline stands between it and
    // the face.
    EXPECT_EQ(r.rings[1].first, 4);
    EXPECT_EQ(r.Ring(1), (std::vector<POINT3DF>{M(200, 200, 0), M(200, 400, 0), M(400, 400, 0)}));
    EXPECT_TRUE(PartFlags(holed) & kPartHoles);
}

TEST_F(Entry3DGeometry, OneTableOfSeveralRingsIsSplitAndAMirroredPartReversesEachRing) {
    // The outline, closed, then a hole closed on itself, then the return to the outline.
    const Points3D table = {P(0, 0, 0),     P(1000, 0, 0),  P(1000, 1000, 0), P(0, 1000, 0),
                            P(0, 0, 0),     P(200, 200, 0), P(200, 800, 0),   P(800, 800, 0),
                            P(800, 200, 0), P(200, 200, 0), P(0, 0, 0)};
    // Points 0 to 4 of the table form the outline and points 5 to 9 the hole, each ring keeping
    // its closing point. The last (0, 0, 0) merely leads back to the outline and belongs to
    // neither ring.
    const std::vector<POINT3DF> outer = {M(0, 0, 0), M(1000, 0, 0), M(1000, 1000, 0), M(0, 1000, 0),
                                         M(0, 0, 0)};
    // Later rings come back in their own reverse order.
    const std::vector<POINT3DF> hole = {M(200, 200, 0), M(800, 200, 0), M(800, 800, 0),
                                        M(200, 800, 0), M(200, 200, 0)};
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        AddEntry();
        const int part = AddFace(table, RGB(1, 2, 3), mirrored ? kPartMirrored : 0);
        const RINGS r = Rings(part);
        ASSERT_EQ(r.result, 2);
        std::vector<POINT3DF> o = outer, h = hole;
        // Mirroring reverses each ring separately and keeps the outline first. The hole, already
        // reversed once, comes back in the order of the table.
        if (mirrored) {
            std::reverse(o.begin(), o.end());
            std::reverse(h.begin(), h.end());
        }
        EXPECT_EQ(r.Ring(0), o);
        EXPECT_EQ(r.Ring(1), h);
        EXPECT_TRUE(PartFlags(part) & kPartHoles);
    }
}

TEST_F(Entry3DGeometry, RingsAreInMetresOfTheStoresUnit) {
    // One unit is now 10 mm, so 150 units become 150 * 10 * 0.001 = 1.5 m and 250 become 2.5 m.
    // Both values are exact in float, which allows the plain comparison below.
    s->unitFactor = 10.0; // centimetres
    AddEntry();
    const int part = AddFace({P(0, 0, 0), P(150, 0, 0), P(150, 0, 250)});
    const RINGS r = Rings(part);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.points[1], (POINT3DF{1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(r.points[2], (POINT3DF{1.5f, 0.0f, 2.5f}));
}

TEST_F(Entry3DGeometry, TheOutlineJoinsRingsWithSeparatorsAndDropsRepeatedPoints) {
    // The outline is one flat list in which this impossible position marks the start of the next
    // ring. Code walking the list must test for it before using a point as metres.
    const POINT3DF sep{-32000.0f, -32000.0f, -32000.0f};
    struct CASE {
        const char* name;
        Points3D face;
        Points3D hole;
        std::vector<POINT3DF> expected;
    } cases[] = {
        {"closed, with repeats",
         {P(0, 0, 0), P(1000, 0, 0), P(1000, 0, 0), P(1000, 1000, 0), P(0, 1000, 0), P(0, 0, 0),
          P(0, 0, 0)},
         {},
         {M(0, 0, 0), M(1000, 0, 0), M(1000, 1000, 0), M(0, 1000, 0)}},
        {"with a hole",
         kSquare,
         {P(200, 200, 0), P(200, 400, 0), P(400, 400, 0)},
         {M(0, 0, 0), M(1000, 0, 0), M(1000, 1000, 0), M(0, 1000, 0), sep, M(200, 200, 0),
          M(200, 400, 0), M(400, 400, 0)}},
        {"two points left", {P(0, 0, 0), P(0, 0, 0), P(5, 0, 0), P(0, 0, 0)}, {}, {}},
        {"a single point", {P(7, 7, 7), P(7, 7, 7), P(7, 7, 7)}, {}, {}},
    };
    // Repeated neighbours go first, then closing points equal to the start. In the first case 7
    // points shrink to 4; in the third, 4 points shrink to (0, 0, 0) and (5, 0, 0), and fewer than
    // three points give an empty outline.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        AddEntry();
        const int part = AddFace(c.face);
        if (!c.hole.empty()) AddPrimitive(primkind::kHole, c.hole);
        EXPECT_EQ(Outline(part), c.expected);
    }
}

// ---------------------------------------------------------------------------------------
// Normals and renderer vertex data

TEST_F(Entry3DGeometry, FaceNormalsAreUnitCornerNormalsTurnedForMirroredParts) {
    AddEntry();
    const int plain = AddFace(kSquare);
    const int mirrored = AddFace(kSquare, RGB(1, 2, 3), kPartMirrored);
    ENTRY3DPART none = NewPart();
    // Neither a unit vector nor the normal of kSquare, so any recalculation of this part would
    // show.
    none.normal = POINT3DD{0, 7, 0};
    ASSERT_EQ(s->AddEntry3DPart(&none, 0), 1);
    // AddEntry3DPart returns a success value rather than the new rank, so the rank is taken from
    // GetEntryNb, which counts parts and not 3D entries.
    const int polyline = s->GetEntryNb() - 1;
    AddPrimitive(primkind::kPolyline, kSquare);
    // Both faces start with a wrong normal, so the values checked below can only come from
    // ComputePartNormals.
    for (int k : {plain, mirrored})
        PartRef(k).normal = POINT3DD{5, 5, 5};
    s->ComputePartNormals();
    // The square's corners run anticlockwise as seen from +z, which gives (0, 0, 1), and the
    // mirrored copy gives the opposite. The unary plus hands the macro a copy of the value: the
    // macros take references, and a field of a packed struct cannot be bound to one.
    EXPECT_EQ(+Part(plain).normal.z, 1.0);
    EXPECT_EQ(+Part(plain).normal.x, 0.0);
    EXPECT_EQ(+Part(mirrored).normal.z, -1.0);
    EXPECT_EQ(+Part(polyline).normal.y, 7.0) << "not a face: left alone";
}

TEST_F(Entry3DGeometry, EachPartGetsOneVertexClusterEmptyWhenTheRenderersDrawNothing) {
    AddEntry();
    const int face = AddFace(kSquare);
    const int light = AddFace(kSquare, RGB(1, 2, 3), kPartLight);
    const int overlay = AddFace(kSquare, RGB(1, 2, 3), kPartOverlay);
    const int noFinish = AddFace(kSquare);
    const int decorNoFinish = AddFace(kSquare, RGB(1, 2, 3), kPartDecor);
    const int line = AddFace({P(0, 0, 0), P(1000, 0, 0)});
    const int polyline = AddFace(kSquare, RGB(1, 2, 3), 0, primkind::kPolyline);
    ENTRY3DPART bare = NewPart();
    ASSERT_EQ(s->AddEntry3DPart(&bare, 0), 1);
    const int empty = s->GetEntryNb() - 1;
    AddEntry();
    const int smooth = AddFace(kSquare, RGB(1, 2, 3), kPartSmooth);
    // Catalogue faces without finish: a drawing, original class 0 and no material.
    for (int k : {noFinish, decorNoFinish}) {
        PartRef(k).drawing = 4;
        INDEX d;
        // Primitive() expects a rank in the whole store, so the part's cluster is looked up to
        // find where its own primitives begin.
        s->layer0.UseCluster(&d, k);
        Primitive(d.first).baseClass = 0;
    }
    struct CASE {
        const char* name;
        int part;
        int triangles; // vertices in triangles
        int outline;   // vertices of the outline
    } cases[] = {
        {"face", face, 6, 4},
        {"light", light, 0, 0},
        {"overlay", overlay, 0, 0},
        {"catalogue face without finish", noFinish, 0, 0},
        {"decor part", decorNoFinish, 6, 4},
        {"two points", line, 0, 0},
        {"polyline first", polyline, 0, 0},
        {"no primitive", empty, 0, 0},
        {"smooth", smooth, 6, 4},
    };
    for (const int outline : {0, 1}) {
        ASSERT_EQ(s->BuildRendererVertices(outline), 1);
        // Parts that draw nothing still get an empty cluster. That keeps cluster k the data of
        // part k; leaving one out would shift the vertices of every part after it.
        ASSERT_EQ(+s->vertexBytes.clusters.count, s->GetEntryNb()) << "one cluster per part";
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (outline ? " outline" : " triangles"));
            const int expected = outline ? c.outline : c.triangles;
            const std::vector<POINT3DF> v = Vertices(c.part);
            EXPECT_EQ(int(v.size()), expected);
            const int bytes = s->vertexBytes.GetClusterNb(c.part, 0);
            // A position is three floats, 12 bytes, and a smooth part adds a normal of the same
            // size for each vertex. The smooth square therefore takes 6 * 24 = 144 bytes as
            // triangles and 4 * 24 = 96 as an outline.
            EXPECT_EQ(bytes, expected * (c.part == smooth ? 24 : 12));
        }
    }
    // The outline of the plain face, and the triangles once the flag is clear again.
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    EXPECT_EQ(Vertices(face),
              (std::vector<POINT3DF>{M(0, 0, 0), M(1000, 0, 0), M(1000, 1000, 0), M(0, 1000, 0)}));
    ASSERT_EQ(s->BuildRendererVertices(0), 1);
    // Vertex 5 is the last corner of the second fan triangle 0-2-3, that is the square's corner 3.
    // The outline has only four vertices, so it could not supply this one.
    EXPECT_EQ(Vertices(face)[5], M(0, 1000, 0));
}

TEST_F(Entry3DGeometry, WithoutVertexDataAPartHasNoVertices) {
    AddEntry();
    const int part = AddFace(kSquare, RGB(1, 2, 3), kPartSmooth);
    // Non-null markers show that the call really clears both pointers when there is nothing to
    // hand out, rather than leaving them as they were.
    float* v = reinterpret_cast<float*>(1);
    float* n = reinterpret_cast<float*>(1);
    int count = -1;
    EXPECT_EQ(s->UsePartVertices(part, &v, &n, &count), 0);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(s->BuildRendererVertices(0), 1);
    EXPECT_EQ(s->UsePartVertices(part, &v, &n, &count), 6);
    // All positions come first and all normals after them, not interleaved: 6 vertices of 3 floats
    // put the first normal 18 floats further on.
    EXPECT_EQ(n, v + 18) << "the normals follow the vertices";
    EXPECT_EQ(s->UsePartVertices(part + 1, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, nullptr);
}

// Two smooth faces folding along the x axis, each 20 degrees off the horizontal (their
// normals make a dot product of 0.77): A on the +y side, B on the -y side. They share the
// points (0, 0, 0) and (1000, 0, 0), each taking them as often in its triangles.
const Points3D kFoldA = {P(0, 0, 0), P(1000, 0, 0), P(1000, 940, 342), P(0, 940, 342)};
// The corner order is chosen so that both faces point to the same side: A has the normal (0,
// -0.342, 0.94) and B (0, 0.342, 0.94), giving 0.94 * 0.94 - 0.342 * 0.342 = 0.77. In their fans
// (0, 0, 0) occurs twice and (1000, 0, 0) once on each side.
const Points3D kFoldB = {P(0, 0, 0), P(0, -940, 342), P(1000, -940, 342), P(1000, 0, 0)};

TEST_F(Entry3DGeometry, CoincidentVerticesOfNeighbouringSmoothPartsShareOneNormal) {
    enum Partner { kShared, kSteep, kOtherDrawing, kNotSmooth, kReversed };
    struct CASE {
        const char* name;
        Partner partner;
        bool shared;
    } cases[] = {
        {"leaning 20 degrees", kShared, true},          {"leaning 60 degrees", kSteep, false},
        {"from another drawing", kOtherDrawing, false}, {"not smooth", kNotSmooth, false},
        {"wound the other way", kReversed, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        AddEntry();
        AddGroup(3);
        AddGroup(8);
        const int a = AddFace(kFoldA, RGB(1, 2, 3), kPartSmooth);
        Points3D b = kFoldB;
        // This face has the normal (0, 0.866, 0.5), whose product with A's is 0.47 - 0.296 = 0.17.
        // That is below the 0.6 needed for sharing, so both faces keep their own normals.
        if (c.partner == kSteep)
            b = {P(0, 0, 0), P(0, -500, 866), P(1000, -500, 866), P(1000, 0, 0)};
        // The same surface as kFoldB with its corners in the other order, so its normal is (0,
        // -0.342, -0.94) and the product is -0.77. The size of the product decides whether normals
        // are shared, and the sign only turns the contribution round.
        if (c.partner == kReversed)
            b = {P(0, 0, 0), P(1000, 0, 0), P(1000, -940, 342), P(0, -940, 342)};
        const int other = AddFace(b, RGB(1, 2, 3), c.partner == kNotSmooth ? 0 : kPartSmooth);
        // Parts share normals only within the same drawing rank, so both ranks have to be set
        // before the build, which also does the smoothing.
        PartRef(a).drawing = 3;
        PartRef(other).drawing = c.partner == kOtherDrawing ? 8 : 3;
        ASSERT_EQ(s->BuildRendererVertices(0), 1);

        std::vector<POINT3DF> na, nb;
        const std::vector<POINT3DF> va = Vertices(a, &na);
        ASSERT_EQ(va.size(), 6u);
        const POINT3DD fa = Part(a).normal;
        // The normals handed to the renderers point opposite to the part's own normal, hence the
        // change of sign.
        const POINT3DF ownA{float(-fa.x), float(-fa.y), float(-fa.z)};
        for (size_t i = 0; i < va.size(); ++i) {
            SCOPED_TRACE(i);
            const bool onFold = va[i].y == 0.0f;
            if (!onFold || !c.shared) {
                EXPECT_NEAR(+na[i].x, ownA.x, 1e-6);
                EXPECT_NEAR(+na[i].y, ownA.y, 1e-6);
                EXPECT_NEAR(+na[i].z, ownA.z, 1e-6);
                continue;
            }
            // Equal weights on both sides: the normal halves the fold, turned away from the
            // faces' normals (which point into the solid).
            EXPECT_NEAR(+na[i].x, 0.0, 1e-6);
            // Each face brings 6 - 2 = 4 as its weight and equally many vertices at a fold point,
            // so the y parts of -0.342 and 0.342 cancel. What remains lies along z and becomes 1
            // in size once normalised.
            EXPECT_NEAR(+na[i].y, 0.0, 1e-6);
            EXPECT_NEAR(std::fabs(na[i].z), 1.0, 1e-6);
            EXPECT_LT(na[i].z * fa.z, 0);
        }
        if (c.partner == kNotSmooth) {
            EXPECT_EQ(Vertices(other, &nb).size(), 6u);
            EXPECT_EQ(s->vertexBytes.GetClusterNb(other, 0), 6 * 12) << "no normals";
            continue;
        }
        const std::vector<POINT3DF> vb = Vertices(other, &nb);
        for (size_t j = 0; j < vb.size(); ++j)
            for (size_t i = 0; i < va.size(); ++i)
                if (vb[j] == va[i] && c.shared) {
                    EXPECT_EQ(nb[j], na[i]) << "the same normal";
                }
    }
}

// The fold's two faces apart by a few hundredths of a millimetre across it, wherever the fold
// lies: near the origin, astride a millimetre (the coincidence is looked for among neighbouring
// cells of that size), below zero, far out. Their fold vertices share one normal exactly when
// they lie within 0.1 mm of each other on every axis, as the metres the renderers receive.
TEST_F(Entry3DGeometry, FoldVerticesShareANormalWithinATenthOfAMillimetreWhereverTheyLie) {
    constexpr double kUnitMm = 0.01; // a hundredth of a millimetre per unit
    // With 0.01 mm per unit, the tolerance of 0.1 mm is 10 units, so gaps of 9, 10 and 11 lie on
    // and around it. The largest positions still leave room in an int32 for the 940 added for the
    // far edge.
    struct CASE {
        int32_t at; // the fold's y, in units
        int32_t apart;
    } cases[] = {{0, 0},       {0, 9},          {0, 10},         {0, 11},
                 {0, 40},      {95, 9},         {99, 2},         {100, 10},
                 {-5, 9},      {-100, 10},      {-96, 11},       {2000000, 9},
                 {1999990, 1}, {2100000000, 0}, {2100000000, 9}, {2099999990, 200}};
    for (const CASE& c : cases) {
        SCOPED_TRACE("fold at " + std::to_string(c.at) + ", apart by " + std::to_string(c.apart));
        s->Clear();
        s->unitFactor = kUnitMm;
        AddEntry();
        AddGroup(3);
        const int32_t ya = c.at, yb = c.at - c.apart;
        const int a =
            AddFace({P(0, ya, 0), P(1000, ya, 0), P(1000, ya + 940, 342), P(0, ya + 940, 342)},
                    RGB(1, 2, 3), kPartSmooth);
        const int b =
            AddFace({P(0, yb, 0), P(0, yb - 940, 342), P(1000, yb - 940, 342), P(1000, yb, 0)},
                    RGB(1, 2, 3), kPartSmooth);
        PartRef(a).drawing = PartRef(b).drawing = 3;
        ASSERT_EQ(s->BuildRendererVertices(0), 1);
        // Whether sharing is expected follows from the rounded metres, not from the units. At
        // 2100000000 units, 21000 m out, neighbouring floats are about 2 mm apart, so a gap of 9
        // units either vanishes or grows to a whole step. Deciding from the integers would give
        // wrong expectations there.
        const float fa = float(double(ya) * kUnitMm * 0.001);
        const float fb = float(double(yb) * kUnitMm * 0.001);
        const bool shared = std::fabs(fa - fb) <= 0.0001f;

        std::vector<POINT3DF> na, nb;
        const std::vector<POINT3DF> va = Vertices(a, &na), vb = Vertices(b, &nb);
        const POINT3DD own = Part(a).normal;
        int onFold = 0;
        for (size_t i = 0; i < va.size(); ++i) {
            if (va[i].y != fa) continue;
            ++onFold;
            SCOPED_TRACE(i);
            if (!shared) {
                EXPECT_NEAR(+na[i].z, -own.z, 1e-6) << "its own face's normal";
                continue;
            }
            // The z value is enough to tell the two outcomes apart: a face on its own has 0.94 in
            // size, the shared normal 1.
            EXPECT_NEAR(std::fabs(na[i].z), 1.0, 1e-6) << "halving the fold";
            for (size_t j = 0; j < vb.size(); ++j)
                if (vb[j].x == va[i].x && vb[j].y == fb && vb[j].z == va[i].z) {
                    EXPECT_EQ(nb[j], na[i]) << "the same normal";
                }
        }
        // Without this the case would pass untested if no vertex matched fa and the loop skipped
        // them all.
        EXPECT_GT(onFold, 0);
    }
}

// A fine knob a few millimetres across (a cone of many faces on a band of many faces, every
// vertex within a few cells of every other, the cone's tip shared by more faces than a vertex
// takes): the smoothing gives each vertex what the rule gives it, looked for over every vertex
// of the group rather than through the grid. The vertices within the tolerance, over the parts
// whose face leans on the vertex's own by |dot| >= 0.6, the first ten in the order of the parts
// and their vertices, each weighing its part's vertex count less 2 (turned round for a face
// pointing away); the sum normalised (the face's own normal when it comes to nothing) goes to
// the vertex and to the others found with it.
TEST_F(Entry3DGeometry, TheSmoothingOfAFineShapeIsTheRulesOverEveryVertex) {
    constexpr int kSides = 48;
    constexpr double kRadius = 300, kTop = 200, kTip = 450; // hundredths of a millimetre
    s->unitFactor = 0.01;
    AddEntry();
    AddGroup(3);
    const auto ring = [&](int k, double z) {
        // For the last side, k + 1 is 48 and the angle a full turn, where the sine is not quite
        // zero. Rounding to whole units makes that point identical to ring(0), so the band closes
        // without a gap.
        const double a = 2 * geom::kPi * k / kSides;
        return P(int32_t(std::lround(kRadius * std::cos(a))),
                 int32_t(std::lround(kRadius * std::sin(a))), int32_t(z));
    };
    std::vector<int> parts;
    for (int k = 0; k < kSides; ++k) {
        parts.push_back(AddFace({ring(k, 0), ring(k + 1, 0), ring(k + 1, kTop), ring(k, kTop)},
                                RGB(1, 2, 3), kPartSmooth));
        parts.push_back(AddFace({ring(k, kTop), ring(k + 1, kTop), P(0, 0, int32_t(kTip))},
                                RGB(1, 2, 3), kPartSmooth));
    }
    for (int k : parts)
        PartRef(k).drawing = 3;
    ASSERT_EQ(s->BuildRendererVertices(0), 1);
    // Smoothing skips vertices whose normal is already set, and the build above has set them. They
    // must be zeroed before a second pass, or that pass would change nothing and the comparison
    // would prove nothing.
    const auto clearNormals = [&] {
        for (int k : parts) {
            float* n = nullptr;
            int count = 0;
            s->UsePartVertices(k, nullptr, &n, &count);
            std::fill(n, n + 3 * count, 0.0f);
        }
    };
    const auto normals = [&] {
        std::vector<std::vector<POINT3DF>> out;
        for (int k : parts) {
            out.emplace_back();
            Vertices(k, &out.back());
        }
        return out;
    };
    clearNormals();
    s->SmoothEntry3DNormals(0);
    // The vectors are copies. They must be taken before the normals are cleared again, because the
    // reference calculation below writes into the same memory of the store.
    const std::vector<std::vector<POINT3DF>> smoothed = normals();

    clearNormals();
    const auto dot = [](const POINT3DD& a, const POINT3DD& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    };
    for (int m : parts) {
        float* v = nullptr;
        float* n = nullptr;
        int count = 0;
        s->UsePartVertices(m, &v, &n, &count);
        const POINT3DD own = Part(m).normal;
        for (int i = 0; i < count; ++i) {
            // An earlier vertex may already have given this one its normal, in which case it
            // starts no search of its own. The result therefore depends on visiting parts and
            // vertices in ascending order, as done here.
            if (n[3 * i] != 0 || n[3 * i + 1] != 0 || n[3 * i + 2] != 0) continue;
            std::vector<std::pair<int, int>> hits;
            for (int g : parts) {
                if (std::fabs(dot(Part(g).normal, own)) < 0.6) continue;
                float* w = nullptr;
                int wn = 0;
                s->UsePartVertices(g, &w, nullptr, &wn);
                // The limit of ten runs across all parts, not per part. Later vertices at the same
                // place go uncounted, which is why the order of the parts matters.
                for (int j = 0; j < wn && hits.size() < 10; ++j)
                    if (std::fabs(w[3 * j] - v[3 * i]) <= 0.0001f &&
                        std::fabs(w[3 * j + 1] - v[3 * i + 1]) <= 0.0001f &&
                        std::fabs(w[3 * j + 2] - v[3 * i + 2]) <= 0.0001f)
                        hits.emplace_back(g, j);
            }
            POINT3DD sum{0, 0, 0};
            for (const auto& [g, j] : hits) {
                int gn = 0;
                s->UsePartVertices(g, nullptr, nullptr, &gn);
                const POINT3DD q = Part(g).normal;
                // A four-cornered band face has 6 vertices and weighs 4; a three-cornered cone
                // face has 3 and weighs 1. A face counts once for each of its vertices found, and
                // one pointing the other way is turned round so that it does not cancel the rest.
                double weight = double(gn) - 2.0;
                if (dot(q, own) < 0) weight = -weight;
                sum.x -= weight * q.x;
                sum.y -= weight * q.y;
                sum.z -= weight * q.z;
            }
            if (sum.GetLength() < 1e-6)
                sum = own;
            else
                sum.Normalize();
            const auto put = [&sum](float* at) {
                at[0] = float(sum.x);
                at[1] = float(sum.y);
                at[2] = float(sum.z);
            };
            // The vertices found get the new normal even when an earlier search had already set
            // them, so the last writer wins.
            for (const auto& [g, j] : hits) {
                float* gn = nullptr;
                s->UsePartVertices(g, nullptr, &gn, nullptr);
                put(gn + 3 * j);
            }
            // The vertex itself may not be among the ten found, as at the tip, where 48 cone faces
            // meet. Without this separate write it would stay zero.
            put(n + 3 * i);
        }
    }
    const std::vector<std::vector<POINT3DF>> expected = normals();
    ASSERT_EQ(smoothed.size(), expected.size());
    float tip = -1;
    int tipShared = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        SCOPED_TRACE("part " + std::to_string(parts[k]));
        // The floats are compared exactly, so the reference above has to sum in double, in the
        // same order, and narrow only at the end.
        EXPECT_EQ(smoothed[k], expected[k]);
        for (const POINT3DF& x : Vertices(parts[k])) {
            // Finds the highest z and counts the vertices there, starting again whenever a higher
            // one turns up. The start of -1 lies below the whole shape. The tip occurs once in
            // each of the 48 cone faces.
            if (x.z > tip) tip = x.z, tipShared = 0;
            tipShared += x.z == tip ? 1 : 0;
        }
    }
    EXPECT_GT(tipShared, 10) << "the tip is shared by more vertices than a vertex takes";
}

TEST_F(Entry3DGeometry, SmoothingLeavesNormalsAlreadySetAndPartsOutsideTheEntry) {
    AddEntry();
    AddGroup(3);
    const int a = AddFace(kFoldA, RGB(1, 2, 3), kPartSmooth);
    PartRef(a).drawing = 3;
    AddEntry();
    AddGroup(3);
    const int b = AddFace(kFoldB, RGB(1, 2, 3), kPartSmooth);
    PartRef(b).drawing = 3;
    ASSERT_EQ(s->BuildRendererVertices(0), 1);
    std::vector<POINT3DF> na;
    Vertices(a, &na);
    const POINT3DD fa = Part(a).normal;
    // Vertex 0 lies on the fold and coincides with one of b, and both parts have drawing rank 3.
    // Had the two 3D entries been smoothed together, z would be 1 in size instead of 0.94.
    EXPECT_NEAR(+na[0].z, -fa.z, 1e-6) << "another 3D entry shares nothing";

    // A normal already set is kept by a second pass.
    float* v = nullptr;
    float* n = nullptr;
    ASSERT_EQ(s->UsePartVertices(a, &v, &n, nullptr), 6);
    // One component other than zero is enough to mark the normal as set. The value could not come
    // out of the smoothing here, whose x is 0.
    n[0] = 0.5f;
    s->SmoothEntry3DNormals(0);
    EXPECT_EQ(n[0], 0.5f);
    // The store has two 3D entries, so neither -1 nor 9 names one; the calls have to return
    // without touching anything.
    s->SmoothEntry3DNormals(-1);
    s->SmoothEntry3DNormals(9);
}

// ---------------------------------------------------------------------------------------
// Photo lights

class PhotoLights : public Entry3DGeometry {
  protected:
    std::vector<PHOTOLIGHT> Lights() const {
        std::vector<PHOTOLIGHT> out;
        for (int i = 0; i < s->lights.count; ++i) {
            PHOTOLIGHT l;
            // Records are copied out byte by byte, so a test can keep them after the next build
            // has replaced the list.
            std::memcpy(&l, s->lights.UseItem(i), sizeof l);
            out.push_back(l);
        }
        return out;
    }
    void SetLighting(int16_t intensity, int16_t ambient, double h = 0, double v = 0) {
        // Both values are percentages: an intensity of 80 is read back as 0.8, and an ambient of
        // 50 is divided between the two suns as 0.15 + 0.35.
        s->light.value1 = intensity;
        s->light.value2 = ambient;
        s->light.horizontal = h;
        s->light.vertical = v;
    }
    // The seven int16 light values as one point item.
    static POINT3D Values(const int16_t (&v)[7]) {
        POINT3D p;
        // The seven values take 14 bytes, and the copy is as long as a POINT3D. The two sizes have
        // to agree: a shorter item would lose the seventh value, which the records must hand on,
        // and a longer one would read past the array.
        std::memcpy(&p, v, sizeof p);
        return p;
    }
    // A light part with one light primitive.
    void AddLight(uint8_t type, const Points3D& pts, COLORREF colour, int8_t percent) {
        // The points end with the item from Values, after the position and, for a spot light, the
        // target. Each light gets a part of its own, so that a test can hide one without the
        // others.
        ENTRY3DPART part = NewPart(kPartLight);
        ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
        DRAWPRIM d;
        d.Init(type);
        d.SetPenAndBrush(0, 0, 0, colour);
        d.intensity = percent;
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
    }
};

TEST_F(PhotoLights, TheTwoSunsShareTheAmbientLightAlongTheLightsDirection) {
    SetLighting(80, 50, geom::kPi / 2, geom::kPi / 6);
    EXPECT_EQ(s->BuildPhotoLights(0, 0, 30, 2500), 2);
    const std::vector<PHOTOLIGHT> l = Lights();
    ASSERT_EQ(l.size(), 2u);
    // The first sun gets 0.3 of the ambient 0.5 and the second the remaining 0.7. The direction
    // checked below is (cos v * cos h, cos v * sin h, sin v): a horizontal angle of a quarter turn
    // and a vertical one of 30 degrees give (0, 0.866, 0.5).
    const float colour[2] = {0.15f, 0.35f};
    const int16_t last[2] = {0, 3};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(+l[k].kind, 0);
        EXPECT_EQ(+l[k].last, last[k]);
        for (float c : l[k].colour)
            EXPECT_FLOAT_EQ(c, colour[k]);
        EXPECT_NEAR(+l[k].target[0], 0.0, 1e-6);
        EXPECT_NEAR(+l[k].target[1], std::cos(geom::kPi / 6), 1e-6);
        EXPECT_NEAR(+l[k].target[2], 0.5, 1e-6);
        EXPECT_EQ(+l[k].position[2], 0.0f);
    }
    EXPECT_FLOAT_EQ(+s->lightIntensity, 0.8f);
}

TEST_F(PhotoLights, DimmingAndTheCeilingLight) {
    struct CASE {
        const char* name;
        int options;
        int dimming;
        float intensity;
        // The first sun's colour is 0.3 of the ambient light left after dimming: 0.3 * 0.30 =
        // 0.09, 0.3 * 0.34 = 0.102 and, undimmed, 0.3 * 0.50 = 0.15. The second case passes 40
        // without option 0x100, and the dimming is ignored.
        float sun1;
        size_t count;
    } cases[] = {
        // 75 - 75 * 40 / 100 = 45; 50 - 50 * 40 / 100 = 30.
        {"dimmed by 40", 0x100, 40, 0.45f, 0.09f, 2},
        {"not dimmed", 0, 40, 0.75f, 0.15f, 2},
        // 75 - 75 * 33 / 100 = 51 (integer arithmetic); 50 - 16 = 34.
        {"dimmed by 33", 0x100, 33, 0.51f, 0.102f, 2},
        {"ceiling light", 0x200, 0, 0.75f, 0.15f, 3},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        SetLighting(75, 50);
        s->BuildPhotoLights(c.options, c.dimming, 30, 2500);
        const std::vector<PHOTOLIGHT> l = Lights();
        ASSERT_EQ(l.size(), c.count) << "the list is rebuilt each time";
        EXPECT_FLOAT_EQ(+s->lightIntensity, c.intensity);
        EXPECT_FLOAT_EQ(+l[0].colour[0], c.sun1);
        if (c.count < 3) continue;
        EXPECT_EQ(+l[2].kind, 1);
        EXPECT_FLOAT_EQ(+l[2].position[2], 2.125f);
        EXPECT_EQ(+l[2].position[0], 0.0f);
        // This is 100 / 256, which float holds exactly, so no tolerance is needed. The light's
        // height of 2.125 m is 375 mm below the 2500 passed in.
        EXPECT_EQ(+l[2].intensity, 0.390625f);
        for (float v : l[2].colour)
            EXPECT_EQ(v, 0.390625f);
    }
}

// The ceiling light hangs over the middle of what the store holds (the room's walls round the
// kitchen, here two posts standing in its far corners), wherever that lies on the plan: about
// the origin, at its corner, or far off it on either side; over the origin when it holds nothing.
TEST_F(PhotoLights, TheCeilingLightHangsOverTheMiddleOfWhatTheStoreHolds) {
    struct CASE {
        const char* name;
        int32_t x0, y0, x1, y1;
    } cases[] = {
        {"about the origin", -2000, -1500, 2000, 1500},
        {"at its corner", 0, 0, 4000, 3000},
        {"far off it", 20000, 15000, 24000, 18000},
        {"off it the other way", -30000, -26000, -25000, -22000},
    };
    SetLighting(75, 50);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The posts of the previous case have to go first, as they would otherwise widen the
        // extent and move its middle.
        s->ClearEntries3D(0, s->GetEntry3DNb());
        AddBox(P(c.x0, c.y0, 0), P(c.x0 + 100, c.y0 + 100, 2500));
        AddBox(P(c.x1 - 100, c.y1 - 100, 0), P(c.x1, c.y1, 2500));
        ASSERT_EQ(s->BuildPhotoLights(0x200, 0, 30, 2500), 3);
        const PHOTOLIGHT ceiling = Lights()[2];
        EXPECT_EQ(+ceiling.kind, 1);
        // Half the sum of the corners in millimetres, turned into metres, is a factor of 0.0005:
        // for 20000 and 24000 that gives 44000 * 0.0005 = 22 m.
        EXPECT_FLOAT_EQ(+ceiling.position[0], float((c.x0 + c.x1) * 0.0005));
        EXPECT_FLOAT_EQ(+ceiling.position[1], float((c.y0 + c.y1) * 0.0005));
        EXPECT_FLOAT_EQ(+ceiling.position[2], 2.125f);
    }
    s->ClearEntries3D(0, s->GetEntry3DNb());
    ASSERT_EQ(s->BuildPhotoLights(0x200, 0, 30, 2500), 3);
    EXPECT_EQ(+Lights()[2].position[0], 0.0f) << "a store holding nothing";
    EXPECT_EQ(+Lights()[2].position[1], 0.0f) << "a store holding nothing";
}

TEST_F(PhotoLights, EachLightPrimitiveOfAShownPartGivesARecordWithItsSevenValues) {
    SetLighting(100, 100);
    AddEntry();
    // In the record, 150 becomes an intensity of 1.5, the next two values go to values, 11 to 13
    // to shorts and 99 to last. The negative -3 shows that the sign survives.
    const int16_t v[7] = {150, 7, -3, 11, 12, 13, 99};
    AddLight(primkind::kPointLight, {P(1000, 2000, 2300), Values(v)}, RGB(255, 128, 0), 60);
    AddLight(primkind::kOtherLight, {P(0, 0, 500), Values(v)}, RGB(0, 0, 64), 5);
    AddLight(primkind::kSpotLight, {P(500, 0, 2000), P(500, 0, 0), Values(v)}, RGB(32, 32, 32),
             100);
    AddLight(primkind::kPointLight, {P(1, 1, 1)}, RGB(1, 1, 1), 1); // no light values: no record
    // The number of parts before adding is the rank the next part will get.
    const int hidden = s->GetEntryNb();
    AddLight(primkind::kPointLight, {P(1, 1, 1), Values(v)}, RGB(1, 1, 1), 1);
    const int greyed = s->GetEntryNb();
    AddLight(primkind::kPointLight, {P(2, 2, 2), Values(v)}, RGB(1, 1, 1), 1);
    State(hidden).bits = kEntryNotShown;
    State(greyed).bits = kEntryHidden; // only the object's own bits leave a light out

    // Two suns, then the point, other and spot lights and the one whose part has kEntryHidden.
    // Left out are the light without values and the part marked kEntryNotShown.
    ASSERT_EQ(s->BuildPhotoLights(0, 0, 50, 2500), 6);
    const std::vector<PHOTOLIGHT> l = Lights();
    const PHOTOLIGHT& point = l[2];
    EXPECT_EQ(+point.kind, 1);
    EXPECT_EQ(+point.percent, 60);
    EXPECT_EQ(+point.position[0], 1.0f);
    EXPECT_EQ(+point.position[1], 2.0f);
    EXPECT_FLOAT_EQ(+point.position[2], 2.3f);
    EXPECT_EQ(+point.target[0], 0.0f);
    EXPECT_FLOAT_EQ(+point.intensity, 1.5f);
    EXPECT_EQ(+point.values[0], 7.0f);
    EXPECT_EQ(+point.values[1], -3.0f);
    EXPECT_EQ(+point.shorts[0], 11);
    EXPECT_EQ(+point.shorts[1], 12);
    EXPECT_EQ(+point.shorts[2], 13);
    EXPECT_EQ(+point.last, 99);
    // Colour bytes are divided by 256, not 255: 128 becomes exactly 0.5, while a full 255 stays
    // just under 1.
    EXPECT_EQ(+point.colour[0], 255.0f / 256);
    EXPECT_EQ(+point.colour[1], 0.5f);
    EXPECT_EQ(+point.colour[2], 0.0f);
    EXPECT_EQ(point.zero[0] | point.zero[1], 0);
    EXPECT_EQ(+l[3].kind, 3);
    EXPECT_EQ(+l[3].colour[2], 0.25f);
    const PHOTOLIGHT& spot = l[4];
    EXPECT_EQ(+spot.kind, 2);
    EXPECT_EQ(+spot.target[0], 0.5f);
    EXPECT_EQ(+spot.target[2], 0.0f);
    EXPECT_EQ(+spot.position[2], 2.0f);
    EXPECT_EQ(+spot.last, 99);
    EXPECT_EQ(+l[5].position[0], 0.002f) << "the hidden part's light counts, the unshown one not";

    Items<PHOTOLIGHT> extra(4);
    EXPECT_EQ(s->AddPhotoLights(&extra.list), 4) << "the primitives alone, appended";
    Items<POINT3DF> wrong(4);
    // There are still four lights to hand out, so the 0 comes from the list holding points instead
    // of light records.
    EXPECT_EQ(s->AddPhotoLights(&wrong.list), 0);
}

// ---------------------------------------------------------------------------------------
// The store's settings

TEST_F(Entry3DGeometry, TheProjectionModeMarksTheProjectionOnlyWhenItChanges) {
    // Mode 1 switches the parallel projection on and mode 2 switches it off. kStoreProjectionOld
    // is added only when that really changes something, and one that is already set stays. Modes 0
    // and 3 return 0 and leave the flags alone, whereas asking for the current mode still returns
    // 1.
    struct CASE {
        int32_t before;
        int mode;
        int result;
        int32_t after;
    } cases[] = {
        {0, 1, 1, kStoreParallel | kStoreProjectionOld},
        {kStoreParallel, 1, 1, kStoreParallel},
        {kStoreParallel | kStoreProjectionOld, 1, 1, kStoreParallel | kStoreProjectionOld},
        {kStoreParallel, 2, 1, kStoreProjectionOld},
        {0, 2, 1, 0},
        {kStoreParallel, 0, 0, kStoreParallel},
        {0, 3, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.before << " mode " << c.mode);
        s->flags = kStore3D | kStoreInteractivity | c.before;
        EXPECT_EQ(s->SetView3DProjectionMode(c.mode), c.result);
        EXPECT_EQ(+s->flags, kStore3D | kStoreInteractivity | c.after);
    }
}

TEST_F(Entry3DGeometry, ResettingVisibilityShowsThePartsThatOnlySomeViewsDraw) {
    AddEntry();
    // The first three parts carry at least one of the two view-dependent flags: these are replaced
    // by kPartTwoSided and the part loses kEntryHidden. The fourth has neither and keeps its
    // state. Hiding by the user survives in all four.
    const int32_t before[4] = {kPartElevationOnly, kPartOverlay,
                               kPartElevationOnly | kPartOverlay | kPartSmooth, kPartSmooth};
    for (int32_t f : before)
        AddFace(kSquare, RGB(1, 2, 3), f);
    for (int k = 0; k < 4; ++k)
        State(k).bits = kEntryHidden | kEntryHiddenByUser;
    s->ResetPartsVisibility();
    const int32_t after[4] = {kPartTwoSided, kPartTwoSided, kPartTwoSided | kPartSmooth,
                              kPartSmooth};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // kPartChanged is masked out, so the test does not depend on whether the reset sets it.
        EXPECT_EQ(PartFlags(k) & ~kPartChanged, after[k]);
        EXPECT_EQ(State(k).bits, k < 3 ? kEntryHiddenByUser : kEntryHidden | kEntryHiddenByUser);
    }
}

TEST_F(Entry3DGeometry, ThePlanDirectionIsTheAngleTurnedAQuarterBack) {
    const struct {
        double angle, x, y;
    } cases[] = {{0, 0, -1},
                 {geom::kPi / 2, 1, 0},
                 {geom::kPi, 0, 1},
                 {geom::kPi / 4, 0.7071067811865476, -0.7071067811865476}};
    for (const auto& c : cases) {
        // The nines show that all three components are written, z included. The expected vector is
        // (sin a, -cos a): an angle of 0 gives (0, -1), and an eighth of a turn gives (0.707,
        // -0.707).
        POINT3DD d{9, 9, 9};
        SCENE2D::GetPlanDirection(&d, c.angle);
        EXPECT_NEAR(+d.x, c.x, 1e-12);
        EXPECT_NEAR(+d.y, c.y, 1e-12);
        EXPECT_EQ(+d.z, 0.0);
    }
    SCENE2D::GetPlanDirection(nullptr, 0);
}

TEST_F(Entry3DGeometry, DecorPrimitivesAreTheTexturedOnesWithATexture) {
    AddEntry();
    AddFace(kSquare);
    AddPrimitive(primkind::kDecor, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}, 0x80);
    AddPrimitive(primkind::kDecor, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}, 0x80);
    AddPrimitive(primkind::kDecorFrame, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}, 0x80);
    AddPrimitive(primkind::kDecor, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)});
    // The ranks run through the whole store, so the face is 0 and the added primitives are 1 to 4.
    // The last one gets a texture rank but lacks flag 0x80, and is not counted.
    Primitive(1).value = 4;
    Primitive(3).value = 0;
    Primitive(4).value = 9;
    EXPECT_EQ(s->CountDecorPrimitives(), 2) << "flag 0x80 and a texture rank";
}

TEST_F(Entry3DGeometry, ATexturedFaceGivesTheUVOfItsFirstUVPrimitive) {
    AddEntry();
    const int part = AddFace(kSquare, RGB(1, 2, 3), kPartTextured);
    const float uv[7] = {0.0f, 0.25f, 1.0f, 0.5f, 0.75f, 1.0f, 0.0f};
    // Seven floats fill the two point items. A UV pair takes two floats, so three whole pairs come
    // back and the seventh float is left over.
    Points3D raw(2);
    std::memcpy(raw.data(), uv, sizeof uv);
    AddPrimitive(primkind::kTextureFrame, raw);
    // A second UV primitive with other contents shows that the first one is used.
    AddPrimitive(primkind::kTextureFrame, {P(1, 1, 1), P(1, 1, 1)});
    int count = 0;
    const float* got = s->UsePartTextureUV(part, &count);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(count, 3);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(got[k], uv[k]);

    const int plain = AddFace(kSquare);
    AddPrimitive(primkind::kTextureFrame, raw);
    // A count other than zero beforehand shows that a refused call resets it.
    count = 5;
    EXPECT_EQ(s->UsePartTextureUV(plain, &count), nullptr) << "no flag 0x800000";
    EXPECT_EQ(count, 0);
    const int bare = AddFace(kSquare, RGB(1, 2, 3), kPartTextured);
    EXPECT_EQ(s->UsePartTextureUV(bare, &count), nullptr) << "no uv primitive";
    EXPECT_EQ(s->UsePartTextureUV(99, nullptr), nullptr);
}

// A texture frame in the 3D store slides so that its tiles start at the decor frame's
// origin: a face reaching 100 before it slides by 500 with a texture 600 wide, one reaching
// 5 before it (under 2 % of 600) stays.
TEST_F(Entry3DGeometry, ATextureFrameSlidesToTheDecorsOriginBeyondTwoPercentOfATile) {
    const struct {
        int32_t before;
        int32_t origin;
    } cases[] = {{100, -600}, {5, -5}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        AddEntry();
        const int part =
            AddFace({P(-c.before, 0, 0), P(1000, 0, 0), P(1000, 0, 500), P(-c.before, 0, 500)});
        AddPrimitive(primkind::kDecor, {P(0, 0, 0), P(1000, 0, 0), P(0, 0, 500)}, 0x80);
        POINT3D f[3] = {};
        ASSERT_EQ(orvex::GetPartTextureFrame(s, part, 0, f, 600, 500, 1, 0), 1);
        // In the first case the frame begins at -100 and slides by 500 to -600, exactly one tile
        // of 600 before the decor's origin at 0. In the second, 5 is below 2 % of 600, which is
        // 12, so nothing moves.
        EXPECT_EQ(f[0], P(c.origin, 0, 0));
        // The upright end moves along with the origin, keeping the frame's side vertical, while
        // the end of the horizontal side stays at 1000.
        EXPECT_EQ(f[2], P(c.origin, 0, 500));
        EXPECT_EQ(f[1], P(1000, 0, 0));
    }
}

// ---------------------------------------------------------------------------------------
// The light and the navigation record

class StoreLight : public Entry3DGeometry {
  protected:
    std::vector<uint8_t> Record(double h, double v, int16_t intensity) const {
        // The light at the front of the record is a copy of the store's own with three fields
        // replaced, so nothing else differs. The bytes after it keep the 0xA5 filling, by which
        // the test recognises them in lightExtra.
        std::vector<uint8_t> r(74, 0xA5);
        LIGHT l;
        std::memcpy(&l, &s->light, sizeof l);
        l.horizontal = h;
        l.vertical = v;
        l.value1 = intensity;
        std::memcpy(r.data(), &l, sizeof l);
        return r;
    }
    std::vector<int32_t> RecordFlags() const {
        // Needs a store with a navigation record, as the pointer is used unchecked. It holds one
        // render record for each 3D entry added.
        std::vector<int32_t> out;
        INTERACTIVITY* i = s->UseInteractivity();
        for (int k = 0; k < i->records.count; ++k)
            out.push_back(static_cast<RENDERREC*>(i->records.UseItem(k))->flags);
        return out;
    }
};

TEST_F(StoreLight, ANewLightDirectionMarksShadowsAndTellsTheRenderer) {
    AddEntry();
    AddEntry();
    INTERACTIVITY* i = s->UseInteractivity();
    ASSERT_NE(i, nullptr);
    // A bit set beforehand shows that marking adds 0x02 to the flags rather than replacing them,
    // ending at 0x03.
    static_cast<RENDERREC*>(i->records.UseItem(1))->flags = 0x01;
    s->flags = kStore3D | kStoreInteractivity;

    // Same angles, another intensity: copied, nothing marked.
    std::vector<uint8_t> r = Record(s->light.horizontal, s->light.vertical, 77);
    s->SetLight(r.data());
    EXPECT_EQ(+s->light.value1, 77);
    EXPECT_EQ(+s->lightExtra[39], 0xA5) << "the 40 bytes after the light travel with it";
    EXPECT_EQ(+s->flags, kStore3D | kStoreInteractivity);
    EXPECT_EQ(RecordFlags(), (std::vector<int32_t>{0, 0x01}));

    // The second pair differs from the first only in the vertical angle, so either angle on its
    // own has to count as a change. The flags are reset in each round, so that 0x180 must come
    // from that round's call.
    for (const auto& angles : {std::pair{1.0, 0.0}, std::pair{1.0, 0.5}}) {
        s->flags = kStore3D | kStoreInteractivity;
        r = Record(angles.first, angles.second, 77);
        s->SetLight(r.data());
        EXPECT_EQ(+s->flags, kStore3D | kStoreInteractivity | 0x180);
        EXPECT_EQ(+s->light.vertical, angles.second);
    }
    EXPECT_EQ(RecordFlags(), (std::vector<int32_t>{0x02, 0x03}));
    EXPECT_EQ(+i->state, 0);
    s->SetLight(nullptr);
}

TEST_F(StoreLight, InWholeSceneModeTheNavigationStateCarriesTheChange) {
    AddEntry();
    INTERACTIVITY* i = s->UseInteractivity();
    // With wholeScene set, the change bit goes into the common state, 0x10 becoming 0x12, and the
    // records of the entries stay untouched. Without it, as in the test above, the records are
    // marked and the state stays 0.
    i->wholeScene = 1;
    i->state = 0x10;
    s->MarkInteractivityChanged();
    EXPECT_EQ(+i->state, 0x12);
    EXPECT_EQ(RecordFlags(), (std::vector<int32_t>{0}));
    EXPECT_EQ(+i->sceneRecord.flags, 0);
}

TEST_F(StoreLight, AStoreWithoutNavigationRecordTakesTheLightAlone) {
    // The store is set up in zeroed raw memory without a constructor, so Create has to run before
    // any use and Destroy before the memory is freed.
    SCENE2D* plain = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    ASSERT_NE(plain, nullptr);
    // Without kStoreInteractivity the store gets no navigation record. The calls below must cope
    // with that: the light is still taken and marked, and the overlay calls return 0.
    plain->Create(kStore3D);
    ASSERT_EQ(plain->UseInteractivity(), nullptr);
    std::vector<uint8_t> r = Record(2.0, 0.25, 40);
    plain->SetLight(r.data());
    EXPECT_EQ(+plain->flags, kStore3D | 0x180);
    EXPECT_EQ(+plain->light.horizontal, 2.0);
    plain->MarkInteractivityChanged();
    const POINT line[2] = {{0, 0}, {5, 5}};
    EXPECT_EQ(plain->SetD3DLine2D_Lines(line, 2, 2.0f), 0.0f);
    EXPECT_EQ(plain->ClearInteractivity(), 0);
    plain->Destroy();
    std::free(plain);
}

TEST_F(StoreLight, OverlayLinesJoinConsecutivePointsAndClearingResetsThem) {
    INTERACTIVITY* i = s->UseInteractivity();
    ASSERT_NE(i, nullptr);
    const POINT pts[3] = {{10, 20}, {30, 40}, {-5, 7}};
    EXPECT_EQ(s->SetD3DLine2D_Lines(pts, 3, 2.5f), 2.5f);
    EXPECT_EQ(+i->lineWidth, 2.5f);
    // Three points make two segments, and the middle point is stored twice, as the end of one line
    // and the start of the next. Each line holds two points of 8 bytes, so the comparison covers 2
    // * 16 = 32 bytes.
    Items<POINT2D> expected({{10, 20}, {30, 40}, {30, 40}, {-5, 7}});
    ASSERT_EQ(+i->overlayLines.count, 2);
    EXPECT_EQ(std::memcmp(i->overlayLines.UseItems(), expected.list.UseItems(), 32), 0);

    // Requests without a segment change nothing.
    const struct {
        // A line needs two points, so a null pointer or a count below 2 returns 0 and leaves both
        // the lines and their width as they were.
        const POINT* points;
        int count;
    } bad[] = {{nullptr, 3}, {pts, 1}, {pts, 0}, {pts, -4}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.count);
        EXPECT_EQ(s->SetD3DLine2D_Lines(b.points, b.count, 9.0f), 0.0f);
        EXPECT_EQ(+i->overlayLines.count, 2);
        EXPECT_EQ(+i->lineWidth, 2.5f);
    }

    i->overlayColour = RGB(1, 2, 3);
    i->navigation.placedAltitude = 7;
    // An empty position is enough here, as only its survival is checked: clearing resets the
    // overlay settings but keeps recorded positions. The line width goes back to 1, not to 0.
    i->cameraPositions.AddItem(nullptr);
    EXPECT_EQ(s->ClearInteractivity(), 1);
    EXPECT_EQ(+i->overlayLines.count, 0);
    EXPECT_EQ(+i->lineWidth, 1.0f);
    EXPECT_EQ(+i->overlayColour, 0u);
    EXPECT_EQ(+i->navigation.placedAltitude, 0);
    EXPECT_EQ(+i->cameraPositions.count, 1) << "recorded positions stay";
}

} // namespace

namespace {

using namespace e3d;

class GeometryMemory : public Store3DTest {};

TEST_F(GeometryMemory, RendererVerticesThatCannotBeBuiltLeaveNoneRatherThanSome) {
    AddEntry();
    AddFace(kSquare);
    AddFace(kSquare);
    platform::HeapInjectFailures(0, 1000);
    // The result is stored and checked after the failures are lifted, so that only the build runs
    // short of memory.
    const int built = s->BuildRendererVertices(0);
    platform::HeapClearFailures();
    EXPECT_EQ(built, 0);
    // The build is all or nothing. A partly filled set of clusters would no longer match the parts
    // by rank, so on failure it is emptied and UsePartVertices returns 0.
    EXPECT_EQ(+s->vertexBytes.clusters.count, 0);
    EXPECT_EQ(s->UsePartVertices(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(s->BuildRendererVertices(0), 1) << "and a later build works";
    EXPECT_EQ(s->UsePartVertices(1, nullptr, nullptr, nullptr), 6);
}

TEST_F(GeometryMemory, OverlayLinesThatCannotBeCopiedKeepTheOldOnes) {
    INTERACTIVITY* i = s->UseInteractivity();
    ASSERT_NE(i, nullptr);
    const POINT pts[3] = {{1, 2}, {3, 4}, {5, 6}};
    ASSERT_EQ(s->SetD3DLine2D_Lines(pts, 2, 3.0f), 3.0f);
    platform::HeapInjectFailures(0, 1000);
    // Three points need room for two lines where one is stored. The width may change only once the
    // new lines are in place, so after the failure the old line and its width of 3 still belong
    // together.
    const float width = s->SetD3DLine2D_Lines(pts, 3, 4.0f);
    platform::HeapClearFailures();
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(+i->overlayLines.count, 1);
    EXPECT_EQ(+i->lineWidth, 3.0f);
}

} // namespace
