// Object update and rebuild: every change to an object ends here. Its record becomes the
// entries of the scene's plan and 3D stores, and what hangs on it (price, joins, host wall,
// hosted objects, colours, layers, draw order) is brought back in step.
#include "engine/base/disk.h"
#include "engine/base/file.h"
#include "engine/base/window.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/geomath.h"
#include "engine/model/edit/object_constituents.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/scene_catalog_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/walls.h"
#include "engine/model/scene/object_marks.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/view/entry_builders.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/room_runs.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object_rebuild.h"
#include "platform/kernel/files.h"
#include "platform/user/window.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kPendingMask = 0x00FFFFFF;
// The openings whose host is being updated further up: in a damaged file whose openings name
// each other (or themselves) as their hosts, with their host updates pending, the updates
// would otherwise go round that ring until the stack runs out.
thread_local std::vector<int> tHostUpdates;
constexpr uint32_t kCountedCheck = 0x01000000;
constexpr uint32_t kObj2DimensionPoints = 0x10000;
constexpr uint32_t kOptions1Deferred3D = 0x800;       // 3D entries only for objects in view
constexpr uint32_t kOptions2Projection = 0xC00;       // an elevation or perspective is current
constexpr uint32_t kOptions2NoCountedParts = 0x40000; // counted components not kept
constexpr uint16_t kBrushUnset = 0xFFFF;
// A picture named by an object is looked at only when it is a plain file of sensible size.
constexpr long kPictureFileCap = 64L * 1024 * 1024;

bool IsPathArticle(int kind) {
    return kind == 4 || kind == 5 || kind == 6 || kind == 24;
}

bool HasFinishChoices(const OBJECT* o) {
    return (o->blockFlags & (0x0002 | 0x0040 | 0x0200)) || o->baseTexture != -1;
}

void ClearSlot(OBJECT* o, int i) {
    std::memset(&o->pens[i], 0, sizeof o->pens[i]);
    std::memset(&o->brushes[i], 0, sizeof o->brushes[i]);
    o->pens[i].style = 5;
    o->brushes[i].style = kBrushUnset;
}

bool SlotSet(const OBJECT* o, int i) {
    return o->brushes[i].style != kBrushUnset;
}

// A store record of its own for building one drawing aside; destroyed with the holder.
struct TempStore {
    SCENE2D* store;
    explicit TempStore(uint16_t mode) {
        store = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        if (store) store->Create(mode);
    }
    ~TempStore() {
        if (store) {
            store->Destroy();
            std::free(store);
        }
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
};

// A list freed with the holder.
template <class T> struct OwnedList {
    TLIST<T> list;
    explicit OwnedList(int step = 16) { list.Create(step); }
    ~OwnedList() { list.Destroy(); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    int Count() const { return list.count; }
    T* Data() const { return list.UseAll(); }
};

// The picture file of an imported drawing: found as named or by its name in the engine's
// folders, then accepted only when it opens read-only, is no folder and is not oversized.
bool FindPictureFile(const char* name, char* out) {
    if (!name || !*name || !FL72(name, out)) return false;
    const DWORD attributes = GetFileAttributesA(out);
    if (attributes == DWORD(-1) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const HFILE file = _lopen(out, OF_READ);
    if (file == HFILE_ERROR) return false;
    const LONG size = _llseek(file, 0, 2);
    _lclose(file);
    return size >= 0 && size <= kPictureFileCap;
}

int RoundDegrees(double radians) {
    const double d = radians * 180.0 / M_PI;
    long r = std::lround(d); // half away from zero
    r %= 360;
    if (r < 0) r += 360;
    return int(r);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Updating one object

namespace orvex {

int UpdateObject(SCENE* scene, int n, uint32_t flags) {
    if (n < 0 || n >= scene->GetObjectNb()) return -1;
    int rank = n;
    if (flags & SCENE::kUpdateByOrder) rank = scene->GetObjectRankFromOrder(n);
    // Whatever the caller changed in the object before asking for its rebuild (its catalogue
    // item and so its kind, its state) counts from now on, even when the rebuild is refused.
    if (rank >= 0 && rank < scene->GetObjectNb()) orvex::TallyObjectChangedAt(scene, rank);
    // Stores out of step with the object list: nothing is touched, and the caller is told
    // it failed rather than handed some other object's rank.
    if (rank < 0 || rank >= scene->GetObjectNb() || rank > scene->store2D.GetEntryNb() ||
        rank > scene->store3D.GetEntry3DNb())
        return -1;

    if (!(flags & SCENE::kUpdateNoRedraw)) scene->InvalidateObject(rank);
    OBJECT* o = scene->UseObject(rank);
    flags |= o->flags3 & kPendingMask;

    if (!(flags & SCENE::kUpdateNoJoins) &&
        (o->kind == OBJTYPE_WALL || o->kind == OBJTYPE_PLANNINGAREA))
        scene->UpdateWallJoins(rank);
    o = scene->UseObject(rank);
    if ((flags & SCENE::kUpdatePutOnHost) && IsOpening(o)) PlaceObjectOnHostWall(scene, o, 0);

    int ok = RebuildObjectEntries(scene, rank, (flags & SCENE::kUpdateKeepGeometry) ? 1 : 0);
    if (ok && ((flags & SCENE::kUpdateDrawOrder) || rank >= scene->store2D.drawOrder.count))
        scene->SortObjectInDrawOrder(rank);

    o = scene->UseObject(rank);
    if (flags & (SCENE::kUpdatePrice | SCENE::kUpdatePriceWithLinked))
        UpdateObjectPrice(scene, o, (flags & SCENE::kUpdatePriceWithLinked) ? 1 : 0);

    if (!(flags & SCENE::kUpdateNoJoins)) {
        o = scene->UseObject(rank);
        if (!scene->UpdateGroupedQuantities(rank) && o->parent >= 0 && (o->state & kObjComponent)) {
            const int parentRank = scene->GetObjectRankFromOrder(o->parent);
            if (parentRank >= 0) scene->UpdateBarQuantities(parentRank);
        }
    }

    if (ok && (scene->options2 & kOptions2Projection))
        ok = EntryBuilders().ProjectEntries3D(&scene->store3D, 7, rank, 1);

    if (ok) {
        orvex::UpdateObjectColors(scene, rank, 1);
        if (flags & SCENE::kUpdateLayers)
            scene->SetObjectLayer(rank, -1);
        else
            scene->UpdateObjectEntriesState(rank);
        for (uint32_t bit : {SCENE::kUpdateHostWall, SCENE::kUpdateHostWallAgain}) {
            o = scene->UseObject(rank);
            if (!(flags & bit) || !IsOpening(o) || o->host < 0) continue;
            const int hostRank = scene->GetObjectRankFromOrder(o->host);
            if (hostRank < 0 || hostRank == rank || std::find(tHostUpdates.begin(),
                                                              tHostUpdates.end(), rank) !=
                                                        tHostUpdates.end())
                continue;
            tHostUpdates.push_back(rank);
            orvex::UpdateObject(scene, o->host,
                                SCENE::kUpdateByOrder | SCENE::kUpdateHostedCotes |
                                    SCENE::kUpdateNoRedraw);
            tHostUpdates.pop_back();
        }
        if (flags & SCENE::kUpdateHosted) UpdateWallHostedObjects(scene, rank);
        if (flags & SCENE::kUpdateHostedCotes)
            UpdateHostedCotes(scene, scene->UseObject(rank)->order, 0);
        if (!(flags & SCENE::kUpdateNoRedraw)) scene->InvalidateObject(rank);
    }

    o = scene->UseObject(rank);
    if ((flags & SCENE::kUpdateConstituents) && o && (o->state & kObjHasConstituents))
        UpdateObjectConstituents(scene, rank);

    if ((o = scene->UseObject(rank)) != nullptr) o->flags3 &= ~kPendingMask;
    return ok ? rank : -1;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Rebuilding the two entries

namespace {

struct Built {
    ENTRYGEOMETRY g;
    OwnedList<POINT2D> points2D{64};
    OwnedList<POINT3D> points3D{64};
};

// One rebuild of an object's two entries: the builders and the two stores, what the object's
// record gives the build (its text, geometry and points), and for a catalogue article the
// catalogue and drawings it is built from. Each step below works on this record.
struct ENTRIESREBUILD {
    const int rank;
    ENTRYBUILDERS& b;
    SCENE2D* const plan;
    SCENE2D* const space;
    bool keepGeometry = false; // the plan entry is kept as it is
    const char* text = "";     // a text's or a group's comment
    Built built{};
    bool raised = false; // drawn in 3D (a height given), not on the plan
    int mode = 0;        // the object's put flags
    int textSize = 1;    // the text's bytes with its zero
    CATALOG* catalog = nullptr;
    int16_t drawing2D = -1, drawing3D = -1;

    ENTRYGEOMETRY& G() { return built.g; }
    // Both entries emptied.
    int ResetBoth() const { return b.ResetEntry(plan, rank) && b.ResetEntry3D(space, rank); }
};

// An object not shown has empty entries, but for one whose entries the end of a deletion
// emptied already.
int EmptyHiddenEntries(SCENE* scene, const ENTRIESREBUILD& r) {
    if (orvex::EntriesEmptiedAtDeleteEnd(scene, r.rank)) return 1;
    return r.ResetBoth();
}

// What the record needs before the build: a text's or a group's comment, a reversed worktop
// turned back, a dimension laid on its points or across its host, the drawing's point and
// angle reset.
void PrepareObject(SCENE* scene, ENTRIESREBUILD& r) {
    OBJECT* o = scene->UseObject(r.rank);
    const char* text = nullptr;
    if (o->kind == OBJTYPE_TEXT || o->kind == OBJTYPE_GROUP)
        text = scene->UseObjectComment(r.rank, 1);
    r.text = text ? text : "";
    if (o->kind == OBJTYPE_PLANARTICLE && (o->state & kObjReversed)) o->ApplyReversal();
    if (o->kind == OBJTYPE_LINEARDIMENSION && o->host >= 0) {
        // A dimension laid on points (a wall's chain) is as long as its points say: a wall
        // laid the other way round is measured between its inside corners, shorter than the
        // wall itself, and the drawing reads the length taken here before the fit to the points
        // further down. Only a dimension without points takes its host's width.
        int32_t pathPoints = 0;
        const OBJECT* host = scene->UseObjectFromOrder(o->host);
        if (scene->UseObjectPath(r.rank, &pathPoints) && pathPoints >= 2)
            scene->FitObjectToPath(r.rank, nullptr, 1);
        else if (host && !IsPathArticle(host->kind))
            scene->SetObjectWidthFromHost(o);
        o = scene->UseObject(r.rank);
    }
    o->drawPoint[0] = o->drawPoint[1] = 0;
    o->drawAngle = 0;
}

// The geometry the object's record gives its build, with its plan and 3D points, and what the
// shapes' builds read of it.
void ReadBuildGeometry(SCENE* scene, ENTRIESREBUILD& r) {
    ENTRYGEOMETRY& g = r.G();
    scene->GetObjectBuildGeometry(r.rank, r.text, &g.size, &g.position, &g.angleZ, &g.angleX,
                                  &g.angleY, &g.unitRatio, &g.partFlags, &r.built.points2D.list,
                                  &r.built.points3D.list);
    g.points2D = r.built.points2D.Data();
    g.points2DCount = r.built.points2D.Count();
    g.points3D = r.built.points3D.Data();
    g.points3DCount = r.built.points3D.Count();
    const OBJECT* o = scene->UseObject(r.rank);
    r.raised = o->size.z != 0;
    r.mode = o->putFlags;
    r.textSize = int(std::strlen(r.text)) + 1;
}

// A wall's plan entry (unless kept) and 3D entry, its openings taking its pens and brushes
// and linked to its points; a wall without 3D points takes them from its catalogue 3D drawing.
int BuildWallEntries(SCENE* scene, ENTRIESREBUILD& r) {
    ENTRYBUILDERS& b = r.b;
    ENTRYGEOMETRY& g = r.G();
    OwnedList<WALLOPENING> openings;
    orvex::GetWallOpenings(scene, r.rank, char(-1), &openings.list);
    OBJECT* o = scene->UseObject(r.rank);
    for (int i = 0; i < openings.Count(); ++i)
        b.SetEntries3DPensAndBrushes(r.space, openings.Data()[i].rank, 1, 2, 1, nullptr,
                                     &o->pens[1], &o->brushes[1]);
    int ok = 1;
    double start = o->cutAngle[0], end = o->cutAngle[1];
    if (!r.keepGeometry)
        ok = b.SetWallEntry(r.plan, r.rank, g, &start, &end, openings.Data(), openings.Count());
    std::vector<POINT3D> fromDrawing;
    o = scene->UseObject(r.rank);
    if (ok && g.points3DCount == 0 && o->drawing3D != -1) {
        TempStore temp{uint16_t(kStore3D)};
        CATALOG* catalog = OBJECT_UseCatalog(o, nullptr);
        if (temp.store && b.NewEntry3D(temp.store) &&
            b.BuildEntry3D(temp.store, catalog, o->drawing3D, g)) {
            const int n = b.GetEntry3DPoints(temp.store, 0, nullptr, 0);
            if (n > 0) {
                fromDrawing.resize(size_t(n));
                b.GetEntry3DPoints(temp.store, 0, fromDrawing.data(), n);
                g.points3D = fromDrawing.data();
                g.points3DCount = n;
            }
        }
    }
    if (!ok) return 0;
    b.LinkHostedObjectsPoints3D(r.space, openings.Data(), openings.Count());
    o = scene->UseObject(r.rank);
    return b.SetWallEntry3D(r.space, r.rank, g, o->wallHeight, &start, &end, openings.Data(),
                            openings.Count());
}

// A shape drawn on the plan, or in 3D alone when raised (the other entry emptied).
int BuildPlanOrRaisedShape(SCENE* scene, ENTRIESREBUILD& r, int form, const void* payload,
                           int size) {
    const OBJECT* o = scene->UseObject(r.rank);
    ENTRYBUILDERS& b = r.b;
    if (r.raised)
        return b.ResetEntry(r.plan, r.rank) &&
               b.SetShapeEntry3D(r.space, r.rank, form, r.G(), payload, size, o->symbolSize, r.mode,
                                 0);
    return b.SetShapeEntry(r.plan, r.rank, form, r.G(), payload, size, o->symbolSize, r.mode, 0) &&
           b.ResetEntry3D(r.space, r.rank);
}

// A shape drawn on the plan alone.
int BuildPlanShape(const ENTRIESREBUILD& r, int form, const void* payload, int size,
                   int32_t value) {
    return r.b.SetShapeEntry(r.plan, r.rank, form, r.built.g, payload, size, value, r.mode, 0) &&
           r.b.ResetEntry3D(r.space, r.rank);
}

// The figures of a linear dimension: the gaps between its points (read into `gaps`, kept by
// the caller until the entry is built), or for one standing on a wall the spans of the wall's
// openings, read the way the dimension runs; the last left out.
std::vector<int32_t> DimensionFigures(SCENE* scene, const ENTRIESREBUILD& r,
                                      OwnedList<int32_t>& gaps) {
    std::vector<int32_t> values;
    if (scene->FitObjectToPath(r.rank, &gaps.list, 1) && gaps.Count() > 0) {
        values.assign(gaps.Data(), gaps.Data() + gaps.Count());
        values.pop_back();
        return values;
    }
    const OBJECT* o = nullptr;
    if (r.raised || (o = scene->UseObject(r.rank))->host < 0) return values;
    const int hostRank = scene->GetObjectRankFromOrder(o->host);
    const OBJECT* wall = scene->UseObject(hostRank);
    if (!wall || wall->kind != OBJTYPE_WALL) return values;
    OwnedList<int32_t> spans;
    orvex::GetWallOpeningSpans(scene, hostRank, &spans.list);
    o = scene->UseObject(r.rank);
    wall = scene->UseObject(hostRank);
    values.assign(spans.Data(), spans.Data() + spans.Count());
    const int turn = RoundDegrees(wall->angle - o->angle);
    const bool sameReversal = (wall->state & kObjReversed) == (o->state & kObjReversed);
    if ((turn == 0 && !sameReversal) || (turn == 180 && sameReversal))
        std::reverse(values.begin(), values.end());
    if (!values.empty()) values.pop_back();
    return values;
}

int BuildLinearDimension(SCENE* scene, ENTRIESREBUILD& r) {
    OwnedList<int32_t> gaps;
    const std::vector<int32_t> values = DimensionFigures(scene, r, gaps);
    const int size = int(values.size() * sizeof(int32_t));
    return BuildPlanOrRaisedShape(scene, r, kShapeDimension,
                                  values.empty() ? nullptr : values.data(), size);
}

// An angular dimension's arc, on the plan or raised in 3D.
int BuildAngularDimension(SCENE* scene, ENTRIESREBUILD& r) {
    const OBJECT* o = scene->UseObject(r.rank);
    const ENTRYGEOMETRY& g = r.G();
    ENTRYBUILDERS& b = r.b;
    if (r.raised)
        return b.ResetEntry(r.plan, r.rank) &&
               b.SetCoteArcEntry3D(r.space, r.rank, g.angleZ, g.points3D, g.points3DCount,
                                   o->size.z, o->symbolSize, r.mode, g.partFlags, o->cutAngle[0],
                                   o->cutAngle[1]);
    return b.SetCoteArcEntry(r.plan, r.rank, g.points2D, g.points2DCount, o->size.y, o->symbolSize,
                             r.mode, g.partFlags, o->cutAngle[0], o->cutAngle[1]) &&
           b.ResetEntry3D(r.space, r.rank);
}

// A radius dimension's line, on the plan or raised in 3D.
int BuildRadiusDimension(SCENE* scene, ENTRIESREBUILD& r) {
    const OBJECT* o = scene->UseObject(r.rank);
    const ENTRYGEOMETRY& g = r.G();
    ENTRYBUILDERS& b = r.b;
    if (r.raised)
        return b.ResetEntry(r.plan, r.rank) &&
               b.SetCoteLineEntry3D(r.space, r.rank, g.angleZ, g.points3D, g.points3DCount,
                                    o->size.x, o->symbolSize, r.mode);
    return b.SetCoteLineEntry(r.plan, r.rank, g.points2D, g.points2DCount, o->size.x, o->symbolSize,
                              r.mode) &&
           b.ResetEntry3D(r.space, r.rank);
}

// An imported drawing: its picture file drawn on the plan (and in 3D for a 3D one) over the
// view's background, or an empty frame where the file cannot be had.
int BuildImportedDrawing(SCENE* scene, ENTRIESREBUILD& r) {
    const OBJECT* o = scene->UseObject(r.rank);
    ENTRYBUILDERS& b = r.b;
    char path[MAX_PATH] = {};
    const bool found = FindPictureFile(scene->UseObjectComment(r.rank, 5), path);
    if (!found) return BuildPlanShape(r, kShapePictureFrame, nullptr, 0, 0);
    int32_t length = 0;
    const auto* records =
        static_cast<const uint8_t*>(scene->UseObjectExtraData(r.rank, 6, &length));
    const int recordCount = records ? int(length / 64) : 0;
    const int view = o->kind == OBJTYPE_DXF2D ? 0 : 2;
    const uint32_t background =
        (scene->drawFlags[view] & 0x10) ? uint32_t(scene->viewColour[view]) : 0xFFFFFFu;
    if (o->kind == OBJTYPE_DXF2D)
        return b.BuildPicture2D(r.plan, r.rank, path, records, recordCount, r.G(), background) &&
               b.ResetEntry3D(r.space, r.rank);
    return b.BuildPicture2D(r.plan, r.rank, path, records, recordCount, r.G(), background) &&
           b.BuildPicture3D(r.space, r.rank, path, records, recordCount, r.G(), background);
}

// A picture (a metafile or a bitmap file): an empty plan entry of 20 at least each way, and a
// panel in 3D when its put flags ask for one.
int BuildPicturePanel(SCENE* scene, ENTRIESREBUILD& r) {
    const OBJECT* o = scene->UseObject(r.rank);
    ENTRYBUILDERS& b = r.b;
    const ENTRYGEOMETRY& g = r.G();
    const char* picture = scene->UseObjectComment(r.rank, 5);
    ENTRYGEOMETRY flat = g;
    flat.size.x = std::max<int32_t>(flat.size.x, 20);
    flat.size.y = std::max<int32_t>(flat.size.y, 20);
    if (o->kind != OBJTYPE_BMP) {
        flat.points2D = nullptr;
        flat.points2DCount = 0;
    }
    if (!b.SetEmptyEntry(r.plan, r.rank, flat, picture)) return 0;
    o = scene->UseObject(r.rank);
    if (o->putFlags & 0x40) {
        const bool bitmap = o->kind == OBJTYPE_BMP;
        return b.SetPanelEntry3D(r.space, r.rank, g, o->size, picture,
                                 bitmap ? g.points3D : nullptr, bitmap ? g.points3DCount : 0,
                                 o->putFlags);
    }
    return b.ResetEntry3D(r.space, r.rank);
}

// The entries of an object of the system's own kinds, each built its own way; false for a
// catalogue article, an opening, a path article or a symbol, built from its catalogue.
bool BuildSystemObject(SCENE* scene, ENTRIESREBUILD& r, int* result) {
    const OBJECT* o = scene->UseObject(r.rank);
    switch (o->kind) {
    case OBJTYPE_WALL:
        *result = BuildWallEntries(scene, r);
        return true;
    case OBJTYPE_TEXT:
        *result = BuildPlanOrRaisedShape(scene, r, kShapeText, r.text, r.textSize);
        return true;
    case OBJTYPE_LINEARDIMENSION:
        *result = BuildLinearDimension(scene, r);
        return true;
    case OBJTYPE_ARROW:
        *result = BuildPlanOrRaisedShape(scene, r, kShapeArrow, nullptr, 0);
        return true;
    case OBJTYPE_PLANNINGAREA: {
        double start = o->cutAngle[0], end = o->cutAngle[1];
        *result = r.b.SetWallEntry(r.plan, r.rank, r.G(), &start, &end, nullptr, 0) &&
                  r.b.ResetEntry3D(r.space, r.rank);
        return true;
    }
    case OBJTYPE_ELEVATIONSYMBOL:
        *result = BuildPlanShape(r, kShapeElevationMark, nullptr, 0, o->symbolSize);
        return true;
    case OBJTYPE_ANGULARDIMENSION:
        *result = BuildAngularDimension(scene, r);
        return true;
    case OBJTYPE_RADIUSDIMENSION:
        *result = BuildRadiusDimension(scene, r);
        return true;
    case OBJTYPE_DXF3D:
    case OBJTYPE_DXF2D:
        *result = BuildImportedDrawing(scene, r);
        return true;
    case OBJTYPE_WMF:
    case OBJTYPE_BMP:
        *result = BuildPicturePanel(scene, r);
        return true;
    case OBJTYPE_GROUP:
        *result = BuildPlanShape(r, kShapeText, r.text, r.textSize, o->symbolSize);
        return true;
    case OBJTYPE_OPEN:
        *result = r.ResetBoth();
        return true;
    case OBJTYPE_METAFILE:
    case kObjectKindEnhancedMetafile: {
        const uint32_t handle = uint32_t(o->element);
        const int form = o->kind == OBJTYPE_METAFILE ? kShapeMetafile : kShapeEnhancedMetafile;
        *result = BuildPlanShape(r, form, &handle, int(sizeof handle), o->block);
        return true;
    }
    default:
        return false;
    }
}

// The value an article along a path is priced by: a linear article's band length, a plan
// article's area in the scene's square units.
void MeasureArticleValue(SCENE* scene, const ENTRIESREBUILD& r) {
    OBJECT* o = scene->UseObject(r.rank);
    const ENTRYGEOMETRY& g = r.built.g;
    if (o->kind == OBJTYPE_LINEAR && g.points3DCount > 1) {
        const int skip = o->subKind == 0 || o->subKind == 1;
        o->value = POINT3D::Path_GetBandLength(g.points3D, g.points3DCount, g.unitRatio, o->size.y,
                                               o->size.y, skip, nullptr);
    } else if ((o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_PLANARTICLE) && g.points3DCount > 1) {
        const double objectMm = o->mmPerUnit > 0 ? o->mmPerUnit : 1.0;
        const double ratio = scene->mmPerUnit / objectMm;
        o->value =
            std::fabs(POINT3D::Polygon_GetArea(g.points3D, g.points3DCount - 1)) * ratio * ratio;
    }
}

// A new object like one placed before it copies that one's plan entry: the nearest such one
// before it (only the objects holding its key can be it); -1 when there is none.
int FindPlanTwin(SCENE* scene, const ENTRIESREBUILD& r) {
    const int rank = r.rank;
    if (rank < scene->store2D.drawOrder.count || r.built.g.points2DCount != 0) return -1;
    const OBJECT* o = scene->UseObject(rank);
    const orvex::ObjectArray objects(scene);
    int found = -1;
    if (const std::vector<int32_t>* candidates = orvex::PlanTwinCandidates(scene, o)) {
        for (auto it = std::lower_bound(candidates->begin(), candidates->end(), rank);
             found < 0 && it != candidates->begin();) {
            --it;
            if (orvex::IsPlanTwin(*objects[*it], *o)) found = *it;
        }
    } else {
        for (int k = rank - 1; found < 0 && k >= 0; --k)
            if (orvex::IsPlanTwin(*objects[k], *o)) found = k;
    }
    return found >= 0 && found < scene->store2D.GetEntryNb() ? found : -1;
}

// The catalogue the article is built from and its two drawings. No drawing is read from a
// catalogue that cannot be had (gone, or named by a damaged record): the object is kept, drawn
// nowhere, and the rest of the scene is still built.
void ReadArticleDrawings(SCENE* scene, ENTRIESREBUILD& r) {
    r.catalog = OBJECT_UseCatalog(scene->UseObject(r.rank), nullptr);
    const OBJECT* o = scene->UseObject(r.rank);
    r.drawing2D = r.catalog ? o->drawing2D : int16_t(-1);
    r.drawing3D = r.catalog ? o->drawing3D : int16_t(-1);
}

// The object's values of the catalogue constants, for one build.
CONSTVAL ConstantsOf(const OBJECT* o) {
    CONSTVAL constants;
    std::memcpy(constants.pairs, o->bindings, sizeof constants.pairs);
    return constants;
}

// The article's plan entry: its twin's copied and moved, or built from its catalogue 2D
// drawing (a vertical linear article by its height), its outline then turned clockwise.
// False when the build fails.
bool BuildArticlePlanEntry(SCENE* scene, ENTRIESREBUILD& r, int twin) {
    const OBJECT* o = scene->UseObject(r.rank);
    ENTRYGEOMETRY& g = r.G();
    int ok;
    if (twin >= 0) {
        const OBJECT* t = scene->UseObject(twin);
        ok = r.b.CopyEntry(r.plan, r.rank, twin, o->pos.x - t->pos.x, o->pos.y - t->pos.y);
    } else {
        int32_t depth = o->size.y;
        if (o->kind == OBJTYPE_LINEAR && g.points3DCount > 2 &&
            POINT3D::Polygon_IsVertical(g.points3D, g.points3DCount, nullptr))
            depth = -o->size.z;
        const CONSTVAL constants = ConstantsOf(o);
        g.constants = &constants;
        ok = r.b.SetEntryFromBlock(r.plan, r.rank, r.catalog, r.drawing2D, g, depth, o->textureKind,
                                   o->baseTexture, reinterpret_cast<const uint8_t*>(o->carried),
                                   int(sizeof o->carried));
        g.constants = nullptr;
    }
    if (!ok) return false;
    int count = 0;
    if (POINT2D* outline = scene->UseObjectPlanPoints(r.rank, &count))
        if (count > 2 && !POINT2D::Polygon_IsClockwise(outline, count))
            PTN17(outline, count, outline);
    return true;
}

// The article's 3D entry, built now when every object's is or the object is in the elevation
// or perspective shown (else emptied, built when it comes into view); the record notes
// whether the drawing gave dimension points. False when the build fails.
bool BuildArticle3DEntry(SCENE* scene, ENTRIESREBUILD& r) {
    OBJECT* o = scene->UseObject(r.rank);
    const bool all3D = !(scene->options1 & kOptions1Deferred3D);
    if (!all3D && !((scene->options2 & kOptions2Projection) && scene->IsObjectInView(r.rank)))
        return r.b.ResetEntry3D(r.space, r.rank) != 0;
    ENTRYGEOMETRY& g = r.G();
    int32_t out = 0;
    const CONSTVAL constants = ConstantsOf(o);
    g.constants = &constants;
    const int ok = r.b.SetEntry3DFromBlock(r.space, r.rank, r.catalog, r.drawing3D, g,
                                           o->textureKind, o->baseTexture, &out);
    g.constants = nullptr;
    o = scene->UseObject(r.rank);
    if (out & 1)
        o->flags2 |= kObj2DimensionPoints;
    else
        o->flags2 &= ~kObj2DimensionPoints;
    return ok != 0;
}

// An article without colours of its own takes those its build set.
void CaptureBuiltColours(SCENE* scene, const ENTRIESREBUILD& r) {
    const OBJECT* o = scene->UseObject(r.rank);
    if (!(o->state & kObjOwnColours) && SlotSet(o, 0)) orvex::CaptureObjectColors(scene, r.rank);
}

} // namespace

namespace orvex {

int RebuildObjectEntries(SCENE* scene, int rank, int keepGeometry) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    // The plan entry is read again after the build, whatever a search during it found.
    struct Told {
        const SCENE* s;
        int rank;
        ~Told() { orvex::PlanBoundsChanged(s, rank); }
    } told{scene, rank};
    orvex::PlanBoundsChanged(scene, rank);
    ENTRIESREBUILD r{
        .rank = rank, .b = EntryBuilders(), .plan = &scene->store2D, .space = &scene->store3D};
    if (o->IsNotDisplayed()) return EmptyHiddenEntries(scene, r);
    // An object of no kind the engine knows (a damaged file) is kept as it was read, drawn
    // nowhere: its entries are empty, so that the stores still hold one entry per object and
    // the rest of the scene is built and edited.
    if (o->kind > kObjectKindEnhancedMetafile) return r.ResetBoth();
    // Only a plan entry that exists can be kept: a scene just read has none yet.
    r.keepGeometry = keepGeometry && rank < scene->store2D.GetEntryNb();

    PrepareObject(scene, r);
    ReadBuildGeometry(scene, r);
    int built = 0;
    if (BuildSystemObject(scene, r, &built)) return built;
    // Catalogue articles, openings, path articles and symbols.
    MeasureArticleValue(scene, r);
    const int twin = FindPlanTwin(scene, r);
    ReadArticleDrawings(scene, r);
    if (!r.keepGeometry && !BuildArticlePlanEntry(scene, r, twin)) return 0;
    if (!BuildArticle3DEntry(scene, r)) return 0;
    CaptureBuiltColours(scene, r);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Colours

int UpdateObjectColors(SCENE* scene, int rank, int withFinishes) {
    if (rank < 0 || rank >= scene->store2D.GetEntryNb()) return 0;
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    ENTRYBUILDERS& b = EntryBuilders();
    int changed = 0;
    if (withFinishes && HasFinishChoices(o) && (o->drawing2D != -1 || o->drawing3D != -1) &&
        ApplyObjectFinishColors(scene, rank, nullptr)) {
        changed = 1;
        CaptureObjectColors(scene, rank);
    }
    o = scene->UseObject(rank);
    if (o->state & kObjOwnColours) {
        changed |= b.SetEntriesPensAndBrushes(&scene->store2D, rank, 1, 3, kObjectSlotCount,
                                              nullptr, o->pens, o->brushes);
        changed |= b.SetEntries3DPensAndBrushes(&scene->store3D, rank, 1, 3, kObjectSlotCount,
                                                nullptr, o->pens, o->brushes);
    }
    if (o->kind == OBJTYPE_WALL) {
        OwnedList<WALLOPENING> openings;
        GetWallOpenings(scene, rank, char(-1), &openings.list);
        o = scene->UseObject(rank);
        for (int i = 0; i < openings.Count(); ++i)
            changed |= b.SetEntries3DPensAndBrushes(&scene->store3D, openings.Data()[i].rank, 1, 2,
                                                    1, nullptr, &o->pens[1], &o->brushes[1]);
    }
    return changed ? 1 : 0;
}

int ApplyObjectFinishColors(SCENE* scene, int rank, SCENE2D* store) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    int16_t codes[3][kObjectSlotCount];
    SPEN pens[3][kObjectSlotCount];
    SBRUSH brushes[3][kObjectSlotCount];
    std::memset(pens, 0, sizeof pens);
    std::memset(brushes, 0, sizeof brushes);
    for (auto& set : codes)
        std::fill(std::begin(set), std::end(set), int16_t(-1));
    if (!o->GetFinishPensAndBrushes(codes[0], pens[0], brushes[0], codes[1], pens[1], brushes[1],
                                    codes[2], pens[2], brushes[2]))
        return 0;
    const bool set1 = (o->blockFlags & 0x0040) || o->baseTexture != -1;
    const bool sets23 = (o->blockFlags & (0x0002 | 0x0200)) || o->baseTexture != -1;
    ENTRYBUILDERS& b = EntryBuilders();
    int changed = 0;
    auto apply = [&](bool in3D, SCENE2D* target, int entry) {
        for (int k = 0; k < 3; ++k) {
            if (k == 0 ? !set1 : !sets23) continue;
            const int first = 11 + 8 * k;
            changed |= in3D
                           ? b.SetEntries3DPensAndBrushes(target, entry, 1, first, kObjectSlotCount,
                                                          codes[k], pens[k], brushes[k])
                           : b.SetEntriesPensAndBrushes(target, entry, 1, first, kObjectSlotCount,
                                                        codes[k], pens[k], brushes[k]);
        }
    };
    if (store) {
        apply(true, store, 0);
    } else {
        apply(false, &scene->store2D, rank);
        apply(true, &scene->store3D, rank);
    }
    return changed ? 1 : 0;
}

void CaptureObjectColors(SCENE* scene, int rank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || o->kind == OBJTYPE_TECHNICALSYMBOL) return;
    ENTRYBUILDERS& b = EntryBuilders();
    if (!(o->state & kObjOwnColours))
        for (int i = 0; i < kObjectSlotCount; ++i)
            ClearSlot(o, i);

    bool fresh[kObjectSlotCount] = {};
    for (int i = 0; i < kObjectSlotCount; ++i) {
        SPEN pen{};
        SBRUSH brush{};
        const int found =
            b.GetEntries3DPenAndBrush(&scene->store3D, rank, 1, i + 3, &pen, &brush) ||
            b.GetEntriesPenAndBrush(&scene->store2D, rank, 1, i + 3, &pen, &brush);
        o = scene->UseObject(rank);
        if (found && !SlotSet(o, i)) {
            o->pens[i] = pen;
            o->brushes[i] = brush;
            fresh[i] = true;
        } else if (!found && SlotSet(o, i)) {
            ClearSlot(o, i);
        }
    }

    // Nothing found and no 3D entry built: the slots come from the 3D drawing built aside.
    bool anySet = false;
    for (int i = 0; i < kObjectSlotCount; ++i)
        anySet = anySet || SlotSet(o, i);
    const bool absent = (o->state & (kObjRemovedByChoice | kObjAbsentThroughParent)) != 0;
    const bool deferred = (scene->options1 & kOptions1Deferred3D) &&
                          !((scene->options2 & kOptions2Projection) && scene->IsObjectInView(rank));
    if (!anySet && o->drawing3D != -1 && (absent || deferred)) {
        TempStore temp{uint16_t(kStore3D)};
        Built built;
        scene->GetObjectBuildGeometry(rank, nullptr, &built.g.size, &built.g.position,
                                      &built.g.angleZ, &built.g.angleX, &built.g.angleY,
                                      &built.g.unitRatio, &built.g.partFlags, nullptr, nullptr);
        o = scene->UseObject(rank);
        CATALOG* catalog = OBJECT_UseCatalog(o, nullptr);
        if (temp.store && b.NewEntry3D(temp.store) &&
            b.BuildEntry3D(temp.store, catalog, scene->UseObject(rank)->drawing3D, built.g)) {
            ApplyObjectFinishColors(scene, rank, temp.store);
            o = scene->UseObject(rank);
            for (int i = 0; i < kObjectSlotCount; ++i) {
                if (SlotSet(o, i)) continue;
                SPEN pen{};
                SBRUSH brush{};
                if (b.GetEntries3DPenAndBrush(temp.store, 0, 1, i + 3, &pen, &brush)) {
                    o->pens[i] = pen;
                    o->brushes[i] = brush;
                    fresh[i] = true;
                }
            }
        }
    }

    o = scene->UseObject(rank);
    anySet = false;
    for (int i = 0; i < kObjectSlotCount; ++i)
        anySet = anySet || SlotSet(o, i);
    if (anySet)
        o->state |= kObjOwnColours;
    else
        o->state &= ~kObjOwnColours;

    // One colour group of one catalogue keeps the colours the group already has.
    if (!o->colourGroup) return;
    for (int i = 0; i < kObjectSlotCount; ++i) {
        if (!fresh[i]) continue;
        for (int r = scene->GetObjectNb() - 1; r >= 0; --r) {
            if (r == rank) continue;
            const OBJECT* other = scene->UseObject(r);
            if (!(other->state & kObjOwnColours) || other->colourGroup != o->colourGroup ||
                !SlotSet(other, i))
                continue;
            char name[kObjectCatalogNameSize + 1];
            other->GetCatalogName(name);
            if (!o->IsInCatalog(name)) continue;
            o->pens[i] = other->pens[i];
            o->brushes[i] = other->brushes[i];
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Counted components

void InitCountedObject(SCENE* scene, OBJECT* object, int32_t amount) {
    if (!object) return;
    InitSystemObject(scene, object, OBJTYPE_OPEN);
    object->blockFlags &= ~kObjBlockQuantityByUser;
    object->compFlags |= 0x10;
    object->amount = amount;
    scene->SetObjectNbPointsFromAmount(object);
}

void UpdateCountedComponents(SCENE* scene) {
    if (scene->options2 & kOptions2NoCountedParts) return;
    // Asked before every estimate list: with no eco-part amount changed and no successor
    // catalogue named, which the tally knows without a pass over the objects, nothing to do.
    if (orvex::TallyCountedComponentWork(scene) == 0) return;
    bool changed = false;
    const orvex::ObjectReadAhead ahead(scene, {offsetof(OBJECT, flags3)});
    // Looked at first: only an object to check is handed out for the change, and the view of
    // the list is taken again after it (objects may have come or gone).
    orvex::ObjectArray view(scene);
    bool stale = false;
    for (int r = scene->GetObjectNb() - 1; r >= 0; --r) {
        ahead.Ahead(r, -orvex::ObjectReadAhead::kDistance);
        if (stale) view = orvex::ObjectArray(scene);
        stale = false;
        const OBJECT* seen = view[r];
        if (!seen || !(seen->flags3 & kCountedCheck)) continue;
        stale = true;
        OBJECT* o = scene->UseObject(r);
        o->flags3 &= ~kCountedCheck;
        orvex::TallyObjectChangedAt(scene, r);
        changed = true;

        // The first direct constituent, hidden ones included.
        int first = -1;
        {
            OwnedList<int32_t> parts(kLsLongStep);
            scene->GetObjectComponentList(r, static_cast<LSLONG*>(static_cast<LIST*>(&parts.list)),
                                          0, 1, 0);
            if (parts.Count() > 0) first = parts.Data()[0];
        }
        o = scene->UseObject(r);
        // Constituents follow their parent: the object right after it, when it names it.
        if (first < 0 && r + 1 < scene->GetObjectNb() &&
            scene->UseObject(r + 1)->parent == o->order)
            first = r + 1;
        OBJECT* part = first >= 0 ? scene->UseObject(first) : nullptr;
        const bool counted = part && part->kind == OBJTYPE_OPEN && part->amount > 0;
        const int32_t amount = o->amount;

        if (amount > 0 && counted) {
            part->amount = amount;
            scene->SetObjectNbPointsFromAmount(part);
            UpdateObjectPrice(scene, part, 0);
        } else if (amount > 0) {
            OBJECT record;
            bool have = false;
            {
                OwnedList<OBJECT> built(4);
                if (BuildObjectConstituents(scene, r, &built.list, nullptr) > 0 &&
                    built.Count() > 0 && built.Data()[0].kind == OBJTYPE_OPEN) {
                    record = built.Data()[0];
                    have = true;
                }
            }
            if (!have) {
                std::memset(&record, 0, sizeof record);
                InitCountedObject(scene, &record, amount);
            }
            o = scene->UseObject(r);
            record.parent = o->order;
            record.line = -1;
            AddObjectAt(scene, &record, -1, nullptr, r + 1);
        } else if (counted) {
            scene->RemoveObject(first);
        }
    }
    if (MoveObjectsToSuccessorCatalogs(scene) > 0) changed = true;
    // The object list no longer matches the undo snapshots.
    if (changed) GetAction(scene, 0);
}

void UpdateCountedObjectsAbsence(SCENE* scene) {
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (o && o->kind == OBJTYPE_OPEN && o->amount > 0) scene->UpdateObjectAbsence(r);
    }
}

// ---------------------------------------------------------------------------------------
// Room size

void SetRoomSize(SCENE* scene, const POINT3D* size) {
    if (!size) return;
    if (size->x == scene->room.x && size->y == scene->room.y && size->z == scene->room.z) return;
    // The runs and what is laid along them are found from the objects' plan drawings, which a
    // scene just read has not built yet: without them the worktops laid again find no outline
    // and the kitchen is left bare.
    if (scene->GetObjectNb() > 0 && scene->GetObjectNb() - 1 >= scene->store2D.GetEntryNb())
        BuildAllObjects(scene, 1, 0, 0);
    const int32_t oldBox[3] = {scene->room.x, scene->room.y, scene->room.z};
    const int32_t newBox[3] = {size->x, size->y, size->z};
    // A change of the room's size is the designer's to undo: the walls, what follows them and
    // the size come back in one step, in an empty room as well as in a laid one.
    const POINT3D before = scene->room;
    const bool undoable = GetAction(scene, kActionMove);
    // The runs put against the walls, seen before the walls move.
    const orvex::RoomRunsBefore runs = orvex::CollectRoomRuns(scene);
    // A room moved by hand as a whole keeps its walls (and floor) tied to the box, all shifted
    // by the move: they follow the box where the room now stands.
    const orvex::RoomShift shift = orvex::FindRoomShift(scene, oldBox);
    struct Follower {
        int32_t order;
        bool shifted;
    };
    std::vector<Follower> orders;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (o->IsAtParametricPlacement(oldBox))
            orders.push_back({int32_t(o->order), false});
        else if (orvex::FollowsRoomBox(o, oldBox, shift))
            orders.push_back({int32_t(o->order), true});
    }
    for (const auto& [order, shifted] : orders) {
        const int r = scene->GetObjectRankFromOrder(order);
        const OBJECT* o = scene->UseObject(r);
        if (!o) continue;
        POINT3D newSize{}, newPos{};
        o->EvalParametricPlacement(newBox, &newSize, &newPos);
        if (shifted) {
            newPos.x = geom::Clamp32(int64_t(newPos.x) + shift.x);
            newPos.y = geom::Clamp32(int64_t(newPos.y) + shift.y);
        }
        MoveObjectToPos(scene, r, &newPos);
        SetObjectDim(scene, scene->GetObjectRankFromOrder(order), &newSize);
    }
    scene->room.x = size->x;
    scene->room.y = size->y;
    scene->room.z = size->z;
    scene->room.flags = size->flags;
    // The units against a wall go with it, and a run in a corner stays in it. Runs that moved
    // apart or together (the legs of a U, a galley's two sides) leave what was laid along them
    // astride the new gaps or overlapping: it is laid again along the units where they stand,
    // in the same step to undo.
    bool apart = false;
    orvex::MoveRoomRunsWithWalls(scene, runs, &apart);
    if (apart) orvex::RelayLinearKinds(scene, runs.linears);
    if (undoable) orvex::KeepRoomSizeForUndo(scene, before);
}

// ---------------------------------------------------------------------------------------
// Picked objects and moves

int PlaceObjectFromPick(SCENE* scene, int rank, const OBJECT* record) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !record) return 0;
    // The record must be this object's: same kind, order and id, and links that name objects
    // of this scene (never itself).
    if (record->kind != o->kind || record->order != o->order || record->id != o->id) return 0;
    for (int32_t link :
         {record->host, record->parent, record->neighbour[0], record->neighbour[1]}) {
        if (link < 0) continue;
        if (link == record->order || scene->GetObjectRankFromOrder(link) < 0) return 0;
    }
    OBJECT copy = *record;
    copy.state &= ~kObjToBePut;
    // The metafile stays the one this scene keeps for the object: its handle and size are
    // never taken from the caller's record.
    if (o->kind == OBJTYPE_METAFILE || o->kind == kObjectKindEnhancedMetafile) {
        copy.block = o->block;
        copy.element = o->element;
    }
    *o = copy;
    orvex::TallyObjectChanged(scene, o);
    if (o->kind == OBJTYPE_TILE)
        SetObjectPathFromPoints(scene, rank, nullptr, -1);
    else
        orvex::UpdateObject(scene, rank, SCENE::kUpdateDrawOrder);
    o = scene->UseObject(rank);
    if (o && (o->state & kObjHasConstituents)) UpdateObjectConstituents(scene, rank);
    return 1;
}

} // namespace orvex

namespace {

int UpdateMoved(SCENE* s, const LIST* ranks, bool keepOpenings) {
    if (!ranks) return 1;
    const auto* list = static_cast<const int32_t*>(ranks->UseItems());
    const int n = list ? ranks->count : 0;
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = s->UseObject(list[i]);
        if (!o || (IsOpening(o) && o->host >= 0)) continue;
        if (orvex::UpdateObject(s, list[i],
                                SCENE::kUpdateHostedCotes | SCENE::kUpdatePrice |
                                    SCENE::kUpdateDrawOrder) < 0)
            return 0;
    }
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = s->UseObject(list[i]);
        if (!o || !IsOpening(o) || o->host < 0) continue;
        const uint32_t placed = keepOpenings ? 0u : SCENE::kUpdatePutOnHost;
        if (orvex::UpdateObject(s, list[i], placed | SCENE::kUpdatePrice) < 0) return 0;
        o = s->UseObject(list[i]);
        if (o->wallHeight != o->host) orvex::UpdateObjectConstituents(s, list[i]);
    }
    return orvex::UpdateHostWallsOfOpenings(s, ranks);
}

} // namespace

int orvex::UpdateObjectsPutBack(SCENE* scene, const LIST* ranks) {
    return UpdateMoved(scene, ranks, true);
}

namespace orvex {

int UpdateMovedObjects(SCENE* scene, const LIST* ranks) {
    return UpdateMoved(scene, ranks, false);
}

int UpdateHostWallsOfOpenings(SCENE* scene, const LIST* ranks) {
    if (!ranks) return 1;
    const auto* list = static_cast<const int32_t*>(ranks->UseItems());
    const int n = list ? ranks->count : 0;
    std::vector<int32_t> walls;
    auto add = [&](int32_t order) {
        const OBJECT* wall = scene->UseObjectFromOrder(order);
        if (order >= 0 && wall && wall->kind == OBJTYPE_WALL &&
            std::find(walls.begin(), walls.end(), order) == walls.end())
            walls.push_back(order);
    };
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = scene->UseObject(list[i]);
        if (!o || !IsOpening(o) || o->host < 0) continue;
        add(o->host);
        if (o->wallHeight != o->host) add(o->wallHeight);
    }
    for (int32_t order : walls)
        if (orvex::UpdateObject(scene, order,
                                SCENE::kUpdateByOrder | SCENE::kUpdateHostedCotes |
                                    SCENE::kUpdateNoRedraw) < 0)
            return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Building all objects

int BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow, int allowEscape) {
    // The 3D entries are emptied in place, so that the stores stay in step with the objects
    // whatever happens below.
    if (rebuild3D && scene->store3D.GetEntry3DNb() > 0)
        scene->store3D.ClearEntries3D(0, scene->store3D.GetEntry3DNb());
    const uint32_t flags = rebuild3D ? 0x1041u : 0x1001u;
    // Each object new to the plan's draw order is sorted into it: the order's ranks are kept
    // meanwhile, so that finding whether it already holds one does not read it all each time.
    orvex::DrawOrderRanksHeld heldRanks(scene);
    // Every object reads its catalogue item by item: a catalogue served from its file is read
    // once whole for the rebuild rather than through the file for every object.
    const KeptFileReads keptReads;
    char format[160] = {};
    if (infoWindow) orvex::LoadStringA(0, 310, format, sizeof format);
    int result = 0;
    const int count = scene->GetObjectNb();
    for (int pass = 0; pass < 2 && result == 0; ++pass) {
        for (int r = 0; r < count && r < scene->GetObjectNb(); ++r) {
            if (pass == 1 && scene->UseObject(r)->kind != OBJTYPE_WALL) continue;
            if (allowEscape && SEP1(VK_ESCAPE)) {
                result = 2011;
                break;
            }
            if (infoWindow && pass == 0) {
                char line[200];
                std::snprintf(line, sizeof line, format, unsigned(r + 1), unsigned(count));
                SetWindowTextA(HWND(infoWindow), line);
            }
            if (orvex::UpdateObject(scene, r, pass == 0 ? flags : 0x1041u) < 0) {
                result = 2003;
                break;
            }
        }
    }
    if (infoWindow) SetWindowTextA(HWND(infoWindow), "");
    return result;
}

} // namespace orvex

namespace {

// The scene's operations reach the rebuilds through these, once installed.
class EditObjectRebuild final : public ObjectRebuildServices {
  public:
    int UpdateObject(SCENE* scene, int rank, uint32_t flags) override {
        return orvex::UpdateObject(scene, rank, flags);
    }
    int UpdateObjectColors(SCENE* scene, int rank, int withFinishes) override {
        return orvex::UpdateObjectColors(scene, rank, withFinishes);
    }
    void UpdateCountedComponents(SCENE* scene) override { orvex::UpdateCountedComponents(scene); }
    int SetSelectionGenericHeight(SCENE* scene, int mask, int height) override {
        return orvex::SetSelectionGenericHeight(scene, mask, height);
    }
    int GetObjectPathPoints(SCENE* scene, int rank, int32_t z, LIST* points2D,
                            LIST* points3D) override {
        return orvex::GetObjectPathPoints(scene, rank, z, points2D, points3D);
    }
};

} // namespace

ObjectRebuildServices* SCENE_ProductionObjectRebuild() {
    static EditObjectRebuild rebuild;
    return &rebuild;
}
