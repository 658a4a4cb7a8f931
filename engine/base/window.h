// Small services on plain windows that the engine's dialogs and its hosts share: texts and
// sizes of windows, the search for a top-level window, cursors and keyboard polling. Each
// function takes the window first and keeps no state.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

// EM_SETSEL then EM_SCROLLCARET.
void EDITWND_SetSel(HWND edit, int start, int end);
// GetDeviceCaps of the window's DC.
int WD2(HWND window, int index);
// ShowWindow then UpdateWindow.
void WD5(HWND window, int showCommand);
// Sets the text only when it differs from the current one (first 127 characters).
void WD6(HWND window, const char* text);
// Appends the text, preceded by a blank unless the window text is empty or ends with one; at
// most 127 characters in all.
void WD41(HWND window, const char* text);
// WD41 of a translated resource string (79 characters).
void WD4(HWND window, HINSTANCE module, int stringId);
// Window text = translated resource string (255 characters).
void WD9(HWND window, int stringId, HINSTANCE module);
// Grows the window by dx, dy, its position and Z order kept.
void WD7(HWND window, int dx, int dy);
// The window rectangle as x, y, width, height (left, top, right, bottom fields of the RECT
// hold the four values in that order), as the engine keeps window places.
void WINDOW_Move(HWND window, const RECT* rectangle, int repaint);
void WINDOW_GetRect(HWND window, RECT* rectangle);
// Exchanges the two windows' control ids.
void WINDOW_SwapIdentifier(HWND window1, HWND window2);
// The first top-level window that belongs to the given instance (when one is given) or whose
// upper-cased title (127 characters) contains the upper-cased text (when the text is not
// empty); 0 when none.
HWND WINDOW_FindFromTitle(const char* text, HINSTANCE instance);
// UpdateWindow on the window and every ancestor.
void WD8(HWND window);
// Loads the cursor, makes it the window class cursor and the current cursor.
void WND_SetCursor(HWND window, HINSTANCE module, const char* cursorName);
// Removes the waiting keyboard messages one by one and returns 1 as soon as one is a
// WM_KEYDOWN of that key (later ones stay queued); 0 when none.
int SEP1(unsigned char virtualKey);
