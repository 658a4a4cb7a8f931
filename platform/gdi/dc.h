// Device contexts: the virtual screen, memory DCs over bitmaps, their attributes, mapping
// modes with the Windows rounding, saved states and clipping.
//
// Mapping: device = round((logical - window origin) * viewport extent / window extent) +
// viewport origin, rounded half up (floor(v + 0.5)), and the reverse for DPtoLP. MM_ISOTROPIC
// shrinks the viewport extent on the axis whose unit would be larger, so that one logical
// unit has the same physical size on both axes; setting it starts from the extents of
// MM_LOMETRIC. Clip regions are kept in device units.
#pragma once

#include "platform/gdi/gdi_types.h"

// The virtual screen's DCs. The window layer hands them out (GetDC, ReleaseDC and the
// window DCs in platform/user/window_dc.h); the drawing layer knows nothing of windows.
namespace platform::gdi {
// A DC over the screen surface; for a window, device units start at `origin` (surface
// pixels) and drawing never leaves `visible` (null: the whole screen).
HDC NewScreenDc(HWND window, POINT origin, const RECT* visible);
// Gives back a DC of NewScreenDc: a window's through that window only, the whole screen's
// through any (else ERROR_INVALID_PARAMETER). 1 on success, 0 otherwise.
int ReleaseScreenDc(HWND window, HDC hdc);
} // namespace platform::gdi
// A memory DC with the same device capabilities as hdc (the screen for 0), holding a 1 x 1
// monochrome bitmap until one is selected.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

int SaveDC(HDC hdc);                // the new save level (1 for the first), 0 on failure
BOOL RestoreDC(HDC hdc, int saved); // a level from SaveDC, or -n for n levels back

int GetDeviceCaps(HDC hdc, int index);

int SetMapMode(HDC hdc, int mode); // previous mode, 0 on failure
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* org);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC hdc, SIZE* ext);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* org);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC hdc, SIZE* ext);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
BOOL LPtoDP(HDC hdc, POINT* points, int count);

int SetROP2(HDC hdc, int rop2); // previous, 0 on failure
int GetROP2(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color); // previous, CLR_INVALID on failure
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align); // previous, GDI_ERROR on failure
UINT GetTextAlign(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old); // device units
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;
int SetArcDirection(HDC hdc, int direction);
int GetArcDirection(HDC hdc);
BOOL GetCurrentPositionEx(HDC hdc, POINT* pos);

// Clipping. Regions given to SelectClipRgn are in device units and copied; a null region
// removes the clip. Rectangles are in logical units.
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy); // logical units
int GetClipBox(HDC hdc, RECT* box);         // logical units
// 1 and the clip copied into rgn, 0 when the DC has no clip region, -1 on failure.
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

namespace platform {

// The virtual screen: 96 dpi, 24 bits per pixel, 1024 x 768 unless set otherwise (before the
// first GetDC(0) that draws).
void SetScreenSize(int width, int height);
int ScreenWidth();
int ScreenHeight();
// Anti-aliased lines and fills (off: aliased, as the originals drew).
void SetGdiAntiAlias(bool on);
bool GdiAntiAlias();

// A DC drawing into its own white page of the given device (the virtual printer's pages).
// Its pixels are reachable through GetCurrentObject(hdc, OBJ_BITMAP) and GetObject.
struct DeviceDesc {
    int technology; // DT_RASPRINTER, DT_RASDISPLAY
    int dpiX;
    int dpiY;
    int width; // printable area in pixels
    int height;
    int physWidth; // whole page in pixels, and where the printable area starts
    int physHeight;
    int physOffsetX;
    int physOffsetY;
};
HDC CreateDeviceDC(const DeviceDesc& device);

} // namespace platform
