// The scene's operations: selection drawing (engine/model/view/selection_drawing.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct SCENE;

namespace orvex {

// Handles of the objects of mask.
int DrawSelection(SCENE* scene, uint32_t mask, HDC dc);
int GetSelectionMarkPoints(SCENE* scene, int mask, LIST* points, HDC dc);
int AppendSelectionSnapPoints(SCENE* scene, int mask, LIST* points, int dx, int dy);
// Frame of the objects of mask moved by (dx, dy, dz) and turned by angle about (cx, cy).
int DrawSelectionFrame(SCENE* scene, uint32_t mask, int32_t dx, int32_t dy, int32_t dz, int32_t cx,
                       int32_t cy, double angle, HDC dc);
int GetSelectionFrameSegments2D(SCENE* scene, uint32_t mask, int32_t dx, int32_t dy, int32_t dz,
                                int32_t cx, int32_t cy, double angle, LIST* segments2D);
int GetSelectionFrameSegments(SCENE* scene, int mask, double angle, LIST* segments2D,
                              LIST* segments3D);
// The points by which an object is shown selected (POINT2D): the corners of a group, else
// the vertices of its entry in the current view.
int GetObjectSnapPoints(SCENE* scene, int rank, int32_t dx, int32_t dy, LIST* out);

} // namespace orvex
