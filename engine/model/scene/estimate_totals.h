// Estimate totals and discounts: the keyword ids answered from the totals and the rounding of
// the grand total handed to the billbook. The operations themselves are SCENE members.
#pragma once

#include <cstdint>

struct SCENE;

// Scene price keywords answered from the scene's totals.
enum : unsigned {
    kKwTotalDiscountAmountVATIncl = 4166,
    kKwTotalDiscountAmountVATExcl = 4167,
    kKwGlobalDiscountAmountVATIncl = 4168,
    kKwGlobalDiscountAmountVATExcl = 4169,
    kKwTotalSellingPriceVATIncl = 4170,
    kKwNetTotalSellingPriceVATIncl = 4171,
    kKwTotalSellingPriceVATExcl = 4172,
    kKwNetTotalSellingPriceVATExcl = 4173,
    kKwTotalRefSellingPriceVATIncl = 4180,
    kKwTotalRefSellingPriceVATExcl = 4181,
    kKwNetTotalSellingPriceVATInclCurrency = 4182,
    kKwNetTotalSellingPriceVATExclCurrency = 4183,
    kKwTotalEcoPartVATIncl = 4192,
    kKwTotalEcoPartVATExcl = 4193,
    kKwNetTotalSellingPriceVATInclEcoPartExcl = 4194,
    kKwNetTotalSellingPriceVATExclEcoPartExcl = 4195,
    kKwVATAmountEcoPart = 4196,
    kKwVATAmountEcoPartExcl = 4197,
    kKwTotalSellingPriceVATInclEcoPartExcl = 4198,
    kKwTotalSellingPriceVATExclEcoPartExcl = 4199,
};

// Heading price keywords, summed over a range of headings.
enum : unsigned {
    kKwHeadingDiscountVATIncl = 4215,
    kKwHeadingDiscountVATExcl = 4216,
    kKwHeadingTotalPurchasePriceVATExcl = 4219,
    kKwHeadingNetTotalPurchasePriceVATExcl = 4220,
    kKwHeadingGrossTotalSellingPriceVATIncl = 4221,
    kKwHeadingGrossTotalSellingPriceVATExcl = 4222,
    kKwHeadingTotalSellingPriceVATIncl = 4223,
    kKwHeadingTotalSellingPriceVATExcl = 4224,
    kKwHeadingNetTotalSellingPriceVATIncl = 4225,
    kKwHeadingNetTotalSellingPriceVATExcl = 4226,
    kKwHeadingCorrectedNetTotalSellingPriceVATIncl = 4227,
    kKwHeadingCorrectedNetTotalSellingPriceVATExcl = 4228,
    kKwHeadingNetTotalSellingPriceVATInclCurrency = 4238,
    kKwHeadingNetTotalSellingPriceVATExclCurrency = 4239,
    kKwHeadingTotalCostPriceVATExcl = 4242,
    kKwHeadingNetTotalCostPriceVATExcl = 4243,
    kKwHeadingTotalEcoPartVATIncl = 4244,
    kKwHeadingTotalEcoPartVATExcl = 4245,
    kKwHeadingNetTotalSellingPriceVATInclEcoPartExcl = 4246,
    kKwHeadingNetTotalSellingPriceVATExclEcoPartExcl = 4247,
    kKwHeadingVATAmountEcoPart = 4248,
    kKwHeadingVATAmountEcoPartExcl = 4249,
    kKwHeadingTotalSellingPriceVATInclEcoPartExcl = 4250,
    kKwHeadingTotalSellingPriceVATExclEcoPartExcl = 4251,
};

// Flags of a price adjustment (OBJECT::adjustFlags, beside kAdjustAmount and the others): a unit
// price that carries a discount the designer set on the estimate, spread over the lines: the
// discount of the object's heading, and that of the whole scene. The totals then take that
// discount off no more, and setting the discount again replaces the spread (see
// orvex::SpreadDiscountsOverLines); an adjustment without these bits is the designer's own.
constexpr uint16_t kAdjustSpreadHeading = 0x08;
constexpr uint16_t kAdjustSpreadScene = 0x10;
constexpr uint16_t kAdjustSpread = kAdjustSpreadHeading | kAdjustSpreadScene;

// Discount kinds of the heading discount texts.
constexpr int kDiscountPercentText = 0;
constexpr int kDiscountAmountText = 1;

namespace orvex {
// The grand total in cents of a net and a VAT amount, each first rounded to the price decimals:
// to the nearest cent, so that binary fractions below a cent (0.29 held as 0.28999...) are not
// lost.
int GrandTotalCents(double net, double vat, int decimals);
// Shows the discounts the designer set (each heading's, then the scene's) spread over the
// estimate's lines as their discounted unit prices, in place of the spread shown before: the
// headings and the scene keep the discounts as set, and the lines come to the same however
// often they were set. A line priced by the designer himself keeps its price and takes no
// share.
void SpreadDiscountsOverLines(SCENE* s, int decimals);
} // namespace orvex
