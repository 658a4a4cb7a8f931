// The user's edit of an object's quantity: a quantity kept by the metre or in hundredths, or,
// for articles counted object by object, copies added in place or deleted (the many asked for
// first), each edit one undo step.
#include "../scene/finish_fixture.h"
#include "../scene/grouped_quantities_fixture.h"
#include "../scene/scene_test_util.h"
#include "engine/model/edit/object_copies.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/undo.h"

#include "engine/base/hooks.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/identical_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quantitytest::GroupedQuantities;

TEST_F(GroupedQuantities, AQuantityTheUserEditsScalesTheConstituents) {
    // A composite whose quantity the user may edit, with constituents of its own.
    const int top = AddTestObject(s, 1, 0);
    s->UseObject(top)->blockFlags = kObjBlockQuantityByUser;
    s->UseObject(top)->quantity = 200;
    s->UseObject(top)->state |= kObjHasConstituents;
    const int32_t q[] = {100, 250, 1, -1, 0};
    std::vector<int> parts;
    for (int32_t v : q) {
        const int c = AddTestObject(s, 10 + s->GetObjectNb(), kObjComponent);
        s->UseObject(c)->parent = s->UseObject(top)->order;
        s->UseObject(c)->quantity = v;
        parts.push_back(c);
    }
    // Title (undisplayed) constituents scale too.
    s->UseObject(parts[2])->blockFlags |= 0x0020;

    int changed = -1;
    EXPECT_EQ(orvex::SetObjectQuantity(s, top, 3, 2, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(+s->UseObject(top)->quantity, 300);
    const int32_t expected[] = {150, 375, 2, -2, 0}; // halves away from zero
    for (size_t k = 0; k < parts.size(); ++k)
        EXPECT_EQ(+s->UseObject(parts[k])->quantity, expected[k]) << k;

    // The same quantity again changes nothing.
    EXPECT_EQ(orvex::SetObjectQuantity(s, top, 3, 3, &changed), 1);
    EXPECT_EQ(changed, 0);
    // From 0 the constituents keep theirs (no factor from nothing).
    EXPECT_EQ(orvex::SetObjectQuantity(s, top, 2, 0, &changed), 1);
    EXPECT_EQ(+s->UseObject(top)->quantity, 200);
    EXPECT_EQ(+s->UseObject(parts[0])->quantity, 150);
    // The object's stored quantity already says 2, but its constituents change: that is a
    // change the caller must hear of.
    EXPECT_EQ(orvex::SetObjectQuantity(s, top, 2, 4, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(+s->UseObject(top)->quantity, 200);
    EXPECT_EQ(+s->UseObject(parts[0])->quantity, 75);
}

TEST_F(GroupedQuantities, QuantitiesInHundredthsRoundHalfAwayFromZero) {
    const int r = AddTestObject(s, 1, 0);
    s->UseObject(r)->blockFlags = kObjBlockQuantityByUser;
    const struct {
        double value;
        int32_t stored;
    } cases[] = {{0.125, 13}, {-0.125, -13}, {2.5, 250}, {-2.004, -200}, {1e12, INT32_MAX}};
    for (const auto& c : cases) {
        s->UseObject(r)->quantity = 12345;
        EXPECT_EQ(orvex::SetObjectQuantity(s, r, c.value, 0, nullptr), 1);
        EXPECT_EQ(+s->UseObject(r)->quantity, c.stored) << c.value;
    }
}

TEST_F(GroupedQuantities, LoweringACountedQuantityDeletesIdenticalObjects) {
    for (int i = 0; i < 4; ++i)
        Cabinet();
    // A copy still to be put goes first, then the highest ranks.
    s->UseObject(1)->state |= kObjToBePut;
    int changed = 0;
    EXPECT_EQ(orvex::SetObjectQuantity(s, 0, 2, 4, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(s->UseObject(1)->state & kObjDeleted);
    EXPECT_TRUE(s->UseObject(3)->state & kObjDeleted);
    EXPECT_FALSE(s->UseObject(0)->state & kObjDeleted);
    EXPECT_FALSE(s->UseObject(2)->state & kObjDeleted);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        EXPECT_FALSE(s->UseObject(i)->state & kObjWorkMark) << i;
    // A fraction below one object changes nothing.
    EXPECT_EQ(orvex::SetObjectQuantity(s, 0, 1.5, 2, &changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Deleted(), 2);
}

TEST_F(GroupedQuantities, DeletingCopiesIsOneUndoStepEvenAfterAnEarlierDeletion) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(+s->UseObject(Cabinet())->id);
    // An earlier action deleted the first one: recording the next step may remove it for
    // good, and the edited object then moves down one rank. Its id tells it.
    orvex::GetAction(s, 4);
    s->MarkObjectDeleted(0);
    int changed = 0;
    EXPECT_EQ(orvex::SetObjectQuantity(s, 3, 1, 3, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(orvex::GetActionType(s), 4);
    // The two highest of the three left went, the edited one among them.
    EXPECT_EQ(s->GetObjectRankFromId(ids[3]), -1);
    EXPECT_EQ(s->GetObjectRankFromId(ids[2]), -1);
    const int kept = s->GetObjectRankFromId(ids[1]);
    ASSERT_GE(kept, 0);
    EXPECT_FALSE(s->UseObject(kept)->state & kObjDeleted);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        EXPECT_FALSE(s->UseObject(i)->state & kObjWorkMark) << i;
    // Cancelling brings both back.
    EXPECT_EQ(orvex::CancelAction(s), 1);
    EXPECT_GE(s->GetObjectRankFromId(ids[3]), 0);
    EXPECT_GE(s->GetObjectRankFromId(ids[2]), 0);
}

TEST_F(GroupedQuantities, CountedQuantitiesFollowPacksAndSurfaces) {
    // Packs of 3: one pack less deletes three objects.
    for (int i = 0; i < 6; ++i) {
        const int r = Cabinet();
        s->UseObject(r)->packSize = 3;
    }
    int changed = 0;
    EXPECT_EQ(orvex::SetObjectQuantity(s, 0, 1, 2, &changed), 1);
    EXPECT_EQ(Deleted(), 3);

    // A surface article: 0.25 square metre each, the count taken from the stored quantity.
    s->UseMember(kMemberObjects)->Clear();
    reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->Clear();
    for (int i = 0; i < 5; ++i) {
        const int r = Cabinet();
        s->UseObject(r)->priceUnitKind = 38;
        s->UseObject(r)->size = POINT3D{500, 500, 10, 0};
    }
    s->UseObject(0)->quantity = 125;                           // 1.25 m2 over five tiles
    EXPECT_EQ(orvex::SetObjectQuantity(s, 0, 0.75, 99, &changed), 1); // old quantity not used
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Deleted(), 2);
}

TEST_F(GroupedQuantities, AFlatSurfaceArticleCountsNothing) {
    const int r = Cabinet();
    s->UseObject(r)->priceUnitKind = 38;
    s->UseObject(r)->size = POINT3D{0, 500, 10, 0};
    int changed = -1;
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 5, 1, &changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(s->GetObjectNb(), 1);
    EXPECT_EQ(Deleted(), 0);
}

TEST_F(GroupedQuantities, ConstituentsAndBadArgumentsAreRefused) {
    const int top = Cabinet();
    const int part = Cabinet();
    s->UseObject(part)->state |= kObjComponent;
    s->UseObject(part)->parent = s->UseObject(top)->order;
    int changed = -1;
    EXPECT_EQ(orvex::SetObjectQuantity(s, part, 3, 1, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(orvex::SetObjectQuantity(s, 7, 3, 1, &changed), 0);
    EXPECT_EQ(orvex::SetObjectQuantity(s, top, std::nan(""), 1, &changed), 0);
    EXPECT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(Deleted(), 0);
}

int g_boxes = 0;
int CancelBox(const char*, const char*, unsigned) {
    ++g_boxes;
    return orvex::kIdCancel;
}

TEST_F(GroupedQuantities, ManyCopiesAreAskedForFirst) {
    const int r = Cabinet();
    orvex::SetMessageBoxHook(CancelBox);
    g_boxes = 0;
    int changed = -1;
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 1001, 1, &changed), 1);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(s->GetObjectNb(), 1);
    EXPECT_FALSE(s->UseObject(r)->state & kObjWorkMark);
    // Deleting asks nothing.
    for (int i = 0; i < 200; ++i)
        Cabinet();
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 1, 201, &changed), 1);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(Deleted(), 200);
}

class CatalogQuantities : public finishtest::DemoFinishes {
  protected:
    void SetUp() override {
        finishtest::DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        unit_ = Block(0x0004);
        Element(unit_, "QTUNIT", 0, 600, 580, 720);
    }
    void TearDown() override {
        orvex::SetMessageBoxHook(nullptr);
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        finishtest::DemoFinishes::TearDown();
    }
    int Put(int32_t x) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, unit_, 0, 0, 0), 1);
        o.pos = POINT3D{x, 1000, 0, 0};
        o.angle = 0;
        o.quantity = 100;
        // Numbered: the estimate counts it one object per unit.
        o.state |= kObjNumbered;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        return orvex::AddObject(s, &o);
    }
    int Live() const {
        int n = 0;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            if (!(s->UseObject(i)->state & kObjDeleted)) ++n;
        return n;
    }
    SCENE* s = nullptr;
    int unit_ = -1;
};

TEST_F(CatalogQuantities, RaisingACountedQuantityAddsCopiesInOneUndoStep) {
    const int r = Put(1000);
    ASSERT_GE(r, 0);
    ASSERT_EQ(+s->UseObject(r)->IsQtyModifiableByUser(), 0);
    const int32_t id = s->UseObject(r)->id;
    int changed = 0;
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 3, 1, &changed), 1);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(Live(), 3);
    EXPECT_EQ(orvex::GetActionType(s), 2);
    // The copies stand where the object stands, with ids of their own.
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        const OBJECT* o = s->UseObject(i);
        EXPECT_EQ(+o->pos.x, 1000) << i;
        EXPECT_EQ(+o->pos.y, 1000) << i;
        EXPECT_FALSE(o->state & kObjWorkMark) << i;
        if (i != r) {
            EXPECT_NE(+o->id, id) << i;
        }
    }
    EXPECT_EQ(orvex::CountIdenticalObjects(s, r), 3);

    // One cancel takes both copies away.
    EXPECT_EQ(orvex::CancelAction(s), 1);
    EXPECT_EQ(Live(), 1);
    EXPECT_FALSE(s->UseObject(r)->state & kObjDeleted);

    // And from 3 back to 1 deletes two.
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 3, 1, &changed), 1);
    ASSERT_EQ(Live(), 3);
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 1, 3, &changed), 1);
    EXPECT_EQ(Live(), 1);
    EXPECT_EQ(orvex::GetActionType(s), 4);
}

int g_okBoxes = 0;
int OkBox(const char*, const char*, unsigned) {
    ++g_okBoxes;
    return orvex::kIdOk;
}

TEST_F(CatalogQuantities, ManyCopiesAreAddedOnceTheUserAgrees) {
    const int r = Put(1000);
    ASSERT_GE(r, 0);
    orvex::SetMessageBoxHook(OkBox);
    g_okBoxes = 0;
    int changed = 0;
    // A hundred copies need no question.
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 101, 1, &changed), 1);
    EXPECT_EQ(g_okBoxes, 0);
    EXPECT_EQ(Live(), 101);
    EXPECT_EQ(orvex::SetObjectQuantity(s, r, 203, 101, &changed), 1);
    EXPECT_EQ(g_okBoxes, 1);
    EXPECT_EQ(Live(), 203);
    orvex::SetMessageBoxHook(nullptr);
}

} // namespace
