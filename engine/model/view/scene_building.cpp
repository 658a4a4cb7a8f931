/*
 * Forwards each request to the one installed service object and answers with a fixed value when
 * there is none or a scene is null. The object has to be installed before the first call that
 * should have an effect.
 */
#include "engine/model/view/scene_building.h"

namespace {
// The services the start-up installs; none before it.
SceneBuildingServices* g_building = nullptr;
} // namespace

SceneBuildingServices* VIEW_SetSceneBuildingServices(SceneBuildingServices* services) {
    // The pointer is only kept, never deleted here; handing back the former one lets a caller
    // restore it later.
    SceneBuildingServices* previous = g_building;
    g_building = services;
    return previous;
}

int VIEW_InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                      int genericMode) {
    // The failure value is -1 because 0 is a valid rank.
    if (!scene || !g_building) return -1;
    return g_building->InsertObjectWithConstituents(scene, object, path, genericMode);
}

int VIEW_BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow, int allowEscape) {
    // A successful build also returns 0, so this result alone does not show that anything was
    // built.
    if (!scene || !g_building) return 0;
    return g_building->BuildAllObjects(scene, rebuild3D, infoWindow, allowEscape);
}

int VIEW_CopySelectionTo(SCENE* scene, uint32_t mask, SCENE* target, int flags) {
    if (!scene || !target || !g_building) return 0;
    return g_building->CopySelectionTo(scene, mask, target, flags);
}

int VIEW_TransformSelection(SCENE* scene, uint32_t mask, const POINT3D* source, double sourceZ,
                            double sourceX, double sourceY, const POINT3D* target,
                            double targetZ, double targetX, double targetY) {
    if (!scene || !g_building) return 0;
    return g_building->TransformSelection(scene, mask, source, sourceZ, sourceX, sourceY, target,
                                          targetZ, targetX, targetY);
}

int VIEW_DeleteObjectsWithState(SCENE* scene, int mask) {
    if (!scene || !g_building) return 0;
    return g_building->DeleteObjectsWithState(scene, mask);
}
