/*
 * Turns a message box style into a row of buttons, has the back end show the box, and makes sure
 * the answer is usable before logging and returning it.
 */
#include "platform/user/message_box.h"

#include "platform/kernel/last_error.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

namespace platform::ui {

std::vector<int> MessageBoxButtons(UINT type) {
    std::vector<int> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        buttons = {IDOK};
        break;
    case MB_OKCANCEL:
        buttons = {IDOK, IDCANCEL};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {IDABORT, IDRETRY, IDIGNORE};
        break;
    case MB_YESNOCANCEL:
        buttons = {IDYES, IDNO, IDCANCEL};
        break;
    case MB_YESNO:
        buttons = {IDYES, IDNO};
        break;
    case MB_RETRYCANCEL:
        buttons = {IDRETRY, IDCANCEL};
        break;
    default:
        return {};
    }
    // Help goes last, so it does not shift the default button's index.
    if (type & MB_HELP) buttons.push_back(IDHELP);
    return buttons;
}

} // namespace platform::ui

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::vector<int> buttons = platform::ui::MessageBoxButtons(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    // The masked bits, shifted down, are an index into the row: MB_YESNO with MB_DEFBUTTON2 gives
    // 1, so IDNO. An index past the end falls back to the first button.
    size_t def = (type & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    platform::ui::MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error",
                                            type,  buttons,          buttons[def]};
    int answer = platform::ui::CurrentBackend().ShowMessageBox(request);
    // A front end may only answer with a button the box has.
    bool valid = false;
    // IDHELP does not count as an answer, even when the box shows it.
    for (int b : buttons)
        valid = valid || (b == answer && b != IDHELP);
    if (!valid) answer = request.defaultButton;
    // Logged last, so the entry holds the answer actually returned.
    platform::ui::LogEvent(
        {platform::ui::EventKind::MessageBox, "", request.caption, request.text, type, answer, ""});
    return answer;
}
