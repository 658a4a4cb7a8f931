// The scene's operations: 3D renderer: preparing (engine/model/view/direct3d_prepare.cpp).
#pragma once

#include "platform/kernel/types.h"

struct SCENE;

namespace orvex {

// The photo build, then at most eight lights kept (the weakest positioned ones go first),
// the square cursor's colour and the paths in the window's pixels for the overlay.
void PrepareDirect3D(SCENE* scene, HWND window, HWND information);

} // namespace orvex
