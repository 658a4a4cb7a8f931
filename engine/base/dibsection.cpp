/*
 * Makes 24-bit off-screen bitmaps whose pixels can be reached in memory, and turns them into
 * packed DIBs, files, masks and screen drawing. Creation goes through one helper that fills a
 * header and calls CreateDIBSection; reading an existing handle starts with a check that it is a
 * DIB section with pixels. Loading and reduction pass through a packed DIB, which is copied into a
 * new section and then freed. Saving picks its writer from the file name. Nothing is remembered
 * between calls, and a returned section belongs to the caller, who destroys it.
 */
#include "engine/base/dibsection.h"

#include "engine/base/bmp.h"
#include "engine/base/dib.h"
#include "engine/base/gdip.h"
#include "engine/base/imagefile.h"
#include "engine/base/tga.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <cstring>

using namespace orvex;

namespace {

// Any DIB section: header and pixels, bottom-up rows.
bool SectionInfo(HBITMAP section, DIBSECTION* ds) {
    if (!section || GetObjectType(section) != OBJ_BITMAP) return false;
    // GetObject fills the whole DIBSECTION only for a DIB section; an ordinary bitmap yields just
    // the smaller BITMAP part and is refused here.
    if (GetObject(section, sizeof(DIBSECTION), ds) != int(sizeof(DIBSECTION))) return false;
    return ds->dsBm.bmBits && ds->dsBmih.biWidth > 0 && ds->dsBmih.biHeight > 0;
}

HBITMAP NewSection(int width, int height, WORD bitCount, const RGBQUAD* table, int colors,
                   void** bits) {
    if (width <= 0 || height <= 0) return 0;
    // CreateDIBSection expects the colour table straight after the header, so both sit in one
    // block. Two entries are enough for the 1-bit mask, the one caller that passes a table.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = width;
    info.h.biHeight = height;
    info.h.biPlanes = 1;
    info.h.biBitCount = bitCount;
    info.h.biCompression = BI_RGB;
    for (int i = 0; i < colors && i < 2; ++i)
        info.colors[i] = table[i];
    if (colors) info.h.biClrUsed = DWORD(colors);
    HDC screen = GetDC(0);
    void* p = nullptr;
    HBITMAP section =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, 0, 0);
    ReleaseDC(0, screen);
    if (bits) *bits = section ? p : nullptr;
    return section;
}

// A section holding a copy of a 24-bit packed DIB.
HBITMAP SectionFromDib(const DibLock& d) {
    void* bits = nullptr;
    HBITMAP section = NewSection(d.width(), d.height(), 24, nullptr, 0, &bits);
    // One copy does for all rows because both sides are bottom-up and padded to 4 bytes: 5 pixels
    // take 15 bytes, padded to 16, in each.
    if (section) std::memcpy(bits, d.bits(), size_t(d.stride()) * size_t(d.height()));
    return section;
}

} // namespace

namespace orvex {

bool DibSectionInfo(HBITMAP section, DIBSECTION* out) {
    return SectionInfo(section, out) && out->dsBmih.biBitCount == 24;
}

} // namespace orvex

HBITMAP DIBSECTION_Create(int width, int height) {
    return NewSection(width, height, 24, nullptr, 0, nullptr);
}

HBITMAP DIBSECTION_FromWindow(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) return 0;
    const int width = r.right - r.left, height = r.bottom - r.top;
    HBITMAP section = DIBSECTION_Create(width, height);
    if (!section) return 0;
    HDC screen = GetDC(0);
    HDC mem = screen ? CreateCompatibleDC(screen) : 0;
    if (!mem) {
        if (screen) ReleaseDC(0, screen);
        DeleteObject(section);
        return 0;
    }
    HGDIOBJ old = SelectObject(mem, section);
    // The source is the screen DC at the window's screen position, so whatever covers the window
    // there is copied too.
    BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // The old bitmap goes back before the DC is deleted, so that the section handed to the caller
    // is no longer selected anywhere.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    return section;
}

void DIBSECTION_Destroy(HBITMAP section) {
    if (section) DeleteObject(section);
}

HBITMAP DIBSECTION_Load(const char* file) {
    HGLOBAL dib = DI2(file, nullptr, nullptr);
    if (!dib) return 0;
    HBITMAP section = 0;
    {
        // Only a 24-bit image has the section's row layout; the copy is the section's size.
        DibLock d(dib);
        if (d.ok() && d.bitCount() == 24) section = SectionFromDib(d);
    }
    // The inner block has ended by now, so the lock is released before the DIB is freed.
    GlobalFree(dib);
    return section;
}

HGLOBAL DIBSECTION_ToDib(HBITMAP section) {
    DIBSECTION ds{};
    if (!DibSectionInfo(section, &ds)) return 0;
    HGLOBAL dib = DIB_New24(ds.dsBmih.biWidth, ds.dsBmih.biHeight);
    if (!dib) return 0;
    DibLock d(dib);
    std::memcpy(d.bits(), ds.dsBm.bmBits, size_t(d.stride()) * size_t(d.height()));
    return dib;
}

// Works through two temporary packed DIBs because DI52 takes and returns that form; the given
// section is not changed.
HBITMAP DIBSECTION_UnderSample(HBITMAP section, int factor) {
    if (!section) return 0;
    HGLOBAL full = DIBSECTION_ToDib(section);
    if (!full) return 0;
    HGLOBAL small = DI52(full, factor);
    GlobalFree(full);
    if (!small) return 0;
    HBITMAP out = 0;
    {
        DibLock d(small);
        if (d.ok()) out = SectionFromDib(d);
    }
    GlobalFree(small);
    return out;
}

void DIBSECTION_Paint(HBITMAP section, HDC hdc, const RECT* target, const RECT* source) {
    DIBSECTION ds{};
    if (!SectionInfo(section, &ds) || ds.dsBmih.biBitCount < 16) return;
    // What follows dsBmih inside a DIBSECTION is bit masks, not colours. A count of 0 keeps the
    // drawing code from expecting a table there.
    ds.dsBmih.biClrUsed = 0;
    DrawDibBits(hdc, target, &ds.dsBmih, ds.dsBm.bmBits, source);
}

int DIBSECTION_Save(HBITMAP section, int transparent, COLORREF transparentColor, int quality,
                    const char* file) {
    DIBSECTION ds{};
    if (!file) return kImageErrOpen;
    if (!DibSectionInfo(section, &ds)) {
        // A two-colour mask (the selection overlay) has no other writer than our BMP one.
        if (!SectionInfo(section, &ds) || ds.dsBmih.biBitCount != 1) return kImageErrMemory;
        if (ImageKindOfName(file) != ImageKind::Bmp) return kImageErrFormat;
        return DI6(ds.dsBm.bmBits, ds.dsBmih.biWidth, ds.dsBmih.biHeight, 1, file);
    }
    const ImageKind kind = ImageKindOfName(file);
    if (kind == ImageKind::Tga)
        return DIB_SaveTga(&ds.dsBmih, static_cast<const uint8_t*>(ds.dsBm.bmBits), nullptr, 24,
                           file);
    // A file name without '.' is always a BMP file of our own.
    const char* base = file;
    // Only a '.' after the last slash counts: for "out.d\pic" the base is "pic", so the outside
    // library is not tried.
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    // The transparent colour and the quality are passed to this library only; when it gives 0, one
    // of the writers below saves the section without them.
    if (std::strchr(base, '.') &&
        GDIP_SaveBitmapInFile(section, transparent, transparentColor, quality, file))
        return 0;
    if (kind == ImageKind::Jpeg) return DIBSECTION_SaveJpeg(file, section) ? 0 : kImageErrWrite;
    return DI6(ds.dsBm.bmBits, ds.dsBmih.biWidth, ds.dsBmih.biHeight, ds.dsBmih.biBitCount, file);
}

// The format still follows the extension of the file, whatever the function name says. A factor
// below 2 saves the section itself, a larger one a reduced copy that is destroyed afterwards.
int DIBSECTION_SaveInBmpFile(HBITMAP section, int transparent, COLORREF transparentColor,
                             int quality, const char* file, int factor) {
    if (factor < 2) return DIBSECTION_Save(section, transparent, transparentColor, quality, file);
    HBITMAP small = DIBSECTION_UnderSample(section, factor);
    if (!small) return kImageErrMemory;
    int result = DIBSECTION_Save(small, transparent, transparentColor, quality, file);
    DIBSECTION_Destroy(small);
    return result;
}

HBITMAP DIBSECTION_CreateMask(HBITMAP section, int invert) {
    DIBSECTION ds{};
    if (!SectionInfo(section, &ds)) return 0;
    const int bpp = ds.dsBmih.biBitCount / 8;
    if (bpp != 3 && bpp != 4) return 0;
    static const RGBQUAD kTable[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const int w = ds.dsBmih.biWidth, h = ds.dsBmih.biHeight;
    void* bits = nullptr;
    HBITMAP mask = NewSection(w, h, 1, kTable, 2, &bits);
    if (!mask) return 0;
    const size_t srcStride = size_t(ds.dsBm.bmWidthBytes), dstStride = DibStride(w, 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = static_cast<const uint8_t*>(ds.dsBm.bmBits) + srcStride * y;
        uint8_t* d = static_cast<uint8_t*>(bits) + dstStride * y;
        // The loop below only sets bits, so the row, its padding included, must start at zero.
        std::memset(d, 0, dstStride);
        for (int x = 0; x < w; ++x, s += bpp) {
            bool black = !(s[0] | s[1] | s[2]);
            // Without invert the non-black pixels get a bit, with it the black ones. The leftmost
            // pixel is the high bit: x = 10 gives byte 1 and 0x80 >> 2 = 0x20.
            if (black == bool(invert)) d[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    return mask;
}

HBITMAP DIBSECTION_To24(HBITMAP section) {
    DIBSECTION ds{};
    if (!SectionInfo(section, &ds) || ds.dsBmih.biBitCount != 32) return 0;
    const int w = ds.dsBmih.biWidth, h = ds.dsBmih.biHeight;
    void* bits = nullptr;
    HBITMAP out = NewSection(w, h, 24, nullptr, 0, &bits);
    if (!out) return 0;
    // The two row sizes differ by more than the dropped byte: 5 pixels take 20 bytes in the
    // source, but 15 padded to 16 in the result.
    const size_t srcStride = size_t(ds.dsBm.bmWidthBytes), dstStride = DibStride(w, 24);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = static_cast<const uint8_t*>(ds.dsBm.bmBits) + srcStride * y;
        uint8_t* d = static_cast<uint8_t*>(bits) + dstStride * y;
        for (int x = 0; x < w; ++x, s += 4, d += 3)
            std::memcpy(d, s, 3);
    }
    return out;
}
