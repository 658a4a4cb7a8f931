#include "engine/base/dlghelp.h"

#include "engine/base/dico.h"
#include "engine/base/dico_window.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/objects.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

#include <cmath>
#include <string>

namespace {

std::string EngineText(UINT id) {
    char text[256] = "";
    ILS(0, id, text, sizeof text);
    return text;
}

// Rounded half away from zero, held in the 32-bit range.
int32_t RoundToLong(double v) {
    double r = std::round(v);
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

// Floor division by 8 times 8, also for negative positions.
int FloorTo8(int v) {
    return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8);
}

} // namespace

void DLG0(HWND dialog, int id, const char* message) {
    MessageBeep(MB_OK);
    HWND item = GetDlgItem(dialog, id);
    char caption[200] = "";
    if (item) GetWindowTextA(item, caption, sizeof caption);
    MessageBoxA(IsWindow(dialog) ? dialog : 0, message ? message : "", caption, MB_ICONWARNING);
    if (item) {
        SetFocus(item);
        SendMessageA(item, EM_SETSEL, 0, LPARAM(-1));
    }
}

void DLG1(HWND window) {
    if (!IsWindow(window)) return;
    DTW1(window);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT r{};
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = FloorTo8((work.right - work.left - width) / 2 + 4);
    int y = (work.bottom - work.top - height) / 2;
    MoveWindow(window, x, y, width, height, FALSE);
}

uint32_t DLG13(HWND dialog, HDC, HWND control, UINT message) {
    if (message != WM_CTLCOLORSTATIC) return 0;
    int id = GetDlgCtrlID(control);
    if (id < 250 || id > 259) return 0;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), 0), LPARAM(control));
    return GetStockObject(WHITE_BRUSH);
}

int DLG4(HWND dialog, int id, double* out, double min, double max) {
    char text[80] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    double value = 0;
    if (!ST3(text, &value)) {
        DLG0(dialog, id, EngineText(212).c_str());
        return 0;
    }
    if ((min != 0 || max != 0) && (value < min || value > max)) {
        char a[kDb0TextMax], b[kDb0TextMax];
        std::string message =
            EngineText(213) + "\n( " + DB0(min, a, 8) + " -> " + DB0(max, b, 8) + " )";
        DLG0(dialog, id, message.c_str());
        return 0;
    }
    if (out) *out = value;
    return 1;
}

int DLG_GetItemInt(HWND dialog, int id, int32_t* out, int32_t min, int32_t max) {
    double value = 0;
    if (!DLG4(dialog, id, &value, double(min), double(max))) return 0;
    if (out) *out = RoundToLong(value);
    return 1;
}

int DLGL1EX(HWND dialog, int id, int32_t* out, int32_t min, int32_t max, int unitRank) {
    if (unitRank == -1) return DLG_GetItemInt(dialog, id, out, min, max);
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
    if (!unit) return 0;
    int32_t value = 0;
    int ok = unit->ValueFromDlgItem(&value, min, max, dialog, id);
    if (out) *out = value;
    return ok;
}

void DLG_SetItemIntEx(HWND dialog, int id, int32_t value, int unitRank) {
    if (unitRank == -1) {
        SetDlgItemInt(dialog, id, UINT(value), TRUE);
        return;
    }
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
    if (!unit) return;
    char text[64];
    unit->ValueToText(value, text);
    SetDlgItemTextA(dialog, id, text);
}

int DLG_MoveDlgItem(HWND dialog, int id, int dx, int dy) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    RECT r{};
    GetWindowRect(item, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(0, dialog, corners, 2);
    MoveWindow(item, corners[0].x + dx, corners[0].y + dy, corners[1].x - corners[0].x,
               corners[1].y - corners[0].y, FALSE);
    InvalidateRect(item, nullptr, TRUE);
    return 1;
}
