// Units of an object, its heights, the drawing point and the put positions of its normal and
// reversed forms, its own frame, footprint, front zone, orientation on a path, and the tests
// that need no catalogue.
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"

#include "engine/base/list.h"
#include "engine/geometry/point3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Init comes first because it gives the whole record its defaults; the assignments after it would
// be lost the other way round. Depth 500 and height 700 are fixed here, and later expectations
// such as a front zone reaching y 570 or a hanging object starting at 1400 are built on them. No
// unit is set, so a test that depends on one sets it itself or relies on what Init leaves.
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

// The first argument of GetPutPos picks the form, 0 for normal and 1 for reversed. The reversed
// point lies one width along the object's axis with the angle turned by pi: from (1000, 500) at
// angle 0 it is (1000 + 600, 500) at pi, and at a quarter turn it is (1000, 500 + 600) at 1.5 pi.
// The third case goes the other way, from a stored reversed form at 1600 back to 1000, where pi +
// pi has to come out as 0 and not as 2 pi.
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
        // The unary plus makes a temporary copy of the field. EXPECT_EQ takes its arguments by
        // reference, and a reference cannot be bound to a field of a packed record; EXPECT_NEAR
        // takes doubles by value, so it works without the plus.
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

// With the drawing fields still empty, GetDrawingPoint derives the point from the width, giving
// (600, 0) turned by pi, and writes it back into drawPoint and drawAngle. Code that changes the
// width must therefore clear these fields, or the old point keeps being returned.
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
    // Zero in the point and in the angle is the mark for "not computed yet", so all three values
    // are cleared together. The next call then uses the new width and gives 800.
    o.drawPoint[0] = o.drawPoint[1] = 0;
    o.drawAngle = 0;
    o.GetDrawingPoint(d, nullptr);
    EXPECT_EQ(d[0], 800);
    // A point of its own turns with the object.
    o.drawPoint[0] = 100;
    // The point is held in the object's own frame. At angle 0 the put position is (100, 50)
    // itself; after a quarter turn (x, y) becomes (-y, x), which gives (-50, 100), and the two
    // quarter angles add up to pi. The cache needs no clearing between the two calls, because
    // turning the object leaves its local point as it was.
    o.drawPoint[1] = 50;
    o.drawAngle = M_PI / 2;
    POINT3D p;
    o.GetPutPos(1, &p, &a);
    EXPECT_EQ(+p.x, 100);
    EXPECT_EQ(+p.y, 50);
    EXPECT_NEAR(a, M_PI / 2, 1e-12);
    o.angle = M_PI / 2;
    o.GetPutPos(1, &p, &a);
    EXPECT_EQ(+p.x, -50);
    EXPECT_EQ(+p.y, 100);
    EXPECT_NEAR(a, M_PI, 1e-12);
}

// ---------------------------------------------------------------------------------------
// Units

// Ranks of the unit table: 0 millimetres, 1 tenths of centimetres (1 mm steps), 7 centimetres
// in 10 mm steps.
TEST(ObjectUnits, ConversionsRoundHalfAwayFromZero) {
    // A value is multiplied by the millimetres of the unit it comes from and divided by those of
    // the unit it goes to. With own rank 0 and scene rank 7, 15 becomes 15 * 1 / 10 = 1.5 and so
    // 2, while the other direction gives 15 * 10 / 1 = 150. The negative cases catch a rounding
    // that adds 0.5 and truncates, which would turn -1.5 into -1.
    struct Case {
        int own, scene;
        int32_t value, toScene, toObject;
    } cases[] = {
        {0, 7, 15, 2, 150},                           // 1.5 steps give 2
        {0, 7, -15, -2, -150},                        // and -1.5 give -2
        {0, 7, 14, 1, 140},    {7, 0, 2, 20, 0},      // 0.2 rounds to 0
        {7, 0, 5, 50, 1},                             // 0.5 rounds to 1
        {0, 0, 15, 15, 15},                           // equal ranks: the argument as it is
        {7, 7, -7, -7, -7},    {0, 1, 123, 123, 123}, // different ranks of the same step
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.own << " -> " << k.scene << " : " << k.value);
        OBJECT o;
        o.Init();
        o.SetMeasureUnit(k.own);
        o.displayUnit = uint8_t(k.scene);
        EXPECT_EQ(o.ObjectToSceneUnit(k.value), k.toScene);
        EXPECT_EQ(o.SceneToObjectUnit(k.value), k.toObject);
        // Only the ratios are exact inverses of each other. The rounded conversions are not: 15 mm
        // gives 2 cm, and 2 cm gives back 20 mm, so a size should not be carried to the scene unit
        // and back.
        EXPECT_NEAR(o.GetObjectToSceneUnitRatio() * o.GetSceneToObjectUnitRatio(), 1.0, 1e-12);
    }
}

// SetMeasureUnit fills the rank, the millimetres per unit and the name together, and a rank it
// does not know must leave them as they were, since the conversions divide by mmPerUnit. At 10 mm
// per unit, 15 mm is 1.5 units and rounds to 2, and -15 mm rounds to -2.
TEST(ObjectUnits, MeasureUnitRecordAndMillimetres) {
    OBJECT o;
    o.Init();
    o.SetMeasureUnit(7);
    EXPECT_EQ(+o.unit, 7);
    EXPECT_DOUBLE_EQ(+o.mmPerUnit, 10.0);
    EXPECT_STREQ(o.unitName, "cm");
    EXPECT_EQ(o.MMToObjectUnit(15), 2);
    EXPECT_EQ(o.MMToObjectUnit(-15), -2);
    o.SetMeasureUnit(99); // not a unit: the record keeps its own
    EXPECT_EQ(+o.unit, 7);
    o.SetMeasureUnit(0);
    EXPECT_EQ(o.MMToObjectUnit(15), 15);

    // The size stays in the object's own millimetres and only the output is in the scene's
    // centimetres. The depth of 585 is 58.5 and goes up to 59, by the same rounding away from zero
    // as the single conversions.
    o.displayUnit = 7;
    o.size = {600, 585, 720, 0};
    int32_t d[3];
    o.GetDimInSceneUnit(d);
    EXPECT_EQ(d[0], 60);
    EXPECT_EQ(d[1], 59);
    EXPECT_EQ(d[2], 72);
}

// ---------------------------------------------------------------------------------------
// Heights

TEST(ObjectHeights, TopAndBottom) {
    // The altitude type says which face pos.z stands for: the top for UNDER, the bottom for ON.
    // The altitude is already in the scene unit, while the height is converted and rounded before
    // it is added or subtracted. So 725 mm in a centimetre scene is 73, and a standing object at
    // 10 has its top at 83; a hanging one at 210 with 720 mm has its bottom at 210 - 72 = 138.
    struct Case {
        const char* what;
        int own, scene;
        uint8_t altitudeType;
        int32_t height, altitude, top, bottom, h;
    } cases[] = {
        {"hanging, millimetres", 0, 0, ALTITUDETYPE_UNDER, 720, 2100, 2100, 1380, 720},
        {"standing, millimetres", 0, 0, ALTITUDETYPE_ON, 720, 100, 820, 100, 720},
        {"standing, scene in centimetres", 0, 7, ALTITUDETYPE_ON, 725, 10, 83, 10, 73},
        {"hanging, scene in centimetres", 0, 7, ALTITUDETYPE_UNDER, 720, 210, 210, 138, 72},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o;
        o.Init();
        o.SetMeasureUnit(k.own);
        o.displayUnit = uint8_t(k.scene);
        o.altitudeType = k.altitudeType;
        o.size = {600, 300, k.height, 0};
        o.pos = {0, 0, k.altitude, 0};
        // The value -1 is not among the expected results, so an output left unwritten fails the
        // checks. The last call of the loop passes null for both outputs and must still return the
        // height.
        int32_t top = -1, bottom = -1;
        EXPECT_EQ(o.GetTopBottom(&top, &bottom), k.h);
        EXPECT_EQ(top, k.top);
        EXPECT_EQ(bottom, k.bottom);
        EXPECT_EQ(o.GetTopBottom(nullptr, nullptr), k.h);
    }
}

// The generic height is in millimetres here and the altitude in centimetres, so the difference is
// converted before it moves pos.z: 2200 - 2100 = 100 mm gives 10, which is also the returned
// value. The new height has to be stored each time, because the next move is measured from it:
// 2150 - 2200 gives -5, whereas measuring from the first 2100 would give +5.
TEST(ObjectHeights, GenericHeightMovesTheAltitude) {
    OBJECT o;
    o.Init();
    o.SetMeasureUnit(0);
    o.displayUnit = 7;
    o.genericHeight = 2100;
    o.pos.z = 210;
    EXPECT_EQ(o.SetGenericHeight(2100), 0); // the stored height: nothing changes
    EXPECT_EQ(+o.pos.z, 210);
    EXPECT_EQ(o.SetGenericHeight(2200), 10);
    EXPECT_EQ(+o.pos.z, 220);
    EXPECT_EQ(+o.genericHeight, 2200);
    EXPECT_EQ(o.SetGenericHeight(2150), -5);
    EXPECT_EQ(+o.pos.z, 215);
}

// For a standing object an altitude other than 0 is enough to follow the generic height, and a
// hanging one follows too. When flags4 has 0x1000 set, bit 0 decides instead: 0x1000 follows even
// at altitude 0, and 0x1001 does not follow even at 900. Block flag 0x1000 also makes the object
// follow.
TEST(ObjectHeights, FollowsGenericHeightAndDrawingLevel) {
    struct Case {
        const char* what;
        uint16_t flags4, blockFlags;
        uint8_t altitudeType;
        int32_t altitude;
        uint32_t state;
        int16_t priority;
        int follows;
        int32_t level;
    } cases[] = {
        {"floor cabinet", 0, 0, ALTITUDETYPE_ON, 0, kObjCatalogued, 0, 0, 720},
        {"raised cabinet", 0, 0, ALTITUDETYPE_ON, 2, kObjCatalogued, 0, 1, 722},
        {"told to follow", 0x1000, 0, ALTITUDETYPE_ON, 0, kObjCatalogued, 0, 1, 720},
        {"told not to", 0x1001, 0, ALTITUDETYPE_ON, 900, kObjCatalogued, 0, 0, 1620},
        {"hanging", 0, 0, ALTITUDETYPE_UNDER, 2100, kObjCatalogued, 10, 1, 2110},
        {"block flag 0x1000", 0, 0x1000, ALTITUDETYPE_ON, 100, kObjCatalogued, 0, 1, 100},
        {"system object with a priority", 0, 0, ALTITUDETYPE_ON, 5, 0, 2, 1, 722 * 256 + 5},
        {"system object without", 0, 0, ALTITUDETYPE_ON, 5, 0, 0, 1, 725},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o;
        o.Init();
        o.SetMeasureUnit(0);
        o.displayUnit = 0;
        o.size = {600, 580, 720, 0};
        o.blockFlags4 = k.flags4;
        o.blockFlags = k.blockFlags;
        o.altitudeType = k.altitudeType;
        o.pos.z = k.altitude;
        o.state = k.state;
        o.priority = k.priority;
        EXPECT_EQ(o.FollowsGenericHeight(), k.follows);
        // The level is mostly the object's top plus its priority: 2 + 720 = 722 for the raised
        // cabinet, 2100 + 10 = 2110 for the hanging one. With block flag 0x1000 the height is left
        // out, which leaves the altitude of 100. A system object with a priority ranks by height
        // and priority first and altitude second, as (720 + 2) * 256 + 5; without a priority it
        // falls back to 720 + 5.
        EXPECT_EQ(o.GetDrawingLevel(), k.level);
    }
}

// ---------------------------------------------------------------------------------------
// Frames

TEST(ObjectFrames, ReversalKeepsTheNormalForm) {
    // ApplyReversal writes the normal put position into the record and clears the reversed bit.
    // The two steps belong together: a cleared bit with the old point, or a moved point with the
    // bit still set, would describe an object one width away.
    OBJECT o = Article(1600, 500, 600, M_PI, kObjReversed);
    o.pos.flags = 0x0010;
    o.ApplyReversal();
    EXPECT_EQ(o.state & kObjReversed, 0u);
    EXPECT_EQ(+o.pos.x, 1000);
    EXPECT_EQ(+o.pos.y, 500);
    EXPECT_EQ(+o.pos.flags, 0x0010); // the point's flags stay
    EXPECT_NEAR(+o.angle, 0, 1e-12);
    const OBJECT before = o;
    o.ApplyReversal(); // a normal object is left as it is
    // Comparing the raw bytes covers the whole record, including fields that this test does not
    // name, so a second reversal may not touch anything at all.
    EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
}

// The local centre (300, 250) turned by a quarter is (-250, 300), which from (1000, 0) gives (750,
// 300). The odd height of 701 is there to fix the rounding of the half.
TEST(ObjectFrames, CentreAndFootprint) {
    OBJECT o = Article(1000, 0, 600, M_PI / 2, 0);
    o.size = {600, 500, 701, 0};
    POINT3D c;
    o.GetCenter3D(&c);
    EXPECT_EQ(+c.x, 750);
    EXPECT_EQ(+c.y, 300);
    EXPECT_EQ(+c.z, 350); // integer half of 701
    int32_t c2[2];
    o.GetCenter2D(c2);
    EXPECT_EQ(c2[0], 750);
    EXPECT_EQ(c2[1], 300);
    o.altitudeType = ALTITUDETYPE_UNDER;
    o.pos.z = 2100;
    o.GetCenter3D(&c);
    // For a hanging object the whole height comes off first and the integer half is added after,
    // which gives 1749. Taking half the height from the altitude directly would give 2100 - 350 =
    // 1750, one unit off.
    EXPECT_EQ(+c.z, 2100 - 701 + 350);

    POINT2D f[4];
    o.GetFootprint2D(f);
    // The corners run around the object from its put point: along the width, then the depth, then
    // back. At a quarter turn the width of 600 goes along +y and the depth of 500 along -x, hence
    // (1000, 600) and then (500, 600).
    const POINT2D expected[4] = {{1000, 0}, {1000, 600}, {500, 600}, {500, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f[k].x, expected[k].x) << k;
        EXPECT_EQ(f[k].y, expected[k].y) << k;
    }
    // Four corners give five items, because the first is repeated at the end to close the outline.
    // The item size of the list is checked before anything is added: a list made for POINT3D is
    // refused with 0 and stays empty, where writing POINT2D items into it would mix two layouts.
    LIST list;
    list.Create(4, sizeof(POINT2D));
    ASSERT_EQ(o.AddFootprintToList(&list), 1);
    ASSERT_EQ(list.count, 5);
    POINT2D first, last;
    list.GetItem(&first, 0, 0);
    list.GetItem(&last, 4, 0);
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    LIST wrong;
    wrong.Create(4, sizeof(POINT3D));
    EXPECT_EQ(o.AddFootprintToList(&wrong), 0);
    EXPECT_EQ(wrong.count, 0);
    list.Destroy();
    wrong.Destroy();
}

// The local frame is that of the normal form, also for an object stored reversed. For state 0,
// local (100, 50) lands at (1000 - 50, 200 + 100) = (950, 300). For the reversed state the normal
// put point is (1000, 800) with the angle 1.5 pi, so the same local point lands at (1050, 700). In
// both cases local (0, 0) has to fall on what GetPutPos(0) returns.
TEST(ObjectFrames, LocalAndScenePointsGoBothWays) {
    for (uint32_t state : {0u, kObjReversed}) {
        SCOPED_TRACE(state);
        OBJECT o = Article(1000, 200, 600, M_PI / 2, state);
        const POINT2D local[3] = {{0, 0}, {600, 0}, {100, 50}};
        POINT2D scene[3], back[3];
        o.LocalToScenePoints2D(local, 3, scene);
        o.SceneToLocalPoints2D(scene, 3, back);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(back[k].x, local[k].x) << k;
            EXPECT_EQ(back[k].y, local[k].y) << k;
        }
        POINT3D n;
        double a;
        o.GetPutPos(0, &n, &a);
        EXPECT_EQ(scene[0].x, n.x);
        EXPECT_EQ(scene[0].y, n.y);
        // The 2D and 3D conversions must agree in x and y, so the point repeats local[1]. Its z of
        // 100 comes back as it is because the object stands at altitude 0.
        const POINT3D p3[1] = {{600, 0, 100, 0}};
        POINT3D s3[1];
        o.LocalToScenePoints3D(p3, 1, s3);
        EXPECT_EQ(+s3[0].x, scene[1].x);
        EXPECT_EQ(+s3[0].y, scene[1].y);
        EXPECT_EQ(+s3[0].z, 100);
    }
}

// The zone and the frame must agree on which kinds have a front. A kind accepted by one and
// refused by the other would let a caller go on with corners that were not filled in, since the
// return value is what tells whether the output can be used.
TEST(ObjectFrames, FrontZoneByKind) {
    struct Case {
        uint8_t kind;
        int hasFront;
    } cases[] = {{OBJTYPE_STANDARD, 1},     {OBJTYPE_DOOR, 1}, {OBJTYPE_WINDOW, 1},
                 {OBJTYPE_RECESS, 1},       {OBJTYPE_WALL, 1}, {OBJTYPE_ELEVATIONSYMBOL, 1},
                 {OBJTYPE_GROUP, 1},        {OBJTYPE_TEXT, 0}, {OBJTYPE_PLAN, 0},
                 {OBJTYPE_LINEAR, 0},       {OBJTYPE_TILE, 0}, {OBJTYPE_LINEARDIMENSION, 0},
                 {OBJTYPE_PLANNINGAREA, 0}, {OBJTYPE_OPEN, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(+k.kind);
        OBJECT o = Article(0, 0, 600, 0, 0);
        o.kind = k.kind;
        OBJECTZONE z;
        POINT3D frame[4];
        EXPECT_EQ(o.GetFrontZone2D(&z, 0, 0, 0), k.hasFront);
        EXPECT_EQ(o.GetFrontFrame3D(frame, 0, 0, 0, 0), k.hasFront);
    }
}

TEST(ObjectFrames, FrontZoneOfACabinet) {
    // 600 wide, 500 deep, in millimetres: its own depth and 50 mm, widened by dx, behind by dy.
    OBJECT o = Article(1000, 0, 600, 0, 0);
    OBJECTZONE z;
    ASSERT_EQ(o.GetFrontZone2D(&z, 0, 10, 20), 1);
    // At angle 0 the local axes are the scene's. The zone runs in x from 1000 - 10 to 1600 + 10,
    // and in y from -20 to 500 + 50 + 20 = 570. The order of the corners is part of the check: it
    // starts at the far end of the width on the front side.
    const POINT2D expected[4] = {{1610, 570}, {1610, -20}, {990, -20}, {990, 570}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(z.corners[k].x, expected[k].x) << k;
        EXPECT_EQ(z.corners[k].y, expected[k].y) << k;
    }
    // A given depth replaces it.
    ASSERT_EQ(o.GetFrontZone2D(&z, 900, 0, 0), 1);
    // The given 900 is measured from the object's back line at y 0 and stands for the whole reach.
    // Neither the depth of 500 nor the 50 mm is added to it.
    EXPECT_EQ(z.corners[0].y, 900);
    // The frame's fourth point stands at the object's height.
    POINT3D f[4];
    ASSERT_EQ(o.GetFrontFrame3D(f, 0, 0, 0, 0), 1);
    EXPECT_EQ(+f[3].z, 700);
    // A wall's frame lies before its other face; the record is given back unchanged.
    OBJECT wall = Article(0, 0, 3000, 0, 0);
    wall.kind = OBJTYPE_WALL;
    wall.size = {3000, 100, 2500, 0};
    wall.wallHeight = 2600;
    // The copy is taken after the wall is fully set up and compared as raw bytes after the call,
    // so a field changed for the calculation and not restored would show. The top of the frame is
    // then 2600, from wallHeight and not from the 2500 in size.z.
    const OBJECT before = wall;
    ASSERT_EQ(wall.GetFrontFrame3D(f, 0, 600, 0, 0), 1);
    EXPECT_EQ(std::memcmp(&wall, &before, sizeof wall), 0);
    EXPECT_EQ(+f[3].z, 2600);
    ASSERT_EQ(wall.GetFrontZone2D(&z, 600, 20, 20), 1);
    // The smallest and largest y are enough here, so the test does not fix the corner order for
    // walls. The zone goes from the face at y 0 to the negative side, by 600 + 20, and reaches 20
    // the other way; the wall's own thickness of 100 is not part of it.
    int32_t ymin = z.corners[0].y, ymax = z.corners[0].y;
    for (const POINT2D& c : z.corners) {
        ymin = std::min(ymin, c.y);
        ymax = std::max(ymax, c.y);
    }
    EXPECT_EQ(ymin, -620); // the asked distance and dy
    EXPECT_EQ(ymax, 20);
}

// ---------------------------------------------------------------------------------------
// Orientation on a path

TEST(ObjectPath, OrientOnPathSegment) {
    // Modes 1 to 4 start from the heading of the direction vector, 0 for the zero vector, and add
    // (mode - 1) quarter turns; mode 1 therefore gives 0 even on the backward path. Modes 6 to 9
    // give (mode - 6) quarter turns and record how this lies to the run of the points: mode 8
    // gives pi, which opposes the forward run (0x0400) and agrees with the backward one (0x0200).
    // Modes 0 and 10 take the angle of the run itself, and only 10 sets a flag.
    const POINT3D forward[2] = {{0, 0, 0, 0}, {1000, 0, 0, 0}};
    const POINT3D backward[2] = {{1000, 0, 0, 0}, {0, 0, 0, 0}};
    const POINT3DD zero{0, 0, 0};
    struct Case {
        const char* what;
        unsigned mode;
        const POINT3D* points;
        double angle;
        uint16_t flags;
    } cases[] = {
        {"mode 3", 3, forward, M_PI, 0},
        {"mode 1", 1, backward, 0, 0},
        {"mode 2", 2, forward, M_PI / 2, 0},
        {"mode 4", 4, forward, 1.5 * M_PI, 0},
        {"mode 8 against the run", 8, forward, M_PI, 0x0400},
        {"mode 8 along the run", 8, backward, M_PI, 0x0200},
        {"mode 6 across", 6, forward, 0, 0x0200},
        {"mode 7 at a quarter", 7, forward, M_PI / 2, 0x0200},
        {"mode 9 at three quarters", 9, backward, 1.5 * M_PI, 0x0200},
        {"mode 10 takes the run", 10, backward, M_PI, 0x0200},
        {"mode 0 takes the run", 0, backward, M_PI, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The starting angle of 0.3 is not among the expected results, so an angle that was not
        // set fails.
        OBJECT o = Article(0, 0, 600, 0.3, 0);
        // Both direction bits, 0x0200 and 0x0400, are set beforehand together with bit 0. The call
        // must clear the two before setting its own, or a stale direction would survive a change
        // of mode, and it must leave bit 0 alone.
        o.putFlags = 0x0601;
        o.OrientOnPathSegment(k.mode, k.points, 2, &zero);
        EXPECT_NEAR(o.angle, k.angle, 1e-9);
        EXPECT_EQ(o.putFlags, uint16_t(0x0001 | k.flags));
    }
}

TEST(ObjectPath, DirectionIsStoredAndTurnsTheObjectUpright) {
    const POINT3D up[2] = {{0, 0, 0, 0}, {0, 0, 1000, 0}};
    const POINT3DD facing{0, -1, 0};
    OBJECT o = Article(0, 0, 600, 0, 0);
    o.OrientOnPathSegment(2, up, 2, &facing);
    // The heading of (0, -1) is -pi/2 and mode 2 adds a quarter turn, which gives 0.
    EXPECT_NEAR(o.angle, -M_PI / 2 + M_PI / 2, 1e-9);
    EXPECT_NEAR(o.angleY, M_PI / 2, 1e-9);
    double stored[3];
    // The direction lies as three doubles at the start of the adjust bytes, and memcpy reads them
    // without needing alignment or breaking the aliasing rules. The comparisons are exact because
    // the vector is stored as given, not normalised or recomputed.
    std::memcpy(stored, reinterpret_cast<const uint8_t*>(&o) + offsetof(OBJECT, adjust),
                sizeof stored);
    EXPECT_EQ(stored[0], 0.0);
    EXPECT_EQ(stored[1], -1.0);
    EXPECT_EQ(stored[2], 0.0);
    // A direction too small to have a heading gives angle 0.
    const POINT3DD tiny{1e-9, -1e-9, 0};
    // The same object and the same vertical points are used again, so angleY has to be brought
    // back from pi/2 to 0. The points alone do not turn the object upright.
    o.OrientOnPathSegment(1, up, 2, &tiny);
    EXPECT_EQ(+o.angle, 0.0);
    EXPECT_EQ(+o.angleY, 0.0);
}

// The two pieces meet at (1000, 0), which is end 1 of the first and end 0 of the second. The
// result is 1 when a stored angle changed and 0 when nothing did, so a repeated call gives 0, and
// a missing piece gives 0 as well.
TEST(ObjectPath, JointCutAnglesAreStoredOnce) {
    OBJECT a = Article(0, 0, 1000, 0, 0), b = Article(1000, 0, 1000, M_PI / 2, 0);
    a.kind = b.kind = OBJTYPE_LINEAR;
    a.cutAngle[0] = a.cutAngle[1] = b.cutAngle[0] = b.cutAngle[1] = 0;
    EXPECT_EQ(OBJECT::ComputeJointCutAngles(&a, &b, 1, 0), 1);
    const double a1 = a.cutAngle[1], b0 = b.cutAngle[0];
    // Only one of the two angles has to differ from 0, so the test leaves open how the cut is
    // shared between the pieces. What it does fix is the range [0, 2 pi) for both.
    EXPECT_TRUE(a1 != 0 || b0 != 0);
    EXPECT_EQ(+a.cutAngle[0], 0.0); // the other ends are not touched
    EXPECT_EQ(+b.cutAngle[1], 0.0);
    for (double v : {a1, b0}) {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 2 * M_PI);
    }
    // The same joint again changes nothing.
    EXPECT_EQ(OBJECT::ComputeJointCutAngles(&a, &b, 1, 0), 0);
    EXPECT_EQ(OBJECT::ComputeJointCutAngles(nullptr, &b, 1, 0), 0);
}

// A linear dimension with a height faces (0, -1, 0) at angle 0, and one without height faces
// straight up. The vector starts as (9, 9, 9) so that the refused kinds can be seen to leave it
// untouched; a caller must look at the result before using it.
TEST(ObjectPath, DimensionNormalByKind) {
    struct Case {
        uint8_t kind;
        int32_t height;
        int result;
        double x, y, z;
    } cases[] = {
        {OBJTYPE_LINEARDIMENSION, 100, 1, 0, -1, 0}, {OBJTYPE_LINEARDIMENSION, 0, 1, 0, 0, 1},
        {OBJTYPE_ANGULARDIMENSION, 0, 1, 0, 0, 1},   {OBJTYPE_RADIUSDIMENSION, 5, 1, 0, -1, 0},
        {OBJTYPE_STANDARD, 100, 0, 9, 9, 9},         {OBJTYPE_TEXT, 0, 0, 9, 9, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(+k.kind);
        OBJECT o = Article(0, 0, 100, 0, 0);
        o.kind = k.kind;
        // The height is set after Article, which would otherwise leave 700 and hide the cases with
        // height 0.
        o.size.z = k.height;
        POINT3DD n{9, 9, 9};
        EXPECT_EQ(o.GetDimensionNormal(&n), k.result);
        EXPECT_NEAR(n.x, k.x, 1e-12);
        EXPECT_NEAR(n.y, k.y, 1e-12);
        EXPECT_NEAR(n.z, k.z, 1e-12);
    }
}

TEST(ObjectFrames, ApplyTransformTurnsAndMoves) {
    TRANSFORM3D t{};
    // The empty braces leave the scale as 0 / 0, so numerator and denominator are both set to 1
    // for a transform that only turns. Its source angles stay 0, which makes the target angle the
    // whole turn.
    t.scaleNumerator = t.scaleDenominator = 1;
    t.targetAngleZ = M_PI / 2;
    OBJECT o = Article(1000, 0, 600, 0, 0);
    o.ApplyTransform(&t, 1);
    EXPECT_NEAR(o.angle, M_PI / 2, 1e-9);
    // The put point turns about the origin along with the object, so (1000, 0) goes to (0, 1000);
    // changing the angle alone would leave the object in its old place.
    EXPECT_EQ(+o.pos.x, 0);
    EXPECT_EQ(+o.pos.y, 1000);
    // A tile turns about Z only: by the Y difference when Z does not change.
    OBJECT tile = Article(0, 0, 600, 0, 0);
    tile.kind = OBJTYPE_TILE;
    TRANSFORM3D ty{};
    ty.scaleNumerator = ty.scaleDenominator = 1;
    ty.targetAngleY = M_PI / 4;
    tile.ApplyTransform(&ty, 1);
    EXPECT_NEAR(tile.angle, M_PI / 4, 1e-9);
    EXPECT_EQ(+tile.angleY, 0.0);
    // A full turn back normalises into [0, 2 pi).
    TRANSFORM3D back{};
    back.scaleNumerator = back.scaleDenominator = 1;
    // The object still carries the quarter turn of the first call, so pi/2 - pi/2 has to end at 0.
    back.targetAngleZ = -M_PI / 2;
    o.ApplyTransform(&back, 1);
    EXPECT_NEAR(o.angle, 0, 1e-9);
}

// ---------------------------------------------------------------------------------------
// Parametric placement

TEST(ObjectParametric, DefaultsAreNeverAtTheirPlacement) {
    OBJECT o = Article(0, 0, 600, 0, 0);
    const int32_t box[3] = {1000, 800, 2000};
    EXPECT_EQ(o.IsAtParametricPlacement(box), 0);
    o.size = {0, 0, 0, 0};
    // For a box of 1000 by 800, formulas that give zero would put an object of zero size at
    // exactly (-500, -400), the box's corner seen from its centre. A plain comparison would match
    // here, so the result 0 shows that default formulas are recognised as not being a placement.
    o.pos = {-500, -400, 0, 0};
    EXPECT_EQ(o.IsAtParametricPlacement(box), 0); // whatever its size
}

TEST(ObjectParametric, EvaluateApplyAndCompare) {
    OBJECT o = Article(0, 0, 600, 0, 0);
    o.SetMeasureUnit(0);
    o.displayUnit = 7;                        // box in centimetres, size in millimetres
    // Each group of three numbers is a numerator, a denominator and a constant for one axis: 1, 2,
    // 0 is half the box width, and 0, 1, 720 is the constant alone.
    o.vSize.Set(1, 2, 0, 1, 1, 0, 0, 1, 720); // half the box width, its depth, 720
    o.vPos.Set(1, 4, 0, 0, 1, 0, 0, 1, 10);   // a quarter of the width, altitude 10
    const int32_t box[3] = {101, 60, 250};
    POINT3D s, p;
    // The size is worked out in the object's unit and the position in the scene's. For the size
    // the box is converted first: 101 cm is 1010 mm, and half of it is 505, where halving in
    // centimetres would have lost the odd part. For the position 101 / 4 gives 25, less the
    // integer half 50, so -25; the altitude is not centred.
    o.EvalParametricPlacement(box, &s, &p);
    EXPECT_EQ(+s.x, 505); // half of 1010 mm
    EXPECT_EQ(+s.y, 600);
    EXPECT_EQ(+s.z, 720);
    EXPECT_EQ(+p.x, 25 - 50); // from the box centre: integer half of 101
    EXPECT_EQ(+p.y, -30);
    EXPECT_EQ(+p.z, 10);
    EXPECT_EQ(o.IsAtParametricPlacement(box), 0);
    o.drawPoint[0] = 77;
    // Evaluating does not change the object; this call writes the size and position into the
    // record. Without clearing the drawing point, the 77 would be taken as a point of the object's
    // own and outlive the width it belonged to.
    o.ApplyParametricPlacement(box);
    EXPECT_EQ(+o.drawPoint[0], 0); // the size changed: the drawing point is computed again
    EXPECT_EQ(o.IsAtParametricPlacement(box), 1);
    // The comparison has no tolerance, so a height one unit off already counts as moved.
    o.size.z += 1;
    EXPECT_EQ(o.IsAtParametricPlacement(box), 0);
}

// A damaged placement whose point lies at the end of the 32-bit range (a steep ratio of a far
// box) is taken from the box's centre without wrapping round to the other end.
TEST(ObjectParametric, APointAtTheRangesEndStaysThereFromTheBoxCentre) {
    OBJECT o = Article(0, 0, 600, 0, 0);
    o.SetMeasureUnit(0);
    // In x, 100000 * -32767 is about -3.28e9, below the 32-bit range, and the centre of 50000 is
    // still to be subtracted. In y the signs are the other way round. If the product were limited
    // to the range and the centre then subtracted in 32 bits, x would wrap to a large positive
    // number; the result has to stay at the end it ran into.
    o.vPos.Set(-32767, 1, 0, -32767, 1, 0, 0, 1, 0);
    const int32_t box[3] = {100000, -100000, 2500};
    POINT3D s, p;
    o.EvalParametricPlacement(box, &s, &p);
    EXPECT_EQ(+p.x, INT32_MIN);
    EXPECT_EQ(+p.y, INT32_MAX);
}

// ---------------------------------------------------------------------------------------
// Parts flags and build geometry

TEST(ObjectBuild, PartsFlags) {
    // Without block flag 0x0002, the high bits 0x1FC00000 are set as a whole. With it they are
    // chosen one by one: the three flags in the "model parts" case give three of these bits,
    // 0x18800000, and no flags give 0. The low bits are added independently. The hand is relative:
    // a right element gives 0x4, but 0x2 once third flag 0x0080 makes right the drawn hand, and
    // with block flag 0x0080 a differing hand also adds 0x10.
    struct Case {
        const char* what;
        uint8_t kind, subKind;
        uint32_t state;
        uint16_t eltFlags, blockFlags, blockFlags2, blockFlags3, blockFlags4;
        uint32_t expected;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0, 0, 0x1FC00000},
        {"reversed", 0, 0, kObjReversed, 0, 0, 0, 0, 0, 0x1FC00001},
        {"left on left", 0, 0, 0, kObjEltLeft, 0, 0, 0, 0, 0x1FC00002},
        {"right on left", 0, 0, 0, kObjEltRight, 0, 0, 0, 0, 0x1FC00004},
        {"right on right", 0, 0, 0, kObjEltRight, 0, 0, 0x0080, 0, 0x1FC00002},
        {"handed drawing, other hand", 0, 0, 0, kObjEltRight, 0x0080, 0, 0, 0, 0x1FC00014},
        {"third flag 1", 0, 0, 0, 0, 0, 0, 0x0001, 0, 0x1FC00008},
        {"linear", OBJTYPE_LINEAR, 3, 0, 0, 0, 0, 0, 0, 0x1FC00100},
        {"linear sub-kind 1", OBJTYPE_LINEAR, 1, 0, 0, 0, 0, 0, 0, 0x1FC08100},
        {"plan", OBJTYPE_PLAN, 0, 0, 0, 0, 0, 0, 0, 0x1FC00200},
        {"plan article", OBJTYPE_PLANARTICLE, 0, 0, 0, 0, 0, 0, 0, 0x1FC00400},
        {"tile", OBJTYPE_TILE, 0, 0, 0, 0, 0, 0, 0, 0x1FC00800},
        {"shown open", 0, 0, kObjOpen, 0, 0, 0x0002, 0, 0, 0x1FC10000},
        {"shown closed", 0, 0, 0, 0, 0, 0x0002, 0, 0, 0x1FC20000},
        {"model parts", 0, 0, 0, 0, 0x0002, 0, 0x0002 | 0x0020, 0x0004, 0x18800000},
        {"model parts, none", 0, 0, 0, 0, 0x0002, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Article(0, 0, 600, 0, k.state);
        o.kind = k.kind;
        o.subKind = k.subKind;
        o.eltFlags = k.eltFlags;
        o.blockFlags = k.blockFlags;
        o.blockFlags2 = k.blockFlags2;
        o.blockFlags3 = k.blockFlags3;
        o.blockFlags4 = k.blockFlags4;
        EXPECT_EQ(o.GetPartsFlags(), k.expected);
    }
}

// The build position is the bottom of the object, so a hanging one at 2100 with height 700 starts
// at 1400. Each output can be left out by passing null, as the later calls do.
TEST(ObjectBuild, HangingPathAndReversedObjects) {
    OBJECT o = Article(1000, 0, 600, 0, 0);
    o.altitudeType = ALTITUDETYPE_UNDER;
    o.pos.z = 2100;
    POINT3D s, p;
    double az = -1, ax = -1, ay = -1, ratio = 0;
    uint32_t parts = 0;
    o.GetBuildGeometry(nullptr, &s, &p, &az, &ax, &ay, &ratio, &parts);
    EXPECT_EQ(+p.z, 1400);
    EXPECT_EQ(+s.x, 600);
    EXPECT_EQ(ratio, 1.0);
    EXPECT_EQ(parts, o.GetPartsFlags());

    // A reversed path object turns by pi.
    OBJECT path = Article(0, 0, 600, 1.5 * M_PI, kObjReversed);
    path.kind = OBJTYPE_LINEAR;
    path.GetBuildGeometry(nullptr, nullptr, &p, &az, nullptr, nullptr, nullptr, nullptr);
    // For a path object only the angle turns: 1.5 pi + pi = 2.5 pi, brought back to 0.5 pi, while
    // the point stays at 0. Moving it by the width, as is done for the other kinds, would shift
    // the path away from its stored start.
    EXPECT_NEAR(az, 0.5 * M_PI, 1e-9);
    EXPECT_EQ(+p.x, 0);

    // Another reversed object is built from its normal form.
    OBJECT r = Article(1600, 500, 600, M_PI, kObjReversed);
    r.GetBuildGeometry(nullptr, nullptr, &p, &az, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(az, 0, 1e-9);
    EXPECT_EQ(+p.x, 1000);
    EXPECT_EQ(+p.y, 500);
}

TEST(ObjectBuild, TextIsMeasured) {
    // The stored width of 1 is a placeholder that the measured width replaces. Only a lower bound
    // is checked, because the exact width depends on the characters. The pair of carriage return
    // and line feed counts as one break, so two lines at a character height of 100 give 200, not
    // 300.
    OBJECT t = Article(0, 0, 1, 0, 0);
    t.kind = OBJTYPE_TEXT;
    t.size = {1, 100, 0, 0};
    POINT3D s;
    t.GetBuildGeometry("Evier\r\nPlaque", &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_GT(+s.x, 100);
    EXPECT_EQ(+s.y, 200); // two lines of 100
    // Without depth the height is the character height.
    t.size = {1, 0, 80, 0};
    t.GetBuildGeometry("Evier", &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(+s.z, 80);
    EXPECT_EQ(+s.y, 0);
    // Other kinds are not measured.
    t.kind = OBJTYPE_STANDARD;
    t.GetBuildGeometry("Evier", &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(+s.x, 1);
}

// ---------------------------------------------------------------------------------------
// Tests without a catalogue

TEST(ObjectClasses, Constituents) {
    // A leaf must first be valid, and a subset is the valid case that is not a leaf. Options and
    // intermediates are refused by their type. The remaining rows use a type that names a real
    // part, so that one state or second-flag bit at a time is what excludes it.
    struct Case {
        const char* what;
        uint8_t compType;
        uint32_t state, flags2;
        int valid, leaf;
    } cases[] = {
        {"carcase panel", COMPTYPE_CARCASEPANEL, kObjComponent, 0, 1, 1},
        {"subset", COMPTYPE_SUBSET, kObjComponent, 0, 1, 0},
        {"option", COMPTYPE_OPTION, kObjComponent, 0, 0, 0},
        {"intermediate", COMPTYPE_INTERMEDIATE, kObjComponent, 0, 0, 0},
        {"not a component", uint8_t(COMPTYPE_NOTACOMPONENT), 0, 0, 0, 0},
        {"deleted", COMPTYPE_PART, kObjDeleted, 0, 0, 0},
        {"removed by choice", COMPTYPE_PART, kObjRemovedByChoice, 0, 0, 0},
        {"absent through parent", COMPTYPE_PART, kObjAbsentThroughParent, 0, 0, 0},
        {"second flag 0x400", COMPTYPE_PART, 0, 0x0400, 0, 0},
        {"absent", COMPTYPE_PART, 0, kObj2Absent, 0, 0},
        {"absent under", COMPTYPE_PART, 0, kObj2AbsentUnder, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o;
        o.Init();
        o.compType = k.compType;
        o.state = k.state;
        o.flags2 = k.flags2;
        EXPECT_EQ(o.IsAValidConstituant(), k.valid);
        EXPECT_EQ(o.IsAValidLeafConstituant(), k.leaf);
    }
}

// The four answers are independent of each other, and each row changes little from the plain
// cabinet so that a failure points at one rule. A title block is still crashable, for example, and
// own placement needs third flag 0x0001 beyond the title flag. Among these rows only catalogued
// objects are crashable, and doors, recesses and the two "no crash" flags take that away. A host
// of -1 means none; a hosted object's quantity is not the user's to change.
TEST(ObjectClasses, DisplayCrashAndQuantity) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint32_t state, flags2;
        uint16_t blockFlags, blockFlags3, compFlags;
        const char* name;
        int32_t amount, host;
        int title, crash, ownPlacement, qty;
    } cases[] = {
        {"cabinet", 0, kObjCatalogued, 0, 0, 0, 0, "Bas", 0, -1, 0, 1, 0, 1},
        {"title block", 0, kObjCatalogued, 0, 0x0020, 0, 0, "Bas", 0, -1, 1, 1, 0, 1},
        {"own placement", 0, kObjCatalogued, 0, 0x0020, 0x0001, 0, "Bas", 0, -1, 1, 1, 1, 1},
        {"@ name", 0, kObjCatalogued, 0, 0, 0, 0, "@Bas", 0, -1, 1, 1, 0, 1},
        {"eco line", OBJTYPE_OPEN, 0, 0, 0, 0, 0, "", 5, -1, 1, 0, 0, 0},
        {"typed constituent", 0, kObjTypedConstituent, 0, 0, 0, 0, "", 0, -1, 1, 0, 0, 1},
        {"absent", 0, 0, kObj2Absent, 0, 0, 0, "", 0, -1, 1, 0, 0, 1},
        {"door", OBJTYPE_DOOR, kObjCatalogued, 0, 0, 0, 0, "", 0, -1, 0, 0, 0, 1},
        {"recess", OBJTYPE_RECESS, kObjCatalogued, 0, 0, 0, 0, "", 0, -1, 0, 0, 0, 1},
        {"no crash block", 0, kObjCatalogued, 0, 0x2000, 0, 0, "", 0, -1, 0, 0, 0, 1},
        {"no crash component", 0, kObjCatalogued, 0, 0, 0, 0x20, "", 0, -1, 0, 0, 0, 1},
        {"numbered", 0, kObjNumbered, 0, 0, 0, 0, "", 0, -1, 0, 0, 0, 0},
        {"numbered, quantity by user", 0, kObjNumbered, 0, kObjBlockQuantityByUser, 0, 0, "", 0, -1,
         0, 0, 0, 1},
        {"component", 0, kObjComponent, 0, 0, 0, 0, "", 0, -1, 0, 0, 0, 0},
        {"hosted", 0, 0, 0, 0, 0, 0, "", 0, 3, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o;
        o.Init();
        o.kind = k.kind;
        o.state = k.state;
        o.flags2 = k.flags2;
        o.blockFlags = k.blockFlags;
        o.blockFlags3 = k.blockFlags3;
        o.compFlags = k.compFlags;
        std::strcpy(o.name, k.name);
        o.amount = k.amount;
        o.host = k.host;
        EXPECT_EQ(o.IsTitleOrNotToDisplay(), k.title);
        EXPECT_EQ(o.IsCrashable(), k.crash);
        EXPECT_EQ(o.HasOwnPlacement(), k.ownPlacement);
        EXPECT_EQ(o.IsQtyModifiableByUser(), k.qty);
    }
}

TEST(ObjectClasses, SameArticleAndNameStem) {
    OBJECT a;
    a.Init();
    std::strcpy(a.reference, "MB1P060_G");
    std::strcpy(a.shownRef, "Bas 60");
    std::memcpy(a.catalog, "DEMO", 4);
    a.size = {600, 580, 720, 0};
    a.blockFlags = 0x0100;
    // The copy keeps the two equal in each compared field, so the edits that follow test only what
    // should be ignored: the quantity bit, and the letter case of the shown reference and the
    // catalogue name. The reference itself is compared with its case, as the changes below show.
    OBJECT b = a;
    EXPECT_EQ(a.IsSameArticleAs(&b), 1);
    b.blockFlags |= kObjBlockQuantityByUser; // the quantity bit does not count
    std::strcpy(b.shownRef, "BAS 60");       // nor the letter case of names
    std::memcpy(b.catalog, "demo", 4);
    EXPECT_EQ(a.IsSameArticleAs(&b), 1);
    struct Change {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each change
        // starts from a fresh copy of the first article, so one difference alone has to be
        // noticed. The catalogue change to DEMO2 only lengthens the name, which a comparison over
        // the shorter length would miss, and the last model choice guards the end of that array.
        void (*apply)(OBJECT&);
    } changes[] = {
        {"size", [](OBJECT& o) { o.size.z = 721; }},
        {"reference case", [](OBJECT& o) { o.reference[0] = 'm'; }},
        {"handing", [](OBJECT& o) { o.eltFlags = kObjEltLeft; }},
        {"model choice", [](OBJECT& o) { o.modelChoices[15] = 2; }},
        {"block choice", [](OBJECT& o) { o.blockChoices[0] = 1; }},
        {"model", [](OBJECT& o) { o.model = 0; }},
        {"catalogue", [](OBJECT& o) { std::memcpy(o.catalog, "DEMO2", 5); }},
        {"block flags", [](OBJECT& o) { o.blockFlags |= 0x0040; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        OBJECT d = a;
        c.apply(d);
        EXPECT_EQ(a.IsSameArticleAs(&d), 0);
    }
    EXPECT_EQ(a.IsSameArticleAs(nullptr), 0);

    // The stem is what stands before the underscore, or the whole reference when there is none.
    // MB1P060 therefore matches MB1P060_X but not MB1P06, since the lengths must agree too. Two
    // empty stems, as in _A and _B, count as the same.
    struct Stem {
        const char* a;
        const char* b;
        int same;
    } stems[] = {{"MB1P060_G", "MB1P060_D", 1},
                 {"MB1P060", "MB1P060_X", 1},
                 {"MB1P060", "MB1P06", 0},
                 {"mb1p060", "MB1P060", 0},
                 {"_A", "_B", 1}};
    for (const Stem& k : stems) {
        SCOPED_TRACE(k.a);
        OBJECT x, y;
        x.Init();
        y.Init();
        std::strcpy(x.reference, k.a);
        std::strcpy(y.reference, k.b);
        EXPECT_EQ(x.IsSameNameStem(&y), k.same);
    }
    // A reference filling all 32 bytes without a terminator.
    OBJECT full, full2;
    full.Init();
    full2.Init();
    // With no terminating zero in the field, the comparison has to stop at the field's size; an
    // unbounded string function would read on into the next field.
    std::memset(full.reference, 'A', sizeof full.reference);
    std::memset(full2.reference, 'A', sizeof full2.reference);
    EXPECT_EQ(full.IsSameNameStem(&full2), 1);
}

// The flag words start with all bits set, so the results show exactly which bits are cleared:
// state loses 0x129B and keeps the others, giving 0xFFFFED64, while flags2 keeps only 0x1100. The
// links to other records become -1, because an index taken over from the source would tie the new
// object to the source's neighbours. The position stays.
TEST(ObjectClasses, CleanUpBeforeAPut) {
    OBJECT o = Article(10, 20, 600, 0, 0xFFFFFFFFu);
    o.parent = o.host = 4;
    o.neighbour[0] = o.neighbour[1] = 5;
    o.line = 3;
    o.callIndex = 2;
    o.flags2 = 0xFFFFFFFFu;
    o.cutAngle[0] = o.cutAngle[1] = 1.0;
    o.CleanUpLikeBeforePut();
    EXPECT_EQ(+o.parent, -1);
    EXPECT_EQ(+o.host, -1);
    EXPECT_EQ(+o.neighbour[0], -1);
    EXPECT_EQ(+o.neighbour[1], -1);
    EXPECT_EQ(+o.line, -1);
    EXPECT_EQ(+o.callIndex, -1);
    EXPECT_EQ(+o.state, 0xFFFFFFFFu & ~0x129Bu);
    EXPECT_EQ(+o.flags2, 0x1100u);
    EXPECT_EQ(+o.cutAngle[0], 0.0);
    EXPECT_EQ(+o.cutAngle[1], 0.0);
    EXPECT_EQ(+o.pos.x, 10);
}

// An object that is not catalogued gives its stored size whatever its block flags say, which is
// why the flags are tried both empty and full. The further arguments, 1, 1 and 99, do not change
// the result either.
TEST(ObjectOrder, SystemObjectGivesItsSize) {
    for (uint16_t flags : {0, 0xFFFF}) {
        OBJECT o = Article(0, 0, 600, 0, 0);
        o.blockFlags2 = o.blockFlags4 = o.blockFlags = flags;
        o.size.flags = 7;
        POINT3D d;
        o.GetDimForOrder(&d, 1, 1, 99);
        EXPECT_EQ(+d.x, 600);
        EXPECT_EQ(+d.y, 500);
        EXPECT_EQ(+d.z, 700);
        o.GetConstituantDimForDisplay(&d);
        EXPECT_EQ(+d.x, 600);
    }
}

TEST(ObjectCatalogue, WithoutACatalogueNothingMoves) {
    // The object claims to be catalogued and has ranks that could be real, so the calls have to
    // find out through the catalogue name that there is nothing to look up.
    OBJECT o = Article(0, 0, 600, 0, kObjCatalogued);
    std::memcpy(o.catalog, "NOSUCHCAT", 9);
    o.block = o.element = 0;
    const OBJECT before = o;
    POINT3D mn, mx, st;
    // Without limits to read, the object counts as inside them and any width is allowed. The
    // limits themselves are reported as not available, and the three output points are not to be
    // used after a 0.
    EXPECT_EQ(o.GetDimMinMaxStep(&mn, &mx, &st), 0);
    EXPECT_EQ(o.IsOutOfLimits(), 0);
    EXPECT_EQ(o.IsWidthAllowed(12345), 1);
    int32_t sizes[4];
    EXPECT_EQ(o.GetEndComponentSizes(1, sizes), 0);
    // This call reports failure as -1, while the others around it use 0, so callers cannot test
    // both in the same way.
    EXPECT_EQ(o.SwitchToEndBlock(1, 600, 600), -1);
    EXPECT_EQ(o.SetElementRank(3, 0), 0);
    EXPECT_EQ(o.SetElementByReference("MB1P060", 0, 0), 0);
    EXPECT_EQ(o.SwitchToOtherHandElement(), 0);
    EXPECT_EQ(o.MoveToCatalog("NOSUCHCAT2"), 0);
    int kind = 0, index = 0;
    EXPECT_EQ(o.FindGrainChoice(&kind, &index), 0);
    EXPECT_EQ(o.IsWithFinishCode("10"), 0);
    char code[64];
    EXPECT_EQ(o.GetOptionCode(code), 0);
    // The calls that would change the element, block or catalogue must finish their lookup before
    // writing anything. One that stored the new name or rank first and then failed would show up
    // in this byte comparison.
    EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
}

} // namespace
