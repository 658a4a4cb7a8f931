// Owner-drawn bitmap buttons of the engine's dialogs, and the paint handler of icon items.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

// Draws a bitmap button from its DRAWITEMSTRUCT: the bitmap (width x height) centred on the
// button face, raised or pressed edges (style 2 adds the inner half-light lines), the greyed
// look when disabled and the focus rectangle when drawFocus is set. forceDown draws it pressed
// and disabled. Nothing is drawn when a press is released while the cursor is still over it.
void DLG22(const DRAWITEMSTRUCT* item, HBITMAP bitmap, int width, int height, short style,
           int drawFocus, int forceDown);

// Paint handler of a window showing an icon: between BeginPaint and EndPaint, draws the icon
// `iconName` of `module` (0: the system icons) at the system icon size, centred in the client
// area. Nothing is drawn when the icon is missing; the window is validated all the same.
void DLG11(HWND window, HINSTANCE module, const char* iconName);
