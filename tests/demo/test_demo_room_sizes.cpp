// The room's size typed after the kitchen is laid, as the room step writes it: the units against
// a wall go with it, a run in a corner stays in it, the leg of an L follows the other into their
// corner, and the kitchen stays as designed; undoing the change brings back the room's size and
// every object where it stood, and redoing it takes them to the new room again. Kitchens of
// several templates, their walls as stored and laid the other way round (still tied to the
// room's box), made wider, narrower, deeper and shallower, with DEMO's and DEMO2's articles.
#include "tests/demo/dropping_session.h"
#include "tests/support/kitchen_checker.h"
#include "tests/support/room_walls.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Article {
    const char* catalog;
    const char* reference;
    int width;
    int over = -1; // -1 a unit on the floor, -2 a wall unit, else the unit it is set into
};

// A run of base units with the sink over the third (away from a corner) and wall units over the
// first ones; with `second`, DEMO2's dishwasher among the base units and its hood among the wall
// units.
std::vector<Article> KitchenRun(bool second) {
    std::vector<Article> a = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P045", 450},
                              {"DEMO", "MB2P080", 800}};
    if (second) a.push_back({"DEMO2", "NLV", 600});
    a.push_back({"DEMO", "EVIER", 800, 2});
    a.push_back({"DEMO", "MH1P060", 600, -2});
    a.push_back({"DEMO", "MH2P080", 800, -2});
    if (second) a.push_back({"DEMO2", "NHOTTE", 600, -2});
    return a;
}

// A short run for the walls across the corners' runs: two base units and their wall units.
std::vector<Article> ShortRun() {
    return {{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P045", 450}, {"DEMO", "MH1P060", 600, -2},
            {"DEMO", "MH1P045", 450, -2}};
}

double RunLength(const std::vector<Article>& run) {
    double length = 0;
    for (const Article& a : run)
        if (a.over == -1) length += a.width;
    return length;
}

// A run along a side of the template (0 top, 1 right, 2 bottom, 3 left, the room on its left),
// `start` from the side's start corner; with `fromEnd`, from its far corner back.
struct WallRun {
    int side;
    double start;
    std::vector<Article> articles;
    bool fromEnd = false;
};

struct Kitchen {
    std::string name, room;
    std::vector<WallRun> runs;
    bool otherWay = false; // the walls laid counter-clockwise, tied to the room's box
};

// Where every object stands, by its id (orders close up when the objects an earlier step kept
// deleted go for good): what an undo must bring back.
struct Placed {
    POINT3D pos, size;
    double angle;
    std::vector<POINT3D> path;
};

std::map<int32_t, Placed> Placement(SCENE* s) {
    std::map<int32_t, Placed> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->state & kObjDeleted) continue;
        Placed p{o->pos, o->size, o->angle, {}};
        int32_t n = 0;
        const POINT3D* path = s->UseObjectPath(r, &n);
        for (int i = 0; path && i < n; ++i)
            p.path.push_back(path[i]);
        const int32_t id = o->id;  // a packed field, read as a copy
        out[id] = p;
    }
    return out;
}

// Two paths alike: the same points in order; a closed outline (a worktop's) whichever of its
// corners it starts from, as its outline is taken again when it is put back.
bool SamePath(std::vector<POINT3D> a, std::vector<POINT3D> b) {
    auto same = [](const POINT3D& p, const POINT3D& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    if (a.size() != b.size()) return false;
    if (std::equal(a.begin(), a.end(), b.begin(), same)) return true;
    if (a.size() < 3 || !same(a.front(), a.back()) || !same(b.front(), b.back())) return false;
    a.pop_back();
    b.pop_back();
    for (size_t k = 0; k < b.size(); ++k) {
        std::rotate(b.begin(), b.begin() + 1, b.end());
        if (std::equal(a.begin(), a.end(), b.begin(), same)) return true;
    }
    return false;
}

std::vector<std::string> PlacementChanges(const std::map<int32_t, Placed>& before,
                                          const std::map<int32_t, Placed>& after) {
    std::vector<std::string> changes;
    auto same = [](const POINT3D& a, const POINT3D& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    for (const auto& [id, p] : before) {
        const auto q = after.find(id);
        if (q == after.end()) {
            changes.push_back("object #" + std::to_string(id) + " is gone");
            continue;
        }
        std::ostringstream text;
        text << "object #" << id;
        bool changed = false;
        if (!same(p.pos, q->second.pos)) {
            text << " at (" << q->second.pos.x << ", " << q->second.pos.y << ") was at (" << p.pos.x
                 << ", " << p.pos.y << ")";
            changed = true;
        }
        if (!same(p.size, q->second.size)) {
            text << " sized " << q->second.size.x << "x" << q->second.size.y << " was "
                 << p.size.x << "x" << p.size.y;
            changed = true;
        }
        if (!SamePath(p.path, q->second.path)) {
            text << " its path moved";
            changed = true;
        }
        if (changed) changes.push_back(text.str());
    }
    for (const auto& [id, q] : after)
        if (!before.count(id)) changes.push_back("object #" + std::to_string(id) + " is new");
    return changes;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

class RoomSizes : public demotest::DemoSceneSession {
  protected:
    // Drops an article as the desktop does: at the pixel of a scene point, turned, with the
    // collision push, the worktop taken off before and laid again after.
    int32_t Drop(const Article& a, double x, double y, double angle) {
        return demotest::DropOnPlan(a.catalog, a.reference, x, y, angle, "DEMO", worktop_.c_str());
    }

    void Lay(const Kitchen& k) {
        ASSERT_EQ(SF1000(0, copy_.Path(k.room).c_str()), 1) << k.room;
        if (k.otherWay) {
            ASSERT_TRUE(testsupport::LayWallsTheOtherWayTiedToTheRoom(0, Scene()));
        }
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1004(0), 1);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
        for (const WallRun& run : k.runs) {
            const demotest::WallSide side = demotest::WallSideOf(run.side, x0, y0, x1, y1);
            const double sideLength = run.side % 2 ? y1 - y0 : x1 - x0;
            const double nx = -side.uy, ny = side.ux;
            double along = run.fromEnd ? sideLength - run.start - RunLength(run.articles) : run.start;
            double wallAlong = along;
            std::vector<double> at;
            std::vector<std::pair<const Article*, std::pair<double, double>>> base, hung, setIn;
            for (const Article& a : run.articles) {
                double s = 0, depth = 0;
                if (a.over == -1) {
                    s = along, along += a.width, at.push_back(s);
                } else if (a.over == -2) {
                    s = wallAlong, wallAlong += a.width;
                } else {
                    s = at[size_t(a.over)], depth = 20;
                }
                const std::pair<double, double> p{side.x + s * side.ux + depth * nx,
                                                  side.y + s * side.uy + depth * ny};
                (a.over == -1 ? base : a.over == -2 ? hung : setIn).push_back({&a, p});
            }
            if (run.fromEnd) {
                std::reverse(base.begin(), base.end());
                std::reverse(hung.begin(), hung.end());
            }
            for (const auto* group : {&base, &hung, &setIn})
                for (const auto& [a, p] : *group)
                    ASSERT_GE(Drop(*a, p.first, p.second, side.angle), 0)
                        << a->reference << " of " << k.name;
        }
        SE1013(0, "DEMO", worktop_.c_str(), "0", 1);
        demotest::LayTrims();
    }

    // The kitchen's faults as the checker finds them.
    std::vector<std::string> Faults() {
        std::vector<std::string> faults = kitchencheck::Check(Scene());
        for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
            faults.push_back(f);
        return faults;
    }

    // Types the room's width or depth as the room step writes it, checks the kitchen in the new
    // room, undoes and checks it is back as it was, then redoes.
    void ExpectResized(const Kitchen& k, const char* keyword, int size) {
        SCOPED_TRACE(k.name + " in " + k.room + ", " + keyword + " " + std::to_string(size));
        SCENE* s = Scene();
        const POINT3D roomBefore = s->room;
        const auto before = Placement(s);
        const kitchencheck::WallContacts contacts = kitchencheck::TakeWallContacts(s);
        ASSERT_FALSE(contacts.contacts.empty());

        ASSERT_EQ(SS0002(0, keyword, std::to_string(size).c_str()), 1);
        const POINT3D typedRoom = s->room;
        ASSERT_EQ(std::string(keyword) == "@Scene.Width()" ? typedRoom.x : typedRoom.y, size);
        std::vector<std::string> faults = kitchencheck::CheckWallContacts(s, contacts);
        for (const std::string& f : Faults())
            faults.push_back(f);
        EXPECT_TRUE(faults.empty()) << "in the new room:\n"
                                    << Lines(faults) << "the kitchen:\n"
                                    << kitchencheck::Describe(s);
        const auto resized = Placement(s);

        ASSERT_EQ(SE1000(0), 1);
        // The scene's packed fields, read as copies.
        const POINT3D room = s->room, was = roomBefore;
        EXPECT_EQ(room.x, was.x);
        EXPECT_EQ(room.y, was.y);
        EXPECT_EQ(room.z, was.z);
        const std::vector<std::string> changes = PlacementChanges(before, Placement(s));
        EXPECT_TRUE(changes.empty()) << "after the undo:\n" << Lines(changes);
        const std::vector<std::string> undone = Faults();
        EXPECT_TRUE(undone.empty()) << "after the undo:\n" << Lines(undone);

        // Redone: the new room and the kitchen in it again; undone once more for the next size.
        ASSERT_EQ(SE1000(0), 1);
        const POINT3D redoneRoom = s->room;
        EXPECT_EQ(std::string(keyword) == "@Scene.Width()" ? redoneRoom.x : redoneRoom.y, size);
        const std::vector<std::string> redone = PlacementChanges(resized, Placement(s));
        EXPECT_TRUE(redone.empty()) << "after the redo:\n" << Lines(redone);
        ASSERT_EQ(SE1000(0), 1);
    }

    // The worktop range the kitchen is laid with.
    std::string worktop_ = "PT120";

    void ExpectEveryChange(const Kitchen& k) {
        Lay(k);
        if (HasFatalFailure()) return;
        const std::vector<std::string> laid = Faults();
        ASSERT_TRUE(laid.empty()) << k.name << " in " << k.room << " as laid:\n" << Lines(laid);
        const int32_t w = Scene()->room.x, d = Scene()->room.y;
        for (const auto& [keyword, size] : std::vector<std::pair<const char*, int32_t>>{
                 {"@Scene.Width()", w + 500},
                 {"@Scene.Width()", w - 300},
                 {"@Scene.Depth()", d + 500},
                 {"@Scene.Depth()", d - 300}})
            ExpectResized(k, keyword, size);
    }
};

// A run in each corner of the closed room, one per wall, each touching its wall and the next.
TEST_F(RoomSizes, RunsInEveryCornerFollowTheirWalls) {
    for (bool otherWay : {false, true}) {
        Kitchen k{std::string("a run in each corner") + (otherWay ? ", walls laid the other way" : ""),
                  "1111.SCN",
                  {{0, 0, KitchenRun(false)}, {1, 0, ShortRun()}, {2, 0, KitchenRun(true)}, {3, 0, ShortRun()}},
                  otherWay};
        ExpectEveryChange(k);
    }
}

// An L round the corner of its two walls (the blind leg against the other's front), either
// corner, and a galley along two facing walls, with DEMO2's appliances in one leg.
TEST_F(RoomSizes, LsAndGalleysKeepTheirCornersAndWalls) {
    const double blind = 580; // the corner unit's depth
    const std::vector<Kitchen> kitchens = {
        {"an L in the bottom-left corner", "0011.SCN",
         {{2, 0, KitchenRun(true)}, {3, blind, KitchenRun(false), true}}},
        {"an L in the top-right corner", "1100.SCN",
         {{0, 0, KitchenRun(true)}, {1, blind, KitchenRun(false), true}}},
        {"an L in the bottom-right corner, walls laid the other way", "0110.SCN",
         {{1, 0, KitchenRun(false)}, {2, blind, KitchenRun(true), true}}, true},
        {"a galley", "1010.SCN", {{0, 500, KitchenRun(false)}, {2, 500, KitchenRun(true)}}},
    };
    for (const Kitchen& k : kitchens)
        ExpectEveryChange(k);
}

} // namespace

namespace {

// A base run of exactly `length` from the articles of a kitchen: the sink run's units, then
// 800 and 450 units to the length.
std::vector<Article> RunOfLength(int length) {
    std::vector<Article> a = KitchenRun(false);
    int laid = int(RunLength(a));
    std::vector<Article> more;
    while (laid < length) {
        const int left = length - laid;
        // 450 units make up what 800 ones cannot: 2150 = 800 + 3 x 450.
        const bool wide = left >= 800 && (left - 800) % 450 == 0;
        more.push_back(wide ? Article{"DEMO", "MB2P080", 800} : Article{"DEMO", "MB1P045", 450});
        laid += wide ? 800 : 450;
    }
    // The base units first, then what hangs or is set in, as KitchenRun lists them.
    std::vector<Article> out;
    for (const Article& x : a)
        if (x.over == -1) out.push_back(x);
    out.insert(out.end(), more.begin(), more.end());
    for (const Article& x : a)
        if (x.over != -1) out.push_back(x);
    return out;
}

class RoomSizesOfUs : public RoomSizes {
  protected:
    void ExpectChanges(const Kitchen& k, const std::vector<std::pair<const char*, int>>& changes) {
        Lay(k);
        if (HasFatalFailure()) return;
        const std::vector<std::string> laid = Faults();
        ASSERT_TRUE(laid.empty()) << k.name << " as laid:\n" << Lines(laid);
        const int32_t w = Scene()->room.x, d = Scene()->room.y;
        for (const auto& [keyword, by] : changes)
            ExpectResized(k, keyword, (std::string(keyword) == "@Scene.Width()" ? w : d) + by);
    }
};

// Us and an L made wider, narrower, deeper and shallower. A U whose back run goes from wall to
// wall, made wider, parts its back run: each end goes out with its wall and its leg, the corners
// staying closed and the gap opening in the middle; what was laid along the U (worktops, edge strips, plinths, cornices) is laid again along the
// units where they stand, every unit's top under one worktop, no piece left where the units
// were. A U of two corners (its back run in two parts) and an L go their corners' ways. Deeper
// or shallower, each moves with its back wall.
TEST_F(RoomSizesOfUs, UsAndAnLKeepTheirWorktopsAndTrimsWhenTheRoomChangesSize) {
    const double blind = 580;
    struct Case {
        Kitchen kitchen;
        std::vector<std::pair<const char*, int>> changes;
    };
    const std::vector<Case> cases = {
        {{"a U from wall to wall", "0111.SCN",
          {{2, 0, RunOfLength(4000)}, {3, blind, ShortRun(), true}, {1, blind, ShortRun()}}},
         // Narrower, its back run would no longer fit between the walls.
         {{"@Scene.Width()", 500}, {"@Scene.Width()", 200}, {"@Scene.Depth()", 500},
          {"@Scene.Depth()", -300}}},
        {{"a U of two corners", "0111.SCN",
          {{2, 0, KitchenRun(true)}, {2, 0, ShortRun(), true}, {3, blind, ShortRun(), true},
           {1, blind, ShortRun()}}},
         {{"@Scene.Width()", 500}, {"@Scene.Width()", -300}, {"@Scene.Depth()", 500},
          {"@Scene.Depth()", -300}}},
        {{"an L, walls the other way", "0011.SCN",
          {{2, 0, KitchenRun(true)}, {3, blind, KitchenRun(false), true}}, true},
         {{"@Scene.Width()", 500}, {"@Scene.Width()", -300}, {"@Scene.Depth()", 500},
          {"@Scene.Depth()", -300}}},
    };
    for (const Case& c : cases)
        ExpectChanges(c.kitchen, c.changes);
}

// The size change is one step to undo like any other edit: an edit made after it is what an
// undo takes back first, leaving the new room and its kitchen, worktops and trims laid again
// along the U's legs, as they were; undone again (the engine keeps one step and its reverse),
// that edit comes back, still in the new room.
TEST_F(RoomSizesOfUs, AnEditAfterTheSizeChangeIsUndoneOnItsOwn) {
    const double blind = 580;
    const Kitchen k{"a U from wall to wall", "0111.SCN",
                    {{2, 0, RunOfLength(4000)}, {3, blind, ShortRun(), true}, {1, blind, ShortRun()}}};
    Lay(k);
    if (HasFatalFailure()) return;
    SCENE* s = Scene();
    const int32_t width = s->room.x;
    ASSERT_EQ(SS0002(0, "@Scene.Width()", std::to_string(width + 500).c_str()), 1);
    const auto resized = Placement(s);
    // Another edit: a wall unit deleted.
    int32_t unit = -1;
    for (int r = 0; r < s->GetObjectNb() && unit < 0; ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->kind == OBJTYPE_STANDARD && std::strncmp(o->reference, "MH1P060", 7) == 0 &&
            !(o->state & kObjDeleted))
            unit = o->id;
    }
    ASSERT_GE(unit, 0);
    ASSERT_EQ(SSL003(0, std::to_string(unit).c_str()), 1);
    ASSERT_EQ(SE1010(0), 1);
    const auto edited = Placement(s);
    ASSERT_FALSE(PlacementChanges(resized, edited).empty());

    ASSERT_EQ(SE1000(0), 1);
    const POINT3D undone = s->room;
    EXPECT_EQ(undone.x, width + 500);
    const std::vector<std::string> back = PlacementChanges(resized, Placement(s));
    EXPECT_TRUE(back.empty()) << "after undoing the later edit:\n" << Lines(back);
    const std::vector<std::string> faults = Faults();
    EXPECT_TRUE(faults.empty()) << "the new room after undoing the later edit:\n" << Lines(faults);

    ASSERT_EQ(SE1000(0), 1);
    const POINT3D redone = s->room;
    EXPECT_EQ(redone.x, width + 500);
    const std::vector<std::string> again = PlacementChanges(edited, Placement(s));
    EXPECT_TRUE(again.empty()) << "after redoing the later edit:\n" << Lines(again);
}

} // namespace

namespace {

// Where everything of the scene stands, seen from a point of the plan: each object's kind,
// reference, position, size, direction and the box of its path, one line each, sorted. Two
// scenes alike but for a move in plan give the same lines, each seen from its own point.
std::vector<std::string> LayoutSeenFrom(SCENE* s, int32_t x, int32_t y) {
    std::vector<std::string> lines;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->state & kObjExcludedMask) continue;
        const POINT3D pos = o->pos, size = o->size; // packed fields, read as copies
        const int kind = o->kind;
        std::ostringstream line;
        line << kind << " " << std::string(o->reference, strnlen(o->reference, sizeof o->reference))
             << " at " << pos.x - x << "," << pos.y - y << "," << pos.z << " sized " << size.x
             << "x" << size.y << "x" << size.z << " turned " << std::lround(o->angle * 1000);
        int32_t n = 0;
        const POINT3D* path = s->UseObjectPath(r, &n);
        if (path && n > 0) {
            int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
            for (int i = 0; i < n; ++i) {
                const int32_t px = path[i].x, py = path[i].y; // packed fields, read as copies
                x0 = std::min(x0, px), x1 = std::max(x1, px);
                y0 = std::min(y0, py), y1 = std::max(y1, py);
            }
            line << " path " << x0 - x << "," << y0 - y << " to " << x1 - x << "," << y1 - y;
        }
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of one layout missing from the other, marked.
std::string LayoutDifference(const std::vector<std::string>& want,
                             const std::vector<std::string>& got) {
    std::vector<std::string> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                        std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(),
                        std::back_inserter(extra));
    std::string out;
    for (const std::string& l : missing)
        out += "  wanted: " + l + "\n";
    for (const std::string& l : extra)
        out += "  found:  " + l + "\n";
    return out;
}

// The box of the walls' footprints in plan.
struct WallsBox {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
};
WallsBox WallsBoxOf(SCENE* s) {
    WallsBox b;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* w = s->UseObject(r);
        if (w->kind != OBJTYPE_WALL || (w->state & kObjExcludedMask)) continue;
        POINT2D f[4];
        w->GetFootprint2D(f);
        for (const POINT2D& p : f) {
            b.x0 = std::min(b.x0, double(p.x)), b.x1 = std::max(b.x1, double(p.x));
            b.y0 = std::min(b.y0, double(p.y)), b.y1 = std::max(b.y1, double(p.y));
        }
    }
    return b;
}

class MovedRoomSizes : public RoomSizes {
  protected:
    // The whole room and its kitchen moved by hand as the desktop's drag moves them: everything
    // selected, moved, nothing selected after.
    void MoveRoom(int32_t dx, int32_t dy) {
        ASSERT_EQ(SE1015(0), 1);
        ASSERT_NE(SSL005(0, 0, 0, 0, 0, 0, 0, dx, dy, 0, 0, 0, 0, 0, 0, 0), 0);
        Scene()->SelectAllObjects(kObjSelected, 0);
    }

    // The scene's layout once the size is typed, seen from the room's shift; the size is undone.
    std::vector<std::string> ResizedLayout(const char* keyword, int32_t size, int32_t dx,
                                           int32_t dy) {
        EXPECT_EQ(SS0002(0, keyword, std::to_string(size).c_str()), 1);
        std::vector<std::string> layout = LayoutSeenFrom(Scene(), dx, dy);
        EXPECT_EQ(SE1000(0), 1);
        return layout;
    }
};

// A room moved away from the plan's origin by hand, walls, floor, units, worktops and trims
// together, takes a typed width or depth as it does at the origin: its walls move about the
// room's middle wherever it stands, the units against them go with them, the worktops and trims
// are laid again along the units, and an undo brings the room back where it was moved to. Ls and
// Us, their walls as stored and laid the other way round, on either worktop range.
TEST_F(MovedRoomSizes, ARoomMovedByHandTakesATypedSizeAsAtTheOrigin) {
    const double blind = 580;
    const std::vector<Kitchen> kitchens = {
        {"an L in the bottom-left corner", "0011.SCN",
         {{2, 0, KitchenRun(true)}, {3, blind, KitchenRun(false), true}}},
        {"an L in the bottom-right corner, walls laid the other way", "0110.SCN",
         {{1, 0, KitchenRun(false)}, {2, blind, KitchenRun(true), true}}, true},
        {"a U from wall to wall", "0111.SCN",
         {{2, 0, RunOfLength(4000)}, {3, blind, ShortRun(), true}, {1, blind, ShortRun()}}},
        {"a U of two corners, walls laid the other way", "0111.SCN",
         {{2, 0, KitchenRun(true)}, {2, 0, ShortRun(), true}, {3, blind, ShortRun(), true},
          {1, blind, ShortRun()}},
         true},
    };
    const std::pair<int32_t, int32_t> moves[] = {{20000, 15000}, {-3000, 0}};
    for (const char* worktop : {"PT120", "PE120"})
        for (const Kitchen& k : kitchens) {
            SCOPED_TRACE(k.name + " with " + worktop);
            worktop_ = worktop;
            Lay(k);
            if (HasFatalFailure()) return;
            const int32_t w = Scene()->room.x, d = Scene()->room.y;
            const std::vector<std::pair<const char*, int32_t>> changes = {
                {"@Scene.Width()", w + 500}, {"@Scene.Depth()", d - 300}};
            // The kitchen at the origin in each new room.
            std::vector<std::vector<std::string>> atOrigin;
            for (const auto& [keyword, size] : changes)
                atOrigin.push_back(ResizedLayout(keyword, size, 0, 0));
            const WallsBox origin = WallsBoxOf(Scene());
            int32_t movedX = 0, movedY = 0;
            for (const auto& [toX, toY] : moves) {
                SCOPED_TRACE("moved by (" + std::to_string(toX) + ", " + std::to_string(toY) + ")");
                MoveRoom(toX - movedX, toY - movedY);
                if (HasFatalFailure()) return;
                movedX = toX, movedY = toY;
                const WallsBox walls = WallsBoxOf(Scene());
                ASSERT_NEAR(walls.x0, origin.x0 + movedX, 1);
                ASSERT_NEAR(walls.y0, origin.y0 + movedY, 1);
                for (size_t c = 0; c < changes.size(); ++c) {
                    const auto& [keyword, size] = changes[c];
                    SCOPED_TRACE(std::string(keyword) + " " + std::to_string(size));
                    // The walls grew about the room's middle, where it was moved to.
                    ASSERT_EQ(SS0002(0, keyword, std::to_string(size).c_str()), 1);
                    const WallsBox now = WallsBoxOf(Scene());
                    const double grow = c == 0 ? (size - w) / 2.0 : (size - d) / 2.0;
                    EXPECT_NEAR(now.x0, walls.x0 - (c == 0 ? grow : 0), 1);
                    EXPECT_NEAR(now.x1, walls.x1 + (c == 0 ? grow : 0), 1);
                    EXPECT_NEAR(now.y0, walls.y0 - (c == 1 ? grow : 0), 1);
                    EXPECT_NEAR(now.y1, walls.y1 + (c == 1 ? grow : 0), 1);
                    // Everything stands as it does in the room at the origin, moved.
                    const std::vector<std::string> moved = LayoutSeenFrom(Scene(), movedX, movedY);
                    EXPECT_TRUE(moved == atOrigin[c]) << LayoutDifference(atOrigin[c], moved);
                    ASSERT_EQ(SE1000(0), 1);
                    // The checker's faults, the contacts with the walls and the undo, as at the
                    // origin.
                    ExpectResized(k, keyword, size);
                }
            }
        }
}

} // namespace

namespace {

// A piece laid along the kitchen's outlines: its id, article (its reference but for the length
// it is cut from: "PT" for PT120 and PT410), the middle of its plan box and its finishes as the
// finish calls read them back.
struct TrimPiece {
    int32_t id;
    std::string reference;
    double x, y;
    std::string finishes;
};

std::string ArticleOf(const char* reference, size_t size) {
    std::string r(reference, strnlen(reference, size));
    while (!r.empty() && r.back() >= '0' && r.back() <= '9')
        r.pop_back();
    return r;
}

std::vector<TrimPiece> TrimPieces(SCENE* s) {
    std::vector<TrimPiece> pieces;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if ((o->state & kObjExcludedMask) || !(o->state & kObjCatalogued)) continue;
        if (o->kind != OBJTYPE_LINEAR &&
            (o->kind != OBJTYPE_PLANARTICLE || !(o->state & kObjAlongPath)))
            continue;
        // The middle of its plan drawing's box (a worktop's), else of its path's.
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        int32_t n = 0;
        if (const POINT2D* plan = s->UseObjectPlanPoints(r, &n); plan && o->kind != OBJTYPE_LINEAR)
            for (int i = 0; i < n; ++i)
                x0 = std::min(x0, double(plan[i].x)), x1 = std::max(x1, double(plan[i].x)),
                y0 = std::min(y0, double(plan[i].y)), y1 = std::max(y1, double(plan[i].y));
        else if (const POINT3D* path = s->UseObjectPath(r, &n); path)
            for (int i = 0; i < n; ++i)
                x0 = std::min(x0, double(path[i].x)), x1 = std::max(x1, double(path[i].x)),
                y0 = std::min(y0, double(path[i].y)), y1 = std::max(y1, double(path[i].y));
        const double x = (x0 + x1) / 2, y = (y0 + y1) / 2;
        const int32_t id = o->id;
        pieces.push_back(
            {id, ArticleOf(o->reference, sizeof o->reference), x, y, demotest::FinishesOf(id)});
    }
    return pieces;
}

// The worktops, edge strips, plinths and cornices laid again when the room's size pulls the
// legs of a U apart keep the finishes the designer gave them: each new piece takes the finish of
// the piece it replaces, a leg given a finish of its own keeps it, and the others keep the
// finish their kind was given. At the origin and in a room moved away from it, either worktop
// range; an undo brings the pieces back with their finishes.
TEST_F(MovedRoomSizes, RelaidWorktopsAndTrimsKeepTheFinishesTheDesignerGaveThem) {
    const double blind = 580;
    const Kitchen k{"a U from wall to wall", "0111.SCN",
                    {{2, 0, RunOfLength(4000)}, {3, blind, ShortRun(), true}, {1, blind, ShortRun()}}};
    const std::pair<int32_t, int32_t> places[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    for (const char* worktop : {"PT120", "PE120"})
        for (const auto& [dx, dy] : places) {
            SCOPED_TRACE(std::string(worktop) + " moved by (" + std::to_string(dx) + ", " +
                         std::to_string(dy) + ")");
            worktop_ = worktop;
            const std::string tops = ArticleOf(worktop, std::strlen(worktop));
            Lay(k);
            if (HasFatalFailure()) return;
            if (dx || dy) MoveRoom(dx, dy);
            if (HasFatalFailure()) return;
            SCENE* s = Scene();
            // Every kind's pieces a finish of the designer's, but the left leg's worktop.
            std::map<std::string, std::string> given;
            const std::vector<TrimPiece> laid = TrimPieces(s);
            ASSERT_FALSE(laid.empty());
            const TrimPiece* leftLeg = nullptr;
            for (const TrimPiece& p : laid)
                if (p.reference == tops && (!leftLeg || p.x < leftLeg->x)) leftLeg = &p;
            ASSERT_NE(leftLeg, nullptr);
            for (const TrimPiece& p : laid) {
                if (&p == leftLeg) continue;
                std::string finish;
                const bool first = !given.count(p.reference);
                if (!demotest::GiveOtherFinish(p.id, &finish)) continue;
                if (first) given[p.reference] = finish;
                ASSERT_EQ(finish, given[p.reference]) << p.reference;
            }
            ASSERT_TRUE(given.count(tops)) << "no finish to give the worktops";
            // The left leg keeps the catalogue's finish: the range offers two.
            const std::string legFinish = demotest::FinishesOf(leftLeg->id);
            ASSERT_NE(legFinish, given[tops]);
            const double legX = leftLeg->x, legY = leftLeg->y;
            const std::vector<TrimPiece> before = TrimPieces(s);

            ASSERT_EQ(SS0002(0, "@Scene.Width()", std::to_string(s->room.x + 500).c_str()), 1);
            const std::vector<TrimPiece> relaid = TrimPieces(s);
            // Laid again: a piece the resize carried along with its leg and that the laying
            // lays just as it lies stays the one it was, with its finish; the others are new.
            int fresh = 0;
            for (const TrimPiece& p : relaid) {
                const auto was = std::find_if(before.begin(), before.end(),
                                              [&](const TrimPiece& b) { return b.id == p.id; });
                if (was == before.end()) {
                    ++fresh;
                    continue;
                }
                EXPECT_EQ(p.reference, was->reference);
                EXPECT_EQ(p.finishes, was->finishes) << p.reference << " kept";
            }
            ASSERT_GT(fresh, 0) << "nothing was laid again";
            // The new left leg: the worktop piece nearest where the old one stood, moved out
            // with its wall.
            const TrimPiece* newLeg = nullptr;
            for (const TrimPiece& p : relaid)
                if (p.reference == tops &&
                    (!newLeg || std::hypot(p.x - (legX - 250), p.y - legY) <
                                    std::hypot(newLeg->x - (legX - 250), newLeg->y - legY)))
                    newLeg = &p;
            ASSERT_NE(newLeg, nullptr);
            for (const TrimPiece& p : relaid) {
                if (!given.count(p.reference)) continue;
                SCOPED_TRACE(p.reference + " at (" + std::to_string(std::lround(p.x)) + ", " +
                             std::to_string(std::lround(p.y)) + ")");
                EXPECT_EQ(p.finishes, &p == newLeg ? legFinish : given[p.reference]);
            }
            const std::vector<std::string> faults = Faults();
            EXPECT_TRUE(faults.empty()) << Lines(faults);

            // Undone: the pieces as they were, each with its finish.
            ASSERT_EQ(SE1000(0), 1);
            const std::vector<TrimPiece> back = TrimPieces(s);
            ASSERT_EQ(back.size(), before.size());
            for (const TrimPiece& b : before) {
                bool found = false;
                for (const TrimPiece& p : back)
                    if (p.id == b.id) {
                        found = true;
                        EXPECT_EQ(p.finishes, b.finishes) << b.reference;
                    }
                EXPECT_TRUE(found) << b.reference << " #" << b.id << " did not come back";
            }
        }
}

// A room with nothing in it yet, new or opened from a file: the size typed is undone and redone
// as in a laid room, the undo telling there is something to undo. The size a new scene is made
// with is no edit of the designer's: there is nothing to undo after it.
TEST_F(RoomSizes, AnEmptyRoomsTypedSizeIsUndoneAndRedone) {
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "an empty room opened from its file" : "a new room");
        ASSERT_EQ(SF1016(0, 0, 4000, 3000, 2500), 1);
        EXPECT_EQ(SE1001(0), 0) << "nothing to undo in a new room";
        if (reopened) {
            const std::string path = copy_.Path("empty-room.scn");
            ASSERT_EQ(SF1001(0, path.c_str()), 1);
            ASSERT_EQ(SF1000(0, path.c_str()), 1);
        }
        SCENE* s = Scene();
        ASSERT_EQ(s->GetObjectNb(), 0);
        struct Typed {
            const char* keyword;
            int size;
        };
        for (const Typed& t : {Typed{"@Scene.Width()", 5200}, Typed{"@Scene.Depth()", 2100},
                               Typed{"@Scene.Height()", 2700}}) {
            SCOPED_TRACE(t.keyword);
            const POINT3D was = s->room;
            ASSERT_EQ(SS0002(0, t.keyword, std::to_string(t.size).c_str()), 1);
            const POINT3D typed = s->room;
            ASSERT_EQ(t.keyword[7] == 'W' ? typed.x : t.keyword[7] == 'D' ? typed.y : typed.z,
                      t.size);
            EXPECT_EQ(SE1001(0), 1) << "the typed size is there to undo";
            ASSERT_EQ(SE1000(0), 1);
            POINT3D room = s->room;
            EXPECT_EQ(room.x, was.x);
            EXPECT_EQ(room.y, was.y);
            EXPECT_EQ(room.z, was.z);
            EXPECT_EQ(SE1002(0), 1) << "the undone size is there to redo";
            ASSERT_EQ(SE1000(0), 1);
            room = s->room;
            EXPECT_EQ(room.x, typed.x);
            EXPECT_EQ(room.y, typed.y);
            EXPECT_EQ(room.z, typed.z);
            EXPECT_EQ(s->GetObjectNb(), 0);
        }
    }
}

} // namespace
