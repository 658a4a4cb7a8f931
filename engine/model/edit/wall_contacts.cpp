// The selection against walls and out of them (wall_contacts.h).
#include "engine/model/edit/wall_contacts.h"

#include "engine/geometry/polyrel.h"
#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/edit/set_in_alignment.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/wall_facing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace orvex::crash;

namespace {

constexpr double kOwnAxisRay = 2000.0;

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

} // namespace

namespace orvex {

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
        double turn = std::fmod(
            std::fabs(geom::NormalizeAngle(wall->angle) - geom::NormalizeAngle(view)), M_PI);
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

} // namespace orvex

namespace {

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

} // namespace

namespace orvex {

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

} // namespace orvex

namespace {

// The selection put onto a wall's face stays within the face's length: at a free end of the
// wall (the room's open edge) it does not reach past the wall, out of the room. `to` is where
// the point `from` of the selection goes; a selection longer than the face is left as it is.
void KeepAlongFace(SCENE* s, int mask, const POINT2D& faceA, const POINT2D& faceB,
                   const POINT2D& from, POINT2D* to) {
    const double length = Distance(faceA, faceB);
    if (length < 1) return;
    const double ux = (double(faceB.x) - faceA.x) / length,
                 uy = (double(faceB.y) - faceA.y) / length;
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

} // namespace

namespace orvex {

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

int WallTurnedAs(SCENE* s, int mask, int rank) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    if (!o) return -1;
    return WallBehind(s, mask, rank, o->ObjectToSceneUnit(o->size.y) + kAlongWallReach);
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
