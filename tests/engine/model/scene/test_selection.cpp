// Selection: counting and finding by mask, setting bits by hand, rectangle, altitude,
// likeness and id list, the dependants of an object (with links read from a file that loop),
// the selection's rectangle, top, bottom and centre, the point test and the selected-only
// question.
#include "../edit/pick_fixture.h"

#include "scene_build_util.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/geometry/rect2d.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Add takes x, y, the sizes in x and y, the altitude and the height, then the kind and state bits,
// and returns the new object's rank. Link(a, b) makes a a constituent of b, Host(a, b) hangs a on
// b, and With lists the ranks carrying a mask in rising order.
class Selection : public PickScene {
  protected:
    // Reads 4 bytes per item, so the list must have been created with an item size of 4. The copy
    // through memcpy makes no demand on the alignment of the list's storage.
    std::vector<int32_t> Items(const LIST& l) const {
        std::vector<int32_t> out;
        for (int i = 0; i < l.count; ++i) {
            int32_t v = 0;
            std::memcpy(&v, l.UseItem(i), 4);
            out.push_back(v);
        }
        return out;
    }
};

// ---- counting and finding ----

TEST_F(Selection, CountsSkipDeletedObjectsUnlessTheMaskAsksForThem) {
    Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjSelected);
    const int deleted = Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjSelected | kObjDeleted);
    Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjSelected | kObjActive);
    Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjActive);
    EXPECT_EQ(s->GetSelectionNb(kObjSelected), 2);
    // Adding kObjDeleted widens the count instead of narrowing it: ranks 0 and 2 lack that bit and
    // still count, and the deleted rank 1 joins them.
    EXPECT_EQ(s->GetSelectionNb(kObjSelected | kObjDeleted), 3);
    EXPECT_EQ(s->GetSelectionNb(0), 0);
    EXPECT_EQ(s->GetBiSelectionNb(kObjSelected, kObjActive), 1);
    s->UseObject(deleted)->state |= kObjActive;
    EXPECT_EQ(s->GetBiSelectionNb(kObjSelected, kObjActive), 1); // deleted ones never
    // All the bits of the mask: only the object both selected and active.
    EXPECT_EQ(s->GetSelectedObject(kObjSelected | kObjActive, 0), deleted);
    // The second argument numbers the matches from 0 in rank order, and this lookup does not skip
    // deleted objects: rank 1 is match 0, rank 2 is match 1. Past the last match, or below 0, the
    // answer is -1.
    EXPECT_EQ(s->GetSelectedObject(kObjSelected | kObjActive, 1), 2);
    EXPECT_EQ(s->GetSelectedObject(kObjSelected | kObjActive, 2), -1);
    EXPECT_EQ(s->GetSelectedObject(kObjSelected, -1), -1);
}

TEST_F(Selection, CommonKindToPutAndOpenInfo) {
    const int a = Add(0, 0, 10, 10, 0, 10, OBJTYPE_WALL, kObjSelected);
    const int b = Add(0, 0, 10, 10, 0, 10, OBJTYPE_WALL, kObjSelected);
    EXPECT_EQ(s->GetSelectionCommonKind(kObjSelected), OBJTYPE_WALL);
    // -1 stands both for an empty selection and, below, for a mixed one, so a caller cannot tell
    // the two apart from the result.
    EXPECT_EQ(s->GetSelectionCommonKind(kObjActive), -1);
    s->UseObject(b)->kind = OBJTYPE_TEXT;
    EXPECT_EQ(s->GetSelectionCommonKind(kObjSelected), -1);

    // The next three objects each miss one condition: the first is a component, the second is
    // deleted, the third is not catalogued. They take up no place in the numbering, so selection
    // rank 0 is the fourth.
    const uint32_t put = kObjToBePut | kObjCatalogued;
    Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, put | kObjComponent);
    Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, put | kObjDeleted);
    Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjToBePut);
    const int first = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, put);
    const int second = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, put);
    EXPECT_EQ(s->GetObjectToPutFromSelRank(0), first);
    EXPECT_EQ(s->GetObjectToPutFromSelRank(1), second);
    EXPECT_EQ(s->GetObjectToPutFromSelRank(2), -1);

    // Only objects with an open drawing count, by their open bit.
    s->UseObject(a)->blockFlags2 |= 0x2;
    s->UseObject(b)->blockFlags2 |= 0x2;
    s->UseObject(b)->state |= kObjOpen;
    Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected | kObjOpen); // cannot open
    int closed = -1, open = -1;
    // a has a drawing and is closed, b has one and is open. The last object has its open bit set
    // but no 0x2 in blockFlags2, so it adds to neither number.
    s->GetSelOpenInfo(kObjSelected, &closed, &open);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(open, 1);
    // Both variables still hold 1 from the call above, so the zeros show that they are written
    // even when nothing matches.
    s->GetSelOpenInfo(kObjActive, &closed, &open);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(open, 0);
}

TEST_F(Selection, IdListsAreSortedSignedAndFailCleanly) {
    const int a = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected);
    const int b = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected);
    const int c = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected | kObjDeleted);
    s->UseObject(a)->id = 50;
    s->UseObject(b)->id = 7;
    s->UseObject(c)->id = ~9; // a deleted object's id is complemented
    LIST ids;
    ids.Create(4, 4);
    ASSERT_EQ(s->GetSelectionIdList(kObjSelected, &ids), 1);
    EXPECT_EQ(Items(ids), (std::vector<int32_t>{7, 50}));
    ids.Clear();
    // ~9 is -10, which comes first in a signed comparison. Compared as unsigned it would be the
    // largest value and come last.
    ASSERT_EQ(s->GetSelectionIdList(kObjSelected | kObjDeleted, &ids), 1);
    EXPECT_EQ(Items(ids), (std::vector<int32_t>{~9, 7, 50}));
    // Selecting by the list: the mask is cleared everywhere first; unknown ids are not counted.
    ids.Clear();
    const int32_t wanted[] = {7, 12345};
    ids.AddItems(wanted, 2);
    // No object has id 12345, hence 1 and not 2. a was selected before the call and loses the bit
    // because its id is not in the list.
    EXPECT_EQ(s->SelectIdList(int(kObjSelected), &ids), 1);
    EXPECT_EQ(With(kObjSelected), std::vector<int>{b});
    // A failed append.
    ids.Destroy();
    // Created before the failures are switched on, so that the append is what fails and not
    // Create.
    ids.Create(1, 4);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(s->GetSelectionIdList(kObjSelected, &ids), 0);
    // Must follow at once: the injected failures would otherwise hit the allocations of the rest
    // of the test and of later ones.
    platform::HeapClearFailures();
    ids.Destroy();
    // A list of another item size is refused, never overrun.
    LIST wide;
    // The second argument of Create is the item size, 2 bytes here against the 4 of an id.
    wide.Create(4, 2);
    EXPECT_EQ(s->GetSelectionIdList(kObjSelected, &wide), 0);
    EXPECT_EQ(s->SelectIdList(int(kObjSelected), &wide), 0);
    wide.Destroy();
    EXPECT_EQ(s->GetSelectionIdList(kObjSelected, nullptr), 0);
}

// ---- setting and clearing ----

TEST_F(Selection, InvertingNeverTouchesConstituentsOrGroupMembers) {
    const int cabinet = Add(0, 0, 10, 10, 0, 10);
    const int handle = Add(0, 0, 1, 1, 0, 1);
    Link(handle, cabinet);
    const int group = Add(0, 0, 0, 0, 0, 0, OBJTYPE_GROUP, kObjSelected);
    const int member = Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjSelected);
    Link(member, group);
    // The 2 counts the objects that changed: the cabinet gained the bit and the group lost it. The
    // handle and the group's member keep the state they had.
    EXPECT_EQ(s->InvertSelection(kObjSelected), 2);
    EXPECT_TRUE(State(cabinet) & kObjSelected);
    EXPECT_FALSE(State(handle) & kObjSelected);
    EXPECT_FALSE(State(group) & kObjSelected);
    EXPECT_TRUE(State(member) & kObjSelected);
}

TEST_F(Selection, SettingByMaskByRanksAndCombiningMasks) {
    // a carries both marks, b just the first and c just the second, so that combining the masks
    // further down can tell "both" from "either".
    const int a = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected | kObjWorkMark);
    const int b = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected);
    const int c = Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjWorkMark);
    // The result is the number of objects matching the first mask, whether the last argument sets
    // the bits (1) or clears them (0).
    EXPECT_EQ(s->SelectSelection(kObjSelected, kObjHidden, 1), 2);
    EXPECT_EQ(With(kObjHidden), (std::vector<int>{a, b}));
    EXPECT_EQ(s->SelectSelection(kObjSelected, kObjHidden, 0), 2);
    EXPECT_TRUE(With(kObjHidden).empty());
    const int ranks[] = {c, 99, -1, a};
    // Ranks 99 and -1 name no object and are passed over without ending the call, so two of the
    // four entries count.
    EXPECT_EQ(s->SetObjectsStateBits(int(kObjActive), ranks, 4, 1), 2);
    EXPECT_EQ(With(kObjActive), (std::vector<int>{a, c}));
    EXPECT_EQ(s->SetObjectsStateBits(int(kObjActive), nullptr, 4, 1), 0);
    // Both masks cleared everywhere; the bits where both were.
    EXPECT_EQ(s->CombineSelectionMasks(int(kObjSelected), int(kObjWorkMark), int(kObjOpen)), 1);
    EXPECT_EQ(With(kObjOpen), std::vector<int>{a});
    EXPECT_TRUE(With(kObjSelected | kObjWorkMark).empty());
}

TEST_F(Selection, RectangleSelectsWholeOutlinesOfTopObjects) {
    const int inside = Add(100, 100, 100, 100, 0, 10);
    // Reaches from 150 to 350 in x, past the rectangle's 300, so it is cut and not taken. The
    // object after it shares the rectangle's edge at 0 and is taken: touching counts as inside.
    const int across = Add(150, 150, 200, 100, 0, 10);
    const int onEdge = Add(0, 0, 100, 100, 0, 10);
    const int locked = Add(120, 120, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjNotSelectable);
    const int hidden = Add(120, 120, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjHidden);
    const RECT2D rect{0, 0, 300, 300};
    // A hidden object may be selected (its rectangle does not count in the extents); one
    // not selectable by its layer may not.
    EXPECT_EQ(s->SelectObjectsInRect2D(kObjSelected, &rect, 1, 0, 1), 3); // count only
    EXPECT_TRUE(With(kObjSelected).empty());
    EXPECT_EQ(s->SelectObjectsInRect2D(kObjSelected, &rect, 1, 0, 0), 3);
    EXPECT_EQ(With(kObjSelected), (std::vector<int>{inside, onEdge, hidden}));
    EXPECT_FALSE(State(across) & kObjSelected);
    EXPECT_FALSE(State(locked) & kObjSelected);
    // The hidden object spans 120 to 130, inside the small rectangle below, and would be counted
    // there. Deleting it takes it out.
    s->UseObject(hidden)->state |= kObjDeleted;
    // The three-argument form replaces the selection unless adding.
    const RECT2D small{90, 90, 210, 210};
    EXPECT_EQ(s->SelectObjectsInRect2D(&small, 0, 0), 1);
    EXPECT_EQ(With(kObjSelected), std::vector<int>{inside});
    const RECT2D left{-10, -10, 110, 110};
    // The last argument adds to the selection. The result counts what this rectangle took, which
    // is 1, though two objects are selected afterwards.
    EXPECT_EQ(s->SelectObjectsInRect2D(&left, 0, 1), 1);
    EXPECT_EQ(With(kObjSelected), (std::vector<int>{inside, onEdge}));
    EXPECT_EQ(s->SelectObjectsInRect2D(kObjSelected, nullptr, 1, 0, 0), 0);
}

TEST_F(Selection, RectangleTakesAWholeOnlyWithAllItsMembers) {
    const int group = Add(0, 0, 0, 0, 0, 0, OBJTYPE_GROUP);
    const int m1 = Add(100, 100, 50, 50, 0, 10);
    const int m2 = Add(400, 100, 50, 50, 0, 10);
    Link(m1, group);
    Link(m2, group);
    // A rectangle round some of the members takes nothing, one round them all the whole alone.
    const auto takesOnlyWhole = [&](int whole, const RECT2D& some, const RECT2D& all) {
        EXPECT_EQ(s->SelectObjectsInRect2D(&some, 0, 0), 0);
        EXPECT_EQ(s->SelectObjectsInRect2D(&all, 0, 0), 1);
        EXPECT_EQ(With(kObjSelected), std::vector<int>{whole});
    };
    // The members span 100 to 150 and 400 to 450 in x. The first rectangle ends at 300 and holds
    // one of them, the second ends at 500 and holds both. The mark then goes to the group and not
    // to its members.
    takesOnlyWhole(group, RECT2D{0, 0, 300, 300}, RECT2D{0, 0, 500, 300});
    // A constituent goes with its cabinet unless it stands alone.
    s->SelectAllObjects(kObjSelected, 0);
    const int cabinet = Add(1000, 1000, 100, 100, 0, 10);
    const int handle = Add(1040, 1040, 10, 10, 0, 10);
    Link(handle, cabinet);
    const RECT2D around{990, 990, 1110, 1110};
    EXPECT_EQ(s->SelectObjectsInRect2D(&around, 0, 0), 1);
    EXPECT_EQ(With(kObjSelected), std::vector<int>{cabinet});
    // Bit 0x1 of compFlags makes the handle stand alone: it is then taken beside its cabinet,
    // giving 2.
    s->UseObject(handle)->compFlags |= 0x1;
    EXPECT_EQ(s->SelectObjectsInRect2D(&around, 0, 0), 2);
    // Put back so that the handle is an ordinary constituent again for the next step, which
    // expects the cabinet alone.
    s->UseObject(handle)->compFlags &= ~0x1;
    // A handle sticking out in front: the cabinet's own outline decides.
    const int knob = Add(1040, 1090, 10, 30, 0, 10);
    Link(knob, cabinet);
    // The knob runs from 1090 to 1120 in y and leaves this rectangle at 1100. The cabinet's own
    // outline, 1000 to 1100, still fits, so the cabinet is taken, unlike a group with a member
    // outside.
    const RECT2D ownOnly{1000, 1000, 1100, 1100};
    EXPECT_EQ(s->SelectObjectsInRect2D(&ownOnly, 0, 0), 1);
    EXPECT_EQ(With(kObjSelected), std::vector<int>{cabinet});
    // A cabinet drawn only through its constituents is taken whole.
    const int drawnByParts = Add(3000, 3000, 0, 0, 0, 700);
    // The parent has no extent of its own in x and y, so these two parts give its outline:
    // together 3000 to 3100 both ways. A rectangle ending at 3090 in y cuts them, one ending at
    // 3110 holds them.
    const int side = Add(3000, 3000, 20, 100, 0, 700);
    const int back = Add(3000, 3080, 100, 20, 0, 700);
    Link(side, drawnByParts);
    Link(back, drawnByParts);
    takesOnlyWhole(drawnByParts, RECT2D{2990, 2990, 3110, 3090}, RECT2D{2990, 2990, 3110, 3110});
}

TEST_F(Selection, AltitudeThresholds) {
    const int floor = Add(0, 0, 1, 1, 0, 900);
    const int wall = Add(0, 0, 1, 1, 1400, 700);
    const int hanging = Add(0, 0, 1, 1, 2200, 300);
    // Under this type the altitude is the top of the object, so its bottom is 2200 - 300 = 1900.
    s->UseObject(hanging)->altitudeType = ALTITUDETYPE_UNDER; // 1900 to 2200
    Add(0, 0, 1, 1, 0, 900, OBJTYPE_STANDARD, kObjDeleted);
    struct Case {
        int bottom, top;
        std::vector<int> expected;
    };
    // A 0 sets no limit on that side. A positive bottom is the least one allowed, a negative top
    // the greatest, with the sign dropped. So 1400 with -2100 takes the wall object (1400 to 2100)
    // and leaves out the hanging one, whose top is 2200.
    const Case cases[] = {
        {0, 0, {floor, wall, hanging}},
        {1, 0, {wall, hanging}}, // bottom at least 1
        {-0x7fffffff, 0, {floor, wall, hanging}},
        {0, -900, {floor}}, // top at most 900
        {1400, -2100, {wall}},
        {1900, 2200, {hanging}},
        {2000, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bottom) + " " + std::to_string(c.top));
        // Clears the marks of the previous case, which With would otherwise report again.
        s->SelectAllObjects(kObjWorkMark, 0);
        EXPECT_EQ(s->SelectObjectsByAltitude(int(kObjWorkMark), c.bottom, c.top, 1),
                  int(c.expected.size()));
        EXPECT_EQ(With(kObjWorkMark), c.expected);
    }
    // Marked afresh, because the last case of the table matches nothing and leaves no marks
    // behind.
    s->SelectObjectsByAltitude(int(kObjWorkMark), 1900, 2200, 1);
    EXPECT_EQ(s->GetSelectionTop(kObjWorkMark), 2200);
    EXPECT_EQ(s->GetSelectionBottom(kObjWorkMark), 1900);
    // With no match, top and bottom give the extreme values from which a maximum and a minimum
    // start. A caller must test for them before doing arithmetic, which could overflow.
    EXPECT_EQ(s->GetSelectionTop(kObjOpen), INT32_MIN);
    EXPECT_EQ(s->GetSelectionBottom(kObjOpen), INT32_MAX);
}

// ---- likeness ----

TEST_F(Selection, ObjectsLikeAModelMatchEveryCriterionAsked) {
    const int model = Add(0, 0, 600, 580, 0, 720);
    const int twin = Add(0, 0, 600, 580, 0, 720);
    const int other = Add(0, 0, 400, 580, 0, 720);
    // Gives the three objects the same values, so that a difference found later comes from what a
    // test changed on purpose.
    for (int r : {model, twin, other}) {
        OBJECT* o = s->UseObject(r);
        std::strcpy(o->reference, "B60");
        o->category = 3;
        o->topic = 2;
        o->layer = 4;
        o->quantity = 100;
    }
    std::strcpy(s->UseObject(other)->reference, "B40");
    const OBJECT* m = s->UseObject(model);
    // The model lies in the scene and matches itself, so the count is 2 with a single twin.
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), m, 0x4, 0, 1), 2);
    EXPECT_EQ(With(kObjWorkMark), (std::vector<int>{model, twin}));
    s->SelectAllObjects(kObjWorkMark, 0);
    // The user's reference stands for the catalogue's when given.
    std::strcpy(s->UseObject(other)->userRef, "B60");
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), m, 0x4, 0, 1), 3);
    // The last argument 0 clears the mark on the matches. With 0x200 added, other, 400 wide
    // against the model's 600, no longer matches, so model and twin lose the mark and other keeps
    // it.
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), m, 0x4 | 0x200, 0, 0), 2);
    EXPECT_EQ(With(kObjWorkMark), std::vector<int>{other});
    s->SelectAllObjects(kObjWorkMark, 0);
    struct Case {
        int criteria;
        // Alters the one property that the case's criterion looks at. The lambdas capture nothing,
        // which is what lets them convert to a plain function pointer.
        void (*change)(OBJECT*);
        const char* what;
    };
    const Case cases[] = {
        {0x1000, [](OBJECT* o) { o->kind = OBJTYPE_TEXT; }, "kind"},
        {0x1, [](OBJECT* o) { std::memcpy(o->catalog, "OTHER", 6); }, "catalogue"},
        {0x10, [](OBJECT* o) { o->category = 9; }, "category"},
        {0x40, [](OBJECT* o) { o->pos.x = 5; }, "x"},
        {0x80, [](OBJECT* o) { o->pos.y = 5; }, "y"},
        {0x100, [](OBJECT* o) { o->altitudeType = ALTITUDETYPE_UNDER; }, "hanging"},
        {0x800, [](OBJECT* o) { o->size.z = 1; }, "height"},
        {0x100000, [](OBJECT* o) { o->symbolSize = 3; }, "symbol size"},
        {0x2000, [](OBJECT* o) { o->quantity = 200; }, "quantity"},
        {0x4000, [](OBJECT* o) { o->pens[0].width = 7; }, "first finish"},
        {0x8000, [](OBJECT* o) { o->brushes[1].color = 7; }, "second finish"},
        {0x10000, [](OBJECT* o) { o->topic = 8; }, "layer key"},
        {0x20000, [](OBJECT* o) { o->layer = 8; }, "layer sub-key"},
        {0x80000, [](OBJECT* o) { o->state |= kObjHidden; }, "state bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the whole record, taken while the twin is unmarked. Writing it back at the end
        // of the round undoes the change, so the cases do not build on one another.
        const OBJECT kept = *s->UseObject(twin);
        // Before the change the criterion must accept all three objects; without this, a criterion
        // that rejected the twin from the start would pass the second check too. The fourth
        // argument names the state bits that criterion 0x80000 compares.
        EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), m, c.criteria, int(kObjHidden), 1), 3);
        s->SelectAllObjects(kObjWorkMark, 0);
        c.change(s->UseObject(twin));
        EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), m, c.criteria, int(kObjHidden), 1), 2);
        EXPECT_FALSE(State(twin) & kObjWorkMark);
        s->SelectAllObjects(kObjWorkMark, 0);
        *s->UseObject(twin) = kept;
    }
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), nullptr, 0x1, 0, 1), 0);
}

TEST_F(Selection, SameHostIsOneTestThatEnds) {
    const int wall1 = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL);
    const int wall2 = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL);
    const int door = Add(0, 0, 800, 100, 0, 2000, OBJTYPE_DOOR);
    const int window = Add(0, 0, 800, 100, 900, 1000, OBJTYPE_WINDOW);
    const int elsewhere = Add(0, 0, 800, 100, 0, 2000, OBJTYPE_DOOR);
    Host(door, wall1);
    Host(window, wall1);
    Host(elsewhere, wall2);
    // Host links that loop back as a damaged file may have them.
    Host(wall1, window);
    // The door and the window share wall1, while elsewhere hangs on wall2. wall1 now hangs on the
    // window, not on itself, so it is not marked.
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), s->UseObject(door), 0x400000, 0, 1), 2);
    EXPECT_EQ(With(kObjWorkMark), (std::vector<int>{door, window}));
    s->SelectAllObjects(kObjWorkMark, 0);
    // The criteria are combined: 0x1000 asks for the same kind as well, which drops the window and
    // leaves the door itself.
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), s->UseObject(door), 0x400000 | 0x1000, 0, 1),
              1);
    (void)wall2;
}

TEST_F(Selection, ModelAsParentMarksWholeSubTrees) {
    const int model = Add(0, 0, 600, 580, 0, 720);
    const int shelf = Add(0, 0, 560, 500, 0, 20);
    const int pin = Add(0, 0, 5, 5, 0, 5);
    const int loose = Add(0, 0, 560, 500, 0, 20);
    Link(shelf, model);
    Link(pin, shelf);
    (void)loose;
    // With this criterion the model is the root and is not marked. The shelf is its child and the
    // pin its grandchild; the loose object has the shelf's size but no link, so it stays out.
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), s->UseObject(model), 0x1000000, 0, 1), 2);
    EXPECT_EQ(With(kObjWorkMark), (std::vector<int>{shelf, pin}));
    s->SelectAllObjects(kObjWorkMark, 0);
    // Another criterion applies at every level of the sub-tree.
    EXPECT_EQ(s->MarkObjectsLike(int(kObjWorkMark), s->UseObject(model), 0x1000000 | 0x800, 0, 1),
              0);
    // A parent loop ends.
    s->UseObject(model)->parent = s->UseObject(pin)->order;
    // The parents now run from model to pin to shelf and back to model. The bound is loose on
    // purpose: what counts is that the call returns and does not count an object twice.
    EXPECT_LE(s->MarkObjectsLike(int(kObjWorkMark), s->UseObject(model), 0x1000000, 0, 1),
              s->GetObjectNb());
}

// ---- dependants ----

TEST_F(Selection, DependantsFollowHostsAndParentsToAnyDepth) {
    const int wall = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL, kObjSelected);
    const int cabinet = Add(0, 0, 600, 580, 0, 720);
    const int handle = Add(0, 0, 10, 10, 0, 10);
    const int window = Add(0, 0, 800, 100, 900, 1000, OBJTYPE_WINDOW);
    const int free = Add(2000, 0, 600, 580, 0, 720);
    Host(cabinet, wall);
    Link(handle, cabinet);
    Host(window, wall);
    // Both kinds of link are followed in one walk: the cabinet and the window hang on the wall,
    // and the handle is reached as the cabinet's constituent. The wall it starts from is not
    // marked.
    EXPECT_EQ(s->MarkDependants(s->UseObject(wall)->order, int(kObjWorkMark), 1, 0), 3);
    EXPECT_EQ(With(kObjWorkMark), (std::vector<int>{cabinet, handle, window}));
    s->SelectAllObjects(kObjWorkMark, 0);
    // A dependant not displayed is skipped with what hangs on it.
    s->UseObject(cabinet)->state |= kObjRemovedByChoice;
    EXPECT_EQ(s->MarkDependants(s->UseObject(wall)->order, int(kObjWorkMark), 1, 1), 1);
    EXPECT_EQ(With(kObjWorkMark), std::vector<int>{window});
    s->SelectAllObjects(kObjWorkMark, 0);
    s->UseObject(cabinet)->state &= ~kObjRemovedByChoice;
    // One selected wall and its three dependants make 4. The next call, with 0 at the end, clears
    // the same four.
    EXPECT_EQ(s->MarkSelectionAndDependants(int(kObjSelected), int(kObjWorkMark), 1), 4);
    EXPECT_EQ(s->MarkSelectionAndDependants(int(kObjSelected), int(kObjWorkMark), 0), 4);
    EXPECT_TRUE(With(kObjWorkMark).empty());
    // Constituents only; recursive or not.
    EXPECT_EQ(s->MarkConstituents(s->UseObject(cabinet)->order, int(kObjWorkMark), 1, 0), 1);
    // The cabinet and the window are hosted by the wall, not constituents of it, so the wall is
    // the one object marked.
    EXPECT_EQ(s->MarkSelectionAndConstituents(int(kObjSelected), int(kObjOpen), 1), 1);
    EXPECT_EQ(With(kObjOpen), std::vector<int>{wall});
    // Lists: each rank once, sorted for the mask form.
    LIST ranks;
    ranks.Create(4, 4);
    // The 0 stops at direct dependants: the handle, one level further down, is missing from the
    // list.
    ASSERT_EQ(s->CollectDependants(s->UseObject(wall)->order, 0, &ranks), 1);
    EXPECT_EQ(Items(ranks), (std::vector<int32_t>{cabinet, window}));
    ranks.Clear();
    s->UseObject(free)->state |= kObjSelected;
    ASSERT_EQ(s->CollectMaskAndDependants(int(kObjSelected), 1, &ranks), 1);
    // Rising rank order, not the order of the walk.
    EXPECT_EQ(Items(ranks), (std::vector<int32_t>{wall, cabinet, handle, window, free}));
    ranks.Clear();
    // Here 0 leaves out dependants altogether, whereas CollectDependants with 0 still gives the
    // direct ones.
    ASSERT_EQ(s->CollectMaskAndDependants(int(kObjSelected), 0, &ranks), 1);
    EXPECT_EQ(Items(ranks), (std::vector<int32_t>{wall, free}));
    ranks.Destroy();
}

TEST_F(Selection, KeepingDependantsTakesBackThoseOutsideTheKeepMask) {
    const int cabinet = Add(0, 0, 600, 580, 0, 720, OBJTYPE_STANDARD, kObjSelected);
    const int part = Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjCatalogued);
    const int label = Add(0, 0, 10, 10, 0, 10);
    Link(part, cabinet);
    Link(label, cabinet);
    // The part carries kObjCatalogued and keeps its mark, the label does not and loses it. The
    // cabinet is in the selection itself, so it stays although it lacks that bit.
    EXPECT_EQ(s->MarkSelectionKeepingDependants(int(kObjSelected), int(kObjWorkMark),
                                                int(kObjCatalogued)),
              2);
    EXPECT_EQ(With(kObjWorkMark), (std::vector<int>{cabinet, part}));
    s->SelectAllObjects(kObjWorkMark, 0);
    EXPECT_EQ(s->MarkSelectionAndShownDependants(int(kObjSelected), int(kObjWorkMark)), 3);
}

TEST_F(Selection, FailedAppendsStopTheLists) {
    const int wall = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL, kObjSelected);
    // The wall and three hosted objects would fill four entries. The list starts small so that it
    // has to grow while the failures are on.
    for (int i = 0; i < 3; ++i)
        Host(Add(0, 0, 10, 10, 0, 10), wall);
    LIST ranks;
    ranks.Create(1, 4);
    platform::HeapInjectFailures(1, -1);
    EXPECT_EQ(s->CollectMaskAndDependants(int(kObjSelected), 1, &ranks), 0);
    // The failure leaves a partial list, at least one entry and fewer than four. A caller must go
    // by the return value, not the count, and still has to destroy the list.
    EXPECT_GE(ranks.count, 1);
    EXPECT_LT(ranks.count, 4);
    platform::HeapClearFailures();
    ranks.Destroy();
    LIST wrong;
    wrong.Create(4, 8);
    EXPECT_EQ(s->CollectDependants(s->UseObject(wall)->order, 1, &wrong), 0);
    EXPECT_EQ(s->CollectMaskAndDependants(int(kObjSelected), 1, &wrong), 0);
    wrong.Destroy();
}

// Host and parent links that loop, written to a scene file and read back: every marking ends,
// reaches each object at most once and never marks the object it started from.
class LoopsFromAFile : public Selection {
  protected:
    void SetUp() override {
        Selection::SetUp();
        dir_ = testsupport::MakeTestFolder("pickloops");
        // The file holds no scene section, so the scene starts from default settings.
        testsupport::WriteHostFile(dir_ + "/conf.ini", "[Other]\nX=1\n");
        ini_ = platform::EnginePath(dir_ + "/conf.ini");
    }
    void TearDown() override {
        // Either pointer is null if the test ended before Loaded created that scene, hence the
        // checks.
        if (loaded_) {
            loaded_->Destroy();
            std::free(loaded_);
        }
        if (written_) {
            written_->Destroy();
            std::free(written_);
        }
        Selection::TearDown();
    }
    // Five objects: 0 and 1 each other's parent, 2 and 3 each other's host, 4 its own host,
    // 1 hosted by 3; saved and read back.
    SCENE* Loaded() {
        written_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        written_->New(ini_.c_str(), nullptr);
        for (int i = 0; i < 5; ++i)
            AddTestObject(written_, 100 + i, kObjSelected * (i == 0));
        written_->nextObjectId = 200;
        // Writes the links directly so that loops can be set up at will; -1 stands for no parent
        // or no host.
        auto link = [&](int r, int parent, int host) {
            written_->UseObject(r)->parent = parent;
            written_->UseObject(r)->host = host;
        };
        link(0, 1, -1);
        link(1, 0, 3);
        link(2, -1, 3);
        link(3, -1, 2);
        link(4, -1, 4);
        const std::string path = platform::EnginePath(dir_ + "/loops.scn");
        // WriteFile and Load return 0 on success, the reverse of the calls in this file that
        // return 1.
        EXPECT_EQ(written_->WriteFile(path.c_str()), 0);
        loaded_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        EXPECT_EQ(loaded_->Load(path.c_str()), 0);
        return loaded_;
    }
    std::string dir_, ini_;
    SCENE* written_ = nullptr;
    SCENE* loaded_ = nullptr;
};

TEST_F(LoopsFromAFile, EveryMarkingEnds) {
    SCENE* t = Loaded();
    ASSERT_EQ(t->GetObjectNb(), 5);
    // Makes sure that a looping link came back from the file as written. Had loading dropped it,
    // the checks below would pass without testing a loop.
    ASSERT_EQ(t->UseObject(3)->host, 2);
    const int n = t->GetObjectNb();
    for (int order = 0; order < n; ++order) {
        SCOPED_TRACE(order);
        const int marked = t->MarkDependants(order, int(kObjWorkMark), 1, 0);
        // At most the other four objects: the one the walk starts from is left out even when a
        // loop leads back to it.
        EXPECT_LE(marked, n - 1);
        // Object 4 is its own host and is not covered by this check.
        if (order != 4) {
            EXPECT_FALSE(t->UseObject(order)->state & kObjWorkMark);
        }
        t->SelectAllObjects(kObjWorkMark, 0);
        EXPECT_LE(t->MarkConstituents(order, int(kObjWorkMark), 1, 1), n - 1);
        EXPECT_LE(t->MarkHostedObjects(order, kObjWorkMark, 1), n);
        t->SelectAllObjects(kObjWorkMark, 0);
        LIST ranks;
        ranks.Create(4, 4);
        EXPECT_EQ(t->CollectDependants(order, 1, &ranks), 1);
        EXPECT_LE(ranks.count, n - 1);
        ranks.Destroy();
        EXPECT_LE(t->MarkObjectsLike(int(kObjWorkMark), t->UseObject(order), 0x1000000, 0, 1), n);
        EXPECT_LE(t->MarkObjectsLike(int(kObjWorkMark), t->UseObject(order), 0x400000, 0, 1), n);
        t->SelectAllObjects(kObjWorkMark, 0);
    }
    // From 2: 3 (hosted by 2), then 1 (hosted by 3), then 0 (child of 1); 2 is never taken
    // again though 3 hosts it.
    EXPECT_EQ(t->MarkDependants(2, int(kObjWorkMark), 1, 0), 3);
    EXPECT_FALSE(t->UseObject(2)->state & kObjWorkMark);
    t->SelectAllObjects(kObjWorkMark, 0);
    EXPECT_LE(t->MarkSelectionAndDependants(int(kObjSelected), int(kObjWorkMark), 1), n);
    LIST all;
    all.Create(4, 4);
    EXPECT_EQ(t->CollectMaskAndDependants(int(kObjSelected), 1, &all), 1);
    EXPECT_LE(all.count, n);
    all.Destroy();
}

// ---- geometry of a selection ----

TEST_F(Selection, RectangleOfASelectionWithItsCataloguedDependants) {
    const int cabinet = Add(100, 100, 200, 200, 0, 700, OBJTYPE_STANDARD, kObjSelected);
    const int part = Add(250, 250, 100, 100, 0, 10, OBJTYPE_STANDARD, kObjCatalogued);
    const int note = Add(-500, -500, 10, 10, 0, 10);
    Link(part, cabinet);
    Host(note, cabinet);
    Add(5000, 5000, 10, 10, 0, 10);
    RECT2D r{};
    // The part is catalogued and widens the rectangle to 250 + 100 = 350. The note hangs on the
    // cabinet too but is not catalogued, so its -500 does not show, and the count is 2.
    EXPECT_EQ(s->GetSelectionRect2D(kObjSelected, &r, 0), 2);
    EXPECT_EQ(r.xmin, 100);
    EXPECT_EQ(r.ymin, 100);
    EXPECT_EQ(r.xmax, 350);
    EXPECT_EQ(r.ymax, 350);
    // The temporary mark has to be clear again after the call, or the next user of that bit would
    // start with stray objects.
    EXPECT_TRUE(With(kObjTempMark).empty());
    // Mask 0: every object.
    EXPECT_EQ(s->GetSelectionRect2D(0, &r, 0), 4);
    EXPECT_EQ(r.xmax, 5010);
    // Nothing selected: 0 and the empty rectangle.
    EXPECT_EQ(s->GetSelectionRect2D(kObjActive, &r, 0), 0);
    // The empty rectangle is inverted, with its minimum above its maximum, so it must not be used
    // for a width or a centre.
    EXPECT_GT(r.xmin, r.xmax);
    // The 3D store with a free camera: 0, out untouched.
    RECT2D kept{1, 2, 3, 4};
    EXPECT_EQ(s->GetSelectionRect2D(kObjSelected, &kept, 1), 0);
    EXPECT_EQ(kept.xmin, 1);
    EXPECT_EQ(kept.ymax, 4);
    POINT3D centre{};
    EXPECT_EQ(s->GetSelectionCentre(int(kObjSelected), &centre, 2), 0);
    // The centre of 100 to 350 is 225 both ways. z is the bottom of the selection, 0, and not half
    // its height.
    ASSERT_EQ(s->GetSelectionCentre(int(kObjSelected), &centre, 0), 1);
    EXPECT_EQ(centre.x, 225);
    EXPECT_EQ(centre.y, 225);
    EXPECT_EQ(centre.z, 0);
}

TEST_F(Selection, MaskRectangleSkipsGroupsAndHiddenObjects) {
    Add(0, 0, 100, 100, 0, 10, OBJTYPE_STANDARD, kObjWorkMark);
    Add(-900, -900, 100, 100, 0, 10, OBJTYPE_STANDARD, kObjWorkMark | kObjHidden);
    Add(-800, -800, 100, 100, 0, 10, OBJTYPE_GROUP, kObjWorkMark);
    RECT2D r{};
    // Of the three marked objects one is hidden and one is a group, which leaves the first alone.
    EXPECT_EQ(s->GetMaskRect2D(int(kObjWorkMark), &r, 0), 1);
    EXPECT_EQ(r.xmin, 0);
    // With mask 1 hidden objects count.
    s->SelectSelection(kObjWorkMark, kObjSelected, 1);
    // The same three objects now carry kObjSelected: the hidden one counts and moves xmin to -900,
    // but the group is still passed over, giving 2 and not 3.
    EXPECT_EQ(s->GetMaskRect2D(int(kObjSelected), &r, 0), 2);
    EXPECT_EQ(r.xmin, -900);
    EXPECT_EQ(s->GetMaskRect2D(int(kObjSelected), nullptr, 0), 0);
}

TEST_F(Selection, AChainOfWallsTurnsAboutItsOneHinge) {
    // Three walls in a row: left joined to middle, middle to right.
    const int left = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL);
    const int middle = Add(1000, 0, 1000, 100, 0, 2500, OBJTYPE_WALL, kObjSelected);
    const int right = Add(2000, 0, 1000, 100, 0, 2500, OBJTYPE_WALL, kObjSelected);
    // Sets the link on both walls, since each one holds the order of its neighbour at either end.
    // Index 0 is the end facing the previous wall in this row, index 1 the end facing the next.
    auto join = [&](int a, int endA, int b, int endB) {
        s->UseObject(a)->neighbour[endA] = s->UseObject(b)->order;
        s->UseObject(b)->neighbour[endB] = s->UseObject(a)->order;
    };
    // -1 stands for a free end. A 0 would be the order of the first wall.
    for (int r : {left, middle, right})
        s->UseObject(r)->neighbour[0] = s->UseObject(r)->neighbour[1] = -1;
    join(left, 1, middle, 0);
    join(middle, 1, right, 0);
    POINT3D hinge{};
    double angle = 0;
    // End 0 of the middle wall is where the unselected left wall joins it. It is the selection's
    // one joint with the outside, so the centre is expected there and not at the rectangle's
    // middle, x = 2000.
    s->UseObject(middle)->GetPutPos(0, &hinge, &angle);
    POINT3D centre{};
    ASSERT_EQ(s->GetSelectionCentre(int(kObjSelected), &centre, 0), 1);
    EXPECT_EQ(centre.x, hinge.x);
    EXPECT_EQ(centre.y, hinge.y);
    // The middle wall alone, held at both ends: the rectangle's centre.
    s->UseObject(right)->state &= ~kObjSelected;
    // The middle wall runs from 1000 to 2000 in x and from 0 to 100 in y, hence 1500 and 50.
    ASSERT_EQ(s->GetSelectionCentre(int(kObjSelected), &centre, 0), 1);
    EXPECT_EQ(centre.x, 1500);
    EXPECT_EQ(centre.y, 50);
}

TEST_F(Selection, PointInSelectionTakesShownDependantsNotHiddenOnes) {
    const int wall = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL, kObjSelected);
    const int window = Add(2000, 0, 100, 100, 900, 1000, OBJTYPE_WINDOW);
    Host(window, wall);
    // The window lies at 2000 to 2100, well away from its wall, so a hit at 2050 can come from the
    // window alone. The edge point has x = 1000, exactly the wall's end, and counts as inside.
    const POINT2D onWall{500, 50}, onWindow{2050, 50}, onEdge{1000, 50}, away{5000, 50};
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &onWall, 0), 1);
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &onWindow, 0), 1);
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &onEdge, 0), 1);
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &away, 0), 0);
    // The window is still hosted by the selected wall, but once hidden by its layer it no longer
    // adds its area.
    s->UseObject(window)->state |= kObjHiddenByLayer;
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &onWindow, 0), 0);
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &onWall, 1), 0); // empty 3D entries
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, nullptr, 0), 0);
    EXPECT_TRUE(With(kObjTempMark).empty());
}

// ---- asking the user ----

TEST_F(Selection, SelectedOnlyQuestion) {
    orvex::ClearMessageBoxLog();
    // With nothing selected, 7 comes back and no box is shown, as the empty log confirms.
    EXPECT_EQ(s->ActionOnSelOnly(kObjSelected, 0, 375), 7);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    Add(0, 0, 1, 1, 0, 1, OBJTYPE_STANDARD, kObjSelected);
    // The answer has to be queued before the call that shows the box. It is then handed back
    // unchanged as the result.
    orvex::QueueMessageBoxAnswer(2);
    EXPECT_EQ(s->ActionOnSelOnly(kObjSelected, 0, 375), 2);
    const auto log = orvex::MessageBoxLog();
    // ASSERT and not EXPECT, because the lines below read log[0].
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Pour les éléments sélectionnés seulement ?");
    EXPECT_EQ(log[0].caption, "Calque");
    orvex::ClearMessageBoxLog();
}

} // namespace

namespace {

// Linear articles of the demo catalogue: plinth (outline type 0), cornice (1), pelmet (2).
class DemoLinears : public DemoScene {
  protected:
    // Builds the record from the catalogue in the scene's unit, adds the state bits to those it
    // already has and returns the rank. A failed lookup is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    int Linear(const char* reference, uint32_t state = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, s->unitRank), 1) << reference;
        o.state |= state;
        // The article stands alone: -1 means neither host nor parent.
        o.host = o.parent = -1;
        return AppendTestRecord(s, o, 700);
    }
};

TEST_F(DemoLinears, OutlineTypeComesFromTheCatalogueBlock) {
    const int plinth = Linear("PLI240", kObjSelected);
    const int cornice = Linear("CORN240", kObjSelected);
    const int cornice2 = Linear("CORN240");
    const int gone = Linear("CORN240", kObjSelected | kObjDeleted);
    const int pelmet = Linear("CACHEL240", kObjSelected);
    ASSERT_EQ(s->UseObject(cornice)->kind, OBJTYPE_LINEAR);
    // An argument of 2 takes the two cornices here. The mask 0 asks for no state bits, so the
    // unselected one counts as well, but the deleted one does not.
    EXPECT_EQ(s->MarkLinearsOfOutlineType(2, 0, int(kObjTempMark), 1), 2);
    std::vector<int> marked;
    for (int i = 0; i < s->GetObjectNb(); ++i)
        if (s->UseObject(i)->state & kObjTempMark) marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int>{cornice, cornice2}));
    // With kObjSelected as the required mask and 0 as the last argument, the mark is cleared from
    // the selected cornice and stays on the other.
    EXPECT_EQ(s->MarkLinearsOfOutlineType(2, int(kObjSelected), int(kObjTempMark), 0), 1);
    EXPECT_FALSE(s->UseObject(cornice)->state & kObjTempMark);
    EXPECT_TRUE(s->UseObject(cornice2)->state & kObjTempMark);
    EXPECT_EQ(s->MarkLinearsOfOutlineType(0, 0, int(kObjWorkMark), 1), 1);
    EXPECT_TRUE(s->UseObject(plinth)->state & kObjWorkMark);
    // A type that none of the articles has marks nothing and gives 0.
    EXPECT_EQ(s->MarkLinearsOfOutlineType(7, 0, int(kObjWorkMark), 1), 0);
    (void)gone;
    (void)pelmet;
    s->SelectAllObjects(kObjTempMark | kObjWorkMark, 0);
}

} // namespace

namespace {

TEST_F(Selection, HostedObjectsComeWithTheirConstituentsNotTheHostsOwn) {
    const int wall = Add(0, 0, 1000, 100, 0, 2500, OBJTYPE_WALL);
    const int wallPart = Add(0, 0, 10, 10, 0, 10);
    Link(wallPart, wall);
    const int cabinet = Add(0, 0, 600, 580, 0, 720);
    const int handle = Add(0, 0, 10, 10, 0, 10);
    const int onCabinet = Add(0, 0, 10, 10, 0, 10);
    Host(cabinet, wall);
    Link(handle, cabinet);
    Host(onCabinet, cabinet);
    // The cabinet hangs on the wall, the handle is its constituent and onCabinet hangs on it in
    // turn, which makes 3. wallPart is a constituent of the wall itself and stays out.
    EXPECT_EQ(s->MarkHostedObjects(s->UseObject(wall)->order, kObjWorkMark, 1), 3);
    EXPECT_EQ(With(kObjWorkMark), (std::vector<int>{cabinet, handle, onCabinet}));
    EXPECT_EQ(s->MarkHostedObjects(s->UseObject(wall)->order, kObjWorkMark, 0), 3);
    EXPECT_TRUE(With(kObjWorkMark).empty());
    // -1 is the value of an object without a host. Taken as an order, it would match the objects
    // that hang on nothing.
    EXPECT_EQ(s->MarkHostedObjects(-1, kObjWorkMark, 1), 0);
}

} // namespace
