// Object lookup by rank, id and order through the process-wide caches, and the walks along
// parent and host links, cycles read from a file included.
#include "tests/engine/scene/scene_test_util.h"

namespace {

// Checks how a scene finds objects by rank, id, order, number and reference, and how it follows
// parent and host links. Fill adds objects whose ids start at 100, so an id is not mistaken for a
// rank or an order, and O gives the record of a rank for direct editing. Tests write links, states
// and orders straight into the records, as if read from a file, without telling the scene. Because
// the lookup caches are shared by the process, tests also mix lookups with removals and with a
// second scene, where a remembered rank may name another object.
class SceneLookup : public SceneTest {
  protected:
    // n objects with ids 100, 101 ...
    void Fill(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(AddTestObject(s, 100 + i), i);
    }
    OBJECT* O(int rank) { return s->UseObject(rank); }
};

// A search that finds nothing answers -1 where it gives a number and nullptr where it gives a
// record.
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
    // The orders change behind the scene's back, so order 3 must now lead to rank 0 and order 0 to
    // rank 1.
    for (int i = 0; i < 4; ++i)
        O(i)->order = orders[i];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->GetObjectRankFromOrder(orders[i]), i);
    EXPECT_EQ(s->GetObjectRankFromOrder(4), -1);
}

TEST_F(SceneLookup, RemovingTheObjectAtTheCachedRankLeavesLookupsRight) {
    Fill(4);
    // These two lookups leave rank 2 in the caches before the object there is removed.
    ASSERT_EQ(s->GetObjectRankFromId(102), 2);
    ASSERT_EQ(s->GetObjectRankFromOrder(2), 2);
    RemoveTestObject(s, 2);
    EXPECT_EQ(s->GetObjectRankFromId(102), -1);
    // Object 103 moves down from rank 3 to rank 2 and its order follows, so the remembered rank is
    // valid but names another object.
    EXPECT_EQ(s->GetObjectRankFromId(103), 2);
    EXPECT_EQ(s->GetObjectRankFromOrder(2), 2);
    EXPECT_EQ(s->GetObjectIdFromOrder(2), 103);
    RemoveTestObject(s, 2);
    RemoveTestObject(s, 1);
    EXPECT_EQ(s->GetObjectRankFromOrder(2), -1); // the cached rank is now past the end
    EXPECT_EQ(s->GetObjectRankFromId(100), 0);
}

// Both scenes use ranks 0 to 2 with different ids. After 202 is found at rank 2 of the other
// scene, the same rank in this one holds 102, so a remembered rank must be compared with the id
// before it is used.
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

// The search steps down over objects that are hidden by layer, deleted or not in the view mode,
// and answers -1 when none is left. From 3, with 2 hidden and 1 deleted, it reaches 0.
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

// Links are ranks, and one that names no object counts as no link. The parent lookup takes a rank
// or a record.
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
    // Parent 9 names no object, so the answer is -1 and not the stored 9.
    O(4)->state = kObjComponent;
    EXPECT_EQ(s->GetObjectHostOrParentRank(4), -1);
    EXPECT_EQ(s->GetObjectHostOrParentRank(7), -1);
}

TEST_F(SceneLookup, CyclesReadFromAFileCountAsNoParent) {
    Fill(3);
    // A ring 0 -> 1 -> 2 -> 0. Starting at 0, the climb meets 2 before the ring closes, so the
    // answer is still 1.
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
    // The starting value differs from the expected one, so the call must have written the 1.
    int32_t out = 5;
    EXPECT_EQ(s->GetConstituantParent(0, &out), -1);
    EXPECT_EQ(out, 1);
}

// The climb passes over intermediates and accepts the option at the top; with a part there
// instead, the result is -1. The output is 1 in both cases and -1 only when the starting object is
// not catalogued.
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

// Absence passes down the parent chain: marking 0 makes its grandchild 2 absent as well.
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
    // Object 0 is skipped as deleted and object 1 as not numbered, which leaves rank 2 for number
    // 7.
    O(0)->state = kObjNumbered | kObjDeleted;
    O(1)->state = 0; // not a numbered article
    EXPECT_EQ(s->GetObjectByNumber(7), 2);
    EXPECT_EQ(s->GetObjectByNumber(8), -1);
    EXPECT_EQ(s->GetObjectRankFromReference("REF0"), 2);
    // The reference search ignores case and passes over deleted objects, but does not ask for a
    // numbered one, so rank 1 is found. A mere beginning such as "Ref" does not match.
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
    // AddItem gets no length, so the array must be as long as an item of the list. The first byte
    // marks the record for the check below.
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
    // Object 0 has no state bits set, so even a full mask gives 0.
    EXPECT_EQ(s->IsObjectSelected(0, 0xFFFFFFFF), 0);
    EXPECT_EQ(s->IsObjectSelected(5, kObjSelected), 0);
}

} // namespace
