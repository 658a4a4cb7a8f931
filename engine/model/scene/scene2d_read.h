// Reading the entries of a store (SCENE2D's methods, in scene2d.h), and the bounds of what the
// plan store gives as the outlines of its entries: read off the points in place, without the
// segment list, so that a search can pass over an object whose outline lies apart before it
// builds that outline.
#pragma once

struct RECT2D;
struct SCENE2D;

// The bounding rectangle of every point of the first m outline primitives (polygons and
// polylines of two points or more, annotation classes left out) of n entries from rank, as
// SCENE2D::GetEntriesOutlines lists them. 0 when they have no point (no outline).
int SCENE2D_GetEntriesOutlineBounds(const SCENE2D* store, int rank, int n, int m, RECT2D* out);

// The bounding rectangle of the outline that SCENE2D::IsPoint2DInEntry tests a point against
// (the entry's first primitive). 0 when no point can lie strictly inside it: no closed outline
// of three points or more.
int SCENE2D_GetEntryPickBounds(const SCENE2D* store, int rank, RECT2D* out);
