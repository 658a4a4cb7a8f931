// Path tools in a path's own plane: rounded corners, circles through three points, arcs from
// a sagitta, ellipses, plane tests of faces (vertical, concave, coplanar), moves along the
// normal, point location, offsets, band lengths and segment extension.
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

struct LIST;

// Rounds the corner by an arc of the radius in the plane of the three points: prev and next
// become the tangent points, the corner the arc's middle point. 0 (nothing written) when the
// edges are parallel.
int POINT3D_CornerToArc(POINT3D* corner, POINT3D* prev, POINT3D* next, double radius);
// Radius (rounded) of the circle through the three points, its centre when asked; 0 when
// they are collinear.
int32_t POINT3D_CircleFrom3Points(const POINT3D* a, const POINT3D* b, const POINT3D* c,
                                  POINT3D* centre);
// Appends a rounded corner of n + 1 points (a negative radius: a quarter ellipse between the
// edge ends, the corner squared first). 0 when the circle does not fit (nothing appended) or
// memory runs out.
int POINT3D_CornerToArcPoints(const POINT3D* prev, POINT3D* corner, const POINT3D* next, LIST* out,
                              int n, double radius);
// Appends the n - 1 inner points, from a to b, of the plan arc of the given height over ab.
int POINT3D_ArcPointsFromSagitta(const POINT3D* a, const POINT3D* b, int n, double height,
                                 LIST* out);
// Clears the list and fills it with a closed ellipse of n points.
int POINT3D_ListSetEllipse(int32_t rx, int32_t ry, int n, LIST* out);
// Offsets a path by the signed distance d within its plane. 1 (also for n < 2, dst not
// written), 0 when memory runs out.
int PT402(const POINT3D* src, int n, POINT3D* dst, int32_t d);
