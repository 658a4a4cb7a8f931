// A store, or one entry, drawn into a new 24-bit DIB section over a world rectangle, and the
// store shown in a window.
#include "engine/base/dibsection.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "platform/user/window.h"
#include "engine/model/view/draw_dib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Three different channels, neither black nor the squares' red, so a swapped byte order or an
// unfilled pixel shows up.
constexpr COLORREF kBackground = RGB(10, 20, 30);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The store lives in zeroed calloc memory without a constructor call: Create sets it up, and
// Destroy has to come before free. Tests add squares with Square, draw them into a section and
// read single pixels back with At.
class DrawInDib : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::GdiReset();
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStorePlan);
    }
    void TearDown() override {
        s->Destroy();
        std::free(s);
    }
    // An entry of one red square in world units.
    int Square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        EXPECT_EQ(s->NewEntry(), 1);
        // A new entry goes to the end of the store, so its index is the count less one.
        const int e = s->GetEntryNb() - 1;
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        d.colourClass = d.baseClass = 3;
        // Pen and brush share the colour, so the outline pixels are red as well.
        d.SetPenAndBrush(PS_SOLID, kRed, BS_SOLID, kRed);
        const POINT2D pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        EXPECT_EQ(s->AddEntryPrimitive(e, d, pts, 4), 1);
        return e;
    }
    // Pixel (x, y), y from the top, of a 24-bit section.
    static COLORREF At(const DIBSECTION& ds, int x, int y) {
        const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        // Rows are stored from the bottom up and bmWidthBytes includes their padding. In a section
        // of 100 by 100, pixel (10, 90) lies in stored row 9, at byte 9 * 300 + 30 = 2730. The
        // three bytes are blue, green and red. x and y are not checked against the size.
        const uint8_t* p =
            bits + size_t(ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidthBytes + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }

    SCENE2D* s = nullptr;
};

TEST_F(DrawInDib, ANewTwentyFourBitSectionKeepsTheBackgroundWhereNothingIsDrawn) {
    Square(0, 0, 20, 20);
    const RECT2D world{0, 0, 100, 100};
    // Starts at -1, so the 1 expected below must have been written by the call.
    int drawn = -1;
    HBITMAP b = orvex::DrawEntriesInDIB(s, -1, &drawn, kDrawColour | kDrawLayer0, 20,
                                        MM_ANISOTROPIC, &world, 100, 100, kBackground);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(drawn, 1);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(b, &ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 100);
    EXPECT_EQ(ds.dsBm.bmHeight, 100);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    // World y runs up: the square lies in the bottom left corner.
    EXPECT_EQ(At(ds, 10, 90), kRed);
    int other = 0;
    // One world unit is one pixel here, so the square covers about x 0 to 20 and y 80 to 100 from
    // the top. The limits 25 and 75 leave a few pixels for its edge.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x > 25 || y < 75) other += At(ds, x, y) != kBackground;
    EXPECT_EQ(other, 0) << "untouched pixels are the background";
    EXPECT_EQ(GetObjectType(b), DWORD(OBJ_BITMAP)) << "the caller owns a free bitmap";
    // GDI refuses to delete a bitmap still selected into a device context, so success shows that
    // the drawing let go of it.
    EXPECT_TRUE(DeleteObject(b));
}

TEST_F(DrawInDib, OneEntryAloneAndItsOwnBackground) {
    Square(0, 0, 20, 20);
    Square(60, 60, 100, 100);
    const RECT2D world{0, 0, 100, 100};
    int drawn = -1;
    // The entry's background: black for an entry whose first primitive has no material.
    HBITMAP b = orvex::DrawEntryInDIB(s, 1, &drawn, kDrawColour | kDrawLayer0, 20, MM_ANISOTROPIC,
                                      &world, 100, 100);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(drawn, 1);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(b, &ds));
    // Pixel (80, 20) from the top is world (80, 80), the middle of entry 1.
    EXPECT_EQ(At(ds, 80, 20), kRed);
    EXPECT_EQ(At(ds, 10, 90), RGB(0, 0, 0)) << "entry 0 is not drawn";
    DeleteObject(b);
}

TEST_F(DrawInDib, NoSectionNoDrawing) {
    Square(0, 0, 20, 20);
    const RECT2D world{0, 0, 100, 100};
    int drawn = -1;
    EXPECT_EQ(orvex::DrawEntriesInDIB(s, -1, &drawn, kDrawColour | kDrawLayer0, 20, MM_ANISOTROPIC,
                                      &world, 0, 100, kBackground),
              0u);
    // The count is written on failure too: 0 in place of the -1 it started with.
    EXPECT_EQ(drawn, 0);
    platform::HeapInjectFailures(0, -1);
    // Whether a bitmap comes back under failing allocations is left open. One that does is deleted
    // first, so the count of live objects has to match in both cases.
    const size_t objects = platform::GdiLiveObjects();
    HBITMAP b = orvex::DrawEntriesInDIB(s, -1, &drawn, kDrawColour | kDrawLayer0, 20,
                                        MM_ANISOTROPIC, &world, 400, 400, kBackground);
    platform::HeapClearFailures();
    if (b) DeleteObject(b);
    EXPECT_EQ(platform::GdiLiveObjects(), objects) << "nothing left behind";
}

TEST_F(DrawInDib, AStoreShownInAWindowReleasesItsDcAndFreesItsBitmap) {
    Square(0, 0, 100, 100);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DrawInDibTest";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "DrawInDibTest", "", WS_OVERLAPPED, 0, 0, 60, 40, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    RECT client{};
    ASSERT_TRUE(GetClientRect(w, &client));
    // An empty client area would give a section of no width, and the checks below would say
    // nothing about the drawing.
    ASSERT_GT(client.right, 0);
    // Counted once the window exists, so that objects made along with it are not taken for
    // leftovers of the drawing.
    const size_t objects = platform::GdiLiveObjects();
    EXPECT_EQ(orvex::DrawInWindow(s, w, kDrawColour | kDrawLayer0), 1) << "the DC was released";
    EXPECT_EQ(platform::GdiLiveObjects(), objects) << "the bitmap was freed";
    DestroyWindow(w);
}

} // namespace
