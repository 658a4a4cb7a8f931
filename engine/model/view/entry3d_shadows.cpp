// Shadows of the realist view. The store is looked at from the light with its own projection
// and overlap graph: every lit face gets, in world axes, the shadows that the parts standing
// between it and the light cast on it (layer 2 of its entry). Those polygons are then
// projected into the current view like the faces. The view's projected state is set aside
// while the light borrows the projection machinery, and comes back unchanged.
#include "engine/base/dico.h"
#include "engine/base/infownd.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/owner_files.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_shadows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kHiddenFacesProgressId = 311;
constexpr int kShadowsProgressId = 384;
constexpr int kShadowProjectionProgressId = 385;
constexpr int kProgressEvery = 512;

// In an elevation the light comes from aside of the view and a little above it.
constexpr double kElevationLightSide = 1.1780972450961724;  // 3 pi / 8
constexpr double kElevationLightAbove = 0.2617993877991494; // pi / 12
constexpr double kHalfPi = 1.5707963267948966;

constexpr int32_t kPartNoShadowReceived = 0x200000;
constexpr int32_t kPartNoShadowCast = 0x400000;
constexpr int32_t kPartReceivesNone = kPartNoShadowReceived | kPartOverlay | kPartLight |
                                      kPartSnapInner | kPartSnapOuter | kPartOutside |
                                      kPartBackFace;
constexpr uint8_t kEntryNoShadow = 0x08;
constexpr uint8_t kTypePolygon = 0;
constexpr uint8_t kTypeHole = 2;
constexpr int16_t kShadowWholeFace = int16_t(0x8000);
constexpr int kShadowPenStyle = 5; // null pen; its colour word names the occluding part
constexpr int32_t kFaceMargin = 10;
constexpr double kSmallestRing = 10.0;
constexpr int32_t kRecomputeFlags = kStoreProjectionOld | kStoreOrderOld;

ENTRY3DPART* PartAt(const SCENE2D& s, int index) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
}

const ENTRYSTATE* StateAt(const SCENE2D& s, int index) {
    return static_cast<const ENTRYSTATE*>(s.states.UseItem(index));
}

// The layer-0 primitives of an entry and the global index of the first one.
struct PRIMS {
    const DRAWPRIM* p = nullptr;
    int32_t first = 0;
    int32_t count = 0;
};

PRIMS PrimitivesOf(const SCENE2D& s, int entry) {
    PRIMS r;
    if (entry < 0 || entry >= s.layer0.clusters.count) return r;
    INDEX d{0, 0};
    r.p = static_cast<const DRAWPRIM*>(s.layer0.UseCluster(&d, entry));
    if (!r.p || d.count <= 0) return PRIMS{};
    r.first = d.first;
    r.count = d.count;
    return r;
}

// One point cluster of a point list (null and 0 when the list does not hold it).
template <class T> T* ClusterOf(const VLIST& list, int rank, int32_t* n) {
    *n = 0;
    if (rank < 0 || rank >= list.clusters.count) return nullptr;
    T* p = static_cast<T*>(list.UseCluster(rank, n));
    if (!p) *n = 0;
    return p;
}

bool IsLeftOut(const DRAWPRIM& first) {
    return first.brush.style == BS_HOLLOW || first.colourClass == 255 || first.colourClass == 254;
}

bool CastsShadows(const SCENE2D& s, int part) {
    const ENTRY3DPART* p = PartAt(s, part);
    const ENTRYSTATE* st = StateAt(s, part);
    if (!p || (p->flags & kPartNoShadowCast) || (st && (st->bits & kEntryNoShadow))) return false;
    const PRIMS prims = PrimitivesOf(s, part);
    return prims.count > 0 && !IsLeftOut(prims.p[0]);
}

COLORREF Halved(COLORREF c) {
    return (c >> 1) & 0x7F7F7F;
}

void ShowProgress(HWND info, const char* format, long a, long b) {
    if (!info || !format || !*format) return;
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    INFOWND_WriteText(info, text, nullptr, 0);
}

// A header of the same list that holds no block: the empty list left in a member's place.
LIST EmptyLike(const LIST& l) {
    LIST e = l;
    e.count = 0;
    e.capacity = 0;
    e.data = 0;
    return e;
}

VLIST EmptyLike(const VLIST& v) {
    VLIST e;
    e.clusters = EmptyLike(v.clusters);
    e.items = EmptyLike(v.items);
    return e;
}

// The view's projected state while the light uses the store: the four members that the
// light pass rewrites are moved aside whole; the parts, which it reads, are kept aside and
// a copy of them serves the pass.
struct PARKEDVIEW {
    VLIST parts;
    VLIST points0;
    LIST drawOrder;
    VLIST layer1;
    VLIST points1;
};

bool Park(SCENE2D& s, PARKEDVIEW* parked) {
    VLIST copy = EmptyLike(s.parts);
    if (!copy.Copy(&s.parts)) {
        copy.Destroy();
        return false;
    }
    parked->parts = s.parts;
    s.parts = copy;
    parked->points0 = s.points0;
    s.points0 = EmptyLike(parked->points0);
    parked->drawOrder = s.drawOrder;
    s.drawOrder = EmptyLike(parked->drawOrder);
    parked->layer1 = s.layer1;
    s.layer1 = EmptyLike(parked->layer1);
    parked->points1 = s.points1;
    s.points1 = EmptyLike(parked->points1);
    return true;
}

void Unpark(SCENE2D& s, const PARKEDVIEW& parked) {
    s.parts.Destroy();
    s.parts = parked.parts;
    s.points0.Destroy();
    s.points0 = parked.points0;
    s.drawOrder.Destroy();
    s.drawOrder = parked.drawOrder;
    s.layer1.Destroy();
    s.layer1 = parked.layer1;
    s.points1.Destroy();
    s.points1 = parked.points1;
}

// The shadows falling on the lit faces, computed from the projection and the front list made
// from the light. 0 when an append fails or memory runs out.
struct SHADOWPASS {
    SCENE2D& s;
    const OBSERVER& light;
    const VLIST& front;
    HWND info;
    char format[80];
    double cosH, sinH, cosV, sinV;
    DRAWPRIM shadow;
    VLIST rings;
    std::vector<POINT3D> turned;
    std::vector<POINT3D> lifted;

    SHADOWPASS(SCENE2D& store, const OBSERVER& observer, const VLIST& fronts, HWND window)
        : s(store), light(observer), front(fronts), info(window) {
        format[0] = 0;
        ILS(0, kShadowsProgressId, format, sizeof format);
        cosH = std::cos(light.h);
        sinH = std::sin(light.h);
        cosV = std::cos(light.v);
        sinV = std::sin(light.v);
        shadow.Init(kTypePolygon);
        shadow.SetPenAndBrush(kShadowPenStyle, 0, BS_SOLID, 0);
        shadow.value = -1;
        shadow.brush.hatch = -1;
        rings.Create(8, int(sizeof(POINT2D)), 8);
    }
    ~SHADOWPASS() { rings.Destroy(); }
    SHADOWPASS(const SHADOWPASS&) = delete;
    SHADOWPASS& operator=(const SHADOWPASS&) = delete;

    // Appends a shadow primitive with the ring lifted onto the face's plane (light axes)
    // and turned back into world axes; a ring too small or off the face is dropped.
    bool AddRing(const POINT2D* ring, int n, const RECT2D& faceBox, const POINT3D& origin,
                 const POINT3DD& normal) {
        if (n < 3) return true;
        RECT2D box;
        box.SetFromPoints(ring, n);
        const int64_t tol = (std::llabs(int64_t(faceBox.xmax) - faceBox.xmin) +
                             std::llabs(int64_t(faceBox.ymax) - faceBox.ymin)) /
                            100;
        const double area =
            std::fabs(double(box.xmax) - box.xmin) * std::fabs(double(box.ymax) - box.ymin);
        if (!box.IsInsideWithTolerance(&faceBox, int32_t(std::min<int64_t>(tol, INT32_MAX))) ||
            area < kSmallestRing)
            return true;
        lifted.resize(size_t(n));
        if (!POINT3D::Tab_FromPoint2DOnPlane(lifted.data(), n, ring, &origin, &normal, cosH, sinH,
                                             cosV, sinV))
            return true;
        return s.AddLastShadowPrimitive3D(&shadow, lifted.data(), n) != 0;
    }

    // The shadows cast on part i's face by the parts in front of it as seen from the light.
    bool Face(int i, const PRIMS& prims) {
        const int g0 = prims.first;
        int32_t n3 = 0, n2 = 0;
        const POINT3D* own = ClusterOf<const POINT3D>(s.points3D0, g0, &n3);
        const POINT2D* outline = ClusterOf<const POINT2D>(s.points0, g0, &n2);
        if (!own || n3 < 3 || !outline || n2 < 3) return true;
        const ENTRY3DPART* part = PartAt(s, i);
        turned.resize(size_t(n3));
        light.RotatePoints3D(n3, own, turned.data(), nullptr, nullptr);
        POINT3DD corner{0, 0, 0}, n{0, 0, 0};
        POINT3D::Polygon_GetCornerNormal(turned.data(), n3, (part->flags & kPartMirrored) != 0,
                                         &corner);
        if (corner.x == 0 && corner.y == 0 && corner.z == 0) return true;
        if (!POINT3D::Polygon_GetNormal(turned.data(), n3, &n)) return true;
        if (n.x * corner.x + n.y * corner.y + n.z * corner.z < 0) n = POINT3DD{-n.x, -n.y, -n.z};
        const double side = std::fabs(n.x) + std::fabs(n.z);
        if (side > 1e-6 && std::fabs(n.y) / side < 0.02) return true; // edge-on from the light
        shadow.brush.color = Halved(prims.p[0].brush.color);
        if (!POINT2D::Polygon_IsClockwise(outline, n2)) return true; // turned from the light
        RECT2D faceBox;
        faceBox.SetFromPoints(outline, n2);
        faceBox.Extend(nullptr, kFaceMargin, kFaceMargin);

        // A face with holes is one ring joined through them.
        const POINT2D* face = outline;
        int32_t nf = n2;
        POINT2D* joined = nullptr;
        if (prims.count > 1 && prims.p[1].type == kTypeHole) {
            int rings = 1;
            while (rings < prims.count && prims.p[rings].type == kTypeHole)
                ++rings;
            if (int64_t(g0) + rings <= s.points0.clusters.count) {
                const auto* d = static_cast<const INDEX*>(s.points0.clusters.UseItem(g0));
                const auto* base = static_cast<const POINT2D*>(s.points0.items.UseItems());
                int count = 0;
                joined =
                    d && base ? DRAWPRIM::Tab_JoinHoles(prims.p, rings, d, base, &count) : nullptr;
                if (!joined) return false;
                face = joined;
                nf = count;
            }
        }
        bool ok = true;
        int32_t nFront = 0;
        const auto* fronts = ClusterOf<const int32_t>(front, i, &nFront);
        for (int f = 0; ok && f < nFront; ++f) {
            const int x = fronts[f];
            if (!CastsShadows(s, x)) continue;
            const PRIMS xp = PrimitivesOf(s, x);
            for (int k = 0; ok && k < xp.count && (k == 0 || xp.p[k].type == kTypeHole); ++k) {
                int32_t nx = 0;
                auto* ring = ClusterOf<POINT2D>(s.points0, xp.first + k, &nx);
                if (!ring || nx < 3) continue;
                if (k > 0 && !POINT2D::Polygon_IsClockwise(ring, nx)) PTN17(ring, nx, ring);
                shadow.pen.color = uint32_t(x);
                shadow.type = xp.p[k].type;
                const int r = POINT2D::Polygon_Interference(face, nf, ring, nx, 0);
                const SBRUSH& xb = xp.p[0].brush;
                const bool plainSolid = xb.style == BS_SOLID && xb.hatch == -1;
                if (r == 2 && k == 0 && (xp.count == 1 || xp.p[1].type != kTypeHole) &&
                    !plainSolid) {
                    // The face lies wholly in a patterned shadow: its own outline says it all.
                    shadow.flags = int16_t(shadow.flags | kShadowWholeFace);
                    ok = s.AddLastShadowPrimitive3D(&shadow, own, n3) != 0;
                    continue;
                }
                shadow.flags = int16_t(shadow.flags & ~kShadowWholeFace);
                if (r == 0) continue; // apart: no common area
                if (r == 3) {
                    ok = AddRing(ring, nx, faceBox, turned[0], n);
                    continue;
                }
                rings.Clear();
                const int how = kPolyIntersection | (k > 0 ? kPolyCloseRings : 0);
                if (!POINT2D::Polygon_Boolean(face, nf, ring, nx, &rings, how)) continue;
                for (int c = 0; ok && c < rings.clusters.count; ++c) {
                    int32_t m = 0;
                    const auto* cut = ClusterOf<const POINT2D>(rings, c, &m);
                    if (cut) ok = AddRing(cut, m, faceBox, turned[0], n);
                }
            }
        }
        if (joined) GlobalFree(GlobalHandle(joined));
        return ok;
    }

    // Every part in turn; *marks gets the shadow projection flag for each face looked at.
    bool Run(int32_t* marks) {
        s.layer2.Clear();
        s.points3D2.Clear();
        const int partCount = s.parts.items.count;
        for (int i = 0; i < partCount; ++i) {
            if (i % kProgressEvery == 0) ShowProgress(info, format, long(i + 1), long(partCount));
            if (!s.layer2.AddCluster(nullptr, 0)) return false;
            const ENTRY3DPART* part = PartAt(s, i);
            const ENTRYSTATE* st = StateAt(s, i);
            if (!part || (part->flags & kPartReceivesNone) || (st && (st->bits & kEntryNoShadow)))
                continue;
            const PRIMS prims = PrimitivesOf(s, i);
            if (prims.count <= 0) {
                *marks |= kStoreShadowProjectionOld;
                continue;
            }
            if (IsLeftOut(prims.p[0])) continue;
            if (!Face(i, prims)) return false;
            *marks |= kStoreShadowProjectionOld;
        }
        return true;
    }
};

// One block of the projection file: a list header followed by its items, read into a list of
// its own. The header must name the item size expected here and counts that the rest of the
// file can hold.
bool ReadListBlock(HFILE h, int itemSize, LIST* out) {
    LIST header;
    if (_lread(h, &header, sizeof header) != sizeof header) return false;
    if (header.itemSize != itemSize || header.count < 0 || header.capacity < header.count)
        return false;
    const LONG at = _llseek(h, 0, FILE_CURRENT);
    const LONG end = _llseek(h, 0, FILE_END);
    if (at == HFILE_ERROR || end == HFILE_ERROR || _llseek(h, at, FILE_BEGIN) != at) return false;
    if (int64_t(header.count) * itemSize > int64_t(end) - at) return false;
    if (header.growStep <= 0) header.growStep = 1;
    header.data = 0;
    *out = header;
    if (out->Read(h)) return true;
    out->Destroy();
    return false;
}

// A cluster list then an item list, the clusters chained over the items end to end.
bool ReadVListBlock(HFILE h, int itemSize, VLIST* out) {
    if (!ReadListBlock(h, int(sizeof(INDEX)), &out->clusters)) return false;
    if (!ReadListBlock(h, itemSize, &out->items)) {
        out->clusters.Destroy();
        return false;
    }
    const auto* d = static_cast<const INDEX*>(out->clusters.UseItems());
    int64_t end = 0;
    bool ok = out->clusters.count == 0 || d;
    for (int k = 0; ok && k < out->clusters.count; ++k) {
        ok = d[k].first == end && d[k].count >= 0;
        end += d[k].count;
    }
    if (ok && end == out->items.count) return true;
    out->Destroy();
    return false;
}

bool SameClusters(const VLIST& a, const VLIST& b) {
    if (a.clusters.count != b.clusters.count || a.items.count != b.items.count) return false;
    const size_t bytes = size_t(a.clusters.count) * sizeof(INDEX);
    return bytes == 0 || std::memcmp(a.clusters.UseItems(), b.clusters.UseItems(), bytes) == 0;
}

} // namespace

namespace orvex {

int BuildShadows(SCENE2D* store, HWND info, TexQuadAbortProc cancel) {
    PARKEDVIEW parked;
    if (!Park(*store, &parked)) return 0;

    // The elevation observer slot becomes the light: an elevation without clipping.
    const OBSERVER savedElevation = store->elevation;
    double h = store->light.horizontal, v = store->light.vertical;
    if (store->flags & kStoreParallel) {
        h = savedElevation.h + kElevationLightSide;
        v = savedElevation.v - kElevationLightAbove;
    }
    std::memset(&store->elevation, 0, sizeof store->elevation);
    store->elevation.flags = kObserverElevation | kObserverNoClipping;
    store->elevation.h = h - kHalfPi;
    store->elevation.v = v;
    store->elevation.UpdateTrigAndClipPlanes();

    int32_t savedFlags = store->flags & 0xFFFF;
    store->flags |= kStoreParallel | kStoreProjectionOld;
    bool cancelled = false;
    // A projection that stops (cancelled or short of memory) leaves no shadows to build.
    bool ok = store->ProjectEntries3D(0, store->GetEntry3DNb(), 7, HDC(0), cancel) != 0;
    VLIST front;
    front.Create(70, 4, 8);
    if (ok) {
        char format[80] = {0};
        ILS(0, kHiddenFacesProgressId, format, sizeof format);
        int stopped = 0;
        ok = BuildOverlapGraph(store, &front, info, format, cancel, &stopped) != 0;
        if (stopped) cancelled = true;
    }
    bool built = false;
    if (ok && !cancelled) {
        SHADOWPASS pass(*store, store->elevation, front, info);
        built = pass.Run(&savedFlags);
    }
    front.Destroy();

    store->elevation = savedElevation;
    store->flags = (store->flags & ~0xFFFF) | savedFlags;
    Unpark(*store, parked);
    // Only a finished computation is up to date; a cancel or a failure leaves it to redo.
    if (built)
        store->flags &= ~kStoreShadowsOld;
    else
        store->flags |= kStoreShadowsOld;

    if (built && !ProjectShadows(store, info, cancel)) cancelled = true;
    if (info) INFOWND_WriteText(info, nullptr, nullptr, 0);
    return built && !cancelled ? 1 : 0;
}

int ProjectShadows(SCENE2D* store, HWND info, TexQuadAbortProc cancel) {
    store->points2.Clear();
    if (store->layer2.clusters.count <= 0) return 1;
    const bool elevationStore = (store->flags & kStoreParallel) != 0;
    OBSERVER& obs = elevationStore ? store->elevation : store->perspective;
    obs.UpdateTrigAndClipPlanes();
    int32_t camX = 0, camY = 0, camZ = 0, dist = 0, half = 0, parallel = 0;
    OBSERVER::GetProjectionParams(&obs, nullptr, nullptr, nullptr, &camX, &camY, &camZ, &dist,
                                  &half, &parallel);
    const int mode = (obs.flags & kObserverElevation) ? 0 : (parallel ? 1 : 2);
    char format[80] = {0};
    ILS(0, kShadowProjectionProgressId, format, sizeof format);

    LIST clipped;
    clipped.Create(25, int(sizeof(POINT3D)));
    std::vector<POINT2D> view;
    bool cancelled = false, failed = false;
    const int partCount = store->parts.items.count;
    const int count =
        store->layer2.clusters.count < partCount ? store->layer2.clusters.count : partCount;
    for (int i = 0; i < count && !cancelled && !failed; ++i) {
        if (i % kProgressEvery == 0) ShowProgress(info, format, long(i + 1), long(partCount));
        INDEX d{0, 0};
        if (!store->layer2.UseCluster(&d, i)) d.count = 0;
        const bool hidden = (PartAt(*store, i)->flags & kPartNotSorted) != 0;
        for (int j = 0; j < d.count && !failed; ++j) {
            const int g = d.first + j;
            int32_t n = 0;
            const auto* pts = hidden ? nullptr : ClusterOf<const POINT3D>(store->points3D2, g, &n);
            int m = 0;
            if (pts && n >= 3) {
                POINT3D::Polygon_ClipToObserver(pts, n, 1, &obs, &clipped);
                m = clipped.count >= 3 ? clipped.count : 0;
            }
            // The 2D clusters follow the shadow primitives one for one.
            while (!failed && store->points2.clusters.count < g)
                failed = !store->points2.AddCluster(nullptr, 0);
            if (failed) break;
            if (m > 0) {
                view.resize(size_t(m));
                POINT3D::Tab_ProjectToView2D(static_cast<const POINT3D*>(clipped.UseItems()), m,
                                             view.data(), mode, camX, camY, camZ, dist, half);
                // A shadow seen from behind its face is not drawn.
                if (!POINT2D::Polygon_IsClockwise(view.data(), m)) m = 0;
            }
            failed = !store->points2.AddCluster(m > 0 ? view.data() : nullptr, m);
        }
        if (cancel && cancel()) cancelled = true;
    }
    clipped.Destroy();
    if (cancelled || failed)
        store->flags |= kStoreShadowProjectionOld;
    else
        store->flags &= ~kStoreShadowProjectionOld;
    if (info) INFOWND_WriteText(info, nullptr, nullptr, 0);
    return cancelled || failed ? 0 : 1;
}

int SaveProjectionToFile(SCENE2D* store, const char* path) {
    if (!path || !*path) return 0;
    // The file is the engine's own scratch: its owner's alone, never reached through a link.
    const HANDLE handle =
        platform::CreateOwnerOnlyFile(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    const HFILE h = HFILE(handle);
    const bool ok = store->parts.WriteWithHeader(h) && store->points0.WriteWithHeader(h) &&
                    store->drawOrder.WriteWithHeader(h) && store->layer1.WriteWithHeader(h) &&
                    store->points1.WriteWithHeader(h);
    const bool closed = _lclose(h) == 0;
    if (!ok || !closed) {
        // Nothing of the store is given up for a file that does not hold it all.
        DeleteFileA(path);
        return 0;
    }
    store->points0.Clear();
    store->drawOrder.Clear();
    store->layer1.Clear();
    store->points1.Clear();
    return 1;
}

int LoadProjectionFromFile(SCENE2D* store, const char* path) {
    if (!path || !*path) {
        store->flags |= kRecomputeFlags;
        return 0;
    }
    const HANDLE handle = platform::CreateOwnerOnlyFile(path, GENERIC_READ, 0, OPEN_EXISTING);
    bool ok = handle != INVALID_HANDLE_VALUE;
    const HFILE h = HFILE(handle);
    // Each block is checked against this store before it takes its member's place: the same
    // parts, 2D clusters for no more primitives than there are, ranks of existing parts.
    int read = 0;
    if (ok) {
        VLIST v = EmptyLike(store->parts);
        ok = ReadVListBlock(h, int(sizeof(ENTRY3DPART)), &v) && SameClusters(v, store->parts);
        if (ok) {
            store->parts.Destroy();
            store->parts = v;
            ++read;
        } else {
            v.Destroy();
        }
    }
    if (ok) {
        VLIST v = EmptyLike(store->points0);
        ok = ReadVListBlock(h, int(sizeof(POINT2D)), &v) &&
             v.clusters.count <= store->layer0.items.count;
        if (ok) {
            store->points0.Destroy();
            store->points0 = v;
            ++read;
        } else {
            v.Destroy();
        }
    }
    if (ok) {
        LIST l = EmptyLike(store->drawOrder);
        ok = ReadListBlock(h, int(sizeof(int32_t)), &l);
        const auto* ranks = static_cast<const int32_t*>(l.UseItems());
        for (int i = 0; ok && i < l.count; ++i) {
            int32_t r;
            std::memcpy(&r, ranks + i, sizeof r);
            ok = r >= 0 && r < store->parts.items.count;
        }
        if (ok) {
            store->drawOrder.Destroy();
            store->drawOrder = l;
            ++read;
        } else {
            l.Destroy();
        }
    }
    if (ok) {
        VLIST v = EmptyLike(store->layer1);
        ok =
            ReadVListBlock(h, int(sizeof(DRAWPRIM)), &v) && v.clusters.count <= store->states.count;
        if (ok) {
            store->layer1.Destroy();
            store->layer1 = v;
            ++read;
        } else {
            v.Destroy();
        }
    }
    if (ok) {
        VLIST v = EmptyLike(store->points1);
        ok = ReadVListBlock(h, int(sizeof(POINT2D)), &v) &&
             v.clusters.count <= store->layer1.items.count;
        if (ok) {
            store->points1.Destroy();
            store->points1 = v;
            ++read;
        } else {
            v.Destroy();
        }
    }
    if (handle != INVALID_HANDLE_VALUE) _lclose(h);
    DeleteFileA(path);
    if (ok) return 1;
    // The members not read stay empty; the next drawing projects and sorts again.
    if (read < 2) store->points0.Clear();
    if (read < 3) store->drawOrder.Clear();
    if (read < 4) store->layer1.Clear();
    if (read < 5) store->points1.Clear();
    store->flags |= kRecomputeFlags;
    return 0;
}

} // namespace orvex
