#include "platform/gdi/raster.h"

#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform::gdi {

namespace {

using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

// The ink of a region fill, a row at a time: what Ink::At gives, with the per-pixel work (the
// hatch test, the pattern's wrapping and its monochrome look-up) done once per row or once per
// fill.
class InkRows {
  public:
    explicit InkRows(const Ink& ink) : ink_(ink) {
        if (ink.kind != Ink::Pattern) return;
        const Surface& p = *ink.pattern;
        // Patterns are brush-sized; a huge one is read pixel by pixel instead of copied.
        if (size_t(p.width) * size_t(p.height) > kMaxTable) return;
        table_.resize(size_t(p.width) * size_t(p.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                COLORREF c = p.Get(x, y);
                if (p.Mono()) c = p.NearestIndex(c) == 0 ? ink.monoFore : ink.monoBack;
                table_[size_t(y) * size_t(p.width) + size_t(x)] = c;
            }
    }

    // Calls put(x, colour) for each pixel of [x0, x1) on row y the ink paints.
    template <class F> void Span(int y, int x0, int x1, F put) const {
        switch (ink_.kind) {
        case Ink::Solid:
            for (int x = x0; x < x1; ++x)
                put(x, ink_.color);
            return;
        case Ink::Hatch: {
            // Bit i: the hatch holds the pixel i columns right of the brush origin (mod 8).
            unsigned bits = 0;
            for (int i = 0; i < 8; ++i)
                if (HatchBit(ink_.hatch, i, Phase(y, ink_.org.y, 8))) bits |= 1u << i;
            for (int x = x0; x < x1; ++x) {
                if ((bits >> Phase(x, ink_.org.x, 8)) & 1)
                    put(x, ink_.color);
                else if (ink_.opaque)
                    put(x, ink_.bk);
            }
            return;
        }
        case Ink::Pattern: {
            if (table_.empty()) {
                for (int x = x0; x < x1; ++x) {
                    COLORREF c;
                    if (ink_.At(x, y, c)) put(x, c);
                }
                return;
            }
            int w = ink_.pattern->width, h = ink_.pattern->height;
            int py = Phase(y, ink_.org.y, h);
            const COLORREF* row = table_.data() + size_t(py) * size_t(w);
            int px = x0 < x1 ? Phase(x0, ink_.org.x, w) : 0;
            for (int x = x0; x < x1; ++x) {
                put(x, row[px]);
                if (++px == w) px = 0;
            }
            return;
        }
        default:
            return;
        }
    }

  private:
    static constexpr size_t kMaxTable = 1 << 16;
    const Ink& ink_;
    std::vector<COLORREF> table_;
};

// A run of one colour on a 24-bit row is copied from a block of pixels made once; on a
// 32-bit row the fourth byte of each pixel is left as it is.
class SolidRun {
  public:
    SolidRun(COLORREF c, size_t step) : step_(step) {
        for (size_t i = 0; i < kBlock; ++i) {
            block_[3 * i] = GetBValue(c);
            block_[3 * i + 1] = GetGValue(c);
            block_[3 * i + 2] = GetRValue(c);
        }
    }
    void Fill(uint8_t* p, size_t n) const {
        if (step_ == 3) {
            size_t bytes = n * 3;
            for (; bytes >= sizeof block_; bytes -= sizeof block_, p += sizeof block_)
                std::memcpy(p, block_, sizeof block_);
            std::memcpy(p, block_, bytes);
            return;
        }
        const uint8_t b = block_[0], g = block_[1], r = block_[2];
        for (size_t i = 0; i < n; ++i, p += step_) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }

  private:
    static constexpr size_t kBlock = 32; // pixels
    size_t step_;
    uint8_t block_[kBlock * 3];
};

// How far from the origin a figure drawn on a surface is worked out: its surface's box, never
// beyond this, near enough for AGG's 24.8 fixed point, whose cell arithmetic wraps once a span
// reaches about 2^22 pixels. A figure is cut to the box in floating point before any
// coordinate becomes fixed point.
constexpr int kFar = 1 << 20;
// A region made from a figure (no surface yet) keeps its pixels wherever the figure lies: the
// figure is worked out in a window placed on it, in coordinates counted from the window's
// corner, so that where it stands changes neither its pixels nor what AGG's fixed point sees
// (a region built far out and moved back is the one built there). Only a figure wider or
// taller than the window is cut, to the window's worth of it nearest the origin, the reach of
// the origin when it covers that: beyond every surface the system paints (a page at 600 dpi is
// some 10,000 pixels, the largest bitmap 2^30 bytes), and small enough that a figure reaching
// past it in every direction costs a few megabytes at most.
constexpr int64_t kRegionReach = 1 << 16;
constexpr int64_t kRegionWindow = 2 * kRegionReach;
// Region coordinates are held within this, as the DCs' are, so that sums cannot overflow.
constexpr double kRegionLimit = double(1 << 29);
// Figures taller than this are swept a strip of rows at a time, so that the rasteriser's cells
// never hold more than one strip, and a strip no edge crosses is not swept at all.
constexpr int kStripRows = 1 << 13;

// The box a figure drawn on a surface is cut to: `bounds` within the far box.
RECT CutBox(const RECT& bounds) {
    return {std::clamp<LONG>(bounds.left, -kFar, kFar), std::clamp<LONG>(bounds.top, -kFar, kFar),
            std::clamp<LONG>(bounds.right, -kFar, kFar),
            std::clamp<LONG>(bounds.bottom, -kFar, kFar)};
}

// Along one axis, the window [from, to) in which a region's figure spanning [lo, hi] is worked
// out; empty when the figure lies wholly beyond the coordinates a region holds.
struct RegionSpan {
    int64_t from = 0, to = 0;
};
RegionSpan RegionWindow(double lo, double hi) {
    lo = std::max(std::floor(lo), -kRegionLimit);
    hi = std::min(std::ceil(hi), kRegionLimit);
    if (!(lo < hi)) return {};
    RegionSpan w{int64_t(lo), int64_t(hi)};
    if (w.to - w.from > kRegionWindow) {
        w.from = std::clamp(-kRegionReach, w.from, w.to - kRegionWindow);
        w.to = w.from + kRegionWindow;
    }
    return w;
}

void SetBounds(Rasterizer& ras, const RECT& bounds) {
    const RECT b = CutBox(bounds);
    ras.clip_box(b.left, b.top, b.right, b.bottom);
}

// Aliased sweep: a pixel belongs to the figure when at least half of it is covered, which
// for straight integer edges is exactly Windows' rule of the excluded right and bottom edges.
// Rows from `from` to before `to` only.
void SweepInto(Rasterizer& ras, Region& out, int from = INT_MIN, int to = INT_MAX) {
    ras.gamma(agg::gamma_threshold(0.5));
    if (!ras.rewind_scanlines()) return;
    agg::scanline32_bin sl;
    sl.reset(ras.min_x(), ras.max_x());
    std::vector<int> row;
    while (ras.sweep_scanline(sl)) {
        if (sl.y() < from || sl.y() >= to) continue;
        row.clear();
        unsigned n = sl.num_spans();
        auto span = sl.begin();
        for (unsigned i = 0; i < n; ++i, ++span) {
            row.push_back(span->x);
            row.push_back(span->x + std::abs(int(span->len)));
        }
        out.AppendRow(sl.y(), row);
    }
}

Region Sweep(Rasterizer& ras) {
    Region out;
    SweepInto(ras, out);
    return out;
}

void AddPolygons(agg::path_storage& path, const Polygons& polys, double shift) {
    for (const auto& p : polys) {
        if (p.empty()) continue;
        path.move_to(p[0].x + shift, p[0].y + shift);
        for (size_t i = 1; i < p.size(); ++i)
            path.line_to(p[i].x + shift, p[i].y + shift);
        path.close_polygon();
    }
}

// The pixels of closed polygons (points in device units, any size), cut to CutBox(bounds).
// A figure of more rows than a strip is swept strip by strip, each strip given only the edges
// that reach into it.
Region FillPolygons(const Polygons& polys, bool nonZero, const RECT& bounds) {
    const RECT box = CutBox(bounds);
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const auto& p : polys)
        for (const PathPoint& q : p) {
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
    const double rowsFrom = std::max<double>(top, box.top);
    const double rowsTo = std::min<double>(bottom, box.bottom);
    Rasterizer ras;
    ras.filling_rule(nonZero ? agg::fill_non_zero : agg::fill_even_odd);
    if (!(rowsTo - rowsFrom > kStripRows)) {
        ras.clip_box(box.left, box.top, box.right, box.bottom);
        agg::path_storage path;
        AddPolygons(path, polys, 0.0);
        ras.add_path(path);
        return Sweep(ras);
    }
    struct Edge {
        double x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    for (const auto& p : polys)
        for (size_t i = 0; i < p.size(); ++i) {
            const PathPoint& a = p[i];
            const PathPoint& b = p[(i + 1) % p.size()];
            if (a.y == b.y || std::max(a.y, b.y) <= rowsFrom || std::min(a.y, b.y) >= rowsTo)
                continue; // level, or wholly above or below the rows: it covers nothing
            edges.push_back({a.x, a.y, b.x, b.y});
        }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return std::min(a.y0, a.y1) < std::min(b.y0, b.y1);
    });
    // Each edge is a figure of its own: closing it would cancel it.
    ras.auto_close(false);
    Region out;
    const int first = int(std::floor(rowsFrom)), last = int(std::ceil(rowsTo));
    size_t begin = 0;
    std::vector<const Edge*> inStrip;
    std::vector<std::pair<double, int>> changes; // where an edge left of the box starts or ends
    for (int64_t y0 = first; y0 < last; y0 += kStripRows) {
        const int y1 = int(std::min<int64_t>(y0 + kStripRows, last));
        while (begin < edges.size() && std::max(edges[begin].y0, edges[begin].y1) <= double(y0))
            ++begin;
        inStrip.clear();
        for (size_t i = begin; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            if (std::min(e.y0, e.y1) >= y1) break;
            if (std::max(e.y0, e.y1) > double(y0)) inStrip.push_back(&e);
        }
        // A strip that no edge crosses within the box is all inside the figure or all outside:
        // the edges left of the box tell which, as a ray from the box's left side crosses them,
        // as long as that count is the same on every row of the strip. Most of a far figure's
        // strips are such, and cost their edges, not their rows.
        bool uniform = true;
        int winding = 0, crossings = 0;
        const double sample = double(y0) + 0.5;
        changes.clear();
        for (const Edge* e : inStrip) {
            const double lo = std::min(e->y0, e->y1), hi = std::max(e->y0, e->y1);
            auto xAt = [&](double y) { return e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0); };
            const double xa = xAt(std::max(lo, double(y0))), xb = xAt(std::min(hi, double(y1)));
            if (std::min(xa, xb) >= box.right + 1.0) continue; // right of the box
            if (std::max(xa, xb) > box.left - 1.0) {
                uniform = false; // within the box
                break;
            }
            const int dir = e->y1 > e->y0 ? 1 : -1;
            if (lo > y0) changes.push_back({lo, nonZero ? dir : 1});
            if (hi < y1) changes.push_back({hi, nonZero ? -dir : 1});
            if (lo <= sample && sample < hi) {
                winding += dir;
                ++crossings;
            }
        }
        if (uniform) {
            // Edges meeting at a vertex within the strip must leave the count as it was.
            std::sort(changes.begin(), changes.end());
            for (size_t i = 0; i < changes.size() && uniform;) {
                int net = 0;
                size_t j = i;
                for (; j < changes.size() && changes[j].first == changes[i].first; ++j)
                    net += changes[j].second;
                uniform = nonZero ? net == 0 : net % 2 == 0;
                i = j;
            }
        }
        if (uniform) {
            if (nonZero ? winding != 0 : (crossings & 1) != 0)
                out.AppendBandBelow(int(y0), y1, {box.left, box.right});
            continue;
        }
        ras.reset();
        ras.clip_box(box.left, double(y0), box.right, y1);
        for (const Edge* e : inStrip) {
            ras.move_to_d(e->x0, e->y0);
            ras.line_to_d(e->x1, e->y1);
        }
        SweepInto(ras, out, int(y0), y1);
    }
    return out;
}

void AddLines(agg::path_storage& path, const Polygons& lines, const std::vector<bool>& closed) {
    for (size_t k = 0; k < lines.size(); ++k) {
        const auto& p = lines[k];
        if (p.empty()) continue;
        // Pixel centres, nudged by 1/64 so that an even width covers exactly that many
        // pixels instead of half-covering one more on each side.
        const double c = 0.5 - 1.0 / 64;
        path.move_to(p[0].x + c, p[0].y + c);
        if (p.size() == 1) path.line_to(p[0].x + c, p[0].y + c);
        for (size_t i = 1; i < p.size(); ++i)
            path.line_to(p[i].x + c, p[i].y + c);
        if (k < closed.size() && closed[k]) path.close_polygon();
    }
}

// The points of one closed AGG figure.
template <class Source> std::vector<PathPoint> Vertices(Source& src) {
    std::vector<PathPoint> pts;
    src.rewind(0);
    double x = 0, y = 0;
    unsigned cmd;
    while (!agg::is_stop(cmd = src.vertex(&x, &y)))
        if (agg::is_vertex(cmd)) pts.push_back({x, y});
    return pts;
}

// d moved towards r by cover / 255 in each channel, rounded to the nearest (a product over 255
// never ends in a half, so integers round exactly as the floating-point quotient does).
uint32_t Blend(uint32_t d, uint32_t r, unsigned cover) {
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        int dc = int((d >> sh) & 0xFF), rc = int((r >> sh) & 0xFF);
        int n = (rc - dc) * int(cover);
        int v = dc + (n >= 0 ? (n + 127) / 255 : -((127 - n) / 255));
        out |= uint32_t(std::clamp(v, 0, 255)) << sh;
    }
    return out;
}

void PaintAA(Surface& s, const Region& clip, Rasterizer& ras, const Ink& ink, int rop2) {
    ras.gamma(agg::gamma_none());
    if (!ras.rewind_scanlines()) return;
    agg::scanline32_u8 sl;
    sl.reset(ras.min_x(), ras.max_x());
    InkRows rows(ink);
    while (ras.sweep_scanline(sl)) {
        int y = sl.y();
        if (y < 0 || y >= s.height) continue;
        const std::vector<int>* clipRow = clip.Row(y);
        if (!clipRow) continue;
        unsigned n = sl.num_spans();
        auto span = sl.begin();
        for (unsigned i = 0; i < n; ++i, ++span) {
            if (span->len <= 0) continue;
            int x0 = std::max(span->x, 0), x1 = std::min(span->x + span->len, s.width);
            const auto* covers = span->covers;
            int first = span->x;
            // The span's pixels within the surface and each interval of the clip.
            for (size_t k = 0; k + 1 < clipRow->size(); k += 2) {
                int a = std::max((*clipRow)[k], x0), b = std::min((*clipRow)[k + 1], x1);
                if (a >= b) continue;
                rows.Span(y, a, b, [&](int x, COLORREF c) {
                    uint32_t d = s.Get(x, y);
                    s.Put(x, y, Blend(d, ApplyRop2(rop2, c, d), covers[x - first]));
                });
            }
        }
    }
}

// The pixels of a figure whose extent is [left, right] x [top, bottom], made by `figure` moved
// by (dx, dy): within `bounds` when given, else anywhere a region holds (see RegionWindow).
// `figure` must give the same points for the same box however far it was moved, which whole
// moves of points and figures built from their moved box do.
template <class Make>
Region FillFigure(double left, double top, double right, double bottom, const RECT* bounds,
                  Make figure) {
    if (bounds) return figure(0.0, 0.0, *bounds);
    const RegionSpan x = RegionWindow(left, right), y = RegionWindow(top, bottom);
    if (x.from >= x.to || y.from >= y.to) return Region();
    const RECT local{0, 0, LONG(x.to - x.from), LONG(y.to - y.from)};
    Region out = figure(-double(x.from), -double(y.from), local);
    out.Offset(int(x.from), int(y.from));
    return out;
}

// The extent of polygons' points; false when they have none.
bool Extent(const Polygons& polys, double& left, double& top, double& right, double& bottom) {
    left = top = HUGE_VAL;
    right = bottom = -HUGE_VAL;
    for (const auto& p : polys)
        for (const PathPoint& q : p) {
            left = std::min(left, q.x);
            right = std::max(right, q.x);
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
    return left <= right && top <= bottom;
}

Polygons Moved(const Polygons& polys, double dx, double dy) {
    Polygons out = polys;
    for (auto& p : out)
        for (PathPoint& q : p) {
            q.x += dx;
            q.y += dy;
        }
    return out;
}

} // namespace

Region RasterisePolygons(const Polygons& polys, int fillMode, const RECT* bounds) {
    if (bounds) return FillPolygons(polys, fillMode == WINDING, *bounds);
    double l, t, r, b;
    if (!Extent(polys, l, t, r, b)) return Region();
    return FillFigure(l, t, r, b, bounds, [&](double dx, double dy, const RECT& cut) {
        return FillPolygons(Moved(polys, dx, dy), fillMode == WINDING, cut);
    });
}

// Box edges and sizes in floating point: a box may run from INT_MIN to INT_MAX.
Region EllipseArea(const RECT& box, const RECT* bounds) {
    if (box.right <= box.left || box.bottom <= box.top) return Region();
    return FillFigure(box.left, box.top, box.right, box.bottom, bounds,
                      [&](double dx, double dy, const RECT& cut) {
                          const double l = box.left + dx, t = box.top + dy;
                          const double r = box.right + dx, b = box.bottom + dy;
                          agg::ellipse e((l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2);
                          return FillPolygons({Vertices(e)}, true, cut);
                      });
}

Region RoundRectArea(const RECT& box, int cw, int ch, const RECT* bounds) {
    if (box.right <= box.left || box.bottom <= box.top) return Region();
    return FillFigure(box.left, box.top, box.right, box.bottom, bounds,
                      [&](double dx, double dy, const RECT& cut) {
                          const double l = box.left + dx, t = box.top + dy;
                          const double r = box.right + dx, b = box.bottom + dy;
                          double rx = std::min(std::fabs(double(cw)) / 2, (r - l) / 2);
                          double ry = std::min(std::fabs(double(ch)) / 2, (b - t) / 2);
                          agg::rounded_rect rr(l, t, r, b, 0);
                          rr.radius(rx, ry);
                          rr.normalize_radius();
                          return FillPolygons({Vertices(rr)}, true, cut);
                      });
}

Region StrokeArea(const Polygons& lines, const std::vector<bool>& closed, double width,
                  const RECT* bounds) {
    double l = 0, t = 0, r = 0, b = 0;
    if (!bounds && !Extent(lines, l, t, r, b)) return Region();
    // Points are pixel centres; the pen reaches half its width and its round ends past them.
    const double reach = std::fabs(width) / 2 + 2;
    return FillFigure(l - reach, t - reach, r + reach, b + reach, bounds,
                      [&](double dx, double dy, const RECT& cut) {
                          Rasterizer ras;
                          SetBounds(ras, cut);
                          ras.filling_rule(agg::fill_non_zero);
                          agg::path_storage path;
                          if (bounds)
                              AddLines(path, lines, closed);
                          else
                              AddLines(path, Moved(lines, dx, dy), closed);
                          agg::conv_stroke<agg::path_storage> stroke(path);
                          stroke.width(width);
                          stroke.line_join(agg::round_join);
                          stroke.line_cap(agg::round_cap);
                          ras.add_path(stroke);
                          return Sweep(ras);
                      });
}

void PaintPolygonsAA(Surface& s, const Region& clip, const Polygons& polys, int fillMode,
                     const Ink& ink, int rop2) {
    Rasterizer ras;
    SetBounds(ras, RECT{0, 0, s.width, s.height});
    ras.filling_rule(fillMode == WINDING ? agg::fill_non_zero : agg::fill_even_odd);
    agg::path_storage path;
    AddPolygons(path, polys, 0.0);
    ras.add_path(path);
    PaintAA(s, clip, ras, ink, rop2);
}

void PaintStrokeAA(Surface& s, const Region& clip, const Polygons& lines,
                   const std::vector<bool>& closed, double width, const Ink& ink, int rop2) {
    Rasterizer ras;
    SetBounds(ras, RECT{0, 0, s.width, s.height});
    ras.filling_rule(agg::fill_non_zero);
    agg::path_storage path;
    AddLines(path, lines, closed);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(std::max(width, 1.0));
    stroke.line_join(agg::round_join);
    stroke.line_cap(width <= 1.0 ? agg::butt_cap : agg::round_cap);
    ras.add_path(stroke);
    PaintAA(s, clip, ras, ink, rop2);
}

bool HatchBit(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 0;
    case HS_VERTICAL:
        return x == 0;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 0 || y == 0;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    default:
        return false;
    }
}

bool Ink::At(int x, int y, COLORREF& out) const {
    switch (kind) {
    case Solid:
        out = color;
        return true;
    case Hatch:
        if (HatchBit(hatch, Phase(x, org.x, 8), Phase(y, org.y, 8))) {
            out = color;
            return true;
        }
        if (!opaque) return false;
        out = bk;
        return true;
    case Pattern: {
        int w = pattern->width, h = pattern->height;
        int px = Phase(x, org.x, w), py = Phase(y, org.y, h);
        if (pattern->Mono()) {
            out = pattern->NearestIndex(pattern->Get(px, py)) == 0 ? monoFore : monoBack;
        } else {
            out = pattern->Get(px, py);
        }
        return true;
    }
    default:
        return false;
    }
}

Ink SolidInk(COLORREF c) {
    Ink ink;
    ink.kind = Ink::Solid;
    ink.color = c & 0xFFFFFF;
    return ink;
}

Ink BrushInk(const Dc& dc, const GdiObject* brush) {
    Ink ink;
    if (!brush) return ink;
    const BrushData& b = brush->brush;
    ink.org = {int64_t(dc.st.brushOrg.x) + dc.origin.x, int64_t(dc.st.brushOrg.y) + dc.origin.y};
    ink.bk = dc.st.bkColor & 0xFFFFFF;
    ink.opaque = dc.st.bkMode == OPAQUE;
    ink.color = b.color & 0xFFFFFF;
    if (brush->stock && brush->sysColor == -2) ink.color = dc.st.dcBrushColor & 0xFFFFFF;
    switch (b.style) {
    case BS_SOLID:
        ink.kind = Ink::Solid;
        break;
    case BS_HATCHED:
        ink.kind = Ink::Hatch;
        ink.hatch = b.hatch;
        break;
    case BS_PATTERN:
        if (b.pattern && b.pattern->width > 0 && b.pattern->height > 0) {
            ink.kind = Ink::Pattern;
            ink.pattern = b.pattern.get();
            ink.monoFore = dc.st.textColor & 0xFFFFFF;
            ink.monoBack = dc.st.bkColor & 0xFFFFFF;
        }
        break;
    default:
        break;
    }
    return ink;
}

void PaintRegion(Surface& s, const Region& area, const Ink& ink, int rop2) {
    if (ink.kind == Ink::None) return;
    bool direct = s.bpp == 24 || s.bpp == 32;
    bool fast = ink.kind == Ink::Solid && rop2 == R2_COPYPEN && direct;
    InkRows rows(ink);
    // The colour a pixel can hold, for the last colour asked (a palette search on the
    // indexed depths).
    bool haveLast = false;
    COLORREF lastIn = 0, lastOut = 0;
    auto nearest = [&](COLORREF c) {
        if (direct) return c & 0xFFFFFF;
        if (!haveLast || c != lastIn) {
            haveLast = true;
            lastIn = c;
            lastOut = s.Nearest(c);
        }
        return lastOut;
    };
    size_t step = size_t(s.bpp / 8);
    SolidRun solid(ink.color, step);
    for (const Band& b : area.Bands()) {
        int y0 = std::max(b.top, 0), y1 = std::min(b.bottom, s.height);
        for (int y = y0; y < y1; ++y) {
            uint8_t* line = s.Row(y);
            for (size_t i = 0; i + 1 < b.x.size(); i += 2) {
                int x0 = std::max(b.x[i], 0), x1 = std::min(b.x[i + 1], s.width);
                if (fast) {
                    if (x0 < x1) solid.Fill(line + size_t(x0) * step, size_t(x1 - x0));
                    continue;
                }
                if (direct && rop2 == R2_COPYPEN) {
                    // The pen colour as it stands: no need to read the pixel.
                    rows.Span(y, x0, x1, [&](int x, COLORREF c) {
                        uint8_t* p = line + size_t(x) * step;
                        p[0] = GetBValue(c);
                        p[1] = GetGValue(c);
                        p[2] = GetRValue(c);
                    });
                    continue;
                }
                if (direct) {
                    rows.Span(y, x0, x1, [&](int x, COLORREF c) {
                        uint8_t* p = line + size_t(x) * step;
                        uint32_t v = ApplyRop2(rop2, c & 0xFFFFFF, RGB(p[2], p[1], p[0]));
                        p[0] = GetBValue(v);
                        p[1] = GetGValue(v);
                        p[2] = GetRValue(v);
                    });
                    continue;
                }
                rows.Span(y, x0, x1, [&](int x, COLORREF c) {
                    s.Put(x, y, ApplyRop2(rop2, nearest(c), s.Get(x, y)));
                });
            }
        }
    }
}

COLORREF PaintPixel(Surface& s, const Region& clip, int x, int y, COLORREF c, int rop2) {
    if (!s.Inside(x, y) || !clip.Contains(x, y)) return CLR_INVALID;
    // 24 and 32-bit pixels hold any colour: no palette to match, no need to read it back.
    bool direct = s.bpp == 24 || s.bpp == 32;
    COLORREF v = ApplyRop2(rop2, direct ? c & 0xFFFFFF : s.Nearest(c & 0xFFFFFF), s.Get(x, y));
    s.Put(x, y, v);
    return direct ? v : s.Get(x, y);
}

} // namespace platform::gdi
