// Prices of placed objects: catalogue points, coefficients, unit prices and priced amounts.
// Catalogue prices are hundredths of points; amounts are doubles in the scene's currency.
#include "engine/model/estimate/object_prices.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/money.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/estimate/estimate_services.h"
#include "engine/model/estimate/vat_coefficient.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/tables/currency_rate.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Stands for a price that is not there, as opposed to 0, which is a real price.
// AddPriceContribution leaves the matching total as it is when it meets this value, and an article
// whose price is this value makes the whole object unpriced.
constexpr int32_t kNoPrice = -100;
constexpr double kDefaultVAT = 1.196;

// The scene's coefficient at `index` when it is one, else the default. Read through the
// record: the packed scene holds its coefficients unaligned.
double SceneVAT(const SCENE* scene, int index) {
    // The index is not checked here, so a caller must pass 0, 1 or 2; callers that start from
    // scene->vatType bring it into that range first.
    const double v = scene->vatCoefficients[index];
    return IsVATCoefficient(v) ? v : kDefaultVAT;
}

// The running prices of one catalogue points computation. Computations nest (a constituent
// priced as a share of its parent computes the parent's points), so each keeps its own.
struct PRICESUM {
    // The total is the running sum; the last price is the latest one that replaced the sum instead
    // of adding to it. A replacing price of 1000 followed by an added 200 leaves last = 1000 and
    // total = 1200. Shares of kind 52 are taken from the last price, so additions do not enter
    // them.
    double lastPrice = 0, lastBase = 0, totalPrice = 0, totalBase = 0;
    bool basePrices = false; // the catalogue carries base prices
    uint8_t blockCounts[4] = {};
};
// The innermost computation running on this thread, null outside any. CalcObjectCatalogPrices
// points it at a local sum and puts the outer one back, so AddPriceContribution always writes to
// the object being priced and does nothing when called on its own.
thread_local PRICESUM* tSum = nullptr;
// Depth of nested price computations (a share of a parent's points, a parent updated after
// its constituent).
thread_local int tDepth = 0;
// One bound for both directions of travel: a constituent asking for its parent's points and a
// constituent updating its parent. Parent links that loop would otherwise recurse until the stack
// is exhausted.
constexpr int kMaxNesting = 32;

// The rank of an object record that lies in the scene's object list, else -1.
int RankInScene(const SCENE* scene, const OBJECT* o) {
    // The rank is worked out from the address, so nothing is searched. A copy of an object held
    // outside the list gives -1, and callers then leave out the steps that need a rank: parent,
    // constituents and plug-in events. An address that falls inside a record rather than at its
    // start is refused too.
    const LIST* l = scene->UseMember(kMemberObjects);
    if (!o || !l || l->count <= 0) return -1;
    const char* base = static_cast<const char*>(l->UseItems());
    const char* p = reinterpret_cast<const char*>(o);
    if (!base || p < base) return -1;
    const ptrdiff_t off = p - base;
    if (off % l->itemSize != 0 || off / l->itemSize >= l->count) return -1;
    return int(off / l->itemSize);
}

bool IsPriced(const OBJECT* o) {
    return (o->blockFlags & kObjBlockPriced) != 0;
}
bool IsPurchaseFirst(const OBJECT* o) {
    return (o->blockFlags & kObjBlockPurchaseFirst) != 0;
}
bool PricesWithVAT(const OBJECT* o) {
    return (o->blockFlags & kObjBlockPricesWithVAT) != 0;
}
// An open line counts as such only with an amount above 0. It takes the scene's first VAT
// coefficient whatever its heading says, and the scene's sales coefficient is not applied to it.
bool IsOpenLine(const OBJECT* o) {
    return o->kind == OBJTYPE_OPEN && o->amount > 0;
}
bool HasNoAmounts(const OBJECT* o) {
    return (o->state & kObjNoAmountsMask) || (o->flags2 & (kObj2Absent | kObj2AbsentUnder)) ||
           (o->flags2 & kObj2SomeConstituentAbsent);
}

// Smallest multiple of step not below v (step 0 counts as 1).
int64_t RoundUp(int64_t v, int step) {
    // The quotient is cut, then raised by one when something is left: 1210 with step 100 gives 12,
    // then 13, so 1300, while 1200 stays 1200.
    if (step <= 0) step = 1;
    int64_t q = v / step;
    if (q * step < v) ++q;
    return q * step;
}

// Millimetres per step of the object's unit over millimetres per larger unit (metres ...).
double LengthFactor(const OBJECT* o) {
    // The factor turns a size in the object's unit into the larger unit: a step of 1 mm against
    // 1000 mm gives 0.001, so a width of 1200 counts as 1.2. Without a usable unit the object's
    // own mmPerUnit is taken against 1000, and a missing mmPerUnit counts as 1.
    if (const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(o->unit)) {
        double step = 0, larger = 0;
        u->GetUnits(&step, nullptr, &larger, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (step > 0 && larger > 0) return step / larger;
    }
    return (o->mmPerUnit > 0 ? o->mmPerUnit : 1.0) / 1000.0;
}

// The limits are exclusive: 900 still gives 1.85 and 901 gives 2.2. The depth is compared as
// stored in the object, before any unit factor, so these limits are in the object's own unit.
double DepthFactor(int32_t depth) {
    if (depth > 900) return 2.2;
    if (depth > 650) return 1.85;
    if (depth > 600) return 1.11;
    return 1.0;
}

void ClearOuts(std::initializer_list<double*> outs) {
    for (double* p : outs)
        if (p) *p = 0;
}

// The reference up to its first '_' as the displayed reference.
void RebuildShownRef(OBJECT* o) {
    // The buffer is one byte longer than the field and zeroed, so a reference that fills its whole
    // field still ends in a zero.
    char ref[sizeof o->reference + 1] = {};
    std::memcpy(ref, o->reference, sizeof o->reference);
    char shown[sizeof o->shownRef] = {};
    ST27Sized(ref, shown, int(sizeof shown), '_');
    // The whole field is copied, zeros included, so nothing of a longer earlier text stays behind
    // the new one.
    std::memcpy(o->shownRef, shown, sizeof o->shownRef);
}

// The text after the first '_' must be exactly "B": "X12_B" qualifies, "X12_B_1" and "X12" do not.
// DecodeNetPurchaseCoefficient reads the coefficients of such an article differently.
bool IsBArticle(const OBJECT* o) {
    char ref[sizeof o->reference + 1] = {};
    std::memcpy(ref, o->reference, sizeof o->reference);
    const char* u = std::strchr(ref, '_');
    return u && std::strcmp(u + 1, "B") == 0;
}

bool SameCatalogName(const OBJECT* a, const OBJECT* b) {
    char name[kObjectCatalogNameSize + 1];
    a->GetCatalogName(name);
    return b->IsInCatalog(name) != 0;
}

// Whether two objects share a generic (or, without one, a catalogue name).
bool ShareGeneric(const OBJECT* a, const OBJECT* b) {
    // An object with a generic never matches one without, even under the same catalogue name; the
    // name decides only when neither has a generic.
    if (a->generic >= 0) return a->generic == b->generic;
    return b->generic < 0 && SameCatalogName(a, b);
}

// The finish codes text of an object (model, model choices, block choices), the form the codes
// reader takes; empty without catalogue.
void WriteObjectFinishCodes(const OBJECT* o, char* text, int size) {
    text[0] = 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    if (!c) return;
    // The four lists are created before GetFinishes fills them and destroyed whether or not it
    // succeeds. The return for a missing catalogue comes before their creation, so it leaves
    // nothing to release.
    LSSHORT modelOptions, modelChoices, blockOptions, blockChoices;
    for (LSSHORT* l : {&modelOptions, &modelChoices, &blockOptions, &blockChoices})
        l->Create(kLsShortStep, 2);
    int16_t model = -1;
    if (o->GetFinishes(&model, &modelOptions, &modelChoices, &blockOptions, &blockChoices))
        CATALOG::WriteFinishCodes(c, text, model, &modelChoices, &blockChoices, file, size);
    for (LSSHORT* l : {&modelOptions, &modelChoices, &blockOptions, &blockChoices})
        l->Destroy();
}

// Currency of the catalogue against the first currency of the tables: the factor its prices
// are multiplied by, 0 when they stand as they are.
double CatalogCurrencyFactor(SCENE* scene, const CATALOG* c) {
    char symbol[sizeof c->currency + 1] = {};
    std::memcpy(symbol, c->currency, sizeof c->currency);
    double rate = 0, firstRate = 0;
    // A factor comes back only when both rates are valid and differ: a rate of 2 against a first
    // rate of 4 gives 0.5. Equal rates give 0 rather than 1, and the caller then skips the
    // multiplication.
    if (symbol[0] && UseEstimateServices()->getCurrencyRates(scene, symbol, &rate, &firstRate) &&
        IsCurrencyRate(rate) && IsCurrencyRate(firstRate) && rate != firstRate)
        return rate / firstRate;
    return 0;
}

} // namespace

// ---- catalogue points ----

namespace orvex {

// Turns one catalogue price into its share for this object according to the unit kind: by length,
// area, volume, outline, count, or as a percentage of `running`. The result stays in hundredths of
// points. With kind 2, a price of 5000, a width of 1210, a step of 100 and a factor of 0.001, the
// width counts as 1300 and the result is 6500.
double ScalePriceByUnitKind(SCENE* scene, const OBJECT* o, double price, int kind, int q,
                            double running) {
    const double f = LengthFactor(o);
    const int64_t W = o->size.x, D = o->size.y, H = o->size.z;
    // A quantity of 0 or less means a step of 1. Model choices with a pricing kind of their own
    // pass 0 and so are measured to the single unit.
    const int step = q > 0 ? q : 1;
    // L in whole steps: the quotient truncated, one more step when something is left.
    auto measured = [&]() {
        // A value of 250 with step 100 gives 2 whole steps, then 3 because 200 falls short, so 300
        // is charged.
        double n = std::trunc(o->value / step);
        if (n * step < o->value) n += 1;
        return n * step;
    };
    // The last index is included: kind 17 adds the first two counts, 18 the first three and 19 all
    // four. Kinds 24 to 26 do the same on the object's own counts.
    auto sum = [](const uint8_t* c, int last) {
        int total = 0;
        for (int i = 0; i <= last; ++i)
            total += c[i];
        return total;
    };
    // The block's counts while a catalogue computation runs, else the object's own.
    const uint8_t* blockCounts = tSum ? tSum->blockCounts : o->counts;
    switch (kind) {
    case 1:
        return price * measured() * f;
    case 2:
        return price * double(RoundUp(W, step)) * f;
    case 3:
        return price * double(RoundUp(D, step)) * f;
    case 4:
        return price * double(RoundUp(H, step)) * f;
    case 35:
        return price * double(RoundUp(W, 100)) * f;
    case 36:
        return price * double(RoundUp(D, 100)) * f;
    case 37:
        return price * double(RoundUp(H, 100)) * f;
    case 5:
        // The factor applies twice because the value is taken as an area: 2000000 with a factor of
        // 0.001 counts as 2.
        return price * o->value * f * f;
    case 6:
    case 7:
        return price * double(W) * double(D) * f * f;
    case 8:
        return price * double(W) * double(H) * f * f;
    case 9:
        return price * double(D) * double(H) * f * f;
    case 10:
        return price * double(H) * f * double(H) * f;
    case 11:
        return price * double(H) * f;
    case 12:
        return price * double(W) * double(D) * double(H) * f * f * f;
    case 13:
    case 14:
    case 15:
    case 16:
        return price * blockCounts[kind - 13];
    case 17:
    case 18:
    case 19:
        return price * sum(blockCounts, kind - 16);
    case 20:
    case 21:
    case 22:
    case 23:
        // These kinds read the object's own counts even while a catalogue computation runs, unlike
        // kinds 13 to 19, which then take the block's.
        return price * o->counts[kind - 20];
    case 24:
    case 25:
    case 26:
        return price * sum(o->counts, kind - 23);
    case 32:
    case 52:
        // The price is here a percentage in hundredths: 1000 means 10 %, which on a running 5000
        // gives 500. AddPriceContribution chooses what is running: the total so far for kind 32,
        // the last replacing price for kind 52.
        return price * 0.0001 * running;
    case 39:
        return price * 2.0 * double(W + D) * f;
    case 40:
        // The sides are added before rounding: 1210 and 640 make 1850, hence 1900. Rounding each
        // side first would give 2000.
        return price * double(RoundUp(W + D, 100)) * f;
    case 41:
        return price * double(RoundUp(W + 2 * D, 100)) * f;
    case 42:
        return price * double(RoundUp(2 * (W + D), 100)) * f;
    case 49:
        return price * double(W + D) * f;
    case 50:
        return price * double(W + 2 * D) * f;
    case 51:
        return price * double(2 * (W + D)) * f;
    case 43: {
        // The largest of the three faces of the object's box is charged, whichever way the object
        // stands.
        const double m = std::fmax(double(W) * double(D),
                                   std::fmax(double(D) * double(H), double(H) * double(W)));
        return price * m * f * f;
    }
    case 44:
    case 45:
    case 46:
    case 47:
    case 48: {
        // The flat part is added after width and depth are applied, in hundredths of points. Kind
        // 45 with a price of 10000, a width of 1210, a depth of 700 and a factor of 0.001 gives
        // 10000 * 1.3 * 1.85 + 300 = 24350, or 243.5 points.
        static const double kAdded[5] = {0, 300, 400, 600, 800};
        return price * double(RoundUp(W, 100)) * f * DepthFactor(int32_t(D)) + kAdded[kind - 44];
    }
    default:
        // A kind without a case of its own, 34 among them, is a fixed price that no size or count
        // changes.
        return price;
    }
}

// Enters one pair of catalogue prices, `a` for the price and `b` for the base price, in the
// running sum. With `adds` at 0 the pair replaces what was summed so far, so the order of the
// calls decides the result. Each side is handled by itself: one may be absent while the other
// counts.
void AddPriceContribution(SCENE* scene, OBJECT* o, int32_t a, int32_t b, int unitKind, int q,
                          int first, int adds) {
    PRICESUM* t = tSum;
    if (!o || !t) return;
    if (first && unitKind == 52) {
        // A share, in percent, of the constituent parent's catalogue points.
        const int rank = RankInScene(scene, o);
        const int parentRank = rank >= 0 ? scene->GetConstituantParent(rank, nullptr) : -1;
        // Nested computations are bounded: parent links read from a file may loop.
        if (parentRank >= 0 && tDepth < kMaxNesting) {
            OBJECT* parent = scene->UseObject(parentRank);
            // When the parent cannot be used (none, not priced, or already marked -1) the sums
            // stay as they are and the function still returns, so the share is never read as an
            // ordinary price.
            if (parent && parent != o && IsPriced(parent) && parent->price != -1.0) {
                double lastBase = 0, lastPrice = 0;
                ++tDepth;
                // The nested call works on a sum of its own and restores tSum before returning, so
                // `t` still belongs to this object. It also stores freshly computed prices in the
                // parent; the 0 leaves the parent's displayed reference alone.
                CalcObjectCatalogPrices(scene, parent, 0, &lastBase, &lastPrice);
                --tDepth;
                // The parent's last price comes back in points while `a` holds hundredths of a
                // percent, so the product is in hundredths again: 2500 (25 %) of 80 points gives
                // 25 * 80 = 2000, or 20 points.
                t->lastPrice = t->totalPrice = a / 100.0 * lastPrice;
                t->lastBase = t->totalBase = b / 100.0 * lastBase;
            }
        }
        return;
    }
    if (a != kNoPrice) {
        double price = a;
        if (unitKind == 34) price = GetRuleElementPrice(scene, o, price);
        const double x = ScalePriceByUnitKind(scene, o, price, unitKind, q,
                                              unitKind == 52 ? t->lastPrice : t->totalPrice);
        if (adds) {
            // A price total of 0 beside a base total means the object is priced by its base price
            // alone. An added price would turn it into an object with two prices, which
            // CalcObjectRefAndBrutPrices computes in another way, so the addition is dropped, and
            // `a` is cleared to keep kObjTwoPrices from being set below.
            if (t->basePrices && t->totalPrice == 0 && t->totalBase != 0)
                a = 0;
            else
                t->totalPrice += x;
        } else {
            t->lastPrice = t->totalPrice = x;
        }
    }
    if (b != kNoPrice) {
        const double y = ScalePriceByUnitKind(scene, o, b, unitKind, q,
                                              unitKind == 52 ? t->lastBase : t->totalBase);
        if (adds)
            t->totalBase += y;
        else
            t->lastBase = t->totalBase = y;
    }
    if (a > 0 && b > 0 && t->basePrices) o->state |= kObjTwoPrices;
}

// The catalogue record of this system carries no special-rules marker: kind 34 keeps its price.
double GetRuleElementPrice(SCENE* scene, OBJECT*, double price) {
    return price;
}

// Computes price and basePrice again from the catalogue, in points. The base price goes in first,
// from the model or the article, then the model choices, then the option slots. It returns 0 only
// when the catalogue is out of reach; a price that cannot be found still returns 1, with price at
// -1. An object that is not catalogued is left untouched. The two optional results are the last
// replacing prices, also in points.
int CalcObjectCatalogPrices(SCENE* scene, OBJECT* o, int refreshTexts, double* lastBasePrice,
                            double* lastPrice) {
    if (lastBasePrice) *lastBasePrice = 0;
    if (lastPrice) *lastPrice = 0;
    if (!o || !(o->state & kObjCatalogued)) return 1;
    o->price = 0;
    o->basePrice = 0;
    // The amount is remembered to restore it when the catalogue is missing and to tell at the end
    // whether it changed. With kObj2EcoPartKept set, the computation never writes a new one.
    const int32_t ecoBefore = o->amount;
    const bool ecoKept = (o->flags2 & kObj2EcoPartKept) != 0;
    if (!ecoKept) o->amount = 0;
    if (refreshTexts) RebuildShownRef(o);
    o->state &= ~kObjTwoPrices;

    PRICESUM sum;
    if (IsPriced(o)) {
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
        if (!c) {
            o->amount = ecoBefore; // nothing refreshed: the stored amount stays
            return 0;
        }
        sum.basePrices = (c->catalogFlags & CATFLAG_PURCHASE) != 0;
        // From here to the line that puts `outer` back there must be no return: tSum would keep
        // pointing at a local sum that no longer exists. Failures inside go through `found` or a
        // break instead.
        PRICESUM* outer = tSum;
        tSum = &sum;

        const double factor = CatalogCurrencyFactor(scene, c);

        bool found = true;
        BLOCK block;
        block.Init();
        const bool haveBlock = o->block >= 0 && c->GetBlock(&block, o->block, file);
        if (haveBlock) {
            if (!ecoKept) o->amount = block.GetEcoPartPrice();
            std::memcpy(sum.blockCounts, block.inherited99, 4);
        }
        // The block decides how prices are measured; without one, the kind and pack size stored in
        // the object stand in. Choices without a pricing kind of their own inherit this pair.
        const int blockKind = haveBlock ? block.pricing : o->priceUnitKind;
        const int blockQty = haveBlock ? block.priceCount : o->packSize;
        ELEMENT article;
        article.Init();
        int16_t cat = 0, rank = 0, index = 0;
        const bool haveArticle = o->element >= 0 &&
                                 c->EltFromRank(o->element, &cat, &rank, &index) &&
                                 c->GetElementByRanks(&article, cat, rank, index, file);
        // The choice in the first slot must be the one the article carries. If not, the slot is
        // emptied and the object ends up unpriced, since its article and its option no longer
        // describe the same thing.
        if ((o->eltFlags & kObjEltBlockChoice) && haveArticle &&
            o->blockChoices[0] != article.choice) {
            o->blockChoices[0] = -1;
            found = false;
        }
        // In a catalogue without base prices, the purchase price of a choice is turned into "no
        // price", so choices cannot build up a base total there.
        auto choiceBase = [&](int32_t base) { return sum.basePrices ? base : kNoPrice; };
        bool first = true;
        if (o->blockFlags & kObjBlockPricedByModel) {
            if (found && o->model >= 0) {
                int32_t p = kNoPrice, bp = kNoPrice;
                char code[32] = {};
                // The displayed code is asked for only when texts are refreshed. A variant that is
                // not found fails the whole price, not just this part of it.
                found =
                    c->GetVariantPrice(o->model, 0, o->modelPriceVariant, &p, &bp,
                                       refreshTexts ? code : nullptr, int(sizeof code), file) != 0;
                if (found) AddPriceContribution(scene, o, p, bp, blockKind, blockQty, 1, 0);
            }
            first = false;
            if (found) {
                LIST records;
                records.Create(4, int(sizeof(MODELCHOICE)));
                LSSHORT ranks;
                ranks.Create(kLsShortStep, 2);
                int16_t choices[kObjectChoiceCount]; // unaligned in the packed record
                std::memcpy(choices, o->modelChoices, sizeof choices);
                // The two lists run side by side: entry i of the ranks belongs to record i, and
                // the variant lookup below relies on that.
                c->CollectModelChoices(choices, kObjectChoiceCount, &records, &ranks, 0, file);
                for (int i = 0; found && i < records.count; ++i) {
                    MODELCHOICE mc;
                    const void* item = records.UseItem(i);
                    if (!item) break;
                    std::memcpy(&mc, item, sizeof mc);
                    int32_t p = mc.price, bp = choiceBase(mc.purchasePrice);
                    if (mc.flags & MCF_PER_ARTICLE) {
                        const int16_t* r = static_cast<const int16_t*>(ranks.UseItem(i));
                        found = r && c->GetVariantPrice(*r, 1, o->modelPriceVariant, &p, &bp,
                                                        nullptr, 0, file) != 0;
                        if (!found) break;
                    }
                    // A pricing of 255 means the choice has no kind of its own and is measured
                    // like the block, with the block's quantity.
                    const bool own = mc.pricing != 255;
                    AddPriceContribution(scene, o, p, bp, own ? mc.pricing : blockKind,
                                         own ? 0 : blockQty, 0, (mc.flags & MCF_ADDED) ? 1 : 0);
                }
                ranks.Destroy();
                records.Destroy();
            }
        } else {
            // An article marked as having no price must fail here: AddPriceContribution would skip
            // it silently, and the options alone would then pass for the full price.
            if (!haveArticle || article.price == kNoPrice) found = false;
            if (found) {
                AddPriceContribution(scene, o, article.price, article.purchasePrice, blockKind,
                                     blockQty, 1, 0);
                first = false;
            }
        }
        // Option slots, each with its chain of choices.
        const LIST* choices = c->UseList(kCatListBlockChoices);
        const int choiceCount = choices ? choices->count : 0;
        for (int slot = 0; found && slot < kObjectChoiceCount; ++slot) {
            int r = o->blockChoices[slot];
            // Each choice may name a next one, and all of them count: 4, then 7, then -1 makes two
            // contributions. A negative or too large rank ends the chain. The guard stops a chain
            // that loops, as 4, 7, 4 would, after at most choiceCount + 1 steps.
            for (int guard = 0; found && r >= 0 && r < choiceCount && guard <= choiceCount;
                 ++guard) {
                BLOCKCHOICE bc;
                if (!c->GetItemInList(kCatListBlockChoices, &bc, -1, r, file)) break;
                int32_t p = bc.price, bp = choiceBase(bc.purchasePrice);
                // A variant price by article applies only to the head of the first slot's chain;
                // the other choices are priced from their own record.
                if (slot == 0 && guard == 0 && (bc.flags & BCF_PER_ARTICLE)) {
                    found = c->GetVariantPrice(r, 2, o->optionPriceVariant, &p, &bp, nullptr, 0,
                                               file) != 0;
                    if (!found) break;
                }
                const bool own = bc.pricing != 255;
                AddPriceContribution(scene, o, p, bp, own ? bc.pricing : blockKind,
                                     own ? bc.priceGroup : blockQty, first ? 1 : 0,
                                     (bc.flags & BCF_ADDED) ? 1 : 0);
                first = false;
                if (bc.chain == r) break;
                r = bc.chain;
            }
        }
        tSum = outer;
        if (found) {
            if (factor != 0) {
                sum.totalPrice *= factor;
                sum.totalBase *= factor;
            }
            // From hundredths to points: a total of 12350 is stored as 123.5.
            o->price = sum.totalPrice / 100.0;
            o->basePrice = sum.totalBase / 100.0;
        } else {
            o->basePrice = 0;
            // Exactly -1 marks an object whose price could not be found, as opposed to 0 points.
            // Constituent sums skip it, CalcObjectRefAndBrutPrices zeroes its unit prices and
            // GetObjectPrice gives no amounts; all of them compare with -1.0 exactly, so the value
            // must be stored unscaled.
            o->price = -1;
        }
    }
    if (o->amount != ecoBefore) {
        o->flags3 |= kObj3EcoPartChanged;
        orvex::TallyObjectChanged(scene, o); // its line is to be updated
    }
    if (lastBasePrice) *lastBasePrice = sum.lastBase / 100.0;
    if (lastPrice) *lastPrice = sum.lastPrice / 100.0;
    if (RankInScene(scene, o) >= 0)
        CallPluginsFunctionIfExist(scene, kEventObjectCatalogPrices, "OnObjectCatalogPrices",
                                   o->id);
    return 1;
}

// Adds to the prices already in the object, so it may run only once after each
// CalcObjectCatalogPrices, which starts them again from 0; a second run would count the
// constituents twice.
void SumConstituentPrices(SCENE* scene, OBJECT* o) {
    const int rank = RankInScene(scene, o);
    if (rank < 0) return;
    LSLONG parts;
    parts.Create(16, 4);
    scene->GetObjectComponentList(rank, &parts, 1, 1, 0);
    for (int i = 0; i < parts.count; ++i) {
        const int32_t* r = static_cast<const int32_t*>(parts.UseItem(i));
        const OBJECT* part = r ? scene->UseObject(*r) : nullptr;
        if (!part || !part->IsAValidConstituant() || !IsPriced(part) || part->price == -1.0)
            continue;
        // Quantities are kept in hundredths: 250 stands for 2.5 pieces.
        const double q = part->quantity / 100.0;
        o->price += part->price * q;
        o->basePrice += part->basePrice * q;
    }
    parts.Destroy();
}

// Marks the parent as priced from its constituents before updating it, because UpdateObjectPrice
// reads that mark to decide whether to add them. The parent may be a constituent itself, so the
// update climbs level by level, and tDepth bounds the climb.
void UpdateConstituentParentPrice(SCENE* scene, OBJECT* o) {
    const int rank = RankInScene(scene, o);
    const int parentRank = rank >= 0 ? scene->GetConstituantParent(rank, nullptr) : -1;
    if (parentRank < 0 || tDepth >= kMaxNesting) return;
    OBJECT* parent = scene->UseObject(parentRank);
    if (!parent || parent == o) return;
    parent->state |= kObjPricedFromConstituents;
    if (IsPriced(parent)) {
        ++tDepth;
        UpdateObjectPrice(scene, parent, 0);
        --tDepth;
    }
}

// The order matters: catalogue points, constituents, the parent, points typed by the user,
// coefficients, and unit prices last, as they are built from all the others. The result is 0 for a
// missing catalogue and also for an object that is not priced.
int UpdateObjectPrice(SCENE* scene, OBJECT* o, int updateCoefficients) {
    if (!o) return 0;
    orvex::TallyObjectChanged(scene, o);
    if (o->state & kObjCatalogued) {
        const double oldPrice = o->price, oldBase = o->basePrice;
        if (!CalcObjectCatalogPrices(scene, o, 1, nullptr, nullptr)) return 0;
        if (IsPriced(o) && RankInScene(scene, o) >= 0) {
            if (o->state & kObjPricedFromConstituents) SumConstituentPrices(scene, o);
            if ((o->state & kObjComponent) && o->compType > 1)
                UpdateConstituentParentPrice(scene, o);
        }
        // Points typed by the user come back only when the catalogue gives nothing at all; any
        // catalogue price, or the -1 of a failed search, takes their place.
        if ((o->flags2 & kObj2KeepUserPoints) && o->price == 0 && o->basePrice == 0) {
            o->price = oldPrice;
            o->basePrice = oldBase;
        }
    }
    if (!IsPriced(o)) return 0;
    if (updateCoefficients) UpdateObjectCoefficients(scene, o);
    CalcObjectRefAndBrutPrices(scene, o, nullptr);
    return 1;
}

int UpdateObjectsPrice(SCENE* scene, int refresh) {
    // A full refresh takes the headings again from the configuration (their discounts stay).
    if (refresh && !LoadHeadings(scene)) return 0;
    // The first failure ends the walk, and the objects before it keep their new prices. Unpriced
    // objects are passed over beforehand because UpdateObjectPrice answers 0 for them, which would
    // read as a failure.
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!o || !IsPriced(o)) continue;
        if (!UpdateObjectPrice(scene, o, refresh)) return 0;
    }
    return 1;
}

} // namespace orvex

// ---- coefficients ----

namespace orvex {

// A purchase coefficient can carry two numbers: above 50 its whole part is the net coefficient in
// thousandths, and for a "B" article its decimals are a further factor that also applies to both
// sales coefficients. This splits them in place and leaves an ordinary coefficient as it is.
void DecodeNetPurchaseCoefficient(SCENE* scene, OBJECT* o, OBJCOEFFS* k) {
    if (!o || !k) return;
    const bool bArticle = IsBArticle(o);
    // A "B" article that has no model takes its purchase coefficient from the supplier record of
    // its generic's model, when there is one and it is above 1. A value of 1 or less leaves the
    // coefficient already found.
    if (bArticle && !(o->blockFlags & (kObjBlockHasModel | kObjBlockPricedByModel))) {
        const LIST* generics = scene->UseMember(kMemberGenerics);
        const auto* g =
            o->generic >= 0 ? static_cast<const GENERIC*>(generics->UseItem(o->generic)) : nullptr;
        if (g && g->model >= 0 && scene->UseSuplist()) {
            char catalog[sizeof g->catalogName + 1] = {};
            std::memcpy(catalog, g->catalogName, sizeof g->catalogName);
            const SUPCOEFF* r = UseEstimateServices()->getObjectCoeffRecord(
                scene->UseSuplist(), catalog, nullptr, -1, g->model, nullptr);
            if (r) {
                const double c = MATH_RoundFloatToDouble(r->coeffs[1]);
                if (c > 1) k->purchase = c;
            }
        }
    }
    // Coefficients come through the five-decimal rounding, which leaves 1.0 as 1.0000000000000002:
    // the limits are compared at that precision, or a plain 1 or 50 would decode to almost 0.
    const double c = k->purchase;
    constexpr double kEps = 1e-9;
    if ((bArticle && c > 1 + kEps) || c > 50 + kEps) {
        // For 350.8 the two parts are 0.35 and 0.8: a "B" article gets a purchase coefficient of
        // 0.28 and its sales coefficients times 0.8, any other article just 0.35. A "B" article at
        // 1.25 has parts 1 and 0.25, so 0.25 is applied to all three.
        const double i = c > 50 ? std::floor(c) * 0.001 : 1.0;
        const double r = c - std::floor(c);
        if (bArticle) {
            k->purchase = i * r;
            k->bottomSales *= r;
            k->defaultSales *= r;
        } else {
            k->purchase = i;
        }
    }
}

// The supplier list comes first; failing that, the coefficients are borrowed from another object
// of the same generic whose coefficients the user gave. When neither answers, the result is 0 and
// `out` has not been written, so callers must not read it.
int FindObjectCoefficients(SCENE* scene, OBJECT* o, OBJCOEFFS* out) {
    if (!o || !out) return 0;
    if (SUPLIST* list = scene->UseSuplist()) {
        char catalog[kObjectCatalogNameSize + 1];
        o->GetCatalogName(catalog);
        char ref[sizeof o->reference + 1] = {};
        std::memcpy(ref, o->reference, sizeof o->reference);
        // An object priced by its model is looked up by model and any other by family; the key
        // that does not apply is passed as -1.
        const bool byModel = (o->blockFlags & kObjBlockPricedByModel) != 0;
        int vat = 0;
        const SUPCOEFF* r = UseEstimateServices()->getObjectCoeffRecord(
            list, catalog, ref, byModel ? -1 : o->family, byModel ? o->model : -1, &vat);
        if (r) {
            const SUPCOEFF rec = *r; // the service may reuse its record on the next call
            out->pointValue = MATH_RoundFloatToDouble(rec.coeffs[0]);
            out->purchase = MATH_RoundFloatToDouble(rec.coeffs[1]);
            out->bottomSales = MATH_RoundFloatToDouble(rec.coeffs[2]);
            out->defaultSales = MATH_RoundFloatToDouble(rec.coeffs[3]);
            out->flags = vat ? kCoeffsWithVAT : 0;
            DecodeNetPurchaseCoefficient(scene, o, out);
            const int64_t now = UseEstimateServices()->now();
            // A record without percentage has no promotion (a new record's period is its
            // creation second, and multiplying by 0 would clear every price).
            if (rec.percentage != 0 && rec.windowLow <= scene->promotion[0] &&
                rec.windowHigh >= scene->promotion[1] && now >= rec.validFrom &&
                now <= rec.validTo) {
                // The percentage is what remains, not what is taken off: 90 multiplies the
                // coefficients by 0.9. The point value is not reduced.
                const double pct = MATH_RoundFloatToDouble(float(rec.percentage) * 0.01f);
                out->bottomSales *= pct;
                out->defaultSales *= pct;
                out->purchase *= pct;
            }
            return 1;
        }
    }
    // Only objects with coefficients of their own can lend them: with none, nothing to look at.
    if (orvex::TallyCoefficientOwners(scene) == 0) return 0;
    // The walk goes from the end, so among several matching objects the one placed last in the
    // list lends its coefficients. The object itself and deleted ones are passed over.
    for (int i = scene->GetObjectNb() - 1; i >= 0; --i) {
        const OBJECT* other = scene->UseObject(i);
        if (!other || other == o || (other->state & kObjDeleted)) continue;
        if (!(other->flags2 & kObj2CoefsByUser) || !ShareGeneric(o, other)) continue;
        out->pointValue = other->pointValue;
        out->purchase = other->purchaseCoef;
        out->bottomSales = other->bottomCoef;
        out->defaultSales = other->defaultCoef;
        out->flags = kCoeffsByUser | ((other->flags2 & kObj2CoefsWithVAT) ? kCoeffsWithVAT : 0);
        return 1;
    }
    return 0;
}

void UpdateObjectCoefficients(SCENE* scene, OBJECT* o) {
    if (!o) return;
    OBJCOEFFS k{};
    if (FindObjectCoefficients(scene, o, &k)) {
        o->pointValue = k.pointValue;
        o->purchaseCoef = k.purchase;
        o->bottomCoef = k.bottomSales;
        o->defaultCoef = k.defaultSales;
        if (k.flags & kCoeffsWithVAT)
            o->flags2 |= kObj2CoefsWithVAT;
        else
            o->flags2 &= ~kObj2CoefsWithVAT;
        if (k.flags & kCoeffsByUser)
            o->flags2 |= kObj2CoefsByUser;
        else
            o->flags2 &= ~kObj2CoefsByUser;
        orvex::TallyObjectChanged(scene, o);
        // A point value of practically 0 would wipe out every price it multiplies, so it counts as
        // 1.
        if (std::fabs(o->pointValue) < 1e-6) o->pointValue = 1.0;
    } else {
        // With no coefficients known, all of them are neutral. Flagging them as including VAT when
        // the catalogue prices do keeps CalcObjectRefAndBrutPrices from putting back the VAT it
        // takes off, so the unit prices come out without VAT.
        o->pointValue = o->purchaseCoef = o->bottomCoef = o->defaultCoef = 1.0;
        if (o->basePrice == 0 && PricesWithVAT(o))
            o->flags2 |= kObj2CoefsWithVAT;
        else
            o->flags2 &= ~kObj2CoefsWithVAT;
    }
}

} // namespace orvex

// ---- unit prices ----

namespace orvex {

// Derives the unit prices from points, coefficients and price supplements: first the reference and
// gross selling prices, then, from the points again, the purchase and cost prices. The
// coefficients must be up to date before the call. For an object in the scene's list the result is
// the plug-ins' answer, otherwise 1.
int CalcObjectRefAndBrutPrices(SCENE* scene, OBJECT* o, double* out) {
    if (!o) return 0;
    const double pr = o->price, bp = o->basePrice;
    const double v = GetObjectCatalogVATCoeff(scene, o);
    const double pv = o->pointValue;
    const bool withVAT = PricesWithVAT(o);
    const bool purchaseFirst = bp == 0 && IsPurchaseFirst(o);
    const bool usePurchase = !(o->flags2 & kObj2NoPurchaseCoef);
    const bool skip0 = (o->flags2 & kObj2SkipSupplement0) != 0;
    // A divisor of 0 leaves the value as it is, so an unset coefficient cannot produce an infinite
    // price.
    auto divide = [](double x, double d) { return d != 0 ? x / d : x; };
    // An unpriced object gets zeros everywhere, so no earlier price survives. `out` is not written
    // in this case.
    if (pr == -1.0) {
        o->purchasePrice[0] = o->purchasePrice[1] = 0;
        o->costPrice[0] = o->costPrice[1] = 0;
        o->refPrice = o->grossPrice = 0;
    } else {
        double ref = 0, gross = 0;
        // The supplements are meant for the purchase price here: the purchase coefficient is
        // applied before them and divided out after, and then the sales coefficients apply.
        // Without supplements the two steps cancel out.
        if (purchaseFirst) {
            double x = pv * pr;
            if (withVAT) x = divide(x, v);
            if (usePurchase) x *= o->purchaseCoef;
            if (!skip0) o->ApplyPriceSupplement(&x, 0);
            o->ApplyPriceSupplement(&x, 1);
            if (usePurchase) x = divide(x, o->purchaseCoef);
            ref = x * o->bottomCoef;
            gross = x * o->defaultCoef;
        } else {
            double x = pv * (bp != 0 ? bp : pr);
            if (bp == 0 && withVAT) x = divide(x, v);
            if (!skip0) o->ApplyPriceSupplement(&x, 0);
            o->ApplyPriceSupplement(&x, 1);
            ref = x * o->bottomCoef;
            // With two prices the reference comes from the base price and the gross price from the
            // other one. Point value and default coefficient are divided out, the latter because
            // it is multiplied back below. With base 80, price 120, point value 2, default 1.5 and
            // no supplement, x goes 160, 240, 120, 80, and the gross price is 120.
            if (bp != 0 && pr != 0) {
                x = x * pr / bp;
                if (withVAT) x = divide(x, v);
                x = divide(x, pv);
                x = divide(x, o->defaultCoef);
            }
            gross = x * o->defaultCoef;
        }
        if (scene->salesCoefficient != 1.0 && !IsOpenLine(o) &&
            (!(scene->options1 & kSceneSalesCoefTopic1Only) || TopicTypeFromTopic(o->topic) == 1))
            gross *= scene->salesCoefficient;
        if (IsCurrencyRate(scene->currencyRate)) gross /= scene->currencyRate;
        // Coefficients that include VAT on a price that does not: the VAT is taken off the
        // results. With two prices the gross price is left alone, since no coefficient remains in
        // it. In the opposite case, a VAT-inclusive price with coefficients that exclude it, the
        // VAT removed at the start is put back.
        if ((bp != 0 || !withVAT) && (o->flags2 & kObj2CoefsWithVAT)) {
            ref = divide(ref, v);
            if (bp == 0 || pr == 0) gross = divide(gross, v);
        } else if (bp == 0 && withVAT && !(o->flags2 & kObj2CoefsWithVAT)) {
            ref *= v;
            gross *= v;
        }
        o->refPrice = ref;
        o->grossPrice = gross;

        // The purchase side starts again from the points, because `x` above already carries the
        // selling side. Supplement 0 applies here in every case; kObj2SkipSupplement0 concerns the
        // reference and gross prices alone.
        double x = pv * (bp != 0 ? bp : pr);
        if (bp == 0 && withVAT) x = divide(x, v);
        double out0 = 0, out1 = 0;
        if (purchaseFirst) {
            if (usePurchase) x *= o->purchaseCoef;
            out0 = x;
            o->ApplyPriceSupplement(&x, 0);
            out1 = x;
            o->purchasePrice[0] = o->purchasePrice[1] = x;
            o->ApplyPriceSupplement(&x, 1);
            o->costPrice[0] = o->costPrice[1] = x;
        } else {
            o->ApplyPriceSupplement(&x, 0);
            out0 = x;
            // Slot 0 holds the price before the purchase coefficient and slot 1 the net price
            // after it. In the purchase-first case above both slots hold the net price, as the
            // coefficient is part of the price from the start. The cost prices are the same two
            // with supplement 1.
            const double y = usePurchase ? x * o->purchaseCoef : x;
            out1 = y;
            o->purchasePrice[0] = x;
            o->purchasePrice[1] = y;
            double cost = x, netCost = y;
            o->ApplyPriceSupplement(&cost, 1);
            o->ApplyPriceSupplement(&netCost, 1);
            o->costPrice[0] = cost;
            o->costPrice[1] = netCost;
        }
        // What the pair means depends on the path: the purchase price before and after supplement
        // 0 when the purchase coefficient comes first, otherwise the price before and after that
        // coefficient.
        if (out) {
            out[0] = out0;
            out[1] = out1;
        }
    }
    // A plug-in may refuse the gross price: the answer is the event's.
    if (RankInScene(scene, o) >= 0)
        return CallPluginsFunctionIfExist(scene, kEventObjectGrossSellingPrice,
                                          "OnObjectGrossSellingPrice", o->id)
                   ? 1
                   : 0;
    return 1;
}

} // namespace orvex

// ---- amounts ----

namespace orvex {

int GetObjectPrice(SCENE* scene, OBJECT* o, double quantity, double* purchase, double* netPurchase,
                   double* cost, double* netCost, double* refExcl, double* refIncl,
                   double* sellExcl, double* sellIncl, int decimals, int byQuantity,
                   int withDiscount) {
    // An object without amounts has its coefficient looked up for nothing.
    if (!o || !IsPriced(o) || o->price == -1.0 || HasNoAmounts(o)) {
        ClearOuts({purchase, netPurchase, cost, netCost, refExcl, refIncl, sellExcl, sellIncl});
        return 0;
    }
    return GetObjectPriceAtVAT(scene, o, GetObjectHeadingVATCoeff(scene, o), quantity, purchase,
                               netPurchase, cost, netCost, refExcl, refIncl, sellExcl, sellIncl,
                               decimals, byQuantity, withDiscount);
}

// The VAT coefficient comes from the caller, which spares a heading lookup when it is already
// known. Each result pointer may be null, and all given ones are zeroed first, so a return of 0
// leaves no old amounts behind.
int GetObjectPriceAtVAT(SCENE* scene, OBJECT* o, double v, double quantity, double* purchase,
                        double* netPurchase, double* cost, double* netCost, double* refExcl,
                        double* refIncl, double* sellExcl, double* sellIncl, int decimals,
                        int byQuantity, int withDiscount) {
    ClearOuts({purchase, netPurchase, cost, netCost, refExcl, refIncl, sellExcl, sellIncl});
    if (!o || !IsPriced(o) || o->price == -1.0 || HasNoAmounts(o)) return 0;
    // A quantity of -1 stands for the object's own, kept in hundredths. With byQuantity at 0 the
    // results are unit prices, whatever the quantity.
    const double q = quantity == -1 ? o->quantity / 100.0 : quantity;
    const double m = byQuantity ? q : 1.0;
    if (purchase) *purchase = o->purchasePrice[0] * m;
    if (netPurchase) *netPurchase = o->purchasePrice[1] * m;
    if (cost) *cost = o->costPrice[0] * m;
    if (netCost) *netCost = o->costPrice[1] * m;
    double ref = o->refPrice * m;
    double refWithVAT = ref * v;

    const double value = o->adjust[2];
    const uint16_t flags = o->adjustFlags[2];
    double base = o->grossPrice;
    bool percentage = false;
    // The two flags give four readings of the value. For a gross price of 200 and a value of 10:
    // both flags make the price 10, amount alone 210, replaces alone 20 (10 % of it), and neither
    // 220, as a change in percent that `steps` applies after the quantity. A negative value is
    // then a discount.
    if (withDiscount && (flags & (kAdjustAmount | kAdjustReplaces))) {
        if ((flags & kAdjustAmount) && (flags & kAdjustReplaces))
            base = value;
        else if (flags & kAdjustAmount)
            base = o->grossPrice + value;
        else
            base = value / 100.0 * o->grossPrice;
    } else {
        percentage = withDiscount != 0;
    }
    // The unit price comes in rounded, is multiplied and adjusted, and is rounded once more. With
    // two decimals, 10.126 becomes 10.13, times 3 is 30.39, less 10 % is 27.351, so 27.35;
    // starting from the unrounded price would give 27.34. With neither quantity nor percentage the
    // price is already rounded.
    auto steps = [&](double t) {
        if (byQuantity || percentage) {
            if (byQuantity) t *= q;
            if (percentage && value != 0) t += t * value / 100.0;
            t = orvex::RoundMoney(t, decimals);
        }
        return t;
    };
    // The line's amount in the VAT form the scene rounds on is rounded to the price decimals;
    // the other form, derived from it, is rounded to the cent, as the line is printed in it:
    // the estimate's totals add up these printed amounts (see orvex::RoundToCent). The form
    // is the scene's choice: a price list given with VAT keeps its prices to the cent in the
    // VAT-inclusive form, which new scenes round on (see SCENE::New).
    double excl = 0, incl = 0;
    if (scene->options1 & kSceneRoundWithVAT) {
        incl = steps(orvex::RoundMoney(base * v, decimals));
        excl = orvex::RoundToCent(v != 0 ? incl / v : incl);
    } else {
        excl = steps(orvex::RoundMoney(base, decimals));
        incl = orvex::RoundToCent(excl * v);
    }
    if (sellExcl) *sellExcl = excl;
    if (sellIncl) *sellIncl = incl;
    // In these cases there is no separate reference price, so the selling amounts, discount
    // included, are given as the reference too.
    if ((o->generic < 0 && TopicTypeFromTopic(o->topic) != 1) ||
        (o->price != 0 && o->basePrice != 0 && o->bottomCoef == 1.0)) {
        ref = excl;
        refWithVAT = incl;
    }
    if (refExcl) *refExcl = ref;
    if (refIncl) *refIncl = refWithVAT;
    return 1;
}

int GetObjectPriceByRank(SCENE* scene, long rank, double quantity, double* purchase,
                         double* netPurchase, double* cost, double* netCost, double* refExcl,
                         double* refIncl, double* sellExcl, double* sellIncl, int decimals,
                         int byQuantity, int withDiscount) {
    double* outs[8] = {purchase, netPurchase, cost, netCost, refExcl, refIncl, sellExcl, sellIncl};
    for (double* p : outs)
        if (p) *p = 0;
    OBJECT* o = rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(int(rank)) : nullptr;
    if (!o) return 0;
    // An object whose amounts come from its constituents shows their sum; its own prices are not
    // used.
    if (!(o->blockFlags4 & kObjBlock4AmountsFromConstituents))
        return GetObjectPrice(scene, o, quantity, purchase, netPurchase, cost, netCost, refExcl,
                              refIncl, sellExcl, sellIncl, decimals, byQuantity, withDiscount);
    LSLONG parts;
    parts.Create(16, 4);
    scene->GetObjectComponentList(int(rank), &parts, 1, 1, 0);
    int any = 0;
    for (int i = 0; i < parts.count; ++i) {
        const int32_t* r = static_cast<const int32_t*>(parts.UseItem(i));
        OBJECT* part = r ? scene->UseObject(*r) : nullptr;
        if (!part) continue;
        double v[8] = {};
        // Each constituent counts at its own quantity, hence the -1. One without amounts adds
        // nothing, and the function returns 0 only when none of them had any.
        if (!GetObjectPrice(scene, part, -1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                            decimals, 1, withDiscount))
            continue;
        any = 1;
        for (int k = 0; k < 8; ++k)
            if (outs[k]) *outs[k] += v[k];
    }
    parts.Destroy();
    return any;
}

double GetObjectHeadingVATCoeff(const SCENE* scene, const OBJECT* o) {
    // A VAT type outside 0 to 2 counts as 0, which keeps the reads of both the scene's and the
    // heading's three coefficients in range.
    const int index = scene->vatType >= 0 && scene->vatType <= 2 ? scene->vatType : 0;
    if (o && IsOpenLine(o)) return SceneVAT(scene, 0);
    if (o && o->heading >= 0) {
        const auto* h =
            static_cast<const HEADING*>(scene->UseMember(kMemberHeadings)->UseItem(o->heading));
        if (h) {
            double value = 0;
            std::memcpy(&value,
                        reinterpret_cast<const char*>(h) + offsetof(HEADING, vat) +
                            sizeof(double) * index,
                        sizeof value);
            if (IsVATCoefficient(value)) return value;
        }
    }
    return SceneVAT(scene, index);
}

// Works out the coefficient of each heading once, by the same rules as GetObjectHeadingVATCoeff,
// for callers that go through many objects. It is a snapshot: after a change to the headings, the
// scene's coefficients or its VAT type, a new one must be built.
HeadingVATCoeffs::HeadingVATCoeffs(const SCENE* scene) {
    const int index = scene->vatType >= 0 && scene->vatType <= 2 ? scene->vatType : 0;
    open_ = SceneVAT(scene, 0);
    scene_ = SceneVAT(scene, index);
    const LIST* headings = scene->UseMember(kMemberHeadings);
    const int n = headings && headings->count > 0 ? headings->count : 0;
    // Each heading starts with the scene's coefficient, so one that is missing or holds no valid
    // coefficient needs no handling of its own.
    byHeading_.assign(size_t(n), scene_);
    for (int i = 0; i < n; ++i) {
        const auto* h = static_cast<const HEADING*>(headings->UseItem(i));
        if (!h) continue;
        double value = 0;
        std::memcpy(&value,
                    reinterpret_cast<const char*>(h) + offsetof(HEADING, vat) +
                        sizeof(double) * index,
                    sizeof value);
        if (IsVATCoefficient(value)) byHeading_[size_t(i)] = value;
    }
}

double HeadingVATCoeffs::Of(const OBJECT* o) const {
    if (o && IsOpenLine(o)) return open_;
    // A heading beyond the snapshot gets the scene's coefficient instead of reading past the end.
    if (o && o->heading >= 0 && size_t(o->heading) < byHeading_.size())
        return byHeading_[size_t(o->heading)];
    return scene_;
}

// The catalogue record of this system carries no VAT coefficient of its own, so a catalogued
// object takes the first coefficient of its heading, else the scene's.
double GetObjectCatalogVATCoeff(const SCENE* scene, const OBJECT* o) {
    if (!o || !(o->state & kObjCatalogued)) return GetObjectHeadingVATCoeff(scene, o);
    if (o->heading >= 0) {
        const auto* h =
            static_cast<const HEADING*>(scene->UseMember(kMemberHeadings)->UseItem(o->heading));
        if (h) {
            double value = 0;
            std::memcpy(&value, reinterpret_cast<const char*>(h) + offsetof(HEADING, vat),
                        sizeof value);
            if (IsVATCoefficient(value)) return value;
        }
    }
    // The first coefficient is taken here whatever scene->vatType says, so the VAT inside
    // catalogue prices is removed at the same rate when the scene's type changes.
    return SceneVAT(scene, 0);
}

} // namespace orvex

// ---- price keywords ----

namespace orvex {

// Writes one price as text. The text stays empty, rather than "0", when the object does not exist,
// has no amounts or the keyword is not a price keyword, so a caller can tell a missing price from
// a price of 0.
void GetObjectPriceFromKeyWord(SCENE* scene, char* out, int keyword, int decimals, long rank,
                               double quantity, int size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    OBJECT* o = rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(int(rank)) : nullptr;
    if (!o) return;
    auto write = [&](double value) { DB0Sized(value, out, size, decimals); };
    auto divide = [](double x, double d) { return d != 0 ? x / d : x; };
    const double q = quantity;
    switch (keyword) {
    case kKwPurchaseUnitPoints:
        // Dividing by the point value turns the price back into points; with a point value of 0
        // the price itself is written.
        write(divide(o->purchasePrice[1], o->pointValue));
        return;
    case kKwPurchaseTotalPoints:
        write(q * divide(o->purchasePrice[1], o->pointValue));
        return;
    case kKwPurchaseUnit:
        write(o->purchasePrice[1]);
        return;
    case kKwPurchaseTotal:
        write(q * o->purchasePrice[1]);
        return;
    case kKwCostUnit:
        write(o->costPrice[1]);
        return;
    case kKwCostTotal:
        write(q * o->costPrice[1]);
        return;
    case kKwEcoPartVATIncl:
    case kKwEcoPartVATExcl:
        // The eco part is read from the line right after the object, as that line's selling unit
        // price. The call goes one level deep, since it passes a selling keyword. An open line, an
        // amount of 0 or the last object of the scene gives an empty text.
        if (o->amount <= 0 || o->kind == OBJTYPE_OPEN || rank + 1 >= scene->GetObjectNb()) return;
        GetObjectPriceFromKeyWord(scene, out,
                                  keyword == kKwEcoPartVATIncl ? kKwSellingUnitVATIncl
                                                               : kKwSellingUnitVATExcl,
                                  decimals, rank + 1, quantity, size);
        return;
    default:
        break;
    }
    // This test and the two below compare keyword values, so they rely on the order of the
    // constants: reference, gross, selling unit, selling total. A keyword added between them must
    // respect that order.
    if (keyword < kKwRefSellingUnitVATIncl || keyword > kKwSellingTotalVATExcl) return;
    const int byQuantity = keyword >= kKwSellingTotalVATIncl ? 1 : 0;
    const int withDiscount = keyword >= kKwSellingUnitVATIncl ? 1 : 0;
    double refExcl = 0, refIncl = 0, sellExcl = 0, sellIncl = 0;
    // Amounts are rounded to the scene's price decimals; the caller's `decimals` affects only how
    // the result is written.
    if (!GetObjectPriceByRank(scene, rank, quantity, nullptr, nullptr, nullptr, nullptr, &refExcl,
                              &refIncl, &sellExcl, &sellIncl, scene->priceDecimals, byQuantity,
                              withDiscount))
        return;
    switch (keyword) {
    case kKwRefSellingUnitVATIncl:
        write(refIncl);
        break;
    case kKwRefSellingUnitVATExcl:
        write(refExcl);
        break;
    // Gross and selling prices come from the same result. They differ through withDiscount, which
    // is 0 for the gross keywords.
    case kKwGrossSellingUnitVATIncl:
    case kKwSellingUnitVATIncl:
    case kKwSellingTotalVATIncl:
        write(sellIncl);
        break;
    default:
        write(sellExcl);
        break;
    }
}

} // namespace orvex

// ---- finish texts of the flat interface ----

namespace orvex {

// The finishes text of the object and its finish codes: the model's code, then the code of each
// model choice and each block choice (";"-separated, empty for an unset line), the form the
// codes reader takes back.
int GetObjectFinishesText(SCENE* scene, long rank, char* description, char* codes) {
    if (description) description[0] = 0;
    if (codes) codes[0] = 0;
    const OBJECT* o =
        rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(int(rank)) : nullptr;
    if (!o) return 0;
    if (description) o->GetFinishesAsText(description);
    // The buffer for the codes must hold kFinishesTextSize bytes, as no size is passed in.
    if (codes) WriteObjectFinishCodes(o, codes, kFinishesTextSize);
    return 1;
}

int SetObjectFinishesText(SCENE* scene, long rank, const char* codes) {
    OBJECT* o = rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(int(rank)) : nullptr;
    if (!o || !codes) return 0;
    o->SetFinishesFromCodes(codes);
    // The finishes are set first because the price depends on the model and its choices. The 0
    // keeps the coefficients as they are, since a change of finish is no reason to look them up
    // again. Colours, the 3D decor and the constituents follow from the new finishes.
    UpdateObjectPrice(scene, o, 0);
    SCENE_UseObjectRebuild().UpdateObjectColors(scene, int(rank), 1);
    if (o->model >= 0) scene->store3D.InvalidateEntries3DDecor(rank, 1);
    if (o->state & kObjHasConstituents) scene->SpreadFinishesToComponents(int(rank));
    return 1;
}

int PreviewObjectFinishChange(SCENE* scene, long rank, char* description, char* codes, int line,
                              int choice, int apply) {
    if (description) description[0] = 0;
    if (codes) codes[0] = 0;
    const OBJECT* o =
        rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(int(rank)) : nullptr;
    if (!o) return 0;
    // The change is tried on a copy, so the object keeps its finishes unless `apply` is set.
    OBJECT copy = *o;
    copy.ModifyFinishesConfig(line, choice, 0);
    scene->InitObjectGenericAndFinishes(&copy, 3);
    char text[kFinishesTextSize] = {};
    if (description) copy.GetFinishesAsText(description);
    // The codes are written even when the caller wants none, because `apply` sends them through
    // SetObjectFinishesText, the same path as codes given directly, with its price and colour
    // updates.
    WriteObjectFinishCodes(&copy, text, int(sizeof text));
    if (codes) std::memcpy(codes, text, sizeof text);
    if (apply) SetObjectFinishesText(scene, rank, text);
    return 1;
}

// Plug-ins are reached through the session layer; a child scene calls none.
int CallPluginsFunctionIfExist(SCENE* scene, int event, const char* name, int32_t objectId) {
    // A result of 0 for a child scene also becomes the result of CalcObjectRefAndBrutPrices there,
    // although the prices have been computed and stored.
    if (scene->UseParent()) return 0;
    return UseEstimateServices()->callPlugins(scene, event, name, objectId);
}

} // namespace orvex
