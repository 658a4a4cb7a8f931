// The scene's undo step: recording, undoing and redoing each kind of edit, the objects an
// action adds or deletes, the cursors, the snapshot lists, and the safe forms of the state
// records (whole orders and numbers, the signed test of the type now recorded).
#include "../scene/finish_fixture.h"
#include "../scene/scene_test_util.h"
#include "engine/base/file.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_groups.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object_tally.h"
#include "platform/kernel/heap.h"
#include "engine/model/estimate/object_prices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Block flags: the width may take any value within the block's limits.
constexpr uint16_t kFreeWidth = 0x0004;

using Lists = std::array<std::string, 5>;

class Undo : public finishtest::DemoFinishes {
  protected:
    void SetUp() override {
        finishtest::DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        // A priced article that takes block finishes, in two widths with their own prices,
        // following the best element when it is resized.
        block_ =
            Block(0x0002 | kObjBlockPriced | kObjBlockNumbered | 0x4000 | kFreeWidth, "", -1, 1000);
        AddElement(block_, "UNDO600", 600, 58000);
        AddElement(block_, "UNDO900", 900, 91000);
        s = NewTestScene();
    }
    void TearDown() override {
        platform::HeapSetMaxBlock(SIZE_T(2) * 1024 * 1024 * 1024);
        platform::HeapClearFailures();
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        finishtest::DemoFinishes::TearDown();
    }
    void AddElement(int block, const char* ref, int width, int32_t price) {
        ELEMENT e;
        e.Init();
        e.SetReference(ref);
        e.width = int16_t(width);
        e.depth = 580;
        e.height = 720;
        e.price = price;
        ASSERT_EQ(D2050(c_, &e, cat_, block), 1);
    }
    // Puts an article; its rank.
    int Put(int x, int y, double angle = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, block_, 0, 0, 0), 1);
        o.pos = POINT3D{x, y, 0, 0};
        o.angle = angle;
        o.host = o.parent = -1;
        const int rank = s->GetObjectNb();
        EXPECT_EQ(+orvex::PutCatalogObject(s, &o, -1, -1, 0), 1);
        return rank;
    }
    // Three articles; the middle one selected and active.
    void ThreeArticles() {
        Put(0, 0);
        Put(1000, 0, 0.3);
        Put(2000, 500);
        ASSERT_EQ(+s->GetObjectNb(), 3);
        O(1)->state |= kObjSelected | kObjActive;
    }
    OBJECT* O(int rank) const { return s->UseObject(rank); }
    std::string ListBytes(int n) const {
        const LIST* l = s->UseMember(n);
        const char* p = static_cast<const char*>(l->UseItems());
        return p && l->count > 0 ? std::string(p, size_t(l->count) * size_t(l->itemSize))
                                 : std::string();
    }
    // The records of the step now recorded, by the order of the object each one keeps; an
    // object kept twice by one step fails the test.
    std::map<int32_t, std::string> KeptRecords() const {
        std::map<int32_t, std::string> kept;
        const size_t size = size_t(orvex::UndoEntrySize(orvex::GetActionType(s)));
        const std::string bytes = ListBytes(kMemberUndoObjects);
        EXPECT_TRUE(size > 0 ? bytes.size() % size == 0 : bytes.empty());
        for (size_t at = 0; size > 0 && at + size <= bytes.size(); at += size) {
            int32_t order = 0;
            std::memcpy(&order, bytes.data() + at, sizeof order);
            EXPECT_TRUE(
                kept.emplace(order, bytes.substr(at + sizeof order, size - sizeof order)).second)
                << "object of order " << order << " kept twice";
        }
        return kept;
    }
    Lists Saved() const {
        Lists out;
        for (int n = 1; n <= 5; ++n)
            out[size_t(n - 1)] = ListBytes(n);
        return out;
    }
    // The first differing byte of each list, for a readable failure.
    static std::string Diff(const Lists& a, const Lists& b) {
        std::string text;
        for (size_t n = 0; n < a.size(); ++n) {
            if (a[n] == b[n]) continue;
            size_t i = 0;
            while (i < a[n].size() && i < b[n].size() && a[n][i] == b[n][i])
                ++i;
            text +=
                "list " + std::to_string(n + 1) + ": sizes " + std::to_string(a[n].size()) + "/" +
                std::to_string(b[n].size()) + ", first difference at byte " + std::to_string(i) +
                (n == 0 ? " (field offset " + std::to_string(i % sizeof(OBJECT)) + ")" : "") + "; ";
        }
        return text;
    }

    SCENE* s = nullptr;
    int block_ = -1;
};

POINT3D At(int x, int y, int z = 0) {
    return POINT3D{x, y, z, 0};
}

// ---- the step's life ----

TEST_F(Undo, APutArticleIsDeletedByCancelBroughtBackByRedoAndRemovedByTheNextAction) {
    Put(0, 0);
    ASSERT_EQ(+orvex::GetAction(s, kActionPut), 1);
    EXPECT_EQ(orvex::GetActionType(s), kActionPut);
    const int rank = Put(1500, 0);
    const int32_t id = O(rank)->id;

    EXPECT_EQ(+orvex::CancelAction(s), 1);
    EXPECT_EQ(orvex::GetActionType(s), -kActionPut);
    ASSERT_EQ(+s->GetObjectNb(), 2) << "kept in the list while the step can bring it back";
    EXPECT_TRUE(O(rank)->state & kObjDeleted);
    EXPECT_EQ(+O(rank)->id, ~id);
    EXPECT_FALSE(O(0)->state & kObjDeleted);

    EXPECT_EQ(+orvex::CancelAction(s), 1);
    EXPECT_EQ(orvex::GetActionType(s), kActionPut);
    EXPECT_FALSE(O(rank)->state & kObjDeleted);
    EXPECT_EQ(+O(rank)->id, id);

    // Redone, it is an object like the others: a new action keeps it.
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    EXPECT_EQ(+s->GetObjectNb(), 2);

    // Undone again, the next action removes it for good.
    ASSERT_EQ(+orvex::GetAction(s, kActionPut), 1);
    const int third = Put(3000, 0);
    orvex::CancelAction(s);
    EXPECT_TRUE(O(third)->state & kObjDeleted);
    ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
    EXPECT_EQ(+s->GetObjectNb(), 2);
    EXPECT_EQ(orvex::GetActionType(s), kActionHide);
}

TEST_F(Undo, DeletingTheSelectionComesBackWithItsSelectionBits) {
    ThreeArticles();
    O(2)->state |= kObjSelected;
    const int32_t ids[3] = {O(0)->id, O(1)->id, O(2)->id};
    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    ASSERT_EQ(+orvex::DeleteSelection(s, kObjSelected), 2);
    ASSERT_TRUE(O(1)->state & kObjDeleted);
    ASSERT_FALSE(O(1)->state & kObjSelected) << "deleting clears the selection bits";

    orvex::CancelAction(s);
    EXPECT_EQ(orvex::GetActionType(s), -kActionDelete);
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(O(r)->state & kObjDeleted) << r;
        EXPECT_EQ(+O(r)->id, ids[r]) << r;
    }
    EXPECT_EQ(O(1)->state & (kObjSelected | kObjActive), kObjSelected | kObjActive);
    EXPECT_EQ(O(2)->state & (kObjSelected | kObjActive), kObjSelected);
    EXPECT_EQ(O(0)->state & (kObjSelected | kObjActive), 0u);
}

// What an object's entries draw: each plan primitive with its points, each 3D part's
// primitives with their 3D points, read from the stores at the object's rank.
std::string Drawn(SCENE* s, int rank) {
    std::string out;
    auto bytes = [&](const void* p, size_t n) {
        if (p && n > 0) out.append(static_cast<const char*>(p), n);
    };
    auto primitives = [&](const VLIST& layer, const VLIST& points, int cluster, size_t pointSize) {
        int32_t n = 0;
        const auto* prims = static_cast<const DRAWPRIM*>(layer.UseCluster(cluster, &n));
        const int32_t first = static_cast<const INDEX*>(layer.clusters.UseItems())[cluster].first;
        for (int32_t k = 0; prims && k < n; ++k) {
            bytes(&prims[k], sizeof(DRAWPRIM));
            int32_t m = 0;
            const void* p = points.UseCluster(first + k, &m);
            bytes(p, size_t(m) * pointSize);
            out += '|';
        }
    };
    if (rank < s->store2D.layer0.clusters.count)
        primitives(s->store2D.layer0, s->store2D.points0, rank, sizeof(POINT2D));
    out += '#';
    int32_t firstPart = 0, parts = 0;
    if (s->store3D.GetEntry3DSpan(rank, 1, &firstPart, &parts))
        for (int32_t p = firstPart; p < firstPart + parts; ++p)
            primitives(s->store3D.layer0, s->store3D.points3D0, p, sizeof(POINT3D));
    return out;
}

// The numbers a delete leaves, as the objects were deleted one by one from the last rank down:
// each deletion closes its number's gap among the numbered objects still in the numbering,
// deleted ones included.
std::vector<int32_t> NumbersAfterDeleting(std::vector<int32_t> numbers,
                                          const std::vector<bool>& outOfNumbering,
                                          const std::vector<int>& deleted) {
    for (auto d = deleted.rbegin(); d != deleted.rend(); ++d) {
        if (outOfNumbering[size_t(*d)]) continue;
        const int32_t gap = numbers[size_t(*d)];
        for (size_t i = 0; i < numbers.size(); ++i)
            if (int(i) != *d && !outOfNumbering[i] && numbers[i] > gap) --numbers[i];
    }
    return numbers;
}

TEST_F(Undo, DeletingObjectsAmongManyAndUndoingItDrawsAndNumbersEveryObjectAsBefore) {
    // Rows of units with their constituents, some turned, numbered with gaps and repeats as a
    // designer's numbers can be; a scattered selection and a run in the middle of the stores
    // deleted.
    const char* const kReferences[] = {"MB1P060", "MB2P080", "MH1P060", "MB1P045"};
    for (int i = 0; i < 24; ++i) {
        OBJECT o;
        ASSERT_EQ(o.InitFromReference("DEMO", kReferences[i % 4], 0, 0), 1);
        o.pos = At(1000 * (i % 6), 1200 * (i / 6));
        o.angle = (i % 7 == 3) ? 0.5 : 0.0;
        o.host = o.parent = -1;
        ASSERT_GE(+orvex::PutCatalogObject(s, &o, -1, -1, 0), 1);
    }
    const int count = s->GetObjectNb();
    ASSERT_GE(count, 48);
    std::vector<int32_t> numbers(static_cast<size_t>(count));
    std::vector<bool> outOfNumbering(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        numbers[size_t(r)] = 1 + r + (r > count / 3 ? 3 : 0) - (r % 11 == 5 ? 1 : 0);
        O(r)->state |= kObjNumbered;
        O(r)->number = numbers[size_t(r)];
        outOfNumbering[size_t(r)] =
            (O(r)->state & (kObjRemovedByChoice | kObjAbsentThroughParent)) != 0;
    }
    for (int r = 0; r < count; ++r)
        if (r % 5 == 1 || (r >= count / 2 && r < count / 2 + 10)) O(r)->state |= kObjSelected;
    std::vector<std::string> before(static_cast<size_t>(count));
    int drawn = 0;
    for (int r = 0; r < count; ++r) {
        before[size_t(r)] = Drawn(s, r);
        drawn += before[size_t(r)].size() > 2 ? 1 : 0;
    }
    ASSERT_GE(drawn, 24) << "the units draw in plan and in 3D";

    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    const int n = orvex::DeleteSelection(s, kObjSelected);
    std::vector<int> deleted;
    for (int r = 0; r < count; ++r)
        if (O(r)->state & kObjDeleted) deleted.push_back(r);
    ASSERT_EQ(n, int(deleted.size()));
    ASSERT_GE(n, count / 5);
    ASSERT_LT(n, count);
    const std::vector<int32_t> expected = NumbersAfterDeleting(numbers, outOfNumbering, deleted);
    std::vector<std::string> afterDelete(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        const bool gone = std::find(deleted.begin(), deleted.end(), r) != deleted.end();
        EXPECT_EQ(+O(r)->number, expected[size_t(r)]) << r;
        afterDelete[size_t(r)] = Drawn(s, r);
        if (gone)
            EXPECT_EQ(afterDelete[size_t(r)], "#") << "a deleted object draws nothing: " << r;
        else
            EXPECT_EQ(afterDelete[size_t(r)], before[size_t(r)]) << r;
    }

    orvex::CancelAction(s);
    for (int r = 0; r < count; ++r) {
        EXPECT_FALSE(O(r)->state & kObjDeleted) << r;
        EXPECT_EQ(+O(r)->number, numbers[size_t(r)]) << r;
        EXPECT_EQ(Drawn(s, r), before[size_t(r)]) << r;
    }

    orvex::CancelAction(s); // redone
    for (int r = 0; r < count; ++r) {
        const bool gone = std::find(deleted.begin(), deleted.end(), r) != deleted.end();
        EXPECT_EQ(bool(O(r)->state & kObjDeleted), gone) << r;
        EXPECT_EQ(+O(r)->number, expected[size_t(r)]) << r;
        EXPECT_EQ(Drawn(s, r), afterDelete[size_t(r)]) << r;
    }
}

// Every list of a store as bytes: the entries, their part groups, the primitives, points and
// renderer vertices, their states and their draw order.
std::string Store3DBytes(const SCENE2D& st) {
    std::string out;
    auto list = [&](const LIST& l) {
        const char* p = static_cast<const char*>(l.UseItems());
        if (p && l.count > 0) out.append(p, size_t(l.count) * size_t(l.itemSize));
        out += '/';
    };
    for (const VLIST* v :
         {&st.parts, &st.partGroups, &st.layer0, &st.layer1, &st.layer2, &st.points0, &st.points1,
          &st.points2, &st.points3D0, &st.points3D2, &st.vertexBytes}) {
        list(v->clusters);
        list(v->items);
    }
    list(st.states);
    list(st.drawOrder);
    return out;
}

// A dimension drawn in the plan only, appended with its entries and built: deleted, it stays
// drawn.
void AppendPlanDimension(SCENE* s) {
    OBJECT d = SystemTestObject(OBJTYPE_LINEARDIMENSION, 0, 3000, 100, 40);
    AppendTestRecord(s, d, 100);
    ASSERT_EQ(s->store2D.ResetEntry(s->store2D.GetEntryNb()), 1);
    ASSERT_EQ(s->store3D.ResetEntry3D(s->store3D.GetEntry3DNb()), 1);
    orvex::UpdateObject(s, s->GetObjectNb() - 1, 0);
}

// Articles of the demo catalogue put in rows of five, `step` apart along x and `row` apart
// along y, taking the references in turn, every fourth from the second turned by `turn`; a
// plan-only dimension put before the `dimensionAt`-th. The ranks of the articles, in order.
std::vector<int> PutRowsOfArticles(SCENE* s, const std::vector<const char*>& references, int n,
                                   int dimensionAt, int32_t step, int32_t row, double turn) {
    std::vector<int> ranks;
    for (int i = 0; i < n; ++i) {
        if (i == dimensionAt) {
            AppendPlanDimension(s);
            if (::testing::Test::HasFatalFailure()) return ranks;
        }
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", references[size_t(i) % references.size()], 0, 0), 1);
        o.pos = At(step * (i % 5), row * (i / 5));
        o.angle = i % 4 == 1 ? turn : 0.0;
        o.host = o.parent = -1;
        ranks.push_back(s->GetObjectNb());
        EXPECT_GE(+orvex::PutCatalogObject(s, &o, -1, -1, 0), 1);
    }
    return ranks;
}

TEST_F(Undo, DeletingManyObjectsAtOnceEmptiesThe3DStoreAsDeletingThemOneByOne) {
    // Units with their constituents, a plan-only dimension among them (kept drawn deleted), and
    // two units whose 3D entries are empty (seen in plan only); the selections take the first
    // and the last entries of the store, runs of neighbours and scattered objects.
    const std::vector<int> units =
        PutRowsOfArticles(s, {"MB1P060", "MB2P080", "MH1P060", "MB1P045"}, 10, 4, 1000, 1200, 0.0);
    ASSERT_FALSE(HasFailure());
    const int count = s->GetObjectNb();
    ASSERT_EQ(s->store3D.GetEntry3DNb(), count);
    // An undo builds the units again: their 3D entries are emptied anew after each.
    auto emptyTwo = [&] {
        for (const int u : {units[2], units[7]})
            ASSERT_EQ(s->store3D.ClearEntries3D(u, 1), 1);
    };
    emptyTwo();
    std::vector<std::string> before(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        before[size_t(r)] = Drawn(s, r);
    const int dimension = units[4] - 1;
    ASSERT_NE(before[size_t(dimension)], "#") << "the dimension draws in plan";

    std::vector<int> everyOther, middle;
    for (int r = 0; r < count; r += 2)
        everyOther.push_back(r);
    for (int r = units[2] - 1; r <= units[5]; ++r)
        middle.push_back(r);
    const struct {
        const char* what;
        std::vector<int> ranks;
    } kCases[] = {
        {"the first and the last", {0, count - 1}},
        {"the first three", {0, 1, 2}},
        {"the last three", {count - 3, count - 2, count - 1}},
        {"every other", everyOther},
        {"a run over the empty entry and the dimension", middle},
        {"the empty entries alone", {units[2], units[7]}},
        {"the empty entries and their neighbours",
         {units[2] - 1, units[2], units[2] + 1, units[7] - 1, units[7], units[7] + 1}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> ranks(c.ranks.begin(), c.ranks.end());
        // One by one, from the last rank down, as a single delete does it.
        ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
        for (auto r = ranks.rbegin(); r != ranks.rend(); ++r)
            s->MarkObjectDeleted(*r);
        const std::string oneByOne = Store3DBytes(s->store3D);
        std::vector<std::string> drawnOneByOne(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r)
            drawnOneByOne[size_t(r)] = Drawn(s, r);
        orvex::CancelAction(s);
        emptyTwo();
        for (int r = 0; r < count; ++r)
            ASSERT_EQ(Drawn(s, r), before[size_t(r)]) << r;
        ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1); // the undone delete forgotten

        ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
        s->MarkObjectsDeleted(ranks.data(), int(ranks.size()));
        EXPECT_EQ(Store3DBytes(s->store3D), oneByOne);
        for (int r = 0; r < count; ++r) {
            const bool gone = std::find(ranks.begin(), ranks.end(), r) != ranks.end();
            EXPECT_EQ(bool(O(r)->state & kObjDeleted), gone) << r;
            EXPECT_EQ(Drawn(s, r), drawnOneByOne[size_t(r)]) << r;
            if (!gone) {
                EXPECT_EQ(Drawn(s, r), before[size_t(r)]) << r;
            }
        }
        orvex::CancelAction(s);
        emptyTwo();
        for (int r = 0; r < count; ++r) {
            EXPECT_FALSE(O(r)->state & kObjDeleted) << r;
            EXPECT_EQ(Drawn(s, r), before[size_t(r)]) << r;
        }
        ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
    }
}

// The rectangles the scene keeps to redraw, as bytes.
std::string RedrawRectBytes(SCENE* s) {
    const LIST* l = s->UseMember(kMemberRedrawRects);
    const char* p = static_cast<const char*>(l->UseItems());
    return p && l->count > 0 ? std::string(p, size_t(l->count) * size_t(l->itemSize)) : "";
}

// Deletes `ranks` one by one from the last rank down as a single delete does, undoes it, then
// deletes them at once: both stores, the rectangles to redraw, every object's drawing and number
// must be the one-by-one result (and the objects kept drawn as before when `keptAsBefore`: a
// wall changes when its joined neighbour goes); undone, the scene must draw and number as before.
void ExpectDeletedAtOnceAsOneByOne(SCENE* s, const std::vector<int32_t>& ranks, bool keptAsBefore) {
    const int count = s->GetObjectNb();
    auto drawnAndNumbers = [&] {
        std::vector<std::pair<std::string, int32_t>> out;
        for (int r = 0; r < count; ++r)
            out.emplace_back(Drawn(s, r), int32_t{s->UseObject(r)->number});
        return out;
    };
    const auto before = drawnAndNumbers();
    s->ClearInvalidRects();
    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r)
        s->MarkObjectDeleted(*r);
    const std::string plan = Store3DBytes(s->store2D), space = Store3DBytes(s->store3D);
    const std::string redraw = RedrawRectBytes(s);
    const auto oneByOne = drawnAndNumbers();
    orvex::CancelAction(s);
    ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
    ASSERT_EQ(drawnAndNumbers(), before) << "the one-by-one delete undone";

    s->ClearInvalidRects();
    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    s->MarkObjectsDeleted(ranks.data(), int(ranks.size()));
    EXPECT_EQ(Store3DBytes(s->store2D), plan) << "the plan store";
    EXPECT_EQ(Store3DBytes(s->store3D), space) << "the 3D store";
    EXPECT_EQ(RedrawRectBytes(s), redraw) << "the rectangles to redraw";
    const auto atOnce = drawnAndNumbers();
    for (int r = 0; r < count; ++r) {
        const bool gone = std::find(ranks.begin(), ranks.end(), r) != ranks.end();
        EXPECT_EQ(bool(s->UseObject(r)->state & kObjDeleted), gone) << r;
        EXPECT_EQ(atOnce[size_t(r)], oneByOne[size_t(r)]) << r;
        if (!gone && keptAsBefore) {
            EXPECT_EQ(atOnce[size_t(r)].first, before[size_t(r)].first) << r;
        }
    }
    orvex::CancelAction(s);
    for (int r = 0; r < count; ++r)
        EXPECT_FALSE(s->UseObject(r)->state & kObjDeleted) << r;
    EXPECT_EQ(drawnAndNumbers(), before) << "undone";
    ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
}

TEST_F(Undo, DeletingManyObjectsAtOnceEmptiesThePlanStoreAsDeletingThemOneByOne) {
    // Linear articles standing alone (a plinth, a cornice, numbered or not: their plan entries
    // are emptied ahead of the delete) between units with their constituents and a dimension
    // (left to their own turn), in the plan; selections of runs, scattered objects, the first
    // and the last entries, and of both kinds mixed.
    const std::vector<int> ranks = PutRowsOfArticles(
        s, {"PLI240", "CORN240", "MB1P060", "PLI240", "CORN240"}, 15, 7, 900, 1300, 0.5);
    ASSERT_FALSE(HasFailure());
    std::vector<int> alone;
    for (int i = 0; i < 15; ++i) {
        if (i % 5 != 2) alone.push_back(ranks[size_t(i)]);
        if (i % 3 == 0) O(ranks[size_t(i)])->state |= kObjNumbered;
    }
    ASSERT_EQ(int{s->viewMode}, 0);
    const int count = s->GetObjectNb();
    ASSERT_EQ(s->store2D.GetEntryNb(), count);
    std::vector<std::string> before(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        before[size_t(r)] = Drawn(s, r);
    for (const int r : alone)
        ASSERT_GT(before[size_t(r)].size(), 2u) << "a linear article draws: " << r;

    std::vector<int> everyOther, everyThird, middle;
    for (int r = 0; r < count; r += 2)
        everyOther.push_back(r);
    for (int r = 1; r < count; r += 3)
        everyThird.push_back(r);
    for (int r = count / 3; r < 2 * count / 3; ++r)
        middle.push_back(r);
    const struct {
        const char* what;
        std::vector<int> ranks;
    } kCases[] = {
        {"the linear articles", alone},
        {"the first and the last", {0, count - 1}},
        {"the first two linear articles", {alone[0], alone[1]}},
        {"the last two linear articles", {alone[alone.size() - 2], alone.back()}},
        {"every other", everyOther},
        {"every third", everyThird},
        {"a run in the middle", middle},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ExpectDeletedAtOnceAsOneByOne(s, std::vector<int32_t>(c.ranks.begin(), c.ranks.end()),
                                      true);
    }
}

TEST_F(Undo, DeletingWallsOpeningsGroupsAndUnitsAtOnceLeavesTheStoresAsDeletingThemOneByOne) {
    // A room of four joined walls with a door and a window, a wall of its own with a window,
    // units with their constituents (some turned), a group of three of them, a dimension drawn
    // in the plan and standing plinths, in the plan. Each selection is deleted one by one from
    // the last rank down, undone, then deleted at once: both stores, the rectangles to redraw,
    // every object's drawing and number must be the one-by-one result, and the undo must give
    // back the scene as it was. The plan entries of units, their constituents and group members
    // are emptied ahead of their turn; what a wall's or an opening's delete rebuilds is not.
    ASSERT_EQ(+orvex::GetAction(s, kActionPut), 1);
    const POINT3D corners[5] = {At(0, 0), At(5000, 0), At(5000, 4000), At(0, 4000), At(0, 0)};
    std::vector<int> walls;
    for (int k = 0; k < 4; ++k) {
        walls.push_back(
            orvex::PutSystemObject(s, OBJTYPE_WALL, &corners[k], &corners[k + 1], 0, 100, 2500, 0));
        ASSERT_GE(walls.back(), 0);
    }
    const POINT3D alone[2] = {At(1000, 2500), At(4000, 2500)};
    walls.push_back(orvex::PutSystemObject(s, OBJTYPE_WALL, &alone[0], &alone[1], 0, 100, 2500, 0));
    ASSERT_GE(walls.back(), 0);
    ASSERT_NE(int32_t{s->UseObject(walls[0])->neighbour[0]}, -1) << "the room's walls join";
    std::vector<int> openings;
    const struct {
        int kind;
        int wall;
        int32_t x, y;
    } kOpenings[] = {{OBJTYPE_DOOR, 0, 1200, 0},
                     {OBJTYPE_WINDOW, 1, 5000, 2000},
                     {OBJTYPE_WINDOW, 4, 2500, 2500}};
    for (const auto& k : kOpenings) {
        OBJECT o = SystemTestObject(k.kind, k.x, k.y, 800, 100);
        o.size.z = 1200;
        o.host = O(walls[size_t(k.wall)])->order;
        const int r = AppendTestRecord(s, o, 300);
        ASSERT_GE(r, 0);
        ASSERT_EQ(orvex::UpdateObject(s, r, SCENE::kUpdatePutOnHost | SCENE::kUpdateHostWall), r);
        openings.push_back(r);
    }
    orvex::GetAction(s, kActionNone);
    const std::vector<int> units = PutRowsOfArticles(
        s, {"MB1P060", "PLI240", "MB2P080", "MH1P060", "MB1P045"}, 15, 8, 900, 700, 0.5);
    ASSERT_FALSE(HasFailure());
    for (const int i : {0, 2, 4})
        O(units[size_t(i)])->state |= kObjSelected;
    const int group = orvex::GroupSelection(s, kObjSelected);
    ASSERT_GE(group, 0);
    // Two units put after the group join it, far from its other members, as a file may hold
    // them: the group's rectangle at its turn leaves them out once they are deleted.
    for (const int r : PutRowsOfArticles(s, {"MB1P060", "MB2P080"}, 2, -1, 3000, 0, 0.0)) {
        O(r)->pos.y += 6000;
        ASSERT_EQ(orvex::UpdateObject(s, r, 0), r);
        O(r)->parent = O(group)->order;
        orvex::TallyObjectChangedAt(s, r);
    }
    ASSERT_FALSE(HasFailure());
    const int count = s->GetObjectNb();
    for (int r = 0; r < count; ++r) {
        O(r)->state &= ~(kObjSelected | kObjActive);
        if (r % 3 == 0 && !(O(r)->state & kObjNumbered)) {
            O(r)->state |= kObjNumbered;
            O(r)->number = 1 + r / 3;
        }
    }
    std::vector<int> constituents;
    for (int r = 0; r < count; ++r)
        if (O(r)->parent != -1 && r != group && O(r)->parent != O(group)->order)
            constituents.push_back(r);
    ASSERT_FALSE(constituents.empty()) << "the units have constituents";
    ASSERT_EQ(int{s->viewMode}, 0);
    ASSERT_EQ(s->store2D.GetEntryNb(), count);
    for (const int r : walls)
        ASSERT_GT(Drawn(s, r).size(), 2u) << "a wall draws: " << r;

    std::vector<int> everything, unitsAndGroup, everyOther, wallsAndOpenings, lastHalf;
    for (int r = 0; r < count; ++r) {
        everything.push_back(r);
        if (r >= units[0]) unitsAndGroup.push_back(r);
        if (r % 2 == 1) everyOther.push_back(r);
        if (r >= count / 2) lastHalf.push_back(r);
    }
    wallsAndOpenings = walls;
    wallsAndOpenings.insert(wallsAndOpenings.end(), openings.begin(), openings.end());
    std::sort(wallsAndOpenings.begin(), wallsAndOpenings.end());
    std::vector<int> groupAndMembers{group};
    for (int r = 0; r < count; ++r)
        if (O(r)->parent == O(group)->order) groupAndMembers.push_back(r);
    std::sort(groupAndMembers.begin(), groupAndMembers.end());
    std::vector<int> unitsWithoutOpenings = unitsAndGroup;
    unitsWithoutOpenings.insert(unitsWithoutOpenings.begin(), walls.begin(), walls.end());
    std::sort(unitsWithoutOpenings.begin(), unitsWithoutOpenings.end());
    const struct {
        const char* what;
        std::vector<int> ranks;
    } kCases[] = {
        {"everything", everything},
        {"the units, their constituents and the group", unitsAndGroup},
        {"the group and its members", groupAndMembers},
        {"the constituents alone", constituents},
        {"the walls and the openings", wallsAndOpenings},
        {"the walls and the units, the openings kept", unitsWithoutOpenings},
        {"every other object", everyOther},
        {"the last half", lastHalf},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ExpectDeletedAtOnceAsOneByOne(s, std::vector<int32_t>(c.ranks.begin(), c.ranks.end()),
                                      false);
    }
}

// A joinable wall of the given length, put along the angle from (x, y), built with its entries.
void AppendWall(SCENE* s, int32_t x, int32_t y, double degrees, int32_t length) {
    OBJECT w = SystemTestObject(OBJTYPE_WALL, x, y, length, 100);
    w.angle = degrees * M_PI / 180;
    w.size.z = w.wallHeight = 2500;
    w.state |= kObjJoinable;
    w.neighbour[0] = w.neighbour[1] = -1;
    AppendTestRecord(s, w, 100);
    ASSERT_EQ(s->store2D.ResetEntry(s->store2D.GetEntryNb()), 1);
    ASSERT_EQ(s->store3D.ResetEntry3D(s->store3D.GetEntry3DNb()), 1);
    orvex::UpdateObject(s, s->GetObjectNb() - 1, 0);
}

TEST_F(Undo, UndoingADeleteOfTheLastObjectsBuildsTheStoresAsBringingThemBackOneByOne) {
    // Walls joined in corners, then units with their constituents, linear articles standing
    // alone and a plan-only dimension (its entries kept drawn while deleted); the selections
    // end the scene, or stop short of its end, take the walls or not, or leave the dimension's
    // drawn entries among them.
    AppendWall(s, 0, 0, 0, 6000);
    AppendWall(s, 6000, 0, 90, 4000);
    AppendWall(s, -3000, 5000, 270, 3000);
    AppendWall(s, -3000, 2000, 0, 2000);
    ASSERT_FALSE(HasFailure());
    const std::vector<int> ranks = PutRowsOfArticles(
        s, {"MB1P060", "PLI240", "MB2P080", "CORN240", "MH1P060"}, 12, 9, 1000, 1300, 0.5);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(int{s->viewMode}, 0);
    const int count = s->GetObjectNb();
    ASSERT_EQ(s->store2D.GetEntryNb(), count);
    ASSERT_EQ(s->store3D.GetEntry3DNb(), count);
    ASSERT_NE(+O(0)->neighbour[1], -1) << "the first walls join";
    std::vector<std::string> before(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        before[size_t(r)] = Drawn(s, r);
    const int dimension = ranks[9] - 1;
    ASSERT_NE(before[size_t(dimension)], "#") << "the dimension draws in plan";

    auto from = [count](int first) {
        std::vector<int> v;
        for (int r = first; r < count; ++r)
            v.push_back(r);
        return v;
    };
    std::vector<int> allButLast = from(0), everyOther;
    allButLast.pop_back();
    for (int r = 1; r < count; r += 2)
        everyOther.push_back(r);
    const struct {
        const char* what;
        std::vector<int> ranks;
    } kCases[] = {
        {"everything", from(0)},
        {"the last half", from(count / 2)},
        {"from the dimension on", from(dimension)},
        {"after the dimension", from(dimension + 1)},
        {"the last object", {count - 1}},
        {"the two last objects", {count - 2, count - 1}},
        {"the walls and the last object", {0, 1, 2, 3, count - 1}},
        {"every other, the last among them", everyOther},
        {"all but the last", allButLast},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> deleted(c.ranks.begin(), c.ranks.end());
        // Brought back one by one from the first rank up, each rebuilt in place.
        s->ClearInvalidRects();
        ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
        s->MarkObjectsDeleted(deleted.data(), int(deleted.size()));
        for (const int32_t r : deleted) {
            s->InvalidateObject(r);
            s->UndeleteObject(r);
        }
        const std::string plan = Store3DBytes(s->store2D), space = Store3DBytes(s->store3D);
        const std::string redraw = RedrawRectBytes(s);
        orvex::CancelAction(s);
        ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
        for (int r = 0; r < count; ++r)
            ASSERT_EQ(Drawn(s, r), before[size_t(r)]) << r;

        // By the undo.
        s->ClearInvalidRects();
        ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
        s->MarkObjectsDeleted(deleted.data(), int(deleted.size()));
        orvex::CancelAction(s);
        EXPECT_EQ(Store3DBytes(s->store2D), plan) << "the plan store";
        EXPECT_EQ(Store3DBytes(s->store3D), space) << "the 3D store";
        EXPECT_EQ(RedrawRectBytes(s), redraw) << "the rectangles to redraw";
        for (int r = 0; r < count; ++r) {
            EXPECT_FALSE(O(r)->state & kObjDeleted) << r;
            EXPECT_EQ(Drawn(s, r), before[size_t(r)]) << r;
        }
        EXPECT_EQ(+O(0)->neighbour[1], +O(1)->order);
        EXPECT_EQ(+O(1)->neighbour[0], +O(0)->order);
        ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
    }
}

TEST_F(Undo, TheNextActionRemovesForGoodWhatTheDeletionKept) {
    ThreeArticles();
    const int32_t lastId = O(2)->id;
    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    ASSERT_EQ(+orvex::DeleteSelection(s, kObjSelected), 1);
    ASSERT_EQ(+s->GetObjectNb(), 3);
    ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
    ASSERT_EQ(+s->GetObjectNb(), 2);
    EXPECT_EQ(+O(1)->id, lastId);
    EXPECT_EQ(+O(1)->order, 1) << "orders close up behind the removed object";
    // A cancel now concerns the hiding only: nothing comes back.
    orvex::CancelAction(s);
    EXPECT_EQ(+s->GetObjectNb(), 2);
}

TEST_F(Undo, UndoingAMoveOfAPathObjectPutsItsPathPointsBack) {
    const int rank = Put(1000, 1000);
    const std::vector<POINT3D> path = {At(1000, 1000), At(1600, 1000), At(1600, 1580)};
    ASSERT_EQ(+s->SetObjectExtraData(rank, 0, path.data(), int(path.size())), 1);
    O(rank)->state |= kObjSelected;
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);

    // The move takes the object and its path by the same placement change.
    const POINT3D from = At(1000, 1000), to = At(1500, 1200);
    ASSERT_EQ(+orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0), 1);
    ASSERT_EQ(+O(rank)->pos.x, 1500);
    int32_t n = 0;
    auto* points = static_cast<POINT3D*>(s->UseObjectExtraData(rank, 0, &n));
    ASSERT_EQ(n, 3);
    ASSERT_EQ(+points[1].x, 2100);

    orvex::CancelAction(s);
    EXPECT_EQ(+O(rank)->pos.x, 1000);
    EXPECT_EQ(+O(rank)->pos.y, 1000);
    points = static_cast<POINT3D*>(s->UseObjectExtraData(rank, 0, &n));
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(+points[i].x, +path[size_t(i)].x) << i;
        EXPECT_EQ(+points[i].y, +path[size_t(i)].y) << i;
    }
    // Redone, both move again.
    orvex::CancelAction(s);
    EXPECT_EQ(+O(rank)->pos.x, 1500);
    points = static_cast<POINT3D*>(s->UseObjectExtraData(rank, 0, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+points[1].x, 2100);
    EXPECT_EQ(+points[1].y, 1200);
}

TEST_F(Undo, OnAnEmptySceneCancellingPutsBackOnlyTheCursors) {
    s->cursor1.pos = At(10, 20, 30);
    s->cursor1.angleZ = 0.5;
    s->cursor1.angleX = 0.25;
    s->cursor1.angleY = 0.125;
    s->cursor1.flags = kCursorMirrored;
    s->cursor2.pos = At(-5, -6, 0);
    s->cursor2.angleZ = 1.5;
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    s->cursor1.pos = At(1, 2, 3);
    s->cursor1.angleZ = 2.0;
    s->cursor1.angleX = 2.0;
    s->cursor1.angleY = 2.0;
    s->cursor1.flags = 0;
    s->cursor2.pos = At(7, 8, 9);
    s->cursor2.angleZ = 3.0;

    orvex::CancelAction(s);
    EXPECT_EQ(+s->GetObjectNb(), 0);
    EXPECT_EQ(orvex::GetActionType(s), -kActionMove);
    EXPECT_EQ(+s->cursor1.pos.x, 10);
    EXPECT_EQ(+s->cursor1.pos.z, 30);
    EXPECT_DOUBLE_EQ(+s->cursor1.angleZ, 0.5);
    EXPECT_DOUBLE_EQ(+s->cursor1.angleY, 0.125);
    EXPECT_DOUBLE_EQ(+s->cursor1.angleX, 2.0) << "the angle about X is not kept";
    EXPECT_EQ(+s->cursor1.flags, +kCursorMirrored);
    EXPECT_EQ(+s->cursor2.pos.x, -5);
    EXPECT_DOUBLE_EQ(+s->cursor2.angleZ, 1.5);

    // Redone: the cursors of the edit.
    orvex::CancelAction(s);
    EXPECT_EQ(+s->cursor1.pos.x, 1);
    EXPECT_EQ(+s->cursor2.pos.z, 9);
    EXPECT_EQ(+s->cursor1.flags, 0);
}

TEST_F(Undo, CursorsRecordedAheadOfTheActionAreKept) {
    s->cursor1.pos = At(100, 0);
    orvex::GetActionPos(s);
    EXPECT_EQ(orvex::GetActionType(s), kActionCursors);
    s->cursor1.pos = At(900, 0); // the drag
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    EXPECT_EQ(orvex::GetActionType(s), kActionMove);
    s->cursor1.pos = At(1700, 0);
    orvex::CancelAction(s);
    EXPECT_EQ(+s->cursor1.pos.x, 100) << "the cursor from before the drag";
    // The redo step took the cursors of its own time.
    orvex::CancelAction(s);
    EXPECT_EQ(+s->cursor1.pos.x, 1700);
}

TEST_F(Undo, TypeZeroEmptiesTheStepAndOtherTypesKeepOnlyTheCountAndCursors) {
    ThreeArticles();
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    // The step keeps an object once it changes.
    O(1)->pos.x += 10;
    EXPECT_GT(s->UseMember(kMemberUndoObjects)->count, 0);
    ASSERT_EQ(+orvex::GetAction(s, kActionNone), 1);
    EXPECT_EQ(orvex::GetActionType(s), 0);
    EXPECT_EQ(s->UseMember(kMemberUndoObjects)->count, 0);

    for (int type : {0, 1, 14, 19, 250}) {
        ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
        if (type == 1) continue;
        ASSERT_EQ(+orvex::GetAction(s, type), 1) << type;
        EXPECT_EQ(orvex::GetActionType(s), type);
        EXPECT_EQ(s->UseMember(kMemberUndoObjects)->count, 0) << type;
    }
    // Type 1 takes the opposite of the recorded type.
    ASSERT_EQ(+orvex::GetAction(s, kActionHide), 1);
    ASSERT_EQ(+orvex::GetAction(s, kActionOpposite), 1);
    EXPECT_EQ(orvex::GetActionType(s), -kActionHide);
}

TEST_F(Undo, CancellingWithNothingRecordedChangesNothing) {
    ThreeArticles();
    s->cursor1.pos = At(123, 456);
    const Lists before = Saved();
    EXPECT_EQ(+orvex::CancelAction(s), 1);
    EXPECT_EQ(orvex::GetActionType(s), 0);
    EXPECT_TRUE(Saved() == before) << "no object counts as added by an action never recorded";
    EXPECT_EQ(+s->cursor1.pos.x, 123);
    // The same after the step was emptied.
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    ASSERT_EQ(+orvex::GetAction(s, kActionNone), 1);
    orvex::CancelAction(s);
    EXPECT_TRUE(Saved() == before);
}

TEST_F(Undo, AHeaderCopyStartsWithoutTheSourcesStep) {
    Put(0, 0);
    ASSERT_EQ(+orvex::GetAction(s, kActionPut), 1);
    ASSERT_EQ(orvex::GetActionType(s), kActionPut);
    // A scratch scene made from the header, then given objects of its own.
    auto* copy = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    copy->CreateFromHeader(s);
    EXPECT_EQ(orvex::GetActionType(copy), 0);
    ASSERT_EQ(orvex::CopySelectionTo(s, 0xFFFFFFFFu, copy, 0), 1);
    ASSERT_EQ(+copy->GetObjectNb(), 1);
    // Cancelling there has nothing to undo: the object is not taken for one the source's
    // action added.
    EXPECT_EQ(+orvex::CancelAction(copy), 1);
    EXPECT_FALSE(copy->UseObject(0)->state & kObjDeleted);
    FreeTestScene(copy);
}

TEST_F(Undo, CancellingAfterOnlyTheCursorsWereRecordedKeepsTheObjectsThereThen) {
    Put(0, 0);
    ASSERT_EQ(+orvex::GetAction(s, kActionPut), 1);
    Put(1000, 0); // recorded by the step above, no longer by the cursors below
    s->cursor1.pos = At(50, 0);
    orvex::GetActionPos(s);
    s->cursor1.pos = At(60, 0);
    const int added = Put(2000, 0);
    orvex::CancelAction(s);
    EXPECT_EQ(+s->cursor1.pos.x, 50);
    EXPECT_FALSE(O(1)->state & kObjDeleted);
    EXPECT_TRUE(O(added)->state & kObjDeleted);
}

TEST_F(Undo, AnAddedObjectOfATypeWithoutRecordsIsStillTakenAway) {
    Put(0, 0);
    ASSERT_EQ(+orvex::GetAction(s, 19), 1);
    const int rank = Put(700, 0);
    orvex::CancelAction(s);
    EXPECT_TRUE(O(rank)->state & kObjDeleted);
    EXPECT_FALSE(O(0)->state & kObjDeleted);
    EXPECT_EQ(orvex::GetActionType(s), -19);
}

TEST_F(Undo, ASnapshotThatCannotBeAllocatedKeepsItsTypeAndStillRemovesAddedObjects) {
    ThreeArticles();
    s->cursor1.pos = At(5, 5);
    // The per-object records of three objects need more than this.
    platform::HeapSetMaxBlock(64);
    EXPECT_EQ(+orvex::GetAction(s, kActionPut), 0);
    platform::HeapSetMaxBlock(SIZE_T(2) * 1024 * 1024 * 1024);
    EXPECT_EQ(orvex::GetActionType(s), kActionPut);
    EXPECT_EQ(s->UseMember(kMemberUndoObjects)->count, 0);
    const int rank = Put(3000, 0);
    s->cursor1.pos = At(6, 6);
    orvex::CancelAction(s);
    EXPECT_EQ(+s->cursor1.pos.x, 5);
    EXPECT_TRUE(O(rank)->state & kObjDeleted);
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(O(r)->state & kObjDeleted) << r;
}

// ---- the objects a step keeps ----

TEST_F(Undo, AStepKeepsAnObjectOnceAsItWasBeforeItsFirstChange) {
    ThreeArticles();
    const Lists before = Saved();
    const int32_t order = O(1)->order;
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    EXPECT_TRUE(KeptRecords().empty()) << "nothing is kept before an object changes";
    O(1)->pos.x += 100;
    const std::map<int32_t, std::string> first = KeptRecords();
    O(1)->pos.x += 100;
    O(1)->angle += 0.5;
    EXPECT_TRUE(KeptRecords() == first) << "a second change keeps nothing more";
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.begin()->first, order);
    orvex::CancelAction(s);
    const Lists after = Saved();
    EXPECT_TRUE(after == before) << Diff(before, after);
}

TEST_F(Undo, AnObjectAddedByTheActionIsNotKeptWhenChangedAndGoesOnCancel) {
    ThreeArticles();
    const Lists before = Saved();
    ASSERT_EQ(+orvex::GetAction(s, kActionResize), 1);
    const int added = Put(5000, 0);
    O(added)->pos.x += 40;
    O(added)->size.x = 900;
    EXPECT_EQ(KeptRecords().count(O(added)->order), 0u);
    orvex::CancelAction(s);
    EXPECT_TRUE(O(added)->state & kObjDeleted);
    // The next action removes it for good: the rest is as it was.
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    const Lists after = Saved();
    EXPECT_TRUE(after == before) << Diff(before, after);
}

TEST_F(Undo, AStepWithNoChangeGivesBackTheSameBytes) {
    ThreeArticles();
    const Lists before = Saved();
    for (int type : {kActionMove, kActionFinishes, kActionColours, kActionHide}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(+orvex::GetAction(s, type), 1);
        orvex::CancelAction(s);
        EXPECT_EQ(orvex::GetActionType(s), -type);
        if (type == kActionMove) {
            EXPECT_TRUE(KeptRecords().empty()) << "no object was put back";
        }
        orvex::CancelAction(s);
        EXPECT_EQ(orvex::GetActionType(s), type);
        const Lists after = Saved();
        EXPECT_TRUE(after == before) << Diff(before, after);
    }
}

// A refused move changes nothing; a step whose records can no longer be kept midway through
// its edit gives back no object, as one that could not be recorded at all.
TEST_F(Undo, AFailedEditAndAStepThatCannotKeepItsRecords) {
    for (int k = 0; k < 24; ++k)
        Put(700 * k, 0);
    const Lists before = Saved();
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    const POINT3D nowhere = At(0, 0);
    EXPECT_EQ(+orvex::MoveObject(s, -1, 0, &nowhere, 0, 0, 0, 0, 0), 0);
    orvex::CancelAction(s);
    EXPECT_TRUE(Saved() == before);

    for (int k = 0; k < 24; ++k)
        O(k)->state |= kObjSelected;
    // The step emptied: its records' block is taken anew.
    ASSERT_EQ(+orvex::GetAction(s, kActionNone), 1);
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    // The records' block holds the first few objects; a larger one cannot be had.
    const LIST* records = s->UseMember(kMemberUndoObjects);
    ASSERT_LT(records->capacity, 24 * orvex::UndoEntrySize(kActionMove));
    platform::HeapSetMaxBlock(SIZE_T(records->capacity) + 64);
    const POINT3D from = At(0, 0), to = At(100, 0);
    orvex::TransformSelection(s, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0);
    platform::HeapSetMaxBlock(SIZE_T(2) * 1024 * 1024 * 1024);
    const int added = Put(30000, 0);
    EXPECT_EQ(orvex::GetActionType(s), kActionMove);
    EXPECT_EQ(s->UseMember(kMemberUndoObjects)->count, 0);
    const int32_t moved = O(3)->pos.x;
    ASSERT_EQ(moved, 700 * 3 + 100);
    orvex::CancelAction(s);
    EXPECT_EQ(+O(3)->pos.x, moved) << "no object comes back";
    EXPECT_TRUE(O(added)->state & kObjDeleted) << "what the action added still goes";
}

// Deletions kept by a step are found by the next action wherever they were made: under a step
// that keeps records, under one that keeps none, with no step, or by undoing a put.
TEST_F(Undo, TheNextActionFindsEveryKeptDeletion) {
    struct Case {
        const char* name;
        std::function<void(SCENE*)> deleteOne; // deletes the object of rank 1
    };
    const std::vector<Case> cases = {
        {"under a step keeping records",
         [](SCENE* sc) {
             ASSERT_EQ(+orvex::GetAction(sc, kActionDelete), 1);
             sc->MarkObjectDeleted(1);
         }},
        {"under a step keeping none",
         [](SCENE* sc) {
             ASSERT_EQ(+orvex::GetAction(sc, 14), 1);
             sc->MarkObjectDeleted(1);
         }},
        {"with no step",
         [](SCENE* sc) {
             ASSERT_EQ(+orvex::GetAction(sc, kActionNone), 1);
             sc->MarkObjectDeleted(1);
         }},
        {"by a bit set in place",
         [](SCENE* sc) {
             ASSERT_EQ(+orvex::GetAction(sc, kActionHide), 1);
             sc->UseObject(1)->state |= kObjDeleted;
         }},
        {"behind the cursors",
         [](SCENE* sc) {
             ASSERT_EQ(+orvex::GetAction(sc, kActionMove), 1);
             orvex::GetActionPos(sc);
             sc->MarkObjectDeleted(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        ThreeArticles();
        // A step already recorded and undone, so that the journal has seen other objects.
        ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
        O(0)->pos.x += 10;
        orvex::CancelAction(s);
        const int32_t lastId = O(2)->id;
        c.deleteOne(s);
        ASSERT_EQ(+s->GetObjectNb(), 3);
        ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
        EXPECT_EQ(+s->GetObjectNb(), 2);
        EXPECT_EQ(+O(1)->id, lastId);
    }
    // A put undone: the article it added is kept deleted until the next action.
    FreeTestScene(s);
    orvex::ResetSceneLookupCaches();
    s = NewTestScene();
    ThreeArticles();
    ASSERT_EQ(+orvex::GetAction(s, kActionPut), 1);
    Put(4000, 0);
    orvex::CancelAction(s);
    ASSERT_EQ(+s->GetObjectNb(), 4);
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    EXPECT_EQ(+s->GetObjectNb(), 3);
}

// Undone, redone, and again, by every type that keeps records: each way gives the same bytes.
TEST_F(Undo, EveryTypeUndoesAndRedoesAgainAndAgain) {
    struct Case {
        int type;
        std::function<void(OBJECT*)> change;
    };
    auto flip = [](uint32_t bit) { return [bit](OBJECT* o) { o->state ^= bit; }; };
    auto shift = [](OBJECT* o) { o->pos.x += 75; };
    const std::vector<Case> cases = {
        {kActionPut, flip(kObjOpen)},
        {3, shift},
        {kActionDelete, flip(kObjHidden)},
        {kActionMove, shift},
        {kActionResize, shift},
        {7, flip(kObjOpen)},
        {kActionFinishes, [](OBJECT* o) { o->heading = int16_t(o->heading + 1); }},
        {kActionHide, flip(kObjHidden)},
        {kActionShow, flip(kObjHidden)},
        {kActionOpen, flip(kObjOpen)},
        {kActionClose, flip(kObjOpen)},
        {13, flip(kObjOpen)},
        {kActionPath, flip(kObjOpen)},
        {kActionColours, [](OBJECT* o) { o->viewColours[0][1] ^= 0x5A; }},
        {kActionColoursAndLayers, [](OBJECT* o) { o->layerFlags[2] ^= 1; }},
        {kActionReplace, flip(kObjOpen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        ThreeArticles();
        const Lists before = Saved();
        ASSERT_EQ(+orvex::GetAction(s, c.type), 1);
        c.change(O(2));
        c.change(O(0));
        const Lists edited = Saved();
        ASSERT_NE(Diff(before, edited), "");
        for (int round = 0; round < 3; ++round) {
            orvex::CancelAction(s);
            const Lists undone = Saved();
            EXPECT_TRUE(undone == before) << round << ": " << Diff(before, undone);
            orvex::CancelAction(s);
            const Lists redone = Saved();
            EXPECT_TRUE(redone == edited) << round << ": " << Diff(edited, redone);
        }
    }
}

// ---- byte for byte, by kind of edit ----

struct EditCase {
    const char* name;
    int type;
    std::function<void(SCENE*)> edit;
};

void Hide(SCENE* s, int rank) {
    s->InvalidateObject(rank);
    s->UseObject(rank)->state |= kObjHidden;
    s->store2D.SetEntriesStateBits(rank, 1, 0x1, 1);
    s->store3D.SetEntries3DStateBits(rank, 1, 0x1, 1);
}

// A resize: the new size, the best element for it and its price.
void Resize(SCENE* s, int rank, int32_t width) {
    POINT3D size = s->UseObject(rank)->size;
    size.x = width;
    EXPECT_EQ(+orvex::SetObjectDim(s, rank, &size), 1);
}

TEST_F(Undo, EachEditUndoneGivesBackTheListsByteForByteAndRedoneGivesTheEditedBytes) {
    const POINT3D source = At(1000, 0);
    const std::vector<EditCase> cases = {
        {"put", kActionPut, [this](SCENE*) { Put(3000, 900, 1.0); }},
        {"delete", kActionDelete, [](SCENE* sc) { orvex::DeleteSelection(sc, kObjSelected); }},
        {"move", kActionMove,
         [source](SCENE* sc) {
             const POINT3D target = At(1500, 400, 100);
             orvex::TransformSelection(sc, kObjSelected, &source, 0, 0, 0, &target, 0, 0, 0);
         }},
        {"turn", kActionMove,
         [source](SCENE* sc) {
             orvex::TransformSelection(sc, kObjSelected, &source, 0, 0, 0, &source, 0.7, 0, 0);
         }},
        {"resize", kActionResize, [](SCENE* sc) { Resize(sc, 1, 900); }},
        {"finishes", kActionFinishes,
         [](SCENE* sc) {
             LSSHORT model = finishtest::Shorts({}), blockChoices = finishtest::Shorts({4});
             OBJECT* o = sc->UseObject(1);
             o->SetFinishes(-1, &model, &blockChoices);
             orvex::UpdateObjectPrice(sc, o, 1);
             orvex::UpdateObjectColors(sc, 1, 1);
             model.Destroy();
             blockChoices.Destroy();
         }},
        {"colours", kActionColours,
         [](SCENE* sc) {
             OBJECT* o = sc->UseObject(1);
             o->viewColours[0][0] = 77;
             o->viewColours[2][1] = 78;
             o->layerFlags[1] = 0;
             sc->UpdateObjectEntriesState(1);
         }},
        {"hide", kActionHide, [](SCENE* sc) { Hide(sc, 1); }},
    };
    for (const EditCase& c : cases) {
        for (int twice = 0; twice < 2; ++twice) {
            SCOPED_TRACE(std::string(c.name) + (twice ? ", cancelled twice" : ", undone"));
            FreeTestScene(s);
            orvex::ResetSceneLookupCaches();
            s = NewTestScene();
            ThreeArticles();
            const Lists before = Saved();
            ASSERT_EQ(+orvex::GetAction(s, c.type), 1);
            c.edit(s);
            const Lists edited = Saved();
            ASSERT_NE(Diff(before, edited), "") << "the edit changed nothing";
            orvex::CancelAction(s);
            EXPECT_EQ(orvex::GetActionType(s), -c.type);
            if (twice) {
                orvex::CancelAction(s);
                EXPECT_EQ(orvex::GetActionType(s), c.type);
                const Lists after = Saved();
                EXPECT_TRUE(after == edited) << Diff(edited, after);
            } else {
                ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
                const Lists after = Saved();
                EXPECT_TRUE(after == before) << Diff(before, after);
            }
        }
    }
}

// ---- on a scene of many objects ----

// A crowded scene: rows of articles, one of them deep inside the list selected and active.
// Each edit touches one object or the selection among hundreds, and undo and redo must give
// back every list byte for byte, and the step recorded after them must be the same too: an
// undo that only looked at what the edit changed would show here.
TEST_F(Undo, EditsAmongHundredsOfObjectsAreUndoneAndRedoneByteForByte) {
    static constexpr int kArticles = 240, kPicked = 151;
    auto fill = [this] {
        for (int k = 0; k < kArticles; ++k)
            Put(700 * (k % 20), 1000 * (k / 20), (k % 7) * 0.1);
        ASSERT_EQ(+s->GetObjectNb(), kArticles);
        O(kPicked)->state |= kObjSelected | kObjActive;
        O(kPicked + 40)->state |= kObjSelected;
    };
    auto moveOne = [](SCENE* sc, int rank, int32_t dx, double turn) {
        const OBJECT* o = sc->UseObject(rank);
        POINT3D to = o->pos;
        to.x += dx;
        EXPECT_EQ(+orvex::MoveObject(sc, rank, o->altitudeType, &to, o->angle + turn, o->angleX,
                                     o->angleY, (o->state & kObjReversed) != 0, 0),
                  1);
    };
    const std::vector<EditCase> cases = {
        {"put", kActionPut, [this](SCENE*) { Put(30000, 900, 1.0); }},
        {"move one", kActionMove, [&](SCENE* sc) { moveOne(sc, kPicked, 10, 0); }},
        {"move the last", kActionMove, [&](SCENE* sc) { moveOne(sc, kArticles - 1, -250, 0); }},
        {"turn one", kActionMove, [&](SCENE* sc) { moveOne(sc, 17, 0, 0.4); }},
        {"move the selection", kActionMove,
         [](SCENE* sc) {
             const POINT3D from = At(0, 0), to = At(35, -20, 50);
             orvex::TransformSelection(sc, kObjSelected, &from, 0, 0, 0, &to, 0, 0, 0);
         }},
        {"delete the selection", kActionDelete,
         [](SCENE* sc) { orvex::DeleteSelection(sc, kObjSelected); }},
        {"resize", kActionResize, [](SCENE* sc) { Resize(sc, kPicked, 900); }},
        {"finishes", kActionFinishes,
         [](SCENE* sc) {
             LSSHORT model = finishtest::Shorts({}), blockChoices = finishtest::Shorts({4});
             OBJECT* o = sc->UseObject(kPicked);
             o->SetFinishes(-1, &model, &blockChoices);
             orvex::UpdateObjectPrice(sc, o, 1);
             orvex::UpdateObjectColors(sc, kPicked, 1);
             model.Destroy();
             blockChoices.Destroy();
         }},
        {"colours", kActionColours,
         [](SCENE* sc) {
             sc->UseObject(kPicked)->viewColours[1][2] = 91;
             sc->UpdateObjectEntriesState(kPicked);
         }},
        {"hide", kActionHide, [](SCENE* sc) { Hide(sc, kPicked); }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        fill();
        if (HasFatalFailure()) return;
        // A step already recorded and undone, so that the edit's step replaces one.
        ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
        moveOne(s, 3, 5, 0);
        orvex::CancelAction(s);
        const Lists before = Saved();
        ASSERT_EQ(+orvex::GetAction(s, c.type), 1);
        c.edit(s);
        // The step keeps the objects as the edit first changed them.
        const std::map<int32_t, std::string> recorded = KeptRecords();
        const Lists edited = Saved();
        ASSERT_NE(Diff(before, edited), "") << "the edit changed nothing";

        orvex::CancelAction(s);
        EXPECT_EQ(orvex::GetActionType(s), -c.type);
        const std::map<int32_t, std::string> opposite = KeptRecords();
        // Redone, then undone again: the same bytes each way, and the same records each time.
        orvex::CancelAction(s);
        EXPECT_EQ(orvex::GetActionType(s), c.type);
        const Lists redone = Saved();
        EXPECT_TRUE(redone == edited) << Diff(edited, redone);
        // (An object the action put is kept, deleted, while it is undone: the redo keeps one
        // object more.)
        const std::map<int32_t, std::string> redoKept = KeptRecords();
        for (const auto& [order, record] : recorded) {
            const auto again = redoKept.find(order);
            EXPECT_TRUE(again != redoKept.end() && again->second == record)
                << "the record of order " << order
                << " taken again by the redo differs from that of the action";
        }
        orvex::CancelAction(s);
        EXPECT_TRUE(KeptRecords() == opposite);
        ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
        const Lists after = Saved();
        EXPECT_TRUE(after == before) << Diff(before, after);
    }
}

// ---- safe forms ----

TEST_F(Undo, UndoingAResizeRecomputesTheUnitPriceAndTheElement) {
    ThreeArticles();
    OBJECT* o = O(1);
    const double price = o->price;
    const int32_t element = o->element;
    const std::string reference(o->reference);
    ASSERT_EQ(+orvex::GetAction(s, kActionResize), 1);
    Resize(s, 1, 900);
    o = O(1);
    ASSERT_NE(+o->element, element) << "the resize took the wider element";
    ASSERT_NE(+o->price, price);

    orvex::CancelAction(s);
    o = O(1);
    EXPECT_EQ(+o->size.x, 600);
    EXPECT_EQ(+o->element, element);
    EXPECT_EQ(std::string(o->reference), reference);
    EXPECT_DOUBLE_EQ(+o->price, price);
}

TEST_F(Undo, AResizedPlanArticleComesBackWithItsFrontCuts) {
    UseBlock(block_)->kind = OBJTYPE_PLANARTICLE;
    const int rank = Put(500, 500);
    ASSERT_EQ(+O(rank)->kind, +OBJTYPE_PLANARTICLE);
    const Lists before = Saved();
    const int32_t cut = O(rank)->frontCut[1].x;
    ASSERT_EQ(+orvex::GetAction(s, kActionResize), 1);
    Resize(s, rank, 900);
    ASSERT_NE(+O(rank)->frontCut[1].x, cut) << "the front cut follows the width";
    const Lists edited = Saved();
    ASSERT_NE(Diff(before, edited), "");
    orvex::CancelAction(s);
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    const Lists after = Saved();
    EXPECT_TRUE(after == before) << Diff(before, after);
}

TEST_F(Undo, NumbersComeBackWhenADeletionIsUndoneAndStayWhenItIsRedone) {
    ThreeArticles();
    const int32_t numbers[3] = {O(0)->number, O(1)->number, O(2)->number};
    ASSERT_GT(numbers[2], numbers[1]) << "the articles are numbered";
    ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
    orvex::DeleteSelection(s, kObjSelected);
    const int32_t shifted = O(2)->number;
    ASSERT_NE(shifted, numbers[2]) << "deleting closes the gap in the numbers";
    // The step now recorded is -4: it is not the deletion, so the numbers come back.
    orvex::CancelAction(s);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(+O(r)->number, numbers[r]) << r;
    // Redone (the step now recorded is 4), the deletion renumbers again by itself.
    orvex::CancelAction(s);
    EXPECT_EQ(+O(2)->number, shifted);
}

TEST_F(Undo, StateRecordsMatchWholeOrdersAndGiveBackWholeNumbers) {
    // Two objects whose orders share their low 16 bits, and numbers beyond 16 bits.
    AddTestObject(s, 1, 0);
    AddTestObject(s, 2, kObjHidden);
    O(0)->order = 5;
    O(1)->order = 65536 + 5;
    O(0)->number = 70001;
    O(1)->number = 131072 + 2;
    O(0)->line = 3;
    ASSERT_EQ(+orvex::GetAction(s, kActionShow), 1);
    O(0)->state |= kObjHidden;
    O(1)->state &= ~kObjHidden;
    O(0)->number = 1;
    O(1)->number = 2;
    O(0)->line = -1;
    orvex::CancelAction(s);
    EXPECT_FALSE(O(0)->state & kObjHidden);
    EXPECT_TRUE(O(1)->state & kObjHidden);
    EXPECT_EQ(+O(0)->number, 70001);
    EXPECT_EQ(+O(1)->number, 131072 + 2);
    EXPECT_EQ(+O(0)->line, 3);
}

// ---- the other snapshot classes ----

TEST_F(Undo, GeometryRecordsSkipAnObjectRemovedForGoodInBetween) {
    ThreeArticles();
    ASSERT_EQ(+orvex::GetAction(s, kActionResize), 1);
    const int32_t x1 = O(1)->pos.x;
    O(1)->pos.x += 300;
    ASSERT_EQ(+s->RemoveObject(2), 1);
    ASSERT_EQ(+s->GetObjectNb(), 2);
    orvex::CancelAction(s);
    ASSERT_EQ(+s->GetObjectNb(), 2);
    EXPECT_EQ(+O(1)->pos.x, x1);
    EXPECT_FALSE(O(1)->state & kObjDeleted);
    EXPECT_FALSE(O(0)->state & kObjDeleted);
}

TEST_F(Undo, AnOpeningPutBackOnItsFormerWallKeepsTheWallItLeavesAsItsPreviousHost) {
    auto wall = [this](int32_t y) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb());
        OBJECT* w = O(r);
        w->kind = OBJTYPE_WALL;
        w->size = {4000, 200, 2500, 0};
        w->pos = {0, y, 0, 0};
        w->wallHeight = 2500;
        w->mmPerUnit = 1;
        w->neighbour[0] = w->neighbour[1] = -1;
        return r;
    };
    const int a = wall(0);
    const int b = wall(3000);
    const int door = AddTestObject(s, 200);
    O(door)->kind = OBJTYPE_DOOR;
    O(door)->size = {900, 50, 2000, 0};
    O(door)->mmPerUnit = 1;
    O(door)->host = O(a)->order;
    O(door)->hostDistance = 500;
    O(door)->wallHeight = -1;
    O(door)->setDistanceStart = O(door)->setDistanceEnd = -1;
    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    O(door)->host = O(b)->order;
    O(door)->hostDistance = 1500;
    O(door)->pos = {1500, 3000, 0, 0};

    orvex::CancelAction(s);
    EXPECT_EQ(+O(door)->host, +O(a)->order);
    EXPECT_EQ(+O(door)->wallHeight, +O(b)->order)
        << "the wall it stood in before the undo, for that wall to drop it";
    // A wall keeps its recorded height.
    EXPECT_EQ(+O(a)->wallHeight, 2500);
}

TEST_F(Undo, AWallLooksForJoinsWithoutKeepingTheWallsItDoesNotMeet) {
    // A along x; B up from A's end 1 (their corners meet); the rest of a long room's walls
    // far away, free at both ends, at every angle.
    auto wall = [this](int32_t x, int32_t y, double degrees) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb());
        OBJECT* w = O(r);
        w->kind = OBJTYPE_WALL;
        w->size = {3000, 100, 2500, 0};
        w->pos = {x, y, 0, 0};
        w->angle = degrees * M_PI / 180;
        w->wallHeight = 2500;
        w->mmPerUnit = 1;
        w->state |= kObjJoinable;
        w->neighbour[0] = w->neighbour[1] = -1;
        return r;
    };
    const int far = wall(-20000, 0, 90);
    const int a = wall(0, 0, 0);
    std::vector<int> others;
    for (int k = 0; k < 6; ++k)
        others.push_back(wall(10000 * (k + 1), 20000, 45.0 * k + 10));
    const int b = wall(3000, 0, 90);
    others.push_back(far);

    ASSERT_EQ(+orvex::GetAction(s, kActionMove), 1);
    s->UpdateWallJoins(a);
    EXPECT_EQ(+O(a)->neighbour[1], +O(b)->order);
    EXPECT_EQ(+O(b)->neighbour[0], +O(a)->order);
    // The step keeps the walls the join changes, not every wall the search looked at: each
    // wall brought back by an undo would otherwise keep every other wall of the scene.
    const LIST* kept = s->UseMember(kMemberUndoObjects);
    const int entry = orvex::UndoEntrySize(kActionMove);
    ASSERT_GT(entry, 4);
    std::vector<int32_t> orders;
    for (int k = 0; k < kept->itemSize * kept->count / entry; ++k) {
        int32_t order = -1;
        std::memcpy(&order, static_cast<const char*>(kept->UseItems()) + size_t(k) * entry,
                    sizeof order);
        orders.push_back(order);
    }
    auto keeps = [&orders](int32_t order) {
        return std::find(orders.begin(), orders.end(), order) != orders.end();
    };
    EXPECT_TRUE(keeps(O(b)->order));
    for (const int r : others) {
        EXPECT_FALSE(keeps(O(r)->order)) << "wall " << r << " kept";
        EXPECT_EQ(+O(r)->neighbour[0], -1);
        EXPECT_EQ(+O(r)->neighbour[1], -1);
    }
}

TEST_F(Undo, ColoursAndLayersComeBackWithTheLayerTables) {
    ThreeArticles();
    std::array<uint8_t, 256> layer{};
    layer[0] = 7;
    layer[1] = 0x11;
    ASSERT_EQ(+s->UseMember(kMemberLayers2D)->AddItem(layer.data()), 1);
    const std::string tables = ListBytes(kMemberLayers2D);
    const uint8_t colour = O(2)->viewColours[1][2];
    ASSERT_EQ(+orvex::GetAction(s, kActionColoursAndLayers), 1);
    static_cast<uint8_t*>(s->UseMember(kMemberLayers2D)->UseItem(0))[1] = 0x22;
    s->UseMember(kMemberLayersEL)->AddItem(layer.data());
    O(2)->viewColours[1][2] = uint8_t(colour + 1);
    O(2)->layerFlags[0] = 0;
    orvex::CancelAction(s);
    EXPECT_EQ(ListBytes(kMemberLayers2D), tables);
    EXPECT_EQ(s->UseMember(kMemberLayersEL)->count, 0);
    EXPECT_EQ(+O(2)->viewColours[1][2], +colour);
    EXPECT_NE(+O(2)->layerFlags[0], 0);

    // Type 16 leaves the layer tables as they are.
    ASSERT_EQ(+orvex::GetAction(s, kActionColours), 1);
    s->UseMember(kMemberLayersEL)->AddItem(layer.data());
    orvex::CancelAction(s);
    EXPECT_EQ(s->UseMember(kMemberLayersEL)->count, 1);
}

TEST_F(Undo, FinishesComeBackWithTheGenericsAndTheCurrentGeneric) {
    ThreeArticles();
    // Putting the articles may already have given their catalogue a generic.
    const int before = s->UseMember(kMemberGenerics)->count;
    std::array<uint8_t, sizeof(GENERIC)> generic{};
    std::memcpy(generic.data(), "first", 5);
    ASSERT_EQ(+s->UseMember(kMemberGenerics)->AddItem(generic.data()), 1);
    s->currentGeneric = before;
    const int16_t choice = O(1)->blockChoices[0];
    ASSERT_EQ(+orvex::GetAction(s, kActionFinishes), 1);
    std::memcpy(generic.data(), "second", 6);
    s->UseMember(kMemberGenerics)->AddItem(generic.data());
    s->currentGeneric = before + 1;
    LSSHORT model = finishtest::Shorts({}), blockChoices = finishtest::Shorts({6});
    O(1)->SetFinishes(-1, &model, &blockChoices);
    model.Destroy();
    blockChoices.Destroy();
    ASSERT_EQ(+O(1)->blockChoices[0], 6);

    orvex::CancelAction(s);
    EXPECT_EQ(s->UseMember(kMemberGenerics)->count, before + 1);
    EXPECT_EQ(+s->currentGeneric, before);
    EXPECT_EQ(+O(1)->blockChoices[0], +choice);
    // Redone.
    orvex::CancelAction(s);
    EXPECT_EQ(s->UseMember(kMemberGenerics)->count, before + 2);
    EXPECT_EQ(+s->currentGeneric, before + 1);
    EXPECT_EQ(+O(1)->blockChoices[0], 6);
}

TEST_F(Undo, APathActionPutsBackThePathOfTheObjectActiveAtTheAction) {
    ThreeArticles(); // object 1 active
    const std::vector<POINT3D> path = {At(0, 0), At(400, 0), At(400, 300)};
    ASSERT_EQ(+s->SetObjectExtraData(1, 0, path.data(), 3), 1);
    ASSERT_EQ(+orvex::GetAction(s, kActionPath), 1);
    EXPECT_EQ(s->UseMember(kMemberUndoPathPoints)->count, 3);
    const std::vector<POINT3D> other = {At(9, 9), At(19, 9)};
    ASSERT_EQ(+s->SetObjectExtraData(1, 0, other.data(), 2), 1);
    O(1)->state &= ~kObjActive;
    orvex::CancelAction(s);
    int32_t n = 0;
    const auto* points = static_cast<const POINT3D*>(s->UseObjectExtraData(1, 0, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+points[1].x, 400);
    EXPECT_EQ(+points[2].y, 300);
    EXPECT_TRUE(O(1)->state & kObjActive) << "the selection bits come back with the state";
}

TEST_F(Undo, OpeningAndClosingComeBack) {
    ThreeArticles();
    ASSERT_EQ(+orvex::GetAction(s, kActionOpen), 1);
    O(0)->state |= kObjOpen;
    O(2)->state |= kObjOpen;
    orvex::CancelAction(s);
    EXPECT_FALSE(O(0)->state & kObjOpen);
    EXPECT_FALSE(O(2)->state & kObjOpen);
    orvex::CancelAction(s);
    EXPECT_TRUE(O(0)->state & kObjOpen);
}

// The demo catalogue served from its file, as the desktop has it (never read whole into the
// spool): each object an undo brings back reads its catalogue item by item.
class UndoFromCatalogueFile : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        DemoSpool::TearDown();
    }
    SCENE* s = nullptr;
};

TEST_F(UndoFromCatalogueFile,
       BringingBackADeletedKitchenReadsTheCatalogueFileOnceAndDrawsItAsBefore) {
    const char* const kReferences[] = {"MB1P060", "MB2P080", "MH1P060", "MB1P045", "FOUR"};
    for (int i = 0; i < 60; ++i) {
        OBJECT o;
        ASSERT_EQ(o.InitFromReference("DEMO", kReferences[i % 5], 0, 0), 1);
        o.pos = At(900 * (i % 10), 1500 * (i / 10));
        o.angle = (i % 7 == 3) ? 0.5 : 0.0;
        o.host = o.parent = -1;
        ASSERT_GE(+orvex::PutCatalogObject(s, &o, -1, -1, 0), 1);
    }
    int file = 0;
    ASSERT_NE(LCIUC1("DEMO", &file), nullptr);
    ASSERT_GT(file, 0) << "the catalogue is served from its file";
    const int count = s->GetObjectNb();
    std::vector<std::string> before(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        before[size_t(r)] = Drawn(s, r);
    const auto records = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < count; ++r) {
            OBJECT o;
            std::memcpy(&o, s->UseObject(r), sizeof o);
            o.state &= ~(kObjSelected | kObjActive);
            out.emplace_back(reinterpret_cast<const char*>(&o), sizeof o);
        }
        return out;
    };
    const std::vector<std::string> kept = records();

    // Deleted and brought back twice over, each catalogue read counted.
    for (int round = 0; round < 2; ++round) {
        s->SelectAllObjects(kObjSelected, 1);
        ASSERT_EQ(+orvex::GetAction(s, kActionDelete), 1);
        ASSERT_GE(orvex::DeleteSelection(s, kObjSelected), count / 2);
        const uint64_t reads = orvex::FileOffsetReadsMade();
        ASSERT_EQ(orvex::CancelAction(s), 1);
        EXPECT_LT(orvex::FileOffsetReadsMade() - reads, uint64_t(count))
            << "the catalogue read through its file for every object brought back";
        const std::vector<std::string> now = records();
        for (int r = 0; r < count; ++r) {
            ASSERT_FALSE(s->UseObject(r)->state & kObjDeleted) << r;
            EXPECT_EQ(now[size_t(r)], kept[size_t(r)]) << "round " << round << ", rank " << r;
            EXPECT_EQ(Drawn(s, r), before[size_t(r)]) << "round " << round << ", rank " << r;
        }
        orvex::GetAction(s, kActionNone);
    }
}

TEST_F(UndoFromCatalogueFile, RebuildingEveryObjectReadsTheCatalogueFileOnceAndDrawsAsBefore) {
    const char* const kReferences[] = {"MB1P060", "MH2P080", "MB1P045", "FRIGO"};
    for (int i = 0; i < 48; ++i) {
        OBJECT o;
        ASSERT_EQ(o.InitFromReference("DEMO", kReferences[i % 4], 0, 0), 1);
        o.pos = At(1000 * (i % 8), 1400 * (i / 8));
        o.angle = (i % 5 == 2) ? 0.4 : 0.0;
        o.host = o.parent = -1;
        ASSERT_GE(+orvex::PutCatalogObject(s, &o, -1, -1, 0), 1);
    }
    int file = 0;
    ASSERT_NE(LCIUC1("DEMO", &file), nullptr);
    ASSERT_GT(file, 0) << "the catalogue is served from its file";
    const int count = s->GetObjectNb();
    std::vector<std::string> before(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        before[size_t(r)] = Drawn(s, r);
    const uint64_t reads = orvex::FileOffsetReadsMade();
    ASSERT_EQ(orvex::BuildAllObjects(s, 1, 0, 0), 0);
    EXPECT_LT(orvex::FileOffsetReadsMade() - reads, uint64_t(count))
        << "the catalogue read through its file for every object rebuilt";
    for (int r = 0; r < count; ++r)
        EXPECT_EQ(Drawn(s, r), before[size_t(r)]) << "rank " << r;
}

} // namespace
