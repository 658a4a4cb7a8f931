// The splitting of contour edges at their crossings as it looked through every edge for each
// edge: the answer the splitting through the grid of edges must give, edge for edge.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/point2d.h"

#include <cstdint>
#include <cstdlib>

namespace contourtest {

// Compares ordered pairs of edges in place, so each edge p meets the others as they stand after
// earlier changes. Where the two lines intersect at g, the pair ends in one split, a snap of
// nearby ends, or nothing. Pieces go into the same list and are visited in turn, so the order of
// the loops decides the result.
inline void SplitAtCrossingsThroughEveryEdge(LIST* list, int32_t tol) {
    if (tol < 2) tol = 2;
    auto edges = [list] { return static_cast<CONTOUREDGE*>(list->UseItems()); };
    auto qualifies = [tol](const CONTOUREDGE& e) {
        return (std::llabs(int64_t(e.end.x) - e.start.x) >= tol ||
                std::llabs(int64_t(e.end.y) - e.start.y) >= tol) &&
               std::llabs(int64_t(e.end.z) - e.start.z) <= 1;
    };
    auto same = [](const POINT3D& a, const POINT3D& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    const int32_t h = tol / 2;
    const int64_t n0 = list->count;
    // Caps the work, as the list grows while it is walked: two edges allow 32 splits, after which
    // the loops run out without inserting.
    int64_t splitsLeft = 4 * n0 * n0 + 16;
    for (int p = 0; p < list->count; ++p) {
        if (!qualifies(edges()[p])) continue;
        for (int q = 0; q < list->count; ++q) {
            if (q == p) continue;
            CONTOUREDGE& ep = edges()[p];
            CONTOUREDGE& eq = edges()[q];
            // p is tested again because an earlier q may have shortened it.
            if (!qualifies(ep) || !qualifies(eq)) continue;
            if (std::llabs(int64_t(eq.start.z) - ep.start.z) > h) continue;
            if (same(ep.start, eq.start) || same(ep.start, eq.end) || same(ep.end, eq.start) ||
                same(ep.end, eq.end))
                continue;
            const POINT2D ps{ep.start.x, ep.start.y}, pe{ep.end.x, ep.end.y};
            const POINT2D qs{eq.start.x, eq.start.y}, qe{eq.end.x, eq.end.y};
            POINT2D g;
            if (!g.IntersectLines(&ps, &pe, &qs, &qe)) continue;
            auto split = [&](int at) {
                if (splitsLeft-- <= 0) return;
                CONTOUREDGE piece = edges()[at];
                piece.start = POINT3D{g.x, g.y, piece.start.z, piece.start.flags};
                // Inserted before the edge is shortened, so a failed insertion leaves the edge
                // whole.
                if (!list->InsertItem(&piece, at + 1)) return;
                edges()[at].end.x = g.x;
                edges()[at].end.y = g.y;
                // Keeps p and q on their edges: with p = 5, splitting edge 2 moves p to 6.
                if (at < p) ++p;
                if (at < q) ++q;
            };
            // Only q splits here. For a plain cross, its tail comes next, starts at g, and makes p
            // split below.
            if (g.IsWithinSegmentBox(&ps, &pe, 0) && g.IsWithinSegmentBox(&qs, &qe, -tol)) {
                split(q);
            } else if (g.IsWithinSegmentBox(&ps, &pe, -tol) && g.IsWithinSegmentBox(&qs, &qe, 0)) {
                split(p);
            } else if (g.IsWithinSegmentBox(&ps, &pe, tol) && g.IsWithinSegmentBox(&qs, &qe, tol)) {
                auto snap = [&](CONTOUREDGE& edge) {
                    const POINT2D s{edge.start.x, edge.start.y}, t{edge.end.x, edge.end.y};
                    // With tol 8, h is 4, so an end 3 units from g moves onto it.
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

} // namespace contourtest
