// The icon paint handler: a window whose WM_PAINT shows a registered icon in its middle.
#include "test_dialog_support.h"

#include "engine/base/dlghelp_draw.h"
#include "platform/gdi/gdi.h"
#include "platform/user/icon.h"
#include "platform/user/message.h"
#include "platform/user/window_dc.h"

namespace {

constexpr HINSTANCE kModule = 0x51;
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

const char* g_iconName = "Porte";

LRESULT IconWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        DLG11(hwnd, kModule, g_iconName);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class IconPainter : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        platform::GdiReset();
        // 32 x 32: a blue frame of 2 pixels around red, the top-left 4 x 4 transparent.
        platform::ui::IconImage im;
        im.width = im.height = 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool frame = x < 2 || y < 2 || x >= 30 || y >= 30;
                im.pixels.push_back(frame ? kBlue : kRed);
                im.transparent.push_back(x < 4 && y < 4);
            }
        ASSERT_TRUE(platform::ui::RegisterIcon(kModule, "Porte", im));
        WNDCLASSA wc{};
        wc.lpfnWndProc = IconWindowProc;
        wc.lpszClassName = "IconWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HDC s = GetDC(0);
        HBRUSH grey = CreateSolidBrush(kGrey);
        RECT all{0, 0, 400, 300};
        FillRect(s, &all, grey);
        DeleteObject(grey);
        ReleaseDC(0, s);
        g_iconName = "Porte";
    }
    static COLORREF At(int x, int y) {
        HDC s = GetDC(0);
        COLORREF c = GetPixel(s, x, y);
        ReleaseDC(0, s);
        return c;
    }
};

TEST_F(IconPainter, ShowsTheIconCentredInTheClientArea) {
    // Client area 101 x 80 at (60, 40): the icon's corner at (60 + 34, 40 + 24).
    HWND w = CreateWindowExA(0, "IconWindow", "", WS_POPUP | WS_VISIBLE, 60, 40, 101, 80, 0, 0, 0,
                             nullptr);
    ASSERT_NE(w, 0u);
    UpdateWindow(w);
    const int x0 = 60 + 34, y0 = 40 + 24;
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const Probe probes[] = {
        {x0 + 4, y0, kBlue},      {x0, y0 + 4, kBlue},
        {x0 + 16, y0 + 16, kRed}, {x0 + 31, y0 + 31, kBlue},
        {x0 + 1, y0 + 1, kGrey},  {x0 + 3, y0 + 3, kGrey}, // transparent corner
        {x0 - 1, y0 + 16, kGrey}, {x0 + 32, y0 + 16, kGrey},
        {x0 + 16, y0 - 1, kGrey}, {x0 + 16, y0 + 32, kGrey},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.x, p.y), p.expected) << p.x - x0 << "," << p.y - y0;
    RECT update;
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE)) << "painting validated the window";
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
    DestroyWindow(w);
}

TEST_F(IconPainter, SmallWindowsClipTheIconAndMissingIconsDrawNothing) {
    // Smaller than the icon: centred all the same (starting left of the client area), and
    // nothing lands outside the client area.
    HWND w = CreateWindowExA(0, "IconWindow", "", WS_POPUP | WS_VISIBLE, 100, 100, 20, 20, 0, 0, 0,
                             nullptr);
    UpdateWindow(w);
    EXPECT_EQ(At(100, 110), kRed); // icon column 6
    EXPECT_EQ(At(119, 119), kRed);
    EXPECT_EQ(At(99, 110), kGrey);
    EXPECT_EQ(At(120, 110), kGrey);
    DestroyWindow(w);

    g_iconName = "Absente";
    w = CreateWindowExA(0, "IconWindow", "", WS_POPUP | WS_VISIBLE, 200, 100, 50, 50, 0, 0, 0,
                        nullptr);
    UpdateWindow(w);
    EXPECT_EQ(At(225, 125), kGrey);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    DestroyWindow(w);
    // A window that is gone gives nothing to paint on, and no failure.
    DLG11(w, kModule, "Porte");
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
}

} // namespace
