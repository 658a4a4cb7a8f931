// Measured, rotated and greyed text on a DIB-section canvas. The canvas is mapped with y up,
// as the plan views are: world y = 110 - pixel row.
#include "../../platform/gdi/gdi_fixture.h"

#include "engine/geometry/geomath.h"
#include "engine/draw/string_draw.h"
#include "engine/base/dico.h"
#include "engine/base/string.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

namespace {

using geom::kPi;

struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
};

// Box of the pixels that are not the background, in pixel rows from the top.
Ink InkOf(const Canvas& c, COLORREF background = kWhite) {
    Ink k;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) != background) {
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
                ++k.count;
            }
    return k;
}

void YUp(Canvas& c) {
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 1, -1, nullptr);
    SetViewportOrgEx(c.dc, 0, 110, nullptr);
}

class StringDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::GdiReset();
        STRING_ResetFontFaceName();
    }
};

TEST_F(StringDraw, ThreeLinesInNinetyGetThirtyEachFromTheTopDown) {
    Canvas first(200, 120), last(200, 120);
    YUp(first);
    YUp(last);
    ASSERT_EQ(ST5(first.dc, 10, 10, 180, 90, 0.0, "W\r\n\r\n"), 1);
    ASSERT_EQ(ST5(last.dc, 10, 10, 180, 90, 0.0, "\r\n\r\nW"), 1);
    Ink a = InkOf(first), b = InkOf(last);
    ASSERT_GT(a.count, 0);
    ASSERT_GT(b.count, 0);
    // First line: world y 70..100 (rows 10..40); last line: world y 10..40 (rows 70..100).
    EXPECT_GE(a.top, 10);
    EXPECT_LE(a.bottom, 40);
    EXPECT_GE(b.top, 70);
    EXPECT_LE(b.bottom, 100);
    EXPECT_EQ(b.top - a.top, 60); // two line heights of 30
    // The glyph is that of a 30-unit cell: about 0.63 of it for a capital.
    EXPECT_NEAR(a.bottom - a.top + 1, 19, 2);
    EXPECT_EQ(a.left, b.left);
}

TEST_F(StringDraw, EmptyTextDrawsNothing) {
    Canvas c(50, 50);
    EXPECT_EQ(ST5(c.dc, 0, 0, 50, 50, 0.0, ""), 0);
    EXPECT_EQ(STRING_DrawRotatedLine(c.dc, 10, 10, 50, 20, 0.0, ""), 0);
    EXPECT_EQ(c.Count(kWhite), 50 * 50);
    EXPECT_EQ(ST5(c.dc, 0, 0, 50, 50, 0.0, "A\r"), 1); // a CR at the very end: two lines
}

TEST_F(StringDraw, LineWidthsAndTextSize) {
    int ab = STRING_GetLineWidth("AB", 30), abcd = STRING_GetLineWidth("ABCD", 30);
    EXPECT_GT(ab, 0);
    EXPECT_GT(abcd, ab);
    EXPECT_EQ(STRING_GetLineWidth("AB\r\nABCD", 30), ab); // up to the first CR
    EXPECT_GT(STRING_GetLineWidth("AB", 60), ab);
    SIZE size{};
    EXPECT_EQ(ST33("AB\r\nABCD\r\nA", &size, 30), abcd);
    EXPECT_EQ(size.cx, abcd);
    EXPECT_EQ(size.cy, 90);
    EXPECT_EQ(ST33("", &size, 30), 0);
    EXPECT_EQ(size.cy, 30);
}

TEST_F(StringDraw, LongLinesAreNarrowedToTheirWidth) {
    Canvas wide(300, 120), narrow(300, 120);
    YUp(wide);
    YUp(narrow);
    const char* text = "MMMMMMMM";
    STRING_DrawRotatedLine(wide.dc, 5, 20, 1000, 40, 0.0, text);
    STRING_DrawRotatedLine(narrow.dc, 5, 20, 80, 40, 0.0, text);
    Ink w = InkOf(wide), n = InkOf(narrow);
    EXPECT_GT(w.right - w.left, 100);
    // One re-made font, as measured: within the hinting of the narrowed glyphs.
    EXPECT_LE(n.right - n.left + 1, 88);
    EXPECT_GE(n.right - n.left + 1, 72);
    EXPECT_EQ(n.bottom - n.top, w.bottom - w.top); // the height stays
}

TEST_F(StringDraw, TextTakesThePenColourAndTheDcIsRestored) {
    Canvas c(200, 120);
    YUp(c);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    SetTextColor(c.dc, RGB(0, 0, 255));
    SetBkMode(c.dc, OPAQUE);
    SetTextAlign(c.dc, TA_TOP | TA_LEFT);
    HGDIOBJ font = GetCurrentObject(c.dc, OBJ_FONT);
    STRING_DrawRotatedLine(c.dc, 10, 20, 200, 40, 0.0, "H");
    Ink k = InkOf(c);
    ASSERT_GT(k.count, 0);
    EXPECT_EQ(c.Count(kRed), k.count); // transparent, in the pen's colour
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 255));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(c.dc), TA_TOP | TA_LEFT);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font);
    // Baseline 2/9 of the height above the reference point: world y 20 + 9 = 29, row 81.
    EXPECT_EQ(k.bottom, 110 - 29 - 1);
    SelectObject(c.dc, oldPen);
    DeleteObject(pen);
}

TEST_F(StringDraw, DottedPenDrawsTheOutline) {
    Canvas filled(200, 120), outline(200, 120);
    YUp(filled);
    YUp(outline);
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    HGDIOBJ old = SelectObject(outline.dc, dot);
    STRING_DrawRotatedLine(filled.dc, 10, 10, 200, 90, 0.0, "I");
    STRING_DrawRotatedLine(outline.dc, 10, 10, 200, 90, 0.0, "I");
    Ink f = InkOf(filled), o = InkOf(outline);
    ASSERT_GT(o.count, 0);
    EXPECT_LT(o.count, f.count);
    EXPECT_NEAR(o.left, f.left, 1);
    EXPECT_NEAR(o.bottom, f.bottom, 1);
    // The stem's middle is empty in the outline, inked when filled.
    int mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
    EXPECT_EQ(filled.At(mx, my), kBlack);
    EXPECT_EQ(outline.At(mx, my), kWhite);
    SelectObject(outline.dc, old);
    DeleteObject(dot);
}

TEST_F(StringDraw, TurnedOutlineFollowsTheLine) {
    Canvas c(200, 220);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 1, -1, nullptr);
    SetViewportOrgEx(c.dc, 0, 210, nullptr);
    HPEN dot = CreatePen(PS_DOT, 1, kRed);
    HGDIOBJ old = SelectObject(c.dc, dot);
    STRING_DrawRotatedLine(c.dc, 100, 10, 400, 30, kPi / 2, "MMMM");
    Ink k = InkOf(c);
    ASSERT_GT(k.count, 0);
    EXPECT_EQ(c.Count(kRed), k.count);
    EXPECT_GT(k.bottom - k.top, 2 * (k.right - k.left));
    SelectObject(c.dc, old);
    DeleteObject(dot);
}

TEST_F(StringDraw, TurnedTextFollowsItsBox) {
    Canvas c(200, 220);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 1, -1, nullptr);
    SetViewportOrgEx(c.dc, 0, 210, nullptr);
    // A quarter turn: the line runs up from (100, 10) and its box lies to the left.
    ST5(c.dc, 100, 10, 200, 30, kPi / 2, "MMMM");
    Ink k = InkOf(c);
    ASSERT_GT(k.count, 0);
    EXPECT_GT(k.bottom - k.top, 2 * (k.right - k.left));
    EXPECT_LE(k.right, 100);
    EXPECT_GT(k.left, 60);
    EXPECT_LE(k.bottom, 200);
}

TEST_F(StringDraw, CentredBoxIsTheCornerBoxMovedByHalf) {
    Canvas centred(200, 120), corner(200, 120);
    YUp(centred);
    YUp(corner);
    ST6(centred.dc, 100, 55, 120, 60, 0.0, "Ab\r\ncd");
    ST5(corner.dc, 40, 25, 120, 60, 0.0, "Ab\r\ncd");
    EXPECT_EQ(centred.Picture(kBlack), corner.Picture(kBlack));
}

TEST_F(StringDraw, GreyedTextIsHighlightThenTextColour) {
    Canvas c(100, 40, RGB(128, 128, 128));
    SetTextColor(c.dc, kBlack);
    RECT r{10, 5, 90, 35};
    int h = STRING_DrawGrayed("I", 1, c.dc, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_GT(h, 0);
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Ink k = InkOf(c, RGB(128, 128, 128));
    ASSERT_GT(c.Count(kBlack), 0);
    ASSERT_GT(c.Count(light), 0);
    // The highlight shows one pixel right of and below the black stem.
    bool found = false;
    for (int y = k.top; y <= k.bottom && !found; ++y)
        for (int x = k.left; x <= k.right; ++x)
            if (c.At(x, y) == kBlack && c.At(x + 1, y + 1) == light) found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE); // the DC's mode comes back
}

} // namespace

namespace {

// Czech texts go through the wide-character call; accented letters of the engine's code page
// come out exactly as the byte path draws them.
TEST_F(StringDraw, CzechTextsTakeTheWidePathWithTheSameGlyphs) {
    const char* text = "Été à Noël";
    const int n = int(std::strlen(text));
    auto draw = [&](Canvas& c) {
        HFONT font = CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(c.dc, font);
        EXPECT_EQ(STRING_TextOut(c.dc, 2, 2, text, n), 1);
        SelectObject(c.dc, old);
        DeleteObject(font);
    };
    // The engine dictionary, without a file, given its 29 languages in memory.
    ASSERT_GT(DU1()->AddMissingLanguages(), 0);
    const int before = DICO_GetCurLang();
    Canvas bytes(160, 30), wide(160, 30);
    draw(bytes);
    DICO_SetCurLang(9);
    ASSERT_EQ(DICO_GetCurLang(), 9);
    draw(wide);
    DICO_SetCurLang(before);
    EXPECT_GT(InkOf(wide).count, 0);
    bool same = true;
    for (int y = 0; y < bytes.height; ++y)
        for (int x = 0; x < bytes.width; ++x)
            same = same && bytes.At(x, y) == wide.At(x, y);
    EXPECT_TRUE(same);
}

} // namespace
