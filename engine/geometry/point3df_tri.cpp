/*
 * Converts, measures, turns and flattens tables of float space points, and cuts a plane face with
 * holes into float triangles. The face work draws on the rest: the outline's normal gives two
 * angles, all rings are turned by them until the face lies level, its plan is triangulated in 2D,
 * and each triangle is turned back with the angles negated. The height of the level face is
 * carried aside during the 2D step. Turns use values that geom keeps between calls, so UpdateTurn3
 * has to run before Turn3.
 */
#include "engine/geometry/point3df_tri.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/triangulate.h"
#include "engine/geometry/worktable.h"

#include <cfloat>
#include <cmath>

using geom::AnglesFromNormal;
using geom::CornerNormal;
using geom::SameXYZ;

namespace {

// Tests all three pairs, since any one of them coinciding leaves a triangle without area. Three
// distinct corners on one line are not caught.
bool HasEqualCorners(const TRIANGLE3DF& t) {
    return SameXYZ(t.p[0], t.p[1]) || SameXYZ(t.p[1], t.p[2]) || SameXYZ(t.p[0], t.p[2]);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Conversions and measures

void POINT3DF::SetFromPoint3D(const POINT3D* p, float factor) {
    if (!p) return;
    // The product is formed in double, so rounding to float happens once, at the end. Large
    // coordinates still lose their last digits: 16777217 with factor 1 becomes 16777216.
    x = float(double(p->x) * factor);
    y = float(double(p->y) * factor);
    z = float(double(p->z) * factor);
}

void POINT3DF::Tab_FromPoint3D(POINT3DF* dst, int n, const POINT3D* src, float factor) {
    if (!dst || !src) return;
    for (int i = 0; i < n; ++i)
        dst[i].SetFromPoint3D(&src[i], factor);
}

void POINT3DF::ToPoint3D(POINT3D* out) const {
    if (!out) return;
    out->x = geom::Round(x);
    out->y = geom::Round(y);
    out->z = geom::Round(z);
    // A float point has no properties, so the word is zeroed; a caller that needs the old ones
    // must save them before the call.
    out->flags = 0;
}

// A null other stands for the origin, which makes the result the length of the vector; Normalize
// relies on this. Squares are taken in double, so a coordinate of 1e30 does not overflow as it
// would in float.
float POINT3DF::GetDistanceTo(const POINT3DF* other) const {
    const double dx = other ? double(x) - other->x : x;
    const double dy = other ? double(y) - other->y : y;
    const double dz = other ? double(z) - other->z : z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

float POINT3DF::Normalize() {
    const float len = GetDistanceTo(nullptr);
    // A vector this short stays as it is, which avoids dividing by zero. The returned length is
    // the one before scaling: (3, 4, 0) becomes (0.6, 0.8, 0) and returns 5.
    if (len > 1e-6f) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

double POINT3DF::GetAngleXYTo(const POINT3DF* other) const {
    if (!other) return 0.0;
    return geom::Direction(double(other->y) - y, double(other->x) - x);
}

int POINT3DF::IsNear(const POINT3DF* other, float tol) const {
    if (!other) return 0;
    const float dx = x - other->x, dy = y - other->y, dz = z - other->z;
    // Compares axis by axis, limits included, so this is a cube and not a ball: with tol 1 an
    // offset of (1, 1, 1) counts as near although it is about 1.73 away.
    return dx >= -tol && dx <= tol && dy >= -tol && dy <= tol && dz >= -tol && dz <= tol;
}

int POINT3DF::Tab_Contains(const POINT3DF* v, const POINT3DF* pts, int n) {
    if (!v || !pts) return 0;
    for (int i = 0; i < n; ++i)
        if (SameXYZ(pts[i], *v)) return 1;
    return 0;
}

// Heights must match exactly, with no tolerance. A null table or one of fewer than two points
// counts as horizontal.
int POINT3DF::Tab_IsHorizontal(const POINT3DF* pts, int n) {
    if (!pts) return 1;
    for (int i = 1; i < n; ++i)
        if (pts[i].z != pts[0].z) return 0;
    return 1;
}

void POINT3DF::Tab_GetBounds(POINT3DF* box, const POINT3DF* pts, int n) {
    if (!box) return;
    // Starts inside out so that the first point sets both corners. With no points the box stays
    // that way, minimum above maximum, which is how a caller can recognise an empty result.
    box[0].Set(FLT_MAX, FLT_MAX, FLT_MAX);
    box[1].Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (!pts) return;
    for (int i = 0; i < n; ++i) {
        box[0].Set(std::fmin(box[0].x, pts[i].x), std::fmin(box[0].y, pts[i].y),
                   std::fmin(box[0].z, pts[i].z));
        box[1].Set(std::fmax(box[1].x, pts[i].x), std::fmax(box[1].y, pts[i].y),
                   std::fmax(box[1].z, pts[i].z));
    }
}

// ---------------------------------------------------------------------------------------
// Turns

void POINT3DF::Tab_Rotate(const POINT3DF* src, int n, POINT3DF* dst, double az, double ax,
                          double ay) {
    Tab_RotateMove(src, n, dst, 0.0f, 0.0f, 0.0f, az, ax, ay);
}

void POINT3DF::Tab_RotateMove(const POINT3DF* src, int n, POINT3DF* dst, float dx, float dy,
                              float dz, double az, double ax, double ay) {
    if (!src || !dst || n <= 0) return;
    // Sets the turn that Turn3 applies in the loop; no other turn may be set in between.
    geom::UpdateTurn3(az, ax, ay);
    for (int i = 0; i < n; ++i) {
        // The turned point is complete before dst[i] is written, so src and dst may be the same
        // table. The shift is added after the turn and is therefore not turned itself.
        const geom::V3 v = geom::Turn3(geom::V3{src[i].x, src[i].y, src[i].z});
        dst[i].Set(float(v.x) + dx, float(v.y) + dy, float(v.z) + dz);
    }
}

int POINT3DF::Polygon_GetHorizontalAngles(const POINT3DF* pts, int n, double* az, double* ax,
                                          const POINT3DD* normal) {
    if (az) *az = 0.0;
    if (ax) *ax = 0.0;
    if (!pts) return 0;
    // Without a given normal a level polygon keeps both angles at zero, whichever way round it
    // runs. A given normal skips this shortcut.
    if (!normal && Tab_IsHorizontal(pts, n)) return 1;
    POINT3DD nrm{0.0, 0.0, 1.0};
    if (normal)
        nrm = *normal;
    else
        CornerNormal(pts, n, &nrm);
    AnglesFromNormal(nrm, az, ax);
    return 1;
}

void POINT3DF::Polygon_SetHorizontal(const POINT3DF* src, int n, POINT3DF* dst, double* az,
                                     double* ax, const POINT3DD* normal) {
    // The turns about Z and about X are handed over as two functions, each leaving the other
    // angles at zero, so geom::SetHorizontal can apply them one at a time.
    geom::SetHorizontal(
        src, n, dst, az, ax, normal,
        [](const POINT3DF* s, int m, POINT3DF* d, double a) { Tab_Rotate(s, m, d, a, 0.0, 0.0); },
        [](const POINT3DF* s, int m, POINT3DF* d, double b) { Tab_Rotate(s, m, d, 0.0, b, 0.0); });
}

int POINT3DF::Tab_ToPlan2DF(const POINT3DF* src, int n, POINT2DF* dst, int skipRepeats) {
    if (!src || !dst) return 0;
    int w = 0;
    for (int i = 0; i < n; ++i) {
        const POINT2DF p{src[i].x, src[i].y};
        // Compares only with the last point written, so a closing point equal to the first stays
        // in. A vertical edge shrinks to one point: (0,0,1), (0,0,5), (2,0,5) gives two points,
        // hence the returned count.
        if (skipRepeats && w > 0 && dst[w - 1].x == p.x && dst[w - 1].y == p.y) continue;
        dst[w++] = p;
    }
    return w;
}

void POINT3DF::Tab_FromPlan2DF(POINT3DF* dst, int n, const POINT2DF* src, float z, double az,
                               double ax) {
    if (!dst || !src || n <= 0) return;
    for (int i = 0; i < n; ++i)
        dst[i].Set(src[i].x, src[i].y, z);
    // Turns in place, once every point has its height; turning before z is set would lose the
    // tilt.
    Tab_Rotate(dst, n, dst, az, ax, 0.0);
}

// ---------------------------------------------------------------------------------------
// TRIANGLE3DF

void TRIANGLE3DF::Set(const POINT3DF* a, const POINT3DF* b, const POINT3DF* c) {
    if (!a || !b || !c) return;
    p[0] = *a;
    p[1] = *b;
    p[2] = *c;
}

void TRIANGLE3DF::Copy(const TRIANGLE3DF* src) {
    if (src) *this = *src;
}

void TRIANGLE3DF::SetFromPoint3D(const POINT3D* a, const POINT3D* b, const POINT3D* c) {
    if (!a || !b || !c) return;
    p[0].SetFromPoint3D(a, 1.0f);
    p[1].SetFromPoint3D(b, 1.0f);
    p[2].SetFromPoint3D(c, 1.0f);
}

void TRIANGLE3DF::FromPlan2DF(const POINT2DF* a, const POINT2DF* b, const POINT2DF* c, float z,
                              double az, double ax) {
    if (!a || !b || !c) return;
    const POINT2DF corners[3] = {*a, *b, *c};
    POINT3DF::Tab_FromPlan2DF(p, 3, corners, z, az, ax);
}

void TRIANGLE3DF::SetHorizontal(double* az, double* ax) {
    POINT3DD n;
    POINT3DF::Polygon_GetNormal(p, 3, &n);
    // Reversed in the same way as in TriangulateInPlane; change the two together, or the faces
    // will be levelled opposite ways up.
    n = POINT3DD{-n.x, -n.y, -n.z};
    POINT3DF::Polygon_SetHorizontal(p, 3, p, az, ax, &n);
}

// ---------------------------------------------------------------------------------------
// Face triangulation

namespace {

// Turns every ring of the face into the outline's plane, triangulates there and appends the
// triangles turned back.
int TriangulateInPlane(const VLIST* face, const POINT3DF* outline, int n, LIST* triangles,
                       int mode) {
    const int total = face->items.count;
    const auto* all = static_cast<const POINT3DF*>(face->items.UseItems());
    geom::WorkTable<POINT3DF> turnedTab;
    POINT3DF* turned = turnedTab.Resize(total);
    if (!turned || !all) return 0;
    for (int i = 0; i < total; ++i)
        turned[i] = all[i];

    // The normal comes from the outline alone and is applied to all points, so holes turn together
    // with it and stay in place relative to it.
    POINT3DD normal;
    POINT3DF::Polygon_GetNormal(outline, n, &normal);
    normal = POINT3DD{-normal.x, -normal.y, -normal.z};
    double az = 0.0, ax = 0.0;
    POINT3DF::Polygon_SetHorizontal(turned, total, turned, &az, &ax, &normal);
    // One height stands for the whole face; points slightly off the plane are flattened onto it.
    const float z = turned[0].z;

    VLIST plane;
    plane.Create(4, int(sizeof(POINT2DF)), 16);
    LIST flat;
    flat.Create(16, kTriangleSize);
    // Frees both work lists; every return after their creation has to go through it.
    auto done = [&](int r) {
        flat.Destroy();
        plane.Destroy();
        return r;
    };
    for (int c = 0; c < face->clusters.count; ++c) {
        int32_t m = 0;
        const auto* ring = static_cast<const POINT3DF*>(face->UseCluster(c, &m));
        if (m < 0) m = 0;
        // An empty ring still gets its cluster, so ring numbers in plane match those in face.
        auto* dst = static_cast<POINT2DF*>(plane.NewCluster(m));
        if (!dst) return done(0);
        // turned repeats the layout of the face's items, so the ring's offset from all finds its
        // turned points: a ring that starts at item 5 is read from turned + 5.
        if (m > 0) POINT3DF::Tab_ToPlan2DF(turned + (ring - all), m, dst, 0);
    }
    if (!POINT2DF_TriangulateWithHoles(&plane, &flat, mode)) return done(0);
    const auto* t2 = static_cast<const POINT2DF*>(flat.UseItems());
    // flat counts triangles, while t2 steps by points: triangle 2 has points 6, 7 and 8.
    for (int k = 0; k < flat.count; ++k) {
        TRIANGLE3DF t;
        t.FromPlan2DF(&t2[3 * k], &t2[3 * k + 1], &t2[3 * k + 2], z, -az, -ax);
        if (!triangles->AddItem(&t)) return done(0);
    }
    return done(1);
}

} // namespace

// The item sizes are checked because the lists are untyped and their contents are cast. Cluster 0
// is taken as the outline. After a return of 0 the list may already hold some new triangles.
int POINT3DF_TriangulatePolygon(const VLIST* face, LIST* triangles, int mode) {
    if (!face || !triangles || face->items.itemSize != int(sizeof(POINT3DF)) ||
        triangles->itemSize != int(sizeof(TRIANGLE3DF)))
        return 0;
    int32_t count = 0;
    const auto* outline = static_cast<const POINT3DF*>(face->UseCluster(0, &count));
    if (!outline || count < 3) return 0;
    int n = count;
    // Drops a repeated closing point, so a square stored with 5 points counts as 4; otherwise the
    // last fan triangle would have two equal corners.
    if (SameXYZ(outline[n - 1], outline[0])) --n;
    if (n < 3) return 0;

    if (mode == 0) {
        // Fans out from corner 0: four corners give (0, 1, 2) and (0, 2, 3). Only cluster 0 is
        // used, so this mode suits convex outlines without holes.
        for (int i = 0; i + 2 < n; ++i) {
            TRIANGLE3DF t;
            t.Set(&outline[0], &outline[i + 1], &outline[i + 2]);
            if (!triangles->AddItem(&t)) return 0;
        }
    } else if (!TriangulateInPlane(face, outline, n, triangles, mode)) {
        return 0;
    }

    // Goes backwards so that a removal does not move items still to be visited. It covers the
    // whole list, including triangles that were there before the call.
    for (int i = triangles->count - 1; i >= 0; --i) {
        const auto* t = static_cast<const TRIANGLE3DF*>(triangles->UseItem(i));
        if (t && HasEqualCorners(*t)) triangles->RemoveItem(i);
    }
    return 1;
}
