// Waits and the like that the engine's modules share.
#pragma once

#include <cstdint>

// Sleeps the given number of seconds (nothing for 0 or less). The hourglass that shows
// meanwhile comes with the window layer's cursors.
void Wait(int32_t seconds);
