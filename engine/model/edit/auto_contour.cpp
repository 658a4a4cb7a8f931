// The automatic contour of the objects of an outline type: the edges that the objects' plan
// drawings mark for the outline code are gathered at the objects' heights, the gaps between
// neighbours repaired, the edges inside the group removed, and the rest chained into scene
// paths that follow the outside of the group.
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/islands.h"
#include "engine/model/edit/object_at_point.h"

#include "engine/base/list.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/view_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// Outline flags of the outline type.
constexpr int kPreferLower = 0x1;   // keep the lower of duplicates, probe below the edges
constexpr int kTakeBottoms = 0x2;   // compare the objects' bottoms, not their tops
constexpr int kDropCovered = 0x4;   // drop edges that another object covers
constexpr int kKeepRightHand = 0x8; // of near-parallel edges keep the right-hand one

// Objects left out of the gathering.
constexpr uint32_t kGatherExcludedState = 0x41A4000;
constexpr uint32_t kGatherExcluded2 = 0x400 | 0xC0;

constexpr int kEdgeGrowStep = 15;

int Kind(const POINT3D& p) {
    return p.flags & 0xFF;
}

void SetKind(POINT3D* p, int kind) {
    p->flags = int16_t((uint16_t(p->flags) & 0xFF00) | (kind & 0xFF));
}

int Kind(const CONTOUREDGE& e) {
    return Kind(e.start);
}

bool Excluded(const CONTOUREDGE& e) {
    return (e.flags & kContourExcluded) != 0;
}

CONTOUREDGE* Edges(LIST* list) {
    return static_cast<CONTOUREDGE*>(list->UseItems());
}

POINT2D Plan(const POINT3D& p) {
    return POINT2D{p.x, p.y};
}

bool SameXYZ(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

double PlanLength(const CONTOUREDGE& e) {
    return std::hypot(double(e.end.x) - e.start.x, double(e.end.y) - e.start.y);
}

using orvex::contour::TOLERANCES;
using orvex::contour::Truncated;

TOLERANCES MakeTolerances(const SCENE& s) {
    const double per = s.mmPerUnit > 0 ? s.mmPerUnit : 1.0;
    auto mm = [per](double v) { return Truncated(v / per); };
    return TOLERANCES{mm(8), mm(15), mm(50), mm(300), mm(10), mm(20)};
}

// Whether the end of edge i is free: no other edge that is not excluded has an end within
// the tolerance of it. *touching gets the edge that touches it (-1 when free).
bool IsFreeEnd(LIST* list, int i, const POINT3D& end, int32_t tol, int* touching = nullptr,
               const CONTOUREDGEGRID* grid = nullptr) {
    int index = -1, which = 0;
    const int found = grid
                          ? CONTOUREDGE_FindTouchingEndIn(*grid, list, i, &end, tol, &index, &which)
                          : CONTOUREDGE_FindTouchingEnd(list, i, &end, tol, &index, &which);
    if (touching) *touching = found ? index : -1;
    return !found;
}

// An entry that draws the same contour polyline twice (a scripted unit draws its carcass for
// its settings and again as its part) gives each of its edges twice. The twin would touch
// every end, so that no end was ever free and no gap to a neighbour ever bridged: of the
// edges from `first` on (one object's), an exact repeat of an earlier one goes at once.
void DropRepeatedEdges(LIST* list, int first) {
    for (int i = list->count - 1; i > first; --i) {
        const CONTOUREDGE e = Edges(list)[i];
        for (int j = first; j < i; ++j) {
            const CONTOUREDGE& d = Edges(list)[j];
            if (SameXYZ(d.start, e.start) && SameXYZ(d.end, e.end) && d.flags == e.flags &&
                d.start.flags == e.start.flags) {
                list->RemoveItem(i);
                break;
            }
        }
    }
}

// ---- the passes over the edges, in the order the contour runs them ----

// Far beyond the 32-bit heights of a scene, far below what the 64-bit sums could overflow.
constexpr double kMaxGatherHeight = 1e15;

// The edges of code 35 + n of the objects whose top (or bottom) lies in the range.
bool GatherEdges(SCENE* s, uint32_t mask, int n, int flags, int32_t minimum, int32_t maximum,
                 LIST* edges) {
    const int selected = mask ? s->GetSelectionNb(mask) : 0;
    const double scenePer = s->mmPerUnit > 0 ? s->mmPerUnit : 1.0;
    const int32_t low = Truncated(minimum / scenePer), high = Truncated(maximum / scenePer);
    VIEWQUERIES& views = ViewQueries();
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!o) continue;
        if (selected > 0 && !(o->state & mask)) continue;
        if ((o->state & kGatherExcludedState) || (o->flags2 & kGatherExcluded2)) continue;
        if (o->drawing2D == -1) continue;
        double scaled = o->size.z;
        if (o->mmPerUnit != s->mmPerUnit && o->mmPerUnit > 0)
            scaled = double(o->size.z) * o->mmPerUnit / scenePer;
        // A height the scene's unit makes larger than any drawing could hold has no edge at a
        // height of the range (and would overflow the sums below).
        if (!std::isfinite(scaled) || std::fabs(scaled) > kMaxGatherHeight) continue;
        const int64_t height = std::llround(scaled);
        const int64_t bottom = o->altitudeType == ALTITUDETYPE_UNDER ? o->pos.z - height : o->pos.z;
        const int64_t at = (flags & kTakeBottoms) ? bottom : bottom + height;
        if (at < low || at > high) continue;
        const int first = edges->count;
        if (!views.GetEntryCodeSegments(&s->store2D, r, n, int32_t(at), edges)) return false;
        DropRepeatedEdges(edges, first);
    }
    return true;
}

int OwnSide(const SCENE* s, int32_t tag, const POINT3D& from, const POINT3D& at,
            const TOLERANCES& t);

// Whether the corner behind the crossing `x` of two edges is anything but a pocket of floor
// closed by walls: something stands in it (at a probe's length in from the crossing on the
// side of each edge's own object, within the objects' height, as for a faced edge), or no wall
// closes it behind both edges within a unit's depth. Two legs of an L whose fronts stop short
// of each other with their corner unit gone leave that pocket: joined, their top would be
// laid over it. A side that cannot be told keeps the edges paired.
bool CornerHeld(const SCENE* s, const orvex::ObjectAtPointFinder& objects, const CONTOUREDGE& a,
                const POINT3D& aFixed, const CONTOUREDGE& b, const POINT3D& bFixed,
                const POINT2D& x, int flags, const TOLERANCES& t) {
    double px = x.x, py = x.y;
    double inward[2][2] = {}; // toward each edge's own object, across the edge
    int k = 0;
    for (const auto& [e, fixed] : {std::pair{&a, &aFixed}, std::pair{&b, &bFixed}}) {
        const POINT3D at{x.x, x.y, fixed->z, 0};
        const int own = OwnSide(s, e->tag, *fixed, at, t);
        const double dx = double(x.x) - fixed->x, dy = double(x.y) - fixed->y;
        const double length = std::hypot(dx, dy);
        if (own == 0 || length <= 0) return true;
        inward[k][0] = -own * dy / length;
        inward[k][1] = own * dx / length;
        px += inward[k][0] * t.probe20;
        py += inward[k][1] * t.probe20;
        ++k;
    }
    const int32_t z = (flags & kTakeBottoms) ? aFixed.z + 1 : aFixed.z - 1;
    const POINT3D probe{Truncated(px), Truncated(py), z, 0};
    if (objects.Find(&probe, -1, -1) >= 0) return true;
    // A wall across each way in from the probe, before anything else.
    const double reach = 2 * t.t300 + t.t300 / 3; // a unit's depth, with room to spare
    for (const auto& n : inward) {
        const POINT3D back{Truncated(px - n[0] * t.t8), Truncated(py - n[1] * t.t8), z, 0};
        const POINT2D from{probe.x, probe.y};
        POINT3D crossing{};
        if (!objects.NearestOutlineCrossing(&back, &from, &crossing, reach, -1)) return true;
        const POINT3D beyond{Truncated(crossing.x + n[0] * t.probe10),
                             Truncated(crossing.y + n[1] * t.probe10), z, 0};
        const int r = objects.Find(&beyond, -1, -1);
        if (r < 0 || s->UseObject(r)->kind != OBJTYPE_WALL) return true;
    }
    return false;
}

// Kind-0 edges whose ends stop short of each other near a corner meet at the
// crossing of their lines, unless an extension would cross another object, or the corner
// behind their crossing is empty.
void PairEdges(const SCENE* s, const orvex::ObjectAtPointFinder& objects, LIST* list, int flags,
               const TOLERANCES& t) {
    auto pairable = [](const CONTOUREDGE& e) {
        return Kind(e) == 0 && !(e.flags & (kContourExcluded | kContourDropDangling));
    };
    // The list does not grow here: its items stay where they are. A pair has an end of one
    // within 50 mm of an end of the other: each edge looks only at the edges whose boxes come
    // that near one of its ends, the grid following the ends moved.
    CONTOUREDGE* edges = Edges(list);
    CONTOUREDGEGRID grid(list);
    std::vector<int32_t> near, nearEnd;
    for (int a = 0; edges && a < list->count; ++a) {
        if (!pairable(edges[a])) continue;
        auto nearA = [&](int after) {
            grid.Near(edges[a].start, t.t50, &near);
            grid.Near(edges[a].end, t.t50, &nearEnd);
            const size_t starts = near.size();
            near.insert(near.end(), nearEnd.begin(), nearEnd.end());
            std::inplace_merge(near.begin(), near.begin() + std::ptrdiff_t(starts), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
            return size_t(std::upper_bound(near.begin(), near.end(), after) - near.begin());
        };
        for (size_t k = nearA(-1); k < near.size();) {
            const int b = near[k++];
            if (!pairable(edges[a])) break;
            if (b == a || !pairable(edges[b]) || edges[a].start.z != edges[b].start.z) continue;
            CONTOUREDGE A = edges[a];
            CONTOUREDGE B = edges[b];
            const POINT2D as = Plan(A.start), ae = Plan(A.end), bs = Plan(B.start),
                          be = Plan(B.end);
            // Which ends move: A's start with B's end, or A's end with B's start.
            int aEnd = -1;
            if (PT26(&as, &be, t.t50) && IsFreeEnd(list, a, A.start, t.t8, nullptr, &grid) &&
                IsFreeEnd(list, b, B.end, t.t8, nullptr, &grid))
                aEnd = 0;
            else if (PT26(&ae, &bs, t.t50) && IsFreeEnd(list, a, A.end, t.t8, nullptr, &grid) &&
                     IsFreeEnd(list, b, B.start, t.t8, nullptr, &grid))
                aEnd = 1;
            if (aEnd < 0) continue;
            POINT2D x{};
            if (!x.IntersectLines(&as, &ae, &bs, &be)) continue;
            if (x.IsWithinSegmentBox(&as, &ae, 0) || x.IsWithinSegmentBox(&bs, &be, 0)) continue;
            POINT3D& aMoving = aEnd == 0 ? A.start : A.end;
            const POINT3D& aFixed = aEnd == 0 ? A.end : A.start;
            POINT3D& bMoving = aEnd == 0 ? B.end : B.start;
            const POINT3D& bFixed = aEnd == 0 ? B.start : B.end;
            auto crosses = [&](const POINT3D& fixed, const POINT3D& moving, int tag) {
                const POINT2D m = Plan(moving);
                return objects.NearestOutlineCrossing(&fixed, &m, nullptr, m.GetDistanceTo(&x),
                                                      tag) != 0;
            };
            if (crosses(aFixed, aMoving, A.tag) || crosses(bFixed, bMoving, B.tag)) continue;
            if (!CornerHeld(s, objects, A, aFixed, B, bFixed, x, flags, t)) continue;
            aMoving.x = bMoving.x = x.x;
            aMoving.y = bMoving.y = x.y;
            edges[a] = A;
            edges[b] = B;
            grid.Refile(a);
            grid.Refile(b);
            k = nearA(b);
        }
    }
}

// An end run on to the side of another edge of its level splits that edge there (a T), so
// that a run turns the corner of an L rather than going on behind its other leg. The part of
// the split edge on the side of the run's own object lies behind that run (the front of the
// corner unit that a blind leg, dropped short of it, runs on to): the run turns the corner
// over it, and it carries nothing of its own.
// Which side of a run from `from` to `at` the object of rank `tag` lies on: 1 left, -1 right,
// 0 when a point a probe's length off the run, halfway, does not tell.
int OwnSide(const SCENE* s, int32_t tag, const POINT3D& from, const POINT3D& at,
            const TOLERANCES& t) {
    const double dx = double(at.x) - from.x, dy = double(at.y) - from.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0) return 0;
    const POINT2D left{Truncated(from.x + dx / 2 - dy / length * t.probe20),
                       Truncated(from.y + dy / 2 + dx / length * t.probe20)};
    const POINT2D right{Truncated(from.x + dx / 2 + dy / length * t.probe20),
                        Truncated(from.y + dy / 2 - dx / length * t.probe20)};
    const bool inLeft = s->store2D.IsPoint2DInEntry(tag, &left, 0) != 0;
    const bool inRight = s->store2D.IsPoint2DInEntry(tag, &right, 0) != 0;
    return inLeft == inRight ? 0 : inLeft ? 1 : -1;
}

void SplitEdgeAt(const SCENE* s, LIST* list, CONTOUREDGEGRID* grid, int moved, const POINT3D& from,
                 const POINT3D& at, const TOLERANCES& t) {
    const POINT2D p = Plan(at);
    const int32_t tag = Edges(list)[moved].tag;
    const double dx = double(at.x) - from.x, dy = double(at.y) - from.y;
    const int ownSide = OwnSide(s, tag, from, at, t);
    // The side of the run a point lies on: 1 left, -1 right.
    auto side = [&](const POINT3D& q) {
        const double cross = dx * (double(q.y) - from.y) - dy * (double(q.x) - from.x);
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    };
    // The edge split has the end within 8 mm of it: only the edges filed that near the end.
    std::vector<int32_t> near;
    grid->Near(at, t.t8, &near);
    for (const int j : near) {
        CONTOUREDGE e = Edges(list)[j];
        if (j == moved || Excluded(e) || e.start.z != at.z) continue;
        const POINT2D a = Plan(e.start), b = Plan(e.end);
        if (!p.IsNearSegment(&a, &b, t.t8, 1) || PT26(&p, &a, t.t8) || PT26(&p, &b, t.t8))
            continue;
        CONTOUREDGE piece = e;
        piece.start.x = at.x;
        piece.start.y = at.y;
        piece.start.flags = e.start.flags;
        e.end.x = at.x;
        e.end.y = at.y;
        if (ownSide != 0 && side(e.start) == ownSide) e.flags |= kContourExcluded;
        if (ownSide != 0 && side(piece.end) == ownSide) piece.flags |= kContourExcluded;
        Edges(list)[j] = e;
        list->AddItem(&piece);
        grid->Refile(j);
        grid->FileAppended();
        return;
    }
}

// Whether the outline an end running on from `from` past `end` meets at `crossing` stands
// across the run's own band (a wall, a tall unit, the corner unit a blind leg runs on to), not
// only touching its line from the far side: the side of the units of the other leg, their corner
// unit gone, lies along the line of this leg's front, and running on to it would lay a piece
// over the empty corner.
bool StopsTheRun(const SCENE* s, const orvex::ObjectAtPointFinder& objects, int32_t tag,
                 const POINT3D& from, const POINT3D& end, const POINT3D& crossing,
                 const TOLERANCES& t) {
    const int own = OwnSide(s, tag, from, end, t);
    const double dx = double(crossing.x) - from.x, dy = double(crossing.y) - from.y;
    const double length = std::hypot(dx, dy);
    if (own == 0 || length <= 0) return true;
    // A point just past the crossing, on the run's own side.
    const double ux = dx / length, uy = dy / length;
    const POINT3D probe{Truncated(crossing.x + ux * t.t8 - own * uy * t.probe10),
                        Truncated(crossing.y + uy * t.t8 + own * ux * t.probe10), end.z, 0};
    return objects.Find(&probe, tag, -1) >= 0;
}

// Free ends (or ends touching a kind-5 edge) run on to the nearest outline of another
// object within 300 mm that stands across their run.
void ExtendFreeEnds(const SCENE* s, const orvex::ObjectAtPointFinder& objects, LIST* list,
                    const TOLERANCES& t) {
    // Ends move and split edges are appended: the grid follows both.
    CONTOUREDGEGRID grid(list);
    for (int i = 0; i < list->count; ++i) {
        for (int which = 0; which < 2; ++which) {
            CONTOUREDGE e = Edges(list)[i];
            const int kind = Kind(e);
            if (Excluded(e) || kind == 2 || kind == 3 || kind == 7) break;
            POINT3D& end = which == 0 ? e.start : e.end;
            const POINT3D& other = which == 0 ? e.end : e.start;
            int touching = -1;
            if (!IsFreeEnd(list, i, end, t.t8, &touching, &grid) &&
                Kind(Edges(list)[touching]) != 5)
                continue;
            const POINT2D b = Plan(end);
            POINT3D crossing{};
            if (!objects.NearestOutlineCrossing(&other, &b, &crossing, t.t300, e.tag)) continue;
            if (!StopsTheRun(s, objects, e.tag, other, end, crossing, t)) continue;
            end.x = crossing.x;
            end.y = crossing.y;
            Edges(list)[i] = e;
            grid.Refile(i);
            SplitEdgeAt(s, list, &grid, i, other, end, t);
        }
    }
}

// Edges dropped when they dangle go while one of their ends is free.
void DropDanglingEdges(LIST* list, const TOLERANCES& t) {
    // Nothing moves here: one grid answers every pass.
    const CONTOUREDGEGRID grid(list);
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < list->count; ++i) {
            const CONTOUREDGE e = Edges(list)[i];
            if (Excluded(e) || !(e.flags & kContourDropDangling)) continue;
            if (!IsFreeEnd(list, i, e.start, t.t8, nullptr, &grid) &&
                !IsFreeEnd(list, i, e.end, t.t8, nullptr, &grid))
                continue;
            Edges(list)[i].flags |= kContourExcluded;
            changed = true;
        }
    }
}

// Of two edges over the same ends the higher (the lower with flag 1) stays; a shared
// side, given once each way, goes altogether.
void DropDuplicates(LIST* list, int flags, const TOLERANCES& t) {
    const int32_t h = t.t8 / 2;
    CONTOUREDGE* e = Edges(list);
    // A duplicate has an end within h of A's start: only the edges filed that near it.
    const CONTOUREDGEGRID grid(list);
    std::vector<int32_t> near;
    for (int a = 0; e && a < list->count; ++a) {
        grid.Near(e[a].start, h, &near);
        for (const int b : near) {
            if (Excluded(e[a])) break;
            if (b == a || Excluded(e[b])) continue;
            const POINT2D as = Plan(e[a].start), ae = Plan(e[a].end), bs = Plan(e[b].start),
                          be = Plan(e[b].end);
            const bool same = PT26(&as, &bs, h) && PT26(&ae, &be, h);
            const bool reversed = PT26(&as, &be, h) && PT26(&ae, &bs, h);
            if (!same && !reversed) continue;
            const bool drop = (flags & kPreferLower) ? e[b].start.z >= e[a].start.z
                                                     : e[b].start.z <= e[a].start.z;
            if (!drop) continue;
            e[b].flags |= kContourExcluded;
            if (e[a].start.IsNear(&e[b].end, h) && e[a].end.IsNear(&e[b].start, h)) {
                e[a].flags |= kContourExcluded;
                break;
            }
        }
    }
}

// Of two long edges running side by side within 50 mm, the right-hand one stays.
void DropNearParallel(LIST* list, const TOLERANCES& t) {
    CONTOUREDGE* e = Edges(list);
    // The other edge has an end within 50 mm of A's start: only the edges filed that near it.
    const CONTOUREDGEGRID grid(list);
    std::vector<int32_t> near;
    for (int a = 0; e && a < list->count; ++a) {
        grid.Near(e[a].start, t.t50, &near);
        for (const int b : near) {
            if (Excluded(e[a]) || PlanLength(e[a]) <= 2.0 * t.t50) break;
            if (b == a || Excluded(e[b]) || e[b].start.z != e[a].start.z) continue;
            const POINT2D as = Plan(e[a].start), ae = Plan(e[a].end), bs = Plan(e[b].start),
                          be = Plan(e[b].end);
            const bool near = (PT26(&bs, &as, t.t50) && PT26(&be, &ae, t.t50)) ||
                              (PT26(&bs, &ae, t.t50) && PT26(&be, &as, t.t50));
            if (!near) continue;
            if (bs.IsOnTheLeftOfVector(&as, &ae) != 1) {
                e[a].flags |= kContourExcluded;
                break;
            }
            e[b].flags |= kContourExcluded;
        }
    }
}

// Edges lying along another edge, then edges shorter than 8 mm. Two sides of neighbours that
// face each other a few millimetres apart (each along the other, running opposite ways) go
// together, as a shared side does: were one left, the run would fork into the gap between
// them and its chain would cross the room.
void DropCoveredAndShort(LIST* list, const TOLERANCES& t) {
    CONTOUREDGE* e = Edges(list);
    // A's start lies within 8 mm of the other edge, inside its box widened that much: only the
    // edges filed that near it.
    const CONTOUREDGEGRID grid(list);
    std::vector<int32_t> near;
    for (int a = 0; e && a < list->count; ++a) {
        grid.Near(e[a].start, t.t8, &near);
        for (const int b : near) {
            if (Excluded(e[a])) break;
            if (b == a || Excluded(e[b])) continue;
            const POINT2D as = Plan(e[a].start), ae = Plan(e[a].end), bs = Plan(e[b].start),
                          be = Plan(e[b].end);
            if (!as.IsNearSegment(&bs, &be, t.t8, 1) || !ae.IsNearSegment(&bs, &be, t.t8, 1))
                continue;
            e[a].flags |= kContourExcluded;
            const double along = (double(ae.x) - as.x) * (double(be.x) - bs.x) +
                                 (double(ae.y) - as.y) * (double(be.y) - bs.y);
            if (e[a].tag != e[b].tag && along < 0 && bs.IsNearSegment(&as, &ae, t.t8, 1) &&
                be.IsNearSegment(&as, &ae, t.t8, 1))
                e[b].flags |= kContourExcluded;
        }
    }
    for (int i = 0; e && i < list->count; ++i)
        if (PlanLength(e[i]) < t.t8) e[i].flags |= kContourExcluded;
}

// An edge whose left side another object covers (the probe point inside it) goes.
void DropCoveredByObjects(const orvex::ObjectAtPointFinder& objects, LIST* list, int n, int flags,
                          const TOLERANCES& t) {
    const CONTOUREDGEGRID grid(list);
    for (int i = 0; i < list->count; ++i) {
        const CONTOUREDGE e = Edges(list)[i];
        if (Excluded(e)) continue;
        int prev = -1, next = -1;
        CONTOUREDGE_FindNeighboursIn(grid, list, i, &prev, &next);
        auto anchored = [list](int k) {
            if (k < 0) return false;
            const CONTOUREDGE& m = Edges(list)[k];
            return (m.flags & kContourAnchor) && Kind(m) != 5;
        };
        const bool prevAnchored = anchored(prev), nextAnchored = anchored(next);
        const double length = PlanLength(e);
        if (length <= 0) continue;
        double along = length / 2;
        if (prevAnchored && !nextAnchored)
            along = t.probe20;
        else if (nextAnchored && !prevAnchored)
            along = length - t.probe20;
        const double ux = (double(e.end.x) - e.start.x) / length,
                     uy = (double(e.end.y) - e.start.y) / length;
        const double aside = Kind(e) == 4 ? t.probe10 : t.probe20;
        // Off the edge to its left.
        POINT3D probe{Truncated(e.start.x + ux * along - uy * aside),
                      Truncated(e.start.y + uy * along + ux * aside),
                      (flags & kPreferLower) ? e.end.z - 1 : e.end.z + 1, 0};
        if (objects.Find(&probe, e.tag, n) >= 0) Edges(list)[i].flags |= kContourExcluded;
    }
}

// The fronts the last contour kept for a lone unit behind another's side, with the scene it
// was made of: the worktops' laying asks for them right after, before probing such a front.
// Plain data, so that the engine's shut-down may reset it after the C++ exits have run; a front
// past the room kept is laid as any other.
struct KeptFacedFronts {
    static constexpr int kRoom = 64;
    const SCENE* scene = nullptr;
    int count = 0;
    POINT3D starts[kRoom], ends[kRoom];
};
KeptFacedFronts g_keptFacedFronts;

// With covered edges dropped, or along the objects' bottoms (units standing side by side on
// the floor): an edge that another object stands right in front of (on the side away from its
// own object, within the height of the objects it was gathered from) is no outer edge: the
// side of a unit against the front of the corner unit, the part of a run's front that the
// other leg of an L stands before. Left in, it would lay a plinth between two units and a
// worktop piece of its own over the corner. A unit's contour runs with the unit on its left;
// a worktop piece's outline turns the other way, and what stands on its right is what is set
// into it (a sink, a hob), not in front of it.
void DropFacedEdges(const SCENE* s, const orvex::ObjectAtPointFinder& objects, LIST* list, int n,
                    int flags, const TOLERANCES& t) {
    std::vector<int> faced;
    for (int i = 0; i < list->count; ++i) {
        const CONTOUREDGE e = Edges(list)[i];
        const double length = PlanLength(e);
        if (Excluded(e) || length <= 0) continue;
        const double ux = (double(e.end.x) - e.start.x) / length,
                     uy = (double(e.end.y) - e.start.y) / length;
        POINT3D probe{Truncated(e.start.x + ux * length / 2 + uy * t.probe20),
                      Truncated(e.start.y + uy * length / 2 - ux * t.probe20),
                      (flags & kTakeBottoms) ? e.end.z + 1 : e.end.z - 1, 0};
        const POINT2D right{probe.x, probe.y};
        if (s->store2D.IsPoint2DInEntry(e.tag, &right, 0)) {
            probe.x = Truncated(e.start.x + ux * length / 2 - uy * t.probe20);
            probe.y = Truncated(e.start.y + uy * length / 2 + ux * t.probe20);
        }
        if (objects.Find(&probe, e.tag, n) >= 0) {
            Edges(list)[i].flags |= kContourExcluded;
            faced.push_back(i);
        }
    }
    // A narrow unit left alone in the corner of an L stands wholly behind the other leg's end:
    // every edge it gave is faced, and no run turns the corner over it (the other leg's front
    // ends short of it). Its faced edges stay when nothing else of it is left and open floor
    // lies beyond one end of them, just inside the unit's own side (the unit beside it gone):
    // its top takes a piece of its own along them. A unit with a neighbour beside it is turned
    // over by the run, and a plinth never runs between two units.
    if (flags & kTakeBottoms) return;
    KeptFacedFronts& remembered = g_keptFacedFronts;
    remembered.scene = s;
    remembered.count = 0;
    if (faced.empty()) return;
    // The objects with an edge left, gathered once: asked of every faced edge.
    std::unordered_set<int32_t> withEdgeLeft;
    // The tags are copied out of the packed edges before the set takes them by reference.
    for (int k = 0; k < list->count; ++k)
        if (!Excluded(Edges(list)[k])) withEdgeLeft.insert(int32_t{Edges(list)[k].tag});
    // A unit whose row goes on beside it (a neighbour with an edge left, its front running on
    // to the other leg and turning the corner there, as a run does into a peninsula standing in
    // front of its end) is covered by the piece that turns that corner: a piece of its own would
    // lie under that one.
    auto keeps = [&](int i) {
        const CONTOUREDGE& e = Edges(list)[i];
        if (withEdgeLeft.count(int32_t{e.tag})) return false;
        const double length = PlanLength(e);
        const double ux = (double(e.end.x) - e.start.x) / length,
                     uy = (double(e.end.y) - e.start.y) / length;
        const POINT2D inside{Truncated(e.start.x + ux * length / 2 - uy * t.probe20),
                             Truncated(e.start.y + uy * length / 2 + ux * t.probe20)};
        if (!s->store2D.IsPoint2DInEntry(e.tag, &inside, 0)) return false;
        bool openEnd = false;
        for (const double along : {-double(t.probe20), length + t.probe20}) {
            const POINT3D probe{Truncated(e.start.x + ux * along - uy * t.probe20),
                                Truncated(e.start.y + uy * along + ux * t.probe20), e.end.z - 1, 0};
            const int beside = objects.Find(&probe, e.tag, -1);
            if (beside < 0)
                openEnd = true;
            else if (withEdgeLeft.count(int32_t(beside)))
                return false;
        }
        return openEnd;
    };
    std::vector<int> kept;
    for (const int i : faced)
        if (keeps(i)) kept.push_back(i);
    for (const int i : kept) {
        Edges(list)[i].flags = int16_t(Edges(list)[i].flags & ~kContourExcluded);
        if (remembered.count < KeptFacedFronts::kRoom) {
            remembered.starts[remembered.count] = Edges(list)[i].start;
            remembered.ends[remembered.count++] = Edges(list)[i].end;
        }
    }
}

// Kind-6 edges go into paths as they stand, one path per tag run.
void AddDirectPaths(SCENE* s, LIST* list, int n, int flags) {
    bool any = false;
    int32_t tag = 0;
    int path = -1;
    for (int i = 0; i < list->count; ++i) {
        const CONTOUREDGE e = Edges(list)[i];
        if (Excluded(e) || Kind(e) != 6) continue;
        if (!any || e.tag != tag) {
            any = true;
            tag = e.tag;
            path = -1;
            if (!s->NewPathWithFlags(int16_t(flags), uint8_t(n))) continue;
            path = s->NbPath() - 1;
            s->AddPointInPath(path, e.start);
        }
        if (path >= 0) s->AddPointInPath(path, e.end);
    }
}

// One candidate of the chaining.
struct CANDIDATE {
    int index = -1;
    double s = 0;
    POINT3D nearEnd{}, farEnd{};
};

// Chains grown from each anchor edge, preferring edges that lead back to an anchor
// or against another object, and turning the way the outline flags ask.
void ChainEdges(SCENE* s, const orvex::ObjectAtPointFinder& objects, LIST* list, int n, int flags,
                const TOLERANCES& t) {
    const int preferredDirection = (flags & kKeepRightHand) ? 1 : 0;
    // The chaining moves no edge: one grid gives the edges with an end near each tip.
    const CONTOUREDGEGRID grid(list);
    std::vector<int32_t> near;
    // The chaining only ever excludes edges: the first anchor left lies at or after the last
    // one taken, and the search for it goes on from there rather than from the first edge.
    int anchor = 0;
    for (;;) {
        const CONTOUREDGE* edges = Edges(list);
        int i = anchor;
        while (edges && i < list->count && (Excluded(edges[i]) || !(edges[i].flags & kContourAnchor)))
            ++i;
        if (!edges || i >= list->count) break;
        anchor = i;
        std::vector<POINT3D> chain;
        {
            CONTOUREDGE& a = Edges(list)[anchor];
            a.flags |= kContourExcluded;
            chain.push_back(a.start);
            chain.push_back(a.end);
        }
        for (int direction = 0; direction < 2; ++direction) {
            POINT3D tip = direction == 0 ? chain.back() : chain.front();
            POINT3D base = direction == 0 ? chain[chain.size() - 2] : chain[1];
            while (!POINT3D::Tab_IsLooped(chain.data(), int(chain.size()))) {
                const bool smallest = direction == preferredDirection;
                CANDIDATE bounded, open;
                bounded.s = open.s = smallest ? 2.0 : -2.0;
                const double bx = double(tip.x) - base.x, by = double(tip.y) - base.y;
                const double baseLength = std::hypot(bx, by);
                const CONTOUREDGE* edges = Edges(list);
                grid.Near(tip, t.t8, &near);
                for (const int k : near) {
                    if (!edges) break;
                    const CONTOUREDGE e = edges[k];
                    if (Excluded(e)) continue;
                    const bool startNear = e.start.IsNear(&tip, t.t8) != 0;
                    const bool endNear = e.end.IsNear(&tip, t.t8) != 0;
                    if (!startNear && !endNear) continue;
                    bool fromStart = startNear;
                    if (startNear && endNear)
                        fromStart = e.start.GetDistanceTo(&tip) <= e.end.GetDistanceTo(&tip);
                    const POINT3D nearEnd = fromStart ? e.start : e.end;
                    const POINT3D farEnd = fromStart ? e.end : e.start;
                    const double fx = double(farEnd.x) - base.x, fy = double(farEnd.y) - base.y;
                    const double farLength = std::hypot(fx, fy);
                    const double turn = baseLength > 0 && farLength > 0
                                            ? (bx * fy - by * fx) / (baseLength * farLength)
                                            : 0.0;
                    if (std::fabs(turn) < 0.005) {
                        // Straight on: only when the far end lies beyond the tip.
                        const POINT2D f = Plan(farEnd), tp = Plan(tip), bp = Plan(base);
                        if (f.Projection(&tp, &bp) >= 0) continue;
                    }
                    bool isOpen = !(e.flags & kContourAnchor);
                    if (isOpen) isOpen = !CONTOUREDGE_ChainReachesAnchor(list, k, &farEnd, t.t8);
                    if (isOpen) {
                        // The point 15 mm beyond the far end, just above (below) the edge.
                        const double dx = double(farEnd.x) - nearEnd.x,
                                     dy = double(farEnd.y) - nearEnd.y;
                        const double d = std::hypot(dx, dy);
                        POINT3D beyond = farEnd;
                        if (d > 0) {
                            beyond.x = Truncated(farEnd.x + dx / d * t.t15);
                            beyond.y = Truncated(farEnd.y + dy / d * t.t15);
                        }
                        beyond.z = (flags & kPreferLower) ? farEnd.z - 1 : farEnd.z + 1;
                        beyond.flags = 0;
                        if (objects.Find(&beyond, e.tag, -1) >= 0) isOpen = false;
                    }
                    CANDIDATE& best = isOpen ? open : bounded;
                    const bool better = smallest ? turn < best.s : turn > best.s;
                    if (!better) continue;
                    best.index = k;
                    best.s = turn;
                    best.nearEnd = nearEnd;
                    best.farEnd = farEnd;
                }
                const CANDIDATE& taken = bounded.index >= 0 ? bounded : open;
                if (taken.index < 0) break;
                CONTOUREDGE& e = Edges(list)[taken.index];
                e.flags |= kContourExcluded;
                const int kind = Kind(e);
                if (direction == 0) {
                    if (!SameXYZ(chain.back(), taken.farEnd)) {
                        chain.push_back(taken.farEnd);
                        SetKind(&chain[chain.size() - 2], kind);
                    }
                } else if (!SameXYZ(chain.front(), taken.farEnd)) {
                    chain.insert(chain.begin(), taken.farEnd);
                    SetKind(&chain.front(), kind);
                }
                base = taken.nearEnd;
                tip = taken.farEnd;
            }
        }
        if (!s->NewPathWithFlags(int16_t(flags), uint8_t(n))) continue;
        const int path = s->NbPath() - 1;
        if (!s->SetPathPoints(path, chain.data(), int(chain.size()))) continue;
        orvex::RemoveAlignedPathPoints(s, path);
        orvex::SplitPathAtGaps(s, path);
    }
}

} // namespace

int POINT3D_IsNearlyAligned(const POINT3D* a, const POINT3D* b, const POINT3D* c,
                            double tolerance) {
    if (!a || !b || !c) return 0;
    const POINT2D pa = Plan(*a), pb = Plan(*b), pc = Plan(*c);
    const double angle = PTN2(&pa, &pb, &pc);
    const double shorter = std::min(pb.GetDistanceTo(&pa), pb.GetDistanceTo(&pc));
    return std::fabs(std::sin(angle) * shorter) < tolerance ? 1 : 0;
}

namespace orvex {

int RemoveAlignedPathPoints(SCENE* scene, int32_t path) {
    int32_t count = 0;
    const POINT3D* stored = scene->UsePath(path, &count);
    if (!stored) return 0;
    std::vector<POINT3D> p(stored, stored + count);
    const double tol = MakeTolerances(*scene).t8;
    auto straight = [](int kind) { return kind != 6 && kind != 8; };
    for (size_t i = 1; i + 1 < p.size();) {
        const int kind = Kind(p[i]);
        if (kind == Kind(p[i - 1]) && straight(kind) &&
            POINT3D_IsNearlyAligned(&p[i - 1], &p[i], &p[i + 1], tol)) {
            p.erase(p.begin() + long(i));
            continue;
        }
        ++i;
    }
    const size_t n = p.size();
    if (n >= 4 && POINT3D::Tab_IsLooped(p.data(), int(n)) &&
        POINT3D_IsNearlyAligned(&p[n - 2], &p[0], &p[1], tol)) {
        p.pop_back();
        p.front() = p.back();
    }
    if (p.size() == size_t(count)) return 1;
    return scene->SetPathPoints(path, p.data(), int(p.size()));
}

int SplitPathAtGaps(SCENE* scene, int32_t path) {
    if (path == -2) path = scene->currentPath;
    int32_t count = 0;
    const POINT3D* stored = scene->UsePath(path, &count);
    if (!stored) return 0;
    const std::vector<POINT3D> p(stored, stored + count);
    if (std::none_of(p.begin(), p.end(), [](const POINT3D& q) { return Kind(q) == 6; })) return 1;
    std::vector<std::vector<POINT3D>> pieces;
    bool inPiece = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const bool gap = Kind(p[i]) == 6;
        if (inPiece) {
            if (!gap) {
                pieces.back().push_back(p[i]);
                continue;
            }
            // The gap point ends the piece as a plain point.
            POINT3D last = p[i];
            SetKind(&last, 0);
            pieces.back().push_back(last);
            inPiece = false;
            continue;
        }
        const bool starts = !gap && (i == 0 || Kind(p[i - 1]) == 6) && i + 1 < p.size();
        if (!starts) continue;
        pieces.push_back({p[i]});
        inPiece = true;
    }
    OUTLINE record{0, 255};
    const LIST* records = scene->UseMember(kMemberPaths);
    if (path < records->count) std::memcpy(&record, records->UseItem(path), sizeof record);
    const int before = scene->NbPath();
    for (const std::vector<POINT3D>& piece : pieces) {
        if (scene->AddPath(&record, piece.data(), int(piece.size()))) continue;
        // The path stays whole rather than in part.
        if (scene->NbPath() > before) scene->RemovePathes(before, scene->NbPath() - before);
        return 0;
    }
    scene->RemovePath(path);
    return 1;
}

int BuildAutomaticContour(SCENE* scene, uint32_t mask, int n, int flags, int32_t minimum,
                          int32_t maximum, LIST* edges, int clearing) {
    const TOLERANCES t = MakeTolerances(*scene);
    // The probes ask which object holds a point, or which outline a line crosses, many times
    // over a scene that the contour does not change: the objects are filed once, when the first
    // probe comes.
    std::optional<orvex::ObjectAtPointFinder> finder;
    auto objects = [&]() -> const orvex::ObjectAtPointFinder& {
        if (!finder) finder.emplace(scene);
        return *finder;
    };
    LIST gathered{};
    LIST* list = edges;
    if (!list) {
        gathered.Create(kEdgeGrowStep, int(sizeof(CONTOUREDGE)));
        list = &gathered;
        // What was gathered before memory ran out is still worked on.
        GatherEdges(scene, mask, n, flags, minimum, maximum, list);
        if (list->count > 0)
            CloseFreeBacks(scene, objects(), list, (flags & kTakeBottoms) != 0, t);
    }
    if (list->itemSize == int(sizeof(CONTOUREDGE)) && list->count > 0) {
        PairEdges(scene, objects(), list, flags, t);
        CONTOUREDGE_SplitAtCrossings(list, t.t8);
        ExtendFreeEnds(scene, objects(), list, t);
        DropDanglingEdges(list, t);
        DropDuplicates(list, flags, t);
        if (flags & kKeepRightHand) DropNearParallel(list, t);
        DropCoveredAndShort(list, t);
        if (flags & kDropCovered) DropCoveredByObjects(objects(), list, n, flags, t);
        if (flags & (kDropCovered | kTakeBottoms))
            DropFacedEdges(scene, objects(), list, n, flags, t);
    }
    if (clearing) scene->ClearPath(-1);
    if (list->itemSize == int(sizeof(CONTOUREDGE)) && list->count > 0) {
        AddDirectPaths(scene, list, n, flags);
        ChainEdges(scene, objects(), list, n, flags, t);
    }
    if (scene->NbPath() == 0) scene->NewPath();
    if (list == &gathered) gathered.Destroy();
    return 1;
}

} // namespace orvex

bool IsKeptFacedFront(const SCENE* scene, const POINT3D& a, const POINT3D& b, int32_t tolerance) {
    const KeptFacedFronts& remembered = g_keptFacedFronts;
    if (!scene || remembered.scene != scene) return false;
    const POINT2D pa = Plan(a), pb = Plan(b);
    for (int i = 0; i < remembered.count; ++i) {
        const POINT2D s = Plan(remembered.starts[i]), e = Plan(remembered.ends[i]);
        if ((PT26(&pa, &s, tolerance) && PT26(&pb, &e, tolerance)) ||
            (PT26(&pa, &e, tolerance) && PT26(&pb, &s, tolerance)))
            return true;
    }
    return false;
}

void ResetKeptFacedFronts() {
    g_keptFacedFronts = KeptFacedFronts{};
}
