// Small window and drawing helpers that sit beside the numeric helpers: icons, fonts,
// cursors, the desktop work area, window texts.
#pragma once

#include "platform/kernel/types.h"

// 16 x 16 bitmap of the first icon of an executable file; 0 when it has none.
HANDLE AGBFI1(const char* file);
// A new font equal to the given one but for its weight.
HANDLE FONT_SetWeight(HANDLE font, int weight);
// Sets one of the system's predefined cursors; returns the previous cursor.
HANDLE CUS1(const char* name);
// The desktop work area.
void SYSTEM_GetWorkArea(RECT* rectangle);
// Appends text1 (when given) and text2 to the text of a window (item 0) or of a dialog item;
// the whole is limited to 511 characters.
void WINDOW_AppendText(HWND window, int item, const char* text1, const char* text2);

// A scoped hourglass: shows the wait cursor, and the cursor shown before when it ends.
class CWaitCursor {
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore(); // shows the wait cursor again

  private:
    HANDLE previous_ = 0;
};
