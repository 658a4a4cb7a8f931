// The way from the scene's operations to the rebuild of one object: through the services the
// engine's start-up installs (the rebuild itself belongs to the edit theme).
#include "engine/model/scene/object_rebuild.h"

namespace {

// What a scene gets before the editing's services are installed: every request fails and
// changes nothing.
struct NoRebuild final : ObjectRebuildServices {
    int UpdateObject(SCENE*, int, uint32_t) override { return -1; }
    int UpdateObjectColors(SCENE*, int, int) override { return 0; }
    void UpdateCountedComponents(SCENE*) override {}
    int SetSelectionGenericHeight(SCENE*, int, int) override { return 0; }
    int GetObjectPathPoints(SCENE*, int, int32_t, LIST*, LIST*) override { return 0; }
};

NoRebuild g_noRebuild;
ObjectRebuildServices* g_rebuild = nullptr;

} // namespace

ObjectRebuildServices* SCENE_SetObjectRebuild(ObjectRebuildServices* services) {
    ObjectRebuildServices* previous = g_rebuild;
    g_rebuild = services;
    return previous;
}

ObjectRebuildServices& SCENE_UseObjectRebuild() {
    return g_rebuild ? *g_rebuild : g_noRebuild;
}
