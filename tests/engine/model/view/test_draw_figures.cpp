// The figure renderers of the plan drawing: text boxes and their codes, lines, arrows and
// arrow heads, the elevation symbol, ellipses, arcs and sectors, turned rectangles and wall
// bodies. Geometry is read back from a recording metafile DC (plain logical units); what the
// pen and brush do is read from the pixels of a small canvas (one unit, one pixel).
#include "tests/engine/geometry/geometry_test_util.h"

#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/plan_store_test.h"
#include "engine/geometry/geomath.h"
#include "engine/draw/string_draw.h"
#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/draw_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The recorded-metafile readers of the drawing tests.
using namespace drawtest;
using gditest::Canvas;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;

using geom::kPi;

// Points turned about the origin by an angle and moved, as the renderers place their figures.
Points Placed(Points local, int32_t x, int32_t y, double angle) {
    PT219(local.data(), int(local.size()), local.data(), x, y, angle);
    return local;
}

// A plan store: the renderers do not read it, but they are its members.
using DrawFigures = PlanStoreTest;

// A canvas with a red pen of width 1 and a blue brush selected, as the entry drawing selects
// a primitive's pen and brush before calling its renderer.
struct PaintedCanvas {
    Canvas canvas;
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen, oldBrush;
    PaintedCanvas(int w, int h) : canvas(w, h) {
        oldPen = SelectObject(canvas.dc, pen);
        oldBrush = SelectObject(canvas.dc, brush);
    }
    ~PaintedCanvas() {
        SelectObject(canvas.dc, oldPen);
        SelectObject(canvas.dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    HDC dc() const { return canvas.dc; }
};

// ---------------------------------------------------------------------------------------
// Text boxes

TEST_F(DrawFigures, TextBoxCodesAreReplacedInTheText) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"@L", "600"},                           // the box width
        {"@H", "300"},                           // the box height
        {"L=@L H=@H", "L=600 H=300"},            // several codes, in order
        {"a@L@Q@H", "a600@Q@H"},                 // another code stops the expansion
        {"@Xab@L", "@Xab@L"},                    // ... even as the first one
        {"@@L", "@@L"},                          // an at sign followed by an at sign is a code too
        {"100@", "100@"},                        // a last at sign has no code
        {"@D(1x,2)ab", "D(1x,2)ab"},             // a D code that cannot be read loses its at sign
        {"@D(10,20", "D(10,20"},                 // ... so does one without its closing bracket
        {"@D(2000000,20)ab", "D(2000000,20)ab"}, // absurd cell sizes are refused
        {"@D(-1,20)ab", "D(-1,20)ab"},
        {"@D(10,20)ab@L", "ab600"}, // a read D code goes whole
    };
    for (const auto& c : cases) {
        const auto records = RecordDrawing([&](HDC dc) {
            EXPECT_EQ(orvex::DrawTextBox(s, dc, 0, 0, 600, 300, 0.0, 0, c.text), 1);
        });
        EXPECT_EQ(Texts(records), std::vector<std::string>{c.shown}) << c.text;
    }
}

TEST_F(DrawFigures, TextBoxFillsItsTurnedBoxAndWritesAtItsCorner) {
    const auto records = RecordDrawing(
        [&](HDC dc) { orvex::DrawTextBox(s, dc, 1000, 2000, 600, 300, kPi / 2, 0, "@L"); });
    // The box (0, 0)-(600, 300) turned a quarter and moved.
    const auto polygons = AllPoints(records, META_POLYGON);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0], (Points{{1000, 2000}, {700, 2000}, {700, 2600}, {1000, 2600}}));
    // The text is written as ST5 writes "600" in the whole box.
    const auto alone =
        RecordDrawing([&](HDC dc) { ST5(dc, 1000, 2000, 600, 300, kPi / 2, "600"); });
    EXPECT_EQ(TextRecords(records), TextRecords(alone));
    EXPECT_FALSE(TextRecords(records).empty());
}

TEST_F(DrawFigures, TextBoxWithACellCodeDrawsInTheCellTimesTheTextLength) {
    // "@D(10,20)ab": cell 10 x 20, two letters: a box 20 wide and 20 high.
    const auto cell = RecordDrawing(
        [&](HDC dc) { orvex::DrawTextBox(s, dc, 50, 60, 600, 300, 0.0, 0, "@D(10,20)ab"); });
    const auto box20 = RecordDrawing([&](HDC dc) { ST5(dc, 50, 60, 20, 20, 0.0, "ab"); });
    EXPECT_EQ(TextRecords(cell), TextRecords(box20));
    // The font is 20 high (one line in a box 20 high), not the 300 of the box.
    EXPECT_EQ(FontHeightOfFirstText(cell), 20);
    // The box itself is still filled whole.
    EXPECT_EQ(AllPoints(cell, META_POLYGON),
              (std::vector<Points>{{{50, 60}, {50, 360}, {650, 360}, {650, 60}}}));

    // A narrow cell narrows the letters: 3 x 2 = 6 wide, as ST5 in a box 6 x 20. A metafile
    // cannot measure a text, so the narrowing shows on a device: in that box the letters' ink
    // is 6 wide, narrower than in the 20-wide one.
    const auto narrow = RecordDrawing(
        [&](HDC dc) { orvex::DrawTextBox(s, dc, 50, 60, 600, 300, 0.0, 0, "@D(3,20)ab"); });
    const auto box6 = RecordDrawing([&](HDC dc) { ST5(dc, 50, 60, 6, 20, 0.0, "ab"); });
    EXPECT_EQ(TextRecords(narrow), TextRecords(box6));
    auto inkWidth = [](const std::function<void(HDC)>& draw) {
        PaintedCanvas c(120, 120);
        draw(c.dc());
        int lo = c.canvas.width, hi = -1;
        for (int y = 0; y < c.canvas.height; ++y)
            for (int x = 0; x < c.canvas.width; ++x)
                if (c.canvas.At(x, y) != kWhite) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return hi < lo ? 0 : hi - lo + 1;
    };
    const int narrowInk = inkWidth([&](HDC dc) { ST5(dc, 10, 60, 6, 20, 0.0, "ab"); });
    EXPECT_GT(narrowInk, 0);
    EXPECT_LE(narrowInk, 7);
    EXPECT_LT(narrowInk, inkWidth([&](HDC dc) { ST5(dc, 10, 60, 20, 20, 0.0, "ab"); }));

    // The last cell read counts.
    const auto last = RecordDrawing([&](HDC dc) {
        orvex::DrawTextBox(s, dc, 50, 60, 600, 300, 0.0, 0, "@D(3,40)a@D(10,20)b");
    });
    EXPECT_EQ(TextRecords(last), TextRecords(box20));
}

TEST_F(DrawFigures, TextBoxOfAHugeCellAndALongTextStaysInRange) {
    // 1,000,000 x 3,000 letters is far past 32 bits: the width is held at the largest one.
    const std::string text = "@D(1000000,50)" + std::string(3000, 'x');
    const auto records = RecordDrawing([&](HDC dc) {
        EXPECT_EQ(orvex::DrawTextBox(s, dc, 0, 0, 100, 100, 0.0, 0, text.c_str()), 1);
    });
    const auto texts = Texts(records);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(3000, 'x'));
}

TEST_F(DrawFigures, TextBoxFillsUnderANullPenAndWritesWithTheCallersPen) {
    PaintedCanvas p(40, 30);
    ASSERT_EQ(orvex::DrawTextBox(s, p.dc(), 5, 5, 30, 20, 0.0, 0, ""), 1);
    // Filled blue, no red outline anywhere: the pen was the null pen for the fill.
    EXPECT_EQ(p.canvas.Count(kRed), 0);
    EXPECT_EQ(p.canvas.At(20, 15), kBlue);
    EXPECT_EQ(p.canvas.At(2, 2), kWhite);
    // The caller's pen is selected again afterwards.
    EXPECT_EQ(GetCurrentObject(p.dc(), OBJ_PEN), HGDIOBJ(p.pen));
}

TEST_F(DrawFigures, FiguresWithAnEmptyBoxDrawNothing) {
    const POINT2D wall[5] = {
        {0, 0}, {0, 200}, DRAWPRIM_DoubleSlot(0), DRAWPRIM_DoubleSlot(0), DRAWPRIM_DoubleSlot(0)};
    const auto records = RecordDrawing([&](HDC dc) {
        EXPECT_EQ(orvex::DrawTextBox(s, dc, 0, 0, 0, 100, 0.0, 0, "@L"), 0);
        EXPECT_EQ(orvex::DrawTextBox(s, dc, 0, 0, 100, 0, 0.0, 0, "@L"), 0);
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 0, 0, 0, 100, 0.0, 0.0, 1.0, 0), 0);
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 0, 0, 100, 0, 0.0, 0.0, 1.0, 1), 0);
        EXPECT_EQ(orvex::DrawRotatedRect(s, dc, 0, 0, 0, 100, 0.0), 0);
        EXPECT_EQ(orvex::DrawElevationSymbol(s, dc, 0, 0, 100, 0, 0.0, 10), 0);
        EXPECT_EQ(orvex::DrawWallBody(s, dc, wall, 0), 0);
        EXPECT_EQ(orvex::DrawWallBody(s, dc, nullptr, 0), 0);
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 0, 0, 100, 100, 0.0, 0.0, 1.0, 3), 0); // no such mode
    });
    EXPECT_TRUE(records.empty());
}

// ---------------------------------------------------------------------------------------
// Lines, arrow heads, arrows

TEST_F(DrawFigures, LineRunsFromItsPointAlongItsAngle) {
    const auto records = RecordDrawing([&](HDC dc) {
        orvex::DrawLine(s, dc, 100, 200, 300, 0.0);
        orvex::DrawLine(s, dc, 100, 200, 300, kPi / 2);
        orvex::DrawLine(s, dc, 100, 200, -300, 0.0);
    });
    EXPECT_EQ(AllPoints(records, META_POLYLINE),
              (std::vector<Points>{
                  {{100, 200}, {400, 200}}, {{100, 200}, {100, 500}}, {{100, 200}, {-200, 200}}}));
}

TEST_F(DrawFigures, ArrowHeadIsATriangleWhoseTipIsThePoint) {
    const auto records = RecordDrawing([&](HDC dc) {
        orvex::DrawArrowHead(s, dc, 500, 500, 13, 7, 0.0);
        orvex::DrawArrowHead(s, dc, 500, 500, 13, 7, kPi / 2);
    });
    // Width 7: 3 to each side (halved toward zero).
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{500, 500}, {487, 497}, {487, 503}},
                                   {{500, 500}, {503, 487}, {497, 487}}}));
}

TEST_F(DrawFigures, ArrowStylesChooseItsHeadsAndHowTheyAreDrawn) {
    // Length 1000, width 40: heads 80 long (twice the width), 20 to each side.
    const Points startHead = {{180, 50}, {180, 30}, {100, 50}, {180, 70}, {180, 50}};
    const Points endHead = {{1020, 50}, {1020, 70}, {1100, 50}, {1020, 30}, {1020, 50}};
    const Points startMiddle(startHead.begin() + 1, startHead.end() - 1);
    const Points endMiddle(endHead.begin() + 1, endHead.end() - 1);
    const struct {
        int style;
        std::vector<Points> polygons, polylines; // the shaft last
    } cases[] = {
        // Filled end head only: the shaft starts at the position.
        {0x14, {endMiddle}, {{{100, 50}, {1020, 50}}}},
        {0x0C, {startMiddle}, {{{180, 50}, {1100, 50}}}},
        {0x1C, {startMiddle, endMiddle}, {{{180, 50}, {1020, 50}}}},
        // Open strokes win over filled heads.
        {0x1E, {}, {startMiddle, endMiddle, {{180, 50}, {1020, 50}}}},
        // Neither open nor filled: outlined with all five points.
        {0x18, {}, {startHead, endHead, {{180, 50}, {1020, 50}}}},
        // No head: a plain line from tip to tip.
        {0x00, {}, {{{100, 50}, {1100, 50}}}},
        {0x04, {}, {{{100, 50}, {1100, 50}}}},
    };
    for (const auto& c : cases) {
        const auto records = RecordDrawing([&](HDC dc) {
            EXPECT_EQ(orvex::DrawArrow(s, dc, 100, 50, 1000, 40, 0.0, c.style), 1);
        });
        EXPECT_EQ(AllPoints(records, META_POLYGON), c.polygons) << std::hex << c.style;
        EXPECT_EQ(AllPoints(records, META_POLYLINE), c.polylines) << std::hex << c.style;
    }
}

TEST_F(DrawFigures, ArrowTurnsWithItsAngle) {
    const auto records =
        RecordDrawing([&](HDC dc) { orvex::DrawArrow(s, dc, 100, 50, 1000, 40, kPi / 2, 0x14); });
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{80, 970}, {100, 1050}, {120, 970}}}));
    EXPECT_EQ(AllPoints(records, META_POLYLINE), (std::vector<Points>{{{100, 50}, {100, 970}}}));
}

// ---------------------------------------------------------------------------------------
// Elevation symbol

TEST_F(DrawFigures, ElevationSymbolHasTicksABarAndTwoArrowsOntoItsTop) {
    // Box 400 x 200 at (1000, 1000), arrow size 40: bar 20 deep, arrows 120 long from 320
    // above the base, a quarter of the width in from each side.
    const auto records = RecordDrawing([&](HDC dc) {
        EXPECT_EQ(orvex::DrawElevationSymbol(s, dc, 1000, 1000, 400, 200, 0.0, 40), 1);
    });
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{1000, 1200}, {1400, 1200}, {1400, 1180}, {1000, 1180}},
                                   {{1120, 1280}, {1100, 1200}, {1080, 1280}},
                                   {{1320, 1280}, {1300, 1200}, {1280, 1280}}}));
    EXPECT_EQ(AllPoints(records, META_POLYLINE),
              (std::vector<Points>{{{1000, 1000}, {1000, 1200}},
                                   {{1400, 1000}, {1400, 1200}},
                                   {{1100, 1320}, {1100, 1280}},
                                   {{1300, 1320}, {1300, 1280}}}));
}

TEST_F(DrawFigures, ElevationSymbolTurnsAsAWhole) {
    const double angle = kPi / 2;
    const auto records = RecordDrawing(
        [&](HDC dc) { orvex::DrawElevationSymbol(s, dc, 0, 0, 400, 200, angle, 40); });
    const auto polygons = AllPoints(records, META_POLYGON);
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0], Placed({{0, 200}, {400, 200}, {400, 180}, {0, 180}}, 0, 0, angle));
    // The tips still touch the top of the turned box.
    EXPECT_EQ(polygons[1][1], Placed({{100, 200}}, 0, 0, angle)[0]);
    EXPECT_EQ(polygons[2][1], Placed({{300, 200}}, 0, 0, angle)[0]);
}

// ---------------------------------------------------------------------------------------
// Ellipses, arcs, sectors

TEST_F(DrawFigures, EllipseArcAndSectorShareTheUprightBoxAroundTheCentre) {
    const auto records = RecordDrawing([&](HDC dc) {
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 500, 400, 200, 100, 0.0, 0.0, 0.0, 0), 1);
        // Turned a quarter the ellipse keeps its upright box: only its centre is turned.
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 500, 400, 200, 100, kPi / 2, 0.0, 0.0, 0), 1);
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 500, 400, 200, 100, 0.0, 0.0, kPi / 2, 1), 1);
        EXPECT_EQ(orvex::DrawEllipse(s, dc, 500, 400, 200, 100, 0.0, kPi / 2, kPi, 2), 1);
    });
    // Records keep bottom, right, top, left (top the largest y).
    const auto ellipses = OfFunction(records, META_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0].params, (std::vector<int16_t>{350, 600, 450, 400}));
    EXPECT_EQ(ellipses[1].params, (std::vector<int16_t>{350, 600, 450, 400}));
    // Arc: end point, start point, then the box; radial points at half the width.
    const auto arcs = OfFunction(records, META_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].params, (std::vector<int16_t>{500, 500, 400, 600, 350, 600, 450, 400}));
    const auto pies = OfFunction(records, META_PIE);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].params, (std::vector<int16_t>{400, 400, 500, 500, 350, 600, 450, 400}));
}

TEST_F(DrawFigures, ArcRadialPointsTurnWithTheFigure) {
    // Figure turned a quarter, arc from 0 to a quarter: from (500, 500) to (400, 400).
    const auto records = RecordDrawing(
        [&](HDC dc) { orvex::DrawEllipse(s, dc, 500, 400, 200, 100, kPi / 2, 0.0, kPi / 2, 1); });
    const auto arcs = OfFunction(records, META_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].params, (std::vector<int16_t>{400, 400, 500, 500, 350, 600, 450, 400}));
}

// ---------------------------------------------------------------------------------------
// Turned rectangles

TEST_F(DrawFigures, RotatedRectIsTheBoxTurnedAboutItsCorner) {
    const auto records = RecordDrawing([&](HDC dc) {
        EXPECT_EQ(orvex::DrawRotatedRect(s, dc, 10, 20, 300, 100, 0.0), 1);
        EXPECT_EQ(orvex::DrawRotatedRect(s, dc, 10, 20, 300, 100, kPi / 2), 1);
    });
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{10, 20}, {10, 120}, {310, 120}, {310, 20}},
                                   {{10, 20}, {-90, 20}, {-90, 320}, {10, 320}}}));
}

// ---------------------------------------------------------------------------------------
// Wall bodies

Points WallSlots(int32_t x, int32_t y, int32_t length, int32_t thickness, double angle,
                 double startCut, double endCut, const Points& openings) {
    Points slots = {{x, y},
                    {length, thickness},
                    DRAWPRIM_DoubleSlot(angle),
                    DRAWPRIM_DoubleSlot(startCut),
                    DRAWPRIM_DoubleSlot(endCut)};
    slots.insert(slots.end(), openings.begin(), openings.end());
    return slots;
}

// The outline strokes of the records: moves as "M x,y", lines as "L x,y".
std::vector<std::string> Strokes(const std::vector<WmfRecord>& records) {
    std::vector<std::string> out;
    for (const WmfRecord& r : records)
        if (r.function == META_MOVETO || r.function == META_LINETO)
            out.push_back((r.function == META_MOVETO ? "M " : "L ") + std::to_string(r.params[1]) +
                          "," + std::to_string(r.params[0]));
    return out;
}

TEST_F(DrawFigures, WallBodyIsCutIntoPiecesByItsOpenings) {
    // A wall 3000 long and 200 thick with one opening 800 wide at 1000: pieces 0-1000 and
    // 1800-3000, each filled, then outlined with the opening's edges.
    const Points slots = WallSlots(0, 0, 3000, 200, 0.0, 0.0, 0.0, {{1000, 800}});
    const auto records =
        RecordDrawing([&](HDC dc) { EXPECT_EQ(orvex::DrawWallBody(s, dc, slots.data(), 1), 1); });
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{0, 0}, {0, 200}, {1000, 200}, {1000, 0}},
                                   {{1800, 0}, {1800, 200}, {3000, 200}, {3000, 0}}}));
    EXPECT_EQ(
        Strokes(records),
        (std::vector<std::string>{"M 1000,0", "L 0,0", "L 0,200", "L 1000,200", "L 1000,0",
                                  "M 3000,0", "L 1800,0", "L 1800,200", "L 3000,200", "L 3000,0"}));
}

TEST_F(DrawFigures, WallBodyLeavesItsCutEndsOpen) {
    // Cut ends meet other walls: their edges are not drawn; square ends (0 or pi) are. A
    // joined end's angle is the mitre seen from the far side: the corners move as for the
    // angle half a turn round.
    const struct {
        double startCut, endCut;
        std::vector<std::string> strokes;
    } cases[] = {
        {kPi / 4, kPi / 4, {"M 1100,0", "L 100,0", "M 0,100", "L 1000,100"}},
        {kPi, 0.0, {"M 1000,0", "L 0,0", "L 0,100", "L 1000,100", "L 1000,0"}},
        {0.0, 7 * kPi / 4, {"M 900,0", "L 0,0", "L 0,100", "L 1000,100"}},
    };
    for (const auto& c : cases) {
        const Points slots = WallSlots(0, 0, 1000, 100, 0.0, c.startCut, c.endCut, {});
        const auto records =
            RecordDrawing([&](HDC dc) { orvex::DrawWallBody(s, dc, slots.data(), 0); });
        EXPECT_EQ(Strokes(records), c.strokes) << c.startCut << " " << c.endCut;
    }
}

TEST_F(DrawFigures, WallBodyCutsOnlyItsOuterEndsAndTurnsWithItsAngle) {
    // Two openings: three pieces; the start cut shapes the first piece only, the end cut the
    // last; the whole wall turned a quarter about its origin.
    const double angle = kPi / 2;
    const Points slots =
        WallSlots(100, 100, 3000, 200, angle, kPi / 4, kPi / 4, {{500, 500}, {2000, 400}});
    const auto records =
        RecordDrawing([&](HDC dc) { EXPECT_EQ(orvex::DrawWallBody(s, dc, slots.data(), 2), 1); });
    const auto polygons = AllPoints(records, META_POLYGON);
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0], Placed({{200, 0}, {0, 200}, {500, 200}, {500, 0}}, 100, 100, angle));
    EXPECT_EQ(polygons[1],
              Placed({{1000, 0}, {1000, 200}, {2000, 200}, {2000, 0}}, 100, 100, angle));
    EXPECT_EQ(polygons[2],
              Placed({{2400, 0}, {2400, 200}, {3000, 200}, {3200, 0}}, 100, 100, angle));
}

TEST_F(DrawFigures, WallBodyReadsOnlyTheOpeningsItIsGiven) {
    // The slots end right after the given opening (a sanitizer sees any read past them); a
    // negative count is no opening at all.
    std::vector<POINT2D> exact = WallSlots(0, 0, 3000, 200, 0.0, 0.0, 0.0, {{1000, 800}});
    exact.shrink_to_fit();
    const auto records =
        RecordDrawing([&](HDC dc) { orvex::DrawWallBody(s, dc, exact.data(), 1); });
    EXPECT_EQ(AllPoints(records, META_POLYGON).size(), 2u);
    const auto none = RecordDrawing([&](HDC dc) { orvex::DrawWallBody(s, dc, exact.data(), -3); });
    EXPECT_EQ(AllPoints(none, META_POLYGON),
              (std::vector<Points>{{{0, 0}, {0, 200}, {3000, 200}, {3000, 0}}}));
}

TEST_F(DrawFigures, WallBodyIsFilledWithoutOutlineThenOutlinedWithThePen) {
    // On a canvas, one unit a pixel (y down): a wall 60 long and 20 thick at (10, 10) with an
    // opening from 20 to 40.
    PaintedCanvas p(80, 40);
    const Points slots = WallSlots(10, 10, 60, 20, 0.0, 0.0, 0.0, {{20, 20}});
    ASSERT_EQ(orvex::DrawWallBody(s, p.dc(), slots.data(), 1), 1);
    EXPECT_EQ(p.canvas.At(20, 20), kBlue);  // inside the first piece
    EXPECT_EQ(p.canvas.At(60, 20), kBlue);  // inside the second
    EXPECT_EQ(p.canvas.At(40, 20), kWhite); // the opening stays empty
    // The opening's edges are drawn with the pen, from one side of the wall to the other.
    for (int y = 11; y < 30; ++y) {
        EXPECT_EQ(p.canvas.At(30, y), kRed) << y;
        EXPECT_EQ(p.canvas.At(50, y), kRed) << y;
    }
    // Nothing red between the pieces: the outline skips the opening.
    EXPECT_EQ(p.canvas.At(40, 10), kWhite);
    EXPECT_EQ(GetCurrentObject(p.dc(), OBJ_PEN), HGDIOBJ(p.pen));
}

} // namespace
