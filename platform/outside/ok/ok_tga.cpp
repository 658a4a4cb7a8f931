/*
 * Reads uncompressed TGA images into rows of 32-bit texels, from memory or from a file. Both ways
 * go through the same two steps: ParseTgaHeader turns the header into a checked layout, and
 * DecodePixels converts the pixel bytes that the layout describes. Between the steps each loader
 * compares the announced size with the bytes it really has, because DecodePixels itself does no
 * bounds checks. The output image is written only on success.
 */
#include "platform/outside/ok/ok_tga.h"

#include "platform/kernel/files.h"

#include <new>

namespace okr {

namespace {

// TGA stores 16-bit numbers low byte first; joining the bytes by hand works at odd addresses and
// on any byte order.
int Word(const uint8_t* p) {
    return int(p[0]) | int(p[1]) << 8;
}

// Texels of the announced pixels (exactly layout.pixelBytes of them at `pixels`).
TgaResult DecodePixels(const TgaLayout& layout, const uint8_t* pixels, TgaImage* out) {
    const size_t w = size_t(layout.width), h = size_t(layout.height);
    std::vector<uint32_t> texels;
    try {
        texels.resize(w * h);
    } catch (const std::bad_alloc&) {
        return TgaResult::TooLarge;
    } catch (const std::length_error&) {
        return TgaResult::TooLarge;
    }
    // Turning and mirroring are done while copying: with four rows stored from the top, file row 0
    // lands in texel row 3.
    const size_t bpp = size_t(layout.bytesPerPixel);
    for (size_t row = 0; row < h; ++row) {
        // Our rows run from the bottom: a file stored from the top is turned over.
        const size_t target = layout.topDown ? h - 1 - row : row;
        const uint8_t* s = pixels + row * w * bpp;
        uint32_t* d = texels.data() + target * w;
        for (size_t x = 0; x < w; ++x, s += bpp) {
            const size_t col = layout.rightToLeft ? w - 1 - x : x;
            // Colour bytes are stored blue, green, red, so 10 20 30 in hexadecimal becomes
            // 0xFF302010. Grey is repeated in all three channels.
            uint32_t t;
            if (bpp == 1)
                t = 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[0]) << 8 | s[0];
            else if (bpp == 3)
                t = 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
            else
                t = uint32_t(s[3]) << 24 | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
            d[col] = t;
        }
    }
    out->width = layout.width;
    out->height = layout.height;
    out->alpha = bpp == 4;
    // Swapped in last, so a failed allocation leaves the caller's image as it was.
    out->texels.swap(texels);
    return TgaResult::Ok;
}

} // namespace

TgaResult ParseTgaHeader(const uint8_t* header, size_t size, int maxSide, TgaLayout* layout) {
    // A file shorter than the header ends here as well, since LoadTgaFile passes the number of
    // bytes it actually read.
    if (!header || size < kTgaHeaderSize) return TgaResult::Truncated;
    const int idLength = header[0];
    const int mapType = header[1];
    const int imageType = header[2];
    const int mapLength = Word(header + 5);
    const int mapEntryBits = header[7];
    const int width = Word(header + 12);
    const int height = Word(header + 14);
    const int depth = header[16];
    const int descriptor = header[17];
    if (mapType > 1) return TgaResult::BadHeader;
    if (imageType != 2 && imageType != 3) return TgaResult::Unsupported;
    if (imageType == 2 && depth != 8 && depth != 24 && depth != 32) return TgaResult::Unsupported;
    if (imageType == 3 && depth != 8) return TgaResult::Unsupported;
    if (descriptor & 0xC0) return TgaResult::Unsupported; // interleaved rows
    if (width == 0 || height == 0) return TgaResult::BadHeader;
    if (width > maxSide || height > maxSide) return TgaResult::TooLarge;
    // A colour map beside true-colour pixels is skipped; without one its fields mean nothing.
    const size_t mapBytes = mapType == 1 ? size_t(mapLength) * size_t((mapEntryBits + 7) / 8) : 0;
    // Filled locally and copied out at the end, so the caller's layout stays unchanged on every
    // refusal.
    TgaLayout l;
    l.width = width;
    l.height = height;
    l.bytesPerPixel = depth / 8;
    l.topDown = (descriptor & 0x20) != 0;
    l.rightToLeft = (descriptor & 0x10) != 0;
    // At most 18 + 255 + 65535 x 32 = 2097393, because the map entry size is a single byte of
    // bits, rounded up to whole bytes.
    l.pixelOffset = kTgaHeaderSize + size_t(idLength) + mapBytes;
    l.pixelBytes = size_t(width) * size_t(height) * size_t(l.bytesPerPixel);
    if (l.pixelBytes > 0x7FFFFFFFu) return TgaResult::TooLarge; // one read of the platform
    *layout = l;
    return TgaResult::Ok;
}

TgaResult DecodeTga(const uint8_t* data, size_t size, int maxSide, TgaImage* out) {
    TgaLayout layout;
    const TgaResult r = ParseTgaHeader(data, size, maxSide, &layout);
    if (r != TgaResult::Ok) return r;
    // The offset is compared first because the subtraction is unsigned: with an offset past the
    // end it would wrap to a huge number and let the image through.
    if (layout.pixelOffset > size || size - layout.pixelOffset < layout.pixelBytes)
        return TgaResult::Truncated;
    return DecodePixels(layout, data + layout.pixelOffset, out);
}

TgaResult LoadTgaFile(const char* enginePath, int maxSide, TgaImage* out) {
    if (!enginePath || !*enginePath) return TgaResult::Unreadable;
    HANDLE f = CreateFileA(enginePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE) return TgaResult::Unreadable;
    // Closes the handle on each of the returns below, and also if an exception leaves the
    // function.
    struct Closer {
        HANDLE f;
        ~Closer() { CloseHandle(f); }
    } closer{f};
    uint8_t header[kTgaHeaderSize];
    DWORD done = 0;
    if (!ReadFile(f, header, DWORD(sizeof header), &done, nullptr)) return TgaResult::Unreadable;
    TgaLayout layout;
    const TgaResult r = ParseTgaHeader(header, done, maxSide, &layout);
    if (r != TgaResult::Ok) return r;
    // The pixels follow the identification text and colour map; the header's sizes were
    // bounded above, so offset and byte count fit a DWORD. Nothing is allocated for pixels
    // that the file does not hold.
    DWORD high = 0;
    const DWORD fileSize = GetFileSize(f, &high);
    if (fileSize == INVALID_FILE_SIZE && high == 0) return TgaResult::Unreadable;
    const uint64_t size = uint64_t(high) << 32 | fileSize;
    if (layout.pixelOffset > size || size - layout.pixelOffset < layout.pixelBytes)
        return TgaResult::Truncated;
    if (SetFilePointer(f, LONG(layout.pixelOffset), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER)
        return TgaResult::Truncated;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(layout.pixelBytes);
    } catch (const std::bad_alloc&) {
        return TgaResult::TooLarge;
    } catch (const std::length_error&) {
        return TgaResult::TooLarge;
    }
    // The size check in ParseTgaHeader keeps the count within a DWORD, so one call can ask for all
    // the pixels.
    if (!ReadFile(f, pixels.data(), DWORD(pixels.size()), &done, nullptr))
        return TgaResult::Unreadable;
    // A read can succeed and still deliver fewer bytes; decoding then would turn the zeros left by
    // resize into texels.
    if (done != pixels.size()) return TgaResult::Truncated;
    return DecodePixels(layout, pixels.data(), out);
}

} // namespace okr
