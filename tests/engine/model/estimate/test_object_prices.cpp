// Object prices: price unit kinds, coefficients from the supplier list and from like objects,
// unit prices, priced amounts with VAT, discount and rounding, VAT coefficients, price
// keywords, and catalogue points read from the demo catalogue.
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/object_coeff.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/estimate_services_double.h"

#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

// A priced catalogued article in millimetres, coefficients 1, no heading or generic.
OBJECT PricedArticle(double gross = 10.0) {
    // GetObjectPrice tests use the gross price set here as it stands. A test that changes price or
    // a coefficient has to call CalcObjectRefAndBrutPrices before it reads a unit price.
    return PricedTestArticle(gross);
}

// Returns the rank of the stored copy; changes made to the argument's source afterwards do not
// reach the scene.
int AddObject(SCENE* s, OBJECT o) {
    return AppendTestRecord(s, o, 1000);
}

class ObjectPrices : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        SetTestPricing(s, 1.196);
    }
    // Holds the eight outputs in argument order: v[0] and v[1] purchase, v[2] and v[3] cost, v[4]
    // and v[5] reference price without and with VAT, v[6] and v[7] selling price without and with
    // VAT.
    struct Amounts {
        int result;
        double v[8];
    };
    // A quantity of -1 stands for the object's own, and byQuantity 0 asks for unit amounts
    // whatever the quantity. The amounts start at zero, so a test of outputs being cleared has to
    // fill them itself.
    Amounts Price(OBJECT* o, double q, int byQuantity, int withDiscount, int decimals = 2) {
        Amounts a{};
        a.result =
            orvex::GetObjectPrice(s, o, q, &a.v[0], &a.v[1], &a.v[2], &a.v[3], &a.v[4], &a.v[5],
                                  &a.v[6], &a.v[7], decimals, byQuantity, withDiscount);
        return a;
    }
    // Records the events and coefficient lookups of one test; googletest builds a new fixture for
    // each test, so the lists start empty.
    EstimateServicesDouble services;
};

// ---------------------------------------------------------------------------------------
// Price unit kinds

struct UnitKindCase {
    int kind, quantity;
    // Width, depth and height in millimetres; they become size.x, size.y and size.z.
    int32_t w, d, h;
    // Kinds 1 and 5 read this measure and not the three sizes, which are 0 in their rows.
    double value;
    double expectedFactor; // of a price of 1000, before any added hundredths
    // Added in the unit of the price, where 100 is one point: the 4 points of kind 46 are 400.
    double added;
};

TEST_F(ObjectPrices, PriceUnitKindsScaleByTheObjectsSizes) {
    // Rounding goes up, on the measure the kind uses. Kind 2 with quantity 50 takes 1230 to 1250,
    // factor 1.25, and kind 3 with 100 takes 701 to 800. Kinds 40 to 42 round the finished sum to
    // 100: 1010 + 500 = 1510 gives 1.6, 1010 + 2 x 500 = 2010 gives 2.1 and 2 x 1510 = 3020 gives
    // 3.1. Kinds 49 to 51 are the same sums unrounded.
    const UnitKindCase cases[] = {
        {0, 0, 1230, 700, 720, 0, 1.0, 0},
        {44, 0, 1230, 700, 720, 0, 1.3 * 1.85, 0},   // width up to 1300, depth above 650
        {46, 0, 1230, 700, 720, 0, 1.3 * 1.85, 400}, // then 4 points more
        {45, 0, 1200, 950, 720, 0, 1.2 * 2.2, 300},  // depth above 900
        {47, 0, 1201, 620, 720, 0, 1.3 * 1.11, 600}, // above 600
        {48, 0, 600, 600, 720, 0, 0.6, 800},         // 600 is not above 600
        {2, 0, 1230, 700, 720, 0, 1.23, 0},          // quantity 0 counts as 1
        {2, 50, 1230, 700, 720, 0, 1.25, 0},         // up to a multiple of 50
        {3, 100, 1230, 701, 720, 0, 0.8, 0},
        {4, 1, 1230, 700, 720, 0, 0.72, 0},
        {35, 7, 1230, 700, 720, 0, 1.3, 0}, // up to 100 whatever the quantity
        {37, 0, 1230, 700, 720, 0, 0.8, 0},
        {5, 0, 0, 0, 0, 250000, 0.25, 0},  // an area in square steps
        {1, 100, 0, 0, 0, 1234.5, 1.3, 0}, // a length up to whole quantities
        {1, 0, 0, 0, 0, 1234.5, 1.235, 0},
        {6, 0, 1000, 500, 720, 0, 0.5, 0},
        {8, 0, 1000, 500, 720, 0, 0.72, 0},
        {9, 0, 1000, 500, 720, 0, 0.36, 0},
        {10, 0, 1000, 500, 700, 0, 0.49, 0},
        {11, 0, 1000, 500, 700, 0, 0.7, 0},
        {12, 0, 1000, 500, 700, 0, 0.35, 0},
        {39, 0, 1000, 500, 700, 0, 3.0, 0},
        {40, 0, 1010, 500, 700, 0, 1.6, 0},
        {41, 0, 1010, 500, 700, 0, 2.1, 0},
        {42, 0, 1010, 500, 700, 0, 3.1, 0},
        {49, 0, 1010, 500, 700, 0, 1.51, 0},
        {50, 0, 1010, 500, 700, 0, 2.01, 0},
        {51, 0, 1010, 500, 700, 0, 3.02, 0},
        {43, 0, 1000, 500, 2000, 0, 2.0, 0}, // the largest face
        {20, 0, 1000, 500, 700, 0, 3.0, 0},  // the object's count 1
        {23, 0, 1000, 500, 700, 0, 7.0, 0},
        {26, 0, 1000, 500, 700, 0, 3 + 4 + 5 + 7, 0},
        {13, 0, 1000, 500, 700, 0, 3.0, 0}, // outside a computation: the object's
        {53, 0, 1000, 500, 700, 0, 1.0, 0},
        {33, 0, 1000, 500, 700, 0, 1.0, 0},
    };
    for (const UnitKindCase& c : cases) {
        OBJECT o = PricedArticle();
        o.size.x = c.w;
        o.size.y = c.d;
        o.size.z = c.h;
        o.value = c.value;
        // Four different counts tell the kinds apart: kinds 20 and 13 give the first, 3, kind 23
        // the last, 7, and kind 26 their sum, 19.
        const uint8_t counts[4] = {3, 4, 5, 7};
        std::memcpy(o.counts, counts, 4);
        // The running value is 0 here, as these kinds do not scale by it. The tolerance covers the
        // error left by the products of sizes.
        EXPECT_NEAR(orvex::ScalePriceByUnitKind(s, &o, 1000, c.kind, c.quantity, 0),
                    1000 * c.expectedFactor + c.added, 1e-6)
            << "kind " << c.kind << " quantity " << c.quantity;
    }
}

// The price is a share of the running value: 1500 / 10000 x 20000 = 3000. A running value of 0
// gives 0; the price itself is not used instead.
TEST_F(ObjectPrices, RunningKindsTakeTenThousandthsOfTheRunningValue) {
    OBJECT o = PricedArticle();
    EXPECT_NEAR(orvex::ScalePriceByUnitKind(s, &o, 1500, 32, 0, 20000), 3000, 1e-9);
    EXPECT_NEAR(orvex::ScalePriceByUnitKind(s, &o, 1500, 52, 0, 0), 0, 1e-9);
}

TEST_F(ObjectPrices, CentimetreObjectsScaleToMetres) {
    OBJECT o = PricedArticle();
    o.unit = 0xFF; // no such unit: millimetres per step over a thousand
    // With an unknown unit the factor to metres is mmPerUnit / 1000, so 123 steps of 10 mm are
    // 1.23 m.
    o.mmPerUnit = 10.0;
    o.size.x = 123; // 1230 mm
    o.size.y = 70;
    EXPECT_NEAR(orvex::ScalePriceByUnitKind(s, &o, 1000, 2, 0, 0), 1230, 1e-6);
    // The rounding to 100 counts steps, not millimetres: 123 goes up to 200 steps, which are 2 m.
    // In millimetres 1230 would have gone to 1300.
    EXPECT_NEAR(orvex::ScalePriceByUnitKind(s, &o, 1000, 35, 0, 0), 2000, 1e-6); // 200 steps
}

// ---------------------------------------------------------------------------------------
// Amounts

struct AmountCase {
    const char* name;
    bool roundWithVAT;
    // Goes into adjust[2], the selling discount. The flags beside it say whether it is a
    // percentage or an amount, and whether it changes the base or replaces it.
    double discount;
    uint16_t discountFlags;
    int byQuantity, withDiscount;
    // Expected selling totals, or unit prices when byQuantity is 0.
    double sellExcl, sellIncl;
};

// Quantities are in hundredths, so 250 is 2.5 and 10 x 2.5 = 25. An amount changes the unit price:
// (10 + 5) x 2.5 = 37.5, or 50 x 2.5 = 125 when it replaces. A percentage that replaces is a share
// of the base: 50 % of 10 is 5, times 2.5 is 12.5. With VAT-inclusive rounding and -10 %, 11.96 x
// 2.5 = 29.90 less a tenth is 26.91; a discounted unit price rounded to 10.76 would give 26.90.
TEST_F(ObjectPrices, AmountsWithVATDiscountAndRounding) {
    const AmountCase cases[] = {
        {"by quantity", false, 0, 0, 1, 0, 25.00, 29.90},
        {"by quantity, VAT-inclusive rounding", true, 0, 0, 1, 0, 25.00, 29.90},
        {"unit", false, 0, 0, 0, 0, 10.00, 11.96},
        {"discount -10 percent", false, -10, 0, 1, 1, 22.50, 22.50 * 1.196},
        {"discount -10 percent, VAT-inclusive rounding", true, -10, 0, 1, 1, 26.91 / 1.196, 26.91},
        {"discount not asked for", false, -10, 0, 1, 0, 25.00, 29.90},
        {"unit base replaced", false, 50, kAdjustAmount | kAdjustReplaces, 1, 1, 125.00, 149.50},
        {"amount added to the base", false, 5, kAdjustAmount, 1, 1, 37.50, 44.85},
        {"percent of the base", false, 50, kAdjustReplaces, 1, 1, 12.50, 14.95},
        {"percent of the base, unit", false, 50, kAdjustReplaces, 0, 1, 5.00, 5.98},
    };
    for (const AmountCase& c : cases) {
        OBJECT o = PricedArticle(10.0);
        o.quantity = 250;
        o.adjust[2] = c.discount;
        o.adjustFlags[2] = c.discountFlags;
        // The option decides which of the two forms is rounded, so it has to be set before the
        // price is asked for.
        s->options1 = c.roundWithVAT ? kSceneRoundWithVAT : 0;
        const Amounts a = Price(&o, -1, c.byQuantity, c.withDiscount);
        EXPECT_EQ(+a.result, 1) << c.name;
        EXPECT_NEAR(+a.v[6], c.sellExcl, 1e-9) << c.name;
        EXPECT_NEAR(+a.v[7], c.sellIncl, 1e-9) << c.name;
    }
}

// The order shows in the cents. Rounding the total alone would give 35.89 with VAT (11.9648 x 3 =
// 35.8944) and 30.01 without (30.012), where rounding the unit price first gives 35.88 and 30.00.
TEST_F(ObjectPrices, RoundingRoundsTheUnitPriceThenTheTotal) {
    OBJECT o = PricedArticle(10.004);
    o.quantity = 300;
    s->options1 = kSceneRoundWithVAT;
    // 10.004 x 1.196 = 11.9648 -> 11.96, times 3 = 35.88
    Amounts a = Price(&o, -1, 1, 0);
    EXPECT_NEAR(+a.v[7], 35.88, 1e-9);
    s->options1 = 0;
    a = Price(&o, -1, 1, 0);
    EXPECT_NEAR(+a.v[6], 30.00, 1e-9); // 10.00 x 3
    // With three decimals 10.004 is already round, so the total keeps its 0.012.
    a = Price(&o, -1, 1, 0, 3);
    EXPECT_NEAR(+a.v[6], 30.012, 1e-9);
}

// The quantity argument counts whole units, unlike the object's own field in hundredths: 3 times
// the unit prices 4, 3, 5, 6 and 12 gives 12, 9, 15, 18 and 36.
TEST_F(ObjectPrices, TotalsFollowTheQuantityArgument) {
    OBJECT o = PricedArticle(10.0);
    o.purchasePrice[0] = 4;
    o.purchasePrice[1] = 3;
    o.costPrice[0] = 5;
    o.costPrice[1] = 6;
    o.refPrice = 12;
    o.generic = 0; // keeps its own reference price
    o.quantity = 200;
    Amounts a = Price(&o, 3, 1, 0);
    EXPECT_DOUBLE_EQ(+a.v[0], 12);
    EXPECT_DOUBLE_EQ(+a.v[1], 9);
    EXPECT_DOUBLE_EQ(+a.v[2], 15);
    EXPECT_DOUBLE_EQ(+a.v[3], 18);
    EXPECT_DOUBLE_EQ(+a.v[4], 36);
    EXPECT_NEAR(+a.v[5], 36 * 1.196, 1e-9);
    a = Price(&o, -1, 1, 0); // the object's own 2
    EXPECT_DOUBLE_EQ(+a.v[0], 8);
    // Unit amounts are asked for, so the 3 is passed over and the plain 4 and 12 come back.
    a = Price(&o, 3, 0, 0);
    EXPECT_DOUBLE_EQ(+a.v[0], 4);
    EXPECT_DOUBLE_EQ(+a.v[4], 12);
}

TEST_F(ObjectPrices, ReferenceAmountsBecomeSellingAmounts) {
    struct Case {
        int16_t generic;
        uint8_t topic;
        double points, basePoints, bottom;
        bool replaced;
    };
    const Case cases[] = {
        {-1, 5, 10, 0, 1.0, true},  // no generic, topic type 3
        {-1, 0, 10, 0, 1.0, false}, // no generic, topic type 1
        {0, 5, 10, 0, 1.0, false},  // a generic, one point value missing
        {0, 5, 10, 8, 1.0, true},   // a generic, both points and bottom 1.0
        {0, 5, 10, 8, 1.2, false},
    };
    for (const Case& c : cases) {
        OBJECT o = PricedArticle(10.0);
        o.generic = c.generic;
        o.topic = c.topic;
        o.price = c.points;
        o.basePrice = c.basePoints;
        o.bottomCoef = c.bottom;
        // A reference of 7 beside a gross price of 10 shows which of the two was returned.
        o.refPrice = 7.0;
        const Amounts a = Price(&o, 1, 1, 0);
        EXPECT_NEAR(+a.v[4], c.replaced ? 10.0 : 7.0, 1e-9)
            << "generic " << c.generic << " topic " << int(c.topic);
    }
}

// Any one of these marks is enough to bring the result to 0 and clear all eight outputs, so a
// caller that adds amounts up may skip looking at the result.
TEST_F(ObjectPrices, ObjectsWithoutAmountsGiveZeroes) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*change)(OBJECT*);
    };
    const Case cases[] = {
        {"not priced", [](OBJECT* o) { o->blockFlags = 0; }},
        {"no catalogue price", [](OBJECT* o) { o->price = -1; }},
        {"deleted", [](OBJECT* o) { o->state |= kObjDeleted; }},
        {"removed", [](OBJECT* o) { o->state |= kObjRemovedByChoice; }},
        {"absent through its parent", [](OBJECT* o) { o->state |= kObjAbsentThroughParent; }},
        {"typed constituent", [](OBJECT* o) { o->state |= kObjTypedConstituent; }},
        {"absent", [](OBJECT* o) { o->flags2 |= kObj2Absent; }},
        {"absent under", [](OBJECT* o) { o->flags2 |= kObj2AbsentUnder; }},
        {"constituent absent", [](OBJECT* o) { o->flags2 |= kObj2SomeConstituentAbsent; }},
    };
    for (const Case& c : cases) {
        OBJECT o = PricedArticle(10.0);
        // A purchase price other than 0, so that a zero in the purchase outputs comes from the
        // rule and not from the article.
        o.purchasePrice[0] = 3;
        c.change(&o);
        Amounts a;
        // Filled with 99 beforehand, because an output left untouched would otherwise pass for a
        // cleared one.
        for (double& v : a.v)
            v = 99;
        a.result = orvex::GetObjectPrice(s, &o, 1, &a.v[0], &a.v[1], &a.v[2], &a.v[3], &a.v[4],
                                         &a.v[5], &a.v[6], &a.v[7], 2, 1, 1);
        EXPECT_EQ(+a.result, 0) << c.name;
        for (double v : a.v)
            EXPECT_EQ(v, 0) << c.name;
    }
    OBJECT o = PricedArticle(10.0);
    EXPECT_EQ(orvex::GetObjectPrice(s, &o, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 2, 1, 1),
              1); // every out may be left out
}

// The parent's own gross price of 100 is left out of the sum. Each part counts with its own
// quantity of 200 hundredths: 10 x 2 + 20 x 2 = 60, although a quantity of 7 and unit amounts were
// asked for.
TEST_F(ObjectPrices, AmountsFromConstituentsAreTheirSums) {
    OBJECT parent = PricedArticle(100.0);
    parent.blockFlags4 = kObjBlock4AmountsFromConstituents;
    parent.state |= kObjHasConstituents;
    const int p = AddObject(s, parent);
    for (int i = 0; i < 2; ++i) {
        OBJECT part = PricedArticle(10.0 * (i + 1));
        part.state |= kObjComponent;
        part.compType = 1;
        part.parent = p;
        part.quantity = 200;
        AddObject(s, part);
    }
    double sell = 0, incl = 0;
    // quantity and by-quantity arguments are not used: each part by its own quantity
    EXPECT_EQ(+orvex::GetObjectPriceByRank(s, p, 7, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, &sell, &incl, 2, 0, 0),
              1);
    EXPECT_NEAR(sell, 20 + 40, 1e-9);
    // Asked for directly, the first part does follow the arguments: 10 x 3 = 30.
    EXPECT_EQ(orvex::GetObjectPriceByRank(s, p + 1, 3, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, &sell, nullptr, 2, 1, 0),
              1);
    EXPECT_NEAR(sell, 30, 1e-9);
    EXPECT_EQ(+orvex::GetObjectPriceByRank(s, 99, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, &sell, nullptr, 2, 1, 0),
              0);
    // An unknown rank also clears the output, which still held the 30 of the call before.
    EXPECT_EQ(sell, 0);
}

// ---------------------------------------------------------------------------------------
// VAT coefficients

TEST_F(ObjectPrices, VATFromTheHeadingThenTheSceneThenTheDefault) {
    // The third heading coefficient is 0, which counts as not set and sends the lookup on to the
    // scene.
    HEADING h;
    std::memset(&h, 0, sizeof h);
    const double vat[3] = {1.055, 1.1, 0};
    // Copied as bytes at the field's offset, so no pointer to double into the record is needed.
    std::memcpy(reinterpret_cast<char*>(&h) + offsetof(HEADING, vat), vat, sizeof vat);
    ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
    s->vatCoefficients[0] = 1.2;
    s->vatCoefficients[1] = 1.07;
    s->vatCoefficients[2] = 0;
    OBJECT o = PricedArticle();
    o.heading = 0;
    // The VAT type is the index into both lists, the heading's and then the scene's: type 1 finds
    // 1.1 in the heading.
    s->vatType = 1;
    EXPECT_DOUBLE_EQ(orvex::GetObjectHeadingVATCoeff(s, &o), 1.1);
    s->vatType = 2; // the heading's is 0, so is the scene's
    EXPECT_DOUBLE_EQ(orvex::GetObjectHeadingVATCoeff(s, &o), 1.196);
    // A heading rank past the list is treated as no heading, and the scene's coefficient of the
    // same type, 1.07, is taken.
    o.heading = 5; // outside the list
    s->vatType = 1;
    EXPECT_DOUBLE_EQ(orvex::GetObjectHeadingVATCoeff(s, &o), 1.07);
    // an open line always takes the scene's first
    OBJECT line = PricedArticle();
    // The line has a valid heading and the VAT type is 1, which would give 1.1 for an article. Its
    // kind passes over both.
    line.kind = OBJTYPE_OPEN;
    line.amount = 500;
    line.heading = 0;
    EXPECT_DOUBLE_EQ(orvex::GetObjectHeadingVATCoeff(s, &line), 1.2);
    // catalogued objects price on the heading's first coefficient
    o.heading = 0;
    EXPECT_DOUBLE_EQ(orvex::GetObjectCatalogVATCoeff(s, &o), 1.055);
    o.heading = -1;
    EXPECT_DOUBLE_EQ(orvex::GetObjectCatalogVATCoeff(s, &o), 1.2);
    // Clearing the state takes away the catalogue mark, so the VAT type counts again: type 1
    // without heading is 1.07.
    o.state = 0; // without catalogue: as the heading's
    EXPECT_DOUBLE_EQ(orvex::GetObjectCatalogVATCoeff(s, &o), 1.07);
}

// A damaged file's heading (or scene) can hold a VAT coefficient that is none: a unit priced
// with VAT dropped under such a heading came out at -7e-245. Such a coefficient gives way to
// the scene's, and a scene's that is none to the default.
TEST_F(ObjectPrices, AVATCoefficientThatIsNoneGivesWayToTheScenesThenTheDefault) {
    // A comparison with 0 would catch none of these. The tiny value is positive and finite, the
    // large one is finite too, and a NaN answers false to every ordered comparison, so the check
    // has to accept a range and not refuse single values.
    const double none[] = {-4.11125e246,
                           4.11125e246,
                           -1.196,
                           1e-300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
    for (const double bad : none) {
        SCOPED_TRACE(bad);
        // The heading under test has to be at rank 0, where the object and GetHeadingVATCoeff look
        // for it.
        s->UseMember(kMemberHeadings)->Clear();
        HEADING h;
        std::memset(&h, 0, sizeof h);
        const double vat[3] = {bad, bad, bad};
        std::memcpy(reinterpret_cast<char*>(&h) + offsetof(HEADING, vat), vat, sizeof vat);
        ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
        s->vatCoefficients[0] = 1.2;
        s->vatCoefficients[1] = 1.07;
        s->vatCoefficients[2] = 1.055;
        // Catalogue prices take the scene's first coefficient, 1.2, and the heading's lookup takes
        // the one of type 1, 1.07. Different values show which way was followed.
        s->vatType = 1;
        OBJECT o = PricedArticle();
        o.heading = 0;
        EXPECT_DOUBLE_EQ(orvex::GetObjectCatalogVATCoeff(s, &o), 1.2);
        EXPECT_DOUBLE_EQ(orvex::GetObjectHeadingVATCoeff(s, &o), 1.07);
        EXPECT_DOUBLE_EQ(orvex::GetHeadingVATCoeff(s, 0), 1.07) << "the estimate's heading";
        o.blockFlags |= kObjBlockPricesWithVAT;
        // 120 / 1.2 = 100 is the purchase price, and the gross price goes back to 100 x 1.2 = 120.
        // Both directions need the same coefficient for the listed price to return.
        o.price = 120;
        orvex::CalcObjectRefAndBrutPrices(s, &o);
        EXPECT_NEAR(+o.grossPrice, 120, 1e-9) << "100 before VAT, at the scene's 1.2";
        EXPECT_NEAR(+o.purchasePrice[0], 100, 1e-9);

        // Both the first coefficient and that of VAT type 1 are spoiled, since the two lookups
        // read different ones. The default then answers for both.
        s->vatCoefficients[0] = s->vatCoefficients[1] = bad;
        EXPECT_DOUBLE_EQ(orvex::GetObjectCatalogVATCoeff(s, &o), 1.196);
        EXPECT_DOUBLE_EQ(orvex::GetObjectHeadingVATCoeff(s, &o), 1.196);
        EXPECT_DOUBLE_EQ(orvex::GetHeadingVATCoeff(s, 0), 1.196);
    }
    s->UseMember(kMemberHeadings)->Clear();
}

// ---------------------------------------------------------------------------------------
// Unit prices

TEST_F(ObjectPrices, SceneSalesCoefficientForTopicTypeOneOnly) {
    s->salesCoefficient = 1.2;
    // With this option the coefficient of 1.2 applies to topic type 1 alone: 10 becomes 12 for the
    // kitchen object and stays 10 for the other.
    s->options1 = kSceneSalesCoefTopic1Only;
    OBJECT kitchen = PricedArticle(), other = PricedArticle();
    kitchen.topic = 0; // topic type 1
    other.topic = 5;   // topic type 3
    kitchen.price = other.price = 10;
    orvex::CalcObjectRefAndBrutPrices(s, &kitchen);
    orvex::CalcObjectRefAndBrutPrices(s, &other);
    EXPECT_NEAR(+kitchen.grossPrice, 12.0, 1e-9);
    EXPECT_NEAR(+other.grossPrice, 10.0, 1e-9);
    s->options1 = 0; // every object then
    orvex::CalcObjectRefAndBrutPrices(s, &other);
    EXPECT_NEAR(+other.grossPrice, 12.0, 1e-9);
    // The rate divides the price: 10 x 1.2 / 2 = 6.
    s->currencyRate = 2.0;
    orvex::CalcObjectRefAndBrutPrices(s, &other);
    EXPECT_NEAR(+other.grossPrice, 6.0, 1e-9);
    // A rate of 0 is taken as no conversion, so the price is 12 again.
    s->currencyRate = 0; // no division by zero
    orvex::CalcObjectRefAndBrutPrices(s, &other);
    EXPECT_NEAR(+other.grossPrice, 12.0, 1e-9);
}

// Three kinds of price part from the same 100 points x 2: selling prices by their sales
// coefficients, purchase prices before and after the purchase coefficient, and cost prices.
TEST_F(ObjectPrices, UnitPricesFromPointsCoefficientsAndSupplements) {
    OBJECT o = PricedArticle();
    o.price = 100;
    o.pointValue = 2;
    o.purchaseCoef = 0.5;
    o.bottomCoef = 1.5;
    o.defaultCoef = 3;
    o.adjust[0] = 10; // +10 % before the coefficients
    o.adjust[1] = 4;  // +4 as an amount, cost only
    o.adjustFlags[1] = kAdjustAmount;
    double out[2] = {};
    EXPECT_EQ(orvex::CalcObjectRefAndBrutPrices(s, &o, out), 1);
    // x = 200, +10 % = 220, +4 = 224
    EXPECT_NEAR(+o.refPrice, 224 * 1.5, 1e-9);
    EXPECT_NEAR(+o.grossPrice, 224 * 3, 1e-9);
    EXPECT_NEAR(+o.purchasePrice[0], 220, 1e-9);
    EXPECT_NEAR(+o.purchasePrice[1], 110, 1e-9);
    // The amount of 4 stays out of the purchase prices and is added to cost after the purchase
    // coefficient: 220 x 0.5 = 110, then 110 + 4 = 114.
    EXPECT_NEAR(+o.costPrice[0], 224, 1e-9);
    EXPECT_NEAR(+o.costPrice[1], 114, 1e-9);
    // The optional array receives the two purchase prices, the same values as in the object.
    EXPECT_NEAR(out[0], 220, 1e-9);
    EXPECT_NEAR(out[1], 110, 1e-9);

    // The first flag leaves the purchase price at 220 instead of halving it. The second takes the
    // 10 % out of the selling prices, 200 + 4 = 204, while the purchase side keeps it.
    o.flags2 |= kObj2NoPurchaseCoef | kObj2SkipSupplement0;
    orvex::CalcObjectRefAndBrutPrices(s, &o, out);
    EXPECT_NEAR(+o.grossPrice, 204 * 3, 1e-9); // supplement 0 skipped in the selling prices
    EXPECT_NEAR(+o.purchasePrice[1], 220, 1e-9);

    o = PricedArticle();
    o.price = -1;
    // Left-over prices are planted first: a price of -1 means no catalogue price, and the
    // computation has to clear what an earlier one stored.
    o.purchasePrice[0] = o.costPrice[1] = o.grossPrice = 5;
    orvex::CalcObjectRefAndBrutPrices(s, &o);
    EXPECT_EQ(+o.grossPrice, 0);
    EXPECT_EQ(+o.purchasePrice[0], 0);
    EXPECT_EQ(+o.costPrice[1], 0);
}

// The supplement is added to the purchase price, not to the list price. Added before the
// coefficient it would give (100 + 10) x 0.5 = 55 instead of 60.
TEST_F(ObjectPrices, PurchaseCoefficientFirstAndTwoPrices) {
    OBJECT o = PricedArticle();
    o.blockFlags |= kObjBlockPurchaseFirst;
    o.price = 100;
    o.purchaseCoef = 0.5;
    o.defaultCoef = 2;
    o.adjust[0] = 10;
    o.adjustFlags[0] = kAdjustAmount;
    orvex::CalcObjectRefAndBrutPrices(s, &o);
    // 100 x 0.5 = 50, +10 = 60, back over 0.5 = 120
    EXPECT_NEAR(+o.grossPrice, 240, 1e-9);
    EXPECT_NEAR(+o.purchasePrice[0], 60, 1e-9);
    // The purchase coefficient is already in the 60, so the two purchase prices are equal and it
    // is not applied a second time.
    EXPECT_NEAR(+o.purchasePrice[1], 60, 1e-9);

    // a base price: the gross price is the catalogue's own price with the supplements
    o = PricedArticle();
    o.price = 150;
    o.basePrice = 100;
    o.pointValue = 2;
    o.defaultCoef = 3;
    o.bottomCoef = 1;
    orvex::CalcObjectRefAndBrutPrices(s, &o);
    // The reference price starts from the base points, 100 x 2 x 1 = 200. The gross price stays at
    // the listed 150: neither the point value nor the default coefficient of 3 touches it.
    EXPECT_NEAR(+o.refPrice, 200, 1e-9);
    EXPECT_NEAR(+o.grossPrice, 150, 1e-9);
}

TEST_F(ObjectPrices, CataloguePricesWithVAT) {
    OBJECT o = PricedArticle();
    o.blockFlags |= kObjBlockPricesWithVAT;
    // 119.6 is 100 with VAT at 1.196, which makes the two forms easy to tell apart.
    o.price = 119.6;
    orvex::CalcObjectRefAndBrutPrices(s, &o);
    // divided by the VAT for the computation, multiplied back for coefficients without VAT
    EXPECT_NEAR(+o.grossPrice, 119.6, 1e-9);
    EXPECT_NEAR(+o.purchasePrice[0], 100, 1e-9);
    o.flags2 |= kObj2CoefsWithVAT; // coefficients on prices with VAT: exclusive of VAT
    orvex::CalcObjectRefAndBrutPrices(s, &o);
    EXPECT_NEAR(+o.grossPrice, 100, 1e-9);
}

// The loose object has an id but is not in the scene's list, so its prices are computed without an
// event. The same call on a stored object sends exactly one.
TEST_F(ObjectPrices, PriceEventsReachThePluginsOnlyForSceneObjects) {
    OBJECT loose = PricedArticle();
    loose.id = 77;
    orvex::CalcObjectRefAndBrutPrices(s, &loose);
    EXPECT_TRUE(services.events.empty());
    const int r = AddObject(s, PricedArticle());
    orvex::CalcObjectRefAndBrutPrices(s, s->UseObject(r));
    // Stops on a wrong count, because the checks below index the first event.
    ASSERT_EQ(services.events.size(), 1u);
    EXPECT_EQ(+services.events[0].event, kEventObjectGrossSellingPrice);
    EXPECT_EQ(services.events[0].name, "OnObjectGrossSellingPrice");
    EXPECT_EQ(+services.events[0].objectId, +s->UseObject(r)->id);
}

// ---------------------------------------------------------------------------------------
// Coefficients

class ObjectCoefficients : public ObjectPrices {
  protected:
    void SetUp() override {
        ObjectPrices::SetUp();
        // The scene needs a supplier list that is not null for the records to be looked up. This
        // address only fills that place and must never be read as a list: the records come from
        // the services double.
        s->SetConfig(nullptr, nullptr, reinterpret_cast<SUPLIST*>(&marker_));
    }
    void TearDown() override {
        // Taken out before the scene is torn down, so that the scene does not hold a pointer to a
        // member of this fixture.
        s->SetConfig(nullptr, nullptr, nullptr);
        ObjectPrices::TearDown();
    }
    int marker_ = 0;
};

// The record's four values go to the object as they are, along with its VAT mark; the article's
// own flags ask for no VAT. The user's mark stays clear, since nobody typed these coefficients.
TEST_F(ObjectCoefficients, RecordOfTheSupplierList) {
    services.AddRecord("MB1P060", EstimateServicesDouble::Record(2.0f, 1.35f, 1.5f, 2.5f), 1);
    OBJECT o = PricedArticle();
    o.family = 4;
    const int r = AddObject(s, o);
    OBJECT* p = s->UseObject(r);
    orvex::UpdateObjectCoefficients(s, p);
    EXPECT_NEAR(+p->pointValue, 2.0, 1e-9);
    // 1.35f is about 1.3500000238 as a double. A tolerance of 1e-9 therefore requires the
    // coefficient to be brought back to its decimal value when it is stored.
    EXPECT_NEAR(+p->purchaseCoef, 1.35, 1e-9);
    EXPECT_NEAR(+p->bottomCoef, 1.5, 1e-9);
    EXPECT_NEAR(+p->defaultCoef, 2.5, 1e-9);
    EXPECT_TRUE(p->flags2 & kObj2CoefsWithVAT);
    EXPECT_FALSE(p->flags2 & kObj2CoefsByUser);
    ASSERT_FALSE(services.lookups.empty());
    EXPECT_EQ(services.lookups[0].catalog, "DEMO");
    EXPECT_EQ(+services.lookups[0].family, 4);
    // An article without a chosen model is looked up with -1.
    EXPECT_EQ(+services.lookups[0].modelChoice, -1);
}

// One number can carry two coefficients. Above 50 the whole part is the purchase coefficient in
// thousandths, and the fraction is a factor for articles whose suffix is exactly B: 1350.6 gives
// 1.35, and for a B article 1.35 x 0.6 = 0.81 with sales x 0.6. From above 1 up to 50, a B article
// takes the fraction alone: 1.25 gives 0.25.
TEST_F(ObjectCoefficients, CodedPurchaseCoefficients) {
    struct Case {
        const char* reference;
        float coefficient;
        double purchase, salesFactor;
    };
    const Case cases[] = {
        {"MB1P060_B", 1350.6f, 0.81, 0.6}, // 1.35 x 0.6
        {"MB1P060", 1350.6f, 1.35, 1.0},
        {"MB1P060_B", 1.25f, 0.25, 0.25}, // a B article above 1
        {"MB1P060_B", 0.8f, 0.8, 1.0},
        {"MB1P060_B", 1.0f, 1.0, 1.0},     // exactly 1 is not above 1
        {"MB1P060_BX", 1.25f, 1.25, 1.0},  // not exactly "B"
        {"MB1P060", 50.0f, 50.0, 1.0},     // not above 50
        {"MB1P060", 50.5f, 0.05, 1.0},     // thousandths of the whole part
        {"MB1P060_B", 2500.5f, 1.25, 0.5}, // 2.5 x 0.5
    };
    for (const Case& c : cases) {
        // A double of its own for each case, so that the record of an earlier case with the same
        // reference cannot answer.
        EstimateServicesDouble local;
        local.AddRecord(c.reference, EstimateServicesDouble::Record(1.0f, c.coefficient, 2, 3));
        OBJECT o = PricedArticle();
        // Cleared first, so that nothing of the default reference remains behind a shorter one.
        std::memset(o.reference, 0, sizeof o.reference);
        std::memcpy(o.reference, c.reference, std::strlen(c.reference));
        OBJCOEFFS k{};
        ASSERT_EQ(orvex::FindObjectCoefficients(s, &o, &k), 1) << c.reference;
        // The tolerance is wide because a float holds 1350.6 as about 1350.59998, and that error
        // passes into the fraction.
        EXPECT_NEAR(+k.purchase, c.purchase, 1e-4) << c.reference << " " << c.coefficient;
        EXPECT_NEAR(+k.bottomSales, 2 * c.salesFactor, 1e-4) << c.reference;
        EXPECT_NEAR(+k.defaultSales, 3 * c.salesFactor, 1e-4) << c.reference;
    }
}

// Two conditions have to hold: the time lies in the period 1000 to 2000 and the scene's promotion
// range lies inside 5 to 10. The bounds belong to both, so 1000, 2000 and the range 5 to 10 itself
// still apply, while 999, 4 or 11 do not.
TEST_F(ObjectCoefficients, PromotionInsideItsWindowAndPeriod) {
    SUPCOEFF r = EstimateServicesDouble::Record(1, 1.5f, 2, 3);
    r.validFrom = 1000;
    r.validTo = 2000;
    r.windowLow = 5;
    r.windowHigh = 10;
    // The percentage is what remains, not what is taken off: 90 multiplies by 0.9, so a purchase
    // coefficient of 1.5 becomes 1.35.
    r.percentage = 90;
    services.AddRecord("MB1P060", r);
    s->promotion[0] = 6;
    s->promotion[1] = 9;
    struct Case {
        int64_t now;
        int32_t low, high;
        bool applies;
    };
    const Case cases[] = {{1000, 6, 9, true},  {2000, 6, 9, true},  {999, 6, 9, false},
                          {2001, 6, 9, false}, {1500, 4, 9, false}, {1500, 6, 11, false},
                          {1500, 5, 10, true}};
    for (const Case& c : cases) {
        services.SetNow(c.now);
        s->promotion[0] = c.low;
        s->promotion[1] = c.high;
        OBJECT o = PricedArticle();
        OBJCOEFFS k{};
        ASSERT_EQ(orvex::FindObjectCoefficients(s, &o, &k), 1);
        const double f = c.applies ? 0.9 : 1.0;
        EXPECT_NEAR(+k.purchase, 1.5 * f, 1e-5) << c.now << " " << c.low << " " << c.high;
        EXPECT_NEAR(+k.bottomSales, 2 * f, 1e-5);
        EXPECT_NEAR(+k.defaultSales, 3 * f, 1e-5);
        // The promotion works on the three coefficients; the point value stays as it is.
        EXPECT_NEAR(+k.pointValue, 1, 1e-9);
    }
}

TEST_F(ObjectCoefficients, RecordWithoutPercentageHasNoPromotion) {
    SUPCOEFF r = EstimateServicesDouble::Record(1, 1.5f, 2, 3);
    // The clock falls exactly in this one-second period. Without the rule, a missing percentage
    // would multiply the coefficients by 0.
    r.validFrom = r.validTo = 1000; // a new record: its creation second
    services.AddRecord("MB1P060", r);
    services.SetNow(1000);
    OBJECT o = PricedArticle();
    OBJCOEFFS k{};
    ASSERT_EQ(orvex::FindObjectCoefficients(s, &o, &k), 1);
    EXPECT_NEAR(+k.purchase, 1.5, 1e-6);
    EXPECT_NEAR(+k.defaultSales, 3, 1e-6);
}

// A point value this close to 0 would wipe out the prices, so it is stored as 1. The 5 the object
// had before is not kept either.
TEST_F(ObjectCoefficients, TinyPointValueBecomesOne) {
    services.AddRecord("MB1P060", EstimateServicesDouble::Record(0.0000001f, 1, 1, 1));
    OBJECT o = PricedArticle();
    o.pointValue = 5;
    orvex::UpdateObjectCoefficients(s, &o);
    EXPECT_EQ(+o.pointValue, 1.0);
}

TEST_F(ObjectCoefficients, LikeObjectsWithUserCoefficients) {
    OBJECT typed = PricedArticle();
    typed.generic = 2;
    // The user's mark is what makes this object a source for others; its VAT mark travels with the
    // coefficients.
    typed.flags2 |= kObj2CoefsByUser | kObj2CoefsWithVAT;
    typed.pointValue = 3;
    typed.purchaseCoef = 0.4;
    typed.bottomCoef = 1.7;
    typed.defaultCoef = 2.2;
    OBJECT deleted = typed;
    deleted.state |= kObjDeleted;
    // A different point value betrays the deleted object if it is taken: 9 in place of the
    // expected 3.
    deleted.pointValue = 9;
    AddObject(s, typed);
    AddObject(s, deleted); // searched first (from the last), but deleted
    OBJECT mine = PricedArticle();
    mine.generic = 2;
    OBJCOEFFS k{};
    ASSERT_EQ(orvex::FindObjectCoefficients(s, &mine, &k), 1);
    EXPECT_EQ(+k.pointValue, 3);
    EXPECT_EQ(+k.defaultSales, 2.2);
    EXPECT_EQ(+k.flags, kCoeffsByUser | kCoeffsWithVAT);
    mine.generic = 3; // another generic
    EXPECT_EQ(orvex::FindObjectCoefficients(s, &mine, &k), 0);
    // without generics: the catalogue name, letter case ignored
    s->UseObject(0)->generic = -1;
    mine.generic = -1;
    std::memcpy(mine.catalog, "demo", 4);
    EXPECT_EQ(orvex::FindObjectCoefficients(s, &mine, &k), 1);
    std::memcpy(mine.catalog, "DEMX", 4);
    EXPECT_EQ(orvex::FindObjectCoefficients(s, &mine, &k), 0);
}

TEST_F(ObjectCoefficients, NoneFoundGivesOnesAndTheCataloguesVAT) {
    // No supplier list and no like object in the scene, so both sources of coefficients are empty.
    s->SetConfig(nullptr, nullptr, nullptr);
    OBJECT o = PricedArticle();
    // Values other than 1, so that the ones below have to come from the update and not from the
    // article.
    o.pointValue = 4;
    o.purchaseCoef = o.bottomCoef = o.defaultCoef = 3;
    o.flags2 |= kObj2CoefsByUser;
    orvex::UpdateObjectCoefficients(s, &o);
    EXPECT_EQ(+o.pointValue, 1.0);
    EXPECT_EQ(+o.purchaseCoef, 1.0);
    EXPECT_EQ(+o.bottomCoef, 1.0);
    EXPECT_EQ(+o.defaultCoef, 1.0);
    EXPECT_FALSE(o.flags2 & kObj2CoefsWithVAT);
    o.blockFlags |= kObjBlockPricesWithVAT;
    orvex::UpdateObjectCoefficients(s, &o);
    EXPECT_TRUE(o.flags2 & kObj2CoefsWithVAT);
    // Base points change the outcome although the prices still include VAT: the mark set just
    // before is taken away again.
    o.basePrice = 3; // only without base price points
    orvex::UpdateObjectCoefficients(s, &o);
    EXPECT_FALSE(o.flags2 & kObj2CoefsWithVAT);
}

// ---------------------------------------------------------------------------------------
// Price keywords

TEST_F(ObjectPrices, PriceKeywords) {
    OBJECT o = PricedArticle(10.0);
    // The points keywords divide this price by the point value: 4.5 / 1.5 = 3 per unit, 6 for two.
    o.purchasePrice[1] = 4.5;
    o.pointValue = 1.5;
    o.costPrice[1] = 6.25;
    o.quantity = 200;
    // The discount reaches the selling keywords, 10 less 10 % = 9 and 18 for two, with VAT 21.528
    // shown as 21,53. The gross keywords keep 10 and 11,96.
    o.adjust[2] = -10;
    const int r = AddObject(s, o);
    struct Case {
        int id;
        double quantity;
        const char* text;
    };
    const Case cases[] = {
        // written as amounts are shown: decimal comma, no trailing zeros
        {kKwPurchaseUnitPoints, 2, "3"},
        {kKwPurchaseTotalPoints, 2, "6"},
        {kKwPurchaseUnit, 2, "4,5"},
        {kKwPurchaseTotal, 2, "9"},
        {kKwCostUnit, 2, "6,25"},
        {kKwCostTotal, 2, "12,5"},
        {kKwGrossSellingUnitVATExcl, 2, "10"},
        {kKwGrossSellingUnitVATIncl, 2, "11,96"},
        {kKwSellingUnitVATExcl, 2, "9"},
        {kKwSellingTotalVATExcl, 2, "18"},
        {kKwSellingTotalVATIncl, 2, "21,53"},
        {kKwRefSellingUnitVATExcl, 2, "10"},
        {4399, 2, ""},
        {kKwEcoPartVATIncl, 2, ""},
    };
    for (const Case& c : cases) {
        // Text is left in the buffer on purpose: an unknown keyword, or an eco part without a line
        // to read, has to empty it.
        char text[64] = "junk";
        orvex::GetObjectPriceFromKeyWord(s, text, c.id, 2, r, c.quantity);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    char small[4] = "xyz";
    // The last argument is the buffer size with the terminator. "12,5" needs five bytes, so at
    // most three characters fit here.
    orvex::GetObjectPriceFromKeyWord(s, small, kKwCostTotal, 2, r, 2, int(sizeof small));
    EXPECT_LT(std::strlen(small), sizeof small); // cut, never overrun
}

// The amount is taken from the line after the article when that line is an open one: 12, and 12 x
// 1.196 = 14.352 shown as 14,35.
TEST_F(ObjectPrices, EcoPartKeywordsReadTheNextLine) {
    OBJECT article = PricedArticle(100.0);
    article.amount = 1200;
    const int r = AddObject(s, article);
    OBJECT line = PricedArticle(12.0);
    line.kind = OBJTYPE_OPEN;
    line.amount = 1200;
    line.quantity = 100;
    AddObject(s, line);
    char text[64] = {};
    orvex::GetObjectPriceFromKeyWord(s, text, kKwEcoPartVATExcl, 2, r, 1);
    EXPECT_STREQ(text, "12");
    orvex::GetObjectPriceFromKeyWord(s, text, kKwEcoPartVATIncl, 2, r, 1);
    EXPECT_STREQ(text, "14,35");
    // The open line is the last of the scene and has no line after it, so the text is emptied. A
    // rank past the end gives the same.
    orvex::GetObjectPriceFromKeyWord(s, text, kKwEcoPartVATIncl, 2, r + 1, 1); // an open line, last
    EXPECT_STREQ(text, "");
    orvex::GetObjectPriceFromKeyWord(s, text, kKwEcoPartVATIncl, 2, 55, 1);
    EXPECT_STREQ(text, "");
}

// ---------------------------------------------------------------------------------------
// Catalogue points from the demo catalogue

// The catalogue property that says its prices include VAT (every block then says so).
constexpr int kPricesIncludeVATProperty = 1008;

class CataloguePoints : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the demo files are used.
        if (HasFatalFailure()) return;
        // The lookup caches are not part of the scene. They are reset before it is made and after
        // it is freed, so that no entry passes from one test to the next.
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        SetTestPricing(s, 1.196);
        demo_ = LoadWhole("DEMO");
        ASSERT_NE(demo_, nullptr);
        // The demo's prices include VAT; the figures below are those of a list without it.
        ASSERT_EQ(demo_->SetInfo(kPricesIncludeVATProperty, "0"), 1);
    }
    void TearDown() override {
        // Freed while the spool is still there; the base class is torn down last.
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        DemoSpool::TearDown();
    }
    // Turns category, block and index into a rank in the catalogue's element list. The result
    // points into the loaded catalogue, so what is written through it changes the price for later
    // lookups too.
    ELEMENT* UseElement(int category, int block, int index) {
        return static_cast<ELEMENT*>(
            demo_->UseVList(kCatListElements)
                ->items.UseItem(demo_->GetElementRank(category, block, index, 0)));
    }
    // Gives the block itself, not a copy, so a pricing kind set through it applies to the objects
    // of that block.
    BLOCK* UseBlock(int category, int index) {
        return static_cast<BLOCK*>(
            demo_->UseList(kCatListBlocks)->UseItem(CATALOG_BlockRank(demo_, category, index)));
    }
    // The first article of a base block (the first one unless told), priced by unit kind 0
    // (or the kind given).
    int PlaceArticle(int32_t price, int block = 0, uint8_t unitKind = 0) {
        OBJECT o;
        // A plain EXPECT, because googletest's ASSERT macros return without a value and cannot be
        // used in a function returning int.
        EXPECT_EQ(o.InitFromCatalog("DEMO", 0, block, 0, 0, 0), 1);
        ELEMENT* e = UseElement(0, block, 0);
        // The catalogue price is in hundredths, 12345 for 123.45 points. It is written to the
        // shared element: placing a second article of the same block also changes the price the
        // first one finds at its next update.
        std::memcpy(reinterpret_cast<char*>(e) + offsetof(ELEMENT, price), &price, 4);
        BLOCK* b = UseBlock(0, block);
        b->pricing = unitKind;
        o.blockFlags |= kObjBlockPriced;
        // Pricing by model is switched off, so that the price written to the element is the one
        // used.
        o.blockFlags &= ~(kObjBlockPricedByModel | kObjBlockHasModel);
        o.eltFlags &= ~kObjEltBlockChoice;
        // No finish is chosen at the start, so no choice left in the record takes part in the
        // price.
        for (int i = 0; i < kObjectChoiceCount; ++i)
            o.blockChoices[i] = -1;
        return AddObject(s, o);
    }
    SCENE* s = nullptr;
    CATALOG* demo_ = nullptr;
    EstimateServicesDouble services;
};

TEST_F(CataloguePoints, ArticlePriceGivesPointsAndNoPriceGivesMinusOne) {
    const int r = PlaceArticle(12345);
    OBJECT* o = s->UseObject(r);
    EXPECT_EQ(+orvex::UpdateObjectPrice(s, o, 1), 1);
    EXPECT_NEAR(+o->price, 123.45, 1e-9);
    EXPECT_EQ(+o->pointValue, 1.0);
    EXPECT_NEAR(+o->grossPrice, 123.45, 1e-9);
    // More than one kind of event may be recorded during an update, so the list is searched for
    // the catalogue event of this object.
    bool sawCatalogEvent = false;
    for (const auto& e : services.events)
        sawCatalogEvent |= e.event == kEventObjectCatalogPrices && e.objectId == o->id;
    EXPECT_TRUE(sawCatalogEvent);

    // In hundredths -100 is -1.00, the value that stands for no price. The update still succeeds:
    // it stores -1, clears the base points and leaves a gross price of 0.
    const int32_t none = -100;
    std::memcpy(reinterpret_cast<char*>(UseElement(0, 0, 0)) + offsetof(ELEMENT, price), &none, 4);
    EXPECT_EQ(+orvex::UpdateObjectPrice(s, o, 1), 1);
    EXPECT_EQ(+o->price, -1.0);
    EXPECT_EQ(+o->basePrice, 0.0);
    EXPECT_EQ(+o->grossPrice, 0.0);
    double sell = 5;
    EXPECT_EQ(+orvex::GetObjectPrice(s, o, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     &sell, nullptr, 2, 1, 1),
              0);
    EXPECT_EQ(sell, 0);
}

TEST_F(CataloguePoints, CatalogueCurrencyConvertsToTheFirstCurrency) {
    // Four bytes copy the three letters and their terminator.
    std::memcpy(demo_->currency, "USD", 4);
    services.SetRates("USD", 3.0, 1.5);
    const int r = PlaceArticle(10000);
    OBJECT* o = s->UseObject(r);
    EXPECT_EQ(+orvex::UpdateObjectPrice(s, o, 0), 1);
    // The price is converted by the ratio of the two rates: 100.00 x 3.0 / 1.5 = 200.
    EXPECT_NEAR(+o->price, 200.0, 1e-9);
    services.SetRates("USD", 1.5, 1.5); // same rate: no conversion
    orvex::UpdateObjectPrice(s, o, 0);
    EXPECT_NEAR(+o->price, 100.0, 1e-9);
}

TEST_F(CataloguePoints, KeptUserPointsSurviveAPriceOfZero) {
    const int r = PlaceArticle(0);
    OBJECT* o = s->UseObject(r);
    orvex::UpdateObjectPrice(s, o, 1);
    EXPECT_EQ(+orvex::SetObjectNbPointsFromUser(s, r, 42),
              0); // neither points: nothing to type over
    // This sets element 0 to 500, a price of 5 points, so the second article has points that can
    // be typed over.
    const int r2 = PlaceArticle(500);
    OBJECT* o2 = s->UseObject(r2);
    orvex::UpdateObjectPrice(s, o2, 1);
    EXPECT_EQ(+orvex::SetObjectNbPointsFromUser(s, r2, 42), 1);
    EXPECT_EQ(+o2->price, 42);
    EXPECT_TRUE(o2->flags2 & kObj2KeepUserPoints);
    // The typed points are priced at once, with coefficients of 1: 42 x 1 = 42, without another
    // update.
    EXPECT_NEAR(+o2->grossPrice, 42, 1e-9);
    const int32_t zero = 0;
    std::memcpy(reinterpret_cast<char*>(UseElement(0, 0, 0)) + offsetof(ELEMENT, price), &zero, 4);
    orvex::UpdateObjectPrice(s, o2, 0);
    EXPECT_EQ(+o2->price, 42); // the catalogue gives 0: the typed points stay
}

TEST_F(CataloguePoints, ConstituentsShareAndMarkTheirParent) {
    const int p = PlaceArticle(12000);
    // Kind 52 reads the price as a share of the running value in ten-thousandths: 5000 is a half,
    // and 120 x 0.5 = 60.
    const int c = PlaceArticle(5000, 1, 52); // 50 % of the parent's price
    OBJECT* parent = s->UseObject(p);
    OBJECT* part = s->UseObject(c);
    parent->compType = COMPTYPE_OPTION;
    part->state |= kObjComponent;
    part->compType = COMPTYPE_CARCASEPANEL;
    // The link holds the parent's order, not its rank in the list.
    part->parent = parent->order;
    // The parent is priced first, because the part takes its share from the parent's points.
    ASSERT_EQ(+orvex::UpdateObjectPrice(s, parent, 0), 1);
    EXPECT_NEAR(+parent->price, 120, 1e-9);
    ASSERT_EQ(+orvex::UpdateObjectPrice(s, part, 0), 1);
    EXPECT_NEAR(+part->price, 60, 1e-9);
    // Pricing the part also updates the parent, which is marked and raised to 180. The share was
    // taken from its own 120.
    EXPECT_TRUE(parent->state & kObjPricedFromConstituents);
    EXPECT_NEAR(+parent->price, 120 + 60, 1e-9); // its own points and its constituent's
    // a loop of parent links read from a file still ends
    parent->state |= kObjComponent;
    parent->compType = COMPTYPE_CARCASEPANEL;
    // Each object is now the other's parent. Following the links without a limit would never end,
    // so the check here is simply that the call returns.
    parent->parent = part->order;
    EXPECT_EQ(+orvex::UpdateObjectPrice(s, part, 0), 1);
}

TEST_F(CataloguePoints, FinishTextsOfTheFlatInterface) {
    const int r = PlaceArticle(10000);
    char description[kFinishesTextSize] = "x", codes[kFinishesTextSize] = "x";
    // Both texts start as "x", so the empty strings below show that a failed call clears them.
    EXPECT_EQ(orvex::GetObjectFinishesText(s, r + 5, description, codes), 0);
    EXPECT_STREQ(description, "");
    EXPECT_STREQ(codes, "");
    ASSERT_EQ(+orvex::GetObjectFinishesText(s, r, description, codes), 1);
    EXPECT_NE(description[0], 0); // the finishes text of an article without finishes
    // A copy, not a pointer: the stored record is changed below and its choices are compared with
    // these.
    OBJECT before = *s->UseObject(r);
    // the codes applied back leave the finishes as they were, and the price is refreshed
    s->UseObject(r)->price = 3;
    ASSERT_EQ(+orvex::SetObjectFinishesText(s, r, codes), 1);
    EXPECT_EQ(
        std::memcmp(s->UseObject(r)->blockChoices, before.blockChoices, sizeof before.blockChoices),
        0);
    EXPECT_NEAR(+s->UseObject(r)->price, 100, 1e-9);
    // a preview works on a copy
    char preview[kFinishesTextSize] = {}, previewCodes[kFinishesTextSize] = {};
    // The finish change is worked out and its texts are returned, but the stored object keeps its
    // choices.
    EXPECT_EQ(+orvex::PreviewObjectFinishChange(s, r, preview, previewCodes, 0, 0, 0), 1);
    EXPECT_EQ(
        std::memcmp(s->UseObject(r)->blockChoices, before.blockChoices, sizeof before.blockChoices),
        0);
    EXPECT_EQ(+orvex::SetObjectFinishesText(s, -1, codes), 0);
}

TEST_F(CataloguePoints, UnpricedObjectsAndMissingCatalogues) {
    const int r = PlaceArticle(500);
    OBJECT* o = s->UseObject(r);
    o->blockFlags &= ~kObjBlockPriced;
    // An unpriced object is refused with 0, and the points left by an earlier update are cleared.
    EXPECT_EQ(+orvex::UpdateObjectPrice(s, o, 1), 0);
    EXPECT_EQ(+o->price, 0);
    o->blockFlags |= kObjBlockPriced;
    std::memcpy(o->catalog, "NOSUCHCAT", 9);
    // A price other than 0, so that the clearing after the failed update can be seen.
    o->price = 7;
    EXPECT_EQ(+orvex::CalcObjectCatalogPrices(s, o, 0, nullptr, nullptr), 0);
    EXPECT_EQ(+orvex::UpdateObjectPrice(s, o, 1), 0);
    EXPECT_EQ(+o->price, 0);                // cleared
    // The update of the whole scene gives up at the first object that fails and returns 0.
    EXPECT_EQ(orvex::UpdateObjectsPrice(s, 0), 0); // stops there
    OBJECT system = *o;
    // Without the catalogue mark the unknown name is never looked up: the call succeeds and sets
    // the output to 0.
    system.state = 0; // no catalogue: nothing to do
    double last = 3;
    EXPECT_EQ(orvex::CalcObjectCatalogPrices(s, &system, 1, &last, nullptr), 1);
    EXPECT_EQ(last, 0);
}

} // namespace

namespace {

// The decor of a 3D entry is marked for rebuilding when an object's finishes change.
TEST_F(ObjectPrices, DecorPartsOfAnEntryAreMarkedForRebuilding) {
    ASSERT_TRUE(s->store3D.InsertEntry3D(0));
    ASSERT_TRUE(s->store3D.InsertEntry3D(1));
    ENTRY3DPART parts[3];
    std::memset(parts, 0, sizeof parts);
    // 0x4000 is the mark of a decor part; a part without it is neither changed nor counted.
    parts[0].flags = 0x4000;
    parts[1].flags = 0x40; // a snap-point part holds no decor
    parts[2].flags = 0x4000 | 0x2;
    ASSERT_TRUE(s->store3D.parts.AddItemsInCluster(parts, 3, 0));
    ASSERT_TRUE(s->store3D.parts.AddItemsInCluster(parts, 1, 1)); // one decor part
    // The count is of parts, not entries: two of the three parts of entry 0 hold a decor.
    EXPECT_EQ(s->store3D.InvalidateEntries3DDecor(0, 1), 2);
    int32_t n = 0;
    const auto* got = static_cast<const ENTRY3DPART*>(s->store3D.parts.UseCluster(0, &n));
    ASSERT_EQ(n, 3);
    int32_t flags[3];
    for (int i = 0; i < 3; ++i)
        std::memcpy(&flags[i], reinterpret_cast<const char*>(got + i), 4);
    // Marking adds 0x8000 and keeps the other bits: 0x4000 becomes 0xC000, and 0x4002 becomes
    // 0xC002.
    EXPECT_EQ(flags[0], 0xC000);
    EXPECT_EQ(flags[1], 0x40);
    EXPECT_EQ(flags[2], 0xC002);
    EXPECT_EQ(s->store3D.InvalidateEntries3DDecor(1, 10), 1); // clipped to the entries there are
    // A first entry past the end or below 0 marks nothing; the range is not moved to fit.
    EXPECT_EQ(s->store3D.InvalidateEntries3DDecor(5, 1), 0);
    EXPECT_EQ(s->store3D.InvalidateEntries3DDecor(-1, 1), 0);
}

} // namespace

namespace {

// A line that comes to a half cent is rounded as a cashier rounds it, half away from zero on
// its decimal value, in whichever VAT form the scene rounds on and whatever binary value the
// arithmetic leaves a hair below the half: 149.625 + 12 shows 161.63, 165.375 + 12 177.38.
TEST_F(ObjectPrices, AHalfCentGoesUpOnTheLinesDecimalValue) {
    // The prices are the decimal values wanted: 149.625 + 12 = 161.625, a true half cent. Dividing
    // by the VAT and multiplying back leaves a double just under it, which plain rounding would
    // take down to 161.62. The negative row checks that the half goes away from zero, to -161.63.
    const struct {
        double price, added, vat;
        double expected;
    } cases[] = {
        {149.625, 12, 1.055, 161.63}, // (149.625 + 12) / 1.055 * 1.055 is 161.62499999999997
        {165.375, 12, 1.1, 177.38},   // and 177.37499999999997
        {-149.625, -12, 1.055, -161.63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " + " << c.added << " at " << c.vat);
        SetTestPricing(s, c.vat);
        // With VAT-inclusive rounding the line's gross price and its added amount come
        // without VAT: the list's prices with VAT divided by the coefficient.
        s->options1 = kSceneRoundWithVAT;
        OBJECT o = PricedArticle(c.price / c.vat);
        o.quantity = 100;
        // The added amount is divided by the VAT like the price, so that their sum with VAT comes
        // back to the half cent.
        o.adjust[2] = c.added / c.vat;
        o.adjustFlags[2] = kAdjustAmount;
        Amounts a = Price(&o, -1, 1, 1);
        EXPECT_EQ(+a.result, 1);
        EXPECT_DOUBLE_EQ(+a.v[7], c.expected);
        // Twice the line: twice the rounded unit price.
        a = Price(&o, 2, 1, 1);
        // Rounding comes before the quantity: 2 x 161.63 = 323.26, where rounding the doubled line
        // would give 323.25.
        EXPECT_DOUBLE_EQ(+a.v[7], 2 * c.expected);
        // Without it the amount without VAT is rounded the same way.
        s->options1 = 0;
        // Now the half cent has to lie in the amount without VAT, so price and added amount are
        // put back undivided.
        o.grossPrice = c.price;
        o.adjust[2] = c.added;
        o.adjustFlags[2] = kAdjustAmount;
        a = Price(&o, -1, 1, 1);
        EXPECT_DOUBLE_EQ(+a.v[6], c.expected);
    }
}

// A price list given with VAT is rounded in the form the scene's flag says: with VAT-inclusive
// rounding its price comes out as listed (299.03), without it the amount without VAT is
// rounded first (250.03) and the VAT taken on it (299.04).
TEST_F(ObjectPrices, AListWithVATIsRoundedInTheFormTheScenesFlagSays) {
    OBJECT o = PricedArticle();
    o.blockFlags |= kObjBlockPricesWithVAT;
    // With coefficients on prices with VAT the gross price is stored without VAT, 299.03 / 1.196 =
    // 250.0251.
    o.flags2 |= kObj2CoefsWithVAT;
    o.price = 299.03;
    o.quantity = 100;
    orvex::CalcObjectRefAndBrutPrices(s, &o);
    ASSERT_NEAR(+o.grossPrice, 299.03 / 1.196, 1e-9);
    s->options1 = kSceneRoundWithVAT;
    Amounts a = Price(&o, -1, 1, 1);
    // Rounding on the VAT form brings 250.0251 x 1.196 back to the listed 299.03; the amount
    // without VAT is rounded for display beside it.
    EXPECT_DOUBLE_EQ(+a.v[7], 299.03);
    EXPECT_DOUBLE_EQ(+a.v[6], 250.03);
    s->options1 = 0;
    a = Price(&o, -1, 1, 1);
    // The same 250.03 is now the rounded starting point: 250.03 x 1.196 = 299.0359, so the line
    // with VAT ends a cent above the list.
    EXPECT_DOUBLE_EQ(+a.v[6], 250.03);
    EXPECT_DOUBLE_EQ(+a.v[7], 299.04);
}

} // namespace
