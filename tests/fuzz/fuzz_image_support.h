// Image targets' shared part: a small 24-bit canvas to draw into, and every operation the
// engine applies to a packed DIB it has loaded.
#pragma once

#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "platform/gdi/gdi.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

struct Canvas {
    HBITMAP section = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    Canvas(int w, int h) {
        section = DIBSECTION_Create(w, h);
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, section);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DIBSECTION_Destroy(section);
    }
};

// Sizes, pixels, drawing, reduction, tiling and filters of a loaded DIB; frees it.
inline void UseDib(HGLOBAL dib) {
    int w = 0, h = 0;
    DIB_GetDim(dib, &w, &h);
    DIB_GetPixel(dib, 0, 0, 0);
    DIB_GetPixel(dib, w - 1, h - 1, 1);
    {
        Canvas canvas(16, 16);
        RECT target{0, 0, 16, 16};
        DI4(canvas.dc, &target, dib, nullptr);
        RECT source{0, 0, w / 2 + 1, h / 2 + 1};
        DI4(canvas.dc, nullptr, dib, &source);
        DMP1(canvas.dc, &target, dib, 1);
    }
    DS3(dib);
    if (HGLOBAL half = DI52(dib, 2)) GlobalFree(half);
    if (HGLOBAL tiled = DIB_MakeTiled(dib, 1, 1, 8, 8)) GlobalFree(tiled);
    if (HGLOBAL mask = DIB_MakeCheckerMask(dib)) GlobalFree(mask);
    if (HGLOBAL mask = DIB_MakeBlackMask(dib)) GlobalFree(mask);
    dib = DS1(dib, 40, 3);
    dib = DS2(dib, 1, 1);
    // Large pictures are only filtered, as the views do; the tiling doubles each side.
    if (int64_t(w) * h <= 256 * 256) dib = DST1(dib, 1 + (w + h) % 3);
    GlobalFree(dib);
}

} // namespace fuzz
