// A kitchen of the desktop's project (its generic holding the model and front colour) saved and
// opened again as the desktop opens a project (the file read, the plan's mode set, the placing
// plan's layers loaded) draws its plan exactly as before it was saved: the wall units and
// DEMO2's hood keep their dashed outline over the base units, the worktops and trims their own.
// Checked over an L with the hood among its wall units, a U and a galley, walls laid either
// way, rooms at the origin and moved, both worktop ranges, saved from the plan, an elevation or
// the 3D view.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/kitchen_runs.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReopenCase {
    const char* name;
    const char* room;       // the template: its digits are the top, right, bottom and left walls
    bool leftLeg, rightLeg; // runs up the side walls
    bool topRun;            // a run against the top wall (the galley's other side)
    bool hood;              // DEMO2's hood among the bottom run's wall units
};

class ReopenedPlan : public demotest::KitchenRunsSession {
  protected:
    // The bottom run from its start corner with wall units over it, the legs and the top run
    // as asked, then the worktops and the trims of the worktop step.
    void Lay(const ReopenCase& c, bool counterClockwise, int dx, int dy, const char* worktop) {
        OpenSized(c.room, 3600, 3000, counterClockwise, dx, dy);
        if (HasFatalFailure()) return;
        // The project's generic as the desktop makes it: DEMO's first model, its second front
        // colour, which the units dropped then take.
        ASSERT_EQ(SS1004(0, 0, "DEMO.CAT"), 1);
        static char types[32768], finishes[32768];
        ASSERT_EQ(SG0002(0, 0, types, finishes), 1);
        ASSERT_EQ(SG0004(0, 0, types, finishes, 0, 1, 1), 1);
        ASSERT_EQ(SG0002(0, 0, types, finishes), 1);
        ASSERT_EQ(SG0004(0, 0, types, finishes, 1, 1, 1), 1);
        const std::vector<demotest::RunUnit> wallUnits(3, {"DEMO", "MH1P060", 600});
        std::vector<demotest::RunUnit> bottomWall = wallUnits;
        if (c.hood) bottomWall[1] = {"DEMO2", "NHOTTE", 600};
        std::vector<int32_t> ids;
        const auto drop = [&ids](const std::vector<int32_t>& run) {
            ids.insert(ids.end(), run.begin(), run.end());
        };
        drop(DropRun(2, 0, demotest::BaseUnitsOf(1800), false));
        drop(DropRun(2, 0, bottomWall, false));
        if (c.leftLeg) {
            drop(DropRun(3, SideLength(3) - 580 - 1200, demotest::BaseUnitsOf(1200), true));
            drop(DropRun(3, SideLength(3) - 1800, wallUnits, true));
        }
        if (c.rightLeg) {
            drop(DropRun(1, 580, demotest::BaseUnitsOf(1200), false));
            drop(DropRun(1, 0, wallUnits, false));
        }
        if (c.topRun) {
            drop(DropRun(0, 600, demotest::BaseUnitsOf(1800), false));
            drop(DropRun(0, 600, wallUnits, false));
        }
        for (int32_t id : ids)
            ASSERT_GE(id, 0);
        ASSERT_GT(SE1013(0, "DEMO", worktop, "0", 1), 0) << "the worktop step lays no worktop";
        demotest::LayTrims();
    }

    // The plan as the desktop's placing step shows it: plan mode, the placing plan's layers,
    // the picture exported for the work space.
    demotest::Bitmap Plan(const std::string& name) {
        EXPECT_EQ(SV0000(0, 0), 1);
        EXPECT_EQ(SS0010(0, copy_.Path("DOV.LAY").c_str(), "Furniture"), 1);
        const std::string file = copy_.Path(name + ".bmp");
        EXPECT_EQ(SF1005(0, file.c_str(), 900, 700, "FFFFFF", 0, -1, 1), 1);
        return demotest::Bitmap(testsupport::ReadHostFile(file));
    }
};

TEST_F(ReopenedPlan, AReopenedKitchenDrawsItsPlanAsBeforeItWasSaved) {
    const ReopenCase cases[] = {
        {"an L with the hood", "0011.SCN", true, false, false, true},
        {"a U", "0111.SCN", true, true, false, false},
        {"a galley with the hood", "1010.SCN", false, false, true, true},
    };
    struct Where {
        int dx, dy;
    };
    const Where offsets[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    // Saved from the plan, the full elevation and the 3D view.
    const int savedModes[] = {0, 2, 4};
    int kitchen = 0;
    for (const ReopenCase& c : cases)
        for (bool counterClockwise : {false, true})
            for (const char* worktop : {"PT120", "PE120"}) {
                const Where at = offsets[kitchen % 3];
                const int savedMode = savedModes[(kitchen / 3) % 3];
                ++kitchen;
                std::ostringstream name;
                name << c.name << ", " << worktop
                     << (counterClockwise ? ", walls counter-clockwise" : "") << ", moved by ("
                     << at.dx << ", " << at.dy << "), saved in draw mode " << savedMode;
                SCOPED_TRACE(name.str());
                Lay(c, counterClockwise, at.dx, at.dy, worktop);
                if (HasFatalFailure()) return;
                const demotest::Bitmap before = Plan("before");
                ASSERT_EQ(before.error, "");
                ASSERT_EQ(SV0000(0, savedMode), 1);
                const std::string file = copy_.Path("reopened.scn");
                ASSERT_EQ(SF1001(0, file.c_str()), 1);
                ASSERT_EQ(SF1016(0, 0, -1, -1, -1), 1);
                ASSERT_EQ(SF1000(0, file.c_str()), 1);
                const demotest::Bitmap after = Plan("after");
                ASSERT_EQ(after.error, "");
                ASSERT_EQ(after.pixels.size(), before.pixels.size());
                size_t changed = 0;
                int x0 = before.width, y0 = before.height, x1 = -1, y1 = -1;
                for (int y = 0; y < before.height; ++y)
                    for (int x = 0; x < before.width; ++x) {
                        const size_t i = size_t(y) * size_t(before.width) + size_t(x);
                        if (before.pixels[i] == after.pixels[i]) continue;
                        ++changed;
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
                EXPECT_EQ(changed, 0u) << "the reopened plan differs in columns " << x0 << "-" << x1
                                       << ", rows " << y0 << "-" << y1;
            }
}

} // namespace
