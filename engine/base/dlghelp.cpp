/*
 * Reads, checks, writes and arranges the items of a dialog, addressing them by dialog handle and
 * item id. The readers share a few private helpers that fetch the text, convert it and test the
 * range; on bad input they warn through DLG0 and return 0 without storing a value, so a caller can
 * simply stop. The writers turn numbers into text and some skip the write when nothing changed.
 * The layout functions convert screen rectangles to the dialog's client coordinates before moving
 * anything, because MoveWindow expects those for a child. No state is kept here between calls: it
 * lives in the windows themselves.
 */
#include "engine/base/dlghelp.h"

#include "engine/base/dico.h"
#include "engine/base/dico_window.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text stays empty when ILS writes nothing, so the messages built from it are still valid
// strings.
std::string EngineText(UINT id) {
    char text[256] = "";
    ILS(0, id, text, sizeof text);
    return text;
}

using orvex::RoundToInt32;

// Floor division by 8 times 8, also for negative positions.
int FloorTo8(int v) {
    // Integer division cuts towards zero, so negative values are rounded up in size first: -1
    // gives -(8 / 8 * 8) = -8 and -8 stays -8, while 13 gives 8.
    return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8);
}

// Returns at most maxChars characters. The extra byte is for the terminator, and the zero fill
// makes a missing item read as an empty text.
std::string ItemText(HWND dialog, int id, int maxChars) {
    std::vector<char> text(size_t(maxChars) + 1, 0);
    GetDlgItemTextA(dialog, id, text.data(), maxChars + 1);
    return text.data();
}

// DB0 works in the local buffer, and the returned string takes its copy before that buffer goes
// away.
std::string NumberText(double value, int decimals) {
    char text[kDb0TextMax];
    return DB0(value, text, decimals);
}

// The item's rectangle in the dialog's client coordinates; false when it is missing.
bool ItemRect(HWND dialog, int id, RECT* r) {
    HWND item = GetDlgItem(dialog, id);
    if (!item || !GetWindowRect(item, r)) return false;
    // A RECT is read here as two consecutive points, which is why the count is 2.
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(r), 2);
    return true;
}

bool PlaceItem(HWND dialog, int id, int x, int y, int width, int height, BOOL repaint) {
    HWND item = GetDlgItem(dialog, id);
    return item && MoveWindow(item, x, y, width, height, repaint);
}

bool IsCombo(HWND window) {
    char name[80] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "ComboBox") == 0;
}

// The signed or unsigned reading shared by the integer readers; the warning is given here.
int ReadItemInt(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max) {
    std::string text = ItemText(dialog, id, 79);
    int32_t value = 0;
    if (!ST2(text.c_str(), &value, isSigned)) {
        DLG0(dialog, id, EngineText(212).c_str());
        return 0;
    }
    // The unsigned case compares the same bits as uint32_t, so a max of -1 stands for 4294967295
    // and allows every value from min upwards.
    bool outside = isSigned ? (value < min || value > max)
                            : (uint32_t(value) < uint32_t(min) || uint32_t(value) > uint32_t(max));
    if (outside) {
        char range[64];
        if (isSigned)
            std::snprintf(range, sizeof range, "\n( %d -> %d )", min, max);
        else
            std::snprintf(range, sizeof range, "\n( %u -> %u )", uint32_t(min), uint32_t(max));
        DLG0(dialog, id, (EngineText(213) + range).c_str());
        return 0;
    }
    if (out) *out = value;
    return 1;
}

// An empty item counts as 0 without a warning. The signed form does so only when 0 lies within the
// limits: with 1 to 10, the empty text goes on to the normal reading instead.
int ReadItemIntEmptyAllowed(HWND dialog, int id, int32_t* out, int isSigned, int32_t min,
                            int32_t max) {
    if (GetWindowTextLengthA(GetDlgItem(dialog, id)) == 0 && !(isSigned && (min > 0 || max < 0))) {
        if (out) *out = 0;
        return 1;
    }
    return ReadItemInt(dialog, id, out, isSigned, min, max);
}

int ReadItemIntStepped(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max,
                       uint16_t step) {
    int32_t value = 0;
    if (!ReadItemInt(dialog, id, &value, isSigned, min, max)) return 0;
    // The grid starts at min, not at 0: with min 5 and step 10 the values 5, 15 and 25 pass, while
    // 17 leaves 12 % 10 = 2 and is refused. A step of 0 counts as 1.
    const uint32_t grid = step ? step : 1;
    // The signed difference is taken in 64 bits, since a range from the lowest to the highest
    // int32_t would overflow 32.
    bool onGrid = isSigned ? (int64_t(value) - min) % grid == 0
                           : uint16_t(uint32_t(value) - uint32_t(min)) % grid == 0;
    if (!onGrid) {
        char text[160];
        if (isSigned)
            std::snprintf(text, sizeof text, "\n%s = %d\n%s = %d\n%s = %d", EngineText(242).c_str(),
                          min, EngineText(243).c_str(), max, EngineText(244).c_str(), int(step));
        else
            std::snprintf(text, sizeof text, "\n%s = %u\n%s = %u\n%s = %d", EngineText(242).c_str(),
                          uint32_t(min), EngineText(243).c_str(), uint32_t(max),
                          EngineText(244).c_str(), int(step));
        DLG0(dialog, id, (EngineText(214) + text).c_str());
        return 0;
    }
    if (out) *out = value;
    return 1;
}

// Keeps the low 16 bits as they are, so 40000 is stored as -25536 and reads as 40000 again through
// uint16_t. The limits given by the caller decide whether higher bits can be lost.
int16_t Low16(int32_t v) {
    return int16_t(uint16_t(uint32_t(v) & 0xFFFFu));
}

// Takes n int arguments from a list the caller has started and must end. Fewer arguments than n is
// undefined behaviour; n of 0 or less gives an empty vector.
std::vector<int> Ids(int n, va_list args) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(va_arg(args, int));
    return ids;
}

} // namespace

void DLG0(HWND dialog, int id, const char* message) {
    MessageBeep(MB_OK);
    HWND item = GetDlgItem(dialog, id);
    char caption[200] = "";
    if (item) GetWindowTextA(item, caption, sizeof caption);
    // The box is modal, so the focus is moved only after the user has closed it. The item's own
    // text serves as the caption.
    MessageBoxA(IsWindow(dialog) ? dialog : 0, message ? message : "", caption, MB_ICONWARNING);
    if (item) {
        SetFocus(item);
        // Start 0 and end -1 select the whole text, so that typing replaces the rejected entry.
        SendMessageA(item, EM_SETSEL, 0, LPARAM(-1));
    }
}

// Translation comes first and the window is then placed with its current size. Adding 4 before
// FloorTo8 rounds x to the nearest multiple of 8: 101 becomes 104, 99 becomes 96.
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

// Meant for the dialog's colour messages: for a static item with an id from 250 to 259 it returns
// a white brush, otherwise 0. The command is posted rather than sent, so its handler runs after
// the current painting message has been answered.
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
    // Both limits at 0 switch the range check off. The functions built on this one inherit that
    // rule, so 0 and 0 cannot express "only zero" there either.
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

int DLG_GetItemInt(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max) {
    return ReadItemInt(dialog, id, out, isSigned, min, max);
}

int DLG_GetItemInt(HWND dialog, int id, int16_t* out, int isSigned, int32_t min, int32_t max) {
    int32_t value = 0;
    if (!ReadItemInt(dialog, id, &value, isSigned, min, max)) return 0;
    // The limits were checked on the 32-bit value before it is narrowed.
    if (out) *out = Low16(value);
    return 1;
}

int DLG27(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max) {
    return ReadItemIntEmptyAllowed(dialog, id, out, isSigned, min, max);
}

int DLG30(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max) {
    return ReadItemIntEmptyAllowed(dialog, id, out, isSigned, min, max);
}

int DLG30(HWND dialog, int id, int16_t* out, int isSigned, int32_t min, int32_t max) {
    int32_t value = 0;
    if (!ReadItemIntEmptyAllowed(dialog, id, &value, isSigned, min, max)) return 0;
    if (out) *out = Low16(value);
    return 1;
}

int DLG3(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max, uint16_t step) {
    return ReadItemIntStepped(dialog, id, out, isSigned, min, max, step);
}

int DLG6(HWND dialog, int id, int32_t* out, int isSigned, int32_t min, int32_t max, uint16_t step) {
    return ReadItemIntStepped(dialog, id, out, isSigned, min, max, step);
}

int DLG6(HWND dialog, int id, int16_t* out, int isSigned, int32_t min, int32_t max, uint16_t step) {
    int32_t value = 0;
    if (!ReadItemIntStepped(dialog, id, &value, isSigned, min, max, step)) return 0;
    if (out) *out = Low16(value);
    return 1;
}

int DLG4F(HWND dialog, int id, float* out, double min, double max) {
    double value = 0;
    if (!DLG4(dialog, id, &value, min, max)) return 0;
    if (out) *out = float(value);
    return 1;
}

// The limits apply to the number as typed, not to the stored hundredths: with a max of 50, "12.34"
// passes and is stored as 1234. DLG9 writes such a value back.
int DLG8(HWND dialog, int id, int32_t* out, int32_t min, int32_t max) {
    double value = 0;
    if (!DLG4(dialog, id, &value, double(min), double(max))) return 0;
    if (out) *out = RoundToInt32(value * 100.0);
    return 1;
}

// Gives no warning: 0 stands for an unreadable entry as well as for a typed 0.
int DLG29(HWND dialog, int id) {
    BOOL ok = FALSE;
    int value = int(GetDlgItemInt(dialog, id, &ok, TRUE));
    return ok ? value : 0;
}

// Cuts spaces and tabs at both ends and returns the remaining length: "  ab " gives "ab" and 2.
// The result is never longer than the text read, so it fits in the buffer with its terminator.
int DLG23A(HWND dialog, int id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::memset(buffer, 0, size_t(size));
    GetDlgItemTextA(dialog, id, buffer, size);
    std::string text = buffer;
    size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    // Cleared again because the trimmed text is shorter than what was read, and the rest of the
    // old text would otherwise remain behind it.
    std::memset(buffer, 0, size_t(size));
    std::memcpy(buffer, text.data(), text.size());
    return int(text.size());
}

int DLG26(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? GetWindowTextLengthA(item) : 0;
}

// Reads through DLG4, so a text with decimals is accepted and converted afterwards, unlike the
// overloads with isSigned, which read by ST2.
int DLG_GetItemInt(HWND dialog, int id, int32_t* out, int32_t min, int32_t max) {
    double value = 0;
    if (!DLG4(dialog, id, &value, double(min), double(max))) return 0;
    if (out) *out = RoundToInt32(value);
    return 1;
}

// A rank of -1 means a plain number without a unit. An unknown unit returns 0 and leaves out
// alone; with a known unit, out is written even when the reading fails, so callers must test the
// result.
int DLGL1EX(HWND dialog, int id, int32_t* out, int32_t min, int32_t max, int unitRank) {
    if (unitRank == -1) return DLG_GetItemInt(dialog, id, out, min, max);
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
    if (!unit) return 0;
    int32_t value = 0;
    int ok = unit->ValueFromDlgItem(&value, min, max, dialog, id);
    if (out) *out = value;
    return ok;
}

// The writing side of DLGL1EX, with the same meaning of -1. For an unknown unit the item keeps its
// text.
void DLG_SetItemIntEx(HWND dialog, int id, int32_t value, int unitRank) {
    if (unitRank == -1) {
        SetDlgItemInt(dialog, id, UINT(value), TRUE);
        return;
    }
    if (const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank))
        unit->ValueToDlgItem(dialog, id, value);
}

int DLG_MoveDlgItem(HWND dialog, int id, int dx, int dy) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    RECT r{};
    GetWindowRect(item, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // GetWindowRect gives screen coordinates, but MoveWindow wants the dialog's client coordinates
    // for a child. Width and height come from the two mapped corners.
    MapWindowPoints(0, dialog, corners, 2);
    MoveWindow(item, corners[0].x + dx, corners[0].y + dy, corners[1].x - corners[0].x,
               corners[1].y - corners[0].y, FALSE);
    InvalidateRect(item, nullptr, TRUE);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Writing values

void DLG7(HWND dialog, int id, double value, int16_t decimals) {
    DLG33(dialog, id, NumberText(value, decimals).c_str());
}

void DLG9(HWND dialog, int id, int32_t hundredths) {
    SetDlgItemTextA(dialog, id, NumberText(double(hundredths) * 0.01, -2).c_str());
}

void DLG35(HWND dialog, int id, double value, int16_t decimals, const char* format) {
    // The format may be the item's own text, which the user can type: it is never handed to
    // printf. Only "%s" (the number) and "%%" mean something; anything else stays as it is.
    std::string pattern = format ? std::string(format) : ItemText(dialog, id, 127);
    std::string number = NumberText(value, decimals), text;
    bool placed = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 's' && !placed) {
                text += number;
                placed = true;
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    SetDlgItemTextA(dialog, id, text.c_str());
}

// Replaces what follows the first keep characters: keep 7 on "Length 12.5" retains "Length " and
// puts the new number after it. A keep beyond the end retains the whole text, and a negative one
// retains nothing.
void DLG_SetItemDoubleAfterText(HWND dialog, int id, int keep, double value, int16_t decimals,
                                const char* suffix) {
    std::string text = ItemText(dialog, id, 255);
    if (keep < 0) keep = 0;
    if (size_t(keep) < text.size()) text.resize(size_t(keep));
    text += NumberText(value, decimals);
    if (suffix) text += suffix;
    SetDlgItemTextA(dialog, id, text.c_str());
}

void DLG10(HWND dialog, int id, double* radians, int decimals) {
    if (!radians) return;
    // AG2 receives the caller's own variable, and the conversion reads it afterwards, so a change
    // it makes to the angle stays with the caller.
    AG2(radians);
    int n = std::clamp(decimals, 0, 10);
    double degrees = DB2(*radians * 180.0 / 3.141592653589793, n);
    // Shows the upper half of the circle as negative angles: 270 becomes -90, while exactly 180
    // stays. The test follows DB2, so it sees the value that DB2 returned.
    if (degrees > 180.0) degrees -= 360.0;
    SetDlgItemTextA(dialog, id, NumberText(degrees, n).c_str());
}

// Rewriting an edit control's text sends a change notification and moves its caret, so an item
// that already shows the number is left alone.
void DLG32(HWND dialog, int id, int32_t value) {
    std::string text = ItemText(dialog, id, 79);
    if (GetDlgItem(dialog, id) && std::atol(text.c_str()) == value) return;
    SetDlgItemInt(dialog, id, UINT(value), TRUE);
}

// The same idea as DLG32 for texts. The comparison covers 127 characters because that is as much
// as ItemText is asked to read.
void DLG33(HWND dialog, int id, const char* text) {
    if (!text) text = "";
    std::string current = ItemText(dialog, id, 127);
    if (GetDlgItem(dialog, id) && std::strncmp(current.c_str(), text, 127) == 0) return;
    SetDlgItemTextA(dialog, id, text);
}

// Appends with one space between old and new text unless the old one is empty or already ends in a
// space. The result is cut to 127 characters.
void DLG34(HWND dialog, int id, const char* text) {
    std::string current = ItemText(dialog, id, 127);
    if (!current.empty() && current.back() != ' ') current += ' ';
    if (text) current += text;
    if (current.size() > 127) current.resize(127);
    SetDlgItemTextA(dialog, id, current.c_str());
}

void DLG23C(HWND dialog, int id, int stringId, HINSTANCE module) {
    char text[256] = "";
    ILS(module, UINT(stringId), text, sizeof text);
    // An id of 0 addresses the dialog itself, so the text becomes its title.
    if (id == 0)
        SetWindowTextA(dialog, text);
    else
        SetDlgItemTextA(dialog, id, text);
}

// Shows a * c / b in the first item and a * d / b in the second: a = 50, b = 200 and c = 100 give
// 25. An id of -1 skips that item, and b = 0 empties it instead of dividing.
void DLG_SetScaledItems(HWND dialog, int id1, int id2, int32_t a, int32_t b, int32_t c, int32_t d,
                        int32_t max, int unitRank) {
    const int ids[2] = {id1, id2};
    const int32_t factors[2] = {c, d};
    for (int k = 0; k < 2; ++k) {
        if (ids[k] == -1) continue;
        if (b == 0) {
            SetDlgItemTextA(dialog, ids[k], "");
            continue;
        }
        // The product is formed in double because two int32_t factors can exceed 32 bits. A result
        // above max is not written, and the item keeps what it showed.
        double scaled = std::round(double(a) * double(factors[k]) / double(b));
        if (scaled <= double(max)) DLG_SetItemIntEx(dialog, ids[k], RoundToInt32(scaled), unitRank);
    }
}

// ---------------------------------------------------------------------------------------
// Item state and commands

int DLG16(HWND dialog, int id, int enable) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    EnableWindow(item, enable ? TRUE : FALSE);
    return 1;
}

// Returns how many of the n items exist, whatever their state was before.
int DLG_EnableItems(HWND dialog, int first, uint16_t n, int enable) {
    int done = 0;
    for (int i = 0; i < n; ++i)
        done += DLG16(dialog, first + i, enable);
    return done;
}

void DLG_CheckButtons(HWND dialog, int first, uint16_t n, UINT check) {
    for (int i = 0; i < n; ++i)
        CheckDlgButton(dialog, first + i, check);
}

// first is also the answer when no button is checked, so callers cannot tell these two cases
// apart.
int DLG_GetCheckedRadioButton(HWND dialog, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
    return first;
}

// The result is that of ShowWindow: nonzero when the item was visible before the call, not whether
// it succeeded.
int DLG15(HWND dialog, int id, int showCommand) {
    HWND item = GetDlgItem(dialog, id);
    return item ? ShowWindow(item, showCommand) : 0;
}

void DLG17(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (item) DestroyWindow(item);
}

void DLG_DestroyItems(HWND dialog, int first, int n) {
    for (int i = 0; i < n; ++i)
        DLG17(dialog, first + i);
}

// Lists are not emptied: combo and list boxes go back to their first entry, and only the other
// classes lose their text. Setting the selection by message sends the dialog no notification.
void DLG_ClearItems(HWND dialog, int first, int n) {
    for (int i = 0; i < n; ++i) {
        HWND item = GetDlgItem(dialog, first + i);
        if (!item) continue;
        char name[80] = "";
        GetClassNameA(item, name, sizeof name);
        if (platform::Cp1252EqualNoCase(name, "Combobox"))
            SendMessageA(item, CB_SETCURSEL, 0, LPARAM(0));
        else if (platform::Cp1252EqualNoCase(name, "ListBox"))
            SendMessageA(item, LB_SETCURSEL, 0, LPARAM(0));
        else
            SetWindowTextA(item, "");
    }
}

// Controls do not take ownership of a font, so the caller must keep it alive while the items use
// it. FALSE leaves the redraw to the caller, and the result is n even when items are missing.
int DLG_SetItemFont(HWND dialog, int first, uint16_t n, HFONT font) {
    for (int i = 0; i < n; ++i)
        SendDlgItemMessageA(dialog, first + i, WM_SETFONT, WPARAM(font), LPARAM(FALSE));
    return n;
}

// The limit holds for what the user enters; text set by the program may still be longer.
void DLG23B(HWND dialog, int first, int limit, int n) {
    for (int i = 0; i < n; ++i)
        SendDlgItemMessageA(dialog, first + i, EM_LIMITTEXT, WPARAM(limit), LPARAM(0));
}

namespace {
// Returning TRUE keeps the enumeration going. EnumChildWindows also visits children of children,
// so nested controls are disabled too.
BOOL DisableUnlessCancel(HWND child, LPARAM) {
    if (GetDlgCtrlID(child) != IDCANCEL) EnableWindow(child, FALSE);
    return TRUE;
}
} // namespace

void DLG37(HWND dialog) {
    EnumChildWindows(dialog, DisableUnlessCancel, LPARAM(0));
}

// Repaints the item before returning. UpdateWindow does nothing without an invalid area, hence the
// order; the background is not erased.
void DLG31(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return;
    InvalidateRect(item, nullptr, FALSE);
    UpdateWindow(item);
}

void DLG38(HWND dialog, int id1, int id2) {
    if (!GetDlgItem(dialog, id1) || !GetDlgItem(dialog, id2)) return;
    // Both texts are read before either is written, otherwise the second item would get its own
    // text back. Each is read up to 127 characters.
    std::string a = ItemText(dialog, id1, 127), b = ItemText(dialog, id2, 127);
    SetDlgItemTextA(dialog, id1, b.c_str());
    SetDlgItemTextA(dialog, id2, a.c_str());
}

// Returns after the dialog has handled the command; DLG_PostCommand below only queues it and
// returns at once.
LRESULT DLG_SendCommand(HWND dialog, int id, int notification) {
    return SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(notification)),
                        LPARAM(GetDlgItem(dialog, id)));
}

BOOL DLG_PostCommand(HWND dialog, int id, int notification) {
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(notification)),
                        LPARAM(GetDlgItem(dialog, id)));
}

// Moves the selection of a list or combo box by one of four caller-defined keys, and returns the
// resulting index. Moves stop at the ends: with 5 entries, downKey at index 4 changes nothing.
// Without a selection the old index is -1, so downKey selects entry 0.
int DLG20(HWND dialog, int id, int key, int homeKey, int upKey, int downKey, int endKey) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return -1;
    const bool combo = IsCombo(item);
    int count = int(SendMessageA(item, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, LPARAM(0)));
    int old = int(SendMessageA(item, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, LPARAM(0)));
    int now = old;
    if (key == homeKey)
        now = 0;
    else if (key == upKey) {
        if (old > 0) now = old - 1;
    } else if (key == downKey) {
        if (old < count - 1) now = old + 1;
    } else if (key == endKey)
        now = count - 1;
    // Covers the empty list, where homeKey would ask for entry 0 and endKey for -1. No command is
    // posted when nothing changes.
    if (count <= 0 || now == old || now < 0) return old;
    SendMessageA(item, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(now), LPARAM(0));
    // Selecting by message notifies nobody, so the dialog is told here, code 1 before code 2. Both
    // are posted and therefore handled after this function returns; they carry no control handle.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), 1), 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), 2), 0);
    return now;
}

HMENU DLG21(HWND dialog, int id, HINSTANCE module, int firstStringId, uint16_t n, int firstCommand,
            const int* flags) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (int i = 0; i < n; ++i) {
        // A flag of -1 leaves the entry out without renumbering the others: with firstCommand 500
        // the entry at i = 2 still sends 502.
        if (flags && flags[i] == -1) continue;
        char text[80] = "";
        ILS(module, UINT(firstStringId + i), text, sizeof text);
        AppendMenuA(menu, MF_STRING | (flags ? UINT(flags[i]) : 0u), UINT(firstCommand + i), text);
    }
    POINT at{};
    RECT r{};
    // Opens at the item's top right corner, or at the mouse when id is 0 or the item has no
    // rectangle.
    if (id != 0 && GetWindowRect(GetDlgItem(dialog, id), &r))
        at = {r.right, r.top};
    else
        GetCursorPos(&at);
    // The choice reaches the dialog as WM_COMMAND. The menu belongs to no window, so the caller
    // has to destroy the handle returned.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
    return menu;
}

// Looks at direct children only; when several share the id, the first in z-order is returned.
HWND DLG_FindChild(HWND window, int id) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == id) return child;
    return 0;
}

// The point is in screen coordinates, like the rectangle it is tested against. A hidden item never
// counts as hit, and PtInRect leaves out the right and bottom edges.
int DLG18(HWND dialog, int id, const POINT* point) {
    HWND item = GetDlgItem(dialog, id);
    if (!item || !IsWindowVisible(item)) return 0;
    POINT p{};
    if (point)
        p = *point;
    else
        GetCursorPos(&p);
    RECT r{};
    GetWindowRect(item, &r);
    return PtInRect(&r, p) ? 1 : 0;
}

HWND DLG19(HWND window, const POINT* point) {
    POINT p{};
    if (point)
        p = *point;
    else
        GetCursorPos(&p);
    if (!ScreenToClient(window, &p)) return 0;
    HWND child = ChildWindowFromPoint(window, p);
    // A point on the window but on none of its children gives the window itself, which is reported
    // as 0. ChildWindowFromPoint also finds hidden and disabled children.
    return child == window ? 0 : child;
}

HWND DLG28(const POINT* point) {
    POINT p{};
    if (point)
        p = *point;
    else
        GetCursorPos(&p);
    return WindowFromPoint(p);
}

// Paints from the window outwards. For a top-level popup GetParent gives the owner, so the walk
// goes on through owners as well.
void DLG_UpdateParentWindows(HWND window) {
    for (HWND w = window; w && IsWindow(w); w = GetParent(w))
        UpdateWindow(w);
}

// Called repeatedly from a long task: it shows the text and then handles waiting messages so that
// the dialog stays responsive. The Cancel text is tested before those messages run, so a click
// handled in this call is reported by the next one.
int DLG_ShowProgressText(HWND dialog, int id, const char* text) {
    SetDlgItemTextA(dialog, id, text ? text : "");
    // The dialog's Cancel handler empties the button's text to ask for the stop.
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && GetWindowTextLengthA(cancel) == 0) return 1;
    int escape = 0;
    MSG msg{};
    // Takes the messages of all windows of this thread, so their handlers can run in the middle of
    // the caller's task. Escape is removed without being dispatched, and the loop still empties
    // the queue before returning 1.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && int(msg.wParam) == VK_ESCAPE) {
            escape = 1;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return escape;
}

// ---------------------------------------------------------------------------------------
// Geometry

void DLG_CenterWindowInParent(HWND window) {
    HWND parent = GetParent(window);
    // Without a parent the window is centred by DLG1, which also translates its texts.
    if (!parent) {
        DLG1(window);
        return;
    }
    RECT p{}, r{};
    GetWindowRect(parent, &p);
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    POINT at{p.left + (p.right - p.left - width) / 2, p.top + (p.bottom - p.top - height) / 2};
    // A child window is placed in its parent's client coordinates.
    if (GetWindowLongA(window, GWL_STYLE) & LONG(WS_CHILD)) ScreenToClient(parent, &at);
    MoveWindow(window, at.x, at.y, width, height, TRUE);
}

void DLG39(HWND dialog) {
    RECT ok{}, cancel{}, client{};
    if (!ItemRect(dialog, IDOK, &ok) || !ItemRect(dialog, IDCANCEL, &cancel)) return;
    GetClientRect(dialog, &client);
    int w = ok.right - ok.left, h = ok.bottom - ok.top;
    // The two buttons lie around the middle, half an OK width apart: with a client width of 400
    // and w = 80, OK covers 100 to 180 and Cancel starts at 220. Cancel keeps its size but takes
    // OK's top.
    int middle = client.right / 2;
    PlaceItem(dialog, IDOK, middle - 5 * w / 4, ok.top, w, h, TRUE);
    PlaceItem(dialog, IDCANCEL, middle + w / 4, ok.top, cancel.right - cancel.left,
              cancel.bottom - cancel.top, TRUE);
}

void DLG_CenterCtrl(HWND dialog, int id, int flags) {
    RECT r{}, client{};
    if (!ItemRect(dialog, id, &r)) return;
    GetClientRect(dialog, &client);
    int width = r.right - r.left, height = r.bottom - r.top;
    // Bit 1 centres across, bit 2 down; without its bit a coordinate keeps its present value.
    int x = flags & 1 ? (client.right - width) / 2 : r.left;
    int y = flags & 2 ? (client.bottom - height) / 2 : r.top;
    PlaceItem(dialog, id, x, y, width, height, TRUE);
}

void DLG_OffsetCtrlV(HWND dialog, int id, int dy) {
    RECT r{};
    if (ItemRect(dialog, id, &r))
        PlaceItem(dialog, id, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

void DLG_ResizeItem(HWND dialog, int id, int dx, int dy) {
    RECT r{};
    if (ItemRect(dialog, id, &r))
        PlaceItem(dialog, id, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy, TRUE);
}

// Fits an item inside another one's rectangle: a frame 100 wide with an inset of 5 leaves 90. A
// negative inset makes the item larger than the frame.
void DLG_InsetChild(HWND dialog, int frameId, int id, int inset) {
    RECT f{};
    if (!ItemRect(dialog, frameId, &f)) return;
    PlaceItem(dialog, id, f.left + inset, f.top + inset, f.right - f.left - 2 * inset,
              f.bottom - f.top - 2 * inset, TRUE);
}

// The second item takes the size of the first and touches its bottom or right edge.
void DLG_JoinControls(HWND dialog, int id1, int id2, int below) {
    RECT r{};
    if (!ItemRect(dialog, id1, &r)) return;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (below)
        PlaceItem(dialog, id2, r.left, r.bottom, width, height, TRUE);
    else
        PlaceItem(dialog, id2, r.right, r.top, width, height, TRUE);
}

// The order matters: each item is placed against the one just moved, so the size of the first
// passes down the whole row. n items need n - 1 joins.
void DLG_JoinControlsN(HWND dialog, int first, int n, int below) {
    for (int i = 0; i + 1 < n; ++i)
        DLG_JoinControls(dialog, first + i, first + i + 1, below);
}

void DLG1A(HWND dialog, int n, int gap, int vertical, ...) {
    va_list args;
    va_start(args, vertical);
    std::vector<int> ids = Ids(n, args);
    va_end(args);
    if (ids.empty()) return;
    std::vector<RECT> rects(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        if (!ItemRect(dialog, ids[i], &rects[i])) return;
    RECT client{};
    GetClientRect(dialog, &client);
    int total = gap * (int(ids.size()) - 1);
    for (const RECT& r : rects)
        total += vertical ? r.bottom - r.top : r.right - r.left;
    // Centres the group as one block: widths 60 and 80 with gap 10 make 150, so in a client width
    // of 250 they start at 50 and 120.
    int at = ((vertical ? client.bottom : client.right) - total) / 2;
    // The size across the row is taken from the first item and given to all; their position across
    // the row stays.
    const int across = vertical ? rects[0].right - rects[0].left : rects[0].bottom - rects[0].top;
    for (size_t i = 0; i < ids.size(); ++i) {
        const RECT& r = rects[i];
        if (vertical) {
            int height = r.bottom - r.top;
            PlaceItem(dialog, ids[i], r.left, at, across, height, TRUE);
            at += height + gap;
        } else {
            int width = r.right - r.left;
            PlaceItem(dialog, ids[i], at, r.top, width, across, TRUE);
            at += width + gap;
        }
    }
}

void DLG_AlignControlsV(HWND dialog, int n, int flags, ...) {
    va_list args;
    va_start(args, flags);
    std::vector<int> ids = Ids(n, args);
    va_end(args);
    RECT first{};
    if (ids.empty() || !ItemRect(dialog, ids[0], &first)) return;
    for (size_t i = 1; i < ids.size(); ++i) {
        RECT r{};
        if (!ItemRect(dialog, ids[i], &r)) continue;
        // Only the edge moves, so the item is stretched or shrunk rather than shifted. With both
        // bits it gets the first item's left edge and width.
        if (flags & 1) r.left = first.left;
        if (flags & 2) r.right = first.right;
        PlaceItem(dialog, ids[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

// Puts items of equal size in a row or column and returns where the next one would start, so calls
// can be chained: x = 10, width 50 and gap 5 place three items at 10, 65 and 120 and return 175.
// The value -1 is taken from the first item and so cannot serve as a real position.
int DLG_AlignItems(HWND dialog, int x, int y, int width, int height, int gap, int vertical, int n,
                   ...) {
    va_list args;
    va_start(args, n);
    std::vector<int> ids = Ids(n, args);
    va_end(args);
    if (ids.empty()) return vertical ? y : x;
    RECT first{};
    if (ItemRect(dialog, ids[0], &first)) {
        if (x == -1) x = first.left;
        if (y == -1) y = first.top;
        if (width == -1) width = first.right - first.left;
        if (height == -1) height = first.bottom - first.top;
    }
    for (int id : ids) {
        PlaceItem(dialog, id, x, y, width, height, TRUE);
        if (vertical)
            y += height + gap;
        else
            x += width + gap;
    }
    return vertical ? y : x;
}

// ---------------------------------------------------------------------------------------
// Running dialogs and window positions

LRESULT DLG25(HINSTANCE module, LPCSTR templateName, DLGPROC proc, HWND parent, LPARAM param) {
    HCURSOR cursor = GetCursor();
    LRESULT result = DialogBoxParamA(module, templateName, parent, proc, param);
    SetCursor(cursor);
    return result;
}

LRESULT DLG24(HINSTANCE module, LPCSTR templateName, DLGPROC proc, HWND parent, LPARAM param,
              int update) {
    LRESULT result = DLG25(module, templateName, proc, parent, param);
    // Paints at once the part of the parent the closed dialog had covered, before the caller goes
    // on with its work.
    if (update && parent) UpdateWindow(parent);
    return result;
}

// Returns while the dialog is still open. The caller's message loop has to pass messages to
// IsDialogMessage for keyboard navigation, and the window must be ended with DestroyWindow.
HWND DLG_ModlessBox(HINSTANCE module, LPCSTR templateName, DLGPROC proc, HWND parent,
                    LPARAM param) {
    return CreateDialogParamA(module, templateName, parent, proc, param);
}

void DLG_SaveScreenPosition(HWND window, const char* iniFile, const char* section,
                            const char* key) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    char text[32];
    // Two integers of up to 11 characters, the comma and the terminator need 24 bytes at most.
    std::snprintf(text, sizeof text, "%d,%d", r.left, r.top);
    WritePrivateProfileStringA(section, key, text, iniFile);
}

int DLG_RestoreScreenPosition(HWND window, const char* iniFile, const char* section,
                              const char* key) {
    char text[80] = "";
    GetPrivateProfileStringA(section, key, "", text, sizeof text, iniFile);
    if (!text[0]) return 0;
    const char* comma = std::strchr(text, ',');
    // Reads the "x,y" form written by DLG_SaveScreenPosition; without a comma y is 0.
    int x = std::atoi(text), y = comma ? std::atoi(comma + 1) : 0;
    RECT r{}, desktop{};
    GetWindowRect(window, &r);
    GetWindowRect(GetDesktopWindow(), &desktop);
    int width = r.right - r.left, height = r.bottom - r.top;
    // Keeps the window on the desktop even if that has become smaller: a saved 1800 with width 400
    // on 1920 becomes 1520. The limit at 0 is applied last, so a window wider than the desktop
    // starts at its left edge.
    x = std::max(0, std::min(x, desktop.right - desktop.left - width));
    y = std::max(0, std::min(y, desktop.bottom - desktop.top - height));
    MoveWindow(window, x, y, width, height, TRUE);
    return 1;
}
