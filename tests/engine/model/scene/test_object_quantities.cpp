// Grouped quantities: stock bars pooled over the objects of one article, packs and surfaces
// carried by the first of identical objects, and the prices of counted objects.
#include "finish_fixture.h"
#include "grouped_quantities_fixture.h"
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

using quantitytest::GroupedQuantities;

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

} // namespace
