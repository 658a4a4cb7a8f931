// The object hierarchy: climbs through the objects over an object, constituent and hosted
// listings, links read from a file that loop or name nothing, rectangles and group paths,
// constituents built from the demo catalogue's block calls, absence, grouping.
#include "demo_spool.h"
#include "scene_test_util.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_list.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/dialogs.h"
#include "engine/draw/drawprim.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <climits>
#include <vector>

namespace {

// One link set of a test object.
struct Node {
    uint32_t state = 0;
    int32_t parent = -1; // an order
    int32_t host = -1;
    uint16_t compFlags = 0;
    int16_t heading = -1;
    uint8_t topic = 0;
    uint8_t kind = 0;
};

class Hierarchy : public ::testing::Test {
  protected:
    void SetUp() override { s_ = NewTestScene(); }
    void TearDown() override {
        FreeTestScene(s_);
        orvex::ResetSceneLookupCaches();
    }

    int Add(const Node& n) {
        const int r = AddTestObject(s_, 100 + s_->GetObjectNb(), n.state);
        OBJECT* o = s_->UseObject(r);
        o->parent = n.parent;
        o->host = n.host;
        o->compFlags = n.compFlags;
        o->heading = n.heading;
        o->topic = n.topic;
        o->kind = n.kind;
        return r;
    }
    std::vector<int> Components(int rank, int recursive, int withHidden, int presentOnly) {
        LSLONG l;
        l.Create(kLsLongStep, 4);
        EXPECT_EQ(s_->GetObjectComponentList(rank, &l, recursive, withHidden, presentOnly), 1);
        std::vector<int> out;
        for (int i = 0; i < l.count; ++i)
            out.push_back(*static_cast<int32_t*>(l.UseItem(i)));
        l.Destroy();
        return out;
    }
    std::vector<int> Hosted(int rank, int recursive, int all, int presentOnly) {
        LSLONG l;
        l.Create(kLsLongStep, 4);
        EXPECT_EQ(s_->GetObjectHostedList(rank, &l, recursive, all, presentOnly), 1);
        std::vector<int> out;
        for (int i = 0; i < l.count; ++i)
            out.push_back(*static_cast<int32_t*>(l.UseItem(i)));
        l.Destroy();
        return out;
    }
    std::vector<int> Over(int rank) {
        LSLONG l;
        l.Create(kLsLongStep, 4);
        EXPECT_EQ(s_->GetObjectsOverComp(rank, &l), 1);
        std::vector<int> out;
        for (int i = 0; i < l.count; ++i)
            out.push_back(*static_cast<int32_t*>(l.UseItem(i)));
        l.Destroy();
        return out;
    }

    SCENE* s_ = nullptr;
};

constexpr uint32_t kCat = kObjCatalogued;
constexpr uint32_t kComp = kObjComponent | kObjCatalogued;

// ---- constituent walks -----------------------------------------------------------------------

TEST_F(Hierarchy, AConstituentWalkStopsAtTheFirstObjectAfterTheRun) {
    const int a = Add({kCat | kObjHasConstituents});
    const int b = Add({kComp, 0});
    const int c = Add({kComp, 1});
    const int d = Add({kComp, 0});
    Add({kCat});                   // a free object ends the run
    const int f = Add({kComp, 0}); // the same parent order, but after the run
    EXPECT_EQ(Components(a, 0, 1, 0), (std::vector<int>{b, d}));
    EXPECT_EQ(Components(a, 1, 1, 0), (std::vector<int>{b, c, d}));
    EXPECT_EQ(Components(b, 1, 1, 0), (std::vector<int>{c}));
    EXPECT_EQ(Components(f, 1, 1, 0), (std::vector<int>{}));
    EXPECT_EQ(s_->CountObjectComponents(a, 0, 1), 2);
    EXPECT_EQ(s_->CountObjectComponents(a, 1, 1), 3);
    EXPECT_EQ(s_->IsObjectConstituentOf(a, c), 1);
    EXPECT_EQ(s_->IsObjectConstituentOf(b, d), 0);
    EXPECT_EQ(s_->IsObjectConstituentOf(c, a), 0);
    EXPECT_EQ(Over(c), (std::vector<int>{b, a}));
    EXPECT_EQ(Over(a), (std::vector<int>{}));
}

TEST_F(Hierarchy, HiddenConstituentsAndAbsentSubtrees) {
    const int a = Add({kCat | kObjHasConstituents});
    const int title = Add({kComp, 0});
    const int underTitle = Add({kComp, 1});
    const int absent = Add({kComp, 0});
    const int underAbsent = Add({kComp, 3});
    const int removed = Add({kComp | kObjRemovedByChoice, 0});
    const int marked = Add({kComp, 0});
    const int plain = Add({kComp, 0});
    s_->UseObject(title)->blockFlags |= 0x0020;
    s_->UseObject(absent)->flags2 |= kObj2Absent;
    s_->UseObject(marked)->flags2 |= 0x0400; // some constituent of it is absent
    // A title constituent is left out unless asked, but what it holds is listed.
    EXPECT_EQ(Components(a, 1, 0, 0),
              (std::vector<int>{underTitle, absent, underAbsent, removed, marked, plain}));
    EXPECT_EQ(Components(a, 0, 0, 0), (std::vector<int>{absent, removed, marked, plain}));
    // Present only: absent, excluded and marked objects go with everything under them.
    EXPECT_EQ(Components(a, 1, 1, 1), (std::vector<int>{title, underTitle, plain}));
    EXPECT_EQ(s_->CountObjectComponents(a, 1, 0), 2);
    EXPECT_EQ(s_->CountObjectComponents(a, 0, 1), 2);
}

TEST_F(Hierarchy, HostedListsFollowHostsForwardAndDropAStaleHostsBit) {
    const int wall = Add({kObjHostsObjects, -1, -1, 0, -1, 0, OBJTYPE_WALL});
    const int door = Add({kCat, -1, wall, 0, -1, 0, OBJTYPE_DOOR});
    const int dimension = Add({0, -1, door, 0, -1, 0, OBJTYPE_LINEARDIMENSION});
    const int window = Add({0, -1, wall, 0, -1, 0, OBJTYPE_WINDOW});
    const int gone = Add({kCat | kObjDeleted, -1, wall, 0, -1, 0, OBJTYPE_DOOR});
    const int lonely = Add({kObjHostsObjects});
    EXPECT_EQ(Hosted(wall, 0, 0, 0), (std::vector<int>{door, gone}));
    EXPECT_EQ(Hosted(wall, 0, 1, 1), (std::vector<int>{door, window}));
    EXPECT_EQ(Hosted(wall, 1, 1, 0), (std::vector<int>{door, dimension, window, gone}));
    EXPECT_TRUE(s_->UseObject(wall)->state & kObjHostsObjects);
    EXPECT_EQ(Hosted(lonely, 1, 1, 0), (std::vector<int>{}));
    EXPECT_FALSE(s_->UseObject(lonely)->state & kObjHostsObjects) << "nothing hosted any more";
    // An object hosted by a later one is not listed: hosts come first.
    s_->UseObject(window)->host = s_->UseObject(lonely)->order;
    EXPECT_EQ(Hosted(lonely, 0, 1, 0), (std::vector<int>{}));
}

// ---- climbs ----------------------------------------------------------------------------------

// top (numbered, heading, layer group 7) > mid (listed with its parent) > stop (stops -6,
// numbered) > leaf (listed with its parent); a free object without heading, a numbered free
// object, and an opening hosted by the free one.
class Climbs : public Hierarchy {
  protected:
    void SetUp() override {
        Hierarchy::SetUp();
        top = Add({kCat | kObjNumbered, -1, -1, 0, 2, 7});
        mid = Add({kComp, top, -1, 0x10});
        stop = Add({kComp | kObjNumbered, mid, -1, 0x01});
        leaf = Add({kComp, stop, -1, 0x10});
        freeOne = Add({kCat});
        numbered = Add({kCat | kObjNumbered});
        door = Add({kCat, -1, freeOne, 0, -1, 0, OBJTYPE_DOOR});
    }
    int top = 0, mid = 0, stop = 0, leaf = 0, freeOne = 0, numbered = 0, door = 0;
};

TEST_F(Climbs, LevelCodesStopWhereTheyShould) {
    struct Case {
        const char* what;
        int from, code, layer, ownLine, want;
    };
    const Case cases[] = {
        {"-9 on a free object without heading", freeOne, -9, 255, 0, -1},
        {"-7 on a numbered free object", numbered, -7, 255, 0, numbered},
        {"-9 finds the heading at the top", leaf, -9, 255, 0, top},
        {"-9 through a host to a top without heading", door, -9, 255, 0, -1},
        {"-7 stops at the first numbered", leaf, -7, 255, 0, stop},
        {"-3 does not stop at itself", stop, -3, 255, 0, top},
        {"-6 stops at the stop flag", leaf, -6, 255, 0, stop},
        {"-6 stops at a host", door, -6, 255, 0, door},
        {"-2 leaves the hosted start for its host", door, -2, 255, 0, freeOne},
        {"-8 stops at an object with its own line", leaf, -8, 255, 0, stop},
        {"-8 from under a parent-listed one", mid, -8, 255, 0, top},
        {"-4 skips its own line", stop, -4, 255, 0, top},
        {"any other code climbs to the top", leaf, -1, 255, 0, top},
        {"code 0 through a host", door, 0, 255, 0, freeOne},
        {"the layer group leaves out other groups", leaf, -7, 7, 0, top},
        {"a layer group nobody has gives the top", leaf, -7, 9, 0, top},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(s_->GetObjectOverEx(k.from, k.code, k.layer, k.ownLine), k.want);
        if (k.layer == 255 && !k.ownLine) {
            EXPECT_EQ(s_->GetObjectOver(k.from, k.code), k.want);
        }
    }
    // Own line only: a constituent listed with its parent, or a hosted one, never stops.
    s_->UseObject(stop)->compFlags = 0x10;
    EXPECT_EQ(s_->GetObjectOverEx(leaf, -7, 255, 1), top);
    EXPECT_EQ(s_->GetObjectOverEx(leaf, -7, 255, 0), stop);
    EXPECT_EQ(s_->GetObjectOverEx(door, -6, 255, 1), freeOne);
}

TEST_F(Climbs, LevelsDepthsAndTopObjects) {
    EXPECT_EQ(s_->GetObjectOverLevel(leaf, 0), leaf);
    EXPECT_EQ(s_->GetObjectOverLevel(leaf, 2), mid);
    EXPECT_EQ(s_->GetObjectOverLevel(leaf, 4), -1);
    EXPECT_EQ(s_->GetObjectOverDepth(leaf), 3);
    EXPECT_EQ(s_->GetObjectOverDepth(door), 1);
    EXPECT_EQ(s_->GetObjectOverDepth(top), 0);
    EXPECT_EQ(s_->GetObjectHigherGroup(leaf), top);
    EXPECT_EQ(s_->GetObjectHigherGroup(door), door) << "a host is not a parent";
    EXPECT_EQ(s_->GetObjectRootConstituent(leaf), leaf) << "no host: unchanged";
    s_->UseObject(leaf)->host = s_->UseObject(freeOne)->order;
    EXPECT_EQ(s_->GetObjectRootConstituent(leaf), top);
    // Catalogued (or counted) objects from the object up to the one without parent.
    EXPECT_EQ(s_->GetObjectConstituentDepth(leaf), 3);
    EXPECT_EQ(s_->GetObjectConstituentDepth(top), 0);
    s_->UseObject(mid)->state &= ~kObjCatalogued;
    EXPECT_EQ(s_->GetObjectConstituentDepth(leaf), 2);
    s_->UseObject(mid)->kind = OBJTYPE_OPEN;
    s_->UseObject(mid)->amount = 150;
    EXPECT_EQ(s_->GetObjectConstituentDepth(leaf), 3) << "a counted object counts";
    for (int r : {-1, 99})
        EXPECT_EQ(s_->GetObjectOver(r, -1), -1);
}

TEST_F(Climbs, ClimbsThroughAnEstimateList) {
    LSRANKNB list;
    list.Create(kLsRankNbStep, 16);
    for (int r : {top, stop}) {
        uint8_t entry[16] = {};
        const int16_t rank = int16_t(r);
        std::memcpy(entry, &rank, 2);
        list.AddItem(entry);
    }
    EXPECT_EQ(s_->GetObjectOverInRankNbList(leaf, &list), stop);
    EXPECT_EQ(s_->GetObjectOverInRankNbList(stop, &list), top);
    EXPECT_EQ(s_->GetObjectOverInRankNbList(top, &list), -1);
    EXPECT_EQ(s_->GetObjectOverLevelInRankNbList(leaf, 2, &list), top);
    EXPECT_EQ(s_->GetObjectOverLevelInRankNbList(leaf, 3, &list), -1);
    EXPECT_EQ(s_->GetObjectOverTopInRankNbList(leaf, -7, &list), stop);
    EXPECT_EQ(s_->GetObjectOverTopInRankNbList(stop, -3, &list), top) << "-3 acts as -7 later";
    EXPECT_EQ(s_->GetObjectOverTopInRankNbList(leaf, -1, &list), top);
    EXPECT_EQ(s_->GetObjectOverTopInRankNbList(door, -6, &list), door);
    EXPECT_EQ(s_->GetObjectOverTopInRankNbList(freeOne, -1, &list), freeOne);
    list.Destroy();
}

// ---- links read from a file ------------------------------------------------------------------

TEST_F(Hierarchy, LoopingAndDanglingLinksEndEveryWalk) {
    // Two constituents naming each other, a host loop, and links to orders nobody has.
    const int a = Add({kComp | kObjHasConstituents, 1, -1, 0x40, -1, 0, OBJTYPE_GROUP});
    const int b = Add({kComp | kObjHasConstituents, 0, -1, 0x40, -1, 0, OBJTYPE_GROUP});
    const int h1 = Add({kCat, -1, 3});
    const int h2 = Add({kCat | kObjHostsObjects, -1, 2});
    const int lost = Add({kComp, 42, 77});
    const int self = Add({kComp, 5, 5});
    for (int r : {a, b, h1, h2, lost, self}) {
        SCOPED_TRACE(r);
        for (int code : {-1, -2, -5, -6, -7, -8, -9})
            EXPECT_GE(s_->GetObjectOver(r, code), -1);
        EXPECT_LE(s_->GetObjectOverDepth(r), s_->GetObjectNb());
        EXPECT_GE(s_->GetObjectHigherGroup(r), 0);
        EXPECT_GE(s_->GetObjectConstituentDepth(r), 0);
        EXPECT_LE(int(Over(r).size()), s_->GetObjectNb());
        char path[64];
        EXPECT_GE(s_->GetObjectGroupPath(r, path, int(sizeof path), 1), 0);
        RECT2D rect;
        s_->GetObjectRect2D(r, &rect, 1, 1);
        Components(r, 1, 1, 1);
        Hosted(r, 1, 1, 0);
    }
    EXPECT_EQ(s_->IsObjectConstituentOf(h1, a), 0);
    EXPECT_EQ(s_->IsObjectConstituentOf(a, b), 1);
    // Links to nothing end a climb where they stand.
    EXPECT_EQ(s_->GetObjectOver(lost, -1), lost);
    EXPECT_EQ(s_->GetObjectHigherGroup(lost), lost);
    EXPECT_EQ(s_->GetObjectOverLevel(lost, 1), -1);
    EXPECT_EQ(Over(lost), (std::vector<int>{}));
    // The absence marker loop settles.
    s_->UseObject(a)->flags2 |= kObj2Absent;
    s_->UpdateObjectAbsence(b);
    s_->UpdateObjectAbsence(a);
}

TEST_F(Hierarchy, LongChainsAreWalkedWithoutDepth) {
    // Each object hosts the next, and is the parent of the next with an absence marker.
    constexpr int kChain = 3000;
    for (int i = 0; i < kChain; ++i)
        Add({kComp | kObjHasConstituents | kObjHostsObjects, i - 1, i - 1, 0x40});
    s_->UseObject(0)->state &= ~kObjComponent;
    const std::vector<int> hosted = Hosted(0, 1, 1, 0);
    ASSERT_EQ(int(hosted.size()), kChain - 1);
    EXPECT_EQ(hosted.back(), kChain - 1);
    EXPECT_FALSE(s_->UseObject(kChain - 1)->state & kObjHostsObjects);
    EXPECT_TRUE(s_->UseObject(kChain - 2)->state & kObjHostsObjects);
    EXPECT_EQ(s_->GetObjectOverDepth(kChain - 1), kChain - 1);
    EXPECT_EQ(s_->GetObjectHigherGroup(kChain - 1), 0);
    // The deepest one's absence climbs marker by marker to the top.
    s_->UseObject(kChain - 1)->flags2 |= 0x400000;
    s_->UpdateObjectAbsence(kChain - 1);
    EXPECT_TRUE(s_->UseObject(0)->flags2 & 0x0400);
    EXPECT_TRUE(s_->UseObject(0)->flags2 & kObj2Absent);
}

// ---- rectangles and group paths --------------------------------------------------------------

class Rectangles : public Hierarchy {
  protected:
    // A plan entry for each object so far; a square of the given corner and side.
    void Square(int rank, int32_t x, int32_t y, int32_t side) {
        while (s_->store2D.GetEntryNb() <= rank)
            ASSERT_EQ(s_->store2D.NewEntry(), 1);
        DRAWPRIM p;
        p.Init(0);
        const POINT2D corners[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        ASSERT_EQ(s_->store2D.AddEntryPrimitive(rank, p, corners, 4), 1);
    }
};

TEST_F(Rectangles, AGroupSpansItsPresentMembersAndTheirConstituents) {
    const int group = Add({kObjHasConstituents, -1, -1, 0, -1, 0, OBJTYPE_GROUP});
    const int m1 = Add({kCat | kObjHasConstituents, group});
    const int part = Add({kComp, m1});
    const int m2 = Add({kCat, group});
    const int gone = Add({kCat | kObjDeleted, group});
    const int absent = Add({kCat, group});
    s_->UseObject(absent)->flags2 |= kObj2Absent;
    Square(m1, 100, 100, 50);
    Square(part, 140, 90, 40);
    Square(m2, 300, 200, 10);
    Square(gone, -500, -500, 10);
    Square(absent, 900, 900, 10);
    RECT2D r;
    ASSERT_EQ(s_->GetObjectRect2D(group, &r, 1, 0), 1);
    EXPECT_EQ(+r.xmin, 100);
    EXPECT_EQ(+r.ymin, 90);
    EXPECT_EQ(+r.xmax, 310);
    EXPECT_EQ(+r.ymax, 210);
    // Without entries of its own an object is empty unless it holds something.
    EXPECT_EQ(s_->GetObjectRect2D(m2, &r, 0, 0), 0);
    EXPECT_EQ(+r.xmin, INT32_MAX);
    EXPECT_EQ(+r.xmax, INT32_MIN);
    // The number mark counts only when asked: a wide mark over the entry's middle.
    s_->UseObject(m2)->state |= kObjNumbered;
    s_->UseObject(m2)->markWidth = 2000;
    s_->UseObject(m2)->markHeight = 20;
    ASSERT_EQ(s_->GetObjectRect2D(m2, &r, 1, 1), 1);
    EXPECT_LE(+r.xmin, 305 - 999);
    EXPECT_GE(+r.xmax, 305 + 999);
    ASSERT_EQ(s_->GetObjectRect2D(m2, &r, 1, 0), 1);
    EXPECT_EQ(+r.xmax, 310);
    EXPECT_EQ(+r.xmin, 300);
    // A hidden entry adds nothing.
    s_->store2D.SetEntriesStateBits(m1, 1, kEntryHidden, 1);
    ASSERT_EQ(s_->GetObjectRect2D(group, &r, 1, 0), 1);
    EXPECT_EQ(+r.xmin, 140);
}

TEST_F(Rectangles, GroupingMakesAGroupOverTheSelectionAndUngroupingReleasesIt) {
    const int a = Add({kCat | kObjSelected});
    const int b = Add({kCat | kObjSelected});
    const int member = Add({kCat, 0}); // already in something: keeps its parent
    const int other = Add({kCat});
    for (int r : {a, b, member, other}) {
        OBJECT* o = s_->UseObject(r);
        o->mmPerUnit = 1.0;
        o->size = POINT3D{100, 100, 100, 0};
    }
    s_->UseObject(member)->state |= kObjSelected;
    s_->UseObject(a)->pos.z = 100;
    s_->UseObject(a)->size.z = 720;
    s_->UseObject(b)->size.z = 50;
    Square(a, 0, 0, 100);
    Square(b, 301, -7, 100);
    Square(member, 50, 50, 10);
    Square(other, 5000, 5000, 10);
    while (s_->store3D.GetEntry3DNb() < s_->GetObjectNb())
        ASSERT_EQ(s_->store3D.NewEntry3D(), 1);

    const int g = s_->GroupSelection(kObjSelected);
    ASSERT_GE(g, 0);
    const OBJECT* group = s_->UseObject(g);
    EXPECT_EQ(+group->kind, +OBJTYPE_GROUP);
    EXPECT_EQ(+group->pos.x, 200) << "(0 + 401) / 2, toward zero";
    EXPECT_EQ(+group->pos.y, 46) << "(-7 + 101) / 2";
    EXPECT_EQ(+group->pos.z, 0) << "the selection's bottom";
    EXPECT_EQ(+group->size.z, 820) << "top minus bottom";
    EXPECT_EQ(+s_->UseObject(a)->parent, +group->order);
    EXPECT_EQ(+s_->UseObject(b)->parent, +group->order);
    EXPECT_EQ(+s_->UseObject(member)->parent, 0);
    EXPECT_EQ(+s_->UseObject(other)->parent, -1);
    EXPECT_FALSE(s_->UseObject(a)->state & kObjComponent) << "a member is no constituent";
    EXPECT_EQ(s_->GetObjectHigherGroup(a), g);
    EXPECT_EQ(s_->GroupSelection(0x8000), -1) << "an empty selection makes no group";

    // Taking it apart selects the members and deletes the group.
    for (int r : {a, b, member})
        s_->UseObject(r)->state &= ~kObjSelected;
    s_->UseObject(g)->state |= 0x2;
    EXPECT_EQ(s_->UngroupSelection(0x2), 1);
    EXPECT_TRUE(s_->UseObject(g)->state & kObjDeleted);
    EXPECT_TRUE(s_->UseObject(a)->state & 0x2);
    EXPECT_TRUE(s_->UseObject(b)->state & 0x2);
    EXPECT_FALSE(s_->UseObject(other)->state & 0x2);
    EXPECT_EQ(s_->UngroupSelection(0x2), 0) << "a deleted group is not taken apart again";
    // The members keep the deleted group in their parent link; undoing gives it back exactly.
    const int32_t order = s_->UseObject(g)->order;
    EXPECT_EQ(+s_->UseObject(a)->parent, -order - 2);
    EXPECT_EQ(+s_->UseObject(b)->parent, -order - 2);
    EXPECT_EQ(+s_->UseObject(member)->parent, 0);
    EXPECT_EQ(s_->GetObjectHigherGroup(a), a) << "no longer in a group";
    s_->UndeleteObject(g);
    EXPECT_EQ(+s_->UseObject(a)->parent, order);
    EXPECT_EQ(+s_->UseObject(b)->parent, order);
    EXPECT_EQ(+s_->UseObject(member)->parent, 0);
    EXPECT_EQ(s_->GetObjectHigherGroup(b), g);
}

TEST_F(Hierarchy, GroupPathsGoOutermostFirstAndSkipWhatDoesNotFit) {
    const int outer = Add({0, -1, -1, 0, -1, 0, OBJTYPE_GROUP});
    const int inner = Add({0, outer, -1, 0, -1, 0, OBJTYPE_GROUP});
    const int x = Add({kCat, inner});
    s_->UseObject(outer)->number = 3;
    s_->UseObject(inner)->number = 12;
    std::strcpy(s_->UseObject(inner)->name, "Corner");
    ASSERT_EQ(s_->SetObjectComment(outer, 1,
                                   "Island with a very long first line of comment text\r\nmore"),
              1);
    char text[128];
    EXPECT_EQ(s_->GetObjectGroupPath(x, text, int(sizeof text), 1), 4);
    EXPECT_STREQ(text, "3\\12");
    s_->GetObjectGroupPath(x, text, int(sizeof text), 0);
    EXPECT_STREQ(text, "Island with a very long first line of co\\Corner 12");
    // A label that does not fit with room for a separator and the end is left out.
    s_->GetObjectGroupPath(x, text, 5, 1);
    EXPECT_STREQ(text, "3\\12");
    s_->GetObjectGroupPath(x, text, 4, 1);
    EXPECT_STREQ(text, "3");
    s_->GetObjectGroupPath(x, text, 3, 1);
    EXPECT_STREQ(text, "3");
    s_->GetObjectGroupPath(x, text, 2, 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(s_->GetObjectGroupPath(outer, text, int(sizeof text), 1), 0);
    EXPECT_STREQ(text, "") << "nothing holds the outer group";
}

// ---- building from the demo catalogue -------------------------------------------------------

// The demo's base units call a carcass, a plinth and a worktop from their block script.
class Constituents : public DemoCatalogue {
  protected:
    void SetUp() override {
        DemoCatalogue::SetUp();
        if (HasFatalFailure()) return;
        s_ = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(s_);
        orvex::ResetSceneLookupCaches();
        platform::ui::Reset();
        DemoCatalogue::TearDown();
    }

    OBJECT Article(const char* reference) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
        return o;
    }
    // Appends a record as the scene keeps it: order, id, extra-data cluster and entries.
    int Insert(OBJECT o) {
        const int r = s_->GetObjectNb();
        o.order = r;
        o.id = 500 + r;
        EXPECT_EQ(s_->UseMember(kMemberObjects)->AddItem(&o), 1);
        EXPECT_EQ(reinterpret_cast<VLIST*>(s_->UseMember(kMemberExtraKeyClusters))
                      ->AddCluster(nullptr, 0),
                  1);
        EXPECT_EQ(s_->store2D.NewEntry(), 1);
        EXPECT_EQ(s_->store3D.NewEntry3D(), 1);
        return r;
    }
    std::vector<OBJECT> Build(int rank, int want, VLIST* texts = nullptr) {
        LIST l;
        std::memset(&l, 0, sizeof l);
        EXPECT_EQ(s_->BuildObjectConstituents(rank, &l, texts), want);
        std::vector<OBJECT> out(size_t(l.count));
        for (int i = 0; i < l.count; ++i)
            l.GetItem(&out[size_t(i)], i, 0);
        l.Destroy();
        return out;
    }
    static std::string Ref(const OBJECT& o) {
        return std::string(o.reference, strnlen(o.reference, sizeof o.reference));
    }
    COMPONENT* Calls(int block, int32_t* n) {
        return static_cast<COMPONENT*>(c_->UseVList(kCatListComponents)->UseCluster(block, n));
    }
    static COMPONENT CountedCall(int32_t count) {
        COMPONENT k;
        std::memset(&k, 0, sizeof k);
        k.quantity = 100;
        std::memcpy(reinterpret_cast<uint8_t*>(&k) + 242, &count, sizeof count);
        return k;
    }

    SCENE* s_ = nullptr;
};

TEST_F(Constituents, OneRecordPerCallOfTheBlockWithTheCallsFlags) {
    OBJECT unit = Article("MB1P045");
    unit.quantity = 250;
    const int u = Insert(unit);
    VLIST texts;
    texts.Create(8, 1, 8);
    const auto parts = Build(u, 2, &texts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Ref(parts[0]), "CAISSON");
    EXPECT_EQ(Ref(parts[1]), "PLI240");
    int32_t n = 0;
    const COMPONENT* calls = Calls(unit.block, &n);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const OBJECT& p = parts[size_t(i)];
        EXPECT_EQ(p.state & (kObjComponent | kObjCatalogued), kObjComponent | kObjCatalogued);
        EXPECT_EQ(+p.parent, +s_->UseObject(u)->order);
        EXPECT_EQ(+p.callIndex, i);
        EXPECT_EQ(+p.quantity, 250) << "the call's quantity times the parent's";
        EXPECT_EQ(+p.compDrawFlags, +calls[i].flags);
        EXPECT_EQ(+p.compFlags, +calls[i].flags2);
        // The demo's calls are '!'-prefixed: removed from the start, not numbered, drawn.
        EXPECT_TRUE(p.state & kObjRemovedByChoice);
        EXPECT_FALSE(p.state & kObjNumbered);
        EXPECT_FALSE(p.blockFlags & kObjBlockNumbered);
        EXPECT_GE(+p.drawing3D, 0);
        int32_t len = 0;
        const char* text = static_cast<const char*>(texts.UseCluster(i, &len));
        ASSERT_EQ(len, 1);
        EXPECT_EQ(text[0], 0);
    }
    texts.Destroy();
    // A call that keeps no drawing, is not priced and reverses the part.
    COMPONENT* k = Calls(unit.block, &n);
    k[0].flags = uint16_t((k[0].flags & ~(0x0004 | 0x0008 | 0x0020)) | 0x0002 | 0x0400);
    const auto again = Build(u, 2);
    EXPECT_EQ(+again[0].drawing2D, -1);
    EXPECT_EQ(+again[0].drawing3D, -1);
    EXPECT_FALSE(again[0].blockFlags & kObjBlockPriced);
    EXPECT_TRUE(again[0].state & kObjReversed);
    EXPECT_FALSE(again[0].state & kObjRemovedByChoice);
}

TEST_F(Constituents, HandingCountsAndBlocksWithoutCalls) {
    // A block with no call builds nothing and says so with 0.
    EXPECT_TRUE(Build(Insert(Article("CAISSON")), 0).empty());
    OBJECT text;
    text.InitAsKind(OBJTYPE_TEXT, 0);
    EXPECT_TRUE(Build(Insert(text), 0).empty()) << "a system object has no calls";
    LIST l;
    std::memset(&l, 0, sizeof l);
    EXPECT_EQ(s_->BuildObjectConstituents(99, &l, nullptr), -1);
    EXPECT_EQ(s_->BuildObjectConstituents(0, nullptr, nullptr), -1);

    // A call only for the right hand is left out for a left-handed owner.
    OBJECT unit = Article("MB2P080");
    int32_t n = 0;
    Calls(unit.block, &n)[0].flags |= 0x0100; // the carcass of two doors
    unit.eltFlags |= kObjEltLeft;
    const int left = Insert(unit);
    auto parts = Build(left, 1);
    EXPECT_EQ(Ref(parts[0]), "PLI240");
    EXPECT_EQ(+parts[0].callIndex, 0) << "the index among the records built";

    // An eco-part amount comes first as a counted object; the calls keep their indexes.
    unit.eltFlags = 0;
    unit.amount = 1250;
    const int eco = Insert(unit);
    parts = Build(eco, 3);
    EXPECT_FALSE(parts[0].state & kObjCatalogued) << "a counted object, not a block object";
    EXPECT_TRUE(parts[0].state & kObjComponent);
    EXPECT_EQ(+parts[0].callIndex, -1);
    EXPECT_EQ(+parts[1].callIndex, 0);
    EXPECT_EQ(+parts[2].callIndex, 1);

    // Any call with a count of 2 makes a counted object.
    OBJECT counted;
    const COMPONENT call = CountedCall(2);
    ASSERT_EQ(s_->InitConstituentFromCall(&counted, &call, eco, 0), 1);
    EXPECT_FALSE(counted.state & kObjCatalogued);
    EXPECT_EQ(+counted.kind, +OBJTYPE_OPEN);
    EXPECT_EQ(+counted.amount, 2);
    EXPECT_EQ(Ref(counted), "");
    EXPECT_TRUE(counted.state & kObjComponent);
}

TEST_F(Constituents, APutBaseUnitIsWalkedAsOneRunAndFollowsANewWidth) {
    const OBJECT unit = Article("MB1P060");
    ASSERT_EQ(s_->PutCatalogObject(&unit, -1, -1, 0), 3);
    ASSERT_EQ(s_->GetObjectNb(), 3);
    EXPECT_TRUE(s_->UseObject(0)->state & kObjHasConstituents);
    LSLONG parts;
    parts.Create(kLsLongStep, 4);
    ASSERT_EQ(s_->GetObjectComponentList(0, &parts, 1, 1, 0), 1);
    EXPECT_EQ(parts.count, 2);
    parts.Destroy();
    for (int r = 1; r < 3; ++r) {
        EXPECT_EQ(s_->GetObjectOver(r, -1), 0);
        EXPECT_EQ(s_->IsObjectConstituentOf(0, r), 1);
    }
    // A wider unit: the carcass follows through the refresh.
    s_->UseObject(0)->size.x = 550;
    ASSERT_EQ(s_->UpdateObjectConstituents(0), 1);
    EXPECT_EQ(+s_->UseObject(1)->size.x, 550);
    EXPECT_EQ(s_->GetObjectNb(), 3) << "refreshed in place, nothing added";
}

TEST_F(Constituents, AConstituentFindsTheCallThatBuiltIt) {
    const int u = Insert(Article("MB1P045"));
    for (const OBJECT& p : Build(u, 2))
        Insert(p);
    COMPONENT call;
    ASSERT_EQ(s_->GetConstituentCall(u + 2, &call), 1);
    int32_t n = 0;
    EXPECT_EQ(std::memcmp(&call, &Calls(s_->UseObject(u)->block, &n)[1], sizeof call), 0);
    s_->UseObject(u + 2)->callIndex = 3;
    EXPECT_EQ(s_->GetConstituentCall(u + 2, &call), 0) << "out of the call list";
    EXPECT_EQ(s_->GetConstituentCall(u, &call), 0) << "not a constituent";
}

TEST_F(Constituents, ACallNamingOnlyACatalogueTypeFindsOrAsksForItsCatalogue) {
    // The chooser's dialog, whatever other tests left of the dialog layer.
    platform::ui::Reset();
    ASSERT_GE(orvex::RegisterEngineDialogs(), 1);
    LSCATINFO* list = LSCATINFO_Use();
    ASSERT_EQ(list->LoadFromFolder(copy_.Folder().c_str()), 1);
    const int demo = list->FindFile("DEMO");
    ASSERT_GE(demo, 0);
    const auto* rec = static_cast<const CATINFO*>(list->UseItem(demo));
    COMPONENT call = CountedCall(0);
    std::strcpy(call.linkCode, "CAISSON");
    call.linkNumber1 = uint8_t(rec->topic);
    call.linkNumber2 = uint8_t(rec->subtype);

    // Nothing in the scene comes from a catalogue that holds the code.
    OBJECT text;
    text.InitAsKind(OBJTYPE_TEXT, 0);
    const int t = Insert(text);
    char name[17] = "x";
    EXPECT_EQ(s_->FindSceneCatalogForCall(name, &call), 0);
    EXPECT_STREQ(name, "");
    OBJECT part;
    // The answer queued first is left for the call that may ask.
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript().DoubleClickItem(10, 0));
    EXPECT_EQ(s_->InitConstituentFromCall(&part, &call, t, 0), 0) << "not allowed to ask";
    ASSERT_EQ(s_->InitConstituentFromCall(&part, &call, t, 1), 1);
    EXPECT_EQ(Ref(part), "CAISSON");
    char cat[17];
    part.GetCatalogName(cat);
    EXPECT_STREQ(cat, "DEMO");
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript().PressButton(IDCANCEL));
    EXPECT_EQ(s_->InitConstituentFromCall(&part, &call, t, 1), 0) << "the user refused";

    // Once an object of that catalogue is in the scene, nobody is asked.
    Insert(Article("MB1P045"));
    ASSERT_EQ(s_->FindSceneCatalogForCall(name, &call), 1);
    EXPECT_STREQ(name, "DEMO");
    OBJECT found;
    ASSERT_EQ(s_->InitConstituentFromCall(&found, &call, t, 0), 1);
    EXPECT_EQ(Ref(found), "CAISSON");
    // A code no catalogue holds fails without a question.
    std::strcpy(call.linkCode, "NOSUCHCODE");
    EXPECT_EQ(s_->InitConstituentFromCall(&found, &call, t, 0), 0);
}

TEST_F(Constituents, RefreshFollowsTheParentAndLeavesUnchangedOnesAlone) {
    OBJECT unit = Article("MB1P045");
    const int u = Insert(unit);
    for (const OBJECT& p : Build(u, 2))
        Insert(p);
    s_->UseObject(u)->state |= kObjHasConstituents;
    const OBJECT plinthBefore = *s_->UseObject(u + 2);
    ASSERT_EQ(s_->UpdateObjectConstituents(u), 1);
    EXPECT_EQ(std::memcmp(s_->UseObject(u + 2), &plinthBefore, sizeof plinthBefore), 0)
        << "nothing moved, nothing touched";
    s_->UseObject(u)->size.x = 500;
    s_->UseObject(u)->pos.x = 1000;
    ASSERT_EQ(s_->UpdateObjectConstituents(u), 1);
    EXPECT_EQ(+s_->UseObject(u + 1)->size.x, 500);
    EXPECT_EQ(+s_->UseObject(u + 2)->size.x, 500);
    EXPECT_EQ(+s_->UseObject(u + 1)->pos.x, plinthBefore.pos.x + 1000);
    EXPECT_EQ(+s_->UseObject(u + 2)->id, +plinthBefore.id) << "refreshed in place";
}

TEST_F(Constituents, AbsenceSpreadsDownTheRunAndUpThroughMarkers) {
    const int u = Insert(Article("MB1P060")); // the carcass element's own width

    for (const OBJECT& p : Build(u, 2))
        Insert(p);
    OBJECT* carcass = s_->UseObject(u + 1);
    carcass->compFlags |= 0x40; // its parent is absent while it is
    carcass->blockFlags |= kObjBlockPriced;
    carcass->pointValue = -1;
    EXPECT_EQ(s_->UpdateObjectAbsence(u + 1), 1);
    EXPECT_TRUE(s_->UseObject(u + 1)->flags2 & kObj2Absent);
    EXPECT_TRUE(s_->UseObject(u)->flags2 & 0x0400);
    EXPECT_TRUE(s_->UseObject(u)->flags2 & kObj2Absent);
    for (int r = u + 1; r <= u + 2; ++r)
        EXPECT_TRUE(s_->UseObject(r)->flags2 & kObj2AbsentUnder) << r;
    // Priced again: the parent and everything in its run come back.
    s_->UseObject(u + 1)->pointValue = 0;
    EXPECT_EQ(s_->UpdateObjectAbsence(u + 1), 0) << "absent through its parent until then";
    EXPECT_FALSE(s_->UseObject(u)->flags2 & 0x0400);
    EXPECT_FALSE(s_->UseObject(u)->flags2 & kObj2Absent);
    for (int r = u; r <= u + 2; ++r)
        EXPECT_FALSE(s_->UseObject(r)->flags2 & (kObj2Absent | kObj2AbsentUnder)) << r;
    // The demo's plinth is narrower than its bar: a size its element refuses is an absence.
    EXPECT_EQ(s_->UpdateObjectAbsence(u + 2), 1);
    EXPECT_TRUE(s_->UseObject(u + 2)->flags2 & kObj2Absent);
    EXPECT_FALSE(s_->UseObject(u)->flags2 & 0x0400) << "it carries no marker for its parent";
    // A counted object is absent unless the eco-participation is active.
    OBJECT counted;
    const COMPONENT call = CountedCall(2);
    ASSERT_EQ(s_->InitConstituentFromCall(&counted, &call, u, 0), 1);
    counted.flags2 = 0;
    counted.kind = OBJTYPE_OPEN;
    counted.amount = 200;
    const int k = Insert(counted);
    EXPECT_EQ(s_->UpdateObjectAbsence(k), 1);
    s_->options2 |= 0x1000;
    EXPECT_EQ(s_->UpdateObjectAbsence(k), 1);
    EXPECT_FALSE(s_->UseObject(k)->flags2 & kObj2Absent);
}

} // namespace
