// Space paths: POINT3D tables lying in one plane, not necessarily horizontal, whose points
// with the arc-control property turn the stretch from the point before to the point after
// into a circle arc. Index rules, the expansion of arcs into segments, lengths and areas in
// the path's own plane, tangent arcs, angles at points, start shifts, reversal and tables of
// several rings. The member functions are declared with POINT3D (point3d.h).
#pragma once

#include "engine/geometry/point3d.h"

struct VLIST;

// Splits a table of several rings (an outline and its holes, each hole followed by a return
// to the outline's first point) into one cluster per ring, holes in their own order. 1, or 0
// when memory runs out.
int POINT3D_SplitRings(VLIST* vlist, const POINT3D* pts, int n);
// Joins the rings into one table (out null: count only); returns the point count.
int POINT3D_JoinRings(const VLIST* vlist, POINT3D* out);
// In the plane of the three points: direction of (c - b) minus direction of (a - b), in
// [0, 2pi). Returns 1.
int POINT3D_GetCornerAngle(const POINT3D* a, const POINT3D* b, const POINT3D* c,
                           const POINT3DD* normal, double* angle);
