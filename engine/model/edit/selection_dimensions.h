// The scene's operations: dimensioning a selection (engine/model/edit/selection_dimensions.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// Dimensions the objects of the mask in the current view; how many were made or updated,
// -1 when a dimension could not be added.
int CoteSelection(SCENE* scene, uint32_t mask);
// Per-object dimensions of the objects of a mask; how many were made or updated, -1 on a
// failed addition.
int CotePlanSelection(SCENE* scene, int mask);

} // namespace orvex
