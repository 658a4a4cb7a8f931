// Dimension drawing: linear dimensions and chains (with their projections of oblique
// measures), angle dimensions and radius dimensions. Figures are laid out along the
// dimension's direction (x along, y across), turned by it and moved to its origin; values are
// written in the store's measure unit, the text size doubling as arrow size.
#include "engine/draw/string_draw.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/model/view/draw_internal.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/draw_dimensions.h"
#include "engine/model/view/draw_figures.h"
#include "engine/model/view/plan_system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using orvex::drawing::StockSelection;

constexpr double kPi = geom::kPi;
constexpr double kOneDegree = 0.017453292519943295;
// Arrow heads of an angle dimension lean 83 degrees off the radius, toward the arc.
constexpr double kArcHeadTurn = 1.4486232791552935;

using geom::Clamp32;

// Angles in (pi/2, 3pi/2] would put a text upside down.
bool ReadsUpsideDown(double t) {
    return t > kPi / 2 && t <= 3 * kPi / 2;
}

// A length as the store writes it: in the unit of its scene (its factor names it), else in
// the unit of drawn dimensions, else as a plain decimal number.
std::string LengthText(const SCENE2D* store, int32_t value) {
    const MEASUREUNIT* unit = nullptr;
    if (store->unitFactor > 0) {
        const MEASUREUNIT* own =
            MEASUREUNIT_UseFromRank(MEASUREUNIT_RankFromStepSize(store->unitFactor));
        if (own && own->mmPerStep == store->unitFactor) unit = own;
    }
    if (!unit) unit = MEASUREUNIT_UseDrawingUnit();
    char text[64] = {};
    if (unit)
        unit->ValueToText(value, text);
    else
        std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// One span of a chain, from B to C along its line: the partial lengths laid end to end from
// the origin, the last span running to the whole length; a chain of one span may run either
// way.
struct SPAN {
    int64_t B, C;
};

SPAN SpanOf(const DIMENSIONCHAIN& ch, int i, int64_t start) {
    int64_t B = start, C = i < ch.n ? start + ch.partial[i] : ch.c;
    if (ch.n == 0 && C < B) std::swap(B, C);
    return {B, C};
}

// Where a chain's figure stands along its line: its centre and the width its text is given,
// and whether it stands beside its span rather than in it.
struct FigurePlace {
    int64_t centre = 0, width = 0;
    bool beside = false;
};

// The figures of a chain of parallel texts: each in the middle of its span when it fits there,
// narrowed to the span when its text is longer, as long as that leaves it half its width; a
// figure that would be narrowed further (a gap of a few millimetres between two units) is put
// at its full width just past one end of its span, where it keeps clear of every figure placed
// so far: the spans' own figures first, then those of the chain's ends, outward first, then
// the others, past their end before their start. The figures' texts are their lengths, so
// their widths are known before anything is drawn.
std::vector<FigurePlace> PlaceFigures(const SCENE2D* store, const DIMENSIONCHAIN& ch) {
    struct Span {
        int64_t B, C, J;
    };
    const int32_t f = ch.f;
    std::vector<Span> spans;
    int64_t start = 0;
    for (int i = 0; i <= ch.n; ++i) {
        const auto [B, C] = SpanOf(ch, i, start);
        const int64_t F = C - B;
        const int64_t J = F > 1 ? int64_t(LengthText(store, Clamp32(F)).size()) * f : 0;
        spans.push_back({B, C, J});
        if (i < ch.n) start += ch.partial[i];
    }
    const int64_t gap = std::max<int64_t>(1, f / 4);
    // A text of width J is drawn in a box two thirds as wide.
    auto boxWidth = [](int64_t J) { return J / 3 * 2; };
    std::vector<FigurePlace> places(spans.size());
    std::vector<std::pair<int64_t, int64_t>> taken;
    std::vector<size_t> moved;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        const int64_t F = s.C - s.B;
        const int64_t J = s.J < F ? s.J : std::max(F - 2, s.J / 4);
        places[i] = {s.B + F / 2, J, false};
        if (F <= 1) continue;
        if (2 * J < s.J) {
            moved.push_back(i);
            continue;
        }
        taken.push_back({s.B + F / 2 - boxWidth(J) / 2, s.B + F / 2 + boxWidth(J) / 2});
    }
    auto clear = [&](int64_t lo, int64_t hi) {
        for (const auto& t : taken)
            if (lo < t.second + gap && t.first - gap < hi) return false;
        return true;
    };
    // The chain's ends first: past them lies no other figure of the chain.
    const size_t last = spans.size() - 1;
    std::stable_partition(moved.begin(), moved.end(),
                          [&](size_t i) { return i == 0 || i == last; });
    for (const size_t i : moved) {
        const Span& s = spans[i];
        const int64_t w = boxWidth(s.J);
        const int64_t after = s.C + gap + w / 2, before = s.B - gap - w / 2;
        const bool outwardBefore = i == 0 && last > 0;
        const int64_t tries[2] = {outwardBefore ? before : after, outwardBefore ? after : before};
        // Where neither side has room the figure stays narrowed into its span.
        for (const int64_t centre : tries)
            if (clear(centre - w / 2, centre + w / 2)) {
                places[i] = {centre, s.J, true};
                taken.push_back({centre - w / 2, centre + w / 2});
                break;
            }
    }
    return places;
}

// A figure's box: its centre, its width along its writing and its height across, turned by
// its angle; grown by `margin` on every side.
orvex::drawing::DimensionFigureBox FigureBox(int owner, POINT2D centre, int64_t width,
                                             int64_t height, double angle, int64_t margin) {
    orvex::drawing::DimensionFigureBox box;
    box.owner = owner;
    const double hw = double(width) / 2 + double(margin), hh = double(height) / 2 + double(margin);
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i)
        box.corners[i] = POINT2D{Clamp32(std::llround(centre.x + corners[i][0] * ux -
                                                      corners[i][1] * uy)),
                                 Clamp32(std::llround(centre.y + corners[i][0] * uy +
                                                      corners[i][1] * ux))};
    return box;
}

// The stretches of a line from `from` along `angle`, `length` long (either way), that lie
// outside every box not of `owner`: as distances along the line, in order.
std::vector<std::pair<double, double>> ClearStretches(
    POINT2D from, double length, double angle,
    const std::vector<orvex::drawing::DimensionFigureBox>& boxes, int owner) {
    const double lo = std::min(0.0, length), hi = std::max(0.0, length);
    std::vector<std::pair<double, double>> cut;
    const double ux = std::cos(angle), uy = std::sin(angle);
    for (const orvex::drawing::DimensionFigureBox& b : boxes) {
        if (b.owner == owner) continue;
        // The box in the line's axes: x along the line from its start, y across it.
        double x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            const double dx = double(b.corners[i].x) - from.x, dy = double(b.corners[i].y) - from.y;
            x[i] = dx * ux + dy * uy;
            y[i] = -dx * uy + dy * ux;
        }
        double inLo = 0, inHi = 0;
        bool meets = false;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if ((y[i] > 0 && y[j] > 0) || (y[i] < 0 && y[j] < 0)) continue;
            double at;
            if (y[i] == y[j])
                at = x[i];
            else
                at = x[i] + (x[j] - x[i]) * (0 - y[i]) / (y[j] - y[i]);
            double other = y[i] == y[j] ? x[j] : at;
            for (const double v : {at, other}) {
                inLo = meets ? std::min(inLo, v) : v;
                inHi = meets ? std::max(inHi, v) : v;
                meets = true;
            }
        }
        if (meets && inHi > lo && inLo < hi) cut.push_back({std::max(inLo, lo), std::min(inHi, hi)});
    }
    std::sort(cut.begin(), cut.end());
    std::vector<std::pair<double, double>> out;
    double at = lo;
    for (const auto& c : cut) {
        if (c.first > at) out.push_back({at, c.first});
        at = std::max(at, c.second);
    }
    if (at < hi) out.push_back({at, hi});
    return out;
}

thread_local orvex::drawing::DimensionFigures* g_figures = nullptr;

} // namespace

orvex::drawing::DimensionFigures* orvex::drawing::CurrentDimensionFigures() {
    return g_figures;
}

orvex::drawing::DimensionFiguresScope::DimensionFiguresScope(DimensionFigures* figures)
    : before(g_figures) {
    g_figures = figures;
}

orvex::drawing::DimensionFiguresScope::~DimensionFiguresScope() {
    g_figures = before;
}

namespace orvex {

void DrawDimension(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t c, int32_t d,
                   double a, const int32_t* partial, int n, int32_t f, int mode) {
    AG2(&a);
    if (!partial || n < 0) n = 0;
    if (!(mode & 0x3000)) {
        DrawDimensionChain(store, dc, DIMENSIONCHAIN{x, y, c, d, a, partial, n, f, mode, 0.0});
        return;
    }
    // The projected partial lengths need a buffer of their own; without one nothing is drawn.
    void* block = nullptr;
    if (n > 0) {
        if (size_t(n) > size_t(INT_MAX) / sizeof(int32_t)) return;
        if (!MM0(&block, int(size_t(n) * sizeof(int32_t)))) return;
    }
    int32_t* projected = static_cast<int32_t*>(block);
    const double cosA = std::fabs(std::cos(a)), sinA = std::fabs(std::sin(a));
    double direction, slant;
    if (mode & 0x2000) {
        // Vertical projection: the offset grows by the horizontal run in the quadrants where
        // the measured line leans away from the dimension line.
        if ((a > kPi / 2 && a < kPi) || (a > 3 * kPi / 2 && a < 2 * kPi))
            d = geom::Trunc(double(d) + double(c) * cosA);
        c = geom::Round(double(c) * sinA);
        for (int i = 0; i < n; ++i)
            projected[i] = geom::Round(double(partial[i]) * sinA);
        direction = a < kPi ? kPi / 2 : -kPi / 2;
        slant = a - kPi / 2;
    } else {
        if ((a > 0 && a < kPi / 2) || (a > kPi && a < 3 * kPi / 2))
            d = geom::Trunc(double(d) + double(c) * sinA);
        c = geom::Round(double(c) * cosA);
        for (int i = 0; i < n; ++i)
            projected[i] = geom::Round(double(partial[i]) * cosA);
        direction = (a < kPi / 2 || a > 3 * kPi / 2) ? 0.0 : kPi;
        slant = a;
    }
    DrawDimensionChain(store, dc,
                       DIMENSIONCHAIN{x, y, c, d, direction, projected, n, f, mode, slant});
    if (block) MM1(&block);
}

} // namespace orvex

namespace {

// One drawing of a chain: the request made sound, and what the figures, arrows and marks of
// every span share.
struct CHAINDRAW {
    const SCENE2D& store;
    const HDC dc;
    const DIMENSIONCHAIN ch; // made sound: its angle in [0, 2pi), no partial count without them

    // How the figures are written, from the mode.
    bool running = false;  // each figure measures from the chain's origin, across at its mark
    double t = 0;          // the figures' angle, never upside down
    bool parallel = false; // the figures are written along the line
    int64_t hs = 0;        // half the text size
    int headStyle = 0;     // the arrow heads' shape
    double tanSlant = 0;   // how the extension lines shorten along an oblique measure
    orvex::drawing::DimensionFigures* others = nullptr; // the figures of the chains drawn so far
    bool collecting = false; // only this chain's figures are laid out: nothing is drawn

    // Where the figures stand, placed before any is drawn.
    std::vector<FigurePlace> figures = {}; // a parallel chain's, by span
    std::vector<int64_t> runningAt = {};   // a running chain's, along it, by span

    void TakeWriting();
    void PlaceRunningFigures();
    int64_t WriteFigure(int i, const SPAN& s) const;
    void DrawSpanArrows(const SPAN& s, int64_t J) const;
    void DrawMarks(int i, const SPAN& s) const;
    POINT2D Place(int64_t along, int64_t across) const;
    void ExtensionLine(int64_t at) const;
};

// The request as the drawing reads it: the angle turned into [0, 2pi), no partial lengths
// counted that are not given.
DIMENSIONCHAIN SoundChain(DIMENSIONCHAIN ch) {
    AG2(&ch.a);
    if (!ch.partial || ch.n < 0) ch.n = 0;
    return ch;
}

// The figures' angle and shape from the mode: a running chain writes across its line, another
// along it unless the mode asks for level (0x10) or upright (0x20) texts, turned over by 0x800;
// no text reads upside down. Whether the chain's figures are only laid out for the others'
// extension lines to keep clear of.
void CHAINDRAW::TakeWriting() {
    const int mode = ch.mode;
    running = (mode & 0x600) != 0;
    t = running ? ch.a + kPi / 2 : ch.a;
    if (ReadsUpsideDown(t - 1e-6)) t += kPi;
    if (!running) {
        if (mode & 0x20)
            t = kPi / 2;
        else if (mode & 0x10)
            t = 0.0;
        if (mode & 0x800) t += kPi;
    }
    parallel = AG4(t, ch.a, kOneDegree) || AG4(t, ch.a + kPi, kOneDegree);
    hs = ch.f / 2;
    headStyle = (mode & 0x2) ? 0x2 : 0x4;
    tanSlant = std::tan(ch.slant);
    others = orvex::drawing::CurrentDimensionFigures();
    collecting = others && others->collecting;
}

// The figures of a running chain stand across it at their marks, each as far along as its text
// is high: two marks closer than that (a carcass's top and the worktop's over it) get their
// figures moved apart along the chain, away from its origin, rather than printed over each
// other.
void CHAINDRAW::PlaceRunningFigures() {
    const int64_t step = hs * 3 + std::max<int64_t>(1, ch.f / 4);
    int64_t start = 0;
    bool any = false;
    int64_t last = 0;
    for (int i = 0; i <= ch.n; ++i) {
        const SPAN s = SpanOf(ch, i, start);
        int64_t along = (ch.mode & 0x400) ? s.B : s.C;
        if (s.C - s.B > 1) {
            if (any) along = std::max(along, last + step);
            last = along;
            any = true;
        }
        runningAt.push_back(along);
        if (i < ch.n) start += ch.partial[i];
    }
}

// A point of the chain's axes (x along its line from its origin, y across) in the scene.
POINT2D CHAINDRAW::Place(int64_t along, int64_t across) const {
    POINT2D p{Clamp32(along), Clamp32(across)};
    PT219(&p, 1, &p, ch.x, ch.y, ch.a);
    return p;
}

// The figure of a span: its length (or, in a running chain, its end's distance from the
// origin, or from the far end), where it stands and how wide its text is. Laid out only while
// the chains' figures are collected. The width its text was given, which the arrows keep clear
// of.
int64_t CHAINDRAW::WriteFigure(int i, const SPAN& s) const {
    const int mode = ch.mode;
    const int64_t F = s.C - s.B;
    const int64_t value = (mode & 0x200) ? s.C : (mode & 0x400) ? int64_t(ch.c) - s.B : F;
    const std::string text = LengthText(&store, Clamp32(value));
    int64_t J = int64_t(text.size()) * ch.f;
    const bool besideItsSpan = !figures.empty() && figures[size_t(i)].beside;
    if (!figures.empty())
        J = figures[size_t(i)].width;
    else if (!running && J >= F)
        J = std::max(F - 2, J / 4);

    int64_t along, across;
    if (running) {
        along = runningAt[size_t(i)];
        across = ch.d + J / 2 + hs;
    } else {
        along = besideItsSpan ? figures[size_t(i)].centre : s.B + F / 2;
        across = ch.d - hs;
        // A text along the line stands on its far side from what it measures, whichever way
        // it reads: turned so as not to read upside down, it would otherwise hang between the
        // line and the objects, over the arrows of a chain nearer them.
        if (parallel) across += ch.d < 0 ? -int64_t(ch.f) : int64_t(ch.f);
    }
    const POINT2D centre = Place(along, across);
    if (collecting)
        others->boxes.push_back(
            FigureBox(others->owner, centre, J / 3 * 2, hs * 3, t, std::max<int64_t>(1, ch.f / 8)));
    else
        ST6(dc, centre.x, centre.y, Clamp32(J / 3 * 2), Clamp32(hs * 3), t, text.c_str());
    return J;
}

// The span's arrows: one from end to end under a figure written along the line (or across a
// running chain's), headless when the span is too short for heads; else two from the gap the
// text leaves in the middle out to the ends.
void CHAINDRAW::DrawSpanArrows(const SPAN& s, int64_t J) const {
    const int mode = ch.mode;
    const int64_t F = s.C - s.B;
    if (parallel || running) {
        const bool noHeads =
            (mode & 0x1) || (running ? F <= 2 * int64_t(ch.f) : F <= 5 * int64_t(ch.f));
        int style = 0;
        if (!noHeads) {
            style = headStyle;
            if (!(mode & 0x200)) style |= 0x8;
            if (!(mode & 0x400)) style |= 0x10;
        }
        const POINT2D p = Place(s.B, ch.d - hs);
        orvex::DrawArrow(&store, dc, p.x, p.y, Clamp32(F), ch.f, ch.a, style);
        return;
    }
    const int64_t k = F - J - hs;
    if (k <= 0) return;
    const int64_t k2 = k / 2;
    const int style = ((mode & 0x1) || 2 * int64_t(ch.f) >= k2) ? 0 : headStyle | 0x10;
    const POINT2D p = Place(s.B + k2, ch.d - hs);
    orvex::DrawArrow(&store, dc, p.x, p.y, Clamp32(k2), ch.f, ch.a + kPi, style);
    const POINT2D q = Place(s.C - k2, ch.d - hs);
    orvex::DrawArrow(&store, dc, q.x, q.y, Clamp32(k2), ch.f, ch.a, style);
}

// An extension line from the dimension line back to what it measures (the text size long with
// 0x100), broken where it would strike through the figures of another chain.
void CHAINDRAW::ExtensionLine(int64_t at) const {
    const int64_t length =
        (ch.mode & 0x100) ? ch.f : geom::Trunc(double(ch.d) - tanSlant * double(at));
    const POINT2D p = Place(at, ch.d);
    if (!others || others->boxes.empty()) {
        orvex::DrawLine(&store, dc, p.x, p.y, Clamp32(length), ch.a - kPi / 2);
        return;
    }
    for (const auto& [from, to] :
         ClearStretches(p, double(length), ch.a - kPi / 2, others->boxes, others->owner)) {
        const POINT2D piece[2] = {{Clamp32(std::llround(from)), 0}, {Clamp32(std::llround(to)), 0}};
        if (piece[1].x != piece[0].x) PT217(piece, 2, p.x, p.y, ch.a - kPi / 2, 1, dc);
    }
}

// The span's marks: the extension line at its start (and at its end after the last span), a
// tick across each with 0x1, and a running chain's origin circled.
void CHAINDRAW::DrawMarks(int i, const SPAN& s) const {
    const int mode = ch.mode;
    auto tick = [&](int64_t at) {
        const POINT2D slash[2] = {{Clamp32(at + hs), ch.d},
                                  {Clamp32(at - hs), Clamp32(ch.d - ch.f)}};
        PT217(slash, 2, ch.x, ch.y, ch.a, 1, dc);
    };
    ExtensionLine(s.B);
    if (i == ch.n) ExtensionLine(s.C);
    if (mode & 0x1) {
        tick(s.B);
        if (i == ch.n) tick(s.C);
    }
    if (mode & 0x600) {
        const POINT2D o = Place((mode & 0x200) ? 0 : ch.c, ch.d - hs);
        StockSelection hollow(dc, HOLLOW_BRUSH);
        const int32_t diameter = Clamp32(2 * int64_t(ch.f));
        orvex::DrawEllipse(&store, dc, o.x, o.y, diameter, diameter, 0.0, 0.0, 0.0, 0);
    }
}

} // namespace

namespace orvex {

void DrawDimensionChain(const SCENE2D* store, HDC dc, const DIMENSIONCHAIN& request) {
    CHAINDRAW draw{.store = *store, .dc = dc, .ch = SoundChain(request)};
    draw.TakeWriting();
    // A figure too long for its span is written at its full size beside the span, on a side
    // where it meets no other figure, rather than squeezed into a few pixels; only where
    // neither side has room is it narrowed to the span.
    if (!draw.running && draw.parallel) draw.figures = PlaceFigures(store, draw.ch);
    if (draw.running) draw.PlaceRunningFigures();
    int64_t start = 0;
    for (int i = 0; i <= draw.ch.n; ++i) {
        const SPAN s = SpanOf(draw.ch, i, start);
        if (s.C - s.B > 1) {
            const int64_t J = draw.WriteFigure(i, s);
            if (!draw.collecting) draw.DrawSpanArrows(s, J);
        }
        if (!draw.collecting) draw.DrawMarks(i, s);
        if (i < draw.ch.n) start += draw.ch.partial[i];
    }
}

void DrawAngleDimension(const SCENE2D* store, HDC dc, const POINT2D* slots, int32_t a, int /*mode*/,
                        int32_t r) {
    if (!slots) return;
    const POINT2D& centre = slots[1];
    double start = 0.0, end = 0.0;
    const double sweep = POINT2D::Arc_GetAngles(&slots[0], &centre, &slots[2], &start, &end);
    const int32_t diameter = Clamp32(2 * int64_t(r));
    DrawEllipse(store, dc, centre.x, centre.y, diameter, diameter, 0.0, start, end, 1);

    // Degrees to one decimal, halves up.
    const double g = double(int64_t(sweep * 180.0 / kPi * 10.0 + 0.5)) / 10.0;
    if (g > 5) {
        int32_t length = Clamp32(2 * int64_t(a)), width = a;
        if (g < 50) {
            // Small angles get heads in proportion, so that they do not cover the arc.
            length = Clamp32(int64_t(g * (2.0 * a) * 0.02) + 1);
            width = Clamp32(int64_t(g * a * 0.02) + 1);
        }
        POINT2D tips[2] = {{r, 0}, {r, 0}};
        PT219(&tips[0], 1, &tips[0], centre.x, centre.y, start);
        PT219(&tips[1], 1, &tips[1], centre.x, centre.y, end);
        DrawArrowHead(store, dc, tips[0].x, tips[0].y, length, width, start - kArcHeadTurn);
        DrawArrowHead(store, dc, tips[1].x, tips[1].y, length, width, end + kArcHeadTurn);
    }

    char number[64] = {};
    DB0Sized(g, number, int(sizeof number), 1);
    const std::string text = std::string(number) + "\xB0"; // the degree sign
    const double bisector = start + sweep / 2;
    POINT2D at{Clamp32(int64_t(r) - a), 0};
    PT219(&at, 1, &at, centre.x, centre.y, bisector);
    double angle = bisector + kPi / 2;
    AG2(&angle);
    if (ReadsUpsideDown(angle)) angle += kPi;
    const int64_t width = int64_t(a) * int64_t(text.size()) / 3 * 2;
    ST6(dc, at.x, at.y, Clamp32(width), Clamp32(int64_t(a / 2) * 3), angle, text.c_str());
}

void DrawRadiusDimension(const SCENE2D* store, HDC dc, const POINT2D* slots, int32_t a,
                         int /*unused*/, int32_t value) {
    if (!slots) return;
    const POINT2D p0 = slots[0], p1 = slots[1], p2 = slots[2];
    const int32_t length = geom::Trunc(p1.GetDistanceTo(&p0) + 0.5);
    DrawArrow(store, dc, p1.x, p1.y, length, a, p1.GetAngleTo(&p0), 0x14);

    char text[64] = {};
    const int textLength = FormatRadiusText(store, value, text, int(sizeof text));
    // The label sits above the line P1-P2 whichever way the line leaves P1.
    int32_t h = a / 2;
    if (p1.x < p2.x || (p1.x == p2.x && p1.y < p2.y)) h = geom::Neg(h);
    const POINT2D line[2] = {p1, p2};
    POINT2D offset[2] = {p1, p2};
    POINT2D::Polygon_Offset(line, 2, offset, h);
    const POINT2D centre{int32_t((int64_t(offset[0].x) + offset[1].x) / 2),
                         Clamp32((int64_t(offset[0].y) + offset[1].y) / 2 + a / 10)};
    double angle = p2.GetAngleTo(&p1);
    if (ReadsUpsideDown(angle)) angle += kPi;
    const int64_t width = int64_t(textLength) * a / 3 * 2;
    ST6(dc, centre.x, centre.y, Clamp32(width), Clamp32(int64_t(a / 2) * 3), angle, text);

    POINT segment[2] = {{p1.x, p1.y}, {p2.x, p2.y}};
    Polyline(dc, segment, 2);
}

} // namespace orvex
