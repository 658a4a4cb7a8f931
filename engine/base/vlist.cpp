#include "engine/base/vlist.h"

#include "engine/base/path.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace {

// Rank found by the last successful binary search of GetClusterRank, for diagnostics: no
// answer is taken from it.
std::atomic<int32_t> g_rememberedRank{-1};

// A descriptor is used to reach items only when it lies inside the item list, whatever a
// damaged file or a careless caller left in it.
bool InsideItems(const INDEX& d, int32_t itemCount) {
    return d.first >= 0 && d.count >= 0 && int64_t(d.first) + d.count <= int64_t(itemCount);
}

// Descriptors are read and written as 8-byte records: a cluster list of another item size
// (a damaged header) would have them read or copied past their buffers.
bool HoldsDescriptors(const LIST& clusters) {
    return clusters.itemSize == int16_t(sizeof(INDEX));
}

// Makes sure n more items fit in a list, so that the additions that follow cannot fail half
// way (a list that already has the room is left as it is).
int Reserve(LIST& list, int64_t n) {
    if (n <= 0) return 1;
    if (int64_t(list.count) + n <= int64_t(list.capacity) && list.UseItems()) return 1;
    if (n > 0x7FFFFFFF) return 0;
    return list.ReserveItems(int(n));
}

// Replaces the n items at pos by m items (zero bytes when items is null). The room is taken
// first, so either the whole replacement happens or nothing changes.
int ReplaceRange(LIST& list, int pos, int n, const void* items, int m) {
    if (pos < 0 || n < 0 || m < 0 || int64_t(pos) + n > list.count) return 0;
    if (!Reserve(list, int64_t(m) - n)) return 0;
    int common = n < m ? n : m;
    if (items) {
        if (common > 0 && !list.PutItems(items, common, pos)) return 0;
        const char* rest = static_cast<const char*>(items) + int64_t(common) * list.itemSize;
        if (m > common) return list.InsertItems(rest, m - common, pos + common);
        if (n > common) return list.RemoveItems(pos + common, n - common);
        return 1;
    }
    // Without items the new ones are zero: insert behind the old range, then drop it.
    if (m > 0 && !list.InsertItems(nullptr, m, pos + n)) return 0;
    if (n > 0) return list.RemoveItems(pos, n);
    return 1;
}

// Turns a list into an empty one of the given item size (its grow step kept).
void ResetList(LIST* list, int itemSize) {
    if (list->itemSize != itemSize) {
        int step = list->growStep;
        list->Destroy();
        list->Create(step, itemSize);
    } else {
        list->Clear();
    }
}

bool BytesEqualNoCase(const unsigned char* a, const unsigned char* b, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (platform::Cp1252Lower(a[i]) != platform::Cp1252Lower(b[i])) return false;
    return true;
}

} // namespace

int VLIST_RememberedClusterRank() {
    return g_rememberedRank.load(std::memory_order_relaxed);
}
void VLIST_ResetRememberedClusterRank() {
    g_rememberedRank.store(-1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------
// Helpers

INDEX* VLIST::Descriptors() const {
    return HoldsDescriptors(clusters) ? static_cast<INDEX*>(clusters.UseItems()) : nullptr;
}

int VLIST::ReadIndex(INDEX* out, int rank, HFILE fileHandle) const {
    if (rank < 0 || rank >= clusters.count || !HoldsDescriptors(clusters)) return 0;
    if (fileHandle > 0) return clusters.GetItem(out, rank, fileHandle);
    INDEX* d = Descriptors();
    if (!d) return 0;
    *out = d[rank];
    return 1;
}

int VLIST::ReadValidIndex(INDEX* out, int rank, HFILE fileHandle) const {
    return ReadIndex(out, rank, fileHandle) && InsideItems(*out, items.count);
}

void VLIST::ShiftFirsts(int fromRank, int delta) {
    INDEX* d = Descriptors();
    if (!d || delta == 0) return;
    for (int k = fromRank < 0 ? 0 : fromRank; k < clusters.count; ++k)
        d[k].first += delta;
}

// Recomputes the first index of clusters fromRank + 1 .. toRank from their predecessors.
void VLIST::ChainFirsts(int fromRank, int toRank) {
    INDEX* d = Descriptors();
    if (!d) return;
    for (int k = fromRank + 1; k <= toRank && k < clusters.count; ++k)
        d[k].first = d[k - 1].first + d[k - 1].count;
}

// Where the items of cluster rank start; the item count for rank = cluster count; -1 when
// the rank is outside or its descriptor does not lie in the item list.
int VLIST::ItemStart(int rank) const {
    if (rank == clusters.count) return items.count;
    INDEX d;
    return ReadValidIndex(&d, rank, 0) ? d.first : -1;
}

// ---------------------------------------------------------------------------------------
// Life and files

void VLIST::Create(int clusterStep, int itemSize, int itemsPerCluster) {
    clusters.Create(clusterStep, int(sizeof(INDEX)));
    // The item step is a 16-bit product; one too large for it is held at the largest step
    // instead of wrapping to a negative growth.
    int64_t step = int64_t(clusterStep) * itemsPerCluster;
    if (step > 0x7FFF) step = 0x7FFF;
    if (step < 0) step = 0;
    items.Create(int(step), itemSize);
}

int VLIST::Alloc() {
    if (!items.Alloc()) return 0;
    if (!clusters.Alloc()) {
        items.Destroy();
        return 0;
    }
    return 1;
}

int VLIST::AllocWithSizes(int clusterStep, int itemSize, int itemsPerCluster) {
    Create(clusterStep, itemSize, itemsPerCluster);
    return Alloc();
}

void VLIST::Destroy() {
    clusters.Destroy();
    items.Destroy();
}

int VLIST::Clear() {
    clusters.Clear();
    items.Clear();
    return 1;
}

int VLIST::Copy(const VLIST* other) {
    if (!other) return 0;
    if (other == this) return 1;
    Clear();
    // Like LIST::Copy, the copy takes the other's item size.
    if (items.itemSize != other->items.itemSize && !items.SetItemSize(other->items.itemSize))
        return 0;
    return Concat(other, 0);
}

int VLIST::Concat(const VLIST* other, HFILE fileHandle) {
    if (!other) return 0;
    int n = other->clusters.count;
    int m = other->items.count;
    if (n <= 0 && m <= 0) return 1;
    // Items that no cluster holds would break this list's partition.
    if (n <= 0 || m < 0 || other->items.itemSize != items.itemSize) return 0;
    if (!HoldsDescriptors(clusters) || !HoldsDescriptors(other->clusters)) return 0;
    int clusterBase = clusters.count;
    int itemBase = items.count;
    if (int64_t(itemBase) + m > 0x7FFFFFFF) return 0;
    if (n > 0) {
        INDEX* added = static_cast<INDEX*>(clusters.NewItems(n));
        if (!added) return 0;
        // Read through a copy of the other's header: the other may be this list, whose
        // count has just grown.
        LIST source = other == this ? clusters : other->clusters;
        source.count = n;
        added = Descriptors() + clusterBase;
        if (!source.GetItems(added, 0, n, fileHandle)) {
            clusters.RemoveItems(clusterBase, n);
            return 0;
        }
        for (int k = 0; k < n; ++k) {
            if (!InsideItems(added[k], m)) {
                clusters.RemoveItems(clusterBase, n);
                return 0;
            }
            added[k].first += itemBase;
        }
    }
    if (m > 0) {
        if (!items.NewItems(m)) {
            if (n > 0) clusters.RemoveItems(clusterBase, n);
            return 0;
        }
        LIST source = other == this ? items : other->items;
        source.count = m;
        void* target = items.UseItem(itemBase);
        if (!target || !source.GetItems(target, 0, m, fileHandle)) {
            items.RemoveItems(itemBase, m);
            if (n > 0) clusters.RemoveItems(clusterBase, n);
            return 0;
        }
    }
    return 1;
}

int VLIST::Write(HFILE fileHandle) const {
    return clusters.Write(fileHandle) && items.Write(fileHandle) ? 1 : 0;
}

int VLIST::AllocAndRead(HFILE fileHandle) {
    if (!HoldsDescriptors(clusters)) return 0;
    return clusters.AllocAndRead(fileHandle) && items.AllocAndRead(fileHandle) ? 1 : 0;
}

int VLIST::Read(HFILE fileHandle) {
    if (!HoldsDescriptors(clusters)) return 0;
    return clusters.Read(fileHandle) && items.Read(fileHandle) ? 1 : 0;
}

int VLIST::WriteWithHeader(HFILE fileHandle) const {
    return clusters.WriteWithHeader(fileHandle) && items.WriteWithHeader(fileHandle) ? 1 : 0;
}

int VLIST::WriteWithHeaderAndClear(HFILE fileHandle) {
    if (!WriteWithHeader(fileHandle)) return 0;
    Clear();
    return 1;
}

int VLIST::ReadWithHeader(HFILE fileHandle) {
    // The header read gives the cluster list the file's item size: only descriptors will do.
    if (!clusters.ReadWithHeader(fileHandle)) return 0;
    if (!HoldsDescriptors(clusters)) {
        clusters.Clear();
        clusters.SetItemSize(int(sizeof(INDEX)));
        return 0;
    }
    return items.ReadWithHeader(fileHandle);
}

int VLIST::CheckClusters() {
    int n = clusters.count;
    if (n <= 0) return 1;
    INDEX* d = Descriptors();
    if (!d) return 0;
    const int64_t total = items.count;
    int64_t previousEnd = 0;
    for (int k = 0; k < n; ++k) {
        INDEX& c = d[k];
        // Values whose upper 16 bits were spoiled are mended first.
        if (k == 0) {
            if (c.first != 0 && (uint32_t(c.first) & 0xFFFF) == 0) c.first = 0;
        } else if (c.first != previousEnd && int64_t(uint32_t(c.first) & 0xFFFF) == previousEnd) {
            c.first = int32_t(previousEnd);
        }
        if (c.count < 0 || c.count > total) c.count = int32_t(uint32_t(c.count) & 0xFFFF);

        if (c.first < 0 || c.first > total || c.count < 0 || c.count > total) return 0;
        if (k == n - 1 && int64_t(c.first) + c.count != total) return 0;
        if (k == 0 && c.first != 0) return 0;
        if (k > 0 && c.first != previousEnd) {
            if (k < n - 1 && previousEnd + c.count == d[k + 1].first)
                c.first = int32_t(previousEnd);
            if (c.first != previousEnd) return 0;
        }
        previousEnd = int64_t(c.first) + c.count;
    }
    return 1;
}

int VLIST::RepairClusters() {
    int n = clusters.count;
    if (n <= 0) return 1;
    INDEX* d = Descriptors();
    if (!d) return 0;
    const int64_t total = items.count;
    int64_t previousEnd = 0;
    for (int k = 0; k < n; ++k) {
        INDEX& c = d[k];
        c.first = int32_t(previousEnd);
        if (c.count != 0 && (c.count < 0 || int64_t(c.first) + c.count > total)) c.count = 0;
        if (k == n - 1) c.count = int32_t(total - c.first);
        previousEnd = int64_t(c.first) + c.count;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Clusters

int VLIST::AddCluster(const void* source, int n) {
    if (n < 0) return 0;
    INDEX d = {items.count, n};
    if (!clusters.AddItem(&d)) return 0;
    if (n > 0 && !items.AddItems(source, n)) {
        clusters.RemoveItem(clusters.count - 1);
        return 0;
    }
    return 1;
}

void* VLIST::NewCluster(int n) {
    if (n < 0) return nullptr;
    INDEX d = {items.count, n};
    if (!clusters.AddItem(&d)) return nullptr;
    void* first = items.NewItems(n);
    if (!first) clusters.RemoveItem(clusters.count - 1);
    return first;
}

int VLIST::InsertCluster(const void* source, int n, int rank) {
    if (rank < 0 || rank > clusters.count || n < 0) return 0;
    if (rank == clusters.count) return AddCluster(source, n);
    int start = ItemStart(rank);
    if (start < 0) return 0;
    if (n > 0 && !items.InsertItems(source, n, start)) return 0;
    INDEX d = {start, n};
    if (!clusters.InsertItem(&d, rank)) {
        if (n > 0) items.RemoveItems(start, n);
        return 0;
    }
    ShiftFirsts(rank + 1, n);
    return 1;
}

int VLIST::PutCluster(const void* source, int n, int rank) {
    if (rank < 0 || rank > clusters.count || n < 0) return 0;
    if (rank == clusters.count) return AddCluster(source, n);
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0)) return 0;
    if (n > d.count) {
        if (!items.InsertItems(nullptr, n - d.count, d.first + d.count)) return 0;
    } else if (n < d.count) {
        if (!items.RemoveItems(d.first + n, d.count - n)) return 0;
    }
    if (source && n > 0) items.PutItems(source, n, d.first);
    Descriptors()[rank].count = n;
    ShiftFirsts(rank + 1, n - d.count);
    return 1;
}

void* VLIST::SetClusterNb(int rank, int n) {
    if (rank < 0 || rank > clusters.count || n < 0) return nullptr;
    if (rank == clusters.count) {
        if (!AddCluster(nullptr, n)) return nullptr;
    } else if (!PutCluster(nullptr, n, rank)) {
        return nullptr;
    }
    if (n == 0) {
        // An empty cluster has no item to point at: the place where it starts, or the
        // non-null value 1 when there is no block at all (as for NewCluster).
        char* base = static_cast<char*>(items.UseItems());
        if (!base) return reinterpret_cast<void*>(uintptr_t(1));
        return base + int64_t(Descriptors()[rank].first) * items.itemSize;
    }
    return items.UseItem(Descriptors()[rank].first);
}

int VLIST::ReplaceClusters(int rank, int n, const INDEX* descriptors, int m, const void* source) {
    if (rank < 0 || n < 0 || m < 0 || int64_t(rank) + n > clusters.count) return 0;
    if (m > 0 && !descriptors) return 0;
    int start = ItemStart(rank);
    if (start < 0) return 0;
    int oldTotal = n > 0 ? GetItemNbInClusters(rank, n) : 0;
    if (oldTotal < 0 || int64_t(start) + oldTotal > items.count) return 0;
    int64_t newTotal = 0;
    for (int k = 0; k < m; ++k) {
        if (descriptors[k].count < 0) return 0;
        newTotal += descriptors[k].count;
    }
    if (int64_t(items.count) - oldTotal + newTotal > 0x7FFFFFFF) return 0;
    // Room for the new descriptors first: once the items changed, nothing may fail.
    if (!Reserve(clusters, int64_t(m) - n)) return 0;
    if (!ReplaceRange(items, start, oldTotal, source, int(newTotal))) return 0;
    ReplaceRange(clusters, rank, n, descriptors, m);
    INDEX* d = Descriptors();
    int64_t at = start;
    for (int k = 0; k < m; ++k) {
        d[rank + k].first = int32_t(at);
        at += d[rank + k].count;
    }
    ShiftFirsts(rank + m, int(newTotal - oldTotal));
    return 1;
}

int VLIST::ClearCluster(int rank) {
    return ClearClusters(rank, 1);
}

int VLIST::ClearClusters(int rank, int n) {
    if (rank < 0 || n < 0) return 0;
    if (n == 0) return rank <= clusters.count ? 1 : 0;
    if (rank >= clusters.count) return 0;
    if (n > clusters.count - rank) n = clusters.count - rank;
    int start = ItemStart(rank);
    int total = GetItemNbInClusters(rank, n);
    if (start < 0 || total < 0) return 0;
    if (total > 0 && !items.RemoveItems(start, total)) return 0;
    INDEX* d = Descriptors();
    for (int k = rank; k < rank + n; ++k) {
        d[k].first = start;
        d[k].count = 0;
    }
    ShiftFirsts(rank + n, -total);
    return 1;
}

int VLIST::RemoveCluster(int rank) {
    return RemoveClusters(rank, 1);
}

int VLIST::RemoveClusters(int rank, int n) {
    if (rank < 0 || rank >= clusters.count || n < 0) return 0;
    if (n == 0) return 1;
    if (n > clusters.count - rank) n = clusters.count - rank;
    int start = ItemStart(rank);
    int total = GetItemNbInClusters(rank, n);
    if (start < 0 || total < 0) return 0;
    if (total > 0 && !items.RemoveItems(start, total)) return 0;
    clusters.RemoveItems(rank, n);
    ShiftFirsts(rank, -total);
    return 1;
}

int VLIST::RemoveLastCluster() {
    if (clusters.count <= 0) return 0;
    return RemoveClusters(clusters.count - 1, 1);
}

int VLIST::RemoveClusterRanges(const int32_t* ranks, const int32_t* counts, int n) {
    if (n <= 0) return 1;
    if (!ranks || !counts || n > 0x1FFFFFFF) return 0;
    void* block = nullptr;
    int32_t* firsts = static_cast<int32_t*>(MM0(&block, n * int(sizeof(int32_t))));
    if (!firsts) return 0;
    void* block2 = nullptr;
    int32_t* lengths = static_cast<int32_t*>(MM0(&block2, n * int(sizeof(int32_t))));
    if (!lengths) {
        MM1(&block);
        return 0;
    }
    // Only the ranges that lie in the list, in ascending order without overlap, are taken;
    // the item ranges of clusters that hold no item are left out.
    int result = 1;
    int taken = 0;
    int64_t lastEnd = 0;
    int ranges = 0;
    for (int k = 0; k < n; ++k) {
        int r = ranks[k], c = counts[k];
        if (c <= 0 || r < lastEnd || int64_t(r) + c > clusters.count) continue;
        lastEnd = int64_t(r) + c;
        int start = ItemStart(r);
        int total = GetItemNbInClusters(r, c);
        if (start < 0 || total < 0) {
            result = 0;
            break;
        }
        ++ranges;
        if (total == 0) continue;
        firsts[taken] = start;
        lengths[taken] = total;
        ++taken;
    }
    if (result && taken > 0) result = items.RemoveItemRanges(firsts, lengths, taken);
    if (result && ranges > 0) {
        taken = 0;
        lastEnd = 0;
        for (int k = 0; k < n; ++k) {
            int r = ranks[k], c = counts[k];
            if (c <= 0 || r < lastEnd || int64_t(r) + c > clusters.count) continue;
            lastEnd = int64_t(r) + c;
            firsts[taken] = r;
            lengths[taken] = c;
            ++taken;
        }
        result = clusters.RemoveItemRanges(firsts, lengths, taken);
        INDEX* d = Descriptors();
        if (d && clusters.count > 0) {
            d[0].first = 0;
            ChainFirsts(0, clusters.count - 1);
        }
    }
    MM1(&block2);
    MM1(&block);
    return result;
}

int VLIST::DuplicateClusters(int rank, int n) {
    if (rank < 0 || n < 0 || int64_t(rank) + n > clusters.count) return 0;
    if (n == 0) return 1;
    int start = ItemStart(rank);
    int total = GetItemNbInClusters(rank, n);
    if (start < 0 || total < 0) return 0;
    int itemBase = items.count;
    int clusterBase = clusters.count;
    if (!clusters.DuplicateItems(rank, n)) return 0;
    if (total > 0 && !items.DuplicateItems(start, total)) {
        clusters.RemoveItems(clusterBase, n);
        return 0;
    }
    INDEX* d = Descriptors();
    for (int k = clusterBase; k < clusterBase + n; ++k)
        d[k].first += itemBase - start;
    return 1;
}

int VLIST::MoveCluster(int from, int before) {
    if (from < 0 || from >= clusters.count || before < 0 || before > clusters.count) return 0;
    if (before == from || before == from + 1) return 1;
    INDEX d;
    if (!ReadValidIndex(&d, from, 0)) return 0;
    int target = ItemStart(before);
    if (target < 0) return 0;
    // The descriptor move needs one spare descriptor: take it before the items move.
    if (!Reserve(clusters, 1)) return 0;
    if (d.count > 0 && !items.MoveItems(d.first, target, d.count)) return 0;
    clusters.OldMoveItem(from, before);
    int low = before < from ? before : from;
    int high = before < from ? from : before - 1;
    Descriptors()[low].first = before < from ? target : d.first;
    ChainFirsts(low, high);
    return 1;
}

int VLIST::ReorderClusters(const int32_t* ranks) {
    int n = clusters.count;
    if (n <= 0) return 1;
    if (!ranks) return 0;
    for (int k = 0; k < n; ++k)
        if (ranks[k] < 0 || ranks[k] >= n) return 0;
    int perCluster = items.count / n;
    if (perCluster < 1) perCluster = 1;
    VLIST sorted;
    sorted.Create(clusters.growStep, items.itemSize, perCluster);
    for (int k = 0; k < n; ++k) {
        INDEX d;
        if (!ReadValidIndex(&d, ranks[k], 0) ||
            !sorted.AddCluster(d.count > 0 ? items.UseItem(d.first) : nullptr, d.count)) {
            sorted.Destroy();
            return 0;
        }
    }
    // The rebuilt lists take the place of the old ones (no second copy that could fail
    // after the old content is gone); the grow steps stay this list's own.
    int16_t itemStep = items.growStep;
    std::swap(clusters, sorted.clusters);
    std::swap(items, sorted.items);
    items.growStep = itemStep;
    sorted.Destroy();
    return 1;
}

int VLIST::ReverseCluster(int rank) {
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0)) return 0;
    if (d.count <= 1) return 1;
    return items.ReverseItems(d.first, d.count);
}

int VLIST::SortCluster(const LSTKEY* keys, int keyCount, int rank) {
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0)) return 0;
    if (d.count <= 1) return 1;
    return items.SortItems(keys, keyCount, d.first, d.count);
}

// ---------------------------------------------------------------------------------------
// Reading clusters

int VLIST::GetCluster(LIST* target, int rank, HFILE fileHandle) const {
    if (!target || target == &items) return 0;
    ResetList(target, items.itemSize);
    INDEX d;
    if (!ReadValidIndex(&d, rank, fileHandle)) return 0;
    if (d.count == 0) return 1;
    // Counts read from a file are believed only as far as the file holds them.
    if (fileHandle > 0 && !orvex::ListFileHolds(items, d.first, d.count, fileHandle)) return 0;
    void* out = target->NewItems(d.count);
    if (!out) return 0;
    if (!items.GetItems(out, d.first, d.count, fileHandle)) {
        target->Clear();
        return 0;
    }
    return 1;
}

int VLIST::GetClusters(VLIST* target, int rank, int n, HFILE fileHandle) const {
    if (!target || target == this) return 0;
    target->clusters.Clear();
    ResetList(&target->items, items.itemSize);
    if (n <= 0) return 1;
    if (rank < 0 || int64_t(rank) + n > clusters.count) return 0;
    if (!HoldsDescriptors(clusters) || !HoldsDescriptors(target->clusters)) return 0;
    // Counts read from a file are believed only as far as the file holds them.
    if (fileHandle > 0 && !orvex::ListFileHolds(clusters, rank, n, fileHandle)) return 0;
    INDEX* out = static_cast<INDEX*>(target->clusters.NewItems(n));
    if (!out || !clusters.GetItems(out, rank, n, fileHandle)) {
        target->clusters.Clear();
        return 0;
    }
    // The descriptors must follow one another inside the item list, since their items are
    // taken as one block.
    int start = out[0].first;
    int64_t end = start;
    for (int k = 0; k < n; ++k) {
        if (!InsideItems(out[k], items.count) || out[k].first != end) {
            target->clusters.Clear();
            return 0;
        }
        end += out[k].count;
        out[k].first -= start;
    }
    int total = int(end - start);
    if (total > 0 && fileHandle > 0 && !orvex::ListFileHolds(items, start, total, fileHandle)) {
        target->clusters.Clear();
        return 0;
    }
    if (total > 0) {
        void* block = target->items.NewItems(total);
        if (!block || !items.GetItems(block, start, total, fileHandle)) {
            target->clusters.Clear();
            target->items.Clear();
            return 0;
        }
    }
    return 1;
}

int VLIST::GetClusterNb(int rank, HFILE fileHandle) const {
    INDEX d;
    return ReadValidIndex(&d, rank, fileHandle) ? d.count : 0;
}

int VLIST::GetClusterPtr(int rank, HFILE fileHandle) const {
    INDEX d;
    return ReadValidIndex(&d, rank, fileHandle) ? d.first : -1;
}

int VLIST::GetItemNbInClusters(int rank, int n) const {
    if (n <= 0 || rank < 0 || int64_t(rank) + n > clusters.count) return 0;
    INDEX a, b;
    if (!ReadValidIndex(&a, rank, 0) || !ReadValidIndex(&b, rank + n - 1, 0)) return 0;
    int64_t total = int64_t(b.first) + b.count - a.first;
    return total > 0 ? int(total) : 0;
}

void* VLIST::UseCluster(int rank, int32_t* count) const {
    INDEX d;
    void* p = UseCluster(&d, rank);
    if (count) *count = d.count;
    return p;
}

void* VLIST::UseCluster(INDEX* descriptor, int rank) const {
    INDEX d;
    char* base = static_cast<char*>(items.UseItems());
    if (!ReadValidIndex(&d, rank, 0) || (!base && d.count > 0)) {
        if (descriptor) *descriptor = {-1, 0};
        return nullptr;
    }
    if (descriptor) *descriptor = d;
    // The address where the cluster starts (still inside the block for an empty cluster).
    return base ? base + int64_t(d.first) * items.itemSize : nullptr;
}

void* VLIST::UseClusters(int rank, int n, int32_t* count) const {
    if (count) *count = 0;
    if (n < 0 || rank < 0 || int64_t(rank) + n > clusters.count) return nullptr;
    int32_t ignored;
    void* p = UseCluster(rank, &ignored);
    if (!p) return nullptr;
    if (count) *count = GetItemNbInClusters(rank, n);
    return p;
}

int VLIST::UseAllClusters(LIST* target) const {
    if (!target) return 0;
    // The items of this list are native addresses, which only live in memory.
    if (target->itemSize != int(sizeof(void*))) {
        if (target->count != 0) return 0;
        ResetList(target, int(sizeof(void*)));
    }
    int n = clusters.count;
    if (n <= 0) return 1;
    int base = target->count;
    if (!target->NewItems(n)) return 0;
    void** out = static_cast<void**>(target->UseItem(base));
    const INDEX* d = Descriptors();
    for (int k = 0; k < n; ++k)
        out[k] = d && InsideItems(d[k], items.count) && d[k].count > 0 ? items.UseItem(d[k].first)
                                                                       : nullptr;
    return 1;
}

int VLIST::FindCluster(const void* source, int n, int ignoreCase) const {
    if (n < 0 || (n > 0 && !source)) return -1;
    const auto* key = static_cast<const unsigned char*>(source);
    int64_t bytes = int64_t(n) * items.itemSize;
    const INDEX* d = Descriptors();
    const auto* base = static_cast<const unsigned char*>(items.UseItems());
    if (!d) return -1;
    for (int k = 0; k < clusters.count; ++k) {
        if (d[k].count != n || !InsideItems(d[k], items.count)) continue;
        if (n == 0) return k;
        if (!base) continue;
        const unsigned char* p = base + int64_t(d[k].first) * items.itemSize;
        if (ignoreCase ? BytesEqualNoCase(p, key, bytes) : std::memcmp(p, key, size_t(bytes)) == 0)
            return k;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Items of a cluster

int VLIST::AddItemInCluster(const void* item, int rank) {
    return AddItemsInCluster(item, 1, rank);
}

int VLIST::AddItemsInCluster(const void* source, int n, int rank) {
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0)) return 0;
    return InsertItemsInCluster(source, n, rank, d.count);
}

int VLIST::InsertItemsInCluster(const void* source, int n, int rank, int pos) {
    INDEX d;
    if (n < 0 || !ReadValidIndex(&d, rank, 0) || pos < 0 || pos > d.count) return 0;
    if (n == 0) return 1;
    if (!items.InsertItems(source, n, d.first + pos)) return 0;
    Descriptors()[rank].count += n;
    ShiftFirsts(rank + 1, n);
    return 1;
}

int VLIST::AddItemUnicInCluster(const void* item, int rank) {
    INDEX d;
    if (!item || !ReadValidIndex(&d, rank, 0)) return -1;
    for (int i = 0; i < d.count; ++i) {
        const void* p = items.UseItem(d.first + i);
        if (p && std::memcmp(p, item, size_t(items.itemSize)) == 0) return i;
    }
    return InsertItemsInCluster(item, 1, rank, d.count) ? d.count : -1;
}

int VLIST::ReplaceItemsInCluster(int rank, int pos, int n, const void* source, int m) {
    INDEX d;
    if (n < 0 || m < 0 || !ReadValidIndex(&d, rank, 0) || pos < 0 || int64_t(pos) + n > d.count)
        return 0;
    if (!ReplaceRange(items, d.first + pos, n, source, m)) return 0;
    Descriptors()[rank].count += m - n;
    ShiftFirsts(rank + 1, m - n);
    return 1;
}

int VLIST::MoveItemToCluster(int fromRank, int fromPos, int toRank, int toPos) {
    INDEX from, to;
    if (!ReadValidIndex(&from, fromRank, 0) || !ReadValidIndex(&to, toRank, 0)) return 0;
    if (fromPos < 0 || fromPos >= from.count || toPos < 0 || toPos > to.count) return 0;
    int source = from.first + fromPos;
    int before = to.first + toPos;
    // Moving an item just before itself or its follower changes only the cluster bounds.
    if (before != source && before != source + 1 && !items.OldMoveItem(source, before)) return 0;
    if (fromRank == toRank) return 1;
    INDEX* d = Descriptors();
    d[fromRank].count -= 1;
    d[toRank].count += 1;
    int low = fromRank < toRank ? fromRank : toRank;
    int high = fromRank < toRank ? toRank : fromRank;
    ChainFirsts(low, high);
    return 1;
}

int VLIST::RemoveItemInCluster(int rank, int pos) {
    return RemoveItemsInCluster(rank, pos, 1);
}

int VLIST::RemoveItemsInCluster(int rank, int pos, int n) {
    INDEX d;
    if (n < 0 || !ReadValidIndex(&d, rank, 0) || pos < 0 || int64_t(pos) + n > d.count) return 0;
    if (n == 0) return 1;
    if (!items.RemoveItems(d.first + pos, n)) return 0;
    Descriptors()[rank].count -= n;
    ShiftFirsts(rank + 1, -n);
    return 1;
}

int VLIST::PutItemInCluster(const void* item, int rank, int pos) {
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0) || pos < 0 || pos >= d.count) return 0;
    return items.PutItem(item, d.first + pos, 0);
}

int VLIST::GetItemInCluster(void* buffer, int rank, int pos, HFILE fileHandle) const {
    INDEX d;
    if (!ReadValidIndex(&d, rank, fileHandle) || pos < 0 || pos >= d.count) return 0;
    return items.GetItem(buffer, d.first + pos, fileHandle);
}

int VLIST::GetItemFieldInCluster(void* buffer, int rank, int pos, int fieldOffset, int n,
                                 HFILE fileHandle) const {
    INDEX d;
    if (!ReadValidIndex(&d, rank, fileHandle) || pos < 0 || pos >= d.count) return 0;
    return items.GetItemField(buffer, d.first + pos, fieldOffset, n, fileHandle);
}

int VLIST::GetItemsInCluster(void* buffer, int rank, int pos, int n, HFILE fileHandle) const {
    INDEX d;
    if (n < 0 || !ReadValidIndex(&d, rank, fileHandle) || pos < 0 || int64_t(pos) + n > d.count)
        return 0;
    if (n == 0) return 1;
    return items.GetItems(buffer, d.first + pos, n, fileHandle);
}

void* VLIST::UseItemInCluster(int rank, int pos) const {
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0) || pos < 0 || pos >= d.count) return nullptr;
    return items.UseItem(d.first + pos);
}

int VLIST::FindItemInCluster(const void* key, int rank, int fieldOffset, int length) const {
    INDEX d;
    if (!ReadValidIndex(&d, rank, 0) || d.count == 0) return -1;
    int found = items.FindItemInRange(key, d.first, d.count, fieldOffset, length);
    return found < 0 ? -1 : found - d.first;
}

// ---------------------------------------------------------------------------------------
// Whole-list items

int VLIST::AddLastItem(const void* item) {
    return AddLastItems(item, 1);
}

int VLIST::AddLastItems(const void* source, int n) {
    if (clusters.count <= 0 || n < 0) return 0;
    INDEX* d = Descriptors();
    if (!d) return 0;
    if (n == 0) return 1;
    if (!items.AddItems(source, n)) return 0;
    Descriptors()[clusters.count - 1].count += n;
    return 1;
}

int VLIST::RemoveLastItem() {
    if (clusters.count <= 0 || items.count <= 0) return 0;
    // The last item belongs to the last cluster unless that one is empty; then it is taken
    // from the cluster that holds it, so that no count goes negative.
    return RemoveItem(items.count - 1);
}

int VLIST::RemoveItem(int index) {
    int rank = GetClusterRank(index, 0);
    INDEX d;
    if (rank < 0 || !ReadValidIndex(&d, rank, 0)) return 0;
    if (index < d.first || index >= d.first + d.count) return 0;
    if (!items.RemoveItem(index)) return 0;
    Descriptors()[rank].count -= 1;
    ShiftFirsts(rank + 1, -1);
    return 1;
}

int VLIST::AddLastItemAndCluster(const void* item, VLIST* other, const void* source, int n) {
    if (!other || other == this) return 0;
    if (!AddLastItem(item)) return 0;
    if (!other->AddCluster(source, n)) {
        RemoveLastItem();
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Index mapping

int VLIST::GetClusterRank(int index, HFILE fileHandle) const {
    if (index < 0 || index >= items.count) return -1;
    INDEX d;
    // Always the search: the rank of another list's last look-up is no guide for this one, and
    // where clusters overlap it would make the answer depend on what was looked up before.
    int low = 0, high = clusters.count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        if (!ReadIndex(&d, middle, fileHandle)) return -1;
        if (index < d.first) {
            high = middle - 1;
        } else if (int64_t(index) < int64_t(d.first) + d.count) {
            g_rememberedRank.store(middle, std::memory_order_relaxed);
            return middle;
        } else {
            low = middle + 1;
        }
    }
    // Only inconsistent descriptors end here.
    return clusters.count - 1;
}

int VLIST::ItemToClusterAndItem(int index, int32_t* rank, int32_t* pos, HFILE fileHandle) const {
    int r = GetClusterRank(index, fileHandle);
    if (rank) *rank = r;
    if (r < 0) return 0;
    if (pos) {
        // Inconsistent descriptors send the search to the last cluster, which need not hold
        // the item: no position inside it is made up then.
        INDEX d;
        if (!ReadIndex(&d, r, fileHandle)) return 0;
        const int64_t at = int64_t(index) - d.first;
        if (at < 0 || at >= d.count) return 0;
        *pos = int32_t(at);
    }
    return 1;
}

int VLIST::ClusterAndItemToItem(int rank, int pos, HFILE fileHandle) const {
    if (rank == -1) return pos;
    INDEX d;
    if (!ReadValidIndex(&d, rank, fileHandle) || pos < 0 || pos >= d.count) return -1;
    return d.first + pos;
}

// ---------------------------------------------------------------------------------------
// Building from outside data

namespace {
constexpr int kOutOfMemory = 2003;
constexpr int kBadData = 2002;
} // namespace

int VLIST::FillWithFilesNameOfDir(const char* folder, const char* pattern) {
    return FillWithFilesNameOfDirEx(folder, pattern, 0, 0);
}

int VLIST::FillWithFilesNameOfDirEx(const char* folder, const char* pattern, int folders,
                                    int depth) {
    // One cluster per path, its characters and a NUL: only a list of bytes can hold them.
    if (items.itemSize != 1) return kBadData;
    if (!folder || !pattern) return 0;
    return FillDir(folder, pattern, folders, depth);
}

int VLIST::FillDir(const char* folder, const char* pattern, int folders, int depth) {
    char path[MAX_PATH];
    if (std::strlen(folder) >= size_t(MAX_PATH)) return 0;
    std::strcpy(path, folder);
    WIN32_FIND_DATAA found;
    if (PN1(path, pattern)) {
        HANDLE search = FindFirstFileA(path, &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const char* name = found.cFileName;
                if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
                bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (isFolder != (folders != 0)) continue;
                std::strcpy(path, folder);
                if (!PN1(path, name)) continue; // a path too long to name is left out
                if (!AddCluster(path, int(std::strlen(path)) + 1)) {
                    FindClose(search);
                    return kOutOfMemory;
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    if (depth == 0) return 0;
    // Sub-folders whose names hold no dot, as the "*." pattern meant; the walk cannot run
    // away, since paths stop growing at MAX_PATH.
    std::strcpy(path, folder);
    if (!PN1(path, "*")) return 0;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int result = 0;
    do {
        const char* name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || std::strchr(name, '.'))
            continue;
        char sub[MAX_PATH];
        std::strcpy(sub, folder);
        if (!PN1(sub, name)) continue;
        result = FillDir(sub, pattern, folders, depth > 0 ? depth - 1 : depth);
    } while (result == 0 && FindNextFileA(search, &found));
    FindClose(search);
    return result;
}

int VLIST::AddTokenClusters(const char* text, char separator) {
    if (!text || items.itemSize != 1) return 0;
    const char* part = text;
    for (;;) {
        const char* end = separator ? std::strchr(part, separator) : nullptr;
        size_t length = end ? size_t(end - part) : std::strlen(part);
        if (length >= 0x7FFFFFFF) return 0;
        char* out = static_cast<char*>(NewCluster(int(length) + 1));
        if (!out) return 0;
        std::memcpy(out, part, length);
        out[length] = 0;
        if (!end) return 1;
        part = end + 1;
    }
}
