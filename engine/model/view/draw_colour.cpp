// The colour helpers of the entry drawing and the three-pass transparent fill that stands in
// for the stipple where raster tricks do not reach a real surface (metafiles, printers).
#include "engine/geometry/point2d.h"
#include "engine/model/view/draw_colour.h"
#include "engine/model/view/drawentries.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Channels {
    int r, g, b;
};

Channels Split(COLORREF c) {
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Channels outside 0..255 would spill into their neighbours in a COLORREF.
COLORREF Join(int r, int g, int b) {
    return RGB(BYTE(std::clamp(r, 0, 255)), BYTE(std::clamp(g, 0, 255)),
               BYTE(std::clamp(b, 0, 255)));
}

// Callers hand in colours that lie in packed pen and brush records: read and write them byte
// by byte.
COLORREF Load(const COLORREF* colour) {
    COLORREF v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(colour), sizeof v);
    return v;
}
void Store(COLORREF* colour, COLORREF v) {
    std::memcpy(reinterpret_cast<uint8_t*>(colour), &v, sizeof v);
}

} // namespace

void COLOR_DesaturateLighten(COLORREF* colour, int grey, int light) {
    if (!colour) return;
    Channels c = Split(Load(colour));
    if (grey != 0) {
        const int m = (c.r + c.g + c.b) / 3;
        c.r += grey * (m - c.r) / 100;
        c.g += grey * (m - c.g) / 100;
        c.b += grey * (m - c.b) / 100;
    }
    if (light != 0) {
        c.r += light * (255 - c.r) / 100;
        c.g += light * (255 - c.g) / 100;
        c.b += light * (255 - c.b) / 100;
    }
    Store(colour, Join(c.r, c.g, c.b));
}

void COLOR_Brighten(COLORREF* colour, int percent) {
    if (!colour) return;
    const Channels c = Split(Load(colour));
    Store(colour,
          Join(c.r + c.r * percent / 100, c.g + c.g * percent / 100, c.b + c.b * percent / 100));
}

void COLOR_Darken(COLORREF* colour, int percent) {
    if (!colour) return;
    const Channels c = Split(Load(colour));
    Store(colour,
          Join(c.r - c.r * percent / 100, c.g - c.g * percent / 100, c.b - c.b * percent / 100));
}

void COLOR_ToGreyTint(COLORREF* colour, int value, int toBlack, uint32_t flags) {
    if (!colour) return;
    const Channels c = Split(Load(colour));
    int m = (c.r + c.g + c.b) / 3;
    if (toBlack && !(flags & 0x1)) m = 0;
    Store(colour, Join((flags & 0x2000) ? value : m, (flags & 0x4000) ? value : m,
                       (flags & 0x8000) ? value : m));
}

void DC_FillPolygonTransparent(HDC dc, const POINT2D* points, int count, HBRUSH pattern) {
    if (!dc || !points || count < 3) return;
    // dest ^ C, then masked by the pattern (black keeps nothing, white keeps all), then ^ C
    // again: C where the pattern is black, the destination where it is white.
    SetROP2(dc, R2_XORPEN);
    POINT2D::Tab_Draw(points, count, 0, dc);
    SetROP2(dc, R2_MASKPEN);
    HGDIOBJ previous = pattern ? SelectObject(dc, pattern) : 0;
    POINT2D::Tab_Draw(points, count, 0, dc);
    if (previous) SelectObject(dc, previous);
    SetROP2(dc, R2_XORPEN);
    POINT2D::Tab_Draw(points, count, 0, dc);
    SetROP2(dc, R2_COPYPEN);
}
