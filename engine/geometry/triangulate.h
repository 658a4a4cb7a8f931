// Float plane points (POINT2DF, members declared in floatvec.h) and the triangulation of
// faces for rendering: a fan for convex faces, ear clipping for one clockwise ring, and the
// joining of holes into the outline by bridges before ear clipping.
#pragma once

#include "engine/geometry/floatvec.h"

struct LIST;
struct VLIST;

// A triangle: three POINT2DF, the item of a triangle LIST.
constexpr int kTriangleSize = 3 * int(sizeof(POINT2DF));

// Removes repeated points, spikes and collinear points of a closed ring (LIST of POINT2DF).
void POINT2DF_ListRemoveDegenerate(LIST* list);
// Mode 0: a fan from point 0; otherwise ear clipping of a clockwise ring. Appends triangles.
int POINT2DF_TriangulateRing(const LIST* list, LIST* triangles, int mode);
// Rings as clusters (0 the outline, further ones holes) joined and triangulated.
int POINT2DF_TriangulateWithHoles(const VLIST* vlist, LIST* triangles, int mode);
