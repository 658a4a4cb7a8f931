// Estimate totals and discounts: the totals of a heading or of the scene, the discounts and their
// spreading over the lines, the price keywords answered from the totals, and the rounding of
// the grand total handed to the billbook.
#pragma once

#include <cstdint>

struct SCENE;

// The fourteen totals of orvex::ComputeTotals and ComputeHeadingTotals, in the order of their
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

// The fourteen totals (each out may be null): purchase, net purchase, cost, net cost,
// reference without and with VAT, gross without and with VAT, selling without and with VAT,
// net without and with VAT, open lines without and with VAT: the slots of TotalSlot
// (estimate_totals.h), in order. Heading -1: the whole scene.
// flags bit 0 applies the heading's (the scene's) own discount. The count of priced
// entries; a heading (or the scene) with an empty list loses its discount.
int ComputeTotals(SCENE* scene, int heading, double* t1, double* t2, double* t3, double* t4,
                  double* t5, double* t6, double* t7, double* t8, double* t9, double* t10,
                  double* t11, double* t12, double* t13, double* t14, int decimals, int flags);
// As ComputeTotals; with grouped headings heading 0 sums the headings of type 1 and the
// others of type 1 give zeroes.
int ComputeHeadingTotals(SCENE* scene, int heading, double* t1, double* t2, double* t3, double* t4,
                         double* t5, double* t6, double* t7, double* t8, double* t9, double* t10,
                         double* t11, double* t12, double* t13, double* t14, int decimals,
                         int flags);
// The VAT coefficient at the current index: the heading's (-1: the scene's); a coefficient
// of 0 takes the scene's, then 1.196.
double GetHeadingVATCoeff(const SCENE* scene, int heading);
// The VAT rate in percent as text (out: kPriceKeywordTextSize bytes).
void GetHeadingVATRateText(const SCENE* scene, char* out, int decimals, int heading);
// An amount of the scene's currency in another currency; 0 for an unknown code.
double ConvertToCurrency(const SCENE* scene, double amount, const char* currencyCode);
double GetHeadingOwnDiscountPercent(const SCENE* scene, int heading);
double GetHeadingOwnDiscountAmount(const SCENE* scene, int heading, int withVAT);
// The discount shown for a heading: with grouped headings heading 0 stands for the headings
// of type 1.
double GetHeadingDiscountPercent(SCENE* scene, int heading);
double GetHeadingDiscountAmount(SCENE* scene, int heading, int withVAT);
// amount times the own percentage / 100 plus the own amount.
double GetDiscountOn(const SCENE* scene, int heading, double amount, int withVAT);
// Takes a heading's share of the scene-wide discount off its net amounts (netIncl may be
// null).
void ApplyGlobalDiscountShare(SCENE* scene, double* netExcl, double* netIncl, double headingCost,
                              int decimals);
void ClearHeadingDiscount(SCENE* scene, int heading);
// Sets a heading's (-1: the scene's) discount from a percentage, an amount or a target net
// (each may be null).
void SetHeadingEstimModif(SCENE* scene, long heading, double* percent, double* amount,
                          double* targetNet, int decimals, int withVAT);
// which 0: the percentage, 1: the amount, as text with 2 decimals. 1.
int GetHeadingDiscountText(SCENE* scene, int heading, int which, char* out, int size);
// 1 when the text is a number and was set; 0 otherwise.
int SetHeadingDiscountText(SCENE* scene, int heading, unsigned which, const char* text);
// Moves a heading's (-1: every) discount into its objects as absolute unit prices; the
// count of priced entries, 0 when there was nothing to spread.
int DistributeHeadingDiscount(SCENE* scene, long heading, int decimals);
void DeleteDiscountDistrib(SCENE* scene, long heading);
// The scene's net total with VAT in cents, and the billbook kept in step with it.
int GetGrandTotalInCents(SCENE* scene);
void UpdateBillbookTotal(SCENE* scene);
// Price keywords of the scene and of a range of headings (last -1: the last heading); the
// texts hold kPriceKeywordTextSize bytes.
void GetScenePriceKeywordText(SCENE* scene, char* out, unsigned keyword, int decimals,
                              const char* currencyCode);
double GetHeadingsPriceKeywordValue(SCENE* scene, unsigned keyword, int first, int last,
                                    const char* currencyCode);
void GetHeadingsPriceKeywordText(SCENE* scene, char* out, int keyword, int decimals, int first,
                                 int last, const char* currencyCode);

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
// orvex::ComputeTotals (grouped: ComputeHeadingTotals) into one array indexed by TotalSlot;
// the same count of priced entries.
int ComputeTotalsBySlot(SCENE* s, int heading, double (&t)[kTotalSlots], int decimals, int flags,
                        bool grouped = false);
// The totals of orvex::ComputeTotals with the heading's (or the scene's) own discount taken off
// (flags 1) and before it (flags 0), from one walk over the objects; the count of priced entries.
int ComputeTotalsWithAndWithoutDiscount(SCENE* s, int heading, double (&withDiscount)[kTotalSlots],
                                        double (&withoutDiscount)[kTotalSlots], int decimals);
} // namespace orvex
