/*
 * Creates, deletes and queries device contexts for the screen, for memory and for sized devices,
 * and keeps the drawing state that other GDI code reads. Calls on a handle take the GDI lock, look
 * up the Dc and work on its DcState, mostly through WithDc; SaveDC and RestoreDC push and pop
 * whole copies of that state. Logical points reach surface pixels through the Mapping, whose
 * viewport origin already includes a window DC's origin. The clip is kept in surface pixels too,
 * and DrawableArea joins it with the surface bounds and the window's visible part.
 */
#include "platform/gdi/dc.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gdi {

// Pixels over dots per inch gives inches, times 25.4 gives millimetres, rounded to the nearest:
// 1920 pixels at 96 dpi are 508 mm.
int DeviceInfo::HorzSizeMm() const {
    return int(std::floor(horzRes * 25.4 / dpiX + 0.5));
}
int DeviceInfo::VertSizeMm() const {
    return int(std::floor(vertRes * 25.4 / dpiY + 0.5));
}

// Size comes from the globals at the time of the call, so a DC that stored the result keeps the
// old size after SetScreenSize.
DeviceInfo ScreenDevice() {
    DeviceInfo d;
    d.horzRes = G().screenWidth;
    d.vertRes = G().screenHeight;
    return d;
}

// Nearest-integer division with halves going up, towards positive infinity, on both sides of zero:
// 3/2 gives 2 and -3/2 gives -1. One direction for all halves keeps the rounding even across an
// origin, where rounding away from zero would leave a wider step. d must not be 0.
int64_t RoundDiv(int64_t n, int64_t d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // floor((2n + d) / 2d)
    int64_t num = 2 * n + d, den = 2 * d;
    int64_t q = num / den;
    // C++ division truncates towards zero, so a negative quotient with a remainder needs one less
    // to become a floor. For -7/4, num is -10 and den is 8: the quotient -1 becomes -2.
    if ((num % den != 0) && (num < 0)) --q;
    return q;
}

namespace {
// Mapped coordinates stay within 2^29 either way, so the difference of two of them is at most 2^30
// and still fits a 32-bit LONG.
constexpr int64_t kCoordLimit = int64_t(1) << 29;
LONG Clamp(int64_t v) {
    return LONG(std::clamp(v, -kCoordLimit, kCoordLimit));
}
} // namespace

// Logical to surface pixels: take off the window origin, scale by viewport over window extent, add
// the viewport origin. With extents 96 over 1440 and both origins 0, 720 becomes 48. The window
// extent is the divisor and must not be 0.
LONG MapXLpToDp(const Mapping& m, int64_t x) {
    return Clamp(m.vpOrg.x + RoundDiv((x - m.wndOrg.x) * m.vpExt.cx, m.wndExt.cx));
}
// A negative viewport extent makes y grow upwards: with -96 over 1440 and both origins 0, 720
// becomes -48.
LONG MapYLpToDp(const Mapping& m, int64_t y) {
    return Clamp(m.vpOrg.y + RoundDiv((y - m.wndOrg.y) * m.vpExt.cy, m.wndExt.cy));
}
// The inverse swaps the two extents, so the viewport extent is now the divisor. This is why
// neither extent may ever be 0. Rounding means a round trip need not return the starting value
// when a pixel covers several units.
LONG MapXDpToLp(const Mapping& m, int64_t x) {
    return Clamp(m.wndOrg.x + RoundDiv((x - m.vpOrg.x) * m.wndExt.cx, m.vpExt.cx));
}
LONG MapYDpToLp(const Mapping& m, int64_t y) {
    return Clamp(m.wndOrg.y + RoundDiv((y - m.vpOrg.y) * m.wndExt.cy, m.vpExt.cy));
}
double ScaleX(const Mapping& m) {
    return double(m.vpExt.cx) / m.wndExt.cx;
}
double ScaleY(const Mapping& m) {
    return double(m.vpExt.cy) / m.wndExt.cy;
}

// Same mapping as MapXLpToDp and MapYLpToDp but neither rounded nor clamped, so path points keep
// their fractions of a pixel.
PathPoint ToDeviceD(const Mapping& m, double x, double y) {
    return {m.vpOrg.x + (x - m.wndOrg.x) * ScaleX(m), m.vpOrg.y + (y - m.wndOrg.y) * ScaleY(m)};
}

// Either axis may be flipped by a negative extent, so the corners are sorted after mapping;
// callers can rely on left <= right and top <= bottom.
RECT RectToDevice(const Mapping& m, const RECT& r) {
    LONG x0 = MapXLpToDp(m, r.left), x1 = MapXLpToDp(m, r.right);
    LONG y0 = MapYLpToDp(m, r.top), y1 = MapYLpToDp(m, r.bottom);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The pixels drawing may touch, in surface coordinates: the surface bounds, cut by the window's
// visible part and then by the clip, where these are set. A DC with no surface gives an empty
// region.
Region DrawableArea(const Dc& dc) {
    Surface* s = dc.surface();
    if (!s) return Region();
    Region all = Region::FromRect(0, 0, s->width, s->height);
    if (dc.hasVisible) all = all.Intersect(dc.visible);
    return dc.st.hasClip ? all.Intersect(dc.st.clip) : all;
}

namespace {

// Overwrites the whole state, so it must run before a constructor function sets a bitmap or
// viewport origin of its own. Each selected stock object is held twice, as the handle to report
// and as a shared pointer.
void InitState(DcState& st) {
    GdiGlobals& g = G();
    st = DcState();
    st.pen = g.stock[BLACK_PEN];
    st.penObj = GetObjShared(st.pen);
    st.brush = g.stock[WHITE_BRUSH];
    st.brushObj = GetObjShared(st.brush);
    st.font = g.stock[SYSTEM_FONT];
    st.fontObj = GetObjShared(st.font);
}

// Made on first use and then shared by the screen DCs, so what one draws the others see. Returns
// null when the surface can't be made, and the next call tries again.
ObjectPtr ScreenSurface() {
    GdiGlobals& g = G();
    if (!g.screenSurface) {
        auto s = Surface::Make(g.screenWidth, g.screenHeight, 24, false);
        if (!s) return nullptr;
        auto o = std::make_shared<GdiObject>();
        o->type = OBJ_BITMAP;
        o->stock = true;
        o->bitmap = s;
        g.screenSurface = o;
    }
    return g.screenSurface;
}

// Makes one logical unit equally long on both axes by shrinking the viewport extent of the axis
// with the larger scale. With equal dpi, window 100 x 100 and viewport 400 x 200, the scales are 4
// and 2, so the viewport becomes 200 x 200. The larger extent is not remembered, so callers should
// set the window extent before the viewport extent.
void FixIsotropic(Mapping& m, const DeviceInfo& d) {
    if (m.mode != MM_ISOTROPIC) return;
    // Physical size of one logical unit on each axis.
    double ux = std::fabs(double(m.vpExt.cx) / m.wndExt.cx) / d.dpiX;
    double uy = std::fabs(double(m.vpExt.cy) / m.wndExt.cy) / d.dpiY;
    if (ux > uy) {
        int v = int(std::floor(std::fabs(double(m.vpExt.cx)) * uy / ux + 0.5));
        // A tiny extent could round to 0, which the device-to-logical mapping would divide by.
        if (v == 0) v = 1;
        // The scales were compared by magnitude; the sign, which holds the axis direction, is put
        // back here.
        m.vpExt.cx = m.vpExt.cx < 0 ? -v : v;
    } else if (uy > ux) {
        int v = int(std::floor(std::fabs(double(m.vpExt.cy)) * ux / uy + 0.5));
        if (v == 0) v = 1;
        m.vpExt.cy = m.vpExt.cy < 0 ? -v : v;
    }
}

// Sets both extents of a fixed mode: `units` logical units per inch.
void FixedExtents(Mapping& m, const DeviceInfo& d, int unitsPerInch) {
    m.wndExt = {unitsPerInch, unitsPerInch};
    // One inch of logical units maps to one inch of pixels; the minus makes y point up, as the
    // metric, English and twips modes require.
    m.vpExt = {d.dpiX, -d.dpiY};
}

// DrawableArea without the clip: the base that a first clip operation combines with.
Region SurfaceRect(const Dc& dc) {
    Surface* s = dc.surface();
    if (!s) return Region();
    Region all = Region::FromRect(0, 0, s->width, s->height);
    return dc.hasVisible ? all.Intersect(dc.visible) : all;
}

// Device units as callers see them (a window DC's client coordinates) and as the layer keeps
// them (surface pixels).
POINT ToCaller(const Dc& dc, POINT p) {
    // For a window whose client corner is at surface pixel (100, 50), surface pixel (130, 70) is
    // reported as (30, 20).
    return {p.x - dc.origin.x, p.y - dc.origin.y};
}
POINT FromCaller(const Dc& dc, POINT p) {
    return {p.x + dc.origin.x, p.y + dc.origin.y};
}

int ClipResult(const Dc& dc) {
    return DrawableArea(dc).Complexity();
}

// Runs f on the DC with the lock held throughout; the Dc reference must not outlive the call. An
// unknown handle returns `fail` without running f. R is deduced from `fail`, so that argument also
// fixes the return type.
template <class R, class F> R WithDc(HDC hdc, R fail, F f) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return fail;
    return f(*dc);
}

// SetWindowExtEx and SetViewportExtEx: the extent `which` of the mapping, which counts only in
// the isotropic and anisotropic modes (the others ignore the call).
BOOL SetMappingExtent(HDC hdc, WORD function, SIZE Mapping::*which, int x, int y, SIZE* old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        // Metafile records hold their parameters last argument first, hence y before x here and in
        // the other records.
        MetaRecord(dc, function, {W(y), W(x)});
        Mapping& m = dc.st.map;
        // The old extent is given back even when the mode ignores the call or the new values are
        // refused.
        if (old) *old = m.*which;
        if (m.mode != MM_ISOTROPIC && m.mode != MM_ANISOTROPIC) return TRUE;
        // Extents serve as divisors in both mapping directions, so a zero is refused before
        // anything is stored.
        if (x == 0 || y == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        m.*which = {x, y};
        // Changing either extent alters the scale, so the isotropic rule is applied again; it may
        // shrink the viewport extent just set.
        FixIsotropic(m, dc.device);
        return TRUE;
    });
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

namespace platform::gdi {

// `origin` is the surface pixel of the window's client corner, and `visible`, when given, limits
// drawing to a rectangle in surface pixels. Returns 0 when the screen surface can't be made.
HDC NewScreenDc(HWND window, POINT origin, const RECT* visible) {
    GDI_LOCK;
    EnsureInit();
    ObjectPtr surface = ScreenSurface();
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto dc = std::make_shared<Dc>();
    dc->screen = true;
    dc->device = ScreenDevice();
    dc->ownSurface = surface;
    dc->window = window;
    dc->origin = origin;
    if (visible) {
        dc->hasVisible = true;
        dc->visible =
            Region::FromRect(visible->left, visible->top, visible->right, visible->bottom);
    }
    InitState(dc->st);
    // Logical (0, 0) then falls on the client corner. It has to follow InitState, which resets the
    // mapping.
    dc->st.map.vpOrg = origin;
    return AddDc(dc);
}

// Refuses DCs not made by NewScreenDc; those go through DeleteDC.
int ReleaseScreenDc(HWND window, HDC hdc) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc || !dc->screen) return 0;
    // A window's DC goes back through that window only; the whole screen's through any.
    if (dc->window && dc->window != window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only this DC goes; the screen surface stays alive through the reference in the globals.
    RemoveDc(hdc);
    return 1;
}

} // namespace platform::gdi

// A null handle means compatible with the screen. Otherwise the reference DC's device data is
// copied, so the fixed mapping modes of the new DC use the same dpi.
HDC CreateCompatibleDC(HDC hdc) {
    GDI_LOCK;
    EnsureInit();
    DeviceInfo device = ScreenDevice();
    if (hdc) {
        Dc* ref = GetDcPtr(hdc);
        if (!ref) return 0;
        device = ref->device;
    }
    auto dc = std::make_shared<Dc>();
    dc->memory = true;
    dc->device = device;
    InitState(dc->st);
    // The new DC starts with the shared default bitmap selected, until the caller selects another.
    dc->st.bitmap = G().defaultBitmap;
    dc->st.bitmapObj = GetObjShared(dc->st.bitmap);
    return AddDc(dc);
}

BOOL DeleteDC(HDC hdc) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    // The mark is cleared only if it names this DC, so a bitmap marked for another DC is left
    // alone. Without this the bitmap would still name a deleted DC.
    if (dc->st.bitmapObj && dc->st.bitmapObj->bitmap && dc->st.bitmapObj->bitmap->selectedIn == hdc)
        dc->st.bitmapObj->bitmap->selectedIn = 0;
    // Only a DC from CreateDeviceDC owns a bitmap handle of its own, which must leave the object
    // table with it. A screen DC also has ownSurface set, but that surface is shared and must
    // stay.
    if (dc->ownSurface && !dc->screen && dc->st.bitmap) {
        dc->ownSurface->bitmap->selectedIn = 0;
        G().objects.Remove(dc->st.bitmap);
    }
    RemoveDc(hdc);
    return TRUE;
}

// Pushes a copy of the state and returns its level, counted from 1, so 0 can mean failure.
int SaveDC(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) {
        MetaRecord(dc, META_SAVEDC, {});
        dc.saved.push_back(dc.st);
        return int(dc.saved.size());
    });
}

// Goes back to a saved level and drops it together with those above it: with three levels saved,
// restoring 2 leaves only level 1.
BOOL RestoreDC(HDC hdc, int level) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    MetaRecord(*dc, META_RESTOREDC, {W(level)});
    int n = int(dc->saved.size());
    // Negative levels count back from the newest: with three saved, -1 becomes 3 and -3 becomes 1.
    if (level < 0) level = n + 1 + level;
    if (level < 1 || level > n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Taken out before the resize, which destroys this entry.
    DcState next = std::move(dc->saved[size_t(level - 1)]);
    dc->saved.resize(size_t(level - 1));
    // The restored state may hold another bitmap than the current one, so the selectedIn marks
    // have to move with it. Stock bitmaps carry no such mark here.
    if (dc->memory && next.bitmapObj != dc->st.bitmapObj) {
        if (dc->st.bitmapObj && !dc->st.bitmapObj->stock) dc->st.bitmapObj->bitmap->selectedIn = 0;
        if (next.bitmapObj && !next.bitmapObj->stock) next.bitmapObj->bitmap->selectedIn = hdc;
    }
    dc->st = std::move(next);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    return WithDc(hdc, 0, [index](Dc& dc) {
        const DeviceInfo& d = dc.device;
        bool printer = d.technology == DT_RASPRINTER;
        switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return d.technology;
        case HORZSIZE:
            return d.HorzSizeMm();
        case VERTSIZE:
            return d.VertSizeMm();
        case HORZRES:
            return d.horzRes;
        case VERTRES:
            return d.vertRes;
        case BITSPIXEL:
            return d.bitsPixel;
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1; // more than 256 colours
        case NUMFONTS:
            return 0;
        case ASPECTX:
        case ASPECTY:
            // Pixels count as square: 36 by 36 has a diagonal of about 50.9, reported as 51 by
            // ASPECTXY.
            return 36;
        case ASPECTXY:
            return 51;
        case LOGPIXELSX:
            return d.dpiX;
        case LOGPIXELSY:
            return d.dpiY;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_FLOODFILL | RC_STRETCHDIB | (printer ? RC_BANDING : 0);
        case CURVECAPS:
        case LINECAPS:
        case POLYGONALCAPS:
            return 0xFF;
        case TEXTCAPS:
            return 0x7FFF;
        case CLIPCAPS:
            return 1;
        case PHYSICALWIDTH:
            // Paper size and margins have meaning for a printer only; other devices report 0.
            return printer ? d.physWidth : 0;
        case PHYSICALHEIGHT:
            return printer ? d.physHeight : 0;
        case PHYSICALOFFSETX:
            return printer ? d.physOffsetX : 0;
        case PHYSICALOFFSETY:
            return printer ? d.physOffsetY : 0;
        default:
            return 0;
        }
    });
}

// Sets the extents that belong to the mode and leaves both origins as they are. Returns the
// previous mode, or 0 on failure, which no valid mode equals.
int SetMapMode(HDC hdc, int mode) {
    return WithDc(hdc, 0, [mode](Dc& dc) {
        MetaRecord(dc, META_SETMAPMODE, {W(mode)});
        if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Mapping& m = dc.st.map;
        int old = m.mode;
        m.mode = mode;
        switch (mode) {
        case MM_TEXT:
            m.wndExt = {1, 1};
            m.vpExt = {1, 1};
            break;
        case MM_LOMETRIC:
            FixedExtents(m, dc.device, 254);
            break;
        case MM_HIMETRIC:
            FixedExtents(m, dc.device, 2540);
            break;
        case MM_LOENGLISH:
            FixedExtents(m, dc.device, 100);
            break;
        case MM_HIENGLISH:
            FixedExtents(m, dc.device, 1000);
            break;
        case MM_TWIPS:
            FixedExtents(m, dc.device, 1440);
            break;
        case MM_ISOTROPIC:
            // Starts from the MM_LOMETRIC extents, so the mapping is usable before the caller sets
            // extents of its own.
            FixedExtents(m, dc.device, 254);
            FixIsotropic(m, dc.device);
            break;
        default:
            break; // MM_ANISOTROPIC keeps the extents it finds
        }
        return old;
    });
}

int GetMapMode(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) { return dc.st.map.mode; });
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        MetaRecord(dc, META_SETWINDOWORG, {W(y), W(x)});
        if (old) *old = dc.st.map.wndOrg;
        dc.st.map.wndOrg = {x, y};
        return TRUE;
    });
}

BOOL GetWindowOrgEx(HDC hdc, POINT* org) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (org) *org = dc.st.map.wndOrg;
        return org ? TRUE : FALSE;
    });
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    return SetMappingExtent(hdc, META_SETWINDOWEXT, &Mapping::wndExt, x, y, old);
}

BOOL GetWindowExtEx(HDC hdc, SIZE* ext) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (ext) *ext = dc.st.map.wndExt;
        return ext ? TRUE : FALSE;
    });
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        MetaRecord(dc, META_SETVIEWPORTORG, {W(y), W(x)});
        // The stored origin is a surface pixel, while callers see client coordinates, so the old
        // value is translated out and the new one in.
        if (old) *old = ToCaller(dc, dc.st.map.vpOrg);
        dc.st.map.vpOrg = FromCaller(dc, {x, y});
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC hdc, POINT* org) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (org) *org = ToCaller(dc, dc.st.map.vpOrg);
        return org ? TRUE : FALSE;
    });
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
    return SetMappingExtent(hdc, META_SETVIEWPORTEXT, &Mapping::vpExt, x, y, old);
}

BOOL GetViewportExtEx(HDC hdc, SIZE* ext) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (ext) *ext = dc.st.map.vpExt;
        return ext ? TRUE : FALSE;
    });
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        MetaRecord(dc, META_OFFSETVIEWPORTORG, {W(dy), W(dx)});
        if (old) *old = ToCaller(dc, dc.st.map.vpOrg);
        // A distance is the same in client and surface coordinates, so nothing is translated here.
        dc.st.map.vpOrg.x += dx;
        dc.st.map.vpOrg.y += dy;
        return TRUE;
    });
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        MetaRecord(dc, META_OFFSETWINDOWORG, {W(dy), W(dx)});
        if (old) *old = dc.st.map.wndOrg;
        dc.st.map.wndOrg.x += dx;
        dc.st.map.wndOrg.y += dy;
        return TRUE;
    });
}

// Converts in place. A null array is accepted only with a count of 0.
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (count < 0 || (count > 0 && !points)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        for (int i = 0; i < count; ++i) {
            // The mapping works in surface pixels, so the client origin is added first; LPtoDP
            // takes it off last.
            POINT d = FromCaller(dc, points[i]);
            points[i] = {MapXDpToLp(dc.st.map, d.x), MapYDpToLp(dc.st.map, d.y)};
        }
        return TRUE;
    });
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (count < 0 || (count > 0 && !points)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        for (int i = 0; i < count; ++i)
            points[i] = ToCaller(
                dc, {MapXLpToDp(dc.st.map, points[i].x), MapYLpToDp(dc.st.map, points[i].y)});
        return TRUE;
    });
}

int SetROP2(HDC hdc, int rop2) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        MetaRecord(dc, META_SETROP2, {W(rop2)});
        // Valid codes start at 1, so the 0 returned on failure can't be mistaken for a previous
        // mode.
        if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int old = dc.st.rop2;
        dc.st.rop2 = rop2;
        return old;
    });
}

int GetROP2(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) { return dc.st.rop2; });
}

int SetBkMode(HDC hdc, int mode) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        MetaRecord(dc, META_SETBKMODE, {W(mode)});
        if (mode != TRANSPARENT && mode != OPAQUE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int old = dc.st.bkMode;
        dc.st.bkMode = mode;
        return old;
    });
}

int GetBkMode(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) { return dc.st.bkMode; });
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return WithDc(hdc, CLR_INVALID, [&](Dc& dc) {
        // A colour takes two 16-bit words, low word first: 0x123456 is recorded as 0x3456 and
        // 0x0012.
        MetaRecord(dc, META_SETBKCOLOR, {W(color & 0xFFFF), W((color >> 16) & 0xFF)});
        COLORREF old = dc.st.bkColor;
        // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
        // result.
        dc.st.bkColor = color & 0xFFFFFF;
        return old;
    });
}

COLORREF GetBkColor(HDC hdc) {
    return WithDc(hdc, CLR_INVALID, [](Dc& dc) { return dc.st.bkColor; });
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return WithDc(hdc, CLR_INVALID, [&](Dc& dc) {
        MetaRecord(dc, META_SETTEXTCOLOR, {W(color & 0xFFFF), W((color >> 16) & 0xFF)});
        COLORREF old = dc.st.textColor;
        dc.st.textColor = color & 0xFFFFFF;
        return old;
    });
}

COLORREF GetTextColor(HDC hdc) {
    return WithDc(hdc, CLR_INVALID, [](Dc& dc) { return dc.st.textColor; });
}

int SetPolyFillMode(HDC hdc, int mode) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        MetaRecord(dc, META_SETPOLYFILLMODE, {W(mode)});
        if (mode != ALTERNATE && mode != WINDING) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int old = dc.st.polyFillMode;
        dc.st.polyFillMode = mode;
        return old;
    });
}

int GetPolyFillMode(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) { return dc.st.polyFillMode; });
}

int SetStretchBltMode(HDC hdc, int mode) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        MetaRecord(dc, META_SETSTRETCHBLTMODE, {W(mode)});
        if (mode < BLACKONWHITE || mode > HALFTONE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int old = dc.st.stretchMode;
        dc.st.stretchMode = mode;
        return old;
    });
}

int GetStretchBltMode(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) { return dc.st.stretchMode; });
}

UINT SetTextAlign(HDC hdc, UINT align) {
    // The cast makes WithDc return UINT, matching the lambda. Flags are stored unchecked, so
    // failure here means an unknown handle.
    return WithDc(hdc, UINT(GDI_ERROR), [&](Dc& dc) {
        MetaRecord(dc, META_SETTEXTALIGN, {W(align)});
        UINT old = dc.st.textAlign;
        dc.st.textAlign = align;
        return old;
    });
}

UINT GetTextAlign(HDC hdc) {
    return WithDc(hdc, UINT(GDI_ERROR), [](Dc& dc) { return dc.st.textAlign; });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (old) *old = dc.st.brushOrg;
        dc.st.brushOrg = {x, y};
        return TRUE;
    });
}

int SetArcDirection(HDC hdc, int direction) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int old = dc.st.arcDirection;
        dc.st.arcDirection = direction;
        return old;
    });
}

int GetArcDirection(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) { return dc.st.arcDirection; });
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (pos) *pos = dc.st.curPos;
        return pos ? TRUE : FALSE;
    });
}

// A null region removes the clip, since RGN_COPY is the one mode that accepts null.
int SelectClipRgn(HDC hdc, HRGN rgn) {
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

namespace {

// What a clip combines with when none is set: the surface, or for a metafile DC (which has
// no surface) every point a record can name.
Region ClipBase(const Dc& dc) {
    if (dc.st.hasClip) return dc.st.clip;
    if (dc.meta) return Region::FromRect(-32768, -32768, 32767, 32767);
    return SurfaceRect(dc);
}

// A metafile DC keeps its clip too, so that a later combination is recorded as the region
// it makes; what it reports is that region's kind, there being no surface to clip.
int MetaClipResult(const Dc& dc) {
    return dc.st.hasClip ? dc.st.clip.Complexity() : SIMPLEREGION;
}

} // namespace

// Combines a region given in device units, not logical ones, with the clip and returns the kind of
// the resulting area.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
    return WithDc(hdc, ERROR, [&](Dc& dc) {
        if (mode < RGN_AND || mode > RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        if (!rgn) {
            if (mode != RGN_COPY) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return ERROR;
            }
            dc.st.hasClip = false;
            dc.st.clip = Region();
            if (dc.meta) {
                MetaClip(dc);
                return MetaClipResult(dc);
            }
            return ClipResult(dc);
        }
        const Region* given = RegionOf(rgn);
        if (!given) return ERROR;
        Region r = *given;
        // The offset moves a local copy from client to surface coordinates, so the caller's region
        // stays where it was.
        r.Offset(dc.origin.x, dc.origin.y);
        // RGN_COPY ignores the old clip; the other modes start from ClipBase, so a first RGN_DIFF
        // cuts out of the whole visible surface.
        dc.st.clip = mode == RGN_COPY ? r : Region::Combine(ClipBase(dc), r, mode);
        dc.st.hasClip = true;
        if (dc.meta) {
            MetaClip(dc);
            return MetaClipResult(dc);
        }
        return ClipResult(dc);
    });
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return WithDc(hdc, ERROR, [&](Dc& dc) {
        // The mapping already leads to surface pixels, so the DC's origin must not be added again,
        // unlike in ExtSelectClipRgn.
        RECT d = RectToDevice(dc.st.map, {left, top, right, bottom});
        dc.st.clip = ClipBase(dc).Intersect(Region::FromRect(d.left, d.top, d.right, d.bottom));
        dc.st.hasClip = true;
        if (dc.meta) {
            // The record keeps the logical coordinates, so that playback maps them through the
            // target's own mapping.
            MetaRecord(dc, META_INTERSECTCLIPRECT, {W(bottom), W(right), W(top), W(left)});
            return MetaClipResult(dc);
        }
        return ClipResult(dc);
    });
}

// Works like IntersectClipRect but cuts the rectangle out; with no clip set, what remains is the
// rest of the base area.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return WithDc(hdc, ERROR, [&](Dc& dc) {
        RECT d = RectToDevice(dc.st.map, {left, top, right, bottom});
        dc.st.clip = ClipBase(dc).Subtract(Region::FromRect(d.left, d.top, d.right, d.bottom));
        dc.st.hasClip = true;
        if (dc.meta) {
            MetaRecord(dc, META_EXCLUDECLIPRECT, {W(bottom), W(right), W(top), W(left)});
            return MetaClipResult(dc);
        }
        return ClipResult(dc);
    });
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    return WithDc(hdc, ERROR, [&](Dc& dc) {
        if (dc.st.hasClip) {
            const Mapping& m = dc.st.map;
            // A distance is scaled by the extents alone, without the origins: with 96 over 1440, a
            // dx of 720 moves the clip 48 pixels.
            int ddx = int(RoundDiv(int64_t(dx) * m.vpExt.cx, m.wndExt.cx));
            int ddy = int(RoundDiv(int64_t(dy) * m.vpExt.cy, m.wndExt.cy));
            dc.st.clip.Offset(ddx, ddy);
        }
        return ClipResult(dc);
    });
}

// Reports the bounds of the drawable area in logical units, so the surface edge and the window's
// visible part count as well as the clip.
int GetClipBox(HDC hdc, RECT* box) {
    return WithDc(hdc, ERROR, [&](Dc& dc) {
        if (!box) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        Region area = DrawableArea(dc);
        RECT d = area.Box();
        if (area.Empty()) {
            *box = {0, 0, 0, 0};
            return NULLREGION;
        }
        const Mapping& m = dc.st.map;
        // A flipped axis swaps the edges when mapped back, so they are sorted again below.
        LONG x0 = MapXDpToLp(m, d.left), x1 = MapXDpToLp(m, d.right);
        LONG y0 = MapYDpToLp(m, d.top), y1 = MapYDpToLp(m, d.bottom);
        *box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        return area.Complexity();
    });
}

// Copies only the clip the caller set, not the visible part. Returns 1 when there is one, 0 with
// `rgn` left untouched when there is none, and -1 on failure.
int GetClipRgn(HDC hdc, HRGN rgn) {
    return WithDc(hdc, -1, [&](Dc& dc) {
        GdiObject* o = GetObj(rgn, OBJ_REGION);
        if (!o) return -1;
        if (!dc.st.hasClip) return 0;
        o->region = dc.st.clip;
        // Undoes the shift made in ExtSelectClipRgn, so a region set and read back has the same
        // coordinates.
        o->region.Offset(-dc.origin.x, -dc.origin.y);
        return 1;
    });
}

BOOL PtVisible(HDC hdc, int x, int y) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        return DrawableArea(dc).Contains(MapXLpToDp(dc.st.map, x), MapYLpToDp(dc.st.map, y))
                   ? TRUE
                   : FALSE;
    });
}

// True if some part of the rectangle is drawable; it need not lie wholly inside.
BOOL RectVisible(HDC hdc, const RECT* rect) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (!rect) return FALSE;
        RECT d = RectToDevice(dc.st.map, *rect);
        return DrawableArea(dc).IntersectsRect(d.left, d.top, d.right, d.bottom) ? TRUE : FALSE;
    });
}

namespace platform {

void SetScreenSize(int width, int height) {
    GDI_LOCK;
    if (width <= 0 || height <= 0) return;
    G().screenWidth = width;
    G().screenHeight = height;
    // Dropped rather than resized: the next NewScreenDc makes one of the new size, while open
    // screen DCs keep drawing on the old surface they hold.
    G().screenSurface.reset();
}

int ScreenWidth() {
    GDI_LOCK;
    return G().screenWidth;
}

int ScreenHeight() {
    GDI_LOCK;
    return G().screenHeight;
}

void SetGdiAntiAlias(bool on) {
    GDI_LOCK;
    G().antiAlias = on;
}

bool GdiAntiAlias() {
    GDI_LOCK;
    return G().antiAlias;
}

// Makes a DC with a 24-bit surface of its own, sized and scaled by the description. The caller
// ends it with DeleteDC, which also frees the bitmap handle.
HDC CreateDeviceDC(const DeviceDesc& desc) {
    GDI_LOCK;
    EnsureInit();
    // The dpi values become viewport extents in the fixed mapping modes and so must not be 0.
    if (desc.width <= 0 || desc.height <= 0 || desc.dpiX <= 0 || desc.dpiY <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto s = Surface::Make(desc.width, desc.height, 24, false);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    s->dib = true; // its pixels are readable through GetObject
    // All bytes 0xFF make every pixel white, like blank paper. The product is taken in size_t so
    // that a large surface doesn't overflow int.
    std::memset(s->bits, 0xFF, size_t(s->stride) * size_t(s->height));
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_BITMAP;
    o->bitmap = s;
    HBITMAP hb = G().objects.Add(o);
    if (!hb) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto dc = std::make_shared<Dc>();
    dc->device.technology = desc.technology;
    dc->device.dpiX = desc.dpiX;
    dc->device.dpiY = desc.dpiY;
    dc->device.horzRes = desc.width;
    dc->device.vertRes = desc.height;
    dc->device.physWidth = desc.physWidth;
    dc->device.physHeight = desc.physHeight;
    dc->device.physOffsetX = desc.physOffsetX;
    dc->device.physOffsetY = desc.physOffsetY;
    // Together with `screen` left false, this tells DeleteDC that the bitmap handle belongs to the
    // DC.
    dc->ownSurface = o;
    InitState(dc->st);
    dc->st.bitmap = hb;
    dc->st.bitmapObj = o;
    HDC h = AddDc(dc);
    if (!h) {
        // The handle was added to the table before the DC existed, so it has to be taken out by
        // hand; the shared pointers free the rest.
        G().objects.Remove(hb);
        return 0;
    }
    // Set last because the mark needs the DC's handle, which exists only once AddDc has succeeded.
    s->selectedIn = h;
    return h;
}

} // namespace platform
