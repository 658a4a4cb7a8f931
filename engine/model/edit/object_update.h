// The editing's rebuild of objects, which the scene asks for through the services of
// engine/model/scene/object_rebuild.h.
#pragma once

struct LIST;
struct ObjectRebuildServices;
struct SCENE;

// The production services, which the engine's start-up installs; none before it.
ObjectRebuildServices* SCENE_ProductionObjectRebuild();

namespace orvex {

// Rebuilds objects put back where they stood (long ranks), as SCENE::UpdateMovedObjects does
// after a move, except that the openings on a wall stay where they are put rather than being
// placed on it again: 1, or 0 when an update failed.
int UpdateObjectsPutBack(SCENE* scene, const LIST* ranks);

} // namespace orvex
