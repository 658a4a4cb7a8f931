// A small 24-bit drawing surface for the drawing-layer tests: a DIB section selected into a
// memory DC, with direct access to its pixels (rows bottom-up, as in memory).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gditest {

// A new DIB section of that size and depth (no palette), its pixels' memory in *bits.
inline HBITMAP NewDibSection(int width, int height, int bitCount, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bitCount);
    return CreateDIBSection(0, &bi, DIB_RGB_COLORS, bits, 0, 0);
}

struct Canvas {
    int width = 0, height = 0;
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    uint8_t* bits = nullptr;
    int stride = 0;
    int bytes = 3; // per pixel

    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255), int bpp = 24) : width(w), height(h) {
        void* p = nullptr;
        bitmap = NewDibSection(w, h, bpp, &p);
        bits = static_cast<uint8_t*>(p);
        stride = int(DibStride(w, WORD(bpp)));
        bytes = bpp / 8;
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Pixel (x, y) with y counted from the top, read straight from memory (24 or 32 bits).
    COLORREF At(int x, int y) const {
        const uint8_t* p = bits + size_t(height - 1 - y) * stride + size_t(x) * bytes;
        return RGB(p[2], p[1], p[0]);
    }
    void Set(int x, int y, COLORREF c) {
        uint8_t* p = bits + size_t(height - 1 - y) * stride + size_t(x) * bytes;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    void Fill(COLORREF c) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, c);
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == c;
        return n;
    }
    // One text row per pixel row: '#' where the pixel has colour c, '.' elsewhere.
    std::string Picture(COLORREF c) const {
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                s += At(x, y) == c ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    std::string Row(int y, COLORREF c) const {
        std::string s;
        for (int x = 0; x < width; ++x)
            s += At(x, y) == c ? '#' : '.';
        return s;
    }
};

// Selects an object for the scope and deletes it afterwards.
struct Selected {
    HDC dc;
    HGDIOBJ obj, old;
    Selected(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
    ~Selected() {
        SelectObject(dc, old);
        DeleteObject(obj);
    }
};

// A region deleted at the end of the scope.
struct Rgn {
    HRGN h;
    explicit Rgn(HRGN r) : h(r) {}
    ~Rgn() { DeleteObject(h); }
    Rgn(const Rgn&) = delete;
    Rgn& operator=(const Rgn&) = delete;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

} // namespace gditest
