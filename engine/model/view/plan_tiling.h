// The store's operations: tiles and mouldings of plan drawings (engine/model/view/plan_tiling.cpp).
#pragma once

#include <cstdint>

struct PLANDRAWING;
struct POINT2D;
struct SCENE2D;

namespace orvex {

// Everything goes to the store's last entry, layer 0. 1, or 0 when a list cannot grow or the
// catalogue cannot be read.
// The tile drawing laid cell by cell over the area, the grid's origin at (x, y).
int BuildTiling2D(SCENE2D* store, const PLANDRAWING& from, int32_t x, int32_t y, int32_t tileWidth,
                  int32_t tileDepth, double angle, const POINT2D* area, int areaCount);
// The profile drawing swept along the path; a moulding calls no listed sets (from.sets
// is not read).
int BuildMoulding2D(SCENE2D* store, const PLANDRAWING& from, const POINT2D* position,
                    const POINT2D* size, const double* angle, const POINT2D* path, int pathCount);

} // namespace orvex
