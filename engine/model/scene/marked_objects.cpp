// The index of the objects that carry a selection or work bit.
#include "engine/model/scene/marked_objects.h"

#include "engine/model/scene/object.h"
#include "engine/model/scene/object_list_indexes.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <iterator>

// The header spells the bits as plain numbers, so a change to the object constants stops the build
// here instead of leaving the index following the wrong bits.
static_assert(orvex::kMarkedObjectBits == (kObjSelected | kObjWorkMark | kObjActive | kObjTempMark));

namespace {

// Tested in MarkedRanks alone: the calls that report changes keep the index up to date even while
// this is false.
bool g_indexed = true;

// Queries a rank handed out without a bit is kept through.
constexpr uint32_t kKeptThrough = 4;

const LIST* Objects(const SCENE* s) {
    return s->UseMember(kMemberObjects);
}

// The index when it still describes the scene's object list, else null.
MarkedObjects* Current(const SCENE* s) {
    return orvex::IfStillDescribes(orvex::UseMarkedObjects(s), Objects(s));
}

void List(MarkedObjects* x, int32_t rank) {
    // Renewed even for a rank already listed, which restarts the time it is kept without a bit.
    // The flag tested next keeps a rank from entering the list twice.
    x->told[size_t(rank)] = x->queries;
    if (x->listed[size_t(rank)]) return;
    x->listed[size_t(rank)] = 1;
    x->ranks.push_back(rank);
}

// Every object read once: the ranks of those that carry a bit.
void ReadAll(MarkedObjects* x, const SCENE* s) {
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    const int n = base ? objects->count : 0;
    x->ranks.clear();
    x->listed.assign(size_t(n), 0);
    // Ranks not listed start out as if handed out long enough ago to be dropped. The unsigned
    // arithmetic may wrap: at 0 queries, 0 - 4 is stored and 0 minus that value gives 4 again.
    x->told.assign(size_t(n), x->queries - kKeptThrough);
    for (int r = 0; r < n; ++r)
        if (base[r].state & orvex::kMarkedObjectBits) List(x, r);
    // Until the ring has filled, its remaining slots hold 0 and would wrongly name rank 0, so only
    // the slots written are read.
    const uint32_t recent = std::min<uint32_t>(x->recentCount, std::size(x->recent));
    for (uint32_t k = 0; k < recent; ++k)
        if (x->recent[k] >= 0 && x->recent[k] < n) List(x, x->recent[k]);
    x->block = objects->data;
    x->count = objects->count;
    x->valid = true;
}

// The index when it read the list as it was before one object was added (delta 1) or taken
// away (delta -1); else it is dropped and null.
MarkedObjects* BeforeResize(const SCENE* s, int delta) {
    return orvex::IfDescribedBefore(orvex::UseMarkedObjects(s), Objects(s), delta);
}

} // namespace

namespace orvex {

void ObjectMayBeMarked(const SCENE* s, int rank) {
    MarkedObjects* x = UseMarkedObjects(s);
    if (!x || rank < 0) return;
    // A ring of 16: the 17th rank overwrites slot 0. It is written before the index is tested, so
    // that ReadAll can find ranks handed out while the index did not hold.
    x->recent[x->recentCount++ % std::size(x->recent)] = rank;
    if (Current(s) && rank < x->count) List(x, rank);
}

void ObjectMayBeMarkedAt(const SCENE* s, const OBJECT* o) {
    if (!o) return;
    MarkedObjects* x = Current(s);
    if (!x) return;
    const auto* base = static_cast<const OBJECT*>(Objects(s)->UseItems());
    // An object outside the list's items, such as a caller's own copy, has no rank and is ignored.
    if (!base || o < base || o >= base + x->count) return;
    ObjectMayBeMarked(s, int(o - base));
}

void MarkedObjectInserted(const SCENE* s, int rank) {
    MarkedObjects* x = BeforeResize(s, 1);
    if (!x) return;
    // x->count is still the count before the insertion, so a rank equal to it means an object
    // added at the end.
    if (rank < 0 || rank > x->count) {
        x->valid = false;
        return;
    }
    // Ranks move before the new one is listed, or it would be moved too. Inserting at 3 turns 2, 5
    // into 2, 6, and then 3 is appended.
    if (rank < x->count)
        for (int32_t& r : x->ranks)
            if (r >= rank) ++r;
    x->listed.insert(x->listed.begin() + rank, uint8_t(0));
    x->told.insert(x->told.begin() + rank, x->queries);
    x->block = Objects(s)->data;
    x->count = Objects(s)->count;
    List(x, rank);
}

void MarkedObjectRemoved(const SCENE* s, int rank) {
    MarkedObjects* x = BeforeResize(s, -1);
    if (!x) return;
    if (rank < 0 || rank >= x->count) {
        x->valid = false;
        return;
    }
    // Taken out before the others move down: removing 3 from 3, 4 leaves 4, which becomes 3.
    // Moving first would give 3 twice. The listed flag guarantees that find succeeds.
    if (x->listed[size_t(rank)]) x->ranks.erase(std::find(x->ranks.begin(), x->ranks.end(), rank));
    for (int32_t& r : x->ranks)
        if (r > rank) --r;
    x->listed.erase(x->listed.begin() + rank);
    x->told.erase(x->told.begin() + rank);
    x->block = Objects(s)->data;
    x->count = Objects(s)->count;
}

void MarkedObjectsReplaced(const SCENE* s) {
    if (MarkedObjects* x = UseMarkedObjects(s)) x->valid = false;
}

void MarkedObjectsRemovedAtEnd(const SCENE* s, int before, uint32_t block) {
    MarkedObjects* x = UseMarkedObjects(s);
    if (!x || !x->valid) return;
    // The list has already been shortened, so its count is the first rank removed. With 10 objects
    // before and 7 now, ranks 7 to 9 are forgotten and no other rank moves.
    const int32_t first = Objects(s)->count;
    if (x->count != before || x->block != block || first < 0 || first > before) {
        x->valid = false;
        return;
    }
    x->ranks.erase(
        std::remove_if(x->ranks.begin(), x->ranks.end(), [first](int32_t r) { return r >= first; }),
        x->ranks.end());
    x->listed.resize(size_t(first));
    x->told.resize(size_t(first));
    x->block = Objects(s)->data;
    x->count = first;
}

bool MarkedRanks(const SCENE* s, uint32_t mask, std::vector<int32_t>* ranks) {
    MarkedObjects* x = UseMarkedObjects(s);
    // These refusals come before the output is cleared, so on false the caller's vector is
    // untouched.
    if (!g_indexed || !x || !ranks || (mask & ~kMarkedObjectBits)) return false;
    if (!Current(s)) ReadAll(x, s);
    ranks->clear();
    const auto* base = static_cast<const OBJECT*>(Objects(s)->UseItems());
    if (!base) return true;
    // The ranks whose objects lost every bit, and were not handed out lately, are let go of on
    // the way.
    size_t kept = 0;
    for (const int32_t r : x->ranks) {
        const uint32_t state = base[r].state;
        // A rank last told at query count 5 is kept at counts 5 to 8 and dropped at 9 if its
        // object carries no followed bit. Unsigned subtraction keeps this right when the counter
        // wraps.
        if (!(state & kMarkedObjectBits) && x->queries - x->told[size_t(r)] >= kKeptThrough) {
            x->listed[size_t(r)] = 0;
            continue;
        }
        // Compacts in place; kept never passes the element being read. A rank stays even when its
        // object has only bits outside the mask, since another query may ask for those.
        x->ranks[kept++] = r;
        if (state & mask) ranks->push_back(r);
    }
    x->ranks.resize(kept);
    ++x->queries;
    // The index holds its ranks in no order, while callers are promised ascending ones.
    std::sort(ranks->begin(), ranks->end());
    return true;
}

} // namespace orvex

bool orvex::SetMarkedObjectsIndexed(bool on) {
    const bool former = g_indexed;
    g_indexed = on;
    return former;
}

std::vector<int32_t> orvex::RanksInMask(const SCENE* s, uint32_t mask) {
    std::vector<int32_t> ranks;
    // On false the vector is still empty, and the scan below fills it in ascending order, also for
    // masks with bits the index does not follow.
    if (MarkedRanks(s, mask, &ranks)) return ranks;
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    const int n = base ? objects->count : 0;
    for (int r = 0; r < n; ++r)
        if (base[r].state & mask) ranks.push_back(r);
    return ranks;
}
