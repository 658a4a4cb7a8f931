#include "engine/catalog/catalog_standard.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_tables.h"
#include "platform/user/system.h"

#include <cstring>

namespace {

int16_t I16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

int CATALOG::StandardRunIsLast(int list) {
    switch (list) {
    case 5:
    case 9:
    case 15:
    case 18:
    case 21:
    case 24:
    case 29:
    case 32:
    case 44:
        return 1;
    default:
        return 0;
    }
}

int CATALOG::IsItemBufferStandard(int list, const void* item) const {
    const auto* b = static_cast<const uint8_t*>(item);
    if (!b) return 0;
    switch (list) {
    case 5:
        return b[31] == '@' ? 1 : 0;
    case 18:
    case 29:
        return (b[31] & 0x40) ? 1 : 0;
    case 24:
        return (b[40] & 0x01) ? 1 : 0;
    case 44:
        return (b[41] & 0x01) ? 1 : 0;
    default:
        break;
    }
    const CATFIELD* f = FindField(list, kCellEntityNumber);
    if (!f || f->offset < 0) {
        MessageBeep(0);
        return 0;
    }
    return I16(b + f->offset) > 0 ? 1 : 0;
}

int CATALOG::IsItemStandard(int list, int rank) const {
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    const LIST* l = UseList(list);
    if (!l || rank < 0 || rank >= l->count) return 0;
    uint8_t item[512];
    auto read = [&](int from, int at) {
        const LIST* s = UseList(from);
        return s && s->itemSize > 0 && s->itemSize <= int(sizeof item) &&
               s->GetItem(item, at, file);
    };
    switch (list) {
    case 5:
        return read(5, rank) && item[31] == '@' ? 1 : 0;
    case 7:
    case 9:
        return IsItemStandard(kCatListCategories, GetClusterRankOfItem(kCatListBlocks, rank));
    case 15:
        return IsItemStandard(kCatListBlocks, GetClusterRankOfItem(kCatListElements, rank));
    case 18:
    case 29:
        return read(list, rank) && (item[31] & 0x40) ? 1 : 0;
    case 21:
        return IsItemStandard(kCatListBlockFinishTypes, GetFirstBlockChoiceOption(rank));
    case 24:
        return read(24, rank) && (item[40] & 0x01) ? 1 : 0;
    case 32:
        return IsItemStandard(kCatListModelFinishTypes, GetModelChoiceFirstType(rank));
    case 36:
        return IsItemStandard(kCatListDrawings3D, GetClusterRankOfItem(kCatListPrimitives3D, rank));
    case 44:
        return read(44, rank) && (item[41] & 0x01) ? 1 : 0;
    default:
        break;
    }
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 2)
        return IsItemStandard(list - 2, GetClusterRankOfItem(list, rank));
    const CATFIELD* f = FindField(list, kCellEntityNumber);
    if (!f || f->offset < 0) return 0;
    return read(list, rank) && I16(item + f->offset) > 0 ? 1 : 0;
}

int CATALOG::GetStandardRange(int list, int kind, int32_t* first, int32_t* count) const {
    int32_t f = 0, n = 0;
    const LIST* l = UseList(list);
    if (l) {
        int start = 0, end = l->count;
        if (list == 32 && (kind == 0 || kind == 1)) {
            const int handles = GetHandleNb();
            if (kind == 1)
                end = handles;
            else
                start = handles;
        }
        if (StandardRunIsLast(list)) {
            while (end - n > start && IsItemStandard(list, end - n - 1))
                ++n;
            f = end - n;
        } else {
            while (start + n < end && IsItemStandard(list, start + n))
                ++n;
            f = start;
        }
    }
    if (first) *first = f;
    if (count) *count = n;
    return n;
}

int CATALOG::GetStandardEntitiesNb(int list, int kind) const {
    return GetStandardRange(list, kind, nullptr, nullptr);
}

int CATALOG::GetUserItemsRange(int list, int kind, int32_t* first, int32_t* count) const {
    int32_t f = 0, n = 0;
    const LIST* l = UseList(list);
    if (l) {
        int32_t sf = 0, sn = 0;
        GetStandardRange(list, kind, &sf, &sn);
        if (list == 32 && (kind == 0 || kind == 1)) {
            const int handles = GetHandleNb();
            f = kind == 1 ? 0 : handles;
            n = (kind == 1 ? handles : l->count - handles) - sn;
        } else if (StandardRunIsLast(list)) {
            f = 0;
            n = l->count - sn;
        } else {
            f = sn;
            n = l->count - sn;
        }
    }
    if (first) *first = f;
    if (count) *count = n < 0 ? 0 : n;
    return n < 0 ? 0 : n;
}

int CATALOG::GetUserItemsRangeEx(int list, int kind, int32_t* first, int32_t* count) const {
    int32_t f = 0, n = 0;
    GetUserItemsRange(list, kind, &f, &n);
    const int fixed = GetFirstUserRankOfNumbering(list);
    if (fixed >= 0) {
        n += f - fixed;
        f = fixed;
    }
    if (first) *first = f;
    if (count) *count = n < 0 ? 0 : n;
    return n < 0 ? 0 : n;
}

int CATALOG::GetUserItemsNb(int list, int kind) const {
    int32_t n = 0;
    GetUserItemsRangeEx(list, kind, nullptr, &n);
    return n;
}

int CATALOG::MarkBaseItemsStandard(int flag) {
    if (IsOnDemand()) return 0;
    PrepareFinishTypesForBase();
    LIST* categories = UseList(kCatListCategories);
    for (int i = categories->count - 1; i >= 0; --i)
        if (auto* c = static_cast<uint8_t*>(UseItem(kCatListCategories, i))) c[31] = '@';
    LIST* models = UseList(kCatListModels);
    for (int i = models->count - 1; i >= 0; --i)
        if (auto* m = static_cast<uint8_t*>(UseItem(kCatListModels, i))) m[40] |= 0x01;
    for (int i = UseList(kCatListModelFinishTypes)->count - 1; i >= 0; --i) {
        auto* t = static_cast<uint8_t*>(UseItem(kCatListModelFinishTypes, i));
        if (!t) continue;
        if (t[31] & 0x80)
            t[31] |= 0x40;
        else if (!RemoveModelFinishType(i))
            return 0;
    }
    for (int i = UseList(kCatListBlockFinishTypes)->count - 1; i >= 0; --i) {
        auto* t = static_cast<uint8_t*>(UseItem(kCatListBlockFinishTypes, i));
        if (!t) continue;
        if (t[31] & 0x80)
            t[31] |= 0x40;
        else if (flag && !RemoveBlockFinishType(i))
            return 0;
    }
    return 1;
}

// A catalogue renewed from its base: every item it took over is the base's.
int CATALOG::MarkAllStandard() {
    return MarkBaseItemsStandard(1);
}
