// The numbers of a laid kitchen's pieces as the designer reads them in marks, dialogs and lists:
// each numbering class (the numbered objects, and the others kind by kind) runs from 1 without
// gaps, and an undo or a redo gives back the very numbers of the moment it returns to. Blocks of
// units deleted from the start, the middle and the end of the runs, the worktops, plinths and
// edge strips following them, the delete undone and redone, the kitchen saved and opened again
// either way. A straight run in a four-wall room and an L, their walls as stored and laid the
// other way, at the origin and moved off it, with either worktop range.
#include "tests/demo/kitchen_runs.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using demotest::RunUnit;

// The size the room is typed to before the kitchens are laid in it.
constexpr int kRoomWidth = 4400, kRoomDepth = 3600;

// An object's numbering class as the designer tells them apart: the numbered objects together,
// the others by their kind.
std::string ClassOf(const OBJECT* o) {
    if (o->state & kObjNumbered) return "numbered objects";
    return "objects of kind " + std::to_string(int(o->kind));
}

// Every object in its numbering, by id: its class and its number.
std::map<int32_t, std::pair<std::string, int32_t>> Numbers(SCENE* s) {
    std::map<int32_t, std::pair<std::string, int32_t>> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->state & kObjExcludedMask) continue;
        out[int32_t(o->id)] = {ClassOf(o), int32_t(o->number)};
    }
    return out;
}

// The classes whose numbers do not run from 1 without gaps, each with its numbers as they read.
std::string NumberingFaults(SCENE* s) {
    std::map<std::string, std::vector<int32_t>> classes;
    for (const auto& [id, numbered] : Numbers(s))
        classes[numbered.first].push_back(numbered.second);
    std::string out;
    for (auto& [name, numbers] : classes) {
        std::sort(numbers.begin(), numbers.end());
        bool dense = true;
        for (size_t i = 0; i < numbers.size(); ++i)
            dense = dense && numbers[i] == int32_t(i + 1);
        if (dense) continue;
        out += "  " + name + " read";
        for (const int32_t n : numbers)
            out += " " + std::to_string(n);
        out += "\n";
    }
    return out;
}

// One line per object whose number differs between two readings (or that went or came).
std::string NumberChanges(const std::map<int32_t, std::pair<std::string, int32_t>>& want,
                          const std::map<int32_t, std::pair<std::string, int32_t>>& got) {
    std::map<int32_t, std::string> a, b;
    for (const auto& [id, n] : want)
        a[id] = n.first + " number " + std::to_string(n.second);
    for (const auto& [id, n] : got)
        b[id] = n.first + " number " + std::to_string(n.second);
    return demotest::Differences(a, b);
}

// A leg of base units along a side of the room, from `start` mm of the side's start corner or,
// with `fromEnd`, ending `start` mm before its far corner, dropped from that corner out.
struct Leg {
    int side;
    double start;
    std::vector<RunUnit> units;
    bool fromEnd = false;
};

struct Kitchen {
    const char* name;
    const char* room;
    std::vector<Leg> legs;
};

// Six units along the bottom wall, DEMO2's dishwasher among them; as an L, three more up the
// left wall past the corner's blind stretch.
std::vector<RunUnit> SixUnits() {
    return {{"DEMO", "MB1P060", 600}, {"DEMO2", "NLV", 600},    {"DEMO", "MB1P045", 450},
            {"DEMO", "MB2P080", 800}, {"DEMO", "MB1P050", 500}, {"DEMO", "MB1P060", 600}};
}

std::vector<Kitchen> Kitchens() {
    return {{"a straight run", "1111.SCN", {{2, 300, SixUnits()}}},
            {"an L",
             "0011.SCN",
             {{2, 0, SixUnits()},
              {3,
               580,
               {{"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}, {"DEMO", "MB1P045", 450}},
               true}}}};
}

class ObjectNumbers : public demotest::KitchenRunsSession {
  protected:
    // The legs dropped, the worktop laid once over them and the trims after it, as the
    // desktop's worktop step lays them. The units' ids in the order of the legs.
    std::vector<int32_t> Lay(const Kitchen& k, const char* worktop) {
        std::vector<int32_t> ids;
        for (const Leg& leg : k.legs) {
            const double start =
                leg.fromEnd ? SideLength(leg.side) - leg.start - demotest::RunLength(leg.units)
                            : leg.start;
            const std::vector<int32_t> dropped = DropRun(leg.side, start, leg.units, leg.fromEnd);
            ids.insert(ids.end(), dropped.begin(), dropped.end());
        }
        LayWorktopStep(worktop);
        return ids;
    }

    // Opens a saved kitchen as the desktop does, both catalogues at hand.
    void Reopen(const std::string& path) {
        ASSERT_EQ(SF1000(0, path.c_str()), 1) << path;
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
    }

    // The block of units deleted as the desktop deletes a selection; then undone, saved and
    // opened again, then deleted again, undone and redone, saved and opened again: every class
    // numbered from 1 without gaps throughout, the undo giving back the numbers as laid and the
    // redo those the delete left. The scene is left as laid (opened from `laid`).
    void ExpectNumbersThroughDelete(const std::vector<int32_t>& block, const std::string& what,
                                    const std::string& laid) {
        SCOPED_TRACE(what);
        SCENE* s = Scene();
        const auto asLaid = Numbers(s);
        std::string ids;
        for (const int32_t id : block)
            ids += (ids.empty() ? "" : ",") + std::to_string(id);

        ASSERT_EQ(SSL003(0, ids.c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        EXPECT_EQ(NumberingFaults(s), "") << "after the delete";
        const auto deleted = Numbers(s);
        for (const int32_t id : block)
            EXPECT_EQ(deleted.count(id), 0u) << "#" << id << " deleted";

        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(NumberingFaults(s), "") << "after the undo";
        EXPECT_EQ(NumberChanges(asLaid, Numbers(s)), "") << "after the undo";
        const std::string undone = copy_.Path("undone-" + std::to_string(block.front()) + ".scn");
        ASSERT_EQ(SF1001(0, undone.c_str()), 1);
        Reopen(undone);
        if (HasFatalFailure()) return;
        s = Scene();
        EXPECT_EQ(NumberingFaults(s), "") << "the undone kitchen opened again";
        EXPECT_EQ(NumberChanges(asLaid, Numbers(s)), "") << "the undone kitchen opened again";

        ASSERT_EQ(SSL003(0, ids.c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        const auto deletedAgain = Numbers(s);
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(NumberChanges(asLaid, Numbers(s)), "") << "after the second undo";
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(NumberingFaults(s), "") << "after the redo";
        EXPECT_EQ(NumberChanges(deletedAgain, Numbers(s)), "") << "after the redo";
        const std::string redone = copy_.Path("redone-" + std::to_string(block.front()) + ".scn");
        ASSERT_EQ(SF1001(0, redone.c_str()), 1);
        Reopen(redone);
        if (HasFatalFailure()) return;
        EXPECT_EQ(NumberingFaults(Scene()), "") << "the redone kitchen opened again";
        EXPECT_EQ(NumberChanges(deletedAgain, Numbers(Scene())), "")
            << "the redone kitchen opened again";

        Reopen(laid);
    }
};

TEST_F(ObjectNumbers, EveryClassRunsFromOneThroughDeletesUndoesRedoesAndReloads) {
    struct Place {
        bool counterClockwise;
        int dx, dy;
        const char* worktop;
    };
    const Place places[] = {{false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}};
    for (const Kitchen& k : Kitchens())
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(k.name) + " in " + k.room +
                         (p.counterClockwise ? ", walls the other way" : "") + " moved by (" +
                         std::to_string(p.dx) + ", " + std::to_string(p.dy) + "), " + p.worktop);
            OpenSized(k.room, kRoomWidth, kRoomDepth, p.counterClockwise, p.dx, p.dy);
            if (HasFatalFailure()) return;
            const std::vector<int32_t> units = Lay(k, p.worktop);
            if (HasFatalFailure()) return;
            ASSERT_GE(units.size(), 6u);
            ASSERT_EQ(NumberingFaults(Scene()), "") << "as laid";
            const std::string laid = copy_.Path(std::string("laid-") + k.room);
            ASSERT_EQ(SF1001(0, laid.c_str()), 1);

            // Blocks of the first leg: at its start, in its middle, at its end.
            const std::pair<const char*, std::vector<int32_t>> blocks[] = {
                {"the first two units", {units[0], units[1]}},
                {"two units in the middle", {units[2], units[3]}},
                {"the last two units of the run", {units[4], units[5]}}};
            for (const auto& [what, block] : blocks) {
                ExpectNumbersThroughDelete(block, what, laid);
                if (HasFatalFailure()) return;
            }
        }
}

// A U's legs moved apart by a wider room and together by a narrower one: the worktops,
// plinths and edge strips laid along them are laid again in the same step, whose undo and redo
// give back the numbers of either room.
TEST_F(ObjectNumbers, EveryClassRunsFromOneWhenARoomSizeThatRelaysTheTrimsIsUndone) {
    const Kitchen u{"a U",
                    "0111.SCN",
                    {{2, 0, demotest::BaseUnitsOf(kRoomWidth, true)},
                     {3, 580, demotest::BaseUnitsOf(2100), true},
                     {1, 580, demotest::BaseUnitsOf(2100), false}}};
    for (const char* worktop : {"PT120", "PE120"})
        for (const int change : {500, -300}) {
            SCOPED_TRACE(std::string(worktop) + ", the room " + std::to_string(change) +
                         " mm wider");
            OpenSized(u.room, kRoomWidth, kRoomDepth, change < 0, 0, 0);
            if (HasFatalFailure()) return;
            Lay(u, worktop);
            if (HasFatalFailure()) return;
            SCENE* s = Scene();
            ASSERT_EQ(NumberingFaults(s), "") << "as laid";
            const auto asLaid = Numbers(s);
            ASSERT_EQ(SS0002(0, "@Scene.Width()", std::to_string(kRoomWidth + change).c_str()), 1);
            EXPECT_EQ(NumberingFaults(s), "") << "in the new room";
            const auto resized = Numbers(s);
            ASSERT_EQ(SE1000(0), 1);
            EXPECT_EQ(NumberingFaults(s), "") << "after the undo";
            EXPECT_EQ(NumberChanges(asLaid, Numbers(s)), "") << "after the undo";
            ASSERT_EQ(SE1000(0), 1);
            EXPECT_EQ(NumberingFaults(s), "") << "after the redo";
            EXPECT_EQ(NumberChanges(resized, Numbers(s)), "") << "after the redo";
        }
}

} // namespace
