// A 24-bit BMP file as the demo's tests read what the engine writes: its size and pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace demotest {

// A 24-bit BMP file read whole: its size and its pixels' colours, rows from the top.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
    std::string error;

    explicit Bitmap(const std::string& bytes) {
        if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) {
            error = "no BMP header";
            return;
        }
        uint32_t fileSize, offset;
        uint16_t bits;
        int32_t w, h;
        std::memcpy(&fileSize, bytes.data() + 2, 4);
        std::memcpy(&offset, bytes.data() + 10, 4);
        std::memcpy(&w, bytes.data() + 18, 4);
        std::memcpy(&h, bytes.data() + 22, 4);
        std::memcpy(&bits, bytes.data() + 28, 2);
        const size_t stride = (size_t(w > 0 ? w : 0) * 3 + 3) & ~size_t(3);
        if (fileSize != bytes.size() || bits != 24 || w <= 0 || h <= 0 ||
            bytes.size() < offset + stride * size_t(h)) {
            error = "not a whole 24-bit picture";
            return;
        }
        width = w;
        height = h;
        // Through plain pointers: the tests compile without optimisation, where a push_back a
        // pixel cost more than the engine's drawing of the picture.
        pixels.resize(size_t(w) * size_t(h));
        uint32_t* out = pixels.data();
        for (int y = 0; y < h; ++y) {
            const auto* p =
                reinterpret_cast<const unsigned char*>(bytes.data() + offset + size_t(h - 1 - y) * stride);
            for (const unsigned char* end = p + 3 * size_t(w); p != end; p += 3)
                *out++ = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Mean of red + green + blue over the picture.
    double Brightness() const {
        double sum = 0;
        for (uint32_t c : pixels)
            sum += double((c >> 16) & 0xFF) + double((c >> 8) & 0xFF) + double(c & 0xFF);
        return pixels.empty() ? 0 : sum / double(pixels.size());
    }
};

} // namespace demotest
