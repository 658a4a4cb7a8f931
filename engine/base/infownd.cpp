/*
 * Draws a status line straight into the window's device context, without keeping any state between
 * calls. The right text is measured before the left one is drawn, because its start is where the
 * left text's clipping box must end. The colours, background mode and alignment found in the DC
 * are put back before it is released.
 */
#include "engine/base/infownd.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <algorithm>
#include <cstring>

void INFOWND_WriteText(HWND window, const char* left, const char* right, int marker) {
    if (!left) left = "";
    if (!right) right = "";
    RECT client;
    if (!GetClientRect(window, &client)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF oldText = GetTextColor(dc), oldBk = GetBkColor(dc);
    const int oldMode = SetBkMode(dc, OPAQUE);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);

    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, white);
    MoveToEx(dc, client.left, client.top, nullptr);
    LineTo(dc, client.right, client.top);
    // The pen has to be out of the DC before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(white);

    SIZE a{0, 0};
    GetTextExtentPoint32A(dc, "A", 1, &a);
    // With a client height of 20 and an "A" 13 high, y is 7 / 2 + 1 = 4.
    const int y = (client.bottom - client.top - a.cy) / 2 + 1;
    SetBkColor(dc, face);
    // Without a marker the star is painted face on face, which wipes one drawn earlier.
    SetTextColor(dc, marker ? RGB(0, 0, 0) : face);
    TextOutA(dc, 7, y, "*", 1);

    SetTextColor(dc, RGB(0, 0, 0));
    const int rightLength = int(std::strlen(right));
    SIZE rs{0, 0};
    GetTextExtentPoint32A(dc, right, rightLength, &rs);
    const int rightEnd = client.right - GetSystemMetrics(SM_CYHSCROLL);
    const int rightStart = rightEnd - rs.cx;
    // The left text's background runs up to the right text, wiping what an earlier, longer
    // text left there.
    RECT leftBox{15, client.top + 1, std::max(15, rightStart), client.bottom};
    ExtTextOutA(dc, 15, y, ETO_OPAQUE | ETO_CLIPPED, &leftBox, left, UINT(std::strlen(left)),
                nullptr);
    if (rightLength) TextOutA(dc, rightStart, y, right, rightLength);

    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    ReleaseDC(window, dc);
}
