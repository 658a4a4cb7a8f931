// The engine's image-file class over a codec (DIBFILE) and its JPEG subclass, with the JPEG
// entry points. The codec is the IJG library, bound to the platform's file handles, with an
// error handler that makes the call fail instead of ending the process.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstdint>

// One image read or written in one operation, on the caller's stack. A packed DIB that a
// read leaves in it passes to the caller (TakeDib); the destructor never frees it.
class DIBFILE {
  public:
    DIBFILE() = default;
    DIBFILE(const DIBFILE&) = delete;
    DIBFILE& operator=(const DIBFILE&) = delete;

    // Table slots, in their order.
    virtual int ReadFromHandle(HFILE file);
    virtual int LoadFromFile(const char* name);
    virtual int WriteToHandle(HFILE file);
    virtual int SaveToFile(const char* name);
    virtual int Free();
    virtual int PrepareHeader();
    virtual int BeforeWrite();
    virtual int AfterWrite();
    virtual int WritePixels(HFILE file);
    virtual int ReadPixels(HFILE file);
    virtual ~DIBFILE();

    // The held packed DIB, unlocked and given to the caller (0 when none).
    HGLOBAL TakeDib();

    int bitCount = 0;
    int otherBitCount = 0;
    int planes = 1;
    int reserved0 = 0;
    int stride = 0;
    int width = 0;
    int height = 0;
    uint16_t colorCount = 0;
    uint16_t paletteSize = 0;
    HPALETTE palette = 0;
    HFILE file = 0;
    uint8_t* pixels = nullptr;
    BITMAPINFOHEADER* header = nullptr; // of the held packed DIB, locked
    RGBQUAD* colors = nullptr;
    int bitCountsDiffer = 0;
    int reserved[4] = {0, 0, 0, 0};
    uint32_t pixelBytes = 0;
    HGLOBAL block = 0; // the held DIB when this object allocated it (else the caller owns it)
};

class JPEGFILE : public DIBFILE {
  public:
    JPEGFILE();
    int WritePixels(HFILE file) override;
    int ReadPixels(HFILE file) override;
    ~JPEGFILE() override;

    int wantPalette = 0;
    int reserved1 = 0;
    int quality = 75;
    int reserved2[3] = {0, 0, 0};
};

// The largest JPEG picture side that is decoded: the views show nothing larger, and a damaged
// header could otherwise ask for gigabytes that a few bytes of file then fill.
constexpr int kJpegMaxSide = 16384;

// A packed 24-bit DIB from a JPEG file; 0 on failure, and for pictures wider or higher than
// kJpegMaxSide (refused from the header, before any decoding).
HGLOBAL DIB_LoadJpeg(const char* file);
// Writes a 24-bit DIB / a 24-bit DIB section as a JPEG file; 1 or 0.
int DIB_SaveJpeg(HGLOBAL dib, const char* file);
int DIBSECTION_SaveJpeg(const char* file, HBITMAP section);
// Reads only the header: 1 with the size, or 0.
int JPEG_GetSize(const char* file, int* width, int* height);
