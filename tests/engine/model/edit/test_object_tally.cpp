// The tally of a scene's objects (live objects of each kind, objects with coefficients of their
// own, what hangs on what) against the straightforward scans it replaces, over seeded random
// edits: objects put, inserted, removed, deleted and brought back, made absent, changed in kind
// and coefficients, hosted and grouped, moved, copied and pasted, a deletion undone, the list
// compacted, the scene saved and loaded again.
#include "../scene/scene_test_util.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_groups.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/room_place.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kKinds[] = {OBJTYPE_TEXT, OBJTYPE_WALL, OBJTYPE_ARROW, OBJTYPE_LINEARDIMENSION,
                              OBJTYPE_ELEVATIONSYMBOL};

int ScannedCountOfKind(const SCENE* s, int kind) {
    int n = 0;
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        const OBJECT* o = s->UseObject(i);
        if (o->kind == kind && !(o->state & kObjExcludedMask)) ++n;
    }
    return n;
}

// Objects the update of counted components has work for: an eco-part amount changed, or a
// successor catalogue named by a catalogued object that is neither deleted nor a constituent.
int ScannedCountedWork(const SCENE* s) {
    int n = 0;
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        const OBJECT* o = s->UseObject(i);
        if ((o->flags3 & kObj3EcoPartChanged) ||
            (!(o->state & (kObjDeleted | 0x80)) && (o->state & kObjCatalogued) && o->successor[0]))
            ++n;
    }
    return n;
}

int ScannedCoefficientOwners(const SCENE* s) {
    int n = 0;
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        const OBJECT* o = s->UseObject(i);
        if (!(o->state & kObjDeleted) && (o->flags2 & kObj2CoefsByUser)) ++n;
    }
    return n;
}

// Objects marked deleted and kept until the step closes.
int ScannedDeleted(const SCENE* s) {
    int n = 0;
    for (int i = 0; i < s->GetObjectNb(); ++i)
        n += (s->UseObject(i)->state & kObjDeleted) != 0;
    return n;
}

// Objects whose size or position is a formula of the room's box.
int ScannedTiedToBox(const SCENE* s) {
    int n = 0;
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        const OBJECT* o = s->UseObject(i);
        bool tied = false;
        for (int k = 0; k < 3; ++k)
            tied = tied || o->vSize.axis[k].num != 0 || o->vPos.axis[k].num != 0;
        n += tied;
    }
    return n;
}

// Whether two objects share a generic (or, without one, a catalogue name), as pricing asks.
bool ShareGeneric(const OBJECT* a, const OBJECT* b) {
    if (a->generic >= 0) return a->generic == b->generic;
    char name[kObjectCatalogNameSize + 1];
    a->GetCatalogName(name);
    return b->generic < 0 && b->IsInCatalog(name) != 0;
}

// The look-up through the objects that a scene without supplier list makes, as it was.
int ScannedCoefficients(SCENE* s, const OBJECT* o, OBJCOEFFS* out) {
    for (int i = s->GetObjectNb() - 1; i >= 0; --i) {
        const OBJECT* other = s->UseObject(i);
        if (other == o || (other->state & kObjDeleted)) continue;
        if (!(other->flags2 & kObj2CoefsByUser) || !ShareGeneric(o, other)) continue;
        out->pointValue = other->pointValue;
        out->purchase = other->purchaseCoef;
        out->bottomSales = other->bottomCoef;
        out->defaultSales = other->defaultCoef;
        out->flags = kCoeffsByUser | ((other->flags2 & kObj2CoefsWithVAT) ? kCoeffsWithVAT : 0);
        return 1;
    }
    return 0;
}

// The dependants of an order as the scan through every object finds them, level by level: the
// objects naming it as host or parent (itself left out), then theirs when recursive. Sorted.
std::vector<int32_t> ScannedDependants(const SCENE* s, int32_t order, bool recursive) {
    const int n = s->GetObjectNb();
    std::vector<char> seen(size_t(n), 0);
    const int start = s->GetObjectRankFromOrder(order);
    if (start >= 0) seen[size_t(start)] = 1;
    std::vector<int32_t> found, pending{order};
    while (!pending.empty()) {
        const int32_t over = pending.back();
        pending.pop_back();
        for (int r = 0; r < n; ++r) {
            const OBJECT* o = s->UseObject(r);
            if ((o->host != over && o->parent != over) || o->order == over || seen[size_t(r)])
                continue;
            seen[size_t(r)] = 1;
            found.push_back(r);
            if (recursive) pending.push_back(int32_t{o->order});
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<int32_t> CollectedDependants(const SCENE* s, int32_t order, bool recursive) {
    LIST ranks;
    std::memset(&ranks, 0, sizeof ranks);
    ranks.Create(8, 4);
    std::vector<int32_t> found;
    if (s->CollectDependants(order, recursive ? 1 : 0, &ranks)) {
        const auto* items = static_cast<const int32_t*>(ranks.UseItems());
        found.assign(items, items + ranks.count);
    }
    ranks.Destroy();
    std::sort(found.begin(), found.end());
    return found;
}

class ObjectTallyTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        Defaults();
        folder_ = testsupport::MakeTestFolder("object_tally");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        SceneTest::TearDown();
    }
    void Defaults() {
        s->wallThickness = 100;
        s->wallHeight = 2500;
        s->textSize = 150;
        s->arrowSize = 160;
        s->coteTextSize = 170;
        s->elevationSymbolSize = 45;
    }

    int Put(std::mt19937& random) {
        const uint8_t kind = kKinds[random() % std::size(kKinds)];
        const int32_t x = int32_t(random() % 20000), y = int32_t(random() % 20000);
        const POINT3D a{x, y, 0, 0}, b{x + 500 + int32_t(random() % 2000), y, 0, 0};
        const int before = ScannedCountOfKind(s, kind);
        const int r = orvex::PutSystemObject(s, kind, &a, &b, 0, -1, -1, 0);
        // The new object is numbered after the live objects of its kind.
        if (r >= 0) {
            EXPECT_EQ(+s->UseObject(r)->number, before + 1) << "kind " << int(kind);
        }
        return r;
    }

    // Written and read back into a new record, as a user's reopening does.
    void SaveAndLoad() {
        const std::string path = platform::EnginePath(folder_ + "/tally.scn");
        // The header a new scene has, so that the file reads back.
        s->magic = kSceneMagic;
        s->format = kSceneFormat;
        s->headerSize = kSceneSize;
        s->dataVersion = s->creationDataVersion = kSceneDataVersion;
        s->compatibility = 1;
        ASSERT_EQ(s->WriteFile(path.c_str()), 0);
        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->Load(path.c_str()), 0);
    }

    void ExpectAsScanned(std::mt19937& random, const std::string& where) {
        for (const uint8_t kind : kKinds)
            ASSERT_EQ(s->CountObjectsOfKind(kind), ScannedCountOfKind(s, kind))
                << where << ", kind " << int(kind);
        ASSERT_EQ(orvex::TallyCoefficientOwners(s), ScannedCoefficientOwners(s)) << where;
        ASSERT_EQ(orvex::TallyCountedComponentWork(s), ScannedCountedWork(s)) << where;
        ASSERT_EQ(orvex::TallyCountDeleted(s), ScannedDeleted(s)) << where;
        ASSERT_EQ(orvex::TallyCountTiedToBox(s), ScannedTiedToBox(s)) << where;
        if (s->GetObjectNb() == 0) return;
        OBJECT* o = s->UseObject(int(random() % unsigned(s->GetObjectNb())));
        OBJCOEFFS found{}, scanned{};
        ASSERT_EQ(orvex::FindObjectCoefficients(s, o, &found), ScannedCoefficients(s, o, &scanned))
            << where;
        ASSERT_EQ(std::memcmp(&found, &scanned, sizeof found), 0) << where;
    }

    // What hangs on a few objects (the given ranks and some at random) is what the scan finds.
    void ExpectDependantsAsScanned(std::mt19937& random, const std::string& where,
                                   std::vector<int> ranks) {
        const int n = s->GetObjectNb();
        for (int k = 0; k < 4 && n > 0; ++k)
            ranks.push_back(int(random() % unsigned(n)));
        for (const int r : ranks) {
            const OBJECT* o = s->UseObject(r);
            if (!o) continue;
            for (const bool recursive : {false, true})
                ASSERT_EQ(CollectedDependants(s, o->order, recursive),
                          ScannedDependants(s, o->order, recursive))
                    << where << ", rank " << r << (recursive ? ", recursive" : "");
        }
    }

    // Hangs the object of rank r on another object, as a writer of the engine does it: the
    // link set, the tally told.
    void Hang(std::mt19937& random, int r, bool asHost) {
        const int on = int(random() % unsigned(s->GetObjectNb()));
        if (on == r) return;
        const int32_t order = s->UseObject(on)->order;
        OBJECT* o = s->UseObject(r);
        if (asHost)
            o->host = order;
        else
            o->parent = order;
        orvex::TallyObjectChangedAt(s, r);
    }

    // Moves the object of rank r by 250 along x, the move half the time undone (the records
    // then come back wholesale).
    void Move(std::mt19937& random, int r, const std::string& where) {
        const OBJECT* o = s->UseObject(r);
        POINT3D to = o->pos;
        to.x += 250;
        ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1) << where;
        orvex::MoveObject(s, r, o->altitudeType, &to, o->angle, o->angleX, o->angleY,
                          (o->state & kObjReversed) != 0, 0);
        if (random() % 2) {
            ASSERT_EQ(+orvex::CancelAction(s), 1) << where;
        }
        orvex::GetAction(s, kActionNone);
    }

    std::string folder_;
};

TEST_F(ObjectTallyTest, CountsEqualTheScansOverRandomEdits) {
    for (const unsigned seed : {11u, 12u, 13u}) {
        FreeTestScene(s);
        s = NewTestScene();
        Defaults();
        std::mt19937 random(seed);
        const int objects = seed == 13 ? 2000 : 50 + int(random() % 300);
        const int steps = seed == 13 ? 2600 : objects * 3;
        for (int step = 0; step < steps; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " +
                                      std::to_string(step);
            const int n = s->GetObjectNb();
            const unsigned what = n < 5 || (n < objects && random() % 3 != 0) ? 0 : random() % 12;
            const int r = n > 0 ? int(random() % unsigned(n)) : -1;
            switch (what) {
            case 0:
                Put(random);
                break;
            case 1:
                s->RemoveObject(r);
                break;
            case 2:
                s->MarkObjectDeleted(r);
                break;
            case 3:
                s->UndeleteObject(r);
                break;
            case 4:
                s->ToggleObjectAbsence(r, kObjRemovedByChoice, int(random() % 2), 0);
                break;
            case 5:
                s->SetObjectsStateBits(int(kObjRemovedByChoice), &r, 1, int(random() % 2));
                break;
            case 6: {
                // An edit changes the record, then asks for its rebuild.
                s->UseObject(r)->kind = kKinds[random() % std::size(kKinds)];
                orvex::UpdateObject(s, r, 0);
                break;
            }
            case 7: {
                OBJECT* o = s->UseObject(r);
                o->flags2 ^= kObj2CoefsByUser;
                o->defaultCoef = 1 + double(random() % 100) / 10;
                orvex::UpdateObjectPrice(s, o, 0);
                break;
            }
            case 8: {
                // A deletion of a few objects, undone.
                ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1) << where;
                s->SelectAllObjects(kObjSelected, 0);
                for (int k = 0; k < 3; ++k)
                    s->SetObjectState(int(random() % unsigned(n)), kObjSelected, 1);
                orvex::DeleteSelection(s, kObjSelected);
                ExpectAsScanned(random, where + " (deleted)");
                ASSERT_EQ(+orvex::CancelAction(s), 1) << where;
                break;
            }
            case 9:
                orvex::DeleteObjectsWithState(s, int(kObjDeleted));
                break;
            case 11:
                // An eco-part amount changed, as pricing marks it, then carried to its line
                // half the time.
                s->UseObject(r)->flags3 |= kObj3EcoPartChanged;
                orvex::TallyObjectChangedAt(s, r);
                if (random() % 2) orvex::UpdateCountedComponents(s);
                break;
            case 10:
                if (step % 7 == 0) SaveAndLoad();
                break;
            default:
                Put(random);
                break;
            }
            if (seed != 13 || step % 53 == 0 || step + 1 == steps)
                ExpectAsScanned(random, where + " after edit " + std::to_string(what));
            if (HasFatalFailure()) return;
        }
    }
}

// What hangs on what, as the tally keeps it for moves and copies, against the scan through
// every object, over edits that make, change, renumber and drop links.
TEST_F(ObjectTallyTest, DependantsEqualTheScanOverRandomEdits) {
    for (const unsigned seed : {21u, 22u, 23u}) {
        FreeTestScene(s);
        s = NewTestScene();
        Defaults();
        std::mt19937 random(seed);
        const int objects = 40 + int(random() % 200);
        for (int step = 0; step < objects * 4; ++step) {
            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const int n = s->GetObjectNb();
            const unsigned what = n < 8 || (n < objects && random() % 4 == 0) ? 0 : random() % 13;
            const int r = n > 0 ? int(random() % unsigned(n)) : -1;
            std::vector<int> touched;
            switch (what) {
            case 0:
                Put(random);
                break;
            case 1:
            case 2:
                Hang(random, r, what == 1);
                touched.push_back(r);
                break;
            case 3:
                // Removed for good: every later order and every link to them move down.
                s->RemoveObject(r);
                break;
            case 4: {
                // Put inside the list: every later order and every link to them move up.
                OBJECT o;
                orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
                o.pos = POINT3D{int32_t(random() % 20000), int32_t(random() % 20000), 0, 0};
                const int at = orvex::AddObjectAt(s, &o, -1, nullptr, r);
                if (at >= 0) touched.push_back(at);
                break;
            }
            case 5: {
                s->SelectAllObjects(kObjSelected, 0);
                for (int k = 0; k < 3; ++k)
                    s->SetObjectState(int(random() % unsigned(n)), kObjSelected, 1);
                const int g = orvex::GroupSelection(s, kObjSelected);
                if (g >= 0) touched.push_back(g);
                s->SelectAllObjects(kObjSelected, 0);
                break;
            }
            case 6:
                Move(random, r, where);
                touched.push_back(r);
                break;
            case 7: {
                // Copied with what hangs on it and pasted into the same scene.
                s->SelectAllObjects(kObjSelected, 0);
                s->SetObjectState(r, kObjSelected, 1);
                const POINT3D from = s->UseObject(r)->pos;
                POINT3D to = from;
                to.y += 700;
                orvex::CopyAndTransformSelection(s, int(kObjSelected), &from, 0, 0, 0, &to, 0, 0,
                                                 0);
                s->SelectAllObjects(kObjSelected, 0);
                break;
            }
            case 8:
                s->MarkObjectDeleted(r);
                break;
            case 9:
                orvex::DeleteObjectsWithState(s, int(kObjDeleted));
                break;
            case 10:
                if (step % 5 == 0) SaveAndLoad();
                break;
            case 11: {
                // A deletion undone puts records back wholesale.
                ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1) << where;
                s->SelectAllObjects(kObjSelected, 0);
                s->SetObjectState(r, kObjSelected, 1);
                orvex::DeleteSelection(s, kObjSelected);
                ASSERT_EQ(+orvex::CancelAction(s), 1) << where;
                break;
            }
            default:
                s->SelectAllObjects(kObjSelected, 0);
                s->SetObjectState(r, kObjSelected, 1);
                orvex::UngroupSelection(s, kObjSelected);
                s->SelectAllObjects(kObjSelected, 0);
                break;
            }
            if (HasFatalFailure()) return;
            ExpectDependantsAsScanned(random, where + " after edit " + std::to_string(what),
                                      touched);
            if (HasFatalFailure()) return;
        }
    }
}

std::string MemberBytes(const SCENE* s, int member) {
    const LIST* l = s->UseMember(member);
    const void* p = l ? l->UseItems() : nullptr;
    return p ? std::string(static_cast<const char*>(p), size_t(l->count) * size_t(l->itemSize))
             : std::string();
}

// Edits undone and redone (moves by the selection move, with dimensions hosted on the objects
// moved; deletions; hidings; objects put) keep the tally in step as they go: after each, its
// counts and what hangs on what equal the scans, and the undo left it current (the next edit
// counts nothing again). The objects and the undo records equal, step by step, those of the
// same edits whose undos pause the tally, every query inside them scanning, and count again
// afterwards (the reference).
TEST_F(ObjectTallyTest, UndoneAndRedoneEditsKeepTheTallyAsScanned) {
    auto run = [&](unsigned seed, bool reference) {
        FreeTestScene(s);
        s = NewTestScene();
        Defaults();
        std::mt19937 random(seed), checks(seed);
        std::string trace;
        for (int k = 0; k < 120; ++k) {
            orvex::GetAction(s, kActionPut);
            Put(random);
        }
        // Dimensions hosted on other objects: a move's rebuild of its host updates them.
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (s->UseObject(r)->kind == OBJTYPE_LINEARDIMENSION && random() % 2)
                Hang(random, r, true);
        orvex::GetAction(s, kActionNone);
        for (int step = 0; step < 60; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " +
                                      std::to_string(step) + (reference ? " (reference)" : "");
            const int n = s->GetObjectNb();
            const int r = int(random() % unsigned(n));
            s->SelectAllObjects(kObjSelected, 0);
            s->SetObjectState(r, kObjSelected, 1);
            const unsigned what = random() % 4;
            if (what == 0) {
                const POINT3D from = s->UseObject(r)->pos;
                const POINT3D to{from.x + 100 + int32_t(random() % 400), from.y - 50, from.z, 0};
                const double turn = random() % 3 == 0 ? 0.5 : 0;
                orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, turn, 0, 0, 0, 0, 0);
            } else if (what == 1) {
                orvex::GetAction(s, kActionDelete);
                orvex::DeleteSelection(s, kObjSelected);
            } else if (what == 2) {
                orvex::GetAction(s, kActionHide);
                orvex::HideSelection(s, kObjSelected, 1);
            } else {
                orvex::GetAction(s, kActionPut);
                Put(random);
            }
            trace += MemberBytes(s, kMemberObjects) + '|' +
                     MemberBytes(s, kMemberUndoObjects) + '|';
            // Undone, then half the time redone.
            for (int again = 0; again < (random() % 2 ? 2 : 1); ++again) {
                {
                    // The reference undo drops the tally and counts again afterwards.
                    std::optional<orvex::TallyPause> pause;
                    if (reference) pause.emplace(s);
                    EXPECT_EQ(orvex::CancelAction(s), 1) << where;
                }
                trace += MemberBytes(s, kMemberObjects) + '|' +
                         MemberBytes(s, kMemberUndoObjects) + '|';
                if (!reference) {
                    const ObjectTally* t = orvex::UseObjectTally(s);
                    EXPECT_TRUE(t && t->valid) << where << ": the undo dropped the tally";
                }
                // Checked in both runs: the scans hand objects out, which the open step keeps.
                ExpectAsScanned(checks, where + " undo " + std::to_string(again));
                ExpectDependantsAsScanned(checks, where + " undo " + std::to_string(again), {r});
                if (HasFatalFailure()) return trace;
            }
        }
        return trace;
    };
    for (const unsigned seed : {41u, 42u}) {
        const std::string indexed = run(seed, false);
        if (HasFatalFailure()) return;
        const std::string scanned = run(seed, true);
        EXPECT_TRUE(indexed == scanned) << "seed " << seed;
    }
}

// A put undone leaves its objects kept for a redo until the next step begins; they are then
// taken away for good, from the end of the list. The tally forgets them and keeps counting the
// others, as the scans find them; a removal elsewhere has it count again.
TEST_F(ObjectTallyTest, UndonePutsTakenAwayFromTheEndKeepTheTally) {
    std::mt19937 random(7), checks(7);
    for (int k = 0; k < 60; ++k) {
        orvex::GetAction(s, kActionPut);
        Put(random);
    }
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (s->UseObject(r)->kind == OBJTYPE_LINEARDIMENSION && random() % 2) Hang(random, r, true);
    orvex::GetAction(s, kActionNone);
    ExpectAsScanned(checks, "laid");
    for (int round = 0; round < 8; ++round) {
        const std::string where = "round " + std::to_string(round);
        const int before = s->GetObjectNb();
        orvex::GetAction(s, kActionPut);
        const int r = Put(random);
        ASSERT_GE(r, 0) << where;
        ASSERT_EQ(orvex::CancelAction(s), 1) << where;
        orvex::GetAction(s, kActionNone);
        ASSERT_EQ(s->GetObjectNb(), before) << where << ": the undone put taken away";
        const ObjectTally* t = orvex::UseObjectTally(s);
        EXPECT_TRUE(t && t->valid) << where << ": the tally dropped";
        ExpectAsScanned(checks, where);
        ExpectDependantsAsScanned(checks, where, {0, before - 1});
        if (HasFatalFailure()) return;
    }
    // Taken away before the end: every rank after moves, and the tally counts again.
    LIST list;
    std::memset(static_cast<void*>(&list), 0, sizeof list);
    list.Create(4, int(sizeof(int32_t)));
    const int32_t third = 3;
    list.AddItem(&third);
    const int removed = orvex::RemoveObjectsByRanks(s, &list);
    list.Destroy();
    ASSERT_EQ(removed, 1);
    ExpectAsScanned(checks, "removed before the end");
    ExpectDependantsAsScanned(checks, "removed before the end", {0, 2, 3});
}

// A formula of the room's box given to a wall counts among the ties to the box, as the scan
// finds them, until the wall goes; so do walls read back from a file with theirs. Where the
// room stands is then told by the walls that follow the box.
TEST_F(ObjectTallyTest, FormulasOfTheRoomBoxAreCountedAsGiven) {
    s->room = POINT3D{4000, 3000, 2500, 0};
    const POINT3D a{-2000, -1500, 0, 0}, b{2000, -1500, 0, 0}, c{2000, 1500, 0, 0};
    const int first = orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, 100, 2500, 0);
    const int second = orvex::PutSystemObject(s, OBJTYPE_WALL, &b, &c, 0, 100, 2500, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(orvex::TallyCountTiedToBox(s), 0);
    // Each wall from its corner of the box along its side, as a template's walls are tied.
    const POINT3D from[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        const int r = k == 0 ? first : second;
        VPOINT3D size, pos;
        pos.Set(int16_t(from[k].x > 0 ? 1 : 0), 1, 0, int16_t(from[k].y > 0 ? 1 : 0), 1, 0, 0, 1, 0);
        size.Init();
        size.flags = k == 0 ? uint16_t(kVpXFromL | kVpYFromP) : uint16_t(kVpXFromP | kVpYFromP);
        size.SetAxis(0, 1, 1, 0);
        size.SetAxis(1, 0, 1, s->UseObject(r)->size.y);
        size.SetAxis(2, 1, 1, 0);
        ASSERT_EQ(orvex::SetObjectParametricPlacement(s, r, &size, &pos, nullptr), 1);
        EXPECT_EQ(orvex::TallyCountTiedToBox(s), ScannedTiedToBox(s)) << "rank " << r;
    }
    EXPECT_EQ(orvex::FindRoomShift(s).x, 0) << "the walls where their formulas put them";
    EXPECT_EQ(orvex::TallyCountTiedToBox(s), 2);
    // The walls carried 300 along x, as the room moved by hand: the room is shifted by that.
    for (const int r : {first, second})
        s->UseObject(r)->pos.x += 300;
    const orvex::RoomShift shift = orvex::FindRoomShift(s);
    EXPECT_EQ(shift.x, 300);
    EXPECT_EQ(shift.y, 0);
    SaveAndLoad();
    EXPECT_EQ(orvex::TallyCountTiedToBox(s), 2);
    s->RemoveObject(0);
    EXPECT_EQ(orvex::TallyCountTiedToBox(s), ScannedTiedToBox(s));
    EXPECT_EQ(orvex::TallyCountTiedToBox(s), 1);
}

// A byte copy of a scene has no tally: its queries scan, and what they answer is right.
TEST_F(ObjectTallyTest, AByteCopyScans) {
    std::mt19937 random(5);
    for (int i = 0; i < 20; ++i)
        Put(random);
    s->MarkObjectDeleted(3);
    auto* copy = static_cast<SCENE*>(std::malloc(sizeof(SCENE)));
    std::memcpy(static_cast<void*>(copy), s, sizeof(SCENE));
    copy->bindingsLink = 0;
    EXPECT_EQ(orvex::UseObjectTally(copy), nullptr);
    for (const uint8_t kind : kKinds)
        EXPECT_EQ(copy->CountObjectsOfKind(kind), ScannedCountOfKind(s, kind));
    EXPECT_EQ(orvex::TallyCoefficientOwners(copy), -1);
    std::free(copy);
}

} // namespace
