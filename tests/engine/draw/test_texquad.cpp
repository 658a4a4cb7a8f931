// Texture-mapped parallelograms: the mapping of texels to pixels, tiling, the filter,
// transparency, degenerate faces, clipping and aborting.
#include "engine/base/dib.h"
#include "engine/draw/texquad.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kTex = 4;

// Texel (c, r), rows from the bottom: red tells the column, green the row.
COLORREF Texel(int c, int r) {
    return RGB(10 + c * 40, 10 + r * 40, 50);
}

HGLOBAL Texture(bool blackFirstColumn = false) {
    HGLOBAL dib = DIB_New24(kTex, kTex);
    orvex::DibLock d(dib);
    for (int r = 0; r < kTex; ++r)
        for (int c = 0; c < kTex; ++c) {
            COLORREF t = blackFirstColumn && c == 0 ? RGB(0, 0, 0) : Texel(c, r);
            d.row(r)[c * 3] = GetBValue(t);
            d.row(r)[c * 3 + 1] = GetGValue(t);
            d.row(r)[c * 3 + 2] = GetRValue(t);
        }
    return dib;
}

// A 200 x 200 square facing the eye at depth 1000: U along x, V along z.
struct Face {
    POINT3D corners[3] = {{-100, 1000, -100, 0}, {100, 1000, -100, 0}, {-100, 1000, 100, 0}};
    POINT3D eye = {0, 0, 0, 0};
};

struct Render {
    HGLOBAL tex = 0;
    HGLOBAL out = 0;
    int aborted = -1;
    ~Render() {
        DI1(out);
        DI1(tex);
    }
};

int g_rows = 0;
int CountRows() {
    ++g_rows;
    return 0;
}
int StopAtOnce() {
    return 1;
}

COLORREF Pixel(HGLOBAL dib, int x, int yFromBottom) {
    return DIB_GetPixel(dib, x, yFromBottom, 0);
}

TEST(TexQuad, FacingSquareMapsTexelsLinearly) {
    Face f;
    Render r;
    r.tex = Texture();
    g_rows = 0;
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 21, 21, 0, 0, 0, 0, 0,
                                   1.0f, 0.0f, 0, 0, RGB(200, 0, 200), CountRows, &r.aborted);
    ASSERT_NE(r.out, 0u);
    EXPECT_EQ(r.aborted, 0);
    EXPECT_EQ(g_rows, 21);
    int w = 0, h = 0;
    DIB_GetDim(r.out, &w, &h);
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 21);
    // 21 pixels for 3 texel steps: no pixel falls on a rounding tie.
    for (int y = 0; y < 21; ++y) {
        // The left corner lies at pixel position 0.5, whose span starts at column 1.
        EXPECT_EQ(Pixel(r.out, 0, y), RGB(200, 0, 200)) << y;
        for (int x = 1; x < 21; ++x) {
            int c = int(std::floor(3.0 * x / 21 + 0.5));
            int row = int(std::floor(3.0 * y / 21 + 0.5));
            ASSERT_EQ(Pixel(r.out, x, y), Texel(c, row)) << x << "," << y;
        }
    }
}

TEST(TexQuad, HalfTileWidthRepeatsByTheModulo) {
    Face f;
    Render r;
    r.tex = Texture();
    r.out = DIB_RenderTexturedQuad(r.tex, 3, 0, 2, 0, f.corners, &f.eye, 21, 21, 0, 0, 0, 0, 0,
                                   1.0f, 0.0f, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(r.out, 0u);
    for (int x = 1; x < 21; ++x) {
        // Two texel columns span the edge, shifted by 3: 3, then 4 mod 4 = 0.
        int c = x <= 10 ? 3 : 0;
        EXPECT_EQ(GetRValue(Pixel(r.out, x, 10)), GetRValue(Texel(c, 0))) << x;
    }
}

TEST(TexQuad, FilterAndPureBlack) {
    Face f;
    Render r;
    r.tex = Texture();
    // brightness -50: f = 0.5; contrast 2: k = 1; offset 0.1: L0 = 0.5 x 25.5
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 8, 8, 0, 0, 0, 0, -50,
                                   2.0f, 0.1f, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(r.out, 0u);
    COLORREF t = Texel(0, 0);
    EXPECT_EQ(Pixel(r.out, 1, 0),
              RGB(int(12.75 + GetRValue(t)), int(12.75 + GetGValue(t)), int(12.75 + GetBValue(t))));
    DI1(r.out);
    // Everything dark: painted pixels keep blue 1 so that only the background is black.
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 8, 8, 0, 0, 0, 0, -100,
                                   1.0f, 0.0f, 0, 0, RGB(9, 9, 9), nullptr, nullptr);
    EXPECT_EQ(Pixel(r.out, 3, 3), RGB(0, 0, 1));
    EXPECT_EQ(Pixel(r.out, 0, 3), RGB(9, 9, 9));
}

TEST(TexQuad, TintGivesALevelOfTheColour) {
    Face f;
    Render r;
    r.tex = Texture();
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 8, 8, 0, 0, 0, 0, 0, 1.0f,
                                   0.0f, 0, 1, RGB(255, 0, 0), nullptr, nullptr);
    ASSERT_NE(r.out, 0u);
    COLORREF t = Texel(0, 0);
    double level = (GetRValue(t) + GetGValue(t) + GetBValue(t)) / 765.0;
    EXPECT_EQ(Pixel(r.out, 1, 0), RGB(int(255 * level), 0, 0));
}

TEST(TexQuad, TransparentModeLeavesBlackTexelsBlack) {
    Face f;
    Render r;
    r.tex = Texture(true);
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 21, 21, 0, 0, 0, 0, 0,
                                   1.0f, 0.0f, 1, 0, RGB(200, 200, 200), nullptr, nullptr);
    ASSERT_NE(r.out, 0u);
    EXPECT_EQ(Pixel(r.out, 2, 5), RGB(0, 0, 0)); // texel column 0 is black
    EXPECT_EQ(Pixel(r.out, 0, 5), RGB(0, 0, 0)); // background is black
    EXPECT_EQ(Pixel(r.out, 10, 5), Texel(1, 1)); // others painted
}

TEST(TexQuad, EdgeOnFaceGivesTheBackground) {
    Face f;
    // A floor at the eye's height: every corner projects onto the line z' = 0.
    f.corners[0] = {-100, 1000, 0, 0};
    f.corners[1] = {100, 1000, 0, 0};
    f.corners[2] = {-100, 2000, 0, 0};
    Render r;
    r.tex = Texture();
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 6, 5, 0, 0, 0, 0, 0, 1.0f,
                                   0.0f, 0, 0, RGB(1, 2, 3), nullptr, nullptr);
    ASSERT_NE(r.out, 0u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(Pixel(r.out, x, y), RGB(1, 2, 3));
}

TEST(TexQuad, AbortGivesNothingAndTheFlag) {
    Face f;
    Render r;
    r.tex = Texture();
    size_t live = platform::HeapLiveBlocks();
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 21, 21, 0, 0, 0, 0, 0,
                                   1.0f, 0.0f, 0, 0, 0, StopAtOnce, &r.aborted);
    EXPECT_EQ(r.out, 0u);
    EXPECT_EQ(r.aborted, 1);
    EXPECT_EQ(platform::HeapLiveBlocks(), live); // the half-made image is freed
}

TEST(TexQuad, ClipWindowIsACutOfTheWholeImage) {
    Face f;
    Render whole, part;
    whole.tex = Texture();
    part.tex = Texture();
    whole.out = DIB_RenderTexturedQuad(whole.tex, 0, 0, 0, 0, f.corners, &f.eye, 21, 21, 0, 0, 0, 0,
                                       0, 1.0f, 0.0f, 0, 0, 0, nullptr, nullptr);
    part.out = DIB_RenderTexturedQuad(part.tex, 0, 0, 0, 0, f.corners, &f.eye, 21, 21, 5, 7, 6, 4,
                                      0, 1.0f, 0.0f, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(part.out, 0u);
    int w = 0, h = 0;
    DIB_GetDim(part.out, &w, &h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(Pixel(part.out, x, y), Pixel(whole.out, x + 5, y + 7));
}

TEST(TexQuad, BadInputsFailOrStayInsideTheImage) {
    Face f;
    Render r;
    r.tex = Texture();
    HGLOBAL mono = 0;
    {
        // A texture of another depth is refused.
        mono = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 8 + 4 * 4);
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(mono));
        *h = BITMAPINFOHEADER{40, 4, 4, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        GlobalUnlock(mono);
    }
    EXPECT_EQ(DIB_RenderTexturedQuad(mono, 0, 0, 0, 0, f.corners, &f.eye, 8, 8, 0, 0, 0, 0, 0, 1.0f,
                                     0.0f, 0, 0, 0, nullptr, nullptr),
              0u);
    GlobalFree(mono);
    EXPECT_EQ(DIB_RenderTexturedQuad(0, 0, 0, 0, 0, f.corners, &f.eye, 8, 8, 0, 0, 0, 0, 0, 1.0f,
                                     0.0f, 0, 0, 0, nullptr, nullptr),
              0u);
    EXPECT_EQ(DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 0, 8, 0, 0, 0, 0, 0,
                                     1.0f, 0.0f, 0, 0, 0, nullptr, nullptr),
              0u);
    // A window reaching past the image, negative offsets, a corner behind the eye: images
    // come back, nothing is read or written outside them.
    r.out = DIB_RenderTexturedQuad(r.tex, -7, -9, 0, 0, f.corners, &f.eye, 8, 8, -3, -5, 20, 30, 0,
                                   1.0f, 0.0f, 0, 0, 0, nullptr, nullptr);
    EXPECT_NE(r.out, 0u);
    DI1(r.out);
    f.corners[1].y = -50;
    r.out = DIB_RenderTexturedQuad(r.tex, 0, 0, 0, 0, f.corners, &f.eye, 8, 8, 0, 0, 0, 0, 0, 1.0f,
                                   0.0f, 0, 0, RGB(4, 4, 4), nullptr, nullptr);
    ASSERT_NE(r.out, 0u);
    EXPECT_EQ(Pixel(r.out, 4, 4), RGB(4, 4, 4));
}

} // namespace
