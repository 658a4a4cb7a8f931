#include "engine/geometry/contour.h"

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/worktable.h"

#include <cmath>
#include <cstdlib>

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

} // namespace

int CONTOUREDGE_FindTouchingEnd(const LIST* list, int skip, const POINT3D* p, int32_t tol,
                                int* index, int* end) {
    if (index) *index = -1;
    if (!IsEdgeList(list) || !p) return 0;
    const CONTOUREDGE* e = Edges(list);
    if (!e) return 0;
    for (int i = 0; i < list->count; ++i) {
        if (i == skip || (e[i].flags & kContourExcluded)) continue;
        int which = -1;
        if (e[i].start.IsNear(p, tol))
            which = 0;
        else if (e[i].end.IsNear(p, tol))
            which = 1;
        if (which < 0) continue;
        if (index) *index = i;
        if (end) *end = which;
        return 1;
    }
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
    for (int p = 0; p < list->count; ++p) {
        if (!Qualifies(Edges(list)[p], tol)) continue;
        for (int q = 0; q < list->count; ++q) {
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
            };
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
        }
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
