// The estimate of a scene of more objects than a 16-bit rank counts: every object listed once
// and priced, the totals the sum of the lines, merged entries whose counts never wrap, and
// headings whose objects all stand past rank 32,767 keeping their discounts.
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_totals.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/heap.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Two headings of articles at two prices, the objects put in turn into each; a third heading
// holds the objects a test puts last.
constexpr double kRankPrices[2] = {10.0, 12.5};
constexpr int kRankHeadings = 3;

// An article of a heading: heading 1's at the second price, every other at the first.
OBJECT RankArticle(int heading) {
    const int price = heading == 1 ? 1 : 0;
    OBJECT o = PricedTestArticle(kRankPrices[price]);
    o.heading = int16_t(heading);
    std::memcpy(o.reference, price ? "MB2P080" : "MB1P060", 7);
    return o;
}

// The scene is grown once per program (tens of thousands of records) and grown further by the
// tests; a test that needs fewer objects than it finds makes it anew.
class ManyObjectsEstimate : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        orvex::ResetSceneLookupCaches();
        MakeScene();
    }
    static void TearDownTestSuite() {
        FreeTestScene(scene_);
        scene_ = nullptr;
        orvex::ResetSceneLookupCaches();
    }
    void SetUp() override { s = scene_; }

    // An empty scene of three headings.
    static void MakeScene() {
        FreeTestScene(scene_);
        scene_ = NewTestScene();
        SetTestPricing(scene_, 1.2);
        for (int h = 0; h < kRankHeadings; ++h) {
            HEADING record;
            std::memset(&record, 0, sizeof record);
            std::snprintf(record.name, sizeof record.name, "H%d", h);
            record.topics[0] = -1;
            record.generic = -1;
            record.type = 1;
            const double vat[3] = {1.2, 1.2, 1.2};
            std::memcpy(reinterpret_cast<char*>(&record) + offsetof(HEADING, vat), vat, sizeof vat);
            scene_->UseMember(kMemberHeadings)->AddItem(&record);
        }
    }
    // Articles put in turn into headings 0 and 1 until the scene holds n objects (made anew
    // when it holds more).
    void GrowTo(int n) {
        if (scene_->GetObjectNb() > n) MakeScene();
        s = scene_;
        while (scene_->GetObjectNb() < n) {
            const int rank = AppendTestRecord(scene_, RankArticle(scene_->GetObjectNb() % 2), 1);
            ASSERT_GE(rank, 0);
        }
    }
    // The articles of each heading and what they sell for, counted from the records.
    struct Expected {
        int count[kRankHeadings] = {};
        double sales[kRankHeadings] = {};
        double total = 0;
        int objects = 0;
    };
    Expected Count() const {
        Expected e;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            const int h = o->heading;
            const double price = o->price;
            ++e.count[h];
            e.sales[h] += price;
            e.total += price;
            ++e.objects;
        }
        return e;
    }
    struct Totals {
        int count = 0;
        double t[kTotalSlots] = {};
    };
    Totals Compute(int heading) {
        Totals r;
        r.count = orvex::ComputeTotalsBySlot(s, heading, r.t, 2, 1);
        return r;
    }

    SCENE* s = nullptr;
    static inline SCENE* scene_ = nullptr;
};

TEST_F(ManyObjectsEstimate, EveryObjectIsListedOnceAndPriced) {
    // Below, at and past the 16-bit ranks, the benchmark kitchen's 40,004 objects, and a rank
    // whose low 16 bits are those of rank 0.
    for (const int n : {32767, 32768, 32769, 40004, 65536, 65537}) {
        SCOPED_TRACE(std::to_string(n) + " objects");
        GrowTo(n);
        if (HasFatalFailure()) return;
        const Expected want = Count();
        ASSERT_EQ(want.objects, n);

        // The list of all headings names each object once, whatever its rank.
        LSRANKNB list{};
        ASSERT_EQ(orvex::GetHeadingObjectList(s, -1, 0, &list), 1);
        EXPECT_EQ(list.count, n);
        std::vector<char> seen(size_t(n), 0);
        int repeated = 0, outside = 0;
        for (int j = 0; j < list.count; ++j) {
            const int rank = static_cast<const RANKNB*>(list.UseItem(j))->ObjectRank();
            if (rank < 0 || rank >= n) {
                ++outside;
                continue;
            }
            if (seen[size_t(rank)]) ++repeated;
            seen[size_t(rank)] = 1;
        }
        list.Destroy();
        EXPECT_EQ(repeated, 0);
        EXPECT_EQ(outside, 0);

        // The scene's sales total is every line: per heading the count of its articles times
        // their price, and the headings add up to the scene.
        const Totals all = Compute(-1);
        EXPECT_EQ(all.count, n);
        EXPECT_NEAR(all.t[kTotalSellingExcl], want.total, 1e-6);
        EXPECT_NEAR(all.t[kTotalNetExcl], want.total, 1e-6);
        EXPECT_NEAR(all.t[kTotalNetIncl], std::round(want.total * 1.2 * 100) / 100, 1e-6);
        double headings = 0;
        for (int h = 0; h < 2; ++h) {
            const Totals one = Compute(h);
            EXPECT_EQ(one.count, want.count[h]) << "heading " << h;
            EXPECT_NEAR(one.t[kTotalSellingExcl], want.count[h] * kRankPrices[h], 1e-6)
                << "heading " << h;
            headings += one.t[kTotalSellingExcl];
        }
        EXPECT_NEAR(headings, all.t[kTotalSellingExcl], 1e-6);

        // Each heading counts all of its objects.
        const std::vector<int> counts = orvex::CountObjectsOfEachHeading(s, kRankHeadings);
        ASSERT_EQ(counts.size(), size_t(kRankHeadings));
        for (int h = 0; h < kRankHeadings; ++h)
            EXPECT_EQ(counts[size_t(h)], want.count[h]) << "heading " << h;
    }
}

TEST_F(ManyObjectsEstimate, MergedEntriesCountEveryObjectWithoutWrapping) {
    GrowTo(65537);
    if (HasFatalFailure()) return;
    const Expected want = Count();
    // Identical articles merge into entries of at most 32,767 objects: the entries' counts and
    // quantities add up to the scene's articles, heading by heading.
    for (int heading = -1; heading < 2; ++heading) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        LSRANKNB merged{};
        ASSERT_EQ(orvex::GetHeadingObjectList(s, heading, 1, &merged), 1);
        long long objects = 0, quantity = 0;
        int overfull = 0;
        for (int j = 0; j < merged.count; ++j) {
            const auto* e = static_cast<const RANKNB*>(merged.UseItem(j));
            const int nb = e->nbMerged;
            const int q = e->quantity;
            if (nb < 1 || nb > RANKNB::kMergedMax) ++overfull;
            objects += nb;
            quantity += q;
        }
        merged.Destroy();
        const int expected = heading < 0 ? want.objects : want.count[heading];
        EXPECT_EQ(overfull, 0);
        EXPECT_EQ(objects, expected);
        EXPECT_EQ(quantity, 100LL * expected);
    }
}

TEST_F(ManyObjectsEstimate, AHeadingOfObjectsPastTheShortRanksKeepsItsDiscount) {
    GrowTo(40000);
    if (HasFatalFailure()) return;
    // Heading 2's objects all stand past rank 32,767, put last and taken away at the end.
    HEADING* third = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(2));
    third->discountAmount = 5.0;
    const int first = s->GetObjectNb();
    for (int k = 0; k < 3; ++k)
        ASSERT_GE(AppendTestRecord(s, RankArticle(2), 1), 0);
    const Expected want = Count();
    ASSERT_EQ(want.count[2], 3);

    const Totals all = Compute(-1);
    const Totals own = Compute(2);
    const double amount = third->discountAmount;
    EXPECT_EQ(amount, 5.0) << "the discount of a heading listed whole is kept";
    EXPECT_EQ(own.count, 3);
    EXPECT_NEAR(own.t[kTotalSellingExcl], 3 * kRankPrices[0], 1e-6);
    // The scene's net takes heading 2's amount off the sum of every line.
    EXPECT_NEAR(all.t[kTotalNetExcl], want.total - 5.0, 1e-6);

    while (s->GetObjectNb() > first)
        RemoveTestObject(s, s->GetObjectNb() - 1);
    third->discountAmount = 0;
}

// A list that cannot be made whole (memory runs out while it grows) gives no total of part of
// the objects: the designer is told, the totals are zero and no line is counted.
TEST_F(SceneTest, AnEstimateListCutShortGivesNoPartialTotal) {
    SetTestPricing(s, 1.2);
    for (int k = 0; k < 200; ++k)
        ASSERT_GE(AppendTestRecord(s, RankArticle(-1), 1), 0);
    double t[kTotalSlots] = {};
    auto compute = [&] {
        std::fill(std::begin(t), std::end(t), -1.0);
        return orvex::ComputeTotalsBySlot(s, -1, t, 2, 1);
    };
    platform::ui::ClearEvents();
    platform::HeapInjectFailures(2, -1);
    const int cut = compute();
    platform::HeapClearFailures();
    EXPECT_EQ(cut, 0);
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(t[k], 0.0) << "total " << k + 1;
    EXPECT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    platform::ui::ClearEvents();

    EXPECT_EQ(compute(), 200);
    EXPECT_NEAR(t[kTotalSellingExcl], 200 * kRankPrices[0], 1e-6);
}

} // namespace
