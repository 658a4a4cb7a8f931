// Articles laid over a whole design: linear articles of an outline type along the automatic
// contour of the cabinets, and the scene's tile layers along its paths on the wall faces.
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/auto_linear.h"
#include "engine/model/edit/deleted_trims.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/room_runs.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kOutlineTypeCount = 8;
// The outline type whose articles survive the removal of every type (empty reference).
constexpr int kKeptOutlineType = 1;
constexpr uint8_t kNoOutlineType = 255;

// Flags of InitObjectGenericAndFinishes used here.
constexpr uint16_t kFinishBeforeLines = 3;
constexpr uint16_t kFinishSelectionOnly = 1;
constexpr uint16_t kFinishWholeScene = 5;
// ModifyFinishesConfig kind: the line is a block finish line.
constexpr int kBlockLine = 2;

// PutCatalogObject: along the scene paths.
constexpr uint32_t kPutAlongPaths = 0x1;

// Objects that are not there for the host search: deleted and the other exclusion states, and
// the second flag word's invalid bits.
constexpr uint32_t kExcludedStates = 0x41A0000;
constexpr uint32_t kInvalidFlags2 = 0x400 | 0x40 | 0x80;
constexpr int32_t kHostTolerance = 10;

// The tile layer record (scene member list 18); the bytes not read here ride along.
#pragma pack(push, 1)
struct TileLayer {
    char catalog[64];
    char reference[32];
    int32_t bottom;
    int32_t top;
    int32_t atTop;
    int32_t mode;
    uint8_t reserved112[4];
    int16_t tileWidth;
    int16_t tileHeight;
    uint8_t rest[392];
};
#pragma pack(pop)
static_assert(sizeof(TileLayer) == 512);
static_assert(offsetof(TileLayer, bottom) == 96);
static_assert(offsetof(TileLayer, mode) == 108);
static_assert(offsetof(TileLayer, tileWidth) == 116);

// A layer with its texts terminated, whatever the file held.
struct Layer {
    char catalog[65];
    char reference[33];
    TileLayer record;
};

std::vector<Layer> ReadTileLayers(const SCENE* s) {
    std::vector<Layer> layers;
    const LIST* list = s->UseMember(kMemberTileLayers);
    if (!list || list->itemSize != int(sizeof(TileLayer))) return layers;
    for (int i = 0; i < list->count; ++i) {
        Layer l{};
        if (!list->GetItem(&l.record, i, 0)) continue;
        std::memcpy(l.catalog, l.record.catalog, sizeof l.record.catalog);
        std::memcpy(l.reference, l.record.reference, sizeof l.record.reference);
        layers.push_back(l);
    }
    return layers;
}

// Where the pattern of a tile extent e starts on the next segment, when it started at offset
// on a segment of length: the distance past the segment's end to the next tile edge. Worked
// in 32 bits (a 16-bit remainder goes wrong past 32767) with 0 for a whole number of tiles,
// and 0 when the extent is empty, so no division by zero.
int32_t NextTileOffset(int32_t length, int32_t offset, int32_t extent) {
    if (extent <= 0) return 0;
    const int64_t r = (int64_t(length) - offset) % extent; // sign of length - offset
    return int32_t((extent - r) % extent);
}

// The extent along the segment of a w x d tile turned by angle: its bounding box's width.
int32_t TileExtent(int32_t w, int32_t d, double angle) {
    POINT2D corners[4];
    POINT2D::Tab_SetRotatedRect(corners, 0, 0, w, d, 0, 0, angle);
    RECT2D box{};
    box.SetFromPoints(corners, 4);
    return int32_t(int64_t(box.xmax) - box.xmin);
}

} // namespace

// ---- linear articles ----

namespace orvex {

namespace {

// PlaceLinearObject, the old pieces of the type removed first or left to the caller.
int LayLinearArticle(SCENE* scene, const char* catalogName, const char* reference,
                     const int16_t* values, int count, unsigned flags, bool removeOld) {
    OUTLINETYPE types[kOutlineTypeCount];
    std::memset(types, 0, sizeof types);
    for (OUTLINETYPE& t : types)
        t.index = -1;
    OUTLINETYPE::Tab_LoadFromIniFile(types, kOutlineTypeCount, scene->UseIniPath());

    const int mask = (flags & orvex::kLinearSelectionOnly) ? int(kObjSelected) : 0;
    // The linear articles of a type go as one undoable deletion; the work mark goes with it.
    // Only the pieces laid along the outlines go: a worktop the user put by hand is no piece of
    // the automatic worktops, and laying them again must not take it away.
    auto removeType = [&](int type) {
        int marked = scene->MarkLinearsOfOutlineType(type, mask, int(kObjTempMark), 1);
        // Only the marked pieces are handed out; the others are only looked at.
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            const OBJECT* seen = PeekObject(scene, i);
            if (!(seen->state & kObjTempMark) || seen->kind != OBJTYPE_PLANARTICLE ||
                (seen->state & kObjAlongPath))
                continue;
            scene->UseObject(i)->state &= ~kObjTempMark;
            --marked;
        }
        if (marked > 0) DeleteSelection(scene, kObjTempMark);
        scene->SelectAllObjects(kObjTempMark, 0);
    };

    // A trim the designer deleted and then brought back (the deletion undone) is wanted again.
    if (removeOld) ForgetStandingTrims(scene);

    if (!reference || !reference[0]) {
        if (removeOld && (flags & orvex::kLinearRemoveOnly))
            for (const OUTLINETYPE& t : types)
                if (t.index != -1 && t.index != kKeptOutlineType) removeType(t.index);
        return 0;
    }

    OBJECT o;
    std::memset(&o, 0, sizeof o);
    if (!catalogName || !o.InitFromReference(catalogName, reference, 0, scene->unitRank)) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(&o, &file, 0);
    BLOCK block;
    std::memset(&block, 0, sizeof block);
    if (!c || !OBJECT_ReadBlock(c, &o, &block, file)) return 0;
    if (block.linearType == kNoOutlineType) return 0;

    scene->InitObjectGenericAndFinishes(&o, kFinishBeforeLines);
    for (int i = 0; values && i < count; ++i)
        o.ModifyFinishesConfig(i, values[i], kBlockLine);
    const uint16_t finishMode = uint16_t(
        ((flags & orvex::kLinearSelectionOnly) ? kFinishSelectionOnly : kFinishWholeScene) |
        (flags & orvex::kLinearFinishOption));
    scene->InitObjectGenericAndFinishes(&o, finishMode);

    const int typeCode = int8_t(block.linearType);
    for (const OUTLINETYPE& t : types) {
        if (t.index != typeCode) continue;
        // Laid again over the whole scene, the kind's pieces are set aside rather than deleted:
        // a piece laid as one standing lies is no change, and the standing one keeps its id
        // and record instead of piling a deleted copy up at each laying.
        const bool reconcile = removeOld && !(flags & orvex::kLinearRemoveOnly) && mask == 0;
        std::vector<int32_t> aside;
        if (reconcile) {
            scene->MarkLinearsOfOutlineType(typeCode, 0, int(kObjTempMark), 1);
            for (int i = 0; i < scene->GetObjectNb(); ++i) {
                if (!(PeekObject(scene, i)->state & kObjTempMark)) continue;
                OBJECT* p = scene->UseObject(i);
                p->state &= ~kObjTempMark;
                if (p->state & kObjDeleted) continue;
                if (p->kind == OBJTYPE_PLANARTICLE && !(p->state & kObjAlongPath)) continue;
                aside.push_back(i);
                p->state |= kObjDeleted;
            }
        } else if (removeOld) {
            removeType(typeCode);
        }
        int placed = 0;
        const int first = scene->GetObjectNb();
        if (!(flags & orvex::kLinearRemoveOnly)) {
            placed = PutCatalogObjectOnContour(scene, &o, block.linearType2, t.flags, t.minimum,
                                               t.maximum, mask);
            // What the designer deleted along the units stays deleted.
            if (placed > 0) placed -= RemoveRelaidDeletedTrims(scene, first);
        }
        if (reconcile) {
            for (const int32_t rank : aside)
                scene->UseObject(rank)->state &= ~kObjDeleted;
            KeepPiecesLaidAlike(scene, aside, first);
        }
        scene->ClearPath(-1);
        return placed;
    }
    return 0;
}

} // namespace

int PlaceLinearObject(SCENE* scene, const char* catalogName, const char* reference,
                      const int16_t* values, int count, unsigned flags) {
    return LayLinearArticle(scene, catalogName, reference, values, count, flags, true);
}

int LayLinearObjectBesideOld(SCENE* scene, const char* catalogName, const char* reference) {
    return LayLinearArticle(scene, catalogName, reference, nullptr, 0, 0, false);
}

int PutCatalogObjectOnContour(SCENE* scene, const OBJECT* article, int n, int flags,
                              int32_t minimum, int32_t maximum, int mask) {
    if (!article) return 0;
    BuildAutomaticContour(scene, uint32_t(mask), n, flags, minimum, maximum, nullptr, 1);
    // Altitude source n: each piece takes the altitude and hanging of its contour path.
    return PutCatalogObject(scene, article, n, -1, kPutAlongPaths);
}

// ---- tile layers ----

int FindTileSegmentHost(const SCENE* scene, POINT2D* segment, int32_t minimum, int32_t maximum,
                        int32_t* hostOrder) {
    if (hostOrder) *hostOrder = -1;
    if (!segment) return 0;
    POINT2D& a = segment[0];
    POINT2D& b = segment[1];
    const double length = a.GetDistanceTo(&b);

    int winner = -1;
    POINT2D winnerEdgeStart{};
    double best = 0;
    LIST simple;
    simple.Create(16, int(sizeof(POINT2D)));
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || (o->state & kExcludedStates) || (o->flags2 & kInvalidFlags2)) continue;
        if (o->kind != OBJTYPE_WALL && !o->IsCataloguedAndWith3D()) continue;
        int32_t n = 0;
        const POINT2D* plan = scene->UseObjectPlanPoints(r, &n);
        if (!plan || n < 2) continue;
        simple.Clear();
        if (!POINT2D::Polygon_Simplify(plan, n, &simple) || simple.count < 2) continue;
        const auto* p = static_cast<const POINT2D*>(simple.UseItems());
        const int m = simple.count;
        int32_t top = 0, bottom = 0;
        scene->GetObjectTopBottom(r, &top, &bottom);
        const double height = double(std::min(top, maximum)) - double(std::max(bottom, minimum));
        // The closing edge first, then the others in turn.
        for (int k = 0; k < m; ++k) {
            const POINT2D& e0 = p[(k + m - 1) % m];
            const POINT2D& e1 = p[k];
            if (!a.IsNearSegment(&e0, &e1, kHostTolerance, 1) ||
                !b.IsNearSegment(&e0, &e1, kHostTolerance, 1))
                continue;
            const double score = length * height;
            if (score > best) {
                best = score;
                winner = r;
                winnerEdgeStart = e0;
            }
        }
    }
    simple.Destroy();
    if (winner < 0) return 0;
    if (hostOrder) *hostOrder = scene->UseObject(winner)->order;
    if (a.GetDistanceTo(&winnerEdgeStart) > b.GetDistanceTo(&winnerEdgeStart)) std::swap(a, b);
    return 1;
}

int AutoPutTileLayers(SCENE* scene) {
    const int before = scene->GetObjectNb();
    SCENEPATHSNAPSHOT saved;
    if (!scene->SavePathes(&saved.records, &saved.points)) return 0;
    VLSPOINT3D& savedPaths = saved.points;
    const int pathCount = savedPaths.clusters.count;
    auto pathPoints = [&](int p) {
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(savedPaths.UseCluster(p, &n));
        return std::vector<POINT3D>(pts, pts ? pts + n : pts);
    };

    // The old tiles along the paths go first, kept deleted for undo.
    for (int p = 0; p < pathCount; ++p) {
        const std::vector<POINT3D> pts = pathPoints(p);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const POINT2D a{pts[i].x, pts[i].y}, b{pts[i + 1].x, pts[i + 1].y};
            LIST ranks;
            ranks.Create(16, int(sizeof(int32_t)));
            if (scene->GetTilesAlongSegment(&a, &b, pts[i].z, INT32_MAX, &ranks))
                MarkObjectsDeletedFromList(scene, &ranks);
            ranks.Destroy();
        }
    }

    const std::vector<Layer> layers = ReadTileLayers(scene);
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (const Layer& l : layers) {
        lowest = std::min(lowest, +l.record.bottom);
        highest = std::max(highest, +l.record.top);
    }
    const int32_t sizeFloor = scene->MMToSceneUnit(8) + 2;

    bool going = true;
    for (int p = 0; p < pathCount && going; ++p) {
        const std::vector<POINT3D> pts = pathPoints(p);
        std::vector<int32_t> offsets(layers.size(), 0);
        for (size_t i = 0; i + 1 < pts.size() && going; ++i) {
            POINT2D seg[2] = {{pts[i].x, pts[i].y}, {pts[i + 1].x, pts[i + 1].y}};
            int32_t host = -1;
            if (!FindTileSegmentHost(scene, seg, lowest, highest, &host)) std::swap(seg[0], seg[1]);
            const POINT2D& a = seg[0];
            const POINT2D& b = seg[1];
            const int32_t length = orvex::RoundHalfUp(a.GetDistanceTo(&b));

            for (size_t k = 0; k < layers.size() && going; ++k) {
                const Layer& l = layers[k];
                if (!l.catalog[0]) continue;
                POINT2D start{};
                start.SetOnVectorAtDistance(&a, &b, offsets[k]);

                // The band on the wall face, cut round the openings and other faces.
                scene->ClearPath(-1);
                const int32_t lo = l.record.bottom, hi = l.record.top;
                const POINT3D band[5] = {{b.x, b.y, lo, 0},
                                         {b.x, b.y, hi, 0},
                                         {a.x, a.y, hi, 0},
                                         {a.x, a.y, lo, 0},
                                         {b.x, b.y, lo, 0}};
                if (!scene->AddPath(nullptr, band, 5)) {
                    going = false;
                    break;
                }
                // The emptied store's blank path gives way to the band.
                if (scene->NbPath() > 1 && scene->PathNbPoint(0) == 0) scene->RemovePath(0);
                CutPathByFaces(scene, scene->NbPath() - 1, host);

                OBJECT tile;
                std::memset(&tile, 0, sizeof tile);
                if (!tile.InitFromReference(l.catalog, l.reference, 0, scene->unitRank)) {
                    going = false;
                    break;
                }
                tile.pos.x = start.x;
                tile.pos.y = start.y;
                tile.pos.z = l.record.atTop ? hi : lo;
                if (l.record.tileWidth > sizeFloor) tile.size.x = l.record.tileWidth;
                if (l.record.tileHeight > sizeFloor) tile.size.y = l.record.tileHeight;
                tile.host = host;
                if (l.record.mode == 0) {
                    if (tile.size.x < tile.size.y) tile.angle = M_PI / 2;
                } else if (l.record.mode == 1) {
                    if (tile.size.x >= tile.size.y) tile.angle = M_PI / 2;
                } else {
                    tile.angle = M_PI / 4;
                }
                const int32_t extent = TileExtent(tile.size.x, tile.size.y, tile.angle);
                offsets[k] = NextTileOffset(length, offsets[k], extent);

                if (PutCatalogObject(scene, &tile, -1, -1, kPutAlongPaths) <= 0) going = false;
            }
        }
    }

    scene->RestorePathes(&saved.records, &saved.points);
    return scene->GetObjectNb() - before;
}

} // namespace orvex
