// The estimate's answers to what the scene asks of it when its objects change and when its file
// is read or written (SceneEstimateServices, engine/model/scene/scene_estimate.h).
#pragma once

struct SceneEstimateServices;

// The production services: the estimate theme's own members and functions, called as they are.
// The engine's start-up installs them.
SceneEstimateServices* ESTIMATE_ProductionSceneServices();
