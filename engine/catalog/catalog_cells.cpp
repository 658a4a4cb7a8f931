// Typed table cells: every field of every list has a type code, and the type decides how the
// field reads as text and how a text is written into it: units, bits, prices, ranks shown from
// 1, and the side effects a change has on other lists. The table views and the catalogue
// editor go through these two operations only.
#include "engine/catalog/catalog_cells.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/resource_strings.h"
#include "engine/base/text_trim.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_finish.h"
#include "engine/catalog/catalog_flat.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_tables.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/text_encoding.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Size of the local buffers that hold one item. ReadCell and WriteCell refuse a list whose items
// are larger, and WriteFlagThroughItems relies on that refusal when it copies itemSize bytes into
// its own buffer. FormatItemsList leaves the measures of such items empty instead.
constexpr int kMaxItem = 512;

using orvex::Trim;

// A whole signed decimal integer; blanks around allowed.
bool ParseInt(const char* text, long* value) {
    const std::string s = Trim(text);
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The parse must end on the terminating NUL, so "12a" and "3.5" are refused. On refusal *value
    // keeps what the caller put in it.
    if (!end || *end) return false;
    *value = v;
    return true;
}

// A whole number within [low, high]: values a field cannot hold are refused, not wrapped.
bool ParseIntIn(const char* text, long low, long high, long* value) {
    long v = 0;
    // Both bounds belong to the range, and *value is written just when the number passes.
    if (!ParseInt(text, &v) || v < low || v > high) return false;
    *value = v;
    return true;
}

// Stops at the first NUL or at the width, whichever comes first, so a field filled to its last
// byte without a terminator still reads whole.
std::string FieldChars(const uint8_t* p, int width) {
    size_t n = 0;
    while (n < size_t(width) && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies a text into a fixed field, cut so that a terminating NUL fits, the rest zeroed.
void PutChars(uint8_t* p, int width, const std::string& text, bool terminated = true) {
    // The whole field is cleared first, so nothing of a longer earlier text stays behind a shorter
    // one.
    std::memset(p, 0, size_t(width));
    // A terminated field of width 10 takes 9 characters, an unterminated one takes all 10. Longer
    // texts are cut without an error.
    const size_t room = terminated ? size_t(width > 0 ? width - 1 : 0) : size_t(width);
    std::memcpy(p, text.data(), std::min(text.size(), room));
}

std::string Number(double value, int decimals) {
    char text[kDb0TextMax];
    DB0(value, text, decimals);
    return text;
}

// Prices are held as whole hundredths: 12550 is formatted as the value 125.5.
std::string Hundredths(int32_t value) {
    return Number(value / 100.0, 3);
}

// A catalogue whose unit rank names no unit falls back to the first unit. Even that may be
// missing, which is why Measure and ParseMeasure test the result.
const MEASUREUNIT* UnitOf(const CATALOG* c) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(c->unitRank);
    return u ? u : MEASUREUNIT_UseFromRank(0);
}

// With no unit at all the text is empty rather than a raw number of steps.
std::string Measure(const CATALOG* c, int32_t steps) {
    char text[64] = {};
    if (const MEASUREUNIT* u = UnitOf(c)) u->ValueToText(steps, text);
    return text;
}

// A length into a 16-bit field; unsigned fields take up to 65535.
bool ParseMeasure(const CATALOG* c, const char* text, int16_t* value, bool isUnsigned = false) {
    const MEASUREUNIT* u = UnitOf(c);
    int32_t v = 0;
    if (!u || !u->ValueFromText(text ? text : "", &v, 0, 0, HWND(0))) return false;
    // An unsigned length above 32767 keeps its bits in the signed field: 40000 is stored as
    // -25536, and ReadUnsignedMeasure turns it back into 40000. Fields read with ReadSignedMeasure
    // must therefore be parsed with isUnsigned false.
    if (v < (isUnsigned ? 0 : INT16_MIN) || v > (isUnsigned ? UINT16_MAX : INT16_MAX)) return false;
    *value = int16_t(v);
    return true;
}

// Element codes are packed behind the reference; both are rewritten together.
void PackElement(uint8_t* e, const std::string& reference, const std::string& code) {
    // Bytes 0 to 31 hold the reference, a NUL and the code, and six more bytes at the spill offset
    // take the end of a code that does not fit. Both areas are cleared first so that no part of an
    // earlier code survives.
    std::memset(e, 0, 32);
    std::memset(e + kElementCodeSpillOffset, 0, 6);
    const size_t a = std::min<size_t>(reference.size(), 31);
    std::memcpy(e, reference.data(), a);
    const std::string c = code.substr(0, 31);
    // A reference of up to 15 characters leaves the code at the fixed offset 16, where it may fill
    // all 16 bytes up to 31 without a terminator.
    if (a <= 15) {
        std::memcpy(e + 16, c.data(), std::min<size_t>(c.size(), 16));
    } else if (c.size() + a + 1 < 32) {
        // A longer reference pushes the code to just after its NUL. The strict comparison leaves
        // at least one zero byte behind the code.
        std::memcpy(e + a + 1, c.data(), c.size());
    } else {
        // What remains of the 32 bytes takes the head of the code and the spill takes up to six
        // more characters. With a reference of 20 and a code of 14, 11 characters go to bytes 21
        // to 31 and 3 to the spill. With a reference of 31 the head is empty and the code keeps
        // six characters.
        const size_t head = std::min(c.size(), 31 - a);
        std::memcpy(e + a + 1, c.data(), head);
        std::memcpy(e + kElementCodeSpillOffset, c.data() + head,
                    std::min<size_t>(c.size() - head, 6));
    }
}

// Reads the code out of the packed form. Callers that change the reference must take it before
// PackElement, which clears the bytes it is read from.
std::string ElementCode(const uint8_t* e) {
    char code[64] = {};
    CATALOG_ElementCode(e, code);
    return code;
}

// An address made absolute, with the field of the type in the list (or its parallel list).
struct Cell {
    int list = -1;  // the list that holds the field
    int asked = -1; // the list the caller named
    // Absolute rank, the same in both lists. It stays -1 until an address resolves, which
    // SetCellText tests before it looks at the changed item.
    int rank = -1;
    CATFIELD field{};
};

// Resolves the address to an absolute rank first and then looks for the field, so a bad address
// and an unknown type both fail. The field's offset may still be negative on success; ReadCell and
// WriteCell deal with that case.
bool Locate(const CATALOG* c, int list, int type, int cluster, int item, Cell* out) {
    const LIST* l = c->UseList(list);
    if (!l) return false;
    int32_t cl = cluster, it = item;
    // NormaliseAddress rewrites the address through its pointers, hence the local copies.
    if (!c->NormaliseAddress(list, &cl, &it)) return false;
    const int rank = CATALOG::IsClusteredList(list) ? c->ClusterAndItemToItem(list, cl, it) : it;
    if (rank < 0 || rank >= l->count) return false;
    out->asked = list;
    out->rank = rank;
    out->list = list;
    const CATFIELD* f = CATALOG::FindField(list, type);
    // Blocks and textures keep part of their fields in a parallel list that shares their ranks. It
    // is consulted when the list itself lacks the type, and out->list then names the parallel list
    // while out->asked keeps the caller's.
    if (!f && list == kCatListBlocks) {
        f = CATALOG::FindField(kCatListBlockNames, type);
        out->list = kCatListBlockNames;
    }
    if (!f && list == kCatListTextures) {
        f = CATALOG::FindField(kCatListRenderMaterials, type);
        out->list = kCatListRenderMaterials;
    }
    if (!f) return false;
    if (out->list != list) {
        const LIST* parallel = c->UseList(out->list);
        // The parallel list may be absent or shorter, so the rank checked against the first list
        // is checked again here.
        if (!parallel || rank >= parallel->count) return false;
    }
    out->field = *f;
    return true;
}

// The element's block (absolute rank), -1.
int BlockOf(const CATALOG* c, int element) {
    // Elements are clustered by block, so the number of the cluster that holds an element is the
    // rank of its block.
    return c->GetClusterRankOfItem(kCatListElements, element);
}

// An element without a block and a block that cannot be read both count as unpriced.
bool BlockPriced(const CATALOG* c, int block) {
    uint8_t b[128];
    return block >= 0 &&
           c->GetItemInList(kCatListBlocks, b, -1, block, c->IsOnDemand() ? c->fileHandle : 0) &&
           (ItemGet<uint16_t>(b, 3) & BLOCKF_PRICED);
}

// The 32-bit amount is split into its low half at 13 and its high half at 21. For 70000 the halves
// are 4464 and 1. The casts through uint16_t keep a low half above 32767 from spreading its sign
// over the high one.
int32_t EcoPrice(const uint8_t* b) {
    return int32_t((uint32_t(uint16_t(ItemGet<int16_t>(b, 21))) << 16) |
                   uint16_t(ItemGet<int16_t>(b, 13)));
}

// Writes the two halves where EcoPrice reads them and leaves the bytes between them alone.
void SetEcoPrice(uint8_t* b, int32_t value) {
    ItemPut<int16_t>(b, 13, int16_t(value & 0xFFFF));
    ItemPut<int16_t>(b, 21, int16_t(value >> 16));
}

// The block choices a block finish type offers, in their order (ranks in list 21).
std::vector<int> ChoicesOfType(const CATALOG* c, int type) {
    // ReadFinishChoice and WriteFinishChoice count positions from 1 in this vector, so its order
    // must stay that of the cluster. A type of -1, or one past the index, offers nothing.
    std::vector<int> out;
    const VLIST* v = c->UseVList(kCatListBlockFinishTypeChoices);
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    if (!v || type < 0 || type >= v->clusters.count) return out;
    const int n = v->GetClusterNb(type, file);
    for (int i = 0; i < n; ++i) {
        int16_t value;
        if (v->GetItemInCluster(&value, type, i, file)) out.push_back(value);
    }
    return out;
}

// A texture field as the unflat form shows it: built-in textures follow the catalogue's own,
// and the ranks count only the user textures.
int TextureToCell(const CATALOG* c, int16_t stored) {
    // Take 50 textures of which 12 are the user's. A stored rank of 45 becomes 7 and shows as 8,
    // while the built-in texture at position 2 becomes 52, then 14, and shows as 15, behind the 12
    // user textures. In flat form just the step of one applies.
    int v = stored;
    if (c->IsUnflatForm()) {
        const int count = c->UseList(kCatListTextures)->count;
        if (v >= kBuiltinTextureBase) {
            for (int i = 0; i < kBuiltinTextureCount; ++i)
                if (CATALOG_BuiltinTextureCode(i) == v - kBuiltinTextureBase) v = count + i;
        }
        // -1 means no texture and must not be shifted, so that it shows as 0.
        if (v != -1) v += c->GetUserItemsNb(kCatListTextures, -1) - count;
    }
    return v + 1;
}

int16_t TextureFromCell(const CATALOG* c, long cell) {
    // Undoes TextureToCell. With the same 50 textures and 12 of the user's, cell 15 gives 14, then
    // 52, which is built-in position 2 and is stored as the built-in base plus its code. Cell 8
    // goes back to rank 45, and cell 0 to -1.
    long v = cell - 1;
    if (c->IsUnflatForm() && v != -1) {
        const int count = c->UseList(kCatListTextures)->count;
        v -= c->GetUserItemsNb(kCatListTextures, -1) - count;
        if (v >= count && v - count < kBuiltinTextureCount)
            v = kBuiltinTextureBase + CATALOG_BuiltinTextureCode(int(v - count));
    }
    return int16_t(v);
}

// In flat form these lists have no clusters of their own, and the list returned here holds the
// ranks that make up each group. Other lists give -1, so callers check HasIndexLists before they
// use the result.
int IndexListOf(int list) {
    switch (list) {
    case kCatListBlockFinishTypes:
        return kCatListFamilyFinishTypes;
    case kCatListBlockChoices:
        return kCatListBlockFinishTypeChoices;
    case kCatListModelFinishTypes:
        return kCatListModelFinishTypeRanks;
    case kCatListModelChoices:
        return kCatListModelFinishTypeChoices;
    default:
        return -1;
    }
}

// The model owning a model finish type, the family owning a block finish type.
int OwnerOf(const CATALOG* c, int typeList, int type) {
    // A choice that belongs to no type hands on a negative type. Passing -1 along lets NameOf end
    // the chain with an empty name.
    if (type < 0) return -1;
    return c->GetClusterRankOfItem(typeList, type);
}

std::string DisplayName(const CATALOG* c, int list, int rank) {
    char name[160] = {};
    if (rank < 0 ||
        !c->GetItemName(name, list, rank, 1, c->IsOnDemand() ? c->fileHandle : 0, sizeof name))
        return std::string();
    // What follows the first '@' is not for display: "Front@2" shows as "Front". NameOf keeps the
    // whole name.
    if (char* at = std::strchr(name, '@')) *at = 0;
    return name;
}

std::string NameOf(const CATALOG* c, int list, int rank) {
    char name[160] = {};
    if (rank >= 0)
        c->GetItemName(name, list, rank, 0, c->IsOnDemand() ? c->fileHandle : 0, sizeof name);
    return name;
}

// Lists grouped through index lists are counted by group, the others by cluster. SetChildCount
// calls this again after each step to see whether the step took effect.
int GroupCount(const CATALOG* c, int list, int rank) {
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    const int child = CATALOG_ChildCountList(list);
    if (child < 0) return 0;
    if (CATALOG::HasIndexLists(child)) return c->GetGroupSize(child, rank, file);
    return c->GetClusterSize(child, rank, file);
}

// ---------------------------------------------------------------------------------------
// One cell, located and held in memory: what a cell form reads from and writes into.

// The item read as a copy (from the file for a catalogue read on demand).
struct CellRead {
    const CATALOG* c;
    int list; // as the caller named it
    int type;
    // Absolute rank in the list, never a position inside a cluster.
    int rank;
    HFILE file;
    // Points into the local buffer of ReadCell, so it is valid for the duration of the reader's
    // call.
    const uint8_t* rec;
    int at; // the field's offset and width in rec
    // 0 marks a flag that shares its word with others. The flag readers and writers treat any
    // other width as a plain field.
    int width;
    const uint8_t* p; // rec + at
    // The offset counts from the start of the record, not from the field, so a reader can fetch
    // neighbouring values.
    int16_t I16(int o) const { return ItemGet<int16_t>(rec, o); }
};

// The item in place in its list.
struct CellWrite {
    CATALOG* c;
    int list;
    int type;
    int rank;
    const Cell& cell;
    LIST* l; // the list that holds the field
    // Points straight into the list's storage. A write through it changes the catalogue at once,
    // and a writer that fails in a later step does not take it back.
    uint8_t* rec;
    int at;
    int width;
    uint8_t* p;
    bool on; // a flag text: empty is 0, anything else 1
};

using CellReader = int (*)(const CellRead&, std::string*);
using CellWriter = int (*)(CellWrite&, const char*);

// Where an element's cell lives when the element has no field of its type.
enum ElementCellHome : uint8_t {
    kHomeNone = 0,
    kHomeBlock,    // the block's cell of the same type
    kHomeCategory, // the name of the block's category
    kHomeBlockName,
    kHomeFamily, // the name of the block's family
};

// One row of the table of cell types: the kind the rest of the catalogue sees, how a cell of
// the code is read and written, and where an element finds it.
struct CellRow {
    CATCELLTYPE type;
    CellReader read;
    CellWriter write;
    uint8_t elementHome; // ElementCellHome
};

// Declared ahead because the element redirects consult the table, while the table needs every
// reader and writer defined before it.
const CellRow& RowOf(int type);

// ---------------------------------------------------------------------------------------
// Reading

// Fields of no special form: numbers of their width, texts.
int ReadPlain(const CellRead& r, std::string* out) {
    // A single byte reads unsigned, two and four bytes read signed: a byte of 255 gives "255" and
    // a word of 65535 gives "-1". Any other positive width is taken as text, and a field without
    // width fails.
    if (r.width == 1) {
        *out = std::to_string(r.p[0]);
    } else if (r.width == 2) {
        *out = std::to_string(r.I16(r.at));
    } else if (r.width == 4) {
        *out = std::to_string(ItemGet<int32_t>(r.p, 0));
    } else if (r.width > 0) {
        *out = FieldChars(r.p, r.width);
    } else {
        return 0;
    }
    return 1;
}
// Stands in the rows of the text and blank kinds, which ReadCell settles before it calls a reader.
// For a type of another kind it makes the cell unreadable.
int ReadNothing(const CellRead&, std::string*) {
    return 0;
}
// A flag is one bit of its field's word (or first byte); a flag type on a field of its own
// width reads as a plain field.
int ReadFlag(const CellRead& r, std::string* out) {
    if (r.width != 0) return ReadPlain(r, out);
    // The bit depends on the list too, since a type may use another bit in the block choices. A
    // byte flag is read from one byte, so that the byte after it plays no part.
    const uint32_t bit = CATALOG_CellFlagBit(r.list, r.type);
    const uint32_t value =
        CATALOG_CellType(r.type)->byteFlag ? r.p[0] : ItemGet<uint16_t>(r.rec, r.at);
    *out = (value & bit) ? "1" : "0";
    return 1;
}
// The number is counted from the groups at each read and is not kept in the record, so it cannot
// fall behind the lists.
int ReadChildCount(const CellRead& r, std::string* out) {
    *out = std::to_string(GroupCount(r.c, r.list, r.rank));
    return 1;
}
int ReadUnsignedMeasure(const CellRead& r, std::string* out) {
    *out = Measure(r.c, ItemGet<uint16_t>(r.rec, r.at));
    return 1;
}
int ReadSignedMeasure(const CellRead& r, std::string* out) {
    *out = Measure(r.c, r.I16(r.at));
    return 1;
}
int ReadInt16(const CellRead& r, std::string* out) {
    *out = std::to_string(r.I16(r.at));
    return 1;
}
int ReadChars(const CellRead& r, std::string* out) {
    *out = FieldChars(r.p, r.width);
    return 1;
}
int ReadCode(const CellRead& r, std::string* out) {
    // In these lists the code is not a plain field. An element's, for one, is packed behind its
    // reference and may run on into the spill bytes, so the item layer puts it together.
    if (r.list == kCatListCategories || r.list == kCatListElements || r.list == kCatListBlocks) {
        char code[80] = {};
        if (!r.c->GetItemCode(code, r.list, r.rank, r.file, sizeof code)) return 0;
        *out = code;
    } else {
        *out = FieldChars(r.p, r.width);
    }
    return 1;
}
// The pen takes ten bytes: a word at 0, signed words at 2 and 4 and a 32-bit value at 6. WritePen
// expects the same four numbers in the same order, so the text can be written back as it was read.
int ReadPen(const CellRead& r, std::string* out) {
    char text[80];
    std::snprintf(text, sizeof text, "%u,%d,%d,%" PRIu32, unsigned(ItemGet<uint16_t>(r.p, 0)),
                  int(ItemGet<int16_t>(r.p, 2)), int(ItemGet<int16_t>(r.p, 4)),
                  ItemGet<uint32_t>(r.p, 6));
    *out = text;
    return 1;
}
// The brush takes eight bytes: a word at 0, a 32-bit colour at 2 and a signed word at 6, in the
// order WriteBrush parses.
int ReadBrush(const CellRead& r, std::string* out) {
    char text[80];
    std::snprintf(text, sizeof text, "%u,%" PRIu32 ",%d", unsigned(ItemGet<uint16_t>(r.p, 0)),
                  ItemGet<uint32_t>(r.p, 2), int(ItemGet<int16_t>(r.p, 6)));
    *out = text;
    return 1;
}
int ReadEmbedded(const CellRead& r, std::string* out) {
    *out = r.I16(r.at) != -1 ? "1" : "0";
    return 1;
}
// A choice's size that does not apply to it reads empty in the unflat form.
int ReadApplicableMeasure(const CellRead& r, std::string* out) {
    // Returns success with the text still empty from ReadCell, so a table shows an empty cell and
    // not an error.
    if (r.c->IsUnflatForm() && !r.c->IsFieldApplicable(r.list, r.type, r.rank)) return 1;
    *out = Measure(r.c, r.I16(r.at));
    return 1;
}
int ReadReflection(const CellRead& r, std::string* out) {
    *out = Number(ItemGet<float>(r.p, 0), -2);
    return 1;
}
// The record holds the complement: a stored 0.25 reads as a transparency of 0.75.
int ReadTransparency(const CellRead& r, std::string* out) {
    *out = Number(1.0 - double(ItemGet<float>(r.p, 0)), -2);
    return 1;
}
// The bit has the opposite sense: set means not modulated.
int ReadModulated(const CellRead& r, std::string* out) {
    *out = (ItemGet<uint16_t>(r.rec, r.at) & 0x20) ? "0" : "1";
    return 1;
}
// The words come from the string resources, so the text changes with the language. With both bits
// set left wins, and with neither the cell is empty.
int ReadHand(const CellRead& r, std::string* out) {
    const uint16_t flags = ItemGet<uint16_t>(r.rec, r.at);
    char text[32] = {};
    if (flags & ELEMF_LEFT)
        ST1(text, 268, sizeof text);
    else if (flags & ELEMF_RIGHT)
        ST1(text, 269, sizeof text);
    *out = text;
    return 1;
}
// An element's price is empty while its block is unpriced.
int ReadPrice(const CellRead& r, std::string* out) {
    if (r.list == kCatListElements && !BlockPriced(r.c, BlockOf(r.c, r.rank))) return 1;
    *out = Hundredths(ItemGet<int32_t>(r.p, 0));
    return 1;
}
int ReadEcoPrice(const CellRead& r, std::string* out) {
    *out = Hundredths(EcoPrice(r.rec));
    return 1;
}
// For a block the priced flag decides before the pricing byte is looked at, so a stale byte does
// not show. A pricing of 1 in a block whose byte 2 is 6 shows as "2", which WritePricing turns
// back into 1. In other lists the byte 255 stands for -1.
int ReadPricing(const CellRead& r, std::string* out) {
    if (r.list == kCatListBlocks) {
        if (!(ItemGet<uint16_t>(r.rec, 3) & BLOCKF_PRICED))
            *out = "-1";
        else if (r.rec[2] == 6 && r.p[0] == 1)
            *out = "2";
        else
            *out = std::to_string(r.p[0]);
        return 1;
    }
    *out = r.p[0] == 255 ? "-1" : std::to_string(r.p[0]);
    return 1;
}
// Ranks are shown counted from 1, 0 for none.
int ReadRankFromOne(const CellRead& r, std::string* out) {
    *out = std::to_string(r.I16(r.at) + 1);
    return 1;
}
int ReadByte(const CellRead& r, std::string* out) {
    *out = std::to_string(r.p[0]);
    return 1;
}
int ReadSignedByte(const CellRead& r, std::string* out) {
    *out = std::to_string(int(int8_t(r.p[0])));
    return 1;
}
int ReadTexture(const CellRead& r, std::string* out) {
    *out = std::to_string(TextureToCell(r.c, r.I16(r.at)));
    return 1;
}
// A drawing of -1 reads as a resource text instead of an empty cell. Otherwise the name is looked
// up in the drawings of the set; each set has five lists, so set 2 starts at the base plus 10.
int ReadDrawing2D(const CellRead& r, std::string* out) {
    const int set = r.I16(84), drawing = r.I16(86);
    if (drawing == -1) {
        char none[64] = {};
        ST1(none, 324, sizeof none);
        *out = none;
        return 1;
    }
    const int drawings = kGeometryListBase + 5 * set;
    // The first character of a drawing's name is left off here, and WriteDrawing2D puts a '!' in
    // front before it searches. A negative set gives an empty text.
    const std::string name = set >= 0 ? NameOf(r.c, drawings, drawing) : std::string();
    *out = name.empty() ? std::string() : name.substr(1);
    return 1;
}
// A catalogue with hexadecimal identifiers shows the field as eight digits. Otherwise byte 83
// decides: 0 shows as 1, 1 as 2 and any other value as 0, which WriteFronts stores as 255.
int ReadFronts(const CellRead& r, std::string* out) {
    if (r.c->extendedFlags & CATEXT_HEX_IDS) {
        char text[16];
        std::snprintf(text, sizeof text, "%08" PRIX32, ItemGet<uint32_t>(r.p, 0));
        *out = text;
    } else {
        *out = r.rec[83] == 0 ? "1" : r.rec[83] == 1 ? "2" : "0";
    }
    return 1;
}
// The two bits 0x02 and 0x08 make four cases: none is 0, both are 1, 0x08 alone is 2 and 0x02
// alone is 3. WriteChoice uses the same code.
int ReadChoice(const CellRead& r, std::string* out) {
    const int bits = r.rec[31] & 0x0A;
    *out = bits == 0 ? "0" : bits == 0x0A ? "1" : bits == 0x08 ? "2" : "3";
    return 1;
}
// Bit 0x80 decides where the state is kept: in bit 0x01 when it is set, in bit 0x10 when it is
// clear. WriteChained makes the same distinction.
int ReadChained(const CellRead& r, std::string* out) {
    const uint8_t b = r.rec[31];
    *out = (b & 0x80) ? ((b & 0x01) ? "1" : "0") : ((b & 0x10) ? "1" : "0");
    return 1;
}
// A choice of three held in two bits of a flag word: neither (0), the first (1), the second (2).
std::string ReadTwoBitChoice(const uint8_t* rec, int at, uint16_t first, uint16_t second) {
    // When both bits are set the first one wins.
    const uint16_t f = ItemGet<uint16_t>(rec, at);
    return (f & first) ? "1" : (f & second) ? "2" : "0";
}
int ReadDirection(const CellRead& r, std::string* out) {
    *out = ReadTwoBitChoice(r.rec, r.at, 0x02, 0x04);
    return 1;
}
int ReadOpenClosed(const CellRead& r, std::string* out) {
    *out = ReadTwoBitChoice(r.rec, r.at, 0x400, 0x800);
    return 1;
}
// Bit 0x1000 says that a direction is passed at all, and 0x2000 and 0x4000 say which: both give 1,
// the first alone 2, the second alone 3 and neither 4. Primitives that are not block calls read 0
// whatever their bits are.
int ReadPassedDirection(const CellRead& r, std::string* out) {
    const uint16_t f = ItemGet<uint16_t>(r.rec, r.at);
    int v = 0;
    if ((PRIMITIVE_GetParamFlags(r.rec[0]) & kPrimBlockCall) && (f & 0x1000)) {
        const bool a = f & 0x2000, b = f & 0x4000;
        v = a && b ? 1 : a ? 2 : b ? 3 : 4;
    }
    *out = std::to_string(v);
    return 1;
}
// The model finish type a model choice (or the type itself) stands for.
int ModelFinishTypeOf(const CellRead& r) {
    return r.list == kCatListModelFinishTypes ? r.rank : r.c->GetModelChoiceFirstType(r.rank);
}
// The block counterpart of ModelFinishTypeOf: a choice stands for the first type that offers it.
int BlockFinishTypeOf(const CellRead& r) {
    return r.list == kCatListBlockFinishTypes ? r.rank : r.c->GetFirstBlockChoiceOption(r.rank);
}
// Goes from the choice to its finish type, from there to the owning model and then to its name. A
// -1 at any of these steps comes out as an empty name.
int ReadOwnerModel(const CellRead& r, std::string* out) {
    *out =
        NameOf(r.c, kCatListModels, OwnerOf(r.c, kCatListModelFinishTypes, ModelFinishTypeOf(r)));
    return 1;
}
int ReadModelFinishTypeName(const CellRead& r, std::string* out) {
    *out = DisplayName(r.c, kCatListModelFinishTypes, ModelFinishTypeOf(r));
    return 1;
}
int ReadOwnerFamily(const CellRead& r, std::string* out) {
    *out =
        NameOf(r.c, kCatListFamilies, OwnerOf(r.c, kCatListBlockFinishTypes, BlockFinishTypeOf(r)));
    return 1;
}
int ReadBlockFinishTypeName(const CellRead& r, std::string* out) {
    *out = DisplayName(r.c, kCatListBlockFinishTypes, BlockFinishTypeOf(r));
    return 1;
}
// Compares the price at 40 with the purchase price at 54. For 15000 and 10000 the margin is 50
// percent when the catalogue reckons on the purchase price and 33.333 percent otherwise.
int ReadMargin(const CellRead& r, std::string* out) {
    const int32_t price = ItemGet<int32_t>(r.rec, 40), purchase = ItemGet<int32_t>(r.rec, 54);
    // Either amount may be the divisor, so a missing one leaves the cell empty and avoids a
    // division by zero.
    if (price == 0 || purchase == 0) return 1;
    const double margin = (r.c->catalogFlags & CATFLAG_MARGIN_PURCHASE)
                              ? (double(price) - purchase) / purchase * 100.0
                              : (double(price) - purchase) / price * 100.0;
    *out = Number(margin, 3);
    return 1;
}
// The block names the finish type at 46 and the element holds the chosen rank at 44. The cell
// shows the position of that rank among the type's choices, counted from 1, or 0 when it is not
// among them. A block without a finish type gives an empty text.
int ReadFinishChoice(const CellRead& r, std::string* out) {
    uint8_t b[128];
    const int block = BlockOf(r.c, r.rank);
    if (block < 0 || !r.c->GetItemInList(kCatListBlocks, b, -1, block, r.file)) return 0;
    const int finishType = ItemGet<int16_t>(b, 46);
    if (finishType == -1) return 1;
    const std::vector<int> choices = ChoicesOfType(r.c, finishType);
    int position = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == r.I16(44)) position = int(i) + 1;
    *out = std::to_string(position);
    return 1;
}

// Declared ahead because the redirect below calls back into it. The recursion ends after one step:
// the elements list alone redirects, and the targets are the lists of blocks, block names,
// categories and families.
int ReadCell(const CATALOG* c, int list, int type, int cluster, int item, std::string* out);

// Element cells that live in the element's block, category or family.
int ReadElementRedirect(const CATALOG* c, int rank, int type, std::string* out) {
    const int block = BlockOf(c, rank);
    if (block < 0) return 0;
    int list, home, at;
    if (CATALOG_ElementCellHome(c, block, type, &list, &home, &at))
        return ReadCell(c, list, home, -1, at, out);
    // The family is not settled by CATALOG_ElementCellHome, because its rank has to be read from
    // the block's record first.
    if (RowOf(type).elementHome != kHomeFamily) return 0;
    uint8_t b[128];
    if (!c->GetItemInList(kCatListBlocks, b, -1, block, c->IsOnDemand() ? c->fileHandle : 0))
        return 0;
    const int family = ItemGet<int16_t>(b, kBlockFamilyOffset);
    // A block without a valid family shows an empty name and still succeeds, whereas
    // WriteElementRedirect refuses the same case.
    if (family < 0 || family >= c->UseList(kCatListFamilies)->count) return 1;
    return ReadCell(c, kCatListFamilies, kCellName, -1, family, out);
}

// The order of the tests matters. Blank and text kinds have no place in the record and must leave
// before the offset is used, and element cells without a field of their own are redirected before
// a negative offset counts as failure. Only then is the record copied and handed to the reader of
// its row.
int ReadCell(const CATALOG* c, int list, int type, int cluster, int item, std::string* out) {
    out->clear();
    const CellRow& row = RowOf(type);
    // A blank cell is read successfully as an empty text as long as its list exists; the address
    // is not checked.
    if (row.type.kind == kCatCellBlank) return c->UseList(list) ? 1 : 0;
    Cell cell;
    if (!Locate(c, list, type, cluster, item, &cell)) return 0;
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    const int rank = cell.rank;
    if (row.type.kind == kCatCellText) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const int ok = c->GetItemText(&text, list, rank, type, file);
        if (ok && text.count > 0) out->assign(static_cast<const char*>(text.UseItems()));
        text.Destroy();
        return ok;
    }
    if (list == kCatListElements && cell.field.offset < 0)
        return ReadElementRedirect(c, rank, type, out);
    if (cell.field.offset < 0) return 0; // values computed by the geometry lists

    const LIST* l = c->UseList(cell.list);
    uint8_t rec[kMaxItem] = {};
    // The size is tested before the read, because GetItemInList fills the buffer with a whole
    // item.
    if (l->itemSize > kMaxItem || !c->GetItemInList(cell.list, rec, -1, rank, file)) return 0;
    const CellRead r{c,
                     list,
                     type,
                     rank,
                     file,
                     rec,
                     cell.field.offset,
                     cell.field.width,
                     rec + cell.field.offset};
    return row.read(r, out);
}

// ---------------------------------------------------------------------------------------
// Writing

// Replaces an item through the item layer (its fix-ups and dependants), from a changed copy.
int PutThroughItems(CATALOG* c, int list, int rank, const uint8_t* rec) {
    // A cluster of -1 marks the rank as absolute. NormaliseAddress turns the pair into the cluster
    // address that PutItemInCluster takes.
    int32_t cl = -1, it = rank;
    if (!c->NormaliseAddress(list, &cl, &it)) return 0;
    return c->PutItemInCluster(list, rec, cl, it);
}

// Changes the block, category or family behind the element, so the other elements that share it
// show the new value too. It goes through SetCellText and not WriteCell, so that whatever follows
// a change in the target list happens here as well.
int WriteElementRedirect(CATALOG* c, int rank, int type, const char* text) {
    const int block = BlockOf(c, rank);
    if (block < 0) return 0;
    int list, home, at;
    if (CATALOG_ElementCellHome(c, block, type, &list, &home, &at))
        return c->SetCellText(list, home, -1, at, text);
    if (RowOf(type).elementHome != kHomeFamily) return 0;
    const auto* b = static_cast<const uint8_t*>(c->UseItem(kCatListBlocks, block));
    if (!b) return 0;
    const int family = ItemGet<int16_t>(b, kBlockFamilyOffset);
    if (family < 0 || family >= c->UseList(kCatListFamilies)->count) return 0;
    return c->SetCellText(kCatListFamilies, kCellName, -1, family, text);
}

// The sub-option slots of model choices (6 at 102) and block choices (6 at 93) that name a
// finish type lose it; the later slots close up.
void DropFromSubOptions(CATALOG* c, int typeList, int type) {
    const int choices =
        typeList == kCatListModelFinishTypes ? kCatListModelChoices : kCatListBlockChoices;
    const int first = typeList == kCatListModelFinishTypes ? 102 : 93;
    LIST* l = c->UseList(choices);
    for (int i = 0; i < l->count; ++i) {
        auto* rec = static_cast<uint8_t*>(l->UseItem(i));
        // The slots to keep are gathered in order and the rest filled with -1. Dropping 7 from 4,
        // 7, 9, -1, -1, -1 leaves 4, 9, -1, -1, -1, -1.
        int16_t slots[6];
        int n = 0;
        for (int k = 0; k < 6; ++k) {
            const int16_t v = ItemGet<int16_t>(rec, first + 2 * k);
            if (v != type) slots[n++] = v;
        }
        // Nothing was dropped, so the record is left untouched.
        if (n == 6) continue;
        while (n < 6)
            slots[n++] = -1;
        for (int k = 0; k < 6; ++k)
            ItemPut<int16_t>(rec, first + 2 * k, slots[k]);
    }
}

// Counts below the wanted one get default items appended to the group; above it the last
// items go, one by one with what depends on them.
int SetChildCount(CATALOG* c, int list, int rank, long wanted) {
    const int child = CATALOG_ChildCountList(list);
    // Ranks are stored in 16 bits, hence the upper limit.
    if (child < 0 || wanted < 0 || wanted > 32767) return 0;
    int n = GroupCount(c, list, rank);
    // In flat form finish types and choices are unclustered: their group is a cluster of ranks
    // in the index list, which the item layer does not fill; it is kept here.
    const bool flatGroup = CATALOG::HasIndexLists(child) && !c->IsUnflatForm();
    VLIST* index = flatGroup ? c->UseVList(IndexListOf(child)) : nullptr;
    // The group must already have its cluster in the index list, since ranks are inserted into it
    // below.
    if (flatGroup && (!index || rank >= index->clusters.count)) return 0;
    while (n < wanted) {
        if (flatGroup) {
            // The new item goes to the end of the unclustered list, so its rank is the present
            // count. That rank is then added as the last entry of the group's cluster.
            const int at = c->UseList(child)->count;
            const int16_t value = int16_t(at);
            if (!c->InsertDefaultItem(child, 0, at)) return 0;
            if (!index->InsertItemsInCluster(&value, 1, rank, n)) {
                // Without its entry in the index the new item would belong to no group, so it is
                // taken out again. Items added in earlier rounds stay.
                c->RemoveItemsInCluster(child, 0, at, 1);
                return 0;
            }
        } else if (!c->InsertDefaultGroupItem(child, rank, -1)) {
            return 0;
        }
        const int now = GroupCount(c, list, rank);
        // Each round must make the group grow. Without this check an insertion that reports
        // success but adds nothing to the group would loop for ever.
        if (now <= n) return 0;
        n = now;
    }
    while (n > wanted) {
        if (flatGroup) {
            // In flat form the last member may lie anywhere in the list, so its absolute rank is
            // looked up through the index.
            const int last = CATALOG_GroupItemRank(c, child, rank, n - 1);
            if (last < 0 || !c->RemoveItemsInCluster(child, 0, last, 1)) return 0;
        } else if (!c->RemoveItemsInClusterTessark(child, rank, n - 1, 1)) {
            return 0;
        }
        const int now = GroupCount(c, list, rank);
        // The group must have shrunk, in flat form through the index too; otherwise the loop would
        // not end.
        if (now >= n) return 0;
        n = now;
    }
    return 1;
}

// A new value of a constant: applied to the geometry and the blocks, then each block whose
// script names the constant is regenerated with the new value in place.
int UpdateConstant(CATALOG* c, int rank, int16_t value) {
    // The record holds the constant's number at 100 and its value at 104. An unchanged value
    // returns at once and regenerates nothing.
    auto* rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
    if (!rec) return 0;
    const int16_t old = ItemGet<int16_t>(rec, 104);
    if (old == value) return 1;
    const int number = ItemGet<int16_t>(rec, 100);
    int ok = c->ApplyConstantValue(number, old, value, 0);
    // Scripts may write the constant in either case, C12 or c12. The search is for a substring, so
    // constant 1 also picks up a script that names C12, and that block is regenerated as well.
    char upper[16], lower[16];
    std::snprintf(upper, sizeof upper, "C%d", number);
    std::snprintf(lower, sizeof lower, "c%d", number);
    const LIST* blocks = c->UseList(kCatListBlocks);
    for (int b = 0; b < blocks->count; ++b) {
        const char* script = c->UseItemText(kCatListBlocks, b, kCellScript);
        if (!script || (!std::strstr(script, upper) && !std::strstr(script, lower))) continue;
        // The block is prepared while the record still holds the old value, and regenerated with
        // the new one in place. The old value then goes back so that the next block is prepared
        // under the same conditions. Failures are gathered in ok and do not stop the remaining
        // blocks.
        ok &= c->PrepareBlockRegeneration(b);
        // The record is fetched again after each call into the catalogue, because a pointer taken
        // earlier may no longer be valid.
        rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
        ItemPut<int16_t>(rec, 104, value);
        ok &= c->RegenerateBlockFromScript(b);
        rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
        ItemPut<int16_t>(rec, 104, old);
    }
    rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
    if (!rec) return 0;
    // The loop always ends with the old value in the record, so the new one is stored for good
    // here.
    ItemPut<int16_t>(rec, 104, value);
    return ok;
}

// Fields of no special form: numbers of their width, texts. Values a field cannot hold are
// refused.
int WritePlain(CellWrite& w, const char* text) {
    long v = 0;
    if (w.width == 1) {
        // The range takes in both the signed and the unsigned reading of a byte: -1 and 255 store
        // the same bits, and both read back as 255 from ReadPlain.
        if (!ParseIntIn(text, -128, 255, &v)) return 0;
        w.p[0] = uint8_t(v);
    } else if (w.width == 2) {
        // Likewise for 16 bits, but these read back signed: 65535 is accepted and then shows as
        // -1.
        if (!ParseIntIn(text, -32768, 65535, &v)) return 0;
        ItemPut<int16_t>(w.p, 0, int16_t(v));
    } else if (w.width == 4) {
        if (!ParseIntIn(text, INT32_MIN, INT32_MAX, &v)) return 0;
        ItemPut<int32_t>(w.p, 0, int32_t(v));
    } else if (w.width > 0) {
        PutChars(w.p, w.width, text);
    } else {
        return 0;
    }
    return 1;
}
int WriteNothing(CellWrite&, const char*) {
    return 0;
}
// The flag's bit set or cleared in the field's word (or first byte).
void PutFlag(CellWrite& w) {
    // Shared by the writers that set a flag in place. The other bits of the word or byte are kept,
    // since several cell types live in the same field.
    const uint32_t bit = CATALOG_CellFlagBit(w.list, w.type);
    if (CATALOG_CellType(w.type)->byteFlag) {
        w.p[0] = uint8_t(w.on ? w.p[0] | bit : w.p[0] & ~bit);
    } else {
        uint16_t f = ItemGet<uint16_t>(w.rec, w.at);
        f = uint16_t(w.on ? f | bit : f & ~bit);
        ItemPut<uint16_t>(w.rec, w.at, f);
    }
}
int WriteFlag(CellWrite& w, const char* text) {
    if (w.width != 0) return WritePlain(w, text);
    PutFlag(w);
    return 1;
}
// Through the item layer, so the choice's price list follows its flags.
int WriteFlagThroughItems(CellWrite& w, const char* text) {
    if (w.width != 0) return WritePlain(w, text);
    const uint32_t bit = CATALOG_CellFlagBit(w.list, w.type);
    // The change is made in a copy and the item in the list stays as it is, so the item layer
    // receives the new record while the old one is still in place.
    uint8_t copy[kMaxItem];
    std::memcpy(copy, w.rec, size_t(w.l->itemSize));
    uint16_t f = ItemGet<uint16_t>(copy, w.at);
    f = uint16_t(w.on ? f | bit : f & ~bit);
    ItemPut<uint16_t>(copy, w.at, f);
    return PutThroughItems(w.c, w.list, w.rank, copy);
}
// A family's flag: in the unflat form its blocks follow.
int WriteFamilyFlag(CellWrite& w, const char* text) {
    if (w.width != 0) return WritePlain(w, text);
    PutFlag(w);
    // The family's byte must already be changed here, because the blocks are refreshed from it. In
    // flat form nothing else follows.
    if (w.c->IsUnflatForm()) return w.c->RefreshFamilyBlocks(w.rank);
    return 1;
}
// Only the primitive types that smooth take the flag.
int WriteNotSmoothed(CellWrite& w, const char* text) {
    if (w.width != 0) return WritePlain(w, text);
    // For any other primitive the write fails and the record stays as it was.
    if (w.rec[0] != primkind::kFace && w.rec[0] != primkind::kTwoSidedFace) return 0;
    PutFlag(w);
    return 1;
}
int WriteChildCount(CellWrite& w, const char* text) {
    long v = 0;
    return ParseInt(text, &v) ? SetChildCount(w.c, w.list, w.rank, v) : 0;
}
int WriteMeasure(CellWrite& w, const char* text, bool isUnsigned) {
    int16_t value;
    if (!ParseMeasure(w.c, text, &value, isUnsigned)) return 0;
    ItemPut<int16_t>(w.rec, w.at, value);
    return 1;
}
int WriteUnsignedMeasure(CellWrite& w, const char* text) {
    return WriteMeasure(w, text, true);
}
int WriteSignedMeasure(CellWrite& w, const char* text) {
    return WriteMeasure(w, text, false);
}
// A constant's value goes through the constant update; the measure of other lists as it is.
int WriteConstantValue(CellWrite& w, const char* text) {
    if (w.list != kCatListConstants) return WriteUnsignedMeasure(w, text);
    int16_t value;
    // The value is not stored here: UpdateConstant compares it with the old one, which must still
    // be in the record.
    if (!ParseMeasure(w.c, text, &value, true)) return 0;
    return UpdateConstant(w.c, w.rank, value);
}
int WriteInt16(CellWrite& w, const char* text) {
    long v = 0;
    if (!ParseIntIn(text, -32768, 65535, &v)) return 0;
    ItemPut<int16_t>(w.rec, w.at, int16_t(v));
    return 1;
}
// An element's name or reference is packed with its code; an embedded file's name loads the
// file; a translatable name records the change in the dictionary first.
int WriteNameOrReference(CellWrite& w, const char* text) {
    if (w.list == kCatListElements) {
        // The code is read before PackElement clears the bytes it lies in. A longer reference may
        // move the code or push its end into the spill bytes.
        const std::string code = ElementCode(w.rec);
        PackElement(w.rec, text, code);
        return 1;
    }
    if (w.list == kCatListEmbeddedFiles && w.type == kCellName) {
        // Here the text is the name of a file to load. The descriptor starts as a copy of the
        // present record, is filled from the file together with its bytes, and both replace the
        // item in one call. If the file cannot be loaded the item stays unchanged, and the byte
        // list is released in either case.
        FILEDESC desc{};
        std::memcpy(&desc, w.rec, sizeof desc);
        TLIST<unsigned char> bytes;
        bytes.Create(256);
        int ok = w.c->InitFileDescFromFile(&desc, &bytes, text);
        ok = ok && w.c->PutItemInCluster(kCatListEmbeddedFiles, &desc, nullptr, &bytes, nullptr, 0,
                                         w.rank);
        bytes.Destroy();
        return ok;
    }
    // The old name is still needed for the record of the change, so this has to come before
    // PutChars overwrites it. The test uses the list that holds the field, which may be the
    // parallel one.
    if (w.type == kCellName && CATALOG::HasTranslatableNames(w.cell.list, w.c))
        w.c->RecordTextChange(FieldChars(w.p, w.width).c_str(), text, 1);
    PutChars(w.p, w.width, text);
    return 1;
}
int WriteRecordedChars(CellWrite& w, const char* text) {
    // The old text is read from the field before it is overwritten, as the key under which the
    // change is recorded.
    w.c->RecordTextChange(FieldChars(w.p, w.width).c_str(), text, 1);
    PutChars(w.p, w.width, text);
    return 1;
}
int WriteChars(CellWrite& w, const char* text) {
    PutChars(w.p, w.width, text);
    return 1;
}
// A texture whose file is embedded embeds the new file.
int WriteTextureFile(CellWrite& w, const char* text) {
    PutChars(w.p, w.width, text);
    // The new name is stored first, because the embedding call is given the texture's rank and not
    // the name. A value of -1 at 126 means the texture has no embedded file, and then the name
    // alone changes.
    if (ItemGet<int16_t>(w.rec, 126) != -1)
        return w.c->SetTextureFileIncorporationState(w.rank, 1, nullptr);
    return 1;
}
int WriteCode(CellWrite& w, const char* text) {
    const std::string code = text;
    if (w.list == kCatListCategories) {
        // A category code is four characters at 31, filled up with blanks and without a
        // terminator: "AB" is stored as "AB" and two blanks.
        std::memset(w.rec + 31, ' ', 4);
        std::memcpy(w.rec + 31, code.data(), std::min<size_t>(code.size(), 4));
    } else if (w.list == kCatListElements) {
        // The reference is read out whole before the record is packed again, because the place of
        // the code depends on its length.
        const std::string reference = FieldChars(w.rec, 32);
        PackElement(w.rec, reference, code);
    } else if (w.list == kCatListBlocks) {
        // A block code may use all ten bytes, so no room is kept for a NUL.
        PutChars(w.rec + kBlockCodeOffset, 10, code, false);
    } else {
        PutChars(w.p, w.width, code);
    }
    return 1;
}
int WritePen(CellWrite& w, const char* text) {
    unsigned short a;
    short b, d;
    uint32_t e;
    char tail;
    // The last conversion catches whatever follows the fourth number. It must find nothing, so the
    // count has to be exactly 4: "1,2,0,255" passes, "1,2,0,255x" and a text with a trailing blank
    // do not.
    if (std::sscanf(text, "%hu,%hd,%hd,%" SCNu32 "%c", &a, &b, &d, &e, &tail) != 4) return 0;
    ItemPut<uint16_t>(w.p, 0, a);
    ItemPut<int16_t>(w.p, 2, b);
    ItemPut<int16_t>(w.p, 4, d);
    ItemPut<uint32_t>(w.p, 6, e);
    return 1;
}
// A texture's colour goes to its rendering material too.
int WriteBrush(CellWrite& w, const char* text) {
    unsigned short a;
    uint32_t colour;
    short d;
    char tail;
    // As for pens, a character after the last number raises the count to 4 and the text is refused
    // before anything is written.
    if (std::sscanf(text, "%hu,%" SCNu32 ",%hd%c", &a, &colour, &d, &tail) != 3) return 0;
    ItemPut<uint16_t>(w.p, 0, a);
    ItemPut<uint32_t>(w.p, 2, colour);
    ItemPut<int16_t>(w.p, 6, d);
    if (w.list == kCatListTextures) {
        auto* m = static_cast<uint8_t*>(w.c->UseItem(kCatListRenderMaterials, w.rank));
        if (m) {
            // The material keeps the three colour bytes in reverse order: for 0x332211 it gets
            // 0x33 at 2, 0x22 at 3 and 0x11 at 4.
            m[4] = uint8_t(colour & 0xFF);
            m[3] = uint8_t((colour >> 8) & 0xFF);
            m[2] = uint8_t((colour >> 16) & 0xFF);
        }
    }
    return 1;
}
int WriteEmbedded(CellWrite& w, const char* text) {
    // "0" turns embedding off just as an empty text does, because ReadEmbedded shows "0" for a
    // texture without an embedded file.
    return w.c->SetTextureFileIncorporationState(w.rank, w.on && std::strcmp(text, "0") != 0,
                                                 nullptr);
}
int WriteApplicableMeasure(CellWrite& w, const char* text) {
    // Refused in flat form as well, although ReadApplicableMeasure leaves the cell empty in the
    // unflat form alone.
    if (!w.c->IsFieldApplicable(w.list, w.type, w.rank)) return 0;
    return WriteSignedMeasure(w, text);
}
// A share from 0 to 1.
bool ParseShare(const char* text, double* value) {
    return CATALOG_ParseDecimal(text, value) && *value >= 0.0 && *value <= 1.0;
}
// A reflecting material gets its second reflection from the first when it had none.
int WriteReflection(CellWrite& w, const char* text) {
    double value;
    if (!ParseShare(text, &value)) return 0;
    ItemPut<float>(w.p, 0, float(value));
    // A second reflection that is already set is kept, and writing 0 as the first does not clear
    // it.
    if (value > 0.0 && ItemGet<float>(w.rec, 54) == 0.0f)
        ItemPut<float>(w.rec, 54, ItemGet<float>(w.rec, 50));
    return 1;
}
int WriteTransparency(CellWrite& w, const char* text) {
    double value;
    if (!ParseShare(text, &value)) return 0;
    ItemPut<float>(w.p, 0, float(1.0 - value));
    return 1;
}
int WriteTinted(CellWrite& w, const char*) {
    ItemPut<int16_t>(w.rec, w.at, int16_t(w.on ? 1 : 0));
    return 1;
}
int WriteModulated(CellWrite& w, const char*) {
    uint16_t f = ItemGet<uint16_t>(w.rec, w.at);
    // The bit means not modulated, so switching the cell on clears it.
    f = uint16_t(w.on ? f & ~0x20 : f | 0x20);
    ItemPut<uint16_t>(w.rec, w.at, f);
    return 1;
}
int WriteHand(CellWrite& w, const char* text) {
    char left[32] = {}, right[32] = {};
    ST1(left, 268, sizeof left);
    ST1(right, 269, sizeof right);
    // Both bits are cleared first, so an element never ends up with two hands. A text that matches
    // neither word leaves it without one and still succeeds.
    uint16_t f = ItemGet<uint16_t>(w.rec, w.at) & uint16_t(~(ELEMF_LEFT | ELEMF_RIGHT));
    // The test of the first character keeps a missing resource text from matching an empty cell.
    if (left[0] && CATALOG_EqualNoCase(text, left)) f |= ELEMF_LEFT;
    if (right[0] && CATALOG_EqualNoCase(text, right)) f |= ELEMF_RIGHT;
    ItemPut<uint16_t>(w.rec, w.at, f);
    return 1;
}
int WritePrice(CellWrite& w, const char* text) {
    // ReadPrice shows nothing for such an element, so a price is not accepted either.
    if (w.list == kCatListElements && !BlockPriced(w.c, BlockOf(w.c, w.rank))) return 0;
    int32_t value;
    if (!CATALOG_ParsePrice(text, &value)) return 0;
    ItemPut<int32_t>(w.p, 0, value);
    return 1;
}
int WriteEcoPrice(CellWrite& w, const char* text) {
    int32_t value;
    if (!CATALOG_ParsePrice(text, &value)) return 0;
    SetEcoPrice(w.rec, value);
    return 1;
}
// A block's pricing goes through the item layer with its priced flags.
int WritePricing(CellWrite& w, const char* text) {
    long v = 0;
    if (!ParseIntIn(text, -1, 255, &v)) return 0;
    if (w.list != kCatListBlocks) {
        // In these lists -1 is stored as 255, which ReadPricing shows as -1 again.
        w.p[0] = uint8_t(v);
        return 1;
    }
    uint8_t copy[128];
    std::memcpy(copy, w.rec, sizeof copy);
    uint16_t f = ItemGet<uint16_t>(copy, 3);
    if (v == -1) {
        // An unpriced block loses the model prices as well, and its pricing byte goes back to 0.
        f &= uint16_t(~(BLOCKF_PRICED | BLOCKF_MODEL_PRICES));
        copy[w.at] = 0;
    } else {
        f |= BLOCKF_PRICED;
        const int family = ItemGet<int16_t>(copy, kBlockFamilyOffset);
        // Pricing a block whose family is a standard one also turns on the model prices. For other
        // families that flag stays as it was.
        if (family >= 0 && family < w.c->UseList(kCatListFamilies)->count &&
            w.c->IsItemStandard(kCatListFamilies, family))
            f |= BLOCKF_MODEL_PRICES;
        // In a block whose byte 2 is 6, a pricing of 2 is stored as 1, since ReadPricing shows 1
        // there as 2.
        copy[w.at] = uint8_t(v == 2 && copy[2] == 6 ? 1 : v);
    }
    ItemPut<uint16_t>(copy, 3, f);
    return PutThroughItems(w.c, kCatListBlocks, w.rank, copy);
}
int WriteRankFromOne(CellWrite& w, const char* text) {
    long v = 0;
    // The bounds are one higher than those of a 16-bit field, because one is taken off before
    // storing: 32768 is stored as 32767, and 0 as -1 for none.
    if (!ParseIntIn(text, -32767, 32768, &v)) return 0;
    ItemPut<int16_t>(w.rec, w.at, int16_t(v - 1));
    return 1;
}
// A block's family: in the unflat form the block takes its family's finish types.
int WriteFamily(CellWrite& w, const char* text) {
    if (!WriteRankFromOne(w, text)) return 0;
    // The new family must be in the record before this call, which reads the block by its rank.
    if (w.list == kCatListBlocks && w.c->IsUnflatForm()) return w.c->RefreshBlockFromFamily(w.rank);
    return 1;
}
int WriteByte(CellWrite& w, const char* text) {
    long v = 0;
    if (!ParseIntIn(text, 0, 255, &v)) return 0;
    w.p[0] = uint8_t(v);
    return 1;
}
// A block laid otherwise is generated again from its script.
int WriteLaying(CellWrite& w, const char* text) {
    const uint8_t old = w.p[0];
    if (!WriteByte(w, text)) return 0;
    // Regeneration rebuilds the block, so it is skipped when the byte did not change. The old
    // value has to be saved before WriteByte for this comparison.
    if (w.list == kCatListBlocks && old != w.p[0]) return w.c->RegenerateBlockFromScript(w.rank);
    return 1;
}
int WriteSignedByte(CellWrite& w, const char* text) {
    long v = 0;
    if (!ParseIntIn(text, -128, 255, &v)) return 0;
    w.p[0] = uint8_t(int8_t(v));
    return 1;
}
int WriteTexture(CellWrite& w, const char* text) {
    long v = 0;
    // One is taken off the cell before it is stored, so the bounds stand one above those of the
    // 16-bit field, read as signed or as unsigned.
    if (!ParseIntIn(text, -32767, 65536, &v)) return 0;
    ItemPut<int16_t>(w.rec, w.at, TextureFromCell(w.c, v));
    return 1;
}
int WriteDrawing2D(CellWrite& w, const char* text) {
    const int set = ItemGet<int16_t>(w.rec, 84);
    const int drawings = kGeometryListBase + 5 * set;
    int found = -1;
    // The search needs a set with an existing drawing list. Without one the drawing becomes -1,
    // and the write still counts as done.
    if (set >= 0 && w.c->UseList(drawings)) {
        const std::string name = std::string("!") + text;
        found = w.c->FindName(drawings, name.c_str(), 0, 0, 0, 0);
    }
    ItemPut<int16_t>(w.rec, 86, int16_t(found));
    return 1;
}
int WriteFronts(CellWrite& w, const char* text) {
    uint8_t* rec = w.rec;
    if (w.c->extendedFlags & CATEXT_HEX_IDS) {
        const std::string s = Trim(text);
        // Eight hexadecimal digits fill the 32 bits exactly; a longer text could not be held.
        if (s.empty() || s.size() > 8) return 0;
        char* end = nullptr;
        const unsigned long id = std::strtoul(s.c_str(), &end, 16);
        // strtoul would take a sign and wrap the number round, so signs are refused here.
        if (!end || *end || s[0] == '-' || s[0] == '+') return 0;
        ItemPut<uint32_t>(w.p, 0, uint32_t(id));
        const bool low = (id & 0xFFFFF) != 0;
        // Byte 82 follows from which parts of the identifier are used. The low 20 bits alone give
        // 13, the bits above them alone give 14, both give 15 and zero gives 0: 00000012 is 13,
        // 00300000 is 14 and 00300012 is 15.
        rec[82] = id == 0 ? 0 : low && id < 0x100000 ? 13 : !low && id >= 0x100000 ? 14 : 15;
        return 1;
    }
    long v = 0;
    if (!ParseInt(text, &v)) return 0;
    // Bytes 83 and 82 are set as a pair and must agree: 0 gives 255 and 15, 1 gives 0 and 13, and
    // any other number counts as 2 and gives 1 and 14.
    rec[83] = v == 0 ? 255 : v == 1 ? 0 : 1;
    rec[82] = v == 0 ? 15 : v == 1 ? 13 : 14;
    return 1;
}
int WriteChoice(CellWrite& w, const char* text) {
    long v = 0;
    if (!ParseInt(text, &v)) return 0;
    // The inverse of ReadChoice. The other bits of byte 31 are kept, since WriteChained uses them,
    // and any number besides 0, 1 and 2 counts as 3.
    w.rec[31] = uint8_t((w.rec[31] & ~0x0A) | (v == 0 ? 0 : v == 1 ? 0x0A : v == 2 ? 0x08 : 0x02));
    return 1;
}
// Chaining a finish type needs its owner; unchaining drops it from the choices' sub-options.
int WriteChained(CellWrite& w, const char* text) {
    uint8_t* rec = w.rec;
    (void)text;
    // With bit 0x80 set, the state is a single bit with no bearing on owners or sub-options, so
    // the work ends here.
    if (rec[31] & 0x80) {
        rec[31] = uint8_t(w.on ? rec[31] | 0x01 : rec[31] & ~0x01);
        return 1;
    }
    const int owner = OwnerOf(w.c, w.list, w.rank);
    if (w.on) {
        if (owner < 0) return 0;
        rec[31] |= 0x10;
    } else {
        rec[31] &= uint8_t(~0x10);
        // A type that is no longer chained may not stay in a sub-option slot, so it is removed
        // from every choice of its list.
        DropFromSubOptions(w.c, w.list, w.rank);
    }
    // The blocks of the owning family take over the changed chaining; model finish types have no
    // such follow-up here.
    if (w.list == kCatListBlockFinishTypes && owner >= 0) return w.c->RefreshFamilyBlocks(owner);
    return 1;
}
int WriteTwoBitChoice(uint8_t* rec, int at, const char* text, uint16_t first, uint16_t second) {
    long v;
    if (!ParseInt(text, &v)) return 0;
    // Both bits are cleared before one is set, so they exclude each other after a write. Numbers
    // other than 1 and 2 leave neither set.
    uint16_t f = ItemGet<uint16_t>(rec, at) & uint16_t(~(first | second));
    if (v == 1) f |= first;
    if (v == 2) f |= second;
    ItemPut<uint16_t>(rec, at, f);
    return 1;
}
int WriteDirection(CellWrite& w, const char* text) {
    return WriteTwoBitChoice(w.rec, w.at, text, 0x02, 0x04);
}
int WriteOpenClosed(CellWrite& w, const char* text) {
    return WriteTwoBitChoice(w.rec, w.at, text, 0x400, 0x800);
}
int WritePassedDirection(CellWrite& w, const char* text) {
    long v = 0;
    if (!(PRIMITIVE_GetParamFlags(w.rec[0]) & kPrimBlockCall) || !ParseInt(text, &v)) return 0;
    // All three bits are rewritten together: 1 stores 0x7000, 2 stores 0x3000, 3 stores 0x5000 and
    // anything above stores 0x1000. Zero and negative numbers clear them, which
    // ReadPassedDirection shows as 0.
    uint16_t f = ItemGet<uint16_t>(w.rec, w.at) & uint16_t(~0x7000);
    if (v > 0) {
        f |= 0x1000;
        if (v == 1) f |= 0x6000;
        if (v == 2) f |= 0x2000;
        if (v == 3) f |= 0x4000;
    }
    ItemPut<uint16_t>(w.rec, w.at, f);
    return 1;
}
int WriteMargin(CellWrite& w, const char* text) {
    double margin;
    if (!CATALOG_ParseDecimal(text, &margin)) return 0;
    const int32_t price = ItemGet<int32_t>(w.rec, 40), purchase = ItemGet<int32_t>(w.rec, 54);
    // A result beyond the 32-bit prices is refused, not clamped.
    auto fits = [](double v) { return v > -2147483648.5 && v < 2147483647.5; };
    // Which amount changes depends on the catalogue. Reckoned on the purchase price, a purchase of
    // 10000 and a margin of 50 set the price at 40 to 15000. Otherwise a price of 20000 and a
    // margin of 25 set the purchase price at 54 to 15000. When the amount to reckon from is 0
    // nothing changes and the write still succeeds.
    if (w.c->catalogFlags & CATFLAG_MARGIN_PURCHASE) {
        const double v = purchase * (1.0 + margin / 100.0);
        if (purchase != 0 && !fits(v)) return 0;
        if (purchase != 0) ItemPut<int32_t>(w.rec, 40, DB3(v));
    } else if (price != 0) {
        const double v = price * (1.0 - margin / 100.0);
        if (!fits(v)) return 0;
        ItemPut<int32_t>(w.rec, 54, DB3(v));
    }
    return 1;
}
int WriteFinishChoice(CellWrite& w, const char* text) {
    long v = 0;
    if (!ParseInt(text, &v)) return 0;
    const int block = BlockOf(w.c, w.rank);
    const auto* b = static_cast<const uint8_t*>(w.c->UseItem(kCatListBlocks, block));
    if (!b) return 0;
    const int finishType = ItemGet<int16_t>(b, 46);
    // Without a finish type in its block an element has nothing to choose from, so even clearing
    // the choice is refused.
    if (finishType == -1) return 0;
    const std::vector<int> choices = ChoicesOfType(w.c, finishType);
    int16_t choice = -1;
    if (v != 0) {
        // The cell counts from 1, so position 1 is the first entry of the vector. 0 skips this
        // test and clears the choice to -1.
        if (v < 1 || size_t(v) > choices.size()) return 0;
        choice = int16_t(choices[size_t(v - 1)]);
    }
    ItemPut<int16_t>(w.rec, 44, choice);
    uint16_t f = ItemGet<uint16_t>(w.rec, 32);
    // The flag goes with the choice: it is set when the element has one and cleared otherwise, so
    // the two must be written together.
    f = uint16_t(choice >= 0 ? f | ELEMF_FOR_CHOICE : f & ~ELEMF_FOR_CHOICE);
    ItemPut<uint16_t>(w.rec, 32, f);
    return 1;
}

// Runs through the same stages as ReadCell, but the writer gets the item in place and not a copy.
// The located address goes back to SetCellText, which needs the rank for what follows a change.
int WriteCell(CATALOG* c, int list, int type, int cluster, int item, const char* text,
              Cell* located) {
    if (!text) text = "";
    // A catalogue read on demand keeps its items in the file, and the writers work on items in
    // memory, so it takes no changes.
    if (c->IsOnDemand()) return 0;
    const CellRow& row = RowOf(type);
    // Writing to a blank cell is accepted and has no effect. The address is left unlocated, so
    // located->rank stays -1.
    if (row.type.kind == kCatCellBlank) return c->UseList(list) ? 1 : 0;
    Cell& cell = *located;
    if (!Locate(c, list, type, cluster, item, &cell)) return 0;
    const int rank = cell.rank;
    if (row.type.kind == kCatCellText) {
        LSCHAR t;
        t.Create(kLsCharStep, 1);
        int ok = t.AddString(text);
        ok = ok && c->SetItemText(&t, list, rank, type);
        t.Destroy();
        return ok;
    }
    if (list == kCatListElements && cell.field.offset < 0)
        return WriteElementRedirect(c, rank, type, text);
    // The field exists but has no place in the record, so there is nothing to write to.
    if (cell.field.offset < 0) return 0;

    LIST* l = c->UseList(cell.list);
    auto* rec = static_cast<uint8_t*>(l->UseItem(rank));
    if (!rec || l->itemSize > kMaxItem) return 0;
    CellWrite w{c,
                list,
                type,
                rank,
                cell,
                l,
                rec,
                cell.field.offset,
                cell.field.width,
                rec + cell.field.offset,
                text[0] != 0};
    return row.write(w, text);
}

// ---------------------------------------------------------------------------------------
// The table of cell types

constexpr CellRow Row(int code, CellReader read, CellWriter write, uint8_t home = kHomeNone) {
    return {{int16_t(code), kCatCellOther, 0, 0, 0}, read, write, home};
}
// These cells are served by the item text calls in ReadCell and WriteCell, which return before the
// two functions named here could be called.
constexpr CellRow Text(int code) {
    return {{int16_t(code), kCatCellText, 0, 0, 0}, ReadNothing, WriteNothing, kHomeNone};
}
// A blank cell always reads empty and accepts any text without storing it, so its reader and
// writer are never reached.
constexpr CellRow Blank(int code) {
    return {{int16_t(code), kCatCellBlank, 0, 0, 0}, ReadNothing, WriteNothing, kHomeNone};
}
// A flag in the field's 16-bit word, or with `inByte` in its first byte; blockChoiceBit is
// the bit in the block choices' items when it is another.
constexpr CellRow Flag(int code, uint16_t bit, CellWriter write = WriteFlag, uint8_t inByte = 0,
                       uint16_t blockChoiceBit = 0) {
    return {{int16_t(code), kCatCellFlag, inByte, bit, blockChoiceBit}, ReadFlag, write, kHomeNone};
}
constexpr CellRow ByteFlag(int code, uint16_t bit, CellWriter write = WriteFlag) {
    return Flag(code, bit, write, 1);
}
constexpr CellRow Count(int code) {
    return {
        {int16_t(code), kCatCellChildCount, 0, 0, 0}, ReadChildCount, WriteChildCount, kHomeNone};
}
// The writer can be replaced for a measure whose change has further effects, as the value of a
// constant has.
constexpr CellRow UnsignedMeasure(int code, CellWriter write = WriteUnsignedMeasure) {
    return {
        {int16_t(code), kCatCellUnsignedMeasure, 0, 0, 0}, ReadUnsignedMeasure, write, kHomeNone};
}
constexpr CellRow SignedMeasure(int code) {
    return {{int16_t(code), kCatCellSignedMeasure, 0, 0, 0},
            ReadSignedMeasure,
            WriteSignedMeasure,
            kHomeNone};
}
constexpr CellRow Int16(int code) {
    return {{int16_t(code), kCatCellInt16Decimal, 0, 0, 0}, ReadInt16, WriteInt16, kHomeNone};
}

// Every type code with a form of its own; any other code is a plain field of its width.
constexpr CellRow kCellTypes[] = {
    Row(kCellName, ReadChars, WriteNameOrReference),
    Row(kCellCode, ReadCode, WriteCode),
    Blank(kCellPriceList),
    Row(kCellPen, ReadPen, WritePen),
    Row(kCellBrush, ReadBrush, WriteBrush),
    Row(kCellTextureFile, ReadChars, WriteTextureFile),
    Row(kCellEmbedded, ReadEmbedded, WriteEmbedded),
    UnsignedMeasure(kCellTextureWidth),
    UnsignedMeasure(kCellTextureHeight),
    Row(kCellReflection, ReadReflection, WriteReflection),
    Row(kCellTransparency, ReadTransparency, WriteTransparency),
    Row(kCellTinted, ReadInt16, WriteTinted),
    Row(kCellModulated, ReadModulated, WriteModulated),
    Row(kCellReference, ReadChars, WriteNameOrReference),
    UnsignedMeasure(kCellWidth),
    UnsignedMeasure(kCellDepth),
    UnsignedMeasure(kCellHeight),
    Row(kCellHand, ReadHand, WriteHand),
    Row(kCellPurchasePrice, ReadPrice, WritePrice),
    UnsignedMeasure(kCellAltitude),
    Row(kCellPricing, ReadPricing, WritePricing, kHomeBlock),
    Row(kCellFamily, ReadRankFromOne, WriteFamily),
    Row(kCellLaying, ReadByte, WriteLaying),
    Text(kCellDescription),
    Text(kCellScript),
    Int16(kCellGP),
    Row(kCellTexture1, ReadTexture, WriteTexture, kHomeBlock),
    Row(kCellTexture1 + 1, ReadTexture, WriteTexture),
    Row(kCellTexture1 + 2, ReadTexture, WriteTexture),
    Row(kCellTexture1 + 3, ReadTexture, WriteTexture),
    Row(kCellTexture1 + 4, ReadTexture, WriteTexture),
    Row(kCellTexture1 + 5, ReadTexture, WriteTexture),
    Row(kCellTexture1 + 6, ReadTexture, WriteTexture),
    Row(kCellTexture8, ReadTexture, WriteTexture),
    SignedMeasure(kCellLength),
    SignedMeasure(kCellSignedHeight),
    Row(kCellPrice, ReadPrice, WritePrice),
    Flag(kCellVertical, 0x1000),
    Flag(kCellCentredH, 0x2000),
    Flag(kCellCentredV, 0x4000),
    Row(kCellDrawing2D, ReadDrawing2D, WriteDrawing2D),
    Row(kCellFronts, ReadFronts, WriteFronts),
    // The families' flags are in their byte; their blocks follow a change.
    ByteFlag(kCellModelFront, 0x02, WriteFamilyFlag),
    ByteFlag(kCellModelCarcass, 0x04, WriteFamilyFlag),
    ByteFlag(kCellModelHandle, 0x10, WriteFamilyFlag),
    ByteFlag(kCellModelDrawer, 0x08, WriteFamilyFlag),
    ByteFlag(kCellVeneeredSide, 0x20, WriteFamilyFlag),
    ByteFlag(kCellGlassType, 0x40, WriteFamilyFlag),
    ByteFlag(kCellPricePerModel, 0x01, WriteFamilyFlag),
    // The last byte of a finish type.
    ByteFlag(kCellFinishCodeInReference, 0x04),
    Blank(kCellNoForm1),
    Blank(kCellNoForm2),
    Blank(kCellNoForm3),
    Row(kCellFinishType1, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType1 + 1, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType1 + 2, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType1 + 3, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType1 + 4, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType1 + 5, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType1 + 6, ReadRankFromOne, WriteRankFromOne),
    Row(kCellFinishType8, ReadRankFromOne, WriteRankFromOne),
    Flag(kCellPricePerItem, 0x400, WriteFlagThroughItems, 0, 0x80),
    Flag(kCellWire, 0x40, WriteFlagThroughItems),
    Int16(kCellNumber),
    UnsignedMeasure(kCellConstantValue, WriteConstantValue),
    Row(kCellChoiceWidth, ReadApplicableMeasure, WriteApplicableMeasure),
    Row(kCellChoiceDepth, ReadApplicableMeasure, WriteApplicableMeasure),
    Int16(kCellAngleXY),
    Int16(kCellAngleYZ),
    Int16(kCellAngleZX),
    UnsignedMeasure(kCellBaseValue),
    Count(kCellBlockCount),
    Count(kCellElementCount),
    Row(kCellOwnerModel, ReadOwnerModel, WriteNothing),
    Row(kCellModelFinishTypeName, ReadModelFinishTypeName, WriteNothing),
    Row(kCellOwnerFamily, ReadOwnerFamily, WriteNothing),
    Row(kCellBlockFinishTypeName, ReadBlockFinishTypeName, WriteNothing),
    Row(kCellChoiceHeight, ReadApplicableMeasure, WriteApplicableMeasure),
    Row(kCellTexture, ReadRankFromOne, WriteRankFromOne),
    Int16(kCellAngleH),
    Int16(kCellAngleV),
    Int16(kCellOpening),
    // The byte of a 3D drawing.
    ByteFlag(kCellSmoothed, 0x1),
    ByteFlag(kCellNotShaded, 0x2),
    ByteFlag(kCellLeft, 0x4),
    ByteFlag(kCellClosed, 0x8),
    Row(kCellPrimitiveType, ReadByte, WriteByte),
    Row(kCellTextureType, ReadByte, WriteByte),
    Row(kCellOverIntensity, ReadSignedByte, WriteSignedByte),
    Flag(kCellNoOutline, 0x40),
    Flag(kCellTextured, 0x80),
    Row(kCellDirection, ReadDirection, WriteDirection),
    Row(kCellPassedDirection, ReadPassedDirection, WritePassedDirection),
    Row(kCellOpenClosed, ReadOpenClosed, WriteOpenClosed),
    Flag(kCellDetail, 0x01),
    Flag(kCellNotSmoothed, 0x200, WriteNotSmoothed),
    Row(kCellFinishKind, ReadByte, WriteByte),
    Row(kCellChoice, ReadChoice, WriteChoice),
    Row(kCellChained, ReadChained, WriteChained),
    Int16(kCellType),
    Row(kCellTrade, ReadSignedByte, WriteSignedByte, kHomeBlock),
    Row(kCellLayer, ReadSignedByte, WriteSignedByte, kHomeBlock),
    Row(kCellEcoParticipation, ReadEcoPrice, WriteEcoPrice, kHomeBlock),
    Row(kCellCategoryName, ReadChars, WriteRecordedChars, kHomeCategory),
    Row(kCellBlockName, ReadChars, WriteRecordedChars, kHomeBlockName),
    Row(kCellFamilyName, ReadChars, WriteRecordedChars, kHomeFamily),
    Row(kCellMargin, ReadMargin, WriteMargin),
    Row(kCellFinishChoice, ReadFinishChoice, WriteFinishChoice),
    Count(kCellFinishTypeCount),
    Count(kCellFinishCount),
    Count(kCellPrimitiveCount),
    SignedMeasure(kCellLengthMin),
    SignedMeasure(kCellLengthMax),
    SignedMeasure(kCellHeightMin),
    SignedMeasure(kCellHeightMax),
    Flag(kCellAdded, 0x100, WriteFlagThroughItems),
    Flag(kCellLinked, 0x80),
    SignedMeasure(kCellMarginH),
    SignedMeasure(kCellMarginV),
    Row(kCellLibrary, ReadChars, WriteChars),
    Row(kCellClass, ReadChars, WriteChars),
    Row(kCellFunction, ReadChars, WriteChars),
    Int16(kCellMitre),
    Int16(kCellGroup),
    Int16(kCellLeftPosition),
    Int16(kCellTopPosition),
    Flag(kCellGreyed, 0x1),
    Flag(kCellHidden, 0x2),
    Flag(kCellContentChanged, 0x4),
    Flag(kCellVisibilityChanged, 0x8),
    Int16(kCellControlType),
    Text(kCellText),
    Text(kCellValue),
    Text(kCellAttributes),
    Text(kCellStyle),
    Text(kCellVariables),
    Text(kCellCondition),
    Text(kCellTrue),
    Text(kCellFalse),
    Text(kCellComment),
    Text(kCellXml),
    Count(kCellControlCount),
    Count(kCellLineCount),
    Int16(kCellClone),
    Row(kCellEntityNumber, ReadNothing, WriteNothing),
};

// Indexed by type code once; codes beyond the table's are plain fields.
const CellRow& RowOf(int type) {
    // Its type code is 0 for every plain field, so a caller of CATALOG_CellType cannot learn the
    // code from the row it gets back.
    static constexpr CellRow kPlain = Row(0, ReadPlain, WritePlain);
    // Built on the first call and then shared. The codes in the table must lie between 0 and 255,
    // because they index the array without a check, and if a code stood in two rows the later one
    // would win.
    static const auto byType = [] {
        std::array<const CellRow*, 256> t{};
        for (const CellRow& row : kCellTypes)
            t[size_t(row.type.type)] = &row;
        return t;
    }();
    if (type < 0 || type >= int(byType.size()) || !byType[size_t(type)]) return kPlain;
    return *byType[size_t(type)];
}

} // namespace

// Says in which list, under which type and at which rank an element's cell really lives. It
// returns 0 and leaves the outputs alone for types with no such home, and for the family name,
// which the redirects resolve themselves from the block's record.
int CATALOG_ElementCellHome(const CATALOG* c, int block, int type, int* list, int* homeType,
                            int* rank) {
    switch (RowOf(type).elementHome) {
    case kHomeBlock:
        *list = kCatListBlocks;
        *homeType = type;
        *rank = block;
        return 1;
    // Blocks are clustered by category, so the cluster that holds the block gives the category's
    // rank.
    case kHomeCategory:
        *list = kCatListCategories;
        *homeType = kCellName;
        *rank = c->GetClusterRankOfItem(kCatListBlocks, block);
        return 1;
    case kHomeBlockName:
        *list = kCatListBlockNames;
        *homeType = kCellName;
        *rank = block;
        return 1;
    default:
        return 0;
    }
}

int CATALOG_ChildCountList(int list) {
    // The list whose groups hang off each item of a list, for the count cells.
    static constexpr struct {
        int16_t list;
        int16_t child;
    } kChildLists[] = {
        {kCatListCategories, kCatListBlocks},
        {kCatListBlocks, kCatListElements},
        {kCatListModels, kCatListModelFinishTypes},
        {kCatListModelFinishTypes, kCatListModelChoices},
        {kCatListDrawings3D, kCatListPrimitives3D},
        {kCatListFamilies, kCatListBlockFinishTypes},
        {kCatListWizards, kCatListWizardControls},
        {kCatListWizardDataTypes, kCatListWizardData},
        {kCatListBlockFinishTypes, kCatListBlockChoices},
    };
    for (const auto& row : kChildLists)
        if (row.list == list) return row.child;
    // The 2D drawings of a geometry set count their 2D primitives, two lists on.
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 0) return list + 2;
    return -1;
}

// Turns a group and a position in it into an absolute rank, or -1. SetChildCount uses it to find
// the last member of a group when it removes items.
int CATALOG_GroupItemRank(const CATALOG* c, int list, int group, int item) {
    if (!c || group < 0 || item < 0) return -1;
    if (CATALOG::HasIndexLists(list)) {
        // The unflat form keeps the groups in the list itself, so the index list is needed in flat
        // form alone.
        if (c->IsUnflatForm()) return c->GroupAndItemToItem(list, group, item);
        const VLIST* index = c->UseVList(IndexListOf(list));
        int16_t value = -1;
        if (!index || group >= index->clusters.count ||
            !index->GetItemInCluster(&value, group, item, c->IsOnDemand() ? c->fileHandle : 0))
            return -1;
        // The index stores plain ranks, so one that points outside the list is answered with -1
        // and never reaches the item access.
        return value >= 0 && value < c->UseList(list)->count ? value : -1;
    }
    const LIST* l = c->UseList(list);
    if (!l) return -1;
    // A list without clusters counts as one group with the number 0.
    if (!CATALOG::IsClusteredList(list)) return group == 0 && item < l->count ? item : -1;
    return c->ClusterAndItemToItem(list, group, item);
}

int CATALOG_ParseDecimal(const char* text, double* value) {
    if (!text || !value) return 0;
    std::string s = Trim(text);
    if (s.empty()) return 0;
    // A decimal comma is accepted: "12,5" is read as 12.5.
    for (char& ch : s)
        if (ch == ',') ch = '.';
    // strtod would also take exponents, hexadecimal numbers, "inf" and "nan". The filter refuses
    // them, so "1e5" is not a valid cell text.
    for (char ch : s)
        if (!(ch == '.' || ch == '-' || ch == '+' || (ch >= '0' && ch <= '9'))) return 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Catches what the filter lets through in the wrong order, such as "1.2.3" or "1-2", where the
    // parse stops before the end.
    if (!end || *end || !std::isfinite(v)) return 0;
    *value = v;
    return 1;
}

int CATALOG::GetCellText(int list, int type, int cluster, int item, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    // The buffer is emptied before the read, so it holds a valid empty string when the cell cannot
    // be read.
    buffer[0] = 0;
    std::string text;
    const int ok = ReadCell(this, list, type, cluster, item, &text);
    // A text too long for the buffer is cut and still terminated, and the result stays 1.
    if (ok) std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return ok;
}

int CATALOG::SetCellText(int list, int type, int cluster, int item, const char* text) {
    Cell cell;
    const int ok = WriteCell(this, list, type, cluster, item, text, &cell);
    // A change of a generic finish type with a kind spreads to the expanded finish types.
    if (ok && IsUnflatForm() &&
        (list == kCatListBlockFinishTypes || list == kCatListModelFinishTypes) && cell.rank >= 0) {
        // The record is fetched anew, because the writer may have replaced or moved the item. An
        // expansion that fails turns the result into 0, although the change itself stays.
        const auto* rec = static_cast<const uint8_t*>(UseItem(list, cell.rank));
        if (rec && rec[30] != 0 && (rec[31] & 0x80))
            return CATALOG_ExpandGenericFinishTypes(this, list) ? ok : 0;
    }
    return ok;
}

int CATALOG::GetGroupCellText(int list, int type, int group, int item, char* buffer,
                              int size) const {
    if (buffer && size > 0) buffer[0] = 0;
    // In the unflat form a group of these lists is not a cluster, so the address is turned into an
    // absolute rank and passed with cluster -1. For other lists, and in flat form, the group is
    // passed as the cluster.
    if (IsUnflatForm() && HasIndexLists(list) && group >= 0) {
        const int rank = GroupAndItemToItem(list, group, item);
        if (rank < 0) return 0;
        return GetCellText(list, type, -1, rank, buffer, size);
    }
    return GetCellText(list, type, group, item, buffer, size);
}

int CATALOG::SetGroupCellText(int list, int type, int group, int item, const char* text) {
    // Takes the same way as GetGroupCellText, so a cell is written at the address it was read
    // from.
    if (IsUnflatForm() && HasIndexLists(list) && group >= 0) {
        const int rank = GroupAndItemToItem(list, group, item);
        if (rank < 0) return 0;
        return SetCellText(list, type, -1, rank, text);
    }
    return SetCellText(list, type, group, item, text);
}

// ---------------------------------------------------------------------------------------
// Constants

int CATALOG::ApplyConstantValue(int constant, int oldValue, int newValue, int standardOnly) {
    // Geometry comes first, then the blocks and their elements. UpdateConstant calls this before
    // it stores the new value in the constant's record.
    int ok = CATALOG_ApplyConstantToGeometry(this, constant, oldValue, newValue);
    LIST* blocks = UseList(kCatListBlocks);
    for (int b = 0; b < blocks->count; ++b) {
        auto* block = static_cast<uint8_t*>(blocks->UseItem(b));
        if (!(block[1] & 0x01)) continue; // parametric blocks only
        const bool standard = IsItemStandard(kCatListBlocks, b) != 0;
        if (standardOnly && !standard) continue;
        // The number at 84 may be negative, hence the absolute value. A standard block always
        // takes the new value. Another takes it just when it still holds the old one: with a
        // change from 600 to 620, a block that stands at 650 keeps its own measure.
        if (std::abs(ItemGet<int16_t>(block, 84)) == constant &&
            (standard || ItemGet<int16_t>(block, 32) == oldValue))
            ItemPut<int16_t>(block, 32, int16_t(newValue));
        VLIST* elements = UseVList(kCatListElements);
        const int n = elements->GetClusterNb(b, 0);
        for (int e = 0; e < n; ++e) {
            auto* element = static_cast<uint8_t*>(elements->UseItemInCluster(b, e));
            // The block is fetched again after the element, so that no item pointer is held across
            // another access to the lists.
            block = static_cast<uint8_t*>(blocks->UseItem(b));
            if (!element || !block) return 0;
            // The block names a constant for each dimension at 78, 80 and 82, matching the width,
            // depth and height of the element. Each dimension is decided on its own, by the rule
            // used for the block.
            for (int d = 0; d < 3; ++d) {
                const int field = kElementWidthOffset + 2 * d;
                if (ItemGet<int16_t>(block, 78 + 2 * d) == constant &&
                    (standard || ItemGet<int16_t>(element, field) == oldValue))
                    ItemPut<int16_t>(element, field, int16_t(newValue));
            }
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Item list formatting

namespace {

// Fits a value to a width with blanks: right-aligned or left-aligned, cut when longer.
std::string Fit(const std::string& value, int width, bool right) {
    // A width of 0 means that none was asked for. To width 5, "12" becomes three blanks and "12"
    // when right-aligned, and "cabinet" is cut to "cabin".
    if (width <= 0) return value;
    if (int(value.size()) >= width) return value.substr(0, size_t(width));
    const std::string pad(size_t(width) - value.size(), ' ');
    return right ? pad + value : value + pad;
}

} // namespace

int CATALOG::FormatItemsList(int list, int cluster, int translate, const char* finishCode,
                             const char* finishOption, const char* format, char* buffer, int size,
                             HFILE file) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!format) return 0;
    const LIST* l = UseList(list);
    if (!l) return 0;
    // Filtering needs both the code and the option; with either one missing or empty all items
    // pass.
    const bool filtered = finishCode && *finishCode && finishOption && *finishOption;
    // With "@v" in the format no item is left out: each line shows 1 or 0 for whether it passes
    // the filter.
    const bool marked = filtered && std::strstr(format, "@v") != nullptr;
    const bool clustered = IsClusteredList(list);
    int first = 0, count = l->count;
    if (clustered) {
        INDEX d;
        if (!GetClusterIndex(&d, list, cluster)) return 0;
        first = d.first;
        count = d.count;
    }
    // A descriptor from a file is checked on open; one that still points outside the items
    // lists nothing.
    if (first < 0 || count < 0 || int64_t(first) + count > l->count) return 0;
    std::string all;
    for (int r = first; r < first + count; ++r) {
        // Standard items are left out of unclustered lists alone; within a cluster they are
        // listed.
        if (!clustered && IsItemStandard(list, r)) continue;
        char name[160] = {};
        GetItemName(name, list, r, 0, file, sizeof name);
        // When translating, categories and models whose name starts with '@' are skipped, since
        // the cut at '@' below would leave nothing of such a name.
        if (translate && (list == kCatListCategories || list == kCatListModels) && name[0] == '@')
            continue;
        const bool passes =
            !filtered || CATALOG_ItemPassesFinishFilter(this, list, r, finishCode, finishOption);
        if (filtered && !marked && !passes) continue;
        auto translated = [&](std::string s) {
            if (!translate) return s;
            char out[512];
            // A text without a translation is kept as it is.
            if (TranslateText(s.c_str(), out, sizeof out)) s = out;
            return s;
        };
        uint8_t rec[kMaxItem] = {};
        const bool have = l->itemSize <= kMaxItem && GetItemInList(list, rec, -1, r, file);
        std::string line;
        // Walks the format once per item. Characters outside the markers are copied, and a marker
        // is replaced by its value, fitted to a width in braces if one follows.
        for (const char* p = format; *p;) {
            if (*p != '@') {
                line += *p++;
                continue;
            }
            std::string value;
            size_t used = 0;
            bool right = false;
            bool known = true;
            auto starts = [&](const char* m) { return std::strncmp(p, m, std::strlen(m)) == 0; };
            // The longer markers have to be tried first: "@de" would otherwise be taken for "@d",
            // and "@hn" and "@ht" for "@h".
            if (starts("@a1")) {
                used = 3;
                // The marker gives the reference of the block's first element. In other lists, and
                // for a block without elements, it gives an empty text.
                const int block = list == kCatListBlocks ? r : -1;
                const int element =
                    block >= 0 ? ClusterAndItemToItem(kCatListElements, block, 0) : -1;
                uint8_t e[64];
                if (element >= 0 && GetItemInList(kCatListElements, e, -1, element, file))
                    value = FieldChars(e, 32);
            } else if (starts("@de")) {
                used = 3;
                LSCHAR t;
                t.Create(kLsCharStep, 1);
                if ((translate ? GetItemTextWithTranslation(&t, list, r, kCellDescription, file)
                               : GetItemText(&t, list, r, kCellDescription, file)) &&
                    t.count > 0)
                    value = static_cast<const char*>(t.UseItems());
                t.Destroy();
            } else if (starts("@hn")) {
                used = 3;
                value = CATALOG_GetItemDisplayName(this, list, r, translate);
            } else if (starts("@ht")) {
                used = 3;
                value = std::to_string(CATALOG_GetItemDisplayHeight(this, list, r));
            } else if (starts("@i")) {
                used = 2;
                value = std::to_string(r);
            } else if (starts("@n")) {
                used = 2;
                value = translate ? translated(name) : std::string(name);
            } else if (starts("@c")) {
                used = 2;
                char code[80] = {};
                GetItemCode(code, list, r, file, sizeof code);
                value = code;
            } else if (starts("@w") || starts("@d") || starts("@h")) {
                used = 2;
                right = true;
                const int offset = p[1] == 'w' ? 34 : p[1] == 'd' ? 36 : 38;
                // The offsets are applied whatever the list is, so this test keeps the read inside
                // the item. The value stays empty when the item is too short or could not be read.
                if (have && offset + 2 <= l->itemSize)
                    value = Measure(this, ItemGet<int16_t>(rec, offset));
            } else if (starts("@v")) {
                used = 2;
                value = passes ? "1" : "0";
            } else {
                known = false;
            }
            // An '@' that starts no known marker is copied as a character, and the scan goes on
            // right behind it.
            if (!known) {
                line += *p++;
                continue;
            }
            p += used;
            int width = 0;
            if (*p == '{') {
                const char* q = p + 1;
                int n = 0;
                // The loop stops once the number passes 4095, so a long row of digits cannot
                // overflow n.
                while (*q >= '0' && *q <= '9' && n <= 4095)
                    n = n * 10 + (*q++ - '0');
                // "@n{20}" fits the name to 20 characters. Braces that are empty, unclosed or out
                // of range are not consumed, so they appear in the line as text.
                if (*q == '}' && q > p + 1 && n >= 1 && n <= 4095) {
                    width = n;
                    p = q + 1;
                }
            }
            // The part behind an '@' goes before the width is applied, so the padding is reckoned
            // on what is shown.
            if (translate) {
                const size_t cut = value.find('@');
                if (cut != std::string::npos) value.resize(cut);
            }
            line += Fit(value, width, right);
        }
        all += line;
    }
    std::snprintf(buffer, size_t(size), "%s", all.c_str());
    return 1;
}

// Never returns null: a code without a row of its own gets the plain row. The pointer refers to
// static data, so it stays valid and must not be released.
const CATCELLTYPE* CATALOG_CellType(int type) {
    return &RowOf(type).type;
}

// Returns 0 for types that are not flags. The reader and the writers ask here for the bit, so that
// both use the same one: the price per item is 0x80 in the block choices and 0x400 in other lists.
uint32_t CATALOG_CellFlagBit(int list, int type) {
    const CATCELLTYPE& row = RowOf(type).type;
    if (row.kind != kCatCellFlag) return 0;
    return list == kCatListBlockChoices && row.blockChoiceBit ? row.blockChoiceBit : row.bit;
}
