// Object removal, numbering and joins: deleting and undeleting, removal with its order and
// link shifts, numbers kept dense, wall joins and the ends of plan articles.
#include "demo_spool.h"
#include "scene_build_util.h"
#include "scene_test_util.h"

#include "engine/base/measureunit.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/geometry/primitive.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/heap.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kBase = 0; // "BAS": BAS1P (MB1P030 ... MB1P060 by 50), BAS2P
constexpr int kTops = 3; // "PLAN": PLANT, kind 5 (PT120 ... PT300 by 600)

class ObjectRemove : public DemoScene {
  protected:
    ObjectRemove() : DemoScene(true) {}

    OBJECT Article(int category, int block, int element) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", category, block, element, 0, 0), 1);
        return o;
    }
    static OBJECT System(int kind, int32_t width, int32_t depth) {
        OBJECT o;
        o.InitAsKind(kind, 0);
        o.size.x = width;
        o.size.y = depth;
        o.size.z = 2500;
        return o;
    }
    static OBJECT Wall(int32_t x, int32_t y, double degrees, int32_t length,
                       int32_t thickness = 100) {
        OBJECT o = System(OBJTYPE_WALL, length, thickness);
        o.pos.x = x;
        o.pos.y = y;
        o.angle = degrees * M_PI / 180;
        return o;
    }

    // Appends an object as placing leaves it: id, order, an empty extra-data cluster, a plan
    // entry with one primitive and a 3D entry with one part. Every entry carries the
    // object's id in its grey byte, so that a test can see which object an entry belongs to.
    int Put(OBJECT o) {
        const int rank = s->GetObjectNb();
        o.order = rank;
        o.id = 100 + rank;
        EXPECT_TRUE(s->UseMember(kMemberObjects)->AddItem(&o));
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        EXPECT_TRUE(keys->AddCluster(nullptr, 0));
        const uint8_t tag = uint8_t(o.id);
        // Plan entry: one primitive with its point cluster.
        SCENE2D& plan = s->store2D;
        EXPECT_EQ(plan.NewEntry(), 1);
        DRAWPRIM prim{};
        prim.type = primkind::kPolyline;
        EXPECT_TRUE(plan.layer0.AddItemInCluster(&prim, rank));
        const POINT2D pts[2] = {{o.pos.x, o.pos.y}, {o.pos.x + 1, o.pos.y}};
        EXPECT_TRUE(plan.points0.AddCluster(pts, 2));
        plan.SetEntriesStateAndColor(rank, 1, 0, tag, 0, 0);
        // 3D entry: one part, which is one entry of the 3D store, with its 3D points.
        SCENE2D& store = s->store3D;
        EXPECT_TRUE(store.parts.AddCluster(nullptr, 0));
        EXPECT_TRUE(store.partGroups.AddCluster(nullptr, 0));
        if (INTERACTIVITY* i = store.UseInteractivity()) {
            EXPECT_EQ(i->AppendEntry(), 1);
        }
        ENTRY3DPART part{};
        part.drawing = int16_t(o.id);
        EXPECT_TRUE(store.parts.AddItemInCluster(&part, rank));
        const int entry = store.GetEntryNb();
        EXPECT_EQ(store.NewEntry(), 1);
        EXPECT_TRUE(store.layer0.AddItemInCluster(&prim, entry));
        const POINT3D p3[2] = {{o.pos.x, o.pos.y, 0, 0}, {o.pos.x, o.pos.y, 1, 0}};
        EXPECT_TRUE(store.points3D0.AddCluster(p3, 2));
        EXPECT_TRUE(store.points0.AddCluster(pts, 2)); // its projection
        store.SetEntriesStateAndColor(entry, 1, 0, tag, 0, 0);
        return rank;
    }

    int Count3D() const { return s->store3D.parts.clusters.count; }
    // The id carried by the plan entry and by the part of the 3D entry at a rank.
    int PlanTag(int rank) const {
        return static_cast<const ENTRYSTATE*>(s->store2D.states.UseItem(rank))->grey;
    }
    int PartTag(int rank) const {
        int32_t n = 0;
        const auto* part = static_cast<const ENTRY3DPART*>(s->store3D.parts.UseCluster(rank, &n));
        return part && n > 0 ? part->drawing : -1;
    }
    uint8_t PlanBits(int rank) const {
        return static_cast<const ENTRYSTATE*>(s->store2D.states.UseItem(rank))->bits;
    }
    uint8_t PartBits(int rank) const {
        int32_t first = 0, n = 0;
        auto* d = static_cast<const INDEX*>(s->store3D.parts.clusters.UseItem(rank));
        first = d->first;
        n = d->count;
        EXPECT_EQ(n, 1);
        return static_cast<const ENTRYSTATE*>(s->store3D.states.UseItem(first))->bits;
    }
    // Object list, extra data and both stores hold one item per object.
    void ExpectInStep(int n) {
        EXPECT_EQ(s->GetObjectNb(), n);
        EXPECT_EQ(+reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->clusters.count,
                  n);
        EXPECT_EQ(s->store2D.GetEntryNb(), n);
        EXPECT_EQ(+s->store2D.points0.clusters.count, n);
        EXPECT_EQ(Count3D(), n);
        EXPECT_EQ(s->store3D.GetEntryNb(), n);
        EXPECT_EQ(+s->store3D.points3D0.clusters.count, n);
        EXPECT_EQ(+s->store3D.partGroups.clusters.count, n);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(+s->UseObject(i)->order, i);
            EXPECT_EQ(PlanTag(i), uint8_t(+s->UseObject(i)->id));
            EXPECT_EQ(PartTag(i), +s->UseObject(i)->id);
        }
    }
};

// ---------------------------------------------------------------------------------------
// Removal for good

TEST_F(ObjectRemove, RemovingObject3Of5ShiftsOrdersLinksExtraDataAndEntries) {
    for (int i = 0; i < 5; ++i)
        Put(Article(kBase, 0, i % 3));
    // Links of every kind to the removed order 3, to order 4 above it and to order 1 below.
    OBJECT* o0 = s->UseObject(0);
    o0->host = 3;
    o0->neighbour[0] = 4;
    o0->neighbour[1] = 1;
    OBJECT* o1 = s->UseObject(1);
    o1->parent = 3;
    o1->neighbour[1] = 3;
    OBJECT* o2 = s->UseObject(2);
    o2->neighbour[0] = 3;
    o2->host = 4;
    o2->parent = 1;
    OBJECT* o4 = s->UseObject(4);
    o4->parent = 3;
    o4->host = 1;
    const char comment[] = "dernier";
    ASSERT_EQ(s->SetObjectExtraData(4, 1, comment, sizeof comment), 1);
    ASSERT_EQ(s->SetObjectExtraData(3, 1, "x", 2), 1);

    EXPECT_EQ(s->RemoveObject(3), 1);

    ExpectInStep(4);
    EXPECT_EQ(+s->UseObject(3)->id, 104);
    o0 = s->UseObject(0);
    EXPECT_EQ(+o0->host, -1);
    EXPECT_EQ(+o0->neighbour[0], 3);
    EXPECT_EQ(+o0->neighbour[1], 1);
    EXPECT_EQ(+s->UseObject(1)->parent, -1);
    EXPECT_EQ(+s->UseObject(1)->neighbour[1], -1);
    EXPECT_EQ(+s->UseObject(2)->neighbour[0], -1);
    EXPECT_EQ(+s->UseObject(2)->host, 3);
    EXPECT_EQ(+s->UseObject(2)->parent, 1);
    EXPECT_EQ(+s->UseObject(3)->parent, -1);
    EXPECT_EQ(+s->UseObject(3)->host, 1);
    int32_t length = 0;
    const auto* kept = static_cast<const char*>(s->UseObjectExtraData(3, 1, &length));
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept, "dernier");
    EXPECT_EQ(s->GetObjectRankFromId(103), -1);
    EXPECT_EQ(s->GetObjectRankFromId(104), 3);
}

TEST_F(ObjectRemove, RemovalOfTheFirstAndLastObjectAndBadRanks) {
    for (int i = 0; i < 3; ++i)
        Put(Article(kBase, 0, 0));
    EXPECT_EQ(s->RemoveObject(-1), 0);
    EXPECT_EQ(s->RemoveObject(3), 0);
    ExpectInStep(3);
    EXPECT_EQ(s->RemoveObject(2), 1);
    ExpectInStep(2);
    EXPECT_EQ(s->RemoveObject(0), 1);
    ExpectInStep(1);
    EXPECT_EQ(+s->UseObject(0)->id, 101);
    EXPECT_EQ(s->RemoveObject(0), 1);
    ExpectInStep(0);
}

TEST_F(ObjectRemove, AnObjectWithoutEntriesYetIsRemovedWithTheStoresLeftAlone) {
    Put(Article(kBase, 0, 0));
    Put(Article(kBase, 0, 1));
    // A third record put in the list whose first build never came.
    OBJECT o = Article(kBase, 0, 2);
    o.order = 2;
    o.id = 102;
    ASSERT_TRUE(s->UseMember(kMemberObjects)->AddItem(&o));
    ASSERT_TRUE(
        reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->AddCluster(nullptr, 0));
    EXPECT_EQ(s->RemoveObject(2), 1);
    ExpectInStep(2);
}

// The deleted-group form is -order-2: the shift keeps it naming the same group, and clears it
// with the group.
TEST_F(ObjectRemove, UnlinkingShiftsTheDeletedGroupParentForm) {
    for (int i = 0; i < 6; ++i)
        Put(Article(kBase, 0, 0));
    s->UseObject(0)->parent = -2 - 4; // group at order 4, above the removed 2
    s->UseObject(1)->parent = -2 - 2; // the removed order itself
    s->UseObject(3)->parent = -2 - 1; // a group below it
    s->UseObject(5)->parent = -2 - 5;
    s->UseObject(4)->parent = -1;
    ASSERT_EQ(s->RemoveObject(2), 1);
    EXPECT_EQ(+s->UseObject(0)->parent, -2 - 3);
    EXPECT_EQ(+s->UseObject(1)->parent, -1);
    EXPECT_EQ(+s->UseObject(2)->parent, -2 - 1);
    EXPECT_EQ(+s->UseObject(3)->parent, -1);
    EXPECT_EQ(+s->UseObject(4)->parent, -2 - 4);
}

// A store that cannot give back the entry it holds is out of step with itself: the record
// still goes, the failure is reported and no entry is left drawing another object.
TEST_F(ObjectRemove, AFailedStoreRemovalIsReportedAndKeepsTheListsInStep) {
    for (int i = 0; i < 4; ++i)
        Put(Article(kBase, 0, i));
    s->UseObject(3)->neighbour[0] = 2;
    ASSERT_EQ(s->SetObjectExtraData(3, 1, "z", 2), 1);
    // The plan store loses the point clusters from the removed entry's primitive on.
    ASSERT_TRUE(s->store2D.points0.RemoveClusters(1, 3));

    EXPECT_EQ(s->RemoveObject(1), 0);

    EXPECT_EQ(s->GetObjectNb(), 3);
    EXPECT_EQ(+reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->clusters.count, 3);
    EXPECT_EQ(s->store2D.GetEntryNb(), 0);
    EXPECT_EQ(+s->store2D.layer0.clusters.count, 0);
    EXPECT_EQ(Count3D(), 3);
    EXPECT_EQ(s->store3D.GetEntryNb(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+s->UseObject(i)->order, i);
        EXPECT_EQ(PartTag(i), +s->UseObject(i)->id);
    }
    EXPECT_EQ(+s->UseObject(2)->neighbour[0], 1);
    int32_t length = 0;
    EXPECT_NE(s->UseObjectExtraData(2, 1, &length), nullptr);

    // The same on the 3D side: a part whose 3D store entry is missing.
    ASSERT_TRUE(s->store3D.states.RemoveItem(s->store3D.states.count - 1));
    EXPECT_EQ(s->RemoveObject(2), 0);
    EXPECT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(Count3D(), 0);
    EXPECT_EQ(s->store3D.GetEntryNb(), 0);
}

// A 3D entry owns the store entries of its parts, with their primitives, 2D and 3D points,
// draw-order places and renderer records; the entries of the other 3D entries move down.
TEST_F(ObjectRemove, A3DEntryGoesWithEveryPartItOwns) {
    SCENE2D& store = s->store3D;
    INTERACTIVITY* records = store.UseInteractivity();
    ASSERT_NE(records, nullptr);
    const int partsOf[3] = {2, 0, 3};
    int entry = 0;
    for (int e = 0; e < 3; ++e) {
        ASSERT_TRUE(store.parts.AddCluster(nullptr, 0));
        ASSERT_TRUE(store.partGroups.AddCluster(nullptr, 0));
        ASSERT_EQ(records->AppendEntry(), 1);
        for (int k = 0; k < partsOf[e]; ++k, ++entry) {
            ENTRY3DPART part{};
            part.drawing = int16_t(10 * e + k);
            ASSERT_TRUE(store.parts.AddItemInCluster(&part, e));
            ASSERT_EQ(store.NewEntry(), 1);
            store.SetEntriesStateAndColor(entry, 1, 0, uint8_t(10 * e + k), 0, 0);
            // Two layer-0 primitives and one layer-2 primitive, each with its points.
            DRAWPRIM prim{};
            const POINT2D p2[1] = {{entry, k}};
            const POINT3D p3[1] = {{entry, k, e, 0}};
            for (int m = 0; m < 2; ++m) {
                ASSERT_TRUE(store.layer0.AddItemInCluster(&prim, entry));
                ASSERT_TRUE(store.points0.AddCluster(p2, 1));
                ASSERT_TRUE(store.points3D0.AddCluster(p3, 1));
            }
            while (store.layer2.clusters.count < entry)
                ASSERT_TRUE(store.layer2.AddCluster(nullptr, 0));
            ASSERT_TRUE(store.layer2.AddCluster(&prim, 1));
            ASSERT_TRUE(store.points2.AddCluster(p2, 1));
            ASSERT_TRUE(store.points3D2.AddCluster(p3, 1));
            const int32_t rank = entry;
            ASSERT_TRUE(store.drawOrder.InsertItem(&rank, 0)); // drawn last first
        }
    }
    ASSERT_EQ(store.GetEntryNb(), 5);

    ASSERT_EQ(store.RemoveEntries3D(0, 1), 1);
    EXPECT_EQ(+store.parts.clusters.count, 2);
    EXPECT_EQ(+store.partGroups.clusters.count, 2);
    EXPECT_EQ(+records->records.count, 2);
    EXPECT_EQ(store.GetEntryNb(), 3);
    EXPECT_EQ(+store.layer0.items.count, 6);
    EXPECT_EQ(+store.points0.clusters.count, 6);
    EXPECT_EQ(+store.points3D0.clusters.count, 6);
    EXPECT_EQ(+store.layer2.items.count, 3);
    EXPECT_EQ(+store.points3D2.clusters.count, 3);
    // The three parts of the last 3D entry now own entries 0 to 2, points and all.
    int32_t n = 0;
    const auto* parts = static_cast<const ENTRY3DPART*>(store.parts.UseCluster(1, &n));
    ASSERT_EQ(n, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(+parts[k].drawing, 20 + k);
        EXPECT_EQ(static_cast<const ENTRYSTATE*>(store.states.UseItem(k))->grey, 20 + k);
        int32_t c = 0;
        const auto* p3 = static_cast<const POINT3D*>(store.points3D2.UseCluster(k, &c));
        ASSERT_EQ(c, 1);
        EXPECT_EQ(+p3->x, k + 2);
        EXPECT_EQ(+p3->z, 2);
    }
    const auto* order = static_cast<const int32_t*>(store.drawOrder.UseItems());
    ASSERT_EQ(+store.drawOrder.count, 3);
    EXPECT_EQ(+order[0], 2);
    EXPECT_EQ(+order[2], 0);

    // Out of range or an empty entry.
    EXPECT_EQ(store.RemoveEntries3D(2, 1), 0);
    EXPECT_EQ(store.RemoveEntries3D(-1, 1), 0);
    ASSERT_EQ(store.RemoveEntries3D(0, 1), 1);
    EXPECT_EQ(store.GetEntryNb(), 3);
    EXPECT_EQ(+store.parts.clusters.count, 1);
    // State bits reach every part of a 3D entry.
    ASSERT_EQ(store.SetEntries3DStateBits(0, 1, kEntryDeleted, 1), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<const ENTRYSTATE*>(store.states.UseItem(k))->bits, kEntryDeleted);
    EXPECT_EQ(store.SetEntries3DStateBits(1, 1, kEntryDeleted, 1), 0);
}

TEST_F(ObjectRemove, MetafilesGoThroughTheirCheckedHandles) {
    HDC dc = CreateMetaFileA(nullptr);
    ASSERT_NE(dc, HDC(0));
    HMETAFILE meta = CloseMetaFile(dc);
    ASSERT_NE(meta, HMETAFILE(0));
    OBJECT o = System(18, 100, 100);
    o.element = int32_t(uint32_t(meta));
    Put(o);
    // A handle that the metafile layer never gave out is refused, not followed.
    OBJECT stale = System(kObjectKindEnhancedMetafile, 100, 100);
    stale.element = 0x7fff1234;
    Put(stale);
    Put(System(OBJTYPE_TEXT, 100, 100));
    ASSERT_NE(GetMetaFileBitsEx(meta, 0, nullptr), 0u);

    EXPECT_EQ(s->RemoveObject(0), 1);
    EXPECT_EQ(GetMetaFileBitsEx(meta, 0, nullptr), 0u);
    EXPECT_EQ(s->RemoveObject(0), 1);
    ExpectInStep(1);
    EXPECT_EQ(+s->UseObject(0)->kind, OBJTYPE_TEXT);
}

// ---------------------------------------------------------------------------------------
// Deleting and undeleting

TEST_F(ObjectRemove, DeletingComplementsTheIdAndUndeletingGivesItBack) {
    Put(Article(kBase, 0, 0));
    Put(System(OBJTYPE_TEXT, 300, 50)); // no drawing of its own: only its entries are marked
    OBJECT* text = s->UseObject(1);
    text->state |= kObjSelected | kObjActive;
    const int32_t id = text->id;

    s->MarkObjectDeleted(1);
    text = s->UseObject(1);
    EXPECT_EQ(+text->id, ~id);
    EXPECT_TRUE(text->state & kObjDeleted);
    EXPECT_FALSE(text->state & (kObjSelected | kObjActive));
    EXPECT_EQ(PlanBits(1) & kEntryDeleted, kEntryDeleted);
    EXPECT_EQ(PartBits(1) & kEntryDeleted, kEntryDeleted);
    EXPECT_EQ(PlanBits(0) & kEntryDeleted, 0);
    EXPECT_EQ(s->GetObjectRankFromId(id), -1);

    // Marking again changes nothing: the id must not flip back while still deleted.
    s->MarkObjectDeleted(1);
    EXPECT_EQ(+s->UseObject(1)->id, ~id);

    s->UndeleteObject(1);
    text = s->UseObject(1);
    EXPECT_EQ(+text->id, id);
    EXPECT_FALSE(text->state & kObjDeleted);
    EXPECT_EQ(PlanBits(1) & kEntryDeleted, 0);
    EXPECT_EQ(PartBits(1) & kEntryDeleted, 0);
    s->UndeleteObject(1);
    EXPECT_EQ(+s->UseObject(1)->id, id);
    EXPECT_EQ(s->GetObjectRankFromId(id), 1);
}

TEST_F(ObjectRemove, DeletingAGroupReleasesItsMembersAndUndeletingTakesThemBack) {
    Put(Article(kBase, 0, 0));        // 0: removed for good later
    Put(System(OBJTYPE_GROUP, 0, 0)); // 1: the group
    Put(Article(kBase, 0, 1));        // 2: member
    Put(Article(kBase, 0, 2));        // 3: member
    Put(Article(kBase, 0, 3));        // 4: not a member
    s->UseObject(2)->parent = 1;
    s->UseObject(3)->parent = 1;
    s->UseObject(4)->parent = 0;

    s->MarkObjectDeleted(1);
    EXPECT_EQ(+s->UseObject(2)->parent, -3);
    EXPECT_EQ(+s->UseObject(3)->parent, -3);
    EXPECT_EQ(+s->UseObject(4)->parent, 0);
    EXPECT_EQ(s->GetObjectNb(), 5);

    // A lower object goes for good: the members still name the group, now at order 0.
    ASSERT_EQ(s->RemoveObject(0), 1);
    EXPECT_EQ(+s->UseObject(1)->parent, -2);
    EXPECT_EQ(+s->UseObject(2)->parent, -2);
    EXPECT_EQ(+s->UseObject(3)->parent, -1);

    s->UndeleteObject(0);
    EXPECT_EQ(+s->UseObject(1)->parent, 0);
    EXPECT_EQ(+s->UseObject(2)->parent, 0);
    EXPECT_EQ(+s->UseObject(3)->parent, -1);

    // Deleted again and then removed for good: its members are members of nothing.
    s->MarkObjectDeleted(0);
    ASSERT_EQ(s->RemoveObject(0), 1);
    EXPECT_EQ(+s->UseObject(0)->parent, -1);
    EXPECT_EQ(+s->UseObject(1)->parent, -1);
    ExpectInStep(3);
}

// ---------------------------------------------------------------------------------------
// Numbers

class ObjectNumbers : public ObjectRemove {
  protected:
    // Numbered articles 1 to n (ranks 0 .. n-1), then unnumbered texts 1 to 3.
    void PutNumbered(int n) {
        for (int i = 0; i < n; ++i) {
            OBJECT o = Article(kBase, 0, 0);
            o.state |= kObjNumbered;
            o.number = i + 1;
            o.line = 7;
            Put(o);
        }
        for (int i = 0; i < 3; ++i) {
            OBJECT t = System(OBJTYPE_TEXT, 100, 10);
            t.number = i + 1;
            Put(t);
        }
    }
    std::vector<int> Numbers() const {
        std::vector<int> out;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            out.push_back(+s->UseObject(i)->number);
        return out;
    }
};

TEST_F(ObjectNumbers, RenumberingMovesTheNumbersBetweenOldAndNew) {
    PutNumbered(6);
    s->SetObjectNumber(4, 2); // number 5 becomes 2
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 4, 5, 2, 6, 1, 2, 3}));
    EXPECT_EQ(+s->UseObject(4)->line, -1);
    EXPECT_EQ(+s->UseObject(1)->line, -1);
    EXPECT_EQ(+s->UseObject(0)->line, 7);
    EXPECT_EQ(+s->UseObject(5)->line, 7);

    s->SetObjectNumber(4, 5); // and back up: 3, 4, 5 come down
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2, 3}));

    // Unchanged: nothing happens, the line rank stays.
    s->UseObject(2)->line = 9;
    s->SetObjectNumber(2, 3);
    EXPECT_EQ(+s->UseObject(2)->line, 9);

    // Excluded objects keep their numbers.
    s->UseObject(1)->state |= kObjRemovedByChoice;
    s->SetObjectNumber(0, 3);
    EXPECT_EQ(Numbers(), (std::vector<int>{3, 2, 2, 4, 5, 6, 1, 2, 3}));

    // Renumbering an unnumbered text moves its own class only.
    s->SetObjectNumber(8, 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{3, 2, 2, 4, 5, 6, 2, 3, 1}));
}

TEST_F(ObjectNumbers, ShiftsStayWithinTheClassAndSkipRemovedObjects) {
    PutNumbered(4);
    s->UseObject(3)->state |= kObjAbsentThroughParent; // number 4 stays put
    s->ShiftObjectNumbers(1, 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 4, 4, 1, 2, 3}));
    s->ShiftObjectNumbers(1, 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 1, 2, 3}));
    s->ShiftObjectNumbers(5, 0); // text 2 leaves: text 3 becomes 2
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 1, 2, 2}));
    s->ShiftObjectNumbers(99, 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 1, 2, 2}));
}

// An object closes its number's gap once: when it is deleted, or when it is removed while
// still numbered, never twice.
TEST_F(ObjectNumbers, DeletingAndRemovingCloseTheGapOnce) {
    PutNumbered(5);
    s->MarkObjectDeleted(1); // number 2
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 2, 3, 4, 1, 2, 3}));
    ASSERT_EQ(s->RemoveObject(1), 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 1, 2, 3}));

    ASSERT_EQ(s->RemoveObject(0), 1); // still numbered: 2, 3, 4 come down
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 1, 2, 3}));

    // Removed by choice, it already left the numbering.
    OBJECT* o = s->UseObject(1);
    o->state |= kObjRemovedByChoice;
    s->ShiftObjectNumbers(1, 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 2, 1, 2, 3}));
    ASSERT_EQ(s->RemoveObject(1), 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 1, 2, 3}));

    // A deleted group leaves no gap to close: groups keep the smallest free number.
    OBJECT g = System(OBJTYPE_GROUP, 0, 0);
    g.number = 1;
    Put(g);
    OBJECT g2 = System(OBJTYPE_GROUP, 0, 0);
    g2.number = 2;
    const int second = Put(g2);
    s->MarkObjectDeleted(second - 1);
    EXPECT_EQ(+s->UseObject(second)->number, 2);
}

// ---------------------------------------------------------------------------------------
// Wall joins

class WallJoins : public ObjectRemove {
  protected:
    const OBJECT* W(int rank) const { return s->UseObject(rank); }
    std::vector<int32_t> PlanEntry(int rank) const {
        return realentries::PlanEntryContents(s, rank);
    }
    int Parts3D(int rank) const {
        int32_t first = 0, total = 0;
        return s->store3D.GetEntry3DSpan(rank, 1, &first, &total) ? int(total) : -1;
    }
    void AddMarker(int rank) { ASSERT_EQ(realentries::AddMarker(s, rank), 1); }
    bool HasMarker(int rank) const { return realentries::HasMarker(s, rank); }
};

TEST_F(WallJoins, WallsAtRightAnglesJoinWhereTheirCornersMeet) {
    // A along x from (0, 0) to (3000, 0); B up from (3000, 0): their outer corners meet.
    for (int offset : {0, 1}) {
        SCOPED_TRACE(offset);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(0);
        const int a = Put(Wall(0, 0, 0, 3000));
        const int b = Put(Wall(3000 + offset, 0, 90, 2000));
        int changed = -1;
        EXPECT_EQ(s->JoinWalls(b, a, &changed), 1);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(+W(a)->neighbour[1], +W(b)->order);
        EXPECT_EQ(+W(b)->neighbour[0], +W(a)->order);
        EXPECT_EQ(+W(a)->neighbour[0], -1);
        EXPECT_EQ(+W(b)->neighbour[1], -1);
        // A mitre: both ends cut by a quarter turn's half, one each way.
        EXPECT_NEAR(std::fabs(std::remainder(W(a)->cutAngle[1], M_PI)), M_PI / 4, 1e-3);
        EXPECT_NEAR(std::fabs(std::remainder(W(b)->cutAngle[0], M_PI)), M_PI / 4, 1e-3);
        // Asked again: they still meet, nothing changes.
        EXPECT_EQ(s->JoinWalls(a, b, &changed), 1);
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(WallJoins, WallsThatDoNotMeetOrAreParallelDoNotJoin) {
    struct Case {
        const char* what;
        int32_t x, y;
        double degrees;
    } cases[] = {
        {"two units apart", 3002, 0, 90},
        {"collinear, end to end", 3000, 0, 0},
        {"opposite, end to end", 6000, 100, 180},
        {"almost collinear", 3000, 0, 0.005},
        {"crossing in the middle", 1500, -500, 90},
        // A butts against B's side: a front corner on a back corner is no mitre.
        {"butting against the side", 3100, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (s->GetObjectNb() > 0)
            s->RemoveObject(0);
        const int a = Put(Wall(0, 0, 0, 3000));
        const int b = Put(Wall(c.x, c.y, c.degrees, 2000));
        int changed = -1;
        EXPECT_EQ(s->JoinWalls(a, b, &changed), 0);
        EXPECT_EQ(changed, 0);
        for (int r : {a, b})
            for (int end : {0, 1}) {
                EXPECT_EQ(+W(r)->neighbour[end], -1);
                EXPECT_EQ(+W(r)->cutAngle[end], 0.0);
            }
    }
    EXPECT_EQ(s->JoinWalls(0, 0, nullptr), 0);
    EXPECT_EQ(s->JoinWalls(0, 7, nullptr), 0);
}

TEST_F(WallJoins, UpdatingFindsNewJoinsOnlyForFreeEnds) {
    // A square room of four walls, counter-clockwise, then a fifth wall touching A's end 1.
    const int a = Put(Wall(0, 0, 0, 3000));
    const int b = Put(Wall(3000, 0, 90, 3000));
    const int c = Put(Wall(3000, 3000, 180, 3000));
    const int d = Put(Wall(0, 3000, 270, 3000));
    s->UpdateWallJoins(a);
    EXPECT_EQ(+W(a)->neighbour[0], +W(d)->order);
    EXPECT_EQ(+W(a)->neighbour[1], +W(b)->order);
    EXPECT_EQ(+W(d)->neighbour[1], +W(a)->order);
    EXPECT_EQ(+W(b)->neighbour[0], +W(a)->order);
    EXPECT_EQ(+W(c)->neighbour[0], -1);

    const int e = Put(Wall(3000, 0, 270, 1000)); // down from A's end 1
    s->UpdateWallJoins(a);
    EXPECT_EQ(+W(a)->neighbour[1], +W(b)->order);
    EXPECT_EQ(+W(e)->neighbour[0], -1);
    EXPECT_EQ(+W(e)->neighbour[1], -1);
    // E meets A's end 1, but that end is joined to B: it is not taken over.
    int changed = -1;
    EXPECT_EQ(s->JoinWalls(a, e, &changed), 1);
    EXPECT_EQ(changed, 0);
    s->UpdateWallJoins(e);
    EXPECT_EQ(+W(a)->neighbour[1], +W(b)->order);
    EXPECT_EQ(+W(b)->neighbour[0], +W(a)->order);
    EXPECT_EQ(+W(e)->neighbour[0], -1);

    // Objects that are not joinable walls, or are excluded, are not searched.
    s->UseObject(c)->state |= kObjDeleted;
    s->UpdateWallJoins(b);
    EXPECT_EQ(+W(b)->neighbour[1], -1);
    s->UseObject(c)->state &= ~kObjDeleted;
    s->UpdateWallJoins(b);
    EXPECT_EQ(+W(b)->neighbour[1], +W(c)->order);
}

TEST_F(WallJoins, UpdatingUndoesJoinsThatNoLongerHold) {
    const int a = Put(Wall(0, 0, 0, 3000));
    const int b = Put(Wall(3000, 0, 90, 2000));
    s->UpdateWallJoins(a);
    ASSERT_EQ(+W(a)->neighbour[1], +W(b)->order);
    ASSERT_NE(+W(b)->cutAngle[0], 0.0);

    // B moves away: the join is undone on both sides.
    s->UseObject(b)->pos.x = 3500;
    s->UpdateWallJoins(a);
    EXPECT_EQ(+W(a)->neighbour[1], -1);
    EXPECT_EQ(+W(a)->cutAngle[1], 0.0);
    EXPECT_EQ(+W(b)->neighbour[0], -1);
    EXPECT_EQ(+W(b)->cutAngle[0], 0.0);

    // Back in place; then A stops being joinable: it lets go of B.
    s->UseObject(b)->pos.x = 3000;
    s->UpdateWallJoins(b);
    ASSERT_EQ(+W(a)->neighbour[1], +W(b)->order);
    s->UseObject(a)->state &= ~kObjJoinable;
    s->UpdateWallJoins(a);
    EXPECT_EQ(+W(a)->neighbour[1], -1);
    EXPECT_EQ(+W(b)->neighbour[0], -1);
}

// Links read from a file may name a wall that does not name this one back, or no object.
TEST_F(WallJoins, OneWayAndDanglingLinksLeaveOtherJoinsAlone) {
    const int a = Put(Wall(0, 0, 0, 3000));
    const int b = Put(Wall(5000, 0, 90, 2000));
    const int c = Put(Wall(5000, 2000, 180, 1000));
    s->UpdateWallJoins(b);
    ASSERT_EQ(+W(b)->neighbour[1], +W(c)->order);
    // A claims B at its end 1 though they do not meet, and names order 40 at its end 0.
    s->UseObject(a)->neighbour[1] = W(b)->order;
    s->UseObject(a)->neighbour[0] = 40;
    s->UpdateWallJoins(a);
    EXPECT_EQ(+W(a)->neighbour[0], -1);
    EXPECT_EQ(+W(a)->neighbour[1], -1);
    EXPECT_EQ(+W(b)->neighbour[1], +W(c)->order);
    EXPECT_EQ(+W(c)->neighbour[0], +W(b)->order);
}

// Deleting goes through the update: a joinable wall is rebuilt without its bit first, so that
// its neighbours let go of it; undeleting rebuilds it with the bit and it joins again.
TEST_F(WallJoins, DeletingAWallUndoesItsJoinsAndUndeletingMakesThemAgain) {
    const int a = Put(Wall(0, 0, 0, 3000));
    const int b = Put(Wall(3000, 0, 90, 2000));
    const int c = Put(Wall(3000, 2000, 180, 1500));
    // A and C drawn on their own first: square ends.
    ASSERT_EQ(orvex::UpdateObject(s, a, SCENE::kUpdateNoJoins), a);
    ASSERT_EQ(orvex::UpdateObject(s, c, SCENE::kUpdateNoJoins), c);
    const std::vector<int32_t> aAlone = PlanEntry(a), cAlone = PlanEntry(c);
    s->UpdateWallJoins(b);
    ASSERT_EQ(+W(a)->neighbour[1], +W(b)->order);
    ASSERT_EQ(+W(c)->neighbour[0], +W(b)->order);
    const std::vector<int32_t> aJoined = PlanEntry(a), cJoined = PlanEntry(c);
    EXPECT_NE(aJoined, aAlone) << "a joined end is drawn cut";
    EXPECT_NE(cJoined, cAlone);

    s->MarkObjectDeleted(b);
    EXPECT_EQ(+W(a)->neighbour[1], -1);
    EXPECT_EQ(+W(a)->cutAngle[1], 0.0);
    EXPECT_EQ(+W(c)->neighbour[0], -1);
    EXPECT_EQ(+W(b)->neighbour[0], -1);
    EXPECT_EQ(+W(b)->neighbour[1], -1);
    EXPECT_TRUE(W(b)->state & kObjJoinable);
    EXPECT_TRUE(W(b)->state & kObjDeleted);
    // The neighbours were rebuilt with their joins undone; the deleted wall draws nothing.
    EXPECT_EQ(PlanEntry(a), aAlone);
    EXPECT_EQ(PlanEntry(c), cAlone);
    EXPECT_TRUE(PlanEntry(b).empty());
    EXPECT_EQ(Parts3D(b), 0);

    // A deleted wall is no candidate for the others' searches.
    s->UpdateWallJoins(a);
    EXPECT_EQ(+W(a)->neighbour[1], -1);

    s->UndeleteObject(b);
    EXPECT_FALSE(W(b)->state & kObjDeleted);
    EXPECT_EQ(+W(b)->neighbour[0], +W(a)->order);
    EXPECT_EQ(+W(b)->neighbour[1], +W(c)->order);
    EXPECT_EQ(+W(a)->neighbour[1], +W(b)->order);
    EXPECT_EQ(+W(c)->neighbour[0], +W(b)->order);
    EXPECT_EQ(PlanEntry(a), aJoined);
    EXPECT_EQ(PlanEntry(c), cJoined);
    EXPECT_FALSE(PlanEntry(b).empty());
    EXPECT_GT(Parts3D(b), 0);
}

// An opening's host wall is rebuilt when the opening is deleted, undeleted or removed, unless
// the wall is itself deleted; after a removal the wall is found by its shifted order.
TEST_F(WallJoins, AnOpeningsHostWallIsRebuiltByItsOrder) {
    OBJECT door = System(OBJTYPE_DOOR, 900, 100);
    door.host = 2;
    const int d = Put(door);                     // 0: hosted by order 2
    Put(Article(kBase, 0, 0));                   // 1
    const int wall = Put(Wall(0, 0, 0, 3000));   // 2: the host
    const int other = Put(Wall(0, 0, 90, 3000)); // 3
    // Each wall's entry carries a marker a rebuild takes away.
    auto mark = [&](int w, int o) {
        AddMarker(w);
        AddMarker(o);
    };
    mark(wall, other);
    s->MarkObjectDeleted(d);
    EXPECT_FALSE(HasMarker(wall)) << "the host is rebuilt";
    EXPECT_TRUE(HasMarker(other)) << "the other wall is left alone";
    const std::vector<int32_t> withoutDoor = PlanEntry(wall);
    mark(wall, other);
    s->UndeleteObject(d);
    EXPECT_FALSE(HasMarker(wall));
    EXPECT_TRUE(HasMarker(other));

    // The host deleted: it stays as it is.
    s->UseObject(wall)->state |= kObjDeleted;
    mark(wall, other);
    const std::vector<int32_t> asItWas = PlanEntry(wall);
    s->MarkObjectDeleted(d);
    EXPECT_EQ(PlanEntry(wall), asItWas);
    EXPECT_TRUE(HasMarker(other));
    s->UndeleteObject(d);
    EXPECT_EQ(PlanEntry(wall), asItWas);
    s->UseObject(wall)->state &= ~kObjDeleted;

    mark(wall, other);
    ASSERT_EQ(s->RemoveObject(d), 1);
    EXPECT_EQ(s->GetObjectNb(), 3);
    EXPECT_FALSE(HasMarker(wall - 1)) << "the host, found by its shifted order, is rebuilt";
    EXPECT_EQ(PlanEntry(wall - 1), withoutDoor) << "without its opening";
    EXPECT_TRUE(HasMarker(other - 1));
}

// ---------------------------------------------------------------------------------------
// Plan article ends

TEST_F(ObjectRemove, WorktopsWhoseFrontLinesCrossShareTheCrossing) {
    // Worktop A 1800 along x, depth 600 towards +y; B turned a quarter, its front line at
    // x = 1200 running through A's front line at (1200, 600).
    OBJECT top = Article(kTops, 0, 1);
    ASSERT_EQ(top.kind, OBJTYPE_PLANARTICLE);
    ASSERT_LE(top.subKind, 1);
    top.size.x = 1800;
    top.size.y = 600;
    const int a = Put(top);
    OBJECT other = top;
    other.pos.x = 1800;
    other.pos.y = 0;
    other.angle = M_PI / 2; // front line from (1200, 0) to (1200, 1800)
    const int b = Put(other);
    OBJECT far = top;
    far.pos.y = 5000;
    const int c = Put(far);

    s->JoinLinearPieceEnds(a);
    // B's angle minus A's is a quarter turn, below a half: A's end 1 with B's end 0.
    const OBJECT* oa = s->UseObject(a);
    const OBJECT* ob = s->UseObject(b);
    EXPECT_EQ(+oa->frontCut[1].x, 1200);
    EXPECT_EQ(+oa->frontCut[1].y, 600);
    EXPECT_EQ(+ob->frontCut[0].x, 600);
    EXPECT_EQ(+ob->frontCut[0].y, 600);
    EXPECT_EQ(+oa->frontCut[0].x, 0);
    EXPECT_NE(+oa->cutAngle[1], 0.0);
    EXPECT_NE(+ob->cutAngle[0], 0.0);
    EXPECT_EQ(+s->UseObject(c)->frontCut[0].x, 0);
    EXPECT_EQ(+s->UseObject(c)->frontCut[1].x, 0);

    // Seen from B the angle is three quarters: B's end 0 with A's end 1 again.
    s->UseObject(a)->frontCut[1] = {};
    s->UseObject(b)->frontCut[0] = {};
    s->JoinLinearPieceEnds(b);
    EXPECT_EQ(+s->UseObject(a)->frontCut[1].x, 1200);
    EXPECT_EQ(+s->UseObject(b)->frontCut[0].x, 600);

    // Absent or excluded articles, and other kinds, are left alone.
    s->UseObject(a)->frontCut[1] = {};
    s->UseObject(b)->state |= kObjDeleted;
    s->JoinLinearPieceEnds(a);
    EXPECT_EQ(+s->UseObject(a)->frontCut[1].x, 0);
    s->UseObject(b)->state &= ~kObjDeleted;
    s->UseObject(b)->flags2 |= kObj2Absent;
    s->JoinLinearPieceEnds(a);
    EXPECT_EQ(+s->UseObject(a)->frontCut[1].x, 0);
}

} // namespace
