// Packed DIBs: a BITMAPINFOHEADER, its colour table and the pixel rows (bottom-up, padded to
// 4 bytes) in one movable global block passed around by its handle; their loading and saving
// by file kind, drawing, reduction, tiling and colour filters, and the off-screen surfaces
// the engine draws them through.
//
// Every operation checks the block it is given (size, header, colour count, pixel bytes)
// before touching pixels: a bad handle or a damaged header makes it fail, never read past
// the block.
#pragma once

#include "engine/base/api.h"
#include "engine/base/msg.h"
#include "platform/gdi/gdi_types.h"

#include <cstdint>

namespace orvex {

// The engine error codes that image files give.
constexpr int kImageErrFormat = ERR_FORMAT; // not an image of a kind we read
constexpr int kImageErrData = ERR_DATA;     // sizes or counts that the file does not hold
constexpr int kImageErrMemory = ERR_MEMORY; // no image, or no memory for it
constexpr int kImageErrOpen = ERR_OPEN;     // the file cannot be created or opened
constexpr int kImageErrWrite = ERR_WRITE;   // incomplete write, or the JPEG writer failed

// The file kind chosen by the text after the last '.' of a name, without regard to case:
// "jpg" JPEG, "tga" TGA, anything else (and no '.') BMP.
enum class ImageKind { Bmp, Jpeg, Tga };
ImageKind ImageKindOfName(const char* name);
// The extension text (after the last '.'), empty when the name has none.
const char* ImageExtension(const char* name);

// A locked packed DIB whose header, colour table and pixel rows were checked against the
// block; ok() false when the handle or the header is bad. Unlocks when it goes.
class DibLock {
  public:
    explicit DibLock(HGLOBAL dib);
    ~DibLock();
    DibLock(const DibLock&) = delete;
    DibLock& operator=(const DibLock&) = delete;

    bool ok() const { return header_ != nullptr; }
    BITMAPINFOHEADER* header() const { return header_; }
    uint8_t* bits() const { return bits_; }
    int width() const { return header_->biWidth; }
    int height() const { return header_->biHeight; }
    int bitCount() const { return header_->biBitCount; }
    DWORD stride() const { return stride_; }
    uint8_t* row(int fromBottom) const { return bits_ + size_t(fromBottom) * stride_; }

  private:
    HGLOBAL dib_ = 0;
    BITMAPINFOHEADER* header_ = nullptr;
    uint8_t* bits_ = nullptr;
    DWORD stride_ = 0;
};

// Row bytes computed in 64 bits: sizes read from files must not wrap.
inline uint64_t DibStride64(int64_t width, int bitCount) {
    return ((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4;
}

// Checks a header for a packed DIB of blockBytes bytes (40-byte header, bottom-up,
// uncompressed, 1/4/8/16/24/32 bits, colours and pixels inside the block); fills in the
// colour count and image size as DIB_GetBitsOffset does. False when anything is out of range.
bool DibHeaderFits(BITMAPINFOHEADER* header, uint64_t blockBytes);

// Draws rows (24-bit header without colour table, or with its table after it) as DI4 does:
// unscaled through SetDIBitsToDevice in MM_TEXT at the same size, else stretched.
void DrawDibBits(HDC hdc, const RECT* target, const BITMAPINFOHEADER* header, const void* bits,
                 const RECT* source);

} // namespace orvex

// Offset of the pixels from the header: biSize + 4 x colours; writes the colour count used
// into biClrUsed and stride x height into biSizeImage when they are 0.
DWORD DIB_GetBitsOffset(BITMAPINFOHEADER* header);
// Bits offset + stride x height.
DWORD DIB_GetSize(BITMAPINFOHEADER* header);
// A new 24-bit DIB, pixels not initialised; 0 when memory runs out or a size is not positive.
HGLOBAL DIB_New24(int width, int height);
// The 24-bit pixel (x, y) as a COLORREF, rows from the bottom (from the top when fromTop);
// CLR_INVALID (-1) outside the image or for a bad DIB.
COLORREF DIB_GetPixel(HGLOBAL dib, int x, int y, int fromTop);
// A new 24-bit DIB whose pixel (j, i) is source pixel ((x + j) mod w, (y + i) mod h).
HGLOBAL DIB_MakeTiled(HGLOBAL dib, int x, int y, int width, int height);
// Masks of a 24-bit DIB, same header and size: white where x + y is even / where the
// image is black, black elsewhere. 0 on failure.
HGLOBAL DIB_MakeCheckerMask(HGLOBAL dib);
HGLOBAL DIB_MakeBlackMask(HGLOBAL dib);
// Converts an image file through the outside image library; 0 when it is absent or fails.
int DIB_ConvertImageFile(const char* source, const char* destination);

ORVEX_EXPORT void DI1(HGLOBAL dib);
ORVEX_EXPORT HGLOBAL DI2(const char* file, int16_t* width, int16_t* height);
ORVEX_EXPORT int DI7(const char* file, int32_t* size);
ORVEX_EXPORT int DI3(HGLOBAL dib, const char* file);
ORVEX_EXPORT void DIB_GetDim(HGLOBAL dib, int* width, int* height);
ORVEX_EXPORT void DI4(HDC hdc, const RECT* target, HGLOBAL dib, const RECT* source);
ORVEX_EXPORT void DMP1(HDC hdc, const RECT* target, HGLOBAL dib, int checker);
ORVEX_EXPORT HGLOBAL DI5(HBITMAP bitmap);
ORVEX_EXPORT HGLOBAL DI52(HGLOBAL dib, int factor);
ORVEX_EXPORT int DD1(HDC hdc, int width, int height, HDC* outDc, HBITMAP* outBitmap,
                     HGDIOBJ* outOld, COLORREF color);
ORVEX_EXPORT void DD2(HDC memDc, HGDIOBJ old);
ORVEX_EXPORT void DD3(HDC hdc, const RECT* target, HBITMAP bitmap, int factor);
ORVEX_EXPORT HBITMAP DD4(HDC hdc, int x, int y, int width, int height);
ORVEX_EXPORT void DD5(HDC hdc, HBITMAP bitmap, int x, int y, int width, int height);
ORVEX_EXPORT HGLOBAL DS1(HGLOBAL dib, int value, int flags);
ORVEX_EXPORT HGLOBAL DS2(HGLOBAL dib, int desaturate, int lighten);
ORVEX_EXPORT HGLOBAL DS21(HGLOBAL dib, int brightness, float contrast, float offset,
                          const COLORREF* tint);
ORVEX_EXPORT int DS3(HGLOBAL dib);
ORVEX_EXPORT double DBFAI1(const char* file, float contrast, int tint);
ORVEX_EXPORT HGLOBAL DSD1(HGLOBAL dib, int width, int height, int stretch);
ORVEX_EXPORT HGLOBAL DST1(HGLOBAL dib, int mode);
