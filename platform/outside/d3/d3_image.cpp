/*
 * Decodes the bytes of a texture image into 32-bit texels whose first row is the bottom one. The
 * first four bytes choose the path: a known info header size leads to the packed DIB reader,
 * anything else to the TGA reader, whose results are translated into this module's own. The DIB
 * reader checks the header, the sides and the byte count before it allocates, and fills the output
 * only at its end, so a refused DIB leaves the caller's image as it was.
 */
#include "platform/outside/d3/d3_image.h"

#include <new>
#include <stdexcept>
#include <vector>

namespace d3r {

namespace {

// Built byte by byte, so neither the alignment of `p` nor the host's byte order matters; four
// bytes must be readable.
uint32_t Dword(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int Word(const uint8_t* p) {
    return int(p[0]) | int(p[1]) << 8;
}

// Header sizes of the info headers a packed DIB may start with (the plain one and its two
// longer versions, whose extra fields do not change the pixels of BI_RGB images).
bool IsInfoHeaderSize(uint32_t n) {
    return n == 40 || n == 108 || n == 124;
}

constexpr uint32_t kBiRgb = 0;

} // namespace

ImageResult DecodePackedDib(const uint8_t* data, size_t size, int maxSide, Image* out) {
    // Forty bytes cover the fixed fields read below, the last of which ends at offset 36.
    if (!data || size < 40) return ImageResult::BadHeader;
    const uint32_t headerSize = Dword(data);
    if (!IsInfoHeaderSize(headerSize) || size < headerSize) return ImageResult::BadHeader;
    const int32_t width = int32_t(Dword(data + 4));
    const int32_t rawHeight = int32_t(Dword(data + 8));
    const int planes = Word(data + 12);
    const int bits = Word(data + 14);
    const uint32_t compression = Dword(data + 16);
    const uint32_t colorsUsed = Dword(data + 32);
    if (planes != 1) return ImageResult::BadHeader;
    if (compression != kBiRgb) return ImageResult::Unsupported;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return ImageResult::Unsupported;
    // The most negative height has no positive counterpart.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return ImageResult::BadHeader;
    const bool topDown = rawHeight < 0;
    // Widened before the sign is turned, then held to the limit together with the width, before
    // the size products below are formed.
    const int64_t height = topDown ? -int64_t(rawHeight) : int64_t(rawHeight);
    if (width > maxSide || height > maxSide) return ImageResult::TooLarge;

    size_t colours = 0;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        if (colorsUsed > most) return ImageResult::BadHeader;
        // A count of 0 means a full table: 16 entries at 4 bits, 256 at 8 bits.
        colours = colorsUsed ? colorsUsed : most;
    } else if (colorsUsed > 256) {
        // A table beside true-colour pixels is skipped; a huge one is a damaged header.
        return ImageResult::BadHeader;
    } else {
        colours = colorsUsed;
    }
    const size_t tableOffset = headerSize;
    const size_t pixelOffset = tableOffset + colours * 4;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    const size_t pixelBytes = stride * size_t(height);
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (pixelOffset > size || size - pixelOffset < pixelBytes) return ImageResult::Truncated;

    const size_t w = size_t(width), h = size_t(height);
    std::vector<uint32_t> texels;
    try {
        texels.resize(w * h);
    } catch (const std::bad_alloc&) {
        return ImageResult::TooLarge;
    } catch (const std::length_error&) {
        return ImageResult::TooLarge;
    }
    const uint8_t* table = data + tableOffset;
    const uint8_t* pixels = data + pixelOffset;
    bool anyAlpha = false;
    for (size_t row = 0; row < h; ++row) {
        // Our rows run from the bottom: a DIB stored from the top is turned over.
        const size_t target = topDown ? h - 1 - row : row;
        const uint8_t* s = pixels + row * stride;
        uint32_t* d = texels.data() + target * w;
        for (size_t x = 0; x < w; ++x) {
            uint32_t t;
            if (bits <= 8) {
                const size_t bit = x * size_t(bits);
                const unsigned byte = s[bit / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0; at 1 bit, pixel 0 is shifted by 7.
                const unsigned shift = unsigned(8 - bits) - unsigned(bit % 8);
                const size_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index beyond a short table shows black, as the display would.
                if (index < colours) {
                    const uint8_t* q = table + index * 4;
                    // Table entries are stored blue, green, red and a fourth byte, which is
                    // ignored here: the texel is opaque.
                    t = 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
                } else {
                    t = 0xFF000000u;
                }
            } else if (bits == 24) {
                const uint8_t* q = s + x * 3;
                t = 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
            } else {
                const uint8_t* q = s + x * 4;
                t = uint32_t(q[3]) << 24 | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
                // Whether the fourth bytes are alpha at all is known only once the whole image has
                // been read.
                anyAlpha = anyAlpha || q[3] != 0;
            }
            d[x] = t;
        }
    }
    // With every fourth byte 0 the image would be fully transparent, so a second pass makes it
    // opaque: 0x00102030 becomes 0xFF102030.
    if (bits == 32 && !anyAlpha)
        for (uint32_t& t : texels)
            t |= 0xFF000000u;
    out->width = width;
    out->height = int(height);
    out->alpha = bits == 32 && anyAlpha;
    // Swapping hands the texels over without a copy, so nothing can fail after the sizes are set.
    out->texels.swap(texels);
    return ImageResult::Ok;
}

ImageResult DecodeImage(const uint8_t* data, size_t size, int maxSide, Image* out) {
    if (!data || size < 4) return ImageResult::BadHeader;
    // A TGA beginning 40, 0, 0, 0 would declare a 40-byte id, no colour map and image type 0,
    // meaning no image data, so the two kinds do not collide.
    if (IsInfoHeaderSize(Dword(data))) return DecodePackedDib(data, size, maxSide, out);
    switch (okr::DecodeTga(data, size, maxSide, out)) {
    case okr::TgaResult::Ok:
        return ImageResult::Ok;
    case okr::TgaResult::Unsupported:
        return ImageResult::Unsupported;
    case okr::TgaResult::TooLarge:
        return ImageResult::TooLarge;
    case okr::TgaResult::Truncated:
        return ImageResult::Truncated;
    // Both leave the switch and are reported as a bad header, since ImageResult has no separate
    // code for an unreadable image.
    case okr::TgaResult::BadHeader:
    case okr::TgaResult::Unreadable:
        break;
    }
    return ImageResult::BadHeader;
}

} // namespace d3r
