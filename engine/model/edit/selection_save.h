// The scene's operations: saving a selection (engine/model/edit/selection_save.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// Saves the objects having any bit of the state mask as a scene of their own: 0 or an
// error code (2003 when the work scene cannot be made or the copy fails).
int SaveSelection(SCENE* scene, uint32_t mask, const char* path);

} // namespace orvex
