// The contacts of objects (SCENE's methods, in scene.h) and how their contact and overlap
// searches look through the scene's objects.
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

// The ranks, ascending, of the objects whose plan outline may cross a strip of the plan: the
// points p with along0 <= p.u <= along1 and across0 <= p.n <= across1, u = (ux, uy) a unit
// vector and n = (-uy, ux); the limits along it may be infinite. With the bounds read first,
// those whose outline's bounds meet the strip within the bounds of everything the plan holds,
// in rectangles that follow a strip at any angle closely; else every object.
std::vector<int32_t> ContactSearchRanksInStrip(SCENE* scene, double ux, double uy, double along0,
                                               double along1, double across0, double across1);

} // namespace orvex
