// Icons: the system pictures, a module's registered icons, icons made from bitmaps, and
// drawing them with their transparency.
#include "../gdi/gdi_fixture.h"

#include "platform/user/bitmap_resource.h"
#include "platform/user/icon.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"

#include <string>

using gditest::Canvas;

namespace {

// Letters compares exact values, so these colours must stay different from one another and from
// black and white.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
// Any non-zero value would do: registering under module 0 is refused, and kModule + 1 stands for a
// module with nothing registered.
constexpr HINSTANCE kModule = 7;

// A 4 x 3 picture: rows "RB.G", ".RR.", "GGGG" ('.' transparent).
platform::ui::IconImage Small() {
    platform::ui::IconImage im;
    im.width = 4;
    im.height = 3;
    // The three rows run together without separators, so index i is y * 4 + x: i = 5 is (1, 1), an
    // 'R'.
    const char* rows = "RB.G.RR.GGGG";
    for (int i = 0; i < 12; ++i) {
        char c = rows[i];
        // Transparent pixels get a colour that Letters has no letter for, so if it ever reached a
        // canvas it would show as '?'.
        im.pixels.push_back(c == 'R' ? kRed : c == 'B' ? kBlue : c == 'G' ? kGreen : RGB(9, 9, 9));
        im.transparent.push_back(c == '.');
    }
    return im;
}

// The canvas as rows of letters: R, B, G, '.' for grey, K for black, W for white, ? otherwise.
std::string Letters(const Canvas& c, int x0, int y0, int w, int h) {
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            COLORREF p = c.At(x, y);
            // Here '.' means untouched grey, not transparent as in Small, so a picture drawn
            // plainly on grey reads like its source rows.
            s += p == kRed                 ? 'R'
                 : p == kBlue              ? 'B'
                 : p == kGreen             ? 'G'
                 : p == kGrey              ? '.'
                 : p == 0                  ? 'K'
                 : p == RGB(255, 255, 255) ? 'W'
                                           : '?';
        }
        s += '\n';
    }
    return s;
}

// Each test starts from a reset icon state holding just Small() as "Logo" under kModule, and
// resets again afterwards so its registrations don't reach the next test.
class Icons : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ui::Reset();
        // A fatal failure here makes the test framework skip the test body, so the tests can take
        // "Logo" for granted.
        ASSERT_TRUE(platform::ui::RegisterIcon(kModule, "Logo", Small()));
    }
    void TearDown() override { platform::ui::Reset(); }
};

TEST_F(Icons, SystemIconsAreSharedThirtyTwoSquarePictures) {
    HICON app = LoadIconA(0, IDI_APPLICATION);
    ASSERT_NE(app, 0u);
    EXPECT_EQ(LoadIconA(0, IDI_APPLICATION), app);
    EXPECT_EQ(LoadIconA(0, IDI_WARNING), LoadIconA(0, IDI_EXCLAMATION));
    // These are the ids from IDI_APPLICATION to IDI_SHIELD; 32519, tried further down, is the
    // first one past them.
    for (uintptr_t id = 32512; id <= 32518; ++id) {
        HICON icon = LoadIconA(0, MAKEINTRESOURCEA(id));
        ASSERT_NE(icon, 0u) << id;
        platform::ui::IconImage im;
        ASSERT_TRUE(platform::ui::GetIconImage(icon, &im));
        EXPECT_EQ(im.width, 32);
        EXPECT_EQ(im.height, 32);
        // Each flag is 0 or 1, so the sum counts transparent pixels. Of 32 * 32 = 1024, at least
        // one and at most 723 may be clear.
        int clear = 0;
        for (uint8_t t : im.transparent)
            clear += t;
        EXPECT_GT(clear, 0) << id << ": the corners show through";
        EXPECT_GT(1024 - clear, 300) << id << ": a picture, not a speck";
    }
    // The error icon: a red disc with a white cross; the warning: a yellow triangle with "!".
    platform::ui::IconImage error, warning;
    platform::ui::GetIconImage(LoadIconA(0, IDI_ERROR), &error);
    EXPECT_TRUE(error.transparent[0]);
    // Pixels are stored row by row, so y * 32 + x finds one: this is (5, 16), in the disc left of
    // the cross, and the next check is the centre (16, 16).
    EXPECT_EQ(error.pixels[16 * 32 + 5], kRed);
    EXPECT_EQ(error.pixels[16 * 32 + 16], RGB(255, 255, 255));
    platform::ui::GetIconImage(LoadIconA(0, IDI_WARNING), &warning);
    EXPECT_TRUE(warning.transparent[0]);
    EXPECT_EQ(warning.pixels[24 * 32 + 16], RGB(0, 0, 0));
    EXPECT_EQ(warning.pixels[26 * 32 + 8], RGB(255, 255, 0));

    SetLastError(0);
    EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCEA(32519)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadIconA(0, "Logo"), 0u) << "names belong to modules";
    EXPECT_EQ(LoadIconA(0, nullptr), 0u);
    // Shared icons outlive DestroyIcon.
    EXPECT_TRUE(DestroyIcon(app));
    Canvas c(32, 32, kGrey);
    EXPECT_TRUE(DrawIcon(c.dc, 0, 0, app));
    EXPECT_EQ(c.At(0, 0), kGrey);
    EXPECT_EQ(c.At(16, 16), RGB(255, 255, 255));
}

TEST_F(Icons, ModulesRegisterTheirIconsByName) {
    HICON logo = LoadIconA(kModule, "LOGO");
    ASSERT_NE(logo, 0u);
    EXPECT_EQ(LoadIconA(kModule, "logo"), logo);
    SetLastError(0);
    EXPECT_EQ(LoadIconA(kModule + 1, "Logo"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    ASSERT_TRUE(platform::ui::RegisterIcon(kModule, MAKEINTRESOURCEA(5), Small()));
    EXPECT_NE(LoadIconA(kModule, MAKEINTRESOURCEA(5)), 0u);
    // "#5" is the string spelling of the integer name 5.
    EXPECT_NE(LoadIconA(kModule, "#5"), 0u);

    // Bad pictures are refused.
    platform::ui::IconImage bad = Small();
    // Eleven colours for a 4 x 3 picture, while the transparency list still has its twelve
    // entries.
    bad.pixels.pop_back();
    EXPECT_FALSE(platform::ui::RegisterIcon(kModule, "Bad", bad));
    bad = Small();
    // A transparency list that is present must have one entry per pixel; leaving it empty is
    // allowed, as the 1 x 1 picture below does.
    bad.transparent.resize(3);
    EXPECT_FALSE(platform::ui::RegisterIcon(kModule, "Bad", bad));
    bad = platform::ui::IconImage{};
    EXPECT_FALSE(platform::ui::RegisterIcon(kModule, "Bad", bad));
    EXPECT_FALSE(platform::ui::RegisterIcon(0, "Logo", Small()));
    EXPECT_FALSE(platform::ui::RegisterIcon(kModule, "", Small()));
    EXPECT_EQ(LoadIconA(kModule, "Bad"), 0u);

    // Registering again replaces the picture; the old handle goes stale, as after unregistering.
    platform::ui::IconImage one;
    one.width = one.height = 1;
    one.pixels = {kBlue};
    ASSERT_TRUE(platform::ui::RegisterIcon(kModule, "Logo", one));
    HICON replaced = LoadIconA(kModule, "Logo");
    // The new handle must differ from the old one, otherwise a stale handle would silently draw
    // the replacement.
    EXPECT_NE(replaced, logo);
    SetLastError(0);
    Canvas c(4, 4);
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, logo));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
    platform::ui::UnregisterIcons(kModule);
    EXPECT_EQ(LoadIconA(kModule, "Logo"), 0u);
    // Unlike a system icon, an unregistered module icon is really gone, so destroying its handle
    // fails.
    EXPECT_FALSE(DestroyIcon(replaced));
}

TEST_F(Icons, DrawingKeepsTheBackgroundUnderTransparentPixels) {
    HICON logo = LoadIconA(kModule, "Logo");
    Canvas c(20, 12, kGrey);
    // Counted after the canvas and icon exist, so only objects left over from the drawing itself
    // can change it.
    size_t live = platform::GdiLiveObjects();
    // Zero sizes without DI_DEFAULTSIZE mean the picture's own 4 x 3. Reading 6 x 5 pixels from
    // (4, 5) takes in a one-pixel border on every side, which must stay grey.
    ASSERT_TRUE(DrawIconEx(c.dc, 5, 6, logo, 0, 0, 0, 0, DI_NORMAL));
    EXPECT_EQ(Letters(c, 4, 5, 6, 5), "......\n"
                                      ".RB.G.\n"
                                      "..RR..\n"
                                      ".GGGG.\n"
                                      "......\n");
    EXPECT_EQ(platform::GdiLiveObjects(), live) << "drawing leaves no object behind";

    struct Case {
        const char* what;
        int cx, cy;
        HBRUSH brush;
        UINT flags;
        const char* expected; // 8 x 6 at (0, 0)
    };
    HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
    // Doubling turns each source pixel into a 2 x 2 block. The mask alone blackens opaque pixels
    // and leaves the rest; the image alone copies the colours, with black where the picture is
    // transparent. A brush fills only the icon's rectangle first, so white shows through inside it
    // and grey stays outside.
    const Case cases[] = {
        {"stretched twice", 8, 6, 0, DI_NORMAL,
         "RRBB..GG\nRRBB..GG\n..RRRR..\n..RRRR..\nGGGGGGGG\nGGGGGGGG\n"},
        {"mask alone", 4, 3, 0, DI_MASK,
         "KK.K....\n.KK.....\nKKKK....\n........\n........\n"
         "........\n"},
        {"image alone", 4, 3, 0, DI_IMAGE,
         "RBKG....\nKRRK....\nGGGG....\n........\n........\n"
         "........\n"},
        {"on a brush", 4, 3, white, DI_NORMAL,
         "RBWG....\nWRRW....\nGGGG....\n........\n"
         "........\n........\n"},
    };
    for (const Case& k : cases) {
        // The cases share one canvas, so the previous result has to be wiped first.
        c.Fill(kGrey);
        EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, logo, k.cx, k.cy, 0, k.brush, k.flags)) << k.what;
        EXPECT_EQ(Letters(c, 0, 0, 8, 6), k.expected) << k.what;
    }
    // The system size on request, and always through DrawIcon.
    Canvas big(40, 40, kGrey);
    // Taken again because the larger canvas owns objects too; the check at the end then covers the
    // refused draws as well.
    live = platform::GdiLiveObjects();
    EXPECT_TRUE(DrawIconEx(big.dc, 0, 0, logo, 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE));
    // The 4 x 3 picture now fills 32 x 32, so (31, 31) is its last pixel and x = 32 is already
    // outside.
    EXPECT_EQ(big.At(31, 31), kGreen);
    EXPECT_EQ(big.At(32, 31), kGrey);
    big.Fill(kGrey);
    // Drawn at (1, 1) it covers 1 to 32, with each source column 8 pixels wide: x = 20 falls in
    // column (20 - 1) / 8 = 2, the '.' of the top row.
    EXPECT_TRUE(DrawIcon(big.dc, 1, 1, logo));
    EXPECT_EQ(big.At(1, 1), kRed);
    EXPECT_EQ(big.At(20, 1), kGrey); // the transparent column, 8 pixels wide
    EXPECT_EQ(big.At(32, 32), kGreen);
    EXPECT_EQ(big.At(33, 32), kGrey);
    SetLastError(0);
    // Flags of 0 ask for neither mask nor image, so there is nothing to draw.
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, logo, 0, 0, 0, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, logo, -1, 4, 0, 0, DI_NORMAL));
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, HICON(0x7777)));
    EXPECT_EQ(platform::GdiLiveObjects(), live);
}

TEST_F(Icons, IconsFromBitmapsBelongToTheirCaller) {
    size_t icons = platform::ui::LiveIconCount();
    // A 2 x 2 icon: mask white (transparent) at the top-right, colours below.
    Canvas mask(2, 2, RGB(0, 0, 0)), color(2, 2, kRed);
    mask.Set(1, 0, RGB(255, 255, 255));
    // Black under the transparent pixel is the usual AND/XOR pairing: the mask keeps the
    // background and the picture adds nothing to it.
    color.Set(1, 0, RGB(0, 0, 0));
    color.Set(0, 1, kBlue);
    SelectObject(mask.dc, mask.old); // bitmaps are read, not selected
    SelectObject(color.dc, color.old);
    ICONINFO info{TRUE, 0, 0, mask.bitmap, color.bitmap};
    HICON icon = CreateIconIndirect(&info);
    // A bitmap can be selected into only one device context at a time; with the icon made, both go
    // back to the canvases they came from.
    SelectObject(mask.dc, mask.bitmap);
    SelectObject(color.dc, color.bitmap);
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(platform::ui::LiveIconCount(), icons + 1);

    Canvas c(4, 4, kGrey);
    EXPECT_TRUE(DrawIconEx(c.dc, 1, 1, icon, 0, 0, 0, 0, DI_NORMAL));
    EXPECT_EQ(Letters(c, 0, 0, 4, 4), "....\n.R..\n.BR.\n....\n");

    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(icon, &back));
    EXPECT_TRUE(back.fIcon);
    // The hot spot was given as 0, but an icon always reports its centre: 2 / 2 = 1.
    EXPECT_EQ(back.xHotspot, 1u);
    BITMAP bm{};
    ASSERT_EQ(GetObject(back.hbmColor, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2);
    // GetIconInfo creates new bitmaps for the caller, who has to delete them.
    DeleteObject(back.hbmMask);
    DeleteObject(back.hbmColor);

    EXPECT_TRUE(DestroyIcon(icon));
    // The first call freed this caller-owned icon, so the second finds no such handle.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(platform::ui::LiveIconCount(), icons);

    // A monochrome icon: the AND mask above the XOR picture in one bitmap of double height.
    // Rows of two bytes: mask rows (x = 1 of row 0 transparent), then the picture rows
    // (white at (0, 0) and (1, 1)).
    const uint8_t rows[] = {0x40, 0, 0x00, 0, 0x80, 0, 0x40, 0};
    HBITMAP mono = CreateBitmap(2, 4, 1, 1, rows);
    ASSERT_NE(mono, 0u);
    // With no colour bitmap, the mask bitmap is taken as both halves, so its four rows make an
    // icon two pixels high.
    ICONINFO monoInfo{TRUE, 0, 0, mono, 0};
    HICON m = CreateIconIndirect(&monoInfo);
    ASSERT_NE(m, 0u);
    c.Fill(kGrey);
    DrawIconEx(c.dc, 0, 0, m, 0, 0, 0, 0, DI_NORMAL);
    // Mask and picture bits combine per pixel: (0, 0) is 0 and 1, white; (1, 0) is 1 and 0,
    // background; (0, 1) is 0 and 0, black; (1, 1) is 0 and 1, white.
    EXPECT_EQ(Letters(c, 0, 0, 2, 2), "W.\nKW\n");
    DestroyIcon(m);
    DeleteObject(mono);

    // Missing or mismatched bitmaps are refused.
    ICONINFO none{TRUE, 0, 0, 0, color.bitmap};
    SetLastError(0);
    EXPECT_EQ(CreateIconIndirect(&none), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    Canvas wide(3, 2);
    ICONINFO mismatch{TRUE, 0, 0, wide.bitmap, color.bitmap};
    EXPECT_EQ(CreateIconIndirect(&mismatch), 0u);
    EXPECT_EQ(CreateIconIndirect(nullptr), 0u);
}

// The pixels of a loaded bitmap as rows of '#' (black) and '.' (white).
std::string BitmapRows(HBITMAP bitmap, int width, int height) {
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    std::string rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            rows += GetPixel(mem, x, y) == RGB(0, 0, 0) ? '#' : '.';
        rows += '/';
    }
    // The bitmap must leave the device context before that is deleted, so that the caller can
    // delete the bitmap afterwards.
    SelectObject(mem, old);
    DeleteDC(mem);
    return rows;
}

// Black is stored as 0 and white as 1. The size comes from the arguments and is not checked
// against the rows, which lets a test build a picture with too few pixels.
platform::ui::MonoImage Mono(int width, int height, const char* rows) {
    platform::ui::MonoImage im;
    im.width = width;
    im.height = height;
    for (const char* c = rows; *c; ++c)
        if (*c != '/') im.pixels.push_back(*c == '#' ? 0 : 1);
    return im;
}

TEST(BitmapResources, RegisteredLoadedByNameOrNumberReplacedAndForgotten) {
    platform::GdiReset();
    // 17 pixels wide: the rows of a monochrome bitmap are padded past their second word.
    const char* wide = "#...............#/.#..............#/";
    ASSERT_TRUE(platform::ui::RegisterBitmap(kModule, "Stripes", Mono(17, 2, wide)));
    ASSERT_TRUE(platform::ui::RegisterBitmap(kModule, MAKEINTRESOURCEA(12), Mono(2, 1, "#.")));

    HBITMAP b = LoadBitmapA(kModule, "STRIPES"); // names without regard to case
    ASSERT_NE(b, 0u);
    BITMAP info{};
    ASSERT_EQ(GetObject(b, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 17);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(BitmapRows(b, 17, 2), wide);
    HBITMAP again = LoadBitmapA(kModule, "stripes");
    EXPECT_NE(again, b) << "each load is a bitmap of its own";
    DeleteObject(again);
    DeleteObject(b);

    HBITMAP numbered = LoadBitmapA(kModule, MAKEINTRESOURCEA(12));
    EXPECT_EQ(BitmapRows(numbered, 2, 1), "#./");
    DeleteObject(numbered);

    // Registering a name again replaces the picture.
    ASSERT_TRUE(platform::ui::RegisterBitmap(kModule, "stripes", Mono(1, 1, ".")));
    b = LoadBitmapA(kModule, "Stripes");
    EXPECT_EQ(BitmapRows(b, 1, 1), "./");
    DeleteObject(b);

    // Other modules, unknown names and forgotten bitmaps are not found.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapA(kModule + 1, "Stripes"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadBitmapA(kModule, "Dots"), 0u);
    // A null name is a bad parameter, not a name that was not found, so the error code differs
    // from the one above.
    EXPECT_EQ(LoadBitmapA(kModule, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // One call drops all of the module's bitmaps, named and numbered alike.
    platform::ui::UnregisterBitmaps(kModule);
    EXPECT_EQ(LoadBitmapA(kModule, "Stripes"), 0u);
    EXPECT_EQ(LoadBitmapA(kModule, MAKEINTRESOURCEA(12)), 0u);
}

TEST(BitmapResources, BadPicturesAreRefused) {
    // Each case breaks one rule. "Huge" brings all 257 pixels it promises, so only its width can
    // be the reason for refusal.
    struct Case {
        const char* name;
        platform::ui::MonoImage image;
    } cases[] = {
        {"", Mono(1, 1, "#")},                   // empty name
        {"Short", Mono(2, 2, "#.#")},             // fewer pixels than the size
        {"Empty", platform::ui::MonoImage{}},    // no size
        {"Huge", {257, 1, std::vector<uint8_t>(257, 1)}},
    };
    for (const Case& c : cases) {
        // Cleared every round so that an error code left by the previous case cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_FALSE(platform::ui::RegisterBitmap(kModule, c.name, c.image)) << c.name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.name;
    }
    EXPECT_FALSE(platform::ui::RegisterBitmap(kModule, nullptr, Mono(1, 1, "#")));
}

} // namespace
