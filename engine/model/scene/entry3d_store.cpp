// Keeping the 3D entries of a store and their parts in step: 3D entry n is cluster n of the
// part list and of the part-group list and renderer record n; every part is one entry of the
// store (state, layer-0 and layer-1 clusters), and every layer-0 primitive owns one 3D point
// cluster and, once projected, one 2D point cluster.
//
// The projected 2D points of layer 0 lag behind the primitives until the next projection
// (a part's primitives come with their 3D points only), so the 2D point lists, like the
// renderer vertex clusters and the shadow lists, are read as a leading run: the first k
// primitives (or entries) have theirs, the rest have none yet. Every operation here keeps that
// true. An operation checks everything it relies on, and takes the memory it needs, before
// it changes anything: the lists change together or not at all.
#include "engine/geometry/geomath.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/scene/store_releases.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace scene2d_detail;

namespace {

constexpr int32_t kPartChangesFlags = 0x2190; // order, shadows, decor list to clean
constexpr int32_t kPartAddedFlags = kStoreOrderOld | kStoreShadowsOld | kStoreShadowProjectionOld;
constexpr int16_t kGroupDecor = 0x40; // part-group option: made by the decor builders

// Room for n more items, so that what follows cannot fail half way. A store that must grow
// grows by half what it holds (at least the n items): grown by its step alone, a store filled
// one entry at a time would be moved and copied whole every few entries.
bool Reserve(LIST& list, int64_t n) {
    if (n <= 0) return true;
    if (n > INT32_MAX) return false;
    if (int64_t(list.count) + n <= list.capacity) return true;
    const int64_t more = std::max<int64_t>(n, list.count / 2);
    if (int64_t(list.count) + more + list.growStep <= INT32_MAX / 2 && list.ReserveItems(int(more)))
        return true;
    return list.ReserveItems(int(n)) != 0;
}

// The ranges cut to the first `limit` clusters of a list that only holds a leading run;
// empty ones dropped. The number kept.
int ClampRanges(const int32_t* firsts, const int32_t* counts, int n, int limit, int32_t* outFirsts,
                int32_t* outCounts) {
    int k = 0;
    for (int r = 0; r < n; ++r) {
        const int64_t end = std::min<int64_t>(int64_t(firsts[r]) + counts[r], limit);
        if (firsts[r] >= end) continue;
        outFirsts[k] = firsts[r];
        outCounts[k] = int32_t(end - firsts[r]);
        ++k;
    }
    return k;
}

// Like ClusterSpan, but an empty span still tells where it lies: where cluster rank starts (the
// item count for rank = cluster count).
bool SpanAt(const VLIST& v, int rank, int n, int32_t* first, int32_t* total) {
    if (n > 0) return ClusterSpan(v, rank, n, first, total);
    *first = 0;
    *total = 0;
    if (rank < 0 || rank > v.clusters.count) return false;
    if (rank == v.clusters.count) {
        *first = v.items.count;
        return true;
    }
    int32_t count = 0;
    if (!ClusterSpan(v, rank, 1, first, &count)) return false;
    return true;
}

// The 3D point list of a layer (none for layer 1).
VLIST* Points3DOf(SCENE2D& s, int layer) {
    return layer == 0 ? &s.points3D0 : layer == 2 ? &s.points3D2 : nullptr;
}

// Whether the store's entries in the ascending, non-empty ranges can be removed: every part
// has its state and its clusters in layers 0 and 1, and the clusters of every layer that
// reaches a range lie in its items.
bool PartEntriesRemovable(SCENE2D& s, const int32_t* firsts, const int32_t* counts, int m) {
    for (int r = 0; r < m; ++r) {
        const int64_t end = int64_t(firsts[r]) + counts[r];
        if (firsts[r] < 0 || counts[r] <= 0 || end > s.states.count ||
            end > s.layer0.clusters.count || end > s.layer1.clusters.count)
            return false;
    }
    for (int layer = 0; layer < 3; ++layer) {
        VLIST* primitives;
        s.GetLayerLists(layer, &primitives, nullptr);
        const int k = RangesWithin(firsts, counts, m, primitives->clusters.count);
        for (int r = 0; r < k; ++r) {
            int32_t f, c;
            if (!ClusterSpan(*primitives, firsts[r], counts[r], &f, &c)) return false;
        }
    }
    return true;
}

// Removes the store's entries in ascending, non-empty ranges that PartEntriesRemovable
// accepted: states, primitives of the three layers (a layer that does not reach a range keeps
// it, as the shadow layer before shadows exist) with their 2D and 3D points, renderer vertex
// clusters and draw-order places. Nothing here allocates. `work` holds 6 x m int32.
void RemovePartEntries(SCENE2D& s, const int32_t* firsts, const int32_t* counts, int m,
                       int32_t* work) {
    if (m <= 0) return;
    int32_t* primFirsts = work;
    int32_t* primCounts = work + m;
    int32_t* cutFirsts = work + 2 * m;
    int32_t* cutCounts = work + 3 * m;
    int32_t* itemFirsts = work + 4 * m;
    int32_t* itemCounts = work + 5 * m;
    for (int layer = 0; layer < 3; ++layer) {
        VLIST *primitives, *points2D;
        s.GetLayerLists(layer, &primitives, &points2D);
        const int k = RangesWithin(firsts, counts, m, primitives->clusters.count);
        int j = 0;
        for (int r = 0; r < k; ++r) {
            int32_t f, c;
            ClusterSpan(*primitives, firsts[r], counts[r], &f, &c);
            if (c > 0) {
                primFirsts[j] = f;
                primCounts[j] = c;
                ++j;
            }
        }
        for (VLIST* points : {points2D, Points3DOf(s, layer)}) {
            if (!points) continue;
            const int cut = ClampRanges(primFirsts, primCounts, j, points->clusters.count,
                                        cutFirsts, cutCounts);
            RemoveClusterRanges(*points, cutFirsts, cutCounts, cut, itemFirsts, itemCounts);
        }
        RemoveClusterRanges(*primitives, firsts, counts, k, itemFirsts, itemCounts);
    }
    s.states.RemoveItemRanges(firsts, counts, m);
    if (s.flags & (kStoreParallel | kStore3D)) {
        const int cut =
            ClampRanges(firsts, counts, m, s.vertexBytes.clusters.count, cutFirsts, cutCounts);
        RemoveClusterRanges(s.vertexBytes, cutFirsts, cutCounts, cut, itemFirsts, itemCounts);
    }
    RemoveFromDrawOrder(s, firsts, counts, m, work);
}

ENTRY3DPART* PartAt(SCENE2D& s, int index) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
}

// What the whole-scene renderer record does when the entries' states or colours change: every
// renderer record is freed (the per-entry ones stay, one per 3D entry) and the navigation
// values are reset, so that the scene is sent to the renderer again.
void ClearRendererRecords(INTERACTIVITY* record) {
    if (!record || !record->wholeScene) return;
    record->FreeEntries(0, record->records.count);
    record->sceneRecord.Free();
    record->Reset();
}

} // namespace

int SCENE2D::GetEntry3DSpan(int rank, int count, int32_t* first, int32_t* total) const {
    return ClusterSpan(parts, rank, count, first, total) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Creating and filling

ENTRY3DPART scene2d_detail::NewPart3D(int32_t flags) {
    ENTRY3DPART part;
    std::memset(&part, 0, sizeof part);
    part.flags = flags;
    part.drawing = -1;
    part.link = -1;
    part.firstTexCoord = -1;
    part.photoTexture = -1;
    part.decor = -1;
    return part;
}

int SCENE2D::NewEntry3D() {
    if (!parts.AddCluster(nullptr, 0)) return 0;
    if (!partGroups.AddCluster(nullptr, 0)) {
        parts.RemoveLastCluster();
        return 0;
    }
    INTERACTIVITY* record = UseInteractivity();
    if (record && !record->AppendEntry()) {
        partGroups.RemoveLastCluster();
        parts.RemoveLastCluster();
        return 0;
    }
    return 1;
}

int SCENE2D::InsertEntry3D(int rank) {
    if (rank < 0 || rank > parts.clusters.count || rank > partGroups.clusters.count) return 0;
    if (!parts.InsertCluster(nullptr, 0, rank)) return 0;
    if (!partGroups.InsertCluster(nullptr, 0, rank)) {
        parts.RemoveCluster(rank);
        return 0;
    }
    INTERACTIVITY* record = UseInteractivity();
    if (record && !record->InsertEntry(rank)) {
        partGroups.RemoveCluster(rank);
        parts.RemoveCluster(rank);
        return 0;
    }
    return 1;
}

int SCENE2D::AddEntry3DPart(const ENTRY3DPART* part, int link) {
    if (!part || parts.clusters.count <= 0) return 0;
    const int last = parts.clusters.count - 1;
    if (!parts.AddItemInCluster(part, last)) return 0;
    if (!NewEntry()) {
        int32_t n = 0;
        parts.UseCluster(last, &n);
        parts.RemoveItemInCluster(last, n - 1);
        return 0;
    }
    ENTRY3DPART* added = PartAt(*this, parts.items.count - 1);
    added->flags |= kPartChanged;
    if (link) {
        int32_t groups = 0;
        if (last < partGroups.clusters.count) partGroups.UseCluster(last, &groups);
        added->link = int16_t(groups - 1);
    }
    flags |= kPartAddedFlags;
    return 1;
}

int SCENE2D::AddLastEntryPrimitive3D(const DRAWPRIM* primitive, const POINT3D* points, int count) {
    if (!primitive || count < 0 || (count > 0 && !points) || layer0.clusters.count <= 0) return 0;
    // The new point cluster must be the new primitive's.
    if (points3D0.clusters.count != layer0.items.count) return 0;
    return layer0.AddLastItemAndCluster(primitive, &points3D0, points, count) ? 1 : 0;
}

int SCENE2D::AddLastShadowPrimitive3D(const DRAWPRIM* primitive, const POINT3D* points, int count) {
    if (!primitive || count < 0 || (count > 0 && !points) || layer2.clusters.count <= 0) return 0;
    if (points3D2.clusters.count != layer2.items.count) return 0;
    return layer2.AddLastItemAndCluster(primitive, &points3D2, points, count) ? 1 : 0;
}

void SCENE2D::UseLayerVLists(int shadow, VLIST** primitives, VLIST** points3D) {
    if (primitives) *primitives = shadow ? &layer2 : &layer0;
    if (points3D) *points3D = shadow ? &points3D2 : &points3D0;
}

int SCENE2D::CopyEntry3DParts(int rank, int firstPart, int count, SCENE2D* target) {
    if (!target) return 0;
    if (flags & kStoreProjectionOld) Observe(HDC(0), nullptr);
    if (count == 0) return 1;
    int32_t first, total;
    if (rank < 0 || rank >= parts.clusters.count || firstPart < 0 || count < 0 ||
        !ClusterSpan(parts, rank, 1, &first, &total) || int64_t(firstPart) + count > total)
        return 0;
    if (target->parts.clusters.count <= 0) return 0;
    // A failure part way takes back what was added, so the target is left as it was.
    const int targetLast = target->parts.clusters.count - 1;
    const int targetBefore = target->parts.GetClusterNb(targetLast, 0);
    const int32_t targetFlags = target->flags;
    int added = 0;
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        const int entry = first + firstPart + i;
        // Copied out first: the target may be this store, whose lists grow as it is written.
        ENTRY3DPART part;
        std::memcpy(&part, parts.items.UseItem(entry), sizeof part);
        int32_t primFirst = 0, primCount = 0;
        if (entry < layer0.clusters.count) ClusterSpan(layer0, entry, 1, &primFirst, &primCount);
        std::vector<DRAWPRIM> prims(size_t(std::max(primCount, 0)));
        std::vector<std::vector<POINT3D>> points(prims.size());
        for (int k = 0; k < primCount; ++k) {
            std::memcpy(&prims[size_t(k)], layer0.items.UseItem(primFirst + k), sizeof(DRAWPRIM));
            int32_t n = 0;
            const auto* p =
                primFirst + k < points3D0.clusters.count
                    ? static_cast<const POINT3D*>(points3D0.UseCluster(primFirst + k, &n))
                    : nullptr;
            if (p && n > 0) points[size_t(k)].assign(p, p + n);
        }
        if (!target->AddEntry3DPart(&part, 1)) {
            ok = false;
            break;
        }
        ++added;
        for (size_t k = 0; ok && k < prims.size(); ++k)
            ok = target->AddLastEntryPrimitive3D(&prims[k], points[k].data(),
                                                 int(points[k].size())) != 0;
    }
    if (ok) return 1;
    if (added > 0) target->RemoveEntry3DParts(targetLast, targetBefore, added);
    target->flags = targetFlags;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Removing, replacing and moving

int SCENE2D::RemoveEntry3DParts(int rank, int firstPart, int count) {
    int32_t first, total;
    if (rank < 0 || rank >= parts.clusters.count || count <= 0 || firstPart < 0 ||
        !ClusterSpan(parts, rank, 1, &first, &total) || int64_t(firstPart) + count > total)
        return 0;
    const int32_t from = first + firstPart, n = count;
    if (!PartEntriesRemovable(*this, &from, &n, 1)) return 0;
    // The parts going away give back their decor and photo texture as whole entries do, so
    // that no reference outlives its part.
    STORE_ReleasePartsTextures(this, from, n);
    flags |= kPartChangesFlags;
    int32_t work[6];
    RemovePartEntries(*this, &from, &n, 1, work);
    parts.RemoveItemsInCluster(rank, firstPart, count);
    return 1;
}

namespace {

// What removing and emptying n 3D entries share: the store projected when out of date, the
// count cut at the last 3D entry, and the store entries of their parts taken out with their
// points, decor and photo textures. false and nothing changed for a bad rank or a store out
// of step.
bool TakeOutPartEntries(SCENE2D& s, int rank, int* n) {
    if (rank < 0 || rank >= s.parts.clusters.count || *n <= 0) return false;
    if (s.flags & kStoreProjectionOld) s.Observe(HDC(0), nullptr);
    if (rank >= s.parts.clusters.count) return false;
    *n = std::min(*n, int(s.parts.clusters.count) - rank);
    int32_t first, total;
    if (!ClusterSpan(s.parts, rank, *n, &first, &total)) return false;
    if (total > 0) {
        if (!PartEntriesRemovable(s, &first, &total, 1)) return false;
        STORE_ReleaseEntries3DTextures(&s, rank, *n);
        s.flags |= kPartChangesFlags;
        int32_t work[6];
        RemovePartEntries(s, &first, &total, 1, work);
    }
    return true;
}

} // namespace

int SCENE2D::RemoveEntries3D(int rank, int n) {
    if (!TakeOutPartEntries(*this, rank, &n)) return 0;
    parts.RemoveClusters(rank, n);
    if (rank < partGroups.clusters.count)
        partGroups.RemoveClusters(rank, std::min(n, int(partGroups.clusters.count) - rank));
    if (INTERACTIVITY* record = UseInteractivity()) record->RemoveEntries(rank, n);
    return 1;
}

namespace {

// What removing and emptying several ascending ranges of 3D entries share: the ranges checked
// (ascending, not overlapping, within the 3D entries; empty ones skipped, a bad one stops
// everything), the store entries of their parts taken out with their points and textures in
// one pass per list, then the 3D entries themselves removed, or kept empty with their renderer
// records freed (keep). The removal gives the renderer records' result (0 without a navigation
// record); emptying gives 1. 0 and nothing changed for a bad range or no work memory.
int TakeOutEntry3DRanges(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                         bool keep) {
    if (number < 0 || (number > 0 && (!ranks || !counts)) || number > INT32_MAX / 40) return 0;
    if (s.flags & kStoreProjectionOld) s.Observe(HDC(0), nullptr);
    INTERACTIVITY* record = s.UseInteractivity();
    VLIST& parts = s.parts;
    VLIST& partGroups = s.partGroups;
    if (number == 0) return record || keep ? 1 : 0;
    // The work arrays: the 3D entry ranges kept, the part ranges they hold, and the removal's
    // own arrays.
    void* block = nullptr;
    auto* work = static_cast<int32_t*>(MM0(&block, number * 10 * int(sizeof(int32_t))));
    if (!work) return 0;
    int32_t* entryFirsts = work;
    int32_t* entryCounts = work + number;
    int32_t* partFirsts = work + 2 * number;
    int32_t* partCounts = work + 3 * number;
    int32_t* removal = work + 4 * number;
    // Ascending ranges that do not overlap and lie in the 3D entries; empty ones are skipped,
    // a bad one stops everything.
    int m = 0, j = 0;
    int64_t end = 0;
    bool ok = true;
    for (int r = 0; ok && r < number; ++r) {
        if (counts[r] == 0) continue;
        ok = counts[r] > 0 && ranks[r] >= end &&
             int64_t(ranks[r]) + counts[r] <= parts.clusters.count;
        if (!ok) break;
        end = int64_t(ranks[r]) + counts[r];
        int32_t f, c;
        ok = ClusterSpan(parts, ranks[r], counts[r], &f, &c);
        entryFirsts[m] = ranks[r];
        entryCounts[m] = counts[r];
        ++m;
        if (ok && c > 0) {
            partFirsts[j] = f;
            partCounts[j] = c;
            ++j;
        }
    }
    if (ok && j > 0) ok = PartEntriesRemovable(s, partFirsts, partCounts, j);
    int result = 0;
    if (ok) {
        if (j > 0) {
            // An emptied entry gives back its textures as one entry emptied alone does.
            if (keep) {
                for (int r = 0; r < m; ++r)
                    if (parts.GetItemNbInClusters(entryFirsts[r], entryCounts[r]) > 0)
                        STORE_ReleaseEntries3DTextures(&s, entryFirsts[r], entryCounts[r]);
            } else {
                for (int r = 0; r < j; ++r)
                    STORE_ReleasePartsTextures(&s, partFirsts[r], partCounts[r]);
            }
            s.flags |= kPartChangesFlags;
            RemovePartEntries(s, partFirsts, partCounts, j, removal);
        }
        const auto take = keep ? ClearClusterRanges : RemoveClusterRanges;
        take(parts, entryFirsts, entryCounts, m, removal, removal + number);
        const int g = ClampRanges(entryFirsts, entryCounts, m, partGroups.clusters.count,
                                  partFirsts, partCounts);
        take(partGroups, partFirsts, partCounts, g, removal, removal + number);
        if (!keep) {
            result = record ? record->RemoveEntryRanges(entryFirsts, entryCounts, m) : 0;
        } else {
            for (int r = 0; record && r < m; ++r)
                record->FreeEntries(entryFirsts[r], entryCounts[r]);
            result = 1;
        }
    }
    MM1(&block);
    return result;
}

} // namespace

int SCENE2D::RemoveEntry3DRanges(const int32_t* ranks, const int32_t* counts, int number) {
    return TakeOutEntry3DRanges(*this, ranks, counts, number, false);
}

int SCENE2D::ClearEntry3DRanges(const int32_t* ranks, const int32_t* counts, int number) {
    return TakeOutEntry3DRanges(*this, ranks, counts, number, true);
}

int SCENE2D::ClearEntries3D(int rank, int n) {
    if (!TakeOutPartEntries(*this, rank, &n)) return 0;
    parts.ClearClusters(rank, n);
    if (rank < partGroups.clusters.count) partGroups.ClearClusters(rank, n);
    if (INTERACTIVITY* record = UseInteractivity()) record->FreeEntries(rank, n);
    return 1;
}

int SCENE2D::ResetEntry3D(int n) {
    if (n == parts.clusters.count) return NewEntry3D();
    if (n < 0 || n > parts.clusters.count) return 0;
    if (parts.GetClusterNb(n, 0) == 0) return 1;
    return ClearEntries3D(n, 1);
}

int SCENE2D::PutEntry3DFromScene2D(int rank, SCENE2D* scratch, int keep) {
    if (!scratch || scratch == this || rank < 0 || rank >= parts.clusters.count ||
        rank >= partGroups.clusters.count)
        return 0;
    scratch->unitFactor = unitFactor;
    scratch->ComputePartNormals();
    // Without its vertex data the entry would reach the renderers empty.
    if (!scratch->BuildRendererVertices(0)) return 0;
    SCENE2D& S = *scratch;

    // The scratch store's first 3D entry: its parts are its entries 0 .. p - 1, their
    // primitives its primitives 0 .. q - 1.
    int32_t p = 0, groupCount = 0;
    if (S.parts.clusters.count > 0) S.parts.UseCluster(0, &p);
    if (S.partGroups.clusters.count > 0) S.partGroups.UseCluster(0, &groupCount);
    int32_t zero, q = 0, q3 = 0, q1 = 0, p1 = 0;
    if (p > S.states.count || p > S.layer0.clusters.count || p > S.layer1.clusters.count ||
        !ClusterSpan(S.layer0, 0, p, &zero, &q) || q > S.points3D0.clusters.count ||
        !ClusterSpan(S.points3D0, 0, q, &zero, &q3) || !ClusterSpan(S.layer1, 0, p, &zero, &q1) ||
        q1 > S.points1.clusters.count || !ClusterSpan(S.points1, 0, q1, &zero, &p1))
        return 0;

    // The range replaced: the whole entry, or with keep what follows the groups kept (those
    // without the decor option come first).
    int32_t entryFirst, entryParts;
    if (!ClusterSpan(parts, rank, 1, &entryFirst, &entryParts)) return 0;
    int32_t groupsHeld = 0;
    auto* groups = static_cast<PARTGROUP*>(partGroups.UseCluster(rank, &groupsHeld));
    int keptGroups = 0;
    int64_t keptParts = 0;
    if (keep) {
        while (keptGroups < groupsHeld && !(groups[keptGroups].options & kGroupDecor)) {
            keptParts += std::max<int16_t>(groups[keptGroups].partCount, 0);
            ++keptGroups;
        }
        keptParts = std::min<int64_t>(keptParts, entryParts);
    }
    const int32_t from = entryFirst + int32_t(keptParts);
    const int32_t replaced = entryParts - int32_t(keptParts);
    if (p == 0 && replaced == 0) return 1;

    int32_t primFirst, primCount, layer1First, layer1Count;
    if (int64_t(from) + replaced > states.count || from + replaced > layer0.clusters.count ||
        from + replaced > layer1.clusters.count ||
        !SpanAt(layer0, from, replaced, &primFirst, &primCount) ||
        int64_t(primFirst) + primCount > points3D0.clusters.count ||
        !SpanAt(layer1, from, replaced, &layer1First, &layer1Count) ||
        int64_t(layer1First) + layer1Count > points1.clusters.count)
        return 0;

    // The scratch groups as they join the entry.
    std::vector<PARTGROUP> newGroups(size_t(std::max(groupCount, 0)));
    if (groupCount > 0) {
        std::memcpy(newGroups.data(), S.partGroups.UseCluster(0, &groupCount),
                    sizeof(PARTGROUP) * newGroups.size());
        if (keep)
            for (PARTGROUP& g : newGroups) {
                g.options = int16_t(g.options | kGroupDecor);
                g.depth = 1;
                g.firstPart = int32_t(g.firstPart + keptParts);
            }
    }
    // Renderer vertex clusters: the scratch store's, an empty one for a part it has none for.
    const bool vertices =
        (flags & (kStoreParallel | kStore3D)) && vertexBytes.clusters.count >= from;
    const int32_t vertexHeld = std::min(int32_t(S.vertexBytes.clusters.count), p);
    std::vector<INDEX> vertexSizes(size_t(p), INDEX{0, 0});
    int32_t vertexBytesNew = 0;
    if (vertexHeld > 0 && ClusterSpan(S.vertexBytes, 0, vertexHeld, &zero, &vertexBytesNew))
        std::memcpy(vertexSizes.data(), S.vertexBytes.clusters.UseItems(),
                    sizeof(INDEX) * size_t(vertexHeld));
    else
        vertexBytesNew = 0;
    const int32_t vertexReplaced =
        vertices ? std::min<int32_t>(replaced, vertexBytes.clusters.count - from) : 0;
    int32_t vertexItemFirst = 0, vertexItemCount = 0;
    if (vertices && !SpanAt(vertexBytes, from, vertexReplaced, &vertexItemFirst, &vertexItemCount))
        return 0;
    // Projected points: kept for as many primitives, else clusters of the scratch store's
    // sizes (zero where it has not been projected) for the next projection to fill.
    const bool points2D = q != primCount && points0.clusters.count >= primFirst;
    const int32_t points2DReplaced =
        points2D ? std::min<int32_t>(primCount, points0.clusters.count - primFirst) : 0;
    std::vector<INDEX> points2DSizes(size_t(q), INDEX{0, 0});
    int64_t points2DNew = 0;
    for (int32_t i = 0; i < q && i < S.points0.clusters.count; ++i) {
        int32_t n = 0;
        S.points0.UseCluster(i, &n);
        points2DSizes[size_t(i)].count = std::max(n, 0);
        points2DNew += points2DSizes[size_t(i)].count;
    }
    const bool layer1Changes = p != replaced;

    // Every list gets the room it needs before the first one changes.
    bool room = Reserve(parts.items, p) && Reserve(partGroups.items, groupCount) &&
                Reserve(states, p) && Reserve(layer0.clusters, p) && Reserve(layer0.items, q) &&
                Reserve(points3D0.clusters, q) && Reserve(points3D0.items, q3);
    if (room && vertices)
        room = Reserve(vertexBytes.clusters, p) && Reserve(vertexBytes.items, vertexBytesNew);
    if (room && points2D)
        room = Reserve(points0.clusters, q) && Reserve(points0.items, points2DNew);
    if (room && layer1Changes)
        room = Reserve(layer1.clusters, p) && Reserve(layer1.items, q1) &&
               Reserve(points1.clusters, q1) && Reserve(points1.items, p1);
    if (!room) return 0;

    STORE_ReleasePartsTextures(this, from, replaced);
    parts.ReplaceItemsInCluster(rank, int(keptParts), replaced, S.parts.items.UseItems(), p);
    partGroups.ReplaceItemsInCluster(rank, keptGroups, groupsHeld - keptGroups, newGroups.data(),
                                     groupCount);
    states.ReplaceItemsAt(from, replaced, S.states.UseItems(), p);
    if (vertices)
        vertexBytes.ReplaceClusters(from, vertexReplaced, vertexSizes.data(), p,
                                    S.vertexBytes.items.UseItems());
    layer0.ReplaceClusters(from, replaced, static_cast<const INDEX*>(S.layer0.clusters.UseItems()),
                           p, S.layer0.items.UseItems());
    points3D0.ReplaceClusters(primFirst, primCount,
                              static_cast<const INDEX*>(S.points3D0.clusters.UseItems()), q,
                              S.points3D0.items.UseItems());
    if (points2D)
        points0.ReplaceClusters(primFirst, points2DReplaced, points2DSizes.data(), q, nullptr);
    if (layer1Changes) {
        layer1.ReplaceClusters(from, replaced,
                               static_cast<const INDEX*>(S.layer1.clusters.UseItems()), p,
                               S.layer1.items.UseItems());
        points1.ReplaceClusters(layer1First, layer1Count,
                                static_cast<const INDEX*>(S.points1.clusters.UseItems()), q1,
                                S.points1.items.UseItems());
    }
    flags |= kPartChangesFlags;
    if (INTERACTIVITY* record = UseInteractivity()) record->InvalidateEntries(rank, 1);
    return 1;
}

int SCENE2D::MoveEntries3D(int rank, int n, int32_t dx, int32_t dy, int32_t dz) {
    if (rank < 0 || rank >= parts.clusters.count || n <= 0) return 0;
    n = std::min(n, int(parts.clusters.count) - rank);
    int32_t first, total;
    if (!ClusterSpan(parts, rank, n, &first, &total)) return 0;
    const bool flat = (flags & kStoreFlatDecor) != 0;
    const double metres = 0.001 * unitFactor;
    const float fx = float(dx * metres), fy = float(dy * metres), fz = float(dz * metres);
    for (int k = first; k < first + total; ++k) {
        ENTRY3DPART* part = PartAt(*this, k);
        if (!part) continue;
        if ((part->flags & kPartDecor) && !flat) part->flags |= kPartDecorToBuild;
        if (!(part->flags & kPartOverlay)) flags |= kPartAddedFlags;
        int32_t primFirst = 0, primCount = 0;
        if (k < layer0.clusters.count) ClusterSpan(layer0, k, 1, &primFirst, &primCount);
        const auto* prims = static_cast<const DRAWPRIM*>(layer0.items.UseItems());
        for (int i = primFirst; i < primFirst + primCount && i < points3D0.clusters.count; ++i) {
            int32_t count = 0;
            auto* points = static_cast<POINT3D*>(points3D0.UseCluster(i, &count));
            if (!points || count <= 0) continue;
            const int moved = prims[i].GetPositionPointCount(count);
            for (int j = 0; j < moved; ++j) {
                points[j].x = geom::Add(points[j].x, dx);
                points[j].y = geom::Add(points[j].y, dy);
                points[j].z = geom::Add(points[j].z, dz);
            }
        }
        float* vertex = nullptr;
        const int vertexCount = UsePartVertices(k, &vertex, nullptr, nullptr);
        for (int j = 0; vertex && j < vertexCount; ++j) {
            vertex[3 * j] += fx;
            vertex[3 * j + 1] += fy;
            vertex[3 * j + 2] += fz;
        }
    }
    if (INTERACTIVITY* record = UseInteractivity()) record->InvalidateEntries(rank, n);
    return 1;
}

int SCENE2D::InvalidateEntries3DDecor(long rank, int count) {
    if (rank < 0 || count <= 0) return 0;
    int marked = 0;
    const long end = std::min<long>(rank + count, parts.clusters.count);
    for (long r = rank; r < end; ++r) {
        int32_t n = 0;
        auto* items = static_cast<ENTRY3DPART*>(parts.UseCluster(int(r), &n));
        for (int32_t i = 0; items && i < n; ++i) {
            if (!(items[i].flags & kPartDecor)) continue;
            items[i].flags |= kPartDecorToBuild;
            ++marked;
        }
    }
    return marked;
}

// ---------------------------------------------------------------------------------------
// State, colours and pens over the parts of 3D entries

int SCENE2D::SetEntries3DStateAndColor(int rank, int n, int bits, uint8_t grey, uint8_t lighten,
                                       uint8_t patterns) {
    if (rank < 0 || rank >= parts.clusters.count || n <= 0) return 0;
    n = std::min(n, int(parts.clusters.count) - rank);
    int32_t first, total;
    if (!ClusterSpan(parts, rank, n, &first, &total) || total == 0 ||
        int64_t(first) + total > states.count)
        return 0;
    SetEntriesStateAndColor(first, total, bits, grey, lighten, patterns);
    ClearRendererRecords(UseInteractivity());
    return 1;
}

int SCENE2D::SetEntries3DStateBits(int rank, int n, int bits, int set) {
    if (rank < 0 || rank >= parts.clusters.count || n <= 0) return 0;
    n = std::min(n, int(parts.clusters.count) - rank);
    int32_t first, total;
    if (!ClusterSpan(parts, rank, n, &first, &total) || total == 0 ||
        int64_t(first) + total > states.count)
        return 0;
    SetEntriesStateBits(first, total, bits, set);
    if (bits & kEntryHiddenByUser) ClearRendererRecords(UseInteractivity());
    return 1;
}

int SCENE2D::SetEntries3DPensAndBrushes(int rank, int n, int firstClass, int classCount,
                                        const int16_t* values, const SPEN* pens,
                                        const SBRUSH* brushes) {
    if (rank < 0 || rank >= parts.clusters.count || n <= 0) return 0;
    n = std::min(n, int(parts.clusters.count) - rank);
    int32_t first, total;
    if (!ClusterSpan(parts, rank, n, &first, &total) || total == 0) return 0;
    const int changed =
        SetEntriesPensAndBrushes(first, total, firstClass, classCount, values, pens, brushes);
    if (!changed) return 0;
    for (int k = first; k < first + total; ++k) {
        ENTRY3DPART* part = PartAt(*this, k);
        if (!part) continue;
        part->flags |= kPartChanged;
        // Its decor drawing took the old colours: it is built again.
        if (part->decor != -1) {
            part->flags |= kPartDecorToBuild;
            STORE_ReleasePartDecorBitmap(this, k);
        }
    }
    return changed;
}

int SCENE2D::GetEntries3DPenAndBrush(int rank, int n, int colourClass, SPEN* pen,
                                     SBRUSH* brush) const {
    if (rank < 0 || rank >= parts.clusters.count || n <= 0) return 0;
    n = std::min(n, int(parts.clusters.count) - rank);
    int32_t first, total;
    if (!ClusterSpan(parts, rank, n, &first, &total) || total == 0) return 0;
    return GetEntriesPenAndBrush(first, total, colourClass, pen, brush);
}
