/*
 * Implements a Win32-style window manager on in-memory records: a class registry, a handle table
 * of windows, parent, owner and Z-order links, focus, activation and capture, geometry, and paint
 * bookkeeping. The shared state sits in one Globals object reached through G(). CreateWindowExA
 * looks up a class, puts a Window in the table and in a sibling list, then sends the creation
 * messages; later changes are reported to the window's procedure with SendMessageA, and
 * DefWindowProcA turns some of those messages into further calls. A procedure may destroy windows
 * while it handles a message, so callers hold shared_ptr copies and ask IsWindow again before
 * going on. Invalidated areas collect in a per-window update rectangle until NextWindowToPaint
 * picks the window and PaintDelivered or BeginPaint takes the area over.
 */
#include "platform/user/window.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform::user {
namespace {

struct Globals {
    // Recursive because locked functions call each other: EnsureBuiltInClasses holds it while
    // RegisterBuiltInClass locks it again, and RegisterClassA holds it around FindClass.
    std::recursive_mutex classMutex;
    std::vector<std::shared_ptr<ClassRecord>> classes;
    // Built-in and program classes draw from this one counter under classMutex. Values stay below
    // 0x10000, so an atom can be passed back in place of a class name and be recognised by
    // IS_INTRESOURCE.
    ATOM nextAtom = 0xC000;
    bool builtIns = false;
    platform::HandleTable<std::shared_ptr<Window>> windows;
    // Guards taking a copy of a record against its removal by the owning thread (other
    // threads look windows up to post to them).
    std::mutex tableMutex;
    std::vector<HWND> topLevel; // Z order, top first
    // Stays 0 until Desktop() first builds the record. The desktop is not entered in topLevel, so
    // code that walks that list does not meet it.
    HWND desktop = 0;
    HWND focus = 0;
    HWND active = 0;
    // The window that captures the mouse, or 0. DestroyWindow clears it for a whole subtree,
    // EnableWindow just for the disabled window itself.
    HWND capture = 0;
    // Callbacks that supply and take back device contexts. While `get` is unset, NextWindowToPaint
    // reports nothing and UpdateWindow validates instead of sending WM_PAINT.
    platform::ui::WindowDcProvider dc;
};

// The function-local static is built on first use, so static initialisers elsewhere can call in
// here without depending on initialisation order.
Globals& G() {
    static Globals g;
    return g;
}

// Gives integer and string class names one text form to store and compare: the integer 100 becomes
// "#100", and a null name becomes an empty string.
std::string ClassKey(LPCSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(uintptr_t(name));
    return name;
}

// An integer name is matched by atom alone, whatever the instance. A string name prefers a class
// of the asking instance and returns it at once; otherwise the last matching built-in or
// CS_GLOBALCLASS class is used. A program can thus shadow a built-in name for itself. With
// anyInstance the first name match in registration order wins.
std::shared_ptr<ClassRecord> FindClass(LPCSTR name, HINSTANCE instance, bool anyInstance) {
    if (!name) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(G().classMutex);
    if (IS_INTRESOURCE(name)) {
        ATOM atom = ATOM(uintptr_t(name));
        for (auto& c : G().classes)
            if (c->atom == atom) return c;
        return nullptr;
    }
    std::shared_ptr<ClassRecord> global;
    for (auto& c : G().classes) {
        if (!platform::Cp1252EqualNoCase(c->name, name)) continue;
        if (anyInstance || c->instance == instance) return c;
        if (c->builtIn || (c->style & CS_GLOBALCLASS)) global = c;
    }
    return global;
}

// Returns a pointer into the live list, so it holds just as long as the parent stays in the table.
// It is null when the parent is already gone, which callers have to test.
std::vector<HWND>* SiblingList(const std::shared_ptr<Window>& w) {
    if (!w->parent) return &G().topLevel;
    auto p = Find(w->parent);
    return p ? &p->children : nullptr;
}

// Walks up from `h` through parent links, so a window counts as part of its own subtree. Owner
// links are not followed: an owned popup is outside its owner's subtree. A zero `h` or a broken
// chain gives false.
bool InSubtree(HWND root, HWND h) {
    for (HWND cur = h; cur;) {
        if (cur == root) return true;
        auto w = Find(cur);
        if (!w) return false;
        cur = w->parent;
    }
    return false;
}

// Works with ClientOrigin in mutual recursion: a child's rect is relative to its parent's client
// area, whose screen position depends on the parent's own origin. With a top-level window at (100,
// 50) and insets of 4 left and 23 top, a child at (10, 10) lands at (114, 83).
POINT WindowOrigin(const std::shared_ptr<Window>& w) {
    if (!w->parent) return {w->rect.left, w->rect.top};
    auto p = Find(w->parent);
    POINT o = p ? ClientOrigin(p) : POINT{0, 0};
    return {o.x + w->rect.left, o.y + w->rect.top};
}

// The menu inset is left out for child windows, which have an id in place of a menu. The result is
// clamped at zero, so a window smaller than its frame has an empty client area, not a negative
// one.
SIZE ClientSize(const std::shared_ptr<Window>& w) {
    RECT in = FrameInsets(w->style, w->exStyle, w->menu != 0 && !(w->style & WS_CHILD));
    LONG cx = (w->rect.right - w->rect.left) - in.left - in.right;
    LONG cy = (w->rect.bottom - w->rect.top) - in.top - in.bottom;
    return {std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// WS_VISIBLE on the window is not enough: each ancestor up to the top level must have it too. A
// parent that can no longer be found makes the window count as hidden.
bool Visible(const std::shared_ptr<Window>& w) {
    for (auto cur = w; cur;) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (!cur->parent) return true;
        cur = Find(cur->parent);
    }
    return false;
}

// Appends depth first, a window ahead of its own children, and leaves out `parent` itself. No
// messages are sent during the walk, so the child lists can't change under the loop; callers act
// on the collected handles afterwards.
void Descendants(HWND parent, std::vector<HWND>& out) {
    auto w = Find(parent);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        Descendants(c, out);
    }
}

LRESULT DesktopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// Built on demand, and built again once its handle has left the table, as after ResetWindows. Its
// class record is not put in the registry, so FindClass can't find it and no window can be created
// from it.
HWND Desktop() {
    Globals& g = G();
    if (g.desktop && g.windows.Contains(g.desktop)) return g.desktop;
    auto w = std::make_shared<Window>();
    auto cls = std::make_shared<ClassRecord>();
    cls->name = "#32769";
    cls->proc = DesktopProc;
    cls->builtIn = true;
    w->cls = cls;
    w->proc = DesktopProc;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_POPUP;
    w->rect = platform::ui::ScreenRect();
    {
        std::lock_guard<std::mutex> lock(g.tableMutex);
        g.desktop = g.windows.Add(w);
    }
    // The handle is known only after Add returns it, so the record gets its own hwnd in a second
    // step.
    w->hwnd = g.desktop;
    return g.desktop;
}

// The limits a window starts from before its WM_GETMINMAXINFO handler adjusts them. Fields not set
// here, such as the maximized position, stay zero.
MINMAXINFO DefaultMinMax() {
    MINMAXINFO mmi{};
    RECT s = platform::ui::ScreenRect();
    mmi.ptMaxSize = {s.right - s.left, s.bottom - s.top};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    return mmi;
}

// The window's top-level ancestor.
HWND TopLevelOf(HWND h) {
    auto w = Find(h);
    // A missing ancestor ends the loop with a null record, and the answer is then 0, not the last
    // window reached.
    while (w && w->parent)
        w = Find(w->parent);
    return w ? w->hwnd : 0;
}

} // namespace

// The shared_ptr is copied under the lock, so the record outlives its removal from the table for
// as long as the caller holds it. Having a record therefore does not prove that the window still
// exists; IsWindow does. The last error is left alone, which suits internal lookups.
std::shared_ptr<Window> Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard<std::mutex> lock(G().tableMutex);
    auto* p = G().windows.Get(hwnd);
    return p ? *p : nullptr;
}

// The form for public calls: the same lookup as Find, but a failure also sets
// ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> Get(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Does not look for duplicates; the builtIns flag in EnsureBuiltInClasses keeps the set from being
// entered twice. The factory creates the per-window state that CreateWindowExA attaches.
void RegisterBuiltInClass(const char* name, WNDPROC proc, StateFactory factory, HCURSOR cursor) {
    std::lock_guard<std::recursive_mutex> lock(G().classMutex);
    auto c = std::make_shared<ClassRecord>();
    c->name = name;
    c->proc = proc;
    c->factory = factory;
    c->builtIn = true;
    c->style = CS_GLOBALCLASS | CS_DBLCLKS;
    c->cursor = cursor;
    c->atom = G().nextAtom++;
    G().classes.push_back(c);
}

void EnsureBuiltInClasses() {
    std::lock_guard<std::recursive_mutex> lock(G().classMutex);
    if (G().builtIns) return;
    // Set before the registrations, so a nested call on this thread, which the recursive mutex
    // lets in, returns at once.
    G().builtIns = true;
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW);
    HCURSOR beam = LoadCursorA(0, IDC_IBEAM);
    RegisterBuiltInClass("Button", ButtonProc, NewButtonState, arrow);
    RegisterBuiltInClass("Static", StaticProc, NewStaticState, arrow);
    RegisterBuiltInClass("Edit", EditProc, NewEditState, beam);
    RegisterBuiltInClass("ListBox", ListBoxProc, NewListBoxState, arrow);
    RegisterBuiltInClass("ComboBox", ComboBoxProc, NewComboBoxState, arrow);
    RegisterBuiltInClass(WC_TABCONTROLA, TabControlProc, NewTabControlState, arrow);
    RegisterBuiltInClass(WC_DIALOG, DialogProc, NewDialogState, arrow);
    RegisterBuiltInClass("ScrollBar", ScrollBarProc, NewScrollBarState, arrow);
}

bool IsClass(HWND hwnd, std::string_view name) {
    auto w = Find(hwnd);
    return w && platform::Cp1252EqualNoCase(w->cls->name, name);
}

// Packs the control id in the low word and the code in the high word: id 5 with code 2 gives
// wParam 0x00020005. The id is cut to 16 bits here, while NotifyParentHeader passes it whole.
void NotifyParent(HWND control, WORD code) {
    auto w = Find(control);
    if (!w || !w->parent) return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code), LPARAM(control));
}

// The header lives on this stack frame, so the receiver may use it just during the call. The
// parent's answer is handed back, since some notifications ask a question.
LRESULT NotifyParentHeader(HWND control, UINT code) {
    auto w = Find(control);
    if (!w || !w->parent) return 0;
    NMHDR header{control, w->id, code};
    return SendMessageA(w->parent, WM_NOTIFY, WPARAM(w->id), &header);
}

// Computes how far the client area lies inside the window on each side. ClientSize, ClientOrigin
// and AdjustWindowRectEx share it, so a change here moves layout, hit testing and size calculation
// together.
RECT FrameInsets(DWORD style, DWORD exStyle, bool hasMenu) {
    RECT r{0, 0, 0, 0};
    int border = 0;
    // The base border comes from the first style that matches, while the two edge styles below add
    // to it. WS_CAPTION includes WS_DLGFRAME, so a captioned window without WS_THICKFRAME gets the
    // dialog frame.
    if (style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
    r.left = r.right = r.top = r.bottom = border;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Testing for the full value keeps
    // a window with just one of them from getting a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                              : GetSystemMetrics(SM_CYCAPTION);
    if (hasMenu) r.top += GetSystemMetrics(SM_CYMENU);
    if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

// A null record gives the screen origin. SendMoveMessage relies on this when the parent has
// already gone.
POINT ClientOrigin(const std::shared_ptr<Window>& w) {
    if (!w) return {0, 0};
    POINT o = WindowOrigin(w);
    RECT in = FrameInsets(w->style, w->exStyle, w->menu != 0 && !(w->style & WS_CHILD));
    return {o.x + in.left, o.y + in.top};
}

namespace {

// WM_MOVE tells a window where its client area now stands: in its parent's client
// coordinates, or on the screen for a top-level window.
void SendMoveMessage(HWND h, const std::shared_ptr<Window>& w) {
    POINT org = ClientOrigin(w);
    if (w->parent) {
        POINT po = ClientOrigin(Find(w->parent));
        org.x -= po.x;
        org.y -= po.y;
    }
    // The coordinates travel as 16-bit words, so negative ones go in two's complement: x = -8 is
    // sent as 0xFFF8 and the receiver must sign-extend it.
    SendMessageA(h, WM_MOVE, 0, MAKELPARAM(WORD(org.x), WORD(org.y)));
}

} // namespace

// Returns a copy, so a caller may destroy or reorder windows while looping over it.
std::vector<HWND> TopLevelWindows() {
    return G().topLevel;
}

// Searches top-level windows from the top of the Z order, a parent ahead of its children, so
// children paint over their parents. A nonzero filter limits the search to that window and what
// lies below it.
HWND NextWindowToPaint(HWND filter) {
    if (!G().dc.get) return 0;
    std::vector<HWND> all;
    for (HWND t : G().topLevel) {
        all.push_back(t);
        Descendants(t, all);
    }
    for (HWND h : all) {
        auto w = Find(h);
        // Windows with redraw switched off or with a hidden ancestor keep their pending area and
        // become eligible again once that changes.
        if (!w || !w->updatePending || !w->redraw || !Visible(w)) continue;
        if (filter && h != filter && !InSubtree(filter, h)) continue;
        return h;
    }
    return 0;
}

void PaintDelivered(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w || !w->updatePending) return;
    // The WM_PAINT handed out owns this update now: a procedure that never validates still
    // gets no second WM_PAINT for it, so loops can't spin on it.
    w->delivered = w->update;
    // BeginPaint reads `delivered` as its paint rectangle while this is set. An InvalidateRect
    // that comes in between starts a fresh update area, because updatePending is now false.
    w->paintDelivered = true;
    w->updatePending = false;
    w->update = RECT{0, 0, 0, 0};
}

// Sends the parent the control's colour message before the control draws, so the parent can set
// colours on the context. The message's result is dropped; a zero ctlColorMessage skips the step.
HDC ControlBeginPaint(HWND hwnd, PAINTSTRUCT* ps, UINT ctlColorMessage) {
    HDC dc = BeginPaint(hwnd, ps);
    auto w = Find(hwnd);
    if (dc && w && w->parent && ctlColorMessage)
        SendMessageA(w->parent, ctlColorMessage, WPARAM(dc), LPARAM(hwnd));
    return dc;
}

// Called when a window is hidden, disabled or destroyed, since the focus may sit on it or on
// something below it. No other window gets the focus in exchange.
void FocusLost(HWND hwnd) {
    Globals& g = G();
    if (g.focus && InSubtree(hwnd, g.focus)) {
        HWND old = g.focus;
        // Cleared before the message goes out, so a handler that asks for the focus sees none and
        // a nested call sends no second WM_KILLFOCUS.
        g.focus = 0;
        if (IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, 0, 0);
    }
}

void ResetWindows() {
    Globals& g = G();
    // Loops over a copy because DestroyWindow edits topLevel. Going through DestroyWindow lets the
    // procedures see WM_DESTROY and release what they own.
    for (HWND h : std::vector<HWND>(g.topLevel))
        DestroyWindow(h);
    {
        std::lock_guard<std::mutex> lock(g.tableMutex);
        // Also drops the desktop record, which DestroyWindow refuses to remove.
        g.windows.Clear();
    }
    g.topLevel.clear();
    g.desktop = g.focus = g.active = g.capture = 0;
    std::lock_guard<std::recursive_mutex> lock(g.classMutex);
    // Windows are gone by now, so no table entry still uses these records. The next call to
    // EnsureBuiltInClasses fills the registry again, with atoms counted from the start.
    g.classes.clear();
    g.builtIns = false;
    g.nextAtom = 0xC000;
    // The device-context provider is the drawing layer's installation: it stays.
}

} // namespace platform::user

using namespace platform::user;

ATOM RegisterClassA(const WNDCLASSA* wc) {
    EnsureBuiltInClasses();
    // The integer-name test has to come before the name is read: an integer name is not a pointer,
    // and looking for an empty string there would read a bad address. Extra bytes are limited to 0
    // through 4096 for both class and window.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        wc->cbWndExtra > 4096 || wc->cbClsExtra > 4096 ||
        (!IS_INTRESOURCE(wc->lpszClassName) && !*wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(G().classMutex);
    // A clash counts only against program classes of the same instance. Reusing a built-in name is
    // allowed, and so is the same name under another instance.
    for (auto& c : G().classes)
        if (!c->builtIn && c->instance == wc->hInstance &&
            platform::Cp1252EqualNoCase(c->name, ClassKey(wc->lpszClassName))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<ClassRecord>();
    c->name = ClassKey(wc->lpszClassName);
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // An integer menu resource id is not kept here; menuName holds string names alone.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    c->classExtra.assign(size_t(wc->cbClsExtra), 0);
    c->atom = G().nextAtom++;
    // A class of the program's own with a built-in name (a dialog class whose procedure
    // forwards to the dialog procedure) keeps the built-in per-window data.
    if (auto builtIn = FindClass(wc->lpszClassName, 0, true); builtIn && builtIn->builtIn)
        c->factory = builtIn->factory;
    // A class that uses the default dialog procedure directly needs dialog state whatever it is
    // called, so this overrides a factory taken from a built-in of the same name.
    if (c->proc == DefDlgProcA) c->factory = NewDialogState;
    // Added last, so the built-in lookup above can't find the new class itself.
    G().classes.push_back(c);
    return c->atom;
}

// Matches by atom or by name, but just among the program classes of the given instance; a built-in
// name ends in ERROR_CLASS_DOES_NOT_EXIST unless the program registered its own class under it.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    EnsureBuiltInClasses();
    std::lock_guard<std::recursive_mutex> lock(G().classMutex);
    auto& classes = G().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        auto& c = *it;
        if (c->builtIn || c->instance != instance) continue;
        if (IS_INTRESOURCE(className) ? c->atom != ATOM(uintptr_t(className))
                                      : !platform::Cp1252EqualNoCase(c->name, className))
            continue;
        bool used = false;
        // Windows are compared by class record, not by name, so one from another instance's class
        // of the same name does not block the removal.
        G().windows.ForEach([&](uint32_t, std::shared_ptr<Window>& w) {
            if (w->cls == c) used = true;
        });
        if (used) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        // `c` refers into the vector and is no longer valid after this, so the function returns at
        // once.
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out) {
    EnsureBuiltInClasses();
    auto c = FindClass(className, instance, false);
    if (!c || !out) {
        // A missing class is reported ahead of a null `out`; ERROR_INVALID_PARAMETER means the
        // class was found but there was nowhere to write it.
        SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSA{c->style, c->proc,   c->clsExtra,   c->wndExtra, c->instance,
                     c->icon,  c->cursor, c->background, nullptr,     className};
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR out, int size) {
    auto w = Get(hwnd);
    if (!w || !out || size <= 0) return 0;
    // Leaves room for the terminator and cuts longer names: "Button" with size 4 gives "But" and
    // returns 3.
    size_t n = std::min(w->cls->name.size(), size_t(size - 1));
    std::memcpy(out, w->cls->name.data(), n);
    out[n] = 0;
    return int(n);
}

// The GCL_ constants are negative and name record fields; an index from 0 up is a byte offset into
// the class's extra bytes. A result of 0 can be a real value, so the last error has to tell the
// two apart.
DWORD GetClassLongA(HWND hwnd, int index) {
    auto w = Get(hwnd);
    if (!w) return 0;
    ClassRecord& c = *w->cls;
    switch (index) {
    case GCL_HBRBACKGROUND:
        return c.background;
    case GCL_HCURSOR:
        return c.cursor;
    case GCL_HICON:
        return c.icon;
    case GCL_CBWNDEXTRA:
        return DWORD(c.wndExtra);
    case GCL_STYLE:
        return c.style;
    }
    // The full four bytes must fit: with 8 extra bytes, index 4 is accepted and index 5 is not.
    // Offsets need not be aligned, hence the memcpy.
    if (index >= 0 && size_t(index) + 4 <= c.classExtra.size()) {
        DWORD v;
        std::memcpy(&v, c.classExtra.data() + index, 4);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Writes to the shared class record, so the change reaches the other windows of the class and
// those created later. GCL_CBWNDEXTRA can be read but not set, because existing windows already
// have their extra bytes allocated.
DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
    auto w = Get(hwnd);
    if (!w) return 0;
    ClassRecord& c = *w->cls;
    DWORD old = 0;
    switch (index) {
    case GCL_HBRBACKGROUND:
        old = c.background, c.background = HBRUSH(value);
        return old;
    case GCL_HCURSOR:
        old = c.cursor, c.cursor = HCURSOR(value);
        return old;
    case GCL_HICON:
        old = c.icon, c.icon = HICON(value);
        return old;
    case GCL_STYLE:
        old = c.style, c.style = UINT(value);
        return old;
    }
    if (index >= 0 && size_t(index) + 4 <= c.classExtra.size()) {
        std::memcpy(&old, c.classExtra.data() + index, 4);
        std::memcpy(c.classExtra.data() + index, &value, 4);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Checks the arguments, builds the record, links it in, and only then sends messages, so the
// procedure can already use its handle in the first one. Later steps ask IsWindow again because
// the handlers may have destroyed the window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
    EnsureBuiltInClasses();
    auto cls = FindClass(className, instance, false);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    Globals& g = G();
    HWND owner = 0;
    if (style & WS_CHILD) {
        // A child needs a live parent other than the desktop. No parent at all and an unusable
        // parent give different errors.
        if (!parent || !Find(parent) || parent == Desktop()) {
            SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : 1406 /*TLW_WITH_WSCHILD*/);
            return 0;
        }
    } else if (parent) {
        if (!Find(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // For a window without WS_CHILD, `parent` names the owner. It is raised to its top-level
        // ancestor, so passing a dialog's button makes the dialog the owner; the desktop means no
        // owner.
        owner = parent == Desktop() ? 0 : TopLevelOf(parent);
        parent = 0;
    }
    // For a child the menu argument carries the control id, so it is checked as a menu just for
    // other windows.
    if (!(style & WS_CHILD) && menu && !IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    // With neither WS_CHILD nor WS_POPUP the window is an overlapped one, which has a caption
    // whether asked for or not. AdjustWindowRectEx applies the same rule, so computed sizes agree.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    RECT work = platform::ui::WorkArea();
    if (x == CW_USEDEFAULT) {
        if (style & WS_CHILD) {
            x = y = 0;
        } else {
            // Cascades new windows by the number already open and wraps after eight: with two open
            // the offset is 52 pixels, with eight it is 0 again. A given `y` is ignored when `x`
            // is CW_USEDEFAULT.
            x = work.left + 26 * int(g.topLevel.size() % 8);
            y = work.top + 26 * int(g.topLevel.size() % 8);
        }
    }
    if (width == CW_USEDEFAULT) {
        if (style & WS_CHILD) {
            width = height = 0;
        } else {
            // Three quarters of the work area: 1920 by 1040 gives 1440 by 780.
            width = (work.right - work.left) * 3 / 4;
            height = (work.bottom - work.top) * 3 / 4;
        }
    }

    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until ShowWindow at the end. Were it set now, ShowWindow would take
    // the window as already shown and skip WM_SHOWWINDOW and the first invalidation.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = (style & WS_CHILD) ? parent : 0;
    w->owner = owner;
    if (style & WS_CHILD)
        w->id = UINT(menu);
    else
        w->menu = menu;
    w->instance = instance;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->extra.assign(size_t(cls->wndExtra), 0);
    // Attached before the first message, so a built-in procedure finds its state already in place.
    if (cls->factory) w->state = cls->factory();
    HWND h;
    {
        std::lock_guard<std::mutex> lock(g.tableMutex);
        h = g.windows.Add(w);
    }
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    w->hwnd = h;
    // Children join at the bottom, so controls keep their creation order in the list, while a new
    // top-level window goes on top.
    if (w->parent)
        Find(w->parent)->children.push_back(h); // children are created at the bottom
    else
        g.topLevel.insert(g.topLevel.begin(), h);

    if (!(style & WS_CHILD)) {
        // The reply is not applied to the new window's rect; tracking limits act later, in the
        // WM_WINDOWPOSCHANGING default.
        MINMAXINFO mmi = DefaultMinMax();
        SendMessageA(h, WM_GETMINMAXINFO, 0, &mmi);
    }
    // Filled by position: height comes before width and y before x. The style passed on still has
    // WS_VISIBLE if the caller asked for it, unlike w->style at this moment.
    CREATESTRUCTA cs{param,
                     instance,
                     menu,
                     parent ? parent : owner,
                     w->rect.bottom - w->rect.top,
                     w->rect.right - w->rect.left,
                     y,
                     x,
                     LONG(style),
                     windowName,
                     className,
                     exStyle};
    // A refusal here is undone by hand, without WM_DESTROY, because the window has not got as far
    // as WM_CREATE. DefWindowProcA returns TRUE and copies the title, so a procedure that swallows
    // this message must do both itself.
    if (!SendMessageA(h, WM_NCCREATE, 0, &cs)) {
        if (IsWindow(h)) {
            if (auto* list = SiblingList(w))
                list->erase(std::remove(list->begin(), list->end(), h), list->end());
            std::lock_guard<std::mutex> lock(g.tableMutex);
            g.windows.Remove(h);
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // After WM_NCCREATE has succeeded, a -1 from WM_CREATE goes through DestroyWindow, so the
    // procedure does get WM_DESTROY and can free what it had set up.
    if (!IsWindow(h) || SendMessageA(h, WM_CREATE, 0, &cs) == -1) {
        if (IsWindow(h)) DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsWindow(h)) return 0;
    // Tells the window its first client size and position, so layout code in a WM_SIZE handler
    // runs once even if the window is not resized afterwards.
    SIZE cl = ClientSize(w);
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(cl.cx), WORD(cl.cy)));
    SendMoveMessage(h, w);
    if (w->parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(w->id)), LPARAM(h));
    if (!IsWindow(h)) return 0;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

// Order of teardown: owned windows, focus and capture, WM_DESTROY to this window, its children,
// WM_NCDESTROY, and last the lists and the table. The handle stays usable through those messages,
// so handlers can still query the window.
BOOL DestroyWindow(HWND hwnd) {
    auto w = Get(hwnd);
    if (!w || hwnd == G().desktop) return FALSE;
    // A handler may call DestroyWindow on the same window again. The flag makes that nested call
    // succeed without running the teardown twice.
    if (w->destroying) return TRUE;
    w->destroying = true;
    Globals& g = G();
    // Owned windows go first.
    for (HWND t : std::vector<HWND>(g.topLevel)) {
        auto tw = Find(t);
        if (tw && tw->owner == hwnd) DestroyWindow(t);
    }
    // Noted now because the window can't be traced through the table once it is removed.
    bool wasActive = g.active && InSubtree(hwnd, g.active);
    if (w->style & WS_VISIBLE) w->style &= ~WS_VISIBLE;
    FocusLost(hwnd);
    if (g.capture && InSubtree(hwnd, g.capture)) g.capture = 0;
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(w->id)), LPARAM(hwnd));
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // Children go after their parent's WM_DESTROY and before its WM_NCDESTROY. The copy is needed
    // because each destroyed child removes itself from w->children.
    for (HWND c : std::vector<HWND>(w->children))
        DestroyWindow(c);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    ForgetWindowMessages(hwnd);
    platform::ui::CurrentBackend().WindowDestroyed(hwnd);
    if (w->menu && !(w->style & WS_CHILD)) DestroyMenu(w->menu);
    if (auto* list = SiblingList(w))
        list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
    {
        std::lock_guard<std::mutex> lock(g.tableMutex);
        g.windows.Remove(hwnd);
    }
    // Activation goes back to the owner if it is visible and enabled; otherwise no window is
    // active. g.active is cleared first so that SetActiveWindow has no old window to notify.
    if (wasActive) {
        g.active = 0;
        HWND next = w->owner;
        auto ow = Find(next);
        if (ow && (ow->style & WS_VISIBLE) && !(ow->style & WS_DISABLED)) SetActiveWindow(next);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

// Unlike InSubtree, this starts at the window's parent, so a window is not its own child. Deeper
// descendants do count.
BOOL IsChild(HWND parent, HWND hwnd) {
    auto w = Find(hwnd);
    if (!w || !parent) return FALSE;
    for (HWND cur = w->parent; cur;) {
        if (cur == parent) return TRUE;
        auto p = Find(cur);
        if (!p) break;
        cur = p->parent;
    }
    return FALSE;
}

// The fallback for messages a procedure leaves alone. Several public calls depend on it: the text
// functions store and read w->text here, and SetWindowPos gets its WM_MOVE and WM_SIZE from here.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = platform::LParamPointer<CREATESTRUCTA>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_SETTEXT: {
        const char* text = platform::LParamText(lParam);
        // A null lParam clears the text, while a nonzero one that yields no string is refused and
        // the old text stays.
        if (!text && lParam) return FALSE;
        w->text = text ? text : "";
        return TRUE;
    }
    case WM_GETTEXT: {
        size_t cap = 0;
        char* out = platform::LParamBuffer(lParam, &cap);
        if (!out || wParam == 0) return 0;
        // Limited both by the size the sender states and by the buffer's real capacity. A
        // 10-character title with wParam 5 copies 4 characters and a terminator, and returns 4.
        size_t room = std::min<size_t>(wParam, cap);
        if (room == 0) return 0;
        size_t n = std::min(w->text.size(), room - 1);
        std::memcpy(out, w->text.data(), n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // Sizable and overlapped top-level windows keep to their tracking limits.
        auto* wp = platform::LParamPointer<WINDOWPOS>(lParam);
        // Having neither WS_POPUP nor WS_CHILD marks an overlapped window, which is held to the
        // limits even without a sizing frame.
        bool sizable = (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
        if (!wp || (wp->flags & SWP_NOSIZE) || w->parent || !sizable) return 0;
        MINMAXINFO mmi = DefaultMinMax();
        SendMessageA(hwnd, WM_GETMINMAXINFO, 0, &mmi);
        // The upper bound is raised to the lower one if a handler set them the wrong way round: a
        // minimum of 112 and a maximum of 50 clamp to exactly 112. The edit goes into the caller's
        // WINDOWPOS, which SetWindowPos reads back.
        wp->cx =
            ClampL(wp->cx, mmi.ptMinTrackSize.x, MaxL(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        wp->cy =
            ClampL(wp->cy, mmi.ptMinTrackSize.y, MaxL(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = platform::LParamPointer<const WINDOWPOS>(lParam);
        if (!wp) return 0;
        // The NOMOVE and NOSIZE flags are also set by SetWindowPos when nothing really changed, so
        // these messages go out for real changes. A procedure that handles WM_WINDOWPOSCHANGED
        // without passing it on gets neither.
        if (!(wp->flags & SWP_NOMOVE)) SendMoveMessage(hwnd, w);
        if (!(wp->flags & SWP_NOSIZE)) {
            SIZE cl = ClientSize(w);
            WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                          : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                     : SIZE_RESTORED;
            SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(WORD(cl.cx), WORD(cl.cy)));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // The high word is nonzero for a minimized window, which does not take the focus. Focus
        // already inside the window stays where it is, so activation does not pull it away from a
        // control.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !InSubtree(hwnd, G().focus))
            SetFocus(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // An empty begin and end pair is enough: BeginPaint clears the update area, so the window
        // is not asked again for the same one.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing, so 0xF063 closes the window just as
        // 0xF060 does. Closing goes through WM_CLOSE, which lets the procedure refuse.
        if ((wParam & 0xFFF0) == 0xF060) SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Passes the message up one level; each parent that defaults passes it on again until one
        // handles it or the top level is reached.
        if (w->parent) return SendMessageA(w->parent, message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        if (w->cls->cursor) SetCursor(w->cls->cursor);
        return TRUE;
    }
    return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}

WNDPROC GetWindowProc(HWND hwnd) {
    auto w = Get(hwnd);
    return w ? w->proc : nullptr;
}

// Replaces the procedure of this one window and leaves the class as it was. The caller keeps the
// returned pointer and forwards to it with CallWindowProcA.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    auto w = Get(hwnd);
    if (!w || !proc) {
        if (w) SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

// An owner is reported just for WS_POPUP windows. For an owned overlapped window this gives 0,
// while GWL_HWNDPARENT still gives the owner.
HWND GetParent(HWND hwnd) {
    auto w = Get(hwnd);
    if (!w) return 0;
    if (w->parent) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return 0;
}

// Relinks the window on top of its new siblings without sending messages. The rect's numbers are
// kept, so they now count from the new parent's client area, and the style bits stay as they were.
HWND SetParent(HWND child, HWND newParent) {
    auto w = Get(child);
    if (!w || child == G().desktop) return 0;
    if (newParent == G().desktop) newParent = 0;
    // A window lies in its own subtree, so this refuses both itself and its descendants as parent.
    // Either would close a loop and the upward walks would not end.
    if (newParent && (!Find(newParent) || InSubtree(child, newParent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND old = w->parent ? w->parent : Desktop();
    // Must happen before w->parent changes, because SiblingList picks the list by that field.
    if (auto* list = SiblingList(w))
        list->erase(std::remove(list->begin(), list->end(), child), list->end());
    w->parent = newParent;
    if (newParent)
        Find(newParent)->children.insert(Find(newParent)->children.begin(), child);
    else
        G().topLevel.insert(G().topLevel.begin(), child);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto w = Get(hwnd);
    if (!w) return 0;
    if (relation == GW_CHILD) {
        // Top-level windows are kept in topLevel and not as children of the desktop record, so the
        // desktop's child is looked up there.
        const auto& list = hwnd == G().desktop ? G().topLevel : w->children;
        return list.empty() ? 0 : list.front();
    }
    if (relation == GW_OWNER) return w->owner;
    auto* list = SiblingList(w);
    if (!list || list->empty()) return 0;
    // Lists run from top to bottom, so "next" is the window just below. A window that is in no
    // list, such as the desktop, has no neighbours and gets 0.
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return (it == list->end() || it + 1 == list->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return (it == list->end() || it == list->begin()) ? 0 : *(it - 1);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD);
}

HWND GetAncestorTopLevel(HWND hwnd) {
    return Get(hwnd) ? TopLevelOf(hwnd) : 0;
}

HWND GetDesktopWindow() {
    return Desktop();
}

// Looks at direct children only. With duplicate ids the one nearest the top of the Z order is
// returned.
HWND GetDlgItem(HWND dialog, int id) {
    auto w = Get(dialog);
    if (!w) return 0;
    for (HWND c : w->children) {
        auto cw = Find(c);
        if (cw && int(cw->id) == id) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    auto w = Get(hwnd);
    if (!w) return 0;
    return w->parent ? int(w->id) : 0;
}

// Goes through WM_SETTEXT and not straight to w->text, so controls that handle the message can
// react. A null text is sent as an empty one.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!Get(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, text ? text : "") != 0;
}

int GetWindowTextA(HWND hwnd, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    // Written first, so the caller has a valid empty string even if the window is missing or its
    // procedure copies nothing.
    out[0] = 0;
    if (!Get(hwnd)) return 0;
    // The buffer goes into the message as a token together with its size, which lets the
    // WM_GETTEXT handler recover the real capacity through LParamBuffer.
    return int(platform::WithBuffer(out, size_t(size), [&](LPARAM token) {
        return SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), token);
    }));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!Get(hwnd)) return 0;
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace {

// Tries the fixed fields, then the slots of the built-in state, then the extra bytes. A slot the
// state claims therefore hides the extra bytes at the same index. `wide` chooses a pointer-sized
// or a 4-byte read.
bool ReadLong(const std::shared_ptr<Window>& w, int index, bool wide, LONG_PTR* out) {
    switch (index) {
    case GWL_STYLE:
        *out = LONG(w->style);
        return true;
    case GWL_EXSTYLE:
        *out = LONG(w->exStyle);
        return true;
    case GWL_ID:
        *out = LONG(w->id);
        return true;
    case GWL_USERDATA:
        *out = w->userData;
        return true;
    case GWL_HINSTANCE:
        *out = LONG(w->instance);
        return true;
    case GWL_HWNDPARENT:
        *out = LONG(w->parent ? w->parent : w->owner);
        return true;
    }
    if (w->state && w->state->ReadSlot(index, wide, out)) return true;
    size_t width = wide ? sizeof(LONG_PTR) : 4;
    // The whole value must fit: with 8 extra bytes, index 4 works for a 4-byte read but not for an
    // 8-byte one.
    if (index >= 0 && size_t(index) + width <= w->extra.size()) {
        if (wide) {
            std::memcpy(out, w->extra.data() + index, width);
        } else {
            // Read through a LONG so that a negative value is sign-extended into the wider result.
            LONG v;
            std::memcpy(&v, w->extra.data() + index, 4);
            *out = v;
        }
        return true;
    }
    return false;
}

bool WriteLong(const std::shared_ptr<Window>& w, int index, bool wide, LONG_PTR value,
               LONG_PTR* old) {
    // Reading first fetches the old value for the caller and turns away an index that no source
    // knows.
    if (!ReadLong(w, index, wide, old)) return false;
    switch (index) {
    case GWL_STYLE:
        w->style = DWORD(value);
        return true;
    case GWL_EXSTYLE:
        w->exStyle = DWORD(value);
        return true;
    case GWL_ID:
        w->id = UINT(value);
        return true;
    case GWL_USERDATA:
        w->userData = value;
        return true;
    case GWL_HINSTANCE:
        w->instance = HINSTANCE(value);
        return true;
    case GWL_HWNDPARENT:
        // Changes the owner of a top-level window. A child keeps its parent here; SetParent is the
        // call that relinks it.
        if (!w->parent) w->owner = HWND(value);
        return true;
    }
    if (w->state && w->state->WriteSlot(index, wide, value, old)) return true;
    if (wide) {
        std::memcpy(w->extra.data() + index, &value, sizeof(LONG_PTR));
    } else {
        LONG v = LONG(value);
        std::memcpy(w->extra.data() + index, &v, 4);
    }
    return true;
}

// A pointer-sized value that does not fit in 32 bits gives 0 and ERROR_INVALID_DATA instead of
// being cut to a wrong number.
LONG Narrow(LONG_PTR v) {
    if (v < INT32_MIN || v > INT32_MAX) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    return LONG(v);
}

} // namespace

namespace {

// Get/SetWindowLong and their pointer-sized forms (`wide`): 0 for a bad window, and with
// ERROR_INVALID_INDEX for an index the window does not have.
LONG_PTR GetLong(HWND hwnd, int index, bool wide) {
    auto w = Get(hwnd);
    if (!w) return 0;
    LONG_PTR v = 0;
    if (!ReadLong(w, index, wide, &v)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return v;
}

// The bool separates failure from an old value of 0, which the return value of the public calls
// can't do.
bool SetLong(HWND hwnd, int index, bool wide, LONG_PTR value, LONG_PTR& old) {
    auto w = Get(hwnd);
    if (!w) return false;
    if (!WriteLong(w, index, wide, value, &old)) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    return true;
}

} // namespace

LONG GetWindowLongA(HWND hwnd, int index) {
    return Narrow(GetLong(hwnd, index, false));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    LONG_PTR old = 0;
    if (!SetLong(hwnd, index, false, value, old)) return 0;
    if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWL_ID) Changed(hwnd);
    // Clears the error so a caller can tell an old value of 0 from a failure. It comes before
    // Narrow, whose own error would otherwise be wiped out.
    SetLastError(0);
    return Narrow(old);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    return GetLong(hwnd, index, true);
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    LONG_PTR old = 0;
    if (!SetLong(hwnd, index, true, value, old)) return 0;
    // The pointer-sized form changes the same fields, so a front end hears of it the same way.
    if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWL_ID) Changed(hwnd);
    SetLastError(0);
    return old;
}

// Returns the earlier disabled state, not success. WM_ENABLE is sent after the style bit has
// changed, and not at all if the window was already in the wanted state.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window must not keep the input: focus is taken from it or from a control
        // inside it, and capture if the window itself holds it.
        FocusLost(hwnd);
        if (G().capture == hwnd) G().capture = 0;
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto w = Get(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// Returns whether the window was visible before. Handles hiding first; otherwise it makes the
// window visible, then applies the maximize, minimize or restore part, and finally activates it if
// the command calls for that.
BOOL ShowWindow(HWND hwnd, int command) {
    auto w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    Globals& g = G();
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        // Sent while the window still has WS_VISIBLE; on the way in, WM_SHOWWINDOW likewise comes
        // before the bit is set.
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        w->style &= ~WS_VISIBLE;
        Changed(hwnd);
        FocusLost(hwnd);
        if (!w->parent && g.active == hwnd) {
            g.active = 0;
            auto ow = Find(w->owner);
            if (ow && (ow->style & WS_VISIBLE)) SetActiveWindow(w->owner);
        }
        return wasVisible;
    }
    if (!wasVisible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!IsWindow(hwnd)) return FALSE;
        w->style |= WS_VISIBLE;
        // Newly shown: it and its shown children need painting.
        std::vector<HWND> all{hwnd};
        Descendants(hwnd, all);
        for (HWND h : all)
            if (auto d = Find(h); d && (d->style & WS_VISIBLE)) InvalidateRect(h, nullptr, TRUE);
    }
    bool wasMaximized = (w->style & WS_MAXIMIZE) != 0;
    if (command == SW_MAXIMIZE && !wasMaximized && !w->parent) {
        // The frame's border goes just outside the work area; the caption stays on it.
        RECT a = platform::ui::WorkArea();
        // With a border of 4 and a work area of 1920 by 1040 at (0, 0), the window is placed at
        // (-4, -4) with a size of 1928 by 1048.
        int border = FrameInsets(w->style, w->exStyle, w->menu != 0).left;
        // Coming from the minimized state, `restore` was already saved and is not overwritten.
        if (!(w->style & WS_MINIMIZE)) w->restore = w->rect;
        // Set before SetWindowPos, because the WM_SIZE that follows takes its kind, such as
        // SIZE_MAXIMIZED, from these bits. Restoring clears them first for the same reason.
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        SetWindowPos(hwnd, 0, a.left - border, a.top - border, a.right - a.left + 2 * border,
                     a.bottom - a.top + 2 * border, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if ((command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                command == SW_SHOWMINNOACTIVE) &&
               !(w->style & WS_MINIMIZE)) {
        // A maximized window's rect is the enlarged one, so the normal rect saved earlier is kept.
        // Minimizing leaves w->rect as it is and just reports the new state.
        if (!wasMaximized) w->restore = w->rect;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) &&
               (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        RECT r = w->restore;
        // Maximizing replaced the rect, so it is put back through SetWindowPos, which reports move
        // and size. Otherwise the rect stays and the client size is announced again.
        if (wasMaximized && !IsRectEmpty(&r)) {
            SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            SIZE cl = ClientSize(w);
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(cl.cx), WORD(cl.cy)));
        }
    }
    // The commands listed show or minimize without activating. SW_SHOWMINIMIZED is not among them
    // and does activate.
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                    command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    if (activate && !w->parent && IsWindow(hwnd) && !(w->style & WS_DISABLED))
        SetActiveWindow(hwnd);
    Changed(hwnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto w = Find(hwnd);
    return w && Visible(w);
}

BOOL IsIconic(HWND hwnd) {
    auto w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    auto w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL GetWindowRect(HWND hwnd, RECT* out) {
    auto w = Get(hwnd);
    if (!w || !out) return FALSE;
    // w->rect is relative to the parent's client area, so the position is converted to screen
    // coordinates while the size is taken as it is.
    POINT o = WindowOrigin(w);
    *out =
        RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
    auto w = Get(hwnd);
    if (!w || !out) return FALSE;
    SIZE s = ClientSize(w);
    *out = RECT{0, 0, s.cx, s.cy};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    BOOL ok = SetWindowPos(hwnd, 0, x, y, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    // SetWindowPos does not invalidate a visible window itself, so the repaint asked for is
    // requested here for the whole client area.
    if (ok && repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return ok;
}

// Works on a WINDOWPOS that the window may edit during WM_WINDOWPOSCHANGING, then applies
// position, Z order and visibility, and reports the outcome with WM_WINDOWPOSCHANGED.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    auto w = Get(hwnd);
    if (!w || hwnd == G().desktop) return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, width, height, flags};
    // The current values are filled in for whatever must not change, since the rect is later
    // rebuilt from all four numbers and the handler should see true ones.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, &wp);
    if (!IsWindow(hwnd)) return FALSE;
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    // Adds NOMOVE or NOSIZE where the values turn out to be the same, so a call that alters just
    // the width leads to WM_SIZE without WM_MOVE. The comparison has to come before w->rect is
    // overwritten.
    UINT changed = wp.flags;
    if (wp.x == w->rect.left && wp.y == w->rect.top) changed |= SWP_NOMOVE;
    if (wp.cx == w->rect.right - w->rect.left && wp.cy == w->rect.bottom - w->rect.top)
        changed |= SWP_NOSIZE;
    w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    if (!(wp.flags & SWP_NOZORDER)) {
        if (auto* list = SiblingList(w)) {
            // The window is taken out first, so a position found afterwards is right for the list
            // without it.
            list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
            HWND after = wp.hwndInsertAfter;
            if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                list->insert(list->begin(), hwnd);
            } else if (after == HWND_BOTTOM) {
                list->push_back(hwnd);
            } else {
                auto it = std::find(list->begin(), list->end(), after);
                // Inserts directly below `after`. A handle that is not a sibling puts the window
                // on top.
                list->insert(it == list->end() ? list->begin() : it + 1, hwnd);
            }
        }
    }
    if (wp.flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (wp.flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Showing or hiding sends messages, so the window may be gone by now.
    if (!IsWindow(hwnd)) return FALSE;
    wp.flags = changed;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, &wp);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    auto w = Get(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    auto w = Get(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// Null stands for the screen, whose origin is (0, 0). With client origins (100, 50) and (30, 20)
// the shift is (70, 30), so the point (5, 5) becomes (75, 35).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) {
        auto w = Get(from);
        if (!w) return 0;
        a = ClientOrigin(w);
    }
    if (to) {
        auto w = Get(to);
        if (!w) return 0;
        b = ClientOrigin(w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is returned packed in two words and may be 0 for a valid call, so the error is
    // cleared to set that apart from a bad handle.
    SetLastError(0);
    return int(MAKELONG(WORD(SHORT(dx)), WORD(SHORT(dy))));
}

// The reverse of ClientSize: grows a client rect to the window rect. Scroll bars are left out, so
// a caller that uses them must add their size. With a border of 4 and a caption of 19, (0, 0, 200,
// 100) becomes (-4, -23, 204, 104).
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
    RECT in = FrameInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}
// Zero or negative width or height counts as empty, and so does a null pointer.
BOOL IsRectEmpty(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}
// The right and bottom edges are outside, so adjoining rects don't both claim a point: 0 to 10
// contains 9 but not 10.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}
// Negative amounts shrink the rect. Shrinking past its middle turns the edges round, which
// IsRectEmpty reports as empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Computed in a local, so `out` may be one of the inputs. Rects that just touch have no
    // overlap and give a zeroed result and FALSE.
    RECT r{MaxL(a->left, b->left), MaxL(a->top, b->top), MinL(a->right, b->right),
           MinL(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *out = r;
    return TRUE;
}
// Gives the smallest rect around both, gaps included: 0 to 10 and 20 to 30 become 0 to 30. An
// empty input is ignored, so it can't stretch the result toward its corner. `out` may be an input,
// as InvalidateRect uses it.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *out = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
        return !IsRectEmpty(out);
    }
    if (IsRectEmpty(b)) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{MinL(a->left, b->left), MinL(a->top, b->top), MaxL(a->right, b->right),
                MaxL(a->bottom, b->bottom)};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
BOOL CopyRect(RECT* out, const RECT* in) {
    if (!out || !in) return FALSE;
    *out = *in;
    return TRUE;
}

// Returns the window that had the focus before, or 0 if there was none or the call was refused.
HWND SetFocus(HWND hwnd) {
    Globals& g = G();
    if (!hwnd) {
        HWND old = g.focus;
        g.focus = 0;
        if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, 0, 0);
        return IsWindow(old) ? old : 0;
    }
    auto w = Get(hwnd);
    if (!w) return 0;
    // A disabled ancestor blocks the focus as much as a disabled window does.
    for (auto cur = w; cur; cur = Find(cur->parent))
        if (cur->style & WS_DISABLED) return 0;
    if (g.focus == hwnd) return hwnd;
    HWND top = TopLevelOf(hwnd);
    // The focus belongs inside the active window, so the top-level ancestor is activated first.
    // Its WM_ACTIVATE handler may already have set the focus to this window, and then nothing is
    // left to do.
    if (top != g.active) {
        SetActiveWindow(top);
        if (g.focus == hwnd) return 0;
    }
    // Read after the activation, which can itself have moved the focus.
    HWND old = g.focus;
    if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (!IsWindow(hwnd)) return 0;
    // Set before WM_SETFOCUS, so the handler sees itself as the focus window.
    g.focus = hwnd;
    SendMessageA(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return IsWindow(old) ? old : 0;
}

HWND GetFocus() {
    Globals& g = G();
    if (g.focus && !IsWindow(g.focus)) g.focus = 0;
    return g.focus;
}

// A child handle activates its top-level ancestor. The old window is told before g.active changes
// and the new one after, so each sees itself as active while handling its message.
HWND SetActiveWindow(HWND hwnd) {
    Globals& g = G();
    if (hwnd) {
        if (!Get(hwnd)) return 0;
        hwnd = TopLevelOf(hwnd);
        if (hwnd == g.desktop) return 0;
    }
    HWND old = g.active;
    if (old && !IsWindow(old)) old = 0;
    if (hwnd == old) return old;
    if (old) {
        auto ow = Find(old);
        // The high word says whether the window is minimized; the WM_ACTIVATE default uses it to
        // decide about the focus.
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (ow->style & WS_MINIMIZE) ? 1 : 0),
                     LPARAM(hwnd));
    }
    g.active = hwnd;
    if (hwnd && IsWindow(hwnd)) {
        auto nw = Find(hwnd);
        // The new active window comes to the top of the Z order.
        auto& list = g.topLevel;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        list.insert(list.begin(), hwnd);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, (nw->style & WS_MINIMIZE) ? 1 : 0),
                     LPARAM(old));
    } else if (g.focus && old && InSubtree(old, g.focus)) {
        // With no new active window, the focus must not stay behind in the one just deactivated.
        SetFocus(0);
    }
    return old;
}

HWND GetActiveWindow() {
    Globals& g = G();
    if (g.active && !IsWindow(g.active)) g.active = 0;
    return g.active;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (!Get(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = G().capture;
    // An unknown or zero handle ends the capture instead of leaving the old holder in place.
    G().capture = Find(hwnd) ? hwnd : 0;
    return IsWindow(old) ? old : 0;
}
HWND GetCapture() {
    return IsWindow(G().capture) ? G().capture : 0;
}
BOOL ReleaseCapture() {
    G().capture = 0;
    return TRUE;
}

// Collects the handles first, because the callback may create or destroy windows; those gone in
// the meantime are skipped. A null parent or the desktop covers the top-level windows and their
// descendants. A callback that stops the walk still gives TRUE here, whereas EnumWindows returns
// FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> all;
    if (!parent || parent == G().desktop) {
        for (HWND t : G().topLevel) {
            all.push_back(t);
            Descendants(t, all);
        }
    } else {
        if (!Get(parent)) return FALSE;
        Descendants(parent, all);
    }
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, lParam)) break;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    for (HWND h : std::vector<HWND>(G().topLevel))
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// Looks one level down. `p` is in the parent's client coordinates, as are the children's rects, so
// no conversion is needed. The topmost hit wins; the parent itself is the answer if no child
// matches, and 0 if the point is outside its client area.
HWND ChildWindowFromPointEx(HWND parent, POINT p, UINT flags) {
    auto w = Get(parent);
    if (!w) return 0;
    SIZE cs = ClientSize(w);
    if (p.x < 0 || p.y < 0 || p.x >= cs.cx || p.y >= cs.cy) return 0;
    for (HWND c : w->children) {
        auto cw = Find(c);
        if (!cw) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->exStyle & WS_EX_TRANSPARENT)) continue;
        if (PtInRect(&cw->rect, p)) return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT p) {
    return ChildWindowFromPointEx(parent, p, CWP_ALL);
}

HWND WindowFromPoint(POINT p) {
    for (HWND t : G().topLevel) {
        auto w = Find(t);
        // A top-level rect is already in screen coordinates. Disabled windows are skipped among
        // children but not at this level.
        if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, p)) continue;
        HWND found = t;
        for (;;) {
            // Converted afresh from the screen point at each level. The descent ends when no
            // deeper child is hit or the point lies on the frame.
            POINT c = p;
            ScreenToClient(found, &c);
            HWND child = ChildWindowFromPointEx(
                found, c, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
            if (!child || child == found) break;
            found = child;
        }
        return found;
    }
    return 0;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    (void)erase;
    if (!hwnd) {
        for (HWND t : G().topLevel)
            InvalidateRect(t, nullptr, erase);
        return TRUE;
    }
    auto w = Get(hwnd);
    if (!w) return FALSE;
    SIZE cs = ClientSize(w);
    RECT full{0, 0, cs.cx, cs.cy};
    RECT r = full;
    // Clipped to the client area; a rect wholly outside it leaves nothing to repaint, which still
    // counts as success.
    if (rect && !IntersectRect(&r, rect, &full)) return TRUE;
    // One bounding rect is kept, not a region: (0, 0, 10, 10) and then (20, 20, 30, 30) leave (0,
    // 0, 30, 30) pending.
    if (w->updatePending)
        UnionRect(&w->update, &w->update, &r);
    else
        w->update = r;
    // A window with an empty client area ends up with an empty update and is not queued for
    // painting.
    w->updatePending = !IsRectEmpty(&w->update);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto w = Get(hwnd);
    if (!w) return FALSE;
    // The pending area is dropped just when `rect` covers it completely. Partial cover leaves it
    // whole, so at worst too much is painted.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                  rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        w->updatePending = false;
        w->update = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase) {
    (void)erase;
    auto w = Get(hwnd);
    if (!w) return FALSE;
    if (out) *out = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    return w->updatePending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    auto w = Get(hwnd);
    if (!w) return FALSE;
    // Nothing to do, or not now: a hidden window or one with redraw off keeps its pending area for
    // later.
    if (!w->updatePending || !Visible(w) || !w->redraw) return TRUE;
    if (G().dc.get)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    else
        ValidateRect(hwnd, nullptr);
    return TRUE;
}

// `rect` applies to the window itself, while descendants are invalidated in full. With
// RDW_UPDATENOW the descendants are painted before the window.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, uint32_t region, UINT flags) {
    (void)region;
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_ALLCHILDREN) {
        std::vector<HWND> all;
        Descendants(hwnd, all);
        for (HWND c : all) {
            if (flags & RDW_INVALIDATE) InvalidateRect(c, nullptr, TRUE);
            if (flags & RDW_UPDATENOW) UpdateWindow(c);
        }
    }
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return IsWindow(hwnd) || !hwnd;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    auto w = Get(hwnd);
    if (!w || !ps) return 0;
    std::memset(ps, 0, sizeof(*ps));
    SIZE cs = ClientSize(w);
    // Prefers a pending area, then the one PaintDelivered set aside for this WM_PAINT, and falls
    // back to the whole client area when painting was not asked for.
    ps->rcPaint = w->updatePending    ? w->update
                  : w->paintDelivered ? w->delivered
                                      : RECT{0, 0, cs.cx, cs.cy};
    w->paintDelivered = false;
    ps->fErase = TRUE;
    // Clears the update area at the start, so whatever is invalidated during painting stays
    // pending for another WM_PAINT.
    ValidateRect(hwnd, nullptr);
    ps->hdc = G().dc.get ? G().dc.get(hwnd) : 0;
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    if (ps->hdc && G().dc.release) G().dc.release(hwnd, ps->hdc);
    return TRUE;
}

namespace platform::ui {

void SetWindowDcProvider(WindowDcProvider provider) {
    G().dc = provider;
}

// Leaves out the desktop, which is created on demand and is not one of the program's windows: a
// table of 4 records including the desktop gives 3.
size_t LiveWindowCount() {
    size_t n = G().windows.Size();
    if (G().desktop && G().windows.Contains(G().desktop)) --n;
    return n;
}

} // namespace platform::ui
