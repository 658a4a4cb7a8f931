// A kitchen saved with a priced unit, then its scene's currency rate damaged in the file the way
// fuzzing found it (next to nothing, negative, infinite, not a number) or left at the 0 of an
// old file, and opened again: the stored prices stay as they were, a unit dropped then is priced
// as the first one was (never at infinity), every total of the estimate is a number, and the
// designer is told of the damage once (an old file's 0 is no damage and tells nothing).
#include "tests/demo/dropping_session.h"

#include "engine/api/exports/scene_files.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

class DamagedRates : public demotest::DroppingSession {
  protected:
    static int ToldOf(const std::string& file) {
        int told = 0;
        for (const platform::ui::Event& e : platform::ui::Events())
            if (e.kind == platform::ui::EventKind::MessageBox &&
                e.text.find(file) != std::string::npos)
                ++told;
        return told;
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(DamagedRates, ARateThatIsNoRateIsMendedAndToldAndDropsArePricedAsAtRateOne) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct Case {
        const char* what;
        double rate;
        bool damage; // told, and the file saved again holds 1
    } cases[] = {
        {"0 (an old file)", 0.0, false},
        {"the smallest denormal", 4.9e-324, true},
        {"next to nothing", 1e-9, true},
        {"negative", -1.0, true},
        {"infinite", kInf, true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), true},
    };
    // A room with one priced unit against its top wall, saved.
    ASSERT_EQ(SF1000(0, copy_.Path("1111.SCN").c_str()), 1);
    ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
    ASSERT_EQ(SV0000(0, 0), 1);
    ASSERT_EQ(SZ1004(0), 1);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
    const int32_t first = Drop("MB1P060", x0 + 900, y1, 180);
    ASSERT_GE(first, 0);
    const double firstGross = Object(first)->grossPrice;
    ASSERT_GT(firstGross, 0) << "the unit is priced";
    const std::string sound = copy_.Path("priced.scn");
    ASSERT_EQ(SF1001(0, sound.c_str()), 1);
    const std::string bytes = Bytes(sound);
    const size_t at = offsetof(SCENE, currencyRate);
    ASSERT_GT(bytes.size(), at + sizeof(double));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        std::memcpy(damaged.data() + at, &c.rate, sizeof c.rate);
        const std::string path = copy_.Path("rate.scn");
        Put(path, damaged);
        platform::ui::ClearEvents();
        ASSERT_EQ(SF1000(0, path.c_str()), 1) << "a file that loaded before loads";
        EXPECT_EQ(ToldOf(path), c.damage ? 1 : 0);
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1004(0), 1);
        SCENE* s = Scene();
        EXPECT_EQ(+s->currencyRate, 1.0);
        ASSERT_NE(Object(first), nullptr);
        EXPECT_EQ(+Object(first)->grossPrice, firstGross) << "the stored price is kept";

        // A second unit beside the first: priced as the first, as are the estimate's totals.
        const int32_t second = Drop("MB1P060", x0 + 1500, y1, 180);
        ASSERT_GE(second, 0);
        EXPECT_DOUBLE_EQ(+Object(second)->grossPrice, firstGross);
        double t[kTotalSlots] = {};
        orvex::ComputeTotalsBySlot(s, -1, t, s->priceDecimals, 1);
        for (int slot = 0; slot < kTotalSlots; ++slot)
            EXPECT_TRUE(std::isfinite(t[slot])) << "total slot " << slot;
        EXPECT_NEAR(t[kTotalGrossExcl], 2 * firstGross, 0.01) << "in cents";

        // Saved again, the file holds a rate, and opens without a word.
        const std::string again = copy_.Path("rate-again.scn");
        ASSERT_EQ(SF1001(0, again.c_str()), 1);
        double stored = 0;
        std::memcpy(&stored, Bytes(again).data() + at, sizeof stored);
        EXPECT_EQ(stored, 1.0);
        platform::ui::ClearEvents();
        ASSERT_EQ(SF1000(0, again.c_str()), 1);
        EXPECT_EQ(ToldOf(again), 0);
    }
}

} // namespace
