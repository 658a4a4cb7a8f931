// Inside the drawing layer: surfaces, GDI objects, device contexts and their tables. Not for
// the engine, which sees only handles.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/kernel/handle_table.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {

// Pixel memory of a bitmap: DIB sections, compatible bitmaps and device surfaces alike.
// Rows are padded to 4 bytes; bottom-up unless created top-down. 24-bit pixels are blue,
// green, red; 32-bit pixels blue, green, red, unused; 1, 4 and 8-bit pixels index `colors`.
struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 24;
    bool topDown = false;
    int stride = 0;
    std::unique_ptr<uint8_t[]> storage; // null when `bits` is borrowed (a caller's DIB)
    uint8_t* bits = nullptr;
    std::vector<RGBQUAD> colors;
    bool dib = false;   // made by CreateDIBSection: GetObject shows the bits
    HDC selectedIn = 0; // the memory DC it is selected into

    static std::shared_ptr<Surface> Make(int width, int height, int bpp, bool topDown);
    uint8_t* Row(int y) const {
        return bits + size_t(topDown ? y : height - 1 - y) * size_t(stride);
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // No bounds check. The 24 and 32-bit pixels, by far the most drawn, are read and written
    // here; the other depths out of line.
    COLORREF Get(int x, int y) const {
        if (bpp == 24 || bpp == 32) {
            const uint8_t* p = Row(y) + size_t(x) * size_t(bpp / 8);
            return RGB(p[2], p[1], p[0]);
        }
        return GetPacked(x, y);
    }
    void Put(int x, int y, COLORREF c) {
        if (bpp == 24 || bpp == 32) {
            uint8_t* p = Row(y) + size_t(x) * size_t(bpp / 8);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            return;
        }
        PutPacked(x, y, c);
    }
    COLORREF GetPacked(int x, int y) const; // 1, 4, 8 and 16 bits
    void PutPacked(int x, int y, COLORREF c);
    COLORREF Nearest(COLORREF c) const; // the colour a pixel can actually hold
    int NearestIndex(COLORREF c) const;
    bool Mono() const { return bpp == 1; }
};

struct PenData {
    UINT style = PS_SOLID;
    int width = 0; // logical units
    COLORREF color = 0;
};

struct BrushData {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Surface> pattern; // a private copy of the pattern bitmap
};

struct Dc;
using DcPtr = std::shared_ptr<Dc>;

struct GdiObject {
    DWORD type = 0;
    bool stock = false;
    int sysColor = -1; // brushes of GetSysColorBrush follow the system colour
    std::shared_ptr<Surface> bitmap;
    PenData pen;
    BrushData brush;
    LOGFONTA font{};
    Region region;
    std::vector<uint8_t> data; // a metafile's bits
    DcPtr dc;                  // device contexts live in the same table as the objects
};
using ObjectPtr = std::shared_ptr<GdiObject>;

// What a device is: the screen, a memory DC compatible with a device, or (later) a printer.
struct DeviceInfo {
    int technology = DT_RASDISPLAY;
    int dpiX = 96;
    int dpiY = 96;
    int horzRes = 1024; // pixels
    int vertRes = 768;
    int bitsPixel = 24;
    int physWidth = 0; // printers: the whole page in pixels, with the printable offset
    int physHeight = 0;
    int physOffsetX = 0;
    int physOffsetY = 0;
    int HorzSizeMm() const;
    int VertSizeMm() const;
};

struct Mapping {
    int mode = MM_TEXT;
    POINT wndOrg{0, 0};
    SIZE wndExt{1, 1};
    POINT vpOrg{0, 0};
    SIZE vpExt{1, 1};
};

// A point of a path, in device units.
struct PathPoint {
    double x;
    double y;
};
struct PathFigure {
    std::vector<PathPoint> points;
    bool closed = false;
};

// Everything SaveDC keeps.
struct DcState {
    HPEN pen = 0;
    ObjectPtr penObj;
    HBRUSH brush = 0;
    ObjectPtr brushObj;
    HFONT font = 0;
    ObjectPtr fontObj;
    HBITMAP bitmap = 0;
    ObjectPtr bitmapObj;
    Mapping map;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    int arcDirection = 1; // AD_COUNTERCLOCKWISE
    POINT brushOrg{0, 0};
    POINT curPos{0, 0}; // logical
    bool hasClip = false;
    Region clip; // device units
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    // Path being recorded or closed (device units).
    int pathState = 0; // 0 none, 1 open (recording), 2 closed
    std::vector<PathFigure> path;
};

struct MetaRecorder; // metafile.cpp

struct Dc {
    bool memory = false;
    std::shared_ptr<MetaRecorder> meta; // a metafile DC records instead of drawing
    bool screen = false;
    DeviceInfo device;
    ObjectPtr ownSurface; // the screen's or a device's own surface
    DcState st;
    std::vector<DcState> saved;
    int penStylePos = 0; // where the dash pattern stands after the last line
    // A window's DC (window_dc.h) draws on the screen surface: the callers' device units are
    // client coordinates, `origin` (the client area's top-left on the screen) away from the
    // surface's pixels, and nothing outside `visible` (surface pixels) is ever touched,
    // whatever clip region the caller selects. Everything inside the layer works in surface
    // pixels; only the calls that take or give device units add or remove the origin.
    HWND window = 0;
    POINT origin{0, 0};
    bool hasVisible = false;
    Region visible;
    // While a metafile plays into the DC: the clip it had before, within which every clip
    // region the metafile selects is kept (device units).
    bool hasPlayBound = false;
    Region playBound;
    Surface* surface() const;
};

// The process-wide state of the layer, one owner.
struct GdiGlobals {
    std::recursive_mutex mutex;
    HandleTable<ObjectPtr> objects; // objects and DCs: one id never names two things
    HGDIOBJ stock[20] = {};
    HBITMAP defaultBitmap = 0;
    ObjectPtr screenSurface;
    int screenWidth = 1024;
    int screenHeight = 768;
    bool antiAlias = false;
    bool initialised = false;
};
GdiGlobals& G();
// Holds the layer's lock for the rest of the enclosing scope.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiLock(::platform::gdi::G().mutex)
void EnsureInit(); // stock objects exist (call with the lock held)

// Look-ups that fail with ERROR_INVALID_HANDLE.
Dc* GetDcPtr(HDC hdc);
Dc* FindDc(HDC hdc); // no last error; null when hdc is not a DC
HDC AddDc(DcPtr dc); // 0 when the table is full (ERROR_NOT_ENOUGH_MEMORY)
void RemoveDc(HDC hdc);
GdiObject* GetObj(HGDIOBJ h, DWORD type = 0);
ObjectPtr GetObjShared(HGDIOBJ h);
DeviceInfo ScreenDevice();

// Mapping.
// Results are held within +-2^29, so that sums and differences of coordinates cannot overflow.
LONG MapXLpToDp(const Mapping& m, int64_t x);
LONG MapYLpToDp(const Mapping& m, int64_t y);
LONG MapXDpToLp(const Mapping& m, int64_t x);
LONG MapYDpToLp(const Mapping& m, int64_t y);
double ScaleX(const Mapping& m); // device units per logical unit, signed
double ScaleY(const Mapping& m);
PathPoint ToDeviceD(const Mapping& m, double x, double y); // unrounded
// A logical rectangle in device units, normalised (left < right, top < bottom).
RECT RectToDevice(const Mapping& m, const RECT& r);

// The pixels drawing may touch: the clip region within the surface.
Region DrawableArea(const Dc& dc);

// Round half up (floor(n/d + 0.5)) for any signs, exactly.
int64_t RoundDiv(int64_t n, int64_t d);

} // namespace platform::gdi
