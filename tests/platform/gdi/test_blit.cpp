#include "gdi_fixture.h"
#include "platform/user/window_dc.h"

#include <vector>

using namespace gditest;

namespace {

TEST(Blit, EachRasterOperationOnOnePixel) {
    const uint32_t S = 0x00C3A50F, D = 0x0055AA33, P = 0x000FF0CC; // COLORREF values
    struct Case {
        const char* name;
        DWORD rop;
        uint32_t expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCAND", SRCAND, S & D},
        {"SRCPAINT", SRCPAINT, S | D},
        {"SRCINVERT", SRCINVERT, S ^ D},
        {"SRCERASE", SRCERASE, S & ~D},
        {"NOTSRCCOPY", NOTSRCCOPY, ~S},
        {"NOTSRCERASE", NOTSRCERASE, ~(S | D)},
        {"MERGECOPY", MERGECOPY, P & S},
        {"MERGEPAINT", MERGEPAINT, ~S | D},
        {"PATCOPY", PATCOPY, P},
        {"PATPAINT", PATPAINT, P | ~S | D},
        {"PATINVERT", PATINVERT, P ^ D},
        {"DSTINVERT", DSTINVERT, ~D},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
        {"DPSoa", 0x00A803A9, D & (P | S)},
    };
    Canvas src(2, 2, S), dst(2, 2);
    Selected brush(dst.dc, CreateSolidBrush(P));
    for (const Case& c : cases) {
        dst.Fill(D);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.At(1, 1), c.expected & 0xFFFFFF) << c.name;
    }
    // Operations without a source need no source DC.
    dst.Fill(D);
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 1, 1, PATINVERT));
    EXPECT_EQ(dst.At(0, 0), (P ^ D) & 0xFFFFFF);
    EXPECT_EQ(dst.At(1, 0), D);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, 0, 0, 0, BLACKNESS));
    EXPECT_EQ(dst.Count(kBlack), 4);
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 2, 2, SRCCOPY));
}

TEST(Blit, CopiesAndClipsRectangles) {
    Canvas src(8, 8), dst(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.Set(x, y, RGB(x * 10, y * 10, 7));
    EXPECT_TRUE(BitBlt(dst.dc, 1, 2, 3, 2, src.dc, 4, 5, SRCCOPY));
    EXPECT_EQ(dst.At(1, 2), RGB(40, 50, 7));
    EXPECT_EQ(dst.At(3, 3), RGB(60, 60, 7));
    EXPECT_EQ(dst.At(4, 2), kWhite);
    EXPECT_EQ(dst.At(1, 4), kWhite);
    // Source outside its bitmap leaves the destination alone.
    dst.Fill(kWhite);
    BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 6, 0, SRCCOPY);
    EXPECT_EQ(dst.At(1, 0), RGB(70, 0, 7));
    EXPECT_EQ(dst.At(2, 0), kWhite);
    // A move within one bitmap reads the original pixels.
    BitBlt(src.dc, 1, 0, 7, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(src.At(1, 0), RGB(0, 0, 7));
    EXPECT_EQ(src.At(7, 0), RGB(60, 0, 7));
    // The destination clip holds.
    dst.Fill(kWhite);
    IntersectClipRect(dst.dc, 0, 0, 2, 8);
    BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(1, 5), RGB(10, 50, 7));
    EXPECT_EQ(dst.At(2, 5), kWhite);
}

TEST(Blit, StretchMagnifiesMirrorsAndShrinks) {
    Canvas src(2, 2), dst(8, 8);
    src.Set(0, 0, kRed);
    src.Set(1, 0, kGreen);
    src.Set(0, 1, kBlue);
    src.Set(1, 1, kBlack);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(2, 0), kGreen);
    EXPECT_EQ(dst.At(3, 3), kBlack);
    EXPECT_EQ(dst.At(0, 2), kBlue);
    EXPECT_EQ(dst.At(4, 0), kWhite);
    // A negative width mirrors left to right.
    dst.Fill(kWhite);
    StretchBlt(dst.dc, 4, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kGreen);
    EXPECT_EQ(dst.At(3, 0), kRed);
    EXPECT_EQ(dst.At(0, 3), kBlack);
    // A negative height at the same size flips top to bottom.
    dst.Fill(kWhite);
    StretchBlt(dst.dc, 0, 2, 2, -2, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kBlue);
    EXPECT_EQ(dst.At(1, 0), kBlack);
    EXPECT_EQ(dst.At(0, 1), kRed);
    // 32-bit pixels into a 24-bit surface.
    Canvas deep(2, 2, kWhite, 32);
    deep.Fill(kWhite);
    SetPixel(deep.dc, 1, 1, RGB(7, 8, 9));
    BitBlt(dst.dc, 0, 0, 2, 2, deep.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(1, 1), RGB(7, 8, 9));
    EXPECT_EQ(dst.At(0, 0), kWhite);
    // Shrinking: HALFTONE averages, BLACKONWHITE keeps the AND, WHITEONBLACK the OR.
    Canvas big(4, 2);
    big.Set(0, 0, RGB(200, 0, 0));
    big.Set(1, 0, RGB(0, 100, 0));
    struct Case {
        int mode;
        COLORREF expected;
    } cases[] = {{HALFTONE, RGB(100, 50, 0)},
                 {BLACKONWHITE, RGB(0, 0, 0)},
                 {WHITEONBLACK, RGB(200, 100, 0)}};
    for (const Case& c : cases) {
        SetStretchBltMode(dst.dc, c.mode);
        StretchBlt(dst.dc, 0, 0, 1, 1, big.dc, 0, 0, 2, 1, SRCCOPY);
        EXPECT_EQ(dst.At(0, 0), c.expected) << c.mode;
    }
}

TEST(Blit, MonochromeConversions) {
    // Monochrome DDB to colour: 0 bits take the text colour, 1 bits the background colour.
    const uint8_t rows[] = {0x40, 0}; // pixels 0, 1
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, rows);
    HDC monoDc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas dst(2, 1);
    SetTextColor(dst.dc, kRed);
    SetBkColor(dst.dc, kBlue);
    BitBlt(dst.dc, 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 0), kBlue);
    // Colour to monochrome: the source's background colour becomes white, the rest black.
    Canvas src(2, 1);
    src.Set(0, 0, kGreen);
    src.Set(1, 0, kRed);
    SetBkColor(src.dc, kGreen);
    BitBlt(monoDc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(Blit, MaskedDrawingWithAndThenPaint) {
    // The engine's masked drawing: mask by SRCAND, then the image by SRCPAINT.
    Canvas bg(3, 1, RGB(90, 90, 90)), mask(3, 1), image(3, 1, kBlack);
    mask.Set(1, 0, kBlack);
    image.Set(1, 0, kRed);
    BitBlt(bg.dc, 0, 0, 3, 1, mask.dc, 0, 0, SRCAND);
    BitBlt(bg.dc, 0, 0, 3, 1, image.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(bg.At(0, 0), RGB(90, 90, 90));
    EXPECT_EQ(bg.At(1, 0), kRed);
    EXPECT_EQ(bg.At(2, 0), RGB(90, 90, 90));
}

// A 4 x 4 bottom-up 24-bit DIB whose pixel (x, row from the bottom) is RGB(x, row, 99).
struct PackedDib {
    BITMAPINFO info{};
    std::vector<uint8_t> bits;
    PackedDib(int w = 4, int h = 4) {
        info.bmiHeader = {40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        int stride = int(DibStride(w, 24));
        bits.assign(size_t(stride) * size_t(h), 0);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &bits[size_t(r) * stride + size_t(x) * 3];
                p[0] = 99;
                p[1] = uint8_t(r);
                p[2] = uint8_t(x);
            }
    }
};

TEST(DibTransfer, StretchDIBitsSourceStartsAtTheLowerLeft) {
    PackedDib dib;
    Canvas dst(4, 4);
    // Source rectangle (1, 0) 2 x 2 from the lower-left: columns 1-2 of the two bottom rows.
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 2, 2, 1, 0, 2, 2, dib.bits.data(), &dib.info,
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(dst.At(0, 0), RGB(1, 1, 99)); // upper-left of the rectangle: row 1 from the bottom
    EXPECT_EQ(dst.At(1, 1), RGB(2, 0, 99));
    EXPECT_EQ(dst.At(2, 0), kWhite);
    // The whole image, doubled.
    Canvas big(8, 8);
    SetStretchBltMode(big.dc, COLORONCOLOR);
    StretchDIBits(big.dc, 0, 0, 8, 8, 0, 0, 4, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(big.At(0, 0), RGB(0, 3, 99));
    EXPECT_EQ(big.At(7, 7), RGB(3, 0, 99));
    EXPECT_EQ(big.At(3, 6), RGB(1, 0, 99));
    BITMAPINFO bad = dib.info;
    bad.bmiHeader.biBitCount = 3;
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits.data(), &bad, DIB_RGB_COLORS,
                            SRCCOPY),
              0);
    EXPECT_EQ(
        StretchDIBits(dst.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &dib.info, DIB_RGB_COLORS, SRCCOPY),
        0);
}

TEST(DibTransfer, SetDIBitsToDeviceWithABandOfLines) {
    PackedDib dib;
    Canvas dst(4, 4);
    // The whole image at (0, 0): the top row of the device gets the image's top row.
    EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 4, 4, 0, 0, 0, 4, dib.bits.data(), &dib.info,
                                DIB_RGB_COLORS),
              4);
    EXPECT_EQ(dst.At(0, 0), RGB(0, 3, 99));
    EXPECT_EQ(dst.At(3, 3), RGB(3, 0, 99));
    // Only rows 2 and 3 (from the bottom) given: they fill the upper half.
    dst.Fill(kWhite);
    int stride = int(DibStride(4, 24));
    EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits.data() + 2 * stride,
                                &dib.info, DIB_RGB_COLORS),
              2);
    EXPECT_EQ(dst.At(1, 0), RGB(1, 3, 99));
    EXPECT_EQ(dst.At(1, 1), RGB(1, 2, 99));
    EXPECT_EQ(dst.At(1, 2), kWhite);
    // The engine's call: source row = image height - source bottom.
    dst.Fill(kWhite);
    RECT srcRect{1, 0, 3, 2}; // top-down rectangle of the image
    SetDIBitsToDevice(dst.dc, 0, 0, 2, 2, srcRect.left, 4 - srcRect.bottom, 0, 4, dib.bits.data(),
                      &dib.info, DIB_RGB_COLORS);
    EXPECT_EQ(dst.At(0, 0), RGB(1, 3, 99));
    EXPECT_EQ(dst.At(1, 1), RGB(2, 2, 99));
}

TEST(DibTransfer, GetDIBitsCompletesHeadersAndCopiesRows) {
    Canvas c(5, 3);
    c.Set(0, 0, RGB(1, 2, 3)); // top-left
    c.Set(4, 2, RGB(4, 5, 6)); // bottom-right
    HDC screen = GetDC(0);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } bi{};
    bi.h = {40, 5, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    auto* info = reinterpret_cast<BITMAPINFO*>(&bi);
    EXPECT_NE(GetDIBits(screen, c.bitmap, 0, 3, nullptr, info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.h.biSizeImage, 16u * 3u);
    std::vector<uint8_t> rows(bi.h.biSizeImage);
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 3, rows.data(), info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(rows[12], 6); // bottom row first: pixel 4 is blue 6, green 5, red 4
    EXPECT_EQ(rows[14], 4);
    EXPECT_EQ(rows[2 * 16 + 2], 1);
    // A bit count of 0 reports the bitmap's own format.
    bi.h = {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_NE(GetDIBits(screen, c.bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.h.biBitCount, 24);
    EXPECT_EQ(bi.h.biWidth, 5);
    EXPECT_EQ(bi.h.biHeight, 3);
    // 1-bit output: nearest of black and white.
    bi.h = {40, 5, 3, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    c.Fill(kBlack);
    c.Set(0, 2, kWhite);
    std::vector<uint8_t> mono(4 * 3, 0xAA);
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 3, mono.data(), info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(mono[0], 0x80);
    EXPECT_EQ(mono[4], 0x00);
    EXPECT_EQ(bi.colors[1].rgbRed, 255);
    // Bad requests.
    EXPECT_EQ(GetDIBits(screen, 0xBADu, 0, 3, rows.data(), info, DIB_RGB_COLORS), 0);
    bi.h.biBitCount = 8;
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 3, rows.data(), info, DIB_RGB_COLORS), 0);
    ReleaseDC(0, screen);
}

TEST(DibTransfer, SetDIBitsWritesRowsFromTheBottom) {
    PackedDib dib;
    HDC screen = GetDC(0);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
    EXPECT_EQ(SetDIBits(screen, bm, 0, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS), 4);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 3, 99));
    EXPECT_EQ(GetPixel(mem, 2, 3), RGB(2, 0, 99));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    ReleaseDC(0, screen);
}

TEST(DibTransfer, CreateDIBitmapFromRows) {
    PackedDib dib;
    HDC screen = GetDC(0);
    HBITMAP bm = CreateDIBitmap(screen, &dib.info.bmiHeader, CBM_INIT, dib.bits.data(), &dib.info,
                                DIB_RGB_COLORS);
    ASSERT_NE(bm, 0u);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 3, 0), RGB(3, 3, 99));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    // Without CBM_INIT only the size counts; a bad DIB fails and leaves nothing behind.
    size_t before = platform::GdiLiveObjects();
    BITMAPINFO bad = dib.info;
    bad.bmiHeader.biCompression = 1;
    EXPECT_EQ(
        CreateDIBitmap(screen, &bad.bmiHeader, CBM_INIT, dib.bits.data(), &bad, DIB_RGB_COLORS),
        0u);
    EXPECT_EQ(platform::GdiLiveObjects(), before);
    ReleaseDC(0, screen);
}

TEST(DibTransfer, ScreenRoundTrip) {
    // The engine copies a window's area of the screen into a DIB section.
    HDC screen = GetDC(0);
    SetPixel(screen, 100, 50, kRed);
    Canvas c(10, 10);
    EXPECT_TRUE(BitBlt(c.dc, 0, 0, 10, 10, screen, 95, 45, SRCCOPY));
    EXPECT_EQ(c.At(5, 5), kRed);
    ReleaseDC(0, screen);
}

} // namespace
