// Finish configurations as texts and codes, and the editing of one line.
#include "engine/catalog/catalog_finish.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_variant.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;

namespace {

// GetFinishCodeAndName reads lists 24, 32 and 21 into a buffer of this size and refuses a list
// whose item size differs, so that the copy cannot overrun it.
constexpr int kRecordSize = 128;
constexpr int kHeadSize = 32;
constexpr int kCodeOffset = 31;
constexpr int kCodeSize = 9;
// Offset in a model record of the 16-bit number that GetFinishCodeAndName appends to the code as
// "_n".
constexpr int kModelGroup = 78;
// The chain number sits at 118 in a model choice (list 32) and at 119 in a block choice (list 21),
// so the kind must be known before it is read.
constexpr int kModelChoiceChain = 118;
constexpr int kBlockChoiceChain = 119;

// An LSSHORT that frees itself.
struct Shorts : LSSHORT {
    // The destructor calls Destroy at the end of the scope, which is why the methods below can
    // return early without cleaning up.
    Shorts() { Create(kLsShortStep, 2); }
    ~Shorts() { Destroy(); }
    Shorts(const Shorts&) = delete;
    Shorts& operator=(const Shorts&) = delete;
};

// Lets a caller pass a list that was not created yet: item size and count both 0 make it a list of
// 16-bit values. A list already created with another item size is refused, since values are copied
// as two bytes.
bool Ready(LSSHORT* l) {
    if (!l) return false;
    if (l->itemSize == 0 && l->count == 0) l->Create(kLsShortStep, 2);
    return l->itemSize == 2;
}

// Out of range and null give -1, which is also the mark of an unset line. Several loops depend on
// this to read past the end of a shorter list.
int16_t At(const LIST* l, int i) {
    int16_t v = -1;
    if (l && i >= 0 && i < l->count) std::memcpy(&v, l->UseItem(i), 2);
    return v;
}

// The rank -1 moved by the offset of the kind, so an unset line still shows whether it belongs to
// a model or a block. Kind 0 has no offset and gives plain -1.
int UnsetOf(int kind) {
    return kind == 1 ? kOptionIdModelOffset - 1 : kind == 2 ? kOptionIdBlockOffset - 1 : -1;
}

// The fields have a fixed width and may fill it without a terminating zero, so the length is
// bounded by size.
std::string Field(const uint8_t* rec, int at, int size) {
    const char* p = reinterpret_cast<const char*>(rec) + at;
    return std::string(p, strnlen(p, size_t(size)));
}

// "v,v,v" into a buffer of `size` bytes; 0 when it does not fit.
int WriteShorts(const LIST* values, char* out, int size) {
    // A null list is written as an empty text and counts as success; a missing or empty buffer
    // does not.
    if (!out || size <= 0) return 0;
    std::string text;
    for (int i = 0; values && i < values->count; ++i) {
        if (i) text += ',';
        text += std::to_string(At(values, i));
    }
    // The terminator needs a byte of its own: "3,-1" has four characters, so a size of 4 fails and
    // 5 is enough.
    if (int(text.size()) >= size) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

// Empty fields are kept because a field's place decides which line it goes to: "A;;B" gives "A",
// "" and "B". An empty text gives one empty field, a null text none. Longer fields are cut to
// kFinishCodeFieldMax characters.
std::vector<std::string> SplitFields(const char* text) {
    std::vector<std::string> fields;
    if (!text) return fields;
    std::string field;
    for (const char* p = text;; ++p) {
        if (*p == ';' || !*p) {
            fields.push_back(field.substr(0, kFinishCodeFieldMax));
            field.clear();
            if (!*p) break;
        } else {
            field += *p;
        }
    }
    return fields;
}

// Looks at the first model alone. In a catalogue without models of its own, AddDefaultEntries puts
// its standard "@***" entry at rank 0, and this still answers false.
bool HasModels(const CATALOG* c) {
    const LIST* models = c->UseList(kCatListModels);
    return models && models->count > 0 && !c->IsItemStandard(kCatListModels, 0);
}

// Gives -1 when the finishes cannot be read and also when the type has none, so callers leave the
// line unset in both cases.
int FirstFinish(const CATALOG* c, int type, int kind, HFILE file) {
    Shorts f;
    if (!c->GetOptionFinishes(type, kind, &f, file)) return -1;
    return At(&f, 0);
}

// The position counts within the finishes of this type; the result is a rank in the list of its
// kind, not an encoded identifier.
int FinishAt(const CATALOG* c, int type, int kind, int position, HFILE file) {
    Shorts f;
    if (position < 0 || !c->GetOptionFinishes(type, kind, &f, file)) return -1;
    return At(&f, position);
}

} // namespace

// Expects a decoded type, that is a rank within its kind, as the callers here pass after
// FINISHCONFIG_DecodeOptionId. The output is emptied first, so it holds no earlier finishes after
// a failed read.
int CATALOG::GetOptionFinishes(int finishType, int kind, LSSHORT* out, HFILE file) const {
    if (!Ready(out)) return 0;
    out->Clear();
    switch (kind) {
    // The finishes of kind 0 are the user models themselves, so finishType plays no part.
    case 0:
        return GetUserModels(nullptr, out);
    case 1:
        return GetModelFinishesOfType(finishType, out, nullptr, file);
    case 2:
        return GetBlockFinishesOfType(finishType, out, nullptr, file);
    default:
        return 0;
    }
}

// Turns a position into an identifier in three steps: decode the type into kind and rank, take the
// nth finish of that type, then encode the finish with the same kind. GetFinishPosition goes the
// other way.
int CATALOG::GetFinishIdAt(int finishTypeId, int n, HFILE file) const {
    int16_t type = int16_t(finishTypeId);
    int kind = 0;
    FINISHCONFIG_DecodeOptionId(&type, nullptr, &kind);
    int16_t id = int16_t(FinishAt(this, type, kind, n, file));
    // Leaves before the encoding, so that a missing finish gets the unset value of its kind.
    if (id < 0) return UnsetOf(kind);
    FINISHCONFIG_EncodeOptionIds(nullptr, &id, 1, kind);
    return id;
}

int CATALOG::GetFinishPosition(int finishTypeId, int finishId, HFILE file) const {
    int16_t type = int16_t(finishTypeId), finish = int16_t(finishId);
    int kind = 0, finishKind = 0;
    FINISHCONFIG_DecodeOptionId(&type, nullptr, &kind);
    FINISHCONFIG_DecodeOptionId(nullptr, &finish, &finishKind);
    // Ranks of different kinds overlap. Without the comparison of kinds, block choice 5 would be
    // found in a model type that holds model choice 5.
    if (finish < 0 || finishKind != kind) return -1;
    Shorts f;
    if (!GetOptionFinishes(type, kind, &f, file)) return -1;
    // The first match wins if a finish is listed twice.
    for (int i = 0; i < f.count; ++i)
        if (At(&f, i) == finish) return i;
    return -1;
}

int CATALOG::ReadFinishesConfig(LSSHORT* types, LSSHORT* finishes, const char* typesText,
                                const char* positionsText, HFILE file) const {
    if (!Ready(types) || !Ready(finishes)) return 0;
    types->Clear();
    finishes->Clear();
    Shorts positions;
    // Null texts are read as empty ones and give an empty configuration rather than a failure.
    if (!types->FromString(typesText ? typesText : "") ||
        !positions.FromString(positionsText ? positionsText : ""))
        return 0;
    for (int i = 0; i < types->count; ++i) {
        // Runs over the types, so finishes ends with one value per type even when the positions
        // text is shorter. With types "4,7" and positions "1", the second position reads as -1 and
        // its finish becomes unset.
        const int16_t id = int16_t(GetFinishIdAt(At(types, i), At(&positions, i), file));
        if (!finishes->AddItem(&id)) return 0;
    }
    return 1;
}

int CATALOG::WriteFinishesConfig(const LSSHORT* types, const LSSHORT* finishes, char* typesText,
                                 char* positionsText, HFILE file, int size) const {
    if (!types || !finishes || !typesText || !positionsText) return 0;
    Shorts positions;
    for (int i = 0; i < types->count; ++i) {
        // An unset finish, or one the type no longer offers, is written as position -1; the line
        // itself stays.
        const int16_t p = int16_t(GetFinishPosition(At(types, i), At(finishes, i), file));
        if (!positions.AddItem(&p)) return 0;
    }
    const int ok =
        WriteShorts(types, typesText, size) && WriteShorts(&positions, positionsText, size);
    // The two texts are valid as a pair only. If one does not fit, both are emptied, so a caller
    // cannot read types against the wrong positions.
    if (!ok) typesText[0] = positionsText[0] = 0;
    return ok;
}

int CATALOG::ParseFinishesConfig(int16_t* model, LSSHORT* modelTypes, LSSHORT* modelFinishes,
                                 LSSHORT* blockTypes, LSSHORT* blockFinishes, const char* typesText,
                                 const char* positionsText, HFILE file) const {
    if (!model || !Ready(modelTypes) || !Ready(modelFinishes) || !Ready(blockTypes) ||
        !Ready(blockFinishes))
        return 0;
    *model = -1;
    // The outputs are reset before the texts are read; when reading fails the caller is left with
    // model -1 and four empty lists.
    modelTypes->Clear();
    modelFinishes->Clear();
    blockTypes->Clear();
    blockFinishes->Clear();
    Shorts types, finishes;
    if (!ReadFinishesConfig(&types, &finishes, typesText, positionsText, file)) return 0;
    return FINISHCONFIG_Split(&types, &finishes, model, modelTypes, modelFinishes, blockTypes,
                              blockFinishes);
}

int CATALOG::WriteFinishesConfigFromParts(int model, const LSSHORT* modelTypes,
                                          const LSSHORT* modelFinishes, const LSSHORT* blockTypes,
                                          const LSSHORT* blockFinishes, char* typesText,
                                          char* positionsText, HFILE file, int size) const {
    Shorts types, finishes;
    // The reverse of ParseFinishesConfig: the parts are joined into one pair of lists first. A
    // failed join leaves the caller's texts untouched.
    if (!FINISHCONFIG_Join(&types, &finishes, int16_t(model), modelTypes, modelFinishes, blockTypes,
                           blockFinishes))
        return 0;
    return WriteFinishesConfig(&types, &finishes, typesText, positionsText, file, size);
}

int CATALOG::ModifyFinishesConfig(char* typesText, char* positionsText, int line, int position,
                                  HFILE file, int size) const {
    if (!typesText || !positionsText) return 0;
    int16_t model = -1;
    Shorts mt, mf, bt, bf;
    if (!ParseFinishesConfig(&model, &mt, &mf, &bt, &bf, typesText, positionsText, file)) return 0;
    const bool models = HasModels(this);
    const int16_t unset = -1;
    // Finishes chosen for the previous model do not carry over: its lines are replaced by those of
    // model m, all unset. If the options cannot be read, the model is left with no lines.
    auto openModel = [&](int m) {
        model = int16_t(m);
        mf.Clear();
        if (!ReadUsableModelOptions(m, nullptr, 0, &mt, 0, file)) mt.Clear();
        return mf.SetNb(mt.count, &unset);
    };
    // An empty configuration, as from two empty texts, starts with model 0 when there are models
    // and with the configurable block finish types.
    if (model == -1 && mt.count == 0 && bt.count == 0) {
        if (models && !openModel(0)) return 0;
        if (!GetConfigurableBlockFinishTypes(&bt, file) || !bf.SetNb(bt.count, &unset)) return 0;
    }
    if (models && line == 0) {
        const int chosen = FinishAt(this, -1, 0, position, file);
        // Choosing the current model again keeps its finishes, since openModel would clear them. A
        // position without a model is ignored.
        if (chosen >= 0 && chosen != model && !openModel(chosen)) return 0;
    } else if (line >= 0) {
        const int modelLines = models ? mt.count : 0;
        if (models && line - 1 < modelLines) {
            const int n = line - 1;
            const int f = FinishAt(this, At(&mt, n), 1, position, file);
            // SetModelFinishChoice gets both lists by pointer and may change the lines, so it is
            // called for a real change alone.
            if (f >= 0 && f != At(&mf, n) && !SetModelFinishChoice(n, f, &mt, &mf, 0, file))
                return 0;
        } else {
            const int n = models ? line - (modelLines + 1) : line;
            // A line past the last block line gives -1 and changes nothing.
            const int f = n < bt.count ? FinishAt(this, At(&bt, n), 2, position, file) : -1;
            if (f >= 0 && f != At(&bf, n) && !SetBlockFinishChoice(n, f, &bt, &bf, file)) return 0;
        }
    }
    // Unset lines take their first finish; the lines that opens are visited in turn.
    for (int i = 0; i < mt.count; ++i) {
        if (At(&mf, i) >= 0) continue;
        const int f = FirstFinish(this, At(&mt, i), 1, file);
        // A type with no finishes stays unset and is not an error.
        if (f >= 0 && !SetModelFinishChoice(i, f, &mt, &mf, 0, file)) return 0;
    }
    for (int i = 0; i < bt.count; ++i) {
        if (At(&bf, i) >= 0) continue;
        const int f = FirstFinish(this, At(&bt, i), 2, file);
        if (f >= 0 && !SetBlockFinishChoice(i, f, &bt, &bf, file)) return 0;
    }
    // The caller's texts are first written here, so the failures above leave them as they were. A
    // result too long for size empties both.
    return WriteFinishesConfigFromParts(model, &mt, &mf, &bt, &bf, typesText, positionsText, file,
                                        size);
}

// The fields are used in a fixed order: the model, its lines, then the lines of the given block.
// Surplus fields are ignored, and lines without a field are not set here.
int CATALOG::ReadFinishesFromCodes(const char* codes, int16_t* model, LSSHORT* modelFinishes,
                                   LSSHORT* blockFinishes, unsigned usable, int block,
                                   HFILE file) const {
    if (model) *model = -1;
    if (!Ready(modelFinishes) || !Ready(blockFinishes)) return 0;
    modelFinishes->Clear();
    blockFinishes->Clear();
    Shorts mt, mf, bt, bf;
    const int16_t unset = -1;
    // The block is read through the file as well: a catalogue read on demand has no items.
    BLOCK b;
    // Without a block, or when it cannot be read, there are no block lines and the codes meant for
    // them are dropped.
    if (block >= 0 && !(GetBlock(&b, block, file) && b.GetFinishTypes(&bt))) bt.Clear();
    if (!bf.SetNb(bt.count, &unset)) return 0;
    const std::vector<std::string> fields = SplitFields(codes);
    size_t next = 0;
    int found = -1;
    // With the bit set no model is looked up and mt stays empty, so the first field already goes
    // to the first block line.
    if (!(usable & kFinishCodesWithoutModel) && next < fields.size()) {
        const std::string& f = fields[next++];
        // Splits at the first '_': "AB_12" looks for code "AB" with number 12, while "AB" alone
        // passes -1 as the number.
        const size_t cut = f.find('_');
        const std::string code = f.substr(0, cut);
        const std::string number = cut == std::string::npos ? "" : f.substr(cut + 1);
        found = FindModelByCode(code.c_str(), number.empty() ? -1 : std::atoi(number.c_str()), -1);
        if (found >= 0 && !ReadUsableModelOptions(found, nullptr, 0, &mt, usable, file)) mt.Clear();
        if (!mf.SetNb(mt.count, &unset)) return 0;
    }
    int line = 0;
    // next runs on from the model field and is not reset before the block loop, so block lines
    // begin where the model lines end. The count of mt is tested each time, as a choice may change
    // the lines.
    for (; next < fields.size() && line < mt.count; ++next, ++line) {
        const int f = FindModelChoiceByCode(At(&mt, line), fields[next].c_str(), -1);
        if (!SetModelFinishChoice(line, f, &mt, &mf, usable, file)) return 0;
    }
    line = 0;
    for (; next < fields.size() && line < bt.count; ++next, ++line) {
        const int f = FindBlockChoiceByCode(At(&bt, line), fields[next].c_str(), -1);
        if (!SetBlockFinishChoice(line, f, &bt, &bf, file)) return 0;
    }
    if (model) *model = int16_t(found);
    // The results are built in local lists and copied last; a failure after the reset above leaves
    // model at -1 and both lists empty.
    return modelFinishes->Copy(&mf, 0) && blockFinishes->Copy(&bf, 0);
}

int CATALOG::WriteFinishCodes(const CATALOG* catalogue, char* text, int model,
                              const LSSHORT* modelFinishes, const LSSHORT* blockFinishes,
                              HFILE file, int size) {
    if (!catalogue || !text || size <= 0) return 0;
    text[0] = 0;
    std::string out;
    bool first = true;
    // Takes a rank, encodes it with its kind and appends its code. Unset ranks and records that
    // cannot be read add nothing, and first keeps them from leaving a stray ';'.
    auto add = [&](int kind, int rank) {
        int16_t id = int16_t(rank);
        if (rank < 0) return;
        FINISHCONFIG_EncodeOptionIds(nullptr, &id, 1, kind);
        char code[32] = {};
        if (!catalogue->GetFinishCodeAndName(id, code, nullptr, file)) return;
        if (!first) out += ';';
        first = false;
        out += code;
    };
    add(0, model);
    for (int i = 0; modelFinishes && i < modelFinishes->count; ++i)
        add(1, At(modelFinishes, i));
    for (int i = 0; blockFinishes && i < blockFinishes->count; ++i)
        add(2, At(blockFinishes, i));
    // text was emptied at the start, so a result that does not fit gives an empty text, not a cut
    // one.
    if (int(out.size()) >= size) return 0;
    std::memcpy(text, out.c_str(), out.size() + 1);
    return 1;
}

int CATALOG::GetFinishTypeHead(int finishTypeId, void* record, HFILE file) const {
    if (!record) return 0;
    int16_t type = int16_t(finishTypeId);
    int kind = 0;
    FINISHCONFIG_DecodeOptionId(&type, nullptr, &kind);
    auto* head = static_cast<uint8_t*>(record);
    // Cleared first so that a short name is followed by zeros and a failure returns no old data.
    // The caller's record must have room for kHeadSize bytes.
    std::memset(head, 0, kHeadSize);
    // The model line has no finish type record; a head is made up from a resource string, with at
    // most 30 bytes of name.
    if (kind == 0) {
        char name[64] = {};
        orvex::LoadResourceString(0, 289, name, sizeof name);
        std::memcpy(head, name, strnlen(name, 30));
        return 1;
    }
    const int list = kind == 1 ? 29 : 18;
    const LIST* l = UseList(list);
    // The item size must match exactly, because a whole item is read into the caller's 32 bytes.
    if (!l || type < 0 || type >= l->count || l->itemSize != kHeadSize) return 0;
    if (!GetItemWithTranslation(head, list, -1, type, file)) {
        std::memset(head, 0, kHeadSize);
        return 0;
    }
    return 1;
}

int CATALOG::GetFinishTypeName(int finishTypeId, char* buffer, HFILE file, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    uint8_t head[kHeadSize];
    if (!GetFinishTypeHead(finishTypeId, head, file)) return 0;
    std::string name = Field(head, 0, 30);
    // What follows the first '@' is not shown: "Oak@2" gives "Oak". Without '@', find returns npos
    // and the whole name is kept.
    name = name.substr(0, name.find('@'));
    std::snprintf(buffer, size_t(size), "%s", name.c_str());
    return 1;
}

// code needs room for 16 bytes and name for 31; either may be null. Both are emptied before any
// check, so a failure gives empty texts.
int CATALOG::GetFinishCodeAndName(int finishId, char* code, char* name, HFILE file) const {
    if (code) code[0] = 0;
    if (name) name[0] = 0;
    int16_t finish = int16_t(finishId);
    int kind = 0;
    FINISHCONFIG_DecodeOptionId(nullptr, &finish, &kind);
    // The kind selects the list the rank refers to: models 24, model choices 32, block choices 21.
    const int list = kind == 0 ? 24 : kind == 1 ? 32 : 21;
    const LIST* l = UseList(list);
    if (finish < 0 || !l || finish >= l->count || l->itemSize != kRecordSize) return 0;
    uint8_t rec[kRecordSize];
    if (!GetItemWithTranslation(rec, list, -1, finish, file)) return 0;
    if (code) {
        std::string c = Field(rec, kCodeOffset, kCodeSize - 1);
        const int16_t group = kind == 0 ? ItemGet<int16_t>(rec, kModelGroup) : int16_t(0);
        // A model with code "AB" and number 12 becomes "AB_12", the form ReadFinishesFromCodes
        // splits again. The longest case is 8 characters, '_' and "-32768", which with the
        // terminator fills the 16 bytes.
        if (group != 0) c += "_" + std::to_string(group);
        std::snprintf(code, 16, "%s", c.c_str());
    }
    if (name) std::snprintf(name, 31, "%s", Field(rec, 0, 30).c_str());
    return 1;
}

int CATALOG::GetFinishCodeAndNameByRanks(int finishTypeId, int n, char* code, char* name,
                                         HFILE file) const {
    if (code) code[0] = 0;
    if (name) name[0] = 0;
    const int id = GetFinishIdAt(finishTypeId, n, file);
    int16_t finish = int16_t(id);
    // The decoded copy serves to detect an unset finish; the call below needs the encoded id
    // because it decodes it itself.
    FINISHCONFIG_DecodeOptionId(nullptr, &finish, nullptr);
    if (finish < 0) return 0;
    return GetFinishCodeAndName(id, code, name, file);
}

int CATALOG::GetFinishTypeChainText(int finishTypeId, char* buffer, HFILE file) const {
    if (!buffer) return 0;
    buffer[0] = 0;
    int16_t type = int16_t(finishTypeId);
    int kind = 0;
    FINISHCONFIG_DecodeOptionId(&type, nullptr, &kind);
    if (kind == 0) return 0;
    Shorts f;
    if (!GetOptionFinishes(type, kind, &f, file) || f.count == 0) return 0;
    // The chain is taken from the second finish when there are several, and from the first when it
    // is the only one.
    const int rank = At(&f, f.count > 1 ? 1 : 0);
    uint8_t rec[kRecordSize];
    if (!GetItemInList(kind == 1 ? 32 : 21, rec, -1, rank, file)) return 0;
    const int16_t chain = ItemGet<int16_t>(rec, kind == 1 ? kModelChoiceChain : kBlockChoiceChain);
    // Room for 8 bytes is enough, since a 16-bit number takes at most 6 characters, as "-32768".
    std::snprintf(buffer, 8, "%d", int(chain));
    return 1;
}

int CATALOG::SetPriceForReference(VARIANTBASE* item, const char* reference, int32_t price) {
    if (!item || !reference) return 0;
    LIST prices = item->GetList();
    if (prices.itemSize < 32) return 0;
    // References are compared up to the first '_' (or the end) of each, exactly.
    auto stem = [](const char* p, size_t max) {
        size_t n = 0;
        while (n < max && p[n] && p[n] != '_')
            ++n;
        return std::string(p, n);
    };
    // Reference "AB12_L" becomes "AB12" and so matches price lines "AB12" and "AB12_R", but not
    // "AB123". Every matching line gets the price, not just the first.
    const std::string wanted = stem(reference, std::strlen(reference));
    int changed = 0;
    for (int i = 0; i < prices.count; ++i) {
        const auto* ref = static_cast<const char*>(item->GetField(i, kPriceFieldReference));
        // The reference field holds 16 bytes, not always terminated.
        if (!ref || stem(ref, 16) != wanted) continue;
        item->SetPrice(i, price);
        changed = 1;
    }
    return changed;
}

// ---------------------------------------------------------------------------------------
// The finish filter of the item lists

namespace {

// The kind byte of a block finish type (0: none).
int BlockFinishTypeKind(const CATALOG* c, int type, HFILE file) {
    // The size limits protect both ends: an item must fit into rec and must reach byte 30. A type
    // that cannot be read gives 0, which the filter does not match by kind.
    const LIST* types = c->UseList(kCatListBlockFinishTypes);
    uint8_t rec[64] = {};
    if (!types || type < 0 || type >= types->count || types->itemSize > int(sizeof rec) ||
        types->itemSize < 31 || !types->GetItem(rec, type, file))
        return 0;
    return rec[30];
}

// The code of a block choice, empty when it cannot be read.
std::string BlockChoiceCode(const CATALOG* c, int choice, HFILE file) {
    // The code takes bytes 31 to 39, hence the minimum item size of 40.
    const LIST* choices = c->UseList(kCatListBlockChoices);
    uint8_t rec[160] = {};
    if (!choices || choice < 0 || choice >= choices->count || choices->itemSize > int(sizeof rec) ||
        choices->itemSize < 40 || !choices->GetItem(rec, choice, file))
        return std::string();
    const char* code = reinterpret_cast<const char*>(rec + 31);
    return std::string(code, strnlen(code, 9));
}

} // namespace

// Whether a block (list 9) or an element (list 15, through its block) can take the block
// finishes of a configuration given as its two texts (finish-type identifiers and positions,
// Part of the finish resolution). A line concerns the block when the block has that finish
// type, or one of the same non-zero kind: the first takes the finish as it is, the second
// takes the finish of the same code, as applying finishes to an object does. The block
// passes when every set block line that concerns it is taken; model lines and lines of other
// kinds do not filter. Other lists, and an unreadable configuration, pass.
int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int list, int rank,
                                   const char* finishTypes, const char* finishes) {
    if (!catalogue) return 0;
    if (list != kCatListBlocks && list != kCatListElements) return 1;
    const HFILE file = CATALOG_ItemFile(catalogue);
    const int block =
        list == kCatListElements ? catalogue->GetClusterRankOfItem(kCatListElements, rank) : rank;
    BLOCK b;
    // An element without a block, or a block that cannot be read, does not pass, unlike an
    // unreadable configuration.
    if (block < 0 || !catalogue->GetBlock(&b, block, file)) return 0;
    LSSHORT types, chosen;
    // These lists are released by hand at the end, so the loop below stops through passes instead
    // of returning.
    types.Create(kLsShortStep, 2);
    chosen.Create(kLsShortStep, 2);
    int passes = 1;
    if (catalogue->ReadFinishesConfig(&types, &chosen, finishTypes ? finishTypes : "",
                                      finishes ? finishes : "", file)) {
        for (int i = 0; passes && i < types.count && i < chosen.count; ++i) {
            int16_t type = 0, finish = 0;
            types.GetItem(&type, i, 0);
            chosen.GetItem(&finish, i, 0);
            int kind = 0;
            FINISHCONFIG_DecodeOptionId(&type, &finish, &kind);
            // The decoding leaves ranks in type and finish. Lines of a model and unset lines are
            // skipped and so cannot reject the block.
            if (kind != 2 || type < 0 || finish < 0) continue;
            const int wantedKind = BlockFinishTypeKind(catalogue, type, file);
            bool concerned = false, taken = false;
            for (int16_t own : b.finishTypes) {
                if (own < 0) continue;
                // The same type settles the line at once, with no comparison of codes.
                if (own == type) {
                    concerned = taken = true;
                    break;
                }
                if (wantedKind == 0 || BlockFinishTypeKind(catalogue, own, file) != wantedKind)
                    continue;
                // The search goes on after a type of the same kind that lacks the code, since
                // another type of the block may still offer it.
                concerned = true;
                const std::string code = BlockChoiceCode(catalogue, finish, file);
                if (!code.empty() && catalogue->FindBlockChoiceByCode(own, code.c_str(), -1) >= 0)
                    taken = true;
            }
            if (concerned && !taken) passes = 0;
        }
    }
    types.Destroy();
    chosen.Destroy();
    return passes;
}
