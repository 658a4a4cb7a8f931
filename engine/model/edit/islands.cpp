// Islands (islands.h): the rules that treat free-standing rows of units as one.
#include "engine/model/edit/islands.h"

#include "engine/geometry/contour.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/edit/path_segments.h"
#include "engine/model/edit/picking.h"
#include "platform/user/system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace orvex::crash;
using namespace orvex::laying;

namespace orvex {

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

bool IslandAcross(SCENE* s, const OBJECT& o, int32_t p, int32_t q, int32_t front,
                  AcrossPiece* out) {
    if (s->PathNbPoint(p) != 2 || s->PathNbPoint(q) != 2) return false;
    POINT3D P{}, N{}, Q0{}, Q1{};
    if (!s->GetPointInPath(p, &P, 0) || !s->GetPointInPath(p, &N, 1) ||
        !s->GetPointInPath(q, &Q0, 0) || !s->GetPointInPath(q, &Q1, 1))
        return false;
    if (P.z != N.z || Q0.z != P.z || Q1.z != P.z) return false;
    const double width = PlanLength(P, N);
    if (width < 1 || std::fabs(PlanLength(Q0, Q1) - width) > s->MMToSceneUnit(8)) return false;
    const double ux = (double(N.x) - P.x) / width, uy = (double(N.y) - P.y) / width;
    const double lx = -uy, ly = ux; // toward the units, the depth's side
    // The other run comes back the other way, over the same stretch, on the units' side.
    const double tolerance = s->MMToSceneUnit(8);
    auto along = [&](const POINT3D& r) {
        return (double(r.x) - P.x) * ux + (double(r.y) - P.y) * uy;
    };
    auto across = [&](const POINT3D& r) {
        return (double(r.x) - P.x) * lx + (double(r.y) - P.y) * ly;
    };
    if (std::fabs(along(Q0) - width) > tolerance || std::fabs(along(Q1)) > tolerance) return false;
    const double depth = across(Q0);
    if (depth <= 0 || std::fabs(across(Q1) - depth) > tolerance) return false;
    // The slab: as deep as the island is wide, as long as the island is deep with both
    // overhangs.
    const double slabDepth = o.ObjectToSceneUnit(o.size.y);
    POINT3D lo{0, 0, 0, 0}, hi{0, 0, 0, 0};
    o.GetDimMinMaxStep(&lo, &hi, nullptr);
    const double length = depth + 2.0 * front;
    if (width > slabDepth || hi.x <= 0 || length > o.ObjectToSceneUnit(hi.x)) return false;
    // The units' tops fill the island, and nothing stands at either end of it.
    auto at = [&](double a, double c) {
        const POINT3D probe{Clamp32(std::llround(P.x + ux * a + lx * c)),
                            Clamp32(std::llround(P.y + uy * a + ly * c)), P.z - 1, 0};
        return orvex::GetObjectAtPoint3D(s, &probe, -1, -1) >= 0;
    };
    const double reach = (slabDepth - width) / 2 + s->MMToSceneUnit(20);
    for (const double c : {depth / 4, depth * 3 / 4}) {
        if (!at(width / 2, c)) return false;
        if (at(-reach, c) || at(width + reach, c)) return false;
    }
    out->from = POINT3D{Clamp32(std::llround(N.x - lx * front)),
                        Clamp32(std::llround(N.y - ly * front)), P.z, 0};
    out->to = POINT3D{Clamp32(std::llround(N.x + lx * (depth + front))),
                      Clamp32(std::llround(N.y + ly * (depth + front))), P.z, 0};
    out->shift = Clamp32(std::llround((slabDepth - width) / 2));
    return true;
}

double IslandReach(SCENE* s, const OBJECT& o, int32_t front) {
    POINT3D lo{0, 0, 0, 0}, hi{0, 0, 0, 0};
    o.GetDimMinMaxStep(&lo, &hi, nullptr);
    if (hi.x <= 0) return -1;
    const double deepest = std::max(0.0, double(o.ObjectToSceneUnit(hi.x)) - 2.0 * front);
    return deepest + 2.0 * s->MMToSceneUnit(8) + 2;
}

RunEnds::RunEnds(SCENE* s) {
    for (int q = 0; q < s->NbPath(); ++q) {
        POINT3D e{};
        if (s->PathNbPoint(q) == 2 && s->GetPointInPath(q, &e, 1)) ends_.push_back({e.x, e.y, q});
    }
    std::sort(ends_.begin(), ends_.end(),
              [](const End& a, const End& b) { return a.y < b.y || (a.y == b.y && a.q < b.q); });
}

void RunEnds::Near(const POINT3D& at, double reach, int after, int end,
                   std::vector<int>* out) const {
    out->clear();
    if (reach < 0) return;
    const double ylo = double(at.y) - reach, yhi = double(at.y) + reach;
    auto k = std::lower_bound(ends_.begin(), ends_.end(), ylo,
                              [](const End& e, double y) { return double(e.y) < y; });
    for (; k != ends_.end() && double(k->y) <= yhi; ++k)
        if (k->q > after && k->q < end && std::fabs(double(k->x) - at.x) <= reach)
            out->push_back(k->q);
    std::sort(out->begin(), out->end());
}

std::vector<FacedRow> RowsFacingFrontToFront(SCENE* s) {
    struct Front {
        double ax, ay, bx, by, ux, uy, length;
        int32_t top;
    };
    const double within = s->MMToSceneUnit(20), tolerance = std::max(s->MMToSceneUnit(8), 1);
    // The base units standing on the floor: their fronts (the footprint's third side, run with
    // the unit on its left).
    std::vector<Front> fronts;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = orvex::PeekObject(s, r);
        if (!o || o->kind != OBJTYPE_STANDARD || o->parent >= 0 ||
            (o->state & (kObjExcludedMask | kObjComponent)) || !o->IsCrashable())
            continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        if (bottom > s->MMToSceneUnit(300) || top > s->MMToSceneUnit(1200) || top <= bottom)
            continue;
        POINT2D f[4];
        o->GetFootprint2D(f);
        const double length = std::hypot(double(f[3].x) - f[2].x, double(f[3].y) - f[2].y);
        if (length < 1) continue;
        fronts.push_back({double(f[2].x), double(f[2].y), double(f[3].x), double(f[3].y),
                          (double(f[3].x) - f[2].x) / length, (double(f[3].y) - f[2].y) / length,
                          length, top});
    }
    // The fronts filed by their bounds, so that each asks only those near it: every whole
    // laying asks this of every base unit of the scene.
    std::vector<orvex::RankGrid::Filed> filed;
    auto bounds = [&](const Front& f, double margin) {
        return RECT2D{Clamp32(std::llround(std::floor(std::min(f.ax, f.bx) - margin)) - 1),
                      Clamp32(std::llround(std::floor(std::min(f.ay, f.by) - margin)) - 1),
                      Clamp32(std::llround(std::ceil(std::max(f.ax, f.bx) + margin)) + 1),
                      Clamp32(std::llround(std::ceil(std::max(f.ay, f.by) + margin)) + 1)};
    };
    for (size_t i = 0; i < fronts.size(); ++i)
        filed.push_back({int32_t(i), bounds(fronts[i], 0)});
    const orvex::RankGrid grid(std::move(filed));
    std::vector<int32_t> met;
    // Whether a front faces another, turned half round, nearer than `within` in front of it,
    // over half its length at least.
    auto faced = [&](const Front& a) {
        grid.Meeting(bounds(a, within), &met);
        for (const int32_t k : met) {
            const Front& b = fronts[size_t(k)];
            if (&b == &a || b.top != a.top || a.ux * b.ux + a.uy * b.uy > -0.999) continue;
            // The other's front line, out in front of this one (on its right).
            const double out = (b.ax - a.ax) * a.uy - (b.ay - a.ay) * a.ux;
            if (out < -1 || out > within) continue;
            const double t0 = (b.ax - a.ax) * a.ux + (b.ay - a.ay) * a.uy;
            const double t1 = (b.bx - a.ax) * a.ux + (b.by - a.ay) * a.uy;
            const double shared =
                std::min(a.length, std::max(t0, t1)) - std::max(0.0, std::min(t0, t1));
            if (shared >= a.length / 2) return true;
        }
        return false;
    };
    // Whether a run of the path store already lies along a front, at its middle.
    auto runAlong = [&](const Front& a) {
        const double mx = (a.ax + a.bx) / 2, my = (a.ay + a.by) / 2;
        for (int q = 0; q < s->NbPath(); ++q) {
            int32_t n = 0;
            const POINT3D* p = s->UsePath(q, &n);
            for (int i = 0; p && i + 1 < n; ++i) {
                const double l = PlanLength(p[i], p[i + 1]);
                if (l < 1) continue;
                const double vx = (double(p[i + 1].x) - p[i].x) / l,
                             vy = (double(p[i + 1].y) - p[i].y) / l;
                if (vx * a.ux + vy * a.uy < 0.999) continue;
                const double along = (mx - p[i].x) * vx + (my - p[i].y) * vy;
                const double off = std::fabs((mx - p[i].x) * vy - (my - p[i].y) * vx);
                if (along >= 0 && along <= l && off <= within) return true;
            }
        }
        return false;
    };
    std::vector<Front> rowFronts;
    for (const Front& a : fronts)
        if (faced(a) && !runAlong(a)) rowFronts.push_back(a);
    // Fronts in line end to end make one row.
    std::vector<bool> taken(rowFronts.size(), false);
    std::vector<FacedRow> rows;
    for (size_t i = 0; i < rowFronts.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        Front row = rowFronts[i];
        for (bool grown = true; grown;) {
            grown = false;
            for (size_t j = 0; j < rowFronts.size(); ++j) {
                const Front& b = rowFronts[j];
                if (taken[j] || b.top != row.top || b.ux * row.ux + b.uy * row.uy < 0.999) continue;
                if (std::hypot(b.ax - row.bx, b.ay - row.by) <= tolerance) {
                    row.bx = b.bx, row.by = b.by;
                } else if (std::hypot(b.bx - row.ax, b.by - row.ay) <= tolerance) {
                    row.ax = b.ax, row.ay = b.ay;
                } else {
                    continue;
                }
                taken[j] = grown = true;
            }
        }
        rows.push_back(
            {POINT3D{Clamp32(std::llround(row.ax)), Clamp32(std::llround(row.ay)), row.top, 0},
             POINT3D{Clamp32(std::llround(row.bx)), Clamp32(std::llround(row.by)), row.top, 0}});
    }
    return rows;
}

} // namespace orvex

namespace {

using orvex::contour::TOLERANCES;
using orvex::contour::Truncated;

CONTOUREDGE* Edges(LIST* list) {
    return static_cast<CONTOUREDGE*>(list->UseItems());
}

// A wall hidden from the view (the 3D view hides the one between the camera and the room)
// still stands behind the units against it. The walls are filed by their footprint's
// bounds: a point outside them is in no crossing of the footprint, and each probe looks
// only at the walls whose bounds hold it, not at every wall of a large kitchen.
class FiledWallFootprints {
  public:
    explicit FiledWallFootprints(SCENE* s) : grid_(File(s, &walls_)) {}
    // Whether a standing wall's footprint holds the probe in plan.
    bool Hold(const POINT3D& probe) const {
        const double x = probe.x, y = probe.y;
        grid_.Meeting(RECT2D{probe.x, probe.y, probe.x, probe.y}, &near_);
        for (const int32_t k : near_) {
            if (geom::RingHolds(walls_[size_t(k)], x, y)) return true;
        }
        return false;
    }

  private:
    static std::vector<orvex::RankGrid::Filed> File(SCENE* s,
                                                    std::vector<std::vector<POINT2D>>* walls) {
        std::vector<orvex::RankGrid::Filed> filed;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            OBJECT* w = s->UseObject(r);
            if (!w || w->kind != OBJTYPE_WALL || (w->state & kObjDeleted) ||
                (w->flags2 & (kObj2Absent | kObj2AbsentUnder)))
                continue;
            std::vector<POINT2D> f(4);
            w->GetFootprint2D(f.data());
            RECT2D bounds{};
            bounds.SetFromPoints(f.data(), 4);
            filed.push_back({int32_t(walls->size()), bounds});
            walls->push_back(f);
        }
        return filed;
    }

    std::vector<std::vector<POINT2D>> walls_;
    orvex::RankGrid grid_;
    mutable std::vector<int32_t> near_;
};

// One unit's edges in the list (from, last) and the back its chain leaves open: the chain's two
// free ends (the start of edge `head`, the end of edge `tail`), the unit's footprint, and the
// back's frame (along it ux, uy from f[0], behind it nx, ny, at height z).
struct FREEBACK {
    int32_t tag = -1;
    int from = 0, last = 0, head = -1, tail = -1;
    POINT3D start{}, end{};
    POINT2D f[4]{};
    double length = 0, ux = 0, uy = 0, nx = 0, ny = 0;
    int32_t z = 0;

    // A point `along` the back from f[0] and `behind` it.
    POINT3D BehindAt(double along, double behind) const {
        return POINT3D{Truncated(f[0].x + ux * along + nx * behind),
                       Truncated(f[0].y + uy * along + ny * behind), z, 0};
    }
    // Where a point lies along the back, from f[0].
    double Along(const POINT2D& q) const {
        return (double(q.x) - f[0].x) * ux + (double(q.y) - f[0].y) * uy;
    }
};

// The edges of the object whose run starts at `first`: `back` gets the run and its tag.
void ReadObjectRun(LIST* list, int first, int count, FREEBACK* back) {
    back->tag = Edges(list)[first].tag;
    int last = first;
    while (last < count && Edges(list)[last].tag == back->tag)
        ++last;
    back->from = first;
    back->last = last;
}

// The chain's two free ends: the start of one edge and the end of another, each touching no
// other edge of the object. False unless there is exactly one of each.
bool FindChainEnds(LIST* list, const TOLERANCES& t, FREEBACK* back) {
    auto touches = [&](const POINT3D& p, int self) {
        for (int k = back->from; k < back->last; ++k) {
            if (k == self) continue;
            const CONTOUREDGE& e = Edges(list)[k];
            for (const POINT3D& q : {e.start, e.end})
                if (std::abs(int64_t(q.x) - p.x) <= t.t8 && std::abs(int64_t(q.y) - p.y) <= t.t8 &&
                    std::abs(int64_t(q.z) - p.z) <= t.t8)
                    return true;
        }
        return false;
    };
    int heads = 0, tails = 0;
    for (int k = back->from; k < back->last; ++k) {
        const CONTOUREDGE& e = Edges(list)[k];
        if (!touches(e.start, k)) back->head = k, ++heads;
        if (!touches(e.end, k)) back->tail = k, ++tails;
    }
    if (heads != 1 || tails != 1) return false;
    back->start = Edges(list)[back->head].start, back->end = Edges(list)[back->tail].end;
    return true;
}

// Whether the chain goes round the unit, off its back: both free ends lie on the back, apart. An
// edge along the back itself (a contour traced along one side only) is the whole of it, and
// nothing is to be closed.
bool ChainOpensOffBack(OBJECT* o, LIST* list, const TOLERANCES& t, FREEBACK* back) {
    POINT2D* f = back->f;
    o->GetFootprint2D(f);
    const POINT2D a = Plan(back->start), b = Plan(back->end);
    if (PT26(&a, &b, t.t8) || !a.IsNearSegment(&f[0], &f[1], t.t8, 1) ||
        !b.IsNearSegment(&f[0], &f[1], t.t8, 1))
        return false;
    for (int k = back->from; k < back->last; ++k) {
        const POINT2D p = Plan(Edges(list)[k].start), q = Plan(Edges(list)[k].end);
        if (p.IsNearSegment(&f[0], &f[1], t.t8, 1) && q.IsNearSegment(&f[0], &f[1], t.t8, 1))
            return false;
    }
    return true;
}

// The back's frame: along it, and behind it away from the footprint's middle, just under (or,
// along the bottoms, just over) the chain's height. False for a back too short to probe.
bool FrameTheBack(bool takeBottoms, const TOLERANCES& t, FREEBACK* back) {
    const POINT2D* f = back->f;
    const double bx = double(f[1].x) - f[0].x, by = double(f[1].y) - f[0].y;
    back->length = std::hypot(bx, by);
    if (back->length <= 2.0 * t.probe20) return false;
    back->ux = bx / back->length, back->uy = by / back->length;
    back->nx = -back->uy, back->ny = back->ux;
    const double mx = (double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4 - f[0].x;
    const double my = (double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4 - f[0].y;
    if (mx * back->nx + my * back->ny > 0) back->nx = -back->nx, back->ny = -back->ny;
    back->z = takeBottoms ? back->start.z + 1 : back->start.z - 1;
    return true;
}

// What stands just behind the back, near either end or in the middle: a wall there holds the
// whole back (the unit stands against it); an object there (held) holds part of it at least.
void ProbeBehind(const orvex::ObjectAtPointFinder& objects, const FiledWallFootprints& walls,
                 const FREEBACK& back, const TOLERANCES& t, bool* walled, bool* held) {
    *walled = false, *held = false;
    for (const double along : {double(t.probe20), back.length / 2, back.length - t.probe20})
        for (const double behind : {double(t.probe10), double(t.t50), 2.0 * t.t50}) {
            const POINT3D probe = back.BehindAt(along, behind);
            *walled = *walled || walls.Hold(probe);
            *held = *held || objects.Find(&probe, back.tag, -1) >= 0;
        }
}

// The stretches of the back that objects behind it cover (a unit back to back with it, in line
// or shifted along), each the span of that object's footprint along the back.
std::vector<std::pair<double, double>> CoveredStretches(SCENE* s,
                                                        const orvex::ObjectAtPointFinder& objects,
                                                        const FREEBACK& back, bool held,
                                                        const TOLERANCES& t) {
    std::vector<std::pair<double, double>> covered;
    std::vector<int> seen;
    const double length = back.length;
    const int samples = held ? int(std::ceil(length / std::max(1.0, double(t.t15)))) + 1 : 0;
    for (int k = 0; k < samples; ++k)
        for (const double behind : {double(t.probe10), double(t.t50), 2.0 * t.t50}) {
            const double along = t.probe10 + (length - 2.0 * t.probe10) * k / (samples - 1);
            const POINT3D probe = back.BehindAt(along, behind);
            const int rank = objects.Find(&probe, back.tag, -1);
            if (rank < 0 || std::find(seen.begin(), seen.end(), rank) != seen.end()) continue;
            seen.push_back(rank);
            OBJECT* h = s->UseObject(rank);
            if (!h) continue;
            POINT2D g[4];
            h->GetFootprint2D(g);
            double lo = length, hi = 0;
            for (const POINT2D& q : g) {
                const double at = back.Along(q);
                lo = std::min(lo, at), hi = std::max(hi, at);
            }
            covered.emplace_back(std::max(lo, 0.0), std::min(hi, length));
        }
    return covered;
}

// What is left of the back free of the covered stretches (sorted here).
std::vector<std::pair<double, double>>
OpenStretches(std::vector<std::pair<double, double>>& covered, double length) {
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<double, double>> open;
    double reached = 0;
    for (const auto& [lo, hi] : covered) {
        if (lo > reached) open.emplace_back(reached, lo);
        reached = std::max(reached, hi);
    }
    if (reached < length) open.emplace_back(reached, length);
    return open;
}

// The back is closed from the chain's end to its start, with the kind and flags of the edge
// that reaches it; a free stretch gets the piece of that edge lying along it, leaving out
// slivers a hand's rounding leaves. False when the list refused an edge.
bool CloseOpenStretches(LIST* list, const FREEBACK& back,
                        const std::vector<std::pair<double, double>>& open, bool whole,
                        const TOLERANCES& t) {
    const POINT3D start = back.start, end = back.end;
    const double ta = back.Along(Plan(end)), tb = back.Along(Plan(start));
    if (std::fabs(tb - ta) < 1) return true;
    auto onBack = [&](double along) {
        const double k = (along - ta) / (tb - ta);
        return POINT3D{Truncated(std::round(end.x + (double(start.x) - end.x) * k)),
                       Truncated(std::round(end.y + (double(start.y) - end.y) * k)), end.z, 0};
    };
    for (const auto& [lo, hi] : open) {
        if (!whole && hi - lo < t.t50) continue;
        CONTOUREDGE edge = Edges(list)[back.tail];
        const bool fromEnd = ta < tb;
        const double a0 = fromEnd ? lo : hi, a1 = fromEnd ? hi : lo;
        edge.start = whole || std::fabs(a0 - ta) <= t.t8 ? end : onBack(a0);
        edge.end = whole || std::fabs(a1 - tb) <= t.t8 ? start : onBack(a1);
        edge.end.flags = 0;
        edge.start.flags = Edges(list)[back.tail].start.flags;
        if (!list->AddItem(&edge)) return false;
    }
    return true;
}

} // namespace

namespace orvex {

void CloseFreeBacks(SCENE* s, const ObjectAtPointFinder& objects, LIST* list, bool takeBottoms,
                    const contour::TOLERANCES& t) {
    const FiledWallFootprints walls(s);
    const int count = list->count;
    for (int first = 0; first < count;) {
        FREEBACK back;
        ReadObjectRun(list, first, count, &back);
        first = back.last;
        OBJECT* o = s->UseObject(back.tag);
        if (!o || o->kind != OBJTYPE_STANDARD) continue;
        if (!FindChainEnds(list, t, &back) || !ChainOpensOffBack(o, list, t, &back) ||
            !FrameTheBack(takeBottoms, t, &back))
            continue;
        bool walled = false, held = false;
        ProbeBehind(objects, walls, back, t, &walled, &held);
        if (walled) continue;
        std::vector<std::pair<double, double>> covered =
            CoveredStretches(s, objects, back, held, t);
        const bool whole = covered.empty();
        if (!CloseOpenStretches(list, back, OpenStretches(covered, back.length), whole, t)) return;
    }
}

} // namespace orvex
