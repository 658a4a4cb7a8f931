#include "engine/geometry/contour.h"

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

bool IsEdgeList(const LIST* list) {
    return list && list->itemSize == int(sizeof(CONTOUREDGE)) && list->count >= 0;
}

CONTOUREDGE* Edges(const LIST* list) {
    return static_cast<CONTOUREDGE*>(list->UseItems());
}

bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

POINT2D Plan(const POINT3D& p) {
    return POINT2D{p.x, p.y};
}

// Long in plan and level: the edges that split and snap.
bool Qualifies(const CONTOUREDGE& e, int32_t tol) {
    return (std::llabs(int64_t(e.end.x) - e.start.x) >= tol ||
            std::llabs(int64_t(e.end.y) - e.start.y) >= tol) &&
           std::llabs(int64_t(e.end.z) - e.start.z) <= 1;
}

// Whether edge i (not skip, not excluded) has its start, else its end, within tol of p: then
// its index and which end.
bool TakeTouchingEnd(const CONTOUREDGE* e, int i, int skip, const POINT3D* p, int32_t tol,
                     int* index, int* end) {
    if (i == skip || (e[i].flags & kContourExcluded)) return false;
    int which = -1;
    if (e[i].start.IsNear(p, tol))
        which = 0;
    else if (e[i].end.IsNear(p, tol))
        which = 1;
    if (which < 0) return false;
    if (index) *index = i;
    if (end) *end = which;
    return true;
}

} // namespace

int CONTOUREDGE_FindTouchingEnd(const LIST* list, int skip, const POINT3D* p, int32_t tol,
                                int* index, int* end) {
    if (index) *index = -1;
    if (!IsEdgeList(list) || !p) return 0;
    const CONTOUREDGE* e = Edges(list);
    if (!e) return 0;
    for (int i = 0; i < list->count; ++i)
        if (TakeTouchingEnd(e, i, skip, p, tol, index, end)) return 1;
    return 0;
}

// ---- the grid of edges ----

namespace {

// Cells an edge's box may cover before every query meets it instead.
constexpr int64_t kMostCellsPerEdge = 64;

} // namespace

CONTOUREDGEGRID::CONTOUREDGEGRID(const LIST* list) : list_(list) {
    const int n = IsEdgeList(list) ? list->count : 0;
    boxes_.resize(size_t(n));
    if (n == 0) return;
    Box extent{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (int i = 0; i < n; ++i) {
        const Box b = BoxOf(i);
        extent = Box{std::min(extent.xmin, b.xmin), std::min(extent.ymin, b.ymin),
                     std::max(extent.xmax, b.xmax), std::max(extent.ymax, b.ymax)};
    }
    // Square cells, about as many as edges.
    const double width = double(extent.xmax - extent.xmin) + 1;
    const double height = double(extent.ymax - extent.ymin) + 1;
    cell_ = std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(width * height / n))));
    x0_ = extent.xmin;
    y0_ = extent.ymin;
    for (;;) {
        columns_ = int64_t(width / double(cell_)) + 1;
        rows_ = int64_t(height / double(cell_)) + 1;
        if (columns_ * rows_ <= 4 * int64_t(n) + 16) break;
        cell_ *= 2;
    }
    cells_.resize(size_t(columns_ * rows_));
    for (int i = 0; i < n; ++i)
        File(i);
}

CONTOUREDGEGRID::Box CONTOUREDGEGRID::BoxOf(int i) const {
    const CONTOUREDGE& e = Edges(list_)[i];
    return Box{std::min<int64_t>(e.start.x, e.end.x), std::min<int64_t>(e.start.y, e.end.y),
               std::max<int64_t>(e.start.x, e.end.x), std::max<int64_t>(e.start.y, e.end.y)};
}

// A box's cells, clamped to the grid: what lies outside goes to the border cells, and a query
// out there is clamped the same way, so boxes that meet still share a cell.
CONTOUREDGEGRID::Cells CONTOUREDGEGRID::CellsOf(const Box& b) const {
    auto column = [&](int64_t x) {
        return std::clamp<int64_t>(x < x0_ ? -1 : (x - x0_) / cell_, 0, columns_ - 1);
    };
    auto row = [&](int64_t y) {
        return std::clamp<int64_t>(y < y0_ ? -1 : (y - y0_) / cell_, 0, rows_ - 1);
    };
    return Cells{column(b.xmin), row(b.ymin), column(b.xmax), row(b.ymax)};
}

bool CONTOUREDGEGRID::IsWide(const Cells& c) const {
    return (c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1) > kMostCellsPerEdge;
}

// The lists a box is filed in: the wide ones, or each of its cells.
template <class Take> void CONTOUREDGEGRID::ForEachList(const Box& b, Take take) {
    const Cells c = CellsOf(b);
    if (IsWide(c)) {
        take(&wide_);
        return;
    }
    for (int64_t r = c.r0; r <= c.r1; ++r)
        for (int64_t k = c.c0; k <= c.c1; ++k)
            take(&cells_[size_t(r * columns_ + k)]);
}

void CONTOUREDGEGRID::File(int32_t i) {
    boxes_[size_t(i)] = BoxOf(i);
    ForEachList(boxes_[size_t(i)], [i](std::vector<int32_t>* v) {
        v->insert(std::lower_bound(v->begin(), v->end(), i), i);
    });
}

void CONTOUREDGEGRID::Unfile(int32_t i) {
    ForEachList(boxes_[size_t(i)], [i](std::vector<int32_t>* v) {
        const auto at = std::lower_bound(v->begin(), v->end(), i);
        if (at != v->end() && *at == i) v->erase(at);
    });
}

void CONTOUREDGEGRID::Refile(int i) {
    if (i < 0 || size_t(i) >= boxes_.size()) return;
    Unfile(i);
    File(i);
}

void CONTOUREDGEGRID::FileAppended() {
    const int n = IsEdgeList(list_) ? list_->count : 0;
    if (n <= int(boxes_.size())) return;
    if (cells_.empty()) {
        // Nothing was filed to size the grid: one cell holds them all.
        cells_.resize(1);
        x0_ = y0_ = 0;
        cell_ = INT64_MAX / 4;
        columns_ = rows_ = 1;
    }
    for (int i = int(boxes_.size()); i < n; ++i) {
        boxes_.push_back(Box{});
        File(i);
    }
}

void CONTOUREDGEGRID::FileInserted(int32_t at) {
    const int n = IsEdgeList(list_) ? list_->count : 0;
    if (at < 0 || at > int(boxes_.size()) || n != int(boxes_.size()) + 1) return;
    // Each list stays ascending: the indexes from `at` on all move up by one.
    auto shift = [at](std::vector<int32_t>& v) {
        for (auto i = std::lower_bound(v.begin(), v.end(), at); i != v.end(); ++i)
            ++*i;
    };
    for (std::vector<int32_t>& cell : cells_)
        shift(cell);
    shift(wide_);
    boxes_.insert(boxes_.begin() + at, Box{});
    if (cells_.empty()) {
        cells_.resize(1);
        x0_ = y0_ = 0;
        cell_ = INT64_MAX / 4;
        columns_ = rows_ = 1;
    }
    File(at);
}

void CONTOUREDGEGRID::Meeting(int64_t xmin, int64_t ymin, int64_t xmax, int64_t ymax,
                              std::vector<int32_t>* indexes) const {
    indexes->clear();
    if (boxes_.empty()) return;
    const Cells c = CellsOf(Box{xmin, ymin, xmax, ymax});
    for (int64_t r = c.r0; r <= c.r1; ++r)
        for (int64_t k = c.c0; k <= c.c1; ++k) {
            const std::vector<int32_t>& cell = cells_[size_t(r * columns_ + k)];
            indexes->insert(indexes->end(), cell.begin(), cell.end());
        }
    if (c.r1 > c.r0 || c.c1 > c.c0) {
        std::sort(indexes->begin(), indexes->end());
        indexes->erase(std::unique(indexes->begin(), indexes->end()), indexes->end());
    }
    const size_t inCells = indexes->size();
    indexes->insert(indexes->end(), wide_.begin(), wide_.end());
    std::inplace_merge(indexes->begin(), indexes->begin() + std::ptrdiff_t(inCells),
                       indexes->end());
    indexes->erase(std::remove_if(indexes->begin(), indexes->end(),
                                  [&](int32_t i) {
                                      const Box& b = boxes_[size_t(i)];
                                      return b.xmax < xmin || b.xmin > xmax || b.ymax < ymin ||
                                             b.ymin > ymax;
                                  }),
                   indexes->end());
}

int CONTOUREDGE_FindTouchingEndIn(const CONTOUREDGEGRID& grid, const LIST* list, int skip,
                                  const POINT3D* p, int32_t tol, int* index, int* end) {
    if (index) *index = -1;
    if (!IsEdgeList(list) || !p) return 0;
    const CONTOUREDGE* e = Edges(list);
    if (!e) return 0;
    std::vector<int32_t> near;
    grid.Near(*p, tol, &near);
    for (const int32_t i : near)
        if (i < list->count && TakeTouchingEnd(e, i, skip, p, tol, index, end)) return 1;
    return 0;
}

namespace {

// The state of the chain search: the depth of the walk under way and the deepest level the
// last walk reached. The walk holds its levels itself, so the depth is bounded here rather
// than by the call stack.
struct CHAINSEARCH {
    int depth = 0;
    int deepest = 0;
};
CHAINSEARCH g_chainSearch;

} // namespace

int CONTOUREDGE_GetChainSearchDepth() {
    return g_chainSearch.depth;
}

int CONTOUREDGE_GetChainSearchDeepest() {
    return g_chainSearch.deepest;
}

void CONTOUREDGE_ResetChainSearch() {
    g_chainSearch = CHAINSEARCH{};
}

int CONTOUREDGE_ChainReachesAnchor(LIST* list, int i, const POINT3D* p, int32_t tol) {
    if (!IsEdgeList(list) || !p || i < 0 || i >= list->count) return 0;
    // One search at a time: the marks of a walk under way must not be cleared by another.
    if (g_chainSearch.depth > 0) return 0;
    // The depth-first walk keeps its own stack of open levels instead of recursing, so a
    // long chain cannot exhaust the call stack; the visited marks are cleared at the end.
    struct Level {
        POINT3D from; // the point this level continues from
        int next;     // the next edge to look at
    };
    geom::WorkTable<Level> table;
    int capacity = 0;
    Level* stack = nullptr;
    int& depth = g_chainSearch.depth;
    g_chainSearch.deepest = 0;
    auto push = [&](const POINT3D& from) {
        if (depth == capacity) {
            capacity = capacity < 16 ? 16 : capacity * 2;
            stack = table.Resize(capacity);
            if (!stack) return false;
        }
        stack[depth++] = Level{from, 0};
        if (depth > g_chainSearch.deepest) g_chainSearch.deepest = depth;
        return true;
    };
    int found = 0;
    Edges(list)[i].flags |= kContourVisited;
    bool ok = push(*p);
    while (ok && depth > 0 && !found) {
        Level& top = stack[depth - 1];
        CONTOUREDGE* e = Edges(list);
        int k = top.next;
        const POINT3D from = top.from;
        for (; k < list->count; ++k) {
            if (e[k].flags & kContourVisited) continue;
            if (e[k].start.IsNear(&from, tol) || e[k].end.IsNear(&from, tol)) break;
        }
        if (k >= list->count) {
            --depth; // this level found nothing: its caller goes on
            continue;
        }
        top.next = k + 1;
        if (e[k].flags & kContourAnchor) {
            found = 1;
            break;
        }
        // A branch as deep as the bound goes no further: its edge counts as a dead end.
        if (depth >= kContourChainMaxDepth) continue;
        const POINT3D other = e[k].start.IsNear(&from, tol) ? e[k].end : e[k].start;
        e[k].flags |= kContourVisited;
        ok = push(other);
    }
    depth = 0;
    CONTOUREDGE* e = Edges(list);
    for (int k = 0; e && k < list->count; ++k)
        e[k].flags &= int16_t(~kContourVisited);
    return found;
}

void CONTOUREDGE_SplitAtCrossings(LIST* list, int32_t tol) {
    if (!IsEdgeList(list)) return;
    if (tol < 2) tol = 2;
    const int32_t h = tol / 2;
    // Every split needs a meeting point at least tol inside a piece, so pieces stay long and
    // the splits are few; the cap only guards against a pathological list.
    const int64_t n0 = list->count;
    int64_t splitsLeft = 4 * n0 * n0 + 16;
    // Two edges act on each other only where their lines cross within tol of both boxes (the
    // crossing, rounded to a unit, lies on each line): each edge looks only at the edges whose
    // boxes come that near its own. The grid follows the edges moved and the pieces split off
    // (a split moves the indexes after it up by one).
    const int64_t reach = 2 * (int64_t(tol) + 2);
    std::optional<CONTOUREDGEGRID> grid;
    grid.emplace(list);
    std::vector<int32_t> near;
    for (int p = 0; p < list->count; ++p) {
        if (!Qualifies(Edges(list)[p], tol)) continue;
        auto nearP = [&](int after) {
            // (the points are packed: their coordinates are copied, never bound by reference)
            const CONTOUREDGE& e = Edges(list)[p];
            const int64_t sx = e.start.x, sy = e.start.y, ex = e.end.x, ey = e.end.y;
            grid->Meeting(std::min(sx, ex) - reach, std::min(sy, ey) - reach,
                          std::max(sx, ex) + reach, std::max(sy, ey) + reach, &near);
            return size_t(std::upper_bound(near.begin(), near.end(), after) - near.begin());
        };
        size_t k = nearP(-1);
        while (k < near.size()) {
            int q = near[k++];
            if (q == p) continue;
            CONTOUREDGE* e = Edges(list);
            CONTOUREDGE& ep = e[p];
            CONTOUREDGE& eq = e[q];
            if (!Qualifies(ep, tol) || !Qualifies(eq, tol)) continue;
            if (std::llabs(int64_t(eq.start.z) - ep.start.z) > h) continue;
            if (SamePoint(ep.start, eq.start) || SamePoint(ep.start, eq.end) ||
                SamePoint(ep.end, eq.start) || SamePoint(ep.end, eq.end))
                continue;
            const POINT2D ps = Plan(ep.start), pe = Plan(ep.end);
            const POINT2D qs = Plan(eq.start), qe = Plan(eq.end);
            POINT2D g;
            if (!g.IntersectLines(&ps, &pe, &qs, &qe)) continue;
            bool renumbered = false;
            int splitAt = -1;
            auto split = [&](int at) {
                if (splitsLeft-- <= 0) return;
                CONTOUREDGE piece = Edges(list)[at];
                piece.start = POINT3D{g.x, g.y, piece.start.z, piece.start.flags};
                if (!list->InsertItem(&piece, at + 1)) return;
                CONTOUREDGE& cut = Edges(list)[at];
                cut.end.x = g.x;
                cut.end.y = g.y;
                // Keep p and q on the same edges.
                if (at < p) ++p;
                if (at < q) ++q;
                renumbered = true;
                splitAt = at;
            };
            const CONTOUREDGE pWas = ep, qWas = eq;
            if (g.IsWithinSegmentBox(&ps, &pe, 0) && g.IsWithinSegmentBox(&qs, &qe, -tol)) {
                split(q);
            } else if (g.IsWithinSegmentBox(&ps, &pe, -tol) && g.IsWithinSegmentBox(&qs, &qe, 0)) {
                split(p);
            } else if (g.IsWithinSegmentBox(&ps, &pe, tol) && g.IsWithinSegmentBox(&qs, &qe, tol)) {
                // Ends that nearly touch meet where the lines cross. A crossing by both edges
                // only: the line of an edge far off (a unit's side metres away) gives an end
                // nothing to snap to, which would slant it by the millimetres between.
                auto snap = [&](CONTOUREDGE& edge) {
                    const POINT2D s = Plan(edge.start), t = Plan(edge.end);
                    if (PT26(&s, &g, h)) {
                        edge.start.x = g.x;
                        edge.start.y = g.y;
                    } else if (PT26(&t, &g, h)) {
                        edge.end.x = g.x;
                        edge.end.y = g.y;
                    }
                };
                snap(ep);
                snap(eq);
            }
            if (renumbered) {
                // The piece follows the edge it was cut from, which ends at the cut now.
                const int cut = splitAt;
                grid->FileInserted(cut + 1);
                grid->Refile(cut);
                k = nearP(q);
                continue;
            }
            const CONTOUREDGE* now = Edges(list);
            const bool pMoved = std::memcmp(&now[p], &pWas, sizeof pWas) != 0;
            const bool qMoved = std::memcmp(&now[q], &qWas, sizeof qWas) != 0;
            if (qMoved) grid->Refile(q);
            if (pMoved) grid->Refile(p);
            if (pMoved || qMoved) k = nearP(q);
        }
    }
}

void CONTOUREDGE_FindNeighboursIn(const CONTOUREDGEGRID& grid, const LIST* list, int i, int* prev,
                                  int* next) {
    if (prev) *prev = -1;
    if (next) *next = -1;
    if (!IsEdgeList(list) || i < 0 || i >= list->count) return;
    const CONTOUREDGE* e = Edges(list);
    if (!e) return;
    const CONTOUREDGE& me = e[i];
    // The last edge of the group ending at i's start, and the last one starting at its end.
    std::vector<int32_t> near;
    if (prev) {
        grid.Near(me.start, 1, &near);
        for (const int32_t k : near)
            if (k != i && k < list->count && e[k].tag == me.tag && e[k].end.IsNear(&me.start, 1))
                *prev = k;
    }
    if (next) {
        grid.Near(me.end, 1, &near);
        for (const int32_t k : near)
            if (k != i && k < list->count && e[k].tag == me.tag && e[k].start.IsNear(&me.end, 1))
                *next = k;
    }
}

void CONTOUREDGE_FindNeighbours(const LIST* list, int i, int* prev, int* next) {
    if (prev) *prev = -1;
    if (next) *next = -1;
    if (!IsEdgeList(list) || i < 0 || i >= list->count) return;
    const CONTOUREDGE* e = Edges(list);
    if (!e) return;
    const CONTOUREDGE& me = e[i];
    for (int k = 0; k < list->count; ++k) {
        if (k == i || e[k].tag != me.tag) continue;
        if (prev && e[k].end.IsNear(&me.start, 1)) *prev = k;
        if (next && e[k].start.IsNear(&me.end, 1)) *next = k;
    }
}

double TRIANGLE_GetArea(double ax, double ay, double bx, double by, double cx, double cy) {
    const double a = std::hypot(bx - ax, by - ay);
    const double b = std::hypot(cx - bx, cy - by);
    const double c = std::hypot(ax - cx, ay - cy);
    const double s = (a + b + c) / 2;
    double product = s * (s - a) * (s - b) * (s - c);
    if (product < 1e-6) product = 1e-6;
    return std::sqrt(product);
}
