// Texture images of the interactive renderer, read from an image file held in memory: an
// uncompressed TGA (the photo renderer's reader) or a packed DIB (the info header, its colour
// table and the pixels, as the engine keeps its bitmaps). Nothing beyond the size given is
// read, and every side is held to a limit before anything is allocated for the texels.
#pragma once

#include "platform/outside/ok/ok_tga.h"

#include <cstddef>
#include <cstdint>

namespace d3r {

// Rows from the bottom (texture v 0), each texel 0xAARRGGBB; `alpha` when the image covers
// the face colour by its alpha rather than replacing it.
using Image = okr::TgaImage;

enum class ImageResult {
    Ok,
    BadHeader,   // too short for its header, sizes of 0, a header that contradicts itself
    Unsupported, // a kind or depth the reader does not take (compressed, 16-bit ...)
    TooLarge,    // a side beyond the limit, or no memory for the texels
    Truncated,   // fewer bytes than the header announces
};

// A packed DIB: 1, 4 and 8 bits through their colour table, 24 and 32 bits (BI_RGB), rows
// from the bottom (positive height) or from the top. A 32-bit DIB whose fourth bytes are all
// 0 carries no alpha and is opaque.
ImageResult DecodePackedDib(const uint8_t* data, size_t size, int maxSide, Image* out);
// Either kind, told apart by the DIB's header size at the start (no TGA the reader takes
// starts with those four bytes).
ImageResult DecodeImage(const uint8_t* data, size_t size, int maxSide, Image* out);

} // namespace d3r
