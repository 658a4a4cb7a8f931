// Fingerprints of the kitchen families as a designer lays and edits them: each stage's object
// records, estimate lines and plan and perspective pictures hashed, one line per family and
// stage (saving and reading back is one of the stages; a saved file carries the time it was
// written). Not a check by itself: run on two builds (say, before and after a change
// to how the edits find what they touch) and compare the printed lines, which must be the same.
//   test_demo --gtest_also_run_disabled_tests --gtest_filter='KitchenFingerprints.*'
#include "tests/demo/kitchen_runs.h"

#include "engine/model/estimate/estimate_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class KitchenFingerprints : public demotest::KitchenRunsSession {
  protected:
    static void Mix(uint64_t* h, const void* bytes, size_t n) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < n; ++i) {
            *h ^= p[i];
            *h *= 1099511628211ull;
        }
    }

    // The hashes of what the designer has now: the object records, the estimate lines, the
    // plan's and the perspective's pictures.
    std::string Stage(const std::string& family, const std::string& stage) {
        SCENE* s = Scene();
        uint64_t objects = 14695981039346656037ull, lines = objects, plan = objects,
                 perspective = objects;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            Mix(&objects, s->UseObject(r), sizeof(OBJECT));
            ESTIMLINE line{};
            orvex::GetObjectEstimLine(s, r, 100, &line, 2, 1);
            Mix(&lines, &line, sizeof line);
        }
        ESTIMLINE summary{};
        orvex::GetHeadingEstimLine(s, -1, &summary, 3);
        Mix(&lines, &summary, sizeof summary);
        auto picture = [&](int mode, uint64_t* h) {
            const std::string name = copy_.Path("fingerprint.bmp");
            EXPECT_EQ(SV0000(0, mode), 1);
            EXPECT_EQ(SF1005(0, name.c_str(), 400, 300, "FFFFFF", 0, -1, 1), 1);
            const std::string bytes = testsupport::ReadHostFile(name);
            Mix(h, bytes.data(), bytes.size());
        };
        picture(0, &plan);
        picture(4, &perspective);
        SV0000(0, 0);
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s %s objects %d records %016llx lines %016llx plan %016llx "
                      "perspective %016llx\n",
                      family.c_str(), stage.c_str(), s->GetObjectNb(), (unsigned long long)objects,
                      (unsigned long long)lines, (unsigned long long)plan,
                      (unsigned long long)perspective);
        return text;
    }
};

TEST_F(KitchenFingerprints, DISABLED_FamiliesLaidAndEdited) {
    struct Room {
        const char* scene;
        std::vector<int> sides; // the runs' sides, the first one the long run
    };
    const Room rooms[] = {{"0010.SCN", {2}}, {"0011.SCN", {2, 3}}, {"1111.SCN", {2, 3, 1}}};
    struct Place {
        bool counterClockwise;
        int dx, dy;
    };
    const Place places[] = {{false, 0, 0}, {true, -3000, 700}, {false, 20000, 15000}};
    std::string out;
    for (const Room& room : rooms)
        for (const Place& place : places)
            for (const char* worktop : {"PT120", "PE120"}) {
                const std::string family = std::string(room.scene) +
                                           (place.counterClockwise ? "/ccw" : "/cw") + "/" +
                                           std::to_string(place.dx) + "/" + worktop;
                SCOPED_TRACE(family);
                OpenSized(room.scene, 3600, 3000, place.counterClockwise, place.dx, place.dy);
                ASSERT_FALSE(HasFatalFailure());
                // The long run with DEMO2's dishwasher, the others from their far ends back.
                std::vector<int32_t> units;
                for (size_t k = 0; k < room.sides.size(); ++k) {
                    const std::vector<int32_t> run = DropRun(
                        room.sides[k], k == 0 ? 0 : 600,
                        demotest::BaseUnitsOf(k == 0 ? 3000 : 1800, k == 0), k != 0, worktop);
                    units.insert(units.end(), run.begin(), run.end());
                }
                out += Stage(family, "runs");
                ASSERT_GE(units.size(), 3u);
                // A sink and a hob set into the worktop over the first units, the worktop laid
                // again after each as the desktop does.
                DropOver(units[0], {"DEMO", "EVIER", 800}, 50);
                SE1013(0, "DEMO", worktop, "0", 1);
                DropOver(units[2], {"DEMO", "PLAQUE", 600}, 20);
                SE1013(0, "DEMO", worktop, "0", 1);
                out += Stage(family, "set-in");
                // A unit moved along and then into its wall, each pushed.
                MoveBy(units[1], 40, 0);
                SE1013(0, "DEMO", worktop, "0", 1);
                MoveBy(units.back(), 0, -150);
                SE1013(0, "DEMO", worktop, "0", 1);
                out += Stage(family, "moved");
                // A unit deleted, that undone and redone and undone again.
                ASSERT_EQ(SSL003(0, std::to_string(units[1]).c_str()), 1);
                SE1010(0);
                SE1013(0, "DEMO", worktop, "0", 1);
                out += Stage(family, "deleted");
                SE1000(0);
                out += Stage(family, "undone");
                SE1000(0);
                out += Stage(family, "redone");
                SE1000(0);
                demotest::LayTrims();
                out += Stage(family, "trims");
                // Saved and read back.
                const std::string file = copy_.Path("fingerprint-kitchen.scn");
                ASSERT_EQ(SF1001(0, file.c_str()), 1);
                ASSERT_EQ(SF1000(0, file.c_str()), 1);
                out += Stage(family, "reloaded");
                // A unit dropped at the end of the long run once more after the reload.
                demotest::RunUnit extra{"DEMO", "MB1P030", 300};
                DropOver(units[0], extra, -400, 300);
                SE1013(0, "DEMO", worktop, "0", 1);
                out += Stage(family, "dropped");
            }
    std::printf("%s", out.c_str());
}

} // namespace
