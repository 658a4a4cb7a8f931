/*
 * Window procedures for buttons, static controls and edit fields, with the drawing and font
 * helpers they share. Each procedure finds its window and the state object made by the matching
 * New...State function, and leaves the message to DefWindowProcA when there is no such state. Font
 * messages are answered first, then a switch handles the control's own messages, changing state
 * before the parent hears of it through NotifyParent. Painting goes through PaintWholeControl,
 * which either asks for the parent's colours or hands the drawing over as WM_DRAWITEM. An edit
 * field keeps its characters in the window's text and its selection in the state as byte offsets,
 * so the offsets are clamped before they index the text.
 */
#include "platform/user/controls.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/heap.h"
#include "platform/user/clipboard.h"
#include "platform/user/message.h"
#include "platform/user/system.h"
#include "platform/user/text_selection.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>

namespace platform::user {

int CompareNoCase(std::string_view a, std::string_view b) {
    return platform::Cp1252CompareNoCase(a, b);
}

// The length test comes first: a text shorter than the prefix cannot match, and substr then yields
// exactly as many bytes as the prefix has.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// The parent receives the address of a local record, so it is valid only while SendMessageA runs
// and must not be kept. A control without a parent has nobody to draw it and is skipped.
void SendDrawItem(HWND control, UINT ctlType, UINT itemId, UINT state, HDC dc, const RECT& rect,
                  DWORD itemData) {
    auto w = Find(control);
    if (!w || !w->parent) return;
    // The disabled state is derived here from the style, so callers pass only the pushed and focus
    // states.
    if (w->style & WS_DISABLED) state |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{ctlType, w->id, itemId, ODA_DRAWENTIRE, state, control, dc, rect, itemData};
    SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), &dis);
}

void PaintWholeControl(HWND control, UINT ctlColorMessage, UINT ownerDrawType, UINT itemState) {
    PAINTSTRUCT ps;
    // Owner-drawn controls pass 0 as the colour message, because their parent paints through
    // WM_DRAWITEM below instead.
    HDC dc = ControlBeginPaint(control, &ps, ownerDrawType ? 0 : ctlColorMessage);
    if (dc && ownerDrawType) {
        RECT r;
        GetClientRect(control, &r);
        SendDrawItem(control, ownerDrawType, 0, itemState, dc, r, 0);
    }
    // Ends the paint cycle even when no device context was obtained, so that begin and end stay
    // paired.
    EndPaint(control, &ps);
}

// True means the message was a font message and *result holds the answer. On false *result is left
// unset, so callers may read it only after true. The handle is stored as given and is not freed
// here.
bool FontMessage(HFONT& font, UINT message, WPARAM wParam, LRESULT* result) {
    if (message == WM_SETFONT) {
        font = HFONT(wParam);
        *result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        *result = LRESULT(font);
        return true;
    }
    return false;
}

namespace {

DWORD StyleOf(HWND h) {
    return DWORD(GetWindowLongA(h, GWL_STYLE));
}

// ---- Buttons ----

struct ButtonState : WindowState {
    UINT check = BST_UNCHECKED;
    // Set between the press and the release of the mouse button or the space bar, or directly by
    // BM_SETSTATE.
    bool pushed = false;
    bool focus = false;
    HFONT font = 0;
    HGDIOBJ image = 0;
};

DWORD ButtonType(HWND h) {
    return StyleOf(h) & BS_TYPEMASK;
}

// The manual and automatic kinds both carry a check mark. For every other kind BM_GETCHECK answers
// 0 and BM_SETCHECK changes nothing.
bool IsCheckType(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button) {
    HWND parent = GetParent(button);
    auto p = Find(parent);
    if (!p) return;
    auto& all = p->children;
    auto pos = std::find(all.begin(), all.end(), button);
    if (pos == all.end()) return;
    size_t i = size_t(pos - all.begin());
    size_t start = i;
    // A group runs from the nearest sibling at or before the button with WS_GROUP up to the next
    // sibling with WS_GROUP. With children A (group), B, C, D (group) and button C, start goes
    // from 2 to 0, end stays at 3, and A, B and C are visited. Without any WS_GROUP the whole
    // child list is one group.
    while (start > 0 && !(StyleOf(all[start]) & WS_GROUP))
        --start;
    size_t end = i + 1;
    while (end < all.size() && !(StyleOf(all[end]) & WS_GROUP))
        ++end;
    // The button itself is skipped so that it keeps its new check, and other kinds of control
    // within the range are left alone. Sending BM_SETCHECK lets each sibling update its own state
    // and repaint.
    for (size_t k = start; k < end; ++k)
        if (all[k] != button && IsClass(all[k], "Button") &&
            ButtonType(all[k]) == BS_AUTORADIOBUTTON)
            SendMessageA(all[k], BM_SETCHECK, BST_UNCHECKED, 0);
}

// Only the automatic kinds change their own check; for the others the parent decides what a click
// means. The check changes before BN_CLICKED goes out, so a handler that asks for it reads the new
// value.
void Click(HWND h, ButtonState* st) {
    switch (ButtonType(h)) {
    case BS_AUTOCHECKBOX:
        st->check = st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked 0, checked 1, indeterminate 2 and back to 0.
        st->check = (st->check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        st->check = BST_CHECKED;
        UncheckGroup(h);
        break;
    }
    // Comes last: the parent's handler can do anything to the button, and st is not used after
    // this call.
    NotifyParent(h, BN_CLICKED);
}

} // namespace

std::unique_ptr<WindowState> NewButtonState() {
    return std::make_unique<ButtonState>();
}

LRESULT ButtonProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<ButtonState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    // Read once on entry, so a type set by BM_SETSTYLE applies from the next message on.
    DWORD type = w->style & BS_TYPEMASK;
    if (LRESULT r; FontMessage(st->font, m, wParam, &r)) return r;
    switch (m) {
    case WM_GETDLGCODE:
        // The two push button codes let the dialog manager tell which button is the default and
        // move that role as the focus changes.
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return IsCheckType(type) ? LRESULT(st->check) : 0;
    case BM_SETCHECK:
        if (IsCheckType(type)) {
            UINT v = UINT(wParam);
            // A two-state button has no indeterminate look, so it takes that value as checked.
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                v = BST_CHECKED;
            // Values above 2 fall back to unchecked, so check stays within 0 to 2.
            st->check = v > BST_INDETERMINATE ? BST_UNCHECKED : v;
            if (type == BS_AUTORADIOBUTTON) {
                // The checked radio button of a group is its tab stop.
                if (st->check) w->style |= WS_TABSTOP;
            }
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case BM_GETSTATE:
        // Joins the check value with separate flag bits: a checked button with the focus gives 1 |
        // 8 = 9.
        return LRESULT(st->check | (st->pushed ? BST_PUSHED : 0) | (st->focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
        st->pushed = wParam != 0;
        return 0;
    case BM_SETSTYLE:
        // Replaces only the low 16 bits, which hold the button type and BS_ flags. The WS_ bits in
        // the high half survive: 0x50010000 with wParam 1 becomes 0x50010001.
        w->style = (w->style & 0xFFFF0000u) | LOWORD(wParam);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (!IsWindowEnabled(h)) return 0;
        Click(h, st);
        return 0;
    case BM_SETIMAGE: {
        // The previous handle goes back to the sender, since the button does not free images.
        HGDIOBJ old = st->image;
        st->image = HGDIOBJ(lParam);
        return LRESULT(old);
    }
    case BM_GETIMAGE:
        return LRESULT(st->image);
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        st->pushed = true;
        // Capture brings the release here even when the pointer has left the button; without it
        // pushed could stay set.
        SetCapture(h);
        if (GetFocus() != h) SetFocus(h);
        return 0;
    case WM_LBUTTONUP: {
        // A release without a press on this button, or after the focus loss that cancelled it, is
        // not a click.
        if (!st->pushed) return 0;
        st->pushed = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(h, &r);
        // The coordinates are signed, as a captured pointer may be left of or above the button: a
        // low word of 0xFFFB is -5.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Releasing outside the button abandons the click.
        if (PtInRect(&r, p)) Click(h, st);
        return 0;
    }
    case WM_KEYDOWN:
        // Key repeat merely sets the flag again, so holding the space bar gives one click, on
        // release.
        if (wParam == VK_SPACE) st->pushed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && st->pushed) {
            st->pushed = false;
            Click(h, st);
        }
        return 0;
    case WM_SETFOCUS:
        st->focus = true;
        if (w->style & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st->focus = false;
        // Losing the focus cancels a press in progress; the later release finds pushed clear and
        // does not click.
        st->pushed = false;
        if (w->style & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
        PaintWholeControl(h, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
                          type == BS_OWNERDRAW ? ODT_BUTTON : 0,
                          (st->pushed ? ODS_SELECTED : 0) | (st->focus ? ODS_FOCUS : 0));
        return 0;
    }
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

// ---- Static controls ----

namespace {
struct StaticState : WindowState {
    HFONT font = 0;
    // One slot serves both icons and images, so setting either replaces the other.
    HGDIOBJ image = 0;
};
} // namespace

std::unique_ptr<WindowState> NewStaticState() {
    return std::make_unique<StaticState>();
}

LRESULT StaticProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<StaticState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    if (LRESULT r; FontMessage(st->font, m, wParam, &r)) return r;
    switch (m) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
    case STM_SETIMAGE: {
        HGDIOBJ old = st->image;
        // STM_SETICON carries its handle in wParam and STM_SETIMAGE in lParam, where wParam is the
        // image type.
        st->image = HGDIOBJ(m == STM_SETICON ? wParam : DWORD(lParam));
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
        return LRESULT(st->image);
    case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->style & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
        return 0;
    case WM_SETTEXT: {
        // The text is stored first, then the control is invalidated so that the new text gets
        // painted.
        LRESULT r = DefWindowProcA(h, m, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_PAINT:
        PaintWholeControl(h, WM_CTLCOLORSTATIC,
                          (w->style & SS_TYPEMASK) == SS_OWNERDRAW ? ODT_STATIC : 0, 0);
        return 0;
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

// ---- Edit fields ----

namespace {

struct EditState : WindowState {
    // The fixed end of the selection. It may lie after selEnd when the user extends backwards, so
    // code needing a range orders the two first.
    size_t selStart = 0;
    size_t selEnd = 0; // the caret
    // Bounds what EditReplace inserts, in bytes. WM_SETTEXT does not apply it, so the text may
    // already be longer.
    size_t limit = size_t(platform::ui::kDefaultEditLimit);
    bool modified = false;
    // Holds the character even while masking is off; the ES_PASSWORD style decides whether it is
    // in use.
    char passwordChar = '*';
    HFONT font = 0;
    DWORD margins = 0;
};

// Maps byte for byte, so the length and any offsets into the text stay valid. Uppercase wins if
// both styles are set. The unsigned casts keep bytes above 0x7F from turning negative.
void ApplyCase(DWORD style, std::string& text) {
    if (style & ES_UPPERCASE)
        for (char& c : text)
            c = char(platform::Cp1252Upper((unsigned char)c));
    else if (style & ES_LOWERCASE)
        for (char& c : text)
            c = char(platform::Cp1252Lower((unsigned char)c));
}

void EditNotifyChange(HWND h) {
    NotifyParent(h, EN_UPDATE);
    NotifyParent(h, EN_CHANGE);
}

// Replaces the selection with text within the limit; false when nothing could be inserted.
bool EditReplace(HWND h, const std::shared_ptr<Window>& w, EditState* st, std::string text,
                 bool notify) {
    std::string& cur = w->text;
    // The selection may be reversed or reach past a text that has since become shorter, so it is
    // clamped and ordered before use.
    size_t a = std::min(st->selStart, cur.size()), b = std::min(st->selEnd, cur.size());
    if (a > b) std::swap(a, b);
    if (!(w->style & ES_MULTILINE)) {
        // A single-line field takes only the first line: "ab\r\ncd" inserts "ab".
        size_t cut = text.find_first_of("\r\n");
        if (cut != std::string::npos) text.resize(cut);
    }
    ApplyCase(w->style, text);
    size_t remaining = cur.size() - (b - a);
    // With limit 10, 8 bytes of text and 3 selected, 5 remain and 5 may be inserted. The
    // comparison prevents unsigned wrap-around when the text already exceeds the limit.
    size_t room = st->limit > remaining ? st->limit - remaining : 0;
    bool truncated = text.size() > room;
    if (truncated) text.resize(room);
    // Nothing to insert and nothing selected. Empty text with a selection goes on, since that is
    // how callers delete.
    if (text.empty() && a == b) {
        if (truncated && notify) NotifyParent(h, EN_MAXTEXT);
        return false;
    }
    cur.replace(a, b - a, text);
    st->selStart = st->selEnd = a + text.size();
    st->modified = true;
    if (notify) {
        // The parent is told after text, selection and modified flag are all updated, so its
        // handlers see the finished edit.
        if (truncated) NotifyParent(h, EN_MAXTEXT);
        EditNotifyChange(h);
    }
    return true;
}

// Byte offset of each line's first character; there is at least one line, even in empty text.
// Lines break only at a CR LF pair: "a\r\nb" gives 0 and 3, and a trailing pair adds an empty last
// line.
std::vector<size_t> LineStarts(const std::string& text, bool multi) {
    std::vector<size_t> starts{0};
    if (!multi) return starts;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
    return starts;
}

size_t LineOf(const std::vector<size_t>& starts, size_t index) {
    size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= index)
        ++line;
    return line;
}

size_t LineLength(const std::string& text, const std::vector<size_t>& starts, size_t line) {
    // The next line's start less 2 leaves out the CR LF pair; the last line runs to the end of the
    // text.
    size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : text.size();
    return end - starts[line];
}

void CopySelection(const std::shared_ptr<Window>& w, EditState* st) {
    size_t a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
    b = std::min(b, w->text.size());
    // A password field copies nothing, so its text does not reach the clipboard.
    if (a >= b || (w->style & ES_PASSWORD)) return;
    if (!OpenClipboard(w->hwnd)) return;
    EmptyClipboard();
    // One extra byte for the NUL that ends CF_TEXT data.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, b - a + 1);
    if (block) {
        char* p = static_cast<char*>(GlobalLock(block));
        std::memcpy(p, w->text.data() + a, b - a);
        p[b - a] = 0;
        GlobalUnlock(block);
        // Once accepted, the block belongs to the clipboard; it is freed here only when refused.
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
}

std::string ClipboardText(HWND owner) {
    std::string out;
    if (!OpenClipboard(owner)) return out;
    HGLOBAL block = GetClipboardData(CF_TEXT);
    if (block) {
        const char* p = static_cast<const char*>(GlobalLock(block));
        // The block's size bounds the search for the NUL, so unterminated data is not read past
        // its end.
        if (p) out.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
}

} // namespace

std::unique_ptr<WindowState> NewEditState() {
    return std::make_unique<EditState>();
}

LRESULT EditProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<EditState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    std::string& text = w->text;
    bool multi = (w->style & ES_MULTILINE) != 0;
    auto clampSel = [&] {
        st->selStart = std::min(st->selStart, text.size());
        st->selEnd = std::min(st->selEnd, text.size());
    };
    if (LRESULT r; FontMessage(st->font, m, wParam, &r)) return r;
    switch (m) {
    case WM_CREATE:
        ApplyCase(w->style, text);
        return 0;
    case WM_SETTEXT: {
        const char* t = platform::LParamText(lParam);
        // A non-zero lParam that yields no text is refused and the old text stays; a zero lParam
        // clears the field.
        if (!t && lParam) return FALSE;
        text = t ? t : "";
        ApplyCase(w->style, text);
        st->selStart = st->selEnd = 0;
        st->modified = false;
        if (!multi) EditNotifyChange(h);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi) {
            code |= DLGC_WANTALLKEYS;
            if (const MSG* msg = platform::LParamPointer<const MSG>(lParam);
                msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
                WPARAM k = msg->wParam;
                bool isReturn = msg->message == WM_KEYDOWN ? k == VK_RETURN : k == '\r';
                bool isEscape = msg->message == WM_KEYDOWN ? k == VK_ESCAPE : k == 27;
                bool isTab = msg->message == WM_KEYDOWN ? k == VK_TAB : k == '\t';
                // Without DLGC_WANTALLKEYS the dialog manager handles the key: Return presses the
                // default button, Escape cancels and Tab moves the focus. ES_WANTRETURN keeps
                // Return in the field.
                if ((isReturn && !(w->style & ES_WANTRETURN)) || isEscape || isTab)
                    code &= ~DLGC_WANTALLKEYS;
            }
        }
        return code;
    }
    case WM_CHAR: {
        unsigned char c = (unsigned char)wParam;
        // Ctrl+C, Ctrl+V and Ctrl+X arrive as characters 3, 22 and 24. They are handled before the
        // read-only test so that copying still works; WM_PASTE and WM_CUT test for read-only
        // themselves.
        if (c == 3) return SendMessageA(h, WM_COPY, 0, 0);
        if (c == 22) return SendMessageA(h, WM_PASTE, 0, 0);
        if (c == 24) return SendMessageA(h, WM_CUT, 0, 0);
        if (w->style & ES_READONLY) {
            MessageBeep(0);
            return 0;
        }
        clampSel();
        if (c == 8) {
            // With no selection, backspace selects what precedes the caret and deletes that. A CR
            // LF pair goes as one: in "ab\r\n" with the caret at 4, selStart becomes 2 and "ab" is
            // left.
            if (st->selStart == st->selEnd) {
                if (st->selStart == 0) return 0;
                size_t back = (multi && st->selStart >= 2 && text[st->selStart - 1] == '\n' &&
                               text[st->selStart - 2] == '\r')
                                  ? 2
                                  : 1;
                st->selStart -= back;
            }
            EditReplace(h, w, st, "", true);
            return 0;
        }
        if (c == '\r') {
            // Return is stored as the CR LF pair that LineStarts looks for.
            if (multi) EditReplace(h, w, st, "\r\n", true);
            return 0;
        }
        if (c < 32 && c != '\t') return 0;
        if (c == '\t' && !multi) return 0;
        if ((w->style & ES_NUMBER) && (c < '0' || c > '9')) {
            MessageBeep(0);
            return 0;
        }
        // Fails when the limit leaves no room for the character, hence the beep.
        if (!EditReplace(h, w, st, std::string(1, char(c)), true)) MessageBeep(0);
        return 0;
    }
    case WM_KEYDOWN: {
        clampSel();
        bool shift = GetKeyState(VK_SHIFT) < 0;
        size_t caret = st->selEnd;
        switch (wParam) {
        case VK_DELETE:
            if (w->style & ES_READONLY) return 0;
            if (st->selStart == st->selEnd) {
                if (caret >= text.size()) return 0;
                // Selects the character after the caret, or a whole CR LF pair, so that a line
                // break is not left half deleted.
                st->selEnd = caret + ((multi && text.compare(caret, 2, "\r\n") == 0) ? 2 : 1);
            }
            EditReplace(h, w, st, "", true);
            return 0;
        case VK_LEFT:
            caret = caret ? caret - 1 : 0;
            break;
        case VK_RIGHT:
            caret = std::min(caret + 1, text.size());
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = text.size();
            break;
        default:
            return 0;
        }
        st->selEnd = caret;
        // With Shift held the fixed end stays put: from 5, two Shift+Left steps give selStart 5
        // and selEnd 3.
        if (!shift) st->selStart = caret;
        return 0;
    }
    case EM_GETSEL: {
        clampSel();
        DWORD a = DWORD(std::min(st->selStart, st->selEnd)),
              b = DWORD(std::max(st->selStart, st->selEnd));
        if (auto* pa = platform::LParamPointer<DWORD>(LPARAM(wParam))) *pa = a;
        if (auto* pb = platform::LParamPointer<DWORD>(lParam)) *pb = b;
        // The return value has only 16 bits per offset, so larger ones give -1; the full values
        // are already in the caller's variables.
        if (a > 0xFFFF || b > 0xFFFF) return -1;
        return MAKELRESULT(WORD(a), WORD(b));
    }
    case EM_SETSEL:
        SelectText(st->selStart, st->selEnd, int(wParam), int(lParam), text.size());
        return 0;
    case EM_REPLACESEL: {
        const char* t = platform::LParamText(lParam);
        // Unlike typing or pasting, this works on read-only fields too, as the program itself asks
        // for the change.
        if (!t) return 0;
        clampSel();
        EditReplace(h, w, st, t, true);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already present is not shortened.
        st->limit = wParam ? size_t(wParam) : size_t(platform::ui::kMaxEditLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(st->limit);
    case EM_GETMODIFY:
        return st->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        st->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        return TRUE;
    case EM_SETPASSWORDCHAR:
        st->passwordChar = char(wParam);
        if (wParam)
            w->style |= ES_PASSWORD;
        else
            w->style &= ~ES_PASSWORD;
        return 0;
    case EM_GETPASSWORDCHAR:
        return (w->style & ES_PASSWORD) ? (unsigned char)st->passwordChar : 0;
    case EM_GETLINECOUNT:
        return LRESULT(LineStarts(text, multi).size());
    case EM_LINEINDEX: {
        auto starts = LineStarts(text, multi);
        int line = int(wParam);
        // A negative number means the line with the caret.
        if (line < 0) line = int(LineOf(starts, std::min(st->selEnd, text.size())));
        if (size_t(line) >= starts.size()) return -1;
        return LRESULT(starts[size_t(line)]);
    }
    case EM_LINEFROMCHAR: {
        auto starts = LineStarts(text, multi);
        int index = int(wParam);
        size_t at = index < 0 ? std::min(st->selEnd, text.size()) : size_t(index);
        return LRESULT(LineOf(starts, std::min(at, text.size())));
    }
    case EM_LINELENGTH: {
        auto starts = LineStarts(text, multi);
        int index = int(wParam);
        size_t at =
            index < 0 ? std::min(st->selEnd, text.size()) : std::min(size_t(index), text.size());
        return LRESULT(LineLength(text, starts, LineOf(starts, at)));
    }
    case EM_GETLINE: {
        size_t cap = 0;
        char* out = platform::LParamBuffer(lParam, &cap);
        if (!out || cap < 2) return 0;
        auto starts = LineStarts(text, multi);
        if (wParam >= starts.size()) return 0;
        WORD max;
        // On entry the buffer's first two bytes hold its capacity, so they are read before the
        // line overwrites them. The count copied is the least of line length, that capacity and
        // cap; no NUL is added.
        std::memcpy(&max, out, 2);
        size_t len = LineLength(text, starts, wParam);
        size_t n = std::min<size_t>({len, max, cap});
        std::memcpy(out, text.data() + starts[wParam], n);
        return LRESULT(n);
    }
    case EM_SCROLLCARET:
    case EM_LINESCROLL:
        return TRUE;
    case EM_SCROLL:
        // The high word reports success and the low word that zero lines were scrolled.
        return MAKELRESULT(0, 1);
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
    case EM_GETFIRSTVISIBLELINE:
        return 0;
    case EM_SETMARGINS:
        st->margins = DWORD(lParam);
        return 0;
    case EM_GETMARGINS:
        return LRESULT(st->margins);
    case EM_GETRECT: {
        if (auto* r = platform::LParamPointer<RECT>(lParam)) GetClientRect(h, r);
        return 0;
    }
    case WM_COPY:
        CopySelection(w, st);
        return 0;
    case WM_CUT:
        if (w->style & ES_READONLY) return 0;
        // Copying comes first because EditReplace then removes the selected text. A password field
        // neither copies nor deletes here.
        CopySelection(w, st);
        if (!(w->style & ES_PASSWORD)) EditReplace(h, w, st, "", true);
        return 0;
    case WM_CLEAR:
        if (!(w->style & ES_READONLY)) EditReplace(h, w, st, "", true);
        return 0;
    case WM_PASTE:
        if (!(w->style & ES_READONLY)) {
            std::string t = ClipboardText(h);
            // Empty text would delete the selection, so an empty clipboard leaves the field as it
            // is.
            if (!t.empty()) EditReplace(h, w, st, t, true);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h) SetFocus(h);
        return 0;
    case WM_SETFOCUS:
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        // Read-only and disabled fields ask for the static control's colours, as on Windows, which
        // gives them their grey look.
        bool grey = (w->style & (ES_READONLY | WS_DISABLED)) != 0;
        PaintWholeControl(h, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, 0, 0);
        return 0;
    }
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

} // namespace platform::user
