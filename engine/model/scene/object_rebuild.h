// Rebuilding objects (one object's entries and what hangs on it, its colours, the counted
// components, the heights that follow a generic, the path prepared for building) is the edit
// theme's work, yet the scene's own operations (prices, generics, marks, removal, hierarchy,
// estimate lists) must ask for it. They ask through these services, which the engine's start-up
// installs; callers at or above the edit theme call its functions directly.
#pragma once

#include <cstdint>

struct LIST;
struct SCENE;

struct ObjectRebuildServices {
    virtual ~ObjectRebuildServices() = default;
    // As orvex::UpdateObject (engine/model/edit/object_update.h): the rank, or -1 when the
    // rebuild failed.
    virtual int UpdateObject(SCENE* scene, int rank, uint32_t flags) = 0;
    // As orvex::UpdateObjectColors: 1 when a colour changed.
    virtual int UpdateObjectColors(SCENE* scene, int rank, int withFinishes) = 0;
    // As orvex::UpdateCountedComponents.
    virtual void UpdateCountedComponents(SCENE* scene) = 0;
    // As orvex::SetSelectionGenericHeight (engine/model/edit/selection_edits.h): how many
    // objects moved.
    virtual int SetSelectionGenericHeight(SCENE* scene, int mask, int height) = 0;
    // As orvex::GetObjectPathPoints (engine/model/edit/object_paths.h): 1, or 0 when a list was
    // refused or could not grow.
    virtual int GetObjectPathPoints(SCENE* scene, int rank, int32_t z, LIST* points2D,
                                    LIST* points3D) = 0;
};

// Installs the services (null removes them); returns the previous ones. The production ones are
// the editing's (SCENE_ProductionObjectRebuild, engine/model/edit/object_update.h).
ObjectRebuildServices* SCENE_SetObjectRebuild(ObjectRebuildServices* services);
// The services installed; without any, services under which every request fails and changes
// nothing: an update answers -1, the colours, heights and path points 0, the counted components
// stay as they are.
ObjectRebuildServices& SCENE_UseObjectRebuild();

namespace orvex {

// While a delete of many objects runs, the entries of some of them (walls, whose delete rebuilds
// them first) are emptied together at its end rather than one at a time: a rebuild that would
// empty the entry of one of these deleted objects leaves it to that end. True for those ranks.
bool EntriesEmptiedAtDeleteEnd(const SCENE* scene, int rank);

} // namespace orvex
