// Relations between closed plane polygons and their clean-up: interference, overlap points,
// the gap along a direction, equal rings, turning sense, points inside, removal of repeated
// and collinear points, and picking a vertex or an edge. The operations are POINT2D members
// (point2d.h); this header is the one to include for them.
#pragma once

#include "engine/geometry/point2d.h"
