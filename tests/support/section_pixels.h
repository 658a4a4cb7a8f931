// The pixels of a 24-bit DIB section as 0x00RRGGBB, rows from the top, for the tests that
// look at exported views.
#pragma once

#include "engine/base/dibsection.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drawtest {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Empty when the handle names no section.
inline Pixels OfSection(HBITMAP section) {
    Pixels p;
    DIBSECTION ds{};
    if (!orvex::DibSectionInfo(section, &ds)) return p;
    p.width = ds.dsBmih.biWidth;
    p.height = ds.dsBmih.biHeight;
    const int stride = (p.width * 3 + 3) & ~3;
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    // Written through a plain pointer: the tests compile without optimisation, where a
    // push_back a pixel made the copy cost more than drawing the picture.
    p.rgb.resize(size_t(p.width) * size_t(p.height));
    uint32_t* out = p.rgb.data();
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = bits + size_t(p.height - 1 - y) * size_t(stride);
        for (const uint8_t* end = row + 3 * size_t(p.width); row != end; row += 3)
            *out++ = uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
    }
    return p;
}

} // namespace drawtest
