// What the collision treatment and the modules it calls ask of the selection and of what stands
// about it in plan: the selection's objects and marks, their outlines shrunk by a unit, the
// obstacles and walls near a probe, the rings' spans and distances, the moves of the selection,
// and whether a move goes through a wall or leaves an overlap. They stand apart so that the
// push, the snaps, the wall contacts, the housings, the set-in alignment and the islands share
// one reading of the plan; the small ones are inline, being asked in every pass of a drop.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvex::crash {

constexpr uint32_t kHiddenOrExcluded = 0x41A6000;
constexpr double kOneDegree = 0.017453292519943295;

// A list of fixed items that frees itself.
template <class L = LIST> struct ScratchListOf {
    L list;
    explicit ScratchListOf(int itemSize) {
        std::memset(static_cast<void*>(&list), 0, sizeof list);
        list.Create(16, itemSize);
    }
    ~ScratchListOf() { list.Destroy(); }
    ScratchListOf(const ScratchListOf&) = delete;
    ScratchListOf& operator=(const ScratchListOf&) = delete;
    L* Use() { return &list; }
    int Count() const { return list.count; }
    template <class T> const T& At(int i) const { return *static_cast<const T*>(list.UseItem(i)); }
};

using ScratchList = ScratchListOf<LIST>;

inline bool InMask(const OBJECT* o, int mask) {
    return o && (o->state & uint32_t(mask)) != 0;
}

// The objects the contact searches test for a selection: crashable ones, and walls where the
// treatment takes them too.
inline bool CrashableNotWall(const OBJECT* o) {
    return o->IsCrashable() && o->kind != OBJTYPE_WALL;
}

using geom::Clamp32;

inline POINT2D Plan(const POINT3D& p) {
    return POINT2D{p.x, p.y};
}

inline POINT3D At(const POINT2D& p, int32_t z) {
    return POINT3D{p.x, p.y, z, 0};
}

inline double Distance(const POINT2D& a, const POINT2D& b) {
    return a.GetDistanceTo(&b);
}

// The middle of a rectangle, each coordinate (min + max) / 2 toward zero.
inline POINT2D RectCentre(const RECT2D& r) {
    return POINT2D{int32_t((int64_t(r.xmin) + r.xmax) / 2),
                   int32_t((int64_t(r.ymin) + r.ymax) / 2)};
}

// Marks the selection and what depends on it, so that the contact searches skip it.
inline void MarkSelection(SCENE* s, int mask) {
    s->MarkSelectionAndDependants(mask, int(kObjTempMark), 1);
}

inline void ClearMarks(SCENE* s) {
    s->SelectAllObjects(kObjTempMark, 0);
}

// Moves the objects of mask by a plan and vertical shift, without turning them.
inline void Shift(SCENE* s, int mask, int32_t dx, int32_t dy, int32_t dz) {
    if (dx == 0 && dy == 0 && dz == 0) return;
    const POINT3D from{0, 0, 0, 0};
    const POINT3D to{dx, dy, dz, 0};
    orvex::TransformSelection(s, uint32_t(mask), &from, 0, 0, 0, &to, 0, 0, 0);
}

inline void MoveFromTo(SCENE* s, int mask, const POINT3D& from, const POINT3D& to) {
    orvex::TransformSelection(s, uint32_t(mask), &from, 0, 0, 0, &to, 0, 0, 0);
}

// The ranks of the objects of the mask, ascending.
inline std::vector<int32_t> InMaskRanks(const SCENE* s, int mask) {
    return orvex::RanksInMask(s, uint32_t(mask));
}

inline int CountInMask(const SCENE* s, int mask) {
    return int(InMaskRanks(s, mask).size());
}

// The ranks of the selection's objects that meet others: crashable ones other than walls,
// ascending.
std::vector<int32_t> SelectedCrashables(const SCENE* s, int mask);

// Whether an object outside the selection is one that the selection's objects meet: crashable
// and not a wall, not marked with the selection, neither hidden, excluded nor absent.
inline bool IsObstacle(const OBJECT* c, int mask) {
    return !InMask(c, mask) && !(c->state & kObjTempMark) && CrashableNotWall(c) &&
           !(c->state & kHiddenOrExcluded) && !(c->flags2 & (kObj2Absent | kObj2AbsentUnder));
}

// The ranks of the obstacles whose boxes meet `probe`, ascending.
std::vector<int32_t> ObstaclesNear(SCENE* s, int mask, const RECT2D& probe);

// The ranks of the walls, ascending.
std::vector<int32_t> WallRanks(const SCENE* s);

// A ring's bounds grown by a distance on every side: the probe of the objects it can meet.
inline RECT2D GrownRingBounds(const std::vector<POINT2D>& ring, int32_t grow) {
    RECT2D r{};
    r.SetFromPoints(ring.data(), int(ring.size()));
    return RECT2D{Clamp32(int64_t(r.xmin) - grow), Clamp32(int64_t(r.ymin) - grow),
                  Clamp32(int64_t(r.xmax) + grow), Clamp32(int64_t(r.ymax) + grow)};
}

// The ranks, ascending, of the objects whose plan outline's bounds meet the probe, as the
// scene's index finds them whether or not the contact searches read bounds first: the walls a
// test passes over are then the same either way, and so is what the undo step records of those
// it looks at. Every object with other view queries than the production ones (their outlines
// are not the plan store's) or without the index.
std::vector<int32_t> OutlinesNear(SCENE* s, const RECT2D& probe);

// The ranks, ascending, of the walls whose footprint or outline may meet the probe, as the
// scene's index files them (with those past its entries); every wall for a scene without the
// index or with other view queries than the production ones.
std::vector<int32_t> WallsNear(SCENE* s, const RECT2D& probe);

inline bool AllTiles(const SCENE* s, int mask) {
    return s->GetSelectionCommonKind(mask) == OBJTYPE_TILE;
}

// The selection's rectangle in the 3D store whatever camera the scene keeps: the centre of a
// turn in elevation is taken from it, never from a rectangle nothing filled.
bool Selection3DRect(SCENE* s, int mask, RECT2D* out);

// The wall's footprint: p0 its put position, p1 across its thickness, p2, p3 along its length.
inline void WallFootprint(OBJECT* wall, POINT2D* p) {
    POINT3D at{};
    double angle = 0;
    wall->GetPutPos(0, &at, &angle);
    POINT2D::Tab_SetRotatedRect(p, at.x, at.y, wall->ObjectToSceneUnit(wall->size.x),
                                wall->ObjectToSceneUnit(wall->size.y), 0, 0, angle);
}

// A wall that stands in the room: not absent, not hidden or excluded.
inline bool IsStandingWall(const OBJECT* w) {
    return w && w->kind == OBJTYPE_WALL && !(w->flags2 & (kObj2Absent | kObj2AbsentUnder)) &&
           !(w->state & kHiddenOrExcluded);
}

// Where a plan point goes when the selection turns by `turn` about `from` and `from` is then
// carried to `to`, as a transform of the selection moves it.
inline POINT2D Carried(const POINT2D& p, const POINT2D& from, const POINT2D& to, double turn) {
    const double c = std::cos(turn), s = std::sin(turn);
    const double x = double(p.x) - from.x, y = double(p.y) - from.y;
    return POINT2D{Clamp32(std::llround(to.x + x * c - y * s)),
                   Clamp32(std::llround(to.y + x * s + y * c))};
}

// Whether segments ab and cd cross, each strictly between its ends.
inline bool SegmentsCross(const POINT2D& a, const POINT2D& b, const POINT2D& c, const POINT2D& d) {
    auto side = [](const POINT2D& p, const POINT2D& q, const POINT2D& r) {
        const double v =
            (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The outline of an object shrunk by a unit, so that an object flat against another does not
// count as in it; false when it has none.
bool ShrunkOutline(SCENE* s, int rank, std::vector<POINT2D>* out);

inline POINT2D RingMiddle(const std::vector<POINT2D>& ring) {
    RECT2D r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const POINT2D& p : ring)
        r.Extend(&p, 0, 0);
    return RectCentre(r);
}

// The span of a ring's points along a direction (ux, uy): their least and greatest projection
// on it. The ring has points.
inline void RingSpan(const std::vector<POINT2D>& ring, double ux, double uy, double* lo,
                     double* hi) {
    *lo = *hi = ring[0].x * ux + ring[0].y * uy;
    for (const POINT2D& p : ring) {
        const double v = p.x * ux + p.y * uy;
        *lo = std::min(*lo, v);
        *hi = std::max(*hi, v);
    }
}

// Whether a move of the selection (a turn by `turn` about `from`, then `from` carried to `to`)
// would leave one of its objects in a wall, or carry its middle through one: a snap that does so
// puts the object behind the wall, outside the room.
bool MoveGoesThroughWall(SCENE* s, int mask, const POINT2D& from, const POINT2D& to, double turn);

// The distance between two rings in plan: 0 when they meet or one holds the other.
double RingDistance(const std::vector<POINT2D>& a, const std::vector<POINT2D>& b);

// A contact the designer made: an object of the selection and another object standing beside
// it at the same height, within `reach` of each other, and how far apart they stand.
struct MadeContact {
    int32_t own, other;
    double distance;
};

std::vector<MadeContact> ContactsMade(SCENE* s, int mask, double reach);

// Whether a move of the selection (a turn by `turn` about `from`, then `from` carried to `to`)
// takes an object of it away from a neighbour it was released against: the neighbour stood
// nearer than the move reaches, and the move leaves a gap to it that was not there.
bool MoveBreaksContact(SCENE* s, const std::vector<MadeContact>& made, const POINT2D& from,
                       const POINT2D& to, double turn);

// An object of the selection standing in another object at the same height by more than the
// placing's rounding of a unit (its outline shrunk by a unit still meets the other's shrunk by
// a unit: two units in, as a 600 mm appliance dropped into a 598 mm gap): the first such pair,
// by rank. The selection is marked.
bool FindOverlap(SCENE* s, int mask, int32_t* own, int32_t* other);

// A ring's box in a frame turned by an angle: its span along that direction (lo, hi) and across
// it, to the left (near, far).
struct TurnedBox {
    double lo = 0, hi = 0, near = 0, far = 0;
};

TurnedBox BoxAlong(const std::vector<POINT2D>& ring, double angle);

// The area two boxes of one frame share.
double SharedArea(const TurnedBox& a, const TurnedBox& b);

} // namespace orvex::crash
