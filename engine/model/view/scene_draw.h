// Drawing the scene (SCENE's methods, in scene.h), and the store draw flags of a draw mode
// computed from the display flags of a given view, for callers that need one view's flags
// whatever view is current (the photo build reads the perspective view's while the plan may be
// shown).
#pragma once

#include <cstdint>

struct SCENE;

// What SCENE::GetViewDrawFlags gives, with the display flags of view v (0 plan, 1 elevation,
// 2 perspective; any other value reads the plan's).
uint32_t SCENE_GetDrawFlagsOfView(const SCENE& scene, int view, int mode, uint32_t callerFlags);
