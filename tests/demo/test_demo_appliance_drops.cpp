// Appliances dropped onto the units they go with, as the desktop drops them (by pixel, with the
// collision push): DEMO2's hood under a wall unit, and the ovens of both catalogues on the tall
// units. Each either shows where it was dropped or stands where it can be seen: never hidden
// inside a unit while the estimate prices it. Rooms of one wall either side, their walls as
// stored and laid the other way round.
#include "tests/demo/demo_scene_session.h"
#include "tests/support/kitchen_checker.h"
#include "tests/support/room_walls.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPixelsX = 1000;
constexpr int kPixelsY = 800;

struct Room {
    const char* name;
    bool otherWay;
    // The wall's face the units stand against, the run's direction and the units' angle.
    double faceX, faceY, ux, uy, angle;
};

class ApplianceDrops : public demotest::DemoSceneSession {
  protected:
    void Open(const Room& room) {
        ASSERT_EQ(SF1000(0, copy_.Path(room.name).c_str()), 1);
        if (room.otherWay) {
            ASSERT_TRUE(testsupport::LayWallsTheOtherWay(0, Scene()));
        }
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1004(0), 1);
    }

    // The face of the room's one wall, whichever way it was laid: its footprint's side toward
    // the plan's middle.
    double Face(bool horizontal) {
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* w = Scene()->UseObject(r);
            if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            double lo = 1e18, hi = -1e18;
            for (const POINT2D& p : f) {
                const double v = horizontal ? p.y : p.x;
                lo = std::min(lo, v), hi = std::max(hi, v);
            }
            return std::abs(lo) < std::abs(hi) ? lo : hi;
        }
        return 0;
    }

    // Drops an article as the desktop does, at a point along the wall, against it. Its id.
    int32_t Drop(const Room& room, const char* catalog, const char* reference, double along) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!o.InitFromReference(catalog, reference, 0, 0)) return -1;
        const bool horizontal = room.uy == 0;
        const double face = Face(horizontal);
        const double x = horizontal ? room.faceX + along * room.ux : face;
        const double y = horizontal ? face : room.faceY + along * room.uy;
        return SE1011(0, catalog, reference, 0, o.size.x, o.size.y, o.size.z, kPixelsX, kPixelsY,
                      SE1020(0, kPixelsX, kPixelsY, int(std::lround(x))),
                      SE1021(0, kPixelsX, kPixelsY, int(std::lround(y))), o.pos.z,
                      o.altitudeType, room.angle, 0, 1, 0);
    }

    // The checker's findings about the kitchen and its elevation, with the kitchen described.
    std::string Faults() {
        // These kitchens are dropped without their worktops: a bare base unit is no fault here.
        kitchencheck::Options options;
        options.worktopsLaid = false;
        return kitchencheck::Report(Scene(), options);
    }

    OBJECT* ById(int32_t id) {
        const int rank = Scene()->GetObjectRankFromId(id);
        return rank >= 0 ? Scene()->UseObject(rank) : nullptr;
    }
};

// The bottom wall of 0010 (units turned 0) and the top wall of 1000 (turned 180), each as
// stored and laid the other way.
std::vector<Room> Rooms() {
    std::vector<Room> rooms;
    for (bool otherWay : {false, true}) {
        rooms.push_back({"0010.SCN", otherWay, -1500, 0, 1, 0, 0});
        rooms.push_back({"1000.SCN", otherWay, 1500, 0, -1, 0, 180});
    }
    return rooms;
}

// DEMO2's hood dropped on a wall unit among others hangs below it, seen in plan, elevation and
// 3D: not within the wall unit's heights, its top at the unit's bottom.
TEST_F(ApplianceDrops, TheHoodDroppedUnderAWallUnitHangsBelowIt) {
    for (const Room& room : Rooms()) {
        SCOPED_TRACE(std::string(room.name) + (room.otherWay ? ", walls laid the other way" : ""));
        Open(room);
        if (HasFatalFailure()) return;
        // A run of three base units and three wall units over them; the hood dropped on the
        // middle wall unit, with no room beside it.
        int32_t wall = -1;
        for (double along : {0.0, 600.0, 1200.0}) {
            ASSERT_GE(Drop(room, "DEMO", "MB1P060", along), 0);
            const int32_t id = Drop(room, "DEMO", "MH1P060", along);
            ASSERT_GE(id, 0);
            if (along == 600.0) wall = id;
        }
        const int32_t hood = Drop(room, "DEMO2", "NHOTTE", 600);
        ASSERT_GE(hood, 0);
        int32_t hoodTop = 0, hoodBottom = 0, unitTop = 0, unitBottom = 0;
        ById(hood)->GetTopBottom(&hoodTop, &hoodBottom);
        ById(wall)->GetTopBottom(&unitTop, &unitBottom);
        EXPECT_EQ(hoodTop, unitBottom) << "the hood at " << hoodBottom << ".." << hoodTop
                                       << ", the wall unit at " << unitBottom << ".." << unitTop;
        EXPECT_GE(hoodBottom, 1000) << "the hood hangs over the worktop";
        const std::string faults = Faults();
        EXPECT_TRUE(faults.empty()) << faults;
    }
}

// The hood among the wall units, where none hangs over it, stays at its catalogue's height,
// seen.
TEST_F(ApplianceDrops, TheHoodAmongTheWallUnitsStaysWhereDropped) {
    const Room room = Rooms().front();
    Open(room);
    if (HasFatalFailure()) return;
    ASSERT_GE(Drop(room, "DEMO", "MB1P060", 0), 0);
    ASSERT_GE(Drop(room, "DEMO", "MH1P060", 0), 0);
    const int32_t hood = Drop(room, "DEMO2", "NHOTTE", 600);
    ASSERT_GE(hood, 0);
    OBJECT fresh;
    std::memset(&fresh, 0, sizeof fresh);
    ASSERT_TRUE(fresh.InitFromReference("DEMO2", "NHOTTE", 0, 0));
    // Packed fields, read as copies.
    const int32_t dropped = ById(hood)->pos.z, catalogued = fresh.pos.z;
    EXPECT_EQ(dropped, catalogued);
    const std::string faults = Faults();
    EXPECT_TRUE(faults.empty()) << faults;
}

// The ovens of both catalogues and DEMO2's microwave dropped on a tall unit of DEMO standing in a
// run: none is left hidden inside the column; each stands where it is seen, clear of every unit
// (with no room beside the column, in front of it).
TEST_F(ApplianceDrops, OvensDroppedOnATallUnitAreSeen) {
    struct Case {
        const char* column;
        const char* catalog;
        const char* reference;
    };
    const Case cases[] = {{"COF060", "DEMO", "FOUR"},
                          {"COF060", "DEMO2", "NFOUR60"},
                          {"COR060", "DEMO2", "NMICRO60"}};
    for (const Room& room : Rooms())
        for (const Case& c : cases)
            for (double along : {600.0, 1800.0}) {
                SCOPED_TRACE(std::string(room.name) +
                             (room.otherWay ? ", walls laid the other way" : "") + ": " +
                             c.reference + " on " + c.column + " at " + std::to_string(along));
                Open(room);
                if (HasFatalFailure()) return;
                // The column in a run, laid from its start: a base unit either side of it, a wall
                // unit over each.
                ASSERT_GE(Drop(room, "DEMO", "MB1P060", along - 600), 0);
                ASSERT_GE(Drop(room, "DEMO", "MH1P060", along - 600), 0);
                const int32_t column = Drop(room, "DEMO", c.column, along);
                ASSERT_GE(column, 0);
                ASSERT_GE(Drop(room, "DEMO", "MB1P060", along + 600), 0);
                ASSERT_GE(Drop(room, "DEMO", "MH1P060", along + 600), 0);
                const int32_t oven = Drop(room, c.catalog, c.reference, along);
                ASSERT_GE(oven, 0);
                int32_t top = 0, bottom = 0;
                ById(oven)->GetTopBottom(&top, &bottom);
                EXPECT_GT(top, bottom);
                const std::string faults = Faults();
                EXPECT_TRUE(faults.empty()) << faults;
            }
}

} // namespace
