/*
 * Keeps the variant prices of a catalogue's articles in price LISTs embedded in the records of
 * models (list 24), per-article model choices (list 32) and block choices (list 21). A row in such
 * a list is a block's base, modelPriceBase or optionPriceBase, plus the article's rank inside the
 * block, so inserting or removing rows must change the lists and the bases of later blocks
 * together. Text access by article goes through GetElementPriceField, which lets LocateVariant
 * find the record and row and VARIANTBASE::GetField the bytes. The flat D2090, D2091, CTPR1 and
 * CTPR2 calls start from category, block and element and copy whole items. The embedded LIST
 * headers are unaligned, so they are copied out before use and copied back after a change of
 * length.
 */
#include "engine/catalog/catalog_variant.h"

#include "engine/base/hooks.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_tables.h"
#include "platform/user/system.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte offset, in a model record of list 24, of the 16-bit group number that the group look-ups
// and SetModelsEltPrice compare.
constexpr int kModelGroupOffset = 78;

// Field offsets inside a price item of a given size; -1 when the item has no such field.
int FieldOffset(int itemSize, int field) {
    // The item size alone tells the layout. A 4-byte item is just the price; an 8-byte item adds
    // the purchase price at 4; a 32-byte item has the price at 0, 16 bytes of reference at 4, a
    // 16-bit block rank at 20 and the purchase price at 22.
    switch (field) {
    case kPriceFieldReference:
        return itemSize == 32 ? 4 : -1;
    case kPriceFieldPrice:
        return itemSize >= 4 ? 0 : -1;
    case kPriceFieldPurchase:
        return itemSize == 32 ? 22 : itemSize == 8 ? 4 : -1;
    default:
        return -1;
    }
}

// Block choices (list 21) and model choices (list 32) both hold their 16-bit flags at byte 40, so
// one reader serves both; the caller picks the mask that belongs to the list.
uint16_t FlagsOf(const void* item) {
    return orvex::ItemGet<uint16_t>(static_cast<const uint8_t*>(item), 40);
}

// The price LIST header of a price-bearing item, copied out and back (the item is unaligned).
LIST ListOf(const void* item) {
    // The copy shares its item storage with the header inside the record. Writing to an existing
    // item through the copy is enough, but after adding or removing items the copy must go back
    // with StoreList, or the record keeps the old count and storage.
    LIST l;
    std::memcpy(static_cast<void*>(&l), static_cast<const uint8_t*>(item) + kPriceListOffset,
                sizeof l);
    return l;
}
void StoreList(void* item, const LIST& l) {
    std::memcpy(static_cast<uint8_t*>(item) + kPriceListOffset, static_cast<const void*>(&l),
                sizeof l);
}

// Returns a copy, so changing it does not change the catalogue; WriteBlockShort does that. When
// there is no item, or the list's item size is not that of BLOCK, the copy is all zero and
// therefore reads as neither priced nor priced by model.
BLOCK ReadBlock(const CATALOG* c, int rank) {
    BLOCK b;
    std::memset(&b, 0, sizeof b);
    const LIST* blocks = c->UseList(kCatListBlocks);
    if (blocks->itemSize == int(sizeof b))
        if (const void* p = blocks->UseItem(rank)) std::memcpy(&b, p, sizeof b);
    return b;
}
// Writes one 16-bit field in place. The callers use offset 90 for modelPriceBase and 96 for
// optionPriceBase, so these numbers must follow any change in the layout of BLOCK.
void WriteBlockShort(CATALOG* c, int rank, int offset, int16_t value) {
    if (auto* p = static_cast<uint8_t*>(c->UseList(kCatListBlocks)->UseItem(rank)))
        orvex::ItemPut(p, offset, value);
}

// Cluster b of the elements list holds the elements of block b, so a block rank serves directly as
// a cluster rank. A rank outside the clusters counts as an empty block.
int ElementCount(const CATALOG* c, int block) {
    const VLIST* v = c->UseVList(kCatListElements);
    if (!v || block < 0 || block >= v->clusters.count) return 0;
    return v->GetClusterNb(block, 0);
}

// Chooses the price scheme of a block: with the flag its rows are in lists 24 and 32 from
// modelPriceBase, without it in the choices of its first finish type from optionPriceBase.
bool ByModel(const BLOCK& b) {
    return (b.flags & BLOCKF_MODEL_PRICES) != 0;
}

// The finishes of a block finish type (ranks in list 21), in order.
std::vector<int> FinishesOf(const CATALOG* c, int finishType) {
    // A missing list or a finish type outside the clusters gives an empty result, which callers
    // treat as a type without finishes. Repeated ranks are kept here; PerArticleFinishes drops
    // them.
    std::vector<int> out;
    const VLIST* v = c->UseVList(kCatListBlockFinishTypeChoices);
    if (!v || finishType < 0 || finishType >= v->clusters.count) return out;
    int32_t n = 0;
    const auto* items = static_cast<const uint8_t*>(v->UseCluster(finishType, &n));
    for (int i = 0; items && i < n; ++i)
        out.push_back(orvex::ItemGet<int16_t>(items, 2 * i));
    return out;
}

// Gives null for a negative choice and when the records are too short to hold a price LIST, so a
// caller with a non-null result may read the flags and the list header.
const uint8_t* BlockChoice(const CATALOG* c, int choice) {
    const LIST* l = c->UseList(kCatListBlockChoices);
    if (choice < 0 || l->itemSize < kPriceListOffset + int(sizeof(LIST))) return nullptr;
    return static_cast<const uint8_t*>(l->UseItem(choice));
}

bool IsPerArticleChoice(const CATALOG* c, int choice) {
    const uint8_t* p = BlockChoice(c, choice);
    return p && (FlagsOf(p) & kBlockChoicePerArticle);
}

// The per-article finishes of a finish type, each once, in order.
std::vector<int> PerArticleFinishes(const CATALOG* c, int finishType) {
    std::vector<int> out;
    // The order of the result is the variant numbering used by LocateVariant. With finishes 5, 7,
    // 5, 8 where 7 has no per-article prices, the result is 5, 8 and variant 1 is finish 8. The
    // repeated 5 must not count twice, or its list would also receive inserted rows twice.
    for (int choice : FinishesOf(c, finishType)) {
        if (!IsPerArticleChoice(c, choice)) continue;
        bool seen = false;
        for (int k : out)
            seen |= k == choice;
        if (!seen) out.push_back(choice);
    }
    return out;
}

// The lists the model scheme keeps: every model, every per-article model choice. {list, rank}.
std::vector<std::pair<int, int>> ModelLists(const CATALOG* c) {
    std::vector<std::pair<int, int>> out;
    // Every record of list 24 is a holder, while list 32 gives only the choices flagged per
    // article. A list whose records are too short for a price LIST is passed over, so the callers
    // can read each holder's header without checking again.
    for (int list : {24, 32}) {
        const LIST* l = c->UseList(list);
        if (l->itemSize < kPriceListOffset + int(sizeof(LIST))) continue;
        for (int i = 0; i < l->count; ++i)
            if (list == 24 || (FlagsOf(l->UseItem(i)) & kModelChoicePerArticle))
                out.push_back({list, i});
    }
    return out;
}

// A new price item: -100 as price (and purchase price when kept), 0 in the unflat form.
std::vector<uint8_t> NewItems(const CATALOG* c, int itemSize, int model, int count) {
    // A count of zero or less gives an empty buffer. The template entry is 32 bytes long and only
    // its first itemSize bytes are copied, so the item size must not exceed 32.
    std::vector<uint8_t> out(size_t(itemSize) * size_t(count > 0 ? count : 0));
    uint8_t entry[32];
    c->InitPriceEntry(entry, model);
    for (int i = 0; i < count; ++i)
        std::memcpy(out.data() + size_t(i) * size_t(itemSize), entry, size_t(itemSize));
    return out;
}

// Inserts count new items at `at` in the price list of each item named, padding a short list
// up to `at` first. Either every list changes or none does.
int InsertInLists(CATALOG* c, const std::vector<std::pair<int, int>>& holders, int at, int count,
                  int model) {
    // Remembers each list already changed and its length before the change, which is all the undo
    // loop needs to cut it back.
    struct Done {
        int list, rank, oldCount;
    };
    std::vector<Done> done;
    int ok = 1;
    for (const auto& [list, rank] : holders) {
        void* item = c->UseList(list)->UseItem(rank);
        LIST l = ListOf(item);
        const int oldCount = l.count;
        if (l.itemSize <= 0) {
            // A list without an item size yet gets the catalogue's.
            l.Create(10, model ? c->GetModelPriceEntrySize() : c->GetChoicePriceEntrySize());
        }
        // A list shorter than `at` is filled with new items so that rows keep their numbers. With
        // 3 items, at 5 and count 2, pad is 2 and 4 items go in at rank 3: rows 3 and 4 are
        // padding, rows 5 and 6 are the requested ones.
        const int pad = at > l.count ? at - l.count : 0;
        std::vector<uint8_t> fresh = NewItems(c, l.itemSize, model, pad + count);
        const int where = at > l.count ? l.count : at;
        if (!l.InsertItems(fresh.data(), pad + count, where)) {
            ok = 0;
            break;
        }
        StoreList(item, l);
        done.push_back({list, rank, oldCount});
    }
    if (ok) return 1;
    // Undoes the finished lists, last one first. The padding goes too: for a list that had 3 items
    // and received 4 with at 5, added is 4 and first is 3, so removal starts at the old end and
    // not at `at`.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        void* item = c->UseList(it->list)->UseItem(it->rank);
        LIST l = ListOf(item);
        const int added = l.count - it->oldCount;
        const int first = at > it->oldCount ? it->oldCount : at;
        l.RemoveItems(first, added);
        StoreList(item, l);
    }
    return 0;
}

// Removes the same rows from each holder, as far as it has them: a list ending at or before `at`
// is left alone, and a list of 7 items with at 5 and count 4 loses only 2. There is no undo here,
// unlike InsertInLists.
void RemoveInLists(CATALOG* c, const std::vector<std::pair<int, int>>& holders, int at, int count) {
    for (const auto& [list, rank] : holders) {
        void* item = c->UseList(list)->UseItem(rank);
        LIST l = ListOf(item);
        if (at >= l.count) continue;
        const int n = at + count > l.count ? l.count - at : count;
        l.RemoveItems(at, n);
        StoreList(item, l);
    }
}

// Copies an element's reference (at most 15 characters) and keeps its code packed behind it.
void PutElementReference(uint8_t* e, const char* text) {
    char code[40] = {};
    // The code is read before the record is cleared, because it is written back into bytes 16 to
    // 31, which the clearing wipes. The new reference takes at most 15 of the first 16 bytes, so a
    // zero always separates it from the code.
    CATALOG_ElementCode(e, code);
    std::memset(e, 0, 32);
    std::memset(e + 58, 0, 6);
    const size_t n = strnlen(text, 15);
    std::memcpy(e, text, n);
    std::memcpy(e + 16, code, strnlen(code, 16));
}

} // namespace

// Translates the kind used by ReadVariantEntry into the list whose records carry a price LIST: 0
// for models, 1 for model choices, 2 for block choices, and -1 for any other kind.
int CATALOG_PriceItemList(int kind) {
    return kind == 0 ? 24 : kind == 1 ? 32 : kind == 2 ? 21 : -1;
}

// ---------------------------------------------------------------------------------------
// VARIANTBASE

LIST VARIANTBASE::GetList() const {
    // The header is copied by bytes because `prices` has no guaranteed alignment inside the
    // record. The copy still points at the record's own items.
    LIST l;
    std::memcpy(static_cast<void*>(&l), prices, sizeof l);
    return l;
}

void VARIANTBASE::SetList(const LIST& list) {
    std::memcpy(prices, static_cast<const void*>(&list), sizeof list);
}

// The pointer leads into the list's own storage, so writing through it changes the catalogue, and
// it must not be kept across a change in the length or item size of that list. Null means either
// that the index is outside the list or that items of this size lack the field.
void* VARIANTBASE::GetField(int index, int field) const {
    const LIST l = GetList();
    const int at = FieldOffset(l.itemSize, field);
    if (at < 0 || index < 0 || index >= l.count) return nullptr;
    auto* p = static_cast<uint8_t*>(l.UseItem(index));
    return p ? p + at : nullptr;
}

// A row that does not exist reads as kNoPrice, exactly like a row that holds no price. Callers
// that must tell the two apart ask GetField instead, as SetModelsEltPrice does.
int32_t VARIANTBASE::GetPrice(int index) const {
    const void* p = GetField(index, kPriceFieldPrice);
    return p ? orvex::ItemGet<int32_t>(static_cast<const uint8_t*>(p), 0) : kNoPrice;
}

// Items of 4 bytes keep no purchase price and always give kNoPrice here.
int32_t VARIANTBASE::GetBasePrice(int index) const {
    const void* p = GetField(index, kPriceFieldPurchase);
    return p ? orvex::ItemGet<int32_t>(static_cast<const uint8_t*>(p), 0) : kNoPrice;
}

namespace {
// A negative index means every item. The object is const, yet the prices change: GetField hands
// out pointers to the list's items, which lie outside the record. Items without the field are
// skipped in silence.
void SetEvery(const VARIANTBASE* v, int index, int field, int32_t value) {
    const int n = v->GetList().count;
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? n : index + 1); ++i)
        if (void* p = v->GetField(i, field)) orvex::ItemPut(static_cast<uint8_t*>(p), 0, value);
}
} // namespace

void VARIANTBASE::SetPrice(int index, int32_t price) {
    // Only -1 stands for all rows. The test stops any lower index, which SetEvery would also take
    // as all rows.
    if (index < -1) return;
    SetEvery(this, index, kPriceFieldPrice, price);
}

void VARIANTBASE::SetBasePrice(int index, int32_t price) {
    if (index < -1) return;
    SetEvery(this, index, kPriceFieldPurchase, price);
}

// ---------------------------------------------------------------------------------------
// Lengths and offsets

int CATALOG::GetModelPriceListNb() const {
    // The length every model price list needs: the elements of all blocks priced by model, added
    // up. Blocks of 3 and 4 elements priced by model with another of 5 that is not give 7.
    const LIST* blocks = UseList(kCatListBlocks);
    int n = 0;
    for (int b = 0; b < blocks->count; ++b)
        if (ByModel(ReadBlock(this, b))) n += ElementCount(this, b);
    return n;
}

// Counts every block whose first finish type is this one, whether or not it is priced, as
// UpdateOptionOffsets does when it lays out the bases. The two conditions must stay the same, or
// the list lengths and the bases no longer agree.
int CATALOG::GetOptionElementsNb(int finishType) const {
    if (finishType < 0) return 0;
    const LIST* blocks = UseList(kCatListBlocks);
    int n = 0;
    for (int b = 0; b < blocks->count; ++b)
        if (ReadBlock(this, b).finishTypes[0] == finishType) n += ElementCount(this, b);
    return n;
}

int CATALOG::HasPerArticleFinishes(int finishType) const {
    return PerArticleFinishes(this, finishType).empty() ? 0 : 1;
}

// Only lengthens: a list already long enough is left as it is and gives 1, and one without an item
// size first gets the catalogue's. New rows go at the end, so existing rows keep their numbers.
int CATALOG::InitModelPriceList(LIST* prices) const {
    if (!prices) return 0;
    if (prices->itemSize <= 0) prices->Create(10, GetModelPriceEntrySize());
    const int missing = GetModelPriceListNb() - prices->count;
    if (missing <= 0) return 1;
    std::vector<uint8_t> fresh = NewItems(this, prices->itemSize, 1, missing);
    return prices->AddItems(fresh.data(), missing);
}

// Does for one finish type what InitModelPriceList does for models, with the entry size of choices
// and the element count of that type's blocks.
int CATALOG::InitOptionPriceList(int finishType, LIST* prices) const {
    if (!prices) return 0;
    if (prices->itemSize <= 0) prices->Create(10, GetChoicePriceEntrySize());
    const int missing = GetOptionElementsNb(finishType) - prices->count;
    if (missing <= 0) return 1;
    std::vector<uint8_t> fresh = NewItems(this, prices->itemSize, 0, missing);
    return prices->AddItems(fresh.data(), missing);
}

int CATALOG::InsertModelPriceItems(int block, int at, int count) {
    if (IsOnDemand() || at < 0 || count < 0) return 0;
    if (count == 0) return 1;
    // A block finds its rows from a 16-bit base: the rows of every block priced by model
    // must end by row 32,768. An element past that is refused, and the user told why,
    // rather than given a base that wraps to another block's rows.
    constexpr int kMaxModelRows = 32768;
    if (int64_t(GetModelPriceListNb()) + count > kMaxModelRows) {
        orvex::ShowMessageBox("Ce catalogue a déjà 32768 articles à prix par modèle : "
                              "il ne peut pas en avoir davantage.",
                              "Attention", orvex::kMbOk | orvex::kMbIconWarning);
        return 0;
    }
    // The lists come before the bases because only this step can fail, and it then puts every list
    // back; returning here leaves the bases matching the unchanged lists.
    if (!InsertInLists(this, ModelLists(this), at, count, 1)) return 0;
    const LIST* blocks = UseList(kCatListBlocks);
    // The rows of later blocks have moved up by count: after inserting 3 rows for block 2, a base
    // of 10 in block 3 becomes 13. The block itself keeps its base, because the new rows are its
    // own.
    for (int b = block + 1; b < blocks->count; ++b)
        WriteBlockShort(this, b, 90, int16_t(ReadBlock(this, b).modelPriceBase + count));
    return 1;
}

// Reverses InsertModelPriceItems: rows leave every model list, then the bases of later blocks drop
// by count. `at` is a row in the price lists, not an element rank within the block.
int CATALOG::RemoveModelPriceItems(int block, int at, int count) {
    if (IsOnDemand() || at < 0 || count < 0) return 0;
    if (count == 0) return 1;
    RemoveInLists(this, ModelLists(this), at, count);
    const LIST* blocks = UseList(kCatListBlocks);
    for (int b = block + 1; b < blocks->count; ++b)
        WriteBlockShort(this, b, 90, int16_t(ReadBlock(this, b).modelPriceBase - count));
    return 1;
}

namespace {
// The holders for one finish type are its per-article finishes in list 21, each named once, so
// that an insertion or removal touches a shared list only one time.
std::vector<std::pair<int, int>> OptionLists(const CATALOG* c, int finishType) {
    std::vector<std::pair<int, int>> out;
    for (int choice : PerArticleFinishes(c, finishType))
        out.push_back({21, choice});
    return out;
}
} // namespace

int CATALOG::InsertOptionPriceItems(int finishType, int block, int at, int count) {
    if (IsOnDemand() || finishType < 0 || at < 0 || count < 0) return 0;
    if (count == 0) return 1;
    // As for models, the bases move only once every list has taken the new rows.
    if (!InsertInLists(this, OptionLists(this, finishType), at, count, 0)) return 0;
    const LIST* blocks = UseList(kCatListBlocks);
    for (int b = block + 1; b < blocks->count; ++b) {
        const BLOCK r = ReadBlock(this, b);
        // Each finish type numbers its rows from 0 on its own, so only later blocks with the same
        // first finish type shift.
        if (r.finishTypes[0] == finishType)
            WriteBlockShort(this, b, 96, int16_t(r.optionPriceBase + count));
    }
    return 1;
}

// Rows are removed from all the per-article finishes of the type, and the later blocks of that
// type follow. A list too short to hold the rows is not an error.
int CATALOG::RemoveOptionPriceItems(int finishType, int block, int at, int count) {
    if (IsOnDemand() || finishType < 0 || at < 0 || count < 0) return 0;
    if (count == 0) return 1;
    RemoveInLists(this, OptionLists(this, finishType), at, count);
    const LIST* blocks = UseList(kCatListBlocks);
    for (int b = block + 1; b < blocks->count; ++b) {
        const BLOCK r = ReadBlock(this, b);
        if (r.finishTypes[0] == finishType)
            WriteBlockShort(this, b, 96, int16_t(r.optionPriceBase - count));
    }
    return 1;
}

// Recomputes the bases of a finish type from nothing: blocks of 4, 2 and 5 elements get 0, 4 and
// 6. If the type has no per-article finish, all of them get 0. The result tells whether there was
// such a finish, so 0 does not by itself mean failure.
int CATALOG::UpdateOptionOffsets(int finishType) {
    if (finishType < 0) return 0;
    const int priced = HasPerArticleFinishes(finishType);
    const LIST* blocks = UseList(kCatListBlocks);
    int next = 0;
    for (int b = 0; b < blocks->count; ++b) {
        if (ReadBlock(this, b).finishTypes[0] != finishType) continue;
        WriteBlockShort(this, b, 96, int16_t(priced ? next : 0));
        next += ElementCount(this, b);
    }
    return priced;
}

int CATALOG::GetOnlyFinishTypeOfChoice(int choice) const {
    // The finish types that offer the choice, generic ones only when no ordinary one does.
    const VLIST* v = UseVList(kCatListBlockFinishTypeChoices);
    const LIST* types = UseList(kCatListBlockFinishTypes);
    if (!v || choice < 0) return -1;
    int ordinary = -1, ordinaryCount = 0, generic = -1, genericCount = 0;
    for (int t = 0; t < v->clusters.count; ++t) {
        bool offers = false;
        for (int k : FinishesOf(this, t))
            offers |= k == choice;
        if (!offers) continue;
        const auto* head = static_cast<const uint8_t*>(types->UseItem(t));
        // The low bit of byte 31 in the type's record marks a generic type. A type without a
        // record counts as ordinary.
        if (head && (head[31] & 0x01)) {
            if (genericCount++ == 0) generic = t;
        } else if (ordinaryCount++ == 0) {
            ordinary = t;
        }
    }
    // A choice offered by ordinary type 2 and generic type 5 gives 2. One offered by ordinary
    // types 2 and 3 gives -1, whatever generic types offer it, because its rows could then not be
    // tied to one type.
    if (ordinaryCount > 0) return ordinaryCount == 1 ? ordinary : -1;
    return genericCount == 1 ? generic : -1;
}

// Makes the price list of a block choice exactly as long as the blocks of its finish type need. It
// cuts or adds at the end, so the remaining rows keep their numbers and prices. LocateVariant and
// ChoiceItemOf call it before they use a row.
int CATALOG::FitBlockChoicePriceList(int choice) {
    if (IsOnDemand()) return 0;
    auto* item = const_cast<uint8_t*>(BlockChoice(this, choice));
    if (!item) return 0;
    // A choice without prices of its own needs no rows.
    const int needed = (FlagsOf(item) & kBlockChoicePerArticle)
                           ? GetOptionElementsNb(GetOnlyFinishTypeOfChoice(choice))
                           : 0;
    LIST l = ListOf(item);
    if (l.itemSize <= 0) l.Create(10, GetChoicePriceEntrySize());
    if (l.count == needed) return 1;
    int ok;
    if (l.count > needed) {
        ok = l.RemoveItems(needed, l.count - needed);
    } else {
        std::vector<uint8_t> fresh = NewItems(this, l.itemSize, 0, needed - l.count);
        ok = l.AddItems(fresh.data(), needed - l.count);
    }
    // The header is stored before the result is looked at, so the record always agrees with what
    // the list now is, even when the change failed.
    StoreList(item, l);
    if (ok) MessageBeep(0xFFFFFFFF);
    return ok;
}

// Gives the larger of two widths: the most per-article finishes any block priced by choice has,
// and the non-standard models plus the per-article model choices. Finish types with 3 and 5 such
// finishes, against 4 models of which 1 is standard and 1 model choice, give 5 against 4, so 5.
int CATALOG::GetPriceColumnsNb() const {
    const LIST* blocks = UseList(kCatListBlocks);
    int byOption = 0;
    for (int b = 0; b < blocks->count; ++b) {
        const BLOCK r = ReadBlock(this, b);
        if (!(r.flags & BLOCKF_PRICED) || ByModel(r) || r.finishTypes[0] < 0) continue;
        const int n = int(PerArticleFinishes(this, r.finishTypes[0]).size());
        if (n > byOption) byOption = n;
    }
    int byModel = 0;
    const LIST* models = UseList(kCatListModels);
    for (int m = 0; m < models->count; ++m)
        if (!IsItemStandard(kCatListModels, m)) ++byModel;
    const LIST* choices = UseList(kCatListModelChoices);
    if (choices->itemSize >= kPriceListOffset)
        for (int i = 0; i < choices->count; ++i)
            if (FlagsOf(choices->UseItem(i)) & kModelChoicePerArticle) ++byModel;
    return byOption > byModel ? byOption : byModel;
}

// ---------------------------------------------------------------------------------------
// Addressing one price

namespace {

// The price-bearing item (list, rank) and the item index of (element, variant >= 0), or
// false. The block choice's list is fitted first when it lacks the item.
bool LocateVariant(CATALOG* c, int element, int variant, int* list, int* rank, int* index) {
    const VLIST* elements = c->UseVList(kCatListElements);
    if (!elements || element < 0 || element >= elements->items.count) return false;
    const int block = elements->GetClusterRank(element, 0);
    if (block < 0 || block >= c->UseList(kCatListBlocks)->count) return false;
    const BLOCK b = ReadBlock(c, block);
    if (!(b.flags & BLOCKF_PRICED)) return false;
    INDEX d{0, 0};
    elements->UseCluster(&d, block);
    // The row counts from the block's first element. If the block starts at element 20 and its
    // base is 12, element 23 is in row 12 + 3 = 15.
    const int inBlock = element - d.first;
    if (ByModel(b)) {
        const int models = c->UseList(kCatListModels)->count;
        // In a block priced by model the variants run through the models first, then through the
        // per-article model choices. With 6 models, variant 7 is the second such choice.
        if (variant < models) {
            *list = 24;
            *rank = variant;
        } else {
            int k = variant - models;
            const LIST* choices = c->UseList(kCatListModelChoices);
            *rank = -1;
            // k goes down only at a per-article choice, because the flag is tested first; the
            // choice met when k is 0 is the one sought. Swapping the two tests would count the
            // other choices as well.
            for (int i = 0; i < choices->count && *rank < 0; ++i)
                if ((FlagsOf(choices->UseItem(i)) & kModelChoicePerArticle) && k-- == 0) *rank = i;
            if (*rank < 0) return false;
            *list = 32;
        }
        *index = b.modelPriceBase + inBlock;
        return true;
    }
    const std::vector<int> finishes = PerArticleFinishes(c, b.finishTypes[0]);
    if (variant >= int(finishes.size())) return false;
    *list = 21;
    *rank = finishes[size_t(variant)];
    *index = b.optionPriceBase + inBlock;
    // Fitting may still leave the row missing, and true is returned all the same. The caller
    // depends on GetField, which checks the index and gives null.
    if (*index >= ListOf(c->UseList(kCatListBlockChoices)->UseItem(*rank)).count)
        c->FitBlockChoicePriceList(*rank);
    return true;
}

} // namespace

// Variant -1 is the article's own record; 0 and up are variants as LocateVariant numbers them. The
// result points into the catalogue. A variant look-up can resize a block choice's list, so a
// pointer from an earlier call must not be used after another one.
void* CATALOG::GetElementPriceField(int element, int variant, int field) {
    const LIST* elements = UseList(kCatListElements);
    if (variant < -1 || element < 0 || element >= elements->count) return nullptr;
    if (variant == -1) {
        auto* e = static_cast<uint8_t*>(elements->UseItem(element));
        if (!e || elements->itemSize < int(sizeof(ELEMENT))) return nullptr;
        switch (field) {
        case kPriceFieldReference:
            return e;
        case kPriceFieldPrice:
            return e + offsetof(ELEMENT, price);
        case kPriceFieldPurchase:
            return e + offsetof(ELEMENT, purchasePrice);
        default:
            return nullptr;
        }
    }
    int list = -1, rank = -1, index = -1;
    if (!LocateVariant(this, element, variant, &list, &rank, &index)) return nullptr;
    const auto* v = static_cast<const VARIANTBASE*>(UseList(list)->UseItem(rank));
    return v ? v->GetField(index, field) : nullptr;
}

// Prices are whole hundredths, so 1250 stands for 12.5. A missing price gives an empty text and
// still 1. The buffer must have room for 32 characters.
int CATALOG::PriceToText(int32_t price, char* buffer) {
    if (!buffer) return 0;
    buffer[0] = 0;
    if (price == kNoPrice) return 1;
    // A price of int32 hundredths never needs more than 16 characters.
    DB0Sized(price / 100.0, buffer, 32, 3);
    return 1;
}

// An empty text with 1 means that the field exists but holds no price; an empty text with 0 means
// that there is no such field. Longer texts are cut to fit the buffer.
int CATALOG::GetElementPriceText(int element, int variant, int field, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const auto* p = static_cast<const uint8_t*>(GetElementPriceField(element, variant, field));
    if (!p) return 0;
    if (field == kPriceFieldReference) {
        // A reference may fill its field without a closing zero, so the reading is limited to 31
        // characters for the article's own and 15 for a variant's. The length is also passed as
        // the precision of the format.
        const size_t max = variant == -1 ? 31 : 15;
        std::snprintf(buffer, size_t(size), "%.*s",
                      int(strnlen(reinterpret_cast<const char*>(p), max)),
                      reinterpret_cast<const char*>(p));
        return 1;
    }
    const int32_t price = orvex::ItemGet<int32_t>(p, 0);
    if (price == kNoPrice) return 1;
    char text[kDb0TextMax];
    DB0(price / 100.0, text, 2);
    std::snprintf(buffer, size_t(size), "%s", text);
    return 1;
}

int CATALOG::SetElementPriceText(int element, int variant, int field, const char* text) {
    if (!text || IsOnDemand()) return 0;
    if (field == kPriceFieldReference && variant >= 0) {
        // A reference of a scheme that keeps none yet: that scheme starts keeping them.
        const VLIST* elements = UseVList(kCatListElements);
        if (!elements || element < 0 || element >= elements->items.count) return 0;
        const BLOCK b = ReadBlock(this, elements->GetClusterRank(element, 0));
        const uint16_t flag = ByModel(b) ? CATOPT_MODEL_VARIANTS : CATOPT_CHOICE_VARIANTS;
        // References need 32-byte items. If the block's scheme does not keep them yet, its flag is
        // set and all its lists are converted; this applies to priced blocks only.
        if ((b.flags & BLOCKF_PRICED) && !(optionFlags & flag)) {
            const uint16_t before = optionFlags;
            optionFlags = uint16_t(optionFlags | flag);
            if (!SetPriceRefListsItemSize()) {
                // Lists already converted go back to the layout they had.
                optionFlags = before;
                SetPriceRefListsItemSize();
                return 0;
            }
        }
    }
    // The field is looked up only now, because the conversion above can change the item size and
    // storage of the lists and would leave an earlier pointer stale.
    auto* p = static_cast<uint8_t*>(GetElementPriceField(element, variant, field));
    if (!p) return 0;
    if (field == kPriceFieldReference) {
        // The article's own reference shares its bytes with the article code, so it goes through
        // PutElementReference. A variant's reference has 16 bytes to itself, cleared first so that
        // no tail of a longer old text remains.
        if (variant == -1) {
            PutElementReference(p, text);
        } else {
            std::memset(p, 0, 16);
            std::memcpy(p, text, strnlen(text, 15));
        }
        return 1;
    }
    // A text that is empty or only blanks removes the price by storing kNoPrice. A text that
    // cannot be read as a price gives 0 and leaves the old price in place.
    const char* t = text;
    while (*t == ' ' || *t == '\t')
        ++t;
    int32_t value = kNoPrice;
    if (*t && !CATALOG_ParsePrice(text, &value)) return 0;
    orvex::ItemPut(p, 0, value);
    return 1;
}

namespace {

// The element of a table address of the prices tables, and the field of a cell kind (4 the
// price, 5 the purchase price, any other the reference); -1 when there is no such element.
int CellElement(const CATALOG* c, int cluster, int line, int kind, int* field) {
    int32_t cl = cluster, ln = line;
    // TableLineToItem rewrites both values in place, from the address shown in the table to
    // cluster and line in the elements list, so it works on copies of the arguments.
    if (!c->TableLineToItem(15, 0, &cl, &ln)) return -1;
    const VLIST* v = c->UseVList(kCatListElements);
    if (!v || cl < 0 || cl >= v->clusters.count || ln < 0 || ln >= v->GetClusterNb(cl, 0))
        return -1;
    *field = kind == 4 ? kPriceFieldPrice : kind == 5 ? kPriceFieldPurchase : kPriceFieldReference;
    return c->ClusterAndItemToItem(kCatListElements, cl, ln);
}

} // namespace

// Column 0 of the price cells is the element's own price; column n the variant n - 1.
int CATALOG::GetPriceCellText(int cluster, int line, int column, int kind, char* buffer, int size) {
    // Emptied before the address is checked, so a cell without an element shows nothing rather
    // than what the buffer held before.
    if (buffer && size > 0) buffer[0] = 0;
    int field = 0;
    const int element = CellElement(this, cluster, line, kind, &field);
    return element < 0 ? 0 : GetElementPriceText(element, column - 1, field, buffer, size);
}

int CATALOG::SetPriceCellText(int cluster, int line, int column, int kind, const char* text) {
    int field = 0;
    const int element = CellElement(this, cluster, line, kind, &field);
    return element < 0 ? 0 : SetElementPriceText(element, column - 1, field, text);
}

// ---------------------------------------------------------------------------------------
// Items of one list

namespace {
// Reads one price row into a buffer that must hold kPriceItemBuffer bytes, cleared first so that a
// failure leaves zeros in it. With a file handle, both the record and the price items it refers to
// are read through that handle.
int ReadPriceItem(const CATALOG* c, int list, int rank, int index, void* out, HFILE file,
                  bool own) {
    if (!out) return 0;
    auto* o = static_cast<uint8_t*>(out);
    std::memset(o, 0, kPriceItemBuffer);
    const LIST* l = c->UseList(list);
    if (rank < 0 || rank >= l->count || l->itemSize < kPriceListOffset + int(sizeof(LIST)) ||
        l->itemSize > 512)
        return 0;
    uint8_t record[512];
    if (!l->GetItem(record, rank, file)) return 0;
    // A record without per-article prices still reads successfully, as a row with no price, so the
    // caller needs no special case for it.
    if (!own) {
        orvex::ItemPut<int32_t>(o, 0, kNoPrice);
        return 1;
    }
    const LIST prices = ListOf(record);
    if (prices.itemSize <= 0 || prices.itemSize > kPriceItemBuffer) return 0;
    return prices.GetItem(o, index, file);
}
} // namespace

int CATALOG::GetModelPriceItem(int model, int index, void* item, HFILE file) const {
    return ReadPriceItem(this, 24, model, index, item, file, true);
}

int CATALOG::GetModelChoicePriceItem(int choice, int index, void* item, HFILE file) const {
    const LIST* l = UseList(kCatListModelChoices);
    // The flags are read through the file handle too, and stay 0 for a choice out of range;
    // ReadPriceItem then refuses the rank itself.
    uint16_t flags = 0;
    if (choice >= 0 && choice < l->count && l->itemSize >= kPriceListOffset)
        l->GetItemField(&flags, choice, 40, 2, file);
    return ReadPriceItem(this, 32, choice, index, item, file, flags & kModelChoicePerArticle);
}

// Writes into each 32-byte item, at byte 20, the rank of the block its row belongs to. A negative
// choice means a model price list. Other item sizes have no room for the rank, and a choice
// without a single finish type has no block to name; both give 1 with nothing changed.
int CATALOG::InitPriceListBlock(LIST* items, int choice) const {
    if (!items) return 0;
    if (items->itemSize != 32) return 1;
    const LIST* blocks = UseList(kCatListBlocks);
    int finishType = -1;
    if (choice >= 0) {
        finishType = GetOnlyFinishTypeOfChoice(choice);
        if (finishType < 0) return 1;
    }
    for (int i = 0; i < items->count; ++i) {
        auto* e = static_cast<uint8_t*>(items->UseItem(i));
        if (!e) return 0;
        int found = -1;
        // Takes the first block whose rows end beyond i, which depends on the bases rising with
        // the block rank. With bases 0 and 4 and counts 4 and 3, row 5 fails 4 > 5 and passes 7 >
        // 5, so it belongs to the second block. A row beyond every block keeps -1.
        for (int b = 0; b < blocks->count && found < 0; ++b) {
            const BLOCK r = ReadBlock(this, b);
            if (choice < 0 ? ByModel(r) && r.modelPriceBase + ElementCount(this, b) > i
                           : r.finishTypes[0] == finishType &&
                                 r.optionPriceBase + ElementCount(this, b) > i)
                found = b;
        }
        if (choice >= 0 && found >= 0 && !(ReadBlock(this, found).flags & BLOCKF_PRICED)) {
            // A row of a block without variant prices goes back to a new row, not to a price of 0.
            InitPriceEntry(e, 0);
            continue;
        }
        orvex::ItemPut<int16_t>(e, 20, int16_t(found));
    }
    return 1;
}

// Tells whether the finishes offered for an article have more than one price; `element` is its
// rank inside the block. Finishes flagged as added and those without a price are ignored. For a
// block priced by model or without a finish type it returns before writing *price, so the caller
// must set that beforehand.
int CATALOG::BlockOptionPricesDiffer(int block, int element, int32_t* price) const {
    if (block < 0 || block >= UseList(kCatListBlocks)->count) return 0;
    const BLOCK b = ReadBlock(this, block);
    if (ByModel(b) || b.finishTypes[0] < 0) return 0;
    int32_t last = kNoPrice;
    bool any = false;
    int differ = 0;
    for (int choice : FinishesOf(this, b.finishTypes[0])) {
        const auto* v = reinterpret_cast<const VARIANTBASE*>(BlockChoice(this, choice));
        if (!v || (v->flags & kBlockChoiceAdded)) continue;
        int32_t p = kNoPrice;
        // A per-article finish takes its price from the article's row, any other finish the single
        // price at byte 84 of its record.
        if (v->flags & kBlockChoicePerArticle)
            p = v->GetPrice(b.optionPriceBase + element);
        else
            p = orvex::ItemGet<int32_t>(reinterpret_cast<const uint8_t*>(v), 84);
        if (p == kNoPrice) continue;
        if (any && p != last) differ = 1;
        any = true;
        // Stored before the loop ends: prices 100, none, 100, 120 give 1 and a *price of 120, the
        // first that differs. If all agree it is the common price, and if there is none it is
        // kNoPrice.
        last = p;
        if (differ) break;
    }
    if (price) *price = last;
    return differ;
}

int CATALOG::ModelGroupExists(int group) const {
    const LIST* models = UseList(kCatListModels);
    for (int m = 0; m < models->count; ++m)
        if (orvex::ItemGet<int16_t>(static_cast<const uint8_t*>(models->UseItem(m)),
                                    kModelGroupOffset) == group)
            return 1;
    return 0;
}

// Returns the first model of the group with a price for this article, or -1, which is also the
// answer for a block not priced by model. The row is found as in LocateVariant. A model whose list
// is too short reads as kNoPrice and is passed over.
int CATALOG::FindModelPricedForElement(int element, int group) const {
    const VLIST* elements = UseVList(kCatListElements);
    if (!elements || element < 0 || element >= elements->items.count) return -1;
    const int block = elements->GetClusterRank(element, 0);
    const BLOCK b = ReadBlock(this, block);
    if (!ByModel(b)) return -1;
    INDEX d{0, 0};
    elements->UseCluster(&d, block);
    const int index = b.modelPriceBase + element - d.first;
    const LIST* models = UseList(kCatListModels);
    for (int m = 0; m < models->count; ++m) {
        const auto* v = static_cast<const VARIANTBASE*>(models->UseItem(m));
        if (orvex::ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(v), kModelGroupOffset) !=
            group)
            continue;
        if (v->GetPrice(index) != kNoPrice) return m;
    }
    return -1;
}

int CATALOG::SetModelsEltPrice(int group, int index, int32_t price) {
    const LIST* models = UseList(kCatListModels);
    int n = 0;
    for (int m = 0; m < models->count; ++m) {
        auto* v = static_cast<VARIANTBASE*>(models->UseItem(m));
        if (orvex::ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(v), kModelGroupOffset) !=
            group)
            continue;
        // A model whose list lacks the row is neither changed nor counted. Index -1 sets all rows
        // and counts every model of the group, even one with an empty list.
        if (index != -1 && !v->GetField(index, kPriceFieldPrice)) continue;
        v->SetPrice(index, price);
        ++n;
    }
    return n;
}

namespace {

std::string ItemReference(const CATALOG* c, const VARIANTBASE* v, int index, const uint8_t* e,
                          bool own) {
    // The variant's own reference is used only when its items have the field; otherwise the
    // article's reference is returned. An own reference that is empty stays empty and is not
    // replaced by the article's.
    if (own)
        if (const auto* r = static_cast<const char*>(v->GetField(index, kPriceFieldReference)))
            return std::string(r, strnlen(r, 15));
    (void)c;
    return std::string(reinterpret_cast<const char*>(e),
                       strnlen(reinterpret_cast<const char*>(e), 31));
}

} // namespace

// Unlike CATALOG::PriceToText, which gives an empty text for a missing price, this always writes a
// number, so the columns of the exported file stay filled.
std::string CATALOG_PriceFileText(int32_t price) {
    // A missing price (-100) is written as what it is divided by 100, as every other price.
    char text[kDb0TextMax];
    return DB0(price / 100.0, text, 2);
}

// The left flag is tested first, so it wins if an element carries both; an element with neither
// gives an empty text.
const char* CATALOG_ElementHanding(const void* element) {
    const uint16_t flags = orvex::ItemGet<uint16_t>(static_cast<const uint8_t*>(element), 32);
    return (flags & ELEMF_LEFT) ? "G" : (flags & ELEMF_RIGHT) ? "D" : "";
}

// Uses a LIST of one-byte items as the buffer, so exactly the characters of the text are stored,
// without a closing zero. An empty text skips the filling and is still saved. The list is
// destroyed whether or not the saving worked.
int CATALOG_WriteTextFile(const char* path, const std::string& text) {
    if (!path) return 0;
    LIST bytes;
    bytes.Create(256, 1);
    int ok = text.empty() || bytes.SetItems(text.data(), int(text.size()));
    ok = ok && bytes.SaveData(path);
    bytes.Destroy();
    return ok ? 1 : 0;
}

// Writes one line for each article of the blocks priced by model, with columns separated by tabs.
// Model -1 puts all models side by side on the line; any other rank exports that model alone.
int CATALOG::SaveModelPrices(int model, const char* path) const {
    if (!path) return 0;
    const LIST* models = UseList(kCatListModels);
    if (model < -1 || model >= models->count) return 0;
    const bool own = (optionFlags & CATOPT_MODEL_VARIANTS) != 0;
    const LIST* blocks = UseList(kCatListBlocks);
    const VLIST* elements = UseVList(kCatListElements);
    std::string text;
    for (int b = 0; b < blocks->count; ++b) {
        const BLOCK r = ReadBlock(this, b);
        if (!ByModel(r)) continue;
        INDEX d{0, 0};
        elements->UseCluster(&d, b);
        for (int k = 0; k < d.count; ++k) {
            const auto* e = static_cast<const uint8_t*>(elements->items.UseItem(d.first + k));
            const int index = r.modelPriceBase + k;
            std::string line;
            for (int m = model < 0 ? 0 : model; m < (model < 0 ? models->count : model + 1); ++m) {
                const auto* v = static_cast<const VARIANTBASE*>(models->UseItem(m));
                if (m > (model < 0 ? 0 : model)) line += '\t';
                // Without references per variant, every model would repeat the article's own, so
                // only the first gives reference, handing and price and the others just a price.
                // Two models then make four columns; with own references they make six.
                if (model < 0 && m > 0 && !own) {
                    line += CATALOG_PriceFileText(v->GetPrice(index));
                    continue;
                }
                line += ItemReference(this, v, index, e, own) + "\t" + CATALOG_ElementHanding(e) +
                        "\t" + CATALOG_PriceFileText(v->GetPrice(index));
            }
            text += line + "\r\n";
        }
    }
    return CATALOG_WriteTextFile(path, text);
}

// ---------------------------------------------------------------------------------------
// Flat exports

namespace {

// The absolute block rank of (category, block in it), -1 when there is none.
int BlockOf(const CATALOG* c, int category, int block) {
    const VLIST* v = c->UseVList(kCatListBlocks);
    if (!v || category < 0 || category >= v->clusters.count || block < 0 ||
        block >= v->GetClusterNb(category, 0))
        return -1;
    // Turns a block's place in its category into its rank in the whole list: with categories of 3
    // and 4 blocks, category 1 and block 2 give 5.
    return v->ClusterAndItemToItem(category, block, 0);
}

// The model-list item a D2090/D2091 call addresses: the holder (list, rank) and the index.
bool ModelItemOf(const CATALOG* c, int category, int block, int element, int variant,
                 const LSSHORT* map, int* list, int* rank, int* index) {
    const int b = BlockOf(c, category, block);
    if (b < 0 || element < 0 || element >= ElementCount(c, b) || variant < 0) return false;
    const int models = c->UseList(kCatListModels)->count;
    // Variants below the number of models are model ranks. The rest index the caller's map, which
    // gives ranks in list 32: with 6 models and a map of 4 and 9, variant 7 is choice 9.
    // LocateVariant instead counts the per-article choices, so the two numberings need not agree.
    if (variant < models) {
        *list = 24;
        *rank = variant;
    } else {
        // The map's entry is checked against its length, and the rank against list 32.
        const int k = variant - models;
        int16_t choice = -1;
        if (!map || map->itemSize != 2 || k >= map->count || !map->GetItem(&choice, k, 0))
            return false;
        if (choice < 0 || choice >= c->UseList(kCatListModelChoices)->count) return false;
        *list = 32;
        *rank = choice;
    }
    *index = ReadBlock(c, b).modelPriceBase + element;
    return true;
}

// Copies a whole item, not only its price: the price field is at offset 0, so its address is that
// of the item. `out` must hold kPriceItemBuffer bytes; it is cleared beyond the item's size and
// left untouched on failure.
int CopyOut(const VARIANTBASE* v, int index, void* out) {
    const LIST l = v->GetList();
    const void* p = v->GetField(index, kPriceFieldPrice);
    if (!p || l.itemSize > kPriceItemBuffer) return 0;
    std::memset(out, 0, kPriceItemBuffer);
    std::memcpy(out, p, size_t(l.itemSize));
    return 1;
}

// `in` must be in the layout the list has now, since as many bytes are taken as its item size
// says. An item read by CopyOut before a change of layout no longer fits.
int CopyIn(VARIANTBASE* v, int index, const void* in) {
    const LIST l = v->GetList();
    void* p = v->GetField(index, kPriceFieldPrice);
    if (!p || l.itemSize > kPriceItemBuffer) return 0;
    std::memcpy(p, in, size_t(l.itemSize));
    return 1;
}

} // namespace

int D2090(CATALOG* catalogue, void* item, int category, int block, int element, int variant,
          const LSSHORT* map) {
    int list = -1, rank = -1, index = -1;
    if (!catalogue || !item ||
        !ModelItemOf(catalogue, category, block, element, variant, map, &list, &rank, &index))
        return 0;
    return CopyOut(static_cast<const VARIANTBASE*>(catalogue->UseList(list)->UseItem(rank)), index,
                   item);
}

// The writing counterpart of D2090 with the same addressing. It refuses a catalogue open on
// demand.
int D2091(CATALOG* catalogue, const void* item, int category, int block, int element, int variant,
          const LSSHORT* map) {
    int list = -1, rank = -1, index = -1;
    if (!catalogue || !item || catalogue->IsOnDemand() ||
        !ModelItemOf(catalogue, category, block, element, variant, map, &list, &rank, &index))
        return 0;
    return CopyIn(static_cast<VARIANTBASE*>(catalogue->UseList(list)->UseItem(rank)), index, item);
}

namespace {
VARIANTBASE* ChoiceItemOf(CATALOG* c, int category, int block, int element, int choice,
                          int* index) {
    const int b = BlockOf(c, category, block);
    if (b < 0 || element < 0 || element >= ElementCount(c, b)) return nullptr;
    if (!BlockChoice(c, choice) || c->IsOnDemand()) return nullptr;
    // The list is fitted before the row is used, so even a read through CTPR1 can lengthen or
    // shorten it. That is why reading, too, is refused for a catalogue open on demand. If the row
    // is still missing, CopyOut or CopyIn gives 0.
    c->FitBlockChoicePriceList(choice);
    *index = ReadBlock(c, b).optionPriceBase + element;
    return static_cast<VARIANTBASE*>(c->UseList(kCatListBlockChoices)->UseItem(choice));
}
} // namespace

// Reads the whole price item of an article for one block choice, named by its rank in list 21 and
// not by a variant number. The buffer must hold kPriceItemBuffer bytes.
int CTPR1(CATALOG* catalogue, void* item, int category, int block, int element, int choice) {
    int index = -1;
    VARIANTBASE* v = catalogue && item
                         ? ChoiceItemOf(catalogue, category, block, element, choice, &index)
                         : nullptr;
    return v ? CopyOut(v, index, item) : 0;
}

int CTPR2(CATALOG* catalogue, const void* item, int category, int block, int element, int choice) {
    int index = -1;
    VARIANTBASE* v = catalogue && item
                         ? ChoiceItemOf(catalogue, category, block, element, choice, &index)
                         : nullptr;
    return v ? CopyIn(v, index, item) : 0;
}

// ---------------------------------------------------------------------------------------
// Reading entries for the price readers

// Reads entry `variant` of an item's price LIST into a 32-byte buffer (zero-filled past the
// entry's size). The item and its price list come from the file when a handle is given.
int CATALOG::ReadVariantEntry(int item, int kind, int variant, void* entry, HFILE file) const {
    int list = CATALOG_PriceItemList(kind);
    if (list < 0 || !entry) return 0;
    const LIST* items = UseList(list);
    if (items->itemSize < kPriceListOffset + int(sizeof(LIST))) return 0;
    // The record is copied to a local buffer, so records over 512 bytes are refused. The price
    // header is then taken from that copy, which with a file handle is the record as read through
    // the handle.
    uint8_t record[512];
    if (items->itemSize > int(sizeof record) || !items->GetItem(record, item, file)) return 0;
    LIST prices = ListOf(record);
    // Cleared only once the record has been read: a wrong kind or item leaves the caller's buffer
    // as it was, while a missing variant can leave it zeroed.
    std::memset(entry, 0, 32);
    if (prices.itemSize <= 0 || prices.itemSize > 32) return 0;
    return prices.GetItem(entry, variant, file);
}

// The price layout of the variant module: entries keep their prices; the normalisation of
// the layout is that of the price entries.
int CATALOG::InitPriceLayout(LIST* prices, int model) const {
    (void)model;
    // Model and choice lists are normalised in the same way, so the `model` argument has no
    // influence on the result.
    return NormalisePriceEntries(prices);
}
