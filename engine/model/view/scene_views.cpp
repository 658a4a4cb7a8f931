// The scene's observers in its 3D store, its three view modes, and the view questions the
// editing asks: gravity centre, best and default observers, elevation from an object, the
// cursors put on objects and walls, the background DXF.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/room_place.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/view/block3d.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/wall_cut.h"
#include "engine/model/view/scene_building.h"
#include "engine/model/scene/wall_facing.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Annotation kinds that show neither in perspective nor, when flat, in plan.
bool IsAnnotationKind(uint8_t kind) {
    return kind == OBJTYPE_TEXT || kind == OBJTYPE_ARROW || kind == OBJTYPE_LINEARDIMENSION ||
           kind == OBJTYPE_ANGULARDIMENSION || kind == OBJTYPE_RADIUSDIMENSION;
}

// Objects left out of the 3D questions: deleted, removed, absent through a parent, typed
// constituents, and those not shown in the current view.
constexpr uint32_t kNotIn3DMask = kObjExcludedMask | kObjNotInViewMode;

// Option word: every object is rebuilt after an elevation is set from an object.
constexpr uint32_t kOptionRebuildOnElevation = 0x800;
// Placement flag of picture panels (kinds 15 and 20) that gives them a 3D entry.
constexpr uint16_t kPutPanelIn3D = 0x0040;
// Second flag word: the DXF drawing is the background of the plan.
constexpr uint32_t kObj2BackgroundDxf = 0x200;
// An object's image is seen from these angles when its drawing gives none, through this field.
constexpr int16_t kObjectImageAngle = 20;
constexpr int16_t kFieldDegrees = 60;

using geom::Clamp32;

bool ShowsIn3D(const OBJECT* o) {
    if (o->state & kNotIn3DMask) return false;
    if (o->drawing3D != -1) return true;
    switch (o->kind) {
    case OBJTYPE_WALL:
    case OBJTYPE_DXF3D:
        return true;
    case OBJTYPE_BMP:
    case OBJTYPE_WMF:
        return (o->putFlags & kPutPanelIn3D) != 0;
    default:
        return false;
    }
}

// An automatic dimension chain made in an elevation (state 0x200, drawn as made in elevation,
// 0x100) measures the wall or symbol it is hosted by, as that object's elevation sees it.
constexpr uint32_t kAutomaticDimension = 0x200;
constexpr uint16_t kDimensionMadeInElevation = 0x100;

// Whether an object shows in the elevation the scene keeps: as its own test says, but an
// automatic chain of an elevation in the elevation of the object it measures and in no other.
// Its chains stand off the wall's face, by their level's offset, where the test of a flat
// object's place on the elevation line would hide them once the view was left and shown again
// (after a reload, or another wall's elevation); and another wall's chains, which that test may
// let through, never show.
bool ShowsInElevation(const SCENE* scene, const OBJECT* o) {
    if (o->kind != OBJTYPE_LINEARDIMENSION || !(o->state & kAutomaticDimension) ||
        !(o->putFlags & kDimensionMadeInElevation))
        return o->IsVisibleInElevation(&scene->store3D.elevation) != 0;
    if (!(scene->store3D.elevation.flags & kObserverOnWall)) return false;
    const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
    return from && from->order == o->host;
}

// Kinds whose place is a path or that have no drawing: no put point for a cursor.
bool HasCursorPoint(uint8_t kind) {
    return kind != OBJTYPE_PLAN && kind != OBJTYPE_LINEAR && kind != OBJTYPE_PLANNINGAREA &&
           kind != OBJTYPE_OPEN;
}


} // namespace

namespace orvex {

int GetIncludingRect2D(const SCENE* scene, RECT2D* out) {
    if (!out) return 0;
    // Every object of the current view's store, whatever camera the scene keeps: through the
    // selection's rectangle, which answers for the 3D store only with a kept camera, a
    // perspective zoomed to fit would show its whole field round a small kitchen.
    auto* self = const_cast<SCENE*>(scene); // the work mark is cleared before returning
    self->SelectAllObjects(kObjTempMark, 0);
    self->SelectAllObjects(kObjTempMark, 1);
    const int n = scene->GetMaskRect2D(int(kObjTempMark), out, scene->viewMode);
    self->SelectAllObjects(kObjTempMark, 0);
    return n;
}

int SetViewMode(SCENE* scene, int mode) {
    if (mode < 0 || mode > 2 || mode == scene->viewMode) return 0;
    scene->store3D.SetView3DProjectionMode(mode);
    scene->viewMode = mode;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        OBJECT* o = scene->UseObject(rank);
        if (!o) continue;
        bool notShown = false;
        if (mode == 1)
            notShown = !ShowsInElevation(scene, o);
        else if (IsAnnotationKind(o->kind))
            notShown = mode == 2 || o->size.y == 0;
        uint32_t state = o->state & ~(kObjNotInViewMode | kObjHiddenByLayer | kObjNotSelectable);
        if (notShown) state |= kObjNotInViewMode;
        const uint8_t layer = o->layerFlags[mode];
        if (!(layer & 0x01)) state |= kObjHiddenByLayer;
        if (!(layer & 0x08)) state |= kObjNotSelectable;
        o->state = state;
        scene->UpdateObjectEntriesState(rank);
    }
    return 1;
}

void GetGravityCenter(const SCENE* scene, uint32_t mask, POINT3D* out) {
    if (!out) return;
    // Sizes of whole rooms multiply beyond 64 bits of millimetres cubed only in theory; the
    // sums are doubles so that three int32 factors never overflow.
    auto* self = const_cast<SCENE*>(scene); // the centre lookup caches, it changes nothing
    double sx = 0, sy = 0, sz = 0, weight = 0;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        const OBJECT* o = scene->UseObject(rank);
        if (!o || !ShowsIn3D(o)) continue;
        if (mask && !(o->state & mask)) continue;
        int32_t dims[3] = {0, 0, 0};
        o->GetDimInSceneUnit(dims);
        double w = 1;
        for (int32_t d : dims)
            w *= d > 0 ? double(d) : 1.0;
        POINT2D c{0, 0};
        self->GetObjectCenter2D(rank, &c);
        int32_t top = 0, bottom = 0;
        scene->GetObjectTopBottom(rank, &top, &bottom);
        const int64_t middle = (int64_t(top) + bottom) / 2;
        sx += w * c.x;
        sy += w * c.y;
        sz += w * double(middle);
        weight += w;
    }
    if (!(weight > 0)) {
        *out = POINT3D{0, 0, 0, 0};
        return;
    }
    *out = POINT3D{geom::Round(sx / weight), geom::Round(sy / weight), geom::Round(sz / weight), 0};
}

void SetDefaultObserver(SCENE* scene) {
    scene->store3D.perspective.Set(scene->room.x / 2, scene->room.y / 2, scene->room.z / 2, 0, 0,
                                   kFieldDegrees);
    scene->options2 |= kScenePerspectivePlaced;
}

} // namespace orvex

namespace {

// The light of a camera the engine places itself: from behind the designer, the way the
// camera looks, and from above, as the installation's room templates light a kitchen they
// look at in its corner (the camera placed on a kitchen looks at its middle, so that every
// run it shows gets the same light). A fixed light from the installation came from behind the
// units of a kitchen along the walls it falls from.
constexpr double kLightRightOfView = 0.0;
constexpr double kLightVertical = -50 * geom::kPi / 180;

void LightFromTheCamera(SCENE2D& store) {
    const OBSERVER& camera = store.perspective;
    const double lx = (double(camera.fieldA.x) + camera.fieldB.x) / 2 - camera.eye.x;
    const double ly = (double(camera.fieldA.y) + camera.fieldB.y) / 2 - camera.eye.y;
    if (!(std::hypot(lx, ly) > 0)) return;
    uint8_t record[sizeof(LIGHT) + sizeof(store.lightExtra)];
    LIGHT light;
    std::memcpy(&light, &store.light, sizeof light);
    light.horizontal = std::atan2(ly, lx) - kLightRightOfView;
    light.vertical = kLightVertical;
    std::memcpy(record, &light, sizeof light);
    std::memcpy(record + sizeof light, store.lightExtra, sizeof store.lightExtra);
    store.SetLight(record);
}

} // namespace

namespace orvex {

void SetTheBestObserver(SCENE* scene) {
    POINT3D g{};
    GetGravityCenter(scene, 0, &g);
    // The observer is placed about the room's middle, where the room stands: about the plan's
    // origin, a room moved far off it was seen from across the plan, or from inside it.
    const orvex::RoomShift shift = orvex::FindRoomShift(scene);
    const POINT3D middle{shift.x, shift.y, 0, 0};
    const double a = POINT3D_SegmentAngleXY(&g, &middle);
    const int16_t horizontal = int16_t(geom::Trunc(-(a * 180.0 / geom::kPi) - 90.0));
    OBSERVER& camera = scene->store3D.perspective;
    camera.Set(scene->room.x / 2, scene->room.y / 2, scene->room.z / 2, horizontal, 0,
               kFieldDegrees);
    if (shift.x || shift.y) camera.Move(shift.x, shift.y, 0);
    camera.LookAt(g.x, g.y, g.z);
    camera.SetVerticalAngle(-5);
    scene->options2 |= kScenePerspectivePlaced;
    scene->store3D.flags |= kStoreProjectionOld;
    // The camera only: the scene's light stays as it is, but for a new scene's first one.
    if (orvex::FirstCameraLightsScene(scene)) LightFromTheCamera(scene->store3D);
}

void SetObserverForGravityCenter(SCENE* scene) {
    POINT3D g{};
    GetGravityCenter(scene, scene->GetSelectionNb(kObjSelected) > 0 ? kObjSelected : 0, &g);
    scene->store3D.perspective.LookAt(g.x, g.y, g.z);
    POINT2D centre{0, 0};
    ObservePoint3D(scene, &g, 1, &centre);
    scene->zoomCentre[2][0] = centre.x;
    scene->zoomCentre[2][1] = centre.y;
    scene->store3D.flags |= kStoreProjectionOld;
}

int GetObjectDrawingRank(const SCENE* scene, int rank) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return -1;
    if (o->drawing3D != -1) return o->drawing3D;
    // The drawing of an object without one of its own is that of its first constituent.
    const int n = scene->GetObjectNb();
    for (int r = rank + 1; r < n; ++r) {
        const OBJECT* next = scene->UseObject(r);
        if (!next || (next->state & kObjComponent)) break;
        if (next->drawing3D != -1) return next->drawing3D;
    }
    return -1;
}

void SetObserverOnObject(SCENE* scene, int rank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return;
    int16_t horizontal = kObjectImageAngle, vertical = kObjectImageAngle;
    const int d = GetObjectDrawingRank(scene, rank);
    if (d != -1) {
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
        const LIST* drawings = c ? c->UseList(kCatListDrawings3D) : nullptr;
        uint8_t record[k3DDrawingSize];
        if (drawings && d >= 0 && d < drawings->count && drawings->itemSize == k3DDrawingSize &&
            drawings->GetItem(record, d, file)) {
            std::memcpy(&horizontal, record + k3DDrawingViewHorizontal, sizeof horizontal);
            std::memcpy(&vertical, record + k3DDrawingViewVertical, sizeof vertical);
        }
        o = scene->UseObject(rank);
        if (!o) return;
    }
    int32_t dims[3] = {0, 0, 0};
    o->GetDimInSceneUnit(dims);
    OBSERVER& camera = scene->store3D.perspective;
    camera.Set(dims[0], dims[1], dims[2], horizontal, vertical, kFieldDegrees);
    // The observer was placed about the origin: it is carried to the object's centre.
    const POINT3D at = o->pos;
    camera.eye.x = Clamp32(int64_t(camera.eye.x) + dims[0] / 2 + at.x);
    camera.eye.y = Clamp32(int64_t(camera.eye.y) + dims[1] / 2 + at.y);
    int64_t z = int64_t(camera.eye.z) + dims[2] / 2 + at.z;
    if (o->altitudeType == ALTITUDETYPE_UNDER) z -= dims[2];
    camera.eye.z = Clamp32(z);
    camera.UpdateCameraAxesEye();
    scene->options2 |= kScenePerspectivePlaced;
    scene->store3D.flags |= kStoreProjectionOld;
}

int SetElevationFrameFromObject(SCENE* scene, int rank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    POINT3D frame[4];
    if (!o->GetFrontFrame3D(frame, scene->elevationWidth, 0, 0, 0)) return 0;
    if (o->kind == OBJTYPE_WALL && orvex::RoomBehindWall(scene, rank))
        orvex::MoveFrameToWallsOtherFace(frame, o->ObjectToSceneUnit(o->size.y), 0);
    OBSERVER& camera = scene->store3D.elevation;
    std::memcpy(camera.frame, frame, sizeof frame);
    camera.Update();
    // Walls and elevation symbols see what stands in front of them up to a given depth.
    const uint8_t kind = o->kind;
    if (kind == OBJTYPE_ELEVATIONSYMBOL || kind == OBJTYPE_WALL) {
        int32_t depth = scene->wallThickness;
        if (kind == OBJTYPE_WALL) {
            int32_t dims[3] = {0, 0, 0};
            o->GetDimInSceneUnit(dims);
            depth = dims[1];
        }
        camera.frameCam[2].y = Clamp32(int64_t(camera.frameCam[2].y) + depth - 1);
        camera.flags |= kObserverOnWall;
    } else {
        camera.flags &= ~kObserverOnWall;
    }
    scene->extent[1][0] = Clamp32(int64_t(camera.frameCam[1].x) - camera.frameCam[0].x);
    scene->extent[1][1] = Clamp32(int64_t(camera.frameCam[3].z) - camera.frameCam[0].z);
    return 1;
}

int SetElevationViewFromObject(SCENE* scene, int rank, HWND window) {
    if (!scene->UseObject(rank)) return 0;
    SetElevationFrameFromObject(scene, rank);
    OBJECT* o = scene->UseObject(rank);
    scene->elevationFromId = o->id;
    scene->options2 |= kSceneElevationPlaced;
    scene->store3D.flags |= kStoreProjectionOld | kStoreShadowsOld;
    o->state &= ~kObjSelected;
    // Already in elevation, the view changes walls without a change of mode: what shows is
    // decided again for the new elevation, or the previous wall's chains and sections would
    // stay drawn and this wall's hidden.
    if (scene->viewMode == 1) {
        for (int r = 0; r < scene->GetObjectNb(); ++r) {
            OBJECT* each = scene->UseObject(r);
            if (!each) continue;
            const uint32_t before = each->state;
            if (ShowsInElevation(scene, each))
                each->state &= ~kObjNotInViewMode;
            else
                each->state |= kObjNotInViewMode;
            if (each->state != before) scene->UpdateObjectEntriesState(r);
        }
    }
    if (scene->options1 & kOptionRebuildOnElevation) VIEW_BuildAllObjects(scene, 1, window, 0);
    return 1;
}

void MoveSquareOnObject(SCENE* scene, int rank) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return;
    const int side = (o->state & kObjReversed) ? 1 : 0;
    const bool tile = o->kind == OBJTYPE_TILE;
    POINT3D p{};
    double angle = 0;
    if (!GetObjectCursorPos(scene, rank, side, &p, &angle)) return;
    // A tile is laid along the square: the square keeps its own direction.
    scene->cursor1.Put(p.x, p.y, p.z, tile ? double(scene->cursor1.angleZ) : angle);
}

void PutCursorsOnWall(SCENE* scene, int rank, const POINT2D* point) {
    OBJECT* wall = scene->UseObject(rank);
    if (!wall || !point) return;
    POINT3D at{};
    double angle = 0;
    wall->GetPutPos(0, &at, &angle);
    const int32_t length = wall->ObjectToSceneUnit(wall->size.x);
    const int32_t thickness = wall->ObjectToSceneUnit(wall->size.y);
    // Corners in wall order: 0 the start and 1 the end of its reference face, 2 the end and
    // 3 the start of its other face.
    POINT2D box[4];
    POINT2D::Tab_SetRotatedRect(box, at.x, at.y, length, thickness, 0, 0, angle);
    POINT2D corners[4] = {box[0], box[3], box[2], box[1]};
    const int c = PT29(corners, 4, point, INT32_MAX);
    if (c < 0) return;
    // The corners as the wall's drawings put them.
    const double cut0 = scene2d_detail::WallBuilderCut(wall->cutAngle[0]);
    const double cut1 = scene2d_detail::WallBuilderCut(wall->cutAngle[1]);
    if (cut0 != 0.0 || cut1 != 0.0) {
        POINT2D::Tab_SetRotatedRectCutEnds(box, at.x, at.y, length, thickness, 0, 0, &angle, cut0,
                                           cut1);
        corners[0] = box[0];
        corners[1] = box[3];
        corners[2] = box[2];
        corners[3] = box[1];
    }
    static constexpr int kAcross[4] = {3, 2, 1, 0};
    double squareAngle = angle, markAngle = angle + geom::kPi;
    if (c >= 2) {
        squareAngle += geom::kPi;
        markAngle += geom::kPi;
    }
    scene->cursor1.Put(corners[c].x, corners[c].y, scene->cursor1.pos.z, squareAngle);
    scene->cursor2.Put(corners[kAcross[c]].x, corners[kAcross[c]].y, scene->cursor2.pos.z,
                       markAngle);
    if (c == 0 || c == 2)
        scene->cursor1.flags |= kCursorMirrored;
    else
        scene->cursor1.flags &= ~kCursorMirrored;
}

int GetBackgroundDxf(const SCENE* scene, int32_t* rank) {
    const int n = scene->GetObjectNb();
    for (int r = 0; r < n; ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || (o->state & kNotIn3DMask) || o->kind != OBJTYPE_DXF2D) continue;
        if (!(o->flags2 & kObj2BackgroundDxf)) continue;
        if (rank) *rank = r;
        return 1;
    }
    return 0;
}

int GetObjectCursorPos(SCENE* scene, int rank, int side, POINT3D* position, double* angle) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !HasCursorPoint(o->kind)) return 0;
    POINT3D p{};
    double a = 0;
    const int type = side ? kSyncReceiverEnd1 : kSyncReceiverEnd0;
    if (ViewQueries().GetEntrySyncPointPos(&scene->store2D, rank, type, &p, &a)) {
        o = scene->UseObject(rank);
        p.z = o->pos.z;
    } else {
        o = scene->UseObject(rank);
        o->GetPutPos(side, &p, &a);
    }
    p.flags = 0;
    if (position) *position = p;
    if (angle) *angle = a;
    return 1;
}

// The projection of scene points into the current view: plan points as they stand, the
// elevation and the perspective through their observers.
void ObservePoint3D(const SCENE* scene, const POINT3D* points, int n, POINT2D* out) {
    if (!points || !out || n <= 0) return;
    if (scene->viewMode != 1 && scene->viewMode != 2) {
        for (int i = 0; i < n; ++i)
            out[i] = POINT2D{points[i].x, points[i].y};
        return;
    }
    auto* self = const_cast<SCENE*>(scene); // projecting does not change the camera
    OBSERVER* camera = scene->viewMode == 1 ? &self->store3D.elevation : &self->store3D.perspective;
    OBSERVER::ProjectPoints3D(camera, n, points, nullptr, out);
}

} // namespace orvex
