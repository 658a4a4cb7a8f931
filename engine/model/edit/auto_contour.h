// The automatic contour of the objects of an outline type: the plane test it shares with the
// straightening of paths.
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

// Whether A, B and C are nearly aligned in plan: |sin(angle at B) x min(|BA|, |BC|)| below the
// tolerance (the distance by which the shorter side strays from the line of the other).
int POINT3D_IsNearlyAligned(const POINT3D* a, const POINT3D* b, const POINT3D* c, double tolerance);
