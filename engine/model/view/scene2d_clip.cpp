// Clipping the polygons and polylines of entries by a region: copies into another store's last
// entry (tiles laid over an area, moulding strips) and cuts of an entry in place (a plan symbol
// cut to its object's outline).
#include "engine/geometry/offset.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene2d_clip.h"

#include <cstring>
#include <vector>

namespace {

constexpr int16_t kNoOutline = 0x40;

bool IsSnapKind(uint8_t type) {
    return type == primkind::kRightAnchor || type == primkind::kLeftAnchor ||
           type == primkind::kRightReceiver || type == primkind::kLeftReceiver;
}

// A VLIST of points created here and destroyed on every way out.
struct Rings {
    VLIST v;
    Rings() { v.Create(4, int(sizeof(POINT2D)), 16); }
    ~Rings() { v.Destroy(); }
    Rings(const Rings&) = delete;
    Rings& operator=(const Rings&) = delete;
    int Count() const { return v.clusters.count; }
    const POINT2D* Ring(int k, int32_t* n) const {
        *n = 0;
        return static_cast<const POINT2D*>(v.UseCluster(k, n));
    }
};

// One primitive with its points, copied out of a store so that writing the store cannot move
// them.
struct Piece {
    DRAWPRIM prim;
    std::vector<POINT2D> points;
};

// The primitives [first, first + count) of an entry's layer-0 cluster, with their points; false
// when the entry is not there or the store is out of step.
bool CopyPieces(const SCENE2D& s, int entry, int first, int count, std::vector<Piece>* out) {
    if (entry < 0 || entry >= s.layer0.clusters.count) return false;
    INDEX d{0, 0};
    if (!s.layer0.UseCluster(&d, entry) && d.count > 0) return false;
    if (first < 0) first = 0;
    if (count < 0 || count > d.count - first) count = d.count - first;
    if (count <= 0) return true;
    if (int64_t(d.first) + first + count > s.points0.clusters.count) return false;
    const auto* prims = static_cast<const DRAWPRIM*>(s.layer0.items.UseItems());
    try {
        for (int i = first; i < first + count; ++i) {
            Piece p;
            std::memcpy(static_cast<void*>(&p.prim), prims + d.first + i, sizeof p.prim);
            int32_t n = 0;
            const auto* pts = static_cast<const POINT2D*>(s.points0.UseCluster(d.first + i, &n));
            if (pts && n > 0) p.points.assign(pts, pts + n);
            out->push_back(std::move(p));
        }
    } catch (...) {
        return false;
    }
    return true;
}

// The clipping polygon as rings (outline, then holes); false when memory runs out.
bool SplitRegion(const POINT2D* polygon, int count, Rings* rings) {
    return POINT2D_SplitRings(&rings->v, polygon, count) != 0;
}

// Appends each ring of a result as a copy of the primitive.
bool AddRings(std::vector<Piece>* out, const DRAWPRIM& prim, const Rings& rings) {
    try {
        for (int k = 0; k < rings.Count(); ++k) {
            int32_t n = 0;
            const POINT2D* r = rings.Ring(k, &n);
            if (!r || n <= 0) continue;
            out->push_back(Piece{prim, std::vector<POINT2D>(r, r + n)});
        }
    } catch (...) {
        return false;
    }
    return true;
}

// The first ring of a polygon that lies outside the region: the polygon less the region's
// outline, else the polygon within one of the region's holes. False when memory runs out;
// found false when nothing of it lies outside.
bool FirstRingOutside(const Rings& region, const std::vector<POINT2D>& q, std::vector<POINT2D>* out,
                      bool* found) {
    *found = false;
    int32_t n0 = 0;
    const POINT2D* outline = region.Ring(0, &n0);
    if (!outline || n0 < 3) {
        *out = q;
        *found = true;
        return true;
    }
    for (int k = 0; k < region.Count(); ++k) {
        int32_t nk = 0;
        const POINT2D* ring = region.Ring(k, &nk);
        if (!ring || nk < 3) continue;
        Rings result;
        // The outline takes away, a hole gives back what lies in it.
        const int flags = k == 0 ? kPolySecondMinusFirst : kPolyIntersection;
        if (!POINT2D::Polygon_Boolean(ring, nk, q.data(), int(q.size()), &result.v, flags))
            return false;
        if (result.Count() > 0) {
            int32_t n = 0;
            const POINT2D* r = result.Ring(0, &n);
            if (r && n > 0) {
                try {
                    out->assign(r, r + n);
                } catch (...) {
                    return false;
                }
                *found = true;
                return true;
            }
        }
    }
    return true;
}

} // namespace

namespace orvex {

int ClipEntriesToPolygon(const SCENE2D* store, int entry, int firstPrimitive, int count,
                         SCENE2D* target, int32_t dx, int32_t dy, const POINT2D* polygon,
                         int polygonCount) try {
    if (!target || target->layer0.clusters.count <= 0) return 0;
    std::vector<Piece> pieces;
    if (!CopyPieces(*store, entry, firstPrimitive, count, &pieces)) return 0;
    Rings region;
    const bool clip = polygon && polygonCount >= 3;
    if (clip && !SplitRegion(polygon, polygonCount, &region)) return 0;
    for (Piece& p : pieces) {
        const uint8_t type = p.prim.type;
        if (type != primkind::kPolygon && type != primkind::kPolyline) continue;
        if (!p.points.empty())
            PT211(p.points.data(), int(p.points.size()), p.points.data(), dx, dy);
        // A polyline without outline is neither drawn as an edge nor cut: it goes as it is.
        const bool asItIs = !clip || (type == primkind::kPolyline && (p.prim.flags & kNoOutline));
        if (asItIs) {
            if (!target->AddLastEntryPrimitive(&p.prim, p.points.data(), int(p.points.size())))
                return 0;
            continue;
        }
        if (p.points.empty()) continue;
        Rings result;
        if (!POINT2D_ClipToRegion(&region.v, p.points.data(), int(p.points.size()),
                                  type == primkind::kPolygon, &result.v, 0))
            return 0;
        for (int k = 0; k < result.Count(); ++k) {
            int32_t n = 0;
            const POINT2D* r = result.Ring(k, &n);
            if (!r || n <= 0) continue;
            if (!target->AddLastEntryPrimitive(&p.prim, r, n)) return 0;
        }
    }
    return 1;
} catch (...) {
    // Memory ran out on the way: what was added stays, the build fails.
    return 0;
}

int ClipEntryToPolygon(SCENE2D* store, int entry, const POINT2D* polygon, int count,
                       uint32_t flags) try {
    if (!polygon || count < 3 || entry < 0 || entry >= store->layer0.clusters.count) return 0;
    std::vector<Piece> pieces;
    if (!CopyPieces(*store, entry, 0, -1, &pieces)) return 0;
    if (pieces.empty()) return 1;
    Rings region;
    if (!SplitRegion(polygon, count, &region) || region.Count() <= 0) return 0;
    const bool outside = (flags & kBuild2DKeepOutside) != 0;
    std::vector<Piece> kept;
    try {
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            const uint8_t type = p.prim.type;
            const bool outlined = type == primkind::kPolygon ||
                                  (type == primkind::kPolyline && !(p.prim.flags & kNoOutline));
            if (!outlined) {
                // Snap points and lines without outline stay; what cannot be cut goes.
                if (IsSnapKind(type) || type == primkind::kPolyline) kept.push_back(p);
                continue;
            }
            if (p.points.empty()) continue;
            if (outside) {
                if (type == primkind::kPolyline) continue;
                std::vector<POINT2D> ring;
                bool found = false;
                if (!FirstRingOutside(region, p.points, &ring, &found)) return 0;
                if (found) kept.push_back(Piece{p.prim, std::move(ring)});
                continue;
            }
            Rings result;
            if (!POINT2D_ClipToRegion(&region.v, p.points.data(), int(p.points.size()),
                                      type == primkind::kPolygon, &result.v, 0))
                return 0;
            // The first primitive is the symbol's own outline: nothing of it inside, nothing
            // of the symbol is shown.
            if (i == 0 && result.v.items.count <= 0) {
                kept.clear();
                break;
            }
            if (!AddRings(&kept, p.prim, result)) return 0;
        }
    } catch (...) {
        return 0;
    }
    std::vector<DRAWPRIM> prims;
    std::vector<POINT2D> points;
    std::vector<int32_t> counts;
    try {
        for (const Piece& p : kept) {
            prims.push_back(p.prim);
            counts.push_back(int32_t(p.points.size()));
            points.insert(points.end(), p.points.begin(), p.points.end());
        }
    } catch (...) {
        return 0;
    }
    return store->PutEntryPrimitives(entry, prims.data(), int(prims.size()), points.data(),
                                     counts.data());
} catch (...) {
    // Memory ran out on the way: what was added stays, the build fails.
    return 0;
}

} // namespace orvex
