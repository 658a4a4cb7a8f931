// Pointing at drawing entries: whether a view point falls in an entry's outline, near its
// border, and whether an entry lies in a rectangle; for the plan store's entries and for the
// parts of the 3D store's entries.
#include "engine/base/vlist.h"
#include "engine/geometry/polyrel.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_read.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kEntryHoldsNothing =
    kEntryLayerHidden | kEntryNotShown | kEntryDeleted | kEntryHidden;
constexpr uint8_t kTypePolygon = 0;
constexpr uint8_t kTypePolyline = 1;

struct EntryRing {
    const POINT2D* points = nullptr;
    int32_t count = 0;
    bool closed = false;
};

// The first primitive of the entry when it is a polygon or a polyline of at least one point.
bool EntryOutline(const SCENE2D& s, int rank, EntryRing* out) {
    if (rank < 0 || rank >= s.GetEntryNb() || rank >= s.layer0.clusters.count) return false;
    const auto* state = static_cast<const ENTRYSTATE*>(s.states.UseItem(rank));
    if (!state || (state->bits & kEntryHoldsNothing)) return false;
    const auto* entries = static_cast<const INDEX*>(s.layer0.clusters.UseItems());
    if (!entries || entries[rank].count <= 0) return false;
    const int32_t first = entries[rank].first;
    const auto* prim = static_cast<const DRAWPRIM*>(s.layer0.items.UseItem(first));
    if (!prim || (prim->type != kTypePolygon && prim->type != kTypePolyline)) return false;
    if (first < 0 || first >= s.points0.clusters.count) return false;
    int32_t n = 0;
    const auto* pts = static_cast<const POINT2D*>(s.points0.UseCluster(first, &n));
    if (!pts || n <= 0) return false;
    out->points = pts;
    out->count = n;
    out->closed = prim->type == kTypePolygon;
    return true;
}

double Cross(const POINT2D& a, const POINT2D& b, const POINT2D& p) {
    return (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
}

bool OnSegment(const POINT2D& a, const POINT2D& b, const POINT2D& p) {
    if (Cross(a, b, p) != 0) return false;
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

double SegmentDistance(const POINT2D& a, const POINT2D& b, const POINT2D& p) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

int EdgeCount(const EntryRing& o) {
    return o.closed ? int(o.count) : int(o.count) - 1;
}

bool OnOutline(const EntryRing& o, const POINT2D& p) {
    if (o.count == 1) return o.points[0].x == p.x && o.points[0].y == p.y;
    for (int i = 0; i < EdgeCount(o); ++i)
        if (OnSegment(o.points[i], o.points[(i + 1) % o.count], p)) return true;
    return false;
}

// Strictly inside a closed outline (even-odd rule); a polyline has no inside.
bool StrictlyInside(const EntryRing& o, const POINT2D& p) {
    return o.closed && o.count >= 3 && !OnOutline(o, p) &&
           geom::RingHolds(o.points, int(o.count), p.x, p.y);
}

double DistanceToOutline(const EntryRing& o, const POINT2D& p) {
    if (o.count == 1) return std::hypot(double(o.points[0].x) - p.x, double(o.points[0].y) - p.y);
    double best = HUGE_VAL;
    for (int i = 0; i < EdgeCount(o); ++i)
        best = std::min(best, SegmentDistance(o.points[i], o.points[(i + 1) % o.count], p));
    return best;
}

// Whether the outline face of a store entry (its first primitive) has projected points.
bool OutlineHasPoints(const SCENE2D& s, int entry) {
    if (entry < 0 || entry >= s.layer0.clusters.count) return false;
    const INDEX c = static_cast<const INDEX*>(s.layer0.clusters.UseItems())[entry];
    if (c.count <= 0 || c.first >= s.points0.clusters.count) return false;
    int32_t n = 0;
    return s.points0.UseCluster(c.first, &n) && n > 0;
}

// The store entries that the parts of a 3D entry occupy.
bool PartSpan(const SCENE2D& s, int rank, int32_t* first, int32_t* total) {
    if (rank < 0 || rank >= s.GetEntry3DNb()) return false;
    if (!s.GetEntry3DSpan(rank, 1, first, total) || *total <= 0) return false;
    return *first >= 0 && *first + *total <= s.GetEntryNb();
}

// 1 when test holds for one of the entries of the 3D part of rank, the last drawn looked at
// first; 0 otherwise or when rank has no part.
template <class Test> int AnyPartEntry(const SCENE2D& s, int rank, Test test) {
    int32_t first = 0, total = 0;
    if (!PartSpan(s, rank, &first, &total)) return 0;
    for (int32_t e = first + total - 1; e >= first; --e)
        if (test(e)) return 1;
    return 0;
}

} // namespace

int SCENE2D::IsPoint2DInEntry(int rank, const POINT2D* point, int onEdge) const {
    EntryRing o;
    if (!point || !EntryOutline(*this, rank, &o)) return 0;
    if (StrictlyInside(o, *point)) return 1;
    return onEdge && OnOutline(o, *point) ? 1 : 0;
}

int SCENE2D_GetEntryPickBounds(const SCENE2D* store, int rank, RECT2D* out) {
    EntryRing o;
    if (!store || !out || !EntryOutline(*store, rank, &o) || !o.closed || o.count < 3) return 0;
    *out = RECT2D{o.points[0].x, o.points[0].y, o.points[0].x, o.points[0].y};
    for (int i = 1; i < int(o.count); ++i) {
        out->xmin = std::min(out->xmin, o.points[i].x);
        out->ymin = std::min(out->ymin, o.points[i].y);
        out->xmax = std::max(out->xmax, o.points[i].x);
        out->ymax = std::max(out->ymax, o.points[i].y);
    }
    return 1;
}

int SCENE2D::IsEntryPointed(int rank, const POINT2D* point, int tolerance) const {
    EntryRing o;
    if (!point || !EntryOutline(*this, rank, &o)) return 0;
    const bool on = OnOutline(o, *point);
    if (!on && !StrictlyInside(o, *point)) {
        // A polyline has no inside: near it within the tolerance is on it.
        if (o.closed || tolerance <= 0) return 0;
    }
    if (tolerance <= 0) return 1;
    return DistanceToOutline(o, *point) <= double(tolerance) ? 1 : 0;
}

int SCENE2D::IsEntryInRect2D(int rank, const RECT2D* rect) const {
    EntryRing o;
    if (!rect || !EntryOutline(*this, rank, &o)) return 0;
    for (int i = 0; i < int(o.count); ++i) {
        const POINT2D& p = o.points[i];
        if (p.x < rect->xmin || p.x > rect->xmax || p.y < rect->ymin || p.y > rect->ymax) return 0;
    }
    return 1;
}

int SCENE2D::AddEntryVerticesUnic(int entry, LIST* points, int dx, int dy) const {
    if (!points || entry < 0 || entry >= GetEntryNb() || entry >= layer0.clusters.count) return 1;
    const auto* state = static_cast<const ENTRYSTATE*>(states.UseItem(entry));
    if (!state || (state->bits & kEntryNotDrawn)) return 1;
    const INDEX c = static_cast<const INDEX*>(layer0.clusters.UseItems())[entry];
    if (c.count <= 0 || c.first >= points0.clusters.count) return 1;
    int32_t n = 0;
    const auto* pts = static_cast<const POINT2D*>(points0.UseCluster(c.first, &n));
    for (int i = 0; pts && i < n; ++i) {
        const POINT2D p = pts[i];
        bool near = false;
        for (int j = points->count - 1; j >= 0 && !near; --j) {
            POINT2D q;
            std::memcpy(&q, points->UseItem(j), sizeof q);
            near = std::llabs(int64_t(q.x) - p.x) <= dx && std::llabs(int64_t(q.y) - p.y) <= dy;
        }
        if (!near && !points->AddItem(&p)) return 0;
        // The list may have moved: the store's points did not.
    }
    return 1;
}

int SCENE2D::AddEntry3DVerticesUnic(int rank, LIST* points, int dx, int dy) {
    if (flags & kStoreProjectionOld) Observe(0, nullptr);
    int32_t first = 0, total = 0;
    if (!points || !PartSpan(*this, rank, &first, &total)) return 1;
    for (int32_t e = first; e < first + total; ++e)
        if (!AddEntryVerticesUnic(e, points, dx, dy)) return 0;
    return 1;
}

int SCENE2D::IsEntry3DPointed(int rank, const POINT2D* point, int tolerance) {
    if (!point) return 0;
    if (flags & kStoreProjectionOld) Observe(0, nullptr);
    return AnyPartEntry(*this, rank,
                        [&](int32_t e) { return IsEntryPointed(e, point, tolerance); });
}

int SCENE2D::IsPoint2DInEntry3D(int rank, const POINT2D* point, int onEdge) const {
    if (!point || (flags & kStoreProjectionOld)) return 0;
    return AnyPartEntry(*this, rank, [&](int32_t e) { return IsPoint2DInEntry(e, point, onEdge); });
}

int SCENE2D::IsEntry3DInRect2D(int rank, const RECT2D* rect) const {
    int32_t first = 0, total = 0;
    if (!rect || (flags & kStoreProjectionOld) || !PartSpan(*this, rank, &first, &total)) return 0;
    int drawn = 0;
    for (int32_t e = first; e < first + total; ++e) {
        // Only drawn parts count: a part outside the view or hidden keeps points that
        // nobody sees (those of a part outside the clipping are not even projected).
        const auto* state = static_cast<const ENTRYSTATE*>(states.UseItem(e));
        if (!OutlineHasPoints(*this, e) || !state || (state->bits & kEntryNotDrawn)) continue;
        if (!IsEntryInRect2D(e, rect)) return 0;
        ++drawn;
    }
    return drawn > 0 ? 1 : 0;
}

namespace {

// The item a pointed part gives: its index, or without the index mode its component link;
// false when it has no link.
bool PointedItem(const SCENE2D& s, int32_t e, int indexMode, int32_t* item) {
    *item = e;
    if (indexMode) return true;
    const auto* part = static_cast<const ENTRY3DPART*>(s.parts.items.UseItem(e));
    if (!part || part->link == -1) return false;
    *item = part->link;
    return true;
}

} // namespace

int SCENE2D::ListPointedParts(int rank, const POINT2D* point, LIST* out, int indexMode) const {
    if (!point || !out || (flags & kStoreProjectionOld)) return 1;
    int32_t first = 0, total = 0;
    if (!PartSpan(*this, rank, &first, &total)) return 1;
    for (int32_t e = first + total - 1; e >= first; --e) {
        int32_t item;
        if (IsEntryPointed(e, point, 0) && PointedItem(*this, e, indexMode, &item) &&
            !out->AddItem(&item))
            return 0;
    }
    return 1;
}

int SCENE2D::GetNextPointedEntry(int rank, const POINT2D* point, int previous, int indexMode,
                                 int byDrawOrder) const {
    if (!point || (flags & kStoreProjectionOld)) return -1;
    int32_t first = 0, total = 0;
    if (!PartSpan(*this, rank, &first, &total)) return -1;
    // The pointed parts with the item each gives (its index or its component link).
    std::vector<int32_t> items, partsOf;
    for (int32_t e = first + total - 1; e >= first; --e) {
        int32_t item;
        if (!IsEntryPointed(e, point, 0) || !PointedItem(*this, e, indexMode, &item)) continue;
        items.push_back(item);
        partsOf.push_back(e);
    }
    if (items.empty()) return -1;
    const int m = int(items.size());
    if (byDrawOrder) {
        auto position = [&](int32_t part) {
            for (int i = drawOrder.count - 1; i >= 0; --i) {
                int32_t v;
                std::memcpy(&v, drawOrder.UseItem(i), sizeof v);
                if (v == part) return i;
            }
            return -1;
        };
        int limit = -1;
        for (int i = 0; i < m && limit < 0; ++i)
            if (items[i] == previous) limit = position(partsOf[i]);
        for (int pass = 0; pass < 2; ++pass) {
            int best = -1, bestAt = -1;
            for (int i = 0; i < m; ++i) {
                const int at = position(partsOf[i]);
                if (at < 0 || (limit >= 0 && at >= limit)) continue;
                if (at > bestAt) bestAt = at, best = i;
            }
            if (best >= 0) return items[best];
            if (limit < 0) break;
            limit = -1; // from the top again, as if nothing had been picked before
        }
        return -1;
    }
    for (int i = 0; i < m; ++i)
        if (items[i] == previous) return i + 1 < m ? items[i + 1] : items[0];
    return items[0];
}
