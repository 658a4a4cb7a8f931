// Reading a store's entries: primitives by type, sync points, vertices near a point, outlines,
// overlaps, extents, contour edges and the box primitive. Entries come from files and from
// catalogue drawings, so a primitive's slot k is read only when its point cluster holds it,
// and an entry or cluster the lists do not hold reads as empty.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/point_list_queries.h"
#include "engine/model/scene/scene2d_read.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kTypePolygon = 0;
constexpr uint8_t kTypePolyline = 1;
constexpr uint8_t kTypeBox = 5;
constexpr uint8_t kNoSnapClass = 253;
constexpr int16_t kNotAnOutline = 0x40;

// One primitive of an entry with its point slots (none when the point list lacks its cluster).
struct PRIMREF {
    const DRAWPRIM* prim = nullptr;
    POINT2D* pts = nullptr;
    int count = 0;
};

// The primitives of cluster `entry` of a layer, read one by one.
class ENTRYPRIMS {
  public:
    ENTRYPRIMS(const VLIST& layer, const VLIST& points, int entry) : points_(points) {
        if (entry < 0 || entry >= layer.clusters.count) return;
        const auto* d = static_cast<const INDEX*>(layer.clusters.UseItem(entry));
        if (!d || d->first < 0 || d->count <= 0 || int64_t(d->first) + d->count > layer.items.count)
            return;
        prims_ = static_cast<const DRAWPRIM*>(layer.items.UseItem(d->first));
        if (!prims_) return;
        first_ = d->first;
        count_ = d->count;
    }
    int Count() const { return count_; }
    PRIMREF At(int k) const {
        PRIMREF r;
        if (k < 0 || k >= count_) return r;
        r.prim = prims_ + k;
        const int index = first_ + k;
        if (index < points_.clusters.count) {
            int32_t n = 0;
            r.pts = static_cast<POINT2D*>(points_.UseCluster(index, &n));
            r.count = r.pts && n > 0 ? n : 0;
            if (!r.count) r.pts = nullptr;
        }
        return r;
    }

  private:
    const VLIST& points_;
    const DRAWPRIM* prims_ = nullptr;
    int first_ = 0;
    int count_ = 0;
};

ENTRYPRIMS Layer0(const SCENE2D& s, int entry) {
    return ENTRYPRIMS(s.layer0, s.points0, entry);
}

bool IsOutline(uint8_t type) {
    return type == kTypePolygon || type == kTypePolyline;
}

bool IsSyncType(int type) {
    return type == kSyncAnchor || type == kSyncAnchorFirst || type == kSyncReceiverEnd1 ||
           type == kSyncReceiverEnd0;
}

uint8_t StateBits(const SCENE2D& s, int entry) {
    const auto* st = static_cast<const ENTRYSTATE*>(s.states.UseItem(entry));
    return st ? st->bits : 0;
}

// Position and angle of a point primitive: its first slot, and its second when it has one.
bool SyncPosition(const PRIMREF& p, POINT2D* position, double* angle) {
    if (p.count < 1) return false;
    if (position) *position = p.pts[0];
    if (angle) *angle = p.count >= 2 ? DRAWPRIM_SlotDouble(p.pts[1]) : 0.0;
    return true;
}

// The first primitive of a type in a layer, with points.
PRIMREF FindPrimitive(const ENTRYPRIMS& prims, int type) {
    for (int k = 0; k < prims.Count(); ++k) {
        const PRIMREF p = prims.At(k);
        if (p.prim->type == type) return p;
    }
    return PRIMREF{};
}

// The direction of the edge arriving at vertex i from the previous vertex, or from the one
// before it when the previous one coincides with the vertex.
double ArrivingAngle(const POINT2D* pts, int n, int i) {
    return vq::ArrivingEdgeAngle(pts, n, i);
}

bool AddSync(LIST* out, int32_t x, int32_t y, double angle, int type, int32_t code, int entry,
             const POINT2D* filter, int filterCount, bool* added) {
    *added = false;
    SYNCPT p;
    p.Init(x, y, angle, char(type), code, entry);
    if (!vq::PassesSyncFilter(p, filter, filterCount)) return true;
    if (!out->AddItem(&p)) return false;
    *added = true;
    return true;
}

void AddToRect(RECT2D* r, int32_t x, int32_t y) {
    r->xmin = std::min(r->xmin, x);
    r->ymin = std::min(r->ymin, y);
    r->xmax = std::max(r->xmax, x);
    r->ymax = std::max(r->ymax, y);
}

// The entry's first primitive when it is a polygon of 3 points or more, in an entry not hidden.
bool OverlapPolygon(const SCENE2D& s, int entry, PRIMREF* out) {
    if (StateBits(s, entry) & kEntryHidden) return false;
    const ENTRYPRIMS prims = Layer0(s, entry);
    if (prims.Count() <= 0) return false;
    const PRIMREF p = prims.At(0);
    if (p.prim->type != kTypePolygon || p.count < 3) return false;
    *out = p;
    return true;
}

} // namespace

int SCENE2D::FindEntryPrimitive(int entry, int type) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    for (int k = 0; k < prims.Count(); ++k)
        if (prims.At(k).prim->type == type) return k;
    return -1;
}

POINT2D* SCENE2D::FindEntryPrimitivePoints(int entry, int type, int* count) const {
    const PRIMREF p = FindPrimitive(Layer0(*this, entry), type);
    if (count) *count = p.count;
    return p.pts;
}

POINT2D* SCENE2D::FindEntryLayer1PrimitivePoints(int entry, int type, int* count) const {
    const PRIMREF p = FindPrimitive(ENTRYPRIMS(layer1, points1, entry), type);
    if (count) *count = p.count;
    return p.pts;
}

int SCENE2D::GetEntryAnchorPos(int entry, POINT2D* position, double* angle) const {
    return GetEntrySyncPointPos(entry, kSyncAnchorFirst, position, angle);
}

int SCENE2D::GetEntrySyncPointPos(int entry, int type, POINT2D* position, double* angle) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    for (int k = 0; k < prims.Count(); ++k) {
        const PRIMREF p = prims.At(k);
        // A point primitive without its position slot places nothing.
        if (p.prim->type == type && SyncPosition(p, position, angle)) return 1;
    }
    return 0;
}

int SCENE2D::EntryHasAnchor(int entry) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    for (int k = 0; k < prims.Count(); ++k) {
        const DRAWPRIM& d = *prims.At(k).prim;
        if ((d.type == kSyncAnchorFirst || d.type == kSyncAnchor) && d.colourClass != kNoSnapClass)
            return 1;
    }
    return 0;
}

int SCENE2D::GetEntrySyncPoints(int entry, int type, int mode, const POINT2D* filter,
                                int filterCount, LIST* out) const {
    if (!out || out->itemSize != int(sizeof(SYNCPT))) return 0;
    const ENTRYPRIMS prims = Layer0(*this, entry);
    bool added = false;
    if (mode == 2) {
        const PRIMREF polygon = FindPrimitive(prims, kTypePolygon);
        const int n = polygon.count;
        if (n < 2) return 1;
        // Both ends of every edge, the closing edge first.
        for (int i = 0; i < n; ++i) {
            const POINT2D& s = polygon.pts[(i + n - 1) % n];
            const POINT2D& e = polygon.pts[i];
            if (s.x == e.x && s.y == e.y) continue;
            const double t = s.GetAngleTo(&e);
            const struct {
                const POINT2D* at;
                int type;
                double angle;
            } ends[8] = {{&s, kSyncAnchor, t},
                         {&s, kSyncReceiverEnd0, t},
                         {&s, kSyncReceiverEnd1, t + geom::kPi},
                         {&s, kSyncReceiverEnd0, t + geom::kPi},
                         {&e, kSyncAnchorFirst, t + geom::kPi},
                         {&e, kSyncReceiverEnd1, t + geom::kPi},
                         {&e, kSyncReceiverEnd0, t},
                         {&e, kSyncReceiverEnd1, t}};
            for (const auto& k : ends) {
                if (type != kSyncAllTypes && type != k.type) continue;
                if (!AddSync(out, k.at->x, k.at->y, k.angle, k.type, -1, entry, filter, filterCount,
                             &added))
                    return 0;
            }
        }
        return 1;
    }
    for (int k = 0; k < prims.Count(); ++k) {
        const PRIMREF p = prims.At(k);
        const int t = p.prim->type;
        if (type == kSyncAllTypes ? !IsSyncType(t) : t != type) continue;
        POINT2D at;
        double angle = 0;
        if (!SyncPosition(p, &at, &angle)) continue;
        if (!AddSync(out, at.x, at.y, angle, t, p.prim->value, entry, filter, filterCount, &added))
            return 0;
        if (added && mode == 1) break;
    }
    return 1;
}

int SCENE2D::GetEntryVertexNearPoint(int entry, const POINT2D* point, POINT2D* best, double* angle,
                                     int tolerance) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    if (!point || !best || prims.Count() <= 0) return 0;
    const PRIMREF p = prims.At(0);
    if (p.count <= 2) return 0;
    const int i = POINT2D::Polygon_GetVertexNearPoint(p.pts, p.count, point, best, tolerance);
    if (i < 0) return 0;
    if (angle) *angle = ArrivingAngle(p.pts, p.count, i);
    return 1;
}

int SCENE2D::GetEntryOutlinePointNear(int entry, const POINT2D* point, POINT2D* best, double* angle,
                                      int tolerance) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    if (!point || !best || prims.Count() <= 0) return 0;
    const PRIMREF first = prims.At(0);
    // On the first outline there is no vertex to snap to: the outline itself is the answer.
    if (IsOutline(first.prim->type) && first.count >= 3 &&
        PT221(point, first.pts, first.count, tolerance != 0) == 0)
        return 0;
    int found = 0;
    for (int k = 0; k < prims.Count(); ++k) {
        const PRIMREF p = prims.At(k);
        if (!IsOutline(p.prim->type)) continue;
        for (int i = 0; i < p.count; ++i) {
            if (!PT26(&p.pts[i], point, tolerance)) continue;
            if (p.pts[i].GetDistanceTo(point) > best->GetDistanceTo(point)) continue;
            *best = p.pts[i];
            if (angle) *angle = ArrivingAngle(p.pts, p.count, i);
            found = 1;
        }
    }
    return found;
}

int SCENE2D::GetEntryNearestVertex(int entry, const POINT2D* point, POINT2D* out) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    if (!point || !out || prims.Count() <= 0) return 0;
    const PRIMREF p = prims.At(0);
    // A first primitive without points has no vertex: nothing is written.
    return vq::NearestVertex(p.pts, p.count, point, out) >= 0;
}

int SCENE2D::GetEntriesMarkRect2D(int rank, int n, RECT2D* out) const {
    if (!out || rank < 0 || n <= 0 || int64_t(rank) + n > layer2.clusters.count) return 0;
    *out = RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const auto* prims = static_cast<const DRAWPRIM*>(layer2.items.UseItems());
    const int count = std::min(int(layer2.items.count), int(points2.clusters.count));
    int found = 0;
    for (int i = 0; prims && i < count; ++i) {
        // A shadow keeps the rank of the entry that casts it in its pen colour.
        const int64_t caster = int32_t(prims[i].pen.color);
        if (caster < rank || caster >= int64_t(rank) + n) continue;
        int32_t m = 0;
        const auto* pts = static_cast<const POINT2D*>(points2.UseCluster(i, &m));
        if (!pts || m <= 0) continue;
        for (int k = 0; k < m; ++k)
            AddToRect(out, pts[k].x, pts[k].y);
        found = 1;
    }
    return found;
}

namespace {

// The outline primitives of n entries from rank, the first m of each (two points or more) handed
// to take; false as soon as take is.
template <class Take> bool ForEachOutline(const SCENE2D& s, int rank, int n, int m, Take take) {
    const int64_t end = std::min<int64_t>(int64_t(rank) + std::max(n, 0),
                                          std::min(s.GetEntryNb(), int(s.layer0.clusters.count)));
    for (int64_t e = std::max(rank, 0); e < end; ++e) {
        if (StateBits(s, int(e)) & kEntryHidden) continue;
        const ENTRYPRIMS prims = Layer0(s, int(e));
        int taken = 0;
        for (int k = 0; k < prims.Count() && taken < m; ++k) {
            const PRIMREF p = prims.At(k);
            const DRAWPRIM& d = *p.prim;
            if (!IsOutline(d.type) || (d.colourClass >= 35 && d.colourClass <= 42)) continue;
            if (d.type == kTypePolyline && (d.flags & kNotAnOutline)) continue;
            ++taken;
            if (p.count < 2) continue;
            if (!take(p, d)) return false;
        }
    }
    return true;
}

} // namespace

int SCENE2D::GetEntriesOutlines(int rank, int n, int m, LIST* segments) const {
    if (!segments || segments->itemSize != int(sizeof(SEGMENT2D))) return -1;
    const int before = segments->count;
    if (!ForEachOutline(*this, rank, n, m, [&](const PRIMREF& p, const DRAWPRIM& d) {
            return POINT2D_AddEdgesToSegmentList(segments, p.pts, p.count,
                                                 d.type == kTypePolygon) != 0;
        }))
        return -1;
    return segments->count - before;
}

int SCENE2D_GetEntriesOutlineBounds(const SCENE2D* store, int rank, int n, int m, RECT2D* out) {
    if (!store || !out) return 0;
    bool found = false;
    ForEachOutline(*store, rank, n, m, [&](const PRIMREF& p, const DRAWPRIM&) {
        for (int k = 0; k < p.count; ++k) {
            const POINT2D q = p.pts[k];
            if (!found) *out = RECT2D{q.x, q.y, q.x, q.y};
            found = true;
            out->xmin = std::min(out->xmin, q.x);
            out->ymin = std::min(out->ymin, q.y);
            out->xmax = std::max(out->xmax, q.x);
            out->ymax = std::max(out->ymax, q.y);
        }
        return true;
    });
    return found ? 1 : 0;
}

int SCENE2D::DoEntriesOverlap(int rank, int n, int otherRank, int otherN) const {
    const int entries = std::min(GetEntryNb(), int(layer0.clusters.count));
    const int64_t end = std::min<int64_t>(int64_t(rank) + std::max(n, 0), entries);
    const int64_t otherEnd = std::min<int64_t>(int64_t(otherRank) + std::max(otherN, 0), entries);
    for (int64_t a = std::max(rank, 0); a < end; ++a) {
        PRIMREF pa;
        if (!OverlapPolygon(*this, int(a), &pa)) continue;
        for (int64_t b = std::max(otherRank, 0); b < otherEnd; ++b) {
            PRIMREF pb;
            if (!OverlapPolygon(*this, int(b), &pb)) continue;
            if (POINT2D::Polygon_Interference(pa.pts, pa.count, pb.pts, pb.count, 1)) return 1;
        }
    }
    return 0;
}

int SCENE2D::DoEntries3DOverlap(int a, int b) const {
    int32_t fa = 0, na = 0, fb = 0, nb = 0;
    if (a < 0 || b < 0 || a >= GetEntry3DNb() || b >= GetEntry3DNb()) return 0;
    if (!GetEntry3DSpan(a, 1, &fa, &na) || !GetEntry3DSpan(b, 1, &fb, &nb)) return 0;
    return DoEntriesOverlap(fa, na, fb, nb);
}

int SCENE2D::GetEntryAxisExtent(int entry, int k, POINT2D* start, POINT2D* end) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    if (prims.Count() <= 0) return 0;
    const PRIMREF p = prims.At(0);
    POINT3D s{}, e{};
    if (!vq::AxisExtent(p.pts, p.count, k, &s, &e)) return 0;
    if (start) *start = POINT2D{s.x, s.y};
    if (end) *end = POINT2D{e.x, e.y};
    return 1;
}

int SCENE2D::GetEntryCodeSegments(int entry, int code, int32_t value, LIST* edges) const {
    if (!edges || edges->itemSize != int(sizeof(CONTOUREDGE))) return 0;
    const int wanted = 35 + code;
    const ENTRYPRIMS prims = Layer0(*this, entry);
    for (int k = 0; k < prims.Count(); ++k) {
        const PRIMREF p = prims.At(k);
        if (p.prim->type != kTypePolyline || p.prim->colourClass != wanted) continue;
        if (!vq::AddContourEdges(edges, p.pts, p.count, value, p.prim->brush.GetKindCode(), entry,
                                 vq::ContourFlagsOfPenStyle(p.prim->pen.style)))
            return 0;
    }
    return 1;
}

int SCENE2D::GetWallEntrySegments(int entry, LIST* edges) const {
    const ENTRYPRIMS prims = Layer0(*this, entry);
    if (!edges || prims.Count() <= 0) return 0;
    const PRIMREF p = prims.At(0);
    // The outline of a wall has its eight corners; a shorter one is not a wall's.
    return vq::AddWallContourEdges(edges, p.pts, p.count, entry);
}

int SCENE2D::GetEntryBoxPrimitive(int entry, POINT3D* position, POINT3D* size, int32_t* angleLow,
                                  int32_t* angleHigh, const uint8_t** extraRun, int32_t* extra,
                                  int16_t* mode) const {
    const PRIMREF p = FindPrimitive(Layer0(*this, entry), kTypeBox);
    // Position, size, angle and mode word: four slots at least.
    if (!p.prim || p.count < 4) return 0;
    if (position) *position = POINT3D{p.pts[0].x, p.pts[0].y, 0, 0};
    if (size) *size = POINT3D{p.pts[1].x, p.pts[1].y, 0, 0};
    if (angleLow) *angleLow = p.pts[2].x;
    if (angleHigh) *angleHigh = p.pts[2].y;
    if (mode) std::memcpy(mode, reinterpret_cast<const uint8_t*>(&p.pts[3]) + 4, sizeof *mode);
    const bool hasExtra = p.count >= 5;
    if (extra) *extra = hasExtra ? p.pts[4].x : 0;
    if (extraRun) *extraRun = hasExtra ? reinterpret_cast<const uint8_t*>(&p.pts[4]) + 4 : nullptr;
    return 1;
}

int SCENE2D::AreEntriesEqual(int a, int b) const {
    if (a < 0 || b < 0 || a >= layer0.clusters.count || b >= layer0.clusters.count) return 0;
    for (int layer = 0; layer < 2; ++layer) {
        const VLIST& prims = layer == 0 ? layer0 : layer1;
        const VLIST& points = layer == 0 ? points0 : points1;
        const ENTRYPRIMS pa(prims, points, a), pb(prims, points, b);
        if (pa.Count() != pb.Count()) return 0;
        for (int k = 0; k < pa.Count(); ++k) {
            const PRIMREF x = pa.At(k), y = pb.At(k);
            const DRAWPRIM &dx = *x.prim, &dy = *y.prim;
            if (dx.type != dy.type || dx.colourClass != dy.colourClass || dx.value != dy.value ||
                dx.flags != dy.flags || dx.intensity != dy.intensity ||
                std::memcmp(dx.penBase, dy.penBase, sizeof dx.penBase) != 0 ||
                std::memcmp(dx.brushBase, dy.brushBase, sizeof dx.brushBase) != 0 ||
                x.count != y.count)
                return 0;
            // Plan points differ with every placement; the decor drawing's do not.
            if (layer == 1 && x.count > 0 &&
                std::memcmp(x.pts, y.pts, sizeof(POINT2D) * size_t(x.count)) != 0)
                return 0;
        }
    }
    return 1;
}
