// Decor drawings laid on faces: a catalogue 2D block (a door front with its mouldings, a
// handle, a picture) built at the size of a face's frame and turned into primitives of the
// face's plane, projected like the rest of the store; and the 3D blocks that such a decor calls
// (its type-21 primitives), placed and turned into the face's frame.
//
// A frame is three points: origin O, end U of the first side, end V of the second side. Face
// coordinates (x, y) stand for O + x u + y v, u and v the unit vectors of the two sides.
#include "engine/model/view/decor.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/penbrush.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/block3d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/decor_faces.h"
#include "engine/model/view/plan_blocks.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A side shorter than this has no direction: the frame is degenerate.
constexpr double kLeastSide = 1e-6;
// A determinant this small cannot be divided by; the solution then takes it as 1.
constexpr double kLeastDeterminant = 1e-6;
// Outline modes of the 2D builder, meaningless in face coordinates without an outline.
constexpr uint32_t kOutlineModes = kBuild2DOutlineModes | kBuild2DKeepOutside;
// What the projection does for the decor: write the 2D points (the frame is already in the
// camera's axes), and clip as well when the part's outline was cut.
constexpr int kProjectWrite = 4;
constexpr int kProjectClipWrite = 6;
// The positioned primitives of the 3D store keep their extra data from point slot 5 on.
constexpr int kPositionedTail = 5;
// Where the text of a text or picture primitive starts among its 2D slots (position, size,
// angle, values).
constexpr int kTextSlot = 4;

struct VEC3 {
    double x, y, z;
};

// O + x u + y v, each coordinate cut toward zero.
POINT3D OnFace(const POINT3DD& o, const VEC3& u, const VEC3& v, double x, double y) {
    return POINT3D{geom::Trunc(o.x + x * u.x + y * v.x), geom::Trunc(o.y + x * u.y + y * v.y),
                   geom::Trunc(o.z + x * u.z + y * v.z), 0};
}

// The face coordinates (s, t) of a point by Cramer's rule in the coordinate pair where the
// frame stands out most: x-z unless the sides lean more along y than along z.
POINT2D ToFace(const POINT3D& p, const POINT3DD& o, const VEC3& u, const VEC3& v) {
    const double dx = double(p.x) - o.x, dy = double(p.y) - o.y, dz = double(p.z) - o.z;
    const bool xz = std::fabs(u.z) + std::fabs(v.z) >= std::fabs(u.y) + std::fabs(v.y);
    const double ub = xz ? u.z : u.y, vb = xz ? v.z : v.y, db = xz ? dz : dy;
    double det = u.x * vb - v.x * ub;
    if (std::fabs(det) < kLeastDeterminant) det = 1.0;
    return POINT2D{geom::Trunc((dx * vb - v.x * db) / det),
                   geom::Trunc((u.x * db - dx * ub) / det)};
}

// The 3D cluster of a text or picture primitive from its 2D slots: its position on the face,
// then what the projection carries to the 2D record (size in slot 1 as x and z, angle and
// values in slots 3 and 4) and the text from slot 5 with its zero.
std::vector<POINT3D> TextCluster(const POINT2D* q, int n, const POINT3DD& o, const VEC3& u,
                                 const VEC3& v) {
    std::vector<POINT3D> out(kPositionedTail, POINT3D{0, 0, 0, 0});
    if (n > 0) out[0] = OnFace(o, u, v, q[0].x, q[0].y);
    if (n > 1) out[1] = POINT3D{q[1].x, 0, q[1].y, 0};
    if (n > 2) out[3] = POINT3D{q[2].x, q[2].y, 0, 0};
    if (n > 3) out[4] = POINT3D{q[3].x, q[3].y, 0, 0};
    const char* text = n > kTextSlot ? reinterpret_cast<const char*>(q + kTextSlot) : "";
    const size_t room = n > kTextSlot ? size_t(n - kTextSlot) * sizeof(POINT2D) : 0;
    const size_t length = strnlen(text, room);
    const size_t items = (length + 1 + sizeof(POINT3D) - 1) / sizeof(POINT3D);
    out.resize(kPositionedTail + items, POINT3D{0, 0, 0, 0});
    if (length) std::memcpy(out.data() + kPositionedTail, text, length);
    return out;
}

bool IsPointListType(uint8_t t) {
    using namespace primkind;
    return t == kPolygon || t == kPolyline || t == kHole || t == kDimensionSegment ||
           t == kHorizontalDimensionPoints || t == kVerticalDimensionPoints;
}

// The types a perspective receives of a decor: faces, lines, holes, pictures and calls.
bool IsHandedOver(uint8_t t) {
    using namespace primkind;
    return t == kPolygon || t == kPolyline || t == kHole || t == kPicture || t == kHandle;
}

} // namespace

namespace orvex {

int MapDecorBlockOnFace(SCENE2D* store, const DECORFACE& face) try {
    const CATALOG* catalog = face.catalog;
    const HFILE file = face.file;
    const ENTRY3DPART* part = face.part;
    const DECORBLOCK2D* block = face.block;
    const POINT3DD* frame = face.frame;
    const POINT3D* clip = face.clip;
    const int clipCount = face.clipCount;
    const double* scale = face.scale;
    const uint8_t colourClass = face.colourClass;
    const int32_t texture = face.texture;
    uint32_t buildFlags = face.buildFlags;
    const int flat = face.flat;
    if (!part || !block || !frame) return 0;
    const POINT3DD& o = frame[0];
    const double side1 = o.GetDistanceTo(&frame[1]);
    const double side2 = o.GetDistanceTo(&frame[2]);
    if (!(side1 >= kLeastSide) || !(side2 >= kLeastSide)) return 1;
    // The target's last entry receives the decor; its 2D points must be in step with it.
    if (store->layer0.clusters.count <= 0 ||
        store->points0.clusters.count != store->layer0.items.count)
        return 0;

    const VEC3 u{(frame[1].x - o.x) / side1, (frame[1].y - o.y) / side1,
                 (frame[1].z - o.z) / side1};
    const VEC3 v{(frame[2].x - o.x) / side2, (frame[2].y - o.y) / side2,
                 (frame[2].z - o.z) / side2};
    const bool scaled = UsableBlockScale(scale) != nullptr;
    const int32_t width = orvex::RoundHalfUp(scaled ? side1 / *scale : side1);
    const int32_t height = orvex::RoundHalfUp(scaled ? side2 / *scale : side2);

    // The scratch store projects with the target's observer: an elevation target keeps its
    // elevation projection.
    SCENE2DSCRATCH scratch(uint16_t(kStore3D | (store->flags & kStoreParallel)), store->unitFactor);
    SCENE2D* t = scratch.store;
    if (!t || !t->AddEntry3DPart(part, 1)) return 0;
    buildFlags |= kBuild2DNoSnaps; // snap points are left out of a decor
    if (flat) {
        buildFlags &= ~kOutlineModes;
        clip = nullptr;
    }

    const PLANDRAWING decor{.catalog = catalog,
                            .file = file,
                            .set = block->set,
                            .drawing = block->drawing,
                            .sets = block->sets,
                            .setCount = block->setCount,
                            .scale = scale,
                            .colourClass = colourClass,
                            .value = texture,
                            .intensityOffset = block->intensityOffset,
                            .drawFlags = buildFlags};
    int built;
    if (clip && clipCount > 0) {
        std::vector<POINT2D> face(static_cast<size_t>(clipCount));
        for (int i = 0; i < clipCount; ++i)
            face[size_t(i)] = ToFace(clip[i], o, u, v);
        ScopedList simple(16, int(sizeof(POINT2D)));
        if (!POINT2D::Polygon_Simplify(face.data(), clipCount, &simple.l)) return 0;
        auto* ring = static_cast<POINT2D*>(simple.l.UseItems());
        const int n = simple.l.count;
        if (ring && n > 0 && !POINT2D::Polygon_IsClockwise(ring, n)) PTN17(ring, n, ring);
        built = BuildEntry2D(t, decor, -1, block->handles, 0, 0, width, 0, 0.0, ring, n);
    } else {
        built = BuildEntry2D(t, decor, -1, block->handles, 0, 0, width, height, 0.0, nullptr, 0);
    }
    if (!built) return 0;

    const int entry = t->layer0.clusters.count - 1;
    INDEX prims{0, 0};
    t->layer0.UseCluster(&prims, entry);
    const bool elevationTarget = (store->flags & kStoreParallel) != 0;

    if (!flat) {
        // The 3D point clusters follow the primitives one for one.
        if (t->points3D0.clusters.count != prims.first) return 0;
        for (int k = 0; k < prims.count; ++k) {
            auto* d = static_cast<DRAWPRIM*>(t->layer0.items.UseItem(prims.first + k));
            int32_t n = 0;
            const auto* q =
                static_cast<const POINT2D*>(prims.first + k < t->points0.clusters.count
                                                ? t->points0.UseCluster(prims.first + k, &n)
                                                : nullptr);
            if (!q) n = 0;
            const uint8_t type = d->type;
            std::vector<POINT3D> pts;
            if (IsPointListType(type)) {
                pts.resize(size_t(n));
                for (int i = 0; i < n; ++i)
                    pts[size_t(i)] = OnFace(o, u, v, q[i].x, q[i].y);
            } else if (type == primkind::kPicture ||
                       (elevationTarget && type == primkind::kTextBox)) {
                pts = TextCluster(q, n, o, u, v);
            } else if (type == primkind::kHandle) {
                // The call record goes as it is, read later by the 3D call builder.
                pts.assign(kPositionedTail, POINT3D{0, 0, 0, 0});
                const size_t bytes = geom::Min(size_t(n) * sizeof(POINT2D), sizeof(DECORCALL));
                if (bytes) std::memcpy(pts.data(), q, bytes);
            } else if (elevationTarget) {
                if (n > 0) pts.push_back(OnFace(o, u, v, q[0].x, q[0].y));
            } else {
                d->type = 255;
            }
            if (!t->points3D0.AddCluster(pts.data(), int(pts.size()))) return 0;
        }
        t->elevation = store->elevation;
        t->perspective = store->perspective;
        t->points0.Clear();
        const int what = (part->flags & kPartClipped) ? kProjectClipWrite : kProjectWrite;
        if (!t->ProjectEntries3D(0, 1, what, HDC(0), nullptr)) return 0;
    }

    t->layer0.UseCluster(&prims, entry);
    for (int k = 0; k < prims.count; ++k) {
        DRAWPRIM d;
        std::memcpy(static_cast<void*>(&d), t->layer0.items.UseItem(prims.first + k), sizeof d);
        if (!elevationTarget && !IsHandedOver(d.type)) continue;
        int32_t n = 0;
        const void* q = prims.first + k < t->points0.clusters.count
                            ? t->points0.UseCluster(prims.first + k, &n)
                            : nullptr;
        if (!q) n = 0;
        if (!store->layer0.AddLastItemAndCluster(&d, &store->points0, q, n)) return 0;
    }
    return 1;
} catch (...) {
    // Memory ran out on the way: what was appended stays, the mapping fails.
    return 0;
}

int BuildPartDecorCalls3D(SCENE2D* store, const CATALOG* catalog, HFILE file, const SCENE2D* source,
                          int part, const POINT3D* frame) try {
    if (!source || !frame || part < 0 || part >= source->parts.items.count) return 0;
    ENTRY3DPART record;
    std::memcpy(&record, source->parts.items.UseItem(part), sizeof record);
    int mirrored = (record.flags & kPartMirrored) ? 1 : 0;
    // A part whose decor is its drawing's first primitive keeps its calls within that outline;
    // its decor runs the other way.
    std::vector<POINT3D> clip;
    if (record.flags & kPartDecorFirst) {
        int count = 0;
        if (const POINT3D* pts = source->UseEntryPoints3D(part, &count); pts && count > 0)
            clip.assign(pts, pts + count);
        mirrored = !mirrored;
    }
    if (part >= source->layer1.clusters.count) return 1;
    INDEX calls{0, 0};
    source->layer1.UseCluster(&calls, part);
    for (int k = 0; k < calls.count; ++k) {
        // Read again at each call: this store may be the source, growing as it is built.
        DRAWPRIM d;
        std::memcpy(static_cast<void*>(&d), source->layer1.items.UseItem(calls.first + k),
                    sizeof d);
        if (d.type != primkind::kHandle) continue;
        int32_t n = 0;
        const void* q = calls.first + k < source->points1.clusters.count
                            ? source->points1.UseCluster(calls.first + k, &n)
                            : nullptr;
        // A damaged call that does not hold its record is no call.
        if (!q || size_t(n) * sizeof(POINT2D) < sizeof(DECORCALL)) continue;
        DECORCALL call;
        std::memcpy(&call, q, sizeof call);
        const int r = BuildDecorCall3D(store, catalog, file, &call, frame, mirrored,
                                       clip.empty() ? nullptr : clip.data(), int(clip.size()));
        if (r != 1) return r;
    }
    return 1;
} catch (...) {
    return 0;
}

int BuildDecorCall3D(SCENE2D* store, const CATALOG* catalog, HFILE file, const DECORCALL* record,
                     const POINT3D* frame, int mirrored, const POINT3D* clip, int clipCount) {
    if (!record || !frame) return 0;
    const POINT3D o = frame[0];
    const int32_t side1 = orvex::RoundHalfUp(o.GetDistanceTo(&frame[1]));
    const int32_t side2 = orvex::RoundHalfUp(o.GetDistanceTo(&frame[2]));
    // A frame without extent has nowhere to place the call.
    if (side1 <= 0 || side2 <= 0) return 1;
    const double e1[3] = {double(frame[1].x) - o.x, double(frame[1].y) - o.y,
                          double(frame[1].z) - o.z};
    const double e2[3] = {double(frame[2].x) - o.x, double(frame[2].y) - o.y,
                          double(frame[2].z) - o.z};
    const double fx = double(record->x) / side1, fy = double(record->y) / side2;
    const POINT3D at{geom::Trunc(o.x + e1[0] * fx + e2[0] * fy),
                     geom::Trunc(o.y + e1[1] * fx + e2[1] * fy),
                     geom::Trunc(o.z + e1[2] * fx + e2[2] * fy), 0};
    if (clip && POINT3D::Polygon_LocatePoint(clip, clipCount, &at) != 1) return 1;

    // The frame turned within its plane by the call's turn.
    POINT3D axes[3] = {{0, 0, 0, 0},
                       {geom::Trunc(e1[0]), geom::Trunc(e1[1]), geom::Trunc(e1[2]), 0},
                       {geom::Trunc(e2[0]), geom::Trunc(e2[1]), geom::Trunc(e2[2]), 0}};
    const double turn = record->turn;
    if (turn != 0.0) {
        if (!POINT3D::Polygon_RotateInPlane(axes, 3, axes, turn)) return 0;
        for (int i = 1; i < 3; ++i)
            axes[i] =
                POINT3D{axes[i].x - axes[0].x, axes[i].y - axes[0].y, axes[i].z - axes[0].z, 0};
    }
    POINT3D side[2] = {axes[1], axes[2]};
    // The block's turns: about Z to bring the first side into the plane x-z (a vertical first
    // side takes its plan angle from the second side turned a quarter), about X to lay the
    // second side along y, then about Y for the first side's slope.
    const bool vertical = side[0].x == 0 && side[0].y == 0;
    const double a1 = vertical ? POINT2D{side[1].y, geom::Neg(side[1].x)}.GetAngle()
                               : POINT2D{side[0].x, side[0].y}.GetAngle();
    PT312(side, 2, side, -a1, 0.0, 0.0);
    const double a2 = POINT2D{side[1].y, side[1].z}.GetAngle();
    PT312(side, 2, side, 0.0, -a2, 0.0);
    const double a3 = -POINT2D{side[0].x, side[0].z}.GetAngle();

    const int drawing = record->drawing;
    int32_t height = 0;
    if (catalog && drawing >= 0) {
        uint8_t data[k3DDrawingSize] = {};
        if (catalog->Get3DDrawingData(drawing, data, nullptr, nullptr, file)) {
            int16_t h = 0;
            std::memcpy(&h, data + k3DDrawingHeight, sizeof h);
            height = h;
        }
    }
    const double scale = record->scale;
    uint32_t buildFlags = record->buildFlags;
    if (mirrored) buildFlags ^= kBuildMirrorZ;
    const int before = store->GetEntryNb();
    const int result =
        BuildEntry3D(store,
                     {.catalog = catalog,
                      .file = file,
                      .drawing = drawing,
                      .primitiveIndex = -1,
                      .position = at,
                      .size = POINT3D{int32_t(record->width), int32_t(record->depth), height, 0},
                      .a1 = a1,
                      .a2 = a2,
                      .a3 = a3,
                      .scale = &scale,
                      .colourClass = record->colourClass,
                      .texture = record->texture,
                      .intensityOffset = record->intensity,
                      .buildFlags = buildFlags},
                     nullptr);
    const int added = store->GetEntryNb() - before;
    if (added > 0 && catalog) {
        // The call's own finishes for classes 27 to 34 of what it built.
        int16_t textures[8];
        std::memcpy(textures, record->textures, sizeof textures);
        SPEN pens[8] = {};
        SBRUSH brushes[8] = {};
        if (catalog->GetTexturePensAndBrushes(textures, 8, pens, brushes, file))
            store->SetEntriesPensAndBrushes(before, added, 27, 8, textures, pens, brushes);
    }
    return result;
}

} // namespace orvex
