// Least version of a camera operation that the camera module does not offer yet; it goes
// when the camera's own lands, and its callers then call the member.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/view/observer.h"

// OBSERVER::ElevationProjectPoint2DOn: the plan point projected on the elevation line of an
// elevation observer; nothing for another observer or a frame without width.
void OBSERVER_ElevationProjectPoint2DOn(const OBSERVER* observer, POINT2D* point);
