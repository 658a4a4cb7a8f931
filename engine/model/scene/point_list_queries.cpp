/*
 * Helpers for lists of plan points, dimension items and contour edges: finding vertices and edge
 * angles, measuring an extent along an edge, and adding items to a LIST. Functions that add first
 * check that the list's item size matches the type they store, and leave another kind of list
 * alone. When a list cannot grow they stop and report it, but what they had already added stays in
 * it.
 */
#include "engine/model/scene/point_list_queries.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

double Distance3D(const POINT3D& a, const POINT3D& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Compares all bytes, so an item with its two ends swapped counts as different.
bool SameItem(const COTEITEM& a, const COTEITEM& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

namespace vq {

// Treats the points as a closed ring: the edge arriving at vertex 0 comes from vertex n - 1. A
// result of 0 can also mean bad arguments or that both vertices tried coincide with vertex i.
double ArrivingEdgeAngle(const POINT2D* pts, int n, int i) {
    if (!pts || n < 2 || i < 0 || i >= n) return 0;
    int prev = (i + n - 1) % n;
    // One step further back over a doubled vertex (from the second vertex: the last one).
    if (pts[prev].x == pts[i].x && pts[prev].y == pts[i].y) prev = (prev + n - 1) % n;
    if (pts[prev].x == pts[i].x && pts[prev].y == pts[i].y) return 0;
    return pts[prev].GetAngleTo(&pts[i]);
}

// The angle is written only when a vertex is found; on -1 it keeps its former value.
int VertexNearPoint(const POINT2D* pts, int n, const POINT2D* point, POINT2D* best, double* angle,
                    int tolerance) {
    if (!pts || n < 3 || !point || !best) return -1;
    const int i = POINT2D::Polygon_GetVertexNearPoint(pts, n, point, best, tolerance);
    if (i >= 0 && angle) *angle = ArrivingEdgeAngle(pts, n, i);
    return i;
}

int NearestVertex(const POINT2D* pts, int n, const POINT2D* point, POINT2D* out) {
    if (!pts || n <= 0 || !point || !out) return -1;
    int found = 0;
    // Vertex 0 is the first candidate, so a single point is returned without any comparison.
    for (int i = 1; i < n; ++i)
        if (PT27(&pts[i], point, &pts[found])) found = i;
    *out = pts[found];
    return found;
}

// Returns the number added, or -1 when the list cannot grow. Each point is also compared with
// those added earlier in the same call: with dx = dy = 5, the points (0, 0), (4, 0), (8, 0) leave
// the first and the third, because the second was never stored.
int AddVerticesUnic(LIST* list, const POINT2D* pts, int n, int dx, int dy) {
    if (!list || list->itemSize != int(sizeof(POINT2D)) || !pts) return 0;
    int added = 0;
    for (int i = 0; i < n; ++i) {
        bool held = false;
        const auto* have = static_cast<const POINT2D*>(list->UseItems());
        for (int k = 0; have && k < list->count && !held; ++k)
            held = std::llabs(int64_t(have[k].x) - pts[i].x) <= dx &&
                   std::llabs(int64_t(have[k].y) - pts[i].y) <= dy;
        if (held) continue;
        if (!list->AddItem(&pts[i])) return -1;
        ++added;
    }
    return added;
}

// Measures edge k together with the edge facing it in the point order, from n - k - 2 to n - k -
// 1; for n = 8 and k = 0 these are points 0, 1, 6 and 7. The result is the side of their box,
// aligned with edge k, that has the smallest turned y.
int AxisExtent(const POINT2D* pts, int n, int k, POINT3D* start, POINT3D* end) {
    if (!pts || k < 0 || k + 1 >= n || n - k - 2 < 0) return 0;
    const double c = pts[k].GetAngleTo(&pts[k + 1]);
    const double cs = std::cos(c), sn = std::sin(c);
    const POINT2D four[4] = {pts[k], pts[k + 1], pts[n - k - 2], pts[n - k - 1]};
    double xmin = 0, xmax = 0, ymin = 0;
    for (int i = 0; i < 4; ++i) {
        // Turned by -c.
        const double x = four[i].x * cs + four[i].y * sn;
        const double y = -four[i].x * sn + four[i].y * cs;
        if (i == 0 || x < xmin) xmin = x;
        if (i == 0 || x > xmax) xmax = x;
        if (i == 0 || y < ymin) ymin = y;
    }
    // Turns by +c, back into plan coordinates, and rounds to whole units; z is 0.
    auto back = [&](double x, double y) {
        return POINT3D{int32_t(std::lround(x * cs - y * sn)), int32_t(std::lround(x * sn + y * cs)),
                       0, 0};
    };
    if (start) *start = back(xmin, ymin);
    if (end) *end = back(xmax, ymin);
    return 1;
}

// Returns 1 when added, 0 when turned down or already held, and -1 when the list cannot grow.
// Without an axis the item is stored as given.
int AddCoteItem(LIST* list, const COTEITEM& given, const POINT3D* axis) {
    if (!list || list->itemSize != int(sizeof(COTEITEM))) return 0;
    COTEITEM item = given;
    if (axis) {
        // Makes a the end nearer the axis start, so an item from 80 to 20 on an axis starting at 0
        // becomes 20 to 80. This comes before the angle test, which takes direction into account,
        // and before the search for duplicates.
        if (Distance3D(item.b, axis[0]) < Distance3D(item.a, axis[0])) std::swap(item.a, item.b);
        const double ux = double(axis[1].x) - axis[0].x, uy = double(axis[1].y) - axis[0].y,
                     uz = double(axis[1].z) - axis[0].z;
        const double vx = double(item.b.x) - item.a.x, vy = double(item.b.y) - item.a.y,
                     vz = double(item.b.z) - item.a.z;
        const double lu = std::sqrt(ux * ux + uy * uy + uz * uz);
        const double lv = std::sqrt(vx * vx + vy * vy + vz * vz);
        // A zero length has no direction and would divide by zero below.
        if (lu == 0 || lv == 0) return 0;
        // Rounding can push the quotient just past 1, where acos gives no number.
        const double cosine = std::clamp((ux * vx + uy * vy + uz * vz) / (lu * lv), -1.0, 1.0);
        if (std::acos(cosine) > geom::kPi / 180) return 0;
    }
    const auto* have = static_cast<const COTEITEM*>(list->UseItems());
    for (int i = 0; have && i < list->count; ++i)
        if (SameItem(have[i], item)) return 0;
    return list->AddItem(&item) ? 1 : -1;
}

// Without points everything passes; a single point accepts positions up to 1 unit away on each
// axis; from two points on, PT221 decides.
bool PassesSyncFilter(const SYNCPT& p, const POINT2D* points, int count) {
    if (!points || count <= 0) return true;
    const int32_t x = p.x, y = p.y;
    if (count == 1)
        return std::llabs(int64_t(x) - points[0].x) <= 1 &&
               std::llabs(int64_t(y) - points[0].y) <= 1;
    const POINT2D at{x, y};
    return PT221(&at, points, count, 0) >= 0;
}

// Style 2 gets no flag, like any style not listed.
int16_t ContourFlagsOfPenStyle(int style) {
    switch (style) {
    case 0:
        return kContourAnchor;
    case 1:
        return kContourDropDangling;
    case 3:
        return kContourMarked;
    default:
        return 0;
    }
}

// Adds the n - 1 edges of an open line; to close it, the caller must repeat the first point at the
// end. Fewer than two points add nothing and still return 1.
int AddContourEdges(LIST* edges, const POINT2D* pts, int n, int32_t height, int kind, int32_t tag,
                    int16_t flags) {
    if (!edges || edges->itemSize != int(sizeof(CONTOUREDGE))) return 0;
    for (int i = 0; pts && i + 1 < n; ++i) {
        CONTOUREDGE e{};
        e.start = POINT3D{pts[i].x, pts[i].y, height, int16_t(kind & 0xFF)};
        e.end = POINT3D{pts[i + 1].x, pts[i + 1].y, height, 0};
        e.tag = tag;
        e.flags = flags;
        if (!edges->AddItem(&e)) return 0;
    }
    return 1;
}

int AddWallContourEdges(LIST* edges, const POINT2D* pts, int n, int32_t tag) {
    if (!edges || edges->itemSize != int(sizeof(CONTOUREDGE)) || !pts || n < 8) return 0;
    // The long sides run parallel unless the wall's ends are cut so far that they cross.
    const bool parallel =
        AG4(pts[6].GetAngleTo(&pts[1]), pts[7].GetAngleTo(&pts[0]), geom::kPi / 4) != 0;
    // Edge k ends at point k, so edge 0 comes from the last point, and with n = 8 the eight edges
    // close the outline.
    for (int k = 0; k < 8; ++k) {
        const POINT2D& a = pts[k == 0 ? n - 1 : k - 1];
        const POINT2D& b = pts[k];
        // Doubled points would make an edge without length, so they give none.
        if (a.x == b.x && a.y == b.y) continue;
        CONTOUREDGE e{};
        e.start = POINT3D{a.x, a.y, 0, 0};
        e.end = POINT3D{b.x, b.y, 0, 0};
        e.tag = tag;
        // Edges 0 and 4 become anchors only while the long sides are parallel; otherwise all the
        // edges get the other flag.
        e.flags = parallel && (k == 0 || k == 4) ? kContourAnchor : kContourDropDangling;
        if (!edges->AddItem(&e)) return 0;
    }
    return 1;
}

} // namespace vq
