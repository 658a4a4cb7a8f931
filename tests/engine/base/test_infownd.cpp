// The status line painted on the screen surface of its window.
#include "test_dialog_support.h"

#include "engine/base/infownd.h"
#include "platform/gdi/gdi.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "platform/user/window_dc.h"

#include <climits>

namespace {

class StatusLine : public dlgtest::DialogTest {
  protected:
    HWND w = 0;
    RECT rc{};
    void SetUp() override {
        DialogTest::SetUp();
        platform::GdiReset();
        w = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 30, 0, 0, 0, nullptr);
        ASSERT_NE(w, 0u);
        GetClientRect(w, &rc);
        HDC s = GetDC(0);
        RECT all{0, 0, 400, 100};
        FillRect(s, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));
        ReleaseDC(0, s);
    }
    void TearDown() override {
        DestroyWindow(w);
        DialogTest::TearDown();
    }
    // Columns holding a pixel of colour c between x0 and x1 (exclusive), below the top row.
    std::pair<int, int> Columns(COLORREF c, int x0, int x1) {
        HDC s = GetDC(0);
        int lo = INT_MAX, hi = INT_MIN;
        for (int x = x0; x < x1; ++x)
            for (int y = 1; y < rc.bottom; ++y)
                if (GetPixel(s, x, y) == c) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        ReleaseDC(0, s);
        return {lo, hi};
    }
    COLORREF At(int x, int y) {
        HDC s = GetDC(0);
        COLORREF c = GetPixel(s, x, y);
        ReleaseDC(0, s);
        return c;
    }
};

TEST_F(StatusLine, MarkerTextsAndTopLine) {
    INFOWND_WriteText(w, "Plan", "12", 0);
    EXPECT_EQ(At(5, 0), RGB(255, 255, 255));
    EXPECT_EQ(At(rc.right - 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(Columns(RGB(0, 0, 0), 0, 15).first, INT_MAX); // marker 0: no visible "*"
    auto left = Columns(RGB(0, 0, 0), 15, 150);
    EXPECT_GE(left.first, 15);
    EXPECT_LT(left.first, 20);
    auto right = Columns(RGB(0, 0, 0), 150, rc.right);
    EXPECT_LE(right.second, rc.right - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_GT(right.second, rc.right - GetSystemMetrics(SM_CYHSCROLL) - 4);
    // The left text's background is the button face up to the right text.
    EXPECT_EQ(At(120, rc.bottom / 2), GetSysColor(COLOR_BTNFACE));

    INFOWND_WriteText(w, nullptr, nullptr, 1);
    auto star = Columns(RGB(0, 0, 0), 0, 15);
    EXPECT_GE(star.first, 7);
    EXPECT_LT(star.second, 15);
    EXPECT_EQ(Columns(RGB(0, 0, 0), 15, 150).first, INT_MAX); // the old left text is wiped
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
}

} // namespace
