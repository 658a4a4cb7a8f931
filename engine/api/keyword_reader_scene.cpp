// The Scene keyword class: dates, file name, comment, units and room size, discounts, totals,
// VAT and its breakdown by rate, the scene's id and calls into outside libraries.
#include "engine/api/keyword_reader_scene.h"

#include "engine/api/keyword_dllcall.h"
#include "engine/api/keyword_reader_args.h"
#include "engine/api/keyword_table.h"
#include "engine/base/date.h"
#include "engine/base/measureunit.h"
#include "engine/base/money.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kwreader;

namespace {

// An object kept out of the estimate by its own choice (as the estimate totals skip it).
constexpr uint32_t kObj2NoEstimate = 0x0002;
// Two VAT coefficients are the same rate within this.
constexpr double kSameRate = 1e-9;

// A net total without and with VAT; the VAT amount is incl minus excl.
struct NET {
    double excl = 0, incl = 0;
};

// The net totals (discounts applied) of a heading, or of the scene for -1.
NET NetTotals(SCENE* s, int heading) {
    // The slots start at zero, and both sums come from one call, so they rest on the same rounding
    // and discounts.
    double t[kTotalSlots] = {};
    orvex::ComputeTotalsBySlot(s, heading, t, s->priceDecimals, 1);
    return NET{t[kTotalNetExcl], t[kTotalNetIncl]};
}

// The distinct VAT coefficients of the priced objects, largest first; the scene's own rate
// leads when a fixed discount is to be taken off.
std::vector<double> VatRates(SCENE* s) {
    // Built by insertion, so the list is sorted at every step: 1.055, 1.2 and 1.1 end up as 1.2,
    // 1.1, 1.055. A coefficient within kSameRate of one already present is dropped.
    std::vector<double> rates;
    auto insert = [&](double c) {
        for (double r : rates)
            if (std::fabs(r - c) <= kSameRate) return;
        auto at = rates.begin();
        while (at != rates.end() && *at >= c)
            ++at;
        rates.insert(at, c);
    };
    // Put in first so that the scene's rate is in the list even when no counted object has it. A
    // larger rate found later is still inserted before it.
    if (s->discountAmount != 0) rates.push_back(orvex::GetHeadingVATCoeff(s, -1));
    // Only read: the records are not handed out for a change, and the headings' coefficients
    // are read once.
    const orvex::HeadingVATCoeffs vats(s);
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        // Objects that are unpriced, outside a heading, without quantity or excluded from the
        // estimate add no rate, so no rate is listed for their sake alone.
        const OBJECT* o = orvex::PeekObject(s, i);
        if (!o || !(o->blockFlags & kObjBlockPriced) || o->heading < 0 || o->quantity == 0)
            continue;
        if ((o->state & kObjExcludedMask) || (o->flags2 & kObj2NoEstimate)) continue;
        insert(vats.Of(o));
    }
    return rates;
}

// The VAT of one rate; the first rate takes what rounding leaves, so that the amounts of all
// rates add up to the scene's VAT.
double VatOfRate(SCENE* s, const std::vector<double>& rates, size_t k, int decimals) {
    // Works out the amounts of all rates although one is returned, because the first is what the
    // others leave. The rates must not be empty and k must lie within them; the caller checks
    // both.
    const double current = orvex::GetHeadingVATCoeff(s, -1);
    const double fixed = s->discountAmount;
    const double percent = s->discountPercent;
    const LIST* headings = s->UseMember(kMemberHeadings);
    const int n = headings ? headings->count : 0;
    std::vector<double> amounts(rates.size(), 0.0);
    // Takes the VAT part of the fixed discount off the scene's own rate: 100 at a coefficient of
    // 1.2 removes 120 - 100 = 20.
    for (size_t r = 0; r < rates.size(); ++r)
        if (fixed != 0 && std::fabs(rates[r] - current) <= kSameRate)
            amounts[r] -= fixed * rates[r] - fixed;
    // Each heading's totals once, added to the rate it is sold at.
    for (int h = 0; h < n; ++h) {
        const double coeff = orvex::GetHeadingVATCoeff(s, h);
        for (size_t r = 0; r < rates.size(); ++r) {
            // A heading counts for the first rate it matches and then stops the search. One that
            // matches no rate adds nothing here; its VAT ends up in the first rate through the
            // remainder below.
            if (std::fabs(coeff - rates[r]) > kSameRate) continue;
            const NET net = NetTotals(s, h);
            const double v = net.incl - net.excl;
            // Lowers the heading's VAT by the scene's percentage: 50 with 10 percent leaves 45.
            amounts[r] += v - 0.01 * v * percent;
            break;
        }
    }
    double others = 0;
    // Starts at 1 because the first rate is not rounded by itself.
    for (size_t r = 1; r < rates.size(); ++r) {
        // The decimals may be negative to ask for an exact count, so -2 and 2 both round to two
        // places.
        amounts[r] = orvex::RoundMoney(amounts[r], std::abs(decimals));
        others += amounts[r];
    }
    const NET scene = NetTotals(s, -1);
    // Replaces whatever the loops gathered for the first rate. With a scene VAT of 30.00 and a
    // second rate of 5.504, rounded to 5.50, the first gets 24.50.
    amounts[0] = (scene.incl - scene.excl) - others;
    return amounts[k];
}

} // namespace

// There is no range test on the id up front: an id of another class passes the switch and the
// total ranges and ends as kNotAnswered. The scene must not be null.
int orvex::GetSceneKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer) {
    const ARGS a(args);
    switch (id) {
    case kKeywordSceneCreationDate:
    case kKeywordSceneModificationDate: {
        char date[kDateTextMax] = "";
        DATE_LongToString(id == kKeywordSceneCreationDate ? scene->creationTime : scene->saveTime,
                          date);
        return Answer(answer, date);
    }
    case kKeywordSceneFileName: {
        char path[MAX_PATH] = "";
        scene->GetFileName(path, sizeof path);
        char name[80] = "";
        ST8B(path, name, sizeof name);
        return Answer(answer, name);
    }
    case kKeywordSceneDescription: {
        const char* comment = scene->UseText(0);
        // Argument 3 joins the chosen lines when present, even if empty; otherwise their breaks
        // stay.
        return Answer(answer, TextLines(comment ? comment : "", a.Number(1, 1), a.Number(2, 999),
                                        a.Has(3), a.Text(3, 31)));
    }
    case kKeywordSceneUnit:
    case kKeywordSceneLinearUnit:
    case kKeywordSceneSurfaceUnit:
    case kKeywordSceneVolumeUnit: {
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(scene->unitRank);
        // Apart from the first label, the index is the id's distance from kKeywordSceneHeight, so
        // these ids and the order of the unit's names must be kept in step.
        const int label = id == kKeywordSceneUnit ? 0 : id - kKeywordSceneHeight;
        return Answer(answer, unit ? orvex::FieldText(unit->names[label], 6) : std::string());
    }
    case kKeywordSceneWidth:
    case kKeywordSceneDepth:
    case kKeywordSceneHeight: {
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(scene->unitRank);
        const int32_t v = id == kKeywordSceneWidth   ? scene->room.x
                          : id == kKeywordSceneDepth ? scene->room.y
                                                     : scene->room.z;
        char length[64] = "";
        // Without a known unit the length stays an empty text and is still answered.
        if (unit) unit->ValueToText(v, length);
        return Answer(answer, length);
    }
    case kKeywordSceneDiscountPercentage:
        // Heading -1 stands for the whole scene, here and in the calls below.
        return Answer(answer, Number(orvex::GetHeadingDiscountPercent(scene, -1), a.Number(1, 2)));
    case kKeywordSceneDiscountAmountVATIncl:
    case kKeywordSceneDiscountAmountVATExcl:
        return Answer(answer,
                      Number(orvex::GetHeadingDiscountAmount(
                                 scene, -1, id == kKeywordSceneDiscountAmountVATIncl ? 1 : 0),
                             a.Number(1, 2)));
    case kKeywordSceneVATAmount: {
        const NET net = NetTotals(scene, -1);
        // A net of 120 with VAT and 100 without gives 20, by default with exactly the scene's
        // price decimals.
        return Answer(answer, Number(net.incl - net.excl, a.Number(1, SceneDecimals(scene))));
    }
    case kKeywordSceneVATPercentage: {
        char rate[kPriceKeywordTextSize] = "";
        // The default here is 1 decimal, while the heading's VAT percentage defaults to 2.
        orvex::GetHeadingVATRateText(scene, rate, a.Number(1, 1), -1);
        return Answer(answer, rate);
    }
    case kKeywordSceneCurrencySymbol:
        return Answer(answer, orvex::FieldText(scene->currency, sizeof scene->currency));
    case kKeywordSceneAcceptanceReason:
    case kKeywordSceneRefusalReason:
    case kKeywordSceneAcceptanceDate:
    case kKeywordSceneDDEIdent:
    case kKeywordSceneVATType: {
        char value[1024] = "";
        GetInfo(scene, id, 0, value, sizeof value);
        return Answer(answer, value);
    }
    case kKeywordSceneId: {
        char ident[64];
        // The creation time as eight hexadecimal digits, an underscore, then the user code: a time
        // of 255 gives "000000FF_" and the code. snprintf cuts the whole to 63 characters.
        std::snprintf(ident, sizeof ident, "%08X_%s", uint32_t(scene->creationTime),
                      orvex::FieldText(scene->userCode, sizeof scene->userCode).c_str());
        return Answer(answer, ident);
    }
    case kKeywordSceneVAT2Amount:
    case kKeywordSceneVAT2Percentage: {
        // Argument 1 is the rank of the rate from 1, argument 2 the decimals. The comma must be
        // there, but either value may be empty.
        if (!a.Has(1) || !a.Has(2)) return kBadArgument;
        const int decimals = a.Number(2, 2);
        const std::vector<double> rates = VatRates(scene);
        const int k = a.Number(1, 1) - 1;
        // A rank beyond the last rate answers with an empty text, not an error. The test also
        // keeps an empty rate list away from VatOfRate.
        if (k < 0 || size_t(k) >= rates.size()) return Answer(answer, "");
        // A coefficient of 1.2 becomes 20 percent; the amount needs the whole list, because the
        // rounding is settled across all rates.
        const double v = id == kKeywordSceneVAT2Percentage
                             ? (rates[size_t(k)] - 1) * 100
                             : VatOfRate(scene, rates, size_t(k), decimals);
        return Answer(answer, Number(v, decimals));
    }
    case kKeywordSceneDllCall: {
        std::string value;
        bool hasValue = false;
        // -1 takes the place of the object id, since no object is involved.
        const int code = KEYWORD_CallDll(scene, args, -1, &value, &hasValue);
        if (code != kAnswered || !hasValue) return code;
        return Answer(answer, value);
    }
    case kKeywordSceneComment:
    case kKeywordSceneXml: {
        // The text's index is the id's distance from kKeywordSceneComment. The comment is thus
        // text 0, the same one the description reads, but given whole and with its breaks.
        const char* t = scene->UseText(id - kKeywordSceneComment);
        return Answer(answer, t ? t : "");
    }
    default:
        break;
    }
    // Three runs of ids in table order go to the price text function; an id added inside one of
    // them is sent there too.
    if ((id >= kKeywordSceneTotalDiscountAmountVATIncl &&
         id <= kKeywordSceneNetTotalSellingPriceVATExcl) ||
        (id >= kKeywordSceneTotalRefSellingPriceVATIncl &&
         id <= kKeywordSceneNetTotalSellingPriceVATExclCurrency) ||
        (id >= kKeywordSceneTotalEcoPartVATIncl &&
         id <= kKeywordSceneTotalSellingPriceVATExclEcoPartExcl)) {
        // With no heading arguments in this class, the decimals come first and the code second. An
        // empty code is passed on as null.
        const std::string code = a.Text(2, 19);
        char value[kPriceKeywordTextSize] = "";
        orvex::GetScenePriceKeywordText(scene, value, unsigned(id), a.Number(1, SceneDecimals(scene)),
                                        code.empty() ? nullptr : code.c_str());
        return Answer(answer, value);
    }
    return kNotAnswered; // kKeywordSceneInfo and every id outside the class
}
