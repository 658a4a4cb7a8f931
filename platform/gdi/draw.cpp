/*
 * Draws lines, arcs, polygons, rectangles, ellipses, single pixels, flood fills, region fills and
 * paths on a device context. Most shape calls go one of three ways: a metafile DC gets a record, a
 * DC that is recording a path gets figures in device units, and otherwise the shape is painted at
 * once. For painting, Open gathers the surface, clip and raster operation into a Canvas,
 * ResolvePen and CurrentBrush turn the selected objects into device terms, and DrawFigures
 * combines the two. The path state in the DC runs from 0 (none) through 1 (recording) to 2
 * (ended); stroking, filling and conversion to a region need state 2 and use the path up. Public
 * calls and their helpers both take GDI_LOCK, so it must allow nesting.
 */
#include "platform/gdi/draw.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"
#include "platform/kernel/last_error.h"

#include <agg_rounded_rect.h>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The selected pen in device terms. The defaults describe a null pen, which ResolvePen returns
// when nothing is to be drawn and UsePath uses for a fill without a stroke.
struct Pen {
    bool null = true;
    bool thin = true;
    bool inside = false;
    int style = PS_SOLID;
    double width = 1;
    COLORREF color = 0;
};

// Gives a null pen when the DC has no pen object or a PS_NULL one, so callers need to test just
// `null`.
Pen ResolvePen(const Dc& dc) {
    Pen p;
    const GdiObject* o = dc.st.penObj.get();
    if (!o || o->pen.style == PS_NULL) return p;
    p.null = false;
    // A sysColor of -2 marks the pen whose colour lives in the DC and can change without selecting
    // another object. The mask keeps the 24 colour bits.
    p.color = (o->sysColor == -2 ? dc.st.dcPenColor : o->pen.color) & 0xFFFFFF;
    // The horizontal scale alone sets the width, for strokes in both directions. A width of 3 at
    // scale 0.5 gives 1.5 and rounds to 2; a width of 0 is raised to 1, so a pen that is not null
    // always leaves a mark.
    int w = int(std::floor(o->pen.width * std::fabs(ScaleX(dc.st.map)) + 0.5));
    if (w < 1) w = 1;
    p.width = w;
    p.thin = w <= 1;
    p.inside = o->pen.style == PS_INSIDEFRAME;
    // Styles other than solid apply to one-pixel pens only; a wider pen is solid.
    p.style = (p.thin && !p.inside) ? int(o->pen.style) : PS_SOLID;
    return p;
}

// On and off runs, in pixels, of the styled one-pixel pens.
const std::vector<int>& DashRuns(int style) {
    // Even positions are painted runs and odd ones gaps. Each list has an even length, so the
    // pattern repeats starting with a painted run. The lists are static because references to them
    // are returned.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3}, solid{};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return solid;
    }
}

// Tells whether a step along a styled line is painted. For PS_DASH the period is 24: step 20
// passes the run of 18, leaves 2, and falls in the gap of 6, while step 24 wraps to 0 and is
// painted. Solid has no runs and is on throughout.
bool StyleOn(int style, int64_t pos) {
    const std::vector<int>& runs = DashRuns(style);
    if (runs.empty()) return true;
    int period = 0;
    for (int r : runs)
        period += r;
    // The second remainder brings a negative position into 0 to period - 1, since % keeps the sign
    // in C++.
    int64_t p = ((pos % period) + period) % period;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (p < runs[i]) return (i % 2) == 0;
        p -= runs[i];
    }
    return true;
}

// What one drawing call works with, filled by Open. The DC and surface pointers are not owned
// here; the clip is the canvas's own value.
struct Canvas {
    Dc* dc = nullptr;
    Surface* s = nullptr;
    Region clip;
    RECT bounds{0, 0, 0, 0};
    int rop2 = R2_COPYPEN;
    bool aa = false;
};

// Returns false for a handle without a DC or a DC without a surface, and callers give up before
// drawing. The clip, raster operation and anti-aliasing flag are read once here, so they stay the
// same for the whole call.
bool Open(HDC hdc, Canvas& c) {
    c.dc = GetDcPtr(hdc);
    if (!c.dc) return false;
    c.s = c.dc->surface();
    if (!c.s) return false;
    c.clip = DrawableArea(*c.dc);
    // The surface with a margin of two pixels on each side, handed to the rasterising calls: a 100
    // x 50 surface gives -2, -2, 102, 52.
    c.bounds = {-2, -2, c.s->width + 2, c.s->height + 2};
    c.rop2 = c.dc->st.rop2;
    c.aa = G().antiAlias;
    return true;
}

bool Recording(const Dc& dc) {
    return dc.st.pathState == 1;
}

// A DC that records into a metafile takes a drawing call as one record: true when it did.
bool MetaRecorded(HDC hdc, WORD function, const std::vector<uint16_t>& params) {
    Dc* m = MetaDc(hdc);
    if (m) MetaRecord(*m, function, params);
    return m != nullptr;
}

// Builds the parameters of a metafile record, each value narrowed to 16 bits. Callers list the
// arguments last to first, the order in which such records store them.
std::vector<uint16_t> Words(std::initializer_list<int64_t> values) {
    std::vector<uint16_t> out;
    for (int64_t v : values)
        out.push_back(W(v));
    return out;
}

POINT ToDev(const Dc& dc, int x, int y) {
    return {MapXLpToDp(dc.st.map, x), MapYLpToDp(dc.st.map, y)};
}

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. Truncation would instead
// pull both towards zero and shift shapes that cross it.
POINT Rounded(const PathPoint& p) {
    return {LONG(std::floor(p.x + 0.5)), LONG(std::floor(p.y + 0.5))};
}

// Rounds halves towards the centre, so that curved outlines come out symmetric.
LONG RoundToward(double v, double centre) {
    // With the centre at 5, 7.5 becomes 7 and 2.5 becomes 3, both two pixels away; plain half-up
    // rounding would give 8 and 3.
    return LONG(v > centre ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// One-pixel line through the raster operation; `hit` collects the pixels painted.
void ThinSegment(Canvas& c, const Pen& pen, POINT a, POINT b, int& stylePos,
                 std::vector<POINT>* hit) {
    COLORREF bk = c.dc->st.bkColor;
    bool opaque = c.dc->st.bkMode == OPAQUE;
    // Kept apart because the callback adds its own step index to the position where this segment
    // begins. That carries the dash pattern over from the previous segment.
    int start = stylePos;
    // These limits are exclusive, so columns 0 to width - 1 and rows 0 to height - 1 pass.
    int64_t minX = -1, maxX = c.s->width, minY = -1, maxY = c.s->height;
    LinePixels(a.x, a.y, b.x, b.y, c.s->width, c.s->height, [&](int x, int y, int i) {
        if (x <= minX || x >= maxX || y <= minY || y >= maxY) return;
        COLORREF col = pen.color;
        // In a gap, a transparent background leaves the pixel alone, while an opaque one paints it
        // in the background colour. A painted gap also counts as a hit and so keeps the brush off
        // that pixel.
        if (!StyleOn(pen.style, int64_t(start) + i)) {
            if (!opaque) return;
            col = bk;
        }
        // CLR_INVALID means the pixel was not painted; such pixels stay out of `hit`, which must
        // hold just what the pen covered.
        if (PaintPixel(*c.s, c.clip, x, y, col, c.rop2) != CLR_INVALID && hit)
            hit->push_back({x, y});
    });
    // Advances by the longer axis, whatever part was clipped: from (0, 0) to (10, 4) adds 10. The
    // differences are taken in 64 bits because two far apart coordinates can overflow 32, and the
    // remainder keeps the counter small enough for an int.
    stylePos = int((int64_t(start) +
                    std::max(std::llabs(int64_t(b.x) - a.x), std::llabs(int64_t(b.y) - a.y))) %
                   (1 << 24));
}

// Draws the segments with one running style position, so dashes do not restart at the corners. A
// single point yields no segment; DrawFigures handles the closed one-pixel figure itself.
void ThinPolyline(Canvas& c, const Pen& pen, const std::vector<POINT>& pts, bool closed,
                  int& stylePos, std::vector<POINT>* hit) {
    if (pts.empty()) return;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        ThinSegment(c, pen, pts[i], pts[i + 1], stylePos, hit);
    if (closed && pts.size() > 1) ThinSegment(c, pen, pts.back(), pts.front(), stylePos, hit);
}

// Densely sampled curves step one pixel at a time; a pixel between two diagonal
// neighbours is a corner of the staircase and is dropped, leaving a thin outline.
void SmoothCorners(std::vector<POINT>& pts, bool closed) {
    // A closed curve may repeat its first pixel at the end. Left in, it would be its own neighbour
    // when the indices wrap round.
    if (closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
        pts.pop_back();
    auto diagonal = [](const POINT& a, const POINT& b) {
        return std::abs(a.x - b.x) == 1 && std::abs(a.y - b.y) == 1;
    };
    std::vector<POINT> out;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        bool ends = !closed && (i == 0 || i + 1 == n);
        // The ends of an open curve stay, because removing one would shorten the line. Figures of
        // four pixels or fewer are kept whole, as thinning could eat up a tiny shape.
        if (!ends && n > 4) {
            // The previous pixel is the last one kept, not the last one seen, so a drop affects
            // the test of the pixel after it. For (0, 0), (1, 0), (1, 1) the middle pixel goes,
            // since its neighbours already touch diagonally.
            const POINT& prev = out.empty() ? pts[(i + n - 1) % n] : out.back();
            const POINT& next = pts[(i + 1) % n];
            if (diagonal(prev, next)) continue;
        }
        out.push_back(pts[i]);
    }
    pts.swap(out);
}

// The pixels as a region. They are bucketed by row (they lie on the surface, so the rows are
// few) and each row's columns sorted, rather than every pixel sorted at once.
Region PixelsToRegion(const std::vector<POINT>& px) {
    Region r;
    if (px.empty()) return r;
    LONG minY = px[0].y, maxY = px[0].y;
    for (const POINT& p : px) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The span is taken in 64 bits, since maxY - minY can exceed a 32-bit LONG.
    size_t rows = size_t(int64_t(maxY) - minY) + 1;
    // The row table may have four entries per pixel plus 4096: ten pixels allow up to 4136 rows.
    // Beyond that, two distant pixels could demand a huge allocation.
    if (rows > px.size() * 4 + 4096) {
        // Rows far apart: sorting the pixels costs less than a table of the rows.
        std::vector<POINT> sorted = px;
        std::sort(sorted.begin(), sorted.end(), [](const POINT& a, const POINT& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        size_t i = 0;
        while (i < sorted.size()) {
            LONG y = sorted[i].y;
            std::vector<int> row;
            for (; i < sorted.size() && sorted[i].y == y; ++i) {
                row.push_back(sorted[i].x);
                row.push_back(sorted[i].x + 1);
            }
            r.AppendRow(y, std::move(row));
        }
        return r;
    }
    // Counting sort by row: start[k] is where row minY + k begins in xs.
    std::vector<size_t> start(rows + 1, 0);
    // Counts go one slot ahead, so that the running sum below turns them into starting offsets.
    // Rows holding 2, 0 and 3 pixels give 0, 2, 2, 5, the last entry being the total.
    for (const POINT& p : px)
        ++start[size_t(p.y - minY) + 1];
    for (size_t k = 1; k <= rows; ++k)
        start[k] += start[k - 1];
    std::vector<LONG> xs(px.size());
    {
        // A moving copy of the offsets: `start` itself must stay intact, as the loop over the rows
        // uses neighbouring entries as the bounds of a row.
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (const POINT& p : px)
            xs[fill[size_t(p.y - minY)]++] = p.x;
    }
    std::vector<int> row;
    for (size_t k = 0; k < rows; ++k) {
        if (start[k] == start[k + 1]) continue;
        auto first = xs.begin() + std::ptrdiff_t(start[k]),
             last = xs.begin() + std::ptrdiff_t(start[k + 1]);
        std::sort(first, last);
        row.clear();
        // Builds half-open runs from the sorted columns: 3, 4, 4, 7 give the edges 3, 5, 7, 8.
        for (auto it = first; it != last; ++it) {
            // Repeated and neighbouring pixels join the run before them.
            if (!row.empty() && *it <= row.back())
                row.back() = std::max(row.back(), int(*it) + 1);
            else {
                row.push_back(int(*it));
                row.push_back(int(*it) + 1);
            }
        }
        r.AppendRow(int(minY + LONG(k)), row);
    }
    return r;
}

// Moves an outline from pixel positions to pixel corners for the fill. Pixel 3 covers 3 to 4, so
// its centre lies at 3.5, and d = 0.5 makes fill and pen line up.
Polygons Shifted(const Polygons& polys, double d) {
    Polygons out = polys;
    for (auto& p : out)
        for (auto& q : p) {
            q.x += d;
            q.y += d;
        }
    return out;
}

// The outline with the pen (points are pixel positions), then the brush over `fill` (pixels)
// where the pen did not paint: Windows fills a figure's inside and frames it, never both.
void DrawFigures(Canvas& c, const Pen& pen, const Ink* brush, const Polygons& outline,
                 const std::vector<bool>& closed, const Region* fill, const Polygons* fillAA,
                 int fillMode, const PathPoint* centre = nullptr) {
    // Anti-aliased output goes the other way round from the code below: the brush first, then the
    // stroke blended over its edge.
    if (c.aa) {
        if (brush && brush->kind != Ink::None && fillAA)
            PaintPolygonsAA(*c.s, c.clip, *fillAA, fillMode, *brush, c.rop2);
        if (!pen.null && pen.style == PS_SOLID)
            PaintStrokeAA(*c.s, c.clip, outline, closed, pen.width, SolidInk(pen.color), c.rop2);
        // Only a dashed or dotted pen gets past this point with anti-aliasing on. It is drawn
        // pixel by pixel below, and the brush is not painted again because that step tests `aa`.
        if (pen.null || pen.style == PS_SOLID) return;
    }
    Region penArea;
    if (!pen.null) {
        if (pen.thin) {
            std::vector<POINT> hit;
            // One position for all figures of the call, so the dash pattern runs on from one
            // figure to the next.
            int stylePos = 0;
            for (size_t k = 0; k < outline.size(); ++k) {
                std::vector<POINT> pts;
                for (const PathPoint& p : outline[k]) {
                    // Curved shapes pass their centre, which selects the symmetric rounding here
                    // and the corner thinning below; straight-edged ones round half up.
                    POINT q = centre
                                  ? POINT{RoundToward(p.x, centre->x), RoundToward(p.y, centre->y)}
                                  : Rounded(p);
                    // Closely spaced curve points often round to the same pixel. Dropping the
                    // repeats avoids empty segments and lets a collapsed figure be recognised by
                    // its single point.
                    if (pts.empty() || pts.back().x != q.x || pts.back().y != q.y) pts.push_back(q);
                }
                bool isClosed = k < closed.size() && closed[k];
                if (centre) SmoothCorners(pts, isClosed);
                if (pts.size() == 1 && isClosed) {
                    // A figure shrunk to one pixel still shows it.
                    if (PaintPixel(*c.s, c.clip, pts[0].x, pts[0].y, pen.color, c.rop2) !=
                        CLR_INVALID)
                        hit.push_back(pts[0]);
                    continue;
                }
                // The pixels are collected only when there is a brush, since their sole use is to
                // be cut out of the fill.
                ThinPolyline(c, pen, pts, isClosed, stylePos, brush ? &hit : nullptr);
            }
            if (brush) penArea = PixelsToRegion(hit);
        } else {
            // A wide stroke is computed as one area and painted once, so overlapping segments do
            // not apply the raster operation twice to a pixel.
            penArea = StrokeArea(outline, closed, pen.width, &c.bounds).Intersect(c.clip);
            PaintRegion(*c.s, penArea, SolidInk(pen.color), c.rop2);
        }
    }
    // Cutting the pen's pixels out matters most for raster operations that combine with the
    // destination, such as XOR: painting both there would mix pen and brush colours.
    if (brush && brush->kind != Ink::None && fill && !c.aa) {
        Region area = fill->Intersect(c.clip);
        if (!penArea.Empty()) area = area.Subtract(penArea);
        PaintRegion(*c.s, area, *brush, c.rop2);
    }
}

Ink CurrentBrush(const Dc& dc) {
    return BrushInk(dc, dc.st.brushObj.get());
}

// Path recording, device units.
void PathMove(Dc& dc, PathPoint p) {
    PathFigure f;
    f.points.push_back(p);
    dc.st.path.push_back(std::move(f));
}

// Adds a point to the open figure. With no figure, or after a closed one, a new figure starts at
// the current position.
void PathLine(Dc& dc, PathPoint p) {
    if (dc.st.path.empty() || dc.st.path.back().closed) {
        // The current position is stored in logical units, so it goes through the mapping in force
        // now, not the one in force when it was set.
        POINT cp = ToDev(dc, dc.st.curPos.x, dc.st.curPos.y);
        PathMove(dc, {double(cp.x), double(cp.y)});
    }
    dc.st.path.back().points.push_back(p);
}

void PathFigureAdd(Dc& dc, const std::vector<PathPoint>& pts, bool closed) {
    PathFigure f;
    f.points = pts;
    f.closed = closed;
    dc.st.path.push_back(std::move(f));
}

// A number of segments within [low, high], decided in floating point: a figure's size can
// ask for far more than an int holds (and a damaged one for a value that is not a number).
int SegmentCount(double wanted, int low, int high) {
    // The negated test also catches a value that is not a number, for which each comparison is
    // false. With limits 4 and 65536, 10.2 gives 11, 1 gives 4 and NaN gives 65536. The conversion
    // to int happens after the range check, because out of range it would be undefined.
    if (!(wanted < double(high))) return high;
    return wanted > double(low) ? int(std::ceil(wanted)) : low;
}

// Starts at the rightmost point and runs counterclockwise on the screen; y is subtracted because
// device rows grow downwards. A radius of 10 asks for 31.4 points per quarter, rounded up to 32,
// so 128 in all, about 0.49 pixel apart. A zero radius still yields 16 equal points, which
// DrawFigures reduces to one pixel.
std::vector<PathPoint> EllipsePoints(double cx, double cy, double rx, double ry) {
    std::vector<PathPoint> pts;
    // Points half a pixel apart at most, a multiple of 4 of them for symmetry.
    int n = 4 * SegmentCount(2 * kPi * std::max(rx, ry) / 2, 4, 1 << 16);
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        pts.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return pts;
}

// Centre and radii of an outline in pixel positions, where a whole number is the middle of a
// pixel.
struct Box {
    double cx, cy, rx, ry;
};

// The outline box of a figure through pixel positions: right and bottom excluded.
Box OutlineBox(const RECT& d, const Pen& pen) {
    // A rectangle from 10 to 20 covers pixels 10 to 19, so the centre is 14.5 and the radius 4.5.
    // The clamp keeps an empty rectangle from producing a negative radius.
    Box b{(d.left + d.right - 1) / 2.0, (d.top + d.bottom - 1) / 2.0,
          std::max(0.0, (d.right - d.left - 1) / 2.0), std::max(0.0, (d.bottom - d.top - 1) / 2.0)};
    if (!pen.null && pen.inside && !pen.thin) {
        // A stroke lies half on each side of its outline. Moving the outline in by (width - 1) /
        // 2, or 2 pixels for a width of 5, keeps an inside-frame pen within the rectangle.
        double inset = (pen.width - 1) / 2.0;
        b.rx = std::max(0.0, b.rx - inset);
        b.ry = std::max(0.0, b.ry - inset);
    }
    return b;
}

// Arc points from the first radial to the second, in the DC's arc direction (device space).
std::vector<PathPoint> ArcPoints(const Dc& dc, const Box& b, POINT s, POINT e) {
    std::vector<PathPoint> pts;
    // A flat ellipse gives no points. The test must come before the angles, which divide by both
    // radii.
    if (b.rx <= 0 || b.ry <= 0) return pts;
    // Dividing by the radii maps the ellipse to a unit circle, so the angles suit the cos and sin
    // below even when rx and ry differ. The given points set directions and need not lie on the
    // ellipse.
    double a0 = std::atan2(-(s.y - b.cy) / b.ry, (s.x - b.cx) / b.rx);
    double a1 = std::atan2(-(e.y - b.cy) / b.ry, (e.x - b.cx) / b.rx);
    // The direction holds in device space, as in Windows' compatible graphics mode: a mapping
    // that flips an axis does not turn it round.
    bool ccw = dc.st.arcDirection == AD_COUNTERCLOCKWISE;
    double sweep;
    if (ccw) {
        // The loop brings the sweep above zero, at most one full turn. Two equal radials start at
        // 0 and so give the whole ellipse rather than nothing; the small tolerance treats rounding
        // noise the same way.
        sweep = a1 - a0;
        while (sweep <= 1e-12)
            sweep += 2 * kPi;
    } else {
        sweep = a1 - a0;
        while (sweep >= -1e-12)
            sweep -= 2 * kPi;
    }
    // Two segments per pixel of arc length: a quarter turn at radius 10 is 15.7 pixels, wants 31.4
    // and gets 32. The loop includes both ends, so there is one point more than segments.
    int n = SegmentCount(std::fabs(sweep) * std::max(b.rx, b.ry) * 2, 4, 1 << 18);
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sweep * i / n;
        pts.push_back({b.cx + b.rx * std::cos(a), b.cy - b.ry * std::sin(a)});
    }
    return pts;
}

enum class ArcKind { Arc, ArcTo, Pie, Chord };

// Common body of the four arc calls. The kind decides what is added to the arc's points, whether
// the figure is closed, and whether the current position takes part.
BOOL DoArc(HDC hdc, ArcKind kind, int l, int t, int r, int btm, int xs, int ys, int xe, int ye) {
    GDI_LOCK;
    WORD f = kind == ArcKind::Pie ? META_PIE : kind == ArcKind::Chord ? META_CHORD : META_ARC;
    if (MetaRecorded(hdc, f, Words({ye, xe, ys, xs, btm, r, t, l}))) return TRUE;
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    RECT d = RectToDevice(dc.st.map, {l, t, r, btm});
    Pen pen = ResolvePen(dc);
    Box b = OutlineBox(d, pen);
    std::vector<PathPoint> arc = ArcPoints(dc, b, ToDev(dc, xs, ys), ToDev(dc, xe, ye));
    // A degenerate rectangle counts as success with nothing drawn. The code below relies on having
    // at least one point, for instance in arc.back().
    if (arc.empty()) return TRUE;
    POINT cp = ToDev(dc, dc.st.curPos.x, dc.st.curPos.y);
    // The current position in front makes the line that joins it to the start of the arc.
    if (kind == ArcKind::ArcTo) arc.insert(arc.begin(), PathPoint{double(cp.x), double(cp.y)});
    // The centre as last point gives one straight side, and closing the figure gives the other. A
    // chord needs just the closing line.
    if (kind == ArcKind::Pie) arc.push_back({b.cx, b.cy});
    bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    // The current position moves to the arc's end both when recording and when painting, so this
    // stands before that choice. The old position has already been used above.
    if (kind == ArcKind::ArcTo) {
        const PathPoint& last = arc.back();
        dc.st.curPos = {MapXDpToLp(dc.st.map, LONG(std::floor(last.x + 0.5))),
                        MapYDpToLp(dc.st.map, LONG(std::floor(last.y + 0.5)))};
    }
    if (Recording(dc)) {
        if (kind == ArcKind::ArcTo && !dc.st.path.empty() && !dc.st.path.back().closed) {
            // Starts at 1 because point 0 is the current position inserted above; a figure being
            // continued does not take it again.
            for (size_t i = 1; i < arc.size(); ++i)
                dc.st.path.back().points.push_back(arc[i]);
        } else {
            PathFigureAdd(dc, arc, closed);
        }
        return TRUE;
    }
    Polygons outline{arc};
    PathPoint centre{b.cx, b.cy};
    if (!closed) {
        DrawFigures(c, pen, nullptr, outline, {false}, nullptr, nullptr, ALTERNATE, &centre);
        return TRUE;
    }
    Ink brush = CurrentBrush(dc);
    // The pen uses pixel positions and the fill pixel corners, hence two versions of the same
    // outline.
    Polygons fillPolys = Shifted(outline, 0.5);
    Region fill = RasterisePolygons(fillPolys, ALTERNATE, &c.bounds);
    DrawFigures(c, pen, &brush, outline, {true}, &fill, &fillPolys, ALTERNATE, &centre);
    return TRUE;
}

// Common body of the line calls, on logical points. With `fromCurrent` the lines start at the
// current position, which this function reads but does not move: LineTo and PolylineTo set it
// after success.
BOOL DoPolylines(HDC hdc, const std::vector<std::vector<POINT>>& lines, bool fromCurrent) {
    GDI_LOCK;
    if (Dc* m = MetaDc(hdc)) {
        for (const auto& l : lines) {
            if (fromCurrent) {
                // Metafiles have no polyline record that starts at the current position, so each
                // point becomes a line record of its own.
                for (const POINT& q : l)
                    MetaRecord(*m, META_LINETO, Words({q.y, q.x}));
            } else {
                std::vector<uint16_t> p{W(int64_t(l.size()))};
                MetaPoints(p, l.data(), int(l.size()));
                MetaRecord(*m, META_POLYLINE, p);
            }
        }
        return TRUE;
    }
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    Pen pen = ResolvePen(dc);
    std::vector<std::vector<POINT>> dev;
    for (const auto& l : lines) {
        std::vector<POINT> d;
        for (const POINT& p : l)
            d.push_back(ToDev(dc, p.x, p.y));
        dev.push_back(std::move(d));
    }
    if (Recording(dc)) {
        for (size_t k = 0; k < dev.size(); ++k) {
            // The first list of a call from the current position extends the open figure through
            // PathLine; other lists begin a figure of their own.
            if (!fromCurrent || k > 0) {
                if (dev[k].empty()) continue;
                PathMove(dc, {double(dev[k][0].x), double(dev[k][0].y)});
                for (size_t i = 1; i < dev[k].size(); ++i)
                    PathLine(dc, {double(dev[k][i].x), double(dev[k][i].y)});
            } else {
                for (const POINT& p : dev[k])
                    PathLine(dc, {double(p.x), double(p.y)});
            }
        }
        return TRUE;
    }
    if (pen.null) return TRUE;
    if (pen.thin && !c.aa) {
        // Successive LineTo calls continue the dash pattern through the DC. After a PS_DASH line
        // of 10 pixels the next one has 8 painted pixels left before its gap. MoveToEx sets the
        // position back to 0, and independent polylines begin at 0.
        int stylePos = fromCurrent ? dc.penStylePos : 0;
        for (auto& d : dev) {
            if (fromCurrent) d.insert(d.begin(), ToDev(dc, dc.st.curPos.x, dc.st.curPos.y));
            ThinPolyline(c, pen, d, false, stylePos, nullptr);
        }
        dc.penStylePos = stylePos;
        return TRUE;
    }
    // Wide or anti-aliased lines become open outlines for DrawFigures, without a brush. Joining a
    // whole polyline in one outline lets the stroke be computed as a unit.
    Polygons outline;
    for (auto& d : dev) {
        std::vector<PathPoint> p;
        if (fromCurrent) {
            POINT cp = ToDev(dc, dc.st.curPos.x, dc.st.curPos.y);
            p.push_back({double(cp.x), double(cp.y)});
        }
        for (const POINT& q : d)
            p.push_back({double(q.x), double(q.y)});
        outline.push_back(std::move(p));
    }
    DrawFigures(c, pen, nullptr, outline, std::vector<bool>(outline.size(), false), nullptr,
                nullptr, ALTERNATE);
    return TRUE;
}

// `points` holds the vertices of all polygons one after another, and counts[i] says how many
// belong to each. Callers have checked the pointers and counts before this.
BOOL DoPolygons(HDC hdc, const POINT* points, const int* counts, int polygons) {
    GDI_LOCK;
    if (Dc* m = MetaDc(hdc)) {
        std::vector<uint16_t> p;
        int total = 0;
        // The two record types differ in their header: one polygon stores its count, several store
        // the number of polygons and then each count. The points follow in both.
        if (polygons == 1) {
            p.push_back(W(counts[0]));
            total = counts[0];
        } else {
            p.push_back(W(polygons));
            for (int i = 0; i < polygons; ++i) {
                p.push_back(W(counts[i]));
                total += counts[i];
            }
        }
        MetaPoints(p, points, total);
        MetaRecord(*m, polygons == 1 ? META_POLYGON : META_POLYPOLYGON, p);
        return TRUE;
    }
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    Polygons outline;
    // Runs on across the polygons, since they share one flat array of points.
    size_t k = 0;
    for (int i = 0; i < polygons; ++i) {
        std::vector<PathPoint> p;
        for (int j = 0; j < counts[i]; ++j, ++k) {
            POINT d = ToDev(dc, points[k].x, points[k].y);
            p.push_back({double(d.x), double(d.y)});
        }
        outline.push_back(std::move(p));
    }
    if (Recording(dc)) {
        for (auto& p : outline)
            PathFigureAdd(dc, p, true);
        return TRUE;
    }
    Pen pen = ResolvePen(dc);
    Ink brush = CurrentBrush(dc);
    // The polygon's vertices are pixel corners for the fill and pixel positions for the pen.
    Region fill = RasterisePolygons(outline, dc.st.polyFillMode, &c.bounds);
    DrawFigures(c, pen, &brush, outline, std::vector<bool>(outline.size(), true), &fill, &outline,
                dc.st.polyFillMode);
    return TRUE;
}

Region RegionToDevice(const Mapping& m, const Region& r) {
    // With MM_TEXT and both origins at zero, logical and device units agree, so the region can be
    // used unchanged.
    if (m.mode == MM_TEXT && m.wndOrg.x == 0 && m.wndOrg.y == 0 && m.vpOrg.x == 0 && m.vpOrg.y == 0)
        return r;
    Region out;
    for (const Band& b : r.Bands())
        for (size_t i = 0; i + 1 < b.x.size(); i += 2) {
            RECT d = RectToDevice(m, {b.x[i], b.top, b.x[i + 1], b.bottom});
            // The mapped rectangles are united one at a time because scaling can make them overlap
            // and a flipped axis reverses their order, so they cannot simply be appended as rows.
            out = out.Unite(Region::FromRect(d.left, d.top, d.right, d.bottom));
        }
    return out;
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.curPos;
    dc->st.curPos = {x, y};
    // A new starting point restarts the dash pattern of the lines drawn from it.
    dc->penStylePos = 0;
    // Unlike the shape calls, this one does not return after the metafile record: the position is
    // kept in the DC too, so a later call can hand it back through `old`.
    MetaRecord(*dc, META_MOVETO, Words({y, x}));
    if (Recording(*dc)) {
        POINT d = ToDev(*dc, x, y);
        PathMove(*dc, {double(d.x), double(d.y)});
    }
    return TRUE;
}

// The lock is taken here as well as in DoPolylines, so that no other thread can come between
// drawing the line and moving the position.
BOOL LineTo(HDC hdc, int x, int y) {
    GDI_LOCK;
    POINT p{x, y};
    if (!DoPolylines(hdc, {{p}}, true)) return FALSE;
    // Set after drawing, because DoPolylines starts from the old position. Its success implies
    // that the DC exists, so the pointer is used without a test.
    GetDcPtr(hdc)->st.curPos = p;
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!points || count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A single point draws nothing but succeeds; an empty list fails without setting an error
    // here.
    if (count < 2) return count == 0 ? FALSE : TRUE;
    return DoPolylines(hdc, {std::vector<POINT>(points, points + count)}, false);
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
    GDI_LOCK;
    if (!points) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // No points leave the current position alone. The early return also protects points[count - 1]
    // below, which would wrap round for an unsigned 0.
    if (count == 0) return TRUE;
    if (!DoPolylines(hdc, {std::vector<POINT>(points, points + count)}, true)) return FALSE;
    GetDcPtr(hdc)->st.curPos = points[count - 1];
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
    if (!points || !counts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::vector<POINT>> lines;
    size_t k = 0;
    // Each count is checked while the lists are built, before any drawing, so a bad one leaves the
    // surface and metafile untouched.
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        lines.emplace_back(points + k, points + k + counts[i]);
        k += counts[i];
    }
    return DoPolylines(hdc, lines, false);
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DoPolygons(hdc, points, &count, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
    if (!points || !counts || polygons <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Checked in full before drawing, so that an invalid count does not leave part of the polygons
    // painted or recorded.
    for (int i = 0; i < polygons; ++i)
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    return DoPolygons(hdc, points, counts, polygons);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    GDI_LOCK;
    if (MetaRecorded(hdc, META_RECTANGLE, Words({bottom, right, top, left}))) return TRUE;
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    RECT d = RectToDevice(dc.st.map, {left, top, right, bottom});
    // The pixel centres of the rectangle's corners (its right and bottom edges excluded).
    std::vector<PathPoint> corners{{double(d.left), double(d.top)},
                                   {double(d.right - 1), double(d.top)},
                                   {double(d.right - 1), double(d.bottom - 1)},
                                   {double(d.left), double(d.bottom - 1)}};
    if (Recording(dc)) {
        PathFigureAdd(dc, corners, true);
        return TRUE;
    }
    Pen pen = ResolvePen(dc);
    Ink brush = CurrentBrush(dc);
    if (pen.null) {
        // Without a pen the last row and column stay empty, as in Windows: a rectangle from 0 to
        // 10 fills pixels 0 to 8.
        Region fill = Region::FromRect(d.left, d.top, d.right - 1, d.bottom - 1);
        Polygons aa{corners};
        DrawFigures(c, pen, &brush, {}, {}, &fill, &aa, ALTERNATE);
        return TRUE;
    }
    // The same shift as in OutlineBox, which keeps a wide inside-frame pen within the rectangle.
    double inset = (pen.inside && !pen.thin) ? (pen.width - 1) / 2.0 : 0.0;
    double l = d.left + inset, t = d.top + inset, r = d.right - 1 - inset, b = d.bottom - 1 - inset;
    // A pen wider than the rectangle would swap the sides. For 0 to 4 with a width of 9 the inset
    // is 4, giving l = 4 and r = -1, so both collapse to the middle at 1.5.
    if (r < l) l = r = (d.left + d.right - 1) / 2.0;
    if (b < t) t = b = (d.top + d.bottom - 1) / 2.0;
    Polygons outline{{{l, t}, {r, t}, {r, b}, {l, b}}};
    Region fill;
    // A one-pixel pen covers exactly the border, so the fill is the rectangle inside it. Under a
    // wide pen the fill reaches the middle of the stroke, and DrawFigures cuts the stroke out.
    if (pen.thin)
        fill = Region::FromRect(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1);
    else
        fill = RasterisePolygons(Shifted(outline, 0.5), ALTERNATE, &c.bounds);
    Polygons aa = Shifted(outline, 0.5);
    DrawFigures(c, pen, &brush, outline, {true}, &fill, &aa, ALTERNATE);
    return TRUE;
}

namespace {

// Ellipses and rounded rectangles: the closed outline `pts` around the box's centre is added
// to the path being recorded, or filled with the brush and framed with the pen. An ellipse
// drawn without a pen (`nullPenEllipse`: its device rectangle) fills the ellipse of that
// rectangle's pixels instead.
BOOL DrawRoundShape(Canvas& c, const Pen& pen, const Box& b, const std::vector<PathPoint>& pts,
                    const RECT* nullPenEllipse) {
    Dc& dc = *c.dc;
    if (Recording(dc)) {
        PathFigureAdd(dc, pts, true);
        return TRUE;
    }
    Ink brush = CurrentBrush(dc);
    Polygons outline{pts};
    Polygons fillPolys = Shifted(outline, 0.5);
    Region fill;
    if (pen.null && nullPenEllipse) {
        const RECT& d = *nullPenEllipse;
        // Right and bottom shrink by one, as for a rectangle without a pen, and the anti-aliased
        // polygon follows the same smaller size.
        fill = EllipseArea({d.left, d.top, d.right - 1, d.bottom - 1}, &c.bounds);
        fillPolys = {EllipsePoints((d.left + d.right - 1) / 2.0, (d.top + d.bottom - 1) / 2.0,
                                   (d.right - d.left - 1) / 2.0, (d.bottom - d.top - 1) / 2.0)};
    } else {
        fill = RasterisePolygons(fillPolys, ALTERNATE, &c.bounds);
    }
    PathPoint centre{b.cx, b.cy};
    DrawFigures(c, pen, &brush, pen.null ? Polygons{} : outline, {true}, &fill, &fillPolys,
                ALTERNATE, &centre);
    return TRUE;
}

} // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    GDI_LOCK;
    if (MetaRecorded(hdc, META_ELLIPSE, Words({bottom, right, top, left}))) return TRUE;
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    RECT d = RectToDevice(dc.st.map, {left, top, right, bottom});
    Pen pen = ResolvePen(dc);
    Box b = OutlineBox(d, pen);
    return DrawRoundShape(c, pen, b, EllipsePoints(b.cx, b.cy, b.rx, b.ry), &d);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    GDI_LOCK;
    if (MetaRecorded(hdc, META_ROUNDRECT, Words({height, width, bottom, right, top, left})))
        return TRUE;
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    RECT d = RectToDevice(dc.st.map, {left, top, right, bottom});
    Pen pen = ResolvePen(dc);
    Box b = OutlineBox(d, pen);
    // The width and height arguments are diameters of the corner ellipse, so the scaled values are
    // halved. The absolute value allows for a mapping that flips an axis.
    double rx = std::fabs(width * ScaleX(dc.st.map)) / 2.0;
    double ry = std::fabs(height * ScaleY(dc.st.map)) / 2.0;
    agg::rounded_rect rr(b.cx - b.rx, b.cy - b.ry, b.cx + b.rx, b.cy + b.ry, 0);
    // A corner cannot be larger than half the box; at that limit the four corners meet and the
    // shape becomes an ellipse.
    rr.radius(std::min(rx, b.rx), std::min(ry, b.ry));
    rr.normalize_radius();
    std::vector<PathPoint> pts;
    rr.rewind(0);
    double x, y;
    unsigned cmd;
    // Only real vertices are kept. The closing command carries no point of its own, and the figure
    // is closed when it is added to a path or drawn.
    while (!agg::is_stop(cmd = rr.vertex(&x, &y)))
        if (agg::is_vertex(cmd)) pts.push_back({x, y});
    return DrawRoundShape(c, pen, b, pts, nullptr);
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return DoArc(hdc, ArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return DoArc(hdc, ArcKind::ArcTo, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return DoArc(hdc, ArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return DoArc(hdc, ArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    GDI_LOCK;
    // The colour takes two words, the low 16 bits first and then the remaining byte. There is no
    // pixel to read back, so the requested colour is returned.
    if (MetaRecorded(hdc, META_SETPIXEL,
                     {uint16_t(color & 0xFFFF), uint16_t((color >> 16) & 0xFF), W(y), W(x)}))
        return color & 0xFFFFFF;
    Canvas c;
    if (!Open(hdc, c)) return CLR_INVALID;
    POINT d = ToDev(*c.dc, x, y);
    return PaintPixel(*c.s, c.clip, d.x, d.y, color, c.rop2);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    GDI_LOCK;
    Canvas c;
    if (!Open(hdc, c)) return CLR_INVALID;
    POINT d = ToDev(*c.dc, x, y);
    // A point outside the clip is refused just like one off the surface, even though the surface
    // has a pixel there.
    if (!c.s->Inside(d.x, d.y) || !c.clip.Contains(d.x, d.y)) return CLR_INVALID;
    return c.s->Get(d.x, d.y);
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
    GDI_LOCK;
    if (Dc* m = MetaDc(hdc)) {
        std::vector<uint16_t> p{uint16_t(color & 0xFFFF), uint16_t((color >> 16) & 0xFF), W(y),
                                W(x)};
        // A border fill has a record of its own. Other fills use the extended record, with the
        // type as an extra first word.
        if (type == FLOODFILLBORDER) {
            MetaRecord(*m, META_FLOODFILL, p);
        } else {
            p.insert(p.begin(), uint16_t(type));
            MetaRecord(*m, 0x0548, p); // extended flood fill
        }
        return TRUE;
    }
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    if (type != FLOODFILLBORDER && type != FLOODFILLSURFACE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    POINT d = ToDev(*c.dc, x, y);
    Surface& s = *c.s;
    if (!s.Inside(d.x, d.y) || !c.clip.Contains(d.x, d.y)) return FALSE;
    // The wanted colour is compared with pixels read back from the surface, so it first goes
    // through the surface's own colour matching.
    COLORREF target = s.Nearest(color);
    auto fillable = [&](int px, int py) {
        COLORREF v = s.Get(px, py);
        return type == FLOODFILLSURFACE ? v == target : v != target;
    };
    // The starting pixel itself must qualify: starting on the border colour, or on a colour other
    // than the target in a surface fill, fails without painting.
    if (!fillable(d.x, d.y)) return FALSE;
    // Span fill over a visited map, then one paint of the whole area.
    std::vector<uint8_t> seen(size_t(s.width) * size_t(s.height), 0);
    std::vector<std::vector<int>> rows(size_t(s.height));
    std::vector<POINT> stack{d};
    while (!stack.empty()) {
        POINT p = stack.back();
        stack.pop_back();
        size_t base = size_t(p.y) * size_t(s.width);
        // A pixel can be pushed from the row above and the row below, so it is tested again when
        // taken off. Nothing is painted until the search ends, which means the marks in `seen`,
        // not the colours, stop it from going round in circles.
        if (seen[base + size_t(p.x)] || !fillable(p.x, p.y) || !c.clip.Contains(p.x, p.y)) continue;
        int x0 = p.x, x1 = p.x;
        while (x0 > 0 && !seen[base + size_t(x0 - 1)] && fillable(x0 - 1, p.y) &&
               c.clip.Contains(x0 - 1, p.y))
            --x0;
        while (x1 + 1 < s.width && !seen[base + size_t(x1 + 1)] && fillable(x1 + 1, p.y) &&
               c.clip.Contains(x1 + 1, p.y))
            ++x1;
        for (int i = x0; i <= x1; ++i)
            seen[base + size_t(i)] = 1;
        // Stored as half-open edges, the form AppendRow takes: columns 4 to 6 become 4 and 7.
        rows[size_t(p.y)].push_back(x0);
        rows[size_t(p.y)].push_back(x1 + 1);
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= s.height) continue;
            size_t nb = size_t(ny) * size_t(s.width);
            // Pushing each pixel of the neighbouring row would swell the stack, so a pixel is
            // skipped when the one to its left is an unvisited fillable pixel of the same span.
            // The first column is pushed unless already seen; the test on popping drops it if it
            // does not qualify.
            for (int i = x0; i <= x1; ++i)
                if (!seen[nb + size_t(i)] &&
                    (i == x0 || seen[nb + size_t(i - 1)] || !fillable(i - 1, ny)))
                    stack.push_back({i, ny});
        }
    }
    Region area;
    for (int yy = 0; yy < s.height; ++yy)
        if (!rows[size_t(yy)].empty()) area.AppendRow(yy, rows[size_t(yy)]);
    // Painted with plain copying, whatever raster operation the DC has set.
    PaintRegion(s, area, CurrentBrush(*c.dc), R2_COPYPEN);
    return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) {
    return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER);
}

namespace {

// A rectangle fill or frame on a metafile DC: the brush selected for pattern blits, then the
// DC's own brush again.
BOOL MetaPatBlts(Dc& m, const RECT* rect, HBRUSH brush, bool frame) {
    GdiObject* b = GetObj(brush, OBJ_BRUSH);
    if (!b || !rect) return FALSE;
    // The selection must be recorded before the blits, because a pattern blit uses whatever brush
    // is selected when the metafile is played.
    if (!MetaSelect(m, brush, *b)) return FALSE;
    auto blt = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        MetaRecord(m, META_PATBLT,
                   {uint16_t(PATCOPY & 0xFFFF), uint16_t(PATCOPY >> 16), W(h), W(w), W(y), W(x)});
    };
    // Widened to 64 bits so that the differences of far apart edges do not overflow.
    int64_t l = rect->left, t = rect->top, r = rect->right, btm = rect->bottom;
    if (!frame) {
        blt(l, t, r - l, btm - t);
    } else if (r > l && btm > t) {
        // Four strips, one logical unit thick. The corners are covered twice, which does not show
        // because PATCOPY simply overwrites.
        blt(l, t, r - l, 1);
        blt(l, btm - 1, r - l, 1);
        blt(l, t, 1, btm - t);
        blt(r - 1, t, 1, btm - t);
    }
    // Records the DC's own brush again, or the shapes recorded after this would be played back
    // with the temporary one.
    if (m.st.brushObj) MetaSelect(m, m.st.brush, *m.st.brushObj);
    return TRUE;
}

// Fills device pixels with a brush handle (or a system colour value), no raster operation.
BOOL FillDeviceRegion(Canvas& c, const Region& area, HBRUSH brush, int rop2) {
    GdiObject* b = GetObj(brush, OBJ_BRUSH);
    if (!b) return FALSE;
    PaintRegion(*c.s, area.Intersect(c.clip), BrushInk(*c.dc, b), rop2);
    return TRUE;
}

// Opens the DC for a call on a logical rectangle, given in device units in `d`.
bool OpenRect(HDC hdc, const RECT* rect, Canvas& c, RECT& d) {
    if (!Open(hdc, c)) return false;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    d = RectToDevice(c.dc->st.map, *rect);
    return true;
}

// Opens the DC for a call on a region handle, given in device units in `dev`.
bool OpenRegion(HDC hdc, HRGN rgn, Canvas& c, Region& dev) {
    if (!Open(hdc, c)) return false;
    const Region* r = RegionOf(rgn);
    if (!r) return false;
    dev = RegionToDevice(c.dc->st.map, *r);
    return true;
}

} // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    GDI_LOCK;
    if (Dc* m = MetaDc(hdc)) return MetaPatBlts(*m, rect, brush, false);
    Canvas c;
    RECT d;
    if (!OpenRect(hdc, rect, c, d)) return FALSE;
    return FillDeviceRegion(c, Region::FromRect(d.left, d.top, d.right, d.bottom), brush,
                            R2_COPYPEN);
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    GDI_LOCK;
    if (Dc* m = MetaDc(hdc)) return MetaPatBlts(*m, rect, brush, true);
    Canvas c;
    RECT d;
    if (!OpenRect(hdc, rect, c, d)) return FALSE;
    // There is nothing to frame in an empty rectangle, so the result depends just on whether the
    // brush handle is valid.
    if (d.right <= d.left || d.bottom <= d.top) return GetObj(brush, OBJ_BRUSH) ? TRUE : FALSE;
    Region outer = Region::FromRect(d.left, d.top, d.right, d.bottom);
    // The frame is one device pixel thick under any mapping. For a rectangle one or two pixels
    // wide, the inner one has no width left, or a negative one, and must come out empty for the
    // whole rectangle to be painted.
    Region frame =
        outer.Subtract(Region::FromRect(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1));
    return FillDeviceRegion(c, frame, brush, R2_COPYPEN);
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    GDI_LOCK;
    if (Dc* m = MetaDc(hdc)) {
        if (!rect) return FALSE;
        MetaRecord(*m, META_PATBLT,
                   {uint16_t(DSTINVERT & 0xFFFF), uint16_t(DSTINVERT >> 16),
                    W(int64_t(rect->bottom) - rect->top), W(int64_t(rect->right) - rect->left),
                    W(rect->top), W(rect->left)});
        return TRUE;
    }
    Canvas c;
    RECT d;
    if (!OpenRect(hdc, rect, c, d)) return FALSE;
    Region area = Region::FromRect(d.left, d.top, d.right, d.bottom).Intersect(c.clip);
    // R2_NOT inverts the destination and ignores the ink, so the colour 0 has no effect.
    PaintRegion(*c.s, area, SolidInk(0), R2_NOT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    GDI_LOCK;
    Canvas c;
    RECT d;
    if (!OpenRect(hdc, rect, c, d)) return FALSE;
    if (d.right <= d.left || d.bottom <= d.top) return TRUE;
    // A dotted frame drawn by XOR, so that drawing it twice removes it.
    Region outer = Region::FromRect(d.left, d.top, d.right, d.bottom);
    Region frame =
        outer.Subtract(Region::FromRect(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1))
            .Intersect(c.clip);
    // The dots follow the parity of the surface coordinates, so the same rectangle hits the same
    // pixels each time. XOR turns 0xFF0000 into 0x00FFFF and the second call turns it back.
    for (const Band& b : frame.Bands())
        for (int y = b.top; y < b.bottom; ++y)
            for (size_t i = 0; i + 1 < b.x.size(); i += 2)
                for (int x = b.x[i]; x < b.x[i + 1]; ++x)
                    if (((x + y) & 1) == 0) c.s->Put(x, y, c.s->Get(x, y) ^ 0xFFFFFF);
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    GDI_LOCK;
    Canvas c;
    Region dev;
    if (!OpenRegion(hdc, rgn, c, dev)) return FALSE;
    return FillDeviceRegion(c, dev, brush, R2_COPYPEN);
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    GDI_LOCK;
    Canvas c;
    Region dev;
    if (!OpenRegion(hdc, rgn, c, dev)) return FALSE;
    // Uses the DC's own brush and raster operation, where FillRgn takes a brush handle and plainly
    // copies.
    PaintRegion(*c.s, dev.Intersect(c.clip), CurrentBrush(*c.dc), c.rop2);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
    GDI_LOCK;
    Canvas c;
    Region dev;
    if (!OpenRegion(hdc, rgn, c, dev)) return FALSE;
    PaintRegion(*c.s, dev.Intersect(c.clip), SolidInk(0), R2_NOT);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
    GDI_LOCK;
    Canvas c;
    Region dev;
    if (!OpenRegion(hdc, rgn, c, dev)) return FALSE;
    // The frame: pixels of the region within width x height of its outside.
    int w = std::max(1, width), h = std::max(1, height);
    // Shrinks the region by intersecting it with shifted copies of itself. A pixel survives when
    // the region also holds its neighbours up to w on both sides: a row of pixels 0 to 9 with w =
    // 2 leaves 2 to 7.
    Region inner = dev;
    for (int dx = -w; dx <= w; ++dx) {
        Region moved = dev;
        moved.Offset(dx, 0);
        inner = inner.Intersect(moved);
    }
    Region innerV = inner;
    // The vertical pass shifts the result of the horizontal one, so together they test a whole
    // rectangle around each pixel, diagonals included, without trying each pair of shifts.
    for (int dy = -h; dy <= h; ++dy) {
        Region moved = inner;
        moved.Offset(0, dy);
        innerV = innerV.Intersect(moved);
    }
    return FillDeviceRegion(c, dev.Subtract(innerV), brush, R2_COPYPEN);
}

namespace {

// Drops the DC's path and starts recording a new one (state 1) or none (state 0).
BOOL RestartPath(HDC hdc, int state) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    dc->st.path.clear();
    dc->st.pathState = state;
    return TRUE;
}

// The DC whose path is being recorded, with a figure in it when `needFigure`; null otherwise
// (ERROR_INVALID_PARAMETER for a DC in another state).
Dc* RecordingPathDc(HDC hdc, bool needFigure) {
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return nullptr;
    // CloseFigure asks for a figure because it uses path.back(), which is undefined on an empty
    // path. EndPath accepts an empty path.
    if (dc->st.pathState != 1 || (needFigure && dc->st.path.empty())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc;
}

} // namespace

BOOL BeginPath(HDC hdc) {
    return RestartPath(hdc, 1);
}

BOOL EndPath(HDC hdc) {
    GDI_LOCK;
    Dc* dc = RecordingPathDc(hdc, false);
    if (!dc) return FALSE;
    // The figures stay in the DC, but drawing calls no longer add to them, since Recording accepts
    // state 1 alone.
    dc->st.pathState = 2;
    return TRUE;
}

BOOL AbortPath(HDC hdc) {
    return RestartPath(hdc, 0);
}

BOOL CloseFigure(HDC hdc) {
    GDI_LOCK;
    Dc* dc = RecordingPathDc(hdc, true);
    if (!dc) return FALSE;
    // The mark also ends the figure for PathLine: the next line starts a new one at the current
    // position.
    dc->st.path.back().closed = true;
    return TRUE;
}

namespace {

// Bits that can be combined; StrokeAndFillPath passes both.
enum PathUse { kStroke = 1, kFill = 2 };

// Paints the ended path and discards it. The points are already in device units, so a mapping
// changed since recording no longer moves the shape, though it does affect the width of the pen.
BOOL UsePath(HDC hdc, int use) {
    GDI_LOCK;
    Canvas c;
    if (!Open(hdc, c)) return FALSE;
    Dc& dc = *c.dc;
    if (dc.st.pathState != 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Polygons outline;
    std::vector<bool> closed;
    for (const PathFigure& f : dc.st.path) {
        if (f.points.empty()) continue;
        outline.push_back(f.points);
        // Filling closes each figure, so StrokeAndFillPath also draws the closing line of a figure
        // left open, while StrokePath does not.
        closed.push_back(f.closed || (use & kFill));
    }
    // The outline has been copied by now, so the path can be dropped before painting. Using it
    // again fails until another one has been recorded and ended.
    dc.st.path.clear();
    dc.st.pathState = 0;
    // The default pen is null, so with FillPath no pen pixels are cut out of the filled area.
    Pen pen = (use & kStroke) ? ResolvePen(dc) : Pen();
    Ink brush = CurrentBrush(dc);
    Polygons fillPolys = Shifted(outline, 0.5);
    Region fill;
    if (use & kFill) fill = RasterisePolygons(fillPolys, dc.st.polyFillMode, &c.bounds);
    DrawFigures(c, pen, (use & kFill) ? &brush : nullptr, outline, closed,
                (use & kFill) ? &fill : nullptr, &fillPolys, dc.st.polyFillMode);
    return TRUE;
}

} // namespace

BOOL StrokePath(HDC hdc) {
    return UsePath(hdc, kStroke);
}
BOOL FillPath(HDC hdc) {
    return UsePath(hdc, kFill);
}
BOOL StrokeAndFillPath(HDC hdc) {
    return UsePath(hdc, kStroke | kFill);
}

HRGN PathToRegion(HDC hdc) {
    // Declared outside the locked block so that the area outlives it: the lock is released before
    // CreateRectRgn and taken again to store the result.
    Region area;
    {
        GDI_LOCK;
        Dc* dc = GetDcPtr(hdc);
        if (!dc) return 0;
        if (dc->st.pathState != 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Polygons polys;
        for (const PathFigure& f : dc->st.path)
            polys.push_back(f.points);
        // No bounds are passed, because the region may reach beyond the surface and must still be
        // complete.
        area = RasterisePolygons(Shifted(polys, 0.5), dc->st.polyFillMode, nullptr);
        // With an origin of (100, 50), an area that starts at x = 120 on the surface comes out at
        // 20.
        area.Offset(-dc->origin.x, -dc->origin.y); // the caller's device units
        dc->st.path.clear();
        // The path is used up here, even if creating the region handle fails afterwards.
        dc->st.pathState = 0;
    }
    // An empty region serves as the container, and the computed area is moved into it.
    HRGN h = CreateRectRgn(0, 0, 0, 0);
    if (!h) return 0;
    GDI_LOCK;
    GetObj(h, OBJ_REGION)->region = std::move(area);
    return h;
}

// Turns the path into a temporary region, combines it with the clip by `mode`, and deletes it
// whether or not that worked. The region is in device units, as the clip calls expect.
BOOL SelectClipPath(HDC hdc, int mode) {
    HRGN r = PathToRegion(hdc);
    if (!r) return FALSE;
    int result = ExtSelectClipRgn(hdc, r, mode);
    DeleteObject(r);
    return result != ERROR ? TRUE : FALSE;
}
