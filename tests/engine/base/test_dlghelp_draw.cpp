// Owner-drawn bitmap buttons drawn on a DIB-section canvas.
#include "../../platform/gdi/gdi_fixture.h"
#include "test_dialog_support.h"

#include "engine/base/dlghelp_draw.h"
#include "engine/base/module.h"
#include "engine/base/resources/bitmaps.h"
#include "platform/user/system.h"

using gditest::Canvas;

namespace {

// The tests hand DLG22 a DRAWITEMSTRUCT, let it paint on a Canvas and read the pixels back, so
// edges, picture place and greying are checked by colour and count. The fixture supplies the
// hidden button window and an all-red 10 x 6 picture, and Item ties both the button and the canvas
// DC to each request. One test stands apart from the fixture: it registers the engine's bitmaps
// first, then loads them by name through BML1.
class BitmapButton : public dlgtest::DialogTest {
  protected:
    HWND button = 0;
    HBITMAP picture = 0;
    void SetUp() override {
        DialogTest::SetUp();
        platform::GdiReset();
        button = CreateWindowExA(0, "Button", "", WS_POPUP, 100, 100, 30, 20, 0, 0, 0, nullptr);
        ASSERT_NE(button, 0u);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 10, 6, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        picture = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        auto* p = static_cast<uint8_t*>(bits);
        // A row takes DibStride(10, 24) = 32 bytes, 30 of pixels rounded up to a multiple of 4,
        // and pixels are stored blue, green, red. Pixel (2, 1) thus has its red byte at 32 + 6 + 2
        // = 40. The other two bytes count on starting as zero.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                p[y * DibStride(10, 24) + x * 3 + 2] = 255; // red
        // Keeps the cursor off the button, which covers (100, 100) to (129, 119), because drawing
        // a release depends on where the cursor is.
        SetCursorPos(0, 0);
    }
    void TearDown() override {
        DeleteObject(picture);
        DestroyWindow(button);
        DialogTest::TearDown();
    }
    DRAWITEMSTRUCT Item(HDC dc, UINT action, UINT state) {
        DRAWITEMSTRUCT d{};
        d.CtlType = 4;
        d.itemAction = action;
        d.itemState = state;
        d.hwndItem = button;
        d.hDC = dc;
        d.rcItem = RECT{0, 0, 30, 20};
        return d;
    }
};

const COLORREF kRed = RGB(255, 0, 0);

// The engine's own bitmaps: the greyed checkerboards and the shadow pattern, by name.
TEST(EngineBitmaps, LoadedByNameAsNewMonochromeBitmaps) {
    platform::GdiReset();
    EXPECT_EQ(orvex::RegisterEngineBitmaps(), 5);
    const struct {
        const char* name;
        int side;
    } pictures[] = {{"Grayed", 8}, {"grayed2", 8}, {"SHADOW", 8}, {"CB", 13}, {"cbsel", 13}};
    for (const auto& [name, side] : pictures) {
        HBITMAP b = BML1(name);
        ASSERT_NE(b, 0u) << name;
        BITMAP info{};
        ASSERT_EQ(GetObject(b, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, side) << name;
        EXPECT_EQ(info.bmHeight, side) << name;
        EXPECT_EQ(info.bmBitsPixel, 1) << name;
        EXPECT_TRUE(DeleteObject(b)) << "the caller owns it";
    }
    // "Grayed" is every other pixel.
    HBITMAP grayed = BML1("Grayed");
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, grayed);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(mem, x, y), (x + y) % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255))
                << x << "," << y;
    // The bitmap must leave the DC before it is deleted; GDI does not delete one that is still
    // selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(grayed);
    EXPECT_EQ(BML1("Missing"), 0u);
    EXPECT_EQ(BML1(nullptr), 0u);
}

TEST_F(BitmapButton, RaisedAndPressedEdgesAroundTheCentredBitmap) {
    // RGB(1, 1, 1) differs from true black, so the black edge pixels checked below must really
    // have been drawn.
    Canvas c(30, 20, RGB(1, 1, 1));
    DRAWITEMSTRUCT d = Item(c.dc, ODA_DRAWENTIRE, 0);
    DLG22(&d, picture, 10, 6, 2, 0, 0);
    EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.At(29, 19), RGB(0, 0, 0));
    EXPECT_EQ(c.At(28, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(c.At(5, 10), GetSysColor(COLOR_BTNFACE));
    // 10 * 6 = 60: the whole picture arrives, neither clipped nor scaled.
    EXPECT_EQ(c.Count(kRed), 60);
    EXPECT_EQ(c.At(10, 7), kRed); // (30 - 10) / 2, (20 - 6) / 2
    EXPECT_NE(c.At(9, 7), kRed);

    // Wipes the raised drawing, so its red pixels cannot satisfy the checks of the pressed one.
    c.Fill(RGB(1, 1, 1));
    d = Item(c.dc, ODA_DRAWENTIRE, ODS_SELECTED);
    DLG22(&d, picture, 10, 6, 2, 0, 0);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(29, 19), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.At(11, 8), kRed); // one pixel down and right
    EXPECT_NE(c.At(10, 7), kRed);
}

TEST_F(BitmapButton, DisabledLooksGreyed) {
    Canvas c(30, 20);
    DRAWITEMSTRUCT d = Item(c.dc, ODA_DRAWENTIRE, ODS_DISABLED);
    DLG22(&d, picture, 10, 6, 0, 1, 0);
    EXPECT_EQ(c.Count(kRed), 0);
    // The expected shade is what a bitwise AND of red with the face colour gives: 255 & r keeps
    // the face's red, while green and blue become 0.
    int dimmed = c.Count(RGB(GetRValue(GetSysColor(COLOR_BTNFACE)), 0, 0));
    EXPECT_EQ(dimmed, 30); // one pixel in two of the bitmap
    // Forced down: pressed and disabled, the face patterned around the bitmap.
    c.Fill(RGB(1, 1, 1));
    d = Item(c.dc, ODA_DRAWENTIRE, 0);
    DLG22(&d, picture, 10, 6, 0, 1, 1);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.Count(kRed), 60);
    // One-pixel highlight lines along the bottom and right edges give at most 30 + 20 - 1 = 49
    // pixels, so more than 60 means the face holds highlight pixels too.
    EXPECT_GT(c.Count(GetSysColor(COLOR_BTNHIGHLIGHT)), 60);
}

TEST_F(BitmapButton, FocusAndReleaseOverTheButton) {
    Canvas plain(30, 20), focused(30, 20);
    DRAWITEMSTRUCT d = Item(plain.dc, ODA_DRAWENTIRE, ODS_FOCUS);
    DLG22(&d, picture, 10, 6, 0, 0, 0);
    d = Item(focused.dc, ODA_DRAWENTIRE, ODS_FOCUS);
    DLG22(&d, picture, 10, 6, 0, 1, 0);
    // Both canvases get ODS_FOCUS and differ only in the sixth argument, so the difference in row
    // 2 comes from that argument.
    EXPECT_NE(plain.Row(2, GetSysColor(COLOR_BTNFACE)), focused.Row(2, GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(plain.Row(1, GetSysColor(COLOR_BTNFACE)), focused.Row(1, GetSysColor(COLOR_BTNFACE)));

    // Released while the cursor is still over the button: left as it is.
    Canvas c(30, 20, RGB(1, 1, 1));
    SetCursorPos(110, 110);
    d = Item(c.dc, ODA_SELECT, 0);
    DLG22(&d, picture, 10, 6, 0, 0, 0);
    // 30 * 20 = 600: not one pixel was touched.
    EXPECT_EQ(c.Count(RGB(1, 1, 1)), 600);
    SetCursorPos(0, 0);
    // The same request now draws, as only the cursor has moved: DLG22 looks at its position during
    // the call.
    DLG22(&d, picture, 10, 6, 0, 0, 0);
    EXPECT_EQ(c.Count(kRed), 60);
}

} // namespace
