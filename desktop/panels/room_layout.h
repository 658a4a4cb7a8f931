// The room panel: the wall boxes that choose a room template, the room's size and the colours
// of floor, walls and apertures.
#pragma once

#include <QString>

#include <cstdint>

namespace dovrelia {

// The 9-digit colour text of the engine ("255128000") for a colour number whose low byte is
// red, then green, then blue.
QString ColourToCode(int32_t colour);

} // namespace dovrelia
