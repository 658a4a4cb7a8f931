#include "engine/base/ui_helpers.h"

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/user/dialog.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

#include <string>

HANDLE AGBFI1(const char*) {
    // Programs on this system carry no icons in their files: every file is one without.
    return 0;
}

HANDLE FONT_SetWeight(HANDLE font, int weight) {
    LOGFONTA description{};
    if (GetObjectA(font, sizeof description, &description) != int(sizeof description)) return 0;
    description.lfWeight = weight;
    return CreateFontIndirectA(&description);
}

HANDLE CUS1(const char* name) {
    HCURSOR cursor = LoadCursorA(0, name);
    // An unknown name leaves the cursor as it is (LoadCursorA has set the error).
    if (!cursor) return 0;
    return SetCursor(cursor);
}

void SYSTEM_GetWorkArea(RECT* rectangle) {
    if (rectangle) SystemParametersInfoA(SPI_GETWORKAREA, 0, rectangle, 0);
}

void WINDOW_AppendText(HWND window, int item, const char* text1, const char* text2) {
    HWND target = item ? GetDlgItem(window, item) : window;
    if (!target) return;
    char current[512] = "";
    GetWindowTextA(target, current, sizeof current);
    std::string text = current;
    if (text1) text += text1;
    if (text2) text += text2;
    if (text.size() > 511) text.resize(511);
    SetWindowTextA(target, text.c_str());
}

CWaitCursor::CWaitCursor() : previous_(SetCursor(LoadCursorA(0, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() {
    SetCursor(previous_);
}

void CWaitCursor::Restore() {
    SetCursor(LoadCursorA(0, IDC_WAIT));
}
