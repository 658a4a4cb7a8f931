// Plan entries from catalogue blocks: one 2D drawing of a block, evaluated for one placed
// object, becomes drawing primitives of the store's last entry. Parametric points are
// evaluated against the object's sizes, materials resolved, block calls followed, tiles and
// mouldings laid, handles placed, the default snap points of a top view added, and the whole
// result mirrored, turned and moved into place.
//
// Drawings come from catalogue files: every slot is read only when the primitive's cluster
// holds it, so a damaged drawing gives fewer parameters, never a read past its cluster.
#include "engine/model/view/plan_blocks.h"

#include "engine/base/hooks.h"
#include "engine/base/material.h"
#include "engine/base/number.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_models.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/block3d.h"
#include "platform/kernel/process.h"
#include "engine/model/view/plan_tiling.h"
#include "engine/model/view/scene2d_clip.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = geom::kPi;
constexpr double kDegree = kPi / 180.0;

// The engine-wide state of the builds: how deep block calls nest now (-1 between builds), and
// whether the build running has met a loop (and said so).
struct NESTING {
    int depth = -1;
    bool looping = false;
};
NESTING g_nesting;

// Raises the depth for one call and lowers it again on every way out; the outermost call's end
// forgets the loop of its build.
struct DepthHold {
    DepthHold() { ++g_nesting.depth; }
    ~DepthHold() {
        if (--g_nesting.depth < 0) {
            g_nesting.depth = -1;
            g_nesting.looping = false;
        }
    }
    DepthHold(const DepthHold&) = delete;
    DepthHold& operator=(const DepthHold&) = delete;
};

bool IsSnapKind(int kind) {
    using namespace primkind;
    return kind == kRightAnchor || kind == kLeftAnchor || kind == kRightReceiver ||
           kind == kLeftReceiver;
}

int8_t ClampPercent8(int v) {
    return int8_t(std::clamp(v, -128, 127));
}

// What the parameter slots of one primitive evaluate to.
struct PARAMS {
    bool hasPosition = false;
    VPOINT2D positionSlot{};
    POINT2D position{0, 0};
    POINT2D size{0, 0};
    double angle = 0;
    double angles[2] = {0, 0};
    int32_t value1 = 0;
    int32_t value2 = 0;
    int callSet = -1;
    int callDrawing = -1;
    int handleKind = 0;
    bool hasText = false;
    std::string text;
    bool hasExtra = false;
    CONSTVAL extra{};
    std::vector<POINT2D> points;
    bool mark = false; // the horizontal mark: a first segment flatter than steep
};

// The slot list of one primitive: its cluster's slots, or the points its packed pairs stand
// for (then it has no other parameter).
struct SLOTS {
    const VPOINT2D* params = nullptr;
    int paramCount = 0;
    std::vector<VPOINT2D> unpacked;
    bool packed = false;
};

void Unpack(const VPOINT2D* cluster, int slotCount, SLOTS* out) {
    out->packed = true;
    if (!cluster || slotCount <= 0) return;
    // Four pairs to a slot; the count never reaches past the cluster.
    const auto* pairs = reinterpret_cast<const PACKPOINT2D*>(cluster);
    const int n = PACKPOINT2D::Tab_CountUsed(pairs, slotCount * 4);
    out->unpacked.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        VPOINT2D& v = out->unpacked[size_t(i)];
        v.Init();
        v.axis[0] = VCOORD{pairs[i].x, 16384, 0};
        v.axis[1] = VCOORD{pairs[i].y, 16384, 0};
        v.flags = kVpDefaultFlags;
    }
}

// The point list of a primitive laid along the object's outline (outline mode). False when
// memory runs out.
bool OutlinePoints(int kind, const VPOINT2D* list, int count, const POINT2D* outline, int n,
                   int32_t P, const double* scale, uint32_t drawFlags, std::vector<POINT2D>* out) {
    if (kind != primkind::kPolygon && kind != primkind::kPolyline) return true;
    std::vector<POINT2D> ev(size_t(count > 0 ? count : 0));
    if (count > 0)
        VPT21(list, count, ev.data(), 0, (drawFlags & kBuild2DOutlineNoDepth) ? 0 : P, scale);
    auto offset = [&](int32_t d, std::vector<POINT2D>* to) {
        to->resize(size_t(n));
        return POINT2D::Polygon_Offset(outline, n, to->data(), d) != 0;
    };
    if (kind == primkind::kPolyline) {
        if (!offset(count > 0 ? geom::Neg(ev[0].y) : 0, out)) return false;
        if ((drawFlags & kBuild2DOpenEnds) && out->size() >= 2) {
            out->pop_back();
            out->erase(out->begin());
        }
        return true;
    }
    const int32_t y1 = count > 0 ? geom::Neg(ev[0].y) : 0;
    int32_t y2 = count > 1 ? geom::Neg(ev[1].y) : 0;
    if (drawFlags & kBuild2DOutlineNoDepth) {
        if (!POINT2D::Polygon_IsClockwise(outline, n)) y2 = geom::Neg(y2);
    } else if (drawFlags & kBuild2DOutlineOnEdge) {
        y2 = 0;
    }
    if (!offset(y2, out)) return false;
    if (!(drawFlags & kBuild2DAlongOutline)) return true;
    std::vector<POINT2D> back;
    if (!offset(y1, &back)) return false;
    PTN17(back.data(), n, back.data());
    out->insert(out->end(), back.begin(), back.end());
    if ((drawFlags & kBuild2DOpenEnds) && out->size() >= 4) {
        // An open band: its two ends go.
        out->pop_back();
        out->erase(out->begin() + (n - 1), out->begin() + (n + 1));
        out->erase(out->begin());
    }
    return true;
}

// Evaluates the parameter slots of a primitive in the order of its kind's parameter word.
// False when a needed position is missing (the primitive is skipped).
bool Evaluate(const PRIMITIVE& p, const SLOTS& s, int32_t L, int32_t P, const double* scale,
              const CONSTVAL* constants, const POINT2D* outline, int outlineCount, bool outlineMode,
              uint32_t drawFlags, PARAMS* out, bool* failed) {
    const uint32_t f = PRIMITIVE_GetParamFlags(p.kind);
    const VPOINT2D* slots = s.params;
    const int m = s.paramCount;
    int at = 0;
    auto take = [&]() -> const VPOINT2D* { return at < m ? &slots[at++] : nullptr; };

    const VPOINT2D* positionSlot = nullptr;
    if (f & (kPrimPosition | kPrimStart)) {
        positionSlot = take();
        if (!positionSlot) return false;
        out->hasPosition = true;
        out->positionSlot = *positionSlot;
        VPT21(positionSlot, 1, &out->position, L, P, scale);
    }
    if (f & kPrimSecond) {
        if (const VPOINT2D* second = take()) {
            float a[2] = {0, 0}, b[2] = {0, 0};
            if (positionSlot) positionSlot->ToFloatPoint(a, L, P);
            second->ToFloatPoint(b, L, P);
            const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1];
            double length = std::hypot(dx, dy);
            if (scale && p.kind != primkind::kCall2DBetween) length *= *scale;
            out->size = POINT2D{geom::Trunc(std::floor(length + 0.5)), 0};
            out->angle = MTN1(dy, dx);
        }
    }
    if (f & kPrimDimension) {
        if (const VPOINT2D* dim = take()) {
            const bool unscaled = p.kind == primkind::kCall2D || p.kind == primkind::kTiles ||
                                  p.kind == primkind::kMouldingAlongPath ||
                                  p.kind == primkind::kMouldingAroundOutline;
            POINT2D sz;
            VPT21(dim, 1, &sz, L, P, unscaled ? nullptr : scale);
            if (f & kPrimSecond)
                out->size.y = sz.y;
            else
                out->size = sz;
        }
    }
    if (f & 0x1B08A) {
        if (const VPOINT2D* values = take()) {
            const int16_t a = values->axis[0].num, b = values->axis[0].den,
                          c = values->axis[0].offset;
            if (f & kPrimAngle) out->angle = c * kDegree;
            if (f & kPrimLength) out->size.y = scale ? geom::Round(c * *scale) : c;
            if (f & kPrimPair) {
                out->callSet = a;
                out->callDrawing = b;
            }
            if (f & kPrimPair2) {
                out->angles[0] = a * kDegree;
                out->angles[1] = b * kDegree;
            }
            if (f & kPrimShort0) out->value1 = a == -1 ? out->size.y : a;
            if (f & kPrimShort1) out->value2 = uint16_t(b);
            if (f & kPrimHandle) out->handleKind = a;
        }
    }
    if ((f & kPrimText) && at < m) {
        const char* t = reinterpret_cast<const char*>(&slots[at]);
        const size_t room = size_t(m - at) * sizeof(VPOINT2D);
        const size_t length = strnlen(t, room);
        out->text.assign(t, length);
        out->hasText = true;
        at = std::min(m, at + int(length / sizeof(VPOINT2D)) + 1);
    }
    if ((f & kPrimPairs) && m - at >= 4) {
        VREFPAIR pairs[16];
        std::memcpy(pairs, &slots[at], sizeof pairs);
        VREFPAIR resolved[16];
        PRIMITIVE_ResolveExtraBlock(
            resolved, pairs,
            constants ? reinterpret_cast<const PRIMPARAMVALUE*>(constants->pairs) : nullptr);
        std::memcpy(&out->extra, resolved, sizeof resolved);
        out->hasExtra = true;
        at += 4;
    }
    if (f & kPrimPoints) {
        const VPOINT2D* list = s.packed ? s.unpacked.data() : slots + at;
        const int count = s.packed ? int(s.unpacked.size()) : m - at;
        if (outlineMode) {
            if (!OutlinePoints(p.kind, list, count, outline, outlineCount, P, scale, drawFlags,
                               &out->points)) {
                *failed = true;
                return true;
            }
        } else if (count > 0) {
            out->points.resize(size_t(count));
            VPT21(list, count, out->points.data(), L, P, scale);
            if (VPOINT2D::Tab_HasArcCtrlPoint(list, count)) {
                LIST props, expanded;
                props.Create(16, int(sizeof(int32_t)));
                expanded.Create(64, int(sizeof(POINT2D)));
                bool ok = VPOINT2D::Tab_GetArcFlags(list, count, &props) &&
                          POINT2D::Path_ExpandArcs(out->points.data(),
                                                   static_cast<const uint32_t*>(props.UseItems()),
                                                   count, &expanded, nullptr, -1, 0);
                if (ok) {
                    const auto* e = static_cast<const POINT2D*>(expanded.UseItems());
                    out->points.assign(e, e + expanded.count);
                }
                props.Destroy();
                expanded.Destroy();
                if (!ok) *failed = true;
            }
        }
        const std::vector<POINT2D>& q = out->points;
        if (q.size() >= 3) {
            const int64_t dx = int64_t(q[1].x) - q[0].x, dy = int64_t(q[1].y) - q[0].y;
            out->mark = std::llabs(dy) < std::llabs(dx);
        }
    }
    return true;
}

// The slots a primitive keeps in the store, in the order the readers of the store expect.
std::vector<POINT2D> StoredSlots(uint8_t kind, const PARAMS& e, HFILE file) {
    const uint32_t f = PRIMITIVE_GetParamFlags(kind);
    std::vector<POINT2D> s;
    if (f & (kPrimPosition | kPrimStart)) s.push_back(e.position);
    if (f & (kPrimDimension | kPrimSecond)) s.push_back(e.size);
    if (f & (kPrimAngle | kPrimSecond)) s.push_back(DRAWPRIM_DoubleSlot(e.angle));
    if (f & kPrimPair2) {
        s.push_back(DRAWPRIM_DoubleSlot(e.angles[0]));
        s.push_back(DRAWPRIM_DoubleSlot(e.angles[1]));
    }
    if (f & (kPrimShort0 | kPrimShort1)) s.push_back(POINT2D{e.value1, e.value2});
    if (f & kPrimText) {
        const size_t n = e.text.size() / sizeof(POINT2D) + 1;
        const size_t at = s.size();
        s.resize(at + n, POINT2D{0, 0});
        if (!e.text.empty()) std::memcpy(&s[at], e.text.data(), e.text.size());
    }
    if (f & kPrimPoints) s.insert(s.end(), e.points.begin(), e.points.end());
    if (f & kPrimLabel) s.push_back(POINT2D{file > 0 ? -1 : 99, 0});
    return s;
}

// Where the placement reads a stored primitive's position, size and angle slots (-1 none).
struct PLACESLOTS {
    int position = -1, size = -1, angle = -1, angles = -1;
};
PLACESLOTS PlaceSlots(uint8_t kind) {
    PLACESLOTS r;
    if (kind == primkind::kHandle) {
        // A handle for the 3D side: its size first, then its position and angle.
        r.size = 0;
        r.position = 1;
        r.angle = 2;
        return r;
    }
    const uint32_t f = PRIMITIVE_GetParamFlags(kind);
    int at = 0;
    if (f & (kPrimPosition | kPrimStart)) r.position = at++;
    if (f & (kPrimDimension | kPrimSecond)) r.size = at++;
    if (f & (kPrimAngle | kPrimSecond)) r.angle = at++;
    if (f & kPrimPair2) r.angles = at;
    return r;
}

// The build's flags drop snap points, and primitives of some option bits (a handing, say).
bool DroppedByFlags(const PRIMITIVE& p, uint32_t drawFlags) {
    return ((drawFlags & kBuild2DNoSnaps) && IsSnapKind(p.kind)) ||
           ((drawFlags & kBuild2DSkipA04) && (p.flagsA & 0x4)) ||
           ((drawFlags & kBuild2DSkipA02) && (p.flagsA & 0x2)) ||
           ((drawFlags & kBuild2DSkipB08) && (p.flagsB & 0x8)) ||
           ((drawFlags & kBuild2DSkipB04) && (p.flagsB & 0x4));
}

// The nesting guard: true when this call is not made. A build that met a loop makes no further
// nested call; the call that would nest too deep says so, once a build, in a box without
// caption, and its caller goes on as after success.
bool NestingCutsOff() {
    if (g_nesting.depth >= 0 && g_nesting.looping) return true;
    if (g_nesting.depth + 1 < kMaxBlockCallNesting) return false;
    orvex::ShowMessageBoxWithoutOwner("Loop in 2D call", nullptr, orvex::kMbOk);
    g_nesting.looping = true;
    return true;
}

// The caller's record as a build reads it: a set list without its sets is empty, and a scale
// of next to nothing is none.
PLANDRAWING Sound(PLANDRAWING d) {
    if (!d.sets) d.setCount = 0;
    d.scale = UsableBlockScale(d.scale);
    return d;
}

// What one primitive hands on to a drawing it lays (a call, tiles, a moulding, a handle's
// drawing): its own colour class and value, or the caller's for class 1; its intensity added
// to the caller's offset; its own constants, or the caller's.
struct HANDEDON {
    uint8_t colourClass = 0;
    int32_t value = 0;
    int8_t intensity = 0;
    const CONSTVAL* constants = nullptr;
};

// Where a handle of the object's choices lands for a handle primitive: its record, position,
// size and angle.
struct HANDLEPLACE {
    MODELCHOICE h;
    POINT2D position{0, 0}, size{0, 0};
    double angle = 0;
    double factor = 1.0; // the build's scale, 1 without one
};

// One build of a drawing into the store's last entry: the caller's record, where and how large
// the drawing lies, and what the steps of the build share. Everything the build adds goes to
// the entry's layer 0 from its first primitive on.
struct ENTRYBUILD {
    SCENE2D& store;
    const PLANDRAWING from; // the caller's record, made sound
    const LIST* handles;    // the object's handle choices, null none
    const int32_t dx, dy;   // the move, after the mirrors of the flags and the turn
    const int32_t L, P;     // the object's width and depth
    const double angle;
    const POINT2D* outline; // the object's outline, null none
    const int outlineCount;

    // Set as the build starts.
    bool outlineMode = false; // the drawing follows the outline, and is never cut to it
    int entry = -1;           // the store's last entry
    int firstAdded = 0;       // the first primitive of the entry this build adds
    uint8_t callerClass = 0;  // the caller's colour class as the flags remap it
    int32_t saved[16] = {};   // the constants' values the drawing's tied offsets stand at now
    int index = -1;           // the one primitive asked for, -1 all

    DRAWPRIM* Prim(int k) const {
        return static_cast<DRAWPRIM*>(store.layer0.UseItemInCluster(entry, k));
    }
    bool OnSeveralRings() const;
    int BuildAlongEachRing(int primitiveIndex) const;
    bool Start(int primitiveIndex);
    void SaveConstants();
    int BuildPrimitives(const LIST& prims, const VLIST& clusters);
    bool PassesFilters(const PRIMITIVE& p, int i, int count);
    void ReadSlots(const PRIMITIVE& p, int i, const VLIST& clusters, SLOTS* out);
    int BuildPrimitive(PRIMITIVE& p, int i, const VLIST& clusters);
    PLANDRAWING Nested(const HANDEDON& on, int set, int drawing, uint32_t flags) const;
    int CallDrawing(const PRIMITIVE& p, const PARAMS& e, const HANDEDON& on);
    int LayTiles(const PARAMS& e, const HANDEDON& on);
    int LayMoulding(const PRIMITIVE& p, const PARAMS& e, const HANDEDON& on);
    bool PlaceHandle(const PARAMS& e, HANDLEPLACE* out) const;
    int KeepHandleFor3D(const HANDLEPLACE& hp, const HANDEDON& on, bool* drawIt);
    int DrawHandle(const PARAMS& e, const HANDEDON& on);
    int AddOwnPrimitive(const PRIMITIVE& p, const PARAMS& e);
    int FinishEntry();
    bool LeadWithoutRightAnchor(const INDEX& at);
    int AddDefaultSnaps();
    void PlaceAdded();
    void PlaceSnapPoint(DRAWPRIM* d, POINT2D* q, int n, bool mx, bool my) const;
    void PlaceBySlots(DRAWPRIM* d, POINT2D* q, int n, bool mx, bool my) const;
    void CutToOutline();
};

// An outline of several rings along which the drawing is laid: the drawing goes once along
// each ring.
bool ENTRYBUILD::OnSeveralRings() const {
    return (from.drawFlags & kBuild2DAlongOutline) && outlineCount >= 9 &&
           POINT2D::Tab_HasSeveralRings(outline, outlineCount);
}

int ENTRYBUILD::BuildAlongEachRing(int primitiveIndex) const {
    ScopedVList rings(4, int(sizeof(POINT2D)), 16);
    if (!POINT2D_SplitRings(&rings.v, outline, outlineCount)) return 0;
    int result = 1;
    for (int k = 0; k < rings.v.clusters.count && result; ++k) {
        int32_t n = 0;
        const auto* ring = static_cast<const POINT2D*>(rings.v.UseCluster(k, &n));
        result = orvex::BuildEntry2D(&store, from, primitiveIndex, handles, dx, dy, L, P, angle,
                                     ring, n);
    }
    return result;
}

// Finds the entry the build adds to and what its primitives share; false when the store has
// no entry.
bool ENTRYBUILD::Start(int primitiveIndex) {
    entry = store.layer0.clusters.count - 1;
    if (entry < 0) return false;
    firstAdded = store.layer0.GetClusterNb(entry, 0);
    index = primitiveIndex;
    callerClass = from.colourClass;
    PRIMITIVE_RemapColourClass(&callerClass, from.drawFlags, 0);
    outlineMode = (from.drawFlags & kBuild2DOutlineModes) && outlineCount >= 2;
    return true;
}

// The values the drawing's offsets tied to a constant stand at: the catalogue's for a top view
// or a presentation, unknown (the drawing's own) for the other sets.
void ENTRYBUILD::SaveConstants() {
    if (!from.constants) return;
    if (from.set == kSetTopViews || from.set == kSetPresentations)
        from.catalog->FillConstVal(saved, from.constants->pairs);
    else
        std::fill(saved, saved + 16, INT_MIN);
}

// The drawing's primitives in turn; 1, or 0 at the first that fails.
int ENTRYBUILD::BuildPrimitives(const LIST& prims, const VLIST& clusters) {
    const int count = prims.count;
    int result = 1;
    for (int i = 0; i < count && result == 1; ++i) {
        PRIMITIVE p;
        if (!prims.GetItem(&p, i, 0)) return 0;
        if (PassesFilters(p, i, count)) result = BuildPrimitive(p, i, clusters);
    }
    return result;
}

// The filters: a primitive the flags drop is not built, and the index asked for counts only
// the primitives that pass them; a file's snap points with option 0x40 are left out; with an
// index asked for, only that primitive is built.
bool ENTRYBUILD::PassesFilters(const PRIMITIVE& p, int i, int count) {
    if (DroppedByFlags(p, from.drawFlags)) {
        if (index != -1 && index + 1 < count) ++index;
        return false;
    }
    if (from.file > 0 && IsSnapKind(p.kind) && (p.flagsA & 0x40)) return false;
    return index == -1 || i == index;
}

// The slots of primitive i: its cluster's, or the points its packed pairs stand for. The
// object's constant values move the cluster's tied offsets first.
void ENTRYBUILD::ReadSlots(const PRIMITIVE& p, int i, const VLIST& clusters, SLOTS* out) {
    int32_t m = 0;
    auto* cluster =
        i < clusters.clusters.count ? static_cast<VPOINT2D*>(clusters.UseCluster(i, &m)) : nullptr;
    if (!cluster) m = 0;
    if (p.IsPacked()) {
        Unpack(cluster, m, out);
        return;
    }
    out->params = cluster;
    out->paramCount = m;
    const CONSTVAL* constants = from.constants;
    if (constants && cluster)
        for (int k = 0; k < 16; ++k)
            if (constants->pairs[k][0] != 0)
                saved[k] = PRIMITIVE_Resize2DOffsets(&p, cluster, m, constants->pairs[k][0] & 0xFF,
                                                     saved[k], uint16_t(constants->pairs[k][1]), 1);
}

// One primitive: its colour class, its slots and what they evaluate to, then what its kind
// lays. 1, or 0 when it fails; a primitive missing a position it needs is left out.
int ENTRYBUILD::BuildPrimitive(PRIMITIVE& p, int i, const VLIST& clusters) {
    // Snap points of old catalogues have no texture.
    if (IsSnapKind(p.kind) && from.catalog->version <= 11) p.texture = -1;
    PRIMITIVE_RemapColourClass(&p.colourClass, from.drawFlags, 0);
    HANDEDON on{.colourClass = p.colourClass, .value = p.texture};
    if (p.colourClass == 1) {
        on.colourClass = callerClass;
        on.value = from.value;
    }
    SLOTS slots;
    ReadSlots(p, i, clusters, &slots);
    PARAMS e;
    bool failed = false;
    if (!Evaluate(p, slots, L, P, from.scale, from.constants, outline, outlineCount, outlineMode,
                  from.drawFlags, &e, &failed))
        return 1;
    if (failed) return 0;
    on.intensity = ClampPercent8(from.intensityOffset + int8_t(p.layer));
    on.constants = e.hasExtra ? &e.extra : from.constants;

    switch (p.kind) {
    case primkind::kCall2D:
    case primkind::kCall2DBetween:
        return CallDrawing(p, e, on);
    case primkind::kTiles:
        return LayTiles(e, on);
    case primkind::kMouldingAlongPath:
    case primkind::kMouldingAroundOutline:
        return LayMoulding(p, e, on);
    case primkind::kByteTable:
        return 1;
    case primkind::kHandle:
        return DrawHandle(e, on);
    default:
        return AddOwnPrimitive(p, e);
    }
}

// The record of a drawing a primitive lays: this build's catalogue, listed sets and scale,
// with what the primitive hands on.
PLANDRAWING ENTRYBUILD::Nested(const HANDEDON& on, int set, int drawing, uint32_t flags) const {
    return PLANDRAWING{.catalog = from.catalog,
                       .file = from.file,
                       .set = set,
                       .drawing = drawing,
                       .sets = from.sets,
                       .setCount = from.setCount,
                       .scale = from.scale,
                       .colourClass = on.colourClass,
                       .value = on.value,
                       .intensityOffset = on.intensity,
                       .constants = on.constants,
                       .drawFlags = flags};
}

// A block call: the called drawing at the call's position, size and angle, with the outline;
// a call of each listed set builds the drawing of every listed set, without the outline.
int ENTRYBUILD::CallDrawing(const PRIMITIVE& p, const PARAMS& e, const HANDEDON& on) {
    PLANDRAWING called = Nested(on, e.callSet, e.callDrawing,
                                uint32_t(p.GetDrawFlags(int32_t(from.drawFlags))) | kBuild2DCalled);
    if (e.callSet != kSetEachListed)
        return orvex::BuildEntry2D(&store, called, -1, handles, e.position.x, e.position.y,
                                   e.size.x, e.size.y, e.angle, outline, outlineCount);
    int result = 1;
    for (int k = 0; k < from.setCount && result == 1; ++k) {
        called.set = from.sets[k];
        result = orvex::BuildEntry2D(&store, called, -1, handles, e.position.x, e.position.y,
                                     e.size.x, e.size.y, e.angle, nullptr, 0);
    }
    return result;
}

// Tiles over an area: the object's outline (which lies where it is, so the tiles' origin and
// angle take the build's move and turn now), the primitive's own polygon, or the object's
// rectangle.
int ENTRYBUILD::LayTiles(const PARAMS& e, const HANDEDON& on) {
    std::vector<POINT2D> area;
    double tileAngle = e.angle;
    POINT2D at = e.position;
    if (outlineCount >= 3) {
        area.assign(outline, outline + outlineCount);
        tileAngle += angle;
        at.x = geom::Add(at.x, dx);
        at.y = geom::Add(at.y, dy);
    } else if (e.points.size() >= 3) {
        area = e.points;
    } else {
        area = {{0, 0}, {0, P}, {L, P}, {L, 0}};
        POINT2D::Tab_Scale(area.data(), 4, from.scale);
    }
    if (POINT2D::Polygon_GetArea(area.data(), int(area.size()), nullptr) <= 0) return 1;
    return orvex::BuildTiling2D(&store, Nested(on, e.callSet, e.callDrawing, from.drawFlags), at.x,
                                at.y, e.size.x, e.size.y, tileAngle, area.data(), int(area.size()));
}

// A moulding's profile swept along the primitive's points, its strips marked as the primitive
// says.
int ENTRYBUILD::LayMoulding(const PRIMITIVE& p, const PARAMS& e, const HANDEDON& on) {
    uint32_t flags = uint32_t(p.GetDrawFlags(int32_t(from.drawFlags)));
    if (p.flagsA & 0x40) flags |= kBuild2DMarkAsGiven;
    if (e.mark) flags |= kBuild2DMarkStrips;
    POINT2D at{geom::Add(e.position.x, dx), geom::Add(e.position.y, dy)};
    return orvex::BuildMoulding2D(&store, Nested(on, e.callSet, e.callDrawing, flags), &at, &e.size,
                                  &e.angle, e.points.data(), int(e.points.size()));
}

// The handle the object's choices give for a handle primitive, and where it lands: its
// reference sizes move the primitive's tied offsets (catalogues from version 42), and a handle
// whose record allows it is laid the other way when it would stick out of the object. False
// without one.
bool ENTRYBUILD::PlaceHandle(const PARAMS& e, HANDLEPLACE* out) const {
    const int chosen = CATALOG_ChooseHandleInList(handles, e.handleKind, L, P);
    MODELCHOICE& h = out->h;
    if (chosen < 0 || !handles->GetItem(&h, chosen, 0)) return false;
    VPOINT2D point = e.positionSlot;
    if (from.catalog->version >= 42) {
        // Reference sizes of the record: x at 108, y at 122.
        const int16_t refSize[2] = {h.slots[3], h.marginV};
        for (int axis = 0; axis < 2; ++axis) {
            const int r = point.ref[axis];
            if (refSize[axis] != 0 && r != 0)
                point.ResizeOffsetOfRef(std::abs(r), std::abs(point.GetOffset(axis)),
                                        refSize[axis]);
        }
    }
    out->factor = from.scale ? *from.scale : 1.0;
    CATALOG_PlaceHandleRecord2D(&h, &point, L, P, out->factor, e.angle, &out->position, &out->size,
                                &out->angle);
    if (!(reinterpret_cast<const uint8_t*>(&h)[41] & 0x8)) return true;
    const double a = out->angle;
    const bool turned = AG4(a, kPi / 2, kPi / 4) || AG4(a, -kPi / 2, kPi / 4);
    int32_t hw = out->size.x / 2, hh = out->size.y / 2;
    if (turned) std::swap(hw, hh);
    int64_t x = out->position.x, y = out->position.y;
    if (from.scale) {
        x = int64_t(double(x) / *from.scale);
        y = int64_t(double(y) / *from.scale);
    }
    if (x - hw < 0 || x + hw > L || y - hh < 0 || y + hh > P) {
        MODELCHOICE other = h;
        other.flags = uint16_t(other.flags ^ MCF_VERTICAL);
        CATALOG_PlaceHandleRecord2D(&other, &point, L, P, out->factor, e.angle, &out->position,
                                    &out->size, &out->angle);
    }
    return true;
}

// Asked for the 3D side, a handle with a 3D drawing keeps its own primitive: its size,
// position, angle and scale, then the 3D drawing, value, flags, class, intensity and finishes.
// Its 2D drawing is drawn too only when the 3D drawing asks for it. 1, 0 when the store cannot
// take the primitive.
int ENTRYBUILD::KeepHandleFor3D(const HANDLEPLACE& hp, const HANDEDON& on, bool* drawIt) {
    const MODELCHOICE& h = hp.h;
    if (!(from.drawFlags & kBuild2DHandles3D) || from.catalog->version <= 35 ||
        h.drawingIndex == -1)
        return 1;
    DRAWPRIM d;
    d.Init(primkind::kHandle);
    std::vector<POINT2D> s(8, POINT2D{0, 0});
    s[0] = hp.size;
    s[1] = hp.position;
    s[2] = DRAWPRIM_DoubleSlot(hp.angle);
    s[3] = DRAWPRIM_DoubleSlot(hp.factor);
    auto* bytes = reinterpret_cast<uint8_t*>(&s[4]);
    const int16_t drawing3D = h.drawingIndex, v16 = int16_t(on.value);
    const int32_t flags32 = int32_t(from.drawFlags);
    std::memcpy(bytes, &drawing3D, 2);
    std::memcpy(bytes + 2, &v16, 2);
    std::memcpy(bytes + 4, &flags32, 4);
    bytes[8] = on.colourClass;
    bytes[9] = uint8_t(on.intensity);
    std::memcpy(bytes + 16, h.textures, sizeof h.textures);
    if (!store.AddEntryPrimitive(entry, d, s.data(), int(s.size()))) return 0;
    uint8_t record[k3DDrawingSize] = {};
    if (from.catalog->Get3DDrawingData(h.drawingIndex, record, nullptr, nullptr, from.file) &&
        !(record[37] & 0x20))
        *drawIt = false;
    return 1;
}

// A handle primitive: the drawing of the handle the object's choices give, at the handle's
// place and size, its finishes recolouring what that drawing added (finish k: class 27 + k).
// Nothing without choices.
int ENTRYBUILD::DrawHandle(const PARAMS& e, const HANDEDON& on) {
    HANDLEPLACE hp;
    if (!handles || !PlaceHandle(e, &hp)) return 1;
    bool drawIt = true;
    if (!KeepHandleFor3D(hp, on, &drawIt)) return 0;
    if (!drawIt) return 1;
    const MODELCHOICE& h = hp.h;
    const int before = store.layer0.GetClusterNb(entry, 0);
    const int result = orvex::BuildEntry2D(
        &store, Nested(on, h.decorSet, h.drawing, from.drawFlags), -1, nullptr, hp.position.x,
        hp.position.y, hp.size.x, hp.size.y, hp.angle, nullptr, 0);
    const int after = store.layer0.GetClusterNb(entry, 0);
    INDEX d{0, 0};
    store.layer0.UseCluster(&d, entry);
    auto* added = static_cast<DRAWPRIM*>(store.layer0.items.UseItems());
    for (int k = 0; k < 8 && added && after > before; ++k) {
        if (h.textures[k] < 0) continue;
        MATERIAL mat;
        if (!from.catalog->GetItemInList(kCatListTextures, &mat, -1, h.textures[k], from.file))
            continue;
        const int16_t number = h.textures[k];
        DRAWPRIM::Tab_ApplyClassColours(added + d.first + before, after - before, 27 + k, 1,
                                        &number, &mat.pen, &mat.brush);
    }
    return result;
}

// A primitive drawn as it is, in its material (the caller's class and value for class 1).
int ENTRYBUILD::AddOwnPrimitive(const PRIMITIVE& p, const PARAMS& e) {
    DRAWPRIM d;
    d.Init(p.kind);
    from.catalog->GetPrimitiveMaterial(callerClass, from.value, from.intensityOffset, &p, &d,
                                       int(from.drawFlags), from.file);
    if (e.mark) d.flags = int16_t(d.flags | 0x200);
    const std::vector<POINT2D> s = StoredSlots(p.kind, e, from.file);
    return store.AddEntryPrimitive(entry, d, s.data(), int(s.size())) ? 1 : 0;
}

// The entry of a build that went well: no right anchor first, and a top view's default snap
// points. 1, or 0 when the store cannot take the change.
int ENTRYBUILD::FinishEntry() {
    INDEX at{0, 0};
    store.layer0.UseCluster(&at, entry);
    if (at.count <= 0) return 1;
    if (!LeadWithoutRightAnchor(at)) return 0;
    if (from.set != kSetTopViews || (from.drawFlags & kBuild2DNoDefaultSnaps)) return 1;
    return AddDefaultSnaps();
}

// An entry that starts with a right anchor starts with what follows it instead.
bool ENTRYBUILD::LeadWithoutRightAnchor(const INDEX& at) {
    if (firstAdded != 0 || at.count < 2 || Prim(0)->type != primkind::kRightAnchor) return true;
    const DRAWPRIM first = *Prim(0);
    int32_t n = 0;
    const auto* p0 = static_cast<const POINT2D*>(store.points0.UseCluster(at.first, &n));
    std::vector<POINT2D> pts;
    if (p0 && n > 0) pts.assign(p0, p0 + n);
    return store.RemoveEntryPrimitives0(entry, 0, 1) &&
           store.InsertEntryPrimitive(&first, pts.data(), int(pts.size()), entry, 1);
}

// The default snap points of a top view: a left anchor at the origin (unless the drawing has
// its own there) after the first primitive, a right one at the far end of the width (unless
// it has one) last.
int ENTRYBUILD::AddDefaultSnaps() {
    INDEX at{0, 0};
    store.layer0.UseCluster(&at, entry);
    int leftAnchor = -1;
    bool hasRightAnchor = false;
    for (int k = firstAdded; k < at.count; ++k) {
        const uint8_t t = Prim(k)->type;
        if (t == primkind::kLeftAnchor && leftAnchor < 0) leftAnchor = k;
        if (t == primkind::kRightAnchor) hasRightAnchor = true;
    }
    bool atOrigin = false;
    if (leftAnchor >= 0) {
        int32_t n = 0;
        const auto* q =
            static_cast<const POINT2D*>(store.points0.UseCluster(at.first + leftAnchor, &n));
        atOrigin = q && n >= 2 && q[0].x == 0 && q[0].y == 0 && DRAWPRIM_SlotDouble(q[1]) == 0.0;
    }
    if (!atOrigin) {
        DRAWPRIM d;
        d.Init(primkind::kLeftAnchor);
        d.colourClass = d.baseClass = 253;
        const POINT2D s[2] = {{0, 0}, DRAWPRIM_DoubleSlot(0.0)};
        if (!store.InsertEntryPrimitive(&d, s, 2, entry, 1)) return 0;
    }
    if (hasRightAnchor) return 1;
    DRAWPRIM d;
    d.Init(primkind::kRightAnchor);
    d.colourClass = d.baseClass = 253;
    const int32_t x = from.scale ? geom::Round(L * *from.scale) : L;
    const POINT2D s[2] = {{x, 0}, DRAWPRIM_DoubleSlot(kPi)};
    return store.AddLastEntryPrimitive(&d, s, 2) ? 1 : 0;
}

// Placement: mirrors, turns and moves everything this build added. Point lists laid along the
// outline lie where the outline is already.
void ENTRYBUILD::PlaceAdded() {
    const bool mx = from.drawFlags & kBuild2DMirrorX, my = from.drawFlags & kBuild2DMirrorY;
    if (dx == 0 && dy == 0 && angle == 0 && !mx && !my) return;
    INDEX at{0, 0};
    store.layer0.UseCluster(&at, entry);
    for (int k = firstAdded; k < at.count; ++k) {
        DRAWPRIM* d = Prim(k);
        int32_t n = 0;
        auto* q = static_cast<POINT2D*>(store.points0.UseCluster(at.first + k, &n));
        if (!d || !q || n <= 0) continue;
        const uint8_t t = d->type;
        if (t == primkind::kPolygon || t == primkind::kPolyline || t == primkind::kHole ||
            t == primkind::kFootprint) {
            if (!outlineMode)
                POINT2D::Tab_MirrorRotateMove(q, n, q, mx, my, angle, dx, dy, mx != my);
        } else if (IsSnapKind(t)) {
            PlaceSnapPoint(d, q, n, mx, my);
        } else {
            PlaceBySlots(d, q, n, mx, my);
        }
    }
}

// A snap point: mirrored, its angle with it (mirrored once, a left anchor becomes a right one
// and the other way round), then turned and moved.
void ENTRYBUILD::PlaceSnapPoint(DRAWPRIM* d, POINT2D* q, int n, bool mx, bool my) const {
    double a = n >= 2 ? DRAWPRIM_SlotDouble(q[1]) : 0.0;
    if (mx) {
        q[0].x = geom::Neg(q[0].x);
        a = kPi - a;
    }
    if (my) {
        q[0].y = geom::Neg(q[0].y);
        a = -a;
    }
    if (mx != my) {
        static constexpr auto kOther = [] {
            using namespace primkind;
            std::array<uint8_t, kLeftReceiver + 1> other{};
            other[kRightAnchor] = kLeftAnchor;
            other[kLeftAnchor] = kRightAnchor;
            other[kRightReceiver] = kLeftReceiver;
            other[kLeftReceiver] = kRightReceiver;
            return other;
        }();
        d->type = kOther[d->type];
    }
    if (n >= 2) q[1] = DRAWPRIM_DoubleSlot(a + angle);
    PT219(q, 1, q, dx, dy, angle);
}

// Any other primitive through the slots its kind keeps: position and size mirrored, the angle
// and an arc's two angles turned the other way when mirrored once, then the angle turned and
// the position turned and moved; a point list of its own placed whole.
void ENTRYBUILD::PlaceBySlots(DRAWPRIM* d, POINT2D* q, int n, bool mx, bool my) const {
    const uint8_t t = d->type;
    const bool swap = mx != my;
    const PLACESLOTS ps = PlaceSlots(t);
    if (mx || my) {
        for (int slot : {ps.position, ps.size}) {
            if (slot < 0 || slot >= n) continue;
            if (mx) q[slot].x = geom::Neg(q[slot].x);
            if (my) q[slot].y = geom::Neg(q[slot].y);
        }
        if (swap && ps.angle >= 0 && ps.angle < n)
            q[ps.angle] = DRAWPRIM_DoubleSlot(-DRAWPRIM_SlotDouble(q[ps.angle]));
        if (swap && (t == primkind::kArc || t == primkind::kSector) && ps.angles >= 0 &&
            ps.angles + 1 < n) {
            const double a1 = DRAWPRIM_SlotDouble(q[ps.angles]),
                         a2 = DRAWPRIM_SlotDouble(q[ps.angles + 1]);
            q[ps.angles] = DRAWPRIM_DoubleSlot(-a2);
            q[ps.angles + 1] = DRAWPRIM_DoubleSlot(-a1);
        }
    }
    if (ps.angle >= 0 && ps.angle < n)
        q[ps.angle] = DRAWPRIM_DoubleSlot(DRAWPRIM_SlotDouble(q[ps.angle]) + angle);
    if (ps.position >= 0 && ps.position < n)
        PT219(&q[ps.position], 1, &q[ps.position], dx, dy, angle);
    if (t == primkind::kPicture) {
        int m = 0;
        if (POINT2D* list = d->UsePointList(q, n, &m))
            POINT2D::Tab_MirrorRotateMove(list, m, list, mx, my, angle, dx, dy, swap);
    }
}

// The outermost build cuts the symbol to the object's own outline; a flat outline leaves
// nothing of it.
void ENTRYBUILD::CutToOutline() {
    if (g_nesting.depth != 0 || outlineMode || outlineCount <= 2) return;
    if (POINT2D::Polygon_IsFlat(outline, outlineCount))
        store.ClearEntries(entry, 1);
    else
        orvex::ClipEntryToPolygon(&store, entry, outline, outlineCount, from.drawFlags);
}

} // namespace

int SCENE2D_GetBlockNestingDepth() {
    return g_nesting.depth;
}

void SCENE2D_ResetBlockNesting() {
    g_nesting = NESTING{};
}

namespace orvex {

int BuildEntry2D(SCENE2D* store, const PLANDRAWING& from, int primitiveIndex, const LIST* handles,
                 int32_t dx, int32_t dy, int32_t L, int32_t P, double angle, const POINT2D* outline,
                 int outlineCount) try {
    if (from.set < 0 || from.drawing < 0) return 1;
    if (!from.catalog) return 0;
    if (NestingCutsOff()) return 1;
    ENTRYBUILD build{.store = *store,
                     .from = Sound(from),
                     .handles = handles,
                     .dx = dx,
                     .dy = dy,
                     .L = L,
                     .P = P,
                     .angle = angle,
                     .outline = outline,
                     .outlineCount = outline ? outlineCount : 0};
    if (build.OnSeveralRings()) return build.BuildAlongEachRing(primitiveIndex);

    DepthHold hold;
    if (!build.Start(primitiveIndex)) return 0;
    ScopedList prims(8, kPrimitiveRecordSize);
    ScopedVList clusters(8, k2DSlotSize, 8);
    if (!from.catalog->Get2DDrawingData(from.set, from.drawing, nullptr, &prims.l, &clusters.v,
                                        from.file))
        return 0;
    if (prims.l.count > 0 && clusters.v.items.itemSize != k2DSlotSize) return 0;
    build.SaveConstants();
    int result = build.BuildPrimitives(prims.l, clusters.v);
    if (result == 1) result = build.FinishEntry();
    build.PlaceAdded();
    build.CutToOutline();
    return result;
} catch (...) {
    // Memory ran out on the way: what was added stays, the build fails.
    return 0;
}

int AddEntries2DFromList(SCENE2D* store, const CATALOG* catalog, HFILE file, const uint8_t* records,
                         int recordCount, int primitiveIndex, int setValue,
                         uint32_t drawFlags) try {
    if (recordCount <= 0) return 1;
    if (!records) return 0;
    constexpr int kRecordSize = 67;
    int result = 1;
    for (int32_t i = 0; i < recordCount && result == 1; ++i) {
        const uint8_t* r = records + size_t(i) * kRecordSize;
        const int32_t sets[1] = {setValue};
        store->NewEntry();
        result =
            BuildEntry2D(store,
                         {.catalog = catalog,
                          .file = file,
                          .set = orvex::ItemGet<int16_t>(r, 0),
                          .drawing = orvex::ItemGet<int16_t>(r, 2),
                          .sets = sets,
                          .setCount = 1,
                          .colourClass = r[60],
                          .value = orvex::ItemGet<int16_t>(r, 61),
                          .drawFlags = drawFlags},
                         primitiveIndex, nullptr, orvex::ItemGet<int32_t>(r, 6),
                         orvex::ItemGet<int32_t>(r, 10), orvex::ItemGet<int32_t>(r, 20),
                         orvex::ItemGet<int32_t>(r, 24), orvex::ItemGet<double>(r, 34), nullptr, 0);
        store->drawOrder.AddItem(&i);
    }
    return result;
} catch (...) {
    // Memory ran out on the way: what was added stays, the build fails.
    return 0;
}

} // namespace orvex
