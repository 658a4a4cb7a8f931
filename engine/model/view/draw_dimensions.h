// The store's operations: dimension drawing (engine/model/view/draw_dimensions.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct DIMENSIONCHAIN;
struct POINT2D;
struct SCENE2D;

namespace orvex {

// Dimensions, lengths in scene units; f is text and arrow size.
void DrawDimension(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t c, int32_t d,
                   double a, const int32_t* partial, int n, int32_t f, int mode);
void DrawDimensionChain(const SCENE2D* store, HDC dc, const DIMENSIONCHAIN& chain);
// The slots of a kind-23 (start, centre, end) or kind-52 (P0, P1, P2) primitive.
void DrawAngleDimension(const SCENE2D* store, HDC dc, const POINT2D* slots, int32_t a, int mode,
                        int32_t r);
void DrawRadiusDimension(const SCENE2D* store, HDC dc, const POINT2D* slots, int32_t a, int unused,
                         int32_t value);

} // namespace orvex
