/*
 * Computes on integer plane outlines. Edge directions feed the parallel offset, and two such
 * offsets, one to each side, give the length of a band along a path. In a multi-ring table a ring
 * closes on its own first point and the path then returns to the outline's first point; split,
 * join, reverse and the grid search share that layout. The grid search splits the table, turns the
 * rings so that the grid is axis-parallel, and turns the corners it keeps back.
 */
#include "engine/geometry/offset.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/polyrel.h"
#include "engine/geometry/rect2d.h"
#include "engine/geometry/worktable.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

using geom::Same;
using geom::WorkTable;

namespace {
constexpr int64_t kMaxGridCells = int64_t(1) << 22;
} // namespace

void POINT2D::Polygon_GetEdgeAngles(const POINT2D* pts, int n, double* angles) {
    if (!pts || !angles || n <= 0) return;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const POINT2D& a = pts[i];
        const POINT2D& b = pts[i + 1 < n ? i + 1 : 0];
        if (Same(a, b)) {
            angles[i] = kZeroEdgeAngle;
        } else {
            angles[i] = geom::Atan2(double(b.y) - a.y, double(b.x) - a.x);
            any = true;
        }
    }
    // With every edge of zero length there is no direction to borrow: all take 0, where a
    // forward search would never end.
    for (int i = 0; i < n; ++i) {
        // The marker 1000 lies outside atan2's range of -pi to pi, so it cannot be a real angle.
        // The search runs forward and wraps: in 0, 1000, 1000, 1.57 both marked edges take 1.57.
        if (angles[i] != kZeroEdgeAngle) continue;
        double found = 0.0;
        if (any)
            for (int k = 1; k < n; ++k) {
                const double a = angles[(i + k) % n];
                if (a != kZeroEdgeAngle) {
                    found = a;
                    break;
                }
            }
        angles[i] = found;
    }
}

int POINT2D::Polygon_Offset(const POINT2D* pts, int n, POINT2D* out, int32_t d) {
    if (n <= 1) return 1;
    if (!pts || !out) return 0;
    WorkTable<POINT2D> copy;
    const POINT2D* p = pts;
    // The fold test below compares with the input after out has been filled, so working in place
    // needs this copy. With three points or fewer that test is skipped, and each point is read
    // before it is overwritten.
    if (n > 3) {
        POINT2D* c = copy.Resize(n);
        if (!c) return 0;
        std::copy(pts, pts + n, c);
        p = c;
    }
    WorkTable<double> angleTable;
    double* e = angleTable.Resize(n);
    if (!e) return 0;
    Polygon_GetEdgeAngles(p, n, e);
    // In a closed table edge n-1 has zero length, so the edge before point 0 is n-2. An open path
    // uses its end edge twice, which moves the end point squarely off that edge.
    const bool closed = Same(p[n - 1], p[0]);
    for (int i = 0; i < n; ++i) {
        double alpha, beta;
        if (i == 0) {
            alpha = closed ? e[n - 2] : e[0];
            beta = e[0];
        } else if (i == n - 1) {
            alpha = e[n - 2];
            beta = closed ? e[0] : e[n - 2];
        } else {
            alpha = e[i - 1];
            beta = e[i];
        }
        // The corner moves along f, and dividing by g puts both edges at distance d. Edges at 0
        // and pi/2 with d = 10 give f = 3pi/4, g = 0.707 and a move of (10, -10), so positive d
        // goes to the right of travel. A full turn added to either angle flips numerator and g
        // alike and changes nothing.
        const double f = (alpha + beta + geom::kPi) / 2.0;
        const double g = std::sin(f - beta);
        // Where an edge doubles back, g nears 0 and the corner would run off to infinity, so the
        // point stays.
        if (std::fabs(g) <= 1e-5) {
            out[i] = p[i];
            continue;
        }
        out[i].x = geom::Round(double(p[i].x) - double(d) * std::cos(f) / g);
        out[i].y = geom::Round(double(p[i].y) - double(d) * std::sin(f) / g);
    }
    if (n > 3) {
        // An offset edge turned against its input edge collapses onto its farther end.
        for (int i = 0; i < n; ++i) {
            const int h = i == 0 ? n - 1 : i - 1;
            const geom::Vec in = geom::Sub(p[i], p[h]);
            const geom::Vec moved = geom::Sub(out[i], out[h]);
            if (geom::Dot(in, moved) >= 0) continue;
            const double dh = out[h].GetDistanceTo(&p[h]);
            const double di = out[i].GetDistanceTo(&p[h]);
            const POINT2D far = di > dh ? out[i] : out[h];
            out[h] = far;
            out[i] = far;
        }
    }
    return 1;
}

double POINT2D::Path_GetBandLength(const POINT2D* pts, int n, int32_t a, int32_t b, int skipEnds,
                                   LIST* list) {
    if (!pts || n < 2) return 0.0;
    WorkTable<POINT2D> table;
    POINT2D* o1 = table.Resize(2 * n);
    if (!o1) return -1.0;
    POINT2D* o2 = o1 + n;
    if (!Polygon_Offset(pts, n, o1, a) || !Polygon_Offset(pts, n, o2, geom::Neg(b))) return -1.0;
    double sum = 0.0;
    const int first = skipEnds ? 2 : 1;
    const int last = skipEnds ? n - 2 : n - 1;
    for (int k = first; k <= last; ++k) {
        // Turning by minus the edge direction lays the edge along +x, so its length is a
        // difference of x alone. Farthest end minus nearest start takes in the longer side of a
        // corner: (0,0), (100,0), (100,100) with a = b = 10 gives two spans of 110.
        const double dir =
            geom::Atan2(double(o1[k].y) - o1[k - 1].y, double(o1[k].x) - o1[k - 1].x);
        const double c = std::cos(-dir), s = std::sin(-dir);
        auto turnedX = [&](const POINT2D& q) { return double(q.x) * c - double(q.y) * s; };
        const double span = std::max(turnedX(o1[k]), turnedX(o2[k])) -
                            std::min(turnedX(o1[k - 1]), turnedX(o2[k - 1]));
        if (list) {
            const int32_t v = geom::Trunc(span + 0.5);
            if (!list->AddItem(&v)) return -1.0;
        }
        sum += span;
    }
    return sum;
}

int POINT2D::Tab_HasSeveralRings(const POINT2D* pts, int n) {
    // The smallest table with a hole has 9 points: a closed triangle of 4, a closed hole of 4 and
    // the return to the outline.
    if (!pts || n <= 8 || !Same(pts[n - 1], pts[0])) return 0;
    for (int k = 3; k <= n - 2; ++k)
        if (Same(pts[k], pts[0])) return 1;
    return 0;
}

int POINT2D_SplitRings(VLIST* vlist, const POINT2D* pts, int n) {
    if (!vlist) return 0;
    if (n <= 0) return 1;
    if (!pts) return 0;
    if (!vlist->AddCluster(nullptr, 0)) return 0;
    int ring = 0;  // rings closed so far
    int start = 0; // index in pts of the current ring's first point
    for (int i = 0; i < n; ++i) {
        if (!vlist->AddLastItem(&pts[i])) return 0;
        // A ring needs four points before it may close, so an early duplicate of its start does
        // not end it. P0 A B P0 H0 H2 H1 H0 P0 closes at index 3 and at 7, the hole becomes H0 H1
        // H2 H0, and the last P0 is skipped.
        if (i - start + 1 > 3 && Same(pts[i], pts[start])) {
            if (ring > 0 && !vlist->ReverseCluster(vlist->clusters.count - 1)) return 0;
            ++ring;
            if (i + 1 < n && Same(pts[i + 1], pts[0])) ++i; // the return to the outline
            if (i + 1 < n && !vlist->AddCluster(nullptr, 0)) return 0;
            start = i + 1;
        }
    }
    return 1;
}

int POINT2D_JoinRings(const VLIST* vlist, POINT2D* out) {
    if (!vlist) return 0;
    int count = 0;
    POINT2D p0{0, 0};
    bool haveFirst = false;
    auto put = [&](const POINT2D& q) {
        if (out) out[count] = q;
        ++count;
    };
    for (int r = 0; r < vlist->clusters.count; ++r) {
        int32_t m = 0;
        const auto* ring = static_cast<const POINT2D*>(vlist->UseCluster(r, &m));
        if (!ring || m <= 0) continue;
        const bool looped = Same(ring[m - 1], ring[0]);
        if (!haveFirst) {
            p0 = ring[0];
            haveFirst = true;
            for (int k = 0; k < m; ++k)
                put(ring[k]);
            if (!looped) put(ring[0]);
            continue;
        }
        // A hole runs backwards from its first point and returns to P0.
        put(ring[0]);
        // The first point is already written, so a looped ring skips its repeat: H0 H1 H2 H0 and
        // H0 H1 H2 both give H0 H2 H1 H0 P0.
        for (int k = looped ? m - 2 : m - 1; k >= 0; --k)
            put(ring[k]);
        put(p0);
    }
    return count;
}

void POINT2D_RingsToText(const VLIST* vlist, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    if (!vlist) return;
    std::string text;
    for (int r = 0; r < vlist->clusters.count && int(text.size()) < size; ++r) {
        int32_t m = 0;
        const auto* ring = static_cast<const POINT2D*>(vlist->UseCluster(r, &m));
        if (r > 0) text += ':';
        for (int k = 0; ring && k < m && int(text.size()) < size; ++k) {
            char one[32];
            ring[k].ToText(one, int(sizeof one));
            if (k > 0) text += ';';
            text += one;
        }
    }
    lstrcpynA(buffer, text.c_str(), size);
}

void POINT2D::Tab_ReverseRings(const POINT2D* pts, int n, POINT2D* out) {
    if (!pts || !out || n <= 0) return;
    if (!Tab_HasSeveralRings(pts, n)) {
        PTN17(pts, n, out);
        return;
    }
    // Each closed ring is reversed where it lies; the returns to P0 stay.
    if (out != pts) std::copy(pts, pts + n, out);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (i - start + 1 > 3 && Same(out[i], out[start])) {
            // Reversing the whole table at once would put the holes ahead of the rest of the
            // outline. A closed ring has equal ends, so its own reversal leaves out[start]
            // unchanged.
            std::reverse(out + start, out + i + 1);
            if (i + 1 < n && Same(out[i + 1], out[0])) ++i;
            start = i + 1;
        }
    }
    if (start < n) std::reverse(out + start, out + n);
}

int POINT2D::Polygon_GetGridCells(const POINT2D* pts, int n, const POINT2D* origin, int32_t sx,
                                  int32_t sy, double angle, LIST* cells, LIST* flags) {
    if (!pts || !origin || !cells) return 0;
    if (n < 3 || sx < 2) return 1;
    if (sy == INT32_MIN) return 0; // a step of no int32 size
    if (std::abs(sy) < 2) return 1;
    VLIST rings;
    rings.Create(4, int(sizeof(POINT2D)), 16);
    if (!POINT2D_SplitRings(&rings, pts, n) || rings.clusters.count <= 0) {
        rings.Destroy();
        return 0;
    }
    auto* all = static_cast<POINT2D*>(rings.items.UseItems());
    const int total = rings.items.count;
    PT218(all, total, all, -angle);
    POINT2D o;
    PT218(origin, 1, &o, -angle);
    // From here on the row step must be positive, since the row count and backTo divide by it.
    if (sy < 0) {
        sy = -sy;
        PT211(all, total, all, 0, sy);
    }
    int32_t n0 = 0;
    const auto* outline = static_cast<const POINT2D*>(rings.UseCluster(0, &n0));
    RECT2D box;
    box.SetFromPoints(outline, n0);
    box.Extend(&o, 0, 0);
    // One extra cell covers the remainder and one the start before the box's edge. Steps are at
    // least 2, so each count is at most about 2^31 and their product fits 64 bits.
    const int64_t nx = (int64_t(box.xmax) - box.xmin) / sx + 2;
    const int64_t ny = (int64_t(box.ymax) - box.ymin) / sy + 2;
    // The first column and row: the origin moved back by whole steps to the box's edge.
    auto backTo = [](int64_t v, int64_t lo, int64_t step) {
        // The number of steps is rounded up, so the start lies at or before lo: v = 25, lo = 0,
        // step = 10 gives 3 steps and -5.
        if (v <= lo) return v;
        return v - ((v - lo) + step - 1) / step * step;
    };
    const int64_t fx = backTo(o.x, box.xmin, sx), fy = backTo(o.y, box.ymin, sy);
    // Every cell is tested against every ring, so a step tiny beside the outline would spin
    // for minutes to hours before any list filled: beyond some four million cells (a 2000 by
    // 2000 grid, far more tiles than a face ever holds) the grid fails at once, so that the
    // caller can tell it from a face that no cell meets.
    if (nx * ny > kMaxGridCells) {
        rings.Destroy();
        return 0;
    }
    bool ok = true;
    for (int64_t i = 0; i < nx && ok; ++i)
        for (int64_t j = 0; j < ny && ok; ++j) {
            const int32_t x = int32_t(fx + i * sx), y = int32_t(fy + j * sy);
            const POINT2D cell[4] = {{geom::Add(x, 1), geom::Add(y, 1)},
                                     {geom::Add(x, 1), geom::Add(y, int64_t(sy) - 1)},
                                     {geom::Add(x, int64_t(sx) - 1), geom::Add(y, int64_t(sy) - 1)},
                                     {geom::Add(x, int64_t(sx) - 1), geom::Add(y, 1)}};
            const int r = Polygon_Interference(cell, 4, outline, n0, 0);
            if (r == 0) continue;
            // Against the outline, 0 rejects the cell, 1 marks it cut and other results keep it
            // whole. Against a hole, 1 also marks it cut and 2 drops it.
            bool cut = r == 1, dropped = false;
            for (int h = 1; h < rings.clusters.count; ++h) {
                int32_t nh = 0;
                const auto* hole = static_cast<const POINT2D*>(rings.UseCluster(h, &nh));
                const int rh = Polygon_Interference(cell, 4, hole, nh, 1);
                if (rh == 1) cut = true;
                if (rh == 2) {
                    dropped = true;
                    break;
                }
            }
            if (dropped) continue;
            POINT2D corner{x, y};
            PT218(&corner, 1, &corner, angle);
            ok = cells->AddItem(&corner) != 0;
            // One flag is added per cell, which keeps the two lists in step. A failed append ends
            // both loops, with the earlier cells still in the lists.
            if (ok && flags) {
                const int32_t f = cut ? 1 : 0;
                ok = flags->AddItem(&f) != 0;
            }
        }
    rings.Destroy();
    return ok ? 1 : 0;
}
