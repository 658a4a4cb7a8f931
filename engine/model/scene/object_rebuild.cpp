// The way from the scene's operations to the rebuild of one object: through the services the
// engine's start-up installs (the rebuild itself belongs to the edit theme).
#include "engine/model/scene/object_rebuild.h"

#include "engine/model/scene/scene.h"

namespace {

ObjectRebuildServices* g_rebuild = nullptr;

} // namespace

ObjectRebuildServices* SCENE_SetObjectRebuild(ObjectRebuildServices* services) {
    ObjectRebuildServices* previous = g_rebuild;
    g_rebuild = services;
    return previous;
}

ObjectRebuildServices* SCENE_UseObjectRebuild() {
    return g_rebuild;
}

int SCENE::UpdateObject(int rank, uint32_t flags) {
    return g_rebuild ? g_rebuild->UpdateObject(this, rank, flags) : -1;
}

int SCENE::UpdateObjectColors(int rank, int withFinishes) {
    return g_rebuild ? g_rebuild->UpdateObjectColors(this, rank, withFinishes) : 0;
}

void SCENE::UpdateCountedComponents() {
    if (g_rebuild) g_rebuild->UpdateCountedComponents(this);
}

int SCENE::SetSelectionGenericHeight(int mask, int height) {
    return g_rebuild ? g_rebuild->SetSelectionGenericHeight(this, mask, height) : 0;
}

int SCENE::GetObjectPathPoints(int rank, int32_t z, LIST* points2D, LIST* points3D) {
    return g_rebuild ? g_rebuild->GetObjectPathPoints(this, rank, z, points2D, points3D) : 0;
}
