// Units dropped in the corners of the demo's room templates and at their open edges, through
// the calls the desktop makes (a drop on a pixel with the collision push on): each ends inside
// the room, against the wall it was dropped on and clear of its neighbours, whichever way round
// the room's walls were laid.
#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "tests/support/demo_data.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A large image: a pixel is well under a millimetre of the room.
constexpr int kImage = 20000;

class CornerPlacingExports : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok());
        ini_ = INIFILE_Get() ? INIFILE_Get() : "";
        const std::string engineIni = copy_.EngineIni();
        WritePrivateProfileStringA("Veltura", "BaseDir", "", engineIni.c_str());
        WritePrivateProfileStringA("Veltura", "CatalogsDir", "", engineIni.c_str());
        orvex::SetEngineModuleFolder(platform::EnginePath(copy_.Folder()).c_str());
        id_ = A10001("SPACE.INI");
        ASSERT_NE(id_, 0);
    }
    void TearDown() override {
        platform::ui::SetKeyDown(VK_CONTROL, false);
        if (id_) A10003(id_);
        SDK_ResetSessionsForTests();
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        LSCATINFO_Use()->Clear();
        orvex::ResetSceneLookupCaches();
        orvex::SetEngineModuleFolder(nullptr);
        INIFILE_Set(ini_.c_str());
    }
    // The room of a template: as it is stored (its walls laid clockwise), or with each wall laid
    // the other way round, from its end to its start, as a room drawn by hand may be.
    void Room(const std::string& name) {
        Load(name);
        if (GetParam()) return;
        std::vector<std::pair<POINT3D, POINT3D>> walls;
        for (int r = s->GetObjectNb() - 1; r >= 0; --r) {
            OBJECT* o = s->UseObject(r);
            if (o->kind != OBJTYPE_WALL || (o->state & kObjDeleted)) continue;
            POINT3D start{}, end{};
            double angle = 0;
            o->GetPutPos(0, &start, &angle);
            o->GetPutPos(1, &end, &angle);
            walls.emplace_back(end, start);
        }
        // Openings and the floor go with the walls: the room keeps its walls alone.
        ASSERT_EQ(SE1015(id_), 1);
        ASSERT_EQ(SE1010(id_), 1);
        for (auto& [from, to] : walls)
            ASSERT_GE(s->PutSystemObject(OBJTYPE_WALL, &from, &to, 0, -1, 2500, 0), 0);
    }
    // The room's inside: up to the face of each wall that looks into the room, up to the room's
    // box on the sides without a wall.
    RECT2D Inside() {
        RECT2D r{-s->room.x / 2, -s->room.y / 2, s->room.x / 2, s->room.y / 2};
        for (int k = 0; k < s->GetObjectNb(); ++k) {
            OBJECT* w = s->UseObject(k);
            if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            RECT2D b{};
            b.SetFromPoints(f, 4);
            if (b.xmax - b.xmin > b.ymax - b.ymin) {
                if (b.ymin > 0) r.ymax = std::min(r.ymax, b.ymin);
                else r.ymin = std::max(r.ymin, b.ymax);
            } else {
                if (b.xmin > 0) r.xmax = std::min(r.xmax, b.xmin);
                else r.xmin = std::max(r.xmin, b.xmax);
            }
        }
        return r;
    }
    static bool Within(const RECT2D& r, const RECT2D& room) {
        return r.xmin >= room.xmin - 1 && r.xmax <= room.xmax + 1 && r.ymin >= room.ymin - 1 &&
               r.ymax <= room.ymax + 1;
    }
    // How far two plan boxes overlap: the smaller of their overlaps across and along, 0 apart.
    static int32_t Overlap(const RECT2D& a, const RECT2D& b) {
        const int32_t x = std::min(a.xmax, b.xmax) - std::max(a.xmin, b.xmin);
        const int32_t y = std::min(a.ymax, b.ymax) - std::max(a.ymin, b.ymin);
        return std::max(0, std::min(x, y));
    }
    void Load(const std::string& name) {
        ASSERT_EQ(SF1000(id_, copy_.Path(name).c_str()), 1) << name;
        IDATA* session = SDK_FindSession(id_);
        ASSERT_NE(session, nullptr);
        s = session->scene;
        ASSERT_NE(s, nullptr);
    }
    POINT2D Pixel(int32_t x, int32_t y) const {
        const POINT2D p{x, y};
        POINT2D out{};
        s->Point2DToPixel(kImage, kImage, 0, 0, &p, &out);
        return out;
    }
    RECT2D PlanRect(int32_t id) const {
        RECT2D r{};
        s->GetObjectRect2D(s->GetObjectRankFromId(id), &r, 1, 1);
        return r;
    }
    const OBJECT* Object(int32_t id) const { return s->UseObject(s->GetObjectRankFromId(id)); }
    int32_t Drop(const char* catalogue, const char* ref, int32_t x, int32_t y, double angle,
                 int percussion = -1) {
        const POINT2D p = Pixel(x, y);
        return SE1011(id_, catalogue, ref, 0, -1, -1, -1, kImage, kImage, p.x, p.y, -1, -1, angle,
                      0, percussion, 0);
    }
    std::string Describe(int32_t id) {
        const RECT2D r = PlanRect(id);
        const OBJECT* o = Object(id);
        return std::string(o->reference) + " at (" + std::to_string(r.xmin) + ", " +
               std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + ", " +
               std::to_string(r.ymax) + "), angle " + std::to_string(o->angle * 180 / M_PI) +
               " pos " + std::to_string(o->pos.x) + "," + std::to_string(o->pos.y);
    }

    testsupport::DemoCopy copy_;
    std::string ini_;
    int32_t id_ = 0;
    SCENE* s = nullptr;
};

// A corner of a room: the wall the corner unit stands against (top) and the side wall (left or
// right) the turned unit is dropped against.
struct Corner {
    const char* room;
    int side; // -1 left, 1 right
};
constexpr Corner kCorners[] = {{"1001.SCN", -1}, {"1011.SCN", -1}, {"1101.SCN", -1},
                               {"1111.SCN", -1}, {"1100.SCN", 1},  {"1110.SCN", 1},
                               {"1111.SCN", 1}};

// A unit turned a quarter to stand against a side wall and dropped there over the corner unit
// that stands against the top wall ends inside the room, its back flat against the side wall,
// beside the corner unit and not over it; the same with the oven column and another maker's
// dishwasher, the room's walls laid either way.
TEST_P(CornerPlacingExports, AUnitTurnedIntoACornerEndsAgainstTheSideWallBesideTheCornerUnit) {
    struct Article {
        const char* catalogue;
        const char* reference;
    };
    for (const Corner& c : kCorners) {
        for (const Article& a : {Article{"DEMO", "MB1P060"}, Article{"DEMO", "COF060"},
                                 Article{"DEMO2", "NLV"}}) {
            SCOPED_TRACE(std::string(c.room) + (c.side < 0 ? " left " : " right ") + a.reference);
            Room(c.room);
            const RECT2D room = Inside();
            // The corner unit, its back on the top wall, its side on the side wall.
            const int32_t corner =
                Drop("DEMO", "MB1P060", c.side < 0 ? room.xmin + 600 : room.xmax, room.ymax, 180);
            ASSERT_GE(corner, 0);
            const RECT2D cr = PlanRect(corner);
            ASSERT_TRUE(Within(cr, room)) << Describe(corner);
            // The turned unit: its back 5 mm into the side wall, its top 100 mm into the corner
            // unit.
            const double angle = c.side < 0 ? -90 : 90;
            const int32_t probe = Drop(a.catalogue, a.reference, 0, 0, angle, 0);
            ASSERT_GE(probe, 0);
            const RECT2D pr = PlanRect(probe);
            ASSERT_EQ(SE1010(id_), 1);
            const int32_t back = c.side < 0 ? room.xmin - 5 - pr.xmin : room.xmax + 5 - pr.xmax;
            const int32_t top = cr.ymin + 100 - pr.ymax;
            const int32_t unit = Drop(a.catalogue, a.reference, back, top, angle);
            ASSERT_GE(unit, 0);
            const RECT2D r = PlanRect(unit);
            EXPECT_TRUE(Within(r, room)) << Describe(unit);
            EXPECT_LE(std::abs(c.side < 0 ? r.xmin - room.xmin : room.xmax - r.xmax), 1)
                << "against the side wall: " << Describe(unit);
            EXPECT_NEAR(std::remainder(Object(unit)->angle - angle * M_PI / 180, 2 * M_PI), 0,
                        1e-6)
                << "facing the room: " << Describe(unit);
            EXPECT_LE(Overlap(r, cr), 1) << Describe(unit) << " over " << Describe(corner);
        }
    }
}

// The oven column dropped with its side into a side wall near the room's open edge is turned to
// face the room and ends inside it, its back flat against the wall, not past the wall's end.
TEST_P(CornerPlacingExports, AColumnDroppedSideOnIntoAWallAtTheOpenEdgeEndsInsideTheRoom) {
    struct Case {
        const char* room;
        int side; // -1 left, 1 right
        int edge; // -1 the open bottom edge, 1 the open top edge
    };
    for (const Case& c : {Case{"1001.SCN", -1, -1}, Case{"0011.SCN", -1, 1},
                          Case{"1100.SCN", 1, -1}, Case{"0110.SCN", 1, 1}}) {
        SCOPED_TRACE(std::string(c.room));
        for (double angle : {0.0, 180.0, 135.0, 225.0, 45.0, 315.0}) {
            for (int32_t from : {40, 150, 250}) {
                SCOPED_TRACE("angle " + std::to_string(angle) + ", " + std::to_string(from) +
                             " mm from the edge");
                Room(c.room);
                const RECT2D room = Inside();
                const int32_t probe = Drop("DEMO", "COF060", 0, 0, angle, 0);
                ASSERT_GE(probe, 0);
                const RECT2D pr = PlanRect(probe);
                ASSERT_EQ(SE1010(id_), 1);
                // A third of its width in the wall, its near side that far from the open edge.
                const int32_t into = (pr.xmax - pr.xmin) / 3;
                const int32_t x = c.side < 0 ? room.xmin - into - pr.xmin
                                             : room.xmax + into - pr.xmax;
                const int32_t y = c.edge < 0 ? room.ymin + from - pr.ymin
                                             : room.ymax - from - pr.ymax;
                const int32_t oven = Drop("DEMO", "COF060", x, y, angle);
                ASSERT_GE(oven, 0);
                const RECT2D r = PlanRect(oven);
                EXPECT_TRUE(Within(r, room)) << Describe(oven);
                EXPECT_LE(std::abs(c.side < 0 ? r.xmin - room.xmin : room.xmax - r.xmax), 1)
                    << "against the wall: " << Describe(oven);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walls, CornerPlacingExports, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "AsStored" : "CounterClockwise";
                         });

} // namespace
