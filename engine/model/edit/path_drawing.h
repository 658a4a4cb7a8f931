// The scene's operations: drawing and pointing path points (engine/model/edit/path_drawing.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct RECT2D;
struct SCENE;

namespace orvex {

// Selecting path points with their marks drawn in XOR.
int SelPathPoint(SCENE* scene, int32_t path, int32_t point, int additive, int style, HDC dc);
int SelPointPathInRect2D(SCENE* scene, int32_t path, const struct RECT2D* rect, int additive,
                         int style, HDC dc);
// Drawing with XOR marks.
int DrawPath(SCENE* scene, int32_t path, int style, int32_t offset, HDC dc);
int DrawPathSel(SCENE* scene, int32_t path, int32_t point, int style, HDC dc);

} // namespace orvex
