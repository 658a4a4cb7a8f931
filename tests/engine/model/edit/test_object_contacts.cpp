// Contacts and automatic-altitude queries of objects: what lies over or under an object, what it
// touches, its ends and sync points, the crash shift, path contacts and the push
// out of a wall corner. The objects have real entries: a box's plan entry is its footprint
// with its anchors at its first two corners and its 3D entry the six faces of its box; walls
// are built by the production builders.
#include "../scene/scene_build_util.h"
#include "../scene/box_scene.h"
#include "../scene/scene_test_util.h"

#include "engine/base/list.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class T> struct TestList : LIST {
    TestList() { Create(8, int(sizeof(T))); }
    ~TestList() { Destroy(); }
    TestList(const TestList&) = delete;
    TestList& operator=(const TestList&) = delete;
    std::vector<T> Items() const {
        std::vector<T> out;
        for (int i = 0; i < count; ++i)
            out.push_back(*static_cast<const T*>(UseItem(i)));
        return out;
    }
};

struct LongList : LSLONG {
    LongList() { Create(8, int(sizeof(int32_t))); }
    ~LongList() { Destroy(); }
    LongList(const LongList&) = delete;
    LongList& operator=(const LongList&) = delete;
    std::vector<int> Items() const {
        std::vector<int> out;
        for (int i = 0; i < count; ++i)
            out.push_back(*static_cast<const int32_t*>(UseItem(i)));
        return out;
    }
};

class ObjectContactsTest : public BoxSceneTest {
  protected:
    // A wall from (x, y) along angle (radians) by length, thick by depth, high by height.
    int Wall(int32_t x, int32_t y, int32_t length, int32_t depth, double angle,
             int32_t height = 2500) {
        const int r = AddTestObject(s, 1000 + s->GetObjectNb(), 0);
        OBJECT* o = s->UseObject(r);
        o->kind = OBJTYPE_WALL;
        o->pos = POINT3D{x, y, 0, 0};
        o->size = POINT3D{length, depth, height, 0};
        o->angle = angle;
        o->mmPerUnit = 1.0;
        o->drawing2D = o->drawing3D = -1;
        EXPECT_TRUE(s->store2D.NewEntry());
        EXPECT_TRUE(s->store3D.NewEntry3D());
        EXPECT_EQ(orvex::RebuildObjectEntries(s, r, 0), 1);
        return r;
    }
    int Marked() const {
        int n = 0;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            if (s->UseObject(i)->state & kObjTempMark) ++n;
        return n;
    }
    std::vector<int> Overlapping(int rank, int32_t shrink, int32_t top, int32_t bottom,
                                 uint32_t skip = 0) {
        LongList out;
        orvex::GetObjectsOverlapping(s, rank, shrink, top, bottom, skip, &out);
        return out.Items();
    }
};

constexpr int32_t kSky = 100000;

// ---- over and under ----

TEST_F(ObjectContactsTest, OverlappingFindsWhatLiesOverAndUnderWithStrictSpans) {
    const int base = Box(0, 0, 600, 600, 0, 720);
    const int resting = Box(0, 0, 600, 600, 720, 600); // its bottom is base's top
    const int wallUnit = Box(100, 100, 400, 300, 1400, 700);
    const int dipping = Box(300, 0, 600, 600, 700, 100); // 20 into base's span
    const int side = Box(600, 0, 600, 600, 0, 720);      // shares base's right edge
    const int noOutline = Box(0, 0, 0, 600, 0, 2000);    // no plan polygon
    const int hidden =
        Box(0, 0, 600, 600, 900, 100, OBJTYPE_STANDARD, kObjCatalogued | kObjHiddenByLayer);
    const int text = Box(0, 0, 600, 600, 900, 100, OBJTYPE_STANDARD, 0);
    const int deleted =
        Box(0, 0, 600, 600, 900, 100, OBJTYPE_STANDARD, kObjCatalogued | kObjDeleted);
    (void)noOutline, (void)hidden, (void)text, (void)deleted;

    struct Case {
        const char* what;
        int rank;
        int32_t shrink, top, bottom;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"own span: touching spans are not over each other", base, 4, 720, 0, {dipping}},
        {"what lies over base", base, 4, kSky, 720, {resting, wallUnit, dipping}},
        {"what lies under resting (its bottom touches base's top)",
         resting,
         4,
         720,
         0,
         {base, dipping}},
        {"a probe grown past the shared edge reaches the side unit",
         resting,
         -4,
         720,
         0,
         {base, dipping, side}},
        {"what lies over the wall unit", wallUnit, 4, kSky, 2100, {}},
        {"an object without plan polygon finds nothing", noOutline, 4, kSky, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Overlapping(c.rank, c.shrink, c.top, c.bottom), c.expected) << c.what;
    // Nor is it ever found, though its span and position cover everything above.
    for (int r = 0; r < s->GetObjectNb(); ++r)
        for (int found : Overlapping(r, -4, kSky, -kSky))
            EXPECT_NE(found, noOutline) << "found from " << r;

    EXPECT_EQ(orvex::IsObjectInOutlineAndHeight(
                  s, resting, std::vector<POINT2D>{{0, 0}, {600, 0}, {600, 600}, {0, 600}}.data(),
                  4, 720, 0),
              0);
    EXPECT_EQ(orvex::IsObjectInOutlineAndHeight(
                  s, dipping, std::vector<POINT2D>{{0, 0}, {600, 0}, {600, 600}, {0, 600}}.data(),
                  4, 720, 0),
              1);
}

TEST_F(ObjectContactsTest, OverlappingSkipsTheMaskWithItsDependantsAndLeavesNoMark) {
    const int base = Box(0, 0, 600, 600, 0, 720);
    const int unit =
        Box(0, 0, 600, 600, 1400, 700, OBJTYPE_STANDARD, kObjCatalogued | kObjSelected);
    const int shelf = Box(0, 0, 600, 600, 1500, 20); // a constituent placed on its own
    Link(shelf, unit);
    s->UseObject(shelf)->compFlags = 0x2;
    const int lamp = Box(0, 0, 600, 600, 2200, 100);

    EXPECT_EQ(Overlapping(base, -4, kSky, 720), (std::vector<int>{unit, shelf, lamp}));
    EXPECT_EQ(Overlapping(base, -4, kSky, 720, kObjSelected), std::vector<int>{lamp});
    EXPECT_EQ(Marked(), 0);
    EXPECT_EQ(s->UseObject(unit)->state & kObjSelected, kObjSelected);

    // A constituent that is not placed on its own never takes part.
    s->UseObject(shelf)->compFlags = 0;
    EXPECT_EQ(Overlapping(base, -4, kSky, 720), (std::vector<int>{unit, lamp}));

    // Marks the caller set and skips by are the caller's: read, left as they were.
    s->UseObject(lamp)->state |= kObjTempMark;
    EXPECT_EQ(Overlapping(base, -4, kSky, 720, kObjTempMark), std::vector<int>{unit});
    EXPECT_EQ(Marked(), 1);
    s->UseObject(lamp)->state &= ~kObjTempMark;
}

TEST_F(ObjectContactsTest, PlanOutlineIsClosedAndOffsetOnRequest) {
    const int box = Box(100, 100, 600, 400, 0, 720);
    TestList<POINT2D> open, closed, grown;
    ASSERT_EQ(orvex::GetObjectPlanOutline(s, box, 0, 0, &open), 1);
    EXPECT_EQ(open.count, 4);
    ASSERT_EQ(orvex::GetObjectPlanOutline(s, box, 0, 1, &closed), 1);
    ASSERT_EQ(closed.count, 5);
    EXPECT_EQ(+closed.Items().front().x, +closed.Items().back().x);
    EXPECT_EQ(+closed.Items().front().y, +closed.Items().back().y);
    // A positive offset grows the outline by that much on every side.
    ASSERT_EQ(orvex::GetObjectPlanOutline(s, box, 10, 1, &grown), 1);
    RECT2D r{};
    const std::vector<POINT2D> g = grown.Items();
    r.SetFromPoints(g.data(), int(g.size()));
    EXPECT_EQ(r.xmin, 90);
    EXPECT_EQ(r.ymin, 90);
    EXPECT_EQ(r.xmax, 710);
    EXPECT_EQ(r.ymax, 510);

    const int flat = Box(0, 0, 0, 0, 0, 0);
    TestList<POINT2D> none;
    EXPECT_EQ(orvex::GetObjectPlanOutline(s, flat, 0, 1, &none), 0);
    EXPECT_EQ(none.count, 0);
}

// ---- contacts ----

TEST_F(ObjectContactsTest, ContactsWithAWallNeedTheMarginAndAMeetingSpan) {
    const int wall = Wall(0, -200, 3000, 200, 0); // its face runs along y = 0
    struct Case {
        const char* what;
        int32_t y, z, clearanceBelow, margin;
        bool outputs;
        int expected;
    };
    const std::vector<Case> cases = {
        {"against the face, margin -10", 0, 0, 0, -10, true, 1},
        {"50 off the face, margin -10", 50, 0, 0, -10, true, 0},
        {"50 off the face, margin -60", 50, 0, 0, -60, true, 1},
        {"standing on the wall's top", 0, 2500, 0, -10, true, 0},
        {"above the top by 100, clearance below 150", 0, 2600, 150, -10, true, 1},
        {"the clearance counts only when an output is asked", 0, 2600, 150, -10, false, 0},
    };
    for (const Case& c : cases) {
        const int box = Box(1000, c.y, 600, 600, c.z, 720);
        s->UseObject(box)->blockValues[3] = c.clearanceBelow;
        int found = -2;
        TestList<SYNCPT> points;
        const int hit =
            c.outputs ? orvex::GetObjectContacts(s, box, -1, 0, c.margin, &found, &points, 0)
                      : orvex::GetObjectContacts(s, box, -1, 0, c.margin, nullptr, nullptr, 0);
        EXPECT_EQ(hit, c.expected) << c.what;
        if (c.outputs) {
            EXPECT_EQ(found, c.expected ? wall : -1) << c.what;
        }
        // Put the box out of the way of the next case.
        s->UseObject(box)->state |= kObjDeleted;
    }
}

TEST_F(ObjectContactsTest, ContactPointsComeFromTheWallOnceOneIsChosen) {
    const int neighbour = Box(600, 0, 600, 600, 0, 720);
    const int wall = Wall(-200, -200, 3000, 200, 0); // face along y = 0, start (-200, -200)
    const int box = Box(0, 0, 600, 600, 0, 720);
    const int after = Box(-600, 0, 600, 600, 0, 720);

    // Without a wall output the neighbours give their points: two anchors and, as their
    // drawings have no ends, two default ends each.
    TestList<SYNCPT> points;
    ASSERT_EQ(orvex::GetObjectContacts(s, box, -1, 0, -10, nullptr, &points, 0), 1);
    std::vector<int> owners;
    for (const SYNCPT& p : points.Items())
        owners.push_back(+p.entry);
    EXPECT_EQ(owners, (std::vector<int>{neighbour, neighbour, neighbour, neighbour, after, after,
                                        after, after}));

    // With one, the wall's points inside the probe take their place, and the objects met
    // after it add nothing.
    int found = -1;
    ASSERT_EQ(orvex::GetObjectContacts(s, box, -1, 0, -250, &found, &points, 0), 1);
    EXPECT_EQ(found, wall);
    // The built wall has two receivers at its start, one at each corner (31 on the side it
    // is drawn from, 32 on the far side, its face): both lie inside the probe.
    ASSERT_EQ(points.count, 2);
    const std::vector<SYNCPT> got = points.Items();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(+got[size_t(i)].entry, wall);
        EXPECT_EQ(+got[size_t(i)].type, i == 0 ? kSyncReceiverEnd1 : kSyncReceiverEnd0);
        EXPECT_EQ(+got[size_t(i)].x, -200);
        EXPECT_EQ(+got[size_t(i)].y, i == 0 ? -200 : 0);
    }

    // Skipping walls, a skip rank and a skip mask.
    ASSERT_EQ(orvex::GetObjectContacts(s, box, neighbour, 0, -10, &found, &points, 1), 1);
    EXPECT_EQ(found, -1);
    ASSERT_EQ(points.count, 4);
    EXPECT_EQ(+points.Items()[0].entry, after);
    s->UseObject(after)->state |= kObjSelected;
    EXPECT_EQ(orvex::GetObjectContacts(s, box, neighbour, kObjSelected, -10, &found, &points, 1),
              0);
    EXPECT_EQ(points.count, 0);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(ObjectContactsTest, TheBestMatchingWallWinsWhateverTheOrderAndSearchesDoNotShareIt) {
    // A box in the inner corner of two walls: its anchors run along x, like the first wall.
    for (const bool alongXFirst : {true, false}) {
        SCOPED_TRACE(alongXFirst ? "along x first" : "along y first");
        const int first =
            alongXFirst ? Wall(-200, -200, 3000, 200, 0) : Wall(0, -200, 3000, 200, M_PI / 2);
        const int second =
            alongXFirst ? Wall(0, -200, 3000, 200, M_PI / 2) : Wall(-200, -200, 3000, 200, 0);
        const int alongX = alongXFirst ? first : second;
        const int box = Box(0, 0, 600, 600, 0, 720);
        int found = -1;
        ASSERT_EQ(orvex::GetObjectContacts(s, box, -1, 0, -10, &found, nullptr, 0), 1);
        EXPECT_EQ(found, alongX);
        // A second search, of an object that touches only the other wall, is not held back
        // by what the first one found best.
        const int lone = Box(0, 1500, 600, 600, 0, 720);
        ASSERT_EQ(orvex::GetObjectContacts(s, lone, -1, 0, -10, &found, nullptr, 0), 1);
        EXPECT_EQ(found, alongXFirst ? second : first);
        for (int r = 0; r < s->GetObjectNb(); ++r)
            s->UseObject(r)->state |= kObjDeleted;
    }
}

TEST_F(ObjectContactsTest, WallToWallContactsKeepThePointsNearItsEnds) {
    const int a = Wall(0, 0, 3000, 200, 0);
    // A second wall starting at a's far end, going up.
    const int b = Wall(3000, 0, 2000, 200, M_PI / 2);
    int found = -1;
    TestList<SYNCPT> points;
    ASSERT_EQ(orvex::GetObjectContacts(s, a, -1, 0, -10, &found, &points, 0), 1);
    EXPECT_EQ(found, b);
    // Of b's receivers only the one at its start's corner on a's end lies within reach of the
    // middle of a's end side: b is built from that corner, whose receiver is of type 31.
    ASSERT_EQ(points.count, 1);
    EXPECT_EQ(+points.Items()[0].type, kSyncReceiverEnd1);
    EXPECT_EQ(+points.Items()[0].x, 3000);
    EXPECT_EQ(+points.Items()[0].y, 0);
}

TEST_F(ObjectContactsTest, ObjectsWithoutOutlineOrOfExcludedKindsHaveNoContacts) {
    const int box = Box(0, 0, 600, 600, 0, 720);
    const int flat = Box(100, 100, 0, 300, 0, 720); // inside the box, but no plan polygon
    const int plan = Box(0, 0, 600, 600, 0, 720, OBJTYPE_PLAN);
    const int wallOwner = Wall(0, 2000, 3000, 200, 0);
    const int door = Box(0, 0, 600, 600, 0, 720, OBJTYPE_DOOR);
    s->UseObject(door)->host = s->UseObject(wallOwner)->order;
    int found = -2;
    TestList<SYNCPT> points;
    EXPECT_EQ(orvex::GetObjectContacts(s, box, -1, 0, -10, &found, &points, 0), 0);
    EXPECT_EQ(found, -1);
    for (const int r : {flat, plan, door})
        EXPECT_EQ(orvex::GetObjectContacts(s, r, -1, 0, -10, &found, &points, 0), 0) << r;
}

// ---- ends and sync points ----

TEST_F(ObjectContactsTest, EndPosesFollowThePutPositionAndAngle) {
    struct Case {
        double angle;
        int end;
        POINT3D at;
        double endAngle;
    };
    const std::vector<Case> cases = {
        {0, 0, {700, 200, 300, 0}, 0},
        {0, 1, {100, 200, 300, 0}, M_PI},
        {M_PI / 2, 0, {100, 800, 300, 0}, M_PI / 2},
        {M_PI / 2, 1, {100, 200, 300, 0}, 3 * M_PI / 2},
    };
    for (const Case& c : cases) {
        const int r = Box(100, 200, 600, 400, 300, 720);
        s->UseObject(r)->angle = c.angle;
        Rebuild(r);
        POINT3D p{};
        double a = -1;
        ASSERT_EQ(orvex::GetObjectEndPose(s, r, c.end, &p, &a), 1);
        EXPECT_EQ(+p.x, +c.at.x) << c.angle << " end " << c.end;
        EXPECT_EQ(+p.y, +c.at.y) << c.angle << " end " << c.end;
        EXPECT_EQ(+p.z, +c.at.z);
        EXPECT_NEAR(a, c.endAngle, 1e-9);
    }
    // Objects without ends.
    const int plain = Box(0, 0, 600, 600, 0, 720, OBJTYPE_STANDARD, 0);
    const int plan = Box(0, 0, 600, 600, 0, 720, OBJTYPE_PLAN);
    const int linear = Box(0, 0, 600, 600, 0, 720, OBJTYPE_LINEAR);
    for (const int r : {plain, plan, linear})
        EXPECT_EQ(orvex::GetObjectEndPose(s, r, 0, nullptr, nullptr), 0) << r;
    // Walls always have them.
    EXPECT_EQ(orvex::GetObjectEndPose(s, Wall(0, 0, 1000, 200, 0), 1, nullptr, nullptr), 1);

    // A path object's end is its position moved by its width in the plane of its path.
    const int tile = Box(0, 0, 600, 600, 0, 20, OBJTYPE_TILE);
    s->UseObject(tile)->angle = M_PI / 2;
    // A level path turning clockwise: its plane faces up.
    const POINT3D path[4] = {{0, 0, 0, 0}, {0, 2000, 0, 0}, {2000, 2000, 0, 0}, {2000, 0, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(tile, 0, path, 4), 1);
    POINT3D p{};
    double a = 0;
    ASSERT_EQ(orvex::GetObjectEndPose(s, tile, 0, &p, &a), 1);
    EXPECT_EQ(+p.x, 0);
    EXPECT_EQ(+p.y, 600);
    EXPECT_NEAR(a, M_PI / 2, 1e-9);
}

TEST_F(ObjectContactsTest, SyncPointsGetDefaultEndsOnlyWithoutAnEndOneInTheDrawing) {
    const int box = Box(100, 200, 600, 400, 0, 720);
    auto types = [&](int rank, int type) {
        TestList<SYNCPT> out;
        EXPECT_EQ(orvex::GetObjectSyncPoints(s, rank, type, nullptr, 0, &out), 1);
        std::string t;
        for (const SYNCPT& p : out.Items())
            t += std::to_string(int(p.type)) + "/" + std::to_string(p.code) + " ";
        return t;
    };
    EXPECT_EQ(types(box, kSyncAllTypes), "30/0 10/0 32/-1 31/-1 ");
    EXPECT_EQ(types(box, kSyncReceiverEnd0), "32/-1 ");
    EXPECT_EQ(types(box, kSyncAnchorFirst), "30/0 ");

    TestList<SYNCPT> ends;
    orvex::GetObjectSyncPoints(s, box, kSyncAllTypes, nullptr, 0, &ends);
    EXPECT_EQ(+ends.Items()[2].x, 700); // end 0 at the far side
    EXPECT_EQ(+ends.Items()[3].x, 100);
    EXPECT_EQ(+ends.Items()[3].entry, box);

    // A drawing with an end-1 point but none for end 0 gets no default end 0.
    ASSERT_EQ(realentries::ReplaceSyncPoints(s->store2D, box, {{50, 60, 0, kSyncReceiverEnd1, 7}}),
              1);
    EXPECT_EQ(types(box, kSyncAllTypes), "31/7 ");
    // The end pose then takes the drawn point, at the object's altitude.
    s->UseObject(box)->pos.z = 900;
    POINT3D p{};
    ASSERT_EQ(orvex::GetObjectEndPose(s, box, 1, &p, nullptr), 1);
    EXPECT_EQ(+p.x, 50);
    EXPECT_EQ(+p.z, 900);

    // Objects that are not catalogued keep what their entry holds.
    const int text = Box(0, 0, 600, 600, 0, 0, OBJTYPE_STANDARD, 0);
    EXPECT_EQ(types(text, kSyncAllTypes), "30/0 10/0 ");
}

// ---- path contacts ----

TEST_F(ObjectContactsTest, PathContactsGiveThe3DPointsOfOverlappingPathObjects) {
    const int box = Box(0, 0, 600, 600, 0, 720);
    const int over = Box(300, 0, 600, 600, 0, 20, OBJTYPE_TILE);
    const int away = Box(2000, 0, 600, 600, 0, 20, OBJTYPE_TILE);
    const int chosen = Box(0, 300, 600, 600, 0, 20, OBJTYPE_TILE, kObjCatalogued | kObjSelected);
    const int other = Box(100, 100, 100, 100, 0, 20); // overlaps, but is not a path object
    (void)away, (void)other;

    // The 3D entries are compared as the view shows them: in an elevation looking along +y,
    // projected before the search.
    realentries::LookAlongY(s);
    s->store3D.flags |= kStoreParallel;
    ASSERT_EQ(realentries::Project3D(s), 1);
    // A path object's 3D sync points: both ends of every edge of its parts as seen, each
    // owned by its part (a store entry of the object's 3D entry).
    auto own = [&](int rank) {
        TestList<SYNCPT> out;
        EXPECT_EQ(orvex::GetObjectPathSyncPoints(s, rank, &out), 1) << rank;
        return out.Items();
    };
    const std::vector<SYNCPT> overPoints = own(over);
    ASSERT_FALSE(overPoints.empty());
    int32_t first = 0, parts = 0;
    ASSERT_EQ(s->store3D.GetEntry3DSpan(over, 1, &first, &parts), 1);
    for (const SYNCPT& p : overPoints) {
        EXPECT_GE(+p.entry, first);
        EXPECT_LT(+p.entry, first + parts);
    }

    TestList<SYNCPT> points;
    ASSERT_EQ(orvex::GetObjectPathContacts(s, box, kObjSelected, &points), 1);
    const std::vector<SYNCPT> got = points.Items();
    ASSERT_EQ(got.size(), overPoints.size()) << "only the tile that overlaps and is not chosen";
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(+got[i].entry, +overPoints[i].entry);
        EXPECT_EQ(+got[i].x, +overPoints[i].x);
        EXPECT_EQ(+got[i].y, +overPoints[i].y);
    }
    EXPECT_EQ(Marked(), 0);

    s->UseObject(over)->state |= kObjSelected;
    TestList<SYNCPT> none;
    EXPECT_EQ(orvex::GetObjectPathContacts(s, box, kObjSelected, &none), 0);
    EXPECT_EQ(none.count, 0);
    // Without a mask the chosen one counts again.
    EXPECT_EQ(orvex::GetObjectPathContacts(s, box, 0, &none), 1);
    EXPECT_EQ(none.count, int(overPoints.size() + own(chosen).size()));
    (void)chosen;
    EXPECT_EQ(orvex::DoObjects3DOverlap(s, box, away), 0);
    EXPECT_EQ(orvex::DoObjects3DOverlap(s, box, over), 1);
}

// ---- crash shift ----

TEST_F(ObjectContactsTest, CrashPushIgnoresObstaclesNestedInAnother) {
    const int box = Box(0, 0, 600, 600, 0, 720);
    const int outer = Box(-100, 400, 800, 500, 0, 720); // over the box's top side
    const int nested = Box(550, 450, 100, 400, 0, 720); // inside outer, one corner in the box
    (void)outer;
    POINT2D shift{-1, -1}, total{-1, -1};
    int corner = -2;
    ASSERT_EQ(orvex::GetObjectCrashShift(s, box, 0, 0, &shift, &total, &corner), 1);
    EXPECT_EQ(+total.x, 0);
    EXPECT_EQ(+total.y, -200);
    // Pushed down, the box's top-left corner is 100 from outer's bottom-left one.
    EXPECT_EQ(+shift.x, -100);
    EXPECT_EQ(+shift.y, 0);
    EXPECT_EQ(corner, 3);

    // Alone, the nested one pushes along x by its corner's depth.
    s->UseObject(outer)->state |= kObjSelected;
    ASSERT_EQ(orvex::GetObjectCrashShift(s, box, kObjSelected, 0, &shift, &total, &corner), 1);
    EXPECT_EQ(+total.x, -50);
    EXPECT_EQ(+total.y, 0);
    EXPECT_EQ(Marked(), 0);
    (void)nested;
}

TEST_F(ObjectContactsTest, CrashShiftAlignsOnTheObstacleHoldingTheCentre) {
    const int box = Box(0, 0, 600, 600, 0, 720);
    const int holder = Box(100, 50, 600, 600, 0, 720);
    s->UseObject(holder)->drawing3D = 0; // the aligned search takes only objects drawn in 3D
    POINT2D shift{}, total{};
    int corner = -1;
    ASSERT_EQ(orvex::GetObjectCrashShift(s, box, 0, 1, &shift, &total, &corner), 1);
    EXPECT_EQ(+shift.x, 100);
    EXPECT_EQ(+shift.y, 50);
    EXPECT_EQ(corner, 0);

    // The record can keep y or x.
    struct Case {
        uint16_t flags;
        int32_t x, y;
    };
    for (const Case& c : {Case{0x4, 100, 0}, Case{0x8, 0, 50}, Case{0xC, 100, 0}}) {
        s->UseObject(box)->blockFlags2 = c.flags;
        ASSERT_EQ(orvex::GetObjectCrashShift(s, box, 0, 1, &shift, &total, &corner), 1);
        EXPECT_EQ(+shift.x, +c.x) << c.flags;
        EXPECT_EQ(+shift.y, +c.y) << c.flags;
    }
    s->UseObject(box)->blockFlags2 = 0;

    // Without a 3D drawing the holder does not count in the aligned search.
    s->UseObject(holder)->drawing3D = -1;
    EXPECT_EQ(orvex::GetObjectCrashShift(s, box, 0, 1, &shift, &total, &corner), 0);
    // An object that is not catalogued has no crash shift.
    s->UseObject(box)->state &= ~kObjCatalogued;
    EXPECT_EQ(orvex::GetObjectCrashShift(s, box, 0, 0, &shift, &total, &corner), 0);
}

// ---- wall corner ----

TEST_F(ObjectContactsTest, WallCornerPushTurnsOnTheCornerAngleAndWide) {
    // Wall a ends at (3000, -200) heading along x; wall b starts there. The built walls meet
    // there with a's end receiver (type 32, facing back along a) and b's start receiver (type
    // 31, along b): the corner angle is b's angle less a's end angle, the angle between the
    // two walls, so b turns from a by that angle less a half turn.
    struct Case {
        double degrees; // the corner angle
        int wide;
        int32_t moved;
    };
    const std::vector<Case> cases = {
        {60, 0, 347}, {60, 1, 1040}, {90, 0, 0},  {90, 1, 601},
        {120, 0, 0},  {120, 1, 347}, {200, 0, 0}, {200, 1, 0},
    };
    for (const Case& c : cases) {
        const int a = Wall(0, -200, 3000, 200, 0);
        const int b = Wall(3000, -200, 2000, 200, (c.degrees - 180) * M_PI / 180);
        const int box =
            Box(3000, -200, 600, 600, 0, 720, OBJTYPE_STANDARD, kObjCatalogued | kObjSelected);
        EXPECT_EQ(orvex::PushObjectOutOfWallCorner(s, box, kObjSelected, c.wide), 1);
        EXPECT_EQ(s->UseObject(box)->pos.x - 3000, c.moved)
            << c.degrees << " degrees, wide " << c.wide;
        EXPECT_EQ(+s->UseObject(box)->pos.y, -200);
        for (const int r : {a, b, box})
            s->UseObject(r)->state = kObjDeleted;
    }
}

} // namespace
