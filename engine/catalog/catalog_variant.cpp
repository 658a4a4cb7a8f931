#include "engine/catalog/catalog_variant.h"

#include <cstring>

int CATALOG_PriceItemList(int kind) {
    return kind == 0 ? 24 : kind == 1 ? 32 : kind == 2 ? 21 : -1;
}

// Reads entry `variant` of an item's price LIST into a 32-byte buffer (zero-filled past the
// entry's size). The item and its price list come from the file when a handle is given.
int CATALOG::ReadVariantEntry(int item, int kind, int variant, void* entry, HFILE file) const {
    int list = CATALOG_PriceItemList(kind);
    if (list < 0 || !entry) return 0;
    const LIST* items = UseList(list);
    if (items->itemSize < kPriceListOffset + int(sizeof(LIST))) return 0;
    uint8_t record[512];
    if (items->itemSize > int(sizeof record) || !items->GetItem(record, item, file)) return 0;
    LIST prices;
    std::memcpy(&prices, record + kPriceListOffset, sizeof prices);
    std::memset(entry, 0, 32);
    if (prices.itemSize <= 0 || prices.itemSize > 32) return 0;
    return prices.GetItem(entry, variant, file);
}

// The price layout of the variant module: entries keep their prices; the normalisation of
// the layout is that of the price entries.
int CATALOG::InitPriceLayout(LIST* prices, int model) const {
    (void)model;
    return NormalisePriceEntries(prices);
}
