// Dimension objects laid along points and scene paths, angular and radius dimensions, and pasted
// metafile pictures: the records they make, where they stand, what a failed insertion leaves,
// and damaged pictures.
#include "../scene/scene_test_util.h"
#include "engine/draw/metafile.h"
#include "engine/model/edit/dimension_objects.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/scene_paths.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/draw.h"
#include "platform/kernel/heap.h"
#include "tests/support/emf_builder.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::EmfBuilder;

// Bit of OBJECT::state that the tests expect on a dimension made with a non-null mark pointer, or
// with a nonzero last argument in the functions that take the mark by value.
constexpr uint32_t kAutomatic = 0x200;

// The fourth member starts at zero, so a point is a plain vertex until a test marks it otherwise,
// as the arc test does with SetProps.
POINT3D P(int x, int y, int z = 0) {
    return POINT3D{x, y, z, 0};
}

// The caller owns the returned handle and must pass it to METAFILE_Delete, or the live object
// count in TearDown no longer matches.
HMETAFILE RecordSquare() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 100, 100);
    return CloseMetaFile(dc);
}

// Fixture that adds a picture leak check to the scene tests and fixes the settings the expected
// numbers rest on: the dimension text size and the centre of the plan view.
class DimensionObjects : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The baseline is read after the base set-up and compared after the base tear-down.
        // Pictures still held by objects in the scene must therefore be released when the scene
        // itself is freed.
        gdi_ = platform::GdiLiveObjects();
        s->coteTextSize = 170;
        // The picture tests derive positions from this centre: a picture 400 wide is expected at
        // 1000 - 400 / 2 = 800.
        s->zoomCentre[0][0] = 1000;
        s->zoomCentre[0][1] = 1000;
    }
    void TearDown() override {
        SceneTest::TearDown();
        EXPECT_EQ(platform::GdiLiveObjects(), gdi_) << "pictures leaked";
    }
    // Counts over the whole scene, not just the last call, so expected values add up when a test
    // makes several batches.
    int CountKind(int kind) const {
        int n = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (s->UseObject(r)->kind == kind) ++n;
        return n;
    }
    // Copies the vertices out of the scene, so the result stays usable whatever is inserted later.
    // A null path gives an empty vector, which the size assertions catch before an element is
    // read.
    std::vector<POINT3D> PathOf(int rank) const {
        int32_t n = 0;
        const POINT3D* p = s->UseObjectPath(rank, &n);
        return p ? std::vector<POINT3D>(p, p + n) : std::vector<POINT3D>();
    }
    // Returns the rank of the new object, which is what the dimension functions take as their host
    // argument.
    int PutText(POINT3D a, POINT3D b) {
        return orvex::PutSystemObject(s, OBJTYPE_TEXT, &a, &b, 0, -1, -1, 0);
    }
    size_t gdi_ = 0;
};

// Compares the three coordinates exactly and leaves the fourth member of the point out.
bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// ---- dimensions along points ----

TEST_F(DimensionObjects, OneLinearDimensionPerSegmentCarriesTheCallersFields) {
    // An open list: four points give three segments, with no closing one from the last point back
    // to the first. The lengths 1000, 500 and 1000 let neighbouring dimensions be told apart by
    // size.x.
    const POINT3D pts[4] = {P(0, 0), P(1000, 0), P(1000, 500), P(0, 500)};
    const int automatic = 1;
    EXPECT_EQ(orvex::PutCotesOnPoints(s, 0, 2.0, -1, 7, 0x0100, &automatic, pts, 4), 3);
    ASSERT_EQ(s->GetObjectNb(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const OBJECT* o = s->UseObject(r);
        EXPECT_EQ(o->kind, OBJTYPE_LINEARDIMENSION);
        EXPECT_EQ(o->subKind, 0);
        EXPECT_EQ(double(o->value), 2.0);
        EXPECT_EQ(uint8_t(o->userRef[1]), 7);
        // Here and below, the unary plus and the casts hand gtest a temporary value, so its macros
        // do not bind a reference to a field inside the record.
        EXPECT_EQ(+o->host, -1);
        EXPECT_TRUE(o->putFlags & 0x0100);
        EXPECT_TRUE(o->state & kAutomatic);
        // Layer 5 goes with the automatic mark: the unmarked dimension at the end of this test
        // must not have it.
        EXPECT_EQ(+o->layer, 5);
        EXPECT_FALSE(o->state & kObjReversed);
        // Each dimension spans its own segment.
        EXPECT_TRUE(Same(o->pos, pts[r])) << +o->pos.x << "," << +o->pos.y;
        // In plan the dimension faces up.
        double normal[3];
        // The normal is kept as three doubles at the start of the adjust area. Copying the bytes
        // reads them without assuming a type or an alignment for that area.
        std::memcpy(normal, reinterpret_cast<const uint8_t*>(o) + offsetof(OBJECT, adjust),
                    sizeof normal);
        EXPECT_EQ(normal[2], 1.0);
        EXPECT_EQ(normal[0], 0.0);
    }
    // size.x holds the length of the segment: from (0, 0) to (1000, 0) is 1000, and from (1000, 0)
    // to (1000, 500) is 500.
    EXPECT_EQ(+s->UseObject(0)->size.x, 1000);
    EXPECT_EQ(+s->UseObject(1)->size.x, 500);

    // The text size goes through the host's scale and offset, as the scaled value setter does.
    OBJECT expected = *s->UseObject(0);
    // The setter works on a copy of the finished record, so it starts from the same host and
    // scale. If the insertion had stored the raw text size instead, size.y or size.z could differ
    // here.
    s->SetObjectScaledValue(&expected, s->coteTextSize);
    EXPECT_EQ(+s->UseObject(0)->size.y, +expected.size.y);
    EXPECT_EQ(+s->UseObject(0)->size.z, +expected.size.z);

    // Without the mark pointer nothing is automatic.
    ASSERT_EQ(orvex::PutCotesOnPoints(s, 0, 0, -1, 0, 0, nullptr, pts, 2), 1);
    // Rank 3 is the new dimension, since the first call filled ranks 0 to 2.
    EXPECT_FALSE(s->UseObject(3)->state & kAutomatic);
    EXPECT_NE(+s->UseObject(3)->layer, 5);
}

// The dimension keeps the normal of the view it was made in; a perspective view has none.
TEST_F(DimensionObjects, TheViewNormalGoesWithTheDimension) {
    const POINT3D pts[2] = {P(0, 0), P(1000, 0)};
    for (int view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        // The view has to be set before both the reference record and the dimension are made,
        // because the normal is taken from the current view.
        s->viewMode = view;
        OBJECT fresh;
        std::memset(&fresh, 0, sizeof fresh);
        // The record is zeroed and its two variable parts are initialised before InitSystemObject
        // fills in the defaults. Those defaults supply the expected normal when the view gives a
        // null one.
        fresh.vSize.Init();
        fresh.vPos.Init();
        orvex::InitSystemObject(s, &fresh, OBJTYPE_LINEARDIMENSION);
        const double* normal = s->GetNormalOfViewMode();
        double want[3];
        if (normal) {
            // The dimension keeps the view's direction, whatever the depth of the frame.
            POINT3DD unit{normal[0], normal[1], normal[2]};
            // The view's vector need not have length 1, while the stored one must. The comparison
            // below is exact, so the expected value has to be normalised as a whole vector and not
            // per component.
            unit.Normalize();
            want[0] = unit.x;
            want[1] = unit.y;
            want[2] = unit.z;
        } else
            std::memcpy(want, reinterpret_cast<const uint8_t*>(&fresh) + offsetof(OBJECT, adjust),
                        sizeof want);
        const int before = s->GetObjectNb();
        ASSERT_EQ(orvex::PutCotesOnPoints(s, 0, 0, -1, 0, 0, nullptr, pts, 2), 1);
        double got[3];
        std::memcpy(
            got, reinterpret_cast<const uint8_t*>(s->UseObject(before)) + offsetof(OBJECT, adjust),
            sizeof got);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[i], want[i]) << i;
    }
    s->viewMode = 0;
}

// The refusals have to come before anything is inserted: the result is 0 and the scene stays
// empty.
TEST_F(DimensionObjects, TooFewPointsOrABadHostMakeNothing) {
    const POINT3D pts[4] = {P(0, 0), P(1000, 0), P(1000, 500), P(0, 500)};
    struct Case {
        const char* what;
        unsigned mode;
        int count;
        int32_t host;
    };
    // Modes 0 and 5 need two points, modes 11 and 12 need three. The two host cases pass four
    // points, enough for their modes, so the host alone is the reason for refusal. With an empty
    // scene, rank 12 names no object, and -1 is the one negative value that means no host.
    const Case cases[] = {
        {"one point, per segment", 0, 1, -1},
        {"one point, through all", 5, 1, -1},
        {"two points, angular", 11, 2, -1},
        {"two points, radius", 12, 2, -1},
        {"no points", 0, 0, -1},
        {"host past the list", 0, 4, 12},
        {"negative host other than -1", 11, 4, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orvex::PutCotesOnPoints(s, c.mode, 0, c.host, 0, 0, nullptr, pts, c.count), 0);
    }
    EXPECT_EQ(orvex::PutCotesOnPoints(s, 0, 0, -1, 0, 0, nullptr, nullptr, 4), 0);
    EXPECT_EQ(s->GetObjectNb(), 0);
}

// The host is passed as a rank but stored as that object's order, so the link does not depend on
// its place in the list.
TEST_F(DimensionObjects, AHostGivesItsOrderAndReversesOnlyForObjectsThatAreNoWall) {
    const int wall = testsupport::PutWall(s, P(0, 0), P(3000, 0));
    const int text = PutText(P(0, 2000), P(1000, 2000));
    ASSERT_GE(wall, 0);
    ASSERT_GE(text, 0);
    // Drawn from left to right below the wall, the same two points serve all the cases, so a
    // difference in the reversed bit comes from the host.
    const POINT3D pts[2] = {P(0, -500), P(3000, -500)};
    struct Case {
        const char* what;
        int view;
        int32_t host;
        bool reversed;
    };
    const Case cases[] = {
        {"no host", 0, -1, false},
        {"wall host", 0, wall, false},
        {"other host in plan", 0, text, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->viewMode = c.view;
        const int before = s->GetObjectNb();
        ASSERT_EQ(orvex::PutCotesOnPoints(s, 0, 1, c.host, 0, 0, nullptr, pts, 2), 1);
        const OBJECT* o = s->UseObject(before);
        // The value -1 is stored as it is. Other hosts must be looked up by rank to get the order
        // that the record should carry.
        EXPECT_EQ(+o->host, c.host == -1 ? -1 : +s->UseObject(c.host)->order);
        EXPECT_EQ((o->state & kObjReversed) != 0, c.reversed);
    }
    s->viewMode = 0;
}

TEST_F(DimensionObjects, AngularAndRadiusDimensionsOnePerVertex) {
    // An open list has a dimension at its inner points only: 4 points give 4 - 2 = 2. The square
    // repeats its first point at the end, so the 5 points hold 4 corners, and all 4 get one.
    const POINT3D open[4] = {P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000)};
    const POINT3D square[5] = {P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)};
    const int automatic = 1;

    EXPECT_EQ(orvex::PutCotesOnPoints(s, 11, 0, -1, 0, 0, &automatic, open, 4), 2);
    EXPECT_EQ(CountKind(OBJTYPE_ANGULARDIMENSION), 2);
    // An angular dimension stands at its vertex, the middle one of its three points.
    EXPECT_TRUE(Same(s->UseObject(0)->pos, open[1]));
    EXPECT_TRUE(Same(s->UseObject(1)->pos, open[2]));
    EXPECT_TRUE(s->UseObject(1)->state & kAutomatic);
    // The path of an angular dimension holds its three points in the caller's order, the vertex in
    // the middle.
    const std::vector<POINT3D> first = PathOf(0);
    ASSERT_EQ(first.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Same(first[size_t(i)], open[i]));

    // The two dimensions from the open list take ranks 0 and 1, so the square's start at rank 2
    // and the one on the closing corner is before + 3 = 5.
    const int before = s->GetObjectNb();
    EXPECT_EQ(orvex::PutCotesOnPoints(s, 11, 0, -1, 0, 0, nullptr, square, 5), 4);
    EXPECT_EQ(CountKind(OBJTYPE_ANGULARDIMENSION), 6);
    // The closed list's last vertex is its first point, turning back onto point 1.
    const std::vector<POINT3D> last = PathOf(before + 3);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_TRUE(Same(last[0], square[3]));
    EXPECT_TRUE(Same(last[1], square[0]));
    EXPECT_TRUE(Same(last[2], square[1]));
    EXPECT_FALSE(s->UseObject(before + 3)->state & kAutomatic);

    // Radius dimensions stand at their first point and take value 0 as their width.
    const int radiusFrom = s->GetObjectNb();
    EXPECT_EQ(orvex::PutCotesOnPoints(s, 12, 0, -1, 0, 0, nullptr, square, 5), 4);
    EXPECT_EQ(CountKind(OBJTYPE_RADIUSDIMENSION), 4);
    // Radius dimension k stands at point k, whereas angular dimension k stands at point k + 1,
    // because the same group of three is anchored at its first point instead of its middle one.
    EXPECT_TRUE(Same(s->UseObject(radiusFrom + 2)->pos, square[2]));
    EXPECT_EQ(+s->UseObject(radiusFrom)->size.x, 0);
}

TEST_F(DimensionObjects, OtherModesMakeOneDimensionThroughAllThePoints) {
    const POINT3D pts[4] = {P(0, 0), P(1000, 0), P(2000, 300), P(3000, 300)};
    const int paths = s->NbPath();
    // The order of the modes matters: the scene starts empty, so mode 1 makes the object at rank
    // 1, which the angle check after the loop reads. The points climb from y 0 to y 300, so an
    // angle of 0 there cannot come from the line between the ends.
    for (unsigned mode : {5u, 1u, 7u}) {
        SCOPED_TRACE(mode);
        const int before = s->GetObjectNb();
        ASSERT_EQ(orvex::PutCotesOnPoints(s, mode, 3, -1, 2, 0, nullptr, pts, 4), 1);
        const OBJECT* o = s->UseObject(before);
        EXPECT_EQ(o->kind, OBJTYPE_LINEARDIMENSION);
        // The mode is stored in subKind, and that is what tells these linear dimensions apart,
        // since they share one kind.
        EXPECT_EQ(o->subKind, mode);
        EXPECT_EQ(double(o->value), 3.0);
        const std::vector<POINT3D> path = PathOf(before);
        ASSERT_EQ(path.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Same(path[size_t(i)], pts[i]));
    }
    // A fixed orientation turns the record whatever the points do.
    EXPECT_NEAR(double(s->UseObject(1)->angle), 0.0, 1e-9);
    // The paths the dimensions were made on do not stay in the scene's path store (an emptied
    // store keeps one empty path).
    EXPECT_LE(s->NbPath(), paths + 1);
    // A count of paths alone would not show a leftover, because one empty path is allowed to
    // remain. Whatever is left must therefore have no vertices.
    for (int k = 0; k < s->NbPath(); ++k) {
        LIST v;
        v.Create(4, int(sizeof(POINT3D)));
        s->GetPathVertices(k, &v);
        EXPECT_EQ(v.count, 0) << "path " << k;
        v.Destroy();
    }
}

// The call returns the rank of the new object, or -1. The argument after the value chooses angular
// (nonzero) or radius (zero), and the last one sets the automatic mark.
TEST_F(DimensionObjects, AngularOrRadiusCoteOnThreePoints) {
    const int text = PutText(P(0, 2000), P(1000, 2000));
    // All three points lie at height 50, so the position checks also show that z is carried over.
    const POINT3D abc[3] = {P(0, 0, 50), P(500, 0, 50), P(500, 500, 50)};
    const int angular = orvex::PutAngularOrRadiusCote(s, abc, text, 99, 1, 1);
    ASSERT_GE(angular, 0);
    const OBJECT* a = s->UseObject(angular);
    EXPECT_EQ(a->kind, OBJTYPE_ANGULARDIMENSION);
    EXPECT_TRUE(Same(a->pos, abc[1]));
    EXPECT_EQ(+a->host, +s->UseObject(text)->order);
    EXPECT_TRUE(a->state & kAutomatic);
    // Unlike the linear dimension made through PutCotesOnPoints, this one is not reversed by a
    // text host in plan.
    EXPECT_FALSE(a->state & kObjReversed);

    const int radius = orvex::PutAngularOrRadiusCote(s, abc, -1, 750, 0, 0);
    ASSERT_GE(radius, 0);
    const OBJECT* r = s->UseObject(radius);
    EXPECT_EQ(r->kind, OBJTYPE_RADIUSDIMENSION);
    EXPECT_TRUE(Same(r->pos, abc[0]));
    // For a radius dimension the value passed in becomes the width, 750 here.
    EXPECT_EQ(+r->size.x, 750);
    EXPECT_EQ(+r->host, -1);
    EXPECT_FALSE(r->state & kAutomatic);

    const int count = s->GetObjectNb();
    EXPECT_EQ(orvex::PutAngularOrRadiusCote(s, nullptr, -1, 0, 1, 0), -1);
    EXPECT_EQ(orvex::PutAngularOrRadiusCote(s, abc, 40, 0, 1, 0), -1) << "a host that is no object";
    EXPECT_EQ(s->GetObjectNb(), count);
}

// A failed insertion ends the work; what was made before it stays and is counted.
TEST_F(DimensionObjects, RunningOutOfMemoryKeepsTheDimensionsAlreadyMade) {
    // Five points that close a ring: mode 0 makes 4 segments, mode 11 makes 4 corners, and mode 5
    // makes a single dimension. These are the full counts in the cases below.
    const POINT3D square[5] = {P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)};
    struct Case {
        unsigned mode;
        int full;
        int kind;
    };
    for (const Case& c : {Case{0, 4, OBJTYPE_LINEARDIMENSION},
                          Case{11, 4, OBJTYPE_ANGULARDIMENSION}, Case{5, 1, 9}}) {
        SCOPED_TRACE(c.mode);
        bool sawShort = false;
        for (int skip = 0; skip < 400; ++skip) {
            // A new scene for each pass means its lists must allocate again. In a reused scene,
            // lists that had already grown could take the records without reaching the injected
            // failure.
            FreeTestScene(s);
            s = NewTestScene();
            // Each pass lets one more allocation succeed before the failures begin, so the point
            // of failure moves step by step through the whole insertion.
            platform::HeapInjectFailures(skip, 1 << 20);
            const int made = orvex::PutCotesOnPoints(s, c.mode, 0, -1, 0, 0, nullptr, square, 5);
            // Failures are switched off before the checks, so they act on the tested call alone.
            platform::HeapClearFailures();
            EXPECT_EQ(made, CountKind(c.kind)) << "skip " << skip;
            // Comparing with the total as well as with the count of the kind shows that no
            // half-made record of another kind is left behind.
            EXPECT_EQ(made, s->GetObjectNb()) << "skip " << skip;
            if (made < c.full) sawShort = true;
            if (made == c.full) break;
        }
        // Without a short result the loop would have tested just the successful path.
        EXPECT_TRUE(sawShort);
    }
}

// ---- dimensions on the scene paths ----

TEST_F(DimensionObjects, ScenePathsGiveDimensionsExceptInnerAndSlopedOnes) {
    const std::vector<POINT3D> outer = {P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000), P(0, 0)};
    // A ring that lies wholly inside the outer one, which is what makes it an inner path.
    const std::vector<POINT3D> inner = {P(1000, 1000), P(2000, 1000), P(2000, 2000), P(1000, 1000)};
    // The first segment climbs from z 0 to z 300, while the second is level at 300. The whole path
    // is passed over, level segment included, or the total below would be 6 and not 5.
    const std::vector<POINT3D> sloped = {P(6000, 0, 0), P(7000, 0, 300), P(8000, 0, 300)};
    const std::vector<POINT3D> line = {P(6000, 5000), P(9000, 5000)};
    for (const auto* path : {&outer, &inner, &sloped, &line})
        ASSERT_EQ(s->AddPath(nullptr, path->data(), int(path->size())), 1);
    s->viewMode = 0;
    // Per segment: the outer ring's 4 and the line's 1; the inner ring and the sloped path are
    // passed over.
    EXPECT_EQ(orvex::PutCotesOnPathes(s, 0, 1, -1, 3, 0, 1), 5);
    EXPECT_EQ(CountKind(OBJTYPE_LINEARDIMENSION), 5);
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        EXPECT_TRUE(s->UseObject(r)->state & kAutomatic);
        EXPECT_EQ(uint8_t(s->UseObject(r)->userRef[1]), 3);
        // A dimension standing at height 300 could have come only from the level part of the
        // sloped path.
        EXPECT_NE(+s->UseObject(r)->pos.z, 300);
    }
    // PutCotesOnPathes reads the scene's own path store, so the temporary paths used to make
    // dimensions must neither add to it nor empty it.
    EXPECT_EQ(s->NbPath(), 4) << "the scene's paths stay as they were";

    // One through all points per path; angular per vertex (the closed ring's 4).
    EXPECT_EQ(orvex::PutCotesOnPathes(s, 5, 1, -1, 0, 0, 0), 2);
    // The straight line has two points and so no inner vertex, which leaves the 4 corners of the
    // outer ring.
    EXPECT_EQ(orvex::PutCotesOnPathes(s, 11, 1, -1, 0, 0, 0), 4);
    EXPECT_EQ(s->NbPath(), 4);
}

TEST_F(DimensionObjects, ArcControlPointsAreNoVertices) {
    std::vector<POINT3D> arc = {P(0, 0), P(500, 500), P(1000, 0)};
    // Without this mark the three points would make two segments of about 707 each. With it, the
    // middle point shapes the curve and is no end of a segment.
    arc[1].SetProps(kPathPointArc);
    ASSERT_EQ(s->AddPath(nullptr, arc.data(), 3), 1);
    EXPECT_EQ(orvex::PutCotesOnPathes(s, 0, 0, -1, 0, 0, 0), 1) << "one segment from start to end";
    ASSERT_EQ(s->GetObjectNb(), 1);
    EXPECT_EQ(+s->UseObject(0)->size.x, 1000);
}

// ---- metafile pictures ----

TEST_F(DimensionObjects, MetafileIsCentredOnThePlanViewAndKeepsItsOwnCopy) {
    // One source picture serves all three insertions, so a copy that shared or consumed the handle
    // would show in the later cases.
    HMETAFILE source = RecordSquare();
    ASSERT_NE(source, 0u);
    struct Case {
        int32_t w, h;
        int32_t x, y;
    };
    // Halves are truncated toward zero.
    const Case cases[] = {{400, 300, 800, 850}, {401, 301, 800, 850}, {-401, 300, 1200, 850}};
    // For width 401 the half is 200, giving 1000 - 200 = 800. For -401 it is -200, giving 1200,
    // where rounding down would give 1201. Negative sizes are kept in size.x as they are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        METAFILEPICT pict{8, c.w, c.h, source};
        const int r = orvex::PutMetaFileObject(s, &pict);
        ASSERT_GE(r, 0);
        const OBJECT* o = s->UseObject(r);
        EXPECT_EQ(o->kind, OBJTYPE_METAFILE);
        EXPECT_EQ(+o->size.x, c.w);
        EXPECT_EQ(+o->size.y, c.h);
        EXPECT_EQ(+o->pos.x, c.x);
        EXPECT_EQ(+o->pos.y, c.y);
        EXPECT_FALSE(o->state & kObjReversed);
        // The object must hold a handle of its own, and block records how many bytes that
        // picture's bits take.
        EXPECT_NE(uint32_t(o->element), source);
        EXPECT_EQ(+o->block, METAFILE_GetBitsSize(source));
    }
    // The caller's picture is the caller's: freeing it leaves the objects' copies whole.
    METAFILE_Delete(&source);
    // A copy that depended on the deleted source would no longer report any bits.
    for (int r = 0; r < s->GetObjectNb(); ++r)
        EXPECT_GT(METAFILE_GetBitsSize(HMETAFILE(uint32_t(s->UseObject(r)->element))), 0);
    // Removing the object frees its copy (the leak check of the fixture sees it).
    ASSERT_EQ(s->RemoveObject(0), 1);

    EXPECT_EQ(orvex::PutMetaFileObject(s, nullptr), -1);
    // A nonzero handle that names no metafile must be refused, not just a null one.
    METAFILEPICT stale{8, 10, 10, 0x7FFF1234};
    EXPECT_EQ(orvex::PutMetaFileObject(s, &stale), -1);
    // Three insertions less one removal leave two, so the refused calls added nothing.
    EXPECT_EQ(s->GetObjectNb(), 2);
}

// Tries each source of the size in turn: the marker comment, then the window extent, then the
// frame in the header. The position follows from whichever size was chosen.
TEST_F(DimensionObjects, EnhancedMetafileSizeFromMarkerThenWindowThenFrame) {
    struct Case {
        const char* what;
        EmfBuilder emf;
        double mmPerUnit;
        int32_t w, h;
    };
    std::vector<Case> cases;
    cases.push_back({"marker first", EmfBuilder(), 1.0, 400, 300});
    // The window extent is recorded before the marker, yet the marker's 400 by 300 is expected, so
    // the choice goes by rank of the source and not by order in the file.
    cases.back().emf.Rec(EMR_SETWINDOWEXTEX, {50, 60}).Comment("Quessel:0;400;300");
    cases.push_back({"window extent", EmfBuilder(), 1.0, 200, 100});
    // The expected size is twice the window extent, 100 by 50 becoming 200 by 100. The window
    // origin does not enter into it.
    cases.back().emf.Rec(EMR_SETWINDOWORGEX, {10, 20}).Rec(EMR_SETWINDOWEXTEX, {100, 50});
    // The frame is in hundredths of a millimetre: 26.46 mm.
    cases.push_back(
        {"frame in millimetres", EmfBuilder(1, {0, 0, 100, 100}, {0, 0, 2646, 1000}), 1.0, 26, 10});
    // With 10 mm to a unit, 26.46 mm is 2.646 units and is rounded to 3. Truncation would give 2.
    cases.push_back({"frame, scene in centimetres",
                     EmfBuilder(1, {0, 0, 100, 100}, {0, 0, 2646, 1000}), 10.0, 3, 1});
    // The right edge lies left of the left one: 1000 - 5000 = -4000 hundredths, of which the
    // absolute value is taken, giving 40 mm.
    cases.push_back(
        {"frame drawn backwards", EmfBuilder(1, {0, 0, 1, 1}, {5000, 4000, 1000, 0}), 1.0, 40, 40});
    s->zoomCentre[0][0] = 1000;
    s->zoomCentre[0][1] = 1000;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->mmPerUnit = c.mmPerUnit;
        HENHMETAFILE emf = c.emf.Make();
        ASSERT_NE(emf, 0u);
        const int r = orvex::PutEnhMetaFileObject(s, emf);
        ASSERT_GE(r, 0);
        const OBJECT* o = s->UseObject(r);
        EXPECT_EQ(o->kind, kObjectKindEnhancedMetafile);
        EXPECT_EQ(+o->size.x, c.w);
        EXPECT_EQ(+o->size.y, c.h);
        // The halving is done in integers after the size is rounded: a width of 3 gives 1000 - 1 =
        // 999.
        EXPECT_EQ(+o->pos.x, 1000 - c.w / 2);
        EXPECT_EQ(+o->pos.y, 1000 - c.h / 2);
        EXPECT_NE(uint32_t(o->element), emf);
        EXPECT_EQ(+o->block, ENHMETAFILE_GetBitsSize(emf));
        // The test still owns its handle after the insertion, and deletes it only after comparing
        // the size of its bits.
        ENHMETAFILE_Delete(&emf);
    }
    s->mmPerUnit = 1.0;
    EXPECT_EQ(orvex::PutEnhMetaFileObject(s, 0), -1);
    EXPECT_EQ(orvex::PutEnhMetaFileObject(s, 0x7FFF1234), -1);
}

// Covers allocation failures at successive points of a picture insertion. A copy made before the
// record could be added must be freed again, and no record may remain.
TEST_F(DimensionObjects, PicturesThatCannotBeInsertedLeaveNothing) {
    HMETAFILE source = RecordSquare();
    HENHMETAFILE emf = EmfBuilder().Comment("Quessel:0;400;300").Make();
    ASSERT_NE(source, 0u);
    ASSERT_NE(emf, 0u);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which ? "enhanced" : "metafile");
        bool sawFailure = false;
        for (int skip = 0; skip < 200; ++skip) {
            // A fresh scene each time, so that its lists have to grow.
            FreeTestScene(s);
            s = NewTestScene();
            s->zoomCentre[0][0] = 1000;
            // Counted after the new scene exists and before failures start, so a difference
            // afterwards belongs to the insertion alone.
            const size_t live = platform::GdiLiveObjects();
            platform::HeapInjectFailures(skip, 1 << 20);
            METAFILEPICT pict{8, 400, 300, source};
            const int r =
                which ? orvex::PutEnhMetaFileObject(s, emf) : orvex::PutMetaFileObject(s, &pict);
            platform::HeapClearFailures();
            if (r >= 0) {
                // The first success ends the loop, after checking that removing the object
                // releases its copy.
                ASSERT_EQ(s->RemoveObject(r), 1);
                EXPECT_EQ(platform::GdiLiveObjects(), live);
                break;
            }
            sawFailure = true;
            EXPECT_EQ(s->GetObjectNb(), 0);
            EXPECT_EQ(platform::GdiLiveObjects(), live) << "skip " << skip;
        }
        // Shows that at least one pass really met a failure, since a first pass that succeeded
        // would prove nothing about cleaning up.
        EXPECT_TRUE(sawFailure);
    }
    METAFILE_Delete(&source);
    ENHMETAFILE_Delete(&emf);
}

// Damaged pictures: cut, lengthened, flipped bytes and huge counts are refused or put with the
// size their readable records give, never read past their bits.
TEST_F(DimensionObjects, DamagedEnhancedMetafiles) {
    EmfBuilder good;
    good.Rec(EMR_SETWINDOWORGEX, {0, 0})
        .Rec(EMR_SETWINDOWEXTEX, {640, 480})
        .Comment("Quessel:0;400;300")
        .Rec(EMR_RECTANGLE, {0, 0, 100, 100});
    const std::vector<uint8_t> bits = good.Done();
    std::vector<std::vector<uint8_t>> damaged;
    // The cuts leave a stub of 8 bytes, fall on both sides of the offset where the loop below
    // starts overwriting, split the records halfway, and drop the very last byte.
    for (size_t cut : {size_t(8), size_t(87), size_t(88), bits.size() / 2, bits.size() - 1})
        damaged.emplace_back(bits.begin(), bits.begin() + long(cut));
    std::vector<uint8_t> longer = bits;
    longer.resize(bits.size() + 64, 0xEE);
    damaged.push_back(longer);
    // A record claiming far more bytes than there are, and a comment count past its record.
    for (size_t at = 88; at + 8 <= bits.size(); at += 4) {
        // Each copy has one 32-bit value replaced, moving four bytes at a time, so record types,
        // sizes, counts and data are all hit in turn.
        std::vector<uint8_t> huge = bits;
        const uint32_t big = 0x7FFFFFF0u;
        std::memcpy(huge.data() + at, &big, 4);
        damaged.push_back(huge);
    }
    // The fixed seed gives the same damaged pictures on each run, so the case number in a failure
    // message can be used to find the picture again.
    std::mt19937 rng(45);
    for (int i = 0; i < 300; ++i) {
        // Between one and four changes are made per picture. The XOR value runs from 1 to 255 and
        // is not 0, so a single change always alters its byte.
        std::vector<uint8_t> flipped = bits;
        for (int k = 0; k < 1 + i % 4; ++k)
            flipped[rng() % flipped.size()] ^= uint8_t(1 + rng() % 255);
        damaged.push_back(flipped);
    }
    int put = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::vector<uint8_t>& d = damaged[i];
        // The platform may refuse the bits outright, which is an acceptable result. The pictures
        // it accepts go on to the insertion, which may still refuse them with a negative rank.
        HENHMETAFILE emf = SetEnhMetaFileBits(UINT(d.size()), d.data());
        if (!emf) continue;
        const int r = orvex::PutEnhMetaFileObject(s, emf);
        if (r >= 0) {
            ++put;
            const OBJECT* o = s->UseObject(r);
            EXPECT_EQ(+o->block, ENHMETAFILE_GetBitsSize(emf)) << "case " << i;
            // Removing the object at once keeps the scene empty between cases, so the final count
            // shows whether a refused picture left a record.
            ASSERT_EQ(s->RemoveObject(r), 1);
        }
        // Reached whether or not the insertion succeeded, because the handle stays with the test
        // in both cases.
        ENHMETAFILE_Delete(&emf);
    }
    // Guards against a run in which all the pictures were refused and the checks on inserted ones
    // were never carried out.
    EXPECT_GT(put, 0) << "some damaged pictures stay readable";
    EXPECT_EQ(s->GetObjectNb(), 0);
}

} // namespace
