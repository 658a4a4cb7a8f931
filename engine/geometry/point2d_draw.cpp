// Drawing of plane point tables, point marks and segment lists on a device context. The
// routines draw with the DC's current pen and brush unless they say otherwise; the marks of a
// path draw in device pixels whatever the DC's mapping, inverting what lies under them so
// that drawing them twice erases them.

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"

#include <cmath>
#include <cstring>

namespace {

// A table of device points on the global heap: out of memory, a drawing is simply left out,
// as everywhere else in the engine.
class DevicePoints {
  public:
    explicit DevicePoints(int n) {
        if (n <= 0) return;
        block_ = GlobalAlloc(GMEM_FIXED, SIZE_T(n) * sizeof(POINT));
        if (block_) pts_ = static_cast<POINT*>(GlobalLock(block_));
    }
    ~DevicePoints() {
        if (!block_) return;
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    DevicePoints(const DevicePoints&) = delete;
    DevicePoints& operator=(const DevicePoints&) = delete;

    explicit operator bool() const { return pts_ != nullptr; }
    POINT* get() const { return pts_; }
    POINT& operator[](int i) const { return pts_[i]; }

  private:
    HGLOBAL block_ = 0;
    POINT* pts_ = nullptr;
};

void CopyToDevicePoints(const POINT2D* src, int n, POINT* dst) {
    for (int i = 0; i < n; ++i)
        dst[i] = POINT{src[i].x, src[i].y};
}

// Mode 0 a filled polygon (a polyline under three points), mode 1 a polyline.
void DrawTable(const POINT* pts, int n, int mode, HDC dc) {
    if (mode == 0 && n >= 3)
        Polygon(dc, pts, n);
    else
        Polyline(dc, pts, n);
}

bool IsDrawMode(int mode) {
    return mode == 0 || mode == 1;
}

// Device pixels from here on: the marks keep their pixel sizes at every zoom.
void ResetMapping(HDC dc) {
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

// Property bits of a path point (low byte of its word).
constexpr uint32_t kArcPoint = 2;
constexpr uint32_t kExpanded = 4;
constexpr uint32_t kTangent = 8;

// Low-byte flags of the marks.
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kBlue = 4;
constexpr int kHandles = 8;
constexpr int kDoubledHandles = 0x10;
// High-byte flags.
constexpr int kSegments = 1;
constexpr int kBarbs = 2;
constexpr int kFirstHandle = 4;
constexpr int kWholePath = 8;

// The square handles invert under the pattern: destination XNOR pattern.
constexpr DWORD kHandleRop = 0x00A50065;

// The axes of one drawn segment in device pixels: x along it from its start, y a quarter turn
// clockwise on the screen (device y runs down). Taken from the device points themselves, so
// that the marks follow the path under any mapping, mirrored or stretched.
struct SegmentAxes {
    double sx, sy; // start
    double ux, uy; // unit direction
    POINT At(double u, double v) const {
        return POINT{geom::Round(sx + u * ux - v * uy), geom::Round(sy + u * uy + v * ux)};
    }
};

// Distance t along the axes where the segment comes to (larger root) or leaves (smaller root)
// the circle of radius r about c; false when the line misses the circle.
bool CircleCrossing(const SegmentAxes& a, const POINT& c, double r, bool larger, double* t) {
    const double wx = a.sx - c.x, wy = a.sy - c.y;
    const double b = wx * a.ux + wy * a.uy;
    const double disc = b * b - (wx * wx + wy * wy) + r * r;
    if (disc < 0.0) return false;
    const double root = std::sqrt(disc);
    *t = larger ? -b + root : -b - root;
    return true;
}

double Distance(double ax, double ay, const POINT& b) {
    return std::hypot(ax - b.x, ay - b.y);
}

class MarkPainter {
  public:
    MarkPainter(HDC dc, COLORREF colour)
        : dc_(dc), colour_(colour), pen_(CreatePen(PS_SOLID, 3, colour)),
          brush_(CreateSolidBrush(colour)) {
        SelectObject(dc_, pen_);
        SelectObject(dc_, brush_);
    }
    // The DC is restored by the caller before the objects go.
    void Release() {
        DeleteObject(pen_);
        DeleteObject(brush_);
    }

    // One handle; grow makes it that many pixels larger on each side.
    void Handle(const POINT& p, uint32_t props, int w, int r, int grow) const {
        const int32_t x0 = geom::Add(p.x, -int64_t(r) - grow);
        const int32_t y0 = geom::Add(p.y, -int64_t(r) - grow);
        if (props & kArcPoint) {
            SelectObject(dc_, GetStockObject(NULL_PEN));
            Ellipse(dc_, x0, y0, geom::Add(p.x, int64_t(r) + 2 + grow),
                    geom::Add(p.y, int64_t(r) + 2 + grow));
            SelectObject(dc_, pen_);
        } else if (props & kTangent) {
            const POINT2D centre{p.x, p.y};
            POINT2D_DrawDiamond(dc_, &centre, r + grow);
        } else {
            PatBlt(dc_, x0, y0, w + 2 * grow, w + 2 * grow, kHandleRop);
        }
    }

    // The barb that shows a segment's way, at distance u along its axes.
    void Barb(const SegmentAxes& a, double u) const {
        const HPEN thin = CreatePen(PS_SOLID, 2, colour_);
        SelectObject(dc_, thin);
        const POINT from = a.At(u, -2.0), to = a.At(u - 5.0, -7.0);
        MoveToEx(dc_, from.x, from.y, nullptr);
        LineTo(dc_, to.x, to.y);
        SelectObject(dc_, pen_);
        DeleteObject(thin);
    }

    void Line(const POINT& from, const POINT& to) const {
        MoveToEx(dc_, from.x, from.y, nullptr);
        LineTo(dc_, to.x, to.y);
    }

  private:
    HDC dc_;
    COLORREF colour_;
    HPEN pen_;
    HBRUSH brush_;
};

struct Segment2D {
    POINT2D start;
    POINT2D end;
};
static_assert(sizeof(Segment2D) == 16);

} // namespace

// ---------------------------------------------------------------------------------------
// Tables

void POINT2D::Tab_LPtoDP(POINT2D* pts, int n, HDC dc) {
    if (!pts || n <= 0) return;
    // Through a small buffer of POINT: a failing DC stops at the first chunk, leaving the
    // table as it was.
    constexpr int kChunk = 64;
    POINT buffer[kChunk];
    for (int first = 0; first < n; first += kChunk) {
        const int m = n - first < kChunk ? n - first : kChunk;
        CopyToDevicePoints(pts + first, m, buffer);
        if (!LPtoDP(dc, buffer, m)) return;
        Tab_FromPoint(pts + first, m, buffer);
    }
}

void POINT2D::Tab_Draw(const POINT2D* pts, int n, int mode, HDC dc) {
    if (!pts || n < 2 || !IsDrawMode(mode)) return;
    DevicePoints copy(n);
    if (!copy) return;
    CopyToDevicePoints(pts, n, copy.get());
    DrawTable(copy.get(), n, mode, dc);
}

void POINT2D::Tab_DrawRings(const POINT2D* pts, int n, int mode, HDC dc) {
    if (!pts || n < 2 || !IsDrawMode(mode)) return;
    if (!Tab_HasSeveralRings(pts, n)) {
        Tab_Draw(pts, n, mode, dc);
        return;
    }
    if (mode == 0) {
        // The holes run the other way and the path returns to the outline's first point after
        // each, so one alternate-rule fill leaves them empty; the outlines come after.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        int oldFill = SetPolyFillMode(dc, ALTERNATE);
        Tab_Draw(pts, n, 0, dc);
        if (oldFill) SetPolyFillMode(dc, oldFill);
        if (oldPen) SelectObject(dc, oldPen);
    }
    // Each ring closes on its own first point; the step back to the outline's first point
    // that follows a hole is not part of any ring.
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (i - start + 1 > 3 && pts[i].x == pts[start].x && pts[i].y == pts[start].y) {
            Tab_Draw(pts + start, i - start + 1, 1, dc);
            if (i + 1 < n && pts[i + 1].x == pts[0].x && pts[i + 1].y == pts[0].y) ++i;
            start = i + 1;
        }
    }
    if (n - start >= 2) Tab_Draw(pts + start, n - start, 1, dc);
}

void PT217(const POINT2D* pts, int n, int32_t x, int32_t y, double angle, int mode, HDC dc) {
    if (!pts || n < 2 || !IsDrawMode(mode)) return;
    DevicePoints copy(n);
    if (!copy) return;
    for (int i = 0; i < n; ++i) {
        POINT2D p;
        PT219(&pts[i], 1, &p, x, y, angle);
        copy[i] = POINT{p.x, p.y};
    }
    DrawTable(copy.get(), n, mode, dc);
}

void POINT2D::Tab_DrawMoved(const POINT2D* pts, int n, int32_t x, int32_t y, int32_t cx, int32_t cy,
                            const double* angle, int mode, HDC dc) {
    if (!pts || n < 2 || !IsDrawMode(mode)) return;
    DevicePoints copy(n);
    if (!copy) return;
    for (int i = 0; i < n; ++i) {
        POINT2D p = pts[i];
        if (angle) {
            p = POINT2D{geom::Add(p.x, -int64_t(cx)), geom::Add(p.y, -int64_t(cy))};
            PT219(&p, 1, &p, geom::Add(x, cx), geom::Add(y, cy), *angle);
        } else {
            p = POINT2D{geom::Add(p.x, x), geom::Add(p.y, y)};
        }
        copy[i] = POINT{p.x, p.y};
    }
    DrawTable(copy.get(), n, mode, dc);
}

// ---------------------------------------------------------------------------------------
// Marks

void POINT2D_DrawDiamond(HDC dc, const POINT2D* p, int r) {
    if (!p) return;
    const int64_t d = r;
    const POINT pts[5] = {
        {p->x, geom::Add(p->y, -d)}, {geom::Add(p->x, 1 - d), p->y}, {p->x, geom::Add(p->y, d)},
        {geom::Add(p->x, d), p->y},  {p->x, geom::Add(p->y, 1 - d)},
    };
    Polygon(dc, pts, 5);
}

void PT25(const POINT2D* pts, int n, HDC dc) {
    if (!pts || n < 2) return;
    DevicePoints copy(n);
    if (!copy) return;
    CopyToDevicePoints(pts, n, copy.get());
    if (!LPtoDP(dc, copy.get(), n)) return;
    const int saved = SaveDC(dc);
    if (!saved) return;
    ResetMapping(dc);
    SetROP2(dc, R2_NOTXORPEN);
    const HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    SelectObject(dc, pen);
    Polyline(dc, copy.get(), n);
    RestoreDC(dc, saved);
    DeleteObject(pen);
}

void POINT2D_DrawMark(const POINT2D* pts, int n, const uint32_t* props, HDC dc, int flags) {
    if (!pts || n < 1) return;
    DevicePoints dev(n);
    if (!dev) return;
    CopyToDevicePoints(pts, n, dev.get());
    if (!LPtoDP(dc, dev.get(), n)) return;
    const bool looped = n >= 2 && POINT2D::Tab_IsLooped(pts, n);

    const int saved = SaveDC(dc);
    if (!saved) return;
    ResetMapping(dc);
    SetROP2(dc, R2_NOTXORPEN);
    COLORREF colour = 0;
    if (flags & kRed) colour |= 0x0000FF;
    if (flags & kGreen) colour |= 0x00FF00;
    if (flags & kBlue) colour |= 0xFF0000;
    MarkPainter paint(dc, colour);
    const int high = (flags >> 8) & 0xFF;
    auto propsOf = [&](int i) -> uint32_t { return props ? props[i] & 0xFF : 0; };

    // The ends of the segments of the expanded arc being walked, drawn as one polyline.
    LIST arc;
    arc.Create(16, int(sizeof(POINT)));

    for (int i = 0; i < n; ++i) {
        if (i == 0 && looped && !(high & kFirstHandle)) continue;
        const uint32_t prop = propsOf(i);
        const int w = (i == 0 && (high & kFirstHandle)) ? 11 : (prop & kArcPoint) ? 8 : 7;
        const int r = w / 2;
        if (flags & kHandles) paint.Handle(dev[i], prop, w, r, 0);
        if ((flags & kDoubledHandles) && !(prop & kExpanded)) {
            paint.Handle(dev[i], prop, w, r, 0);
            paint.Handle(dev[i], prop, w, r, 1);
        }

        if (!(high & kSegments) || i == 0) continue;
        const POINT& s = dev[i - 1];
        const POINT& e = dev[i];
        const double dist = std::hypot(double(e.x) - s.x, double(e.y) - s.y);
        const int len = geom::Round(dist);
        SegmentAxes axes{double(s.x), double(s.y), 1.0, 0.0};
        if (dist > 0.0) {
            axes.ux = (double(e.x) - s.x) / dist;
            axes.uy = (double(e.y) - s.y) / dist;
        }

        if (!(prop & kExpanded) && !(propsOf(i - 1) & kExpanded)) {
            // A plain segment stops short of both handles; too short for that, it is left out.
            if (len <= 16) continue;
            paint.Line(axes.At(8.0, 0.0), axes.At(len - 8.0, 0.0));
            if ((high & kBarbs) && len > 20) paint.Barb(axes, len - 8.0);
            continue;
        }

        // A segment of an expanded arc: keep 8 pixels clear of the arc's first and last
        // points, the handles of the points that made the arc.
        if (dist > 0.0) {
            double t0 = 0.0, t1 = dist;
            int first = i - 1;
            while (first >= 0 && (propsOf(first) & kExpanded))
                --first;
            int last = i;
            while (last < n && (propsOf(last) & kExpanded))
                ++last;
            bool keep = true;
            if (first >= 0 && Distance(axes.sx, axes.sy, dev[first]) < 8.0)
                keep = CircleCrossing(axes, dev[first], 8.0, true, &t0);
            if (keep && last < n && Distance(e.x, e.y, dev[last]) < 8.0)
                keep = CircleCrossing(axes, dev[last], 8.0, false, &t1);
            if (keep && t0 < t1) {
                const POINT from = axes.At(t0, 0.0), to = axes.At(t1, 0.0);
                arc.AddItemUnic(&from);
                arc.AddItemUnic(&to);
            }
        }
        if (!(prop & kExpanded) && arc.count > 0) {
            // The arc ends here: draw it, with its barb at the last drawn point.
            if (arc.count >= 2) Polyline(dc, static_cast<const POINT*>(arc.UseItems()), arc.count);
            POINT end;
            arc.GetItem(&end, arc.count - 1, 0);
            SegmentAxes at = axes;
            at.sx = end.x;
            at.sy = end.y;
            paint.Barb(at, 0.0);
            arc.Clear();
        }
    }
    // A path that ends inside an arc still shows the part walked.
    if (arc.count >= 2) Polyline(dc, static_cast<const POINT*>(arc.UseItems()), arc.count);
    arc.Destroy();

    if (high & kWholePath) Polyline(dc, dev.get(), n);
    RestoreDC(dc, saved);
    paint.Release();
    GdiFlush();
}

// ---------------------------------------------------------------------------------------
// Segment lists

void POINT2D_DrawSegmentList(const LIST* list, HDC dc) {
    if (!list || list->itemSize != int(sizeof(Segment2D))) return;
    for (int i = 0; i < list->count; ++i) {
        Segment2D s;
        if (!list->GetItem(&s, i, 0)) return;
        MoveToEx(dc, s.start.x, s.start.y, nullptr);
        LineTo(dc, s.end.x, s.end.y);
    }
}
