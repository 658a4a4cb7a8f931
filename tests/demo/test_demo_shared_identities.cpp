// Kitchens saved and damaged in their objects' identities as fuzzing found such files: a unit
// holding another's order or id (the earlier one's or the later one's), an order beyond the
// list that the unit's own pieces name, an id in the form a deleted object holds, and the id
// counter at the top of its range with one or two units holding the top id. Opened, the
// designer is told once; every order and id names one object, every object the damage did
// not touch keeps what it was saved with, and the kitchen is edited as any other: units
// dropped, the damaged unit deleted, the delete undone and redone, saved and opened again.
#include "tests/demo/kitchen_runs.h"
#include "tests/support/damaged_scenes.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using demotest::RunUnit;
using testsupport::damagedscenes::Put;
using testsupport::damagedscenes::SavedBytes;

enum class Damage {
    LaterOrderOnEarlier, // a unit holds the order of a unit after it
    EarlierOrderOnLater, // a unit holds the order of a unit before it
    OrderBeyondList,     // a unit's order beyond the list, its own pieces naming it
    LaterIdOnEarlier,    // a unit holds the id of a unit after it
    EarlierIdOnLater,    // a unit holds the id of a unit before it
    DeletedFormId,       // a unit holds the complement of another's id (a deleted one's form)
    TopIdOnce,           // the id counter at the top, one unit holding the top id
    TopIdTwice,          // the id counter at the top, two units holding the top id
};

struct DamageCase {
    Damage damage;
    const char* what;
    bool told; // whether the load has something to mend, and tells it
};

const DamageCase kCases[] = {
    {Damage::LaterOrderOnEarlier, "a unit holding the order of a later unit", true},
    {Damage::EarlierOrderOnLater, "a unit holding the order of an earlier unit", true},
    {Damage::OrderBeyondList, "a unit's order beyond the list, its pieces naming it", true},
    {Damage::LaterIdOnEarlier, "a unit holding the id of a later unit", true},
    {Damage::EarlierIdOnLater, "a unit holding the id of an earlier unit", true},
    {Damage::DeletedFormId, "a unit holding another's id in its deleted form", true},
    {Damage::TopIdOnce, "the id counter at the top, a unit holding the top id", false},
    {Damage::TopIdTwice, "the id counter at the top, two units holding the top id", true},
};

// Each object's id and order, by rank.
struct Identity {
    int32_t id, order;
    bool operator==(const Identity& o) const { return id == o.id && order == o.order; }
};

std::vector<Identity> Identities(SCENE* s) {
    std::vector<Identity> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        out.push_back({int32_t(o->id), int32_t(o->order)});
    }
    return out;
}

// What breaks the rule that every order and id names one object: an order that is not its
// object's rank, an id held twice (a deleted object holding its id's complement), one line each.
std::string IdentityFaults(SCENE* s) {
    std::string out;
    std::map<int32_t, int> ranks;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        const int32_t order = o->order;
        if (order != r)
            out += "  rank " + std::to_string(r) + " holds order " + std::to_string(order) + "\n";
        const int32_t id = (o->state & kObjDeleted) ? ~int32_t(o->id) : int32_t(o->id);
        if (id < 0) out += "  rank " + std::to_string(r) + " holds id " + std::to_string(id) + "\n";
        const auto [at, fresh] = ranks.emplace(id, r);
        if (!fresh)
            out += "  id " + std::to_string(id) + " held at ranks " + std::to_string(at->second) +
                   " and " + std::to_string(r) + "\n";
    }
    return out;
}

// The ids of the objects standing (not deleted).
std::set<int32_t> LiveIds(SCENE* s) {
    std::set<int32_t> ids;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!(o->state & kObjDeleted)) ids.insert(int32_t(o->id));
    }
    return ids;
}

int LiveObjects(SCENE* s) {
    int n = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        n += (s->UseObject(r)->state & kObjDeleted) ? 0 : 1;
    return n;
}

// How many message boxes named the file.
int TimesTold(const std::string& file) {
    int n = 0;
    for (const platform::ui::Event& e : platform::ui::Events())
        if (e.kind == platform::ui::EventKind::MessageBox && e.text.find(file) != std::string::npos)
            ++n;
    return n;
}

// The scene header's id counter in a saved file: the header is the scene record as it stands.
bool PutIdCounter(const std::string& path, int32_t value) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(offsetof(SCENE, nextObjectId)));
    f.write(reinterpret_cast<const char*>(&value), sizeof value);
    return bool(f);
}

class SharedIdentities : public demotest::KitchenRunsSession {
  protected:
    // Six units along the bottom wall of the four-wall room, DEMO2's dishwasher among them, the
    // worktop and the trims laid; saved, opened and saved again so that the file holds only the
    // objects that stand. The units' ids.
    std::vector<int32_t> LayAndSave(const std::string& path) {
        OpenSized("1111.SCN", 4400, 3600, false, 0, 0);
        if (HasFatalFailure()) return {};
        const std::vector<RunUnit> units = {{"DEMO", "MB1P060", 600}, {"DEMO2", "NLV", 600},
                                            {"DEMO", "MB1P045", 450}, {"DEMO", "MB2P080", 800},
                                            {"DEMO", "MB1P050", 500}, {"DEMO", "MB1P060", 600}};
        const std::vector<int32_t> ids = DropRun(2, 300, units, false);
        if (!LayWorktopStep("PT120")) return {};
        EXPECT_EQ(SF1001(0, path.c_str()), 1);
        Reopen(path);
        EXPECT_EQ(SF1001(0, path.c_str()), 1);
        return ids;
    }

    void Reopen(const std::string& path) {
        ASSERT_EQ(SF1000(0, path.c_str()), 1) << path;
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
    }

    // Damages the saved file of the scene in hand; the ranks the damage touched.
    std::set<int> Damaged(Damage d, const std::string& path, int a, int b) {
        SCENE* s = Scene();
        SavedBytes file(s, path);
        char* first = file.Record(a);
        char* second = file.Record(b);
        if (!first || !second) {
            ADD_FAILURE() << "the saved records were not found";
            return {};
        }
        const OBJECT* oa = s->UseObject(a);
        const OBJECT* ob = s->UseObject(b);
        const int32_t orderA = oa->order, orderB = ob->order, idA = oa->id, idB = ob->id;
        std::set<int> touched = {a};
        switch (d) {
        case Damage::LaterOrderOnEarlier:
            Put<int32_t>(first, offsetof(OBJECT, order), orderB);
            break;
        case Damage::EarlierOrderOnLater:
            Put<int32_t>(second, offsetof(OBJECT, order), orderA);
            touched = {b};
            break;
        case Damage::OrderBeyondList: {
            const int32_t beyond = s->GetObjectNb() + 5;
            Put<int32_t>(first, offsetof(OBJECT, order), beyond);
            int pieces = 0;
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                if (s->UseObject(r)->parent != orderA) continue;
                Put<int32_t>(file.Record(r), offsetof(OBJECT, parent), beyond);
                touched.insert(r);
                ++pieces;
            }
            EXPECT_GT(pieces, 0) << "the unit has pieces of its own";
            break;
        }
        // Nothing tells which of two holders of an id is the damaged one: one keeps it.
        case Damage::LaterIdOnEarlier:
            Put<int32_t>(first, offsetof(OBJECT, id), idB);
            touched = {a, b};
            break;
        case Damage::EarlierIdOnLater:
            Put<int32_t>(second, offsetof(OBJECT, id), idA);
            touched = {a, b};
            break;
        case Damage::DeletedFormId:
            Put<int32_t>(first, offsetof(OBJECT, id), ~idB);
            break;
        case Damage::TopIdOnce:
            Put<int32_t>(first, offsetof(OBJECT, id), INT32_MAX);
            break;
        case Damage::TopIdTwice:
            Put<int32_t>(first, offsetof(OBJECT, id), INT32_MAX);
            Put<int32_t>(second, offsetof(OBJECT, id), INT32_MAX);
            touched = {a, b};
            break;
        }
        EXPECT_TRUE(file.Write());
        if (d == Damage::TopIdOnce || d == Damage::TopIdTwice) {
            EXPECT_TRUE(PutIdCounter(path, INT32_MAX));
        }
        return touched;
    }
};

TEST_F(SharedIdentities, EveryOrderAndIdNamesOneObjectAfterTheLoadAndEveryEdit) {
    for (const DamageCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string path = copy_.Path("identities.scn");
        const std::vector<int32_t> units = LayAndSave(path);
        if (HasFatalFailure()) return;
        ASSERT_EQ(units.size(), 6u);
        SCENE* s = Scene();
        ASSERT_EQ(IdentityFaults(s), "") << "as saved";
        const std::vector<Identity> saved = Identities(s);
        const int a = s->GetObjectRankFromId(units[1]), b = s->GetObjectRankFromId(units[4]);
        ASSERT_GE(a, 0);
        ASSERT_GT(b, a);
        const std::set<int> touched = Damaged(c.damage, path, a, b);
        if (HasFatalFailure()) return;

        // Opened: told once (when there is anything to mend), every order its object's rank and
        // every id held once; the objects the damage left alone keep theirs.
        platform::ui::ClearEvents();
        Reopen(path);
        if (HasFatalFailure()) return;
        s = Scene();
        EXPECT_EQ(TimesTold(path), c.told ? 1 : 0);
        EXPECT_EQ(IdentityFaults(s), "") << "opened";
        const std::vector<Identity> opened = Identities(s);
        ASSERT_EQ(opened.size(), saved.size());
        for (size_t r = 0; r < saved.size(); ++r)
            if (!touched.count(int(r))) {
                EXPECT_EQ(opened[r].id, saved[r].id) << "rank " << r;
                EXPECT_EQ(opened[r].order, saved[r].order) << "rank " << r;
            }
        // The pieces that named the unit's order beyond the list still name the unit.
        if (c.damage == Damage::OrderBeyondList)
            for (const int r : touched)
                if (r != a) {
                    EXPECT_EQ(+s->UseObject(r)->parent, +s->UseObject(a)->order) << r;
                }

        // Two units dropped: each takes an id no object holds.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        demotest::RoomInside(s, &x0, &y0, &x1, &y1);
        const int32_t one = Drop("MH1P060", 0, y1 - 170, 180);
        EXPECT_GE(one, 0);
        const int32_t two = Drop("MH1P060", -700, y1 - 170, 180);
        EXPECT_GE(two, 0);
        EXPECT_NE(one, two);
        EXPECT_EQ(IdentityFaults(s), "") << "after the drops";

        // The damaged unit deleted, undone, redone and undone: every object back, each once.
        const int32_t damagedId = s->UseObject(*touched.begin())->id;
        const int standing = LiveObjects(s);
        ASSERT_EQ(SSL003(0, std::to_string(damagedId).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        EXPECT_EQ(LiveIds(s).count(damagedId), 0u) << "after the delete";
        EXPECT_EQ(IdentityFaults(s), "") << "after the delete";
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(LiveObjects(s), standing) << "after the undo";
        EXPECT_EQ(LiveIds(s).count(damagedId), 1u) << "after the undo";
        EXPECT_EQ(IdentityFaults(s), "") << "after the undo";
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(IdentityFaults(s), "") << "after the redo";
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(LiveObjects(s), standing) << "after the second undo";

        // Saved and opened again: nothing left to mend, nothing told, every id and order kept.
        const std::set<int32_t> edited = LiveIds(s);
        const std::string again = copy_.Path("identities-again.scn");
        ASSERT_EQ(SF1001(0, again.c_str()), 1);
        platform::ui::ClearEvents();
        Reopen(again);
        if (HasFatalFailure()) return;
        EXPECT_EQ(TimesTold(again), 0);
        EXPECT_EQ(IdentityFaults(Scene()), "") << "opened again";
        EXPECT_EQ(LiveObjects(Scene()), standing) << "opened again";
        EXPECT_TRUE(LiveIds(Scene()) == edited) << "opened again, the ids kept";
    }
}

} // namespace
