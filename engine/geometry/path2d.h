// Plane paths with arcs: a table of POINT2D or POINT2DD with a parallel property table, in
// which a point with bit 2 is the middle control point of the circle arc from the point before
// it to the point after it, and a point with bit 8 keeps its neighbouring arcs tangent. The
// index rules, arc circles, lengths and areas with arcs, turned boxes, tangent arcs, rounded
// corners, ellipse arcs and the expansion of arcs into segments. The member functions are
// declared with POINT2D and POINT2DD (point2d.h).
#pragma once

#include "engine/geometry/point2d.h"

#include <cstdint>

// Property bits of a plane path's points (the property byte of POINT3D).
constexpr uint32_t kPathArcControl = 0x02;
constexpr uint32_t kPathFromArc = 0x04;
constexpr uint32_t kPathTangent = 0x08;

// Neighbours of point i in a path of n points: -1 past an open end; a looped path (last point
// equal to the first) steps over its repeated point.
int POLYGON_PrevIndex(int n, int i, int looped);
int POLYGON_NextIndex(int n, int i, int looped);

// Rounds the corner at b by an arc of the radius: a and c become the tangent points, b the
// arc's middle point. 0 (points untouched) when the edges are parallel or of zero length.
int POINT2D_CornerToArc(POINT2D* a, POINT2D* b, POINT2D* c, double radius);
