// Menus: menu bars and pop-up menus as 32-bit HMENU handles of the platform's table.
// Items are addressed by command id (MF_BYCOMMAND, searched through the pop-ups too) or by
// position (MF_BYPOSITION). A pop-up item's id is its sub-menu. DestroyMenu destroys the
// sub-menus with it; a window's menu bar goes with the window.
//
// TrackPopupMenu asks the user-interface back end (ui_driver.h) which command is chosen:
// the headless back end logs the menu and answers the next queued command, or none. A
// disabled, greyed or missing command counts as none.
#pragma once

#include "platform/user/user_types.h"

#include <string>

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `item` is the command id, or the sub-menu with MF_POPUP. `text` is ignored for separators.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT item, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT item, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT item, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags); // destroys a pop-up it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // keeps it
// Previous state (MF_ENABLED / MF_GRAYED / MF_DISABLED bits), -1 when the item is missing.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Previous state (MF_CHECKED or MF_UNCHECKED), -1 when the item is missing.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
int GetMenuItemCount(HMENU menu);             // -1 for a bad menu
UINT GetMenuItemID(HMENU menu, int position); // -1 for a pop-up or a bad position
HMENU GetSubMenu(HMENU menu, int position);
// State flags of the item; for a pop-up the item count in the high byte. -1 when missing.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// Sends WM_INITMENUPOPUP to the owner, asks the back end; with TPM_RETURNCMD returns the
// command (0 for none), else posts WM_COMMAND with it to the owner and returns whether one
// was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

namespace platform::ui {
// The menu's items as text lines ("&Ouvrir...\t100", "-" for separators, "[grayed]",
// "[checked]" marks, pop-ups as "name >"), for logs and tests.
std::string DescribeMenu(HMENU menu);
} // namespace platform::ui
