// Projection of the 3D store for its camera: every part's primitives turned into camera
// axes, faces classified (back faces, two-sided faces seen from behind, billboards), clipped
// by the camera's planes and written as 2D view points.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polygon3d.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class PrimClass { Face, Sign, Dimension, PointList, Positioned };

PrimClass ClassOf(uint8_t type) {
    using namespace primkind;
    switch (type) {
    case kPolygon:
    case kPolyline:
    case kHole:
    case kDecor:
    case kDecorFrame:
    case kDimensionSegment:
    case kHorizontalDimensionPoints:
    case kVerticalDimensionPoints:
    case 255:
        return PrimClass::Face;
    case kPointLight:
    case kOtherLight:
    case kSpotLight:
        return PrimClass::Sign;
    case kAngleDimension:
    case kTextureFrame:
    case kRadiusDimension:
        return PrimClass::Dimension;
    case kHandle:
        return PrimClass::PointList;
    default:
        return PrimClass::Positioned;
    }
}

// Face types whose points carry texture or decor frames: never clipped.
bool NeverClipped(uint8_t type) {
    using namespace primkind;
    return type == kDecor || type == kDecorFrame || type == kDimensionSegment ||
           type == kHorizontalDimensionPoints || type == kVerticalDimensionPoints;
}

int32_t HalfTowardZero(int32_t v) {
    return v / 2;
}

ENTRY3DPART* PartAt(SCENE2D& s, int index) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
}

ENTRYSTATE* StateAt(SCENE2D& s, int index) {
    return static_cast<ENTRYSTATE*>(s.states.UseItem(index));
}

// The 2D cluster of a primitive, made to exist: the projection may meet primitives past the
// clusters the 2D point list holds (after it was emptied), which then get empty ones first.
void* Resize2DCluster(VLIST& points, int primitive, int slots) {
    while (points.clusters.count < primitive)
        if (!points.AddCluster(nullptr, 0)) return nullptr;
    void* p = points.SetClusterNb(primitive, slots);
    if (p && slots > 0) std::memset(p, 0, size_t(slots) * sizeof(POINT2D));
    return p;
}

// The record of a positioned primitive: its position in the view, three pairs of values
// and, for texts and type-5 blocks, the bytes that follow them.
int WritePositioned(VLIST& points2D, int g, uint8_t type, const POINT3D* work, int n,
                    int32_t camX, int32_t camZ) {
    const uint8_t* tail = nullptr;
    size_t tailBytes = 0;
    if (n > 5) {
        tail = reinterpret_cast<const uint8_t*>(work + 5);
        tailBytes = size_t(n - 5) * sizeof(POINT3D);
    }
    int slots = 4;
    size_t copy = 0;
    bool terminate = false;
    if (type == primkind::kTextBox || type == primkind::kPicture) {
        // The text may lack its zero within the slots: it is cut at their end and ended here.
        size_t len = 0;
        while (tail && len < tailBytes && tail[len] != 0)
            ++len;
        slots = int(len / 8) + 5;
        copy = len;
        terminate = true;
    } else if (type == primkind::kDimension && n > 5) {
        int32_t c = 0;
        std::memcpy(&c, tail, sizeof c);
        if (c < 0) c = 0;
        // The value block is the count then its c lengths; held to the bytes the slots
        // really have.
        int64_t bytes = 4 + int64_t(c) * 4;
        if (bytes > int64_t(tailBytes)) bytes = int64_t(tailBytes) & ~int64_t(3);
        slots = int((bytes + 7) / 8) + 4;
        copy = size_t(bytes);
    }
    auto* out = static_cast<POINT2D*>(Resize2DCluster(points2D, g, slots));
    if (!out) return 0;
    auto slot = [&](int i) { return i < n ? work[i] : POINT3D{0, 0, 0, 0}; };
    if (type == primkind::kPicture)
        out[0] = POINT2D{slot(0).x, slot(0).z};
    else
        out[0] = POINT2D{int32_t(int64_t(slot(0).x) - camX), int32_t(int64_t(slot(0).z) - camZ)};
    out[1] = POINT2D{slot(1).x, slot(1).z};
    out[2] = POINT2D{slot(3).x, slot(3).y};
    out[3] = POINT2D{slot(4).x, slot(4).y};
    if (copy > size_t(slots - 4) * 8) copy = size_t(slots - 4) * 8;
    if (copy) std::memcpy(out + 4, tail, copy);
    if (terminate) reinterpret_cast<uint8_t*>(out + 4)[copy] = 0;
    return 1;
}

// Closing what an elevation's depth plane cuts. That plane stands between the viewer and the
// wall: a solid running out of the elevation's depth (the other leg's worktop, plinth, units,
// the side walls) is cut there, and its cut lies open towards the viewer, so that the wall far
// behind shows through where the solid's section belongs. Every solid of a kitchen is a prism
// across that plane (or a box), whose section is its face beyond the plane seen along the view:
// such a face is drawn when the cut edges of the solid's other faces run all round it.

// A plane whose cut faces the viewer: its normal runs with the view's depth (camera y), so
// what it keeps lies beyond it and what it took away stood between it and the viewer.
bool CutFacesViewer(const PLANENORMAL& n) {
    return n.y > 0 && n.x == 0 && n.z == 0;
}

// A segment across the view (camera x and z) where a face was cut.
struct CutEdge {
    double ax, az, bx, bz;
};

double SideOfPlane(const POINT3D& q, const POINT3D& at, const PLANENORMAL& n) {
    return double(n.x) * (double(q.x) - at.x) + double(n.y) * (double(q.y) - at.y) +
           double(n.z) * (double(q.z) - at.z);
}

// The edges of a clipped outline that lie in one of the planes cutting towards the viewer.
void AddCutEdges(const POINT3D* pts, int n, const POINT3D* at, const PLANENORMAL* planes,
                 const bool* towardViewer, int planeCount, std::vector<CutEdge>* cuts) {
    for (int i = 0; i < n; ++i) {
        const POINT3D a = pts[i], b = pts[(i + 1) % n];
        for (int j = 0; j < planeCount; ++j) {
            if (!towardViewer[j]) continue;
            const double len =
                std::sqrt(double(planes[j].x) * planes[j].x + double(planes[j].y) * planes[j].y +
                          double(planes[j].z) * planes[j].z);
            if (len <= 0) continue;
            if (std::fabs(SideOfPlane(a, at[j], planes[j])) <= 1.5 * len &&
                std::fabs(SideOfPlane(b, at[j], planes[j])) <= 1.5 * len) {
                cuts->push_back(CutEdge{double(a.x), double(a.z), double(b.x), double(b.z)});
                break;
            }
        }
    }
}

// Whether the segment a-b across the view is run along all its length by cut edges, within a
// few units (the cut points are rounded).
bool AlongCuts(double ax, double az, double bx, double bz, const std::vector<CutEdge>& cuts) {
    constexpr double kNear = 3;
    const double len = std::hypot(bx - ax, bz - az);
    if (len <= kNear) return true;
    const double ux = (bx - ax) / len, uz = (bz - az) / len;
    std::vector<std::pair<double, double>> spans;
    for (const CutEdge& c : cuts) {
        const double dc = std::fabs(ux * (c.az - az) - uz * (c.ax - ax));
        const double dd = std::fabs(ux * (c.bz - az) - uz * (c.bx - ax));
        if (dc > kNear || dd > kNear) continue;
        const double t0 = ux * (c.ax - ax) + uz * (c.az - az);
        const double t1 = ux * (c.bx - ax) + uz * (c.bz - az);
        spans.emplace_back(std::min(t0, t1), std::max(t0, t1));
    }
    std::sort(spans.begin(), spans.end());
    double reached = 0;
    for (const auto& [from, to] : spans) {
        if (from > reached + kNear) return false;
        reached = std::max(reached, to);
        if (reached >= len - kNear) return true;
    }
    return reached >= len - kNear;
}

// The parts of a 3D entry that close a cut of the elevation's depth plane: faces that lie
// wholly between that plane and the viewer, look at the viewer, stand inside the view's other
// planes, and whose every edge across the view is run along by the cut edges of the entry's
// faces that the plane cuts. Marked by part in `closing` (index from the entry's first part).
void FindCutClosingParts(SCENE2D& s, int firstPart, int partCount, const OBSERVER& obs,
                         const POINT3D* clipPoints, const PLANENORMAL* planes, int planeCount,
                         std::vector<char>* closing) {
    closing->assign(size_t(std::max(partCount, 0)), 0);
    bool towardViewer[6] = {};
    POINT3D otherPoints[6];
    PLANENORMAL others[6];
    int otherCount = 0, cutting = 0;
    for (int j = 0; j < planeCount; ++j) {
        towardViewer[j] = CutFacesViewer(planes[j]);
        if (towardViewer[j]) {
            ++cutting;
        } else {
            otherPoints[otherCount] = clipPoints[j];
            others[otherCount++] = planes[j];
        }
    }
    if (!cutting || partCount <= 0) return;
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0;
    OBSERVER::GetProjectionParams(&obs, &eyeX, &eyeY, &eyeZ, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    std::vector<CutEdge> cuts;
    struct Candidate {
        int index;
        std::vector<POINT3D> outline;
    };
    std::vector<Candidate> candidates;
    std::vector<POINT3D> turned;
    LIST clipped;
    clipped.Create(25, int(sizeof(POINT3D)));
    const auto* primClusters = static_cast<const INDEX*>(s.layer0.clusters.UseItems());
    for (int i = 0; i < partCount; ++i) {
        const int p = firstPart + i;
        const ENTRY3DPART* part = PartAt(s, p);
        if (!part || p >= s.layer0.clusters.count) continue;
        if (part->flags & (kPartElevationOnly | kPartBillboard)) continue;
        const INDEX prims = primClusters[p];
        if (prims.count <= 0) continue;
        const int g = prims.first;
        const DRAWPRIM prim = *static_cast<const DRAWPRIM*>(s.layer0.items.UseItem(g));
        if (ClassOf(prim.type) != PrimClass::Face || NeverClipped(prim.type) ||
            prim.type == primkind::kPolyline)
            continue;
        int32_t n = 0;
        const auto* src = static_cast<const POINT3D*>(
            g < s.points3D0.clusters.count ? s.points3D0.UseCluster(g, &n) : nullptr);
        if (!src || n < 3) continue;
        turned.assign(src, src + n);
        obs.RotatePoints3D(n, turned.data(), turned.data(), nullptr, nullptr);
        clipped.Clear();
        const int r = POINT3D::Polygon_ClipByPlanes(turned.data(), n, 1, clipPoints, planes,
                                                    planeCount, &clipped);
        if (r == 1) {
            AddCutEdges(static_cast<const POINT3D*>(clipped.UseItems()), clipped.count, clipPoints,
                        planes, towardViewer, planeCount, &cuts);
            continue;
        }
        if (r != 2) continue;
        const POINT3DD nr = part->normal;
        const double d = double(eyeX) * nr.x + double(eyeY) * nr.y + double(eyeZ) * nr.z;
        if (d >= 0) continue; // seen from behind: no section
        clipped.Clear();
        const int inside = POINT3D::Polygon_ClipByPlanes(turned.data(), n, 1, otherPoints, others,
                                                         otherCount, &clipped);
        if (inside == 2) continue;
        Candidate c{i, {}};
        if (inside == 1)
            c.outline.assign(static_cast<const POINT3D*>(clipped.UseItems()),
                             static_cast<const POINT3D*>(clipped.UseItems()) + clipped.count);
        else
            c.outline = turned;
        candidates.push_back(std::move(c));
    }
    clipped.Destroy();
    if (cuts.empty()) return;
    for (const Candidate& c : candidates) {
        const int m = int(c.outline.size());
        bool closed = m >= 3;
        for (int k = 0; k < m && closed; ++k) {
            const POINT3D a = c.outline[size_t(k)], b = c.outline[size_t((k + 1) % m)];
            // An edge the view's frame cut has no cut edge along it.
            bool onFrame = false;
            for (int j = 0; j < otherCount && !onFrame; ++j)
                onFrame = std::fabs(SideOfPlane(a, otherPoints[j], others[j])) <= 1.5 &&
                          std::fabs(SideOfPlane(b, otherPoints[j], others[j])) <= 1.5;
            if (!onFrame) closed = AlongCuts(a.x, a.z, b.x, b.z, cuts);
        }
        if (closed) (*closing)[size_t(c.index)] = 1;
    }
}

// One projection of a run of the store's 3D entries for its camera: what the camera and its
// planes give every primitive, the two work lists, and how the run stands.
struct PROJECTION3D {
    SCENE2D& s;
    const HDC dc;
    const TexQuadAbortProc cancel;

    // Read from the store's camera.
    bool elevationStore = false; // the store is an elevation's (parallel, its own planes)
    OBSERVER* obs = nullptr;
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, dist = 0, half = 0;
    int mode = 0;                                   // the 2D projection: elevation, parallel, eye
    bool turn = false, clip = false, write = false; // what the caller asked to be done

    // The camera's planes, and those of the view's frame alone.
    int planeCount = 0, frameCount = 0;
    PLANENORMAL planes[6] = {}, framePlanes[6] = {};
    POINT3D clipPoints[6] = {}, framePoints[6] = {};
    bool closeCuts = false;         // faces closing an elevation's cut are looked for
    std::vector<char> closing = {}; // by part of the current entry: it closes such a cut

    LIST work = {}, clipped = {}; // created by the routine, destroyed as it ends
    bool cancelled = false, failed = false;

    void ReadCamera(int what);
    void ReadPlanes();
    void ProjectEntry(int entry);
    void ProjectPart(int p, int firstPart);
    int Finish();
};

// One part while its primitives are projected: its record, its view bounds growing from its
// first primitive, and the centre and turn its billboard takes from it.
struct PARTWORK {
    int p, firstPart;
    ENTRY3DPART* part;
    int32_t b[6] = {INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN};
    int32_t billboardCx = 0, billboardCy = 0;
    double billboardAngle = 0;
};

// One primitive while it is projected: its stored points (src) and the work copy (w) that the
// steps turn, clip and write.
struct PRIMWORK {
    int g;
    bool firstPrim;
    DRAWPRIM prim;
    PrimClass cls;
    int32_t n;
    POINT3D* src;
    POINT3D* w;
};

// The run asked for, held to the entries the store has: an old projection is redone whole.
// False when there is nothing to project.
bool TakeRange(const SCENE2D& s, int* first, int* count) {
    const int entries3D = s.GetEntry3DNb();
    if (s.flags & kStoreProjectionOld) {
        *first = 0;
        *count = entries3D;
    }
    if (*count <= 0) return false;
    if (*first < 0) *first = 0;
    if (*first >= entries3D) return false;
    if (*count > entries3D - *first) *count = entries3D - *first;
    return true;
}

// The store's camera (the elevation's for a parallel store) and its projection; an elevation
// made without clipping is never clipped, whatever the caller asked.
void PROJECTION3D::ReadCamera(int what) {
    elevationStore = (s.flags & kStoreParallel) != 0;
    obs = elevationStore ? &s.elevation : &s.perspective;
    obs->UpdateTrigAndClipPlanes();
    int32_t parallel = 0;
    OBSERVER::GetProjectionParams(obs, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &dist, &half,
                                  &parallel);
    mode = elevationStore ? 0 : (parallel ? 1 : 2);
    if (elevationStore && (obs->flags & kObserverNoClipping)) what &= ~2;
    turn = (what & 1) != 0;
    clip = (what & 2) != 0;
    write = (what & 4) != 0;
}

// The planes the faces are clipped by. A perspective's planes meet midway between the two eyes,
// while the view is projected from the current eye: cut there, the faces lost a strip of the
// eye's field on one side (some pixels wide at the picture's edge, more for what stands near).
// Each side plane is moved out to the eye on its side, so that the faces cover the field of
// either eye. The planes of the view's frame alone are kept for the faces that close an
// elevation's cut.
void PROJECTION3D::ReadPlanes() {
    planeCount = obs->clipCount < 0 ? 0 : (obs->clipCount > 6 ? 6 : obs->clipCount);
    for (int j = 0; j < planeCount; ++j)
        planes[j] =
            PLANENORMAL{obs->clipNormals[j].x, obs->clipNormals[j].y, obs->clipNormals[j].z};
    for (int j = 0; j < 6; ++j)
        clipPoints[j] = obs->clipPoints[j];
    if (!(obs->flags & kObserverElevation) && planeCount >= 2) {
        const int64_t halfStep = std::abs(int64_t(obs->eyeStep) / 2);
        clipPoints[0].x = geom::Clamp32(int64_t(clipPoints[0].x) - halfStep);
        clipPoints[1].x = geom::Clamp32(int64_t(clipPoints[1].x) + halfStep);
    }
    for (int j = 0; j < planeCount; ++j)
        if (!CutFacesViewer(planes[j])) {
            framePoints[frameCount] = clipPoints[j];
            framePlanes[frameCount++] = planes[j];
        }
    closeCuts = elevationStore && turn && clip && frameCount < planeCount;
}

// The primitive's stored points copied into the work list, which the steps change in its
// place. False when memory runs out.
bool LoadPrimitive(PROJECTION3D& pr, int g, bool firstPrim, PRIMWORK* pm) {
    SCENE2D& s = pr.s;
    pm->g = g;
    pm->firstPrim = firstPrim;
    pm->prim = *static_cast<const DRAWPRIM*>(s.layer0.items.UseItem(g));
    pm->cls = ClassOf(pm->prim.type);
    pm->n = 0;
    pm->src = static_cast<POINT3D*>(
        g < s.points3D0.clusters.count ? s.points3D0.UseCluster(g, &pm->n) : nullptr);
    if (!pm->src) pm->n = 0;
    pr.work.Clear();
    if (pm->n > 0 && !pr.work.NewItems(pm->n)) return false;
    pm->w = static_cast<POINT3D*>(pr.work.UseItems());
    if (pm->n > 0) std::memcpy(pm->w, pm->src, size_t(pm->n) * sizeof(POINT3D));
    return true;
}

// A billboard always faces the camera: its stored points are turned about their centre (taken
// with its facing from its first primitive) to face the camera's heading, and its normal
// follows them.
void TurnBillboard(const PROJECTION3D& pr, PARTWORK& pw, PRIMWORK& pm) {
    ENTRY3DPART* part = pw.part;
    POINT3D* src = pm.src;
    const int32_t n = pm.n;
    if (pm.firstPrim) {
        BOX3D box;
        box.SetFromPoints(src, n);
        pw.billboardCx = HalfTowardZero(box.max.x) + HalfTowardZero(box.min.x);
        pw.billboardCy = HalfTowardZero(box.max.y) + HalfTowardZero(box.min.y);
        POINT3DD nrm{0, 0, 0};
        POINT3D::Polygon_GetNormal(src, n, &nrm);
        double a = std::atan2(nrm.y, nrm.x);
        if (a < 0) a += 2 * kPi;
        pw.billboardAngle = a - (pr.obs->h + kPi / 2);
    }
    const int moved = pm.prim.type == primkind::kDecorFrame ? n - 1 : n;
    if (moved > 0) {
        PT36(src, moved, src, -pw.billboardCx, -pw.billboardCy, 0);
        PT321(src, moved, src, pw.billboardCx, pw.billboardCy, 0, -pw.billboardAngle);
    }
    std::memcpy(pm.w, src, size_t(n) * sizeof(POINT3D));
    if (pm.firstPrim && n >= 3) {
        POINT3DD nrm{0, 0, 0};
        POINT3D::Polygon_GetCornerNormal(src, n, (part->flags & kPartMirrored) ? 1 : 0, &nrm);
        nrm.Normalize();
        part->normal = nrm;
    }
}

// Whether the part's face is seen from behind, told by its first primitive: an elevation looks
// along one direction, a perspective from its eye to the face. The back of a two-sided face is
// drawn (mirrored), any other back face is not.
void ClassifyFacing(const PROJECTION3D& pr, ENTRY3DPART* part, const POINT3D* src, int32_t n) {
    part->flags &= ~(kPartBackFace | kPartBackOfTwoSided);
    if (n < 3) {
        part->flags |= kPartBackFace;
        return;
    }
    const POINT3DD& nr = part->normal;
    double d;
    if (pr.elevationStore)
        d = double(pr.eyeX) * nr.x + double(pr.eyeY) * nr.y + double(pr.eyeZ) * nr.z;
    else
        d = (double(pr.eyeX) - src[0].x) * nr.x + (double(pr.eyeY) - src[0].y) * nr.y +
            (double(pr.eyeZ) - src[0].z) * nr.z;
    if (d >= 0) {
        if ((part->flags & kPartTwoSided) && d > 0)
            part->flags |= kPartBackOfTwoSided;
        else
            part->flags |= kPartBackFace;
    }
}

// A face's points into the camera's axes: a decor face is marked to be built flat, a billboard
// turned to the camera, the part's facing told, and the work points turned (the first
// primitive's give the part's depth bounds).
void TurnFace(PROJECTION3D& pr, PARTWORK& pw, PRIMWORK& pm) {
    ENTRY3DPART* part = pw.part;
    const uint8_t type = pm.prim.type;
    if (!(pr.s.flags & kStoreFlatDecor) &&
        (type == primkind::kDecor || type == primkind::kDecorFrame))
        part->flags |= kPartDecorToBuild;
    if ((part->flags & kPartBillboard) && pm.n > 0) TurnBillboard(pr, pw, pm);
    if (pm.firstPrim) ClassifyFacing(pr, part, pm.src, pm.n);
    if (pm.n > 0) {
        pr.obs->RotatePoints3D(pm.n, pm.w, pm.w, pm.firstPrim ? &pw.b[2] : nullptr,
                               pm.firstPrim ? &pw.b[5] : nullptr);
        // The fourth slot of a decor frame holds data, not a point.
        if (type == primkind::kDecorFrame && pm.n >= 4) pm.w[3] = pm.src[3];
    }
}

// A positioned primitive (a text, a symbol) turns its position alone: its other slots hold
// sizes and data, kept as they are with what the view does not use cleared.
void TurnPositioned(const PROJECTION3D& pr, PRIMWORK& pm) {
    const POINT3D* src = pm.src;
    POINT3D* w = pm.w;
    const int32_t n = pm.n;
    POINT3D first3D = src[0];
    pr.obs->RotatePoints3D(1, &first3D, &first3D, nullptr, nullptr);
    std::memset(w, 0, size_t(n) * sizeof(POINT3D));
    w[0] = first3D;
    if (n > 1) w[1] = POINT3D{src[1].x, src[1].y, src[1].z, 0};
    for (int i : {3, 4})
        if (n > i) w[i] = POINT3D{src[i].x, src[i].y, 0, 0};
    if (n > 5) std::memcpy(w + 5, src + 5, size_t(n - 5) * sizeof(POINT3D));
}

// A face clipped by the camera's planes (a face closing a cut by the frame's alone). A part
// seen in elevations only is shown there and hidden elsewhere, unclipped; a face wholly
// outside hides its part, and once the part's first face was cut, its other faces go with
// theirs. False when memory runs out.
bool ClipFace(PROJECTION3D& pr, const PARTWORK& pw, const PRIMWORK& pm) {
    ENTRY3DPART* part = pw.part;
    ENTRYSTATE* state = StateAt(pr.s, pw.p);
    if (part->flags & kPartElevationOnly) {
        if (pm.firstPrim) {
            part->flags &= ~kPartClipped;
            if (pr.elevationStore) {
                part->flags &= ~kPartOutside;
                if (state) state->bits &= uint8_t(~kEntryHidden);
            } else {
                part->flags |= kPartOutside;
                if (state) state->bits |= kEntryHidden;
            }
        }
        return true;
    }
    if (pr.work.count <= 0 || NeverClipped(pm.prim.type)) return true;
    if (pm.firstPrim && pr.turn) {
        part->flags &= ~(kPartClipped | kPartOutside);
        if (state) state->bits &= uint8_t(~kEntryHidden);
    }
    pr.clipped.Clear();
    const size_t at = size_t(pw.p - pw.firstPart);
    const bool closes = at < pr.closing.size() && pr.closing[at];
    const int r = POINT3D::Polygon_ClipByPlanes(
        static_cast<const POINT3D*>(pr.work.UseItems()), pr.work.count,
        pm.prim.type == primkind::kPolyline ? 0 : 1, closes ? pr.framePoints : pr.clipPoints,
        closes ? pr.framePlanes : pr.planes, closes ? pr.frameCount : pr.planeCount, &pr.clipped);
    if (r == 1) {
        if (!pr.work.SetItems(pr.clipped.UseItems(), pr.clipped.count)) return false;
        if (pm.firstPrim) part->flags |= kPartClipped;
    } else if (r == 2) {
        if (pm.firstPrim) {
            part->flags |= kPartOutside;
            if (state) state->bits |= kEntryHidden;
            if (!pr.turn) pr.work.Clear();
        } else if (part->flags & kPartClipped) {
            pr.work.Clear();
        }
    }
    return true;
}

// A face written as its 2D view points: projected unless its part is outside, mirrored for a
// back of a two-sided or mirrored face, grown into the part's view bounds (first primitive)
// and drawn when asked. False when memory runs out.
bool WriteFace(PROJECTION3D& pr, PARTWORK& pw, const PRIMWORK& pm, uint8_t bits) {
    const int m = pr.work.count;
    const auto* wp = static_cast<const POINT3D*>(pr.work.UseItems());
    auto* out = static_cast<POINT2D*>(Resize2DCluster(pr.s.points0, pm.g, m));
    if (!out) return false;
    if (m <= 0 || (pw.part->flags & kPartOutside)) return true;
    POINT3D::Tab_ProjectToView2D(wp, m, out, pr.mode, pr.camX, pr.camY, pr.camZ, pr.dist, pr.half);
    if (pm.firstPrim) {
        if (pw.part->flags & (kPartBackOfTwoSided | kPartMirrored)) PTN17(out, m, out);
        for (int i = 0; i < m; ++i) {
            pw.b[0] = std::min(pw.b[0], out[i].x);
            pw.b[1] = std::min(pw.b[1], out[i].y);
            pw.b[3] = std::max(pw.b[3], out[i].x);
            pw.b[4] = std::max(pw.b[4], out[i].y);
        }
    }
    if (pr.dc && !(bits & kEntryNotDrawn))
        pm.prim.DrawOutline(out, m, pr.dc, nullptr, (bits & kEntryHiddenByUser) ? 1 : 0);
    return true;
}

// What the primitive leaves in the 2D point list, by its class: a face its view points, a sign
// or a 3D dimension nothing (a sign hides its part in the view), a point list its work points
// byte for byte, a positioned primitive its record. False when memory runs out.
bool WritePrimitive(PROJECTION3D& pr, PARTWORK& pw, const PRIMWORK& pm) {
    const ENTRYSTATE* state = StateAt(pr.s, pw.p);
    const uint8_t bits = state ? state->bits : 0;
    switch (pm.cls) {
    case PrimClass::Face:
        return WriteFace(pr, pw, pm, bits);
    case PrimClass::Sign:
    case PrimClass::Dimension:
        if (pm.cls == PrimClass::Sign)
            if (ENTRYSTATE* st = StateAt(pr.s, pw.p)) st->bits |= kEntryHidden;
        return Resize2DCluster(pr.s.points0, pm.g, 0) != nullptr;
    case PrimClass::PointList: {
        const int64_t bytes = int64_t(pr.work.count) * int64_t(sizeof(POINT3D));
        const int slots = int((bytes - 1) / 8) + 1;
        auto* out = static_cast<POINT2D*>(Resize2DCluster(pr.s.points0, pm.g, slots));
        if (!out) return false;
        if (pr.work.count > 0) std::memcpy(out, pr.work.UseItems(), size_t(bytes));
        return true;
    }
    default:
        return WritePositioned(pr.s.points0, pm.g, pm.prim.type,
                               static_cast<const POINT3D*>(pr.work.UseItems()), pr.work.count,
                               pr.camX, pr.camZ) != 0;
    }
}

// One primitive through the steps asked for: turned, clipped, written. False when memory runs
// out.
bool ProjectPrimitive(PROJECTION3D& pr, PARTWORK& pw, int g, bool firstPrim) {
    PRIMWORK pm;
    if (!LoadPrimitive(pr, g, firstPrim, &pm)) return false;
    if (pr.turn && pm.cls == PrimClass::Face)
        TurnFace(pr, pw, pm);
    else if (pr.turn && pm.cls == PrimClass::Positioned && pm.n > 0)
        TurnPositioned(pr, pm);
    if (pr.clip && pm.cls == PrimClass::Face && !ClipFace(pr, pw, pm)) return false;
    return !pr.write || WritePrimitive(pr, pw, pm);
}

// A part's primitives projected, then its view bounds kept (its primitives' 2D clusters may
// have moved the list) and the store's order and shadows marked old; the caller may stop the
// run after each part.
void PROJECTION3D::ProjectPart(int p, int firstPart) {
    PARTWORK pw{p, firstPart, PartAt(s, p)};
    if (!pw.part || p >= s.layer0.clusters.count) return;
    const INDEX prims = static_cast<const INDEX*>(s.layer0.clusters.UseItems())[p];
    for (int k = 0; k < prims.count; ++k)
        if (!ProjectPrimitive(*this, pw, prims.first + k, k == 0)) {
            failed = true;
            return;
        }
    std::memcpy(PartAt(s, p)->bounds, pw.b, sizeof pw.b);
    s.flags |= kStoreOrderOld | kStoreShadowProjectionOld;
    if (cancel && cancel()) cancelled = true;
}

// An entry's parts, after the faces that close an elevation's cut were found among them.
void PROJECTION3D::ProjectEntry(int entry) {
    const INDEX span = static_cast<const INDEX*>(s.parts.clusters.UseItems())[entry];
    closing.clear();
    if (closeCuts)
        FindCutClosingParts(s, span.first, span.count, *obs, clipPoints, planes, planeCount,
                            &closing);
    for (int p = span.first; p < span.first + span.count && !cancelled && !failed; ++p)
        ProjectPart(p, span.first);
}

// The run's answer: 0 when memory ran out, or when it was stopped (the projection is then old
// and redone whole next time); 1 with the projection up to date.
int PROJECTION3D::Finish() {
    work.Destroy();
    clipped.Destroy();
    if (failed) return 0;
    if (cancelled) {
        s.flags |= kStoreProjectionOld;
        return 0;
    }
    s.flags &= ~kStoreProjectionOld;
    return 1;
}

} // namespace

int SCENE2D::Observe(HDC dc, TexQuadAbortProc cancel) {
    points0.Clear();
    drawOrder.Clear();
    if (!(flags & kStoreFlatDecor)) {
        layer1.ClearClusters(0, layer1.clusters.count);
        points1.Clear();
    }
    return ProjectEntries3D(0, GetEntry3DNb(), 7, dc, cancel);
}

int SCENE2D::ProjectEntries3D(int first, int count, int what, HDC dc, TexQuadAbortProc cancel) {
    if (!TakeRange(*this, &first, &count)) return 1;
    PROJECTION3D pr{.s = *this, .dc = dc, .cancel = cancel};
    pr.ReadCamera(what);
    pr.ReadPlanes();
    pr.work.Create(25, int(sizeof(POINT3D)));
    pr.clipped.Create(25, int(sizeof(POINT3D)));
    for (int e3 = first; e3 < first + count && !pr.cancelled && !pr.failed; ++e3)
        pr.ProjectEntry(e3);
    return pr.Finish();
}
