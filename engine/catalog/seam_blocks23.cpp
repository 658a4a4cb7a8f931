// The least forms of the price-row bookkeeping that the block and element modules call.
#include "engine/catalog/seam_blocks23.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_price.h"

#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Puts count default rows into the matching price lists. A position equal to rows.count appends; a
// negative one or one past the end reports failure.
int InsertRows(CATALOG* c, int kind, int type, int at, int count) {
    return CATALOG_ForEachPriceList(c, kind, type, [&](LIST& rows) {
        if (at < 0 || at > rows.count) return 0;
        std::vector<uint8_t> entry(32);
        c->InitPriceEntry(entry.data(), kind == 0);
        // Each new row goes in at the same position and pushes the earlier ones down, which is
        // harmless because they are identical.
        for (int i = 0; i < count; ++i)
            if (!rows.InsertItem(entry.data(), at)) return 0;
        return 1;
    });
}

int RemoveRows(CATALOG* c, int kind, int type, int at, int count) {
    return CATALOG_ForEachPriceList(c, kind, type, [&](LIST& rows) {
        // A list too short for the whole range keeps all its rows and still reports success: with
        // 5 rows, removing 2 at position 4 removes none.
        if (at < 0 || at + count > rows.count) return 1;
        return rows.RemoveItems(at, count);
    });
}

// Blocks after the changed one have their rows further along, so their stored bases move too: 2
// rows added for block 3 turn a base of 10 in block 4 into 12. The changed block keeps its own
// base. A negative type selects the field at 90, otherwise the field at 96 moves, and only in
// blocks whose type matches.
void ShiftBases(CATALOG* c, int block, int type, int delta) {
    LIST* blocks = c->UseList(9);
    for (int i = block + 1; i < blocks->count; ++i) {
        auto* b = static_cast<uint8_t*>(blocks->UseItem(i));
        if (type < 0)
            ItemPut<int16_t>(b, 90, int16_t(ItemGet<int16_t>(b, 90) + delta));
        else if (ItemGet<int16_t>(b, 46) == type)
            ItemPut<int16_t>(b, 96, int16_t(ItemGet<int16_t>(b, 96) + delta));
    }
}

} // namespace

int CATALOG::InsertModelPriceItems(int block, int at, int count) {
    if (count <= 0) return 1;
    // Bases move only once the rows have, so a failed insert leaves them as they were.
    if (!InsertRows(this, 0, -1, at, count)) return 0;
    ShiftBases(this, block, -1, count);
    return 1;
}

int CATALOG::RemoveModelPriceItems(int block, int at, int count) {
    if (count <= 0) return 1;
    if (!RemoveRows(this, 0, -1, at, count)) return 0;
    ShiftBases(this, block, -1, -count);
    return 1;
}

int CATALOG::InsertOptionPriceItems(int type, int block, int at, int count) {
    if (count <= 0) return 1;
    if (!InsertRows(this, 1, type, at, count)) return 0;
    ShiftBases(this, block, type, count);
    return 1;
}

int CATALOG::RemoveOptionPriceItems(int type, int block, int at, int count) {
    if (count <= 0) return 1;
    if (!RemoveRows(this, 1, type, at, count)) return 0;
    ShiftBases(this, block, type, -count);
    return 1;
}

// Returns the number of models matched, not of rows written; index -1 sets the price in all rows
// of each model of the group.
int CATALOG::SetModelsEltPrice(int group, int index, int32_t price) {
    const LIST* models = UseList(24);
    int changed = 0;
    for (int m = 0; m < models->count; ++m) {
        if (ItemGet<int16_t>(static_cast<const uint8_t*>(models->UseItem(m)), 78) != group)
            continue;
        LIST rows;
        auto* rec = static_cast<uint8_t*>(models->UseItem(m));
        // Only the list header is copied out of the byte record; it still points at the model's
        // own rows, so the writes below reach the catalogue.
        std::memcpy(static_cast<void*>(&rows), rec + kPriceListOffset, sizeof rows);
        for (int i = 0; i < rows.count; ++i)
            if (index == -1 || index == i)
                ItemPut<int32_t>(static_cast<uint8_t*>(rows.UseItem(i)), 0, price);
        if (index == -1 || (index >= 0 && index < rows.count)) ++changed;
    }
    return changed;
}

// Unlike SetModelsEltPrice, a negative index is no wildcard here: it sets nothing.
int CTSTEP1(CATALOG* c, int type, int group, int index, int32_t value) {
    if (!c) return 0;
    const VLIST* groups = c->UseVList(20);
    const LIST* choices = c->UseList(21);
    if (!groups || type < 0 || type >= groups->clusters.count) return 0;
    int set = 0;
    for (int i = 0; i < groups->GetClusterNb(type, 0); ++i) {
        int16_t choice = -1;
        groups->GetItemInCluster(&choice, type, i, 0);
        auto* rec = static_cast<uint8_t*>(choices->UseItem(choice));
        if (!rec || !(rec[40] & 0x80) || ItemGet<int16_t>(rec, 89) != group) continue;
        LIST rows;
        std::memcpy(static_cast<void*>(&rows), rec + kPriceListOffset, sizeof rows);
        if (index < 0 || index >= rows.count) continue;
        ItemPut<int32_t>(static_cast<uint8_t*>(rows.UseItem(index)), 0, value);
        ++set;
    }
    return set;
}
