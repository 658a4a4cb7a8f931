// Translating windows and menus with the engine dictionary, and the language combo box.
#include "engine/base/dico_window.h"

#include "engine/base/dico.h"
#include "engine/base/listctrl.h"

#include "platform/kernel/text_encoding.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <cstring>
#include <string>

namespace {

constexpr int kTextMax = 1024;

// Controls whose text is the user's own data, never a source text.
bool KeepsItsText(const char* className) {
    return platform::Cp1252EqualNoCase(className, "ComboBox") ||
           platform::Cp1252EqualNoCase(className, "Edit") ||
           platform::Cp1252EqualNoCase(className, "TBSpread") ||
           (std::strlen(className) >= 3 &&
            platform::Cp1252EqualNoCase(std::string_view(className, 3), "SSw"));
}

BOOL TranslateChild(HWND child, LPARAM) {
    DICO_TranslateWindowText(child);
    return TRUE;
}

} // namespace

int DICO_TranslateWindowText(HWND window) {
    if (!IsWindow(window)) return 0;
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    if (KeepsItsText(className)) return 0;
    char text[kTextMax];
    if (GetWindowTextA(window, text, sizeof text) <= 0) return 0;
    char translated[kTextMax];
    if (!DU1()->TranslateText(text, translated, sizeof translated)) return 0;
    SetWindowTextA(window, translated);
    return 1;
}

void DICO_TranslateMenu(HMENU menu) {
    int n = GetMenuItemCount(menu);
    for (int k = 0; k < n; ++k) {
        UINT state = GetMenuState(menu, UINT(k), MF_BYPOSITION);
        if (state == UINT(-1) || (state & MF_SEPARATOR)) continue;
        char text[256];
        if (GetMenuStringA(menu, UINT(k), text, sizeof text, MF_BYPOSITION) < 0) continue;
        char translated[256];
        DU1()->TranslateText(text, translated, sizeof translated);
        HMENU sub = GetSubMenu(menu, k);
        // The item keeps its identifier and its state; a pop-up keeps its sub-menu.
        UINT flags = MF_BYPOSITION | MF_STRING | (state & 0xFF & ~MF_POPUP);
        UINT item = sub ? UINT(sub) : GetMenuItemID(menu, k);
        if (sub) flags |= MF_POPUP;
        ModifyMenuA(menu, UINT(k), flags, item, translated);
        if (sub) DICO_TranslateMenu(sub);
    }
}

void DTW1(HWND window) {
    if (!IsWindow(window)) return;
    DICO_TranslateWindowText(window);
    EnumChildWindows(window, TranslateChild, LPARAM(0));
    DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
    if (style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        HMENU menu = GetMenu(window);
        if (menu) DICO_TranslateMenu(menu);
    }
}

int DSC1(HWND combo) {
    DICO* d = DU1();
    int added = 0;
    for (int k = 1; k < d->langs.count; ++k) {
        const char* code = d->UseLangCode(k);
        if (!code) continue;
        std::string c = code; // the code buffer of an open file is shared
        // Appended, never sorted in, with the language's rank as item data: the entry that
        // gets selected is the one just added, whatever the combo's style.
        if (LC34(combo, c.c_str(), k, k == d->curLang ? 1 : 0) < 0) break;
        ++added;
    }
    return added;
}
