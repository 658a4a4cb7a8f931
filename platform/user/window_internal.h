// Internal records of the window system, shared by its source files only.
#pragma once

#include "platform/user/user_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::user {

// RECT and POINT are packed records: their fields are compared by value, never bound to the
// references std::min and std::max take.
constexpr LONG MinL(LONG a, LONG b) {
    return a < b ? a : b;
}
constexpr LONG MaxL(LONG a, LONG b) {
    return a > b ? a : b;
}
constexpr LONG ClampL(LONG v, LONG lo, LONG hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

struct WindowState;
using StateFactory = std::unique_ptr<WindowState> (*)();

struct ClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;
    bool builtIn = false;
    ATOM atom = 0;
    std::vector<uint8_t> classExtra;
    StateFactory factory = nullptr; // built-in classes: their per-window data
};

// Per-class data of the built-in classes (controls, dialogs). A state may own stored-value
// slots of its own (the dialog slots DWL_...): `wide` tells the ...LongPtr form.
struct WindowState {
    virtual ~WindowState() = default;
    virtual bool ReadSlot(int /*index*/, bool /*wide*/, LONG_PTR* /*value*/) { return false; }
    virtual bool WriteSlot(int /*index*/, bool /*wide*/, LONG_PTR /*value*/, LONG_PTR* /*old*/) {
        return false;
    }
};

// Range, page and position of a scroll bar (a control's, or a window frame's own).
struct ScrollData {
    int minimum = 0;
    int maximum = 100;
    UINT page = 0;
    int position = 0;
    UINT disabledArrows = 0;
};

struct Window {
    HWND hwnd = 0;
    std::shared_ptr<ClassRecord> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0; // parent of a child window
    HWND owner = 0;  // owner of a top-level window
    UINT id = 0;
    HMENU menu = 0; // menu bar of a top-level window
    HINSTANCE instance = 0;
    std::string text;
    RECT rect{};    // relative to the parent's client area, or screen coordinates
    RECT restore{}; // the rectangle before maximising or minimising
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;
    std::vector<HWND> children; // Z order, top first
    bool destroying = false;
    bool redraw = true;
    bool updatePending = false;
    RECT update{};
    bool paintDelivered = false; // a WM_PAINT was handed out for `delivered`
    RECT delivered{};
    ScrollData hbar, vbar;
    std::unique_ptr<WindowState> state;
};

std::shared_ptr<Window> Find(HWND hwnd);
// As Find, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
std::shared_ptr<Window> Get(HWND hwnd);
template <class S> S* StateOf(const std::shared_ptr<Window>& w) {
    return w ? dynamic_cast<S*>(w->state.get()) : nullptr;
}
template <class S> S* StateOf(HWND hwnd) {
    return StateOf<S>(Find(hwnd));
}

// Registers the built-in classes once (idempotent).
void EnsureBuiltInClasses();
// Registers one built-in class: name, procedure, per-window state factory.
void RegisterBuiltInClass(const char* name, WNDPROC proc, StateFactory factory, HCURSOR cursor);

// The key a resource is kept under: its name, or "#" and the number of a MAKEINTRESOURCE.
std::string ResourceKey(LPCSTR name);

// Case-blind class-name test of a window ("Button", "Edit" ...).
bool IsClass(HWND hwnd, std::string_view name);

// Sends WM_COMMAND (id, code, hwnd) to the parent of a control.
void NotifyParent(HWND control, WORD code);
// Sends WM_NOTIFY with a lent NMHDR to the parent; returns its result.
LRESULT NotifyParentHeader(HWND control, UINT code);

// Non-client insets of a window of this style (caption, frame, menu bar, scroll bars).
RECT FrameInsets(DWORD style, DWORD exStyle, bool hasMenu);

// Screen position of a window's client origin.
POINT ClientOrigin(const std::shared_ptr<Window>& w);

// Top-level windows in Z order (top first), the desktop's children.
std::vector<HWND> TopLevelWindows();

// Built-in class procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
std::unique_ptr<WindowState> NewButtonState();
std::unique_ptr<WindowState> NewStaticState();
std::unique_ptr<WindowState> NewEditState();
std::unique_ptr<WindowState> NewListBoxState();
std::unique_ptr<WindowState> NewComboBoxState();
std::unique_ptr<WindowState> NewTabControlState();
std::unique_ptr<WindowState> NewDialogState();
std::unique_ptr<WindowState> NewScrollBarState();

// The dialog manager's part of a key press; true when it used the key itself.
bool DialogKeyDown(HWND dialog, const MSG& m);
// A mnemonic key ("&Ouvrir" answers O): clicks the button or focuses the field after the
// label that carries it; beeps and returns false when no item has it.
bool DialogMnemonic(HWND dialog, HWND from, char ch);
// A user's choice in a list box, combo box or tab control, with the notifications a user
// action gives (selection change; double click for list boxes).
bool ListUserSelect(HWND control, int index, bool doubleClick);
bool TabUserSelect(HWND control, int index);
// Case-blind text comparison and the locale collation used for sorted lists.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Painting from the message loop: a window of the filter (0: any) that needs painting, when
// something can paint; and the hand-over of its update rectangle to the WM_PAINT retrieved.
HWND NextWindowToPaint(HWND filter);
void PaintDelivered(HWND hwnd);
// Control painting: sends WM_CTLCOLOR... and, for owner-drawn controls, WM_DRAWITEM.
HDC ControlBeginPaint(HWND hwnd, PAINTSTRUCT* ps, UINT ctlColorMessage);
void SendDrawItem(HWND control, UINT ctlType, UINT itemId, UINT state, HDC dc, const RECT& rect,
                  DWORD itemData);
// WM_PAINT of a control drawn in one piece: an owner-drawn one (ownerDrawType ODT_..., not 0)
// gets one WM_DRAWITEM over its client area, any other asks its parent for colours with
// ctlColorMessage.
void PaintWholeControl(HWND control, UINT ctlColorMessage, UINT ownerDrawType, UINT itemState);
// WM_SETFONT and WM_GETFONT of a control or dialog that keeps the font it is given: true when
// `message` is one of them, with its result.
bool FontMessage(HFONT& font, UINT message, WPARAM wParam, LRESULT* result);

// Tells the back end that a window changed (see Backend::WindowChanged); SendMessageA calls
// it after the messages that change things, the rest after direct changes.
void Changed(HWND hwnd);
bool MessageMayChange(UINT message);

// Per-module reset hooks, called by platform::ui::Reset.
void ResetWindows();
void ResetMessages();
void ResetMenus();
void ResetClipboard();
void ResetSystem();
void ResetDialogs();
void ResetCommonDialogs();
// Forgets the timers and queued messages of a window being destroyed.
void ForgetWindowMessages(HWND hwnd);
// The focus window is being destroyed or hidden.
void FocusLost(HWND hwnd);

} // namespace platform::user
