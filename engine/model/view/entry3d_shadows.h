// The store's operations: shadows of the realist view (engine/model/view/entry3d_shadows.cpp).
#pragma once

#include "engine/draw/texquad.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct SCENE2D;

namespace orvex {

// Realist view. The shadows cast by the light computed in world
// axes into layer 2 (each face the shadows that fall on it), then projected. 1 when both
// phases completed; 0 when memory ran out or the user cancelled (flag 0x80 stays set).
int BuildShadows(SCENE2D* store, HWND info, TexQuadAbortProc cancel);
// The shadow polygons projected into the current view; 1 unless cancelled.
int ProjectShadows(SCENE2D* store, HWND info, TexQuadAbortProc cancel);
// The view's projected state (parts, layer-0 2D points, draw order, layer-1 primitives
// and points) written to a file, the four members after the parts emptied; 1 or 0.
int SaveProjectionToFile(SCENE2D* store, const char* path);
// Read back into the same members, the file deleted; 1, or 0 with flags 0x0008 and
// 0x0010 set so that the next drawing projects and sorts again.
int LoadProjectionFromFile(SCENE2D* store, const char* path);

} // namespace orvex
