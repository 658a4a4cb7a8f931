// Whole plane outlines: edge directions, parallel offsets, band lengths, the cells of a turned
// grid over a polygon with holes, and the multi-ring table (an outline and its holes as one
// path that returns to the outline's first point after each hole) with its conversion to and
// from a VLIST of rings. The table operations are POINT2D members (point2d.h).
#pragma once

#include "engine/geometry/point2d.h"

struct VLIST;

// Angle that marks a zero-length edge while the edge angles are built.
constexpr double kZeroEdgeAngle = 1000.0;

// Splits a multi-ring table into one cluster per ring (holes back in their own order, the
// joining first point dropped). 1, or 0 when memory runs out.
int POINT2D_SplitRings(VLIST* vlist, const POINT2D* pts, int n);
// Writes the rings as one multi-ring table into out (null: count only); returns the count.
int POINT2D_JoinRings(const VLIST* vlist, POINT2D* out);
// The rings as text: points "x,y" separated by ";", rings by ":", cut to the buffer size.
void POINT2D_RingsToText(const VLIST* vlist, char* buffer, int size);
