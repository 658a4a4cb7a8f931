// The one-line status bar of the engine's windows.
#pragma once

#include "platform/kernel/types.h"

// Paints the status line in the window's client area: a white line along the top, a "*"
// marker at x = 7 (visible only when marker is set), the left text from x = 15 and the right
// text ending a scroll-bar height before the right edge, black on the button face, in the
// DC's current font, centred on the height of "A". Null texts count as empty.
void INFOWND_WriteText(HWND window, const char* left, const char* right, int marker);
