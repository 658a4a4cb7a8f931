// Dialog item helpers: reading checked numbers from items with the one item warning, writing
// numbers and texts, item state and commands, moving and aligning items, centring windows,
// running dialogs and keeping a window position in an INI file. Items are named by id; n
// consecutive items are first, first + 1, ... first + n - 1. Every resource text passes
// through the translation dictionary.
#pragma once

#include "platform/kernel/types.h"
#include "platform/user/user_types.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------
// The item warning

// A beep, a warning box owned by the dialog with the message as text and the item's own
// current text (at most 199 characters) as caption; then the focus goes back to the item and
// its whole text is selected.
void DLG0(HWND dialog, int id, const char* message);

// ---------------------------------------------------------------------------------------
// Reading values: 1 when valid (the value stored when out is given), 0 after the item
// warning with the out value unchanged.

// An integer (negatives only when isSigned) within min..max, compared signed or unsigned;
// 212 when not a number, 213 with "\n( min -> max )" when out of range.
int DLG_GetItemInt(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max);
int DLG_GetItemInt(HWND dialog, int id, int16_t* out, int isSigned, int32_t min, int32_t max);
// As DLG_GetItemInt, but an empty item gives 0 unless isSigned is set and the range excludes 0.
int DLG27(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max);
int DLG30(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max);
int DLG30(HWND dialog, int id, int16_t* out, int isSigned, int32_t min, int32_t max);
// DLG_GetItemInt, then the distance from min must be a multiple of step (0 counts as 1;
// unsigned: on 16 bits); else 214 with the limits and the step.
int DLG3(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max, uint16_t step);
int DLG6(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max, uint16_t step);
int DLG6(HWND dialog, int id, int16_t* out, int isSigned, int32_t min, int32_t max, uint16_t step);
// A decimal number ("," or "."); the range is checked only when min or max is not 0 (212, or
// 213 with the range written with at most 8 decimals).
int DLG4(HWND dialog, int id, double* out, double min, double max);
int DLG4F(HWND dialog, int id, float* out, double min, double max);
// DLG4 with the limits as doubles, the value rounded half away from zero.
int DLG_GetItemInt(HWND dialog, int id, int32_t* out, int32_t min, int32_t max);
// DLG4 (limits in units), the value stored in hundredths.
int DLG8(HWND dialog, int id, int32_t* out, int32_t min, int32_t max);
// A plain number (unit rank -1, decimal text accepted and rounded) or a length in a measure
// unit (rank 0..11).
int DLGL1EX(HWND dialog, int id, int32_t* out, int32_t min, int32_t max, int unitRank);
// The signed integer of the item, 0 when it is not one.
int DLG29(HWND dialog, int id);
// Zero-fills the buffer, reads the item's text and trims blanks at both ends; the length.
int DLG23A(HWND dialog, int id, char* buffer, int size);
// The length of the item's text.
int DLG26(HWND dialog, int id);

// ---------------------------------------------------------------------------------------
// Writing values

// Unit rank -1: the signed integer; else the length text of that unit without unit name.
void DLG_SetItemIntEx(HWND dialog, int id, int32_t value, int unitRank);
// The number with at most `decimals` decimals (DB0), written only when the text changes.
void DLG7(HWND dialog, int id, double value, int16_t decimals);
// Hundredths as a number with exactly 2 decimals.
void DLG9(HWND dialog, int id, int32_t hundredths);
// The number text put into a format at its "%s" ("%%" is a percent sign; any other "%" is
// kept as it is). A null format takes the item's current text (at most 127 characters).
void DLG35(HWND dialog, int id, double value, int16_t decimals, const char* format);
// Keeps the first `keep` characters of the item's text and appends the number and the suffix.
void DLG_SetItemDoubleAfterText(HWND dialog, int id, int keep, double value, int16_t decimals,
                                const char* suffix);
// The angle (normalised in place) in degrees, rounded to `decimals`, shown in -180..180.
void DLG10(HWND dialog, int id, double* radians, int decimals);
// Writes the value only when the item's text does not already read as it.
void DLG32(HWND dialog, int id, int32_t value);
// Writes the text only when it differs from the current one (first 127 characters).
void DLG33(HWND dialog, int id, const char* text);
// Appends the text after a blank (none when the item is empty or ends with one); at most 127
// characters in all.
void DLG34(HWND dialog, int id, const char* text);
// The item's text (the dialog's caption when id is 0) = the translated resource string.
void DLG23C(HWND dialog, int id, int stringId, HINSTANCE module);
// b = 0: both items emptied; else id1 = a * c / b and id2 = a * d / b (each written only when
// not above max); an id of -1 is skipped.
void DLG_SetScaledItems(HWND dialog, int id1, int id2, int32_t a, int32_t b, int32_t c, int32_t d,
                        int32_t max, int unitRank);

// ---------------------------------------------------------------------------------------
// Item state and commands

int DLG16(HWND dialog, int id, int enable);                            // 0: no such item
int DLG_EnableItems(HWND dialog, int first, uint16_t n, int enable);   // items found
void DLG_CheckButtons(HWND dialog, int first, uint16_t n, UINT check); // CheckDlgButton
int DLG_GetCheckedRadioButton(HWND dialog, int first, int last);       // first when none
int DLG15(HWND dialog, int id, int showCommand);                       // ShowWindow
void DLG17(HWND dialog, int id);                                       // destroys the item
void DLG_DestroyItems(HWND dialog, int first, int n);
// List and combo boxes select entry 0, other items lose their text.
void DLG_ClearItems(HWND dialog, int first, int n);
int DLG_SetItemFont(HWND dialog, int first, uint16_t n, HFONT font); // returns n
void DLG23B(HWND dialog, int first, int limit, int n);               // EM_LIMITTEXT
void DLG37(HWND dialog);                   // disables every child but the one with id 2 (Cancel)
void DLG31(HWND dialog, int id);           // invalidates without erasing and updates
void DLG38(HWND dialog, int id1, int id2); // swaps the texts (127 characters each)
LRESULT DLG_SendCommand(HWND dialog, int id, int notification);
BOOL DLG_PostCommand(HWND dialog, int id, int notification);
// Keyboard navigation in a list or combo box; posts WM_COMMAND with notifications 1 then 2
// when the selection changes. Returns the new index.
int DLG20(HWND dialog, int id, int key, int homeKey, int upKey, int downKey, int endKey);
// Pop-up menu of n translated strings with commands firstCommand + i and the menu flags
// (flags[i] == -1 leaves an entry out), tracked at the item's top-right corner (the cursor
// when id is 0). Returns the menu, which the caller destroys.
HMENU DLG21(HWND dialog, int id, HINSTANCE module, int firstStringId, uint16_t n, int firstCommand,
            const int* flags);
HWND DLG_FindChild(HWND window, int id); // first direct child with that id
// Whether the item is visible and holds the screen point (the cursor when null).
int DLG18(HWND dialog, int id, const POINT* point);
// The child window at the screen point (the cursor when null); 0 for none or the window.
HWND DLG19(HWND window, const POINT* point);
HWND DLG28(const POINT* point); // the window at the screen point (the cursor when null)
void DLG_UpdateParentWindows(HWND window);
// The default control colour handler: WM_CTLCOLORSTATIC of items 250..259 posts WM_COMMAND
// with the item id to the dialog and gives the white stock brush; anything else gives 0.
uint32_t DLG13(HWND dialog, HDC dc, HWND control, UINT message);
// Writes the text into the item; 1 (cancel) when the dialog's Cancel item exists with an
// empty text, or when a waiting message is an Escape key press (not dispatched) while all
// waiting messages are pumped; else 0.
int DLG_ShowProgressText(HWND dialog, int id, const char* text);

// ---------------------------------------------------------------------------------------
// Geometry (item rectangles in the dialog's client coordinates)

// Translates the window's texts and centres it in the desktop work area (x rounded down to a
// multiple of 8 after adding 4), without repaint.
void DLG1(HWND window);
void DLG_CenterWindowInParent(HWND window);          // DLG1 when there is no parent
void DLG39(HWND dialog);                             // OK and Cancel as a centred pair
void DLG_CenterCtrl(HWND dialog, int id, int flags); // 1 horizontally, 2 vertically
// Moves the item by dx, dy, its size kept, and invalidates it; 0 when the item is missing.
int DLG_MoveDlgItem(HWND dialog, int id, int dx, int dy);
void DLG_OffsetCtrlV(HWND dialog, int id, int dy);
void DLG_ResizeItem(HWND dialog, int id, int dx, int dy);
void DLG_InsetChild(HWND dialog, int frameId, int id, int inset);
void DLG_JoinControls(HWND dialog, int id1, int id2, int below);
void DLG_JoinControlsN(HWND dialog, int first, int n, int below);
// n item ids follow: laid out in one column (vertical) or row, centred in the client area.
void DLG1A(HWND dialog, int n, int gap, int vertical, ...);
// n item ids follow: items 2..n take the left (flag 1) and/or right (flag 2) edge of the first.
void DLG_AlignControlsV(HWND dialog, int n, int flags, ...);
// n item ids follow: placed one after another from (x, y) with the given size (-1: the first
// item's); returns the coordinate after the last.
int DLG_AlignItems(HWND dialog, int x, int y, int width, int height, int gap, int vertical, int n,
                   ...);

// ---------------------------------------------------------------------------------------
// Running dialogs and window positions

// DialogBoxParam (module 0: the engine's templates) keeping the cursor shape across the call.
LRESULT DLG25(HINSTANCE module, LPCSTR templateName, DLGPROC proc, HWND parent, LPARAM param);
// DLG25, then UpdateWindow of the parent when update is set.
LRESULT DLG24(HINSTANCE module, LPCSTR templateName, DLGPROC proc, HWND parent, LPARAM param,
              int update);
HWND DLG_ModlessBox(HINSTANCE module, LPCSTR templateName, DLGPROC proc, HWND parent, LPARAM param);
// "left,top" of the window rectangle into the INI file.
void DLG_SaveScreenPosition(HWND window, const char* iniFile, const char* section, const char* key);
// Moves the window to the stored position clamped to the desktop; 0 when none is stored.
int DLG_RestoreScreenPosition(HWND window, const char* iniFile, const char* section,
                              const char* key);
