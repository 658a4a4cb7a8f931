// Object lookup by rank, id and order through the process-wide caches, and the walks along
// parent and host links, cycles read from a file included.
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/base/measureunit.h"
#include "engine/model/scene/object_geometry.h"
#include "tests/engine/geometry/geometry_test_util.h"

#include <cmath>
#include <vector>

namespace {

class SceneLookup : public SceneTest {
  protected:
    // n objects with ids 100, 101 ...
    void Fill(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(AddTestObject(s, 100 + i), i);
    }
    OBJECT* O(int rank) { return s->UseObject(rank); }
};

TEST_F(SceneLookup, IdsOrdersAndRanks) {
    Fill(5);
    for (int rank : {-1, 5, 1000})
        EXPECT_EQ(s->GetObjectIdFromRank(rank), -1) << rank;
    EXPECT_EQ(s->GetObjectIdFromRank(0), 100);
    EXPECT_EQ(s->GetObjectIdFromRank(4), 104);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s->GetObjectRankFromId(100 + i), i);
        EXPECT_EQ(s->GetObjectRankFromOrder(i), i);
        EXPECT_EQ(s->GetObjectIdFromOrder(i), 100 + i);
        EXPECT_EQ(s->UseObjectFromId(100 + i), O(i));
        EXPECT_EQ(s->UseObjectFromOrder(i), O(i));
    }
    EXPECT_EQ(s->GetObjectRankFromId(99), -1);
    EXPECT_EQ(s->GetObjectRankFromOrder(5), -1);
    EXPECT_EQ(s->GetObjectRankFromOrder(-1), -1);
    EXPECT_EQ(s->GetObjectIdFromOrder(9), -1);
    EXPECT_EQ(s->UseObjectFromId(7), nullptr);
    EXPECT_EQ(s->UseObjectFromOrder(-5), nullptr);
    // Any order of lookups gives the same answers, whatever the caches hold.
    for (int i : {3, 3, 4, 0, 2, 1, 4, 4, 0})
        EXPECT_EQ(s->GetObjectRankFromId(100 + i), i);
}

TEST_F(SceneLookup, OrdersDifferentFromRanks) {
    Fill(4);
    // Orders read from a file need not follow the ranks.
    const int32_t orders[] = {3, 0, 2, 1};
    for (int i = 0; i < 4; ++i)
        O(i)->order = orders[i];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->GetObjectRankFromOrder(orders[i]), i);
    EXPECT_EQ(s->GetObjectRankFromOrder(4), -1);
}

TEST_F(SceneLookup, RemovingTheObjectAtTheCachedRankLeavesLookupsRight) {
    Fill(4);
    ASSERT_EQ(s->GetObjectRankFromId(102), 2);
    ASSERT_EQ(s->GetObjectRankFromOrder(2), 2);
    RemoveTestObject(s, 2);
    EXPECT_EQ(s->GetObjectRankFromId(102), -1);
    EXPECT_EQ(s->GetObjectRankFromId(103), 2);
    EXPECT_EQ(s->GetObjectRankFromOrder(2), 2);
    EXPECT_EQ(s->GetObjectIdFromOrder(2), 103);
    RemoveTestObject(s, 2);
    RemoveTestObject(s, 1);
    EXPECT_EQ(s->GetObjectRankFromOrder(2), -1); // the cached rank is now past the end
    EXPECT_EQ(s->GetObjectRankFromId(100), 0);
}

TEST_F(SceneLookup, CachesAreSharedBetweenScenes) {
    Fill(3);
    SCENE* other = NewTestScene();
    for (int i = 0; i < 3; ++i)
        AddTestObject(other, 200 + i);
    EXPECT_EQ(s->GetObjectRankFromId(102), 2);
    EXPECT_EQ(other->GetObjectRankFromId(202), 2);
    EXPECT_EQ(s->GetObjectRankFromId(202), -1);
    EXPECT_EQ(other->GetObjectRankFromId(100), -1);
    EXPECT_EQ(other->GetObjectRankFromId(200), 0);
    FreeTestScene(other);
}

TEST_F(SceneLookup, PreviousObjectSkipsExcludedOnes) {
    Fill(5);
    EXPECT_EQ(s->GetPreviousObject(0), -1);
    EXPECT_EQ(s->GetPreviousObject(3), 2);
    O(2)->state = kObjHiddenByLayer;
    O(1)->state = kObjDeleted;
    EXPECT_EQ(s->GetPreviousObject(3), 0);
    O(0)->state = kObjNotInViewMode;
    EXPECT_EQ(s->GetPreviousObject(3), -1);
    O(3)->state = kObjSelected | kObjWorkMark; // not excluding bits
    EXPECT_EQ(s->GetPreviousObject(4), 3);
    EXPECT_EQ(s->GetPreviousObject(-3), -1);
    EXPECT_EQ(s->GetPreviousObject(100), -1); // order 99 names no object
}

TEST_F(SceneLookup, ParentsAndHosts) {
    Fill(5);
    O(1)->parent = 0;
    O(2)->parent = 1;
    O(3)->host = 0;
    O(4)->parent = 9; // names no object
    EXPECT_EQ(s->UseObjectParent(2), O(1));
    EXPECT_EQ(s->UseObjectParent(O(1)), O(0));
    EXPECT_EQ(s->UseObjectParent(0), nullptr);
    EXPECT_EQ(s->UseObjectParent(4), nullptr);
    EXPECT_EQ(s->UseObjectHost(3), O(0));
    EXPECT_EQ(s->UseObjectHost(2), nullptr);
    EXPECT_EQ(s->UseObjectHost(nullptr), nullptr);
    EXPECT_EQ(s->UseObjectParent(-1), nullptr);

    EXPECT_EQ(s->IsObjectDescendantOf(2, 0), 1);
    EXPECT_EQ(s->IsObjectDescendantOf(2, 1), 1);
    EXPECT_EQ(s->IsObjectDescendantOf(0, 2), 0);
    EXPECT_EQ(s->IsObjectDescendantOf(3, 0), 0); // a host is no parent
    EXPECT_EQ(s->IsObjectDescendantOf(4, 0), 0);

    // Host or parent: a constituent with a parent goes to its parent, anything else to its host.
    EXPECT_EQ(s->GetObjectHostOrParentRank(3), 0);
    EXPECT_EQ(s->GetObjectHostOrParentRank(2), -1); // not a constituent: host -1
    O(2)->state = kObjComponent;
    EXPECT_EQ(s->GetObjectHostOrParentRank(2), 1);
    O(4)->state = kObjComponent;
    EXPECT_EQ(s->GetObjectHostOrParentRank(4), -1);
    EXPECT_EQ(s->GetObjectHostOrParentRank(7), -1);
}

TEST_F(SceneLookup, CyclesReadFromAFileCountAsNoParent) {
    Fill(3);
    O(0)->parent = 1;
    O(1)->parent = 2;
    O(2)->parent = 0;
    EXPECT_EQ(s->IsObjectDescendantOf(0, 2), 1);
    O(2)->parent = 1; // 1 -> 2 -> 1 ...
    EXPECT_EQ(s->IsObjectDescendantOf(1, 0), 0);
    O(1)->parent = 1; // its own parent
    EXPECT_EQ(s->IsObjectDescendantOf(1, 0), 0);
    EXPECT_EQ(s->IsObjectRecursivelyAbsent(1), 0);
    for (int i = 0; i < 3; ++i)
        O(i)->state = kObjCatalogued;
    for (int i = 0; i < 3; ++i)
        O(i)->compType = COMPTYPE_INTERMEDIATE;
    int32_t out = 5;
    EXPECT_EQ(s->GetConstituantParent(0, &out), -1);
    EXPECT_EQ(out, 1);
}

TEST_F(SceneLookup, ConstituentParentClimbsIntermediates) {
    Fill(4);
    // 3 -> 2 (intermediate) -> 1 (intermediate) -> 0 (option)
    for (int i = 0; i < 4; ++i)
        O(i)->state = kObjCatalogued;
    O(3)->parent = 2;
    O(2)->parent = 1;
    O(1)->parent = 0;
    O(2)->compType = COMPTYPE_INTERMEDIATE;
    O(1)->compType = COMPTYPE_INTERMEDIATE;
    O(0)->compType = COMPTYPE_OPTION;
    int32_t out = 9;
    EXPECT_EQ(s->GetConstituantParent(3, &out), 0);
    EXPECT_EQ(out, 1);
    O(0)->compType = COMPTYPE_PART;
    EXPECT_EQ(s->GetConstituantParent(3, &out), -1);
    EXPECT_EQ(out, 1);
    O(2)->state = 0; // a non-catalogued object stops the climb at once
    EXPECT_EQ(s->GetConstituantParent(2, &out), -1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(s->GetConstituantParent(-1, nullptr), -1);
}

TEST_F(SceneLookup, RecursiveAbsence) {
    Fill(3);
    O(2)->parent = 1;
    O(1)->parent = 0;
    EXPECT_EQ(s->IsObjectRecursivelyAbsent(2), 0);
    O(0)->state = kObjRemovedByChoice;
    EXPECT_EQ(s->IsObjectRecursivelyAbsent(2), 1);
    EXPECT_EQ(s->IsObjectRecursivelyAbsent(0), 1);
    EXPECT_EQ(s->IsObjectRecursivelyAbsent(3), 0);
    EXPECT_EQ(s->IsObjectRecursivelyAbsent(-1), 0);
}

TEST_F(SceneLookup, NumberAndReferenceSearches) {
    Fill(4);
    for (int i = 0; i < 4; ++i) {
        O(i)->state = kObjNumbered;
        O(i)->number = 7;
        std::snprintf(O(i)->reference, sizeof O(i)->reference, "Ref%d", i % 2);
    }
    O(0)->state = kObjNumbered | kObjDeleted;
    O(1)->state = 0; // not a numbered article
    EXPECT_EQ(s->GetObjectByNumber(7), 2);
    EXPECT_EQ(s->GetObjectByNumber(8), -1);
    EXPECT_EQ(s->GetObjectRankFromReference("REF0"), 2);
    EXPECT_EQ(s->GetObjectRankFromReference("ref1"), 1);
    EXPECT_EQ(s->GetObjectRankFromReference("Ref"), -1);
    EXPECT_EQ(s->GetObjectRankFromReference(nullptr), -1);
    // A reference filling its 32 bytes is compared within them.
    std::memset(O(3)->reference, 'R', sizeof O(3)->reference);
    O(1)->state = kObjDeleted;
    EXPECT_EQ(s->GetObjectRankFromReference(std::string(32, 'r').c_str()), 3);
}

TEST_F(SceneLookup, GenericHeadingAndSelection) {
    Fill(2);
    uint8_t generic[136] = {42};
    ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(generic));
    O(0)->generic = 0;
    O(1)->generic = 1;
    EXPECT_EQ(static_cast<uint8_t*>(s->UseObjectGeneric(0))[0], 42);
    EXPECT_EQ(s->UseObjectGeneric(1), nullptr);
    EXPECT_EQ(s->UseObjectHeading(0), nullptr); // -1
    uint8_t heading[148] = {};
    ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(heading));
    O(1)->heading = 0;
    EXPECT_NE(s->UseObjectHeading(1), nullptr);
    O(1)->state = kObjSelected | kObjTempMark;
    EXPECT_EQ(s->IsObjectSelected(1, kObjSelected), 1);
    EXPECT_EQ(s->IsObjectSelected(1, kObjWorkMark), 0);
    EXPECT_EQ(s->IsObjectSelected(0, 0xFFFFFFFF), 0);
    EXPECT_EQ(s->IsObjectSelected(5, kObjSelected), 0);
}

// ---- geometric tests ----

class SceneGeometry : public SceneLookup {
  protected:
    // A box object of the given kind at (x, y), plan angle a, sizes in scene units.
    int AddBox(int id, uint8_t kind, int32_t x, int32_t y, double a, int32_t w, int32_t d,
               int32_t h) {
        int r = AddTestObject(s, id);
        OBJECT* o = O(r);
        o->kind = kind;
        o->pos = {x, y, 0, 0};
        o->angle = a;
        o->size = {w, d, h, 0};
        return r;
    }
    static OBJECTZONE Zone(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return {0, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    }
};

TEST_F(SceneGeometry, TopAndBottomFollowTheAltitudeType) {
    int r = AddBox(1, OBJTYPE_STANDARD, 0, 0, 0, 600, 580, 720);
    O(r)->pos.z = 100;
    int32_t top = 0, bottom = 0;
    EXPECT_EQ(s->GetObjectTopBottom(r, &top, &bottom), 720);
    EXPECT_EQ(top, 820);
    EXPECT_EQ(bottom, 100);
    O(r)->altitudeType = 1; // hanging under its altitude
    EXPECT_EQ(s->GetObjectTopBottom(r, &top, nullptr), 720);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(s->GetObjectTopBottom(r, nullptr, &bottom), 720);
    EXPECT_EQ(bottom, -620);
    // An own unit other than the scene's: the height is converted.
    const MEASUREUNIT* own = MEASUREUNIT_UseFromRank(1);
    const MEASUREUNIT* scene = MEASUREUNIT_UseFromRank(0);
    ASSERT_TRUE(own && scene);
    O(r)->unit = 1;
    O(r)->displayUnit = 0;
    EXPECT_EQ(s->GetObjectTopBottom(r, nullptr, nullptr),
              int32_t(std::lround(720 * own->mmPerStep / scene->mmPerStep)));
    EXPECT_EQ(s->GetObjectTopBottom(9, &top, &bottom), 0);
}

TEST_F(SceneGeometry, PutPositionOfBothForms) {
    int r = AddBox(1, OBJTYPE_STANDARD, 1000, 500, M_PI / 2, 600, 580, 720);
    POINT3D p;
    double a = 0;
    O(r)->GetPutPos(0, &p, &a);
    EXPECT_EQ(p, (POINT3D{1000, 500, 0, 0}));
    EXPECT_DOUBLE_EQ(a, M_PI / 2);
    O(r)->GetPutPos(1, &p, &a);
    EXPECT_EQ(p, (POINT3D{1000, 1100, 0, 0}));
    EXPECT_DOUBLE_EQ(a, 1.5 * M_PI);
    // Stored reversed: the normal form is found back.
    O(r)->state = kObjReversed;
    O(r)->pos = {1000, 1100, 0, 0};
    O(r)->angle = 1.5 * M_PI;
    O(r)->GetPutPos(0, &p, &a);
    EXPECT_EQ(p, (POINT3D{1000, 500, 0, 0}));
    EXPECT_NEAR(a, M_PI / 2, 1e-12);
}

TEST_F(SceneGeometry, ReferencePointInZones) {
    // Width 600 along x: the reference point is the middle of the two put positions (300, 0).
    int r = AddBox(1, OBJTYPE_STANDARD, 0, 0, 0, 600, 580, 720);
    const OBJECTZONE inside = Zone(0, -10, 400, 10), border = Zone(300, 0, 500, 100),
                     away = Zone(301, -10, 500, 10);
    EXPECT_EQ(s->IsObjectInZones(r, &inside, 1), 1);
    EXPECT_EQ(s->IsObjectInZones(r, &border, 1), 1);
    EXPECT_EQ(s->IsObjectInZones(r, &away, 1), 0);
    const OBJECTZONE two[2] = {away, inside};
    EXPECT_EQ(s->IsObjectInZones(r, two, 2), 1);
    EXPECT_EQ(s->IsObjectInZones(r, two, 0), 0);
    EXPECT_EQ(s->IsObjectInZones(r, nullptr, 1), 0);
    O(r)->drawing3D = -1; // without a drawing an object is in no zone
    EXPECT_EQ(s->IsObjectInZones(r, &inside, 1), 0);
    // Odd sums are halved toward zero.
    int n = AddBox(2, OBJTYPE_STANDARD, -1, -1, 0, 0, 10, 10);
    const OBJECTZONE corner = Zone(0, 0, 10, 10), corner2 = Zone(-5, -5, -1, -1);
    EXPECT_EQ(s->IsObjectInZones(n, &corner, 1), 0);
    EXPECT_EQ(s->IsObjectInZones(n, &corner2, 1), 1);
}

TEST_F(SceneGeometry, PathObjectsInZonesUseTheirOwnPath) {
    int plan = AddBox(1, OBJTYPE_PLAN, 0, 0, 0, 10, 10, 10);
    int run = AddBox(2, OBJTYPE_LINEAR, 0, 0, 0, 10, 10, 10);
    const OBJECTZONE zone = Zone(0, 0, 1000, 100);
    POINT3D pts[3] = {{10, 10, 0, 0}, {5000, 5000, 0, 0}, {900, 50, 0, 0}};
    ASSERT_TRUE(s->SetObjectExtraData(plan, 0, pts, 3));
    EXPECT_EQ(s->IsObjectInZones(plan, &zone, 1), 0); // kind 4: never
    EXPECT_EQ(s->IsObjectInZones(run, &zone, 1), 0);  // no path
    ASSERT_TRUE(s->SetObjectExtraData(run, 0, pts, 1));
    EXPECT_EQ(s->IsObjectInZones(run, &zone, 1), 0); // one point: no run
    ASSERT_TRUE(s->SetObjectExtraData(run, 0, pts, 3));
    EXPECT_EQ(s->IsObjectInZones(run, &zone, 1), 1); // first and last inside
    // Both ends must lie in one zone: ends in two different zones are in none.
    const OBJECTZONE halves[2] = {Zone(0, 0, 500, 100), Zone(500, 0, 1000, 100)};
    EXPECT_EQ(s->IsObjectInZones(run, halves, 2), 0);
    pts[2].x = 400;
    ASSERT_TRUE(s->SetObjectExtraData(run, 0, pts, 3));
    EXPECT_EQ(s->IsObjectInZones(run, halves, 2), 1);
    pts[2].y = 101;
    ASSERT_TRUE(s->SetObjectExtraData(run, 0, pts, 3));
    EXPECT_EQ(s->IsObjectInZones(run, &zone, 1), 0);
    // A scene path at the object's rank does not stand in for its own path.
    auto* paths = reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters));
    POINT3D other[2] = {{1, 1, 0, 0}, {2, 2, 0, 0}};
    ASSERT_TRUE(paths->AddCluster(other, 2));
    ASSERT_TRUE(paths->AddCluster(other, 2));
    EXPECT_EQ(s->IsObjectInZones(run, &zone, 1), 0);
}

TEST_F(SceneGeometry, ObjectsAgainstAWall) {
    // A wall along x from (0, 0) to (3000, 0), 100 thick on the +y side: its front zone lies
    // on the -y side, out to the asked distance, 20 wider at both ends and 20 behind the face.
    int wall = AddBox(10, OBJTYPE_WALL, 0, 0, 0, 3000, 100, 2500);
    int near = AddBox(11, OBJTYPE_STANDARD, 500, -580, 0, 600, 580, 720);
    int far = AddBox(12, OBJTYPE_STANDARD, 500, -900, 0, 600, 580, 720);
    int behind = AddBox(13, OBJTYPE_STANDARD, 500, 300, 0, 600, 580, 720);
    int pastEnd = AddBox(14, OBJTYPE_STANDARD, 3000, -100, 0, 600, 580, 720);
    OBJECTZONE zone;
    ASSERT_EQ(O(wall)->GetFrontZone2D(&zone, 600, 20, 20), 1);
    EXPECT_EQ(s->IsObjectAgainstWall(near, wall, 600), 1);
    EXPECT_EQ(s->IsObjectAgainstWall(far, wall, 600), 0);
    EXPECT_EQ(s->IsObjectAgainstWall(far, wall, 900), 1);
    EXPECT_EQ(s->IsObjectAgainstWall(behind, wall, 600), 0);
    EXPECT_EQ(s->IsObjectAgainstWall(pastEnd, wall, 600), 0);
    EXPECT_EQ(s->IsObjectAgainstWall(near, near, 600), 1); // a cabinet has a front too
    int text = AddBox(15, OBJTYPE_TEXT, 0, 0, 0, 10, 10, 10);
    EXPECT_EQ(s->IsObjectAgainstWall(near, text, 600), 0); // no front: no zone
    EXPECT_EQ(s->IsObjectAgainstWall(near, 99, 600), 0);

    LSLONG ids;
    ids.Create(kLsLongStep, 4);
    ASSERT_EQ(s->GetObjectsAgainstWall(wall, 600, &ids), 1);
    // In rank order: the wall's own line and the small text at its start lie in the zone too.
    std::vector<int32_t> got;
    for (int i = 0; i < ids.count; ++i)
        got.push_back(*static_cast<int32_t*>(ids.UseItem(i)));
    EXPECT_EQ(got, (std::vector<int32_t>{10, 11, 15}));
    EXPECT_EQ(s->GetObjectsAgainstWall(text, 600, &ids), 0);
    ids.Destroy();

    EXPECT_EQ(s->GetWallOfObject(near, 600), 10);
    EXPECT_EQ(s->GetWallOfObject(far, 600), -1);
    EXPECT_EQ(s->GetWallOfObject(behind, 600), -1);
}

TEST_F(SceneGeometry, ObjectPathAsAScenePath) {
    int r = AddBox(1, OBJTYPE_PLAN, 0, 0, 0, 10, 10, 10);
    POINT3D ring[4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 100, 0, 0}, {0, 100, 0, 0}};
    EXPECT_EQ(s->IsObjectPathAScenePath(r), 0);
    ASSERT_TRUE(s->SetObjectExtraData(r, 0, ring, 4));
    EXPECT_EQ(s->IsObjectPathAScenePath(r), 0);
    auto* paths = reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters));
    POINT3D shifted[4] = {ring[2], ring[3], ring[0], ring[1]};
    POINT3D reversed[4] = {ring[3], ring[2], ring[1], ring[0]};
    ASSERT_TRUE(paths->AddCluster(reversed, 4));
    EXPECT_EQ(s->IsObjectPathAScenePath(r), 0); // the other way round is another ring
    ASSERT_TRUE(paths->AddCluster(shifted, 4));
    EXPECT_EQ(s->IsObjectPathAScenePath(r), 1);
    EXPECT_EQ(s->FindSamePath(ring, 4, 1), -1);
    EXPECT_EQ(s->FindSamePath(ring, 0, -1), -1);
    int32_t n = 0;
    s->currentPath = 1;
    EXPECT_EQ(s->UsePath(-2, &n), s->UsePath(1, nullptr));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(s->UsePath(2, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(SceneGeometry, ObjectInTheViewOfTheCamera) {
    int r = AddBox(1, OBJTYPE_STANDARD, -300, -300, 0, 600, 600, 600);
    s->store3D.perspective.Set(4000, 4000, 2500, 30, 20, 60);
    EXPECT_EQ(s->IsObjectInView(r), 1);
    // The stored camera is not changed by the test.
    OBSERVER before = s->store3D.perspective;
    s->IsObjectInView(r);
    EXPECT_EQ(std::memcmp(&before, &s->store3D.perspective, sizeof before), 0);
    EXPECT_EQ(s->IsObjectInView(7), 0);
    // A path object without points is not seen.
    int p = AddBox(2, OBJTYPE_PLAN, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(s->IsObjectInView(p), 0);
}

TEST_F(SceneGeometry, ListableObjectsUnderTheirObjectOver) {
    Fill(3);
    O(1)->host = 0;
    O(2)->parent = 0;
    O(2)->state = kObjComponent;
    LSRANKNB list;
    list.Create(23, 16);
    auto add = [&](int16_t rank) {
        uint8_t item[16] = {};
        std::memcpy(item, &rank, 2);
        ASSERT_TRUE(list.AddItem(item));
    };
    add(1);
    add(2);
    EXPECT_EQ(s->IsObjectListable(&list, 0), 1); // no hand-set heading
    O(1)->flags2 = 0x0800;
    O(2)->flags2 = 0x0800;
    EXPECT_EQ(s->IsObjectListable(&list, 0), 1); // its host is not listed
    add(0);
    EXPECT_EQ(s->GetObjectOverInRankNbList(1, &list), 0);
    EXPECT_EQ(s->IsObjectListable(&list, 0), 0);
    EXPECT_EQ(s->IsObjectListable(&list, 1), 0);
    EXPECT_EQ(s->IsObjectListable(&list, 2), 1);
    EXPECT_EQ(s->IsObjectListable(&list, 3), 0); // no such position
    EXPECT_EQ(s->GetObjectOverInRankNbList(0, &list), -1);
    // A host loop read from a file ends the climb.
    O(0)->host = 1;
    list.count = 1; // only object 1 listed
    EXPECT_EQ(s->GetObjectOverInRankNbList(1, &list), 1);
    O(0)->host = 0;
    EXPECT_EQ(s->GetObjectOverInRankNbList(1, &list), -1);
    list.Destroy();
}

} // namespace
