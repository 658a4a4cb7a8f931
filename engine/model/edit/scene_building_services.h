// The editing's answers to what the view's exports and previews ask when they fill a scratch
// scene (the services of engine/model/view/scene_building.h).
#pragma once

struct SceneBuildingServices;

// The production services of the editing, which the engine's start-up installs.
SceneBuildingServices* EDIT_ProductionSceneBuildingServices();
