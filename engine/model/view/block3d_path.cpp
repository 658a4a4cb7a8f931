// Catalogue profiles laid along paths (worktops over an outline, mouldings swept along its
// edges) and 3D entries cut by an outline.
//
// Both builders work in scratch 3D stores of their own and only append finished parts to the
// target (or, for the cut, replace the entry in one step), so that a failure part way never
// leaves half-changed parts behind.
#include "engine/model/view/block3d.h"

#include "engine/geometry/primitive.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/pathtools.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polybool.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/block3d_path.h"
#include "engine/model/view/part_texture_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kPartSnapBits = 0x40; // first flag byte at or above it: a snap-point part
constexpr int16_t kPointArc = 0x400;    // point made by arc expansion
constexpr int16_t kPointArcLow = 8;     // low flag byte of an arc point

bool IsDecor(uint8_t type) {
    return type == primkind::kDecor || type == primkind::kDecorFrame;
}

// A 3D store of its own holding one empty 3D entry, destroyed with the holder.
struct Scratch3D : SCENE2DSCRATCH {
    Scratch3D() : SCENE2DSCRATCH(uint16_t(kStore3D), 1.0) {}
    int PartCount() const {
        if (!store || store->parts.clusters.count <= 0) return 0;
        return store->parts.GetClusterNb(0, 0);
    }
};

// A block of the global heap, locked while held.
struct HeapBuffer {
    HGLOBAL h = 0;
    void* p = nullptr;
    bool Alloc(size_t bytes) {
        h = GlobalAlloc(GMEM_FIXED, SIZE_T(bytes));
        if (h) p = GlobalLock(h);
        return p != nullptr;
    }
    ~HeapBuffer() {
        if (!h) return;
        if (p) GlobalUnlock(h);
        GlobalFree(h);
    }
};

// Lowers the shared call depth on every way out of the path builder.
struct DepthGuard {
    ~DepthGuard() { SCENE2D_LeaveBlock3D(); }
};

// One primitive of a part, read out of a store.
struct PrimCopy {
    DRAWPRIM prim;
    std::vector<POINT3D> points;
    bool setFrame = false;
};

// A part with its layer-0 primitives, read out of a store (part = the store entry).
struct PartCopy {
    ENTRY3DPART part;
    std::vector<PrimCopy> prims;
};

PartCopy ReadPart(const SCENE2D& s, int entry) {
    PartCopy out;
    std::memcpy(&out.part, s.parts.items.UseItem(entry), sizeof out.part);
    if (entry >= s.layer0.clusters.count) return out;
    INDEX d{0, 0};
    s.layer0.UseCluster(&d, entry);
    for (int k = 0; k < d.count; ++k) {
        PrimCopy c;
        std::memcpy(static_cast<void*>(&c.prim), s.layer0.items.UseItem(d.first + k),
                    sizeof c.prim);
        int32_t n = 0;
        const auto* q = d.first + k < s.points3D0.clusters.count
                            ? static_cast<const POINT3D*>(s.points3D0.UseCluster(d.first + k, &n))
                            : nullptr;
        if (q && n > 0) c.points.assign(q, q + n);
        out.prims.push_back(std::move(c));
    }
    return out;
}

// The part appended to the last 3D entry of the store, its link naming the entry's last part
// group when asked. false when a list cannot grow.
bool WritePart(SCENE2D& s, const PartCopy& p, int link) {
    if (!s.AddEntry3DPart(&p.part, link)) return false;
    for (const PrimCopy& c : p.prims)
        if (!s.AddLastEntryPrimitive3D(&c.prim, c.points.data(), int(c.points.size())))
            return false;
    return true;
}

// Runs a function over the position points of every primitive of store entries [first, end).
template <class F> void ForEachPositionRun(SCENE2D& s, int first, int end, F f) {
    for (int e = first; e < end && e < s.layer0.clusters.count; ++e) {
        INDEX d{0, 0};
        s.layer0.UseCluster(&d, e);
        for (int k = 0; k < d.count; ++k) {
            if (d.first + k >= s.points3D0.clusters.count) break;
            int32_t n = 0;
            auto* q = static_cast<POINT3D*>(s.points3D0.UseCluster(d.first + k, &n));
            if (!q || n <= 0) continue;
            const auto* prim = static_cast<const DRAWPRIM*>(s.layer0.items.UseItem(d.first + k));
            const int moved = prim ? prim->GetPositionPointCount(n) : 0;
            if (moved > 0) f(q, moved);
        }
    }
}

ENTRY3DPART* PartAt(SCENE2D& s, int entry) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(entry));
}

// Whether the first primitive of a part has points and all of them lie at x = x0.
bool FirstPrimitiveAtX(const SCENE2D& s, int entry, int32_t x0, int32_t tolerance) {
    int n = 0;
    const POINT3D* q = s.UseEntryPoints3D(entry, &n);
    if (!q || n <= 0) return false;
    for (int i = 0; i < n; ++i)
        if (std::abs(int64_t(q[i].x) - x0) > tolerance) return false;
    return true;
}

// A size times the scale, half away from zero.
int32_t Scaled(int32_t v, const double* scale) {
    return scale ? geom::Round(double(v) * *scale) : v;
}

// The first ring of a looped table turned one vertex at a time (at most once per point, the
// ring closed again on its new first point) until the angle at its first vertex, from the
// previous to the next vertex (or the other way round), is below pi.
void TurnRingToConvexStart(std::vector<POINT3D>& pts, bool otherWay) {
    const int n = int(pts.size());
    if (n < 4 || !POINT3D::Tab_IsLooped(pts.data(), n)) return;
    const int second = POINT3D::Tab_GetSecondRingStart(pts.data(), n);
    const int ring = second > 0 ? second + 1 : n; // points of the first ring, closing included
    const int m = ring - 1;                       // its distinct vertices
    if (m < 3) return;
    for (int turn = 0; turn < m; ++turn) {
        const POINT2D prev{pts[size_t(m - 1)].x, pts[size_t(m - 1)].y};
        const POINT2D first{pts[0].x, pts[0].y};
        const POINT2D next{pts[1].x, pts[1].y};
        const double a = otherWay ? PTN2(&next, &first, &prev) : PTN2(&prev, &first, &next);
        if (a < geom::kPi) return;
        const POINT3D old = pts[0];
        PTM14(pts.data(), m, 1);
        // The closing point, and the returns to the outer ring between later rings, follow
        // the new first point.
        for (int i = m; i < n; ++i)
            if (pts[size_t(i)].x == old.x && pts[size_t(i)].y == old.y && pts[size_t(i)].z == old.z)
                pts[size_t(i)] = pts[0];
    }
}

// The plan polygon of a table of 3D points.
std::vector<POINT2D> PlanOf(const POINT3D* pts, int n) {
    std::vector<POINT2D> out(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = POINT2D{pts[i].x, pts[i].y};
    return out;
}

// The profile drawing built at the origin, unturned and uncut, in the given sizes and flags,
// with the path's finish.
BLOCK3DBUILD ProfileBuild(const BLOCK3DBUILD& path, int32_t L, int32_t P, int32_t H,
                          uint32_t flags) {
    BLOCK3DBUILD b;
    b.catalog = path.catalog;
    b.file = path.file;
    b.drawing = path.drawing;
    b.primitiveIndex = -1;
    b.size = POINT3D{L, P, H, 0};
    b.scale = path.scale;
    b.colourClass = path.colourClass;
    b.texture = path.texture;
    b.intensityOffset = path.intensityOffset;
    b.constants = path.constants;
    b.buildFlags = flags;
    return b;
}

// One laying of a profile drawing along a path into the store's last 3D entry: the caller's
// record, the path as the steps work on it (horizontal, in 3D and in plan) and what the steps
// share. The profile is built in a scratch store of its own, and only finished parts reach
// the target.
struct PATHLAY {
    SCENE2D& store;
    const BLOCK3DBUILD& from;
    Scratch3D& scratch;
    POINT3D* const pts;  // the path, closed on its first point for a plane of an open outline
    POINT2D* const plan; // the path in plan
    const int n;
    const int depth; // the call depth of this laying

    // The path made horizontal (or given with its plane's normal), and the position with it.
    POINT3D pos{0, 0, 0, 0};
    double az = 0.0, ax = 0.0;
    bool turned = false;
    // Profile sizes, as built (the builder scales them) and scaled.
    int32_t L = 0, P = 0, H = 0;
    int32_t Ls = 0, Ps = 0, Hs = 0;
    // The path in plan.
    bool closed = false, clockwise = false, concave = false, openEnds = false;
    int32_t pathZ = 0;
    // The call's part group in the target.
    int entry = -1;
    int partsBefore = 0;
    int callGroupIndex = -1;

    void TakePath(const POINT3D* source, int given, bool closing);
    void TurnHorizontal();
    void SizeProfile();
    void ShapeInPlan();
    bool OpenCallGroup();
    int LayPlane();
    void MarkPlanePart(int k, bool framesAll, PartCopy* p) const;
    bool SetFacePoints(int k, const VLIST& region, PartCopy* p, int32_t* firstFaceZ,
                       bool* haveFirstFace, int32_t* partFaceZ) const;
    void ClippedFace(const PrimCopy& c, const VLIST& region, int32_t faceZ, int32_t firstFaceZ,
                     std::vector<POINT3D>* face) const;
    void SetDecorFrames(int k, int32_t partFaceZ, PartCopy* p) const;
    int Sweep();
    int SweepRing(const POINT3D* q, int m, int r, Scratch3D& aside);
    int FillWithSnapCopies(int count, int32_t length, Scratch3D& aside);
    void DropCaps(int l, int firstBuilt, int lastBuilt, bool open, int32_t length, bool* capsFound,
                  int* startCap, int* endCap);
    bool GroupEdge(int16_t pointFlags, int count, int32_t options);
    void TurnBack();
};

// The path copied into the working buffer, closed on its first point when asked.
void PATHLAY::TakePath(const POINT3D* source, int given, bool closing) {
    pos = from.position;
    std::memcpy(pts, source, size_t(given) * sizeof(POINT3D));
    if (closing) pts[given] = source[0];
}

// A path that is not flat (or comes with its plane's normal) is worked on horizontal: the
// position turns with it and takes its height.
void PATHLAY::TurnHorizontal() {
    turned = !PT319(pts, n) || from.normal;
    if (!turned) return;
    POINT3D::Polygon_SetHorizontal(pts, n, pts, &az, &ax, from.normal);
    PT312(&pos, 1, &pos, az, 0.0, 0.0);
    PT312(&pos, 1, &pos, 0.0, ax, 0.0);
    pos.z = pts[0].z;
}

// The profile's sizes: a plane has no depth.
void PATHLAY::SizeProfile() {
    const POINT3D sz = from.size;
    L = sz.x;
    P = (from.buildFlags & kBuildPlane) ? 0 : sz.y;
    H = sz.z;
    Ls = Scaled(L, from.scale);
    Ps = Scaled(P, from.scale);
    Hs = Scaled(H, from.scale);
}

// The path in plan: closed, clockwise, concave, with open ends. A plane is laid on a clockwise
// path.
void PATHLAY::ShapeInPlan() {
    const uint32_t flags = from.buildFlags;
    for (int i = 0; i < n; ++i)
        plan[i] = POINT2D{pts[i].x, pts[i].y};
    closed = POINT2D::Tab_IsLooped(plan, n) != 0;
    clockwise = POINT2D::Polygon_IsClockwise(plan, n) != 0;
    concave = POINT3D::Polygon_IsConcave(pts, n) != 0;
    openEnds = (flags & kBuildOpenEnds) && n >= 4;
    if ((flags & kBuildPathModes) && !clockwise) {
        if (closed)
            POINT3D::Path_Reverse(pts, n);
        else
            std::reverse(pts, pts + n);
        for (int i = 0; i < n; ++i)
            plan[i] = POINT2D{pts[i].x, pts[i].y};
        clockwise = POINT2D::Polygon_IsClockwise(plan, n) != 0;
    }
    pathZ = pts[0].z;
}

// The part group of the whole call; false when the target cannot take it.
bool PATHLAY::OpenCallGroup() {
    entry = store.parts.clusters.count - 1;
    partsBefore = store.parts.items.count;
    const PARTGROUP callGroup{int16_t(from.drawing), int16_t(depth),
                              int32_t(store.parts.items.count), 0, 0};
    if (!store.partGroups.AddItemInCluster(&callGroup, entry)) return false;
    callGroupIndex = store.partGroups.GetClusterNb(entry, 0) - 1;
    return true;
}

// Plane modes: the profile's first faces (its top and bottom, or every face under
// kBuildPlaneOnly) replaced by the outline of the path, their decor frames laid on them.
// 1, or 0 when the target cannot take a part.
int PATHLAY::LayPlane() {
    const uint32_t flags = from.buildFlags;
    const int built =
        orvex::BuildEntry3D(scratch.store, ProfileBuild(from, L, P, H, flags), nullptr);
    const int total = scratch.PartCount();
    const int kept = built ? ((flags & kBuildPlaneOnly) ? total : std::min(total, 2)) : 0;
    auto* group = static_cast<PARTGROUP*>(store.partGroups.UseItemInCluster(entry, callGroupIndex));
    if (group) group->partCount = int16_t(kept);
    const bool framesAll = (flags & (kBuildPlane | kBuildPlaneKeep)) != 0;

    // The outline's rings, for the clipping of every face under kBuildPlaneOnly.
    ScopedVList region(4, int(sizeof(POINT2D)), 16);
    if (kept > 0 && (flags & kBuildPlaneOnly)) POINT2D_SplitRings(&region.v, plan, n);

    int32_t firstFaceZ = 0;
    bool haveFirstFace = false;
    for (int k = 0; k < kept; ++k) {
        PartCopy p = ReadPart(*scratch.store, k);
        MarkPlanePart(k, framesAll, &p);
        int32_t partFaceZ = 0;
        if (!SetFacePoints(k, region.v, &p, &firstFaceZ, &haveFirstFace, &partFaceZ)) return 0;
        SetDecorFrames(k, partFaceZ, &p);
        // Into the target, under the call's group.
        if (!WritePart(store, p, 1)) return 0;
    }
    return 1;
}

// A kept part of the plane: the first is a fine plane, each takes the drawing; its decor
// frames are to be set under kBuildPlane or kBuildPlaneKeep. Without kBuildPlaneKeep it is a
// path plane, and one without decor gets a decor frame of three points right after its face
// polygon, in the face's material.
void PATHLAY::MarkPlanePart(int k, bool framesAll, PartCopy* p) const {
    if (k == 0) p->part.flags |= kPartFinePlane;
    p->part.drawing = int16_t(from.drawing);
    for (PrimCopy& c : p->prims)
        c.setFrame = framesAll && IsDecor(c.prim.type);
    if (from.buildFlags & kBuildPlaneKeep) return;
    p->part.flags |= kPartPathPlane;
    if (orvex::FindPartDecorPrimitive(scratch.store, k, 0, nullptr) >= 0) return;
    size_t at = 0;
    while (at < p->prims.size() && p->prims[at].prim.type != primkind::kPolygon)
        ++at;
    PrimCopy decor;
    if (at < p->prims.size())
        decor.prim = p->prims[at].prim;
    else
        decor.prim.Init(primkind::kDecor);
    decor.prim.type = primkind::kDecor;
    decor.points.assign(3, POINT3D{0, 0, 0, 0});
    decor.setFrame = true;
    const size_t where = at < p->prims.size() ? at + 1 : p->prims.size();
    p->prims.insert(p->prims.begin() + std::ptrdiff_t(where), std::move(decor));
}

// New points for the face polygons of kept part k: the outline (clipped to each face under
// kBuildPlaneOnly), the top raised by the height, the first ring started on a convex corner
// (the bottom's turned the other way). The heights of the first face of all and of this part
// are noted. False when an offset outline cannot be made.
bool PATHLAY::SetFacePoints(int k, const VLIST& region, PartCopy* p, int32_t* firstFaceZ,
                            bool* haveFirstFace, int32_t* partFaceZ) const {
    const uint32_t flags = from.buildFlags;
    bool partFaceSeen = false;
    for (PrimCopy& c : p->prims) {
        if (c.prim.type != primkind::kPolygon) continue;
        const int32_t faceZ = c.points.empty() ? 0 : c.points[0].z;
        if (!*haveFirstFace) {
            *firstFaceZ = faceZ;
            *haveFirstFace = true;
        }
        const bool firstOfPart = !partFaceSeen;
        if (firstOfPart) {
            *partFaceZ = faceZ;
            partFaceSeen = true;
        }
        std::vector<POINT3D> face;
        if (flags & kBuildPlaneOnly) {
            ClippedFace(c, region, faceZ, *firstFaceZ, &face);
        } else {
            int32_t maxY = 0;
            for (size_t i = 0; i < c.points.size(); ++i)
                maxY = i == 0 ? c.points[i].y : std::max(maxY, int32_t(c.points[i].y));
            face.assign(pts, pts + n);
            if (maxY < 1 && maxY != 0 && !PT402(pts, n, face.data(), geom::Neg(maxY))) return false;
            if (k == 0)
                for (POINT3D& v : face)
                    v.z = geom::Add(v.z, Hs);
        }
        if (concave) p->part.flags |= kPartHoles;
        if (firstOfPart && k == 0) {
            TurnRingToConvexStart(face, false);
        } else if (firstOfPart && k == 1 && !face.empty()) {
            if (POINT3D::Tab_IsLooped(face.data(), int(face.size())))
                POINT3D::Path_Reverse(face.data(), int(face.size()));
            else
                std::reverse(face.begin(), face.end());
            TurnRingToConvexStart(face, true);
        }
        c.points = std::move(face);
    }
    return true;
}

// Under kBuildPlaneOnly: the face's plan polygon, turned and moved like the outline's
// position, clipped by the outline's rings; the first ring, clockwise (less its closing point
// on an open path), at the path's height plus the face's own above the first face, raised by
// the height. No ring: no points.
void PATHLAY::ClippedFace(const PrimCopy& c, const VLIST& region, int32_t faceZ, int32_t firstFaceZ,
                          std::vector<POINT3D>* face) const {
    std::vector<POINT2D> q = PlanOf(c.points.data(), int(c.points.size()));
    if (!q.empty()) PT219(q.data(), int(q.size()), q.data(), pos.x, pos.y, from.a1);
    ScopedVList clipped(4, int(sizeof(POINT2D)), 16);
    if (!q.empty() && region.clusters.count > 0)
        POINT2D_ClipToRegion(&region, q.data(), int(q.size()), 1, &clipped.v, 1);
    int32_t m = 0;
    const auto* ring = clipped.v.clusters.count > 0
                           ? static_cast<const POINT2D*>(clipped.v.UseCluster(0, &m))
                           : nullptr;
    if (!ring || m <= 0) return;
    std::vector<POINT2D> r(ring, ring + m);
    if (!POINT2D::Polygon_IsClockwise(r.data(), m)) std::reverse(r.begin(), r.end());
    if (!closed && r.size() > 1) r.pop_back();
    const int32_t z = geom::Add(geom::Add(pathZ, int64_t(faceZ) - firstFaceZ), Hs);
    for (const POINT2D& v : r)
        face->push_back(POINT3D{v.x, v.y, z, 0});
}

// Decor frames to be set: laid on the part's face as it was before the outline replaced it
// (the top's frame along +L and +P, the others' along -L and -P), turned and moved like the
// outline's position.
void PATHLAY::SetDecorFrames(int k, int32_t partFaceZ, PartCopy* p) const {
    for (PrimCopy& c : p->prims) {
        if (!c.setFrame || !IsDecor(c.prim.type)) continue;
        const int32_t z = partFaceZ;
        POINT3D frame[3] = {{0, 0, z, 0}, {Ls, 0, z, 0}, {0, Ps, z, 0}};
        if (k != 0) {
            frame[1].x = geom::Neg(Ls);
            frame[2].y = geom::Neg(Ps);
        }
        PT321(frame, 3, frame, pos.x, pos.y, pos.z, from.a1);
        if (c.points.size() < 3) c.points.resize(3);
        std::copy(frame, frame + 3, c.points.begin());
    }
}

// The sweep: the profile along every edge of every ring of the path. 1, or 0 when the target
// cannot take a part or a group.
int PATHLAY::Sweep() {
    ScopedVList rings(4, int(sizeof(POINT3D)), 16);
    POINT3D_SplitRings(&rings.v, pts, n);
    Scratch3D aside;
    int result = 1;
    for (int r = 0; result && r < rings.v.clusters.count; ++r) {
        int32_t m = 0;
        const auto* q = static_cast<const POINT3D*>(rings.v.UseCluster(r, &m));
        if (!q || m < 2) continue;
        result = SweepRing(q, m, r, aside);
    }
    return result;
}

// One ring (a later ring turning the same way as the whole path is walked back): each edge
// from point l - 1 to point l built as the profile of the edge's length, its caps kept only at
// the ends of an open path, mitred with its neighbours, sheared, turned along the edge and
// moved to its start. With open ends the first and last edges only orient their neighbours.
int PATHLAY::SweepRing(const POINT3D* q, int m, int r, Scratch3D& aside) {
    std::vector<POINT3D> ring(q, q + m);
    std::vector<POINT2D> ringPlan = PlanOf(ring.data(), m);
    if (r > 0 && (POINT2D::Polygon_IsClockwise(ringPlan.data(), m) != 0) == clockwise) {
        std::reverse(ring.begin(), ring.end());
        std::reverse(ringPlan.begin(), ringPlan.end());
    }
    std::vector<double> e(size_t(m), 0.0);
    POINT2D::Polygon_GetEdgeAngles(ringPlan.data(), m, e.data());
    const bool ringClosed = POINT2D::Tab_IsLooped(ringPlan.data(), m) != 0;
    const bool open = openEnds || !ringClosed;
    const int firstBuilt = openEnds ? 2 : 1;
    const int lastBuilt = openEnds ? m - 2 : m - 1;
    const double unit = from.scale ? *from.scale : 1.0;
    bool capsFound = false;
    int startCap = -1, endCap = -1;

    for (int l = firstBuilt; l <= lastBuilt; ++l) {
        if (!scratch.Reset()) return 0;
        const POINT2D& a = ringPlan[size_t(l - 1)];
        const POINT2D& b = ringPlan[size_t(l)];
        const double planLength = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        const int32_t length = geom::Trunc(planLength / unit + 0.5);
        if (!orvex::BuildEntry3D(scratch.store,
                                 ProfileBuild(from, length, P, H, from.buildFlags & ~kBuildMirrorX),
                                 nullptr))
            continue; // a profile that cannot be read builds nothing for this edge
        int count = scratch.PartCount();
        if (count <= 0) continue;

        bool allSnap = true;
        for (int k = 0; k < count; ++k)
            if ((PartAt(*scratch.store, k)->flags & 0xff) < kPartSnapBits) allSnap = false;
        const int32_t options =
            scratch.store->partGroups.GetClusterNb(0, 0) > 0
                ? static_cast<const PARTGROUP*>(scratch.store->partGroups.UseItemInCluster(0, 0))
                      ->options
                : 0;
        if (allSnap) {
            if (!FillWithSnapCopies(count, length, aside)) return 0;
        } else {
            // The faces the plane part made are not swept again.
            if (from.buildFlags & (kBuildPlane | kBuildPlaneKeep))
                scratch.store->RemoveEntry3DParts(0, 0, std::min(count, 2));
            DropCaps(l, firstBuilt, lastBuilt, open, length, &capsFound, &startCap, &endCap);
        }
        count = scratch.PartCount();
        if (count <= 0) continue;

        // Mitres with the neighbouring edges.
        const double angle = e[size_t(l - 1)];
        const double prev = l > 1 ? e[size_t(l - 2)] : ringClosed ? e[size_t(m - 2)] : angle;
        const double next = l < m - 1 ? e[size_t(l)] : ringClosed ? e[0] : angle;
        const double startMitre = (prev - angle) / 2.0;
        const double endMitre = (next - angle) / 2.0;

        if (!GroupEdge(ring[size_t(l - 1)].flags, count, options)) return 0;

        // Sheared at both ends, turned along the edge and moved to its start.
        for (int k = 0; k < count; ++k)
            PartAt(*scratch.store, k)->drawing = int16_t(from.drawing);
        const int32_t z = ring[size_t(l - 1)].z;
        ForEachPositionRun(*scratch.store, 0, count, [&](POINT3D* v, int c) {
            POINT3D::Tab_ShearEndsRotateMove(v, c, a.x, a.y, z, &angle, &startMitre, &endMitre,
                                             planLength / 2.0);
        });
        if (!scratch.store->CopyEntry3DParts(0, 0, count, &store)) return 0;
    }
    return 1;
}

// A profile of snap points only fills the edge with copies at every L, the copy at 0 left out.
// False when a store cannot take them.
int PATHLAY::FillWithSnapCopies(int count, int32_t length, Scratch3D& aside) {
    if (!aside.Reset() || !scratch.store->CopyEntry3DParts(0, 0, count, aside.store) ||
        !scratch.store->RemoveEntry3DParts(0, 0, count))
        return 0;
    const int copies = L > 0 ? length / L : 0;
    for (int c = 1; c <= copies; ++c)
        if (!aside.store->MoveEntries3D(0, 1, Ls, 0, 0) ||
            !aside.store->CopyEntry3DParts(0, 0, count, scratch.store))
            return 0;
    return 1;
}

// The caps of the profile (the parts whose face lies all at x = 0, or all at the edge's end),
// found once per ring and then known by their place, go except at the ends of an open path.
void PATHLAY::DropCaps(int l, int firstBuilt, int lastBuilt, bool open, int32_t length,
                       bool* capsFound, int* startCap, int* endCap) {
    const int count = scratch.PartCount();
    if (count <= 1) return;
    if (!*capsFound) {
        const int32_t endX = Scaled(length, from.scale);
        const int32_t tolerance = from.scale ? 1 : 0;
        for (int k = 0; k < count && *startCap < 0; ++k)
            if (FirstPrimitiveAtX(*scratch.store, k, 0, tolerance)) *startCap = k;
        for (int k = 0; k < count && *endCap < 0; ++k)
            if (k != *startCap && FirstPrimitiveAtX(*scratch.store, k, endX, tolerance))
                *endCap = k;
        *capsFound = true;
    }
    const bool dropStart = *startCap >= 0 && !(open && l == firstBuilt);
    const bool dropEnd = *endCap >= 0 && !(open && l == lastBuilt);
    // The later place first, so that each cap is the part that was found.
    std::vector<int> drop;
    if (dropStart && *startCap < count) drop.push_back(*startCap);
    if (dropEnd && *endCap < count) drop.push_back(*endCap);
    std::sort(drop.begin(), drop.end(), std::greater<int>());
    for (int k : drop)
        scratch.store->RemoveEntry3DParts(0, k, 1);
}

// An edge that is a piece of an expanded arc joins the group made last, its parts smooth;
// any other edge is a group of its own, one level deeper than the call. False when the target
// cannot take the group.
bool PATHLAY::GroupEdge(int16_t pointFlags, int count, int32_t options) {
    const int groupsHeld = store.partGroups.GetClusterNb(entry, 0);
    if (((pointFlags & kPointArc) || (pointFlags & 0xff) == kPointArcLow) && groupsHeld > 0) {
        for (int k = 0; k < count; ++k)
            PartAt(*scratch.store, k)->flags |= kPartSmooth;
        auto* last =
            static_cast<PARTGROUP*>(store.partGroups.UseItemInCluster(entry, groupsHeld - 1));
        last->partCount = int16_t(last->partCount + count);
        return true;
    }
    const PARTGROUP g{int16_t(from.drawing), int16_t(depth + 1), int32_t(store.parts.items.count),
                      int16_t(count), int16_t(options)};
    return store.partGroups.AddItemInCluster(&g, entry) != 0;
}

// A path made horizontal: what was laid is turned back into the path's own plane.
void PATHLAY::TurnBack() {
    if (!turned || store.parts.items.count <= partsBefore) return;
    ForEachPositionRun(store, partsBefore, store.parts.items.count,
                       [&](POINT3D* v, int c) { PT312(v, c, v, -az, -ax, 0.0); });
}

// The path with its arcs laid as segments; false when they cannot be.
struct PATHPOINTS {
    ScratchList expanded{int(sizeof(POINT3D))};
    const POINT3D* points = nullptr;
    int count = 0;
};
bool ExpandArcs(const POINT3D* path, int pathCount, PATHPOINTS* out) {
    out->points = path;
    out->count = pathCount;
    if (!POINT3D::Tab_HasArcPoints(path, pathCount)) return true;
    if (!POINT3D::Path_ExpandArcs(path, pathCount, &out->expanded, 0, -1) ||
        out->expanded.count <= 0)
        return false;
    out->points = static_cast<const POINT3D*>(out->expanded.UseItems());
    out->count = out->expanded.count;
    return true;
}

} // namespace

namespace orvex {

int BuildEntry3DAlongPath(SCENE2D* store, const BLOCK3DBUILD& build) {
    // The build's outline is the path.
    if (build.drawing < 0 || !build.outline || build.outlineCount <= 0) return 1;
    // The parts go to the last 3D entry, which must exist with its part-group cluster.
    if (store->parts.clusters.count <= 0 ||
        store->partGroups.clusters.count < store->parts.clusters.count)
        return 0;

    // Arcs of the path are laid as segments; an outline (a profile laid around an outline) is
    // closed on its first point.
    PATHPOINTS path;
    if (!ExpandArcs(build.outline, build.outlineCount, &path)) return 0;
    const bool closing = (build.buildFlags & kBuildPlane) && path.count >= 3 &&
                         !POINT3D::Tab_IsLooped(path.points, path.count);
    const int n = path.count + (closing ? 1 : 0);

    // A scratch store for the profile and the two path buffers, sized from the path count.
    Scratch3D scratch;
    HeapBuffer buffer3D, buffer2D;
    if (!scratch.store || !buffer3D.Alloc(size_t(n) * sizeof(POINT3D)) ||
        !buffer2D.Alloc(size_t(n) * sizeof(POINT2D)))
        return 0;
    if (!SCENE2D_EnterBlock3D()) return 1;
    DepthGuard leave;
    // A scale of next to nothing is none, as for the profile's own build: a zero scale would
    // lay the profile's copies, caps and plane faces at nothing, a negative one mirror them.
    BLOCK3DBUILD sound = build;
    sound.scale = UsableBlockScale(build.scale);
    PATHLAY lay{.store = *store,
                .from = sound,
                .scratch = scratch,
                .pts = static_cast<POINT3D*>(buffer3D.p),
                .plan = static_cast<POINT2D*>(buffer2D.p),
                .n = n,
                .depth = SCENE2D_GetBlock3DDepth()};
    lay.TakePath(path.points, path.count, closing);
    lay.TurnHorizontal();
    lay.SizeProfile();
    lay.ShapeInPlan();
    if (!lay.OpenCallGroup()) return 0;

    int result = 1;
    if (build.buildFlags & kBuildPathModes) result = lay.LayPlane();
    if (result && !(build.buildFlags & kBuildPlaneOnly)) result = lay.Sweep();
    lay.TurnBack();
    return result;
}

void CutEntry3DByOutline(SCENE2D* store, int rank, const POINT3D* outline, int count) {
    // The cut needs an outline of three points or more.
    if (!outline || count < 3 || rank < 0 || rank >= store->parts.clusters.count ||
        rank >= store->partGroups.clusters.count)
        return;
    int32_t first = 0, total = 0;
    if (!store->GetEntry3DSpan(rank, 1, &first, &total)) return;
    Scratch3D scratch;
    if (!scratch.store) return;
    SCENE2D& S = *scratch.store;
    int32_t groupCount = 0;
    const void* groups = store->partGroups.UseCluster(rank, &groupCount);
    if (groupCount > 0 && !S.partGroups.AddItemsInCluster(groups, groupCount, 0)) return;

    VLIST rings;
    rings.Create(4, int(sizeof(POINT3D)), 16);
    bool ok = true;
    for (int e = first; ok && e < first + total; ++e) {
        const PartCopy p = ReadPart(*store, e);
        if (p.prims.empty() || p.prims[0].points.size() < 2) continue;
        const PrimCopy& face = p.prims[0];
        const PrimCopy* decor = nullptr;
        for (size_t k = 1; k < p.prims.size() && !decor; ++k)
            if (IsDecor(p.prims[k].prim.type)) decor = &p.prims[k];
        rings.Clear();
        POINT3D::Polygon_Intersection(outline, count, face.points.data(), int(face.points.size()),
                                      &rings);
        int made = 0;
        for (int r = 0; ok && r < rings.clusters.count; ++r) {
            int32_t m = 0;
            const auto* ring = static_cast<const POINT3D*>(rings.UseCluster(r, &m));
            if (!ring || m <= 0) continue;
            ENTRY3DPART part = p.part;
            if (POINT3D::Polygon_IsConcave(ring, m))
                part.flags |= kPartHoles;
            else
                part.flags &= ~kPartHoles;
            ok = S.AddEntry3DPart(&part, 0) && S.AddLastEntryPrimitive3D(&face.prim, ring, m);
            if (ok && decor)
                ok = S.AddLastEntryPrimitive3D(&decor->prim, decor->points.data(),
                                               std::min(int(decor->points.size()), 3)) != 0;
            ++made;
        }
        // The part's group counts the pieces it was cut into (none when the outline missed it).
        if (ok && p.part.link >= 0 && p.part.link < groupCount) {
            auto* g = static_cast<PARTGROUP*>(S.partGroups.UseItemInCluster(0, p.part.link));
            g->partCount = int16_t(g->partCount + made - 1);
        }
    }
    rings.Destroy();
    // A cut that could not be made whole leaves the entry as it was.
    if (ok) store->PutEntry3DFromScene2D(rank, &S, 0);
}

} // namespace orvex
