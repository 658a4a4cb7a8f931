// A scene session in which kitchens are laid as the desktop lays them: a room template opened
// (its walls laid the other way and the whole room moved on the plan when asked), articles
// dropped by pixel with the collision push and moved with it, the result judged by the kitchen
// checker.
#pragma once

#include "tests/demo/demo_scene_session.h"
#include "tests/support/kitchen_checker.h"
#include "tests/support/room_walls.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace demotest {

// The work space the drops are given in pixels of, as the desktop's plan.
constexpr int kDropPixelsX = 1000;
constexpr int kDropPixelsY = 800;

// The box of a wall's footprint in plan, and whether it runs along x (the wall is longer
// than thick that way).
struct PlanBox {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    bool AlongX() const { return x1 - x0 > y1 - y0; }
};

inline PlanBox FootprintBox(OBJECT* wall) {
    POINT2D f[4];
    wall->GetFootprint2D(f);
    PlanBox b;
    for (const POINT2D& p : f) {
        b.x0 = std::min(b.x0, double(p.x)), b.x1 = std::max(b.x1, double(p.x));
        b.y0 = std::min(b.y0, double(p.y)), b.y1 = std::max(b.y1, double(p.y));
    }
    return b;
}

// The room's inside (x0, y0) to (x1, y1) of a template as stored about the origin: up to the
// face of each wall that looks into the room, up to the room's box where there is no wall.
inline void RoomInside(SCENE* s, double* x0, double* y0, double* x1, double* y1) {
    *x0 = -s->room.x / 2.0, *y0 = -s->room.y / 2.0, *x1 = s->room.x / 2.0, *y1 = s->room.y / 2.0;
    for (int k = 0; k < s->GetObjectNb(); ++k) {
        OBJECT* w = s->UseObject(k);
        if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
        const PlanBox b = FootprintBox(w);
        if (b.AlongX()) {
            if (b.y0 > 0)
                *y1 = std::min(*y1, b.y0);
            else
                *y0 = std::max(*y0, b.y1);
        } else {
            if (b.x0 > 0)
                *x1 = std::min(*x1, b.x0);
            else
                *x0 = std::max(*x0, b.x1);
        }
    }
}

// Drops an article of a catalogue as the desktop does: its element's sizes and its block's
// altitude, at the pixel of a scene point (in the drops' work space), turned, with the collision
// push; with a worktop given (its catalogue and reference), the worktop is taken off before the
// drop and laid again after. The id, -1 when refused; nothing is done for an article its
// catalogue does not hold.
inline int32_t DropOnPlan(const char* catalog, const char* reference, double x, double y,
                          double angle, const char* worktopCatalog = nullptr,
                          const char* worktop = nullptr) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    if (!o.InitFromReference(catalog, reference, 0, 0)) return -1;
    const int px = SE1020(0, kDropPixelsX, kDropPixelsY, int(std::lround(x)));
    const int py = SE1021(0, kDropPixelsX, kDropPixelsY, int(std::lround(y)));
    if (worktop) SE1013(0, worktopCatalog, worktop, "0", 0);
    const int32_t id = SE1011(0, catalog, reference, 0, o.size.x, o.size.y, o.size.z, kDropPixelsX,
                              kDropPixelsY, px, py, o.pos.z, o.altitudeType, angle, 0, 1, 0);
    if (worktop) SE1013(0, worktopCatalog, worktop, "0", 1);
    return id;
}

// A wall of a template by its side (0 top, 1 right, 2 bottom, 3 left): the corner a run along
// its room face starts from, the run's direction with the room on its left, the units' angle.
struct WallSide {
    double x, y, ux, uy, angle;
};
inline WallSide WallSideOf(int side, double x0, double y0, double x1, double y1);

// A run of units against a side of the room (0 top, 1 right, 2 bottom, 3 left): `units` base
// units from `start` along the side from its start corner, or with `fromEnd` from its far
// corner back, with a wall unit over each but the last.
struct UnitRun {
    int side;
    int start;
    int units;
    bool fromEnd = false;
};

// The linear articles the desktop's worktop step lays after the worktops: the cornice, the
// pelmet, the plinth and the worktop's edge strip.
constexpr const char* kTrims[] = {"CORN240", "CACHEL240", "PLI240", "CHANT240"};

// The trims laid along the units of the session's scene after the worktops, as the desktop's
// worktop step lays them; each step's answer is left unread, as the desktop leaves it.
inline void LayTrims() {
    for (const char* linear : kTrims)
        SE1013(0, "DEMO", linear, "0", 1);
}

class DroppingSession : public DemoSceneSession {
  protected:
    // The messages the engine shows (what the collision push tells) are the test's own.
    void SetUp() override {
        DemoSceneSession::SetUp();
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        DemoSceneSession::TearDown();
    }

    // Whether the designer was told, by a message box naming the article, what the collision
    // push did with it.
    static bool Told(const char* reference = "") {
        for (const platform::ui::Event& e : platform::ui::Events())
            if (e.kind == platform::ui::EventKind::MessageBox &&
                e.text.find(reference) != std::string::npos)
                return true;
        return false;
    }

    // An object's footprint along a run (lo, hi from the run's start corner) and across it
    // (its nearest and furthest points from the wall's face, into the room).
    struct Span {
        double lo = 1e18, hi = -1e18, back = 1e18, front = -1e18;
    };
    Span SpanOf(int32_t id, const WallSide& at) const {
        Span s;
        OBJECT* o = Object(id);
        if (!o) return s;
        POINT2D f[4];
        o->GetFootprint2D(f);
        for (const POINT2D& p : f) {
            const double dx = p.x - at.x, dy = p.y - at.y;
            const double along = dx * at.ux + dy * at.uy, across = -dx * at.uy + dy * at.ux;
            s.lo = std::min(s.lo, along), s.hi = std::max(s.hi, along);
            s.back = std::min(s.back, across), s.front = std::max(s.front, across);
        }
        return s;
    }

    // Opens the template, lays its walls the other way when asked, and moves the whole room by
    // (dx, dy) as a designer moves everything selected; the room's inside, moved with it.
    void Open(const std::string& room, bool counterClockwise, int dx, int dy, double* x0,
              double* y0, double* x1, double* y1) {
        ASSERT_EQ(SF1000(0, copy_.Path(room).c_str()), 1) << room;
        if (counterClockwise) {
            ASSERT_TRUE(testsupport::LayWallsTheOtherWay(0, Scene()));
        }
        RoomInside(Scene(), x0, y0, x1, y1);
        *x0 += dx, *x1 += dx, *y0 += dy, *y1 += dy;
        ASSERT_EQ(SE1015(0), 1);
        ASSERT_EQ(SSL005(0, 0, 0, 0, 0, 0, 0, dx, dy, 0, 0, 0, 0, 0, 0, 0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1005(0), 1);
    }

    // Where the articles of a run of units are dropped: by their middle a little into the room,
    // as a designer drops them in the plan, or by the corner of their back that meets the wall at
    // the start of each one's stretch along the run, as the desktop's outline of a turned
    // article is.
    enum class DropPoint { Middle, BackCorner };

    // Drops DEMO's 600 base units of a run, then its wall units over each but the last, as the
    // desktop drops them along the side of the room whose inside is (x0, y0) to (x1, y1); each
    // id dropped goes to `ids`. A refused drop is a fatal failure naming the kitchen and side.
    void DropUnitRun(const UnitRun& run, double x0, double y0, double x1, double y1, DropPoint by,
                     const char* kitchen, std::vector<int32_t>* ids) {
        const WallSide at = WallSideOf(run.side, x0, y0, x1, y1);
        const double sideLength = run.side % 2 ? y1 - y0 : x1 - x0;
        const double start =
            run.fromEnd ? sideLength - run.start - 600.0 * run.units : double(run.start);
        const double nx = -at.uy, ny = at.ux;
        const bool middle = by == DropPoint::Middle;
        for (int i = 0; i < 2 * run.units - 1; ++i) {
            const bool wall = i >= run.units;
            const double along = start + 600 * (wall ? i - run.units : i) + (middle ? 300 : 0);
            const double off = middle ? (wall ? 170 : 300) : 0;
            const int32_t id = Drop(wall ? "MH1P060" : "MB1P060", at.x + along * at.ux + off * nx,
                                    at.y + along * at.uy + off * ny, at.angle);
            ASSERT_GE(id, 0) << kitchen << ", side " << run.side;
            ids->push_back(id);
        }
    }

    // Opens the template as Open does, then drops each run of units as DropUnitRun does; each id
    // dropped goes to `ids`.
    void LayUnitRuns(const std::string& room, bool counterClockwise, int dx, int dy,
                     const std::vector<UnitRun>& runs, DropPoint by, const char* kitchen,
                     std::vector<int32_t>* ids) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Open(room, counterClockwise, dx, dy, &x0, &y0, &x1, &y1);
        if (HasFatalFailure()) return;
        for (const UnitRun& run : runs) {
            DropUnitRun(run, x0, y0, x1, y1, by, kitchen, ids);
            if (HasFatalFailure()) return;
        }
    }

    // A number of what the object information call tells of an object.
    static double InfoOf(int32_t id, int info) {
        char text[64] = {};
        SO1002(0, id, info, text, sizeof text);
        return std::atof(text);
    }

    // Whether a camera whose eye is at (ox, oy) on the plan faces the wall of that id from
    // behind, as the desktop's 3D step finds the walls it hides: the eye on the wall's outer
    // side, or on its inner side for a wall its user turned.
    static bool CameraFacesWall(int32_t id, double ox, double oy) {
        const double a = InfoOf(id, 24), d = InfoOf(id, 12);
        const double x1 = InfoOf(id, 21), y1 = InfoOf(id, 22);
        const double x2 = x1 + d * std::cos(a * M_PI / 180), y2 = y1 + d * std::sin(a * M_PI / 180);
        const double c = (y2 - oy) * (x1 - ox) - (y1 - oy) * (x2 - ox);
        const bool behind = InfoOf(id, 198) == 1;
        return behind ? c <= 0 : c >= 0;
    }

    // The wall of that id with what stands against it, as a selection list.
    static std::string WallWithWhatStandsAgainstIt(int32_t id) {
        char against[32768] = {};
        SO1017(0, id, 50, against, sizeof against);
        return std::to_string(id) + (against[0] ? "," + std::string(against) : "");
    }

    // The walls the camera stands behind hidden with what stands against them, as the desktop's
    // 3D step hides them; ShowHiddenWalls shows them again.
    void HideFacingWalls() {
        const double ox = SV0006(0), oy = SV0007(0);
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* w = Scene()->UseObject(r);
            if (!w || w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            if (!CameraFacesWall(w->id, ox, oy)) continue;
            const std::string list = WallWithWhatStandsAgainstIt(w->id);
            ASSERT_EQ(SSL003(0, list.c_str()), 1);
            ASSERT_EQ(SSL010(0), 1);
            hiddenWalls_.push_back(list);
        }
        ASSERT_EQ(SSL003(0, ""), 1);
    }
    void ShowHiddenWalls() {
        for (const std::string& list : hiddenWalls_) {
            ASSERT_EQ(SSL003(0, list.c_str()), 1);
            ASSERT_EQ(SSL011(0), 1);
        }
        hiddenWalls_.clear();
        ASSERT_EQ(SSL003(0, ""), 1);
    }

    // Drops an article as the desktop does, at the pixel of a scene point, turned, with the
    // collision push; its id, -1 when refused.
    int32_t Drop(const char* reference, double x, double y, double angle) {
        return DropOnPlan("DEMO", reference, x, y, angle);
    }

    // Moves the object alone by (dx, dy) with the collision push, as a drag in the plan does;
    // the selection is left empty.
    bool MoveBy(int32_t id, int dx, int dy) {
        const OBJECT* o = Object(id);
        if (!o || SSL003(0, std::to_string(id).c_str()) != 1) return false;
        const int ok = SSL005(0, o->pos.x, o->pos.y, 0, 0, 0, 0, o->pos.x + dx, o->pos.y + dy, 0, 0,
                              0, 0, 0, 0, 1);
        return SSL003(0, "") == 1 && ok == 1;
    }

    // The thickness of the room's walls (the templates' walls are all as thick).
    double WallThickness() const {
        for (int k = 0; k < Scene()->GetObjectNb(); ++k) {
            OBJECT* w = Scene()->UseObject(k);
            if (w->kind == OBJTYPE_WALL && !(w->state & kObjDeleted))
                return w->ObjectToSceneUnit(w->size.y);
        }
        return 0;
    }

    OBJECT* Object(int32_t id) const {
        const int rank = Scene()->GetObjectRankFromId(id);
        return rank >= 0 ? Scene()->UseObject(rank) : nullptr;
    }

    // Moves the object along the run by its position fields, as the object panel does: no
    // collision push.
    bool ShiftAlong(int32_t id, const WallSide& at, double delta) {
        const OBJECT* o = Object(id);
        if (!o) return false;
        const std::string x = std::to_string(std::lround(o->pos.x + delta * at.ux));
        const std::string y = std::to_string(std::lround(o->pos.y + delta * at.uy));
        return SO1003(0, id, 21, x.c_str()) == 1 && SO1003(0, id, 22, y.c_str()) == 1;
    }

    // The faults the kitchen checker finds in the kitchen laid, with its elevations.
    std::string Faults() {
        // Units are dropped here without their worktops: a bare base unit is no fault.
        kitchencheck::Options options;
        options.worktopsLaid = false;
        return kitchencheck::Report(Scene(), options);
    }

    // The selection lists HideFacingWalls hid, each a wall with what stands against it.
    std::vector<std::string> hiddenWalls_;
};

// The finishes of an object as the finish calls read them back; "(unread)" when they cannot.
inline std::string FinishesOf(int32_t id) {
    std::vector<char> types(32768, 0), finishes(32768, 0);
    if (SO1019(0, id, types.data(), finishes.data()) != 1) return "(unread)";
    return finishes.data();
}

// A finish other than the piece's own through the finish calls, as the attribute panel gives
// it: the first line and choice that change what the piece reads back. False when none does.
inline bool GiveOtherFinish(int32_t id, std::string* given) {
    const std::string was = FinishesOf(id);
    std::vector<char> types(32768, 0), finishes(32768, 0);
    for (int line = 0; line < 4; ++line)
        for (int choice = 0; choice < 6; ++choice) {
            if (SO1021(0, id, types.data(), finishes.data(), line, choice, 0) != 1) continue;
            if (std::string(finishes.data()) == was) continue;
            if (SO1021(0, id, types.data(), finishes.data(), line, choice, 1) != 1) return false;
            *given = FinishesOf(id);
            return *given != was;
        }
    return false;
}

inline WallSide WallSideOf(int side, double x0, double y0, double x1, double y1) {
    switch (side) {
    case 0:
        return {x1, y1, -1, 0, 180};
    case 1:
        return {x1, y0, 0, 1, 90};
    case 2:
        return {x0, y0, 1, 0, 0};
    default:
        return {x0, y1, 0, -1, 270};
    }
}

// Whether a template has a wall on a side (the digits of its name: top, right, bottom, left).
inline bool HasSide(const std::string& room, int side) {
    return room.size() > size_t(side) && room[size_t(side)] == '1';
}

// The side whose wall stands across the run along `side` at its start (end 0) or its end (1).
inline int SideWallOf(int side, int end) {
    return end ? (side + 3) % 4 : (side + 1) % 4;
}

// A run's end against a side wall: the run's side and which end of it.
struct RunCorner {
    int side, end;
};

// The corners of a template where a run meets a side wall. A template's door stands in its
// first wall near that wall's start, which is the end of the run along it: that corner is left
// out of the template as stored (laid the other way, the room keeps no opening).
inline std::vector<RunCorner> SideWallCorners(const std::string& room, bool counterClockwise) {
    int first = -1;
    for (int s = 0; s < 4 && first < 0; ++s)
        if (HasSide(room, s)) first = s;
    std::vector<RunCorner> corners;
    for (int side = 0; side < 4; ++side)
        for (int end : {0, 1}) {
            if (!HasSide(room, side) || !HasSide(room, SideWallOf(side, end))) continue;
            if (!counterClockwise && side == first && end == 1) continue;
            corners.push_back({side, end});
        }
    return corners;
}

} // namespace demotest
