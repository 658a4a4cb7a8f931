// Object lookup by rank, id and order, and the walks along parent and host links.
//
// Two process-wide caches keep the rank last found by order and by id, so that repeated
// lookups of one object or of the next one in rank order cost one or two comparisons. The
// engine calls them from one thread only.
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/undo_step.h"
#include "engine/model/scene/wall_facing.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t g_rankByOrder = -1;
int32_t g_rankById = -1;

constexpr uint32_t kSearchExcluded = 0x41A0000;
constexpr uint32_t kShownExcluded = 0x41A6000;
constexpr uint32_t kObj2HeadingByHand = 0x0800;

// Cached rank, then the one after it, then the rank guessed (-1 none), then a scan from rank
// 0 (from the last rank back with lastFirst); a miss leaves the cache. The block's address is taken once: the scan does not go
// through the heap for every object. Orders and ids name one object each, so whichever of
// these finds it finds the same rank.
template <class Match>
int CachedFind(const SCENE* s, int32_t* cache, Match match, int guess = -1, bool lastFirst = false) {
    const LIST* objects = s->UseMember(kMemberObjects);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    const int n = base ? objects->count : 0;
    const int c = *cache;
    if (c >= 0 && c < n && match(base[c])) return c;
    if (c + 1 >= 0 && c + 1 < n && match(base[c + 1])) return *cache = c + 1;
    if (guess >= 0 && guess < n && match(base[guess])) return *cache = guess;
    if (lastFirst) {
        for (int i = n - 1; i >= 0; --i)
            if (match(base[i])) return *cache = i;
        return -1;
    }
    for (int i = 0; i < n; ++i)
        if (match(base[i])) return *cache = i;
    return -1;
}

} // namespace

namespace orvex {
void ResetSceneLookupCaches() {
    g_rankByOrder = -1;
    g_rankById = -1;
}
} // namespace orvex

OBJECT* SCENE::UseObject(int rank) const {
    auto* o = static_cast<OBJECT*>(UseMember(kMemberObjects)->UseItem(rank));
    // Handed out for a change, as far as the open undo step can tell: it keeps the object's
    // record the first time.
    if (o && undoSnapshot[offsetof(UNDOSTEP, journal)]) orvex::KeepObjectForUndo(this, o);
    // Whatever bit the caller gives it, the index of marked objects holds its rank.
    if (o) orvex::ObjectMayBeMarked(this, rank);
    // And the index of like objects reads it again.
    if (o) orvex::LikeObjectMayChange(this, rank);
    return o;
}

int SCENE::GetObjectRankFromOrder(int32_t order) const {
    if (order < 0) return -1;
    // An object's order is its rank until objects before it are removed for good.
    return CachedFind(
        this, &g_rankByOrder, [order](const OBJECT& o) { return o.order == order; }, order);
}

int SCENE::GetObjectRankFromId(int32_t id) const {
    // From the last object back: the id asked for is most often that of an object just put.
    return CachedFind(
        this, &g_rankById, [id](const OBJECT& o) { return o.id == id; }, -1, true);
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

int SCENE::IsObjectSelected(int rank, uint32_t mask) const {
    const OBJECT* o = UseObject(rank);
    return o && (o->state & mask) ? 1 : 0;
}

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

int SCENE::GetConstituantParent(int rank, int32_t* outRank) const {
    if (outRank) *outRank = -1;
    int steps = GetObjectNb();
    const OBJECT* o = UseObject(rank);
    while (o && (o->state & kObjCatalogued) && o->parent != -1 && steps-- > 0) {
        int r = GetObjectRankFromOrder(o->parent);
        if (r < 0) return -1;
        o = UseObject(r);
        if (o->compType == COMPTYPE_OPTION) return r;
        if (o->compType == COMPTYPE_INTERMEDIATE && outRank) *outRank = r;
    }
    return -1;
}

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
        std::string ref(o->reference, strnlen(o->reference, sizeof o->reference));
        if (lstrcmpiA(ref.c_str(), reference) == 0) return i;
    }
    return -1;
}

int SCENE::GetPreviousObject(int32_t order) const {
    for (int steps = GetObjectNb(); steps >= 0; --steps) {
        --order;
        int r = GetObjectRankFromOrder(order);
        if (r < 0) return -1;
        if (!(UseObject(r)->state & kShownExcluded)) return r;
    }
    return -1;
}

// ---- counts ----

int SCENE::CountObjectsOfKind(int kind) const {
    const int tallied = orvex::TallyCountOfKind(this, kind);
    if (tallied >= 0) return tallied;
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (o && o->kind == kind && !(o->state & kObjExcludedMask)) ++n;
    }
    return n;
}

int SCENE::CountCommonNumberingObjects() const {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (o && (o->state & kObjNumbered) && !(o->state & kObjExcludedMask)) ++n;
    }
    return n;
}

// ---- geometric tests ----

int32_t SCENE::GetObjectTopBottom(int rank, int32_t* top, int32_t* bottom) const {
    const OBJECT* o = orvex::PeekObject(this, rank);
    if (!o) {
        if (top) *top = 0;
        if (bottom) *bottom = 0;
        return 0;
    }
    return o->GetTopBottom(top, bottom);
}

int SCENE::IsObjectInView(int rank) const {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    BOX3D box{};
    if (o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR) {
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(UseObjectExtraData(rank, 0, &n));
        if (!pts || n <= 0) return 0;
        box.SetFromPoints(pts, n);
    }
    POINT3D corners[8];
    for (int k = 0; k < 8; ++k) {
        corners[k] = {0, 0, 0, 0};
        if (o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR) {
            corners[k].x = (k & 1) ? box.max.x : box.min.x;
            corners[k].y = (k & 2) ? box.max.y : box.min.y;
            corners[k].z = (k & 4) ? box.max.z : box.min.z;
        }
    }
    if (o->kind != OBJTYPE_PLAN && o->kind != OBJTYPE_LINEAR) {
        const double ratio = o->GetObjectToSceneUnitRatio();
        const double w = o->size.x * ratio, d = o->size.y * ratio, h = o->size.z * ratio;
        POINT3D pos;
        double a = 0;
        o->GetPutPos(0, &pos, &a);
        POINT3D local[8];
        for (int k = 0; k < 8; ++k)
            local[k] = {int32_t(std::lround((k & 1) ? w : 0)),
                        int32_t(std::lround((k & 2) ? d : 0)),
                        int32_t(std::lround((k & 4) ? h : 0)), 0};
        PT321(local, 8, corners, pos.x, pos.y, pos.z, a);
    }
    // The test refreshes the camera's caches: it works on a copy.
    OBSERVER camera = (store3D.flags & kStoreParallel) ? store3D.elevation : store3D.perspective;
    return camera.TestPointsInClipPlanes(8, corners, 0) ? 1 : 0;
}

int SCENE::IsObjectInZones(int rank, const OBJECTZONE* zones, int count) const {
    OBJECT* o = UseObject(rank);
    if (!o || !zones || count <= 0) return 0;
    if (o->drawing2D < 0 || o->drawing3D < 0) return 0;
    if (o->kind == OBJTYPE_PLAN) return 0;
    auto inOne = [&](const POINT2D& p) {
        for (int z = 0; z < count; ++z)
            if (PT221(&p, zones[z].corners, 4, 0) >= 0) return true;
        return false;
    };
    if (o->kind == OBJTYPE_LINEAR) {
        // The object's own path: the run along the wall that it follows.
        int32_t n = 0;
        const auto* bytes = static_cast<const uint8_t*>(UseObjectExtraData(rank, 0, &n));
        if (!bytes || n < 2) return 0;
        // Blobs have no alignment of their own: the points are copied out.
        POINT3D p0, pn;
        std::memcpy(&p0, bytes, sizeof p0);
        std::memcpy(&pn, bytes + size_t(n - 1) * sizeof(POINT3D), sizeof pn);
        const POINT2D first = {p0.x, p0.y}, last = {pn.x, pn.y};
        // Both ends in the same zone: a run that leaves one wall's zone for another's is
        // against neither.
        for (int z = 0; z < count; ++z)
            if (PT221(&first, zones[z].corners, 4, 0) >= 0 &&
                PT221(&last, zones[z].corners, 4, 0) >= 0)
                return 1;
        return 0;
    }
    POINT3D a, b;
    o->GetPutPos(0, &a, nullptr);
    o->GetPutPos(1, &b, nullptr);
    POINT2D mid = {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    return inOne(mid) ? 1 : 0;
}

namespace {

// How far the run of a trim may lie from the plan outline of the units it follows: the
// cornice's and the worktop edge's overhang past the fronts, the plinth's setback under them.
constexpr double kTrimReach = 100;

// The objects that stand on the floor or hang on a wall in front of it: what a trim follows.
bool IsStandingUnit(const OBJECT* o) {
    switch (o->kind) {
    case OBJTYPE_DOOR:
    case OBJTYPE_WINDOW:
    case OBJTYPE_RECESS:
    case OBJTYPE_PLAN:
    case OBJTYPE_LINEAR:
    case OBJTYPE_WALL:
        return false;
    default:
        return true;
    }
}

// The plan distance from a point to a four-corner outline, 0 inside it.
double DistanceToOutline(double x, double y, const POINT2D* f) {
    if (geom::RingHolds(f, 4, x, y)) return 0.0;
    double nearest = 1e300;
    for (int k = 0, j = 3; k < 4; j = k++) {
        const double ax = f[j].x, ay = f[j].y, bx = f[k].x, by = f[k].y;
        const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
        double t = length > 0 ? ((x - ax) * dx + (y - ay) * dy) / length : 0.0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        nearest = std::min(nearest, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return nearest;
}

// How far from a wall's zone the outline of what stands against the wall may reach: the depth
// of the deepest units (a corner unit's, a worktop's overhang) with room to spare.
constexpr double kStandingReach = 1200;

// An object whose back lies along the wall but whose outline reaches across the room, as the
// floor's does from the wall its corner stands on, does not stand against the wall: hidden with
// it, the floor went, and every trim of the kitchen, which all lie over the floor's outline,
// was taken for a trim of units against that wall and went too.
bool ReachesAcrossRoom(const SCENE* s, int rank, const OBJECTZONE& zone) {
    OBJECT* o = s->UseObject(rank);
    if (!o || o->kind == OBJTYPE_LINEAR) return false;
    POINT2D outline[4];
    o->GetFootprint2D(outline);
    POINT2D corners[4];
    std::memcpy(corners, zone.corners, sizeof corners);
    for (const POINT2D& p : outline)
        if (DistanceToOutline(p.x, p.y, corners) > kStandingReach) return true;
    return false;
}

// The object lies in the wall's zone and stands against the wall.
bool StandsInZone(const SCENE* s, int rank, const OBJECTZONE& zone) {
    return s->IsObjectInZones(rank, &zone, 1) && !ReachesAcrossRoom(s, rank, zone);
}

using Outlines = std::vector<std::array<POINT2D, 4>>;

// The plan outlines of the units that lie in the zone.
Outlines UnitsInZone(const SCENE* s, const OBJECTZONE& zone) {
    Outlines units;
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        OBJECT* o = s->UseObject(i);
        if (!IsStandingUnit(o) || !StandsInZone(s, i, zone)) continue;
        units.emplace_back();
        o->GetFootprint2D(units.back().data());
    }
    return units;
}

// The trims of units (plinth, cornice, pelmet, worktop edge) run along their fronts, out of
// the wall's zone: a linear object whose whole run follows units that stand against a wall
// stands against it with them, so that a wall hidden with what stands against it leaves no
// trim in the air.
bool FollowsUnits(const SCENE* s, int rank, const Outlines& units) {
    const OBJECT* o = s->UseObject(rank);
    if (units.empty() || !o || o->kind != OBJTYPE_LINEAR || (o->state & kObjDeleted) ||
        o->drawing2D < 0 || o->drawing3D < 0)
        return false;
    int32_t count = 0;
    const auto* bytes = static_cast<const uint8_t*>(s->UseObjectExtraData(rank, 0, &count));
    if (!bytes || count < 2) return false;
    // A run of four points or more starts and ends on its neighbours' points, which tell how
    // its ends are mitred: its own stretch lies between them.
    const int32_t from = count >= 4 ? 1 : 0, to = count >= 4 ? count - 1 : count;
    for (int32_t k = from; k < to; ++k) {
        POINT3D p;
        std::memcpy(&p, bytes + size_t(k) * sizeof p, sizeof p);
        bool near = false;
        for (const auto& f : units)
            if ((near = DistanceToOutline(p.x, p.y, f.data()) <= kTrimReach)) break;
        if (!near) return false;
    }
    return true;
}

// The object lies in the wall's zone, or follows units that do.
bool AgainstWallOfZone(const SCENE* s, int rank, const OBJECTZONE& zone) {
    if (StandsInZone(s, rank, zone)) return true;
    const OBJECT* o = s->UseObject(rank);
    return o && o->kind == OBJTYPE_LINEAR && FollowsUnits(s, rank, UnitsInZone(s, zone));
}

} // namespace

int SCENE::IsObjectAgainstWall(int rank, int wallRank, int32_t maxDistance) const {
    // A wall's zone lies on the room's side, whichever way round the walls were laid.
    OBJECTZONE zone;
    if (!orvex::WallFrontZone(this, wallRank, &zone, maxDistance)) return 0;
    return AgainstWallOfZone(this, rank, zone) ? 1 : 0;
}

int SCENE::GetObjectsAgainstWall(int wallRank, int32_t maxDistance, LSLONG* out) const {
    OBJECTZONE zone;
    if (!out || !orvex::WallFrontZone(this, wallRank, &zone, maxDistance)) return 0;
    const Outlines units = UnitsInZone(this, zone);
    for (int i = 0; i < GetObjectNb(); ++i)
        if (StandsInZone(this, i, zone) || FollowsUnits(this, i, units)) {
            int32_t id = UseObject(i)->id;
            if (!out->AddItem(&id)) return 0;
        }
    return 1;
}

int32_t SCENE::GetWallOfObject(int rank, int32_t maxDistance) const {
    for (int w = 0; w < GetObjectNb(); ++w) {
        OBJECT* wall = UseObject(w);
        if (wall->kind != OBJTYPE_WALL) continue;
        OBJECTZONE zone;
        if (orvex::WallFrontZone(this, w, &zone, maxDistance) && AgainstWallOfZone(this, rank, zone))
            return wall->id;
    }
    return -1;
}

int SCENE::IsObjectPathAScenePath(int rank) const {
    int32_t n = 0;
    const auto* pts = static_cast<const POINT3D*>(UseObjectExtraData(rank, 0, &n));
    if (!pts || n <= 0) return 0;
    return FindSamePath(pts, n, -1) >= 0 ? 1 : 0;
}

int SCENE::IsObjectListable(const LSRANKNB* list, int position) const {
    if (!list) return 0;
    const auto* item = static_cast<const RANKNB*>(list->UseItem(position));
    if (!item) return 0;
    int rank = item->ObjectRank();
    const OBJECT* o = UseObject(rank);
    if (!o || !(o->flags2 & kObj2HeadingByHand)) return 1;
    // An object whose heading was set by hand is listed under the object over it when that one
    // is listed too.
    if (GetObjectOverInRankNbList(rank, list) >= 0) return 0;
    int parent = o->parent >= 0 ? GetObjectRankFromOrder(o->parent) : -1;
    if (parent >= 0)
        for (int i = 0; i < list->count; ++i)
            if (static_cast<const RANKNB*>(list->UseItem(i))->ObjectRank() == parent) return 0;
    return 1;
}
