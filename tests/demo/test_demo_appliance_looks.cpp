// The other maker's appliances that stand in sight among the units, the microwave and the
// telescopic hood, show a maker's front: the microwave's smoked glass door and its graphite
// control strip, the hood's graphite visor, never a plain steel box. Seen in the pictures the
// engine draws of the catalogue's blocks (the desktop's catalogue tree shows them), each block
// alone and framed whole, against the oven that is still a plain steel box (seen in the
// opening of the tall unit it is built into).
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
    static constexpr int kSide = 200;
};

TEST_F(ApplianceLooks, TheMicrowaveAndTheHoodShowAMakersFront) {
    ASSERT_EQ(SF1000(0, copy_.Path("0010.SCN").c_str()), 1);
    ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
    // DEMO2's blocks in their order: the oven, the microwave, the dishwasher, the hood.
    const demotest::Bitmap oven = BlockPicture(1);
    ASSERT_TRUE(oven.error.empty()) << oven.error;
    const int plain = DarkAreaPixels(oven);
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
            << "dark: " << DarkAreaPixels(picture) << ", the plain oven's " << plain;
    }
}

} // namespace
