// Drawing set-up of the plan and elevation views: a world rectangle (y up) mapped onto a
// window or printer rectangle, the inverse for mouse points, the size of a millimetre on a
// device, clipping helpers, rectangle helpers and their INI text, and a few stand-alone
// helpers (triangle sides, range check, module release, the "change anyway" question).
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "platform/gdi/gdi_types.h"

#include <cstdint>

// Maps the world rectangle onto the device rectangle (y up) with the given map mode,
// background mode and binary raster operation; a and b shrink the viewport width and height.
void DC0(HDC dc, int mapMode, int bkMode, int rop2, const RECT2D* world, const RECT* device, int a,
         int b);
// DC0 with MM_ISOTROPIC, OPAQUE and R2_COPYPEN; margins of 4 pixels, or with textMargins 4
// character widths and 2 character heights of the DC's font.
void DC_SetupDraw2D(HDC dc, const RECT2D* world, const RECT* device, int textMargins);
// Half extents, transparent background, R2_COPYPEN; then clips to the device rectangle.
void DC_SetupDraw2DClipped(HDC dc, int mapMode, const RECT2D* world, const RECT* device, short a,
                           short b);
// Intersects the clip region with the polygon (logical units, alternate filling); whether
// the clip was set, 0 when memory for the points can't be had.
int DC_ClipToPolygon(HDC dc, const POINT2D* points, int n);
// Clears the clip region, then clips to the rectangle (logical units).
void DC_ClipToRect(HDC dc, const RECT* rect);
// Device point to logical point, safe for 16-bit coordinates (multiples of 10 beyond them).
void LP1(POINT2D* out, const POINT* device, HDC dc);
// The world point under a client point of a window showing the world rectangle.
void WD3(HWND window, const RECT2D* world, const POINT* client, POINT2D* out);
// Logical units per millimetre on the device; 1 when no device can be measured.
int DC1(HDC dc);
void DC_FillRectWithColor(HDC dc, const RECT* rect, COLORREF color);
// The rectangle's outline from the bottom-left corner up, right, down and back.
void RC0(const RECT* rect, int penStyle, int width, COLORREF color, HDC dc);
// Four comma-separated integers of an INI value: a missing first field gives 0, any other
// missing field the first value.
void RC1(int32_t* out, const char* file, const char* section, const char* key);
int RC2(const int32_t* values, const char* file, const char* section, const char* key);

// Angle (radians) between the sides a and b of a triangle whose third side is c.
double TG0(int a, int b, int c);
// The third side of a triangle of sides a and b with the angle between them.
int TG1(int a, int b, double angle);
// 1 when min <= value <= max; else 0 and, with a message buffer (kDb1MessageMax bytes), the
// out-of-range text with the limits.
constexpr int kDb1MessageMax = 256;
int DB1(const double* value, double min, double max, char* message);
// Releases one load of a loaded module (absolute path); 0 when it is not loaded.
int ML1(const char* module);
// Loads a module with the open-file error box off.
HMODULE ML2(const char* path);
// The "change the items anyway?" question of a decision still open (2) between two different
// choices a and b: Yes makes it 0, No 1, and the button is returned; with the engine's
// questions off the decision becomes 1 silently (IDNO is returned). Otherwise a.
int AMA1(int* decision, int a, int b);

namespace orvex {

// The chosen printer's device context for measuring (the printing module installs it); null
// provider or a 0 result falls back to the screen.
using PrinterDcProvider = HDC (*)();
void SetPrinterDcProvider(PrinterDcProvider provider);

} // namespace orvex
