// Menus that the engine's hosts share: finding items and pop-ups by command, the pop-up of
// recent names refilled from a list, enabling and deleting pop-ups. Each takes the menu that
// holds the pop-ups (as a rule a window's menu bar).
#pragma once

#include "engine/base/list.h"
#include "platform/kernel/types.h"

#include <cstdint>

// Position of the item with that command in this menu, -1 when absent.
int MENU_GetItemPos(uint32_t menu, UINT command);
// The direct pop-up (searched from the last to the first) that holds the command, and its
// position when asked; 0 when none.
uint32_t MENU_FindPopup(uint32_t menu, UINT command, int* position);
// In the pop-up holding the command: deletes every item, then one item per name of the list
// (fixed-size records beginning with the name) with commands command, command + 1 ...; the
// text is the name when it contains "...", else "&<name>...". An empty list gives one greyed
// item "(Vide)" (string 24027, translated) with the command. 1 when done, 0 when no pop-up
// holds the command.
int MENU_PutPopupMenuItems(uint32_t menu, UINT command, const LIST* names);
// Enables, or disables and greys, the pop-up holding the command.
void MENU_EnablePopup(uint32_t menu, UINT command, int enable);
// Deletes the pop-up holding the command; 1 or 0.
int MENU_DeletePopup(uint32_t menu, UINT command);
// Deletes the item at (position of the command + offset) of the menu holding the command,
// searching the pop-ups when this menu does not hold it; 1 or 0.
int MENU_DeleteItemFrom(uint32_t menu, UINT command, int offset);
