// Automatic altitude and collision treatment of the selection: objects that still stand at
// their catalogue altitude drop or rise, selections are put flat against walls (turned, slid,
// with pending gaps, along their own axis), walls join end to end, and in elevation the
// selection is kept on the face of the viewed wall.
#include "../scene/scene_build_util.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/contact_snaps.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/edit/wall_contacts.h"
#include "engine/model/edit/object_update.h"
#include "pick_fixture.h"
#include "../scene/scene_test_util.h"
#include "engine/base/hooks.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/view_queries.h"
#include "engine/geometry/primitive.h"
#include "platform/user/ui_driver.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using geom::kPi;

class CollisionTest : public DemoScene {
  protected:
    CollisionTest() : DemoScene(true) {}
    void SetUp() override {
        DemoScene::SetUp();
        if (HasFatalFailure()) return;
        s->wallHeight = 2500;
        platform::ui::ClearEvents();
    }

    // A catalogued article of the demo catalogue at its catalogue altitude.
    int Article(const char* reference, int32_t x, int32_t y, double angle = 0, uint32_t state = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
        o.pos.x = x;
        o.pos.y = y;
        o.angle = angle;
        o.host = o.parent = -1;
        return Put(o, state);
    }
    // A wall of the given length, 200 thick and 2,500 high, from (x, y) along angle.
    int Wall(int32_t x, int32_t y, double angle, int32_t length, uint32_t state = 0) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        o.Init();
        o.kind = OBJTYPE_WALL;
        o.state = 0;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        o.generic = o.heading = -1;
        o.drawing2D = o.drawing3D = -1;
        o.mmPerUnit = 1.0;
        o.size = {length, 200, 2500, 0};
        o.pos = {x, y, 0, 0};
        o.angle = angle;
        for (int i = 0; i < kObjectSlotCount; ++i) {
            o.pens[i].style = 5;
            o.brushes[i].style = 0xFFFF;
        }
        return Put(o, state);
    }
    int Put(OBJECT o, uint32_t state) {
        o.order = s->GetObjectNb();
        o.id = 100 + o.order;
        o.state |= state;
        EXPECT_TRUE(s->UseMember(kMemberObjects)->AddItem(&o));
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        EXPECT_TRUE(keys->AddCluster(nullptr, 0));
        EXPECT_EQ(orvex::UpdateObject(s, o.order, 0), +o.order);
        return o.order;
    }
    OBJECT& O(int r) { return *s->UseObject(r); }
    int Marked() const {
        int n = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            n += (s->UseObject(r)->state & kObjTempMark) ? 1 : 0;
        return n;
    }
    int Beeps() const {
        int n = 0;
        for (const auto& e : platform::ui::Events())
            n += e.kind == platform::ui::EventKind::Beep ? 1 : 0;
        return n;
    }
    // The plan footprint of an object as the plan store holds it.
    RECT2D PlanRect(int r) const {
        RECT2D out{};
        EXPECT_TRUE(s->store2D.GetEntriesRect2D(r, 1, &out, 0));
        return out;
    }
    // An elevation camera looking along +y (view x = scene x, view y = z).
    void LookAlongY() { realentries::LookAlongY(s); }

    // A catalogued tile (kind 24) of 1,000 x 500 x 100 at the origin with empty entries in
    // both stores; its rank.
    int Tile(uint32_t state) {
        const int r = AddTestObject(s, 500 + s->GetObjectNb(), state | kObjCatalogued);
        OBJECT& o = O(r);
        o.kind = OBJTYPE_TILE;
        o.mmPerUnit = 1.0;
        o.size = POINT3D{1000, 500, 100, 0};
        o.pos = POINT3D{0, 0, 0, 0};
        o.neighbour[0] = o.neighbour[1] = -1;
        EXPECT_TRUE(s->store2D.NewEntry());
        EXPECT_TRUE(s->store3D.NewEntry3D());
        return r;
    }
    // The object's plan entry given these sync points in place of its drawing's.
    void SetSyncPoints(int r, const std::vector<SYNCPT>& points) {
        std::vector<realentries::SyncPoint> sync;
        for (const SYNCPT& p : points)
            sync.push_back({+p.x, +p.y, +p.angle, char(p.type), int16_t(+p.code)});
        EXPECT_EQ(realentries::ReplaceSyncPoints(s->store2D, r, sync), 1) << r;
    }
    // The fridge's drawing has no anchors: its plan entry gets those of a unit drawn with
    // them, type 30 at its first corner and 10 at its second.
    void GiveCornerAnchors(int r) {
        EXPECT_EQ(
            realentries::ReplaceSyncPoints(s->store2D, r, realentries::CornerSyncPoints(&O(r))), 1);
    }
    static SYNCPT Sync(int32_t x, int32_t y, double angle, char type, int owner) {
        SYNCPT p{};
        p.Init(x, y, angle, type, 0, owner);
        return p;
    }
};

// ---------------------------------------------------------------------------------------
// Automatic altitude

TEST_F(CollisionTest, AHangingUnitAtItsCatalogueAltitudeRisesToTheCeiling) {
    // Wall units hang with their top at 2,160; the room is 2,500 high: 340 to go up.
    const int unit = Article("MH1P040", 0, 0, 0, kObjSelected);
    O(unit).blockFlags4 |= 0x2;
    EXPECT_EQ(orvex::TreatSelAutomaticAltitude(s, kObjSelected), 1);
    EXPECT_EQ(+O(unit).pos.z, 2500);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(CollisionTest, OnlyObjectsThatStillStandWhereTheCataloguePutThemMove) {
    struct Case {
        const char* what;
        uint16_t flags4;
        int32_t altitude;
        int hanging;
    };
    const Case cases[] = {
        {"no automatic altitude", 0x0, 2160, 1},
        {"altitude changed by the user", 0x2, 2100, 1},
        {"hanging mode changed", 0x2, 2160, 0},
    };
    for (const Case& c : cases) {
        const int unit = Article("MH1P040", 0, 0, 0, kObjSelected);
        O(unit).blockFlags4 = c.flags4;
        O(unit).pos.z = c.altitude;
        O(unit).altitudeType = uint8_t(c.hanging);
        EXPECT_EQ(orvex::TreatSelAutomaticAltitude(s, kObjSelected), 1) << c.what;
        EXPECT_EQ(+O(unit).pos.z, c.altitude) << c.what;
        s->SelectAllObjects(kObjSelected, 0);
    }
}

TEST_F(CollisionTest, ARiseNeverGoesThroughTheCeilingAndOthersOfTheSelectionFollow) {
    // Above the ceiling already: no rise is a candidate, nothing moves.
    s->wallHeight = 2000;
    const int unit = Article("MH1P040", 0, 0, 0, kObjSelected);
    O(unit).blockFlags4 |= 0x2;
    orvex::TreatSelAutomaticAltitude(s, kObjSelected);
    EXPECT_EQ(+O(unit).pos.z, 2160);

    // A selected object without the automatic altitude moves with the one that takes it.
    s->wallHeight = 2200;
    const int other = Article("MH1P040", 1000, 0, 0, kObjSelected);
    O(other).pos.z = 1900;
    orvex::TreatSelAutomaticAltitude(s, kObjSelected);
    EXPECT_EQ(+O(unit).pos.z, 2200);
    EXPECT_EQ(+O(other).pos.z, 1940);
}

TEST_F(CollisionTest, TheWholeSelectionDropsByTheSmallestDrop) {
    // Two fridges at their catalogue altitude (100) over obstacles whose tops are 70 and 90:
    // drops of 30 and 10 (the floor gives 100 to both).
    const int a = Article("FRIGO", 0, 0, 0, kObjSelected);
    const int b = Article("FRIGO", 2000, 0, 0, kObjSelected);
    const int under70 = Article("FOUR", 0, 0);
    const int under90 = Article("FOUR", 2000, 0);
    O(under70).pos.z = 70 - 600;
    O(under90).pos.z = 90 - 600;
    for (int r : {a, b})
        O(r).blockFlags4 |= 0x2;
    EXPECT_EQ(orvex::TreatSelAutomaticAltitude(s, kObjSelected), 1);
    EXPECT_EQ(+O(a).pos.z, 90);
    EXPECT_EQ(+O(b).pos.z, 90);
    EXPECT_EQ(+O(under70).pos.z, 70 - 600) << "what lies under does not move";
    EXPECT_EQ(Marked(), 0);

    // Standing on what lies under it now, and no longer at its catalogue altitude: stays.
    EXPECT_EQ(orvex::TreatSelAutomaticAltitude(s, kObjSelected), 1);
    EXPECT_EQ(+O(a).pos.z, 90);
}

TEST_F(CollisionTest, AnObstacleThatOnlyTouchesOrLiesAboveGivesNoDrop) {
    struct Case {
        const char* what;
        int32_t obstacleBottom;
        int32_t expected;
    };
    const Case cases[] = {
        {"top at the object's bottom: a drop of 0", 100 - 600, 100},
        {"above the object's bottom: not under it", 150 - 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
        const int a = Article("FRIGO", 0, 0, 0, kObjSelected);
        O(a).blockFlags4 |= 0x2;
        const int under = Article("FOUR", 0, 0);
        O(under).pos.z = c.obstacleBottom;
        orvex::TreatSelAutomaticAltitude(s, kObjSelected);
        EXPECT_EQ(+O(a).pos.z, c.expected);
    }
}

// ---------------------------------------------------------------------------------------
// Putting against a wall

// A wall along x from the origin, 3,000 long: its far face (y = 200) faces a selection above
// it, its near face (y = 0) one below; either way the selection stays on its own side, its
// depth running away from the wall.
TEST_F(CollisionTest, PutAgainstAWallTurnsToItsAngleAndSlidesOntoTheNearerFace) {
    struct Case {
        const char* what;
        int32_t y;
        bool reversed;
        double angle;
        int32_t faceY;
    };
    const Case cases[] = {
        {"above, facing it", 600, false, 0.0, 200},
        {"above, reversed", 600, true, kPi, 200},
        {"below", -900, false, kPi, 0},
        {"below, reversed", -900, true, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int wall = Wall(0, 0, 0, 3000);
        const int unit =
            Article("FRIGO", 1000, c.y, 0.3, kObjSelected | (c.reversed ? kObjReversed : 0));
        orvex::PutSelectionAgainstWall(s, kObjSelected, unit, wall, 0);
        EXPECT_NEAR(std::remainder(O(unit).angle - c.angle, 2 * kPi), 0.0, 1e-9);
        EXPECT_EQ(+O(unit).pos.y, c.faceY);
        EXPECT_EQ(Marked(), 0);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
    }
}

TEST_F(CollisionTest, PendingGapsPlaceTheObjectFromTheFreeSpanAndAreUsedOnce) {
    const int wall = Wall(0, 0, 0, 3000);
    // FRIGO is 600 wide; seen from above, the far face runs from the wall's end back to its
    // start.
    const int unit = Article("FRIGO", 1000, 500, 0, kObjSelected);
    O(unit).setDistanceStart = 100;
    orvex::PutSelectionAgainstWall(s, kObjSelected, unit, wall, 0);
    EXPECT_EQ(+O(unit).pos.x, 3000 - 100 - 600);
    EXPECT_EQ(+O(unit).pos.y, 200);
    EXPECT_EQ(+O(unit).setDistanceStart, -1);
    EXPECT_EQ(+O(unit).setDistanceEnd, -1);

    O(unit).setDistanceEnd = 50;
    orvex::PutSelectionAgainstWall(s, kObjSelected, unit, wall, 0);
    EXPECT_EQ(+O(unit).pos.x, 50);
    EXPECT_EQ(+O(unit).setDistanceEnd, -1);

    // With both used up, the object only slides onto the face where it stands.
    O(unit).pos.y = 700;
    orvex::PutSelectionAgainstWall(s, kObjSelected, unit, wall, 0);
    EXPECT_EQ(+O(unit).pos.x, 50);
    EXPECT_EQ(+O(unit).pos.y, 200);
}

TEST_F(CollisionTest, AWallPutAgainstTheNearFaceOfAnotherTurnsRound) {
    const int wall = Wall(0, 0, 0, 3000);
    const int moved = Wall(500, -800, 0.2, 1000, kObjSelected);
    orvex::PutSelectionAgainstWall(s, kObjSelected, moved, wall, 0);
    EXPECT_NEAR(std::remainder(O(moved).angle - kPi, 2 * kPi), 0.0, 1e-9);
    EXPECT_EQ(+O(moved).pos.y, 0);
}

TEST_F(CollisionTest, AlongItsOwnAxisTheObjectSlidesOutOfTheWallOnlyWhenNear) {
    // A wall along +y at x 0 (its footprint at x -200..0); the unit points at it.
    const int wall = Wall(0, 0, kPi / 2, 3000);
    const int unit = Article("FRIGO", 300, 1500, kPi, kObjSelected);
    const RECT2D before = PlanRect(unit);
    ASSERT_LT(before.xmin, 0) << "the unit starts inside the wall";
    orvex::PutSelectionAgainstWall(s, kObjSelected, unit, wall, 1);
    const RECT2D after = PlanRect(unit);
    EXPECT_EQ(after.xmin, 0) << "flush against the wall's face";
    EXPECT_EQ(after.ymin, before.ymin) << "slid along its own axis only";
    EXPECT_NEAR(+O(unit).angle, kPi, 1e-9);

    // Farther than its width and depth from the face: it stays.
    const int far = Article("FRIGO", 3000, 1500, kPi, 0);
    s->SelectAllObjects(kObjSelected, 0);
    O(far).state |= kObjSelected;
    const POINT3D at = O(far).pos;
    orvex::PutSelectionAgainstWall(s, kObjSelected, far, wall, 1);
    EXPECT_EQ(+O(far).pos.x, at.x);
    EXPECT_EQ(+O(far).pos.y, at.y);
}

// ---------------------------------------------------------------------------------------
// The plan treatment

TEST_F(CollisionTest, AWallDraggedByItsStartNearAnotherWallsStartTurnsRoundOntoIt) {
    const int fixed = Wall(0, 0, 0, 3000);                         // x 0..3000, y 0..200
    const int dragged = Wall(30, 20, kPi / 2, 3000, kObjSelected); // start near (0, 0)
    orvex::TreatSelCrash(s, 0);
    const OBJECT& w = O(dragged);
    EXPECT_NEAR(std::remainder(w.angle - 3 * kPi / 2, 2 * kPi), 0.0, 1e-9) << "turned by 180";
    // Its end now meets the other wall's start.
    const double endX = w.pos.x + 3000 * std::cos(w.angle);
    const double endY = w.pos.y + 3000 * std::sin(w.angle);
    EXPECT_NEAR(endX, O(fixed).pos.x, 1.0);
    EXPECT_NEAR(endY, O(fixed).pos.y, 1.0);
    EXPECT_EQ(+O(fixed).pos.x, 0) << "the other wall stays";
    EXPECT_EQ(Marked(), 0);
}

TEST_F(CollisionTest, WallsJoinEndToEndByTheNearestPairOfEnds) {
    struct Case {
        const char* what;
        int32_t x, y;       // the dragged wall's start
        double angle;       // and direction
        double turned;      // its angle afterwards
        int32_t endX, endY; // where its start lands
    };
    // The fixed wall runs along x from (0, 0) to (3000, 0).
    const Case cases[] = {
        {"its start near the other's end: docks without turning", 3020, 30, kPi / 2, kPi / 2, 3000,
         0},
        {"its end near the other's start: docks without turning", -20, -3030, kPi / 2, kPi / 2, 0,
         -3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
        const int fixed = Wall(0, 0, 0, 3000);
        const int dragged = Wall(c.x, c.y, c.angle, 3000, kObjSelected);
        LIST contacts;
        std::memset(static_cast<void*>(&contacts), 0, sizeof contacts);
        contacts.Create(4, int(sizeof(SYNCPT)));
        orvex::GetObjectSyncPoints(s, fixed, kSyncAllTypes, nullptr, 0, &contacts);
        orvex::SnapSelectionToContact(s, kObjSelected, dragged, &contacts);
        contacts.Destroy();
        EXPECT_NEAR(std::remainder(O(dragged).angle - c.turned, 2 * kPi), 0.0, 1e-9);
        EXPECT_EQ(+O(dragged).pos.x, c.endX);
        EXPECT_EQ(+O(dragged).pos.y, c.endY);
    }
}

TEST_F(CollisionTest, APushThatLeavesTheSelectionTouchingBeepsOnce) {
    struct Case {
        const char* what;
        int32_t receiverX; // where the obstacle takes the unit's first corner
        int beeps;
    };
    const Case cases[] = {
        // The push could not free it: it goes back where it was released, and is told.
        {"still 10 into the obstacle", 2590, 1},
        {"docked against it", 2600, 1},
        {"3 units away, within the 4 of the beep", 2603, 1},
        {"5 units away", 2605, 0},
        {"20 units away", 2620, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
        platform::ui::ClearEvents();
        // A fridge 600 x 560 in the way, which the moved one overlaps by 100; the second one
        // moved ends as far from another fridge as the first from the obstacle.
        const int obstacle = Article("FRIGO", 2000, 0);
        const int beside = Article("FRIGO", 2 * c.receiverX - 1400, 0);
        SYNCPT end0{}, end1{};
        end0.Init(c.receiverX, 0, 0, kSyncReceiverEnd0, 0, obstacle);
        end1.Init(2000, 0, 0, kSyncReceiverEnd1, 0, obstacle);
        SetSyncPoints(obstacle, {end0, end1});
        SetSyncPoints(beside, {});
        const int moved = Article("FRIGO", 2500, 10, 0, kObjSelected);
        const int second = Article("FRIGO", 3100, 10, 0, kObjSelected);
        GiveCornerAnchors(moved);
        GiveCornerAnchors(second);
        orvex::TreatSelCrash(s, 0);
        const bool stillIn = c.receiverX < 2600;
        EXPECT_EQ(+O(moved).pos.x, stillIn ? 2500 : c.receiverX);
        EXPECT_EQ(+O(moved).pos.y, stillIn ? 10 : 0);
        EXPECT_EQ(+O(second).pos.x, stillIn ? 3100 : c.receiverX + 600)
            << "the selection moves as one";
        const platform::ui::Event* told =
            platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
        EXPECT_EQ(told != nullptr && told->text.find("chevauche") != std::string::npos, stillIn);
        EXPECT_EQ(Beeps(), c.beeps);
        if (c.beeps) {
            EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::Beep)->style, 0u);
        }
        EXPECT_EQ(Marked(), 0);
    }
}

TEST_F(CollisionTest, AnObjectOverlappingAWallIsPutFlatAgainstItsFace) {
    Wall(0, 0, 0, 3000);
    const int unit = Article("FRIGO", 1000, 100, 0.1, kObjSelected);
    orvex::TreatSelCrash(s, 0);
    EXPECT_NEAR(+O(unit).angle, 0.0, 1e-9);
    EXPECT_EQ(PlanRect(unit).ymin, 200);

    // Nothing touched: nothing moves and nothing beeps.
    platform::ui::ClearEvents();
    O(unit).pos.y = 900;
    orvex::UpdateObject(s, unit, 0);
    orvex::TreatSelCrash(s, 0);
    EXPECT_EQ(+O(unit).pos.y, 900);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(CollisionTest, PutAgainstOneWallTheSelectionSlidesOnToTheNextItTouches) {
    Wall(0, 0, 0, 3000);                                           // x 0..3000, y 0..200
    Wall(0, 300, kPi / 2, 1000);                                   // x -200..0, y 300..1300
    const int unit = Article("FRIGO", -100, 100, 0, kObjSelected); // into both
    orvex::TreatSelCrash(s, 0);
    const RECT2D r = PlanRect(unit);
    EXPECT_NEAR(+O(unit).angle, 0.0, 1e-9);
    EXPECT_EQ(r.xmin, 0) << "slid along its own axis out of the second wall";
    EXPECT_EQ(r.ymin, 200) << "against the first wall's face";
    EXPECT_EQ(Marked(), 0);
}

TEST_F(CollisionTest, WithControlHeldInPlanOnlyWallContactsAreTreated) {
    const int obstacle = Article("FRIGO", 2000, 0);
    SetSyncPoints(obstacle, {Sync(2600, 0, 0, kSyncReceiverEnd0, obstacle),
                             Sync(2000, 0, 0, kSyncReceiverEnd1, obstacle)});
    const int moved = Article("FRIGO", 2500, 10, 0, kObjSelected);
    GiveCornerAnchors(moved);
    orvex::TreatSelCrash(s, 1);
    EXPECT_EQ(+O(moved).pos.x, 2500) << "an object in the way is left to the user";
    orvex::TreatSelCrash(s, 0);
    EXPECT_EQ(+O(moved).pos.x, 2600);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(CollisionTest, AnObjectWithAPendingGapIsPutFromTheWallsEndNotSnapped) {
    Wall(0, 0, 0, 3000);
    // Over the wall's end, whose end point it covers; 100 to keep from the wall's end.
    const int unit = Article("FRIGO", 2700, -50, 0, kObjSelected);
    O(unit).setDistanceStart = 100;
    orvex::TreatSelCrash(s, 0);
    EXPECT_EQ(+O(unit).pos.x, 3000 - 100 - 600);
    EXPECT_EQ(+O(unit).pos.y, 200);
    EXPECT_EQ(+O(unit).setDistanceStart, -1) << "the gap is used once";
    EXPECT_EQ(Marked(), 0);
}

// An article released half into another is pushed out of it, flush beside it, and nothing is
// said; an article hidden by its layer or absent is not in its way: the released
// one stays where it was put, and is not told of an overlap with what the designer does not
// see; wherever the kitchen lies in the plan.
TEST_F(CollisionTest, OnlyArticlesThatAreThereStandInTheWay) {
    struct Case {
        const char* what;
        uint32_t state;
        uint32_t flags2;
        int32_t landsAt; // x from the room's corner
    };
    const Case cases[] = {
        {"shown", 0, 0, 2600},
        {"hidden by its layer", kObjHiddenByLayer, 0, 2300},
        {"removed by a finish choice", kObjRemovedByChoice, 0, 2300},
        {"absent", 0, kObj2Absent, 2300},
        {"absent from below", 0, kObj2AbsentUnder, 2300},
    };
    const POINT2D rooms[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    for (const POINT2D& room : rooms)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.what << " in a room at " << room.x << "," << room.y);
            while (s->GetObjectNb() > 0)
                s->RemoveObject(s->GetObjectNb() - 1);
            const int other = Article("FRIGO", room.x + 2000, room.y, 0, c.state);
            O(other).flags2 |= c.flags2;
            const int moved = Article("FRIGO", room.x + 2300, room.y, 0, kObjSelected);
            orvex::ClearMessageBoxLog();
            orvex::TreatSelCrash(s, 0);
            EXPECT_EQ(+O(moved).pos.x, room.x + c.landsAt);
            EXPECT_EQ(+O(moved).pos.y, room.y);
            EXPECT_TRUE(orvex::MessageBoxLog().empty()) << orvex::MessageBoxLog().front().text;
            EXPECT_EQ(Marked(), 0);
        }
    orvex::ClearMessageBoxLog();
}

// ---------------------------------------------------------------------------------------
// Elevation

TEST_F(CollisionTest, InElevationASelectionHalfOffTheViewedWallMovesBackOntoIt) {
    LookAlongY();
    Wall(0, 0, 0, 3000);
    const int unit = Article("FRIGO", 2700, 300, 0, kObjSelected); // x 2700..3300
    POINT2D shift{};
    ASSERT_EQ(orvex::GetSelectionWallShift(s, kObjSelected, &shift), 1);
    EXPECT_EQ(shift.x, -300);
    EXPECT_EQ(shift.y, 0);

    orvex::TreatSelCrash(s, 1);
    EXPECT_EQ(+O(unit).pos.x, 2700) << "with Control held nothing happens in elevation";
    orvex::TreatSelCrash(s, 0);
    EXPECT_EQ(+O(unit).pos.x, 2400);
    EXPECT_EQ(orvex::GetSelectionWallShift(s, kObjSelected, &shift), 0) << "now on the face";
    EXPECT_EQ(Marked(), 0);
}

TEST_F(CollisionTest, OnlyPresentWallsFacingTheViewHoldTheSelection) {
    LookAlongY();
    struct Case {
        const char* what;
        double angle;
        uint32_t flags2;
        int expected;
    };
    const Case cases[] = {
        {"facing", 0.0, 0, 1},
        {"facing from behind", kPi, 0, 1},
        {"within a degree", 0.017, 0, 1},
        {"two degrees off", 0.035, 0, 0},
        {"absent", 0.0, kObj2Absent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
        // From behind the wall starts at its far end and runs back.
        const int32_t start = std::cos(c.angle) < 0 ? 3000 : 0;
        const int wall = Wall(start, 0, c.angle, 3000);
        O(wall).flags2 |= c.flags2;
        Article("FRIGO", 2700, 300, 0, kObjSelected);
        POINT2D shift{1, 1};
        EXPECT_EQ(orvex::GetSelectionWallShift(s, kObjSelected, &shift), c.expected);
        if (!c.expected) {
            EXPECT_EQ(shift.x, 0);
            EXPECT_EQ(shift.y, 0);
        }
    }
    // Nothing crashable in the selection: no shift.
    s->SelectAllObjects(kObjSelected, 0);
    POINT2D shift{};
    EXPECT_EQ(orvex::GetSelectionWallShift(s, kObjSelected, &shift), 0);
}

TEST_F(CollisionTest, TheShortestShiftOverTheWallsItOverrunsWins) {
    LookAlongY();
    Wall(0, 0, 0, 3000);                          // view x 0..3000
    Wall(3100, 0, 0, 3000);                       // view x 3100..6100
    Article("FRIGO", 2900, 300, 0, kObjSelected); // 2900..3500: 500 over one, 200 over the other
    POINT2D shift{};
    ASSERT_EQ(orvex::GetSelectionWallShift(s, kObjSelected, &shift), 1);
    EXPECT_EQ(shift.x, 200);
    EXPECT_EQ(shift.y, 0);
    // Off the wall in height too: a hanging unit above the wall's top comes down.
    s->SelectAllObjects(kObjSelected, 0);
    const int high = Article("MH1P040", 500, 300, 0, kObjSelected);
    O(high).pos.z = 2800; // 2080..2800, the wall ends at 2500
    orvex::UpdateObject(s, high, 0);
    ASSERT_EQ(orvex::GetSelectionWallShift(s, kObjSelected, &shift), 1);
    EXPECT_EQ(shift.x, 0);
    EXPECT_EQ(shift.y, -300);
}

TEST_F(CollisionTest, InElevationTheSelectionIsPushedOutOfWhatItCrashesInto) {
    LookAlongY();
    const int obstacle = Article("FRIGO", 2000, 0);
    const int moved = Article("FRIGO", 2500, 10, 0, kObjSelected); // 100 into it in the view
    orvex::TreatSelCrash(s, 0);
    EXPECT_EQ(+O(moved).pos.x, 2600);
    EXPECT_EQ(+O(moved).pos.y, 10) << "moved in the plane of the view only";
    EXPECT_EQ(+O(moved).pos.z, 100);
    EXPECT_EQ(+O(obstacle).pos.x, 2000);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(CollisionTest, TilesSnapOntoOverlappingTilesTurningAboutTheirRectangleWithAFreeCamera) {
    // As the elevation shows them: the moved tile has a small face, 20 wide and 40 high, with
    // its bottom-left corner at the view's (0, 0), and an outline drawn as a polyline, which
    // offers no sync points but widens its rectangle; the other tile's face, 1,000 square,
    // has the same bottom-left corner. Every corner of a face gives sync points along its
    // edges, both ways. At the shared corner no partner has the anchor's own angle: the
    // partners there are turned, by a quarter at least. Turned about a centre at that corner
    // they cost nothing; about a far centre they land far, and the nearest partner without a
    // turn wins: the moved face's bottom-right corner onto the shared one, 20 along.
    struct Case {
        const char* what;
        int32_t rectX; // the moved tile's outline in the 3D store, 200 wide
        bool slides;
    };
    const Case cases[] = {
        {"rectangle about the anchor: the turned partner in place wins", -100, false},
        {"rectangle far away: the partner without a turn wins", 4900, true},
    };
    auto square = [](int32_t x, int32_t y, int32_t w, int32_t d) {
        return std::vector<POINT2D>{{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
        LookAlongY();
        s->options2 &= ~uint32_t(0x400 | 0x800); // the elevation camera is a free one
        const int moved = Tile(kObjSelected);
        const int other = Tile(0);
        const std::vector<POINT3D> corner{{0, 0, 0, 0}};
        std::vector<POINT2D> outline = square(c.rectX, -100, 200, 200);
        outline.push_back(outline.front());
        ASSERT_EQ(realentries::AddSeenPart(s->store3D, moved, primkind::kPolyline, outline, corner),
                  1);
        ASSERT_EQ(realentries::AddSeenPart(s->store3D, moved, primkind::kPolygon,
                                           square(0, 0, 20, 40), corner),
                  1);
        ASSERT_EQ(realentries::AddSeenPart(s->store3D, other, primkind::kPolygon,
                                           square(0, 0, 1000, 1000), corner),
                  1);
        const OBJECT before = O(moved);
        orvex::TreatSelCrash(s, 0);
        const OBJECT& after = O(moved);
        if (c.slides) {
            EXPECT_EQ(after.pos.x - before.pos.x, -20);
            EXPECT_EQ(+after.pos.z, +before.pos.z);
            EXPECT_EQ(+after.angle, +before.angle);
        } else {
            // A tile takes the tilt in the plane of its path as its own angle.
            EXPECT_NEAR(std::fabs(std::remainder(after.angle - before.angle, 2 * kPi)), kPi / 2,
                        1e-9);
            EXPECT_NE(after.pos.x - before.pos.x, -20) << "not the slide";
        }
        EXPECT_EQ(+O(other).pos.x, 0) << "the other tile stays";
        EXPECT_EQ(Marked(), 0);
    }
}

} // namespace
