// The drawing-primitive helpers: class remapping for a view, shading from the base colours,
// pens and brushes, the points a transform moves, outlines drawn on a DC, class colours by
// table and the joining of a polygon with its holes.
#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/platform/gdi/gdi_fixture.h"

#include "engine/base/vlist.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <vector>

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

// Splits a colour into red, green and blue as ints, so a vector compares in one go and a failure
// prints three decimal numbers.
std::vector<int> Rgb(uint32_t colour) {
    return {int(GetRValue(colour)), int(GetGValue(colour)), int(GetBValue(colour))};
}

// Builds a record on the defaults of Init, then gives it one class both as the build-time class
// and as the current one. The class-colour tests recognise an untouched record by those defaults:
// pen style 5 and brush style 1.
DRAWPRIM Prim(uint8_t type, uint8_t baseClass = 255) {
    DRAWPRIM d;
    d.Init(type);
    d.baseClass = baseClass;
    d.colourClass = baseClass;
    return d;
}

// ---------------------------------------------------------------------------------------
// Colour classes of a view

TEST(DrawPrimClasses, RemappedByTheViewsDrawFlags) {
    // A drop lowers the class by 8, and which flag causes it depends on the class: 20 drops with
    // 0x400000 or 0x800000 but not with 0x1000000, 23 the other way round for the last two. With
    // rule 1, 17 becomes 22 by 0x8000000 alone and 14 once 0x1000000 is added, which is 8 below
    // 22, so the drop applies to the class already changed.
    const struct {
        int cls;
        uint32_t flags;
        int rule;
        int expected;
    } cases[] = {
        {20, 0x400000, 0, 12},
        {20, 0x800000, 0, 12},
        {20, 0x1000000, 0, 20},
        {23, 0x1000000, 0, 15},
        {23, 0x800000, 0, 23},
        {26, 0x400000, 0, 18},
        {27, 0x400000, 0, 27},
        {19, 0xC00000, 0, 11},
        {22, 0x1400000, 0, 14},
        // With 0x400000 nothing else happens: 22 drops once, not again by 0x1000000.
        {18, 0x400000, 1, 14},
        {18, 0x400000, 0, 18},
        {17, 0x8000000, 1, 22},
        {17, 0x9000000, 1, 14},
        {17, 0x800000, 1, 17},
        {21, 0x800000, 1, 13},
        {10, 0x1C00000, 1, 10},
        {35, 0xFFFFFFFF, 1, 35},
    };
    for (const auto& c : cases) {
        // The class is rewritten in place through the pointer, so each case works on its own byte
        // copy and the table keeps the original for the message.
        uint8_t cls = uint8_t(c.cls);
        PRIMITIVE_RemapColourClass(&cls, c.flags, c.rule);
        EXPECT_EQ(int(cls), c.expected)
            << c.cls << " flags " << std::hex << c.flags << " rule " << c.rule;
    }
    PRIMITIVE_RemapColourClass(nullptr, 0x400000, 1); // nothing to remap, no fault
}

// ---------------------------------------------------------------------------------------
// Shading

TEST(DrawPrimShading, ColoursComeFromTheBaseColoursIntensityAndLight) {
    // A channel is the base times (1 + intensity / 100) times f1, plus a share of the light f2. If
    // the largest channel passes 255, the three are scaled down together, which keeps the hue. The
    // share of light is what the base colour lacks to white: for three channels of 100 that is 765
    // - 300 = 465, taken before the factor 0.5, so 153 x 465 / 765 = 93 and 50 + 93 = 143.
    const struct {
        int r, g, b;
        int intensity;
        double f1, f2;
        std::vector<int> expected;
    } cases[] = {
        {200, 100, 50, 0, 1, 0, {200, 100, 50}},
        {200, 100, 50, 0, 2, 0, {255, 127, 63}},  // scaled by 255 / 400
        {200, 100, 50, 50, 1, 0, {255, 127, 63}}, // 300, 150, 75 scaled by 255 / 300
        {200, 100, 50, -50, 1, 0, {100, 50, 25}},
        {0, 0, 0, 0, 1, 90, {90, 90, 90}},             // light added to black in full
        {255, 255, 255, 0, 1, 90, {255, 255, 255}},    // nothing left to add to white
        {100, 100, 100, 0, 0.5, 153, {143, 143, 143}}, // 50 + 153 x 465 / 765
        {10, 20, 30, 0, 1.26, 0, {12, 25, 37}},        // truncated
        {200, 100, 50, -128, 1, 0, {0, 0, 0}},         // never below black
        // A damaged light: a factor that is no number leaves the colour unshaded, a huge one
        // saturates.
        {200, 100, 50, 0, std::nan(""), 0, {200, 100, 50}},
        {200, 100, 50, 0, 1, std::nan(""), {200, 100, 50}},
        {200, 100, 50, 0, HUGE_VAL, -HUGE_VAL, {200, 100, 50}},
        {200, 100, 50, 0, 1e300, 0, {255, 127, 63}},
        {200, 100, 50, 0, -1e300, 1e300, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        // Pen and brush go through the same arithmetic, so one table serves both. Just one of them
        // gets the colour of the case; the other keeps what Init gave it.
        for (const bool onPen : {false, true}) {
            // A polygon, because a picture would take its brush from grey instead of the base
            // colour.
            DRAWPRIM d = Prim(primkind::kPolygon);
            d.intensity = int8_t(c.intensity);
            (onPen ? d.pen.color : d.brush.color) = RGB(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
            // Shading reads the saved base colours, not the current ones, so both must be saved
            // before ShadeColours. Repeated shading then starts afresh each time instead of piling
            // up.
            d.SavePenBaseColour();
            d.SaveBrushBaseColour();
            d.ShadeColours(c.f1, c.f2);
            EXPECT_EQ(Rgb(onPen ? d.pen.color : d.brush.color), c.expected)
                << c.r << "," << c.g << "," << c.b << " i " << c.intensity << " f1 " << c.f1
                << " f2 " << c.f2 << (onPen ? " pen" : " brush");
            // The base colours stay what they were.
            const uint8_t* base = onPen ? d.penBase : d.brushBase;
            // The base bytes are stored blue, green, red, so index 2 is red and the order is
            // turned round for the comparison.
            EXPECT_EQ((std::vector<int>{base[2], base[1], base[0]}),
                      (std::vector<int>{c.r, c.g, c.b}));
        }
    }
}

// The brush of a picture is shaded from 128, 128, 128 whatever base was saved, while its pen still
// uses its own base. With factor 1 and no light the results are the starting colours themselves.
TEST(DrawPrimShading, APictureShadesFromGrey) {
    DRAWPRIM d = Prim(primkind::kPicture);
    d.brush.color = RGB(10, 200, 30);
    d.SaveBrushBaseColour();
    d.pen.color = RGB(40, 50, 60);
    d.SavePenBaseColour();
    d.ShadeColours(1, 0);
    EXPECT_EQ(Rgb(d.brush.color), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(Rgb(d.pen.color), (std::vector<int>{40, 50, 60}));
    // The same brush colour on a polygon comes back unchanged, which ties the grey to the kind of
    // primitive and not to the colour.
    DRAWPRIM other = Prim(primkind::kPolygon);
    other.brush.color = RGB(10, 200, 30);
    other.SaveBrushBaseColour();
    other.ShadeColours(1, 0);
    EXPECT_EQ(Rgb(other.brush.color), (std::vector<int>{10, 200, 30})) << "only a picture";
}

TEST(DrawPrimShading, SetPenAndBrushSavesBothBaseColours) {
    DRAWPRIM d = Prim(primkind::kPolygon);
    // Values left from earlier use: SetPenAndBrush takes no width or hatch, so it has to reset
    // these three to 0 itself.
    d.pen.width = 7;
    d.pen.width2 = 7;
    d.brush.hatch = 4;
    d.SetPenAndBrush(2, RGB(1, 2, 3), 0, RGB(4, 5, 6));
    // The unary plus hands gtest a promoted copy instead of a reference to the field, and makes a
    // byte-sized field print as a number.
    EXPECT_EQ(+d.pen.style, 2);
    EXPECT_EQ(+d.pen.width, 0);
    EXPECT_EQ(+d.pen.width2, 0);
    EXPECT_EQ(+d.pen.color, RGB(1, 2, 3));
    EXPECT_EQ(+d.brush.style, 0);
    EXPECT_EQ(+d.brush.hatch, 0);
    EXPECT_EQ(+d.brush.color, RGB(4, 5, 6));
    // RGB(1, 2, 3) is kept as 3, 2, 1: the base arrays run from blue to red.
    EXPECT_EQ((std::vector<int>{d.penBase[0], d.penBase[1], d.penBase[2]}),
              (std::vector<int>{3, 2, 1}));
    EXPECT_EQ((std::vector<int>{d.brushBase[0], d.brushBase[1], d.brushBase[2]}),
              (std::vector<int>{6, 5, 4}));
    // Shading afterwards starts from the colours set.
    d.ShadeColours(1, 0);
    // Factor 1 without light is the identity, so a base colour that had not been saved would show
    // here as a wrong brush.
    EXPECT_EQ(+d.brush.color, RGB(4, 5, 6));
}

// ---------------------------------------------------------------------------------------
// Points a transform moves

TEST(DrawPrimPoints, PositionPointsByKind) {
    // The answer is the smaller of a limit set by the type and the points held, and never below 0.
    // Type 23 has limit 3: 5 points give 3, but 2 points give 2. Type 51 has limit 0, while types
    // without a limit, the unknown 99 among them, give back the whole count. A negative count
    // gives 0.
    const struct {
        uint8_t type;
        int n, expected;
    } cases[] = {
        {0, 9, 9},
        {1, 4, 4},
        {2, 5, 5},
        {17, 6, 6},
        {45, 2, 2},
        {46, 1, 1},
        {47, 3, 3},
        {42, 8, 3},
        {23, 5, 3},
        {52, 6, 3},
        {51, 4, 0},
        {3, 5, 1},
        {5, 5, 1},
        {33, 3, 1},
        {34, 3, 1},
        {35, 4, 2},
        {99, 7, 7},
        {12, 5, 5},
        // Never more than the primitive holds.
        {23, 2, 2},
        {35, 1, 1},
        {0, 0, 0},
        {3, 0, 0},
        {0, -4, 0},
    };
    for (const auto& c : cases) {
        const DRAWPRIM d = Prim(c.type);
        EXPECT_EQ(d.GetPositionPointCount(c.n), c.expected) << int(c.type) << " of " << c.n;
    }
}

// ---------------------------------------------------------------------------------------
// Outlines on a DC

class DrawPrimOutline : public ::testing::Test {
  protected:
    // Takes the count of live GDI objects as the baseline. The canvases are locals of the test
    // body, so they are gone before TearDown compares, and a pen left over from DrawOutline shows
    // up as a difference.
    void SetUp() override { objects = platform::GdiLiveObjects(); }
    void TearDown() override {
        EXPECT_EQ(platform::GdiLiveObjects(), objects) << "GDI objects left behind";
    }
    size_t objects = 0;
    // Four corners with no repeated first point, so an edge from (4, 15) to (4, 4) appears just
    // when the drawing code closes the figure. That is why several tests probe the pixel (4, 10).
    const std::vector<POINT2D> square{{4, 4}, {15, 4}, {15, 15}, {4, 15}};

    // A primitive of a type with its pen and brush.
    static DRAWPRIM Outlined(uint8_t type, int penStyle, COLORREF pen, int brushStyle,
                             COLORREF brush) {
        // Class 3 is an ordinary class. Class 254 would suppress the outline.
        DRAWPRIM d = Prim(type, 3);
        d.SetPenAndBrush(penStyle, pen, brushStyle, brush);
        return d;
    }
};

TEST_F(DrawPrimOutline, DrawsTheOutlineHollowAndLeavesTheDcAsItWas) {
    Canvas c(20, 20);
    // The DC holds a blue brush and the primitive a green one, so a fill is noticed whichever of
    // the two it would use.
    HBRUSH fill = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(c.dc, fill);
    const HGDIOBJ penBefore = GetCurrentObject(c.dc, OBJ_PEN);
    const DRAWPRIM d = Outlined(primkind::kPolygon, PS_SOLID, kRed, 0, RGB(0, 255, 0));
    // A null clip rectangle means no clip test, and the final 0 asks for the primitive's own pen
    // style instead of dots.
    d.DrawOutline(square.data(), 4, c.dc, nullptr, 0);
    EXPECT_EQ(c.At(4, 4), kRed);
    EXPECT_EQ(c.At(15, 10), kRed);
    EXPECT_EQ(c.At(10, 4), kRed);
    EXPECT_EQ(c.At(4, 10), kRed) << "the closing edge";
    EXPECT_EQ(c.At(10, 10), kWhite) << "no fill";
    EXPECT_EQ(c.Count(RGB(0, 255, 0)) + c.Count(RGB(0, 0, 255)), 0);
    // Drawing hollow needs another brush and pen in the DC for a while. Both must be put back,
    // since the caller goes on drawing with its own.
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), HGDIOBJ(fill));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), penBefore);
    // The brush has to leave the DC before it is deleted: GDI does not delete a selected object
    // properly, and TearDown would count it as left behind.
    SelectObject(c.dc, oldBrush);
    DeleteObject(fill);
}

TEST_F(DrawPrimOutline, PenColourAndStyleByPrimitive) {
    const COLORREF grey = RGB(100, 100, 100);
    // White doubles as the mark for "nothing drawn", which works because the canvas starts white.
    // A pen counts as near white when its three channels are above 192: (200, 193, 255) turns
    // black, (192, 255, 255) keeps its colour.
    const struct {
        const char* name;
        uint8_t type;
        int penStyle;
        COLORREF pen;
        COLORREF brush;
        int16_t flags;
        int dotted;
        COLORREF seen; // colour of the outline's pixels (kWhite: nothing drawn)
    } cases[] = {
        {"null pen: the brush colour", primkind::kPolygon, PS_NULL, kRed, grey, 0, 0, grey},
        {"near white: black", primkind::kPolygon, PS_SOLID, RGB(200, 193, 255), grey, 0, 0, kBlack},
        {"one channel at 192 stays", primkind::kPolygon, PS_SOLID, RGB(192, 255, 255), grey, 0, 0,
         RGB(192, 255, 255)},
        {"hole: a polygon", primkind::kHole, PS_SOLID, kRed, grey, 0, 0, kRed},
        {"flag 0x40: no pen", primkind::kPolygon, PS_SOLID, kRed, grey, 0x40, 0, kWhite},
        {"flag 0x40 beats dotted", primkind::kPolygon, PS_SOLID, kRed, grey, 0x40, 1, kWhite},
        {"not an outline kind", primkind::kTextBox, PS_SOLID, kRed, grey, 0, 0, kWhite},
    };
    for (const auto& k : cases) {
        Canvas c(20, 20);
        DRAWPRIM d = Outlined(k.type, k.penStyle, k.pen, 0, k.brush);
        d.flags = k.flags;
        d.DrawOutline(square.data(), 4, c.dc, nullptr, k.dotted);
        // This pixel lies on the closing edge, so the rows that draw also show that the kind, a
        // hole included, is closed like a polygon.
        EXPECT_EQ(c.At(4, 10), k.seen) << k.name;
        if (k.seen == kWhite) {
            // 400 is the whole canvas of 20 x 20, so no stray pixel was drawn elsewhere either.
            EXPECT_EQ(c.Count(kWhite), 400) << k.name;
        }
    }
}

TEST_F(DrawPrimOutline, APolylineStaysOpenAndDottedDrawsFewerPixels) {
    Canvas solid(20, 20), dotted(20, 20);
    const DRAWPRIM d = Outlined(primkind::kPolyline, PS_SOLID, kRed, 1, 0);
    d.DrawOutline(square.data(), 4, solid.dc, nullptr, 0);
    // The edge from the third point to the fourth is there, so the white pixel tested next is a
    // missing closing edge and not a missing outline.
    EXPECT_EQ(solid.At(10, 15), kRed);
    EXPECT_EQ(solid.At(4, 10), kWhite) << "a polyline is not closed";
    d.DrawOutline(square.data(), 4, dotted.dc, nullptr, 1);
    // The two bounds leave the dot pattern open: something is drawn, but fewer pixels than by the
    // solid pen.
    EXPECT_GT(dotted.Count(kRed), 0);
    EXPECT_LT(dotted.Count(kRed), solid.Count(kRed));
}

TEST_F(DrawPrimOutline, NothingForTheSnapFaceClassOrOutsideTheClip) {
    Canvas c(20, 20);
    DRAWPRIM d = Outlined(primkind::kPolygon, PS_SOLID, kRed, 1, 0);
    // The square spans 4 to 15 in both directions, well apart from a clip that begins at 100, so
    // the primitive is skipped as a whole.
    const RECT2D away{100, 100, 200, 200};
    d.DrawOutline(square.data(), 4, c.dc, &away, 0);
    EXPECT_EQ(c.Count(kRed), 0);
    // This clip shares just the corner (15, 15) with the square. The overlap test therefore
    // includes the borders; a strict comparison would lose primitives lying on the edge of the
    // view.
    const RECT2D touching{15, 15, 200, 200};
    d.DrawOutline(square.data(), 4, c.dc, &touching, 0);
    EXPECT_GT(c.Count(kRed), 0) << "bounds that touch the clip are drawn";
    // A fresh canvas, because the first one now has red pixels and could no longer show that
    // nothing was drawn.
    Canvas other(20, 20);
    // The current class decides here: baseClass is still 3, and yet nothing is drawn.
    d.colourClass = 254;
    d.DrawOutline(square.data(), 4, other.dc, nullptr, 0);
    EXPECT_EQ(other.Count(kRed), 0);
    // Back to a class that draws, so the next three calls draw nothing on account of their
    // arguments: no points, a count of 0, no DC.
    d.colourClass = 3;
    d.DrawOutline(nullptr, 4, other.dc, nullptr, 0);
    d.DrawOutline(square.data(), 0, other.dc, nullptr, 0);
    d.DrawOutline(square.data(), 4, 0, nullptr, 0);
    EXPECT_EQ(other.Count(kRed), 0);
}

// ---------------------------------------------------------------------------------------
// Class colours by table

TEST(DrawPrimClassColours, ValuesPensAndBrushesByClass) {
    // Entry i of each table belongs to class 5 + i. The calls pass first class 5 and count 3, so
    // classes 5 to 7 are covered and the record of class 9 falls outside.
    SPEN pens[3] = {};
    SBRUSH brushes[3] = {};
    for (int i = 0; i < 3; ++i) {
        pens[i].style = uint16_t(i);
        pens[i].color = RGB(uint8_t(10 + i), 0, 0);
        brushes[i].style = 0;
        brushes[i].color = RGB(0, uint8_t(20 + i), 0);
    }
    brushes[2].style = 0xFFFF; // class 7 left alone, pen included
    const int16_t values[3] = {40, -1, 42};
    DRAWPRIM recs[4] = {Prim(primkind::kPolygon, 5), Prim(primkind::kPolygon, 6),
                        Prim(primkind::kPolygon, 7), Prim(primkind::kPolygon, 9)};
    recs[1].value = 11;
    // The result is 1 when at least one record changed, which lets a caller tell whether there is
    // anything to redraw.
    ASSERT_EQ(DRAWPRIM::Tab_ApplyClassColours(recs, 4, 5, 3, values, pens, brushes), 1);
    EXPECT_EQ(+recs[0].value, 40);
    EXPECT_EQ(+recs[0].pen.color, RGB(10, 0, 0));
    EXPECT_EQ(+recs[0].brush.color, RGB(0, 20, 0));
    // Green is the middle byte of a base colour and red the last: 20 from brush entry 0, 10 from
    // pen entry 0. Without this saving, the next shading would bring the old colours back.
    EXPECT_EQ(+recs[0].brushBase[1], 20) << "base colours saved";
    EXPECT_EQ(+recs[0].penBase[2], 10);
    EXPECT_EQ(+recs[1].value, 11) << "-1 keeps the value";
    EXPECT_EQ(+recs[1].pen.style, 1);
    EXPECT_EQ(+recs[2].value, 42) << "the value comes before the brush test";
    EXPECT_EQ(+recs[2].pen.style, 5) << "an unset brush leaves the pen too";
    EXPECT_EQ(+recs[2].brush.style, 1);
    EXPECT_EQ(+recs[3].pen.style, 5) << "a class outside the table";
    // The same colours again change nothing, and nothing reports no change.
    EXPECT_EQ(DRAWPRIM::Tab_ApplyClassColours(recs, 4, 5, 3, values, pens, brushes), 0);
    // Just the record of class 9 is passed, so this is the answer for a run where no class is in
    // the table.
    EXPECT_EQ(DRAWPRIM::Tab_ApplyClassColours(recs + 3, 1, 5, 3, values, pens, brushes), 0);
    // Without tables only the values.
    DRAWPRIM only = Prim(primkind::kPolygon, 5);
    EXPECT_EQ(DRAWPRIM::Tab_ApplyClassColours(&only, 1, 5, 3, values, nullptr, nullptr), 1);
    EXPECT_EQ(+only.value, 40);
    EXPECT_EQ(+only.pen.style, 5);
}

TEST(DrawPrimClassColours, RedirectedClassesUseAnotherEntry) {
    SPEN pens[8] = {};
    SBRUSH brushes[8] = {};
    for (int i = 0; i < 8; ++i) {
        pens[i].color = RGB(uint8_t(i), 0, 0);
        brushes[i].color = RGB(0, uint8_t(i), 0);
    }
    // An entry is either a plain value or 0x4000 plus the number of the class whose entry is to be
    // used instead.
    int16_t values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = int16_t(100 + i);
    // Class 28 (entry 1) takes the colours of class 27 (entry 0).
    values[1] = 0x4000 + 27;
    // Class 30 (entry 3) names class 60, outside the table: it is only recoded.
    values[3] = 0x4000 + 60;
    DRAWPRIM recs[3] = {Prim(primkind::kPolygon, 28), Prim(primkind::kPolygon, 30),
                        Prim(primkind::kPolygon, 27)};
    // Record 0 has class 28, so it reads entry 28 - 27 = 1, finds 0x4000 + 27 and takes value 100
    // and the black pen and brush from entry 0. Its current class becomes 27.
    ASSERT_EQ(DRAWPRIM::Tab_ApplyClassColours(recs, 3, 27, 8, values, pens, brushes), 1);
    EXPECT_EQ(+recs[0].colourClass, 27);
    EXPECT_EQ(+recs[0].baseClass, 28) << "the build-time class stays for the next time";
    EXPECT_EQ(+recs[0].value, 100);
    EXPECT_EQ(+recs[0].brush.color, RGB(0, 0, 0));
    EXPECT_EQ(+recs[1].colourClass, 60);
    // A redirection out of the table still changes the current class, but there is no entry to
    // read: the value is -1 and the pen keeps the style from Init.
    EXPECT_EQ(+recs[1].value, -1);
    EXPECT_EQ(+recs[1].pen.style, 5);
    EXPECT_EQ(+recs[2].value, 100);
    EXPECT_EQ(+recs[2].pen.color, RGB(0, 0, 0));

    // The redirection dropped: the record returns to its own class and colours.
    values[1] = 101;
    pens[1].color = RGB(77, 0, 0);
    // The lookup starts from the build-time class 28, hence entry 1 with value 101 and red 77.
    // Starting from the current class 27 would read entry 0 and the record could never return.
    ASSERT_EQ(DRAWPRIM::Tab_ApplyClassColours(recs, 1, 27, 8, values, pens, brushes), 1);
    EXPECT_EQ(+recs[0].colourClass, 28);
    EXPECT_EQ(+recs[0].value, 101);
    EXPECT_EQ(+recs[0].pen.color, RGB(77, 0, 0));

    // Class 27 naming itself: its entry 0 is a redirection, so it only keeps its class.
    int16_t self[8] = {0x4000 + 27, 1, 2, 3, 4, 5, 6, 7};
    DRAWPRIM own = Prim(primkind::kPolygon, 27);
    // A redirection is followed for one step. Entry 0 leads to class 27, whose entry is a
    // redirection again, and there it stops, so a class naming itself cannot loop.
    DRAWPRIM::Tab_ApplyClassColours(&own, 1, 27, 8, self, pens, brushes);
    EXPECT_EQ(+own.colourClass, 27);
    EXPECT_EQ(+own.value, -1);
    EXPECT_EQ(+own.pen.style, 5);
}

// ---------------------------------------------------------------------------------------
// A polygon and its holes as one ring buffer

class DrawPrimJoin : public GeometryTest {
  protected:
    // Tab_JoinHoles hands over a global memory block that the caller must release. The handle is
    // recovered from the pointer, and null is accepted.
    static void Free(POINT2D* p) {
        if (p) GlobalFree(GlobalHandle(p));
    }
    static std::vector<POINT2D> Copy(const POINT2D* p, int n) {
        return p ? std::vector<POINT2D>(p, p + n) : std::vector<POINT2D>{};
    }
    // Points of three rings one after the other: 4, 3 and 3 points.
    const std::vector<POINT2D> points{{0, 0},   {100, 0}, {100, 100}, {0, 100}, {10, 10},
                                      {20, 10}, {10, 20}, {50, 50},   {60, 50}, {50, 60}};
    // Start and count of each record's ring within the points, matched to the records by position.
    // The fourth entry gives the longest record list below one entry per record.
    const INDEX clusters[4] = {{0, 4}, {4, 3}, {7, 3}, {0, 4}};
};

TEST_F(DrawPrimJoin, HolesJoinIntoOneRingBuffer) {
    const DRAWPRIM recs[3] = {Prim(primkind::kPolygon), Prim(primkind::kHole),
                              Prim(primkind::kHole)};
    int n = -1;
    // The polygon is followed by its first point twice, then each hole by its own first point and
    // the polygon's first point again. Each bridge is thus walked there and back and encloses no
    // area. The size is 4 + 2 for the polygon and 3 + 2 for each of the two holes, 16 in all.
    POINT2D* out = DRAWPRIM::Tab_JoinHoles(recs, 3, clusters, points.data(), &n);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(n, 16);
    const std::vector<POINT2D> expected{{0, 0},   {100, 0}, {100, 100}, {0, 100}, {0, 0}, {0, 0},
                                        {10, 10}, {20, 10}, {10, 20},   {10, 10}, {0, 0}, {50, 50},
                                        {60, 50}, {50, 60}, {50, 50},   {0, 0}};
    EXPECT_EQ(Copy(out, n), expected);
    // The block is exactly as large as the points need, so the size must be computed from the
    // leading run of holes before it is allocated.
    EXPECT_EQ(GlobalSize(GlobalHandle(out)), SIZE_T(16 * sizeof(POINT2D)));
    Free(out);
}

TEST_F(DrawPrimJoin, WithoutHolesThePolygonIsCopied) {
    // Joining ends at the first record after the polygon that is not a hole, even if holes follow
    // later. In the last case one hole of 3 points joins, and the 4 extra points are two closing
    // points for the polygon and two for the hole. Without holes no closing point is added.
    const struct {
        std::vector<DRAWPRIM> recs;
        int expected;
    } cases[] = {
        {{Prim(primkind::kPolygon)}, 4},
        {{Prim(primkind::kPolygon), Prim(primkind::kPolyline), Prim(primkind::kHole)},
         4}, // the second is not a hole
        {{Prim(primkind::kPolygon), Prim(primkind::kHole), Prim(primkind::kPolyline),
          Prim(primkind::kHole)},
         4 + 3 + 4}, // the holes end at a non-hole
    };
    for (const auto& c : cases) {
        int n = -1;
        POINT2D* out =
            DRAWPRIM::Tab_JoinHoles(c.recs.data(), int(c.recs.size()), clusters, points.data(), &n);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(n, c.expected) << c.recs.size();
        // The polygon's own points come first in each case, joined or merely copied.
        EXPECT_EQ(Copy(out, 4), Copy(points.data(), 4));
        Free(out);
    }
}

TEST_F(DrawPrimJoin, NoBufferWithoutMemoryOrPoints) {
    const DRAWPRIM recs[3] = {Prim(primkind::kPolygon), Prim(primkind::kHole),
                              Prim(primkind::kHole)};
    int n = -1;
    // The allocation inside the join fails. The count starts at -1, so the 0 checked afterwards
    // must have been written by the failing call.
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(DRAWPRIM::Tab_JoinHoles(recs, 3, clusters, points.data(), &n), nullptr);
    // Cleared before the next calls, so their null results come from their input and not from the
    // heap.
    platform::HeapClearFailures();
    EXPECT_EQ(n, 0);
    const INDEX empty[1] = {{0, 0}};
    // A ring of no points, no records and a null record pointer each give null instead of an empty
    // block, so a caller has nothing to free.
    EXPECT_EQ(DRAWPRIM::Tab_JoinHoles(recs, 1, empty, points.data(), &n), nullptr);
    EXPECT_EQ(DRAWPRIM::Tab_JoinHoles(recs, 0, clusters, points.data(), &n), nullptr);
    EXPECT_EQ(DRAWPRIM::Tab_JoinHoles(nullptr, 3, clusters, points.data(), &n), nullptr);
    EXPECT_EQ(n, 0);
}

} // namespace
