#include "engine/base/dico_window.h"

#include "engine/base/dico.h"
#include "platform/kernel/cp1252.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"

#include <string_view>
#include <vector>

namespace {

bool HasTranslatableClass(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    std::string_view c(name);
    if (platform::Cp1252EqualNoCase(c, "ComboBox") || platform::Cp1252EqualNoCase(c, "Edit") ||
        platform::Cp1252EqualNoCase(c, "TBSpread"))
        return false;
    return !(c.size() >= 3 && platform::Cp1252EqualNoCase(c.substr(0, 3), "SSw"));
}

BOOL CollectChild(HWND child, LPARAM token) {
    auto* list = platform::LParamPointer<std::vector<HWND>>(token);
    if (list) list->push_back(child);
    return TRUE;
}

constexpr DWORD kOverlappedBits =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

} // namespace

void DICO_TranslateWindowText(HWND window) {
    if (!IsWindow(window) || !HasTranslatableClass(window)) return;
    char text[256] = "";
    if (GetWindowTextA(window, text, sizeof text) <= 0) return;
    char out[256];
    if (DICO_TranslateString(text, out, sizeof out)) SetWindowTextA(window, out);
}

void DICO_TranslateMenu(uint32_t menu) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        HMENU sub = GetSubMenu(menu, i);
        char text[256] = "";
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        char out[256];
        if (text[0] && DICO_TranslateString(text, out, sizeof out)) {
            UINT flags =
                MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
            if (sub)
                ModifyMenuA(menu, UINT(i), flags | MF_POPUP, sub, out);
            else
                ModifyMenuA(menu, UINT(i), flags, GetMenuItemID(menu, i), out);
        }
        if (sub) DICO_TranslateMenu(sub);
    }
}

void DTW1(HWND window) {
    if (!IsWindow(window)) return;
    DICO_TranslateWindowText(window);
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, &children);
    for (HWND child : children)
        DICO_TranslateWindowText(child);
    if (DWORD(GetWindowLongA(window, GWL_STYLE)) & kOverlappedBits) {
        HMENU menu = GetMenu(window);
        if (menu) DICO_TranslateMenu(menu);
    }
}
