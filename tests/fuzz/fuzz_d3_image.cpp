// Texture images of the interactive renderer library: TGA files and packed DIBs decoded from
// memory within the size given.
#include "platform/outside/d3/d3.h"
#include "platform/outside/d3/d3_image.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <vector>

namespace {

// A packed DIB of the given depth, two rows of three pixels from the bottom.
std::string Dib(int bits, int height, int colours) {
    std::string d(40, '\0');
    auto put = [&d](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
    put(0, 40);
    put(4, 3);
    put(8, uint32_t(height));
    d[12] = 1;
    d[14] = char(bits);
    put(32, uint32_t(colours));
    for (int i = 0; i < colours; ++i)
        d += std::string{char(i * 40), char(i * 30), char(i * 20), 0};
    const size_t stride = ((3 * size_t(bits) + 31) / 32) * 4;
    for (size_t i = 0; i < stride * 2; ++i)
        d += char(i * 37 + 11);
    return d;
}

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "dib1.bmp", Dib(1, 2, 2));
    fuzz::Seed(dir, "dib4.bmp", Dib(4, 2, 16));
    fuzz::Seed(dir, "dib8.bmp", Dib(8, -2, 4));
    fuzz::Seed(dir, "dib24.bmp", Dib(24, 2, 0));
    fuzz::Seed(dir, "dib32.bmp", Dib(32, -2, 0));
    // A TGA of 2 x 2 at 32 bits stored from the top.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    tga[17] = 0x28;
    for (int i = 0; i < 16; ++i)
        tga += char(i * 16);
    fuzz::Seed(dir, "t32.tga", tga);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    // The bytes in a buffer of exactly their size, so that a read beyond it is caught.
    std::vector<uint8_t> copy(data, data + size);
    d3r::Image image;
    const d3r::ImageResult r = d3r::DecodeImage(copy.data(), copy.size(), kD3MaxSide, &image);
    if (r != d3r::ImageResult::Ok) {
        FUZZ_CHECK(image.texels.empty());
        return 0;
    }
    FUZZ_CHECK(image.width >= 1 && image.width <= kD3MaxSide);
    FUZZ_CHECK(image.height >= 1 && image.height <= kD3MaxSide);
    FUZZ_CHECK(image.texels.size() == size_t(image.width) * size_t(image.height));
    if (!image.alpha)
        for (uint32_t t : image.texels)
            FUZZ_CHECK((t >> 24) == 0xFF);
    // A smaller limit refuses what is larger, and takes what fits.
    d3r::Image small;
    const d3r::ImageResult s = d3r::DecodeImage(copy.data(), copy.size(), 4, &small);
    FUZZ_CHECK((s == d3r::ImageResult::Ok) == (image.width <= 4 && image.height <= 4));
    return 0;
}
