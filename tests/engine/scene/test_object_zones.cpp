// Put positions of the normal and reversed forms, and whether an object of a scene lies in
// plan zones such as the front zone of a wall.
#include "engine/scene/seam_object33.h"
#include "tests/engine/scene/scene_test_util.h"

#include <cmath>

namespace {

// Checks where an object stands in its normal and reversed forms, then whether
// SCENE_IsObjectInZones finds objects of a scene inside plan rectangles. Article makes a record
// with a known place, size, angle and state. The put position tests use that record alone, while
// the zone tests hand it to Put, which copies it over an object already in the fixture's scene and
// returns the rank to ask about. Ordinary articles are judged by the middle of their two put
// positions, linear ones by the first and last points of the path stored for their rank.
OBJECT Article(int32_t x, int32_t y, int32_t width, double angle, uint32_t state) {
    OBJECT o;
    o.Init();
    o.pos = {x, y, 0, 0};
    o.size = {width, 500, 700, 0};
    o.angle = angle;
    o.state = state;
    o.drawing2D = 0;
    o.drawing3D = 0;
    return o;
}

// The two forms start at opposite ends of the width and differ by half a turn. With width 600 at
// angle 0, x = 1000 gives 1600; turned a quarter, the width runs along y and 500 gives 1100. For
// the reversed object, half a turn more than M_PI must come back as 0, not as 2 * M_PI.
TEST(ObjectPutPosition, NormalAndReversedForms) {
    struct Case {
        const char* what;
        uint32_t state;
        int32_t x, y;
        double angle;
        int32_t normalX, normalY, reversedX, reversedY;
        double normalAngle, reversedAngle;
    } cases[] = {
        {"normal object", 0, 1000, 500, 0, 1000, 500, 1600, 500, 0, M_PI},
        {"normal object turned a quarter", 0, 1000, 500, M_PI / 2, 1000, 500, 1000, 1100, M_PI / 2,
         1.5 * M_PI},
        {"reversed object", kObjReversed, 1600, 500, M_PI, 1000, 500, 1600, 500, 0, M_PI},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Article(k.x, k.y, 600, k.angle, k.state);
        o.pos.flags = 0x0300; // flags are not part of a put position
        POINT3D p;
        double a;
        o.GetPutPos(0, &p, &a);
        EXPECT_EQ(+p.x, k.normalX);
        EXPECT_EQ(+p.y, k.normalY);
        EXPECT_EQ(+p.flags, 0);
        EXPECT_NEAR(a, k.normalAngle, 1e-12);
        o.GetPutPos(1, &p, &a);
        EXPECT_EQ(+p.x, k.reversedX);
        EXPECT_EQ(+p.y, k.reversedY);
        EXPECT_NEAR(a, k.reversedAngle, 1e-12);
        // The stored form is given as it is; either output may be missing.
        o.GetPutPos(k.state & kObjReversed ? 1 : 0, nullptr, nullptr);
        EXPECT_EQ(+o.pos.x, k.x);
    }
}

// The record itself is the cache: the first call works out the point (width, 0) and the angle M_PI
// and writes them to drawPoint and drawAngle, and later calls read them back.
TEST(ObjectPutPosition, DrawingPointIsCachedInTheRecord) {
    OBJECT o = Article(0, 0, 600, 0, 0);
    int32_t d[2];
    double a;
    o.GetDrawingPoint(d, &a);
    EXPECT_EQ(d[0], 600);
    EXPECT_EQ(d[1], 0);
    EXPECT_DOUBLE_EQ(a, M_PI);
    EXPECT_EQ(+o.drawPoint[0], 600);
    EXPECT_DOUBLE_EQ(+o.drawAngle, M_PI);
    // Once computed, the cache answers (a changed size does not, until it is cleared).
    o.size.x = 800;
    o.GetDrawingPoint(d, nullptr);
    EXPECT_EQ(d[0], 600);
    // A zero point with a zero angle counts as not computed yet, so the next call takes the new
    // width of 800.
    o.drawPoint[0] = o.drawPoint[1] = 0;
    o.drawAngle = 0;
    o.GetDrawingPoint(d, nullptr);
    EXPECT_EQ(d[0], 800);
    // A point of its own turns with the object.
    o.drawPoint[0] = 100;
    o.drawPoint[1] = 50;
    o.drawAngle = M_PI / 2;
    POINT3D p;
    o.GetPutPos(1, &p, &a);
    EXPECT_EQ(+p.x, 100);
    EXPECT_EQ(+p.y, 50);
    EXPECT_NEAR(a, M_PI / 2, 1e-12);
    // The stored point is relative to the object and stays as it is; only the answer turns. A
    // quarter turn takes (100, 50) to (-50, 100), and the angles add up to M_PI / 2 + M_PI / 2.
    o.angle = M_PI / 2;
    o.GetPutPos(1, &p, &a);
    EXPECT_EQ(+p.x, -50);
    EXPECT_EQ(+p.y, 100);
    EXPECT_NEAR(a, M_PI, 1e-12);
}

class ObjectZones : public SceneTest {
  protected:
    // Puts a copy of the model into the scene and gives its rank. The assignment replaces the
    // whole record, so the id and order that the scene gave are saved first and written back;
    // otherwise the object would take those of the model.
    int Put(const OBJECT& model) {
        const int rank = AddTestObject(s, 1 + s->GetObjectNb());
        OBJECT* o = s->UseObject(rank);
        const int32_t id = o->id, order = o->order;
        *o = model;
        o->id = id;
        o->order = order;
        return rank;
    }
    // The corners go round the rectangle, starting at (x0, y0).
    static FRONTZONE Zone(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return FRONTZONE{7, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    }
};

// Both objects cover the same place, one stored from each end, so each case must give the same
// answer for the two.
TEST_F(ObjectZones, ArticlesByTheMiddleOfTheirTwoForms) {
    // Middle of (1000, 500) and (1600, 500): (1300, 500).
    const int normal = Put(Article(1000, 500, 600, 0, 0));
    const int reversed = Put(Article(1600, 500, 600, M_PI, kObjReversed));
    struct Case {
        const char* what;
        // Only the first count zones are passed as valid; a slot left out of the initialiser is
        // zeroed.
        FRONTZONE zones[2];
        int count;
        int in;
    } cases[] = {
        {"inside", {Zone(1200, 400, 1400, 600)}, 1, 1},
        {"on the border", {Zone(1300, 400, 1500, 600)}, 1, 1},
        {"on a corner", {Zone(1300, 500, 1500, 600)}, 1, 1},
        {"outside", {Zone(1301, 400, 1500, 600)}, 1, 0},
        {"only the stored position inside", {Zone(900, 400, 1100, 600)}, 1, 0},
        {"the second zone", {Zone(0, 0, 10, 10), Zone(1200, 400, 1400, 600)}, 2, 1},
        {"no zones", {Zone(1200, 400, 1400, 600)}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(SCENE_IsObjectInZones(s, normal, k.zones, k.count), k.in);
        EXPECT_EQ(SCENE_IsObjectInZones(s, reversed, k.zones, k.count), k.in);
    }
}

TEST_F(ObjectZones, MiddleIsTruncatedTowardZero) {
    // Forms at x = -1001 and -1000: the middle is -1000 (rounded down it would be -1001).
    const int rank = Put(Article(-1001, 0, 1, 0, 0));
    // The sum -1001 + -1000 is -2001, and halving it toward zero gives -1000, right on the zone's
    // border. At -1001 the object would be outside.
    const FRONTZONE zone = Zone(-1000, -5, -990, 5);
    EXPECT_EQ(SCENE_IsObjectInZones(s, rank, &zone, 1), 1);
}

// The zone is far larger than needed, so a 0 here comes from the object or the arguments and not
// from where the object stands. The last check shows that an ordinary article in the same zone
// does give 1.
TEST_F(ObjectZones, ObjectsThatAreInNoZone) {
    const FRONTZONE everywhere = Zone(-100000, -100000, 100000, 100000);
    struct Case {
        const char* what;
        uint8_t kind;
        int16_t drawing2D, drawing3D;
    } cases[] = {{"no plan drawing", OBJTYPE_STANDARD, -1, 0},
                 {"no 3D drawing", OBJTYPE_STANDARD, 0, -1},
                 {"plan object", OBJTYPE_PLAN, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Article(0, 0, 600, 0, 0);
        o.kind = k.kind;
        o.drawing2D = k.drawing2D;
        o.drawing3D = k.drawing3D;
        EXPECT_EQ(SCENE_IsObjectInZones(s, Put(o), &everywhere, 1), 0);
    }
    EXPECT_EQ(SCENE_IsObjectInZones(s, 99, &everywhere, 1), 0);
    EXPECT_EQ(SCENE_IsObjectInZones(s, -1, &everywhere, 1), 0);
    EXPECT_EQ(SCENE_IsObjectInZones(nullptr, 0, &everywhere, 1), 0);
    const int rank = Put(Article(0, 0, 600, 0, 0));
    EXPECT_EQ(SCENE_IsObjectInZones(s, rank, nullptr, 1), 0);
    EXPECT_EQ(SCENE_IsObjectInZones(s, rank, &everywhere, 1), 1);
}

TEST_F(ObjectZones, LinearArticlesByTheEndsOfTheirOwnPath) {
    OBJECT linear = Article(5000, 5000, 600, 0, 0); // its position is not what counts
    linear.kind = OBJTYPE_LINEAR;
    const int withPath = Put(linear);
    const int withoutPath = Put(linear);
    const int onePoint = Put(linear);
    // The middle point lies at y = 800, outside the first case's zone, which shows that only the
    // ends are tested.
    const POINT3D path[3] = {{0, 0, 0, 0}, {500, 800, 0, 0}, {1000, 0, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(withPath, 0, path, 3), 1);
    // A path of one point has no two ends to test, so this object is in no zone, even where a zone
    // holds (0, 0).
    ASSERT_EQ(s->SetObjectExtraData(onePoint, 0, path, 1), 1);
    struct Case {
        const char* what;
        FRONTZONE zones[2];
        int count;
        // Both ends must lie in the same zone; one end in each of two zones gives 0.
        int in;
    } cases[] = {
        {"both ends in one zone (the middle point outside)", {Zone(-10, -10, 1010, 10)}, 1, 1},
        {"ends on the border", {Zone(0, 0, 1000, 5)}, 1, 1},
        {"only the first end", {Zone(-10, -10, 500, 10)}, 1, 0},
        {"only the last end", {Zone(500, -10, 1010, 10)}, 1, 0},
        {"each end in another zone", {Zone(-10, -10, 10, 10), Zone(990, -10, 1010, 10)}, 2, 0},
        {"around the stored position", {Zone(4000, 4000, 6000, 6000)}, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(SCENE_IsObjectInZones(s, withPath, k.zones, k.count), k.in);
        // Another rank's path is not taken for an object without one.
        EXPECT_EQ(SCENE_IsObjectInZones(s, withoutPath, k.zones, k.count), 0);
        EXPECT_EQ(SCENE_IsObjectInZones(s, onePoint, k.zones, k.count), 0);
    }
}

} // namespace
