// What a picture of the kitchen shows of its units' fronts: oak pixels, and the handles on oak
// doors measured by their length, whatever their thickness or outline.
#pragma once

#include "tests/support/section_pixels.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace frontpixels {

inline double Luminance(uint32_t c) {
    return 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
}

// An oak front as lit in the 3D views: red above green above blue.
inline bool IsOak(uint32_t c, int margin = 20) {
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return r > g + margin && g > b + margin && r > 80;
}

inline bool IsOakFront(uint32_t c) {
    return IsOak(c, 15);
}
// A white front, lit or in the shade.
inline bool IsWhiteFront(uint32_t c) {
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return Luminance(c) > 150 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
}

// How much darker than the front round it a handle is: a pixel under this share of the front's
// luminance just above it.
constexpr double kHandleShare = 0.6;

// The handles' length in a picture: the columns of each bar, counted once a bar (a handle is a
// run far darker than the front a few pixels above it, with the front a few pixels below it
// too, at least `thickness` pixels thick, which tells a bar from the outline of a face on a
// light front). A bar is told by the front beside it, not by a fixed level nor by its hue: the
// same handles count alike however brightly a renderer's lights fall on the doors, a bar's end
// tinted with the front's hue by a compressed picture included.
inline size_t HandleColumns(const drawtest::Pixels& p, bool (*front)(uint32_t) = IsOakFront,
                            int thickness = 1) {
    size_t n = 0;
    for (int x = 0; x < p.width; ++x)
        for (int y = 4; y + 4 < p.height; ++y) {
            const uint32_t above = p.At(x, y - 4);
            if (!front(above)) continue;
            const double limit = kHandleShare * Luminance(above);
            auto dark = [limit](uint32_t c) { return Luminance(c) < limit; };
            if (!dark(p.At(x, y))) continue;
            int end = y;
            while (end + 1 < p.height && dark(p.At(x, end + 1)))
                ++end;
            if (end - y + 1 >= thickness && end + 4 < p.height && front(p.At(x, end + 4))) ++n;
            y = end;
        }
    return n;
}

} // namespace frontpixels
