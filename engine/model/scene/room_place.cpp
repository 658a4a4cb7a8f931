#include "engine/model/scene/room_place.h"

#include "engine/draw/observer.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace orvex {

namespace {

// Whether the object has a parametric size or position at all, and where in plan it stands from
// the place they give it in the box (false when its size or height is not theirs).
bool ShiftFromBox(const OBJECT* o, const int32_t box[3], RoomShift* shift) {
    bool any = false;
    for (int k = 0; k < 3; ++k)
        any = any || o->vSize.axis[k].num != 0 || o->vPos.axis[k].num != 0;
    if (!any) return false;
    POINT3D s{}, p{};
    o->EvalParametricPlacement(box, &s, &p);
    const POINT3D size = o->size, pos = o->pos; // packed fields, read as copies
    if (s.x != size.x || s.y != size.y || s.z != size.z || p.z != pos.z) return false;
    const int64_t dx = int64_t(pos.x) - p.x, dy = int64_t(pos.y) - p.y;
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return false;
    shift->x = int32_t(dx), shift->y = int32_t(dy);
    return true;
}

// The shift most of the objects that `counts` takes share; a tie goes to no shift. False when
// none of them is tied to the box. The objects are only read: a drawing or an edit that asks
// where the room stands leaves the open undo step nothing to keep.
template <typename Ranks, typename Counts>
bool MostSharedAmong(SCENE* s, const Ranks& ranks, const int32_t box[3], Counts counts,
                     RoomShift* out) {
    struct Count {
        RoomShift shift;
        int objects;
    };
    std::vector<Count> tally;
    // Read through the block's address, taken once: a pass may look at every object.
    const ObjectArray objects(s);
    const int n = s->GetObjectNb();
    for (const int r : ranks) {
        const OBJECT* o = r >= 0 && r < n ? objects[r] : nullptr;
        if (!o || (o->state & kObjExcludedMask) || !counts(o)) continue;
        RoomShift shift;
        if (!ShiftFromBox(o, box, &shift)) continue;
        auto c = std::find_if(tally.begin(), tally.end(), [&](const Count& k) {
            return k.shift.x == shift.x && k.shift.y == shift.y;
        });
        if (c == tally.end())
            tally.push_back({shift, 1});
        else
            ++c->objects;
    }
    if (tally.empty()) return false;
    RoomShift best;
    int most = 0;
    for (const Count& c : tally) {
        const bool none = c.shift.x == 0 && c.shift.y == 0;
        if (c.objects > most || (c.objects == most && none)) best = c.shift, most = c.objects;
    }
    *out = best;
    return true;
}

// Every rank of the scene, ascending.
struct AllRanks {
    int n;
    struct It {
        int r;
        int operator*() const { return r; }
        It& operator++() {
            ++r;
            return *this;
        }
        bool operator!=(const It& o) const { return r != o.r; }
    };
    It begin() const { return {0}; }
    It end() const { return {n}; }
};

template <typename Counts>
bool MostShared(SCENE* s, const int32_t box[3], Counts counts, RoomShift* out) {
    return MostSharedAmong(s, AllRanks{s->GetObjectNb()}, box, counts, out);
}

template <typename Counts>
bool MostShared(SCENE* s, const std::vector<int32_t>& ranks, const int32_t box[3], Counts counts,
                RoomShift* out) {
    return MostSharedAmong(s, ranks, box, counts, out);
}

} // namespace

RoomShift FindRoomShift(SCENE* s, const int32_t box[3]) {
    RoomShift shift;
    if (!s || !box) return shift;
    // Nothing follows the box (walls drawn by hand, a kitchen's articles): the room stands
    // where it was put, and no object needs looking at.
    if (TallyCountTiedToBox(s) == 0) return shift;
    auto wall = [](const OBJECT* o) { return o->kind == OBJTYPE_WALL; };
    // The walls are the tally's, when it has them: a kitchen's articles are not looked at.
    std::vector<int32_t> walls;
    const bool tallied = TallyRanksOfKind(s, OBJTYPE_WALL, &walls);
    if (tallied ? MostShared(s, walls, box, wall, &shift) : MostShared(s, box, wall, &shift))
        return shift;
    // No wall: the room is where its own pieces (its floor) stand. What stands in the room is
    // not tied to the box, and a piece set into another goes by that one.
    MostShared(
        s, box, [](const OBJECT* o) { return o->parent < 0 && !IsOpening(o); }, &shift);
    return shift;
}

RoomShift FindRoomShift(SCENE* s) {
    if (!s) return RoomShift{};
    const int32_t box[3] = {s->room.x, s->room.y, s->room.z};
    return FindRoomShift(s, box);
}

bool CameraGoesWithRoom(const SCENE* s) {
    return s && (s->options2 & kScenePerspectivePlaced) &&
           !(s->store3D.perspective.flags & kObserverElevation);
}

void CarryCameraBy(SCENE* s, int64_t dx, int64_t dy) {
    if (!CameraGoesWithRoom(s) || (dx == 0 && dy == 0)) return;
    OBSERVER& camera = s->store3D.perspective;
    camera.Move(geom::Clamp32(dx), geom::Clamp32(dy), 0);
    s->store3D.flags |= kStoreProjectionOld;
}

void CarryCameraWithRoom(SCENE* s, RoomShift before) {
    if (!s) return;
    const RoomShift after = FindRoomShift(s);
    CarryCameraBy(s, int64_t(after.x) - before.x, int64_t(after.y) - before.y);
}

std::vector<WallPlace> HandLaidWallPlaces(SCENE* s) {
    return s ? HandLaidWallPlaces(s, FindRoomShift(s)) : std::vector<WallPlace>{};
}

std::vector<WallPlace> HandLaidWallPlaces(SCENE* s, RoomShift shift) {
    std::vector<WallPlace> places;
    if (!s) return places;
    const int32_t box[3] = {s->room.x, s->room.y, s->room.z};
    // The walls are the tally's, when it has them.
    std::vector<int32_t> walls;
    if (!TallyRanksOfKind(s, OBJTYPE_WALL, &walls)) {
        walls.resize(size_t(std::max(s->GetObjectNb(), 0)));
        for (size_t r = 0; r < walls.size(); ++r)
            walls[r] = int32_t(r);
    }
    for (const int32_t r : walls) {
        const OBJECT* o = r < s->GetObjectNb() ? PeekObject(s, r) : nullptr;
        if (!o || o->kind != OBJTYPE_WALL || (o->state & (kObjExcludedMask | kObjDeleted)) ||
            (o->flags2 & (kObj2Absent | kObj2AbsentUnder)))
            continue;
        if (FollowsRoomBox(o, box, shift)) return {};
        places.push_back({o->id, o->pos.x, o->pos.y});
    }
    return places;
}

void CarryCameraWithHandLaidWalls(SCENE* s, const std::vector<WallPlace>& before) {
    if (!s || before.empty()) return;
    int64_t dx = 0, dy = 0;
    for (size_t k = 0; k < before.size(); ++k) {
        const int rank = s->GetObjectRankFromId(before[k].id);
        const OBJECT* o = rank >= 0 ? PeekObject(s, rank) : nullptr;
        if (!o || o->kind != OBJTYPE_WALL) return;
        const int64_t x = int64_t(o->pos.x) - before[k].x, y = int64_t(o->pos.y) - before[k].y;
        if (k == 0)
            dx = x, dy = y;
        else if (x != dx || y != dy)
            return; // a wall moved on its own: the room did not move whole
    }
    CarryCameraBy(s, dx, dy);
}

bool FollowsRoomBox(const OBJECT* o, const int32_t box[3], RoomShift shift) {
    RoomShift own;
    if (!o || !box || !ShiftFromBox(o, box, &own)) return false;
    return (own.x == 0 && own.y == 0) || (own.x == shift.x && own.y == shift.y);
}

} // namespace orvex
