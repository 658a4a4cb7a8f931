// Owner-draw painters of the engine's list and combo boxes (from the DRAWITEMSTRUCT of
// WM_DRAWITEM): the common frame with a text callback, the code-column entries, the eight
// entry kinds of LC36 and the material rows of LC23.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

#include <cstdint>

struct LIST;

// Draws one entry's contents: its text (259 characters at most), item data, DC and rectangle.
using LISTCTRL_DrawProc = void (*)(const char* text, int32_t data, HDC dc, RECT* rect);

// Background and text colours by state, the callback on the entry, the focus rectangle.
void LISTCTRL_Draw(const DRAWITEMSTRUCT* item, LISTCTRL_DrawProc callback);
// Callback of code entries "code$text": the code bold between left + 4 and left + 44, the
// text from left + 50 to right - 4; without "$" the text column alone.
void LISTCTRL_DrawCodeStr(const char* text, int32_t data, HDC dc, RECT* rect);
// The painter of the entry kinds 0 to 7 (plain, weighted font, bold, check mark, labelled
// pen-and-brush swatch with and without code, colour, code).
void LC36(const DRAWITEMSTRUCT* item, int kind);
// Material rows: "Aucune" first with noneFirst, then the materials of the list (swatch in
// their pen and brush, code column when the code is set, name), then the entries' own texts.
void LC23(const DRAWITEMSTRUCT* item, const LIST* materials, int noneFirst);
