// Text on a device context: measured and rotated multi-line text of dimensions and labels,
// and greyed text. Lines are separated by CR (CR LF in the engine's texts).
#include "engine/draw/string_draw.h"
#include "engine/base/dico.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/geometry/point2d.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/codepage.h"
#include "platform/user/window_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The escapement (tenths of a degree, counterclockwise on the device) of a line that runs
// along the logical direction `angle`: the drawing layer turns text on the device, so the
// direction is taken through the DC's mapping. On a device-oriented DC (y down) this is
// -angle; on the views' y-up mappings the text then follows the turned lines of its box.
int Escapement(HDC dc, double angle) {
    if (angle == 0.0) return 0;
    POINT v[2] = {{0, 0},
                  {orvex::RoundFiniteToInt32(10000.0 * std::cos(angle)),
                   orvex::RoundFiniteToInt32(10000.0 * std::sin(angle))}};
    if (dc && LPtoDP(dc, v, 2) && (v[1].x != v[0].x || v[1].y != v[0].y)) {
        double device = std::atan2(-double(v[1].y - v[0].y), double(v[1].x - v[0].x));
        return orvex::RoundFiniteToInt32(device * 180.0 / kPi * 10.0);
    }
    return -orvex::RoundFiniteToInt32(angle * 180.0 / kPi * 10.0);
}

// The font of rotated text: cell height, average width, escapement in tenths of a degree.
HFONT MakeFont(int height, int width, int tenths) {
    return CreateFontA(height, width, tenths, tenths, FW_NORMAL, 0, 0, 0, 0, 0, 0, PROOF_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, SYSTEM_GetFontFaceName());
}

int LineLength(const char* text) {
    const char* cr = std::strchr(text, '\r');
    return cr ? int(cr - text) : int(std::strlen(text));
}

// The start of the line after the CR at cr: CR LF is stepped over as a pair, a lone CR alone,
// so that a CR at the very end never leads past the text.
const char* NextLine(const char* cr) {
    return cr[1] == '\n' ? cr + 2 : cr + 1;
}

int DefaultWidth(int height) {
    return height * 10 / 25;
}

// Draws the text as a one-pixel outline in `color`: the filled glyphs are rasterised into a
// mask in device pixels around the baseline point, and every glyph pixel that touches a
// background pixel is set on the device.
void DrawOutline(HDC dc, int x, int y, const char* text, int length, HFONT font, COLORREF color);

} // namespace

int STRING_GetLineWidth(const char* text, int height) {
    if (!text) return 0;
    HDC dc = GetDC(0);
    if (!dc) return 0;
    HFONT font = MakeFont(height, DefaultWidth(height), 0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, LineLength(text), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(0, dc);
    return size.cx;
}

int ST33(const char* text, SIZE* size, int height) {
    int widest = 0, lines = 0;
    if (text) {
        const char* p = text;
        for (;;) {
            ++lines;
            widest = std::max(widest, STRING_GetLineWidth(p, height));
            const char* cr = std::strchr(p, '\r');
            if (!cr) break;
            p = NextLine(cr);
        }
    }
    if (size) {
        size->cx = widest;
        size->cy = height * lines;
    }
    return widest;
}

int STRING_TextOut(HDC dc, int x, int y, const char* text, int length) {
    // Czech texts go through the wide-character call, converted from the ANSI code page.
    constexpr int kCzech = 9;
    if (DICO_GetCurLang() == kCzech && text && length > 0) {
        const int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
        if (n > 0) {
            std::u16string wide(size_t(n), u'\0');
            MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), n);
            return TextOutW(dc, x, y, wide.data(), n) ? 1 : 0;
        }
    }
    return TextOutA(dc, x, y, text, length) ? 1 : 0;
}

int STRING_DrawRotatedLine(HDC dc, int x, int y, int maxWidth, int height, double angle,
                           const char* text) {
    if (!text || !*text) return 0;
    const int length = LineLength(text);
    if (length == 0) return 0;
    int width = DefaultWidth(height);
    const int tenths = Escapement(dc, angle);
    HFONT font = MakeFont(height, width, tenths);
    if (!font) return 0;
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    if (size.cx > maxWidth && size.cx > 0) {
        // Narrowed to fit; a width of 0 would mean the font's own width, so 1 at least.
        width = std::max(1, orvex::RoundFiniteToInt32(double(width) / size.cx * maxWidth));
        HFONT narrow = MakeFont(height, width, tenths);
        if (narrow) {
            SelectObject(dc, narrow);
            DeleteObject(font);
            font = narrow;
        }
    }
    POINT2D base{0, orvex::RoundFiniteToInt32(height * 2.0 / 9.0)};
    PT219(&base, 1, &base, x, y, angle);

    LOGPEN pen{};
    GetObject(GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen);
    const COLORREF oldColor = SetTextColor(dc, pen.lopnColor);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    if ((pen.lopnStyle & PS_STYLE_MASK) == UINT(PS_DOT))
        DrawOutline(dc, base.x, base.y, text, length, font, pen.lopnColor);
    else
        STRING_TextOut(dc, base.x, base.y, text, length);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return 1;
}

int ST5(HDC dc, int x, int y, int width, int height, double angle, const char* text) {
    if (!text || !*text) return 0;
    const int n = int(std::strlen(text)) + 1;
    void* copy = nullptr;
    if (!MM0(&copy, n)) return 0;
    char* work = static_cast<char*>(copy);
    std::memcpy(work, text, size_t(n));
    const int lines = ST21(work);
    const int h = height / lines;
    char* line = work;
    for (int i = 0; i < lines && line; ++i) {
        char* cr = std::strchr(line, '\r');
        char* next = nullptr;
        if (cr) {
            next = const_cast<char*>(NextLine(cr));
            *cr = 0;
        }
        POINT2D ref{0, height - (i + 1) * h};
        PT219(&ref, 1, &ref, x, y, angle);
        const int allowed = std::min(width, STRING_GetLineWidth(line, h));
        STRING_DrawRotatedLine(dc, ref.x, ref.y, allowed, h, angle, line);
        line = next;
    }
    MM1(&copy);
    return 1;
}

int ST6(HDC dc, int x, int y, int width, int height, double angle, const char* text) {
    POINT2D half{width / 2, height / 2};
    PT218(&half, 1, &half, angle);
    return ST5(dc, x - half.x, y - half.y, width, height, angle, text);
}

int STRING_DrawGrayed(const char* text, int length, HDC dc, RECT* rectangle, UINT format) {
    if (!text || !rectangle) return 0;
    const COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = {rectangle->left + 1, rectangle->top + 1, rectangle->right + 1,
                    rectangle->bottom + 1};
    DrawTextA(dc, text, length, &shifted, format);
    SetTextColor(dc, oldColor);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int result = DrawTextA(dc, text, length, rectangle, format);
    SetBkMode(dc, oldMode);
    return result;
}

namespace {

void DrawOutline(HDC dc, int x, int y, const char* text, int length, HFONT font, COLORREF color) {
    LOGFONTA lf{};
    if (!GetObject(font, sizeof lf, &lf)) return;
    // The font in device pixels.
    POINT axes[3] = {{0, 0}, {1000, 0}, {0, 1000}};
    LPtoDP(dc, axes, 3);
    const double sx = std::hypot(axes[1].x - axes[0].x, axes[1].y - axes[0].y) / 1000.0;
    const double sy = std::hypot(axes[2].x - axes[0].x, axes[2].y - axes[0].y) / 1000.0;
    if (lf.lfHeight) lf.lfHeight = std::max(1, orvex::RoundFiniteToInt32(lf.lfHeight * sy));
    if (lf.lfWidth) lf.lfWidth = std::max(1, orvex::RoundFiniteToInt32(lf.lfWidth * sx));
    HFONT deviceFont = CreateFontIndirectA(&lf);
    HDC mem = CreateCompatibleDC(dc);
    if (!deviceFont || !mem) {
        if (mem) DeleteDC(mem);
        if (deviceFont) DeleteObject(deviceFont);
        STRING_TextOut(dc, x, y, text, length);
        return;
    }
    HGDIOBJ oldFont = SelectObject(mem, deviceFont);
    SIZE ext{0, 0};
    GetTextExtentPoint32A(mem, text, length, &ext);
    // The line turns about its start: a square of twice its length and height holds it.
    const int r = ext.cx + 2 * std::abs(int(lf.lfHeight)) + 4;
    const int side = 2 * r + 1;
    uint8_t* bits = nullptr;
    HBITMAP mask = 0;
    if (r <= 2048) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = side;
        bi.bmiHeader.biHeight = side;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* p = nullptr;
        mask = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &p, 0, 0);
        bits = static_cast<uint8_t*>(p);
    }
    if (!mask || !bits) {
        // Too large to trace: drawn filled rather than not at all.
        SelectObject(mem, oldFont);
        DeleteDC(mem);
        DeleteObject(deviceFont);
        if (mask) DeleteObject(mask);
        STRING_TextOut(dc, x, y, text, length);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(mem, mask);
    PatBlt(mem, 0, 0, side, side, WHITENESS);
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    SetTextAlign(mem, TA_BASELINE | TA_LEFT);
    TextOutA(mem, r, r, text, length);
    POINT origin{x, y};
    LPtoDP(dc, &origin, 1);
    const size_t stride = DibStride(side, 24);
    auto ink = [&](int mx, int my) { // my from the top
        if (mx < 0 || my < 0 || mx >= side || my >= side) return false;
        return bits[size_t(side - 1 - my) * stride + size_t(mx) * 3] == 0;
    };
    // Device pixels, whatever the mapping: the clip region is kept in device units already.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetROP2(dc, R2_COPYPEN);
    for (int my = 0; my < side; ++my)
        for (int mx = 0; mx < side; ++mx)
            if (ink(mx, my) &&
                (!ink(mx - 1, my) || !ink(mx + 1, my) || !ink(mx, my - 1) || !ink(mx, my + 1)))
                SetPixelV(dc, origin.x - r + mx, origin.y - r + my, color);
    if (saved) RestoreDC(dc, saved);
    SelectObject(mem, oldBitmap);
    SelectObject(mem, oldFont);
    DeleteDC(mem);
    DeleteObject(mask);
    DeleteObject(deviceFont);
}

} // namespace
