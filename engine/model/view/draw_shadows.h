// The store's operations: the shadows of one entry drawn (engine/model/view/draw_shadows.cpp).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct DRAWPRIM;
struct INDEX;
struct POINT2D;
struct RECT2D;
struct SCENE2D;

namespace orvex {

// Layer 2 of one entry: count shadow primitives with their slot clusters and points. 1
// when something was drawn.
int DrawEntryShadows(const SCENE2D* store, HDC dc, const RECT2D* clip, uint32_t drawFlags,
                     const DRAWPRIM* shadows, int count, const INDEX* clusters,
                     const POINT2D* points, COLORREF faceColour, HBRUSH pattern, int shadowPercent);

} // namespace orvex
