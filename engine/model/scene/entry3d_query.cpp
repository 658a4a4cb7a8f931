// Points, outlines and extents of the 3D entries: what picking, snapping, dimensions and the
// scene's outlines read from the parts of an object's 3D entry.
//
// A part is one entry of the store; its layer-0 primitives each own a 3D point cluster and a
// projected 2D point cluster of the same index. The projected clusters are only as complete
// as the last projection made them, so every read of one is checked against its list.
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/point_list_queries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// These values are matched against the type of a DRAWPRIM. Faces and holes supply snap points, the
// three cote types supply dimension points, and polylines and decor frames matter only to the 3D
// box.
constexpr uint8_t kTypeFace = 0;
constexpr uint8_t kTypePolyline = 1;
constexpr uint8_t kTypeHole = 2;
constexpr uint8_t kTypeDecorFrame = 17;
constexpr uint8_t kTypeCoteSegment = 45;
constexpr uint8_t kTypeCoteHorizontal = 46;
constexpr uint8_t kTypeCoteVertical = 47;
constexpr uint8_t kNoColourClass = 255;
constexpr double kOneDegree = 0.017453292519943295;
// Three int32 values take 3 * 4 = 12 bytes; the item array built in GetEntry3DFacePoints2D must
// keep this size and order.
constexpr int kFacePointSize = 12; // int32 x, y, primitive value

// The bounds are inverted to the extremes, so the first rectangle merged by AddRect wins each min
// and max, and IsEmpty holds until then.
RECT2D EmptyRect() {
    return RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
}

// Only inverted bounds count as empty: a rectangle shrunk to one point, with xmin == xmax, still
// has an extent.
bool IsEmpty(const RECT2D& r) {
    return r.xmax < r.xmin || r.ymax < r.ymin;
}

void AddRect(RECT2D* r, const RECT2D& o) {
    // Inverted bounds could still widen r: merging xmin 10, xmax 0 into a rectangle starting at x
    // 20 would pull its left side to 10.
    if (IsEmpty(o)) return;
    r->xmin = std::min(r->xmin, o.xmin);
    r->ymin = std::min(r->ymin, o.ymin);
    r->xmax = std::max(r->xmax, o.xmax);
    r->ymax = std::max(r->ymax, o.ymax);
}

// The store entries (parts) of n 3D entries from a rank; false for a range outside them.
bool PartRange(const SCENE2D& s, int rank, int n, int32_t* first, int32_t* total) {
    *first = *total = 0;
    // Subtracting n from the count avoids an overflow in rank + n. With 5 entries and n = 2, rank
    // 3 is the last one accepted.
    if (rank < 0 || n <= 0 || rank > s.GetEntry3DNb() - n) return false;
    // Success can still leave total at 0, so callers that need a part test it. The clamp below
    // turns first 8, total 5 into total 2 when the store has 10 clusters, and a first past the end
    // into 0.
    if (!s.GetEntry3DSpan(rank, n, first, total)) return false;
    // A part list that ran ahead of the entries must not lead reads past them.
    *total = std::max(0, std::min(*total, int32_t(s.layer0.clusters.count) - *first));
    return true;
}

// The flags are read as the first four bytes of the part, so ENTRY3DPART must keep them there. A
// part that can't be read has no flag set, hence counts as neither outside nor clipped.
int32_t PartFlags(const SCENE2D& s, int part) {
    const auto* p = static_cast<const ENTRY3DPART*>(s.parts.items.UseItem(part));
    if (!p) return 0;
    int32_t f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// The layer-0 primitives of one part: global indexes first .. first + count - 1.
INDEX Primitives(const SCENE2D& s, int part) {
    if (part < 0 || part >= s.layer0.clusters.count) return INDEX{0, 0};
    const auto* d = static_cast<const INDEX*>(s.layer0.clusters.UseItem(part));
    // An unusable descriptor becomes {0, 0}, so loops from first to first + count simply do not
    // run and need no test of their own.
    if (!d || d->count <= 0 || d->first < 0) return INDEX{0, 0};
    return *d;
}

// The index goes to the list without a range test here; callers check the result for null before
// reading the primitive.
const DRAWPRIM* Primitive(const SCENE2D& s, int index) {
    return static_cast<const DRAWPRIM*>(s.layer0.items.UseItem(index));
}

// Either the pointer is valid and n is above 0, or the pointer is null and n is 0. Callers rely on
// this pairing and often test only one of the two.
POINT3D* Points3D(const SCENE2D& s, int index, int* n) {
    *n = 0;
    if (index < 0 || index >= s.points3D0.clusters.count) return nullptr;
    int32_t count = 0;
    auto* p = static_cast<POINT3D*>(s.points3D0.UseCluster(index, &count));
    if (!p || count <= 0) return nullptr;
    *n = count;
    return p;
}

POINT2D* Points2D(const SCENE2D& s, int index, int* n) {
    *n = 0;
    if (index < 0 || index >= s.points0.clusters.count) return nullptr;
    int32_t count = 0;
    auto* p = static_cast<POINT2D*>(s.points0.UseCluster(index, &count));
    if (!p || count <= 0) return nullptr;
    *n = count;
    return p;
}

// The part's first primitive with its projected points (null when it has none).
POINT2D* FirstPoints2D(const SCENE2D& s, int part, int* n, int* index = nullptr,
                       const DRAWPRIM** prim = nullptr) {
    *n = 0;
    const INDEX d = Primitives(s, part);
    if (d.count <= 0) return nullptr;
    // index and prim are written only when the part has a primitive, so callers initialise them
    // first. They are set even if the projected cluster then turns out to be empty.
    if (index) *index = d.first;
    if (prim) *prim = Primitive(s, d.first);
    return Points2D(s, d.first, n);
}

// Coordinates are widened to double before subtracting, so the difference of two far apart points
// can't overflow an integer.
double Length3D(const POINT3D& a, const POINT3D& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double PlanDistance(const POINT3D& a, const POINT3D& b) {
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// Only the coordinates decide; the fourth field of POINT3D is left out of the comparison.
bool SamePlace(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Lists of the dimension points: segments of two points, points of one.
struct COTESEGMENT {
    POINT3D a;
    POINT3D b;
};
// Two points of 14 bytes with no padding. The segment lists hold this struct as raw items, so a
// change of its size or packing would break both the item size test and the casts.
static_assert(sizeof(COTESEGMENT) == 28);

// The ends are compared in order, so a segment and its reverse are different here.
// GetEntry3DCotePoints orders the ends beforehand when projecting or when it has a reference.
bool HoldsSegment(const LIST* list, const COTESEGMENT& s) {
    const auto* items = static_cast<const COTESEGMENT*>(list->UseItems());
    for (int i = 0; items && i < list->count; ++i)
        if (SamePlace(items[i].a, s.a) && SamePlace(items[i].b, s.b)) return true;
    return false;
}

// A point already held: same x (horizontal, projected), same y (vertical, projected), or
// same x and y (3D).
bool HoldsPoint(const LIST* list, const POINT3D& p, bool projected, bool horizontal) {
    const auto* items = static_cast<const POINT3D*>(list->UseItems());
    for (int i = 0; items && i < list->count; ++i) {
        const POINT3D& q = items[i];
        // For projected horizontal points, (10, 5) and (10, 40) are duplicates; for vertical ones
        // both are kept. In 3D, z is ignored, so points stacked at one plan position collapse into
        // the first.
        if (projected ? (horizontal ? q.x == p.x : q.y == p.y) : (q.x == p.x && q.y == p.y))
            return true;
    }
    return false;
}

} // namespace

// An entry of one part with more than two projected points gives that polygon as its outline;
// other entries fall back to the four sides of their 2D extent.
int SCENE2D::AddEntry3DOutlineEdges(int rank, LIST* segments) {
    if (!segments) return 0;
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total)) return 0;
    if (total == 1) {
        int n = 0;
        const POINT2D* pts = FirstPoints2D(*this, first, &n);
        if (pts && n > 2) return POINT2D_AddEdgesToSegmentList(segments, pts, n, 1) ? 1 : 0;
    }
    RECT2D r;
    // The result is ignored because the rectangle is reset to empty before anything can fail, so
    // the IsEmpty test below covers every outcome.
    GetEntries3DRect2D(rank, 1, &r, 0, 1);
    if (IsEmpty(r)) return 0;
    // The corners run round the rectangle, so neighbours in the array share a side and no diagonal
    // is produced.
    const POINT2D box[4] = {{r.xmin, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymax}, {r.xmax, r.ymin}};
    return POINT2D_AddEdgesToSegmentList(segments, box, 4, 1) ? 1 : 0;
}

// The search goes on after a hit, and each later hit rewrites out3D and angle, so they describe
// the last part that answered.
int SCENE2D::GetEntry3DVertexNearPoint(int rank, const POINT2D* point, POINT2D* best,
                                       POINT3D* out3D, double* angle, int tolerance) {
    if (!point || !best) return 0;
    // The search runs on projected points, so an outdated projection is renewed before the part
    // range and the clusters are read.
    if (flags & kStoreProjectionOld) Observe(0, nullptr);
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total)) return 0;
    int found = 0;
    for (int part = first; part < first + total; ++part) {
        if (PartFlags(*this, part) & kPartOutside) continue;
        int n2 = 0, index = 0;
        const POINT2D* p2 = FirstPoints2D(*this, part, &n2, &index);
        if (!p2 || n2 <= 2) continue;
        const int i = POINT2D::Polygon_GetVertexNearPoint(p2, n2, point, best, tolerance);
        if (i < 0) continue;
        found = 1;
        int n3 = 0;
        // n2 is above 2 here, so equal counts also prove that p3 is not null.
        const POINT3D* p3 = Points3D(*this, index, &n3);
        if (n3 != n2) {
            // A face cut by the clipping planes has view points of its own: no 3D point matches
            // them, so the view point stands in for it with the edge as seen.
            if (out3D) *out3D = POINT3D{best->x, best->y, 0, 0};
            if (angle) *angle = vq::ArrivingEdgeAngle(p2, n2, i);
            continue;
        }
        if (out3D) *out3D = p3[i];
        if (angle) {
            // The edge ending at the vertex, from the previous vertex; a previous vertex
            // straight above or below has no direction in plan, so the one before it counts.
            int prev = i == 0 ? n3 - 1 : i - 1;
            // With i = 0 and four points, prev starts at 3 and steps back to 2 if point 3 shares
            // the vertex's x and y. The guard ends the walk after n3 - 1 steps, which matters when
            // all points share one plan position and it would otherwise never stop.
            for (int guard = 1; guard < n3 && p3[prev].x == p3[i].x && p3[prev].y == p3[i].y;
                 ++guard)
                prev = prev == 0 ? n3 - 1 : prev - 1;
            *angle = POINT3D_SegmentAngleXY(&p3[i], &p3[prev]);
        }
    }
    return found;
}

// best is handed to PTM4 before anything here writes it, so the caller must give it a starting
// value. The result is 1 once the entry has a part, even if best was not replaced.
int SCENE2D::GetEntry3DNearestPoint3D(int rank, const POINT3D* point, POINT3D* best) const {
    if (!point || !best) return 0;
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total) || total <= 0) return 0;
    for (int part = first; part < first + total; ++part) {
        int n = 0;
        const POINT3D* pts = UseEntryPoints3D(part, &n);
        const int k = PTM5(pts, n, point, 1);
        if (k >= 0 && PTM4(&pts[k], point, best)) *best = pts[k];
    }
    return 1;
}

// entry is the index of a part in the store, not the rank of a 3D entry. Only the part's first
// primitive is read.
POINT3D* SCENE2D::UseEntryPoints3D(int entry, int* count) const {
    if (count) *count = 0;
    const INDEX d = Primitives(*this, entry);
    if (d.count <= 0) return nullptr;
    int n = 0;
    POINT3D* pts = Points3D(*this, d.first, &n);
    if (count) *count = n;
    return pts;
}

// part counts from the entry's own first part, and -1 selects the last entry or the last part. In
// an empty store, rank stays -1 and PartRange rejects it.
POINT3D* SCENE2D::UseEntry3DPartPoints3D(int rank, int part, int* count) const {
    if (count) *count = 0;
    if (rank == -1) rank = GetEntry3DNb() - 1;
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total) || total <= 0) return nullptr;
    if (part == -1) part = total - 1;
    if (part < 0 || part >= total) return nullptr;
    return UseEntryPoints3D(first + part, count);
}

// Takes the first overlay part whose first primitive has colour class 255 and more than two
// projected points. It does not renew the projection, so the points are as last projected.
POINT2D* SCENE2D::UseEntry3DOutlinePoints(int rank, int* count) const {
    if (count) *count = 0;
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total)) return nullptr;
    for (int part = first; part < first + total; ++part) {
        if (!(PartFlags(*this, part) & kPartOverlay)) continue;
        int n = 0;
        const DRAWPRIM* prim = nullptr;
        POINT2D* pts = FirstPoints2D(*this, part, &n, nullptr, &prim);
        if (!prim || prim->colourClass != kNoColourClass || !pts || n <= 2) continue;
        if (count) *count = n;
        return pts;
    }
    return nullptr;
}

// Returns 1 even when no part had an edge to give. When adding fails it returns 0, and the edges
// of earlier parts stay in the list.
int SCENE2D::AddEntry3DEdges3D(int rank, LIST* segments) const {
    if (!segments) return 0;
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total)) return 0;
    for (int part = first; part < first + total; ++part) {
        int n = 0;
        const POINT3D* pts = UseEntryPoints3D(part, &n);
        if (n < 2) continue;
        if (!POINT3D_AddEdgesToSegmentList(segments, pts, n)) return 0;
    }
    return 1;
}

int SCENE2D::GetEntry3DFacePoints2D(int rank, LIST* points, int inner, int skipOutside) {
    // Items of another size would be read past or cut short.
    if (points && points->itemSize != kFacePointSize) return 0;
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total)) return 0;
    const int32_t wanted = inner ? kPartSnapInner : kPartSnapOuter;
    int any = 0;
    std::vector<POINT2D> seen;
    for (int part = first; part < first + total; ++part) {
        const int32_t pf = PartFlags(*this, part);
        if (!(pf & wanted) || (skipOutside && (pf & kPartOutside))) continue;
        const INDEX d = Primitives(*this, part);
        for (int k = d.first; k < d.first + d.count; ++k) {
            const DRAWPRIM* prim = Primitive(*this, k);
            if (!prim || (prim->type != kTypeFace && prim->type != kTypeHole)) continue;
            int n = 0;
            const POINT3D* pts = Points3D(*this, k, &n);
            if (!pts) continue;
            any = 1;
            // any is already set, so a call with a null list works as a test for whether the entry
            // has such points.
            if (!points) continue;
            seen.resize(size_t(n));
            // The 3D points are projected afresh with the current elevation instead of reading the
            // 2D cluster, so there is exactly one result per 3D point, whatever the clipping did.
            OBSERVER::ProjectPoints3D(&elevation, n, pts, nullptr, seen.data());
            for (const POINT2D& p : seen) {
                const int32_t item[3] = {p.x, p.y, prim->value};
                if (!points->AddItem(item)) return 0;
            }
        }
    }
    return any;
}

// A rank outside the store or an entry without parts counts as invisible, as does one for which no
// layer-0 rectangle is found.
int SCENE2D::IsEntry3DInvisible(int rank) const {
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total) || total <= 0) return 1;
    RECT2D r;
    return GetEntriesRect2D(first, total, &r, 0) ? 0 : 1;
}

int SCENE2D::GetEntries3DRect2D(int rank, int n, RECT2D* out, int layer, int clipped) {
    if (!out) return 0;
    if (flags & kStoreProjectionOld) Observe(0, nullptr);
    *out = EmptyRect();
    int32_t first, total;
    if (!PartRange(*this, rank, n, &first, &total) || total <= 0) return 0;
    int result = GetEntriesRect2D(first, total, out, layer);
    // clipped has an effect only in a parallel view; otherwise the extent stays that of the
    // projected entries.
    if (!(flags & kStoreParallel) || !clipped) return result;
    // Parts cut or left out by the clipping still belong to the entry's extent in elevation.
    for (int part = first; part < first + total; ++part) {
        if (!(PartFlags(*this, part) & (kPartClipped | kPartOutside))) continue;
        int m = 0;
        const POINT3D* pts = UseEntryPoints3D(part, &m);
        RECT2D r = EmptyRect();
        if (!pts || !POINT3D::Tab_GetViewRect2D(pts, m, &elevation, &r)) continue;
        // Merging {40, 10, 90, 30} into {0, 0, 50, 50} gives {0, 0, 90, 50}.
        AddRect(out, r);
        result = 1;
    }
    return result;
}

int SCENE2D::GetEntries3DMarkRect2D(int rank, int n, RECT2D* out) const {
    if (!out) return 0;
    *out = EmptyRect();
    int32_t first, total;
    if (!PartRange(*this, rank, n, &first, &total) || total <= 0) return 0;
    const int r = GetEntriesMarkRect2D(first, total, out);
    // Whatever a failed call left in the rectangle is replaced, so a result of 0 comes with an
    // empty one.
    if (!r) *out = EmptyRect();
    return r;
}

int SCENE2D::GetEntries3DBox3D(int rank, int n, BOX3D* out) const {
    if (!out) return 0;
    out->SetFromPoints(nullptr, 0);
    int32_t first, total;
    if (!PartRange(*this, rank, n, &first, &total)) return 0;
    int any = 0;
    for (int part = first; part < first + total; ++part) {
        const INDEX d = Primitives(*this, part);
        for (int k = d.first; k < d.first + d.count; ++k) {
            const DRAWPRIM* prim = Primitive(*this, k);
            if (!prim) continue;
            const uint8_t t = prim->type;
            // Dimension primitives, among others, are kept out so that they do not stretch the box
            // beyond the object's geometry.
            if (t != kTypeFace && t != kTypePolyline && t != kTypeHole && t != kTypeDecorFrame)
                continue;
            int m = 0;
            const POINT3D* pts = Points3D(*this, k, &m);
            if (!pts) continue;
            BOX3D b;
            b.SetFromPoints(pts, m);
            // The first box is copied rather than united, so the result doesn't depend on what a
            // box set from no points contains.
            if (any)
                out->SetUnion(out, &b);
            else
                *out = b;
            any = 1;
        }
    }
    return any;
}

// Mode 0 reads the 3D points and other modes the projected ones. Mode 1 also renews the
// projection, skips parts outside the view and wants matching clusters. Each list may be null, in
// which case its points are only counted.
int SCENE2D::GetEntry3DCotePoints(int rank, int mode, const POINT3D* reference, LIST* segments,
                                  LIST* horizontal, LIST* vertical, int* count) {
    if (count) *count = 0;
    // HoldsSegment and HoldsPoint cast the raw items to these structs, so a list of another item
    // size is refused before anything is added.
    if ((segments && segments->itemSize != int(sizeof(COTESEGMENT))) ||
        (horizontal && horizontal->itemSize != int(sizeof(POINT3D))) ||
        (vertical && vertical->itemSize != int(sizeof(POINT3D))))
        return 0;
    if (mode == 1 && (flags & kStoreProjectionOld)) Observe(0, nullptr);
    int32_t first, total;
    if (!PartRange(*this, rank, 1, &first, &total)) return 0;
    const bool projected = mode != 0;
    // reference must point to two points: the first is the origin, the second gives the direction
    // in plan.
    const double referenceAngle = reference ? std::atan2(double(reference[1].y) - reference[0].y,
                                                         double(reference[1].x) - reference[0].x)
                                            : 0.0;
    int counted = 0;
    // A failed add still reports the count so far, including the item that could not be stored.
    auto stop = [&]() {
        if (count) *count = counted;
        return 0;
    };
    std::vector<POINT3D> pts;
    for (int part = first; part < first + total; ++part) {
        if (mode == 1 && (PartFlags(*this, part) & kPartOutside)) continue;
        const INDEX d = Primitives(*this, part);
        for (int k = d.first; k < d.first + d.count; ++k) {
            const DRAWPRIM* prim = Primitive(*this, k);
            if (!prim) continue;
            const uint8_t t = prim->type;
            if (t != kTypeCoteSegment && t != kTypeCoteHorizontal && t != kTypeCoteVertical)
                continue;
            int n3 = 0;
            const POINT3D* p3 = Points3D(*this, k, &n3);
            int n = n3;
            const POINT2D* p2 = nullptr;
            if (projected) {
                int n2 = 0;
                p2 = Points2D(*this, k, &n2);
                // Point i of both clusters must be the same vertex, since the seen and real
                // lengths are compared by index; differing counts break that pairing.
                if (mode == 1 && n2 != n3) continue;
                // Without projecting first the view points may lag behind: only the points
                // both clusters hold are read.
                n = std::min(n2, n3);
            }
            if (n <= 0) continue;
            pts.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                pts[size_t(i)] = projected ? POINT3D{p2[i].x, p2[i].y, 0, 0} : p3[i];
            if (t == kTypeCoteSegment) {
                // Only consecutive points are joined, with no closing segment: four points give
                // three segments.
                for (int i = 0; i + 1 < n; ++i) {
                    COTESEGMENT s{pts[size_t(i)], pts[size_t(i + 1)]};
                    if (projected) {
                        // Only a segment parallel to the view shows its true length.
                        const double seen =
                            std::hypot(double(s.b.x) - s.a.x, double(s.b.y) - s.a.y);
                        const double real = Length3D(p3[i], p3[i + 1]);
                        // A segment from (0, 0, 0) to (30, 0, 40) seen from above shows 30 of its
                        // 50 units and is dropped. A difference of 1 is allowed because rounding
                        // alone can cause it: 99.4 and 99.6 become 99 and 100.
                        if (std::llabs(int64_t(orvex::RoundHalfUp(seen)) -
                                       orvex::RoundHalfUp(real)) > 1)
                            continue;
                        // Swapped by value: the fields of the packed points take no reference.
                        if (s.b.x < s.a.x) {
                            // Ordering the coordinates lets HoldsSegment recognise a segment met
                            // in both directions: (10, 0)-(0, 0) and (0, 0)-(10, 0) both end as
                            // (0, 0)-(10, 0).
                            const int32_t x = s.a.x;
                            s.a.x = s.b.x;
                            s.b.x = x;
                        }
                        if (s.b.y < s.a.y) {
                            const int32_t y = s.a.y;
                            s.a.y = s.b.y;
                            s.b.y = y;
                        }
                    } else {
                        // A segment standing straight up has no direction in plan, so neither its
                        // angle nor a plan dimension would mean anything.
                        if (s.a.x == s.b.x && s.a.y == s.b.y) continue;
                        if (reference) {
                            // The segment is made to start at the end nearer the reference origin,
                            // so its angle does not depend on the order in which its points were
                            // stored.
                            if (PlanDistance(s.a, reference[0]) > PlanDistance(s.b, reference[0]))
                                std::swap(s.a, s.b);
                            // The counterclockwise turn from the reference direction to the
                            // segment's: a segment a little clockwise of it is a full turn away.
                            const double turn = geom::NormalizeAngle(
                                std::atan2(double(s.b.y) - s.a.y, double(s.b.x) - s.a.x) -
                                referenceAngle);
                            // With the reference along x, a segment from (0, 0) to (1000, 10)
                            // turns about 0.57 degrees and is kept; one to (1000, 20) turns about
                            // 1.15 degrees and is dropped.
                            if (turn > kOneDegree) continue;
                        }
                    }
                    // Counting comes before the duplicate test, so the count can exceed the number
                    // of items added.
                    ++counted;
                    if (segments && !HoldsSegment(segments, s) && !segments->AddItem(&s))
                        return stop();
                }
                continue;
            }
            const bool isHorizontal = t == kTypeCoteHorizontal;
            LIST* list = isHorizontal ? horizontal : vertical;
            for (int i = 0; i < n; ++i) {
                ++counted;
                const POINT3D& p = pts[size_t(i)];
                // In 3D the whole point is stored though z plays no part in the duplicate test, so
                // the height kept is that of the first point met.
                if (list && !HoldsPoint(list, p, projected, isHorizontal) && !list->AddItem(&p))
                    return stop();
            }
        }
    }
    if (count) *count = counted;
    // Success does not mean that a dimension point was found; a count of 0 tells that there was
    // none.
    return 1;
}
