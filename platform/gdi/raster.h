// Turning figures into device pixels (AGG for filled areas and wide pens; our own exact
// line stepping for one-pixel pens) and putting colours into a surface through the binary
// raster operations. Coordinates here are device units; a filled area's corners are pixel
// corners, so a square from (0, 0) to (10, 10) covers pixels 0 to 9 as Windows fills it.
#pragma once

#include "platform/gdi/gdi_internal.h"

#include <cstdlib>
#include <vector>

namespace platform::gdi {

using Polygons = std::vector<std::vector<PathPoint>>;

// Pixels of polygons (ALTERNATE or WINDING), limited to `bounds` when given.
Region RasterisePolygons(const Polygons& polys, int fillMode, const RECT* bounds);
// Pixels of an ellipse inscribed in a box whose edges are pixel corners.
Region EllipseArea(const RECT& box, const RECT* bounds);
Region RoundRectArea(const RECT& box, int cornerWidth, int cornerHeight, const RECT* bounds);
// Pixels of polylines stroked with a wide pen (round joins and ends); points are pixel
// centres, i.e. pixel (x, y) is the point (x + 0.5, y + 0.5).
Region StrokeArea(const Polygons& lines, const std::vector<bool>& closed, double width,
                  const RECT* bounds);

// Anti-aliased variants paint straight away, blending each pixel by its coverage.
struct Ink;
void PaintPolygonsAA(Surface& s, const Region& clip, const Polygons& polys, int fillMode,
                     const Ink& ink, int rop2);
void PaintStrokeAA(Surface& s, const Region& clip, const Polygons& lines,
                   const std::vector<bool>& closed, double width, const Ink& ink, int rop2);

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the last point excluded as
// LineTo draws it: emit(x, y, i) for step i = 0 ... The minor coordinate is rounded half up.
// Only the steps that can fall within [0, width) x [0, height) are visited, so a line of any
// length costs no more than the pixels it can show.
template <class F> void LinePixels(int x0, int y0, int x1, int y1, int width, int height, F emit) {
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    bool xMajor = adx >= ady;
    int64_t n = xMajor ? adx : ady, m = xMajor ? ady : adx;
    int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    int sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
    int64_t aSize = xMajor ? width : height, bSize = xMajor ? height : width;
    // Steps where the major coordinate lies within [-1, aSize].
    auto range = [](int64_t start, int sign, int64_t lo, int64_t hi, int64_t& from, int64_t& to) {
        // start + sign * i within [lo, hi]
        if (sign > 0) {
            from = lo - start;
            to = hi - start;
        } else {
            from = start - hi;
            to = start - lo;
        }
    };
    int64_t from, to;
    range(a0, sa, -1, aSize, from, to);
    if (m > 0) {
        // The minor offset after i steps is about i * m / n; keep the steps whose offset can
        // be within [-1, bSize], with a step of margin for rounding.
        int64_t lo, hi;
        range(b0, sb, -1, bSize, lo, hi);
        int64_t iLo = lo <= 0 ? INT64_MIN / 4 : (lo - 1) * n / m - 1;
        int64_t iHi = hi < 0 ? -1 : (hi + 1) * n / m + 1;
        from = std::max(from, iLo);
        to = std::min(to, iHi);
    } else if (b0 < -1 || b0 > bSize) {
        return;
    }
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, n - 1);
    for (int64_t i = from; i <= to; ++i) {
        int64_t a = a0 + sa * i, b = b0 + sb * ((2 * i * m + n) / (2 * n));
        if (xMajor)
            emit(int(a), int(b), int(i));
        else
            emit(int(b), int(a), int(i));
    }
}

// The colour a brush or pen puts at a device pixel.
struct Ink {
    enum Kind { None, Solid, Hatch, Pattern } kind = None;
    COLORREF color = 0;
    int hatch = 0;
    COLORREF bk = 0xFFFFFF;
    bool opaque = true; // hatch background painted with bk
    const Surface* pattern = nullptr;
    COLORREF monoFore = 0; // mono patterns: 0 bits
    COLORREF monoBack = 0xFFFFFF;
    // The brush origin in surface pixels, wide enough for any origin a caller sets plus the
    // DC's place on its surface.
    struct Origin {
        int64_t x = 0, y = 0;
    } org;
    // false: leave the pixel alone (transparent hatch background, null brush)
    bool At(int x, int y, COLORREF& out) const;
};

// Where v falls in a pattern of `period` pixels laid from `origin`: (v - origin) mod period,
// in [0, period), for any origin.
inline int Phase(int v, int64_t origin, int period) {
    int64_t r = (int64_t(v) - origin) % period;
    return int(r < 0 ? r + period : r);
}

bool HatchBit(int hatch, int x, int y); // x, y relative to the brush origin
Ink SolidInk(COLORREF c);
// The ink of a brush object as the DC paints it (its text and background colours, its
// background mode and its brush origin).
Ink BrushInk(const Dc& dc, const GdiObject* brush);

// Binary raster operation over pen and destination colours (inline: it runs per pixel).
inline uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
    // rop2 - 1 is the truth table over (pen, destination), index pen * 2 + destination.
    unsigned code = unsigned(rop2 - 1) & 15;
    uint32_t r = 0;
    if (code & 1) r |= ~p & ~d;
    if (code & 2) r |= ~p & d;
    if (code & 4) r |= p & ~d;
    if (code & 8) r |= p & d;
    return r & 0xFFFFFF;
}

// Ternary raster operation (the truth-table byte) over pattern, source and destination.
inline uint32_t ApplyRop3(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(rop3 & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

// Paints every pixel of `area` (already clipped) with the ink through rop2.
void PaintRegion(Surface& s, const Region& area, const Ink& ink, int rop2);
// One pixel, if the clip holds it. Returns the colour written, or CLR_INVALID.
COLORREF PaintPixel(Surface& s, const Region& clip, int x, int y, COLORREF c, int rop2);

} // namespace platform::gdi
