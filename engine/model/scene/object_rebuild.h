// Rebuilding objects (one object's entries and what hangs on it, its colours, the counted
// components, the heights that follow a generic, the path prepared for building) is the edit
// theme's work, yet the scene's own operations (prices, generics, marks, removal, hierarchy,
// estimate lists) must ask for it. They ask through these services, which the engine's start-up
// installs; the SCENE members of the same names are their callers' way in.
#pragma once

#include <cstdint>

struct LIST;
struct SCENE;

struct ObjectRebuildServices {
    virtual ~ObjectRebuildServices() = default;
    // As SCENE::UpdateObject: the rank, or -1 when the rebuild failed.
    virtual int UpdateObject(SCENE* scene, int rank, uint32_t flags) = 0;
    // As SCENE::UpdateObjectColors: 1 when a colour changed.
    virtual int UpdateObjectColors(SCENE* scene, int rank, int withFinishes) = 0;
    // As SCENE::UpdateCountedComponents.
    virtual void UpdateCountedComponents(SCENE* scene) = 0;
    // As SCENE::SetSelectionGenericHeight: how many objects moved.
    virtual int SetSelectionGenericHeight(SCENE* scene, int mask, int height) = 0;
    // As SCENE::GetObjectPathPoints: 1, or 0 when a list was refused or could not grow.
    virtual int GetObjectPathPoints(SCENE* scene, int rank, int32_t z, LIST* points2D,
                                    LIST* points3D) = 0;
};

// The production services are the editing's (engine/model/edit/object_update.h), which the
// engine's start-up installs; none before it. Without services every request fails and changes
// nothing: an update answers -1, the colours, heights and path points 0, the counted components
// stay as they are.
// Installs the services (null removes them); returns the previous ones.
ObjectRebuildServices* SCENE_SetObjectRebuild(ObjectRebuildServices* services);
ObjectRebuildServices* SCENE_UseObjectRebuild();

namespace orvex {

// While a delete of many objects runs, the entries of some of them (walls, whose delete rebuilds
// them first) are emptied together at its end rather than one at a time: a rebuild that would
// empty the entry of one of these deleted objects leaves it to that end. True for those ranks.
bool EntriesEmptiedAtDeleteEnd(const SCENE* scene, int rank);

} // namespace orvex
