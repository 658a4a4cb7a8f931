// Option identifiers, option lines and their cascade, and the look-ups by name and code.
#include "engine/catalog/catalog_options.h"

#include "engine/draw/dc.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_choices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orvex::ItemGet;

// ReadFinishType refuses items of another size. The kind and the flags are the last two of the 32
// bytes, right behind the 30-byte name.
constexpr int kFinishTypeSize = 32;
constexpr int kKindOffset = 30;
constexpr int kFlagsOffset = 31;
// Choices of lists 21 and 32 and the models of list 24 are all read through ReadChoice into a
// buffer of this size. They share the leading layout: the name in bytes 0-30, the code in 31-39.
constexpr int kChoiceSize = 128;
constexpr int kCodeOffset = 31;
constexpr int kCodeSize = 9;
constexpr int kNameSize = 31;
constexpr int kChoiceFlagsOffset = 40;
// Block choices (list 21).
constexpr int kBlockChoiceLink = 91;
constexpr int kBlockChoiceSlots = 93;
// Model choices (list 32).
constexpr uint16_t kModelChoiceHandle = 0x8000;
constexpr int kModelChoiceClass = 82;
constexpr int kModelChoiceLink = 100;
constexpr int kModelChoiceSlots = 102;
// Read from the models of list 24, not from the choices of list 32, although both records have the
// same size.
constexpr int kModelGroupNumber = 78;

// A null list or an index outside it gives -1, the same value as an unset choice. Callers rely on
// this to walk lists of unequal length or to pass no list at all.
int16_t At(const LSSHORT* l, int i) {
    int16_t v = -1;
    if (l && i >= 0 && i < l->count) std::memcpy(&v, l->UseItem(i), 2);
    return v;
}
void PutAt(LSSHORT* l, int i, int16_t v) {
    if (l && i >= 0 && i < l->count) std::memcpy(l->UseItem(i), &v, 2);
}
int IndexOf(const LSSHORT* l, int16_t v) {
    for (int i = 0; l && i < l->count; ++i)
        if (At(l, i) == v) return i;
    return -1;
}
// Makes a list of int16 items usable (a zeroed header gets its item size).
bool Ready(LSSHORT* l) {
    if (!l) return false;
    if (l->itemSize == 0 && l->count == 0) l->Create(kLsShortStep, 2);
    // A list that already holds items of another size is refused, since At and PutAt copy two
    // bytes per item.
    return l->itemSize == 2;
}

// A text field of a record as a terminated text.
std::string Field(const uint8_t* rec, int at, int size) {
    const char* p = reinterpret_cast<const char*>(rec + at);
    return std::string(p, strnlen(p, size_t(size)));
}

bool ReadFinishType(const CATALOG* c, int side, int rank, uint8_t* rec, HFILE file) {
    const LIST* l = c->UseList(side);
    // The buffer holds one record: an item of another size is not read into it.
    if (!l || rank < 0 || rank >= l->count || l->itemSize != kFinishTypeSize) return false;
    return c->GetItemInList(side, rec, -1, rank, file) != 0;
}

// Also reads models when called with list 24. The size test protects the 128-byte buffer of the
// caller, so a list with other items reads as if the rank did not exist.
bool ReadChoice(const CATALOG* c, int list, int rank, uint8_t* rec, HFILE file) {
    const LIST* l = c->UseList(list);
    if (!l || rank < 0 || rank >= l->count || l->itemSize != kChoiceSize) return false;
    return c->GetItemInList(list, rec, -1, rank, file) != 0;
}

// The finishes of a finish type: cluster `type` of VLIST 19/20 (side 18) or 30/31 (side 29).
std::vector<int16_t> FinishesOf(const CATALOG* c, int side, int type, HFILE file) {
    std::vector<int16_t> out;
    // The second list of each pair holds the ranks of the choices, grouped by finish type. A type
    // without a cluster has no finishes, and a rank that cannot be read is left out of the result.
    const VLIST* v = c->UseVList(side == 18 ? 20 : 31);
    if (!v || type < 0 || type >= v->clusters.count) return out;
    const int n = v->GetClusterNb(type, file);
    for (int i = 0; i < n; ++i) {
        int16_t r = -1;
        if (v->GetItemInCluster(&r, type, i, file)) out.push_back(r);
    }
    return out;
}

// The sub-option slots of a choice record: six for a block choice, six or three (handle) for a
// model choice.
std::vector<int16_t> SlotsOf(const uint8_t* rec, bool model) {
    std::vector<int16_t> slots;
    if (model) {
        // The handle flag decides how many slots are read: a handle gives those at 102, 104 and
        // 106, another model choice goes on to 112. Unset slots stay in the result as negative
        // values, so callers must filter them.
        const bool handle = ItemGet<uint16_t>(rec, kChoiceFlagsOffset) & kModelChoiceHandle;
        for (int k = 0; k < (handle ? 3 : 6); ++k)
            slots.push_back(ItemGet<int16_t>(rec, kModelChoiceSlots + 2 * k));
    } else {
        for (int k = 0; k < 6; ++k)
            slots.push_back(ItemGet<int16_t>(rec, kBlockChoiceSlots + 2 * k));
    }
    return slots;
}

// The cascade of both sides: `model` selects lists 29/32 and the usability test.
// A line that a choice found right below it when it was set was not opened by it: the
// cascade marks it in the spare header fields of the finish-type list (bit i for line i,
// lines 0-31), so that clearing the choice removes only the lines it inserted. The builders of
// lines start without marks; lines made by other means follow the line above, as they always
// did.
uint32_t KeptLines(const LSSHORT* types) {
    // The casts through uint16_t stop a negative half from spreading its sign: reserved2 = -1 must
    // give 0xFFFF0000, and reserved1 = -1 must give 0x0000FFFF, not a full mask.
    return uint32_t(uint16_t(types->reserved1)) | (uint32_t(uint16_t(types->reserved2)) << 16);
}
void SetKeptLines(LSSHORT* types, uint32_t mask) {
    types->reserved1 = int16_t(uint16_t(mask & 0xFFFF));
    types->reserved2 = int16_t(uint16_t(mask >> 16));
}
// Lines from 32 on have no bit and read as unmarked, so the cascade treats them as lines that a
// choice inserted.
bool IsKeptLine(const LSSHORT* types, int line) {
    return line >= 0 && line < 32 && (KeptLines(types) >> line) & 1u;
}
void MarkKeptLine(LSSHORT* types, int line) {
    if (line >= 0 && line < 32) SetKeptLines(types, KeptLines(types) | (1u << line));
}
// The marks follow their lines when a line is inserted or removed at `line`.
void ShiftKeptLines(LSSHORT* types, int line, bool inserted) {
    if (line < 0 || line >= 32) return;
    const uint32_t mask = KeptLines(types);
    const uint32_t below = mask & ((1u << line) - 1u);
    const uint64_t above = uint64_t(mask) >> line;
    const uint64_t moved = inserted ? (above << (line + 1)) : ((above >> 1) << line);
    SetKeptLines(types, below | uint32_t(moved & 0xFFFFFFFFu));
}

// Sets the choice of one line and keeps the dependent lines in step: first it removes what the
// former choice had inserted below the line, then it stores the new choice and inserts the slots
// of that one. `types` and `choices` are parallel, so each insertion or removal is made in both.
// `depth` counts the nested clearing of sub-options and is 0 for an outside call.
int SetFinishChoice(const CATALOG* c, bool model, int line, int choice, LSSHORT* types,
                    LSSHORT* choices, unsigned usable, HFILE file, int depth) {
    if (!types || !choices || types->itemSize != 2 || !Ready(choices)) return 0;
    const int16_t unset = -1;
    // A line is addressed by the same index in both lists, so their lengths must agree before
    // anything is read or moved.
    if (choices->count != types->count && !choices->SetNb(types->count, &unset)) return 0;
    if (line < 0 || line >= types->count) return 0;
    const int16_t current = At(choices, line);
    // Setting the choice a line already has leaves the lines below untouched, including what the
    // user chose on them.
    if (current == choice) return 1;
    const int choiceList = model ? 32 : 21;
    // The same test is applied when removing and when inserting, so a model line must be cleared
    // with the `usable` bits it was set with, or its sub-options are not recognised. Block slots
    // have no such filter.
    auto slotUsable = [&](int16_t slot) {
        return slot >= 0 && (!model || c->IsFinishTypeUsable(slot, usable, file));
    };
    uint8_t rec[kChoiceSize];
    // Lines that the former choice opened lie right below it, in slot order. Only a line of
    // the slot's own finish type goes, and only one the choice inserted: a slot that was
    // already among the lines was not inserted, and that line belongs to someone else.
    if (current >= 0 && depth < 64 && ReadChoice(c, choiceList, current, rec, file)) {
        for (int16_t slot : SlotsOf(rec, model)) {
            if (!slotUsable(slot)) continue;
            if (line + 1 >= types->count || At(types, line + 1) != slot) continue;
            if (IsKeptLine(types, line + 1)) continue;
            // The sub-line is cleared before it is removed, so that the lines it opened itself go
            // first. Otherwise they would move up to line + 1 and hide the next slot of this
            // choice.
            SetFinishChoice(c, model, line + 1, -1, types, choices, usable, file, depth + 1);
            types->RemoveItem(line + 1);
            choices->RemoveItem(line + 1);
            ShiftKeptLines(types, line + 1, false);
        }
    }
    // `line` is still right here, as the removals above touched only lines below it.
    PutAt(choices, line, int16_t(choice));
    // A choice that cannot be read is stored all the same; it just opens no lines.
    if (choice < 0 || !ReadChoice(c, choiceList, choice, rec, file)) return 1;
    const std::vector<int16_t> slots = SlotsOf(rec, model);
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
        if (!slotUsable(*it)) continue;
        // A finish type that is already among the lines, wherever it stands, does not get a second
        // line.
        if (const int present = IndexOf(types, *it); present >= 0) {
            // Found right below, it would pass for a line this choice opened.
            if (present == line + 1) MarkKeptLine(types, present);
            continue;
        }
        if (!types->InsertItem(&*it, line + 1)) return 0;
        if (!choices->InsertItem(&unset, line + 1)) {
            // Undoing the first insertion keeps both lists at the same length when the second one
            // fails.
            types->RemoveItem(line + 1);
            return 0;
        }
        // Must follow each insertion: a mark set a moment ago for a later slot at line + 1 now
        // belongs to line + 2.
        ShiftKeptLines(types, line + 1, true);
    }
    return 1;
}

// Inserts a choice's slots right after line i, from the last to the first.
int InsertSlotsAfter(LSSHORT* types, int i, const std::vector<int16_t>& slots,
                     const std::vector<bool>& keep) {
    // `keep` runs parallel to `slots`. Only the types are extended here, because the line builders
    // take the choices as a plain array that already counts the inserted lines.
    for (int k = int(slots.size()) - 1; k >= 0; --k) {
        if (!keep[size_t(k)]) continue;
        if (!types->InsertItem(&slots[size_t(k)], i + 1)) return 0;
    }
    return 1;
}

// Kind 0 matches nothing, not even another 0. KindOf also gives 0 for a type that cannot be read,
// so such types are not taken for relatives of each other.
bool SameKind(int a, int b) {
    return a != 0 && a == b;
}

int KindOf(const CATALOG* c, int side, int type, HFILE file) {
    uint8_t rec[kFinishTypeSize];
    return ReadFinishType(c, side, type, rec, file) ? rec[kKindOffset] : 0;
}

// Case-blind comparison of a record's code (or name) with a text.
bool CodeIs(const uint8_t* rec, const char* code) {
    return CATALOG_EqualNoCase(Field(rec, kCodeOffset, kCodeSize).c_str(), code) != 0;
}

// Among the finishes of one finish type, the one whose code is `code`: the first match wins
// unless the preferred rank is one of the matches.
int FindChoiceByCode(const CATALOG* c, int side, int finishType, const char* code, int preferred) {
    // The result is a rank in list 21 or 32, not a position among the finishes of the type. An
    // empty code is a valid search and finds the finishes without a code; a null code finds
    // nothing.
    if (finishType < 0 || !code) return -1;
    const HFILE file = CATALOG_ItemFile(c);
    const int list = side == 18 ? 21 : 32;
    int first = -1;
    uint8_t rec[kChoiceSize];
    for (int16_t r : FinishesOf(c, side, finishType, file)) {
        if (!ReadChoice(c, list, r, rec, file) || !CodeIs(rec, code)) continue;
        // The preferred rank wins among the finishes without a code only.
        if (preferred != -1 && r == preferred && !*code) return r;
        if (first < 0) first = r;
    }
    return first;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Identifiers

int FINISHCONFIG_ChoiceMode(uint8_t flags) {
    // The numbers do not follow the bit values: both bits give 1, B alone 2, A alone 3.
    // ApplyModelFinishChoices depends on 2 for the types that prefer their first finish.
    switch (flags & (FTF_MODE_A | FTF_MODE_B)) {
    case FTF_MODE_A | FTF_MODE_B:
        return 1;
    case FTF_MODE_B:
        return 2;
    case FTF_MODE_A:
        return 3;
    default:
        return 0;
    }
}

namespace {
int KindOfId(int v) {
    // The limit lies one below the offset because an unset finish (-1) is encoded as offset - 1
    // and has to come back as -1 of the same kind. The block range is tested first, as its
    // identifiers also pass the model test.
    if (v >= kOptionIdBlockOffset - 1) return 2;
    if (v >= kOptionIdModelOffset - 1) return 1;
    return 0;
}
int OffsetOfKind(int kind) {
    return kind == 1 ? kOptionIdModelOffset : kind == 2 ? kOptionIdBlockOffset : 0;
}
} // namespace

void FINISHCONFIG_DecodeOptionId(int16_t* type, int16_t* finish, int* kind) {
    // The finish decides the kind when it is given, and the type is then shifted by the same
    // offset without a look at its own range. A pair must therefore have been encoded with one
    // kind.
    const int k = finish ? KindOfId(*finish) : type ? KindOfId(*type) : 0;
    const int offset = OffsetOfKind(k);
    if (type) *type = int16_t(*type - offset);
    if (finish) *finish = int16_t(*finish - offset);
    if (kind) *kind = k;
}

// Shifts both arrays in place, so a second call on the same values would shift them twice. Either
// array may be null; kind 0 leaves the values as they are.
void FINISHCONFIG_EncodeOptionIds(int16_t* types, int16_t* finishes, int count, int kind) {
    const int offset = OffsetOfKind(kind);
    for (int i = 0; i < count; ++i) {
        if (types) types[i] = int16_t(types[i] + offset);
        if (finishes) finishes[i] = int16_t(finishes[i] + offset);
    }
}

// Sorts a joined option list back into the model, its options and the block options. The results
// are added behind what the target lists already hold, so a caller that wants just this list must
// pass empty ones.
int FINISHCONFIG_Split(const LSSHORT* types, const LSSHORT* finishes, int16_t* model,
                       LSSHORT* modelTypes, LSSHORT* modelFinishes, LSSHORT* blockTypes,
                       LSSHORT* blockFinishes) {
    if (!finishes || !modelFinishes || !blockFinishes) return 0;
    if (!Ready(modelFinishes) || !Ready(blockFinishes)) return 0;
    // The types are optional, but as a pair: `modelTypes` decides for both sides, and `blockTypes`
    // must come with it.
    if (modelTypes && (!Ready(modelTypes) || !blockTypes || !Ready(blockTypes))) return 0;
    for (int i = 0; i < finishes->count; ++i) {
        int16_t t = At(types, i), f = At(finishes, i);
        int kind = 0;
        // A type is decoded only if the list has one at this index. A missing one stays -1 instead
        // of becoming -1 minus the offset.
        FINISHCONFIG_DecodeOptionId(types && i < types->count ? &t : nullptr, &f, &kind);
        if (kind == 0) {
            // An identifier without offset is the model itself. Its type is dropped, and if there
            // are several, the last one stays.
            if (model) *model = f;
            continue;
        }
        LSSHORT* ts = kind == 1 ? modelTypes : blockTypes;
        LSSHORT* fs = kind == 1 ? modelFinishes : blockFinishes;
        if (modelTypes && !ts->AddItem(&t)) return 0;
        if (!fs->AddItem(&f)) return 0;
    }
    return 1;
}

// The inverse of FINISHCONFIG_Split: the model comes first with type -1, then the model options,
// then the block options, each side shifted into its own range. The output lists are cleared
// before the inputs are read, so none of them may also be passed as an input.
int FINISHCONFIG_Join(LSSHORT* types, LSSHORT* finishes, int16_t model, const LSSHORT* modelTypes,
                      const LSSHORT* modelFinishes, const LSSHORT* blockTypes,
                      const LSSHORT* blockFinishes) {
    if (!finishes || !Ready(finishes) || (types && !Ready(types))) return 0;
    finishes->Clear();
    if (types) types->Clear();
    auto add = [&](int16_t t, int16_t f) {
        if (types && !types->AddItem(&t)) return false;
        return finishes->AddItem(&f) != 0;
    };
    if (model != -1 && !add(-1, model)) return 0;
    for (int side = 1; side <= 2; ++side) {
        const LSSHORT* ts = side == 1 ? modelTypes : blockTypes;
        const LSSHORT* fs = side == 1 ? modelFinishes : blockFinishes;
        // The longer list sets the number of entries. The missing half of a pair reads as -1 and
        // is encoded as offset - 1, which still shows its side.
        const int n = std::max(ts ? ts->count : 0, fs ? fs->count : 0);
        for (int i = 0; i < n; ++i) {
            int16_t t = At(ts, i), f = At(fs, i);
            FINISHCONFIG_EncodeOptionIds(&t, &f, 1, side);
            if (!add(t, f)) return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Usability and the cascade

int CATALOG::IsFinishTypeUsable(int finishType, unsigned usable, HFILE file) const {
    uint8_t rec[kFinishTypeSize];
    if (!ReadFinishType(this, 29, finishType, rec, file)) return 0;
    const VLIST* v = UseVList(kCatListModelFinishTypeChoices);
    // A finish type without a single finish offers nothing to choose, so it counts as unusable
    // whatever the bits say.
    if (!v || finishType >= v->clusters.count || v->GetClusterNb(finishType, file) <= 0) return 0;
    // The mask is the union of the six bits in the table below; a bit added there has to be added
    // here too, or it has no effect on its own.
    if (!(usable & 0x1F800000u)) return 1;
    const int kind = rec[kKindOffset];
    struct Bit {
        unsigned bit;
        std::initializer_list<int> kinds;
    };
    // A set bit rules kinds out, it does not allow them: 0x04000000 makes kinds 6 and 35 unusable
    // and leaves kind 5 alone. Kind 30 is ruled out by either of two bits.
    static const Bit kExcluded[] = {
        {0x00800000u, {1, 2, 26, 27, 28, 30}},
        {0x01000000u, {3, 33, 34}},
        {0x02000000u, {5, 24, 25, 31, 32}},
        {0x04000000u, {6, 35}},
        {0x08000000u, {4, 36, 37}},
        {0x10000000u, {30}},
    };
    for (const Bit& b : kExcluded)
        if ((usable & b.bit) && std::find(b.kinds.begin(), b.kinds.end(), kind) != b.kinds.end())
            return 0;
    return 1;
}

int CATALOG::SetBlockFinishChoice(int line, int choice, LSSHORT* types, LSSHORT* choices,
                                  HFILE file) const {
    return SetFinishChoice(this, false, line, choice, types, choices, 0, file, 0);
}

int CATALOG::SetModelFinishChoice(int line, int choice, LSSHORT* types, LSSHORT* choices,
                                  unsigned usable, HFILE file) const {
    return SetFinishChoice(this, true, line, choice, types, choices, usable, file, 0);
}

// Carries finishes, given as pairs of type and finish, over to the lines of a block. Each pair
// changes at most one line: the first that fits by type or by kind, does not have the finish yet
// and is allowed by the decision. Returns 1 when a line was given a choice, 0 when none was.
int CATALOG::ApplyBlockFinishChoices(const int16_t* pairTypes, const int16_t* pairFinishes,
                                     int count, const int16_t* replacedTypes,
                                     const int16_t* replacedFinishes, int replacedCount,
                                     int* decision, LSSHORT* types, LSSHORT* choices,
                                     HFILE file) const {
    if (!pairTypes || !pairFinishes || !types || !choices || types->itemSize != 2) return 0;
    int fallback = 0;
    // Without a decision from the caller a local 0 stands in, which takes the first fitting line.
    // A caller's variable keeps its value from one pair to the next.
    int* dec = decision ? decision : &fallback;
    int changed = 0;
    uint8_t rec[kChoiceSize];
    for (int p = 0; p < count; ++p) {
        const int16_t type = pairTypes[p], finish = pairFinishes[p];
        if (type == -1 || finish == -1) continue;
        if (!ReadChoice(this, 21, finish, rec, file)) continue;
        if (ItemGet<uint16_t>(rec, kChoiceFlagsOffset) & BCF_CUT) continue;
        const int pairKind = KindOf(this, 18, type, file);
        int taken = -1;
        for (int line = 0; line < types->count && taken < 0; ++line) {
            const int16_t lineType = At(types, line);
            const int16_t current = line < choices->count ? At(choices, line) : -1;
            const int lineKind = KindOf(this, 18, lineType, file);
            if (!(lineType == type || SameKind(lineKind, pairKind)) || current == finish) continue;
            // For a decision other than 1 and 2 the first fitting line is taken without comparing
            // it with the replaced finishes.
            if (*dec != 1 && *dec != 2) {
                taken = line;
                break;
            }
            int replaced = -1;
            bool found = false;
            for (int r = 0; replacedTypes && replacedFinishes && r < replacedCount; ++r) {
                const int rk = KindOf(this, 18, replacedTypes[r], file);
                if (replacedTypes[r] != type && !SameKind(rk, pairKind)) continue;
                found = true;
                replaced = replacedFinishes[r];
                // The replaced finish may belong to a related type of the same kind. Its rank
                // means nothing in the type of the line, so it is translated through its code into
                // the finish of that type, or to -1 when there is none.
                if (replaced >= 0 && replacedTypes[r] != lineType) {
                    uint8_t old[kChoiceSize];
                    replaced = ReadChoice(this, 21, replaced, old, file)
                                   ? FindBlockChoiceByCode(
                                         lineType, Field(old, kCodeOffset, kCodeSize).c_str(), -1)
                                   : -1;
                }
                break;
            }
            // AMA1 receives the decision by pointer, so it is read again afterwards and the new
            // value also holds for the lines and pairs that follow.
            if (found) AMA1(dec, current, replaced);
            // Under decision 1 or 2, a line that still has the replaced finish follows the change,
            // one that was set differently keeps its own: with 12 replaced, a line at 12 is taken
            // and a line at 15 is passed over. Unset lines, and lines for which no replaced finish
            // is known, are taken too.
            if (*dec == 0 || current == -1 || current == replaced || replaced == -1) taken = line;
        }
        if (taken < 0) continue;
        int16_t set = finish;
        // A line found through its kind gets the finish with the same code from its own type,
        // since a finish rank is valid for one type only. Without such a code the pair is skipped.
        if (At(types, taken) != type) {
            const int same = FindBlockChoiceByCode(At(types, taken),
                                                   Field(rec, kCodeOffset, kCodeSize).c_str(), -1);
            if (same < 0) continue;
            set = int16_t(same);
        }
        // The translated finish can be the one the line already has, which the search above could
        // not see as it compared with the untranslated rank.
        if (taken < choices->count && At(choices, taken) == set) continue;
        // This may insert or remove lines below, so the line numbers found for this pair do not
        // hold for the next, which searches again from the top.
        SetBlockFinishChoice(taken, set, types, choices, file);
        changed = 1;
    }
    return changed;
}

// The model counterpart of ApplyBlockFinishChoices. Lines fit by the exact finish type, not by
// kind, so no translation through codes is needed, and usability is passed on to the cascade.
int CATALOG::ApplyModelFinishChoices(const int16_t* pairTypes, const int16_t* pairFinishes,
                                     int count, const int16_t* replacedTypes,
                                     const int16_t* replacedFinishes, int replacedCount,
                                     int* decision, LSSHORT* types, LSSHORT* choices,
                                     unsigned usable, HFILE file) const {
    if (!pairTypes || !pairFinishes || !types || !choices || types->itemSize != 2) return 0;
    int fallback = 0;
    int* dec = decision ? decision : &fallback;
    int changed = 0;
    for (int p = 0; p < count; ++p) {
        const int16_t type = pairTypes[p];
        int16_t finish = pairFinishes[p];
        if (type == -1 || finish == -1) continue;
        uint8_t head[kFinishTypeSize];
        if (!ReadFinishType(this, 29, type, head, file)) continue;
        // "First finish always": an unset line gets the first finish, a set one keeps it.
        const int at = IndexOf(types, type);
        if (FINISHCONFIG_ChoiceMode(head[kFlagsOffset]) == 2 && at >= 0) {
            // With first finish 40 and a pair asking for 43: an unset line gets 40 instead, and a
            // line at 40 is left alone. A line at 41 ignores a pair asking for 40, but a pair
            // asking for 43 goes on to the search below.
            const int first = GetFirstModelChoice(type);
            const int16_t current = at < choices->count ? At(choices, at) : -1;
            if (current == -1 && first >= 0)
                finish = int16_t(first);
            else if (current == first || finish == first)
                continue;
        }
        int taken = -1;
        for (int line = 0; line < types->count && taken < 0; ++line) {
            const int16_t current = line < choices->count ? At(choices, line) : -1;
            if (At(types, line) != type || current == finish) continue;
            if (*dec != 1 && *dec != 2) {
                taken = line;
                break;
            }
            int replaced = -1;
            bool found = false;
            for (int r = 0; replacedTypes && replacedFinishes && r < replacedCount; ++r)
                if (replacedTypes[r] == type) {
                    found = true;
                    replaced = replacedFinishes[r];
                    break;
                }
            if (found) AMA1(dec, current, replaced);
            // Unlike for blocks, a set line without a known replaced finish is not taken while the
            // decision remains 1 or 2; `found` makes the difference.
            if (*dec == 0 || current == -1 || (found && current == replaced)) taken = line;
        }
        if (taken < 0) continue;
        SetModelFinishChoice(taken, finish, types, choices, usable, file);
        changed = 1;
    }
    return changed;
}

// ---------------------------------------------------------------------------------------
// Building the lines of a block or a model

int CATALOG::GetConfigurableBlockFinishTypes(LSSHORT* out, HFILE file) const {
    if (!Ready(out)) return 0;
    out->Clear();
    const LIST* l = UseList(kCatListBlockFinishTypes);
    uint8_t rec[kFinishTypeSize];
    for (int t = 0; l && t < l->count; ++t) {
        // Offered are the generic finish types that have at least one finish. The result is in
        // list order.
        if (!ReadFinishType(this, 18, t, rec, file) || !(rec[kFlagsOffset] & FTF_GENERIC)) continue;
        if (FinishesOf(this, 18, t, file).empty()) continue;
        const int16_t v = int16_t(t);
        if (!out->AddItem(&v)) return 0;
    }
    return 1;
}

// Builds the lines of a block, or the generic ones for block -1, and opens the sub-options of the
// given choices. `choices` must be laid out like the finished lines, not like the finish types of
// the block.
int CATALOG::GetBlockOptionsWithChoices(int block, const int16_t* choices, int count,
                                        LSSHORT* types, HFILE file) const {
    if (!Ready(types)) return 0;
    types->Clear();
    SetKeptLines(types, 0);
    if (block == -1) {
        if (!GetConfigurableBlockFinishTypes(types, file)) return 0;
    } else {
        const LIST* blocks = UseList(kCatListBlocks);
        BLOCK b;
        if (!blocks || block < 0 || block >= blocks->count || blocks->itemSize != sizeof b ||
            !GetItemInList(kCatListBlocks, &b, -1, block, file))
            return 0;
        for (int k = 0; k < 8; ++k) {
            const int16_t t = b.finishTypes[k];
            if (t >= 0 && !types->AddItem(&t)) return 0;
        }
    }
    uint8_t rec[kChoiceSize];
    // The list grows while it is walked, and choices[i] belongs to line i of the grown list. With
    // types 3, 4 and choices 12, -1, 20, where 12 has slot 9, the lines become 3, 9, 4: the -1
    // belongs to 9 and the 20 to 4.
    for (int i = 0; choices && i < count && i < types->count; ++i) {
        if (choices[i] < 0 || !ReadChoice(this, 21, choices[i], rec, file)) continue;
        const std::vector<int16_t> slots = SlotsOf(rec, false);
        std::vector<bool> keep(slots.size());
        for (size_t k = 0; k < slots.size(); ++k)
            keep[k] = slots[k] >= 0;
        if (!InsertSlotsAfter(types, i, slots, keep)) return 0;
    }
    // The limit is applied after the sub-options are in, so the lines at the end are the ones
    // lost. The generic list for block -1 is not cut.
    if (block != -1 && types->count > kMaxOptionLines)
        types->RemoveItems(kMaxOptionLines, types->count - kMaxOptionLines);
    return 1;
}

// Builds the lines of a model from the finish types in its cluster, without those that `usable`
// rules out. As for blocks, `choices` is indexed by the finished lines, including the sub-options
// opened on the way.
int CATALOG::ReadUsableModelOptions(int model, const int16_t* choices, int count, LSSHORT* types,
                                    unsigned usable, HFILE file) const {
    if (!Ready(types)) return 0;
    types->Clear();
    SetKeptLines(types, 0);
    const LIST* models = UseList(kCatListModels);
    const VLIST* own = UseVList(kCatListModelFinishTypeRanks);
    if (!models || model < 0 || model >= models->count || !own || model >= own->clusters.count)
        return 0;
    // Chained finish types are left out only when the items are not read from a file and the
    // catalogue is in its unflat form.
    const bool dropChained = file == 0 && IsUnflatForm();
    const int n = own->GetClusterNb(model, file);
    uint8_t head[kFinishTypeSize];
    for (int i = 0; i < n; ++i) {
        int16_t t = -1;
        if (!own->GetItemInCluster(&t, model, i, file) || !IsFinishTypeUsable(t, usable, file))
            continue;
        if (dropChained && ReadFinishType(this, 29, t, head, file) &&
            (head[kFlagsOffset] & FTF_CHAINED))
            continue;
        if (!types->AddItem(&t)) return 0;
    }
    uint8_t rec[kChoiceSize];
    for (int i = 0; choices && i < count && i < types->count; ++i) {
        if (choices[i] < 0 || !ReadChoice(this, 32, choices[i], rec, file)) continue;
        // A slot opens a line only if its type is usable and has no line yet, the same conditions
        // as in the cascade, so that a rebuilt list matches one made choice by choice.
        const std::vector<int16_t> slots = SlotsOf(rec, true);
        std::vector<bool> keep(slots.size());
        for (size_t k = 0; k < slots.size(); ++k)
            keep[k] = slots[k] >= 0 && IsFinishTypeUsable(slots[k], usable, file) &&
                      IndexOf(types, slots[k]) < 0;
        if (!InsertSlotsAfter(types, i, slots, keep)) return 0;
    }
    if (types->count > kMaxOptionLines)
        types->RemoveItems(kMaxOptionLines, types->count - kMaxOptionLines);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Chained choices

int CATALOG::CollectBlockChoices(const int16_t* choices, int count, LIST* out, HFILE file) const {
    if (!out || (out->itemSize != kChoiceSize && !(out->itemSize == 0 && out->count == 0)))
        return 0;
    // A zeroed header is accepted and set up here. A list that already has records of the right
    // size is extended, not cleared.
    if (out->itemSize == 0) out->Create(8, kChoiceSize);
    uint8_t rec[kChoiceSize];
    const int limit = UseList(kCatListBlockChoices) ? UseList(kCatListBlockChoices)->count : 0;
    for (int i = 0; choices && i < count; ++i) {
        // A chain that comes back to one of its own links ends there.
        std::vector<int> seen;
        // Each choice is followed by the one its link names until a negative or unreadable rank.
        // `seen` starts empty for each starting choice, so a record reached from two of them is
        // added twice.
        for (int r = choices[i]; r >= 0 && int(seen.size()) <= limit;) {
            if (std::find(seen.begin(), seen.end(), r) != seen.end()) break;
            if (!ReadChoice(this, 21, r, rec, file)) break;
            if (!out->AddItem(rec)) return 0;
            seen.push_back(r);
            r = ItemGet<int16_t>(rec, kBlockChoiceLink);
        }
    }
    return 1;
}

// Like CollectBlockChoices for list 32, with the ranks alongside on request. With
// `oneHandlePerKind` a handle is left out when one of its class is already among the records,
// including those the caller put there before the call.
int CATALOG::CollectModelChoices(const int16_t* choices, int count, LIST* records, LSSHORT* ranks,
                                 int oneHandlePerKind, HFILE file) const {
    if (!records ||
        (records->itemSize != kChoiceSize && !(records->itemSize == 0 && records->count == 0)))
        return 0;
    if (records->itemSize == 0) records->Create(8, kChoiceSize);
    if (ranks && !Ready(ranks)) return 0;
    uint8_t rec[kChoiceSize];
    const int limit = UseList(kCatListModelChoices) ? UseList(kCatListModelChoices)->count : 0;
    auto handleClassTaken = [&](uint8_t cls) {
        for (int k = 0; k < records->count; ++k) {
            const auto* held = static_cast<const uint8_t*>(records->UseItem(k));
            if (!(ItemGet<uint16_t>(held, kChoiceFlagsOffset) & kModelChoiceHandle)) continue;
            // A held handle of class 15 blocks any later handle. With class 3 held, another 3 is
            // left out and a 7 is added; with 15 held, both are left out. A new 15 is blocked only
            // by another 15.
            if (held[kModelChoiceClass] == cls || held[kModelChoiceClass] == 15) return true;
        }
        return false;
    };
    for (int i = 0; choices && i < count; ++i) {
        std::vector<int> seen;
        for (int r = choices[i]; r >= 0 && int(seen.size()) <= limit;) {
            if (std::find(seen.begin(), seen.end(), r) != seen.end()) break;
            if (!ReadChoice(this, 32, r, rec, file)) break;
            seen.push_back(r);
            const bool handle = ItemGet<uint16_t>(rec, kChoiceFlagsOffset) & kModelChoiceHandle;
            // A handle that is left out still passes on its link, so the rest of its chain is
            // collected. Records and ranks are added together and stay parallel when both start
            // empty.
            if (!(oneHandlePerKind && handle && handleClassTaken(rec[kModelChoiceClass]))) {
                if (!records->AddItem(rec)) return 0;
                const int16_t v = int16_t(r);
                if (ranks && !ranks->AddItem(&v)) return 0;
            }
            r = ItemGet<int16_t>(rec, kModelChoiceLink);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Look-ups

int CATALOG::FindBlockChoiceByCode(int finishType, const char* code, int preferred) const {
    return FindChoiceByCode(this, 18, finishType, code, preferred);
}

int CATALOG::FindModelChoiceByCode(int finishType, const char* code, int preferred) const {
    return FindChoiceByCode(this, 29, finishType, code, preferred);
}

// Finds the finish that a reference names behind the block code. For block "AB60" and reference
// "ab60WH_L", the common start of four characters is skipped, "_L" is cut off and "WH" is looked
// up, then "W" if there is no "WH".
int CATALOG::FindBlockChoiceInReference(int finishType, const char* blockCode,
                                        const char* reference) const {
    if (!reference) return -1;
    size_t skip = 0;
    const char* code = blockCode ? blockCode : "";
    // Skipping stops at the first difference, so the reference need not contain the full block
    // code: for "AB60" and "AB45X" the search starts with "45X".
    while (skip < 10 && code[skip] && reference[skip] &&
           CATALOG_EqualNoCase(std::string(1, code[skip]).c_str(),
                               std::string(1, reference[skip]).c_str()))
        ++skip;
    std::string rest(reference + skip);
    rest = rest.substr(0, rest.find('_'));
    if (rest.empty()) return -1;
    int found = FindBlockChoiceByCode(finishType, rest.c_str(), -1);
    if (found < 0 && rest.size() > 1)
        found = FindBlockChoiceByCode(finishType, rest.substr(0, rest.size() - 1).c_str(), -1);
    return found;
}

// Returns the first choice that passes every given test; a null or empty text and a negative
// finish type are not tested. A choice without a code is compared by its name instead.
int CATALOG::FindBlockChoice(const char* name, const char* code, int finishType) const {
    const LIST* l = UseList(kCatListBlockChoices);
    const HFILE file = CATALOG_ItemFile(this);
    uint8_t rec[kChoiceSize];
    for (int r = 0; l && r < l->count; ++r) {
        if (!ReadChoice(this, 21, r, rec, file)) continue;
        const std::string own = Field(rec, 0, kNameSize);
        if (name && *name && !CATALOG_EqualNoCase(own.c_str(), name)) continue;
        if (code && *code) {
            const std::string c = Field(rec, kCodeOffset, kCodeSize);
            if (!CATALOG_EqualNoCase(c.empty() ? own.c_str() : c.c_str(), code)) continue;
        }
        if (finishType >= 0 && CTBC6(const_cast<CATALOG*>(this), r, nullptr) != finishType)
            continue;
        return r;
    }
    return -1;
}

int CATALOG::FindModelChoiceByName(const char* text) const {
    if (!text) return -1;
    const LIST* l = UseList(kCatListModelChoices);
    const HFILE file = CATALOG_ItemFile(this);
    uint8_t rec[kChoiceSize];
    for (int r = 0; l && r < l->count; ++r) {
        if (!ReadChoice(this, 32, r, rec, file)) continue;
        const std::string c = Field(rec, kCodeOffset, kCodeSize);
        // The name counts only for a choice without a code, so one that has a code cannot be found
        // by its name here.
        const std::string own = c.empty() ? Field(rec, 0, kNameSize) : c;
        if (CATALOG_EqualNoCase(own.c_str(), text)) return r;
    }
    return -1;
}

// When both name and code are given, both must fit. A model without a code is matched by its name,
// and number -1 accepts any group. With no condition at all the first readable model is returned.
int CATALOG::FindModelByNameOrCode(const char* name, const char* code, int number) const {
    const LIST* l = UseList(kCatListModels);
    const HFILE file = CATALOG_ItemFile(this);
    uint8_t rec[kChoiceSize];
    for (int r = 0; l && r < l->count; ++r) {
        if (!ReadChoice(this, 24, r, rec, file)) continue;
        const std::string own = Field(rec, 0, kNameSize);
        if (name && *name && !CATALOG_EqualNoCase(own.c_str(), name)) continue;
        if (code && *code) {
            const std::string c = Field(rec, kCodeOffset, kCodeSize);
            if (!CATALOG_EqualNoCase(c.empty() ? own.c_str() : c.c_str(), code)) continue;
        }
        if (number != -1 && ItemGet<int16_t>(rec, kModelGroupNumber) != number) continue;
        return r;
    }
    return -1;
}

// Compares the code field alone, without falling back on the name as FindModelByNameOrCode does.
// An empty code therefore finds the models that have none.
int CATALOG::FindModelByCode(const char* code, int number, int preferred) const {
    if (!code) return -1;
    const LIST* l = UseList(kCatListModels);
    const HFILE file = CATALOG_ItemFile(this);
    uint8_t rec[kChoiceSize];
    int first = -1;
    for (int r = 0; l && r < l->count; ++r) {
        if (!ReadChoice(this, 24, r, rec, file) || !CodeIs(rec, code)) continue;
        if (number != -1 && ItemGet<int16_t>(rec, kModelGroupNumber) != number) continue;
        // The preferred rank wins among the models without a code only.
        if (preferred != -1 && r == preferred && !*code) return r;
        if (first < 0) first = r;
    }
    return first;
}

// For code "Ab12" a model "AB12" fits, but not for "ab12". An empty code finds nothing, in
// contrast to FindModelByCode.
int CATALOG::FindModel(const char* code, int number) const {
    if (!code || !*code) return -1;
    const LIST* l = UseList(kCatListModels);
    const HFILE file = CATALOG_ItemFile(this);
    uint8_t rec[kChoiceSize];
    for (int r = 0; l && r < l->count; ++r) {
        if (!ReadChoice(this, 24, r, rec, file)) continue;
        const std::string c = Field(rec, kCodeOffset, kCodeSize);
        // The first character counts exactly, the rest without case.
        if (c.empty() || c[0] != code[0] || !CATALOG_EqualNoCase(c.c_str() + 1, code + 1)) continue;
        if (number != -1 && ItemGet<int16_t>(rec, kModelGroupNumber) != number) continue;
        return r;
    }
    return -1;
}

int CATALOG::GetFirstBlockChoice(int finishType) const {
    if (finishType < 0 || finishType >= UseList(kCatListBlockFinishTypes)->count) return -1;
    const std::vector<int16_t> f = FinishesOf(this, 18, finishType, CATALOG_ItemFile(this));
    // The first finish is the first in the cluster of the type, which need not be the one with the
    // lowest rank.
    return f.empty() ? -1 : f.front();
}

int CATALOG::GetFirstModelChoice(int finishType) const {
    if (finishType < 0 || finishType >= UseList(kCatListModelFinishTypes)->count) return -1;
    const std::vector<int16_t> f = FinishesOf(this, 29, finishType, CATALOG_ItemFile(this));
    return f.empty() ? -1 : f.front();
}

// Finds a block finish type by name without regard to case. The search includes `from` itself, so
// a caller looking for the next match passes the last result + 1; a negative start means the
// beginning.
int CTSBON1(const CATALOG* catalogue, const char* name, int from) {
    if (!catalogue || !name) return -1;
    const LIST* l = catalogue->UseList(kCatListBlockFinishTypes);
    const HFILE file = CATALOG_ItemFile(catalogue);
    uint8_t rec[kFinishTypeSize];
    for (int t = std::max(from, 0); l && t < l->count; ++t)
        if (ReadFinishType(catalogue, 18, t, rec, file) &&
            CATALOG_EqualNoCase(Field(rec, 0, 30).c_str(), name))
            return t;
    return -1;
}

