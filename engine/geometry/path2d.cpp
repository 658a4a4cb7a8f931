/*
 * Measures and edits plane paths in which a point can be flagged as the control of an arc: with
 * its two neighbours it defines the circle that the path follows. The integer and double versions
 * share templates that work in double. Lengths and areas are first taken over straight chords,
 * then corrected arc by arc. Tangent arcs are rebuilt by finding one reference tangent in a chain,
 * carrying its angle to the arc in hand and placing that arc's middle point anew. A looped path
 * repeats point 0 at its end, and the index rules allow for that.
 */
#include "engine/geometry/path2d.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cmath>

using geom::kPi;

namespace {

inline POINT2DD D(const POINT2D& p) {
    return POINT2DD{double(p.x), double(p.y)};
}
inline POINT2DD D(const POINT2DD& p) {
    return p;
}
inline bool SameD(const POINT2DD& a, const POINT2DD& b) {
    return a.x == b.x && a.y == b.y;
}
inline double Dist(const POINT2DD& a, const POINT2DD& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
inline double Dir(const POINT2DD& from, const POINT2DD& to) {
    return geom::Direction(to.y - from.y, to.x - from.x);
}

// The comparison is exact, and a single point counts as looped, so callers that need a real loop
// also test n.
template <class P> bool IsLooped(const P* pts, int n) {
    return pts && n > 0 && D(pts[n - 1]).x == D(pts[0]).x && D(pts[n - 1]).y == D(pts[0]).y;
}

template <class P> int IsArcPoint(const P* pts, int n, const uint32_t* props, int i) {
    if (!pts || !props || i < 0 || i >= n) return 0;
    if (props[i] & kPathArcControl) return 1;
    if (n > 1 && IsLooped(pts, n)) {
        // The flag may be set on either copy of the shared point, so each end also looks at the
        // other.
        if (i == 0) return (props[n - 1] & kPathArcControl) != 0;
        if (i == n - 1) return (props[0] & kPathArcControl) != 0;
    }
    return 0;
}

// The neighbours of the circle builders: the path is closed on itself.
inline int ArcPrev(int n, int i, bool looped) {
    // In a looped path of 5 points, point 0 is repeated at 4, so the one before it is 3; taking 4
    // would give two equal points and no circle.
    return i > 0 ? i - 1 : (looped ? n - 2 : n - 1);
}
inline int ArcNext(int n, int i, bool looped) {
    return i < n - 1 ? i + 1 : (looped ? 1 : 0);
}

template <class P>
int GetArcCircle(const P* pts, int n, const uint32_t* props, int i, POINT2DD* centre,
                 POINT2DD* three) {
    if (n < 3 || !IsArcPoint(pts, n, props, i)) return 0;
    const bool looped = IsLooped(pts, n);
    const POINT2DD t[3] = {D(pts[ArcPrev(n, i, looped)]), D(pts[i]), D(pts[ArcNext(n, i, looped)])};
    POINT2DD c;
    if (!c.CircleCenterFrom3Point2D(&t[0], &t[1], &t[2])) return 0;
    if (centre) *centre = c;
    if (three)
        for (int k = 0; k < 3; ++k)
            three[k] = t[k];
    return 1;
}

// In a looped path the last point repeats point 0, so its arc is met once, at point 0.
template <class P> int MeasuredCount(const P* pts, int n) {
    return n > 1 && IsLooped(pts, n) ? n - 1 : n;
}

// Calls f(c, p, k, q, left) for each arc of the path: its centre, its start, middle and end
// points, and whether the middle point lies on the left of the chord from start to end.
template <class P, class F> void ForEachArc(const P* pts, int n, const uint32_t* props, F f) {
    const int m = MeasuredCount(pts, n);
    for (int i = 0; i < m; ++i) {
        POINT2DD c, t[3];
        if (!GetArcCircle(pts, n, props, i, &c, t)) continue;
        f(c, t[0], t[1], t[2], t[1].IsOnTheLeftOfVector(t[0].x, t[0].y, t[2].x, t[2].y) == 1);
    }
}

template <class P> double PathLength(const P* pts, int n, const uint32_t* props) {
    if (!pts || n < 2) return 0.0;
    double len = 0.0;
    for (int i = 1; i < n; ++i)
        len += Dist(D(pts[i - 1]), D(pts[i]));
    if (!props) return len;
    ForEachArc(
        pts, n, props,
        [&](const POINT2DD& c, const POINT2DD& p, const POINT2DD& k, const POINT2DD& q, bool left) {
            // Arc_GetLength measures counterclockwise from its first point to its second. A middle
            // on the left means a clockwise arc, as in (-1,0), (0,1), (1,0), so the ends are
            // swapped.
            if (left)
                len += POINT2DD::Arc_GetLength(&c, &k, &p) + POINT2DD::Arc_GetLength(&c, &q, &k);
            else
                len += POINT2DD::Arc_GetLength(&c, &p, &k) + POINT2DD::Arc_GetLength(&c, &k, &q);
            // The arc replaces its two chords, which are already in the sum: a half circle of
            // radius 1 trades 2.83 for 3.14.
            len -= Dist(p, k) + Dist(k, q);
        });
    return len;
}

template <class P> double PolygonArea(const P* pts, int n, const uint32_t* props) {
    if (!pts || n < 3) return 0.0;
    double area = 0.0;
    const POINT2DD p0 = D(pts[0]);
    for (int k = 1; k <= n - 2; ++k) {
        const POINT2DD a = D(pts[k]), b = D(pts[k + 1]);
        const double t = TRIANGLE_GetArea(p0.x, p0.y, a.x, a.y, b.x, b.y);
        // Counterclockwise outlines sum to a negative area and clockwise ones to a positive area,
        // so triangles outside a concave outline cancel. The square (0,0), (4,0), (4,4), (0,4)
        // gives -8 - 8, and the sign is dropped at the end.
        if (a.IsOnTheLeftOfVector(p0.x, p0.y, b.x, b.y) <= 0)
            area -= t;
        else
            area += t;
    }
    if (props)
        ForEachArc(pts, n, props,
                   [&](const POINT2DD& c, const POINT2DD& p, const POINT2DD& k, const POINT2DD& q,
                       bool left) {
                       // The signs match the triangles: a clockwise arc adds its segments, which
                       // enlarges a clockwise outline and cuts into a counterclockwise one.
                       if (left)
                           area += POINT2DD::Arc_GetSegmentArea(&c, &k, &p) +
                                   POINT2DD::Arc_GetSegmentArea(&c, &q, &k);
                       else
                           area -= POINT2DD::Arc_GetSegmentArea(&c, &p, &k) +
                                   POINT2DD::Arc_GetSegmentArea(&c, &k, &q);
                   });
    return std::fabs(area);
}

// ---------------------------------------------------------------------------------------
// Tangent arcs: a chain alternates tangent points and arc control points; the tangent at one
// reference point fixes the angle of every arc of the chain.

struct TangentPath {
    POINT2DD* pts;
    int n;
    const uint32_t* props;
    bool looped;

    int Prev(int i) const { return POLYGON_PrevIndex(n, i, looped); }
    int Next(int i) const { return POLYGON_NextIndex(n, i, looped); }
    bool Bit(int i, uint32_t bit) const {
        if (i < 0 || i >= n) return false;
        if (props[i] & bit) return true;
        if (looped && i == 0) return (props[n - 1] & bit) != 0;
        if (looped && i == n - 1) return (props[0] & bit) != 0;
        return false;
    }
    bool IsArc(int i) const { return Bit(i, kPathArcControl); }
    bool IsTangent(int i) const { return Bit(i, kPathTangent); }
};

struct TangentDir {
    double angle = 0.0;
    // Length of the line the angle was read from, used to choose the longest; set only for a
    // tangent between two arcs.
    double weight = 0.0;
    bool fixed = false;
};

// Path_GetTangentDirection: 0 when t is no tangent point or misses a neighbour.
bool Path_GetTangentDirection(const TangentPath& tp, int t, TangentDir* out) {
    if (!tp.IsTangent(t)) return false;
    const int p = tp.Prev(t), q = tp.Next(t);
    if (p < 0 || q < 0) return false;
    const POINT2DD& T = tp.pts[t];
    // Between two arcs the tangent is taken parallel to the line joining their far ends. Beside a
    // straight edge it must follow that edge, in path order.
    if (tp.IsArc(p) && tp.IsArc(q)) {
        const int a = tp.Prev(p), b = tp.Next(q);
        if (a < 0 || b < 0) return false;
        out->angle = Dir(tp.pts[a], tp.pts[b]);
        out->weight = Dist(tp.pts[a], tp.pts[b]);
        out->fixed = false;
    } else if (tp.IsArc(p)) {
        out->angle = Dir(T, tp.pts[q]);
        out->fixed = true;
    } else {
        out->angle = Dir(tp.pts[p], T);
        out->fixed = true;
    }
    return true;
}

double Path_GetChordAngle(const TangentPath& tp, int k) {
    const int p = tp.Prev(k), q = tp.Next(k);
    if (p < 0 || q < 0) return 0.0;
    return Dir(tp.pts[p], tp.pts[q]);
}

// The first tangent point of the chain that holds arc point b, or -1 when the point before b
// is no tangent point. A chain running round a looped path ends when it comes back to b.
int Path_GetChainStart(const TangentPath& tp, int b) {
    // Goes back two points at a time, over a tangent point to an arc. If 1, 3 and 5 are tangent
    // points, 2 and 4 are arcs and 0 is not, b = 4 gives 1. The guard bounds the walk.
    int last = -1, cur = b;
    for (int guard = 0; guard <= tp.n; ++guard) {
        const int t = tp.Prev(cur);
        if (t < 0 || !tp.IsTangent(t)) break;
        last = t;
        const int a = tp.Prev(t);
        if (a < 0 || !tp.IsArc(a) || a == b) break;
        cur = a;
    }
    return last;
}

struct Reference {
    int point = -1;
    // Angle from the chord to the tangent at the start of the arc that follows the reference
    // point.
    double theta = 0.0;
    // Whether the reference comes before b in the chain, which decides if its angle is carried
    // forwards or backwards.
    bool before = false;
};

bool Path_GetReferenceTangent(const TangentPath& tp, int b, bool wholeChain, Reference* ref) {
    const int chainStart = Path_GetChainStart(tp, b);
    int t = chainStart >= 0 ? chainStart : tp.Next(b);
    bool passed = chainStart < 0; // candidates after b
    int best = -1;
    bool bestBefore = false;
    TangentDir bestDir;
    for (int guard = 0; t >= 0 && guard <= tp.n && tp.IsTangent(t); ++guard) {
        // The ends of the table are candidates only when the chain runs round the whole loop;
        // otherwise they are passed over and the walk goes on.
        const bool end = t == 0 || t == tp.n - 1;
        TangentDir d;
        if ((!end || wholeChain) && Path_GetTangentDirection(tp, t, &d)) {
            if (d.fixed) {
                best = t;
                bestDir = d;
                bestBefore = !passed;
                break;
            }
            // Among tangents between arcs the longest line wins, and a tie keeps the earlier one.
            // Weight 0 means that the far ends coincide and give no direction.
            if (d.weight > 0.0 && (best < 0 || d.weight > bestDir.weight)) {
                best = t;
                bestDir = d;
                bestBefore = !passed;
            }
        }
        const int arc = tp.Next(t);
        if (arc < 0) break;
        if (arc == b) {
            if (passed) break; // round the whole loop
            passed = true;
        }
        t = tp.Next(arc);
    }
    if (best < 0) return false;
    const int arcAfter = tp.Next(best);
    if (arcAfter < 0) return false;
    ref->point = best;
    ref->before = bestBefore;
    ref->theta = bestDir.angle - Path_GetChordAngle(tp, arcAfter);
    return true;
}

// Carries the angle of the arc after the reference point on to arc b.
bool Path_PropagateTangentAngle(const TangentPath& tp, const Reference& ref, int b, double* theta) {
    double th = ref.theta;
    int arc = tp.Next(ref.point);
    for (int guard = 0; arc != b; ++guard) {
        if (arc < 0 || guard > tp.n) return false;
        int reached = ref.before ? tp.Next(arc) : tp.Prev(arc);
        if (reached >= 0) reached = ref.before ? tp.Next(reached) : tp.Prev(reached);
        if (reached < 0) return false;
        const double left = Path_GetChordAngle(tp, arc), to = Path_GetChordAngle(tp, reached);
        // An arc that starts at angle th from its chord ends at -th from it, and the neighbouring
        // arc shares that tangent. With both chords at 0, th = pi/2 becomes 3pi/2, a bulge on the
        // other side. The added full turn is harmless, as the result is normalised.
        th = ref.before ? geom::kTwoPi - th + left - to : geom::kTwoPi - th - left + to;
        arc = reached;
    }
    *theta = geom::NormalizeAngle(th);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Indexes and arc points

int POLYGON_PrevIndex(int n, int i, int looped) {
    if (i < 0 || i >= n) return -1;
    if (i > 1) return i - 1;
    // Walking back round a loop meets the shared point as n-1, not as 0, and point 0 itself steps
    // to n-2, so its two copies never follow each other.
    if (i == 1) return looped ? n - 1 : 0;
    return looped && n >= 2 ? n - 2 : -1;
}

int POLYGON_NextIndex(int n, int i, int looped) {
    if (i < 0 || i >= n) return -1;
    if (i < n - 1) return i + 1;
    return looped && n >= 2 ? 1 : -1;
}

int POINT2D::Path_IsArcPoint(const POINT2D* pts, int n, const uint32_t* props, int i) {
    return IsArcPoint(pts, n, props, i);
}
int POINT2DD::Path_IsArcPoint(const POINT2DD* pts, int n, const uint32_t* props, int i) {
    return IsArcPoint(pts, n, props, i);
}

int POINT2D::Path_GetArcCircle(const POINT2D* pts, int n, const uint32_t* props, int i,
                               POINT2DD* centre, POINT2DD* three) {
    return GetArcCircle(pts, n, props, i, centre, three);
}
int POINT2DD::Path_GetArcCircle(const POINT2DD* pts, int n, const uint32_t* props, int i,
                                POINT2DD* centre, POINT2DD* three) {
    return GetArcCircle(pts, n, props, i, centre, three);
}

// ---------------------------------------------------------------------------------------
// Arcs

double POINT2D::Arc_GetAngles(const POINT2D* start, const POINT2D* centre, const POINT2D* end,
                              double* a1, double* a2) {
    if (!start || !centre || !end) return 0.0;
    const POINT2DD s = D(*start), c = D(*centre), e = D(*end);
    return POINT2DD::Arc_GetAngles(&s, &c, &e, a1, a2);
}

double POINT2DD::Arc_GetAngles(const POINT2DD* start, const POINT2DD* centre, const POINT2DD* end,
                               double* a1, double* a2) {
    if (!start || !centre || !end) return 0.0;
    const double b1 = Dir(*centre, *start), b2 = Dir(*centre, *end);
    if (a1) *a1 = b1;
    if (a2) *a2 = b2;
    double sweep = b2 - b1;
    // Both directions are below 2pi, so one turn is enough: 350 to 10 degrees gives -340, then 20.
    // Equal directions give 0, not a full circle.
    if (sweep < 0.0) sweep += geom::kTwoPi;
    return sweep;
}

double POINT2DD::Arc_GetLength(const POINT2DD* centre, const POINT2DD* a, const POINT2DD* b) {
    if (!centre || !a || !b) return 0.0;
    const double sweep = geom::NormalizeAngle(Dir(*centre, *b) - Dir(*centre, *a));
    return sweep * Dist(*a, *centre);
}

double POINT2DD::Arc_GetSegmentArea(const POINT2DD* centre, const POINT2DD* a, const POINT2DD* b) {
    if (!centre || !a || !b) return 0.0;
    const double sweep = geom::NormalizeAngle(Dir(*centre, *b) - Dir(*centre, *a));
    const double r = Dist(*a, *centre);
    const double sector = sweep / geom::kTwoPi * kPi * r * r;
    const double triangle = TRIANGLE_GetArea(centre->x, centre->y, a->x, a->y, b->x, b->y);
    // Up to a half turn the triangle is part of the sector; beyond that it fills the gap to the
    // chord. With radius 2, a quarter turn gives 3.14 - 2 = 1.14 and three quarters give 9.42 + 2
    // = 11.42.
    return sweep <= kPi ? sector - triangle : sector + triangle;
}

// ---------------------------------------------------------------------------------------
// Measures

double POINT2DD::Path_GetLength(const POINT2DD* pts, int n, const uint32_t* props) {
    return PathLength(pts, n, props);
}

double POINT2D::Polygon_GetArea(const POINT2D* pts, int n, const uint32_t* props) {
    return PolygonArea(pts, n, props);
}
double POINT2DD::Polygon_GetArea(const POINT2DD* pts, int n, const uint32_t* props) {
    return PolygonArea(pts, n, props);
}

int POINT2D::Polygon_IsFlat(const POINT2D* pts, int n) {
    if (!pts || n <= 0) return 0;
    RECT2D box;
    box.SetFromPoints(pts, n);
    const double diagonal = std::hypot(double(box.xmax) - box.xmin, double(box.ymax) - box.ymin);
    if (diagonal <= 1e-6) return 0;
    // Area over diagonal is roughly the mean width, and less than one unit counts as flat: a 1000
    // by 1 rectangle is flat, 1000 by 2 is not. Arcs are ignored here.
    return Polygon_GetArea(pts, n, nullptr) / diagonal < 1.0;
}

int POINT2DD::Path_GetRotatedBox(const POINT2DD* pts, int n, const uint32_t* props, double angle,
                                 POINT2DD* origin, POINT2DD* size, POINT2D* origin2D,
                                 POINT2D* size2D) {
    if (!pts || n <= 0) return 0;
    // The turned points, then up to four circle extremes per arc.
    // Room for the points and four circle extremes per point.
    if (n > (INT32_MAX - 8) / 5) return 0;
    geom::WorkTable<POINT2DD> work;
    POINT2DD* t = work.Resize(props ? 5 * n : n);
    if (!t) return 0;
    // In the frame turned by -angle the wanted box is axis-parallel, so plain bounds suffice;
    // afterwards only its corner is turned back.
    Tab_TransRot(pts, n, t, 0.0, 0.0, -angle);
    int m = n;
    if (props && n >= 3) {
        const bool looped = IsLooped(pts, n);
        for (int i = 0; i < n; ++i) {
            POINT2DD c, tri[3];
            if (!GetArcCircle(t, n, props, i, &c, tri)) continue;
            if (looped && i == n - 1) continue; // the arc of point 0
            const double r = Dist(c, tri[1]);
            const int s = tri[1].IsOnTheLeftOfVector(tri[0].x, tri[0].y, tri[2].x, tri[2].y);
            if (s == 0) continue;
            const POINT2DD ext[4] = {
                {c.x + r, c.y}, {c.x - r, c.y}, {c.x, c.y + r}, {c.x, c.y - r}};
            // A circle extreme belongs to the arc when it lies on the same side of the chord as
            // the middle. For (-1,0), (0,1), (1,0) the top is added and the bottom is not; the two
            // on the chord are the arc's ends, already in the table.
            for (const POINT2DD& e : ext)
                if (e.IsOnTheLeftOfVector(tri[0].x, tri[0].y, tri[2].x, tri[2].y) == s) t[m++] = e;
        }
    }
    POINT2DD bounds[2];
    Tab_GetBounds(bounds, t, m);
    POINT2DD o;
    Tab_TransRot(&bounds[0], 1, &o, 0.0, 0.0, angle);
    const POINT2DD sz{bounds[1].x - bounds[0].x, bounds[1].y - bounds[0].y};
    if (origin) *origin = o;
    if (size) *size = sz;
    if (origin2D) o.ToPoint2D(origin2D);
    if (size2D) sz.ToPoint2D(size2D);
    return 1;
}

int POINT2D::Polygon_GetFirstEdgeBox(const POINT2D* pts, int n, const uint32_t* props,
                                     POINT2DD* corners, POINT2DD* size) {
    if (!pts || n < 3) return 0;
    geom::WorkTable<POINT2DD> work;
    POINT2DD* d = work.Resize(n);
    if (!d) return 0;
    POINT2DD::Tab_FromPoint2D(d, n, pts);
    // The quarter turn lays the first edge along the box's own y axis, so corner 2 lies from the
    // origin in that edge's direction.
    const double angle = Dir(d[0], d[1]) - kPi / 2;
    POINT2DD origin, sz;
    if (!POINT2DD::Path_GetRotatedBox(d, n, props, angle, &origin, &sz, nullptr, nullptr)) return 0;
    const double c = std::cos(angle), s = std::sin(angle);
    if (corners) {
        corners[0] = origin;
        corners[1] = POINT2DD{origin.x + sz.x * c, origin.y + sz.x * s};
        corners[2] = POINT2DD{origin.x - sz.y * s, origin.y + sz.y * c};
    }
    if (size) *size = sz;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Tangent arcs

int POINT2DD::Arc_SetMiddleFromTangent(POINT2DD* m, const POINT2DD* a, const POINT2DD* b,
                                       double theta) {
    if (!m || !a || !b) return 0;
    const POINT2DD mid{(a->x + b->x) / 2, (a->y + b->y) / 2};
    const POINT2DD half{(a->y - b->y) / 2, (b->x - a->x) / 2};
    // At a right angle the normals at both ends run along the chord, and at 0 they are parallel.
    // Neither case has a single crossing for a centre, so these angles are answered directly.
    if (AG4(theta, kPi / 2, 1e-5)) {
        *m = POINT2DD{mid.x + half.x, mid.y + half.y};
        return 1;
    }
    if (AG4(theta, -kPi / 2, 1e-5)) {
        *m = POINT2DD{mid.x - half.x, mid.y - half.y};
        return 1;
    }
    if (AG4(theta, 0.0, 1e-5)) {
        *m = mid;
        return 1;
    }
    const double c = Dir(*a, *b);
    // The centre is where the normals at a and b cross; the 100 merely gives each line a second
    // point. For a = (0,0), b = (2,0) and theta = pi/4 the centre is (1, -1), the radius 1.41 and
    // the middle (1, 0.41).
    const double u = c + theta - kPi / 2;
    const POINT2DD a2{a->x + 100.0 * std::cos(u), a->y + 100.0 * std::sin(u)};
    const double v = c - theta + kPi / 2;
    const POINT2DD b2{b->x - 100.0 * std::cos(v), b->y - 100.0 * std::sin(v)};
    POINT2DD k;
    if (!k.IntersectLines(a, &a2, b, &b2)) return 0;
    const POINT2DD d{b->x - a->x, b->y - a->y};
    // Angles between 0 and pi bulge to the left of the way from a to b, the others to the right.
    POINT2DD r = (theta <= 0.0 || theta >= kPi) ? POINT2DD{k.x + d.y, k.y - d.x}
                                                : POINT2DD{k.x - d.y, k.y + d.x};
    r.SetDistanceTo(&k, Dist(k, *a));
    *m = r;
    return 1;
}

int POINT2DD::Path_UpdateTangentArcs(POINT2DD* pts, int n, const uint32_t* props) {
    if (!pts || !props || n <= 2) return 1;
    const TangentPath tp{pts, n, props, IsLooped(pts, n)};
    // A start of 2 means that the walk back from point 1 went right round the loop: with 5 points
    // it passes 4, 3 and 2 and arrives at 1 again.
    const bool wholeChain = tp.looped && Path_GetChainStart(tp, 1) == 2;
    for (int i = 0; i < n; ++i) {
        if (!tp.IsArc(i)) continue;
        if (tp.looped && i == n - 1) continue; // point 0's arc
        const int p = tp.Prev(i), q = tp.Next(i);
        // Arcs without a tangent neighbour, and those whose reference or angle cannot be found
        // below, keep their middle point; the result is still 1.
        if (p < 0 || q < 0 || (!tp.IsTangent(p) && !tp.IsTangent(q))) continue;
        Reference ref;
        if (!Path_GetReferenceTangent(tp, i, wholeChain, &ref)) continue;
        double theta;
        if (!Path_PropagateTangentAngle(tp, ref, i, &theta)) continue;
        POINT2DD m;
        if (!Arc_SetMiddleFromTangent(&m, &pts[p], &pts[q], theta)) continue;
        pts[i] = m;
        // Both copies must move together, or the path would no longer be looped.
        if (tp.looped && i == 0) pts[n - 1] = m;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Corners and ellipses

int POINT2D_CornerToArc(POINT2D* a, POINT2D* b, POINT2D* c, double radius) {
    if (!a || !b || !c) return 0;
    const geom::Vec ea = geom::Sub(*a, *b), ec = geom::Sub(*c, *b);
    // Parallel or empty edges leave no corner to round.
    if (geom::Cross(ea, ec) == 0) return 0;
    double beta = PTN2(a, b, c);
    if (beta > kPi) beta = geom::kTwoPi - beta;
    // Distance from the corner to each tangent point: a right angle gives tan(pi/4) = 1 and so the
    // radius itself, a sharper corner more.
    const double t = radius * std::tan(kPi / 2 - beta / 2);
    const POINT2DD B = D(*b);
    POINT2DD u0{double(ea.x), double(ea.y)}, u1{double(ec.x), double(ec.y)};
    u0.SetDistance(t);
    u1.SetDistance(t);
    const POINT2DD t0{B.x + u0.x, B.y + u0.y}, t1{B.x + u1.x, B.y + u1.y};
    // The line through t0 and n0 is square to its edge, and the two such lines cross at the arc's
    // centre. For corner (0,0), arms along +x and +y and radius 10 that is (10,10), and the middle
    // becomes (2.93, 2.93).
    const POINT2DD n0{t0.x - (t0.y - B.y), t0.y + (t0.x - B.x)};
    const POINT2DD n1{t1.x - (t1.y - B.y), t1.y + (t1.x - B.x)};
    POINT2DD k;
    if (!k.IntersectLines(&t0, &n0, &t1, &n1)) return 0;
    POINT2DD m{B.x - k.x, B.y - k.y};
    m.SetDistance(radius);
    m.x += k.x;
    m.y += k.y;
    // The points are written last, so a failure above leaves all three as they were.
    m.ToPoint2D(b);
    t0.ToPoint2D(a);
    t1.ToPoint2D(c);
    return 1;
}

void POINT2D::Tab_SetEllipseArc(POINT2D* pts, int n, int32_t x, int32_t y, int32_t rx, int32_t ry,
                                double turn, double start, double end, int ccw) {
    if (!pts || n <= 0) return;
    AG2(&start);
    AG2(&end);
    if (ccw) {
        // Equal angles mean a full turn, not an empty arc. Counterclockwise from 3pi/2 to pi/2,
        // end becomes 5pi/2 and the sweep is pi; clockwise, start is already larger and the sweep
        // is -pi.
        if (!(end > start)) end += geom::kTwoPi;
    } else if (!(start > end)) {
        start += geom::kTwoPi;
    }
    // One point needs no step.
    const double step = n > 1 ? (end - start) / (n - 1) : 0.0;
    double a = start;
    for (int k = 0; k < n; ++k) {
        pts[k].x = geom::Round(rx * std::cos(a));
        pts[k].y = geom::Round(ry * std::sin(a));
        a += step;
    }
    // The ellipse is built round the origin and rounded there, so the turn works on integer
    // points.
    PT219(pts, n, pts, x, y, turn);
}

int POINT2D::Path_ExpandArcs(const POINT2D* pts, const uint32_t* props, int n, LIST* out,
                             LIST* outProps, int count, int keep) {
    if (!pts || !props || !out || out->itemSize != int(sizeof(POINT2D)) || n < 0) return 0;
    geom::WorkTable<POINT3D> work;
    POINT3D* p3 = work.Resize(n);
    if (!p3 && n > 0) return 0;
    for (int i = 0; i < n; ++i) {
        // After this loop pts and props are not read again, so they may lie in the lists that are
        // refilled below. Only the low eight bits of a property pass through.
        p3[i] = POINT3D{pts[i].x, pts[i].y, 0, 0};
        p3[i].SetProps(uint8_t(props[i]));
    }
    LIST expanded;
    expanded.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    int ok = POINT3D::Path_ExpandArcs(p3, n, &expanded, keep, count);
    const auto* e = static_cast<const POINT3D*>(expanded.UseItems());
    const int m = expanded.count;
    // Comes before out is cleared, so a failure here leaves out unchanged.
    if (ok && outProps) ok = POINT3D::Tab_GetPointProps(e, m, outProps);
    if (ok) {
        out->Clear();
        auto* dst = static_cast<POINT2D*>(out->NewItems(m));
        if (!dst)
            ok = 0;
        else
            POINT3D::Tab_ToPoint2D(e, m, dst);
    }
    expanded.Destroy();
    return ok;
}
