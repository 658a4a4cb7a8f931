// Estimate totals and discounts: the fourteen totals of a heading or of the scene, heading and
// scene-wide discounts, discounts spread over the objects as unit prices, the grand total the
// billbook is spread over, and the scene and heading price keywords.
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_lists.h"

#include "engine/base/module.h"
#include "engine/base/money.h"
#include "engine/base/msg.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/estimate/estimate_records.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/vat_coefficient.h"
#include "engine/model/scene/scene.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/tables/currency_rate.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <strings.h>
#include <vector>

namespace {

constexpr double kDefaultVAT = 1.196;
constexpr double kTiny = 1e-6;                 // divisors at or below this are not divided by
constexpr uint32_t kObj2NoEstimate = 0x0002;   // second flag word: out of the estimate
constexpr uint8_t kOptionBillbookUnits = 0x02; // option byte: billbook rounded to units
constexpr uint16_t kAdjustUnitPrice = kAdjustAmount | kAdjustReplaces;

// The fourteen totals by slot, and the count of priced entries.
struct Totals {
    double t[kTotalSlots] = {};
    int count = 0;
    double& operator[](TotalSlot i) { return t[i]; }
};

// The eco-part amounts, in the order of their keywords (the scene's from
// kKwTotalEcoPartVATIncl, the headings' from kKwHeadingTotalEcoPartVATIncl): the eco-part with
// and without VAT, the net and the total selling prices without it, the VAT on it and the VAT
// on the net without it.
double EcoPartAmount(Totals& t, unsigned k) {
    switch (k) {
    case 0:
        return t[kTotalOpenIncl];
    case 1:
        return t[kTotalOpenExcl];
    case 2:
        return t[kTotalNetIncl] - t[kTotalOpenIncl];
    case 3:
        return t[kTotalNetExcl] - t[kTotalOpenExcl];
    case 4:
        return t[kTotalOpenIncl] - t[kTotalOpenExcl];
    case 5:
        return (t[kTotalNetIncl] - t[kTotalOpenIncl]) - (t[kTotalNetExcl] - t[kTotalOpenExcl]);
    case 6:
        return t[kTotalSellingIncl] - t[kTotalOpenIncl];
    case 7:
        return t[kTotalSellingExcl] - t[kTotalOpenExcl];
    default:
        return 0;
    }
}
static_assert(kKwTotalSellingPriceVATExclEcoPartExcl - kKwTotalEcoPartVATIncl == 7);
static_assert(kKwHeadingTotalSellingPriceVATExclEcoPartExcl - kKwHeadingTotalEcoPartVATIncl == 7);

HEADING* Heading(const SCENE* s, long h) {
    const LIST* l = s->UseMember(kMemberHeadings);
    if (!l || h < 0 || h >= l->count) return nullptr;
    return static_cast<HEADING*>(l->UseItem(int(h)));
}
int HeadingCount(const SCENE* s) {
    const LIST* l = s->UseMember(kMemberHeadings);
    return l ? l->count : 0;
}
bool ValidHeading(const SCENE* s, long h) {
    return h == -1 || Heading(s, h) != nullptr;
}
bool Grouping(const SCENE* s) {
    return (s->options1 & kSceneGroupHeadings) != 0;
}
bool RoundsWithVAT(const SCENE* s) {
    return (s->options1 & kSceneRoundWithVAT) != 0;
}
bool IsOpenLine(const OBJECT* o) {
    return o->kind == OBJTYPE_OPEN && o->amount > 0;
}
int VatIndex(const SCENE* s) {
    return s->vatType >= 0 && s->vatType <= 2 ? s->vatType : 0;
}
// Heading fields are read by copy: the records sit packed in the list.
double HeadingVat(const HEADING* h, int index) {
    double v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(h) + offsetof(HEADING, vat) + 8 * index, 8);
    return v;
}

// Totals of one heading through the fourteen-output form.
Totals Compute(SCENE* s, int heading, int decimals, int flags, bool grouped) {
    Totals r;
    r.count = orvex::ComputeTotalsBySlot(s, heading, r.t, decimals, flags, grouped);
    return r;
}

void Copy(const Totals& r, double* const* outs) {
    for (int i = 0; i < kTotalSlots; ++i)
        if (outs[i]) *outs[i] = r.t[i];
}

// Whether an object may carry a spread discount or lose one: priced, in the estimate, counted.
bool CarriesDiscount(const SCENE* s, const OBJECT* o, long heading) {
    if ((o->state & kObjExcludedMask) || o->quantity == 0) return false;
    if (!(o->blockFlags & kObjBlockPriced) || (o->flags2 & kObj2NoEstimate)) return false;
    if (heading >= 0) return o->heading == heading;
    return HeadingCount(s) == 0 || o->heading >= 0;
}

bool g_pricedWhileListed = true;

// What one listed object adds to the totals, worked out from its record alone.
struct LinePrice {
    bool priced; // false: a line without amounts, which adds nothing
    bool open;   // an open line (an eco-part), which carries no discount
    int16_t heading;
    double a[8]; // the eight amounts of orvex::GetObjectPrice, by quantity, discounted
    double gross, grossWithVAT; // the gross amount as the line prints it, to the cent
};

// Prices the object of that rank for the totals. `peek`: the record is read only, not handed
// out for a change (pricing changes nothing in it), and may be given (`record`, the object at
// that rank) with the coefficients of the pass (`vats`), so that pricing looks up neither.
void PriceLine(SCENE* s, int rank, int decimals, bool peek, LinePrice* p, OBJECT* record = nullptr,
               const orvex::HeadingVATCoeffs* vats = nullptr) {
    p->priced = false;
    OBJECT* o = peek ? (record ? record : orvex::PeekObject(s, rank)) : s->UseObject(rank);
    if (!o) return;
    double* a = p->a;
    std::fill(a, a + 8, 0.0);
    const double quantity = o->quantity / 100.0;
    const double vat = vats ? vats->Of(o) : orvex::GetObjectHeadingVATCoeff(s, o);
    const int priced =
        peek && !(o->blockFlags4 & kObjBlock4AmountsFromConstituents)
            ? orvex::GetObjectPriceAtVAT(s, o, vat, quantity, &a[0], &a[1], &a[2], &a[3], &a[4],
                                         &a[5], &a[6], &a[7], decimals, 1, 1)
            : orvex::GetObjectPriceByRank(s, rank, quantity, &a[0], &a[1], &a[2], &a[3], &a[4],
                                          &a[5], &a[6], &a[7], decimals, 1, 1);
    if (!priced) return;
    p->priced = true;
    p->open = IsOpenLine(o);
    p->heading = o->heading;
    p->gross = orvex::RoundToCent(quantity * o->grossPrice);
    p->grossWithVAT = orvex::RoundToCent(p->gross * vat);
}

// The lines priced while a list is made, by rank: kept from one computation of the totals to
// the next, so that a large kitchen's totals do not have the system map and clear megabytes of
// fresh memory each time. Each listed rank is written before it is read.
std::vector<LinePrice>& LinePricesByRank(int objects) {
    static std::vector<LinePrice> prices;
    if (prices.size() < size_t(objects)) prices.resize(size_t(objects));
    return prices;
}

// Adds a priced line to the totals of `heading`; for the whole scene, a heading's lines (open
// lines apart) go to its two sums in `byHeading`.
void AddLine(const LinePrice& p, int heading, Totals* r, std::vector<double>* byHeading) {
    if (!p.priced) return;
    Totals& t = *r;
    ++t.count;
    for (int k = kTotalPurchase; k <= kTotalRefIncl; ++k) // a[0] to a[5] are the same amounts
        t.t[k] += p.a[k];
    t[kTotalSellingExcl] += p.a[6];
    t[kTotalSellingIncl] += p.a[7];
    t[kTotalGrossExcl] += p.gross;
    t[kTotalGrossIncl] += p.grossWithVAT;
    const int headings = int(byHeading->size() / 2);
    if (p.open) {
        t[kTotalOpenExcl] += p.a[6];
        t[kTotalOpenIncl] += p.a[7];
    } else if (heading == -1 && p.heading >= 0 && p.heading < headings) {
        (*byHeading)[size_t(2 * p.heading)] += p.a[6];
        (*byHeading)[size_t(2 * p.heading + 1)] += p.a[7];
        return;
    }
    t[kTotalNetExcl] += p.a[6];
    t[kTotalNetIncl] += p.a[7];
}

// The fields a line's price reads besides those the list reads: its topic and generic, its
// cost, adjustment, reference and gross prices, its catalogue and purchase prices (each range
// from its first byte to its last: a record is not aligned on cache lines).
orvex::ObjectReadAhead PriceReadAhead(const SCENE* s) {
    return orvex::ObjectReadAhead(
        s, {offsetof(OBJECT, topic), offsetof(OBJECT, generic), offsetof(OBJECT, costPrice),
            offsetof(OBJECT, grossPrice) + sizeof(double) - 1, offsetof(OBJECT, price),
            offsetof(OBJECT, purchasePrice) + 2 * sizeof(double) - 1});
}

void WriteNumber(char* out, double value, int decimals) {
    DB0Sized(value, out, kPriceKeywordTextSize, decimals);
}

// A value in the given currency: kept only when it really is another amount or another
// currency than the euro, else 0.
double InCurrency(const SCENE* s, double value, const char* code) {
    const double c = orvex::ConvertToCurrency(s, value, code);
    if (std::fabs(c - value) >= kTiny || !code || strcasecmp(code, "EUR") != 0) return c;
    return 0;
}

} // namespace

bool orvex::SetTotalsPricedWhileListed(bool on) {
    const bool old = g_pricedWhileListed;
    g_pricedWhileListed = on;
    return old;
}

int orvex::GrandTotalCents(double net, double vat, int decimals) {
    const double total =
        orvex::RoundMoney(orvex::RoundMoney(net, decimals) + orvex::RoundMoney(vat, decimals), 2);
    return orvex::RoundToInt32(total * 100.0);
}

// ---- totals ----

// The outputs are in slot order: output k + 1 is slot k.
int orvex::ComputeTotalsBySlot(SCENE* s, int heading, double (&t)[kTotalSlots], int decimals,
                               int flags, bool grouped) {
    double* const o = t;
    return grouped ? ComputeHeadingTotals(s, heading, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6,
                                          o + 7, o + 8, o + 9, o + 10, o + 11, o + 12, o + 13,
                                          decimals, flags)
                   : ComputeTotals(s, heading, o, o + 1, o + 2, o + 3, o + 4, o + 5, o + 6, o + 7,
                                   o + 8, o + 9, o + 10, o + 11, o + 12, o + 13, decimals, flags);
}

namespace {

// The lines of the heading (of the scene: -1) summed in one walk over the objects, with the
// headings' percentages and fixed amounts taken off: every total but the discount of the heading
// itself (or of the scene). False, the designer told, when the list could not be made whole.
bool SumLines(SCENE* s, int heading, int decimals, Totals* sum, int* listedEntries) {
    Totals& r = *sum;
    // Totals count every object of the heading with its own quantity: a heading that shows
    // identical objects merged is totalled unmerged, so that heading totals add up to the
    // scene's.
    const HEADING* own = heading >= 0 ? Heading(s, heading) : nullptr;
    HEADING unmerged{};
    if (own) {
        unmerged = *own;
        unmerged.flags &= ~(kHeadingMerge | kHeadingMergeAnyPrice);
    }
    // For the whole scene, the selling amounts of each heading's lines (open lines apart) are
    // summed first and lowered by that heading's percentage once, rounded to the cent: the
    // scene's net is then the sum of the headings' nets as a heading line prints them.
    const int headings = heading == -1 ? HeadingCount(s) : 0;
    std::vector<double> byHeading(size_t(2 * headings), 0.0);
    LSRANKNB list{};
    const HEADING* record = own ? &unmerged : nullptr;
    bool listed = false;
    if (g_pricedWhileListed) {
        // Each object is priced as the list takes it in, its record just read, and the amounts
        // are summed afterwards in the list's order, so that every total is the same sum; a
        // large kitchen's records are then read once less.
        const int objects = s->GetObjectNb();
        std::vector<LinePrice>& prices = LinePricesByRank(objects > 0 ? objects : 0);
        const orvex::ObjectReadAhead ahead = PriceReadAhead(s);
        // The records are read through the list's block and the headings' coefficients read
        // once, both when the listing has brought the counted components up to date (which
        // may add objects).
        std::optional<orvex::estimate_records::PeekedObjects> records;
        std::optional<orvex::HeadingVATCoeffs> vats;
        const std::function<void(int)> price = [&](int rank) {
            ahead.Ahead(rank);
            if (rank >= objects) return;
            if (!records) {
                records.emplace(s);
                vats.emplace(s);
            }
            PriceLine(s, rank, decimals, true, &prices[size_t(rank)], (*records)[rank], &*vats);
        };
        listed = orvex::GetObjectListTelling(s, heading, record, &list, price) != 0;
        const auto* entries = static_cast<const RANKNB*>(list.UseItems());
        for (int j = 0; listed && entries && j < list.count; ++j) {
            const int rank = entries[j].ObjectRank();
            if (rank >= 0 && rank < objects) AddLine(prices[size_t(rank)], heading, &r, &byHeading);
        }
    } else if ((listed =
                    orvex::GetObjectList(s, nullptr, heading, record, nullptr, 0, &list, 0) != 0)) {
        const auto* all = static_cast<const RANKNB*>(list.UseItems());
        for (int j = 0; j < list.count; ++j) {
            // A line's price reads most of its record: the whole of it is asked for ahead.
            if (all && j + orvex::ObjectReadAhead::kDistance < list.count)
                orvex::PrefetchObject(
                    orvex::PeekObject(s, all[j + orvex::ObjectReadAhead::kDistance].ObjectRank()));
            LinePrice line;
            PriceLine(s, static_cast<const RANKNB*>(list.UseItem(j))->ObjectRank(), decimals, false,
                      &line);
            AddLine(line, heading, &r, &byHeading);
        }
    }
    if (!listed) {
        // A list that could not be made whole (memory ran out) would give a total of part of
        // the objects: the designer is told, and no total is given.
        if (list.itemSize) list.Destroy();
        MSG_InternalError(orvex::EngineModule(), nullptr, ERR_MEMORY, nullptr);
        return false;
    }
    *listedEntries = list.count;
    list.Destroy();

    // Where the money is rounded (each step as the estimate prints it): every line's amount
    // is already a printed amount (orvex::GetObjectPrice); the sums of lines are rounded to
    // the cent to shed binary noise; a heading's percentage comes off its lines' sum, the
    // result rounded to the cent; fixed amounts and the discount of this heading (or of the
    // scene) each come off rounded to the cent; the nets end rounded to the price decimals in
    // the form the scene rounds on, then both to the cent.
    using orvex::RoundToCent;
    for (int i = 0; i < headings; ++i) {
        const double keep = 1.0 - Heading(s, i)->discountPercent / 100.0;
        r[kTotalNetExcl] += RoundToCent(byHeading[size_t(2 * i)] * keep);
        r[kTotalNetIncl] += RoundToCent(byHeading[size_t(2 * i + 1)] * keep);
    }
    for (const TotalSlot k :
         {kTotalGrossExcl, kTotalGrossIncl, kTotalSellingExcl, kTotalSellingIncl, kTotalNetExcl,
          kTotalNetIncl, kTotalOpenExcl, kTotalOpenIncl})
        r[k] = RoundToCent(r[k]);
    // A heading (or a scene) with nothing in it yet takes nothing off and keeps the discount
    // the designer set on it: a total read before the first unit is placed (the payment
    // schedule's before a save, a keyword) must not lose it, and what is placed afterwards
    // comes with it.
    // Counting a heading's objects is a pass over the whole scene: it is made only when some
    // heading has an amount to take off.
    std::vector<double> offExcl(size_t(headings), 0.0), offIncl(size_t(headings), 0.0);
    bool anyOff = false;
    for (int i = 0; i < headings; ++i) {
        const double amount = Heading(s, i)->discountAmount;
        offExcl[size_t(i)] = RoundToCent(amount);
        offIncl[size_t(i)] = RoundToCent(amount * orvex::GetHeadingVATCoeff(s, i));
        anyOff = anyOff || offExcl[size_t(i)] != 0 || offIncl[size_t(i)] != 0;
    }
    if (anyOff) {
        const std::vector<int> listed = orvex::CountObjectsOfEachHeading(s, headings);
        for (int i = 0; i < headings; ++i) {
            if (listed[size_t(i)] <= 0) continue;
            r[kTotalNetExcl] -= offExcl[size_t(i)];
            r[kTotalNetIncl] -= offIncl[size_t(i)];
        }
    }
    return true;
}

// The totals finished: the discount of the heading (or of the scene) taken off when asked
// (flags bit 1), the nets rounded as the scene rounds them.
void FinishTotals(SCENE* s, int heading, int decimals, int flags, int entries, Totals* sum) {
    Totals& r = *sum;
    using orvex::RoundToCent;
    if (entries > 0 && (flags & 1)) {
        // Open lines carry no discount.
        const double off11 =
            orvex::GetDiscountOn(s, heading, r[kTotalNetExcl] - r[kTotalOpenExcl], 0);
        const double off12 =
            orvex::GetDiscountOn(s, heading, r[kTotalNetIncl] - r[kTotalOpenIncl], 1);
        r[kTotalNetExcl] -= RoundToCent(off11);
        r[kTotalNetIncl] -= RoundToCent(off12);
    }
    if (RoundsWithVAT(s))
        r[kTotalNetIncl] = orvex::RoundMoney(r[kTotalNetIncl], decimals);
    else
        r[kTotalNetExcl] = orvex::RoundMoney(r[kTotalNetExcl], decimals);
    r[kTotalNetExcl] = RoundToCent(r[kTotalNetExcl]);
    r[kTotalNetIncl] = RoundToCent(r[kTotalNetIncl]);
}

} // namespace

namespace orvex {

int ComputeTotals(SCENE* scene, int heading, double* t1, double* t2, double* t3, double* t4,
                  double* t5, double* t6, double* t7, double* t8, double* t9, double* t10,
                  double* t11, double* t12, double* t13, double* t14, int decimals, int flags) {
    double* const outs[kTotalSlots] = {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14};
    Totals r;
    int entries = 0;
    if (!ValidHeading(scene, heading) || !SumLines(scene, heading, decimals, &r, &entries)) {
        Copy(Totals{}, outs);
        return 0;
    }
    FinishTotals(scene, heading, decimals, flags, entries, &r);
    Copy(r, outs);
    return r.count;
}

} // namespace orvex

int orvex::ComputeTotalsWithAndWithoutDiscount(SCENE* s, int heading,
                                               double (&withDiscount)[kTotalSlots],
                                               double (&withoutDiscount)[kTotalSlots],
                                               int decimals) {
    Totals r;
    int entries = 0;
    if (!ValidHeading(s, heading) || !SumLines(s, heading, decimals, &r, &entries)) {
        std::fill(withDiscount, withDiscount + kTotalSlots, 0.0);
        std::fill(withoutDiscount, withoutDiscount + kTotalSlots, 0.0);
        return 0;
    }
    Totals without = r;
    FinishTotals(s, heading, decimals, 1, entries, &r);
    FinishTotals(s, heading, decimals, 0, entries, &without);
    std::copy(r.t, r.t + kTotalSlots, withDiscount);
    std::copy(without.t, without.t + kTotalSlots, withoutDiscount);
    return r.count;
}

namespace orvex {

int ComputeHeadingTotals(SCENE* scene, int heading, double* t1, double* t2, double* t3, double* t4,
                         double* t5, double* t6, double* t7, double* t8, double* t9, double* t10,
                         double* t11, double* t12, double* t13, double* t14, int decimals,
                         int flags) {
    const HEADING* h = Heading(scene, heading);
    if (!Grouping(scene) || heading == -1 || !h || h->type != 1)
        return ComputeTotals(scene, heading, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13,
                             t14, decimals, flags);
    double* const outs[kTotalSlots] = {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14};
    Totals sum;
    if (heading == 0)
        for (int i = 0; i < HeadingCount(scene); ++i) {
            if (Heading(scene, i)->type != 1) continue;
            const Totals one = Compute(scene, i, decimals, flags, false);
            for (int k = 0; k < kTotalSlots; ++k)
                sum.t[k] += one.t[k];
            sum.count += one.count;
        }
    Copy(sum, outs);
    return sum.count;
}

} // namespace orvex

// ---- VAT and currency ----

namespace orvex {

double GetHeadingVATCoeff(const SCENE* scene, int heading) {
    const int index = VatIndex(scene);
    if (const HEADING* h = Heading(scene, heading)) {
        const double v = HeadingVat(h, index);
        if (IsVATCoefficient(v)) return v;
    }
    // A heading never given coefficients (or the scene's own), or given one that is none: the
    // scene's, then the default, so that amounts given with VAT are never divided by 0.
    return IsVATCoefficient(scene->vatCoefficients[index]) ? scene->vatCoefficients[index]
                                                           : kDefaultVAT;
}

void GetHeadingVATRateText(const SCENE* scene, char* out, int decimals, int heading) {
    if (!out) return;
    WriteNumber(out, (GetHeadingVATCoeff(scene, heading) - 1.0) * 100.0, decimals);
}

double ConvertToCurrency(const SCENE* scene, double amount, const char* currencyCode) {
    CURRENCY c{};
    if (!TMEM_GetCurrencyFromCode(scene->UseTmem(), &c, currencyCode ? currencyCode : "")) return 0;
    if (!IsCurrencyRate(c.rate) || !IsCurrencyRate(scene->currencyRate)) return 0;
    return amount * scene->currencyRate / c.rate;
}

} // namespace orvex

// ---- discount values ----

namespace orvex {

double GetHeadingOwnDiscountPercent(const SCENE* scene, int heading) {
    if (heading == -1) return scene->discountPercent;
    const HEADING* h = Heading(scene, heading);
    return h ? h->discountPercent : 0;
}

double GetHeadingOwnDiscountAmount(const SCENE* scene, int heading, int withVAT) {
    double amount = 0;
    if (heading == -1)
        amount = scene->discountAmount;
    else if (const HEADING* h = Heading(scene, heading))
        amount = h->discountAmount;
    else
        return 0;
    return withVAT ? amount * GetHeadingVATCoeff(scene, heading) : amount;
}

double GetHeadingDiscountPercent(SCENE* scene, int heading) {
    const HEADING* h = Heading(scene, heading);
    if (!Grouping(scene) || !h) return GetHeadingOwnDiscountPercent(scene, heading);
    if (heading == 0) {
        double weighted = 0, weights = 0;
        for (int i = 0; i < HeadingCount(scene); ++i) {
            if (Heading(scene, i)->type != 1) continue;
            const double w = Compute(scene, i, 2, 0, false)[kTotalSellingExcl];
            weighted += w * Heading(scene, i)->discountPercent;
            weights += w;
        }
        return weights > kTiny ? weighted / weights : 0;
    }
    return h->type == 1 ? 0 : h->discountPercent;
}

double GetHeadingDiscountAmount(SCENE* scene, int heading, int withVAT) {
    const HEADING* h = Heading(scene, heading);
    if (!Grouping(scene) || !h) return GetHeadingOwnDiscountAmount(scene, heading, withVAT);
    if (heading == 0) {
        double sum = 0;
        for (int i = 0; i < HeadingCount(scene); ++i)
            if (Heading(scene, i)->type == 1) sum += GetHeadingOwnDiscountAmount(scene, i, withVAT);
        return sum;
    }
    return h->type == 1 ? 0 : GetHeadingOwnDiscountAmount(scene, heading, withVAT);
}

double GetDiscountOn(const SCENE* scene, int heading, double amount, int withVAT) {
    return amount * GetHeadingOwnDiscountPercent(scene, heading) / 100.0 +
           GetHeadingOwnDiscountAmount(scene, heading, withVAT);
}

void ApplyGlobalDiscountShare(SCENE* scene, double* netExcl, double* netIncl, double headingCost,
                              int decimals) {
    if (!netExcl) return;
    Totals whole = Compute(scene, -1, decimals, 0, false);
    const double cost = whole[kTotalCost], net11 = whole[kTotalNetExcl],
                 net12 = whole[kTotalNetIncl];
    double share = 0;
    if (net11 - cost > kTiny)
        share = (*netExcl - headingCost) / (net11 - cost);
    else if (net11 > kTiny)
        share = *netExcl / net11;
    // The scene's discount is shared as its total takes it off: to the cent, so that a
    // heading's corrected net is the scene's net when the heading holds everything.
    *netExcl -= share * orvex::RoundToCent(GetDiscountOn(scene, -1, net11, 0));
    if (netIncl) *netIncl -= share * orvex::RoundToCent(GetDiscountOn(scene, -1, net12, 1));
}

void ClearHeadingDiscount(SCENE* scene, int heading) {
    if (heading == -1) {
        scene->discountPercent = 0;
        scene->discountAmount = 0;
    } else if (HEADING* h = Heading(scene, heading)) {
        h->discountPercent = 0;
        h->discountAmount = 0;
    }
}

} // namespace orvex

// ---- setting a discount ----

namespace orvex {

void SetHeadingEstimModif(SCENE* scene, long heading, double* percent, double* amount,
                          double* targetNet, int decimals, int withVAT) {
    if (!ValidHeading(scene, heading)) return;
    const bool grouped0 = heading == 0 && Grouping(scene);
    if (percent) {
        if (grouped0) {
            for (int i = 0; i < HeadingCount(scene); ++i)
                if (Heading(scene, i)->type == 1) Heading(scene, i)->discountPercent = *percent;
        } else if (heading == -1) {
            scene->discountPercent = *percent;
        } else {
            Heading(scene, heading)->discountPercent = *percent;
        }
    }
    auto setAmount = [&](double value, int vat) {
        if (vat) value /= GetHeadingVATCoeff(scene, int(heading)); // never 0: see the coefficient
        if (heading == -1) {
            scene->discountAmount = value;
        } else if (!grouped0) {
            Heading(scene, heading)->discountAmount = value;
        } else {
            // Shared among the grouped headings by their selling totals; heading 0 takes the
            // rest, and the whole amount when the group sells nothing.
            const double all = Compute(scene, 0, 2, 0, true)[kTotalSellingExcl];
            double rest = value;
            for (int i = HeadingCount(scene) - 1; i > 0; --i) {
                if (Heading(scene, i)->type != 1) continue;
                double part = 0;
                if (all > kTiny)
                    part =
                        std::trunc(value * Compute(scene, i, 2, 0, false)[kTotalSellingExcl] / all);
                Heading(scene, i)->discountAmount = part;
                rest -= part;
            }
            Heading(scene, 0)->discountAmount = rest;
        }
    };
    if (amount) setAmount(*amount, withVAT);
    if (targetNet) {
        setAmount(0, 0);
        Totals t = Compute(scene, int(heading), decimals, 1, true);
        const double net = withVAT ? t[kTotalNetIncl] : t[kTotalNetExcl];
        setAmount(net - *targetNet, withVAT);
    }
}

int GetHeadingDiscountText(SCENE* scene, int heading, int which, char* out, int size) {
    if (!out || size <= 0 || !ValidHeading(scene, heading)) return 1;
    if (which == kDiscountPercentText)
        DB0Sized(GetHeadingDiscountPercent(scene, heading), out, size, -2);
    else if (which == kDiscountAmountText)
        DB0Sized(GetHeadingDiscountAmount(scene, heading, 0), out, size, -2);
    else
        out[0] = 0;
    return 1;
}

int SetHeadingDiscountText(SCENE* scene, int heading, unsigned which, const char* text) {
    if (which > 1 || !ValidHeading(scene, heading) || !text) return 0;
    double value = 0;
    if (!ST3(text, &value)) return 0;
    if (which == kDiscountPercentText)
        SetHeadingEstimModif(scene, heading, &value, nullptr, nullptr, 2, 0);
    else
        SetHeadingEstimModif(scene, heading, nullptr, &value, nullptr, 2, 0);
    return 1;
}

} // namespace orvex

// ---- spreading a discount over the objects ----

namespace orvex {

int DistributeHeadingDiscount(SCENE* scene, long heading, int decimals) {
    if (!ValidHeading(scene, heading)) return 0;
    const bool withVAT = RoundsWithVAT(scene);
    Totals before = Compute(scene, int(heading), decimals, 1, false);
    const double discount = withVAT ? before[kTotalSellingIncl] - before[kTotalNetIncl]
                                    : before[kTotalSellingExcl] - before[kTotalNetExcl];
    if (std::fabs(discount) <= 1e-9) return 0;
    const double base = before[kTotalRefExcl] - before[kTotalOpenExcl];
    if (std::fabs(base) <= kTiny) return 0; // nothing to weigh the shares by

    int carrier = -1;
    double carrierPrice = 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!CarriesDiscount(scene, o, heading) || IsOpenLine(o)) continue;
        double ref = 0, s9 = 0, s10 = 0;
        if (!GetObjectPrice(scene, o, -1, nullptr, nullptr, nullptr, nullptr, &ref, nullptr, &s9,
                            &s10, decimals, 1, 1))
            continue;
        const double q = o->quantity / 100.0;
        const double share = ref / base * discount;
        const double unit = withVAT ? orvex::RoundMoney((s10 - share) / q, decimals) /
                                          GetObjectHeadingVATCoeff(scene, o)
                                    : orvex::RoundMoney((s9 - share) / q, decimals);
        o->adjust[2] = unit;
        o->adjustFlags[2] = kAdjustUnitPrice;
        if (carrier < 0 || unit > carrierPrice) {
            carrier = i;
            carrierPrice = unit;
        }
    }
    if (heading == -1)
        for (int i = -1; i < HeadingCount(scene); ++i)
            ClearHeadingDiscount(scene, i);
    else
        ClearHeadingDiscount(scene, int(heading));

    // The rounding remainder goes to the object with the highest unit price; without one
    // there is nothing to carry it.
    if (carrier >= 0) {
        Totals after = Compute(scene, int(heading), decimals, 1, false);
        OBJECT* o = scene->UseObject(carrier);
        const double rest = withVAT ? (after[kTotalSellingIncl] - before[kTotalNetIncl]) /
                                          GetObjectHeadingVATCoeff(scene, o)
                                    : after[kTotalSellingExcl] - before[kTotalNetExcl];
        if (std::fabs(rest) > 1e-9) o->adjust[2] -= rest / (o->quantity / 100.0);
    }
    return before.count;
}

} // namespace orvex

int orvex::TakeBackDiscountCopiesFromLines(SCENE* s) {
    int taken = 0;
    // Every scene read goes through here: the one field looked at is asked for ahead.
    const orvex::ObjectArray objects(s);
    const orvex::ObjectReadAhead ahead(s, {offsetof(OBJECT, adjustFlags)});
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        ahead.Ahead(i);
        OBJECT* o = objects[i];
        if (!o || !(o->adjustFlags[2] & kAdjustDiscountCopy)) continue;
        o->adjust[2] = 0;
        o->adjustFlags[2] = 0;
        ++taken;
    }
    return taken;
}

namespace orvex {

void DeleteDiscountDistrib(SCENE* scene, long heading) {
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!CarriesDiscount(scene, o, heading)) continue;
        o->adjust[2] = 0;
        o->adjustFlags[2] = 0;
    }
}

} // namespace orvex

// ---- billbook ----

namespace orvex {

// The payment schedule is spread over the total the customer reads on the estimate: the net
// with VAT, as the scene itself rounds its lines (never with another rounding switched on for
// the call, which would price the lines otherwise than the estimate prints them), to the cent
// whatever the price decimals.
int GetGrandTotalInCents(SCENE* scene) {
    Totals t = Compute(scene, -1, scene->priceDecimals, 1, false);
    return orvex::CentsOf(t[kTotalNetIncl]);
}

} // namespace orvex

void SCENE_UpdateBillbookTotal(SCENE* scene) {
    if (scene) orvex::UpdateBillbookTotal(scene);
}

namespace orvex {

void UpdateBillbookTotal(SCENE* scene) {
    BILLBOOK_SetRoundToUnits((scene->optionByte & kOptionBillbookUnits) ? 1 : 0);
    BILLBOOK_SetTotal(scene->billbook, GetGrandTotalInCents(scene));
}

} // namespace orvex

// ---- price keywords ----

namespace orvex {

void GetScenePriceKeywordText(SCENE* scene, char* out, unsigned keyword, int decimals,
                              const char* currencyCode) {
    if (!out) return;
    out[0] = 0;
    Totals t = Compute(scene, -1, scene->priceDecimals, 1, false);
    double v = 0;
    switch (keyword) {
    case kKwTotalDiscountAmountVATIncl:
        v = t[kTotalSellingIncl] - t[kTotalNetIncl];
        break;
    case kKwTotalDiscountAmountVATExcl:
        v = t[kTotalSellingExcl] - t[kTotalNetExcl];
        break;
    case kKwGlobalDiscountAmountVATIncl:
        v = Compute(scene, -1, scene->priceDecimals, 0, false)[kTotalNetIncl] - t[kTotalNetIncl];
        break;
    case kKwGlobalDiscountAmountVATExcl:
        v = Compute(scene, -1, scene->priceDecimals, 0, false)[kTotalNetExcl] - t[kTotalNetExcl];
        break;
    case kKwTotalSellingPriceVATIncl:
        v = t[kTotalSellingIncl];
        break;
    case kKwNetTotalSellingPriceVATIncl:
        v = t[kTotalNetIncl];
        break;
    case kKwTotalSellingPriceVATExcl:
        v = t[kTotalSellingExcl];
        break;
    case kKwNetTotalSellingPriceVATExcl:
        v = t[kTotalNetExcl];
        break;
    case kKwTotalRefSellingPriceVATIncl:
        v = t[kTotalRefIncl];
        break;
    case kKwTotalRefSellingPriceVATExcl:
        v = t[kTotalRefExcl];
        break;
    case kKwNetTotalSellingPriceVATInclCurrency:
        v = InCurrency(scene, t[kTotalNetIncl], currencyCode);
        break;
    case kKwNetTotalSellingPriceVATExclCurrency:
        v = InCurrency(scene, t[kTotalNetExcl], currencyCode);
        break;
    case kKwTotalEcoPartVATIncl:
    case kKwTotalEcoPartVATExcl:
    case kKwNetTotalSellingPriceVATInclEcoPartExcl:
    case kKwNetTotalSellingPriceVATExclEcoPartExcl:
    case kKwVATAmountEcoPart:
    case kKwVATAmountEcoPartExcl:
    case kKwTotalSellingPriceVATInclEcoPartExcl:
    case kKwTotalSellingPriceVATExclEcoPartExcl:
        v = EcoPartAmount(t, keyword - kKwTotalEcoPartVATIncl);
        break;
    default:
        return; // answered by the keyword engine
    }
    WriteNumber(out, v, decimals);
}

double GetHeadingsPriceKeywordValue(SCENE* scene, unsigned keyword, int first, int last,
                                    const char* currencyCode) {
    const int n = HeadingCount(scene);
    if (last == -1 || last >= n) last = n - 1;
    if (first < 0) first = 0;
    double sum = 0;
    for (int h = first; h <= last; ++h) {
        Totals t = Compute(scene, h, scene->priceDecimals, 1, true);
        if (t[kTotalPurchase] == 0) t[kTotalPurchase] = t[kTotalNetExcl];
        if (t[kTotalNetPurchase] == 0) t[kTotalNetPurchase] = t[kTotalPurchase];
        if (t[kTotalCost] == 0) t[kTotalCost] = t[kTotalNetExcl];
        if (t[kTotalNetCost] == 0) t[kTotalNetCost] = t[kTotalPurchase];
        double v = 0;
        switch (keyword) {
        case kKwHeadingDiscountVATIncl:
            v = t[kTotalSellingIncl] - t[kTotalNetIncl];
            break;
        case kKwHeadingDiscountVATExcl:
            v = t[kTotalSellingExcl] - t[kTotalNetExcl];
            break;
        case kKwHeadingTotalPurchasePriceVATExcl:
            v = t[kTotalPurchase];
            break;
        case kKwHeadingNetTotalPurchasePriceVATExcl:
            v = t[kTotalNetPurchase];
            break;
        case kKwHeadingGrossTotalSellingPriceVATIncl:
            v = t[kTotalGrossIncl];
            break;
        case kKwHeadingGrossTotalSellingPriceVATExcl:
            v = t[kTotalGrossExcl];
            break;
        case kKwHeadingTotalSellingPriceVATIncl:
            v = t[kTotalSellingIncl];
            break;
        case kKwHeadingTotalSellingPriceVATExcl:
            v = t[kTotalSellingExcl];
            break;
        case kKwHeadingNetTotalSellingPriceVATIncl:
        case kKwHeadingNetTotalSellingPriceVATInclCurrency:
            v = t[kTotalNetIncl];
            break;
        case kKwHeadingNetTotalSellingPriceVATExcl:
        case kKwHeadingNetTotalSellingPriceVATExclCurrency:
            v = t[kTotalNetExcl];
            break;
        case kKwHeadingCorrectedNetTotalSellingPriceVATIncl:
        case kKwHeadingCorrectedNetTotalSellingPriceVATExcl: {
            double net11 = t[kTotalNetExcl], net12 = t[kTotalNetIncl];
            ApplyGlobalDiscountShare(scene, &net11, &net12, t[kTotalCost], scene->priceDecimals);
            v = keyword == kKwHeadingCorrectedNetTotalSellingPriceVATIncl ? net12 : net11;
            if (IsCurrencyRate(scene->currencyRate)) v *= scene->currencyRate;
            break;
        }
        case kKwHeadingTotalCostPriceVATExcl:
            v = t[kTotalCost];
            break;
        case kKwHeadingNetTotalCostPriceVATExcl:
            v = t[kTotalNetCost];
            break;
        case kKwHeadingTotalEcoPartVATIncl:
        case kKwHeadingTotalEcoPartVATExcl:
        case kKwHeadingNetTotalSellingPriceVATInclEcoPartExcl:
        case kKwHeadingNetTotalSellingPriceVATExclEcoPartExcl:
        case kKwHeadingVATAmountEcoPart:
        case kKwHeadingVATAmountEcoPartExcl:
        case kKwHeadingTotalSellingPriceVATInclEcoPartExcl:
        case kKwHeadingTotalSellingPriceVATExclEcoPartExcl:
            v = EcoPartAmount(t, keyword - kKwHeadingTotalEcoPartVATIncl);
            break;
        default:
            break;
        }
        sum += v;
    }
    if (keyword == kKwHeadingNetTotalSellingPriceVATInclCurrency ||
        keyword == kKwHeadingNetTotalSellingPriceVATExclCurrency)
        sum = InCurrency(scene, sum, currencyCode);
    return sum;
}

void GetHeadingsPriceKeywordText(SCENE* scene, char* out, int keyword, int decimals, int first,
                                 int last, const char* currencyCode) {
    if (!out) return;
    WriteNumber(out,
                GetHeadingsPriceKeywordValue(scene, unsigned(keyword), first, last, currencyCode),
                decimals);
}

} // namespace orvex
