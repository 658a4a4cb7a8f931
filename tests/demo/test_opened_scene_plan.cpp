// Scenes built through the engine's calls alone (as a script or the demo's generator builds
// them: a template opened and furnished, a room laid counter-clockwise and moved on the plan, a
// galley given a second window), saved, then opened again as the desktop opens a project: the
// plan shows the kitchen, framed.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/demo_scene_session.h"
#include "tests/support/room_walls.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_view.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A scene as a script builds it through the engine's calls: a template opened or a room drawn
// wall by wall, units put at scene points (no plan ever drawn or zoomed), worktops laid.
struct BuiltScene {
    const char* name;
    const char* room;      // the template opened; none: a room drawn wall by wall
    bool counterClockwise; // its walls laid the other way round
    int dx, dy;            // the room's corner (drawn rooms) or how far it was moved (templates)
    int lastMode;          // the draw mode the scene was saved in
    bool secondWindow;
};

const BuiltScene kBuiltScenes[] = {
    {"a U on 0111, saved in 3D", "0111.SCN", false, 0, 0, 4, false},
    {"an L in a room drawn counter-clockwise", nullptr, true, 0, 0, 0, false},
    {"an L in a room drawn counter-clockwise away from the origin", nullptr, true, 6000, 4000, 1, false},
    {"a galley on 1010 with a second window", "1010.SCN", false, 0, 0, 0, true},
    {"a U on 0111 moved away after its plan was framed", "0111.SCN", true, 9000, -7000, 0, false},
};

class OpenedScenePlan : public demotest::DemoSceneSession {
  protected:
    // The box of the room and the kitchen on the plan: every object's footprint.
    RECT2D ObjectsBox() {
        RECT2D box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* o = Scene()->UseObject(r);
            if (!o || (o->state & kObjDeleted) || o->kind == OBJTYPE_GROUP) continue;
            POINT2D f[4];
            o->GetFootprint2D(f);
            for (const POINT2D& p : f) {
                const int32_t x = p.x, y = p.y;
                box.xmin = std::min(int32_t(box.xmin), x), box.xmax = std::max(int32_t(box.xmax), x);
                box.ymin = std::min(int32_t(box.ymin), y), box.ymax = std::max(int32_t(box.ymax), y);
            }
        }
        return box;
    }

    // Units along the bottom and left walls of the room from (x0, y0) to y1, put at scene
    // points, then worktops.
    void PutUnits(double x0, double y0, double y1) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(SE1012(0, "DEMO", "MB1P060", 0, -1, -1, -1, int(x0 + 300 + 600 * i),
                             int(y0 + 20), 0, 0, 0.0, 0, 0, 0),
                      0);
            ASSERT_GE(SE1012(0, "DEMO", "MB1P060", 0, -1, -1, -1, int(x0 + 600),
                             int(y1 - 900 - 600 * i), 0, 0, 270.0, 0, 0, 0),
                      0);
        }
        SE1013(0, "DEMO", "PT120", "0", 1);
    }

    void Build(const BuiltScene& b) {
        double x0 = -1800, y0 = -1500, x1 = 1800, y1 = 1500;
        if (b.room) {
            ASSERT_EQ(SF1000(0, copy_.Path(b.room).c_str()), 1);
            if (b.counterClockwise) {
                ASSERT_TRUE(testsupport::LayWallsTheOtherWay(0, Scene()));
            }
            x0 = -Scene()->room.x / 2.0 + 100, x1 = Scene()->room.x / 2.0 - 100;
            y0 = -Scene()->room.y / 2.0 + 100, y1 = Scene()->room.y / 2.0 - 100;
        } else {
            ASSERT_EQ(SF1016(0, 0, 3600, 3000, 2500), 1);
            x0 = b.dx, y0 = b.dy, x1 = b.dx + 3600, y1 = b.dy + 3000;
            const POINT3D c[4] = {{int32_t(x0), int32_t(y0), 0, 0}, {int32_t(x1), int32_t(y0), 0, 0},
                                  {int32_t(x1), int32_t(y1), 0, 0}, {int32_t(x0), int32_t(y1), 0, 0}};
            for (int k = 0; k < 4; ++k) {
                POINT3D from = c[b.counterClockwise ? k : (4 - k) % 4];
                POINT3D to = c[b.counterClockwise ? (k + 1) % 4 : (3 - k + 4) % 4];
                ASSERT_GE(orvex::PutSystemObject(Scene(), OBJTYPE_WALL, &from, &to, 0, -1, 2500, 0),
                          0);
            }
        }
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        PutUnits(x0, y0, y1);
        if (HasFatalFailure()) return;
        if (b.secondWindow) {
            ASSERT_GE(SE1012(0, "PIECE.CAT", "FE080", 0, -1, -1, -1, int(x0 + 700), int(y1), 1000,
                             0, 0.0, 0, 0, 0),
                      0);
        }
        if (b.room && (b.dx || b.dy)) {
            // The plan framed, then the whole room moved away from what it shows.
            ASSERT_EQ(SV0000(0, 0), 1);
            ASSERT_EQ(SZ1005(0), 1);
            ASSERT_EQ(SE1015(0), 1);
            ASSERT_EQ(SSL005(0, 0, 0, 0, 0, 0, 0, b.dx, b.dy, 0, 0, 0, 0, 0, 0, 0), 1);
            ASSERT_EQ(SSL003(0, ""), 1);
        }
        ASSERT_EQ(SV0000(0, b.lastMode), 1);
    }
};

// Each scene saved and opened again as the desktop opens a project (the file read, the plan's
// mode set): the plan's window takes in every object, walls included, and the objects fill it
// on its longer way, whatever window the file held.
TEST_F(OpenedScenePlan, ASavedSceneOpensWithItsPlanFramed) {
    for (const BuiltScene& b : kBuiltScenes) {
        SCOPED_TRACE(b.name);
        Build(b);
        if (HasFatalFailure()) return;
        const std::string file = copy_.Path("built.scn");
        ASSERT_EQ(SF1001(0, file.c_str()), 1);
        ASSERT_EQ(SF1016(0, 0, -1, -1, -1), 1);
        ASSERT_EQ(SF1000(0, file.c_str()), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        if (const char* keep = std::getenv("OPENED_PLAN_KEEP"))
            std::filesystem::copy_file(file, std::string(keep) + "/" + b.name + ".scn",
                                       std::filesystem::copy_options::overwrite_existing);
        const RECT2D objects = ObjectsBox();
        RECT2D window{};
        orvex::GetZoomWindowRect2D(Scene(), &window, 0);
        const int32_t wx0 = window.xmin, wy0 = window.ymin, wx1 = window.xmax, wy1 = window.ymax;
        const int32_t ox0 = objects.xmin, oy0 = objects.ymin, ox1 = objects.xmax, oy1 = objects.ymax;
        EXPECT_TRUE(wx0 <= ox0 && wy0 <= oy0 && wx1 >= ox1 && wy1 >= oy1)
            << "the plan shows (" << wx0 << ", " << wy0 << ")-(" << wx1 << ", " << wy1
            << ") of the objects at (" << ox0 << ", " << oy0 << ")-(" << ox1 << ", " << oy1 << ")";
        const double across = double(ox1 - ox0) / std::max(1, wx1 - wx0);
        const double down = double(oy1 - oy0) / std::max(1, wy1 - wy0);
        EXPECT_GT(std::max(across, down), 0.7) << "the objects are small in the plan";
    }
}

// A plan window the designer chose that shows any of the scene is the designer's: opened
// again, the plan shows the same window.
TEST_F(OpenedScenePlan, ADesignersZoomOnPartOfThePlanIsKept) {
    Build(kBuiltScenes[0]);
    if (HasFatalFailure()) return;
    ASSERT_EQ(SV0000(0, 0), 1);
    const RECT2D corner{-2000, -1700, -500, -600};
    ASSERT_EQ(orvex::SetZoomRect2D(Scene(), &corner, 0), 1);
    RECT2D before{};
    orvex::GetZoomWindowRect2D(Scene(), &before, 0);
    const std::string file = copy_.Path("zoomed.scn");
    ASSERT_EQ(SF1001(0, file.c_str()), 1);
    ASSERT_EQ(SF1000(0, file.c_str()), 1);
    ASSERT_EQ(SV0000(0, 0), 1);
    RECT2D after{};
    orvex::GetZoomWindowRect2D(Scene(), &after, 0);
    EXPECT_EQ(int32_t(after.xmin), int32_t(before.xmin));
    EXPECT_EQ(int32_t(after.ymin), int32_t(before.ymin));
    EXPECT_EQ(int32_t(after.xmax), int32_t(before.xmax));
    EXPECT_EQ(int32_t(after.ymax), int32_t(before.ymax));
}

} // namespace
