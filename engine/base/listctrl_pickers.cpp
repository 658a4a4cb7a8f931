/*
 * Moves a pen and a brush between their records and a dialog's lists: DLGN36 fills each list and
 * then selects the matching entry, DLGN35 turns the selections back into records.
 */
#include "engine/base/listctrl.h"
#include "engine/base/penbrush.h"

#include "platform/user/window.h"

namespace {

// The dialog's item of an id; 0 for id 0, so that "no such list" never finds an item that
// happens to carry id 0.
HWND Item(HWND dialog, int id) {
    return id ? GetDlgItem(dialog, id) : 0;
}

} // namespace

void DLGN36(HWND dialog, int lineId, int penColourId, int brushColourId, const SPEN* pen,
            const SBRUSH* brush) {
    if (pen) {
        // Widths come back in steps of 10: 34 becomes line code 3, which DLGN35 reads as 30.
        if (HWND lines = Item(dialog, lineId))
            LISTCTRL_FillLineKinds(lines, LISTCTRL_LineCodeFromPen(pen->style, pen->width));
        if (HWND colours = Item(dialog, penColourId)) {
            LISTCTRL_FillColors(colours, 0);
            LISTCTRL_SelectColor(colours, pen->color);
        }
    }
    if (brush) {
        if (HWND colours = Item(dialog, brushColourId)) {
            LISTCTRL_FillColors(colours, 1);
            if (brush->style == 1)
                LC5(colours, 0);
            else
                LISTCTRL_SelectColor(colours, brush->color);
        }
    }
}

void DLGN35(HWND dialog, int lineId, int penColourId, int brushColourId, SPEN* pen, SBRUSH* brush) {
    if (pen) {
        *pen = SPEN{};
        uint16_t style = 0;
        int16_t width = 0;
        if (lineId) LISTCTRL_PenFromLineCode(LC6(Item(dialog, lineId)), &style, &width);
        pen->style = style;
        pen->width = width;
        pen->width2 = 0;
        pen->color = LISTCTRL_GetSelectedColor(Item(dialog, penColourId), nullptr);
    }
    if (brush) {
        *brush = SBRUSH{};
        // The brush borrows pen->color, so the pen has to be read first; with neither a brush list
        // nor a pen the brush ends up hollow.
        if (!brushColourId && pen) {
            brush->style = 0;
            brush->color = pen->color;
            return;
        }
        // Hollow is set beforehand, so every way out without a colour leaves it.
        brush->style = 1;
        HWND colours = Item(dialog, brushColourId);
        // Tested here because LISTCTRL_GetSelectedColor falls back to entry 0 when none is
        // selected.
        if (!colours || LC6(colours) < 0) return;
        int isColor = 0;
        COLORREF c = LISTCTRL_GetSelectedColor(colours, &isColor);
        if (isColor) {
            brush->style = 0;
            brush->color = c;
        }
    }
}
