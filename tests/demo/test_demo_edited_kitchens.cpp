// Kitchens edited after they are laid, as a designer edits them in the desktop: a unit moved
// along its wall, units deleted at a run's end, in its middle, in a corner and where one overlaps
// another, the room's width typed wider and narrower. After each edit, its undo, its redo and
// a save and reload, the kitchen checker holds and every worktop piece is sold as the slab that
// holds it. Straight runs, Ls and Us, their walls as stored and laid the other way, at the
// origin and moved off it, on either worktop range.
#include "tests/demo/kitchen_runs.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/object_marks.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/undo_step.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using demotest::Differences;

using demotest::RunUnit;

// The size the room is typed to before the kitchens are laid in it.
constexpr int kRoomWidth = 4400, kRoomDepth = 3600;

// A leg of a kitchen: its base units (none given: from wall to wall) along a side of the room (0
// top, 1 right, 2 bottom, 3 left), from `start` mm of the side's start corner or, with `fromEnd`,
// ending `start` mm before its far corner, dropped from that corner.
struct Leg {
    int side;
    double start;
    std::vector<RunUnit> base;
    bool fromEnd = false;
};

// A unit of a kitchen: its leg and its rank in the leg's drop order (-1 the last dropped).
struct UnitAt {
    size_t leg;
    int rank;
};

struct Kitchen {
    std::string name, room;
    std::vector<Leg> legs;
    UnitAt hob;    // the unit the hob is set over, at a free end of its leg
    double moveBy; // how far that unit is moved along its wall, toward the free end
    UnitAt end;    // a unit at a free end without the hob
};

// A run of 3000 mm led by a one-door unit of that width and a 600 mm unit, ending with a
// 600 mm unit (the hob's).
std::vector<RunUnit> NarrowFirst(int width) {
    static char names[13][16];
    char* name = names[(width - 300) / 50];
    std::snprintf(name, 16, "MB1P%03d", width / 10);
    std::vector<RunUnit> run = {{"DEMO", name, width}, {"DEMO", "MB1P060", 600}};
    for (const RunUnit& u : demotest::BaseUnitsOf(3000 - 1200 - width))
        run.push_back(u);
    run.push_back({"DEMO", "MB1P060", 600});
    return run;
}

std::vector<Kitchen> Kitchens() {
    const double blind = 580;
    return {
        {"a straight run",
         "0010.SCN",
         {{2, 300, demotest::BaseUnitsOf(3000, true)}},
         {0, -1},
         300,
         {0, 0}},
        {"an L",
         "0011.SCN",
         {{2, 0, demotest::BaseUnitsOf(3000, true)}, {3, blind, demotest::BaseUnitsOf(1800), true}},
         {0, -1},
         300,
         {1, -1}},
        // A narrow unit in the L's corner, wholly behind the other leg's end: the unit beside
        // it deleted, it is left alone in the corner.
        {"an L with a 350 mm unit in its corner",
         "0011.SCN",
         {{2, 0, NarrowFirst(350)}, {3, blind, demotest::BaseUnitsOf(1800), true}},
         {0, -1},
         300,
         {1, -1}},
        {"an L with a 450 mm unit in its corner",
         "0011.SCN",
         {{2, 0, NarrowFirst(450)}, {3, blind, demotest::BaseUnitsOf(1800), true}},
         {0, -1},
         300,
         {1, -1}},
        {"a U",
         "0111.SCN",
         {{2, 0, {}}, // from wall to wall
          {3, blind, demotest::BaseUnitsOf(1800), true},
          {1, blind, demotest::BaseUnitsOf(1800)}},
         {1, -1},
         -300,
         {2, -1}},
    };
}

std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Every object standing, by its id: where it is, its size, its article.
std::map<int32_t, std::string> Placement(SCENE* s) {
    std::map<int32_t, std::string> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->state & kObjDeleted) continue;
        const POINT3D pos = o->pos, size = o->size; // packed fields, read as copies
        std::ostringstream line;
        line << Text(o->reference, sizeof o->reference) << " at " << pos.x << "," << pos.y << ","
             << pos.z << " sized " << size.x << "x" << size.y << "x" << size.z;
        const int32_t id = o->id;
        out[id] = line.str();
    }
    return out;
}

class EditedKitchens : public demotest::KitchenRunsSession {
  protected:
    // Lays the kitchen as the desktop does: each leg's base units with the worktop laid at each
    // drop, the hob set into the worktop over its unit, then the trims. The ids of each leg's
    // units, from the leg's corner out, and the hob's.
    void Lay(const Kitchen& k) {
        legs_.clear();
        for (Leg leg : k.legs) {
            // A leg of no units given runs from wall to wall, with the dishwasher.
            if (leg.base.empty())
                leg.base = demotest::BaseUnitsOf(int(SideLength(leg.side)) / 50 * 50, true);
            const double length = demotest::RunLength(leg.base);
            const double start =
                leg.fromEnd ? SideLength(leg.side) - leg.start - length : leg.start;
            legs_.push_back(DropRun(leg.side, start, leg.base, leg.fromEnd, worktop_));
        }
        // The hob over its unit, 20 mm off the wall, turned as the unit.
        const int32_t under = hobOver_ = UnitOf(k.hob);
        const OBJECT* u = Object(under);
        ASSERT_NE(u, nullptr);
        const double nx = -std::sin(u->angle), ny = std::cos(u->angle);
        const RunUnit hob{"DEMO", "PLAQUE", 600};
        hob_ = DropArticle(hob, u->pos.x + 20 * nx, u->pos.y + 20 * ny, u->angle * 180 / M_PI);
        ASSERT_GE(hob_, 0);
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
        demotest::LayTrims();
    }

    int32_t UnitOf(UnitAt at) const {
        const std::vector<int32_t>& leg = legs_[at.leg];
        return at.rank < 0 ? leg.back() : leg[size_t(at.rank)];
    }

    // The kitchen's faults: the checker's and its estimate's, a line each.
    std::string Faults() { return KitchenFaults("    "); }

    // The desktop's move, in the 3D step, of a unit with what is set into the worktop over it
    // (selected together, unless `alone`) along its wall by `by` mm (the way its front runs left
    // to right), with the collision push: the worktops laid again after it, then the trims.
    void MoveAlongWall(int32_t id, double by, bool alone = false) {
        const OBJECT* o = Object(id);
        ASSERT_NE(o, nullptr);
        const double ux = std::cos(o->angle), uy = std::sin(o->angle);
        const int dx = int(std::lround(by * ux)), dy = int(std::lround(by * uy));
        const std::string selection =
            std::to_string(id) +
            (hobOver_ == id && !alone ? "," + std::to_string(hob_) : std::string());
        ASSERT_EQ(SSL003(0, selection.c_str()), 1);
        ASSERT_EQ(SSL005(0, o->pos.x, o->pos.y, 0, 0, 0, 0, o->pos.x + dx, o->pos.y + dy, 0, 0, 0,
                         0, 0, 0, 1),
                  1);
        ASSERT_EQ(SSL003(0, ""), 1);
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
        demotest::LayTrims();
    }

    // The worktops and then the trims laid again, as the desktop lays them after an edit.
    void LayAgain() {
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
        demotest::LayTrims();
    }

    // A unit's position typed along its wall by `by` mm (the one coordinate its wall runs
    // along), as an automation client types it into the object's information, then the worktops
    // and trims laid again.
    void TypePositionAlongWall(int32_t id, double by) {
        const OBJECT* o = Object(id);
        ASSERT_NE(o, nullptr);
        const double ux = std::cos(o->angle), uy = std::sin(o->angle);
        const bool alongX = std::fabs(ux) > std::fabs(uy);
        const int info = alongX ? OBJINFO_POSX : OBJINFO_POSY;
        const int32_t was = alongX ? o->pos.x : o->pos.y;
        const long to = std::lround(was + by * (alongX ? ux : uy));
        SO1003(0, id, info, std::to_string(to).c_str());
        o = Object(id);
        ASSERT_EQ(int32_t{alongX ? o->pos.x : o->pos.y}, to) << "the typed position was not taken";
        LayAgain();
    }

    // The desktop's move in the elevation of the unit's wall: the wall's elevation shown, the
    // unit alone selected in it and dragged along the wall by about `by` mm (the way its front
    // runs left to right), with the collision push, the worktops and trims laid again after it;
    // back to the plan.
    void MoveInElevation(int32_t id, double by) {
        const OBJECT* o = Object(id);
        ASSERT_NE(o, nullptr);
        const double ux = std::cos(o->angle), uy = std::sin(o->angle);
        const POINT3D was = o->pos;
        const int32_t wall = SO1027(0, id, 100);
        ASSERT_GE(wall, 0) << "no wall behind the unit";
        ASSERT_GE(SO1018(0, wall, 0), 1);
        ASSERT_EQ(SV0000(0, 2), 1);
        ASSERT_EQ(SZ1004(0), 1);
        constexpr int kImage = 1000;
        SCENE* s = Scene();
        auto along = [&](int px) {
            const POINT2D p{orvex::ConvertPixelCoord(s, kImage, kImage, 0, 0, px, 1, 0),
                            orvex::ConvertPixelCoord(s, kImage, kImage, 0, 0, kImage / 2, 0, 0)};
            POINT3D q{};
            EXPECT_TRUE(s->Point3DFromPoint2D(&q, &p, 0));
            return q.x * ux + q.y * uy;
        };
        const double perPixel = (along(kImage / 2 + 100) - along(kImage / 2)) / 100;
        ASSERT_GT(std::fabs(perPixel), 0.01);
        const int pixels = int(std::lround(by / perPixel));
        ASSERT_EQ(SSL003(0, std::to_string(id).c_str()), 1);
        ASSERT_EQ(SSL004(0, kImage, kImage, kImage / 2, kImage / 2, 0, kImage / 2 + pixels,
                         kImage / 2, 0, 0.0, 0, 1),
                  1);
        ASSERT_EQ(SSL003(0, ""), 1);
        LayAgain();
        ASSERT_EQ(SV0000(0, 0), 1);
        o = Object(id);
        const double moved = (o->pos.x - was.x) * ux + (o->pos.y - was.y) * uy;
        ASSERT_GT(moved * by, 0) << "the unit did not move along its wall";
    }

    // The desktop's delete: the unit selected alone, the engine's delete, the worktops laid
    // again.
    void Delete(int32_t id) {
        ASSERT_EQ(SSL003(0, std::to_string(id).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
    }

    // Places an article at a scene point, turned (degrees), its sizes and altitude the
    // catalogue's, without the collision push: where the designer puts it, even inside another
    // unit. Its id, -1 when refused.
    int32_t PlaceAt(const char* catalog, const char* reference, double x, double y, double angle) {
        OBJECT a;
        std::memset(&a, 0, sizeof a);
        if (!a.InitFromReference(catalog, reference, 0, 0)) return -1;
        return SE1012(0, catalog, reference, 0, a.size.x, a.size.y, a.size.z, int(std::lround(x)),
                      int(std::lround(y)), a.pos.z, a.altitudeType, angle, 0, 0, 0);
    }

    // Where the hob stands off the unit it was set over: its corners outside the unit's outline
    // (by more than a millimetre); empty when it stands within it.
    std::string HobOffItsUnit() {
        OBJECT* unit = Object(hobOver_);
        OBJECT* hob = Object(hob_);
        if (!unit || !hob) return "    the hob or its unit is gone\n";
        POINT2D u[4], h[4];
        unit->GetFootprint2D(u);
        hob->GetFootprint2D(h);
        const double ax = double(u[1].x) - u[0].x, ay = double(u[1].y) - u[0].y;
        const double bx = double(u[3].x) - u[0].x, by = double(u[3].y) - u[0].y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        std::string out;
        for (const POINT2D& p : h) {
            const double dx = double(p.x) - u[0].x, dy = double(p.y) - u[0].y;
            const double s = (dx * ax + dy * ay) / la, t = (dx * bx + dy * by) / lb;
            if (s < -1 || s > la + 1 || t < -1 || t > lb + 1) {
                std::ostringstream line;
                line << "    the hob's corner at " << p.x << "," << p.y
                     << " stands off the unit it is set over\n";
                out += line.str();
            }
        }
        return out;
    }

    // The room's width typed in the room step's box.
    void TypeWidth(int width) {
        ASSERT_EQ(SS0002(0, "@Scene.Width()", std::to_string(width).c_str()), 1);
    }

    // An edit of the kitchen as laid (kept in `laid`), then its undo, its redo, a save and a
    // reload: the faults found at each stage (the checker's, and what `holds` finds when
    // given), empty when there are none.
    std::string EditStages(const std::string& laid, const std::function<void()>& edit,
                           const std::function<std::string()>& holds = {}) {
        std::string out;
        if (SF1000(0, laid.c_str()) != 1 || CF0001(0, "DEMO2.cat", "") != 1)
            return "  the kitchen as laid does not open again\n";
        const auto before = Placement(Scene());
        const std::string laidFaults = Faults();
        kitchencheck::WallContacts contacts = kitchencheck::TakeWallContacts(Scene());
        edit();
        if (HasFatalFailure()) return "  the edit could not be made\n";
        const auto after = Placement(Scene());
        // The units left stay against their walls, and those that met at a corner still meet.
        auto gone = [&](int32_t id) { return !after.count(id); };
        contacts.contacts.erase(std::remove_if(contacts.contacts.begin(), contacts.contacts.end(),
                                               [&](const auto& c) { return gone(c.unit); }),
                                contacts.contacts.end());
        contacts.meetings.erase(
            std::remove_if(contacts.meetings.begin(), contacts.meetings.end(),
                           [&](const auto& m) { return gone(m.unit) || gone(m.other); }),
            contacts.meetings.end());
        auto stage = [&](const char* name, const std::string& more) {
            std::string f = Faults() + more + (holds ? holds() : std::string());
            for (const std::string& c : kitchencheck::CheckWallContacts(Scene(), contacts))
                f += "    " + c + "\n";
            if (!f.empty()) out += std::string("  after the ") + name + ":\n" + f;
        };
        stage("edit", "");
        if (SE1000(0) != 1) return out + "  no undo\n";
        // Undone, the kitchen is back as it was, whatever was wrong with it then.
        const std::string back = Faults() + Differences(before, Placement(Scene()));
        if (back != laidFaults)
            out += "  after the undo:\n" + back +
                   (laidFaults.empty() ? "" : "  as laid:\n" + laidFaults);
        if (holds && !holds().empty()) out += "  after the undo:\n" + holds();
        if (SE1000(0) != 1) return out + "  no redo\n";
        stage("redo", Differences(after, Placement(Scene())));
        const std::string saved = copy_.Path("edited.scn");
        if (SF1001(0, saved.c_str()) != 1 || SF1000(0, saved.c_str()) != 1 ||
            CF0001(0, "DEMO2.cat", "") != 1)
            return out + "  not saved and opened again\n";
        stage("reload", Differences(after, Placement(Scene())));
        return out;
    }

    std::vector<std::vector<int32_t>> legs_;
    int32_t hob_ = -1, hobOver_ = -1;
    const char* worktop_ = "PT120";
    const char* worktopFinish_ = "0"; // the finish chosen for the worktops, by its rank
};

struct Place {
    bool counterClockwise;
    int dx, dy;
    const char* worktop;
};

// A kitchen's name with where it is laid and on which range.
std::string Where(const std::string& kitchen, const Place& p) {
    return kitchen + (p.counterClockwise ? ", walls the other way" : "") + ", moved by (" +
           std::to_string(p.dx) + ", " + std::to_string(p.dy) + "), " + p.worktop;
}

// The edits of a kitchen, by name, each on the kitchen as laid.
struct Edit {
    std::string name;
    std::function<void()> make;
    int widthBefore = 0; // the room typed to that width and saved before the edit, when given
    std::function<std::string()> holds = {}; // what must hold besides the checker, when given
};

TEST_F(EditedKitchens, EachEditUndoRedoAndReloadLeavesTheKitchenSoundAndPricedAsLaid) {
    const Place places[] = {
        {false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}, {false, -3000, 0, "PE120"}};
    for (const Kitchen& k : Kitchens())
        for (const Place& p : places) {
            worktop_ = p.worktop;
            const std::string where = Where(k.name, p);
            SCOPED_TRACE(where);
            OpenSized(k.room.c_str(), kRoomWidth, kRoomDepth, p.counterClockwise, p.dx, p.dy);
            if (HasFatalFailure()) return;
            Lay(k);
            if (HasFatalFailure()) return;
            const std::string laidFaults = Faults();
            ASSERT_TRUE(laidFaults.empty()) << "as laid:\n" << laidFaults;
            const std::string laid = copy_.Path("laid.scn");
            ASSERT_EQ(SF1001(0, laid.c_str()), 1);
            const std::vector<int32_t> first = legs_[0];
            const int32_t hobUnit = UnitOf(k.hob), end = UnitOf(k.end);
            std::vector<Edit> edits = {
                {"the hob's unit moved 300 mm", [&] { MoveAlongWall(hobUnit, k.moveBy); }},
                // Moved alone, the hob set into the worktop over it not selected: the hob goes
                // with it, in the same step.
                {"the hob's unit moved 300 mm alone",
                 [&] { MoveAlongWall(hobUnit, k.moveBy, true); }, 0,
                 [&] { return HobOffItsUnit(); }},
                // Its position typed, or dragged in its wall's elevation: the hob goes with it.
                {"the hob's unit's position typed 300 mm along its wall",
                 [&] { TypePositionAlongWall(hobUnit, k.moveBy); }, 0,
                 [&] { return HobOffItsUnit(); }},
                {"the hob's unit moved 300 mm in its wall's elevation",
                 [&] { MoveInElevation(hobUnit, k.moveBy); }, 0,
                 [&] { return HobOffItsUnit(); }},
                {"the end unit deleted", [&] { Delete(end); }},
                {"a middle unit deleted", [&] { Delete(first[first.size() / 2]); }},
                {"the room typed 300 mm wider", [&] { TypeWidth(kRoomWidth + 300); }},
                {"the room typed back from 300 mm wider", [&] { TypeWidth(kRoomWidth); },
                 kRoomWidth + 300},
            };
            if (legs_.size() > 1) {
                edits.push_back({"the corner unit deleted", [&] { Delete(first.front()); }});
                // The corner unit left alone in its corner, the other leg against its front.
                edits.push_back({"the unit beside the corner unit deleted", [&] { Delete(first[1]); }});
            }
            if (legs_.size() < 3)
                edits.push_back(
                    {"the room typed 200 mm narrower", [&] { TypeWidth(kRoomWidth - 200); }});
            for (const Edit& e : edits) {
                const std::string name = where + ": " + e.name;
                std::string from = laid;
                if (e.widthBefore) {
                    from = copy_.Path("resized.scn");
                    ASSERT_EQ(SF1000(0, laid.c_str()), 1);
                    TypeWidth(e.widthBefore);
                    ASSERT_EQ(SF1001(0, from.c_str()), 1);
                }
                const std::string faults = EditStages(from, e.make, e.holds);
                if (HasFatalFailure()) return;
                EXPECT_TRUE(faults.empty()) << name << ":\n" << faults;
            }
        }
}

// The corner unit of an L or a U deleted: the blind leg that stood against its front now ends a
// few centimetres short of the side of the other leg's first unit. Its worktop reaches out no
// further than that side, the two pieces meeting there rather than one lying on the other over
// the floor (a slab paid for twice); after the edit, its undo, its redo and a reload, walls
// either way, at the origin and off it, both ranges.
TEST_F(EditedKitchens, TheCornerUnitDeletedLeavesNoWorktopOnAnother) {
    const Place places[] = {
        {false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}, {false, -3000, 0, "PE120"}};
    const auto apart = [this] {
        std::string out;
        for (const std::string& f : kitchencheck::CheckWorktopsApart(Scene()))
            out += "    " + f + "\n";
        return out;
    };
    for (const Kitchen& k : Kitchens()) {
        if (k.legs.size() < 2) continue;
        for (const Place& p : places) {
            worktop_ = p.worktop;
            const std::string where = Where(k.name, p);
            SCOPED_TRACE(where);
            OpenSized(k.room.c_str(), kRoomWidth, kRoomDepth, p.counterClockwise, p.dx, p.dy);
            if (HasFatalFailure()) return;
            Lay(k);
            if (HasFatalFailure()) return;
            const std::string laid = copy_.Path("laid.scn");
            ASSERT_EQ(SF1001(0, laid.c_str()), 1);
            const int32_t corner = legs_[0].front();
            const std::string faults = EditStages(laid, [&] { Delete(corner); }, apart);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(faults.empty()) << where << ": the corner unit deleted:\n" << faults;
        }
    }
}

// A peninsula of three units at the free end of a run along the bottom wall (a straight run
// from either corner, an L with a leg up the side wall), dropped from the run out, each flush
// with the one before it, the worktop and trims laid: each unit of the
// peninsula deleted in turn (the one at the run, the middle one, the free end), then undone,
// redone, saved and opened again. At each stage the kitchen checker holds (every unit under one
// worktop, no piece past the units it covers) and every line of the estimate is priced as laid.
TEST_F(EditedKitchens, APeninsulaUnitDeletedLeavesTheWorktopOverTheUnitsLeft) {
    struct Case {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        bool fromRight; // the run from the bottom wall's right corner, the peninsula at its left end
        int leg;        // the side of an L's other leg, -1 none
        const char* worktop;
    } const cases[] = {{"1111.SCN", false, 0, 0, false, -1, "PT120"},
                       {"0110.SCN", true, 20000, 15000, true, 1, "PE120"},
                       {"0011.SCN", false, -3000, 0, false, 3, "PT120"}};
    for (const Case& c : cases) {
        worktop_ = c.worktop;
        const std::string where = std::string(c.room) +
                                  (c.counterClockwise ? ", walls the other way" : "") + ", " +
                                  c.worktop;
        SCOPED_TRACE(where);
        OpenSized(c.room, kRoomWidth, kRoomDepth, c.counterClockwise, c.dx, c.dy);
        if (HasFatalFailure()) return;
        const double length = 2400, start = c.fromRight ? SideLength(2) - length : 0;
        DropRun(2, start, demotest::BaseUnitsOf(int(length)), c.fromRight, worktop_);
        if (c.leg >= 0)
            DropRun(c.leg, c.leg == 3 ? SideLength(3) - 580 - 1200 : 580,
                    demotest::BaseUnitsOf(1200), c.leg == 3, worktop_);
        const std::vector<PeninsulaUnit> peninsula =
            DropPeninsula(2, c.fromRight ? start : start + length, c.fromRight, 3, "MB1P060", 0,
                          false, worktop_);
        for (const PeninsulaUnit& u : peninsula)
            ASSERT_GE(u.id, 0);
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
        demotest::LayTrims();
        const std::string laidFaults = Faults();
        ASSERT_TRUE(laidFaults.empty()) << "as laid:\n" << laidFaults << kitchencheck::Describe(Scene());
        const std::string laid = copy_.Path("peninsula.scn");
        ASSERT_EQ(SF1001(0, laid.c_str()), 1);
        const char* const names[] = {"the unit at the run", "the middle unit", "the free end's unit"};
        for (size_t k = 0; k < peninsula.size(); ++k) {
            const std::string faults = EditStages(laid, [&] { Delete(peninsula[k].id); });
            if (HasFatalFailure()) return;
            EXPECT_TRUE(faults.empty()) << where << ": " << names[k] << " deleted:\n" << faults;
        }
    }
}

// A unit dropped without the collision push where it overlaps another (half over the corner
// unit, or whole inside it, hidden), the worktops laid over both, then deleted as the desktop
// deletes it: the worktops laid again cover the units left, each piece sold as the slab that
// holds it; undone, redone, saved and opened again, the same.
TEST_F(EditedKitchens, AUnitOverlappingAnotherDeleted) {
    struct Case {
        const char* name;
        const char* reference;
        double along, off; // from the corner unit's position along its wall and into the room
    } const cases[] = {
        {"hidden inside the corner unit", "MB1P045", 50, 0},
        {"half over the corner unit", "MB1P060", 300, 0},
    };
    const Place places[] = {{false, 0, 0, "PE120"}, {true, 20000, 15000, "PT120"}};
    const Kitchen k = Kitchens()[1];
    for (const Case& c : cases)
        for (const Place& p : places) {
            worktop_ = p.worktop;
            const std::string where = std::string(c.name) + ", " + k.name +
                                      (p.counterClockwise ? ", walls the other way" : "") + ", " +
                                      p.worktop;
            SCOPED_TRACE(where);
            OpenSized(k.room.c_str(), kRoomWidth, kRoomDepth, p.counterClockwise, p.dx, p.dy);
            if (HasFatalFailure()) return;
            Lay(k);
            if (HasFatalFailure()) return;
            const OBJECT* corner = Object(legs_[0].front());
            ASSERT_NE(corner, nullptr);
            const double ux = std::cos(corner->angle), uy = std::sin(corner->angle);
            const int32_t extra =
                PlaceAt("DEMO", c.reference, corner->pos.x + c.along * ux - c.off * uy,
                        corner->pos.y + c.along * uy + c.off * ux, corner->angle * 180 / M_PI);
            ASSERT_GE(extra, 0);
            SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
            const std::string laid = copy_.Path("laid.scn");
            ASSERT_EQ(SF1001(0, laid.c_str()), 1);
            const std::string faults = EditStages(laid, [&] { Delete(extra); });
            EXPECT_TRUE(faults.empty()) << where << ":\n" << faults;
        }
}

// A U in a room 4.8 m wide, the sink across the joint the left leg would put at its corner, the
// hob halfway along the middle leg: no slab holds the middle leg over a corner, so it is jointed
// along its length, clear of both. Each leg's end unit deleted as the desktop deletes it, undone,
// redone, saved and opened again: at each stage the sink and the hob stay inside one piece each,
// every unit is under one piece, and every piece is sold as the slab that holds it.
TEST_F(EditedKitchens, AMiddleLegJointedAlongItKeepsItsJointClearThroughEdits) {
    const double blind = 580;
    const Kitchen k{"a U 4800 x 3600",
                    "0111.SCN",
                    {{2, 0, {}}, // from wall to wall
                     {3, blind, demotest::BaseUnitsOf(1800), true},
                     {1, blind, demotest::BaseUnitsOf(1200)}},
                    {0, 3}, // the hob over the middle leg's unit from 2400 to 3600
                    0,
                    {1, -1}};
    const Place places[] = {
        {false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}, {false, -3000, 0, "PE120"}};
    for (const Place& p : places) {
        worktop_ = p.worktop;
        const std::string where = Where(k.name, p);
        SCOPED_TRACE(where);
        // Walls laid the other way stand inside the typed size: typed wider by their thickness,
        // the middle leg is as long.
        OpenSized(k.room.c_str(), p.counterClockwise ? 5300 : 4800, 3600, p.counterClockwise, p.dx,
                  p.dy);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SideLength(2), 4800);
        Lay(k);
        if (HasFatalFailure()) return;
        // The sink from 200 mm of the left wall, across the left corner's joint.
        ASSERT_GE(DropOver(legs_[0].front(), {"DEMO", "EVIER", 800}, 200), 0);
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
        demotest::LayTrims();
        const std::string laidFaults = Faults();
        EXPECT_TRUE(laidFaults.empty()) << "as laid:\n"
                                        << laidFaults << kitchencheck::Describe(Scene());
        const std::string laid = copy_.Path("laid.scn");
        ASSERT_EQ(SF1001(0, laid.c_str()), 1);
        const int32_t leftEnd = UnitOf({1, -1}), rightEnd = UnitOf({2, -1});
        const std::vector<Edit> edits = {
            {"the left leg's end unit deleted", [&] { Delete(leftEnd); }},
            {"the right leg's end unit deleted", [&] { Delete(rightEnd); }},
        };
        for (const Edit& e : edits) {
            const std::string faults = EditStages(laid, e.make);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(faults.empty()) << where << ": " << e.name << ":\n" << faults;
        }
    }
}

} // namespace
namespace {

// What the designer placed, as the desktop places it: an article at a point of the plan, given
// from the room's inside corner where its top and right walls meet, turned (degrees).
struct Placed {
    const char* catalog;
    const char* reference;
    int right, up; // from the corner (negative: to its left, below it)
    double angle;
};

// A designer's L on the thick range: room template 1100 typed 4500 x 3200 and moved on the plan,
// a second window in its top wall, a tall unit and base units along the top wall with the 1 m
// unit in the corner, the right leg along the right wall whose first unit stands inside the
// corner unit, hidden (20 mm of it out below), a sink and a hob, wall units; worktops and trims
// laid over all of it.
constexpr Placed kHiddenInCorner[] = {
    {"PIECE", "FE080", -2298, 0, 0},     // a second window in the top wall
    {"DEMO", "COF060", -2790, 0, 180},   // the tall unit, the top run's left end
    {"DEMO", "MB1P060", -2190, 0, 180},  // under the hob
    {"DEMO", "MB2P080", -1390, 0, 180},  // under the sink
    {"DEMO", "MB2P100", 0, 0, 180},      // the corner unit
    {"DEMO", "MB1P035", -1040, 0, 180},  // 40 mm short of the corner unit
    {"DEMO", "EVIER", -1390, -21, 180},  // the sink
    {"DEMO", "PLAQUE", -2190, -21, 180}, // the hob
    {"DEMO", "MB1P060", 0, -600, 90},    // the right leg's first, inside the corner unit
    {"DEMO", "MB1P060", 0, -1200, 90},   //
    {"DEMO", "MB2P080", 0, -2000, 90},   // the right leg's end
    {"DEMO", "MH2P100", 0, 0, 180},      // wall units
    {"DEMO", "MH1P045", -1000, 0, 180},  //
    {"DEMO", "MH1P060", 0, -930, 90},    //
};
constexpr size_t kHiddenRank = 8; // the unit inside the corner unit, in the table above

// The worktop pieces standing, a line each: the slab each is sold as, where it is laid, its size,
// its price.
std::vector<std::string> WorktopPieces(SCENE* s) {
    std::vector<std::string> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->kind != OBJTYPE_PLANARTICLE || (o->state & (kObjDeleted | kObjComponent))) continue;
        const POINT3D pos = o->pos, size = o->size;
        std::ostringstream line;
        line << Text(o->reference, sizeof o->reference) << " at " << pos.x << "," << pos.y << ","
             << pos.z << " sized " << size.x << "x" << size.y << "x" << size.z << " priced "
             << std::fixed << std::setprecision(2) << double(o->price);
        out.push_back(line.str());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The hidden unit deleted as the desktop deletes it: the worktops laid again are sold as the slabs
// that hold them (the top run's 2790 mm piece as the 3 m slab, not the 1.2 m one it is switched
// to while laid), and stay so through the undo, the redo, a save and a reload.
TEST_F(EditedKitchens, AUnitHiddenInTheCornerUnitDeletedLeavesTheWorktopsPricedAsLaid) {
    // The room as the designer had it: typed to its size, then moved on the plan.
    OpenSized("1100.SCN", 4500, 3200, false, 1037, -483);
    if (HasFatalFailure()) return;
    worktop_ = "PE120";
    worktopFinish_ = "1";
    std::vector<int32_t> ids;
    for (const Placed& p : kHiddenInCorner) {
        SCOPED_TRACE(p.reference);
        // The worktops taken up before each placing and laid again after it, as the desktop does.
        SE1013(0, "DEMO", worktop_, worktopFinish_, 0);
        ids.push_back(PlaceAt(p.catalog, p.reference, x1_ + p.right, y1_ + p.up, p.angle));
        ASSERT_GE(ids.back(), 0);
        SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
    }
    demotest::LayTrims();
    const int32_t hidden = ids[kHiddenRank];
    // As laid, the top run's piece runs from the tall unit to the right wall, the right leg's
    // from the top run's front down to the leg's end, each priced as the slab it is cut from in
    // the finish chosen.
    const std::vector<std::string> laidPieces = {
        "PE180 at 3287,-883,820 sized 1350x650x60 priced 666.00",
        "PE300 at 3287,1117,820 sized 2790x650x60 priced 1110.00",
    };
    EXPECT_EQ(WorktopPieces(Scene()), laidPieces) << kitchencheck::Describe(Scene());
    const std::string laid = copy_.Path("hidden-in-corner.scn");
    ASSERT_EQ(SF1001(0, laid.c_str()), 1);
    const std::string faults = EditStages(laid, [&] { Delete(hidden); });
    EXPECT_TRUE(faults.empty()) << faults;
}

// What a scene holds, by count: every member list but the redraw list (bounded on its own),
// every list of the plan and 3D stores, and the heap's live blocks. A line per list.
std::vector<std::string> Holdings(SCENE* s) {
    std::vector<std::string> out;
    for (int n = 0; n < kSceneMemberCount; ++n)
        if (n != kMemberRedrawRects)
            out.push_back("member " + std::to_string(n) + ": " +
                          std::to_string(s->UseMember(n)->count));
    const std::pair<const char*, SCENE2D*> stores[] = {{"plan", &s->store2D}, {"3D", &s->store3D}};
    for (const auto& [name, store] : stores)
        for (int n = 0; n < 28; ++n)
            if (const LIST* l = store->GetMember(n))
                out.push_back(std::string(name) + " store list " + std::to_string(n) + ": " +
                              std::to_string(l->count));
    out.push_back("live heap blocks: " + std::to_string(platform::HeapLiveBlocks()));
    return out;
}

// Every object standing, as lines without ids (pieces laid again take new ones), sorted.
std::vector<std::string> StandingLines(SCENE* s) {
    std::vector<std::string> lines;
    for (const auto& [id, line] : Placement(s))
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A designer deletes the whole kitchen and takes it back, again and again through a session:
// select all, delete, the worktops laid again (the desktop's delete), undo, redo, undo, the
// worktops and trims laid again, the step closed by the next edit. Each time the kitchen is
// the one laid, and the scene holds what it held after the first time: no object, entry,
// store item or heap block is kept per edit, and the rectangles waiting to be redrawn stay
// bounded, so that the hundredth edit costs what the first did. Straight, L and U kitchens,
// their walls as stored and the other way off the origin, on both worktop ranges.
TEST_F(EditedKitchens, DeletingEverythingAndTakingItBackLeavesTheSceneHoldingWhatItHeld) {
    const Place places[] = {{false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}};
    const std::vector<Kitchen> kitchens = Kitchens();
    constexpr int kCycles = 6;
    for (const size_t k : {size_t(0), size_t(1), size_t(4)})
        for (const Place& p : places) {
            worktop_ = p.worktop;
            SCOPED_TRACE(Where(kitchens[k].name, p));
            OpenSized(kitchens[k].room.c_str(), kRoomWidth, kRoomDepth, p.counterClockwise, p.dx,
                      p.dy);
            if (HasFatalFailure()) return;
            Lay(kitchens[k]);
            if (HasFatalFailure()) return;
            SCENE* s = Scene();
            orvex::GetAction(s, kActionNone);
            const std::vector<std::string> laid = StandingLines(s);
            std::vector<std::string> held;
            for (int cycle = 1; cycle <= kCycles; ++cycle) {
                SCOPED_TRACE("cycle " + std::to_string(cycle));
                ASSERT_EQ(SE1015(0), 1);
                ASSERT_EQ(SE1010(0), 1);
                SE1013(0, "DEMO", worktop_, worktopFinish_, 1);
                EXPECT_TRUE(StandingLines(s).empty()) << kitchencheck::Describe(s);
                ASSERT_EQ(SE1000(0), 1) << "undo";
                ASSERT_EQ(SE1000(0), 1) << "redo";
                ASSERT_EQ(SE1000(0), 1) << "undo again";
                LayAgain();
                orvex::GetAction(s, kActionNone);
                EXPECT_EQ(StandingLines(s), laid);
                EXPECT_LE(s->UseMember(kMemberRedrawRects)->count, orvex::kMostRedrawRects);
                // The first cycle sets the lists' working sizes; every later one leaves them.
                if (cycle == 1)
                    held = Holdings(s);
                else
                    EXPECT_EQ(Holdings(s), held);
            }
            const std::string faults = Faults();
            EXPECT_TRUE(faults.empty()) << faults;
        }
}

} // namespace
