// The read side of the catalogue's lists: whole lists and clusters, items by cluster and
// rank or by absolute rank, typed fields, look-ups by code and name, block codes and the
// current-item state. Every rank and cluster that comes from a caller is checked: an address
// outside the list gives 0, -1 or null, never a read past it.
#include "engine/catalog/catalog_tables.h"

#include "engine/base/string.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_models.h"
#include "platform/kernel/text_encoding.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

constexpr int kMaxItemSize = 512; // the largest item of any list

const char* const kTextureNames[kBuiltinTextureCount] = {"@tf1", "@tf2", "@tt",  "@tce", "@tci",
                                                         "@tm6", "@tm7", "@tm8", "@to1", "@to2"};
const int kTextureCodes[kBuiltinTextureCount] = {19, 20, 21, 22, 23, 24, 25, 26, 3, 4};
const char* const kBlockNames[kBuiltinBlockCount] = {
    "@ARTICLE", "@PORTE", "@FENETRE", "@NICHE", "@PTLIN", "@PTEPI", "@PTA",      "@PTFORM",
    "@PTGAB",   "@LSOC",  "@LCL",     "@LCO",   "@LCPT",  "@LGAB",  "@SYMTECEL", "@CAR"};

// The position found last in each catalogue's index lists: a hint, checked before use.
std::unordered_map<const CATALOG*, int>& IndexHints() {
    static auto* hints = new std::unordered_map<const CATALOG*, int>;
    return *hints;
}

// The index list that groups a list of the unflat form, -1 for the others.
int IndexListOf(int list) {
    switch (list) {
    case 18:
        return 46;
    case 21:
        return 20;
    case 29:
        return 26;
    case 32:
        return 31;
    default:
        return -1;
    }
}

std::string Trimmed(std::string s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// A fixed-width text field: its bytes up to the first NUL or the width.
std::string FieldText(const uint8_t* item, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(item + offset);
    size_t n = 0;
    while (n < size_t(width) && p[n])
        ++n;
    return std::string(p, n);
}

int16_t I16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Compares two names as the name search does: blanks skipped on both sides before each
// compared character, case ignored; both must end together.
bool LooseNameEqual(const char* a, const char* b) {
    while (*a && *b) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (!*a || !*b) break;
        if (platform::Cp1252Upper(static_cast<unsigned char>(*a)) !=
            platform::Cp1252Upper(static_cast<unsigned char>(*b)))
            return false;
        ++a;
        ++b;
    }
    return !*a && !*b;
}

} // namespace

const char* CATALOG_BuiltinTextureName(int i) {
    return i >= 0 && i < kBuiltinTextureCount ? kTextureNames[i] : nullptr;
}

int CATALOG_BuiltinTextureCode(int i) {
    return i >= 0 && i < kBuiltinTextureCount ? kTextureCodes[i] : -1;
}

const char* CATALOG_BuiltinBlockName(int i) {
    return i >= 0 && i < kBuiltinBlockCount ? kBlockNames[i] : nullptr;
}

int CATALOG_EqualNoCase(const char* a, const char* b) {
    if (!a || !b) return 0;
    return platform::Cp1252EqualNoCase(a, b) ? 1 : 0;
}

void CATALOG_ForgetLookupCache(const CATALOG* catalogue) {
    IndexHints().erase(catalogue);
    CATALOG_ForgetHandleCount(catalogue);
}

int CATALOG_CategoryCode(const void* item, char* out) {
    const auto* p = static_cast<const uint8_t*>(item);
    char code[5];
    for (int i = 0; i < 4; ++i)
        code[i] = p[31 + i] == 0xFF ? ' ' : char(p[31 + i]);
    code[4] = 0;
    int n = int(std::strlen(code));
    while (n > 0 && code[n - 1] == ' ')
        code[--n] = 0;
    std::memcpy(out, code, size_t(n) + 1);
    return n;
}

int CATALOG_ElementCode(const void* item, char* out) {
    const auto* p = static_cast<const uint8_t*>(item);
    size_t a = 0;
    while (a < 32 && p[a])
        ++a;
    std::string code;
    if (a <= 15) {
        code = FieldText(p, 16, 16);
    } else if (a > 30 || p[31] != 0) {
        // The code fills the reference's tail and goes on in the spill.
        for (size_t i = a + 1; i < 32; ++i)
            code += char(p[i]);
        code = code.c_str();
        code += FieldText(p, kElementCodeSpillOffset, 6);
    } else {
        code = FieldText(p, int(a) + 1, int(31 - a));
    }
    std::memcpy(out, code.c_str(), code.size() + 1);
    return int(code.size());
}

// ---------------------------------------------------------------------------------------
// Addressing

int CATALOG::IsUnflatForm() const {
    return (catalogFlags & CATFLAG_UNFLAT) && (catalogFlags & CATFLAG_UNFLAT_DONE) ? 1 : 0;
}

int CATALOG::NormaliseAddress(int list, int32_t* cluster, int32_t* item) const {
    if (!cluster || !item) return 0;
    const LIST* l = UseList(list);
    if (!l) return 0;
    if (!IsClusteredList(list)) {
        *cluster = 0;
        if (*item == -1) *item = l->count;
        if (*item == -2) *item = l->count - 1;
        return 1;
    }
    const VLIST* v = UseVList(list);
    if (!v) return 0;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (*cluster == -1) {
        int32_t c = -1, i = -1;
        if (*item >= 0 && v->ItemToClusterAndItem(*item, &c, &i, file)) {
            *cluster = c;
            *item = i;
            return 1;
        }
        // An append position of the whole list stays in the last cluster.
        if (*item == -1 || *item == v->items.count) {
            *cluster = v->clusters.count - 1;
            *item = v->GetClusterNb(*cluster, file);
            return 1;
        }
        return 0;
    }
    if (*cluster == -2) *cluster = v->clusters.count - 1;
    if (*item == -1) *item = v->GetClusterNb(*cluster, file);
    if (*item == -2) *item = v->GetClusterNb(*cluster, file) - 1;
    return 1;
}

int CATALOG::GetClusterIndex(INDEX* out, int list, int cluster) const {
    if (!out) return 0;
    out->first = out->count = 0;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (IsUnflatForm() && HasIndexLists(list)) {
        const VLIST* v = UseVList(IndexListOf(list));
        if (!v || cluster < 0 || cluster >= v->clusters.count) return 0;
        if (list != 32) {
            INDEX d;
            if (!v->clusters.GetItem(&d, cluster, file)) return 0;
            *out = d;
            return 1;
        }
        // Model choices follow their finish types: handles first, then the others, each
        // kind in the order of its finish types.
        auto isHandle = [&](int type) {
            uint8_t rec[32];
            return UseList(kCatListModelFinishTypes)->GetItem(rec, type, file) &&
                   IsHandleType(rec[30]);
        };
        const bool handle = isHandle(cluster);
        int first = handle ? 0 : GetHandleNb();
        for (int b = 0; b < cluster; ++b)
            if (isHandle(b) == handle) first += v->GetClusterNb(b, file);
        out->first = first;
        out->count = v->GetClusterNb(cluster, file);
        return 1;
    }
    if (!IsClusteredList(list)) return 0;
    const VLIST* v = UseVList(list);
    if (!v || cluster < 0 || cluster >= v->clusters.count) return 0;
    INDEX d;
    if (!v->clusters.GetItem(&d, cluster, file)) return 0;
    *out = d;
    return 1;
}

int CATALOG::GetClusterRankOfItem(int list, int rank) const {
    int mapped = IndexListOf(list);
    if (mapped < 0) mapped = list;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (!IsClusteredList(mapped)) {
        const LIST* l = UseList(mapped);
        return l && rank >= 0 && rank < l->count ? 0 : -1;
    }
    const VLIST* v = UseVList(mapped);
    if (!v || rank < 0) return -1;
    if (mapped == list) return v->GetClusterRank(rank, file);
    // Through an index list: find the position that holds the rank, the hint first.
    auto holds = [&](int at) {
        int16_t value;
        return at >= 0 && at < v->items.count && v->items.GetItem(&value, at, file) &&
               value == rank;
    };
    int at = -1;
    auto hint = IndexHints().find(this);
    if (hint != IndexHints().end()) {
        if (holds(hint->second))
            at = hint->second;
        else if (holds(hint->second + 1))
            at = hint->second + 1;
    }
    for (int i = 0; at < 0 && i < v->items.count; ++i)
        if (holds(i)) at = i;
    if (at < 0) return -1;
    IndexHints()[this] = at;
    return v->GetClusterRank(at, file);
}

int CATALOG::ItemToClusterAndItem(int list, int rank, int32_t* cluster, int32_t* item,
                                  HFILE file) const {
    if (cluster) *cluster = -1;
    if (item) *item = -1;
    if (!IsClusteredList(list)) {
        const LIST* l = UseList(list);
        if (!l || rank < 0 || rank >= l->count) return 0;
        if (cluster) *cluster = 0;
        if (item) *item = rank;
        return 1;
    }
    const VLIST* v = UseVList(list);
    if (!v || rank < 0) return 0;
    return v->ItemToClusterAndItem(rank, cluster, item, file);
}

int CATALOG::ClusterAndItemToItem(int list, int cluster, int item) const {
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (!IsClusteredList(list) || cluster == -1) {
        const LIST* l = UseList(list);
        return l && item >= 0 && item < l->count ? item : -1;
    }
    const VLIST* v = UseVList(list);
    return v ? v->ClusterAndItemToItem(cluster, item, file) : -1;
}

int CATALOG::ItemToGroupAndItem(int list, int rank, int32_t* group, int32_t* item) const {
    if (!(IsUnflatForm() && HasIndexLists(list)))
        return ItemToClusterAndItem(list, rank, group, item, IsOnDemand() ? fileHandle : 0);
    if (group) *group = -1;
    if (item) *item = -1;
    const LIST* l = UseList(list);
    if (!l || rank < 0 || rank >= l->count) return 0;
    const VLIST* v = UseVList(IndexListOf(list));
    if (!v) return 0;
    if (list == 32) {
        for (int g = 0; g < v->clusters.count; ++g) {
            INDEX d;
            if (GetClusterIndex(&d, list, g) && rank >= d.first && rank < d.first + d.count) {
                if (group) *group = g;
                if (item) *item = rank - d.first;
                return 1;
            }
        }
        return 0;
    }
    int g = GetClusterRankOfItem(list, rank);
    if (g < 0) return 0;
    INDEX d;
    if (!GetClusterIndex(&d, list, g)) return 0;
    const int at = IndexHints().count(this) ? IndexHints()[this] : -1;
    if (at < d.first || at >= d.first + d.count) return 0;
    if (group) *group = g;
    if (item) *item = at - d.first;
    return 1;
}

int CATALOG::GroupAndItemToItem(int list, int group, int item) const {
    if (!(IsUnflatForm() && HasIndexLists(list))) return ClusterAndItemToItem(list, group, item);
    INDEX d;
    if (!GetClusterIndex(&d, list, group) || item < 0 || item >= d.count) return -1;
    if (list == 32) return d.first + item;
    const VLIST* v = UseVList(IndexListOf(list));
    int16_t value;
    if (!v || !v->items.GetItem(&value, d.first + item, IsOnDemand() ? fileHandle : 0)) return -1;
    return value;
}

// ---------------------------------------------------------------------------------------
// Lists and clusters

int CATALOG::GetList(int list, LIST* destination, HFILE file) const {
    if (!destination) return 0;
    const LIST* l = UseList(list);
    if (!l) {
        destination->Clear();
        return 0;
    }
    if (destination->itemSize != l->itemSize) destination->SetItemSize(l->itemSize);
    destination->Clear();
    return destination->Copy(l, file);
}

int CATALOG::GetListWithTranslation(int list, LIST* destination, HFILE file) const {
    if (!GetList(list, destination, file)) return 0;
    if (HasTranslatableNames(list, this)) TranslateNames(destination, list);
    return 1;
}

int CATALOG::GetListWithoutStandardItems(int list, LIST* destination, LIST* ranks,
                                         HFILE file) const {
    if (!GetListWithTranslation(list, destination, file)) return 0;
    const int n = destination->count;
    if (ranks) {
        ranks->Clear();
        if (ranks->itemSize != 4) ranks->SetItemSize(4);
        for (int32_t i = 0; i < n; ++i)
            if (!ranks->AddItem(&i)) return 0;
    }
    if (StandardRunIsLast(list)) {
        int first = n;
        for (int i = 0; i < n; ++i)
            if (IsItemStandard(list, i)) {
                first = i;
                break;
            }
        destination->RemoveItems(first, n - first);
        if (ranks) ranks->RemoveItems(first, n - first);
    } else {
        int last = -1;
        for (int i = 0; i < n; ++i)
            if (IsItemStandard(list, i)) last = i;
        destination->RemoveItems(0, last + 1);
        if (ranks) ranks->RemoveItems(0, last + 1);
    }
    return 1;
}

int CATALOG::GetCluster(LIST* destination, int list, int cluster, HFILE file) const {
    if (!destination) return 0;
    if (!IsClusteredList(list)) return GetList(list, destination, file);
    const VLIST* v = UseVList(list);
    if (!v) {
        destination->Clear();
        return 0;
    }
    if (destination->itemSize != v->items.itemSize) destination->SetItemSize(v->items.itemSize);
    return v->GetCluster(destination, cluster, file);
}

int CATALOG::GetClusterWithTranslation(LIST* destination, int list, int cluster, HFILE file) const {
    if (!GetCluster(destination, list, cluster, file)) return 0;
    if (HasTranslatableNames(list, this)) TranslateNames(destination, list);
    return 1;
}

int CATALOG::GetClusterSize(int list, int cluster, HFILE file) const {
    if (!IsClusteredList(list)) {
        const LIST* l = UseList(list);
        return l ? l->count : 0;
    }
    const VLIST* v = UseVList(list);
    return v ? v->GetClusterNb(cluster, file) : 0;
}

int CATALOG::GetGroupSize(int list, int cluster, HFILE file) const {
    int mapped = IndexListOf(list);
    return GetClusterSize(mapped >= 0 ? mapped : list, cluster, file);
}

// ---------------------------------------------------------------------------------------
// Items

int CATALOG::GetItemInList(int list, void* buffer, int cluster, int item, HFILE file) const {
    if (!buffer) return 0;
    // The directory and the constants stay in memory also when the rest is read on demand:
    // they are read from memory whatever handle the caller has.
    if (list == 65 || list == 67) file = 0;
    int ok = 0;
    if (cluster == -1 || !IsClusteredList(list)) {
        const LIST* l = UseList(list);
        ok = l && l->GetItem(buffer, item, file);
    } else {
        const VLIST* v = UseVList(list);
        ok = v && v->GetItemInCluster(buffer, cluster, item, file);
    }
    if (!ok) return 0;
    // Finish types of files before version 30 knew no kind flag: they are options.
    if (list == 29 && version < 30) {
        auto* b = static_cast<uint8_t*>(buffer);
        if (!(b[31] & 0x0A)) b[31] |= 0x02;
    }
    return 1;
}

int CATALOG::GetItemWithTranslation(void* buffer, int list, int cluster, int item,
                                    HFILE file) const {
    if (!GetItemInList(list, buffer, cluster, item, file)) return 0;
    if (HasTranslatableNames(list, this)) TranslateName(buffer, list);
    return 1;
}

int CATALOG::GetItemWithDisplayName(void* buffer, int list, int cluster, int item,
                                    HFILE file) const {
    if (!GetItemWithTranslation(buffer, list, cluster, item, file)) return 0;
    if (const CATFIELD* f = FindField(list, kCellName); f && f->offset >= 0 && f->width > 0) {
        char* name = static_cast<char*>(buffer) + f->offset;
        if (void* at = std::memchr(name, '@', size_t(f->width))) *static_cast<char*>(at) = 0;
    }
    return 1;
}

int CATALOG::GetItemField(int list, void* buffer, int cluster, int item, int fieldOffset, int size,
                          HFILE file) const {
    if (!buffer || fieldOffset < 0 || size <= 0) return 0;
    if (cluster == -1 || !IsClusteredList(list)) {
        const LIST* l = UseList(list);
        return l && l->GetItemField(buffer, item, fieldOffset, size, file);
    }
    const VLIST* v = UseVList(list);
    return v && v->GetItemFieldInCluster(buffer, cluster, item, fieldOffset, size, file);
}

int CATALOG::GetItems(int list, void* buffer, int cluster, int first, int count, HFILE file) const {
    if (!buffer || count < 0) return 0;
    if (cluster == -1 || !IsClusteredList(list)) {
        const LIST* l = UseList(list);
        return l && l->GetItems(buffer, first, count, file);
    }
    const VLIST* v = UseVList(list);
    return v && v->GetItemsInCluster(buffer, cluster, first, count, file);
}

int CATALOG::GetItemsSel(LIST* destination, int list, const int16_t* ranks, int count,
                         HFILE file) const {
    if (!destination) return 0;
    destination->Clear();
    const LIST* l = UseList(list);
    if (!l || count < 0 || (count > 0 && !ranks)) return 0;
    if (destination->itemSize != l->itemSize) destination->SetItemSize(l->itemSize);
    uint8_t item[kMaxItemSize];
    if (l->itemSize <= 0 || l->itemSize > kMaxItemSize) return 0;
    for (int i = 0; i < count; ++i) {
        std::memset(item, 0, sizeof item);
        if (uint16_t(ranks[i]) != 0xFFFF && !GetItemInList(list, item, -1, ranks[i], file)) {
            destination->Clear();
            return 0;
        }
        if (!destination->AddItem(item)) return 0;
    }
    return 1;
}

int CATALOG::GetItemsSelWithTranslation(LIST* destination, int list, const int16_t* ranks,
                                        int count, HFILE file) const {
    if (!GetItemsSel(destination, list, ranks, count, file)) return 0;
    if (HasTranslatableNames(list, this)) TranslateNames(destination, list);
    return 1;
}

void* CATALOG::UseItem(int list, int rank) const {
    // A catalogue read on demand holds only lists 65 and 67 in memory.
    if (IsOnDemand() && list != 65 && list != 67) return nullptr;
    const LIST* l = UseList(list);
    if (!l || rank < 0 || rank >= l->count) return nullptr;
    return l->UseItem(rank);
}

void* CATALOG::UseItemAt(int list, int cluster, int item) const {
    if (cluster == -1 || !IsClusteredList(list)) {
        if (cluster != -1 && cluster != 0) return nullptr;
        return UseItem(list, item);
    }
    if (IsOnDemand()) return nullptr;
    const VLIST* v = UseVList(list);
    if (!v || cluster < 0 || cluster >= v->clusters.count) return nullptr;
    if (item < 0 || item >= v->GetClusterNb(cluster, 0)) return nullptr;
    return v->UseItemInCluster(cluster, item);
}

void* CATALOG::UseField(int list, int type, int cluster, int item) const {
    const CATFIELD* f = FindField(list, type);
    if (f && f->offset >= 0) {
        auto* p = static_cast<char*>(UseItemAt(list, cluster, item));
        return p ? p + f->offset : nullptr;
    }
    if (list != 15) return nullptr; // primitives and texts come from their own modules
    int element = cluster == -1 ? item : ClusterAndItemToItem(kCatListElements, cluster, item);
    int block = element >= 0 ? GetClusterRankOfItem(kCatListElements, element) : -1;
    if (block < 0) return nullptr;
    int home, homeType, at;
    if (CATALOG_ElementCellHome(this, block, type, &home, &homeType, &at))
        return at >= 0 ? UseField(home, homeType, -1, at) : nullptr;
    switch (type) {
    case 108: {
        auto* record = static_cast<const uint8_t*>(UseItem(kCatListBlocks, block));
        return record ? UseField(kCatListFamilies, kCellName, -1, I16(record + kBlockFamilyOffset))
                      : nullptr;
    }
    default:
        return nullptr;
    }
}

void* CATALOG::UseTypedField(int list, int type, int cluster, int item) const {
    return UseField(list, type, cluster, item);
}

int CATALOG::IsFieldApplicable(int list, int type, int item) const {
    if (list != 21) return 1;
    if (type == kCellChoiceWidth || type == kCellChoiceDepth) {
        auto* b = static_cast<const uint8_t*>(UseItem(kCatListBlockChoices, item));
        return b && (b[109] == 8 || b[109] == 6) ? 1 : 0;
    }
    if (type == kCellChoiceHeight) {
        auto* t = static_cast<const uint8_t*>(
            UseItem(kCatListBlockFinishTypes, GetFirstBlockChoiceOption(item)));
        return t && t[30] == 7 ? 1 : 0;
    }
    return 1;
}

int CATALOG::GetModelOption(void* option, int rank, HFILE file) const {
    return GetItemInList(kCatListModelFinishTypes, option, -1, rank, file);
}

int CATALOG::GetModelChoiceOfType(void* buffer, int finishType, int position, HFILE file) const {
    const VLIST* v = UseVList(kCatListModelFinishTypeChoices);
    int16_t rank;
    if (!v || !v->GetItemInCluster(&rank, finishType, position, file)) return 0;
    return GetItemInList(kCatListModelChoices, buffer, -1, rank, file);
}

// ---------------------------------------------------------------------------------------
// Codes and names

int CATALOG::GetItemCode(char* buffer, int list, int rank, HFILE file, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const LIST* l = UseList(list);
    uint8_t item[kMaxItemSize];
    if (!l || l->itemSize <= 0 || l->itemSize > kMaxItemSize) return 0;
    if (!GetItemInList(list, item, -1, rank, file)) return 0;
    char code[kMaxItemSize + 1];
    if (list == 5) {
        CATALOG_CategoryCode(item, code);
    } else if (list == 15) {
        CATALOG_ElementCode(item, code);
    } else if (list == 67) {
        std::snprintf(code, sizeof code, "%d", I16(item + 100));
    } else {
        const CATFIELD* f = FindField(list, kCellCode);
        if (!f || f->offset < 0) return 0;
        int width = f->width > 0 ? f->width : l->itemSize - f->offset;
        width = std::min(width, l->itemSize - f->offset);
        std::string s = FieldText(item, f->offset, width);
        std::memcpy(code, s.c_str(), s.size() + 1);
    }
    orvex::CopyCut(buffer, size, Trimmed(code));
    return 1;
}

int CATALOG::GetItemName(char* buffer, int list, int rank, int translate, HFILE file,
                         int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (list == 9) list = 7;
    const LIST* l = UseList(list);
    const CATFIELD* f = FindField(list, kCellName);
    uint8_t item[kMaxItemSize];
    if (!l || !f || f->offset < 0 || l->itemSize <= 0 || l->itemSize > kMaxItemSize) return 0;
    if (!GetItemInList(list, item, -1, rank, file)) return 0;
    if (translate && HasTranslatableNames(list, this)) TranslateName(item, list);
    orvex::CopyCut(buffer, size,
                   FieldText(item, f->offset, std::min<int>(f->width, l->itemSize - f->offset)));
    return 1;
}

int CATALOG::FindCode(int list, const char* code, int start, int backward, HFILE file) const {
    const LIST* l = UseList(list);
    if (!l || !code) return -1;
    const int n = l->count;
    char found[80];
    if (backward) {
        for (int i = (start >= 0 && start < n) ? start : n - 1; i >= 0; --i)
            if (GetItemCode(found, list, i, file, sizeof found) && CATALOG_EqualNoCase(found, code))
                return i;
    } else {
        for (int i = start > 0 ? start : 0; i < n; ++i)
            if (GetItemCode(found, list, i, file, sizeof found) && CATALOG_EqualNoCase(found, code))
                return i;
    }
    return -1;
}

int CATALOG::GetItemRankFromCode(int list, const char* code, HFILE file) const {
    return FindCode(list, code, 0, 0, file);
}

int CATALOG::FindName(int list, const char* name, int exact, int start, int backward,
                      int skipStandard) const {
    if (!name) return -1;
    const int nameList = list == 9 ? 7 : list;
    const LIST* l = UseList(nameList);
    const CATFIELD* f = FindField(nameList, kCellName);
    if (!l || !f || f->offset < 0) return -1;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    const int n = l->count;
    const int width = std::min<int>(f->width, l->itemSize - f->offset);
    uint8_t item[kMaxItemSize];
    if (l->itemSize <= 0 || l->itemSize > kMaxItemSize) return -1;
    auto matches = [&](int i) {
        if (skipStandard && IsItemStandard(list, i)) return false;
        if (!GetItemInList(nameList, item, -1, i, file)) return false;
        std::string s = FieldText(item, f->offset, width);
        if (exact) return s == name;
        if (list == 15) return CATALOG_EqualNoCase(s.c_str(), name) != 0;
        return LooseNameEqual(s.c_str(), name);
    };
    if (backward) {
        for (int i = (start >= 0 && start < n) ? start : n - 1; i >= 0; --i)
            if (matches(i)) return i;
    } else {
        for (int i = start > 0 ? start : 0; i < n; ++i)
            if (matches(i)) return i;
    }
    return -1;
}

int CATALOG::GetItemRankFromName(int list, const char* name, int exact) const {
    return FindName(list, name, exact, 0, 0, 0);
}

int CATALOG::FindTableLineByCell(int list, int from, int to, int type, const char* text) const {
    const LIST* l = UseList(list);
    if (!l || !text || l->count <= 0) return -1;
    auto clamp = [&](int v) { return v < 0 ? 0 : v >= l->count ? l->count - 1 : v; };
    from = clamp(from);
    to = clamp(to);
    const int step = from <= to ? 1 : -1;
    char cell[256];
    for (int i = from;; i += step) {
        if (GetCellText(list, type, -1, i, cell, sizeof cell) && CATALOG_EqualNoCase(cell, text))
            return i;
        if (i == to) break;
    }
    return -1;
}

int CATALOG::FindByCodeOrName(int list, const char* text, int skipStandard, HFILE file) const {
    if (!text) return -1;
    const LIST* l = UseList(list);
    if (!l) return -1;
    if (list == 4)
        for (int i = 0; i < kBuiltinTextureCount; ++i)
            if (CATALOG_EqualNoCase(kTextureNames[i], text)) return l->count + i;
    const size_t want = std::strlen(text);
    int byCode = -1, byName = -1;
    size_t nameLength = 0;
    char code[80], name[160];
    for (int i = 0; i < l->count; ++i) {
        if (skipStandard && !file && IsItemStandard(list, i)) continue;
        if (GetItemCode(code, list, i, file, sizeof code) && code[0] &&
            CATALOG_EqualNoCase(code, text))
            byCode = i;
        if (GetItemName(name, list, i, 0, file, sizeof name)) {
            size_t n = std::strlen(name);
            if (n >= want && platform::Cp1252EqualNoCase(std::string_view(name, want), text) &&
                (byName < 0 || n < nameLength)) {
                byName = i;
                nameLength = n;
            }
        }
    }
    return byCode >= 0 ? byCode : byName;
}

void* CATALOG::UseItemFromCode(int list, const char* code) const {
    int rank = GetItemRankFromCode(list, code, 0);
    return rank >= 0 ? UseItem(list, rank) : nullptr;
}

int CATALOG::GetBlockRankFromCode(const char* code, HFILE file) const {
    if (!code || !*code) return -1;
    return FindCode(kCatListBlocks, code, 0, 0, file);
}

int CATALOG::ResolveBlockCode(int start, const char* code, int flag) const {
    if (!code) return -1;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    const LIST* blocks = UseList(kCatListBlocks);
    int from = 0;
    char found[80];
    if (flag) {
        from = GetUserItemsNb(9, -1);
    } else if (blocks && start >= 0 && start < blocks->count &&
               GetItemCode(found, kCatListBlocks, start, file, sizeof found) &&
               CATALOG_EqualNoCase(found, code)) {
        from = start + 1;
    }
    if (*code) {
        int b = FindCode(kCatListBlocks, code, from, 0, file);
        if (b >= 0) return b;
        // An element's reference names its block.
        const LIST* elements = UseList(kCatListElements);
        uint8_t item[64];
        for (int e = 0; elements && e < elements->count; ++e)
            if (elements->GetItem(item, e, file) &&
                CATALOG_EqualNoCase(FieldText(item, 0, 32).c_str(), code))
                return GetClusterRankOfItem(kCatListElements, e);
    }
    for (int i = 0; i < kBuiltinBlockCount; ++i)
        if (CATALOG_EqualNoCase(kBlockNames[i], code)) return -(i + 2);
    return -1;
}

int CATALOG::ResolveBlockRef(int start, const char* code) const {
    if (!code) return -1;
    const bool hash = code[0] == '#';
    char bare[64];
    orvex::CopyCut(bare, sizeof bare, hash ? code + 1 : code);
    const std::string base =
        FieldText(reinterpret_cast<const uint8_t*>(baseTitle), 0, sizeof baseTitle);
    const bool standardFirst =
        hash || property13 == 1 || CATALOG_EqualNoCase(base.c_str(), "#basekiv");
    if (standardFirst) {
        int b = ResolveBlockCode(start, bare, 1);
        if (b != -1) return b;
    }
    return ResolveBlockCode(start, bare, 0);
}

const void* CATALOG::UseBlock(int rank) const {
    if (rank >= 0) return UseItem(kCatListBlocks, rank);
    if (rank <= -2 && rank >= -17) return CATALOG_UseBuiltinBlock(-rank - 2);
    return nullptr;
}

int CATALOG::GetCatalogName(char* buffer, int translate, int size) const {
    if (!buffer || size <= 0) return 0;
    std::string n = FieldText(reinterpret_cast<const uint8_t*>(name), 0, sizeof name);
    if (translate && !n.empty()) {
        char out[256];
        if (TranslateText(n.c_str(), out, sizeof out)) n = out;
    }
    orvex::CopyCut(buffer, size, n);
    return int(std::strlen(buffer));
}

int CATALOG::GetCatalogNameOrDefault(char* buffer, const char* def, int size) const {
    if (!buffer || size <= 0) return 0;
    if (GetCatalogName(buffer, 1, size) > 0) return 1;
    orvex::CopyCut(buffer, size, def ? def : "");
    return 0;
}

// ---------------------------------------------------------------------------------------
// Current item

namespace {

int32_t Slot32(const CATALOG* c, int offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(c) + offset, 4);
    return v;
}

void SetSlot32(CATALOG* c, int offset, int32_t value) {
    std::memcpy(reinterpret_cast<char*>(c) + offset, &value, 4);
}

} // namespace

int CATALOG::GetCurrent(int list, int handle) const {
    auto slot = [&](int offset) {
        int v = GetCurrentSlot(offset);
        return v < 0 ? 0 : v;
    };
    switch (list) {
    case 5:
        return slot(kSlotCategory);
    case 4:
        return slot(kSlotTexture);
    case 24:
        return slot(kSlotModel);
    case 44:
        return slot(kSlotFamily);
    case 67:
        return slot(kSlotConstant);
    case 18:
    case 46:
        return slot(kSlotBlockType);
    case 21:
        return slot(kSlotBlockChoice);
    case 34:
        return slot(kSlot3DDrawing);
    case 9:
        return ClusterAndItemToItem(kCatListBlocks, slot(kSlotCategory), slot(kSlotBlock));
    case 15: {
        int block = ClusterAndItemToItem(kCatListBlocks, slot(kSlotCategory), slot(kSlotBlock));
        return block < 0 ? -1 : ClusterAndItemToItem(kCatListElements, block, slot(kSlotElement));
    }
    case 26:
    case 29:
        return slot(handle ? kSlotHandleType : kSlotModelType);
    case 32:
        return slot(handle ? kSlotHandleChoice : kSlotModelChoice);
    case 33: {
        int set = GetCurrentSlot(kSlotGeometrySet);
        return set >= 0 && set < UseList(kCatListGeometrySets)->count ? set : 0;
    }
    case 36: {
        int32_t p = Slot32(this, kSlot3DPrimitive);
        return ClusterAndItemToItem(kCatListPrimitives3D, slot(kSlot3DDrawing), p < 0 ? 0 : p);
    }
    default:
        break;
    }
    if (list >= kGeometryListBase) {
        int k = (list - kGeometryListBase) / 5, j = (list - kGeometryListBase) % 5;
        if (j == 0) return slot(kSlot2DDrawing);
        if (j == 2 && UseList(list)) {
            int32_t p = Slot32(this, kSlot2DPrimitive);
            return ClusterAndItemToItem(kGeometryListBase + 5 * k + 2, slot(kSlot2DDrawing),
                                        p < 0 ? 0 : p);
        }
    }
    return -1;
}

int CATALOG::SetCurrent(int list, int handle, int rank) {
    if (rank < -1) return 0;
    // -1 only clears the item's own slot (and the slots below it).
    if (rank == -1) {
        switch (list) {
        case 9:
            SetCurrentSlot(kSlotBlock, -1);
            SetCurrentSlot(kSlotElement, -1);
            return 1;
        case 15:
            SetCurrentSlot(kSlotElement, -1);
            return 1;
        case 36:
            SetCurrentSlot(kSlot3DPrimitive, -1);
            SetCurrentSlot(kSlot3DPrimitive + 2, -1);
            return 1;
        default:
            if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 2) {
                SetCurrentSlot(kSlot2DPrimitive, -1);
                SetCurrentSlot(kSlot2DPrimitive + 2, -1);
                return 1;
            }
            break;
        }
    }
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    const bool unflat = IsUnflatForm();
    auto set = [&](int offset, int value) { SetCurrentSlot(offset, int16_t(value)); };
    // The first choice of a finish type's group, -1 when it has none.
    auto firstOf = [&](int choices, int type) { return GroupAndItemToItem(choices, type, 0); };
    auto isHandleType = [&](int type) {
        uint8_t rec[32];
        return UseList(kCatListModelFinishTypes)->GetItem(rec, type, file) && IsHandleType(rec[30]);
    };
    switch (list) {
    case 4:
        set(kSlotTexture, rank);
        return 1;
    case 67:
        set(kSlotConstant, rank);
        return 1;
    case 33:
        set(kSlotGeometrySet, rank);
        return 1;
    case 21:
        set(kSlotBlockChoice, rank);
        return 1;
    case 32:
        set(handle ? kSlotHandleChoice : kSlotModelChoice, rank);
        return 1;
    case 5:
        if (GetCurrentSlot(kSlotCategory) != rank) {
            set(kSlotBlock, -1);
            set(kSlotElement, -1);
        }
        set(kSlotCategory, rank);
        return 1;
    case 9: {
        int32_t category = -1, block = -1;
        if (rank >= 0 && !ItemToClusterAndItem(kCatListBlocks, rank, &category, &block, file))
            return 0;
        if (category != GetCurrentSlot(kSlotCategory) || block != GetCurrentSlot(kSlotBlock))
            set(kSlotElement, -1);
        set(kSlotCategory, category);
        set(kSlotBlock, block);
        return 1;
    }
    case 15: {
        int32_t block = -1, element = -1;
        if (rank >= 0 && !ItemToClusterAndItem(kCatListElements, rank, &block, &element, file))
            return 0;
        int32_t category = -1, inCategory = -1;
        if (block >= 0) ItemToClusterAndItem(kCatListBlocks, block, &category, &inCategory, file);
        set(kSlotCategory, category);
        set(kSlotBlock, inCategory);
        set(kSlotElement, element);
        return 1;
    }
    case 18:
    case 46:
        if (unflat && rank != GetCurrentSlot(kSlotBlockType) && rank >= 0)
            set(kSlotBlockChoice, firstOf(21, rank));
        set(kSlotBlockType, rank);
        return 1;
    case 24:
        if (unflat && rank != GetCurrentSlot(kSlotModel) && rank >= 0) {
            const VLIST* types = UseVList(kCatListModelFinishTypeRanks);
            int n = types ? types->GetClusterNb(rank, file) : 0;
            bool model = false, handles = false;
            for (int i = 0; i < n; ++i) {
                int16_t type;
                if (!types->GetItemInCluster(&type, rank, i, file)) break;
                if (!isHandleType(type) && !model) {
                    model = true;
                    set(kSlotModelType, type);
                    set(kSlotModelChoice, firstOf(32, type));
                } else if (isHandleType(type) && !handles) {
                    handles = true;
                    set(kSlotHandleType, type);
                    set(kSlotHandleChoice, firstOf(32, type));
                }
            }
        }
        set(kSlotModel, rank);
        return 1;
    case 26:
    case 29: {
        const bool h = rank >= 0 && isHandleType(rank);
        const int typeSlot = h ? kSlotHandleType : kSlotModelType;
        if (unflat && rank >= 0 && rank != GetCurrentSlot(typeSlot))
            set(h ? kSlotHandleChoice : kSlotModelChoice, firstOf(32, rank));
        set(typeSlot, rank);
        return 1;
    }
    case 34:
        if (rank != GetCurrentSlot(kSlot3DDrawing)) SetSlot32(this, kSlot3DPrimitive, -1);
        set(kSlot3DDrawing, rank);
        return 1;
    case 36: {
        int32_t drawing = -1, primitive = -1;
        if (rank >= 0 &&
            !ItemToClusterAndItem(kCatListPrimitives3D, rank, &drawing, &primitive, file))
            return 0;
        set(kSlot3DDrawing, drawing);
        SetSlot32(this, kSlot3DPrimitive, primitive);
        return 1;
    }
    case 44:
        if (unflat && rank >= 0 && rank != GetCurrentSlot(kSlotFamily)) {
            int type = firstOf(18, rank);
            set(kSlotBlockType, type);
            if (type >= 0 && type < UseList(kCatListBlockFinishTypes)->count)
                set(kSlotBlockChoice, firstOf(21, type));
        }
        set(kSlotFamily, rank);
        return 1;
    default:
        break;
    }
    if (list >= kGeometryListBase) {
        int k = (list - kGeometryListBase) / 5, j = (list - kGeometryListBase) % 5;
        if (j == 0) {
            if (rank != GetCurrentSlot(kSlot2DDrawing)) SetSlot32(this, kSlot2DPrimitive, -1);
            set(kSlot2DDrawing, rank);
            return 1;
        }
        if (j == 2 && UseList(list)) {
            int32_t drawing = -1, primitive = -1;
            if (rank >= 0 && !ItemToClusterAndItem(kGeometryListBase + 5 * k + 2, rank, &drawing,
                                                   &primitive, file))
                return 0;
            set(kSlot2DDrawing, drawing);
            SetSlot32(this, kSlot2DPrimitive, primitive);
            return 1;
        }
    }
    return 0;
}
