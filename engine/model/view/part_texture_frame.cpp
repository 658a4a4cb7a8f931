// Where a texture lies on a face: the decor primitive that carries a face's texture frame, and
// the frame itself (origin, end of the texture's x side, end of its y side) in a plan store,
// in a 3D store or over an entry's rectangle, slid so that the texture's tiles start at the
// entry's anchor (plan) or at the decor frame's origin (3D).
#include "engine/base/vlist.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/vpoint.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/part_texture_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

using scene2d_detail::PartPrimitives;
using scene2d_detail::PARTPRIMS;

namespace {

constexpr int16_t kPrimOutlineOnly = 0x40; // a polyline that frames a decor
constexpr int16_t kPrimTextured = 0x80;
constexpr int32_t kPartOwnTexCoords = 0x800000;
constexpr uint32_t kFrameFromRectangle = 0x01000000;
constexpr double kSlideTolerance = 0.02; // of the texture's size

bool IsDecorType(const DRAWPRIM& p) {
    return p.type == primkind::kDecor || p.type == primkind::kDecorFrame ||
           (p.type == primkind::kPolyline && (p.flags & kPrimOutlineOnly));
}

// The plan points of a primitive: the run of points at the end of its slots (all of them for
// outlines; a picture's list after its position, box, angle, values and file name).
const POINT2D* PlanPointsOf(const SCENE2D& s, const DRAWPRIM& p, int global, int* n) {
    *n = 0;
    if (global < 0 || global >= s.points0.clusters.count) return nullptr;
    int32_t count = 0;
    auto* slots = static_cast<POINT2D*>(s.points0.UseCluster(global, &count));
    if (!slots || count <= 0) return nullptr;
    return p.UsePointList(slots, count, n);
}

// The points of a primitive (global index) in a point list; null and 0 when there is none.
template <class T> T* PointsOf(const VLIST& points, int global, int* n) {
    *n = 0;
    if (global < 0 || global >= points.clusters.count) return nullptr;
    int32_t count = 0;
    auto* p = static_cast<T*>(points.UseCluster(global, &count));
    if (!p || count <= 0) return nullptr;
    *n = count;
    return p;
}

// Moves the origin and the end of the other side back along one side so that a tile of
// `size` starts at the anchor: t = (anchor - origin) . u, and when fmod(t, size), which keeps
// the sign of t, exceeds 2 % of the size, both move back by (size - fmod(t, size)) u.
void SlidePlanSide(POINT2DD* origin, POINT2DD* sideEnd, POINT2DD* otherEnd, double size,
                   const POINT2D& anchor) {
    double u[2] = {sideEnd->x - origin->x, sideEnd->y - origin->y};
    VC_Normalize2D(u);
    const double t = (anchor.x - origin->x) * u[0] + (anchor.y - origin->y) * u[1];
    const double f = std::fmod(t, size);
    if (!(f > kSlideTolerance * size)) return;
    const double dx = std::trunc((size - f) * u[0]), dy = std::trunc((size - f) * u[1]);
    origin->x -= dx;
    origin->y -= dy;
    otherEnd->x -= dx;
    otherEnd->y -= dy;
}

struct V3 {
    double x, y, z;
};

V3 Vec(const POINT3D& from, const POINT3D& to) {
    return {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
}

void Shift(POINT3D* p, int64_t dx, int64_t dy, int64_t dz) {
    p->x = geom::Add(p->x, dx);
    p->y = geom::Add(p->y, dy);
    p->z = geom::Add(p->z, dz);
}

void SlideSpaceSide(POINT3D* origin, const POINT3D& sideEnd, POINT3D* otherEnd, double size,
                    const POINT3D& anchor) {
    const V3 side = Vec(*origin, sideEnd);
    double u[3] = {side.x, side.y, side.z};
    VC_Normalize3D(u);
    const V3 a = Vec(*origin, anchor);
    const double t = a.x * u[0] + a.y * u[1] + a.z * u[2];
    const double f = std::fmod(t, size);
    if (!(f > kSlideTolerance * size)) return;
    const int64_t dx = geom::Round((size - f) * u[0]);
    const int64_t dy = geom::Round((size - f) * u[1]);
    const int64_t dz = geom::Round((size - f) * u[2]);
    Shift(origin, -dx, -dy, -dz);
    Shift(otherEnd, -dx, -dy, -dz);
}

bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

namespace orvex {

int FindPartDecorPrimitive(const SCENE2D* store, int part, int start, int* textured) {
    const PARTPRIMS pp = PartPrimitives(*store, part);
    if (start < 0) return -1;
    const bool plan = (store->flags & kStorePlan) != 0;
    // The scan ends at the next face polygon: a decor belongs to the face before it.
    for (int i = start; i < pp.count; ++i) {
        const DRAWPRIM& p = pp.prims[i];
        if (i != start && p.type == primkind::kPolygon) break;
        if (!IsDecorType(p)) continue;
        int n = 0;
        if (plan)
            PlanPointsOf(*store, p, pp.first + i, &n);
        else
            PointsOf<POINT3D>(store->points3D0, pp.first + i, &n);
        // Without its frame points the primitive frames nothing.
        if (plan ? n != 3 : n <= 2) continue;
        if (textured && (p.flags & kPrimTextured)) *textured = 1;
        return i;
    }
    return -1;
}

int GetPartTextureFrame(const SCENE2D* store, int part, int firstPrimitive, POINT3D* frame,
                        int32_t textureWidth, int32_t textureHeight, int textured,
                        uint32_t options) {
    if (!frame) return 0;
    if (options & kFrameFromRectangle) {
        RECT2D r;
        if (!store->GetEntriesRect2D(part, 1, &r, 1)) return 0;
        frame[0] = POINT3D{r.xmin, r.ymin, 0, 0};
        frame[1] = POINT3D{r.xmax, r.ymin, 0, 0};
        frame[2] = POINT3D{r.xmin, r.ymax, 0, 0};
        return 1;
    }
    const PARTPRIMS pp = PartPrimitives(*store, part);
    // Texture tiles are aligned only for a real texture size.
    const bool align = textureWidth > 0 && textureHeight > 0;

    if (store->flags & kStorePlan) {
        if (firstPrimitive < 0 || firstPrimitive >= pp.count) return 0;
        const int decor = FindPartDecorPrimitive(store, part, firstPrimitive, &textured);
        int n = 0;
        const POINT2D* face =
            PlanPointsOf(*store, pp.prims[firstPrimitive], pp.first + firstPrimitive, &n);
        if (!face) return 0;
        POINT2D anchor{0, 0};
        double anchorAngle = 0.0;
        const bool hasAnchor = store->GetEntryAnchorPos(part, &anchor, &anchorAngle) != 0;
        enum { kFace, kFromAnchor, kFromDecor } mode = kFace;
        if (textured && decor >= 0)
            mode = kFromDecor;
        else if (textured && hasAnchor)
            mode = kFromAnchor;
        if (n > INT_MAX - 3) return 0;
        std::vector<POINT2D> poly;
        try {
            poly.reserve(size_t(n) + 3);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        if (mode == kFromAnchor) {
            int32_t xmin = face[0].x, xmax = face[0].x, ymin = face[0].y, ymax = face[0].y;
            for (int i = 1; i < n; ++i) {
                xmin = std::min(xmin, face[i].x);
                xmax = std::max(xmax, face[i].x);
                ymin = std::min(ymin, face[i].y);
                ymax = std::max(ymax, face[i].y);
            }
            const double s = std::max(10.0, std::min(double(xmax) - xmin, double(ymax) - ymin));
            const double a = anchorAngle + geom::kPi / 2;
            poly.push_back(anchor);
            poly.push_back(POINT2D{geom::Round(anchor.x + s * std::cos(a)),
                                   geom::Round(anchor.y + s * std::sin(a))});
            poly.insert(poly.end(), face, face + n);
        } else if (mode == kFromDecor) {
            int dn = 0;
            const POINT2D* d = PlanPointsOf(*store, pp.prims[decor], pp.first + decor, &dn);
            poly.push_back(d[0]);
            poly.push_back(d[2]);
            poly.insert(poly.end(), face, face + n);
            poly.push_back(d[1]);
        } else {
            poly.assign(face, face + n);
        }
        POINT2DD c[3];
        if (!POINT2D::Polygon_GetFirstEdgeBox(poly.data(), int(poly.size()), nullptr, c, nullptr))
            return 0;
        if (mode != kFace && align) {
            // Tiles start at the anchor, at the origin of the plan without one.
            const POINT2D from = hasAnchor ? anchor : POINT2D{0, 0};
            SlidePlanSide(&c[0], &c[1], &c[2], textureWidth, from);
            SlidePlanSide(&c[0], &c[2], &c[1], textureHeight, from);
        }
        for (int k = 0; k < 3; ++k)
            frame[k] = POINT3D{geom::Round(c[k].x), geom::Round(c[k].y), 0, 0};
        return 1;
    }

    // A part of the 3D store has one face, its first primitive; an index that is no primitive
    // of it (a picture of its decor drawing) looks for the decor from the face.
    if (pp.count <= 0) return 0;
    const int start = firstPrimitive >= 0 && firstPrimitive < pp.count ? firstPrimitive : 0;
    const int decor = FindPartDecorPrimitive(store, part, start, &textured);
    int n = 0;
    const POINT3D* face = PointsOf<POINT3D>(store->points3D0, pp.first, &n);
    if (!face) return 0;
    if (!(textured && decor >= 0)) return POINT3D::Polygon_GetFirstEdgeBox(face, n, frame, nullptr);

    int dn = 0;
    const POINT3D* d = PointsOf<POINT3D>(store->points3D0, pp.first + decor, &dn);
    const auto* record = static_cast<const ENTRY3DPART*>(store->parts.items.UseItem(part));
    const int32_t partFlags = record ? record->flags : 0;
    if (n > INT_MAX - 3) return 0;
    std::vector<POINT3D> poly;
    try {
        poly.reserve(size_t(n) + 3);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    poly.push_back(d[0]);
    poly.push_back(d[2]);
    // A face with texture coordinates of its own is framed by its decor frame alone.
    if (!(partFlags & kPartOwnTexCoords)) poly.insert(poly.end(), face, face + n);
    poly.push_back(d[1]);
    POINT3D c[3];
    if (!POINT3D::Polygon_GetFirstEdgeBox(poly.data(), int(poly.size()), c, nullptr)) return 0;
    const V3 side = Vec(c[0], c[1]), wanted = Vec(d[0], d[1]);
    if (side.x * wanted.x + side.y * wanted.y + side.z * wanted.z < 0) {
        // The frame's first side points against the decor's: flip the frame along it.
        const POINT3D o = c[0];
        const int64_t sx = int64_t(c[1].x) - o.x, sy = int64_t(c[1].y) - o.y,
                      sz = int64_t(c[1].z) - o.z;
        c[0] = c[1];
        c[1] = o;
        Shift(&c[2], sx, sy, sz);
    }
    if (align && !SamePoint(c[0], d[0])) {
        SlideSpaceSide(&c[0], c[1], &c[2], textureWidth, d[0]);
        SlideSpaceSide(&c[0], c[2], &c[1], textureHeight, d[0]);
    }
    for (int k = 0; k < 3; ++k)
        frame[k] = POINT3D{c[k].x, c[k].y, c[k].z, 0};
    return 1;
}

} // namespace orvex
