#include "engine/geometry/polygon3d.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/path2d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using geom::CrossV;
using geom::Dot;
using geom::IsPointList;
using geom::kPi;
using geom::Len;
using geom::LocateXY;
using geom::Round;
using geom::SameXY;
using geom::SameXYZ;
using geom::Sub;
using geom::UnitNormal;
using geom::Wide;
using geom::WorkTable;

using V = geom::V3;

namespace {

// Turns points about Z by az, then about X by ax: the polygon's horizontal frame.
void ToHorizontal(const POINT3D* src, int n, POINT3D* dst, double az, double ax) {
    PTM7(src, n, dst, az);
    PT312(dst, n, dst, 0.0, ax, 0.0);
}

// The corner normal of the ring o started at point r (as POINT3D::Polygon_GetCornerNormal
// on the turned ring), without turning it.
V CornerNormalAt(const POINT3D* o, int m, int r) {
    const POINT3D& p0 = o[r];
    const POINT3D& p1 = o[(r + 1) % m];
    for (int k = m; k >= 3; --k) {
        const POINT3D& last = o[(r + k - 1) % m];
        const POINT3D& c = SameXYZ(last, p0) ? o[(r + k - 2) % m] : last;
        const V v = CrossV(Sub(p0, c), Sub(p1, p0));
        if (std::fabs(v.x) >= 0.5 || std::fabs(v.y) >= 0.5 || std::fabs(v.z) >= 0.5) return v;
    }
    return V{1.0, 0.0, 0.0};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Rings and normals

int POINT3D::Tab_IsSameRing(const POINT3D* a, int na, const POINT3D* b, int nb) {
    if (na != nb) return 0;
    if (na <= 0) return 1;
    if (!a || !b) return 0;
    for (int s = 0; s < nb; ++s) {
        if (!SameXYZ(b[s], a[0])) continue;
        bool same = true;
        for (int j = 1; j < na && same; ++j)
            same = SameXYZ(a[j], b[(s + j) % nb]);
        if (same) return 1;
    }
    return 0;
}

int POINT3DF::Polygon_GetNormal(const POINT3DF* pts, int n, POINT3DD* out) {
    // Unlike the other point types, too few points leave out untouched.
    if (!pts || n < 3) return 0;
    return geom::PolygonNormal(pts, n, out, 0.0001);
}

void POINT3D::Polygon_GetCornerNormal(const POINT3D* pts, int n, int negate, POINT3DD* out) {
    if (!out) return;
    *out = POINT3DD{1.0, 0.0, 0.0};
    if (!pts) return;
    for (int m = n; m >= 3; --m) {
        const POINT3D& p0 = pts[0];
        const POINT3D& c = SameXYZ(pts[m - 1], p0) ? pts[m - 2] : pts[m - 1];
        const V r = CrossV(Sub(p0, c), Sub(pts[1], p0));
        if (std::fabs(r.x) >= 0.5 || std::fabs(r.y) >= 0.5 || std::fabs(r.z) >= 0.5) {
            *out = negate ? POINT3DD{-r.x, -r.y, -r.z} : POINT3DD{r.x, r.y, r.z};
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Boxes in a face's plane

int POINT3D::Polygon_GetFirstEdgeBoxD(const POINT3D* pts, int n, POINT3DD* corners,
                                      POINT2DD* size) {
    if (!pts || n < 3) return 0;
    POINT3DD nrm;
    if (!Polygon_GetNormal(pts, n, &nrm)) return 0;
    nrm = POINT3DD{-nrm.x, -nrm.y, -nrm.z};
    WorkTable<POINT3D> work;
    WorkTable<POINT2D> plan;
    WorkTable<uint32_t> props;
    POINT3D* t = work.Resize(n);
    POINT2D* q = plan.Resize(n);
    uint32_t* pr = props.Resize(n);
    if (!t || !q || !pr) return 0;
    double az = 0.0, ax = 0.0;
    Polygon_SetHorizontal(pts, n, t, &az, &ax, &nrm);
    for (int i = 0; i < n; ++i) {
        q[i] = POINT2D{t[i].x, t[i].y};
        pr[i] = pts[i].GetProps();
    }
    POINT2DD c[3], sz;
    if (!POINT2D::Polygon_GetFirstEdgeBox(q, n, pr, c, &sz)) return 0;
    POINT3DD c3[3];
    for (int k = 0; k < 3; ++k)
        c3[k] = POINT3DD{c[k].x, c[k].y, double(t[0].z)};
    POINT3DD::Tab_Rotate(c3, 3, c3, -az, -ax, 0.0);
    if (corners)
        for (int k = 0; k < 3; ++k)
            corners[k] = c3[k];
    if (size) *size = sz;
    return 1;
}

int POINT3D::Polygon_GetFirstEdgeBox(const POINT3D* pts, int n, POINT3D* corners, POINT2DD* size) {
    POINT3DD c[3];
    if (!Polygon_GetFirstEdgeBoxD(pts, n, c, size)) return 0;
    if (corners)
        for (int k = 0; k < 3; ++k) {
            corners[k].flags = 0;
            c[k].ToPoint3D(&corners[k], 1);
        }
    return 1;
}

int POINT3D::Polygon_GetBoxPlacement(const POINT3D* pts, int n, POINT2D* size, POINT3D* first,
                                     double* angle, double* slope, int* level) {
    POINT3DD c[3];
    POINT2DD sz;
    if (!Polygon_GetFirstEdgeBoxD(pts, n, c, &sz)) return 0;
    if (size) sz.ToPoint2D(size);
    if (level) *level = MATH_DoublesEqual(c[0].z, c[1].z) && MATH_DoublesEqual(c[0].z, c[2].z);
    if (first) {
        first->flags = 0;
        c[0].ToPoint3D(first, 1);
    }
    if (angle && slope) {
        const double a = c[0].GetAngleXYTo(&c[1]);
        POINT3DD::Tab_RotateZ(c, 3, -a);
        *angle = a;
        *slope = geom::Direction(c[1].z - c[0].z, c[1].x - c[0].x);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Points against a face

int POINT3D::Polygon_LocatePointXY(const POINT3D* pts, int n, const POINT3D* p, int dropLast) {
    if (!pts || !p) return -1;
    if (n < 3) return -1;
    // The same rule as PT221: the count is checked before the last point is dropped.
    if (dropLast) --n;
    return LocateXY(pts, n, p->x, p->y);
}

int POINT3D::Polygon_ArePointsInPlane(const POINT3D* pts, int n, const POINT3D* points, int m,
                                      double tol) {
    if (!pts || n < 3) return 0;
    V N;
    if (!UnitNormal(pts, n, &N)) return 0;
    if (m > 0 && !points) return 0;
    for (int i = 0; i < m; ++i)
        if (std::fabs(Dot(N, Sub(points[i], pts[0]))) > tol) return 0;
    return 1;
}

int POINT3D::Polygon_ArePointsIn(const POINT3D* pts, int n, const POINT3D* points, int m,
                                 int strict) {
    if (!pts || n < 3 || (m > 0 && !points)) return 0;
    if (strict && !Polygon_ArePointsInPlane(pts, n, points, m, 1.0)) return 0;
    const int total = n + std::max(m, 0);
    WorkTable<POINT3D> work;
    WorkTable<POINT2D> plan;
    POINT3D* t = work.Resize(total);
    POINT2D* q = plan.Resize(total);
    if (!t || !q) return 0;
    double az = 0.0, ax = 0.0;
    Polygon_GetHorizontalAngles(pts, n, &az, &ax, nullptr);
    ToHorizontal(pts, n, t, az, ax);
    if (m > 0) ToHorizontal(points, m, t + n, az, ax);
    if (strict && m > 0 && std::llabs(int64_t(t[n].z) - t[0].z) > 4) return 0;
    Tab_ToPoint2D(t, total, q);
    return POINT2D::Polygon_ArePointsIn(q, n, q + n, m);
}

int POINT3D::Tab_AreNearSegmentXY(const POINT3D* pts, int n, const POINT3D* a, const POINT3D* b,
                                  int32_t tol, int segment) {
    if (!a || !b || (n > 0 && !pts)) return 0;
    const POINT2D a2{a->x, a->y}, b2{b->x, b->y};
    for (int i = 0; i < n; ++i) {
        const POINT2D p{pts[i].x, pts[i].y};
        if (!p.IsNearSegment(&a2, &b2, tol, segment)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Clipping by planes

int POINT3D::Polygon_ClipByPlanes(const POINT3D* pts, int n, int closed, const POINT3D* planePoints,
                                  const PLANENORMAL* normals, int k, LIST* out) {
    if (!pts || n <= 0 || !IsPointList(out) || (k > 0 && (!planePoints || !normals))) return 0;
    if (n > (INT32_MAX - 8) / 4) return 0;
    const int cap = 4 * n;
    WorkTable<POINT3D> tabA, tabB;
    WorkTable<int> signTab;
    POINT3D* cur = tabA.Resize(cap);
    POINT3D* next = tabB.Resize(cap);
    int* sign = signTab.Resize(cap);
    if (!cur || !next || !sign) return 0;
    for (int i = 0; i < n; ++i)
        cur[i] = pts[i];
    int m = n;
    bool cut = false;
    for (int j = 0; j < k; ++j) {
        const POINT3D& P = planePoints[j];
        const V N{double(normals[j].x), double(normals[j].y), double(normals[j].z)};
        auto side = [&](const POINT3D& q) { return Dot(N, Sub(q, P)); };
        bool neg = false, pos = false;
        for (int i = 0; i < m; ++i) {
            const double d = side(cur[i]);
            sign[i] = d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
            neg = neg || sign[i] < 0;
            pos = pos || sign[i] > 0;
        }
        if (!neg) continue;
        if (!pos) return 2;
        cut = true;
        int w = 0;
        auto write = [&](const POINT3D& p) {
            if (w < cap) next[w++] = p;
        };
        // A closed outline starts from its last point, so its closing edge is clipped too;
        // an open one starts from point 0, written when inside.
        const bool ring = closed && m > 2;
        int e = ring ? m - 1 : 0;
        if (!ring && sign[e] > 0) write(cur[e]);
        int g = sign[e];
        for (int r = ring ? 0 : 1; r < m; ++r) {
            const int h = sign[r], f = sign[e];
            if (h * f < 0) {
                const V er = Sub(cur[r], cur[e]);
                double den = Dot(N, er);
                if (std::fabs(den) < 1e-6) den = 1e-6;
                const double t = side(cur[e]) / den;
                write(POINT3D{Round(cur[e].x - t * er.x), Round(cur[e].y - t * er.y),
                              Round(cur[e].z - t * er.z), 0});
            } else if (h > 0 && f == 0 && g <= 0) {
                write(cur[e]);
            }
            if (h > 0 || (h == 0 && f > 0)) write(cur[r]);
            g = f;
            e = r;
        }
        std::swap(cur, next);
        m = w;
        if (m == 0) return 2;
    }
    if (!cut) return 0;
    return out->AddItems(cur, m) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Merging coplanar faces

int POINT3D::Polygon_MergeCoplanar(const POINT3D* a, int na, const POINT3D* b, int nb, LIST* out,
                                   int triangles) {
    if (!a || !b || !IsPointList(out) || na <= 2 || nb <= 2) return 0;
    int ka = -1, jb = -1;
    for (int k = 0; k < na && ka < 0; ++k) {
        const POINT3D& a0 = a[k == 0 ? na - 1 : k - 1];
        const POINT3D& a1 = a[k];
        for (int j = 0; j < nb; ++j) {
            const POINT3D& b0 = b[j];
            const POINT3D& b1 = b[j == 0 ? nb - 1 : j - 1];
            if (SameXYZ(a0, b0) && SameXYZ(a1, b1)) {
                ka = k;
                jb = j;
                break;
            }
        }
    }
    if (ka < 0) return 0;
    if (SameXYZ(a[ka], a[ka == 0 ? na - 1 : ka - 1])) return 0; // an empty shared edge
    if (triangles) {
        // The shared edge is the longest side of both triangles (ties: the later side).
        auto longest = [](const POINT3D* t) {
            int best = 0;
            double len = -1.0;
            for (int s = 0; s < 3; ++s) {
                const double l = Len(Sub(t[(s + 1) % 3], t[s]));
                if (l >= len) {
                    len = l;
                    best = s;
                }
            }
            return best;
        };
        // Edge k of A runs from A[k - 1] to A[k], side s from t[s] to t[s + 1].
        const int sa = (ka + 2) % 3, sb = (jb + 2) % 3;
        if (ka > 2 || jb > 2 || longest(a) != sa || longest(b) != sb) return 0;
    }
    V nA, nB;
    if (!UnitNormal(a, na, &nA) || !UnitNormal(b, nb, &nB)) return 0;
    const double d = Dot(nA, nB);
    if (std::fabs(d) < (triangles ? 0.995 : 0.999)) return 0;
    if (d < 0.0 && na == nb) {
        WorkTable<POINT3D> rev;
        POINT3D* r = rev.Resize(na);
        if (!r) return 0;
        PT35(a, na, r);
        if (Tab_IsSameRing(r, na, b, nb)) return 0;
    }
    if (!out->Clear()) return 0;
    const int m = na + nb - 2;
    auto* o = static_cast<POINT3D*>(out->NewItems(m));
    if (!o) return 0;
    int w = 0;
    for (int s = 0; s < na - 1; ++s)
        o[w++] = a[(ka + s) % na];
    for (int s = 0; s < nb - 1; ++s)
        o[w++] = b[(jb + s) % nb];
    // Start where the corner turns most like A's own first corner.
    POINT3DD ref;
    Polygon_GetCornerNormal(a, na, 0, &ref);
    int bestShift = -1;
    double best = 0.0;
    for (int r = 0; r < m; ++r) {
        const V cn = CornerNormalAt(o, m, r);
        const double dp = cn.x * ref.x + cn.y * ref.y + cn.z * ref.z;
        if (dp > best) {
            best = dp;
            bestShift = r;
        }
    }
    if (bestShift > 0) PTM14(o, m, -bestShift);
    return 1;
}

int POINT3D_ListRemoveCollinear(LIST* list) {
    if (!IsPointList(list)) return 0;
    int removed = 0;
    for (int i = 0; i < list->count && list->count >= 3;) {
        const int n = list->count;
        const int ia = (i + 1) % n, ib = (ia + 1) % n;
        const auto* p = static_cast<const POINT3D*>(list->UseItems());
        const POINT3D pi = p[i], pa = p[ia], pb = p[ib];
        if (SameXYZ(pa, pi) || SameXYZ(pb, pi) || pa.IsOnLine(&pi, &pb, 1)) {
            if (!list->RemoveItem(ia)) return removed;
            removed = 1;
            if (ia < i) --i; // the list's start moved under i
            continue;
        }
        ++i;
    }
    return removed;
}

int POINT3D::Polygon_CopyWithoutRepeats(const POINT3D* pts, int n, LIST* list) {
    if (!IsPointList(list)) return 0;
    list->Clear();
    n = int16_t(n); // a 16-bit count, as the faces keep it
    if (n <= 0) return 1;
    if (!pts) return 0;
    int r = 1;
    for (int i = 0; i < n && r; ++i)
        if (!SameXYZ(pts[i], pts[i == 0 ? n - 1 : i - 1])) r = list->AddItem(&pts[i]);
    return r;
}

// ---------------------------------------------------------------------------------------
// Spacings, angles, placement, grids

int POINT3D::Tab_GetSpacingsAlong(const POINT3D* pts, int n, double angle, const POINT3DD* normal,
                                  LIST* list, POINT3D* start, int32_t* sum) {
    if (!pts || n <= 0 || !list || list->itemSize != 12) return 0;
    const bool vertical = normal && normal->z == 0.0;
    double phi = 0.0;
    if (vertical && (normal->x != 0.0 || normal->y != 0.0))
        phi = -(std::atan2(normal->y, normal->x) + kPi / 2);
    const double cp = std::cos(phi), sp = std::sin(phi);
    const double ca = std::cos(-angle), sa = std::sin(-angle);
    int32_t leastX = INT32_MAX, greatestY = INT32_MIN, lastZ = 0;
    for (int i = 0; i < n; ++i) {
        double x = pts[i].x, y = pts[i].y, z = pts[i].z;
        if (vertical) {
            const double h = x * cp - y * sp, depth = x * sp + y * cp;
            x = h;
            y = z;
            z = depth;
        }
        const int32_t item[3] = {Round(x * ca - y * sa), Round(x * sa + y * ca), Round(z)};
        if (!list->AddItem(item)) return 0;
        leastX = std::min(leastX, item[0]);
        greatestY = std::max(greatestY, item[1]);
        lastZ = item[2];
    }
    const int first = list->count - n;
    const LSTKEY byX{0, 0, 3, 0};
    if (!list->SortItems(&byX, 1, first, n)) return 0;
    auto* items = static_cast<int32_t*>(list->UseItems());
    int64_t total = 0;
    for (int i = list->count - 1; i > first; --i) {
        const int32_t dx = geom::Add(items[3 * i], -int64_t(items[3 * (i - 1)]));
        items[3 * i] = dx;
        total += dx;
    }
    if (!list->RemoveItem(first)) return 0;
    if (sum) *sum = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    if (start) {
        POINT3D s{leastX, greatestY, lastZ, 0};
        PTM7(&s, 1, &s, angle);
        if (vertical) {
            std::swap(s.y, s.z);
            PTM7(&s, 1, &s, -phi);
        }
        *start = s;
    }
    return 1;
}

double POINT3D::Tab_GetOverallAngle(const POINT3D* pts, int n, const POINT3DD* normal) {
    if (!pts || n < 2) return 0.0;
    const double dx = double(pts[n - 1].x) - pts[0].x, dy = double(pts[n - 1].y) - pts[0].y;
    const double dz = double(pts[n - 1].z) - pts[0].z;
    if (normal && normal->z == 0.0) {
        const double a = -(geom::Atan2(normal->y, normal->x) + kPi / 2);
        const double h = dx * std::cos(a) - dy * std::sin(a);
        return geom::Atan2(dz, h);
    }
    return geom::Atan2(dy, dx);
}

void POINT3D::Polygon_OffsetPointInPlane(const POINT3D* pts, int n, const POINT3D* base, int32_t x,
                                         int32_t y, int32_t z, double angle, POINT3D* out) {
    if (!pts || !base || !out) return;
    double az = 0.0, ax = 0.0;
    Polygon_GetHorizontalAngles(pts, n, &az, &ax, nullptr);
    POINT3D b;
    ToHorizontal(base, 1, &b, az, ax);
    const POINT3D offset{x, y, z, base->flags};
    POINT3D r;
    PT321(&offset, 1, &r, b.x, b.y, b.z, angle);
    PT312(&r, 1, out, -az, -ax, 0.0);
}

int POINT3D::Polygon_GetGridCells(const POINT3D* pts, int n, const POINT3D* base, int32_t sx,
                                  int32_t sy, double angle, LIST* out) {
    if (!pts || !base || !IsPointList(out)) return 0;
    if (n < 2) return 1;
    geom::FlatPolygon flat;
    if (!flat.Load(pts, n)) return 0;
    const POINT3D* t = flat.turned.Data();
    const double az = flat.az, ax = flat.ax;
    POINT3D b;
    ToHorizontal(base, 1, &b, az, ax);
    const POINT2D origin{b.x, b.y};
    LIST cells;
    cells.Create(16, int(sizeof(POINT2D)));
    int ok =
        POINT2D::Polygon_GetGridCells(flat.plan.Data(), n, &origin, sx, sy, angle, &cells, nullptr);
    const int m = ok ? cells.count : 0;
    if (m > 0) {
        auto* o = static_cast<POINT3D*>(out->NewItems(m));
        if (!o) {
            ok = 0;
        } else {
            const auto* c = static_cast<const POINT2D*>(cells.UseItems());
            for (int i = 0; i < m; ++i)
                o[i] = POINT3D{c[i].x, c[i].y, t[0].z, 0};
            Polygon_RestoreFromHorizontal(o, m, az, ax);
        }
    }
    cells.Destroy();
    return ok;
}
