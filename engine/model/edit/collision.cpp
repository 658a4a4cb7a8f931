// Automatic altitude and collision treatment of the user's selection: what moves and in what
// order. The object-level questions (what lies under an object, what it touches, how far to
// push it) are answered by the contact queries of the scene (object_contacts.cpp).
#include "engine/base/hooks.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/hidden_drops.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/set_in_articles.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/scene/wall_facing.h"
#include "engine/model/scene/object_geometry.h"
#include "platform/user/system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kTakesAutoAltitude = 0x2; // fourth block flags
constexpr uint16_t kStretchesInWidth = 0x40;
constexpr uint16_t kStretchesInHeight = 0x80;
constexpr uint32_t kHiddenOrExcluded = 0x41A6000;
constexpr double kOneDegree = 0.017453292519943295;
constexpr int32_t kBeepMargin = -4; // a collision remains within 4 units
// How far over a unit's top the bottom of an article set into the worktop over it may stand.
constexpr int32_t kOverWorktopReach = 100;
// How far off its wall a unit released square to it still counts as released along it.
constexpr double kAlongWallReach = 50;
// How far a unit released beside or back to back with another slides to line up with it: two
// pixels of a plan framed on a room of a few metres.
constexpr double kLineUpReachMM = 12;
// Doors overlapped by less than this along their front still open.
constexpr double kFrontOverlapMM = 50;
constexpr double kOwnAxisRay = 2000.0;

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

bool InMask(const OBJECT* o, int mask) {
    return o && (o->state & uint32_t(mask)) != 0;
}

// The objects the contact searches test for a selection: crashable ones, and walls where the
// treatment takes them too.
bool CrashableNotWall(const OBJECT* o) {
    return o->IsCrashable() && o->kind != OBJTYPE_WALL;
}

using geom::Clamp32;

POINT2D Plan(const POINT3D& p) {
    return POINT2D{p.x, p.y};
}

POINT3D At(const POINT2D& p, int32_t z) {
    return POINT3D{p.x, p.y, z, 0};
}

double Distance(const POINT2D& a, const POINT2D& b) {
    return a.GetDistanceTo(&b);
}

// The middle of a rectangle, each coordinate (min + max) / 2 toward zero.
POINT2D RectCentre(const RECT2D& r) {
    return POINT2D{int32_t((int64_t(r.xmin) + r.xmax) / 2),
                   int32_t((int64_t(r.ymin) + r.ymax) / 2)};
}

// Marks the selection and what depends on it, so that the contact searches skip it.
void MarkSelection(SCENE* s, int mask) {
    s->MarkSelectionAndDependants(mask, int(kObjTempMark), 1);
}
void ClearMarks(SCENE* s) {
    s->SelectAllObjects(kObjTempMark, 0);
}

// Moves the objects of mask by a plan and vertical shift, without turning them.
void Shift(SCENE* s, int mask, int32_t dx, int32_t dy, int32_t dz) {
    if (dx == 0 && dy == 0 && dz == 0) return;
    const POINT3D from{0, 0, 0, 0};
    const POINT3D to{dx, dy, dz, 0};
    orvex::TransformSelection(s, uint32_t(mask), &from, 0, 0, 0, &to, 0, 0, 0);
}

void MoveFromTo(SCENE* s, int mask, const POINT3D& from, const POINT3D& to) {
    orvex::TransformSelection(s, uint32_t(mask), &from, 0, 0, 0, &to, 0, 0, 0);
}

// The ranks of the objects of the mask, ascending.
std::vector<int32_t> InMaskRanks(const SCENE* s, int mask) {
    return orvex::RanksInMask(s, uint32_t(mask));
}

int CountInMask(const SCENE* s, int mask) {
    return int(InMaskRanks(s, mask).size());
}

// The ranks of the selection's objects that meet others: crashable ones other than walls,
// ascending.
std::vector<int32_t> SelectedCrashables(const SCENE* s, int mask) {
    std::vector<int32_t> out;
    for (const int32_t i : InMaskRanks(s, mask))
        if (const OBJECT* o = orvex::PeekObject(s, i); InMask(o, mask) && CrashableNotWall(o))
            out.push_back(i);
    return out;
}

// Whether an object outside the selection is one that the selection's objects meet: crashable
// and not a wall, not marked with the selection, neither hidden, excluded nor absent.
bool IsObstacle(const OBJECT* c, int mask) {
    return !InMask(c, mask) && !(c->state & kObjTempMark) && CrashableNotWall(c) &&
           !(c->state & kHiddenOrExcluded) && !(c->flags2 & (kObj2Absent | kObj2AbsentUnder));
}

// The ranks of the obstacles whose boxes meet `probe`, ascending.
std::vector<int32_t> ObstaclesNear(SCENE* s, int mask, const RECT2D& probe) {
    std::vector<int32_t> out;
    for (const int32_t j : orvex::ContactSearchRanks(s, probe))
        if (IsObstacle(orvex::PeekObject(s, j), mask)) out.push_back(j);
    return out;
}

// The ranks of the walls, ascending.
std::vector<int32_t> WallRanks(const SCENE* s) {
    std::vector<int32_t> walls;
    if (orvex::TallyRanksOfKind(s, OBJTYPE_WALL, &walls)) return walls;
    for (int w = 0; w < s->GetObjectNb(); ++w)
        if (orvex::PeekObject(s, w)->kind == OBJTYPE_WALL) walls.push_back(w);
    return walls;
}

// A ring's bounds grown by a distance on every side: the probe of the objects it can meet.
RECT2D GrownRingBounds(const std::vector<POINT2D>& ring, int32_t grow) {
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
std::vector<int32_t> OutlinesNear(SCENE* s, const RECT2D& probe) {
    std::vector<int32_t> ranks;
    const int n = s->GetObjectNb();
    if (&ViewQueries() == &ProductionViewQueries() && orvex::PlanBoundsMeeting(s, probe, &ranks)) {
        while (!ranks.empty() && ranks.back() >= n)
            ranks.pop_back();
        return ranks;
    }
    ranks.resize(size_t(std::max(n, 0)));
    for (size_t r = 0; r < ranks.size(); ++r)
        ranks[r] = int32_t(r);
    return ranks;
}

// The ranks, ascending, of the walls whose footprint or outline may meet the probe, as the
// scene's index files them (with those past its entries); every wall for a scene without the
// index or with other view queries than the production ones.
std::vector<int32_t> WallsNear(SCENE* s, const RECT2D& probe) {
    std::vector<int32_t> ranks;
    const int n = s->GetObjectNb();
    if (&ViewQueries() != &ProductionViewQueries() || !orvex::PlanBoundsMayMeet(s, probe, &ranks))
        return WallRanks(s);
    while (!ranks.empty() && ranks.back() >= n)
        ranks.pop_back();
    for (int r = std::max(s->store2D.GetEntryNb(), 0); r < n; ++r)
        ranks.push_back(r);
    std::vector<int32_t> walls;
    for (const int32_t r : ranks)
        if (orvex::PeekObject(s, r)->kind == OBJTYPE_WALL) walls.push_back(r);
    return walls;
}

bool AllTiles(const SCENE* s, int mask) {
    return s->GetSelectionCommonKind(mask) == OBJTYPE_TILE;
}

// The selection's rectangle in the 3D store whatever camera the scene keeps: the centre of a
// turn in elevation is taken from it, never from a rectangle nothing filled.
bool Selection3DRect(SCENE* s, int mask, RECT2D* out) {
    ClearMarks(s);
    s->MarkSelectionKeepingDependants(mask, int(kObjTempMark), int(kObjCatalogued));
    const int n = s->GetMaskRect2D(int(kObjTempMark), out, 1);
    ClearMarks(s);
    return n > 0;
}

// The wall's footprint: p0 its put position, p1 across its thickness, p2, p3 along its length.
void WallFootprint(OBJECT* wall, POINT2D* p) {
    POINT3D at{};
    double angle = 0;
    wall->GetPutPos(0, &at, &angle);
    POINT2D::Tab_SetRotatedRect(p, at.x, at.y, wall->ObjectToSceneUnit(wall->size.x),
                                wall->ObjectToSceneUnit(wall->size.y), 0, 0, angle);
}

// A wall that stands in the room: not absent, not hidden or excluded.
bool IsStandingWall(const OBJECT* w) {
    return w && w->kind == OBJTYPE_WALL && !(w->flags2 & (kObj2Absent | kObj2AbsentUnder)) &&
           !(w->state & kHiddenOrExcluded);
}

// Where a plan point goes when the selection turns by `turn` about `from` and `from` is then
// carried to `to`, as a transform of the selection moves it.
POINT2D Carried(const POINT2D& p, const POINT2D& from, const POINT2D& to, double turn) {
    const double c = std::cos(turn), s = std::sin(turn);
    const double x = double(p.x) - from.x, y = double(p.y) - from.y;
    return POINT2D{Clamp32(std::llround(to.x + x * c - y * s)),
                   Clamp32(std::llround(to.y + x * s + y * c))};
}

// Whether segments ab and cd cross, each strictly between its ends.
bool SegmentsCross(const POINT2D& a, const POINT2D& b, const POINT2D& c, const POINT2D& d) {
    auto side = [](const POINT2D& p, const POINT2D& q, const POINT2D& r) {
        const double v = (double(q.x) - p.x) * (double(r.y) - p.y) -
                         (double(q.y) - p.y) * (double(r.x) - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The outline of an object shrunk by a unit, so that an object flat against another does not
// count as in it; false when it has none.
bool ShrunkOutline(SCENE* s, int rank, std::vector<POINT2D>* out) {
    ScratchList outline(int(sizeof(POINT2D)));
    out->clear();
    if (!orvex::GetObjectPlanOutline(s, rank, -1, 1, outline.Use()) || outline.Count() < 3)
        return false;
    for (int k = 0; k < outline.Count(); ++k)
        out->push_back(outline.At<POINT2D>(k));
    return true;
}

POINT2D RingMiddle(const std::vector<POINT2D>& ring) {
    RECT2D r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const POINT2D& p : ring)
        r.Extend(&p, 0, 0);
    return RectCentre(r);
}

// The span of a ring's points along a direction (ux, uy): their least and greatest projection
// on it. The ring has points.
void RingSpan(const std::vector<POINT2D>& ring, double ux, double uy, double* lo, double* hi) {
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
bool MoveGoesThroughWall(SCENE* s, int mask, const POINT2D& from, const POINT2D& to, double turn) {
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        const POINT2D before = RingMiddle(ring);
        for (POINT2D& p : ring)
            p = Carried(p, from, to, turn);
        const POINT2D after = Carried(before, from, to, turn);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // Only the walls whose outline's bounds meet the carried ring can hold it: the others'
        // outlines are not read.
        const std::vector<int32_t> near = OutlinesNear(s, GrownRingBounds(ring, 1));
        // A wall whose centreline the middle's path crosses has its footprint about the path:
        // the walls about the ring and the path are all that can answer.
        std::vector<POINT2D> swept = ring;
        swept.push_back(before);
        swept.push_back(after);
        auto next = near.begin();
        for (const int32_t w : WallsNear(s, GrownRingBounds(swept, 1))) {
            OBJECT* wall = orvex::PeekObject(s, w);
            if (!IsStandingWall(wall) || InMask(wall, mask)) continue;
            next = std::lower_bound(next, near.end(), w);
            if (next != near.end() && *next == w &&
                orvex::IsObjectInOutlineAndHeight(s, w, ring.data(), int(ring.size()), top, bottom))
                return true;
            POINT2D f[4];
            WallFootprint(wall, f);
            const POINT2D start{f[0].x / 2 + f[1].x / 2, f[0].y / 2 + f[1].y / 2};
            const POINT2D end{f[2].x / 2 + f[3].x / 2, f[2].y / 2 + f[3].y / 2};
            if (SegmentsCross(before, after, start, end)) return true;
        }
    }
    return false;
}

// The distance between two rings in plan: 0 when they meet or one holds the other.
double RingDistance(const std::vector<POINT2D>& a, const std::vector<POINT2D>& b) {
    auto segment = [](const POINT2D& p, const POINT2D& q, const POINT2D& r) {
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((double(r.x) - p.x) * dx + (double(r.y) - p.y) * dy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x + t * dx - r.x, p.y + t * dy - r.y);
    };
    if (a.size() < 3 || b.size() < 3) return HUGE_VAL;
    if (geom::RingHolds(a, b[0]) || geom::RingHolds(b, a[0])) return 0;
    double best = HUGE_VAL;
    for (size_t i = 0; i < a.size(); ++i) {
        const POINT2D& p = a[i];
        const POINT2D& q = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
            const POINT2D& r = b[j];
            const POINT2D& t = b[(j + 1) % b.size()];
            if (SegmentsCross(p, q, r, t)) return 0;
            best = std::min({best, segment(p, q, r), segment(r, t, p)});
        }
    }
    return best;
}

// A contact the designer made: an object of the selection and another object standing beside
// it at the same height, within `reach` of each other, and how far apart they stand.
struct MadeContact {
    int32_t own, other;
    double distance;
};

std::vector<MadeContact> ContactsMade(SCENE* s, int mask, double reach) {
    std::vector<MadeContact> made;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        const RECT2D probe = GrownRingBounds(ring, Clamp32(std::llround(reach) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(j, &t, &b);
            if (!(b < top && t > bottom)) continue;
            std::vector<POINT2D> other;
            if (!ShrunkOutline(s, j, &other)) continue;
            const double d = RingDistance(ring, other);
            if (d <= reach) made.push_back({i, j, d});
        }
    }
    return made;
}

// Whether a move of the selection (a turn by `turn` about `from`, then `from` carried to `to`)
// takes an object of it away from a neighbour it was released against: the neighbour stood
// nearer than the move reaches, and the move leaves a gap to it that was not there.
bool MoveBreaksContact(SCENE* s, const std::vector<MadeContact>& made, const POINT2D& from,
                       const POINT2D& to, double turn) {
    const double reach = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
    for (const MadeContact& c : made) {
        if (c.distance >= reach) continue;
        std::vector<POINT2D> ring, other;
        if (!ShrunkOutline(s, c.own, &ring) || !ShrunkOutline(s, c.other, &other)) continue;
        for (POINT2D& p : ring)
            p = Carried(p, from, to, turn);
        if (RingDistance(ring, other) > std::max(c.distance, 1.0) + 0.5) return true;
    }
    return false;
}

// An object of the selection standing in another object at the same height by more than the
// placing's rounding of a unit (its outline shrunk by a unit still meets the other's shrunk by
// a unit: two units in, as a 600 mm appliance dropped into a 598 mm gap): the first such pair,
// by rank. The selection is marked.
bool FindOverlap(SCENE* s, int mask, int32_t* own, int32_t* other) {
    constexpr int32_t kRounding = 2;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        const RECT2D probe = GrownRingBounds(ring, 2);
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(j, &t, &b);
            if (!(b < top - kRounding && t > bottom + kRounding)) continue;
            // The other's outline shrunk by a unit too: still met, the two overlap.
            ScratchList outline(int(sizeof(POINT2D)));
            if (!orvex::GetObjectPlanOutline(s, j, -1, 1, outline.Use()) ||
                outline.Count() < 3)
                continue;
            std::vector<POINT2D> inner;
            for (int k = 0; k < outline.Count(); ++k)
                inner.push_back(outline.At<POINT2D>(k));
            if (RingDistance(ring, inner) > 0) continue;
            // Housed in the other (an appliance in the column made for it), or housing it: a
            // place of its own, not an overlap.
            std::vector<POINT2D> theirs;
            if (ShrunkOutline(s, j, &theirs)) {
                auto within = [](const std::vector<POINT2D>& in, const std::vector<POINT2D>& out) {
                    for (const POINT2D& p : in)
                        if (!geom::RingHolds(out, p) && RingDistance({p, p, p}, out) > 2)
                            return false;
                    return true;
                };
                if ((bottom >= b && top <= t && within(ring, theirs)) ||
                    (b >= bottom && t <= top && within(theirs, ring)))
                    continue;
            }
            *own = i;
            *other = j;
            return true;
        }
    }
    return false;
}

// The designer is told, in a warning naming two objects by their references, what stands
// where: `format` takes the two references in turn.
void TellAboutPair(SCENE* s, const char* format, int32_t own, int32_t other) {
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    s->UseObject(own)->GetField(OBJINFO_REF, a, int(sizeof a));
    s->UseObject(other)->GetField(OBJINFO_REF, b, int(sizeof b));
    char text[2 * kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text, format, a, b);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// The designer is told which object stands in which.
void TellOverlap(SCENE* s, int32_t own, int32_t other) {
    TellAboutPair(s,
                  "%s chevauche %s : la place manque pour le mettre là. Il est laissé où il "
                  "a été déposé : déplacez-le ou choisissez une largeur plus petite.",
                  own, other);
}

int WallBehind(SCENE* s, int mask, int rank, double reach);

// What a unit's doors are looked for against: another unit's front or back (the two parallel),
// or another unit's side (the two square), the unit's own back standing off every wall.
enum class DoorsAgainst { kFrontOrBack, kSide };

// A standing unit of the selection whose doors face another standing unit across no more than
// `reach`, overlapping it along by more than `overlap`: its doors cannot open. Against a front
// or back, the worktops laid on the two would meet over the gap; against a side (a unit
// released square to a run, its front on the run's end unit), the run's worktop covers the
// unit only in part. A blind corner's unit stands so with its back on its wall, as laid on
// purpose: a unit with a wall behind it is not looked at for sides. The first such pair, by
// rank. The selection is marked.
bool FindFrontAgainstUnit(SCENE* s, int mask, double reach, double overlap, int32_t* own,
                          int32_t* other, DoorsAgainst against = DoorsAgainst::kFrontOrBack) {
    const bool sides = against == DoorsAgainst::kSide;
    constexpr double kParallel = 0.999;
    constexpr int32_t kRounding = 2;
    // The way a unit faces: unturned, its front looks along +y; reversed, the other way.
    auto facing = [](const OBJECT* o, double* nx, double* ny) {
        const double sign = (o->state & kObjReversed) ? -1.0 : 1.0;
        *nx = -std::sin(o->angle) * sign;
        *ny = std::cos(o->angle) * sign;
        return true;
    };
    for (const int32_t i : SelectedCrashables(s, mask)) {
        const OBJECT* o = orvex::PeekObject(s, i);
        if (o->kind != OBJTYPE_STANDARD || o->altitudeType != ALTITUDETYPE_ON) continue;
        double nx = 0, ny = 0;
        std::vector<POINT2D> ring;
        if (!facing(o, &nx, &ny) || !ShrunkOutline(s, i, &ring)) continue;
        double back = 0, front = 0, a0 = 0, a1 = 0;
        RingSpan(ring, nx, ny, &back, &front);
        RingSpan(ring, -ny, nx, &a0, &a1);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        const RECT2D probe = GrownRingBounds(ring, Clamp32(std::llround(reach) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            const OBJECT* c = orvex::PeekObject(s, j);
            if (c->kind != OBJTYPE_STANDARD || c->altitudeType != ALTITUDETYPE_ON) continue;
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(j, &t, &b);
            if (!(b < top - kRounding && t > bottom + kRounding)) continue;
            double mx = 0, my = 0;
            std::vector<POINT2D> theirs;
            if (!facing(c, &mx, &my) || !ShrunkOutline(s, j, &theirs)) continue;
            // Its front turned towards this front, or its back (it faces the same way); a side
            // against this front is a corner's blind end, as laid on purpose.
            const double turn = mx * nx + my * ny;
            if (sides ? std::fabs(turn) > 1 - kParallel : std::fabs(turn) < kParallel) continue;
            double near = 0, far = 0, b0 = 0, b1 = 0;
            RingSpan(theirs, nx, ny, &near, &far);
            RingSpan(theirs, -ny, nx, &b0, &b1);
            const double gap = near - front;
            if (gap < -kRounding || gap > reach) continue;
            if (std::min(a1, b1) - std::max(a0, b0) <= overlap) continue;
            // Looked for only now: most drops face no unit's side.
            if (sides && WallBehind(s, mask, i, kAlongWallReach) >= 0) break;
            *own = i;
            *other = j;
            return true;
        }
    }
    return false;
}

// The designer is told which unit stands with its doors against which.
void TellFrontAgainstUnit(SCENE* s, int32_t own, int32_t other) {
    TellAboutPair(s,
                  "%s a sa façade contre %s : ses portes ne peuvent pas s'ouvrir et les plans "
                  "de travail des deux se chevaucheraient. Écartez-les ou tournez-le.",
                  own, other);
}

// The designer is told that a unit stands with its doors on another unit's side: left there,
// its doors cannot open and the worktop along the other's run leaves part of its top bare.
void TellFrontAgainstSide(SCENE* s, int32_t own, int32_t other) {
    TellAboutPair(s,
                  "%s a sa façade contre le côté de %s : ses portes ne peuvent pas s'ouvrir et "
                  "le plan de travail ne le couvrira pas en entier. Écartez-le ou tournez-le.",
                  own, other);
}

// The middle of an object's footprint in plan: where it stands, whichever way it was turned
// (its put position is a corner, which a turn carries far).
POINT2D FootprintMiddle(SCENE* s, int32_t rank) {
    POINT2D f[4];
    s->UseObject(rank)->GetFootprint2D(f);
    return {int32_t(std::lround((double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4)),
            int32_t(std::lround((double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4))};
}

// Whether the pushes turned the object at rank from `angle` or moved its middle in plan further
// than `reach` from `released`.
bool MovedOrTurned(SCENE* s, int32_t rank, const POINT2D& released, double angle, double reach) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    return std::fabs(std::remainder(o->angle - angle, 2 * M_PI)) > 1e-3 ||
           Distance(FootprintMiddle(s, rank), released) > reach;
}

// The designer is told that a unit released with its doors on another unit's side was turned
// onto the wall it touched, and how far it went.
void TellTurnedOffSide(SCENE* s, int32_t own, int32_t other, const POINT2D& released,
                       double releasedAngle) {
    const OBJECT* o = orvex::PeekObject(s, own);
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    s->UseObject(own)->GetField(OBJINFO_REF, a, int(sizeof a));
    s->UseObject(other)->GetField(OBJINFO_REF, b, int(sizeof b));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    const long moved = std::lround(Distance(FootprintMiddle(s, own), released) * factor);
    const long turned =
        std::lround(std::fabs(std::remainder(o->angle - releasedAngle, 2 * M_PI)) * 180 / M_PI);
    char text[2 * kObjectFieldTextSize + 300];
    if (turned > 0)
        std::snprintf(text, sizeof text,
                      "%s avait sa façade contre le côté de %s, où ses portes ne pouvaient pas "
                      "s'ouvrir. Il a été tourné de %ld° et mis contre le mur qu'il touchait, son "
                      "milieu déplacé de %ld mm.",
                      a, b, turned, moved);
    else
        std::snprintf(text, sizeof text,
                      "%s avait sa façade contre le côté de %s, où ses portes ne pouvaient pas "
                      "s'ouvrir. Son milieu a été déplacé de %ld mm.",
                      a, b, moved);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// The designer is told where an object released along a wall went when the pushes found no
// room for it there.
void TellPutOffWall(SCENE* s, int32_t rank, const POINT3D& released) {
    OBJECT* o = s->UseObject(rank);
    char a[kObjectFieldTextSize] = "";
    o->GetField(OBJINFO_REF, a, int(sizeof a));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    const long moved = std::lround(
        std::hypot(double(o->pos.x) - released.x, double(o->pos.y) - released.y) * factor);
    char text[kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text,
                  "%s : la place manque contre le mur où il a été déposé. Il a été "
                  "déplacé de %ld mm et ne touche plus le mur. Faites-lui de la place ou "
                  "choisissez une largeur plus petite.",
                  a, moved);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// The span of the selection's crashable objects along a direction (ux, uy); false when none
// has an outline.
bool SelectionSpan(SCENE* s, int mask, double ux, double uy, double* lo, double* hi) {
    bool any = false;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        double a = 0, b = 0;
        RingSpan(ring, ux, uy, &a, &b);
        if (!any || a < *lo) *lo = a;
        if (!any || b > *hi) *hi = b;
        any = true;
    }
    return any;
}

// The selection's lane along a wall: its span along the wall (lo, hi) and, as spans along it,
// what stands across that lane at its height (the other objects and, with `walls`, the walls
// other than the one it stands on) and reaches within `reach` of the selection's span (any
// distance when infinite). False when the selection has no outline.
struct Lane {
    double ux = 0, uy = 0;
    double lo = 0, hi = 0;
    std::vector<std::pair<double, double>> spans;
};

bool LaneAlongWall(SCENE* s, int mask, int wall, bool walls, double reach, Lane* lane) {
    OBJECT* w = s->UseObject(wall);
    if (!w) return false;
    POINT3D at{};
    double angle = 0;
    w->GetPutPos(0, &at, &angle);
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double nx = -uy, ny = ux;
    double lo = 0, hi = 0, across0 = 0, across1 = 0;
    if (!SelectionSpan(s, mask, ux, uy, &lo, &hi) ||
        !SelectionSpan(s, mask, nx, ny, &across0, &across1))
        return false;
    // Its whole length, the outlines having been shrunk by a unit.
    lane->ux = ux;
    lane->uy = uy;
    lane->lo = lo - 1;
    lane->hi = hi + 1;
    lane->spans.clear();
    int32_t top = INT32_MIN, bottom = INT32_MAX;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        int32_t t = 0, b = 0;
        s->GetObjectTopBottom(i, &t, &b);
        top = std::max(top, t);
        bottom = std::min(bottom, b);
    }
    // Only what stands across the lane within reach is looked at.
    for (const int32_t j :
         orvex::ContactSearchRanksInStrip(s, ux, uy, lo - reach, hi + reach, across0, across1)) {
        OBJECT* c = orvex::PeekObject(s, j);
        if (j == wall) continue;
        if (c->kind == OBJTYPE_WALL) {
            if (InMask(c, mask) || (c->state & kObjTempMark) || !walls || !IsStandingWall(c))
                continue;
        } else if (!IsObstacle(c, mask)) {
            continue;
        }
        int32_t t = 0, b = 0;
        s->GetObjectTopBottom(j, &t, &b);
        if (!(b < top && t > bottom)) continue;
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, j, &ring)) continue;
        double a0 = 0, a1 = 0, c0 = 0, c1 = 0;
        RingSpan(ring, ux, uy, &a0, &a1);
        RingSpan(ring, nx, ny, &c0, &c1);
        if (c1 <= across0 || c0 >= across1) continue;
        lane->spans.emplace_back(a0 - 1, a1 + 1);
    }
    return true;
}

// Put against a wall, the selection still overlaps objects that stand along it: it slides
// along the wall, the shorter way that frees it without going into a wall, its side flat
// against the neighbour it leaves. False when no such way was found.
bool SlideAlongWallOutOfObjects(SCENE* s, int mask, int wall) {
    Lane lane;
    if (!LaneAlongWall(s, mask, wall, false, HUGE_VAL, &lane)) return false;
    const auto& spans = lane.spans;
    const double lo = lane.lo, hi = lane.hi, ux = lane.ux, uy = lane.uy;
    auto overlapping = [&](double shift) -> const std::pair<double, double>* {
        for (const auto& span : spans)
            if (span.first < hi + shift && span.second > lo + shift) return &span;
        return nullptr;
    };
    if (!overlapping(0)) return false;
    bool found = false;
    double best = 0;
    for (int sense : {1, -1}) {
        double shift = 0;
        for (size_t step = 0; step <= spans.size(); ++step) {
            const auto* span = overlapping(shift);
            if (!span) break;
            shift = sense > 0 ? span->second - lo : span->first - hi;
        }
        if (overlapping(shift)) continue;
        const POINT2D to{Clamp32(std::llround(shift * ux)), Clamp32(std::llround(shift * uy))};
        if (MoveGoesThroughWall(s, mask, POINT2D{0, 0}, to, 0)) continue;
        if (!found || std::fabs(shift) < std::fabs(best)) {
            best = shift;
            found = true;
        }
    }
    if (!found) return false;
    Shift(s, mask, Clamp32(std::llround(best * ux)), Clamp32(std::llround(best * uy)), 0);
    return true;
}

// Flat against a wall and released a little short of a neighbour or of a side wall along it,
// the selection slides along the wall to meet the nearer of them when it lies within `reach`:
// a hand's drop leaves no sliver between units, nor between a unit and a corner.
void CloseGapAlongWall(SCENE* s, int mask, int wall, int32_t reach) {
    Lane lane;
    // What lies further than the reach along the wall is passed over below.
    if (reach <= 0 || !LaneAlongWall(s, mask, wall, true, reach + 2.0, &lane)) return;
    bool found = false;
    double best = 0;
    for (const auto& span : lane.spans) {
        // Clear of the selection on one side: the gap to it, signed along the wall.
        double shift = 0;
        if (span.first >= lane.hi - 0.5)
            shift = span.first - lane.hi;
        else if (span.second <= lane.lo + 0.5)
            shift = span.second - lane.lo;
        else
            return; // still in something: not a gap to close
        if (std::fabs(shift) > reach) continue;
        if (!found || std::fabs(shift) < std::fabs(best)) {
            best = shift;
            found = true;
        }
    }
    if (!found || std::fabs(best) < 0.5) return;
    const POINT2D to{Clamp32(std::llround(best * lane.ux)), Clamp32(std::llround(best * lane.uy))};
    if (MoveGoesThroughWall(s, mask, POINT2D{0, 0}, to, 0)) return;
    Shift(s, mask, to.x, to.y, 0);
}

// Released on an elevation a little above or below a unit it stands beside at that height (the
// drop lands on a pixel), the selection meets that unit's height when it lies within `reach`:
// its top level with the neighbour's, or its bottom, whichever is nearer, so that units lined
// up by hand line up exactly. A move that would leave it standing in something, or take it
// through the floor or the ceiling, is not made. The selection is marked.
void LevelWithNeighbour(SCENE* s, int mask, int32_t reach) {
    if (reach <= 0) return;
    int32_t highest = INT32_MIN, lowest = INT32_MAX;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        highest = std::max(highest, top);
        lowest = std::min(lowest, bottom);
    }
    auto withinRoom = [&](int64_t dz) {
        return !(lowest >= 0 && lowest + dz < 0) &&
               !(highest <= s->wallHeight && highest + dz > s->wallHeight);
    };
    bool found = false;
    int32_t best = 0;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        const RECT2D probe = GrownRingBounds(ring, 4);
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(j, &t, &b);
            if (!(b < top && t > bottom)) continue;
            // Beside it: the two outlines, each shrunk by a unit, meet or are flush.
            std::vector<POINT2D> other;
            if (!ShrunkOutline(s, j, &other) || RingDistance(ring, other) > 2.5) continue;
            for (const int64_t dz : {int64_t(t) - top, int64_t(b) - bottom}) {
                if (dz == 0 || std::llabs(dz) > reach || !withinRoom(dz)) continue;
                if (!found || std::llabs(dz) < std::llabs(int64_t(best))) {
                    best = int32_t(dz);
                    found = true;
                }
            }
        }
    }
    if (!found) return;
    int32_t own = -1, other = -1;
    const bool overlapped = FindOverlap(s, mask, &own, &other);
    Shift(s, mask, 0, 0, best);
    if (!overlapped && FindOverlap(s, mask, &own, &other)) Shift(s, mask, 0, 0, -best);
}

// The standing wall outside the selection that faces the elevation's camera (either way, within
// a degree) and that the selection's objects stand against in plan (within `reach`), the
// nearest; -1 when none. The selection is marked.
int WallFacedInElevation(SCENE* s, int mask, double reach) {
    const double view = s->store3D.elevation.ElevationGetAngle();
    std::vector<std::vector<POINT2D>> rings;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (ShrunkOutline(s, i, &ring)) rings.push_back(std::move(ring));
    }
    int best = -1;
    double bestDistance = reach;
    for (const int32_t w : WallRanks(s)) {
        OBJECT* wall = orvex::PeekObject(s, w);
        if (!IsStandingWall(wall) || InMask(wall, mask)) continue;
        double turn =
            std::fmod(std::fabs(geom::NormalizeAngle(wall->angle) - geom::NormalizeAngle(view)), M_PI);
        if (turn > M_PI / 2) turn = M_PI - turn;
        if (turn > kOneDegree) continue;
        POINT2D f[4];
        WallFootprint(wall, f);
        const std::vector<POINT2D> footprint(f, f + 4);
        for (const std::vector<POINT2D>& ring : rings) {
            const double d = RingDistance(ring, footprint);
            if (d <= bestDistance) {
                best = w;
                bestDistance = d;
            }
        }
    }
    return best;
}

// A ring's box in a frame turned by an angle: its span along that direction (lo, hi) and across
// it, to the left (near, far).
struct TurnedBox {
    double lo = 0, hi = 0, near = 0, far = 0;
};

bool IsSetInArticle(const OBJECT* o);

// How far an article set into a unit may be turned from it and still be taken for set into it:
// the plan turns a dropped article by eighths of a turn, so that on a wall at any angle the
// nearest of its turns lies within half an eighth of the unit's.
constexpr double kSetInTurn = M_PI / 8 + 1e-9;

// An object's footprint as its put position, angle and sizes make it, before its corners are
// rounded to whole units: its middle, its width and depth, its angle.
struct ExactFootprint {
    double mx = 0, my = 0, width = 0, depth = 0, angle = 0;
};

ExactFootprint ExactFootprintOf(OBJECT* o) {
    POINT3D p{};
    double a = 0;
    o->GetPutPos(0, &p, &a);
    ExactFootprint f;
    f.width = o->ObjectToSceneUnit(o->size.x);
    f.depth = o->ObjectToSceneUnit(o->size.y);
    f.angle = a;
    const double c = std::cos(a), s = std::sin(a);
    f.mx = p.x + (c * f.width - s * f.depth) / 2;
    f.my = p.y + (s * f.width + c * f.depth) / 2;
    return f;
}

// A footprint turned to `angle` about its middle, seen in the frame of that angle: its span
// along it (lo, hi) and across it (near, far).
TurnedBox ExactBoxAlong(const ExactFootprint& f, double angle) {
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double along = f.mx * ux + f.my * uy, across = -f.mx * uy + f.my * ux;
    TurnedBox b;
    b.lo = along - f.width / 2;
    b.hi = along + f.width / 2;
    b.near = across - f.depth / 2;
    b.far = across + f.depth / 2;
    return b;
}

// The whole-unit move nearest to `shift` along (ux, uy) that leaves the box `a` (in the frame of
// (ux, uy)) poking out of `h` the least: positions are whole units, so that on a wall at an angle
// the move rounded each way would leave the article a part of a unit past its unit's side.
POINT2D WholeMoveWithin(const TurnedBox& a, const TurnedBox& h, double shift, double ux,
                        double uy) {
    const double tx = shift * ux, ty = shift * uy;
    const int64_t rx = std::llround(tx), ry = std::llround(ty);
    POINT2D best{Clamp32(rx), Clamp32(ry)};
    double bestOut = HUGE_VAL, bestOff = HUGE_VAL;
    for (int64_t dx = rx - 1; dx <= rx + 1; ++dx)
        for (int64_t dy = ry - 1; dy <= ry + 1; ++dy) {
            const double along = double(dx) * ux + double(dy) * uy;
            const double across = -double(dx) * uy + double(dy) * ux;
            const double out =
                std::max(0.0, h.lo - (a.lo + along)) + std::max(0.0, a.hi + along - h.hi) +
                std::max(0.0, h.near - (a.near + across)) + std::max(0.0, a.far + across - h.far);
            const double off = std::hypot(double(dx) - tx, double(dy) - ty);
            if (out < bestOut - 1e-9 || (out < bestOut + 1e-9 && off < bestOff)) {
                best = POINT2D{Clamp32(dx), Clamp32(dy)};
                bestOut = out;
                bestOff = off;
            }
        }
    return best;
}

// An article set into the top of another (a hob or a sink into its base unit) released a
// little beside it: the selection slides along the host's width to stand within it when it
// pokes out of it by no more than `reach`. A set-in article released turned a little from its
// unit (the plan's eighths of a turn against a wall at another angle) is turned as the unit
// first. The footprints are measured as the objects' positions and sizes make them: rounded to
// whole units, a hob as wide as its unit on a wall at 45 degrees would seem wider than it.
void AlignWithinHost(SCENE* s, int mask, int32_t reach) {
    for (const int32_t i : InMaskRanks(s, mask)) {
        OBJECT* o = orvex::PeekObject(s, i);
        // Such an article is often kept out of the collisions by its block: any catalogued
        // article but an opening.
        if (!InMask(o, mask) || !(o->state & kObjCatalogued) || o->kind == OBJTYPE_WALL ||
            (o->kind >= OBJTYPE_DOOR && o->kind <= OBJTYPE_RECESS))
            continue;
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        const ExactFootprint own = ExactFootprintOf(o);
        const double turnable = IsSetInArticle(o) ? kSetInTurn : 1e-6;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // A host it can slide into within reach lies across the article's rectangle grown by
        // the reach (and the unit its outline was shrunk by): the others are not looked at.
        const RECT2D probe = GrownRingBounds(ring, Clamp32(int64_t(std::max(reach, 0)) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            OBJECT* h = orvex::PeekObject(s, j);
            const double turn = std::remainder(h->angle - o->angle, 2 * M_PI);
            if (std::fabs(turn) > turnable) continue;
            int32_t hTop = 0, hBottom = 0;
            s->GetObjectTopBottom(j, &hTop, &hBottom);
            // Set into its top: standing across the host's top, over its body; or, kept out
            // of the collisions, resting on the worktop laid over it (a thick worktop lifts a
            // hob's bottom over the unit's top).
            if (!(top > hTop && bottom > hBottom &&
                  (bottom < hTop || (IsSetInArticle(o) && bottom < hTop + kOverWorktopReach))))
                continue;
            const double angle = h->angle;
            const TurnedBox host = ExactBoxAlong(ExactFootprintOf(h), angle);
            // Turned as the host about its middle, where the article would stand.
            TurnedBox a = ExactBoxAlong(own, angle);
            // A unit of rounding either way across: its position is whole units.
            if (a.near < host.near - 1 || a.far > host.far + 1 ||
                a.hi - a.lo > host.hi - host.lo + 1e-6)
                continue;
            const bool turned = std::fabs(turn) > 1e-6;
            double shift = 0;
            if (a.lo < host.lo) shift = host.lo - a.lo;
            if (a.hi > host.hi) shift = host.hi - a.hi;
            if ((shift == 0 && !turned) || std::fabs(shift) > reach) continue;
            if (turned) {
                const POINT3D pivot{Clamp32(std::llround(own.mx)), Clamp32(std::llround(own.my)), 0,
                                    0};
                orvex::TransformSelection(s, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, angle,
                                          0, 0);
                o = orvex::PeekObject(s, i);
                a = ExactBoxAlong(ExactFootprintOf(o), angle);
                shift = a.lo < host.lo ? host.lo - a.lo : a.hi > host.hi ? host.hi - a.hi : 0;
            }
            const POINT2D move = WholeMoveWithin(a, host, shift, std::cos(angle), std::sin(angle));
            Shift(s, mask, move.x, move.y, 0);
            return;
        }
        return;
    }
}

// An article set into the top of another (a hob, a sink), as its catalogue describes it.
bool IsSetInArticle(const OBJECT* o) {
    return orvex::IsSetIntoWorktop(o);
}

TurnedBox BoxAlong(const std::vector<POINT2D>& ring, double angle) {
    const double ux = std::cos(angle), uy = std::sin(angle);
    TurnedBox b;
    RingSpan(ring, ux, uy, &b.lo, &b.hi);
    RingSpan(ring, -uy, ux, &b.near, &b.far);
    return b;
}

// The area two boxes of one frame share.
double SharedArea(const TurnedBox& a, const TurnedBox& b) {
    return std::max(0.0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo)) *
           std::max(0.0, std::min(a.far, b.far) - std::max(a.near, b.near));
}

// The standing wall outside the selection that a ring lies in deepest at that height (the
// larger overlap of the ring's box in the wall's frame with the wall); -1 when it lies in none.
int DeepestWall(SCENE* s, int mask, const std::vector<POINT2D>& ring, int32_t top, int32_t bottom) {
    int best = -1;
    double bestArea = 0;
    if (ring.empty()) return best;
    // The ring lies in a wall only where their outlines meet: the walls among the objects whose
    // outline's bounds meet the ring's, in rank order.
    for (const int32_t w : OutlinesNear(s, GrownRingBounds(ring, 1))) {
        if (orvex::PeekObject(s, w)->kind != OBJTYPE_WALL) continue;
        OBJECT* wall = orvex::PeekObject(s, w);
        if (!IsStandingWall(wall) || InMask(wall, mask)) continue;
        if (!orvex::IsObjectInOutlineAndHeight(s, w, ring.data(), int(ring.size()), top, bottom))
            continue;
        POINT2D f[4];
        WallFootprint(wall, f);
        const double area = SharedArea(BoxAlong(ring, wall->angle),
                                       BoxAlong(std::vector<POINT2D>(f, f + 4), wall->angle));
        if (best < 0 || area > bestArea) {
            best = w;
            bestArea = area;
        }
    }
    return best;
}

// The shift that brings the span [a0, a1] within [h0, h1]: none when it lies within, its middle
// onto the other's when it is the longer.
double ShiftWithin(double a0, double a1, double h0, double h1) {
    if (a1 - a0 > h1 - h0) return (h0 + h1) / 2 - (a0 + a1) / 2;
    if (a0 < h0) return h0 - a0;
    if (a1 > h1) return h1 - a1;
    return 0;
}

// The selection moved across a wall, without turning, so that the object's ring leaves it on the
// side its middle lies on.
void ShiftOutOfWall(SCENE* s, int mask, const std::vector<POINT2D>& ring, int wall) {
    OBJECT* w = s->UseObject(wall);
    POINT2D f[4];
    WallFootprint(w, f);
    const TurnedBox a = BoxAlong(ring, w->angle),
                    b = BoxAlong(std::vector<POINT2D>(f, f + 4), w->angle);
    // The outline was shrunk by a unit on each side.
    const double shift =
        a.near + a.far > b.near + b.far ? b.far - (a.near - 1) : b.near - (a.far + 1);
    const double nx = -std::sin(w->angle), ny = std::cos(w->angle);
    Shift(s, mask, Clamp32(std::llround(shift * nx)), Clamp32(std::llround(shift * ny)), 0);
}

// A standing wall seen across its thickness: the unit normal from its put position's face
// toward the other face, the two faces' places along that normal, and whether the room lies on
// the far side (the other face's). False when the wall has no front zone to tell the room's side.
struct WallAcross {
    double nx = 0, ny = 0, lo = 0, hi = 0;
    bool roomFar = false;
};

bool AcrossWall(SCENE* s, int w, const POINT2D* f, WallAcross* out) {
    // The room's side: where the wall's front zone lies, taken on the room's side.
    OBJECTZONE zone{};
    if (!orvex::WallFrontZone(s, w, &zone, 600)) return false;
    const double across = Distance(f[0], f[1]);
    if (across < 1) return false;
    out->nx = (double(f[1].x) - f[0].x) / across;
    out->ny = (double(f[1].y) - f[0].y) / across;
    double zoneAcross = 0;
    for (const POINT2D& c : zone.corners)
        zoneAcross += (double(c.x) - f[0].x) * out->nx + (double(c.y) - f[0].y) * out->ny;
    out->roomFar = zoneAcross / 4 > across / 2;
    const double a = double(f[0].x) * out->nx + double(f[0].y) * out->ny;
    const double b = double(f[1].x) * out->nx + double(f[1].y) * out->ny;
    out->lo = std::min(a, b);
    out->hi = std::max(a, b);
    return true;
}

// Whether a point lies along the wall's length, between the ends of its footprint.
bool AlongWallLength(const POINT2D* f, const POINT2D& p) {
    const double length = Distance(f[0], f[3]);
    if (length < 1) return false;
    const double ux = (double(f[3].x) - f[0].x) / length, uy = (double(f[3].y) - f[0].y) / length;
    const double v = (double(p.x) - f[0].x) * ux + (double(p.y) - f[0].y) * uy;
    return v > 0 && v < length;
}

// An object released into a wall is first moved straight out of it onto the room's side,
// without turning, whichever way the walls were laid: one released across the wall, its middle
// within the wall's thickness (its outline straddling the wall), and, with `reachingIn`, one
// whose outline reaches into the wall from the room (on an elevation, its side released into
// the side wall seen edge-on at an end of the viewed wall). The pushes then put it against the
// inside faces, never behind a wall, outside the room, where it could no longer be picked. One
// lying beyond a wall, outside the room, is left where it was. True when one moved.
bool OutOfWallsIntoRoom(SCENE* s, int mask, bool reachingIn) {
    bool moved = false;
    for (const int32_t i : InMaskRanks(s, mask)) {
        OBJECT* o = orvex::PeekObject(s, i);
        if (!InMask(o, mask) || !CrashableNotWall(o) || IsSetInArticle(o)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // Reaching into a corner it lies in two walls: out of one, then of the other.
        for (int step = 0; step < (reachingIn ? 4 : 1); ++step) {
            std::vector<POINT2D> ring;
            if (!ShrunkOutline(s, i, &ring)) break;
            const POINT2D middle = RingMiddle(ring);
            bool shifted = false;
            // A wall the middle lies in, or whose outline the ring reaches into, stands about
            // the ring.
            for (const int32_t w : WallsNear(s, GrownRingBounds(ring, 1))) {
                // Only looked at: the step keeps no record of a wall the object is not in.
                OBJECT* wall = orvex::PeekObject(s, w);
                if (InMask(wall, mask) || !IsStandingWall(wall)) continue;
                POINT2D f[4];
                WallFootprint(wall, f);
                const bool straddles = geom::RingHolds(f, 4, middle.x, middle.y);
                if (!straddles && (!reachingIn || !AlongWallLength(f, middle) ||
                                   !orvex::IsObjectInOutlineAndHeight(
                                       s, w, ring.data(), int(ring.size()), top, bottom)))
                    continue;
                WallAcross a;
                if (!AcrossWall(s, w, f, &a)) continue;
                // Where the walls close no room, either face may be the one meant: released
                // across it, the object goes out on the side its middle lies nearer.
                if (straddles && !orvex::WallEnclosesRoom(s, w))
                    a.roomFar = middle.x * a.nx + middle.y * a.ny > (a.lo + a.hi) / 2;
                if (!straddles) {
                    // Reaching in from the room's side only.
                    const double m = middle.x * a.nx + middle.y * a.ny;
                    if (a.roomFar ? m < a.hi : m > a.lo) continue;
                }
                double lo = 0, hi = 0;
                RingSpan(ring, a.nx, a.ny, &lo, &hi);
                // The outline was shrunk by a unit on each side.
                const double shift = a.roomFar ? a.hi - (lo - 1) : a.lo - (hi + 1);
                Shift(s, mask, Clamp32(std::llround(shift * a.nx)),
                      Clamp32(std::llround(shift * a.ny)), 0);
                moved = shifted = true;
                break;
            }
            if (!shifted) break;
        }
    }
    return moved;
}

// A set-in article released over a wall (the collisions leave it alone) lands inside the room:
// put into the unit it is set into under it, turned as that unit and within it; with none
// under it, put against the wall it lies in deepest, as any article is. Whatever still lies in
// a wall then is moved straight out of it. True when it moved.
bool SetInArticleOutOfWalls(SCENE* s, int mask) {
    bool moved = false;
    for (const int32_t i : InMaskRanks(s, mask)) {
        OBJECT* o = orvex::PeekObject(s, i);
        if (!InMask(o, mask) || !IsSetInArticle(o)) continue;
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        const int wall = DeepestWall(s, mask, ring, top, bottom);
        if (wall < 0) continue;
        moved = true;
        // The unit under it whose top it is set across, the one it lies most over.
        int host = -1;
        double hostArea = 0;
        // A unit the article's box in the unit's frame meets lies within the article's
        // rectangle grown by its diagonal: the others are not looked at.
        RECT2D box{};
        box.SetFromPoints(ring.data(), int(ring.size()));
        const RECT2D probe = GrownRingBounds(
            ring, Clamp32(std::llround(std::hypot(double(box.xmax) - box.xmin,
                                                  double(box.ymax) - box.ymin)) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            OBJECT* h = orvex::PeekObject(s, j);
            int32_t hTop = 0, hBottom = 0;
            s->GetObjectTopBottom(j, &hTop, &hBottom);
            if (!(bottom < hTop && top > hTop && bottom > hBottom)) continue;
            std::vector<POINT2D> under;
            if (!ShrunkOutline(s, j, &under)) continue;
            const double area = SharedArea(BoxAlong(ring, h->angle), BoxAlong(under, h->angle));
            if (area > hostArea) {
                host = j;
                hostArea = area;
            }
        }
        ClearMarks(s);
        if (host >= 0) {
            OBJECT* h = s->UseObject(host);
            const double angle = h->angle;
            if (std::fabs(std::remainder(angle - o->angle, 2 * M_PI)) > 1e-9) {
                const POINT3D pivot = At(RingMiddle(ring), 0);
                orvex::TransformSelection(s, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, angle,
                                          0, 0);
            }
            std::vector<POINT2D> under;
            if (ShrunkOutline(s, i, &ring) && ShrunkOutline(s, host, &under)) {
                const TurnedBox a = BoxAlong(ring, angle), b = BoxAlong(under, angle);
                const double along = ShiftWithin(a.lo, a.hi, b.lo, b.hi);
                const double across = ShiftWithin(a.near, a.far, b.near, b.far);
                const double ux = std::cos(angle), uy = std::sin(angle);
                Shift(s, mask, Clamp32(std::llround(along * ux - across * uy)),
                      Clamp32(std::llround(along * uy + across * ux)), 0);
            }
        } else {
            orvex::PutSelectionAgainstWall(s, mask, i, wall, 0);
        }
        // Longer than its unit, or in a corner: straight out of each wall it still lies in.
        for (int step = 0; step < 4 && ShrunkOutline(s, i, &ring); ++step) {
            const int still = DeepestWall(s, mask, ring, top, bottom);
            if (still < 0) break;
            ShiftOutOfWall(s, mask, ring, still);
        }
        MarkSelection(s, mask);
    }
    return moved;
}

// The designer is told that the article dropped on the unit made to house it was put into it,
// turned and moved along the unit by that much, to stand in its opening.
void TellPutIntoHousing(SCENE* s, int32_t rank, int32_t unit, bool turned, double along) {
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    s->UseObject(rank)->GetField(OBJINFO_REF, a, int(sizeof a));
    s->UseObject(unit)->GetField(OBJINFO_REF, b, int(sizeof b));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    char text[2 * kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text,
                  "%s a été mis dans %s, fait pour le loger : %sdéplacé de %ld mm le long de %s "
                  "pour se tenir dans son ouverture.",
                  a, b, turned ? "tourné comme lui et " : "", std::lround(std::fabs(along) * factor),
                  b);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// The article the selection is (alone, with what depends on it) and the unit under the middle of
// its outline that `takes` it (the unit's rank, the article's): false when there is none. The
// middle is kept for the turn.
struct ArticleOverUnit {
    int32_t article = -1, unit = -1;
    POINT2D middle{};
};
bool FindArticleOverUnit(SCENE* s, int mask, bool (*takes)(SCENE*, int, int),
                         ArticleOverUnit* out) {
    const std::vector<int32_t> selected = SelectedCrashables(s, mask);
    if (selected.size() != 1) return false;
    const int32_t i = selected[0];
    std::vector<POINT2D> ring, under;
    if (!ShrunkOutline(s, i, &ring)) return false;
    const POINT2D middle = RingMiddle(ring);
    const RECT2D probe{middle.x, middle.y, middle.x, middle.y};
    for (const int32_t j : ObstaclesNear(s, mask, probe)) {
        if (!takes(s, j, i) || !ShrunkOutline(s, j, &under) || !geom::RingHolds(under, middle))
            continue;
        *out = ArticleOverUnit{i, j, middle};
        return true;
    }
    return false;
}

// The selection turned as the unit about the article's middle, then moved along the unit to its
// middle and across it to its front (`front`) or its back. Whether it was turned; `along` the
// move along the unit. The marks are cleared.
bool AlignWithUnit(SCENE* s, int mask, const ArticleOverUnit& a, bool front, double* along) {
    ClearMarks(s);
    const OBJECT* o = orvex::PeekObject(s, a.article);
    const double angle = orvex::PeekObject(s, a.unit)->angle;
    const bool turned = std::fabs(std::remainder(angle - o->angle, 2 * M_PI)) > 1e-6;
    if (turned) {
        const POINT3D pivot = At(a.middle, 0);
        orvex::TransformSelection(s, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, angle, 0, 0);
    }
    *along = 0;
    std::vector<POINT2D> ring, under;
    if (ShrunkOutline(s, a.article, &ring) && ShrunkOutline(s, a.unit, &under)) {
        const TurnedBox t = BoxAlong(ring, angle), u = BoxAlong(under, angle);
        *along = (u.lo + u.hi) / 2 - (t.lo + t.hi) / 2;
        const double across = front ? u.far - t.far : u.near - t.near;
        const double ux = std::cos(angle), uy = std::sin(angle);
        Shift(s, mask, Clamp32(std::llround(*along * ux - across * uy)),
              Clamp32(std::llround(*along * uy + across * ux)), 0);
    }
    return turned;
}

// Whether the unit at `unit` takes the article at `rank` as an appliance into its housing: it
// fits there at its own heights, or an opening of the unit's front fits its size.
bool TakesIntoHousing(SCENE* s, int unit, int rank) {
    return orvex::FitsHousing(s, unit, rank) || orvex::HousingOpeningFor(s, unit, rank, nullptr);
}

// An appliance dropped over the unit made to house it (an oven over its column) goes into it:
// turned as the unit, centred along its width, its front on the unit's front where it is seen.
// It keeps its own altitude where the unit's front is open there; shut there, it goes to the
// height of the opening its size fits, whatever altitude its maker's catalogue gives it (the
// housing's maker and the appliance's seldom agree). The selection must be that article alone
// (with what depends on it); the unit is the one under the article's middle. Told when it had
// to be turned or moved along the unit further than `reach` (a drop lands on a pixel). True when
// it was put into a unit: the pushes leave it there.
bool IntoHousing(SCENE* s, int mask, bool tell, int32_t reach) {
    ArticleOverUnit a;
    if (!FindArticleOverUnit(s, mask, TakesIntoHousing, &a)) return false;
    int32_t opening = 0;
    const bool shutHere = !orvex::CanHouse(s, a.unit, a.article);
    const bool openingFits = orvex::HousingOpeningFor(s, a.unit, a.article, &opening) != 0;
    // Shut at its heights with no opening it fits, a hanging unit the article may hang under
    // takes it under it instead.
    const bool shut = shutHere && !openingFits;
    if (shut && orvex::CanHangUnder(s, a.unit, a.article)) return false;
    double along = 0;
    const bool turned = AlignWithUnit(s, mask, a, true, &along);
    // The unit is shut by a door at its heights (a dishwasher dropped over an oven column's lower
    // door) and has no opening it fits: put into it, it would be hidden; it goes where it is
    // seen, and the designer is told.
    if (shut) {
        orvex::PutOutOfShutHousing(s, a.article, a.unit);
        MarkSelection(s, mask);
        return true;
    }
    if (shutHere) {
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(a.article, &top, &bottom);
        Shift(s, mask, 0, 0, Clamp32(int64_t(opening) - bottom));
    }
    // Its opening already filled (a second oven dropped on the column), it is not left over what
    // stands there: it goes where it is seen round the unit, and the designer is told.
    const int32_t holder = orvex::OpeningHolder(s, a.article, a.unit);
    if (holder >= 0) {
        orvex::PutOutOfTakenOpening(s, a.article, a.unit, holder);
        MarkSelection(s, mask);
        return true;
    }
    MarkSelection(s, mask);
    if (tell && (turned || std::fabs(along) > std::max(reach, 0) + 1.0))
        TellPutIntoHousing(s, a.article, a.unit, turned, along);
    return true;
}

// The designer is told that the article dropped on a hanging unit was put under it, moved along
// the unit by that much.
void TellPutUnder(SCENE* s, int32_t rank, int32_t unit, double along) {
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    orvex::PeekObject(s, rank)->GetField(OBJINFO_REF, a, int(sizeof a));
    orvex::PeekObject(s, unit)->GetField(OBJINFO_REF, b, int(sizeof b));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    char text[2 * kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text,
                  "%s a été mis sous %s, sur lequel il a été posé : déplacé de %ld mm le long de "
                  "%s pour s'y tenir dessous.",
                  a, b, std::lround(std::fabs(along) * factor), b);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// An article dropped on or under a hanging unit it is to hang under (a hood dropped at the wall
// unit over the hob) goes under that unit, wherever its outline was turned: turned as the unit,
// centred along its width, its back on the unit's back, then put under the unit when there is
// room there (or where it is seen round it, told). Without this the pushes take it out of the
// unit's heights sideways, beside the unit, under the next one. The unit is the one under the
// article's middle; told when it was moved along the unit further than `reach`. True when it
// was dealt with: the pushes leave it there.
bool UnderHangingUnit(SCENE* s, int mask, bool tell, int32_t reach) {
    ArticleOverUnit a;
    if (!FindArticleOverUnit(s, mask, orvex::CanHangUnder, &a)) return false;
    double along = 0;
    AlignWithUnit(s, mask, a, false, &along);
    // Whole within the unit now: under it when there is room, else where it is seen (told).
    orvex::PutHiddenDropWhereSeen(s, a.article);
    MarkSelection(s, mask);
    int32_t top = 0, bottom = 0, unitTop = 0, unitBottom = 0;
    s->GetObjectTopBottom(a.article, &top, &bottom);
    s->GetObjectTopBottom(a.unit, &unitTop, &unitBottom);
    if (tell && top <= unitBottom && std::fabs(along) > std::max(reach, 0) + 1.0)
        TellPutUnder(s, a.article, a.unit, along);
    return true;
}

// Released into a neighbour it is to stay beside as it was turned, its middle outside it (a
// hand's rounding in, as a drop lands on a pixel, or a leg's first unit released square to a
// run with its end poking into the run's front), the selection moves straight out of it the
// shortest way, without turning. A neighbour holding the object's middle is one it was dropped
// onto: the snaps decide where it goes. False when the object stands in no such neighbour at
// its height, or the way out goes into a wall. The selection is marked.
bool ShiftOutOfNeighbour(SCENE* s, int mask, int rank) {
    std::vector<POINT2D> ring;
    if (!ShrunkOutline(s, rank, &ring)) return false;
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(rank, &top, &bottom);
    const POINT2D middle = RingMiddle(ring);
    for (const int32_t j : ObstaclesNear(s, mask, GrownRingBounds(ring, 2))) {
        int32_t t = 0, b = 0;
        s->GetObjectTopBottom(j, &t, &b);
        if (!(b < top && t > bottom)) continue;
        std::vector<POINT2D> other;
        if (!ShrunkOutline(s, j, &other) || geom::RingHolds(other, middle)) continue;
        const double angle = orvex::PeekObject(s, j)->angle;
        const TurnedBox a = BoxAlong(ring, angle), n = BoxAlong(other, angle);
        // The moves out past each of the neighbour's four sides, the outlines having been
        // shrunk by a unit on each side: along its width, then across it.
        const double out[4] = {n.hi - a.lo + 2, n.lo - a.hi - 2, n.far - a.near + 2,
                               n.near - a.far - 2};
        if (out[0] <= 0.5 || out[1] >= -0.5 || out[2] <= 0.5 || out[3] >= -0.5) continue;
        int k = 0;
        for (int e = 1; e < 4; ++e)
            if (std::fabs(out[e]) < std::fabs(out[k])) k = e;
        const double ux = std::cos(angle), uy = std::sin(angle);
        const double dx = k < 2 ? out[k] * ux : -out[k] * uy, dy = k < 2 ? out[k] * uy : out[k] * ux;
        const POINT2D to{Clamp32(std::llround(dx)), Clamp32(std::llround(dy))};
        if (MoveGoesThroughWall(s, mask, POINT2D{0, 0}, to, 0)) return false;
        Shift(s, mask, to.x, to.y, 0);
        return true;
    }
    return false;
}

// Released back to back with a neighbour, or side by side with it, or square to it against its
// front, a hand's rounding off its line (a drop lands on a pixel of the plan): the selection
// slides along the sides they share so that their ends (back to back, or a leg's back and the
// run's end) or their fronts and backs (side by side) are flush, as the designer laying an
// island means them. Only a slide of `reach` at most, and one that goes into no wall. Released
// short of the neighbour's side by no more than `margin` (the collision margin, within which a
// drop meets what it nearly touches), it is also brought against that side, so that two rows
// back to back meet. The selection is marked.
void LineUpWithNeighbour(SCENE* s, int mask, int rank, double reach, double margin) {
    std::vector<POINT2D> ring;
    if (!ShrunkOutline(s, rank, &ring)) return;
    const OBJECT* self = orvex::PeekObject(s, rank);
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(rank, &top, &bottom);
    const int32_t grow = Clamp32(std::llround(std::max(reach, margin))) + 2;
    for (const int32_t j : ObstaclesNear(s, mask, GrownRingBounds(ring, grow))) {
        const OBJECT* o = orvex::PeekObject(s, j);
        // Square to it: turned the same way, half round, or a quarter (a leg's unit against the
        // front of a run's end unit, its back in line with the run's end).
        const double turn = std::remainder(self->angle - o->angle, M_PI / 2);
        if (std::fabs(turn) > 1e-3) continue;
        int32_t t = 0, b = 0;
        s->GetObjectTopBottom(j, &t, &b);
        if (!(b < top && t > bottom)) continue;
        std::vector<POINT2D> other;
        if (!ShrunkOutline(s, j, &other)) continue;
        const TurnedBox a = BoxAlong(ring, o->angle), n = BoxAlong(other, o->angle);
        const double across = std::min(a.far, n.far) - std::max(a.near, n.near);
        const double along = std::min(a.hi, n.hi) - std::max(a.lo, n.lo);
        // Back to back (or front to back): facing across, their widths sharing a stretch.
        const bool facing = along > 0 && std::fabs(across) <= grow;
        // Side by side: their sides facing along, their depths sharing a stretch.
        const bool beside = across > 0 && std::fabs(along) <= grow;
        if (facing == beside) continue;
        const double first = facing ? n.lo - a.lo : n.near - a.near;
        const double second = facing ? n.hi - a.hi : n.far - a.far;
        double slide = std::fabs(first) <= std::fabs(second) ? first : second;
        if (std::fabs(slide) > reach) slide = 0;
        // The gap between the sides that face each other (the outlines were shrunk by a unit
        // on each side), closed toward the neighbour when the margin reaches over it.
        const double lo = facing ? a.near : a.lo, hi = facing ? a.far : a.hi;
        const double nlo = facing ? n.near : n.lo, nhi = facing ? n.far : n.hi;
        double close = 0;
        if (lo >= nhi)
            close = -(lo - nhi - 2);
        else if (nlo >= hi)
            close = nlo - hi - 2;
        if (std::fabs(close) > margin) close = 0;
        if (std::fabs(slide) < 0.5 && std::fabs(close) < 0.5) continue;
        const double ux = std::cos(o->angle), uy = std::sin(o->angle);
        // Along the neighbour's width by `w`, across it (to its left) by `d`.
        const double w = facing ? slide : close, d = facing ? close : slide;
        const POINT2D to{Clamp32(std::llround(w * ux - d * uy)),
                         Clamp32(std::llround(w * uy + d * ux))};
        if (MoveGoesThroughWall(s, mask, POINT2D{0, 0}, to, 0)) continue;
        Shift(s, mask, to.x, to.y, 0);
        return;
    }
}

// The selection put onto a wall's face stays within the face's length: at a free end of the
// wall (the room's open edge) it does not reach past the wall, out of the room. `to` is where
// the point `from` of the selection goes; a selection longer than the face is left as it is.
void KeepAlongFace(SCENE* s, int mask, const POINT2D& faceA, const POINT2D& faceB,
                   const POINT2D& from, POINT2D* to) {
    const double length = Distance(faceA, faceB);
    if (length < 1) return;
    const double ux = (double(faceB.x) - faceA.x) / length, uy = (double(faceB.y) - faceA.y) / length;
    double lo = 0, hi = 0;
    if (!SelectionSpan(s, mask, ux, uy, &lo, &hi)) return;
    // The outline was shrunk by a unit on each side.
    lo -= 1;
    hi += 1;
    const double move = (double(to->x) - from.x) * ux + (double(to->y) - from.y) * uy;
    const double a = faceA.x * ux + faceA.y * uy, b = faceB.x * ux + faceB.y * uy;
    const double faceLo = std::min(a, b), faceHi = std::max(a, b);
    if (hi - lo > faceHi - faceLo) return;
    double back = 0;
    if (lo + move < faceLo) back = faceLo - (lo + move);
    if (hi + move > faceHi) back = faceHi - (hi + move);
    if (back == 0) return;
    to->x = Clamp32(std::llround(to->x + back * ux));
    to->y = Clamp32(std::llround(to->y + back * uy));
}

// How the selection moves to snap a sync point of the object at rank onto its best partner
// among contacts. Partners that would put the selection in a wall or carry it through one are
// passed over for the next best, and so are, when `keepAngle` is set, those that would turn it,
// and with `keep`, those that would take it away from a neighbour it was released against.
// False when no partner is left: nothing moved.
bool SnapToContact(SCENE* s, int mask, int rank, LIST* contacts, bool keepAngle,
                   const std::vector<MadeContact>* keep = nullptr) {
    OBJECT* o = s->UseObject(rank);
    if (!o || !contacts || contacts->count == 0) return false;
    ScratchList own(int(sizeof(SYNCPT)));
    orvex::GetObjectSyncPoints(s, rank, kSyncAllTypes, nullptr, 0, own.Use());
    RECT2D r{};
    const POINT2D centre =
        s->GetSelectionRect2D(uint32_t(mask), &r, 0) > 0 ? RectCentre(r) : Plan(o->pos);
    const unsigned mode = AllTiles(s, mask) ? 7u : 3u;
    ScratchList partners(int(sizeof(SYNCPT)));
    for (int k = 0; k < contacts->count; ++k)
        partners.list.AddItem(contacts->UseItem(k));
    while (partners.Count() > 0) {
        int ia = -1, ib = -1;
        if (!SCENE2D_MatchSyncPoints(own.Use(), partners.Use(), &centre, mode, nullptr, nullptr,
                                     &ia, &ib))
            return false;
        const SYNCPT a = own.At<SYNCPT>(ia);
        const SYNCPT b = partners.At<SYNCPT>(ib);
        const double turn = geom::NormalizeAngle(b.angle - a.angle);
        const bool turns = std::fabs(turn) > 1e-6 && std::fabs(turn - 2 * M_PI) > 1e-6;
        if ((keepAngle && turns) ||
            MoveGoesThroughWall(s, mask, POINT2D{a.x, a.y}, POINT2D{b.x, b.y}, b.angle - a.angle) ||
            (keep && MoveBreaksContact(s, *keep, POINT2D{a.x, a.y}, POINT2D{b.x, b.y},
                                       b.angle - a.angle))) {
            partners.list.RemoveItem(ib);
            continue;
        }
        const POINT3D source{a.x, a.y, 0, 0}, target{b.x, b.y, 0, 0};
        orvex::TransformSelection(s, uint32_t(mask), &source, a.angle, 0, 0, &target, b.angle, 0,
                                  0);
        return true;
    }
    return false;
}

// The standing wall outside the selection that the object at rank stands square to with its
// back toward the wall's face, no further off it (or into it) than `reach`, over some of the
// wall's length: a unit released along its wall, whose turn is already the right one. The
// nearest such wall; -1 when none.
int WallBehind(SCENE* s, int mask, int rank, double reach) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    if (!o) return -1;
    std::vector<POINT2D> ring;
    if (WallRanks(s).empty() || !ShrunkOutline(s, rank, &ring)) return -1;
    // Toward its front, and along its width.
    const double fx = -std::sin(o->angle), fy = std::cos(o->angle);
    const double ux = std::cos(o->angle), uy = std::sin(o->angle);
    double back = 0, front = 0, a0 = 0, a1 = 0;
    RingSpan(ring, fx, fy, &back, &front);
    RingSpan(ring, ux, uy, &a0, &a1);
    // The outline was shrunk by a unit on each side.
    back -= 1;
    // A wall behind it within reach meets the band along its width from its back out to the
    // reach: only the walls about that band are looked at, those square to it kept.
    std::vector<POINT2D> band;
    for (const double a : {a0, a1})
        for (const double f : {back - reach - 2, back + 2})
            band.push_back(POINT2D{Clamp32(std::llround(a * ux + f * fx)),
                                   Clamp32(std::llround(a * uy + f * fy))});
    std::vector<int32_t> square;
    for (const int32_t w : WallsNear(s, GrownRingBounds(band, 2))) {
        OBJECT* wall = orvex::PeekObject(s, w);
        if (IsStandingWall(wall) && !InMask(wall, mask) &&
            std::fabs(std::sin(wall->angle - o->angle)) <= 1e-6)
            square.push_back(w);
    }
    int best = -1;
    double bestOff = reach;
    for (const int32_t w : square) {
        POINT2D f[4];
        WallFootprint(orvex::PeekObject(s, w), f);
        const std::vector<POINT2D> footprint(f, f + 4);
        double lo = 0, hi = 0, w0 = 0, w1 = 0;
        RingSpan(footprint, fx, fy, &lo, &hi);
        RingSpan(footprint, ux, uy, &w0, &w1);
        const double off = std::fabs(back - hi);
        if (lo < back && off <= bestOff && a1 > w0 && a0 < w1) {
            best = w;
            bestOff = off;
        }
    }
    return best;
}

// The standing wall that the object at rank was released square to, its back toward the wall's
// face, no further off it than its own depth and a hand's reach: the wall the designer turned it
// as. Released so near a corner that its side meets the other wall, it goes onto this one, not
// turned onto the wall its side meets. -1 when none.
int WallTurnedAs(SCENE* s, int mask, int rank) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    if (!o) return -1;
    return WallBehind(s, mask, rank, o->ObjectToSceneUnit(o->size.y) + kAlongWallReach);
}

// A stretch toward the nearest face in elevation: the growth of O's span along one view axis
// (0 x for the width, 1 y for the height) up to the nearest face point of another object on
// the corner's row or column; false when none lies that way.
bool FindGrowth(SCENE* s, int rank, const POINT3D& corner, const POINT3D& opposite, int axis,
                int32_t* growth) {
    const int64_t c = axis == 0 ? corner.x : corner.y;
    const int64_t o = axis == 0 ? opposite.x : opposite.y;
    const int64_t span = o >= c ? o - c : c - o;
    const int sense = o >= c ? 1 : -1;
    int64_t best = -1;
    for (int j = 0; j < s->GetObjectNb(); ++j) {
        if (j == rank) continue;
        ScratchList points(3 * int(sizeof(int32_t)));
        if (!s->store3D.GetEntry3DFacePoints2D(j, points.Use(), 0, 0)) continue;
        for (int k = 0; k < points.Count(); ++k) {
            const int32_t* p = &points.At<int32_t>(k);
            if (p[2] != corner.z) continue;
            if ((axis == 0 ? p[1] : p[0]) != (axis == 0 ? corner.y : corner.x)) continue;
            const int64_t d = (int64_t(axis == 0 ? p[0] : p[1]) - c) * sense;
            if (d <= 0) continue;
            if (best < 0 || d < best) best = d;
        }
    }
    if (best < 0) return false;
    *growth = Clamp32(best - span);
    return true;
}

// Stretches the single object of a selection in elevation toward the nearest faces (block
// flags 0x40 width, 0x80 height) from the corner the crash search settled on.
void StretchToFaces(SCENE* s, int mask, int rank, int corner) {
    OBJECT* o = s->UseObject(rank);
    ScratchList outline(3 * int(sizeof(int32_t)));
    if (!s->GetObjectOutlineInView(rank, outline.Use(), 0) || corner < 0 ||
        corner >= outline.Count())
        return;
    auto point = [&](int k) {
        const int32_t* p = &outline.At<int32_t>(k);
        return POINT3D{p[0], p[1], p[2], 0};
    };
    const POINT3D c = point(corner);
    std::vector<POINT3D> level;
    for (int k = 0; k < outline.Count(); ++k)
        if (point(k).z == c.z) level.push_back(point(k));
    BOX3D box{};
    box.SetFromPoints(level.data(), int(level.size()));
    POINT3D centre{};
    box.GetCenter(&centre);
    const POINT3D mirror{Clamp32(2 * int64_t(centre.x) - c.x), Clamp32(2 * int64_t(centre.y) - c.y),
                         Clamp32(2 * int64_t(centre.z) - c.z), 0};
    const int far = PTM5(level.data(), int(level.size()), &mirror, 1);
    if (far < 0) return;
    const POINT3D opposite = level[size_t(far)];

    int32_t growW = 0, growH = 0;
    const bool width =
        (o->blockFlags4 & kStretchesInWidth) && FindGrowth(s, rank, c, opposite, 0, &growW);
    const bool height =
        (o->blockFlags4 & kStretchesInHeight) && FindGrowth(s, rank, c, opposite, 1, &growH);
    if (!width && !height) return;
    POINT3D size = o->size;
    if (width) size.x = Clamp32(int64_t(size.x) + o->SceneToObjectUnit(growW));
    if (height) size.z = Clamp32(int64_t(size.z) + o->SceneToObjectUnit(growH));
    if (!orvex::SetObjectDim(s, rank, &size)) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    // Growing toward the negative side: the object grows from its fixed side, so it moves
    // back by the growth.
    POINT2D back{0, 0};
    if (width && opposite.x < c.x) back.x = -growW;
    if (height && opposite.y < c.y) back.y = -growH;
    if (back.x != 0 || back.y != 0) orvex::MoveSelectionInPlanOfView(s, mask, &back);
}

} // namespace

namespace orvex {

int TreatSelAutomaticAltitude(SCENE* scene, uint32_t mask) {
    int64_t down = INT32_MAX, up = INT32_MAX;
    bool dropFound = false, riseFound = false;
    auto drop = [&](int64_t v) {
        if (v < 0) return;
        dropFound = true;
        if (v < down) down = v;
    };
    auto rise = [&](int64_t v) {
        if (v < 0) return;
        riseFound = true;
        if (v < up) up = v;
    };
    for (const int32_t i : InMaskRanks(scene, int(mask))) {
        const OBJECT* o = orvex::PeekObject(scene, i);
        if (!InMask(o, int(mask)) || !(o->blockFlags4 & kTakesAutoAltitude)) continue;
        // Only an object that still stands where its catalogue put it.
        BLOCK block;
        if (!o->GetCatalogItemWithTranslation(&block, kCatListBlocks, -1, o->block)) continue;
        if (o->altitudeType != block.installation) continue;
        if (o->pos.z != o->ObjectToSceneUnit(block.altitude)) continue;
        int32_t top = 0, bottom = 0;
        scene->GetObjectTopBottom(i, &top, &bottom);
        ScratchListOf<LSLONG> found(int(sizeof(int32_t)));
        if (o->altitudeType == ALTITUDETYPE_ON) {
            drop(bottom); // down to the floor
            GetObjectsOverlapping(scene, i, -4, bottom, 0, mask, found.Use());
            for (int k = 0; k < found.Count(); ++k) {
                int32_t t = 0, b = 0;
                scene->GetObjectTopBottom(found.At<int32_t>(k), &t, &b);
                drop(int64_t(bottom) - t);
            }
        } else {
            const int32_t limit = scene->wallHeight;
            rise(int64_t(limit) - top); // up to the ceiling
            GetObjectsOverlapping(scene, i, -4, limit, top, mask, found.Use());
            for (int k = 0; k < found.Count(); ++k) {
                int32_t t = 0, b = 0;
                scene->GetObjectTopBottom(found.At<int32_t>(k), &t, &b);
                rise(int64_t(b) - top);
            }
        }
    }
    const int64_t shift = dropFound ? -down : riseFound ? up : 0;
    if (shift != 0) Shift(scene, int(mask), 0, 0, Clamp32(shift));
    return 1;
}

void TreatSelCrash(SCENE* scene, int restricted, int keepAngle) {
    if (scene->viewMode == 1) {
        // Control held in elevation: the user places by hand.
        if (restricted == 0) TreatSelCrashInElevation(scene, 1);
        return;
    }
    TreatSelCrashInPlan(scene, 1, scene->crashMargin, restricted, 1, keepAngle);
}

} // namespace orvex

namespace {

// One treatment of the selection's collisions in plan: the call's terms, what the pushes did,
// and the units watched as they were released (along a wall, with their doors on another
// unit's side) so that the designer is told what the pushes made of them. Each step below
// works on this record.
struct CRASHTREATMENT {
    const int mask, margin, restricted, beep, keepAngle;
    bool pushed = false;    // a pass put the selection somewhere
    int pushedWall = -1;    // the wall the objects' passes put it against
    int32_t alongWall = -1; // a unit released with its back along a wall
    POINT3D released{};
    int32_t onSide = -1, sideOf = -1; // a unit released with its doors on another's side
    POINT2D sideReleased{};
    double sideAngle = 0;
    int32_t dropped = -1; // the selection's first object, where and how it was released
    POINT3D droppedAt{};
    double droppedAngle = 0;

    // The margin's reach outside the outline, and that much more.
    double Reach(double more) const { return std::max(-margin, 0) + more; }
};

// Dropped over the unit made to house it, an appliance goes into it and stays there; dropped
// on or under a hanging unit it is to hang under, it goes under that unit. Whether it did.
bool HousedOrHungUnder(SCENE* scene, const CRASHTREATMENT& t) {
    if (t.restricted != 0) return false;
    if (IntoHousing(scene, t.mask, t.beep != 0, -t.margin) ||
        UnderHangingUnit(scene, t.mask, t.beep != 0, -t.margin)) {
        ClearMarks(scene);
        return true;
    }
    return false;
}

// A unit released with its back along a wall, that the pushes may take off it, and where it
// was released.
void NoteUnitAlongWall(SCENE* scene, CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0 || WallRanks(scene).empty()) return;
    for (const int32_t i : SelectedCrashables(scene, t.mask))
        if (WallBehind(scene, t.mask, i, t.Reach(1.0)) >= 0) {
            t.alongWall = i;
            t.released = orvex::PeekObject(scene, i)->pos;
            return;
        }
}

// A unit released with its doors on another unit's side, where the pushes may turn it, and
// where and how it was released.
void NoteUnitOnSide(SCENE* scene, CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0) return;
    MarkSelection(scene, t.mask);
    if (FindFrontAgainstUnit(scene, t.mask, t.Reach(2.0), scene->MMToSceneUnit(kFrontOverlapMM),
                             &t.onSide, &t.sideOf, DoorsAgainst::kSide)) {
        t.sideReleased = FootprintMiddle(scene, t.onSide);
        t.sideAngle = orvex::PeekObject(scene, t.onSide)->angle;
    }
}

// The object at rank i (or a wall), if it hits a wall, put flat against it; whether it was.
bool PushAgainstWall(SCENE* scene, const CRASHTREATMENT& t, int i) {
    const int mask = t.mask;
    const OBJECT* o = orvex::PeekObject(scene, i);
    if (!InMask(o, mask) || !(o->IsCrashable() || o->kind == OBJTYPE_WALL)) return false;
    if (o->setDistanceStart != -1 || o->setDistanceEnd != -1) return false;
    ScratchList contacts(int(sizeof(SYNCPT)));
    int wall = -1;
    orvex::GetObjectContacts(scene, i, -1, kObjTempMark, t.margin, &wall, contacts.Use(), 0);
    if (wall < 0 || contacts.Count() == 0) return false;
    // The neighbours the selection was released against, within the margin's reach: a wall's
    // point further along than such a neighbour would take it away from it (a unit dropped
    // flush against a run's end a little short of a side wall).
    const std::vector<MadeContact> made = o->kind == OBJTYPE_WALL
                                              ? std::vector<MadeContact>{}
                                              : ContactsMade(scene, mask, t.Reach(1.0));
    ClearMarks(scene);
    if (orvex::PeekObject(scene, i)->kind == OBJTYPE_WALL) {
        orvex::SnapSelectionToContact(scene, mask, i, contacts.Use());
    } else {
        // An object snapped onto a wall's end would go behind the wall, or away from the
        // neighbour it was released against: when every pair does, the object is left to the
        // passes below, which put it against the neighbour or the wall.
        // A unit the user only moved keeps its angle: moved along its wall into a side wall,
        // it is not turned onto that wall.
        // Near a corner the side wall's point may be a millimetre nearer than its own wall's:
        // a unit released already turned as one of the walls it meets, or as the wall its back
        // looks at within its depth (a wall unit released into the room off its wall, its side
        // on the side wall), goes onto that wall unturned, the turn being the designer's to
        // give. Only where no wall it stands before runs its way is it turned onto the nearest.
        if (!SnapToContact(scene, mask, i, contacts.Use(), true, &made) &&
            (t.keepAngle != 0 || WallTurnedAs(scene, mask, i) >= 0 ||
             !SnapToContact(scene, mask, i, contacts.Use(), false, &made))) {
            MarkSelection(scene, mask);
            return false;
        }
        orvex::PushObjectOutOfWallCorner(scene, i, uint32_t(mask), t.restricted);
    }
    MarkSelection(scene, mask);
    return true;
}

// Walls first: the first object of the selection (or wall) that hits a wall is put flat
// against it.
void PushOffWalls(SCENE* scene, CRASHTREATMENT& t) {
    const std::vector<int32_t> selected = InMaskRanks(scene, t.mask);
    for (size_t k = 0; k < selected.size() && !t.pushed; ++k)
        t.pushed = PushAgainstWall(scene, t, selected[k]);
}

// A snap onto a neighbour for an object that touches no wall. A neighbour whose every snap
// would put the selection in a wall leaves it to the walls' pass. Whether it snapped.
bool SnapOntoNeighbour(SCENE* scene, const CRASHTREATMENT& t, int i, ScratchList& contacts,
                       int touchedWall) {
    const int mask = t.mask;
    bool snapped = SnapToContact(scene, mask, i, contacts.Use(), true);
    if (!snapped && touchedWall < 0 && t.keepAngle == 0) {
        // Every snap would turn it. Released clear of its neighbour (back to back with it, in
        // an island) or beside it with an end poking into it (a peninsula's first unit square
        // to the run's front), it keeps the turn the designer gave it; only one dropped onto
        // its neighbour is turned onto it.
        MarkSelection(scene, mask);
        int32_t own = -1, other = -1;
        const bool overlaps = FindOverlap(scene, mask, &own, &other);
        snapped = ShiftOutOfNeighbour(scene, mask, i);
        if (!overlaps || snapped)
            LineUpWithNeighbour(scene, mask, i, scene->MMToSceneUnit(kLineUpReachMM),
                                std::max(-t.margin, 0));
        ClearMarks(scene);
        if (overlaps && !snapped) snapped = SnapToContact(scene, mask, i, contacts.Use(), false);
    }
    return snapped;
}

// Released square to a wall it meets or stands before within its depth, the object goes onto
// that one as it was turned, not onto a side wall its side meets: put on the wall at the wall's
// angle, or kept at its own and moved straight out of the wall, flush with its face.
void PutAgainstTouchedWall(SCENE* scene, CRASHTREATMENT& t, int i, int wall) {
    if (t.keepAngle == 0) {
        const int behind = WallTurnedAs(scene, t.mask, i);
        if (behind >= 0) wall = behind;
    }
    std::vector<POINT2D> ring;
    if (t.keepAngle == 0)
        orvex::PutSelectionAgainstWall(scene, t.mask, i, wall, 0);
    else if (ShrunkOutline(scene, i, &ring))
        ShiftOutOfWall(scene, t.mask, ring, wall);
    t.pushedWall = wall;
}

// The object at rank i, if it touches objects (on pass 0, objects only; on pass 1, walls too),
// snapped onto its neighbour or put against the wall it touches; whether it was. Dropped
// against a wall as well, the object keeps the angle it was given: a snap that would turn it
// away from the wall leaves it to the walls' pass.
bool PushAgainstNeighbour(SCENE* scene, CRASHTREATMENT& t, int i, int pass) {
    const int mask = t.mask;
    const OBJECT* o = orvex::PeekObject(scene, i);
    if (!InMask(o, mask) || !CrashableNotWall(o)) return false;
    ScratchList contacts(int(sizeof(SYNCPT)));
    int wall = -1;
    if (!orvex::GetObjectContacts(scene, i, -1, kObjTempMark, t.margin, &wall, contacts.Use(),
                                  pass == 0))
        return false;
    int touchedWall = -1;
    if (wall < 0)
        orvex::GetObjectContacts(scene, i, -1, kObjTempMark, t.margin, &touchedWall, nullptr, 0);
    ClearMarks(scene);
    if (wall >= 0) {
        PutAgainstTouchedWall(scene, t, i, wall);
    } else if (!SnapOntoNeighbour(scene, t, i, contacts, touchedWall)) {
        MarkSelection(scene, mask);
        return false;
    }
    MarkSelection(scene, mask);
    return true;
}

// Objects next, where no wall pushed the selection: first against objects only, then against
// walls too.
void PushOffObjects(SCENE* scene, CRASHTREATMENT& t) {
    if (t.pushed || t.restricted != 0) return;
    for (int pass = 0; pass < 2 && !t.pushed; ++pass) {
        const std::vector<int32_t> selected = InMaskRanks(scene, t.mask);
        for (size_t k = 0; k < selected.size() && !t.pushed; ++k)
            t.pushed = PushAgainstNeighbour(scene, t, selected[k], pass);
    }
}

// Chained pushes: put against one wall, the selection may now touch another, or an object
// along the wall. A margin that reaches past the outline snaps what was released short of its
// place.
void FollowChainedPushes(SCENE* scene, const CRASHTREATMENT& t) {
    if (t.pushedWall < 0) return;
    const int mask = t.mask;
    const int limit = CountInMask(scene, mask);
    for (int step = 0; step < limit; ++step) {
        int rank = -1, wall = -1;
        ScratchList contacts(int(sizeof(SYNCPT)));
        const std::vector<int32_t> selected = InMaskRanks(scene, mask);
        for (size_t k = 0; k < selected.size() && rank < 0; ++k) {
            const int i = selected[k];
            const OBJECT* o = orvex::PeekObject(scene, i);
            if (!InMask(o, mask) || !CrashableNotWall(o)) continue;
            int w = -1;
            orvex::GetObjectContacts(scene, i, t.pushedWall, kObjTempMark, 0, &w, contacts.Use(),
                                     0);
            if (contacts.Count() > 0) {
                rank = i;
                wall = w;
            }
        }
        if (rank < 0) break;
        ClearMarks(scene);
        if (wall < 0) {
            // Flat against the wall, the selection keeps its angle: snapped onto its neighbour
            // without turning, or else slid along the wall out of it.
            if (!SnapToContact(scene, mask, rank, contacts.Use(), true)) {
                MarkSelection(scene, mask);
                SlideAlongWallOutOfObjects(scene, mask, t.pushedWall);
            }
            MarkSelection(scene, mask);
            break;
        }
        orvex::PutSelectionAgainstWall(scene, mask, rank, wall, 1);
        MarkSelection(scene, mask);
    }
    if (t.margin < 0) CloseGapAlongWall(scene, mask, t.pushedWall, -t.margin);
}

// Set-in articles the passes above left alone: out of the walls, then within their unit.
void PlaceSetInArticles(SCENE* scene, const CRASHTREATMENT& t) {
    MarkSelection(scene, t.mask);
    const bool setIn = SetInArticleOutOfWalls(scene, t.mask);
    if (!t.pushed && !setIn && t.restricted == 0 && t.margin < 0) {
        MarkSelection(scene, t.mask);
        AlignWithinHost(scene, t.mask, -t.margin);
    }
}

// A collision that remains after the pushes is told once, by a beep.
void BeepAtRemainingCollision(SCENE* scene, const CRASHTREATMENT& t) {
    if (!t.beep || !t.pushed) return;
    for (const int32_t i : SelectedCrashables(scene, t.mask)) {
        if (orvex::GetObjectContacts(scene, i, -1, kObjTempMark, kBeepMargin, nullptr, nullptr,
                                     0)) {
            MessageBeep(0);
            break;
        }
    }
}

// Where the selection was released: its first object's put position and turn, once out of the
// walls it was released into.
void NoteWhereReleased(SCENE* scene, CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0) return;
    const std::vector<int32_t> selected = SelectedCrashables(scene, t.mask);
    if (selected.empty()) return;
    const OBJECT* o = orvex::PeekObject(scene, selected.front());
    t.dropped = selected.front();
    t.droppedAt = o->pos;
    t.droppedAngle = o->angle;
}

// The pushes left the selection standing in another object: they could not find it a place,
// and it goes back where the designer released it, rather than where they left it (beside a
// column over a base unit, or onto the next wall). Whether it moved. The marks are cleared.
bool BackWhereReleased(SCENE* scene, const CRASHTREATMENT& t) {
    ClearMarks(scene);
    const OBJECT* o = t.dropped >= 0 ? orvex::PeekObject(scene, t.dropped) : nullptr;
    if (!o) return false;
    const POINT3D at = o->pos; // copied out of the packed record
    const double angle = o->angle;
    if (at.x == t.droppedAt.x && at.y == t.droppedAt.y && at.z == t.droppedAt.z &&
        std::fabs(std::remainder(angle - t.droppedAngle, 2 * M_PI)) < 1e-9)
        return false;
    const POINT3D to = t.droppedAt;
    orvex::TransformSelection(scene, uint32_t(t.mask), &at, angle, 0, 0, &to, t.droppedAngle, 0,
                              0);
    return true;
}

// The beep sounds for a selection merely flat against its neighbours too: one the pushes left
// standing in another object (no room where it was put) is told in words, so that the
// designer never keeps an overlap unseen; doors against another unit are told too (the pushes
// leave them so without a sound), and so is a unit the pushes turned off another's side or
// took off its wall.
void TellWhatWasLeft(SCENE* scene, const CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0) return;
    MarkSelection(scene, t.mask);
    int32_t own = -1, other = -1;
    bool overlaps = FindOverlap(scene, t.mask, &own, &other);
    // Left where it was released, it may stand clear (the pushes took it into another), or in
    // another object than the one they left it in: the designer is told of that one.
    if (overlaps && BackWhereReleased(scene, t)) {
        MarkSelection(scene, t.mask);
        overlaps = FindOverlap(scene, t.mask, &own, &other);
    }
    int32_t front = -1, facing = -1;
    const bool blocked =
        !overlaps && FindFrontAgainstUnit(scene, t.mask, t.Reach(2.0),
                                          scene->MMToSceneUnit(kFrontOverlapMM), &front, &facing);
    ClearMarks(scene);
    if (overlaps)
        TellOverlap(scene, own, other);
    else if (blocked)
        TellFrontAgainstUnit(scene, front, facing);
    else if (t.onSide >= 0 &&
             MovedOrTurned(scene, t.onSide, t.sideReleased, t.sideAngle, t.Reach(1.0)))
        TellTurnedOffSide(scene, t.onSide, t.sideOf, t.sideReleased, t.sideAngle);
    else if (t.onSide >= 0)
        TellFrontAgainstSide(scene, t.onSide, t.sideOf);
    else if (t.alongWall >= 0 && WallBehind(scene, t.mask, t.alongWall, 1.5) < 0 &&
             Distance(Plan(orvex::PeekObject(scene, t.alongWall)->pos), Plan(t.released)) >
                 t.Reach(1.0))
        TellPutOffWall(scene, t.alongWall, t.released);
}

} // namespace

namespace orvex {

int TreatSelCrashInPlan(SCENE* scene, int mask, int margin, int restricted, int beep,
                        int keepAngle) {
    CRASHTREATMENT t{.mask = mask,
                     .margin = margin,
                     .restricted = restricted,
                     .beep = beep,
                     .keepAngle = keepAngle};
    MarkSelection(scene, mask);
    if (HousedOrHungUnder(scene, t)) return 1;
    if (restricted == 0) OutOfWallsIntoRoom(scene, mask, false);
    NoteWhereReleased(scene, t);
    NoteUnitAlongWall(scene, t);
    NoteUnitOnSide(scene, t);
    PushOffWalls(scene, t);
    PushOffObjects(scene, t);
    FollowChainedPushes(scene, t);
    PlaceSetInArticles(scene, t);
    BeepAtRemainingCollision(scene, t);
    TellWhatWasLeft(scene, t);
    ClearMarks(scene);
    return 1;
}

int TreatSelCrashInElevation(SCENE* scene, int mask) {
    POINT2D shift{0, 0};
    if (GetSelectionWallShift(scene, mask, &shift)) MoveSelectionInPlanOfView(scene, mask, &shift);

    if (AllTiles(scene, mask)) {
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            OBJECT* o = scene->UseObject(i);
            if (!InMask(o, mask) || !o->IsCrashable()) continue;
            ScratchList contacts(int(sizeof(SYNCPT)));
            if (!GetObjectPathContacts(scene, i, uint32_t(mask), contacts.Use())) continue;
            SnapSelectionToPathContact(scene, mask, i, contacts.Use());
            break;
        }
        return 1;
    }

    // Released partly into a wall (the side wall at an end of the viewed wall, seen edge-on),
    // the selection comes out of it onto the room's side, against its face, as in plan.
    MarkSelection(scene, mask);
    OutOfWallsIntoRoom(scene, mask, true);
    ClearMarks(scene);

    bool anchor = false;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!InMask(o, mask) || !o->IsCrashable()) continue;
        if (ViewQueries().EntryHasAnchor(&scene->store2D, i)) anchor = true;
        POINT2D push{0, 0}, total{0, 0}, aligned{0, 0};
        int pushCorner = -1, alignedCorner = -1;
        const bool pushFound =
            GetObjectCrashShift(scene, i, uint32_t(mask), 0, &push, &total, &pushCorner);
        if (pushFound) MoveSelectionInPlanOfView(scene, mask, &total);
        POINT2D unused{0, 0};
        const bool alignedFound =
            GetObjectCrashShift(scene, i, uint32_t(mask), 1, &aligned, &unused, &alignedCorner);
        if (!pushFound && !alignedFound) continue;
        MoveSelectionInPlanOfView(scene, mask, alignedFound ? &aligned : &push);
        if ((scene->UseObject(i)->blockFlags4 & (kStretchesInWidth | kStretchesInHeight)) &&
            CountInMask(scene, mask) == 1)
            StretchToFaces(scene, mask, i, alignedFound ? alignedCorner : pushCorner);
        break;
    }
    // Released a little short of a unit or a corner along the viewed wall (the drop lands on a
    // pixel), the selection meets it when it lies within the scene's margin, as in plan: a
    // hand's drop leaves no sliver between units.
    if (scene->crashMargin < 0) {
        MarkSelection(scene, mask);
        const int wall = WallFacedInElevation(scene, mask, 2.0);
        if (wall >= 0) {
            CloseGapAlongWall(scene, mask, wall, -scene->crashMargin);
            MarkSelection(scene, mask);
            LevelWithNeighbour(scene, mask, -scene->crashMargin);
        }
        ClearMarks(scene);
    }
    if (anchor) TreatSelCrashInPlan(scene, mask, 0, 0, 0);
    return 1;
}

void PutSelectionAgainstWall(SCENE* scene, int mask, int rank, int wall, int alongOwnAxis) {
    OBJECT* o = scene->UseObject(rank);
    OBJECT* w = scene->UseObject(wall);
    if (!o || !w || rank == wall) return;
    POINT2D p[4];
    WallFootprint(w, p);
    POINT3D wallPos{};
    double wallAngle = 0;
    w->GetPutPos(0, &wallPos, &wallAngle);

    RECT2D r{};
    const POINT2D centre = scene->GetMaskRect2D(mask, &r, 0) > 0 ? RectCentre(r) : Plan(o->pos);
    // The face nearer to the selection: the far one (p1-p2) on a tie.
    const bool farFace = Distance(p[1], centre) <= Distance(p[0], centre);
    const POINT2D faceA = farFace ? p[1] : p[0];
    const POINT2D faceB = farFace ? p[2] : p[3];
    const bool reversed = (o->state & kObjReversed) != 0;

    if (alongOwnAxis == 0) {
        // Everything put on a wall stands on the side its depth runs to (a wall's thickness, an
        // article's depth from its back): on the wall's far face it takes the wall's angle, on
        // its near face it faces the other way, so that it stays on the selection's side
        // whichever way round the room was laid. A reversed object runs the other way.
        double target = wallAngle;
        if (farFace == reversed) target += M_PI;
        const POINT3D pivot = At(centre, 0);
        if (o->angle != target)
            TransformSelection(scene, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, target, 0, 0);
        o = scene->UseObject(rank);

        const POINT3D from = o->pos;
        POINT2D to = Plan(from);
        const int32_t gapAfter = o->setDistanceStart, gapBefore = o->setDistanceEnd;
        if (gapAfter == -1 && gapBefore == -1) {
            to.ProjectOnVector(&faceA, &faceB);
            KeepAlongFace(scene, mask, faceA, faceB, Plan(from), &to);
        } else {
            int32_t count = 0;
            const POINT2D* outline = scene->UseObjectPlanPoints(rank, &count);
            // The free stretch of the wall the object stands in: after the opening before it
            // (spanAfter) and up to the opening after it (spanBefore).
            int32_t spanAfter = 0, spanBefore = 0;
            GetWallFreeSpan(scene, wall, outline, count, &spanAfter, &spanBefore);
            POINT2D start = faceA, end = faceB;
            if ((!farFace && reversed) || (farFace && !reversed)) std::swap(start, end);
            const int32_t width =
                o->kind == OBJTYPE_TECHNICALSYMBOL ? 0 : o->ObjectToSceneUnit(o->size.x);
            const double d = gapAfter != -1 ? double(spanAfter) + gapAfter + width
                                            : double(spanBefore) - gapBefore;
            to.SetOnVectorAtDistance(&start, &end, d);
            o->setDistanceStart = o->setDistanceEnd = -1;
        }
        MoveFromTo(scene, mask, from, At(to, from.z));
        return;
    }

    // Along the object's own axis, up to the face.
    POINT3D normal{}, other{};
    double normalAngle = 0, otherAngle = 0;
    o->GetPutPos(0, &normal, &normalAngle);
    o->GetPutPos(1, &other, &otherAngle);
    const POINT2D start = Plan(reversed ? other : normal);
    const double angle = reversed ? otherAngle : normalAngle;
    const POINT2D ray{Clamp32(std::llround(start.x + kOwnAxisRay * std::cos(angle))),
                      Clamp32(std::llround(start.y + kOwnAxisRay * std::sin(angle)))};
    POINT2D x{};
    if (!x.IntersectLines(&start, &ray, &faceA, &faceB)) return;
    const POINT2D endMiddle{p[0].x / 2 + p[1].x / 2, p[0].y / 2 + p[1].y / 2};
    const POINT3D& f =
        Distance(Plan(normal), endMiddle) < Distance(Plan(other), endMiddle) ? normal : other;
    const double reach = double(o->ObjectToSceneUnit(o->size.x)) + o->ObjectToSceneUnit(o->size.y);
    if (Distance(Plan(f), x) < reach) MoveFromTo(scene, mask, f, At(x, f.z));
}

void SnapSelectionToContact(SCENE* scene, int mask, int rank, LIST* contacts) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !contacts || contacts->count == 0) return;
    if (o->kind != OBJTYPE_WALL) {
        SnapToContact(scene, mask, rank, contacts, false);
        return;
    }
    ScratchList own(int(sizeof(SYNCPT)));
    GetObjectSyncPoints(scene, rank, kSyncAllTypes, nullptr, 0, own.Use());
    const bool isWall = o->kind == OBJTYPE_WALL;
    if (isWall) {
        // A moved wall docks its own ends onto another wall's ends.
        for (int k = 0; k < own.Count(); ++k) {
            auto* p = static_cast<SYNCPT*>(own.list.UseItem(k));
            if (p->type == kSyncReceiverEnd0)
                p->type = kSyncAnchor;
            else if (p->type == kSyncReceiverEnd1)
                p->type = kSyncAnchorFirst;
        }
    }
    RECT2D r{};
    const POINT2D centre =
        scene->GetSelectionRect2D(uint32_t(mask), &r, 0) > 0 ? RectCentre(r) : Plan(o->pos);
    unsigned mode = AllTiles(scene, mask) ? 7u : 3u;
    if (isWall) mode += kMatchNoTurn;
    int ia = -1, ib = -1;
    if (!SCENE2D_MatchSyncPoints(own.Use(), contacts, &centre, mode, nullptr, nullptr, &ia, &ib))
        return;
    const SYNCPT a = own.At<SYNCPT>(ia);
    const SYNCPT b = *static_cast<const SYNCPT*>(contacts->UseItem(ib));

    OBJECT* other = scene->UseObject(b.entry);
    if (isWall && a.entry == rank && other && other->kind == OBJTYPE_WALL && b.entry != rank) {
        // Walls join end to end: the nearest pair of ends decides.
        POINT3D mine[2], theirs[2];
        double unused = 0;
        o->GetPutPos(0, &mine[0], &unused);
        o->GetPutPos(1, &mine[1], &unused);
        other->GetPutPos(0, &theirs[0], &unused);
        other->GetPutPos(1, &theirs[1], &unused);
        int bestMine = 0, bestTheirs = 0;
        double best = -1;
        for (int m = 0; m < 2; ++m)
            for (int t = 0; t < 2; ++t) {
                const double d = Distance(Plan(mine[m]), Plan(theirs[t]));
                if (best < 0 || d < best) {
                    best = d;
                    bestMine = m;
                    bestTheirs = t;
                }
            }
        const POINT3D target = At(Plan(theirs[bestTheirs]), 0);
        if (bestMine == bestTheirs) {
            // Start on start or end on end: the wall turns round and its other end docks.
            const POINT3D source = At(Plan(mine[1 - bestMine]), 0);
            TransformSelection(scene, uint32_t(mask), &source, o->angle, 0, 0, &target,
                               o->angle + M_PI, 0, 0);
        } else {
            MoveFromTo(scene, mask, At(Plan(mine[bestMine]), 0), target);
        }
        return;
    }
    const POINT3D source{a.x, a.y, 0, 0}, target{b.x, b.y, 0, 0};
    TransformSelection(scene, uint32_t(mask), &source, a.angle, 0, 0, &target, b.angle, 0, 0);
}

void SnapSelectionToPathContact(SCENE* scene, int mask, int rank, LIST* contacts) {
    if (!scene->UseObject(rank) || !contacts || contacts->count == 0) return;
    ScratchList own(int(sizeof(SYNCPT)));
    GetObjectPathSyncPoints(scene, rank, own.Use());
    if (own.Count() == 0) return;
    // The turning centre: the middle of the selection's rectangle in the 3D store, whatever
    // camera the scene keeps; without one, the middle of the points that move.
    RECT2D r{};
    if (!Selection3DRect(scene, mask, &r)) {
        r = RECT2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int k = 0; k < own.Count(); ++k) {
            const POINT2D p{own.At<SYNCPT>(k).x, own.At<SYNCPT>(k).y};
            r.Extend(&p, 0, 0);
        }
    }
    const POINT2D centre = RectCentre(r);
    int ia = -1, ib = -1;
    if (!SCENE2D_MatchSyncPoints(own.Use(), contacts, &centre, 7, nullptr, nullptr, &ia, &ib))
        return;
    const SYNCPT a = own.At<SYNCPT>(ia);
    const SYNCPT b = *static_cast<const SYNCPT*>(contacts->UseItem(ib));
    const POINT2D flat[2] = {{a.x, a.y}, {b.x, b.y}};
    POINT3D space[2]{};
    scene->store3D.elevation.ElevationPoint2DToPoint3D(2, flat, space);
    const double facing = scene->store3D.elevation.ElevationGetAngle() - M_PI;
    TransformSelection(scene, uint32_t(mask), &space[0], facing, 0, a.angle, &space[1], facing, 0,
                       b.angle);
}

int GetSelectionWallShift(SCENE* scene, int mask, POINT2D* shift) {
    if (shift) *shift = POINT2D{0, 0};
    RECT2D sel{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool any = false;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!InMask(o, mask) || !o->IsCrashable()) continue;
        if (o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR) continue;
        RECT2D r;
        if (!scene->GetObjectRect2DInView(i, &r, 1) || r.xmin > r.xmax || r.ymin > r.ymax) continue;
        sel.Union(&sel, &r);
        any = true;
    }
    if (!any) return 0;

    const double view = scene->store3D.elevation.ElevationGetAngle();
    bool found = false;
    POINT2D best{0, 0};
    double bestLength = 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* w = scene->UseObject(i);
        if (w->kind != OBJTYPE_WALL) continue;
        if ((w->flags2 & (kObj2Absent | kObj2AbsentUnder)) || (w->state & kHiddenOrExcluded))
            continue;
        // Facing the view, either way, within a degree.
        double turn =
            std::fmod(std::fabs(geom::NormalizeAngle(w->angle) - geom::NormalizeAngle(view)), M_PI);
        if (turn > M_PI / 2) turn = M_PI - turn;
        if (turn > kOneDegree) continue;
        RECT2D face;
        if (!scene->GetObjectRect2DInView(i, &face, 1) || face.xmin > face.xmax ||
            face.ymin > face.ymax)
            continue;
        if (sel.IsInside(&face)) return 0; // already on a face
        if (!RECT2D::Intersects(&face, &sel)) continue;
        auto axis = [](int32_t lo, int32_t hi, int32_t faceLo, int32_t faceHi) {
            if (lo < faceLo) return Clamp32(int64_t(faceLo) - lo);
            if (hi > faceHi) return Clamp32(int64_t(faceHi) - hi);
            return int32_t(0);
        };
        const POINT2D s{axis(sel.xmin, sel.xmax, face.xmin, face.xmax),
                        axis(sel.ymin, sel.ymax, face.ymin, face.ymax)};
        const double length = std::hypot(double(s.x), double(s.y));
        if (!found || length < bestLength) {
            found = true;
            best = s;
            bestLength = length;
        }
    }
    if (!found) return 0;
    if (shift) *shift = best;
    return 1;
}

} // namespace orvex
