/*
 * Holds the state that surrounds the windows: screen and work area, the table of cursors, the
 * cursor's position and display count, and three flags for each key. It all lives in one
 * SystemState reached through S(), and the public functions take its mutex before they touch it.
 * The setters in platform::ui play the part of the hardware and the user, while the Windows-style
 * functions read the outcome. Metrics are partly fixed numbers and partly worked out from
 * ScreenRect and WorkArea, so they follow a changed screen. ResetSystem puts the defaults back.
 */
#include "platform/user/system.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace {

struct CursorRecord {
    HINSTANCE module;
    std::string name; // "#n" for integer ids
    bool icon;
};

struct SystemState {
    std::recursive_mutex mutex;
    int screenWidth = 1280;
    int screenHeight = 1024;
    bool workAreaSet = false;
    RECT workArea{};
    platform::HandleTable<CursorRecord> cursors;
    HCURSOR current = 0;
    int showCount = 0;
    POINT cursorPos{0, 0};
    std::map<int, bool> down;
    std::map<int, bool> toggled;
    std::map<int, bool> pressedSince;
};

SystemState& S() {
    static SystemState s;
    return s;
}

// Looks a cursor up by module, kind and name, ignoring case, and adds it only if `add` is set.
// Reusing the entry found is what makes the same cursor give the same handle each time. The caller
// must hold the mutex.
HANDLE FindOrAdd(HINSTANCE module, LPCSTR name, bool icon, bool add) {
    SystemState& s = S();
    std::string key = platform::user::ResourceKey(name);
    HANDLE found = 0;
    s.cursors.ForEach([&](uint32_t id, CursorRecord& c) {
        if (!found && c.module == module && c.icon == icon &&
            platform::Cp1252EqualNoCase(c.name, key))
            found = id;
    });
    if (found || !add) return found;
    return s.cursors.Add(CursorRecord{module, key, icon});
}

// Only integer ids within these two ranges, ends included, pass; a name given as a string does
// not.
bool IsSystemCursorId(LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return false;
    uintptr_t id = uintptr_t(name);
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651);
}

} // namespace

namespace platform::user {

// Turns both forms of a resource name into one string key: the integer id 32512 becomes "#32512",
// and a string is taken as it is. An integer id and its "#n" spelling therefore name the same
// resource.
std::string ResourceKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(uintptr_t(name));
    return name;
}

void ResetSystem() {
    SystemState& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.screenWidth = 1280;
    s.screenHeight = 1024;
    // The old rectangle can stay in workArea, since WorkArea reads it only while this flag is set.
    s.workAreaSet = false;
    // Cursor handles given out earlier no longer count as known after this, so current has to go
    // back to 0 with the table.
    s.cursors.Clear();
    s.current = 0;
    s.showCount = 0;
    s.cursorPos = {0, 0};
    s.down.clear();
    s.toggled.clear();
    s.pressedSince.clear();
}
} // namespace platform::user

int GetSystemMetrics(int index) {
    RECT screen = platform::ui::ScreenRect();
    RECT work = platform::ui::WorkArea();
    int cx = screen.right - screen.left, cy = screen.bottom - screen.top;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return cy;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 19;
    case SM_CXFULLSCREEN:
        return work.right - work.left;
    case SM_CYFULLSCREEN:
        // The work area less one caption of 19: with the defaults, 984 - 19 = 965.
        return work.bottom - work.top - 19;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXMAXIMIZED:
        // A maximized window is 8 wider and 8 higher than the work area: 1288 by 992 with the
        // defaults.
        return work.right - work.left + 8;
    case SM_CYMAXIMIZED:
        return work.bottom - work.top + 8;
    case SM_CMONITORS:
        return 1;
    }
    return 0;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni) {
    (void)uiParam;
    (void)winIni;
    // A null param fails in the same way as an action that is not supported.
    if (action == SPI_GETWORKAREA && param) {
        *static_cast<RECT*>(param) = platform::ui::WorkArea();
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    if (!instance) {
        if (!IsSystemCursorId(name)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        // System cursors are not listed beforehand; each enters the table when it is first asked
        // for.
        return FindOrAdd(0, name, false, true);
    }
    // A module's cursor is only looked up here, never added, so RegisterCursor must have run for
    // it first.
    HCURSOR c = FindOrAdd(instance, name, false, false);
    if (!c) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return c;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // Zero is allowed and means no cursor. A return of 0 can thus mean either that none was set
    // before or that the handle was bad; only the second sets an error.
    if (cursor && !S().cursors.Contains(cursor)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return 0;
    }
    HCURSOR old = S().current;
    S().current = cursor;
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return S().current;
}

int ShowCursor(BOOL show) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // This is a counter and not a switch: after two hides it stands at -2, and it takes two shows
    // to bring it back to 0.
    return show ? ++S().showCount : --S().showCount;
}

BOOL GetCursorPos(POINT* out) {
    if (!out) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    *out = S().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    RECT screen = platform::ui::ScreenRect();
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // The right and bottom edges lie outside the screen, hence the - 1: on a screen 1280 wide, an
    // x of 5000 is held at 1279.
    S().cursorPos = {platform::user::ClampL(x, screen.left, screen.right - 1),
                     platform::user::ClampL(y, screen.top, screen.bottom - 1)};
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) {
    // Cursors are shared resources: they stay valid, as loaded cursors do on Windows.
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return S().cursors.Contains(cursor);
}

SHORT GetKeyState(int vk) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    SHORT v = 0;
    // Indexing the map adds an entry for a key not seen before, so even this query writes to the
    // state and needs the lock.
    if (S().down[vk]) v = SHORT(0x8000);
    if (S().toggled[vk]) v = SHORT(v | 1);
    return v;
}

SHORT GetAsyncKeyState(int vk) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    SHORT v = 0;
    if (S().down[vk]) v = SHORT(0x8000);
    if (S().pressedSince[vk]) v = SHORT(v | 1);
    // Reading uses the mark up: a second call reports the key as not pressed unless it was pressed
    // again in between.
    S().pressedSince[vk] = false;
    return v;
}

BOOL MessageBeep(UINT type) {
    platform::ui::LogEvent({platform::ui::EventKind::Beep, "", "", "", type, 0, ""});
    return TRUE;
}

namespace platform::ui {

void SetScreenSize(int width, int height) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // Width and height fall back separately, so a bad width does not discard a good height.
    S().screenWidth = width > 0 ? width : 1280;
    S().screenHeight = height > 0 ? height : 1024;
}

void SetWorkArea(const RECT* area) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().workAreaSet = area != nullptr;
    if (area) S().workArea = *area;
}

RECT ScreenRect() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return RECT{0, 0, S().screenWidth, S().screenHeight};
}

RECT WorkArea() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    if (S().workAreaSet) return S().workArea;
    // Without a set work area, 40 pixels come off the bottom: 1024 - 40 = 984. A screen lower than
    // that gives an empty area and not a negative height.
    return RECT{0, 0, S().screenWidth, std::max(S().screenHeight - 40, 0)};
}

void SetKeyDown(int vk, bool down) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // Only the change from up to down counts as a press. Setting a key down that is already down,
    // as auto-repeat would, neither flips its toggle again nor marks a new press.
    if (down && !S().down[vk]) {
        S().pressedSince[vk] = true;
        S().toggled[vk] = !S().toggled[vk];
    }
    S().down[vk] = down;
}

void SetKeyToggled(int vk, bool on) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().toggled[vk] = on;
}

void PressKey(int vk) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // Down and toggled stay as they were, so GetKeyState does not notice the tap; only
    // GetAsyncKeyState reports it.
    S().pressedSince[vk] = true;
}

HCURSOR RegisterCursor(HINSTANCE instance, LPCSTR name) {
    if (!name) return 0;
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return FindOrAdd(instance, name, false, true);
}

} // namespace platform::ui
