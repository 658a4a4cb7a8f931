// Dimension drawing: linear dimensions (one span, chains, running dimensions, ticks, texts
// across the line, projections of oblique measures), angle dimensions and radius
// dimensions, read back from a recording metafile DC in plain logical units.
#include "tests/engine/geometry/geometry_test_util.h"

#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/plan_store_test.h"
#include "engine/geometry/geomath.h"
#include "engine/draw/string_draw.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/draw_dimensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The recorded-metafile readers of the drawing tests.
using namespace drawtest;

using geom::kPi;

// The text records of texts centred in their boxes as ST6 writes them.
struct CentredText {
    POINT2D centre;
    int width, height;
    double angle;
    std::string text;
};
std::vector<std::vector<int16_t>> ExpectedTexts(const std::vector<CentredText>& texts) {
    return TextRecords(RecordDrawing([&](HDC dc) {
        for (const CentredText& t : texts)
            ST6(dc, t.centre.x, t.centre.y, t.width, t.height, t.angle, t.text.c_str());
    }));
}

// The x of each vertical line (extension line) among the polylines.
std::vector<int> VerticalLinesAt(const std::vector<WmfRecord>& records) {
    std::vector<int> out;
    for (const Points& p : AllPoints(records, META_POLYLINE))
        if (p.size() == 2 && p[0].x == p[1].x && p[0].y != p[1].y) out.push_back(p[0].x);
    return out;
}

POINT2D Placed(POINT2D p, int32_t x, int32_t y, double angle) {
    PT219(&p, 1, &p, x, y, angle);
    return p;
}

// A plan store in millimetres (the engine's first unit), its decimal point a dot.
class DrawDimensions : public PlanStoreTest {
  protected:
    void SetUp() override {
        PlanStoreTest::SetUp();
        SYSTEM_SetDecSep('.');
    }
    void TearDown() override {
        platform::HeapClearFailures();
        SYSTEM_ResetDecSep();
        PlanStoreTest::TearDown();
    }
    std::vector<WmfRecord> Dimension(int32_t c, int32_t d, double a, std::vector<int32_t> partial,
                                     int32_t f, int mode, int32_t x = 0, int32_t y = 0) {
        return RecordDrawing([&](HDC dc) {
            orvex::DrawDimension(s, dc, x, y, c, d, a, partial.empty() ? nullptr : partial.data(),
                                 int(partial.size()), f, mode);
        });
    }
};

// ---------------------------------------------------------------------------------------
// One span

TEST_F(DrawDimensions, OneSpanWritesItsLengthCentredAboveAnArrowWithTwoHeads) {
    // Direction 0, length 1000, offset 300, text size 100: hs = 50.
    const auto records = Dimension(1000, 300, 0.0, {}, 100, 0);

    // "1000" centred at (500, 300 - 50 + 100 = 350) in a box 4 x 100 / 3 x 2 = 266 wide and
    // 50 x 3 = 150 high: one line of font height 150, whose box corner is (367, 275) and
    // whose baseline lies 2/9 of the height (33) above it.
    const auto texts = OfFunction(records, META_TEXTOUT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(TextOf(texts[0]), "1000");
    EXPECT_EQ(TextPos(texts[0]), (POINT2D{500 - 266 / 2, 350 - 150 / 2 + 33}));
    EXPECT_EQ(FontHeightOfFirstText(records), 150);
    EXPECT_EQ(TextRecords(records), ExpectedTexts({{{500, 350}, 266, 150, 0.0, "1000"}}));

    // The arrow at 250 across: filled heads 200 long (twice the text size) with their tips
    // on the extension lines (1000 > 5 x 100), the shaft between them.
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{200, 200}, {0, 250}, {200, 300}},
                                   {{800, 300}, {1000, 250}, {800, 200}}}));
    const auto lines = AllPoints(records, META_POLYLINE);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Points{{200, 250}, {800, 250}}));
    // Extension lines from the dimension line down to the measured points.
    EXPECT_EQ(lines[1], (Points{{0, 300}, {0, 0}}));
    EXPECT_EQ(lines[2], (Points{{1000, 300}, {1000, 0}}));
}

TEST_F(DrawDimensions, ShortSpansLoseTheirHeads) {
    // 400 <= 5 x 100: a plain line from end to end, no head.
    const auto records = Dimension(400, 300, 0.0, {}, 100, 0);
    EXPECT_TRUE(OfFunction(records, META_POLYGON).empty());
    EXPECT_EQ(AllPoints(records, META_POLYLINE)[0], (Points{{0, 250}, {400, 250}}));
    EXPECT_EQ(Texts(records), std::vector<std::string>{"400"});

    // 501 > 500 gets them back.
    EXPECT_EQ(OfFunction(Dimension(501, 300, 0.0, {}, 100, 0), META_POLYGON).size(), 2u);
}

TEST_F(DrawDimensions, ANegativeLengthRunsBackFromTheOrigin) {
    // B and C exchange: the span runs from -1000 to 0, its length shown positive.
    const auto records = Dimension(-1000, 300, 0.0, {}, 100, 0);
    EXPECT_EQ(Texts(records), std::vector<std::string>{"1000"});
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{-800, 200}, {-1000, 250}, {-800, 300}},
                                   {{-200, 300}, {0, 250}, {-200, 200}}}));
    EXPECT_EQ(VerticalLinesAt(records), (std::vector<int>{-1000, 0}));
}

TEST_F(DrawDimensions, ASpanOfOneOrLessKeepsOnlyItsExtensionLines) {
    for (int32_t c : {0, 1}) {
        const auto records = Dimension(c, 300, 0.0, {}, 100, 0);
        EXPECT_TRUE(Texts(records).empty()) << c;
        EXPECT_TRUE(OfFunction(records, META_POLYGON).empty()) << c;
        EXPECT_EQ(VerticalLinesAt(records), (std::vector<int>{0, c})) << c;
    }
}

// A figure longer than its span is narrowed into it while it keeps half its width; one that
// would be narrowed further is written at its full width just past an end of its span, clear
// of every other figure: outward first at the chain's ends, else past its end, else before its
// start; where neither side has room it stays narrowed in its span. Text size 100 (hs = 50,
// quarter 25): a text of n characters is n x 100 long, in a box of two thirds of that.
struct FigureCase {
    const char* what;
    int32_t c;
    std::vector<int32_t> partial;
    std::vector<CentredText> texts;
};

TEST_F(DrawDimensions, FiguresTooLongForTheirSpansStandBesideThemWhenTheyWouldBeUnreadable) {
    const std::vector<FigureCase> cases = {
        // "300" takes 300 >= 300: J becomes 300 - 2 = 298, box 198: more than half its width.
        {"narrowed, still readable", 300, {}, {{{150, 350}, 198, 150, 0.0, "300"}}},
        // "2" on a span of 2 would be 25 wide: before the chain's start at its full box of 66
        // (centre 0 - 25 - 33); the next span has room for its figure.
        {"first span, outward",
         12345,
         {2},
         {{{-58, 350}, 66, 150, 0.0, "2"}, {{6173, 350}, 332, 150, 0.0, "12343"}}},
        // A gap of 5 between two units: its "5" just past the gap's end (1005 + 25 + 33).
        {"gap inside a chain",
         3000,
         {1000, 5},
         {{{500, 350}, 266, 150, 0.0, "1000"},
          {{1063, 350}, 66, 150, 0.0, "5"},
          {{2002, 350}, 266, 150, 0.0, "1995"}}},
        // "100" on the last 100: past the chain's end (1100 + 25 + 100).
        {"last span, outward",
         1100,
         {1000},
         {{{500, 350}, 266, 150, 0.0, "1000"}, {{1225, 350}, 200, 150, 0.0, "100"}}},
        // "20" between two narrowed "190"s has room on neither side: narrowed to 50, box 32.
        {"no room beside",
         400,
         {190, 20},
         {{{95, 350}, 125, 150, 0.0, "190"},
          {{200, 350}, 32, 150, 0.0, "20"},
          {{305, 350}, 125, 150, 0.0, "190"}}},
    };
    for (const FigureCase& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(TextRecords(Dimension(k.c, 300, 0.0, k.partial, 100, 0)), ExpectedTexts(k.texts));
    }
}

TEST_F(DrawDimensions, TextsNeverReadUpsideDown) {
    // At 3pi/4 the parallel text turns by pi, and still stands on the line's far side from
    // what it measures: across = 300 - 50 + 100.
    const double a = 3 * kPi / 4;
    const auto records = Dimension(1000, 300, a, {}, 100, 0);
    const POINT2D centre = Placed({500, 350}, 0, 0, a);
    EXPECT_EQ(TextRecords(records), ExpectedTexts({{centre, 266, 150, a + kPi, "1000"}}));
    EXPECT_NE(TextRecords(records), ExpectedTexts({{centre, 266, 150, a, "1000"}}));
    // Turned by pi on request (0x800), it reads the other way.
    const auto turned = Dimension(1000, 300, 0.0, {}, 100, 0x800);
    EXPECT_EQ(TextRecords(turned), ExpectedTexts({{{500, 350}, 266, 150, kPi, "1000"}}));
    // A line on the other side of what it measures has its text on that side too, turned or
    // not: across = -300 - 50 - 100.
    for (const double angle : {0.0, a}) {
        const POINT2D below = Placed({500, -450}, 0, 0, angle);
        const double t = angle == 0.0 ? 0.0 : angle + kPi;
        EXPECT_EQ(TextRecords(Dimension(1000, -300, angle, {}, 100, 0)),
                  ExpectedTexts({{below, 266, 150, t, "1000"}}))
            << angle;
    }
}

TEST_F(DrawDimensions, AngleIsTakenIntoOneTurn) {
    // -2pi and 2pi are 0.
    const auto plain = TextRecords(Dimension(1000, 300, 0.0, {}, 100, 0));
    EXPECT_EQ(TextRecords(Dimension(1000, 300, 2 * kPi, {}, 100, 0)), plain);
    EXPECT_EQ(TextRecords(Dimension(1000, 300, -2 * kPi, {}, 100, 0)), plain);
}

TEST_F(DrawDimensions, TextAcrossTheLineStandsInAGapBetweenTwoArrows) {
    // Vertical text (0x20) on a horizontal dimension: k = 1000 - 400 - 50 = 550, k2 = 275;
    // each arrow runs from the gap to its end, its head there (2 x 100 < 275).
    const auto records = Dimension(1000, 300, 0.0, {}, 100, 0x20);
    EXPECT_EQ(TextRecords(records), ExpectedTexts({{{500, 250}, 266, 150, kPi / 2, "1000"}}));
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{200, 200}, {0, 250}, {200, 300}},
                                   {{800, 300}, {1000, 250}, {800, 200}}}));
    const auto lines = AllPoints(records, META_POLYLINE);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Points{{275, 250}, {200, 250}}));
    EXPECT_EQ(lines[1], (Points{{725, 250}, {800, 250}}));

    // Horizontal text (0x10) on a vertical dimension is across it too.
    const auto vertical = Dimension(1000, 300, kPi / 2, {}, 100, 0x10);
    EXPECT_EQ(OfFunction(vertical, META_POLYGON).size(), 2u);
    // No room beside the text: no arrow at all (k = 350 - 300 - 50 = 0).
    const auto full = Dimension(350, 300, 0.0, {}, 100, 0x20);
    EXPECT_TRUE(OfFunction(full, META_POLYGON).empty());
    EXPECT_EQ(AllPoints(full, META_POLYLINE).size(), 2u); // the extension lines only
}

// ---------------------------------------------------------------------------------------
// Chains, running dimensions, ticks

TEST_F(DrawDimensions, AChainDrawsOneSpanPerPartialLength) {
    // Partial lengths 300 and 500 of 1000: spans 0-300, 300-800 and 800-1000, four
    // extension lines; none is longer than 5 x 100, so no heads.
    const auto records = Dimension(1000, 300, 0.0, {300, 500}, 100, 0);
    EXPECT_EQ(VerticalLinesAt(records), (std::vector<int>{0, 300, 800, 1000}));
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"300", "500", "200"}));
    EXPECT_TRUE(OfFunction(records, META_POLYGON).empty());
    // Texts centred on their spans: "300" squeezed to 298, "200" to 198.
    EXPECT_EQ(TextRecords(records), ExpectedTexts({{{150, 350}, 198, 150, 0.0, "300"},
                                                   {{550, 350}, 200, 150, 0.0, "500"},
                                                   {{900, 350}, 132, 150, 0.0, "200"}}));
}

TEST_F(DrawDimensions, RunningFromTheOriginShowsDistancesFromZeroAtEachSpansEnd) {
    const auto records = Dimension(1000, 300, 0.0, {300, 500}, 100, 0x200);
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"300", "800", "1000"}));
    // Across the line (a quarter turn) at the span's end, beyond the line by J/2 + hs.
    EXPECT_EQ(TextRecords(records), ExpectedTexts({{{300, 500}, 200, 150, kPi / 2, "300"},
                                                   {{800, 500}, 200, 150, kPi / 2, "800"},
                                                   {{1000, 550}, 266, 150, kPi / 2, "1000"}}));
    // A circle of radius 100 around the origin on the dimension line, at every span.
    const auto circles = OfFunction(records, META_ELLIPSE);
    ASSERT_EQ(circles.size(), 3u);
    for (const WmfRecord& r : circles)
        EXPECT_EQ(r.params, (std::vector<int16_t>{150, 100, 350, -100}));
    // Spans longer than 2 x 100 get their end head only; the first (300) too.
    const auto heads = AllPoints(records, META_POLYGON);
    EXPECT_EQ(heads, (std::vector<Points>{{{100, 300}, {300, 250}, {100, 200}},
                                          {{600, 300}, {800, 250}, {600, 200}}}));
}

TEST_F(DrawDimensions, RunningFromTheFarEndShowsDistancesToItAtEachSpansStart) {
    const auto records = Dimension(1000, 300, 0.0, {300, 500}, 100, 0x400);
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"1000", "700", "200"}));
    const auto circles = OfFunction(records, META_ELLIPSE);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[0].params, (std::vector<int16_t>{150, 1100, 350, 900}));
    // Start heads only.
    EXPECT_EQ(AllPoints(records, META_POLYGON),
              (std::vector<Points>{{{200, 200}, {0, 250}, {200, 300}},
                                   {{500, 200}, {300, 250}, {500, 300}}}));
}

TEST_F(DrawDimensions, RunningCirclesAreHollow) {
    // The circle leaves the caller's brush selected but is drawn with a hollow one.
    const auto records = RecordDrawing([&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(dc, brush);
        orvex::DrawDimension(s, dc, 0, 0, 1000, 300, 0.0, nullptr, 0, 100, 0x200);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), HGDIOBJ(brush));
        SelectObject(dc, old);
        DeleteObject(brush);
    });
    // The brush selected when the circle is recorded: follow the object table.
    std::vector<std::vector<int16_t>> slots;
    std::vector<int16_t> brush;
    bool checked = false;
    for (const WmfRecord& r : records) {
        if (r.function == META_CREATEBRUSHINDIRECT || r.function == META_CREATEPENINDIRECT ||
            r.function == META_CREATEFONTINDIRECT) {
            std::vector<int16_t> created = r.params;
            created.insert(created.begin(), int16_t(r.function));
            size_t i = 0;
            while (i < slots.size() && !slots[i].empty())
                ++i;
            if (i == slots.size()) slots.emplace_back();
            slots[i] = created;
        } else if (r.function == META_DELETEOBJECT) {
            slots[size_t(r.params[0])].clear();
        } else if (r.function == META_SELECTOBJECT) {
            const auto& o = slots[size_t(r.params[0])];
            if (!o.empty() && o[0] == int16_t(META_CREATEBRUSHINDIRECT)) brush = o;
        } else if (r.function == META_ELLIPSE) {
            ASSERT_FALSE(brush.empty());
            EXPECT_EQ(brush[1], BS_NULL);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);
}

TEST_F(DrawDimensions, TicksMarkEachExtensionLineInPlaceOfHeads) {
    const auto records = Dimension(1000, 300, 0.0, {300}, 100, 0x1);
    EXPECT_TRUE(OfFunction(records, META_POLYGON).empty());
    std::vector<Points> slashes;
    for (const Points& p : AllPoints(records, META_POLYLINE))
        if (p.size() == 2 && p[0].x != p[1].x && p[0].y != p[1].y) slashes.push_back(p);
    EXPECT_EQ(slashes,
              (std::vector<Points>{
                  {{50, 300}, {-50, 200}}, {{350, 300}, {250, 200}}, {{1050, 300}, {950, 200}}}));
    // The dimension lines run whole, from extension line to extension line.
    const auto lines = AllPoints(records, META_POLYLINE);
    EXPECT_EQ(lines[0], (Points{{0, 250}, {300, 250}}));
}

TEST_F(DrawDimensions, OpenHeadsAreStrokes) {
    const auto records = Dimension(1000, 300, 0.0, {}, 100, 0x2);
    EXPECT_TRUE(OfFunction(records, META_POLYGON).empty());
    const auto lines = AllPoints(records, META_POLYLINE);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Points{{200, 200}, {0, 250}, {200, 300}}));
    EXPECT_EQ(lines[1], (Points{{800, 300}, {1000, 250}, {800, 200}}));
}

TEST_F(DrawDimensions, ShortExtensionLinesHaveTheTextSize) {
    const auto records = Dimension(1000, 300, 0.0, {}, 100, 0x100);
    const auto lines = AllPoints(records, META_POLYLINE);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], (Points{{0, 300}, {0, 200}}));
    EXPECT_EQ(lines[2], (Points{{1000, 300}, {1000, 200}}));
}

TEST_F(DrawDimensions, ValuesAreWrittenInTheStoresUnit) {
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(2);
    ASSERT_NE(unit, nullptr);
    s->unitFactor = unit->mmPerStep;
    char expected[64];
    unit->ValueToText(1000, expected);
    ASSERT_STRNE(expected, "1000");
    EXPECT_EQ(Texts(Dimension(1000, 300, 0.0, {}, 100, 0)), std::vector<std::string>{expected});
}

// ---------------------------------------------------------------------------------------
// Projections of oblique dimensions

TEST_F(DrawDimensions, HorizontalProjectionMeasuresTheRunOfAnObliqueLine) {
    // 1000 at 60 degrees: run 500; the dimension line moves out by the rise (866) so that it
    // clears the measured line, and the extension lines slant down to it.
    const double a = kPi / 3;
    const auto records = Dimension(1000, 100, a, {400}, 100, 0x1000);
    const auto chain = RecordDrawing([&](HDC dc) {
        const int32_t projected[1] = {200};
        orvex::DrawDimensionChain(s, dc,
                                  {.c = 500,
                                   .d = 966,
                                   .a = 0.0,
                                   .partial = projected,
                                   .n = 1,
                                   .f = 100,
                                   .mode = 0x1000,
                                   .slant = a});
    });
    EXPECT_EQ(records.size(), chain.size());
    EXPECT_EQ(TextRecords(records), TextRecords(chain));
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"200", "300"}));
    // Extension lines at 0, 200 and 500, each reaching the measured line (y = x tan 60).
    const auto lines = AllPoints(records, META_POLYLINE);
    std::vector<Points> extensions;
    for (const Points& p : lines)
        if (p.size() == 2 && p[0].x == p[1].x) extensions.push_back(p);
    EXPECT_EQ(extensions,
              (std::vector<Points>{
                  {{0, 966}, {0, 0}}, {{200, 966}, {200, 347}}, {{500, 966}, {500, 867}}}));
}

TEST_F(DrawDimensions, VerticalProjectionMeasuresTheRiseOfAnObliqueLine) {
    // 1000 at 135 degrees: rise 707 upward; the line leans away, so the offset grows by the
    // run (707.1, truncated with the offset: 807).
    const double a = 3 * kPi / 4;
    const auto records = Dimension(1000, 100, a, {}, 100, 0x2000);
    const auto chain = RecordDrawing([&](HDC dc) {
        orvex::DrawDimensionChain(
            s, dc,
            {.c = 707, .d = 807, .a = kPi / 2, .f = 100, .mode = 0x2000, .slant = a - kPi / 2});
    });
    EXPECT_EQ(TextRecords(records), TextRecords(chain));
    EXPECT_EQ(AllPoints(records, META_POLYLINE), AllPoints(chain, META_POLYLINE));
    EXPECT_EQ(Texts(records), std::vector<std::string>{"707"});

    // Below the horizon the projection points down; 60 degrees leans toward the line and
    // keeps the offset.
    const auto down = Dimension(1000, 100, 5 * kPi / 3, {}, 100, 0x2000);
    const auto downChain = RecordDrawing([&](HDC dc) {
        orvex::DrawDimensionChain(s, dc,
                                  {.c = 866,
                                   .d = 600,
                                   .a = -kPi / 2,
                                   .f = 100,
                                   .mode = 0x2000,
                                   .slant = 5 * kPi / 3 - kPi / 2});
    });
    EXPECT_EQ(AllPoints(down, META_POLYLINE), AllPoints(downChain, META_POLYLINE));
    const auto keep = Dimension(1000, 100, kPi / 3, {}, 100, 0x2000);
    const auto keepChain = RecordDrawing([&](HDC dc) {
        orvex::DrawDimensionChain(s, dc,
                                  {.c = 866,
                                   .d = 100,
                                   .a = kPi / 2,
                                   .f = 100,
                                   .mode = 0x2000,
                                   .slant = kPi / 3 - kPi / 2});
    });
    EXPECT_EQ(AllPoints(keep, META_POLYLINE), AllPoints(keepChain, META_POLYLINE));
}

TEST_F(DrawDimensions, AProjectionWithoutMemoryForItsLengthsDrawsNothing) {
    // Only the first allocation fails: the one of the projected lengths.
    const int32_t partial[2] = {300, 500};
    const auto records = RecordDrawing([&](HDC dc) {
        platform::HeapInjectFailures(0, 1);
        orvex::DrawDimension(s, dc, 0, 0, 1000, 300, kPi / 3, partial, 2, 100, 0x1000);
        platform::HeapClearFailures();
    });
    EXPECT_TRUE(records.empty());
    // Without partial lengths no buffer is needed: the failure falls on the text, the lines
    // are drawn.
    const auto plain = RecordDrawing([&](HDC dc) {
        platform::HeapInjectFailures(0, 1);
        orvex::DrawDimension(s, dc, 0, 0, 1000, 300, kPi / 3, nullptr, 0, 100, 0x1000 | 0x100);
        platform::HeapClearFailures();
    });
    EXPECT_FALSE(AllPoints(plain, META_POLYLINE).empty());
}

// ---------------------------------------------------------------------------------------
// Angle dimensions

struct AngleCase {
    POINT2D end; // from (1000, 0) around the origin
    const char* text;
    int headLength, headHalfWidth; // 0: no heads
};

TEST_F(DrawDimensions, AngleDimensionsWriteDegreesAndScaleTheirHeadsBelowFifty) {
    // Text size a = 10, radius 100. Heads: 2a long and a wide from 50 degrees on; below,
    // trunc(g x 2a x 0.02) + 1 long and trunc(g x a x 0.02) + 1 wide, halved to each side:
    // at 30 degrees trunc(12) + 1 = 13 long and (trunc(6) + 1) / 2 = 3 to each side.
    const AngleCase cases[] = {
        {{866, 500}, "30\xB0", 13, 3},
        {{996, 85}, "4.9\xB0", 0, 0},  // 4.88 degrees: 4.9, no heads
        {{996, 87}, "5\xB0", 0, 0},    // 4.99: 5.0, heads only above 5
        {{0, 1000}, "90\xB0", 20, 5},  // 2a x a
        {{643, 766}, "50\xB0", 20, 5}, // 50.0 exactly is no more below 50
        {{-1000, 1}, "179.9\xB0", 20, 5},
    };
    const int32_t a = 10, r = 100;
    for (const AngleCase& c : cases) {
        const POINT2D slots[3] = {{1000, 0}, {0, 0}, c.end};
        const auto records =
            RecordDrawing([&](HDC dc) { orvex::DrawAngleDimension(s, dc, slots, a, 0, r); });
        EXPECT_EQ(Texts(records), std::vector<std::string>{c.text}) << c.text;

        double start = 0, end = 0;
        const double sweep = POINT2D::Arc_GetAngles(&slots[0], &slots[1], &slots[2], &start, &end);
        // The arc of radius r from start to end.
        const auto arcs = OfFunction(records, META_ARC);
        ASSERT_EQ(arcs.size(), 1u) << c.text;
        const POINT2D tipEnd = Placed({r, 0}, 0, 0, end);
        EXPECT_EQ(arcs[0].params, (std::vector<int16_t>{int16_t(tipEnd.y), int16_t(tipEnd.x), 0,
                                                        100, -100, 100, 100, -100}))
            << c.text;

        const auto heads = AllPoints(records, META_POLYGON);
        if (!c.headLength) {
            EXPECT_TRUE(heads.empty()) << c.text;
        } else {
            // Tips on the arc's ends, leaning 83 degrees off the radius.
            const Points head = {
                {0, 0}, {-c.headLength, -c.headHalfWidth}, {-c.headLength, c.headHalfWidth}};
            Points atStart = head, atEnd = head;
            PT219(atStart.data(), 3, atStart.data(), r, 0, start - 1.4486232791552935);
            PT219(atEnd.data(), 3, atEnd.data(), tipEnd.x, tipEnd.y, end + 1.4486232791552935);
            EXPECT_EQ(heads, (std::vector<Points>{atStart, atEnd})) << c.text;
        }

        // The text inside the arc (radius r - a) on the bisector, turned to read along it.
        const double bisector = start + sweep / 2;
        double angle = bisector + kPi / 2;
        if (angle > kPi / 2 && angle <= 3 * kPi / 2) angle += kPi;
        const int len = int(std::strlen(c.text));
        EXPECT_EQ(TextRecords(records), ExpectedTexts({{Placed({r - a, 0}, 0, 0, bisector),
                                                        a * len / 3 * 2, 15, angle, c.text}}))
            << c.text;
    }
}

TEST_F(DrawDimensions, AngleDimensionWithoutSlotsDrawsNothing) {
    const auto records = RecordDrawing([&](HDC dc) {
        orvex::DrawAngleDimension(s, dc, nullptr, 10, 0, 100);
        orvex::DrawRadiusDimension(s, dc, nullptr, 10, 0, 100);
    });
    EXPECT_TRUE(records.empty());
}

// ---------------------------------------------------------------------------------------
// Radius dimensions

TEST_F(DrawDimensions, RadiusDimensionArrowsToTheTargetAndLabelsAboveItsLine) {
    // P0 the target, P1 the start, P2 the label end; text size 100.
    const struct {
        POINT2D p1, p2;
        POINT2D centre; // the middle of P1-P2 lifted by h = 50 and a / 10 = 10
        double angle;
    } cases[] = {
        {{1000, 0}, {2000, 0}, {1500, 60}, 2 * kPi}, // leaves to the right: pi, turned
        {{1000, 0}, {0, 0}, {500, 60}, 0.0},         // leaves to the left
    };
    for (const auto& c : cases) {
        const POINT2D slots[3] = {{1000, -1000}, c.p1, c.p2};
        const auto records =
            RecordDrawing([&](HDC dc) { orvex::DrawRadiusDimension(s, dc, slots, 100, 0, 500); });
        // A filled arrow with its end head on P0: 1000 long, straight down.
        EXPECT_EQ(AllPoints(records, META_POLYGON),
                  (std::vector<Points>{{{1050, -800}, {1000, -1000}, {950, -800}}}));
        const auto lines = AllPoints(records, META_POLYLINE);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], (Points{{1000, 0}, {1000, -800}}));
        EXPECT_EQ(lines[1], (Points{c.p1, c.p2}));
        // "R500": 4 x 100 / 3 x 2 = 266 wide, 150 high.
        EXPECT_EQ(Texts(records), std::vector<std::string>{"R500"});
        EXPECT_EQ(TextRecords(records), ExpectedTexts({{c.centre, 266, 150, c.angle, "R500"}}));
    }
}

} // namespace
