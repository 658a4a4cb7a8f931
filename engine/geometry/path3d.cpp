/*
 * Handles integer point paths in space whose flagged points are the middle control points of
 * circle arcs. Arc, length, area and angle work follows one pattern: the points are turned into a
 * horizontal plane as doubles, the plane geometry runs there, and whatever changed is turned back
 * by the negated angles and rounded. Index rules treat a looped path's last point as a repeat of
 * its first, and the arc code depends on them. Order changes work on the integer points directly;
 * a path with several rings is split into clusters, reversed ring by ring and joined again.
 */
#include "engine/geometry/path3d.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/path2d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/worktable.h"

#include <cmath>
#include <cstdlib>

using geom::IsPointList;
using geom::kPi;
using geom::SameXYZ;
using geom::WorkTable;

namespace {

// This is 1048576 segments. The automatic count reaches only about 64 for a full turn, so the
// bound matters just for a step count passed in by the caller.
constexpr int kMaxArcSegments = 1 << 20;

// The path in its own plane with the property bytes as words, for the plane routines.
struct PlanePath {
    WorkTable<POINT2DD> pts;
    WorkTable<uint32_t> props;
    // The turned path lies at this height, which the 2D points no longer carry. To bring a point
    // back, set z to it and rotate by -az and -ax.
    int32_t height = 0;
    double az = 0.0, ax = 0.0;

    bool Load(const POINT3D* src, int n, const POINT3DD* normal) {
        if (!pts.Resize(n) || !props.Resize(n)) return false;
        LIST bytes;
        bytes.Create(0, int(sizeof(int32_t)));
        // The byte list must hold exactly n words, since the loop below reads n of them without a
        // further check.
        const bool ok =
            POINT3D::Polygon_ToPlane2DD(src, n, pts.Data(), &height, &az, &ax, &bytes, normal) &&
            bytes.count == n;
        if (ok) {
            const auto* b = static_cast<const int32_t*>(bytes.UseItems());
            for (int i = 0; i < n; ++i)
                props.Data()[i] = uint32_t(b[i]);
        }
        bytes.Destroy();
        return ok;
    }
};

// Appends to the work list (doubles in the plane) and the output list (the given point).
struct ExpandLists {
    LIST work; // POINT3DD
    LIST* out;
    int first; // the output's count before the expansion

    // Both lists grow together, so entry k of work belongs to entry first + k of out, and the
    // final turn back relies on that pairing. After a false return the counts may differ by one,
    // so the caller has to stop adding.
    bool Add(const POINT3DD& c, const POINT3D& p) {
        if (!work.AddItem(&c)) return false;
        return out->AddItem(&p) != 0;
    }
    POINT3DD* LastWork() const {
        return work.count > 0 ? static_cast<POINT3DD*>(work.UseItem(work.count - 1)) : nullptr;
    }
    // Looks only at points added by this expansion. Points that were in the output beforehand are
    // never returned, so they cannot be overwritten by a control point.
    POINT3D* LastOut() const {
        return out->count > first ? static_cast<POINT3D*>(out->UseItem(out->count - 1)) : nullptr;
    }
};

// Whether a control point lies within 5 whole units of the point before it on every axis:
// both are compared as the output holds them, rounded, so that the tolerance is the same
// one the integer points would see.
bool NearInWholeUnits(const POINT3DD& a, const POINT3DD& b) {
    // Rounding comes before the comparison: 0.4 and 5.6 are 5.2 apart but become 0 and 6, so they
    // count as 6 apart.
    const POINT3D p{geom::Round(a.x), geom::Round(a.y), geom::Round(a.z), 0};
    const POINT3D q{geom::Round(b.x), geom::Round(b.y), geom::Round(b.z), 0};
    return p.IsNear(&q, 5) != 0;
}

// The sweep of an arc brought to the turning sense of its side: counterclockwise for a
// control point on the right of start->end, clockwise for one on the left.
double ToSide(double a, int side) {
    // A raw difference of -90 degrees becomes 270 for a control point on the right and stays -90
    // for one on the left.
    if (side < 0 && a < 0.0) a += geom::kTwoPi;
    if (side > 0 && a > 0.0) a -= geom::kTwoPi;
    return a;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Indexes and arc points

int POINT3D::Tab_NextIndex(const POINT3D* pts, int n, int i) {
    // In the looped path A B C D A the point after index 4 is index 1, because index 0 is the same
    // point again. An open end gives -1, as does a null table or an index out of range.
    if (!pts || i < 0 || i >= n) return -1;
    if (i < n - 1) return i + 1;
    return n >= 2 && Tab_IsLooped(pts, n) ? 1 : -1;
}

int POINT3D::Tab_PrevIndex(const POINT3D* pts, int n, int i) {
    if (!pts || i < 0 || i >= n) return -1;
    if (i >= 2) return i - 1;
    const bool looped = n >= 2 && Tab_IsLooped(pts, n);
    // Both answers name the same place in a looped path; the repeated last point is the one
    // returned. For index 0 the repeat is stepped over, so A B C D A gives index 3.
    if (i == 1) return looped ? n - 1 : 0;
    return looped ? n - 2 : -1;
}

int POINT3D::Polygon_IsACircleArcCtrlPoint(const POINT3D* pts, int n, int i) {
    if (!pts || i < 0 || i >= n) return 0;
    if (pts[i].GetProps() & kPoint3DArcControl) return 1;
    // The two ends of a looped path are one point, so a flag on either end makes both count as the
    // control point.
    if (n > 1 && Tab_IsLooped(pts, n)) {
        if (i == 0) return (pts[n - 1].GetProps() & kPoint3DArcControl) != 0;
        if (i == n - 1) return (pts[0].GetProps() & kPoint3DArcControl) != 0;
    }
    return 0;
}

int POINT3D::Tab_HasArcPoints(const POINT3D* pts, int n) {
    if (!pts) return 0;
    for (int i = 0; i < n; ++i)
        if (pts[i].GetProps() & kPoint3DArcControl) return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Arc expansion

int POINT3D::Path_ExpandArcs(const POINT3D* pts, int n, LIST* out, int keepCtrl, int steps) {
    if (!IsPointList(out) || n < 0 || (!pts && n > 0)) return 0;
    bool anyArc = false;
    for (int i = 0; i < n && !anyArc; ++i)
        anyArc = Polygon_IsACircleArcCtrlPoint(pts, n, i) != 0;
    // Without arcs the points go to the output as given, with no trip through the plane and so no
    // rounding.
    if (!anyArc) return n == 0 ? 1 : out->AddItems(pts, n);

    WorkTable<POINT3DD> turned;
    POINT3DD* t = turned.Resize(n);
    if (!t) return 0;
    POINT3DD::Tab_FromPoint3D(t, n, pts);
    double az = 0.0, ax = 0.0;
    POINT3DD::Polygon_SetHorizontal(t, n, t, &az, &ax, nullptr);
    const bool looped = Tab_IsLooped(pts, n) != 0;

    // The output may already hold points. Its count is kept so that only the part appended here is
    // rewritten at the end.
    ExpandLists lists{LIST{}, out, out->count};
    lists.work.Create(kLsPoint3DStep, int(sizeof(POINT3DD)));
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const POINT3DD& C = t[i];
        const POINT3D& P = pts[i];
        bool plain = true;
        // An arc needs its own neighbours on both sides: under three points they are the
        // control point itself, and a lone looped point would have none in the table.
        if (n >= 3 && Polygon_IsACircleArcCtrlPoint(pts, n, i)) {
            // The neighbours wrap round even in an open path, where the two end points then serve
            // as each other's neighbour. In a looped path the repeated point is skipped, as it
            // would coincide with the control point and leave no circle.
            const int ip = i > 0 ? i - 1 : (looped ? n - 2 : n - 1);
            const int in = i < n - 1 ? i + 1 : (looped ? 1 : 0);
            const POINT2DD S{t[ip].x, t[ip].y}, c{C.x, C.y}, E{t[in].x, t[in].y};
            POINT2DD O;
            const int side = c.IsOnTheLeftOfVector(S.x, S.y, E.x, E.y);
            // Collinear with its neighbours: no circle, a plain point.
            if (side != 0 && O.CircleCenterFrom3Point2D(&S, &c, &E)) {
                plain = false;
                const double a0 = geom::Direction(S.y - O.y, S.x - O.x);
                const double sweep = ToSide(geom::Direction(E.y - O.y, E.x - O.x) - a0, side);
                int m = steps;
                // A negative step count means 32 segments per half turn, rounded to the nearest: a
                // quarter circle gets 16. A count of zero ends up as a single segment.
                if (steps < 0) m = geom::Trunc(std::fabs(sweep) * 32.0 / kPi + 0.5);
                if (m <= 0) m = 1;
                // More segments than this say nothing more at whole units; it keeps a wild
                // count from running for hours before the memory runs out.
                if (m > kMaxArcSegments) m = kMaxArcSegments;
                const double step = sweep / m;
                const double d1 = ToSide(geom::Direction(C.y - O.y, C.x - O.x) - a0, side);
                // k is the segment in which the control point falls. With a sweep of 90 degrees in
                // 16 segments and the control point at 30 degrees, 30 / 5.625 = 5.33 gives k = 5,
                // so it goes between the points of steps 5 and 6. The limit keeps k valid when the
                // division reaches m.
                int k = geom::Trunc(std::fabs(d1 / step));
                if (k > m - 1) k = m - 1;
                const double rx = S.x - O.x, ry = S.y - O.y;
                for (int j = 0; j < m && ok; ++j) {
                    // An arc whose control point is an end of the path is cut there: at the first
                    // point only the part from the control point onwards is written, at the last
                    // point only the part up to it. Step 0 is the arc's start and the end point is
                    // never computed, because both belong to the neighbours' own turns in the
                    // loop.
                    if ((i == 0 && j < k) || (i == n - 1 && j > k)) continue;
                    if (j > 0) {
                        // Each point is turned from the start point by the full angle j * step,
                        // not from the point before, so rounding errors do not add up along the
                        // arc.
                        const double a = j * step, ca = std::cos(a), sa = std::sin(a);
                        const POINT3DD q{O.x + rx * ca - ry * sa, O.y + rx * sa + ry * ca, C.z};
                        const POINT3DD* last = lists.LastWork();
                        // With an empty work list nothing is added, so a control point that opens
                        // the path stays the first point written. A point equal to the one before
                        // is dropped.
                        if (last && (q.x != last->x || q.y != last->y || q.z != last->z)) {
                            // These coordinates are still those of the turned plane and are
                            // replaced after the loop; what lasts from this entry is the property
                            // flag.
                            POINT3D e{geom::Round(q.x), geom::Round(q.y), P.z, 0};
                            e.SetProps(kPoint3DFromArc);
                            ok = lists.Add(q, e);
                        }
                    }
                    if (ok && j == k && (keepCtrl || i == 0 || i == n - 1)) {
                        // A control point within 5 units of the point before takes its place.
                        const POINT3DD* last = lists.LastWork();
                        if (last && NearInWholeUnits(C, *last)) {
                            *lists.LastWork() = C;
                            if (POINT3D* lo = lists.LastOut()) *lo = P;
                        } else {
                            ok = lists.Add(C, P);
                        }
                    }
                }
            }
        }
        if (plain && ok) ok = lists.Add(C, P);
    }
    if (ok) {
        // Back from the plane; the flag words written above stay.
        const int m = lists.work.count;
        auto* w = static_cast<POINT3DD*>(lists.work.UseItems());
        auto* o = static_cast<POINT3D*>(out->UseItems());
        if (m > 0 && w && o) {
            // The turn back uses the unrounded doubles, so rounding to whole units happens once,
            // on the final coordinates.
            POINT3DD::Tab_Rotate(w, m, w, -az, -ax, 0.0);
            POINT3DD::Tab_ToPoint3D(w, m, o + lists.first, 0);
        }
    }
    lists.work.Destroy();
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Measures in the path's plane

double POINT3D::Path_GetLength(const POINT3D* pts, int n) {
    // Turning keeps lengths, so the plane result holds for a flat path in space. A result of 0.0
    // also stands for a path that could not be loaded.
    if (!pts || n < 2) return 0.0;
    PlanePath pp;
    if (!pp.Load(pts, n, nullptr)) return 0.0;
    return POINT2DD::Path_GetLength(pp.pts.Data(), n, pp.props.Data());
}

double POINT3D::Polygon_GetArea(const POINT3D* pts, int n) {
    if (!pts || n < 3) return 0.0;
    PlanePath pp;
    if (!pp.Load(pts, n, nullptr)) return 0.0;
    return POINT2DD::Polygon_GetArea(pp.pts.Data(), n, pp.props.Data());
}

int POINT3D::Path_UpdateTangentArcs(POINT3D* pts, int n) {
    if (!pts || n <= 2) return 1;
    PlanePath pp;
    if (!pp.Load(pts, n, nullptr)) return 0;
    POINT2DD::Path_UpdateTangentArcs(pp.pts.Data(), n, pp.props.Data());
    for (int i = 0; i < n; ++i) {
        // Only control points are written back. The other points keep their exact integers instead
        // of passing through a turn and a rounding.
        if (!Polygon_IsACircleArcCtrlPoint(pts, n, i)) continue;
        POINT3DD p{pp.pts.Data()[i].x, pp.pts.Data()[i].y, double(pp.height)};
        POINT3DD::Tab_Rotate(&p, 1, &p, -pp.az, -pp.ax, 0.0);
        p.ToPoint3D(&pts[i], 0);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Angles at points

int POINT3D::Path_GetAngleAtPoint(const POINT3D* pts, int n, int i, double* angle,
                                  const POINT3DD* normal) {
    // The index functions also check the table and the index. An end of an open path has no
    // neighbour on one side, so the result is 0 and angle is left as it was.
    const int ip = Tab_PrevIndex(pts, n, i), in = Tab_NextIndex(pts, n, i);
    if (ip < 0 || in < 0) return 0;
    PlanePath pp;
    if (!pp.Load(pts, n, normal)) return 0;
    const POINT2DD* d = pp.pts.Data();
    const double a = POINT2DD::Arc_GetAngles(&d[ip], &d[i], &d[in], nullptr, nullptr);
    if (angle) *angle = a;
    return 1;
}

int POINT3D::Path_SetAngleAtPoint(POINT3D* pts, int n, int i, double angle,
                                  const POINT3DD* normal) {
    if (!pts || i < 0 || i >= n) return 1;
    double current = 0.0;
    // Where no angle can be measured, such as at the start of an open path, the given angle itself
    // becomes the turn.
    if (!Path_GetAngleAtPoint(pts, n, i, &current, normal)) current = 0.0;
    WorkTable<POINT3DD> work;
    POINT3DD* d = work.Resize(n);
    if (!d) return 0;
    POINT3DD::Tab_FromPoint3D(d, n, pts);
    double az = 0.0, ax = 0.0;
    POINT3DD::Polygon_SetHorizontal(d, n, d, &az, &ax, normal);
    // The points after i swing rigidly about it by the difference, in radians: from 90 to 120
    // degrees they turn by 30. Points up to i are not written, so in a looped path the last point
    // can move away from the first.
    const double delta = angle - current, c = std::cos(delta), s = std::sin(delta);
    const POINT3DD o = d[i];
    for (int k = i + 1; k < n; ++k) {
        const double x = d[k].x - o.x, y = d[k].y - o.y;
        d[k].x = o.x + x * c - y * s;
        d[k].y = o.y + x * s + y * c;
    }
    if (i + 1 < n) {
        POINT3DD::Tab_Rotate(d + i + 1, n - i - 1, d + i + 1, -az, -ax, 0.0);
        POINT3DD::Tab_ToPoint3D(d + i + 1, n - i - 1, pts + i + 1, 0);
    }
    return 1;
}

int POINT3D_GetCornerAngle(const POINT3D* a, const POINT3D* b, const POINT3D* c,
                           const POINT3DD* normal, double* angle) {
    if (!a || !b || !c) return 0;
    POINT3DD t[3];
    POINT3DD::Tab_FromPoint3D(&t[0], 1, a);
    POINT3DD::Tab_FromPoint3D(&t[1], 1, b);
    POINT3DD::Tab_FromPoint3D(&t[2], 1, c);
    POINT3DD::Polygon_SetHorizontal(t, 3, t, nullptr, nullptr, normal);
    // The angle runs from the edge b->a to the edge b->c in the turned plane: directions of 0 and
    // 90 degrees give 90 before normalizing. The turn angles are not requested, as nothing is
    // turned back.
    const double r = geom::NormalizeAngle(geom::Atan2(t[2].y - t[1].y, t[2].x - t[1].x) -
                                          geom::Atan2(t[0].y - t[1].y, t[0].x - t[1].x));
    if (angle) *angle = r;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Order changes and rings

void POINT3D::Path_ShiftStart(POINT3D* pts, int n, int k) {
    if (!pts || n <= 0) return;
    if (n >= 2 && Tab_IsLooped(pts, n)) {
        // Only the points after the first are shifted, since they hold each corner once. Copying
        // the new last point to the front closes the loop again; its flag is cleared there because
        // the flag on the last point already counts for both ends.
        PTM14(pts + 1, n - 1, k);
        pts[0] = pts[n - 1];
        pts[0].SetProps(0);
    } else {
        PTM14(pts, n, k);
    }
}

namespace {
// A B C D A -> B A D C B: the first segment stays first, run backwards.
void ReverseLoop(POINT3D* pts, int n) {
    // The reversal gives A D C B A and the shift by one A A D C B; the surplus A in front is then
    // overwritten by the last point, B.
    PT35(pts, n, pts);
    PTM14(pts, n, 1);
    pts[0] = pts[n - 1];
}
} // namespace

int POINT3D::Path_Reverse(POINT3D* pts, int n) {
    if (!pts || n <= 1) return 1;
    if (!Tab_IsLooped(pts, n)) {
        PT35(pts, n, pts); // an open path simply runs the other way
        return 1;
    }
    if (Tab_GetSecondRingStart(pts, n) < 0) {
        ReverseLoop(pts, n);
        return 1;
    }
    // Splitting and joining each run the later rings backwards, so the two cancel out and the
    // reversal in between is what remains. The given points are overwritten only after the joined
    // table is complete, so a failure leaves them unchanged.
    VLIST rings;
    rings.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
    int ok = POINT3D_SplitRings(&rings, pts, n);
    const int count = rings.clusters.count;
    for (int r = 0; ok && r < count; ++r) {
        int32_t m = 0;
        auto* ring = static_cast<POINT3D*>(rings.UseCluster(r, &m));
        if (!ring || m <= 1) continue;
        if (r == 0 && Tab_IsLooped(ring, m))
            ReverseLoop(ring, m);
        else
            PT35(ring, m, ring);
    }
    WorkTable<POINT3D> joined;
    if (ok) {
        // The first call only counts, so that the table can be sized before the second call fills
        // it.
        const int m = POINT3D_JoinRings(&rings, nullptr);
        POINT3D* j = joined.Resize(m);
        if (!j && m > 0) {
            ok = 0;
        } else {
            POINT3D_JoinRings(&rings, j);
            for (int i = 0; i < m && i < n; ++i)
                pts[i] = j[i];
        }
    }
    rings.Destroy();
    return ok;
}

int POINT3D::Tab_GetSecondRingStart(const POINT3D* pts, int n) {
    // Two closed triangles and the return to the outline take 4 + 4 + 1 = 9 points, so up to 8
    // cannot hold a second ring. The index found is that of the outline's closing point; the next
    // ring's points follow it.
    if (!pts || n <= 8 || !Tab_IsLooped(pts, n)) return -1;
    for (int i = 3; i <= n - 2; ++i)
        if (SameXYZ(pts[i], pts[0])) return i;
    return -1;
}

// For A B C A P Q R P A the clusters become A B C A and P R Q P, and the final A is dropped. The
// list must come in empty: a cluster index above 0 marks a later ring, so the outline itself would
// otherwise be reversed.
int POINT3D_SplitRings(VLIST* vlist, const POINT3D* pts, int n) {
    if (!vlist || (!pts && n > 0)) return 0;
    if (n <= 0) return 1;
    if (!vlist->NewCluster(0)) return 0;
    int cluster = vlist->clusters.count - 1, inRing = 0;
    POINT3D first = pts[0];
    for (int i = 0; i < n; ++i) {
        if (inRing == 0) first = pts[i];
        if (!vlist->AddLastItem(&pts[i])) return 0;
        ++inRing;
        // A ring closes at the earliest with its fourth point, the smallest being a triangle with
        // its first point repeated.
        if (inRing > 3 && SameXYZ(pts[i], first) && i > 0) {
            if (cluster > 0 && !vlist->ReverseCluster(cluster)) return 0;
            if (i == n - 1) break;
            if (SameXYZ(pts[i + 1], pts[0])) ++i; // the return to the outline
            if (i + 1 >= n) break;
            if (!vlist->NewCluster(0)) return 0;
            cluster = vlist->clusters.count - 1;
            inRing = 0;
        }
    }
    return 1;
}

// Returns the number of points, and with a null out writes nothing, so callers can size the buffer
// first. The buffer must have room for that many.
int POINT3D_JoinRings(const VLIST* vlist, POINT3D* out) {
    if (!vlist) return 0;
    const int count = vlist->clusters.count;
    int m = 0;
    bool haveFirst = false;
    POINT3D first{};
    auto put = [&](const POINT3D& p) {
        if (out) out[m] = p;
        if (!haveFirst) {
            first = p;
            haveFirst = true;
        }
        ++m;
    };
    for (int r = 0; r < count; ++r) {
        int32_t k = 0;
        const auto* ring = static_cast<const POINT3D*>(vlist->UseCluster(r, &k));
        if (!ring || k <= 0) continue;
        // A lone ring keeps its open or closed form. Among several, an open ring gets its first
        // point repeated, since the split recognizes a ring's end by that repeat.
        const bool close = count > 1 && !SameXYZ(ring[k - 1], ring[0]);
        if (r == 0 || !haveFirst) {
            for (int i = 0; i < k; ++i)
                put(ring[i]);
            if (close) put(ring[0]);
        } else {
            // A later ring runs backwards, closed, then returns to the outline's first point.
            if (close) put(ring[0]);
            // The open ring P Q R is written as P R Q P, followed by the outline's first point.
            for (int i = k - 1; i >= 0; --i)
                put(ring[i]);
            put(first);
        }
    }
    return m;
}
