// The object hierarchy: climbs through the objects over an object, constituent and hosted
// listings, links read from a file that loop or name nothing, rectangles and group paths.
#include "demo_spool.h"
#include "scene_test_util.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_list.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/dialogs.h"
#include "engine/draw/drawprim.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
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
        p.Init(primkind::kPolygon);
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

// A mark's size and offset are the file's own figures: one that puts the mark far beyond the
// plan (up to the record's extremes) has no place there, and the object's rectangle is its
// entries' alone, never one wrapped round the 32-bit bound over the whole plan. A mark far out
// but within the plan's reach still counts.
TEST_F(Rectangles, AMarkBeyondThePlansReachIsLeftOutOfTheObjectsRectangle) {
    const int group = Add({0, -1, -1, 0, -1, 0, OBJTYPE_GROUP});
    const int m = Add({kCat, group});
    Square(m, 300, 200, 10);
    s_->UseObject(m)->state |= kObjNumbered;
    const struct Case {
        const char* what;
        int32_t width, height, offsetX, offsetY;
        bool counts;
    } cases[] = {
        {"wide and far, as a fuzzed file held it", 857854464, 20, 2063597568, 0, false},
        {"the widest and highest", INT32_MAX, INT32_MAX, 0, 0, false},
        {"the most negative sizes", INT32_MIN, INT32_MIN, 0, 0, false},
        {"offset to the corners of the record", 20, 20, INT32_MIN, INT32_MAX, false},
        {"offset to the other corners", 20, 20, INT32_MAX, INT32_MIN, false},
        {"beside the object", 20, 20, -2000, 0, true},
        {"as far as an object may stand", 20, 20, 1 << 28, -(1 << 28), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJECT* o = s_->UseObject(m);
        o->markWidth = c.width;
        o->markHeight = c.height;
        o->markOffset[0] = POINT2D{c.offsetX, c.offsetY};
        RECT2D r;
        ASSERT_EQ(s_->GetObjectRect2D(m, &r, 1, 1), 1);
        POINT2D corner, size;
        double angle = 0;
        const int placed = s_->GetObjectMarkGeometry(m, nullptr, 0, &corner, &size, &angle, 0);
        EXPECT_EQ(placed, c.counts ? 1 : 0);
        if (c.counts) {
            // The mark's box about the entries' centre, moved by the offset.
            EXPECT_EQ(+r.xmin, std::min<int64_t>(300, 305 - 10 + int64_t(c.offsetX)));
            EXPECT_EQ(+r.xmax, std::max<int64_t>(310, 305 + 10 + int64_t(c.offsetX)));
            EXPECT_EQ(+r.ymin, std::min<int64_t>(200, 205 - 10 + int64_t(c.offsetY)));
            EXPECT_EQ(+r.ymax, std::max<int64_t>(210, 205 + 10 + int64_t(c.offsetY)));
        } else {
            EXPECT_EQ(+r.xmin, 300);
            EXPECT_EQ(+r.ymin, 200);
            EXPECT_EQ(+r.xmax, 310);
            EXPECT_EQ(+r.ymax, 210);
        }
        // The group over it frames the same.
        RECT2D g;
        ASSERT_EQ(s_->GetObjectRect2D(group, &g, 1, 1), 1);
        EXPECT_EQ(std::memcmp(&g, &r, sizeof g), 0);
    }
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

} // namespace
