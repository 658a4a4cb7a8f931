// Models, options and finishes of one object: its option lists, the availability of a model
// or a choice in the object's price variants, setting, applying, comparing and listing
// choices, the finishes text kept with the scene, and the report of an unavailable finish.
#include "engine/model/scene/object_finishes.h"

#include "engine/model/scene/object.h"

#include "engine/draw/dc.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/base/resources/string_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte offset of the 8-character code, right behind the 31 bytes of the name. The same offset
// serves the model records and both kinds of choice record.
constexpr int kModelCodeOffset = 31;
constexpr int kModelNumberOffset = 78;
// Block calls nested deeper than this (or calling themselves) count as not available.
constexpr int kMaxCallDepth = 16;
// Longest field kept from a finishes text. Buffers take one byte more for the terminator.
constexpr int kFieldLength = 19;

// False for a missing catalogue or list and for a rank outside the list, so callers may pass an
// empty slot (-1) without testing it first.
bool ReadModelChoice(const CATALOG* c, int rank, MODELCHOICE* rec, HFILE file) {
    const LIST* l = c ? c->UseList(kCatListModelChoices) : nullptr;
    return l && rank >= 0 && rank < l->count && l->GetItem(rec, rank, file);
}

bool ReadBlockChoice(const CATALOG* c, int rank, BLOCKCHOICE* rec, HFILE file) {
    const LIST* l = c ? c->UseList(kCatListBlockChoices) : nullptr;
    return l && rank >= 0 && rank < l->count && l->GetItem(rec, rank, file);
}

// Follows the price links of a choice to the one whose prices apply. Each choice is visited
// once, so a cycle of links of any length ends.
template <class Read> int FollowPriceLinks(int choice, Read read) {
    // Grows on demand up to the highest rank visited. The ranks used as indexes are not negative,
    // because read has already accepted them.
    std::vector<bool> seen;
    int current = choice;
    for (;;) {
        int link = -1;
        bool perVariant = false;
        int32_t price = 0;
        // A choice that cannot be read ends the walk and is returned as it is, so -1 comes back as
        // -1 and never reaches the indexing below.
        if (!read(current, &perVariant, &price, &link)) return current;
        // A choice with variant prices or a price of its own ends the walk. For example, choice 5
        // with price 0 and link 9 leads to choice 9; if 9 costs 120, the result is 9.
        if (perVariant || price > 0 || link == -1 || link == current) return current;
        if (size_t(current) >= seen.size()) seen.resize(size_t(current) + 1);
        seen[size_t(current)] = true;
        // With links 3 to 7 and 7 back to 3, the walk from 3 stops at 7, since 3 is already
        // marked.
        if (link < 0 || (size_t(link) < seen.size() && seen[size_t(link)])) return current;
        current = link;
    }
}

// Returns the choice whose prices apply and tells through perVariant whether its price depends on
// the variant. perVariant stays false when that choice cannot be read, and the callers then treat
// the choice as available.
int FinalModelChoice(const CATALOG* c, int choice, HFILE file, bool* perVariant) {
    *perVariant = false;
    const int final = FollowPriceLinks(choice, [&](int r, bool* pv, int32_t* price, int* link) {
        MODELCHOICE m;
        if (!ReadModelChoice(c, r, &m, file)) return false;
        *pv = m.flags & MCF_PER_ARTICLE;
        *price = m.price;
        *link = m.link;
        return true;
    });
    // The final record is read again because the walk returns just its rank, not its flags.
    MODELCHOICE m;
    if (ReadModelChoice(c, final, &m, file)) *perVariant = m.flags & MCF_PER_ARTICLE;
    return final;
}

// Block side of FinalModelChoice; here the link to follow is the record's chain field.
int FinalBlockChoice(const CATALOG* c, int choice, HFILE file, bool* perVariant) {
    *perVariant = false;
    const int final = FollowPriceLinks(choice, [&](int r, bool* pv, int32_t* price, int* link) {
        BLOCKCHOICE b;
        if (!ReadBlockChoice(c, r, &b, file)) return false;
        *pv = b.flags & BCF_PER_ARTICLE;
        *price = b.price;
        *link = b.chain;
        return true;
    });
    BLOCKCHOICE b;
    if (ReadBlockChoice(c, final, &b, file)) *perVariant = b.flags & BCF_PER_ARTICLE;
    return final;
}

// True when the catalogue reports a price of this kind for the variant. The callers pass kind 0
// for a model, 1 for a model choice and 2 for a block choice. Without a catalogue nothing counts
// as priced.
bool Priced(const CATALOG* c, int item, int kind, int variant, HFILE file) {
    return c && c->GetVariantPrice(item, kind, variant, nullptr, nullptr, nullptr, 0, file) != 0;
}

// Declared ahead because the two functions call each other: an object checks its constituents, and
// each constituent is checked as an object in turn.
int IsInModelAt(const OBJECT* o, int model, const int16_t* choices, int count, int depth);

// Availability of the constituents whose finishes follow the object's.
int ConstituentsInModel(const OBJECT* o, int model, const int16_t* choices, int count, int depth) {
    // The object first asked about has depth 0 and each level of constituents adds one, which
    // bounds the recursion even if a block calls itself.
    if (depth >= kMaxCallDepth) return 0;
    LIST calls;
    calls.Create(8, int(sizeof(COMPONENT)));
    int r = o->GetComponentCalls(&calls);
    if (calls.count > 0) {
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
        // The put position is asked of a copy, so the object under test stays as it is.
        OBJECT self = *o;
        POINT3D putPos{};
        double putAngle = 0;
        self.GetPutPos(0, &putPos, &putAngle);
        for (int i = 0; r == 1 && i < calls.count; ++i) {
            COMPONENT k;
            calls.GetItem(&k, i, 0);
            // Calls without flag 0x0040 in flags2, or with flag 0x0002 in flags, are passed over
            // and have no influence on the result.
            if (!(k.flags2 & 0x0040) || (k.flags & 0x0002)) continue;
            // The catalogue is tested here and not before the loop, so its absence matters just
            // when a call really has to be checked.
            if (!c) {
                r = 0;
                break;
            }
            // The size is handed over as a local copy, which keeps the object's own size out of
            // reach of the selection.
            POINT3D wanted = o->size;
            c->SelectComponentElement(&k, o->askedElement, &wanted,
                                      o->eltFlags & (kObjEltLeft | kObjEltRight), o->blockFlags3,
                                      file);
            // After the selection, a negative category, rank or element means there is nothing to
            // build for this call, and the whole object then counts as not available.
            if (k.category < 0 || k.rank < 0 || k.element < 0) {
                r = 0;
                break;
            }
            char name[kObjectCatalogNameSize + 1];
            OBJECT_ReadCatalogName(o->catalog, name);
            OBJECT part;
            if (!part.InitFromCatalog(name, k.category, k.rank, k.element, o->unit, 0)) {
                r = 0;
                break;
            }
            // Set to 1 before the call and read after it: a placement that leaves it at 0 makes
            // the object not available.
            int resync = 1;
            part.PlaceFromComponentCall(&k, &o->size, o->unit, &putPos, putAngle, o->angleX,
                                        o->angleY, 1.0, &resync);
            if (!resync) r = 0;
            // A constituent without flag 0x0200 needs to exist and be placed, but its prices are
            // not looked at.
            if (r == 1 && (part.blockFlags & 0x0200)) {
                part.state |= kObjComponent;
                part.quantity = k.quantity;
                part.compFlags = k.flags2;
                // The same model and choices are tested against the constituent's own price
                // variant, one level deeper.
                r = IsInModelAt(&part, model, choices, count, depth + 1);
            }
        }
    }
    calls.Destroy();
    return r;
}

// Tests the constituents, then the model, then each choice, and stops at the first failure. A
// negative model skips the model test and a count of 0 skips the choices, so callers can ask about
// one thing at a time: (-1, &choice, 1) tests a single choice, (model, nullptr, 0) the model
// alone.
int IsInModelAt(const OBJECT* o, int model, const int16_t* choices, int count, int depth) {
    int r = 1;
    // The constituents come before the price flags below, because an object that is not priced
    // itself can still have constituents that rule the finish out.
    if (o->blockFlags3 & 0x0040) {
        r = ConstituentsInModel(o, model, choices, count, depth);
        if (r == 0) return 0;
    }
    if (!(o->blockFlags & kObjBlockPriced)) return 1;
    // With flag 0x0002 but not 0x0200 the object passes without any price lookup.
    if ((o->blockFlags & 0x0002) && !(o->blockFlags & 0x0200)) return 1;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    if (model >= 0) r = r && Priced(c, model, 0, o->modelPriceVariant, file);
    for (int i = 0; r == 1 && i < count; ++i) {
        const int choice = choices ? choices[i] : -1;
        // An empty choice makes the answer 0, and so does a null array with a count above 0.
        // Callers holding slots with gaps must therefore pass the filled ones one by one.
        if (choice == -1) {
            r = 0;
            break;
        }
        bool perVariant = false;
        const int final = FinalModelChoice(c, choice, file, &perVariant);
        // Just choices priced per variant can be missing from a variant. A choice with a single
        // price, or with none, leaves the result as it is.
        if (perVariant) r = Priced(c, final, 1, o->modelPriceVariant, file) ? 1 : 0;
    }
    return r;
}

// A null list counts as empty, and a longer one is cut to the number of slots, so the result can
// be used directly as a bound on the slot arrays.
int Count(const LSSHORT* l) {
    return l ? std::min<int>(l->count, kObjectChoiceCount) : 0;
}

// Starts from -1, the mark of an empty slot, in case GetItem leaves the value unwritten.
int16_t Item(const LSSHORT* l, int i) {
    int16_t v = -1;
    l->GetItem(&v, i, 0);
    return v;
}

// The 16 choice slots of the packed record, read and written through aligned copies.
struct Slots {
    int16_t v[kObjectChoiceCount];
};

Slots ReadSlots(const void* packed) {
    Slots s;
    std::memcpy(s.v, packed, sizeof s.v);
    return s;
}

// Rewrites all the slots, so nothing of the former choices remains: a list of 3 items fills slots
// 0 to 2 and sets 3 to 15 to -1. A null list empties them all.
void FillSlots(void* packed, const LSSHORT* list) {
    // Items beyond the 16 slots are dropped: the slots mirror option lists capped at 16 lines.
    const int n = Count(list);
    Slots s;
    for (int i = 0; i < kObjectChoiceCount; ++i)
        s.v[i] = i < n ? Item(list, i) : int16_t(-1);
    std::memcpy(packed, s.v, sizeof s.v);
}

// Compares the items of the list, then requires the next slot to be empty: a list of 3 items needs
// equal slots 0 to 2 and -1 in slot 3. Slots after that one are not compared. A null list matches
// when slot 0 is empty.
bool SameSlots(const void* packed, const LSSHORT* list) {
    const Slots slots = ReadSlots(packed);
    const int n = Count(list);
    for (int i = 0; i < n; ++i)
        if (slots.v[i] != Item(list, i)) return false;
    // The count is tested first, since a full list leaves no slot n to read.
    return n >= kObjectChoiceCount || slots.v[n] == -1;
}

// Gives the 8-character code of a record, or an empty string when the rank is -1 or the record
// cannot be read. out must hold 9 bytes.
void CodeOf(const CATALOG* c, int list, int rank, char* out, HFILE file) {
    out[0] = 0;
    uint8_t rec[128];
    const LIST* l = c ? c->UseList(list) : nullptr;
    // The item size is checked before reading, because GetItem fills the fixed buffer and a larger
    // record would overrun it.
    if (!l || rank < 0 || rank >= l->count || l->itemSize > int(sizeof rec) ||
        !l->GetItem(rec, rank, file))
        return;
    std::memcpy(out, rec + kModelCodeOffset, 8);
    out[8] = 0;
}

// Reads one field of the finishes text: up to the next "!" or the text's end, at most
// kFieldLength characters kept. Returns where the next field starts (the end stays the end).
const char* ReadField(const char* p, char* out) {
    int n = 0;
    while (*p && *p != '!') {
        if (n < kFieldLength) out[n++] = *p;
        ++p;
    }
    out[n] = 0;
    // At the text's end the pointer does not move, so further calls give empty fields instead of
    // running past the terminator.
    return *p == '!' ? p + 1 : p;
}

} // namespace

bool HasModelFinishes(const OBJECT* o) {
    return (o->blockFlags & (0x0002 | 0x0200)) != 0;
}

bool HasBlockFinishes(const OBJECT* o) {
    return (o->blockFlags & 0x0040) != 0;
}

// Two places depend on this: ApplyModelFinishes leaves out the AMA1 step for such an object, and
// SetFinishesFromText accepts an empty code that finds nothing.
bool IsSetAside(const OBJECT* o) {
    return (o->state & (0x20000u | 0x80000u | 0x100000u | 0x4000000u)) ||
           (o->flags2 & (0x40u | 0x80u | 0x400u));
}

std::string CatalogNameOf(const OBJECT* o) {
    char name[kObjectCatalogNameSize + 1] = {};
    o->GetCatalogName(name);
    return name;
}

// Returns 1 in every case. Without a catalogue the list is left as it was, while without a model
// it is emptied, so a caller that reuses a list must clear it first.
int OBJECT::GetModelOptions(LSSHORT* out) const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c || !out) return 1;
    out->Clear();
    if (model < 0) return 1;
    c->ReadUsableModelOptions(model, ReadSlots(modelChoices).v, kObjectChoiceCount, out,
                              GetPartsFlags(), file);
    // Keeps one slot for each option: callers index the choice slots by option line.
    if (out->count > kObjectChoiceCount)
        out->RemoveItems(kObjectChoiceCount, out->count - kObjectChoiceCount);
    return 1;
}

// Unlike the model side, this returns 0 without a catalogue; here too the list is then left
// untouched.
int OBJECT::GetBlockOptions(LSSHORT* out) const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c || !out) return 0;
    out->Clear();
    if (block < 0) return 1;
    c->GetBlockOptionsWithChoices(block, ReadSlots(blockChoices).v, kObjectChoiceCount, out, file);
    if (out->count > kObjectChoiceCount)
        out->RemoveItems(kObjectChoiceCount, out->count - kObjectChoiceCount);
    return 1;
}

// Any output may be null. For an object without model finishes the model is given as -1, but the
// two model lists are not written, so the caller should pass them empty.
int OBJECT::GetFinishes(int16_t* modelOut, LSSHORT* modelOptions, LSSHORT* modelChoicesOut,
                        LSSHORT* blockOptions, LSSHORT* blockChoicesOut) const {
    LSSHORT options;
    options.Create(kLsShortStep, 2);
    if (!HasModelFinishes(this)) {
        if (modelOut) *modelOut = -1;
    } else {
        if (modelOut) *modelOut = model;
        GetModelOptions(&options);
        if (modelOptions) modelOptions->Copy(&options, 0);
        // As many choices are copied as there are options, so the two lists run line by line
        // together, with -1 where an option has no choice yet.
        if (modelChoicesOut) modelChoicesOut->SetItems(modelChoices, Count(&options));
    }
    // Needed because GetBlockOptions leaves the list alone when there is no catalogue; the model
    // options would otherwise be returned as block options.
    options.Clear();
    GetBlockOptions(&options);
    if (blockOptions) blockOptions->Copy(&options, 0);
    if (blockChoicesOut) blockChoicesOut->SetItems(blockChoices, Count(&options));
    options.Destroy();
    return 1;
}

// The finishes are stored before the element is looked for again and stay stored whatever that
// search returns. Its result is the method's result.
int OBJECT::SetFinishes(int modelRank, const LSSHORT* modelChoiceList,
                        const LSSHORT* blockChoiceList) {
    model = int16_t(modelRank);
    FillSlots(modelChoices, modelChoiceList);
    FillSlots(blockChoices, blockChoiceList);
    return ResyncOnTheBestElement();
}

int OBJECT::HasSameFinishes(int modelRank, const LSSHORT* modelChoiceList,
                            const LSSHORT* blockChoiceList) const {
    return model == modelRank && SameSlots(modelChoices, modelChoiceList) &&
                   SameSlots(blockChoices, blockChoiceList)
               ? 1
               : 0;
}

int OBJECT::SetModel(int modelRank) {
    // The same model keeps its choices. A different one drops them all, since they answer the
    // options of the former model.
    if (model == modelRank) return 0;
    model = int16_t(modelRank);
    FillSlots(modelChoices, nullptr);
    return 1;
}

void OBJECT::SetModelChoices(const LSSHORT* list) {
    FillSlots(modelChoices, list);
}

void OBJECT::SetBlockChoices(const LSSHORT* list) {
    FillSlots(blockChoices, list);
}

void OBJECT::ClearFinishes() {
    model = -1;
    FillSlots(modelChoices, nullptr);
    FillSlots(blockChoices, nullptr);
}

int OBJECT::IsInModel(int modelRank, const int16_t* choices, int count) const {
    return IsInModelAt(this, modelRank, choices, count, 0);
}

// Tells whether the choice could stand in the first block slot. It is tried on a copy, because a
// choice may lead to another element and so to another price variant.
int OBJECT::IsBlockChoicePossible(int choice) const {
    if (choice == -1) return 0;
    OBJECT copy = *this;
    copy.blockChoices[0] = int16_t(choice);
    // Just for objects with one of these flags is the element looked for again; if none fits, the
    // choice is not possible.
    if ((copy.eltFlags & (kObjEltBlockChoice | kObjEltLinkedFinish)) || (copy.blockFlags2 & 0x2000))
        if (!copy.ResyncOnTheBestElement()) return 0;
    if (!(copy.blockFlags & kObjBlockPriced)) return 1;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(&copy, &file, false);
    bool perVariant = false;
    const int final = FinalBlockChoice(c, choice, file, &perVariant);
    if (!perVariant) return 1;
    // The variant is read from the copy, which may have changed with the element, and not from
    // this object.
    return Priced(c, final, 2, copy.optionPriceVariant, file) ? 1 : 0;
}

int OBJECT::AreFinishesAvailable() const {
    if (!IsInModel(model, nullptr, 0)) return 0;
    // The choices are tested one at a time, because an empty slot inside a longer list would make
    // the whole test fail. With slots {4, -1, 9}, choices 4 and 9 are tested and the gap is
    // skipped.
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        const int16_t choice = modelChoices[i];
        if (choice != -1 && !IsInModel(-1, &choice, 1)) return 0;
    }
    // On the block side the first slot alone is checked; the choices in the other slots are taken
    // as available.
    if (blockChoices[0] != -1 && !IsBlockChoicePossible(blockChoices[0])) return 0;
    return 1;
}

// On the model side this is the catalogue's first choice of the type. On the block side it is the
// fixed choice stored beside the first matching type of the block. -1 means there is none.
int OBJECT::GetDefaultChoice(int finishType, int modelSide) const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c) return -1;
    if (modelSide) return c->GetFirstModelChoice(finishType);
    BLOCK b;
    if (block < 0 || !c->GetBlock(&b, block, file)) return -1;
    for (int i = 0; i < 8; ++i)
        if (b.finishTypes[i] == finishType) return b.fixedChoices[i];
    return -1;
}

namespace {

std::vector<int16_t> ChoicesOfType(const OBJECT* o, int finishType, bool modelSide) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    std::vector<int16_t> out;
    if (!c) return out;
    // The finish type's own cluster of choices, as the catalogue keeps it.
    const VLIST* v = c->UseVList(modelSide ? 31 : 20);
    // The finish type serves as the cluster number, so it must lie within the clusters before it
    // is used.
    if (!v || finishType < 0 || finishType >= v->clusters.count) return out;
    const int n = v->GetClusterNb(finishType, file);
    for (int i = 0; i < n; ++i) {
        int16_t r = -1;
        if (v->GetItemInCluster(&r, finishType, i, file) && r >= 0) out.push_back(r);
    }
    return out;
}

// Type of the block's first finish, the one whose choices are checked for availability. -1 when
// the block cannot be read.
int FirstBlockType(const OBJECT* o) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    BLOCK b;
    if (!c || o->block < 0 || !c->GetBlock(&b, o->block, file)) return -1;
    return b.finishTypes[0];
}

} // namespace

int OBJECT::GetFirstPossibleChoice(int finishType, int line, int modelSide) const {
    for (int16_t ch : ChoicesOfType(this, finishType, modelSide)) {
        if (modelSide) {
            if (IsInModel(-1, &ch, 1)) return ch;
        } else if (line != 0 || IsBlockChoicePossible(ch)) {
            return ch;
        }
    }
    return -1;
}

// Searches from the last choice backwards. The order can change how soon the search ends, not its
// answer.
int OBJECT::HasPossibleModelChoice(int finishType) const {
    const auto all = ChoicesOfType(this, finishType, true);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (IsInModel(-1, &*it, 1)) return 1;
    return 0;
}

int OBJECT::HasPossibleBlockChoice(int finishType) const {
    const auto all = ChoicesOfType(this, finishType, false);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (IsBlockChoicePossible(*it)) return 1;
    return 0;
}

// Returns 1 with empty lists for an object without model finishes, and 0 when there is no
// catalogue. Either output may be null.
int OBJECT::GetPossibleModels(LIST* records, LSSHORT* ranks) const {
    if (records) records->Clear();
    if (ranks) ranks->Clear();
    if (!HasModelFinishes(this)) return 1;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c) return 0;
    LIST all;
    all.Create(8, 128);
    LSSHORT allRanks;
    allRanks.Create(kLsShortStep, 2);
    c->GetUserModels(&all, &allRanks);
    // Ranks and records are read by the same index, so a model that is dropped is dropped from
    // both outputs and they stay in step.
    for (int i = 0; i < allRanks.count; ++i) {
        const int16_t r = Item(&allRanks, i);
        if (!IsInModel(r, nullptr, 0)) continue;
        if (ranks) ranks->AddItem(&r);
        if (records && i < all.count) records->AddItem(all.UseItem(i));
    }
    all.Destroy();
    allRanks.Destroy();
    return 1;
}

namespace {

int PossibleChoices(const OBJECT* o, int finishType, LSSHORT* ranks, LIST* records,
                    bool modelSide) {
    if (ranks) ranks->Clear();
    if (records) records->Clear();
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    if (!c) return 0;
    LSSHORT all;
    all.Create(kLsShortStep, 2);
    LIST recs;
    recs.Create(8, 128);
    if (modelSide)
        c->GetModelFinishesOfType(finishType, &all, &recs, file);
    else
        c->GetBlockFinishesOfType(finishType, &all, &recs, file);
    // Without the filter all choices of the type are listed. On the model side it needs flag
    // 0x0200. On the block side it needs the type of the first finish, and the test for a negative
    // type keeps -1 from matching a block that could not be read.
    const bool filter = modelSide ? (o->blockFlags & 0x0200) != 0
                                  : finishType >= 0 && finishType == FirstBlockType(o);
    for (int i = 0; i < all.count; ++i) {
        int16_t r = Item(&all, i);
        if (filter && !(modelSide ? o->IsInModel(-1, &r, 1) : o->IsBlockChoicePossible(r)))
            continue;
        if (ranks) ranks->AddItem(&r);
        if (records && i < recs.count) records->AddItem(recs.UseItem(i));
    }
    all.Destroy();
    recs.Destroy();
    return 1;
}

} // namespace

int OBJECT::GetPossibleModelChoices(int finishType, LSSHORT* ranks, LIST* records) const {
    return PossibleChoices(this, finishType, ranks, records, true);
}

int OBJECT::GetPossibleBlockChoices(int finishType, LSSHORT* ranks, LIST* records) const {
    return PossibleChoices(this, finishType, ranks, records, false);
}

// Replaces the model and the matching choices, then keeps the result or puts the whole object
// back. Returns 1 when the new finishes were kept, 0 when nothing changed or the change was
// refused.
int OBJECT::ApplyModelFinishes(int modelRank, const int16_t* types, const int16_t* choices,
                               int count, int formerModel, const int16_t* formerTypes,
                               const int16_t* formerChoices, int formerCount, int* decision,
                               int check) {
    if (!IsSetAside(this)) AMA1(decision, model, formerModel);
    // With a nonzero decision, an object whose model differs from the former one is left alone. An
    // object without a model, or a call without a decision, goes on.
    if (model != -1 && decision && *decision != 0 && formerModel != model) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    // Taken before SetModel, which may already empty the choices; a refused change is undone from
    // this copy.
    const OBJECT copy = *this;
    // Must come before the options are read, so that they and the lines below belong to the new
    // model. After a change of model the lines start out all empty.
    int changed = SetModel(modelRank);
    LSSHORT options, lines;
    options.Create(kLsShortStep, 2);
    lines.Create(kLsShortStep, 2);
    GetModelOptions(&options);
    lines.SetItems(modelChoices, Count(&options));
    if (c &&
        c->ApplyModelFinishChoices(types, choices, count, formerTypes, formerChoices, formerCount,
                                   decision, &options, &lines, GetPartsFlags(), file))
        changed = 1;
    int result = 0;
    if (changed) {
        bool keep = true;
        const int n = Count(&lines);
        // The extra entry keeps the array from being empty when the model has no options.
        std::vector<int16_t> now(size_t(n) + 1, -1);
        for (int i = 0; i < n; ++i) {
            now[size_t(i)] = Item(&lines, i);
            // One option left without a choice refuses the change, even when check is 0. For
            // example, lines {12, -1} bring back the former model and choices.
            if (now[size_t(i)] == -1) keep = false;
        }
        // With check set, a call that removes the model is refused too, as is a model or choice
        // not available in the object's variant.
        if (keep && check && (modelRank == -1 || !IsInModel(modelRank, now.data(), n)))
            keep = false;
        if (keep) {
            SetModelChoices(&lines);
            result = 1;
        } else {
            *this = copy;
        }
    }
    options.Destroy();
    lines.Destroy();
    return result;
}

// Works on local lists and writes to the object at the very end, so a refused change needs no
// restoring.
int OBJECT::ApplyBlockFinishes(const int16_t* types, const int16_t* choices, int count,
                               const int16_t* formerTypes, const int16_t* formerChoices,
                               int formerCount, int* decision, int check) {
    if (count == 0) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c) return 0;
    LSSHORT options, lines;
    options.Create(kLsShortStep, 2);
    lines.Create(kLsShortStep, 2);
    GetBlockOptions(&options);
    lines.SetItems(blockChoices, Count(&options));
    int result = 0;
    if (c->ApplyBlockFinishChoices(types, choices, count, formerTypes, formerChoices, formerCount,
                                   decision, &options, &lines, file)) {
        bool keep = true;
        // Here empty lines are refused just when check is set, whereas the model side refuses them
        // in any case.
        if (check) {
            for (int i = 0; i < Count(&lines); ++i)
                if (Item(&lines, i) == -1) keep = false;
            if (keep && lines.count > 0 && !IsBlockChoicePossible(Item(&lines, 0))) keep = false;
        }
        if (keep) {
            SetBlockChoices(&lines);
            result = 1;
        }
    }
    options.Destroy();
    lines.Destroy();
    return result;
}

// The codes are read into temporaries that start from the current model, and the object changes
// just when the catalogue accepts them.
int OBJECT::SetFinishesFromCodes(const char* codes) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, true);
    if (!c || !codes) return 0;
    LSSHORT m, b;
    m.Create(kLsShortStep, 2);
    b.Create(kLsShortStep, 2);
    int16_t mdl = model;
    const int r = c->ReadFinishesFromCodes(codes, &mdl, &m, &b, GetPartsFlags(), block, file);
    if (r) {
        model = mdl;
        SetModelChoices(&m);
        SetBlockChoices(&b);
    }
    m.Destroy();
    b.Destroy();
    return r;
}

// Writes the time stamp, the model as code:number, 16 model choice codes and 16 block choice
// codes, each field closed by "!", which makes 34 separators. out must hold kFinishesTextSize
// bytes.
int OBJECT::GetFinishesAsText(char* out) const {
    if (!out) return 0;
    out[0] = 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c) return 0;
    std::string text = std::to_string(c->saved) + "!";
    if (model >= 0) {
        const LIST* l = c->UseList(kCatListModels);
        uint8_t rec[128] = {};
        // A model that cannot be read leaves its field empty; the "!" that follows is still
        // written, so the later fields keep their places.
        if (l && model < l->count && l->itemSize <= int(sizeof rec) &&
            l->GetItem(rec, model, file)) {
            char code[9];
            std::memcpy(code, rec + kModelCodeOffset, 8);
            code[8] = 0;
            int16_t number;
            std::memcpy(&number, rec + kModelNumberOffset, 2);
            text += std::string(code) + ":" + std::to_string(number);
        }
    }
    text += "!";
    char code[9];
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        // An empty slot gives an empty field, not a missing one, because the reader finds the
        // slots by counting separators.
        CodeOf(c, kCatListModelChoices, modelChoices[i], code, file);
        text += std::string(code) + "!";
    }
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        CodeOf(c, kCatListBlockChoices, blockChoices[i], code, file);
        text += std::string(code) + "!";
    }
    // A text that is too long is cut to fit; the reader takes the missing end as empty fields.
    const size_t n = std::min(text.size(), size_t(kFinishesTextSize - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 1;
}

// Finds each code again in the current catalogue. A code that is not found sets the result to 0,
// but the remaining fields are still read and stored, so the object can be partly changed when 0
// is returned.
int OBJECT::SetFinishesFromText(const char* text) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c || !text) return 0;
    int result = 1;
    const bool aside = IsSetAside(this);
    int separators = 0;
    for (const char* p = text; *p; ++p)
        separators += *p == '!';
    // A text with 18 separators has 2 leading fields, 8 model choices and 8 block choices, instead
    // of 2 + 16 + 16 = 34. Reading 16 model fields from it would take the block codes for model
    // codes.
    const int modelFields = separators == 18 ? 8 : kObjectChoiceCount;
    char field[kFieldLength + 1];
    const char* p = ReadField(text, field); // the time stamp
    p = ReadField(p, field);
    char modelCode[kFieldLength + 1] = {};
    int number = -1;
    // "ABC:12" gives code ABC and number 12. Without a colon, or with nothing after it, the number
    // stays -1.
    if (char* colon = std::strchr(field, ':')) {
        *colon = 0;
        if (colon[1]) number = std::atoi(colon + 1);
    }
    std::strcpy(modelCode, field);
    char fields[kObjectChoiceCount][kFieldLength + 1] = {};
    for (int i = 0; i < modelFields; ++i)
        p = ReadField(p, fields[i]);
    if (model >= 0 || modelCode[0]) {
        // An object that has a model passes the number and that model along with the code; one
        // without a model is searched by code alone.
        const int found = model >= 0 ? c->FindModelByCode(modelCode, number, model)
                                     : c->FindModelByCode(modelCode, -1, -1);
        if (found == -1 && !(aside && !modelCode[0])) result = 0;
        model = int16_t(found);
    }

    LSSHORT options, lines;
    options.Create(kLsShortStep, 2);
    lines.Create(kLsShortStep, 2);
    const uint32_t usable = GetPartsFlags();
    // Starts without any choices, because the slots still hold the former ones, which may not suit
    // the model just found.
    if (model >= 0) c->ReadUsableModelOptions(model, nullptr, 0, &options, usable, file);
    // The count and the type are read afresh in each round, since the options are handed to
    // SetModelFinishChoice and may be different after it.
    for (int j = 0; j < modelFields; ++j) {
        if (j >= options.count || j >= kObjectChoiceCount) {
            modelChoices[j] = -1;
            continue;
        }
        const int type = Item(&options, j);
        int slot = c->FindModelChoiceByCode(type, fields[j], modelChoices[j]);
        const char* last = fields[j];
        // When the field in the same position finds nothing, the fields are tried from the first
        // on, so a choice is still found if its option has moved to another line.
        for (int k = 0; slot == -1 && k < modelFields; ++k) {
            slot = c->FindModelChoiceByCode(type, fields[k], -1);
            last = fields[k];
        }
        if (slot != -1) c->SetModelFinishChoice(j, slot, &options, &lines, usable, file);
        modelChoices[j] = int16_t(slot);
        // A line without a choice is a failure, except for an object set aside when the field
        // tried last is empty.
        if (slot == -1 && !(aside && !last[0])) result = 0;
    }
    // Empties slots 8 to 15 after a text with 8 model fields, which the loop above did not reach.
    for (int j = modelFields; j < kObjectChoiceCount; ++j)
        modelChoices[j] = -1;

    // Block side: a missing trailing field reads as empty.
    for (int i = 0; i < kObjectChoiceCount; ++i)
        p = ReadField(p, fields[i]);
    // Both lists still hold the model side and must be emptied before the block side uses them.
    options.Clear();
    lines.Clear();
    BLOCK b;
    // Unused types are left out, so the options close up: types {4, -1, 7} give options {4, 7},
    // and slot 1 then holds the choice of type 7.
    if (block >= 0 && c->GetBlock(&b, block, file))
        for (int i = 0; i < 8; ++i)
            if (b.finishTypes[i] != -1) options.AddItem(&b.finishTypes[i]);
    for (int j = 0; j < kObjectChoiceCount; ++j) {
        if (j >= options.count) {
            blockChoices[j] = -1;
            continue;
        }
        const int type = Item(&options, j);
        int slot = c->FindBlockChoiceByCode(type, fields[j], blockChoices[j]);
        const char* last = fields[j];
        // Same search as on the model side: the field in its own place first, then all of them
        // from the start.
        for (int k = 0; slot == -1 && k < kObjectChoiceCount; ++k) {
            slot = c->FindBlockChoiceByCode(type, fields[k], -1);
            last = fields[k];
        }
        if (slot != -1) c->SetBlockFinishChoice(j, slot, &options, &lines, file);
        blockChoices[j] = int16_t(slot);
        if (slot == -1 && !(aside && !last[0])) result = 0;
    }
    options.Destroy();
    lines.Destroy();
    return result;
}

// Names one finish that is not available. The text stays empty when nothing is to be reported or
// no name could be read; the return value is 0 just for a null out.
int OBJECT::GetFinishesNonExistenceText(char* out) const {
    if (!out) return 0;
    out[0] = 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    char name[64] = {};
    int message = 0;
    // An unavailable model is reported by itself, and the choices are then not examined.
    if (!IsInModel(model, nullptr, 0)) {
        message = 402;
        const LIST* l = c ? c->UseList(kCatListModels) : nullptr;
        uint8_t rec[128] = {};
        if (l && model >= 0 && model < l->count && l->itemSize <= int(sizeof rec) &&
            l->GetItem(rec, model, file)) {
            // One byte longer than the 31 copied, so the name is terminated even when it fills its
            // field. The untranslated name is used when no translation is found.
            char raw[32] = {};
            std::memcpy(raw, rec, 31);
            if (!c->TranslateText(raw, name, sizeof name)) std::strcpy(name, raw);
        }
    } else {
        for (int i = 0; i < kObjectChoiceCount && !name[0]; ++i) {
            const int16_t choice = modelChoices[i];
            if (choice == -1 || IsInModel(-1, &choice, 1)) continue;
            MODELCHOICE m;
            if (ReadModelChoice(c, modelChoices[i], &m, file)) {
                char raw[32] = {};
                std::memcpy(raw, m.name, 31);
                if (!c->TranslateText(raw, name, sizeof name)) std::strcpy(name, raw);
                message = 403;
            }
        }
        // Checked even when a model choice has been found, and its name then replaces that one: if
        // both are unavailable, the block choice is reported.
        if (blockChoices[0] != -1 && !IsBlockChoicePossible(blockChoices[0])) {
            BLOCKCHOICE bc;
            if (ReadBlockChoice(c, blockChoices[0], &bc, file)) {
                char raw[32] = {};
                std::memcpy(raw, bc.name, 31);
                if (!c->TranslateText(raw, name, sizeof name)) std::strcpy(name, raw);
                message = 403;
            }
        }
    }
    if (!name[0] || !message) return 1;
    char msg[256] = {};
    orvex::LoadStringA(0, UINT(message), msg, sizeof msg);
    std::snprintf(out, kFinishesTextSize, "%s\r\n(%s)", msg, name);
    return 1;
}

// Takes the first model choice that opens no further options, or else the first block choice under
// the same condition. If neither exists, the name is empty and the flag is 1. name must hold 32
// bytes.
int OBJECT::GetMaterialName(char* name, int* flag) const {
    if (name) name[0] = 0;
    if (flag) *flag = 1;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    auto take = [&](const char* recName, bool material) {
        if (name) {
            std::memcpy(name, recName, 31);
            name[31] = 0;
        }
        if (flag) *flag = material ? 1 : 0;
    };
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        MODELCHOICE m;
        if (!ReadModelChoice(c, modelChoices[i], &m, file)) continue;
        bool opens = false;
        for (int k = 0; k < m.SlotCount(); ++k)
            opens |= m.slots[k] != -1;
        // A choice with a slot in use leads on to further options, so the search goes on to the
        // next one.
        if (opens) continue;
        take(m.name, m.flags & MCF_GRAIN);
        return 1;
    }
    BLOCKCHOICE b;
    if (blockChoices[0] != -1 && ReadBlockChoice(c, blockChoices[0], &b, file)) {
        bool opens = false;
        for (int k = 0; k < 6; ++k)
            opens |= b.subOptions[k] != -1;
        if (!opens) take(b.name, b.flags & BCF_GRAIN);
    }
    return 1;
}

int OBJECT::GetFinishPensAndBrushes(int16_t* blockSlots, SPEN* blockPens, SBRUSH* blockBrushes,
                                    int16_t* modelSlots, SPEN* modelPens, SBRUSH* modelBrushes,
                                    int16_t* handleSlots, SPEN* handlePens,
                                    SBRUSH* handleBrushes) const {
    if (!(state & kObjCatalogued)) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, true);
    if (!c) return 0;
    // The catalogue skips the model side and the handles without a model: those sets then
    // stay unset (slot -1, brush style -1), so that their classes keep their drawing's own
    // colours. Zeroed, they would paint the carcass and handle classes black.
    FINISHSLOTS groups[3] = {};
    for (FINISHSLOTS& g : groups) {
        std::fill(std::begin(g.slots), std::end(g.slots), int16_t(-1));
        for (SBRUSH& brush : g.brushes)
            brush.style = 0xFFFF;
    }
    // The slots are copied out because the call needs plain aligned arrays.
    const Slots ownBlock = ReadSlots(blockChoices), ownModel = ReadSlots(modelChoices);
    // The model is passed as its rank plus one, so model 0 goes over as 1, and -1 stands for no
    // model.
    c->GetFinishPensAndBrushes(baseTexture, ownBlock.v, kObjectChoiceCount,
                               model >= 0 ? model + 1 : -1, ownModel.v, kObjectChoiceCount,
                               &groups[0], &groups[1], &groups[2], nullptr, nullptr, file);
    // The three arrays list block, model and handles in the same order as the groups, so one index
    // serves them all.
    int16_t* slots[3] = {blockSlots, modelSlots, handleSlots};
    SPEN* pens[3] = {blockPens, modelPens, handlePens};
    SBRUSH* brushes[3] = {blockBrushes, modelBrushes, handleBrushes};
    // Any output may be null. The others must have room for a whole group, because the full arrays
    // are copied, unset entries included.
    for (int g = 0; g < 3; ++g) {
        if (slots[g]) std::memcpy(slots[g], groups[g].slots, sizeof groups[g].slots);
        if (pens[g])
            std::memcpy(static_cast<void*>(pens[g]), groups[g].pens, sizeof groups[g].pens);
        if (brushes[g])
            std::memcpy(static_cast<void*>(brushes[g]), groups[g].brushes,
                        sizeof groups[g].brushes);
    }
    return 1;
}
