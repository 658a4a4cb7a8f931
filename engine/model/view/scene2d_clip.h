// The store's operations: clipping entries by a region (engine/model/view/scene2d_clip.cpp).
#pragma once

#include <cstdint>

struct POINT2D;
struct SCENE2D;

namespace orvex {

// Clipping into entries. Copies count polygons and polylines of an
// entry from a primitive into the target's last entry, moved by (dx, dy) and, with a
// polygon of several rings, clipped by it (one copy per resulting ring).
int ClipEntriesToPolygon(const SCENE2D* store, int entry, int firstPrimitive, int count,
                         SCENE2D* target, int32_t dx, int32_t dy, const POINT2D* polygon = nullptr,
                         int polygonCount = 0);
// Clips the entry's polygons and polylines in place to the polygon (kBuild2DKeepOutside:
// keeps what lies outside).
int ClipEntryToPolygon(SCENE2D* store, int entry, const POINT2D* polygon, int count,
                       uint32_t flags);

} // namespace orvex
