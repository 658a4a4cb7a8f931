// The walk-through mode of the perspective view: the observer brought down to eye height and
// looking slightly downwards, the view zoomed to the room. What the mode changes is saved in
// the 3D store's navigation record on entry and put back on leaving, whatever the interactive
// navigation did in between.
#include "engine/base/measureunit.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"

#include <cstring>

namespace {

// Navigation state bits set while the mode is on.
constexpr int32_t kWalkThroughBits = 0x30;
// The eye height of a standing person, and the line of sight a little below the horizontal.
constexpr double kEyeHeightMM = 1650.0;
constexpr int32_t kWalkThroughVerticalDegrees = -5;
// Zoom mask: the room of the view.
constexpr uint32_t kZoomRoom = 0x02;

} // namespace

void SCENE::EnterWalkThroughMode() {
    // Without its record nothing could be put back on leaving: the mode is not entered.
    INTERACTIVITY* record = store3D.UseInteractivity();
    if (!record) return;
    record->savedZoom[0] = zoomCentre[2][0];
    record->savedZoom[1] = zoomCentre[2][1];
    record->savedZoom[2] = zoomSecond[2][0];
    record->savedZoom[3] = zoomSecond[2][1];

    RECT2D room;
    GetZoomRect2D(&room, viewMode, kZoomRoom);
    SetZoomRect2D(&room, viewMode);

    std::memcpy(&record->savedObserver, &store3D.perspective, sizeof(OBSERVER));
    OBSERVER& camera = store3D.perspective;
    camera.SetVerticalAngle(kWalkThroughVerticalDegrees);
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
    const int32_t eyeHeight = unit ? unit->ValueFromMM(kEyeHeightMM) : MMToSceneUnit(kEyeHeightMM);
    camera.eye.z = eyeHeight;
    camera.fieldA.z = eyeHeight;
    camera.fieldB.z = eyeHeight;
    camera.UpdateCameraAxesEye();
    store3D.flags |= kStoreProjectionOld;

    record->state |= kWalkThroughBits;
}

void SCENE::QuitWalkThroughMode() {
    // What was saved is put back only when the mode was entered: otherwise the saved slots
    // hold nothing of this scene's views.
    INTERACTIVITY* record = store3D.UseInteractivity();
    if (!record || (record->state & kWalkThroughBits) == 0) return;
    zoomCentre[2][0] = record->savedZoom[0];
    zoomCentre[2][1] = record->savedZoom[1];
    zoomSecond[2][0] = record->savedZoom[2];
    zoomSecond[2][1] = record->savedZoom[3];
    std::memcpy(&store3D.perspective, &record->savedObserver, sizeof(OBSERVER));
    store3D.flags |= kStoreProjectionOld;
    record->state &= ~kWalkThroughBits;
}
