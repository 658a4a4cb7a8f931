// Packed DIBs and DIB sections: layout, pixels, reduction, tiling, filters, drawing and the
// off-screen surfaces; damaged blocks are refused without reading past them.
#include <cmath>
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "tests/engine/base/test_image_support.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

using namespace imgtest;
using gditest::Canvas;

namespace {

// Every DC, bitmap and brush made on the way is released again.
class DibTest : public ImageTest {
  protected:
    size_t gdiBefore = 0;
    void SetUp() override {
        ImageTest::SetUp();
        gdiBefore = platform::GdiLiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(platform::GdiLiveObjects(), gdiBefore);
        ImageTest::TearDown();
    }
};

TEST_F(DibTest, SectionOfTenBySevenHasStride32AndBottomRowFirst) {
    HBITMAP section = DIBSECTION_Create(10, 7);
    ASSERT_NE(section, 0u);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(section, &ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 32);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biHeight, 7);
    // Paint the bottom-left pixel of the picture through a DC, then look at memory.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, section);
    SetPixel(dc, 0, 6, RGB(255, 0, 0));
    SetPixel(dc, 9, 0, RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[2], 255);           // first row in memory: the bottom row
    EXPECT_EQ(bits[6 * 32 + 27], 255); // last row in memory: the top row, blue at x 9
    HGLOBAL dib = DIBSECTION_ToDib(section);
    EXPECT_EQ(DIB_GetPixel(dib, 0, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(DIB_GetPixel(dib, 0, 6, 1), RGB(255, 0, 0));
    EXPECT_EQ(DIB_GetPixel(dib, 9, 0, 1), RGB(0, 0, 255));
    DI1(dib);
    DIBSECTION_Destroy(section);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(DibTest, New24HeaderAndSizes) {
    HGLOBAL dib = DIB_New24(10, 7);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(GlobalSize(dib), 40u + 32 * 7);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biSizeImage, 224u);
    EXPECT_EQ(DIB_GetSize(h), 264u);
    GlobalUnlock(dib);
    DI1(dib);
    EXPECT_EQ(DIB_New24(0, 5), 0u);
    EXPECT_EQ(DIB_New24(5, -1), 0u);
    EXPECT_EQ(DIB_New24(100000, 100000), 0u); // more than a 32-bit process could hold
}

TEST(DibOffset, ColourCountAndImageSizeRule) {
    struct Case {
        WORD bits;
        DWORD clrUsed, expectOffset, expectClr;
    } cases[] = {{1, 0, 48, 2},  {4, 0, 104, 16}, {8, 0, 1064, 256}, {8, 16, 104, 16},
                 {24, 0, 40, 0}, {32, 0, 40, 0},  {24, 3, 52, 3}};
    for (const Case& c : cases) {
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = 5;
        h.biHeight = 3;
        h.biBitCount = c.bits;
        h.biClrUsed = c.clrUsed;
        EXPECT_EQ(DIB_GetBitsOffset(&h), c.expectOffset) << c.bits;
        EXPECT_EQ(h.biClrUsed, c.expectClr) << c.bits;
        EXPECT_EQ(h.biSizeImage, DibStride(5, c.bits) * 3) << c.bits;
    }
}

TEST_F(DibTest, GetPixelOutsideIsMinusOne) {
    HGLOBAL dib = MakeDib(4, 3, [](int x, int y) { return RGB(x * 10, y * 10, 7); });
    EXPECT_EQ(DIB_GetPixel(dib, 4, 0, 0), CLR_INVALID);
    EXPECT_EQ(DIB_GetPixel(dib, 0, 3, 0), CLR_INVALID);
    EXPECT_EQ(DIB_GetPixel(dib, -1, 0, 0), CLR_INVALID);
    EXPECT_EQ(DIB_GetPixel(dib, 3, 2, 1), RGB(30, 20, 7));
    EXPECT_EQ(DIB_GetPixel(dib, 3, 0, 0), RGB(30, 20, 7)); // bottom row from the bottom
    EXPECT_EQ(DIB_GetPixel(0, 0, 0, 0), CLR_INVALID);
    DI1(dib);
}

// Blocks whose header promises more than they hold, or that are not DIBs at all.
TEST_F(DibTest, DamagedBlocksAreRefused) {
    struct Case {
        const char* what;
        int width, height, bits;
        DWORD size, clrUsed, compression;
    } cases[] = {
        {"wider than the block", 5000, 5000, 24, 40 + 64, 0, 0},
        {"negative width", -4, 4, 24, 400, 0, 0},
        {"top-down", 4, -4, 24, 400, 0, 0},
        {"bit count 7", 4, 4, 7, 400, 0, 0},
        {"colour count 100000", 4, 4, 8, 400, 100000, 0},
        {"compressed", 4, 4, 24, 400, 0, 1},
        {"smaller than a header", 4, 4, 24, 20, 0, 0},
    };
    for (const Case& c : cases) {
        HGLOBAL dib = GlobalAlloc(GHND, std::max<DWORD>(c.size, 40));
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        h->biSize = 40;
        h->biWidth = c.width;
        h->biHeight = c.height;
        h->biPlanes = 1;
        h->biBitCount = WORD(c.bits);
        h->biClrUsed = c.clrUsed;
        h->biCompression = c.compression;
        GlobalUnlock(dib);
        if (c.size < 40) GlobalReAlloc(dib, c.size, 0);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DIB_GetPixel(dib, 0, 0, 0), CLR_INVALID);
        EXPECT_EQ(DI52(dib, 2), 0u);
        EXPECT_EQ(DIB_MakeTiled(dib, 0, 0, 2, 2), 0u);
        EXPECT_EQ(DS1(dib, 0, 0), dib);
        EXPECT_EQ(DS3(dib), 0);
        EXPECT_EQ(DI3(dib, Path("x.bmp").c_str()), orvex::kImageErrMemory);
        int w = -1, h2 = -1;
        DIB_GetDim(dib, &w, &h2);
        EXPECT_EQ(w, 0);
        DI1(dib);
    }
    EXPECT_EQ(DIB_GetPixel(12345, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(DI52(12345, 2), 0u);
}

TEST_F(DibTest, ReductionByBlockAveraging) {
    // 10 x 7 by 3 gives 3 x 2; the right column and top row of the source are left out.
    HGLOBAL src = MakeDib(10, 7, [](int x, int y) {
        if (x == 9 || y == 0) return RGB(255, 255, 255);
        return RGB(x * 20, (6 - y) * 30, 9);
    });
    HGLOBAL out = DI52(src, 3);
    ASSERT_NE(out, 0u);
    int w = 0, h = 0;
    DIB_GetDim(out, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Bottom-left block: source columns 0-2, rows (from the bottom) 0-2.
    EXPECT_EQ(DIB_GetPixel(out, 0, 0, 0), RGB(20, 30, 9));
    // Top-right block: columns 6-8, rows 3-5 from the bottom.
    EXPECT_EQ(DIB_GetPixel(out, 2, 1, 0), RGB(140, 120, 9));
    DI1(out);
    DI1(src);

    // Factors beyond 16 overflowed 16-bit sums: white must stay white.
    HGLOBAL white = SolidDib(40, 40, RGB(255, 255, 255));
    HGLOBAL big = DI52(white, 20);
    ASSERT_NE(big, 0u);
    EXPECT_EQ(DIB_GetPixel(big, 1, 1, 0), RGB(255, 255, 255));
    DI1(big);
    EXPECT_EQ(DI52(white, 0), 0u);
    EXPECT_EQ(DI52(white, -3), 0u);
    EXPECT_EQ(DI52(white, 41), 0u); // nothing would be left
    HGLOBAL same = DI52(white, 1);
    EXPECT_EQ(DIB_GetPixel(same, 39, 39, 0), RGB(255, 255, 255));
    DI1(same);
    DI1(white);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(DibTest, TilingWrapsBothWaysAlsoBelowZero) {
    HGLOBAL src = MakeDib(3, 2, [](int x, int y) { return RGB(x, y, 0); });
    // Rows of the tile count as the DIB stores them (from the bottom).
    HGLOBAL tile = DIB_MakeTiled(src, -1, 5, 7, 4);
    ASSERT_NE(tile, 0u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 7; ++j) {
            int sx = ((j - 1) % 3 + 3) % 3, sy = (5 + i) % 2;
            EXPECT_EQ(DIB_GetPixel(tile, j, i, 0), DIB_GetPixel(src, sx, sy, 0)) << j << "," << i;
        }
    DI1(tile);
    DI1(src);
}

TEST_F(DibTest, GreyFilter) {
    HGLOBAL dib = MakeDib(4, 1, [](int x, int) {
        switch (x) {
        case 0:
            return RGB(0, 0, 0);
        case 1:
            return RGB(0, 0, 1); // blue 1: mean 0
        case 2:
            return RGB(30, 60, 90);
        default:
            return RGB(200, 100, 0);
        }
    });
    EXPECT_EQ(DS1(dib, 0, 0), dib);
    EXPECT_EQ(Px(dib, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(dib, 1, 0), RGB(0, 0, 1));
    EXPECT_EQ(Px(dib, 2, 0), RGB(60, 60, 60));
    EXPECT_EQ(Px(dib, 3, 0), RGB(100, 100, 100));
    DS1(dib, 77, 0x8000 | 0x2000);
    EXPECT_EQ(Px(dib, 3, 0), RGB(77, 100, 77));
    EXPECT_EQ(Px(dib, 0, 0), RGB(0, 0, 0));
    DI1(dib);
}

TEST_F(DibTest, DesaturateAndLighten) {
    HGLOBAL dib = MakeDib(3, 1, [](int x, int) {
        return x == 0 ? RGB(0, 0, 0) : x == 1 ? RGB(10, 20, 0) : RGB(30, 60, 90);
    });
    DS2(dib, 0x100, 0x200); // only the low bytes count: both 0
    EXPECT_EQ(Px(dib, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(dib, 1, 0), RGB(10, 20, 1)); // blue 0 of a non-black pixel becomes 1
    EXPECT_EQ(Px(dib, 2, 0), RGB(30, 60, 90));
    DS2(dib, 50, 0);
    // m = 60: 30 + 50 * 30 / 100 = 45; 60; 90 + 50 * (-30) / 100 = 75.
    EXPECT_EQ(Px(dib, 2, 0), RGB(45, 60, 75));
    DS2(dib, 0, 10);
    EXPECT_EQ(Px(dib, 2, 0), RGB(45 + 21, 60 + 19, 75 + 18));
    DI1(dib);
}

TEST_F(DibTest, BrightnessContrastTint) {
    HGLOBAL dib = MakeDib(2, 1, [](int x, int) { return x ? RGB(100, 50, 200) : RGB(0, 0, 0); });
    DS21(dib, 0, 1.0f, 0.0f, nullptr);
    EXPECT_EQ(Px(dib, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(dib, 1, 0), RGB(100, 50, 200));
    DS21(dib, 256 + 50, 1.0f, 0.0f, nullptr); // brightness taken as a signed byte: 50
    EXPECT_EQ(Px(dib, 1, 0), RGB(150, 75, 255));
    DS21(dib, -100, 2.0f, 0.0f, nullptr); // f = 0: everything black
    EXPECT_EQ(Px(dib, 1, 0), RGB(0, 0, 0));
    // Black pixels are filtered too: the offset lifts them.
    DS21(dib, 0, 1.0f, 0.2f, nullptr);
    EXPECT_EQ(Px(dib, 0, 0), RGB(51, 51, 51));
    COLORREF tint = RGB(255, 0, 128);
    DS21(dib, 0, 1.0f, 0.0f, &tint); // level = 153 / 765 = 0.2
    EXPECT_EQ(Px(dib, 0, 0), RGB(51, 0, 26));
    // A damaged material's NaN contrast or offset gives black, not an undefined byte.
    DS21(dib, 0, std::nanf(""), 0.0f, nullptr);
    EXPECT_EQ(Px(dib, 0, 0), RGB(0, 0, 0));
    DS21(dib, 0, 1.0f, std::nanf(""), &tint);
    EXPECT_EQ(Px(dib, 1, 0), RGB(0, 0, 0));
    DI1(dib);
}

TEST_F(DibTest, MeanLevelOfTheFirstQuarterStored) {
    // 3 x 3: the first two stored rows (the bottom ones) and the first two columns count.
    HGLOBAL dib = MakeDib(
        3, 3, [](int x, int y) { return (x < 2 && y > 0) ? RGB(10, 20, 31) : RGB(255, 255, 255); });
    EXPECT_EQ(DS3(dib), 20); // 61 / 3 = 20.33
    DI1(dib);
}

TEST_F(DibTest, AutomaticLevelOfAFile) {
    EXPECT_EQ(DBFAI1(Path("missing.bmp").c_str(), 1.0f, 0), -1.0);
    HGLOBAL dib = SolidDib(4, 4, RGB(51, 51, 51));
    ASSERT_EQ(DI3(dib, Path("grey.bmp").c_str()), 0);
    DI1(dib);
    EXPECT_DOUBLE_EQ(DBFAI1(Path("grey.bmp").c_str(), 1.0f, 0), 0.5 - 51.0 / 255);
    EXPECT_DOUBLE_EQ(DBFAI1(Path("grey.bmp").c_str(), 2.0f, 1), 1.0 - 102.0 / 255);
}

TEST_F(DibTest, DrawingAtOwnSizeAndStretched) {
    Canvas canvas(20, 20, gditest::kWhite);
    HGLOBAL dib = MakeDib(
        4, 2, [](int x, int y) { return y == 0 && x == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    RECT at{5, 6, 9, 8};
    DI4(canvas.dc, &at, dib, nullptr);
    EXPECT_EQ(canvas.At(5, 6), RGB(255, 0, 0)); // the image's top-left at the target's
    EXPECT_EQ(canvas.At(8, 7), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(9, 7), gditest::kWhite);
    // Part of the image: source rectangle (1, 1)-(3, 2) is the bottom row's middle.
    RECT part{1, 1, 3, 2};
    RECT to{0, 0, 2, 1};
    DI4(canvas.dc, &to, dib, &part);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
    // Twice the size goes through stretching.
    RECT big{10, 10, 18, 14};
    DI4(canvas.dc, &big, dib, nullptr);
    EXPECT_EQ(canvas.At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(11, 11), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(12, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetStretchBltMode(canvas.dc), COLORONCOLOR);
    DI1(dib);
}

TEST_F(DibTest, OtherMappingModesStretch) {
    Canvas canvas(20, 20, gditest::kWhite);
    HGLOBAL dib = SolidDib(3, 2, RGB(0, 0, 255));
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 1, 1, nullptr);
    SetViewportExtEx(canvas.dc, 2, 2, nullptr);
    RECT at{1, 1, 4, 3}; // the image's own size in logical units: 6 x 4 device pixels
    DI4(canvas.dc, &at, dib, nullptr);
    EXPECT_EQ(canvas.Count(RGB(0, 0, 255)), 24);
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(7, 5), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(8, 6), gditest::kWhite);
    EXPECT_EQ(GetStretchBltMode(canvas.dc), COLORONCOLOR);
    DI1(dib);
}

TEST_F(DibTest, OneBitImageDrawnAtOwnSizeAndStretched) {
    // A 1-bit packed DIB 8 x 2: top row all set (white), bottom row clear (black).
    HGLOBAL dib = GlobalAlloc(GHND, 40 + 8 + 8);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    *h = BITMAPINFOHEADER{40, 8, 2, 1, 1, 0, 0, 0, 0, 0, 0};
    auto* p = reinterpret_cast<uint8_t*>(h + 1);
    const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(p, table, 8);
    p[8] = 0x00;  // bottom row
    p[12] = 0xFF; // top row
    GlobalUnlock(dib);
    Canvas canvas(16, 8, RGB(0, 255, 0));
    DI4(canvas.dc, nullptr, dib, nullptr);
    EXPECT_EQ(canvas.At(0, 0), gditest::kWhite);
    EXPECT_EQ(canvas.At(7, 1), gditest::kBlack);
    RECT big{0, 2, 16, 6};
    DI4(canvas.dc, &big, dib, nullptr);
    EXPECT_EQ(canvas.At(15, 3), gditest::kWhite);
    EXPECT_EQ(canvas.At(15, 4), gditest::kBlack);
    DI1(dib);
}

TEST_F(DibTest, MaskedDrawingKeepsTheBackgroundUnderBlack) {
    Canvas canvas(4, 2, RGB(0, 255, 0));
    HGLOBAL dib = MakeDib(4, 2, [](int x, int) { return x < 2 ? RGB(0, 0, 0) : RGB(255, 0, 0); });
    RECT all{0, 0, 4, 2};
    DMP1(canvas.dc, &all, dib, 0);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(3, 1), RGB(255, 0, 0));
    // Checker: odd x + y replaces; even x + y is ORed with the background.
    canvas.Fill(RGB(0, 255, 0));
    DMP1(canvas.dc, &all, dib, 1);
    EXPECT_EQ(canvas.At(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(2, 0), RGB(255, 255, 0));
    EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 0));
    DI1(dib);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(DibTest, SurfacesAndBitmapsRoundTrip) {
    HDC mem = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    ASSERT_EQ(DD1(0, 6, 4, &mem, &bitmap, &old, RGB(10, 20, 30)), 1);
    EXPECT_EQ(GetPixel(mem, 5, 3), RGB(10, 20, 30));
    SetPixel(mem, 0, 0, RGB(255, 0, 0));
    HBITMAP copy = DD4(mem, 0, 0, 3, 2);
    ASSERT_NE(copy, 0u);
    DD2(mem, old);
    HGLOBAL dib = DI5(bitmap);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(Px(dib, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Px(dib, 5, 3), RGB(10, 20, 30));
    DI1(dib);
    Canvas canvas(8, 8, gditest::kWhite);
    DD5(canvas.dc, copy, 4, 4, 3, 2);
    EXPECT_EQ(canvas.At(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(6, 5), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(7, 5), gditest::kWhite);
    // DD3 draws the bitmap reduced and deletes it.
    RECT target{0, 0, 3, 2};
    DD3(canvas.dc, &target, bitmap, 2);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(canvas.At(2, 1), RGB(10, 20, 30));
    DeleteObject(copy);
    EXPECT_EQ(DI5(0), 0u);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(DibTest, ResizeAndReframe) {
    HGLOBAL dib = MakeDib(2, 2, [](int x, int y) { return RGB(x * 100 + 50, y * 100 + 50, 1); });
    HGLOBAL same = DSD1(dib, 2, 2, 0);
    EXPECT_EQ(same, dib);
    HGLOBAL framed = DSD1(dib, 3, 3, 0); // the source is consumed
    int w = 0, h = 0;
    DIB_GetDim(framed, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(Px(framed, 1, 1), RGB(150, 150, 1));
    EXPECT_EQ(Px(framed, 2, 2), RGB(0, 0, 0));
    HGLOBAL stretched = DSD1(framed, 6, 6, 1);
    EXPECT_EQ(Px(stretched, 0, 0), RGB(50, 50, 1));
    EXPECT_EQ(Px(stretched, 5, 5), RGB(0, 0, 0));
    DI1(stretched);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(DibTest, SeamlessTiles) {
    auto rule = [](int x, int y) { return RGB(x * 40 + 1, y * 40 + 1, 9); };
    HGLOBAL dib = MakeDib(3, 2, rule);
    EXPECT_EQ(DST1(dib, 4), dib);
    EXPECT_EQ(DST1(dib, 0), dib);

    // Mode 1: a 6 x 4 mirror tile.
    HGLOBAL t1 = DST1(dib, 1);
    int w = 0, h = 0;
    DIB_GetDim(t1, &w, &h);
    ASSERT_EQ(w, 6);
    ASSERT_EQ(h, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            int sx = x < 3 ? x : 5 - x, sy = y < 2 ? y : 3 - y;
            EXPECT_EQ(Px(t1, x, y), rule(sx, sy)) << x << "," << y;
        }
    DI1(t1);

    // Mode 2: 6 x 2; the right half is the left half dropped by one row (H div 2).
    HGLOBAL t2 = DST1(MakeDib(3, 2, rule), 2);
    DIB_GetDim(t2, &w, &h);
    ASSERT_EQ(w, 6);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(Px(t2, x, y), rule(x, y));
            EXPECT_EQ(Px(t2, x + 3, (y + 1) % 2), rule(x, y));
        }
    DI1(t2);

    // Mode 3: 4 x 4 from 4 x 2; the lower half is the image, the upper the image shifted by
    // half the width.
    HGLOBAL t3 = DST1(MakeDib(4, 2, rule), 3);
    DIB_GetDim(t3, &w, &h);
    ASSERT_EQ(h, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Px(t3, x, y + 2), rule(x, y));
            EXPECT_EQ(Px(t3, x, y), rule((x + 2) % 4, y));
        }
    DI1(t3);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(DibTest, SectionMaskAnd32To24) {
    HBITMAP section = DIBSECTION_Create(10, 2);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(section, &ds));
    auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    bits[3 * 9] = 5;  // bottom row, x 9 not black
    bits[32 + 0] = 5; // top row... stride 32, x 0
    for (int invert = 0; invert < 2; ++invert) {
        HBITMAP mask = DIBSECTION_CreateMask(section, invert);
        DIBSECTION m{};
        ASSERT_EQ(GetObject(mask, sizeof m, &m), int(sizeof m));
        EXPECT_EQ(m.dsBmih.biBitCount, 1);
        auto* mb = static_cast<uint8_t*>(m.dsBm.bmBits);
        uint8_t row0[2] = {0x00, 0x40}, row1[2] = {0x80, 0x00};
        if (invert)
            for (int i = 0; i < 2; ++i) {
                row0[i] = uint8_t(~row0[i] & (i ? 0xC0 : 0xFF));
                row1[i] = uint8_t(~row1[i] & (i ? 0xC0 : 0xFF));
            }
        EXPECT_EQ(mb[0], row0[0]);
        EXPECT_EQ(mb[1] & 0xC0, row0[1]);
        EXPECT_EQ(mb[4], row1[0]);
        EXPECT_EQ(mb[5] & 0xC0, row1[1]);
        DeleteObject(mask);
    }
    EXPECT_EQ(DIBSECTION_To24(section), 0u); // already 24-bit
    DIBSECTION_Destroy(section);

    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{40, 2, 1, 1, 32, 0, 0, 0, 0, 0, 0};
    void* p = nullptr;
    HBITMAP s32 = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &p, 0, 0);
    const uint8_t px[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    std::memcpy(p, px, 8);
    HBITMAP s24 = DIBSECTION_To24(s32);
    ASSERT_TRUE(orvex::DibSectionInfo(s24, &ds));
    EXPECT_EQ(0, std::memcmp(ds.dsBm.bmBits, "\x01\x02\x03\x04\x05\x06", 6));
    DeleteObject(s24);
    DeleteObject(s32);
}

// A two-colour mask is saved by the BMP writer as a 1-bit file with its black, white table;
// the formats that hold no such image refuse it and write nothing.
TEST_F(DibTest, SectionMaskSavesAsOneBitBmpOnly) {
    HBITMAP section = DIBSECTION_Create(10, 2);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(section, &ds));
    static_cast<uint8_t*>(ds.dsBm.bmBits)[0] = 9; // bottom row, x 0 not black
    HBITMAP mask = DIBSECTION_CreateMask(section, 1);
    ASSERT_NE(mask, HBITMAP(0));
    ASSERT_EQ(DIBSECTION_SaveInBmpFile(mask, 0, 0xFFFFFF, -1, Path("m.BMP").c_str(), 1), 0);
    const std::vector<uint8_t> b = ReadBytes("m.BMP");
    ASSERT_EQ(b.size(), 54u + 8u + 2u * 4u);
    EXPECT_EQ(b[28], 1);
    const std::vector<uint8_t> table(b.begin() + 54, b.begin() + 62);
    EXPECT_EQ(table, (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
    EXPECT_EQ(b[62], 0x7F) << "the bottom row: all black but x 0";
    EXPECT_EQ(b[63] & 0xC0, 0xC0);
    for (const char* name : {"m.tga", "m.jpg"}) {
        EXPECT_EQ(DIBSECTION_SaveInBmpFile(mask, 0, 0xFFFFFF, -1, Path(name).c_str(), 1),
                  orvex::kImageErrFormat)
            << name;
        EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
    EXPECT_TRUE(Leftovers({"m.BMP"}).empty());
    DeleteObject(mask);
    DIBSECTION_Destroy(section);
}

TEST_F(DibTest, SectionUnderSampleAndPaint) {
    EXPECT_EQ(DIBSECTION_UnderSample(0, 2), 0u);
    HBITMAP section = DIBSECTION_Create(4, 4);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, section);
    RECT all{0, 0, 4, 4};
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    HBITMAP small = DIBSECTION_UnderSample(section, 2);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(small, &ds));
    EXPECT_EQ(ds.dsBmih.biWidth, 2);
    EXPECT_EQ(static_cast<uint8_t*>(ds.dsBm.bmBits)[2], 200);
    EXPECT_EQ(DIBSECTION_UnderSample(section, 0), 0u);
    Canvas canvas(6, 6, gditest::kWhite);
    RECT at{1, 1, 3, 3};
    DIBSECTION_Paint(small, canvas.dc, &at, nullptr);
    EXPECT_EQ(canvas.At(1, 1), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(3, 3), gditest::kWhite);
    DIBSECTION_Destroy(small);
    DIBSECTION_Destroy(section);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

} // namespace

namespace {

// The window's rectangle of the (virtual) screen is copied: a pixel painted on the screen
// shows up at its place inside the window.
TEST_F(DibTest, WindowAreaOfTheScreen) {
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 30, 20, 0, 0, 0,
                             nullptr);
    ASSERT_NE(w, 0u);
    HDC screen = GetDC(0);
    SetPixel(screen, 12, 13, RGB(255, 0, 0));
    ReleaseDC(0, screen);

    HBITMAP section = DIBSECTION_FromWindow(w);
    ASSERT_NE(section, 0u);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(section, &ds));
    EXPECT_EQ(ds.dsBmih.biWidth, 30);
    EXPECT_EQ(ds.dsBmih.biHeight, 20);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 0, 0));
    SelectObject(dc, old);

    HBITMAP copy = DD41(w);
    ASSERT_NE(copy, 0u);
    BITMAP bm{};
    ASSERT_NE(GetObjectA(copy, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    old = SelectObject(dc, copy);
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(copy);
    DIBSECTION_Destroy(section);
    DestroyWindow(w);

    // A window that no longer exists gives nothing.
    EXPECT_EQ(DIBSECTION_FromWindow(w), 0u);
    EXPECT_EQ(DD41(w), 0u);
    EXPECT_EQ(DD41(0), 0u);
}

} // namespace
