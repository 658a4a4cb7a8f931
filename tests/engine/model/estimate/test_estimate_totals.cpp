// Estimate totals and discounts: the fourteen totals of a heading and of the scene, heading,
// grouped and scene-wide discounts, discounts spread over the objects, the grand total and the
// billbook, and the scene and heading price keywords.
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/estimate/estimate_lists.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/base/number.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/scene/scene.h"
#include "engine/model/tables/billing_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The session's billing services with two currencies (the euro at 1, a second one at 2 for one
// euro) and a log of the billbook calls.
class BillingDouble {
  public:
    BillingDouble() {
        current_ = this;
        table_ = {Currency, SetTotal, SetRound, FirstCurrency};
        previous_ = SetBillingServices(&table_);
    }
    ~BillingDouble() {
        SetBillingServices(previous_ == UseDefaultBillingServices() ? nullptr : previous_);
        current_ = nullptr;
    }
    BillingDouble(const BillingDouble&) = delete;
    BillingDouble& operator=(const BillingDouble&) = delete;

    std::vector<int> totals;
    std::vector<int> roundings;

  private:
    static int Currency(TMEM*, CURRENCY* out, const char* code) {
        std::memset(out, 0, sizeof *out);
        const struct {
            const char* code;
            const char* symbol;
            double rate;
        } table[] = {{"EUR", "E", 1.0}, {"CHF", "Fr", 2.0}};
        for (const auto& c : table)
            if (strcasecmp(code, c.code) == 0) {
                std::memcpy(out->code, c.code, 3);
                std::snprintf(out->symbol, sizeof out->symbol, "%s", c.symbol);
                out->rate = c.rate;
                return 1;
            }
        return 0;
    }
    // The tables list the second currency first.
    static int FirstCurrency(TMEM*, char* out, int size) {
        std::snprintf(out, size_t(size), "CHF");
        return 1;
    }
    static void SetTotal(uint8_t*, int total) { current_->totals.push_back(total); }
    static void SetRound(int on) { current_->roundings.push_back(on); }

    static inline BillingDouble* current_ = nullptr;
    BILLINGSERVICES table_{};
    const BILLINGSERVICES* previous_ = nullptr;
};

// A priced article selling `gross` a unit, coefficients 1, in a heading.
OBJECT Article(double gross, int heading, int quantity = 100) {
    OBJECT o = PricedTestArticle(gross);
    o.heading = int16_t(heading);
    o.quantity = quantity;
    o.purchasePrice[0] = o.purchasePrice[1] = gross / 2;
    o.costPrice[0] = o.costPrice[1] = gross / 2;
    return o;
}

// An eco-participation line of an amount in a heading.
OBJECT EcoLine(double amount, int heading) {
    OBJECT o = Article(amount, heading);
    o.kind = OBJTYPE_OPEN;
    o.amount = 1;
    return o;
}

class EstimateTotals : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        formerSeparator_ = SYSTEM_UseDecSep()[0];
        SYSTEM_SetDecSep('.');
        SetTestPricing(s, 1.2);
    }
    void TearDown() override {
        SYSTEM_SetDecSep(formerSeparator_);
        SceneTest::TearDown();
    }
    // A heading of a type with a VAT coefficient (0: none of its own) and a discount.
    int AddHeading(int type, double vat = 1.2, double percent = 0, double amount = 0) {
        HEADING h;
        std::memset(&h, 0, sizeof h);
        std::snprintf(h.name, sizeof h.name, "H%d", s->UseMember(kMemberHeadings)->count);
        h.topics[0] = -1;
        h.generic = -1;
        h.type = type;
        const double v[3] = {vat, vat, vat};
        std::memcpy(reinterpret_cast<char*>(&h) + offsetof(HEADING, vat), v, sizeof v);
        h.discountPercent = percent;
        h.discountAmount = amount;
        EXPECT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
        return s->UseMember(kMemberHeadings)->count - 1;
    }
    HEADING* Heading(int i) {
        return static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(i));
    }
    int Add(const OBJECT& o) {
        const int rank = AppendTestRecord(s, o, 1000);
        EXPECT_GE(rank, 0);
        return rank;
    }
    struct Totals {
        int count;
        double t[kTotalSlots];
    };
    Totals Compute(int heading, int flags, int decimals = 2) {
        Totals r{};
        r.count = orvex::ComputeTotalsBySlot(s, heading, r.t, decimals, flags);
        return r;
    }
    Totals ComputeGrouped(int heading, int flags, int decimals = 2) {
        Totals r{};
        r.count = orvex::ComputeTotalsBySlot(s, heading, r.t, decimals, flags, true);
        return r;
    }
    std::string SceneKeyword(unsigned id, const char* currency = "EUR", int decimals = 2) {
        char text[kPriceKeywordTextSize] = "x";
        orvex::GetScenePriceKeywordText(s, text, id, decimals, currency);
        return text;
    }
    BillingDouble billing;
    char formerSeparator_ = '.';
};

// ---------------------------------------------------------------------------------------
// Totals

TEST_F(EstimateTotals, HeadingDiscountPercentAndAmount) {
    const int h = AddHeading(1, 1.2, 10, 20);
    Add(Article(100, h));
    Add(Article(300, h));
    const Totals plain = Compute(h, 0);
    EXPECT_EQ(plain.count, 2);
    EXPECT_NEAR(plain.t[kTotalPurchase], 200, 1e-9); // purchase: half of the selling price here
    EXPECT_NEAR(plain.t[kTotalCost], 200, 1e-9);
    EXPECT_NEAR(plain.t[kTotalRefExcl], 400, 1e-9);
    EXPECT_NEAR(plain.t[kTotalRefIncl], 480, 1e-9);
    EXPECT_NEAR(plain.t[kTotalGrossExcl], 400, 1e-9);
    EXPECT_NEAR(plain.t[kTotalGrossIncl], 480, 1e-9);
    EXPECT_NEAR(plain.t[kTotalSellingExcl], 400, 1e-9);
    EXPECT_NEAR(plain.t[kTotalSellingIncl], 480, 1e-9);
    EXPECT_NEAR(plain.t[kTotalNetExcl], 400, 1e-9); // no discount asked for
    EXPECT_NEAR(plain.t[kTotalNetIncl], 480, 1e-9);

    const Totals net = Compute(h, 1);
    EXPECT_NEAR(net.t[kTotalSellingExcl], 400, 1e-9);
    EXPECT_NEAR(net.t[kTotalNetExcl], 340, 1e-9); // 400 - 40 - 20
    EXPECT_NEAR(net.t[kTotalNetIncl], 480 - 48 - 20 * 1.2,
                1e-9); // the amount with the heading's VAT
    // the discount stays on the heading
    EXPECT_DOUBLE_EQ(+Heading(h)->discountPercent, 10);
    EXPECT_DOUBLE_EQ(+Heading(h)->discountAmount, 20);
}

// A heading that shows identical objects merged still totals each object with its own
// quantity, so that the heading totals add up to the scene's.
TEST_F(EstimateTotals, AMergingHeadingTotalsEveryObject) {
    for (uint32_t merge : {kHeadingMerge, kHeadingMerge | kHeadingMergeAnyPrice}) {
        SCOPED_TRACE(merge);
        while (s->GetObjectNb() > 0)
            RemoveTestObject(s, s->GetObjectNb() - 1);
        s->UseMember(kMemberHeadings)->Clear();
        const int h = AddHeading(1);
        Heading(h)->flags |= merge;
        const int other = AddHeading(1);
        for (double gross : {283.5, 283.5, 283.5, 434.0, 720.0, 189.0, 189.0})
            Add(Article(gross, h));
        Add(Article(50.0, other, 200));
        const Totals t = Compute(h, 0);
        EXPECT_EQ(t.count, 7);
        EXPECT_NEAR(t.t[kTotalSellingExcl], 2382.5, 1e-9);
        EXPECT_NEAR(t.t[kTotalNetExcl], 2382.5, 1e-9);
        const Totals all = Compute(-1, 0);
        const Totals second = Compute(other, 0);
        EXPECT_EQ(all.count, t.count + second.count);
        EXPECT_NEAR(all.t[kTotalSellingExcl], t.t[kTotalSellingExcl] + second.t[kTotalSellingExcl],
                    1e-9);
        EXPECT_NEAR(all.t[kTotalNetExcl], t.t[kTotalNetExcl] + second.t[kTotalNetExcl], 1e-9);
    }
}

TEST_F(EstimateTotals, SceneTotalTakesHeadingPercentagesThenTheSceneDiscount) {
    const int h = AddHeading(1, 1.2, 10, 0);
    Add(Article(100, h));
    Add(Article(300, h));
    s->discountPercent = 5;
    const Totals t = Compute(-1, 1);
    EXPECT_EQ(t.count, 2);
    EXPECT_NEAR(t.t[kTotalSellingExcl], 400, 1e-9);
    EXPECT_NEAR(t.t[kTotalNetExcl], 342, 1e-9); // 360 less 5 %
    EXPECT_NEAR(t.t[kTotalNetIncl], 480 * 0.9 * 0.95, 1e-9);
    // without the scene's own discount the heading percentages still count
    EXPECT_NEAR(Compute(-1, 0).t[kTotalNetExcl], 360, 1e-9);
    // a heading's fixed amount comes off the scene's net too
    Heading(h)->discountAmount = 10;
    const Totals withAmount = Compute(-1, 0);
    EXPECT_NEAR(withAmount.t[kTotalNetExcl], 350, 1e-9);
    EXPECT_NEAR(withAmount.t[kTotalNetIncl], 432 - 12, 1e-9);
}

TEST_F(EstimateTotals, OpenLinesCarryNoDiscount) {
    const int h = AddHeading(1, 1.2, 10, 0);
    Add(Article(100, h));
    Add(Article(300, h));
    Add(EcoLine(10, h));
    const Totals t = Compute(h, 1);
    EXPECT_EQ(t.count, 3);
    EXPECT_NEAR(t.t[kTotalOpenExcl], 10, 1e-9);
    EXPECT_NEAR(t.t[kTotalOpenIncl], 12, 1e-9);
    EXPECT_NEAR(t.t[kTotalNetExcl], 400 - 40 + 10, 1e-9);
    // the scene total leaves the line out of the heading's percentage as well
    s->discountPercent = 50;
    const Totals all = Compute(-1, 1);
    EXPECT_NEAR(all.t[kTotalNetExcl], (360 + 10) - 360 * 0.5, 1e-9);
    EXPECT_NEAR(all.t[kTotalOpenExcl], 10, 1e-9);
}

struct DiscountCase {
    const char* name;
    double percent, amount;
    bool roundWithVAT;
    double net11, net12;
};

TEST_F(EstimateTotals, DiscountAndRoundingTable) {
    // One heading with VAT 1.2 and an article of 33.33 (quantity 3): selling 99.99 and, the
    // line with VAT to the cent, 119.99; rounded with VAT the unit is 40.00 with VAT, so 100
    // and 120. Each discount comes off rounded to the cent: 10 % of 99.99 is 10.00 and of
    // 119.99 12.00; 9.994 is 9.99, with VAT 11.99; 50 % and 1 come to 51.00 and 61.20.
    const DiscountCase cases[] = {
        {"none", 0, 0, false, 99.99, 119.99},
        {"percent, rounded without VAT", 10, 0, false, 89.99, 107.99},
        {"percent, rounded with VAT", 10, 0, true, 90, 108},
        {"amount, rounded without VAT", 0, 9.994, false, 90.0, 108.00},
        {"amount, rounded with VAT", 0, 9.994, true, 90.01, 108.01},
        {"both", 50, 1, false, 48.99, 58.79},
    };
    const int h = AddHeading(1, 1.2);
    Add(Article(33.33, h, 300));
    for (const DiscountCase& c : cases) {
        SCOPED_TRACE(c.name);
        Heading(h)->discountPercent = c.percent;
        Heading(h)->discountAmount = c.amount;
        s->options1 = c.roundWithVAT ? kSceneRoundWithVAT : 0;
        const Totals t = Compute(h, 1);
        EXPECT_NEAR(t.t[kTotalNetExcl], c.net11, 1e-9);
        EXPECT_NEAR(t.t[kTotalNetIncl], c.net12, 1e-9);
    }
}

// A heading or a scene that lists nothing yet takes nothing off and keeps the discount set on
// it, so that what is placed later comes with it.
TEST_F(EstimateTotals, EmptyListsKeepTheirDiscountsAndTakeNothingOff) {
    const int full = AddHeading(1, 1.2, 10, 5);
    const int empty = AddHeading(1, 1.2, 20, 7);
    const int alone = AddHeading(1, 1.2, 30, 9);
    Add(Article(100, full));
    // a heading of its own without objects
    const Totals none = Compute(alone, 1);
    EXPECT_EQ(none.count, 0);
    for (int k = 0; k < kTotalSlots; ++k)
        EXPECT_EQ(none.t[k], 0) << k;
    EXPECT_DOUBLE_EQ(+Heading(alone)->discountPercent, 30);
    EXPECT_DOUBLE_EQ(+Heading(alone)->discountAmount, 9);
    // the scene total takes off the discounts of the headings that list something only
    s->discountPercent = 3;
    const Totals all = Compute(-1, 1);
    EXPECT_EQ(all.count, 1);
    EXPECT_NEAR(all.t[kTotalNetExcl], (90 - 5) * 0.97, 1e-9); // 82.45
    EXPECT_DOUBLE_EQ(+Heading(empty)->discountPercent, 20);
    EXPECT_DOUBLE_EQ(+Heading(empty)->discountAmount, 7);
    EXPECT_DOUBLE_EQ(+Heading(full)->discountPercent, 10);
    EXPECT_DOUBLE_EQ(+s->discountPercent, 3);
    // a scene without listed objects keeps its own
    s->UseObject(0)->quantity = 0;
    const Totals nothing = Compute(-1, 1);
    EXPECT_EQ(nothing.count, 0);
    EXPECT_EQ(nothing.t[kTotalNetExcl], 0);
    EXPECT_EQ(nothing.t[kTotalNetIncl], 0);
    EXPECT_DOUBLE_EQ(+s->discountPercent, 3);
    // the object counted again: every discount as before
    s->UseObject(0)->quantity = 100;
    EXPECT_NEAR(Compute(-1, 1).t[kTotalNetExcl], all.t[kTotalNetExcl], 1e-9);
    // a heading placed into later: its own discount comes off what it now lists
    Add(Article(200, empty));
    EXPECT_NEAR(Compute(empty, 1).t[kTotalNetExcl], 200 - 40 - 7, 1e-9);
}

TEST_F(EstimateTotals, UnknownHeadingGivesZeroes) {
    AddHeading(1);
    Add(Article(100, 0));
    const Totals t = Compute(4, 1);
    EXPECT_EQ(t.count, 0);
    for (int i = 0; i < kTotalSlots; ++i)
        EXPECT_EQ(t.t[i], 0) << i;
}

// ---------------------------------------------------------------------------------------
// Grouped headings

class GroupedHeadings : public EstimateTotals {
  protected:
    void SetUp() override {
        EstimateTotals::SetUp();
        s->options1 |= kSceneGroupHeadings;
        AddHeading(1, 1.2, 10, 4); // 0: the group
        AddHeading(1, 1.2, 20, 6); // 1: in the group
        AddHeading(2, 1.2, 5, 1);  // 2: on its own
        Add(Article(100, 0));
        Add(Article(300, 1));
        Add(Article(50, 2));
    }
};

TEST_F(GroupedHeadings, HeadingZeroSumsTheGroup) {
    const Totals zero = ComputeGrouped(0, 0);
    EXPECT_EQ(zero.count, 2);
    EXPECT_NEAR(zero.t[kTotalSellingExcl], 400, 1e-9);
    EXPECT_NEAR(ComputeGrouped(0, 1).t[kTotalNetExcl], (100 - 10 - 4) + (300 - 60 - 6), 1e-9);
    const Totals member = ComputeGrouped(1, 0);
    EXPECT_EQ(member.count, 0);
    EXPECT_EQ(member.t[kTotalSellingExcl], 0);
    EXPECT_NEAR(ComputeGrouped(2, 0).t[kTotalSellingExcl], 50, 1e-9);
    // without grouping each heading counts alone
    s->options1 &= ~kSceneGroupHeadings;
    EXPECT_NEAR(ComputeGrouped(0, 0).t[kTotalSellingExcl], 100, 1e-9);
    EXPECT_NEAR(ComputeGrouped(1, 0).t[kTotalSellingExcl], 300, 1e-9);
}

TEST_F(GroupedHeadings, DiscountValuesOfTheGroup) {
    // percentages weighted by the selling totals: (100 * 10 + 300 * 20) / 400
    EXPECT_NEAR(orvex::GetHeadingDiscountPercent(s, 0), 17.5, 1e-9);
    EXPECT_NEAR(orvex::GetHeadingDiscountAmount(s, 0, 0), 10, 1e-9);
    EXPECT_NEAR(orvex::GetHeadingDiscountAmount(s, 0, 1), 12, 1e-9);
    EXPECT_EQ(orvex::GetHeadingDiscountPercent(s, 1), 0);
    EXPECT_EQ(orvex::GetHeadingDiscountAmount(s, 1, 0), 0);
    EXPECT_DOUBLE_EQ(orvex::GetHeadingDiscountPercent(s, 2), 5);
    EXPECT_DOUBLE_EQ(orvex::GetHeadingOwnDiscountPercent(s, 1), 20);
    // a group that sells nothing has no mean
    s->UseObject(0)->quantity = 0;
    s->UseObject(1)->quantity = 0;
    EXPECT_EQ(orvex::GetHeadingDiscountPercent(s, 0), 0);
}

TEST_F(GroupedHeadings, SettingTheGroupsDiscount) {
    double percent = 12;
    orvex::SetHeadingEstimModif(s, 0, &percent, nullptr, nullptr, 2, 0);
    EXPECT_DOUBLE_EQ(+Heading(0)->discountPercent, 12);
    EXPECT_DOUBLE_EQ(+Heading(1)->discountPercent, 12);
    EXPECT_DOUBLE_EQ(+Heading(2)->discountPercent, 5);
    // the amount shared by selling totals, truncated, the rest on heading 0
    double amount = 50;
    orvex::SetHeadingEstimModif(s, 0, nullptr, &amount, nullptr, 2, 0);
    EXPECT_DOUBLE_EQ(+Heading(1)->discountAmount, 37); // 37.5
    EXPECT_DOUBLE_EQ(+Heading(0)->discountAmount, 13);
    EXPECT_DOUBLE_EQ(+Heading(2)->discountAmount, 1);
    // a group selling nothing: heading 0 takes the whole amount
    s->UseObject(0)->quantity = 0;
    s->UseObject(1)->quantity = 0;
    amount = 30;
    orvex::SetHeadingEstimModif(s, 0, nullptr, &amount, nullptr, 2, 0);
    EXPECT_DOUBLE_EQ(+Heading(0)->discountAmount, 30);
    EXPECT_DOUBLE_EQ(+Heading(1)->discountAmount, 0);
}

// ---------------------------------------------------------------------------------------
// Setting discounts

TEST_F(EstimateTotals, SettingPercentagesAmountsAndTargets) {
    const int h = AddHeading(1, 1.2);
    Add(Article(100, h));
    Add(Article(300, h));
    double percent = 10, amount = 24;
    orvex::SetHeadingEstimModif(s, h, &percent, &amount, nullptr, 2, 1); // amount given with VAT
    EXPECT_DOUBLE_EQ(+Heading(h)->discountPercent, 10);
    EXPECT_NEAR(+Heading(h)->discountAmount, 20, 1e-9);
    // a target net without VAT: the amount is what the net exceeds it by
    double target = 300;
    orvex::SetHeadingEstimModif(s, h, nullptr, nullptr, &target, 2, 0);
    EXPECT_NEAR(+Heading(h)->discountAmount, 60, 1e-9); // 400 - 40 = 360 before
    EXPECT_NEAR(Compute(h, 1).t[kTotalNetExcl], 300, 1e-9);
    // with VAT
    target = 396;
    orvex::SetHeadingEstimModif(s, h, nullptr, nullptr, &target, 2, 1);
    EXPECT_NEAR(+Heading(h)->discountAmount, 30, 1e-9); // 432 - 396 = 36 with VAT
    // the scene's own
    orvex::SetHeadingEstimModif(s, -1, &percent, &amount, nullptr, 2, 0);
    EXPECT_DOUBLE_EQ(+s->discountPercent, 10);
    EXPECT_DOUBLE_EQ(+s->discountAmount, 24);
    // a heading out of range changes nothing
    percent = 99;
    orvex::SetHeadingEstimModif(s, 7, &percent, nullptr, nullptr, 2, 0);
    EXPECT_DOUBLE_EQ(+Heading(h)->discountPercent, 10);
}

TEST_F(EstimateTotals, VATCoefficientOfZeroFallsBack) {
    const int own = AddHeading(1, 1.055);
    const int none = AddHeading(1, 0);
    s->vatType = 1;
    EXPECT_DOUBLE_EQ(orvex::GetHeadingVATCoeff(s, own), 1.055);
    EXPECT_DOUBLE_EQ(orvex::GetHeadingVATCoeff(s, none), 1.2);
    EXPECT_DOUBLE_EQ(orvex::GetHeadingVATCoeff(s, -1), 1.2);
    double amount = 12;
    orvex::SetHeadingEstimModif(s, none, nullptr, &amount, nullptr, 2, 1);
    EXPECT_NEAR(+Heading(none)->discountAmount, 10, 1e-9);
    s->vatCoefficients[1] = 0;
    EXPECT_DOUBLE_EQ(orvex::GetHeadingVATCoeff(s, none), 1.196);
    amount = 119.6;
    orvex::SetHeadingEstimModif(s, none, nullptr, &amount, nullptr, 2, 1);
    EXPECT_NEAR(+Heading(none)->discountAmount, 100, 1e-9);
    char text[kPriceKeywordTextSize];
    orvex::GetHeadingVATRateText(s, text, 2, own);
    EXPECT_STREQ(text, "5.5");
    orvex::GetHeadingVATRateText(s, text, 2, none);
    EXPECT_STREQ(text, "19.6");
}

TEST_F(EstimateTotals, DiscountTexts) {
    const int h = AddHeading(1);
    Add(Article(100, h));
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, h, 0, "12,5"), 1);
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, h, 1, " 7.25"), 1);
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, -1, 0, "3"), 1);
    EXPECT_DOUBLE_EQ(+Heading(h)->discountPercent, 12.5);
    EXPECT_DOUBLE_EQ(+Heading(h)->discountAmount, 7.25);
    EXPECT_DOUBLE_EQ(+s->discountPercent, 3);
    // refused: no number, another kind, a heading out of range
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, h, 0, "12 %"), 0);
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, h, 2, "1"), 0);
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, 3, 0, "1"), 0);
    EXPECT_EQ(orvex::SetHeadingDiscountText(s, -2, 0, "1"), 0);
    EXPECT_DOUBLE_EQ(+Heading(h)->discountPercent, 12.5);

    char text[32] = "untouched";
    EXPECT_EQ(orvex::GetHeadingDiscountText(s, h, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "12.50");
    EXPECT_EQ(orvex::GetHeadingDiscountText(s, h, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "7.25");
    EXPECT_EQ(orvex::GetHeadingDiscountText(s, -1, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "3.00");
    EXPECT_EQ(orvex::GetHeadingDiscountText(s, h, 5, text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "untouched");
    EXPECT_EQ(orvex::GetHeadingDiscountText(s, 9, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(EstimateTotals, SceneWideDiscountShare) {
    const int a = AddHeading(1);
    const int b = AddHeading(1);
    Add(Article(100, a));
    Add(Article(300, b));
    s->discountAmount = 40;
    // shares by margin: costs are half the selling prices, so 50 of a total margin of 200
    double net11 = 100, net12 = 120;
    orvex::ApplyGlobalDiscountShare(s, &net11, &net12, 50, 2);
    EXPECT_NEAR(net11, 100 - 0.25 * 40, 1e-9);
    EXPECT_NEAR(net12, 120 - 0.25 * 48, 1e-9);
    // without a margin the shares follow the nets
    s->UseObject(0)->costPrice[0] = 100;
    s->UseObject(1)->costPrice[0] = 300;
    net11 = 100;
    orvex::ApplyGlobalDiscountShare(s, &net11, nullptr, 100, 2);
    EXPECT_NEAR(net11, 100 - 0.25 * 40, 1e-9);
    // nothing sold: no share
    s->UseObject(0)->quantity = 0;
    s->UseObject(1)->quantity = 0;
    net11 = 100;
    s->discountAmount = 40;
    orvex::ApplyGlobalDiscountShare(s, &net11, nullptr, 0, 2);
    EXPECT_DOUBLE_EQ(net11, 100);
}

// The scene's discount is shared as its total takes it off, to the cent: 5 % of 295.50 is 14.78
// off, for the heading that holds everything as for the scene.
TEST_F(EstimateTotals, TheSceneDiscountIsSharedToTheCentAsItsTotalTakesIt) {
    const int h = AddHeading(1, 1.2);
    Add(Article(295.5, h));
    s->discountPercent = 5;
    const Totals scene = Compute(-1, 1);
    const Totals heading = Compute(h, 1);
    double net11 = heading.t[kTotalNetExcl], net12 = heading.t[kTotalNetIncl];
    orvex::ApplyGlobalDiscountShare(s, &net11, &net12, heading.t[kTotalCost], 2);
    EXPECT_NEAR(net11, 280.72, 1e-9);
    EXPECT_NEAR(net11, scene.t[kTotalNetExcl], 1e-9);
    EXPECT_NEAR(net12, scene.t[kTotalNetIncl], 1e-9);
}

// ---------------------------------------------------------------------------------------
// Spreading a discount over the objects

TEST_F(EstimateTotals, SpreadingGivesSharesByReferenceAmount) {
    const int h = AddHeading(1, 1.2, 0, 40);
    const int a = Add(Article(100, h));
    const int b = Add(Article(300, h));
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, h, 2), 2);
    EXPECT_NEAR(+s->UseObject(a)->adjust[2], 90, 1e-9);
    EXPECT_NEAR(+s->UseObject(b)->adjust[2], 270, 1e-9);
    EXPECT_EQ(+s->UseObject(a)->adjustFlags[2], kAdjustAmount | kAdjustReplaces);
    EXPECT_EQ(+Heading(h)->discountAmount, 0);
    EXPECT_NEAR(Compute(h, 1).t[kTotalNetExcl], 360, 1e-9);
    // nothing left to spread
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, h, 2), 0);
    // taken out again, without the heading's discount coming back
    orvex::DeleteDiscountDistrib(s, h);
    EXPECT_EQ(+s->UseObject(a)->adjust[2], 0);
    EXPECT_EQ(+s->UseObject(b)->adjustFlags[2], 0);
    EXPECT_NEAR(Compute(h, 1).t[kTotalNetExcl], 400, 1e-9);
}

TEST_F(EstimateTotals, SpreadingPutsTheRemainderOnTheHighestUnitPrice) {
    // 10 off 31: shares 3.2258, 3.2258 and 3.5484 give 6.77, 6.77 and 7.45, 0.01 short of 21
    const int h = AddHeading(1, 1.2, 0, 10);
    const int a = Add(Article(10, h));
    const int b = Add(Article(10, h));
    const int c = Add(Article(11, h));
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, h, 2), 3);
    EXPECT_NEAR(+s->UseObject(a)->adjust[2], 6.77, 1e-9);
    EXPECT_NEAR(+s->UseObject(b)->adjust[2], 6.77, 1e-9);
    EXPECT_NEAR(+s->UseObject(c)->adjust[2], 7.46, 1e-9);
    EXPECT_NEAR(Compute(h, 1).t[kTotalNetExcl], 21, 1e-9);
    // equal unit prices: the first one carries it
    orvex::DeleteDiscountDistrib(s, h);
    s->UseObject(c)->grossPrice = s->UseObject(c)->refPrice = 10;
    Heading(h)->discountAmount = 10; // 6.67 each, 0.01 over 20
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, h, 2), 3);
    EXPECT_NEAR(+s->UseObject(a)->adjust[2], 6.66, 1e-9);
    EXPECT_NEAR(+s->UseObject(b)->adjust[2], 6.67, 1e-9);
    EXPECT_NEAR(+s->UseObject(c)->adjust[2], 6.67, 1e-9);
    EXPECT_NEAR(Compute(h, 1).t[kTotalNetExcl], 20, 1e-9);
}

TEST_F(EstimateTotals, SpreadingWithVATInclusiveRounding) {
    s->options1 = kSceneRoundWithVAT;
    const int h = AddHeading(1, 1.2, 10, 0);
    const int a = Add(Article(100, h));
    const int b = Add(Article(300, h));
    const double before = Compute(h, 1).t[kTotalNetIncl];
    EXPECT_NEAR(before, 432, 1e-9);
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, h, 2), 2);
    EXPECT_NEAR(+s->UseObject(a)->adjust[2], 108 / 1.2, 1e-9);
    EXPECT_NEAR(+s->UseObject(b)->adjust[2], 324 / 1.2, 1e-9);
    EXPECT_NEAR(Compute(h, 1).t[kTotalNetIncl], 432, 1e-9);
}

TEST_F(EstimateTotals, SpreadingOverTheWholeSceneClearsEveryDiscount) {
    const int h0 = AddHeading(1, 1.2, 10, 0);
    const int h1 = AddHeading(1, 1.2, 0, 30);
    Add(Article(100, h0));
    Add(Article(300, h1));
    s->discountPercent = 10;
    const double net = Compute(-1, 1).t[kTotalNetExcl]; // (90 + 300 - 30) less 10 %
    EXPECT_NEAR(net, 324, 1e-9);
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, -1, 2), 2);
    EXPECT_EQ(+s->discountPercent, 0);
    EXPECT_EQ(+Heading(h0)->discountPercent, 0);
    EXPECT_EQ(+Heading(h1)->discountAmount, 0);
    EXPECT_NEAR(Compute(-1, 1).t[kTotalNetExcl], net, 1e-9);
}

TEST_F(EstimateTotals, SpreadingWithoutBaseOrCarrier) {
    // a heading of open lines only: no base to weigh the shares by
    const int lines = AddHeading(1, 1.2, 0, 5);
    const int line = Add(EcoLine(10, lines));
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, lines, 2), 0);
    EXPECT_DOUBLE_EQ(+Heading(lines)->discountAmount, 5);
    EXPECT_EQ(+s->UseObject(line)->adjustFlags[2], 0);
    // a heading whose only object is out of the estimate: the discount goes, nothing carries
    // the remainder
    const int out = AddHeading(1, 1.2, 0, 5);
    OBJECT o = Article(100, out);
    o.flags2 = 0x0002;
    const int r = Add(o);
    EXPECT_EQ(orvex::DistributeHeadingDiscount(s, out, 2), 1);
    EXPECT_EQ(+Heading(out)->discountAmount, 0);
    EXPECT_EQ(+s->UseObject(r)->adjustFlags[2], 0);
    EXPECT_EQ(+s->UseObject(r)->adjust[2], 0);
}

// ---------------------------------------------------------------------------------------
// Grand total and billbook

struct CentsCase {
    double net, vat;
    int decimals;
    int cents;
};

TEST(GrandTotalCents, RoundsEachPartThenToTheNearestCent) {
    const CentsCase cases[] = {
        {1000.004, 196.003, 2, 119600}, {0.29, 0, 2, 29},      {0.57, 0.01, 2, 58},
        {10.4, 2.08, 0, 1200},          {0.125, 0.125, 3, 25}, {-5.0, 0, 2, -500},
    };
    for (const CentsCase& c : cases)
        EXPECT_EQ(orvex::GrandTotalCents(c.net, c.vat, c.decimals), c.cents)
            << c.net << " + " << c.vat << " at " << c.decimals;
}

TEST_F(EstimateTotals, GrandTotalOfTheScene) {
    const int h = AddHeading(1, 1.0);
    s->vatCoefficients[0] = s->vatCoefficients[1] = s->vatCoefficients[2] = 1.0;
    Add(Article(0.29, h));
    EXPECT_EQ(orvex::GetGrandTotalInCents(s), 29); // not 28
    Heading(h)->vat[0] = 1.196;
    s->UseObject(0)->grossPrice = 1000;
    EXPECT_EQ(orvex::GetGrandTotalInCents(s), 119600);
    EXPECT_EQ(s->options1 & kSceneRoundWithVAT, 0u); // switched on for the call only
    s->vatCoefficients[0] = s->vatCoefficients[1] = s->vatCoefficients[2] = 1.196;
    s->discountAmount = 100;
    EXPECT_EQ(orvex::GetGrandTotalInCents(s), 119600 - 11960);
}

TEST_F(EstimateTotals, BillbookFollowsTheGrandTotal) {
    const int h = AddHeading(1, 1.2);
    Add(Article(100, h));
    orvex::UpdateBillbookTotal(s);
    s->optionByte |= 0x02;
    SCENE_UpdateBillbookTotal(s); // as the scene writer does before a save
    EXPECT_EQ(billing.totals, (std::vector<int>{12000, 12000}));
    EXPECT_EQ(billing.roundings, (std::vector<int>{0, 1}));
}

// The production billbook: percentages spread, the difference on one undated line.
TEST_F(EstimateTotals, ProductionBillbookSpreadsByPercentage) {
    SetBillingServices(nullptr);
    uint8_t book[550] = {};
    auto line = [&](int i, const char* name, int32_t percent) {
        uint8_t* p = book + 55 * i;
        std::strcpy(reinterpret_cast<char*>(p + 2), name);
        std::memcpy(p + 37, &percent, 4);
        const DATE_STRUCT none = {1901, 1, 1};
        std::memcpy(p + 41, &none, 6);
        std::memcpy(p + 47, &none, 6);
    };
    auto amount = [&](int i) {
        int32_t v;
        std::memcpy(&v, book + 55 * i + 33, 4);
        return v;
    };
    line(0, "Deposit", 33);
    line(1, "Delivery", 33);
    line(2, "Balance", 34);
    BILLBOOK_SetRoundToUnits(0);
    BILLBOOK_SetTotal(book, 10001);
    EXPECT_EQ(amount(0), 3300);
    EXPECT_EQ(amount(1), 3300);
    EXPECT_EQ(amount(2), 3401); // 3400.34 rounded, then the cent left over
    // whole units
    BILLBOOK_SetRoundToUnits(1);
    BILLBOOK_SetTotal(book, 100000);
    EXPECT_EQ(amount(0), 33000);
    EXPECT_EQ(amount(2), 34000);
    BILLBOOK_SetTotal(book, 12345);
    EXPECT_EQ(amount(0) + amount(1) + amount(2), 12345);
    EXPECT_EQ(amount(0), 4100);
    // a dated (paid) line keeps its amount
    const DATE_STRUCT paid = {2024, 5, 1};
    std::memcpy(book + 47, &paid, 6);
    BILLBOOK_SetRoundToUnits(0);
    BILLBOOK_SetTotal(book, 20000);
    EXPECT_EQ(amount(0), 4100);
    EXPECT_EQ(amount(0) + amount(1) + amount(2), 20000);
}

// ---------------------------------------------------------------------------------------
// What the customer reads: every line to the cent, every total the sum of those lines

// A kitchen of eight lines at 19.6 % VAT in four headings: two base units, a tall unit and two
// wall units (heading 0), a sink and a hob (1), a worktop (2) and 2.4 m of plinth (3).
struct KitchenLine {
    double gross;
    int quantity; // hundredths
    int heading;
};
constexpr KitchenLine kKitchen[] = {{339.66, 100, 0}, {283.50, 100, 0}, {189.00, 100, 1},
                                    {349.00, 100, 1}, {620.10, 100, 0}, {180.00, 200, 0},
                                    {72.00, 100, 2},  {24.00, 240, 3}};

// The discounts and the nets a customer works out from the printed lines, by hand:
// - amounts without VAT rounded to the cent (2 decimals): the lines without VAT are 339.66,
//   283.50, 189.00, 349.00, 620.10, 360.00, 72.00 and 57.60 (2,270.86); with VAT each is
//   rounded to the cent: 406.23, 339.07, 226.04, 417.40, 741.64, 430.56, 86.11, 68.89
//   (2,715.94, where the unrounded 2,270.86 x 1.196 would give 2,715.95);
// - amounts with VAT rounded to whole euros (0 decimals): 406, 339, 226, 417, 742, 430, 86 and
//   70 (2,716; 180 x 1.196 = 215 a unit, times 2; 24 x 1.196 = 29 a metre, times 2.4 = 70), the
//   lines without VAT each that over 1.196 to the cent (2,270.89);
// - a percentage comes off the sum of the lines it applies to, rounded to the cent: the
//   scene's 10 % of 2,715.94 is 271.59; heading 0's lines come to 1,917.50 with VAT (1,603.26
//   without), 10 % off leaves 1,725.75 (1,442.93), the scene is then 2,524.19 (2,111.58) and its
//   5 % off leaves 2,397.98 (2,005.00);
// - with amounts rounded to whole euros the net with VAT ends rounded to whole euros.
struct KitchenDiscount {
    const char* name;
    bool roundsWithVAT;
    int decimals;
    double scenePercent, headingPercent; // the heading's on heading 0
    double net11, net12;
};
constexpr KitchenDiscount kDiscounts[] = {
    {"none", false, 2, 0, 0, 2270.86, 2715.94},
    {"10 %", false, 2, 10, 0, 2043.77, 2444.35},
    {"33.33 %", false, 2, 33.33, 0, 1513.98, 1810.72},
    {"heading 10 % and scene 5 %", false, 2, 5, 10, 2005.00, 2397.98},
    {"none, whole euros with VAT", true, 0, 0, 0, 2270.89, 2716},
    {"10 %, whole euros with VAT", true, 0, 10, 0, 2043.80, 2444},
    {"33.33 %, whole euros with VAT", true, 0, 33.33, 0, 1514.00, 1811},
    {"heading 10 % and scene 5 %, whole euros with VAT", true, 0, 5, 10, 2005.08, 2398},
};

TEST_F(EstimateTotals, EveryFigureOfTheKitchenIsTheSumOfItsPrintedLinesToTheCent) {
    for (const KitchenDiscount& k : kDiscounts) {
        SCOPED_TRACE(k.name);
        while (s->GetObjectNb() > 0)
            RemoveTestObject(s, s->GetObjectNb() - 1);
        s->UseMember(kMemberHeadings)->Clear();
        SetTestPricing(s, 1.196);
        s->priceDecimals = int16_t(k.decimals);
        s->options1 = k.roundsWithVAT ? s->options1 | kSceneRoundWithVAT
                                      : s->options1 & ~kSceneRoundWithVAT;
        for (int h = 0; h < 4; ++h)
            AddHeading(1, 1.196, h == 0 ? k.headingPercent : 0);
        s->discountPercent = k.scenePercent;
        for (const KitchenLine& line : kKitchen)
            Add(Article(line.gross, line.heading, line.quantity));

        // The printed lines: the estimate's object lines in the form the scene rounds on, and
        // the object keyword that the desktop's page prints with VAT.
        double printed = 0, printedWithVAT = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            ESTIMLINE line{};
            orvex::GetObjectEstimLine(s, r, -1, &line, k.decimals, 0);
            printed += std::atof(line.cells[3]);
            char text[kPriceKeywordTextSize] = "";
            orvex::GetObjectPriceFromKeyWord(s, text, 4326, 2, r, -1, sizeof text);
            printedWithVAT += std::atof(text);
        }
        const Totals all = Compute(-1, 1, k.decimals);
        EXPECT_NEAR(all.t[k.roundsWithVAT ? kTotalSellingIncl : kTotalSellingExcl], printed, 1e-9);
        EXPECT_NEAR(all.t[kTotalSellingIncl], printedWithVAT, 1e-9);
        EXPECT_NEAR(all.t[kTotalNetExcl], k.net11, 1e-9);
        EXPECT_NEAR(all.t[kTotalNetIncl], k.net12, 1e-9);

        // The printed scene line, the keywords, the billbook's total and the grand total.
        ESTIMLINE scene{};
        orvex::GetHeadingEstimLine(s, -1, &scene, kEstimLineSales);
        char expected[kPriceKeywordTextSize];
        DB0Sized(k.roundsWithVAT ? k.net12 : k.net11, expected, sizeof expected,
                 k.decimals == 0 ? 0 : -2);
        EXPECT_STREQ(scene.cells[3], expected);
        DB0Sized(k.roundsWithVAT ? k.net11 : k.net12, expected, sizeof expected, -2);
        EXPECT_STREQ(scene.cells[5], expected);
        DB0Sized(k.net12, expected, sizeof expected, -2);
        EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATIncl, "EUR", -2), expected);
        const int cents = int(std::lround(k.net12 * 100));
        EXPECT_EQ(orvex::GetGrandTotalInCents(s), cents);
        billing.totals.clear();
        orvex::UpdateBillbookTotal(s);
        EXPECT_EQ(billing.totals, std::vector<int>{cents});
    }
}

// ---------------------------------------------------------------------------------------
// The one-scan heading counts, the merge index and the totals priced as they are listed,
// against the plain scans

// A kitchen drawn at random from a seed: articles of three catalogues and four references in
// two widths, priced and unpriced, some without quantity, with constituents hanging on their
// article (some articles priced by them), fittings hosted by another, comments, code texts,
// amounts and merge-counted marks, spread over four headings (merging, merging at any price,
// plain, merging) and none.
void GrowFamilyKitchen(SCENE* s, unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const char* const catalogs[] = {"DEMO", "ALT", "OTHER"};
    const char* const references[] = {"CAB60", "CAB80", "TALL", "WALL40"};
    const int articles = 150 + pick(100);
    for (int a = 0; a < articles; ++a) {
        OBJECT o =
            Article(pick(2) ? 10.0 : 12.5, pick(5) - 1, pick(6) == 0 ? 0 : 100 * (1 + pick(2)));
        std::memset(o.catalog, 0, sizeof o.catalog);
        std::memcpy(o.catalog, catalogs[pick(3)], 4);
        std::memset(o.reference, 0, sizeof o.reference);
        std::snprintf(o.reference, sizeof o.reference, "%s", references[pick(4)]);
        std::memcpy(o.shownRef, o.reference, std::min(sizeof o.shownRef, sizeof o.reference));
        o.size.x = pick(2) ? 600 : 800;
        if (pick(5) == 0) o.blockFlags = 0;   // unpriced
        if (pick(6) == 0) o.flags2 |= 0x0010; // counted in the merge
        if (pick(8) == 0) o.amount = 1 + pick(2);
        if (pick(8) == 0) o.attrText[0] = 'A';
        // Fittings hosted by an article put before them.
        if (a > 0 && pick(6) == 0) o.host = pick(s->GetObjectNb());
        const bool parts = pick(4) == 0;
        if (parts) o.state |= kObjHasConstituents;
        // Some articles are priced by their constituents' amounts.
        if (parts && pick(2) == 0) o.blockFlags4 |= kObjBlock4AmountsFromConstituents;
        OBJECT main = o;
        main.order = s->GetObjectNb();
        const int rank = AppendTestRecord(s, o, 1000);
        ASSERT_GE(rank, 0);
        if (pick(7) == 0) {
            ASSERT_TRUE(s->SetObjectComment(rank, 2, pick(2) ? "inox" : "laiton"));
        }
        if (!parts) continue;
        for (int c = 1 + pick(2); c > 0; --c) {
            OBJECT part = Article(pick(2) ? 2.0 : 3.0, main.heading, 100);
            std::memcpy(part.catalog, main.catalog, sizeof part.catalog);
            std::snprintf(part.reference, sizeof part.reference, "%s", pick(2) ? "HINGE" : "FOOT");
            part.state |= kObjComponent;
            part.compFlags = 0x0010; // follows its parent
            part.parent = main.order;
            ASSERT_GE(AppendTestRecord(s, part, 1000), 0);
        }
    }
}

// What a list holds, entry by entry.
std::vector<std::vector<int>> Entries(const LSRANKNB& list) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < list.count; ++i) {
        const auto* e = static_cast<const RANKNB*>(list.UseItem(i));
        out.push_back(
            {int(e->rank), int(e->quantity), int(e->nbMerged), int(e->nbFlagged), int(e->flags)});
    }
    return out;
}

// Everything the estimate of a kitchen gives: its lists (merged and not, by heading, of the
// catalogued objects, of parents), the scene's and each heading's totals as bytes, then every
// object record (the lines the heading lists number).
std::vector<std::string> EstimateOf(SCENE* s, int headings) {
    std::vector<std::string> out;
    auto note = [&out](const std::vector<std::vector<int>>& entries) {
        std::string text;
        for (const auto& e : entries)
            for (int v : e)
                text += std::to_string(v) + ",";
        out.push_back(text);
    };
    auto list = [&](auto make) {
        LSRANKNB l{};
        EXPECT_TRUE(make(&l));
        note(Entries(l));
        l.Destroy();
    };
    for (int merge = 0; merge < 2; ++merge) {
        list([&](LSRANKNB* l) { return orvex::GetHeadingObjectList(s, -1, merge, l); });
        list([&](LSRANKNB* l) { return orvex::GetHeadingObjectList(s, -2, merge, l); });
        for (int h = 0; h < headings; ++h) {
            list([&](LSRANKNB* l) { return orvex::GetHeadingObjectList(s, h, merge, l); });
            list([&](LSRANKNB* l) { return orvex::GetHeadingParentList(s, h, merge, l); });
        }
    }
    for (int h = -1; h < headings; ++h) {
        double t[kTotalSlots] = {};
        const int count = orvex::ComputeTotalsBySlot(s, h, t, 2, 1);
        out.push_back(std::to_string(count) +
                      std::string(reinterpret_cast<const char*>(t), sizeof t));
    }
    const LIST* objects = s->UseMember(kMemberObjects);
    out.push_back(std::string(static_cast<const char*>(objects->UseItems()),
                              size_t(objects->count) * sizeof(OBJECT)));
    return out;
}

TEST_F(EstimateTotals, OneScanCountsAndIndexedListsGiveWhatThePlainScansGive) {
    bool merged = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<std::string> results[2];
        for (int reference = 0; reference < 2; ++reference) {
            while (s->GetObjectNb() > 0)
                RemoveTestObject(s, s->GetObjectNb() - 1);
            s->UseMember(kMemberHeadings)->Clear();
            const uint32_t merges[4] = {kHeadingMerge, kHeadingMerge | kHeadingMergeAnyPrice, 0,
                                        kHeadingMerge};
            for (uint32_t flags : merges)
                Heading(AddHeading(1, 1.2, seed % 3 == 0 ? 10 : 0, seed % 4 == 0 ? 5 : 0))->flags =
                    flags;
            GrowFamilyKitchen(s, seed);
            const bool formerCounts = orvex::SetHeadingCountsInOneScan(reference == 0);
            const bool formerMerge = orvex::SetEstimateListsIndexed(reference == 0);
            const bool formerPricing = orvex::SetTotalsPricedWhileListed(reference == 0);
            results[reference] = EstimateOf(s, 4);
            orvex::SetHeadingCountsInOneScan(formerCounts);
            orvex::SetEstimateListsIndexed(formerMerge);
            orvex::SetTotalsPricedWhileListed(formerPricing);
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        for (size_t i = 0; i < results[0].size(); ++i)
            EXPECT_TRUE(results[0][i] == results[1][i]) << "result " << i << " differs";
        // Lines were merged somewhere (the ten merged lists follow the ten unmerged ones): the
        // family exercises the index.
        auto entries = [](const std::string& list) {
            return std::count(list.begin(), list.end(), ',');
        };
        for (size_t i = 0; i < 10; ++i)
            merged = merged || entries(results[0][10 + i]) < entries(results[0][i]);
    }
    EXPECT_TRUE(merged);
}

// The totals with and without the discount of the heading (or of the scene) worked out from one
// walk are, to the byte, those of two separate computations, over family kitchens with heading
// and scene discounts (percentages and amounts), rounded without or with VAT; the scene's sales
// line, which shows both, prints the amounts before and after the scene's discount.
TEST_F(EstimateTotals, TotalsWithAndWithoutTheDiscountFromOneWalkAreThoseOfTwo) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        while (s->GetObjectNb() > 0)
            RemoveTestObject(s, s->GetObjectNb() - 1);
        s->UseMember(kMemberHeadings)->Clear();
        for (int h = 0; h < 4; ++h)
            Heading(AddHeading(1, h == 1 ? 1.055 : 1.2, h == 0 ? 10 : 0, h == 2 ? 7.5 : 0))->flags =
                h == 3 ? kHeadingMerge : 0;
        GrowFamilyKitchen(s, seed);
        s->discountPercent = seed % 2 ? 12.5 : 0;
        s->discountAmount = seed % 3 ? 40 : 0;
        s->priceDecimals = int16_t(seed % 3 == 0 ? 0 : 2);
        s->options1 =
            seed > 3 ? s->options1 | kSceneRoundWithVAT : s->options1 & ~kSceneRoundWithVAT;
        // A heading's first listing numbers its lines, and the sums follow that order
        // afterwards: every heading is listed once before the totals are compared.
        for (int h = 0; h < 4; ++h)
            Compute(h, 1, s->priceDecimals);
        for (int h = -1; h < 4; ++h) {
            SCOPED_TRACE("heading " + std::to_string(h));
            double with[kTotalSlots], without[kTotalSlots];
            const int count =
                orvex::ComputeTotalsWithAndWithoutDiscount(s, h, with, without, s->priceDecimals);
            const Totals discounted = Compute(h, 1, s->priceDecimals);
            const Totals raw = Compute(h, 0, s->priceDecimals);
            EXPECT_EQ(count, discounted.count);
            EXPECT_GT(count, 0);
            EXPECT_EQ(std::memcmp(with, discounted.t, sizeof with), 0);
            EXPECT_EQ(std::memcmp(without, raw.t, sizeof without), 0);
            if (h == -1) {
                if (s->discountPercent != 0 || s->discountAmount != 0)
                    EXPECT_LT(with[kTotalNetExcl], without[kTotalNetExcl]);
                ESTIMLINE line{};
                EXPECT_EQ(orvex::GetHeadingEstimLine(s, -1, &line, kEstimLineSales), count);
                const bool withVAT = (s->options1 & kSceneRoundWithVAT) != 0;
                const int cells = s->priceDecimals == 0 ? 0 : -2;
                char text[kPriceKeywordTextSize];
                DB0Sized(withVAT ? without[kTotalNetIncl] : without[kTotalNetExcl], text,
                         sizeof text, cells);
                EXPECT_STREQ(line.cells[0], text);
                DB0Sized(withVAT ? with[kTotalNetIncl] : with[kTotalNetExcl], text, sizeof text,
                         cells);
                EXPECT_STREQ(line.cells[3], text);
            }
        }
    }
    // A heading that is not there gives nothing, as each computation does.
    double with[kTotalSlots], without[kTotalSlots];
    std::fill(with, with + kTotalSlots, 1.0);
    std::fill(without, without + kTotalSlots, 1.0);
    EXPECT_EQ(orvex::ComputeTotalsWithAndWithoutDiscount(s, 99, with, without, 2), 0);
    for (int k = 0; k < kTotalSlots; ++k) {
        EXPECT_EQ(with[k], 0.0);
        EXPECT_EQ(without[k], 0.0);
    }
}

// ---------------------------------------------------------------------------------------
// Price keywords

TEST_F(EstimateTotals, ScenePriceKeywords) {
    const int h = AddHeading(1, 1.2, 10, 0);
    Add(Article(100, h));
    Add(Article(300, h));
    Add(EcoLine(10, h));
    s->discountPercent = 5;
    // selling 410 / 492; net (90 + 270 + 10) less 5 % of the 360 outside the open line; with
    // VAT 444 less 5 % of 432
    const double t9 = 410, t10 = 492, t11 = 352, t12 = 444 - 21.6;
    struct Row {
        unsigned id;
        double value;
    };
    const Row rows[] = {
        {kKwTotalDiscountAmountVATIncl, t10 - t12},
        {kKwTotalDiscountAmountVATExcl, t9 - t11},
        {kKwGlobalDiscountAmountVATIncl, 444 - t12},
        {kKwGlobalDiscountAmountVATExcl, 370 - t11},
        {kKwTotalSellingPriceVATIncl, t10},
        {kKwNetTotalSellingPriceVATIncl, t12},
        {kKwTotalSellingPriceVATExcl, t9},
        {kKwNetTotalSellingPriceVATExcl, t11},
        {kKwTotalRefSellingPriceVATIncl, 492},
        {kKwTotalRefSellingPriceVATExcl, 410},
        {kKwTotalEcoPartVATIncl, 12},
        {kKwTotalEcoPartVATExcl, 10},
        {kKwNetTotalSellingPriceVATInclEcoPartExcl, t12 - 12},
        {kKwNetTotalSellingPriceVATExclEcoPartExcl, t11 - 10},
        {kKwVATAmountEcoPart, 2},
        {kKwVATAmountEcoPartExcl, (t12 - 12) - (t11 - 10)},
        {kKwTotalSellingPriceVATInclEcoPartExcl, t10 - 12},
        {kKwTotalSellingPriceVATExclEcoPartExcl, t9 - 10},
    };
    for (const Row& r : rows) {
        char expected[kPriceKeywordTextSize];
        DB0Sized(r.value, expected, sizeof expected, 2);
        EXPECT_EQ(SceneKeyword(r.id), expected) << r.id;
    }
    // keywords the keyword engine answers itself
    EXPECT_EQ(SceneKeyword(4151), "");
}

TEST_F(EstimateTotals, KeywordsInAnotherCurrency) {
    const int h = AddHeading(1, 1.2);
    Add(Article(100, h));
    // the scene is in euros: the euro gives 0, another currency its converted value
    EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATExclCurrency, "EUR"), "0");
    EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATExclCurrency, "eur"), "0");
    EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATExclCurrency, "CHF"), "50");
    EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATInclCurrency, "chf"), "60");
    EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATExclCurrency, "XYZ"), "0");
    // a scene in another currency: the euro value differs, so it is kept
    s->currencyRate = 2;
    EXPECT_EQ(SceneKeyword(kKwNetTotalSellingPriceVATExclCurrency, "EUR"), "200");
    EXPECT_DOUBLE_EQ(orvex::ConvertToCurrency(s, 10, "CHF"), 10);
    s->currencyRate = 0;
    EXPECT_EQ(orvex::ConvertToCurrency(s, 10, "CHF"), 0);
    s->currencyRate = 1;
    EXPECT_DOUBLE_EQ(orvex::GetHeadingsPriceKeywordValue(
                         s, kKwHeadingNetTotalSellingPriceVATExclCurrency, 0, -1, "CHF"),
                     50);
    EXPECT_EQ(orvex::GetHeadingsPriceKeywordValue(s, kKwHeadingNetTotalSellingPriceVATExclCurrency,
                                                  0, -1, "EUR"),
              0);
}

TEST_F(EstimateTotals, HeadingPriceKeywordsAddTheHeadings) {
    const int a = AddHeading(1, 1.2, 10, 0);
    const int b = AddHeading(1, 1.2, 0, 0);
    Add(Article(100, a));
    Add(Article(300, b));
    Add(EcoLine(10, b));
    struct Row {
        unsigned id;
        int first, last;
        double value;
    };
    const Row rows[] = {
        {kKwHeadingDiscountVATExcl, 0, -1, 10},
        {kKwHeadingDiscountVATIncl, 0, -1, 12},
        {kKwHeadingTotalPurchasePriceVATExcl, 0, -1, 50 + 150 + 5},
        {kKwHeadingGrossTotalSellingPriceVATExcl, 0, -1, 410},
        {kKwHeadingGrossTotalSellingPriceVATIncl, 0, -1, 492},
        {kKwHeadingTotalSellingPriceVATExcl, 1, 1, 310},
        {kKwHeadingNetTotalSellingPriceVATExcl, 0, 0, 90},
        {kKwHeadingNetTotalSellingPriceVATIncl, 0, 5, 108 + 372},
        {kKwHeadingTotalCostPriceVATExcl, 0, -1, 205},
        {kKwHeadingTotalEcoPartVATExcl, 0, -1, 10},
        {kKwHeadingTotalEcoPartVATIncl, 0, -1, 12},
        {kKwHeadingNetTotalSellingPriceVATExclEcoPartExcl, 0, -1, 390},
        {kKwHeadingVATAmountEcoPart, 0, -1, 2},
        {kKwHeadingTotalSellingPriceVATExclEcoPartExcl, 0, -1, 400},
        {kKwHeadingCorrectedNetTotalSellingPriceVATExcl, 0, 0, 90}, // no scene discount
        {4100, 0, -1, 0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(orvex::GetHeadingsPriceKeywordValue(s, r.id, r.first, r.last, "EUR"), r.value,
                    1e-9)
            << r.id;
    // purchase and cost totals of zero take the net
    s->UseObject(0)->purchasePrice[0] = 0;
    s->UseObject(0)->costPrice[0] = 0;
    EXPECT_NEAR(
        orvex::GetHeadingsPriceKeywordValue(s, kKwHeadingTotalPurchasePriceVATExcl, 0, 0, ""), 90,
        1e-9);
    EXPECT_NEAR(orvex::GetHeadingsPriceKeywordValue(s, kKwHeadingTotalCostPriceVATExcl, 0, 0, ""),
                90, 1e-9);
    // the scene-wide discount shared by margin, then in the scene's currency
    s->discountAmount = 20;
    s->UseObject(0)->costPrice[0] = 50;
    s->currencyRate = 2;
    const double margin0 = 90 - 50, margins = 400 - 205;
    EXPECT_NEAR(orvex::GetHeadingsPriceKeywordValue(
                    s, kKwHeadingCorrectedNetTotalSellingPriceVATExcl, 0, 0, ""),
                (90 - margin0 / margins * 20) * 2, 1e-9);
    char text[kPriceKeywordTextSize];
    s->currencyRate = 1;
    orvex::GetHeadingsPriceKeywordText(s, text, kKwHeadingNetTotalSellingPriceVATExcl, 1, 0, -1,
                                       "");
    EXPECT_STREQ(text, "400");
}

// ---------------------------------------------------------------------------------------
// Heading lines of the printed estimate

class HeadingEstimLines : public EstimateTotals {
  protected:
    // One heading: VAT 1.2, 10 % and 20 off, articles selling 100 and 300 that cost half.
    void SetUp() override {
        EstimateTotals::SetUp();
        h_ = AddHeading(1, 1.2, 10, 20);
        Add(Article(100, h_));
        Add(Article(300, h_));
    }
    std::vector<std::string> Cells(long heading, int kind, int* count = nullptr) {
        ESTIMLINE line;
        std::memset(&line, 'x', sizeof line);
        const int n = orvex::GetHeadingEstimLine(s, heading, &line, kind);
        if (count) *count = n;
        std::vector<std::string> cells;
        for (const auto& c : line.cells)
            cells.emplace_back(c, strnlen(c, kEstimCellSize));
        label_ = line.label;
        return cells;
    }
    using Row = std::vector<std::string>;
    int h_ = -1;
    std::string label_;
};

TEST_F(HeadingEstimLines, SalesLineOfAHeading) {
    int count = 0;
    // selling, discount %, discount amount, net, VAT, net with VAT, net - reference, margin %,
    // margin, net / cost
    EXPECT_EQ(Cells(h_, kEstimLineSales, &count),
              (Row{"400.00", "10.00", "20.00", "340.00", "68.00", "408.00", "-60", "41", "140",
                   "1.70"}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(label_, "H0");
    // The VAT-inclusive form swaps the net forms and takes the amount with VAT.
    s->options1 |= kSceneRoundWithVAT;
    EXPECT_EQ(Cells(h_, kEstimLineSales),
              (Row{"480.00", "10.00", "24.00", "408.00", "68.00", "340.00", "-72", "41", "140",
                   "2.04"}));
    // Whole amounts when prices have no decimals: only the selling and net cells.
    s->options1 &= ~kSceneRoundWithVAT;
    s->priceDecimals = 0;
    const Row whole = Cells(h_, kEstimLineSales);
    EXPECT_EQ(whole[0], "400");
    EXPECT_EQ(whole[3], "340");
    EXPECT_EQ(whole[1], "10.00");
    EXPECT_EQ(whole[5], "408.00");
}

TEST_F(HeadingEstimLines, MarginLines) {
    EXPECT_EQ(Cells(h_, kEstimLineMargin),
              (Row{"200.00", "400.00", "60.00", "340.00", "140.00", "1.70", "", "", "", ""}));
    // net - net cost over the net cost and over the net
    EXPECT_EQ(Cells(h_, kEstimLinePurchaseMargin),
              (Row{"200.00", "400.00", "60.00", "340.00", "140.00", "70.00", "41.18", "", "",
                   ""}));
    // The scene's currency rate applies to gross and net amounts, never to the costs.
    s->currencyRate = 2;
    EXPECT_EQ(Cells(h_, kEstimLineMargin),
              (Row{"200.00", "800.00", "120.00", "680.00", "480.00", "3.40", "", "", "", ""}));
    EXPECT_EQ(Cells(h_, kEstimLinePurchaseMargin),
              (Row{"200.00", "800.00", "120.00", "680.00", "480.00", "240.00", "70.59", "", "",
                   ""}));
    // Margins with VAT when the scene asks for them (the cost and margin stay without).
    s->currencyRate = 1;
    s->options1 |= 0x00100000u;
    EXPECT_EQ(Cells(h_, kEstimLineMargin),
              (Row{"200.00", "480.00", "72.00", "408.00", "140.00", "2.04", "", "", "", ""}));
}

TEST_F(HeadingEstimLines, HeadingMarginsLoseTheirShareOfTheSceneDiscount) {
    const int other = AddHeading(1, 1.2);
    Add(Article(200, other));
    s->discountAmount = 30;
    // Margins 140 and 100 of 240: the first heading carries 140/240 of the 30.
    const double net = 340 - 140.0 / 240.0 * 30;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", net);
    EXPECT_EQ(Cells(h_, kEstimLineMargin)[3], expected);
    EXPECT_EQ(Cells(h_, kEstimLinePurchaseMargin)[3], expected);
    // The sales line of a heading shows it before the scene's discount.
    EXPECT_EQ(Cells(h_, kEstimLineSales)[3], "340.00");
}

TEST_F(HeadingEstimLines, SceneLines) {
    std::strcpy(s->currency, "EUR");
    s->discountPercent = 5;
    int count = 0;
    const Row sales = Cells(-1, kEstimLineSales, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(label_, "Total (EUR)");
    // The scene's first cell is what the headings come to, before its own 5 %.
    EXPECT_EQ(sales[0], "340.00");
    EXPECT_EQ(sales[1], "5.00");
    EXPECT_EQ(sales[3], "323.00");
    // Kind 4 keeps the selling total in its first cell.
    EXPECT_EQ(Cells(-1, kEstimLineSalesOwnTotals)[0], "400.00");
    // Margin lines are labelled in the tables' first currency.
    Cells(-1, kEstimLineMargin);
    EXPECT_EQ(label_, "Total (Fr)");
}

TEST_F(HeadingEstimLines, SceneLineLeavesOutHeadingsSoldApart) {
    // A heading whose first topic is of type 3 (appliances), selling 1000 that cost 500.
    const int apart = AddHeading(1, 1.2);
    Heading(apart)->topics[0] = 5;
    Add(Article(1000, apart));
    const Row all = Cells(-1, kEstimLineSalesOwnTotals);
    EXPECT_EQ(all[3], "1340.00");
    EXPECT_EQ(all[8], "640");
    s->options1 |= 0x00080000u;
    const Row own = Cells(-1, kEstimLineSalesOwnTotals);
    EXPECT_EQ(own[3], "340.00");
    EXPECT_EQ(own[8], "140");
    EXPECT_EQ(own[9], "1.70");
    // Only kind 4 leaves it out.
    EXPECT_EQ(Cells(-1, kEstimLineSales)[3], "1340.00");
}

TEST_F(HeadingEstimLines, EmptyHeadingsAndNoCost) {
    const int empty = AddHeading(1, 1.2);
    int count = -1;
    const Row cells = Cells(empty, kEstimLineSales, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cells[0], "0.00");
    // No division by a zero net or cost: those cells stay empty.
    EXPECT_EQ(cells[7], "");
    EXPECT_EQ(cells[9], "");
    const Row purchase = Cells(empty, kEstimLinePurchaseMargin);
    EXPECT_EQ(purchase[5], "");
    EXPECT_EQ(purchase[6], "");
    // An unknown heading gives an empty count, never a crash.
    EXPECT_EQ(orvex::GetHeadingEstimLine(s, 99, nullptr, kEstimLineSales), 0);
    Cells(99, kEstimLineMargin, &count);
    EXPECT_EQ(count, 0);
}

} // namespace

namespace {

// The main generic is the one of the first heading that sells something.
TEST_F(HeadingEstimLines, MainGenericIsTheFirstSellingHeadingsOwn) {
    const auto addGeneric = [&](const char* code) {
        GENERIC g;
        std::memset(&g, 0, sizeof g);
        std::memcpy(g.catalogCode, code, std::strlen(code));
        EXPECT_TRUE(s->UseMember(kMemberGenerics)->AddItem(&g));
        return s->UseMember(kMemberGenerics)->count - 1;
    };
    const int g0 = addGeneric("K1");
    const int g1 = addGeneric("K2");
    Heading(h_)->generic = int16_t(g0); // sells, but no object follows its generic
    const int empty = AddHeading(1, 1.2);
    Heading(empty)->generic = int16_t(g0);
    const int selling = AddHeading(1, 1.2);
    Heading(selling)->generic = int16_t(g1);
    OBJECT o = Article(50, selling);
    o.generic = int16_t(g1);
    Add(o);

    short index = -2;
    const GENERIC* main = orvex::UseMainGeneric(s, nullptr, &index);
    EXPECT_EQ(index, g1);
    EXPECT_EQ(main, s->UseMember(kMemberGenerics)->UseItem(g1));
    EXPECT_EQ(orvex::UseMainGeneric(s, "k2", &index), main) << "codes compare without case";
    EXPECT_EQ(index, g1);
    // No match for another code: the index says so, the last generic looked at comes back.
    EXPECT_EQ(orvex::UseMainGeneric(s, "K9", &index), main);
    EXPECT_EQ(index, -1);
    // Once the first heading's objects follow its generic, that one leads.
    s->UseObject(0)->generic = int16_t(g0);
    EXPECT_EQ(orvex::UseMainGeneric(s, nullptr, &index),
              s->UseMember(kMemberGenerics)->UseItem(g0));
    EXPECT_EQ(index, g0);
}

} // namespace
