// Drawing of a plan rectangle, checked on the pixels of a DIB section.
#include "draw_test_util.h"
#include "engine/geometry/rect2d.h"

#include <gtest/gtest.h>

namespace {

class Rect2DDraw : public GeometryDrawTest {};

// The same figure drawn straight with Polygon on a second canvas.
void DrawReference(HDC dc, const POINT (&corners)[4]) {
    Polygon(dc, corners, 4);
}

TEST_F(Rect2DDraw, FilledWithThePenAndBrushOfTheDC) {
    Canvas c(60, 40);
    gditest::Selected brush(c.dc, CreateSolidBrush(kRed));
    const RECT2D r{10, 5, 30, 20};
    r.Draw(5, 3, 0.0, c.dc);
    // Corners moved by (5, 3): (15, 8) to (35, 23), the outline in the black pen.
    EXPECT_EQ(c.At(15, 8), kBlack);
    EXPECT_EQ(c.At(35, 23), kBlack);
    EXPECT_EQ(c.At(25, 8), kBlack);
    EXPECT_EQ(c.At(25, 15), kRed);
    const PixelBox box = DrawnBox(c);
    EXPECT_EQ(box.x0, 15);
    EXPECT_EQ(box.y0, 8);
    EXPECT_EQ(box.x1, 35);
    EXPECT_EQ(box.y1, 23);
    EXPECT_EQ(c.Count(kBlack), 2 * 21 + 2 * 14);
}

TEST_F(Rect2DDraw, TurnedAboutTheOriginThenMoved) {
    // A quarter turn takes (x, y) to (-y, x); moved by (60, 0) the corners are
    // (50, 10), (40, 10), (40, 30), (50, 30).
    const RECT2D r{10, 10, 30, 20};
    Canvas drawn(80, 50), expected(80, 50);
    gditest::Selected b1(drawn.dc, CreateSolidBrush(kRed));
    gditest::Selected b2(expected.dc, CreateSolidBrush(kRed));
    r.Draw(60, 0, kPi / 2, drawn.dc);
    DrawReference(expected.dc, {{50, 10}, {40, 10}, {40, 30}, {50, 30}});
    EXPECT_TRUE(SamePixels(drawn, expected));
    EXPECT_EQ(drawn.At(45, 20), kRed);
    const PixelBox box = DrawnBox(drawn);
    EXPECT_EQ(box.x0, 40);
    EXPECT_EQ(box.x1, 50);
    EXPECT_EQ(box.y0, 10);
    EXPECT_EQ(box.y1, 30);
}

TEST_F(Rect2DDraw, PlanMappingAndBadDC) {
    // Seen through a y-up plan mapping the rectangle lands where LPtoDP puts its corners.
    Canvas c(60, 40);
    SetPlanMapping(c.dc, c.height, 2);
    const RECT2D r{20, 20, 60, 40};
    r.Draw(0, 0, 0.0, c.dc);
    const PixelBox box = DrawnBox(c);
    EXPECT_EQ(box.x0, 10);
    EXPECT_EQ(box.x1, 30);
    EXPECT_EQ(box.y0, 39 - 20);
    EXPECT_EQ(box.y1, 39 - 10);
    r.Draw(0, 0, 1.0, 0);
    r.Draw(0, 0, 1.0, 0x7777);
}

} // namespace
