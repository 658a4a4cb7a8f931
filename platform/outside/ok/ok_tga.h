// Texture images of the photo renderer: uncompressed TGA files, true colour at 24 or 32 bits
// and grey at 8 bits (the engine writes its 8-bit images as true colour of depth 8, which is
// read as grey too), rows from the bottom or from the top. Everything the header says is
// checked against the limits and the bytes there are before a byte is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace okr {

// A decoded image: rows from the bottom (texture v 0) to the top, columns from the left
// (u 0), each texel 0xAARRGGBB. Images without alpha have 255 everywhere.
struct TgaImage {
    int width = 0;
    int height = 0;
    bool alpha = false; // a 32-bit image: it covers the face colour by its alpha
    std::vector<uint32_t> texels;
};

enum class TgaResult {
    Ok,
    Unreadable,  // the file cannot be opened or read
    BadHeader,   // sizes of 0, a header that contradicts itself
    Unsupported, // compressed, colour-mapped, or a depth other than 8, 24 and 32
    TooLarge,    // a side beyond the limit, or no memory for the texels
    Truncated,   // fewer bytes than the header announces
};

constexpr size_t kTgaHeaderSize = 18;

// What a checked header announces.
struct TgaLayout {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0; // 1, 3 or 4
    bool topDown = false;
    bool rightToLeft = false;
    size_t pixelOffset = 0; // from the start of the file
    size_t pixelBytes = 0;  // width x height x bytes per pixel
};

// Checks the 18 header bytes; maxSide bounds each side.
TgaResult ParseTgaHeader(const uint8_t* header, size_t size, int maxSide, TgaLayout* layout);
// Decodes a whole file held in memory.
TgaResult DecodeTga(const uint8_t* data, size_t size, int maxSide, TgaImage* out);
// Reads a file named by an engine path through the platform's file calls; only the bytes
// the header announces are read.
TgaResult LoadTgaFile(const char* enginePath, int maxSide, TgaImage* out);

} // namespace okr
