// Message boxes. The user-interface back end shows the box (ui_driver.h): the headless one
// logs caption, text and style and answers the next queued answer that is one of the
// box's buttons, else the default button. A null caption is "Error", as on Windows.
//
// Returns IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6 or IDNO 7; 0 with
// ERROR_INVALID_MSGBOX_STYLE for a button set it does not know, or ERROR_INVALID_WINDOW_HANDLE
// for an owner that is not a window.
#pragma once

#include "platform/user/user_types.h"

#include <vector>

constexpr DWORD ERROR_INVALID_MSGBOX_STYLE = 1438;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform::ui {
// The buttons of a style in their order on the box ({IDYES, IDNO} for MB_YESNO); empty for
// an unknown set.
std::vector<int> MessageBoxButtons(UINT type);
} // namespace platform::ui
