// Estimate totals and discounts: the keyword ids answered from the totals and the rounding of
// the grand total handed to the billbook. The operations themselves are SCENE members.
#pragma once

#include <cstdint>

struct SCENE;

// The fourteen totals of SCENE::ComputeTotals and ComputeHeadingTotals, in the order of their
// outputs, each slot named after what it holds: amounts in the scene's currency, "Excl" without
// VAT and "Incl" with it. Read them as an array of kTotalSlots doubles indexed by slot
// (orvex::ComputeTotalsBySlot fills one); the totals are worked out for each request and never
// stored.
enum TotalSlot : int {
    kTotalPurchase,    // the purchase price
    kTotalNetPurchase, // the net purchase price
    kTotalCost,        // the cost price
    kTotalNetCost,     // the net cost price
    kTotalRefExcl,     // the reference selling price
    kTotalRefIncl,
    kTotalGrossExcl, // the gross selling price, each line to the cent as it prints
    kTotalGrossIncl,
    kTotalSellingExcl, // the selling price, the lines' own discounts applied
    kTotalSellingIncl,
    kTotalNetExcl, // the net selling price: the heading's (the scene's) discount applied too
    kTotalNetIncl,
    kTotalOpenExcl, // the open lines (eco-parts), which carry no discount
    kTotalOpenIncl,
    kTotalSlots
};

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

// Two flags of a price adjustment (OBJECT::adjustFlags, beside kAdjustAmount and the others)
// that some earlier builds of this engine wrote on adjustment 2: a unit price that was only a
// copy of the heading's (0x08) or the scene's (0x10) discount spread over the line, while the
// heading and the scene kept that discount too. No scene written now holds them; a scene read
// with them drops those copies (orvex::TakeBackDiscountCopiesFromLines), so that the discount
// kept by the heading and the scene comes off once.
constexpr uint16_t kAdjustDiscountCopyOfHeading = 0x08;
constexpr uint16_t kAdjustDiscountCopyOfScene = 0x10;
constexpr uint16_t kAdjustDiscountCopy = kAdjustDiscountCopyOfHeading | kAdjustDiscountCopyOfScene;

// Discount kinds of the heading discount texts.
constexpr int kDiscountPercentText = 0;
constexpr int kDiscountAmountText = 1;

// Recomputes the billbook total before a save: the scene's grand total handed to the billbook.
void SCENE_UpdateBillbookTotal(SCENE* scene);

namespace orvex {
// The grand total in cents of a net and a VAT amount, each first rounded to the price decimals:
// to the nearest cent, so that binary fractions below a cent (0.29 held as 0.28999...) are not
// lost.
int GrandTotalCents(double net, double vat, int decimals);
// Clears adjustment 2 of every line that holds a copy of its heading's or the scene's discount
// (kAdjustDiscountCopy), as some earlier builds wrote them beside the discount itself; a unit
// price without those flags is the designer's own and stays. Gives the count of lines cleared.
int TakeBackDiscountCopiesFromLines(SCENE* s);
// Off (the tests' reference): the totals list their objects first, then price each line in a
// second pass over the list, in place of pricing each object as the list takes it in. Returns
// the previous setting.
bool SetTotalsPricedWhileListed(bool on);
// SCENE::ComputeTotals (grouped: ComputeHeadingTotals) into one array indexed by TotalSlot;
// the same count of priced entries.
int ComputeTotalsBySlot(SCENE* s, int heading, double (&t)[kTotalSlots], int decimals, int flags,
                        bool grouped = false);
// The totals of SCENE::ComputeTotals with the heading's (or the scene's) own discount taken off
// (flags 1) and before it (flags 0), from one walk over the objects; the count of priced entries.
int ComputeTotalsWithAndWithoutDiscount(SCENE* s, int heading, double (&withDiscount)[kTotalSlots],
                                        double (&withoutDiscount)[kTotalSlots], int decimals);
} // namespace orvex
