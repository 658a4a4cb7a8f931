/*
 * Keeps menus as item lists in one handle table and runs the Win32 menu calls on them, from
 * building and editing to tracking a pop-up. A pop-up item stores its sub-menu's handle as its id,
 * so a menu tree is walked by table lookups rather than through nested objects. Calls that name an
 * item check the menu handle, let Locate turn a position or command into an owner menu and an
 * index, then act on that slot. Tracking passes the menu to the UI backend and reports the choice
 * to the owner window.
 */
#include "platform/user/menu.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <cstring>

namespace {

struct MenuItem {
    UINT flags = 0; // MF_ state and kind bits, MF_POPUP for pop-ups
    UINT id = 0;    // command id, or the sub-menu
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Built on first use, so no other static object can reach the table before it exists.
platform::HandleTable<Menu>& Menus() {
    static platform::HandleTable<Menu> table;
    return table;
}

Menu* GetMenuRecord(HMENU menu) {
    Menu* m = Menus().Get(menu);
    if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// Finds an item by position or command (searching the pop-ups), giving its menu and index.
bool Locate(HMENU menu, UINT item, UINT flags, HMENU* owner, size_t* index, int depth = 0) {
    // The depth limit ends the search when sub-menus link back to each other. A sub-menu that is
    // already gone counts as holding nothing. The outputs are written only on success.
    Menu* m = Menus().Get(menu);
    if (!m || depth > 16) return false;
    if (flags & MF_BYPOSITION) {
        // Positions count in this menu alone: with three items 0 to 2 are found and 3 fails,
        // whatever the sub-menus hold.
        if (item >= m->items.size()) return false;
        *owner = menu;
        *index = item;
        return true;
    }
    // The menu's own items come before its sub-menus, so a command here wins over the same id
    // deeper down. Pop-ups are passed over because their id is a handle, which could equal a
    // command number.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = menu;
            *index = i;
            return true;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem it = m->items[i];
        if ((it.flags & MF_POPUP) && Locate(it.id, item, flags, owner, index, depth + 1))
            return true;
    }
    return false;
}

// The pointer goes into the item vector, so inserting into or erasing from that menu invalidates
// it.
MenuItem* ItemAt(HMENU owner, size_t index) {
    Menu* m = Menus().Get(owner);
    return m && index < m->items.size() ? &m->items[index] : nullptr;
}

// The item a call names: by position (MF_BYPOSITION in flags) or by command in the menu and
// its submenus. Null when there is none (ERROR_INVALID_MENU_HANDLE when `menu` is no menu).
MenuItem* CallItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner;
    size_t index;
    // GetMenuRecord goes first because it sets the last error, which Locate never does.
    if (!GetMenuRecord(menu) || !Locate(menu, item, flags & MF_BYPOSITION, &owner, &index))
        return nullptr;
    return ItemAt(owner, index);
}

bool MakeItem(UINT flags, UINT item, LPCSTR text, MenuItem* out) {
    out->flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_CHANGE | MF_REMOVE);
    out->id = item;
    if (flags & MF_POPUP) {
        // The sub-menu must exist before an item can link to it. Callers build the item before
        // changing a list, so a failure here leaves their menu as it was.
        if (!Menus().Get(item)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        Menus().Get(item)->popup = true;
    }
    // Separator, bitmap and owner-draw items may pass something other than a string here, so the
    // pointer is read only for the remaining kinds.
    out->text = (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) ? text : "";
    return true;
}

// Writes one line per item, two spaces in per level. A checked "Open" with id 5 gives "Open", a
// tab, then "5 [checked]"; a pop-up ends in " >" and its own items follow.
void Describe(HMENU menu, int depth, std::string& out) {
    Menu* m = Menus().Get(menu);
    if (!m || depth > 16) return;
    for (const auto& it : m->items) {
        out.append(size_t(depth) * 2, ' ');
        if (it.flags & MF_SEPARATOR) {
            out += "-\n";
            continue;
        }
        out += it.text;
        if (it.flags & MF_POPUP)
            out += " >";
        else
            out += "\t" + std::to_string(it.id);
        if (it.flags & MF_GRAYED) out += " [grayed]";
        if (it.flags & MF_DISABLED) out += " [disabled]";
        if (it.flags & MF_CHECKED) out += " [checked]";
        out += "\n";
        if (it.flags & MF_POPUP) Describe(it.id, depth + 1, out);
    }
}

// Window -> its menu bar, kept in the window record.
} // namespace

namespace platform::user {
void ResetMenus() {
    Menus().Clear();
}
} // namespace platform::user

HMENU CreateMenu() {
    return Menus().Add(Menu{false, {}});
}
HMENU CreatePopupMenu() {
    return Menus().Add(Menu{true, {}});
}

BOOL DestroyMenu(HMENU menu) {
    // The record leaves the table before its sub-menus are visited, so a menu that links back to
    // itself is not found again and the recursion ends.
    auto taken = Menus().Take(menu);
    if (!taken) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    for (const auto& it : taken->items)
        if (it.flags & MF_POPUP) DestroyMenu(it.id);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return Menus().Contains(menu);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT item, LPCSTR text) {
    Menu* m = GetMenuRecord(menu);
    MenuItem it;
    if (!m || !MakeItem(flags, item, text, &it)) return FALSE;
    m = Menus().Get(menu);
    m->items.push_back(std::move(it));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT item, LPCSTR text) {
    if (!GetMenuRecord(menu)) return FALSE;
    MenuItem it;
    if (!MakeItem(flags, item, text, &it)) return FALSE;
    HMENU owner = menu;
    size_t index;
    // The new item goes in front of the one found: position 1 in A, B gives A, new, B. A command
    // found in a sub-menu puts the new item into that sub-menu.
    if (!Locate(menu, position, flags & MF_BYPOSITION, &owner, &index)) {
        // Past the end (or an unknown command): appended to the menu itself.
        owner = menu;
        index = Menus().Get(menu)->items.size();
    }
    Menu* m = Menus().Get(owner);
    m->items.insert(m->items.begin() + long(index), std::move(it));
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT item, LPCSTR text) {
    HMENU owner;
    size_t index;
    if (!GetMenuRecord(menu) || !Locate(menu, position, flags & MF_BYPOSITION, &owner, &index))
        return FALSE;
    MenuItem it;
    if (!MakeItem(flags, item, text, &it)) return FALSE;
    MenuItem* target = ItemAt(owner, index);
    // The replaced sub-menu is destroyed unless the new item carries the same handle, which would
    // then be left dead. The slot is looked up afresh afterwards because the table has changed.
    if ((target->flags & MF_POPUP) && (!(it.flags & MF_POPUP) || it.id != target->id))
        DestroyMenu(target->id);
    *ItemAt(owner, index) = std::move(it);
    return TRUE;
}

static BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroy) {
    HMENU owner;
    size_t index;
    if (!GetMenuRecord(menu) || !Locate(menu, position, flags & MF_BYPOSITION, &owner, &index))
        return FALSE;
    Menu* m = Menus().Get(owner);
    // Copied because erasing destroys the item, while its flags and id are still needed to destroy
    // the sub-menu.
    MenuItem it = m->items[index];
    m->items.erase(m->items.begin() + long(index));
    if (destroy && (it.flags & MF_POPUP)) DestroyMenu(it.id);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return RemoveItem(menu, position, flags, true);
}
// A detached sub-menu stays in the table. Destroying the former parent no longer reaches it, so
// the caller must reuse or destroy it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return RemoveItem(menu, position, flags, false);
}

// Replaces both bits and returns the old ones, so 0 means the item was enabled and -1 that there
// is none.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = CallItem(menu, item, flags);
    if (!it) return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return BOOL(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = CallItem(menu, item, flags);
    if (!it) return DWORD(-1);
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Both ends are included: 10 to 12 with check 11 sets 11 and clears 10 and 12. Numbers without an
// item are skipped. If `check` is not met the others are still cleared, and the result is FALSE.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    if (!GetMenuRecord(menu)) return FALSE;
    bool found = false;
    for (UINT i = first; i <= last; ++i) {
        HMENU owner;
        size_t index;
        if (!Locate(menu, i, flags & MF_BYPOSITION, &owner, &index)) continue;
        MenuItem* it = ItemAt(owner, index);
        if (i == check) {
            it->flags |= MF_CHECKED;
            found = true;
        } else {
            it->flags &= ~MF_CHECKED;
        }
        if (i == last) break;
    }
    return found;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = GetMenuRecord(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = GetMenuRecord(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return UINT(-1);
    const MenuItem& it = m->items[size_t(position)];
    // A pop-up's id is a handle, so it must not be returned as a command.
    if (it.flags & MF_POPUP) return UINT(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = GetMenuRecord(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return 0;
    const MenuItem& it = m->items[size_t(position)];
    return (it.flags & MF_POPUP) ? it.id : 0;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const MenuItem* it = CallItem(menu, item, flags);
    if (!it) return UINT(-1);
    UINT state = it->flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK |
                              MF_MENUBARBREAK | MF_OWNERDRAW | MF_BITMAP);
    // For a pop-up the item count sits above the low byte, so higher flag bits are masked off
    // first. A plain pop-up (0x10) with three items gives 0x310.
    if (it->flags & MF_POPUP) {
        Menu* sub = Menus().Get(it->id);
        state = (state & 0xFF) | (UINT(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags) {
    const MenuItem* it = CallItem(menu, item, flags);
    if (!it) return 0;
    const std::string& text = it->text;
    // Without a buffer the full length is returned. Otherwise one byte is kept for the terminator:
    // "Open" with size 4 becomes "Ope" and returns 3.
    if (!out || size <= 0) return int(text.size());
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return int(n);
}

HMENU GetMenu(HWND hwnd) {
    auto w = platform::user::Get(hwnd);
    // Win32 uses a child window's menu slot for its control id, so it is not reported as a menu.
    return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    auto w = platform::user::Get(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    // Zero is accepted and takes the menu off the window. The previous menu is not destroyed.
    if (menu && !GetMenuRecord(menu)) return FALSE;
    RECT r;
    GetWindowRect(hwnd, &r);
    w->menu = menu;
    // The frame changed: the client area gets the news.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT c;
    GetClientRect(hwnd, &c);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.right), WORD(c.bottom)));
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    return IsWindow(hwnd);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect) {
    (void)reserved;
    (void)rect;
    if (!GetMenuRecord(menu)) return FALSE;
    if (!platform::user::Get(owner)) return FALSE;
    // Sent, not posted, so the owner can change the items before the backend shows them.
    SendMessageA(owner, WM_INITMENUPOPUP, WPARAM(menu), 0);
    UINT command = platform::ui::CurrentBackend().TrackPopupMenu(menu, x, y, owner);
    // Checked against the menu as it stands now, since handlers may have changed it. A command
    // that is missing, grayed or disabled counts as no choice.
    if (command) {
        HMENU where;
        size_t index;
        if (!Locate(menu, command, MF_BYCOMMAND, &where, &index) ||
            (ItemAt(where, index)->flags & (MF_GRAYED | MF_DISABLED)))
            command = 0;
    }
    platform::ui::LogEvent({platform::ui::EventKind::PopupMenu, "", "",
                            platform::ui::DescribeMenu(menu), flags, int(command), ""});
    // With TPM_RETURNCMD the command itself is the result and nothing is posted. Otherwise
    // WM_COMMAND is queued, and the owner handles it when it next takes messages.
    if (flags & TPM_RETURNCMD) return BOOL(command);
    if (command && !(flags & TPM_NONOTIFY)) PostMessageA(owner, WM_COMMAND, command, 0);
    return command ? TRUE : FALSE;
}

namespace platform::ui {

// An unknown handle gives an empty string and leaves the last error alone.
std::string DescribeMenu(HMENU menu) {
    std::string out;
    Describe(menu, 0, out);
    return out;
}

} // namespace platform::ui
