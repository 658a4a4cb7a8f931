// Fonts and text through FreeType. Face names map onto the metric-compatible Liberation
// fonts: "Times New Roman" and the serif faces to Liberation Serif, "Courier New" and the
// fixed faces to Liberation Mono, "Arial" and every other face to Liberation Sans, so that
// text sizes stored in files come out as they did. Text is Windows-1252 bytes.
//
// A negative lfHeight is the character (em) height, a positive one the cell height (ascent
// plus descent), both in logical units; 0 gives a 16-pixel cell. lfWidth, when not 0, is
// the average character width. Glyphs are hinted and drawn aliased unless the font asks for
// ANTIALIASED_QUALITY or anti-aliasing is switched on (platform::SetGdiAntiAlias).
// lfEscapement (tenths of a degree, counterclockwise) turns the whole line.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <string>

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* font);

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size);
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths);
// The extent of the text; with `fit`, how many characters fit within maxExtent (logical
// units); with `dx`, the extent after each character.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int length, int maxExtent, int* fit, int* dx,
                           SIZE* size);
int GetTextFaceA(HDC hdc, int size, LPSTR name); // the face name asked for

// Text at (x, y) aligned by SetTextAlign; the background of the characters' cells is painted
// in the background colour when the mode is OPAQUE.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
// The wide-character form. Glyphs are cached by the engine's code-page bytes, and every text
// the engine draws is made of them; a character the code page cannot hold is drawn as '?'.
BOOL TextOutW(HDC hdc, int x, int y, const WCHAR* text, int length);
// As TextOutA; ETO_OPAQUE fills `rect` with the background colour first, ETO_CLIPPED keeps
// the text inside it; `dx` (or null) gives each character's advance in logical units.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const int* dx);
// Formatted text in a rectangle; returns the height of the text (logical units), 0 on
// failure. length -1: the text ends at its NUL.
int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format);

namespace platform {

// Folder of the Liberation font files (default: the fonts-liberation2 folder).
void SetFontFolder(const std::string& folder); // empty: back to the default
std::string FontFolder();
// The font file a face name, weight and italic flag map to (for tests and diagnostics).
std::string FontFileFor(const char* faceName, LONG weight, bool italic, BYTE pitchAndFamily);

} // namespace platform
