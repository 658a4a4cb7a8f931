// The automatic contour of the objects of an outline type: the plane test it shares with the
// straightening of paths.
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

// Whether A, B and C are nearly aligned in plan: |sin(angle at B) x min(|BA|, |BC|)| below the
// tolerance (the distance by which the shorter side strays from the line of the other).
int POINT3D_IsNearlyAligned(const POINT3D* a, const POINT3D* b, const POINT3D* c, double tolerance);

class SCENE;

// The fronts the last contour of a scene kept for a unit left alone behind another unit's side
// (every edge it gave faced, open floor beside it): whether the segment from a to b runs along
// one of them, each end within the tolerance of one of its ends. The laying of worktops asks
// it before it probes the front of a run of one segment for a unit standing across it.
bool IsKeptFacedFront(const SCENE* scene, const POINT3D& a, const POINT3D& b, int32_t tolerance);
// Forgets them, as at start-up.
void ResetKeptFacedFronts();
