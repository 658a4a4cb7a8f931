// 3D entries from catalogue blocks: a catalogue 3D drawing evaluated for one object into the
// last 3D entry of a store, block calls built by recursion.
//
// Drawings come from catalogue files: every slot, packed point and texture frame is read only
// when the primitive's cluster holds it, so a damaged drawing gives fewer parameters, never a
// read past its cluster.
#include "engine/model/view/block3d.h"

#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/primitive.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "platform/kernel/process.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// The call depth of the builders, -1 between builds, and whether the build running has
// already reported a call cut off.
int g_depth = -1;
bool g_loopLogged = false;

} // namespace

int SCENE2D_GetBlock3DDepth() {
    return g_depth;
}

void SCENE2D_ResetBlock3DDepth() {
    g_depth = -1;
    g_loopLogged = false;
}

bool SCENE2D_EnterBlock3D() {
    if (g_depth < 0) {
        g_loopLogged = false;
    } else if (g_loopLogged || g_depth + 1 > kMaxBlock3DNesting) {
        // After one cut-off the build makes no further nested call: a drawing that calls
        // itself several times would otherwise multiply its calls without end.
        // The user is told once a build, in a box without caption or owner window (answered
        // headless and logged like every other box); the build goes on with what it made.
        if (!g_loopLogged) orvex::ShowMessageBoxWithoutOwner("Loop in 3D call", nullptr, orvex::kMbOk);
        g_loopLogged = true;
        return false;
    }
    ++g_depth;
    return true;
}

void SCENE2D_LeaveBlock3D() {
    if (g_depth >= 0) --g_depth;
}

namespace {

constexpr double kDegree = geom::kPi / 180.0;
// A scale this small or less is no scale at all (as for plan blocks).
constexpr double kLeastScale = 1e-9;

// Raises the shared call depth for one build and lowers it on every way out.
struct DepthHold {
    bool entered;
    DepthHold() : entered(SCENE2D_EnterBlock3D()) {}
    ~DepthHold() {
        if (entered) SCENE2D_LeaveBlock3D();
    }
    DepthHold(const DepthHold&) = delete;
    DepthHold& operator=(const DepthHold&) = delete;
};

bool IsPartStarter(int kind) {
    return kind == 0 || kind == 15 || kind == 25 || kind == 28 || kind == 29 || kind == 39 ||
           kind == 40;
}
bool IsLight(int kind) {
    return kind == 33 || kind == 34 || kind == 35;
}
// The kinds a filtered part starter takes away with it.
bool FollowsStarter(int kind) {
    return kind == 0 || kind == 1 || kind == 2 || kind == 17 || kind == 45 || kind == 46 ||
           kind == 47;
}

int8_t ClampPercent8(int v) {
    return int8_t(std::clamp(v, -128, 127));
}

// The slots of one primitive: its cluster, or the points its packed items stand for.
struct SLOTS3D {
    const VPOINT3D* params = nullptr;
    int count = 0;
    std::vector<VPOINT3D> unpacked;
};

// Four packed points to a 32-byte item, never more than the cluster holds; leading points
// equal to the next and the trailing padding dropped.
void Unpack(const VPOINT3D* cluster, int items, SLOTS3D* out) {
    if (!cluster || items <= 0) return;
    const auto* pk = reinterpret_cast<const PACKPOINT3D*>(cluster);
    const int total = items * 4;
    auto same = [](const PACKPOINT3D& a, const PACKPOINT3D& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    int start = 0;
    while (start + 1 < total && same(pk[start], pk[start + 1]))
        ++start;
    const int n = PTM15(pk + start, total - start);
    out->unpacked.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        VPOINT3D& v = out->unpacked[size_t(i)];
        v.Init();
        const PACKPOINT3D& q = pk[start + i];
        v.axis[0] = VCOORD{q.x, 16384, 0};
        v.axis[1] = VCOORD{q.y, 16384, 0};
        v.axis[2] = VCOORD{q.z, 16384, 0};
        v.flags = kVpDefaultFlags;
    }
    out->params = out->unpacked.data();
    out->count = n;
}

// What the slots of one primitive evaluate to.
struct PARAMS3D {
    POINT3D position{0, 0, 0, 0};
    POINT3D target{0, 0, 0, 0};
    POINT3D size{0, 0, 0, 0};
    bool sizeIsEnd = false; // the size slot is an absolute end point of an extrusion
    double angles[3] = {0, 0, 0};
    int callDrawing = -1;
    POINT3D values{0, 0, 0, 0};
    POINT3D pair[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    bool hasLight = false;
    POINT3D light{0, 0, 0, 0}; // seven int16 light values in its 14 bytes
    bool hasExtra = false;
    CONSTVAL extra{};
    std::vector<POINT3D> points;
    bool hasFrame = false;
    int32_t frameCount = 0;
    POINT2DF uv[3] = {{0, 0}, {0, 0}, {0, 0}};
};

// Consumes the slots in the order of the kind's parameter word; a slot the cluster does not
// hold leaves its parameter at its default.
void Evaluate(const PRIMITIVE& p, const SLOTS3D& s, int32_t L, int32_t P, int32_t H,
              const double* scale, const CONSTVAL* constants, PARAMS3D* e) {
    const uint32_t f = PRIMITIVE_GetParamFlags(p.kind);
    int at = 0;
    auto take = [&]() -> const VPOINT3D* { return at < s.count ? &s.params[at++] : nullptr; };

    const VPOINT3D* positionSlot = nullptr;
    if (f & (kPrimPosition | kPrimStart)) {
        positionSlot = take();
        if (positionSlot) VPT32(positionSlot, 1, &e->position, L, P, H, scale);
    }
    bool hasEnd = false;
    if (f & kPrimSecond) {
        if (const VPOINT3D* end = take()) {
            float a[2] = {0, 0}, b[2] = {0, 0};
            if (positionSlot) positionSlot->ToFloatPoint2D(a, L, P);
            end->ToFloatPoint2D(b, L, P);
            const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1];
            e->size = POINT3D{geom::Trunc(std::hypot(dx, dy) + 0.5), 0, 0, 0};
            e->angles[0] = MTN1(dy, dx);
            e->angles[1] = e->angles[2] = 0;
            hasEnd = true;
        }
    }
    if (f & kPrimDimension) {
        if (const VPOINT3D* dim = take()) {
            POINT3D sz{0, 0, 0, 0};
            VPT32(dim, 1, &sz, L, P, H, nullptr);
            if (hasEnd) {
                e->size.y = sz.y;
                e->size.z = sz.z;
            } else {
                e->size = sz;
            }
            e->sizeIsEnd = (dim->flags & 0x2000) != 0;
        }
    }
    if (f & (kPrimAngle | kPrimPair | kPrim3DValue)) {
        if (const VPOINT3D* values = take()) {
            if (f & kPrimAngle)
                for (int k = 0; k < 3; ++k)
                    e->angles[k] = values->axis[k].offset * kDegree;
            if (f & kPrim3DValue) e->callDrawing = values->axis[0].den;
            if (f & kPrimPair) e->values = POINT3D{values->axis[0].num, values->axis[0].den, 0, 0};
        }
    }
    if (f & kPrimExtra) {
        if (const VPOINT3D* pair = take()) {
            e->pair[0] = POINT3D{pair->axis[0].num, pair->axis[1].num, pair->axis[2].num, 0};
            e->pair[1] =
                POINT3D{pair->axis[0].offset, pair->axis[1].offset, pair->axis[2].offset, 0};
        }
    }
    if (f & kPrimLights) {
        if (p.kind == 35)
            if (const VPOINT3D* target = take()) VPT32(target, 1, &e->target, L, P, H, scale);
        if (const VPOINT3D* light = take()) {
            std::memcpy(&e->light, light, sizeof e->light);
            e->hasLight = true;
        }
    }
    // The 16 constant pairs fill two slots; a cluster cut short has none.
    if ((f & kPrimPairs) && s.count - at >= 2) {
        VREFPAIR pairs[16];
        std::memcpy(pairs, &s.params[at], sizeof pairs);
        VREFPAIR resolved[16];
        PRIMITIVE_ResolveExtraBlock(
            resolved, pairs,
            constants ? reinterpret_cast<const PRIMPARAMVALUE*>(constants->pairs) : nullptr);
        std::memcpy(&e->extra, resolved, sizeof resolved);
        e->hasExtra = true;
        at += 2;
    }
    if ((f & kPrimPoints) && at < s.count) {
        const int n = s.count - at;
        e->points.resize(size_t(n));
        VPT32(s.params + at, n, e->points.data(), L, P, H, scale);
        at = s.count;
    }
    if (f & kPrimTextureUV) {
        if (const VPOINT3D* frame = take()) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(frame);
            std::memcpy(&e->frameCount, bytes, sizeof e->frameCount);
            std::memcpy(e->uv, bytes + 8, sizeof e->uv);
            e->hasFrame = true;
        }
    }
}

// Flags of a new part from the primitive that opens it (file: the catalogue is read from its
// open file).
int32_t NewPartFlags(int kind, bool starter, int32_t previous, HFILE file) {
    const int32_t overlay = kPartOverlay | (file > 0 ? kPartElevationOnly : 0);
    if (IsLight(kind)) return kPartLight;
    if (!starter) return overlay;
    switch (kind) {
    case 0:
        return previous & (kPartElevationOnly | kPartOverlay);
    case 25:
        return kPartTwoSided;
    case 28:
        return kPartBillboard;
    case 29:
        return overlay;
    case 39:
        return kPartSnapInner;
    case 40:
        return kPartSnapOuter;
    default:
        return 0;
    }
}


} // namespace

namespace {

// The final pass of a build: every primitive the call added to 3D entry E (from layer-0
// primitive `from` on) mirrored, turned and moved. Builds only ever append, so the new
// primitives lie in the entry's last part at the call's start (`partsBefore` parts then) and in
// the parts after it; an odd number of mirrors reverses the
// orientation of the parts it opened and the ends of its dimension segments.
void PlaceNewPrimitives3D(SCENE2D& s, int E, int32_t partsBefore, int32_t from, int32_t dx,
                          int32_t dy, int32_t dz, int32_t L, int32_t P, int32_t H, double a1,
                          double a2, double a3, uint32_t buildFlags) {
    const bool mx = buildFlags & kBuildMirrorX, my = buildFlags & kBuildMirrorY,
               mz = buildFlags & kBuildMirrorZ;
    const int odd = int(mx) + int(my) + int(mz) + int(L < 0) + int(P < 0) + int(H < 0);
    const bool reversed = (odd & 1) != 0;
    const bool moves = dx != 0 || dy != 0 || dz != 0 || a1 != 0 || a2 != 0 || a3 != 0;
    if (!mx && !my && !mz && !reversed && !moves) return;
    int32_t first = 0, total = 0;
    if (!s.GetEntry3DSpan(E, 1, &first, &total)) return;
    const int32_t start = first + std::max<int32_t>(partsBefore - 1, 0);
    for (int32_t k = start; k < first + total && k < s.layer0.clusters.count; ++k) {
        INDEX d{0, 0};
        s.layer0.UseCluster(&d, k);
        if (d.first + d.count <= from) continue;
        for (int j = 0; j < d.count; ++j) {
            const int32_t g = d.first + j;
            if (g < from) continue;
            auto* prim = static_cast<DRAWPRIM*>(s.layer0.items.UseItem(g));
            if (!prim) continue;
            if (mx) {
                auto swap1718 = [](uint8_t c) -> uint8_t {
                    return c == 17 ? 18 : c == 18 ? 17 : c;
                };
                prim->colourClass = swap1718(prim->colourClass);
                prim->baseClass = swap1718(prim->baseClass);
            }
            int32_t n = 0;
            auto* q = g < s.points3D0.clusters.count
                          ? static_cast<POINT3D*>(s.points3D0.UseCluster(g, &n))
                          : nullptr;
            if (q && n > 0) {
                const int moved = prim->GetPositionPointCount(n);
                for (int t = 0; t < moved; ++t) {
                    if (mx) q[t].x = geom::Neg(q[t].x);
                    if (my) q[t].y = geom::Neg(q[t].y);
                    if (mz) q[t].z = geom::Neg(q[t].z);
                }
                if (moved > 0 && moves)
                    POINT3D::Tab_Rotate3Move(q, moved, q, dx, dy, dz, a1, a2, a3);
                if (reversed && prim->type == 45) PT35(q, n, q);
            }
            if (reversed && j == 0)
                if (auto* part = static_cast<ENTRY3DPART*>(s.parts.items.UseItem(k)))
                    part->flags ^= kPartMirrored;
        }
    }
}

} // namespace

uint32_t DRAWFLAGS_FromCallOptions(uint16_t options) {
    const unsigned high = unsigned(options) >> 8;
    uint32_t f;
    switch (high & 3) {
    case 3:
        f = 0;
        break;
    case 1:
        f = kBuildSkipA04;
        break;
    case 2:
        f = kBuildSkipA02;
        break;
    default:
        f = kBuildSkipA04 | kBuildSkipA02;
        break;
    }
    if (high & 0x40)
        f |= kBuildSkipB08;
    else if (high & 0x80)
        f |= kBuildSkipB04;
    return f;
}

int SCENE2D::BuildEntry3D(const BLOCK3DBUILD& build, uint32_t* dimensionFlag) {
    // The builder's own short names: the move (dx, dy, dz), the size (L, P, H), the turns.
    const CATALOG* catalog = build.catalog;
    const HFILE file = build.file;
    const int drawing = build.drawing, primitiveIndex = build.primitiveIndex;
    const int32_t dx = build.position.x, dy = build.position.y, dz = build.position.z;
    const int32_t L = build.size.x, P = build.size.y, H = build.size.z;
    const double a1 = build.a1, a2 = build.a2, a3 = build.a3;
    const POINT3D* outline = build.outline;
    int outlineCount = build.outlineCount;
    const double* scale = build.scale;
    const uint8_t colourClass = build.colourClass;
    const int32_t texture = build.texture;
    const int8_t intensityOffset = build.intensityOffset;
    const CONSTVAL* constants = build.constants;
    const uint32_t buildFlags = build.buildFlags;
    // build.pair is handed down by kind 36 for the callee; nothing here reads it.
    if (drawing < 0) return 1;
    DepthHold hold;
    if (!hold.entered) return 1; // cut off: the callers go on with what was made
    const int depth = SCENE2D_GetBlock3DDepth();
    if (!outline) outlineCount = 0;
    if (scale && !(*scale > kLeastScale)) scale = nullptr;

    const int E = parts.clusters.count - 1;
    int result = 1;
    bool grew = false;
    const int32_t primsBefore = layer0.items.count;
    const int32_t partsBefore = E >= 0 ? parts.GetClusterNb(E, 0) : 0;
    try {
        ScopedList prims(32, kPrimitiveRecordSize);
        ScopedVList clusters(8, k3DSlotSize, 15);
        uint8_t record[k3DDrawingSize] = {};
        if (!catalog || E < 0 || E >= partGroups.clusters.count ||
            !catalog->Get3DDrawingData(drawing, record, &prims.l, &clusters.v, file) ||
            (prims.l.count > 0 && clusters.v.items.itemSize != k3DSlotSize))
            result = 0;

        int32_t old[16];
        std::fill(old, old + 16, 0);
        if (result && constants) catalog->FillConstVal(old, constants->pairs);
        uint8_t callerClass = colourClass;
        PRIMITIVE_RemapColourClass(&callerClass, buildFlags, 0);
        const bool rule1718 = ItemGet<int16_t>(record, 40) != 0;
        const uint16_t options = ItemGet<uint16_t>(record, 37);
        const uint8_t drawingOptions = record[37];
        int32_t optionFlags = 0;
        if (drawingOptions & 0x01) optionFlags |= kPartSmooth;
        if (drawingOptions & 0x02) optionFlags |= 0x200000;
        if (drawingOptions & 0x10) optionFlags |= 0x400000;

        // The part group of this call; its part count is written at the end.
        int group = -1;
        int newParts = 0;
        if (result) {
            PARTGROUP g{int16_t(drawing), int16_t(depth), parts.items.count, 0, int16_t(options)};
            group = partGroups.GetClusterNb(E, 0);
            if (!partGroups.AddItemInCluster(&g, E)) result = 0;
        }

        const int count = result ? prims.l.count : 0;
        bool dropFollowers = false;
        for (int i = 0; i < count && result == 1; ++i) {
            if (primitiveIndex != -1 && i != primitiveIndex) continue;
            PRIMITIVE p;
            if (!prims.l.GetItem(&p, i, 0)) {
                result = 0;
                break;
            }
            if (dropFollowers && FollowsStarter(p.kind)) continue;
            dropFollowers = false;
            const bool dropped = ((buildFlags & kBuildSkipA04) && (p.flagsA & 0x04)) ||
                                 ((buildFlags & kBuildSkipA02) && (p.flagsA & 0x02)) ||
                                 ((buildFlags & kBuildSkipB08) && (p.flagsB & 0x08)) ||
                                 ((buildFlags & kBuildSkipB04) && (p.flagsB & 0x04)) ||
                                 ((buildFlags & kBuildSkipA01) && (p.flagsA & 0x01));
            if (dropped) {
                dropFollowers = IsPartStarter(p.kind) && p.kind != 0;
                continue;
            }

            if (p.kind != 42) PRIMITIVE_RemapColourClass(&p.colourClass, buildFlags, rule1718);
            uint8_t ownClass = p.colourClass;
            int32_t ownTexture = p.texture;
            if (p.colourClass == 1) {
                ownClass = callerClass;
                ownTexture = texture;
            }

            int32_t m = 0;
            auto* cluster = i < clusters.v.clusters.count
                                ? static_cast<VPOINT3D*>(clusters.v.UseCluster(i, &m))
                                : nullptr;
            if (!cluster) m = 0;
            SLOTS3D slots;
            if (p.IsPacked()) {
                Unpack(cluster, m, &slots);
            } else {
                slots.params = cluster;
                slots.count = m;
                if (constants && cluster)
                    for (int k = 0; k < 16; ++k)
                        if (constants->pairs[k][0] != 0)
                            old[k] = PRIMITIVE_Resize3DOffsets(
                                &p, cluster, m, constants->pairs[k][0] & 0xFF, old[k],
                                uint16_t(constants->pairs[k][1]), 1);
            }
            PARAMS3D e;
            Evaluate(p, slots, L, P, H, scale, constants, &e);
            const int8_t nestedIntensity = ClampPercent8(intensityOffset + int8_t(p.layer));
            const CONSTVAL* nestedConstants = e.hasExtra ? &e.extra : constants;
            const uint32_t nestedFlags = uint32_t(p.GetDrawFlags(int32_t(buildFlags)));

            if (p.kind == 16 || p.kind == 50 || p.kind == 36) {
                result = BuildEntry3D({.catalog = catalog,
                                       .file = file,
                                       .drawing = e.callDrawing,
                                       .primitiveIndex = -1,
                                       .position = e.position,
                                       .size = e.size,
                                       .a1 = e.angles[0],
                                       .a2 = e.angles[1],
                                       .a3 = e.angles[2],
                                       .scale = scale,
                                       .colourClass = ownClass,
                                       .texture = ownTexture,
                                       .intensityOffset = nestedIntensity,
                                       .pair = p.kind == 36 ? e.pair : nullptr,
                                       .constants = nestedConstants,
                                       .buildFlags = nestedFlags},
                                      dimensionFlag);
                continue;
            }
            if (p.kind == 26 || p.kind == 27) {
                POINT3D at = e.position;
                at.x = geom::Add(at.x, dx);
                at.y = geom::Add(at.y, dy);
                at.z = geom::Add(at.z, dz);
                POINT3D size = e.size;
                POINT3DD normal{0, 0, 1};
                const POINT3DD* normalGiven = nullptr;
                const int n = int(e.points.size());
                if (e.sizeIsEnd && n > 0) {
                    size.x = geom::Add(size.x, -int64_t(e.points[0].x));
                    size.y = geom::Add(size.y, -int64_t(e.points[0].y));
                    size.z = geom::Add(size.z, -int64_t(e.points[0].z));
                    if (p.kind == 27 || POINT3D::Tab_IsLooped(e.points.data(), n)) {
                        if (POINT3D::Polygon_GetNormal(e.points.data(), n, &normal))
                            normal = POINT3DD{-normal.x, -normal.y, -normal.z};
                        else
                            normal = POINT3DD{0, 0, 1};
                    }
                    double az = 0, ax = 0;
                    POINT3D::Polygon_GetHorizontalAngles(e.points.data(), n, &az, &ax, &normal);
                    PT312(&size, 1, &size, az, ax, 0.0);
                    size.x = size.y = 0;
                    if (size.z < 0) {
                        size.z = geom::Neg(size.z);
                        PT35(e.points.data(), n, e.points.data());
                        normal = POINT3DD{-normal.x, -normal.y, -normal.z};
                    }
                    if (scale) size.z = geom::Trunc(std::floor(size.z / *scale + 0.5));
                    normalGiven = &normal;
                }
                // The path's own result does not stop this drawing.
                BuildEntry3DAlongPath({.catalog = catalog,
                                       .file = file,
                                       .drawing = e.callDrawing,
                                       .position = at,
                                       .size = size,
                                       .a1 = e.angles[0],
                                       .a2 = e.angles[1],
                                       .a3 = e.angles[2],
                                       .outline = n > 0 ? e.points.data() : nullptr,
                                       .outlineCount = n,
                                       .normal = normalGiven,
                                       .scale = scale,
                                       .colourClass = ownClass,
                                       .texture = ownTexture,
                                       .intensityOffset = nestedIntensity,
                                       .constants = nestedConstants,
                                       .buildFlags = nestedFlags});
                continue;
            }

            DRAWPRIM d;
            d.Init(p.kind);
            catalog->GetPrimitiveMaterial(ownClass, ownTexture, intensityOffset, &p, &d,
                                          int(buildFlags), file);
            int32_t entryParts = parts.GetClusterNb(E, 0);

            if (p.kind == 51) {
                int faceCount = 0;
                const POINT3D* face =
                    entryParts > 0 ? UseEntry3DPartPoints3D(E, -1, &faceCount) : nullptr;
                // A frame needs a face of three points and exactly three (u, v) pairs.
                if (face && faceCount >= 3 && e.hasFrame && e.frameCount == 3) {
                    const POINT3D triangle[3] = {face[0], face[1], face[2]};
                    float umin = e.uv[0].x, umax = umin, vmin = e.uv[0].y, vmax = vmin;
                    for (const POINT2DF& q : e.uv) {
                        umin = std::min(umin, q.x);
                        umax = std::max(umax, q.x);
                        vmin = std::min(vmin, q.y);
                        vmax = std::max(vmax, q.y);
                    }
                    const POINT2DF corners[3] = {{umin, vmin}, {umax, vmin}, {umin, vmax}};
                    POINT3D frame[3] = {triangle[0], triangle[0], triangle[0]};
                    POINT3D::Tab_FromTriangleUV(frame, 3, corners, triangle, e.uv);
                    for (POINT3D& q : frame)
                        q.flags = 0;
                    DRAWPRIM f = d;
                    f.type = 17;
                    f.flags = int16_t(f.flags | 0x80);
                    if (!AddLastEntryPrimitive3D(&f, frame, 3)) {
                        result = 0;
                        break;
                    }
                    // The primitive keeps its raw (u, v) pairs.
                    POINT3D raw[2];
                    std::memset(raw, 0, sizeof raw);
                    std::memcpy(raw, e.uv, sizeof e.uv);
                    e.points.assign(raw, raw + 2);
                    auto* last =
                        static_cast<ENTRY3DPART*>(parts.items.UseItem(parts.items.count - 1));
                    last->flags |= kPartTextured;
                } else {
                    e.points.clear();
                }
            }

            std::vector<POINT3D> pts;
            const bool light = IsLight(p.kind);
            const bool starter = IsPartStarter(p.kind);
            if (light) {
                pts.push_back(e.position);
                if (p.kind == 35) pts.push_back(e.target);
                pts.push_back(e.light);
            } else {
                pts = e.points;
            }

            if (light || starter || entryParts == 0) {
                int32_t previous = 0;
                if (entryParts > 0)
                    previous =
                        static_cast<const ENTRY3DPART*>(parts.items.UseItem(parts.items.count - 1))
                            ->flags;
                ENTRY3DPART part =
                    scene2d_detail::NewPart3D(NewPartFlags(p.kind, starter, previous, file) |
                                              optionFlags);
                if (p.kind == 0) part.flags &= ~kPartSmooth;
                part.drawing = int16_t(drawing);
                part.link = 0; // set by the append
                if (!light) {
                    d.type = 0;
                    if (p.kind == 0) {
                        POINT3D::Polygon_MoveAlongNormal(pts.data(), int(pts.size()), 2.0f);
                        d.flags = int16_t(d.flags | 0x200);
                    }
                    if (p.kind == 39 || p.kind == 40) d.colourClass = d.baseClass = 254;
                    if (POINT3D::Polygon_IsConcave(pts.data(), int(pts.size()))) {
                        part.flags |= kPartHoles;
                        part.flags &= ~kPartSmooth;
                    }
                }
                if (!AddEntry3DPart(&part, 1)) {
                    result = 0;
                    break;
                }
                ++newParts;
                if (buildFlags & kBuildPrimitiveIndex) {
                    auto* added =
                        static_cast<ENTRY3DPART*>(parts.items.UseItem(parts.items.count - 1));
                    added->link = int16_t(depth == 0 ? i : -1);
                }
            } else {
                auto* last = static_cast<ENTRY3DPART*>(parts.items.UseItem(parts.items.count - 1));
                if (p.kind == 2) {
                    last->flags &= ~kPartSmooth;
                    last->flags |= kPartFaceHoles;
                }
                if (p.kind == 42) pts.push_back(e.values);
                if (p.kind == 17 || p.kind == 42) {
                    if (buildFlags & kBuildSkipA02) d.flags = int16_t(d.flags | 0x4000);
                    if (buildFlags & kBuildSkipA04) d.flags = int16_t(d.flags | 0x2000);
                    last->flags |= kPartDecor | kPartDecorToBuild;
                    if (i == 0) last->flags |= 0x20000;
                }
                if (p.kind == 45 && dimensionFlag) *dimensionFlag = 1;
            }
            if (!AddLastEntryPrimitive3D(&d, pts.empty() ? nullptr : pts.data(), int(pts.size()))) {
                result = 0;
                break;
            }
        }

        if (result == 1 && group >= 0)
            if (auto* g = static_cast<PARTGROUP*>(partGroups.UseItemInCluster(E, group)))
                g->partCount = int16_t(newParts);

        grew = layer0.items.count > primsBefore;
    } catch (...) {
        // Memory ran out on the way: what was added stays, the build fails.
        result = 0;
        grew = E >= 0 && layer0.items.count > primsBefore;
    }

    if (grew)
        PlaceNewPrimitives3D(*this, E, partsBefore, primsBefore, dx, dy, dz, L, P, H, a1, a2, a3,
                             buildFlags);

    if (depth == 0 && E >= 0 && !(buildFlags & kBuildNoCut) && outlineCount >= 3) {
        try {
            CutEntry3DByOutline(E, outline, outlineCount);
        } catch (...) {
            result = 0;
        }
    }
    return result;
}

int SCENE2D::SetEntry3DFromBlock(int n, const BLOCK3DBUILD& build, uint32_t* dimensionFlag) try {
    if (n < 0 || n > GetEntry3DNb()) return 0;
    if (n == GetEntry3DNb() && !NewEntry3D()) return 0;
    if (build.drawing == -1) {
        if (parts.GetClusterNb(n, 0) > 0) ClearEntries3D(n, 1);
        return 1;
    }
    // The build as the block's entry makes it: no normal, intensity offset or pair.
    BLOCK3DBUILD b = build;
    b.normal = nullptr;
    b.intensityOffset = 0;
    b.pair = nullptr;
    if (!b.outline) b.outlineCount = 0;

    SCENE2DSCRATCH scratch{uint16_t(kStore3D)};
    if (!scratch.store) return 1; // no memory for the build: the entry stays as it was
    int built;
    if (((b.buildFlags & kBuildLinear) && b.outlineCount >= 2) ||
        ((b.buildFlags & kBuildPathModes) && b.outlineCount >= 3)) {
        built = scratch.store->BuildEntry3DAlongPath(b);
    } else {
        built = scratch.store->BuildEntry3D(b, dimensionFlag);
    }
    if (built) PutEntry3DFromScene2D(n, scratch.store, 0);
    return 1;
} catch (...) {
    // Memory ran out before the entry was put in place: it stays as it was.
    return 1;
}

int SCENE2D::BuildEntries3DFromCalls(const CATALOG* catalog, HFILE file, const uint8_t* records,
                                     int count, int primitiveIndex, uint32_t buildFlags) {
    if (count <= 0) return 1;
    if (!records) return 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * kBlockPlacementSize;
        POINT3D position, size;
        std::memcpy(&position, r + kPlacementPosition, sizeof position);
        std::memcpy(&size, r + kPlacementSize, sizeof size);
        BLOCK3DBUILD b;
        b.catalog = catalog;
        b.file = file;
        b.drawing = ItemGet<int16_t>(r, kPlacementDrawing);
        b.primitiveIndex = primitiveIndex;
        b.position = position;
        b.size = size;
        b.a1 = ItemGet<double>(r, kPlacementAngles);
        b.a2 = ItemGet<double>(r, kPlacementAngles + 8);
        b.a3 = ItemGet<double>(r, kPlacementAngles + 16);
        b.colourClass = r[kPlacementColour];
        b.texture = ItemGet<int16_t>(r, kPlacementTexture);
        b.buildFlags = buildFlags;
        if (!SetEntry3DFromBlock(GetEntry3DNb(), b, nullptr)) return 0;
    }
    return 1;
}

int SCENE2D::BuildBlockPreview3D(const CATALOG* catalog, HFILE file, const uint8_t* records,
                                 int count, int primitiveIndex, int decor, uint16_t options,
                                 POINT2D* corners) try {
    (void)decor; // the decor built is each record's own
    if (count <= 0 || !records) return 0;
    const uint32_t buildFlags = DRAWFLAGS_FromCallOptions(options) | kBuildPrimitiveIndex;
    const int firstEntry = GetEntry3DNb();
    if (!BuildEntries3DFromCalls(catalog, file, records, count, primitiveIndex, buildFlags))
        return 0;

    POINT3D size;
    std::memcpy(&size, records + kPlacementSize, sizeof size);
    POINT3D box8[8];
    PT39(box8, 1, 1, 1, size.x, size.y, size.z);
    BOX3D box;
    GetEntries3DBox3D(0, GetEntry3DNb(), &box);
    if (options & 0x02) {
        const POINT3D origin{0, 0, 0, 0};
        box.ExtendByPoint(&origin, 0, 0, 0);
        box.ExtendByPoint(&size, 0, 0, 0);
    }
    auto extent = [&](int axis) -> int64_t {
        const int32_t lo[3] = {box.min.x, box.min.y, box.min.z};
        const int32_t hi[3] = {box.max.x, box.max.y, box.max.z};
        return int64_t(hi[axis]) - lo[axis];
    };
    while (extent(0) > 32767 || extent(1) > 32767 || extent(2) > 32767) {
        box.min = POINT3D{box.min.x / 2, box.min.y / 2, box.min.z / 2, 0};
        box.max = POINT3D{box.max.x / 2, box.max.y / 2, box.max.z / 2, 0};
    }
    const int32_t ex = int32_t(extent(0)), ey = int32_t(extent(1)), ez = int32_t(extent(2));
    const int32_t hx = ex / 2, hy = ey / 2, hz = ez / 2;
    MoveEntries3D(0, GetEntry3DNb(), -hx, -hy, -hz);
    for (POINT3D& c : box8) {
        c.x = geom::Add(c.x, -int64_t(hx));
        c.y = geom::Add(c.y, -int64_t(hy));
        c.z = geom::Add(c.z, -int64_t(hz));
    }

    // The preview's camera record: a copy of the default drawing record, never the shared one.
    uint8_t view[k3DDrawingSize];
    std::memcpy(view, CATALOG::GetDefault3DDrawing(), sizeof view);
    ItemPut<int16_t>(view, 25, int16_t(ex));
    ItemPut<int16_t>(view, 27, int16_t(ey));
    ItemPut<int16_t>(view, 29, int16_t(ez));
    const int drawing = ItemGet<int16_t>(records, kPlacementDrawing);
    uint8_t own[k3DDrawingSize] = {};
    if (drawing >= 0 && catalog &&
        catalog->Get3DDrawingData(drawing, own, nullptr, nullptr, file)) {
        ItemPut<int16_t>(view, 33, ItemGet<int16_t>(own, 33));
        ItemPut<int16_t>(view, 35, ItemGet<int16_t>(own, 35));
        ItemPut<int16_t>(view, 42, ItemGet<int16_t>(own, 42));
    } else {
        ItemPut<int16_t>(view, 33, 20);
        ItemPut<int16_t>(view, 35, 20);
        ItemPut<int16_t>(view, 42, 60);
    }
    OBSERVER camera;
    camera.Set(ItemGet<int16_t>(view, 25), ItemGet<int16_t>(view, 27), ItemGet<int16_t>(view, 29),
               ItemGet<int16_t>(view, 33), ItemGet<int16_t>(view, 35), ItemGet<int16_t>(view, 42));
    POINT2D projected[8];
    OBSERVER::ProjectPoints3D(&camera, 8, box8, nullptr, projected);
    perspective = camera;
    light.horizontal = geom::kPi / 2;
    light.vertical = -geom::kPi / 4;
    light.value1 = 80;
    light.value2 = 30;
    Observe(HDC(0), nullptr);
    if (!(options & 0x10) && parts.items.count <= 5000) {
        SortHiddenFaces(HWND(0), nullptr);
        if (ItemGet<int32_t>(records, kPlacementDecor) != -1) {
            layer1.ClearClusters(0, layer1.clusters.count);
            points1.Clear();
            for (int i = 0; i < count; ++i) {
                const uint8_t* r = records + size_t(i) * kBlockPlacementSize;
                int built = 0;
                BuildEntry3DDecor(firstEntry + i,
                                  {.catalog = catalog,
                                   .file = file,
                                   .block = ItemGet<int32_t>(r, kPlacementDecor),
                                   .material = r[kPlacementColour],
                                   .texture = ItemGet<int16_t>(r, kPlacementTexture),
                                   .drawFlags = buildFlags},
                                  &built);
            }
        }
    }
    if (corners) std::memcpy(corners, projected, sizeof projected);
    return 1;
} catch (...) {
    return 0;
}
