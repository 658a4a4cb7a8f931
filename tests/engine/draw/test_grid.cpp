// The drawing grid and the light direction: INI texts in millimetres and degrees, and the
// grid painter's nodes.
#include "engine/draw/grid.h"
#include "engine/draw/light.h"

#include "engine/base/number.h"
#include "engine/geometry/rect2d.h"
#include "platform/kernel/profile.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and user.ini, so a profile written by one test cannot be read by
// another. The ',' decimal separator is set for the length of the test, so number text that
// followed the system setting would show up as a mismatch. TearDown puts the separator back for
// later tests in the process.
class GridProfile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("grid");
        ini_ = (dir_ / "user.ini").string();
        SYSTEM_SetDecSep(',');
    }
    void TearDown() override {
        SYSTEM_ResetDecSep();
        fs::remove_all(dir_);
    }
    // Returns the raw text stored under the key, so the written form can be checked apart from the
    // reader. A missing key gives an empty string, and text beyond 511 characters is cut.
    std::string Read(const char* section, const char* key) {
        char text[512] = "";
        GetPrivateProfileStringA(section, key, "", text, sizeof text, ini_.c_str());
        return text;
    }
    fs::path dir_;
    std::string ini_;
};

TEST_F(GridProfile, WrittenInMillimetresAndReadInAnyUnit) {
    GRID g{};
    g.type = 3;
    // Positions and steps are scaled from the caller's unit to millimetres: at 0.1 mm per unit,
    // 100 is stored as 10.000000 and 7 as 0.700000.
    g.origin = {100, -250, 7, 0};
    g.sx = 50;
    g.sy = 25;
    g.sz = 0;
    // The three doubles are stored unscaled with at most eight significant digits, so 0.123456789
    // comes back as 0.12345679.
    g.d1 = 1.5;
    g.d2 = 0.123456789;
    g.d3 = -2;
    ASSERT_EQ(g.WriteProfile(8, "View", "Grid", ini_.c_str()), 1); // tenths of a millimetre
    EXPECT_EQ(Read("View", "Grid"),
              "3,10.000000,-25.000000,0.700000,5.000000,2.500000,0.000000,1.5,0.12345679,-2")
        << "numbers with '.' even under a ',' separator";

    GRID r;
    ASSERT_EQ(r.GetProfile(0, "View", "Grid", "", ini_.c_str()), 1);
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(r.origin.x, 10);
    EXPECT_EQ(r.origin.y, -25);
    EXPECT_EQ(r.origin.z, 1) << "0.7 mm rounds to 1 step";
    EXPECT_EQ(+r.sx, 5);
    EXPECT_EQ(+r.sy, 3) << "2.5 rounds half away from zero";
    EXPECT_DOUBLE_EQ(r.d1, 1.5);
    EXPECT_DOUBLE_EQ(r.d2, 0.12345679);
    EXPECT_DOUBLE_EQ(r.d3, -2);

    // Back in the first unit: the same millimetres.
    ASSERT_EQ(r.GetProfile(8, "View", "Grid", "", ini_.c_str()), 1);
    EXPECT_EQ(r.origin.x, 100);
    EXPECT_EQ(+r.sy, 25);
    ASSERT_EQ(r.GetProfile(3, "View", "Grid", "", ini_.c_str()), 1); // 32nds of an inch
    EXPECT_EQ(+r.sx, 6);                                             // 5 mm / 0.79375
}

TEST_F(GridProfile, MissingFieldsAndDefaults) {
    GRID r;
    // Fills the grid with a non-zero pattern, so a field the reader forgets to clear cannot pass
    // for 0.
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(r.GetProfile(0, "View", "Grid", "1,10,20", ini_.c_str()), 0)
        << "the last field is missing";
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.origin.x, 10);
    EXPECT_EQ(r.origin.y, 20);
    EXPECT_EQ(r.origin.z, 0);
    EXPECT_EQ(+r.sx, 0);
    EXPECT_EQ(+r.d3, 0);
    EXPECT_EQ(r.origin.flags, 0);
    // Eleven fields where ten are read: the surplus 5 is ignored and the result is still 1.
    EXPECT_EQ(r.GetProfile(0, "View", "Grid", "0,0,0,0,10,10,0,0,0,0,5", ini_.c_str()), 1);
    EXPECT_EQ(+r.sx, 10);
    EXPECT_EQ(r.GetProfile(0, "View", "Grid", "x,y", ini_.c_str()), 0);
    EXPECT_EQ(r.type, 0);
}

TEST_F(GridProfile, LightInDegrees) {
    LIGHT l{};
    l.position = {1, 2, 3, 4};
    l.value1 = -3;
    l.value2 = 12;
    // Angles are held in radians but stored as whole degrees, rounded half away from zero: 89.6
    // becomes 90 and -45.5 becomes -46.
    l.horizontal = 89.6 * M_PI / 180;
    l.vertical = -45.5 * M_PI / 180;
    ASSERT_EQ(l.WriteProfile("View", "Light", ini_.c_str()), 1);
    EXPECT_EQ(Read("View", "Light"), "-3,12,90,-46");
    LIGHT r{};
    r.position = {9, 9, 9, 9};
    ASSERT_EQ(r.GetProfile("View", "Light", "", ini_.c_str()), 1);
    EXPECT_EQ(r.value1, -3);
    EXPECT_EQ(r.value2, 12);
    EXPECT_DOUBLE_EQ(r.horizontal, 90 * M_PI / 180);
    EXPECT_DOUBLE_EQ(r.vertical, -46 * M_PI / 180);
    EXPECT_EQ(r.position.x, 9) << "the leading bytes are left alone";
    // The fourth field is missing, so the result is 0, yet the three fields present are still
    // taken and the vertical angle becomes 0.
    EXPECT_EQ(r.GetProfile("View", "None", "1,2,30", ini_.c_str()), 0);
    EXPECT_EQ(r.value2, 2);
    EXPECT_DOUBLE_EQ(r.horizontal, 30 * M_PI / 180);
    EXPECT_EQ(+r.vertical, 0);
}

// ---- Drawing ------------------------------------------------------------------------------

constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(GridDraw, NodesAreInvertedOnePixelEach) {
    gditest::Canvas canvas(40, 30);
    GRID g{};
    g.origin = {3, 1, 0, 0};
    g.sx = 10;
    g.sy = 5;
    // Nodes are expected outside the area too, because it is grown by one step on each side. The
    // first y node, 1, is the one at or before the grown edge 3. Its x counterpart would be -7,
    // which is off the canvas.
    RECT2D area{12, 8, 31, 17};
    g.Draw(canvas.dc, &area);
    // Grown by one step: x from 2 .. 41, y from 3 .. 22; nodes x = 3, 13, 23, 33 (43 is past)
    // and y = 1 (at or before 3), 6, 11, 16, 21.
    const std::string picture = canvas.Picture(RGB(0, 0, 0));
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 4 * 5) << picture;
    for (int x : {3, 13, 23, 33})
        for (int y : {1, 6, 11, 16, 21})
            EXPECT_EQ(canvas.At(x, y), RGB(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN) << "the raster mode is restored";
    // Drawing again inverts them back.
    g.Draw(canvas.dc, &area);
    EXPECT_EQ(canvas.Count(kWhite), 40 * 30);
}

TEST(GridDraw, NothingForEmptyAreasOrSmallSteps) {
    gditest::Canvas canvas(40, 30);
    GRID g{};
    // One axis that is too fine suppresses the whole grid, even though the 10-pixel step on the
    // other axis would be wide enough.
    g.sx = 3;
    g.sy = 10;
    RECT2D area{0, 0, 39, 29};
    g.Draw(canvas.dc, &area);
    EXPECT_EQ(canvas.Count(kWhite), 40 * 30) << "a 3-pixel step draws nothing";
    g.sx = 10;
    RECT2D empty{10, 0, 10, 29};
    g.Draw(canvas.dc, &empty);
    EXPECT_EQ(canvas.Count(kWhite), 40 * 30);
    // A mapping that shrinks 10 units to 2 pixels.
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    // The limit applies to device pixels, not logical units: the 10-unit steps shrink to 10 * 10 /
    // 50 = 2 pixels and nothing is drawn.
    SetWindowExtEx(canvas.dc, 50, 50, nullptr);
    SetViewportExtEx(canvas.dc, 10, 10, nullptr);
    g.Draw(canvas.dc, &area);
    EXPECT_EQ(canvas.Count(kWhite), 40 * 30);
    g.sx = g.sy = 0;
    SetMapMode(canvas.dc, MM_TEXT);
    g.Draw(canvas.dc, &area);
    EXPECT_EQ(canvas.Count(kWhite), 40 * 30) << "zero steps";
}

} // namespace
