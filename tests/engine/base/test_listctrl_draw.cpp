// The code-entry painter: a bold code column and a text column in the item rectangle.
#include "engine/base/listctrl.h"
#include "tests/platform/gdi/gdi_fixture.h"

#include "platform/gdi/text.h"

#include <gtest/gtest.h>

namespace {

// Columns of the canvas that hold at least one black pixel.
std::string InkedColumns(const gditest::Canvas& c) {
    std::string s(size_t(c.width), '.');
    for (int x = 0; x < c.width; ++x)
        for (int y = 0; y < c.height; ++y)
            if (c.At(x, y) != RGB(255, 255, 255)) s[size_t(x)] = '#';
    return s;
}

int Inked(const std::string& columns, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x)
        n += columns[size_t(x)] == '#';
    return n;
}

class CodeStr : public ::testing::Test {
  protected:
    void SetUp() override {
        font_ = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        old_ = SelectObject(canvas_.dc, font_);
        SetTextColor(canvas_.dc, RGB(0, 0, 0));
        SetBkMode(canvas_.dc, TRANSPARENT);
    }
    void TearDown() override {
        SelectObject(canvas_.dc, old_);
        DeleteObject(font_);
    }
    gditest::Canvas canvas_{200, 16};
    HFONT font_ = 0;
    HGDIOBJ old_ = 0;
    RECT item_{0, 0, 200, 16};
};

TEST_F(CodeStr, CodeInItsBoldColumnTextAfterIt) {
    LISTCTRL_DrawCodeStr("WWWWWWWW$Porte", 0, canvas_.dc, &item_);
    std::string columns = InkedColumns(canvas_);
    EXPECT_EQ(Inked(columns, 0, 4), 0) << columns;
    EXPECT_GT(Inked(columns, 4, 44), 20) << columns;
    EXPECT_EQ(Inked(columns, 44, 50), 0) << "a long code is cut at its column: " << columns;
    EXPECT_GT(Inked(columns, 50, 196), 0) << columns;
    EXPECT_EQ(Inked(columns, 196, 200), 0) << columns;
    HFONT current = HFONT(GetCurrentObject(canvas_.dc, OBJ_FONT));
    EXPECT_EQ(current, font_) << "the caller's font is back";
}

TEST_F(CodeStr, BoldCodeIsWiderThanPlain) {
    gditest::Canvas plain(200, 16);
    HGDIOBJ old = SelectObject(plain.dc, font_);
    SetBkMode(plain.dc, TRANSPARENT);
    RECT r{0, 0, 200, 16};
    DrawTextA(plain.dc, "ab", -1, &r, DT_SINGLELINE | DT_VCENTER);
    SelectObject(plain.dc, old);
    LISTCTRL_DrawCodeStr("ab$", 0, canvas_.dc, &item_);
    EXPECT_GT(canvas_.Count(RGB(0, 0, 0)), plain.Count(RGB(0, 0, 0)));
}

TEST_F(CodeStr, WithoutDollarOnlyTheTextColumn) {
    LISTCTRL_DrawCodeStr("Porte & tiroir", 0, canvas_.dc, &item_);
    std::string columns = InkedColumns(canvas_);
    EXPECT_EQ(Inked(columns, 0, 50), 0) << columns;
    EXPECT_GT(Inked(columns, 50, 196), 0) << columns;
    LISTCTRL_DrawCodeStr(nullptr, 0, canvas_.dc, &item_);
    LISTCTRL_DrawCodeStr("x", 0, canvas_.dc, nullptr);
}

} // namespace
