// Small pieces the entry drawing and its renderers share.
#pragma once

#include "engine/base/penbrush.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvex::drawing {

// Selects a stock object for the scope and gives the previous one back.
struct StockSelection {
    HDC dc;
    HGDIOBJ old;
    StockSelection(HDC d, int which) : dc(d), old(SelectObject(d, GetStockObject(which))) {}
    ~StockSelection() {
        if (old) SelectObject(dc, old);
    }
    StockSelection(const StockSelection&) = delete;
    StockSelection& operator=(const StockSelection&) = delete;
};

// A solid brush with hatch -1: glass, drawn as a stipple of its colour.
inline bool IsTransparentBrush(const SBRUSH& b) {
    return b.style == BS_SOLID && b.hatch == -1;
}

// Whether the points' bounds meet the clip rectangle (always without one).
inline bool PointsMeetClip(const POINT2D* pts, int n, const RECT2D* clip) {
    if (!clip || n <= 0) return true;
    int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = INT32_MIN, ymax = INT32_MIN;
    for (int i = 0; i < n; ++i) {
        xmin = std::min(xmin, pts[i].x);
        ymin = std::min(ymin, pts[i].y);
        xmax = std::max(xmax, pts[i].x);
        ymax = std::max(ymax, pts[i].y);
    }
    return !(xmax < clip->xmin || xmin > clip->xmax || ymax < clip->ymin || ymin > clip->ymax);
}

// The figures of the dimensions of one drawing, so that the extension lines of a chain stop
// short of the figures of the others (an outer chain's lines cross the inner chains' figures on
// their way to what they measure). A drawing first collects them (its dimensions laid out, not
// drawn), then draws with them kept clear. Each box is a figure's four corners, with the entry
// of the dimension that writes it.
struct DimensionFigureBox {
    int owner = -1;
    POINT2D corners[4];
};
struct DimensionFigures {
    std::vector<DimensionFigureBox> boxes;
    bool collecting = false;
    int owner = -1; // the entry whose dimension is being laid out or drawn
};
// The figures of the drawing under way, or null (none kept clear); set for a drawing's scope.
DimensionFigures* CurrentDimensionFigures();
struct DimensionFiguresScope {
    DimensionFigures* before;
    explicit DimensionFiguresScope(DimensionFigures* figures);
    ~DimensionFiguresScope();
    DimensionFiguresScope(const DimensionFiguresScope&) = delete;
    DimensionFiguresScope& operator=(const DimensionFiguresScope&) = delete;
};

} // namespace orvex::drawing
