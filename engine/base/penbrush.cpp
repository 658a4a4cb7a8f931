/*
 * Converts pen and brush records to and from short codes and comma-separated INI text, and turns
 * them into GDI objects. COLOR_GetProfile and CLT7 are the two directions of the same ten-field
 * text, so their field order must change together. In a solid brush, hatch carries extra meaning:
 * 0 is plain, a positive value is a texture number plus one, and -1 has a code of its own. Texture
 * ranks come from a lookup that has to be installed first and is shared by all brushes.
 */
#include "engine/base/penbrush.h"

#include "engine/base/hooks.h"
#include "engine/base/string.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/profile.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvex {
namespace {
// Until a lookup is set this stays null, and GetTextureRank answers -1.
TextureRankLookup g_textureRankLookup = nullptr;
} // namespace

void SetTextureRankLookup(TextureRankLookup lookup) {
    g_textureRankLookup = lookup;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Codes

void SPEN::ToCode(char* out) const {
    // Solid and null take codes 1 and 2, and other styles move up by two: PS_DASH, which is 1,
    // becomes "@3" and PS_DASHDOTDOT, which is 4, becomes "@6".
    int n = style == PS_SOLID ? 1 : style == PS_NULL ? 2 : int(style) + 2;
    std::sprintf(out, "@%d", n);
}

void SPEN::FromCode(const char* text) {
    if (!text || !*text) return;
    // The first character is skipped without being checked. Text that holds no number after it
    // reads as 0 and leaves the pen unchanged.
    int n = std::atoi(text + 1);
    if (n == 1)
        style = PS_SOLID;
    else if (n == 2)
        style = PS_NULL;
    else if (n > 2) // a code below 1 is no pen style: the pen stays as it is
        style = uint16_t(n - 2);
}

void SBRUSH::ToCode(char* out) const {
    // A texture is written without the '@', and that is how FromCode tells it from the other
    // codes: hatch 12 gives "11" and reads back as 12.
    if (style == BS_SOLID && hatch > 0) {
        std::sprintf(out, "%d", hatch - 1);
        return;
    }
    // Hatch styles 0 to 5 take codes 3 to 8, which leaves 9 for the solid brush with hatch -1. A
    // style not listed gives "@0", which FromCode ignores.
    int n = 0;
    if (style == BS_SOLID)
        n = hatch == -1 ? 9 : 1;
    else if (style == BS_HOLLOW)
        n = 2;
    else if (style == BS_HATCHED)
        n = hatch + 3;
    std::sprintf(out, "@%d", n);
}

void SBRUSH::FromCode(const char* text) {
    if (!text || !*text) return;
    if (text[0] != '@') {
        style = BS_SOLID;
        // The added 1 keeps texture 0 apart from a plain solid brush, whose hatch is 0.
        hatch = int16_t(std::atoi(text) + 1);
        return;
    }
    int n = std::atoi(text + 1);
    // 9 has to be tested before the range from 3 upward, or it would be read as hatch style 6.
    if (n == 9) {
        style = BS_SOLID;
        hatch = -1;
    } else if (n >= 3) {
        style = BS_HATCHED;
        hatch = int16_t(n - 3);
    } else if (n == 1 || n == 2) {
        // BS_SOLID is 0 and BS_HOLLOW is 1, so the style is the code less one. The colour is not
        // part of the code and stays as it was.
        style = uint16_t(n - 1);
        hatch = 0;
    }
}

// An entry's pattern byte paints over the object's own fills and lines: a white fill, no
// fill, or black hatching in the six hatch styles in their Windows order.
void SBRUSH::SetFromPatternCode(int code) {
    // Code 5, for example, gives hatch 2, the third Windows style. A code outside 1 to 8 changes
    // nothing, and code 2 leaves the colour alone.
    if (code == 1) {
        style = BS_SOLID;
        color = RGB(255, 255, 255);
        hatch = 0;
    } else if (code == 2) {
        style = BS_HOLLOW;
        hatch = 0;
    } else if (code >= 3 && code <= 8) {
        style = BS_HATCHED;
        color = RGB(0, 0, 0);
        hatch = int16_t(HS_HORIZONTAL + (code - 3));
    }
}

void SPEN::SetFromLineCode(int code) {
    if (code >= 1 && code <= 5) {
        style = PS_SOLID;
        // Code 3 gives a width of 30, stored in both width fields. The codes from 6 to 8 change
        // only the style and keep the earlier width.
        width = int16_t(code * 10);
        width2 = width;
    } else if (code == 6) {
        style = PS_NULL;
    } else if (code == 7) {
        style = PS_DASH;
    } else if (code == 8) {
        style = PS_DOT;
    }
}

const char* SBRUSH::TextureCatalogName() const {
    // The texture number is hatch - 1, so numbers up to 9999 belong to the first catalogue and
    // 10000 onward to the second.
    return hatch <= 10000 ? "@tx_pal" : "@tx_std";
}

int SBRUSH::GetTextureRank() const {
    if (!orvex::g_textureRankLookup) return -1;
    char code[16];
    std::sprintf(code, "%d", hatch - 1);
    return orvex::g_textureRankLookup(TextureCatalogName(), code);
}

int SBRUSH::GetSegmentKind() const {
    // Colour value 1 acts as a marker here: it turns 0 into 8 for a hollow brush, and 3 into 7 in
    // the last line. A hatch with no case of its own also reaches that last line.
    if (style == BS_HOLLOW) return color == 1 ? 8 : 0;
    if (style == BS_HATCHED) {
        switch (hatch) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 3:
            return 6;
        case 4:
            return 5;
        case 5:
            return 4;
        default:
            break;
        }
    }
    return color == 1 ? 7 : 3;
}

int SBRUSH::GetKindCode() const {
    return GetSegmentKind();
}

HPEN SPEN::CreatePen() const {
    LOGPEN lp{};
    // The caller owns the returned pen and must delete it. For the width GDI uses only the x part
    // of lopnWidth.
    lp.lopnStyle = style;
    lp.lopnWidth.x = width;
    lp.lopnWidth.y = width2;
    lp.lopnColor = color;
    return CreatePenIndirect(&lp);
}

HBRUSH SBRUSH::CreateBrush() const {
    LOGBRUSH lb{};
    // GDI ignores lbHatch for a solid brush, so a texture brush comes out as a plain fill in its
    // colour. The caller deletes the handle.
    lb.lbStyle = style;
    lb.lbColor = color;
    lb.lbHatch = hatch;
    return CreateBrushIndirect(&lb);
}

// ---------------------------------------------------------------------------------------
// Records and their INI text

void CLR0(SPEN* pen, uint16_t penStyle, int16_t penWidth, uint32_t penColor, SBRUSH* brush,
          uint16_t brushStyle, uint32_t brushColor, int16_t hatch) {
    // Either record may be null, which lets a caller fill just one of them, as CLR6 does.
    if (pen) {
        pen->style = penStyle;
        pen->width = penWidth;
        pen->width2 = penWidth;
        pen->color = penColor;
    }
    if (brush) {
        brush->style = brushStyle;
        brush->color = brushColor;
        brush->hatch = hatch;
    }
}

namespace {

int Field(const char* text, int n) {
    return int(STRING_GetTokenLong(text, ',', n));
}

uint32_t Rgb(int r, int g, int b) {
    // Each part keeps its low eight bits, so 256 becomes 0 and -1 becomes 255.
    return RGB(BYTE(r), BYTE(g), BYTE(b));
}

} // namespace

void COLOR_GetProfile(SPEN* pen, SBRUSH* brush, const char* section, const char* key,
                      const char* def, const char* file) {
    char text[256];
    orvex::ReadTranslatedProfileString(section, key, def ? def : "", text, sizeof text, file);
    // The brush's hatch, field 6, stands before its colour in fields 7 to 9.
    // "0,1,255,0,0,0,0,0,0,255" is a solid red pen of width 1 and a solid blue brush.
    CLR0(pen, uint16_t(Field(text, 0)), int16_t(Field(text, 1)),
         Rgb(Field(text, 2), Field(text, 3), Field(text, 4)), brush, uint16_t(Field(text, 5)),
         Rgb(Field(text, 7), Field(text, 8), Field(text, 9)), int16_t(Field(text, 6)));
}

char* CLT7(const SPEN* pen, const SBRUSH* brush, char* out) {
    // out must hold kPenBrushTextMax bytes, and both records must be given. width2 is not written;
    // reading the text back sets it equal to width.
    std::snprintf(out, kPenBrushTextMax, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", pen->style, pen->width,
                  GetRValue(pen->color), GetGValue(pen->color), GetBValue(pen->color), brush->style,
                  brush->hatch, GetRValue(brush->color), GetGValue(brush->color),
                  GetBValue(brush->color));
    return out;
}

int COLOR_WriteProfile(const SPEN* pen, const SBRUSH* brush, const char* section, const char* key,
                       const char* file) {
    char text[kPenBrushTextMax];
    CLT7(pen, brush, text);
    return WritePrivateProfileStringA(section, key, text, file) ? 1 : 0;
}

COLORREF COLOR_FromString(const char* text) {
    int32_t c[3];
    // One missing or unreadable part makes the whole colour white, so a partly read colour is
    // never returned.
    for (int i = 0; i < 3; ++i)
        if (!text || !STRING_ReadTokenLong(text, &c[i], ',', i)) return RGB(255, 255, 255);
    return Rgb(c[0], c[1], c[2]);
}

char* COLOR_ToRGBText(COLORREF colour, char* out) {
    if (!out) return out;
    // The masks hold each part to three digits, so the nine digits and the NUL fill the ten bytes
    // exactly: RGB(255, 128, 0) gives "255128000".
    std::snprintf(out, 10, "%03u%03u%03u", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                  unsigned((colour >> 16) & 0xFF));
    return out;
}

int COLOR_FromRGBText(COLORREF* colour, const char* text) {
    if (!colour || !text) return 0;
    int parts[3] = {0, 0, 0};
    // i / 3 picks the part a digit belongs to. A short text stops the loop at its NUL, so text[9]
    // is read only after nine digits were found.
    for (int i = 0; i < 9; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        parts[i / 3] = parts[i / 3] * 10 + (text[i] - '0');
    }
    if (text[9] != 0 || parts[0] > 255 || parts[1] > 255 || parts[2] > 255) return 0;
    *colour = Rgb(parts[0], parts[1], parts[2]);
    return 1;
}

void CLR6(HWND window, const SPEN* pen, const SBRUSH* brush) {
    if (!brush) return;
    RECT rc;
    if (!GetClientRect(window, &rc)) return;
    // The hollow style is replaced in a copy, so the caller's brush keeps it; the sample shows it
    // as a white fill.
    SBRUSH b = *brush;
    if (b.style == BS_HOLLOW) CLR0(nullptr, 0, 0, 0, &b, BS_SOLID, RGB(255, 255, 255), 0);
    SPEN p;
    // With no pen, the outline takes the brush's colour and merges with a solid fill; a null pen
    // is drawn as a white outline. Width 0 gives a line one pixel wide.
    if (!pen)
        CLR0(&p, PS_SOLID, 0, brush->color, nullptr, 0, 0, 0);
    else if (pen->style == PS_NULL)
        CLR0(&p, PS_SOLID, 0, RGB(255, 255, 255), nullptr, 0, 0, 0);
    else
        p = *pen;
    // From a successful GetDC onward there is no early return, so the objects and the device
    // context are released on the one way out.
    HDC dc = GetDC(window);
    if (!dc) return;
    HPEN hp = p.CreatePen();
    HBRUSH hb = b.CreateBrush();
    HGDIOBJ oldPen = SelectObject(dc, hp);
    HGDIOBJ oldBrush = SelectObject(dc, hb);
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    // The old objects go back first, because GDI objects must not be deleted while they are
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(hp);
    DeleteObject(hb);
    ReleaseDC(window, dc);
}
