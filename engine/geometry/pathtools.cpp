/*
 * Treats corners, arcs and faces in tilted planes, in several cases by borrowing plan geometry: a
 * table is turned until its plane is horizontal, a 2D routine works on x and y, and the inverse
 * turn brings the result back. Routines that only measure or locate leave out the way back. Corner
 * points, plane tests and the shift along a normal work on 3D vectors directly. Arc and ellipse
 * points go to a LIST whose items must be POINT3D in size; a failed insertion gives 0 and leaves
 * the earlier points in the list.
 */
#include "engine/geometry/pathtools.h"

#include "engine/base/list.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/path2d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/worktable.h"

#include <cmath>
#include <cstdint>

using geom::CrossV;
using geom::Dot;
using geom::kPi;
using geom::Len;
using geom::Round;
using geom::Sub;
using geom::Unit;
using geom::UnitNormal;
using geom::WorkTable;

using V = geom::V3;

namespace {

int AddPoint(LIST* out, double x, double y, double z) {
    const POINT3D p{Round(x), Round(y), Round(z), 0};
    return out->AddItem(&p);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Corners, circles, arcs, ellipses

int POINT3D_CornerToArc(POINT3D* corner, POINT3D* prev, POINT3D* next, double radius) {
    if (!corner || !prev || !next) return 0;
    // Works on a copy in the order prev, corner, next, so the caller's points stay as they were
    // when the 2D step refuses the corner.
    POINT3D t[3] = {*prev, *corner, *next};
    double az = 0.0, ax = 0.0;
    POINT3D::Polygon_SetHorizontal(t, 3, t, &az, &ax, nullptr);
    POINT2D a{t[0].x, t[0].y}, b{t[1].x, t[1].y}, c{t[2].x, t[2].y};
    if (!POINT2D_CornerToArc(&a, &b, &c, radius)) return 0;
    t[0].x = a.x, t[0].y = a.y;
    t[1].x = b.x, t[1].y = b.y;
    t[2].x = c.x, t[2].y = c.y;
    POINT3D::Polygon_RestoreFromHorizontal(t, 3, az, ax);
    *prev = t[0];
    *corner = t[1];
    *next = t[2];
    return 1;
}

int32_t POINT3D_CircleFrom3Points(const POINT3D* a, const POINT3D* b, const POINT3D* c,
                                  POINT3D* centre) {
    if (!a || !b || !c) return 0;
    POINT3DD d[3];
    POINT3DD::Tab_FromPoint3D(&d[0], 1, a);
    POINT3DD::Tab_FromPoint3D(&d[1], 1, b);
    POINT3DD::Tab_FromPoint3D(&d[2], 1, c);
    POINT3DD o;
    if (!POINT3DD_CircleCenterFrom3Points(&o, &d[0], &d[1], &d[2])) return 0;
    if (centre) o.ToPoint3D(centre, 1);
    return Round(o.GetDistanceTo(&d[0]));
}

int POINT3D_CornerToArcPoints(const POINT3D* prev, POINT3D* corner, const POINT3D* next, LIST* out,
                              int n, double radius) {
    if (!prev || !corner || !next || !out || out->itemSize != int(sizeof(POINT3D))) return 0;
    const bool ellipse = radius < 0.0;
    if (n < (ellipse ? 2 : 1)) return 0;
    V U = Sub(*prev, *corner), W = Sub(*next, *corner);
    double L1 = Len(U), L2 = Len(W);
    // An edge of zero length, or edges on one line, leave no corner to round.
    if (L1 <= 1e-6 || L2 <= 1e-6) return 0;
    U = Unit(U);
    W = Unit(W);
    if (Len(CrossV(U, W)) < 1e-9) return 0;
    double g = std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(U, W))));
    // Edges just past the parallel test can still have a dot product that rounds to 1 and so an
    // angle of 0; the substitute keeps the divisors below from being zero.
    if (g == 0.0) g = 1.0;

    V centre;
    double t = 0.0;
    int ok = 1;
    if (!ellipse) {
        const V bis = Unit(V{U.x + W.x, U.y + W.y, U.z + W.z});
        const double d = radius / std::sin(g / 2);
        centre = V{corner->x + d * bis.x, corner->y + d * bis.y, corner->z + d * bis.z};
        // The double cross product leaves the part of W at right angles to U. The first arc point,
        // centre minus radius times W, therefore falls on the edge to prev.
        W = Unit(CrossV(CrossV(U, W), U));
        // Distance from the corner to each tangent point. With a right angle and radius 100 it is
        // 100, the centre lies 141.4 along the bisector and the arc sweeps a quarter turn.
        t = radius / std::tan(g / 2);
        if (t > L1 + 1e-6 || t > L2 + 1e-6) return 0;
        if (L1 > t + 1e-6) ok = out->AddItem(prev);
    } else {
        // Angles within about 0.0175 of pi/2 pass as square. Otherwise the caller's corner is
        // overwritten, flags kept, before anything is appended.
        if (!(g >= 1.5533430342749532 && g <= 1.5882496193148399)) {
            // Squared first: the corner moves onto the circle over prev-next (Thales).
            const V bis = Unit(V{U.x + W.x, U.y + W.y, U.z + W.z});
            const V pn = Sub(*prev, *next);
            const double h = Len(pn) / 2;
            const POINT3D moved{Round((double(prev->x) + next->x) / 2 - h * bis.x),
                                Round((double(prev->y) + next->y) / 2 - h * bis.y),
                                Round((double(prev->z) + next->z) / 2 - h * bis.z), corner->flags};
            *corner = moved;
            U = Sub(*prev, *corner);
            W = Sub(*next, *corner);
            L1 = Len(U);
            L2 = Len(W);
            if (L1 <= 1e-6 || L2 <= 1e-6) return 0;
            U = Unit(U);
            W = Unit(W);
            g = kPi / 2;
        }
        // The fourth corner of the rectangle, opposite the rounded one. From here angle 0 has
        // radius L2 and hits prev, and angle pi/2 has radius L1 and hits next.
        centre = V{prev->x + L2 * W.x, prev->y + L2 * W.y, prev->z + L2 * W.z};
    }
    const double o = L1 / L2;
    // Ellipse steps change evenly, the first being L1 / L2 times the last, and add up to pi/2. For
    // n = 2 and edges 200 and 100, A is pi/2 and B is -pi/6, so the angles are 0, pi/3 and pi/2.
    // The divisor 1 - n is why this mode needs n of at least 2.
    const double A = (1 - n * o) * kPi / n / (o + 1) / (1 - n);
    const double B = -(1 - o) * kPi / n / (o + 1) / (1 - n);
    for (int64_t i = 0; i <= n && ok; ++i) {
        double ti, R;
        if (!ellipse) {
            ti = double(i) / n * (kPi - g);
            R = radius;
        } else {
            ti = ((i + 1) * B / 2 + A) * i;
            const double cx = std::cos(ti) / L2, sx = std::sin(ti) / L1;
            R = 1.0 / std::sqrt(cx * cx + sx * sx);
        }
        const double c = std::cos(ti), s = std::sin(ti);
        ok = AddPoint(out, centre.x - R * (c * W.x + s * U.x), centre.y - R * (c * W.y + s * U.y),
                      centre.z - R * (c * W.z + s * U.z));
    }
    // An edge end is added only where the tangent point stops short of it; otherwise the arc's own
    // end already stands there.
    if (ok && !ellipse && radius > 0.0 && L2 > t + 1e-6) ok = out->AddItem(next);
    return ok;
}

int POINT3D_ArcPointsFromSagitta(const POINT3D* a, const POINT3D* b, int n, double height,
                                 LIST* out) {
    if (!a || !b || !out || out->itemSize != int(sizeof(POINT3D))) return 0;
    const double dx = double(b->x) - a->x, dy = double(b->y) - a->y;
    const double chord = std::hypot(dx, dy);
    // No height or no chord: a straight run without inner points.
    if (height == 0.0 || chord <= 1e-6 || n < 2) return 1;
    const double ux = dx / chord, uy = dy / chord, wx = -uy, wy = ux;
    const double e = chord / 2;
    // A chord of 8 and a height of 2 give R = (2 + 16 / 2) / 2 = 5, with the centre 3 off the
    // chord. A negative height makes R negative and bends the arc to the other side.
    const double R = (height + e * e / height) / 2;
    const double ox = a->x + e * ux - (R - height) * wx, oy = a->y + e * uy - (R - height) * wy;
    const double f = kPi / 2 - std::acos(std::fmax(-1.0, std::fmin(1.0, 1 - height / R)));
    const double step = (kPi - 2 * f) / n;
    int ok = 1;
    // Angle f lies at b for a positive height (at a for a negative one, whose radius is
    // negative): the walk always runs from a to b.
    for (int i = 1; i <= n - 1 && ok; ++i) {
        const double t = f + (height > 0.0 ? n - i : i) * step;
        const double c = std::cos(t), s = std::sin(t);
        ok = AddPoint(out, ox + R * (c * ux + s * wx), oy + R * (c * uy + s * wy), a->z);
    }
    return ok;
}

int POINT3D_ListSetEllipse(int32_t rx, int32_t ry, int n, LIST* out) {
    if (!out || out->itemSize != int(sizeof(POINT3D))) return 0;
    out->Clear();
    if (n <= 0) return 1;
    const double fx = uint16_t(rx), fy = uint16_t(ry);
    // The walk starts at (-rx, 0) and goes through positive y: radii 10 and 5 with n = 4 give
    // (-10,0), (0,5), (10,0), (0,-5) before the list is looped.
    double t = kPi;
    const double step = 2 * kPi / n;
    for (int i = 0; i < n; ++i) {
        const POINT3D p{geom::Trunc(std::cos(t) * fx), geom::Trunc(std::sin(t) * fy), 0, 0};
        if (!out->AddItem(&p)) return 0;
        t -= step;
    }
    return POINT3D_ListMakeLooped(out);
}

// ---------------------------------------------------------------------------------------
// Plane tests

int POINT3D::Polygon_IsVertical(const POINT3D* pts, int n, double* facing) {
    if (!pts || n < 3) return 0;
    V N;
    if (!UnitNormal(pts, n, &N)) return 0;
    // Written for any face that has a normal, even when the answer is 0.
    if (facing) *facing = geom::Atan2(N.y, N.x) + kPi / 2;
    return std::fabs(N.z) < 0.001;
}

int POINT3D::Polygon_IsConcave(const POINT3D* pts, int n) {
    if (!pts || n <= 3) return 0;
    // Starting from the last two points brings the corners at the seam into the walk; a repeated
    // closing point is skipped like any other duplicate.
    POINT3D a = pts[n - 2], b = pts[n - 1];
    bool have = false;
    V last{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const POINT3D& c = pts[i];
        if (c.x == b.x && c.y == b.y && c.z == b.z) continue;
        const V cr = CrossV(Sub(b, a), Sub(c, b));
        if (cr.x != 0.0 || cr.y != 0.0 || cr.z != 0.0) {
            // Successive bends turning opposite ways have cross products pointing apart, whatever
            // plane the outline lies in. Straight corners give zero and leave last unchanged.
            if (have && Dot(cr, last) < 0.0) return 1;
            last = cr;
            have = true;
        }
        a = b;
        b = c;
    }
    return 0;
}

int POINT3D::Polygon_IsCoplanarWith(const POINT3D* p, int np, const POINT3D* q, int nq) {
    if (!p || !q || np < 3 || nq < 3) return 0;
    V n1, n2;
    if (!UnitNormal(p, np, &n1) || !UnitNormal(q, nq, &n2)) return 0;
    // For unit normals this is the sine of the angle between them, so faces looking opposite ways
    // pass as well. The first point of q then stands for its whole plane.
    if (Len(CrossV(n1, n2)) > 0.01) return 0;
    return std::fabs(Dot(n1, Sub(q[0], p[0]))) <= 1.0;
}

void POINT3D::Polygon_MoveAlongNormal(POINT3D* pts, int n, float d) {
    if (!pts || n < 3) return;
    V N;
    if (!UnitNormal(pts, n, &N)) return;
    const float fx = float(-d * N.x), fy = float(-d * N.y), fz = float(-d * N.z);
    // One rounded shift serves all points, so the shape is unchanged. A positive d goes against
    // the normal: 10 with the normal (0.6, 0, 0.8) gives (-6, 0, -8).
    const int32_t ox = Round(fx), oy = Round(fy), oz = Round(fz);
    for (int i = 0; i < n; ++i) {
        pts[i].x = geom::Add(pts[i].x, ox);
        pts[i].y = geom::Add(pts[i].y, oy);
        pts[i].z = geom::Add(pts[i].z, oz);
    }
}

int POINT3D::Polygon_LocatePoint(const POINT3D* pts, int n, const POINT3D* p) {
    if (!pts || !p || n < 3) return -1;
    geom::FlatPolygon flat;
    // The scratch tables' growth has shown the memory box; outside is the neutral answer.
    if (!flat.Load(pts, n)) return -1;
    POINT3D tp;
    // The point gets the polygon's own turns, az before ax. Its remaining z is ignored, so a point
    // off the plane is judged by its projection.
    PTM7(p, 1, &tp, flat.az);
    PT312(&tp, 1, &tp, 0.0, flat.ax, 0.0);
    const POINT2D pp{tp.x, tp.y};
    return PT221(&pp, flat.plan.Data(), n, 0);
}

// ---------------------------------------------------------------------------------------
// Offsets, bands, segments

int PT402(const POINT3D* src, int n, POINT3D* dst, int32_t d) {
    if (n < 2) return 1;
    if (!src || !dst) return 0;
    geom::FlatPolygon flat;
    if (!flat.Load(src, n)) return 0;
    POINT3D* t = flat.turned.Data();
    POINT2D* q = flat.plan.Data();
    if (!POINT2D::Polygon_Offset(q, n, q, d)) return 0;
    for (int i = 0; i < n; ++i) {
        t[i].x = q[i].x;
        t[i].y = q[i].y;
    }
    POINT3D::Polygon_RestoreFromHorizontal(t, n, flat.az, flat.ax);
    // dst is filled only after the other steps have succeeded, and src is no longer read by then,
    // so both may be the same table.
    for (int i = 0; i < n; ++i)
        dst[i] = t[i];
    return 1;
}

double POINT3D::Path_GetBandLength(const POINT3D* pts, int n, double scale, int32_t a, int32_t b,
                                   int skipEnds, LIST* out) {
    if (!pts || n < 2) return 0.0;
    WorkTable<POINT3D> work;
    WorkTable<POINT2D> plan;
    POINT3D* t = work.Resize(n);
    POINT2D* q = plan.Resize(n);
    if (!t || !q) return 0.0;
    Polygon_SetHorizontal(pts, n, t, nullptr, nullptr, nullptr);
    // The scale applies to the points alone; a and b are passed on as given and so count in scaled
    // units.
    for (int i = 0; i < n; ++i)
        q[i] = POINT2D{Round(t[i].x * scale), Round(t[i].y * scale)};
    const double r = POINT2D::Path_GetBandLength(q, n, a, b, skipEnds, out);
    return r < 0.0 ? 0.0 : r;
}

void POINT3D::Segment_Extend(POINT3D* seg, double d, int atStart) {
    if (!seg) return;
    const V e = Sub(seg[1], seg[0]);
    const double L = Len(e);
    if (L == 0.0) return;
    // The moved end is rebuilt from the fixed one: length 10 and d = 5 give k = 1.5. A negative d
    // shortens the segment.
    const double k = d / L + 1.0;
    if (atStart) {
        seg[0].x = geom::Trunc(seg[1].x - k * e.x);
        seg[0].y = geom::Trunc(seg[1].y - k * e.y);
        seg[0].z = geom::Trunc(seg[1].z - k * e.z);
    } else {
        seg[1].x = geom::Trunc(seg[0].x + k * e.x);
        seg[1].y = geom::Trunc(seg[0].y + k * e.y);
        seg[1].z = geom::Trunc(seg[0].z + k * e.z);
    }
}
