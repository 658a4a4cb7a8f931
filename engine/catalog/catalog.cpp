// The catalogue record, its list schema and the operations that need nothing beyond it.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_wizards.h"

#include "engine/base/dico.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_flat.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_props.h"
#include "engine/catalog/catalog_standard.h"
#include "engine/catalog/catalog_texts.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/heap.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Layout of one list: place of its header, item length, parent list or -1, and its fields as text
// for Parse. The row index is the list number, so rows keep their order, and itemSize stays above
// zero because StepFor divides by it.
struct SchemaRow {
    int offset; // record offset of the header, -1 for lists 66 and up
    int itemSize;
    int parent;
    const char* fields; // "type:offset:width ..." with "v" for an offset not in the item
};

// Rows of lists 0-71.
const SchemaRow kRows[kCatalogSchemaLists] = {
    {316, 1, -1, ""},
    {336, 2, -1, ""},
    {356, 2, -1, ""},
    {376, 2, -1, ""},
    {396, 58, -1, "0:0:25 1:43:9 3:25:10 4:35:8 200:52:2"},
    {416, 35, -1, "0:0:31 1:31:4 71:0:0"},
    {436, 8, -1, ""},
    {456, 32, -1, "0:0:31"},
    {476, 8, 5, ""},
    {496, 128, 5,
     "1:112:10 22:31:1 19:32:2 20:92:1 26:44:2 21:40:2 103:93:1 104:34:1 105:21:2 72:0:0 "
     "23:v:1 24:v:1"},
    {516, 8, 9, ""},
    {536, 1, 9, "23:0:1 24:0:1"},
    {556, 8, 9, ""},
    {576, 8, 9, ""},
    {596, 8, 9, ""},
    {616, 64, 9,
     "13:0:32 0:0:32 1:16:16 14:34:2 15:36:2 16:38:2 17:32:0 36:40:4 18:54:4 110:44:2 109:0:0 "
     "106:v:31 107:v:31 108:v:31 23:v:1 24:v:1 20:v:1 103:v:1 104:v:1 26:v:2 105:v:2"},
    {636, 8, 9, ""},
    {656, 256, 9, "0:0:31"},
    {676, 32, -1, "0:0:30 99:30:1 100:31:0 101:31:0 49:31:0 73:0:0 75:0:0 112:0:0"},
    {916, 8, 18, ""},
    {936, 2, 18, ""},
    {736, 128, -1,
     "0:0:31 1:31:9 2:42:20 36:84:4 18:124:4 20:88:1 26:62:2 27:64:2 28:66:2 29:68:2 30:70:2 "
     "31:72:2 32:74:2 33:76:2 53:93:2 54:95:2 55:97:2 56:99:2 57:101:2 58:103:2 102:119:2 "
     "61:40:0 118:40:0 62:40:0 65:111:2 66:115:2 77:117:2 75:0:0 76:0:0"},
    {756, 8, 21, ""},
    {776, 8, 21, ""},
    {796, 128, -1, "0:0:31 1:31:9 25:78:2 2:42:20 111:0:0 23:v:1 24:v:1"},
    {816, 8, 24, ""},
    {836, 2, 24, ""},
    {856, 8, 24, ""},
    {876, 1, 24, "23:0:1 24:0:1"},
    {896, 32, -1, "0:0:30 99:30:1 100:31:0 101:31:0 49:31:0 73:0:0 75:0:0 112:0:0"},
    {696, 8, 29, ""},
    {716, 2, 29, ""},
    {956, 128, -1,
     "0:0:31 1:31:9 2:42:20 36:78:4 18:124:4 20:82:1 41:110:4 120:108:2 121:122:2 40:86:2 "
     "114:88:2 115:90:2 34:92:2 116:94:2 117:96:2 35:98:2 26:62:2 27:64:2 28:66:2 29:68:2 "
     "30:70:2 31:72:2 32:74:2 33:76:2 53:102:2 54:104:2 55:106:2 56:108:2 57:110:2 58:112:2 "
     "102:118:2 61:40:0 118:40:0 62:40:0 37:40:0 38:40:0 39:40:0 119:40:0 73:0:0 74:0:0"},
    {976, 100, -1, ""},
    {996, 64, -1,
     "0:0:25 200:40:2 14:25:2 15:27:2 16:29:2 79:33:2 80:35:2 81:42:2 82:37:0 83:37:0 84:37:0 "
     "85:37:0 113:0:0"},
    {1016, 8, 34, ""},
    {1036, 10, 34,
     "86:0:1 88:1:1 78:2:2 89:6:1 90:4:0 91:4:0 92:4:0 93:4:0 94:4:0 95:4:0 96:4:0 87:v:2 "
     "97:v:2 98:v:2 24:v:1"},
    {1056, 8, 36, ""},
    {1076, 32, 36, ""},
    {1112, 256, -1, "5:76:35 6:126:2 7:111:2 8:113:2 11:115:2 9:46:4 10:50:4 12:0:0"},
    {1132, 8, 4, ""},
    {1152, 1, 4, ""},
    {1172, 8, 4, ""},
    {1192, 1, 4, ""},
    {1212, 128, -1,
     "0:0:31 1:31:9 42:40:0 43:40:0 44:40:0 45:40:0 46:40:0 47:40:0 48:40:0 111:0:0"},
    {1350, 8, 44, ""},
    {1370, 2, 44, ""},
    {1232, 8, 9, ""},
    {1252, 16, 9, ""},
    {1620, 512, -1,
     "1:0:32 0:32:80 122:120:32 123:152:32 124:184:32 14:116:2 16:118:2 144:0:0 134:v:1 "
     "135:v:1 136:v:1 137:v:1 138:v:1"},
    {1640, 8, 49, ""},
    {1660, 1, 49, "134:0:1 135:0:1 136:0:1 137:0:1 138:0:1"},
    {1680, 8, 49, ""},
    {1700, 256, 49,
     "1:0:32 133:40:2 125:36:2 126:38:2 127:76:2 128:78:2 14:80:2 16:82:2 146:84:0 129:32:0 "
     "130:32:0 131:32:0 132:32:0 134:v:1 135:v:1 136:v:1 137:v:1 138:v:1"},
    {1720, 8, 53, ""},
    {1740, 1, 53, "134:0:1 135:0:1 136:0:1 137:0:1 138:0:1"},
    {1760, 8, 49, ""},
    {1780, 4, 49, "139:v:1 140:v:1 141:v:1 142:v:1"},
    {1800, 8, 57, ""},
    {1820, 1, 57, "139:0:1 140:0:1 141:0:1 142:0:1"},
    {1840, 96, -1, "1:0:32 0:32:64 145:0:0"},
    {1860, 8, 60, ""},
    {1880, 32, 60, "1:0:32 23:v:1 136:v:1"},
    {1900, 8, 62, ""},
    {1920, 1, 62, "23:0:1 136:0:1"},
    {1293, 40, -1, ""},
    {-1, 8, -1, ""},
    {-1, 128, -1, "0:0:100 63:100:2 64:104:2 70:106:2"},
    {-1, 8, -1, ""},
    {-1, 256, -1, "0:0:80"},
    {-1, 8, 69, ""},
    {-1, 1, 69, ""},
};

// The five lists of one geometry set. Offsets count from the start of the set and parent is a row
// of this table, while the public number of row j in set k is kGeometryListBase + 5 * k + j.
// AddGeometrySet repeats the item sizes 32, 10 and 16 and has to agree with them.
const SchemaRow kGeometryRows[5] = {
    {0, 32, -1, "0:0:25 200:29:2 14:25:2 15:27:2 113:0:0"},
    {20, 8, 0, ""},
    {40, 10, 0,
     "86:0:1 88:1:1 78:2:2 89:6:1 90:4:0 91:4:0 92:4:0 93:4:0 94:4:0 95:4:0 96:4:0 87:v:2 "
     "97:v:2 98:v:2 24:v:1"},
    {60, 8, 2, ""},
    {80, 16, 2, ""},
};

// Parsed field descriptors, built once.
struct ParsedFields {
    std::vector<CATFIELD> lists[kCatalogSchemaLists];
    std::vector<CATFIELD> geometry[5];
};

// Turns the descriptor text into records of three numbers: 23:v:1 gives type 23, offset -1 and
// width 1. strtol leaves p on the character after the number, and the colon is then skipped
// unchecked, so the table text has to follow the form exactly.
std::vector<CATFIELD> Parse(const char* text) {
    std::vector<CATFIELD> out;
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p) break;
        CATFIELD f{};
        f.type = int16_t(std::strtol(p, const_cast<char**>(&p), 10));
        ++p; // ':'
        if (*p == 'v') {
            f.offset = -1;
            ++p;
        } else {
            f.offset = int16_t(std::strtol(p, const_cast<char**>(&p), 10));
        }
        ++p; // ':'
        f.width = int16_t(std::strtol(p, const_cast<char**>(&p), 10));
        out.push_back(f);
    }
    return out;
}

const ParsedFields& Fields() {
    static const ParsedFields parsed = [] {
        ParsedFields f;
        for (int n = 0; n < kCatalogSchemaLists; ++n)
            f.lists[n] = Parse(kRows[n].fields);
        for (int j = 0; j < 5; ++j)
            f.geometry[j] = Parse(kGeometryRows[j].fields);
        return f;
    }();
    return parsed;
}

// First argument for LIST::Create, smaller for longer items: 256 for 1 byte, 39 for 8 bytes and 8
// for 256 bytes.
int StepFor(int itemSize) {
    return 248 / itemSize + 8;
}

// Live catalogues and base catalogues by handle.
// Both outlive every static destructor: the engine's exit routines still use them.
std::set<const CATALOG*>& Alive() {
    static auto* alive = new std::set<const CATALOG*>;
    return *alive;
}
std::map<uint32_t, CATALOG*>& Bases() {
    static auto* bases = new std::map<uint32_t, CATALOG*>;
    return *bases;
}

bool IsGeometryList(int list) {
    return list >= kGeometryListBase;
}

} // namespace

int CATALOG_ListOffset(int list) {
    if (list < 0 || list >= kCatalogFixedLists) return -1;
    return kRows[list].offset;
}

// Geometry sets share one group of descriptors, hence the remainder by 5. A null result with a
// count of 0 covers both an unknown list and a known one without fields; n itself may be null.
const CATFIELD* CATALOG_ListFields(int list, int* n) {
    const std::vector<CATFIELD>* v = nullptr;
    if (list >= 0 && list < kCatalogSchemaLists)
        v = &Fields().lists[list];
    else if (IsGeometryList(list))
        v = &Fields().geometry[(list - kGeometryListBase) % 5];
    if (n) *n = v ? int(v->size()) : 0;
    return v && !v->empty() ? v->data() : nullptr;
}

// Handle 0 is kept for "no base": the counter skips it when it wraps from 0xFFFFFFFF, and the loop
// passes over handles still in use. The map holds the bare pointer; the record is freed in
// CATALOG::Destroy.
uint32_t CATALOG_RegisterBase(CATALOG* base) {
    static uint32_t next = 0;
    if (!base) return 0;
    do {
        next = next + 1 ? next + 1 : 1;
    } while (Bases().count(next));
    Bases()[next] = base;
    return next;
}

CATALOG* CATALOG_BaseFromHandle(uint32_t handle) {
    auto it = Bases().find(handle);
    return it == Bases().end() ? nullptr : it->second;
}

void CATALOG_ForgetBase(uint32_t handle) {
    Bases().erase(handle);
}

int CATALOG_IsAlive(const CATALOG* catalogue) {
    // The address is looked up and not followed, so the question may be asked about a record
    // already freed; a new catalogue at the same address answers yes as well.
    return catalogue && Alive().count(catalogue) ? 1 : 0;
}

void CATALOG_MarkAlive(const CATALOG* catalogue, int alive) {
    if (!catalogue) return;
    if (alive) {
        Alive().insert(catalogue);
    } else {
        Alive().erase(catalogue);
        CATALOG_ForgetLookupCache(catalogue);
        CATALOG_ForgetControlTexts(catalogue);
    }
}

// ---------------------------------------------------------------------------------------
// Schema

int CATALOG::GetSchemaItemSize(int list) {
    if (list >= 0 && list < kCatalogSchemaLists) return kRows[list].itemSize;
    if (IsGeometryList(list)) return kGeometryRows[(list - kGeometryListBase) % 5].itemSize;
    return 0;
}

int CATALOG::GetParentList(int list) {
    if (list >= 0 && list < kCatalogSchemaLists) return kRows[list].parent;
    if (IsGeometryList(list)) {
        // Row 4 of set 3 is kGeometryListBase + 19; its parent is row 2 of the same set,
        // kGeometryListBase + 17.
        int k = (list - kGeometryListBase) / 5, j = (list - kGeometryListBase) % 5;
        if (j == 2 || j == 4) return kGeometryListBase + 5 * k + kGeometryRows[j].parent;
    }
    return -1;
}

int CATALOG::IsClusteredList(int list) {
    if (IsGeometryList(list)) {
        int j = (list - kGeometryListBase) % 5;
        return j == 2 || j == 4;
    }
    if (list < 0) return 0;
    if (list < kCatalogFixedLists) {
        static const int kClustered[] = {7,  9,  11, 13, 15, 17, 20, 23, 26, 28, 31, 36,
                                         38, 41, 43, 46, 48, 51, 53, 55, 57, 59, 62, 64};
        for (int n : kClustered)
            if (n == list) return 1;
        return 0;
    }
    // Beyond the fixed lists an odd number and a parent are both required: 71 qualifies through
    // its parent 69, while 69 has no parent and 70 is even.
    return (list % 2) == 1 && GetParentList(list) != -1;
}

// Linear search by cell type. The offset of a hit is -1 when the cell is not stored in the item,
// so it has to be tested before it is added to an item pointer.
const CATFIELD* CATALOG::FindField(int list, int type) {
    int n = 0;
    const CATFIELD* f = CATALOG_ListFields(list, &n);
    for (int i = 0; i < n; ++i)
        if (f[i].type == type) return &f[i];
    return nullptr;
}

int CATALOG::HasIndexLists(int list) {
    return list == 18 || list == 21 || list == 29 || list == 32;
}

int CATALOG::GetTextList(int list) {
    switch (list) {
    case 7:
    case 9:
    case 11:
    case 15:
        return 11;
    case 24:
    case 28:
        return 28;
    case 49:
    case 51:
        return 51;
    case 53:
    case 55:
        return 55;
    case 57:
    case 59:
        return 59;
    case 62:
    case 64:
        return 64;
    default:
        return -1;
    }
}

// The subtractions need the constants from kCellText to kCellVariables, and those from
// kCellCondition to kCellFalse, to be consecutive and in slot order. A type without a slot gives
// -1 for text lists 11, 28, 51 and 55, but list 59 answers 3 and list 64 answers 1 for whatever is
// left over.
int CATALOG::GetTextSlot(int list, int type) {
    switch (GetTextList(list)) {
    case 11:
    case 28:
        return type == kCellDescription ? 0 : type == kCellScript ? 1 : -1;
    case 51:
    case 55:
        return type >= kCellText && type <= kCellVariables ? type - kCellText : -1;
    case 59:
        return type >= kCellCondition && type <= kCellFalse ? type - kCellCondition : 3;
    case 64:
        return type == kCellDescription ? 0 : 1;
    default:
        return -1;
    }
}

// Names are returned as numbers, 0 meaning none. The handles flag matters for lists 26, 29, 31 and
// 32 alone, priceType for 501 alone. The plural flag selects the first number of a pair: list 9
// gives 7401 in the plural and 7451 in the singular.
int CATALOG::GetListNameId(int list, int plural, int handles, int priceType) {
    auto pick = [&](int p, int s) { return plural ? p : s; };
    if (IsGeometryList(list)) {
        int j = (list - kGeometryListBase) % 5;
        if (j == 0) return pick(7413, 7466);
        if (j == 2) return pick(7414, 7467);
        return 0;
    }
    switch (list) {
    case 0:
        return pick(7413, 7466);
    case 4:
        return pick(7403, 7453);
    case 5:
        return pick(7400, 7450);
    case 9:
        return pick(7401, 7451);
    case 15:
        return pick(7402, 7452);
    case 18:
    case 46:
        return pick(7411, 7461);
    case 20:
    case 21:
        return pick(7410, 7460);
    case 24:
        return pick(7404, 7454);
    case 26:
    case 29:
        return handles ? pick(7408, 7458) : pick(7407, 7457);
    case 31:
    case 32:
        return handles ? pick(7406, 7456) : pick(7405, 7455);
    case 33:
        return plural ? 0 : 3097;
    case 34:
        return pick(7415, 7464);
    case 36:
        return pick(7416, 7465);
    case 44:
        return pick(7409, 7459);
    case 49:
        return pick(7421, 7463);
    case 53:
        return 7422;
    case 57:
        return 7423;
    case 60:
        return 7424;
    case 62:
        return 7425;
    case 67:
        return pick(7412, 7462);
    case 501:
        return priceType == 1 || priceType == 2 ? 7418 : 7417;
    case 502:
        return 7419;
    case 503:
        return 7420;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Lists

LIST* CATALOG::UseList(int list) const {
    auto* self = reinterpret_cast<char*>(const_cast<CATALOG*>(this));
    if (list >= 0 && list < kCatalogFixedLists)
        return reinterpret_cast<LIST*>(self + kRows[list].offset);
    if (list >= kCatalogFixedLists && list < kGeometryListBase) {
        // Two list numbers share a directory entry: 69 gives entry 1 and, by the remainder 1, its
        // second header.
        int k = (list - kCatalogFixedLists) / 2;
        if (k >= directory.count || directory.itemSize != int(sizeof(VLIST))) return nullptr;
        auto* entry = static_cast<char*>(directory.UseItem(k));
        if (!entry) return nullptr;
        return reinterpret_cast<LIST*>(entry + sizeof(LIST) * ((list - kCatalogFixedLists) % 2));
    }
    if (IsGeometryList(list)) {
        // The sets of a catalogue read on demand are still in its file.
        if (IsOnDemand()) return nullptr;
        int64_t k = (int64_t(list) - kGeometryListBase) / 5;
        const LIST* sets = UseList(kCatListGeometrySets);
        if (k >= sets->count || sets->itemSize != kGeometrySetSize) return nullptr;
        auto* set = static_cast<char*>(sets->UseItem(int(k)));
        if (!set) return nullptr;
        return reinterpret_cast<LIST*>(set + kGeometryRows[(list - kGeometryListBase) % 5].offset);
    }
    return nullptr;
}

// Views two neighbouring headers as one VLIST that starts at list - 1, so the argument is the
// number of the second header. List 9 passes, its header at 496 following that of list 8 at 476;
// list 21 at 736 gives null, as list 20 lies at 936.
VLIST* CATALOG::UseVList(int list) const {
    if (IsGeometryList(list)) {
        int j = (list - kGeometryListBase) % 5;
        if (j == 0) return nullptr;
        return reinterpret_cast<VLIST*>(UseList(list - 1));
    }
    if (list >= 1 && list < kCatalogFixedLists) {
        // The two headers must lie back to back.
        if (kRows[list - 1].offset + int(sizeof(LIST)) != kRows[list].offset) return nullptr;
        return reinterpret_cast<VLIST*>(UseList(list - 1));
    }
    if (list >= kCatalogFixedLists && list < kGeometryListBase) {
        // Here both numbers of a pair name the same entry: 70 and 71 both give entry 2.
        int k = (list - kCatalogFixedLists) / 2;
        if (k >= directory.count || directory.itemSize != int(sizeof(VLIST))) return nullptr;
        return static_cast<VLIST*>(directory.UseItem(k));
    }
    return nullptr;
}

// With 66 fixed lists and 3 directory entries the last list is 71. A count outside 0 to
// kCatalogMaxEntries is clamped, since Destroy loops down from this number.
int CATALOG::GetLastList() const {
    // Lists 66 and up end below the geometry lists: a larger count names no list.
    const int n = directory.count; // by value: the field is packed
    int entries = n > 0 ? (n < kCatalogMaxEntries ? n : kCatalogMaxEntries) : 0;
    return kCatalogFixedLists - 1 + 2 * entries;
}

int CATALOG::EnsureExtensibleEntries() {
    if (directory.itemSize != int(sizeof(VLIST))) return 0;
    while (directory.count < kCatalogMinEntries) {
        int k = directory.count;
        // The item size comes from the odd row of the pair: 128, 256 and 1 for entries 0, 1 and 2.
        // Raising kCatalogMinEntries above 3 would need further rows in kRows.
        int size = kRows[kCatalogFixedLists + 1 + 2 * k].itemSize;
        VLIST entry;
        entry.Create(StepFor(size), size, 1);
        if (!directory.AddItem(&entry)) return 0;
    }
    return 1;
}

// A set is one LIST at 0 and two VLIST pairs at 20 and 60, built in a local block and then handed
// to AddItem. This fits the offsets of kGeometryRows, where a pair covers two rows.
int CATALOG::AddGeometrySet() {
    LIST* sets = UseList(kCatListGeometrySets);
    char set[kGeometrySetSize];
    std::memset(set, 0, sizeof set);
    reinterpret_cast<LIST*>(set)->Create(1, 32);
    reinterpret_cast<VLIST*>(set + 20)->Create(2, 10, 1);
    reinterpret_cast<VLIST*>(set + 60)->Create(10, 16, 1);
    return sets->AddItem(set);
}

// Copied bytewise because the offset need not be aligned for a 16-bit read; it is not checked and
// must lie within the record.
int16_t CATALOG::GetCurrentSlot(int offset) const {
    int16_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(this) + offset, 2);
    return v;
}

void CATALOG::SetCurrentSlot(int offset, int16_t value) {
    std::memcpy(reinterpret_cast<char*>(this) + offset, &value, 2);
}

CATALOG* CATALOG::UseBase() const {
    return base ? CATALOG_BaseFromHandle(base) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Life

int CATALOG::Create() {
    // Wipes the record without freeing anything: on a catalogue that already holds lists, Destroy
    // has to come first.
    std::memset(this, 0, sizeof *this);
    magic = 0xFEDC;
    format = kCatalogFormat;
    version = kCatalogVersion;
    created = saved = uint32_t(platform::UnixTimeNow());
    property3 = property4 = -1;
    SetCurrentSlot(kSlotCategory, -1);
    SetCurrentSlot(kSlotBlock, -1);
    SetCurrentSlot(kSlotElement, -1);
    viewH = viewV = 20;
    aperture = 60;
    property16 = 255;
    generalFlags |= 1;
    extendedFlags |= CATEXT_HEX_IDS;
    SetMeasureUnit(0);
    for (int n = 0; n < kCatalogFixedLists; ++n)
        UseList(n)->Create(StepFor(kRows[n].itemSize), kRows[n].itemSize);
    dico.Init();
    // Registered before the steps that can fail: after a return of 0 the catalogue is still marked
    // alive and holds lists, which Destroy releases.
    CATALOG_MarkAlive(this, 1);
    if (!EnsureExtensibleEntries()) return 0;
    for (int k = 0; k < kNewGeometrySets; ++k)
        if (!AddGeometrySet()) return 0;
    int lang = DICO_GetCurLang();
    if (lang < 1) lang = 1;
    language = int16_t(lang);
    dico.keyLang = int16_t(lang);
    return 1;
}

// Frees a list that holds a heap block; a file offset or nothing is simply forgotten.
static void FreeList(LIST* l) {
    if (l) l->Destroy();
}

int CATALOG::Destroy() {
    if (IsOnDemand()) {
        HFILE h = fileHandle;
        CloseOnDemand(&h);
        CATALOG_MarkAlive(this, 0);
        return 1;
    }
    // The base goes with its catalogue, and std::free means that its record has to come from
    // malloc or calloc. Its handle is dropped right after, so that no lookup finds the freed
    // record.
    if (CATALOG* b = UseBase()) {
        b->Destroy();
        std::free(b);
    }
    CATALOG_ForgetBase(base);
    base = 0;
    // Lists that a failed read left with the file's counts and no block are skipped whole.
    auto held = [](const LIST* l) {
        return l->count > 0 && l->count <= l->capacity && l->UseItems();
    };
    // The headers of a set lie inside the items of the sets list, so they are freed before that
    // list; afterwards nothing would lead to their blocks.
    LIST* sets = UseList(kCatListGeometrySets);
    if (sets->itemSize == kGeometrySetSize && held(sets))
        for (int k = 0; k < sets->count; ++k)
            if (auto* set = static_cast<char*>(sets->UseItem(k)))
                for (int j = 0; j < 5; ++j)
                    FreeList(reinterpret_cast<LIST*>(set + kGeometryRows[j].offset));
    // The same applies to the header kept at kPriceListOffset within the items of these three
    // lists. The size test skips a list whose items are too short to hold it.
    for (int list : {24, 32, 21}) {
        LIST* l = UseList(list);
        if (l->itemSize < kPriceListOffset + int(sizeof(LIST)) || !held(l)) continue;
        for (int i = 0; i < l->count; ++i)
            if (auto* item = static_cast<char*>(l->UseItem(i)))
                FreeList(reinterpret_cast<LIST*>(item + kPriceListOffset));
    }
    // These headers sit in directory entries and are reached through UseList, so they are freed
    // while the directory still stands.
    for (int n = GetLastList(); n >= kCatalogFixedLists; --n)
        FreeList(UseList(n));
    for (int n = kCatalogFixedLists - 1; n >= 0; --n)
        FreeList(UseList(n));
    dico.Destroy();
    CATALOG_MarkAlive(this, 0);
    return 1;
}

int CATALOG::IsCoherent() const {
    return CheckClusterLists() && CheckClusterCounts() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Renewal from the base catalogue

int CATALOG::InitFromBase(int rebuildDico) {
    // Without a base title the reload is skipped, and the resets at the end still run.
    if (baseTitle[0]) {
        // The base is loaded into a record of its own and takes this one's place only once
        // it is whole: a failed load leaves the catalogue as it was.
        auto* loaded = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        if (!loaded) return 0;
        // The extra byte ends the title even when the field is full and has no terminator.
        char title[sizeof baseTitle + 1] = {};
        std::memcpy(title, baseTitle, sizeof baseTitle);
        if (!CATALOG_IsPlainFileName(title) || !LoadBase(loaded, nullptr)) {
            // When the title is refused, LoadBase has not run, and Destroy relies on the zeroed
            // memory from calloc to find empty lists and a base handle of 0.
            loaded->Destroy();
            std::free(loaded);
            return 0;
        }
        {
            CATALOG keep;
            // A byte copy taken before Destroy. Its list headers then refer to released blocks, so
            // just plain fields are taken from it below.
            std::memcpy(&keep, this, sizeof keep);
            Destroy();
            // The byte copy moves ownership of the loaded lists to this record; that is why loaded
            // is freed below without Destroy, which would release lists now in use.
            std::memcpy(static_cast<void*>(this), loaded, sizeof *this);
            // The record moved: the registry follows it.
            CATALOG_MarkAlive(loaded, 0);
            CATALOG_MarkAlive(this, 1);
            std::free(loaded);
            RefreshFrontSaveId();
            std::memcpy(name, keep.name, sizeof name);
            std::memcpy(code, keep.code, sizeof code);
            std::memcpy(UsePassword(), keep.UsePassword(), 16);
            std::memcpy(baseTitle, keep.baseTitle, sizeof baseTitle);
            created = keep.created;
            saved = keep.saved;
            topic = keep.topic;
            subtype = keep.subtype;
            const uint16_t opt = CATOPT_PER_LINE | CATOPT_PRICE_TYPE1 | CATOPT_NEW_BLOCK_400;
            optionFlags = uint16_t((optionFlags & ~opt) | (keep.optionFlags & opt));
            const uint32_t cat = CATFLAG_PURCHASE | 0x400 | 0x800;
            catalogFlags = (catalogFlags & ~cat) | (keep.catalogFlags & cat);
            const uint32_t ext = 0x4 | 0x8 | 0x10;
            // Bits in the mask come from the old record, the rest from the base: with base flags
            // 0x05, old flags 0x18 and mask 0x1C the result is 0x01 | 0x18, or 0x19.
            extendedFlags = (extendedFlags & ~ext) | (keep.extendedFlags & ext);
            property9 = keep.property9;
            std::memcpy(currency, keep.currency, sizeof currency);
            SetMeasureUnit(keep.unitRank);
            validFrom = keep.validFrom;
            validTo = keep.validTo;
            RefreshBaseTime();
            MarkAllStandard();
        }
    }
    optionFlags &= uint16_t(~CATOPT_RENEWED);
    property13 = 255;
    std::memset(current, 0, sizeof current);
    // The language is not brought back from keep, so after a reload the texts switch to the one
    // the loaded base carries.
    SwitchTextsToLanguage(language);
    // Only the value 1 rebuilds; any other, nonzero included, clears the dictionary instead.
    if (rebuildDico == 1)
        RebuildDicoFromTexts();
    else
        dico.Clear();
    SetUnflat(1);
    return 1;
}
