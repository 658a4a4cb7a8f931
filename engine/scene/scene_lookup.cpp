// Object lookup by rank, id and order, and the walks along parent and host links.
//
// Two process-wide caches keep the rank last found by order and by id, so that repeated
// lookups of one object or of the next one in rank order cost one or two comparisons. The
// engine calls them from one thread only.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "platform/kernel/codepage.h"

#include <cstring>
#include <string>

namespace {

// The ranks are not tied to a scene. Each is matched again against the scene in hand before use,
// so a rank left by another scene costs a scan at most.
int32_t g_rankByOrder = -1;
int32_t g_rankById = -1;

constexpr uint32_t kSearchExcluded = 0x41A0000;
// Holds the bits of kSearchExcluded plus 0x6000, so whatever a search skips is skipped here too.
constexpr uint32_t kShownExcluded = 0x41A6000;

// Cached rank, then the one after it, then a scan from rank 0; a miss leaves the cache.
template <class Match> int CachedFind(const SCENE* s, int32_t* cache, Match match) {
    int n = s->GetObjectNb();
    int c = *cache;
    if (c >= 0 && c < n && match(s->UseObject(c))) return c;
    // With an empty cache (-1) this tests rank 0. If two objects share a key, the cached or next
    // rank can win over the first one in the list.
    if (c + 1 >= 0 && c + 1 < n && match(s->UseObject(c + 1))) return *cache = c + 1;
    for (int i = 0; i < n; ++i)
        if (match(s->UseObject(i))) return *cache = i;
    return -1;
}

} // namespace

namespace orvex {
// Needed after a change of ranks, orders or ids: RemoveObject shifts ranks, and MarkObjectDeleted
// changes an id.
void ResetSceneLookupCaches() {
    g_rankByOrder = -1;
    g_rankById = -1;
}
} // namespace orvex

// Failed lookups pass their -1 straight on to this call, so callers test the result for null.
OBJECT* SCENE::UseObject(int rank) const {
    return static_cast<OBJECT*>(UseMember(kMemberObjects)->UseItem(rank));
}

int SCENE::GetObjectRankFromOrder(int32_t order) const {
    // Negative links mean "none"; RemoveObject writes -1 into links to the object it removes.
    if (order < 0) return -1;
    return CachedFind(this, &g_rankByOrder,
                      [order](const OBJECT* o) { return o && o->order == order; });
}

// Negative ids are looked up like the others, because MarkObjectDeleted stores the complement: id
// 5 becomes -6 and is no longer found as 5.
int SCENE::GetObjectRankFromId(int32_t id) const {
    return CachedFind(this, &g_rankById, [id](const OBJECT* o) { return o && o->id == id; });
}

int32_t SCENE::GetObjectIdFromRank(int rank) const {
    const OBJECT* o = UseObject(rank);
    return o ? o->id : -1;
}

int32_t SCENE::GetObjectIdFromOrder(int32_t order) const {
    return GetObjectIdFromRank(GetObjectRankFromOrder(order));
}

OBJECT* SCENE::UseObjectFromOrder(int32_t order) const {
    return UseObject(GetObjectRankFromOrder(order));
}

OBJECT* SCENE::UseObjectFromId(int32_t id) const {
    return UseObject(GetObjectRankFromId(id));
}

// Parent and host links hold orders, not ranks, so each step goes through the order lookup. That
// lookup does not test the state, so a deleted object can be returned.
OBJECT* SCENE::UseObjectParent(const OBJECT* object) const {
    if (!object || object->parent < 0) return nullptr;
    return UseObjectFromOrder(object->parent);
}

OBJECT* SCENE::UseObjectParent(int rank) const {
    return UseObjectParent(UseObject(rank));
}

OBJECT* SCENE::UseObjectHost(const OBJECT* object) const {
    if (!object || object->host < 0) return nullptr;
    return UseObjectFromOrder(object->host);
}

OBJECT* SCENE::UseObjectHost(int rank) const {
    return UseObjectHost(UseObject(rank));
}

// Returns -1 both for an object without a link and for a link whose order is not in the list.
int SCENE::GetObjectHostOrParentRank(int rank) const {
    const OBJECT* o = UseObject(rank);
    if (!o) return -1;
    int32_t order = ((o->state & kObjComponent) && o->parent >= 0) ? o->parent : o->host;
    if (order < 0) return -1;
    return GetObjectRankFromOrder(order);
}

void* SCENE::UseObjectGeneric(int rank) const {
    const OBJECT* o = UseObject(rank);
    return o ? UseMember(kMemberGenerics)->UseItem(o->generic) : nullptr;
}

void* SCENE::UseObjectHeading(int rank) const {
    const OBJECT* o = UseObject(rank);
    return o ? UseMember(kMemberHeadings)->UseItem(o->heading) : nullptr;
}

// One common bit is enough; the mask need not match in full.
int SCENE::IsObjectSelected(int rank, uint32_t mask) const {
    const OBJECT* o = UseObject(rank);
    return o && (o->state & mask) ? 1 : 0;
}

// Follows parent links only, not hosts. The test starts at the parent, so an object is not its own
// descendant unless its chain loops.
int SCENE::IsObjectDescendantOf(int rank, int ancestorRank) const {
    // A chain read from a file may loop: no walk takes more steps than there are objects.
    int steps = GetObjectNb();
    const OBJECT* o = UseObject(rank);
    while (o && steps-- > 0) {
        if (o->parent < 0) return 0;
        int r = GetObjectRankFromOrder(o->parent);
        if (r < 0) return 0;
        if (r == ancestorRank) return 1;
        o = UseObject(r);
    }
    return 0;
}

// Climbs to the nearest option and returns its rank. From a part under an intermediate at rank 4
// under an option at rank 2, the result is 2 and outRank is 4.
int SCENE::GetConstituantParent(int rank, int32_t* outRank) const {
    if (outRank) *outRank = -1;
    int steps = GetObjectNb();
    const OBJECT* o = UseObject(rank);
    while (o && (o->state & kObjCatalogued) && o->parent != -1 && steps-- > 0) {
        int r = GetObjectRankFromOrder(o->parent);
        if (r < 0) return -1;
        o = UseObject(r);
        if (o->compType == COMPTYPE_OPTION) return r;
        // Later intermediates overwrite earlier ones, so the one nearest the option remains. It
        // may be set even when the result is -1.
        if (o->compType == COMPTYPE_INTERMEDIATE && outRank) *outRank = r;
    }
    return -1;
}

// The object itself is tested first, then its parents; a parent that cannot be found ends the walk
// with 0.
int SCENE::IsObjectRecursivelyAbsent(int rank) const {
    const OBJECT* o = UseObject(rank);
    int steps = GetObjectNb();
    while (o && steps-- >= 0) {
        if (o->state & kObjRemovedByChoice) return 1;
        if (o->parent < 0) return 0;
        o = UseObjectFromOrder(o->parent);
    }
    return 0;
}

int SCENE::GetObjectByNumber(int32_t number) const {
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        // The number counts only when kObjNumbered is set; the first match in rank order wins.
        if (!(o->state & kSearchExcluded) && (o->state & kObjNumbered) && o->number == number)
            return i;
    }
    return -1;
}

int SCENE::GetObjectRankFromReference(const char* reference) const {
    if (!reference) return -1;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (o->state & kSearchExcluded) continue;
        // The reference field may be full with no ending NUL, so its length is bounded before the
        // comparison, which ignores case.
        std::string ref(o->reference, strnlen(o->reference, sizeof o->reference));
        if (lstrcmpiA(ref.c_str(), reference) == 0) return i;
    }
    return -1;
}

// Takes an order but returns a rank. From order 7, with 6 hidden, it gives the rank of order 5. A
// gap in the orders ends the search, which is why RemoveObject keeps them dense.
int SCENE::GetPreviousObject(int32_t order) const {
    for (int steps = GetObjectNb(); steps >= 0; --steps) {
        --order;
        int r = GetObjectRankFromOrder(order);
        if (r < 0) return -1;
        if (!(UseObject(r)->state & kShownExcluded)) return r;
    }
    return -1;
}
