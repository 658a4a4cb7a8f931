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
#include "engine/model/view/decor.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "platform/kernel/process.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/block3d_path.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/entry3d_hidden.h"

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
        if (!g_loopLogged)
            orvex::ShowMessageBoxWithoutOwner("Loop in 3D call", nullptr, orvex::kMbOk);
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

// Bits of the block preview's option word (its high byte gives the build flags): the box it
// frames reaches the origin and the first record's size; no hidden-face order and no decor.
constexpr uint16_t kPreviewFromOrigin = 0x02;
constexpr uint16_t kPreviewUnsorted = 0x10;
// A preview of more parts than this is drawn unordered and without decor.
constexpr int kPreviewMostPartsSorted = 5000;

// On a size slot, the flag that makes it an absolute end point of an extrusion.
constexpr uint16_t kVpSizeIsEnd = kVpArcControl;

// Flags of the drawing primitives the builder stores.
constexpr int16_t kDrawTextureFrame = 0x80;   // the frame a texture (u, v) primitive lays
constexpr int16_t kDrawMovedPolygon = 0x200;  // a polygon moved in front of its own plane
constexpr int16_t kDrawDecorSkipA04 = 0x2000; // decor of a build that skips option A 0x04
constexpr int16_t kDrawDecorSkipA02 = 0x4000; // ... option A 0x02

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
    using namespace primkind;
    return kind == kPolygon || kind == kFace || kind == kTwoSidedFace || kind == kBillboardFace ||
           kind == kOverlayFace || kind == kSnapInnerFace || kind == kSnapOuterFace;
}
bool IsLight(int kind) {
    using namespace primkind;
    return kind == kPointLight || kind == kOtherLight || kind == kSpotLight;
}
// The kinds a filtered part starter takes away with it.
bool FollowsStarter(int kind) {
    using namespace primkind;
    return kind == kPolygon || kind == kPolyline || kind == kHole || kind == kDecor ||
           kind == kDimensionSegment || kind == kHorizontalDimensionPoints ||
           kind == kVerticalDimensionPoints;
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
            e->sizeIsEnd = (dim->flags & kVpSizeIsEnd) != 0;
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
        if (p.kind == primkind::kSpotLight)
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
    case primkind::kPolygon:
        return previous & (kPartElevationOnly | kPartOverlay);
    case primkind::kTwoSidedFace:
        return kPartTwoSided;
    case primkind::kBillboardFace:
        return kPartBillboard;
    case primkind::kOverlayFace:
        return overlay;
    case primkind::kSnapInnerFace:
        return kPartSnapInner;
    case primkind::kSnapOuterFace:
        return kPartSnapOuter;
    default:
        return 0;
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

namespace {

// What one primitive hands on to what it lays (a called drawing, a profile along a path) or
// stores: its own colour class and texture, or the caller's for class 1; its intensity added
// to the caller's offset; its own constants, or the caller's; the build flags it gives a
// called drawing.
struct HANDEDON3D {
    uint8_t colourClass = 0;
    int32_t texture = 0;
    int8_t intensity = 0;
    const CONSTVAL* constants = nullptr;
    uint32_t buildFlags = 0;
};

// One build of a 3D drawing into the store's last 3D entry: the caller's record, and what the
// steps of the build share. Everything the build adds goes to that entry, from layer-0
// primitive `primsBefore` on.
struct BUILD3D {
    SCENE2D& store;
    const BLOCK3DBUILD from; // the caller's record, made sound: no outline count without an
                             // outline, no scale of next to nothing
    uint32_t* dimensionFlag; // set to 1 when a dimension segment is stored; null not wanted
    const int depth;         // the call depth of this build, 0 at the top

    // Set as the build starts.
    int entry = -1;          // the store's last 3D entry
    int32_t primsBefore = 0; // layer-0 primitives of the store before this build
    int32_t partsBefore = 0; // parts of the entry before this build

    // Read with the drawing.
    bool remap1718 = false;  // the drawing lets its classes 17 and 18 be remapped
    uint16_t options = 0;    // the drawing's option word, kept in the call's group
    int32_t optionFlags = 0; // the part flags the drawing's options give every new part
    uint8_t callerClass = 0; // the caller's colour class as the flags remap it
    int32_t saved[16] = {};  // the constants' values the drawing's tied offsets stand at now

    // While the primitives are built.
    int group = -1;             // the call's part group in the entry, -1 none
    int newParts = 0;           // the parts this call opened itself
    bool dropFollowers = false; // a filtered part starter takes what follows it away

    void Start();
    bool ReadDrawing(LIST* prims, VLIST* clusters, uint8_t* record) const;
    void ReadDrawingRecord(const uint8_t* record, bool readable);
    bool OpenGroup();
    int BuildPrimitives(const LIST& prims, const VLIST& clusters);
    bool PassesFilters(const PRIMITIVE& p);
    HANDEDON3D HandOn(PRIMITIVE& p) const;
    void ReadSlots(const PRIMITIVE& p, int i, const VLIST& clusters, SLOTS3D* out);
    int BuildPrimitive(PRIMITIVE& p, int i, const VLIST& clusters);
    int CallDrawing(const PRIMITIVE& p, const PARAMS3D& e, const HANDEDON3D& on);
    void LayAlongPath(const PRIMITIVE& p, PARAMS3D& e, const HANDEDON3D& on);
    bool AddTextureFrame(const DRAWPRIM& d, PARAMS3D& e, int32_t entryParts);
    std::vector<POINT3D> StoredPoints(const PRIMITIVE& p, const PARAMS3D& e) const;
    bool OpenPart(const PRIMITIVE& p, int i, int32_t entryParts, DRAWPRIM* d,
                  std::vector<POINT3D>* pts);
    void JoinLastPart(const PRIMITIVE& p, int i, const PARAMS3D& e, DRAWPRIM* d,
                      std::vector<POINT3D>* pts);
    int AddOwnPrimitive(const PRIMITIVE& p, int i, PARAMS3D& e, const HANDEDON3D& on);
    void CloseGroup() const;
    void PlaceAdded() const;
    int CutToOutline() const;

    ENTRY3DPART* LastPart() const {
        return static_cast<ENTRY3DPART*>(store.parts.items.UseItem(store.parts.items.count - 1));
    }
};

// The caller's record as a build reads it: an outline count needs an outline, and a scale of
// next to nothing is none.
BLOCK3DBUILD SoundBuild(BLOCK3DBUILD b) {
    if (!b.outline) b.outlineCount = 0;
    b.scale = UsableBlockScale(b.scale);
    return b;
}

// Notes the entry the build adds to (-1 when the store has no 3D entry) and how much it held.
void BUILD3D::Start() {
    entry = store.parts.clusters.count - 1;
    primsBefore = store.layer0.items.count;
    partsBefore = entry >= 0 ? store.parts.GetClusterNb(entry, 0) : 0;
}

// The drawing's record, primitives and slot clusters; false when there is no entry with its
// part-group cluster to build into, or the catalogue cannot give the drawing whole.
bool BUILD3D::ReadDrawing(LIST* prims, VLIST* clusters, uint8_t* record) const {
    return from.catalog && entry >= 0 && entry < store.partGroups.clusters.count &&
           from.catalog->Get3DDrawingData(from.drawing, record, prims, clusters, from.file) &&
           !(prims->count > 0 && clusters->items.itemSize != k3DSlotSize);
}

// What the drawing's record gives every primitive: the catalogue's values of the caller's
// constants (for a drawing that could be read), the caller's class remapped, whether classes
// 17 and 18 may be remapped, the option word and the part flags of the drawing's options.
void BUILD3D::ReadDrawingRecord(const uint8_t* record, bool readable) {
    if (readable && from.constants) from.catalog->FillConstVal(saved, from.constants->pairs);
    callerClass = from.colourClass;
    PRIMITIVE_RemapColourClass(&callerClass, from.buildFlags, 0);
    remap1718 = ItemGet<int16_t>(record, k3DDrawingEntityNumber) != 0;
    options = ItemGet<uint16_t>(record, k3DDrawingOptions);
    const uint8_t drawingOptions = record[k3DDrawingOptions];
    if (drawingOptions & k3DDrawingSmooth) optionFlags |= kPartSmooth;
    if (drawingOptions & k3DDrawingNoShadowReceived) optionFlags |= kPartNoShadowReceived;
    if (drawingOptions & k3DDrawingNoShadowCast) optionFlags |= kPartNoShadowCast;
}

// The part group of this call, its part count written when the call ends; false when the
// store cannot take it.
bool BUILD3D::OpenGroup() {
    PARTGROUP g{int16_t(from.drawing), int16_t(depth), store.parts.items.count, 0,
                int16_t(options)};
    group = store.partGroups.GetClusterNb(entry, 0);
    return store.partGroups.AddItemInCluster(&g, entry) != 0;
}

// The drawing's primitives in turn (only the one asked for, when one is); 1, or 0 at the
// first that fails.
int BUILD3D::BuildPrimitives(const LIST& prims, const VLIST& clusters) {
    int result = 1;
    for (int i = 0; i < prims.count && result == 1; ++i) {
        if (from.primitiveIndex != -1 && i != from.primitiveIndex) continue;
        PRIMITIVE p;
        if (!prims.GetItem(&p, i, 0)) return 0;
        if (PassesFilters(p)) result = BuildPrimitive(p, i, clusters);
    }
    return result;
}

// The option filters: the build flags drop primitives of some option bits; a part starter
// dropped (a polygon aside) takes away the polygons, lines, holes, decor and dimension marks
// that follow it.
bool BUILD3D::PassesFilters(const PRIMITIVE& p) {
    if (dropFollowers && FollowsStarter(p.kind)) return false;
    dropFollowers = false;
    const uint32_t flags = from.buildFlags;
    const bool dropped = ((flags & kBuildSkipA04) && (p.flagsA & 0x04)) ||
                         ((flags & kBuildSkipA02) && (p.flagsA & 0x02)) ||
                         ((flags & kBuildSkipB08) && (p.flagsB & 0x08)) ||
                         ((flags & kBuildSkipB04) && (p.flagsB & 0x04)) ||
                         ((flags & kBuildSkipA01) && (p.flagsA & 0x01));
    if (!dropped) return true;
    dropFollowers = IsPartStarter(p.kind) && p.kind != primkind::kPolygon;
    return false;
}

// The primitive's colour class remapped for the build (a decor frame keeps its own), and what
// it hands on. Its constants and flags are set once its slots are read.
HANDEDON3D BUILD3D::HandOn(PRIMITIVE& p) const {
    if (p.kind != primkind::kDecorFrame)
        PRIMITIVE_RemapColourClass(&p.colourClass, from.buildFlags, remap1718);
    HANDEDON3D on{.colourClass = p.colourClass, .texture = p.texture};
    if (p.colourClass == 1) {
        on.colourClass = callerClass;
        on.texture = from.texture;
    }
    on.intensity = ClampPercent8(from.intensityOffset + int8_t(p.layer));
    return on;
}

// The slots of primitive i: its cluster's, or the points its packed items stand for. The
// caller's constant values move the cluster's tied offsets first.
void BUILD3D::ReadSlots(const PRIMITIVE& p, int i, const VLIST& clusters, SLOTS3D* out) {
    int32_t m = 0;
    auto* cluster =
        i < clusters.clusters.count ? static_cast<VPOINT3D*>(clusters.UseCluster(i, &m)) : nullptr;
    if (!cluster) m = 0;
    if (p.IsPacked()) {
        Unpack(cluster, m, out);
        return;
    }
    out->params = cluster;
    out->count = m;
    const CONSTVAL* constants = from.constants;
    if (constants && cluster)
        for (int k = 0; k < 16; ++k)
            if (constants->pairs[k][0] != 0)
                saved[k] = PRIMITIVE_Resize3DOffsets(&p, cluster, m, constants->pairs[k][0] & 0xFF,
                                                     saved[k], uint16_t(constants->pairs[k][1]), 1);
}

// One primitive: its finish, its slots and what they evaluate to, then what its kind lays.
// 1, or 0 when it fails.
int BUILD3D::BuildPrimitive(PRIMITIVE& p, int i, const VLIST& clusters) {
    HANDEDON3D on = HandOn(p);
    SLOTS3D slots;
    ReadSlots(p, i, clusters, &slots);
    PARAMS3D e;
    Evaluate(p, slots, from.size.x, from.size.y, from.size.z, from.scale, from.constants, &e);
    on.constants = e.hasExtra ? &e.extra : from.constants;
    on.buildFlags = uint32_t(p.GetDrawFlags(int32_t(from.buildFlags)));

    switch (p.kind) {
    case primkind::kCall3D:
    case primkind::kCall3DWithPair:
    case primkind::kCall3DBetween:
        return CallDrawing(p, e, on);
    case primkind::kProfileAlongPath:
    case primkind::kProfileAroundOutline:
        // The path's own result does not stop this drawing.
        LayAlongPath(p, e, on);
        return 1;
    default:
        return AddOwnPrimitive(p, i, e, on);
    }
}

// A block call: the called drawing at the call's position, size and turn, without outline,
// in this build's scale; a call with a pair hands its pair down. Its result is the call's.
int BUILD3D::CallDrawing(const PRIMITIVE& p, const PARAMS3D& e, const HANDEDON3D& on) {
    return orvex::BuildEntry3D(&store,
                               {.catalog = from.catalog,
                                .file = from.file,
                                .drawing = e.callDrawing,
                                .primitiveIndex = -1,
                                .position = e.position,
                                .size = e.size,
                                .a1 = e.angles[0],
                                .a2 = e.angles[1],
                                .a3 = e.angles[2],
                                .scale = from.scale,
                                .colourClass = on.colourClass,
                                .texture = on.texture,
                                .intensityOffset = on.intensity,
                                .pair = p.kind == primkind::kCall3DWithPair ? e.pair : nullptr,
                                .constants = on.constants,
                                .buildFlags = on.buildFlags},
                               dimensionFlag);
}

// A profile laid along the primitive's points or over their outline, moved with
// this build. A size slot given as an end point becomes the height from the points' plane to
// it, the plane's normal handed to the path builder.
void BUILD3D::LayAlongPath(const PRIMITIVE& p, PARAMS3D& e, const HANDEDON3D& on) {
    POINT3D at = e.position;
    at.x = geom::Add(at.x, from.position.x);
    at.y = geom::Add(at.y, from.position.y);
    at.z = geom::Add(at.z, from.position.z);
    POINT3D size = e.size;
    POINT3DD normal{0, 0, 1};
    const POINT3DD* normalGiven = nullptr;
    const int n = int(e.points.size());
    if (e.sizeIsEnd && n > 0) {
        size.x = geom::Add(size.x, -int64_t(e.points[0].x));
        size.y = geom::Add(size.y, -int64_t(e.points[0].y));
        size.z = geom::Add(size.z, -int64_t(e.points[0].z));
        if (p.kind == primkind::kProfileAroundOutline ||
            POINT3D::Tab_IsLooped(e.points.data(), n)) {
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
        if (from.scale) size.z = geom::Trunc(std::floor(size.z / *from.scale + 0.5));
        normalGiven = &normal;
    }
    orvex::BuildEntry3DAlongPath(&store, {.catalog = from.catalog,
                                          .file = from.file,
                                          .drawing = e.callDrawing,
                                          .position = at,
                                          .size = size,
                                          .a1 = e.angles[0],
                                          .a2 = e.angles[1],
                                          .a3 = e.angles[2],
                                          .outline = n > 0 ? e.points.data() : nullptr,
                                          .outlineCount = n,
                                          .normal = normalGiven,
                                          .scale = from.scale,
                                          .colourClass = on.colourClass,
                                          .texture = on.texture,
                                          .intensityOffset = on.intensity,
                                          .constants = on.constants,
                                          .buildFlags = on.buildFlags});
}

// A texture frame on the last part's face: a frame of three points, made from the
// face's first three vertices and the (u, v) pairs' bounds, is stored as a primitive of its
// own, and the primitive itself keeps the raw pairs. Without a face of three points or exactly
// three pairs it keeps no points and no frame is made. False when the store cannot take the
// frame.
bool BUILD3D::AddTextureFrame(const DRAWPRIM& d, PARAMS3D& e, int32_t entryParts) {
    int faceCount = 0;
    const POINT3D* face =
        entryParts > 0 ? store.UseEntry3DPartPoints3D(entry, -1, &faceCount) : nullptr;
    if (!face || faceCount < 3 || !e.hasFrame || e.frameCount != 3) {
        e.points.clear();
        return true;
    }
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
    f.type = primkind::kDecor;
    f.flags = int16_t(f.flags | kDrawTextureFrame);
    if (!store.AddLastEntryPrimitive3D(&f, frame, 3)) return false;
    POINT3D raw[2];
    std::memset(raw, 0, sizeof raw);
    std::memcpy(raw, e.uv, sizeof e.uv);
    e.points.assign(raw, raw + 2);
    LastPart()->flags |= kPartTextured;
    return true;
}

// The points a primitive stores: a light's position (a spot's target next) and its seven
// values as one more item; any other kind its point list.
std::vector<POINT3D> BUILD3D::StoredPoints(const PRIMITIVE& p, const PARAMS3D& e) const {
    if (!IsLight(p.kind)) return e.points;
    std::vector<POINT3D> pts;
    pts.push_back(e.position);
    if (p.kind == primkind::kSpotLight) pts.push_back(e.target);
    pts.push_back(e.light);
    return pts;
}

// A new part for a light, a part starter or a first primitive, with the flags of its kind and
// of the drawing's options; a face stores a face polygon (a polygon moved 2 units
// against its own normal, snap points in class 254). Under kBuildPrimitiveIndex the part keeps
// its primitive's index at the top, -1 deeper. False when the store cannot take it.
bool BUILD3D::OpenPart(const PRIMITIVE& p, int i, int32_t entryParts, DRAWPRIM* d,
                       std::vector<POINT3D>* pts) {
    const bool light = IsLight(p.kind);
    int32_t previous = 0;
    if (entryParts > 0) previous = LastPart()->flags;
    ENTRY3DPART part = scene2d_detail::NewPart3D(
        NewPartFlags(p.kind, IsPartStarter(p.kind), previous, from.file) | optionFlags);
    if (p.kind == primkind::kPolygon) part.flags &= ~kPartSmooth;
    part.drawing = int16_t(from.drawing);
    part.link = 0; // set by the append
    if (!light) {
        d->type = primkind::kPolygon;
        if (p.kind == primkind::kPolygon) {
            POINT3D::Polygon_MoveAlongNormal(pts->data(), int(pts->size()), 2.0f);
            d->flags = int16_t(d->flags | kDrawMovedPolygon);
        }
        if (p.kind == primkind::kSnapInnerFace || p.kind == primkind::kSnapOuterFace)
            d->colourClass = d->baseClass = 254;
        if (POINT3D::Polygon_IsConcave(pts->data(), int(pts->size()))) {
            part.flags |= kPartHoles;
            part.flags &= ~kPartSmooth;
        }
    }
    if (!store.AddEntry3DPart(&part, 1)) return false;
    ++newParts;
    if (from.buildFlags & kBuildPrimitiveIndex) LastPart()->link = int16_t(depth == 0 ? i : -1);
    return true;
}

// A primitive of the last part: a hole takes the part's smoothing away, a decor frame keeps
// its two values as a fourth point, decor marks its part as decor to build (and as the
// drawing's first decor for primitive 0), a dimension segment tells the caller.
void BUILD3D::JoinLastPart(const PRIMITIVE& p, int i, const PARAMS3D& e, DRAWPRIM* d,
                           std::vector<POINT3D>* pts) {
    ENTRY3DPART* last = LastPart();
    if (p.kind == primkind::kHole) {
        last->flags &= ~kPartSmooth;
        last->flags |= kPartFaceHoles;
    }
    if (p.kind == primkind::kDecorFrame) pts->push_back(e.values);
    if (p.kind == primkind::kDecor || p.kind == primkind::kDecorFrame) {
        if (from.buildFlags & kBuildSkipA02) d->flags = int16_t(d->flags | kDrawDecorSkipA02);
        if (from.buildFlags & kBuildSkipA04) d->flags = int16_t(d->flags | kDrawDecorSkipA04);
        last->flags |= kPartDecor | kPartDecorToBuild;
        if (i == 0) last->flags |= kPartDecorFirst;
    }
    if (p.kind == primkind::kDimensionSegment && dimensionFlag) *dimensionFlag = 1;
}

// A primitive the build stores itself, in its material: in a part of its own or in the last
// part, with its points. 1, or 0 when the store cannot take it.
int BUILD3D::AddOwnPrimitive(const PRIMITIVE& p, int i, PARAMS3D& e, const HANDEDON3D& on) {
    DRAWPRIM d;
    d.Init(p.kind);
    from.catalog->GetPrimitiveMaterial(on.colourClass, on.texture, from.intensityOffset, &p, &d,
                                       int(from.buildFlags), from.file);
    const int32_t entryParts = store.parts.GetClusterNb(entry, 0);
    if (p.kind == primkind::kTextureFrame && !AddTextureFrame(d, e, entryParts)) return 0;
    std::vector<POINT3D> pts = StoredPoints(p, e);
    if (IsLight(p.kind) || IsPartStarter(p.kind) || entryParts == 0) {
        if (!OpenPart(p, i, entryParts, &d, &pts)) return 0;
    } else {
        JoinLastPart(p, i, e, &d, &pts);
    }
    return store.AddLastEntryPrimitive3D(&d, pts.empty() ? nullptr : pts.data(), int(pts.size()))
               ? 1
               : 0;
}

// The call's group counts the parts the call opened itself.
void BUILD3D::CloseGroup() const {
    if (group < 0) return;
    if (auto* g = static_cast<PARTGROUP*>(store.partGroups.UseItemInCluster(entry, group)))
        g->partCount = int16_t(newParts);
}

// The final pass: every primitive the call added mirrored, turned and moved. Builds only ever
// append, so the new primitives lie in the entry's last part at the call's start and in the
// parts after it; an odd number of mirrors (negative sizes count) reverses the orientation of
// the parts it opened and the ends of its dimension segments.
void BUILD3D::PlaceAdded() const {
    const uint32_t flags = from.buildFlags;
    const int32_t L = from.size.x, P = from.size.y, H = from.size.z;
    const int32_t dx = from.position.x, dy = from.position.y, dz = from.position.z;
    const double a1 = from.a1, a2 = from.a2, a3 = from.a3;
    const bool mx = flags & kBuildMirrorX, my = flags & kBuildMirrorY, mz = flags & kBuildMirrorZ;
    const int odd = int(mx) + int(my) + int(mz) + int(L < 0) + int(P < 0) + int(H < 0);
    const bool reversed = (odd & 1) != 0;
    const bool moves = dx != 0 || dy != 0 || dz != 0 || a1 != 0 || a2 != 0 || a3 != 0;
    if (!mx && !my && !mz && !reversed && !moves) return;
    SCENE2D& s = store;
    int32_t first = 0, total = 0;
    if (!s.GetEntry3DSpan(entry, 1, &first, &total)) return;
    const int32_t start = first + std::max<int32_t>(partsBefore - 1, 0);
    for (int32_t k = start; k < first + total && k < s.layer0.clusters.count; ++k) {
        INDEX d{0, 0};
        s.layer0.UseCluster(&d, k);
        if (d.first + d.count <= primsBefore) continue;
        for (int j = 0; j < d.count; ++j) {
            const int32_t g = d.first + j;
            if (g < primsBefore) continue;
            auto* prim = static_cast<DRAWPRIM*>(s.layer0.items.UseItem(g));
            if (!prim) continue;
            if (mx) {
                // Mirrored in X, a finish of the left hand becomes the right hand's.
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
                if (reversed && prim->type == primkind::kDimensionSegment) PT35(q, n, q);
            }
            if (reversed && j == 0)
                if (auto* part = static_cast<ENTRY3DPART*>(s.parts.items.UseItem(k)))
                    part->flags ^= kPartMirrored;
        }
    }
}

// The outermost build cuts its entry by the caller's outline, unless it is laid along a path.
// 1, or 0 when memory runs out on the way.
int BUILD3D::CutToOutline() const {
    if (depth != 0 || entry < 0 || (from.buildFlags & kBuildNoCut) || from.outlineCount < 3)
        return 1;
    try {
        orvex::CutEntry3DByOutline(&store, entry, from.outline, from.outlineCount);
    } catch (...) {
        return 0;
    }
    return 1;
}

} // namespace

namespace orvex {

int BuildEntry3D(SCENE2D* store, const BLOCK3DBUILD& build, uint32_t* dimensionFlag) {
    if (build.drawing < 0) return 1;
    DepthHold hold;
    if (!hold.entered) return 1; // cut off: the callers go on with what was made
    BUILD3D b{.store = *store,
              .from = SoundBuild(build),
              .dimensionFlag = dimensionFlag,
              .depth = SCENE2D_GetBlock3DDepth()};
    int result = 1;
    bool grew = false;
    b.Start();
    try {
        ScopedList prims(32, kPrimitiveRecordSize);
        ScopedVList clusters(8, k3DSlotSize, 15);
        uint8_t record[k3DDrawingSize] = {};
        if (!b.ReadDrawing(&prims.l, &clusters.v, record)) result = 0;
        b.ReadDrawingRecord(record, result == 1);
        if (result && !b.OpenGroup()) result = 0;
        if (result) result = b.BuildPrimitives(prims.l, clusters.v);
        if (result == 1) b.CloseGroup();
        grew = store->layer0.items.count > b.primsBefore;
    } catch (...) {
        // Memory ran out on the way: what was added stays, the build fails.
        result = 0;
        grew = b.entry >= 0 && store->layer0.items.count > b.primsBefore;
    }
    if (grew) b.PlaceAdded();
    if (!b.CutToOutline()) result = 0;
    return result;
}

int SetEntry3DFromBlock(SCENE2D* store, int n, const BLOCK3DBUILD& build,
                        uint32_t* dimensionFlag) try {
    if (n < 0 || n > store->GetEntry3DNb()) return 0;
    if (n == store->GetEntry3DNb() && !store->NewEntry3D()) return 0;
    if (build.drawing == -1) {
        if (store->parts.GetClusterNb(n, 0) > 0) store->ClearEntries3D(n, 1);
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
        built = BuildEntry3DAlongPath(scratch.store, b);
    } else {
        built = BuildEntry3D(scratch.store, b, dimensionFlag);
    }
    if (built) store->PutEntry3DFromScene2D(n, scratch.store, 0);
    return 1;
} catch (...) {
    // Memory ran out before the entry was put in place: it stays as it was.
    return 1;
}

int BuildEntries3DFromCalls(SCENE2D* store, const CATALOG* catalog, HFILE file,
                            const uint8_t* records, int count, int primitiveIndex,
                            uint32_t buildFlags) {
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
        if (!SetEntry3DFromBlock(store, store->GetEntry3DNb(), b, nullptr)) return 0;
    }
    return 1;
}

int BuildBlockPreview3D(SCENE2D* store, const CATALOG* catalog, HFILE file, const uint8_t* records,
                        int count, int primitiveIndex, int decor, uint16_t options,
                        POINT2D* corners) try {
    (void)decor; // the decor built is each record's own
    if (count <= 0 || !records) return 0;
    const uint32_t buildFlags = DRAWFLAGS_FromCallOptions(options) | kBuildPrimitiveIndex;
    const int firstEntry = store->GetEntry3DNb();
    if (!BuildEntries3DFromCalls(store, catalog, file, records, count, primitiveIndex, buildFlags))
        return 0;

    POINT3D size;
    std::memcpy(&size, records + kPlacementSize, sizeof size);
    POINT3D box8[8];
    PT39(box8, 1, 1, 1, size.x, size.y, size.z);
    BOX3D box;
    store->GetEntries3DBox3D(0, store->GetEntry3DNb(), &box);
    if (options & kPreviewFromOrigin) {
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
    store->MoveEntries3D(0, store->GetEntry3DNb(), -hx, -hy, -hz);
    for (POINT3D& c : box8) {
        c.x = geom::Add(c.x, -int64_t(hx));
        c.y = geom::Add(c.y, -int64_t(hy));
        c.z = geom::Add(c.z, -int64_t(hz));
    }

    // The preview's camera record: a copy of the default drawing record, never the shared one.
    uint8_t view[k3DDrawingSize];
    std::memcpy(view, CATALOG::GetDefault3DDrawing(), sizeof view);
    ItemPut<int16_t>(view, k3DDrawingWidth, int16_t(ex));
    ItemPut<int16_t>(view, k3DDrawingDepth, int16_t(ey));
    ItemPut<int16_t>(view, k3DDrawingHeight, int16_t(ez));
    const int drawing = ItemGet<int16_t>(records, kPlacementDrawing);
    uint8_t own[k3DDrawingSize] = {};
    if (drawing >= 0 && catalog &&
        catalog->Get3DDrawingData(drawing, own, nullptr, nullptr, file)) {
        for (const int angle :
             {k3DDrawingViewHorizontal, k3DDrawingViewVertical, k3DDrawingFieldAngle})
            ItemPut<int16_t>(view, angle, ItemGet<int16_t>(own, angle));
    } else {
        ItemPut<int16_t>(view, k3DDrawingViewHorizontal, 20);
        ItemPut<int16_t>(view, k3DDrawingViewVertical, 20);
        ItemPut<int16_t>(view, k3DDrawingFieldAngle, 60);
    }
    OBSERVER camera;
    camera.Set(ItemGet<int16_t>(view, k3DDrawingWidth), ItemGet<int16_t>(view, k3DDrawingDepth),
               ItemGet<int16_t>(view, k3DDrawingHeight),
               ItemGet<int16_t>(view, k3DDrawingViewHorizontal),
               ItemGet<int16_t>(view, k3DDrawingViewVertical),
               ItemGet<int16_t>(view, k3DDrawingFieldAngle));
    POINT2D projected[8];
    OBSERVER::ProjectPoints3D(&camera, 8, box8, nullptr, projected);
    store->perspective = camera;
    store->light.horizontal = geom::kPi / 2;
    store->light.vertical = -geom::kPi / 4;
    store->light.value1 = 80;
    store->light.value2 = 30;
    store->Observe(HDC(0), nullptr);
    if (!(options & kPreviewUnsorted) && store->parts.items.count <= kPreviewMostPartsSorted) {
        SortHiddenFaces(store, HWND(0), nullptr);
        if (ItemGet<int32_t>(records, kPlacementDecor) != -1) {
            store->layer1.ClearClusters(0, store->layer1.clusters.count);
            store->points1.Clear();
            for (int i = 0; i < count; ++i) {
                const uint8_t* r = records + size_t(i) * kBlockPlacementSize;
                int built = 0;
                BuildEntry3DDecor(store, firstEntry + i,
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

} // namespace orvex
