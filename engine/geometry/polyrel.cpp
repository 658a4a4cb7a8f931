/*
 * Tells how two plane polygons lie to each other: whether they interfere, which points they share,
 * how far apart they are along a direction and whether they are the same ring; it also tests
 * points against a ring and picks or removes vertices. Edges mostly run from the previous vertex
 * to the current one, index 0 pairing with the last, so rings need no repeated closing point.
 * Crossings are judged by signs of cross products before a rounded point is computed. Interference
 * and gap depend on running direction, so both first read B the way A runs.
 */
#include "engine/geometry/polyrel.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/rect2d.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cmath>

using geom::Cross;
using geom::Same;
using geom::Sign;
using geom::Sub;
using geom::Vec;
using geom::Wide;

namespace {

// n / D within [0, 1], ends included.
inline bool InUnit(Wide n, Wide D) {
    // Comparing instead of dividing leaves no quotient to round. A negative D turns the
    // comparisons round: n = -3 and D = -5 stand for 0.6 and pass. With D = 0 only n = 0 passes.
    return D > 0 ? (n >= 0 && n <= D) : (n <= 0 && n >= D);
}
// n / D within (0, 1), ends excluded.
inline bool InOpenUnit(Wide n, Wide D) {
    return D > 0 ? (n > 0 && n < D) : (n < 0 && n > D);
}

// A ring read forwards or backwards.
struct RingView {
    // Borrowed, not copied: the points must outlive the view.
    const POINT2D* pts;
    int n;
    bool backwards;
    const POINT2D& operator[](int i) const { return pts[backwards ? n - 1 - i : i]; }
};

// Index of the next vertex after i that differs from ring[i] (wrapping); i itself when none.
int NextDistinct(const RingView& ring, int i) {
    for (int k = 1; k < ring.n; ++k) {
        const int j = (i + k) % ring.n;
        if (!Same(ring[j], ring[i])) return j;
    }
    return i;
}

// The corner rule for two edges that end at the same point a1 = b1. The signs are read for
// clockwise rings; sense -1 reads them for counter-clockwise ones, as in the mirror image.
bool CornerOverlaps(const Vec& da, const Vec& db, const Vec& na, const Vec& nb, Wide D, int sense) {
    // da and db arrive at the shared corner, na and nb leave it. The first half asks whether B
    // comes out of A's interior or goes into it; the second asks the same with the roles swapped,
    // where the test on d flips because Cross(db, da) = -D. Where a ring's own turn is positive
    // its interior takes more than half a turn, and one sign is enough; otherwise the direction
    // must lie on the inner side of both edges.
    const int d = sense * Sign(D);
    const int naDb = sense * Sign(Cross(na, db)), daNb = sense * Sign(Cross(da, nb)),
              naNb = sense * Sign(Cross(na, nb));
    if (sense * Sign(Cross(da, na)) > 0) {
        if (d > 0 || naDb > 0 || daNb < 0 || naNb < 0) return true;
    } else if ((d > 0 && naDb > 0) || (daNb < 0 && naNb < 0)) {
        return true;
    }
    const int nbDa = sense * Sign(Cross(nb, da)), dbNa = sense * Sign(Cross(db, na)),
              nbNa = sense * Sign(Cross(nb, na));
    if (sense * Sign(Cross(db, nb)) > 0) return d < 0 || nbDa > 0 || dbNa < 0 || nbNa < 0;
    return (d < 0 && nbDa > 0) || (dbNa < 0 && nbNa < 0);
}

} // namespace

// Looks first for a meeting of outlines at which the interiors overlap and returns 1 at once.
// After that 1 also stands for equal rings, 2 for a vertex of A in B and 3 for a vertex of B in A,
// tried in this order. 0 means none of these, or empty input.
int POINT2D::Polygon_Interference(const POINT2D* A, int nA, const POINT2D* B, int nB, int boxTest) {
    if (!A || !B || nA <= 0 || nB <= 0) return 0;
    if (boxTest) {
        // A quick way out; boxes that share a border go on, as the comparison is strict.
        RECT2D ra, rb;
        ra.SetFromPoints(A, nA);
        rb.SetFromPoints(B, nB);
        if (ra.xmax < rb.xmin || rb.xmax < ra.xmin || ra.ymax < rb.ymin || rb.ymax < ra.ymin)
            return 0;
    }
    // Closing points are dropped so that the equal-ring test further down compares counts of real
    // vertices.
    while (nA > 2 && Same(A[nA - 1], A[0]))
        --nA;
    while (nB > 2 && Same(B[nB - 1], B[0]))
        --nB;

    // The rules below read touching outlines for two rings running the same way: B is read
    // the way A runs, and the signs are read in A's sense, so either way of giving a ring
    // gives one answer.
    const int senseA = geom::RingSense(A, nA), senseB = geom::RingSense(B, nB);
    // A ring without a sense gives 0; then the other ring's sense is used, and 1 if neither has
    // one.
    const int sense = senseA != 0 ? senseA : (senseB != 0 ? senseB : 1);
    const RingView ringA{A, nA, false};
    const RingView ringB{B, nB, senseB == -sense};

    for (int i = 0; i < nA; ++i) {
        const int ip = i == 0 ? nA - 1 : i - 1;
        const POINT2D &a0 = A[ip], &a1 = A[i];
        if (Same(a0, a1)) continue;
        const int32_t axlo = std::min(a0.x, a1.x), axhi = std::max(a0.x, a1.x);
        const int32_t aylo = std::min(a0.y, a1.y), ayhi = std::max(a0.y, a1.y);
        const Vec da = Sub(a1, a0);
        for (int j = 0; j < nB; ++j) {
            const int jp = j == 0 ? nB - 1 : j - 1;
            const POINT2D &b0 = ringB[jp], &b1 = ringB[j];
            if (Same(b0, b1)) continue;
            // Strict comparisons, since edges whose ranges touch at a border can still meet.
            if ((b0.x < axlo && b1.x < axlo) || (b0.x > axhi && b1.x > axhi) ||
                (b0.y < aylo && b1.y < aylo) || (b0.y > ayhi && b1.y > ayhi))
                continue;
            const Vec db = Sub(b1, b0);
            const Vec w = Sub(a0, b0);
            // The lines meet at tn / D along A's edge and sn / D along B's. For A from (0, 0) to
            // (10, 0) and B from (4, -5) to (4, 5), D = 100, tn = 40 and sn = 50, so they cross at
            // 0.4 and 0.5.
            const Wide D = Cross(da, db), tn = Cross(db, w), sn = Cross(da, w);
            const int d = sense * Sign(D);
            if (D == 0) {
                // Collinear edges have all three products 0; parallel edges on separate lines are
                // skipped.
                if (tn != 0 || sn != 0) continue;
            } else if (!InUnit(tn, D) || !InUnit(sn, D)) {
                continue;
            }
            // Collinear edges ending at one point are judged by the corner rule on the edges
            // that follow (for them tn = sn = D = 0, which would read as a meeting at a0).
            const bool sameEnd = D == 0 && Same(a1, b1);
            if (tn == 0 && !sameEnd) {
                // a0 inside B's edge counts if A sets off from it to the inner side. If a0 is a
                // corner of B, the edge of A ending at a0 judges it instead. Collinear edges with
                // different ends also come here with sn = D = 0, so a shared stretch alone is no
                // overlap.
                if (sn != 0 && sn != D && d > 0) return 1;
            } else if (tn == D && sn == D) {
                // Repeated vertices are passed over, as an edge of no length would turn the signs
                // of the corner rule to 0.
                const Vec na = Sub(ringA[NextDistinct(ringA, i)], a1);
                const Vec nb = Sub(ringB[NextDistinct(ringB, j)], b1);
                if (CornerOverlaps(da, db, na, nb, D, sense)) return 1;
            } else if (tn == D) {
                // Here a1 lies inside B's edge, and the next two branches treat b0 and b1 inside
                // A's edge. Such a touch counts if the touching edge lies on the inner side of the
                // other.
                if (sn != 0 && d < 0) return 1;
            } else if (sn == 0) {
                if (d < 0) return 1;
            } else if (sn == D) {
                if (d > 0) return 1;
            } else {
                // Both places are strictly inside their edges: a plain crossing.
                return 1;
            }
        }
    }
    if (nA == nB) {
        // Equal rings, whichever way B was given.
        bool same = nA > 0;
        int first = 0;
        while (first < nB && !Same(ringB[first], A[0]))
            ++first;
        // Without a match the comparison starts at 0 and fails at its first step.
        if (first == nB) first = 0;
        for (int k = 0; k < nA && same; ++k)
            same = Same(A[k], ringB[(first + k) % nB]);
        if (same) return 1;
    }
    // No meeting of the outlines has counted, so single vertices now show whether one ring reaches
    // into the other.
    for (int i = 0; i < nA; ++i)
        if (PT221(&A[i], B, nB, 0) > 0) return 2;
    for (int j = 0; j < nB; ++j)
        if (PT221(&B[j], A, nA, 0) > 0) return 3;
    return 0;
}

// Appends to list the vertices of A that pass the test against B, then those of B against A, then
// the rounded crossings of the edges. If all of A's vertices pass, the result is 2 and the rest is
// left out; if all of B's pass it is 3, with any points of A found before still in the list. 0
// covers a partial overlap, no overlap and a failure alike.
int POINT2D::Polygon_GetOverlapPoints(const POINT2D* A, int nA, const POINT2D* B, int nB,
                                      LIST* list) {
    if (!A || !B || !list || nA <= 0 || nB <= 0) return 0;
    int in = 0;
    for (int i = 0; i < nA; ++i)
        if (PT221(&A[i], B, nB, 0) >= 0) {
            if (!list->AddItem(&A[i])) return 0;
            ++in;
        }
    if (in == nA) return 2;
    in = 0;
    for (int j = 0; j < nB; ++j)
        if (PT221(&B[j], A, nA, 0) >= 0) {
            if (!list->AddItem(&B[j])) return 0;
            ++in;
        }
    if (in == nB) return 3;
    for (int i = 0; i < nA; ++i) {
        const POINT2D &a0 = A[i == 0 ? nA - 1 : i - 1], &a1 = A[i];
        const int32_t axlo = std::min(a0.x, a1.x), axhi = std::max(a0.x, a1.x);
        const int32_t aylo = std::min(a0.y, a1.y), ayhi = std::max(a0.y, a1.y);
        const Vec da = Sub(a1, a0);
        for (int j = 0; j < nB; ++j) {
            const POINT2D &b0 = B[j == 0 ? nB - 1 : j - 1], &b1 = B[j];
            // Edges whose ranges merely touch are skipped, unlike in Polygon_Interference: a
            // crossing must lie strictly inside both edges, and vertices were handled above.
            if ((b0.x >= axhi && b1.x >= axhi) || (axlo >= b0.x && axlo >= b1.x) ||
                (b0.y >= ayhi && b1.y >= ayhi) || (aylo >= b0.y && aylo >= b1.y))
                continue;
            const Vec db = Sub(b1, b0);
            const Vec w = Sub(a0, b0);
            const Wide D = Cross(da, db);
            if (D == 0) continue;
            const Wide tn = Cross(db, w), sn = Cross(da, w);
            if (!InOpenUnit(tn, D) || !InOpenUnit(sn, D)) continue;
            // The place along A's edge: da.x = 10 and t = 0.4 put the crossing 4 past a0.x.
            const double t = double(tn) / double(D);
            const POINT2D x{geom::Add(a0.x, geom::Round(t * double(da.x))),
                            geom::Add(a0.y, geom::Round(t * double(da.y)))};
            if (!list->AddItem(&x)) return 0;
        }
    }
    return 0;
}

// Puts this point on the line through p1 and p2 at the height of p. The line is not cut off at its
// ends, so a caller that wants the segment checks the range first. For p1 = (0, 0), p2 = (10, 20)
// and y = 6 the x is 3. A level line is refused and leaves the point unchanged.
int POINT2D::SetOnLineAtY(const POINT2D* p1, const POINT2D* p2, const POINT2D* p) {
    if (!p1 || !p2 || !p || p1->y == p2->y) return 0;
    int32_t nx = p1->x;
    if (p1->x != p2->x)
        nx = geom::Add(p1->x, geom::Round((double(p1->x) - p2->x) / (double(p1->y) - p2->y) *
                                          (double(p->y) - p1->y)));
    // Written after nx is complete, so p1 or p2 may be this same point.
    x = nx;
    y = p->y;
    return 1;
}

// Turns copies of both rings by the angle so that the gap can be measured level, between points of
// equal y, and turns the two points found back at the end. The outputs are optional and stay
// untouched when 0 is returned.
int POINT2D::Polygon_GetGapAlongDirection(const POINT2D* A, int nA, const POINT2D* B, int nB,
                                          double angle, POINT2D* pointOnA, POINT2D* pointOnB,
                                          int* sense) {
    if (!A || !B || nA <= 2 || nB <= 2) return 0;
    geom::WorkTable<POINT2D> work;
    POINT2D* ta = work.Resize(nA + nB);
    if (!ta) return 0;
    POINT2D* tb = ta + nA;
    PT218(A, nA, ta, angle);
    PT218(B, nB, tb, angle);
    // Facing sides of two rings running the same way run in opposite y senses: B is read the
    // way A runs, so that the gap does not depend on the way B was given. The sense stays that
    // of A's side as given.
    const int senseA = geom::RingSense(A, nA), senseB = geom::RingSense(B, nB);
    if (senseA != 0 && senseB == -senseA) std::reverse(tb, tb + nB);
    double best = 2147483647.0;
    POINT2D onA{0, 0}, onB{0, 0};
    int dir = 0;
    for (int i = 0; i < nA; ++i) {
        const POINT2D &ap = ta[i == 0 ? nA - 1 : i - 1], &ac = ta[i];
        // A level edge has no facing side in this direction and would have no single x at a given
        // y.
        if (ap.y == ac.y) continue;
        const int32_t aMin = std::min(ap.y, ac.y), aMax = std::max(ap.y, ac.y);
        const int aDown = ac.y < ap.y ? 1 : 0;
        for (int j = 0; j < nB; ++j) {
            const POINT2D &bp = tb[j == 0 ? nB - 1 : j - 1], &bc = tb[j];
            if (bp.y == bc.y) continue;
            if ((ac.y < ap.y) == (bc.y < bp.y)) continue; // same y sense
            const int32_t bMin = std::min(bp.y, bc.y), bMax = std::max(bp.y, bc.y);
            // The y ranges must share more than one height; edges that just pass each other at an
            // end do not face.
            if (!(aMin < bMax && bMin < aMax)) continue;
            // Between two edges that do not cross, the level distance changes linearly with y, so
            // the smallest lies at an end of the shared range, which is an end of one of the
            // edges. With A's side at x = 10 for y 0 to 10 and B's at x = 14 for y 5 to 15, the
            // end (14, 5) gives q = (10, 5) and a gap of 4.
            for (const POINT2D* e : {&bc, &bp}) {
                if (e->y < aMin || e->y > aMax) continue;
                POINT2D q;
                if (!q.SetOnLineAtY(&ap, &ac, e)) continue;
                const double dd = q.GetDistanceTo(e);
                // A strict comparison keeps the first pair found among equal gaps.
                if (dd < best) {
                    best = dd;
                    onA = q;
                    onB = *e;
                    dir = aDown;
                }
            }
            for (const POINT2D* e : {&ac, &ap}) {
                if (e->y < bMin || e->y > bMax) continue;
                POINT2D q;
                if (!q.SetOnLineAtY(&bp, &bc, e)) continue;
                const double dd = q.GetDistanceTo(e);
                if (dd < best) {
                    best = dd;
                    onA = *e;
                    onB = q;
                    dir = aDown;
                }
            }
        }
    }
    // The starting value is still there, so no two edges faced each other.
    if (best >= 2147483647.0) return 0;
    PT218(&onA, 1, &onA, -angle);
    PT218(&onB, 1, &onB, -angle);
    if (pointOnA) *pointOnA = onA;
    if (pointOnB) *pointOnB = onB;
    if (sense) *sense = dir;
    return 1;
}

// The start may differ but the direction may not: a reversed ring is not the same here. Counts
// must match too, so a repeated closing point in one ring alone gives 0.
int POINT2D::Tab_IsSameRing(const POINT2D* A, int nA, const POINT2D* B, int nB) {
    if (!A || !B || nA != nB || nA <= 0) return 0;
    const int n = nA;
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (Same(B[i], A[0])) {
            start = i;
            break;
        }
    // If A[0] does not occur in B, start is still 0 and the first comparison fails.
    for (int j = 0; j < n; ++j)
        if (!Same(A[j], B[(start + j) % n])) return 0;
    return 1;
}

int POINT2D::Polygon_IsClockwise(const POINT2D* pts, int n) {
    return geom::RingIsClockwise(pts, n, true);
}

// Counts, for each point, the edges met on the way towards smaller x; an odd count means inside.
// The first point that is neither inside nor found on the outline ends the test with 0. An empty
// set of points gives 1.
int POINT2D::Polygon_ArePointsIn(const POINT2D* pts, int n, const POINT2D* points, int m) {
    if (!pts || n <= 2) return 0;
    if (m > 0 && !points) return 0;
    for (int q = 0; q < m; ++q) {
        const POINT2D& p = points[q];
        bool inside = false, onOutline = false;
        for (int k = 0; k < n && !onOutline; ++k) {
            const POINT2D &s = pts[k == 0 ? n - 1 : k - 1], &e = pts[k];
            if (Same(s, e)) continue;
            if (s.y == p.y && e.y == p.y) {
                if (p.x >= std::min(s.x, e.x) && p.x <= std::max(s.x, e.x)) onOutline = true;
                continue;
            }
            // Half-open in y: an edge counts at its upper end and not at its lower one, so a
            // vertex level with p between a lower and a higher neighbour is counted once.
            const bool up = s.y < p.y && e.y >= p.y;
            const bool down = e.y < p.y && s.y >= p.y;
            if (!up && !down) continue;
            // Both ends lie at smaller x, so the edge is met for certain and the cross product can
            // be spared.
            if (s.x < p.x && e.x < p.x) {
                inside = !inside;
                continue;
            }
            const Wide c = Cross(Sub(e, s), Sub(p, s));
            if (c == 0)
                onOutline = true;
            else if ((up && c < 0) || (down && c > 0))
                inside = !inside;
        }
        if (!inside && !onOutline) return 0;
    }
    return 1;
}

int POINT2D::Polygon_Simplify(const POINT2D* pts, int n, LIST* list) {
    if (!list) return 0;
    const int r = Polygon_CopyWithoutRepeats(pts, n, list);
    if (!r) return 0;
    // Works on the copy in list, not on pts. The count is read anew on each turn because it
    // shrinks, and at two points the removal stops.
    for (int i = 0; list->count > 2 && i < list->count;) {
        auto* p = static_cast<POINT2D*>(list->UseItems());
        const int c = list->count;
        const POINT2D& before = p[(i + c - 1) % c];
        const POINT2D& after = p[(i + 1) % c];
        // A copy is projected, so the list stays as it is. The vertex goes if its projection onto
        // the line between its neighbours comes back as the same point, or if the neighbours
        // coincide and it is the tip of a spike.
        POINT2D proj = p[i];
        const bool onLine =
            Same(before, after) || (proj.ProjectOnVector(&before, &after) && Same(proj, p[i]));
        if (onLine)
            list->RemoveItem(i); // look at the same index again
        else
            ++i;
    }
    return r;
}

// best is read as well as written: it must hold a candidate on entry, and a vertex has to win
// against it. This lets a caller carry one best point through several polygons. -1 means no vertex
// of this one took over, and best is then unchanged.
int POINT2D::Polygon_GetVertexNearPoint(const POINT2D* pts, int n, const POINT2D* point,
                                        POINT2D* best, int32_t tol) {
    if (!pts || !point || !best || n <= 0) return -1;
    if (!PTN7(point, pts, n, tol)) return -1;
    const int inside = PT221(point, pts, n, 0);
    int result = -1;
    for (int i = 0; i < n; ++i) {
        if (!PT26(&pts[i], point, tol)) continue;
        // A vertex equal to the present best takes over only if PT221 gave at least 1 for this
        // polygon, so a corner shared by two polygons goes to the one holding the point.
        if (PT27(&pts[i], point, best) || (Same(pts[i], *best) && inside >= 1)) {
            *best = pts[i];
            result = i;
        }
    }
    return result;
}

// Compares directions without regard to sense, by folding angles that differ by half a turn onto
// each other. The result is the index of the edge's first vertex, so n - 1 stands for the closing
// edge; the first of equally near edges wins.
int POINT2D::Polygon_GetEdgeNearestAngle(const POINT2D* pts, int n, double angle) {
    if (!pts || n <= 0) return -1;
    auto fold = [](double a) {
        a = geom::NormalizeAngle(a);
        return a > geom::kPi ? a - geom::kPi : a;
    };
    const double a = fold(angle);
    double best = geom::kPi;
    int result = -1;
    for (int k = 0; k < n; ++k) {
        const int from = k == 0 ? n - 1 : k - 1;
        if (Same(pts[from], pts[k])) continue;
        const double e = fold(pts[from].GetAngleTo(&pts[k]));
        const double diff = std::fabs(a - e);
        // Folded angles wrap at pi: 0.1 and 3.1 differ by 3.0, but the lines are just about 0.14
        // apart.
        const double dist = std::min(diff, geom::kPi - diff);
        if (dist < best) {
            best = dist;
            result = from;
        }
    }
    return result;
}

namespace {

// The even-odd count over any ring of points with x and y; see RingHolds.
template <class Point> bool EvenOddHolds(const Point* ring, size_t n, double x, double y) {
    bool in = false;
    // j trails i by one and starts at the last point, which brings in the closing edge. With n = 0
    // the start value wraps, but the loop does not run.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
        // The first test makes yi and yj differ, so the division is sound, and it counts a vertex
        // level with y on one side only. Edges met towards greater x flip the state: in a square
        // from 0 to 10 the point (5, 5) meets just the side x = 10 and is in. On the outline the
        // answer depends on the side: (0, 5) is in, (10, 5) is not.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

} // namespace

namespace geom {

bool RingHolds(const POINT2D* ring, int count, double x, double y) {
    // The count is checked before the cast, as a negative one would become a huge size_t.
    return ring && count > 0 && EvenOddHolds(ring, size_t(count), x, y);
}

bool RingHolds(const std::vector<POINT2D>& ring, double x, double y) {
    return EvenOddHolds(ring.data(), ring.size(), x, y);
}

bool RingHolds(const std::vector<POINT2D>& ring, const POINT2D& p) {
    return EvenOddHolds(ring.data(), ring.size(), p.x, p.y);
}

bool RingHolds(const std::vector<POINT2DD>& ring, const POINT2DD& p) {
    return EvenOddHolds(ring.data(), ring.size(), p.x, p.y);
}

} // namespace geom
