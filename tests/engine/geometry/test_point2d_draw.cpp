// Drawing of point tables, marks and segment lists, checked on the pixels of a DIB section.
#include "draw_test_util.h"
#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class PointTableDraw : public GeometryDrawTest {};

// ---------------------------------------------------------------------------------------
// Logical to device

TEST_F(PointTableDraw, LPtoDPFollowsTheDCMapping) {
    Canvas c(100, 80);
    SetPlanMapping(c.dc, c.height, 10);
    SetWindowOrgEx(c.dc, -35, 20, nullptr);
    // More points than one conversion chunk, with values that round both ways.
    std::vector<POINT2D> pts;
    for (int i = 0; i < 150; ++i)
        pts.push_back(POINT2D{i * 7 - 500, 333 - i * 13});
    std::vector<POINT> expected;
    for (const POINT2D& p : pts)
        expected.push_back(POINT{p.x, p.y});
    ASSERT_TRUE(LPtoDP(c.dc, expected.data(), int(expected.size())));

    POINT2D::Tab_LPtoDP(pts.data(), int(pts.size()), c.dc);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].x, expected[i].x) << i;
        EXPECT_EQ(pts[i].y, expected[i].y) << i;
    }
    // y up: the window origin is the bottom-left pixel, a larger y is higher on the screen.
    POINT2D corner[2] = {{-35, 20}, {-35, 220}};
    POINT2D::Tab_LPtoDP(corner, 2, c.dc);
    EXPECT_EQ(corner[0], (POINT2D{0, 79}));
    EXPECT_EQ(corner[1], (POINT2D{0, 59}));
}

TEST_F(PointTableDraw, LPtoDPWithABadDCLeavesTheTable) {
    POINT2D pts[3] = {{1, 2}, {3, 4}, {5, 6}};
    POINT2D::Tab_LPtoDP(pts, 3, 0);
    POINT2D::Tab_LPtoDP(pts, 3, 0x7777);
    EXPECT_EQ(pts[0], (POINT2D{1, 2}));
    EXPECT_EQ(pts[2], (POINT2D{5, 6}));
    Canvas c(10, 10);
    POINT2D::Tab_LPtoDP(nullptr, 3, c.dc);
    POINT2D::Tab_LPtoDP(pts, 0, c.dc);
    POINT2D::Tab_LPtoDP(pts, -4, c.dc);
    EXPECT_EQ(pts[1], (POINT2D{3, 4}));
}

// ---------------------------------------------------------------------------------------
// Tables

TEST_F(PointTableDraw, PolylineCoversItsPathAndNothingElse) {
    Canvas c(40, 30);
    const POINT2D pts[3] = {{2, 2}, {20, 2}, {20, 15}};
    POINT2D::Tab_Draw(pts, 3, 1, c.dc);
    EXPECT_EQ(c.At(2, 2), kBlack);
    EXPECT_EQ(c.At(11, 2), kBlack);
    EXPECT_EQ(c.At(20, 2), kBlack);
    EXPECT_EQ(c.At(20, 9), kBlack);
    EXPECT_EQ(c.At(20, 14), kBlack);
    EXPECT_EQ(c.At(20, 15), kWhite); // a line leaves out its last point
    EXPECT_EQ(c.Count(kBlack), 18 + 13);
    EXPECT_EQ(c.Count(kBlack) + c.Count(kWhite), 40 * 30);
}

TEST_F(PointTableDraw, PolygonIsFilledWithTheCurrentBrush) {
    Canvas c(40, 30);
    gditest::Selected brush(c.dc, CreateSolidBrush(kRed));
    const POINT2D pts[4] = {{5, 5}, {30, 5}, {30, 25}, {5, 25}};
    POINT2D::Tab_Draw(pts, 4, 0, c.dc);
    EXPECT_EQ(c.At(5, 5), kBlack); // outline with the current pen
    EXPECT_EQ(c.At(17, 5), kBlack);
    EXPECT_EQ(c.At(5, 15), kBlack);
    EXPECT_EQ(c.At(17, 15), kRed); // inside
    const PixelBox box = DrawnBox(c);
    EXPECT_EQ(box.x0, 5);
    EXPECT_EQ(box.y0, 5);
    EXPECT_EQ(box.x1, 30);
    EXPECT_EQ(box.y1, 25);
}

TEST_F(PointTableDraw, TwoPointPolygonIsALine) {
    Canvas c(30, 10);
    gditest::Selected brush(c.dc, CreateSolidBrush(kRed));
    const POINT2D pts[2] = {{3, 4}, {20, 4}};
    POINT2D::Tab_Draw(pts, 2, 0, c.dc);
    EXPECT_EQ(c.Count(kBlack), 17);
    EXPECT_EQ(c.Count(kRed), 0);
}

TEST_F(PointTableDraw, BadArgumentsDrawNothing) {
    Canvas c(30, 30);
    const POINT2D pts[3] = {{2, 2}, {20, 2}, {20, 15}};
    const double angle = 1.0;
    for (int mode : {0, 1}) {
        POINT2D::Tab_Draw(nullptr, 3, mode, c.dc);
        POINT2D::Tab_Draw(pts, 1, mode, c.dc);
        POINT2D::Tab_Draw(pts, 0, mode, c.dc);
        POINT2D::Tab_Draw(pts, -1, mode, c.dc);
        PT217(nullptr, 3, 0, 0, 1.0, mode, c.dc);
        PT217(pts, 1, 0, 0, 1.0, mode, c.dc);
        POINT2D::Tab_DrawMoved(nullptr, 3, 1, 1, 0, 0, &angle, mode, c.dc);
        POINT2D::Tab_DrawMoved(pts, 1, 1, 1, 0, 0, &angle, mode, c.dc);
    }
    for (int mode : {-1, 2, 7}) {
        POINT2D::Tab_Draw(pts, 3, mode, c.dc);
        PT217(pts, 3, 0, 0, 0.0, mode, c.dc);
        POINT2D::Tab_DrawMoved(pts, 3, 0, 0, 0, 0, nullptr, mode, c.dc);
    }
    PT25(nullptr, 3, c.dc);
    PT25(pts, 1, c.dc);
    POINT2D_DrawDiamond(c.dc, nullptr, 5);
    POINT2D_DrawMark(nullptr, 3, nullptr, c.dc, 0x0F19);
    POINT2D_DrawMark(pts, 0, nullptr, c.dc, 0x0F19);
    POINT2D_DrawSegmentList(nullptr, c.dc);
    EXPECT_EQ(c.Count(kWhite), 30 * 30);
    // A DC that does not exist is refused by the drawing layer, quietly.
    for (HDC bad : {HDC(0), HDC(0x7777)}) {
        POINT2D::Tab_Draw(pts, 3, 0, bad);
        PT217(pts, 3, 5, 5, 1.0, 1, bad);
        POINT2D::Tab_DrawMoved(pts, 3, 1, 1, 0, 0, &angle, 0, bad);
        PT25(pts, 3, bad);
        POINT2D_DrawDiamond(bad, &pts[0], 3);
        POINT2D_DrawMark(pts, 3, nullptr, bad, 0x0F19);
    }
}

TEST_F(PointTableDraw, OutOfMemoryDrawsNothing) {
    Canvas c(30, 30);
    const POINT2D pts[3] = {{2, 2}, {20, 2}, {20, 15}};
    platform::HeapInjectFailures(0, -1);
    POINT2D::Tab_Draw(pts, 3, 1, c.dc);
    PT217(pts, 3, 1, 1, 0.5, 1, c.dc);
    POINT2D::Tab_DrawMoved(pts, 3, 1, 1, 0, 0, nullptr, 1, c.dc);
    PT25(pts, 3, c.dc);
    POINT2D_DrawMark(pts, 3, nullptr, c.dc, 0x0F19);
    platform::HeapClearFailures();
    EXPECT_EQ(c.Count(kWhite), 30 * 30);
}

TEST_F(PointTableDraw, TurnedAndMovedCopyMatchesPT219) {
    const POINT2D pts[4] = {{0, 0}, {10, 0}, {10, 6}, {3, 12}};
    for (double angle : {0.0, kPi / 2, 0.7, -2.0}) {
        for (int mode : {0, 1}) {
            Canvas drawn(60, 60), expected(60, 60);
            gditest::Selected b1(drawn.dc, CreateSolidBrush(kRed));
            gditest::Selected b2(expected.dc, CreateSolidBrush(kRed));
            PT217(pts, 4, 30, 25, angle, mode, drawn.dc);
            POINT2D copy[4];
            PT219(pts, 4, copy, 30, 25, angle);
            POINT2D::Tab_Draw(copy, 4, mode, expected.dc);
            EXPECT_TRUE(SamePixels(drawn, expected)) << angle << " " << mode;
            EXPECT_GT(drawn.Count(kBlack), 10);
        }
    }
    // A quarter turn takes (10, 0) to (0, 10): the line then runs down the column x = 30.
    Canvas c(60, 60);
    PT217(pts, 2, 30, 5, kPi / 2, 1, c.dc);
    EXPECT_EQ(c.At(30, 5), kBlack);
    EXPECT_EQ(c.At(30, 14), kBlack);
    EXPECT_EQ(c.At(30, 15), kWhite);
    EXPECT_EQ(c.Count(kBlack), 10);
}

TEST_F(PointTableDraw, MovedDrawingIsShiftedByTheOffset) {
    const POINT2D pts[4] = {{3, 4}, {25, 6}, {20, 22}, {5, 18}};
    for (int mode : {0, 1}) {
        Canvas plain(70, 70), moved(70, 70);
        gditest::Selected b1(plain.dc, CreateSolidBrush(kRed));
        gditest::Selected b2(moved.dc, CreateSolidBrush(kRed));
        POINT2D::Tab_Draw(pts, 4, mode, plain.dc);
        POINT2D::Tab_DrawMoved(pts, 4, 31, 17, 99, 99, nullptr, mode, moved.dc);
        ASSERT_GT(plain.Count(kBlack), 20);
        EXPECT_EQ(plain.Count(kBlack), moved.Count(kBlack));
        EXPECT_EQ(plain.Count(kRed), moved.Count(kRed));
        for (int y = 0; y + 17 < 70; ++y)
            for (int x = 0; x + 31 < 70; ++x)
                ASSERT_EQ(plain.At(x, y), moved.At(x + 31, y + 17)) << x << "," << y;
    }
}

TEST_F(PointTableDraw, MovedDrawingTurnsAboutTheCentre) {
    // Half a turn about (15, 10), then 20 to the right: (10, 10)-(20, 10) becomes
    // (40, 10)-(30, 10), drawn from x = 40 down to 31.
    const POINT2D pts[2] = {{10, 10}, {20, 10}};
    const double half = kPi;
    Canvas c(60, 30);
    POINT2D::Tab_DrawMoved(pts, 2, 20, 0, 15, 10, &half, 1, c.dc);
    EXPECT_EQ(c.At(40, 10), kBlack);
    EXPECT_EQ(c.At(31, 10), kBlack);
    EXPECT_EQ(c.At(30, 10), kWhite);
    EXPECT_EQ(c.Count(kBlack), 10);
    // An angle of 0 through the centre is the plain move.
    Canvas z(60, 30), m(60, 30);
    const double zero = 0.0;
    POINT2D::Tab_DrawMoved(pts, 2, 7, 3, 15, 10, &zero, 1, z.dc);
    POINT2D::Tab_DrawMoved(pts, 2, 7, 3, 15, 10, nullptr, 1, m.dc);
    EXPECT_TRUE(SamePixels(z, m));
}

// ---------------------------------------------------------------------------------------
// Marks

TEST_F(PointTableDraw, DiamondSpansItsRadius) {
    for (int r : {2, 4, 7}) {
        Canvas c(40, 40);
        gditest::Selected brush(c.dc, GetStockObject(BLACK_BRUSH));
        const POINT2D p{20, 20};
        POINT2D_DrawDiamond(c.dc, &p, r);
        const PixelBox box = DrawnBox(c);
        EXPECT_EQ(box.x0, 20 - r + 1) << r; // the left corner is one pixel in
        EXPECT_EQ(box.x1, 20 + r) << r;
        EXPECT_EQ(box.y0, 20 - r) << r;
        EXPECT_EQ(box.y1, 20 + r) << r;
        EXPECT_EQ(c.At(20, 20), kBlack);
        EXPECT_EQ(c.At(20 - r + 1, 20), kBlack);
        EXPECT_EQ(c.At(20 + r, 20), kBlack);
        EXPECT_EQ(c.At(20, 20 + r), kBlack);
        EXPECT_EQ(c.At(20 - r + 1, 20 - r), kWhite); // a diamond, not a square
    }
}

TEST_F(PointTableDraw, RedTraceIsThreePixelsWideAndUndoesItself) {
    Canvas c(100, 60);
    SetPlanMapping(c.dc, c.height, 4);
    const POINT2D pts[3] = {{40, 40}, {320, 40}, {320, 200}};
    // In device pixels: (10, 49), (80, 49), (80, 9).
    const int rop = GetROP2(c.dc);
    const HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN);
    PT25(pts, 3, c.dc);
    EXPECT_EQ(c.At(45, 49), kRed);
    EXPECT_EQ(c.At(45, 48), kRed);
    EXPECT_EQ(c.At(45, 50), kRed);
    EXPECT_EQ(c.At(45, 47), kWhite);
    EXPECT_EQ(c.At(45, 51), kWhite);
    EXPECT_EQ(c.At(80, 30), kRed);
    EXPECT_EQ(c.At(81, 30), kRed);
    EXPECT_EQ(c.At(83, 30), kWhite);
    const PixelBox box = DrawnBox(c);
    EXPECT_GE(box.x0, 8);
    EXPECT_LE(box.x1, 82);
    EXPECT_GE(box.y0, 7);
    EXPECT_LE(box.y1, 51);
    // The DC is as it was.
    EXPECT_EQ(GetMapMode(c.dc), MM_ANISOTROPIC);
    SIZE ext;
    GetWindowExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 4);
    GetViewportExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cy, -1);
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.y, 59);
    EXPECT_EQ(GetROP2(c.dc), rop);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    // Drawn again, it inverts back.
    PT25(pts, 3, c.dc);
    EXPECT_EQ(c.Count(kWhite), 100 * 60);
}

// Fixture of the path marks: a 120 x 80 canvas seen as a plan at 1:1, y up.
class PathMarks : public GeometryDrawTest {
  protected:
    static constexpr int kW = 120, kH = 80;
    // Device row of a plan y.
    static int Row(int y) { return kH - 1 - y; }
};

TEST_F(PathMarks, HandleSizesFollowThePointKind) {
    // The square 7 pixels; the arc point's disc 9 (from x - 4, its box to x + 6 without a pen);
    // the tangent point's diamond of radius 3, widened by the 3-pixel pen.
    struct Case {
        uint32_t props;
        int left, width, height;
    } cases[] = {{0, -3, 7, 7}, {2, -4, 9, 9}, {8, -3, 8, 9}, {4, -3, 7, 7}};
    for (const Case& k : cases) {
        Canvas c(kW, kH);
        SetPlanMapping(c.dc, kH, 1);
        const POINT2D p{40, 40};
        POINT2D_DrawMark(&p, 1, &k.props, c.dc, 0x08 | 0x01);
        const PixelBox box = DrawnBox(c);
        EXPECT_EQ(box.Width(), k.width) << k.props;
        EXPECT_EQ(box.Height(), k.height) << k.props;
        EXPECT_EQ(box.x0, 40 + k.left) << k.props;
        EXPECT_EQ(c.At(40, Row(40)), kRed) << k.props;
    }
    // The square: 7 x 7 from (x - 3, y - 3), every pixel inverted to the pen colour.
    Canvas c(kW, kH);
    SetPlanMapping(c.dc, kH, 1);
    const POINT2D p{40, 40};
    POINT2D_DrawMark(&p, 1, nullptr, c.dc, 0x08 | 0x01);
    const PixelBox box = DrawnBox(c);
    EXPECT_EQ(box.x0, 37);
    EXPECT_EQ(box.y0, Row(40) - 3);
    EXPECT_EQ(c.Count(kRed), 49);
}

TEST_F(PathMarks, HandleKeepsItsPixelSizeAtAnyZoom) {
    Canvas c(kW, kH);
    SetPlanMapping(c.dc, kH, 25);
    const POINT2D pts[2] = {{1000, 500}, {2500, 1500}}; // device (40, 59) and (100, 19)
    POINT2D_DrawMark(pts, 2, nullptr, c.dc, 0x08 | 0x02);
    const COLORREF green = RGB(0, 255, 0);
    EXPECT_EQ(c.Count(green), 2 * 49);
    const PixelBox first = DrawnBox(c, 0, 0, 60, kH - 1);
    EXPECT_EQ(first.x0, 37);
    EXPECT_EQ(first.x1, 43);
    EXPECT_EQ(first.y0, 56);
    EXPECT_EQ(first.y1, 62);
    EXPECT_EQ(c.At(100, 19), green);
}

TEST_F(PathMarks, ColourFlagsMixTheChannels) {
    struct Case {
        int flags;
        COLORREF colour;
    } cases[] = {{1, RGB(255, 0, 0)},   {2, RGB(0, 255, 0)},     {4, RGB(0, 0, 255)},
                 {3, RGB(255, 255, 0)}, {7, RGB(255, 255, 255)}, {0, RGB(0, 0, 0)}};
    for (const Case& k : cases) {
        Canvas c(kW, kH, RGB(255, 255, 255));
        const POINT2D p{30, 30};
        POINT2D_DrawMark(&p, 1, nullptr, c.dc, 0x08 | k.flags);
        // Not-XOR on white shows the colour itself.
        EXPECT_EQ(c.At(30, 30), k.colour) << k.flags;
        EXPECT_EQ(c.Count(k.colour), k.colour == kWhite ? kW * kH : 49) << k.flags;
    }
}

TEST_F(PathMarks, LoopedPathDrawsItsFirstPointOnce) {
    const POINT2D loop[4] = {{20, 20}, {80, 20}, {80, 60}, {20, 20}};
    const int dev20 = Row(20);
    {
        Canvas c(kW, kH);
        SetPlanMapping(c.dc, kH, 1);
        POINT2D_DrawMark(loop, 4, nullptr, c.dc, 0x08 | 0x01);
        EXPECT_EQ(c.Count(kRed), 3 * 49); // point 0 is the same handle as point 3
        EXPECT_EQ(c.At(20, dev20), kRed);
    }
    {
        // With the first point's own 11-pixel handle, the 7-pixel one of the last point
        // inverts its middle back: a frame remains.
        Canvas c(kW, kH);
        SetPlanMapping(c.dc, kH, 1);
        POINT2D_DrawMark(loop, 4, nullptr, c.dc, 0x0400 | 0x08 | 0x01);
        EXPECT_EQ(c.At(20, dev20), kWhite);
        EXPECT_EQ(c.At(24, dev20), kRed);
        EXPECT_EQ(c.At(25, dev20), kRed);
        EXPECT_EQ(c.At(26, dev20), kWhite);
        EXPECT_EQ(c.Count(kRed), 2 * 49 + 121 - 49);
    }
    {
        // An open path gets the larger first handle without the overlap.
        Canvas c(kW, kH);
        SetPlanMapping(c.dc, kH, 1);
        POINT2D_DrawMark(loop, 3, nullptr, c.dc, 0x0400 | 0x08 | 0x01);
        EXPECT_EQ(c.Count(kRed), 2 * 49 + 121);
    }
}

TEST_F(PathMarks, DoubledHandlesLeaveAFrame) {
    const POINT2D pts[2] = {{30, 30}, {80, 30}};
    const uint32_t props[2] = {0, 4}; // the second point was made by arc expansion
    Canvas c(kW, kH);
    const int y = 30; // MM_TEXT: rows are plan y here
    POINT2D_DrawMark(pts, 2, props, c.dc, 0x10 | 0x01);
    EXPECT_EQ(c.At(30, y), kWhite);
    EXPECT_EQ(c.At(33, y), kWhite);
    EXPECT_EQ(c.At(34, y), kRed);
    EXPECT_EQ(c.At(26, y), kRed);
    EXPECT_EQ(c.At(25, y), kWhite);
    EXPECT_EQ(c.Count(kRed), 81 - 49);
    EXPECT_EQ(DrawnBox(c, 60, 0, kW - 1, kH - 1).Empty(), true); // no handle for point 1
}

TEST_F(PathMarks, SegmentsStopShortOfTheHandles) {
    Canvas c(kW, kH);
    SetPlanMapping(c.dc, kH, 1);
    const POINT2D pts[3] = {{10, 20}, {60, 20}, {65, 20}};
    const int y = Row(20);
    POINT2D_DrawMark(pts, 3, nullptr, c.dc, 0x0100 | 0x01);
    EXPECT_EQ(c.At(15, y), kWhite);
    EXPECT_EQ(c.At(20, y), kRed);
    EXPECT_EQ(c.At(35, y), kRed);
    EXPECT_EQ(c.At(35, y - 1), kRed);
    EXPECT_EQ(c.At(35, y + 1), kRed);
    EXPECT_EQ(c.At(35, y - 2), kWhite);
    EXPECT_EQ(c.At(50, y), kRed);
    EXPECT_EQ(c.At(55, y), kWhite);
    const PixelBox box = DrawnBox(c);
    EXPECT_GE(box.x0, 16);
    EXPECT_LE(box.x1, 54);
    EXPECT_GE(box.y0, y - 1);
    EXPECT_LE(box.y1, y + 1);
    // The 5-pixel segment is shorter than its two margins: nothing of it.
    EXPECT_TRUE(DrawnBox(c, 56, 0, kW - 1, kH - 1).Empty());
}

TEST_F(PathMarks, BarbShowsTheWayOfLongSegments) {
    const POINT2D right[2] = {{10, 40}, {60, 40}};
    const POINT2D left[2] = {{60, 40}, {10, 40}};
    const POINT2D shortOne[2] = {{10, 40}, {30, 40}};
    const int y = Row(40);
    auto draw = [&](const POINT2D* pts, int flags, Canvas& c) {
        SetPlanMapping(c.dc, kH, 1);
        POINT2D_DrawMark(pts, 2, nullptr, c.dc, flags);
    };
    {
        Canvas plain(kW, kH), barbed(kW, kH);
        draw(right, 0x0100 | 0x01, plain);
        draw(right, 0x0300 | 0x01, barbed);
        // The barb leaves the drawn end (52) backward, to the left of the way: up on the screen.
        EXPECT_TRUE(DrawnBox(plain, 0, 0, kW - 1, y - 3).Empty());
        const PixelBox barb = DrawnBox(barbed, 0, 0, kW - 1, y - 3);
        ASSERT_FALSE(barb.Empty());
        EXPECT_GE(barb.x0, 45);
        EXPECT_LE(barb.x1, 53);
        EXPECT_GE(barb.y0, y - 8);
        EXPECT_TRUE(DrawnBox(barbed, 0, y + 3, kW - 1, kH - 1).Empty());
    }
    {
        Canvas barbed(kW, kH);
        draw(left, 0x0300 | 0x01, barbed);
        // Going left, the barb is at x = 18 and below the line on the screen.
        EXPECT_TRUE(DrawnBox(barbed, 0, 0, kW - 1, y - 3).Empty());
        const PixelBox barb = DrawnBox(barbed, 0, y + 3, kW - 1, kH - 1);
        ASSERT_FALSE(barb.Empty());
        EXPECT_GE(barb.x0, 17);
        EXPECT_LE(barb.x1, 25);
        EXPECT_LE(barb.y1, y + 8);
    }
    {
        // 20 pixels: the segment is drawn, no barb.
        Canvas c(kW, kH);
        draw(shortOne, 0x0300 | 0x01, c);
        EXPECT_EQ(c.At(20, y), kRed);
        EXPECT_TRUE(DrawnBox(c, 0, 0, kW - 1, y - 3).Empty());
    }
}

TEST_F(PathMarks, ExpandedArcIsOnePolylineClearOfItsEnds) {
    // A half circle of radius 30 about (60, 20), from (30, 20) over the top to (90, 20), given
    // as expanded points between two plain ones.
    std::vector<POINT2D> pts;
    std::vector<uint32_t> props;
    for (int k = 0; k <= 12; ++k) {
        const double a = kPi - k * kPi / 12;
        pts.push_back(
            POINT2D{geom::Round(60 + 30 * std::cos(a)), geom::Round(20 + 30 * std::sin(a))});
        props.push_back(k == 0 || k == 12 ? 0 : 4);
    }
    Canvas c(kW, kH);
    SetPlanMapping(c.dc, kH, 1);
    POINT2D_DrawMark(pts.data(), int(pts.size()), props.data(), c.dc, 0x0100 | 0x01);
    // One polyline: the joints between the arc's segments are inverted once, not once per
    // segment.
    for (int k = 2; k <= 10; ++k)
        EXPECT_EQ(c.At(pts[k].x, Row(pts[k].y)), kRed) << k;
    EXPECT_EQ(c.At(60, Row(49)), kRed);
    // Nothing near the two ends, where the handles of the plain points go.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d0 = std::hypot(x - 30.0, y - Row(20));
            const double d1 = std::hypot(x - 90.0, y - Row(20));
            if (d0 < 5.5 || d1 < 5.5) {
                EXPECT_EQ(c.At(x, y), kWhite) << x << "," << y;
            }
        }
    // The barb at the arc's end, pointing down along it.
    EXPECT_FALSE(DrawnBox(c, 85, Row(28), kW - 1, Row(12)).Empty());
}

TEST_F(PathMarks, EverythingDrawnTwiceIsErased) {
    const POINT2D pts[6] = {{10, 10}, {50, 12}, {70, 40}, {60, 70}, {20, 50}, {10, 10}};
    const uint32_t props[6] = {0, 2, 8, 0, 4, 0};
    const int flags = 0x0F00 | 0x10 | 0x08 | 0x05;
    Canvas c(kW, kH);
    SetPlanMapping(c.dc, kH, 1);
    POINT2D_DrawMark(pts, 6, props, c.dc, flags);
    EXPECT_LT(c.Count(kWhite), kW * kH - 200);
    POINT2D_DrawMark(pts, 6, props, c.dc, flags);
    EXPECT_EQ(c.Count(kWhite), kW * kH);
}

TEST_F(PathMarks, WholePathAndRestoredDC) {
    Canvas c(kW, kH);
    SetPlanMapping(c.dc, kH, 2);
    const POINT2D pts[3] = {{20, 20}, {200, 20}, {200, 120}}; // device (10, 69) (100, 69) (100, 19)
    gditest::Selected brush(c.dc, GetStockObject(GRAY_BRUSH));
    const HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN);
    SetROP2(c.dc, R2_COPYPEN);
    POINT2D_DrawMark(pts, 3, nullptr, c.dc, 0x0800 | 0x01);
    EXPECT_EQ(c.At(12, 69), kRed);
    EXPECT_EQ(c.At(55, 70), kRed);
    EXPECT_EQ(c.At(100, 40), kRed);
    EXPECT_EQ(c.At(55, 72), kWhite);
    EXPECT_EQ(GetMapMode(c.dc), MM_ANISOTROPIC);
    SIZE ext;
    GetWindowExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 2);
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(GRAY_BRUSH));
}

// ---------------------------------------------------------------------------------------
// Segment lists

TEST_F(PointTableDraw, SegmentListDrawsEachSegment) {
    LIST list;
    list.Create(4, 16);
    const POINT2D square[4] = {{5, 5}, {25, 5}, {25, 15}, {5, 15}};
    ASSERT_EQ(POINT2D_AddEdgesToSegmentList(&list, square, 4, 0), 1); // three edges
    Canvas c(40, 30);
    POINT2D_DrawSegmentList(&list, c.dc);
    EXPECT_EQ(c.At(5, 5), kBlack);
    EXPECT_EQ(c.At(15, 5), kBlack);
    EXPECT_EQ(c.At(25, 10), kBlack);
    EXPECT_EQ(c.At(15, 15), kBlack);
    EXPECT_EQ(c.At(5, 10), kWhite);           // the open side
    EXPECT_EQ(c.Count(kBlack), 20 + 10 + 20); // each segment leaves out its end
    // A list of other items is not taken for segments.
    LIST other;
    other.Create(4, 8);
    other.AddItem(&square[0]);
    other.AddItem(&square[1]);
    Canvas d(40, 30);
    POINT2D_DrawSegmentList(&other, d.dc);
    EXPECT_EQ(d.Count(kWhite), 40 * 30);
    list.Destroy();
    other.Destroy();
}

} // namespace

// An outline with one hole, as a multi-ring table: the outline closed on P0, the hole reversed
// and closed on its own first point, then back to P0.
TEST_F(PointTableDraw, RingsFillAroundTheHoleAndOutlineEveryRing) {
    const POINT2D pts[11] = {{2, 2},   {37, 2},  {37, 27}, {2, 27},  {2, 2},  {12, 10},
                             {12, 20}, {27, 20}, {27, 10}, {12, 10}, {2, 2}};
    ASSERT_EQ(POINT2D::Tab_HasSeveralRings(pts, 11), 1);

    Canvas filled(40, 30);
    {
        gditest::Selected brush(filled.dc, CreateSolidBrush(kRed));
        POINT2D::Tab_DrawRings(pts, 11, 0, filled.dc);
    }
    EXPECT_EQ(filled.At(6, 6), kRed);     // between the outline and the hole
    EXPECT_EQ(filled.At(20, 15), kWhite); // inside the hole
    EXPECT_EQ(filled.At(20, 2), kBlack);  // outline of the outer ring
    EXPECT_EQ(filled.At(20, 10), kBlack); // outline of the hole
    EXPECT_EQ(filled.At(12, 15), kBlack);
    // The step back from the hole to P0 is not an edge: the diagonal stays filled, not drawn.
    EXPECT_EQ(filled.At(7, 6), kRed);

    Canvas outlined(40, 30);
    POINT2D::Tab_DrawRings(pts, 11, 1, outlined.dc);
    EXPECT_EQ(outlined.At(6, 6), kWhite);
    EXPECT_EQ(outlined.At(20, 10), kBlack);
    EXPECT_EQ(outlined.At(37, 15), kBlack);
    EXPECT_EQ(outlined.Count(kBlack), 2 * (35 + 25) + 2 * (15 + 10));

    // A single ring is drawn as Tab_Draw draws it.
    Canvas single(40, 30), plain(40, 30);
    POINT2D::Tab_DrawRings(pts, 5, 1, single.dc);
    POINT2D::Tab_Draw(pts, 5, 1, plain.dc);
    EXPECT_TRUE(SamePixels(single, plain));
}
