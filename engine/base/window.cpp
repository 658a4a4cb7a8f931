/*
 * Wraps short sequences of user32 calls on ANSI windows so that a caller needs one call per task.
 * WD6 and WD41 read the current title into a buffer sized by kTextMax before they set a new one,
 * and WD4 feeds a resource string into WD41. The title search hands a TitleSearch record through
 * EnumWindows to MatchTitle, which writes the hit back into it.
 */
#include "engine/base/window.h"

#include "engine/base/dico.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/message.h"
#include "platform/user/system.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kTextMax = 127;

std::string Upper(const char* text) {
    std::string out(text ? text : "");
    // Bytes go through unsigned char, as a letter above 127 would otherwise reach the conversion
    // as a negative number.
    for (char& c : out)
        c = char(platform::Cp1252Upper((unsigned char)c));
    return out;
}

struct TitleSearch {
    std::string text;
    HINSTANCE instance;
    HWND found;
};

BOOL MatchTitle(HWND window, LPARAM token) {
    auto* s = platform::LParamPointer<TitleSearch>(token);
    if (!s) return FALSE;
    bool match = s->instance && HINSTANCE(GetWindowLongA(window, GWL_HINSTANCE)) == s->instance;
    // An empty text has to be kept out: find would report it at position 0 of every title and the
    // first window would match.
    if (!match && !s->text.empty()) {
        char title[kTextMax + 1] = "";
        GetWindowTextA(window, title, sizeof title);
        match = Upper(title).find(s->text) != std::string::npos;
    }
    if (!match) return TRUE;
    s->found = window;
    return FALSE;
}

} // namespace

void EDITWND_SetSel(HWND edit, int start, int end) {
    SendMessageA(edit, EM_SETSEL, WPARAM(start), LPARAM(end));
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

int WD2(HWND window, int index) {
    HDC dc = GetDC(window);
    if (!dc) return 0;
    int value = GetDeviceCaps(dc, index);
    ReleaseDC(window, dc);
    return value;
}

void WD5(HWND window, int showCommand) {
    ShowWindow(window, showCommand);
    UpdateWindow(window);
}

void WD6(HWND window, const char* text) {
    if (!text) text = "";
    char current[kTextMax + 1] = "";
    GetWindowTextA(window, current, sizeof current);
    if (std::strncmp(current, text, kTextMax) != 0) SetWindowTextA(window, text);
}

// "Total" plus "12" gives "Total 12", while a null text leaves the window untouched.
void WD41(HWND window, const char* text) {
    if (!text) return;
    char current[kTextMax + 1] = "";
    GetWindowTextA(window, current, sizeof current);
    std::string joined = current;
    if (!joined.empty() && joined.back() != ' ') joined += ' ';
    joined += text;
    if (joined.size() > kTextMax) joined.resize(kTextMax);
    SetWindowTextA(window, joined.c_str());
}

void WD4(HWND window, HINSTANCE module, int stringId) {
    char text[80] = "";
    ILS(module, UINT(stringId), text, sizeof text);
    WD41(window, text);
}

void WD9(HWND window, int stringId, HINSTANCE module) {
    char text[256] = "";
    ILS(module, UINT(stringId), text, sizeof text);
    SetWindowTextA(window, text);
}

void WD7(HWND window, int dx, int dy) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    SetWindowPos(window, 0, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// The fields right and bottom are read as width and height, the form WINDOW_GetRect yields, so a
// raw GetWindowRect result would size the window wrongly.
void WINDOW_Move(HWND window, const RECT* rectangle, int repaint) {
    if (!rectangle) return;
    MoveWindow(window, rectangle->left, rectangle->top, rectangle->right, rectangle->bottom,
               repaint);
}

void WINDOW_GetRect(HWND window, RECT* rectangle) {
    if (!rectangle) return;
    RECT r{};
    GetWindowRect(window, &r);
    *rectangle = {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void WINDOW_SwapIdentifier(HWND window1, HWND window2) {
    if (!IsWindow(window1) || !IsWindow(window2)) return;
    LONG id1 = GetWindowLongA(window1, GWL_ID);
    LONG id2 = GetWindowLongA(window2, GWL_ID);
    SetWindowLongA(window1, GWL_ID, id2);
    SetWindowLongA(window2, GWL_ID, id1);
}

HWND WINDOW_FindFromTitle(const char* text, HINSTANCE instance) {
    TitleSearch s{Upper(text), instance, 0};
    EnumWindows(MatchTitle, &s);
    return s.found;
}

void WD8(HWND window) {
    for (HWND w = window; w && IsWindow(w); w = GetParent(w))
        UpdateWindow(w);
}

void WND_SetCursor(HWND window, HINSTANCE module, const char* cursorName) {
    HCURSOR cursor = LoadCursorA(module, cursorName);
    if (!cursor) return;
    // With SetCursor alone, default handling of the next mouse move would bring the old class
    // cursor back. The class change reaches other windows of that class too.
    if (IsWindow(window)) SetClassLongA(window, GCL_HCURSOR, LONG(cursor));
    SetCursor(cursor);
}

// Window 0 polls the messages of all windows of the calling thread. Key-up and character messages
// in the range are discarded on the way, as are presses of other keys.
int SEP1(unsigned char virtualKey) {
    MSG msg{};
    while (PeekMessageA(&msg, 0, WM_KEYDOWN, WM_KEYLAST, PM_REMOVE))
        if (msg.message == WM_KEYDOWN && msg.wParam == virtualKey) return 1;
    return 0;
}
