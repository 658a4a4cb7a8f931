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
                if (HatchBit(ink_.hatch, i, y - ink_.org.y)) bits |= 1u << i;
            for (int x = x0; x < x1; ++x) {
                if ((bits >> ((x - ink_.org.x) & 7)) & 1)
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
            int py = ((y - ink_.org.y) % h + h) % h;
            const COLORREF* row = table_.data() + size_t(py) * size_t(w);
            int px = x0 < x1 ? ((x0 - ink_.org.x) % w + w) % w : 0;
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

// Far enough for any surface, near enough for AGG's 24.8 fixed point.
constexpr int kFar = 4000000;

void SetBounds(Rasterizer& ras, const RECT* bounds) {
    if (bounds)
        ras.clip_box(bounds->left, bounds->top, bounds->right, bounds->bottom);
    else
        ras.clip_box(-kFar, -kFar, kFar, kFar);
}

// Aliased sweep: a pixel belongs to the figure when at least half of it is covered, which
// for straight integer edges is exactly Windows' rule of the excluded right and bottom edges.
Region Sweep(Rasterizer& ras) {
    Region out;
    ras.gamma(agg::gamma_threshold(0.5));
    if (!ras.rewind_scanlines()) return out;
    agg::scanline32_bin sl;
    sl.reset(ras.min_x(), ras.max_x());
    std::vector<int> row;
    while (ras.sweep_scanline(sl)) {
        row.clear();
        unsigned n = sl.num_spans();
        auto span = sl.begin();
        for (unsigned i = 0; i < n; ++i, ++span) {
            row.push_back(span->x);
            row.push_back(span->x + std::abs(int(span->len)));
        }
        out.AppendRow(sl.y(), row);
    }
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

} // namespace

Region RasterisePolygons(const Polygons& polys, int fillMode, const RECT* bounds) {
    Rasterizer ras;
    SetBounds(ras, bounds);
    ras.filling_rule(fillMode == WINDING ? agg::fill_non_zero : agg::fill_even_odd);
    agg::path_storage path;
    AddPolygons(path, polys, 0.0);
    ras.add_path(path);
    return Sweep(ras);
}

Region EllipseArea(const RECT& box, const RECT* bounds) {
    if (box.right <= box.left || box.bottom <= box.top) return Region();
    Rasterizer ras;
    SetBounds(ras, bounds);
    agg::ellipse e((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0,
                   (box.right - box.left) / 2.0, (box.bottom - box.top) / 2.0);
    agg::path_storage path;
    AddPolygons(path, {Vertices(e)}, 0.0);
    ras.add_path(path);
    return Sweep(ras);
}

Region RoundRectArea(const RECT& box, int cw, int ch, const RECT* bounds) {
    if (box.right <= box.left || box.bottom <= box.top) return Region();
    Rasterizer ras;
    SetBounds(ras, bounds);
    double rx = std::min(std::abs(cw) / 2.0, (box.right - box.left) / 2.0);
    double ry = std::min(std::abs(ch) / 2.0, (box.bottom - box.top) / 2.0);
    agg::rounded_rect rr(box.left, box.top, box.right, box.bottom, 0);
    rr.radius(rx, ry);
    rr.normalize_radius();
    agg::path_storage path;
    AddPolygons(path, {Vertices(rr)}, 0.0);
    ras.add_path(path);
    return Sweep(ras);
}

Region StrokeArea(const Polygons& lines, const std::vector<bool>& closed, double width,
                  const RECT* bounds) {
    Rasterizer ras;
    SetBounds(ras, bounds);
    ras.filling_rule(agg::fill_non_zero);
    agg::path_storage path;
    AddLines(path, lines, closed);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(width);
    stroke.line_join(agg::round_join);
    stroke.line_cap(agg::round_cap);
    ras.add_path(stroke);
    return Sweep(ras);
}

void PaintPolygonsAA(Surface& s, const Region& clip, const Polygons& polys, int fillMode,
                     const Ink& ink, int rop2) {
    Rasterizer ras;
    RECT b{0, 0, s.width, s.height};
    SetBounds(ras, &b);
    ras.filling_rule(fillMode == WINDING ? agg::fill_non_zero : agg::fill_even_odd);
    agg::path_storage path;
    AddPolygons(path, polys, 0.0);
    ras.add_path(path);
    PaintAA(s, clip, ras, ink, rop2);
}

void PaintStrokeAA(Surface& s, const Region& clip, const Polygons& lines,
                   const std::vector<bool>& closed, double width, const Ink& ink, int rop2) {
    Rasterizer ras;
    RECT b{0, 0, s.width, s.height};
    SetBounds(ras, &b);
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
        if (HatchBit(hatch, x - org.x, y - org.y)) {
            out = color;
            return true;
        }
        if (!opaque) return false;
        out = bk;
        return true;
    case Pattern: {
        int w = pattern->width, h = pattern->height;
        int px = ((x - org.x) % w + w) % w, py = ((y - org.y) % h + h) % h;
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
    ink.org = {dc.st.brushOrg.x + dc.origin.x, dc.st.brushOrg.y + dc.origin.y}; // surface pixels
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
