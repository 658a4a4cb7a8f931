// The preview of one object drawn alone into a window: the engine-wide switch that makes a
// plan preview also show the object's sync points.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

struct LSSHORT;
struct OBJECT;
struct SCENE;

namespace orvex {

// The switch's value: 0 at load, the caller's value only while one preview draws.
int32_t PreviewSyncPointSwitch();

// A preview of one object, drawn alone into the window's client area in a view mode.
void DrawObjectInWindow(SCENE* scene, const OBJECT* object, int viewMode, HWND window,
                        int showSyncPoints);
// The preview of object `rank` (or of the record when rank is -1 or the object is not a
// cabinet) with other model and finish choices, in perspective.
void DrawObjectFinishesInWindow(SCENE* scene, int rank, const OBJECT* object, int modelRank,
                                const LSSHORT* modelChoices, const LSSHORT* blockChoices,
                                HWND window);

} // namespace orvex
