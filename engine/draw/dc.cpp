/*
 * Sets up GDI mappings from a world rectangle to a device rectangle, clips to shapes, turns device
 * points back into world points, and adds small helpers for settings, triangles, range checks and
 * modules. DC0 does the mapping: DC_SetupDraw2D picks its margins, and WD3 repeats that same setup
 * on a window so that LP1 can read a client point in world units. The mapping functions leave the
 * DC changed, so a caller that needs the old state saves and restores it. DC1 borrows another DC
 * for measuring when the given one reports no physical size.
 */
#include "engine/draw/dc.h"

#include "engine/base/questions.h"
#include "engine/base/hooks.h"
#include "engine/base/msg.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace orvex {
namespace {
PrinterDcProvider g_printerDc = nullptr;
} // namespace

// DC1 deletes the DC it gets from the provider, so the provider must hand over a new one at each
// call.
void SetPrinterDcProvider(PrinterDcProvider provider) {
    g_printerDc = provider;
}

} // namespace orvex

namespace {

// World sizes are 32-bit; their sums and differences are taken in 64 bits and kept in range.
int Clamp32(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Mapping and clipping

void DC0(HDC dc, int mapMode, int bkMode, int rop2, const RECT2D* world, const RECT* device, int a,
         int b) {
    if (!world || !device) return;
    SetMapMode(dc, mapMode);
    SetBkMode(dc, bkMode);
    SetROP2(dc, rop2);
    // The window extent comes first: an isotropic mapping fits the viewport to it.
    SetWindowOrgEx(dc, Clamp32((int64_t(world->xmin) + world->xmax) / 2),
                   Clamp32((int64_t(world->ymin) + world->ymax) / 2), nullptr);
    SetWindowExtEx(dc, Clamp32(int64_t(world->xmax) - world->xmin + 1),
                   Clamp32(int64_t(world->ymax) - world->ymin + 1), nullptr);
    SetViewportOrgEx(dc, Clamp32((int64_t(device->left) + device->right) / 2),
                     Clamp32((int64_t(device->top) + device->bottom) / 2), nullptr);
    // The height is taken as top minus bottom, so it is negative and world y runs up. For a device
    // of 400 by 300 at the origin with a and b of 4, the extents are 396 and -296.
    SetViewportExtEx(dc, Clamp32(int64_t(device->right) - device->left - a),
                     Clamp32(int64_t(device->top) - device->bottom + b), nullptr);
}

void DC_SetupDraw2D(HDC dc, const RECT2D* world, const RECT* device, int textMargins) {
    int a = 4, b = 4;
    if (textMargins) {
        TEXTMETRICA tm{};
        // Margins grow with the font selected in the DC: an average width of 7 and a height of 16
        // give 28 and 32. Without metrics they stay at 4.
        if (GetTextMetricsA(dc, &tm)) {
            a = 4 * tm.tmAveCharWidth;
            b = 2 * tm.tmHeight;
        }
    }
    DC0(dc, MM_ISOTROPIC, OPAQUE, R2_COPYPEN, world, device, a, b);
}

void DC_SetupDraw2DClipped(HDC dc, int mapMode, const RECT2D* world, const RECT* device, short a,
                           short b) {
    if (!world || !device) return;
    SetMapMode(dc, mapMode);
    SetBkMode(dc, TRANSPARENT);
    SetROP2(dc, R2_COPYPEN);
    SetWindowOrgEx(dc, Clamp32((int64_t(world->xmin) + world->xmax) / 2),
                   Clamp32((int64_t(world->ymin) + world->ymax) / 2), nullptr);
    SetWindowExtEx(dc, Clamp32((int64_t(world->xmax) - world->xmin) / 2),
                   Clamp32((int64_t(world->ymax) - world->ymin) / 2), nullptr);
    SetViewportOrgEx(dc, Clamp32((int64_t(device->left) + device->right) / 2),
                     Clamp32((int64_t(device->top) + device->bottom) / 2), nullptr);
    SetViewportExtEx(dc, Clamp32((int64_t(device->right) - device->left - a) / 2),
                     Clamp32((int64_t(device->top) - device->bottom + b) / 2), nullptr);
    // This must follow the mapping, since clip rectangles are given in logical units. With y
    // running up the top corner has the larger y, hence the sorting.
    POINT corners[2] = {{device->left, device->top}, {device->right, device->bottom}};
    DPtoLP(dc, corners, 2);
    IntersectClipRect(dc, std::min(corners[0].x, corners[1].x),
                      std::min(corners[0].y, corners[1].y), std::max(corners[0].x, corners[1].x),
                      std::max(corners[0].y, corners[1].y));
}

int DC_ClipToPolygon(HDC dc, const POINT2D* points, int n) {
    if (!points || n < 3) return 0;
    POINT* device = new (std::nothrow) POINT[size_t(n)];
    if (!device) return 0;
    POINT2D::Tab_ToPoints(points, n, device);
    int done = 0;
    if (LPtoDP(dc, device, n)) {
        HRGN rgn = CreatePolygonRgn(device, n, ALTERNATE);
        if (rgn) {
            // The DC keeps a copy of the region, so this one is deleted at once. An empty
            // intersection is not an error and still returns 1.
            done = ExtSelectClipRgn(dc, rgn, RGN_AND) != ERROR;
            DeleteObject(rgn);
        }
    }
    delete[] device;
    return done;
}

void DC_ClipToRect(HDC dc, const RECT* rect) {
    SelectClipRgn(dc, 0);
    if (rect) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
}

void LP1(POINT2D* out, const POINT* device, HDC dc) {
    if (!out || !device) return;
    POINT p = *device;
    // A tenth of the window first: points far outside the 16-bit range come back in tens.
    int saved = SaveDC(dc);
    POINT org{};
    SIZE ext{};
    GetWindowOrgEx(dc, &org);
    GetWindowExtEx(dc, &ext);
    SetWindowOrgEx(dc, org.x / 10, org.y / 10, nullptr);
    // An extent below 10 would divide to 0, so it becomes 1 or -1, which keeps the direction of
    // the axis.
    SetWindowExtEx(dc, ext.cx / 10 ? ext.cx / 10 : (ext.cx < 0 ? -1 : 1),
                   ext.cy / 10 ? ext.cy / 10 : (ext.cy < 0 ? -1 : 1), nullptr);
    DPtoLP(dc, &p, 1);
    if (saved) RestoreDC(dc, saved);
    // 3275 tens is 32750, the last step inside the 16-bit range. A result of 5000 is returned as
    // 50000; anything nearer is converted again in full units for an exact answer.
    if (p.x < -3275 || p.x > 3275 || p.y < -3275 || p.y > 3275) {
        out->x = Clamp32(int64_t(p.x) * 10);
        out->y = Clamp32(int64_t(p.y) * 10);
        return;
    }
    p = *device;
    DPtoLP(dc, &p, 1);
    out->x = p.x;
    out->y = p.y;
}

void WD3(HWND window, const RECT2D* world, const POINT* client, POINT2D* out) {
    if (!out) return;
    out->x = out->y = 0;
    RECT rc;
    if (!GetClientRect(window, &rc)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    DC_SetupDraw2D(dc, world, &rc, 1);
    LP1(out, client, dc);
    ReleaseDC(window, dc);
}

// Gives the number of the DC's logical units in one millimetre, at least 1. 1920 pixels over 508
// mm is 3.78, rounded to 4 pixels, and those are then measured in the DC's own mapping.
int DC1(HDC dc) {
    int size = GetDeviceCaps(dc, HORZSIZE), res = GetDeviceCaps(dc, HORZRES);
    if (size <= 0) {
        HDC other = orvex::g_printerDc ? orvex::g_printerDc() : 0;
        bool printer = other != 0;
        if (!other) other = GetDC(0);
        if (!other) return 1;
        size = GetDeviceCaps(other, HORZSIZE);
        res = GetDeviceCaps(other, HORZRES);
        if (printer)
            DeleteDC(other);
        else
            ReleaseDC(0, other);
        if (size <= 0) return 1;
    }
    int pixels = int(std::floor(double(res) / size + 0.5));
    POINT p[2] = {{0, 0}, {pixels, 0}};
    if (!DPtoLP(dc, p, 2)) return std::max(pixels, 1);
    int units = std::abs(p[1].x - p[0].x);
    return std::max(units, 1);
}

void DC_FillRectWithColor(HDC dc, const RECT* rect, COLORREF color) {
    if (!rect) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

void RC0(const RECT* rect, int penStyle, int width, COLORREF color, HDC dc) {
    if (!rect) return;
    HPEN pen = CreatePen(penStyle, width, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, rect->left, rect->bottom, nullptr);
    LineTo(dc, rect->left, rect->top);
    LineTo(dc, rect->right, rect->top);
    LineTo(dc, rect->right, rect->bottom);
    LineTo(dc, rect->left, rect->bottom);
    if (old) SelectObject(dc, old);
    DeleteObject(pen);
}

void RC1(int32_t* out, const char* file, const char* section, const char* key) {
    if (!out) return;
    char text[256];
    GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
    char field[64];
    // The first field must be read first, as it stands in for later ones that are missing: a text
    // of just 12 gives 12 four times, and a missing key gives four zeros.
    for (int i = 0; i < 4; ++i) {
        if (ST4(text, field, sizeof field, ',', i) && field[0])
            out[i] = int32_t(std::atol(field));
        else
            out[i] = i == 0 ? 0 : out[0];
    }
}

int RC2(const int32_t* values, const char* file, const char* section, const char* key) {
    if (!values) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", values[0], values[1], values[2], values[3]);
    return WritePrivateProfileStringA(section, key, text, file) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Small helpers

double TG0(int a, int b, int c) {
    // The angle between sides a and b, opposite c: 3, 4 and 5 give a cosine of 0 and so pi / 2. A
    // zero side would divide by zero and is answered with 0.
    if (a == 0 || b == 0) return 0.0;
    double da = a, db = b, dc = c;
    double cosine = (da * da + db * db - dc * dc) / (2.0 * da * db);
    // Sides that make no triangle still give an angle, never NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

int TG1(int a, int b, double angle) {
    double da = a, db = b;
    double sq = da * da + db * db - 2.0 * da * db * std::cos(angle);
    // Rounding may push the square slightly below zero when the terms nearly cancel. With NaN the
    // comparison in std::max fails and NaN passes on to the test below.
    double v = std::floor(std::sqrt(std::max(sq, 0.0)) + 0.5);
    if (std::isnan(v)) return 0; // an infinite angle: no side to give
    return int(std::min(v, 2147483647.0));
}

void POINT2D::Tab_RotateAround(const POINT2D* src, int n, POINT2D* dst, int cx, int cy,
                               double angle) {
    static double cachedAngle = 0.0, cachedCos = 1.0, cachedSin = 0.0;
    if (!src || !dst || n <= 0) return;
    if (angle != cachedAngle) {
        cachedAngle = angle;
        cachedCos = std::cos(angle);
        cachedSin = std::sin(angle);
    }
    for (int i = 0; i < n; ++i) {
        // Both offsets are read before dst is written, so turning an array onto itself works.
        double dx = double(src[i].x) - cx, dy = double(src[i].y) - cy;
        dst[i].x =
            Clamp32(int64_t(cx) + orvex::RoundFiniteToInt32(cachedCos * dx - cachedSin * dy));
        dst[i].y =
            Clamp32(int64_t(cy) + orvex::RoundFiniteToInt32(cachedSin * dx + cachedCos * dy));
    }
}

int DB1(const double* value, double min, double max, char* message) {
    // Both bounds are allowed values; NaN fails the comparisons and is refused like a null.
    if (value && *value >= min && *value <= max) return 1;
    if (message) {
        char text[kDb1MessageMax];
        orvex::LoadResourceString(0, 213, text, sizeof text);
        char lo[kDb0TextMax], hi[kDb0TextMax];
        DB0(min, lo, 8);
        DB0(max, hi, 8);
        std::string all = std::string(text) + "\n( " + lo + " -> " + hi + " )";
        size_t n = std::min(all.size(), size_t(kDb1MessageMax - 1));
        std::memcpy(message, all.data(), n);
        message[n] = 0;
    }
    return 0;
}

int ML1(const char* module) {
    if (!module || !*module) return 0;
    // The loader has no look-up by name: a second load of a loaded file gives its handle
    // without a new entry, which tells whether it was loaded.
    size_t before = platform::LoadedModules();
    HMODULE h = LoadLibraryA(module);
    if (!h) return 0;
    bool wasLoaded = platform::LoadedModules() == before;
    FreeLibrary(h);
    if (!wasLoaded) return 0;
    // The first release undid the load made here; this second one gives up a reference that was
    // there before, so 1 means the module was loaded and has been released once.
    FreeLibrary(h);
    return 1;
}

HMODULE ML2(const char* path) {
    UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryA(path);
    SetErrorMode(old);
    return h;
}

int AMA1(int* decision, int a, int b) {
    // Only 2 means undecided. Once 0 or 1 is stored, or when a and b are equal or either is -1, a
    // comes back unchanged and no question is asked.
    if (!decision || *decision != 2 || a == b || a == -1 || b == -1) return a;
    // With questions off the answer is no, and it is stored so that later calls with this decision
    // take the early return.
    if (!orvex::QuestionsEnabled()) {
        *decision = 1;
        return IDNO;
    }
    int answer = MSG_YesNo(0, 215, nullptr, 378, nullptr);
    *decision = answer == IDYES ? 0 : 1;
    return answer;
}
