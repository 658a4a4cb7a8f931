// Automatic dimensions of objects.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/scene/scene.h"

// Answers every automatic-dimension request with 0 and reads none of its arguments. No scene
// state, object or dimension changes here, and the VLIST and LIST parameters are left exactly as
// the caller passed them, so whatever they held before the call is still there.
int SCENE::UpdateAutomaticDimensions() {
    return 0;
}

int SCENE::CoteSelection(uint32_t) {
    return 0;
}

int SCENE::UpdatePlanAutomaticDimensions(int) {
    return 0;
}

int SCENE::UpdateObjectAutomaticDimensions(int, int, int) {
    return 0;
}

int SCENE::HideAutomaticDimensionsOf(int) {
    return 0;
}

int SCENE::SetAutomaticDimension(int, int, int, int, const POINT3D*, int, int) {
    return 0;
}

int SCENE::GetObjectDimensionPoints(int, VLIST*) {
    return 0;
}

int SCENE::GetWallFrontZones(LIST*) {
    return 0;
}

int SCENE::UpdateElevationDimensions(int, int) {
    return 0;
}

int SCENE::GetElevationDimensionPoints(int, VLIST*, LIST*) {
    return 0;
}

int SCENE::AddDimensionPoint(VLIST*, int, int, int) {
    return 0;
}

int SCENE::CotePlanSelection(int) {
    return 0;
}
