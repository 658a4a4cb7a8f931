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

} // namespace

namespace orvex {

int BMP_ReadHeaders(HFILE file, BITMAPFILEHEADER* fh, BITMAPINFOHEADER* ih, DWORD* colors) {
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
    if (ih->biCompression != BI_RGB || !DepthOk(ih->biBitCount)) return kImageErrFormat;
    if (ih->biWidth <= 0 || ih->biHeight == 0 || ih->biHeight == INT32_MIN) return kImageErrFormat;
    const DWORD maxColors = ih->biBitCount <= 8 ? (1u << ih->biBitCount) : 256u;
    if (ih->biClrUsed > maxColors) return kImageErrFormat;
    const DWORD used =
        ih->biClrUsed ? ih->biClrUsed : (ih->biBitCount <= 8 ? (1u << ih->biBitCount) : 0u);

    const uint64_t rows = uint64_t(ih->biHeight < 0 ? -int64_t(ih->biHeight) : ih->biHeight);
    const uint64_t image = DibStride64(ih->biWidth, ih->biBitCount) * rows;
    if (image > 0x7FFFFFFFull) return kImageErrData;
    if (ih->biSizeImage == 0) ih->biSizeImage = DWORD(image);
    if (ih->biSizeImage < image) return kImageErrData;

    const uint64_t tableAt = 14 + uint64_t(headerSize);
    const uint64_t tableEnd = tableAt + 4ull * used;
    const uint64_t pixelsAt = fh->bfOffBits ? fh->bfOffBits : tableEnd;
    if (pixelsAt < tableEnd) return kImageErrData;
    if (tableEnd > fileBytes || pixelsAt + ih->biSizeImage > fileBytes) return kImageErrData;
    if (_llseek(file, LONG(start + tableAt), FILE_BEGIN) == HFILE_ERROR) return kImageErrData;
    *colors = used;
    return 0;
}

} // namespace orvex

using namespace orvex;

HGLOBAL BMP_Read(HFILE file, int* error) {
    int dummy = 0;
    int& err = error ? *error : dummy;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    DWORD colors = 0;
    LONG start = _llseek(file, 0, FILE_CURRENT);
    if ((err = BMP_ReadHeaders(file, &fh, &ih, &colors)) != 0) return 0;
    const bool topDown = ih.biHeight < 0;
    ih.biHeight = topDown ? -ih.biHeight : ih.biHeight;
    ih.biSize = 40;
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
    if (ok && fh.bfOffBits)
        ok = _llseek(file, LONG(start + fh.bfOffBits), FILE_BEGIN) != HFILE_ERROR;
    ok = ok && ReadAll(file, bits, ih.biSizeImage);
    if (ok && topDown) {
        const size_t stride = DibStride(ih.biWidth, ih.biBitCount);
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

int DFC1(const char* file1, const char* file2) {
    try {
        return StackFiles(file1, file2);
    } catch (const std::bad_alloc&) {
        return 0; // images larger than the memory we can get
    }
}
