// Kitchens laid from the demo room templates, saved, and damaged in the saved file as fuzzing
// found such files (an object of no known kind; a wall record made a standard object with no
// unit factor and a door and window naming no catalogue; plinths whose paths were blown up into
// thousands of arc points), each opened again and edited as a designer does: the worktops
// taken off, a unit dropped against a wall, the worktops and trims laid again, the laying undone
// and redone. The damaged object is kept as it was read and the designer is told; it never
// stops the rest of the kitchen being built and edited.
//
// And the room made shallower or deeper as the room step types its size: the redo gives back
// the very scene the change made, doors and windows included, with or without units.
#include "tests/demo/dropping_session.h"
#include "tests/support/damaged_scenes.h"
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
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where every object not deleted stands, by its id.
struct Placed {
    POINT3D pos, size;
    double angle;
};

std::map<int32_t, Placed> Placement(SCENE* s) {
    std::map<int32_t, Placed> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->state & kObjDeleted) continue;
        const int32_t id = o->id; // packed fields, read as copies
        out[id] = Placed{o->pos, o->size, o->angle};
    }
    return out;
}

// One line per object that moved, changed size, went or came, between two placements.
std::string PlacementChanges(const std::map<int32_t, Placed>& want,
                             const std::map<int32_t, Placed>& got) {
    auto same = [](const POINT3D& a, const POINT3D& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    std::ostringstream out;
    for (const auto& [id, p] : want) {
        const auto q = got.find(id);
        if (q == got.end()) {
            out << "  #" << id << " is gone\n";
        } else if (!same(p.pos, q->second.pos) || !same(p.size, q->second.size) ||
                   p.angle != q->second.angle) {
            out << "  #" << id << " at (" << q->second.pos.x << ", " << q->second.pos.y << ", "
                << q->second.pos.z << ") " << q->second.size.x << " wide, was at (" << p.pos.x
                << ", " << p.pos.y << ", " << p.pos.z << ") " << p.size.x << " wide\n";
        }
    }
    for (const auto& [id, q] : got)
        if (!want.count(id)) out << "  #" << id << " is new\n";
    return out.str();
}

// A damaged kitchen laid and saved by the test, then damaged: what is damaged in it, and
// whether the designer is told so when it is opened.
struct DamagedKitchen {
    testsupport::SceneDamage made;
    const char* file;
    const char* damage;
    bool told;
    // Whether the load can name the damaged object (it keeps its id), and whether, saved and
    // opened again, it is still told: an object of no known kind stays so, while a door drawn
    // from no catalogue is left without drawings by the load.
    bool namesDamaged;
    bool toldAgain;
};

const DamagedKitchen kDamagedKitchens[] = {
    {testsupport::SceneDamage::PlinthOfNoKnownKind, "plinth-of-no-known-kind.scn",
     "a plinth piece of no known kind, no plan drawing", true, true, true},
    {testsupport::SceneDamage::WallDoorWindowDamaged, "wall-door-window-damaged.scn",
     "a wall record of kind 0 and no unit factor, a door and a "
     "window naming no catalogue",
     true, true, false},
    {testsupport::SceneDamage::PlinthsOfManyArcPoints, "plinths-of-many-arc-points.scn",
     "plinths and edge strips whose paths run to thousands of arc points, "
     "an edge strip holding the id and order of a wall",
     true, false, false},
};

// The worktops, plinths and edge strips (the kitchens have no wall units to trim).
constexpr const char* kLinears[] = {"PT120", "PLI240", "CHANT240"};

// The messages are cleared around each test by the dropping session itself.
class DamagedScenes : public demotest::DroppingSession {
  protected:

    // The kitchen laid from its room template, saved and damaged in the test's own folder,
    // then opened with the room in view; the damaged object's id (-1 none the load keeps).
    void Open(const DamagedKitchen& k, int32_t* damagedId) {
        const std::string path = copy_.Path(k.file);
        const testsupport::DamagedScene made =
            testsupport::MakeDamagedScene(Scene(), k.made, copy_.Folder(), path);
        ASSERT_TRUE(made.Ok()) << made.error;
        *damagedId = k.namesDamaged ? made.damagedId : -1;
        platform::ui::ClearEvents();
        ASSERT_EQ(SF1000(0, path.c_str()), 1);
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1004(0), 1);
    }

    // Whether a warning box named the file.
    static bool ToldOf(const std::string& file) {
        for (const platform::ui::Event& e : platform::ui::Events())
            if (e.kind == platform::ui::EventKind::MessageBox &&
                e.text.find(file) != std::string::npos)
                return true;
        return false;
    }

    // The worktop pieces still in the scene.
    std::vector<int32_t> Worktops() const {
        std::vector<int32_t> ids;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (o->kind == OBJTYPE_PLANARTICLE && !(o->state & kObjDeleted)) ids.push_back(int32_t(o->id));
        }
        return ids;
    }

    // The kitchen's faults, leaving out the lines about the objects the file brought damaged
    // (what a designer sees of the rest of the kitchen).
    std::string FaultsBesides(const std::vector<int32_t>& damaged) {
        std::string out;
        for (const std::string& f : kitchencheck::Check(Scene())) {
            bool ofDamaged = false;
            for (int32_t id : damaged)
                ofDamaged =
                    ofDamaged || f.find("#" + std::to_string(id) + ":") != std::string::npos;
            if (!ofDamaged) out += "  " + f + "\n";
        }
        return out;
    }
};

TEST_F(DamagedScenes, ADamagedObjectIsKeptAndToldAndTheRestOfTheKitchenIsEdited) {
    for (const DamagedKitchen& k : kDamagedKitchens) {
        SCOPED_TRACE(std::string(k.file) + ": " + k.damage);
        int32_t damagedId = -1;
        Open(k, &damagedId);
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        EXPECT_EQ(ToldOf(k.file), k.told);
        // Every object has its entries, and the scene is built once: an edit does not build it
        // all again.
        EXPECT_EQ(s->store2D.GetEntryNb(), s->GetObjectNb());
        EXPECT_EQ(s->store3D.GetEntry3DNb(), s->GetObjectNb());
        const int damagedRank = damagedId >= 0 ? s->GetObjectRankFromId(damagedId) : -1;
        OBJECT damagedBefore{};
        if (damagedId >= 0) {
            ASSERT_GE(damagedRank, 0);
            damagedBefore = *s->UseObject(damagedRank);
        }
        // The plinths and strips the file brought are laid again below; the faults of the
        // damaged object itself are no concern of the rest of the kitchen.
        std::vector<int32_t> damaged;
        if (damagedId >= 0) damaged.push_back(damagedId);

        // The worktops taken off: none left.
        ASSERT_EQ(SE1013(0, "DEMO", "PT120", "0", 0), 1);
        EXPECT_TRUE(Worktops().empty());

        // A unit dropped against the bottom wall, its back on the wall's face.
        const auto beforeDrop = Placement(s);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        demotest::RoomInside(s, &x0, &y0, &x1, &y1);
        const int32_t unit = Drop("MB1P060", 0, y0, 0);
        ASSERT_GE(unit, 0);
        const OBJECT* dropped = Object(unit);
        ASSERT_NE(dropped, nullptr);
        EXPECT_NEAR(dropped->pos.x, 0, 1);
        EXPECT_NEAR(dropped->pos.y, y0, 1);
        EXPECT_EQ(s->store2D.GetEntryNb(), s->GetObjectNb());

        // The worktops and trims laid again: every unit under its worktop, every run trimmed.
        for (const char* linear : kLinears)
            EXPECT_EQ(SE1013(0, "DEMO", linear, "0", 1), 1) << linear;
        const std::vector<int32_t> laid = Worktops();
        EXPECT_FALSE(laid.empty());
        EXPECT_EQ(FaultsBesides(damaged), "") << kitchencheck::Describe(s);

        // Undone, the unit and what was laid with it go, and the kitchen is as before the
        // drop; redone, all of it comes back where it was.
        const auto afterLaying = Placement(s);
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(PlacementChanges(beforeDrop, Placement(s)), "") << "undone";
        EXPECT_TRUE(Worktops().empty());
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(PlacementChanges(afterLaying, Placement(s)), "") << "redone";
        EXPECT_EQ(Worktops(), laid);
        EXPECT_EQ(FaultsBesides(damaged), "") << kitchencheck::Describe(s);

        // The damaged object is still there as the file held it, drawn nowhere, and saved
        // again as it was read.
        if (damagedId >= 0) {
            const int rank = s->GetObjectRankFromId(damagedId);
            ASSERT_GE(rank, 0);
            const OBJECT* o = s->UseObject(rank);
            EXPECT_EQ(o->kind, damagedBefore.kind);
            EXPECT_EQ(std::memcmp(o->catalog, damagedBefore.catalog, sizeof o->catalog), 0);
            const std::string saved = copy_.Path(std::string("saved-") + k.file);
            ASSERT_EQ(SF1001(0, saved.c_str()), 1);
            platform::ui::ClearEvents();
            ASSERT_EQ(SF1000(0, saved.c_str()), 1);
            EXPECT_EQ(ToldOf(saved), k.toldAgain);
            const int again = Scene()->GetObjectRankFromId(damagedId);
            ASSERT_GE(again, 0);
            EXPECT_EQ(Scene()->UseObject(again)->kind, damagedBefore.kind);
        }
    }
}

// The load leaves every object of an article as the catalogue resolves it: a damaged piece of
// the article lends its kind to none of the others.
TEST_F(DamagedScenes, TheOtherPiecesOfADamagedObjectsArticleKeepTheirKind) {
    int32_t damagedId = -1;
    Open(kDamagedKitchens[0], &damagedId);
    if (HasFatalFailure()) return;
    ASSERT_GE(damagedId, 0);
    int plinths = 0;
    for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
        const OBJECT* o = Scene()->UseObject(r);
        if (std::strncmp(o->reference, "PLI240", sizeof o->reference) != 0) continue;
        const int32_t id = o->id;
        if (id == damagedId) continue;
        EXPECT_EQ(o->kind, OBJTYPE_LINEAR) << "plinth #" << id;
        ++plinths;
    }
    EXPECT_GT(plinths, 0);
}

// ---------------------------------------------------------------------------------------------
// The room's size typed as the room step types it, undone and redone.

struct TypedRoom {
    const char* room;
    const char* keyword;
    int size;
    bool withUnits;
    bool keyByKey; // each key a size of its own, as the room step writes while one types
    // The walls laid again the other way round (still tied to the room's box), a window put
    // back on the right (1) or left (3) wall.
    int otherWayWindowSide = 0;
};

class RoomSizeRedo : public demotest::DroppingSession {
  protected:
    void Open(const TypedRoom& c) {
        ASSERT_EQ(SF1000(0, copy_.Path(c.room).c_str()), 1) << c.room;
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1004(0), 1);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (c.otherWayWindowSide) {
            ASSERT_TRUE(testsupport::LayWallsTheOtherWayTiedToTheRoom(0, Scene()));
            demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
            const bool right = c.otherWayWindowSide == 1;
            const int32_t window = SE1012(0, "PIECE", "FE080", 0, -1, -1, -1, int(right ? x1 : x0),
                                          right ? 400 : -400, 1000, 0, 0.0, 0, 0, 0);
            ASSERT_GE(window, 0);
            ASSERT_GE(int32_t(Object(window)->host), 0) << "the window on its wall";
        }
        if (!c.withUnits) return;
        // A run of base units along the top wall from its left corner.
        demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
        double along = x0 + 900;
        for (const char* reference : {"MB1P060", "MB2P100", "MB1P060"}) {
            const int32_t id = Drop(reference, along, y1, 180);
            ASSERT_GE(id, 0) << reference;
            along += Object(id)->size.x;
        }
        ASSERT_EQ(SE1013(0, "DEMO", "PT120", "0", 1), 1);
    }
};

TEST_F(RoomSizeRedo, TheRedoGivesBackTheSceneTheSizeChangeMade) {
    const TypedRoom cases[] = {
        // The window on the right wall, which runs down the plan.
        {"1111.SCN", "@Scène.Profondeur()", 1800, false, false},
        {"1111.SCN", "@Scène.Profondeur()", 1800, true, false},
        {"1111.SCN", "@Scène.Profondeur()", 1800, false, true},
        {"1111.SCN", "@Scène.Profondeur()", 2400, true, false},
        {"1111.SCN", "@Scène.Profondeur()", 3600, false, false},
        {"1111.SCN", "@Scène.Profondeur()", 1200, true, true},
        // The window on the left wall, which runs up; the door on the bottom or right wall.
        {"0011.SCN", "@Scène.Profondeur()", 1800, false, false},
        {"0011.SCN", "@Scène.Profondeur()", 1800, true, true},
        {"0011.SCN", "@Scène.Largeur()", 2000, true, false},
        {"0101.SCN", "@Scène.Profondeur()", 1500, false, false},
        {"0101.SCN", "@Scène.Profondeur()", 2400, true, true},
        {"1111.SCN", "@Scène.Largeur()", 1600, true, false},
        // The walls laid the other way round, a window put back on a side wall.
        {"1111.SCN", "@Scène.Profondeur()", 1800, false, false, 1},
        {"1111.SCN", "@Scène.Profondeur()", 1800, true, true, 1},
        {"0011.SCN", "@Scène.Profondeur()", 1500, true, false, 3},
    };
    for (const TypedRoom& c : cases) {
        SCOPED_TRACE(std::string(c.room) + " " + c.keyword + " " + std::to_string(c.size) +
                     (c.withUnits ? " with units" : " bare") +
                     (c.keyByKey ? ", typed key by key" : ", set at once") +
                     (c.otherWayWindowSide ? ", walls laid the other way" : ""));
        Open(c);
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        const std::string text = std::to_string(c.size);
        std::vector<std::string> typed;
        for (size_t n = c.keyByKey ? 1 : text.size(); n <= text.size(); ++n)
            typed.push_back(text.substr(0, n));
        auto before = Placement(s);
        std::map<int32_t, Placed> changed;
        for (const std::string& t : typed) {
            before = changed.empty() ? before : changed;
            ASSERT_EQ(SS0002(0, c.keyword, t.c_str()), 1) << t;
            changed = Placement(s);
        }
        const POINT3D room = s->room;
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(PlacementChanges(before, Placement(s)), "") << "undone";
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(PlacementChanges(changed, Placement(s)), "") << "redone";
        const POINT3D redone = s->room;
        EXPECT_EQ(redone.x, room.x);
        EXPECT_EQ(redone.y, room.y);
        // Undone and redone once more: the same two scenes.
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(PlacementChanges(before, Placement(s)), "") << "undone again";
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(PlacementChanges(changed, Placement(s)), "") << "redone again";
    }
}

} // namespace
