// Windows: classes, creation and destruction, texts, stored values, state, geometry, focus
// and activation, enumeration and hit testing, invalidation.
//
// A window is a 32-bit HWND from the platform's handle table; every call checks it and an
// unknown or destroyed window gives the call's failure result with last error
// ERROR_INVALID_WINDOW_HANDLE. Child windows keep their rectangle relative to the parent's
// client area, top-level windows in screen coordinates of the fixed virtual screen
// (system.h). The non-client frame (caption, borders, menu bar, scroll bars) has the fixed
// classic metrics, so client sizes come out as on the originals' screens.
//
// Windows belong to the thread that creates them and are used from that thread (the engine
// has one user-interface thread); other threads may post to them (message.h).
#pragma once

#include "platform/user/pointer_args.h"
#include "platform/user/user_types.h"

// Classes. Names are matched without regard to case; the built-in control classes ("Button",
// "Edit", "Static", "ListBox", "ComboBox", "ScrollBar", WC_TABCONTROLA, WC_DIALOG) are always
// present.
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, LPSTR out, int size);
DWORD GetClassLongA(HWND hwnd, int index);
DWORD SetClassLongA(HWND hwnd, int index, LONG value);

// Creation: WM_GETMINMAXINFO (top-level), WM_NCCREATE, WM_CREATE (both with a lent
// CREATESTRUCTA; -1 from WM_CREATE or FALSE from WM_NCCREATE fails the call), then WM_SIZE
// and WM_MOVE; WS_VISIBLE shows the window last. `menu` is the control id for WS_CHILD.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}
// Owned windows go first, then the window gets WM_DESTROY, its children are destroyed
// (each fully), and last it gets WM_NCDESTROY. Its timers and queued messages go with it.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

// The default procedure: texts, WM_CLOSE -> DestroyWindow, WM_WINDOWPOSCHANGED -> WM_MOVE
// and WM_SIZE, WM_ACTIVATE -> focus, WM_SETREDRAW, WM_PAINT validation ...
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of a window (Windows' GWLP_WNDPROC, typed: a procedure is never stored as
// a number). SetWindowProc returns the previous one, for subclassing.
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);

// Relations.
HWND GetParent(HWND hwnd); // the parent of a child, the owner of a popup
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetAncestorTopLevel(HWND hwnd);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);

// Texts (WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH to the window's procedure).
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR out, int size);
int GetWindowTextLengthA(HWND hwnd);

// Stored values. The 32-bit forms hold 32-bit values (styles, id, user data, the dialog
// slots DWL_MSGRESULT and DWL_USER, extra bytes of the class). The ...Ptr forms hold
// native pointer-sized values at GWLP_USERDATA and the dialog slots DWLP_...; a slot
// written with a value wider than 32 bits reads back through the 32-bit form as 0 with
// last error ERROR_INVALID_DATA, never truncated. Styles set here do not repaint.
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
constexpr DWORD ERROR_INVALID_DATA = 13;

// State.
BOOL EnableWindow(HWND hwnd, BOOL enable); // nonzero when it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command); // nonzero when it was visible before
BOOL IsWindowVisible(HWND hwnd);         // WS_VISIBLE on it and every ancestor
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// Geometry.
BOOL GetWindowRect(HWND hwnd, RECT* out); // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* out); // (0, 0, width, height)
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// Rectangle helpers.
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT p);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL CopyRect(RECT* out, const RECT* in);

// Focus and activation (per process; the engine has one user-interface thread). Focus
// changes send WM_KILLFOCUS then WM_SETFOCUS; activation sends WM_ACTIVATE to the window
// losing and the window gaining it. A disabled window can't take the focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
HWND GetCapture();
BOOL ReleaseCapture();

// Enumeration (snapshot taken first, so callbacks may destroy windows). EnumChildWindows
// visits every descendant, depth first in Z order; EnumWindows the top-level windows.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// The same with a record lent to the callback for the enumeration (platform::LParamPointer).
template <class T> BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, T* record) {
    platform::PointerLoan loan(record, sizeof(T), typeid(T), !std::is_const_v<T>);
    return EnumChildWindows(parent, proc, loan.token());
}
template <class T> BOOL EnumWindows(WNDENUMPROC proc, T* record) {
    platform::PointerLoan loan(record, sizeof(T), typeid(T), !std::is_const_v<T>);
    return EnumWindows(proc, loan.token());
}
// Hit testing on visible windows. WindowFromPoint takes screen coordinates and returns the
// deepest visible and enabled window there; ChildWindowFromPoint takes client
// coordinates of `parent` and returns a direct child (or parent itself, or 0 outside).
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags);

// Invalidation and painting. Windows accumulate an update rectangle (showing a window
// invalidates it and its shown children); UpdateWindow sends WM_PAINT when it is not empty
// and a device-context provider is installed (the drawing layer installs one), else it only
// validates. With a provider, the message loop also hands out WM_PAINT for windows that need
// it once nothing else is queued (each update once, even if the procedure never validates).
// BeginPaint takes the window's context from that provider (0 without one) and validates.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, uint32_t region, UINT flags);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

namespace platform::ui {

// Where painting takes its device contexts: get returns a context for the window's client
// area (0 when none), release gives it back. Both null: no painting.
struct WindowDcProvider {
    HDC (*get)(HWND hwnd) = nullptr;
    void (*release)(HWND hwnd, HDC dc) = nullptr;
};
void SetWindowDcProvider(WindowDcProvider provider);

// Number of live windows (leak checks in tests).
size_t LiveWindowCount();

} // namespace platform::ui
