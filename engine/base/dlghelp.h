// Dialog item helpers: reading checked numbers from items with the one item warning, writing
// numbers, moving items, centring a dialog, the default control colours. Only the helpers
// that the dialog class needs are here so far; the rest of the family joins them later.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

// The item warning: a beep, a warning box owned by the dialog with the message as text and the
// item's own current text (at most 199 characters) as caption; then the focus goes back to
// the item and its whole text is selected.
void DLG0(HWND dialog, int id, const char* message);

// Translates the window's texts and centres it in the desktop work area (x rounded down to a
// multiple of 8 after adding 4), without repaint.
void DLG1(HWND window);

// The default control colour handler: WM_CTLCOLORSTATIC of items 250..259 posts WM_COMMAND
// with the item id to the dialog and gives the white stock brush; anything else gives 0.
uint32_t DLG13(HWND dialog, HDC dc, HWND control, UINT message);

// A decimal number ("," or ".") of the item; the range is checked only when min or max is not
// 0. 1 and the value stored (when out is given) when valid, else 0 after the item warning
// (212, or 213 with the range).
int DLG4(HWND dialog, int id, double* out, double min, double max);
// DLG4 with the limits as doubles, the value rounded half away from zero.
int DLG_GetItemInt(HWND dialog, int id, int32_t* out, int32_t min, int32_t max);
// A plain number (unit rank -1, decimal text accepted and rounded) or a length in a measure
// unit (rank 0..11).
int DLGL1EX(HWND dialog, int id, int32_t* out, int32_t min, int32_t max, int unitRank);

// Unit rank -1: the signed integer; else the length text of that unit without unit name.
void DLG_SetItemIntEx(HWND dialog, int id, int32_t value, int unitRank);

// Moves the item by dx, dy, its size kept, and invalidates it; 0 when the item is missing.
int DLG_MoveDlgItem(HWND dialog, int id, int dx, int dy);
