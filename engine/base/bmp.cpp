/*
 * Reads BMP files into packed DIBs in global memory, writes pixel rows out as BMP files and stacks
 * two files into one. The readers pass through BMP_ReadHeaders first, which checks sizes against
 * the file before anything is allocated from them and leaves the file at the colour table.
 * BMP_Read then loads the table and rows, turning top-down pictures over, or hands 5-6-5 rows to
 * Read565 for widening to 24 bits. Output goes through ImageSaveFile, whose Commit decides whether
 * a write succeeded.
 */
#include "engine/base/bmp.h"

#include "engine/base/dib.h"
#include "engine/base/image_save.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr WORD kBmpSignature = 0x4D42; // "BM"

// Reads exactly the bytes asked for, in pieces of at most 1 MiB because _lread takes a UINT count.
// An error or an early end of file gives false, with the buffer partly filled.
bool ReadAll(HFILE file, void* buffer, uint64_t bytes) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (bytes) {
        UINT chunk = UINT(bytes > 0x100000 ? 0x100000 : bytes);
        UINT done = _lread(file, p, chunk);
        if (done != chunk) return false;
        p += chunk;
        bytes -= chunk;
    }
    return true;
}

bool DepthOk(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The bit-field layouts that image editors write: 32-bit blue, green, red (and alpha) bytes,
// and 16-bit 5-5-5 (with or without its top bit as alpha) and 5-6-5. The 32-bit and 5-5-5
// layouts are those of uncompressed rows; 5-6-5 rows are widened on reading.
orvex::BmpPixels LayoutOfMasks(WORD bits, const DWORD masks[4]) {
    using orvex::BmpPixels;
    // The masks come in file order: red, green, blue, alpha. After a 40-byte header no alpha mask
    // is read, so it stays 0, which each accepted layout allows.
    const DWORD r = masks[0], g = masks[1], b = masks[2], a = masks[3];
    if (bits == 32 && r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF &&
        (a == 0 || a == 0xFF000000))
        return BmpPixels::Plain;
    if (bits == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F && (a == 0 || a == 0x8000))
        return BmpPixels::Plain;
    if (bits == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0) return BmpPixels::Rgb565;
    return BmpPixels::Unknown;
}

} // namespace

namespace orvex {

int BMP_ReadHeaders(HFILE file, BITMAPFILEHEADER* fh, BITMAPINFOHEADER* ih, DWORD* colors,
                    BmpPixels* pixels) {
    if (pixels) *pixels = BmpPixels::Plain;
    // The BMP may start anywhere in an open file, so its size is measured from the current
    // position, and the position is put back before reading.
    LONG start = _llseek(file, 0, FILE_CURRENT);
    LONG end = start == HFILE_ERROR ? HFILE_ERROR : _llseek(file, 0, FILE_END);
    if (start == HFILE_ERROR || end == HFILE_ERROR || _llseek(file, start, FILE_BEGIN) != start)
        return kImageErrFormat;
    const uint64_t fileBytes = uint64_t(end - start);

    if (!ReadAll(file, fh, sizeof(*fh)) || fh->bfType != kBmpSignature) return kImageErrFormat;
    if (!ReadAll(file, ih, sizeof(*ih))) return kImageErrFormat;
    // The 12-byte core header and unknown header sizes are refused; the larger 108- and
    // 124-byte headers begin with the same 40 bytes.
    const DWORD headerSize = ih->biSize;
    if (headerSize != 40 && headerSize != 108 && headerSize != 124) return kImageErrFormat;
    if (!DepthOk(ih->biBitCount)) return kImageErrFormat;
    // Bit-field masks follow a 40-byte header and are the next 16 bytes of the larger ones;
    // the colour table (optional at these depths) comes after them.
    uint64_t masksBytes = 0;
    BmpPixels layout = BmpPixels::Plain;
    if (ih->biCompression == BI_BITFIELDS) {
        if (ih->biBitCount != 16 && ih->biBitCount != 32) return kImageErrFormat;
        DWORD masks[4] = {0, 0, 0, 0};
        // A 40-byte header is followed by three masks outside it, which push the colour table back
        // by 12 bytes. In the larger headers the four masks are part of the header and are already
        // counted in headerSize.
        if (!ReadAll(file, masks, headerSize == 40 ? 12 : 16)) return kImageErrFormat;
        if (headerSize == 40) masksBytes = 12;
        layout = LayoutOfMasks(ih->biBitCount, masks);
        if (layout == BmpPixels::Unknown) return kImageErrFormat;
        ih->biCompression = BI_RGB; // the rows are now described by the plain header
    } else if (ih->biCompression != BI_RGB) {
        return kImageErrFormat;
    }
    // INT32_MIN is refused because its positive counterpart does not fit the 32-bit height that
    // BMP_Read stores.
    if (ih->biWidth <= 0 || ih->biHeight == 0 || ih->biHeight == INT32_MIN) return kImageErrFormat;
    const DWORD maxColors = ih->biBitCount <= 8 ? (1u << ih->biBitCount) : 256u;
    if (ih->biClrUsed > maxColors) return kImageErrFormat;
    // A zero count means the full table up to 8 bits, such as 256 entries at 8 bits, and no table
    // at greater depths.
    const DWORD used =
        ih->biClrUsed ? ih->biClrUsed : (ih->biBitCount <= 8 ? (1u << ih->biBitCount) : 0u);

    const uint64_t rows = uint64_t(ih->biHeight < 0 ? -int64_t(ih->biHeight) : ih->biHeight);
    // Worked out in 64 bits so that a huge width and height cannot wrap to a small size and pass
    // the checks. The limit keeps the size within a signed 32-bit value.
    const uint64_t image = DibStride64(ih->biWidth, ih->biBitCount) * rows;
    if (image > 0x7FFFFFFFull) return kImageErrData;
    if (ih->biSizeImage == 0) ih->biSizeImage = DWORD(image);
    if (ih->biSizeImage < image) return kImageErrData;

    // For an 8-bit picture with a 40-byte header and 256 colours, the table starts at 14 + 40 = 54
    // and ends at 54 + 1024 = 1078, the earliest place for the pixels.
    const uint64_t tableAt = 14 + uint64_t(headerSize) + masksBytes;
    const uint64_t tableEnd = tableAt + 4ull * used;
    const uint64_t pixelsAt = fh->bfOffBits ? fh->bfOffBits : tableEnd;
    if (pixelsAt < tableEnd) return kImageErrData;
    if (tableEnd > fileBytes || pixelsAt + ih->biSizeImage > fileBytes) return kImageErrData;
    // Skips what is left of a larger header, whose bytes after the first 40 (and the masks, if
    // read) have not been consumed.
    if (_llseek(file, LONG(start + tableAt), FILE_BEGIN) == HFILE_ERROR) return kImageErrData;
    *colors = used;
    if (pixels) *pixels = layout;
    return 0;
}

} // namespace orvex

using namespace orvex;

namespace {

// 5-6-5 pixel rows (stride16 bytes each, top-down when asked) widened into bottom-up 24-bit
// rows; the 5- and 6-bit values are spread over the whole 8-bit range.
void Widen565(const uint8_t* src, size_t stride16, uint8_t* dst, size_t stride24, int width,
              int rows, bool topDown) {
    for (int y = 0; y < rows; ++y) {
        // The output is bottom-up, so a top-down source is read from its last row backwards.
        const uint8_t* in = src + stride16 * size_t(topDown ? rows - 1 - y : y);
        uint8_t* out = dst + stride24 * size_t(y);
        for (int x = 0; x < width; ++x) {
            const unsigned v = unsigned(in[2 * x]) | unsigned(in[2 * x + 1]) << 8;
            const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            // Repeating the top bits below keeps both ends of the range exact: 5-bit 31 becomes
            // 248 | 7 = 255 and 0 stays 0; 6-bit 32 becomes 128 | 2 = 130. The bytes are stored
            // blue, green, red.
            out[3 * x] = uint8_t(b << 3 | b >> 2);
            out[3 * x + 1] = uint8_t(g << 2 | g >> 4);
            out[3 * x + 2] = uint8_t(r << 3 | r >> 2);
        }
        // Clears the row's padding, which would otherwise hold whatever the new block contained. A
        // width of 5 uses 15 of 16 bytes, leaving one to clear.
        std::memset(out + 3 * size_t(width), 0, stride24 - 3 * size_t(width));
    }
}

// The 5-6-5 branch of BMP_Read: the file stands at the colour table, which 24-bit rows do
// not need.
HGLOBAL Read565(HFILE file, LONG start, const BITMAPFILEHEADER& fh, BITMAPINFOHEADER ih,
                DWORD colors, bool topDown, int& err) {
    // The height is already positive here. The size is checked again because 24-bit rows take more
    // room than the 16-bit ones that BMP_ReadHeaders measured.
    const size_t stride16 = DibStride(ih.biWidth, 16);
    const uint64_t stride24 = DibStride64(ih.biWidth, 24);
    const uint64_t image = stride24 * uint64_t(ih.biHeight);
    if (image > 0x7FFFFFFFull) {
        err = kImageErrData;
        return 0;
    }
    // An offset in the file header counts from the start of the BMP; without one the pixels follow
    // the colour table, where the file now stands.
    const LONG pixelsAt =
        fh.bfOffBits ? LONG(start + fh.bfOffBits) : _llseek(file, LONG(4 * colors), FILE_CURRENT);
    std::vector<uint8_t> rows;
    try {
        rows.resize(stride16 * size_t(ih.biHeight));
    } catch (const std::bad_alloc&) {
        err = kImageErrMemory;
        return 0;
    }
    if (pixelsAt == HFILE_ERROR || _llseek(file, pixelsAt, FILE_BEGIN) == HFILE_ERROR ||
        !ReadAll(file, rows.data(), rows.size())) {
        err = kImageErrData;
        return 0;
    }
    // The header must describe the widened rows before it is copied into the block. The colour
    // table is dropped, so the pixels begin right after the 40 bytes.
    ih.biBitCount = 24;
    ih.biClrUsed = 0;
    ih.biSizeImage = DWORD(image);
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(40 + image));
    if (!dib) {
        err = kImageErrMemory;
        return 0;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(dib));
    std::memcpy(p, &ih, 40);
    Widen565(rows.data(), stride16, p + 40, size_t(stride24), ih.biWidth, ih.biHeight, topDown);
    GlobalUnlock(dib);
    err = 0;
    return dib;
}

} // namespace

HGLOBAL BMP_Read(HFILE file, int* error) {
    int dummy = 0;
    int& err = error ? *error : dummy;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    DWORD colors = 0;
    BmpPixels layout = BmpPixels::Plain;
    // Remembered before the headers are read, since bfOffBits counts from here and not from the
    // start of the file.
    LONG start = _llseek(file, 0, FILE_CURRENT);
    if ((err = BMP_ReadHeaders(file, &fh, &ih, &colors, &layout)) != 0) return 0;
    const bool topDown = ih.biHeight < 0;
    ih.biHeight = topDown ? -ih.biHeight : ih.biHeight;
    // Only the first 40 bytes of the header are kept, so a 108- or 124-byte size would make users
    // of the DIB look for the colours in the wrong place.
    ih.biSize = 40;
    if (layout == BmpPixels::Rgb565) return Read565(file, start, fh, ih, colors, topDown, err);
    // Stores the real count, so an 8-bit file that left it 0 now says 256 and matches the table in
    // the block.
    ih.biClrUsed = colors;
    const uint64_t bytes = 40 + 4ull * colors + ih.biSizeImage;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes));
    if (!dib) {
        err = kImageErrMemory;
        return 0;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(dib));
    std::memcpy(p, &ih, 40);
    uint8_t* bits = p + 40 + 4 * colors;
    bool ok = ReadAll(file, p + 40, 4ull * colors);
    // With no offset given, the rows follow the table just read and no seek is needed.
    if (ok && fh.bfOffBits)
        ok = _llseek(file, LONG(start + fh.bfOffBits), FILE_BEGIN) != HFILE_ERROR;
    ok = ok && ReadAll(file, bits, ih.biSizeImage);
    if (ok && topDown) {
        const size_t stride = DibStride(ih.biWidth, ih.biBitCount);
        // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3 change
        // places, and row 2 stays.
        for (int a = 0, b = ih.biHeight - 1; a < b; ++a, --b)
            std::swap_ranges(bits + stride * a, bits + stride * (a + 1), bits + stride * b);
    }
    GlobalUnlock(dib);
    if (!ok) {
        GlobalFree(dib);
        err = kImageErrData;
        return 0;
    }
    err = 0;
    return dib;
}

// The bits must hold stride x height bytes, which cannot be checked here. A 24-bit picture of 100
// x 10 has 300-byte rows, so 3000 bytes of pixels and a file of 3054. One-bit pictures add 8 bytes
// of colour table, so their pixels start at 62.
int DI6(const void* bits, int width, int height, int bitCount, const char* file) {
    if (!bits) return kImageErrMemory;
    if (width <= 0 || height <= 0 ||
        (bitCount != 1 && bitCount != 16 && bitCount != 24 && bitCount != 32))
        return kImageErrFormat;
    const uint64_t image = DibStride64(width, bitCount) * uint64_t(height);
    if (image > 0x7FFFFFFFull) return kImageErrFormat;
    const DWORD extra = bitCount == 1 ? 8 : 0;
    BITMAPFILEHEADER fh{kBmpSignature, DWORD(image) + 54 + extra, 0, 0, 54 + extra};
    BITMAPINFOHEADER ih{};
    ih.biSize = 40;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = WORD(bitCount);
    ih.biCompression = BI_RGB;
    ih.biSizeImage = DWORD(image);
    ImageSaveFile out;
    if (!out.Create(file)) return kImageErrOpen;
    static const uint8_t kMonoTable[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    out.Write(&fh, sizeof fh);
    out.Write(&ih, sizeof ih);
    if (bitCount == 1) out.Write(kMonoTable, sizeof kMonoTable);
    out.Write(bits, size_t(image));
    return out.Commit() ? 0 : kImageErrWrite;
}

namespace {

// One side of DFC1: a bottom-up BMP with the plain 54-byte header and its pixel rows.
struct StackPart {
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    std::vector<uint8_t> pixels;
};

bool ReadStackPart(const char* name, int mode, StackPart& part) {
    HFILE f = name ? _lopen(name, mode) : HFILE_ERROR;
    if (f == HFILE_ERROR) return false;
    DWORD colors = 0;
    // The offset of 54 also keeps bit-field files out, since their three masks would push the
    // pixels to at least 66. Top-down files are refused because the rows are later joined without
    // being turned over.
    bool ok = BMP_ReadHeaders(f, &part.fh, &part.ih, &colors) == 0 && part.ih.biSize == 40 &&
              part.fh.bfOffBits == 54 && colors == 0 && part.ih.biHeight > 0;
    if (ok) {
        // A picture larger than the memory we can get fails here, with the file closed below.
        try {
            part.pixels.resize(size_t(DibStride(part.ih.biWidth, part.ih.biBitCount)) *
                               size_t(part.ih.biHeight));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        ok = ok && _llseek(f, 54, FILE_BEGIN) == 54 &&
             ReadAll(f, part.pixels.data(), part.pixels.size());
    }
    _lclose(f);
    return ok;
}

// Both pictures are wholly in memory and both files closed before file 1 is written again. Rows
// run bottom-up, so those appended from file 2 land on top. Two 24-bit pictures of width 10 with
// heights 100 and 50 give 150 rows of 32 bytes, 4800 in all, and a file of 4854.
int StackFiles(const char* file1, const char* file2) {
    StackPart a, b;
    // File 1 must be writable: it is the one that changes.
    if (!ReadStackPart(file1, OF_READWRITE | OF_SHARE_DENY_WRITE, a)) return 0;
    if (!ReadStackPart(file2, OF_READ | OF_SHARE_DENY_WRITE, b)) return 0;
    if (a.ih.biWidth != b.ih.biWidth || a.ih.biBitCount != b.ih.biBitCount) return 0;
    const int64_t height = int64_t(a.ih.biHeight) + b.ih.biHeight;
    const uint64_t image = uint64_t(a.pixels.size()) + b.pixels.size();
    if (height > INT32_MAX || image + 54 > 0x7FFFFFFFull) return 0;
    a.ih.biHeight = int32_t(height);
    a.ih.biSizeImage = DWORD(image);
    a.fh.bfSize = DWORD(image + 54);
    ImageSaveFile out;
    if (!out.Create(file1)) return 0;
    out.Write(&a.fh, sizeof a.fh);
    out.Write(&a.ih, sizeof a.ih);
    out.Write(a.pixels.data(), a.pixels.size());
    out.Write(b.pixels.data(), b.pixels.size());
    return out.Commit() ? 1 : 0;
}

} // namespace

// Stops an out-of-memory exception from leaving the exported C call.
int DFC1(const char* file1, const char* file2) {
    try {
        return StackFiles(file1, file2);
    } catch (const std::bad_alloc&) {
        return 0; // images larger than the memory we can get
    }
}
