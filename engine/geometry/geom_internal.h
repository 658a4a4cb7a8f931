// Helpers shared by the point modules of the geometry kernel (plane and space tables, faces,
// paths): one definition each, so that the integer, double and float variants of a routine
// keep the same rules. Internal to engine/geometry.
#pragma once

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cmath>

namespace geom {

// Same coordinates; the flags of a POINT3D do not count.
template <class P> inline bool SameXYZ(const P& a, const P& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
template <class P> inline bool SameXY(const P& a, const P& b) {
    return a.x == b.x && a.y == b.y;
}

// A LIST whose items are POINT3D records.
inline bool IsPointList(const LIST* list) {
    return list && list->itemSize == int(sizeof(POINT3D));
}

// The point-in-polygon rule of the kernel on the plan of a point table (integer x and y):
// 1 inside, 0 on the outline, -1 outside. Callers check the point count.
template <class P> int LocateXY(const P* pts, int n, int32_t px, int32_t py) {
    int result = -1;
    P prev = pts[n - 1];
    for (int i = 0; i < n; prev = pts[i], ++i) {
        const P cur = pts[i];
        if ((prev.x > px && cur.x > px) || (prev.y < py && cur.y < py) ||
            (prev.y > py && cur.y > py))
            continue;
        if ((prev.x == px && prev.y == py) || (cur.x == px && cur.y == py)) return 0;
        if (prev.y == py && cur.y == py && px >= std::min(prev.x, cur.x) &&
            px <= std::max(prev.x, cur.x))
            return 0;
        const bool crosses = (prev.y >= py && cur.y < py) || (cur.y >= py && prev.y < py);
        if (!crosses) continue;
        if (prev.x < px && cur.x < px) {
            result = -result;
            continue;
        }
        // cur.y differs from prev.y here, so the division is safe.
        const double cross = prev.x == cur.x ? double(prev.x)
                                             : (double(cur.x) - prev.x) * (double(py) - prev.y) /
                                                       (double(cur.y) - prev.y) +
                                                   prev.x;
        if (double(px) == cross) return 0;
        if (double(px) > cross) result = -result;
    }
    return result;
}

// The turn sum rule of Polygon_IsClockwise for plane rings: the ring ends at its first return
// to point 0 (from point 3 on), edges of zero length are passed over, and the ring is
// clockwise when the turns from edge to edge add up above 0. With exactReversals, an edge
// that goes straight back turns by pi against the side of the turn before it.
template <class P> int RingIsClockwise(const P* pts, int n, bool exactReversals) {
    if (!pts || n < 3) return 0;
    for (int k = 3; k < n; ++k)
        if (SameXY(pts[k], pts[0])) {
            n = k;
            break;
        }
    auto dir = [&](int from, int to) {
        return Atan2(double(pts[to].y) - pts[from].y, double(pts[to].x) - pts[from].x);
    };
    // The direction of the last non-zero edge before the edge that ends at point 0.
    double prev = 0.0;
    bool found = false;
    for (int k = n - 1; k >= 1 && !found; --k)
        if (!SameXY(pts[k - 1], pts[k])) {
            prev = dir(k - 1, k);
            found = true;
        }
    if (!found) return 0;
    double sum = 0.0, lastTurn = 0.0;
    for (int k = 0; k < n; ++k) {
        const int from = k == 0 ? n - 1 : k - 1;
        if (SameXY(pts[from], pts[k])) continue;
        const double a = dir(from, k);
        double turn;
        if (exactReversals && AG4(prev, a + kPi, 1e-6))
            turn = lastTurn >= 0.0 ? -kPi : kPi;
        else
            turn = prev - a;
        if (turn > kPi) turn -= kTwoPi;
        if (turn < -kPi) turn += kTwoPi;
        sum += turn;
        lastTurn = turn;
        prev = a;
    }
    return sum > 0.0 ? 1 : 0;
}

// Smallest and largest x and y of a plane table into out[0] and out[1]; with no points they
// stay at +big and -big.
template <class P, class T> void PlanBounds(P* out, const P* pts, int n, T big) {
    if (!out) return;
    out[0] = {big, big};
    out[1] = {-big, -big};
    if (!pts) return;
    for (int i = 0; i < n; ++i) {
        out[0].x = std::min(out[0].x, pts[i].x);
        out[0].y = std::min(out[0].y, pts[i].y);
        out[1].x = std::max(out[1].x, pts[i].x);
        out[1].y = std::max(out[1].y, pts[i].y);
    }
}

// A vector in space, in doubles, and the products the face and path routines use.
struct V3 {
    double x, y, z;
};
inline V3 Sub(const POINT3D& a, const POINT3D& b) {
    return V3{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
inline double Dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 CrossV(const V3& a, const V3& b) {
    return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Len(const V3& a) {
    return std::sqrt(Dot(a, a));
}
// Divided by its length unless that is below 1e-6.
inline V3 Unit(V3 a) {
    const double l = Len(a);
    if (l > 1e-6) a = V3{a.x / l, a.y / l, a.z / l};
    return a;
}

// The three turns of the kernel; a slot at cosine 1 and sine 0 passes the vector unchanged.
inline void TurnZ(V3& v, const TrigSlot& s) {
    if (s.IsIdentity()) return;
    const double x = v.x * s.cos - v.y * s.sin;
    v.y = v.x * s.sin + v.y * s.cos;
    v.x = x;
}
inline void TurnX(V3& v, const TrigSlot& s) {
    if (s.IsIdentity()) return;
    const double y = v.y * s.cos - v.z * s.sin;
    v.z = v.y * s.sin + v.z * s.cos;
    v.y = y;
}
inline void TurnY(V3& v, const TrigSlot& s) {
    if (s.IsIdentity()) return;
    const double x = v.x * s.cos + v.z * s.sin;
    v.z = v.z * s.cos - v.x * s.sin;
    v.x = x;
}

// Slots of the three-angle turn (the shared Z, X and Y caches), brought to the given angles.
inline void UpdateTurn3(double az, double ax, double ay) {
    TrigCaches& c = Caches();
    c.y.Update(ay);
    c.x.Update(ax);
    c.z.Update(az);
}

// The three-angle turn: about Y, then X, then Z.
inline V3 Turn3(V3 v) {
    const TrigCaches& c = Caches();
    TurnY(v, c.y);
    TurnX(v, c.x);
    TurnZ(v, c.z);
    return v;
}

// The polygon's normal of length 1; false when the polygon has none.
inline bool UnitNormal(const POINT3D* pts, int n, V3* out) {
    POINT3DD nrm;
    if (!POINT3D::Polygon_GetNormal(pts, n, &nrm)) return false;
    const double l = nrm.GetLength();
    if (l <= 1e-6) return false;
    *out = V3{nrm.x / l, nrm.y / l, nrm.z / l};
    return true;
}

// The normal sum of a polygon (cross products fanned from point 0); `threshold` decides when
// it is degenerate, and then, as with fewer than 3 points, out gets +z and the result is 0.
template <class P> int PolygonNormal(const P* pts, int n, POINT3DD* out, double threshold) {
    POINT3DD sum{0.0, 0.0, 0.0};
    if (pts && n >= 3) {
        const double x0 = pts[0].x, y0 = pts[0].y, z0 = pts[0].z;
        for (int i = 2; i < n; ++i) {
            const double ux = pts[i - 1].x - x0, uy = pts[i - 1].y - y0, uz = pts[i - 1].z - z0;
            const double vx = pts[i].x - x0, vy = pts[i].y - y0, vz = pts[i].z - z0;
            sum.x += uy * vz - uz * vy;
            sum.y += uz * vx - ux * vz;
            sum.z += ux * vy - uy * vx;
        }
    }
    const bool flat = std::fabs(sum.x) < threshold && std::fabs(sum.y) < threshold &&
                      std::fabs(sum.z) < threshold;
    if (n < 3 || !pts || flat) {
        if (out) *out = POINT3DD{0.0, 0.0, 1.0};
        return 0;
    }
    if (out) *out = sum;
    return 1;
}

// The two angles that bring the normal n onto +z: az about Z, then ax about X.
inline void AnglesFromNormal(POINT3DD n, double* az, double* ax) {
    double a = 0.0;
    if (n.x != 0.0 || n.y != 0.0) {
        a = -Direction(n.y, n.x) - kPi / 2;
        n.y = n.x * std::sin(a) + n.y * std::cos(a);
    }
    double b;
    if (n.z > 0.0 && n.y == 0.0)
        b = 0.0;
    else
        b = kPi / 2 - Direction(n.z, n.y);
    if (az) *az = a;
    if (ax) *ax = b;
}

// The plane normal of the first real corner, oriented against the whole polygon's normal.
template <class P> bool CornerNormal(const P* pts, int n, POINT3DD* out) {
    for (int i = 0; i + 2 < n; ++i) {
        POINT3DD c;
        if (P::Polygon_GetNormal(&pts[i], 3, &c)) {
            POINT3DD whole;
            if (P::Polygon_GetNormal(pts, n, &whole) &&
                whole.x * c.x + whole.y * c.y + whole.z * c.z > 0.0)
                c = POINT3DD{-c.x, -c.y, -c.z};
            *out = c;
            return true;
        }
    }
    return false;
}

// Lays a polygon flat: turned about Z by az, then about X by ax, so that its plane is
// horizontal, every point at the height of the first; a segment is laid along +y. turnZ and
// turnX are the point type's own turns, called as turn(src, n, dst, angle).
template <class P, class TurnZ, class TurnX>
void SetHorizontal(const P* src, int n, P* dst, double* az, double* ax, const POINT3DD* normal,
                   TurnZ turnZ, TurnX turnX) {
    double a = 0.0, b = 0.0;
    if (!src || n <= 1) {
        if (az) *az = 0.0;
        if (ax) *ax = 0.0;
        return;
    }
    if (n == 2 && !normal) {
        a = kPi / 2 - Direction(double(src[1].y) - src[0].y, double(src[1].x) - src[0].x);
        P seg[2];
        turnZ(src, 2, seg, a);
        b = -Direction(double(seg[1].z) - seg[0].z, double(seg[1].y) - seg[0].y);
        if (dst) turnX(seg, 2, dst, b);
    } else {
        P::Polygon_GetHorizontalAngles(src, n, &a, &b, normal);
        if (dst) {
            turnZ(src, n, dst, a);
            turnX(dst, n, dst, b);
            for (int i = 1; i < n; ++i)
                dst[i].z = dst[0].z;
        }
    }
    if (az) *az = a;
    if (ax) *ax = b;
}

// A polygon laid flat for the plane routines: its points turned horizontal, their plan, and
// the two angles that turn them back.
struct FlatPolygon {
    WorkTable<POINT3D> turned;
    WorkTable<POINT2D> plan;
    double az = 0.0, ax = 0.0;

    // False when a scratch table cannot grow (its growth has shown the memory box).
    bool Load(const POINT3D* pts, int n) {
        POINT3D* t = turned.Resize(n);
        POINT2D* q = plan.Resize(n);
        if (!t || !q) return false;
        POINT3D::Polygon_SetHorizontal(pts, n, t, &az, &ax, nullptr);
        POINT3D::Tab_ToPoint2D(t, n, q);
        return true;
    }
};

} // namespace geom
