// The snaps of a selection onto what it touches (contact_snaps.h).
#include "engine/model/edit/contact_snaps.h"

#include "engine/geometry/polyrel.h"
#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/scene/view_queries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace orvex::crash;

namespace orvex {

// Collects one candidate height change over all pairs of selected object and neighbour, the
// smallest that passes the tests, then moves the whole selection by it once. Objects keep their
// heights relative to each other, since the change is never applied to one alone.
void LevelWithNeighbour(SCENE* s, int mask, int32_t reach) {
    if (reach <= 0) return;
    int32_t highest = INT32_MIN, lowest = INT32_MAX;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        highest = std::max(highest, top);
        lowest = std::min(lowest, bottom);
    }
    // Tests the extent of the whole selection, not of the object being compared, and refuses only
    // a move that crosses a limit. With wallHeight 2500 and a highest top of 2490, a rise of 20 is
    // refused; a selection whose top is already at 2510 is not held back by the ceiling.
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
            // Both comparisons are strict, so a neighbour that merely rests on top or lies just
            // below does not count: with an object from 0 to 720, one starting at 720 is passed
            // over.
            if (!(b < top && t > bottom)) continue;
            // Beside it: the two outlines, each shrunk by a unit, meet or are flush.
            std::vector<POINT2D> other;
            // Flush outlines shrunk by a unit each stand 2 apart, so 2.5 accepts them with half a
            // unit to spare for rounding.
            if (!ShrunkOutline(s, j, &other) || RingDistance(ring, other) > 2.5) continue;
            // An object from 100 to 818 beside one from 97 to 820 gives +2 for the tops and -3 for
            // the bottoms; +2 is kept. The differences are taken in 64 bits so that extreme
            // heights cannot overflow.
            for (const int64_t dz : {int64_t(t) - top, int64_t(b) - bottom}) {
                if (dz == 0 || std::llabs(dz) > reach || !withinRoom(dz)) continue;
                // Strictly nearer, so on equal distances the first one found stays, and tops are
                // tried before bottoms.
                if (!found || std::llabs(dz) < std::llabs(int64_t(best))) {
                    best = int32_t(dz);
                    found = true;
                }
            }
        }
    }
    if (!found) return;
    int32_t own = -1, other = -1;
    // The overlap is noted before the move because only a new one takes the move back: a selection
    // that already stood in something keeps its new height.
    const bool overlapped = FindOverlap(s, mask, &own, &other);
    Shift(s, mask, 0, 0, best);
    if (!overlapped && FindOverlap(s, mask, &own, &other)) Shift(s, mask, 0, 0, -best);
}

// Goes through the neighbours in the order they are listed and lets the first that qualifies
// decide: either the selection moves out of it, or a wall in the way ends the search with false.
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
        // Both outlines are measured along the neighbour's own axes, so the object may stand at
        // another angle and the way out is still square to the neighbour's sides.
        const TurnedBox a = BoxAlong(ring, angle), n = BoxAlong(other, angle);
        // The moves out past each of the neighbour's four sides, the outlines having been
        // shrunk by a unit on each side: along its width, then across it.
        const double out[4] = {n.hi - a.lo + 2, n.lo - a.hi - 2, n.far - a.near + 2,
                               n.near - a.far - 2};
        // An overlap needs more than half a unit on all four sides; flush boxes give 0 on one of
        // them and are passed over.
        if (out[0] <= 0.5 || out[1] >= -0.5 || out[2] <= 0.5 || out[3] >= -0.5) continue;
        int k = 0;
        // The shortest of the four wins, and on a tie the earlier one.
        for (int e = 1; e < 4; ++e)
            if (std::fabs(out[e]) < std::fabs(out[k])) k = e;
        const double ux = std::cos(angle), uy = std::sin(angle);
        // Entries 0 and 1 run along the direction (ux, uy), 2 and 3 along its perpendicular (-uy,
        // ux). At angle 0, out[2] thus becomes a pure move in y.
        const double dx = k < 2 ? out[k] * ux : -out[k] * uy,
                     dy = k < 2 ? out[k] * uy : out[k] * ux;
        const POINT2D to{Clamp32(std::llround(dx)), Clamp32(std::llround(dy))};
        // Only the displacement matters here, so the path is given from the origin with no turn.
        // The next shortest side is not tried when this one is blocked.
        if (MoveGoesThroughWall(s, mask, POINT2D{0, 0}, to, 0)) return false;
        Shift(s, mask, to.x, to.y, 0);
        return true;
    }
    return false;
}

// Asks the matcher for the best pair, tests the move it implies and, if that is refused, strikes
// the partner and asks again. Each refusal shortens the list by one, so the loop ends; nothing
// moves until a pair has passed all the tests.
bool SnapToContact(SCENE* s, int mask, int rank, LIST* contacts, bool keepAngle,
                   const std::vector<MadeContact>* keep) {
    OBJECT* o = s->UseObject(rank);
    if (!o || !contacts || contacts->count == 0) return false;
    ScratchList own(int(sizeof(SYNCPT)));
    orvex::GetObjectSyncPoints(s, rank, kSyncAllTypes, nullptr, 0, own.Use());
    RECT2D r{};
    const POINT2D centre =
        s->GetSelectionRect2D(uint32_t(mask), &r, 0) > 0 ? RectCentre(r) : Plan(o->pos);
    const unsigned mode = AllTiles(s, mask) ? 7u : 3u;
    // Refused partners are removed from this working list, so the caller's contacts keep their
    // entries.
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
        // A difference just under a full circle counts as no turn, just like one near 0, so
        // rounding does not make keepAngle refuse an aligned partner.
        const bool turns = std::fabs(turn) > 1e-6 && std::fabs(turn - 2 * M_PI) > 1e-6;
        if ((keepAngle && turns) ||
            MoveGoesThroughWall(s, mask, POINT2D{a.x, a.y}, POINT2D{b.x, b.y}, b.angle - a.angle) ||
            (keep && MoveBreaksContact(s, *keep, POINT2D{a.x, a.y}, POINT2D{b.x, b.y},
                                       b.angle - a.angle))) {
            // This rules the partner out for all of the object's own points, not only for the one
            // it was paired with.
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

// Anything but a wall goes through SnapToContact, free to turn and with no contacts to keep. A
// wall uses the match mainly to learn which object it meets; if that is another wall, the
// distances between their ends decide the move instead.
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
            // The types change only in the scratch list handed to the matcher; the wall itself is
            // not altered.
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
        // Tries the four pairs of ends; a negative best means none yet, and a tie keeps the
        // earlier pair.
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
            // A wall from (10, 0) to (3010, 0) whose start is nearest another's start at (0, 0)
            // has its far end brought there and is turned by half a circle. Its start lands at
            // (3000, 0), so it still lies on the same side, with its direction reversed.
            TransformSelection(scene, uint32_t(mask), &source, o->angle, 0, 0, &target,
                               o->angle + M_PI, 0, 0);
        } else {
            // Start and end already follow on from each other, so the wall is only moved and keeps
            // its angle.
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
        // Starts inside out so that the first point sets all the sides; the early return on an
        // empty list guarantees at least one point.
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
    // The match was made in the flat coordinates of the elevation, so both points go back into
    // space before the selection is moved.
    scene->store3D.elevation.ElevationPoint2DToPoint3D(2, flat, space);
    // The same facing is given for source and target, so the heading stays as it is and only the
    // difference between a.angle and b.angle turns the selection.
    const double facing = scene->store3D.elevation.ElevationGetAngle() - M_PI;
    TransformSelection(scene, uint32_t(mask), &space[0], facing, 0, a.angle, &space[1], facing, 0,
                       b.angle);
}

} // namespace orvex
