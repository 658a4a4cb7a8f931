// Pen and brush records: their short codes, their INI text and the GDI objects made of them.
#include "engine/base/penbrush.h"
#include "engine/base/texture.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/settings.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// CLR0 fills a pen and a brush in one call; the null pen pointer leaves just the brush to fill.
// Its brush arguments run style, colour, hatch, while this helper takes the hatch first so that
// the colour can be left out.
SBRUSH Brush(uint16_t style, int16_t hatch, uint32_t color = 0) {
    SBRUSH b;
    CLR0(nullptr, 0, 0, 0, &b, style, color, hatch);
    return b;
}

// Returning a std::string makes the tests compare the characters of the code, not the addresses of
// two buffers.
std::string Code(const SBRUSH& b) {
    char out[16];
    b.ToCode(out);
    return out;
}

// A solid brush with a hatch above 0 is a texture, and its code is the hatch less one in plain
// digits: 43 gives "42" and 1 gives "0". The "@" codes stand for styles: hatched brushes give "@3"
// plus the hatch, so hatch 5 gives "@8", and an unknown style such as 7 gives "@0".
TEST(BrushCode, WritesTexturesAndStyles) {
    struct Case {
        uint16_t style;
        int16_t hatch;
        const char* code;
    } cases[] = {
        {BS_SOLID, 0, "@1"},   {BS_SOLID, 43, "42"},  {BS_SOLID, -1, "@9"}, {BS_HOLLOW, 0, "@2"},
        {BS_HATCHED, 0, "@3"}, {BS_HATCHED, 5, "@8"}, {7, 0, "@0"},         {BS_SOLID, 1, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code(Brush(c.style, c.hatch)), c.code) << c.style << "/" << c.hatch;
}

TEST(BrushCode, ReadsBackEveryCode) {
    struct Case {
        const char* code;
        uint16_t style;
        int16_t hatch;
    } cases[] = {
        {"@3", BS_HATCHED, 0}, {"17", BS_SOLID, 18}, {"@9", BS_SOLID, -1},
        {"@1", BS_SOLID, 0},   {"@2", BS_HOLLOW, 0}, {"@8", BS_HATCHED, 5},
    };
    for (const auto& c : cases) {
        // The brush starts with a hatch and a colour that no case expects, so a matching hatch
        // must have come from FromCode. The colour has no place in the code and has to survive the
        // call.
        SBRUSH b = Brush(BS_HOLLOW, 77, 0x123456);
        b.FromCode(c.code);
        // The unary plus makes a temporary value, so the macro does not bind a reference to the
        // record's own field.
        EXPECT_EQ(+b.style, c.style) << c.code;
        EXPECT_EQ(+b.hatch, c.hatch) << c.code;
        EXPECT_EQ(+b.color, 0x123456u) << c.code;
        EXPECT_EQ(Code(b), c.code);
    }
    SBRUSH b = Brush(BS_HATCHED, 4);
    // An empty code changes nothing: style and hatch stay as they were set.
    b.FromCode("");
    EXPECT_EQ(b.style, BS_HATCHED);
    EXPECT_EQ(b.hatch, 4);
}

TEST(PenCode, RoundTripsEveryStyle) {
    // The codes do not simply follow the style numbers: style 0 is "@1", styles 1 to 4 are "@3" to
    // "@6", and style 5, the null pen, takes "@2", the same code a hollow brush has.
    const char* codes[] = {"@1", "@3", "@4", "@5", "@6", "@2"};
    const uint16_t styles[] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        SPEN p;
        CLR0(&p, styles[i], 3, 0xFF, nullptr, 0, 0, 0);
        char out[16];
        p.ToCode(out);
        EXPECT_STREQ(out, codes[i]);
        SPEN q;
        CLR0(&q, 1, 1, 0, nullptr, 0, 0, 0);
        q.FromCode(out);
        EXPECT_EQ(q.style, styles[i]) << out;
    }
    SPEN p;
    CLR0(&p, 3, 1, 0, nullptr, 0, 0, 0);
    p.FromCode("");
    p.FromCode("@0"); // no pen style: ignored
    EXPECT_EQ(p.style, 3);
}

TEST(TextureColorCode, WritesAndReadsNineDigits) {
    char out[16];
    // Three decimal digits for each channel, red first, padded with zeros, so 64 becomes "064".
    TEXTURE_ColorToCode(RGB(64, 128, 255), out);
    EXPECT_STREQ(out, "064128255");
    int32_t c = 0;
    TEXTURE_CodeToColor(&c, "064128255");
    EXPECT_EQ(COLORREF(c), RGB(64, 128, 255));
    // An empty code must leave the earlier colour in place, which is why the variable first gets a
    // value of its own.
    c = 0x0ABCDE;
    TEXTURE_CodeToColor(&c, "");
    EXPECT_EQ(c, 0x0ABCDE);
    // "0010" splits into "001" for red and "0" for green; blue has no digits left and becomes 0.
    TEXTURE_CodeToColor(&c, "0010"); // short codes read what they hold
    EXPECT_EQ(COLORREF(c), RGB(1, 0, 0));
}

// FakeLookup is a free function with no object to keep its arguments in, so the last catalogue and
// code it was asked for are stored here for the test to read.
int g_lookups = 0;
std::string g_catalog, g_code;
int FakeLookup(const char* catalog, const char* code) {
    ++g_lookups;
    g_catalog = catalog;
    g_code = code;
    return std::strcmp(code, "41") == 0 ? 3 : -1;
}

// Hatches up to 10000 belong to "@tx_pal" and 10001 to "@tx_std". The code handed to the lookup is
// the hatch less one, as in ToCode: 42 asks for "41" and 10001 for "10000". Without a lookup, or
// when it finds nothing, the rank is -1.
TEST(BrushTexture, PicksTheCatalogueByHatchValue) {
    EXPECT_STREQ(Brush(BS_SOLID, 10000).TextureCatalogName(), "@tx_pal");
    EXPECT_STREQ(Brush(BS_SOLID, 10001).TextureCatalogName(), "@tx_std");
    EXPECT_EQ(Brush(BS_SOLID, 42).GetTextureRank(), -1); // no spool yet
    orvex::SetTextureRankLookup(FakeLookup);
    EXPECT_EQ(Brush(BS_SOLID, 42).GetTextureRank(), 3);
    EXPECT_EQ(g_catalog, "@tx_pal");
    EXPECT_EQ(g_code, "41");
    EXPECT_EQ(Brush(BS_SOLID, 10001).GetTextureRank(), -1);
    EXPECT_EQ(g_catalog, "@tx_std");
    EXPECT_EQ(g_code, "10000");
    // The lookup is shared by the whole program, so it is taken out again; the check for -1 above
    // depends on none being installed.
    orvex::SetTextureRankLookup(nullptr);
}

TEST(BrushSegmentKind, FollowsStyleHatchAndColour) {
    EXPECT_EQ(Brush(BS_HOLLOW, 0, 1).GetSegmentKind(), 8);
    EXPECT_EQ(Brush(BS_HOLLOW, 0, 2).GetSegmentKind(), 0);
    // Indexed by hatch style. Hatch 2 gives 3, the same kind as a solid brush, and colour 1 turns
    // that 3 into 7 for both.
    const int hatched[] = {1, 2, 3, 6, 5, 4};
    for (int h = 0; h < 6; ++h)
        EXPECT_EQ(Brush(BS_HATCHED, int16_t(h)).GetSegmentKind(), hatched[h]) << h;
    EXPECT_EQ(Brush(BS_HATCHED, 2, 1).GetSegmentKind(), 7);
    EXPECT_EQ(Brush(BS_SOLID, 0, 1).GetSegmentKind(), 7);
    EXPECT_EQ(Brush(BS_SOLID, 0, 0xFF).GetSegmentKind(), 3);
}

TEST(BrushKindCode, FollowsTheContourTable) {
    // hollow, then hatched horizontal, vertical, backward diagonal, cross, diagonal cross,
    // forward diagonal, and solid; colour 1 turns 0 into 8 and 3 into 7.
    const struct {
        uint16_t style;
        int16_t hatch;
        int kind;
        int kindInColourOne;
    } cases[] = {{BS_HOLLOW, 0, 0, 8},
                 {BS_HATCHED, HS_HORIZONTAL, 1, 1},
                 {BS_HATCHED, HS_VERTICAL, 2, 2},
                 {BS_HATCHED, HS_BDIAGONAL, 6, 6},
                 {BS_HATCHED, HS_CROSS, 5, 5},
                 {BS_HATCHED, HS_DIAGCROSS, 4, 4},
                 {BS_HATCHED, HS_FDIAGONAL, 3, 7},
                 {BS_SOLID, 0, 3, 7},
                 {BS_PATTERN, 0, 3, 7}};
    // Each row is tried in green and in colour 1, so the table shows which kinds depend on the
    // colour: just 0 and 3.
    for (const auto& c : cases) {
        EXPECT_EQ(Brush(c.style, c.hatch, 0x00FF00).GetKindCode(), c.kind) << c.style << c.hatch;
        EXPECT_EQ(Brush(c.style, c.hatch, 1).GetKindCode(), c.kindInColourOne)
            << c.style << c.hatch;
    }
}

TEST(PenBrushObjects, CarryTheRecords) {
    platform::GdiReset();
    SPEN p;
    SBRUSH b;
    // The pen's colour follows its width, and the brush's colour comes before its hatch. The
    // single width given here must reach width2 as well.
    CLR0(&p, PS_DASH, 4, RGB(1, 2, 3), &b, BS_HATCHED, RGB(4, 5, 6), HS_CROSS);
    EXPECT_EQ(p.width2, 4);
    HPEN hp = p.CreatePen();
    HBRUSH hb = b.CreateBrush();
    LOGPEN lp{};
    LOGBRUSH lb{};
    ASSERT_TRUE(GetObject(hp, sizeof lp, &lp));
    ASSERT_TRUE(GetObject(hb, sizeof lb, &lb));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 4);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
    EXPECT_EQ(lb.lbHatch, HS_CROSS);
    // The objects belong to the caller of CreatePen and CreateBrush, which has to delete them.
    DeleteObject(hp);
    DeleteObject(hb);
}

// An entry's pattern byte: a white fill, no fill, or black hatching in the six hatch styles
// in order; other codes leave the brush alone.
TEST(BrushPatternCode, PaintsOverTheEntryFill) {
    struct Case {
        int code;
        uint16_t style;
        uint32_t color;
        int16_t hatch;
    } cases[] = {
        {1, BS_SOLID, RGB(255, 255, 255), 0}, {2, BS_HOLLOW, RGB(9, 8, 7), 0},
        {3, BS_HATCHED, 0, HS_HORIZONTAL},    {4, BS_HATCHED, 0, HS_VERTICAL},
        {5, BS_HATCHED, 0, HS_FDIAGONAL},     {6, BS_HATCHED, 0, HS_BDIAGONAL},
        {7, BS_HATCHED, 0, HS_CROSS},         {8, BS_HATCHED, 0, HS_DIAGCROSS},
        {0, BS_SOLID, RGB(9, 8, 7), -1},      {9, BS_SOLID, RGB(9, 8, 7), -1},
        {-3, BS_SOLID, RGB(9, 8, 7), -1},
    };
    for (const auto& c : cases) {
        // Hatch -1 and an odd colour show what a code touches: code 2 resets the hatch but keeps
        // the colour, codes 3 to 8 set hatch code - 3 in black, and 0, 9 and -3 change nothing.
        SBRUSH b = Brush(BS_SOLID, -1, RGB(9, 8, 7));
        b.SetFromPatternCode(c.code);
        EXPECT_EQ(+b.style, c.style) << c.code;
        EXPECT_EQ(+b.color, c.color) << c.code;
        EXPECT_EQ(+b.hatch, c.hatch) << c.code;
    }
}

// An entry's line code: solid lines of width code x 10, no line, dashes or dots; the colour
// stays and other codes leave the pen alone.
TEST(PenLineCode, DrawsOverTheEntryLines) {
    struct Case {
        int code;
        uint16_t style;
        int16_t width;
    } cases[] = {
        {1, PS_SOLID, 10}, {3, PS_SOLID, 30}, {5, PS_SOLID, 50},  {6, PS_NULL, 4},
        {7, PS_DASH, 4},   {8, PS_DOT, 4},    {0, PS_DASHDOT, 4}, {9, PS_DASHDOT, 4},
    };
    for (const auto& c : cases) {
        SPEN p;
        // Width 4 is no multiple of ten, so it tells codes 1 to 5, which replace both widths, from
        // 6 to 8, which change just the style.
        CLR0(&p, PS_DASHDOT, 4, RGB(1, 2, 3), nullptr, 0, 0, 0);
        p.SetFromLineCode(c.code);
        EXPECT_EQ(+p.style, c.style) << c.code;
        EXPECT_EQ(+p.width, c.width) << c.code;
        EXPECT_EQ(+p.width2, c.width) << c.code;
        EXPECT_EQ(+p.color, RGB(1, 2, 3)) << c.code;
    }
}

// With fewer than three values the result is white, not a colour with zeros filled in.
TEST(ColorFromString, NeedsThreeValues) {
    EXPECT_EQ(COLOR_FromString("10,20,30"), RGB(10, 20, 30));
    EXPECT_EQ(COLOR_FromString("10, 20"), RGB(255, 255, 255));
    EXPECT_EQ(COLOR_FromString(""), RGB(255, 255, 255));
}

class PenBrushProfile : public ::testing::Test {
  protected:
    std::string dir, ini;
    void SetUp() override {
        dir = testsupport::MakeTestFolder("penbrush");
        platform::SetSettingsFolder(dir + "/settings");
        ini = dir + "/colors.ini";
    }
    void TearDown() override {
        // The settings are reset first, while their folder still exists.
        platform::ResetSettings();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(PenBrushProfile, WritesAndReadsTheTenFields) {
    SPEN p;
    SBRUSH b;
    CLR0(&p, PS_DOT, 2, RGB(10, 20, 30), &b, BS_HATCHED, RGB(40, 50, 60), HS_DIAGCROSS);
    char text[kPenBrushTextMax];
    // The order is pen style, width, red, green, blue, then brush style, hatch, red, green, blue.
    EXPECT_STREQ(CLT7(&p, &b, text), "2,2,10,20,30,2,5,40,50,60");
    ASSERT_EQ(COLOR_WriteProfile(&p, &b, "Colors", "Wall", ini.c_str()), 1);
    SPEN p2{};
    SBRUSH b2{};
    COLOR_GetProfile(&p2, &b2, "Colors", "Wall", "0,0,0,0,0,0,0,0,0,0", ini.c_str());
    // The comparison takes in width2, which has no field of its own in the text, so reading has to
    // rebuild it from the width.
    EXPECT_EQ(0, std::memcmp(&p, &p2, sizeof p));
    EXPECT_EQ(0, std::memcmp(&b, &b2, sizeof b));
}

TEST_F(PenBrushProfile, MissingKeyTakesTheDefaultAndMissingFieldsZero) {
    SPEN p{};
    SBRUSH b{};
    // The ini file was not written, so the default text is parsed instead. Its third field, 255,
    // is the pen's red; green, blue and the whole brush are missing and become 0.
    COLOR_GetProfile(&p, &b, "Colors", "Absent", "1,3,255", ini.c_str());
    EXPECT_EQ(p.style, 1);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.width2, 3);
    EXPECT_EQ(+p.color, RGB(255, 0, 0));
    EXPECT_EQ(b.style, 0);
    EXPECT_EQ(b.hatch, 0);
    EXPECT_EQ(+b.color, 0u);
}

} // namespace
