// A kitchen grown as a designer grows it (the room's walls first, then each demo article put
// by the drop's placing call, selected, given its automatic altitude and pushed out of what it
// meets, then moved and the move undone) gives the same scene, file, estimate and undo records
// whether the open undo step finds the objects it already kept by their rank and the contact
// searches pass over objects whose outline's bounds lie apart, or the undo step looks every
// hand-out up in its set of kept objects and the searches build every outline, as they did
// (kept as the reference); and whether the estimate counts the headings' objects in one scan
// and merges through its index, or scans every object for each heading and compares every
// entry.
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/kitchen_rows.h"
#include "tests/support/test_folder.h"

#include "engine/base/list.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/scene2d_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Article {
    const char* reference;
    int32_t width;
    bool above; // a wall unit over the article before it
};
constexpr Article kArticles[] = {
    {"MB1P060", 600, false}, {"MH1P060", 600, true},  {"MB2P080", 800, false},
    {"MH2P080", 800, true},  {"FOUR", 600, false},    {"MB1P045", 450, false},
    {"FRIGO", 600, false},   {"MB1P030", 300, false},
};

// For its life, the searches of placing, editing and estimating pass over every object as they
// always did (reference) or use their indexes; the former settings are given back after.
class Reference {
  public:
    explicit Reference(bool reference)
        : contacts_(orvex::SetContactBoundsFirst(!reference)),
          marked_(orvex::SetMarkedObjectsIndexed(!reference)),
          like_(orvex::SetLikeObjectsIndexed(!reference)),
          counts_(orvex::SetHeadingCountsInOneScan(!reference)),
          lists_(orvex::SetEstimateListsIndexed(!reference)) {}
    ~Reference() {
        orvex::SetContactBoundsFirst(contacts_);
        orvex::SetMarkedObjectsIndexed(marked_);
        orvex::SetLikeObjectsIndexed(like_);
        orvex::SetHeadingCountsInOneScan(counts_);
        orvex::SetEstimateListsIndexed(lists_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

  private:
    bool contacts_, marked_, like_, counts_, lists_;
};

// What a designer sees of a kitchen: its file, its estimate (every merged line with its
// description, the summary line and the fourteen totals) and, after an edit, the records its
// undo keeps.
struct Outcome {
    std::string file, estimate, undo;
};

std::string Bytes(const void* p, size_t n) {
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
}

std::string ListBytes(const LIST* l) {
    return l ? Bytes(l->UseItems(), size_t(l->count) * size_t(l->itemSize)) : std::string();
}

class DesignerKitchen : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(CATALOGSPOOL::AddCatalog("DEMO", 1), 1);
    }
    void TearDown() override {
        records_.Clear();
        DemoSpool::TearDown();
    }

    SCENE* NewScene() {
        SCENE* s = records_.Make();
        EXPECT_EQ(s->New(copy_.EngineIni().c_str(), nullptr), 1);
        return s;
    }

    // The drop of an article at a point: put as its own undo step, selected alone and made
    // active, its altitude and collisions treated. Its rank, or -1.
    static int Drop(SCENE* s, const char* reference, int32_t x, int32_t y, int32_t angle) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!s->InitObjectFromReference(&o, "DEMO", reference, 0, -1, -1, -1, x, y, 0, -1,
                                        double(angle), 0))
            return -1;
        orvex::GetAction(s, kActionPut);
        const int32_t id = s->nextObjectId;
        if (orvex::PutCatalogObject(s, &o, -1, -1, 0) <= 0) return -1;
        const int rank = s->GetObjectRankFromId(id);
        if (rank < 0) return -1;
        s->SelectAllObjects(kObjSelected, 0);
        s->SetObjectState(rank, kObjSelected, 1);
        orvex::SetActiveObject(s, rank);
        orvex::TreatSelAutomaticAltitude(s, kObjSelected);
        orvex::TreatSelCrash(s, 0);
        return rank;
    }

    // The four walls of a room 6,000 wide, then the articles in rows: side by side (dense) or
    // 400 apart in rows 2,000 apart (sparse); with a seed, each dropped a little off its place
    // and some turned, so that the pushes meet walls and neighbours.
    static bool Grow(SCENE* s, int articles, bool sparse, std::optional<unsigned> seed) {
        constexpr int32_t kRoomWidth = 6000;
        std::mt19937 random(seed.value_or(0));
        const auto rows = testsupport::LayOutInRows(kArticles, std::size(kArticles), articles,
                                                    sparse, kRoomWidth, 100);
        const int32_t depth = rows.depth;
        const POINT3D corners[5] = {
            {0, 0, 0, 0}, {kRoomWidth, 0, 0, 0}, {kRoomWidth, depth, 0, 0}, {0, depth, 0, 0},
            {0, 0, 0, 0}};
        for (int k = 0; k < 4; ++k) {
            orvex::GetAction(s, kActionPut);
            if (orvex::PutSystemObject(s, OBJTYPE_WALL, &corners[k], &corners[k + 1], 0, 100, 2500,
                                       0) < 0)
                return false;
        }
        for (const auto& p : rows.places) {
            int32_t dx = 0, dy = 0, angle = 0;
            if (seed) {
                dx = int32_t(random() % 301) - 150;
                dy = int32_t(random() % 301) - 150;
                angle = random() % 5 == 0 ? 90 * int32_t(random() % 4) : 0;
            }
            if (Drop(s, p.article->reference, p.x + dx, p.y + dy, angle) < 0) return false;
        }
        return true;
    }

    static std::string Estimate(SCENE* s) {
        std::string out;
        LSRANKNB list{};
        orvex::GetHeadingObjectList(s, -1, 1, &list);
        for (int i = 0; i < list.count; ++i) {
            const auto* e = static_cast<const RANKNB*>(list.UseItem(i));
            out += Bytes(e, sizeof *e);
            ESTIMLINE line{};
            orvex::GetObjectEstimLine(s, e->rank, long(e->nbMerged) * 100, &line, 2, 1);
            out += Bytes(&line, sizeof line);
            LSCHAR text{};
            text.Create(kLsCharStep, 1);
            orvex::GetObjectEstimDescription(s, e->rank, &text);
            out += ListBytes(&text) + '\n';
            text.Destroy();
        }
        list.Destroy();
        ESTIMLINE summary{};
        orvex::GetHeadingEstimLine(s, -1, &summary, 3);
        out += Bytes(&summary, sizeof summary);
        double t[kTotalSlots] = {};
        orvex::ComputeTotalsBySlot(s, -1, t, 2, 0);
        return out + Bytes(t, sizeof t);
    }

    static std::string UndoRecords(const SCENE* s) {
        std::string out;
        for (int n = kMemberUndoObjects; n <= kMemberUndoLayers3D; ++n)
            out += ListBytes(s->UseMember(n)) + '|';
        return out;
    }

    // The records of the scene's objects, with what a move's undo does not restore aside: the
    // drawing point and angle (the plan's build works them out again from the rest) and the
    // selection and working marks (the selection is the user's, not the move's).
    static std::string Objects(const SCENE* s) {
        std::string bytes = ListBytes(s->UseMember(kMemberObjects));
        constexpr size_t from = offsetof(OBJECT, drawPoint);
        constexpr size_t to = offsetof(OBJECT, drawAngle) + sizeof(OBJECT::drawAngle);
        for (size_t at = 0; at + sizeof(OBJECT) <= bytes.size(); at += sizeof(OBJECT)) {
            std::fill(bytes.begin() + ptrdiff_t(at + from), bytes.begin() + ptrdiff_t(at + to), 0);
            bytes[at + offsetof(OBJECT, state)] &= char(~(kObjSelected | kObjWorkMark));
        }
        return bytes;
    }

    std::string Saved(SCENE* s, const std::string& name) {
        const std::string path = copy_.Path(name);
        EXPECT_EQ(s->WriteFile(path.c_str()), 0);
        std::string bytes = testsupport::ReadHostFile(path);
        // The header's save time aside.
        for (size_t i = 4; i < 16 && i < bytes.size(); ++i)
            bytes[i] = 0;
        return bytes;
    }

    // The kitchen grown, saved, estimated, and one article moved by the selection move (the
    // undo's records kept) and the move undone.
    Outcome Run(int articles, bool sparse, std::optional<unsigned> seed, const std::string& name) {
        Outcome out;
        SCENE* s = NewScene();
        if (reference_) orvex::MakeUndoJournal(s)->byRank = false;
        EXPECT_TRUE(Grow(s, articles, sparse, seed)) << name;
        out.file = Saved(s, name + ".scn");
        out.estimate = Estimate(s);
        std::mt19937 random(seed.value_or(1) + 7);
        for (int k = 0; k < 5; ++k) {
            const int rank = 4 + int(random() % unsigned(s->GetObjectNb() - 4));
            s->SelectAllObjects(kObjSelected, 0);
            s->SetObjectState(rank, kObjSelected, 1);
            const POINT3D from = s->UseObject(rank)->pos;
            const POINT3D to{from.x + 30 + int32_t(random() % 200), from.y + 20, from.z, 0};
            const std::string prior = Objects(s);
            orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 0, 1, 0);
            out.undo += UndoRecords(s);
            EXPECT_EQ(orvex::CancelAction(s), 1) << name;
            // The move undone, every object is as it was before the move.
            EXPECT_TRUE(Objects(s) == prior) << name << " move " << k;
        }
        // One more article dropped into the kitchen and its placing undone.
        EXPECT_GE(Drop(s, "MB1P060", 2000, 1200, 0), 0) << name;
        out.undo += UndoRecords(s);
        EXPECT_EQ(orvex::CancelAction(s), 1) << name;
        out.file += Saved(s, name + "-undone.scn");
        return out;
    }

    // One of a designer's edits on the kitchen, chosen by name; a load makes a new record.
    SCENE* Edit(SCENE* s, const std::string& what, std::mt19937& random, const std::string& name) {
        const int n = s->GetObjectNb();
        const int rank = 4 + int(random() % unsigned(n - 4));
        auto selectOne = [&] {
            s->SelectAllObjects(kObjSelected, 0);
            s->SetObjectState(rank, kObjSelected, 1);
        };
        if (what == "drop") {
            EXPECT_GE(Drop(s, "MB1P060", int32_t(random() % 5000) + 300,
                           int32_t(random() % 3000) + 300, 90 * int32_t(random() % 4)),
                      0);
        } else if (what == "move") {
            selectOne();
            const POINT3D from = s->UseObject(rank)->pos;
            const POINT3D to{from.x + 700 + int32_t(random() % 900), from.y + 40, from.z, 0};
            orvex::GetAction(s, kActionMove);
            orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 0, 1, 0);
        } else if (what == "delete") {
            selectOne();
            orvex::GetAction(s, kActionDelete);
            orvex::DeleteSelection(s, kObjSelected);
        } else if (what == "hide") {
            selectOne();
            orvex::HideSelection(s, kObjSelected, 1);
        } else if (what == "undo" || what == "redo") {
            EXPECT_EQ(orvex::CancelAction(s), 1) << name << " " << what;
        } else if (what == "remove") {
            orvex::GetAction(s, kActionNone);
            EXPECT_EQ(s->RemoveObject(rank), 1) << name;
        } else if (what == "load") {
            orvex::GetAction(s, kActionNone);
            const std::string path = copy_.Path(name + "-reopened.scn");
            EXPECT_EQ(s->WriteFile(path.c_str()), 0);
            SCENE* loaded = records_.Make();
            EXPECT_EQ(loaded->Load(path.c_str()), 0) << name;
            EXPECT_EQ(orvex::BuildAllObjects(loaded, 0, 0, 0), 0) << name;
            return loaded;
        } else {
            ADD_FAILURE() << "no edit " << what;
        }
        return s;
    }

    TestSceneRecords records_;
    bool reference_ = false; // the scenes grown keep no look-up of kept objects by rank
};

// Written for a comparison with another build of the engine: the outcomes go to the folder
// ORVEX_DESIGNER_DUMP names, when it is set.
void Dump(const std::string& name, const Outcome& o) {
    const char* folder = std::getenv("ORVEX_DESIGNER_DUMP");
    if (!folder) return;
    std::ofstream(std::string(folder) + "/" + name + ".file", std::ios::binary) << o.file;
    std::ofstream(std::string(folder) + "/" + name + ".estimate", std::ios::binary) << o.estimate;
    std::ofstream(std::string(folder) + "/" + name + ".undo", std::ios::binary) << o.undo;
}

// The kitchen grown with the open undo step finding the objects it already kept by rank and the
// contact searches passing over objects whose outline lies apart, against the reference (every
// hand-out looked up in the step's set, every outline built): the same scene, file, estimate
// and undo records, over kitchens in rows and kitchens dropped at random places and angles.
TEST_F(DesignerKitchen, GrownKitchensEqualTheReference) {
    for (const bool sparse : {false, true})
        for (const std::optional<unsigned> seed :
             {std::optional<unsigned>(), std::optional<unsigned>(5u), std::optional<unsigned>(6u)}) {
            const std::string name = std::string(sparse ? "sparse" : "dense") + "-" +
                                     (seed ? std::to_string(*seed) : std::string("rows"));
            const Outcome indexed = Run(120, sparse, seed, name);
            Dump(name, indexed);
            Outcome scanned;
            reference_ = true;
            {
                const Reference searches(true);
                scanned = Run(120, sparse, seed, name + "-reference");
            }
            reference_ = false;
            ASSERT_FALSE(indexed.file.empty()) << name;
            EXPECT_TRUE(indexed.file == scanned.file) << name;
            EXPECT_TRUE(indexed.estimate == scanned.estimate) << name;
            EXPECT_TRUE(indexed.undo == scanned.undo) << name;
            EXPECT_FALSE(indexed.undo.empty()) << name;
        }
}

// Placing an article in a grown kitchen keeps, for its undo, the objects the placing changed
// (the article put, the selection and active object it replaced), not every object the
// placing's searches looked at; the undo gives every object back its state.
TEST_F(DesignerKitchen, PlacingKeepsWhatItChanges) {
    constexpr POINT2D kAt{1500, 1200};
    constexpr int32_t kNear = 1500; // a unit's width and depth around the article put
    for (const bool sparse : {false, true}) {
        SCENE* s = NewScene();
        ASSERT_TRUE(Grow(s, 60, sparse, 3u));
        const int before = s->GetObjectNb();
        std::vector<OBJECT> prior(static_cast<size_t>(before));
        for (int r = 0; r < before; ++r)
            std::memcpy(&prior[size_t(r)], s->UseObject(r), sizeof(OBJECT));
        ASSERT_GE(Drop(s, "MB1P060", kAt.x, kAt.y, 0), 0);
        const LIST* kept = s->UseMember(kMemberUndoObjects);
        const int entry = orvex::UndoEntrySize(kActionPut);
        ASSERT_GT(entry, 4);
        ASSERT_EQ(kept->itemSize * kept->count % entry, 0);
        const int entries = kept->itemSize * kept->count / entry;
        EXPECT_GT(entries, 0) << sparse;
        for (int k = 0; k < entries; ++k) {
            int32_t order = -1;
            std::memcpy(&order, static_cast<const char*>(kept->UseItems()) + size_t(k) * entry,
                        sizeof order);
            const auto was = std::find_if(prior.begin(), prior.end(),
                                          [&](const OBJECT& o) { return o.order == order; });
            ASSERT_NE(was, prior.end()) << "order " << order;
            const OBJECT* now = s->UseObjectFromOrder(order);
            ASSERT_NE(now, nullptr) << "order " << order;
            // Left as it was, it is one the placing met: it stands beside the article put.
            const bool changed = now->state != was->state || now->number != was->number ||
                                 now->line != was->line;
            const int64_t dx = int64_t(now->pos.x) - kAt.x, dy = int64_t(now->pos.y) - kAt.y;
            EXPECT_TRUE(changed || dx * dx + dy * dy < int64_t(kNear) * kNear)
                << (sparse ? "sparse" : "dense") << ": order " << order << " at " << now->pos.x
                << ", " << now->pos.y << " kept though the placing left it as it was";
        }
        EXPECT_EQ(orvex::CancelAction(s), 1);
        // The next step takes away for good what the undo marked deleted.
        orvex::GetAction(s, kActionNone);
        ASSERT_EQ(s->GetObjectNb(), before);
        for (int r = 0; r < before; ++r)
            EXPECT_EQ(+s->UseObject(r)->state, +prior[size_t(r)].state) << "rank " << r;
    }
}

// Objects handed out while steps are open, some twice, some after objects were put before them
// or removed for good: the records each step keeps are those of the look-up in the set.
TEST_F(DesignerKitchen, KeptRecordsOverRandomHandOutsEqualTheReference) {
    auto grow = [&](bool reference, unsigned seed) {
        SCENE* s = NewScene();
        UndoJournal* journal = orvex::MakeUndoJournal(s);
        journal->byRank = !reference;
        std::mt19937 random(seed);
        std::string records;
        for (int k = 0; k < 40; ++k) {
            const POINT3D a{int32_t(random() % 9000), int32_t(random() % 9000), 0, 0};
            const POINT3D b{a.x + 600, a.y, 0, 0};
            orvex::GetAction(s, kActionPut);
            orvex::PutSystemObject(s, OBJTYPE_TEXT, &a, &b, 0, -1, -1, 0);
        }
        for (int step = 0; step < 60; ++step) {
            orvex::GetAction(s, random() % 2 ? kActionMove : kActionPut);
            for (int k = 0; k < 30; ++k) {
                const int n = s->GetObjectNb();
                const unsigned what = random() % 10;
                if (what == 0) {
                    OBJECT o;
                    orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
                    o.pos = POINT3D{int32_t(random() % 9000), int32_t(random() % 9000), 0, 0};
                    orvex::AddObjectAt(s, &o, -1, nullptr, int(random() % unsigned(n)));
                } else if (what == 1 && n > 10) {
                    s->RemoveObject(int(random() % unsigned(n)));
                } else {
                    OBJECT* o = s->UseObject(int(random() % unsigned(n)));
                    o->pos.x += 5;
                }
            }
            records += ListBytes(s->UseMember(kMemberUndoObjects)) + '|';
        }
        return records;
    };
    for (const unsigned seed : {31u, 32u, 33u})
        EXPECT_TRUE(grow(false, seed) == grow(true, seed)) << "seed " << seed;
}

// The edits after which the objects' plan entries change in place, are renumbered or are made
// again: each must leave the index of their outline bounds in step.
const char* const kEdits[] = {"drop", "move", "drop",   "delete", "undo", "redo",
                              "move", "undo", "hide",   "remove", "load", "drop",
                              "move", "undo", "delete", "drop",   "undo"};

// The plan entries whose outline bounds (or drawing's rectangle) meet the probe, by reading
// every entry.
std::vector<int32_t> ScannedMeeting(SCENE* s, const RECT2D& probe, orvex::PlanBounds which) {
    std::vector<int32_t> ranks;
    for (int r = 0; r < s->store2D.GetEntryNb(); ++r) {
        RECT2D b{};
        const int has = which == orvex::PlanBounds::Outline
                            ? SCENE2D_GetEntriesOutlineBounds(&s->store2D, r, 1, 1, &b)
                            : s->store2D.GetEntriesRect2D(r, 1, &b, 0);
        if (has && b.xmax >= probe.xmin &&
            b.xmin <= probe.xmax && b.ymax >= probe.ymin && b.ymin <= probe.ymax)
            ranks.push_back(r);
    }
    return ranks;
}

// The plan entries whose outline or drawing may meet the probe, by reading every entry: those
// either meets, and those with neither.
std::vector<int32_t> ScannedMayMeet(SCENE* s, const RECT2D& probe) {
    std::vector<int32_t> ranks;
    for (int r = 0; r < s->store2D.GetEntryNb(); ++r) {
        RECT2D o{}, d{};
        const bool outline = SCENE2D_GetEntriesOutlineBounds(&s->store2D, r, 1, 1, &o) != 0;
        const bool drawn = s->store2D.GetEntriesRect2D(r, 1, &d, 0) != 0;
        auto meets = [&](const RECT2D& b) {
            return b.xmax >= probe.xmin && b.xmin <= probe.xmax && b.ymax >= probe.ymin &&
                   b.ymin <= probe.ymax;
        };
        RECT2D u = outline ? o : d;
        if (outline && drawn) u.Union(&u, &d);
        const bool object = r < s->GetObjectNb();
        if (object) {
            POINT2D f[4];
            s->UseObject(r)->GetFootprint2D(f);
            RECT2D b{};
            b.SetFromPoints(f, 4);
            b = RECT2D{b.xmin - 2, b.ymin - 2, b.xmax + 2, b.ymax + 2};
            if (outline || drawn)
                u.Union(&u, &b);
            else
                u = b;
        }
        if ((!outline && !drawn && !object) || ((outline || drawn || object) && meets(u)))
            ranks.push_back(r);
    }
    return ranks;
}

// After every edit the index finds, for probes tiling the room and around each object's own
// outline, the entries the reading of every entry finds, by their outlines and by their
// drawings' rectangles: none it kept from before the edit.
TEST_F(DesignerKitchen, OutlineIndexFollowsEveryEdit) {
    for (const bool sparse : {false, true}) {
        const std::string name = sparse ? "sparse" : "dense";
        SCENE* s = NewScene();
        ASSERT_TRUE(Grow(s, 48, sparse, 9u)) << name;
        std::mt19937 random(17);
        for (const char* what : kEdits) {
            s = Edit(s, what, random, name);
            std::vector<RECT2D> probes;
            for (int32_t x = -600; x < 6600; x += 900)
                for (int32_t y = -600; y < 9000; y += 700)
                    probes.push_back(RECT2D{x, y, x + 1100, y + 500});
            for (int r = 0; r < s->store2D.GetEntryNb(); r += 3) {
                RECT2D b{};
                if (SCENE2D_GetEntriesOutlineBounds(&s->store2D, r, 1, 1, &b))
                    probes.push_back(RECT2D{b.xmin - 4, b.ymin - 4, b.xmax + 4, b.ymax + 4});
            }
            for (const orvex::PlanBounds which :
                 {orvex::PlanBounds::Outline, orvex::PlanBounds::Drawn})
                for (const RECT2D& p : probes) {
                    std::vector<int32_t> found;
                    ASSERT_TRUE(orvex::PlanBoundsMeeting(s, p, &found, which)) << name;
                    ASSERT_EQ(found, ScannedMeeting(s, p, which))
                        << name << " after " << what << ": probe " << p.xmin << ", " << p.ymin
                        << " to " << p.xmax << ", " << p.ymax << ", drawn "
                        << (which == orvex::PlanBounds::Drawn);
                }
            for (const RECT2D& p : probes) {
                std::vector<int32_t> found;
                ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, p, &found)) << name;
                ASSERT_EQ(found, ScannedMayMeet(s, p))
                    << name << " after " << what << ": probe " << p.xmin << ", " << p.ymin;
            }
            // The linear articles a set-in tests by their footprint: those without plan points.
            std::vector<int32_t> pointless, scanned;
            ASSERT_TRUE(orvex::PlanBoundsLinearsWithoutPoints(s, &pointless)) << name;
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                int32_t count = 0;
                if (s->UseObject(r)->kind == OBJTYPE_PLANARTICLE &&
                    (!s->UseObjectPlanPoints(r, &count) || count < 3))
                    scanned.push_back(r);
            }
            EXPECT_EQ(pointless, scanned) << name << " after " << what;
            // A drop looks for the unit it fell into among those filed about it: every unit's
            // footprint lies within the bounds its plan entry is filed under.
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                OBJECT* o = s->UseObject(r);
                if (o->parent >= 0 || o->kind != OBJTYPE_STANDARD || !o->IsCrashable() ||
                    (o->state & kObjExcludedMask))
                    continue;
                POINT2D f[4];
                o->GetFootprint2D(f);
                RECT2D b{};
                b.SetFromPoints(f, 4);
                const RECT2D inner{b.xmin + 2, b.ymin + 2, b.xmax - 2, b.ymax - 2};
                std::vector<int32_t> found;
                ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, inner, &found));
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), r))
                    << name << " after " << what << ": unit " << r;
            }
        }
    }
}

// A drop undone leaves its article kept for a redo until the next step begins; it is then taken
// away for good, from the end of the plan store. The index forgets its entries and keeps the
// others filed, and finds what the reading of every entry finds, each wall by any corner of its
// footprint among them; a removal before the end has every entry read again.
TEST_F(DesignerKitchen, UndoneDropsTakenAwayFromTheEndKeepTheIndex) {
    SCENE* s = NewScene();
    ASSERT_TRUE(Grow(s, 48, false, 5u));
    std::mt19937 random(23);
    std::vector<int32_t> found;
    ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, RECT2D{0, 0, 10, 10}, &found));
    const PlanBoundsIndex* x = orvex::UsePlanBoundsIndex(s);
    ASSERT_NE(x, nullptr);
    std::vector<RECT2D> probes;
    for (int32_t px = -600; px < 6600; px += 900)
        for (int32_t py = -600; py < 9000; py += 700)
            probes.push_back(RECT2D{px, py, px + 1100, py + 500});
    for (int round = 0; round < 4; ++round) {
        const std::string where = "round " + std::to_string(round);
        orvex::GetAction(s, kActionNone);
        const int before = s->GetObjectNb();
        s = Edit(s, "drop", random, where);
        ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, RECT2D{0, 0, 10, 10}, &found));
        s = Edit(s, "undo", random, where);
        orvex::GetAction(s, kActionNone);
        ASSERT_EQ(s->GetObjectNb(), before) << where << ": the undone drop taken away";
        EXPECT_TRUE(x->valid) << where << ": the index dropped";
        for (const RECT2D& p : probes) {
            ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, p, &found));
            ASSERT_EQ(found, ScannedMayMeet(s, p)) << where;
            ASSERT_TRUE(orvex::PlanBoundsMeeting(s, p, &found));
            ASSERT_EQ(found, ScannedMeeting(s, p, orvex::PlanBounds::Outline)) << where;
        }
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            OBJECT* w = s->UseObject(r);
            if (w->kind != OBJTYPE_WALL) continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            for (const POINT2D& c : f) {
                ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, RECT2D{c.x, c.y, c.x, c.y}, &found));
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), r))
                    << where << ": wall " << r << " at its corner " << c.x << ", " << c.y;
            }
        }
    }
    orvex::GetAction(s, kActionNone);
    ASSERT_EQ(s->RemoveObject(4), 1);
    EXPECT_FALSE(x->valid) << "a removal before the end renumbers the entries";
    for (const RECT2D& p : probes) {
        ASSERT_TRUE(orvex::PlanBoundsMayMeet(s, p, &found));
        ASSERT_EQ(found, ScannedMayMeet(s, p));
    }
}

// After every edit, a search along a strip of the plan at any angle, of any length, finds every
// object whose outline spans the strip both along and across it (as a wall's lane looks at
// them), by strips at many angles and places over the room.
TEST_F(DesignerKitchen, StripSearchFindsEveryOutlineAcrossIt) {
    constexpr double kPi = 3.14159265358979323846;
    const double angles[] = {0, 90, 180, -90, 45, 17, -62, 135, 0.001, 89.999};
    SCENE* s = NewScene();
    ASSERT_TRUE(Grow(s, 48, false, 8u));
    std::mt19937 random(41);
    for (const char* what : {"drop", "move", "delete", "undo", "load", "drop"}) {
        s = Edit(s, what, random, "strips");
        // Each object's outline, as the lanes read it.
        std::vector<std::vector<POINT2D>> rings(size_t(s->GetObjectNb()));
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            LIST ring;
            std::memset(static_cast<void*>(&ring), 0, sizeof ring);
            ring.Create(16, int(sizeof(POINT2D)));
            if (orvex::GetObjectPlanOutline(s, r, -1, 1, &ring))
                for (int k = 0; k < ring.count; ++k)
                    rings[size_t(r)].push_back(*static_cast<const POINT2D*>(ring.UseItem(k)));
            ring.Destroy();
        }
        for (const double angle : angles) {
            const double ux = std::cos(angle * kPi / 180), uy = std::sin(angle * kPi / 180);
            for (double across = -2000; across < 12000; across += 370)
                for (const double width : {1.0, 150.0, 600.0})
                    for (const auto& [along0, along1] :
                         {std::pair<double, double>{-HUGE_VAL, HUGE_VAL},
                          {2000, 2600},
                          {-HUGE_VAL, 5000},
                          {9000, HUGE_VAL}}) {
                        const std::vector<int32_t> found = orvex::ContactSearchRanksInStrip(
                            s, ux, uy, along0, along1, across, across + width);
                        for (int r = 0; r < int(rings.size()); ++r) {
                            const auto& ring = rings[size_t(r)];
                            if (ring.empty()) continue;
                            double a0 = HUGE_VAL, a1 = -HUGE_VAL, c0 = HUGE_VAL, c1 = -HUGE_VAL;
                            for (const POINT2D& p : ring) {
                                a0 = std::min(a0, p.x * ux + p.y * uy);
                                a1 = std::max(a1, p.x * ux + p.y * uy);
                                c0 = std::min(c0, p.y * ux - p.x * uy);
                                c1 = std::max(c1, p.y * ux - p.x * uy);
                            }
                            if (a1 < along0 || a0 > along1 || c1 < across || c0 > across + width)
                                continue;
                            ASSERT_TRUE(std::binary_search(found.begin(), found.end(), r))
                                << "after " << what << ": object " << r
                                << " missed by the strip at " << angle << " degrees, " << across
                                << " across, " << width << " wide, from " << along0 << " to "
                                << along1;
                        }
                    }
        }
    }
}

// The same edits, each followed by an article dropped where it meets the others: the files and
// estimates equal those of the searches that build every outline (the reference).
TEST_F(DesignerKitchen, EditedKitchensEqualTheReference) {
    auto run = [&](bool reference, bool sparse) {
        const std::string name = std::string(sparse ? "sparse" : "dense") +
                                 (reference ? "-edited-reference" : "-edited");
        const Reference searches(reference);
        SCENE* s = NewScene();
        EXPECT_TRUE(Grow(s, 48, sparse, 4u)) << name;
        std::mt19937 random(23);
        Outcome out;
        // Both runs reopen the same file name: a loaded scene keeps where it came from.
        const std::string file = sparse ? "sparse-edited" : "dense-edited";
        for (const char* what : kEdits) {
            s = Edit(s, what, random, file);
            s = Edit(s, "drop", random, file);
            out.estimate += Estimate(s);
        }
        out.file = Saved(s, name + ".scn");
        return out;
    };
    for (const bool sparse : {false, true}) {
        const Outcome indexed = run(false, sparse), scanned = run(true, sparse);
        ASSERT_FALSE(indexed.file.empty());
        EXPECT_TRUE(indexed.file == scanned.file) << sparse;
        EXPECT_TRUE(indexed.estimate == scanned.estimate) << sparse;
    }
}

// A room whose walls run at an angle, laid one way round or the other, with or without a
// partition standing across the first wall's lane.
struct LaneRoom {
    int angle;      // of the first wall, in degrees
    bool clockwise; // the corners laid clockwise
    bool partition; // a wall standing out of the first wall, across its lane
};

// Units dropped along each wall of a room (into its corners, onto a neighbour, a little short
// of a neighbour, alone in the middle, a wall unit over the corner unit), each put against the
// wall and slid or closed along it by what stands in its lane, then each moved a little along
// its wall: the files and the undo records of each drop and move equal those of the searches
// that look at every object (the reference).
TEST_F(DesignerKitchen, WallLanesEqualTheReference) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr int32_t kLength = 4000, kDepth = 3000;
    const LaneRoom rooms[] = {
        {0, false, false},   {0, true, true},   {90, false, true}, {90, true, false},
        {45, false, false},  {45, true, true},  {17, false, true}, {17, true, false},
        {-62, false, false}, {-62, true, true}, {180, true, true},
    };
    struct Put {
        double along, off; // from the wall's start, and out of its line into the room
        const char* reference;
    };
    const Put along[] = {{200, 250, "MB1P060"},
                         {700, 300, "MB1P060"},
                         {1360, 330, "MB1P045"},
                         {2100, 350, "MB1P030"},
                         {250, 200, "MH1P060"}};
    auto run = [&](const LaneRoom& room, bool reference, const std::string& name) -> Outcome {
        const Reference searches(reference);
        SCENE* s = NewScene();
        if (reference) orvex::MakeUndoJournal(s)->byRank = false;
        const double a = room.angle * kPi / 180;
        const double ux = std::cos(a), uy = std::sin(a);
        // Across the first wall, into the room.
        const double vx = room.clockwise ? uy : -uy, vy = room.clockwise ? -ux : ux;
        auto at = [&](double x, double y) {
            return POINT3D{int32_t(std::lround(8000 + x * ux + y * vx)),
                           int32_t(std::lround(8000 + x * uy + y * vy)), 0, 0};
        };
        const POINT3D corners[5] = {at(0, 0), at(kLength, 0), at(kLength, kDepth), at(0, kDepth),
                                    at(0, 0)};
        Outcome out;
        std::vector<std::pair<int, POINT3D>> moves; // a unit and a shift along its wall
        for (int k = 0; k < 4; ++k) {
            orvex::GetAction(s, kActionPut);
            EXPECT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &corners[k], &corners[k + 1], 0, 100,
                                             2500, 0),
                      0)
                << name;
        }
        if (room.partition) {
            const POINT3D from = at(2600, 0), to = at(2600, 1500);
            orvex::GetAction(s, kActionPut);
            EXPECT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &from, &to, 0, 100, 2500, 0), 0)
                << name;
        }
        for (int k = 0; k < 4; ++k) {
            // Along wall k, from its start, into the room.
            const POINT3D& c = corners[k];
            const double wx = double(corners[k + 1].x - c.x), wy = double(corners[k + 1].y - c.y);
            const double length = std::hypot(wx, wy);
            const double dx = wx / length, dy = wy / length;
            const double nx = room.clockwise ? dy : -dy, ny = room.clockwise ? -dx : dx;
            const int32_t turn = int32_t(std::lround(std::atan2(dy, dx) * 180 / kPi));
            for (size_t p = 0; p < std::size(along); ++p) {
                const Put& put = along[p];
                const int32_t x = int32_t(std::lround(c.x + put.along * dx + put.off * nx));
                const int32_t y = int32_t(std::lround(c.y + put.along * dy + put.off * ny));
                const int rank = Drop(s, put.reference, x, y, turn);
                EXPECT_GE(rank, 0) << name << " wall " << k << " unit " << p;
                out.undo += UndoRecords(s);
                if (rank >= 0)
                    moves.emplace_back(+s->UseObject(rank)->order,
                                       POINT3D{int32_t(std::lround(60 * dx)),
                                               int32_t(std::lround(60 * dy)), 0, 0});
            }
        }
        // Beside the partition: one dropped into it, one a little short of it.
        if (room.partition)
            for (const double t : {2480.0, 3000.0}) {
                const POINT3D p = at(t, 320);
                EXPECT_GE(Drop(s, "MB1P045", p.x, p.y, room.angle), 0) << name;
                out.undo += UndoRecords(s);
            }
        // Each unit moved a little along its wall by the selection move, and the move undone.
        for (const auto& [order, shift] : moves) {
            const int rank = s->GetObjectRankFromOrder(order);
            if (rank < 0) continue;
            s->SelectAllObjects(kObjSelected, 0);
            s->SetObjectState(rank, kObjSelected, 1);
            const POINT3D from = s->UseObject(rank)->pos;
            const POINT3D to{from.x + shift.x, from.y + shift.y, from.z, 0};
            orvex::GetAction(s, kActionMove);
            orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 0, 1, 0);
            out.undo += UndoRecords(s);
            out.estimate += Saved(s, name + "-moved.scn");
            EXPECT_EQ(orvex::CancelAction(s), 1) << name;
        }
        out.file = Saved(s, name + ".scn");
        return out;
    };
    for (const LaneRoom& room : rooms) {
        const std::string name = "lanes-" + std::to_string(room.angle) +
                                 (room.clockwise ? "-cw" : "-ccw") +
                                 (room.partition ? "-partition" : "");
        const Outcome indexed = run(room, false, name), scanned = run(room, true, name + "-ref");
        ASSERT_FALSE(indexed.file.empty()) << name;
        EXPECT_TRUE(indexed.file == scanned.file) << name;
        EXPECT_TRUE(indexed.undo == scanned.undo) << name;
        EXPECT_TRUE(indexed.estimate == scanned.estimate) << name << ": the moved kitchens";
    }
}

// The ranks of the objects whose state has a bit of the mask, by reading every object.
std::vector<int32_t> ScannedMarked(const SCENE* s, uint32_t mask) {
    std::vector<int32_t> ranks;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (s->UseMember(kMemberObjects)->UseItem(r) &&
            (static_cast<const OBJECT*>(s->UseMember(kMemberObjects)->UseItem(r))->state & mask))
            ranks.push_back(r);
    return ranks;
}

// After every edit, and after marks given straight through a handed-out object, the index of
// marked objects finds for each selection bit the objects a reading of every object finds, and
// a selection cleared through it leaves no object with the bit.
TEST_F(DesignerKitchen, MarkedObjectsFollowEveryEdit) {
    constexpr uint32_t kMasks[] = {kObjSelected, kObjActive, kObjWorkMark, kObjTempMark,
                                   kObjSelected | kObjTempMark, orvex::kMarkedObjectBits};
    for (const bool sparse : {false, true}) {
        const std::string name = sparse ? "sparse" : "dense";
        SCENE* s = NewScene();
        ASSERT_TRUE(Grow(s, 48, sparse, 5u)) << name;
        std::mt19937 random(29);
        auto check = [&](const std::string& after) {
            for (const uint32_t mask : kMasks) {
                std::vector<int32_t> found;
                ASSERT_TRUE(orvex::MarkedRanks(s, mask, &found)) << name;
                ASSERT_EQ(found, ScannedMarked(s, mask)) << name << " after " << after << ", mask "
                                                         << mask;
            }
        };
        for (const char* what : kEdits) {
            s = Edit(s, what, random, name);
            check(what);
            // Marks given by hand, as a caller holding the object gives them.
            for (int k = 0; k < 3; ++k) {
                const int rank = int(random() % unsigned(s->GetObjectNb()));
                s->UseObject(rank)->state |= k == 0 ? kObjWorkMark : kObjTempMark;
            }
            check(std::string(what) + " and marks by hand");
            s->SelectAllObjects(kObjTempMark | kObjWorkMark, 0);
            EXPECT_TRUE(ScannedMarked(s, kObjTempMark | kObjWorkMark).empty()) << name << " " << what;
            check(std::string(what) + " and the marks cleared");
        }
        // An object handed out, then given a mark after a clear of its own (as a duplication
        // marks its source), in a scene just read and in one whose index is read.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) s = Edit(s, "load", random, name);
            const int rank = 4 + int(random() % unsigned(s->GetObjectNb() - 4));
            OBJECT* held = s->UseObject(rank);
            s->SelectAllObjects(kObjWorkMark, 0);
            s->GetSelectedObject(kObjActive, 0);
            held->state |= kObjWorkMark;
            check(pass == 0 ? "a mark after a clear, loaded" : "a mark after a clear");
            s->SelectAllObjects(kObjWorkMark, 0);
            EXPECT_TRUE(ScannedMarked(s, kObjWorkMark).empty()) << name << " " << pass;
        }
        // Every object selected, then the selection cleared.
        s->SelectAllObjects(kObjSelected, 1);
        check("select all");
        s->SelectAllObjects(kObjSelected, 0);
        EXPECT_TRUE(ScannedMarked(s, kObjSelected).empty()) << name;
        check("select none");
    }
}

// What the index of like objects must hold, found by reading every object: each object with a
// model among its model's holders, and each object a new one copies the plan entry of among
// that one's candidates. Empty when it holds.
std::string LikeObjectsMissed(SCENE* s) {
    const int n = s->GetObjectNb();
    auto at = [&](int r) { return static_cast<const OBJECT*>(s->UseMember(kMemberObjects)->UseItem(r)); };
    const auto* holders = orvex::ModelHolders(s);
    if (!holders) return "no index";
    for (int r = 0; r < n; ++r) {
        const int16_t model = at(r)->model; // a copy: the record is packed
        if (model < 0) continue;
        const auto it = holders->find(model);
        if (it == holders->end() || !std::binary_search(it->second.begin(), it->second.end(), r))
            return "object " + std::to_string(r) + " of model " + std::to_string(model) +
                   " not among its holders";
    }
    for (int q = 0; q < n; ++q) {
        const std::vector<int32_t>* candidates = orvex::PlanTwinCandidates(s, at(q));
        if (!candidates) return "no index";
        for (int r = 0; r < n; ++r)
            if (orvex::IsPlanTwin(*at(r), *at(q)) &&
                !std::binary_search(candidates->begin(), candidates->end(), r))
                return "object " + std::to_string(r) + " (" + at(r)->reference +
                       ") not among the plan twins of object " + std::to_string(q);
    }
    return {};
}

// A drop undone and its step closed takes the dropped article away from the end of the list:
// the indexes of marked and of like objects forget it and keep the others (a drop after it does
// not read the whole kitchen again, nor the objects the removal leaves as they were), and still
// find what a reading of every object finds, with the undone drop's article selected and active
// before it went; a removal before the end has both read again.
TEST_F(DesignerKitchen, UndoneDropsKeepTheMarkedAndLikeIndexes) {
    SCENE* s = NewScene();
    ASSERT_TRUE(Grow(s, 48, false, 5u));
    std::mt19937 random(37);
    std::vector<int32_t> found;
    ASSERT_TRUE(orvex::MarkedRanks(s, kObjSelected, &found));
    ASSERT_NE(orvex::ModelHolders(s), nullptr);
    const MarkedObjects* marked = orvex::UseMarkedObjects(s);
    const LikeObjectsIndex* like = orvex::UseLikeObjects(s);
    ASSERT_NE(marked, nullptr);
    ASSERT_NE(like, nullptr);
    for (int round = 0; round < 4; ++round) {
        const std::string where = "round " + std::to_string(round);
        orvex::GetAction(s, kActionNone);
        const int before = s->GetObjectNb();
        s = Edit(s, "drop", random, where);
        ASSERT_GT(s->GetObjectNb(), before) << where;
        // The dropped article selected and active, as the drop leaves it.
        ASSERT_TRUE(orvex::MarkedRanks(s, kObjSelected | kObjActive, &found));
        ASSERT_EQ(found, ScannedMarked(s, kObjSelected | kObjActive)) << where;
        ASSERT_EQ(LikeObjectsMissed(s), "") << where << " after the drop";
        s = Edit(s, "undo", random, where);
        orvex::GetAction(s, kActionNone);
        ASSERT_EQ(s->GetObjectNb(), before) << where << ": the undone drop taken away";
        EXPECT_TRUE(marked->valid && marked->count == before) << where << ": marked index dropped";
        EXPECT_TRUE(like->valid && like->count == before) << where << ": like index dropped";
        // Taking the last article away renumbers no other object: none is handed out for it.
        EXPECT_LT(like->pending.size(), size_t(before / 4)) << where << ": objects handed out";
        for (const uint32_t mask : {kObjSelected, kObjActive, orvex::kMarkedObjectBits}) {
            ASSERT_TRUE(orvex::MarkedRanks(s, mask, &found));
            ASSERT_EQ(found, ScannedMarked(s, mask)) << where << ", mask " << mask;
        }
        ASSERT_EQ(LikeObjectsMissed(s), "") << where << " after the undo";
        for (const auto& [model, ranks] : *orvex::ModelHolders(s))
            ASSERT_TRUE(ranks.empty() || ranks.back() < before) << where << ": model " << model;
    }
    orvex::GetAction(s, kActionNone);
    ASSERT_EQ(s->RemoveObject(4), 1);
    ASSERT_TRUE(orvex::MarkedRanks(s, kObjSelected, &found));
    EXPECT_EQ(found, ScannedMarked(s, kObjSelected));
    EXPECT_EQ(LikeObjectsMissed(s), "") << "after a removal before the end";
}

// A drop into a kitchen where everything is selected (as the undo of a delete of everything
// leaves it) clears that selection, and its undo puts it back: neither the selection bits, nor
// the step's look for what it kept deleted, have the index of like objects read every object
// again at the next placings, and the index still finds what a reading of every object finds.
TEST_F(DesignerKitchen, DropsOverALargeSelectionLeaveTheLikeIndexAsItStands) {
    SCENE* s = NewScene();
    ASSERT_TRUE(Grow(s, 48, false, 5u));
    std::mt19937 random(41);
    const LikeObjectsIndex* like = orvex::UseLikeObjects(s);
    ASSERT_NE(like, nullptr);
    for (int round = 0; round < 3; ++round) {
        const std::string where = "round " + std::to_string(round);
        orvex::GetAction(s, kActionNone);
        s->SelectAllObjects(kObjSelected, 1);
        const int before = s->GetObjectNb();
        // Asked often enough that the objects handed out so far are read and let go of.
        for (int k = 0; k < 4; ++k)
            ASSERT_NE(orvex::ModelHolders(s), nullptr);
        s = Edit(s, "drop", random, where);
        ASSERT_GT(s->GetObjectNb(), before) << where;
        EXPECT_LT(like->pending.size(), size_t(before / 4)) << where << ": selection cleared";
        ASSERT_EQ(LikeObjectsMissed(s), "") << where << " after the drop";
        s = Edit(s, "undo", random, where);
        orvex::GetAction(s, kActionNone);
        ASSERT_EQ(s->GetObjectNb(), before) << where << ": the undone drop taken away";
        EXPECT_EQ(ScannedMarked(s, kObjSelected).size(), size_t(before)) << where;
        EXPECT_LT(like->pending.size(), size_t(before / 4)) << where << ": selection put back";
        ASSERT_EQ(LikeObjectsMissed(s), "") << where << " after the undo";
    }
}

// After every edit, and after the fields the index reads changed straight through an object
// handed out before a search, the index of like objects holds every object a reading of every
// object finds; the objects a kitchen's articles take after are the same with the index and
// without it (the reference), through the same edits.
TEST_F(DesignerKitchen, LikeObjectsFollowEveryEdit) {
    for (const bool sparse : {false, true}) {
        const std::string name = sparse ? "sparse" : "dense";
        SCENE* s = NewScene();
        ASSERT_TRUE(Grow(s, 40, sparse, 7u)) << name;
        std::mt19937 random(31);
        for (const char* what : kEdits) {
            s = Edit(s, what, random, name + "-like");
            ASSERT_EQ(LikeObjectsMissed(s), "") << name << " after " << what;
            // Changed by hand through an object handed out before the search, as a caller
            // holding an object changes it: a model, a shown reference, a plan angle.
            const int n = s->GetObjectNb();
            OBJECT* held[3];
            for (OBJECT*& o : held)
                o = s->UseObject(4 + int(random() % unsigned(n - 4)));
            // A search of its own between the hand-out and the change.
            ASSERT_NE(orvex::ModelHolders(s), nullptr);
            held[0]->model = int16_t(held[0]->model >= 0 ? held[0]->model + 1 : 0);
            held[1]->shownRef[0] = held[1]->shownRef[0] ? 0 : 'X';
            held[2]->angle += 0.5;
            EXPECT_EQ(LikeObjectsMissed(s), "") << name << " after " << what << " and changes by hand";
        }
        // Every object handed out, as an edit of the whole scene does, and every other one
        // given another model after a search.
        std::vector<OBJECT*> all;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            all.push_back(s->UseObject(r));
        ASSERT_NE(orvex::ModelHolders(s), nullptr);
        for (size_t k = 0; k < all.size(); k += 2)
            all[k]->model = int16_t(all[k]->model >= 0 ? -1 : 1);
        EXPECT_EQ(LikeObjectsMissed(s), "") << name << " after every object was handed out";
    }
}

} // namespace
