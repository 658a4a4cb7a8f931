// The editing's rebuild of objects, which the scene asks for through the services of
// engine/model/scene/object_rebuild.h.
#pragma once

struct ObjectRebuildServices;

// The production services, which the engine's start-up installs; none before it.
ObjectRebuildServices* SCENE_ProductionObjectRebuild();
