#include "engine/catalog/catalog_lines.h"

#include "engine/catalog/catalog_records.h"

#include <cstring>
#include <vector>

namespace {

// The lists an edit of `list` applies to: table 0 of every set from 4 on for a shared
// geometry table, else the list alone.
std::vector<int> EditedLists(const CATALOG* c, int list) {
    if (!CATALOG_IsSharedGeometryTable(list)) return {list};
    std::vector<int> out;
    for (int set = 4; set < c->UseList(kCatListGeometrySets)->count; ++set)
        out.push_back(kGeometryListBase + 5 * set);
    return out;
}

// A list without clusters ignores the cluster and gives its whole count; a cluster out of range
// gives -1, which the callers take as a refusal.
int ClusterSize(const CATALOG* c, int list, int cluster) {
    if (!CATALOG::IsClusteredList(list)) return c->UseList(list)->count;
    const VLIST* v = c->UseVList(list);
    if (!v || cluster < 0 || cluster >= v->clusters.count) return -1;
    return v->GetClusterNb(cluster, 0);
}

} // namespace

int CATALOG_IsSharedGeometryTable(int list) {
    if (list < kGeometryListBase) return 0;
    // Each set takes five consecutive lists: base + 20 gives k 4 and j 0, a shared table; base +
    // 21 gives j 1 and base + 15 gives k 3, so neither is.
    const int k = (list - kGeometryListBase) / 5, j = (list - kGeometryListBase) % 5;
    return j == 0 && k >= 4 ? 1 : 0;
}

int CATALOG::GetLeadingStandardCounts(int list, int* parentCount, int* ownCount) const {
    int parent = 0, own = 0;
    // A list whose standard items come last shifts nothing, so both counts stay 0 for it.
    if (UseList(list) && !StandardRunIsLast(list)) {
        own = GetStandardEntitiesNb(list, -1);
        const int p = IsClusteredList(list) ? GetParentList(list) : -1;
        if (p >= 0 && !StandardRunIsLast(p)) parent = GetStandardEntitiesNb(p, -1);
    }
    if (parentCount) *parentCount = parent;
    if (ownCount) *ownCount = own;
    return 1;
}

int CATALOG::TableLineToItem(int list, int handles, int32_t* cluster, int32_t* line) const {
    if (!cluster || !line || !UseList(list)) return 0;
    if (list == 32 && *cluster >= 0) {
        // The place where the sub-table would grow is no cluster of it.
        const int type = SubTableRankToModelFinishType(*cluster, handles);
        const auto* rec =
            static_cast<const uint8_t*>(UseList(kCatListModelFinishTypes)->UseItem(type));
        // The rank one past the sub-table also resolves to a place, which may hold a finish type
        // of the other sort; the kind byte rejects it.
        if (type < 0 || !rec || (IsHandleType(rec[30]) != 0) != (handles != 0)) return 0;
        *cluster = type;
    }
    int parent = 0, own = 0;
    GetLeadingStandardCounts(list, &parent, &own);
    if (*cluster >= 0 && parent > 0)
        *cluster += parent;
    else if (*line >= 0)
        *line += own;
    if (*cluster == -1) {
        // An absolute rank: its cluster and its place there.
        if (!IsClusteredList(list)) {
            *cluster = 0;
            // The count itself is accepted: it is the place just after the last item.
            return *line >= 0 && *line <= UseList(list)->count ? 1 : 0;
        }
        int32_t c = -1, i = -1;
        if (!ItemToClusterAndItem(list, *line, &c, &i, IsOnDemand() ? fileHandle : 0)) return 0;
        *cluster = c;
        *line = i;
    }
    return 1;
}

int CATALOG::ItemRankToTableLine(int list, int rank) const {
    int own = 0;
    GetLeadingStandardCounts(list, nullptr, &own);
    return rank - own;
}

int CATALOG::AppendEmptyItems(int list, int cluster, int count, int32_t* first) {
    if (first) *first = -1;
    if (IsOnDemand() || count < 0 || !UseList(list)) return 0;
    if (list == 15 && (extendedFlags & CATEXT_PER_LINE)) {
        // Each element brings its own category, family and block: a blank element with no
        // choice and no link is all it needs.
        const int at = GetUserItemsNb(5, -1);
        ELEMENT blank;
        std::memset(&blank, 0, sizeof blank);
        blank.choice = blank.linkCategory = blank.linkRank = -1;
        for (int i = 0; i < count; ++i)
            if (!InsertItemInCluster(15, &blank, at + i, 0)) return 0;
        if (first) *first = count > 0 ? ClusterAndItemToItem(kCatListElements, at, 0) : -1;
        return 1;
    }
    int firstRank = -1;
    for (int target : EditedLists(this, list)) {
        // Resolved anew for each list, as the sets may differ in length.
        int32_t cl = cluster, pos = -1;
        if (!NormaliseAddress(target, &cl, &pos)) return 0;
        // New lines go before the standard items that close the cluster.
        if (StandardRunIsLast(target))
            while (pos > 0 && IsItemStandard(target, IsClusteredList(target)
                                                         ? ClusterAndItemToItem(target, cl, pos - 1)
                                                         : pos - 1))
                --pos;
        for (int i = 0; i < count; ++i)
            if (!InsertDefaultItem(target, cl, pos + i)) return 0;
        // The rank reported is that of the list asked for; another set's rank stands in only until
        // that list is reached.
        if (target == list || firstRank < 0)
            firstRank = IsClusteredList(target) ? ClusterAndItemToItem(target, cl, pos) : pos;
    }
    if (first) *first = firstRank;
    return 1;
}

int CATALOG::InsertEmptyItems(int list, int cluster, int position, int count) {
    if (IsOnDemand() || count < 0 || !UseList(list)) return 0;
    const std::vector<int> lists = EditedLists(this, list);
    // Every set has room at that place before any line is made.
    for (int target : lists) {
        const int size = ClusterSize(this, target, IsClusteredList(target) ? cluster : 0);
        if (size < 0 || position < 0 || position > size) return 0;
    }
    std::vector<std::pair<int, int>> done; // {list, lines made}
    for (int target : lists) {
        int made = 0;
        for (; made < count; ++made)
            if (!InsertDefaultItem(target, cluster, position + made)) break;
        // Noted even when incomplete, so the lines this set did take are given back too.
        done.push_back({target, made});
        if (made < count) {
            // A set that could not take its lines: the others give theirs back.
            for (const auto& [l, n] : done)
                if (n > 0) RemoveItemsInCluster(l, cluster, position, n);
            return 0;
        }
    }
    return 1;
}

int CATALOG::DeleteItems(int list, int cluster, int position, int count) {
    if (IsOnDemand() || count < 0 || !UseList(list)) return 0;
    const std::vector<int> lists = EditedLists(this, list);
    for (int target : lists) {
        const int size = ClusterSize(this, target, IsClusteredList(target) ? cluster : 0);
        // With 10 lines, position 8 and count 3 reach 11 and are refused before anything is
        // deleted.
        if (size < 0 || position < 0 || position + count > size) return 0;
    }
    int ok = 1;
    // The position stays fixed, because each removal brings the next line up to it; a failure is
    // remembered but does not stop the rest.
    for (int target : lists)
        for (int i = 0; i < count; ++i)
            ok &= RemoveItemsInClusterTessark(target, cluster, position, 1);
    return ok;
}
