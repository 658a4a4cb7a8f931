// A store, or one of its entries, drawn off screen into a new 24-bit DIB section (the decor
// bitmaps, the store shown in a window).
#include "engine/draw/dc.h"
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"
#include "engine/model/view/draw_dib.h"
#include "engine/model/view/draw_entries.h"
#include "engine/model/view/draw_materials.h"

#include <climits>

namespace orvex {

HBITMAP DrawEntriesInDIB(SCENE2D* store, int entry, int* drawn, uint32_t drawFlags,
                         int outlineDarken, int mapMode, const RECT2D* world, int width, int height,
                         COLORREF background) {
    if (drawn) *drawn = 0;
    HBITMAP bitmap = DIBSECTION_Create(width, height);
    if (!bitmap) return 0;
    HDC dc = CreateCompatibleDC(0);
    if (!dc) {
        DeleteObject(bitmap);
        return 0;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    DC_FillRectWithColor(dc, &all, background);
    // The contrast test reads one entry: a drawing of all entries is made without it.
    if (world && (entry < 0 || EntryHasMaterialContrast(store, entry, drawFlags))) {
        // y upwards over the whole bitmap, no margins.
        const RECT device{0, 0, width, height};
        DC_SetupDraw2DClipped(dc, mapMode, world, &device, 0, 0);
        DrawEntries(store, dc, 0, nullptr, nullptr, 0, nullptr, nullptr, drawFlags, 70,
                    outlineDarken, nullptr, entry, drawn);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

HBITMAP DrawEntryInDIB(SCENE2D* store, int entry, int* drawn, uint32_t drawFlags, int outlineDarken,
                       int mapMode, const RECT2D* world, int width, int height) {
    return DrawEntriesInDIB(store, entry, drawn, drawFlags, outlineDarken, mapMode, world, width,
                            height, GetEntryBackColor(store, entry, drawFlags));
}

int DrawInWindow(SCENE2D* store, HWND window, uint32_t drawFlags) {
    HDC dc = GetDC(window);
    if (!dc) return 0;
    RECT client{};
    GetClientRect(window, &client);
    RECT2D extents{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    store->GetEntriesRect2D(0, store->GetEntryNb(), &extents, 0);
    HBITMAP bitmap = DrawEntriesInDIB(store, -1, nullptr, drawFlags, 20, MM_ISOTROPIC, &extents,
                                      client.right - client.left, client.bottom - client.top,
                                      RGB(255, 255, 255));
    // DD3 draws the bitmap over the client area and frees it.
    if (bitmap) DD3(dc, &client, bitmap, 1);
    return ReleaseDC(window, dc);
}

} // namespace orvex
