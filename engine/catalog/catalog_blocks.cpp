// Categories and blocks: the category and block records, the built-in pseudo-blocks, the
// flat editing of the blocks and categories tables, and the small block services (family,
// finish types, price bases, drawing flag, scripted blocks, the category list control).
#include "engine/catalog/catalog_blocks.h"

#include "engine/base/hooks.h"
#include "engine/base/listctrl.h"
#include "engine/base/msg.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_pricerows.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

// ---------------------------------------------------------------------------------------
// Records

void CATEGORY::Init() {
    // A zeroed record would leave the code as NUL bytes, so the code is then filled with blanks,
    // the padding that SetCode also uses.
    std::memset(this, 0, sizeof *this);
    std::memset(code, ' ', sizeof code);
}

// The code is a fixed field padded with blanks and without a terminator. Longer text is cut at the
// field size, and a null text leaves a blank code.
void CATEGORY::SetCode(const char* text) {
    std::memset(code, ' ', sizeof code);
    for (size_t i = 0; text && i < sizeof code && text[i]; ++i)
        code[i] = text[i];
}

// Zero and 0xFF bytes count as blanks, then trailing blanks are trimmed while inner ones stay. The
// buffer needs room for the whole code plus the terminator. Returns the trimmed length, so a blank
// code gives 0 and an empty string.
int CATEGORY::GetCode(char* out) const {
    if (!out) return 0;
    int n = 0;
    for (size_t i = 0; i < sizeof code; ++i)
        out[n++] = uint8_t(code[i]) == 0xFF || code[i] == 0 ? ' ' : code[i];
    while (n > 0 && out[n - 1] == ' ')
        --n;
    out[n] = 0;
    return n;
}

// Compares the trimmed form from GetCode, so the stored padding plays no part. A null text matches
// nothing.
int CATEGORY::HasCode(const char* text) const {
    char own[5];
    GetCode(own);
    return text && CATALOG_EqualNoCase(own, text) ? 1 : 0;
}

// Zero is a valid rank, so the references (drawings, family, finish types, fixed choices) and the
// clearances are set to -1 after the memset. ApplyFamily, FirstType and the drawing walks read a
// negative value as "none".
void BLOCK::Init() {
    std::memset(this, 0, sizeof *this);
    flags = 0x001C;
    // The limits start at the largest 16-bit value and the steps at 1, so a new block starts with
    // the widest size range.
    maxWidth = maxDepth = maxHeight = 0x7FFF;
    widthStep = depthStep = heightStep = 1;
    layer = 255;
    drawing2D = drawing3D = family = -1;
    texture1 = -1;
    for (int k = 0; k < 8; ++k)
        finishTypes[k] = fixedChoices[k] = -1;
    for (int k = 0; k < 5; ++k)
        clearances[k] = -1;
    byte94 = 2;
    linearType = 255;
}

namespace {

// The values in which one pseudo-block differs from a plain Init. A row's place in the table is
// the type number that InitStandard and CATALOG_UseBuiltinBlock take, so reordering rows renumbers
// the pseudo-blocks.
struct BuiltinRow {
    uint8_t kind, subKind, linearType, linearType2, installation;
};
const BuiltinRow kBuiltinRows[kBuiltinBlockCount] = {
    {0, 0, 255, 0, 0}, {1, 0, 255, 0, 0},   {2, 0, 255, 0, 0},  {3, 0, 255, 0, 0},
    {5, 0, 1, 1, 0},   {5, 1, 1, 1, 0},     {5, 2, 1, 1, 0},    {5, 255, 255, 0, 0},
    {4, 0, 255, 0, 0}, {6, 255, 0, 0, 0},   {6, 255, 2, 2, 1},  {6, 255, 3, 3, 0},
    {6, 255, 4, 4, 0}, {6, 255, 255, 0, 0}, {22, 0, 255, 0, 0}, {24, 0, 255, 0, 0},
};

} // namespace

// Starts from Init and then overlays one table row. A type outside the table leaves the plain
// default record and reports nothing.
void BLOCK::InitStandard(int type) {
    Init();
    if (type < 0 || type >= kBuiltinBlockCount) return;
    const BuiltinRow& r = kBuiltinRows[type];
    kind = r.kind;
    subKind = r.subKind;
    linearType = r.linearType;
    linearType2 = r.linearType2;
    installation = r.installation;
}

// Unlike a category code, this one is padded with zeros. A code that fills the field has no
// terminator, which is why GetCode measures it with strnlen.
void BLOCK::SetCode(const char* text) {
    std::memset(code, 0, sizeof code);
    for (size_t i = 0; text && i < sizeof code && text[i]; ++i)
        code[i] = text[i];
}

// The buffer needs one byte more than the code field, for the terminator added after a full-length
// code.
int BLOCK::GetCode(char* out) const {
    if (!out) return 0;
    size_t n = strnlen(code, sizeof code);
    std::memcpy(out, code, n);
    out[n] = 0;
    return int(n);
}

// The 32-bit price is kept as two 16-bit halves. For example 70000 is stored as ecoHigh 1 and
// ecoLow 4464, and 1 * 65536 + 4464 gives it back.
void BLOCK::SetEcoPartPrice(int32_t price) {
    ecoLow = int16_t(uint16_t(uint32_t(price) & 0xFFFF));
    ecoHigh = int16_t(price >> 16);
}

// The low half goes through uint16_t so that its sign does not spread into the high half. A price
// of 40000 is stored with ecoLow -25536, which reads back as 40000 only because of that cast.
int32_t BLOCK::GetEcoPartPrice() const {
    return int32_t((uint32_t(uint16_t(ecoHigh)) << 16) | uint16_t(ecoLow));
}

// Clears what a catalogue of the given version is not taken to hold: up to 33 only the flags3 bits
// in 0x1007 survive, and below 40 the eco-part price becomes 0. GetBlock applies this to the
// caller's copy, so the stored record keeps its bytes.
void BLOCK::AdaptToVersion(int version) {
    if (version <= 33) flags3 &= 0x1007;
    if (version < 40) ecoLow = ecoHigh = 0;
}

// The list must hold 2-byte items and loses its former content. Unused entries (-1) are skipped,
// so a position in the list need not equal the index in finishTypes.
int BLOCK::GetFinishTypes(LIST* types) const {
    if (!types || types->itemSize != 2) return 0;
    types->Clear();
    for (int k = 0; k < 8; ++k) {
        const int16_t t = finishTypes[k];
        if (t != -1 && !types->AddItem(&t)) return 0;
    }
    return 1;
}

// Rebuilds the family's flag byte from the block, the inverse of ApplyFamily. Bits 1 to 6 are
// stored inverted, a clear bit in the block meaning a set family bit. They count only under
// BLOCKF_FAMILY_TYPES, since otherwise clear bits would read as set ones.
int BLOCK::GetFamilyFlags() const {
    int f = (flags & BLOCKF_MODEL_PRICES) ? 1 : 0;
    if (!(flags & BLOCKF_FAMILY_TYPES)) return f;
    for (int bit = 1; bit <= 5; ++bit)
        if (!(flags0 & (1 << bit))) f |= 1 << bit;
    if (!(flags3 & 0x0004)) f |= 0x40;
    return f;
}

namespace {

// The pseudo-blocks' records, made once from their rows.
struct BuiltinBlocks {
    BLOCK records[kBuiltinBlockCount];
    BuiltinBlocks() {
        for (int i = 0; i < kBuiltinBlockCount; ++i)
            records[i].InitStandard(i);
    }
};

} // namespace

// The table is built on the first call and lives until the program ends, so the caller may keep
// the pointer but must not free it. A number out of range gives null.
const void* CATALOG_UseBuiltinBlock(int i) {
    static const BuiltinBlocks blocks;
    return i >= 0 && i < kBuiltinBlockCount ? &blocks.records[i] : nullptr;
}

int DIM_OrderRedir(POINT3D* point, int flags) {
    if (!point) return flags;
    // The coordinates are read before one is written, since an axis may take the old value of
    // another. With flags 0x50 the point (10, 20, 30) becomes (20, 10, 30).
    const int32_t x = point->x, y = point->y, z = point->z;
    // When two source bits for one axis are set, the first one tested wins; with neither, the axis
    // keeps its own value.
    point->x = (flags & 0x40) ? y : (flags & 0x100) ? z : x;
    point->y = (flags & 0x200) ? z : (flags & 0x10) ? x : y;
    point->z = (flags & 0x20) ? x : (flags & 0x80) ? y : z;
    return flags;
}

// The per-block work before a save is that of the block module; nothing to do yet.
int CATALOG::PreSaveBlock(int block) {
    return block >= 0 && block < UseList(kCatListBlocks)->count ? 1 : 0;
}

// Component records of another size are cut or padded to the current one; smaller (older)
// ones get zero segment points.
int CATALOG::ConvertComponents(int oldSize) {
    // Smaller records go through UpgradeComponents, while equal or larger ones only have their
    // item size set. A size of zero or less is refused.
    if (oldSize <= 0) return 0;
    if (oldSize < GetSchemaItemSize(17)) return UpgradeComponents();
    return UseList(kCatListComponents)->SetItemSize(GetSchemaItemSize(17));
}

namespace {

// A script compared without regard to case, any run of blanks, tabs, CR and LF counting as
// one separator and leading or trailing runs ignored.
std::string ScriptKey(const char* text, size_t n) {
    // A blank only marks a pending separator, which is written when the next visible character
    // comes. Leading blanks find an empty key and trailing ones are never followed by a character,
    // so "  a \t b " gives "A B".
    std::string out;
    bool gap = false;
    for (size_t i = 0; i < n && text[i]; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

// The block (absolute rank) whose script (second text of its texts cluster) is the given
// text; -1 when none.
int CATALOG::FindScriptBlock(const char* script) const {
    // Both sides are reduced by ScriptKey before the comparison, and the first matching block
    // wins. A cluster's rank in the texts list is the block's absolute rank.
    const VLIST* v = UseVList(kCatListBlockTexts);
    if (!v || !script) return -1;
    const std::string want = ScriptKey(script, std::strlen(script));
    for (int b = 0; b < v->clusters.count; ++b) {
        int32_t n = 0;
        auto* bytes = static_cast<const char*>(v->UseCluster(b, &n));
        if (!bytes || n <= 0) continue;
        // The cluster holds texts one after another, so the script starts after the first zero
        // byte; a cluster without one has no second text and is skipped. When the zero is the last
        // byte, the script counts as empty and matches a blank search text.
        const void* nul = std::memchr(bytes, 0, size_t(n));
        if (!nul) continue;
        size_t first = size_t(static_cast<const char*>(nul) - bytes) + 1;
        if (ScriptKey(bytes + first, size_t(n) - first) == want) return b;
    }
    return -1;
}

// Regeneration needs nothing prepared before a block's script changes.
int CATALOG::PrepareBlockRegeneration(int block) {
    return block >= 0 && block < UseList(kCatListBlocks)->count ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Helpers shared by the block, element and price-row modules

int CATALOG_BlockRank(const CATALOG* c, int category, int rank) {
    // Turns (category, rank in category) into the absolute rank that indexes the lists kept per
    // block. Gives -1 for a position that does not exist or a category with bit 0x8000. An
    // on-demand catalogue needs its file handle for the lookup, others pass 0.
    if (!c || category < 0 || rank < 0 || (category & 0x8000)) return -1;
    const VLIST* v = c->UseVList(kCatListBlocks);
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    if (!v || category >= v->clusters.count || rank >= v->GetClusterNb(category, file)) return -1;
    return v->ClusterAndItemToItem(category, rank, file);
}

// A cluster equal to the cluster count is accepted and gives the item count, the position just
// past the last item. Other bad ranks and failed reads give -1.
int CATALOG_ClusterStart(const VLIST* v, int cluster, HFILE file) {
    if (!v || cluster < 0 || cluster > v->clusters.count) return -1;
    if (cluster == v->clusters.count) return v->items.count;
    INDEX d{-1, 0};
    return v->clusters.GetItem(&d, cluster, file) ? d.first : -1;
}

// The elements list has its clusters in the absolute order of the blocks, so the block's rank is
// the cluster number. A block that does not exist, or a negative count, gives 0 and callers can
// use the result as a loop bound.
int CATALOG_BlockElementCount(const CATALOG* c, int block, HFILE file) {
    const VLIST* v = c ? c->UseVList(kCatListElements) : nullptr;
    if (!v || block < 0 || block >= v->clusters.count) return 0;
    return std::max(0, v->GetClusterNb(block, file));
}

// A finish type has article prices as soon as one of its choices has bit 0x80 in byte 40. That
// same bit makes CATALOG_ForEachPriceList visit a choice, so the two tests must stay alike.
int CATALOG_TypeHasArticlePrices(const CATALOG* c, int type) {
    const VLIST* groups = c ? c->UseVList(kCatListBlockFinishTypeChoices) : nullptr;
    const LIST* choices = c ? c->UseList(kCatListBlockChoices) : nullptr;
    if (!groups || !choices || type < 0 || type >= groups->clusters.count) return 0;
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    const int n = groups->GetClusterNb(type, file);
    for (int i = 0; i < n; ++i) {
        int16_t choice = -1;
        uint8_t flags = 0;
        if (groups->GetItemInCluster(&choice, type, i, file) &&
            choices->GetItemField(&flags, choice, 40, 1, file) && (flags & 0x80))
            return 1;
    }
    return 0;
}

namespace {

// Runs f on the price LIST inside item `rank` of a price-holding list, through an aligned copy.
int WithPriceList(CATALOG* c, int list, int rank, const std::function<int(LIST&)>& f) {
    // The price LIST lies inside a byte record at an offset that need not suit its alignment, so
    // it is copied out, handed to f and copied back. The size check keeps the copy within the
    // record.
    LIST* l = c->UseList(list);
    auto* rec = static_cast<uint8_t*>(l ? l->UseItem(rank) : nullptr);
    if (!rec || l->itemSize < kPriceListOffset + int(sizeof(LIST))) return 0;
    LIST prices;
    std::memcpy(static_cast<void*>(&prices), rec + kPriceListOffset, sizeof prices);
    const int ok = f(prices);
    // The header goes back even when f fails, because f may already have changed its count or
    // storage; the record would otherwise keep a stale header.
    std::memcpy(rec + kPriceListOffset, static_cast<const void*>(&prices), sizeof prices);
    return ok;
}

} // namespace

// Kind 0 visits the price lists of the models and of the model choices with bit 0x04 in byte 41;
// other kinds visit the choices of one finish type that hold prices. The walk stops with 0 at the
// first failure, and lists already handled keep their change. A type that does not exist means no
// lists and gives 1.
int CATALOG_ForEachPriceList(CATALOG* c, int kind, int type, const std::function<int(LIST&)>& f) {
    if (!c) return 0;
    if (kind == 0) {
        const LIST* models = c->UseList(kCatListModels);
        for (int m = 0; models && m < models->count; ++m)
            if (!WithPriceList(c, 24, m, f)) return 0;
        const LIST* choices = c->UseList(kCatListModelChoices);
        for (int m = 0; choices && m < choices->count; ++m) {
            const auto* rec = static_cast<const uint8_t*>(choices->UseItem(m));
            if ((rec[41] & 0x04) && !WithPriceList(c, 32, m, f)) return 0;
        }
        return 1;
    }
    const VLIST* groups = c->UseVList(kCatListBlockFinishTypeChoices);
    const LIST* choices = c->UseList(kCatListBlockChoices);
    if (!groups || !choices || type < 0 || type >= groups->clusters.count) return 1;
    const int n = groups->GetClusterNb(type, 0);
    for (int i = 0; i < n; ++i) {
        int16_t choice = -1;
        groups->GetItemInCluster(&choice, type, i, 0);
        const auto* rec = static_cast<const uint8_t*>(choices->UseItem(choice));
        if (rec && (rec[40] & 0x80) && !WithPriceList(c, 21, choice, f)) return 0;
    }
    return 1;
}

namespace {

// The cast to BLOCK holds only for records of exactly that size, so a list with another item size
// gives null, as does a rank out of range. The pointer leads into the list itself and should not
// be kept across a change of the list.
BLOCK* UseBlockRecord(const CATALOG* c, int n) {
    const LIST* l = c->UseList(kCatListBlocks);
    if (!l || l->itemSize != int(sizeof(BLOCK)) || n < 0 || n >= l->count) return nullptr;
    return static_cast<BLOCK*>(l->UseItem(n));
}

// Returns a copy that stays valid while lists move. For a missing record it is the default block,
// without finish types or model prices, so callers need no separate test.
BLOCK ReadBlock(const CATALOG* c, int n) {
    BLOCK b;
    const BLOCK* p = UseBlockRecord(c, n);
    if (p)
        std::memcpy(static_cast<void*>(&b), p, sizeof b);
    else
        b.Init();
    return b;
}

void WriteBlock(const CATALOG* c, int n, const BLOCK& b) {
    if (BLOCK* p = UseBlockRecord(c, n)) std::memcpy(static_cast<void*>(p), &b, sizeof b);
}

// The first finish type decides which option price rows a block uses; a negative value means it
// has none.
int FirstType(const BLOCK& b) {
    return b.finishTypes[0];
}

bool HasModelPrices(const BLOCK& b) {
    return (b.flags & BLOCKF_MODEL_PRICES) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Block services

int CATALOG::GetBlock(BLOCK* block, int32_t n, HFILE file) const {
    const LIST* l = UseList(kCatListBlocks);
    // GetItem writes a whole item into the caller's BLOCK, so the item size must match before it
    // is called.
    if (!block || !l || l->itemSize != int(sizeof(BLOCK)) || n < 0 || n >= l->count) return 0;
    if (!l->GetItem(block, n, file)) return 0;
    block->AdaptToVersion(version);
    return 1;
}

// Reads the block held in memory and lists its types through BLOCK::GetFinishTypes, whose rules
// for the list apply.
int CATALOG::GetBlockFinishTypes(int n, LIST* types) const {
    const BLOCK* b = static_cast<const BLOCK*>(UseBlock(n));
    if (!b) return 0;
    BLOCK copy;
    std::memcpy(static_cast<void*>(&copy), b, sizeof copy);
    return copy.GetFinishTypes(types);
}

// Copies the family's settings and finish types into the given record only; nothing is stored and
// no price rows move. To change a stored block use RefreshBlockFromFamily, which passes the result
// to D2042.
int CATALOG::ApplyFamily(BLOCK* block) const {
    if (!block) return 1;
    const LIST* families = UseList(kCatListFamilies);
    const uint8_t* family = block->family >= 0 && families && block->family < families->count
                                ? static_cast<const uint8_t*>(families->UseItem(block->family))
                                : nullptr;
    // Without a usable family record, or with one too short to hold byte 40, the block loses its
    // model pricing, its family flags and its finish types.
    if (!family || families->itemSize <= 40) {
        block->flags &= uint16_t(~(BLOCKF_MODEL_PRICES | BLOCKF_FAMILY_TYPES));
        block->flags0 &= uint16_t(~0x3E);
        block->flags3 &= uint16_t(~0x0004);
        for (int k = 0; k < 8; ++k)
            block->finishTypes[k] = block->fixedChoices[k] = -1;
        return 1;
    }
    const uint8_t f = family[40];
    // The family decides on model prices only for a block that is priced; otherwise the block's
    // own bit stays as it was.
    if (block->flags & BLOCKF_PRICED)
        block->flags = uint16_t((block->flags & ~BLOCKF_MODEL_PRICES) |
                                ((f & 0x01) ? BLOCKF_MODEL_PRICES : 0));
    block->flags =
        uint16_t((block->flags & ~BLOCKF_FAMILY_TYPES) | ((f & 0x7E) ? BLOCKF_FAMILY_TYPES : 0));
    // Family bits 1 to 5 are stored inverted in flags0, and bit 6 inverted in flags3. With f =
    // 0x06, bits 1 and 2 of flags0 are cleared, bits 3 to 5 are set, and bit 0x0004 of flags3 is
    // set.
    for (int bit = 1; bit <= 5; ++bit)
        block->flags0 =
            uint16_t((f & (1 << bit)) ? block->flags0 & ~(1 << bit) : block->flags0 | (1 << bit));
    block->flags3 = uint16_t((f & 0x40) ? block->flags3 & ~0x0004 : block->flags3 | 0x0004);
    int taken = 0;
    const VLIST* familyTypes = UseVList(kCatListFamilyFinishTypes);
    const LIST* types = UseList(kCatListBlockFinishTypes);
    const VLIST* groups = UseVList(kCatListBlockFinishTypeChoices);
    const LIST* choices = UseList(kCatListBlockChoices);
    const int n = familyTypes && block->family < familyTypes->clusters.count
                      ? familyTypes->GetClusterNb(block->family, 0)
                      : 0;
    // At most eight types are taken, in family order. Missing types and those with bit 0x10 in
    // byte 31 are skipped without leaving a gap, so entry 0 is the first accepted type, the one
    // FirstType prices by.
    for (int i = 0; i < n && taken < 8; ++i) {
        int16_t type = -1;
        familyTypes->GetItemInCluster(&type, block->family, i, 0);
        const auto* t = static_cast<const uint8_t*>(types->UseItem(type));
        if (!t || (t[31] & 0x10)) continue;
        int16_t fixed = -1;
        int16_t first = -1;
        // A type is tied to a choice only when its first choice has bit 0x10 in byte 41; otherwise
        // fixedChoices stays -1 at that place.
        if (groups && type < groups->clusters.count && groups->GetClusterNb(type, 0) > 0 &&
            groups->GetItemInCluster(&first, type, 0, 0)) {
            const auto* ch = static_cast<const uint8_t*>(choices->UseItem(first));
            if (ch && (ch[41] & 0x10)) fixed = first;
        }
        block->finishTypes[taken] = type;
        block->fixedChoices[taken] = fixed;
        ++taken;
    }
    for (; taken < 8; ++taken)
        block->finishTypes[taken] = block->fixedChoices[taken] = -1;
    return 1;
}

// Reads the block with its name and texts, applies the family to the copy and writes it through
// D2042, so price rows follow a change of type or pricing. The 0 for ask suppresses the price
// questions, and the unchanged drawing raises no decor question.
int CATALOG::RefreshBlockFromFamily(int n) {
    int32_t category = -1, rank = -1;
    if (!UseBlockRecord(this, n) || !ItemToClusterAndItem(kCatListBlocks, n, &category, &rank, 0))
        return 0;
    BLOCK b;
    uint8_t name[32] = {};
    LIST texts;
    texts.Create(64, 1);
    int ok = GetItemInCluster(9, &b, name, &texts, nullptr, category, rank);
    if (ok) {
        ApplyFamily(&b);
        ok = D2042(this, name, &b, &texts, category, rank, 0);
    }
    texts.Destroy();
    return ok;
}

namespace {

// The 3D drawing a primitive of list 36 calls, or -1.
int Called3D(const CATALOG* c, int rank) {
    const LIST* prims = c->UseList(kCatListPrimitives3D);
    const VLIST* points = c->UseVList(kCatListPrimitiveData3D);
    // Both lists are checked against the sizes of the structures before their items are cast.
    // Another layout, a packed primitive or one without points counts as calling nothing.
    if (!prims || !points || prims->itemSize != int(sizeof(PRIMITIVE)) ||
        points->items.itemSize != int(sizeof(VPOINT3D)))
        return -1;
    const auto* p = static_cast<const PRIMITIVE*>(prims->UseItem(rank));
    if (!p || p->IsPacked() || rank >= points->clusters.count) return -1;
    int32_t n = 0;
    auto* slots = static_cast<VPOINT3D*>(points->UseCluster(rank, &n));
    if (!slots || n <= 0) return -1;
    const int16_t* number = PRIMITIVE_Use3DShortPair(p, slots, n);
    return number ? ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(number), 0) : -1;
}

// Either of the two bits 0x0C is enough; a null primitive is not flagged.
bool Flagged(const PRIMITIVE* p) {
    return p && (p->flagsB & 0x0C);
}

// Whether a 3D drawing, or one it calls, holds a decor primitive; each drawing is looked at
// once, so a drawing that calls itself through others ends the walk.
bool Has3DDecor(const CATALOG* c, int drawing, std::set<int>& seen) {
    // The set is shared by the whole recursion. A drawing met again gives false, which loses
    // nothing: had its first visit found a decor primitive, the walk would have ended there with
    // true.
    const VLIST* v = c->UseVList(kCatListPrimitives3D);
    if (!v || drawing < 0 || drawing >= v->clusters.count || !seen.insert(drawing).second)
        return false;
    INDEX d{-1, 0};
    v->UseCluster(&d, drawing);
    for (int i = 0; i < d.count; ++i) {
        const int rank = d.first + i;
        if (Flagged(static_cast<const PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank))))
            return true;
        const int called = Called3D(c, rank);
        if (called >= 0 && Has3DDecor(c, called, seen)) return true;
    }
    return false;
}

// Looks at the drawing's own primitives only; unlike the 3D walk it follows no calls.
bool Has2DDecor(const CATALOG* c, int drawing) {
    const VLIST* v = c->UseVList(kGeometryListBase + 2);
    if (!v || drawing < 0 || drawing >= v->clusters.count) return false;
    INDEX d{-1, 0};
    v->UseCluster(&d, drawing);
    for (int i = 0; i < d.count; ++i)
        if (Flagged(static_cast<const PRIMITIVE*>(v->items.UseItem(d.first + i)))) return true;
    return false;
}

} // namespace

// The flag is a stored result of the drawings' content, so it goes stale when a drawing changes
// until this runs again. It is set or cleared each time, and the 2D drawing is looked at only when
// the 3D one has no decor.
int CATALOG::UpdateBlockDrawingFlag(int n) {
    BLOCK* p = UseBlockRecord(this, n);
    if (!p) return 0;
    BLOCK b = ReadBlock(this, n);
    std::set<int> seen;
    const bool decor = Has3DDecor(this, b.drawing3D, seen) || Has2DDecor(this, b.drawing2D);
    b.flags2 = uint16_t(decor ? b.flags2 | BLOCKF2_DECOR_PRIMITIVES
                              : b.flags2 & ~BLOCKF2_DECOR_PRIMITIVES);
    WriteBlock(this, n, b);
    return 1;
}

// The option price rows of a finish type follow the blocks' absolute order, so a base is the
// nearest earlier block's base plus its element count. If that block has base 12 and 5 elements,
// this one gets 17 and 5 is returned. Returns -1 when no earlier block has the type or the
// position is bad, and 0 when no article prices apply; the base is then 0.
int CATALOG::ComputeOptionPriceBase(BLOCK* block, int category, int rank) const {
    if (!block) return 0;
    block->optionPriceBase = 0;
    const int type = FirstType(*block);
    if (type < 0 || !CATALOG_TypeHasArticlePrices(this, type)) return 0;
    const VLIST* v = UseVList(kCatListBlocks);
    if (!v || category < 0 || category >= v->clusters.count || rank < 0) return -1;
    // The block's own position, or where it would go when it is not there yet.
    const int own =
        CATALOG_ClusterStart(v, category) + std::min(rank, v->GetClusterNb(category, 0));
    // The search runs back across category borders, because the rows are shared by the blocks of
    // the whole catalogue. It trusts the earlier block's stored base, so bases must be settled
    // from front to back.
    for (int i = own - 1; i >= 0; --i) {
        const BLOCK other = ReadBlock(this, i);
        if (FirstType(other) != type) continue;
        const int count = CATALOG_BlockElementCount(this, i);
        block->optionPriceBase = int16_t(other.optionPriceBase + count);
        return count;
    }
    return -1;
}

int CATALOG::SetAllBlocksFlag(int set) {
    const LIST* l = UseList(kCatListBlocks);
    for (int i = 0; l && i < l->count; ++i) {
        BLOCK b = ReadBlock(this, i);
        b.flags = uint16_t(set ? b.flags | BLOCKF_CATALOG_WIDE : b.flags & ~BLOCKF_CATALOG_WIDE);
        WriteBlock(this, i, b);
    }
    return 1;
}

int CATALOG::BlockHasHandedElements(int n) const {
    const VLIST* v = UseVList(kCatListElements);
    if (!v || n < 0 || n >= v->clusters.count) return 0;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    const int count = v->GetClusterNb(n, file);
    for (int i = 0; i < count; ++i) {
        uint16_t flags = 0;
        // Reads just the two flag bytes at offset 32 instead of the whole element; one left or
        // right element settles the answer.
        if (v->GetItemFieldInCluster(&flags, n, i, 32, 2, file) &&
            (flags & (ELEMF_LEFT | ELEMF_RIGHT)))
            return 1;
    }
    return 0;
}

// Answers 0 only for a block priced by model whose rows for this model are all kNoPrice, or which
// has no elements. A block that cannot be read or is not priced by model gives 1. With base 40 and
// three elements, rows 40, 41 and 42 are checked.
int CATALOG::BlockHasModelPrice(int block, int model, HFILE file) const {
    BLOCK b;
    if (!GetBlock(&b, block, file)) return 1;
    if ((b.flags & (BLOCKF_PRICED | BLOCKF_MODEL_PRICES)) != (BLOCKF_PRICED | BLOCKF_MODEL_PRICES))
        return 1;
    const int n = CATALOG_BlockElementCount(this, block, file);
    for (int i = 0; i < n; ++i)
        if (CATALOG_ModelRowPrice(this, model, b.modelPriceBase + i, file) != kNoPrice) return 1;
    return 0;
}

int CATALOG::GetFirstElementOfBlock(int n, ELEMENT* element) const {
    const VLIST* v = UseVList(kCatListElements);
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (!element || !v || n < 0 || n >= v->clusters.count || v->GetClusterNb(n, file) <= 0)
        return 0;
    return v->GetItemInCluster(element, n, 0, file);
}

// Finds the category by code, creating it if needed, appends a block and stores its script.
// Returns the absolute rank or -1. An on-demand catalogue is refused.
int CATALOG::AddScriptBlock(const char* categoryCode, const char* blockCode, const char* script) {
    if (!categoryCode || IsOnDemand()) return -1;
    const LIST* categories = UseList(kCatListCategories);
    int category = -1;
    for (int i = 0; i < categories->count && category < 0; ++i) {
        CATEGORY c;
        std::memcpy(static_cast<void*>(&c), categories->UseItem(i), sizeof c);
        if (c.HasCode(categoryCode)) category = i;
    }
    if (category < 0) {
        CATEGORY c;
        c.Init();
        c.SetCode(categoryCode);
        // A new category goes in front of the standard ones, which are taken to stand at the end:
        // with 10 categories, 3 of them standard, it gets rank 7.
        const int at = categories->count - GetStandardEntitiesNb(5, -1);
        if (!InsertItemInCluster(5, &c, 0, std::max(0, at))) return -1;
        category = std::max(0, at);
    }
    BLOCK b;
    b.Init();
    b.SetCode(blockCode);
    uint8_t name[32] = {};
    if (!AddItemInCluster(9, &b, name, nullptr, nullptr, category)) return -1;
    // AddItemInCluster appends, so the new block is the last of its category; its absolute rank is
    // needed because SetItemText addresses blocks that way.
    const int rank = UseVList(kCatListBlocks)->GetClusterNb(category, 0) - 1;
    const int global = CATALOG_BlockRank(this, category, rank);
    LSCHAR text;
    text.Create(256, 1);
    const int ok = text.AddString(script ? script : "") &&
                   SetItemText(&text, kCatListBlocks, global, kCellScript);
    text.Destroy();
    return ok ? global : -1;
}

int CATALOG::FillListCtrlCategories(HWND control) const {
    if (!control) return 0;
    const LIST* categories = UseList(kCatListCategories);
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    LIST shown;
    shown.Create(15, int(sizeof(CATEGORY)));
    int added = 0;
    if (GetListWithTranslation(kCatListCategories, &shown, file)) {
        LC27(control);
        for (int i = 0; i < shown.count && i < categories->count; ++i) {
            // The text shown comes from the translated record, while the '>' mark is tested on the
            // stored one, since a translation need not keep it.
            CATEGORY translated, stored;
            shown.GetItem(&translated, i, 0);
            if (!categories->GetItem(&stored, i, file)) continue;
            std::string text(translated.name, strnlen(translated.name, sizeof translated.name));
            // A translated name that begins with '@' hides the category. Each line is added with
            // the category's rank i, because hidden ones make line numbers and ranks differ.
            if (!text.empty() && text[0] == '@') continue;
            // The number after the line break must stay the one that CATALOG_GetItemDisplayHeight
            // returns for such names.
            if (stored.name[0] == '>') text += "\n" + std::to_string(700);
            if (LC34(control, text.c_str(), i, 0) >= 0) ++added;
        }
        if (added > 0) LC5(control, 0);
    }
    shown.Destroy();
    return added;
}

// ---------------------------------------------------------------------------------------
// Components and the constraint records that name them

int CATALOG_ComponentVisibleRank(const CATALOG* c, int block, int index) {
    // Counts the shown components before index, those without bit 0x0100 in the field at offset
    // 75; the size check of 77 covers that field. For shown, hidden, shown, index 2 gives 1 and
    // index 1 gives -1.
    const VLIST* v = c ? c->UseVList(kCatListComponents) : nullptr;
    if (!v || v->items.itemSize < 77 || block < 0 || block >= v->clusters.count || index < 0 ||
        index >= v->GetClusterNb(block, 0))
        return -1;
    int visible = 0;
    for (int i = 0; i <= index; ++i) {
        const auto* rec = static_cast<const uint8_t*>(v->UseItemInCluster(block, i));
        const bool shown = !(ItemGet<uint16_t>(rec, 75) & 0x0100);
        if (i == index) return shown ? visible : -1;
        if (shown) ++visible;
    }
    return -1;
}

namespace {

// A constraint record is 16 bytes: seven 16-bit entries at offsets 0 to 12 and a flag word at 14.
// An entry is the visible rank of a component plus 1, with either sign, and 0 is an empty place.
constexpr int kConstraintEntries = 7;

VLIST* Constraints(CATALOG* c, int block) {
    VLIST* v = c->UseVList(kCatListConstraints);
    if (!v || v->items.itemSize != 16 || block < 0 || block >= v->clusters.count) return nullptr;
    return v;
}

} // namespace

// Call this after the component is in the list, since its visible rank is looked up there. A
// hidden component has no number in the constraints, so nothing changes and the result is 1.
int CATALOG_ComponentInserted(CATALOG* c, int block, int index) {
    const int v = CATALOG_ComponentVisibleRank(c, block, index);
    VLIST* records = v >= 0 ? Constraints(c, block) : nullptr;
    if (!records) return 1;
    for (int r = 0; r < records->GetClusterNb(block, 0); ++r) {
        auto* rec = static_cast<uint8_t*>(records->UseItemInCluster(block, r));
        for (int k = 0; k < kConstraintEntries; ++k) {
            const int e = ItemGet<int16_t>(rec, 2 * k);
            // Entries from the new component's number on move one away from zero and keep their
            // sign. For a component inserted at visible rank 1, the entries 1, 2, -3 become 1, 3,
            // -4.
            if (e >= v + 1)
                ItemPut<int16_t>(rec, 2 * k, int16_t(e + 1));
            else if (e <= -(v + 1))
                ItemPut<int16_t>(rec, 2 * k, int16_t(e - 1));
        }
    }
    return 1;
}

// Call this before the component is removed, while its visible rank can still be found. The
// constraints then name the components as they will stand after the removal.
int CATALOG_ComponentRemoving(CATALOG* c, int block, int index) {
    const int visible = CATALOG_ComponentVisibleRank(c, block, index);
    VLIST* records = visible >= 0 ? Constraints(c, block) : nullptr;
    if (!records) return 1;
    const int w = visible + 1;
    int ok = 1;
    // Runs from the last record to the first, so that removing one does not shift those still to
    // be visited.
    for (int r = records->GetClusterNb(block, 0) - 1; r >= 0; --r) {
        auto* rec = static_cast<uint8_t*>(records->UseItemInCluster(block, r));
        // A record whose low four flag bits are 2 depends on its first entry: when that names the
        // component, the whole record goes instead of the entry alone.
        const bool force = (ItemGet<uint16_t>(rec, 14) & 0x0F) == 2;
        const int first = ItemGet<int16_t>(rec, 0);
        if (force && (first == w || first == -w)) {
            ok &= records->RemoveItemsInCluster(block, r, 1);
            continue;
        }
        int16_t entries[kConstraintEntries];
        int kept = 0;
        for (int k = 0; k < kConstraintEntries; ++k) {
            const int e = ItemGet<int16_t>(rec, 2 * k);
            if (e == w || e == -w) continue;
            // Entries beyond the removed number move one towards zero, the rest close up and the
            // tail is filled with 0. Removing number 2 from 1, 2, -3, 0 leaves 1, -2, 0, 0.
            entries[kept++] = int16_t(e > w ? e - 1 : e < -w ? e + 1 : e);
        }
        for (int k = 0; k < kConstraintEntries; ++k)
            ItemPut<int16_t>(rec, 2 * k, k < kept ? entries[k] : int16_t(0));
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Flat editing of blocks

int D2041(CATALOG* c, const void* name, const BLOCK* block, const LIST* texts, int category,
          int rank) {
    if (!c || !block || (category & 0x8000)) return 0;
    return c->InsertItemInCluster(9, block, name, texts, nullptr, category, rank);
}

namespace {

// Asks an OK/Cancel question; 1 for OK.
int Confirm(int textId, const char* argument) {
    return MSG_OkCancel(0, 215, nullptr, UINT(textId), argument) == orvex::kIdOk ? 1 : 0;
}

// Every element of a block forgets the finish choice it was made for.
void DropChoiceLinks(CATALOG* c, int block) {
    // The flag and the choice rank at offset 44 are reset together: the choice belongs to the
    // former finish type and would mean nothing under the new one.
    VLIST* v = c->UseVList(kCatListElements);
    const int n = CATALOG_BlockElementCount(c, block);
    for (int i = 0; i < n; ++i) {
        auto* e = static_cast<uint8_t*>(v->UseItemInCluster(block, i));
        if (!e) continue;
        ItemPut<uint16_t>(e, 32, uint16_t(ItemGet<uint16_t>(e, 32) & ~ELEMF_FOR_CHOICE));
        ItemPut<int16_t>(e, 44, -1);
    }
}

} // namespace

// Replaces a block and keeps the lists that depend on it in step: decors, model price rows, option
// price rows and element links. The questions come before the first change, so Cancel returns 0
// with the catalogue untouched. A failure in a later step gives 0 but does not stop or undo the
// others.
int D2042(CATALOG* c, const void* name, const BLOCK* block, const LIST* texts, int category,
          int rank, int ask) {
    if (!c || (category & 0x8000)) return 0;
    const int n = CATALOG_BlockRank(c, category, rank);
    if (n < 0) return 0;
    const BLOCK old = ReadBlock(c, n);
    // Without a block only the name and texts are written, together with the record already
    // stored.
    if (!block) return c->PutItemInCluster(9, &old, name, texts, nullptr, category, rank);
    BLOCK fresh;
    std::memcpy(static_cast<void*>(&fresh), block, sizeof fresh);
    // The price bases are positions in the price lists, so the caller's values are ignored and the
    // stored ones carried over until the rows have been changed.
    fresh.modelPriceBase = old.modelPriceBase;
    fresh.optionPriceBase = old.optionPriceBase;
    const int elements = CATALOG_BlockElementCount(c, n);
    const VLIST* decors = c->UseVList(kCatListBlockDecors);
    const bool hasDecors = decors && n < decors->clusters.count && decors->GetClusterNb(n, 0) > 0;
    const bool drawingChanged = old.drawing3D != fresh.drawing3D;
    const bool typeChanged = FirstType(old) != FirstType(fresh);
    const bool oldTypePrices =
        FirstType(old) >= 0 && CATALOG_TypeHasArticlePrices(c, FirstType(old));
    // Decors belong to the 3D drawing they were made for, so a change of drawing drops them. This
    // question does not depend on ask, unlike the two about prices.
    if (drawingChanged && hasDecors) {
        char blockName[40] = {};
        c->GetItemName(blockName, kCatListBlocks, n, 1, 0, 32);
        if (!Confirm(710, blockName)) return 0;
    }
    if ((old.flags & BLOCKF_PRICED) && elements > 0 && ask) {
        if (HasModelPrices(old) && !HasModelPrices(fresh)) {
            if (!Confirm(711, nullptr)) return 0;
        } else if (typeChanged && oldTypePrices) {
            if (!Confirm(712, nullptr)) return 0;
        }
    }
    int ok = 1;
    if (drawingChanged && hasDecors) c->UseVList(kCatListBlockDecors)->ClearCluster(n);
    // Model price rows are removed or inserted at the old base, one for each element, when the
    // block leaves or enters pricing by model. This is why a block without model prices must still
    // carry a correct base.
    if (HasModelPrices(old) && !HasModelPrices(fresh)) {
        ok &= c->RemoveModelPriceItems(n, old.modelPriceBase, elements);
    } else if (!HasModelPrices(old) && HasModelPrices(fresh)) {
        if (!c->InsertModelPriceItems(n, old.modelPriceBase, elements)) ok = 0;
    }
    // The model bases of the later blocks moved with the rows: take this block's back.
    fresh.modelPriceBase = ReadBlock(c, n).modelPriceBase;
    // The old type's rows go at the old base first. Only then is the new base computed from the
    // earlier blocks of the new type and the rows inserted there; a type without article prices
    // gets base 0.
    if (typeChanged) {
        if (oldTypePrices)
            ok &= c->RemoveOptionPriceItems(FirstType(old), n, old.optionPriceBase, elements);
        if (FirstType(fresh) >= 0 && CATALOG_TypeHasArticlePrices(c, FirstType(fresh))) {
            c->ComputeOptionPriceBase(&fresh, category, rank);
            if (!c->InsertOptionPriceItems(FirstType(fresh), n, fresh.optionPriceBase, elements))
                ok = 0;
        } else {
            fresh.optionPriceBase = 0;
        }
        DropChoiceLinks(c, n);
    }
    // The record is written last, when its bases have their final values.
    if (!c->PutItemInCluster(9, &fresh, name, texts, nullptr, category, rank)) ok = 0;
    return ok;
}

int D2043(CATALOG* c, void* name, BLOCK* block, LIST* texts, int category, int rank) {
    if (!c || !block || (category & 0x8000)) return 0;
    return c->GetItemInCluster(9, block, name, texts, nullptr, category, rank);
}

int D2044(CATALOG* c, int category, int rank) {
    if (!c || (category & 0x8000)) return 0;
    return c->RemoveItemsInCluster(9, category, rank, 1);
}

int D2024(CATALOG* c, int category) {
    if (!c || (category & 0x8000)) return 0;
    // A category is an item of cluster 0 in list 5, so its rank serves as the item position there.
    return c->RemoveItemsInCluster(5, 0, category, 1);
}

namespace {

// Where a (category, rank) reference to a block goes when block (c, d) moves before position
// u of category e (u counted before the move).
void MapBlockReference(int c, int d, int e, int u, int16_t* category, int16_t* rank) {
    // The moved block takes the new position; others lose one place when it left in front of them
    // and gain one when it arrived in front of them or at their rank. Both tests use the old rank
    // r.
    const int cat = *category, r = *rank;
    if (cat == c && r == d) {
        *category = int16_t(e);
        // Within its own category a block moved down lands one place before u.
        *rank = int16_t(c == e && u > d ? u - 1 : u);
        return;
    }
    int out = r;
    // Inside one category the two shifts cancel for ranks beyond both positions. Moving rank 1
    // before 4 turns 2 into 1 and 3 into 2, while 5 stays.
    if (cat == c && r > d && !(cat == e && r >= u)) --out;
    if (cat == e && r >= u && !(cat == c && r > d)) ++out;
    *rank = int16_t(out);
}

// Points straight into a list's record, so it holds only while that list neither moves nor changes
// its size.
struct FieldPair {
    uint8_t* record;
    int categoryAt;
    int rankAt;
};

} // namespace

// Moves a block before position toRank of a category, counted before the move; toRank may equal
// the number of blocks there, meaning the end. The cluster lists and price rows move first, with
// an undo for the moves made, then references and bases are rewritten.
int D2045(CATALOG* c, int fromCategory, int fromRank, int toCategory, int toRank) {
    if (!c || c->IsOnDemand() || (fromCategory & 0x8000) || (toCategory & 0x8000)) return 0;
    VLIST* blocks = c->UseVList(kCatListBlocks);
    VLIST* names = c->UseVList(kCatListBlockNames);
    if (!blocks || !names) return 0;
    const int src = CATALOG_BlockRank(c, fromCategory, fromRank);
    if (src < 0 || toCategory < 0 || toCategory >= blocks->clusters.count || toRank < 0 ||
        toRank > blocks->GetClusterNb(toCategory, 0))
        return 0;
    const int dst = CATALOG_ClusterStart(blocks, toCategory) + toRank;
    // Before itself or before its next neighbour, the block already stands where it is wanted.
    if (fromCategory == toCategory && (toRank == fromRank || toRank == fromRank + 1)) return 1;
    const BLOCK source = ReadBlock(c, src);
    const int w = CATALOG_BlockElementCount(c, src);
    const int type = FirstType(source);
    const bool byModel = HasModelPrices(source);
    const bool byOption = type >= 0 && CATALOG_TypeHasArticlePrices(c, type);

    // The new price bases, kept aside until every move has succeeded.
    std::vector<std::pair<int, BLOCK>> bases;
    // Model rows lie in block order, so the moved block and those it passes trade places. Moving a
    // block of 3 elements and base 10 up past blocks with 4 and 2 elements and bases 4 and 8 gives
    // it base 4, and theirs become 7 and 11.
    int newModel = source.modelPriceBase, newOption = source.optionPriceBase;
    const bool up = dst < src;
    const int lo = up ? dst : src + 1, hi = up ? src : dst;
    const int sign = up ? 1 : -1;
    for (int i = lo; i < hi; ++i) {
        BLOCK b = ReadBlock(c, i);
        const int count = CATALOG_BlockElementCount(c, i);
        // The model base shifts for a passed block even when it has no model prices, because D2042
        // inserts rows at that base when such pricing is switched on.
        if (byModel) b.modelPriceBase = int16_t(b.modelPriceBase + sign * w);
        if (HasModelPrices(b)) newModel -= sign * count;
        // Option bases concern only blocks with the same first finish type; other types have rows
        // of their own.
        if (byOption && FirstType(b) == type) {
            b.optionPriceBase = int16_t(b.optionPriceBase + sign * w);
            newOption -= sign * count;
        }
        bases.push_back({i, b});
    }

    // Every move is undone in reverse when a later one fails.
    std::vector<std::function<void()>> undo;
    auto fail = [&] {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
        return 0;
    };
    const int finalPos = fromCategory == toCategory && toRank > fromRank ? toRank - 1 : toRank;
    // The records and the names are separate lists with the same clusters, so both make the same
    // move.
    for (VLIST* v : {blocks, names}) {
        if (!v->MoveItemToCluster(fromCategory, fromRank, toCategory, toRank)) return fail();
        undo.push_back([=] {
            // The target rank counts the block as still in place. When it moved up within its
            // category, going back needs one more: a block moved from 4 to 1 returns with target 5
            // and lands on 4.
            const int back =
                fromCategory == toCategory && fromRank > finalPos ? fromRank + 1 : fromRank;
            v->MoveItemToCluster(toCategory, finalPos, fromCategory, back);
        });
    }
    const int finalRank = dst > src ? dst - 1 : dst;
    // These lists hold one cluster for each block in absolute order. One with another number of
    // clusters is not in step with the blocks and is left alone.
    for (int list : {11, 13, 15, 17, 48}) {
        VLIST* v = c->UseVList(list);
        if (!v || v->clusters.count != blocks->items.count) continue;
        if (!v->MoveCluster(src, dst)) return fail();
        undo.push_back([=] { v->MoveCluster(finalRank, src > finalRank ? src + 1 : src); });
    }
    if (w > 0) {
        auto moveRows = [&](int kind, int from, int to) {
            // MoveItems also takes a target counted before the move, while to is the final
            // position. Moving 3 rows from 4 to a final 9 therefore needs target 12.
            const int before = up ? to : to + w;
            std::vector<std::function<void()>> done;
            const int ok = CATALOG_ForEachPriceList(c, kind, type, [&](LIST& rows) {
                if (from + w > rows.count) return 1; // a list not brought to length yet
                if (!rows.MoveItems(from, before, w)) return 0;
                return 1;
            });
            if (ok)
                undo.push_back([=] {
                    CATALOG_ForEachPriceList(c, kind, type, [&](LIST& rows) {
                        if (to + w > rows.count) return 1;
                        return rows.MoveItems(to, up ? from + w : from, w);
                    });
                });
            return ok;
        };
        // Rows move only when the base changes; passing blocks without rows in these lists leaves
        // them in place.
        if (byModel && newModel != source.modelPriceBase &&
            !moveRows(0, source.modelPriceBase, newModel))
            return fail();
        if (byOption && newOption != source.optionPriceBase &&
            !moveRows(1, source.optionPriceBase, newOption))
            return fail();
    }

    // Every move succeeded: the references to blocks (element links, components calling a
    // block by category and rank) and the price bases follow. The records are found only now,
    // since the moves of the clusters moved them.
    std::vector<FieldPair> fields;
    for (int holder : {15, 17}) {
        LIST* h = c->UseList(holder);
        const int categoryAt = holder == 15 ? 46 : kComponentCategoryOffset;
        for (int i = 0; h && h->itemSize >= categoryAt + 4 && i < h->count; ++i) {
            auto* rec = static_cast<uint8_t*>(h->UseItem(i));
            // In an element the category and rank at offsets 46 and 48 are a block reference only
            // when the link flag is set; a negative category means no reference in either list.
            if (holder == 15 && !(ItemGet<uint16_t>(rec, 32) & ELEMF_LINK)) continue;
            if (ItemGet<int16_t>(rec, categoryAt) >= 0)
                fields.push_back({rec, categoryAt, categoryAt + 2});
        }
    }
    for (const FieldPair& f : fields) {
        int16_t category = ItemGet<int16_t>(f.record, f.categoryAt);
        int16_t rank = ItemGet<int16_t>(f.record, f.rankAt);
        MapBlockReference(fromCategory, fromRank, toCategory, toRank, &category, &rank);
        ItemPut<int16_t>(f.record, f.categoryAt, category);
        ItemPut<int16_t>(f.record, f.rankAt, rank);
    }
    for (auto& [i, b] : bases) {
        // Blocks passed over shift by one place in the global order.
        const int now = up ? i + 1 : i - 1;
        // The record is read again at its new rank and only its two bases are replaced, so the
        // rest stays as stored.
        BLOCK stored = ReadBlock(c, now);
        stored.modelPriceBase = b.modelPriceBase;
        stored.optionPriceBase = b.optionPriceBase;
        WriteBlock(c, now, stored);
    }
    BLOCK moved = ReadBlock(c, finalRank);
    moved.modelPriceBase = int16_t(newModel);
    moved.optionPriceBase = int16_t(newOption);
    WriteBlock(c, finalRank, moved);
    return 1;
}

// Moves a category by inserting a copy before position to, moving its blocks across one at a time,
// and removing the emptied original. D2045 thereby keeps block references and price bases right
// throughout.
int CTMCA1(CATALOG* c, int from, int to) {
    if (!c || c->IsOnDemand() || (from & 0x8000) || (to & 0x8000)) return 0;
    LIST* categories = c->UseList(kCatListCategories);
    if (from < 0 || from >= categories->count || to < 0 || to > categories->count) return 0;
    CATEGORY record;
    std::memcpy(static_cast<void*>(&record), categories->UseItem(from), sizeof record);
    if (!c->InsertItemInCluster(5, &record, 0, to)) return 0;
    // A copy inserted at or before the original pushes it down by one: from 3 to 1, the copy
    // stands at 1 and the original at 4.
    const int source = to <= from ? from + 1 : from;
    const int target = to;
    const int n = c->UseVList(kCatListBlocks)->GetClusterNb(source, 0);
    int moved = 0;
    // The source shrinks with each move, so its first block is taken each time, and the growing
    // target rank keeps the order.
    for (; moved < n; ++moved)
        if (!D2045(c, source, 0, target, moved)) break;
    // Going back, the last block moved returns first, to the front of the source, which restores
    // the order: 2, 1, 0 put in front one by one give 0, 1, 2.
    if (moved < n) {
        // The blocks already moved go back, and the new category with them.
        for (int i = moved - 1; i >= 0; --i)
            D2045(c, target, i, source, 0);
        c->RemoveItemsInCluster(5, 0, target, 1);
        return 0;
    }
    return D2024(c, source);
}

// ---------------------------------------------------------------------------------------
// Display name and display height of an item in the catalogue lists

std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank,
                                       int translate) {
    char name[160] = {};
    if (!catalogue) return std::string();
    catalogue->GetItemName(name, list, rank, translate, 0, sizeof name);
    // The name is shown up to its first '@', so one that begins with it comes out empty.
    if (char* at = std::strchr(name, '@')) *at = 0;
    return name;
}

// The height number that the catalogue's list controls give an item's line: 700 for an item
// whose stored (untranslated) name begins with '>', as the category list shows it, else 0.
int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank) {
    if (!catalogue) return 0;
    // The name is fetched untranslated, through the file handle when the catalogue is on demand.
    // The buffer starts zeroed, so a name left unwritten gives 0.
    char name[160] = {};
    const HFILE file = catalogue->IsOnDemand() ? catalogue->fileHandle : 0;
    catalogue->GetItemName(name, list, rank, 0, file, sizeof name);
    return name[0] == '>' ? 700 : 0;
}
