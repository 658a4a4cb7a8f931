// The collision modules' reading of the plan about a selection (crash_geometry.h): the searches
// of obstacles and walls near a probe, the shrunk outlines, the rings' distances, and the tests
// of a move against the walls and the neighbours it leaves.
#include "engine/model/edit/crash_geometry.h"

#include "engine/geometry/polyrel.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/view_queries.h"

#include <algorithm>
#include <vector>

namespace orvex::crash {

// Ranks come out ascending, as InMaskRanks lists them. InMask has to be tested first: it turns
// down a null object, which CrashableNotWall would dereference.
std::vector<int32_t> SelectedCrashables(const SCENE* s, int mask) {
    std::vector<int32_t> out;
    for (const int32_t i : InMaskRanks(s, mask))
        if (const OBJECT* o = orvex::PeekObject(s, i); InMask(o, mask) && CrashableNotWall(o))
            out.push_back(i);
    return out;
}

// IsObstacle also drops whatever bears kObjTempMark, so the selection's dependants are left out
// only if the caller has marked them beforehand.
std::vector<int32_t> ObstaclesNear(SCENE* s, int mask, const RECT2D& probe) {
    std::vector<int32_t> out;
    for (const int32_t j : orvex::ContactSearchRanks(s, probe))
        if (IsObstacle(orvex::PeekObject(s, j), mask)) out.push_back(j);
    return out;
}

std::vector<int32_t> WallRanks(const SCENE* s) {
    std::vector<int32_t> walls;
    // The tally answers when it can; otherwise every object is read for its kind.
    if (orvex::TallyRanksOfKind(s, OBJTYPE_WALL, &walls)) return walls;
    for (int w = 0; w < s->GetObjectNb(); ++w)
        if (orvex::PeekObject(s, w)->kind == OBJTYPE_WALL) walls.push_back(w);
    return walls;
}

std::vector<int32_t> OutlinesNear(SCENE* s, const RECT2D& probe) {
    std::vector<int32_t> ranks;
    const int n = s->GetObjectNb();
    if (&ViewQueries() == &ProductionViewQueries() && orvex::PlanBoundsMeeting(s, probe, &ranks)) {
        // The index may file ranks beyond the present object count. Being ascending, they are all
        // at the back: with n = 40, {3, 38, 41, 42} becomes {3, 38}.
        while (!ranks.empty() && ranks.back() >= n)
            ranks.pop_back();
        return ranks;
    }
    // Without the index every rank is returned. The max keeps a negative count from becoming a
    // huge size_t.
    ranks.resize(size_t(std::max(n, 0)));
    for (size_t r = 0; r < ranks.size(); ++r)
        ranks[r] = int32_t(r);
    return ranks;
}

std::vector<int32_t> WallsNear(SCENE* s, const RECT2D& probe) {
    std::vector<int32_t> ranks;
    const int n = s->GetObjectNb();
    if (&ViewQueries() != &ProductionViewQueries() || !orvex::PlanBoundsMayMeet(s, probe, &ranks))
        return WallRanks(s);
    while (!ranks.empty() && ranks.back() >= n)
        ranks.pop_back();
    // Objects past the 2D store's entries have no filed bounds to compare, so they are taken
    // wherever the probe lies: with 120 entries and 123 objects, ranks 120 to 122 are added.
    for (int r = std::max(s->store2D.GetEntryNb(), 0); r < n; ++r)
        ranks.push_back(r);
    std::vector<int32_t> walls;
    for (const int32_t r : ranks)
        if (orvex::PeekObject(s, r)->kind == OBJTYPE_WALL) walls.push_back(r);
    return walls;
}

bool Selection3DRect(SCENE* s, int mask, RECT2D* out) {
    // Marks left by an earlier step would widen the rectangle, since it is taken over
    // kObjTempMark. They are cleared again at the end, so a caller that had marked the selection
    // must mark it anew.
    ClearMarks(s);
    s->MarkSelectionKeepingDependants(mask, int(kObjTempMark), int(kObjCatalogued));
    const int n = s->GetMaskRect2D(int(kObjTempMark), out, 1);
    ClearMarks(s);
    return n > 0;
}

bool ShrunkOutline(SCENE* s, int rank, std::vector<POINT2D>* out) {
    ScratchList outline(int(sizeof(POINT2D)));
    // Cleared before the outline is asked for, so a false return leaves the ring empty.
    out->clear();
    if (!orvex::GetObjectPlanOutline(s, rank, -1, 1, outline.Use()) || outline.Count() < 3)
        return false;
    for (int k = 0; k < outline.Count(); ++k)
        out->push_back(outline.At<POINT2D>(k));
    return true;
}

// Nothing in the scene is moved: each object's ring is carried in memory, then tested twice. The
// outline test finds a wall the object would end in; the path test finds one it would jump over
// entirely.
bool MoveGoesThroughWall(SCENE* s, int mask, const POINT2D& from, const POINT2D& to, double turn) {
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        const POINT2D before = RingMiddle(ring);
        for (POINT2D& p : ring)
            p = Carried(p, from, to, turn);
        // The old middle is carried, not measured again: the bounds of a turned ring can have
        // another middle, and the path must follow one point of the object.
        const POINT2D after = Carried(before, from, to, turn);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // Only the walls whose outline's bounds meet the carried ring can hold it: the others'
        // outlines are not read.
        const std::vector<int32_t> near = OutlinesNear(s, GrownRingBounds(ring, 1));
        // A wall whose centreline the middle's path crosses has its footprint about the path:
        // the walls about the ring and the path are all that can answer.
        std::vector<POINT2D> swept = ring;
        // Adding both middles stretches the bounds over the whole path: a 600 wide ring carried
        // from x = 0 to x = 5000 gives -1 to 5301, not 4699 to 5301.
        swept.push_back(before);
        swept.push_back(after);
        auto next = near.begin();
        for (const int32_t w : WallsNear(s, GrownRingBounds(swept, 1))) {
            OBJECT* wall = orvex::PeekObject(s, w);
            if (!IsStandingWall(wall) || InMask(wall, mask)) continue;
            // Both lists are ascending, so the search resumes where the last wall left it.
            next = std::lower_bound(next, near.end(), w);
            if (next != near.end() && *next == w &&
                orvex::IsObjectInOutlineAndHeight(s, w, ring.data(), int(ring.size()), top, bottom))
                return true;
            POINT2D f[4];
            WallFootprint(wall, f);
            // Halving before adding keeps large coordinates from overflowing, at the cost of a
            // unit at most: 101 and 201 give 50 + 100 = 150.
            const POINT2D start{f[0].x / 2 + f[1].x / 2, f[0].y / 2 + f[1].y / 2};
            const POINT2D end{f[2].x / 2 + f[3].x / 2, f[2].y / 2 + f[3].y / 2};
            if (SegmentsCross(before, after, start, end)) return true;
        }
    }
    return false;
}

// Containment is settled first, then each pair of edges is tried for a crossing and for its
// nearest ends.
double RingDistance(const std::vector<POINT2D>& a, const std::vector<POINT2D>& b) {
    auto segment = [](const POINT2D& p, const POINT2D& q, const POINT2D& r) {
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((double(r.x) - p.x) * dx + (double(r.y) - p.y) * dy) / len : 0;
        // Past an end, the distance is to that end: from (13, 4) to the segment (0, 0)-(10, 0), t
        // = 1.3 becomes 1 and the result is 5.
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x + t * dx - r.x, p.y + t * dy - r.y);
    };
    // An infinite distance makes a ring of under three points neither a contact nor an overlap.
    if (a.size() < 3 || b.size() < 3) return HUGE_VAL;
    // One point of each ring is enough: a ring only partly inside the other has crossing edges,
    // found below.
    if (geom::RingHolds(a, b[0]) || geom::RingHolds(b, a[0])) return 0;
    double best = HUGE_VAL;
    for (size_t i = 0; i < a.size(); ++i) {
        const POINT2D& p = a[i];
        const POINT2D& q = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
            const POINT2D& r = b[j];
            const POINT2D& t = b[(j + 1) % b.size()];
            if (SegmentsCross(p, q, r, t)) return 0;
            // Only the first end of each edge is measured; the second is the first end of the next
            // edge, the rings being closed by the modulo.
            best = std::min({best, segment(p, q, r), segment(r, t, p)});
        }
    }
    return best;
}

std::vector<MadeContact> ContactsMade(SCENE* s, int mask, double reach) {
    std::vector<MadeContact> made;
    for (const int32_t i : SelectedCrashables(s, mask)) {
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // The two extra units leave room for rounding the reach: 50.4 becomes 50, and the bounds
        // grow by 52.
        const RECT2D probe = GrownRingBounds(ring, Clamp32(std::llround(reach) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(j, &t, &b);
            // Heights must truly overlap: an object whose bottom is at 860 is not beside one whose
            // top is at 860.
            if (!(b < top && t > bottom)) continue;
            std::vector<POINT2D> other;
            if (!ShrunkOutline(s, j, &other)) continue;
            const double d = RingDistance(ring, other);
            if (d <= reach) made.push_back({i, j, d});
        }
    }
    return made;
}

// Call it before the move is applied, since the outlines are read from the scene and carried here.
bool MoveBreaksContact(SCENE* s, const std::vector<MadeContact>& made, const POINT2D& from,
                       const POINT2D& to, double turn) {
    const double reach = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
    for (const MadeContact& c : made) {
        // A turn alone has a reach of 0, so it passes over every contact.
        if (c.distance >= reach) continue;
        std::vector<POINT2D> ring, other;
        if (!ShrunkOutline(s, c.own, &ring) || !ShrunkOutline(s, c.other, &other)) continue;
        for (POINT2D& p : ring)
            p = Carried(p, from, to, turn);
        // The half unit absorbs the rounding of carried points: a contact at 2 may open to 2.5,
        // one at 0 to 1.5.
        if (RingDistance(ring, other) > std::max(c.distance, 1.0) + 0.5) return true;
    }
    return false;
}

// The two ranks are written only when a pair is found.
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
            // With a top at 860, a bottom at 858 is let pass and one at 857 counts.
            if (!(b < top - kRounding && t > bottom + kRounding)) continue;
            // The other's outline shrunk by a unit too: still met, the two overlap.
            ScratchList outline(int(sizeof(POINT2D)));
            if (!orvex::GetObjectPlanOutline(s, j, -1, 1, outline.Use()) || outline.Count() < 3)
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
                    // The point is passed as a ring of three equal points, to meet RingDistance's
                    // minimum; up to 2 units outside still counts as within.
                    for (const POINT2D& p : in)
                        if (!geom::RingHolds(out, p) && RingDistance({p, p, p}, out) > 2)
                            return false;
                    return true;
                };
                // Housing needs both the height range and the plan outline of one to lie within
                // the other's.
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

// The second direction is the first turned a quarter to the left: at angle 0, lo and hi span x,
// near and far span y. The ring must have points.
TurnedBox BoxAlong(const std::vector<POINT2D>& ring, double angle) {
    const double ux = std::cos(angle), uy = std::sin(angle);
    TurnedBox b;
    RingSpan(ring, ux, uy, &b.lo, &b.hi);
    RingSpan(ring, -uy, ux, &b.near, &b.far);
    return b;
}

double SharedArea(const TurnedBox& a, const TurnedBox& b) {
    // Each side is held at 0 separately: boxes 10 apart both ways would otherwise give -10 * -10 =
    // 100.
    return std::max(0.0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo)) *
           std::max(0.0, std::min(a.far, b.far) - std::max(a.near, b.near));
}

} // namespace orvex::crash
