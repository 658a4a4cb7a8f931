// The automatic contour of the objects of an outline type: the plane test it shares with the
// straightening of paths.
#pragma once

#include "engine/geometry/point3d.h"

#include <climits>
#include <cstdint>

// Whether A, B and C are nearly aligned in plan: |sin(angle at B) x min(|BA|, |BC|)| below the
// tolerance (the distance by which the shorter side strays from the line of the other).
int POINT3D_IsNearlyAligned(const POINT3D* a, const POINT3D* b, const POINT3D* c, double tolerance);

class SCENE;
struct LIST;
struct SCENE;

// The fronts the last contour of a scene kept for a unit left alone behind another unit's side
// (every edge it gave faced, open floor beside it): whether the segment from a to b runs along
// one of them, each end within the tolerance of one of its ends. The laying of worktops asks
// it before it probes the front of a run of one segment for a unit standing across it.
bool IsKeptFacedFront(const SCENE* scene, const POINT3D& a, const POINT3D& b, int32_t tolerance);
// Forgets them, as at start-up.
void ResetKeptFacedFronts();

namespace orvex {

namespace contour {

// A length in scene units cut to a whole unit toward zero, held within 32 bits.
inline int32_t Truncated(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return int32_t(v);
}

// The tolerances of the contour in scene units.
struct TOLERANCES {
    int32_t t8, t15, t50, t300, probe10, probe20;
};

} // namespace contour

// Computes the contour of the objects of mask for outline code n (the edges of colour class
// 35 + n of their plan entries whose height, in millimetres, lies between minimum and
// maximum) and appends its paths to the path store, or uses the given CONTOUREDGE list
// instead of gathering edges; clearing empties the store first, and a store left without
// paths gets one empty path. 1.
//
// An edge list given is worked on in place: its edges come back split, moved and flagged.
// The paths made take the outline flags and the code n; a failed allocation ends the
// chain or path under way, and what was added stays.
int BuildAutomaticContour(SCENE* scene, uint32_t mask, int n, int flags, int32_t minimum,
                          int32_t maximum, LIST* edges, int clearing);
// Straightens the path: every inner point of the same kind as the point before it (both
// neither 6 nor 8) and nearly aligned with its neighbours within 8 mm goes; a looped path of
// four points or more whose first point lies so between its second and second-to-last
// points starts again from that second-to-last point. 1, 0 for no such path.
int RemoveAlignedPathPoints(SCENE* scene, int32_t path);
// Replaces the path by its pieces between kind-6 points, appended at the end of the store
// with copies of its record; a path without kind-6 points stays as it is. 1, 0 for no such
// path or when the pieces cannot be stored (the path then stays whole).
int SplitPathAtGaps(SCENE* scene, int32_t path);

} // namespace orvex
