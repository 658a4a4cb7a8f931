// The editing's answer to what the view's exports and previews ask when they fill a scratch
// scene or rebuild a scene for an elevation.
#include "engine/model/scene/scene.h"
#include "engine/model/edit/scene_building_services.h"
#include "engine/model/view/scene_building.h"

namespace {

struct EditSceneBuilding final : SceneBuildingServices {
    int InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                     int genericMode) override {
        return scene->InsertObjectWithConstituents(object, path, genericMode);
    }
    int BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow,
                        int allowEscape) override {
        return scene->BuildAllObjects(rebuild3D, infoWindow, allowEscape);
    }
};

} // namespace

SceneBuildingServices* EDIT_ProductionSceneBuildingServices() {
    static EditSceneBuilding services;
    return &services;
}
