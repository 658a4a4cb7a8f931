// Waits and the like that the engine's modules share.
#pragma once

#include <cstdint>

// Sleeps the given number of seconds (nothing for 0 or less) with the hourglass shown.
void Wait(int32_t seconds);
