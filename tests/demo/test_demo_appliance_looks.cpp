// The appliances that stand in sight among the units show a maker's front, never a plain steel
// box: the ovens of both catalogues (seen in their column's opening) a dark door with a smoked
// glass window and a steel handle bar across it under a control strip, the microwave its smoked
// glass door and graphite control strip, the telescopic hood its graphite visor under a grille.
// Seen in the pictures the engine draws of the catalogues' articles (the desktop's catalogue
// tree and its preview show them), each alone and framed whole, against the dishwasher that is
// built in behind a unit's door and stays a plain steel box.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/demo_scene_session.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The pixels of a filled dark area (no channel above 0x50, and so its four neighbours): a front's
// glass or graphite, never the thin outlines every drawing has.
int DarkAreaPixels(const demotest::Bitmap& p) {
    auto dark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
        const uint32_t c = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        return std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}) <= 0x50;
    };
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (dark(x, y) && dark(x - 1, y) && dark(x + 1, y) && dark(x, y - 1) && dark(x, y + 1))
                ++n;
    return n;
}

class ApplianceLooks : public demotest::DemoSceneSession {
  protected:
    // The picture of DEMO2's block of that rank (from 1), as the catalogue tree is given it.
    demotest::Bitmap BlockPicture(int rank) {
        const std::string file = copy_.Path("block.BMP");
        if (SF1015(0, "DEMO2", std::to_string(rank).c_str(), 2, 0, 4, file.c_str(), kSide, kSide,
                   "", 0, 75, 2) != 1)
            return demotest::Bitmap(std::string());
        std::ifstream in(copy_.Path(std::to_string(rank) + ".BMP"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return demotest::Bitmap(bytes.str());
    }
    // The picture of an article, as the desktop's preview is given it.
    demotest::Bitmap ArticlePicture(const char* catalog, const char* reference) {
        const std::string file = copy_.Path(std::string(reference) + ".BMP");
        if (SF1012(0, catalog, reference, 0, 0, 4, file.c_str(), kSide, kSide, "", 0, 75, 2) != 1)
            return demotest::Bitmap(std::string());
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return demotest::Bitmap(bytes.str());
    }
    static constexpr int kSide = 200;
};

// The light pixels (no channel under 0x90) and the dark ones (no channel above `darkest`) of a
// picture; a pixel outside it is neither.
struct Shades {
    const demotest::Bitmap& p;
    uint32_t darkest;
    uint32_t At(int x, int y) const { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < p.width && y < p.height; }
    bool Light(int x, int y) const {
        const uint32_t c = In(x, y) ? At(x, y) : 0;
        return In(x, y) && std::min({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}) >= 0x90;
    }
    bool Dark(int x, int y) const {
        const uint32_t c = In(x, y) ? At(x, y) : 0;
        return In(x, y) && std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}) <= darkest;
    }
};

// The pixels of a light bar lying on a dark door (a handle across it): light, with light pixels
// either side along it and dark pixels within `reach` above and below it.
int BarOnDarkPixels(const demotest::Bitmap& p, int reach) {
    const Shades sh{p, 0x50};
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!sh.Light(x, y) || !sh.Light(x - 1, y) || !sh.Light(x + 1, y)) continue;
            bool above = false, below = false;
            for (int d = 1; d <= reach; ++d)
                above = above || sh.Dark(x, y - d), below = below || sh.Dark(x, y + d);
            if (above && below) ++n;
        }
    return n;
}

// The pixels of dark slots in a light body (a grille): dark, with dark pixels above and below
// along the slot and light pixels within `reach` left and right of it.
int SlotPixels(const demotest::Bitmap& p, int reach) {
    const Shades sh{p, 0x60};
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!sh.Dark(x, y) || !sh.Dark(x, y - 1) || !sh.Dark(x, y + 1)) continue;
            bool left = false, right = false;
            for (int d = 1; d <= reach; ++d)
                left = left || sh.Light(x - d, y), right = right || sh.Light(x + d, y);
            if (left && right) ++n;
        }
    return n;
}

// Each appliance seen among the units, in the picture the desktop's preview shows: more of it
// dark glass or graphite than the plain dishwasher's body has (its front, not a steel box), and
// what makes it that appliance: the ovens' steel handle bar across their dark door, the
// hood's dark grille slots in its steel body.
TEST_F(ApplianceLooks, TheOvensTheMicrowaveAndTheHoodShowWhatTheyAre) {
    ASSERT_EQ(SF1000(0, copy_.Path("0010.SCN").c_str()), 1);
    ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
    ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
    const demotest::Bitmap dishwasher = ArticlePicture("DEMO2", "NLV");
    ASSERT_TRUE(dishwasher.error.empty()) << dishwasher.error;
    const int plain = DarkAreaPixels(dishwasher);
    const int plainBars = BarOnDarkPixels(dishwasher, 12), plainSlots = SlotPixels(dishwasher, 4);
    struct Case {
        const char* catalog;
        const char* reference;
        int share; // at least this many hundredths of the picture more in dark fronts
        bool handle, grille;
    } const cases[] = {{"DEMO", "FOUR", 15, true, false},
                       {"DEMO2", "NFOUR60", 15, true, false},
                       {"DEMO2", "NMICRO60", 8, false, false},
                       {"DEMO2", "NHOTTE", 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.catalog) + " " + c.reference);
        const demotest::Bitmap picture = ArticlePicture(c.catalog, c.reference);
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_GE(DarkAreaPixels(picture) - plain, picture.width * picture.height * c.share / 100)
            << "dark: " << DarkAreaPixels(picture) << ", the plain dishwasher's " << plain;
        if (c.handle) {
            EXPECT_GE(BarOnDarkPixels(picture, 12) - plainBars, picture.width / 4)
                << "a handle bar across the door: " << BarOnDarkPixels(picture, 12);
        }
        if (c.grille) {
            EXPECT_GE(SlotPixels(picture, 4) - plainSlots, 20)
                << "grille slots: " << SlotPixels(picture, 4);
        }
    }
}

TEST_F(ApplianceLooks, TheMicrowaveAndTheHoodShowAMakersFront) {
    ASSERT_EQ(SF1000(0, copy_.Path("0010.SCN").c_str()), 1);
    ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
    // DEMO2's blocks in their order: the oven, the microwave, the dishwasher, the hood. The
    // dishwasher, built in behind a unit's door, is the plain steel box.
    const demotest::Bitmap dishwasher = BlockPicture(3);
    ASSERT_TRUE(dishwasher.error.empty()) << dishwasher.error;
    const int plain = DarkAreaPixels(dishwasher);
    struct Case {
        const char* name;
        int rank;
        int share; // at least this many hundredths of the picture more in dark fronts
    } const cases[] = {{"the microwave", 2, 8}, {"the hood", 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const demotest::Bitmap picture = BlockPicture(c.rank);
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_GE(DarkAreaPixels(picture) - plain, picture.width * picture.height * c.share / 100)
            << "dark: " << DarkAreaPixels(picture) << ", the plain dishwasher's " << plain;
    }
}

} // namespace
