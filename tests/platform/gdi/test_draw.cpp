#include "gdi_fixture.h"

#include <cstdlib>
#include <vector>

using namespace gditest;

namespace {

TEST(Rop2, SetPixelNotXorBlackTwiceRestoresWhite) {
    Canvas c(4, 4);
    SetROP2(c.dc, R2_NOTXORPEN);
    SetPixel(c.dc, 1, 1, kBlack);
    EXPECT_EQ(c.At(1, 1), kBlack);
    SetPixel(c.dc, 1, 1, kBlack);
    EXPECT_EQ(c.At(1, 1), kWhite);
}

TEST(Rop2, EachOperationOnOnePixel) {
    const uint32_t P = 0x00F0CC0F, D = 0x0033AA55; // COLORREF values of pen and destination
    struct Case {
        int rop;
        uint32_t expected;
    } cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(P | D)},
        {R2_MASKNOTPEN, ~P & D},
        {R2_NOTCOPYPEN, ~P},
        {R2_MASKPENNOT, P & ~D},
        {R2_NOT, ~D},
        {R2_XORPEN, P ^ D},
        {R2_NOTMASKPEN, ~(P & D)},
        {R2_MASKPEN, P & D},
        {R2_NOTXORPEN, ~(P ^ D)},
        {R2_NOP, D},
        {R2_MERGENOTPEN, ~P | D},
        {R2_COPYPEN, P},
        {R2_MERGEPENNOT, P | ~D},
        {R2_MERGEPEN, P | D},
        {R2_WHITE, 0xFFFFFF},
    };
    Canvas c(3, 3);
    for (const Case& k : cases) {
        c.Set(1, 1, D);
        SetROP2(c.dc, k.rop);
        SetPixel(c.dc, 1, 1, P);
        EXPECT_EQ(c.At(1, 1), k.expected & 0xFFFFFF) << "R2 code " << k.rop;
        // The same operation applies to lines and fills.
        c.Set(1, 1, D);
        Selected pen(c.dc, CreatePen(PS_SOLID, 1, P));
        MoveToEx(c.dc, 1, 1, nullptr);
        LineTo(c.dc, 2, 1);
        EXPECT_EQ(c.At(1, 1), k.expected & 0xFFFFFF) << "line, R2 code " << k.rop;
        c.Set(1, 1, D);
        Selected brush(c.dc, CreateSolidBrush(P));
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        Rectangle(c.dc, 1, 1, 3, 3);
        EXPECT_EQ(c.At(1, 1), k.expected & 0xFFFFFF) << "fill, R2 code " << k.rop;
    }
}

TEST(Lines, ExcludeTheLastPointAndStepLikeBresenham) {
    Canvas c(12, 6);
    MoveToEx(c.dc, 1, 1, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 6, 1));
    EXPECT_EQ(c.Row(1, kBlack), ".#####......");
    POINT cp{};
    GetCurrentPositionEx(c.dc, &cp);
    EXPECT_EQ(cp.x, 6);
    c.Fill(kWhite);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 10, 5);
    EXPECT_EQ(c.Picture(kBlack), "#...........\n"
                                 ".##.........\n"
                                 "...##.......\n"
                                 ".....##.....\n"
                                 ".......##...\n"
                                 ".........#..\n"); // 4.5 rounds up
    // A polyline's joints are drawn once: XOR leaves no gap at the corner.
    c.Fill(kWhite);
    SetROP2(c.dc, R2_XORPEN);
    Selected pen(c.dc, CreatePen(PS_SOLID, 0, kWhite));
    POINT pts[] = {{1, 1}, {5, 1}, {5, 4}};
    Polyline(c.dc, pts, 3);
    EXPECT_EQ(c.Count(kBlack), 7);
    EXPECT_EQ(c.At(5, 1), kBlack);
    EXPECT_EQ(c.At(5, 4), kWhite);
}

TEST(Lines, DashPatternsOfOnePixelPens) {
    struct Case {
        int style;
        const char* pattern; // 48 pixels: '#' pen, 'o' background colour
    } cases[] = {
        {PS_SOLID, "################################################"},
        {PS_DASH, "##################oooooo##################oooooo"},
        {PS_DOT, "###ooo###ooo###ooo###ooo###ooo###ooo###ooo###ooo"},
        {PS_DASHDOT, "#########oooooo###oooooo#########oooooo###oooooo"},
        {PS_DASHDOTDOT, "#########ooo###ooo###ooo#########ooo###ooo###ooo"},
    };
    const COLORREF grey = RGB(128, 128, 128), bk = RGB(0, 200, 0);
    for (const Case& k : cases) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            Canvas c(50, 3, grey);
            SetBkColor(c.dc, bk);
            SetBkMode(c.dc, mode);
            Selected pen(c.dc, CreatePen(k.style, 0, kRed));
            MoveToEx(c.dc, 0, 1, nullptr);
            LineTo(c.dc, 48, 1);
            std::string got;
            for (int x = 0; x < 48; ++x) {
                COLORREF v = c.At(x, 1);
                got += v == kRed ? '#' : v == bk ? 'o' : v == grey ? '-' : '?';
            }
            std::string want = k.pattern;
            if (mode == TRANSPARENT)
                for (char& ch : want)
                    if (ch == 'o') ch = '-';
            EXPECT_EQ(got, want) << "style " << k.style << " mode " << mode;
        }
    }
}

TEST(Lines, DashPatternRunsOnAcrossConnectedLines) {
    Canvas c(30, 30);
    SetBkMode(c.dc, TRANSPARENT);
    Selected pen(c.dc, CreatePen(PS_DOT, 0, kBlack));
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 4, 0); // ###. then the pattern continues at position 4
    LineTo(c.dc, 8, 0);
    EXPECT_EQ(c.Row(0, kBlack).substr(0, 9), "###...##.");
    // A wide pen ignores the dash style, as Windows' simple pens do.
    c.Fill(kWhite);
    Selected wide(c.dc, CreatePen(PS_DASH, 3, kBlack));
    MoveToEx(c.dc, 2, 10, nullptr);
    LineTo(c.dc, 28, 10);
    EXPECT_EQ(c.Row(10, kBlack).substr(3, 24), std::string(24, '#'));
}

TEST(Lines, FarAwayCoordinatesCostNothingAndStayExact) {
    Canvas c(20, 20);
    // A line from far outside through the surface: only its visible pixels are stepped.
    MoveToEx(c.dc, -1000000000, 5, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 1000000000, 5));
    EXPECT_EQ(c.Row(5, kBlack), std::string(20, '#'));
    EXPECT_EQ(c.Count(kBlack), 20);
    // A steep one stays on column 0 while it crosses the surface.
    c.Fill(kWhite);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 20000, 2000000);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(c.At(0, y), kBlack) << y;
    EXPECT_EQ(c.Count(kBlack), 20);
    // A diagonal entering from far away hits exactly the pixels (x, x + 10).
    c.Fill(kWhite);
    MoveToEx(c.dc, -1000000, -999990, nullptr);
    LineTo(c.dc, 1000000, 1000010);
    EXPECT_EQ(c.Count(kBlack), 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(c.At(x, x + 10), kBlack) << x;
    // Huge figures are clipped, not walked.
    c.Fill(kWhite);
    Selected brush(c.dc, CreateSolidBrush(kRed));
    EXPECT_TRUE(Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_EQ(c.Count(kRed), 400);
    EXPECT_TRUE(Rectangle(c.dc, -2000000000, 3, 2000000000, 2000000000));
    EXPECT_EQ(c.At(0, 3), kBlack);
}

TEST(Lines, WidePenCoversItsWidthWithRoundEnds) {
    Canvas c(20, 12);
    Selected pen(c.dc, CreatePen(PS_SOLID, 5, kBlack));
    MoveToEx(c.dc, 5, 5, nullptr);
    LineTo(c.dc, 14, 5);
    for (int y = 3; y <= 7; ++y)
        EXPECT_EQ(c.At(9, y), kBlack) << y;
    EXPECT_EQ(c.At(9, 2), kWhite);
    EXPECT_EQ(c.At(9, 8), kWhite);
    EXPECT_EQ(c.At(3, 5), kBlack); // round end reaches beyond the end point
    EXPECT_EQ(c.At(3, 3), kWhite);
    // Pen width is in logical units: 2 device pixels per unit make it 6 wide.
    c.Fill(kWhite);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetViewportExtEx(c.dc, 2, 2, nullptr);
    Selected thin(c.dc, CreatePen(PS_SOLID, 3, kBlack));
    MoveToEx(c.dc, 2, 3, nullptr);
    LineTo(c.dc, 8, 3);
    int rows = 0;
    for (int y = 0; y < 12; ++y)
        rows += c.At(10, y) == kBlack;
    EXPECT_EQ(rows, 6);
}

TEST(Figures, RectangleExcludesRightAndBottomEdges) {
    Canvas c(10, 8);
    Selected brush(c.dc, CreateSolidBrush(kRed));
    Rectangle(c.dc, 1, 1, 8, 6);
    EXPECT_EQ(c.Picture(kBlack), "..........\n"
                                 ".#######..\n"
                                 ".#.....#..\n"
                                 ".#.....#..\n"
                                 ".#.....#..\n"
                                 ".#######..\n"
                                 "..........\n"
                                 "..........\n");
    EXPECT_EQ(c.Count(kRed), 5 * 3);
    // Without a pen the figure is one pixel smaller.
    c.Fill(kWhite);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 1, 1, 8, 6);
    EXPECT_EQ(c.Count(kRed), 6 * 4);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(7, 1), kWhite);
    // Inverted corners are normalised.
    c.Fill(kWhite);
    Rectangle(c.dc, 8, 6, 1, 1);
    EXPECT_EQ(c.Count(kRed), 6 * 4);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
}

TEST(Figures, InsideFramePenStaysInTheBox) {
    Canvas c(30, 30);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Selected pen(c.dc, CreatePen(PS_INSIDEFRAME, 5, kBlack));
    Rectangle(c.dc, 5, 5, 25, 25);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 5 || x >= 25 || y < 5 || y >= 25) {
                ASSERT_EQ(c.At(x, y), kWhite) << x << "," << y << "\n" << c.Picture(kBlack);
            }
    // Five pixels of pen on each side, the inside left alone (hollow brush).
    EXPECT_EQ(c.Row(15, kBlack), ".....#####..........#####.....");
    // A solid pen of the same width straddles the outline instead.
    c.Fill(kWhite);
    Selected solid(c.dc, CreatePen(PS_SOLID, 5, kBlack));
    Rectangle(c.dc, 5, 5, 25, 25);
    EXPECT_EQ(c.Row(15, kBlack), "...#####..............#####...");
}

TEST(Figures, EllipseIsSymmetricAndInsideItsBox) {
    Canvas c(24, 16);
    Selected brush(c.dc, CreateSolidBrush(kBlue));
    Ellipse(c.dc, 2, 2, 22, 14);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            COLORREF v = c.At(x, y);
            if (x < 2 || x >= 22 || y < 2 || y >= 14) {
                EXPECT_EQ(v, kWhite) << x << "," << y;
            }
            // mirror images about the box centre
            EXPECT_EQ(v == kWhite, c.At(23 - x, y) == kWhite) << x << "," << y;
            EXPECT_EQ(v == kWhite, c.At(x, 15 - y) == kWhite) << x << "," << y;
        }
    EXPECT_EQ(c.At(12, 8), kBlue);
    EXPECT_EQ(c.At(2, 2), kWhite);
    EXPECT_EQ(c.At(2, 8), kBlack);  // leftmost outline point
    EXPECT_EQ(c.At(12, 2), kBlack); // top
    EXPECT_EQ(c.At(21, 8), kBlack);
    EXPECT_EQ(c.At(12, 13), kBlack);
}

TEST(Figures, PolygonFillModes) {
    // Two overlapping squares in one PolyPolygon, same direction: ALTERNATE leaves the
    // overlap empty, WINDING fills it.
    POINT pts[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {6, 6}, {16, 6}, {16, 16}, {6, 16}};
    int counts[] = {4, 4};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(20, 20);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        Selected brush(c.dc, CreateSolidBrush(kGreen));
        SetPolyFillMode(c.dc, mode);
        EXPECT_TRUE(PolyPolygon(c.dc, pts, counts, 2));
        EXPECT_EQ(c.At(3, 3), kGreen);
        EXPECT_EQ(c.At(15, 15), kGreen);
        EXPECT_EQ(c.At(9, 9), mode == WINDING ? kGreen : kWhite);
        EXPECT_EQ(c.At(12, 3), kWhite); // right edge excluded
        EXPECT_EQ(c.Count(kGreen), mode == WINDING ? 100 + 100 - 36 : 200 - 72);
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
    }
}

TEST(Figures, PolygonOutlineAndFillDoNotOverlap) {
    Canvas c(12, 12);
    SetROP2(c.dc, R2_XORPEN);
    Selected pen(c.dc, CreatePen(PS_SOLID, 0, kWhite));
    Selected brush(c.dc, CreateSolidBrush(kWhite));
    POINT tri[] = {{1, 1}, {10, 1}, {1, 10}};
    Polygon(c.dc, tri, 3);
    // XOR with white everywhere the figure touches: every touched pixel turns black once.
    int black = c.Count(kBlack);
    EXPECT_GT(black, 40);
    EXPECT_EQ(c.Count(kWhite) + black, 144);
    EXPECT_EQ(c.At(1, 1), kBlack);
    EXPECT_EQ(c.At(3, 3), kBlack);
}

TEST(Figures, PieAndChordFillTheirPart) {
    Canvas c(40, 40);
    Selected brush(c.dc, CreateSolidBrush(kRed));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // Counterclockwise from the right (3 o'clock) to the top (12 o'clock): upper right quarter.
    Pie(c.dc, 0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(c.At(28, 12), kRed);
    EXPECT_EQ(c.At(12, 12), kWhite);
    EXPECT_EQ(c.At(28, 28), kWhite);
    EXPECT_EQ(c.At(12, 28), kWhite);
    // Clockwise the same radials give the other three quarters.
    c.Fill(kWhite);
    SetArcDirection(c.dc, AD_CLOCKWISE);
    Pie(c.dc, 0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(c.At(28, 12), kWhite);
    EXPECT_EQ(c.At(12, 12), kRed);
    EXPECT_EQ(c.At(28, 28), kRed);
    SetArcDirection(c.dc, AD_COUNTERCLOCKWISE);
    // A mapping that flips y does not turn the direction round: it holds on the device.
    c.Fill(kWhite);
    SaveDC(c.dc);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetViewportOrgEx(c.dc, 0, 40, nullptr);
    SetViewportExtEx(c.dc, 1, -1, nullptr);
    Pie(c.dc, 0, 0, 40, 40, 40, 20, 20, 40); // radials right, then top (y up)
    EXPECT_EQ(c.At(28, 12), kRed);           // the upper right quarter
    EXPECT_EQ(c.At(12, 28), kWhite);
    RestoreDC(c.dc, -1);
    // A chord over the same radials leaves the triangle towards the centre empty.
    c.Fill(kWhite);
    Chord(c.dc, 0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(c.At(33, 7), kRed);
    EXPECT_EQ(c.At(24, 16), kWhite);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    // An arc draws the outline only.
    c.Fill(kWhite);
    Arc(c.dc, 0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(c.At(39, 19), kBlack);
    EXPECT_EQ(c.At(0, 19), kWhite);
    EXPECT_EQ(c.Count(kRed), 0);
}

// A box about 1e9 pixels wide asks for billions of arc segments: the count is bounded before
// it becomes an int, so the arc still follows its curve (here, nearly flat at its top).
TEST(Figures, ArcsOfHugeBoxesFollowTheirCurve) {
    enum Kind { kArc, kArcTo, kChord, kPie };
    for (Kind kind : {kArc, kArcTo, kChord, kPie}) {
        SCOPED_TRACE(kind);
        Canvas c(100, 30);
        const int l = -500000000 + 50, t = 10, r = 500000000 + 50, b = 500000010;
        // Both radials straight up: the whole ellipse, starting and ending at its top.
        switch (kind) {
        case kArc:
            EXPECT_TRUE(Arc(c.dc, l, t, r, b, 50, 0, 50, 0));
            break;
        case kArcTo:
            MoveToEx(c.dc, 50, 10, nullptr);
            EXPECT_TRUE(ArcTo(c.dc, l, t, r, b, 50, 0, 50, 0));
            break;
        case kChord:
            EXPECT_TRUE(Chord(c.dc, l, t, r, b, 50, 0, 50, 0));
            break;
        case kPie:
            EXPECT_TRUE(Pie(c.dc, l, t, r, b, 50, 0, 50, 0));
            break;
        }
        EXPECT_EQ(c.Row(10, kBlack), std::string(100, '#'));
        EXPECT_EQ(c.Row(5, kBlack), std::string(100, '.'));
    }
    // A full ellipse of the same size: the same top line.
    Canvas c(100, 30);
    EXPECT_TRUE(Ellipse(c.dc, -500000000 + 50, 10, 500000000 + 50, 500000010));
    EXPECT_EQ(c.Row(10, kBlack), std::string(100, '#'));
}

TEST(Brushes, HatchPixels) {
    // Lines every 8 pixels from the brush origin; background in bk colour when OPAQUE.
    struct Case {
        int hatch;
        bool (*on)(int x, int y);
    } cases[] = {
        {HS_HORIZONTAL, [](int, int y) { return y % 8 == 0; }},
        {HS_VERTICAL, [](int x, int) { return x % 8 == 0; }},
        {HS_FDIAGONAL, [](int x, int y) { return (x - y) % 8 == 0; }},
        {HS_BDIAGONAL, [](int x, int y) { return (x + y) % 8 == 7; }},
        {HS_CROSS, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
        {HS_DIAGCROSS, [](int x, int y) { return (x - y) % 8 == 0 || (x + y) % 8 == 7; }},
    };
    const COLORREF grey = RGB(100, 100, 100), bk = RGB(250, 250, 0);
    for (const Case& k : cases) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            Canvas c(16, 16, grey);
            SetBkColor(c.dc, bk);
            SetBkMode(c.dc, mode);
            HBRUSH br = CreateHatchBrush(k.hatch, kBlue);
            RECT r{0, 0, 16, 16};
            FillRect(c.dc, &r, br);
            DeleteObject(br);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    COLORREF want = k.on(x, y) ? kBlue : mode == OPAQUE ? bk : grey;
                    ASSERT_EQ(c.At(x, y), want) << "hatch " << k.hatch << " at " << x << "," << y;
                }
        }
    }
}

TEST(Brushes, PatternBrushFromAMonochromeBitmapUsesTextAndBackgroundColours) {
    // 2 x 2 checker: rows top-down, padded to 2 bytes.
    const uint8_t rows[] = {0x80, 0, 0x40, 0};
    HBITMAP pattern = CreateBitmap(2, 2, 1, 1, rows);
    ASSERT_NE(pattern, 0u);
    HBRUSH br = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    Canvas c(4, 4);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    RECT r{0, 0, 4, 4};
    FillRect(c.dc, &r, br);
    EXPECT_EQ(c.At(0, 0), kBlue); // 1 bit
    EXPECT_EQ(c.At(1, 0), kRed);  // 0 bit
    EXPECT_EQ(c.At(0, 1), kRed);
    EXPECT_EQ(c.At(1, 1), kBlue);
    EXPECT_EQ(c.At(2, 2), kBlue);
    DeleteObject(br);
}

TEST(Rects, FrameInvertAndFocus) {
    Canvas c(8, 6);
    RECT r{1, 1, 7, 5};
    HBRUSH br = CreateSolidBrush(kRed);
    FrameRect(c.dc, &r, br);
    EXPECT_EQ(c.Picture(kRed), "........\n"
                               ".######.\n"
                               ".#....#.\n"
                               ".#....#.\n"
                               ".######.\n"
                               "........\n");
    DeleteObject(br);
    c.Fill(kWhite);
    InvertRect(c.dc, &r);
    EXPECT_EQ(c.Count(kBlack), 6 * 4);
    c.Fill(kWhite);
    DrawFocusRect(c.dc, &r);
    int dotted = c.Count(kBlack);
    EXPECT_GT(dotted, 5);
    EXPECT_LT(dotted, 16);
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.Count(kWhite), 48);
}

TEST(Clipping, PolygonClipThenFillingEverythingPaintsOnlyInside) {
    Canvas c(30, 30);
    POINT tri[] = {{2, 2}, {27, 5}, {10, 27}};
    HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
    ASSERT_NE(rgn, 0u);
    EXPECT_EQ(SelectClipRgn(c.dc, rgn), COMPLEXREGION);
    RECT all{0, 0, 30, 30};
    FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    int inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool in = PtInRegion(rgn, x, y);
            inside += in;
            ASSERT_EQ(c.At(x, y) == kBlack, in) << x << "," << y;
        }
    EXPECT_GT(inside, 200);
    // The DC copied the region: changing it afterwards changes nothing.
    SetRectRgn(rgn, 0, 0, 30, 30);
    c.Fill(kWhite);
    FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Count(kBlack), inside);
    DeleteObject(rgn);
    // Lines and pixels are clipped too.
    c.Fill(kWhite);
    IntersectClipRect(c.dc, 0, 0, 5, 30);
    MoveToEx(c.dc, 0, 10, nullptr);
    LineTo(c.dc, 30, 10);
    EXPECT_EQ(SetPixel(c.dc, 20, 20, kRed), CLR_INVALID);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(c.At(x, 10) == kBlack, PtVisible(c.dc, x, 10) != 0) << x;
}

TEST(Clipping, RectanglesBoxesAndRemoval) {
    Canvas c(20, 10);
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 12, 8), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(c.dc, 5, 0, 7, 10), COMPLEXREGION);
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 12);
    EXPECT_EQ(box.bottom, 8);
    RECT all{0, 0, 20, 10};
    FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Count(kBlack), (10 - 2) * 6);
    EXPECT_EQ(c.At(6, 4), kWhite);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc, copy), 1);
    EXPECT_FALSE(PtInRegion(copy, 6, 4));
    EXPECT_TRUE(PtInRegion(copy, 3, 4));
    EXPECT_EQ(SelectClipRgn(c.dc, 0), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(c.dc, copy), 0);
    EXPECT_EQ(IntersectClipRect(c.dc, 30, 30, 40, 40), NULLREGION);
    EXPECT_EQ(GetClipBox(c.dc, &box), NULLREGION);
    DeleteObject(copy);
    // Clip rectangles are logical: with a mapping they become device pixels.
    SelectClipRgn(c.dc, 0);
    SetViewportOrgEx(c.dc, 10, 0, nullptr);
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 2);
    c.Fill(kWhite);
    FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.At(10, 0), kBlack);
    EXPECT_EQ(c.At(9, 0), kWhite);
    EXPECT_EQ(c.Count(kBlack), 4);
}

TEST(FloodFill, StopsAtTheBorderOrFillsOneColour) {
    Canvas c(20, 20);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 2, 2, 12, 12);
    Selected brush(c.dc, CreateSolidBrush(kGreen));
    EXPECT_TRUE(FloodFill(c.dc, 5, 5, kBlack));
    EXPECT_EQ(c.Count(kGreen), 8 * 8);
    EXPECT_EQ(c.At(1, 1), kWhite);
    // Starting on the border colour fails.
    EXPECT_FALSE(FloodFill(c.dc, 2, 2, kBlack));
    // Surface mode: the white outside, around the frame.
    EXPECT_TRUE(ExtFloodFill(c.dc, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(c.Count(kWhite), 0);
    EXPECT_EQ(c.Count(kBlack), 36);
    EXPECT_FALSE(ExtFloodFill(c.dc, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_FALSE(FloodFill(c.dc, 50, 50, kBlack));
}

TEST(Paths, RecordedFiguresAreStrokedOrFilled) {
    Canvas c(20, 20);
    ASSERT_TRUE(BeginPath(c.dc));
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 17, 2);
    LineTo(c.dc, 17, 17);
    LineTo(c.dc, 2, 17);
    CloseFigure(c.dc);
    ASSERT_TRUE(EndPath(c.dc));
    EXPECT_EQ(c.Count(kBlack), 0); // nothing drawn while recording
    Selected brush(c.dc, CreateSolidBrush(kRed));
    ASSERT_TRUE(StrokeAndFillPath(c.dc));
    EXPECT_EQ(c.At(2, 2), kBlack);
    EXPECT_EQ(c.At(17, 10), kBlack);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(18, 10), kWhite);
    // The path is used up.
    EXPECT_FALSE(StrokePath(c.dc));
    // A path turned into a clip region.
    c.Fill(kWhite);
    BeginPath(c.dc);
    Ellipse(c.dc, 0, 0, 20, 20);
    EndPath(c.dc);
    ASSERT_TRUE(SelectClipPath(c.dc, RGN_COPY));
    RECT all{0, 0, 20, 20};
    FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.At(10, 10), kBlack);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(19, 19), kWhite);
}

TEST(AntiAlias, SettingBlendsEdgesOnly) {
    platform::SetGdiAntiAlias(true);
    Canvas c(20, 20);
    Selected brush(c.dc, CreateSolidBrush(kBlack));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Ellipse(c.dc, 2, 2, 18, 18);
    int grey = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            COLORREF v = c.At(x, y);
            grey += v != kWhite && v != kBlack;
        }
    EXPECT_GT(grey, 8);
    EXPECT_EQ(c.At(10, 10), kBlack);
    platform::SetGdiAntiAlias(false);
}

} // namespace

namespace {

TEST(SaveRestore, ClipAndBrushOriginComeBack) {
    Canvas c(16, 16);
    int level = SaveDC(c.dc);
    IntersectClipRect(c.dc, 0, 0, 4, 4);
    SetBrushOrgEx(c.dc, 3, 0, nullptr);
    EXPECT_TRUE(RestoreDC(c.dc, level));
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 16);
    // The brush origin shifts hatch lines: vertical lines at x = 3, 11 instead of 0, 8.
    SetBrushOrgEx(c.dc, 3, 0, nullptr);
    HBRUSH br = CreateHatchBrush(HS_VERTICAL, kBlack);
    RECT all{0, 0, 16, 16};
    FillRect(c.dc, &all, br);
    DeleteObject(br);
    EXPECT_EQ(c.Row(5, kBlack), "...#.......#....");
}

TEST(Blit, AFlippedMappingDrawsBitmapsUpsideDown) {
    // Device heights of opposite signs mirror the picture, as on Windows.
    Canvas src(2, 2), dst(2, 2);
    src.Set(0, 0, kRed); // top row red
    src.Set(1, 0, kRed);
    SetMapMode(dst.dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dst.dc, 0, 2, nullptr);
    SetViewportExtEx(dst.dc, 1, -1, nullptr); // y up
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 1), kRed); // the red row lands at the bottom
    EXPECT_EQ(dst.At(0, 0), kWhite);
    // Asked with a negative height in that mapping, it comes out upright.
    dst.Fill(kWhite);
    StretchBlt(dst.dc, 0, 2, 2, -2, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kRed);
}

TEST(Blit, MonochromeDibSectionSourcesUseTheirColourTable) {
    // A mask made the engine's way: 1-bit DIB section, black and white table, bits set for
    // the pixels to keep.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } bi{{40, 8, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* bits = nullptr;
    HBITMAP mask =
        CreateDIBSection(0, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(mask, 0u);
    static_cast<uint8_t*>(bits)[0] = 0xF0; // left half white
    HDC mdc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mdc, mask);
    Canvas dst(8, 1, RGB(9, 9, 9));
    SetTextColor(dst.dc, kRed); // not used for DIB sections
    SetBkColor(dst.dc, kBlue);
    BitBlt(dst.dc, 0, 0, 8, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kWhite);
    EXPECT_EQ(dst.At(7, 0), kBlack);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mask);
}

TEST(Lines, NullPenDrawsNothingAndOnePixelFiguresShow) {
    Canvas c(8, 8);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    POINT pts[] = {{0, 0}, {7, 7}};
    EXPECT_TRUE(Polyline(c.dc, pts, 2));
    EXPECT_EQ(c.Count(kBlack), 0);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    Rectangle(c.dc, 3, 3, 4, 4); // one pixel of outline
    EXPECT_EQ(c.Count(kBlack), 1);
    EXPECT_EQ(c.At(3, 3), kBlack);
}

} // namespace
