// Placing objects: system objects made from the scene's defaults and the placement cursor, the
// insertion of records into the object list with their identifiers, extra data, entries,
// constituents and host wall, the public entry points that put catalogue articles and system
// objects, and the numbering of objects.
#include "engine/base/list.h"
#include "engine/base/msg.h"
#include "engine/base/number.h"
#include "engine/base/smalldlg.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/geometry/geomath.h"
#include "engine/model/edit/object_constituents.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/place_along.h"
#include "engine/model/edit/set_in_articles.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_ids.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/estimate/estimate_headings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns articles and system objects into records of the scene and keeps its parallel stores in
// step. Additions meet in InsertObjectRecord, which adds the record and its path; AddObjectAt then
// builds the object and takes it out again if that fails. Articles come through PutCatalogObject
// and PutObjectWithHost to InsertObjectWithConstituents, which calls itself for each part, with a
// per-thread path of open blocks to stop loops. System objects are filled from defaults, stretched
// between two points and added directly. Ranks are positions in the list, while host and parent
// links hold orders.
constexpr int kMessageOpeningOffWall = 245;
constexpr int kCaptionQuantity = 259;

// Scene option word 3: the dimension and symbol style bits.
constexpr uint32_t kStyleNoDimensionLine = 0x01;
constexpr uint32_t kStyle02 = 0x02;
constexpr uint32_t kStyle04 = 0x04;
constexpr uint32_t kStyle10 = 0x10;
constexpr uint32_t kStyle20 = 0x20;
constexpr uint32_t kStyle40 = 0x40;
constexpr uint32_t kStyleSymbol = 0x80;

// Update flags of the first rebuild and of a host wall's rebuild.
constexpr uint32_t kUpdateFirst = 0x4010;
constexpr uint32_t kUpdateWithData = 0x10;
constexpr uint32_t kUpdateHostWall = 0x601;

// Flags of orvex::PutCatalogObject.
constexpr uint32_t kPutAlongPaths = 0x1;
constexpr uint32_t kPutPool = 0x2;
constexpr uint32_t kPutOnActive = 0x8;

constexpr int kCountedComponentKind = OBJTYPE_OPEN;

// The catalogue's data message, shown when its calls come back to a block being placed.
constexpr int kMessageCatalogueData = 210;

// The blocks whose constituents are being placed, outermost first. A catalogue edited by hand
// can make a block call itself (directly, through other blocks or through a linked element):
// a block met again on this path, or a path deeper than any real nesting, is not placed
// again, so the placing ends.
struct PlacingStep {
    // Catalogue name and block identify a step together, so equal block numbers in two catalogues
    // are not taken for a loop.
    std::string catalog;
    int32_t block;
};
// Each thread has its own path. It grows and shrinks with PlacingPathStep, so it is empty again
// once the outermost placement returns.
thread_local std::vector<PlacingStep> gPlacingPath;
constexpr size_t kMaxPlacingDepth = 32;

std::string CatalogNameOf(const OBJECT* o) {
    // The array is zero filled and one byte longer than the name size, which leaves room for the
    // ending NUL.
    char name[kObjectCatalogNameSize + 1] = "";
    o->GetCatalogName(name);
    return name;
}

// Only catalogued objects can loop. Once 32 steps are open, every further catalogued part is
// refused, whether or not it repeats.
bool ComesBackOnPlacingPath(const OBJECT* o) {
    if (!(o->state & kObjCatalogued)) return false;
    if (gPlacingPath.size() >= kMaxPlacingDepth) return true;
    const std::string name = CatalogNameOf(o);
    for (const PlacingStep& step : gPlacingPath)
        if (step.block == o->block && CATALOG_EqualNoCase(step.catalog.c_str(), name.c_str()))
            return true;
    return false;
}

// Holds one step on the placing path for the life of a scope, so the path is restored on every way
// out of it. An object that is not catalogued adds no step, and pushed_ remembers this so that
// pushes and pops stay paired.
class PlacingPathStep {
  public:
    explicit PlacingPathStep(const OBJECT* o) : pushed_(o->state & kObjCatalogued) {
        if (pushed_) gPlacingPath.push_back({CatalogNameOf(o), o->block});
    }
    ~PlacingPathStep() {
        if (pushed_) gPlacingPath.pop_back();
    }
    // A copy would pop the same step a second time.
    PlacingPathStep(const PlacingPathStep&) = delete;
    PlacingPathStep& operator=(const PlacingPathStep&) = delete;

  private:
    bool pushed_;
};

bool IsPathKind(int kind) {
    return kind == OBJTYPE_PLAN || kind == OBJTYPE_LINEAR || kind == OBJTYPE_TILE;
}
bool IsImportedKind(int kind) {
    return kind == OBJTYPE_DXF3D || kind == OBJTYPE_WMF || kind == OBJTYPE_DXF2D ||
           kind == OBJTYPE_BMP;
}

// UseMember hands out a LIST pointer; this member is a list of clusters, hence the cast.
VLIST* Keys(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
}
VLIST* PathClusters(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters));
}

void SetMirrored(OBJECT* o, bool on) {
    if (on)
        o->state |= kObjReversed;
    else
        o->state &= ~kObjReversed;
}

// The horizontal angle of the elevation observer.
double ObserverAngle(const SCENE* s) {
    return s->store3D.elevation.h;
}

// A 3D entry of the 3D store inserted at a rank: an empty cluster in both part lists and a
// renderer record. Nothing changed and 0 when one of them cannot take it.
int InsertEntry3DChecked(SCENE2D* store, int rank) {
    if (!store->parts.InsertCluster(nullptr, 0, rank)) return 0;
    // The group list may be shorter than the part list. A rank beyond its end is left out, and the
    // undo below must then leave it out too.
    const bool groups = rank <= store->partGroups.clusters.count;
    if (groups && !store->partGroups.InsertCluster(nullptr, 0, rank)) {
        store->parts.RemoveClusters(rank, 1);
        return 0;
    }
    INTERACTIVITY* renderer = store->UseInteractivity();
    // A store without a renderer is complete at this point. When the renderer refuses, the
    // clusters are taken back in reverse order.
    if (renderer && !renderer->InsertEntry(rank)) {
        if (groups) store->partGroups.RemoveClusters(rank, 1);
        store->parts.RemoveClusters(rank, 1);
        return 0;
    }
    return 1;
}

// The object takes the model and finish choices of its constituent parent when the parent is
// the same article. 1 when it did.
int TakeOptionsOfSameArticleParent(SCENE* s, OBJECT* o) {
    // The parent link is an order, not a rank, and a negative one means no parent. When 0 is
    // returned the object is unchanged, and the caller picks the choices another way.
    if (o->parent < 0) return 0;
    const OBJECT* parent = s->UseObjectFromOrder(o->parent);
    if (!parent || !o->IsSameArticleAs(parent)) return 0;
    o->model = parent->model;
    std::memcpy(o->modelChoices, parent->modelChoices, sizeof o->modelChoices);
    std::memcpy(o->blockChoices, parent->blockChoices, sizeof o->blockChoices);
    o->generic = parent->generic;
    return 1;
}

} // namespace

// ---- system objects ----

namespace orvex {

void GetViewCenter3D(const SCENE* scene, POINT3D* out) {
    if (!out) return;
    // In an elevation the zoom centre is a point of the drawing plane, so the observer converts it
    // to scene coordinates. Elsewhere the plan's zoom centre is used at altitude 0.
    if (scene->viewMode == 1 && (scene->store3D.elevation.flags & kObserverElevation)) {
        const POINT2D centre{scene->zoomCentre[1][0], scene->zoomCentre[1][1]};
        scene->store3D.elevation.ElevationPoint2DToPoint3D(1, &centre, out);
        return;
    }
    *out = POINT3D{scene->zoomCentre[0][0], scene->zoomCentre[0][1], 0, 0};
}

// The steps build on each other: the kind's initial values, then the place from cursor or view
// centre, then corrections by kind, then the scene's defaults and the number. Moving the switch
// earlier would let the cursor's angle overwrite its corrections.
int InitSystemObject(SCENE* scene, OBJECT* o, int kind) {
    o->InitAsKind(kind, scene->unitRank);
    const bool onCursor = (scene->options1 & kSceneCursorMode) != 0;
    const bool mirroredCursor = (scene->cursor1.flags & kCursorMirrored) != 0;
    const bool inElevation = scene->viewMode == 1;
    if (onCursor) {
        o->pos = scene->cursor1.pos;
        // In plan the object lies at altitude 0 and follows the cursor's angle and mirroring. In
        // other views it keeps the cursor's altitude, and the switch below decides the angle.
        if (scene->viewMode == 0) {
            o->pos.z = 0;
            o->angle = scene->cursor1.angleZ;
            SetMirrored(o, mirroredCursor);
        }
    } else {
        GetViewCenter3D(scene, &o->pos);
    }

    switch (kind) {
    case OBJTYPE_TEXT:
        if (inElevation) {
            o->angle = ObserverAngle(scene);
            if (onCursor) o->angleY = scene->cursor1.angleY;
        }
        break;
    case OBJTYPE_ARROW:
    case OBJTYPE_GROUP:
        // These two kinds start unturned and unmirrored, whatever the cursor says.
        o->angle = 0;
        SetMirrored(o, false);
        break;
    case OBJTYPE_ANGULARDIMENSION:
    case OBJTYPE_RADIUSDIMENSION:
        if (inElevation) o->angle = ObserverAngle(scene);
        break;
    case OBJTYPE_DXF3D:
    case OBJTYPE_WMF:
    case OBJTYPE_DXF2D:
    case OBJTYPE_BMP:
        if (inElevation) {
            o->angle = ObserverAngle(scene);
            if (onCursor) {
                // With the cursor, a picture in an elevation is either mirrored at the observer's
                // angle or, unmirrored, turned half a turn from it. Without the cursor it is
                // mirrored.
                if (mirroredCursor)
                    SetMirrored(o, true);
                else
                    o->angle += M_PI;
                if (kind == OBJTYPE_WMF || kind == OBJTYPE_BMP) o->angleY = scene->cursor1.angleY;
            } else {
                SetMirrored(o, true);
            }
        }
        break;
    default:
        break;
    }

    ApplySystemObjectDefaults(scene, o);

    if (kind == OBJTYPE_GROUP) {
        // The smallest number from 1 up that no group mark carries, deleted ones included.
        std::vector<int32_t> numbers;
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            const OBJECT* other = scene->UseObject(i);
            if (other && other->kind == OBJTYPE_GROUP) numbers.push_back(int32_t{other->number});
        }
        std::sort(numbers.begin(), numbers.end());
        // One past the count holds when the sorted numbers run without a gap: 1, 2, 3 gives 4.
        // With 1, 2, 4 the loop stops at index 2, where 3 was expected, and gives 3.
        int32_t number = int32_t(numbers.size()) + 1;
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] != int32_t(i + 1)) {
                number = int32_t(i + 1);
                break;
            }
        o->number = number;
    } else {
        o->number = scene->CountObjectsOfKind(kind) + 1;
    }
    return 1;
}

int InitSystemObjectWithSizeInUnit(SCENE* scene, OBJECT* o, int kind, const POINT3D* size,
                                   int unit) {
    InitSystemObject(scene, o, kind);
    // The unit is set before the size is written, so the given size is stored as it stands and
    // read in that unit. A unit of -1 keeps the one from the initialisation.
    if (unit != -1) o->SetMeasureUnit(unit);
    if (size) o->size = *size;
    if (scene->viewMode == 0 && !(scene->options1 & kSceneCursorMode)) {
        // The given point becomes the object's centre.
        int32_t dims[3] = {0, 0, 0};
        // Positions are in scene units, so the dimensions are converted before halving. With 900
        // by 600 and a view centre of (1000, 1000), the position becomes (550, 700).
        o->GetDimInSceneUnit(dims);
        o->pos.x = geom::Add(o->pos.x, -(dims[0] / 2));
        o->pos.y = geom::Add(o->pos.y, -(dims[1] / 2));
    }
    return 1;
}

int InitSystemObjectWithSize(SCENE* scene, OBJECT* o, int kind, const POINT3D* size) {
    return InitSystemObjectWithSizeInUnit(scene, o, kind, size, -1);
}

// Works by the kind already set in the record. Kinds without a case keep the values they came
// with, and setSize leaves the dimension it does not write unchanged.
void ApplySystemObjectDefaults(SCENE* scene, OBJECT* o) {
    // A size is a depth in plan and a height in the other views.
    auto setSize = [&](int32_t v) {
        if (scene->viewMode == 0)
            o->size.y = v;
        else
            o->size.z = v;
    };
    auto setColours = [&](const SPEN& pen, const SBRUSH& brush) {
        o->pens[0] = pen;
        o->brushes[0] = brush;
    };
    switch (o->kind) {
    case OBJTYPE_WALL:
        o->size.y = scene->wallThickness;
        o->size.z = scene->wallHeight;
        o->wallHeight = scene->wallHeight;
        // A wall has eight pens and brushes of its own; the other kinds here only take the first
        // pair.
        for (int i = 0; i < 8; ++i) {
            o->pens[i] = scene->wallPens[i];
            o->brushes[i] = scene->wallBrushes[i];
        }
        break;
    case OBJTYPE_TEXT:
        setSize(scene->textSize);
        setColours(scene->textPen, scene->textBrush);
        break;
    case OBJTYPE_LINEARDIMENSION: {
        setSize(scene->coteTextSize);
        setColours(scene->cotePen, scene->coteBrush);
        o->symbolSize = int16_t(scene->coteSymbolSize);
        const uint32_t style = scene->options3;
        uint16_t flags = 0;
        // This style bit works in reverse: the flag is set when the bit is absent. A style of 0
        // gives flags 0x1, and a style of 0x12 gives 0x1 + 0x100 + 0x1000 = 0x1101.
        if (!(style & kStyleNoDimensionLine)) flags |= 0x1;
        if (style & kStyle10) flags |= 0x100;
        if (style & kStyle02) flags |= 0x1000;
        if (style & kStyle04) flags |= 0x2000;
        if (style & kStyle20) flags |= 0x10;
        if (style & kStyle40) flags |= 0x20;
        // The flags are added to those already there, so a bit set earlier is not cleared by the
        // style.
        o->putFlags |= flags;
        break;
    }
    case OBJTYPE_ARROW:
        setSize(scene->arrowSize);
        setColours(scene->arrowPen, scene->arrowBrush);
        o->symbolSize = int16_t(scene->arrowSize);
        o->putFlags |= 0x10;
        break;
    case OBJTYPE_PLANNINGAREA:
        o->size.y = scene->areaDepth;
        o->size.z = scene->field200;
        setColours(scene->areaPen, scene->areaBrush);
        break;
    case OBJTYPE_ELEVATIONSYMBOL:
        o->size.y = scene->elevationWidth;
        o->size.z = scene->wallHeight;
        setColours(scene->elevationPen, scene->elevationBrush);
        o->symbolSize = int16_t(scene->elevationSymbolSize);
        break;
    case OBJTYPE_ANGULARDIMENSION:
        setSize(scene->angularCote[0]);
        setColours(scene->cotePen, scene->coteBrush);
        o->symbolSize = int16_t(scene->angularCote[1]);
        break;
    case OBJTYPE_GROUP:
        // Without a positive group size of its own, the mark takes the text size. It is written as
        // a depth in every view, unlike the sizes that go through setSize.
        o->size.y = scene->groupSize > 0 ? scene->groupSize : scene->textSize;
        setColours(scene->groupPen, scene->groupBrush);
        break;
    case OBJTYPE_RADIUSDIMENSION:
        setSize(scene->radiusCote[0]);
        setColours(scene->cotePen, scene->coteBrush);
        o->symbolSize = int16_t(scene->radiusCote[1]);
        break;
    default:
        break;
    }
}

void ApplySymbolDefaults(SCENE* scene, OBJECT* o) {
    if (o->kind != OBJTYPE_TECHNICALSYMBOL) return;
    o->pens[0] = scene->symbolPen;
    o->brushes[0] = scene->symbolBrush;
    // Marks the colours as the object's own, now that the scene's symbol pen and brush were copied
    // into it.
    o->state |= kObjOwnColours;
    if (scene->options3 & kStyleSymbol) o->putFlags |= 0x100;
}

// The object starts at a and its x size is the distance to b. Only position, angles, x size and
// mirroring are written; depth and height stay as they were.
void SetObjectFromTwoPoints(SCENE* scene, OBJECT* o, const POINT3D* a, const POINT3D* b,
                            int mirrored) {
    SetMirrored(o, mirrored != 0);
    const double dx = double(b->x) - a->x, dy = double(b->y) - a->y, dz = double(b->z) - a->z;
    // Outside the elevation, altitudes count neither for the length nor for the position. From (0,
    // 0) to (300, 400) the x size is 500, and pos.z keeps its earlier value.
    if (scene->viewMode != 1) {
        o->pos.x = a->x;
        o->pos.y = a->y;
        o->angle = geom::Direction(dy, dx);
        o->size.x = orvex::RoundHalfUp(std::sqrt(dx * dx + dy * dy));
        return;
    }
    o->pos = *a;
    const double h = ObserverAngle(scene);
    o->angle = h;
    // Turned about Z by minus the observer's angle, the points lie in the (x, altitude) plane.
    const double turnedDx = dx * std::cos(-h) - dy * std::sin(-h);
    // With the observer at 90 degrees and a step of (0, 400, 300), the turned x is 400. The slope
    // is then the direction of (400, 300) and the length is 500.
    o->angleY = geom::Direction(dz, turnedDx);
    o->size.x = orvex::RoundHalfUp(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// ---- insertion ----

int InsertObjectRecord(SCENE* scene, OBJECT* o, int32_t path, const char* text, int rank) {
    // A rank inside the list inserts there; -1 or a rank past the end appends. The id, unit and
    // order are also written into the caller's record. The object gets its path here, but building
    // it is left to the caller. Returns the rank, or -1 when nothing was inserted.
    if (!o) return -1;
    LIST* objects = scene->UseMember(kMemberObjects);
    VLIST* keys = Keys(scene);
    const int count = scene->GetObjectNb();
    // The extra-data store keeps one cluster per object: a scene out of step takes nothing.
    if (keys->clusters.count != count) return -1;

    o->id = orvex::NextObjectId(scene);
    o->displayUnit = scene->unitRank;
    const bool inside = rank >= 0 && rank < count;
    if (inside) {
        // The journal is told before any rank moves.
        orvex::UndoObjectsShifted(scene);
        // The new object takes over the order of the one it displaces, which moves up with all
        // later ones further down.
        const int32_t order = scene->UseObject(rank)->order;
        o->order = order;
        // Every store takes its place first; a failure gives back what was taken, so the
        // object list, the extra data and both stores stay in step.
        if (!objects->InsertItem(o, rank)) return -1;
        if (!keys->InsertCluster(nullptr, 0, rank)) {
            objects->RemoveItem(rank);
            return -1;
        }
        // A store holds entries only once the objects before the rank were built.
        const bool plan = scene->store2D.GetEntryNb() >= rank;
        const bool solid = scene->store3D.GetEntry3DNb() >= rank;
        if (plan && !scene->store2D.InsertEntry(rank)) {
            keys->RemoveCluster(rank);
            objects->RemoveItem(rank);
            return -1;
        }
        if (plan) orvex::PlanBoundsReplaced(scene);
        if (solid && !InsertEntry3DChecked(&scene->store3D, rank)) {
            // Steps are undone from the last to the first, and the plan entry only if one was
            // made.
            if (plan) {
                scene->store2D.RemoveEntries(rank, 1);
                orvex::PlanBoundsReplaced(scene);
            }
            keys->RemoveCluster(rank);
            objects->RemoveItem(rank);
            return -1;
        }
        // Nothing can fail from here: the orders and every link to them move up by one.
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            // The new record already carries the order that the others make room for, so it must
            // not move itself.
            if (i == rank) continue;
            OBJECT* other = scene->UseObject(i);
            // With order 5 taken, an object of order 5 becomes 6 and one of order 4 stays. Links
            // follow the same test, so a link of -1, meaning none, is not touched.
            if (other->order >= order) ++other->order;
            if (other->host >= order) ++other->host;
            if (other->parent >= order) ++other->parent;
            for (int end = 0; end < 2; ++end)
                if (other->neighbour[end] >= order) ++other->neighbour[end];
        }
        orvex::TallyObjectLinksRenumbered(scene);
    } else {
        // Any rank outside the list ends up here and is replaced by the real one. Taking the count
        // as order keeps the orders dense.
        rank = count;
        o->order = count;
        if (!objects->AddItem(o)) return -1;
        if (!keys->AddCluster(nullptr, 0)) {
            objects->RemoveItem(rank);
            return -1;
        }
    }
    // Reported only once the record is in, so a refused insertion does not use up the id.
    orvex::ObjectIdGiven(scene);
    orvex::TallyObjectInserted(scene, rank);

    switch (o->kind) {
    case OBJTYPE_PLAN:
    case OBJTYPE_LINEAR:
    case OBJTYPE_TILE:
        // Called even when path is -1: if the scene gives no points, the path is made from the
        // object's size and cuts.
        SetObjectPathFromPoints(scene, rank, nullptr, path);
        break;
    case OBJTYPE_LINEARDIMENSION:
    case OBJTYPE_ANGULARDIMENSION:
    case OBJTYPE_RADIUSDIMENSION:
        // A dimension takes a path only when the caller names one; there is no need to derive one
        // for it.
        if (path >= 0) SetObjectPathFromPoints(scene, rank, nullptr, path);
        break;
    case OBJTYPE_PLANARTICLE:
        // A plan article's path comes from its own drawing, so the path argument plays no part
        // here.
        SetObjectPathFromOutline(scene, rank);
        break;
    default:
        break;
    }
    if (o->kind == OBJTYPE_BMP && path >= 0) SetObjectPathFromPoints(scene, rank, nullptr, path);
    if (IsImportedKind(o->kind)) scene->SetObjectComment(rank, 5, text ? text : "");
    return rank;
}

// Inserts, brings the estimate heading up to date, then builds. When the build fails the record is
// removed again, so the caller either gets a built object or -1.
int AddObjectAt(SCENE* scene, OBJECT* o, int32_t path, const char* text, int rank) {
    const int r = InsertObjectRecord(scene, o, path, text, rank);
    if (r < 0) return -1;
    const OBJECT* added = scene->UseObject(r);
    if ((added->state & kObjCatalogued) ||
        (added->kind == kCountedComponentKind && added->amount > 0))
        UpdateObjectHeading(scene, r);
    if (orvex::UpdateObject(scene, r, kUpdateFirst) < 0) {
        scene->RemoveObject(r);
        return -1;
    }
    return r;
}

int AddObject(SCENE* scene, OBJECT* o) {
    return AddObjectAt(scene, o, -1, nullptr, -1);
}

int AddObjectOnPath(SCENE* scene, OBJECT* o, int32_t path, const char* text) {
    return AddObjectAt(scene, o, path, text, -1);
}

int AddObjectOnNewPath(SCENE* scene, OBJECT* o, const POINT3D* points, int count) {
    if (!points || count <= 0) return -1;
    if (!scene->AddPath(nullptr, points, count)) return -1;
    // A path is appended at the end, so the last cluster is the one just added.
    const int path = PathClusters(scene)->clusters.count - 1;
    const int r = AddObjectOnPath(scene, o, path, nullptr);
    // The scene path was only a carrier: the object holds its own copy in its extra data. It is
    // removed whether or not the object could be added.
    scene->RemovePathes(path, 1);
    return r;
}

int AddObjectReplacingIdentical(SCENE* scene, OBJECT* o) {
    const int same = FindIdenticalObject(scene, o);
    // The earlier object is marked, not taken out of the list, so ranks held elsewhere do not
    // shift.
    if (same >= 0) scene->MarkObjectDeleted(same);
    return AddObject(scene, o);
}

int AddObjectWithData(SCENE* scene, OBJECT* o, const char* text, const LIST* data) {
    const int r = InsertObjectRecord(scene, o, -1, text, -1);
    if (r < 0) return -1;
    int ok = 1;
    if (data && data->count > 0) {
        // The byte count is worked out in 64 bits, so a large list cannot wrap to a small size: 3
        // items of 14 bytes give 42. Above INT32_MAX the data is refused and the new record
        // removed.
        const int64_t bytes = int64_t(data->count) * data->itemSize;
        ok = bytes <= INT32_MAX && scene->SetObjectExtraData(r, 6, data->UseItems(), int(bytes));
    }
    // The data has to be stored before this first build, which is asked for with the flag for
    // objects carrying data.
    if (!ok || orvex::UpdateObject(scene, r, kUpdateWithData) < 0) {
        scene->RemoveObject(r);
        return -1;
    }
    return r;
}

// Compares kind, host, mirroring and exact position, and both angles by AG4 with one degree. Size
// and article are not compared. Deleted objects are skipped, and the lowest matching rank is
// returned.
int FindIdenticalObject(const SCENE* scene, const OBJECT* o) {
    if (!o) return -1;
    const double degree = M_PI / 180.0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* other = scene->UseObject(i);
        if (!other || (other->state & kObjDeleted)) continue;
        if (other->kind == o->kind && other->host == o->host && other->pos.x == o->pos.x &&
            other->pos.y == o->pos.y && other->pos.z == o->pos.z &&
            AG4(other->angle, o->angle, degree) && AG4(other->angleY, o->angleY, degree) &&
            (other->state & kObjReversed) == (o->state & kObjReversed))
            return i;
    }
    return -1;
}

// Places one object and, by calling itself, its whole tree of constituents. A genericMode other
// than 0 skips the host wall, the quantity question and the path check, and sets the choices
// through the parent scene when there is one. Returns the rank of the top object, or -1 with the
// tree removed.
int InsertObjectWithConstituents(SCENE* scene, OBJECT* o, int32_t path, int genericMode) {
    if (!o) return -1;
    if (!(o->state & kObjComponent)) o->ApplyBlockCallAttributes();
    if (genericMode != 0) {
        TakeOptionsOfSameArticleParent(scene, o);
        SCENE* parentScene = scene->UseParent();
        (parentScene ? parentScene : scene)->InitObjectGenericAndFinishes(o, 2);
    } else {
        if (IsOpeningKind(o->kind)) {
            // An opening needs a wall to sit in. The search comes before any insertion, so
            // stopping here leaves the scene as it was.
            if (SetHostWall(scene, o) < 0) {
                MSG_Warning(0, 0, nullptr, kMessageOpeningOffWall, nullptr);
                return -1;
            }
            PlaceObjectOnHostWall(scene, o, 1);
        }
        if (!(o->state & (kObjRemovedByChoice | kObjAbsentThroughParent)) &&
            (o->blockFlags & kObjBlockQuantityByUser) && o->parent < 0) {
            int32_t quantity = o->quantity;
            // Only an article without a parent asks, so its constituents do not each open a
            // dialog. Any answer other than 1 gives up the placing.
            if (LONG100_Dlg(&quantity, 0, 0x7FFFFFFF, 0, kCaptionQuantity) != 1) return -1;
            o->quantity = quantity;
        }
        // Choices of a parent that is the same article win; the scene's own are used only when
        // there is no such parent.
        if (!TakeOptionsOfSameArticleParent(scene, o)) scene->InitObjectGenericAndFinishes(o, 1);
        if ((o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR) && path >= 0 &&
            !scene->IsPathOkForObject(path, o))
            return -1;
    }
    ApplySymbolDefaults(scene, o);
    // Counted before the insertion, hence the plus one. Numbered objects share one count across
    // kinds; the others count within their kind.
    o->number = (o->state & kObjNumbered) ? scene->CountCommonNumberingObjects() + 1
                                          : scene->CountObjectsOfKind(o->kind) + 1;

    const int r = AddObjectOnPath(scene, o, path, nullptr);
    if (r < 0) return -1;

    LIST parts;
    parts.Create(4, int(sizeof(OBJECT)));
    VLIST texts;
    texts.Create(4, 1, 1);
    // Both lists are filled side by side: cluster i holds the text of part i. A negative count is
    // a failure and leads to the removal below.
    const int n = BuildObjectConstituents(scene, r, &parts, &texts);
    bool failed = n < 0;
    if (n > 0) {
        // The flag goes on the stored record, fetched by rank, because o is the caller's copy.
        scene->UseObject(r)->state |= kObjHasConstituents;
        // Keeps this block on the path while its parts are placed. If A calls B and B calls A, the
        // path holds A, then A and B; the inner A is found on it and left out.
        const PlacingPathStep step(o);
        bool warned = false;
        for (int i = 0; i < n && !failed; ++i) {
            OBJECT part;
            parts.GetItem(&part, i, 0);
            if (ComesBackOnPlacingPath(&part)) {
                // The object is placed without the constituent that loops.
                if (!warned)
                    MSG_Warning(0, 0, nullptr, kMessageCatalogueData, CatalogNameOf(&part).c_str());
                warned = true;
                continue;
            }
            int32_t length = 0;
            const char* text = static_cast<const char*>(texts.UseCluster(i, &length));
            const int pr = InsertObjectWithConstituents(scene, &part, path, genericMode);
            // One part that cannot be placed fails the whole object, and each level passes the
            // failure up.
            if (pr < 0) {
                failed = true;
            } else if (text && length > 1) {
                // A text without its NUL is taken only up to its length.
                std::string description(text, strnlen(text, size_t(length)));
                scene->SetObjectComment(pr, 4, description.c_str());
            }
        }
    }
    parts.Destroy();
    texts.Destroy();
    if (failed) {
        // The whole new tree goes: everything appended from the new object on, last first.
        for (int i = scene->GetObjectNb() - 1; i >= r; --i)
            scene->RemoveObject(i);
        return -1;
    }

    if (genericMode == 0 && IsOpeningKind(o->kind) && o->host >= 0)
        orvex::UpdateObject(scene, o->host, SCENE::kUpdateHostWall);
    if (o->state & kObjComponent) scene->UpdateObjectAbsence(r);
    return r;
}

int PutObjectWithHost(SCENE* scene, const OBJECT* article, int altitudeSource, int32_t path,
                      uint32_t flags, int32_t hostOrder) {
    if (!article) return 0;
    // The drop place is remembered before the placing is tried, so it is kept even when nothing
    // gets added.
    scene->lastDrop[0] = article->pos.x;
    scene->lastDrop[1] = article->pos.y;
    scene->lastDrop[2] = article->pos.z;
    scene->lastDropAngle = article->angle;

    OBJECT o;
    // The article belongs to the caller and stays as it is; every change below goes to this copy.
    std::memcpy(&o, article, sizeof o);
    o.host = hostOrder;
    if ((flags & kPutPool) && (o.flags2 & kObj2ListItemDrawn)) o.SetAsListItem(1);
    // The bit is cleared as well as set, so a copied record does not carry over an old value.
    if (o.IsCataloguedAndWith2DOr3D()) {
        if (flags & kPutPool)
            o.state |= kObjToBePut;
        else
            o.state &= ~kObjToBePut;
    }
    if (o.blockFlags & 0x4000) o.ResyncOnTheBestElement();
    // Both front cuts restart at full depth, which makes the front straight: 600 by 580 gives (0,
    // 580) and (600, 580).
    o.frontCut[0] = POINT2D{0, o.size.y};
    o.frontCut[1] = POINT2D{o.size.x, o.size.y};

    const int before = scene->GetObjectNb();
    // Articles that are not laid along paths are inserted without a path.
    if (!IsPathKind(o.kind) && o.kind != OBJTYPE_PLANARTICLE) {
        InsertObjectWithConstituents(scene, &o, -1, 0);
    } else if (flags & kPutAlongPaths) {
        PutObjectOnPathes(scene, &o, altitudeSource, path, flags);
    } else if (o.kind == OBJTYPE_PLANARTICLE) {
        const int r = InsertObjectWithConstituents(scene, &o, -1, 0);
        // The ends can only be joined once the piece is in the scene, as the call works by rank.
        if (r >= 0) scene->JoinLinearPieceEnds(r);
    } else {
        InsertObjectWithConstituents(scene, &o, -1, 0);
    }
    // The difference in object count includes constituents and, along paths, several pieces. It is
    // 0 when the placing failed.
    const int added = scene->GetObjectNb() - before;
    if (added > 0 && hostOrder >= 0) {
        OBJECT* host = scene->UseObjectFromOrder(hostOrder);
        // The host is flagged only after something was really added on it.
        if (host) host->state |= kObjHostsObjects;
    }
    return added;
}

int PutCatalogObject(SCENE* scene, const OBJECT* article, int altitudeSource, int32_t path,
                     uint32_t flags) {
    int32_t hostOrder = -1;
    if (flags & kPutOnActive) {
        const int active = scene->GetActiveObject();
        // Without an active object the article is placed with no host, the same as without the
        // flag.
        if (active >= 0) {
            // Every object of the scene is a candidate host.
            LSRANKNB all;
            all.Create(16, 16);
            for (int i = 0; i < scene->GetObjectNb(); ++i) {
                RANKNB item{};
                item.SetObjectRank(i);
                if (!all.AddItem(&item)) break;
            }
            const int top = scene->GetObjectOverTopInRankNbList(active, -8, &all);
            all.Destroy();
            // A host link is an order, so the rank found is converted.
            if (top >= 0) hostOrder = scene->UseObject(top)->order;
        }
    }
    // New objects are appended, so the count before the placing is also the rank of the first new
    // one. The worktop step below uses it to start there, or starts at 0 to cover the whole scene.
    const int before = scene->GetObjectNb();
    const int put = PutObjectWithHost(scene, article, altitudeSource, path, flags, hostOrder);
    // A worktop laid under a sink or a hob, or one of them dropped over a worktop: it rests on
    // that worktop's top, whichever came first and however thick the worktop is. A worktop
    // puts every such article on it, any other article only itself.
    if (put > 0 && article)
        SetInArticlesOnWorktops(scene, article->kind == OBJTYPE_PLANARTICLE ? 0 : before);
    return put;
}

int PutSystemObject(SCENE* scene, uint8_t kind, const POINT3D* first, const POINT3D* second,
                    int mirrored, int32_t size, int32_t height, uint16_t extraDrawFlags) {
    if (!first || !second) return -1;
    OBJECT o;
    // The record starts as raw zeroes, and its two variable members are initialised before the
    // kind's values are filled in.
    std::memset(&o, 0, sizeof o);
    o.vSize.Init();
    o.vPos.Init();
    InitSystemObject(scene, &o, kind);
    // For both size and height, -1 keeps the scene's default.
    if (size != -1) {
        const bool asHeight =
            scene->viewMode == 1 &&
            (kind == OBJTYPE_TEXT || kind == OBJTYPE_LINEARDIMENSION || kind == OBJTYPE_ARROW);
        if (asHeight)
            o.size.z = size;
        else
            o.size.y = size;
    }
    // Applied after size, so when both would set size.z the height wins. A wall's wallHeight has
    // to follow its z size.
    if (height != -1) {
        o.size.z = height;
        if (kind == OBJTYPE_WALL) o.wallHeight = height;
    }
    // Comes last because the two points replace the position and angle taken from the cursor or
    // the view centre.
    SetObjectFromTwoPoints(scene, &o, first, second, mirrored);
    o.putFlags |= extraDrawFlags;
    return AddObject(scene, &o);
}

// Puts one object along each segment of a path, or of every path when path is -1. Returns how many
// were put.
int PutSystemObjectOnPath(SCENE* scene, int32_t path, uint8_t kind, int32_t size, int32_t height) {
    // A given path is replaced by its outermost one; otherwise an inner path would be skipped by
    // the test in the loop and nothing would be put.
    if (path != -1) path = scene->GetOutermostPath(path);
    const int paths = PathClusters(scene)->clusters.count;
    int put = 0;
    for (int p = 0; p < paths; ++p) {
        if (path != -1 && p != path) continue;
        if (scene->IsPathInAnother(p)) continue;
        int32_t n = 0;
        const POINT3D* points = scene->UsePath(p, &n);
        if (!points || n < 2) continue;
        LIST expanded;
        expanded.Create(16, int(sizeof(POINT3D)));
        // The path may move while objects are added: its expansion is a copy.
        if (POINT3D::Path_ExpandArcs(points, n, &expanded, 0, 0)) {
            // Each pair of neighbouring points gives an object, so a closed rectangle of five
            // points gives four.
            for (int i = 0; i + 1 < expanded.count; ++i) {
                POINT3D a, b;
                expanded.GetItem(&a, i, 0);
                expanded.GetItem(&b, i + 1, 0);
                // A failure ends this path only. Objects already put stay and are counted, and the
                // next path is still tried.
                if (PutSystemObject(scene, kind, &a, &b, 0, size, height, 0) < 0) break;
                ++put;
            }
        }
        expanded.Destroy();
    }
    return put;
}

// ---- numbering ----

void RenumberObjects(SCENE* scene) {
    const int count = scene->GetObjectNb();
    // Orders are dense; an order out of range (a damaged scene) is left out of the visit.
    std::vector<int> rankOfOrder(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        // Numbers follow the order, not the rank. If two records carry the same order, the first
        // one met keeps the place and the other is not renumbered.
        const int32_t order = scene->UseObject(i)->order;
        if (order >= 0 && order < count && rankOfOrder[size_t(order)] < 0)
            rankOfOrder[size_t(order)] = i;
    }
    // The last number given in each class: one per kind, and the common class.
    constexpr int kCommon = 256;
    // One slot for each kind from 0 to 255, and slot 256 for the objects that share the common
    // numbering.
    std::vector<int32_t> last(kCommon + 1, 0);
    for (int order = 0; order < count; ++order) {
        const int rank = rankOfOrder[size_t(order)];
        if (rank < 0) continue;
        OBJECT* o = scene->UseObject(rank);
        // An excluded object keeps its old number and uses none up, so the ones after it close the
        // gap.
        if (o->state & kObjExcludedMask) continue;
        const int cls = (o->state & kObjNumbered) ? kCommon : o->kind;
        // Each class counts on its own from 1: a wall, a text and another wall get 1, 1 and 2.
        // Under common numbering the same three get 1, 2 and 3.
        o->number = last[size_t(cls)] + 1;
        last[size_t(cls)] = o->number;
    }
}

} // namespace orvex
