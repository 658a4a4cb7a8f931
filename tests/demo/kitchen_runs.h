// Kitchens laid run by run as the desktop drops them: a room template typed to a size, its walls
// laid the other way and the room moved on the plan when asked, then runs of units dropped along
// its walls from one corner or from the other, the worktop laid after each drop or once.
#pragma once

#include "tests/demo/dropping_session.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_information.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace demotest {

// One article of a run: its catalogue, reference and width along the run.
struct RunUnit {
    const char* catalog;
    const char* reference;
    int width;
};

// Base units making a run of that many millimetres (a multiple of 50, 300 at least), widest
// first, with DEMO2's integrated dishwasher second when asked.
inline std::vector<RunUnit> BaseUnitsOf(int length, bool dishwasher = false) {
    std::vector<RunUnit> a;
    if (length <= 0) return a;
    if (dishwasher && length >= 1500) {
        a.push_back({"DEMO", "MB1P060", 600});
        a.push_back({"DEMO2", "NLV", 600});
        length -= 1200;
    }
    // The rest after the wide units is one that a unit or two cover (300 at least).
    while (length >= 1500 || length == 1200) {
        a.push_back({"DEMO", "MB2P120", 1200});
        length -= 1200;
    }
    auto oneDoor = [&a](int width) {
        static char names[13][16];
        const int k = (width - 300) / 50;
        std::snprintf(names[k], sizeof names[k], "MB1P%03d", width / 10);
        a.push_back({"DEMO", names[k], width});
    };
    static const char* const kTwoDoors[] = {"MB2P060", "MB2P070", "MB2P080",
                                            "MB2P090", "MB2P100", "MB2P110", "MB2P120"};
    if (length >= 900) {
        // A two-door unit and a one-door unit of 300 to 550.
        const int two = std::min(1200, (length - 300) / 100 * 100);
        a.push_back({"DEMO", kTwoDoors[(two - 600) / 100], two});
        if (length - two > 0) oneDoor(length - two);
    } else if (length > 600) {
        oneDoor(length / 100 * 50);
        oneDoor(length - length / 100 * 50);
    } else if (length >= 300) {
        oneDoor(length);
    }
    return a;
}

inline int RunLength(const std::vector<RunUnit>& units) {
    int n = 0;
    for (const RunUnit& u : units)
        n += u.width;
    return n;
}

// What differs between two lists of the objects standing, by id (each object's line as the
// test describes it): one line each, gone, changed or new.
inline std::string Differences(const std::map<int32_t, std::string>& want,
                               const std::map<int32_t, std::string>& got) {
    std::string out;
    for (const auto& [id, line] : want) {
        const auto it = got.find(id);
        if (it == got.end())
            out += "  #" + std::to_string(id) + " " + line + " is gone\n";
        else if (it->second != line)
            out += "  #" + std::to_string(id) + " " + it->second + " was " + line + "\n";
    }
    for (const auto& [id, line] : got)
        if (!want.count(id)) out += "  #" + std::to_string(id) + " " + line + " is new\n";
    return out;
}

class KitchenRunsSession : public DroppingSession {
  protected:
    // Opens the template typed to that size (kept in the private copy under a name of its
    // own), its walls the other way when asked, moved by (dx, dy), DEMO2 loaded beside DEMO;
    // the room's inside is kept in x0_ .. y1_.
    void OpenSized(const char* room, int width, int depth, bool counterClockwise, int dx, int dy) {
        ASSERT_EQ(SF1000(0, copy_.Path(room).c_str()), 1) << room;
        ASSERT_EQ(SS0002(0, "@Scene.Width()", std::to_string(width).c_str()), 1);
        ASSERT_EQ(SS0002(0, "@Scene.Depth()", std::to_string(depth).c_str()), 1);
        const std::string sized =
            std::to_string(width) + "x" + std::to_string(depth) + "-" + room;
        ASSERT_EQ(SF1001(0, copy_.Path(sized).c_str()), 1);
        Open(sized, counterClockwise, dx, dy, &x0_, &y0_, &x1_, &y1_);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
    }

    // Drops an article of any catalogue as the desktop does, at the pixel of a scene point,
    // turned, with the collision push; its id, -1 when refused.
    int32_t DropArticle(const RunUnit& u, double x, double y, double angle) {
        return DropOnPlan(u.catalog, u.reference, x, y, angle);
    }

    // Drops an article (a sink, a hob) over a unit, turned as the unit, `along` mm from the
    // unit's start and `off` mm off the wall behind it; its id, -1 when refused.
    int32_t DropOver(int32_t unit, const RunUnit& a, double along, double off = 20) {
        const OBJECT* u = Object(unit);
        if (!u) return -1;
        const double ux = std::cos(u->angle), uy = std::sin(u->angle);
        return DropArticle(a, u->pos.x + along * ux - off * uy, u->pos.y + along * uy + off * ux,
                           u->angle * 180 / M_PI);
    }

    // The kitchen's faults, the checker's and its estimate's as the desktop prints it, a line
    // each after `indent`; empty when there are none.
    std::string KitchenFaults(const std::string& indent) {
        std::vector<std::string> faults = kitchencheck::Check(Scene());
        for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
            faults.push_back(f);
        std::string text;
        for (const std::string& f : faults)
            text += indent + f + "\n";
        return text;
    }

    // Drops a run along a side from `start` (mm from the side's start corner), in order, or
    // from its far end back when `backwards`; the worktop `worktop` is laid after each drop
    // when it is given. The ids dropped.
    std::vector<int32_t> DropRun(int side, double start, const std::vector<RunUnit>& units,
                                 bool backwards, const char* worktop = nullptr) {
        const WallSide at = WallSideOf(side, x0_, y0_, x1_, y1_);
        std::vector<std::pair<const RunUnit*, double>> planned;
        double s = start;
        for (const RunUnit& u : units) {
            planned.emplace_back(&u, s);
            s += u.width;
        }
        if (backwards) std::reverse(planned.begin(), planned.end());
        std::vector<int32_t> ids;
        for (const auto& [u, along] : planned) {
            if (worktop) SE1013(0, "DEMO", worktop, "0", 0);
            const int32_t id = DropArticle(*u, at.x + along * at.ux, at.y + along * at.uy, at.angle);
            EXPECT_GE(id, 0) << u->reference << " on side " << side;
            ids.push_back(id);
            if (worktop) SE1013(0, "DEMO", worktop, "0", 1);
        }
        return ids;
    }

    // The desktop's worktop step over the units dropped: the worktop `worktop` laid along them,
    // then the trims. False, the failure told, when it lays no worktop.
    bool LayWorktopStep(const char* worktop) {
        if (SE1013(0, "DEMO", worktop, "0", 1) <= 0) {
            ADD_FAILURE() << "the worktop step lays no worktop";
            return false;
        }
        LayTrims();
        return true;
    }

    // A unit of a peninsula: its id, where it belongs across the run's side (its footprint's
    // near and far edges, into the room from the wall's face) and how far into the room it was
    // released (its near edge).
    struct PeninsulaUnit {
        int32_t id;
        double near, far, released;
    };

    // A peninsula: DEMO's `reference` units dropped square to the run along `side` whose end is
    // `end` mm from the side's start corner (the run's right end, the run lying before it, or
    // with `leftEnd` its left end), their backs in line with that end and their fronts toward
    // the run's middle, one after another into the room from the run's front, or with
    // `fromFreeEnd` from the free end back toward the run. Each is released `into` mm toward
    // the run from where it belongs (into the one before it, the run's end unit for the first;
    // a negative `into` short of it). The worktop `worktop` is laid after each drop when given.
    // The units from the run out.
    std::vector<PeninsulaUnit> DropPeninsula(int side, double end, bool leftEnd, int count,
                                             const char* reference, double into, bool fromFreeEnd,
                                             const char* worktop = nullptr) {
        const WallSide at = WallSideOf(side, x0_, y0_, x1_, y1_);
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        EXPECT_TRUE(probe.InitFromReference("DEMO", reference, 0, 0)) << reference;
        const double width = probe.ObjectToSceneUnit(probe.size.x);
        // The run's units are as deep as the peninsula's.
        const double front = probe.ObjectToSceneUnit(probe.size.y);
        std::vector<PeninsulaUnit> units;
        for (int k = 0; k < count; ++k)
            units.push_back(
                {-1, front + width * k, front + width * (k + 1), front + width * k - into});
        for (int n = 0; n < count; ++n) {
            PeninsulaUnit& u = units[size_t(fromFreeEnd ? count - 1 - n : n)];
            // The put position is a back corner: the near one turned a quarter toward the
            // run's start, the far one turned toward its end.
            const double across = leftEnd ? u.released + width : u.released;
            const double x = at.x + end * at.ux - across * at.uy;
            const double y = at.y + end * at.uy + across * at.ux;
            if (worktop) SE1013(0, "DEMO", worktop, "0", 0);
            u.id = DropArticle({"DEMO", reference, int(width)}, x, y, at.angle + (leftEnd ? 270 : 90));
            EXPECT_GE(u.id, 0) << reference << " of the peninsula";
            if (worktop) SE1013(0, "DEMO", worktop, "0", 1);
        }
        return units;
    }

    // The length of a side of the room's inside.
    double SideLength(int side) const { return side % 2 ? y1_ - y0_ : x1_ - x0_; }

    // The wall along side `side` of the room (0 top, 1 right, 2 bottom, 3 left), by rank;
    // -1 when the room has none there.
    int WallOfSide(int side) {
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* w = Scene()->UseObject(r);
            if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            const PlanBox b = FootprintBox(w);
            const bool along = b.AlongX();
            if ((side == 2 && along && b.y1 <= y0_ + 5) || (side == 0 && along && b.y0 >= y1_ - 5) ||
                (side == 3 && !along && b.x1 <= x0_ + 5) || (side == 1 && !along && b.x0 >= x1_ - 5))
                return r;
        }
        return -1;
    }

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

} // namespace demotest
