// The index of the objects a newly put object may take after.
#include "engine/model/scene/like_objects.h"

#include "engine/model/scene/object.h"
#include "engine/model/scene/object_list_indexes.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cstring>
#include <iterator>

static_assert((orvex::kLikeObjectsStateRead & (kObjCatalogued | kObjReversed)) ==
                  (kObjCatalogued | kObjReversed),
              "the index reads the catalogued and reversed bits");

namespace {

bool g_indexed = true;

// Queries through which a rank handed out is read again.
constexpr uint32_t kReadThrough = 4;

const LIST* Objects(const SCENE* s) {
    return s->UseMember(kMemberObjects);
}

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// The fields the twin test compares for equality, folded into one key (never 0).
uint64_t TwinKeyOf(const OBJECT& o) {
    // -0 and +0 compare equal and must share a key.
    const double angle = o.angle + 0.0;
    uint64_t angleBits = 0;
    std::memcpy(&angleBits, &angle, sizeof angleBits);
    uint64_t h = Mix(0, uint32_t(o.element));
    h = Mix(h, uint16_t(o.drawing2D));
    h = Mix(h, uint16_t(o.drawing3D));
    h = Mix(h, (o.state & kObjReversed) ? 1 : 0);
    h = Mix(h, angleBits);
    h = Mix(h, o.shownRef[0] != 0 ? 1 : 0);
    return h ? h : 1;
}

// The key of an object of the list: 0 when the twin test refuses it whatever it is compared with.
uint64_t IndexedTwinKeyOf(const OBJECT& o) {
    if (!(o.state & kObjCatalogued) || (o.state & orvex::kPlanTwinExcludedState) ||
        (o.flags2 & (kObj2Absent | kObj2AbsentUnder)))
        return 0;
    return TwinKeyOf(o);
}

int16_t ModelKeyOf(const OBJECT& o) {
    return o.model >= 0 ? o.model : int16_t(-1);
}

template <typename Key, typename Buckets>
void Take(Buckets& buckets, const Key& key, int32_t rank) {
    auto it = buckets.find(key);
    if (it == buckets.end()) return;
    auto& ranks = it->second;
    const auto at = std::lower_bound(ranks.begin(), ranks.end(), rank);
    if (at != ranks.end() && *at == rank) ranks.erase(at);
    if (ranks.empty()) buckets.erase(it);
}

template <typename Key, typename Buckets>
void Put(Buckets& buckets, const Key& key, int32_t rank) {
    auto& ranks = buckets[key];
    if (ranks.empty() || ranks.back() < rank) {
        ranks.push_back(rank); // an object read in rank order, or put at the end
        return;
    }
    const auto at = std::lower_bound(ranks.begin(), ranks.end(), rank);
    if (at == ranks.end() || *at != rank) ranks.insert(at, rank);
}

// Every rank of every bucket at or above `from` moved by `delta`.
template <typename Buckets>
void Shift(Buckets& buckets, int32_t from, int32_t delta) {
    for (auto& [key, ranks] : buckets)
        for (auto it = std::lower_bound(ranks.begin(), ranks.end(), from); it != ranks.end(); ++it)
            *it += delta;
}

void Read(LikeObjectsIndex* x, const OBJECT& o, int32_t rank) {
    const uint64_t twin = IndexedTwinKeyOf(o);
    uint64_t& heldTwin = x->twinKey[size_t(rank)];
    if (twin != heldTwin) {
        if (heldTwin) Take(x->twins, heldTwin, rank);
        if (twin) Put(x->twins, twin, rank);
        heldTwin = twin;
    }
    const int16_t model = ModelKeyOf(o);
    int16_t& heldModel = x->modelKey[size_t(rank)];
    if (model != heldModel) {
        if (heldModel >= 0) Take(x->models, heldModel, rank);
        if (model >= 0) Put(x->models, model, rank);
        heldModel = model;
    }
}

void Pend(LikeObjectsIndex* x, int32_t rank) {
    x->told[size_t(rank)] = x->queries;
    if (x->isPending[size_t(rank)]) return;
    x->isPending[size_t(rank)] = 1;
    x->pending.push_back(rank);
}

// The index when it still describes the scene's object list, else null.
LikeObjectsIndex* Current(const SCENE* s) {
    return orvex::IfStillDescribes(orvex::UseLikeObjects(s), Objects(s));
}

// The keys and buckets of every object read anew, in rank order (each bucket then fills by
// appending).
void ReadKeys(LikeObjectsIndex* x, const OBJECT* base, int n) {
    x->twins.clear();
    x->models.clear();
    x->twinKey.assign(size_t(n), 0);
    x->modelKey.assign(size_t(n), int16_t(-1));
    for (int r = 0; r < n; ++r)
        Read(x, base[r], r);
}

void ReadAll(LikeObjectsIndex* x, const SCENE* s) {
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    const int n = base ? objects->count : 0;
    ReadKeys(x, base, n);
    x->pending.clear();
    x->isPending.assign(size_t(n), 0);
    x->told.assign(size_t(n), 0);
    const uint32_t recent = std::min<uint32_t>(x->recentCount, std::size(x->recent));
    for (uint32_t k = 0; k < recent; ++k)
        if (x->recent[k] >= 0 && x->recent[k] < n) Pend(x, x->recent[k]);
    x->block = objects->data;
    x->count = objects->count;
    x->valid = true;
}

// The index brought up to date for a query: the objects handed out lately read again (all of
// them at once when an edit handed out many: moved one by one through the buckets, they would
// cost more than a reading of every object).
LikeObjectsIndex* Refreshed(const SCENE* s) {
    LikeObjectsIndex* x = orvex::UseLikeObjects(s);
    if (!g_indexed || !x) return nullptr;
    if (!Current(s)) {
        ReadAll(x, s);
    } else {
        const auto* base = static_cast<const OBJECT*>(Objects(s)->UseItems());
        const bool many = x->pending.size() > size_t(x->count / 4);
        if (base && many) ReadKeys(x, base, x->count);
        size_t kept = 0;
        for (const int32_t r : x->pending) {
            if (base && !many) Read(x, base[r], r);
            if (x->queries - x->told[size_t(r)] + 1 >= kReadThrough) {
                x->isPending[size_t(r)] = 0;
                continue;
            }
            x->pending[kept++] = r;
        }
        x->pending.resize(kept);
    }
    ++x->queries;
    return x;
}

// The index when it read the list as it was before one object was added (delta 1) or taken
// away (delta -1); else it is dropped and null.
LikeObjectsIndex* BeforeResize(const SCENE* s, int delta) {
    return orvex::IfDescribedBefore(orvex::UseLikeObjects(s), Objects(s), delta);
}

} // namespace

namespace orvex {

bool IsPlanTwin(const OBJECT& t, const OBJECT& o) {
    // The fields read in place and the cheap ones first.
    if (t.element != o.element || !(t.state & kObjCatalogued) ||
        (t.state & kPlanTwinExcludedState) || (t.flags2 & (kObj2Absent | kObj2AbsentUnder)))
        return false;
    return t.drawing2D == o.drawing2D && t.drawing3D == o.drawing3D &&
           (t.state & kObjReversed) == (o.state & kObjReversed) && t.angle == o.angle &&
           (t.shownRef[0] != 0) == (o.shownRef[0] != 0) && t.IsSameArticleAs(&o);
}

void LikeObjectMayChange(const SCENE* s, int rank) {
    LikeObjectsIndex* x = UseLikeObjects(s);
    if (!x || rank < 0) return;
    x->recent[x->recentCount++ % std::size(x->recent)] = rank;
    if (Current(s) && rank < x->count) Pend(x, rank);
}

void LikeObjectMayChangeAt(const SCENE* s, const OBJECT* o) {
    LikeObjectsIndex* x = o ? Current(s) : nullptr;
    if (!x) return;
    const auto* base = static_cast<const OBJECT*>(Objects(s)->UseItems());
    if (!base || o < base || o >= base + x->count) return;
    LikeObjectMayChange(s, int(o - base));
}

void LikeObjectInserted(const SCENE* s, int rank) {
    LikeObjectsIndex* x = BeforeResize(s, 1);
    if (!x) return;
    const auto* base = static_cast<const OBJECT*>(Objects(s)->UseItems());
    if (!base || rank < 0 || rank > x->count) {
        x->valid = false;
        return;
    }
    if (rank < x->count) {
        Shift(x->twins, rank, 1);
        Shift(x->models, rank, 1);
        for (int32_t& r : x->pending)
            if (r >= rank) ++r;
    }
    x->twinKey.insert(x->twinKey.begin() + rank, 0);
    x->modelKey.insert(x->modelKey.begin() + rank, int16_t(-1));
    x->isPending.insert(x->isPending.begin() + rank, uint8_t(0));
    x->told.insert(x->told.begin() + rank, x->queries);
    x->block = Objects(s)->data;
    x->count = Objects(s)->count;
    Read(x, base[rank], rank);
    Pend(x, rank);
}

void LikeObjectRemoved(const SCENE* s, int rank) {
    LikeObjectsIndex* x = BeforeResize(s, -1);
    if (!x) return;
    if (rank < 0 || rank >= x->count) {
        x->valid = false;
        return;
    }
    if (x->twinKey[size_t(rank)]) Take(x->twins, x->twinKey[size_t(rank)], rank);
    if (x->modelKey[size_t(rank)] >= 0) Take(x->models, x->modelKey[size_t(rank)], rank);
    Shift(x->twins, rank + 1, -1);
    Shift(x->models, rank + 1, -1);
    if (x->isPending[size_t(rank)])
        x->pending.erase(std::find(x->pending.begin(), x->pending.end(), rank));
    for (int32_t& r : x->pending)
        if (r > rank) --r;
    x->twinKey.erase(x->twinKey.begin() + rank);
    x->modelKey.erase(x->modelKey.begin() + rank);
    x->isPending.erase(x->isPending.begin() + rank);
    x->told.erase(x->told.begin() + rank);
    x->block = Objects(s)->data;
    x->count = Objects(s)->count;
}

void LikeObjectsReplaced(const SCENE* s) {
    if (LikeObjectsIndex* x = UseLikeObjects(s)) x->valid = false;
}

void LikeObjectsRemovedAtEnd(const SCENE* s, int before, uint32_t block) {
    LikeObjectsIndex* x = UseLikeObjects(s);
    if (!x || !x->valid) return;
    const int32_t first = Objects(s)->count;
    if (x->count != before || x->block != block || first < 0 || first > before) {
        x->valid = false;
        return;
    }
    // The last ranks of their buckets: no other rank moves.
    for (int32_t rank = before - 1; rank >= first; --rank) {
        if (x->twinKey[size_t(rank)]) Take(x->twins, x->twinKey[size_t(rank)], rank);
        if (x->modelKey[size_t(rank)] >= 0) Take(x->models, x->modelKey[size_t(rank)], rank);
    }
    x->pending.erase(std::remove_if(x->pending.begin(), x->pending.end(),
                                    [first](int32_t r) { return r >= first; }),
                     x->pending.end());
    x->twinKey.resize(size_t(first));
    x->modelKey.resize(size_t(first));
    x->isPending.resize(size_t(first));
    x->told.resize(size_t(first));
    x->block = Objects(s)->data;
    x->count = first;
}

const std::vector<int32_t>* PlanTwinCandidates(const SCENE* s, const OBJECT* o) {
    static const std::vector<int32_t> kNone;
    LikeObjectsIndex* x = o ? Refreshed(s) : nullptr;
    if (!x) return nullptr;
    const auto it = x->twins.find(TwinKeyOf(*o));
    return it == x->twins.end() ? &kNone : &it->second;
}

const std::map<int16_t, std::vector<int32_t>>* ModelHolders(const SCENE* s) {
    LikeObjectsIndex* x = Refreshed(s);
    return x ? &x->models : nullptr;
}

bool SetLikeObjectsIndexed(bool on) {
    const bool former = g_indexed;
    g_indexed = on;
    return former;
}

} // namespace orvex
