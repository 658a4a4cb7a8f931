// World-to-device set-up, clipping and rectangle helpers on a DIB-section canvas, the INI text
// of rectangles, and the small helpers beside them (triangles, rotation, range check, the
// "change anyway" question, the pen and brush preview).
#include "../../platform/gdi/gdi_fixture.h"
#include "test_dialog_support.h"

#include "engine/geometry/geomath.h"
#include "engine/base/questions.h"
#include "engine/draw/dc.h"
#include "engine/base/print.h"
#include "engine/base/hooks.h"
#include "engine/base/number.h"
#include "engine/base/penbrush.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/user/user_types.h"
#include "platform/user/window_dc.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

namespace {

using geom::kPi;

TEST(DcSetup, WorldIsMappedWithYUp) {
    platform::GdiReset();
    Canvas c(200, 100);
    RECT2D world{0, 0, 999, 499};
    RECT device{0, 0, 200, 100};
    // The last argument 0 asks for no text margin. About 2 pixels stay free at either edge, so on
    // a height of 100 the world's y = 0 lands near 98 and y = 499 near 2.
    DC_SetupDraw2D(c.dc, &world, &device, 0);
    EXPECT_EQ(GetMapMode(c.dc), MM_ISOTROPIC);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    POINT p[2] = {{0, 0}, {0, 499}};
    LPtoDP(c.dc, p, 2);
    EXPECT_GT(p[0].y, p[1].y); // y = 0 lies below y = 499
    EXPECT_NEAR(p[0].y, 98, 1);
    EXPECT_NEAR(p[1].y, 2, 1);
    // A filled world rectangle over the lower half lands in the lower half of the pixels.
    RECT lower{0, 0, 999, 249};
    DC_FillRectWithColor(c.dc, &lower, kRed);
    EXPECT_EQ(c.At(100, 80), kRed);
    EXPECT_EQ(c.At(100, 20), kWhite);
}

TEST(DcSetup, TextMarginsShrinkTheViewport) {
    platform::GdiReset();
    Canvas c(400, 300);
    RECT2D world{-500, -500, 500, 500};
    RECT device{0, 0, 400, 300};
    // The last argument 1 keeps room for one character height at the top and one at the bottom.
    DC_SetupDraw2D(c.dc, &world, &device, 1);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    SIZE ext{};
    GetViewportExtEx(c.dc, &ext);
    // The height limits: 300 - 2 x the character height, then the isotropic fit (which
    // rounds through physical units) on both axes.
    EXPECT_NEAR(-ext.cy, 300 - 2 * tm.tmHeight, 3);
    EXPECT_NEAR(ext.cx, 300 - 2 * tm.tmHeight, 3);
    // Setting up the same DC again must start from the device rectangle, not from the shrunken
    // viewport: 300 less the 4 border pixels gives 296.
    DC_SetupDraw2D(c.dc, &world, &device, 0);
    GetViewportExtEx(c.dc, &ext);
    EXPECT_NEAR(-ext.cy, 296, 3);
}

TEST(DcSetup, ClippedSetupKeepsDrawingInsideTheDeviceRectangle) {
    platform::GdiReset();
    Canvas c(100, 100);
    RECT2D world{0, 0, 100, 100};
    RECT device{20, 20, 60, 60};
    DC_SetupDraw2DClipped(c.dc, MM_ANISOTROPIC, &world, &device, 0, 0);
    EXPECT_EQ(GetBkMode(c.dc), TRANSPARENT);
    // This rectangle reaches far beyond the world, so whatever stays white was kept white by the
    // clip region. The probes lie left of, right of and below the device rectangle, which runs
    // from 20 to 60.
    RECT all{-100000, -100000, 100000, 100000};
    DC_FillRectWithColor(c.dc, &all, kRed);
    EXPECT_EQ(c.At(40, 40), kRed);
    EXPECT_EQ(c.At(10, 40), kWhite);
    EXPECT_EQ(c.At(70, 40), kWhite);
    EXPECT_EQ(c.At(40, 70), kWhite);
}

TEST(DcClip, PolygonAndRectangle) {
    platform::GdiReset();
    Canvas c(40, 40);
    // The long side runs along x + y = 40, so (5, 5) with sum 10 is inside and (35, 35) with sum
    // 70 is outside.
    POINT2D tri[3] = {{0, 0}, {40, 0}, {0, 40}};
    EXPECT_EQ(DC_ClipToPolygon(c.dc, tri, 3), 1);
    RECT all{0, 0, 40, 40};
    DC_FillRectWithColor(c.dc, &all, kRed);
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.At(35, 35), kWhite);
    // The box lies wholly outside the triangle. If the new clip were intersected with the old one,
    // nothing would be painted.
    RECT box{30, 30, 35, 35};
    DC_ClipToRect(c.dc, &box); // replaces the triangle
    c.Fill(kWhite);
    DC_FillRectWithColor(c.dc, &all, kRed);
    // The right and bottom edges are left out: 30 to 34 on both axes makes 5 x 5 = 25 pixels.
    EXPECT_EQ(c.Count(kRed), 25);
    EXPECT_EQ(c.At(32, 32), kRed);
    // Two points enclose no area, so the call reports 0.
    EXPECT_EQ(DC_ClipToPolygon(c.dc, tri, 2), 0);
}

TEST(DcRect, OutlineRunsRoundTheRectangle) {
    platform::GdiReset();
    Canvas c(20, 20);
    RECT r{2, 3, 12, 10};
    RC0(&r, PS_SOLID, 1, kRed, c.dc);
    EXPECT_EQ(c.At(2, 5), kRed);   // left side
    EXPECT_EQ(c.At(7, 3), kRed);   // top
    EXPECT_EQ(c.At(12, 5), kRed);  // right side
    EXPECT_EQ(c.At(7, 10), kRed);  // bottom, back to the start
    EXPECT_EQ(c.At(7, 6), kWhite); // inside untouched
    // Here the right and bottom edges are drawn, at x = 12 and y = 10. The path takes 10 steps
    // across and 7 down, then the same back, and the four corners count once: 34 pixels.
    EXPECT_EQ(c.Count(kRed), 2 * 10 + 2 * 7);
    EXPECT_EQ(GetObjectType(GetCurrentObject(c.dc, OBJ_PEN)), OBJ_PEN);
    EXPECT_EQ(platform::GdiLiveObjects(), 2u); // the canvas' DC and bitmap: the pen is gone
}

TEST(DcLogical, FarPointsComeBackInTens) {
    platform::GdiReset();
    Canvas c(100, 100);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    // 100000 units over 100 pixels make 1000 units a pixel, so device x = 40 becomes 40000.
    SetWindowExtEx(c.dc, 100000, 100000, nullptr);
    SetViewportExtEx(c.dc, 100, 100, nullptr);
    POINT d{40, 3};
    POINT2D out{};
    LP1(&out, &d, c.dc);
    EXPECT_EQ(out.x, 40000);
    EXPECT_EQ(out.x % 10, 0);
    EXPECT_EQ(out.y % 10, 0);
    SIZE ext{};
    GetWindowExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 100000); // the DC is as it was
    // Near points are converted normally.
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    // With one unit a pixel and the origin at 7, device x = 3 gives 3 + 7 = 10. That y stays 4
    // shows that near points are not rounded to tens.
    SetWindowOrgEx(c.dc, 7, 0, nullptr);
    d = {3, 4};
    LP1(&out, &d, c.dc);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 4);
}

TEST(DcMillimetre, PixelsPerMillimetreInLogicalUnits) {
    platform::GdiReset();
    Canvas c(10, 10);
    int res = GetDeviceCaps(c.dc, HORZRES), size = GetDeviceCaps(c.dc, HORZSIZE);
    ASSERT_GT(size, 0);
    // Adding a half before taking the floor rounds to the nearest whole pixel, the result expected
    // of DC1.
    int pixels = int(std::floor(double(res) / size + 0.5));
    EXPECT_EQ(DC1(c.dc), pixels);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    // Ten logical units now cover one pixel, so the same millimetre measures ten times as many
    // units.
    SetWindowExtEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 1, 1, nullptr);
    EXPECT_EQ(DC1(c.dc), pixels * 10);
    // A DC without a physical size measures the chosen printer (the virtual one, 300 dpi:
    // 11.8 pixels a millimetre), and the screen when no printer can be had.
    EXPECT_EQ(DC1(0), 12);
    orvex::SetPrinterDcProvider(nullptr);
    // The result does not fall below 1, even for a coarse screen.
    EXPECT_EQ(DC1(0), 1 > pixels ? 1 : pixels);
    // The provider is shared state. PRN2 is put back so that later code asking for a printer
    // context finds one.
    orvex::SetPrinterDcProvider(PRN2);
}

class DcProfile : public dlgtest::DialogTest {};

TEST_F(DcProfile, RectangleTextFillsMissingFields) {
    std::string ini = dir_ + "/rect.ini";
    // The nines make it visible that an absent key writes zeros and does not leave the array
    // alone.
    int32_t v[4] = {9, 9, 9, 9};
    RC1(v, ini.c_str(), "Views", "Absent");
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[3], 0);
    WritePrivateProfileStringA("Views", "One", "5", ini.c_str());
    // A lone value is used for the missing fields too, so "5" gives 5, 5, 5, 5.
    RC1(v, ini.c_str(), "Views", "One");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i], 5);
    int32_t w[4] = {-1, 20, 300, -4000};
    ASSERT_EQ(RC2(w, ini.c_str(), "Views", "Plan"), 1);
    char text[64];
    GetPrivateProfileStringA("Views", "Plan", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "-1,20,300,-4000");
    RC1(v, ini.c_str(), "Views", "Plan");
    EXPECT_EQ(0, std::memcmp(v, w, sizeof v));
}

TEST(SmallHelpers, TriangleSidesAndAngles) {
    // Two sides and the angle between them give the third side by the law of cosines: for 10, 10
    // and 60 degrees, 100 + 100 - 2 x 100 x 0.5 = 100, whose root is 10.
    EXPECT_EQ(TG1(3, 4, kPi / 2), 5);
    EXPECT_EQ(TG1(10, 10, kPi / 3), 10);
    EXPECT_EQ(TG1(3, 4, std::numeric_limits<double>::infinity()), 0); // no angle, no side
    EXPECT_EQ(TG1(3, 4, std::nan("")), 0);
    // TG0 goes the other way and gives the angle opposite the third side: 9 + 16 - 25 = 0, so the
    // cosine is 0 and the angle is a right one.
    EXPECT_NEAR(TG0(3, 4, 5), kPi / 2, 1e-12);
    // The cosine would be (1 + 1 - 25) / 2 = -11.5, outside the range of acos, and the result is
    // that of -1. A side of length 0 would mean dividing by zero and gives 0 instead.
    EXPECT_NEAR(TG0(1, 1, 5), kPi, 1e-12); // no triangle: the angle stays defined
    EXPECT_EQ(TG0(0, 4, 5), 0.0);
}

TEST(SmallHelpers, RotateAroundRoundsHalfAwayFromZero) {
    POINT2D src[2] = {{20, 10}, {11, 11}}, dst[2];
    // The offset from the centre is what turns: (10, 0) becomes (0, 10), so the point lands on
    // (10, 20), and (1, 1) becomes (-1, 1), which gives (9, 11).
    POINT2D::Tab_RotateAround(src, 2, dst, 10, 10, kPi / 2);
    EXPECT_EQ(dst[0].x, 10);
    EXPECT_EQ(dst[0].y, 20);
    EXPECT_EQ(dst[1].x, 9);
    EXPECT_EQ(dst[1].y, 11);
    POINT2D::Tab_RotateAround(src, 1, dst, 0, 0, kPi / 6); // 10 cos 30 ... 17.32 - 5 = 12.32
    EXPECT_EQ(dst[0].x, 12);
    EXPECT_EQ(dst[0].y, 19); // 10 + 8.66 = 18.66
    // A coordinate of exactly a half goes up to 1; cutting off the fraction would give 0 for both.
    POINT2D half[1] = {{1, 0}};
    POINT2D::Tab_RotateAround(half, 1, dst, 0, 0, kPi / 3); // (0.5, 0.866)
    EXPECT_EQ(dst[0].x, 1);
    EXPECT_EQ(dst[0].y, 1);
    POINT2D neg[1] = {{-3, 0}};
    POINT2D::Tab_RotateAround(neg, 1, dst, 0, 0, kPi); // (3, -3.7e-16): no negative zero step
    EXPECT_EQ(dst[0].x, 3);
    EXPECT_EQ(dst[0].y, 0);
}

TEST(SmallHelpers, RangeCheckMessage) {
    // The limits are written with the decimal separator, which other tests change.
    SYSTEM_SetDecSep(',');
    double v = 5;
    char msg[kDb1MessageMax] = "";
    EXPECT_EQ(DB1(&v, 0, 4, msg), 0);
    EXPECT_STREQ(msg, "Valeur hors limites !\n( 0 -> 4 )");
    // The message buffer is optional: with null the check still returns its result.
    EXPECT_EQ(DB1(&v, 0, 4, nullptr), 0);
    // Both limits belong to the range, so 5 passes between 5 and 5.
    EXPECT_EQ(DB1(&v, 5, 5, msg), 1);
    v = 0.125;
    EXPECT_EQ(DB1(&v, 0.25, 1.5, msg), 0);
    EXPECT_STREQ(msg, "Valeur hors limites !\n( 0,25 -> 1,5 )");
    // The separator is program-wide and goes back to its default for the tests that follow.
    SYSTEM_ResetDecSep();
}

TEST(SmallHelpers, ModulesThatAreNotLoadedAreNotReleased) {
    EXPECT_EQ(ML1("/nonexistent/lib.so"), 0);
    EXPECT_EQ(ML1(""), 0);
    EXPECT_EQ(ML2("/nonexistent/lib.so"), 0u);
}

class ChangeAnyway : public dlgtest::DialogTest {
  protected:
    void TearDown() override {
        // Whether questions are asked is shared state that one of these tests switches off, so it
        // is restored before the base class tears down.
        orvex::ResetQuestions();
        DialogTest::TearDown();
    }
};

TEST_F(ChangeAnyway, AsksOnlyAnOpenDecisionBetweenTwoChoices) {
    // 2 means the decision is still open; a yes turns it into 0 and a no into 1. Equal choices, or
    // a -1 on either side, return the first choice without asking.
    int decision = 2;
    EXPECT_EQ(AMA1(&decision, 3, 3), 3);
    EXPECT_EQ(AMA1(&decision, -1, 3), -1);
    EXPECT_EQ(AMA1(&decision, 3, -1), 3);
    EXPECT_EQ(decision, 2);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    platform::ui::QueueMessageBoxAnswer(IDYES);
    // When the question is asked, the return value is the button, not a choice. Once the decision
    // is made, the first choice comes back again.
    EXPECT_EQ(AMA1(&decision, 3, 4), IDYES);
    EXPECT_EQ(decision, 0);
    ASSERT_EQ(orvex::MessageBoxLog().size(), 1u);
    EXPECT_EQ(orvex::MessageBoxLog()[0].caption, "Attention");
    EXPECT_EQ(orvex::MessageBoxLog()[0].text.substr(0, 5), "Akkor");
    EXPECT_EQ(AMA1(&decision, 3, 4), 3); // decided: no more questions
    decision = 2;
    platform::ui::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(AMA1(&decision, 3, 4), IDNO);
    EXPECT_EQ(decision, 1);
}

TEST_F(ChangeAnyway, QuestionsOffDecideNoSilently) {
    // With questions off an open decision is settled as if the answer had been no: IDNO is
    // returned, 1 is stored and no box appears.
    A10006(0);
    int decision = 2;
    EXPECT_EQ(AMA1(&decision, 1, 2), IDNO);
    EXPECT_EQ(decision, 1);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
}

} // namespace

namespace {

class PenBrushPreview : public dlgtest::DialogTest {};

// The screen DC is released before returning, so these probes do not add to the live objects
// counted at the end of the test.
COLORREF ScreenPixel(int x, int y) {
    HDC s = GetDC(0);
    COLORREF c = GetPixel(s, x, y);
    ReleaseDC(0, s);
    return c;
}

TEST_F(PenBrushPreview, FillsTheClientAreaWithBrushAndPen) {
    platform::GdiReset();
    // A popup without a border at (0, 0) has the same client and screen coordinates, so client
    // positions can be passed straight to ScreenPixel.
    HWND w =
        CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    RECT rc;
    GetClientRect(w, &rc);
    SPEN pen;
    SBRUSH brush;
    CLR0(&pen, PS_SOLID, 1, RGB(0, 0, 255), &brush, BS_SOLID, RGB(255, 0, 0), 0);
    CLR6(w, &pen, &brush);
    // The centre shows the brush, and column 0 shows the outline drawn by the pen.
    EXPECT_EQ(ScreenPixel(rc.right / 2, rc.bottom / 2), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(0, rc.bottom / 2), RGB(0, 0, 255));
    // A hollow brush shows white; a null pen is drawn white.
    CLR0(&pen, PS_NULL, 1, RGB(0, 0, 255), &brush, BS_HOLLOW, RGB(255, 0, 0), 0);
    CLR6(w, &pen, &brush);
    EXPECT_EQ(ScreenPixel(rc.right / 2, rc.bottom / 2), RGB(255, 255, 255));
    EXPECT_EQ(ScreenPixel(0, rc.bottom / 2), RGB(255, 255, 255));
    // Without a pen the outline takes the brush's colour.
    CLR0(nullptr, 0, 0, 0, &brush, BS_SOLID, RGB(0, 128, 0), 0);
    CLR6(w, nullptr, &brush);
    EXPECT_EQ(ScreenPixel(0, rc.bottom / 2), RGB(0, 128, 0));
    DestroyWindow(w);
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
}

} // namespace

namespace {

TEST(SmallHelpers, ModuleReleaseCountsLoads) {
    const std::string path = std::string(ORVEX_GDIP_STUB_DIR) + "libgdip.so";
    const size_t before = platform::LoadedModules();
    // ML2 takes one load and LoadLibraryA a second on the same handle. ML1 gives back one load a
    // call, so it takes two calls until the module is gone, and a third returns 0.
    HMODULE h = ML2(path.c_str());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(LoadLibraryA(path.c_str()), h); // two loads
    EXPECT_EQ(ML1(path.c_str()), 1);
    EXPECT_EQ(platform::LoadedModules(), before + 1); // one load left
    EXPECT_EQ(ML1(path.c_str()), 1);
    EXPECT_EQ(platform::LoadedModules(), before);
    EXPECT_EQ(ML1(path.c_str()), 0); // not loaded: nothing to release, nothing left loaded
    EXPECT_EQ(platform::LoadedModules(), before);
}

class WorldPoint : public dlgtest::DialogTest {};

TEST_F(WorldPoint, ClientCentreIsTheWorldCentre) {
    platform::GdiReset();
    HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    RECT rc;
    GetClientRect(w, &rc);
    RECT2D world{0, 0, 1000, 500};
    POINT centre{rc.right / 2, rc.bottom / 2}, top{rc.right / 2, 10};
    POINT2D p{}, q{};
    WD3(w, &world, &centre, &p);
    WD3(w, &world, &top, &q);
    // A pixel covers about 2.5 world units across, so a tolerance of 4 stays below two pixels.
    EXPECT_NEAR(p.x, 500, 4);
    EXPECT_NEAR(p.y, 250, 4);
    EXPECT_GT(q.y, p.y); // up the window is up the world
    DestroyWindow(w);
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
}

} // namespace
