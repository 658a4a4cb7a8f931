// Typed table cells: every field of every list has a type code, and the type decides how the
// field reads as text and how a text is written into it: units, bits, prices, ranks shown from
// 1, and the side effects a change has on other lists. The table views and the catalogue
// editor go through these two operations only.
#include "engine/catalog/catalog_cells.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/resource_strings.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_flat.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_tables.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_finish.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"
#include "engine/base/text_trim.h"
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

constexpr int kMaxItem = 512;

// The cell types whose kind decides how they are read and written. Flags in a byte are the
// last byte of a finish type, the byte of a 3D drawing and the families'.
constexpr CATCELLTYPE kCellTypes[] = {
    {2, kCatCellBlank, 0, 0, 0},
    {7, kCatCellUnsignedMeasure, 0, 0, 0},
    {8, kCatCellUnsignedMeasure, 0, 0, 0},
    {14, kCatCellUnsignedMeasure, 0, 0, 0},
    {15, kCatCellUnsignedMeasure, 0, 0, 0},
    {16, kCatCellUnsignedMeasure, 0, 0, 0},
    {19, kCatCellUnsignedMeasure, 0, 0, 0},
    {23, kCatCellText, 0, 0, 0},
    {24, kCatCellText, 0, 0, 0},
    {25, kCatCellInt16Decimal, 0, 0, 0},
    {34, kCatCellSignedMeasure, 0, 0, 0},
    {35, kCatCellSignedMeasure, 0, 0, 0},
    {37, kCatCellFlag, 0, 0x1000, 0},
    {38, kCatCellFlag, 0, 0x2000, 0},
    {39, kCatCellFlag, 0, 0x4000, 0},
    {42, kCatCellFlag, 1, 0x02, 0},
    {43, kCatCellFlag, 1, 0x04, 0},
    {44, kCatCellFlag, 1, 0x10, 0},
    {45, kCatCellFlag, 1, 0x08, 0},
    {46, kCatCellFlag, 1, 0x20, 0},
    {47, kCatCellFlag, 1, 0x40, 0},
    {48, kCatCellFlag, 1, 0x01, 0},
    {49, kCatCellFlag, 1, 0x04, 0},
    {50, kCatCellBlank, 0, 0, 0},
    {51, kCatCellBlank, 0, 0, 0},
    {52, kCatCellBlank, 0, 0, 0},
    {61, kCatCellFlag, 0, 0x400, 0x80},
    {62, kCatCellFlag, 0, 0x40, 0},
    {63, kCatCellInt16Decimal, 0, 0, 0},
    {64, kCatCellUnsignedMeasure, 0, 0, 0},
    {67, kCatCellInt16Decimal, 0, 0, 0},
    {68, kCatCellInt16Decimal, 0, 0, 0},
    {69, kCatCellInt16Decimal, 0, 0, 0},
    {70, kCatCellUnsignedMeasure, 0, 0, 0},
    {71, kCatCellChildCount, 0, 0, 0},
    {72, kCatCellChildCount, 0, 0, 0},
    {79, kCatCellInt16Decimal, 0, 0, 0},
    {80, kCatCellInt16Decimal, 0, 0, 0},
    {81, kCatCellInt16Decimal, 0, 0, 0},
    {82, kCatCellFlag, 1, 0x1, 0},
    {83, kCatCellFlag, 1, 0x2, 0},
    {84, kCatCellFlag, 1, 0x4, 0},
    {85, kCatCellFlag, 1, 0x8, 0},
    {90, kCatCellFlag, 0, 0x40, 0},
    {91, kCatCellFlag, 0, 0x80, 0},
    {95, kCatCellFlag, 0, 0x01, 0},
    {96, kCatCellFlag, 0, 0x200, 0},
    {102, kCatCellInt16Decimal, 0, 0, 0},
    {111, kCatCellChildCount, 0, 0, 0},
    {112, kCatCellChildCount, 0, 0, 0},
    {113, kCatCellChildCount, 0, 0, 0},
    {114, kCatCellSignedMeasure, 0, 0, 0},
    {115, kCatCellSignedMeasure, 0, 0, 0},
    {116, kCatCellSignedMeasure, 0, 0, 0},
    {117, kCatCellSignedMeasure, 0, 0, 0},
    {118, kCatCellFlag, 0, 0x100, 0},
    {119, kCatCellFlag, 0, 0x80, 0},
    {120, kCatCellSignedMeasure, 0, 0, 0},
    {121, kCatCellSignedMeasure, 0, 0, 0},
    {125, kCatCellInt16Decimal, 0, 0, 0},
    {126, kCatCellInt16Decimal, 0, 0, 0},
    {127, kCatCellInt16Decimal, 0, 0, 0},
    {128, kCatCellInt16Decimal, 0, 0, 0},
    {129, kCatCellFlag, 0, 0x1, 0},
    {130, kCatCellFlag, 0, 0x2, 0},
    {131, kCatCellFlag, 0, 0x4, 0},
    {132, kCatCellFlag, 0, 0x8, 0},
    {133, kCatCellInt16Decimal, 0, 0, 0},
    {134, kCatCellText, 0, 0, 0},
    {135, kCatCellText, 0, 0, 0},
    {136, kCatCellText, 0, 0, 0},
    {137, kCatCellText, 0, 0, 0},
    {138, kCatCellText, 0, 0, 0},
    {139, kCatCellText, 0, 0, 0},
    {140, kCatCellText, 0, 0, 0},
    {141, kCatCellText, 0, 0, 0},
    {142, kCatCellText, 0, 0, 0},
    {143, kCatCellText, 0, 0, 0},
    {144, kCatCellChildCount, 0, 0, 0},
    {145, kCatCellChildCount, 0, 0, 0},
    {146, kCatCellInt16Decimal, 0, 0, 0},
};

bool IsTextType(int type) {
    return CATALOG_CellType(type)->kind == kCatCellText;
}
bool IsBlankType(int type) {
    return CATALOG_CellType(type)->kind == kCatCellBlank;
}
uint32_t FlagBit(int list, int type) {
    return CATALOG_CellFlagBit(list, type);
}
bool ByteFlag(int type) {
    return CATALOG_CellType(type)->byteFlag != 0;
}
bool IsInt16DecimalType(int type) {
    return CATALOG_CellType(type)->kind == kCatCellInt16Decimal;
}
bool IsUnsignedMeasure(int type) {
    return CATALOG_CellType(type)->kind == kCatCellUnsignedMeasure;
}
bool IsSignedMeasure(int type) {
    return CATALOG_CellType(type)->kind == kCatCellSignedMeasure;
}
bool IsChildCount(int type) {
    return CATALOG_CellType(type)->kind == kCatCellChildCount;
}

using orvex::Trim;

// A whole signed decimal integer; blanks around allowed.
bool ParseInt(const char* text, long* value) {
    const std::string s = Trim(text);
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (!end || *end) return false;
    *value = v;
    return true;
}

// A whole number within [low, high]: values a field cannot hold are refused, not wrapped.
bool ParseIntIn(const char* text, long low, long high, long* value) {
    long v = 0;
    if (!ParseInt(text, &v) || v < low || v > high) return false;
    *value = v;
    return true;
}

std::string FieldChars(const uint8_t* p, int width) {
    size_t n = 0;
    while (n < size_t(width) && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies a text into a fixed field, cut so that a terminating NUL fits, the rest zeroed.
void PutChars(uint8_t* p, int width, const std::string& text, bool terminated = true) {
    std::memset(p, 0, size_t(width));
    const size_t room = terminated ? size_t(width > 0 ? width - 1 : 0) : size_t(width);
    std::memcpy(p, text.data(), std::min(text.size(), room));
}

std::string Number(double value, int decimals) {
    char text[kDb0TextMax];
    DB0(value, text, decimals);
    return text;
}

std::string Hundredths(int32_t value) {
    return Number(value / 100.0, 3);
}

const MEASUREUNIT* UnitOf(const CATALOG* c) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(c->unitRank);
    return u ? u : MEASUREUNIT_UseFromRank(0);
}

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
    if (v < (isUnsigned ? 0 : INT16_MIN) || v > (isUnsigned ? UINT16_MAX : INT16_MAX)) return false;
    *value = int16_t(v);
    return true;
}

// Element codes are packed behind the reference; both are rewritten together.
void PackElement(uint8_t* e, const std::string& reference, const std::string& code) {
    std::memset(e, 0, 32);
    std::memset(e + kElementCodeSpillOffset, 0, 6);
    const size_t a = std::min<size_t>(reference.size(), 31);
    std::memcpy(e, reference.data(), a);
    const std::string c = code.substr(0, 31);
    if (a <= 15) {
        std::memcpy(e + 16, c.data(), std::min<size_t>(c.size(), 16));
    } else if (c.size() + a + 1 < 32) {
        std::memcpy(e + a + 1, c.data(), c.size());
    } else {
        const size_t head = std::min(c.size(), 31 - a);
        std::memcpy(e + a + 1, c.data(), head);
        std::memcpy(e + kElementCodeSpillOffset, c.data() + head,
                    std::min<size_t>(c.size() - head, 6));
    }
}

std::string ElementCode(const uint8_t* e) {
    char code[64] = {};
    CATALOG_ElementCode(e, code);
    return code;
}

// An address made absolute, with the field of the type in the list (or its parallel list).
struct Cell {
    int list = -1;  // the list that holds the field
    int asked = -1; // the list the caller named
    int rank = -1;
    CATFIELD field{};
};

bool Locate(const CATALOG* c, int list, int type, int cluster, int item, Cell* out) {
    const LIST* l = c->UseList(list);
    if (!l) return false;
    int32_t cl = cluster, it = item;
    if (!c->NormaliseAddress(list, &cl, &it)) return false;
    const int rank = CATALOG::IsClusteredList(list) ? c->ClusterAndItemToItem(list, cl, it) : it;
    if (rank < 0 || rank >= l->count) return false;
    out->asked = list;
    out->rank = rank;
    out->list = list;
    const CATFIELD* f = CATALOG::FindField(list, type);
    if (!f && list == 9) {
        f = CATALOG::FindField(kCatListBlockNames, type);
        out->list = 7;
    }
    if (!f && list == 4) {
        f = CATALOG::FindField(kCatListRenderMaterials, type);
        out->list = 39;
    }
    if (!f) return false;
    if (out->list != list) {
        const LIST* parallel = c->UseList(out->list);
        if (!parallel || rank >= parallel->count) return false;
    }
    out->field = *f;
    return true;
}

// The element's block (absolute rank), -1.
int BlockOf(const CATALOG* c, int element) {
    return c->GetClusterRankOfItem(kCatListElements, element);
}

bool BlockPriced(const CATALOG* c, int block) {
    uint8_t b[128];
    return block >= 0 &&
           c->GetItemInList(kCatListBlocks, b, -1, block, c->IsOnDemand() ? c->fileHandle : 0) &&
           (ItemGet<uint16_t>(b, 3) & BLOCKF_PRICED);
}

int32_t EcoPrice(const uint8_t* b) {
    return int32_t((uint32_t(uint16_t(ItemGet<int16_t>(b, 21))) << 16) |
                   uint16_t(ItemGet<int16_t>(b, 13)));
}

void SetEcoPrice(uint8_t* b, int32_t value) {
    ItemPut<int16_t>(b, 13, int16_t(value & 0xFFFF));
    ItemPut<int16_t>(b, 21, int16_t(value >> 16));
}

// The block choices a block finish type offers, in their order (ranks in list 21).
std::vector<int> ChoicesOfType(const CATALOG* c, int type) {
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
    int v = stored;
    if (c->IsUnflatForm()) {
        const int count = c->UseList(kCatListTextures)->count;
        if (v >= kBuiltinTextureBase) {
            for (int i = 0; i < kBuiltinTextureCount; ++i)
                if (CATALOG_BuiltinTextureCode(i) == v - kBuiltinTextureBase) v = count + i;
        }
        if (v != -1) v += c->GetUserItemsNb(4, -1) - count;
    }
    return v + 1;
}

int16_t TextureFromCell(const CATALOG* c, long cell) {
    long v = cell - 1;
    if (c->IsUnflatForm() && v != -1) {
        const int count = c->UseList(kCatListTextures)->count;
        v -= c->GetUserItemsNb(4, -1) - count;
        if (v >= count && v - count < kBuiltinTextureCount)
            v = kBuiltinTextureBase + CATALOG_BuiltinTextureCode(int(v - count));
    }
    return int16_t(v);
}

int IndexListOf(int list) {
    return list == 18 ? 46 : list == 21 ? 20 : list == 29 ? 26 : list == 32 ? 31 : -1;
}

// The model owning a model finish type, the family owning a block finish type.
int OwnerOf(const CATALOG* c, int typeList, int type) {
    if (type < 0) return -1;
    return c->GetClusterRankOfItem(typeList, type);
}

std::string DisplayName(const CATALOG* c, int list, int rank) {
    char name[160] = {};
    if (rank < 0 ||
        !c->GetItemName(name, list, rank, 1, c->IsOnDemand() ? c->fileHandle : 0, sizeof name))
        return std::string();
    if (char* at = std::strchr(name, '@')) *at = 0;
    return name;
}

std::string NameOf(const CATALOG* c, int list, int rank) {
    char name[160] = {};
    if (rank >= 0)
        c->GetItemName(name, list, rank, 0, c->IsOnDemand() ? c->fileHandle : 0, sizeof name);
    return name;
}

int GroupCount(const CATALOG* c, int list, int rank) {
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    const int child = CATALOG_ChildCountList(list);
    if (child < 0) return 0;
    if (CATALOG::HasIndexLists(child)) return c->GetGroupSize(child, rank, file);
    return c->GetClusterSize(child, rank, file);
}

// ---------------------------------------------------------------------------------------
// Reading

// A choice of three held in two bits of a flag word: neither (0), the first (1), the second (2).
std::string ReadTwoBitChoice(const uint8_t* rec, int at, uint16_t first, uint16_t second) {
    const uint16_t f = ItemGet<uint16_t>(rec, at);
    return (f & first) ? "1" : (f & second) ? "2" : "0";
}
int WriteTwoBitChoice(uint8_t* rec, int at, const char* text, uint16_t first, uint16_t second) {
    long v;
    if (!ParseInt(text, &v)) return 0;
    uint16_t f = ItemGet<uint16_t>(rec, at) & uint16_t(~(first | second));
    if (v == 1) f |= first;
    if (v == 2) f |= second;
    ItemPut<uint16_t>(rec, at, f);
    return 1;
}

int ReadCell(const CATALOG* c, int list, int type, int cluster, int item, std::string* out);

// Element cells that live in the element's block, category or family.
int ReadElementRedirect(const CATALOG* c, int rank, int type, std::string* out) {
    const int block = BlockOf(c, rank);
    if (block < 0) return 0;
    int list, home, at;
    if (CATALOG_ElementCellHome(c, block, type, &list, &home, &at))
        return ReadCell(c, list, home, -1, at, out);
    switch (type) {
    case 108: {
        uint8_t b[128];
        if (!c->GetItemInList(kCatListBlocks, b, -1, block, c->IsOnDemand() ? c->fileHandle : 0))
            return 0;
        const int family = ItemGet<int16_t>(b, kBlockFamilyOffset);
        if (family < 0 || family >= c->UseList(kCatListFamilies)->count) return 1;
        return ReadCell(c, 44, 0, -1, family, out);
    }
    default:
        return 0;
    }
}

int ReadCell(const CATALOG* c, int list, int type, int cluster, int item, std::string* out) {
    out->clear();
    Cell cell;
    if (IsBlankType(type)) {
        const LIST* l = c->UseList(list);
        return l ? 1 : 0;
    }
    if (!Locate(c, list, type, cluster, item, &cell)) return 0;
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    const int rank = cell.rank;
    if (IsTextType(type)) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const int ok = c->GetItemText(&text, list, rank, type, file);
        if (ok && text.count > 0) out->assign(static_cast<const char*>(text.UseItems()));
        text.Destroy();
        return ok;
    }
    if (list == 15 && cell.field.offset < 0) return ReadElementRedirect(c, rank, type, out);
    if (cell.field.offset < 0) return 0; // values computed by the geometry lists
    if (type == 200) return 0;

    const LIST* l = c->UseList(cell.list);
    uint8_t rec[kMaxItem] = {};
    if (l->itemSize > kMaxItem || !c->GetItemInList(cell.list, rec, -1, rank, file)) return 0;
    const int at = cell.field.offset;
    const int width = cell.field.width;
    const uint8_t* p = rec + at;
    auto i16 = [&](int o) { return ItemGet<int16_t>(rec, o); };

    if (uint32_t bit = FlagBit(list, type); bit && width == 0) {
        const uint32_t value = ByteFlag(type) ? p[0] : ItemGet<uint16_t>(rec, at);
        *out = (value & bit) ? "1" : "0";
        return 1;
    }
    if (IsChildCount(type)) {
        *out = std::to_string(GroupCount(c, list, rank));
        return 1;
    }
    if (IsUnsignedMeasure(type)) {
        *out = Measure(c, ItemGet<uint16_t>(rec, at));
        return 1;
    }
    if (IsSignedMeasure(type)) {
        *out = Measure(c, i16(at));
        return 1;
    }
    if (IsInt16DecimalType(type)) {
        *out = std::to_string(i16(at));
        return 1;
    }
    switch (type) {
    case 0:
    case 13:
    case 5:
    case 122:
    case 123:
    case 124:
    case 106:
    case 107:
    case 108:
        *out = FieldChars(p, width);
        return 1;
    case 1: {
        if (list == 5 || list == 15 || list == 9) {
            char code[80] = {};
            if (!c->GetItemCode(code, list, rank, file, sizeof code)) return 0;
            *out = code;
        } else {
            *out = FieldChars(p, width);
        }
        return 1;
    }
    case 3: {
        char text[80];
        std::snprintf(text, sizeof text, "%u,%d,%d,%" PRIu32, unsigned(ItemGet<uint16_t>(p, 0)),
                      int(ItemGet<int16_t>(p, 2)), int(ItemGet<int16_t>(p, 4)),
                      ItemGet<uint32_t>(p, 6));
        *out = text;
        return 1;
    }
    case 4: {
        char text[80];
        std::snprintf(text, sizeof text, "%u,%" PRIu32 ",%d", unsigned(ItemGet<uint16_t>(p, 0)),
                      ItemGet<uint32_t>(p, 2), int(ItemGet<int16_t>(p, 6)));
        *out = text;
        return 1;
    }
    case 6:
        *out = i16(at) != -1 ? "1" : "0";
        return 1;
    case 65:
    case 66:
    case 77:
        if (c->IsUnflatForm() && !c->IsFieldApplicable(list, type, rank)) return 1;
        *out = Measure(c, i16(at));
        return 1;
    case 9:
        *out = Number(ItemGet<float>(p, 0), -2);
        return 1;
    case 10:
        *out = Number(1.0 - double(ItemGet<float>(p, 0)), -2);
        return 1;
    case 11:
        *out = std::to_string(i16(at));
        return 1;
    case 12:
        *out = (ItemGet<uint16_t>(rec, at) & 0x20) ? "0" : "1";
        return 1;
    case 17: {
        const uint16_t flags = ItemGet<uint16_t>(rec, at);
        char text[32] = {};
        if (flags & ELEMF_LEFT)
            ST1(text, 268, sizeof text);
        else if (flags & ELEMF_RIGHT)
            ST1(text, 269, sizeof text);
        *out = text;
        return 1;
    }
    case 18:
    case 36:
        if (list == 15 && !BlockPriced(c, BlockOf(c, rank))) return 1;
        *out = Hundredths(ItemGet<int32_t>(p, 0));
        return 1;
    case 105:
        *out = Hundredths(EcoPrice(rec));
        return 1;
    case 20:
        if (list == 9) {
            if (!(ItemGet<uint16_t>(rec, 3) & BLOCKF_PRICED))
                *out = "-1";
            else if (rec[2] == 6 && p[0] == 1)
                *out = "2";
            else
                *out = std::to_string(p[0]);
            return 1;
        }
        *out = p[0] == 255 ? "-1" : std::to_string(p[0]);
        return 1;
    case 21:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 78:
        *out = std::to_string(i16(at) + 1);
        return 1;
    case 22:
    case 86:
    case 88:
    case 99:
        *out = std::to_string(p[0]);
        return 1;
    case 89:
    case 103:
    case 104:
        *out = std::to_string(int(int8_t(p[0])));
        return 1;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
        *out = std::to_string(TextureToCell(c, i16(at)));
        return 1;
    case 40: {
        const int set = i16(84), drawing = i16(86);
        if (drawing == -1) {
            char none[64] = {};
            ST1(none, 324, sizeof none);
            *out = none;
            return 1;
        }
        const int drawings = kGeometryListBase + 5 * set;
        const std::string name = set >= 0 ? NameOf(c, drawings, drawing) : std::string();
        *out = name.empty() ? std::string() : name.substr(1);
        return 1;
    }
    case 41: {
        if (c->extendedFlags & CATEXT_HEX_IDS) {
            char text[16];
            std::snprintf(text, sizeof text, "%08" PRIX32, ItemGet<uint32_t>(p, 0));
            *out = text;
        } else {
            *out = rec[83] == 0 ? "1" : rec[83] == 1 ? "2" : "0";
        }
        return 1;
    }
    case 100: {
        const int bits = rec[31] & 0x0A;
        *out = bits == 0 ? "0" : bits == 0x0A ? "1" : bits == 0x08 ? "2" : "3";
        return 1;
    }
    case 101:
        *out = (rec[31] & 0x80) ? ((rec[31] & 0x01) ? "1" : "0") : ((rec[31] & 0x10) ? "1" : "0");
        return 1;
    case 92:
        *out = ReadTwoBitChoice(rec, at, 0x02, 0x04);
        return 1;
    case 94:
        *out = ReadTwoBitChoice(rec, at, 0x400, 0x800);
        return 1;
    case 93: {
        const uint16_t f = ItemGet<uint16_t>(rec, at);
        int v = 0;
        if ((PRIMITIVE_GetParamFlags(rec[0]) & 0x4000) && (f & 0x1000)) {
            const bool a = f & 0x2000, b = f & 0x4000;
            v = a && b ? 1 : a ? 2 : b ? 3 : 4;
        }
        *out = std::to_string(v);
        return 1;
    }
    case 73:
    case 74: {
        const int t = list == 29 ? rank : c->GetModelChoiceFirstType(rank);
        *out = type == 73 ? NameOf(c, 24, OwnerOf(c, 29, t)) : DisplayName(c, 29, t);
        return 1;
    }
    case 75:
    case 76: {
        const int t = list == 18 ? rank : c->GetFirstBlockChoiceOption(rank);
        *out = type == 75 ? NameOf(c, 44, OwnerOf(c, 18, t)) : DisplayName(c, 18, t);
        return 1;
    }
    case 109: {
        const int32_t price = ItemGet<int32_t>(rec, 40), purchase = ItemGet<int32_t>(rec, 54);
        if (price == 0 || purchase == 0) return 1;
        const double margin = (c->catalogFlags & CATFLAG_MARGIN_PURCHASE)
                                  ? (double(price) - purchase) / purchase * 100.0
                                  : (double(price) - purchase) / price * 100.0;
        *out = Number(margin, 3);
        return 1;
    }
    case 110: {
        uint8_t b[128];
        const int block = BlockOf(c, rank);
        if (block < 0 || !c->GetItemInList(kCatListBlocks, b, -1, block, file)) return 0;
        const int finishType = ItemGet<int16_t>(b, 46);
        if (finishType == -1) return 1;
        const std::vector<int> choices = ChoicesOfType(c, finishType);
        int position = 0;
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == i16(44)) position = int(i) + 1;
        *out = std::to_string(position);
        return 1;
    }
    default:
        break;
    }
    // Fields of no special form: numbers of their width, texts.
    if (width == 1) {
        *out = std::to_string(p[0]);
    } else if (width == 2) {
        *out = std::to_string(i16(at));
    } else if (width == 4) {
        *out = std::to_string(ItemGet<int32_t>(p, 0));
    } else if (width > 0) {
        *out = FieldChars(p, width);
    } else {
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Writing

// Replaces an item through the item layer (its fix-ups and dependants), from a changed copy.
int PutThroughItems(CATALOG* c, int list, int rank, const uint8_t* rec) {
    int32_t cl = -1, it = rank;
    if (!c->NormaliseAddress(list, &cl, &it)) return 0;
    return c->PutItemInCluster(list, rec, cl, it);
}

int WriteElementRedirect(CATALOG* c, int rank, int type, const char* text) {
    const int block = BlockOf(c, rank);
    if (block < 0) return 0;
    int list, home, at;
    if (CATALOG_ElementCellHome(c, block, type, &list, &home, &at))
        return c->SetCellText(list, home, -1, at, text);
    switch (type) {
    case 108: {
        const auto* b = static_cast<const uint8_t*>(c->UseItem(kCatListBlocks, block));
        if (!b) return 0;
        const int family = ItemGet<int16_t>(b, kBlockFamilyOffset);
        if (family < 0 || family >= c->UseList(kCatListFamilies)->count) return 0;
        return c->SetCellText(44, 0, -1, family, text);
    }
    default:
        return 0;
    }
}

// The sub-option slots of model choices (6 at 102) and block choices (6 at 93) that name a
// finish type lose it; the later slots close up.
void DropFromSubOptions(CATALOG* c, int typeList, int type) {
    const int choices = typeList == 29 ? 32 : 21;
    const int first = typeList == 29 ? 102 : 93;
    LIST* l = c->UseList(choices);
    for (int i = 0; i < l->count; ++i) {
        auto* rec = static_cast<uint8_t*>(l->UseItem(i));
        int16_t slots[6];
        int n = 0;
        for (int k = 0; k < 6; ++k) {
            const int16_t v = ItemGet<int16_t>(rec, first + 2 * k);
            if (v != type) slots[n++] = v;
        }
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
    if (child < 0 || wanted < 0 || wanted > 32767) return 0;
    int n = GroupCount(c, list, rank);
    // In flat form finish types and choices are unclustered: their group is a cluster of ranks
    // in the index list, which the item layer does not fill; it is kept here.
    const bool flatGroup = CATALOG::HasIndexLists(child) && !c->IsUnflatForm();
    VLIST* index = flatGroup ? c->UseVList(IndexListOf(child)) : nullptr;
    if (flatGroup && (!index || rank >= index->clusters.count)) return 0;
    while (n < wanted) {
        if (flatGroup) {
            const int at = c->UseList(child)->count;
            const int16_t value = int16_t(at);
            if (!c->InsertDefaultItem(child, 0, at)) return 0;
            if (!index->InsertItemsInCluster(&value, 1, rank, n)) {
                c->RemoveItemsInCluster(child, 0, at, 1);
                return 0;
            }
        } else if (!c->InsertDefaultGroupItem(child, rank, -1)) {
            return 0;
        }
        const int now = GroupCount(c, list, rank);
        if (now <= n) return 0;
        n = now;
    }
    while (n > wanted) {
        if (flatGroup) {
            const int last = CATALOG_GroupItemRank(c, child, rank, n - 1);
            if (last < 0 || !c->RemoveItemsInCluster(child, 0, last, 1)) return 0;
        } else if (!c->RemoveItemsInClusterTessark(child, rank, n - 1, 1)) {
            return 0;
        }
        const int now = GroupCount(c, list, rank);
        if (now >= n) return 0;
        n = now;
    }
    return 1;
}

// A new value of a constant: applied to the geometry and the blocks, then each block whose
// script names the constant is regenerated with the new value in place.
int UpdateConstant(CATALOG* c, int rank, int16_t value) {
    auto* rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
    if (!rec) return 0;
    const int16_t old = ItemGet<int16_t>(rec, 104);
    if (old == value) return 1;
    const int number = ItemGet<int16_t>(rec, 100);
    int ok = c->ApplyConstantValue(number, old, value, 0);
    char upper[16], lower[16];
    std::snprintf(upper, sizeof upper, "C%d", number);
    std::snprintf(lower, sizeof lower, "c%d", number);
    const LIST* blocks = c->UseList(kCatListBlocks);
    for (int b = 0; b < blocks->count; ++b) {
        const char* script = c->UseItemText(kCatListBlocks, b, 24);
        if (!script || (!std::strstr(script, upper) && !std::strstr(script, lower))) continue;
        ok &= c->PrepareBlockRegeneration(b);
        rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
        ItemPut<int16_t>(rec, 104, value);
        ok &= c->RegenerateBlockFromScript(b);
        rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
        ItemPut<int16_t>(rec, 104, old);
    }
    rec = static_cast<uint8_t*>(c->UseItem(kCatListConstants, rank));
    if (!rec) return 0;
    ItemPut<int16_t>(rec, 104, value);
    return ok;
}

int WriteCell(CATALOG* c, int list, int type, int cluster, int item, const char* text,
              Cell* located) {
    if (!text) text = "";
    if (c->IsOnDemand()) return 0;
    if (IsBlankType(type)) return c->UseList(list) ? 1 : 0;
    Cell& cell = *located;
    if (!Locate(c, list, type, cluster, item, &cell)) return 0;
    const int rank = cell.rank;
    if (IsTextType(type)) {
        LSCHAR t;
        t.Create(kLsCharStep, 1);
        int ok = t.AddString(text);
        ok = ok && c->SetItemText(&t, list, rank, type);
        t.Destroy();
        return ok;
    }
    if (list == 15 && cell.field.offset < 0) return WriteElementRedirect(c, rank, type, text);
    if (cell.field.offset < 0 || type == 200) return 0;

    LIST* l = c->UseList(cell.list);
    auto* rec = static_cast<uint8_t*>(l->UseItem(rank));
    if (!rec || l->itemSize > kMaxItem) return 0;
    const int at = cell.field.offset;
    const int width = cell.field.width;
    uint8_t* p = rec + at;
    const bool on = text[0] != 0;
    long v = 0;

    if (uint32_t bit = FlagBit(list, type); bit && width == 0) {
        if (type == 96 && rec[0] != 15 && rec[0] != 25) return 0;
        if (type == 61 || type == 62 || type == 118) {
            // Through the item layer, so the choice's price list follows its flags.
            uint8_t copy[kMaxItem];
            std::memcpy(copy, rec, size_t(l->itemSize));
            uint16_t f = ItemGet<uint16_t>(copy, at);
            f = uint16_t(on ? f | bit : f & ~bit);
            ItemPut<uint16_t>(copy, at, f);
            return PutThroughItems(c, list, rank, copy);
        }
        if (ByteFlag(type)) {
            p[0] = uint8_t(on ? p[0] | bit : p[0] & ~bit);
        } else {
            uint16_t f = ItemGet<uint16_t>(rec, at);
            f = uint16_t(on ? f | bit : f & ~bit);
            ItemPut<uint16_t>(rec, at, f);
        }
        if (type >= 42 && type <= 48 && c->IsUnflatForm()) return c->RefreshFamilyBlocks(rank);
        return 1;
    }
    if (IsChildCount(type)) return ParseInt(text, &v) ? SetChildCount(c, list, rank, v) : 0;
    if (IsUnsignedMeasure(type) || IsSignedMeasure(type)) {
        int16_t value;
        if (!ParseMeasure(c, text, &value, IsUnsignedMeasure(type))) return 0;
        if (type == 64 && list == 67) return UpdateConstant(c, rank, value);
        ItemPut<int16_t>(rec, at, value);
        return 1;
    }
    if (IsInt16DecimalType(type)) {
        if (!ParseIntIn(text, -32768, 65535, &v)) return 0;
        ItemPut<int16_t>(rec, at, int16_t(v));
        return 1;
    }
    switch (type) {
    case 0:
    case 13: {
        if (list == 15) {
            const std::string code = ElementCode(rec);
            PackElement(rec, text, code);
            return 1;
        }
        if (list == 69 && type == 0) {
            FILEDESC desc{};
            std::memcpy(&desc, rec, sizeof desc);
            TLIST<unsigned char> bytes;
            bytes.Create(256);
            int ok = c->InitFileDescFromFile(&desc, &bytes, text);
            ok = ok && c->PutItemInCluster(69, &desc, nullptr, &bytes, nullptr, 0, rank);
            bytes.Destroy();
            return ok;
        }
        if (type == 0 && CATALOG::HasTranslatableNames(cell.list, c))
            c->RecordTextChange(FieldChars(p, width).c_str(), text, 1);
        PutChars(p, width, text);
        return 1;
    }
    case 106:
    case 107:
    case 108:
        c->RecordTextChange(FieldChars(p, width).c_str(), text, 1);
        PutChars(p, width, text);
        return 1;
    case 122:
    case 123:
    case 124:
        PutChars(p, width, text);
        return 1;
    case 5: {
        PutChars(p, width, text);
        if (ItemGet<int16_t>(rec, 126) != -1)
            return c->SetTextureFileIncorporationState(rank, 1, nullptr);
        return 1;
    }
    case 1: {
        const std::string code = text;
        if (list == 5) {
            std::memset(rec + 31, ' ', 4);
            std::memcpy(rec + 31, code.data(), std::min<size_t>(code.size(), 4));
        } else if (list == 15) {
            const std::string reference = FieldChars(rec, 32);
            PackElement(rec, reference, code);
        } else if (list == 9) {
            PutChars(rec + kBlockCodeOffset, 10, code, false);
        } else {
            PutChars(p, width, code);
        }
        return 1;
    }
    case 3: {
        unsigned short a;
        short b, d;
        uint32_t e;
        char tail;
        if (std::sscanf(text, "%hu,%hd,%hd,%" SCNu32 "%c", &a, &b, &d, &e, &tail) != 4) return 0;
        ItemPut<uint16_t>(p, 0, a);
        ItemPut<int16_t>(p, 2, b);
        ItemPut<int16_t>(p, 4, d);
        ItemPut<uint32_t>(p, 6, e);
        return 1;
    }
    case 4: {
        unsigned short a;
        uint32_t colour;
        short d;
        char tail;
        if (std::sscanf(text, "%hu,%" SCNu32 ",%hd%c", &a, &colour, &d, &tail) != 3) return 0;
        ItemPut<uint16_t>(p, 0, a);
        ItemPut<uint32_t>(p, 2, colour);
        ItemPut<int16_t>(p, 6, d);
        if (list == 4) {
            auto* m = static_cast<uint8_t*>(c->UseItem(kCatListRenderMaterials, rank));
            if (m) {
                m[4] = uint8_t(colour & 0xFF);
                m[3] = uint8_t((colour >> 8) & 0xFF);
                m[2] = uint8_t((colour >> 16) & 0xFF);
            }
        }
        return 1;
    }
    case 6:
        return c->SetTextureFileIncorporationState(rank, on && std::strcmp(text, "0") != 0,
                                                   nullptr);
    case 65:
    case 66:
    case 77: {
        if (!c->IsFieldApplicable(list, type, rank)) return 0;
        int16_t value;
        if (!ParseMeasure(c, text, &value)) return 0;
        ItemPut<int16_t>(rec, at, value);
        return 1;
    }
    case 9:
    case 10: {
        double value;
        if (!CATALOG_ParseDecimal(text, &value) || value < 0.0 || value > 1.0) return 0;
        if (type == 10) {
            ItemPut<float>(p, 0, float(1.0 - value));
            return 1;
        }
        ItemPut<float>(p, 0, float(value));
        if (value > 0.0 && ItemGet<float>(rec, 54) == 0.0f)
            ItemPut<float>(rec, 54, ItemGet<float>(rec, 50));
        return 1;
    }
    case 11:
        ItemPut<int16_t>(rec, at, int16_t(on ? 1 : 0));
        return 1;
    case 12: {
        uint16_t f = ItemGet<uint16_t>(rec, at);
        f = uint16_t(on ? f & ~0x20 : f | 0x20);
        ItemPut<uint16_t>(rec, at, f);
        return 1;
    }
    case 17: {
        char left[32] = {}, right[32] = {};
        ST1(left, 268, sizeof left);
        ST1(right, 269, sizeof right);
        uint16_t f = ItemGet<uint16_t>(rec, at) & uint16_t(~(ELEMF_LEFT | ELEMF_RIGHT));
        if (left[0] && CATALOG_EqualNoCase(text, left)) f |= ELEMF_LEFT;
        if (right[0] && CATALOG_EqualNoCase(text, right)) f |= ELEMF_RIGHT;
        ItemPut<uint16_t>(rec, at, f);
        return 1;
    }
    case 18:
    case 36: {
        if (list == 15 && !BlockPriced(c, BlockOf(c, rank))) return 0;
        int32_t value;
        if (!CATALOG_ParsePrice(text, &value)) return 0;
        ItemPut<int32_t>(p, 0, value);
        return 1;
    }
    case 105: {
        int32_t value;
        if (!CATALOG_ParsePrice(text, &value)) return 0;
        SetEcoPrice(rec, value);
        return 1;
    }
    case 20: {
        if (!ParseIntIn(text, -1, 255, &v)) return 0;
        if (list != 9) {
            p[0] = uint8_t(v);
            return 1;
        }
        uint8_t copy[128];
        std::memcpy(copy, rec, sizeof copy);
        uint16_t f = ItemGet<uint16_t>(copy, 3);
        if (v == -1) {
            f &= uint16_t(~(BLOCKF_PRICED | BLOCKF_MODEL_PRICES));
            copy[at] = 0;
        } else {
            f |= BLOCKF_PRICED;
            const int family = ItemGet<int16_t>(copy, kBlockFamilyOffset);
            if (family >= 0 && family < c->UseList(kCatListFamilies)->count &&
                c->IsItemStandard(kCatListFamilies, family))
                f |= BLOCKF_MODEL_PRICES;
            copy[at] = uint8_t(v == 2 && copy[2] == 6 ? 1 : v);
        }
        ItemPut<uint16_t>(copy, 3, f);
        return PutThroughItems(c, 9, rank, copy);
    }
    case 21:
        if (!ParseIntIn(text, -32767, 32768, &v)) return 0;
        ItemPut<int16_t>(rec, at, int16_t(v - 1));
        if (list == 9 && c->IsUnflatForm()) return c->RefreshBlockFromFamily(rank);
        return 1;
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 78:
        if (!ParseIntIn(text, -32767, 32768, &v)) return 0;
        ItemPut<int16_t>(rec, at, int16_t(v - 1));
        return 1;
    case 22: {
        if (!ParseIntIn(text, 0, 255, &v)) return 0;
        const uint8_t old = p[0];
        p[0] = uint8_t(v);
        if (list == 9 && old != p[0]) return c->RegenerateBlockFromScript(rank);
        return 1;
    }
    case 86:
    case 88:
    case 99:
        if (!ParseIntIn(text, 0, 255, &v)) return 0;
        p[0] = uint8_t(v);
        return 1;
    case 89:
    case 103:
    case 104:
        if (!ParseIntIn(text, -128, 255, &v)) return 0;
        p[0] = uint8_t(int8_t(v));
        return 1;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
        if (!ParseIntIn(text, -32767, 65536, &v)) return 0;
        ItemPut<int16_t>(rec, at, TextureFromCell(c, v));
        return 1;
    case 40: {
        const int set = ItemGet<int16_t>(rec, 84);
        const int drawings = kGeometryListBase + 5 * set;
        int found = -1;
        if (set >= 0 && c->UseList(drawings)) {
            const std::string name = std::string("!") + text;
            found = c->FindName(drawings, name.c_str(), 0, 0, 0, 0);
        }
        ItemPut<int16_t>(rec, 86, int16_t(found));
        return 1;
    }
    case 41: {
        if (c->extendedFlags & CATEXT_HEX_IDS) {
            const std::string s = Trim(text);
            if (s.empty() || s.size() > 8) return 0;
            char* end = nullptr;
            const unsigned long id = std::strtoul(s.c_str(), &end, 16);
            if (!end || *end || s[0] == '-' || s[0] == '+') return 0;
            ItemPut<uint32_t>(p, 0, uint32_t(id));
            const bool low = (id & 0xFFFFF) != 0;
            rec[82] = id == 0 ? 0 : low && id < 0x100000 ? 13 : !low && id >= 0x100000 ? 14 : 15;
            return 1;
        }
        if (!ParseInt(text, &v)) return 0;
        rec[83] = v == 0 ? 255 : v == 1 ? 0 : 1;
        rec[82] = v == 0 ? 15 : v == 1 ? 13 : 14;
        return 1;
    }
    case 100:
        if (!ParseInt(text, &v)) return 0;
        rec[31] = uint8_t((rec[31] & ~0x0A) | (v == 0 ? 0 : v == 1 ? 0x0A : v == 2 ? 0x08 : 0x02));
        return 1;
    case 101: {
        if (rec[31] & 0x80) {
            rec[31] = uint8_t(on ? rec[31] | 0x01 : rec[31] & ~0x01);
            return 1;
        }
        const int owner = OwnerOf(c, list, rank);
        if (on) {
            if (owner < 0) return 0;
            rec[31] |= 0x10;
        } else {
            rec[31] &= uint8_t(~0x10);
            DropFromSubOptions(c, list, rank);
        }
        if (list == 18 && owner >= 0) return c->RefreshFamilyBlocks(owner);
        return 1;
    }
    case 92:
        return WriteTwoBitChoice(rec, at, text, 0x02, 0x04);
    case 94:
        return WriteTwoBitChoice(rec, at, text, 0x400, 0x800);
    case 93: {
        if (!(PRIMITIVE_GetParamFlags(rec[0]) & 0x4000) || !ParseInt(text, &v)) return 0;
        uint16_t f = ItemGet<uint16_t>(rec, at) & uint16_t(~0x7000);
        if (v > 0) {
            f |= 0x1000;
            if (v == 1) f |= 0x6000;
            if (v == 2) f |= 0x2000;
            if (v == 3) f |= 0x4000;
        }
        ItemPut<uint16_t>(rec, at, f);
        return 1;
    }
    case 109: {
        double margin;
        if (!CATALOG_ParseDecimal(text, &margin)) return 0;
        const int32_t price = ItemGet<int32_t>(rec, 40), purchase = ItemGet<int32_t>(rec, 54);
        // A result beyond the 32-bit prices is refused, not clamped.
        auto fits = [](double v) { return v > -2147483648.5 && v < 2147483647.5; };
        if (c->catalogFlags & CATFLAG_MARGIN_PURCHASE) {
            const double v = purchase * (1.0 + margin / 100.0);
            if (purchase != 0 && !fits(v)) return 0;
            if (purchase != 0) ItemPut<int32_t>(rec, 40, DB3(v));
        } else if (price != 0) {
            const double v = price * (1.0 - margin / 100.0);
            if (!fits(v)) return 0;
            ItemPut<int32_t>(rec, 54, DB3(v));
        }
        return 1;
    }
    case 110: {
        if (!ParseInt(text, &v)) return 0;
        const int block = BlockOf(c, rank);
        const auto* b = static_cast<const uint8_t*>(c->UseItem(kCatListBlocks, block));
        if (!b) return 0;
        const int finishType = ItemGet<int16_t>(b, 46);
        if (finishType == -1) return 0;
        const std::vector<int> choices = ChoicesOfType(c, finishType);
        int16_t choice = -1;
        if (v != 0) {
            if (v < 1 || size_t(v) > choices.size()) return 0;
            choice = int16_t(choices[size_t(v - 1)]);
        }
        ItemPut<int16_t>(rec, 44, choice);
        uint16_t f = ItemGet<uint16_t>(rec, 32);
        f = uint16_t(choice >= 0 ? f | ELEMF_FOR_CHOICE : f & ~ELEMF_FOR_CHOICE);
        ItemPut<uint16_t>(rec, 32, f);
        return 1;
    }
    case 73:
    case 74:
    case 75:
    case 76:
        return 0; // read only
    default:
        break;
    }
    if (width == 1) {
        if (!ParseIntIn(text, -128, 255, &v)) return 0;
        p[0] = uint8_t(v);
    } else if (width == 2) {
        if (!ParseIntIn(text, -32768, 65535, &v)) return 0;
        ItemPut<int16_t>(p, 0, int16_t(v));
    } else if (width == 4) {
        if (!ParseIntIn(text, INT32_MIN, INT32_MAX, &v)) return 0;
        ItemPut<int32_t>(p, 0, int32_t(v));
    } else if (width > 0) {
        PutChars(p, width, text);
    } else {
        return 0;
    }
    return 1;
}

} // namespace

int CATALOG_ElementCellHome(const CATALOG* c, int block, int type, int* list, int* homeType,
                            int* rank) {
    switch (type) {
    case 20:
    case 26:
    case 103:
    case 104:
    case 105:
        *list = 9;
        *homeType = type;
        *rank = block;
        return 1;
    case 106:
        *list = 5;
        *homeType = 0;
        *rank = c->GetClusterRankOfItem(kCatListBlocks, block);
        return 1;
    case 107:
        *list = 7;
        *homeType = 0;
        *rank = block;
        return 1;
    default:
        return 0;
    }
}

int CATALOG_ChildCountList(int list) {
    switch (list) {
    case 5:
        return 9;
    case 9:
        return 15;
    case 24:
        return 29;
    case 29:
        return 32;
    case 34:
        return 36;
    case 44:
        return 18;
    case 49:
        return 53;
    case 60:
        return 62;
    case 18:
        return 21;
    default:
        break;
    }
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 0) return list + 2;
    return -1;
}

int CATALOG_GroupItemRank(const CATALOG* c, int list, int group, int item) {
    if (!c || group < 0 || item < 0) return -1;
    if (CATALOG::HasIndexLists(list)) {
        if (c->IsUnflatForm()) return c->GroupAndItemToItem(list, group, item);
        const VLIST* index = c->UseVList(IndexListOf(list));
        int16_t value = -1;
        if (!index || group >= index->clusters.count ||
            !index->GetItemInCluster(&value, group, item, c->IsOnDemand() ? c->fileHandle : 0))
            return -1;
        return value >= 0 && value < c->UseList(list)->count ? value : -1;
    }
    const LIST* l = c->UseList(list);
    if (!l) return -1;
    if (!CATALOG::IsClusteredList(list)) return group == 0 && item < l->count ? item : -1;
    return c->ClusterAndItemToItem(list, group, item);
}

int CATALOG_ParseDecimal(const char* text, double* value) {
    if (!text || !value) return 0;
    std::string s = Trim(text);
    if (s.empty()) return 0;
    for (char& ch : s)
        if (ch == ',') ch = '.';
    for (char ch : s)
        if (!(ch == '.' || ch == '-' || ch == '+' || (ch >= '0' && ch <= '9'))) return 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (!end || *end || !std::isfinite(v)) return 0;
    *value = v;
    return 1;
}

int CATALOG::GetCellText(int list, int type, int cluster, int item, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    std::string text;
    const int ok = ReadCell(this, list, type, cluster, item, &text);
    if (ok) std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return ok;
}

int CATALOG::SetCellText(int list, int type, int cluster, int item, const char* text) {
    Cell cell;
    const int ok = WriteCell(this, list, type, cluster, item, text, &cell);
    // A change of a generic finish type with a kind spreads to the expanded finish types.
    if (ok && IsUnflatForm() && (list == 18 || list == 29) && cell.rank >= 0) {
        const auto* rec = static_cast<const uint8_t*>(UseItem(list, cell.rank));
        if (rec && rec[30] != 0 && (rec[31] & 0x80))
            return CATALOG_ExpandGenericFinishTypes(this, list) ? ok : 0;
    }
    return ok;
}

int CATALOG::GetGroupCellText(int list, int type, int group, int item, char* buffer,
                              int size) const {
    if (buffer && size > 0) buffer[0] = 0;
    if (IsUnflatForm() && HasIndexLists(list) && group >= 0) {
        const int rank = GroupAndItemToItem(list, group, item);
        if (rank < 0) return 0;
        return GetCellText(list, type, -1, rank, buffer, size);
    }
    return GetCellText(list, type, group, item, buffer, size);
}

int CATALOG::SetGroupCellText(int list, int type, int group, int item, const char* text) {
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
    int ok = CATALOG_ApplyConstantToGeometry(this, constant, oldValue, newValue);
    LIST* blocks = UseList(kCatListBlocks);
    for (int b = 0; b < blocks->count; ++b) {
        auto* block = static_cast<uint8_t*>(blocks->UseItem(b));
        if (!(block[1] & 0x01)) continue; // parametric blocks only
        const bool standard = IsItemStandard(kCatListBlocks, b) != 0;
        if (standardOnly && !standard) continue;
        if (std::abs(ItemGet<int16_t>(block, 84)) == constant &&
            (standard || ItemGet<int16_t>(block, 32) == oldValue))
            ItemPut<int16_t>(block, 32, int16_t(newValue));
        VLIST* elements = UseVList(kCatListElements);
        const int n = elements->GetClusterNb(b, 0);
        for (int e = 0; e < n; ++e) {
            auto* element = static_cast<uint8_t*>(elements->UseItemInCluster(b, e));
            block = static_cast<uint8_t*>(blocks->UseItem(b));
            if (!element || !block) return 0;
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
    const bool filtered = finishCode && *finishCode && finishOption && *finishOption;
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
        if (!clustered && IsItemStandard(list, r)) continue;
        char name[160] = {};
        GetItemName(name, list, r, 0, file, sizeof name);
        if (translate && (list == 5 || list == 24) && name[0] == '@') continue;
        const bool passes =
            !filtered || CATALOG_ItemPassesFinishFilter(this, list, r, finishCode, finishOption);
        if (filtered && !marked && !passes) continue;
        auto translated = [&](std::string s) {
            if (!translate) return s;
            char out[512];
            if (TranslateText(s.c_str(), out, sizeof out)) s = out;
            return s;
        };
        uint8_t rec[kMaxItem] = {};
        const bool have = l->itemSize <= kMaxItem && GetItemInList(list, rec, -1, r, file);
        std::string line;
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
            if (starts("@a1")) {
                used = 3;
                const int block = list == 9 ? r : -1;
                const int element =
                    block >= 0 ? ClusterAndItemToItem(kCatListElements, block, 0) : -1;
                uint8_t e[64];
                if (element >= 0 && GetItemInList(kCatListElements, e, -1, element, file))
                    value = FieldChars(e, 32);
            } else if (starts("@de")) {
                used = 3;
                LSCHAR t;
                t.Create(kLsCharStep, 1);
                if ((translate ? GetItemTextWithTranslation(&t, list, r, 23, file)
                               : GetItemText(&t, list, r, 23, file)) &&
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
                if (have && offset + 2 <= l->itemSize)
                    value = Measure(this, ItemGet<int16_t>(rec, offset));
            } else if (starts("@v")) {
                used = 2;
                value = passes ? "1" : "0";
            } else {
                known = false;
            }
            if (!known) {
                line += *p++;
                continue;
            }
            p += used;
            int width = 0;
            if (*p == '{') {
                const char* q = p + 1;
                int n = 0;
                while (*q >= '0' && *q <= '9' && n <= 4095)
                    n = n * 10 + (*q++ - '0');
                if (*q == '}' && q > p + 1 && n >= 1 && n <= 4095) {
                    width = n;
                    p = q + 1;
                }
            }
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

const CATCELLTYPE* CATALOG_CellType(int type) {
    static const CATCELLTYPE kOther{0, kCatCellOther, 0, 0, 0};
    // Indexed by type code once; codes beyond the table's are all of the other kind.
    static const auto byType = [] {
        std::array<const CATCELLTYPE*, 256> t{};
        for (const CATCELLTYPE& row : kCellTypes)
            t[size_t(row.type)] = &row;
        return t;
    }();
    if (type < 0 || type >= int(byType.size()) || !byType[size_t(type)]) return &kOther;
    return byType[size_t(type)];
}

uint32_t CATALOG_CellFlagBit(int list, int type) {
    const CATCELLTYPE* row = CATALOG_CellType(type);
    if (row->kind != kCatCellFlag) return 0;
    return list == kCatListBlockChoices && row->blockChoiceBit ? row->blockChoiceBit : row->bit;
}
