/*
 * Turns registered templates into live dialogs and runs the dialog manager around them. A template
 * found by module and name is scaled from dialog units to pixels, its window and items are created
 * hidden, and WM_INITDIALOG goes out before anything is shown. All messages of a dialog pass
 * through DefDlgProcA, which asks the program's procedure first and does the default work after
 * it. A modal call then loops over messages and back end turns until EndDialog sets the ended flag
 * in the shared DialogState. Keyboard handling in IsDialogMessageA rests on the same tab, group
 * and default button searches that programs can call.
 */
#include "platform/user/dialog.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform::user {
namespace {

// Dialog data attached to the window record and fetched with StateOf<DialogState>. Callers test
// that result for null, since a handle may name a window that is no dialog.
struct DialogState : WindowState {
    DLGPROC proc = nullptr;
    // The answer DefDlgProcA gives for a message the dialog procedure reports as handled; the
    // procedure stores it through the DWL_MSGRESULT slot.
    LONG_PTR msgResult = 0;
    LONG_PTR user = 0;
    bool modal = false;
    bool ended = false;
    LRESULT result = 0;
    // The control that had the focus when the dialog was last deactivated. It may have been
    // destroyed, hidden or disabled since, so RestoreFocus checks it before use.
    HWND savedFocus = 0;
    // Zero until DM_SETDEFID names a button; while it is zero, DefaultId looks for a button with
    // the default style instead.
    int defId = 0;
    WORD pointSize = 8;
    HFONT font = 0;
    std::string templateName;

    // The comma expressions store the value and then yield true. The user slot has a different
    // index in the wide and the narrow calls, so each index is accepted only with its own kind of
    // call; false means the index is not a dialog slot.
    bool ReadSlot(int index, bool wide, LONG_PTR* value) override {
        if (index == DWL_MSGRESULT) return *value = msgResult, true;
        if ((wide && index == DWLP_USER) || (!wide && index == DWL_USER))
            return *value = user, true;
        return false;
    }
    bool WriteSlot(int index, bool wide, LONG_PTR value, LONG_PTR* old) override {
        if (index == DWL_MSGRESULT) return *old = msgResult, msgResult = value, true;
        if ((wide && index == DWLP_USER) || (!wide && index == DWL_USER))
            return *old = user, user = value, true;
        return false;
    }
};

std::atomic<platform::ui::DialogFontProvider> g_fontProvider{nullptr};

// The template is held by pointer, so an address given out by FindDialogTemplate stays good when
// the vector grows and moves its entries.
struct TemplateEntry {
    HINSTANCE module;
    std::unique_ptr<platform::DialogTemplate> tmpl;
};

std::mutex g_templatesMutex;
// Built on first use, so it is ready even for a registration made during static initialisation.
// Callers hold g_templatesMutex while they use the reference.
std::vector<TemplateEntry>& Templates() {
    static std::vector<TemplateEntry> templates;
    return templates;
}

// Brings both forms of a resource name to one string: the integer id 42 becomes "#42" and text is
// kept as it is. Null gives an empty key, which FindDialogTemplate refuses.
std::string TemplateKey(LPCSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(uintptr_t(name));
    return name;
}

// Computes a * b / c for a positive c, rounding halves away from zero. 7 units at a base of 6 give
// (42 + 2) / 4 = 11 for 10.5, and -7 units give -11, so both signs mirror each other. The 64-bit
// product can't overflow for int arguments.
int MulDivRound(int a, int b, int c) {
    long long p = (long long)a * b;
    long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return int(q);
}

// Scales the 6 x 13 base of the 8-point font. At 10 points the width is (60 + 4) / 8 = 8 and the
// height (130 + 4) / 8 = 16. A point size of 0 counts as 8.
void BaseUnits(WORD pointSize, int* bx, int* by) {
    if (pointSize == 0) pointSize = 8;
    *bx = MulDivRound(6, pointSize, 8);
    *by = MulDivRound(13, pointSize, 8);
}

// DM_SETDEFID sends BM_SETSTYLE only to these two types; a check box or group box sharing the id
// would otherwise be turned into a push button.
bool IsPushButton(HWND h) {
    if (!IsClass(h, "Button")) return false;
    DWORD type = DWORD(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// An id set by DM_SETDEFID wins; otherwise the first child styled BS_DEFPUSHBUTTON counts, and 0
// means the dialog has no default button.
int DefaultId(HWND dialog, DialogState* st) {
    if (st->defId) return st->defId;
    auto w = Find(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if (IsClass(c, "Button") &&
            (DWORD(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return GetDlgCtrlID(c);
    return 0;
}

// The direct child of the dialog that holds the window (the window itself for items).
HWND ItemOf(HWND dialog, HWND h) {
    // Climbs from the window to the level just below the dialog, so the edit field inside a combo
    // box gives the combo box. The dialog itself, or a window outside it, gives 0.
    while (h) {
        HWND p = GetParent(h);
        if (p == dialog) return h;
        if (!p || !IsChild(dialog, h)) return 0;
        h = p;
    }
    return 0;
}

// Tab stops and groups look at the item's own styles: a dialog still hidden has usable items.
bool Usable(HWND h) {
    DWORD style = DWORD(GetWindowLongA(h, GWL_STYLE));
    return IsWindow(h) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Used when the keyboard or the dialog manager moves the focus: a control that reports
// DLGC_HASSETSEL gets its whole text selected, so typing replaces it. RestoreFocus uses plain
// SetFocus and leaves the selection alone.
void FocusItem(HWND item) {
    if (!item) return;
    SetFocus(item);
    LRESULT code = SendMessageA(item, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_HASSETSEL) SendMessageA(item, EM_SETSEL, 0, LPARAM(-1));
}

// Falls back to the first tab stop when the saved control is gone, hidden or disabled; with no tab
// stop either, the focus stays where it is.
void RestoreFocus(HWND dialog, DialogState* st) {
    HWND target = st->savedFocus;
    if (!target || !IsChild(dialog, target) || !Usable(target))
        target = GetNextDlgTabItem(dialog, 0, FALSE);
    if (target) SetFocus(target);
}

// Shared by the modal and modeless calls. Returns 0 on failure, and also when the WM_INITDIALOG
// handler destroys the dialog, so callers must not take a nonzero handle for granted.
HWND CreateDialogCore(HINSTANCE instance, const platform::DialogTemplate* t, HWND parent,
                      DLGPROC proc, LPARAM param, bool modal) {
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    EnsureBuiltInClasses();
    int bx, by;
    BaseUnits(t->pointSize, &bx, &by);
    // Created hidden so that the user never sees a half-built dialog; the template's own style is
    // looked at again at the end to decide on showing it.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD exStyle = t->exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    bool child = (style & WS_CHILD) != 0;
    // The template gives the size of the client area, and AdjustWindowRectEx adds the frame and
    // caption. At 8 points, 100 x 50 units make a client area of 150 x 81 pixels.
    RECT r{0, 0, MulDivRound(t->cx, bx, 4), MulDivRound(t->cy, by, 8)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = MulDivRound(t->x, bx, 4), y = MulDivRound(t->y, by, 8);
    // Template positions count from the parent's client area, so a popup needs them moved to
    // screen coordinates. A child dialog is positioned relative to its parent already.
    if (!child && parent && !(style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(parent, &o);
        x += o.x;
        y += o.y;
    }
    // Centring replaces the position worked out above. It does not clamp: a dialog larger than the
    // work area starts before its left or top edge.
    if (!child && (style & DS_CENTER)) {
        RECT a = platform::ui::WorkArea();
        x = a.left + ((a.right - a.left) - width) / 2;
        y = a.top + ((a.bottom - a.top) - height) / 2;
    }
    const char* cls = t->className.empty() ? WC_DIALOG : t->className.c_str();
    HWND h = CreateWindowExA(exStyle, cls, t->caption.c_str(), style, x, y, width, height, parent,
                             0, instance, nullptr);
    if (!h) return 0;
    auto w = Find(h);
    // A template may name a window class of its own whose windows carry no dialog state, so it is
    // attached here. The procedure is stored only after CreateWindowExA returns, hence messages
    // sent while the window is being created do not reach it.
    if (!StateOf<DialogState>(w)) w->state = std::make_unique<DialogState>();
    auto* st = StateOf<DialogState>(w);
    st->proc = proc;
    st->modal = modal;
    st->templateName = t->name;
    st->pointSize = t->pointSize;

    // Items are created in template order, which becomes the order for tabbing, groups and
    // mnemonics. The procedure is already set, so an item's creation-time message, such as
    // WM_MEASUREITEM, can arrive before WM_INITDIALOG. Ids are cut to 16 bits: -1 becomes 65535.
    for (const auto& item : t->items) {
        HWND c = CreateWindowExA(
            item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
            item.style | WS_CHILD | (item.hidden ? 0 : WS_VISIBLE), MulDivRound(item.x, bx, 4),
            MulDivRound(item.y, by, 8), MulDivRound(item.cx, bx, 4), MulDivRound(item.cy, by, 8), h,
            HMENU(WORD(item.id)), instance, nullptr);
        // One failed item takes the whole dialog down unless DS_NOFAILCREATE is set. The error
        // code is saved first because DestroyWindow may overwrite it.
        if (!c && !(style & DS_NOFAILCREATE)) {
            DWORD error = GetLastError();
            DestroyWindow(h);
            SetLastError(error);
            return 0;
        }
    }
    // The template's font, when the drawing layer can make it, goes to the dialog and its items.
    if (auto provider = g_fontProvider.load(); provider && !t->fontName.empty()) {
        if (HFONT font = provider(t->fontName, t->pointSize)) {
            SendMessageA(h, WM_SETFONT, WPARAM(font), FALSE);
            for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                SendMessageA(c, WM_SETFONT, WPARAM(font), FALSE);
        }
    }
    // The handler gets the first tab stop as wParam. A nonzero answer lets the dialog manager
    // focus it; zero means the handler chose the focus itself.
    HWND first = GetNextDlgTabItem(h, 0, FALSE);
    LRESULT r0 = SendMessageA(h, WM_INITDIALOG, WPARAM(first), param);
    // The handler may have destroyed the dialog. Reading st below is still valid because w keeps
    // the window record alive.
    if (!IsWindow(h)) return 0;
    if (r0 && first && IsWindow(first)) FocusItem(first);
    // A handler that already called EndDialog leaves the dialog hidden, though its handle is still
    // returned.
    if ((t->style & WS_VISIBLE) && !st->ended) ShowWindow(h, SW_SHOWNORMAL);
    return h;
}

} // namespace

std::unique_ptr<WindowState> NewDialogState() {
    return std::make_unique<DialogState>();
}

LRESULT DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefDlgProcA(h, m, w, l);
}

// Frees every template, so pointers obtained from FindDialogTemplate before this call are dead.
void ResetDialogs() {
    std::lock_guard<std::mutex> lock(g_templatesMutex);
    Templates().clear();
}

} // namespace platform::user

using namespace platform::user;

namespace platform {

// Takes the template by value and moves it into the list. Replacing one frees the old object and
// with it any pointer a caller still holds; an empty name is refused because no lookup could find
// it.
bool RegisterDialogTemplate(HINSTANCE module, DialogTemplate dialogTemplate) {
    if (dialogTemplate.name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard<std::mutex> lock(g_templatesMutex);
    for (auto& e : Templates())
        if (e.module == module && Cp1252EqualNoCase(e.tmpl->name, dialogTemplate.name)) {
            e.tmpl = std::make_unique<DialogTemplate>(std::move(dialogTemplate));
            return true;
        }
    Templates().push_back({module, std::make_unique<DialogTemplate>(std::move(dialogTemplate))});
    return true;
}

void RemoveDialogTemplates(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(g_templatesMutex);
    auto& t = Templates();
    std::erase_if(t, [&](const TemplateEntry& e) { return e.module == module; });
}

// A template of the asked module wins wherever it stands in the list, so a module 0 match is only
// remembered until the search is over. The lock covers the search, not the later use of the
// template.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name) {
    std::string key = TemplateKey(name);
    if (key.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(g_templatesMutex);
    const DialogTemplate* fallback = nullptr;
    for (auto& e : Templates()) {
        if (!Cp1252EqualNoCase(e.tmpl->name, key)) continue;
        if (e.module == module) return e.tmpl.get();
        if (e.module == 0) fallback = e.tmpl.get();
    }
    return fallback;
}

} // namespace platform

namespace {

// The template a dialog call names; null with ERROR_RESOURCE_NAME_NOT_FOUND when none has it.
const platform::DialogTemplate* NamedTemplate(HINSTANCE instance, LPCSTR templateName) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(instance, templateName);
    if (!t) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return t;
}

// These messages are answered with a brush, which the dialog procedure returns directly instead of
// through DWL_MSGRESULT.
bool IsCtlColorMessage(UINT message) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    }
    return false;
}

} // namespace

HWND CreateDialogIndirectParamA(HINSTANCE instance, const platform::DialogTemplate* tmpl,
                                HWND parent, DLGPROC proc, LPARAM param) {
    // The event is logged only after creation succeeds, so its description shows the items as
    // WM_INITDIALOG left them. A null template gives 0 here and is never read further down.
    HWND h = CreateDialogCore(instance, tmpl, parent, proc, param, false);
    if (h) {
        platform::ui::LogEvent({platform::ui::EventKind::ModelessDialog, tmpl->name, tmpl->caption,
                                platform::ui::DescribeDialog(h), tmpl->style, 0, ""});
        platform::ui::CurrentBackend().ModelessDialogCreated(h, tmpl->name);
    }
    return h;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
    const platform::DialogTemplate* t = NamedTemplate(instance, templateName);
    if (!t) return 0;
    return CreateDialogIndirectParamA(instance, t, parent, proc, param);
}

LRESULT DialogBoxIndirectParamA(HINSTANCE instance, const platform::DialogTemplate* tmpl,
                                HWND parent, DLGPROC proc, LPARAM param) {
    if (!tmpl) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    // The window disabled during the loop is the top-level one, so a control passed as parent
    // still blocks the whole window it sits in.
    HWND owner = parent ? GetAncestorTopLevel(parent) : 0;
    if (parent && !owner) return -1;
    // Taken before logging so that it is this event's own index; dialogs opened from inside this
    // one append further events, while the text and result must go to this entry.
    size_t logIndex = platform::ui::Events().size();
    platform::ui::LogEvent(
        {platform::ui::EventKind::ModalDialog, tmpl->name, tmpl->caption, "", tmpl->style, 0, ""});
    HWND h = CreateDialogCore(instance, tmpl, owner, proc, param, true);
    if (!h) {
        platform::ui::SetEventResult(logIndex, -1);
        return -1;
    }
    auto w = Find(h); // keeps the state readable even if a handler destroys the window
    auto* st = StateOf<DialogState>(w);
    // True only when this call does the disabling. An owner that was already disabled, for
    // instance by another modal dialog, must not be enabled at the end.
    bool ownerDisabled = owner && IsWindowEnabled(owner);
    if (ownerDisabled) EnableWindow(owner, FALSE);
    // A modal dialog is shown even if its template lacks WS_VISIBLE. One ended during
    // WM_INITDIALOG is never shown and skips the loop below.
    if (!st->ended && IsWindow(h)) ShowWindow(h, SW_SHOWNORMAL);
    platform::ui::Backend& backend = platform::ui::CurrentBackend();
    bool headless = &backend == &platform::ui::HeadlessBackend();
    int busy = 0;  // messages handled since the back end's last turn
    int turns = 0; // turns of the headless back end
    bool quit = false;
    int quitCode = 0;
    while (IsWindow(h) && !st->ended) {
        MSG m;
        // Messages first; but a stream of them (a handler that keeps posting) still leaves
        // the back end its turn now and then.
        if (busy < 64 && PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            // The quit message has been removed from the queue, so the dialog ends as cancelled
            // and the code is posted again after clean-up; without that the program's outer loop
            // would never see it.
            if (m.message == WM_QUIT) {
                quit = true;
                quitCode = int(m.wParam);
                EndDialog(h, IDCANCEL);
                break;
            }
            // The queue is read for all windows of the thread, so messages for windows outside the
            // dialog are dispatched here in the ordinary way.
            if (!IsDialogMessageA(h, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            ++busy;
            continue;
        }
        busy = 0;
        if (headless && ++turns > 10000) {
            // Cannot happen with the headless back end's own rules; a last guard against a hang.
            EndDialog(h, IDCANCEL);
            break;
        }
        backend.DriveModalDialog(h, tmpl->name);
    }
    // A dialog whose window was destroyed without EndDialog counts as cancelled.
    LRESULT result = st->ended ? st->result : IDCANCEL;
    // From here the order matters. The description needs the items still alive, and the owner is
    // enabled before the dialog is destroyed, since Windows does not hand activation to a disabled
    // owner and would pick another window.
    if (IsWindow(h)) platform::ui::SetEventText(logIndex, platform::ui::DescribeDialog(h));
    if (ownerDisabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    backend.ModalDialogEnded(h, int(result));
    if (IsWindow(h)) DestroyWindow(h);
    if (ownerDisabled && IsWindow(owner)) SetActiveWindow(owner);
    if (quit) PostQuitMessage(quitCode);
    platform::ui::SetEventResult(logIndex, int(result));
    return result;
}

LRESULT DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
    const platform::DialogTemplate* t = NamedTemplate(instance, templateName);
    if (!t) return -1;
    return DialogBoxIndirectParamA(instance, t, parent, proc, param);
}

// Only marks and hides the dialog; the modal loop notices the flag on its next test and destroys
// the window. The calling handler can therefore go on using the dialog and its items. A second
// call replaces the result.
BOOL EndDialog(HWND dialog, LRESULT result) {
    auto w = Get(dialog);
    auto* st = StateOf<DialogState>(w);
    if (!st) {
        if (w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    st->ended = true;
    st->result = result;
    if (IsWindowVisible(dialog)) ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// A nonzero answer from the dialog procedure means it handled the message, and zero asks for the
// default work below. Windows without dialog state go straight to DefWindowProcA.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(dialog);
    auto* st = StateOf<DialogState>(w);
    if (!st) return DefWindowProcA(dialog, message, wParam, lParam);
    if (st->proc) {
        LRESULT r = st->proc(dialog, message, wParam, lParam);
        if (r) {
            if (IsCtlColorMessage(message)) return r;
            // For these messages the procedure's return value is itself the answer, so msgResult
            // is passed over.
            switch (message) {
            case WM_INITDIALOG:
            case 0x0039: // WM_COMPAREITEM
            case 0x002E: // WM_VKEYTOITEM
            case 0x002F: // WM_CHARTOITEM
                return r;
            }
            return LRESULT(st->msgResult);
        }
        // The procedure may have destroyed the dialog and still returned zero; the default work
        // needs a live window.
        if (!IsWindow(dialog)) return 0;
    }
    if (LRESULT r; FontMessage(st->font, message, wParam, &r)) return r;
    if (IsCtlColorMessage(message)) return 0; // no brush of its own: the default colours
    switch (message) {
    case WM_INITDIALOG:
        return 0;
    // Closing does not destroy the dialog: it becomes the command a click on Cancel would send,
    // leaving the decision to the procedure. A disabled Cancel button blocks it with a beep;
    // without such a button the command goes out with lParam 0.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
        return 0;
    }
    // The focused control is remembered on deactivation, and only if it lies inside this dialog,
    // so that coming back puts the user where they were.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(dialog, f)) st->savedFocus = f;
        } else {
            RestoreFocus(dialog, st);
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog, st);
        return 0;
    case WM_KILLFOCUS:
        return 0;
    // The high word DC_HASDEFID marks a valid id in the low word; 0 means there is none, and Enter
    // then falls back to IDOK.
    case DM_GETDEFID: {
        int id = DefaultId(dialog, st);
        return id ? MAKELRESULT(WORD(id), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        // The old default must be looked up before defId changes, or its button could not be found
        // and would keep the default frame beside the new one.
        int old = DefaultId(dialog, st);
        st->defId = int(wParam);
        HWND oldButton = old ? GetDlgItem(dialog, old) : 0;
        HWND newButton = GetDlgItem(dialog, int(wParam));
        if (oldButton && oldButton != newButton && IsPushButton(oldButton))
            SendMessageA(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (newButton && IsPushButton(newButton))
            SendMessageA(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    // With a nonzero low word in lParam, wParam is the handle of the control to focus; otherwise
    // wParam is the direction, nonzero for backwards. Targets outside the dialog are ignored.
    case WM_NEXTDLGCTL: {
        HWND target;
        if (LOWORD(DWORD(lParam)))
            target = HWND(wParam);
        else
            target = GetNextDlgTabItem(dialog, ItemOf(dialog, GetFocus()), wParam != 0);
        if (target && IsChild(dialog, target)) FocusItem(target);
        return 0;
    }
    case WM_GETDLGCODE:
        return 0;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

namespace platform::user {

// The dialog manager's part of a key press; true when it used the key itself.
bool DialogKeyDown(HWND dialog, const MSG& m) {
    HWND target = m.hwnd;
    // The control is shown the message so it can decide key by key whether it wants it; it gets a
    // copy, so it can't change what the caller may dispatch afterwards.
    MSG copy = m;
    LRESULT code = SendMessageA(target, WM_GETDLGCODE, m.wParam, &copy);
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
    int vk = int(m.wParam);
    HWND item = ItemOf(dialog, target);
    switch (vk) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        HWND next = GetNextDlgTabItem(dialog, item, GetKeyState(VK_SHIFT) < 0);
        if (next) FocusItem(next);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        HWND next = GetNextDlgGroupItem(dialog, item, vk == VK_LEFT || vk == VK_UP);
        // The group search returns the item itself when no other one is usable, and then nothing
        // moves.
        if (next && next != item) {
            SetFocus(next);
            LRESULT nc = SendMessageA(next, WM_GETDLGCODE, 0, 0);
            // An automatic radio button is clicked as well as focused, so the arrows move the
            // choice and the dialog gets its BN_CLICKED; a plain BS_RADIOBUTTON only gets the
            // focus.
            if ((nc & DLGC_RADIOBUTTON) &&
                (DWORD(GetWindowLongA(next, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageA(next, BM_CLICK, 0, 0);
        }
        return true;
    }
    // A focused push button takes Enter ahead of the default button. The command is sent even when
    // no control has the id, with lParam 0; a disabled button only beeps.
    case VK_RETURN: {
        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        int id = HIWORD(DWORD(def)) == DC_HASDEFID ? LOWORD(DWORD(def)) : IDOK;
        if (item && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) id = GetDlgCtrlID(item);
        HWND button = GetDlgItem(dialog, id);
        if (button && !IsWindowEnabled(button)) {
            MessageBeep(0);
            return true;
        }
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(button));
        return true;
    }
    // Follows the same rule as WM_CLOSE: command IDCANCEL, held back by a disabled Cancel button.
    case VK_ESCAPE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return true;
        }
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
        return true;
    }
    }
    return false;
}

namespace {

// The letter after a single '&' of an item's text (0 when none; "&&" is a plain '&').
unsigned char MnemonicOf(const std::string& text) {
    // In "Save && E&xit" the pair is skipped as a whole and the next '&' gives 'X'. The bound i +
    // 1 leaves out a '&' at the very end, which has no letter after it.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return platform::Cp1252Upper((unsigned char)text[i + 1]);
    }
    return 0;
}

} // namespace

// The search starts just after the item with the focus and wraps, ending with that item, so
// pressing a shared letter again moves on to the next match. With 5 items and the focus on index 2
// the order is 3, 4, 0, 1, 2.
bool DialogMnemonic(HWND dialog, HWND from, char ch) {
    auto w = Find(dialog);
    if (!w) return false;
    unsigned char want = platform::Cp1252Upper((unsigned char)ch);
    std::vector<HWND> items = w->children;
    size_t n = items.size();
    auto pos = std::find(items.begin(), items.end(), ItemOf(dialog, from));
    size_t start = pos == items.end() ? 0 : size_t(pos - items.begin()) + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND item = items[(start + k) % n];
        if (!Usable(item)) continue;
        DWORD style = DWORD(GetWindowLongA(item, GWL_STYLE));
        bool isStatic = IsClass(item, "Static");
        if (isStatic && (style & SS_NOPREFIX)) continue;
        auto iw = Find(item);
        if (!iw || MnemonicOf(iw->text) != want) continue;
        DWORD type = style & BS_TYPEMASK;
        if (IsClass(item, "Button") && type != BS_GROUPBOX) {
            // Push buttons are clicked without taking the focus first; check boxes and radio
            // buttons are focused and then clicked.
            if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) SetFocus(item);
            SendMessageA(item, BM_CLICK, 0, 0);
        } else {
            // A label names the field that follows it.
            HWND next = GetNextDlgTabItem(dialog, item, FALSE);
            if (next) FocusItem(next);
        }
        return true;
    }
    MessageBeep(0);
    return false;
}

} // namespace platform::user

// TRUE means the message has been dealt with, dispatched if need be, so the caller must not
// dispatch it again. FALSE is given for windows outside the dialog.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        // A key used here is not translated, so no WM_CHAR follows it. Other keys go on to the
        // control as usual.
        if (DialogKeyDown(dialog, *msg)) return TRUE;
        TranslateMessage(msg);
        DispatchMessageA(msg);
        return TRUE;
    case WM_CHAR: {
        MSG copy = *msg;
        LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, &copy);
        WPARAM ch = msg->wParam;
        bool navigation = ch == '\t' || ch == '\r' || ch == 27;
        if (navigation && !(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
            !(ch == '\t' && (code & DLGC_WANTTAB)))
            return TRUE; // the key was the dialog manager's
        // A plain letter works as a mnemonic only while the focused control wants no characters,
        // as on a button; in an edit field it is typed. Space is left out so that it still reaches
        // the control.
        if (!navigation && ch > ' ' && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) {
            DialogMnemonic(dialog, msg->hwnd, char(ch));
            return TRUE;
        }
        DispatchMessageA(msg);
        return TRUE;
    }
    // With Alt held the letter is a mnemonic whatever control has the focus.
    case WM_SYSCHAR:
        DialogMnemonic(dialog, msg->hwnd, char(msg->wParam));
        return TRUE;
    }
    DispatchMessageA(msg);
    return TRUE;
}

// Converts each edge on its own, in place, with the dialog's own point size. At 8 points, left 4
// becomes 6 and top 8 becomes 13. Windows that are not dialogs fail.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    auto* st = StateOf<DialogState>(Get(dialog));
    if (!st || !rect) {
        if (!st && IsWindow(dialog)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int bx, by;
    BaseUnits(st->pointSize, &bx, &by);
    rect->left = MulDivRound(rect->left, bx, 4);
    rect->right = MulDivRound(rect->right, bx, 4);
    rect->top = MulDivRound(rect->top, by, 8);
    rect->bottom = MulDivRound(rect->bottom, by, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    return LONG(MAKELONG(8, 16));
}

// Walks the direct children that are visible, enabled and have WS_TABSTOP, in creation or z-order
// as the child list holds them, and wraps at both ends. A null control gives the first stop, or
// the last one when going backwards; a lone stop gives itself.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto w = Get(dialog);
    if (!w) return 0;
    std::vector<HWND> stops;
    for (HWND c : w->children)
        if (Usable(c) && (DWORD(GetWindowLongA(c, GWL_STYLE)) & WS_TABSTOP)) stops.push_back(c);
    if (stops.empty()) return 0;
    HWND item = ItemOf(dialog, control);
    auto it = std::find(stops.begin(), stops.end(), item);
    if (it == stops.end()) {
        // From a control that is not a stop, move by its place among all children.
        if (!item) return previous ? stops.back() : stops.front();
        auto& all = w->children;
        auto pos = std::find(all.begin(), all.end(), item);
        if (!previous) {
            for (auto p = pos; p != all.end(); ++p)
                if (std::find(stops.begin(), stops.end(), *p) != stops.end()) return *p;
            return stops.front();
        }
        // The decrement inside the test steps back before looking, so the item itself is left out
        // and the first child is still examined.
        for (auto p = pos; p != all.begin();)
            if (std::find(stops.begin(), stops.end(), *--p) != stops.end()) return *p;
        return stops.back();
    }
    size_t i = size_t(it - stops.begin());
    size_t n = stops.size();
    // Adding n before subtracting keeps the unsigned index from wrapping: with 3 stops, going back
    // from index 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    auto w = Get(dialog);
    if (!w) return 0;
    auto& all = w->children;
    HWND item = ItemOf(dialog, control);
    auto pos = std::find(all.begin(), all.end(), item);
    if (pos == all.end()) return GetNextDlgTabItem(dialog, 0, previous);
    // The group runs from the item with WS_GROUP at or before it to before the next one.
    size_t i = size_t(pos - all.begin());
    size_t start = i;
    // Stops at the first child even if it lacks WS_GROUP, so items before any group mark form a
    // group too.
    while (start > 0 && !(DWORD(GetWindowLongA(all[start], GWL_STYLE)) & WS_GROUP))
        --start;
    size_t end = i + 1;
    while (end < all.size() && !(DWORD(GetWindowLongA(all[end], GWL_STYLE)) & WS_GROUP))
        ++end;
    size_t n = end - start;
    for (size_t k = 1; k < n; ++k) {
        // Steps inside the group and wraps at its ends. For a group at 2 to 4, going back from 2
        // gives 2 + (0 + 3 - 1) % 3 = 4. Since k stays below n, the item itself is returned only
        // when no other member is usable.
        size_t j = previous ? start + (i - start + n - k) % n : start + (i - start + k) % n;
        if (Usable(all[j])) return all[j];
    }
    return item;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size) {
    // Emptied first, so the caller's buffer holds a valid empty string when the item does not
    // exist.
    if (out && size > 0) out[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(GetWindowTextA(item, out, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", int(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

// Sets *translated to FALSE at the start and to TRUE only after every check has passed, so a real
// 0 can be told from a failure. A missing item counts as a failure too.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    int len = GetWindowTextLengthA(item);
    std::string text(size_t(len) + 1, '\0');
    GetWindowTextA(item, text.data(), len + 1);
    text.resize(std::strlen(text.c_str()));
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Covers an empty or blank text as well as a lone '-'.
    if (i >= text.size()) return 0;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        v = v * 10 + unsigned(text[i] - '0');
        // Tested after each digit, so v never exceeds 32 bits before the next multiplication and
        // the 64-bit sum can't overflow however long the text is.
        if (v > 0xFFFFFFFFull) return 0;
    }
    if (isSigned) {
        if (!negative && v > (unsigned long long)INT_MAX) return 0;
        // The negative range reaches one further: "-2147483648" is accepted while "2147483648" is
        // not.
        if (negative && v > (unsigned long long)INT_MAX + 1) return 0;
    }
    if (translated) *translated = TRUE;
    // A negative value comes back as its 32-bit pattern, so "-5" gives 0xFFFFFFFB and the caller
    // casts it to int.
    return negative ? UINT(-(long long)v) : UINT(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

// Sets each button from firstId to lastId with BM_SETCHECK and passes over ids that have no item.
// A checkId outside the range leaves all of them unchecked.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!Get(dialog)) return FALSE;
    for (int id = firstId; id <= lastId; ++id) {
        HWND item = GetDlgItem(dialog, id);
        if (item) SendMessageA(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// A missing item gives 0, which can't be told from a message that answers 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, text) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, char* buffer) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, buffer) : 0;
}

namespace platform::ui {

// Read once for each dialog being created, so a change affects later dialogs and not those already
// open.
void SetDialogFontProvider(DialogFontProvider provider) {
    g_fontProvider = provider;
}

std::string DialogTemplateName(HWND dialog) {
    auto* st = StateOf<DialogState>(Find(dialog));
    return st ? st->templateName : std::string();
}

bool IsModalDialog(HWND dialog) {
    auto* st = StateOf<DialogState>(Find(dialog));
    return st && st->modal;
}

// Between EndDialog and the end of the modal loop the window still exists but is finished; this
// tells that state apart from an open dialog. A destroyed window gives false.
bool DialogEnded(HWND dialog) {
    auto* st = StateOf<DialogState>(Find(dialog));
    return st && st->ended;
}

} // namespace platform::ui
