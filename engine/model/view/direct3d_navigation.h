// The scene's operations: 3D renderer: navigation (engine/model/view/direct3d_navigation.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// The speed keys: numeric-pad plus (or 187 with Shift) doubles the move speed and turns
// half as fast again, numeric-pad minus (or 54) undoes it; 1 when Shift is down.
int Direct3D_KeyPressed(SCENE* scene, uint16_t key);
// Times the poll and, when move is non-zero, moves the perspective observer by the
// renderer's input state; *turned is 1 when the view turned (never in draw mode 9).
void Direct3D_MoveObserverOnInput(SCENE* scene, int move, int* turned);
// Applies the input state to the perspective observer; true when it moved.
bool Direct3D_ApplyInput(SCENE* scene);

} // namespace orvex
