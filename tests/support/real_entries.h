// Real drawing entries for objects of a scene, written into its stores the way the builders
// write them, for scene tests that need an object to have a shape the views can read without
// going through a catalogue drawing:
// - plan entry: the outline polygon (type 0) of the object's footprint, its sync points as
//   point primitives (position in the first slot, angle as a double in the second, code in
//   the primitive's value) and, on request, contour polylines of colour class 35 + code;
// - 3D entry: the six faces of the box the footprint spans from the object's bottom to its
//   top, each a part with its face polygon and normal, plus on request a dimension segment
//   primitive; put at the object's rank the way the builders put a finished entry.
//
// The footprint is the object's own (put position, along its angle by the width, then by the
// depth); a box's anchors sit at its first two corners (type 30 at the first, 10 at the
// second), a wall's receivers (32 at its start, 31 at its end), all at the object's angle.
#pragma once

#include "engine/geometry/geomath.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/scene/view_queries.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace realentries {

// One sync point to write: position, angle, type (10, 30, 31, 32) and code.
struct SyncPoint {
    int32_t x = 0;
    int32_t y = 0;
    double angle = 0;
    char type = kSyncAnchorFirst;
    int16_t code = 0;
};

// One contour polyline to write: its code (colour class 35 + code), points, pen style (0
// solid, 1 dashed, 3 dash-dot) and brush (style and colour, which give its kind code).
struct ContourLine {
    int code = 0;
    std::vector<POINT2D> points;
    int penStyle = 0;
    int brushStyle = BS_HOLLOW;
    uint32_t brushColour = 0;
};

// What a box's plan entry holds beside its outline.
struct PlanOptions {
    bool syncPoints = true;  // the two corner sync points
    int16_t syncCode = 0;    // their code
    std::vector<int> codes;  // a closed contour polyline of the footprint for each code
    int contourPenStyle = 0; // pen style of those polylines
};

// What a box's 3D entry holds beside its six faces.
struct Options3D {
    bool frontSegment = false; // a dimension segment along the front edge at the altitude
};

// The object's footprint: four corners, empty when it has no width or no depth.
inline std::vector<POINT2D> Footprint(const OBJECT* object) {
    if (!object || object->size.x == 0 || object->size.y == 0) return {};
    // The footprint caches the drawing point in the record: a copy leaves the scene as it is.
    OBJECT copy;
    std::memcpy(static_cast<void*>(&copy), object, sizeof copy);
    std::vector<POINT2D> out(4);
    copy.GetFootprint2D(out.data());
    return out;
}

// The sync points a box (or a wall) has at its first two corners.
inline std::vector<SyncPoint> CornerSyncPoints(const OBJECT* object, int16_t code = 0) {
    const std::vector<POINT2D> c = Footprint(object);
    if (c.empty()) return {};
    const bool wall = object->kind == OBJTYPE_WALL;
    const double angle = geom::NormalizeAngle(object->angle);
    return {SyncPoint{c[0].x, c[0].y, angle, wall ? kSyncReceiverEnd0 : kSyncAnchorFirst, code},
            SyncPoint{c[1].x, c[1].y, angle, wall ? kSyncReceiverEnd1 : kSyncAnchor, code}};
}

// Plan primitives as the builders write them.
inline DRAWPRIM OutlinePrimitive(uint8_t type = primkind::kPolygon) {
    DRAWPRIM d;
    d.Init(type);
    return d;
}

inline DRAWPRIM SyncPrimitive(const SyncPoint& p) {
    DRAWPRIM d;
    d.Init(uint8_t(p.type));
    d.value = p.code;
    return d;
}

inline DRAWPRIM ContourPrimitive(const ContourLine& line) {
    DRAWPRIM d;
    d.Init(primkind::kPolyline);
    d.colourClass = uint8_t(35 + line.code);
    d.baseClass = d.colourClass;
    d.SetPenAndBrush(line.penStyle, 0, line.brushStyle, line.brushColour);
    return d;
}

// Plan entry `entry` of the store becomes exactly: the outline (a closed polygon, first
// point not repeated; none when empty), the sync points, then the contour polylines. Entries
// up to it are made when the store has fewer. 1, or 0 when the store refuses.
inline int PutPlanEntry(SCENE2D& store, int entry, const std::vector<POINT2D>& outline,
                        const std::vector<SyncPoint>& sync = {},
                        const std::vector<ContourLine>& contours = {}) {
    while (store.GetEntryNb() <= entry)
        if (!store.NewEntry()) return 0;
    std::vector<DRAWPRIM> prims;
    std::vector<POINT2D> points;
    std::vector<int32_t> counts;
    if (!outline.empty()) {
        prims.push_back(OutlinePrimitive(primkind::kPolygon));
        points.insert(points.end(), outline.begin(), outline.end());
        counts.push_back(int32_t(outline.size()));
    }
    for (const SyncPoint& p : sync) {
        prims.push_back(SyncPrimitive(p));
        points.push_back(POINT2D{p.x, p.y});
        points.push_back(DRAWPRIM_DoubleSlot(p.angle));
        counts.push_back(2);
    }
    for (const ContourLine& c : contours) {
        prims.push_back(ContourPrimitive(c));
        points.insert(points.end(), c.points.begin(), c.points.end());
        counts.push_back(int32_t(c.points.size()));
    }
    if (prims.empty()) return store.ClearEntries(entry, 1);
    return store.PutEntryPrimitives(entry, prims.data(), int(prims.size()), points.data(),
                                    counts.data());
}

// The sync points of plan entry `entry` replaced by these, its other primitives kept in their
// order (the sync points follow them), as a drawing with those points would give them. 1, or
// 0 when the entry is not there or the store refuses.
inline int ReplaceSyncPoints(SCENE2D& store, int entry, const std::vector<SyncPoint>& sync) {
    if (entry < 0 || entry >= store.GetEntryNb() || entry >= store.layer0.clusters.count) return 0;
    std::vector<DRAWPRIM> prims;
    std::vector<POINT2D> points;
    std::vector<int32_t> counts;
    const auto* d = static_cast<const INDEX*>(store.layer0.clusters.UseItem(entry));
    for (int k = 0; d && k < d->count; ++k) {
        DRAWPRIM p;
        std::memcpy(&p, store.layer0.items.UseItem(d->first + k), sizeof p);
        if (p.type == kSyncAnchor || p.type == kSyncAnchorFirst || p.type == kSyncReceiverEnd0 ||
            p.type == kSyncReceiverEnd1)
            continue;
        int32_t n = 0;
        const auto* pts =
            d->first + k < store.points0.clusters.count
                ? static_cast<const POINT2D*>(store.points0.UseCluster(d->first + k, &n))
                : nullptr;
        if (!pts) n = 0;
        prims.push_back(p);
        points.insert(points.end(), pts, pts + n);
        counts.push_back(n);
    }
    for (const SyncPoint& p : sync) {
        prims.push_back(SyncPrimitive(p));
        points.push_back(POINT2D{p.x, p.y});
        points.push_back(DRAWPRIM_DoubleSlot(p.angle));
        counts.push_back(2);
    }
    if (prims.empty()) return store.ClearEntries(entry, 1);
    return store.PutEntryPrimitives(entry, prims.data(), int(prims.size()),
                                    points.empty() ? nullptr : points.data(), counts.data());
}

// The object's footprint as a closed contour polyline for each code (solid pen, hollow
// brush: anchor edges of kind 0), as a drawing that traces its outline for the contours gives.
inline std::vector<ContourLine> FootprintContours(const OBJECT* object,
                                                  const std::vector<int>& codes, int penStyle = 0) {
    std::vector<POINT2D> ring = Footprint(object);
    if (ring.empty()) return {};
    ring.push_back(ring.front());
    std::vector<ContourLine> out;
    for (const int code : codes)
        out.push_back(ContourLine{code, ring, penStyle});
    return out;
}

// Appends contour polylines to plan entry `entry`, after what its drawing gave it. 1, or 0
// when the store refuses.
inline int AddContourLines(SCENE2D& store, int entry, const std::vector<ContourLine>& lines) {
    if (entry < 0 || entry >= store.GetEntryNb()) return 0;
    for (const ContourLine& c : lines)
        if (!store.AddEntryPrimitive(entry, ContourPrimitive(c), c.points.data(),
                                     int(c.points.size())))
            return 0;
    return 1;
}

// The object's plan entry (at its rank in the plan store) made its box's: footprint
// outline, corner sync points, contour polylines of the footprint for the codes asked. An
// object without footprint gets an empty entry.
inline int PutBoxPlanEntry(SCENE* s, int rank, const PlanOptions& options = {}) {
    const OBJECT* object = s->UseObject(rank);
    const std::vector<POINT2D> outline = Footprint(object);
    std::vector<SyncPoint> sync;
    std::vector<ContourLine> contours;
    if (!outline.empty()) {
        if (options.syncPoints) sync = CornerSyncPoints(object, options.syncCode);
        contours = FootprintContours(object, options.codes, options.contourPenStyle);
    }
    return PutPlanEntry(s->store2D, rank, outline, sync, contours);
}

// The normal the views expect of a face: its corner normal, made unit length.
inline POINT3DD FaceNormal(const std::vector<POINT3D>& pts) {
    POINT3DD n{1, 0, 0};
    if (pts.size() >= 3) POINT3D::Polygon_GetCornerNormal(pts.data(), int(pts.size()), 0, &n);
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 0) n = POINT3DD{n.x / l, n.y / l, n.z / l};
    return n;
}

// A face polygon (type 0) filled with a colour, colour class 3.
inline DRAWPRIM FacePrimitive(COLORREF colour) {
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    d.colourClass = 3;
    d.baseClass = 3;
    d.SetPenAndBrush(0, 0, 0, colour);
    return d;
}

// The six faces of the prism that the plan ring (four corners, counter-clockwise) spans from
// bottom to top, wound so that their normals point into it: bottom, top, then the sides from
// the one on the ring's first edge (for a footprint: its front).
inline std::vector<std::vector<POINT3D>> PrismFaces(const std::vector<POINT2D>& ring,
                                                    int32_t bottom, int32_t top) {
    std::vector<std::vector<POINT3D>> faces;
    if (ring.size() != 4) return faces;
    auto at = [&](int i, int32_t z) { return POINT3D{ring[size_t(i)].x, ring[size_t(i)].y, z, 0}; };
    faces.push_back({at(0, bottom), at(1, bottom), at(2, bottom), at(3, bottom)});
    faces.push_back({at(0, top), at(3, top), at(2, top), at(1, top)});
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        faces.push_back({at(i, bottom), at(i, top), at(j, top), at(j, bottom)});
    }
    return faces;
}

// 3D entry `rank` of the store replaced by one holding the faces (one part each) and, when
// given, a dimension segment primitive (type 45) of its own part; built aside and put in
// one step as the builders do. Entries up to it are made when the store has fewer; the store
// is to be projected again. 1, or 0 when the store refuses.
inline int PutEntry3D(SCENE2D& store, int rank, const std::vector<std::vector<POINT3D>>& faces,
                      const std::vector<POINT3D>& coteSegment = {},
                      COLORREF colour = RGB(200, 40, 40)) {
    while (store.GetEntry3DNb() <= rank)
        if (!store.NewEntry3D()) return 0;
    // The scratch store starts with the one 3D entry that is put.
    SCENE2DSCRATCH scratch(uint16_t(kStore3D), store.unitFactor);
    if (!scratch.store) return 0;
    SCENE2D& S = *scratch.store;
    for (const std::vector<POINT3D>& f : faces) {
        ENTRY3DPART part = scene2d_detail::NewPart3D(0);
        part.normal = FaceNormal(f);
        const DRAWPRIM d = FacePrimitive(colour);
        if (!S.AddEntry3DPart(&part, 0) || !S.AddLastEntryPrimitive3D(&d, f.data(), int(f.size())))
            return 0;
    }
    if (coteSegment.size() >= 2) {
        ENTRY3DPART part = scene2d_detail::NewPart3D(0);
        DRAWPRIM d;
        d.Init(primkind::kDimensionSegment);
        if (!S.AddEntry3DPart(&part, 0) ||
            !S.AddLastEntryPrimitive3D(&d, coteSegment.data(), int(coteSegment.size())))
            return 0;
    }
    if (!store.PutEntry3DFromScene2D(rank, &S, 0)) return 0;
    store.flags |= kStoreProjectionOld;
    return 1;
}

// The object's 3D entry (at its rank in the 3D store) made its box's: six faces from its
// bottom to its top over its footprint, the front edge as a dimension segment at its
// altitude when asked. An object without footprint gets an empty entry.
inline int PutBox3DEntry(SCENE* s, int rank, const Options3D& options = {}) {
    const OBJECT* object = s->UseObject(rank);
    const std::vector<POINT2D> ring = Footprint(object);
    if (ring.empty()) {
        while (s->store3D.GetEntry3DNb() <= rank)
            if (!s->store3D.NewEntry3D()) return 0;
        return s->store3D.ResetEntry3D(rank);
    }
    int32_t top = 0, bottom = 0;
    object->GetTopBottom(&top, &bottom);
    std::vector<POINT3D> cote;
    if (options.frontSegment) {
        const int32_t z = object->pos.z;
        cote = {POINT3D{ring[0].x, ring[0].y, z, 0}, POINT3D{ring[1].x, ring[1].y, z, 0}};
    }
    return PutEntry3D(s->store3D, rank, PrismFaces(ring, bottom, top), cote);
}

// Both entries of the object made its box's.
inline int PutBoxEntries(SCENE* s, int rank, const PlanOptions& plan = {},
                         const Options3D& options3D = {}) {
    return PutBoxPlanEntry(s, rank, plan) && PutBox3DEntry(s, rank, options3D);
}

// Every object of the scene gets its box's entries, in rank order.
inline int PutAllBoxEntries(SCENE* s, const PlanOptions& plan = {},
                            const Options3D& options3D = {}) {
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (!PutBoxEntries(s, r, plan, options3D)) return 0;
    return 1;
}

// Gives 3D entry `rank` one more part as a projection leaves it: one primitive of the type
// (a face polygon or a polyline) with its view points and its 3D points. The store keeps the
// parts of its entries one after the other, so parts go in rank order of their objects:
// no 3D entry after `rank` may hold parts yet. 1, or 0 when the store refuses.
inline int AddSeenPart(SCENE2D& st, int rank, uint8_t type, const std::vector<POINT2D>& seen,
                       const std::vector<POINT3D>& points3D) {
    if (rank < 0 || rank >= st.GetEntry3DNb()) return 0;
    ENTRY3DPART part{};
    part.drawing = -1;
    part.link = -1;
    if (!st.parts.AddItemInCluster(&part, rank) || !st.NewEntry()) return 0;
    const int e = st.GetEntryNb() - 1;
    DRAWPRIM p;
    p.Init(type);
    const int32_t count = int32_t(seen.size());
    if (!st.PutEntryPrimitives(e, &p, 1, seen.data(), &count)) return 0;
    const int primitive = st.layer0.items.count - 1;
    while (st.points3D0.clusters.count < primitive)
        if (!st.points3D0.AddCluster(nullptr, 0)) return 0;
    return st.points3D0.AddCluster(points3D.data(), int(points3D.size())) ? 1 : 0;
}

// Projects the 3D store through its camera now (the 3D queries that read projected points
// without projecting first need it after entries change).
inline int Project3D(SCENE* s) {
    return s->store3D.Observe(0, nullptr);
}

// ---- Telling an entry built again from one left alone ----

// What an object's plan entry draws: each primitive's type and slot count, then its slots.
// Two entries built alike compare equal.
inline std::vector<int32_t> PlanEntryContents(const SCENE* s, int rank) {
    std::vector<int32_t> out;
    INDEX d{0, 0};
    const auto* prims = static_cast<const DRAWPRIM*>(s->store2D.layer0.UseCluster(&d, rank));
    for (int i = 0; prims && i < d.count; ++i) {
        int32_t n = 0;
        const auto* p = static_cast<const POINT2D*>(s->store2D.points0.UseCluster(d.first + i, &n));
        out.push_back(int32_t(prims[i].type));
        out.push_back(n);
        for (int k = 0; p && k < n; ++k) {
            out.push_back(int32_t(p[k].x));
            out.push_back(int32_t(p[k].y));
        }
    }
    return out;
}

// What an object's 3D entry holds: its part count, then each part's primitives with their
// types and 3D points; {-1} when it has no 3D entry.
inline std::vector<int32_t> Entry3DContents(const SCENE* s, int rank) {
    std::vector<int32_t> out;
    int32_t first = 0, total = 0;
    if (!s->store3D.GetEntry3DSpan(rank, 1, &first, &total)) return {-1};
    out.push_back(total);
    for (int part = first; part < first + total; ++part) {
        INDEX d{0, 0};
        const auto* prims = static_cast<const DRAWPRIM*>(s->store3D.layer0.UseCluster(&d, part));
        for (int i = 0; prims && i < d.count; ++i) {
            int32_t n = 0;
            const auto* p =
                static_cast<const POINT3D*>(s->store3D.points3D0.UseCluster(d.first + i, &n));
            out.push_back(int32_t(prims[i].type));
            out.push_back(n);
            for (int k = 0; p && k < n; ++k) {
                out.push_back(int32_t(p[k].x));
                out.push_back(int32_t(p[k].y));
                out.push_back(int32_t(p[k].z));
            }
        }
    }
    return out;
}

// An anchor far from everything added to an object's plan entry by hand (its position, then
// its angle as a double): it goes when the entry is built again, stays while the entry is left
// alone and moves with it when the entry is only shifted. 1, or 0 when the store refuses.
constexpr POINT2D kMarker{-77777, 55555};
inline int AddMarker(SCENE* s, int rank) {
    DRAWPRIM prim;
    prim.Init(primkind::kRightAnchor);
    const POINT2D slots[2] = {kMarker, DRAWPRIM_DoubleSlot(0.0)};
    return s->store2D.AddEntryPrimitive(rank, prim, slots, 2);
}
inline bool HasMarker(const SCENE* s, int rank) {
    const std::vector<int32_t> e = PlanEntryContents(s, rank);
    for (size_t i = 0; i + 1 < e.size(); ++i)
        if (e[i] == kMarker.x && e[i + 1] == kMarker.y) return true;
    return false;
}

// A short polyline put last in an object's plan entry, which no build makes: a rebuild takes
// it away, and the entry's own primitives stay first, as its outline's readers expect.
inline int AddEndMark(SCENE* s, int rank) {
    DRAWPRIM mark;
    mark.Init(primkind::kPolyline);
    const POINT2D points[2] = {{7, 7}, {8, 8}};
    return s->store2D.AddEntryPrimitive(rank, mark, points, 2);
}
inline bool HasEndMark(const SCENE* s, int rank) {
    const int n = s->store2D.layer0.GetClusterNb(rank, 0);
    if (n <= 0) return false;
    const auto* d = static_cast<const INDEX*>(s->store2D.layer0.clusters.UseItem(rank));
    int32_t count = 0;
    const auto* p =
        static_cast<const POINT2D*>(s->store2D.points0.UseCluster(d->first + n - 1, &count));
    return count == 2 && p[0].x == 7 && p[1].y == 8;
}

// An elevation camera over a room 4,000 wide, 5,000 deep and 2,500 high looking along +y
// (view x = scene x, view y = z), made the scene's current view.
inline void LookAlongY(SCENE* s) {
    s->viewMode = 1;
    OBSERVER& e = s->store3D.elevation;
    e.flags |= kObserverElevation;
    e.frame[0] = POINT3D{0, 0, 0, 0};
    e.frame[1] = POINT3D{4000, 0, 0, 0};
    e.frame[2] = POINT3D{0, 5000, 0, 0};
    e.frame[3] = POINT3D{0, 0, 2500, 0};
    e.Update();
}

} // namespace realentries
