// The painting callbacks of the list and combo controls.
#include "engine/base/listctrl.h"

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

#include <cstring>
#include <string>

namespace {

constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;

// The DC's current font made bold; 0 when it can't be made.
HFONT BoldFont(HDC dc) {
    LOGFONTA font{};
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    if (!current || GetObjectA(current, sizeof font, &font) != int(sizeof font)) return 0;
    font.lfWeight = 700;
    return CreateFontIndirectA(&font);
}

} // namespace

void LISTCTRL_DrawCodeStr(const char* text, int32_t, HDC dc, const RECT* rect) {
    if (!text || !rect) return;
    const char* dollar = std::strchr(text, '$');
    if (dollar) {
        std::string code(text, size_t(dollar - text));
        RECT column{rect->left + 4, rect->top, rect->left + 44, rect->bottom};
        HFONT bold = BoldFont(dc);
        HGDIOBJ old = bold ? SelectObject(dc, bold) : 0;
        DrawTextA(dc, code.c_str(), int(code.size()), &column, kCellFormat);
        if (bold) {
            SelectObject(dc, old);
            DeleteObject(bold);
        }
        text = dollar + 1;
    }
    RECT column{rect->left + 50, rect->top, rect->right - 4, rect->bottom};
    DrawTextA(dc, text, -1, &column, kCellFormat);
}
