// The editing's answer to what the view's exports and previews ask when they fill a scratch
// scene or rebuild a scene for an elevation.
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/scene.h"
#include "engine/model/edit/scene_building_services.h"
#include "engine/model/view/scene_building.h"

namespace {

// Adapts the view's service interface to the editing functions: each override passes its arguments
// on unchanged and returns the callee's result as it is. It holds no state, so one instance can
// serve every scene.
struct EditSceneBuilding final : SceneBuildingServices {
    int InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                     int genericMode) override {
        // The `orvex::` qualifier is needed here and in the overrides below: without it the name
        // would find this member first and the call would recurse without end.
        return orvex::InsertObjectWithConstituents(scene, object, path, genericMode);
    }
    int BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow,
                        int allowEscape) override {
        return orvex::BuildAllObjects(scene, rebuild3D, infoWindow, allowEscape);
    }
    int CopySelectionTo(SCENE* scene, uint32_t mask, SCENE* target, int flags) override {
        return orvex::CopySelectionTo(scene, mask, target, flags);
    }
    int TransformSelection(SCENE* scene, uint32_t mask, const POINT3D* source, double sourceZ,
                           double sourceX, double sourceY, const POINT3D* target,
                           double targetZ, double targetX, double targetY) override {
        // Z comes before X and Y on both sides; all are doubles, so a swapped pair would still
        // compile.
        return orvex::TransformSelection(scene, mask, source, sourceZ, sourceX, sourceY, target,
                                         targetZ, targetX, targetY);
    }
    int DeleteObjectsWithState(SCENE* scene, int mask) override {
        return orvex::DeleteObjectsWithState(scene, mask);
    }
};

} // namespace

SceneBuildingServices* EDIT_ProductionSceneBuildingServices() {
    // Built on the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static EditSceneBuilding services;
    return &services;
}
