// Grouped quantities: stock bars pooled over the objects of one article, packs and surfaces
// carried by the first of identical objects, the user's edit of a quantity and the prices of
// counted objects.
#include "finish_fixture.h"
#include "scene_test_util.h"

#include "engine/base/hooks.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class GroupedQuantities : public SceneTest {
  protected:
    void TearDown() override {
        orvex::SetMessageBoxHook(nullptr);
        SceneTest::TearDown();
    }

    // A bar article sold by its width (kind 29) of that length, followed by its stock
    // lengths (the first called first: the article's key).
    int BarPiece(int32_t length, const std::vector<int32_t>& stock, const char* ref = "CORN",
                 uint8_t unitKind = 29) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "%s", ref);
        o->priceUnitKind = unitKind;
        o->size = POINT3D{length, 40, 60, 0};
        if (unitKind == 30) o->size = POINT3D{40, length, 60, 0};
        if (unitKind == 31) o->size = POINT3D{40, 60, length, 0};
        o->quantity = 100;
        const int32_t order = o->order;
        for (size_t k = 0; k < stock.size(); ++k) {
            const int c = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued | kObjComponent);
            OBJECT* b = s->UseObject(c);
            std::snprintf(b->reference, sizeof b->reference, "%s-%d", ref, int(stock[k]));
            b->parent = order;
            b->callIndex = int16_t(k);
            b->size = POINT3D{stock[k], 40, 60, 0};
            b->quantity = 100;
        }
        return r;
    }
    // The quantity of the stock constituent of that length that follows the object.
    int32_t StockQuantity(int rank, int32_t length) const {
        for (int i = rank + 1; i < s->GetObjectNb(); ++i) {
            const OBJECT* c = s->UseObject(i);
            if (c->parent == s->UseObject(rank)->order && c->size.x == length) return c->quantity;
        }
        return -1;
    }
    // A tile or pack article: identical objects of one reference.
    int Tile(int32_t w, int32_t d, uint8_t unitKind, uint8_t pack = 0, double mm = 1.0) {
        // Catalogued with drawings: counted, never edited by hand.
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "TILE");
        o->priceUnitKind = unitKind;
        o->packSize = pack;
        o->size = POINT3D{w, d, 10, 0};
        o->mmPerUnit = mm;
        o->quantity = 100;
        return r;
    }
    // A catalogued cabinet with drawings: counted one object per unit.
    int Cabinet() {
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "CAB60");
        o->size = POINT3D{600, 580, 720, 0};
        o->quantity = 100;
        o->mmPerUnit = 1.0;
        return r;
    }
    int Deleted() const {
        int n = 0;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            if (s->UseObject(i)->state & kObjDeleted) ++n;
        return n;
    }
};

TEST_F(GroupedQuantities, NextMainConstituentIsTheFirstFollowingCallZero) {
    const int a = BarPiece(1000, {2400, 3000});
    const int b = BarPiece(1000, {});
    // A constituent of call 1 alone is no main constituent.
    const int c = AddTestObject(s, 900, kObjComponent);
    s->UseObject(c)->parent = s->UseObject(b)->order;
    s->UseObject(c)->callIndex = 1;
    EXPECT_EQ(s->GetNextMainConstituent(a), a + 1);
    EXPECT_EQ(s->GetNextMainConstituent(b), -1);
    EXPECT_EQ(s->GetNextMainConstituent(-1), -1);
    EXPECT_EQ(s->GetNextMainConstituent(s->GetObjectNb()), -1);
}

struct BarCase {
    const char* name;
    std::vector<int32_t> pieces;
    std::vector<int32_t> stock;
    std::vector<int32_t> expected; // per stock length, hundredths
};

TEST_F(GroupedQuantities, StockBarsCountThePiecesOfEveryObjectOfTheArticle) {
    const BarCase cases[] = {
        // 2500 is cut into 2400 and 100; 1500 and 100 share a bar: three bars.
        {"cornice", {1000, 1500, 2500}, {2400}, {300}},
        // No two pieces fit one 3000 bar: the short bar takes 1800 and 1500.
        {"two lengths", {2900, 1800, 1500}, {2000, 3000}, {200, 100}},
        // Pieces that reach the bar's length exactly do not share it.
        {"exact fit", {1200, 1200}, {2400}, {200}},
        // A piece many bars long is cut into whole bars and a rest.
        {"long piece", {5000}, {2000}, {300}},
        {"all share", {500, 400, 300}, {2400}, {100}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        s->UseMember(kMemberObjects)->Clear();
        reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->Clear();
        std::vector<int> ranks;
        for (int32_t p : c.pieces)
            ranks.push_back(BarPiece(p, c.stock));
        EXPECT_EQ(s->UpdateGroupedQuantities(-1), 1);
        for (size_t k = 0; k < c.stock.size(); ++k) {
            EXPECT_EQ(StockQuantity(ranks[0], c.stock[k]), c.expected[k]) << c.stock[k];
            // The carrier's bars become quantities the user may edit.
            for (int i = ranks[0] + 1; i < s->GetObjectNb(); ++i) {
                if (s->UseObject(i)->parent == s->UseObject(ranks[0])->order) {
                    EXPECT_TRUE(s->UseObject(i)->blockFlags & kObjBlockQuantityByUser);
                }
            }
        }
        // The other pieces' stock constituents count nothing.
        for (size_t k = 1; k < ranks.size(); ++k)
            for (int32_t len : c.stock)
                EXPECT_EQ(StockQuantity(ranks[k], len), 0);
        // The pieces keep their own quantities.
        for (int r : ranks)
            EXPECT_EQ(+s->UseObject(r)->quantity, 100);
    }
}

TEST_F(GroupedQuantities, BarsPoolOnlyPresentObjectsOfTheSameArticle) {
    const int a = BarPiece(1000, {2400});
    const int other = BarPiece(1000, {2400}, "PLINTH");
    const int gone = BarPiece(2000, {2400});
    const int b = BarPiece(1000, {2400});
    s->UseObject(gone)->state |= kObjDeleted;
    // Asked for one object, the whole article is recomputed; the carrier is its first object.
    EXPECT_EQ(s->UpdateBarQuantities(b), 1);
    EXPECT_EQ(StockQuantity(a, 2400), 100); // 1000 + 1000 share one bar
    EXPECT_EQ(StockQuantity(b, 2400), 0);
    EXPECT_EQ(StockQuantity(other, 2400), 100); // untouched: another article
    EXPECT_EQ(StockQuantity(gone, 2400), 100);  // untouched: deleted, not pooled

    // Deleting the carrier hands the count to the next object.
    s->UseObject(a)->state |= kObjDeleted;
    EXPECT_EQ(s->UpdateGroupedQuantities(b), 1);
    EXPECT_EQ(StockQuantity(b, 2400), 100);

    // The depth and height count for kinds 30 and 31.
    const int deep = BarPiece(3000, {2000}, "EDGE", 30);
    const int high = BarPiece(1500, {2000}, "POST", 31);
    EXPECT_EQ(s->UpdateBarQuantities(-1), 1);
    EXPECT_EQ(StockQuantity(deep, 2000), 200);
    EXPECT_EQ(StockQuantity(high, 2000), 100);
}

TEST_F(GroupedQuantities, ALinearArticleCountsTheSegmentsOfItsPath) {
    // An open path of 1000 then 800 (no depth: the bands are the segments); its width says
    // nothing once it has a path.
    const int r = BarPiece(5000, {1500});
    s->UseObject(r)->kind = OBJTYPE_LINEAR;
    s->UseObject(r)->subKind = 2;
    s->UseObject(r)->size.y = 0;
    const POINT3D path[] = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 800, 0, 0}};
    ASSERT_TRUE(s->SetObjectExtraData(r, 0, path, 3));
    EXPECT_EQ(s->UpdateBarQuantities(r), 1);
    EXPECT_EQ(StockQuantity(r, 1500), 200); // 1000 + 800 do not fit one 1500 bar

    // Without points the width counts: 5000 makes four bars of 1500.
    ASSERT_TRUE(s->SetObjectExtraData(r, 0, nullptr, 0));
    EXPECT_EQ(s->UpdateBarQuantities(r), 1);
    EXPECT_EQ(StockQuantity(r, 1500), 400);
}

TEST_F(GroupedQuantities, BarsWithoutKeyOrStockChangeNothingElse) {
    // Without a main constituent the object is skipped.
    const int lone = BarPiece(1000, {});
    s->UseObject(lone)->quantity = 700;
    EXPECT_EQ(s->UpdateBarQuantities(lone), 1);
    EXPECT_EQ(+s->UseObject(lone)->quantity, 700);
    // A stock length of 0 cuts nothing and counts nothing: no endless cutting.
    const int zero = BarPiece(1000, {0});
    EXPECT_EQ(s->UpdateBarQuantities(zero), 1);
    EXPECT_EQ(StockQuantity(zero, 0), 0);
    // Not a bar article.
    const int cab = Cabinet();
    EXPECT_EQ(s->UpdateBarQuantities(cab), 0);
    EXPECT_EQ(s->UpdateGroupedQuantities(cab), 0);
    EXPECT_EQ(s->UpdateGroupedQuantities(99), 0);
    EXPECT_EQ(s->UpdateBarQuantities(99), 0);
}

TEST_F(GroupedQuantities, SurfacesAndPacksAreCarriedByTheFirstIdenticalObject) {
    // Four tiles of 300 x 300 mm: 0.36 square metres.
    for (int i = 0; i < 4; ++i)
        Tile(300, 300, 38);
    EXPECT_EQ(s->UpdateGroupedQuantities(2), 1);
    EXPECT_EQ(+s->UseObject(0)->quantity, 36);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(+s->UseObject(i)->quantity, 0);

    // Eleven objects in packs of 10: two packs on the first, 0 on the ten others.
    s->UseMember(kMemberObjects)->Clear();
    reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->Clear();
    for (int i = 0; i < 11; ++i)
        Tile(50, 50, 0, 10);
    EXPECT_EQ(s->UpdateGroupedQuantities(-1), 1);
    EXPECT_EQ(+s->UseObject(0)->quantity, 200);
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(+s->UseObject(i)->quantity, 0) << i;

    // A deleted object leaves the count.
    s->UseObject(0)->state |= kObjDeleted;
    EXPECT_EQ(s->UpdatePackQuantities(5), 1);
    EXPECT_EQ(+s->UseObject(1)->quantity, 100);
}

TEST_F(GroupedQuantities, SurfacesRoundHalfUpAndUseTheUnitFactor) {
    struct Case {
        const char* name;
        int32_t w, d;
        double mm;
        int count;
        int32_t expected;
    };
    const Case cases[] = {
        {"three 50 mm tiles: 0.75 hundredths make 1", 50, 50, 1.0, 3, 1},
        {"one such tile: 0.25 make 0", 50, 50, 1.0, 1, 0},
        {"centimetres", 30, 30, 10.0, 4, 36},
        {"flat tiles count nothing", 0, 300, 1.0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->UseMember(kMemberObjects)->Clear();
        reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->Clear();
        for (int i = 0; i < c.count; ++i)
            Tile(c.w, c.d, 38, 0, c.mm);
        EXPECT_EQ(s->UpdatePackQuantities(-1), 1);
        EXPECT_EQ(+s->UseObject(0)->quantity, c.expected);
    }
    // A pack size of 1 is no pack.
    const int single = Tile(50, 50, 0, 1);
    s->UseObject(single)->quantity = 300;
    EXPECT_EQ(s->UpdatePackQuantities(single), 0);
    EXPECT_EQ(s->UpdateGroupedQuantities(single), 0);
    EXPECT_EQ(+s->UseObject(single)->quantity, 300);
}

TEST_F(GroupedQuantities, GroupedArticlesRecomputeEverythingWhenOneChanges) {
    for (int i = 0; i < 3; ++i)
        Tile(50, 50, 0, 2);
    const int cab = Cabinet();
    EXPECT_EQ(s->UpdateGroupedQuantitiesFor(cab), 0);
    EXPECT_EQ(+s->UseObject(0)->quantity, 100);
    EXPECT_EQ(s->UpdateGroupedQuantitiesFor(1), 1);
    EXPECT_EQ(+s->UseObject(0)->quantity, 200);
    EXPECT_EQ(+s->UseObject(1)->quantity, 0);
}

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
    EXPECT_EQ(s->SetObjectQuantity(top, 3, 2, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(+s->UseObject(top)->quantity, 300);
    const int32_t expected[] = {150, 375, 2, -2, 0}; // halves away from zero
    for (size_t k = 0; k < parts.size(); ++k)
        EXPECT_EQ(+s->UseObject(parts[k])->quantity, expected[k]) << k;

    // The same quantity again changes nothing.
    EXPECT_EQ(s->SetObjectQuantity(top, 3, 3, &changed), 1);
    EXPECT_EQ(changed, 0);
    // From 0 the constituents keep theirs (no factor from nothing).
    EXPECT_EQ(s->SetObjectQuantity(top, 2, 0, &changed), 1);
    EXPECT_EQ(+s->UseObject(top)->quantity, 200);
    EXPECT_EQ(+s->UseObject(parts[0])->quantity, 150);
    // The object's stored quantity already says 2, but its constituents change: that is a
    // change the caller must hear of.
    EXPECT_EQ(s->SetObjectQuantity(top, 2, 4, &changed), 1);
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
        EXPECT_EQ(s->SetObjectQuantity(r, c.value, 0, nullptr), 1);
        EXPECT_EQ(+s->UseObject(r)->quantity, c.stored) << c.value;
    }
}

TEST_F(GroupedQuantities, LoweringACountedQuantityDeletesIdenticalObjects) {
    for (int i = 0; i < 4; ++i)
        Cabinet();
    // A copy still to be put goes first, then the highest ranks.
    s->UseObject(1)->state |= kObjToBePut;
    int changed = 0;
    EXPECT_EQ(s->SetObjectQuantity(0, 2, 4, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(s->UseObject(1)->state & kObjDeleted);
    EXPECT_TRUE(s->UseObject(3)->state & kObjDeleted);
    EXPECT_FALSE(s->UseObject(0)->state & kObjDeleted);
    EXPECT_FALSE(s->UseObject(2)->state & kObjDeleted);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        EXPECT_FALSE(s->UseObject(i)->state & kObjWorkMark) << i;
    // A fraction below one object changes nothing.
    EXPECT_EQ(s->SetObjectQuantity(0, 1.5, 2, &changed), 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Deleted(), 2);
}

TEST_F(GroupedQuantities, DeletingCopiesIsOneUndoStepEvenAfterAnEarlierDeletion) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(+s->UseObject(Cabinet())->id);
    // An earlier action deleted the first one: recording the next step may remove it for
    // good, and the edited object then moves down one rank. Its id tells it.
    s->GetAction(4);
    s->MarkObjectDeleted(0);
    int changed = 0;
    EXPECT_EQ(s->SetObjectQuantity(3, 1, 3, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(s->GetActionType(), 4);
    // The two highest of the three left went, the edited one among them.
    EXPECT_EQ(s->GetObjectRankFromId(ids[3]), -1);
    EXPECT_EQ(s->GetObjectRankFromId(ids[2]), -1);
    const int kept = s->GetObjectRankFromId(ids[1]);
    ASSERT_GE(kept, 0);
    EXPECT_FALSE(s->UseObject(kept)->state & kObjDeleted);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        EXPECT_FALSE(s->UseObject(i)->state & kObjWorkMark) << i;
    // Cancelling brings both back.
    EXPECT_EQ(s->CancelAction(), 1);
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
    EXPECT_EQ(s->SetObjectQuantity(0, 1, 2, &changed), 1);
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
    EXPECT_EQ(s->SetObjectQuantity(0, 0.75, 99, &changed), 1); // old quantity not used
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Deleted(), 2);
}

TEST_F(GroupedQuantities, AFlatSurfaceArticleCountsNothing) {
    const int r = Cabinet();
    s->UseObject(r)->priceUnitKind = 38;
    s->UseObject(r)->size = POINT3D{0, 500, 10, 0};
    int changed = -1;
    EXPECT_EQ(s->SetObjectQuantity(r, 5, 1, &changed), 1);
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
    EXPECT_EQ(s->SetObjectQuantity(part, 3, 1, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(s->SetObjectQuantity(7, 3, 1, &changed), 0);
    EXPECT_EQ(s->SetObjectQuantity(top, std::nan(""), 1, &changed), 0);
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
    EXPECT_EQ(s->SetObjectQuantity(r, 1001, 1, &changed), 1);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(s->GetObjectNb(), 1);
    EXPECT_FALSE(s->UseObject(r)->state & kObjWorkMark);
    // Deleting asks nothing.
    for (int i = 0; i < 200; ++i)
        Cabinet();
    EXPECT_EQ(s->SetObjectQuantity(r, 1, 201, &changed), 1);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(Deleted(), 200);
}

TEST_F(GroupedQuantities, CountedObjectPricesComeFromTheirAmount) {
    const int r = AddTestObject(s, 1, 0);
    OBJECT* o = s->UseObject(r);
    o->kind = OBJTYPE_OPEN;
    o->amount = 2392;
    s->vatCoefficients[0] = 1.196;
    s->SetObjectNbPointsFromAmount(o);
    EXPECT_NEAR(+o->price, 20.0, 1e-9);
    EXPECT_NEAR(+o->basePrice, 20.0, 1e-9);
    s->SetObjectNbPointsFromAmount(nullptr); // nothing to do, no crash
}

// A plain catalogue cabinet.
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
        return s->AddObject(&o);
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
    EXPECT_EQ(s->SetObjectQuantity(r, 3, 1, &changed), 1);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(Live(), 3);
    EXPECT_EQ(s->GetActionType(), 2);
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
    EXPECT_EQ(s->CountIdenticalObjects(r), 3);

    // One cancel takes both copies away.
    EXPECT_EQ(s->CancelAction(), 1);
    EXPECT_EQ(Live(), 1);
    EXPECT_FALSE(s->UseObject(r)->state & kObjDeleted);

    // And from 3 back to 1 deletes two.
    EXPECT_EQ(s->SetObjectQuantity(r, 3, 1, &changed), 1);
    ASSERT_EQ(Live(), 3);
    EXPECT_EQ(s->SetObjectQuantity(r, 1, 3, &changed), 1);
    EXPECT_EQ(Live(), 1);
    EXPECT_EQ(s->GetActionType(), 4);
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
    EXPECT_EQ(s->SetObjectQuantity(r, 101, 1, &changed), 1);
    EXPECT_EQ(g_okBoxes, 0);
    EXPECT_EQ(Live(), 101);
    EXPECT_EQ(s->SetObjectQuantity(r, 203, 101, &changed), 1);
    EXPECT_EQ(g_okBoxes, 1);
    EXPECT_EQ(Live(), 203);
    orvex::SetMessageBoxHook(nullptr);
}

} // namespace
