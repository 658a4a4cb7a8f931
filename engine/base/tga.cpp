/*
 * Turns a 24-bit DIB into an uncompressed TGA image in memory and saves it to a file. DIB_SaveTga
 * runs the whole path: DIB_ToTga builds the image in a locked global block, DIB_WriteTgaBlock
 * sends it through an ImageSaveFile, and the block is then freed whether or not the write worked.
 * A null block stands for bad arguments as well as lack of memory, so both end as kImageErrMemory.
 */
#include "engine/base/tga.h"

#include "engine/base/dib.h"
#include "engine/base/image_save.h"
#include "platform/kernel/heap.h"

#include <cstring>

using namespace orvex;

uint8_t* DIB_ToTga(const BITMAPINFOHEADER* info, const uint8_t* pixels, const uint8_t* alpha,
                   int bits, int* size) {
    if (size) *size = 0;
    if (!info || (bits != 8 && bits != 24 && bits != 32)) return nullptr;
    const int width = info->biWidth, height = info->biHeight;
    // The TGA header holds 16-bit sizes; source pixels are always 24-bit.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || info->biBitCount != 24)
        return nullptr;
    const int bpp = bits / 8;
    // Counted in 64 bits because the largest sizes overflow an int; 100 x 50 at 24 bits gives 18 +
    // 15000 = 15018 bytes.
    const uint64_t total = 18 + uint64_t(bpp) * uint64_t(width) * uint64_t(height);
    if (total > 0x7FFFFFFFull) return nullptr;
    if (!pixels) {
        BITMAPINFOHEADER copy = *info; // the offset rule fills in fields; the caller's stay
        pixels = reinterpret_cast<const uint8_t*>(info) + DIB_GetBitsOffset(&copy);
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(total));
    if (!block) return nullptr;
    auto* out = static_cast<uint8_t*>(GlobalLock(block));
    std::memset(out, 0, 18);
    out[2] = 2;             // uncompressed true colour, for every depth
    out[7] = uint8_t(bits); // colour-map entry size: the pixel depth, as the engine wrote it
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(bits);
    out[17] = bits == 32 ? 8 : 0; // eight alpha bits, origin bottom-left
    // Source and alpha rows are padded to four bytes, TGA rows are not: 5 pixels take 16 bytes in
    // the DIB and 15 in the output.
    const size_t stride = DibStride(width, 24);
    uint8_t* o = out + 18;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = pixels + stride * y;
        const uint8_t* a = alpha ? alpha + stride * y : nullptr;
        for (int x = 0; x < width; ++x, s += 3) {
            if (bpp == 1) {
                *o++ = s[0];
                continue;
            }
            *o++ = s[0];
            *o++ = s[1];
            *o++ = s[2];
            // The alpha image has three bytes per pixel too, hence x * 3. Without one, only exact
            // black (0, 0, 0) becomes transparent.
            if (bpp == 4) *o++ = a ? a[size_t(x) * 3] : ((s[0] | s[1] | s[2]) ? 255 : 0);
        }
    }
    if (size) *size = int(total);
    return out;
}

int DIB_WriteTgaBlock(const uint8_t* block, int size, const char* file) {
    if (!block || size < 0) return kImageErrMemory;
    ImageSaveFile out;
    if (!out.Create(file)) return kImageErrOpen;
    out.Write(block, size_t(size));
    return out.Commit() ? 0 : kImageErrWrite;
}

int DIB_SaveTga(const BITMAPINFOHEADER* info, const uint8_t* pixels, const uint8_t* alpha, int bits,
                const char* file) {
    int size = 0;
    uint8_t* block = DIB_ToTga(info, pixels, alpha, bits, &size);
    if (!block) return kImageErrMemory;
    int result = DIB_WriteTgaBlock(block, size, file);
    // The caller of DIB_ToTga holds only the locked address, so the handle is recovered from it
    // before unlocking and freeing.
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);
    return result;
}
