// Selection edits: deleting with dependants and automatic dimensions, removal for good, hiding
// and opening, moving with shifted or rebuilt entries, openings that need a wall, mirroring
// hands, ends and cuts, the copying edits' scratch scenes, generic heights and attribute
// pasting.
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"
#include "engine/geometry/geomath.h"
#include "engine/base/hooks.h"
#include "engine/catalog/catalog_records.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_unlink.h"
#include "engine/model/scene/undo_journal.h"
#include "platform/kernel/heap.h"
#include "platform/user/ui_driver.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using geom::kPi;
constexpr int kBase = 0; // demo category of base cabinets: MB1P030 ... MB1P060

// A list of int32 ranks, freed with it.
struct RankList {
    LIST list;
    RankList(std::initializer_list<int32_t> ranks) {
        // The record is zeroed as raw bytes first, so Create starts from a known state and not
        // from whatever the memory held.
        std::memset(static_cast<void*>(&list), 0, sizeof list);
        list.Create(8, 4);
        for (const int32_t r : ranks)
            list.AddItem(&r);
    }
    ~RankList() { list.Destroy(); }
    // The list lives as long as its holder. In a call such as RemoveObjectsByRanks(s, RankList({0,
    // 2}).Use()) the temporary lasts until the whole expression is done, so the pointer may be
    // passed on but not kept.
    LIST* Use() { return &list; }
    // Copying is barred because the destructor calls Destroy: two holders of the same list would
    // destroy it twice.
    RankList(const RankList&) = delete;
    RankList& operator=(const RankList&) = delete;
};

// Fixture for edits on a small scene. Tests append objects with Put, link them with Host or by
// writing link fields through O, run one edit, then read back the records and the plan entries.
// Ranks run from 0 in the order of the Put calls, so the tests can name objects by plain numbers.
class SelectionEdits : public DemoScene {
  protected:
    SelectionEdits() : DemoScene(true) {}
    void SetUp() override {
        DemoScene::SetUp();
        if (HasFatalFailure()) return;
        // Events raised while the scene was set up are dropped, so a test that expects no event,
        // or looks for the last one, sees its own alone.
        platform::ui::ClearEvents();
    }
    // Builds a record from the demo catalogue without adding it to the scene. The placement and
    // the links are written after InitFromReference so that they hold whatever it left there; -1
    // stands for no host and no parent.
    static OBJECT Cabinet(const char* reference, int32_t x, int32_t y, double angle = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1);
        o.pos.x = x;
        o.pos.y = y;
        o.angle = angle;
        o.host = o.parent = -1;
        return o;
    }
    // Builds a record that needs no catalogue reference. The links are set to -1 because the zero
    // left by memset would name the object of order 0. The default size is 400 by 200 with a
    // height of 0, which the attribute pasting test relies on.
    static OBJECT System(int kind, int32_t x = 0, int32_t y = 0) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        o.Init();
        o.kind = uint8_t(kind);
        o.state = 0;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        o.generic = o.heading = -1;
        o.drawing2D = o.drawing3D = -1;
        o.mmPerUnit = 1.0;
        o.size = {400, 200, 0, 0};
        o.pos = {x, y, 0, 0};
        for (int i = 0; i < kObjectSlotCount; ++i) {
            o.pens[i].style = 5;
            o.brushes[i].style = 0xFFFF;
        }
        return o;
    }
    // Appends the record (order = rank, id 100 + rank) and builds it; its rank.
    // A wall 3,000 long, 200 thick and 2,500 high along x from the origin.
    static OBJECT Wall() {
        OBJECT w = System(OBJTYPE_WALL);
        w.size = {3000, 200, 2500, 0};
        return w;
    }
    // Adds to the object list, then to the extra data keys, then builds the entries, in that
    // order, because the update looks the object up by rank. Order and rank are the same number
    // here since the new order is the object count before the append. State bits passed in are
    // added to those the record has, so they are already present when the object is built.
    int Put(OBJECT o, uint32_t state = 0) {
        o.order = s->GetObjectNb();
        o.id = 100 + o.order;
        o.state |= state;
        EXPECT_TRUE(s->UseMember(kMemberObjects)->AddItem(&o));
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        // An empty cluster goes in for the new object, so the extra data keys stay parallel to the
        // object list and rank r finds its own keys.
        EXPECT_TRUE(keys->AddCluster(nullptr, 0));
        // The unary plus makes a copy of the field. The records are packed, and the macros take
        // their arguments by reference, which a packed field cannot give; the same plus appears
        // throughout the tests.
        EXPECT_EQ(orvex::UpdateObject(s, o.order, 0), +o.order);
        return o.order;
    }
    // The link holds the order of the host and not its rank. The two agree after Put, but one test
    // swaps orders to tell them apart.
    void Host(int child, int host) { s->UseObject(child)->host = s->UseObject(host)->order; }
    // The reference points into the object list. Take it afresh after a Put, since a growing list
    // may move its records, and after an edit that adds or removes objects.
    OBJECT& O(int r) { return *s->UseObject(r); }
    // The placed points of an object's plan entry: every point of an outline, the position
    // (first slot) of any other primitive, whose further slots hold sizes and angles.
    std::vector<POINT2D> PlanPoints(int rank) const {
        std::vector<POINT2D> out;
        auto* d = static_cast<const INDEX*>(s->store2D.layer0.clusters.UseItems());
        const auto* prims = static_cast<const DRAWPRIM*>(s->store2D.layer0.items.UseItems());
        // The directory gives the object's run of primitives as first and count, and the points of
        // primitive i are cluster i of a parallel store. For first 4 and count 3, clusters 4, 5
        // and 6 are read.
        for (int i = d[rank].first; i < d[rank].first + d[rank].count; ++i) {
            int32_t n = 0;
            auto* p = static_cast<POINT2D*>(s->store2D.points0.UseCluster(i, &n));
            const uint8_t t = prims[i].type;
            const bool outline = t == 0 || t == 1 || t == 2 || t == 41 || (t >= 45 && t <= 47);
            // An outline of four points adds all four, another primitive with three slots adds
            // just its first, and an empty cluster adds nothing. Comparing sizes or angles as
            // points would break the tests that expect a shift in each point.
            out.insert(out.end(), p, p + (outline || n < 1 ? n : 1));
        }
        return out;
    }
    // Counts objects still carrying the temporary mark. Tests expect 0 after an edit, because a
    // mark left behind could be taken for part of a later edit's set.
    int Marked() const {
        int n = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            n += (s->UseObject(r)->state & kObjTempMark) ? 1 : 0;
        return n;
    }
    static constexpr POINT2D kMarker = realentries::kMarker;
    // Puts a point into the built entry that the object's drawing does not have. If the entry is
    // shifted the marker moves with it, and if it is built again the marker is gone, so a test can
    // tell the two apart.
    void AddMarker(int rank) { ASSERT_EQ(realentries::AddMarker(s, rank), 1); }
    bool HasPoint(int rank, POINT2D p) const {
        for (const POINT2D& q : PlanPoints(rank))
            if (q.x == p.x && q.y == p.y) return true;
        return false;
    }
    // Fifteen objects with every kind of link a removal shifts: two walls joined end to end
    // (0, 1), a door in each (2, 3), a group (4) and its members (5, 6), a group (7) and its
    // member (8) parked as a deleted group's, numbered objects out of rank order (9, 10, 14 and
    // the members), an unnumbered class numbered on its own (11, 12), an object naming others
    // by host, parent and neighbour (13), extra data on some. DeleteParked marks 7 and 10
    // deleted once the step is open (the step would take deleted objects away).
    void DeleteParked() {
        // The bit is set directly rather than through DeleteSelection, so the ids and links of
        // these two stay exactly as PutLinkedScene made them.
        for (const int rank : {7, 10})
            orvex::PeekObject(s, rank)->state |= kObjDeleted;
    }
    // The ranks in the cases of the unlinking test refer to the order of the Put calls here, so
    // inserting or moving a call changes what those cases cover.
    void PutLinkedScene() {
        const int a = Put(Wall()), b = Put(Wall());
        O(a).neighbour[1] = O(b).order;
        O(b).neighbour[0] = O(a).order;
        Host(Put(System(OBJTYPE_DOOR, 500, 0)), a);
        Host(Put(System(OBJTYPE_DOOR, 1500, 0)), b);
        const int group = Put(System(OBJTYPE_GROUP));
        for (int i = 0; i < 2; ++i)
            O(Put(System(OBJTYPE_STANDARD, 600 * i, 1000), kObjNumbered)).parent = O(group).order;
        const int parked = Put(System(OBJTYPE_GROUP));
        // A member of a deleted group keeps its group as -order - 2. The group has order 7, so the
        // parent is -9. The offset of 2 keeps order 0 at -2, clear of the -1 that means no parent.
        O(Put(System(OBJTYPE_STANDARD, 0, 2000))).parent = -O(parked).order - 2;
        const int n9 = Put(System(OBJTYPE_STANDARD, 0, 3000), kObjNumbered);
        Put(System(OBJTYPE_STANDARD, 600, 3000), kObjNumbered);
        const int u11 = Put(System(OBJTYPE_WINDOW, 0, 4000)),
                  u12 = Put(System(OBJTYPE_WINDOW, 600, 4000));
        // Object 13 names four others through different fields: host 9, parent 12, neighbours 11
        // and 1. Removing any of them must clear or lower the right field and leave the rest.
        const int linked = Put(System(OBJTYPE_STANDARD, 0, 5000));
        O(linked).host = O(n9).order;
        O(linked).parent = O(u12).order;
        O(linked).neighbour[0] = O(u11).order;
        O(linked).neighbour[1] = O(b).order;
        Put(System(OBJTYPE_STANDARD, 600, 5000), kObjNumbered);
        // Numbers: the numbered class 5, 6, 9, 10, 14 out of rank order, the windows their own.
        const std::pair<int, int32_t> numbers[] = {{5, 4},  {6, 2},  {9, 5}, {10, 1},
                                                   {14, 3}, {11, 2}, {12, 1}};
        // Numbers are written after the last Put, over whatever building the objects gave them.
        for (const auto& [rank, number] : numbers)
            O(rank).number = number;
        // The text differs by rank, so data that ends up with the wrong object is noticed. The
        // length is given in bytes, and ReadUnlinked reads back under the same key, 7.
        for (const int rank : {2, 9, 12, 13}) {
            const std::string blob = "extra of " + std::to_string(rank);
            ASSERT_EQ(s->SetObjectExtraData(rank, 7, blob.data(), int(blob.size())), 1);
        }
    }
};

// ---------------------------------------------------------------------------------------
// Deleting

TEST_F(SelectionEdits, DeletingAWallDeletesWhatItHostsAndUndeleteBringsThemBack) {
    // The wall alone is selected. The door and the window are reached through their host link,
    // which makes the count 3, while the cabinet has no link to the wall and stays.
    const int w = Put(Wall(), kObjSelected);
    const int door = Put(System(OBJTYPE_DOOR, 500, 0));
    const int window = Put(System(OBJTYPE_WINDOW, 1500, 0));
    const int other = Put(Cabinet("MB1P045", 0, 1000));
    Host(door, w);
    Host(window, w);
    const int32_t doorId = O(door).id;

    EXPECT_EQ(orvex::DeleteSelection(s, kObjSelected), 3);
    for (const int r : {w, door, window}) {
        EXPECT_TRUE(O(r).state & kObjDeleted) << r;
        EXPECT_FALSE(O(r).state & (kObjSelected | kObjActive)) << r;
    }
    // A deleted object stores the bitwise complement of its id. The door has rank 1 and id 101, so
    // it now holds -102, and a second complement gives 101 again.
    EXPECT_EQ(+O(door).id, ~doorId);
    EXPECT_FALSE(O(other).state & kObjDeleted);
    EXPECT_EQ(s->GetObjectNb(), 4) << "kept for undo";
    EXPECT_EQ(Marked(), 0);

    // A deleted object that still holds the selection bit is not deleted twice.
    O(w).state |= kObjSelected;
    // Deleting twice would complement the id again and make the deleted door look live by its id,
    // so the count must be 0 and the id unchanged.
    EXPECT_EQ(orvex::DeleteSelection(s, kObjSelected), 0);
    EXPECT_EQ(+O(door).id, ~doorId);

    for (const int r : {w, door, window})
        s->UndeleteObject(r);
    for (const int r : {w, door, window})
        EXPECT_FALSE(O(r).state & kObjDeleted) << r;
    EXPECT_EQ(+O(door).id, doorId);
}

// An automatic dimension that the current view shows, and that the user selected, gets
// kObjRemovedByChoice and stays in the scene. In the other cases it is deleted like the cabinet
// next to it.
TEST_F(SelectionEdits, AnAutomaticDimensionIsOnlyFlaggedWhenShownInTheCurrentView) {
    struct Case {
        int viewMode;
        uint32_t options;
        uint32_t mask;
        bool kept;
    };
    const Case cases[] = {
        {0, kSceneAutoDim2D, kObjSelected, true},
        {0, kSceneAutoDimEL, kObjSelected, false}, // shown in elevation only
        {1, kSceneAutoDimEL, kObjSelected, true},
        {0, kSceneAutoDim2D, kObjWorkMark, false}, // not the user's selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.viewMode << " mask " << c.mask);
        // A new scene for each case brings the ranks back to 0 and drops the options and deleted
        // objects of the case before.
        FreeTestScene(s);
        s = NewTestScene();
        s->viewMode = c.viewMode;
        s->options1 |= c.options;
        OBJECT dim = System(OBJTYPE_LINEARDIMENSION);
        const int d = Put(dim, c.mask | 0x200);
        const int cab = Put(Cabinet("MB1P045", 0, 1000), c.mask);
        // A dimension that is merely flagged is left out of the count, so the result is 1 for the
        // cabinet alone and 2 when both are deleted.
        EXPECT_EQ(orvex::DeleteSelection(s, c.mask), c.kept ? 1 : 2);
        EXPECT_TRUE(O(cab).state & kObjDeleted);
        EXPECT_EQ((O(d).state & kObjDeleted) != 0, !c.kept);
        EXPECT_EQ((O(d).state & kObjRemovedByChoice) != 0, c.kept);
    }
}

// The selected object and its host name each other, so following the links without noting what was
// already taken would run for ever. Each of the two is counted once. The third object, its own
// parent, is linked to neither and stays out.
TEST_F(SelectionEdits, HostCyclesFromAFileDoNotLoop) {
    const int a = Put(System(OBJTYPE_STANDARD, 0, 0), kObjSelected);
    const int b = Put(System(OBJTYPE_STANDARD, 1000, 0));
    const int c = Put(System(OBJTYPE_STANDARD, 2000, 0));
    Host(a, b);
    Host(b, a);
    O(c).parent = O(c).order; // its own parent
    EXPECT_EQ(orvex::HideSelection(s, kObjSelected, 1), 2);
    EXPECT_EQ(orvex::DeleteSelection(s, kObjSelected), 2);
    EXPECT_FALSE(O(c).state & kObjDeleted);
}

// ---------------------------------------------------------------------------------------
// Removing for good

TEST_F(SelectionEdits, RemovalForGoodCompactsObjectsAndStoresInOnePass) {
    // Kept and removed objects alternate as ranks 0 to 3. Removing 1 and 3 moves rank 2 down to 1,
    // so both a gap in the middle and one at the end are covered.
    const int keep1 = Put(Cabinet("MB1P045", 0, 2000));
    const int w = Put(Wall(), kObjSelected);
    const int keep2 = Put(Cabinet("MB1P050", 1000, 2000));
    const int door = Put(System(OBJTYPE_DOOR, 500, 0));
    Host(door, w);
    const int32_t id1 = O(keep1).id, id2 = O(keep2).id;
    const auto plan2 = PlanPoints(keep2);
    ASSERT_EQ(orvex::DeleteSelection(s, kObjSelected), 2);

    // DeleteSelection only marks the wall and its door; this second call takes the marked records
    // out, and after it the old ranks no longer hold.
    EXPECT_EQ(orvex::DeleteObjectsWithState(s, kObjDeleted), 2);
    ASSERT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(+O(0).id, id1);
    EXPECT_EQ(+O(1).id, id2);
    EXPECT_EQ(+O(1).order, 1) << "orders lowered past the removed objects";
    // Both stores hold one entry per object under the same rank, so they must shrink together with
    // the object list.
    EXPECT_EQ(s->store2D.GetEntryNb(), 2);
    EXPECT_EQ(s->store3D.GetEntry3DNb(), 2);
    const auto moved = PlanPoints(1);
    ASSERT_EQ(moved.size(), plan2.size());
    // The two kept cabinets stand at x 0 and x 1000, so an entry paired with the wrong object
    // after the compaction shows in the x values.
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ(moved[i].x, plan2[i].x) << "the entries followed their objects";
    EXPECT_EQ(orvex::DeleteObjectsWithState(s, kObjDeleted), 0) << "nothing left to remove";
}

TEST_F(SelectionEdits, RemovalByRanksTakesOnlyRealRanksOnce) {
    for (int i = 0; i < 4; ++i)
        Put(System(OBJTYPE_STANDARD, 1000 * i, 0));
    // The repeated 1 is counted once, and -5 and 99 lie outside the four ranks and are passed
    // over. Ranks 1 and 3 go, which leaves ids 100 and 102.
    EXPECT_EQ(orvex::RemoveObjectsByRanks(s, RankList({3, 1, 1, -5, 99}).Use()), 2);
    ASSERT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(+O(0).id, 100);
    EXPECT_EQ(+O(1).id, 102);
    EXPECT_EQ(s->store2D.GetEntryNb(), 2);
    EXPECT_EQ(orvex::RemoveObjectsByRanks(s, nullptr), 0);
}

// What an unlink leaves that a designer or an undo meets: every record as bytes, the extra
// data by rank, the rectangles to redraw, and the records the open step keeps (in no order)
// with the orders it knows as kept.
struct Unlinked {
    std::vector<std::string> objects, extra;
    std::string redraw;
    std::vector<std::string> undoRecords;
    std::vector<int32_t> kept;
    bool operator==(const Unlinked&) const = default;
};

Unlinked ReadUnlinked(SCENE* s) {
    Unlinked u;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const char* o = static_cast<const char*>(s->UseMember(kMemberObjects)->UseItem(r));
        // The whole record is compared as bytes, so a difference in any field counts, including
        // those that no test names.
        u.objects.emplace_back(o, sizeof(OBJECT));
        int32_t n = 0;
        const void* blob = s->UseObjectExtraData(r, 7, &n);
        // An object without data gets a dash, so the position in the vector stays equal to the
        // rank.
        u.extra.emplace_back(blob ? std::string(static_cast<const char*>(blob), size_t(n)) : "-");
    }
    const LIST* rects = s->UseMember(kMemberRedrawRects);
    if (rects->count > 0)
        u.redraw.assign(static_cast<const char*>(rects->UseItems()),
                        size_t(rects->count) * size_t(rects->itemSize));
    // The list is read as one run of bytes, with its count taken as a byte count. The length of
    // one record depends on the type of the open step.
    const LIST* records = s->UseMember(kMemberUndoObjects);
    const size_t size = size_t(orvex::UndoEntrySize(orvex::GetActionType(s)));
    const char* bytes = records->count > 0 ? static_cast<const char*>(records->UseItems()) : "";
    // A record size of 0 must skip the loop, since at would not advance. Bytes at the end that do
    // not fill a whole record are left out.
    for (size_t at = 0; size > 0 && at + size <= size_t(std::max(records->count, 0)); at += size)
        u.undoRecords.emplace_back(bytes + at, size);
    // The two ways of unlinking may store the same records in a different sequence. Sorting both
    // sides makes the comparison depend on what was kept and not on when.
    std::sort(u.undoRecords.begin(), u.undoRecords.end());
    if (const UndoJournal* j = orvex::UseUndoJournal(s))
        u.kept.assign(j->kept.begin(), j->kept.end());
    std::sort(u.kept.begin(), u.kept.end());
    return u;
}

// Unlinks the same ranks once with one call for all and once with a call per object, on two scenes
// built alike, and compares the results. The ten cases run with marks shown or not and with orders
// equal to ranks or not, 40 comparisons in all.
TEST_F(SelectionEdits, UnlinkingAtOnceLeavesEveryObjectAsOneByOne) {
    const struct {
        const char* what;
        std::vector<int32_t> ranks;
    } kCases[] = {
        {"one object in the middle", {6}},
        {"the last object", {14}},
        {"both joined walls", {0, 1}},
        {"a wall and the door it hosts", {0, 2}},
        {"a group and one member", {4, 6}},
        {"the deleted group and its member", {7, 8}},
        {"what the linked object names", {9, 11, 12}},
        {"numbered objects, the deleted one among them", {5, 9, 10, 14}},
        {"every other", {1, 3, 5, 7, 9, 11, 13}},
        {"everything", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const bool marks : {false, true})
        for (const bool ordersAreRanks : {true, false})
            for (const auto& c : kCases) {
                SCOPED_TRACE(std::string(c.what) + (marks ? ", marks shown" : "") +
                             (ordersAreRanks ? "" : ", two orders swapped"));
                Unlinked result[2];
                for (const bool atOnce : {false, true}) {
                    FreeTestScene(s);
                    s = NewTestScene();
                    PutLinkedScene();
                    // Swapping the orders of 11 and 12 leaves the values in object 13 as they are,
                    // so its parent 12 now names the object at rank 11. Code that used an order as
                    // a rank would then change the wrong link.
                    if (!ordersAreRanks) { // by value: the records are packed
                        const int32_t order = O(11).order;
                        O(11).order = O(12).order;
                        O(12).order = order;
                    }
                    if (marks) {
                        s->options2 |= 0x1;
                        s->viewMode = 0;
                    }
                    // Rectangles left by building the scene are dropped, so the comparison covers
                    // those that the unlinking adds.
                    s->ClearInvalidRects();
                    // The step has to be open before objects are marked deleted and unlinked:
                    // opening it takes deleted objects away, and the records to compare are those
                    // it keeps.
                    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
                    DeleteParked();
                    if (atOnce)
                        orvex::UnlinkObjectsBeforeRemove(s, c.ranks.data(), int(c.ranks.size()));
                    else
                        for (auto r = c.ranks.rbegin(); r != c.ranks.rend(); ++r)
                            s->UnlinkObjectBeforeRemove(*r);
                    // The flag serves as index: slot 0 holds the result of one by one, the
                    // reference, and slot 1 that of all at once.
                    result[atOnce] = ReadUnlinked(s);
                }
                // Unlinking changes links and numbers but takes no record out, so all 15 must
                // still be there.
                ASSERT_EQ(result[0].objects.size(), 15u);
                // Without this check, two empty lists would compare equal and the undo comparison
                // would prove nothing.
                ASSERT_FALSE(result[0].undoRecords.empty()) << "the step keeps records";
                EXPECT_EQ(result[1].objects, result[0].objects);
                EXPECT_EQ(result[1].extra, result[0].extra);
                EXPECT_EQ(result[1].redraw, result[0].redraw);
                EXPECT_EQ(result[1].undoRecords, result[0].undoRecords);
                EXPECT_EQ(result[1].kept, result[0].kept);
            }
}

TEST_F(SelectionEdits, RemovingManyObjectsHandsEachStandingObjectOutOnce) {
    // A removal of a third of a scene laid again (the copies of a relaid run): each object the
    // open step may keep is handed out once, not once for each object removed.
    constexpr int kObjects = 600;
    // Ranks 0, 3, 6 and so on are numbered. The ones removed later are 1, 4, 7 and so on, so
    // numbered objects all survive.
    for (int i = 0; i < kObjects; ++i)
        Put(System(OBJTYPE_STANDARD, 1000 * i, 0), i % 3 == 0 ? kObjNumbered : 0);
    std::vector<int32_t> ids;
    for (int r = 0; r < kObjects; ++r)
        ids.push_back(int32_t(O(r).id)); // a copy: the record is packed
    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    // The keeper is set as a plain function without captures, so what it touches has to be static.
    // The counter is set to 0 in a statement of its own because a static initialiser runs once per
    // process, not once per run of the test.
    static int handedOut;
    handedOut = 0;
    static orvex::UndoObjectKeeper chained;
    // The new keeper counts and then passes the object on to the one it replaced, so the open step
    // goes on keeping its records as before.
    chained = orvex::SetUndoObjectKeeper([](const SCENE* scene, const OBJECT* o) {
        ++handedOut;
        if (chained) chained(scene, o);
    });
    RankList ranks({});
    // The ranks run 1, 4, up to 598, which makes 200 of the 600.
    for (int r = 1; r < kObjects; r += 3)
        ranks.list.AddItem(&r);
    const int removed = orvex::RemoveObjectsByRanks(s, ranks.Use());
    // The former keeper goes back before the first ASSERT, which would otherwise leave the test
    // with the counting one still installed.
    orvex::SetUndoObjectKeeper(chained);
    ASSERT_EQ(removed, kObjects / 3);
    // The bound is 1,800 calls, a few for each object. Handing out the standing objects again for
    // each of the 200 removed would come to tens of thousands.
    EXPECT_LE(handedOut, 3 * kObjects);
    ASSERT_EQ(s->GetObjectNb(), kObjects - kObjects / 3);
    // r walks the old ranks and at the new ones. Old rank 1 is skipped, so 2 becomes 1 and 3
    // becomes 2, and the ids show that the objects kept their sequence.
    for (int r = 0, at = 0; r < kObjects; ++r) {
        if (r % 3 == 1) continue;
        EXPECT_EQ(+O(at).id, ids[size_t(r)]) << r;
        EXPECT_EQ(+O(at).order, at) << r;
        ++at;
    }
}

TEST_F(SelectionEdits, MarkingDeletedFromAListGoesLastToFirst) {
    for (int i = 0; i < 3; ++i)
        Put(System(OBJTYPE_STANDARD, 1000 * i, 0));
    // Marking sets a state bit and leaves the records in place, so ranks 0, 1 and 2 still mean the
    // same objects afterwards.
    EXPECT_EQ(orvex::MarkObjectsDeletedFromList(s, RankList({0, 2}).Use()), 2);
    EXPECT_TRUE(O(0).state & kObjDeleted);
    EXPECT_FALSE(O(1).state & kObjDeleted);
    EXPECT_TRUE(O(2).state & kObjDeleted);
}

// ---------------------------------------------------------------------------------------
// Hiding and opening

TEST_F(SelectionEdits, HidingSetsTheObjectsAndTheirEntriesAndShowingClearsThem) {
    const int w = Put(Wall(), kObjSelected);
    const int door = Put(System(OBJTYPE_DOOR, 500, 0));
    const int other = Put(System(OBJTYPE_STANDARD, 0, 2000));
    Host(door, w);
    // The entry keeps a hidden bit of its own, 0x1 of its state, under the rank of the object.
    // Both have to change together.
    auto entryHidden = [&](int r) {
        const auto* st = static_cast<const ENTRYSTATE*>(s->store2D.states.UseItem(r));
        return (st->bits & 0x1) != 0;
    };
    O(door).state |= kObjHidden; // already hidden: still counted
    EXPECT_EQ(orvex::HideSelection(s, kObjSelected, 1), 2);
    for (const int r : {w, door}) {
        EXPECT_TRUE(O(r).state & kObjHidden);
        EXPECT_TRUE(entryHidden(r));
    }
    EXPECT_FALSE(O(other).state & kObjHidden);
    EXPECT_FALSE(entryHidden(other));
    // Showing does not remember what was hidden before: the door, hidden on its own at the start,
    // becomes visible along with its wall.
    EXPECT_EQ(orvex::HideSelection(s, kObjSelected, 0), 2);
    for (const int r : {w, door}) {
        EXPECT_FALSE(O(r).state & kObjHidden);
        EXPECT_FALSE(entryHidden(r));
    }
    EXPECT_EQ(Marked(), 0);
}

TEST_F(SelectionEdits, TheSelectedOnlyQuestionDecidesWhatAHideTakes) {
    const int w = Put(Wall());
    const int door = Put(System(OBJTYPE_DOOR, 500, 0));
    const int other = Put(System(OBJTYPE_STANDARD, 0, 2000));
    Host(door, w);
    orvex::ClearMessageBoxLog();
    // Nothing selected: "no" without asking, and the whole scene is taken.
    ASSERT_EQ(s->ActionOnSelOnly(kObjSelected, 0, 375), 7);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());

    O(w).state |= kObjSelected;
    // The answer has to be queued before the call, because the box is answered while
    // ActionOnSelOnly runs.
    orvex::QueueMessageBoxAnswer(6);
    ASSERT_EQ(s->ActionOnSelOnly(kObjSelected, 0, 375), 6);
    ASSERT_EQ(orvex::MessageBoxLog().size(), 1u);
    EXPECT_EQ(orvex::MessageBoxLog()[0].text, "Pour les éléments sélectionnés seulement ?");
    EXPECT_EQ(orvex::HideSelection(s, kObjSelected, 1), 2) << "the wall with its door";
    EXPECT_TRUE(O(door).state & kObjHidden);
    EXPECT_FALSE(O(other).state & kObjHidden);
    // The log outlives the scene, so it is emptied again for whatever test comes next.
    orvex::ClearMessageBoxLog();
}

TEST_F(SelectionEdits, OpeningCountsOnlyObjectsWithAnOpenDrawing) {
    OBJECT plain = System(OBJTYPE_STANDARD);
    OBJECT opens = System(OBJTYPE_STANDARD, 1000, 0);
    // This bit makes the difference between the two objects. Both receive the open state, but only
    // the one that carries it is counted and built again.
    opens.blockFlags2 |= 0x0002;
    const int a = Put(plain, kObjSelected);
    const int b = Put(opens, kObjSelected);
    AddMarker(a);
    AddMarker(b);
    EXPECT_EQ(orvex::OpenSelection(s, kObjSelected, 1), 1);
    EXPECT_TRUE(O(a).state & kObjOpen);
    EXPECT_TRUE(O(b).state & kObjOpen);
    EXPECT_FALSE(HasPoint(b, kMarker)) << "the one with an open drawing was rebuilt";
    EXPECT_TRUE(HasPoint(a, kMarker)) << "the other one's entry is left as it was";
    // Closing counts by the same rule, so the result is 1 although both objects lose the open
    // state.
    EXPECT_EQ(orvex::OpenSelection(s, kObjSelected, 0), 1);
    EXPECT_FALSE(O(a).state & kObjOpen);
    EXPECT_FALSE(O(b).state & kObjOpen);
}

// ---------------------------------------------------------------------------------------
// Moving and turning

TEST_F(SelectionEdits, APureTranslationShiftsEntriesAndAnyTurnRebuilds) {
    const int a = Put(Cabinet("MB1P045", 0, 0), kObjSelected);
    const int b = Put(Cabinet("MB1P045", 2000, 0));
    // The points are read twice: built is the drawing's own entry, used to check the rebuild, and
    // before includes the marker, used to check the shift.
    const auto built = PlanPoints(a);
    ASSERT_FALSE(built.empty());
    AddMarker(a);
    const auto before = PlanPoints(a);
    const auto untouched = PlanPoints(b);
    const POINT3D from{0, 0, 0, 0}, to{300, -120, 0, 0};
    // The arguments are a source point with three angles, then a target point with three angles.
    // The shift is target minus source, here 300 and -120, and all angles are equal, so there is
    // no turn.
    EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 1);
    // No drawing read again: the hand-made marker moved with the rest of the entry.
    EXPECT_TRUE(HasPoint(a, {kMarker.x + 300, kMarker.y - 120}));
    EXPECT_EQ(+O(a).pos.x, 300);
    EXPECT_EQ(+O(a).pos.y, -120);
    const auto after = PlanPoints(a);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x + 300);
        EXPECT_EQ(after[i].y, before[i].y - 120);
    }
    const auto still = PlanPoints(b);
    ASSERT_EQ(still.size(), untouched.size());
    for (size_t i = 0; i < still.size(); ++i)
        EXPECT_EQ(still[i].x, untouched[i].x);
    EXPECT_EQ(Marked(), 0);

    // The smallest turn about any axis rebuilds.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        AddMarker(a);
        const double t[3] = {axis == 0 ? 1e-9 : 0, axis == 1 ? 1e-9 : 0, axis == 2 ? 1e-9 : 0};
        // Source and target are the same point, so nothing but the tiny angle separates this from
        // an empty move. It must still rebuild, and the object must stay where the earlier shift
        // left it.
        EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, &to, 0, 0, 0, &to, t[0], t[1], t[2]),
                  1);
        EXPECT_FALSE(HasPoint(a, kMarker)) << "built again from its drawing";
        // Built once: the drawing's own points where the shift put them, nothing twice.
        const auto rebuilt = PlanPoints(a);
        // Equal counts with the entry built first show both that the marker is gone and that the
        // rebuild replaced the old points instead of adding to them.
        ASSERT_EQ(rebuilt.size(), built.size());
        for (size_t i = 0; i < rebuilt.size(); ++i) {
            EXPECT_NEAR(rebuilt[i].x, built[i].x + 300, 1) << i;
            EXPECT_NEAR(rebuilt[i].y, built[i].y - 120, 1) << i;
        }
    }
    // An empty mask and a missing source point each end the call with 0 objects moved.
    EXPECT_EQ(orvex::TransformSelection(s, 0, &from, 0, 0, 0, &to, 0, 0, 0), 0);
    EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, nullptr, 0, 0, 0, &to, 0, 0, 0), 0);
}

TEST_F(SelectionEdits, TurningMovesAboutTheSourceOntoTheTarget) {
    const int a = Put(Cabinet("MB1P045", 1000, 0), kObjSelected);
    // The height is read first because the cabinet gets its own from the catalogue; the test then
    // expects the rise of 100 on top of it.
    const int32_t z = O(a).pos.z;
    const POINT3D from{0, 0, 0, 0}, to{5000, 5000, 100, 0};
    // The cabinet lies 1000 along x from the source. A quarter turn puts that offset at (0, 1000),
    // and adding the target (5000, 5000) gives (5000, 6000).
    EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, kPi / 2, 0, 0), 1);
    EXPECT_NEAR(O(a).pos.x, 5000, 1);
    EXPECT_NEAR(O(a).pos.y, 6000, 1);
    EXPECT_EQ(+O(a).pos.z, z + 100);
    EXPECT_NEAR(O(a).angle, kPi / 2, 1e-9);
}

TEST_F(SelectionEdits, AMoveTakesTheObjectsPathAlong) {
    const int p = Put(System(OBJTYPE_PLAN, 100, 10), kObjSelected);
    const POINT3D path[2] = {{100, 10, 0, 0}, {200, 20, 0, 0}};
    ASSERT_TRUE(s->SetObjectExtraData(p, 0, path, 2));
    const POINT3D from{0, 0, 0, 0}, to{1000, -50, 30, 0};
    EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 1);
    int32_t n = 0;
    const POINT3D* out = s->UseObjectPath(p, &n);
    ASSERT_EQ(n, 2);
    // Every path point gets the same shift of (1000, -50, 30): the first goes from x 100 to 1100,
    // the second from y 20 to -30.
    EXPECT_EQ(+out[0].x, 1100);
    EXPECT_EQ(+out[1].y, -30);
    EXPECT_EQ(+out[1].z, 30);
    // Both points rose by 30, so the path still lies at one height and counts as flat.
    EXPECT_EQ(s->IsObjectPathFlat(p), 1);
    // A rank outside the scene returns null and also sets the count to 0, overwriting the 2 left
    // from the call before.
    EXPECT_EQ(s->UseObjectPath(99, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(SelectionEdits, AnOpeningWithoutAWallAtItsNewPlaceStaysWhileTheRestMoves) {
    const int w = Put(Wall());
    OBJECT d = System(OBJTYPE_DOOR, 500, 0);
    d.size = {800, 50, 2000, 0};
    const int door = Put(d, kObjSelected);
    Host(door, w);
    const int cab = Put(Cabinet("MB1P045", 0, 2000), kObjSelected);
    const POINT3D doorPos = O(door).pos;
    const POINT3D from{0, 0, 0, 0}, to{0, 90000, 0, 0};
    // The door would land at y 90000, where no wall stands, so it keeps its place and its host. It
    // is not counted either, and the result is 1 for the cabinet.
    EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 1);
    EXPECT_EQ(+O(door).pos.y, +doorPos.y) << "no wall there";
    EXPECT_EQ(+O(door).host, +O(w).order);
    EXPECT_EQ(+O(cab).pos.y, 92000);

    // With its wall in the selection it goes along.
    O(w).state |= kObjSelected;
    O(door).state &= ~kObjSelected;
    // The door is no longer selected and comes along through its host. The count is 3 for wall,
    // door and cabinet, the last still selected from before.
    EXPECT_EQ(orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 3);
    EXPECT_EQ(+O(w).pos.y, 90000);
    EXPECT_EQ(+O(door).host, +O(w).order);
}

// ---------------------------------------------------------------------------------------
// Mirroring

TEST_F(SelectionEdits, MirroringALeftCabinetGivesTheRightOneAndTwiceTheFirstBack) {
    int file = 0;
    CATALOG* demo = LCIUC1("DEMO", &file); // loaded whole by the fixture
    ASSERT_NE(demo, nullptr);
    ASSERT_EQ(file, 0);
    auto element = [&](int index) {
        return static_cast<ELEMENT*>(demo->UseVList(kCatListElements)
                                         ->items.UseItem(demo->GetElementRank(kBase, 0, index, 0)));
    };
    // The catalogue itself is changed here: the two elements get opposite hands and the same
    // width, so the mirror can swap one reference for the other and leave the cabinet's width as
    // it was.
    ELEMENT* left = element(0);  // MB1P030
    ELEMENT* right = element(1); // MB1P035, made its right-handed twin
    left->flags = uint16_t(left->flags | ELEMF_LEFT);
    right->flags = uint16_t(right->flags | ELEMF_RIGHT);
    right->width = left->width;
    OBJECT cab = Cabinet("MB1P030", 1000, 500, 0.25);
    cab.eltFlags = uint16_t(cab.eltFlags | kObjEltLeft);
    const int a = Put(cab, kObjSelected);
    const OBJECT first = O(a);
    const POINT3D centre{0, 0, 0, 0};

    // The line passes through the origin at 90 degrees, so x changes sign and y stays. An angle a
    // becomes twice the line's angle minus a, here pi - 0.25. The last argument is 0, which
    // mirrors the objects in place.
    EXPECT_EQ(orvex::SymSelection(s, kObjSelected, &centre, kPi / 2, 1, 0), 1);
    EXPECT_STREQ(O(a).reference, "MB1P035");
    EXPECT_EQ(+O(a).eltFlags & (kObjEltLeft | kObjEltRight), kObjEltRight);
    EXPECT_EQ(+O(a).size.x, +first.size.x);
    EXPECT_EQ(+O(a).pos.x, -1000) << "mirrored about the y axis";
    EXPECT_EQ(+O(a).pos.y, 500);
    EXPECT_NEAR(O(a).angle, kPi - 0.25, 1e-9);
    EXPECT_NE(+O(a).state & kObjReversed, first.state & kObjReversed);
    EXPECT_EQ(Marked(), 0);

    // The same mirror applied again gives pi - (pi - 0.25) = 0.25, and reference, hand, position
    // and reversed bit all return to their first values.
    EXPECT_EQ(orvex::SymSelection(s, kObjSelected, &centre, kPi / 2, 1, 0), 1);
    EXPECT_STREQ(O(a).reference, "MB1P030");
    EXPECT_EQ(+O(a).eltFlags & (kObjEltLeft | kObjEltRight), kObjEltLeft);
    EXPECT_EQ(+O(a).pos.x, 1000);
    EXPECT_EQ(+O(a).pos.y, 500);
    EXPECT_NEAR(O(a).angle, 0.25, 1e-9);
    EXPECT_EQ(+O(a).state & kObjReversed, first.state & kObjReversed);
}

TEST_F(SelectionEdits, MirroringAboutThePerpendicularTurnsByAHalfTurnMore) {
    const int a = Put(System(OBJTYPE_STANDARD, 1000, 500), kObjSelected);
    const POINT3D centre{0, 0, 0, 0};
    // Line along x: its perpendicular is the y axis.
    EXPECT_EQ(orvex::MirrorSelection(s, kObjSelected, &centre, 0, 0), 1);
    EXPECT_EQ(+O(a).pos.x, -1000);
    EXPECT_EQ(+O(a).pos.y, 500);
    EXPECT_NEAR(O(a).angle, kPi, 1e-9);
    EXPECT_TRUE(O(a).state & kObjReversed);
}

TEST_F(SelectionEdits, MirroringSwapsEndsJoinsCutsAndArrowHeads) {
    OBJECT article = System(OBJTYPE_PLANARTICLE, 100, 100);
    article.endCut[0] = 1;
    article.endCut[1] = 3;
    // Orders 7 and 9 belong to no object in this scene of three. They are two different values
    // that show whether the ends changed places.
    article.neighbour[0] = 7;
    article.neighbour[1] = 9;
    article.cutAngle[0] = 0.5;
    article.cutAngle[1] = 1.5;
    const int p = Put(article, kObjSelected);
    OBJECT arrow = System(OBJTYPE_ARROW, 300, 300);
    // Of the two bits set, mirroring must turn 0x10 into 0x08, which moves the head to the other
    // side, and leave 0x40 alone.
    arrow.putFlags = 0x10 | 0x40;
    const int ar = Put(arrow, kObjSelected);
    OBJECT linear = System(OBJTYPE_LINEAR, 0, 0);
    linear.subKind = 2; // not straight: its cut kinds stay
    linear.endCut[0] = 1;
    linear.endCut[1] = 2;
    const int li = Put(linear, kObjSelected);
    const POINT3D centre{0, 0, 0, 0};
    EXPECT_EQ(orvex::MirrorSelection(s, kObjSelected, &centre, 0, 1), 3);
    EXPECT_EQ(+O(p).endCut[0], 3);
    EXPECT_EQ(+O(p).endCut[1], 1);
    EXPECT_EQ(+O(p).neighbour[0], 9);
    EXPECT_EQ(+O(p).neighbour[1], 7);
    EXPECT_EQ(+O(p).cutAngle[0], 1.5);
    EXPECT_FALSE(O(p).state & kObjReversed) << "a path object reverses its path instead";
    EXPECT_EQ(+O(ar).putFlags & 0x18, 0x08);
    EXPECT_TRUE(O(ar).putFlags & 0x40);
    // The linear object is counted among the 3, yet its first cut is still 1, where the plan
    // article had its two exchanged.
    EXPECT_EQ(+O(li).endCut[0], 1);
}

TEST_F(SelectionEdits, MirroringReversesAPathObjectsPointsAndMirrorsThem) {
    OBJECT plan = System(OBJTYPE_PLAN, 0, 0);
    const int p = Put(plan, kObjSelected);
    const POINT3D path[3] = {{100, 10, 0, 0}, {200, 20, 0, 0}, {300, 30, 5, 0}};
    ASSERT_TRUE(s->SetObjectExtraData(p, 0, path, 3)); // counted in points
    const POINT3D centre{0, 0, 0, 0};
    // Mirroring about the x axis changes the sign of y, and the points are also put in reverse
    // order. The last point, (300, 30, 5), therefore comes first as (300, -30, 5), its height
    // unchanged.
    EXPECT_EQ(orvex::MirrorSelection(s, kObjSelected, &centre, 0, 1), 1);
    int32_t n = 0;
    const POINT3D* out = s->UseObjectPath(p, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+out[0].x, 300);
    EXPECT_EQ(+out[0].y, -30);
    EXPECT_EQ(+out[0].z, 5);
    EXPECT_EQ(+out[2].x, 100);
    EXPECT_EQ(+out[2].y, -10);
    // One point lies at height 5 and the others at 0, so the path is not flat.
    EXPECT_EQ(s->IsObjectPathFlat(p), 0);
}

// ---------------------------------------------------------------------------------------
// The copying edits' scratch scenes

TEST_F(SelectionEdits, ARefusedScratchSceneChangesNothingAndOnlyTheRepeatSaysSo) {
    const int a = Put(Cabinet("MB1P045", 0, 0), kObjSelected);
    const CURSOR cursor = s->cursor1;
    const POINT3D from{0, 0, 0, 0}, to{100, 0, 0, 0};
    // The first number is how many allocations are still granted and -1 keeps the refusals going
    // until they are cleared. With 0 even the first one, the scratch scene itself, is refused.
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(orvex::CopyAndTransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 0);
    EXPECT_EQ(orvex::SymSelection(s, kObjSelected, &from, 0, 1, 1), 0);
    EXPECT_TRUE(platform::ui::Events().empty()) << "silent failures";
    EXPECT_EQ(orvex::RepeatSelection(s, kObjSelected, 3), 0);
    // The failures are cleared before the checks, so that these run with a working heap.
    platform::HeapClearFailures();
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Mémoire insuffisante !");
    EXPECT_EQ(s->GetObjectNb(), 1);
    EXPECT_TRUE(O(a).state & kObjSelected);
    EXPECT_EQ(+O(a).pos.x, 0);
    // The cursor is compared as a whole, since the copying edits use it on the way and must put
    // back every field.
    EXPECT_EQ(std::memcmp(&s->cursor1, &cursor, sizeof cursor), 0);
}

TEST_F(SelectionEdits, AFailedCopyLeavesTheSelectionAndTheCursorAsTheyWere) {
    const int a = Put(Cabinet("MB1P045", 0, 0), kObjSelected);
    const int b = Put(Cabinet("MB1P045", 1000, 0), kObjSelected);
    // The cursor gets values that a reset would not produce, so a cursor left cleared or moved is
    // noticed.
    s->cursor1.pos = {11, 22, 33, 0};
    s->cursor1.angleZ = 0.5;
    const CURSOR cursor = s->cursor1;
    const POINT3D from{0, 0, 0, 0}, to{100, 0, 0, 0};
    // The scratch record is granted; everything after it is refused, so the copy fails.
    struct Call {
        const char* name;
        std::function<int()> run;
    };
    // The calls are prepared before any failure is set, so the list itself does not use up the one
    // allocation that is granted.
    const Call calls[] = {
        {"mirror copy", [&] { return orvex::SymSelection(s, kObjSelected, &from, 0, 1, 1); }},
        {"copy and move",
         [&] {
             return orvex::CopyAndTransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0.3, 0,
                                                     0);
         }},
        {"repeat", [&] { return orvex::RepeatSelection(s, kObjSelected, 3); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // The allowance is set anew for each call, so each gets past its scratch record and fails
        // later, when the selection may already have been changed and has to be restored.
        platform::HeapInjectFailures(1, -1);
        EXPECT_EQ(c.run(), 0);
        platform::HeapClearFailures();
        EXPECT_EQ(s->GetObjectNb(), 2) << "nothing pasted";
        EXPECT_TRUE(O(a).state & kObjSelected) << "the mask is restored";
        EXPECT_TRUE(O(b).state & kObjSelected);
        EXPECT_EQ(+O(a).pos.x, 0);
        EXPECT_EQ(+O(b).pos.x, 1000) << "the originals are not mirrored";
        EXPECT_EQ(std::memcmp(&s->cursor1, &cursor, sizeof cursor), 0);
    }
}

TEST_F(SelectionEdits, RepeatingOnceCopiesNothingAndThriceGivesTwoUnselectedCopies) {
    const int cab = Put(Cabinet("MB1P045", 0, 0), kObjSelected);
    OBJECT dim = System(OBJTYPE_LINEARDIMENSION, 0, -500);
    Put(dim, kObjSelected | 0x200);
    O(cab).state |= kObjActive;
    // The number is the total wanted, original included. With 1 or 0 there is nothing to add, yet
    // the call returns 1, so the return value tells success and not the number of copies.
    EXPECT_EQ(orvex::RepeatSelection(s, kObjSelected, 1), 1);
    EXPECT_EQ(s->GetObjectNb(), 2) << "nothing pasted";
    EXPECT_EQ(orvex::RepeatSelection(s, kObjSelected, 0), 1);
    EXPECT_EQ(s->GetObjectNb(), 2);

    // A total of 3 adds two copies of the cabinet. The selected dimension is left out, so the
    // scene grows from 2 objects to 4 and not to 6.
    EXPECT_EQ(orvex::RepeatSelection(s, kObjSelected, 3), 1);
    ASSERT_EQ(s->GetObjectNb(), 4) << "two copies of the cabinet, none of the dimension";
    for (int r = 2; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_STREQ(O(r).reference, "MB1P045");
        EXPECT_NE(+O(r).kind, OBJTYPE_LINEARDIMENSION);
        EXPECT_FALSE(O(r).state & (kObjSelected | kObjActive)) << "copies carry no selection";
        EXPECT_NE(+O(r).id, +O(cab).id);
    }
    EXPECT_TRUE(O(cab).state & kObjSelected) << "the originals keep theirs";
    // The pasted copies must bring their own plan entries, one per object, or later ranks would
    // point at the wrong entry.
    EXPECT_EQ(s->store2D.GetEntryNb(), 4);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(SelectionEdits, CopyAndMoveLeavesTheOriginalAndSelectsTheCopyAtTheTarget) {
    const int cab = Put(Cabinet("MB1P045", 0, 0), kObjSelected);
    s->cursor1.pos = {7, 8, 9, 0x100};
    s->cursor1.angleZ = 0.75;
    const CURSOR cursor = s->cursor1;
    const POINT3D from{0, 0, 0, 0}, to{1500, 200, 0, 0};
    EXPECT_EQ(orvex::CopyAndTransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 1);
    ASSERT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(+O(cab).pos.x, 0);
    // The selection passes from the original to the copy. This is why the next call, with the same
    // mask, copies the object of rank 1 and not the first cabinet again.
    EXPECT_FALSE(O(cab).state & kObjSelected) << "the original left the mask";
    EXPECT_TRUE(O(1).state & kObjSelected) << "the copy carries the selection";
    EXPECT_EQ(+O(1).pos.x, 1500);
    EXPECT_EQ(+O(1).pos.y, 200);
    EXPECT_EQ(std::memcmp(&s->cursor1, &cursor, sizeof cursor), 0) << "cursor restored";

    // Turned a quarter about the source.
    const POINT3D origin{0, 0, 0, 0};
    // The copy at (1500, 200) is copied and turned a quarter about the origin, which takes (x, y)
    // to (-y, x), so the new object lies at (-200, 1500).
    EXPECT_EQ(
        orvex::CopyAndTransformSelection(s, kObjSelected, &origin, 0, 0, 0, &origin, kPi / 2, 0, 0),
        1);
    ASSERT_EQ(s->GetObjectNb(), 3);
    EXPECT_NEAR(O(2).pos.x, -200, 1);
    EXPECT_NEAR(O(2).pos.y, 1500, 1);
    EXPECT_NEAR(O(2).angle, kPi / 2, 1e-6);
}

TEST_F(SelectionEdits, AMirrorCopyAddsUnselectedMirroredCopiesAndKeepsTheOriginals) {
    const int cab = Put(Cabinet("MB1P045", 1000, 500), kObjSelected);
    const OBJECT original = O(cab);
    const POINT3D centre{0, 0, 0, 0};
    // The last argument 1 mirrors a copy and leaves the original in place. Unlike a copy with a
    // move, neither the original nor the copy is selected afterwards.
    EXPECT_EQ(orvex::SymSelection(s, kObjSelected, &centre, kPi / 2, 1, 1), 1);
    ASSERT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(+O(cab).pos.x, 1000);
    EXPECT_EQ(+O(cab).state & kObjReversed, original.state & kObjReversed);
    EXPECT_FALSE(O(cab).state & kObjSelected) << "the mask is cleared on the originals";
    EXPECT_EQ(+O(1).pos.x, -1000);
    EXPECT_EQ(+O(1).pos.y, 500);
    EXPECT_NE(+O(1).state & kObjReversed, original.state & kObjReversed);
    EXPECT_FALSE(O(1).state & kObjSelected) << "the copies are not selected";
    EXPECT_EQ(Marked(), 0);
}

// ---------------------------------------------------------------------------------------
// Reversing, generic heights, attributes

TEST_F(SelectionEdits, ReversingAnAngularDimensionTogglesItsSide) {
    const int d = Put(System(OBJTYPE_ANGULARDIMENSION), kObjSelected);
    const int other = Put(System(OBJTYPE_ANGULARDIMENSION));
    EXPECT_EQ(orvex::ReverseSelection(s, kObjSelected), 1);
    EXPECT_TRUE(O(d).state & kObjReversed);
    EXPECT_FALSE(O(other).state & kObjReversed);
    // The bit is toggled and not just set, so a second call on the same selection takes it away
    // again.
    EXPECT_EQ(orvex::ReverseSelection(s, kObjSelected), 1);
    EXPECT_FALSE(O(d).state & kObjReversed);
}

TEST_F(SelectionEdits, ReversingACabinetTurnsItsPutFormInPlaceAndTwiceGivesItBack) {
    const int a = Put(Cabinet("MB1P045", 1000, 500, 0.4), kObjSelected);
    const int other = Put(Cabinet("MB1P045", 3000, 500));
    const OBJECT first = O(a);
    EXPECT_EQ(orvex::ReverseSelection(s, kObjSelected), 1);
    EXPECT_NE(+O(a).state & kObjReversed, first.state & kObjReversed);
    EXPECT_FALSE(O(other).state & kObjReversed);
    EXPECT_EQ(orvex::ReverseSelection(s, kObjSelected), 1);
    EXPECT_EQ(+O(a).state & kObjReversed, first.state & kObjReversed);
    // Positions are whole numbers and may be rounded when the cabinet is turned about, so a
    // difference of 1 is allowed; the angle has to come back exactly but for floating-point noise.
    EXPECT_NEAR(O(a).pos.x, first.pos.x, 1);
    EXPECT_NEAR(O(a).pos.y, first.pos.y, 1);
    EXPECT_NEAR(O(a).angle, first.angle, 1e-9);
}

TEST_F(SelectionEdits, TheMoveCommandRecordsItsUndoStepFirst) {
    const int a = Put(Cabinet("MB1P045", 0, 0), kObjSelected);
    const POINT3D from{0, 0, 0, 0}, to{800, 0, 0, 0};
    // The three numbers after the second set of angles choose the command. Here 0, 1, 0 moves the
    // selection itself and opens a step of type 5; the later call with 1, 0, 0 copies it and opens
    // one of type 2.
    orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(orvex::GetActionType(s), 5);
    EXPECT_EQ(+O(a).pos.x, 800);
    // The position comes back because the step was opened before the object changed. Recording it
    // afterwards would keep x 800 and leave nothing to undo.
    EXPECT_EQ(orvex::CancelAction(s), 1);
    EXPECT_EQ(+O(a).pos.x, 0) << "the move is undone";

    orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(orvex::GetActionType(s), 2);
    ASSERT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(+O(a).pos.x, 0);
    EXPECT_EQ(+O(1).pos.x, 800);
    EXPECT_TRUE(O(1).state & kObjSelected);
}

TEST_F(SelectionEdits, ObjectsFollowingTheGenericHeightMoveWithTheirConstituents) {
    OBJECT follows = System(OBJTYPE_STANDARD);
    follows.blockFlags4 |= 0x1000; // even on the floor
    OBJECT never = follows;
    never.blockFlags4 = 0x0001;
    const int a = Put(follows, kObjSelected);
    const int part = Put(follows);
    const int b = Put(never, kObjSelected);
    const int outside = Put(follows);
    // The part is linked after both are built: it names its parent by order, and both sides carry
    // a state bit for the relation. It is not selected, so it can be reached only through its
    // parent.
    O(part).parent = O(a).order;
    O(part).state |= kObjComponent;
    O(a).state |= kObjHasConstituents;
    // The result of 2 counts the selected object and its part. The other selected one lacks the
    // flag that follows the height, and the last follows it but is neither selected nor linked.
    EXPECT_EQ(orvex::SetSelectionGenericHeight(s, kObjSelected, 150), 2);
    EXPECT_EQ(+O(a).pos.z, 150);
    EXPECT_EQ(+O(a).genericHeight, 150);
    EXPECT_EQ(+O(part).pos.z, 150);
    EXPECT_EQ(+O(b).pos.z, 0);
    EXPECT_EQ(+O(outside).pos.z, 0);
    // An object already at the requested height is not counted, so asking for the same value again
    // returns 0.
    EXPECT_EQ(orvex::SetSelectionGenericHeight(s, kObjSelected, 150), 0) << "already there";
    EXPECT_EQ(orvex::SetSelectionGenericHeight(s, kObjSelected, 100), 2);
    EXPECT_EQ(+O(a).pos.z, 100);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(SelectionEdits, PastingAttributesCopiesWhatTheBitsAsk) {
    // The model differs from the target in every field the cases look at, so a field copied
    // without being asked for shows up as well as one that was missed.
    OBJECT model = System(OBJTYPE_STANDARD, 111, 222);
    model.pos.z = 333;
    model.altitudeType = 1;
    model.size = {500, 600, 700, 0};
    model.quantity = 300;
    model.layer = 4;
    model.state = kObjOpen | kObjHidden;
    struct Case {
        int bits;
        int32_t x, y, z, width, depth, quantity;
        uint8_t layer;
        uint32_t state;
    };
    // Each row gives the bits asked for and the values expected afterwards. Fields not asked for
    // keep the target's own: position 0, size 400 by 200, quantity 100, layer 0 and no state bits.
    const Case cases[] = {
        {0x40, 111, 0, 0, 400, 200, 100, 0, 0},
        {0x80 | 0x200, 0, 222, 0, 500, 200, 100, 0, 0},
        {0x100, 0, 0, 333, 400, 200, 100, 0, 0},
        {0x400 | 0x2000, 0, 0, 0, 400, 600, 300, 0, 0},
        {0x20000 | 0x80000, 0, 0, 0, 400, 200, 100, 4, kObjOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        FreeTestScene(s);
        s = NewTestScene();
        OBJECT target = System(OBJTYPE_STANDARD);
        target.quantity = 100;
        const int t = Put(target, kObjWorkMark);
        const int skipped = Put(target);
        // The last argument limits which state bits may be copied. The model is both open and
        // hidden, but the mask holds kObjOpen alone, so the target in the last case becomes open
        // and stays visible.
        EXPECT_EQ(orvex::PasteAttributesToMask(s, kObjWorkMark, &model, c.bits, kObjOpen), 1);
        EXPECT_EQ(+O(t).pos.x, c.x);
        EXPECT_EQ(+O(t).pos.y, c.y);
        EXPECT_EQ(+O(t).pos.z, c.z);
        EXPECT_EQ(+O(t).size.x, c.width);
        EXPECT_EQ(+O(t).size.y, c.depth);
        EXPECT_EQ(+O(t).quantity, c.quantity);
        EXPECT_EQ(+O(t).layer, c.layer);
        EXPECT_EQ(+O(t).state & (kObjOpen | kObjHidden), c.state);
        // The second object lacks the mark and must stay at x 0 whatever the bits ask for.
        EXPECT_EQ(+O(skipped).pos.x, 0);
    }
    // A height of 0 on either side keeps the object's.
    FreeTestScene(s);
    s = NewTestScene();
    const int flat = Put(System(OBJTYPE_STANDARD), kObjWorkMark);
    // The model is 700 high and the target 0, so the height stays 0. The object is still counted
    // as treated, while the missing model in the call below gives 0.
    EXPECT_EQ(orvex::PasteAttributesToMask(s, kObjWorkMark, &model, 0x800, 0), 1);
    EXPECT_EQ(+O(flat).size.z, 0);
    EXPECT_EQ(orvex::PasteAttributesToMask(s, kObjWorkMark, nullptr, 0x800, 0), 0);
}

TEST_F(SelectionEdits, OnlyObjectsThatAreShownAddTheirRectangles) {
    // One object is marked and visible; the next is hidden by its layer, the third is deleted and
    // the fourth is not marked. Just the first may add a rectangle.
    const int a = Put(Cabinet("MB1P045", 0, 0), kObjWorkMark);
    Put(Cabinet("MB1P045", 1000, 0), kObjWorkMark | kObjHiddenByLayer);
    Put(Cabinet("MB1P045", 2000, 0), kObjWorkMark | kObjDeleted);
    Put(Cabinet("MB1P045", 3000, 0));
    (void)a;
    LIST* rects = s->UseMember(kMemberRedrawRects);
    // Building the objects may already have added rectangles, so the test checks the increase and
    // not the total.
    const int before = rects->count;
    orvex::InvalidateMarkedObjects(s, kObjWorkMark);
    EXPECT_EQ(rects->count, before + 1);
}

} // namespace
