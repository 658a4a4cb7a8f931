// How the contact and overlap searches of the scene look through its objects.
#pragma once

#include "engine/geometry/rect2d.h"

#include <cstdint>
#include <vector>

struct SCENE;

namespace orvex {

// On (the default), a search passes over an object whose plan outline's bounds lie apart from
// its probe's before building that outline; off, it builds every outline as it always did (the
// reference of the tests). The former setting.
bool SetContactBoundsFirst(bool on);

// The ranks, ascending, of the objects whose plan outline may meet the probe: those whose
// outline's bounds meet it when the searches read the bounds first, else every object.
std::vector<int32_t> ContactSearchRanks(SCENE* scene, const RECT2D& probe);

} // namespace orvex
