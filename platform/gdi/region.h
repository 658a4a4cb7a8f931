// Regions: sets of device pixels kept as horizontal bands of sorted, disjoint x-intervals
// (the classic banded form, so combining two regions is a merge, not a pixel walk). Used by
// the HRGN calls, by clipping, and internally as the pixel set of every filled figure.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <vector>

namespace platform::gdi {

struct Band {
    int top;
    int bottom;         // exclusive
    std::vector<int> x; // pairs [x0, x1), sorted, disjoint and not touching
};

class Region {
  public:
    Region() = default;
    static Region FromRect(int left, int top, int right, int bottom); // empty when inverted

    bool Empty() const { return bands_.empty(); }
    RECT Box() const;       // {0,0,0,0} when empty
    int Complexity() const; // NULLREGION, SIMPLEREGION or COMPLEXREGION
    bool Contains(int x, int y) const;
    bool IntersectsRect(int left, int top, int right, int bottom) const;
    void Offset(int dx, int dy);
    bool operator==(const Region& other) const;
    // Intervals of row y (pairs [x0, x1)), or null when the row is empty.
    const std::vector<int>* Row(int y) const;
    const std::vector<Band>& Bands() const { return bands_; }

    // a op b with op one of RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF (RGN_COPY gives a).
    static Region Combine(const Region& a, const Region& b, int op);
    Region Intersect(const Region& b) const { return Combine(*this, b, RGN_AND); }
    Region Subtract(const Region& b) const { return Combine(*this, b, RGN_DIFF); }
    Region Unite(const Region& b) const { return Combine(*this, b, RGN_OR); }

    // Rows are appended from the top down; each row's intervals sorted or not, overlapping
    // or not (they are normalised). Consecutive equal rows merge into one band.
    void AppendRow(int y, std::vector<int>&& intervals);
    // The same from a list the caller keeps (copied only when it starts a band of its own).
    void AppendRow(int y, const std::vector<int>& intervals);
    // Appends the band [top, bottom) below the last one (its pairs normalised here); false,
    // leaving the region as it was, when the band is inverted or overlaps the last one.
    bool AppendBandBelow(int top, int bottom, std::vector<int> intervals);

  private:
    // a AND the rectangle [left, right) x [top, bottom).
    static Region IntersectRect(const Region& a, int left, int top, int right, int bottom);
    bool JoinsLastBand(int top, const std::vector<int>& x);
    void AppendBand(int top, int bottom, const std::vector<int>& x);
    void AppendBand(int top, int bottom, std::vector<int>&& x);
    std::vector<Band> bands_;
};

// Normalises a list of [x0, x1) pairs: sorted, merged where they overlap or touch.
void NormaliseIntervals(std::vector<int>& x);

// The pixel set of a handle's region; null for a bad handle. The address stays valid while
// the region lives and is not changed.
const Region* RegionOf(HRGN rgn);

} // namespace platform::gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// Pixels of the polygon as Polygon fills them (right and bottom edges excluded), with
// fillMode ALTERNATE or WINDING.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dest = src1 op src2 (src2 unused for RGN_COPY); returns the complexity of dest or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, RECT* box);
int OffsetRgn(HRGN rgn, int dx, int dy);
