// GDI objects: bitmaps (DIB sections, compatible and monochrome bitmaps), pens, brushes, stock
// objects and system colours; selecting them into device contexts and deleting them. Every
// handle is a checked 32-bit id: a bad or stale handle makes the call fail (0 / FALSE) with
// last error ERROR_INVALID_HANDLE, never crash.
#pragma once

#include "platform/gdi/gdi_types.h"

// A bitmap whose pixels the caller addresses directly: *bits receives the first byte of the
// stored rows (bottom row first unless the height is negative). 1, 4, 8, 24 and 32 bits per
// pixel, BI_RGB, colours DIB_RGB_COLORS; pixels start zeroed. `section` must be 0.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A bitmap in the device's format (monochrome when the DC holds a monochrome bitmap; a
// 0 x 0 request gives a 1 x 1 monochrome bitmap, as Windows does). Pixels start black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A device-dependent bitmap; `bits` (or null) holds rows top-down, padded to 2 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);

// A bitmap compatible with the DC, filled from DIB rows when init is CBM_INIT.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush keeps its own copy of the bitmap; a monochrome pattern paints its 0 bits in the
// DC's text colour and its 1 bits in its background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

HGDIOBJ GetStockObject(int which);
// Drawing is never batched here: nothing waits to be flushed.
BOOL GdiFlush();
// The previous object of that kind; for a region, the clip complexity. 0 on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Stock objects are never deleted (TRUE); a bitmap selected into a DC is refused (FALSE).
// A pen, brush or font still selected somewhere stays usable there until deselected.
BOOL DeleteObject(HGDIOBJ object);
// Fills LOGPEN, LOGBRUSH, LOGFONTA, BITMAP or (for a DIB section and room enough) DIBSECTION.
// With a null buffer, the size it would write. 0 on failure.
int GetObject(HGDIOBJ object, int bytes, void* buffer);
inline int GetObjectA(HGDIOBJ object, int bytes, void* buffer) {
    return GetObject(object, bytes, buffer);
}
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

// Colours of the classic Windows scheme, fixed so that images are stable.
COLORREF GetSysColor(int index);
// Brushes of the system colours; (HBRUSH)(COLOR_xxx + 1) names the same brush, as on Windows.
HBRUSH GetSysColorBrush(int index);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);

namespace platform {

// Forgets every DC and object and makes the stock objects again (tests).
void GdiReset();
// Number of live GDI objects and DCs, stock objects excluded (leak checks in tests).
size_t GdiLiveObjects();

} // namespace platform
