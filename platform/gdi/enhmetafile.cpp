#include "platform/gdi/enhmetafile.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_common.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

namespace platform::gdi {

namespace {

// A well-formed EMF's length up to and including its end record; 0 when malformed.
size_t CheckBits(const uint8_t* bits, size_t size) {
    if (!bits || size < sizeof(ENHMETAHEADER)) return 0;
    ENHMETAHEADER h;
    std::memcpy(&h, bits, sizeof h);
    if (h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE || h.nSize < sizeof h - 8 ||
        h.nSize > size || h.nSize % 4 != 0)
        return 0;
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < 8) return 0;
        DWORD type, n;
        std::memcpy(&type, bits + pos, 4);
        std::memcpy(&n, bits + pos + 4, 4);
        if (n < 8 || n % 4 != 0 || n > size - pos) return 0;
        pos += n;
        if (type == EMR_EOF) return pos;
    }
    return 0; // no end record
}

// Field access that never leaves the record.
struct Rec {
    const uint8_t* p;
    size_t n;
    bool ok = true;
    const uint8_t* Bytes(size_t off, size_t count) {
        if (off > n || count > n - off) {
            ok = false;
            return nullptr;
        }
        return p + off;
    }
    int32_t L(size_t off) {
        const uint8_t* b = Bytes(off, 4);
        int32_t v = 0;
        if (b) std::memcpy(&v, b, 4);
        return v;
    }
    // A pen width: its size is what counts, and the one width whose size does not fit a
    // LONG is taken as the largest that does.
    int32_t Width(size_t off) {
        int32_t v = L(off);
        return v == INT32_MIN ? INT32_MAX : v;
    }
    DWORD U(size_t off) { return DWORD(L(off)); }
    int16_t S(size_t off) {
        const uint8_t* b = Bytes(off, 2);
        int16_t v = 0;
        if (b) std::memcpy(&v, b, 2);
        return v;
    }
    RECT R(size_t off) { return {L(off), L(off + 4), L(off + 8), L(off + 12)}; }
    POINT P(size_t off) { return {L(off), L(off + 4)}; }
};

// ---- The world transform of a playback ----

// Coordinates the layer keeps (its device mapping clamps to the same range).
constexpr double kCoordRange = double(int64_t(1) << 29);

LONG RoundCoord(double v) {
    return LONG(std::clamp(std::floor(v + 0.5), -kCoordRange, kCoordRange));
}

struct Pt {
    double x, y;
};

// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy: world space to the page space
// that the DC's own mapping takes on from there.
struct World {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    bool Identity() const {
        return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    }
    // Scales and mirrors only: axis-parallel rectangles keep their axes and their corners.
    bool ScalesOnly() const { return m12 == 0 && m21 == 0; }
    // Axis-parallel rectangles stay axis-parallel (quarter turns too), so the layer's own
    // figures can draw them.
    bool KeepsAxes() const { return ScalesOnly() || (m11 == 0 && m22 == 0); }
    double Det() const { return m11 * m22 - m12 * m21; }
    // Page units of one world unit along x and along y, and the mean scale of sizes.
    double XScale() const { return std::hypot(m11, m12); }
    double YScale() const { return std::hypot(m21, m22); }
    double SizeScale() const { return std::sqrt(std::fabs(Det())); }
    Pt Map(double x, double y) const { return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
    Pt Vector(double x, double y) const { return {x * m11 + y * m21, x * m12 + y * m22}; }
    POINT operator()(double x, double y) const {
        Pt p = Map(x, y);
        return {RoundCoord(p.x), RoundCoord(p.y)};
    }
    // The identity leaves a record's point as it stands, whatever its size.
    POINT operator()(POINT p) const { return Identity() ? p : (*this)(p.x, p.y); }
};

World FromXform(const XFORM& x) {
    return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// `first` applied, then `then`.
World Then(const World& first, const World& then) {
    const World& a = first;
    const World& b = then;
    return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
            a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// A transform playback can follow: finite, no factor or offset that sends one unit outside
// the layer's coordinates, and one that does not flatten the picture onto a line or a point.
bool Acceptable(const World& w) {
    for (double v : {w.m11, w.m12, w.m21, w.m22, w.dx, w.dy})
        if (!std::isfinite(v) || std::fabs(v) > kCoordRange) return false;
    return std::fabs(w.Det()) >= double(FLT_MIN);
}

// What one enumeration plays under: its world transform, and the transforms kept by the
// saves it made in the DC (with the save levels SaveDC gave).
struct Player {
    const HANDLETABLE* table = nullptr;
    World world;
    std::vector<std::pair<int, World>> saved;

    void Restored(int level) {
        if (level < 0) {
            size_t back = size_t(-int64_t(level));
            if (back <= saved.size()) {
                world = saved[saved.size() - back].second;
                saved.resize(saved.size() - back);
            } else {
                world = World{}; // back before the playback's first save: its start
                saved.clear();
            }
            return;
        }
        auto at = std::find_if(saved.begin(), saved.end(),
                               [level](const auto& s) { return s.first >= level; });
        if (at == saved.end()) return; // a save the playback did not make
        world = at->first == level ? at->second : World{};
        saved.erase(at, saved.end());
    }
};

// Enumerations running on this thread, innermost last. Records are played through the
// handle table of their enumeration, which is how a record finds its player.
thread_local std::vector<Player*> t_players;

Player* PlayerOf(const HANDLETABLE* table) {
    for (auto it = t_players.rbegin(); it != t_players.rend(); ++it)
        if ((*it)->table == table) return *it;
    return nullptr;
}

struct PlayerScope {
    Player player;
    explicit PlayerScope(const HANDLETABLE* table) {
        player.table = table;
        t_players.push_back(&player);
    }
    ~PlayerScope() { std::erase(t_players, &player); }
    PlayerScope(const PlayerScope&) = delete;
    PlayerScope& operator=(const PlayerScope&) = delete;
};

// The DC's page-to-device scales (signed).
Pt PageScale(HDC hdc) {
    SIZE we{1, 1}, ve{1, 1};
    if (!GetWindowExtEx(hdc, &we) || !GetViewportExtEx(hdc, &ve) || !we.cx || !we.cy) return {1, 1};
    return {double(ve.cx) / we.cx, double(ve.cy) / we.cy};
}

// A size in world units (a pen width, a font height) in page units; 0 and the sign are kept,
// and a size does not vanish.
LONG ScaleSize(LONG v, double scale) {
    if (v == 0) return 0;
    double s = std::min(std::fabs(double(v)) * scale, double(INT32_MAX));
    LONG m = std::max<LONG>(1, LONG(std::floor(s + 0.5)));
    return v < 0 ? -m : m;
}

// The DC's pen made as wide as the transform scales its width, for one drawing record.
// Zero-width pens stay one pixel wide whatever the transform.
class ScaledPen {
  public:
    ScaledPen(HDC hdc, const World& w) : dc_(hdc) {
        double scale = w.SizeScale();
        if (scale == 1) return;
        LOGPEN lp{};
        if (GetObject(GetCurrentObject(hdc, OBJ_PEN), sizeof lp, &lp) != int(sizeof lp)) return;
        if ((int(lp.lopnStyle) & PS_STYLE_MASK) == PS_NULL || lp.lopnWidth.x <= 0) return;
        LONG width = ScaleSize(lp.lopnWidth.x, scale);
        if (width == lp.lopnWidth.x) return;
        lp.lopnWidth.x = width;
        made_ = CreatePenIndirect(&lp);
        if (made_) old_ = SelectObject(hdc, made_);
    }
    ~ScaledPen() {
        if (!made_) return;
        if (old_) SelectObject(dc_, old_);
        DeleteObject(made_);
    }
    ScaledPen(const ScaledPen&) = delete;
    ScaledPen& operator=(const ScaledPen&) = delete;

  private:
    HDC dc_;
    HPEN made_ = 0;
    HGDIOBJ old_ = 0;
};

// The DC's font scaled (its height along the world's y axis, its width along x) and turned
// with the world's x axis, for one text record. A mirrored text cannot be drawn: it keeps its
// size and stays upright.
class ScaledFont {
  public:
    ScaledFont(HDC hdc, const World& w) : dc_(hdc) {
        if (w.Identity()) return;
        LOGFONTA lf{};
        if (GetObject(GetCurrentObject(hdc, OBJ_FONT), sizeof lf, &lf) != int(sizeof lf)) return;
        LOGFONTA scaled = lf;
        scaled.lfHeight = ScaleSize(lf.lfHeight, w.YScale());
        scaled.lfWidth = ScaleSize(lf.lfWidth, w.XScale());
        if (w.Det() > 0 && !(w.m12 == 0 && w.m11 > 0)) {
            // The escapement turns counterclockwise as seen on the device.
            Pt page = PageScale(hdc);
            double a = std::atan2(-w.m12 * page.y, w.m11 * page.x) * 1800 / std::numbers::pi;
            LONG tenths = LONG(std::lround(a));
            scaled.lfEscapement = LONG((int64_t(lf.lfEscapement) + tenths) % 3600);
            scaled.lfOrientation = LONG((int64_t(lf.lfOrientation) + tenths) % 3600);
        }
        if (std::memcmp(&scaled, &lf, sizeof lf) == 0) return;
        made_ = CreateFontIndirectA(&scaled);
        if (made_) old_ = SelectObject(hdc, made_);
    }
    ~ScaledFont() {
        if (!made_) return;
        if (old_) SelectObject(dc_, old_);
        DeleteObject(made_);
    }
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

  private:
    HDC dc_;
    HFONT made_ = 0;
    HGDIOBJ old_ = 0;
};

void Transform(const World& w, std::vector<POINT>& pts) {
    if (w.Identity()) return;
    for (POINT& p : pts)
        p = w(p);
}

std::vector<POINT> ToPage(const World& w, const std::vector<Pt>& pts) {
    std::vector<POINT> out;
    out.reserve(pts.size());
    for (const Pt& p : pts)
        out.push_back(w(p.x, p.y));
    return out;
}

// The corners of a rectangle, clockwise as seen with y down.
std::vector<Pt> Corners(const RECT& rc) {
    return {{double(rc.left), double(rc.top)},
            {double(rc.right), double(rc.top)},
            {double(rc.right), double(rc.bottom)},
            {double(rc.left), double(rc.bottom)}};
}

// The page-space box around a transformed rectangle (the rectangle itself when the
// transform only scales, a mirrored side keeping its direction).
RECT PageBox(const World& w, const RECT& rc) {
    if (w.ScalesOnly()) {
        POINT a = w(rc.left, rc.top), b = w(rc.right, rc.bottom);
        return {a.x, a.y, b.x, b.y};
    }
    std::vector<POINT> c = ToPage(w, Corners(rc));
    RECT box{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const POINT& p : c) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// A blit's destination: its transformed rectangle, or under a turn the box around it (the
// image itself is not turned).
void Destination(const World& w, int& x, int& y, int& cx, int& cy) {
    if (w.Identity()) return;
    RECT box = PageBox(w, {x, y, LONG(std::clamp<int64_t>(int64_t(x) + cx, INT32_MIN, INT32_MAX)),
                           LONG(std::clamp<int64_t>(int64_t(y) + cy, INT32_MIN, INT32_MAX))});
    x = box.left;
    y = box.top;
    cx = box.right - box.left;
    cy = box.bottom - box.top;
}

// Two sizes along x and y (a rounded corner, a frame's widths) in page units; a quarter turn
// swaps them.
SIZE PageSize(const World& w, int cx, int cy) {
    double x = std::fabs(cx * w.m11) + std::fabs(cy * w.m21);
    double y = std::fabs(cx * w.m12) + std::fabs(cy * w.m22);
    if (!w.KeepsAxes()) {
        x = std::fabs(double(cx)) * w.SizeScale();
        y = std::fabs(double(cy)) * w.SizeScale();
    }
    return {RoundCoord(x), RoundCoord(y)};
}

// Points for a curve of `radius` world units swept through `sweep` radians, about a pixel
// apart on the device.
int Segments(HDC hdc, const World& w, double radius, double sweep) {
    Pt page = PageScale(hdc);
    double device =
        radius * std::max(w.XScale(), w.YScale()) * std::max(std::fabs(page.x), std::fabs(page.y));
    double wanted = std::fabs(sweep) * device;
    if (!(wanted < double(1 << 14))) return 1 << 14;
    return std::max(8, int(std::ceil(wanted)));
}

struct Oval {
    double cx, cy, rx, ry;
};

Oval OvalOf(const RECT& rc) {
    double l = std::min(rc.left, rc.right), r = std::max(rc.left, rc.right);
    double t = std::min(rc.top, rc.bottom), b = std::max(rc.top, rc.bottom);
    return {(l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2};
}

// Points of the oval from angle a0 through `sweep` (counterclockwise with y down), ends
// included.
void OvalPoints(const Oval& o, double a0, double sweep, int n, std::vector<Pt>& out) {
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sweep * i / n;
        out.push_back({o.cx + o.rx * std::cos(a), o.cy - o.ry * std::sin(a)});
    }
}

// Rectangles, ellipses, rounded rectangles, arcs, chords and pies under a world transform.
// While axis-parallel rectangles stay so, the layer's own figures draw the transformed
// coordinates; a turn or a shear makes them polygons and polylines of the transformed outline.
BOOL TransformedFigure(HDC hdc, const World& w, DWORD type, const RECT& rc, int cw, int ch, POINT s,
                       POINT e) {
    constexpr double kPi = std::numbers::pi;
    bool arc = type == EMR_ARC || type == EMR_ARCTO || type == EMR_CHORD || type == EMR_PIE;
    if (w.KeepsAxes()) {
        POINT a = w(rc.left, rc.top), b = w(rc.right, rc.bottom);
        if (type == EMR_RECTANGLE) return Rectangle(hdc, a.x, a.y, b.x, b.y);
        if (type == EMR_ELLIPSE) return Ellipse(hdc, a.x, a.y, b.x, b.y);
        if (type == EMR_ROUNDRECT) {
            SIZE corner = PageSize(w, cw, ch);
            return RoundRect(hdc, a.x, a.y, b.x, b.y, corner.cx, corner.cy);
        }
        if (!arc) return FALSE;
        // The layer keeps an arc's direction on the device; a mirroring transform must turn
        // it round for the arc to be the mirror image of the one it mirrors.
        int old = 0;
        if (w.Det() < 0)
            old = SetArcDirection(hdc, GetArcDirection(hdc) == AD_COUNTERCLOCKWISE
                                           ? AD_CLOCKWISE
                                           : AD_COUNTERCLOCKWISE);
        POINT s2 = w(s), e2 = w(e);
        auto f = type == EMR_ARC ? Arc : type == EMR_CHORD ? Chord : type == EMR_PIE ? Pie : ArcTo;
        BOOL ok = f(hdc, a.x, a.y, b.x, b.y, s2.x, s2.y, e2.x, e2.y);
        if (old) SetArcDirection(hdc, old);
        return ok;
    }
    Oval o = OvalOf(rc);
    std::vector<Pt> pts;
    if (type == EMR_RECTANGLE) {
        std::vector<POINT> c = ToPage(w, Corners(rc));
        return Polygon(hdc, c.data(), int(c.size()));
    }
    if (type == EMR_ELLIPSE) {
        int n = Segments(hdc, w, std::max(o.rx, o.ry), 2 * kPi);
        OvalPoints(o, 0, 2 * kPi, n, pts);
        pts.pop_back(); // the first point again
        std::vector<POINT> c = ToPage(w, pts);
        return Polygon(hdc, c.data(), int(c.size()));
    }
    if (type == EMR_ROUNDRECT) {
        double rx = std::min(std::fabs(double(cw)) / 2, o.rx);
        double ry = std::min(std::fabs(double(ch)) / 2, o.ry);
        int n = Segments(hdc, w, std::max(rx, ry), kPi / 2);
        Oval corners[4] = {{o.cx + o.rx - rx, o.cy - o.ry + ry, rx, ry},
                           {o.cx - o.rx + rx, o.cy - o.ry + ry, rx, ry},
                           {o.cx - o.rx + rx, o.cy + o.ry - ry, rx, ry},
                           {o.cx + o.rx - rx, o.cy + o.ry - ry, rx, ry}};
        for (int k = 0; k < 4; ++k)
            OvalPoints(corners[k], k * kPi / 2, kPi / 2, n, pts);
        std::vector<POINT> c = ToPage(w, pts);
        return Polygon(hdc, c.data(), int(c.size()));
    }
    if (!arc) return FALSE;
    if (o.rx <= 0 || o.ry <= 0) return TRUE; // nothing to draw, as the layer's own arcs
    // The layer's direction holds on the device; as the DC's page mapping sees it, an arc
    // of the picture runs the other way when that mapping mirrors.
    Pt page = PageScale(hdc);
    bool ccw = (GetArcDirection(hdc) == AD_COUNTERCLOCKWISE) != (page.x * page.y < 0);
    double a0 = std::atan2(-(s.y - o.cy) / o.ry, (s.x - o.cx) / o.rx);
    double a1 = std::atan2(-(e.y - o.cy) / o.ry, (e.x - o.cx) / o.rx);
    double sweep = a1 - a0;
    if (ccw)
        while (sweep <= 1e-12)
            sweep += 2 * kPi;
    else
        while (sweep >= -1e-12)
            sweep -= 2 * kPi;
    OvalPoints(o, a0, sweep, Segments(hdc, w, std::max(o.rx, o.ry), sweep), pts);
    if (type == EMR_PIE) pts.push_back({o.cx, o.cy});
    std::vector<POINT> c = ToPage(w, pts);
    if (type == EMR_ARC) return Polyline(hdc, c.data(), int(c.size()));
    if (type == EMR_ARCTO) return PolylineTo(hdc, c.data(), DWORD(c.size()));
    return Polygon(hdc, c.data(), int(c.size()));
}

// A clip rectangle under a world transform: turned, it becomes a polygon region in device
// units combined with the clip.
void TransformedClipRect(HDC hdc, const World& w, const RECT& rc, bool exclude) {
    if (w.KeepsAxes()) {
        POINT a = w(rc.left, rc.top), b = w(rc.right, rc.bottom);
        if (exclude)
            ExcludeClipRect(hdc, a.x, a.y, b.x, b.y);
        else
            IntersectClipRect(hdc, a.x, a.y, b.x, b.y);
        return;
    }
    std::vector<POINT> c = ToPage(w, Corners(rc));
    LPtoDP(hdc, c.data(), int(c.size()));
    HRGN rgn = CreatePolygonRgn(c.data(), int(c.size()), WINDING);
    if (!rgn) return;
    ExtSelectClipRgn(hdc, rgn, exclude ? RGN_DIFF : RGN_AND);
    DeleteObject(rgn);
}

// Records that draw with the DC's pen, whose width the world transform scales.
bool DrawsWithPen(DWORD type) {
    switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
    case EMR_LINETO:
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH:
        return true;
    default:
        return false;
    }
}

// count points of 32-bit (POINTL) or 16-bit (POINTS) coordinates at off.
bool ReadPoints(Rec& r, size_t off, size_t count, bool small, std::vector<POINT>& out) {
    size_t each = small ? 4 : 8;
    if (count > (r.n / each) || !r.Bytes(off, count * each)) {
        r.ok = false;
        return false;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = small ? POINT{r.S(off + 4 * i), r.S(off + 4 * i + 2)} : r.P(off + 8 * i);
    return true;
}

// Cubic Bezier pieces (start, then control, control, end triples) turned into line points.
std::vector<POINT> Flatten(const std::vector<POINT>& pts, POINT start, size_t first) {
    std::vector<POINT> out;
    POINT p0 = start;
    for (size_t i = first; i + 2 < pts.size(); i += 3) {
        POINT c1 = pts[i], c2 = pts[i + 1], p3 = pts[i + 2];
        for (int k = 1; k <= 16; ++k) {
            double t = k / 16.0, u = 1 - t;
            double x =
                u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x;
            double y =
                u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y;
            out.push_back({LONG(std::lround(x)), LONG(std::lround(y))});
        }
        p0 = p3;
    }
    return out;
}

// A DIB inside the record: header and colours in [offBmi, +cbBmi), rows in [offBits, +cbBits).
bool RecordDib(Rec& r, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits,
               const BITMAPINFO*& info, const void*& bits) {
    const uint8_t* head = r.Bytes(offBmi, cbBmi);
    const uint8_t* rows = r.Bytes(offBits, cbBits);
    if (!head || !rows || cbBmi < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, head, sizeof h);
    if (!RecordDibHeaderOk(h, cbBmi)) return false;
    if (h.biSize + RecordDibColors(h) * 4 > cbBmi) return false;
    if (RecordDibRowBytes(h) > cbBits) return false;
    info = reinterpret_cast<const BITMAPINFO*>(head);
    bits = rows;
    return true;
}

// A region from RGNDATA (32-byte header, then rectangles); logical rectangles go through the
// world transform (a turned one becomes a polygon).
bool RecordRegion(Rec& r, size_t off, DWORD cb, HRGN& out, const World& w = World{}) {
    const uint8_t* d = r.Bytes(off, cb);
    if (!d || cb < 32) return false;
    DWORD count;
    std::memcpy(&count, d + 8, 4);
    if (count > (cb - 32) / 16) return false;
    out = CreateRectRgn(0, 0, 0, 0);
    if (!out) return false;
    for (DWORD i = 0; i < count; ++i) {
        RECT rc = r.R(off + 32 + 16 * size_t(i));
        HRGN part = 0;
        if (w.Identity()) {
            part = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
        } else if (w.KeepsAxes()) {
            POINT a = w(rc.left, rc.top), b = w(rc.right, rc.bottom);
            part = CreateRectRgn(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 std::max(a.y, b.y));
        } else {
            std::vector<POINT> c = ToPage(w, Corners(rc));
            part = CreatePolygonRgn(c.data(), int(c.size()), WINDING);
        }
        if (!part) continue;
        CombineRgn(out, out, part, RGN_OR);
        DeleteObject(part);
    }
    return true;
}

void Place(HANDLETABLE* table, UINT objects, DWORD index, HGDIOBJ h, bool& ok) {
    if (!h || index == 0 || index >= objects) {
        if (h) DeleteObject(h);
        ok = false;
        return;
    }
    if (table->objectHandle[index]) DeleteObject(table->objectHandle[index]);
    table->objectHandle[index] = h;
}

HGDIOBJ Slot(HANDLETABLE* table, UINT objects, DWORD index) {
    if (index & 0x80000000u) return GetStockObject(int(index & 0x7FFFFFFFu));
    return index < objects ? table->objectHandle[index] : 0;
}

// A brush from a DIB in the record (pattern brushes).
HBRUSH DibBrush(Rec& r, size_t at) {
    const BITMAPINFO* info;
    const void* bits;
    if (!RecordDib(r, r.U(at + 8), r.U(at + 12), r.U(at + 16), r.U(at + 20), info, bits)) return 0;
    HDC screen = platform::gdi::NewScreenDc(0, {0, 0}, nullptr);
    HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    platform::gdi::ReleaseScreenDc(0, screen);
    if (!bm) return 0;
    HBRUSH b = CreatePatternBrush(bm);
    DeleteObject(bm);
    return b;
}

// A blit whose source bitmap travels in the record.
BOOL RecordBlt(HDC hdc, Rec& r, bool stretch, const World& w) {
    int x = r.L(24), y = r.L(28), cx = r.L(32), cy = r.L(36);
    DWORD rop = r.U(40);
    int xs = r.L(44), ys = r.L(48);
    COLORREF bk = r.U(76);
    DWORD offBmi = r.U(84), cbBmi = r.U(88), offBits = r.U(92), cbBits = r.U(96);
    int cxs = stretch ? r.L(100) : cx, cys = stretch ? r.L(104) : cy;
    if (!r.ok) return FALSE;
    Destination(w, x, y, cx, cy);
    if (cbBmi == 0) return PatBlt(hdc, x, y, cx, cy, rop);
    const BITMAPINFO* info;
    const void* bits;
    if (!RecordDib(r, offBmi, cbBmi, offBits, cbBits, info, bits)) {
        r.ok = false;
        return FALSE;
    }
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = CreateDIBitmap(hdc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    BOOL ok = FALSE;
    if (mem && bm) {
        HGDIOBJ old = SelectObject(mem, bm);
        SetBkColor(mem, bk);
        ok = StretchBlt(hdc, x, y, cx, cy, mem, xs, ys, cxs, cys, rop);
        SelectObject(mem, old);
    }
    if (bm) DeleteObject(bm);
    if (mem) DeleteDC(mem);
    return ok;
}

BOOL RecordText(HDC hdc, Rec& r, bool wide, const World& w) {
    POINT ref = r.P(36);
    DWORD count = r.U(44), offString = r.U(48), options = r.U(52), offDx = r.U(72);
    RECT rc = r.R(56);
    if (!r.ok || count > 32767) return FALSE;
    if (!w.Identity()) {
        ref = w(ref);
        RECT box = PageBox(w, rc);
        rc = {std::min(box.left, box.right), std::min(box.top, box.bottom),
              std::max(box.left, box.right), std::max(box.top, box.bottom)};
    }
    std::string text;
    if (wide) {
        const uint8_t* s = r.Bytes(offString, size_t(count) * 2);
        if (!s) return FALSE;
        std::u16string u(count, u'\0');
        std::memcpy(u.data(), s, size_t(count) * 2);
        text = Utf16ToCp1252(u);
    } else {
        const uint8_t* s = r.Bytes(offString, count);
        if (!s) return FALSE;
        text.assign(reinterpret_cast<const char*>(s), count);
    }
    std::vector<int> dx;
    if (offDx && r.Bytes(offDx, size_t(count) * 4))
        for (DWORD i = 0; i < count; ++i)
            dx.push_back(w.Identity() ? r.L(offDx + 4 * size_t(i))
                                      : ScaleSize(r.L(offDx + 4 * size_t(i)), w.XScale()));
    ScaledFont font(hdc, w);
    bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    return ExtTextOutA(hdc, ref.x, ref.y, options, hasRect ? &rc : nullptr, text.data(),
                       UINT(text.size()),
                       dx.size() == text.size() && !dx.empty() ? dx.data() : nullptr);
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits) {
    return MetafileFromBits(OBJ_ENHMETAFILE, bits, size, CheckBits);
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer) {
    return GetMetafileObjectBits(metafile, OBJ_ENHMETAFILE, size, buffer);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
    GDI_LOCK;
    GdiObject* o = GetObj(metafile, OBJ_ENHMETAFILE);
    if (!o) return 0;
    DWORD n;
    std::memcpy(&n, o->data.data() + 4, 4);
    if (!header) return n;
    UINT copy = std::min<UINT>(size, n);
    std::memcpy(header, o->data.data(), copy);
    return copy;
}

HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR fileName) {
    return CopyMetafileObject(metafile, OBJ_ENHMETAFILE, fileName);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    return DeleteMetafileObject(metafile, OBJ_ENHMETAFILE);
}

BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT*) {
    std::vector<uint8_t> bits;
    if (!SnapshotMetafileBits(hdc, metafile, OBJ_ENHMETAFILE, bits)) return FALSE;
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ENHMETAHEADER h;
    std::memcpy(&h, bits.data(), sizeof h);
    UINT objects = std::max<UINT>(1, h.nHandles);
    std::vector<HGDIOBJ> table(objects, 0);
    // Each playback starts with the identity as its world transform.
    PlayerScope scope(reinterpret_cast<const HANDLETABLE*>(table.data()));
    BOOL all = TRUE;
    size_t pos = 0;
    // Records are handed over 4-byte aligned, as they lie in the bits.
    std::vector<uint32_t> record;
    while (pos + 8 <= bits.size()) {
        DWORD type, n;
        std::memcpy(&type, bits.data() + pos, 4);
        std::memcpy(&n, bits.data() + pos + 4, 4);
        record.assign(std::max<size_t>(n / 4, 3), 0);
        std::memcpy(record.data(), bits.data() + pos, n);
        pos += n;
        if (!proc(hdc, reinterpret_cast<HANDLETABLE*>(table.data()),
                  reinterpret_cast<const ENHMETARECORD*>(record.data()), int(objects), data)) {
            all = FALSE;
            break;
        }
        if (type == EMR_EOF) break;
    }
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i]) DeleteObject(table[i]);
    return all;
}

BOOL PlayEnhMetaFileRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, UINT objects) {
    if (!record || !table || record->nSize < 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        GDI_LOCK;
        if (!GetDcPtr(hdc)) return FALSE;
    }
    Rec r{reinterpret_cast<const uint8_t*>(record), record->nSize};
    BOOL ok = TRUE;
    bool placed = true;
    std::vector<POINT> pts;
    // A table of the caller's own making has no playback behind it: no world transform.
    Player* player = PlayerOf(table);
    const World w = player ? player->world : World{};
    std::optional<ScaledPen> pen;
    if (!w.Identity() && DrawsWithPen(record->iType)) pen.emplace(hdc, w);
    switch (record->iType) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
        break; // nothing to draw
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        XFORM x{};
        const uint8_t* b = r.Bytes(8, sizeof x);
        DWORD mode = record->iType == EMR_SETWORLDTRANSFORM ? 0 : r.U(8 + sizeof x);
        if (!b || !r.ok) break;
        std::memcpy(&x, b, sizeof x);
        if (!player) break;
        World next;
        if (record->iType == EMR_SETWORLDTRANSFORM)
            next = FromXform(x);
        else if (mode == MWT_IDENTITY)
            next = World{};
        else if (mode == MWT_LEFTMULTIPLY)
            next = Then(FromXform(x), player->world);
        else if (mode == MWT_RIGHTMULTIPLY)
            next = Then(player->world, FromXform(x));
        else
            break; // modes this format does not define are passed over
        // A transform that cannot be followed is refused; the picture goes on under the last.
        if (!Acceptable(next)) {
            r.ok = false;
            break;
        }
        player->world = next;
        break;
    }
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIERTO:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO16:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO16: {
        DWORD t = record->iType;
        bool small = t >= EMR_POLYBEZIER16;
        if (!ReadPoints(r, 28, r.U(24), small, pts)) break;
        Transform(w, pts);
        int n = int(pts.size());
        if (t == EMR_POLYGON || t == EMR_POLYGON16)
            ok = Polygon(hdc, pts.data(), n);
        else if (t == EMR_POLYLINE || t == EMR_POLYLINE16)
            ok = Polyline(hdc, pts.data(), n);
        else if (t == EMR_POLYLINETO || t == EMR_POLYLINETO16)
            ok = PolylineTo(hdc, pts.data(), DWORD(n));
        else if (t == EMR_POLYBEZIER || t == EMR_POLYBEZIER16) {
            if (pts.empty()) break;
            std::vector<POINT> line{pts[0]};
            std::vector<POINT> f = Flatten(pts, pts[0], 1);
            line.insert(line.end(), f.begin(), f.end());
            ok = Polyline(hdc, line.data(), int(line.size()));
        } else {
            POINT cp{};
            GetCurrentPositionEx(hdc, &cp);
            std::vector<POINT> f = Flatten(pts, cp, 0);
            ok = PolylineTo(hdc, f.data(), DWORD(f.size()));
        }
        break;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        DWORD t = record->iType;
        bool small = t == EMR_POLYPOLYLINE16 || t == EMR_POLYPOLYGON16;
        DWORD polys = r.U(24), total = r.U(28);
        if (!r.ok || polys == 0 || polys > r.n / 4 || !r.Bytes(32, size_t(polys) * 4)) {
            r.ok = false;
            break;
        }
        std::vector<int> counts(polys);
        size_t sum = 0;
        for (DWORD i = 0; i < polys; ++i) {
            counts[i] = int(std::min<DWORD>(r.U(32 + 4 * size_t(i)), 0x7FFFFFFF));
            sum += size_t(counts[i]);
        }
        if (sum != total || !ReadPoints(r, 32 + size_t(polys) * 4, total, small, pts)) {
            r.ok = false;
            break;
        }
        Transform(w, pts);
        if (t == EMR_POLYPOLYGON || t == EMR_POLYPOLYGON16) {
            ok = PolyPolygon(hdc, pts.data(), counts.data(), int(polys));
        } else {
            std::vector<DWORD> c(counts.begin(), counts.end());
            ok = PolyPolyline(hdc, pts.data(), c.data(), polys);
        }
        break;
    }
    case EMR_SETWINDOWEXTEX:
        SetWindowExtEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETWINDOWORGEX:
        SetWindowOrgEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETVIEWPORTEXTEX:
        SetViewportExtEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETVIEWPORTORGEX:
        SetViewportOrgEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETBRUSHORGEX:
        SetBrushOrgEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETPIXELV: {
        POINT p = w(r.P(8));
        if (r.ok) SetPixelV(hdc, p.x, p.y, r.U(16));
        break;
    }
    case EMR_SETMAPMODE:
        SetMapMode(hdc, r.L(8));
        break;
    case EMR_SETBKMODE:
        SetBkMode(hdc, r.L(8));
        break;
    case EMR_SETPOLYFILLMODE:
        SetPolyFillMode(hdc, r.L(8));
        break;
    case EMR_SETROP2:
        SetROP2(hdc, r.L(8));
        break;
    case EMR_SETSTRETCHBLTMODE:
        SetStretchBltMode(hdc, r.L(8));
        break;
    case EMR_SETTEXTALIGN:
        SetTextAlign(hdc, r.U(8));
        break;
    case EMR_SETTEXTCOLOR:
        SetTextColor(hdc, r.U(8));
        break;
    case EMR_SETBKCOLOR:
        SetBkColor(hdc, r.U(8));
        break;
    case EMR_SETARCDIRECTION:
        SetArcDirection(hdc, r.L(8));
        break;
    case EMR_OFFSETCLIPRGN: {
        // An offset is a vector: the transform turns and scales it, no more.
        POINT v = r.P(8);
        if (!r.ok) break;
        if (!w.Identity()) {
            Pt d = w.Vector(v.x, v.y);
            v = {RoundCoord(d.x), RoundCoord(d.y)};
        }
        OffsetClipRgn(hdc, v.x, v.y);
        break;
    }
    case EMR_MOVETOEX: {
        POINT p = w(r.P(8));
        if (r.ok) ok = MoveToEx(hdc, p.x, p.y, nullptr);
        break;
    }
    case EMR_LINETO: {
        POINT p = w(r.P(8));
        if (r.ok) ok = LineTo(hdc, p.x, p.y);
        break;
    }
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT: {
        RECT rc = r.R(8);
        if (!r.ok) break;
        bool exclude = record->iType == EMR_EXCLUDECLIPRECT;
        if (!w.Identity())
            TransformedClipRect(hdc, w, rc, exclude);
        else if (exclude)
            ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
        else
            IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
        break;
    }
    case EMR_SAVEDC: {
        int level = SaveDC(hdc);
        ok = level != 0;
        if (level && player) player->saved.emplace_back(level, player->world);
        break;
    }
    case EMR_RESTOREDC: {
        int level = r.L(8);
        if (!r.ok) break;
        ok = RestoreDC(hdc, level);
        if (ok && player) player->Restored(level);
        break;
    }
    case EMR_SELECTOBJECT: {
        HGDIOBJ h = Slot(table, objects, r.U(8));
        ok = h && SelectObject(hdc, h) != 0;
        break;
    }
    case EMR_DELETEOBJECT: {
        DWORD k = r.U(8);
        if (r.ok && k > 0 && k < objects && table->objectHandle[k]) {
            DeleteObject(table->objectHandle[k]);
            table->objectHandle[k] = 0;
        }
        break;
    }
    case EMR_CREATEPEN: {
        LOGPEN lp{r.U(12), {r.Width(16), 0}, r.U(24)};
        if (!r.ok) break;
        Place(table, objects, r.U(8), CreatePenIndirect(&lp), placed);
        break;
    }
    case EMR_EXTCREATEPEN: {
        // The style's low bits and the width; geometric and cosmetic pens draw alike here.
        LOGPEN lp{r.U(28) & PS_STYLE_MASK, {r.Width(32), 0}, r.U(40)};
        if (!r.ok) break;
        Place(table, objects, r.U(8), CreatePenIndirect(&lp), placed);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb{r.U(12), r.U(16), r.L(20)};
        if (!r.ok) break;
        if (lb.lbStyle == BS_PATTERN) lb.lbStyle = BS_SOLID; // no bitmap travels with it
        Place(table, objects, r.U(8), CreateBrushIndirect(&lb), placed);
        break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        HBRUSH b = DibBrush(r, 8);
        if (!b) {
            r.ok = false;
            break;
        }
        Place(table, objects, r.U(8), b, placed);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const uint8_t* f = r.Bytes(12, 92);
        if (!f) break;
        LOGFONTA lf{};
        std::memcpy(&lf, f, 28); // the five LONGs and the eight bytes
        std::u16string face(32, u'\0');
        std::memcpy(face.data(), f + 28, 64);
        face.resize(std::min(face.find(u'\0'), face.size()));
        std::string name = platform::Utf16ToCp1252(face);
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        Place(table, objects, r.U(8), CreateFontIndirectA(&lf), placed);
        break;
    }
    case EMR_ELLIPSE: {
        RECT rc = r.R(8);
        if (!r.ok) break;
        ok = w.Identity() ? Ellipse(hdc, rc.left, rc.top, rc.right, rc.bottom)
                          : TransformedFigure(hdc, w, EMR_ELLIPSE, rc, 0, 0, {}, {});
        break;
    }
    case EMR_RECTANGLE: {
        RECT rc = r.R(8);
        if (!r.ok) break;
        ok = w.Identity() ? Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom)
                          : TransformedFigure(hdc, w, EMR_RECTANGLE, rc, 0, 0, {}, {});
        break;
    }
    case EMR_ROUNDRECT: {
        RECT rc = r.R(8);
        int cw = r.L(24), ch = r.L(28);
        if (!r.ok) break;
        ok = w.Identity() ? RoundRect(hdc, rc.left, rc.top, rc.right, rc.bottom, cw, ch)
                          : TransformedFigure(hdc, w, EMR_ROUNDRECT, rc, cw, ch, {}, {});
        break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        RECT rc = r.R(8);
        POINT s = r.P(24), e = r.P(32);
        if (!r.ok) break;
        if (!w.Identity()) {
            ok = TransformedFigure(hdc, w, record->iType, rc, 0, 0, s, e);
            break;
        }
        auto f = record->iType == EMR_ARC     ? Arc
                 : record->iType == EMR_CHORD ? Chord
                 : record->iType == EMR_PIE   ? Pie
                                              : ArcTo;
        ok = f(hdc, rc.left, rc.top, rc.right, rc.bottom, s.x, s.y, e.x, e.y);
        break;
    }
    case EMR_EXTFLOODFILL: {
        POINT p = w(r.P(8));
        if (r.ok) ok = ExtFloodFill(hdc, p.x, p.y, r.U(16), r.U(20));
        break;
    }
    case EMR_BEGINPATH:
        ok = BeginPath(hdc);
        break;
    case EMR_ENDPATH:
        ok = EndPath(hdc);
        break;
    case EMR_CLOSEFIGURE:
        ok = CloseFigure(hdc);
        break;
    case EMR_ABORTPATH:
        ok = AbortPath(hdc);
        break;
    case EMR_FILLPATH:
        ok = FillPath(hdc);
        break;
    case EMR_STROKEPATH:
        ok = StrokePath(hdc);
        break;
    case EMR_STROKEANDFILLPATH:
        ok = StrokeAndFillPath(hdc);
        break;
    case EMR_SELECTCLIPPATH:
        ok = SelectClipPath(hdc, r.L(8));
        break;
    case EMR_EXTSELECTCLIPRGN: {
        DWORD cb = r.U(8);
        int mode = r.L(12);
        if (!r.ok) break;
        if (cb == 0) {
            ok = ExtSelectClipRgn(hdc, 0, mode) != ERROR;
            break;
        }
        HRGN rgn = 0;
        if (!RecordRegion(r, 16, cb, rgn)) {
            r.ok = false;
            break;
        }
        ok = ExtSelectClipRgn(hdc, rgn, mode) != ERROR;
        DeleteObject(rgn);
        break;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        DWORD t = record->iType;
        DWORD cb = r.U(24);
        size_t at = t == EMR_FILLRGN ? 32 : t == EMR_FRAMERGN ? 40 : 28;
        HRGN rgn = 0;
        if (!r.ok || !RecordRegion(r, at, cb, rgn, w)) {
            r.ok = false;
            break;
        }
        if (t == EMR_INVERTRGN)
            ok = InvertRgn(hdc, rgn);
        else if (t == EMR_PAINTRGN)
            ok = PaintRgn(hdc, rgn);
        else {
            HBRUSH b = HBRUSH(Slot(table, objects, r.U(28)));
            SIZE frame{r.L(32), r.L(36)};
            if (!w.Identity()) frame = PageSize(w, frame.cx, frame.cy);
            ok =
                t == EMR_FILLRGN ? FillRgn(hdc, rgn, b) : FrameRgn(hdc, rgn, b, frame.cx, frame.cy);
        }
        DeleteObject(rgn);
        break;
    }
    case EMR_BITBLT:
        ok = RecordBlt(hdc, r, false, w);
        break;
    case EMR_STRETCHBLT:
        ok = RecordBlt(hdc, r, true, w);
        break;
    case EMR_STRETCHDIBITS: {
        const BITMAPINFO* info;
        const void* bits;
        if (!RecordDib(r, r.U(48), r.U(52), r.U(56), r.U(60), info, bits)) {
            r.ok = false;
            break;
        }
        int x = r.L(24), y = r.L(28), cx = r.L(72), cy = r.L(76);
        Destination(w, x, y, cx, cy);
        ok = StretchDIBits(hdc, x, y, cx, cy, r.L(32), r.L(36), r.L(40), r.L(44), bits, info,
                           r.U(64), r.U(68)) != 0;
        break;
    }
    case EMR_SETDIBITSTODEVICE: {
        const BITMAPINFO* info;
        const void* bits;
        DWORD scans = r.U(72);
        if (!RecordDib(r, r.U(48), r.U(52), r.U(56), r.U(60), info, bits) ||
            scans > DWORD(std::abs(info->bmiHeader.biHeight))) {
            r.ok = false;
            break;
        }
        // Its size is in device pixels: only the origin goes through the transform.
        POINT at = w(r.P(24));
        ok = SetDIBitsToDevice(hdc, at.x, at.y, r.U(40), r.U(44), r.L(32), r.L(36), r.U(68), scans,
                               bits, info, r.U(64)) != 0;
        break;
    }
    case EMR_EXTTEXTOUTA:
        ok = RecordText(hdc, r, false, w);
        break;
    case EMR_EXTTEXTOUTW:
        ok = RecordText(hdc, r, true, w);
        break;
    default:
        break; // records this system does not draw are passed over
    }
    if (!r.ok || !placed) {
        SetLastError(kErrorInvalidData);
        return FALSE;
    }
    return ok ? TRUE : FALSE;
}
