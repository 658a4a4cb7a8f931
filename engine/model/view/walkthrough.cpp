// The walk-through mode of the perspective view: the observer brought down to eye height and
// looking slightly downwards, the view zoomed to the room. What the mode changes is saved in
// the 3D store's navigation record on entry and put back on leaving, whatever the interactive
// navigation did in between.
#include "engine/base/measureunit.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_zoom.h"
#include "engine/model/view/walkthrough.h"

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

namespace orvex {

void EnterWalkThroughMode(SCENE* scene) {
    // Without its record nothing could be put back on leaving: the mode is not entered.
    INTERACTIVITY* record = scene->store3D.UseInteractivity();
    if (!record) return;
    record->savedZoom[0] = scene->zoomCentre[2][0];
    record->savedZoom[1] = scene->zoomCentre[2][1];
    record->savedZoom[2] = scene->zoomSecond[2][0];
    record->savedZoom[3] = scene->zoomSecond[2][1];

    RECT2D room;
    GetZoomRect2D(scene, &room, scene->viewMode, kZoomRoom);
    SetZoomRect2D(scene, &room, scene->viewMode);

    std::memcpy(&record->savedObserver, &scene->store3D.perspective, sizeof(OBSERVER));
    OBSERVER& camera = scene->store3D.perspective;
    camera.SetVerticalAngle(kWalkThroughVerticalDegrees);
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(scene->unitRank);
    const int32_t eyeHeight =
        unit ? unit->ValueFromMM(kEyeHeightMM) : scene->MMToSceneUnit(kEyeHeightMM);
    camera.eye.z = eyeHeight;
    camera.fieldA.z = eyeHeight;
    camera.fieldB.z = eyeHeight;
    camera.UpdateCameraAxesEye();
    scene->store3D.flags |= kStoreProjectionOld;

    record->state |= kWalkThroughBits;
}

void QuitWalkThroughMode(SCENE* scene) {
    // What was saved is put back only when the mode was entered: otherwise the saved slots
    // hold nothing of this scene's views.
    INTERACTIVITY* record = scene->store3D.UseInteractivity();
    if (!record || (record->state & kWalkThroughBits) == 0) return;
    scene->zoomCentre[2][0] = record->savedZoom[0];
    scene->zoomCentre[2][1] = record->savedZoom[1];
    scene->zoomSecond[2][0] = record->savedZoom[2];
    scene->zoomSecond[2][1] = record->savedZoom[3];
    std::memcpy(&scene->store3D.perspective, &record->savedObserver, sizeof(OBSERVER));
    scene->store3D.flags |= kStoreProjectionOld;
    record->state &= ~kWalkThroughBits;
}

} // namespace orvex
