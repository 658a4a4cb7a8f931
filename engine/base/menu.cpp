/*
 * Finds pop-ups by a command inside them, so a caller needs neither handle nor position.
 * Refilling, enabling and deleting all start from MENU_FindPopup, which tries MENU_GetItemPos on
 * each direct sub-menu. As the command is the only key, a refilled pop-up has to keep it on an
 * item, or the next call would not find it.
 */
#include "engine/base/menu.h"

#include "engine/base/dico.h"
#include "platform/user/menu.h"

#include <cstring>
#include <string>

int MENU_GetItemPos(uint32_t menu, UINT command) {
    int n = GetMenuItemCount(menu);
    // Entries that open a sub-menu are skipped: GetMenuItemID gives -1 for them, which a command
    // of 0xFFFFFFFF would match.
    for (int i = 0; i < n; ++i)
        if (!GetSubMenu(menu, i) && GetMenuItemID(menu, i) == command) return i;
    return -1;
}

uint32_t MENU_FindPopup(uint32_t menu, UINT command, int* position) {
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub && MENU_GetItemPos(sub, command) >= 0) {
            if (position) *position = i;
            return sub;
        }
    }
    return 0;
}

int MENU_PutPopupMenuItems(uint32_t menu, UINT command, const LIST* names) {
    HMENU popup = MENU_FindPopup(menu, command, nullptr);
    if (!popup) return 0;
    // Items move up after each deletion, so position 0 is always the next one; the break keeps a
    // refused deletion from looping forever.
    while (GetMenuItemCount(popup) > 0)
        if (!DeleteMenu(popup, 0, MF_BYPOSITION)) break;
    int count = names ? names->count : 0;
    int size = names ? names->itemSize : 0;
    if (count <= 0 || size <= 0) {
        char text[64] = "";
        ILS(0, 24027, text, sizeof text);
        // The greyed item still carries the command, which lets a later refill find this pop-up.
        AppendMenuA(popup, MF_STRING | MF_GRAYED | MF_DISABLED, command, text);
        return 1;
    }
    std::string record(size_t(size), '\0');
    for (int i = 0; i < count; ++i) {
        std::memset(record.data(), 0, record.size());
        names->GetItem(record.data(), i, 0);
        std::string name(record.c_str()); // stops at the record's NUL, never past its end
        std::string text = name.find("...") != std::string::npos ? name : "&" + name + "...";
        AppendMenuA(popup, MF_STRING, command + UINT(i), text.c_str());
    }
    return 1;
}

void MENU_EnablePopup(uint32_t menu, UINT command, int enable) {
    int position = -1;
    if (!MENU_FindPopup(menu, command, &position)) return;
    // By position, since a pop-up entry has no command of its own.
    EnableMenuItem(menu, UINT(position),
                   MF_BYPOSITION | (enable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

int MENU_DeletePopup(uint32_t menu, UINT command) {
    int position = -1;
    if (!MENU_FindPopup(menu, command, &position)) return 0;
    return DeleteMenu(menu, UINT(position), MF_BYPOSITION) ? 1 : 0;
}

int MENU_DeleteItemFrom(uint32_t menu, UINT command, int offset) {
    int position = MENU_GetItemPos(menu, command);
    if (position >= 0) {
        // With the command at position 4, an offset of -1 deletes item 3.
        int target = position + offset;
        if (target < 0) return 0;
        return DeleteMenu(menu, UINT(target), MF_BYPOSITION) ? 1 : 0;
    }
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        // Recursion reaches nested sub-menus at any depth, unlike MENU_FindPopup.
        if (sub && MENU_DeleteItemFrom(sub, command, offset)) return 1;
    }
    return 0;
}
