// The Heading keyword class: a heading's catalogue, model and finish texts, its name and
// discounts, totals over a range of headings and the margins and coefficients computed from
// them.
#include "engine/api/keyword_reader_heading.h"

#include "engine/api/keyword_reader_args.h"
#include "engine/api/keyword_table.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/scene/scene.h"
#include "engine/model/tables/currency_rate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kwreader;

namespace {

// A sum at or below this counts as zero when it would be a divisor.
constexpr double kTinySum = 1e-6;

// Picks the ids that GetHeadingsPriceKeywordText answers. The range tests rely on the order of the
// ids in the keyword table: an id inserted between two bounds is routed here as well.
bool IsHeadingTotal(int id) {
    return id == kKeywordHeadingDiscountVATIncl || id == kKeywordHeadingDiscountVATExcl ||
           (id >= kKeywordHeadingTotalPurchasePriceVATExcl &&
            id <= kKeywordHeadingNetTotalSellingPriceVATExcl) ||
           id == kKeywordHeadingNetTotalSellingPriceVATInclCurrency ||
           id == kKeywordHeadingNetTotalSellingPriceVATExclCurrency ||
           (id >= kKeywordHeadingTotalCostPriceVATExcl &&
            id <= kKeywordHeadingTotalSellingPriceVATExclEcoPartExcl);
}

// Picks the ids that Computed works out from the heading totals. An id added inside the range also
// needs its own case there, or it falls into the default branch and is answered as a gross margin
// rate.
bool IsComputed(int id) {
    return id == kKeywordHeadingTotalDiscountAmountVATIncl ||
           id == kKeywordHeadingTotalDiscountAmountVATExcl ||
           id == kKeywordHeadingCorrectedNetTotalSellingPriceVATIncl ||
           id == kKeywordHeadingCorrectedNetTotalSellingPriceVATExcl ||
           (id >= kKeywordHeadingCorrectedVATAmount && id <= kKeywordHeadingGrossMarginRate);
}

// The headings first..last of a range argument: the last is heading number `n` of argument 2
// (the first heading itself when that is empty), held to the scene's headings.
int LastHeading(const ARGS& a, int first, int count) {
    // The argument counts from 1 and the result from 0. With first = 2 and 5 headings, an empty
    // argument gives 3 - 1 = 2, and "9" gives 8, held to 4. An end before first is not raised: a
    // loop from first to last then makes no pass and its sum stays 0.
    const int last = a.Number(2, first + 1) - 1;
    return last >= count ? count - 1 : last;
}

// Adds up the range in s1 (the amount or selling side) and s2 (the cost side) and divides once
// after the loop. A ratio is therefore that of the whole range, not the mean of the headings'
// ratios, and large headings weigh more.
double Computed(SCENE* s, int id, int first, int last) {
    double s1 = 0, s2 = 0;
    for (int h = first; h <= last; ++h) {
        double t[kTotalSlots] = {};
        orvex::ComputeTotalsBySlot(s, h, t, s->priceDecimals, 1, true);
        double c = t[kTotalCost], nc = t[kTotalNetCost];
        const double gx = t[kTotalGrossExcl], gi = t[kTotalGrossIncl];
        double nx = t[kTotalNetExcl], ni = t[kTotalNetIncl];
        // A heading without a cost takes its net selling price as cost, and one without a net cost
        // takes the cost just settled. Both must happen before the next call changes nx, so that
        // the fallback is the price before the global discount.
        if (c == 0) c = nx;
        if (nc == 0) nc = c;
        // Changes nx and ni in place. The gross amounts stay untouched, so the discount amounts
        // below also contain this share.
        orvex::ApplyGlobalDiscountShare(s, &nx, &ni, c, s->priceDecimals);
        // Without a usable currency rate the factor is 1 and the amounts stay as computed.
        const double rate = IsCurrencyRate(s->currencyRate) ? double(s->currencyRate) : 1.0;
        const double GX = gx * rate, GI = gi * rate, NX = nx * rate, NI = ni * rate;
        switch (id) {
        case kKeywordHeadingTotalDiscountAmountVATIncl:
            s1 += GI - NI;
            break;
        case kKeywordHeadingTotalDiscountAmountVATExcl:
            s1 += GX - NX;
            break;
        case kKeywordHeadingCorrectedNetTotalSellingPriceVATIncl:
            s1 += NI;
            break;
        case kKeywordHeadingCorrectedNetTotalSellingPriceVATExcl:
            s1 += NX;
            break;
        case kKeywordHeadingCorrectedVATAmount:
            s1 += NI - NX;
            break;
        case kKeywordHeadingMarginAmountVATExcl:
            s1 += NX - c;
            break;
        case kKeywordHeadingNetMarginAmountVATExcl:
            s1 += NX - nc;
            break;
        case kKeywordHeadingNetMarginPercentage:
            s1 += NX;
            s2 += nc;
            break;
        case kKeywordHeadingSellingCoefficientVATIncl:
            s1 += NI;
            s2 += c;
            break;
        case kKeywordHeadingSellingCoefficientVATExcl:
            s1 += NX;
            s2 += c;
            break;
        // Gathers the same sums as the net margin percentage; the two differ only in the divisor
        // used after the loop.
        default:
            s1 += NX;
            s2 += nc;
            break; // kKeywordHeadingGrossMarginRate
        }
    }
    // Ids before this one are plain amounts and are complete in s1. The comparison depends on the
    // ratio ids following the amount ids in the table.
    if (id < kKeywordHeadingNetMarginPercentage) return s1;
    // Without a cost sum to divide by, s1 is returned undivided. The negated comparison also sends
    // a NaN sum this way.
    if (!(s2 > kTinySum)) return s1;
    // For a selling sum of 150 over a cost of 100, the net margin percentage is 50 (over cost),
    // the coefficient 1.5, and the gross margin rate 33.33 (over the selling sum).
    switch (id) {
    case kKeywordHeadingNetMarginPercentage:
        return (s1 - s2) / s2 * 100;
    case kKeywordHeadingSellingCoefficientVATIncl:
    case kKeywordHeadingSellingCoefficientVATExcl:
        return s1 / s2;
    default:
        // A rate over no selling amount is no rate: 0 rather than a division by nothing.
        return s1 > kTinySum ? (s1 - s2) / s1 * 100 : 0;
    }
}

} // namespace

// Settles the heading first, then tries the price totals, the computed values and finally the
// single-heading texts. Many branches return kAnswered without adding a cluster when there is
// nothing to show, so a caller must not expect one after every kAnswered. The scene must not be
// null.
int orvex::GetHeadingKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer,
                                  int defaultHeading) {
    if (id < kKeywordHeadingNumberOfObjects ||
        id > kKeywordHeadingTotalSellingPriceVATExclEcoPartExcl)
        return kNotAnswered;
    const ARGS a(args);
    int heading = defaultHeading;
    // Argument 1 counts from 1. "0" is accepted as a number and becomes -1, which ends in
    // kOutOfRange, while an empty, negative or non-numeric argument leaves the default heading.
    if (a.IsNumber(1) && a.Number(1, -1) >= 0) heading = a.Number(1, 0) - 1;
    const LIST* headings = scene->UseMember(kMemberHeadings);
    const int count = headings ? headings->count : 0;
    // Also ends every request on a scene without headings, so the code below can index the heading
    // freely.
    if (heading < 0 || heading >= count) return kOutOfRange;

    if (IsHeadingTotal(id)) {
        // Only the commas are required, not the values: "1,," passes and takes the defaults, "1,2"
        // is a bad argument.
        if (!a.Has(2) || !a.Has(3)) return kBadArgument;
        const std::string code = a.Text(4, 19);
        char value[kPriceKeywordTextSize] = "";
        orvex::GetHeadingsPriceKeywordText(scene, value, id, a.Number(3, SceneDecimals(scene)),
                                           heading, LastHeading(a, heading, count),
                                           code.empty() ? nullptr : code.c_str());
        return Answer(answer, value);
    }
    if (IsComputed(id)) {
        if (!a.Has(2) || !a.Has(3)) return kBadArgument;
        // Ratios default to at most 2 decimals, amounts to exactly the scene's price decimals.
        const int decimals =
            a.Number(3, id >= kKeywordHeadingNetMarginPercentage ? 2 : SceneDecimals(scene));
        return Answer(
            answer, Number(Computed(scene, id, heading, LastHeading(a, heading, count)), decimals));
    }

    // May be null; the branches that read it test it first.
    const GENERIC* generic = scene->UseHeadingGeneric(heading);
    switch (id) {
    case kKeywordHeadingNumberOfObjects: {
        const int n = orvex::GetHeadingNbObjectForDisplay(scene, heading);
        // A heading without objects is answered with no text rather than with "0".
        if (n == 0) return kAnswered;
        return Answer(answer, std::to_string(n));
    }
    case kKeywordHeadingCatalogueFileName:
    case kKeywordHeadingCatalogueCode:
        if (!generic) return kAnswered;
        return Answer(answer, id == kKeywordHeadingCatalogueFileName
                                  ? orvex::FieldText(generic->catalogName, sizeof generic->catalogName)
                                  : orvex::FieldText(generic->catalogCode, sizeof generic->catalogCode));
    case kKeywordHeadingCatalogueDescription: {
        int handle = 0;
        // The handle filled in here must go along with the catalogue to each read from it.
        const CATALOG* c = orvex::GetHeadingCatalog(scene, heading, &handle);
        if (!c) return kAnswered;
        LIST description;
        description.Create(kLsCharStep, 1);
        std::string text;
        // When the list cannot be read the text stays empty, and the list is still destroyed
        // below.
        if (c->GetList(kCatListXmlText, &description, HFILE(handle)))
            text = orvex::ListText(description);
        description.Destroy();
        return Answer(answer, TextLines(text, a.Number(2, 1), a.Number(3, 999), a.Has(4),
                                        a.Text(4, 31)));
    }
    case kKeywordHeadingCatalogueBrandName:
        return kAnswered;
    case kKeywordHeadingModelName:
    case kKeywordHeadingModelCode:
    case kKeywordHeadingHeadingFinish:
    case kKeywordHeadingHeadingFinishChoiceName:
    case kKeywordHeadingHeadingFinishChoiceCode: {
        int line = -1; // the model itself, not a finish line
        if (id >= kKeywordHeadingHeadingFinish) {
            if (!a.Has(2)) return kBadArgument;
            if (!a.IsNumber(2)) return kOutOfRange;
            line = a.Number(2, 1) - 1;
        }
        char text[kPriceKeywordTextSize] = "";
        orvex::GetHeadingGenericText(scene, heading, line, id, text);
        if (!text[0]) return kAnswered;
        return Answer(answer, text);
    }
    case kKeywordHeadingModelDescription: {
        LSCHAR lines;
        lines.Create(kLsCharStep, 1);
        orvex::GetHeadingModelDescriptionLines(scene, heading, a.Number(2, 1), a.Number(3, 999),
                                               &lines);
        const std::string text = orvex::ListText(lines);
        lines.Destroy();
        // Tested only after the list is destroyed, so that this early return leaks nothing.
        if (!generic || generic->model < 0) return kAnswered;
        return Answer(answer, text);
    }
    case kKeywordHeadingName: {
        char name[kHeadingNameSize] = "";
        orvex::GetHeadingDisplayName(scene, heading, name, nullptr);
        // Adds a cluster even for an empty name, unlike the model and finish texts above.
        return Answer(answer, name);
    }
    case kKeywordHeadingDiscountPercentage:
        // The comma before the decimals must be there, but the decimals may be left empty: "1,"
        // gives up to 2.
        if (!a.Has(2)) return kBadArgument;
        return Answer(answer,
                      Number(orvex::GetHeadingDiscountPercent(scene, heading), a.Number(2, 2)));
    case kKeywordHeadingDiscountAmountVATIncl:
    case kKeywordHeadingDiscountAmountVATExcl:
        if (!a.Has(2)) return kBadArgument;
        return Answer(answer,
                      Number(orvex::GetHeadingDiscountAmount(
                                 scene, heading, id == kKeywordHeadingDiscountAmountVATIncl ? 1 : 0),
                             a.Number(2, 2)));
    case kKeywordHeadingVATAmount: {
        if (!a.Has(2) || !a.Has(3)) return kBadArgument;
        double sum = 0;
        // Sums net with VAT minus net without VAT, heading by heading. ApplyGlobalDiscountShare is
        // not called here, which sets this value apart from the corrected VAT amount in Computed.
        for (int h = heading, last = LastHeading(a, heading, count); h <= last; ++h) {
            double t[kTotalSlots] = {};
            orvex::ComputeTotalsBySlot(scene, h, t, scene->priceDecimals, 1);
            sum += t[kTotalNetIncl] - t[kTotalNetExcl];
        }
        return Answer(answer, Number(sum, a.Number(3, 2)));
    }
    case kKeywordHeadingVATPercentage: {
        if (!a.Has(2)) return kBadArgument;
        char rate[kPriceKeywordTextSize] = "";
        orvex::GetHeadingVATRateText(scene, rate, a.Number(2, 2), heading);
        return Answer(answer, rate);
    }
    case kKeywordHeadingModelProductSheet: {
        int handle = 0;
        const CATALOG* c = orvex::GetHeadingCatalog(scene, heading, &handle);
        if (!c || !generic || generic->model < 0) return kAnswered;
        char sheet[1024] = "";
        // An empty directive text ends here too, so the texts of arguments 2 and 3 never appear
        // around nothing.
        if (!c->GetScriptDirectiveText(24, generic->model, 14, sheet, sizeof sheet, HFILE(handle)) ||
            !sheet[0])
            return kAnswered;
        return Answer(answer, a.Text(2, 255) + sheet + a.Text(3, 255));
    }
    default:
        return kNotAnswered;
    }
}
