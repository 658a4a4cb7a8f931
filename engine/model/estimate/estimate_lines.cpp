// Estimate lines and descriptions: the printed cells of an estimate entry and of a heading,
// and the descriptive texts that go with them (catalogue descriptions expanded from their
// templates, heading descriptions and the heading texts of the keyword engine).
#include "engine/model/estimate/estimate_lines.h"

#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "engine/base/list_text.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/scene.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/tables/currency_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSceneEstimFinishes = 0x00020000u;  // estimate descriptions list finishes
constexpr uint32_t kSceneOwnTotalsOnly = 0x00080000u;  // heading lines of kind 4 leave out type 3
constexpr uint32_t kSceneMarginWithVAT = 0x00100000u;  // margin lines show amounts with VAT
constexpr double kMarginTiny = 1e-6;                   // below it a divisor counts as none

// Copies text into a cell of size bytes, cut and always terminated.
void PutCell(char* cell, int size, const char* text) {
    // size must be at least 1, as one byte is kept for the NUL. Null text gives an empty cell.
    const size_t n = text ? strnlen(text, size_t(size) - 1) : 0;
    if (n) std::memcpy(cell, text, n);
    cell[n] = 0;
}

// A number into a cell with DB0's rule (d >= 0 rounded, trailing zeros stripped; d < 0
// exactly -d decimals).
void PutNumber(char* cell, double value, int decimals) {
    char text[kDb0TextMax];
    DB0Sized(value, text, sizeof text, decimals);
    PutCell(cell, kEstimCellSize, text);
}

// Appends characters and a NUL (after dropping the text's own NUL); 0 when the list failed.
int AppendText(LIST* list, const std::string& text) {
    // The list holds one text ended by one NUL. Without this step the new characters would follow
    // the old NUL: "ab" then "cd" must give "abcd" and a single NUL. Appending "" to an empty list
    // makes it a valid empty text.
    DropTrailingNul(list);
    static const char kNul = 0;
    if (!text.empty() && !list->AddItems(text.data(), int(text.size()))) return 0;
    return list->AddItem(&kNul);
}

// A catalogue item's name and code (records beginning with a 31-byte name and a 9-byte code).
bool ReadNamedItem(const CATALOG* c, HFILE file, int list, int rank, bool displayName,
                   std::string* name, std::string* code) {
    // Cleared first, so a caller that ignores the result still gets empty strings on failure.
    name->clear();
    if (code) code->clear();
    const int size = CATALOG::GetSchemaItemSize(list);
    // The record is read as a VARIANTBASE below, so a list with smaller records is refused.
    if (!c || rank < 0 || size < int(sizeof(VARIANTBASE))) return false;
    // Sized for the list's whole record, not just for the name and code read from it.
    std::vector<char> buffer(size_t(size), 0);
    const int ok = displayName ? c->GetItemWithDisplayName(buffer.data(), list, -1, rank, file)
                               : c->GetItemWithTranslation(buffer.data(), list, -1, rank, file);
    if (!ok) return false;
    const auto* v = reinterpret_cast<const VARIANTBASE*>(buffer.data());
    // Name and code may fill their fields without a NUL, hence the bounded lengths.
    name->assign(v->name, strnlen(v->name, sizeof v->name));
    if (code) code->assign(v->code, strnlen(v->code, sizeof v->code));
    return true;
}

// A finish type's name (lists 29 and 18: 30-byte names), cut at its first '@'.
std::string FinishTypeName(const CATALOG* c, HFILE file, int list, int rank) {
    OPTION option;
    std::memset(&option, 0, sizeof option);
    if (!c || rank < 0 || !c->GetItemWithDisplayName(&option, list, -1, rank, file)) return "";
    std::string name(option.name, strnlen(option.name, sizeof option.name));
    const size_t at = name.find('@');
    if (at != std::string::npos) name.resize(at);
    return name;
}

CATALOG* ObjectCatalog(const OBJECT* o, HFILE* file) {
    *file = 0;
    // Null for an object that is not catalogued, which the readers above answer with an empty
    // name.
    if (!o || !(o->state & kObjCatalogued)) return nullptr;
    return OBJECT_UseCatalog(o, file, 0);
}

// ---- the template reader ----

struct Marker {
    // The length must equal the number of characters in the text: the expansion compares that many
    // and then moves forward by as many.
    const char* text;
    int length;
};
// Recognised by prefix in this order (longer forms first where they share a start).
constexpr Marker kMarkers[] = {{"@BCN", 4}, {"@BCC", 4}, {"@MCN", 4}, {"@MCC", 4}, {"@LPH", 4},
                               {"@LP", 3},  {"@LH", 3},  {"@PH", 3},  {"@MN", 3},  {"@L", 2},
                               {"@P", 2},   {"@H", 2},   {"@W", 2},   {"@S", 2},   {"@F", 2}};

// Reads a number at t[i] into *value; the characters read, 0 when there is no number. Hex
// forms, "inf" and "nan" words are not numbers here; a decimal form too large reads as
// infinite.
size_t ReadNumber(const std::string& t, size_t i, double* value) {
    // The characters are collected here first and only then given to strtod, which on its own
    // would also accept hexadecimal forms and words.
    size_t j = i;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const size_t digitsFrom = j;
    while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.'))
        ++j;
    if (j == digitsFrom) return 0;
    // The exponent belongs to the number only if a digit follows it: "2e3" reads as 2000, while
    // "2e" reads as 2 and leaves the "e" in the text.
    if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
        size_t k = j + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        const size_t expFrom = k;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])))
            ++k;
        if (k > expFrom) j = k;
    }
    const std::string number = t.substr(i, j - i);
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) return 0;
    *value = v;
    // strtod may stop before the end of what was collected, so its own end is what counts: "1.2.3"
    // gives 1.2 and three characters read.
    return size_t(end - number.c_str());
}

// A factor "(a/b+c)" at t[i]: the characters read (0 when there is none).
size_t ReadFactor(const std::string& t, size_t i, double* a, double* b, double* c) {
    // All three numbers and both parentheses are required. The outputs may be partly written when
    // the result is 0, so they are to be used only after a non-zero result.
    if (i >= t.size() || t[i] != '(') return 0;
    size_t j = i + 1, n = 0;
    if (!(n = ReadNumber(t, j, a))) return 0;
    j += n;
    if (j >= t.size() || t[j] != '/') return 0;
    ++j;
    if (!(n = ReadNumber(t, j, b))) return 0;
    j += n;
    if (j >= t.size() || (t[j] != '+' && t[j] != '-')) return 0;
    // The sign has been checked but not skipped, so it is read as part of the number: "(2/3-1)"
    // gives 2, 3 and -1, with 7 characters read.
    if (!(n = ReadNumber(t, j, c))) return 0;
    j += n;
    if (j >= t.size() || t[j] != ')') return 0;
    return j + 1 - i;
}

// A text in parentheses at t[i] (nested parentheses kept); the characters read, 0 when none.
size_t ReadParenthesised(const std::string& t, size_t i, std::string* out) {
    // "(a(b)c)d" gives "a(b)c" and 7 characters read. If the parenthesis is not closed, the result
    // is 0 and out is left as it was.
    if (i >= t.size() || t[i] != '(') return 0;
    int depth = 0;
    for (size_t j = i; j < t.size(); ++j) {
        if (t[j] == '(')
            ++depth;
        else if (t[j] == ')' && --depth == 0) {
            *out = t.substr(i + 1, j - i - 1);
            return j + 1 - i;
        }
    }
    return 0;
}

} // namespace

namespace orvex {

// Fills the texts, then the cells: 0 quantity, 1 unit price, 2 discount percentage, 3 total, 4
// points. The result tells whether there was a points text, not whether the line was filled; an
// unknown rank leaves the line zeroed.
int GetObjectEstimLine(SCENE* scene, long rank, long quantity, ESTIMLINE* line, int decimals,
                       int useQuantity) {
    if (!line) return 0;
    std::memset(line, 0, sizeof *line);
    OBJECT* o = scene->UseObject(int(rank));
    if (!o) return 0;
    char text[kDb0TextMax];
    o->GetNumberText(text);
    PutCell(line->number, kEstimNumberSize, text);
    GetObjectEstimRef(scene, rank, text);
    PutCell(line->reference, kEstimRefSize, text);
    o->GetName(text, kEstimLabelSize);
    PutCell(line->label, kEstimLabelSize, text);
    // Left is tested first; with neither flag the handing cell stays empty.
    const int handing = (o->eltFlags & kObjEltLeft) ? 268 : (o->eltFlags & kObjEltRight) ? 269 : 0;
    if (handing) {
        ILS(0, UINT(handing), text, 64);
        PutCell(line->handing, kEstimHandingSize, text);
    }

    const long q = useQuantity ? quantity : long(o->quantity);
    // Quantities are held in hundredths: 250 is printed with two decimals as 2.50, while 300 is a
    // whole number and is printed as 3.
    PutNumber(line->cells[0], double(q) / 100.0, q % 100 ? -2 : 0);
    double percent = 0;
    // Whether the object has a percentage decides the last argument of the unit price call below;
    // the total is asked for with 1 there in both cases.
    const int hasPercent = o->GetDiscountPercent(&percent);
    // No discount leaves the cell empty instead of printing a zero.
    if (percent != 0) PutNumber(line->cells[2], percent, -2);

    const int p = scene->priceDecimals;
    const bool withVAT = (scene->options1 & kSceneRoundWithVAT) != 0;
    double excl = 0, incl = 0;
    GetObjectPriceByRank(scene, rank, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &excl, &incl, decimals, 0, hasPercent ? 0 : 1);
    PutNumber(line->cells[1], withVAT ? incl : excl, -p);
    GetObjectPriceByRank(scene, rank, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &excl, &incl, decimals, 1, 1);
    // The total before merging. For a merged quantity of 600 and an object quantity of 200, it is
    // then multiplied by 3, the division being made in whole numbers.
    double total = withVAT ? incl : excl;
    // A merged entry stands for several identical objects: the quantity given over the
    // object's own.
    if (useQuantity && o->quantity != 0) total *= double(quantity / long(o->quantity));
    PutNumber(line->cells[3], total, -p);
    return o->GetNbPointsText(line->cells[4], kEstimCellSize) ? 1 : 0;
}

// Heading -1 stands for the whole scene. After the label and the totals, the kind selects one of
// three layouts, so the same cell index means different things from one kind to another. The
// result is the count from the totals, which UseMainGeneric uses to skip headings.
int GetHeadingEstimLine(SCENE* scene, long heading, ESTIMLINE* line, int kind) {
    if (!line) return 0;
    std::memset(line, 0, sizeof *line);
    char text[256];
    if (heading == -1) {
        char total[64];
        ILS(0, 392, total, sizeof total);
        std::string symbol;
        if (kind == kEstimLineMargin || kind == kEstimLinePurchaseMargin) {
            // Margins are read in the reference currency of the parameter tables.
            char code[8] = {};
            // If the tables give no currency, the symbol stays empty and the label ends in empty
            // parentheses.
            CURRENCY c{};
            if (TMEM_GetFirstCurrencyCode(scene->UseTmem(), code, sizeof code) &&
                TMEM_GetCurrencyFromCode(scene->UseTmem(), &c, code))
                symbol.assign(c.symbol, strnlen(c.symbol, sizeof c.symbol));
        } else {
            symbol.assign(scene->currency, strnlen(scene->currency, sizeof scene->currency));
        }
        std::snprintf(text, sizeof text, "%s (%s)", total, symbol.c_str());
    } else if (heading == 0 && (scene->options1 & kSceneGroupHeadings)) {
        // In a grouped display heading 0 is the shared line of GetObjectDisplayHeading, so it
        // bears the group's label and not the name of the first heading.
        ILS(0, 398, text, sizeof text);
    } else {
        GetHeadingDisplayName(scene, heading, text, nullptr);
    }
    PutCell(line->label, kEstimLabelSize, text);

    // The heading's totals, discounts applied.
    const int p = scene->priceDecimals;
    double t[kTotalSlots] = {};
    // The scene's sales line shows its net before the scene's own discount too: both come
    // from one walk over the objects.
    const bool sceneSales = kind == kEstimLineSales && heading == -1;
    // Filled for the scene's sales line only; for other lines it stays zero and is not read.
    double raw[kTotalSlots] = {};
    const int count = sceneSales ? orvex::ComputeTotalsWithAndWithoutDiscount(scene, -1, t, raw, p)
                                 : orvex::ComputeTotalsBySlot(scene, int(heading), t, p, 1, true);
    // Taken before the currency rate is applied below: the rate multiplies selling amounts, not
    // costs.
    const double cost = t[kTotalCost], netCost = t[kTotalNetCost];
    // The amounts are multiplied only when the scene's rate passes this test.
    const bool rated = IsCurrencyRate(scene->currencyRate);

    if (kind == kEstimLineMargin) {
        // This option concerns the margin line only; the sales line follows kSceneRoundWithVAT.
        const bool withVAT = (scene->options1 & kSceneMarginWithVAT) != 0;
        if (heading != -1)
            ApplyGlobalDiscountShare(scene, &t[kTotalNetExcl], &t[kTotalNetIncl], cost, p);
        if (rated)
            for (const TotalSlot i :
                 {kTotalGrossExcl, kTotalGrossIncl, kTotalNetExcl, kTotalNetIncl})
                t[i] *= scene->currencyRate;
        // From here on the amounts are converted and, for a single heading, carry their share of
        // the global discount. That share must be worked out before the conversion.
        const double gross = withVAT ? t[kTotalGrossIncl] : t[kTotalGrossExcl];
        const double net = withVAT ? t[kTotalNetIncl] : t[kTotalNetExcl];
        PutNumber(line->cells[0], cost, -p);
        PutNumber(line->cells[1], gross, -p);
        // With a gross of 1000, a net of 900 and a cost of 600, all without VAT, the cells read
        // 600, 1000, 100, 900, 300 and 1.50.
        PutNumber(line->cells[2], gross - net, -p);
        PutNumber(line->cells[3], net, -p);
        // The margin is taken from the net without VAT, even when the other amounts are shown with
        // it.
        PutNumber(line->cells[4], t[kTotalNetExcl] - cost, -p);
        // Without a real cost there is nothing to divide by, and the cell stays empty. The other
        // ratios of these lines are guarded in the same way.
        if (cost > kMarginTiny) PutNumber(line->cells[5], net / cost, -2);
        return count;
    }
    if (kind == kEstimLinePurchaseMargin) {
        // This layout uses amounts without VAT only, so no amount with VAT is passed for
        // adjustment.
        if (heading != -1) ApplyGlobalDiscountShare(scene, &t[kTotalNetExcl], nullptr, cost, p);
        if (rated) {
            t[kTotalGrossExcl] *= scene->currencyRate;
            t[kTotalNetExcl] *= scene->currencyRate;
        }
        const double gross = t[kTotalGrossExcl], net = t[kTotalNetExcl];
        // The cost here is the net cost, where the margin line above uses the plain cost.
        PutNumber(line->cells[0], netCost, -p);
        PutNumber(line->cells[1], gross, -p);
        PutNumber(line->cells[2], gross - net, -p);
        PutNumber(line->cells[3], net, -p);
        PutNumber(line->cells[4], net - netCost, -p);
        if (netCost > kMarginTiny)
            PutNumber(line->cells[5], (net - netCost) / netCost * 100.0, -2);
        // The same margin over two bases: for a net of 900 and a net cost of 600, cell 5 gives 300
        // / 600 as 50 percent and cell 6 gives 300 / 900 as 33.33 percent.
        if (net > kMarginTiny) PutNumber(line->cells[6], (net - netCost) / net * 100.0, -2);
        return count;
    }

    // The sales line (kinds 1, 4 and any other).
    const bool withVAT = (scene->options1 & kSceneRoundWithVAT) != 0;
    // The option chooses the amounts with or without VAT for the main cells; cell 5 shows the net
    // the other way.
    double selling = withVAT ? t[kTotalSellingIncl] : t[kTotalSellingExcl];
    if (sceneSales) {
        // The scene line shows what the headings come to before the scene's own discount.
        selling = withVAT ? raw[kTotalNetIncl] : raw[kTotalNetExcl];
    }
    if (kind == kEstimLineSalesOwnTotals && heading == -1 &&
        (scene->options1 & kSceneOwnTotalsOnly)) {
        // Headings of topic type 3 are sold apart: out of the scene's cost, reference and net.
        const LIST* headings = scene->UseMember(kMemberHeadings);
        for (int h = 0; headings && h < headings->count; ++h) {
            const auto* hd = static_cast<const HEADING*>(headings->UseItem(h));
            // The type is worked out again from the first topic, not read from the heading's type
            // field, which the configuration can override.
            if (!hd || TopicTypeFromTopic(hd->topics[0]) != 3) continue;
            double o[kTotalSlots] = {};
            // A heading for which nothing was counted has nothing to take out. Otherwise its
            // totals leave the scene's: a net of 1000 with 150 under such a heading becomes 850.
            if (!orvex::ComputeTotalsBySlot(scene, h, o, p, 1)) continue;
            for (const TotalSlot i :
                 {kTotalCost, kTotalRefExcl, kTotalRefIncl, kTotalNetExcl, kTotalNetIncl})
                t[i] -= o[i];
        }
    }
    // Converted after the subtraction above, so that both sides of it are in the same currency.
    if (rated) {
        t[kTotalNetExcl] *= scene->currencyRate;
        t[kTotalNetIncl] *= scene->currencyRate;
    }
    const double net = withVAT ? t[kTotalNetIncl] : t[kTotalNetExcl];
    const double otherNet = withVAT ? t[kTotalNetExcl] : t[kTotalNetIncl];
    const double reference = withVAT ? t[kTotalRefIncl] : t[kTotalRefExcl];
    // Prices without decimals print the two main amounts as whole numbers; any other setting
    // prints two decimals, whatever the number of price decimals.
    const int wholeCells = p == 0 ? 0 : -2;
    PutNumber(line->cells[0], selling, wholeCells);
    // The discount comes from the heading's own settings and is not derived from the totals.
    PutNumber(line->cells[1], GetHeadingDiscountPercent(scene, int(heading)), -2);
    PutNumber(line->cells[2], GetHeadingDiscountAmount(scene, int(heading), withVAT ? 1 : 0), -2);
    PutNumber(line->cells[3], net, wholeCells);
    // The VAT itself, as the difference of the two nets, whichever of them the line shows.
    PutNumber(line->cells[4], t[kTotalNetIncl] - t[kTotalNetExcl], -2);
    PutNumber(line->cells[5], otherNet, -2);
    PutNumber(line->cells[6], net - reference, 0);
    // The margin as a share of the selling price, without VAT: a net of 900 and a cost of 600 give
    // 33.
    if (t[kTotalNetExcl] > kMarginTiny)
        PutNumber(line->cells[7], (t[kTotalNetExcl] - t[kTotalCost]) / t[kTotalNetExcl] * 100.0, 0);
    PutNumber(line->cells[8], t[kTotalNetExcl] - t[kTotalCost], 0);
    // Unlike the margin in cell 8, this ratio uses the net the line displays, with VAT if the
    // option says so.
    if (t[kTotalCost] > kMarginTiny) PutNumber(line->cells[9], net / t[kTotalCost], -2);
    return count;
}

// The user's own reference comes first, the shown one serves when it is empty, and bit 0x8 of
// compFlags suppresses both. out must hold the whole userRef field and a NUL.
void GetObjectEstimRef(SCENE* scene, long rank, char* out) {
    if (!out) return;
    out[0] = 0;
    const OBJECT* o = scene->UseObject(int(rank));
    if (!o || (o->compFlags & 0x8)) return;
    const char* from = o->userRef[0] ? o->userRef : o->shownRef;
    const size_t n = strnlen(from, sizeof o->userRef);
    std::memcpy(out, from, n);
    out[n] = 0;
}

// Adds to the text already in the list, where GetObjectDescription replaces it, so a caller can
// gather several descriptions in one list.
int GetObjectEstimDescription(SCENE* scene, long rank, LSCHAR* text) {
    const OBJECT* o = scene->UseObject(int(rank));
    if (!o || !text) return 0;
    LSCHAR built;
    // The description is built apart because a mark may have to go in front of it, and the list
    // passed in may already hold other text.
    built.Create(kLsCharStep, 1);
    const unsigned short parts =
        kDescCustomerComment |
        ((scene->options1 & kSceneEstimFinishes) ? (kDescUserCatalogOrName | kDescFinishes)
                                                 : kDescName);
    int ok = scene->GetObjectBuiltDescription(rank, &built, parts);
    std::string description = CharListText(&built);
    built.Destroy();
    // An object with two prices is marked at the start of its description.
    if (o->state & kObjTwoPrices) description = "@ " + description;
    ok = ok && AppendText(text, description);
    return ok ? 1 : 0;
}

// The text is the object's block text 23, translated and then expanded as a template. An object
// that is not catalogued has no template and gives an empty text, not a failure.
int GetObjectDescription(SCENE* scene, OBJECT* object, LSCHAR* text) {
    if (!text) return 0;
    text->Clear();
    if (!object || !(object->state & kObjCatalogued)) return AppendText(text, "");
    LSCHAR source;
    source.Create(kLsCharStep, 1);
    object->GetBlockTextTranslated(&source, 23);
    std::string pattern = CharListText(&source);
    source.Destroy();
    // The expansion appends, which amounts to a replacement here since the list was cleared above.
    return ExpandDescriptionTemplate(scene, object, pattern.data(), text);
}

int GetObjectDescriptionOrName(SCENE* scene, OBJECT* object, LSCHAR* text) {
    if (!text) return 0;
    int ok = GetObjectDescription(scene, object, text);
    // Tested after expansion, so a template whose markers all come out empty also falls back on
    // the name, cut to 40 characters.
    if (object && CharListText(text).empty()) {
        char name[41];
        object->GetName(name, sizeof name);
        text->Clear();
        ok = AppendText(text, name);
    }
    return ok;
}

// Takes one section out of the same block text that GetObjectDescription expands whole. From
// "@A(x)@B(y)@A(z)", key A with occurrence 1 gives "z". A section that does not exist gives an
// empty text.
int GetObjectDescriptionSection(SCENE* scene, OBJECT* object, const char* key, int occurrence,
                                LSCHAR* text) {
    if (!text) return 0;
    text->Clear();
    if (!object || !key || !(object->state & kObjCatalogued)) return AppendText(text, "");
    LSCHAR source;
    source.Create(kLsCharStep, 1);
    object->GetBlockTextTranslated(&source, 23);
    const std::string t = CharListText(&source);
    source.Destroy();
    // Sections: '@', a key, and a template in parentheses. occurrence 0 is the first section of
    // that key.
    int seen = 0;
    // The key is everything between the '@' and the next opening parenthesis and must equal the
    // one asked for exactly, case included. seen goes up only on such a match, so sections with
    // other keys do not count.
    for (size_t i = t.find('@'); i != std::string::npos; i = t.find('@', i + 1)) {
        const size_t open = t.find('(', i + 1);
        if (open == std::string::npos) break;
        std::string body;
        const size_t n = ReadParenthesised(t, open, &body);
        if (!n) break;
        if (t.compare(i + 1, open - i - 1, key) == 0 && seen++ == occurrence)
            return ExpandDescriptionTemplate(scene, object, body.data(), text);
        // The search goes on from the closing parenthesis, so that markers inside a section's body
        // are not taken for sections.
        i = open + n - 1;
    }
    return AppendText(text, "");
}

// Copies plain text up to each '@', recognises the marker there and writes its value, then goes on
// behind it. The result is appended to text, and the caller's pattern is left unchanged because
// the work is done on a copy.
int ExpandDescriptionTemplate(SCENE* scene, OBJECT* object, char* pattern, LSCHAR* text) {
    if (!text) return 0;
    std::string t = pattern ? pattern : "";
    // "%L", "%P" and "%H" are accepted as other spellings of the '@' forms, the longer "%LP" and
    // "%LPH" included. Any other '%' stays an ordinary character.
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '%' && (t[i + 1] == 'L' || t[i + 1] == 'P' || t[i + 1] == 'H')) t[i] = '@';
    // Without an object there are no values, so the markers are left in the text as they are.
    if (!object) return AppendText(text, t);

    HFILE file = 0;
    const CATALOG* catalog = ObjectCatalog(object, &file);
    const OBJECT& o = *object;
    std::string out;
    size_t i = 0;
    while (i < t.size()) {
        const size_t at = t.find('@', i);
        if (at == std::string::npos) {
            out.append(t, i, std::string::npos);
            break;
        }
        out.append(t, i, at - i);
        i = at;
        const Marker* m = nullptr;
        // The first match wins, which is why the table puts "@LPH" before "@LP" and "@LP" before
        // "@L"; in another order "@LPH" would be read as "@L" followed by the letters PH.
        for (const Marker& k : kMarkers)
            if (t.compare(i, size_t(k.length), k.text) == 0) {
                m = &k;
                break;
            }
        if (!m) {
            // An unknown marker takes the rest of its line, and the line break before it.
            const size_t cr = t.find('\r', i);
            // Stops at the line break and does not consume it, while the break already written is
            // removed: "A", "@X text" and "B" on three lines come out as "A" and "B" on two, with
            // no blank line between them.
            i = cr == std::string::npos ? t.size() : cr;
            if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
                out.resize(out.size() - 2);
            else if (!out.empty() && out.back() == '\n')
                out.pop_back();
            continue;
        }
        const std::string name(m->text + 1);
        i += size_t(m->length);

        if (name == "BCN" || name == "BCC" || name == "MCN" || name == "MCC") {
            if (i >= t.size()) break;
            // One digit follows the marker and counts from 1: "@BCN2" writes the name of the
            // second block choice, "@MCC1" the code of the first model choice. The character is
            // consumed even when it is not a valid slot.
            const int slot = t[i] - '0';
            ++i;
            if (slot < 1 || slot > kObjectChoiceCount) continue;
            const bool model = name[0] == 'M';
            const int16_t choice = model ? o.modelChoices[slot - 1] : o.blockChoices[slot - 1];
            std::string n, c;
            // A negative choice means none was made and writes nothing. Model choices and block
            // choices are looked up in different catalogue lists.
            if (choice >= 0 && ReadNamedItem(catalog, file, model ? 32 : 21, choice, false, &n, &c))
                out += name[2] == 'N' ? n : c;
            continue;
        }
        if (name == "MN") {
            std::string n;
            // An object without a model writes nothing in place of "@MN".
            if (o.model >= 0 && ReadNamedItem(catalog, file, 24, o.model, false, &n, nullptr))
                out += n;
            continue;
        }
        if (name == "F") {
            std::string left, right;
            // "@F(left text)(right text)" writes the text for the object's handing. The second
            // text is optional, and an object with neither flag writes nothing, though both texts
            // are consumed.
            const size_t n1 = ReadParenthesised(t, i, &left);
            i += n1;
            const size_t n2 = n1 ? ReadParenthesised(t, i, &right) : 0;
            i += n2;
            if (o.eltFlags & kObjEltLeft)
                out += left;
            else if (o.eltFlags & kObjEltRight)
                out += right;
            continue;
        }

        // Size markers.
        const double w = o.size.x, d = o.size.y, h = o.size.z;
        // For such an object "@S" writes its quantity, held in hundredths, so 300 is written as 3.
        // It is a count and not an area, which keeps it out of the unit conversions below.
        const bool pack =
            name == "S" && (o.priceUnitKind == 38 || (o.priceUnitKind == 0 && o.packSize > 1));
        double v = 0;
        int code = 0; // 0 length, 1 measured, 2 area, 3 volume
        if (name == "L")
            v = (o.kind == 6 && o.priceUnitKind == 1) ? o.value : w;
        else if (name == "P")
            v = d;
        else if (name == "H")
            v = h;
        else if (name == "LP")
            v = w * d, code = 2;
        else if (name == "LH")
            v = w * h, code = 2;
        else if (name == "PH")
            v = d * h, code = 2;
        else if (name == "LPH")
            v = w * d * h, code = 3;
        else if (name == "W")
            v = o.value, code = 1;
        else if (name == "S")
            v = pack ? o.quantity / 100.0 : o.value, code = 2;

        // A 'U' or 'u' directly after the marker asks for the value in the catalogue's unit; the
        // two differ only in the flag given to ValueToText.
        char unitText = 0;
        if (i < t.size() && (t[i] == 'U' || t[i] == 'u')) unitText = t[i++];
        double a = 0, b = 0, c = 0;
        // The factor applies to the value in the object's own unit, before any conversion, and the
        // result is rounded to a whole number: "@L(1/2+10)" on a width of 600 gives 600 * 1 / 2 +
        // 10, which is 310.
        if (const size_t n = ReadFactor(t, i, &a, &b, &c)) {
            i += n;
            // A factor dividing by 0 is ignored: the plain value is written.
            if (b != 0) v = double(orvex::RoundToInt32(v * a / b + c));
        }

        char number[kDb0TextMax];
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(o.unit);
        // When the unit is known, this branch writes the value and moves on. Arithmetic behind the
        // marker is therefore not computed and stays in the text.
        if (unitText && !pack && unit) {
            // Areas convert with the square of the length ratio, volumes with its cube; the
            // measured value of "@W" is a length.
            const int power = code == 2 ? 1 : code == 3 ? 2 : 0;
            const int target = catalog ? catalog->GetEffectiveMeasureUnit(o.unit) : o.unit;
            // Converts v in place, so the text below must be made by the target unit; the object's
            // own unit serves only when the target is unknown.
            unit->ConvertValueTo(&v, target, power);
            const MEASUREUNIT* to = MEASUREUNIT_UseFromRank(target);
            char buffer[256];
            (to ? to : unit)->ValueToText(v, buffer, code, unitText == 'U');
            out += buffer;
            continue;
        }
        // Without a unit letter, "@W" comes out in metres, areas in square metres and volumes in
        // cubic metres, while plain lengths stay in the object's unit. At 1 mm per unit, "@LH" for
        // 600 by 2000 gives 1200000 * 1e-6, which is 1.2.
        const double mm = o.mmPerUnit;
        if (name == "W")
            v *= mm * 0.001;
        else if (code == 2 && !pack)
            v *= mm * mm * 1e-6;
        else if (code == 3)
            v *= mm * mm * mm * 1e-9;
        // One operation may follow directly: "@L+20" on 600 writes 620. A second one is not read,
        // so "@L+20*2" writes "620*2". A sign with no number behind it, as in "@L-@P", stays in
        // the text as a separator.
        if (i + 1 < t.size() && (t[i] == '+' || t[i] == '-' || t[i] == '*' || t[i] == '/')) {
            double operand = 0;
            const size_t n = ReadNumber(t, i + 1, &operand);
            if (n) {
                if (std::isinf(operand)) {
                    // An operand too large to read ends the expansion; the rest is kept.
                    out.append(t, i + 1, std::string::npos);
                    i = t.size();
                    break;
                }
                switch (t[i]) {
                case '+':
                    v += operand;
                    break;
                case '-':
                    v -= operand;
                    break;
                case '*':
                    v *= operand;
                    break;
                default:
                    // Division by 0 leaves the value unchanged, but the operator and its operand
                    // are still consumed.
                    if (operand != 0) v /= operand;
                }
                i += 1 + n;
            }
        }
        // At most two decimals, with trailing zeros dropped, so whole sizes appear without a
        // decimal part.
        DB0Sized(v, number, sizeof number, 2);
        out += number;
    }
    return AppendText(text, out);
}

// Adds the model of the heading's generic with its description, then a table of finish types and
// choices. A heading without a generic or catalogue is no failure: the result is 1 and the text
// stays as it was.
int GetHeadingDescription(SCENE* scene, long heading, LSCHAR* text) {
    if (!text) return 0;
    const LIST* generics = scene->UseMember(kMemberGenerics);
    if (!generics || generics->count == 0) return 1;
    const GENERIC* g = scene->UseHeadingGeneric(heading);
    const int genericRank = scene->GetGenericOfHeading(heading);
    int handle = 0;
    const CATALOG* c = GetHeadingCatalog(scene, heading, &handle);
    if (!g || !c) return 1;
    const HFILE file = HFILE(handle);
    // The choices are kept in clusters, one for each generic, under the same rank as the generic
    // itself.
    const auto* clusters =
        reinterpret_cast<const VLIST*>(scene->UseMember(kMemberGenericChoiceClusters));
    int32_t count = 0;
    const auto* items =
        clusters ? static_cast<const GENERICCHOICE*>(clusters->UseCluster(genericRank, &count))
                 : nullptr;
    if (!items) count = 0;
    // At most 32 choices are described; a missing cluster was turned into a count of 0 just above.
    count = std::min<int32_t>(count, 32);
    const size_t lines = count > 0 ? size_t(count) : 0;
    std::vector<std::string> types(lines), choices(lines);
    size_t width = 0;
    // A first pass collects the names, because the width of the type column must be known before
    // the first line is written.
    for (int k = 0; k < count; ++k) {
        // The origin decides which pair of catalogue lists applies, one for the types and one for
        // the choices; mixing the pairs would read unrelated entries.
        const bool model = items[k].origin == kGenericChoiceModel;
        types[size_t(k)] = FinishTypeName(c, file, model ? 29 : 18, items[k].finishType);
        width = std::max(width, types[size_t(k)].size());
        // With no choice made the string stays empty, and the second pass leaves that line out.
        if (items[k].choice >= 0)
            ReadNamedItem(c, file, model ? 32 : 21, items[k].choice, false, &choices[size_t(k)],
                          nullptr);
    }
    // What the list already holds becomes the start of the result, since the list is cleared and
    // rewritten at the end.
    std::string out = CharListText(text);
    auto newLine = [&out]() {
        if (!out.empty()) out += "\r\n";
    };
    if (g->model >= 0) {
        std::string modelName;
        ReadNamedItem(c, file, 24, g->model, false, &modelName, nullptr);
        char label[64];
        ILS(0, 289, label, sizeof label);
        newLine();
        out += std::string(label) + " : " + modelName;
        LSCHAR lines;
        lines.Create(kLsCharStep, 1);
        // A range wide enough to take the first 999 lines of the description.
        GetHeadingModelDescriptionLines(scene, heading, 1, 999, &lines);
        if (!CharListText(&lines).empty()) {
            // Broken into lines of at most 78 characters before it is copied into the result.
            lines.WordBreak(78);
            out += "\r\n\r\n" + CharListText(&lines) + "\r\n";
            // A further break sets the table apart from the description, but only if at least one
            // finish type has a name.
            if (width > 0) out += "\r\n";
        }
        lines.Destroy();
    }
    for (int k = 0; k < count; ++k) {
        if (choices[size_t(k)].empty()) continue;
        std::string type = types[size_t(k)];
        // Pads the type so that the colons line up: with "Door" and "Handle" the width is 6, and
        // "Door" gets two spaces.
        type.resize(std::max(width, type.size()), ' ');
        // The model description already ends with a line break, and a second one here would add an
        // unwanted blank line.
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out += type + " : " + choices[size_t(k)];
    }
    text->Clear();
    return AppendText(text, out);
}

void GetHeadingModelDescriptionLines(SCENE* scene, long heading, int firstLine, int lastLine,
                                     LSCHAR* text) {
    if (!text) return;
    const GENERIC* g = scene->UseHeadingGeneric(heading);
    int handle = 0;
    const CATALOG* c = GetHeadingCatalog(scene, heading, &handle);
    // Without a generic, catalogue or model the text passed in is left untouched.
    if (!g || !c || g->model < 0) return;
    LSCHAR source;
    source.Create(kLsCharStep, 1);
    if (c->GetItemTextWithTranslation(&source, 24, g->model, kCellDescription, HFILE(handle))) {
        const std::string all = CharListText(&source);
        // The NUL must go before lines are added, or they would land behind the end of the text.
        // AppendText puts it back below.
        DropTrailingNul(text);
        text->AddTextLines(all.c_str(), firstLine, lastLine, "\r\n");
        // No line break after the last line.
        std::string now = CharListText(text);
        // Removes every break at the end, so blank closing lines of the catalogue text disappear
        // too. Callers such as GetHeadingDescription add the breaks they want.
        while (!now.empty() && (now.back() == '\n' || now.back() == '\r'))
            now.pop_back();
        text->Clear();
        AppendText(text, now);
    }
    source.Destroy();
}

// The keyword selects the text: 4205 and 4206 the model's name and code, 4208 the finish type,
// 4209 and 4210 the name and code of the choice on the given line. out must hold 64 bytes and is
// left empty when something is missing.
void GetHeadingGenericText(SCENE* scene, long heading, int line, int keyword, char* out) {
    if (!out) return;
    out[0] = 0;
    int generic = scene->GetGenericOfHeading(heading);
    // Both values are passed by address and may come back changed, so all that follows uses them
    // and no longer the heading.
    if (generic < 0 || !scene->ResolveGroupedGenericLine(&generic, &line)) return;
    const auto* g =
        static_cast<const GENERIC*>(scene->UseMember(kMemberGenerics)->UseItem(generic));
    if (!g) return;
    char catalogName[sizeof g->catalogName + 1];
    std::memcpy(catalogName, g->catalogName, sizeof g->catalogName);
    catalogName[sizeof g->catalogName] = 0;
    int handle = 0;
    const CATALOG* c = catalogName[0] ? LCIUC1(catalogName, &handle) : nullptr;
    if (!c) return;
    const HFILE file = HFILE(handle);
    std::string text;
    if (keyword == 4205 || keyword == 4206) {
        std::string name, code;
        if (g->model >= 0 && ReadNamedItem(c, file, 24, g->model, false, &name, &code))
            text = keyword == 4205 ? name : code;
    } else if (keyword == 4208 || keyword == 4209 || keyword == 4210) {
        const auto* clusters =
            reinterpret_cast<const VLIST*>(scene->UseMember(kMemberGenericChoiceClusters));
        int32_t count = 0;
        const auto* items =
            clusters ? static_cast<const GENERICCHOICE*>(clusters->UseCluster(generic, &count))
                     : nullptr;
        // The line is a position in the generic's cluster counted from 0; one beyond its end gives
        // an empty text.
        if (!items || line < 0 || line >= count) return;
        const GENERICCHOICE& item = items[line];
        const bool model = item.origin == kGenericChoiceModel;
        // The finish type is given even if no choice was made. The name and code of a choice also
        // need a choice, a model when the choice belongs to one, and the scene to use that choice.
        if (keyword == 4208) {
            text = FinishTypeName(c, file, model ? 29 : 18, item.finishType);
        } else if (item.choice >= 0 && (!model || g->model >= 0) &&
                   scene->IsGenericChoiceUsed(generic, &item)) {
            std::string name, code;
            if (ReadNamedItem(c, file, model ? 32 : 21, item.choice, false, &name, &code))
                text = keyword == 4209 ? name : code;
        }
    }
    // Longer names are cut to 63 characters, and the text is always terminated.
    std::snprintf(out, 64, "%s", text.c_str());
}

} // namespace orvex
