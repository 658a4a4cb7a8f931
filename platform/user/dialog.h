// Dialogs from templates, the dialog manager and the dialog item calls.
//
// Templates are data that the engine registers from its resources: caption, style, font,
// position and size in dialog units, and the items (class, text, id, style, rectangle).
// They are found by module and name; names match without regard to case ("Dlg_Int" finds
// "DLG_INT"), and an integer id (MAKEINTRESOURCEA(n)) is the name "#n". Templates
// registered for module 0 serve every module that has none of that name.
//
// Dialog units: with the 8-point dialog font at 96 dpi the base units are 6 x 13 pixels
// (x = units * 6 / 4, y = units * 13 / 8, rounded); other point sizes scale them.
// GetDialogBaseUnits answers for the system font (8 x 16), as on Windows.
#pragma once

#include "platform/user/message.h"
#include "platform/user/user_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DialogItemTemplate {
    std::string className; // "Button", "Edit", "Static", "ListBox", "ComboBox", "ScrollBar", ...
    std::string text;
    int id = 0;
    DWORD style = 0; // WS_CHILD is added, and WS_VISIBLE unless `hidden`, as resources have it
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    bool hidden = false;
};

struct DialogTemplate {
    std::string name;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units, size of the client area
    std::string caption;
    std::string className; // empty: the dialog class
    std::string fontName = "MS Sans Serif";
    WORD pointSize = 8;
    std::vector<DialogItemTemplate> items;
};

// Adds or replaces (same module and name) a template.
bool RegisterDialogTemplate(HINSTANCE module, DialogTemplate dialogTemplate);
void RemoveDialogTemplates(HINSTANCE module);
// Null when none; the address stays valid until the template is replaced or removed.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name);

} // namespace platform

// Modeless: created, WM_INITDIALOG sent, shown when the template has WS_VISIBLE. 0 on
// failure (template missing: ERROR_RESOURCE_NAME_NOT_FOUND). The parameter reaches
// WM_INITDIALOG as lParam; the pointer overload lends it for the time of creation.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, const platform::DialogTemplate* tmpl,
                                HWND parent, DLGPROC proc, LPARAM param);
// Modal: the owner is disabled, the dialog runs its own loop (driven by the back end,
// ui_driver.h) until EndDialog, then is destroyed and the owner enabled again. Returns the
// EndDialog value, -1 when the dialog can't be created (template missing included).
LRESULT DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param);
LRESULT DialogBoxIndirectParamA(HINSTANCE instance, const platform::DialogTemplate* tmpl,
                                HWND parent, DLGPROC proc, LPARAM param);
template <class T>
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        T* object) {
    platform::PointerLoan loan(object, sizeof(T), typeid(T), true);
    return CreateDialogParamA(instance, templateName, parent, proc, loan.token());
}
template <class T>
HWND CreateDialogIndirectParamA(HINSTANCE instance, const platform::DialogTemplate* tmpl,
                                HWND parent, DLGPROC proc, T* object) {
    platform::PointerLoan loan(object, sizeof(T), typeid(T), true);
    return CreateDialogIndirectParamA(instance, tmpl, parent, proc, loan.token());
}
template <class T>
LRESULT DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        T* object) {
    platform::PointerLoan loan(object, sizeof(T), typeid(T), true);
    return DialogBoxParamA(instance, templateName, parent, proc, loan.token());
}
template <class T>
LRESULT DialogBoxIndirectParamA(HINSTANCE instance, const platform::DialogTemplate* tmpl,
                                HWND parent, DLGPROC proc, T* object) {
    platform::PointerLoan loan(object, sizeof(T), typeid(T), true);
    return DialogBoxIndirectParamA(instance, tmpl, parent, proc, loan.token());
}
inline HWND CreateDialogA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
    return CreateDialogParamA(instance, name, parent, proc, LPARAM(0));
}
inline LRESULT DialogBoxA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
    return DialogBoxParamA(instance, name, parent, proc, LPARAM(0));
}

// Ends a modal dialog's loop with the result (a modeless dialog is only hidden).
BOOL EndDialog(HWND dialog, LRESULT result);
// The dialog class procedure: calls the dialog procedure and does the default work
// (Enter, Escape and WM_CLOSE as commands, focus, DM_GETDEFID/DM_SETDEFID).
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Keyboard of a dialog (Tab, Enter, Escape, arrows among radio buttons); dispatches the
// message and returns TRUE when it belongs to the dialog.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Items.
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading blanks allowed, then an optional '-' (signed), then decimal digits up to the end;
// anything else or an overflow gives 0 and *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, const char* text);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, char* buffer);
template <class T>
requires(!std::is_same_v<std::remove_cv_t<T>, char> && !std::is_void_v<T>) LRESULT
    SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, T* record) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, record) : 0;
}

namespace platform::ui {
// Makes the font a template names (face, point size), or 0; the drawing layer installs it.
// With it, a new dialog and each of its items get WM_SETFONT with that font.
using DialogFontProvider = HFONT (*)(const std::string& face, WORD pointSize);
void SetDialogFontProvider(DialogFontProvider provider); // null: no fonts
// The template name a dialog was created from ("" for none or not a dialog).
std::string DialogTemplateName(HWND dialog);
// Whether the dialog runs modally, and whether EndDialog was called.
bool IsModalDialog(HWND dialog);
bool DialogEnded(HWND dialog);
} // namespace platform::ui
