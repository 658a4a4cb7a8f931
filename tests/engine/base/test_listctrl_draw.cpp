// Owner-draw painters of list entries, drawn on a DIB-section canvas from a real list box.
#include "../../platform/gdi/gdi_fixture.h"
#include "test_dialog_support.h"

#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/listctrl_draw.h"
#include "engine/base/material.h"
#include "engine/base/module.h"
#include "platform/user/system.h"

#include <climits>
#include <cstring>
#include <string>

using gditest::Canvas;

namespace {

class ListDraw : public dlgtest::DialogTest {
  protected:
    HWND list = 0;
    void SetUp() override {
        DialogTest::SetUp();
        platform::GdiReset();
        list = CreateWindowExA(0, "ListBox", "", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
        ASSERT_NE(list, 0u);
    }
    void TearDown() override {
        DestroyWindow(list);
        DialogTest::TearDown();
    }
    DRAWITEMSTRUCT Item(HDC dc, int id, UINT state = 0, int width = 200, int height = 20) {
        DRAWITEMSTRUCT d{};
        d.CtlType = 2;
        d.itemID = UINT(id);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = state;
        d.hwndItem = list;
        d.hDC = dc;
        d.rcItem = RECT{0, 0, width, height};
        d.itemData = DWORD(LC32(list, id));
        return d;
    }
};

std::string g_text;
int32_t g_data = 0;
void Record(const char* text, int32_t data, HDC, RECT*) {
    g_text = text;
    g_data = data;
}

int Columns(const Canvas& c, COLORREF color, int* first, int* last) {
    *first = INT_MAX;
    *last = INT_MIN;
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) == color) {
                *first = std::min(*first, x);
                *last = std::max(*last, x);
                ++n;
            }
    return n;
}

TEST_F(ListDraw, FrameFillsByStateAndCallsBackWithTextAndData) {
    LC34(list, "Chêne\t12", 77, 0);
    Canvas c(200, 20, RGB(1, 2, 3));
    DRAWITEMSTRUCT d = Item(c.dc, 0, ODS_SELECTED);
    LISTCTRL_Draw(&d, Record);
    EXPECT_EQ(g_text, "Chêne\t12");
    EXPECT_EQ(g_data, 77);
    EXPECT_EQ(c.At(100, 10), GetSysColor(COLOR_HIGHLIGHT));
    d = Item(c.dc, 0);
    LISTCTRL_Draw(&d, Record);
    EXPECT_EQ(c.At(100, 10), GetSysColor(COLOR_WINDOW));
    g_text.clear();
    d = Item(c.dc, 5); // past the entries: filled, no call
    LISTCTRL_Draw(&d, Record);
    EXPECT_TRUE(g_text.empty());
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
}

TEST_F(ListDraw, CodeStringsHaveABoldCodeColumn) {
    Canvas c(200, 20, RGB(255, 255, 255));
    RECT r{0, 0, 200, 20};
    LISTCTRL_DrawCodeStr("AB$Texte", 0, c.dc, &r);
    int first, last;
    ASSERT_GT(Columns(c, RGB(0, 0, 0), &first, &last), 0);
    EXPECT_GE(first, 4);
    EXPECT_GT(last, 50);
    int inCode = 0;
    for (int x = 44; x < 50; ++x)
        for (int y = 0; y < 20; ++y)
            inCode += c.At(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(inCode, 0); // the gap between the columns
    c.Fill(RGB(255, 255, 255));
    LISTCTRL_DrawCodeStr("Texte", 0, c.dc, &r);
    Columns(c, RGB(0, 0, 0), &first, &last);
    EXPECT_GE(first, 50);
}

TEST_F(ListDraw, ColourEntryPaintsItsSwatch) {
    LC1(list, "0000FF@Rouge", 0);
    LC1(list, "Sans couleur", 0);
    Canvas c(200, 20);
    DRAWITEMSTRUCT d = Item(c.dc, 0);
    LC36(&d, 6);
    EXPECT_EQ(c.At(10, 10), RGB(255, 0, 0)); // "0000FF" read as a COLORREF is red
    int first, last;
    EXPECT_GT(Columns(c, RGB(0, 0, 0), &first, &last), 0);
    EXPECT_GE(first, 21); // the name after the swatch
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 1);
    LC36(&d, 6);
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 0);
}

TEST_F(ListDraw, KindsOfEntries) {
    LC1(list, "Plain\t5", 0);                   // 0
    LC1(list, "Lourd\n700\n0", 0);              // 1
    LC34(list, "Coche", 1, 0);                  // 2, checked
    LC1(list, "Mur$Intérieur$M1$255$65280", 0); // 3
    LC1(list, "12$Code", 0);                    // 4
    Canvas c(200, 20);
    // The list's own font: a normal weight, so that bold shows.
    gditest::Selected font(c.dc,
                           CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    int first, last;
    // Kind 0: opaque text from left + 2; the TAB part is cut.
    DRAWITEMSTRUCT d = Item(c.dc, 0);
    LC36(&d, 0);
    int plain = Columns(c, RGB(0, 0, 0), &first, &last);
    EXPECT_GE(first, 2);
    EXPECT_LT(last, 60);
    // Kind 2 is the same text, bolder.
    c.Fill(RGB(255, 255, 255));
    LC36(&d, 2);
    EXPECT_GT(Columns(c, RGB(0, 0, 0), &first, &last), plain);
    // Kind 1 with a weight.
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 1);
    LC36(&d, 1);
    EXPECT_GT(Columns(c, RGB(0, 0, 0), &first, &last), 0);
    // Kind 3: grey background and a check mark near the right when the data is set.
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 2);
    LC36(&d, 3);
    EXPECT_EQ(c.At(100, 1), RGB(192, 192, 192));
    EXPECT_EQ(c.At(200 - 16 - 8 + 6, 2 + 6), RGB(255, 255, 255)); // inside the box
    // Kind 4: label, ":" before the middle - 58, swatch with pen 255 (red) and brush 65280.
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 3);
    LC36(&d, 4);
    EXPECT_EQ(c.At(42 + 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(c.At(42 + 2, 10), RGB(255, 0, 0));
    // Kind 7: code column then text.
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 4);
    LC36(&d, 7);
    Columns(c, RGB(0, 0, 0), &first, &last);
    EXPECT_GE(last, 51);
}

// Kind 3 shows the engine's check box bitmaps, 13 x 13, exactly: "CB", or "CBSEL" on a
// selected entry, placed from the item height; nothing for an entry whose data is 0.
TEST_F(ListDraw, CheckedEntriesShowTheCheckBoxBitmaps) {
    static const char* const kBox[13] = {
        "#############", "#...........#", "#...........#", "#.........#.#", "#........##.#",
        "#.#.....###.#", "#.##...###..#", "#.###.###...#", "#..#####....#", "#...###.....#",
        "#....#......#", "#...........#", "#############"};
    for (const char* name : {"CB", "CBSEL"}) {
        HBITMAP b = HBITMAP(BML1(name));
        ASSERT_NE(b, 0u) << name;
        BITMAP info{};
        ASSERT_NE(GetObject(b, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 13) << name;
        EXPECT_EQ(info.bmHeight, 13) << name;
        DeleteObject(b);
    }
    LC34(list, "", 1, 0); // no text: every pixel beside the box stays grey
    LC34(list, "", 0, 0);
    struct Case {
        int width, height;
        UINT state;
        int x, y; // where the box goes
    } cases[] = {
        {200, 20, 0, 200 - 16 - 8, 2},            // s = 16: x = right - s - s / 2
        {200, 20, ODS_SELECTED, 200 - 16 - 8, 2}, // inverted
        {30, 20, 0, (30 - 16) / 2, 2},            // 2s not less than the width: centred on s
        {200, 17, ODS_SELECTED, 200 - 13 - 6, 2}, // s = 13
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height) +
                     (k.state ? " selected" : ""));
        Canvas c(k.width, k.height);
        DRAWITEMSTRUCT d = Item(c.dc, 0, k.state, k.width, k.height);
        LC36(&d, 3);
        const bool inverted = k.state & ODS_SELECTED;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                const bool black = (kBox[y][x] == '#') != inverted;
                ASSERT_EQ(c.At(k.x + x, k.y + y), black ? RGB(0, 0, 0) : RGB(255, 255, 255))
                    << x << ", " << y;
            }
        EXPECT_EQ(c.At(k.x - 1, k.y + 6), RGB(192, 192, 192));
        EXPECT_EQ(c.At(k.x + 13, k.y + 6), RGB(192, 192, 192));
    }
    // An entry whose data is 0 has no box: the grey stays.
    Canvas c(200, 20);
    DRAWITEMSTRUCT d = Item(c.dc, 1);
    LC36(&d, 3);
    for (int y = 2; y < 15; ++y)
        for (int x = 176; x < 189; ++x)
            ASSERT_EQ(c.At(x, y), RGB(192, 192, 192)) << x << ", " << y;
}

TEST_F(ListDraw, MaterialRows) {
    LIST mats;
    mats.Create(4, sizeof(MATERIAL));
    MATERIAL m;
    m.Init();
    std::strcpy(m.name, "Blanc");
    std::strcpy(m.code, "7");
    CLR0(&m.pen, PS_SOLID, 1, RGB(0, 0, 255), &m.brush, BS_SOLID, RGB(0, 255, 0), 0);
    mats.AddItem(&m);
    for (const char* t : {"Aucune", "Blanc", "Autre"})
        LC1(list, t, 0);
    Canvas c(200, 20);
    DRAWITEMSTRUCT d = Item(c.dc, 1);
    LC23(&d, &mats, 1);
    EXPECT_EQ(c.At(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(c.At(2, 10), RGB(0, 0, 255));
    int first, last;
    Columns(c, RGB(0, 0, 0), &first, &last);
    EXPECT_GE(first, 21);
    EXPECT_GT(last, 21 + 49); // code column, then the name
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 2); // past the materials: the entry's own text
    LC23(&d, &mats, 1);
    EXPECT_EQ(c.Count(RGB(0, 255, 0)), 0);
    EXPECT_GT(Columns(c, RGB(0, 0, 0), &first, &last), 0);
    // A list of other records is not read as materials.
    LIST other;
    other.Create(4, 4);
    int32_t v = 1;
    other.AddItem(&v);
    c.Fill(RGB(255, 255, 255));
    d = Item(c.dc, 1);
    LC23(&d, &other, 1);
    EXPECT_EQ(c.Count(RGB(0, 255, 0)), 0);
    mats.Destroy();
    other.Destroy();
}

} // namespace
