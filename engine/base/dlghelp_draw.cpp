/*
 * Paints push buttons that carry a bitmap, and windows that show an icon. DLG22 composes the whole
 * button in a memory bitmap, in the order face, bitmap, grey pattern, edges, focus rectangle, and
 * copies it to the screen in one blit, so no half-drawn state is seen. The helpers above it supply
 * the pattern brushes, the edge lines and the cursor test. No state is kept between calls, and
 * every GDI object created here is also deleted here, while the caller's bitmap is only borrowed.
 */
#include "engine/base/dlghelp_draw.h"
#include "engine/base/module.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/user/icon.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

namespace {

constexpr DWORD kRopGrayed = 0x00A803A9; // D and (P or S): the bitmap shows through the pattern

// A pattern brush of one of the engine's greyed bitmaps (0 bits take the text colour of the
// DC, 1 bits its background).
HBRUSH GrayedBrush(const char* name) {
    // The brush keeps its own copy of the pattern, so the bitmap can go at once; the caller
    // deletes the brush.
    HBITMAP pattern = BML1(name);
    if (!pattern) return 0;
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}

// Polyline leaves out the end point, so callers pass a last point one pixel past the line. The pen
// is deselected before it is deleted, since a pen still selected in a DC must not be deleted.
void Edge(HDC dc, COLORREF color, const POINT* points, int n) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points, n);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Both calls use screen coordinates, so no conversion is needed. A failed call counts as not over
// the button, and the drawing then goes ahead.
bool CursorOver(HWND button) {
    POINT p;
    RECT r;
    return GetCursorPos(&p) && GetWindowRect(button, &r) && PtInRect(&r, p);
}

} // namespace

void DLG22(const DRAWITEMSTRUCT* item, HBITMAP bitmap, int width, int height, short style,
           int drawFocus, int forceDown) {
    if (!item) return;
    UINT state = item->itemState;
    if (forceDown) state |= ODS_SELECTED | ODS_DISABLED;
    const bool pressed = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    // Leaves the pressed picture on screen until another draw request comes. With forceDown the
    // selected bit is already set, so this exit is not taken.
    if (!pressed && (item->itemAction & ODA_SELECT) && CursorOver(item->hwndItem)) return;

    const RECT rc = item->rcItem;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return;
    HDC mem = CreateCompatibleDC(item->hDC);
    HBITMAP surface = CreateCompatibleBitmap(item->hDC, w, h);
    if (!mem || !surface) {
        if (mem) DeleteDC(mem);
        if (surface) DeleteObject(surface);
        return;
    }
    // The previous bitmap is kept because the surface must be selected out again before it can be
    // deleted.
    HGDIOBJ oldSurface = SelectObject(mem, surface);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), black = RGB(0, 0, 0);
    const COLORREF half =
        RGB((GetRValue(light) + GetRValue(face)) / 2, (GetGValue(light) + GetRValue(face)) / 2,
            (GetBValue(light) + GetRValue(face)) / 2);
    RECT all{0, 0, w, h};
    HBRUSH faceBrush = CreateSolidBrush(face);
    FillRect(mem, &all, faceBrush);
    DeleteObject(faceBrush);

    // The bitmap, centred, one pixel down and right when pressed.
    const int x = (w - width) / 2 + (pressed ? 1 : 0), y = (h - height) / 2 + (pressed ? 1 : 0);
    // Example: a 32 pixel wide bitmap on a 60 pixel wide button starts at x = 14, or 15 when
    // pressed. Without a bitmap the button still gets its face, edges and focus.
    HDC src = bitmap ? CreateCompatibleDC(item->hDC) : 0;
    if (src) {
        HGDIOBJ oldSrc = SelectObject(src, bitmap);
        if (disabled && !pressed) {
            HBRUSH grayed = GrayedBrush("Grayed");
            HGDIOBJ oldBrush = SelectObject(mem, grayed);
            // Black and white make the pattern a pure mask: on its 0 bits the result is face and
            // bitmap, on its 1 bits the face stays untouched, so the bitmap appears thinned out.
            SetTextColor(mem, black);
            SetBkColor(mem, RGB(255, 255, 255));
            BitBlt(mem, x, y, width, height, src, 0, 0, kRopGrayed);
            SelectObject(mem, oldBrush);
            DeleteObject(grayed);
        } else {
            BitBlt(mem, x, y, width, height, src, 0, 0, SRCCOPY);
        }
        SelectObject(src, oldSrc);
        DeleteDC(src);
    }
    if (disabled && pressed) {
        // The face around the bitmap takes the pattern.
        HBRUSH grayed = GrayedBrush("Grayed2");
        HGDIOBJ oldBrush = SelectObject(mem, grayed);
        SetTextColor(mem, light);
        SetBkColor(mem, face);
        // The fill spreads from (2, 2) over connected pixels of exactly the face colour, so
        // face-coloured bitmap parts touching that area are patterned too. The edges come later
        // and cover the pattern along the border.
        ExtFloodFill(mem, 2, 2, face, FLOODFILLSURFACE);
        SelectObject(mem, oldBrush);
        DeleteObject(grayed);
    }

    // With w = 60 the top line ends at x = 59, because the last point is not drawn. Both outer
    // lines include the corners (0, h - 1) and (w - 1, 0), so the one drawn second decides their
    // colour.
    const POINT topLeft[3] = {{0, h - 1}, {0, 0}, {w, 0}};
    const POINT bottomRight[3] = {{0, h - 1}, {w - 1, h - 1}, {w - 1, -1}};
    const POINT innerBottomRight[3] = {{1, h - 2}, {w - 2, h - 2}, {w - 2, 0}};
    const POINT innerTopLeft[3] = {{1, h - 2}, {1, 1}, {w - 1, 1}};
    if (pressed) {
        Edge(mem, black, topLeft, 3);
        Edge(mem, light, bottomRight, 3);
        if (style == 2) {
            Edge(mem, half, innerBottomRight, 3);
            Edge(mem, shadow, innerTopLeft, 3);
        }
    } else {
        Edge(mem, light, topLeft, 3);
        Edge(mem, black, bottomRight, 3);
        Edge(mem, shadow, innerBottomRight, 3);
        if (style == 2) Edge(mem, half, innerTopLeft, 3);
    }
    if (drawFocus && (state & ODS_FOCUS) && !disabled) {
        // One pixel more when pressed, following the shifted bitmap.
        const int inset = pressed ? 3 : 2;
        RECT focus{inset, inset, w - inset, h - inset};
        DrawFocusRect(mem, &focus);
    }
    BitBlt(item->hDC, rc.left, rc.top, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldSurface);
    DeleteObject(surface);
    DeleteDC(mem);
}

void DLG11(HWND window, HINSTANCE module, const char* iconName) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (dc && iconName) {
        HICON icon = LoadIconA(module, iconName);
        RECT rc{};
        // The icon comes from LoadIcon and is shared, so it is not destroyed. Example: a 100 pixel
        // wide client area with a 32 pixel icon gives x = 34.
        if (icon && GetClientRect(window, &rc))
            DrawIcon(dc, (rc.right - GetSystemMetrics(SM_CXICON)) / 2,
                     (rc.bottom - GetSystemMetrics(SM_CYICON)) / 2, icon);
    }
    // Must run on every path, as each BeginPaint needs its EndPaint.
    EndPaint(window, &ps);
}
