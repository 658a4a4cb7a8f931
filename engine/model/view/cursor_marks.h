// The scene's operations: cursor marks (engine/model/view/cursor_marks.cpp).
#pragma once

#include "platform/kernel/types.h"

struct SCENE;

namespace orvex {

// The square (cursor1) or the reference mark (cursor2) drawn inverting in a view (0 plan,
// 1 elevation, other: perspective); a second call erases it.
int DrawSquare(SCENE* scene, HDC dc, int view);
int DrawRepere(SCENE* scene, HDC dc, int view);

} // namespace orvex
