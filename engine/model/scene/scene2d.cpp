/*
 * Holds the entries of a 2D scene as parallel lists and adds, inserts, moves, rebuilds and removes
 * them. Entry n is item n of `states` and cluster n of `layer0` and `layer1`; a primitive's item
 * index in a layer is in turn the cluster index of its points in that layer's point list, so both
 * must change together. Methods that grow lists undo earlier steps when a later one fails, while
 * ranged removal checks first and then runs without allocating. Create comes before other use and
 * Destroy ends it; in between, the interactivity record and object list are reached through ids,
 * not pointers.
 */
#include "engine/model/scene/scene2d.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/object_marks.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/scene/store_releases.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The live links of the stores: a record names them by id, and an id answers only for the
// store that made it, so a copied or damaged record can never reach (or free) memory that is
// not its own.
template <class T> struct Link {
    const SCENE2D* owner;
    T* target;
};
// One table for each target type, made on first use and shared by every store in the process. An
// id of an INTERACTIVITY link therefore means nothing in the LIST table.
template <class T> platform::HandleTable<Link<T>>& Links() {
    static platform::HandleTable<Link<T>> table;
    return table;
}
// A store copied byte by byte carries the same id but has another address, so the owner test gives
// null for the copy.
template <class T> T* UseLink(const SCENE2D* owner, uint32_t id) {
    Link<T>* link = Links<T>().Get(id);
    return link && link->owner == owner ? link->target : nullptr;
}
// Forgets a link of the store and gives its target.
template <class T> T* TakeLink(const SCENE2D* owner, uint32_t id) {
    // The owner is checked before Take, so a foreign id leaves the other store's link in the
    // table.
    if (!UseLink<T>(owner, id)) return nullptr;
    auto link = Links<T>().Take(id);
    return link ? link->target : nullptr;
}

constexpr SCENE2DMEMBER Row(size_t offset, int itemSize) {
    return SCENE2DMEMBER{int32_t(offset), itemSize, -1, 0, 0};
}
constexpr int kIndexSize = int(sizeof(INDEX));
// Added to the offset of a VLIST inside SCENE2D, this gives the offset of its item list; the
// cluster index is taken to sit at the VLIST's own offset.
constexpr size_t kItems = offsetof(VLIST, items);

// Every list header of the record, a VLIST as its cluster index then its items.
constexpr SCENE2DMEMBER kMembers[kScene2DMemberCount] = {
    Row(offsetof(SCENE2D, parts), kIndexSize),
    Row(offsetof(SCENE2D, parts) + kItems, sizeof(ENTRY3DPART)),
    Row(offsetof(SCENE2D, partGroups), kIndexSize),
    Row(offsetof(SCENE2D, partGroups) + kItems, sizeof(PARTGROUP)),
    Row(offsetof(SCENE2D, points3D0), kIndexSize),
    Row(offsetof(SCENE2D, points3D0) + kItems, sizeof(POINT3D)),
    Row(offsetof(SCENE2D, points3D2), kIndexSize),
    Row(offsetof(SCENE2D, points3D2) + kItems, sizeof(POINT3D)),
    Row(offsetof(SCENE2D, vertexBytes), kIndexSize),
    Row(offsetof(SCENE2D, vertexBytes) + kItems, 1),
    Row(offsetof(SCENE2D, decors), 28),
    Row(offsetof(SCENE2D, photoTextures), 256),
    Row(offsetof(SCENE2D, texCoords), 8),
    Row(offsetof(SCENE2D, lights), 60),
    Row(offsetof(SCENE2D, states), sizeof(ENTRYSTATE)),
    Row(offsetof(SCENE2D, layer0), kIndexSize),
    Row(offsetof(SCENE2D, layer0) + kItems, sizeof(DRAWPRIM)),
    Row(offsetof(SCENE2D, points0), kIndexSize),
    Row(offsetof(SCENE2D, points0) + kItems, sizeof(POINT2D)),
    Row(offsetof(SCENE2D, layer1), kIndexSize),
    Row(offsetof(SCENE2D, layer1) + kItems, sizeof(DRAWPRIM)),
    Row(offsetof(SCENE2D, points1), kIndexSize),
    Row(offsetof(SCENE2D, points1) + kItems, sizeof(POINT2D)),
    Row(offsetof(SCENE2D, layer2), kIndexSize),
    Row(offsetof(SCENE2D, layer2) + kItems, sizeof(DRAWPRIM)),
    Row(offsetof(SCENE2D, points2), kIndexSize),
    Row(offsetof(SCENE2D, points2) + kItems, sizeof(POINT2D)),
    Row(offsetof(SCENE2D, drawOrder), 4),
};

// Gives a constructed record that the caller owns and must hand to DeleteInteractivity, or null
// when the memory could not be had.
INTERACTIVITY* NewInteractivity() {
    // From the global heap like every other block of the store, so that a failing
    // allocation is met the same way.
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, sizeof(INTERACTIVITY));
    void* at = h ? GlobalLock(h) : nullptr;
    if (!at) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    GlobalUnlock(h);
    // Placement new runs the constructor in the global block, which is why the record cannot be
    // given to plain `delete`.
    return new (at) INTERACTIVITY();
}

// Accepts null, so Destroy can pass on whatever TakeLink gives it without a test of its own.
void DeleteInteractivity(INTERACTIVITY* record) {
    if (!record) return;
    // The destructor has to be called by hand, and before the block goes, since GlobalFree knows
    // nothing of the object in it.
    record->~INTERACTIVITY();
    GlobalFree(GlobalHandle(record));
}

} // namespace

namespace {
// Counts the walks over a draw order, summed over all stores; InsertEntry and RemoveFromDrawOrder
// raise it.
uint32_t g_drawOrderRenumberings = 0;
} // namespace

uint32_t SCENE2D_DrawOrderRenumberings() {
    return g_drawOrderRenumberings;
}

namespace scene2d_detail {

INDEX* Descriptors(VLIST& v) {
    return static_cast<INDEX*>(v.clusters.UseItems());
}

// Gives the primitives of one entry in `layer0`. The default result stands for a bad rank as well
// as for an entry without primitives. `first` is the index of the first primitive in the whole
// layer, so it also names its point cluster in `points0`.
PARTPRIMS PartPrimitives(const SCENE2D& s, int entry) {
    PARTPRIMS r;
    if (entry < 0 || entry >= s.layer0.clusters.count) return r;
    INDEX d;
    auto* p = static_cast<const DRAWPRIM*>(s.layer0.UseCluster(&d, entry));
    if (!p || d.count <= 0) return r;
    r.prims = p;
    r.first = d.first;
    r.count = d.count;
    return r;
}

// Clusters lie back to back, so a span runs from the start of its first cluster to the end of its
// last. With descriptors (first, count) of (0,2), (2,0), (2,3), rank 0 and n 3 give first 0 and
// total 5. On failure both outputs are 0, which callers that ignore the result rely on.
bool ClusterSpan(const VLIST& v, int rank, int n, int32_t* first, int32_t* total) {
    *first = 0;
    *total = 0;
    // Tested ahead of the rank, so an empty request succeeds with an empty span even where no
    // cluster exists.
    if (n <= 0) return true;
    const INDEX* d = static_cast<const INDEX*>(v.clusters.UseItems());
    if (!d || rank < 0 || int64_t(rank) + n > v.clusters.count) return false;
    // The sums are made in 64 bits so that damaged descriptors cannot wrap round and pass the test
    // against the item count.
    const int64_t start = d[rank].first;
    const int64_t end = int64_t(d[rank + n - 1].first) + d[rank + n - 1].count;
    if (start < 0 || end < start || end > v.items.count) return false;
    *first = int32_t(start);
    *total = int32_t(end - start);
    return true;
}

namespace {

// The items of ascending cluster ranges that lie in the list taken out, their descriptors left
// as they are; the item ranges go into the work arrays given.
void RemoveItemsOfClusterRanges(VLIST& v, const int32_t* ranks, const int32_t* counts, int n,
                                int32_t* itemFirsts, int32_t* itemCounts) {
    int m = 0;
    for (int r = 0; r < n; ++r) {
        int32_t f, c;
        // The result can be ignored: a failing span comes back with count 0 and is skipped below
        // like an empty one.
        ClusterSpan(v, ranks[r], counts[r], &f, &c);
        if (c > 0) {
            itemFirsts[m] = f;
            itemCounts[m] = c;
            ++m;
        }
    }
    if (m > 0) v.items.RemoveItemRanges(itemFirsts, itemCounts, m);
}

} // namespace

// Removes ascending cluster ranges that lie in the list, with their items, without
// allocating anything: the item ranges go into the work arrays given.
void RemoveClusterRanges(VLIST& v, const int32_t* ranks, const int32_t* counts, int n,
                         int32_t* itemFirsts, int32_t* itemCounts) {
    // Besides saving work, this protects the read of `ranks[0]` below.
    if (n <= 0) return;
    // Items go first because their places are read from the descriptors that the next line takes
    // out.
    RemoveItemsOfClusterRanges(v, ranks, counts, n, itemFirsts, itemCounts);
    v.clusters.RemoveItemRanges(ranks, counts, n);
    // The clusters before the first range keep their places: only those after it move down,
    // so that taking out one object's entries near the end costs what follows them.
    INDEX* d = Descriptors(v);
    // Each start is rebuilt from the cluster before it, so the walk must go upwards. Counts 2, 3,
    // 4 with starts 0, 2, 5 become counts 2, 4 with starts 0, 2 once cluster 1 is gone.
    for (int k = std::max(ranks[0], 0); d && k < v.clusters.count; ++k)
        d[k].first = k == 0 ? 0 : d[k - 1].first + d[k - 1].count;
}

// Empties the clusters but keeps their descriptors, so later clusters keep their ranks. The
// parameters match RemoveClusterRanges, which lets TakeOutValidRanges pick either through one
// function pointer.
void ClearClusterRanges(VLIST& v, const int32_t* ranks, const int32_t* counts, int n,
                        int32_t* itemFirsts, int32_t* itemCounts) {
    if (n <= 0) return;
    RemoveItemsOfClusterRanges(v, ranks, counts, n, itemFirsts, itemCounts);
    // The clusters in a range hold nothing now; those from the first range on take their
    // places again in one walk.
    INDEX* d = Descriptors(v);
    // The range being looked at; it only moves forward, since both the clusters and the ranges
    // ascend, so the whole list is handled in one pass.
    int r = 0;
    for (int k = std::max(ranks[0], 0); d && k < v.clusters.count; ++k) {
        while (r < n && int64_t(k) >= int64_t(ranks[r]) + counts[r])
            ++r;
        // The count is zeroed before the next cluster reads it for its own start. Clearing cluster
        // 1 of counts 2, 3, 4 gives counts 2, 0, 4 and starts 0, 2, 2.
        if (r < n && k >= ranks[r]) d[k].count = 0;
        d[k].first = k == 0 ? 0 : d[k - 1].first + d[k - 1].count;
    }
}

// Counts the leading ranges that end within `count` clusters, stopping at the first that does not;
// this relies on ascending order. Ranges (1,2) and (5,3) against 6 clusters give 1, because the
// second ends at 8.
int RangesWithin(const int32_t* ranks, const int32_t* counts, int n, int count) {
    int k = 0;
    while (k < n && int64_t(ranks[k]) + counts[k] <= count)
        ++k;
    return k;
}

// The draw order holds entry ranks, so removed ranks leave it and higher ones close the gap.
// Taking ranges (2,2) and (6,1) out of 7, 3, 0, 5, 6 makes the running totals 2 and 3, drops 3 and
// 6, and turns the rest into 4, 0, 3. `work` needs room for `number` values.
void RemoveFromDrawOrder(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                         int32_t* work) {
    // Ranks inside a range go, the others lose the sizes of the ranges below.
    int32_t* removedUpTo = work; // entries removed by the ranges 0 .. r
    for (int r = 0; r < number; ++r)
        removedUpTo[r] = (r > 0 ? removedUpTo[r - 1] : 0) + counts[r];
    auto* order = static_cast<int32_t*>(s.drawOrder.UseItems());
    ++g_drawOrderRenumberings;
    int kept = 0;
    for (int i = 0; order && i < s.drawOrder.count; ++i) {
        const int32_t v = order[i];
        // The last range that starts at or below v.
        const int32_t* at = std::upper_bound(ranks, ranks + number, v);
        // This is -1 when v lies below every range; such a rank is kept unchanged.
        const int r = int(at - ranks) - 1;
        if (r >= 0 && int64_t(v) < int64_t(ranks[r]) + counts[r]) continue;
        // Writing in place is possible because `kept` cannot pass `i`, so no value is overwritten
        // before it has been read.
        order[kept++] = r >= 0 ? v - removedUpTo[r] : v;
    }
    // The survivors now stand at the front, and what is left behind them is cut off in one step.
    if (order && kept < s.drawOrder.count) s.drawOrder.RemoveItems(kept, s.drawOrder.count - kept);
}

} // namespace scene2d_detail

using namespace scene2d_detail;

const SCENE2DMEMBER* SCENE2D_MemberTable() {
    return kMembers;
}

// Fills every field it is given and returns the object, so that a call can be used as an
// expression.
SYNCPT* SYNCPT::Init(int32_t newX, int32_t newY, double newAngle, char newType, int32_t newCode,
                     int32_t newEntry) {
    x = newX;
    y = newY;
    angle = newAngle;
    type = newType;
    code = newCode;
    entry = newEntry;
    return this;
}

// ---------------------------------------------------------------------------------------
// Life

INTERACTIVITY* SCENE2D::Create(uint16_t creationFlags) {
    // Sets up the lists and gives the new interactivity record, which stays owned by the store.
    // Null means either that `kStoreInteractivity` was not asked for or that the record could not
    // be made; the lists are created in both cases.
    flags = creationFlags;
    elevation.flags = kObserverElevation;
    parts.Create(500, sizeof(ENTRY3DPART), 8);
    partGroups.Create(500, sizeof(PARTGROUP), 2);
    points3D0.Create(2000, sizeof(POINT3D), 5);
    points3D2.Create(2000, sizeof(POINT3D), 5);
    vertexBytes.Create(2000, 1, 144);
    decors.Create(20, 28);
    photoTextures.Create(50, 256);
    texCoords.Create(2000, 8);
    lights.Create(4, 60);
    states.Create(500, sizeof(ENTRYSTATE));
    layer0.Create(500, sizeof(DRAWPRIM), 3);
    layer1.Create(500, sizeof(DRAWPRIM), 3);
    layer2.Create(500, sizeof(DRAWPRIM), 3);
    points0.Create(1500, sizeof(POINT2D), 5);
    points1.Create(1500, sizeof(POINT2D), 5);
    points2.Create(1500, sizeof(POINT2D), 5);
    drawOrder.Create(500, 4);
    // An id of 0 stands for no link. Both must be reset here, since the record may hold leftover
    // bytes.
    objectListLink = 0;
    interactivityLink = 0;
    INTERACTIVITY* record = nullptr;
    if (creationFlags & kStoreInteractivity) {
        record = NewInteractivity();
        if (record) {
            interactivityLink = Links<INTERACTIVITY>().Add({this, record});
            // Without an id nothing could find the record again, so it is freed at once and the
            // store goes on without one.
            if (!interactivityLink) {
                DeleteInteractivity(record);
                record = nullptr;
            }
        }
    }
    return record;
}

// Textures and images are released while the lists still hold their items; only then do the lists
// go.
void SCENE2D::Destroy() {
    STORE_ReleaseDecorTextures(this);
    STORE_ReleasePhotoTextureImages(this);
    // TakeLink gives null for an id of another store, so destroying a copied record leaves the
    // original's interactivity record alone.
    DeleteInteractivity(TakeLink<INTERACTIVITY>(this, interactivityLink));
    interactivityLink = 0;
    // The result is dropped on purpose: the object list belongs to whoever called SetObjectList,
    // and only the link to it ends here.
    TakeLink<LIST>(this, objectListLink);
    objectListLink = 0;
    for (int k = 0; k < kScene2DMemberCount; ++k)
        GetMember(k)->Destroy();
}

// Empties the store for reuse. Unlike Destroy it keeps the interactivity record, emptied, and both
// links, so Create need not be called again.
void SCENE2D::Clear() {
    STORE_ReleaseDecorTextures(this);
    STORE_ReleasePhotoTextureImages(this);
    if (INTERACTIVITY* record = UseInteractivity()) record->Clear();
    for (int k = 0; k < kScene2DMemberCount; ++k)
        GetMember(k)->Clear();
}

// Returns 1 when the mode changed and 0 when it was already as asked; in the second case the decor
// is not invalidated.
int SCENE2D::SetFlatDecorMode(int flag) {
    // Turned into a bool first so that any non-zero flag counts as on when compared with the
    // single bit.
    const bool on = flag != 0;
    if (((flags & kStoreFlatDecor) != 0) == on) return 0;
    flags = on ? (flags | kStoreFlatDecor) : (flags & ~kStoreFlatDecor);
    STORE_InvalidateAllDecor(this);
    return 1;
}

// Reaches a list header by its byte offset from `kMembers`, which lets Destroy, Clear and the
// scratch store treat all lists in one loop. An index outside the table gives null.
LIST* SCENE2D::GetMember(int index) {
    if (index < 0 || index >= kScene2DMemberCount) return nullptr;
    return reinterpret_cast<LIST*>(reinterpret_cast<uint8_t*>(this) + kMembers[index].offset);
}

// Takes indices that start at 1: 1 gives the first row, while 0 becomes -1 and gives null.
LIST* SCENE2D::GetMemberFrom1(int index) {
    return GetMember(index - 1);
}

// Either output may be null when only one list is wanted. A layer number other than 0 or 1 gives
// layer 2.
void SCENE2D::GetLayerLists(int layer, VLIST** primitives, VLIST** points) {
    VLIST* p = layer == 0 ? &layer0 : layer == 1 ? &layer1 : &layer2;
    VLIST* q = layer == 0 ? &points0 : layer == 1 ? &points1 : &points2;
    if (primitives) *primitives = p;
    if (points) *points = q;
}

INTERACTIVITY* SCENE2D::UseInteractivity() const {
    return UseLink<INTERACTIVITY>(this, interactivityLink);
}

// The old link is taken out first, or it would stay in the table with nothing naming it. Null just
// unlinks, and the list itself is not owned by the store.
void SCENE2D::SetObjectList(LIST* objects) {
    TakeLink<LIST>(this, objectListLink);
    objectListLink = objects ? Links<LIST>().Add({this, objects}) : 0;
}

LIST* SCENE2D::UseObjectList() const {
    return UseLink<LIST>(this, objectListLink);
}

// Writes the whole record, so `out` must have room for sizeof(SCENE2D) bytes. The two link ids are
// blanked in the copy because they only have meaning in this process's tables.
void SCENE2D::ToFileRecord(uint8_t* out) const {
    if (!out) return;
    std::memcpy(out, this, sizeof *this);
    std::memset(out + offsetof(SCENE2D, objectListLink), 0, sizeof objectListLink);
    std::memset(out + offsetof(SCENE2D, interactivityLink), 0, sizeof interactivityLink);
}

// Takes only the span from `spareObserver` up to `parts` out of a full-sized record. The list
// headers from `parts` on keep this store's values, since those in the bytes describe memory of
// the store that wrote them.
int SCENE2D::ReadFileRecord(const uint8_t* bytes, int size) {
    if (!bytes || size != int(sizeof(SCENE2D))) return 0;
    // The three observers, the lighting record and the decor settings lie back to back.
    const size_t from = offsetof(SCENE2D, spareObserver);
    const size_t to = offsetof(SCENE2D, parts);
    std::memcpy(reinterpret_cast<uint8_t*>(this) + from, bytes + from, to - from);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Entries

int SCENE2D::NewEntry() {
    // Appends a blank state and an empty cluster in layers 0 and 1. Each failure takes back the
    // steps before it, so the lists still agree on the number of entries. The draw order is not
    // extended.
    const ENTRYSTATE zero{};
    if (!states.AddItem(&zero)) return 0;
    if (!layer0.AddCluster(nullptr, 0)) {
        states.RemoveItem(states.count - 1);
        return 0;
    }
    if (!layer1.AddCluster(nullptr, 0)) {
        layer0.RemoveLastCluster();
        states.RemoveItem(states.count - 1);
        return 0;
    }
    return 1;
}

int SCENE2D::InsertEntry(int rank) {
    // The layers must reach the rank, or the new clusters would not be entry n's.
    if (rank < 0 || rank > states.count || rank > layer0.clusters.count ||
        rank > layer1.clusters.count)
        return 0;
    const ENTRYSTATE zero{};
    // From here on each step that fails undoes the earlier ones at the same rank, in reverse
    // order.
    if (!states.InsertItem(&zero, rank)) return 0;
    if (!layer0.InsertCluster(nullptr, 0, rank)) {
        states.RemoveItem(rank);
        return 0;
    }
    if (!layer1.InsertCluster(nullptr, 0, rank)) {
        layer0.RemoveClusters(rank, 1);
        states.RemoveItem(rank);
        return 0;
    }
    // An empty draw order has not been computed: it stays empty.
    if (drawOrder.count > 0) {
        // The new entry is put at the place equal to its rank, or at the end if the order is
        // shorter. Inserting rank 1 into 2, 0, 1 first gives 2, 1, 0, 1 and, after the loop below,
        // 3, 1, 0, 2.
        const int position = geom::Min(rank, int(drawOrder.count));
        const int32_t value = rank;
        if (!drawOrder.InsertItem(&value, position)) {
            layer1.RemoveClusters(rank, 1);
            layer0.RemoveClusters(rank, 1);
            states.RemoveItem(rank);
            return 0;
        }
        auto* order = static_cast<int32_t*>(drawOrder.UseItems());
        ++g_drawOrderRenumberings;
        // The inserted value is skipped by position, not by value: an older entry may hold the
        // same rank and has to move up.
        for (int k = 0; k < drawOrder.count; ++k)
            if (k != position && order[k] >= rank) ++order[k];
    }
    return 1;
}

namespace {

// The work of removing ascending, validated ranges of entries: nothing in it allocates, so
// once it starts every list ends in step. `work` holds 4 x number int32.
// The entries of valid ranges taken out (keep false) or emptied and kept (true): the points of
// their primitives go, then the primitives' clusters are removed or emptied, each list in one
// pass. Removed entries also leave the states and the draw order.
void TakeOutValidRanges(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                        int32_t* work, bool keep) {
    // `work` is split into four runs of `number`: two for the point cluster ranges gathered here
    // and two that the removal helpers fill with item ranges.
    int32_t* pointFirsts = work;
    int32_t* pointCounts = work + number;
    int32_t* itemFirsts = work + 2 * number;
    int32_t* itemCounts = work + 3 * number;
    const auto take = keep ? ClearClusterRanges : RemoveClusterRanges;
    for (int layer = 0; layer < 3; ++layer) {
        VLIST *primitives, *points;
        s.GetLayerLists(layer, &primitives, &points);
        // A layer may have fewer clusters than there are entries, so only the ranges it reaches
        // are handled.
        const int k = RangesWithin(ranks, counts, number, primitives->clusters.count);
        int m = 0;
        for (int r = 0; r < k; ++r) {
            int32_t f, c;
            // The span of items in the primitives is used below as a span of clusters in the point
            // list, because item i owns point cluster i.
            ClusterSpan(*primitives, ranks[r], counts[r], &f, &c);
            if (c > 0) {
                pointFirsts[m] = f;
                pointCounts[m] = c;
                ++m;
            }
        }
        // Point clusters are removed even when `keep` is set: one stands for each primitive, and
        // the primitives go in both cases. Only the entries' own clusters can stay behind empty.
        RemoveClusterRanges(*points, pointFirsts, pointCounts, m, itemFirsts, itemCounts);
        take(*primitives, ranks, counts, k, itemFirsts, itemCounts);
    }
    if (!keep) s.states.RemoveItemRanges(ranks, counts, number);
    // Only stores with one of these flags have their `vertexBytes` clusters handled here, again as
    // far as the list reaches.
    if (s.flags & (kStoreParallel | kStore3D)) {
        const int k = RangesWithin(ranks, counts, number, s.vertexBytes.clusters.count);
        take(s.vertexBytes, ranks, counts, k, itemFirsts, itemCounts);
    }
    // This overwrites the start of `work` with its running totals, which is possible only now that
    // the point ranges are used up.
    if (!keep) RemoveFromDrawOrder(s, ranks, counts, number, work);
}

void RemoveValidRanges(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                       int32_t* work) {
    TakeOutValidRanges(s, ranks, counts, number, work, false);
}

// Checks the ranges against the entries and copies the non-empty ones; -1 when one is bad
// (negative, descending, overlapping or beyond the entries), else how many were kept.
int CollectRanges(const SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                  int32_t* outRanks, int32_t* outCounts) {
    // The exclusive end of the last kept range. Starting at 0, it also catches a negative rank.
    // Ranges (0,2) and (2,1) pass, as they merely touch; (0,3) and (2,1) give -1, as 2 lies below
    // 3.
    int64_t end = 0;
    int m = 0;
    for (int r = 0; r < number; ++r) {
        if (counts[r] < 0 || ranks[r] < end) return -1;
        // An empty range is dropped after the order test, without being held against the number of
        // entries.
        if (counts[r] == 0) continue;
        end = int64_t(ranks[r]) + counts[r];
        if (end > s.states.count) return -1;
        outRanks[m] = ranks[r];
        outCounts[m] = counts[r];
        ++m;
    }
    return m;
}

// Whether every layer's point list holds the point clusters of the layer's primitives in
// the ranges, so that the removal cannot leave a layer half done.
bool LayersInStep(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number) {
    // TakeOutValidRanges ignores the results of ClusterSpan, so a damaged span has to be found
    // here, before anything changes.
    for (int layer = 0; layer < 3; ++layer) {
        VLIST *primitives, *points;
        s.GetLayerLists(layer, &primitives, &points);
        const int k = RangesWithin(ranks, counts, number, primitives->clusters.count);
        for (int r = 0; r < k; ++r) {
            int32_t f, c;
            if (!ClusterSpan(*primitives, ranks[r], counts[r], &f, &c)) return false;
            if (int64_t(f) + c > points->clusters.count) return false;
        }
    }
    return true;
}

} // namespace

int SCENE2D::RemoveEntries(int rank, int n) {
    // The sum is made in 64 bits so that a large n cannot wrap round and look valid.
    if (rank < 0 || n <= 0 || int64_t(rank) + n > states.count) return 0;
    const int32_t r = rank, c = n;
    if (!LayersInStep(*this, &r, &c, 1)) return 0;
    // One range needs four values of work memory, so a single removal does without the heap.
    int32_t work[4];
    RemoveValidRanges(*this, &r, &c, 1, work);
    return 1;
}

namespace {
// The checks and the work memory of the ranged removal and emptying.
int TakeOutEntryRanges(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                       bool keep) {
    // Tested before the pointers, so that null arrays are accepted when there is nothing to do.
    if (number == 0) return 1;
    // The limit keeps the byte size, number * 6 * 4, within an int: at most 0x1FFFFFFF * 4 =
    // 0x7FFFFFFC.
    if (!ranks || !counts || number < 0 || number > 0x1FFFFFFF / 6) return 0;
    void* block = nullptr;
    auto* work = static_cast<int32_t*>(MM0(&block, number * 6 * int(sizeof(int32_t))));
    if (!work) return 0;
    // Four runs of work memory come first, then the checked ranks and counts. TakeOutValidRanges
    // divides its part by m, which is at most `number`, so it cannot run into these two.
    int32_t* validRanks = work + 4 * number;
    int32_t* validCounts = work + 5 * number;
    const int m = CollectRanges(s, ranks, counts, number, validRanks, validCounts);
    int result = 0;
    // All ranges were empty, which counts as success; a negative m, from a bad range, leaves the
    // result at 0.
    if (m == 0) {
        result = 1;
    } else if (m > 0 && LayersInStep(s, validRanks, validCounts, m)) {
        TakeOutValidRanges(s, validRanks, validCounts, m, work, keep);
        result = 1;
    }
    MM1(&block);
    return result;
}
} // namespace

int SCENE2D::RemoveEntryRanges(const int32_t* ranks, const int32_t* counts, int number) {
    return TakeOutEntryRanges(*this, ranks, counts, number, false);
}

int SCENE2D::ClearEntryRanges(const int32_t* ranks, const int32_t* counts, int number) {
    return TakeOutEntryRanges(*this, ranks, counts, number, true);
}

// Takes the primitives and points out of n entries but leaves their states and their places in the
// draw order. Nothing is changed when a check fails.
int SCENE2D::ClearEntries(int rank, int n) {
    if (rank < 0 || n < 0 || int64_t(rank) + n > states.count) return 0;
    if (n == 0) return 1;
    const int32_t r = rank, c = n;
    if (!LayersInStep(*this, &r, &c, 1)) return 0;
    for (int layer = 0; layer < 3; ++layer) {
        VLIST *primitives, *points;
        GetLayerLists(layer, &primitives, &points);
        if (primitives->clusters.count < rank + n) continue;
        int32_t f, total;
        // The span must be read before ClearClusters below, which empties the very clusters it is
        // computed from.
        ClusterSpan(*primitives, rank, n, &f, &total);
        if (total > 0) points->RemoveClusters(f, total);
        primitives->ClearClusters(rank, n);
    }
    if ((flags & (kStoreParallel | kStore3D)) && vertexBytes.clusters.count >= rank + n)
        vertexBytes.ClearClusters(rank, n);
    return 1;
}

// Appends a copy of the entry's state and `layer0` content, shifted by dx and dy. Its `layer1`
// cluster starts empty, and the draw order is not extended.
int SCENE2D::DuplicateEntry(int rank, int32_t dx, int32_t dy) {
    if (rank < 0 || rank >= states.count || rank >= layer0.clusters.count) return 0;
    int32_t first, count;
    if (!ClusterSpan(layer0, rank, 1, &first, &count)) return 0;
    // The last of the checks made before the first change, so a bad source leaves nothing to undo.
    if (int64_t(first) + count > points0.clusters.count) return 0;
    if (!states.DuplicateItems(rank, 1)) return 0;
    if (!layer1.AddCluster(nullptr, 0)) {
        states.RemoveItem(states.count - 1);
        return 0;
    }
    if (!layer0.DuplicateClusters(rank, 1)) {
        layer1.RemoveLastCluster();
        states.RemoveItem(states.count - 1);
        return 0;
    }
    // The copy's primitives are the last of the layer, so their points go last too.
    if (count > 0 && !points0.DuplicateClusters(first, count)) {
        layer0.RemoveLastCluster();
        layer1.RemoveLastCluster();
        states.RemoveItem(states.count - 1);
        return 0;
    }
    // The copy is the last entry, and only its points move; the source stays where it was.
    MoveEntries(states.count - 1, 1, dx, dy);
    return 1;
}

namespace {

// How many leading points of a primitive of this type a move carries (-1: all of them).
int MovedPoints(uint8_t type) {
    // Types that give 1 or 3 keep their later points as they are. Moving a text box with points
    // (10,10) and (50,20) by (5,0) gives (15,10) and (50,20), whereas a polygon with those points
    // would end at (55,20).
    switch (type) {
    case primkind::kPolygon:
    case primkind::kPolyline:
    case primkind::kHole:
    case primkind::kFootprint:
    case primkind::kDimensionSegment:
    case primkind::kHorizontalDimensionPoints:
    case primkind::kVerticalDimensionPoints:
        return -1;
    case primkind::kAngleDimension:
    case primkind::kRadiusDimension:
        return 3;
    case primkind::kTextBox:
    case primkind::kArrow:
    case primkind::kDimension:
    case primkind::kLabelBox:
    case primkind::kRightAnchor:
    case primkind::kEllipse:
    case primkind::kArc:
    case primkind::kSector:
    case primkind::kWallBody:
    case primkind::kElevationSymbol:
    case primkind::kTurnedRect:
    case primkind::kLeftAnchor:
    case primkind::kRightReceiver:
    case primkind::kLeftReceiver:
    case primkind::kPicture:
    case primkind::kMetafile:
    case primkind::kEnhancedMetafile:
        return 1;
    // A type not named above does not move, though MoveEntries still reports success.
    default:
        return 0;
    }
}

void Shift(POINT2D* p, int n, int32_t dx, int32_t dy) {
    for (int i = 0; i < n; ++i) {
        p[i].x = geom::Add(p[i].x, dx);
        p[i].y = geom::Add(p[i].y, dy);
    }
}

} // namespace

// Shifts the `layer0` points of n entries; layers 1 and 2 are not touched. A rank equal to the
// number of clusters is accepted and moves nothing.
int SCENE2D::MoveEntries(int rank, int n, int32_t dx, int32_t dy) {
    if (rank < 0 || n < 0 || rank > layer0.clusters.count) return 0;
    // Too large an n is cut to the clusters left. Comparing with the difference avoids the
    // overflow that rank + n could bring.
    if (n > layer0.clusters.count - rank) n = layer0.clusters.count - rank;
    int32_t first, total;
    if (!ClusterSpan(layer0, rank, n, &first, &total)) return 0;
    if (int64_t(first) + total > points0.clusters.count) return 0;
    const auto* prims = static_cast<const DRAWPRIM*>(layer0.items.UseItems());
    // i serves both as the primitive's index and as the index of its point cluster, which the
    // check above has made sure exists.
    for (int i = first; i < first + total; ++i) {
        int32_t count = 0;
        auto* points = static_cast<POINT2D*>(points0.UseCluster(i, &count));
        if (!points || count <= 0) continue;
        const DRAWPRIM& prim = prims[i];
        const int moved = MovedPoints(prim.type);
        // Besides its one leading point, a picture can have a list of points stored in the same
        // cluster; these have to move along with it.
        if (prim.type == primkind::kPicture) {
            int listCount = 0;
            if (POINT2D* list = prim.UsePointList(points, count, &listCount))
                Shift(list, listCount, dx, dy);
        }
        // A cluster may hold fewer points than its type moves, hence the smaller of the two.
        Shift(points, moved < 0 ? count : std::min(moved, int(count)), dx, dy);
    }
    return 1;
}

int SCENE2D::SetEntriesStateAndColor(int rank, int n, int lowBits, uint8_t grey, uint8_t lighten,
                                     uint8_t patterns) {
    if (rank < 0 || rank >= states.count || n <= 0) return 0;
    if (n > states.count - rank) n = states.count - rank;
    auto* state = static_cast<ENTRYSTATE*>(states.UseItems()) + rank;
    for (int k = 0; k < n; ++k, ++state) {
        // Only the low four bits are replaced: bits 0xA3 with lowBits 0x15 become 0xA5.
        state->bits = uint8_t((state->bits & 0xF0) | (lowBits & 0x0F));
        state->grey = grey;
        state->light = lighten;
        state->patterns = patterns;
    }
    return 1;
}

// Adds the given bits when `set` is non-zero and removes them otherwise, leaving the others alone:
// 0x06 with bits 0x02 and set 0 becomes 0x04. Too large an n is cut to the entries left.
int SCENE2D::SetEntriesStateBits(int rank, int n, int bits, int set) {
    if (rank < 0 || rank >= states.count || n <= 0) return 0;
    if (n > states.count - rank) n = states.count - rank;
    auto* state = static_cast<ENTRYSTATE*>(states.UseItems()) + rank;
    for (int k = 0; k < n; ++k, ++state)
        state->bits = uint8_t(set ? (state->bits | bits) : (state->bits & ~bits));
    return 1;
}

// ---- entry upkeep for the object builders ----

int SCENE2D::ResetEntry(int n) {
    // A rank one past the end appends, so a builder can go through ranks 0, 1, 2 and so on without
    // knowing which already exist. An existing entry is emptied but keeps its state.
    if (n == states.count) return NewEntry();
    if (n < 0 || n > states.count) return 0;
    return ClearEntries(n, 1);
}

// Adds one primitive at the end of entry n. Its point cluster goes in behind the entry's last one,
// pushing up those of later entries just as their primitives move. If entry 0 has two primitives,
// the new cluster gets index 2 and entry 1's points now start at 3.
int SCENE2D::AddEntryPrimitive(int n, const DRAWPRIM& primitive, const POINT2D* points, int count) {
    if (n < 0 || n >= layer0.clusters.count || count < 0) return 0;
    int32_t first, total;
    if (!ClusterSpan(layer0, n, 1, &first, &total)) return 0;
    const int at = first + total;
    if (at > points0.clusters.count) return 0;
    if (!points0.InsertCluster(points, count, at)) return 0;
    if (!layer0.AddItemInCluster(&primitive, n)) {
        // The points went in first, so they are taken out again; otherwise every later primitive
        // would be paired with its neighbour's points.
        points0.RemoveCluster(at);
        return 0;
    }
    return 1;
}

// Sets the whole `layer0` content of entry n, with pointCounts[i] points for primitive i, one run
// after the other. If the number of primitives and each point count match the old content, it is
// overwritten in place; otherwise the entry is emptied and filled anew.
int SCENE2D::PutEntryPrimitives(int n, const DRAWPRIM* primitives, int count, const POINT2D* points,
                                const int32_t* pointCounts) {
    if (n < 0 || n >= layer0.clusters.count || count < 0 || (count > 0 && !primitives)) return 0;
    int32_t first, total;
    if (!ClusterSpan(layer0, n, 1, &first, &total)) return 0;
    // Checking that the old point clusters exist comes first, because the loop below reads their
    // descriptors.
    bool same = total == count && int64_t(first) + total <= points0.clusters.count;
    const auto* d = static_cast<const INDEX*>(points0.clusters.UseItems());
    for (int i = 0; same && i < count; ++i)
        same = d[first + i].count == pointCounts[i];
    if (same) {
        auto* prims = static_cast<DRAWPRIM*>(layer0.items.UseItems()) + first;
        // An entry without primitives has no item block to copy into.
        if (count > 0) std::memcpy(prims, primitives, sizeof(DRAWPRIM) * size_t(count));
        const POINT2D* p = points;
        for (int i = 0; i < count; ++i) {
            int32_t m = 0;
            auto* target = static_cast<POINT2D*>(points0.UseCluster(first + i, &m));
            if (m > 0) std::memcpy(target, p, sizeof(POINT2D) * size_t(m));
            p += pointCounts[i];
        }
        // The other route empties `layer1` through ClearEntries, so writing in place has to do it
        // as well.
        if (layer1.clusters.count > n && layer1.GetClusterNb(n, 0) > 0) {
            int32_t f1, t1;
            if (ClusterSpan(layer1, n, 1, &f1, &t1) && t1 > 0) {
                points1.RemoveClusters(f1, t1);
                layer1.ClearCluster(n);
            }
        }
        return 1;
    }
    // The old content is gone from here on: a failure in the loop below leaves the entry empty,
    // not as it was.
    if (!ClearEntries(n, 1)) return 0;
    const POINT2D* p = points;
    for (int i = 0; i < count; ++i) {
        if (!AddEntryPrimitive(n, primitives[i], p, pointCounts[i])) {
            // Drops the primitives already added, so that a half-built entry is not left behind.
            ClearEntries(n, 1);
            return 0;
        }
        p += pointCounts[i];
    }
    return 1;
}

namespace {

// Replaces cluster n of a layer and its point clusters by the primitives and points given
// (pointCounts[i] points for primitive i, one run after the other). The new ones are added
// beside the old before the old go, so that a failure leaves the entry as it was.
int ReplaceLayerCluster(VLIST& layer, VLIST& points, int n, const DRAWPRIM* prims, int count,
                        const POINT2D* pts, const int32_t* pointCounts) {
    int32_t first, total;
    if (!ClusterSpan(layer, n, 1, &first, &total)) return 0;
    const int at = first + total;
    if (at > points.clusters.count) return 0;
    // Rebuilding an object that kept its shape writes over its own primitives and points, so
    // that no other entry's data moves: rebuilding every object stays linear.
    bool same = total == count;
    const auto* d = static_cast<const INDEX*>(points.clusters.UseItems());
    // Reading the descriptors stays in range: `same` implies count == total, and first + total was
    // checked against the point clusters above.
    for (int i = 0; same && i < count; ++i)
        same = d[first + i].count == pointCounts[i];
    if (same) {
        if (count > 0)
            std::memcpy(static_cast<DRAWPRIM*>(layer.items.UseItems()) + first, prims,
                        sizeof(DRAWPRIM) * size_t(count));
        const POINT2D* q = pts;
        for (int i = 0; i < count; ++i) {
            int32_t m = 0;
            auto* target = static_cast<POINT2D*>(points.UseCluster(first + i, &m));
            if (target && m > 0) std::memcpy(target, q, sizeof(POINT2D) * size_t(m));
            q += pointCounts[i];
        }
        return 1;
    }
    const POINT2D* p = pts;
    for (int i = 0; i < count; ++i) {
        // The new clusters go in directly behind the old. With first 4, total 2 and three new ones
        // they take 6, 7 and 8, and move down to 4, 5 and 6 when the old pair is removed.
        if (!points.InsertCluster(p, pointCounts[i], at + i)) {
            // i clusters had gone in before the failing one, all starting at `at`, so the list is
            // back as it was.
            points.RemoveClusters(at, i);
            return 0;
        }
        p += pointCounts[i];
    }
    // The new primitives go behind the old ones in the cluster, in the same order as their points,
    // so both lists stay paired.
    if (count > 0 && !layer.InsertItemsInCluster(prims, count, n, total)) {
        points.RemoveClusters(at, count);
        return 0;
    }
    if (total > 0) {
        layer.RemoveItemsInCluster(n, 0, total);
        points.RemoveClusters(first, total);
    }
    return 1;
}

} // namespace

// Gathers all `layer0` primitives of the source, from whichever entry, into the single entry n of
// the chosen layer. The store itself is refused as source, because the target lists would be
// changed while being read.
int SCENE2D::PutEntryFromScene2D(int n, const SCENE2D* source, int layer1Flag) {
    VLIST& layer = layer1Flag ? layer1 : layer0;
    VLIST& points = layer1Flag ? points1 : points0;
    if (!source || source == this || n < 0 || n >= layer.clusters.count) return 0;
    const int count = source->layer0.items.count;
    if (count > source->points0.clusters.count) return 0;
    const auto* prims = static_cast<const DRAWPRIM*>(source->layer0.items.UseItems());
    std::vector<int32_t> counts(static_cast<size_t>(count));
    std::vector<POINT2D> pts;
    for (int i = 0; i < count; ++i) {
        int32_t m = 0;
        const auto* p = static_cast<const POINT2D*>(source->points0.UseCluster(i, &m));
        // An empty or unreadable cluster is entered as 0 points, so the counts always add up to
        // the points gathered.
        counts[size_t(i)] = p && m > 0 ? m : 0;
        if (p && m > 0) pts.insert(pts.end(), p, p + m);
    }
    return ReplaceLayerCluster(layer, points, n, prims, count, pts.data(), counts.data());
}

int SCENE2D::AddLastEntryPrimitive(const DRAWPRIM* primitive, const POINT2D* points, int count) {
    if (!primitive || layer0.clusters.count <= 0) return 0;
    return AddEntryPrimitive(layer0.clusters.count - 1, *primitive, points, count);
}

int SCENE2D::InsertEntryPrimitive(const DRAWPRIM* primitive, const POINT2D* points, int count,
                                  int entry, int position) {
    if (!primitive || count < 0 || entry < 0 || entry >= layer0.clusters.count) return 0;
    int32_t first, total;
    if (!ClusterSpan(layer0, entry, 1, &first, &total)) return 0;
    // The position is brought into 0 .. total: with three primitives, -2 becomes 0 and 9 becomes
    // 3, which means behind the last.
    const int pos = position < 0 ? 0 : position > total ? total : position;
    if (first + pos > points0.clusters.count) return 0;
    // The same offset inside the entry is used for points and primitive, so the pair stays matched
    // and later pairs shift together.
    if (!points0.InsertCluster(points, count, first + pos)) return 0;
    if (!layer0.InsertItemsInCluster(primitive, 1, entry, pos)) {
        points0.RemoveCluster(first + pos);
        return 0;
    }
    return 1;
}

int SCENE2D::RemoveEntryPrimitives0(int entry, int position, int count) {
    if (entry < 0 || entry >= layer0.clusters.count || position < 0 || count <= 0) return 0;
    int32_t first, total;
    if (!ClusterSpan(layer0, entry, 1, &first, &total)) return 0;
    if (position >= total) return 0;
    // A count that is too large is cut to what is left: position 3 of 5 primitives with count 10
    // removes 2. The subtraction cannot overflow, since position < total.
    const int n = count > total - position ? total - position : count;
    if (first + position + n <= points0.clusters.count) points0.RemoveClusters(first + position, n);
    layer0.RemoveItemsInCluster(entry, position, n);
    return 1;
}

// Replaces the `layer0` content of entry n by a shifted copy of another entry's. Both must exist
// and differ; the state of n is not copied.
int SCENE2D::CopyEntryOver(int n, int from, int32_t dx, int32_t dy) {
    if (n < 0 || from < 0 || n >= layer0.clusters.count || from >= layer0.clusters.count ||
        n == from)
        return 0;
    int32_t first, total;
    if (!ClusterSpan(layer0, from, 1, &first, &total)) return 0;
    if (int64_t(first) + total > points0.clusters.count) return 0;
    // The source is copied out first: writing entry n may move it.
    const auto* source = static_cast<const DRAWPRIM*>(layer0.items.UseItems());
    std::vector<DRAWPRIM> prims(source + first, source + first + total);
    std::vector<int32_t> counts(static_cast<size_t>(total));
    std::vector<POINT2D> points;
    for (int i = 0; i < total; ++i) {
        int32_t count = 0;
        const auto* p = static_cast<const POINT2D*>(points0.UseCluster(first + i, &count));
        counts[size_t(i)] = p && count > 0 ? count : 0;
        if (p && count > 0) points.insert(points.end(), p, p + count);
    }
    // The vectors have the form PutEntryPrimitives expects, so an entry of the same shape is
    // overwritten without moving other entries' data.
    if (!PutEntryPrimitives(n, prims.data(), total, points.data(), counts.data())) return 0;
    return MoveEntries(n, 1, dx, dy);
}

int SCENE2D::SetEntriesPensAndBrushes(int rank, int n, int firstClass, int classCount,
                                      const int16_t* values, const SPEN* pens,
                                      const SBRUSH* brushes) {
    if (rank < 0 || n <= 0 || classCount <= 0) return 0;
    int changed = 0;
    for (VLIST* layer : {&layer0, &layer1}) {
        // Negative or 0 when the layer ends before the rank; that layer is then skipped while the
        // other is still handled.
        const int count = std::min(n, int(layer->clusters.count) - rank);
        if (count <= 0) continue;
        int32_t first, total;
        if (!ClusterSpan(*layer, rank, count, &first, &total) || total == 0) continue;
        auto* prims = static_cast<DRAWPRIM*>(layer->items.UseItems()) + first;
        // Results are combined with OR, so a change in either layer is reported.
        changed |= DRAWPRIM::Tab_ApplyClassColours(prims, total, firstClass, classCount, values,
                                                   pens, brushes);
    }
    return changed;
}

// Looks through `layer0` for the first primitive of the class and gives its pen and brush with
// their base colours. Either output may be null, and when nothing is found both are left
// untouched.
int SCENE2D::GetEntriesPenAndBrush(int rank, int n, int colourClass, SPEN* pen,
                                   SBRUSH* brush) const {
    if (rank < 0 || n <= 0) return 0;
    const int count = std::min(n, int(layer0.clusters.count) - rank);
    if (count <= 0) return 0;
    int32_t first, total;
    if (!ClusterSpan(layer0, rank, count, &first, &total)) return 0;
    const auto* prims = static_cast<const DRAWPRIM*>(layer0.items.UseItems());
    for (int i = first; i < first + total; ++i) {
        if (prims[i].colourClass != colourClass) continue;
        if (pen) {
            *pen = prims[i].pen;
            // The three base bytes are packed with the first in the highest place: 0x11, 0x22,
            // 0x33 give 0x112233.
            pen->color = uint32_t(prims[i].penBase[2]) | uint32_t(prims[i].penBase[1]) << 8 |
                         uint32_t(prims[i].penBase[0]) << 16;
        }
        if (brush) {
            *brush = prims[i].brush;
            brush->color = uint32_t(prims[i].brushBase[2]) | uint32_t(prims[i].brushBase[1]) << 8 |
                           uint32_t(prims[i].brushBase[0]) << 16;
        }
        return 1;
    }
    return 0;
}

// A growth step of 500 becomes 62, while 4 gives 0 and is raised to 1, so that a list can still
// grow.
constexpr int kScratchStepDivisor = 8;

SCENE2DSCRATCH::SCENE2DSCRATCH(uint16_t flags, double unitFactor) {
    // Zeroed memory matters, since Create does not set every field of the record. If it cannot be
    // had, `store` stays null, and users have to test for that.
    store = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    if (!store) return;
    store->Create(flags);
    store->unitFactor = unitFactor;
    // It holds one entry: a whole store's growth steps would have it allocate and clear some
    // hundreds of kilobytes for each build.
    for (int k = 0; k < kScene2DMemberCount; ++k) {
        LIST* list = store->GetMember(k);
        list->growStep = int16_t(std::max(1, list->growStep / kScratchStepDivisor));
    }
    // Entry 0 must exist for the builders. If it cannot be made, the whole store is given up, so a
    // non-null `store` has its entry after construction.
    if (!((flags & kStore3D) ? store->NewEntry3D() : store->NewEntry())) {
        store->Destroy();
        std::free(store);
        store = nullptr;
    }
}

SCENE2DSCRATCH::~SCENE2DSCRATCH() {
    if (!store) return;
    // Destroy must come before the memory goes: it drops the links bound to this address, which a
    // later store could otherwise be given.
    store->Destroy();
    std::free(store);
}

// Makes the store ready for the next build by emptying it and adding entry 0 again, of the same
// kind as in the constructor. False means there is no store or no entry to build in.
bool SCENE2DSCRATCH::Reset() {
    if (!store) return false;
    store->Clear();
    return ((store->flags & kStore3D) ? store->NewEntry3D() : store->NewEntry()) != 0;
}
