// The engine's pen and brush records, their short text codes (as catalogue cells show them),
// their INI text, the GDI objects made from them, and the preview of a pen and brush pair.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstdint>

#pragma pack(push, 1)

// A pen: Windows pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 null),
// width, a second copy of the width, colour.
struct SPEN {
    uint16_t style;
    int16_t width;
    int16_t width2;
    uint32_t color;

    // "@n": style 0 -> 1, style 5 -> 2, any other style s -> s + 2.
    void ToCode(char* out) const;
    // The inverse of ToCode; an empty text changes nothing.
    void FromCode(const char* text);
    // An entry's line code: 1-5 solid of width code x 10, 6 null, 7 dashed, 8 dotted; any
    // other code changes nothing.
    void SetFromLineCode(int code);
    HPEN CreatePen() const;
};

// A brush: Windows brush style (0 solid, 1 hollow, 2 hatched), colour, hatch. For a solid
// brush a hatch above 0 is a texture number + 1 (the brush paints that texture), -1 no fill.
struct SBRUSH {
    uint16_t style;
    uint32_t color;
    int16_t hatch;

    // A textured solid brush as its texture number in decimal, else "@n" (9 no fill, 1 solid,
    // 2 hollow, hatch + 3 hatched, 0 any other style).
    void ToCode(char* out) const;
    // The inverse of ToCode; an empty text changes nothing.
    void FromCode(const char* text);
    // An entry's fill code: 1 solid white, 2 hollow, 3-8 hatched; any other code changes
    // nothing.
    void SetFromPatternCode(int code);
    // Rank of the brush's texture in the texture catalogue ("@tx_pal" for hatch values up to
    // 10000, else "@tx_std"), -1 when absent.
    int GetTextureRank() const;
    // The catalogue that holds the brush's texture (the rule of GetTextureRank).
    const char* TextureCatalogName() const;
    // Kind of segment fill that the plan drawing uses for this brush.
    int GetSegmentKind() const;
    // The kind code (0 to 8) that a contour polyline drawn with this brush gives its edges:
    // hollow 0 (8 in colour 1), hatched 1 to 6 by direction, any other brush 3 (7 in
    // colour 1). The same code as the segment kind.
    int GetKindCode() const;
    HBRUSH CreateBrush() const;
};

#pragma pack(pop)

static_assert(sizeof(SPEN) == 10);
static_assert(sizeof(SBRUSH) == 8);

// Fills the records given (either may be null); the pen's second width copies the first.
void CLR0(SPEN* pen, uint16_t penStyle, int16_t penWidth, uint32_t penColor, SBRUSH* brush,
          uint16_t brushStyle, uint32_t brushColor, int16_t hatch);
// Reads the pen-and-brush text of an INI value (translated read, def when absent):
// "pen style, width, red, green, blue, brush style, hatch, red, green, blue", missing fields 0.
void COLOR_GetProfile(SPEN* pen, SBRUSH* brush, const char* section, const char* key,
                      const char* def, const char* file);
// Writes the pen-and-brush text into out (at least kPenBrushTextMax bytes).
constexpr int kPenBrushTextMax = 128;
char* CLT7(const SPEN* pen, const SBRUSH* brush, char* out);
// CLT7 into an INI value; whether it was written.
int COLOR_WriteProfile(const SPEN* pen, const SBRUSH* brush, const char* section, const char* key,
                       const char* file);
// "red,green,blue" as a COLORREF; white when fewer than three values.
COLORREF COLOR_FromString(const char* text);
// A colour as nine digits "%03d%03d%03d" (red, green, blue); out holds at least 10 bytes.
char* COLOR_ToRGBText(COLORREF colour, char* out);
// Reads nine digits (three each of red, green, blue, each at most 255) into colour: 1 when
// read; an empty text or any other text leaves the colour as it was and gives 0.
int COLOR_FromRGBText(COLORREF* colour, const char* text);
// Paints the window's client area as a rectangle in the brush and pen (a hollow brush shown
// white; a null pen drawn white; without a pen, an outline in the brush's colour).
void CLR6(HWND window, const SPEN* pen, const SBRUSH* brush);

namespace orvex {

// The texture catalogue look-up that SBRUSH::GetTextureRank uses: the rank of the item of
// `code` in list 4 of the catalogue `catalogName` of the spool, -1 when absent. The catalogue
// spool installs it; until then (or with null) every texture is absent.
using TextureRankLookup = int (*)(const char* catalogName, const char* code);
void SetTextureRankLookup(TextureRankLookup lookup);

} // namespace orvex
