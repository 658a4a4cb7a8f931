/*
 * Works on tables, boxes and lists of integer space points, mostly in place and without
 * allocating. The table routines take a pointer and a count. The box routines treat both corners
 * as inside the box and start from an inverted box, which the first point replaces. The list
 * routines check the item size first, then build on the table tests, so that opening and closing a
 * ring share one idea of a loop. The text routines write and read points joined by semicolons.
 */
#include "engine/geometry/pointtable3d.h"

#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using geom::IsPointList;
using geom::SameXYZ;

namespace {

// A point's text is at most 128 characters.
constexpr int kPointTextMax = 128;

} // namespace

// ---------------------------------------------------------------------------------------
// Tables

int POINT3D::Tab_IsLooped(const POINT3D* pts, int n) {
    // A table of one point counts as looped, because its last point is also its first.
    return pts && n > 0 && SameXYZ(pts[n - 1], pts[0]);
}

// A null table, or one with fewer than two points, counts as level and gives 1.
int PT319(const POINT3D* pts, int n) {
    if (!pts) return 1;
    for (int i = 1; i < n; ++i)
        if (pts[i].z != pts[0].z) return 0;
    return 1;
}

int POINT3D::Tab_GetPointProps(const POINT3D* pts, int n, LIST* props) {
    // The items must be 32 bits wide because the values are written through an int32_t pointer.
    // With n at zero or below, a null pts is accepted and the list stays as it is.
    if (!props || props->itemSize != int(sizeof(int32_t)) || (!pts && n > 0)) return 0;
    if (n <= 0) return 1;
    auto* out = static_cast<int32_t*>(props->NewItems(n));
    if (!out) return 0;
    for (int i = 0; i < n; ++i)
        out[i] = pts[i].GetProps();
    return 1;
}

void POINT3D::Tab_AddZ(POINT3D* pts, int n, int32_t dz) {
    if (!pts) return;
    for (int i = 0; i < n; ++i)
        pts[i].z = geom::Add(pts[i].z, dz);
}

void PT35(const POINT3D* src, int n, POINT3D* dst) {
    if (!src || !dst || n <= 0) return;
    // src and dst may be the same table, and then only the swaps run. A dst that starts inside src
    // would overwrite points before they are copied.
    if (src != dst)
        for (int i = 0; i < n; ++i)
            dst[i] = src[i];
    // Swaps from both ends inwards; with n = 5 the pairs are 0-4 and 1-3, and point 2 stays.
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(dst[i], dst[j]);
}

void PT36(const POINT3D* src, int n, POINT3D* dst, int32_t dx, int32_t dy, int32_t dz) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i) {
        // The whole point is read before anything is written, so src and dst may be the same
        // table. The flags go along unchanged.
        const POINT3D p = src[i];
        dst[i] = POINT3D{geom::Add(p.x, dx), geom::Add(p.y, dy), geom::Add(p.z, dz), p.flags};
    }
}

// Scales about the origin and rounds each coordinate, so scaling by the inverse factor need not
// restore the points.
void POINT3D::Tab_Scale(POINT3D* pts, int n, double factor) {
    if (!pts || factor == 1.0) return;
    for (int i = 0; i < n; ++i) {
        pts[i].x = geom::Round(pts[i].x * factor);
        pts[i].y = geom::Round(pts[i].y * factor);
        pts[i].z = geom::Round(pts[i].z * factor);
    }
}

void PTM12(const POINT3D* pts, int n, double* angles) {
    if (!pts || !angles) return;
    for (int i = 0; i < n; ++i) {
        const POINT3D& a = pts[i];
        // The last edge runs back to point 0. Heights play no part, and the differences are taken
        // in double so that far apart points cannot overflow.
        const POINT3D& b = pts[(i + 1) % n];
        angles[i] = geom::Atan2(double(b.y) - a.y, double(b.x) - a.x);
    }
}

// Positive k moves points to higher places, negative k to lower ones. With n = 5 and k = 2 the old
// point 3 comes first and point 0 lands at 2; with k = -2 the old point 2 comes first.
void PTM14(POINT3D* pts, int n, int k) {
    if (!pts || n < 2) return;
    // k single moves are one rotation by k modulo n.
    if (k > 0)
        std::rotate(pts, pts + (n - k % n) % n, pts + n);
    else
        std::rotate(pts, pts + int((-int64_t(k)) % n), pts + n);
}

// Returns the count without the repeats at the end, comparing only neighbours and keeping at least
// one point: A, B, C, C gives 3. The table itself is not changed.
int PTM15(const PACKPOINT3D* pts, int n) {
    if (!pts || n <= 0) return 0;
    while (n > 1 && pts[n - 1].x == pts[n - 2].x && pts[n - 1].y == pts[n - 2].y &&
           pts[n - 1].z == pts[n - 2].z)
        --n;
    return n;
}

// Only the coordinates are written; the flags in dst keep whatever they held, so a fresh table
// needs them set separately.
int POINT3D::Tab_FromPackPoints(POINT3D* dst, int n, const PACKPOINT3D* src) {
    if (!dst || !src || n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        dst[i].x = src[i].x;
        dst[i].y = src[i].y;
        dst[i].z = src[i].z;
    }
    return n;
}

// nx, ny and nz count steps, so pts must hold (nx+1)(ny+1)(nz+1) points. z runs fastest: for 1, 2,
// 3 steps there are 24 points, and i = 1, j = 0, l = 0 is at index 12.
void PT39(POINT3D* pts, int nx, int ny, int nz, int32_t dx, int32_t dy, int32_t dz) {
    if (!pts || nx < 0 || ny < 0 || nz < 0) return;
    // Multiplies in 64 bits and keeps the low 32, so a product that is too large wraps instead of
    // being a signed overflow.
    auto mul = [](int32_t step, int i) { return int32_t(uint32_t(uint64_t(int64_t(step) * i))); };
    int64_t k = 0;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int l = 0; l <= nz; ++l)
                pts[k++] = POINT3D{mul(dx, i), mul(dy, j), mul(dz, l), 0};
}

int POINT3D::Tab_GetNearestPairXY(const POINT3D* a, int na, const POINT3D* b, int nb,
                                  POINT2D* offset, int32_t* ia, int32_t* ib) {
    if (!a || !b) return 0;
    double best = 2147483647.0;
    int found = 0;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            // Only points at exactly the same height can pair.
            if (a[i].z != b[j].z) continue;
            const double d = a[i].GetDistanceXYTo(&b[j]);
            // The strict test keeps the first of equally near pairs. If no pair passes, 0 is
            // returned and the outputs stay untouched.
            if (d < best) {
                best = d;
                found = 1;
                if (offset) {
                    // The offset is the move that brings the point of b onto the point of a: 10 in
                    // a and 4 in b give 6.
                    offset->x = geom::Add(a[i].x, -int64_t(b[j].x));
                    offset->y = geom::Add(a[i].y, -int64_t(b[j].y));
                }
                if (ia) *ia = i;
                if (ib) *ib = j;
            }
        }
    return found;
}

void POINT3D::Tab_ProjectOnPlaneAlongAxis(POINT3D* pts, int n, const POINT3D* plane, int axis) {
    if (!pts || !plane) return;
    POINT3DD nrm;
    // The first three points of plane define it; if they give no normal, no point is changed.
    if (!Polygon_GetNormal(plane, 3, &nrm)) return;
    const POINT3D& p0 = plane[0];
    for (int i = 0; i < n; ++i) {
        POINT3D& p = pts[i];
        const double dx = double(p0.x) - p.x, dy = double(p0.y) - p.y, dz = double(p0.z) - p.z;
        // A plane parallel to the axis gives an infinite or undefined value: not written.
        double v;
        // Solves the plane equation for the one coordinate along the axis. With normal (1, 0, 1),
        // p0 = (0, 0, 10) and x = 4, projecting along z gives (0 - 4) / 1 + 10 = 6.
        if (axis == 0)
            v = (nrm.y * dy + nrm.z * dz) / nrm.x + p0.x;
        else if (axis == 1)
            v = (nrm.x * dx + nrm.z * dz) / nrm.y + p0.y;
        else
            v = (nrm.x * dx + nrm.y * dy) / nrm.z + p0.z;
        // The limits lie half a unit outside the int32 range because v is rounded next.
        if (!(std::isfinite(v) && v > -2147483648.5 && v < 2147483647.5)) continue;
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = geom::Round(v);
    }
}

// ---------------------------------------------------------------------------------------
// Boxes

void BOX3D::SetFromPoints(const POINT3D* pts, int n) {
    // Without points the box stays inverted, with min above max, and then adds nothing to a union.
    min = POINT3D{INT32_MAX, INT32_MAX, INT32_MAX, 0};
    max = POINT3D{INT32_MIN, INT32_MIN, INT32_MIN, 0};
    if (!pts) return;
    for (int i = 0; i < n; ++i) {
        min.x = geom::Min<int32_t>(min.x, pts[i].x);
        min.y = geom::Min<int32_t>(min.y, pts[i].y);
        min.z = geom::Min<int32_t>(min.z, pts[i].z);
        max.x = geom::Max<int32_t>(max.x, pts[i].x);
        max.y = geom::Max<int32_t>(max.y, pts[i].y);
        max.z = geom::Max<int32_t>(max.z, pts[i].z);
    }
}

// The box comes out in the packed points' own units; no scaling to real sizes happens here.
void BOX3D::SetFromPackPoints(const PACKPOINT3D* pts, int n) {
    min = POINT3D{INT32_MAX, INT32_MAX, INT32_MAX, 0};
    max = POINT3D{INT32_MIN, INT32_MIN, INT32_MIN, 0};
    if (!pts) return;
    for (int i = 0; i < n; ++i) {
        min.x = geom::Min<int32_t>(min.x, int32_t(pts[i].x));
        min.y = geom::Min<int32_t>(min.y, int32_t(pts[i].y));
        min.z = geom::Min<int32_t>(min.z, int32_t(pts[i].z));
        max.x = geom::Max<int32_t>(max.x, int32_t(pts[i].x));
        max.y = geom::Max<int32_t>(max.y, int32_t(pts[i].y));
        max.z = geom::Max<int32_t>(max.z, int32_t(pts[i].z));
    }
}

void BOX3D::GetCenter(POINT3D* out) const {
    if (!out) return;
    // The sum needs 64 bits. Halving drops the fraction towards zero, so 0 and 3 give 1, and -3
    // and 0 give -1.
    out->x = int32_t((int64_t(min.x) + max.x) / 2);
    out->y = int32_t((int64_t(min.y) + max.y) / 2);
    out->z = int32_t((int64_t(min.z) + max.z) / 2);
}

void BOX3D::SetUnion(const BOX3D* a, const BOX3D* b) {
    if (!a || !b) return;
    // Built aside before being stored, so a or b may be this box. The box keeps its own flags.
    const BOX3D r{{geom::Min<int32_t>(a->min.x, b->min.x), geom::Min<int32_t>(a->min.y, b->min.y),
                   geom::Min<int32_t>(a->min.z, b->min.z), min.flags},
                  {geom::Max<int32_t>(a->max.x, b->max.x), geom::Max<int32_t>(a->max.y, b->max.y),
                   geom::Max<int32_t>(a->max.z, b->max.z), max.flags}};
    *this = r;
}

// Grows the box to hold p with a margin on both sides; it also works from an inverted box.
void BOX3D::ExtendByPoint(const POINT3D* p, int32_t dx, int32_t dy, int32_t dz) {
    if (!p) return;
    min.x = geom::Min<int32_t>(min.x, geom::Add(p->x, -int64_t(dx)));
    min.y = geom::Min<int32_t>(min.y, geom::Add(p->y, -int64_t(dy)));
    min.z = geom::Min<int32_t>(min.z, geom::Add(p->z, -int64_t(dz)));
    max.x = geom::Max<int32_t>(max.x, geom::Add(p->x, dx));
    max.y = geom::Max<int32_t>(max.y, geom::Add(p->y, dy));
    max.z = geom::Max<int32_t>(max.z, geom::Add(p->z, dz));
}

void BOX3D::GetSize(POINT3D* out) const {
    if (!out) return;
    // Both ends count, so 10 to 14 has size 5 and a single point has size 1.
    out->x = geom::Add(max.x, 1 - int64_t(min.x));
    out->y = geom::Add(max.y, 1 - int64_t(min.y));
    out->z = geom::Add(max.z, 1 - int64_t(min.z));
}

// The reverse of GetSize: min stays and max moves, so min 10 with size 5 gives max 14. A size of 0
// puts max one below min.
void BOX3D::SetSize(const POINT3D* size) {
    if (!size) return;
    max.x = geom::Add(min.x, int64_t(size->x) - 1);
    max.y = geom::Add(min.y, int64_t(size->y) - 1);
    max.z = geom::Add(min.z, int64_t(size->z) - 1);
}

// ---------------------------------------------------------------------------------------
// Lists

int POINT3D_InsertInList(LIST* list, const POINT3D* p, int pos) {
    if (!IsPointList(list) || !p) return 0;
    // Position -1 means the end of the list.
    if (pos == -1) pos = list->count;
    if (pos < 0 || pos > list->count) return 0;
    if (list->count > 0) {
        const auto* at = static_cast<const POINT3D*>(list->UseItem(pos));
        const auto* before =
            pos > 0 ? static_cast<const POINT3D*>(list->UseItem(pos - 1)) : nullptr;
        // Only the two future neighbours are compared, so the same point may still occur
        // elsewhere. A refused repeat returns 0, just as a failure does.
        if ((at && SameXYZ(*at, *p)) || (before && SameXYZ(*before, *p))) return 0;
    }
    return list->InsertItem(p, pos);
}

int POINT3D_ListMakeLooped(LIST* list) {
    if (!IsPointList(list) || list->count <= 0) return 0;
    const auto* pts = static_cast<const POINT3D*>(list->UseItems());
    if (!pts) return 0;
    // A list whose ends already meet, including one of a single point, is left alone and reported
    // as a success.
    if (POINT3D::Tab_IsLooped(pts, list->count)) return 1;
    return list->DuplicateItems(0, 1);
}

void POINT3D_ListOpenLoop(LIST* list) {
    if (!IsPointList(list)) return;
    // Repeats because several copies of the first point may stand at the end. A list holding
    // nothing but equal points ends up empty.
    while (list->count > 0) {
        const auto* pts = static_cast<const POINT3D*>(list->UseItems());
        if (!pts || !POINT3D::Tab_IsLooped(pts, list->count)) return;
        if (!list->RemoveItem(list->count - 1)) return;
    }
}

int POINT3D_ListToText(const LIST* list, char* buffer, int size) {
    // Emptied first, so every later failure leaves a valid empty string.
    if (buffer && size > 0) buffer[0] = 0;
    if (!IsPointList(list) || !buffer || size <= 0) return 0;
    LIST text;
    text.Create(kLsCharStep, 1);
    int ok = 1;
    for (int i = 0; i < list->count && ok; ++i) {
        POINT3D p;
        if (!list->GetItem(&p, i, 0)) {
            ok = 0;
            break;
        }
        char one[kPointTextMax + 1];
        p.ToText(one, sizeof one);
        if (i > 0 && !text.AddStringChars(";")) ok = 0;
        if (ok && !text.AddStringChars(one)) ok = 0;
    }
    if (ok) {
        // Text that is too long is cut to size - 1 characters, possibly within a point, and still
        // returns 1.
        const int n = std::min(text.count, size - 1);
        if (n > 0) std::memcpy(buffer, text.UseItems(), size_t(n));
        buffer[n] = 0;
    }
    text.Destroy();
    return ok;
}

// Points are added to what the list already holds, and those read before a failed add remain.
int POINT3D_ListFromText(LIST* list, const char* text) {
    if (!IsPointList(list)) return 0;
    // An empty text holds no point.
    if (!text || !*text) return 1;
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, ';');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        char piece[kPointTextMax + 1];
        // Characters of a piece beyond the limit are ignored, which keeps the copy inside piece.
        const size_t kept = std::min(len, size_t(kPointTextMax));
        std::memcpy(piece, p, kept);
        piece[kept] = 0;
        POINT3D pt{STRING_GetTokenLong(piece, ',', 0), STRING_GetTokenLong(piece, ',', 1),
                   STRING_GetTokenLong(piece, ',', 2), 0};
        // The fourth number is cut to its low 8 bits, so 256 becomes 0.
        pt.SetProps(uint8_t(STRING_GetTokenLong(piece, ',', 3)));
        if (!list->AddItem(&pt)) return 0;
        if (!end) return 1;
        // Each semicolon starts another point, so one at the very end adds a point as well.
        p = end + 1;
    }
}

int POINT3D_VListAddPlanPoint(VLIST* vlist, const POINT3D* p, int cluster) {
    if (!vlist || !p || vlist->items.itemSize != int(sizeof(POINT3D))) return 0;
    // Flattens a copy, leaving the caller's point and its height alone.
    POINT3D q = *p;
    q.z = 0;
    return vlist->AddItemInCluster(&q, cluster);
}

int POINT3D_VListAddPlanPointUnic(VLIST* vlist, const POINT3D* p, int cluster) {
    if (!vlist || !p || vlist->items.itemSize != int(sizeof(POINT3D))) return 0;
    int32_t n = 0;
    // Compares against the flattened form: once (3, 4, 2) has been added as (3, 4, 0), adding (3,
    // 4, 9) returns 1 without a new item. Only the given cluster is searched.
    if (const auto* pts = static_cast<const POINT3D*>(vlist->UseCluster(cluster, &n)))
        for (int i = 0; i < n; ++i)
            if (pts[i].x == p->x && pts[i].y == p->y && pts[i].z == 0) return 1;
    return POINT3D_VListAddPlanPoint(vlist, p, cluster);
}
