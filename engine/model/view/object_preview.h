// The preview of one object drawn alone into a window: the engine-wide switch that makes a
// plan preview also show the object's sync points.
#pragma once

#include <cstdint>

namespace orvex {

// The switch's value: 0 at load, the caller's value only while one preview draws.
int32_t PreviewSyncPointSwitch();

} // namespace orvex
