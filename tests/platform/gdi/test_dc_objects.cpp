/*
 * Checks what device contexts and GDI objects report about themselves and how their handles live
 * and die, from DIB section memory layout to save levels and default attributes. Tests build their
 * own DCs and objects, change them through GDI calls, then read the result back through getters,
 * pixels or the raw DIB memory. Order matters in the cleanup: a bitmap cannot be deleted while a
 * DC holds it, so the earlier object is selected back first, then the DC and the bitmap go.
 */
#include "gdi_fixture.h"

#include "platform/gdi/metafile.h"
#include "platform/user/window_dc.h"

using namespace gditest;

namespace {

// Builds a DIB section with a black and white table and hands its pixel memory back through bits.
// The caller deletes the bitmap, and the pixel pointer dies with it. A nonzero height replaces h
// in the header, so a negative one asks for top-down rows; zero means "not given".
HBITMAP MakeDib(int w, int h, int bpp, void** bits, int height = 0) {
    // BITMAPINFO has room for a single colour, so this struct places two directly behind the
    // header and is cast to BITMAPINFO for the call.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = w;
    bi.h.biHeight = height ? height : h;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = WORD(bpp);
    // At 8 bits a zero here would mean 256 colours, and the call would read past the end of the
    // struct.
    bi.h.biClrUsed = bpp <= 8 ? 2 : 0; // the table below holds two colours
    bi.colors[0] = {0, 0, 0, 0};
    bi.colors[1] = {255, 255, 255, 0};
    return CreateDIBSection(0, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, bits, 0, 0);
}

TEST(DibSection, TenBySevenHasStride32AndStoresTheBottomRowFirst) {
    void* bits = nullptr;
    HBITMAP bm = MakeDib(10, 7, 24, &bits);
    ASSERT_NE(bm, 0u);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(bm, sizeof ds, &ds), int(sizeof ds));
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 3 bytes make 30, rounded up to 32.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 32);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds.dsBmih.biSize, 40u);
    EXPECT_EQ(ds.dsBmih.biHeight, 7);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 32u * 7u);
    // Pixels start zeroed; a red pixel on the picture's bottom row lands at offset 0.
    auto* p = static_cast<uint8_t*>(bits);
    for (int i = 0; i < 32 * 7; ++i)
        ASSERT_EQ(p[i], 0);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    // SetPixel returns the colour really stored. Row 6 is the lowest of seven, so the pixel begins
    // at byte 0, in blue, green, red order.
    EXPECT_EQ(SetPixel(dc, 0, 6, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(p[0], 0);   // blue
    EXPECT_EQ(p[1], 0);   // green
    EXPECT_EQ(p[2], 255); // red
    // The top row of the picture is the last row in memory.
    SetPixel(dc, 9, 0, RGB(1, 2, 3));
    // Picture row 0 is memory row 6, starting at 192. Pixel 9 begins 27 bytes into it, so blue (3)
    // is at 219 and red (1) at 221.
    EXPECT_EQ(p[6 * 32 + 27], 3);
    EXPECT_EQ(p[6 * 32 + 29], 1);
    // A short BITMAP request gets the BITMAP part only.
    BITMAP b{};
    // The size passed in decides which structure is filled, and the return value is the number of
    // bytes written.
    EXPECT_EQ(GetObject(bm, sizeof b, &b), int(sizeof b));
    EXPECT_EQ(b.bmWidth, 10);
    EXPECT_EQ(b.bmHeight, 7);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bm));
}

TEST(DibSection, StridesOfOtherDepthsAndTopDownRows) {
    struct Case {
        // The stride is the row's bits rounded up to whole 32-bit units. For example 33 pixels at
        // 1 bit need two units, 8 bytes, and 3 pixels at 24 bits are 72 bits, three units, 12
        // bytes.
        int w, bpp, stride;
    } cases[] = {{10, 32, 40}, {10, 1, 4}, {33, 1, 8}, {1, 24, 4}, {3, 24, 12}, {5, 8, 8}};
    for (const Case& c : cases) {
        void* bits = nullptr;
        HBITMAP bm = MakeDib(c.w, 3, c.bpp, &bits);
        ASSERT_NE(bm, 0u) << c.w << "x" << c.bpp;
        DIBSECTION ds{};
        GetObject(bm, sizeof ds, &ds);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride) << c.w << "x" << c.bpp;
        DeleteObject(bm);
    }
    void* bits = nullptr;
    HBITMAP top = MakeDib(4, 2, 24, &bits, -2);
    ASSERT_NE(top, 0u);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, top);
    // In a bottom-up bitmap this pixel would land in the second memory row, at offset 12, and byte
    // 0 would stay zero. Equal channels keep the byte order out of the check.
    SetPixel(dc, 0, 0, RGB(9, 9, 9));
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 9); // top-down: the first row is the top
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(top);
}

TEST(DibSection, MonochromeMaskTakesTheNearestOfItsTwoColours) {
    void* bits = nullptr;
    HBITMAP bm = MakeDib(16, 2, 1, &bits);
    ASSERT_NE(bm, 0u);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    // With only two colours to store, SetPixel returns the table entry it chose: 250 goes to
    // white, 20 to black.
    EXPECT_EQ(SetPixel(dc, 0, 1, RGB(250, 250, 250)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(20, 20, 20)), RGB(0, 0, 0));
    EXPECT_EQ(SetPixel(dc, 9, 1, RGB(255, 255, 255)), RGB(255, 255, 255));
    auto* p = static_cast<uint8_t*>(bits);
    // Row 1 of two is the bottom row, so it comes first in memory. Pixel 0 is white and sets the
    // top bit, pixel 1 is black and leaves its bit clear, and pixel 9 is the second bit of the
    // second byte.
    EXPECT_EQ(p[0], 0x80); // most significant bit first
    EXPECT_EQ(p[1], 0x40);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

// Each bad header starts as a fresh copy of the good one, so the changed fields alone explain the
// refusal.
TEST(DibSection, RefusesBadHeaders) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = 4;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    // A non-null start value shows that a failing call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(0, nullptr, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    EXPECT_EQ(bits, nullptr);
    BITMAPINFO bad = bi;
    bad.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    bad = bi;
    bad.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    bad = bi;
    bad.bmiHeader.biSize = 12;
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    bad = bi;
    // The stride would be 300,000 bytes and the whole image 30,000,000,000, which does not fit in
    // 32 bits. The size must be worked out in a wider type, or a wrapped value could pass as a
    // smaller request.
    bad.bmiHeader.biWidth = 100000;
    bad.bmiHeader.biHeight = 100000;
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // The header is good here; the call fails on the DC handle, although zero is accepted in its
    // place.
    EXPECT_EQ(CreateDIBSection(0xBADu, &bi, DIB_RGB_COLORS, &bits, 0, 0), 0u);
}

TEST(Handles, BadAndStaleHandlesFailWithoutHarm) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_NE(pen, 0u);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    HDC dc = CreateCompatibleDC(0);
    // Cleared first so that the error read below can only come from SelectObject.
    SetLastError(0);
    EXPECT_EQ(SelectObject(dc, pen), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SelectObject(dc, 0x7FFFFFFFu), 0u);
    EXPECT_EQ(SelectObject(0, GetStockObject(BLACK_PEN)), 0u);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    // The DC is gone from here on, and calls given its handle must return their own failure value.
    // For the pixel calls that is CLR_INVALID, because 0 is a real colour, black.
    EXPECT_FALSE(LineTo(dc, 1, 1));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 4, 4));
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetObject(0xBADu, 0, nullptr), 0);
    EXPECT_EQ(GetObjectType(0xBADu), 0u);
    RECT r{0, 0, 1, 1};
    EXPECT_FALSE(FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(SaveDC(dc), 0);
    EXPECT_FALSE(RestoreDC(dc, -1));
}

TEST(Handles, DcsAndObjectsNeverShareAnId) {
    // All four kinds are alive at the same time, so equal ids could not be explained by a freed
    // handle being reused.
    HDC mem = CreateCompatibleDC(0);
    HDC screen = GetDC(0);
    HDC meta = CreateMetaFileA(nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    EXPECT_EQ(GetObjectType(meta), OBJ_METADC);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    // A DC is not an object to select or delete, nor an object a DC.
    EXPECT_FALSE(DeleteObject(mem));
    EXPECT_EQ(SelectObject(mem, screen), 0u);
    EXPECT_EQ(GetObject(mem, 0, nullptr), 0);
    EXPECT_FALSE(DeleteDC(brush));
    // Zero can only mean failure, since the R2 codes start at 1.
    EXPECT_EQ(SetROP2(brush, R2_XORPEN), 0);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 96); // still alive
    // CloseMetaFile ends the recording DC and returns a metafile, which has its own delete call.
    DeleteMetaFile(CloseMetaFile(meta));
    DeleteObject(brush);
    ReleaseDC(0, screen);
    DeleteDC(mem);
}

TEST(Handles, SelectedBitmapsAreNotDeletedAndStockObjectsSurviveDeletion) {
    Canvas c(4, 4);
    EXPECT_FALSE(DeleteObject(c.bitmap));
    // A second DC cannot take a bitmap that is selected elsewhere.
    HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, c.bitmap), 0u);
    DeleteDC(other);
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    // Deleting a stock object reports success but leaves it alive, so callers may delete brushes
    // without knowing where they came from.
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetObjectType(black), OBJ_BRUSH);
    // A pen deleted while selected stays usable in that DC.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    // Unlike the bitmap above, a selected pen accepts deletion. The line drawn next runs through x
    // = 0 to 2, so pixel (1, 1) shows the pen still works.
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(c.dc, 0, 1, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 3, 1));
    EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
    SelectObject(c.dc, old);
}

TEST(Handles, ObjectsDescribeThemselves) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // Negative widths are taken by size; the most negative one has no size and is the widest.
    for (auto [width, expected] : {std::pair{-4, 4}, std::pair{INT32_MIN, INT32_MAX}}) {
        HPEN p = CreatePen(PS_SOLID, width, 0);
        ASSERT_EQ(GetObject(p, sizeof lp, &lp), int(sizeof lp)) << width;
        // The magnitude of INT32_MIN does not fit in an int, so plain negation would overflow;
        // INT32_MAX is expected instead.
        EXPECT_EQ(lp.lopnWidth.x, expected) << width;
        DeleteObject(p);
    }
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(hatch, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, HS_CROSS);
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_EQ(GetObjectType(hatch), OBJ_BRUSH);
    // Hatch styles run from 0 to 5, so 6 is the first value out of range. Pen style 7 is likewise
    // just past PS_INSIDEFRAME.
    EXPECT_EQ(CreateHatchBrush(6, 0), 0u);
    EXPECT_EQ(CreatePen(7, 1, 0), 0u);
    LOGBRUSH nullBrush{BS_NULL, 0, 0};
    // No new object is made for a null brush, so there is nothing to delete afterwards.
    EXPECT_EQ(CreateBrushIndirect(&nullBrush), GetStockObject(NULL_BRUSH));
    DeleteObject(pen);
    DeleteObject(hatch);
}

TEST(Handles, SystemColourBrushesAreTheColourIndexPlusOne) {
    // The one is added so that colour index 0 does not become a null handle. FillRect has to
    // recognise these small values as colours.
    EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), HBRUSH(COLOR_WINDOW + 1));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    Canvas c(4, 4);
    RECT r{0, 0, 4, 4};
    EXPECT_TRUE(FillRect(c.dc, &r, HBRUSH(COLOR_BTNFACE + 1)));
    EXPECT_EQ(c.At(2, 2), RGB(212, 208, 200));
    EXPECT_TRUE(FillRect(c.dc, &r, HBRUSH(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(c.At(0, 3), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(Handles, NothingLeaksAfterCreatingAndDeleting) {
    // Only the difference counts, so objects that were alive earlier do not disturb the test.
    size_t before = platform::GdiLiveObjects();
    {
        // The inner block makes the destructors run before the second count, in reverse order:
        // brush, pen, canvas. Anything the ellipse creates while drawing must be gone by then too.
        Canvas c(8, 8);
        Selected pen(c.dc, CreatePen(PS_SOLID, 2, 0));
        Selected brush(c.dc, CreateSolidBrush(RGB(1, 2, 3)));
        Ellipse(c.dc, 0, 0, 8, 8);
    }
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(r);
    EXPECT_EQ(platform::GdiLiveObjects(), before);
}

TEST(CompatibleBitmaps, FollowTheDevice) {
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0u);
    HDC mem = CreateCompatibleDC(screen);
    // A fresh memory DC holds a 1 x 1 monochrome bitmap: compatible bitmaps are monochrome.
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
    BITMAP bm{};
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // A compatible bitmap offers no direct pointer to its pixels, unlike a DIB section.
    EXPECT_EQ(bm.bmBits, nullptr);
    GetObject(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmWidth, 8);
    // An empty size is not an error: it yields a 1 x 1 monochrome bitmap.
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 0);
    GetObject(empty, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The returned handle is the DC's initial bitmap. It is kept because selecting it back is what
    // frees the colour bitmap for deletion.
    HGDIOBJ old = SelectObject(mem, colour);
    EXPECT_NE(old, 0u);
    EXPECT_EQ(GetObjectType(old), OBJ_BITMAP);
    EXPECT_EQ(SetPixel(mem, 3, 3, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(mem, 3, 3), RGB(10, 20, 30));
    EXPECT_EQ(GetCurrentObject(mem, OBJ_BITMAP), colour);
    SelectObject(mem, old);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteObject(empty);
    DeleteDC(mem);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
}

TEST(DeviceCaps, ScreenMemoryAndPrinterDevices) {
    HDC screen = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // Millimetres are pixels * 25.4 / dpi, rounded to nearest: 1024 gives 270.93, so 271, and 768
    // gives 203.2, so 203.
    EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), 271); // 1024 px at 96 dpi
    EXPECT_EQ(GetDeviceCaps(screen, VERTSIZE), 203);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHDIB);
    EXPECT_EQ(GetDeviceCaps(screen, PHYSICALWIDTH), 0);
    HDC mem = CreateCompatibleDC(0);
    EXPECT_EQ(GetDeviceCaps(mem, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 96);
    DeleteDC(mem);
    ReleaseDC(0, screen);

    // A 300 dpi page of 2480 x 3508 pixels with a printable area of 2400 x 3400. The differences,
    // 80 and 108, split evenly into the offsets 40 and 54.
    platform::DeviceDesc a4{DT_RASPRINTER, 300, 300, 2400, 3400, 2480, 3508, 40, 54};
    HDC prn = platform::CreateDeviceDC(a4);
    ASSERT_NE(prn, 0u);
    EXPECT_EQ(GetDeviceCaps(prn, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(prn, HORZRES), 2400);
    EXPECT_EQ(GetDeviceCaps(prn, HORZSIZE), 203);
    EXPECT_EQ(GetDeviceCaps(prn, PHYSICALWIDTH), 2480);
    EXPECT_EQ(GetDeviceCaps(prn, PHYSICALHEIGHT), 3508);
    EXPECT_EQ(GetDeviceCaps(prn, PHYSICALOFFSETX), 40);
    EXPECT_EQ(GetDeviceCaps(prn, PHYSICALOFFSETY), 54);
    // Memory DCs made from it report the printer.
    HDC pm = CreateCompatibleDC(prn);
    EXPECT_EQ(GetDeviceCaps(pm, LOGPIXELSX), 300);
    DeleteDC(pm);
    // Its page starts white and its pixels are reachable.
    HBITMAP page = HBITMAP(GetCurrentObject(prn, OBJ_BITMAP));
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(page, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(static_cast<uint8_t*>(ds.dsBm.bmBits)[0], 255);
    // The page is selected into the printer DC, so it cannot be deleted on its own. It belongs to
    // that DC and disappears with it, as the last check shows.
    EXPECT_FALSE(DeleteObject(page));
    EXPECT_TRUE(DeleteDC(prn));
    EXPECT_EQ(GetObjectType(page), 0u);
}

TEST(SaveRestore, RestoresAttributesObjectsAndLevels) {
    Canvas c(4, 4);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(c.dc, red);
    EXPECT_EQ(SaveDC(c.dc), 1);
    SetROP2(c.dc, R2_XORPEN);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetBkColor(c.dc, RGB(1, 1, 1));
    EXPECT_EQ(SaveDC(c.dc), 3);
    SetTextColor(c.dc, RGB(2, 2, 2));
    // -2 goes back two levels: to the state saved by the second SaveDC.
    EXPECT_TRUE(RestoreDC(c.dc, -2));
    // The background colour was changed after the second save and is undone; the XOR mode and the
    // black pen were set before it and stay.
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetROP2(c.dc), R2_XORPEN);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    // Restoring a level removes it together with those above it, so only level 1 remains.
    EXPECT_FALSE(RestoreDC(c.dc, 2)); // gone
    EXPECT_TRUE(RestoreDC(c.dc, 1));
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), red);
    // The stack is empty now, so a relative step back fails, and 0 never names a level.
    EXPECT_FALSE(RestoreDC(c.dc, -1));
    EXPECT_FALSE(RestoreDC(c.dc, 0));
    SelectObject(c.dc, oldPen);
    DeleteObject(red);
}

TEST(SaveRestore, RestoringABitmapSelectionMovesOwnership) {
    Canvas c(4, 4);
    HBITMAP other = CreateCompatibleBitmap(c.dc, 4, 4);
    int level = SaveDC(c.dc);
    SelectObject(c.dc, other);
    // The bitmap is held by the DC at this point. RestoreDC must release it as well as bring the
    // first one back, or the deletion at the end would fail.
    EXPECT_FALSE(DeleteObject(other));
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), c.bitmap);
    EXPECT_TRUE(DeleteObject(other));
}

TEST(DcAttributes, DefaultsAndValidation) {
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    // Values just outside the range, 1 to 16 for ROP codes, are refused with 0, which is no valid
    // earlier mode.
    EXPECT_EQ(SetROP2(dc, 0), 0);
    EXPECT_EQ(SetROP2(dc, 17), 0);
    EXPECT_EQ(SetBkMode(dc, 3), 0);
    EXPECT_EQ(SetPolyFillMode(dc, 3), 0);
    EXPECT_EQ(SetStretchBltMode(dc, 9), 0);
    EXPECT_EQ(SetMapMode(dc, 9), 0);
    // A successful setter returns the previous value, here the default black.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    DeleteDC(dc);
}

} // namespace
