// Helpers of the geometry drawing tests: a DIB-section canvas, the bounds of what was drawn,
// and a fixture that also checks that no drawing object is left behind.
#pragma once

#include "geometry_test_util.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/gdi_fixture.h"

#include <algorithm>
#include <climits>

using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

// Smallest box holding every pixel that is not white; empty when nothing was drawn.
struct PixelBox {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool Empty() const { return x0 > x1; }
    int Width() const { return Empty() ? 0 : x1 - x0 + 1; }
    int Height() const { return Empty() ? 0 : y1 - y0 + 1; }
};

inline PixelBox DrawnBox(const Canvas& c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = c.width - 1;
    if (y1 < 0) y1 = c.height - 1;
    PixelBox b;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (c.At(x, y) != kWhite) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

inline bool SamePixels(const Canvas& a, const Canvas& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// A plan view: one device pixel per `scale` logical units, y up, logical (0, 0) at the
// bottom-left pixel.
inline void SetPlanMapping(HDC dc, int height, int scale) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, scale, scale, nullptr);
    SetViewportExtEx(dc, 1, -1, nullptr);
    SetViewportOrgEx(dc, 0, height - 1, nullptr);
}

class GeometryDrawTest : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        objects_ = platform::GdiLiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(platform::GdiLiveObjects(), objects_) << "drawing objects leaked";
        GeometryTest::TearDown();
    }

  private:
    size_t objects_ = 0;
};
