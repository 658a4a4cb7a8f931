// Object geometry helpers: the scale and offset of dimension values by host, widths taken from
// hosts, fitting a dimension to its path, point lists kept in extra data, the gap a sliding
// constituent may move through, an object's place in an elevation and its supplier.
#include "../edit/pick_fixture.h"
#include "engine/geometry/geomath.h"
#include "engine/base/list.h"
#include "engine/model/scene/object_helpers.h"
#include "engine/draw/observer.h"
#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/support/elevation_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <strings.h>
#include <string>
#include <vector>

namespace {

using geom::kPi;

// A LIST that frees itself.
struct TestList {
    // The raw bytes are cleared before Create runs, so the list starts from zeros and not from
    // whatever the stack held. The destructor hands the list to Destroy, and the deleted copies
    // keep two objects from destroying the same items.
    LIST list;
    explicit TestList(int itemSize) {
        std::memset(static_cast<void*>(&list), 0, sizeof list);
        list.Create(8, itemSize);
    }
    ~TestList() { list.Destroy(); }
    TestList(const TestList&) = delete;
    TestList& operator=(const TestList&) = delete;
    // Flattens the items into 32-bit numbers whatever their size: count times item size divided by
    // 4. Two items of 12 bytes give six numbers, so the second item starts at index 3. A list
    // without an item array gives an empty vector.
    std::vector<int32_t> Ints() const {
        const auto* p = static_cast<const int32_t*>(list.UseItems());
        const size_t n = size_t(list.count) * size_t(list.itemSize) / sizeof(int32_t);
        return p ? std::vector<int32_t>(p, p + n) : std::vector<int32_t>();
    }
};

// Gives each test the same reference values, so the numbers in the case tables can be worked out
// by hand. A test that needs other values changes the scene itself, as the host table does for
// version and options.
class ObjectHelpers : public PickScene {
  protected:
    void SetUp() override {
        PickScene::SetUp();
        // Free dimensions with a positive factor and standard hosts show this 70 as their offset
        // in the tests below.
        s->wallThickness = 70; // the reference altitude of dimension values
        // Half of this, 1250, is the altitude above which a standard host counts double.
        s->wallHeight = 2500;  // the upper altitude limit
        s->creationDataVersion = 21;
        s->options1 = 0;
    }
    // A plain object (no plan entry) of a kind with size and altitude; its rank.
    int Plain(uint8_t kind, int32_t w, int32_t d, int32_t h, int32_t z = 0) {
        // The number passed grows with the object count, so objects added one after another get
        // different ones. Tests find objects by the returned rank, while links between objects use
        // the order field.
        const int r = AddTestObject(s, 5000 + s->GetObjectNb());
        OBJECT* o = s->UseObject(r);
        o->kind = kind;
        o->size = POINT3D{w, d, h, 0};
        o->pos = POINT3D{0, 0, z, 0};
        // One unit is one millimetre, so sizes pass between objects unchanged unless a test sets
        // another unit.
        o->mmPerUnit = 1.0;
        return r;
    }
    // Looks the object up by rank on each use, so a test holds no pointer while it adds further
    // objects.
    OBJECT* O(int r) const { return s->UseObject(r); }
};

// ---------------------------------------------------------------------------------------
// Scale and offset

TEST_F(ObjectHelpers, HostScaleAndOffsetFollowTheHostsKind) {
    // The limit is strict: 1250 is exactly half of 2500 and still counts single, 1251 counts
    // double. The offset drops to 0 for a standard host when bit 0x80000000 is set and the scene
    // is new enough: version 16 with that bit keeps 70, and so does version 17 with the
    // neighbouring bit 0x40000000.
    struct Case {
        uint8_t kind;
        int32_t altitude;
        int16_t creationVersion;
        uint32_t options;
        double scale, offset;
    } cases[] = {
        // Standard hosts: high above half the upper limit count double; the offset is the
        // reference altitude unless a newer scene shows automatic plan dimensions.
        {OBJTYPE_STANDARD, 0, 21, 0, 1.0, 70},
        {OBJTYPE_STANDARD, 1250, 21, 0, 1.0, 70},
        {OBJTYPE_STANDARD, 1251, 21, 0, 2.0, 70},
        {OBJTYPE_STANDARD, 1300, 21, 0x80000000u, 2.0, 0},
        {OBJTYPE_STANDARD, 0, 16, 0x80000000u, 1.0, 70},
        {OBJTYPE_STANDARD, 0, 17, 0x40000000u, 1.0, 70},
        {OBJTYPE_DOOR, 900, 21, 0, 1.0, 0},
        {OBJTYPE_PLAN, 900, 21, 0, 1.0, 0},
        {OBJTYPE_WINDOW, 0, 21, 0, 2.0, 0},
        {OBJTYPE_RECESS, 0, 21, 0, 2.0, 0},
        {OBJTYPE_WALL, 0, 21, 0, 3.0, 120},
        {OBJTYPE_PLANARTICLE, 0, 21, 0, 1.0, 120},
        {OBJTYPE_LINEAR, 0, 21, 0, 1.0, 120},
        {OBJTYPE_TEXT, 0, 21, 0, 1.0, 120},
        {OBJTYPE_TILE, 0, 21, 0, 1.0, 120},
    };
    for (const Case& c : cases) {
        s->creationDataVersion = c.creationVersion;
        s->options1 = c.options;
        // The depth of 120 differs from the reference altitude 70, so the two sources of an offset
        // can be told apart. Walls and the last four kinds answer with their own depth.
        const int r = Plain(c.kind, 600, 120, 700, c.altitude);
        // The -1 start values match no expected result, so an output left unwritten fails the
        // test.
        double scale = -1, offset = -1;
        s->GetHostScaleAndOffset(O(r), &scale, &offset);
        EXPECT_EQ(scale, c.scale) << int(c.kind) << " at " << c.altitude;
        EXPECT_EQ(offset, c.offset) << int(c.kind) << " at " << c.altitude;
    }
    // No host: the plain scale; null outputs are allowed.
    double scale = -1, offset = -1;
    s->GetHostScaleAndOffset(nullptr, &scale, &offset);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(offset, 0.0);
    // Rank 0 is the standard object of the first case. There is no result to compare; the call
    // just has to return with both outputs null.
    s->GetHostScaleAndOffset(O(0), nullptr, nullptr);
}

// Covers which source wins. A flat dimension takes scale and offset from its host and ignores its
// own factor, as the window row shows with factor 5. State bit 0x200 replaces the scale by the own
// factor, or 1 if that is 0, but keeps the host's offset. An upright dimension on a host uses its
// own factor with offset 0. Without a host, a positive factor brings in the offset 70, while zero
// and negative factors do not.
TEST_F(ObjectHelpers, ObjectScaleComesFromItselfOrItsHost) {
    const int wall = Plain(OBJTYPE_WALL, 4000, 100, 2500);
    const int window = Plain(OBJTYPE_WINDOW, 1000, 100, 1200);
    struct Case {
        const char* name;
        uint8_t kind;
        int host; // rank, -1 none
        int32_t height;
        double factor;
        uint32_t state;
        double scale, offset;
    } cases[] = {
        {"dimension on a wall", OBJTYPE_LINEARDIMENSION, wall, 0, 0, 0, 3.0, 100},
        {"own scale on a wall", OBJTYPE_LINEARDIMENSION, wall, 0, 2, 0x200, 2.0, 100},
        {"own scale bit without factor", OBJTYPE_LINEARDIMENSION, wall, 0, 0, 0x200, 1.0, 100},
        {"dimension on a window", OBJTYPE_LINEARDIMENSION, window, 0, 5, 0, 2.0, 0},
        {"upright dimension keeps its own", OBJTYPE_LINEARDIMENSION, wall, 300, 4, 0, 4.0, 0},
        {"free dimension with a factor", OBJTYPE_LINEARDIMENSION, -1, 0, 2, 0, 2.0, 70},
        {"free dimension without factor", OBJTYPE_LINEARDIMENSION, -1, 0, 0, 0, 1.0, 0},
        {"free dimension, negative factor", OBJTYPE_LINEARDIMENSION, -1, 0, -2, 0, -2.0, 0},
        {"free text with a factor", OBJTYPE_TEXT, -1, 0, 2, 0, 2.0, 0},
    };
    for (const Case& c : cases) {
        const int r = Plain(c.kind, 500, 400, c.height);
        O(r)->value = c.factor;
        O(r)->state |= c.state;
        // The host is stored as the order of the object and not as its rank; -1 stands for none.
        O(r)->host = c.host >= 0 ? O(c.host)->order : -1;
        double scale = -1, offset = -1;
        s->GetObjectScaleAndOffset(O(r), &scale, &offset);
        EXPECT_EQ(scale, c.scale) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
    }
    // A host order that names no object counts as no host.
    const int lost = Plain(OBJTYPE_LINEARDIMENSION, 500, 400, 0);
    // No object here has the order 999, so the free dimension rule applies: factor 2 with offset
    // 70.
    O(lost)->host = 999;
    O(lost)->value = 2;
    double scale = -1, offset = -1;
    s->GetObjectScaleAndOffset(O(lost), &scale, &offset);
    EXPECT_EQ(scale, 2.0);
    EXPECT_EQ(offset, 70.0);
}

// The shown value is the stored length less the offset, divided by the scale. On this wall the
// scale is 3 and the offset is the depth 100, so 400 gives (400 - 100) / 3 = 100.
TEST_F(ObjectHelpers, WallDimensionShowsAThirdOfLengthLessWallDepth) {
    const int wall = Plain(OBJTYPE_WALL, 4000, 100, 2500);
    const int dim = Plain(OBJTYPE_LINEARDIMENSION, 800, 1000, 0);
    O(dim)->host = O(wall)->order;
    EXPECT_DOUBLE_EQ(s->GetObjectScaledValue(O(dim), 400), 100.0);
    // -1 takes the depth; 1000 - 100 over 3.
    EXPECT_DOUBLE_EQ(s->GetObjectScaledValue(O(dim), -1), 300.0);
    // Without depth the height serves (an upright dimension keeps its own scale).
    O(dim)->size.y = 0;
    // The height does two things: it is the length that gets measured, and it makes the dimension
    // upright, which drops the wall's scale and offset. So 350 comes back as it is and not as (350
    // - 100) / 3.
    O(dim)->size.z = 350;
    EXPECT_DOUBLE_EQ(s->GetObjectScaledValue(O(dim), -1), 350.0);
    EXPECT_EQ(s->GetObjectScaledValue(nullptr, 10), 0.0);
}

// Setting is the inverse of reading: value times scale plus offset, rounded to a whole number. The
// height decides where the result goes: with height 0 it is written to the depth, otherwise to the
// height, and the other one stays as it was.
TEST_F(ObjectHelpers, SetScaledValueWritesDepthWithoutHeightAndHeightOtherwise) {
    const int wall = Plain(OBJTYPE_WALL, 4000, 100, 2500);
    const int flat = Plain(OBJTYPE_LINEARDIMENSION, 800, 5, 0);
    O(flat)->host = O(wall)->order;
    s->SetObjectScaledValue(O(flat), 100);
    // The unary plus hands the macro a temporary copy of the number, because EXPECT_EQ takes its
    // arguments by reference and a field of a packed record cannot be bound that way.
    EXPECT_EQ(+O(flat)->size.y, 400) << "3 x 100 + wall depth 100";
    EXPECT_EQ(+O(flat)->size.z, 0);
    EXPECT_DOUBLE_EQ(s->GetObjectScaledValue(O(flat), -1), 100.0) << "round trip";

    const int upright = Plain(OBJTYPE_LINEARDIMENSION, 800, 5, 200);
    O(upright)->value = 2;
    // A free dimension with a factor counts from the reference altitude (70).
    s->SetObjectScaledValue(O(upright), 60.25);
    EXPECT_EQ(+O(upright)->size.z, 191) << "2 x 60.25 + 70 rounded half away from zero";
    EXPECT_EQ(+O(upright)->size.y, 5);
    s->SetObjectScaledValue(O(upright), -60.25);
    // -2 x 60.25 + 70 is -50.5, which goes to -51. Together with 190.5 going to 191 this pins
    // rounding away from zero on both sides; rounding half up would give -50 here.
    EXPECT_EQ(+O(upright)->size.z, -51);
    // Values beyond 32 bits are held at the limit rather than wrapped.
    s->SetObjectScaledValue(O(upright), 1e12);
    EXPECT_EQ(+O(upright)->size.z, INT32_MAX);
    s->SetObjectScaledValue(nullptr, 3);
}

// ---------------------------------------------------------------------------------------
// Width from the host

TEST_F(ObjectHelpers, WidthFromHostTakesWidthOrHeightByTheDimensionsTurn) {
    // Width, depth and height all differ, so the expected number tells which one was taken. The
    // depth 560 appears in no row.
    const int host = Plain(OBJTYPE_STANDARD, 600, 560, 720);
    struct Case {
        const char* name;
        int32_t height;
        double angleY;
        int32_t width;
    } cases[] = {
        {"flat", 0, kPi / 2, 600},
        {"upright, level", 300, 0, 600},
        {"upright, turned half", 300, kPi, 600},
        {"upright, turned a quarter", 300, kPi / 2, 720},
        {"upright, turned three quarters", 300, 3 * kPi / 2, 720},
        {"upright, a whole turn back", 300, -kPi, 600},
    };
    for (const Case& c : cases) {
        // The width starts at 1, which no case expects, so a call that reports success without
        // writing is caught.
        const int r = Plain(OBJTYPE_LINEARDIMENSION, 1, 0, c.height);
        O(r)->angleY = c.angleY;
        O(r)->host = O(host)->order;
        EXPECT_EQ(s->SetObjectWidthFromHost(O(r)), 1) << c.name;
        EXPECT_EQ(+O(r)->size.x, c.width) << c.name;
    }
    // The host's length is in its own unit: centimetres into a millimetre scene.
    O(host)->mmPerUnit = 10.0;
    // The new dimension keeps 1.0 mm per unit from Plain, so the host's 600 units of 10 mm become
    // 6000.
    const int r = Plain(OBJTYPE_LINEARDIMENSION, 1, 0, 0);
    O(r)->host = O(host)->order;
    EXPECT_EQ(s->SetObjectWidthFromHost(O(r)), 1);
    EXPECT_EQ(+O(r)->size.x, 6000);
}

// When no width can be had, the call returns 0 and leaves the old width alone. The 11 set on each
// dimension is there to show that.
TEST_F(ObjectHelpers, WidthFromHostNeedsAHostThatHasOne) {
    for (uint8_t kind : {OBJTYPE_PLAN, OBJTYPE_PLANARTICLE, OBJTYPE_LINEAR, OBJTYPE_TILE}) {
        const int host = Plain(kind, 600, 560, 720);
        const int r = Plain(OBJTYPE_LINEARDIMENSION, 11, 0, 0);
        O(r)->host = O(host)->order;
        EXPECT_EQ(s->SetObjectWidthFromHost(O(r)), 0) << int(kind);
        EXPECT_EQ(+O(r)->size.x, 11) << int(kind);
    }
    const int r = Plain(OBJTYPE_LINEARDIMENSION, 11, 0, 0);
    EXPECT_EQ(s->SetObjectWidthFromHost(O(r)), 0) << "no host";
    O(r)->host = 4242;
    EXPECT_EQ(s->SetObjectWidthFromHost(O(r)), 0) << "a host order naming nothing";
    // An object that names itself as host is treated as having none.
    O(r)->host = O(r)->order;
    EXPECT_EQ(s->SetObjectWidthFromHost(O(r)), 0) << "itself";
    EXPECT_EQ(+O(r)->size.x, 11);
    EXPECT_EQ(s->SetObjectWidthFromHost(nullptr), 0);
}

// ---------------------------------------------------------------------------------------
// Fitting to the path

class ObjectHelpersPath : public ObjectHelpers {
  protected:
    // A plan dimension (normal straight up) along the given path.
    int Dimension(std::vector<POINT3D> path) {
        // The width 5 is a marker: no path in these tests has that length, so it shows whether a
        // fit was applied.
        const int r = Plain(OBJTYPE_LINEARDIMENSION, 5, 0, 0);
        O(r)->adjust[0] = 0;
        O(r)->adjust[1] = 0;
        O(r)->adjust[2] = 1;
        // Slot 0 of the extra data holds the path. EXPECT_TRUE is used because the fatal ASSERT
        // macros work just in functions returning void, and this one returns the rank.
        EXPECT_TRUE(s->SetObjectExtraData(r, 0, path.data(), int(path.size())));
        return r;
    }
};

// The points are given out of order on purpose. Fitting sorts them along the measuring direction,
// so 300, 0, 1000 becomes 0, 300, 1000 with gaps 300 and 700. The object moves to the first point
// in that order and its width becomes the total, 1000.
TEST_F(ObjectHelpersPath, FittingGivesGapsStartAndTotal) {
    const int r = Dimension({{300, 50, 0, 0}, {0, 50, 0, 0}, {1000, 50, 0, 0}});
    TestList gaps(4);
    EXPECT_EQ(s->FitObjectToPath(r, &gaps.list, 1), 1);
    EXPECT_EQ(gaps.Ints(), (std::vector<int32_t>{300, 700}));
    EXPECT_EQ(O(r)->pos, (POINT3D{0, 50, 0, 0}));
    EXPECT_EQ(+O(r)->size.x, 1000);

    // Reversed: measured the other way, from the far end.
    O(r)->state |= kObjReversed;
    TestList back(4);
    EXPECT_EQ(s->FitObjectToPath(r, &back.list, 1), 1);
    EXPECT_EQ(back.Ints(), (std::vector<int32_t>{700, 300}));
    EXPECT_EQ(+O(r)->pos.x, 1000);
    EXPECT_EQ(+O(r)->pos.y, 50);
    EXPECT_EQ(+O(r)->size.x, 1000);

    // Whole spacing items in a list of their size; nothing applied without apply.
    O(r)->state &= ~kObjReversed;
    // Position and width are set to values the path cannot produce, so the checks below prove that
    // a call with apply 0 fills the list and leaves the object alone.
    O(r)->pos = POINT3D{7, 7, 7, 0};
    O(r)->size.x = 5;
    // The item size selects the form of the output: 4 bytes for bare gaps, 12 bytes for whole
    // items whose first number is the gap. That is why the second gap is read at index 3.
    TestList whole(12);
    EXPECT_EQ(s->FitObjectToPath(r, &whole.list, 0), 1);
    ASSERT_EQ(whole.list.count, 2);
    EXPECT_EQ(whole.Ints()[0], 300);
    EXPECT_EQ(whole.Ints()[3], 700);
    EXPECT_EQ(O(r)->pos, (POINT3D{7, 7, 7, 0}));
    EXPECT_EQ(+O(r)->size.x, 5);

    // The segment form applies with its own list.
    EXPECT_EQ(s->FitObjectToPathSegment(r), 1);
    EXPECT_EQ(+O(r)->size.x, 1000);
    // The list is optional; without one the fit still succeeds.
    EXPECT_EQ(s->FitObjectToPath(r, nullptr, 1), 1);
}

// The points differ in height alone, so measuring in plan would find no distance between them.
// Sorted by height they are 100, 400 and 900, which gives gaps 300 and 500, a total of 800 and a
// start at height 100.
TEST_F(ObjectHelpersPath, FittingAnUprightDimensionMeasuresInItsPlane) {
    // A dimension standing in the plane y = 0 (normal -y), measuring along the height.
    const int r = Dimension({{200, 0, 100, 0}, {200, 0, 900, 0}, {200, 0, 400, 0}});
    // A height other than 0 makes the dimension upright; the quarter turn then points its
    // measuring direction along z.
    O(r)->size.z = 10;
    O(r)->angleY = kPi / 2;
    O(r)->adjust[0] = 0;
    O(r)->adjust[1] = -1;
    O(r)->adjust[2] = 0;
    TestList gaps(4);
    EXPECT_EQ(s->FitObjectToPath(r, &gaps.list, 1), 1);
    EXPECT_EQ(gaps.Ints(), (std::vector<int32_t>{300, 500}));
    EXPECT_EQ(+O(r)->size.x, 800);
    EXPECT_EQ(+O(r)->pos.z, 100);
}

// Bit 0x200 records a run along the dimension and 0x400 a run against it. Fitting replaces the
// recorded bit when either is present and leaves the other bits alone, so 0x401 becomes 0x201, and
// 0x600 with both set ends as 0x200. With neither present, as in 0x10, none is added.
TEST_F(ObjectHelpersPath, FittingRecordsTheRunDirectionOnlyWhereOneIsKept) {
    struct Case {
        const char* name;
        std::vector<POINT3D> path;
        uint16_t flags, expected;
    } cases[] = {
        {"along, was against", {{0, 0, 0, 0}, {1000, 0, 0, 0}}, 0x400 | 0x1, 0x200 | 0x1},
        {"against, was along", {{1000, 0, 0, 0}, {0, 0, 0, 0}}, 0x200, 0x400},
        {"slanting within a quarter turn", {{0, 0, 0, 0}, {500, 400, 0, 0}}, 0x600, 0x200},
        {"no run kept", {{1000, 0, 0, 0}, {0, 0, 0, 0}}, 0x10, 0x10},
    };
    for (const Case& c : cases) {
        const int r = Dimension(c.path);
        O(r)->putFlags = c.flags;
        EXPECT_EQ(s->FitObjectToPath(r, nullptr, 1), 1) << c.name;
        EXPECT_EQ(+O(r)->putFlags, c.expected) << c.name;
    }
}

// Each refusal must leave both the object and the caller's list as they were. The list already
// holds 99, so a call that emptied it before finding out that there is no path would show.
TEST_F(ObjectHelpersPath, FittingWithoutPathOrWithAWrongListChangesNothing) {
    const int bare = Plain(OBJTYPE_LINEARDIMENSION, 5, 0, 0);
    TestList gaps(4);
    const int32_t kept = 99;
    ASSERT_TRUE(gaps.list.AddItem(&kept));
    EXPECT_EQ(s->FitObjectToPath(bare, &gaps.list, 1), 0);
    EXPECT_EQ(gaps.Ints(), (std::vector<int32_t>{99}));
    EXPECT_EQ(+O(bare)->size.x, 5);
    EXPECT_EQ(s->FitObjectToPath(-1, &gaps.list, 1), 0);
    // The object count is one past the last rank, the nearest value outside the range on that
    // side.
    EXPECT_EQ(s->FitObjectToPath(s->GetObjectNb(), &gaps.list, 1), 0);
    EXPECT_EQ(s->FitObjectToPathSegment(bare), 0);

    const int r = Dimension({{0, 0, 0, 0}, {1000, 0, 0, 0}});
    // Items of 8 bytes fit neither the bare gaps nor the whole spacing items. The call is refused
    // although the path is good, and the width keeps its marker.
    TestList odd(8);
    EXPECT_EQ(s->FitObjectToPath(r, &odd.list, 1), 0);
    EXPECT_EQ(odd.list.count, 0);
    EXPECT_EQ(+O(r)->size.x, 5);
}

// ---------------------------------------------------------------------------------------
// Point lists

TEST_F(ObjectHelpers, PointListRoundTripsThroughExtraData) {
    // The second object never gets a point list, which shows that the data is kept per object.
    const int r = Plain(OBJTYPE_STANDARD, 600, 560, 720);
    const int other = Plain(OBJTYPE_STANDARD, 600, 560, 720);
    TestList in(8);
    // The extreme values have to come back bit for bit, so storing must not do arithmetic on the
    // coordinates. Each point is 8 bytes, the item size of the list.
    const POINT2D pts[3] = {{1, 2}, {-300, 40}, {INT32_MAX, INT32_MIN}};
    ASSERT_TRUE(in.list.AddItems(pts, 3));
    EXPECT_EQ(s->SetObjectPointList(r, &in.list), 1);
    // Point lists are kept in slot 6 of the extra data, so the slot can be checked directly next
    // to the list calls.
    EXPECT_EQ(s->HasObjectExtraData(r, 6), 1);
    EXPECT_EQ(s->HasObjectExtraData(other, 6), 0);

    // Read back it is appended to what the list holds.
    TestList out(8);
    const POINT2D first{9, 9};
    ASSERT_TRUE(out.list.AddItem(&first));
    EXPECT_EQ(s->GetObjectPointList(r, &out.list), 1);
    EXPECT_EQ(out.Ints(), (std::vector<int32_t>{9, 9, 1, 2, -300, 40, INT32_MAX, INT32_MIN}));
    TestList none(8);
    EXPECT_EQ(s->GetObjectPointList(other, &none.list), 0);
    EXPECT_EQ(none.list.count, 0);

    // An empty list takes the point list away.
    TestList empty(8);
    // Storing an empty list is a success that removes the slot, and a later read then returns 0,
    // the same as for an object that never had one.
    EXPECT_EQ(s->SetObjectPointList(r, &empty.list), 1);
    EXPECT_EQ(s->HasObjectExtraData(r, 6), 0);
    EXPECT_EQ(s->GetObjectPointList(r, &none.list), 0);

    // A rank outside the scene or a null list is refused with 0 in both directions.
    EXPECT_EQ(s->SetObjectPointList(-1, &in.list), 0);
    EXPECT_EQ(s->SetObjectPointList(r, nullptr), 0);
    EXPECT_EQ(s->GetObjectPointList(s->GetObjectNb(), &none.list), 0);
    EXPECT_EQ(s->GetObjectPointList(r, nullptr), 0);
}

// The stored bytes have to divide evenly into items of the receiving list. A slot of 24 bytes
// reads as 6, 3 or 2 items of 4, 8 or 12 bytes; a slot of 20 bytes reads as 5 items of 4 and is
// refused for the other two sizes, with nothing appended.
TEST_F(ObjectHelpers, PointListOfAnOddSizeIsRefused) {
    const int r = Plain(OBJTYPE_STANDARD, 600, 560, 720);
    // Slot 6 as a damaged file may leave it: any byte count, any bytes.
    std::mt19937 rng(45);
    for (int bytes = 1; bytes <= 64; ++bytes) {
        std::vector<uint8_t> blob(static_cast<size_t>(bytes));
        for (uint8_t& b : blob)
            b = uint8_t(rng());
        ASSERT_TRUE(s->SetObjectExtraData(r, 6, blob.data(), bytes));
        for (int itemSize : {4, 8, 12}) {
            TestList out(itemSize);
            const int got = s->GetObjectPointList(r, &out.list);
            if (bytes % itemSize == 0) {
                EXPECT_EQ(got, 1) << bytes << "/" << itemSize;
                // This one stops the test on failure, because the comparison after it would
                // otherwise read past the end of a shorter list.
                ASSERT_EQ(out.list.count, bytes / itemSize);
                EXPECT_EQ(std::memcmp(out.list.UseItems(), blob.data(), size_t(bytes)), 0);
            } else {
                EXPECT_EQ(got, 0) << bytes << "/" << itemSize;
                EXPECT_EQ(out.list.count, 0) << bytes << "/" << itemSize;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Sliding constituents

TEST_F(ObjectHelpers, SlidingGapBetweenTwoBoxesAlongDirections) {
    // The first box covers 0 to 100 in x and y. A second box at x 300 leaves a gap of 300 - 100 =
    // 200. Shifted by 60 in y they still overlap from 60 to 100 and the gap counts; shifted by 200
    // they share nothing and none is found. Angles 0 and pi give the same points, and touching
    // boxes count as a gap of 0.
    struct Case {
        const char* name;
        int32_t bx, by;
        double angle;
        int found;
        double distance;
        int32_t ax, bxOut; // x of the points found, when found
    } cases[] = {
        {"facing along x", 300, 0, 0, 1, 200, 100, 300},
        {"facing, looked at the other way", 300, 0, kPi, 1, 200, 100, 300},
        {"partly facing", 300, 60, 0, 1, 200, 100, 300},
        {"touching", 100, 0, 0, 1, 0, 100, 100},
        {"side by side, moving across", 300, 0, kPi / 2, 0, 0, 0, 0},
        {"no overlap across the direction", 300, 200, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case in a scene of its own.
        FreeTestScene(s);
        s = NewTestScene();
        const int a = Add(0, 0, 100, 100, 0, 100);
        const int b = Add(c.bx, c.by, 100, 100, 0, 100);
        POINT2D pa{-1, -1}, pb{-1, -1};
        int edge = -1;
        EXPECT_EQ(s->FindSlidingGap(a, b, c.angle, &pa, &pb, &edge), c.found) << c.name;
        // Without a gap there is nothing to say about the output points, so they are not checked.
        if (!c.found) continue;
        EXPECT_NEAR(pa.GetDistanceTo(&pb), c.distance, 1e-9) << c.name;
        EXPECT_EQ(+pa.x, c.ax) << c.name;
        EXPECT_EQ(+pb.x, c.bxOut) << c.name;
        EXPECT_TRUE(edge == 0 || edge == 1) << c.name;
    }
}

// In x, a covers 0 to 100, its constituent 150 to 250, b's constituent 320 to 380 and b 400 to
// 500. The nearest pair is therefore 250 and 320, and neither main object sets the gap.
TEST_F(ObjectHelpers, SlidingGapCountsConstituentsAndLeavesOutExcludedOnes) {
    const int a = Add(0, 0, 100, 100, 0, 100);
    const int near = Add(150, 0, 100, 100, 0, 100); // constituent of a reaching toward b
    Link(near, a);
    const int gone = Add(250, 40, 60, 60, 0, 100); // a deleted constituent even nearer
    Link(gone, a);
    // The deleted constituent reaches to 310. If it were counted, the point on a's side would be
    // 310 and not 250.
    O(gone)->state |= kObjDeleted;
    const int b = Add(400, 0, 100, 100, 0, 100);
    const int bPart = Add(320, 50, 60, 50, 0, 100); // constituent of b reaching toward a
    Link(bPart, b);

    POINT2D pa{}, pb{};
    int edge = 0;
    ASSERT_EQ(s->FindSlidingGap(a, b, 0, &pa, &pb, &edge), 1);
    EXPECT_EQ(+pa.x, 250) << "from a's constituent";
    EXPECT_EQ(+pb.x, 320) << "to b's constituent";

    // A constituent of some earlier object ends the run of b's constituents.
    const int c = Add(600, 0, 100, 100, 0, 100);
    // This box ends at 290, nearer to c than the 250 of the other constituent. Its parent is a,
    // but it was added after c, and the expected 250 shows that it is left out whichever of the
    // two objects comes first.
    const int stray = Add(260, 0, 30, 50, 0, 100);
    Link(stray, a); // parent order below c's
    ASSERT_EQ(s->FindSlidingGap(c, a, kPi, &pa, &pb, &edge), 1);
    EXPECT_EQ(+pa.x, 600);
    EXPECT_EQ(+pb.x, 250) << "a's own constituents count, the deleted one not";
    ASSERT_EQ(s->FindSlidingGap(a, c, 0, &pa, &pb, &edge), 1);
    EXPECT_EQ(+pb.x, 600);
    EXPECT_EQ(+pa.x, 250);
    (void)stray;
}

// Either object may be the one without an outline, so both orders are tried. The null outputs are
// allowed, and each refusal is a plain 0.
TEST_F(ObjectHelpers, SlidingGapNeedsPlanOutlines) {
    const int a = Add(0, 0, 100, 100, 0, 100);
    const int flat = Add(300, 0, 0, 0, 0, 100); // no plan outline
    EXPECT_EQ(s->FindSlidingGap(a, flat, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(s->FindSlidingGap(flat, a, 0, nullptr, nullptr, nullptr), 0);
    // This box has the size and place that gave a gap of 200 above; just its state takes it out.
    const int hidden = Add(300, 0, 100, 100, 0, 100, OBJTYPE_STANDARD, kObjRemovedByChoice);
    EXPECT_EQ(s->FindSlidingGap(a, hidden, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(s->FindSlidingGap(a, -1, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(s->FindSlidingGap(99, a, 0, nullptr, nullptr, nullptr), 0);
}

// Each end is the parent's position plus the end turned by the parent's angle, less the child's
// own position. For the second end that is 1000 + 600 - 1200 = 400 in x and 0 - 100 = -100 in z.
TEST_F(ObjectHelpers, SlideEndPointsComeFromTheParentRelativeToThePutPosition) {
    const int parent = Plain(OBJTYPE_STANDARD, 1200, 600, 800);
    O(parent)->pos = POINT3D{1000, 500, 0, 0};
    const int child = Plain(OBJTYPE_STANDARD, 400, 20, 300);
    O(child)->parent = O(parent)->order;
    O(child)->state |= kObjComponent;
    O(child)->pos = POINT3D{1200, 500, 100, 0};
    O(child)->ends[0] = POINT3D{0, 0, 0, 0};
    O(child)->ends[1] = POINT3D{600, 0, 0, 0};

    POINT3D ends[2] = {};
    EXPECT_EQ(s->GetSlideEndPoints(child, ends), 0) << "does not slide";
    // Being a component with a parent is not enough; this flag marks the child as one that slides.
    O(child)->compFlags |= 0x20;
    ASSERT_EQ(s->GetSlideEndPoints(child, ends), 1);
    EXPECT_EQ(ends[0], (POINT3D{-200, 0, -100, 0}));
    EXPECT_EQ(ends[1], (POINT3D{400, 0, -100, 0}));

    // The parent turned a quarter: the run turns with it.
    O(parent)->angle = kPi / 2;
    // The quarter turn takes (600, 0) to (0, 600), so the second end becomes 1000 - 1200 = -200 in
    // x and 500 + 600 - 500 = 600 in y. The first end lies at the parent's origin and does not
    // move.
    ASSERT_EQ(s->GetSlideEndPoints(child, ends), 1);
    EXPECT_EQ(ends[0], (POINT3D{-200, 0, -100, 0}));
    EXPECT_EQ(ends[1], (POINT3D{-200, 600, -100, 0}));

    // The sliding flag is still set, so the refusal comes from the missing parent alone.
    O(child)->parent = -1;
    EXPECT_EQ(s->GetSlideEndPoints(child, ends), 0) << "no parent to place them";
    EXPECT_EQ(s->GetSlideEndPoints(child, nullptr), 0);
    EXPECT_EQ(s->GetSlideEndPoints(-3, ends), 0);
}

// ---------------------------------------------------------------------------------------
// Elevation

class ObjectHelpersElevation : public ObjectHelpers {
  protected:
    // An elevation camera on the frame 0..1000 along x, 2500 high.
    void Camera() {
        // Called by the tests and not from SetUp, so that a test can first look at a scene that
        // has no elevation camera.
        OBSERVER& o = s->store3D.elevation;
        SetAxisElevation(o, 1000, 500, 2500);
        o.Update();
    }
};

TEST_F(ObjectHelpersElevation, PositionIsThePutPositionAlongTheElevationLine) {
    const int r = Plain(OBJTYPE_STANDARD, 200, 560, 720, 800);
    O(r)->pos.x = 300;
    O(r)->pos.y = 200;
    EXPECT_EQ(s->GetObjectElevationPos(r, 0), 0) << "no elevation camera";
    Camera();
    EXPECT_EQ(s->GetObjectElevationPos(r, 0), 300);
    // End 1 is 300 + 200 = 500. The y position 200 has no part in it, since the elevation line
    // runs along x.
    EXPECT_EQ(s->GetObjectElevationPos(r, 1), 500) << "the other end, a width further";
    EXPECT_EQ(s->GetObjectElevationPos(-1, 0), 0);
}

TEST_F(ObjectHelpersElevation, StripMarksTheObjectsLevelAndSide) {
    Camera();
    const int r = Plain(OBJTYPE_STANDARD, 200, 560, 720, 800);
    O(r)->pos.x = 300;
    POINT2D p[4];
    // With the values below, the first point is (d, 800 - e) = (500, -450). The next two lie at x
    // = d - c = 200, at the object's level and at the bottom edge -e. The fourth repeats the
    // second.
    s->GetObjectElevationStrip(r, &p[0], &p[1], &p[2], &p[3]);
    // d = 500, e = 1250, c = 300.
    EXPECT_EQ(p[0], (POINT2D{500, -450}));
    EXPECT_EQ(p[1], (POINT2D{200, -450}));
    EXPECT_EQ(p[2], (POINT2D{200, -1250}));
    EXPECT_EQ(p[3], (POINT2D{200, -450}));

    // Reversed, the position is taken at end 1 (the put position of a reversed object, 700,
    // not its normal form a width away) and the sides swap.
    O(r)->state |= kObjReversed;
    O(r)->pos.x = 700;
    EXPECT_EQ(s->GetObjectElevationPos(r, 1), 700);
    EXPECT_NE(s->GetObjectElevationPos(r, 0), 700);
    // For a reversed object the signs in x change: the first point lies at -d = -500 and the
    // others at c - d = 700 - 500 = 200. The heights do not depend on the side.
    s->GetObjectElevationStrip(r, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], (POINT2D{-500, -450}));
    EXPECT_EQ(p[1], (POINT2D{200, -450}));
    EXPECT_EQ(p[2], (POINT2D{200, -1250}));
    EXPECT_EQ(p[3], (POINT2D{200, -450}));

    // Each output may be null. A rank outside the scene sets the points to zero, so the values of
    // the previous call do not remain.
    s->GetObjectElevationStrip(r, nullptr, nullptr, nullptr, nullptr);
    s->GetObjectElevationStrip(-1, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], (POINT2D{0, 0}));
}

// ---------------------------------------------------------------------------------------
// Supplier

// Two suppliers: "ALPHA" with catalogues DEMO and KIT, "beta" with MOBI.
int TestSupplierOfCatalog(SUPLIST*, const char* catalog) {
    if (strcasecmp(catalog, "DEMO") == 0 || strcasecmp(catalog, "KIT") == 0) return 0;
    if (strcasecmp(catalog, "MOBI") == 0) return 1;
    return -1;
}
int TestSupplierById(SUPLIST*, const char* id) {
    if (strcasecmp(id, "ALPHA") == 0) return 0;
    if (strcasecmp(id, "BETA") == 0) return 1;
    // The caller has to turn this into its own -1; the test with the text GAMMA checks that.
    return -7; // a careless lookup: anything negative is none
}

class ObjectHelpersSupplier : public ObjectHelpers {
  protected:
    void TearDown() override {
        // The lookup is shared by the whole program, so the one found before is put back or later
        // tests would see this one.
        orvex::SetSupplierLookup(before_);
        ObjectHelpers::TearDown();
    }
    void Install() {
        // Static, because its address is handed over and has to stay valid after this function
        // returns.
        static const orvex::SUPPLIERLOOKUP lookup{TestSupplierOfCatalog, TestSupplierById};
        before_ = orvex::SetSupplierLookup(&lookup);
    }
    int Article(const char* catalog) {
        const int r = AddTestObject(s, 7000 + s->GetObjectNb(), 0, catalog);
        // Ends the name inside the 16-byte field, so the name must be shorter than 16 characters.
        // The test that fills the whole field adds its object directly for that reason.
        O(r)->catalog[std::strlen(catalog)] = 0;
        return r;
    }
    int Open(const char* supplier) {
        // An open object gets an empty catalogue name, so its supplier can come from the text
        // alone. That text is kept in the bytes of the model choices, cleared first so that it
        // ends with a zero.
        const int r = Article("");
        O(r)->kind = OBJTYPE_OPEN;
        std::memset(O(r)->modelChoices, 0, sizeof O(r)->modelChoices);
        std::memcpy(O(r)->modelChoices, supplier, std::strlen(supplier));
        return r;
    }
    // Starts as the lookup in force, so TearDown restores the right one even if a test never calls
    // Install.
    const orvex::SUPPLIERLOOKUP* before_ = orvex::UseSupplierLookup();
};

TEST_F(ObjectHelpersSupplier, SupplierByCatalogueOrByTheOpenObjectsText) {
    const int demo = Article("demo");
    const int mobi = Article("MOBI");
    const int lost = Article("NOWHERE");
    const int unnamed = Article("");
    const int openBeta = Open("beta");
    const int openLost = Open("GAMMA");
    const int openBlank = Open("");
    // Without the session's lookup nothing belongs to a supplier.
    for (int r : {demo, mobi, openBeta})
        EXPECT_EQ(s->GetObjectSupplierIndex(r), -1) << r;
    // The same objects are asked again after this, so the change from -1 to an index comes from
    // the lookup and not from the objects.
    Install();
    EXPECT_EQ(s->GetObjectSupplierIndex(demo), 0);
    EXPECT_EQ(s->GetObjectSupplierIndex(mobi), 1);
    EXPECT_EQ(s->GetObjectSupplierIndex(lost), -1) << "missing supplier";
    EXPECT_EQ(s->GetObjectSupplierIndex(unnamed), -1);
    EXPECT_EQ(s->GetObjectSupplierIndex(openBeta), 1);
    EXPECT_EQ(s->GetObjectSupplierIndex(openLost), -1) << "missing supplier";
    EXPECT_EQ(s->GetObjectSupplierIndex(openBlank), -1);
    EXPECT_EQ(s->GetObjectSupplierIndex(-1), -1);

    // A catalogue name filling all 16 bytes is read within them.
    const int full = AddTestObject(s, 7999, 0, "KITKITKITKITKITK");
    // The 16 characters are taken as one name, which no supplier has, although it begins with KIT.
    EXPECT_EQ(s->GetObjectSupplierIndex(full), -1);
    // Copies the closing zero as well, so the name ends after three characters and the old rest
    // behind it is ignored.
    std::memcpy(O(full)->catalog, "KIT", 4);
    EXPECT_EQ(s->GetObjectSupplierIndex(full), 0);
    // An open object's text filling its whole field still ends.
    const int openFull = Open("ALPHA");
    // Leaves no zero anywhere in the field, so reading has to stop at its size.
    std::memset(O(openFull)->modelChoices, 'A', sizeof O(openFull)->modelChoices);
    EXPECT_EQ(s->GetObjectSupplierIndex(openFull), -1);
}

} // namespace
