// The system around the windows: screen and work area, metrics of the classic look at 96 dpi
// (the system colours are the drawing layer's, platform/gdi), cursors and icons, keyboard state,
// the beep.
//
// The screen and the work area are settings with fixed defaults (1280 x 1024, work area
// 1280 x 984 above a 40-pixel task bar), so that window placement and exported images are
// the same on every machine. Keyboard state and the cursor position are set by the driver.
#pragma once

#include "platform/user/icon.h"
#include "platform/user/user_types.h"

int GetSystemMetrics(int index); // 0 for an unknown index
// SPI_GETWORKAREA fills the RECT that `param` points to; other actions fail (FALSE,
// ERROR_INVALID_PARAMETER).
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni);

// Cursors and icons. LoadCursorA with no module takes the system cursors (IDC_ARROW ...);
// with a module, a cursor that the module's resources registered (RegisterCursor), else 0
// with ERROR_RESOURCE_NAME_NOT_FOUND. The same cursor always gives the same handle.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor); // the previous cursor
HCURSOR GetCursor();
int ShowCursor(BOOL show); // display counter after the change
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);
BOOL DestroyCursor(HCURSOR cursor);
// Icons: icon.h.

// Keyboard: high bit = down; GetKeyState's low bit = toggled (Caps Lock ...);
// GetAsyncKeyState's low bit = pressed since the previous GetAsyncKeyState of that key.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);

// Logged by the driver (platform::ui::Events) with the sound type; always TRUE.
BOOL MessageBeep(UINT type);

namespace platform::ui {

void SetScreenSize(int width, int height); // <= 0: back to 1280 x 1024
void SetWorkArea(const RECT* area);        // null: back to the screen less a 40-pixel bar
RECT ScreenRect();
RECT WorkArea();

// Keyboard state as the program sees it. PressKey marks a key as pressed once (down and up
// again) for GetAsyncKeyState, as a user tapping Escape during a long operation.
void SetKeyDown(int virtualKey, bool down);
void SetKeyToggled(int virtualKey, bool on);
void PressKey(int virtualKey);

// A named cursor of a module (the resource loader registers the cursors it holds).
HCURSOR RegisterCursor(HINSTANCE instance, LPCSTR name);

} // namespace platform::ui
