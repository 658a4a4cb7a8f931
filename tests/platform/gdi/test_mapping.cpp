/*
 * Checks how a device context turns logical coordinates into device ones and back. A table of
 * mappings pins the rounding of LPtoDP, and the same rule is then checked in the reverse direction
 * through DPtoLP. Other tests read back the extents that a mapping mode sets or adjusts, and the
 * last one draws pixels to show that drawing goes through the mapping too. Each test makes its own
 * DC and selects the mode before the extents, since MM_TEXT ignores extents.
 */
#include "gdi_fixture.h"

using namespace gditest;

namespace {

// Rows are filled by position, so the field order must match the table: window origin and extent,
// viewport origin and extent, then the point and its expected image.
struct MapCase {
    int wox, woy, wex, wey, vox, voy, vex, vey;
    int lx, ly; // logical point
    int dx, dy; // expected device point
};

// Device = (logical - window origin) * viewport ext / window ext + viewport origin, rounded
// half up (toward +infinity at exactly .5).
const MapCase kMapCases[] = {
    {0, 0, 2, 2, 0, 0, 1, 1, 1, 1, 1, 1},     // 0.5 -> 1
    {0, 0, 2, 2, 0, 0, 1, 1, -1, -1, 0, 0},   // -0.5 -> 0
    {0, 0, 2, 2, 0, 0, 1, 1, 3, -3, 2, -1},   // 1.5 -> 2, -1.5 -> -1
    {0, 0, 3, 3, 0, 0, 2, 2, 1, 2, 1, 1},     // 0.667 -> 1, 1.333 -> 1
    {0, 0, 3, 3, 0, 0, 2, 2, -1, -2, -1, -1}, // -0.667 -> -1, -1.333 -> -1
    {0, 0, 3, 3, 0, 0, -2, -2, 1, 2, -1, -1}, // flipped axes
    {10, 20, 1, 1, 100, 200, 1, 1, 10, 20, 100, 200},
    {10, 20, 4, 4, 5, 5, 1, -1, 12, 22, 6, 5},        // 0.5 -> 1, -0.5 -> 0
    {0, 0, 1000, 1000, 0, 0, 7, 7, 500, -500, 4, -3}, // 3.5 -> 4, -3.5 -> -3
    {0, 0, 1, 1, 0, 0, 1, 1, 2000000, -2000000, 2000000, -2000000},
};

TEST(Mapping, AnisotropicRoundingTable) {
    HDC dc = CreateCompatibleDC(0);
    // SetMapMode returns the previous mode, so this also checks that a new DC starts in MM_TEXT.
    ASSERT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    for (const MapCase& c : kMapCases) {
        // One DC serves all rows; each row sets both origins and both extents, so nothing carries
        // over from the row before.
        SetWindowOrgEx(dc, c.wox, c.woy, nullptr);
        ASSERT_TRUE(SetWindowExtEx(dc, c.wex, c.wey, nullptr));
        SetViewportOrgEx(dc, c.vox, c.voy, nullptr);
        ASSERT_TRUE(SetViewportExtEx(dc, c.vex, c.vey, nullptr));
        POINT p{c.lx, c.ly};
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.dx) << "logical " << c.lx << " ext " << c.wex << "/" << c.vex;
        EXPECT_EQ(p.y, c.dy) << "logical " << c.ly << " ext " << c.wey << "/" << c.vey;
    }
    DeleteDC(dc);
}

TEST(Mapping, DeviceToLogicalRoundsTheSameWay) {
    HDC dc = CreateCompatibleDC(0);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, -2, nullptr);
    SetViewportOrgEx(dc, 10, 10, nullptr);
    POINT pts[] = {{11, 11}, {9, 9}, {13, 7}, {10, 10}};
    // The inverse swaps the extents: device (11, 11) is 1 past the origin on both axes, giving 1 *
    // 1/2 = 0.5 for x and 1 * 1/-2 = -0.5 for y.
    ASSERT_TRUE(DPtoLP(dc, pts, 4));
    EXPECT_EQ(pts[0].x, 1); // 0.5 -> 1
    EXPECT_EQ(pts[0].y, 0); // -0.5 -> 0
    EXPECT_EQ(pts[1].x, 0); // -0.5 -> 0
    EXPECT_EQ(pts[1].y, 1); // 0.5 -> 1
    EXPECT_EQ(pts[2].x, 2); // 1.5 -> 2
    EXPECT_EQ(pts[2].y, 2); // 1.5 -> 2
    EXPECT_EQ(pts[3].x, 0);
    EXPECT_FALSE(DPtoLP(dc, nullptr, 1));
    DeleteDC(dc);
}

TEST(Mapping, IsotropicShrinksTheLargerAxis) {
    HDC dc = CreateCompatibleDC(0);
    // The engine's plan view: world (0, 0, 999, 499) onto a 200 x 100 rectangle, margins 4.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowOrgEx(dc, 499, 249, nullptr);
    SetWindowExtEx(dc, 1000, 500, nullptr);
    SetViewportOrgEx(dc, 100, 50, nullptr);
    SetViewportExtEx(dc, 196, -96, nullptr);
    SIZE ext{};
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 192); // 196 * (96/500) / (196/1000)
    EXPECT_EQ(ext.cy, -96);
    POINT p[] = {{0, 0}, {0, 499}, {999, 0}};
    LPtoDP(dc, p, 3);
    // With the shrunk extent, x is (0 - 499) * 192/1000 + 100 = 4.19 and y is (0 - 249) * -96/500
    // + 50 = 97.8.
    EXPECT_EQ(p[0].x, 4);
    EXPECT_EQ(p[0].y, 98);
    EXPECT_EQ(p[1].y, 2); // y = 0 lies below y = 499
    EXPECT_EQ(p[2].x, 196);
    // The other way round: the vertical axis shrinks.
    SetWindowExtEx(dc, 100, 100, nullptr);
    // The scales asked for are 50/100 and 300/100; the smaller one wins, so the height drops from
    // 300 to 50.
    SetViewportExtEx(dc, 50, 300, nullptr);
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 50);
    EXPECT_EQ(ext.cy, 50);
    DeleteDC(dc);
}

TEST(Mapping, ModesSetTheirExtents) {
    HDC dc = CreateCompatibleDC(0);
    SIZE w{}, v{};
    SetMapMode(dc, MM_ISOTROPIC);
    GetWindowExtEx(dc, &w);
    GetViewportExtEx(dc, &v);
    EXPECT_EQ(w.cx, 254);
    EXPECT_EQ(v.cx, 96);
    EXPECT_EQ(v.cy, -96);
    SetMapMode(dc, MM_LOMETRIC);
    POINT p{254, 254}; // 25.4 mm = one inch = 96 pixels, y up
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, -96);
    SetMapMode(dc, MM_TWIPS);
    p = {1440, 0};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 96);
    // MM_TEXT ignores extents but still reports the old ones.
    SetMapMode(dc, MM_TEXT);
    SIZE old{};
    // The call succeeds although the extent stays at 1.
    EXPECT_TRUE(SetViewportExtEx(dc, 5, 5, &old));
    EXPECT_EQ(old.cx, 1);
    GetViewportExtEx(dc, &v);
    EXPECT_EQ(v.cx, 1);
    // MM_ANISOTROPIC keeps what it finds; zero extents are refused.
    SetMapMode(dc, MM_LOENGLISH);
    SetMapMode(dc, MM_ANISOTROPIC);
    GetWindowExtEx(dc, &w);
    EXPECT_EQ(w.cx, 100);
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
    EXPECT_FALSE(SetViewportExtEx(dc, 5, 0, nullptr));
    DeleteDC(dc);
}

TEST(Mapping, OriginsOffsetAndDrawingFollowsTheMapping) {
    Canvas c(20, 20);
    POINT old{};
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    EXPECT_TRUE(OffsetViewportOrgEx(c.dc, 2, 3, &old));
    EXPECT_EQ(old.x, 5);
    POINT org{};
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 7);
    EXPECT_EQ(org.y, 8);
    SetPixel(c.dc, 0, 0, kRed);
    EXPECT_EQ(c.At(7, 8), kRed);
    // y up, two device pixels per logical unit.
    SetViewportOrgEx(c.dc, 0, 19, nullptr);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 2, -2, nullptr);
    // Logical y = 0 is the bottom row, 19, so (3, 1) lands at x = 3 * 2 and y = 19 - 2.
    SetPixel(c.dc, 3, 1, kBlue);
    EXPECT_EQ(c.At(6, 17), kBlue);
    // GetPixel takes logical coordinates as well, unlike the device position given to At.
    EXPECT_EQ(GetPixel(c.dc, 3, 1), kBlue);
}

} // namespace
