/*
 * Keeps the price entries of a catalogue in the layout its flags ask for, and turns price texts
 * into hundredths. The two size methods derive the entry size from the option and catalogue flags;
 * SetPriceRefListsItemSize brings the stored lists to that size, and the entry methods use it to
 * find the purchase price. After a flag that affects the size changes, the lists must therefore be
 * converted before entries are read by the new layout. Lists 24 and 32 follow the model size, list
 * 21 the choice size. The text parser works apart from any catalogue.
 */
#include "engine/catalog/catalog_price.h"

#include "engine/catalog/catalog_variant.h"

#include <cstring>

namespace {

// Calls fn on the price LIST of every item of a list, in memory.
template <class F> bool EachPriceList(CATALOG* c, int list, F fn) {
    LIST* l = c->UseList(list);
    // Items too short to hold a price list header have no prices to visit, which counts as
    // success.
    if (l->itemSize < kPriceListOffset + int(sizeof(LIST))) return true;
    for (int i = 0; i < l->count; ++i)
        if (auto* item = static_cast<uint8_t*>(l->UseItem(i)))
            if (!fn(reinterpret_cast<LIST*>(item + kPriceListOffset))) return false;
    return true;
}

} // namespace

// The 32-byte layout has its own place for a purchase price, so the purchase flag matters here
// only when there are no variants.
int CATALOG::GetModelPriceEntrySize() const {
    if (optionFlags & CATOPT_MODEL_VARIANTS) return 32;
    return (catalogFlags & CATFLAG_PURCHASE) ? 8 : 4;
}

int CATALOG::GetChoicePriceEntrySize() const {
    if (optionFlags & CATOPT_CHOICE_VARIANTS) return 32;
    return (catalogFlags & CATFLAG_PURCHASE) ? 8 : 4;
}

int CATALOG::ConvertPriceList(LIST* prices, int to) const {
    if (!prices || (to != 4 && to != 8 && to != 32)) return 0;
    int from = prices->itemSize;
    if (from == to) return 1;
    if (prices->count > 0 && from != 4 && from != 8 && from != 32) return 0;
    if (prices->count == 0 || !prices->data) {
        // Nothing to move: an empty list only changes its item size.
        return prices->SetItemSize(to);
    }
    // Narrowing cuts everything past byte 8, so the purchase price is moved from 22 to 4 first,
    // over the start of the variant code, which the 8-byte layout cannot hold.
    if (from == 32 && to == 8)
        for (int i = 0; i < prices->count; ++i)
            if (auto* e = static_cast<uint8_t*>(prices->UseItem(i)))
                orvex::ItemPut(e, 4, orvex::ItemGet<int32_t>(e, 22));
    if (!prices->SetItemSize(to)) return 0;
    if (from < to)
        for (int i = 0; i < prices->count; ++i) {
            auto* e = static_cast<uint8_t*>(prices->UseItem(i));
            if (!e) continue;
            if (from == 4 && to == 8) orvex::ItemPut<int32_t>(e, 4, kNoPrice);
            if (from == 4 && to == 32) orvex::ItemPut<int32_t>(e, 22, kNoPrice);
            if (from == 8 && to == 32) {
                // After widening, the old purchase price lies where the variant code begins. It
                // moves to 22 and its four bytes are cleared, or they would read as a code.
                orvex::ItemPut(e, 22, orvex::ItemGet<int32_t>(e, 4));
                orvex::ItemPut<int32_t>(e, 4, 0);
            }
        }
    return 1;
}

int CATALOG::SetPriceRefListsItemSize() {
    int model = GetModelPriceEntrySize(), choice = GetChoicePriceEntrySize();
    auto to = [this](int size) {
        return [this, size](LIST* p) { return ConvertPriceList(p, size) == 1; };
    };
    if (!EachPriceList(this, 24, to(model))) return 0;
    if (!EachPriceList(this, 32, to(model))) return 0;
    if (!EachPriceList(this, 21, to(choice))) return 0;
    return 1;
}

void* CATALOG::UsePriceRefBasePrice(void* entry, int model) const {
    if (!entry || !(catalogFlags & CATFLAG_PURCHASE)) return nullptr;
    int size = model ? GetModelPriceEntrySize() : GetChoicePriceEntrySize();
    return static_cast<uint8_t*>(entry) + (size == 32 ? 22 : 4);
}

// Clears 32 bytes whatever the entry size of the catalogue, so the buffer must be that long. Under
// CATFLAG_UNFLAT the entry stays all zero: a price of 0, not kNoPrice.
void CATALOG::InitPriceEntry(void* entry, int model) const {
    if (!entry) return;
    auto* e = static_cast<uint8_t*>(entry);
    std::memset(e, 0, 32);
    if (catalogFlags & CATFLAG_UNFLAT) return;
    orvex::ItemPut<int32_t>(e, 0, kNoPrice);
    if (void* purchase = UsePriceRefBasePrice(e, model)) {
        int32_t none = kNoPrice;
        std::memcpy(purchase, &none, 4);
    }
}

int CATALOG::GetVariantPrice(int item, int kind, int variant, int32_t* price, int32_t* purchase,
                             char* code, int codeSize, HFILE file) const {
    uint8_t e[32];
    if (price) *price = kNoPrice;
    if (purchase) *purchase = kNoPrice;
    if (code && codeSize > 0) code[0] = 0;
    if (kind < 0 || kind > 2 || !ReadVariantEntry(item, kind, variant, e, file)) return 0;
    int size = kind == 2 ? GetChoicePriceEntrySize() : GetModelPriceEntrySize();
    int32_t p = orvex::ItemGet<int32_t>(e, 0);
    int32_t b = kNoPrice;
    if (catalogFlags & CATFLAG_PURCHASE) b = orvex::ItemGet<int32_t>(e, size == 32 ? 22 : 4);
    if (price) *price = p;
    if (purchase) *purchase = b;
    // With purchase prices, one of the two prices is enough for the entry to count as priced.
    if ((catalogFlags & CATFLAG_PURCHASE) ? (p == kNoPrice && b == kNoPrice) : p == kNoPrice)
        return 0;
    if (code && codeSize > 0 && size == 32 && e[4] != 0) {
        // The code lies within the entry's 16 bytes, up to its first '_'.
        int n = 0;
        while (n < 16 && e[4 + n] && e[4 + n] != '_')
            ++n;
        if (n > codeSize - 1) n = codeSize - 1;
        if (n > 95) n = 95;
        std::memcpy(code, e + 4, size_t(n));
        code[n] = 0;
    }
    return 1;
}

int CATALOG::NormalisePriceEntries(LIST* prices) const {
    if (!prices || prices->itemSize != 32) return 1;
    for (int i = 0; i < prices->count; ++i) {
        auto* e = static_cast<uint8_t*>(prices->UseItem(i));
        if (!e) return 0;
        if (!(catalogFlags & CATFLAG_PURCHASE)) orvex::ItemPut<int32_t>(e, 22, kNoPrice);
        // An empty code may have old bytes behind its first zero; clearing them makes equal
        // entries equal byte for byte.
        if (e[4] == 0) std::memset(e + 4, 0, 16);
        std::memset(e + 26, 0, 6);
    }
    return 1;
}

int CATALOG::NormaliseAllPriceEntries() {
    auto norm = [this](LIST* p) { return NormalisePriceEntries(p) == 1; };
    int ok = EachPriceList(this, 24, norm) && EachPriceList(this, 32, norm) &&
             EachPriceList(this, 21, norm);
    return ok ? 1 : 0;
}

int CATALOG_ParsePrice(const char* text, int32_t* hundredths) {
    if (!text || !hundredths) return 0;
    // Read as unsigned, since 0xA0 in a signed char is negative and would not compare equal.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    auto skip = [&p] {
        while (*p == ' ' || *p == '\t' || *p == 0xA0)
            ++p;
    };
    skip();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Hundredths as an integer while the digits come; the digits after the second decimal
    // only decide the rounding, so their number does not matter.
    int64_t value = 0;
    int digits = 0, decimals = -1;
    bool roundUp = false;
    // decimals is -1 before the separator, then counts up to 3. For 12,345 value grows 12, 123,
    // 1234, the third decimal 5 sets roundUp, and the result is 1235. A second separator ends the
    // loop and fails the text, as in 1.234,50.
    for (;; ++p) {
        if (*p == 0xA0) continue;
        if (*p >= '0' && *p <= '9') {
            ++digits;
            if (decimals < 0) {
                value = value * 10 + (*p - '0');
                // Stops long digit strings before they overflow; two more decimals still fit in 64
                // bits.
                if (value > INT64_C(100000000000)) return 0;
            } else if (decimals < 2) {
                value = value * 10 + (*p - '0');
                ++decimals;
            } else if (decimals == 2) {
                roundUp = *p >= '5';
                ++decimals;
            }
            continue;
        }
        if ((*p == '.' || *p == ',') && decimals < 0) {
            decimals = 0;
            continue;
        }
        break;
    }
    skip();
    if (*p || digits == 0) return 0;
    // Scales short decimals: 1.5 arrives as 15 with one decimal and becomes 150.
    for (int d = decimals < 0 ? 0 : decimals > 2 ? 2 : decimals; d < 2; ++d)
        value *= 10;
    if (roundUp) ++value;
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    *hundredths = int32_t(value);
    return 1;
}
