// Figure renderers of the plan drawing: each builds its figure around the origin, turns it by
// the primitive's angle, moves it to the primitive's position and draws it with the pen and
// brush that the caller selected. Where a figure needs a fill without outline (or an outline
// without fill) the stock null pen (hollow brush) is selected for that call only.
#include "engine/draw/string_draw.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/draw_internal.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/wall_cut.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/draw_figures.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace {

using orvex::drawing::StockSelection;

constexpr double kPi = geom::kPi;

// Cell sizes a text box accepts from its "@D(w,h)" code: anything larger is no drawing size,
// and keeps width x text length far from the 32-bit range.
constexpr long kMaxCellSize = 1000000;

using geom::Clamp32;

// One number of a "(w,h)" cell: decimal, as "%d" reads it, within 0..kMaxCellSize.
bool ReadCellNumber(const char*& p, int32_t* out) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 0 || v > kMaxCellSize) return false;
    *out = int32_t(v);
    p = end;
    return true;
}

// "(w,h)" at p: the two sizes and the number of characters they take.
bool ReadCell(const char* p, size_t* used, int32_t* w, int32_t* h) {
    const char* q = p;
    if (*q++ != '(') return false;
    if (!ReadCellNumber(q, w) || *q++ != ',') return false;
    if (!ReadCellNumber(q, h) || *q++ != ')') return false;
    *used = size_t(q - p);
    return true;
}

// The text of a box with its codes replaced: "@L" the box width, "@H" its height, "@D(w,h)"
// removed after its cell size is taken (a code that cannot be read loses its at sign only).
// The first other at-sign code ends the expansion and stays as it is.
struct BoxText {
    std::string text;
    bool cell = false;
    int32_t cellWidth = 0, cellHeight = 0;
};

BoxText ExpandBoxText(const char* text, int32_t width, int32_t height) {
    BoxText out;
    out.text = text ? text : "";
    std::string& s = out.text;
    // Every step removes one at sign and adds none, so the loop ends.
    for (size_t at = s.find('@'); at != std::string::npos && at + 1 < s.size();
         at = s.find('@', at)) {
        const char code = s[at + 1];
        if (code == 'L' || code == 'H') {
            s.replace(at, 2, std::to_string(code == 'L' ? width : height));
        } else if (code == 'D') {
            size_t used = 0;
            int32_t w = 0, h = 0;
            if (ReadCell(s.c_str() + at + 2, &used, &w, &h)) {
                s.erase(at, 2 + used);
                out.cell = true;
                out.cellWidth = w;
                out.cellHeight = h;
            } else {
                s.erase(at, 1);
            }
        } else {
            break;
        }
    }
    return out;
}

} // namespace

namespace orvex {

int DrawTextBox(const SCENE2D* /*store*/, HDC dc, int32_t x, int32_t y, int32_t width,
                int32_t height, double angle, int32_t /*value2*/, const char* text) {
    if (width == 0 || height == 0) return 0;
    BoxText expanded;
    try {
        expanded = ExpandBoxText(text, width, height);
    } catch (const std::bad_alloc&) {
        return 0; // no memory for the text: nothing drawn
    }
    {
        StockSelection pen(dc, NULL_PEN);
        const RECT2D box{0, 0, width, height};
        box.Draw(x, y, angle, dc);
    }
    int32_t w = width, h = height;
    if (expanded.cell) {
        w = Clamp32(int64_t(expanded.cellWidth) * int64_t(expanded.text.size()));
        h = expanded.cellHeight;
    }
    if (!expanded.text.empty()) ST5(dc, x, y, w, h, angle, expanded.text.c_str());
    return 1;
}

int DrawLine(const SCENE2D* /*store*/, HDC dc, int32_t x, int32_t y, int32_t length, double angle) {
    const POINT2D line[2] = {{0, 0}, {length, 0}};
    PT217(line, 2, x, y, angle, 1, dc);
    return 1;
}

int DrawArrowHead(const SCENE2D* /*store*/, HDC dc, int32_t x, int32_t y, int32_t length,
                  int32_t width, double angle) {
    const int32_t w = width / 2;
    const POINT2D head[3] = {
        {0, 0}, {Clamp32(-int64_t(length)), Clamp32(-int64_t(w))}, {Clamp32(-int64_t(length)), w}};
    PT217(head, 3, x, y, angle, 0, dc);
    return 1;
}

int DrawArrow(const SCENE2D* /*store*/, HDC dc, int32_t x, int32_t y, int32_t length, int32_t width,
              double angle, int style) {
    const int32_t h = width / 2;
    const int32_t mh = Clamp32(-int64_t(h));
    const int32_t l2 = Clamp32(2 * int64_t(width));
    const int32_t back = Clamp32(int64_t(length) - l2);
    const bool startHead = (style & 0x8) != 0, endHead = (style & 0x10) != 0;

    const POINT2D startPoints[5] = {{l2, 0}, {l2, mh}, {0, 0}, {l2, h}, {l2, 0}};
    const POINT2D endPoints[5] = {{back, 0}, {back, h}, {length, 0}, {back, mh}, {back, 0}};
    auto head = [&](const POINT2D* p) {
        if (style & 0x2)
            PT217(p + 1, 3, x, y, angle, 1, dc); // two open strokes
        else if (style & 0x4)
            PT217(p + 1, 3, x, y, angle, 0, dc); // filled
        else
            PT217(p, 5, x, y, angle, 1, dc); // outlined
    };
    if (startHead) head(startPoints);
    if (endHead) head(endPoints);
    // Without a head the shaft runs to that end's tip.
    const POINT2D shaft[2] = {{startHead ? l2 : 0, 0}, {endHead ? back : length, 0}};
    PT217(shaft, 2, x, y, angle, 1, dc);
    return 1;
}

int DrawElevationSymbol(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t width,
                        int32_t height, double angle, int32_t arrowSize) {
    if (width == 0 || height == 0) return 0;
    const int32_t s = arrowSize;
    const POINT2D left[2] = {{0, 0}, {0, height}};
    const POINT2D right[2] = {{width, 0}, {width, height}};
    PT217(left, 2, x, y, angle, 1, dc);
    PT217(right, 2, x, y, angle, 1, dc);
    const int32_t barBottom = Clamp32(int64_t(height) - s / 2);
    const POINT2D bar[4] = {{0, height}, {width, height}, {width, barBottom}, {0, barBottom}};
    PT217(bar, 4, x, y, angle, 0, dc);
    // Two arrows coming down onto the top of the box, a quarter of the width in from each side.
    const int32_t arrowLength = Clamp32(3 * int64_t(s));
    const int32_t top = Clamp32(int64_t(height) + arrowLength);
    POINT2D starts[2] = {{width / 4, top}, {Clamp32(int64_t(width) - width / 4), top}};
    PT219(starts, 2, starts, x, y, angle);
    for (const POINT2D& p : starts)
        DrawArrow(store, dc, p.x, p.y, arrowLength, s, angle - kPi / 2, 0x14);
    return 1;
}

int DrawEllipse(const SCENE2D* /*store*/, HDC dc, int32_t x, int32_t y, int32_t width,
                int32_t height, double angle, double start, double end, int mode) {
    if (width == 0 || height == 0 || mode < 0 || mode > 2) return 0;
    const int32_t hw = width / 2, hh = height / 2;
    const int64_t aw = hw < 0 ? -int64_t(hw) : hw, ah = hh < 0 ? -int64_t(hh) : hh;
    // The box turned with the primitive: only its centre is kept, the ellipse stays upright.
    POINT2D corners[4] = {{Clamp32(-aw), Clamp32(-ah)},
                          {Clamp32(aw), Clamp32(-ah)},
                          {Clamp32(aw), Clamp32(ah)},
                          {Clamp32(-aw), Clamp32(ah)}};
    PT219(corners, 4, corners, x, y, angle);
    RECT2D bounds;
    bounds.SetFromPoints(corners, 4);
    const int32_t cx = int32_t((int64_t(bounds.xmin) + bounds.xmax) / 2);
    const int32_t cy = int32_t((int64_t(bounds.ymin) + bounds.ymax) / 2);
    const int left = Clamp32(cx - aw), right = Clamp32(cx + aw);
    const int top = Clamp32(cy + ah), bottom = Clamp32(cy - ah);
    if (mode == 0) return Ellipse(dc, left, top, right, bottom) ? 1 : 0;

    POINT2D radial[2] = {{hw, 0}, {hw, 0}};
    PT219(&radial[0], 1, &radial[0], cx, cy, angle + start);
    PT219(&radial[1], 1, &radial[1], cx, cy, angle + end);
    const BOOL done =
        mode == 1
            ? Arc(dc, left, top, right, bottom, radial[0].x, radial[0].y, radial[1].x, radial[1].y)
            : Pie(dc, left, top, right, bottom, radial[0].x, radial[0].y, radial[1].x, radial[1].y);
    return done ? 1 : 0;
}

int DrawRotatedRect(const SCENE2D* /*store*/, HDC dc, int32_t x, int32_t y, int32_t width,
                    int32_t height, double angle) {
    if (width == 0 || height == 0) return 0;
    const RECT2D box{0, 0, width, height};
    box.Draw(x, y, angle, dc);
    return 1;
}

int DrawWallBody(const SCENE2D* /*store*/, HDC dc, const POINT2D* slots, int openingCount) {
    if (!slots) return 0;
    const int32_t length = slots[1].x, thickness = slots[1].y;
    if (length == 0 || thickness == 0) return 0;
    const int n = openingCount > 0 ? openingCount : 0;
    double angle = DRAWPRIM_SlotDouble(slots[2]);
    const double startCut = DRAWPRIM_SlotDouble(slots[3]);
    const double endCut = DRAWPRIM_SlotDouble(slots[4]);
    const POINT2D* openings = slots + 5;

    int32_t from = 0;
    for (int i = 0; i <= n; ++i) {
        const int32_t to = i < n ? openings[i].x : length;
        const double cutA = i == 0 ? startCut : 0.0;
        const double cutB = i == n ? endCut : 0.0;
        POINT2D box[4];
        POINT2D::Tab_SetRotatedRectCutEnds(
            box, slots[0].x, slots[0].y, Clamp32(int64_t(to) - from), thickness, from, 0, &angle,
            scene2d_detail::WallBuilderCut(cutA), scene2d_detail::WallBuilderCut(cutB));
        {
            StockSelection pen(dc, NULL_PEN);
            POINT2D::Tab_Draw(box, 4, 0, dc);
        }
        // A cut end meets another wall: its edge is left open. A square end (0 or pi), and
        // the sides of an opening, are closed.
        const bool openStart = !AG3(cutA, 0.0) && !AG3(cutA, kPi);
        const bool openEnd = !AG3(cutB, 0.0) && !AG3(cutB, kPi);
        MoveToEx(dc, box[3].x, box[3].y, nullptr);
        LineTo(dc, box[0].x, box[0].y);
        if (openStart)
            MoveToEx(dc, box[1].x, box[1].y, nullptr);
        else
            LineTo(dc, box[1].x, box[1].y);
        LineTo(dc, box[2].x, box[2].y);
        if (!openEnd) LineTo(dc, box[3].x, box[3].y);
        if (i < n) from = Clamp32(int64_t(openings[i].x) + openings[i].y);
    }
    return 1;
}

} // namespace orvex
