/*
 * Keeps the numbers behind scroll bars and answers for them along two routes: window messages to a
 * control's procedure, and functions that take a window and a bar code. Both routes reach the same
 * kind of ScrollData record, held in the control's own state for SB_CTL and in the window itself
 * for its horizontal and vertical bars. Each change to range, page or position ends in Clamp,
 * which keeps the position within reach. Keyboard input and Scroll change nothing here: they send
 * the owner a request, and the owner is expected to set the new position.
 */
#include "platform/user/scrollbar.h"

#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <algorithm>

namespace platform::user {
namespace {

struct ScrollBarState : WindowState {
    ScrollData data;
};

// Finds the record for one bar of one window. The pointer leads into the window's own state, so
// use it at once and do not keep it past the window's life. SB_BOTH names no single record and
// fails here with ERROR_INVALID_PARAMETER, as does SB_CTL on a window that is not a scroll bar
// control.
ScrollData* DataOf(HWND hwnd, int bar) {
    auto w = Get(hwnd);
    if (!w) return nullptr;
    if (bar == SB_CTL) {
        auto* st = StateOf<ScrollBarState>(w);
        if (!st) SetLastError(ERROR_INVALID_PARAMETER);
        return st ? &st->data : nullptr;
    }
    if (bar == SB_HORZ) return &w->hbar;
    if (bar == SB_VERT) return &w->vbar;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// The highest position that still shows a full last page. With a range of 0 to 100 and a page of
// 10 this is 100 - 9 = 91; with no page it is 100. The result never drops below the minimum, which
// std::clamp needs for its bounds to be in order.
int MaxPosition(const ScrollData& d) {
    int page = d.page ? int(d.page) - 1 : 0;
    return std::max(d.minimum, d.maximum - page);
}

void Clamp(ScrollData& d) {
    d.position = std::clamp(d.position, d.minimum, MaxPosition(d));
}

// Takes only the parts that fMask names and returns the position after clamping, which may differ
// from nPos. The range must come first, because the page limit is worked out from it: a range of 0
// to 9 holds a page to 10 at most.
int Apply(ScrollData& d, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        d.minimum = info.nMin;
        d.maximum = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) d.page = std::min<UINT>(info.nPage, UINT(d.maximum - d.minimum + 1));
    if (info.fMask & SIF_POS) d.position = info.nPos;
    Clamp(d);
    return d.position;
}

void Fill(const ScrollData& d, SCROLLINFO* info) {
    if (info->fMask & SIF_RANGE) {
        info->nMin = d.minimum;
        info->nMax = d.maximum;
    }
    if (info->fMask & SIF_PAGE) info->nPage = d.page;
    if (info->fMask & SIF_POS) info->nPos = d.position;
    // No separate drag position is kept, so the track position is the current one.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = d.position;
}

} // namespace

std::unique_ptr<WindowState> NewScrollBarState() {
    return std::make_unique<ScrollBarState>();
}

LRESULT ScrollBarProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<ScrollBarState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    ScrollData& d = st->data;
    switch (m) {
    case SBM_SETPOS: {
        int old = d.position;
        d.position = int(wParam);
        Clamp(d);
        return old;
    }
    case SBM_GETPOS:
        return d.position;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // The position before the change is returned, even when the new range makes Clamp move it.
        int old = d.position;
        d.minimum = int(wParam);
        // A maximum below the minimum collapses to it: 10 to 5 is stored as 10 to 10.
        d.maximum = std::max(int(wParam), int(lParam));
        Clamp(d);
        return old;
    }
    case SBM_GETRANGE: {
        if (auto* lo = platform::LParamPointer<int>(LPARAM(wParam))) *lo = d.minimum;
        if (auto* hi = platform::LParamPointer<int>(lParam)) *hi = d.maximum;
        return 0;
    }
    case SBM_ENABLE_ARROWS:
        d.disabledArrows = UINT(wParam);
        return TRUE;
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO* info = platform::LParamPointer<const SCROLLINFO>(lParam);
        return info ? Apply(d, *info) : d.position;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO* info = platform::LParamPointer<SCROLLINFO>(lParam);
        if (!info) return FALSE;
        Fill(d, info);
        return TRUE;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        WORD request;
        // The bar's direction picks only the message, not the request: Up and Left both mean
        // SB_LINEUP on either kind of bar.
        bool vertical = (w->style & SBS_VERT) != 0;
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            request = SB_LINEUP;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            request = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            request = SB_PAGEUP;
            break;
        case VK_NEXT:
            request = SB_PAGEDOWN;
            break;
        case VK_HOME:
            request = SB_TOP;
            break;
        case VK_END:
            request = SB_BOTTOM;
            break;
        default:
            return 0;
        }
        if (w->parent) {
            UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
            SendMessageA(w->parent, msg, MAKEWPARAM(request, 0), LPARAM(h));
            // The owner may destroy the bar while it handles the request, so the closing
            // SB_ENDSCROLL is sent only if the bar still exists.
            if (IsWindow(h)) SendMessageA(w->parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(h));
        }
        return 0;
    }
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

} // namespace platform::user

using namespace platform::user;

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
    ScrollData* d = DataOf(hwnd, bar);
    if (!d) return 0;
    int old = d->position;
    d->position = position;
    Clamp(*d);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollData* d = DataOf(hwnd, bar);
    return d ? d->position : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
    ScrollData* d = DataOf(hwnd, bar);
    if (!d) return FALSE;
    d->minimum = minimum;
    d->maximum = std::max(minimum, maximum);
    Clamp(*d);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
    ScrollData* d = DataOf(hwnd, bar);
    if (!d || !minimum || !maximum) return FALSE;
    *minimum = d->minimum;
    *maximum = d->maximum;
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    ScrollData* d = DataOf(hwnd, bar);
    if (!d || !info) return 0;
    int pos = Apply(*d, *info);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    ScrollData* d = DataOf(hwnd, bar);
    if (!d || !info) return FALSE;
    Fill(*d, info);
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    auto w = Get(hwnd);
    if (!w) return FALSE;
    if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    // Any code other than SB_HORZ and SB_VERT, SB_BOTH among them, stands for both bars.
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                                  : WS_HSCROLL | WS_VSCROLL;
    RECT before;
    GetClientRect(hwnd, &before);
    if (show)
        w->style |= bits;
    else
        w->style &= ~bits;
    RECT after;
    GetClientRect(hwnd, &after);
    // The owner hears of a new size only if showing or hiding the bar really changed the client
    // area; a repeated call sends nothing.
    if (!EqualRect(&before, &after))
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(WORD(after.right), WORD(after.bottom)));
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    // The vertical bar is left alone if the horizontal one fails.
    if (bar == SB_BOTH)
        return EnableScrollBar(hwnd, SB_HORZ, arrows) && EnableScrollBar(hwnd, SB_VERT, arrows);
    ScrollData* d = DataOf(hwnd, bar);
    if (!d) return FALSE;
    d->disabledArrows = arrows;
    return TRUE;
}

namespace platform::ui {

bool Scroll(HWND dialog, int id, WORD request, int position) {
    HWND bar = GetDlgItem(dialog, id);
    if (!bar || !IsWindowEnabled(bar) || !IsClass(bar, "ScrollBar")) return false;
    bool vertical = (GetWindowLongA(bar, GWL_STYLE) & SBS_VERT) != 0;
    UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    // The position travels in the high word, so only its low 16 bits arrive: -1 is received as
    // 0xFFFF.
    SendMessageA(dialog, msg, MAKEWPARAM(request, WORD(SHORT(position))), LPARAM(bar));
    if (IsWindow(dialog) && IsWindow(bar))
        SendMessageA(dialog, msg, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(bar));
    return true;
}

} // namespace platform::ui
