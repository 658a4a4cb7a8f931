/*
 * Runs the engine's dialogs as C++ objects. Constructing a dialog object registers it in a locked
 * set, DoModal or DoModless passes its address as the creation parameter, and the relay stores
 * that address at WM_INITDIALOG and turns later messages into virtual calls until WM_DESTROY cuts
 * the link. The sizable variant adds a layout that stretches around a grid, plus a position and
 * search text kept in the registry. Its initial handler sorts the items and records the client
 * size, and every later resize is measured against that. The free helpers at the end collect child
 * ids and build a tab page background.
 */
#include "engine/base/dw_cdlg.h"

#include "engine/base/dlghelp.h"
#include "engine/base/registry.h"
#include "engine/base/window.h"
#include "platform/kernel/registry.h"
#include "platform/user/dialog.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// The live dialog objects. The procedure trusts the address kept in a dialog window only when
// it names one of them, so a stale or foreign value in the slot is never used as an object.
std::mutex g_liveLock;
// Callers hold g_liveLock while they use the returned set. Being a function-local static, it is
// built on first use, so a dialog object constructed during static initialisation elsewhere can
// already register.
std::unordered_set<const CDIALOG*>& Live() {
    static std::unordered_set<const CDIALOG*> live;
    return live;
}

// Only compares the address and never reads through it, so a pointer to a destroyed object may be
// passed.
bool IsLive(const CDIALOG* d) {
    std::lock_guard<std::mutex> hold(g_liveLock);
    return Live().count(d) != 0;
}

CDIALOG* ObjectOf(HWND dialog) {
    auto* d = reinterpret_cast<CDIALOG*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // The order matters: d->window may be read only after IsLive has confirmed the address. The
    // window comparison also turns down a live object that now belongs to another window.
    return d && IsLive(d) && d->window == dialog ? d : nullptr;
}

int HighSigned(WPARAM w) {
    // Scroll positions are signed 16-bit values: a high word of 0xFFFE gives -2 here, not 65534.
    return int(int16_t(HIWORD(w)));
}

} // namespace

// ---------------------------------------------------------------------------------------
// CDIALOG

CDIALOG::CDIALOG(HINSTANCE inst, const char* name, HWND owner)
    : window(0), instance(inst), templateName(name), parent(owner), flags(kTranslateAndCentre) {
    std::lock_guard<std::mutex> hold(g_liveLock);
    Live().insert(this);
}

CDIALOG::~CDIALOG() {
    // The window goes while the object is still registered, so WM_DESTROY still reaches it.
    // g_liveLock must not be held here, because the relay takes the same non-recursive mutex in
    // IsLive. From this destructor the virtual calls reach only the CDIALOG handlers, as the
    // derived part is already gone.
    if (window && IsWindow(window)) DestroyWindow(window);
    window = 0;
    std::lock_guard<std::mutex> hold(g_liveLock);
    Live().erase(this);
}

LRESULT CDIALOG::OnInitDialog(HWND) {
    if (flags & kTranslateAndCentre) DLG1(window);
    // A nonzero result lets the system give the focus to the default control. An override that
    // sets the focus itself returns 0.
    return 1;
}
LRESULT CDIALOG::OnCtlColor(HDC dc, HWND control, int, UINT message) {
    return LRESULT(DLG13(window, dc, control, message));
}
LRESULT CDIALOG::OnNotify(int, NMHDR*) {
    return 0;
}
void CDIALOG::OnCommand(int, HWND, int) {}
void CDIALOG::OnClose() {}
void CDIALOG::OnDestroy() {}
void CDIALOG::OnOk() {
    // The value given to EndDialog becomes the result of DoModal.
    EndDialog(window, IDOK);
}
void CDIALOG::OnCancel() {
    EndDialog(window, IDCANCEL);
}
void CDIALOG::OnKillFocus(LPARAM) {}
void CDIALOG::OnActivate(int, LPARAM, int) {}
void CDIALOG::OnNcLButtonDown(int, LPARAM, int) {}
void CDIALOG::OnNcLButtonUp(int, LPARAM, int) {}
void CDIALOG::OnLButtonUp(int, LPARAM, int) {}
void CDIALOG::OnWindowPosChanged(WINDOWPOS*) {}
LRESULT CDIALOG::OnDrawItem(int, DRAWITEMSTRUCT*) {
    return 0;
}
LRESULT CDIALOG::OnUserMessage(UINT, WPARAM, LPARAM) {
    return 0;
}
void CDIALOG::OnMove(int, int) {}
void CDIALOG::OnSize(int, int, int) {}
void CDIALOG::OnVScroll(HWND, int, int) {}
void CDIALOG::OnHScroll(HWND, int, int) {}
void CDIALOG::OnShowWindow(int, int) {}

int CDIALOG::DoModal() {
    // Set before the dialog exists, since the relay reads the bit while DoModal is still running.
    // Clearing it lets an object once shown modelessly run modally: 0x80000002 becomes 2.
    flags = int32_t(uint32_t(flags) & ~kModeless);
    if (!templateName) return -1;
    CDIALOG* self = this;
    const platform::DialogTemplate* t = platform::FindDialogTemplate(instance, templateName);
    // A template found by FindDialogTemplate is used directly; otherwise the name is left to the
    // system's own resource lookup in the module.
    LRESULT r = t ? DialogBoxIndirectParamA(instance, t, parent, CDIALOG_ProcRelay, self)
                  : DialogBoxParamA(instance, templateName, parent, CDIALOG_ProcRelay, self);
    return int(r);
}

HWND CDIALOG::DoModless() {
    flags = int32_t(uint32_t(flags) | kModeless);
    if (!templateName) return 0;
    CDIALOG* self = this;
    const platform::DialogTemplate* t = platform::FindDialogTemplate(instance, templateName);
    return t ? CreateDialogIndirectParamA(instance, t, parent, CDIALOG_ProcRelay, self)
             : CreateDialogParamA(instance, templateName, parent, CDIALOG_ProcRelay, self);
}

void CDIALOG::Destroy() {
    if (IsModeless() && window && IsWindow(window)) DestroyWindow(window);
}

int CDIALOG::EnableItem(int id, int enable) {
    HWND item = GetDlgItem(window, id);
    // EnableWindow returns nonzero when the item was disabled before the call, so 0 means either
    // that it was enabled or that there is no such item.
    return item ? EnableWindow(item, enable) : 0;
}

void CDIALOG::ResizeDlgItem(int id, int dx, int dy) {
    HWND item = GetDlgItem(window, id);
    if (item) WD7(item, dx, dy);
}

void CDIALOG::SetTitleComplement(const char* text) {
    char caption[128] = "";
    GetWindowTextA(window, caption, sizeof caption);
    // Cutting at the first " :" makes repeated calls replace the complement instead of piling it
    // up: "Orders : A" is cut to "Orders" and becomes "Orders : B". A base title must therefore
    // not contain " :" itself.
    if (char* cut = std::strstr(caption, " :")) *cut = 0;
    std::string title = std::string(caption) + " : " + (text ? text : "");
    SetWindowTextA(window, title.c_str());
}

int CDIALOG::ValueFromDlgItem(int id, int32_t* out, int32_t min, int32_t max, int unitRank) {
    return DLGL1EX(window, id, out, min, max, unitRank);
}

int CDIALOG::ValueFromDlgItem(int id, int16_t* out, int16_t min, int16_t max, int unitRank) {
    int32_t value = 0;
    // The int32_t pointer selects the 32-bit overload, which does the work. On failure *out keeps
    // its former value.
    int ok = ValueFromDlgItem(id, &value, min, max, unitRank);
    if (ok && out) *out = int16_t(uint16_t(uint32_t(value) & 0xFFFF));
    return ok;
}

void CDIALOG::SetDlgItemIntEx(int id, int32_t value, int unitRank) {
    DLG_SetItemIntEx(window, id, value, unitRank);
}

// ---------------------------------------------------------------------------------------
// The dialog procedure

LRESULT CDIALOG_ProcRelay(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        CDIALOG* object = platform::LParamPointer<CDIALOG>(lParam);
        // The address is checked before it is stored or written through; a refused one leaves the
        // slot empty, so later messages for this window get 0 as well.
        if (!object || !IsLive(object)) {
            // A dialog made without its object: nothing to relay to.
            std::fprintf(stderr, "dw_cdlg: WM_INITDIALOG without a dialog object (lParam)\n");
            return 0;
        }
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(object));
        // Both halves of the link are needed, as ObjectOf compares this field with the window.
        // Messages sent before WM_INITDIALOG find an empty slot and get 0.
        object->window = dialog;
    }
    CDIALOG* d = ObjectOf(dialog);
    if (!d) return 0;
    switch (message) {
    case WM_INITDIALOG:
        return d->OnInitDialog(HWND(wParam));
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The type is the distance from WM_CTLCOLORMSGBOX: 2 for a list box and 6 for a static
        // control.
        return d->OnCtlColor(HDC(wParam), HWND(lParam), int(message - WM_CTLCOLORMSGBOX), message);
    case WM_NOTIFY:
        return d->OnNotify(LOWORD(wParam), platform::LParamPointer<NMHDR>(lParam));
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Enter and Escape also arrive as IDOK and IDCANCEL. In a modeless dialog both go to
        // OnCommand, because EndDialog is meant for modal dialogs only.
        if (id == IDOK && !d->IsModeless())
            d->OnOk();
        else if (id == IDCANCEL && !d->IsModeless())
            d->OnCancel();
        else
            d->OnCommand(id, HWND(lParam), HIWORD(wParam));
        return 0;
    }
    case WM_CLOSE:
        d->OnClose();
        return 0;
    case WM_DESTROY:
        // The handler runs while window is still set, so it can still reach the items. The object
        // must outlive this call, since its window field is cleared next.
        d->OnDestroy();
        d->window = 0;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return 0;
    case WM_KILLFOCUS:
        d->OnKillFocus(lParam);
        return 0;
    case WM_ACTIVATE:
        d->OnActivate(LOWORD(wParam), lParam, HIWORD(wParam));
        return 0;
    case WM_NCLBUTTONDOWN:
        // The last argument is the high word of lParam, unsigned; lParam is passed whole for
        // handlers that need signed coordinates.
        d->OnNcLButtonDown(int(wParam), lParam, HIWORD(DWORD(lParam)));
        return 0;
    case WM_NCLBUTTONUP:
        d->OnNcLButtonUp(int(wParam), lParam, HIWORD(DWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        d->OnLButtonUp(int(wParam), lParam, HIWORD(DWORD(lParam)));
        return 0;
    case WM_WINDOWPOSCHANGED:
        d->OnWindowPosChanged(platform::LParamPointer<WINDOWPOS>(lParam));
        return 0;
    case WM_DRAWITEM:
        return d->OnDrawItem(int(wParam), platform::LParamPointer<DRAWITEMSTRUCT>(lParam));
    case WM_MOVE:
        d->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_SIZE:
        // For a client area of 800 by 600, lParam is 0x02580320: the low word gives 800 and the
        // high word 600.
        d->OnSize(int(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
        return 0;
    case WM_VSCROLL:
        d->OnVScroll(HWND(lParam), LOWORD(wParam), HighSigned(wParam));
        return 0;
    case WM_HSCROLL:
        d->OnHScroll(HWND(lParam), LOWORD(wParam), HighSigned(wParam));
        return 0;
    case WM_SHOWWINDOW:
        d->OnShowWindow(int(wParam), int(lParam));
        return 0;
    default:
        // The system's own dialog messages such as DM_GETDEFID also start at WM_USER, so an
        // override returns 0 for any message it does not know.
        if (message >= WM_USER && message <= 0x7FFF)
            return d->OnUserMessage(message, wParam, lParam);
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// CSizableDialog

CSizableDialog::CSizableDialog(HINSTANCE inst, const char* name, HWND owner)
    : CDIALOG(inst, name, owner) {
    // Both lists hold int32 control ids. They are created here so that they are ready before the
    // first message arrives.
    rightItems.Create(kLsLongStep, 4);
    lowerItems.Create(kLsLongStep, 4);
}

CSizableDialog::~CSizableDialog() {
    // Done here and not left to the base destructor, so that the position is saved and WM_DESTROY
    // still meets this class's handlers. WM_DESTROY clears window, after which the base destructor
    // finds nothing to destroy. The lists go last, as OnSize reads them.
    if (window && IsWindow(window)) {
        SavePosition();
        DestroyWindow(window);
    }
    rightItems.Destroy();
    lowerItems.Destroy();
}

bool CSizableDialog::KeyPath(char* out, int size) const {
    if (!keyBase || !dialogKey) return false;
    int n = std::snprintf(out, size_t(size), "%s\\%s", keyBase, dialogKey);
    // snprintf returns the length without the terminator, so a result equal to size or more means
    // the path was cut; such a path is refused rather than used as a different key.
    return n > 0 && n < size;
}

bool CSizableDialog::SavePosition() {
    char key[512];
    if (!window || !KeyPath(key, sizeof key)) return false;
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    char text[64];
    // Stored as left, top, width and height in screen coordinates: a window from 100,50 to 740,530
    // gives "100,50,640,480", written as 15 bytes with its terminator.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(r.left), int(r.top), int(r.right - r.left),
                  int(r.bottom - r.top));
    return REG_WriteEntry(HKEY_CURRENT_USER, key, "Pos", REG_BINARY, text,
                          DWORD(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

LRESULT CSizableDialog::OnInitDialog(HWND focus) {
    CDIALOG::OnInitDialog(focus);
    HWND grid = GetDlgItem(window, kGridId);
    if (grid) {
        RECT g{};
        GetWindowRect(grid, &g);
        LIST ids{};
        ids.Create(kLsLongStep, 4);
        DLG_EnumChildIds(window, &ids);
        for (int i = 0; i < ids.count; ++i) {
            int32_t id = 0;
            ids.GetItem(&id, i, 0);
            RECT r{};
            if (!GetWindowRect(GetDlgItem(window, id), &r)) continue;
            // Both rectangles are in screen coordinates. With a grid ending at 400,300, an item at
            // 410,310 enters both lists and so later follows both the width and the height. An
            // item that starts within the grid's span in both directions enters neither and stays
            // put.
            if (r.left > g.right) rightItems.AddItem(&id);
            if (r.top > g.bottom) lowerItems.AddItem(&id);
        }
        ids.Destroy();
    }
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    clientOrigin = origin;
    RECT client{};
    GetClientRect(window, &client);
    // The baseline for OnSize. It and the lists must be ready before MoveWindow below, which sends
    // WM_SIZE at once and so lays the items out for the restored size.
    lastWidth = client.right;
    lastHeight = client.bottom;

    char key[512];
    if (KeyPath(key, sizeof key)) {
        char text[128] = "";
        if (REG_ReadEntry(HKEY_CURRENT_USER, key, "Pos", text, sizeof text - 1) == ERROR_SUCCESS) {
            // Binary registry data need not end in a null, so the last byte, kept out of the size
            // passed to the read, ends the text for sscanf.
            text[sizeof text - 1] = 0;
            int x = 0, y = 0, w = 0, h = 0;
            RECT work{};
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            // The position is used only if all four numbers parse and more than 10 pixels would
            // lie inside the work area on each side. With a work area starting at 0 and a width of
            // 640, x = -630 is refused and -629 accepted. The 64-bit sums keep huge stored numbers
            // from overflowing.
            if (std::sscanf(text, "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 10 && h > 10 &&
                !(work.left + 10 >= int64_t(x) + w || work.top + 10 >= int64_t(y) + h ||
                  x >= work.right - 10 || y >= work.bottom - 10))
                MoveWindow(window, x, y, w, h, TRUE);
        }
    }
    if ((flags & kTranslateAndCentre) && !IsModeless()) DLG1(window);

    // The limit of 80 characters matches the 81-byte buffer that reads the saved text back.
    SendDlgItemMessageA(window, kSearchTextId, EM_LIMITTEXT, 80, 0);
    if (KeyPath(key, sizeof key)) {
        char text[81] = "";
        if (REG_ReadEntry(HKEY_CURRENT_USER, key, "SearchText", text, 80) == ERROR_SUCCESS) {
            text[80] = 0;
            if (text[0]) SetDlgItemTextA(window, kSearchTextId, text);
        }
    }
    return 1;
}

void CSizableDialog::OnSize(int, int width, int height) {
    // Below the minimum the layout stays as it would be at 320 by 240, which also covers the 0 by
    // 0 size of a minimised window. Going from 600 by 400 to 300 by 420 gives dx = -280 and dy =
    // 20.
    if (width < kMinWidth) width = kMinWidth;
    if (height < kMinHeight) height = kMinHeight;
    int dx = width - lastWidth, dy = height - lastHeight;
    HWND grid = GetDlgItem(window, kGridId);
    if (grid) {
        RECT g{};
        GetWindowRect(grid, &g);
        // A grid 200 wide cannot take dx = -280. The step is dropped with lastWidth and lastHeight
        // unchanged, so the next resize is measured from the last layout really applied.
        if ((g.right - g.left) + dx < 0 || (g.bottom - g.top) + dy < 0) {
            lastDx = lastDy = 0;
            return;
        }
    }
    if (width != lastWidth || height != lastHeight) {
        lastWidth = width;
        lastHeight = height;
        if (grid) {
            for (int i = 0; i < rightItems.count; ++i) {
                int32_t id = 0;
                rightItems.GetItem(&id, i, 0);
                // Right-hand items take only dx and lower ones only dy; an item in both lists gets
                // one move from each loop.
                DLG_MoveDlgItem(window, id, dx, 0);
            }
            for (int i = 0; i < lowerItems.count; ++i) {
                int32_t id = 0;
                lowerItems.GetItem(&id, i, 0);
                DLG_MoveDlgItem(window, id, 0, dy);
            }
            WD7(grid, dx, dy);
        }
    }
    lastDx = dx;
    lastDy = dy;
}

void CSizableDialog::OnCommand(int id, HWND, int code) {
    if (id == kSearchTextId && code == EN_CHANGE)
        searchFlag = 0;
    else if (id == kSearchButtonId)
        SaveSearchText();
}

// Returns 1 even when no key is set or the write fails. It is virtual, so the search button runs a
// derived class's version.
int CSizableDialog::SaveSearchText() {
    char key[512];
    char text[128] = "";
    GetDlgItemTextA(window, kSearchTextId, text, sizeof text);
    if (KeyPath(key, sizeof key))
        REG_WriteEntry(HKEY_CURRENT_USER, key, "SearchText", REG_BINARY, text,
                       DWORD(std::strlen(text) + 1));
    return 1;
}

void CSizableDialog::OnOk() {
    // Saved before EndDialog: once DoModal has returned, window is null and the rectangle can no
    // longer be read.
    SavePosition();
    EndDialog(window, IDOK);
}

void CSizableDialog::OnCancel() {
    SavePosition();
    EndDialog(window, IDCANCEL);
}

void CSizableDialog::Destroy() {
    if (IsModeless() && window && IsWindow(window)) {
        // The base version destroys the window, so its rectangle has to be saved first. The base
        // method is not virtual: the static type at the call decides whether this step runs.
        SavePosition();
        CDIALOG::Destroy();
    }
}

// ---------------------------------------------------------------------------------------
// Free helpers

HWND CWnd::SetupTabCtrlBackGround(int tabItemId) {
    HWND tab = GetDlgItem(window, tabItemId);
    if (!tab) return 0;
    RECT client{};
    GetClientRect(tab, &client);
    RECT first{};
    SendMessageA(tab, TCM_GETITEMRECT, 0, &first);
    // A first tab 20 high gives top = 24; in a client area of 300 by 200 the child is then 290
    // wide and 170 high. With no tabs the rectangle stays zero and top is 4.
    int top = (first.bottom - first.top) + 4;
    return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 4, top, client.right - 4 - 6,
                           client.bottom - top - 6, tab, 0,
                           HINSTANCE(GetWindowLongA(tab, GWL_HINSTANCE)), nullptr);
}

namespace {
// Lent to the callback from the stack of DLG_EnumChildIds, which works because EnumChildWindows
// returns only after the last callback.
struct ChildIds {
    LIST* ids;
    HWND dialog;
};
BOOL CollectId(HWND child, LPARAM token) {
    auto* c = platform::LParamPointer<ChildIds>(token);
    if (!c) return FALSE;
    // EnumChildWindows visits descendants at every depth, so windows nested inside an item are
    // passed over here. TRUE continues the enumeration.
    if (GetParent(child) != c->dialog) return TRUE;
    int32_t id = GetDlgCtrlID(child);
    // The range leaves out 0 and the -1 or 65535 shared by unnamed static controls, which
    // GetDlgItem could not tell apart.
    if (id >= 1 && id <= 65534) c->ids->AddItemUnic(&id);
    return TRUE;
}
} // namespace

int DLG_EnumChildIds(HWND dialog, LIST* ids) {
    if (!ids || !IsWindow(dialog)) return 0;
    int before = ids->count;
    ChildIds c{ids, dialog};
    EnumChildWindows(dialog, CollectId, &c);
    // The list is not emptied first, so the result counts only the ids this call added.
    return ids->count - before;
}
