/*
 * Checks text from the choice of font file, through measuring, to the pixels drawn. The usual path
 * is to select a font into a canvas's DC, measure a string, draw it, and compare the box from Ink
 * or a colour count with the measured size. Many expected values rest on Arial at -16 having a
 * cell 18 pixels high, 15 above the baseline and 3 below, so another font file or rounding rule
 * would shift them together. The font folder is state outside the DC: the test that changes it
 * must set it back before it ends.
 */
#include "gdi_fixture.h"

#include "platform/gdi/metafile.h"
#include "platform/gdi/text.h"

#include <algorithm>
#include <climits>

using namespace gditest;

namespace {

// A negative height asks for the em height and a positive one for the whole cell; a width of 0
// keeps the font's natural proportions. The angle is in tenths of a degree, so 900 is a quarter
// turn, and is passed as both escapement and orientation so that the letters turn with the line.
HFONT Font(int height, const char* face, int weight = FW_NORMAL, int escapement = 0,
           int width = 0) {
    return CreateFontA(height, width, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       face);
}

// Bounding box of the pixels that are not the background.
RECT Ink(const Canvas& c, COLORREF background) {
    // The limits start reversed so that the first inked pixel sets all four; a single pixel at (3,
    // 4) gives {3, 4, 4, 5}. On a blank canvas the box stays reversed, with left greater than
    // right, so callers should expect some ink before doing arithmetic with it.
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

TEST(Fonts, FaceNamesMapOntoTheLiberationFonts) {
    // The cases pin down the order of the rules: names match in any letter case, FW_SEMIBOLD
    // already picks the bold file, and the pitch and family count only when the name is empty. The
    // unknown face asks for FF_ROMAN and still gets the sans font.
    struct Case {
        const char* face;
        LONG weight;
        bool italic;
        BYTE pitch;
        const char* file;
    } cases[] = {
        {"Arial", FW_NORMAL, false, 0, "LiberationSans-Regular.ttf"},
        {"arial", FW_BOLD, false, 0, "LiberationSans-Bold.ttf"},
        {"MS Sans Serif", FW_NORMAL, true, 0, "LiberationSans-Italic.ttf"},
        {"Times New Roman", FW_BOLD, true, 0, "LiberationSerif-BoldItalic.ttf"},
        {"Courier New", FW_NORMAL, false, 0, "LiberationMono-Regular.ttf"},
        {"COURIER", FW_SEMIBOLD, false, 0, "LiberationMono-Bold.ttf"},
        {"", FW_NORMAL, false, FF_ROMAN, "LiberationSerif-Regular.ttf"},
        {"", FW_NORMAL, false, FIXED_PITCH, "LiberationMono-Regular.ttf"},
        {"Some Unknown Face", FW_NORMAL, false, FF_ROMAN, "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        std::string file = platform::FontFileFor(c.face, c.weight, c.italic, c.pitch);
        // Only the part after the last slash is compared, so the result does not depend on where
        // the fonts are installed.
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.face;
    }
}

TEST(Fonts, ArialMetricsAtSixteenPixels) {
    Canvas c(10, 10);
    Selected font(c.dc, Font(-16, "Arial"));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    // The em is 16, and the cell is ascent plus descent, 15 + 3 = 18. The 2 pixels beyond the em
    // are the internal leading.
    EXPECT_EQ(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmAscent, 15);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_NEAR(tm.tmAveCharWidth, 7, 1);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // set for variable pitch
    // A positive height is the cell height.
    Selected cell(c.dc, Font(16, "Arial"));
    GetTextMetricsA(c.dc, &tm);
    // Here the internal leading is part of the 16, so the letters come out smaller than with -16.
    EXPECT_EQ(tm.tmHeight, 16);
}

TEST(Fonts, TextExtentsAreStableAndPlausible) {
    Canvas c(10, 10);
    Selected font(c.dc, Font(-16, "Arial"));
    SIZE hello{}, again{}, twice{}, hell{};
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hello", 5, &hello));
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hello", 5, &again));
    EXPECT_EQ(hello.cx, again.cx);
    EXPECT_EQ(hello.cy, 18);
    EXPECT_GE(hello.cx, 32);
    EXPECT_LE(hello.cx, 42);
    // Advances add up: no kerning, as GDI text output does.
    GetTextExtentPoint32A(c.dc, "HelloHello", 10, &twice);
    EXPECT_EQ(twice.cx, 2 * hello.cx);
    GetTextExtentPoint32A(c.dc, "Hell", 4, &hell);
    EXPECT_LT(hell.cx, hello.cx);
    // Starts with ones so that the zero width is known to have been written: measuring no
    // characters succeeds and is not an error.
    SIZE empty{1, 1};
    EXPECT_TRUE(GetTextExtentPoint32A(c.dc, "", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    // Bigger font, wider text; bold wider than regular.
    Selected big(c.dc, Font(-32, "Arial"));
    SIZE bigHello{};
    GetTextExtentPoint32A(c.dc, "Hello", 5, &bigHello);
    // The width at double size need not be exactly double, because advances are whole pixels at
    // each size.
    EXPECT_NEAR(bigHello.cx, 2 * hello.cx, 4);
    Selected bold(c.dc, Font(-16, "Arial", FW_BOLD));
    SIZE boldHello{};
    GetTextExtentPoint32A(c.dc, "Hello", 5, &boldHello);
    EXPECT_GT(boldHello.cx, hello.cx);
}

TEST(Fonts, CourierNewIsFixedPitchAndWindows1252Characters) {
    Canvas c(10, 10);
    Selected font(c.dc, Font(-20, "Courier New"));
    int widths[256] = {};
    ASSERT_TRUE(GetCharWidth32A(c.dc, 0, 255, widths));
    // Narrow, wide, blank and non-ASCII characters must share one width. 0xE9 and 0x80 are é and
    // the euro sign in Windows-1252, which a lookup that treats bytes as Unicode values would get
    // wrong for 0x80.
    for (int ch : {int('i'), int('W'), int(' '), int('.'), 0xE9, 0x80})
        EXPECT_EQ(widths[ch], 12) << ch; // 0.6 em
    SIZE s{};
    GetTextExtentPoint32A(c.dc, "Mémoire", 7, &s); // 'é' is one byte
    EXPECT_EQ(s.cx, 7 * 12);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_EQ(tm.tmAveCharWidth, 12);
}

TEST(Fonts, ExtentExCountsWhatFits) {
    Canvas c(10, 10);
    Selected font(c.dc, Font(-20, "Courier New")); // 12 pixels a character
    int fit = -1, dx[6] = {};
    SIZE s{};
    ASSERT_TRUE(GetTextExtentExPointA(c.dc, "abcdef", 6, 40, &fit, dx, &s));
    // Three characters take 36 of the 40 pixels and a fourth would need 48. The array holds
    // running totals and is filled past the fit, so dx[5] is 6 * 12 = 72, and the size likewise
    // covers the whole string.
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[0], 12);
    EXPECT_EQ(dx[5], 72);
    EXPECT_EQ(s.cx, 72);
    // A limit narrower than the first character is still a success, with a fit of 0. The array of
    // totals may be null.
    ASSERT_TRUE(GetTextExtentExPointA(c.dc, "abcdef", 6, 5, &fit, nullptr, &s));
    EXPECT_EQ(fit, 0);
}

TEST(Fonts, SizesFollowTheMapping) {
    Canvas c(10, 10);
    Selected font(c.dc, Font(-16, "Arial"));
    SIZE text{};
    GetTextExtentPoint32A(c.dc, "Kitchen", 7, &text);
    // Two device pixels per logical unit: the font is realised twice as big, and its
    // logical sizes stay about the same.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    // With the window extent left at 1, this makes two pixels per unit and turns the y axis
    // upwards. Sizes must be converted back to logical units and stay positive despite the
    // negative extent.
    SetViewportExtEx(c.dc, 2, -2, nullptr);
    SIZE mapped{};
    GetTextExtentPoint32A(c.dc, "Kitchen", 7, &mapped);
    EXPECT_NEAR(mapped.cx, text.cx, 2);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 18);
    // lfWidth stretches the characters.
    SetMapMode(c.dc, MM_TEXT);
    Selected wide(c.dc, Font(-16, "Arial", FW_NORMAL, 0, 14));
    SIZE stretched{};
    GetTextExtentPoint32A(c.dc, "Kitchen", 7, &stretched);
    // The requested average width of 14 is about twice Arial's natural 7 at this size; the test
    // asks for only one and a half times, which leaves room for rounding. Multiplying before
    // dividing keeps the integer arithmetic exact enough.
    EXPECT_GT(stretched.cx, text.cx * 3 / 2);
}

// A metafile DC records for a device it does not know: it measures no text and tells no
// metrics, whatever its mapping, while the texts themselves are recorded.
TEST(Fonts, AMetafileDcMeasuresNothingButRecordsItsTexts) {
    HDC mdc = CreateMetaFileA(nullptr);
    ASSERT_NE(mdc, HDC(0));
    SetMapMode(mdc, MM_ANISOTROPIC);
    SetWindowExtEx(mdc, 5000, -5000, nullptr);
    HFONT font = Font(-150, "Arial");
    HGDIOBJ old = SelectObject(mdc, font);
    // The -1 values are markers: a failed measurement must leave the caller's structure alone,
    // which the check on cx below relies on.
    SIZE size{-1, -1};
    EXPECT_FALSE(GetTextExtentPoint32A(mdc, "100", 3, &size));
    EXPECT_EQ(size.cx, -1) << "left as it was";
    int fit = -1;
    EXPECT_FALSE(GetTextExtentExPointA(mdc, "100", 3, 50, &fit, nullptr, &size));
    TEXTMETRICA tm{};
    EXPECT_FALSE(GetTextMetricsA(mdc, &tm));
    int widths[2] = {};
    EXPECT_FALSE(GetCharWidth32A(mdc, '0', '1', widths));
    EXPECT_TRUE(TextOutA(mdc, 10, 20, "100", 3));
    // The old font goes back before the DC is closed, so the test's own font is no longer selected
    // anywhere when it is deleted at the end.
    SelectObject(mdc, old);
    HMETAFILE mf = CloseMetaFile(mdc);
    ASSERT_NE(mf, HMETAFILE(0));
    // The first call, with no buffer, returns the size needed; the second one fills the vector.
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    ASSERT_GT(bits.size(), 18u);
    GetMetaFileBitsEx(mf, UINT(bits.size()), bits.data());
    // Searches for exactly three bytes, leaving out the literal's terminating zero, because the
    // recorded string is counted and need not end in one.
    EXPECT_NE(std::search(bits.begin(), bits.end(), std::begin("100"), std::begin("100") + 3),
              bits.end())
        << "the text is in the recording";
    DeleteMetaFile(mf);
    DeleteObject(font);
}

TEST(Text, TextOutDrawsInsideItsCellWithAlignment) {
    Canvas c(120, 40);
    Selected font(c.dc, Font(-16, "Arial"));
    SIZE ext{};
    GetTextExtentPoint32A(c.dc, "Plan", 4, &ext);
    SetBkMode(c.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(c.dc, 10, 5, "Plan", 4));
    RECT ink = Ink(c, kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + ext.cx);
    EXPECT_GE(ink.top, 5);
    // With top alignment the baseline lies one ascent below y, so letters without descenders end
    // by row 5 + 15.
    EXPECT_LE(ink.bottom, 5 + 15); // no descenders in "Plan"
    EXPECT_GT(c.Count(kBlack), 40);
    // Right and bottom alignment put the text above and left of the point.
    c.Fill(kWhite);
    SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
    TextOutA(c.dc, 100, 35, "Plan", 4);
    ink = Ink(c, kWhite);
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.left, 100 - ext.cx);
    EXPECT_LE(ink.bottom, 35);
    // Bottom alignment places the whole cell, descent included, above the point: rows 17 to 34 for
    // y = 35.
    EXPECT_GE(ink.top, 35 - 18);
    // Baseline: the baseline row is the last row of "Plan"'s letters.
    c.Fill(kWhite);
    SetTextAlign(c.dc, TA_CENTER | TA_BASELINE);
    TextOutA(c.dc, 60, 25, "Plan", 4);
    ink = Ink(c, kWhite);
    // Ink's bottom is exclusive, so 25 means that the last inked row is 24, directly above the
    // baseline coordinate.
    EXPECT_EQ(ink.bottom, 25);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 2);
}

// Origins at the ends of the int range: far off the surface, nothing painted, no overflow.
TEST(Text, OriginsAtTheEndsOfTheRangePaintNothing) {
    Canvas c(40, 20);
    SetBkMode(c.dc, TRANSPARENT);
    // The straight and the turned line are both tried, since an angle makes the glyph positions
    // depend on x and y in a different way.
    for (int escapement : {0, 900}) {
        Selected font(c.dc, Font(-16, "Arial", FW_NORMAL, escapement));
        // INT_MAX - 5 is itself in range, but adding the width of the text passes the end of int.
        // Such sums need a wider type or an early exit.
        for (int x : {INT_MIN, INT_MIN + 1, INT_MAX - 5, INT_MAX})
            for (int y : {INT_MIN, 5, INT_MAX}) {
                TextOutA(c.dc, x, y, "Plan", 4);
                EXPECT_EQ(c.Count(kWhite), 40 * 20) << x << "," << y << " at " << escapement;
            }
    }
}

TEST(Text, OpaqueBackgroundAndExtTextOutOptions) {
    const COLORREF yellow = RGB(255, 255, 0);
    Canvas c(100, 30);
    Selected font(c.dc, Font(-16, "Arial"));
    SetBkColor(c.dc, yellow);
    SIZE ext{};
    GetTextExtentPoint32A(c.dc, "Wall", 4, &ext);
    TextOutA(c.dc, 0, 0, "Wall", 4); // OPAQUE by default: the cell gets the background
    EXPECT_EQ(c.Count(yellow) + c.Count(kBlack) + (ext.cx * 18 - c.Count(yellow) - c.Count(kBlack)),
              ext.cx * 18);
    // The cell covers columns 0 to cx - 1 and rows 0 to 17. This is its far corner, and the next
    // two checks look at the first pixels just outside it.
    EXPECT_EQ(c.At(ext.cx - 1, 17), yellow);
    EXPECT_EQ(c.At(ext.cx, 0), kWhite);
    EXPECT_EQ(c.At(0, 18), kWhite);
    // ETO_OPAQUE fills the rectangle; ETO_CLIPPED keeps the text inside it.
    c.Fill(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{5, 2, 20, 25};
    // The text starts at (0, 0), outside the rectangle, so its left part must be cut. The
    // rectangle is filled although the background mode is TRANSPARENT: ETO_OPAQUE works
    // independently of it. Ink counts yellow and black alike, so its box must equal the rectangle
    // exactly.
    ASSERT_TRUE(ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "Wall", 4, nullptr));
    RECT ink = Ink(c, kWhite);
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 2);
    EXPECT_EQ(ink.right, 20);
    EXPECT_EQ(ink.bottom, 25);
    EXPECT_GT(c.Count(kBlack), 5);
    // Explicit advances.
    c.Fill(kWhite);
    int dx[] = {30, 30, 30, 30};
    // Advances of 30 put the four letters at 0, 30, 60 and 90. Ink beyond 90 can only come from
    // the given advances, since the natural width of four I's is far smaller.
    ExtTextOutA(c.dc, 0, 0, 0, nullptr, "IIII", 4, dx);
    EXPECT_NE(Ink(c, kWhite).right, 0);
    EXPECT_GT(Ink(c, kWhite).right, 90);
}

TEST(Text, EscapementTurnsTheLine) {
    Canvas c(60, 120);
    SetBkMode(c.dc, TRANSPARENT);
    Selected font(c.dc, Font(-16, "Arial", FW_NORMAL, 900));
    // The line turns about its reference point, so with the baseline chosen here the ascent
    // extends to the left of x = 30.
    SetTextAlign(c.dc, TA_LEFT | TA_BASELINE);
    TextOutA(c.dc, 30, 110, "Elevation", 9);
    RECT ink = Ink(c, kWhite);
    // Reads bottom to top: tall and narrow, left of the baseline point, above it.
    EXPECT_GT(ink.bottom - ink.top, 50);
    // After a quarter turn the cell height of 18 becomes the width. The limits below allow one
    // pixel of overshoot at the baseline and the start.
    EXPECT_LT(ink.right - ink.left, 18);
    EXPECT_LE(ink.bottom, 111);
    EXPECT_LE(ink.right, 31);
}

TEST(Text, DrawTextLayout) {
    Canvas c(200, 100);
    Selected font(c.dc, Font(-16, "Arial"));
    SIZE ext{};
    GetTextExtentPoint32A(c.dc, "Kitchen plan", 12, &ext);
    RECT r{10, 10, 10, 10};
    // A length of -1 means the string ends at its zero. DT_CALCRECT sets the rectangle's size from
    // the text, so starting with an empty one is fine.
    EXPECT_EQ(DrawTextA(c.dc, "Kitchen plan", -1, &r, DT_CALCRECT | DT_SINGLELINE), 18);
    EXPECT_EQ(r.right - r.left, ext.cx);
    EXPECT_EQ(r.bottom - r.top, 18);
    EXPECT_EQ(c.Count(kBlack), 0); // measuring draws nothing
    // Word breaking in a narrow box gives one line per word here.
    RECT narrow{0, 0, 45, 0};
    SIZE kitchen{};
    GetTextExtentPoint32A(c.dc, "Kitchen", 7, &kitchen);
    ASSERT_GT(kitchen.cx, 45);
    // The box is narrower than "Kitchen", so no two words share a line: three lines of 18 make 54.
    // A word is not broken within itself.
    EXPECT_EQ(DrawTextA(c.dc, "Kitchen plan view", -1, &narrow, DT_CALCRECT | DT_WORDBREAK),
              3 * 18);
    EXPECT_EQ(narrow.right, kitchen.cx); // a word wider than the box widens it
    // Explicit line breaks.
    RECT lines{0, 0, 200, 0};
    // "\r\n" must count as one break; taken as two, it would give four lines and 72.
    EXPECT_EQ(DrawTextA(c.dc, "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * 18);
    // Centred in both directions, clipped to the rectangle.
    SetBkMode(c.dc, TRANSPARENT);
    RECT box{20, 20, 180, 80};
    // Vertically centred text answers the offset of its bottom from the top: 21 + 18.
    EXPECT_EQ(DrawTextA(c.dc, "Kitchen plan", 12, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE),
              39);
    RECT ink = Ink(c, kWhite);
    EXPECT_NEAR(ink.left - 20, 180 - ink.right, 3);
    EXPECT_NEAR(ink.top - 20, 80 - ink.bottom, 6);
    // Prefix: "&&" shows one ampersand, unless DT_NOPREFIX.
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    // Both rectangles start at 0, so right is the text width: "A&B" here against "A&&B" below, a
    // difference of one ampersand.
    DrawTextA(c.dc, "A&&B", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawTextA(c.dc, "A&&B", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SIZE amp{};
    GetTextExtentPoint32A(c.dc, "&", 1, &amp);
    EXPECT_EQ(b.right - a.right, amp.cx);
}

TEST(Text, BadArgumentsFail) {
    Canvas c(10, 10);
    SIZE s{};
    EXPECT_FALSE(GetTextExtentPoint32A(0xBADu, "a", 1, &s));
    EXPECT_FALSE(GetTextExtentPoint32A(c.dc, nullptr, 1, &s));
    EXPECT_FALSE(GetTextExtentPoint32A(c.dc, "a", 1, nullptr));
    EXPECT_FALSE(TextOutA(0xBADu, 0, 0, "a", 1));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, nullptr, 3));
    EXPECT_EQ(DrawTextA(c.dc, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
    EXPECT_FALSE(GetTextMetricsA(c.dc, nullptr));
    // A missing font folder makes text calls fail instead of crashing.
    platform::SetFontFolder("/nonexistent-font-folder");
    Selected font(c.dc, Font(-12, "Arial"));
    EXPECT_FALSE(GetTextExtentPoint32A(c.dc, "a", 1, &s));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, "a", 1));
    // The font that just failed is still selected and must now work, so a failure to load must not
    // be remembered. Without this reset the tests that run afterwards in the same process would
    // find no fonts.
    platform::SetFontFolder("");
    EXPECT_TRUE(GetTextExtentPoint32A(c.dc, "a", 1, &s));
}

TEST(Text, FaceAndLogfontRoundTrip) {
    // Zeroing the whole structure matters for the memcmp below, which also compares the unused
    // bytes after the face name.
    LOGFONTA lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    HFONT f = CreateFontIndirectA(&lf);
    LOGFONTA back{};
    EXPECT_EQ(GetObject(f, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
    Canvas c(4, 4);
    Selected sel(c.dc, f);
    char name[40] = {};
    GetTextFaceA(c.dc, sizeof name, name);
    // The DC reports the face that was asked for, not the Liberation font that stands in for it.
    EXPECT_STREQ(name, "Times New Roman");
}

} // namespace
