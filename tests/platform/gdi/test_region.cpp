/*
 * Checks region handles from several sides: the complexity code a call returns, the bounding box,
 * single points inside and outside, and the number of pixels covered. The shapes are small enough
 * for the expected numbers to be worked out by hand, with right and bottom edges exclusive
 * throughout. The last test moves from geometry to drawing and counts coloured pixels on a canvas,
 * where each step builds on the colours or clipping the step before it left behind.
 */
#include "gdi_fixture.h"

using namespace gditest;

namespace {

// Starts at -2 so that pixels wrongly covered just left of or above the origin are counted too.
// Pixels at or beyond w and h are not seen, so the limits must enclose the region under test.
int PixelCount(HRGN r, int w, int h) {
    int n = 0;
    for (int y = -2; y < h; ++y)
        for (int x = -2; x < w; ++x)
            n += PtInRegion(r, x, y) ? 1 : 0;
    return n;
}

TEST(Regions, CombineModes) {
    Rgn a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(5, 5, 15, 15)),
        d(CreateRectRgn(0, 0, 0, 0));
    // Each square has 100 pixels and they share 5 * 5 = 25, hence 175 for OR, 150 for XOR and 75
    // for DIFF. The out point for OR, (12, 2), lies within the bounding box but in neither square,
    // so a result that is only the box would fail.
    struct Case {
        int mode, result, pixels;
        RECT box;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, 25, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, 175, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, 150, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, 75, {0, 0, 10, 10}, {2, 7}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, 100, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    // The same destination region serves each mode, so a case also shows that the previous
    // contents are replaced.
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(d.h, a.h, b.h, c.mode), c.result) << c.mode;
        RECT box{};
        EXPECT_EQ(GetRgnBox(d.h, &box), c.result);
        EXPECT_EQ(box.left, c.box.left) << c.mode;
        EXPECT_EQ(box.top, c.box.top) << c.mode;
        EXPECT_EQ(box.right, c.box.right) << c.mode;
        EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
        EXPECT_TRUE(PtInRegion(d.h, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(d.h, c.out.x, c.out.y)) << c.mode;
        EXPECT_EQ(PixelCount(d.h, 20, 20), c.pixels) << c.mode;
    }
    // Disjoint AND is empty; a region can be its own operand.
    Rgn far(CreateRectRgn(50, 50, 60, 60));
    EXPECT_EQ(CombineRgn(d.h, a.h, far.h, RGN_AND), NULLREGION);
    // Starts with ones so that the zero below proves the box of an empty region is written.
    RECT box{1, 1, 1, 1};
    EXPECT_EQ(GetRgnBox(d.h, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
    EXPECT_EQ(CombineRgn(a.h, a.h, b.h, RGN_OR), COMPLEXREGION);
    // This point was only in the second square, so it shows that the first region now holds the
    // union.
    EXPECT_TRUE(PtInRegion(a.h, 14, 14));
    // Rebuilding the square from pieces gives an equal region.
    Rgn left(CreateRectRgn(0, 0, 5, 10)), right(CreateRectRgn(5, 0, 10, 10)),
        square(CreateRectRgn(0, 0, 10, 10));
    // The halves must be merged into one rectangle; two bands left side by side would not be a
    // SIMPLEREGION.
    EXPECT_EQ(CombineRgn(d.h, left.h, right.h, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(d.h, square.h));
}

TEST(Regions, PolygonRegionsInBothFillModes) {
    // A pentagram: ALTERNATE leaves the centre out, WINDING fills it.
    POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    Rgn alt(CreatePolygonRgn(star, 5, ALTERNATE)), wind(CreatePolygonRgn(star, 5, WINDING));
    // The outline winds twice around (50, 50), an even number, which ALTERNATE treats as outside.
    // The tip at (50, 10) is wound once, so both modes include it.
    EXPECT_FALSE(PtInRegion(alt.h, 50, 50));
    EXPECT_TRUE(PtInRegion(wind.h, 50, 50));
    EXPECT_TRUE(PtInRegion(alt.h, 50, 10));
    EXPECT_TRUE(PtInRegion(wind.h, 50, 10));
    EXPECT_FALSE(PtInRegion(alt.h, 5, 80));
    // A square polygon covers exactly the pixels of the rectangle region.
    POINT sq[] = {{3, 4}, {13, 4}, {13, 9}, {3, 9}};
    Rgn poly(CreatePolygonRgn(sq, 4, ALTERNATE)), rect(CreateRectRgn(3, 4, 13, 9));
    EXPECT_TRUE(EqualRgn(poly.h, rect.h));
    // 3 is neither ALTERNATE nor WINDING, and an unknown fill mode gives no region.
    EXPECT_EQ(CreatePolygonRgn(sq, 4, 3), 0u);
    EXPECT_EQ(CreatePolygonRgn(nullptr, 4, ALTERNATE), 0u);
}

TEST(Regions, EllipticAndRoundRegions) {
    Rgn e(CreateEllipticRgn(0, 0, 20, 10));
    RECT box{};
    EXPECT_EQ(GetRgnBox(e.h, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    EXPECT_TRUE(PtInRegion(e.h, 10, 5));
    EXPECT_FALSE(PtInRegion(e.h, 0, 0));
    // The last two arguments are the full width and height of the corner ellipse, so the corners
    // have a radius of 4. (10, 0) is on the straight part of the edge, while (0, 0) is cut away.
    Rgn rr(CreateRoundRectRgn(0, 0, 20, 20, 8, 8));
    EXPECT_TRUE(PtInRegion(rr.h, 10, 0));
    EXPECT_FALSE(PtInRegion(rr.h, 0, 0));
}

TEST(Regions, OffsetRectTestsAndBadHandles) {
    Rgn r(CreateRectRgn(10, 10, 0, 0)); // corners in any order
    RECT box{};
    GetRgnBox(r.h, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    // The region goes from 0..10 in both directions to 5..15 across and -5..5 down.
    EXPECT_EQ(OffsetRgn(r.h, 5, -5), SIMPLEREGION);
    GetRgnBox(r.h, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, -5);
    // This probe shares just the last pixel, (14, 4), with the region. The next one starts at (15,
    // 5), on the exclusive edges, so it touches without overlapping.
    RECT probe{14, 4, 20, 20};
    EXPECT_TRUE(RectInRegion(r.h, &probe));
    probe = {15, 5, 20, 20};
    EXPECT_FALSE(RectInRegion(r.h, &probe));
    EXPECT_EQ(CombineRgn(0xBADu, r.h, r.h, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(r.h, r.h, r.h, 9), ERROR);
    EXPECT_EQ(GetRgnBox(0, &box), ERROR);
    EXPECT_FALSE(PtInRegion(0, 0, 0));
    // A pen is not a region.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(OffsetRgn(pen, 1, 1), ERROR);
    DeleteObject(pen);
}

TEST(Regions, FillPaintInvertAndFrame) {
    Canvas c(12, 12);
    Rgn r(CreateRectRgn(2, 2, 8, 8));
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_TRUE(FillRgn(c.dc, r.h, red));
    EXPECT_EQ(c.Count(kRed), 36);
    EXPECT_TRUE(InvertRgn(c.dc, r.h));
    EXPECT_EQ(c.Count(RGB(0, 255, 255)), 36);
    c.Fill(kWhite);
    EXPECT_TRUE(FrameRgn(c.dc, r.h, red, 1, 1));
    // A frame one pixel thick leaves the inner 4 * 4 square untouched: 36 - 16 = 20. With two
    // pixels below, only a 2 * 2 hole remains.
    EXPECT_EQ(c.Count(kRed), 20);
    EXPECT_EQ(c.At(4, 4), kWhite);
    c.Fill(kWhite);
    EXPECT_TRUE(FrameRgn(c.dc, r.h, red, 2, 2));
    EXPECT_EQ(c.Count(kRed), 36 - 4);
    DeleteObject(red);
    // SelectObject with a region clips, as SelectClipRgn does.
    EXPECT_EQ(SelectObject(c.dc, r.h), HGDIOBJ(SIMPLEREGION));
    c.Fill(kWhite);
    RECT all{0, 0, 12, 12};
    FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    // The rectangle covers all 144 pixels, but just the 6 * 6 inside the clip turn black.
    EXPECT_EQ(c.Count(kBlack), 36);
}

} // namespace
