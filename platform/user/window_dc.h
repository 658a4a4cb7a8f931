// Device contexts of windows: the part of the virtual screen under a window's client area.
//
// A window's DC draws on the screen surface (GetDC(0)'s pixels), with its device origin at
// the client area's top-left corner and every drawing clipped to the client rectangle and to
// the screen, whatever clip region the caller selects on top; the geometry is taken when the
// DC is made. A hidden window's DC draws nothing. ReleaseDC (or EndPaint) gives it back
// through the same window. The windows own these DCs: the drawing layer only makes DCs over
// the screen surface, and knows nothing of windows.
#pragma once

#include "platform/gdi/gdi_types.h"

// The virtual screen's DC for 0, a window's DC for a window (0 with
// ERROR_INVALID_WINDOW_HANDLE when it is not a live window).
HDC GetDC(HWND window);
// Gives back a DC from GetDC: a window's through that window only, the whole screen's
// through any. 1 on success, 0 otherwise.
int ReleaseDC(HWND window, HDC hdc);

namespace platform::gdi {

// GetDC(window) for a window: 0 with ERROR_INVALID_WINDOW_HANDLE when it is not a live window.
HDC GetWindowDc(HWND window);

} // namespace platform::gdi

namespace platform {

// Makes the window layer paint through window DCs (BeginPaint, the WM_PAINT of the message
// loop, owner-drawn controls). The engine's start-up calls it.
void InstallWindowDcProvider();

} // namespace platform
