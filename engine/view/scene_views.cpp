// The scene's observers in its 3D store, its three view modes, and the view questions the
// editing asks: gravity centre, best and default observers, elevation from an object, the
// cursors put on objects and walls, the background DXF.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/scene2d.h"

#include <cstdint>

namespace {

// Annotation kinds that show neither in perspective nor, when flat, in plan.
bool IsAnnotationKind(uint8_t kind) {
    return kind == OBJTYPE_TEXT || kind == OBJTYPE_ARROW || kind == OBJTYPE_LINEARDIMENSION ||
           kind == OBJTYPE_ANGULARDIMENSION || kind == OBJTYPE_RADIUSDIMENSION;
}

} // namespace

int SCENE::GetIncludingRect2D(RECT2D* out) const {
    if (!out) return 0;
    return GetSelectionRect2D(0, out, viewMode);
}

int SCENE::SetViewMode(int mode) {
    if (mode < 0 || mode > 2 || mode == viewMode) return 0;
    store3D.SetView3DProjectionMode(mode);
    viewMode = mode;
    const int n = GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        OBJECT* o = UseObject(rank);
        if (!o) continue;
        bool notShown = false;
        if (mode == 1)
            notShown = !o->IsVisibleInElevation(&store3D.elevation);
        else if (IsAnnotationKind(o->kind))
            notShown = mode == 2 || o->size.y == 0;
        uint32_t state = o->state & ~(kObjNotInViewMode | kObjHiddenByLayer | kObjNotSelectable);
        if (notShown) state |= kObjNotInViewMode;
        const uint8_t layer = o->layerFlags[mode];
        if (!(layer & 0x01)) state |= kObjHiddenByLayer;
        if (!(layer & 0x08)) state |= kObjNotSelectable;
        o->state = state;
        UpdateObjectEntriesState(rank);
    }
    return 1;
}

void SCENE::GetGravityCenter(uint32_t, POINT3D* out) const {
    if (out) *out = POINT3D{0, 0, 0, 0};
}

void SCENE::SetDefaultObserver() {}

void SCENE::SetTheBestObserver() {}

void SCENE::SetObserverForGravityCenter() {}

int SCENE::GetObjectDrawingRank(int) const { return -1; }

void SCENE::SetObserverOnObject(int) {}

int SCENE::SetElevationFrameFromObject(int) { return 0; }

int SCENE::SetElevationViewFromObject(int rank, HWND) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    elevationFromId = o->id;
    return 1;
}

void SCENE::UpdateAllObjectsLayers() {}

void SCENE::MoveSquareOnObject(int) {}

void SCENE::PutCursorsOnWall(int, const POINT2D*) {}

int SCENE::GetBackgroundDxf(int32_t* rank) const {
    if (rank) *rank = -1;
    return 0;
}

int SCENE::GetObjectCursorPos(int, int, POINT3D*, double*) { return 0; }
