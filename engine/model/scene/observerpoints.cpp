/*
 * Carries tables of scene points into the view and back. Most drawing and measuring calls project
 * into a temporary 2D table with the observer's projection, while clipping works in camera axes
 * and one routine casts a view point back onto a plane. Box wireframes run in stages: corners are
 * placed in the scene, edges gathered without repeats in a segment list, the list projected into a
 * second list, and that one drawn. Camera angles are shared through the observer's cached sines,
 * cosines and clip planes, so code that reads them directly refreshes them first.
 */
#include "engine/model/scene/observerpoints.h"

#include "engine/base/list.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polygon3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/geometry/worktable.h"
#include "engine/draw/observer.h"

#include <cmath>
#include <cstdint>

using geom::Round;
using geom::WorkTable;

namespace {

// Half-width at which a type 1 projection keeps scene units: a field of 8000 gives a scale of
// 16000 / 8000 = 2.
constexpr double kHalfImage = 16000.0;

// Box corner k: width when k has bit 4, depth when bit 2, height when bit 1.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 4}, {2, 6},
                                  {3, 7}, {1, 5}, {0, 2}, {4, 6}, {5, 7}, {1, 3}};

// The item size is the one sign of what a list holds, so it is checked before items are added or
// read as another type. Point lists are checked here too, with the size of POINT3D.
bool IsSegmentList(const LIST* list, int size) {
    return list && list->itemSize == size && list->count >= 0;
}

// Lexicographic order of x, then y, then z.
bool Before(const POINT3D& a, const POINT3D& b) {
    // Equal points give false both ways, so a segment of zero length keeps its ends as given.
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// A double rounded half away from zero, when it fits an int32.
bool RoundChecked(double v, int32_t* out) {
    // Infinity and NaN must go first: NaN would pass both range tests below, and casting it to an
    // integer is undefined. 2.5 gives 3 and -2.5 gives -3; on false, out is not written.
    if (!std::isfinite(v)) return false;
    const double r = v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    if (r < double(INT32_MIN) || r > double(INT32_MAX)) return false;
    *out = int32_t(r);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Projection and drawing

void PT33(const POINT3D* pts, int n, OBSERVER* observer, HDC dc, int markFlags) {
    if (!pts || n <= 0) return;
    WorkTable<POINT2D> view;
    POINT2D* p = view.Resize(n);
    if (!p) return;
    OBSERVER::ProjectPoints3D(observer, n, pts, nullptr, p);
    LIST props;
    props.Create(kLsLongStep, int(sizeof(int32_t)));
    if (POINT3D::Tab_GetPointProps(pts, n, &props))
        POINT2D_DrawMark(p, n, static_cast<const uint32_t*>(props.UseItems()), dc,
                         markFlags & 0xFFFF);
    props.Destroy();
}

void PT34(const POINT3D* pts, int n, OBSERVER* observer, HDC dc, int /*mode*/) {
    if (!pts || n <= 0) return;
    WorkTable<POINT2D> view;
    POINT2D* p = view.Resize(n);
    if (!p) return;
    OBSERVER::ProjectPoints3D(observer, n, pts, nullptr, p);
    PT25(p, n, dc);
}

// Returns 0 with out untouched for fewer than two points, so callers must look at the result
// before using the rectangle.
int POINT3D::Tab_GetViewRect2D(const POINT3D* pts, int n, OBSERVER* observer, RECT2D* out) {
    if (!pts || !out || n < 2) return 0;
    WorkTable<POINT2D> view;
    POINT2D* p = view.Resize(n);
    if (!p) return 0;
    OBSERVER::ProjectPoints3D(observer, n, pts, nullptr, p);
    out->SetFromPoints(p, n);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Camera axes and clipping

void POINT3D::Tab_ToObserverAxes(const POINT3D* pts, int n, OBSERVER* observer, POINT3D* out) {
    if (!pts || !out || !observer || n <= 0) return;
    observer->UpdateTrigAndClipPlanes();
    observer->RotatePoints3D(n, pts, out, nullptr, nullptr);
}

// The points put in out are in camera axes, not scene axes. A 0 has two meanings: after a bad
// argument or failed table, out keeps its old items; after clipping, it holds all n turned points.
int POINT3D::Polygon_ClipToObserver(const POINT3D* pts, int n, int polygon, OBSERVER* observer,
                                    LIST* out) {
    if (!pts || n <= 0 || !observer || !IsSegmentList(out, int(sizeof(POINT3D)))) return 0;
    WorkTable<POINT3D> table;
    POINT3D* cam = table.Resize(n);
    if (!cam) return 0;
    for (int i = 0; i < n; ++i)
        cam[i] = pts[i];
    // Turns the copy in place, so the caller's points stay as they were. It also refreshes the
    // observer, and so must come before the clip planes are read below.
    Tab_ToObserverAxes(cam, n, observer, cam);
    out->Clear();
    PLANENORMAL normals[6];
    // Held to 0..6 because normals has six places; a count of 7 would otherwise write past its
    // end.
    const int k = observer->clipCount < 0 ? 0 : (observer->clipCount > 6 ? 6 : observer->clipCount);
    for (int j = 0; j < k; ++j)
        normals[j] = PLANENORMAL{observer->clipNormals[j].x, observer->clipNormals[j].y,
                                 observer->clipNormals[j].z};
    const int r = Polygon_ClipByPlanes(cam, n, polygon, observer->clipPoints, normals, k, out);
    if (r == 0) out->AddItems(cam, n);
    return r;
}

// ---------------------------------------------------------------------------------------
// View point back onto a plane

int POINT3D_FromViewPointOnPlane(POINT3D* out, const POINT2D* view, OBSERVER* observer,
                                 const POINT3D* planePoint, const POINT3DD* normal) {
    if (!out) return 0;
    // Cleared before the other checks, so every later failure leaves the origin in out.
    out->x = out->y = out->z = 0;
    if (!view || !observer || !planePoint || !normal) return 0;
    // The cached turns must match the record's angles before they are read.
    observer->UpdateTrigAndClipPlanes();
    int32_t ex = 0, ey = 0, ez = 0, cx = 0, cy = 0, cz = 0, d = 0;
    OBSERVER::GetProjectionParams(observer, &ex, &ey, &ez, &cx, &cy, &cz, &d, nullptr, nullptr);

    // The view point on the projection plane, in camera axes, turned back into the scene.
    const double qx = double(view->x) + cx, qy = double(cy) + d, qz = double(view->y) + cz;
    // The observer stores both sines negated; the sign is turned back here. The V turn acts on y
    // and z first, then the H turn on x and y. With V at 0 and H at 90 degrees, (1, 0, 0) becomes
    // (0, 1, 0).
    const double cosV = observer->cosV, sinV = -observer->negSinV;
    const double cosH = observer->cosH, sinH = -observer->negSinH;
    const double y1 = qy * cosV - qz * sinV;
    const double z1 = qy * sinV + qz * cosV;
    const double x2 = qx * cosH - y1 * sinH;
    const double y2 = qx * sinH + y1 * cosH;

    const double rx = x2 - ex, ry = y2 - ey, rz = z1 - ez;
    const double rn = rx * normal->x + ry * normal->y + rz * normal->z;
    // Refuses a ray nearly parallel to the plane, and written as a negation it refuses NaN as
    // well.
    if (!(std::fabs(rn) > 1e-6)) return 0;
    const double en = (double(ex) - planePoint->x) * normal->x +
                      (double(ey) - planePoint->y) * normal->y +
                      (double(ez) - planePoint->z) * normal->z;
    // Solves (e - k * r - planePoint) . normal = 0 for k. With the eye 100 above a level plane,
    // normal (0, 0, 1) and rz = -50, en is 100, rn is -50 and k is -2, so z = 100 - (-2)(-50) = 0.
    // The normal's length cancels out of k.
    const double k = en / rn;
    // Rounded into locals so that one coordinate out of range cannot leave out half written.
    int32_t x = 0, y = 0, z = 0;
    if (!RoundChecked(ex - k * rx, &x) || !RoundChecked(ey - k * ry, &y) ||
        !RoundChecked(ez - k * rz, &z))
        return 0;
    out->x = x;
    out->y = y;
    out->z = z;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Projections without an observer

void POINT3D::Tab_ProjectToView2D(const POINT3D* pts, int n, POINT2D* out, int type, int32_t ox,
                                  int32_t oy, int32_t oz, int32_t distance, int32_t field) {
    // Type 1 uses one scale for all points, type 2 a scale per point from its depth beyond oy, and
    // other types keep scale 1. In type 2 a distance of 1000 and a depth of 2000 halve the offsets
    // from ox and oz. A depth of 0 is taken as 1 to avoid dividing by zero.
    if (!pts || !out) return;
    double s = 1.0;
    // A zero half-width is taken as the full image, as the projection parameters give it.
    if (type == 1) s = kHalfImage / (field != 0 ? double(field) : kHalfImage);
    for (int i = 0; i < n; ++i) {
        if (type == 2) {
            const double dy = double(pts[i].y) - oy;
            s = double(distance) / (dy != 0.0 ? dy : 1.0);
        }
        out[i] = POINT2D{Round(s * (double(pts[i].x) - ox)), Round(s * (double(pts[i].z) - oz))};
    }
}

void POINT3D::Tab_FromTriangleUV(POINT3D* out, int n, const POINT2DF* uv, const POINT3D* tri,
                                 const POINT2DF* triUV) {
    // Writes each uv as uv0 + s * (uv2 - uv0) + t * (uv1 - uv0) and applies the same s and t to
    // the scene triangle. With corners (0,0), (1,0), (0,1), the uv (0.25, 0.5) gives s = 0.5
    // towards tri[2] and t = 0.25 towards tri[1]. Points outside the triangle are extended over
    // its plane, not clamped.
    if (!out || !uv || !tri || !triUV || n <= 0) return;
    auto same = [](const POINT2DF& p, const POINT2DF& q) { return p.x == q.x && p.y == q.y; };
    if (same(triUV[0], triUV[1]) || same(triUV[0], triUV[2]) || same(triUV[1], triUV[2])) return;
    const float U0 = triUV[0].x, V0 = triUV[0].y;
    const float a = triUV[1].x - U0, b = triUV[1].y - V0;
    const float c = triUV[2].x - U0, e = triUV[2].y - V0;
    const float det = c * b - a * e;
    // Three different corners can still lie on one line, as (0,0), (1,1), (2,2) do; there is no
    // solution then and out is left unwritten.
    if (det == 0.0f) return;
    const float px = float(tri[0].x), py = float(tri[0].y), pz = float(tri[0].z);
    const float ux = float(tri[2].x) - px, uy = float(tri[2].y) - py, uz = float(tri[2].z) - pz;
    const float vx = float(tri[1].x) - px, vy = float(tri[1].y) - py, vz = float(tri[1].z) - pz;
    for (int i = 0; i < n; ++i) {
        const float du = uv[i].x - U0, dv = uv[i].y - V0;
        const float s = (du * b - a * dv) / det;
        const float t = (dv * c - du * e) / det;
        out[i].x = Round(px + s * ux + t * vx);
        out[i].y = Round(py + s * uy + t * vy);
        out[i].z = Round(pz + s * uz + t * vz);
    }
}

// ---------------------------------------------------------------------------------------
// Segment lists and box wireframes

int POINT3D_AddEdgesToSegmentList(LIST* list, const POINT3D* pts, int n) {
    if (!IsSegmentList(list, int(sizeof(SEGMENT3D))) || (n > 0 && !pts)) return 0;
    for (int i = 0; i < n; ++i) {
        const POINT3D& a = pts[i];
        // The remainder closes the ring: the last point is joined to the first.
        const POINT3D& b = pts[(i + 1) % n];
        // Ends are put in a fixed order so that an edge shared by two polygons, walked in opposite
        // directions, gives equal items and is kept once.
        const SEGMENT3D s = Before(b, a) ? SEGMENT3D{b, a} : SEGMENT3D{a, b};
        if (list->AddItemUnic(&s) < 0) return 0;
    }
    return 1;
}

int POINT3D_AddBoxEdgesToSegmentList(LIST* list, const POINT3D* size, int32_t dx, int32_t dy,
                                     int32_t dz, double az, double ax, double ay, int flags,
                                     OBSERVER* observer) {
    if (!IsSegmentList(list, int(sizeof(SEGMENT3D))) || !size) return 0;
    const int32_t w = size->x, d = size->y, h = size->z;
    POINT3D c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = POINT3D{(k & 4) ? w : 0, (k & 2) ? d : 0, (k & 1) ? h : 0, 0};
    POINT3D::Tab_Rotate3Move(c, 8, c, dx, dy, dz, az, ax, ay);
    // A box out of view is a success that adds nothing, not a failure.
    if (observer && !observer->TestPointsInClipPlanes(8, c, 1)) return 1;

    for (const auto& e : kBoxEdges) {
        const SEGMENT3D s{c[e[0]], c[e[1]]};
        if (list->AddItemUnic(&s) < 0) return 0;
    }
    // Corners 2, 7, 3 and 6 all have the depth bit, so the two diagonals cross on the face at full
    // depth.
    if (flags & kBoxWireDiagonals) {
        const SEGMENT3D d1{c[2], c[7]}, d2{c[3], c[6]};
        if (list->AddItemUnic(&d1) < 0 || list->AddItemUnic(&d2) < 0) return 0;
    }
    // The base outline is turned by az alone and laid at height 0, below or above the raised box.
    // At dz 0 an untilted box already has its bottom edges there.
    if ((flags & kBoxWireFootprint) && dz != 0) {
        POINT3D f[4] = {{0, 0, 0, 0}, {0, d, 0, 0}, {w, d, 0, 0}, {w, 0, 0, 0}};
        POINT3D::Tab_Rotate3Move(f, 4, f, dx, dy, 0, az, 0.0, 0.0);
        if (!POINT3D_AddEdgesToSegmentList(list, f, 4)) return 0;
    }
    return 1;
}

void POINT3D_MoveSegmentList(LIST* list, int32_t dx, int32_t dy, int32_t dz, int32_t cx, int32_t cy,
                             double angle) {
    if (!IsSegmentList(list, int(sizeof(SEGMENT3D))) || list->count <= 0) return;
    auto* pts = static_cast<POINT3D*>(list->UseItems());
    // Each segment is handled as two neighbouring points, so the count must still fit an int32
    // when doubled.
    if (!pts || list->count > INT32_MAX / 2) return;
    const int n = 2 * list->count;
    if (angle != 0.0) {
        // Turns about (cx, cy): the pivot is shifted to the origin, then the turn's offset puts it
        // back along with the move. With cx = 100 and dx = 10 the shifts are -100 and 110.
        PT36(pts, n, pts, geom::Neg(cx), geom::Neg(cy), 0);
        PT321(pts, n, pts, geom::Add(dx, cx), geom::Add(dy, cy), dz, angle);
    } else {
        PT36(pts, n, pts, dx, dy, dz);
    }
}

// Moves a copy, so list3D stays unchanged. Results are added to what list2D already holds, and
// segments that fall on the same view segment are kept once. A failure midway leaves the ones
// added so far.
int POINT3D_ProjectSegmentList(const LIST* list3D, LIST* list2D, int32_t dx, int32_t dy, int32_t dz,
                               int32_t cx, int32_t cy, double angle, OBSERVER* observer) {
    if (!IsSegmentList(list3D, int(sizeof(SEGMENT3D))) ||
        !IsSegmentList(list2D, int(sizeof(SEGMENT2D))))
        return 0;
    if (list3D->count == 0) return 1;
    if (list3D->count > INT32_MAX / 2) return 0;
    LIST moved;
    moved.Create(list3D->growStep > 0 ? list3D->growStep : 16, int(sizeof(SEGMENT3D)));
    WorkTable<POINT2D> view;
    // Every exit from here on goes through this, so the copy is released on failure too.
    auto done = [&](int r) {
        moved.Destroy();
        return r;
    };
    if (!moved.Copy(list3D, 0)) return done(0);
    POINT3D_MoveSegmentList(&moved, dx, dy, dz, cx, cy, angle);
    const int n = 2 * moved.count;
    POINT2D* p = view.Resize(n);
    const auto* pts = static_cast<const POINT3D*>(moved.UseItems());
    if (!p || !pts) return done(0);
    OBSERVER::ProjectPoints3D(observer, n, pts, nullptr, p);
    for (int i = 0; i < n; i += 2) {
        const SEGMENT2D s{p[i], p[i + 1]};
        if (list2D->AddItemUnic(&s) < 0) return done(0);
    }
    return done(1);
}

// The list is not emptied first: segments it already holds are drawn with the box, even when the
// box itself is out of view.
int POINT3D_DrawBoxWireframe(LIST* list, const POINT3D* size, int32_t dx, int32_t dy, int32_t dz,
                             double az, double ax, double ay, int flags, OBSERVER* observer,
                             HDC dc) {
    if (!POINT3D_AddBoxEdgesToSegmentList(list, size, dx, dy, dz, az, ax, ay, flags, observer))
        return 0;
    LIST view;
    view.Create(16, int(sizeof(SEGMENT2D)));
    // No move or turn is passed, since the box edges were placed in the scene when they were
    // added.
    const int r = POINT3D_ProjectSegmentList(list, &view, 0, 0, 0, 0, 0, 0.0, observer);
    if (r) POINT2D_DrawSegmentList(&view, dc);
    view.Destroy();
    return r;
}
