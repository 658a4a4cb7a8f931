// VLIST in memory: layout, clusters, items of clusters, index mapping, checks and repairs,
// and consistency when memory runs out.
#include "test_vlist_util.h"

#include <cstddef>
#include <numeric>

using namespace vlist_test;

namespace {

// Lists that exchange items with v are created with this size too, because Concat refuses items of
// another size.
constexpr int kSize = int(sizeof(int32_t));

// ---------------------------------------------------------------------------------------
// Layout and life

TEST(VlistLayout, TwoListHeadersAndEightByteDescriptors) {
    // Two list headers of 20 bytes each, without padding between them. A descriptor is the index
    // of the cluster's first item, followed by the item count at offset 4.
    EXPECT_EQ(sizeof(VLIST), 40u);
    EXPECT_EQ(offsetof(VLIST, clusters), 0u);
    EXPECT_EQ(offsetof(VLIST, items), 20u);
    EXPECT_EQ(sizeof(INDEX), 8u);
    EXPECT_EQ(offsetof(INDEX, count), 4u);
}

TEST(VlistLife, CreateSetsStepsAndAllocatesNothing) {
    size_t live = platform::HeapLiveBlocks();
    VLIST v;
    // The arguments are the cluster step, the item size and the expected items per cluster. The
    // item list grows by their product, 10 * 5 = 50.
    v.Create(10, 2, 5);
    EXPECT_EQ(v.clusters.growStep, 10);
    EXPECT_EQ(v.clusters.itemSize, 8);
    EXPECT_EQ(v.items.growStep, 50);
    EXPECT_EQ(v.items.itemSize, 2);
    // Counts and capacities are not negative, so a sum of 0 means that all four are 0.
    EXPECT_EQ(v.clusters.count + v.items.count + v.clusters.capacity + v.items.capacity, 0);
    EXPECT_EQ(platform::HeapLiveBlocks(), live);

    // A product beyond 16 bits is held at the largest step, never a negative one.
    v.Create(300, 1, 300);
    // 300 * 300 = 90000 does not fit the signed 16-bit step, so it is held at 32767.
    EXPECT_EQ(v.items.growStep, 0x7FFF);
}

TEST(VlistLife, AllocGivesBothBlocksAndReleasesTheFirstWhenTheSecondFails) {
    // Failed allocations are reported through a message box. The hook catches them for this test
    // and is taken out again at the end.
    orvex::SetMessageBoxHook(CountBox);
    size_t live = platform::HeapLiveBlocks();
    VLIST v;
    ASSERT_EQ(v.AllocWithSizes(4, 4, 3), 1);
    EXPECT_NE(v.clusters.UseItems(), nullptr);
    EXPECT_NE(v.items.UseItems(), nullptr);
    v.Destroy();
    EXPECT_EQ(platform::HeapLiveBlocks(), live);

    // Both tries of the cluster list (its block, then the 1-byte block) fail.
    platform::HeapInjectFailures(1, 2);
    // One allocation is let through and the next two fail. The item block therefore already exists
    // when the cluster list gives up, and it has to be released: its handle is 0 and the number of
    // live blocks is back at the start value.
    EXPECT_EQ(v.AllocWithSizes(4, 4, 3), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(v.items.data, 0u);
    EXPECT_EQ(platform::HeapLiveBlocks(), live);
    orvex::SetMessageBoxHook(nullptr);
}

using VlistLife2 = VlistTest;

TEST_F(VlistLife2, DestroyAndClearEmptyBothLists) {
    Fill(v, {{1, 2}, {3}});
    v.Clear();
    EXPECT_EQ(v.clusters.count, 0);
    EXPECT_EQ(v.items.count, 0);
    Fill(v, {{4}});
    v.Destroy();
    EXPECT_EQ(v.clusters.data, 0u);
    EXPECT_EQ(v.items.data, 0u);
    // Destroy drops the blocks but keeps the item size, so the list can be filled again without
    // another Create. The table-driven tests below depend on that.
    EXPECT_EQ(v.items.itemSize, kSize);
}

// ---------------------------------------------------------------------------------------
// Adding clusters

using VlistClusters = VlistTest;

TEST_F(VlistClusters, NewClusterStartsWhereTheItemsEnd) {
    Fill(v, {{1, 2, 3}, {4, 5}});
    int32_t more[] = {6, 7};
    ASSERT_EQ(v.AddCluster(more, 2), 1);
    // Three and two items come before it, so the new descriptor starts at 5 and counts 2.
    EXPECT_EQ(Descriptors(v)[2], (INDEX{5, 2}));
    // Null data with a positive count is a request for zeroed items, not an error. A negative
    // count is refused and leaves the list unchanged.
    ASSERT_EQ(v.AddCluster(nullptr, 2), 1); // zero items
    EXPECT_EQ(Contents(v), (Clusters{{1, 2, 3}, {4, 5}, {6, 7}, {0, 0}}));
    EXPECT_EQ(v.AddCluster(more, -1), 0);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistClusters, NewClusterGivesRoomOrTheValueOneForNoItem) {
    auto* p = static_cast<int32_t*>(v.NewCluster(3));
    ASSERT_NE(p, nullptr);
    // The room is filled before the next call, because adding to the list may move the item block
    // and leave this pointer stale.
    p[0] = 7, p[1] = 8, p[2] = 9;
    // The value 1 is only a mark of success: it tells an empty new cluster from a failure, which
    // gives null. It must not be dereferenced.
    EXPECT_EQ(v.NewCluster(0), reinterpret_cast<void*>(uintptr_t(1)));
    EXPECT_EQ(Contents(v), (Clusters{{7, 8, 9}, {}}));
    EXPECT_EQ(v.NewCluster(-1), nullptr);
}

TEST_F(VlistClusters, InsertClusterShiftsLaterClustersAndAppendsAtTheEnd) {
    Fill(v, {{1}, {2, 3}});
    int32_t a[] = {8, 9};
    // The arguments are data, count and rank. The two new items go in at index 1, so the cluster
    // {2, 3} moves from first index 1 to 3.
    ASSERT_EQ(v.InsertCluster(a, 2, 1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {8, 9}, {2, 3}}));
    EXPECT_EQ(Descriptors(v)[2], (INDEX{3, 2}));

    // At rank = cluster count it is AddCluster.
    int32_t b[] = {5};
    ASSERT_EQ(v.InsertCluster(b, 1, 3), 1);
    EXPECT_EQ(Descriptors(v)[3], (INDEX{5, 1}));
    // An empty cluster adds a descriptor but no item, so the first indexes of the later clusters
    // stay as they are.
    ASSERT_EQ(v.InsertCluster(nullptr, 0, 0), 1);
    EXPECT_EQ(Contents(v), (Clusters{{}, {1}, {8, 9}, {2, 3}, {5}}));

    // There are five clusters now. Rank 5 would append, rank 6 would leave a hole and is refused.
    EXPECT_EQ(v.InsertCluster(b, 1, 6), 0);
    EXPECT_EQ(v.InsertCluster(b, 1, -1), 0);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistClusters, PutClusterResizesAndOverwrites) {
    Fill(v, {{1, 2}, {3, 4, 5}, {6}});
    int32_t a[] = {7, 8, 9, 10};
    // The cluster grows from 3 to 4 items, so the cluster behind it must start one item later.
    // With null data, as in the next calls, the items that remain are kept and only the difference
    // is removed or zeroed.
    ASSERT_EQ(v.PutCluster(a, 4, 1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1, 2}, {7, 8, 9, 10}, {6}}));
    ASSERT_EQ(v.PutCluster(nullptr, 1, 1), 1); // tail removed, the head kept
    EXPECT_EQ(Contents(v), (Clusters{{1, 2}, {7}, {6}}));
    ASSERT_EQ(v.PutCluster(nullptr, 3, 0), 1); // zero items at its end
    EXPECT_EQ(Contents(v), (Clusters{{1, 2, 0}, {7}, {6}}));
    ASSERT_EQ(v.PutCluster(a, 2, 3), 1); // rank = count appends
    EXPECT_EQ(Contents(v), (Clusters{{1, 2, 0}, {7}, {6}, {7, 8}}));
    // With four clusters, rank 4 is the last one accepted.
    EXPECT_EQ(v.PutCluster(a, 2, 5), 0);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistClusters, SetClusterNbResizesWithZerosAndGivesTheFirstItem) {
    Fill(v, {{1, 2}, {3}});
    // The result is the address of the cluster's first item after resizing, so the caller can
    // write to it directly. Rank 2 below equals the cluster count and appends a new zeroed
    // cluster.
    auto* p = static_cast<int32_t*>(v.SetClusterNb(0, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, v.UseItemInCluster(0, 0));
    EXPECT_EQ(Contents(v), (Clusters{{1, 2, 0, 0}, {3}}));
    p = static_cast<int32_t*>(v.SetClusterNb(2, 2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, v.UseItemInCluster(2, 0));
    // Resizing to no items is a success, so the result is not null even though there is no item to
    // point at.
    EXPECT_NE(v.SetClusterNb(1, 0), nullptr);
    EXPECT_EQ(Contents(v), (Clusters{{1, 2, 0, 0}, {}, {0, 0}}));
    EXPECT_EQ(v.SetClusterNb(4, 1), nullptr);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistClusters, ReplaceClustersTakesCountsFromTheDescriptors) {
    Fill(v, {{1}, {2, 3}, {4}, {5, 6}});
    INDEX d[] = {{99, 3}, {-7, 0}, {0, 1}}; // only the counts are read
    int32_t a[] = {10, 11, 12, 13};
    // Clusters 1 and 2 with their three items give way to three clusters. The counts 3 + 0 + 1 say
    // that four items are read from a, which must hold at least that many.
    ASSERT_EQ(v.ReplaceClusters(1, 2, d, 3, a), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {10, 11, 12}, {}, {13}, {5, 6}}));
    EXPECT_TRUE(Consistent(v));

    // Fewer clusters and items than replaced.
    INDEX one[] = {{0, 1}};
    int32_t b[] = {20};
    // The four replaced clusters hold 1 + 3 + 0 + 1 = 5 items and one comes in, so {5, 6} has to
    // move down to first index 1.
    ASSERT_EQ(v.ReplaceClusters(0, 4, one, 1, b), 1);
    EXPECT_EQ(Contents(v), (Clusters{{20}, {5, 6}}));

    // At the end it appends; out of range it fails.
    ASSERT_EQ(v.ReplaceClusters(2, 0, one, 1, b), 1);
    EXPECT_EQ(Contents(v), (Clusters{{20}, {5, 6}, {20}}));
    // Three clusters are left, and a range of two from rank 2 would end at 4. It is refused whole,
    // not cut at the end as ClearClusters and RemoveClusters do.
    EXPECT_EQ(v.ReplaceClusters(2, 2, one, 1, b), 0);
    EXPECT_EQ(v.ReplaceClusters(-1, 1, one, 1, b), 0);
    EXPECT_TRUE(Consistent(v));
}

// ---------------------------------------------------------------------------------------
// Clearing, removing, duplicating, moving

TEST_F(VlistClusters, ClearClustersKeepsEmptyClusters) {
    Fill(v, {{1}, {2, 3}, {4}, {5, 6}});
    ASSERT_EQ(v.ClearCluster(1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {}, {4}, {5, 6}}));
    ASSERT_EQ(v.ClearClusters(2, 10), 1); // n cut at the end
    EXPECT_EQ(Contents(v), (Clusters{{1}, {}, {}, {}}));
    // An empty cluster still needs a valid first index. Only one item remains in the list, so the
    // cleared clusters behind it all start at 1.
    EXPECT_EQ(Descriptors(v)[3], (INDEX{1, 0}));
    // The number of clusters is cut at the end, but the first rank must exist: 4 equals the count
    // and fails.
    EXPECT_EQ(v.ClearClusters(4, 1), 0);
    EXPECT_EQ(v.ClearCluster(-1), 0);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistClusters, RemoveClustersTakeTheirItems) {
    Fill(v, {{1}, {2, 3}, {4}, {5, 6}, {7}});
    ASSERT_EQ(v.RemoveCluster(1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {4}, {5, 6}, {7}}));
    ASSERT_EQ(v.RemoveClusters(2, 9), 1); // n cut at the end
    EXPECT_EQ(Contents(v), (Clusters{{1}, {4}}));
    ASSERT_EQ(v.RemoveLastCluster(), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}}));
    // One cluster is left, so rank 1 is already outside.
    EXPECT_EQ(v.RemoveCluster(1), 0);
    ASSERT_EQ(v.RemoveLastCluster(), 1);
    EXPECT_EQ(v.RemoveLastCluster(), 0);
    EXPECT_EQ(v.items.count, 0);
}

TEST_F(VlistClusters, RemoveClusterRangesSkipsInvalidRangesAndRenumbers) {
    Fill(v, {{1}, {2, 3}, {}, {4}, {5, 6}, {7}, {8}});
    // The ranks refer to the list as it was before the call, not to numbers shifted by earlier
    // ranges. They need not ascend: 9 stands before 6. Ranks 0, 2, 3, 5 and 6 go, and the old
    // clusters 1 and 4 remain.
    int32_t ranks[] = {0, 2, 4, 5, 9, 6};
    int32_t counts[] = {1, 2, 0, 1, 1, 1};
    // Taken: {0,1}, {2,2}, {5,1}, {6,1}; {4,0} has no cluster and {9,1} lies outside.
    ASSERT_EQ(v.RemoveClusterRanges(ranks, counts, 6), 1);
    EXPECT_EQ(Contents(v), (Clusters{{2, 3}, {5, 6}}));
    EXPECT_TRUE(Consistent(v));
    // No ranges at all is a success, not an error.
    EXPECT_EQ(v.RemoveClusterRanges(ranks, counts, 0), 1);
}

TEST_F(VlistClusters, RemoveClusterRangesFailsWithoutItsTemporaryArrays) {
    Fill(v, {{1}, {2}});
    int32_t ranks[] = {0};
    int32_t counts[] = {1};
    // Only the first allocation fails. The call must stop before it touches the list, report once
    // and leave both clusters in place.
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(v.RemoveClusterRanges(ranks, counts, 1), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {2}}));
}

TEST_F(VlistClusters, DuplicateClustersPointIntoTheCopiedItems) {
    Fill(v, {{1}, {2, 3}, {}, {4}});
    // The copies go to the end, with their own copies of the items. The list has four items, so
    // the first indexes 1, 3, 3 of the originals become 4, 6, 6.
    ASSERT_EQ(v.DuplicateClusters(1, 3), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {2, 3}, {}, {4}, {2, 3}, {}, {4}}));
    EXPECT_TRUE(Consistent(v));
    // Seven clusters exist and 6 + 2 = 8 reaches past them. The count is not cut here.
    EXPECT_EQ(v.DuplicateClusters(6, 2), 0);
    EXPECT_EQ(v.DuplicateClusters(0, 0), 1);
}

// Both ranks count in the list before the move. The cluster lands in front of the one at "before",
// and a value equal to the cluster count means the end.
struct MoveCase {
    int from, before;
    int result;
    Clusters after;
};

TEST_F(VlistClusters, MoveClusterCarriesItsItems) {
    const Clusters start = {{1}, {2, 3}, {}, {4, 5, 6}};
    // In the third row cluster 1 goes before rank 3 and ends at rank 2, because its old place
    // closes up. Moving a cluster before itself or before its direct successor changes nothing and
    // still succeeds. With four clusters, 4 is outside for "from" and 5 for "before".
    const MoveCase cases[] = {
        {0, 4, 1, {{2, 3}, {}, {4, 5, 6}, {1}}},
        {3, 0, 1, {{4, 5, 6}, {1}, {2, 3}, {}}},
        {1, 3, 1, {{1}, {}, {2, 3}, {4, 5, 6}}},
        {2, 1, 1, {{1}, {}, {2, 3}, {4, 5, 6}}},
        {1, 1, 1, start},
        {1, 2, 1, start},
        {4, 0, 0, start},
        {0, 5, 0, start},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " before " << c.before);
        v.Destroy();
        Fill(v, start);
        EXPECT_EQ(v.MoveCluster(c.from, c.before), c.result);
        EXPECT_EQ(Contents(v), c.after);
        EXPECT_TRUE(Consistent(v));
    }
}

TEST_F(VlistClusters, ReorderClustersFollowsTheRanks) {
    Fill(v, {{1}, {2, 3}, {}, {4, 5, 6}});
    int16_t itemStep = v.items.growStep;
    // The value at position k is the old rank of the cluster that goes there, so the new cluster 0
    // is the old cluster 3.
    int32_t order[] = {3, 0, 2, 1};
    ASSERT_EQ(v.ReorderClusters(order), 1);
    EXPECT_EQ(Contents(v), (Clusters{{4, 5, 6}, {1}, {}, {2, 3}}));
    // The reorder must not leave the item list with another growth step, or later additions would
    // allocate differently.
    EXPECT_EQ(v.items.growStep, itemStep);
    EXPECT_TRUE(Consistent(v));

    int32_t bad[] = {0, 1, 2, 4};
    // Rank 4 does not exist among four clusters. The whole order is refused and the previous
    // arrangement stays, including the positions that were valid.
    EXPECT_EQ(v.ReorderClusters(bad), 0);
    EXPECT_EQ(Contents(v), (Clusters{{4, 5, 6}, {1}, {}, {2, 3}}));

    VLIST empty;
    empty.Create(4, 4, 1);
    EXPECT_EQ(empty.ReorderClusters(nullptr), 1);
}

TEST_F(VlistClusters, ReverseAndSortOneCluster) {
    Fill(v, {{9}, {3, 1, 2}, {0}});
    ASSERT_EQ(v.ReverseCluster(1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{9}, {2, 1, 3}, {0}}));
    LSTKEY key = {0, 0, 3, 0};
    // Only the items of cluster 1 are sorted. The neighbours 9 and 0 would change places in a sort
    // over the whole item list.
    ASSERT_EQ(v.SortCluster(&key, 1, 1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{9}, {1, 2, 3}, {0}}));
    // Order 1 sorts descending, the 0 used before ascending.
    key.order = 1;
    ASSERT_EQ(v.SortCluster(&key, 1, 1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{9}, {3, 2, 1}, {0}}));
    EXPECT_EQ(v.ReverseCluster(3), 0);
    EXPECT_EQ(v.SortCluster(&key, 1, -1), 0);
}

// ---------------------------------------------------------------------------------------
// Reading clusters

using VlistReading = VlistTest;

TEST_F(VlistReading, GetClusterEmptiesTheTargetAndTakesTheItemSize) {
    Fill(v, {{1}, {2, 3}, {}});
    LIST target;
    // The target starts with 2-byte items and one item in it, so the call has to empty it and
    // change its item size before it can take the 4-byte items.
    target.Create(5, 2);
    target.AddItem(nullptr);
    ASSERT_EQ(v.GetCluster(&target, 1, 0), 1);
    EXPECT_EQ(target.itemSize, kSize);
    ASSERT_EQ(target.count, 2);
    EXPECT_EQ(*static_cast<int32_t*>(target.UseItem(1)), 3);
    ASSERT_EQ(v.GetCluster(&target, 2, 0), 1);
    // An empty cluster is a valid source: the call succeeds and the target ends up empty.
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(v.GetCluster(&target, 3, 0), 0);
    target.Destroy();
}

TEST_F(VlistReading, GetClustersRebasesFirstIndexes) {
    Fill(v, {{1}, {2, 3}, {}, {4}});
    VLIST target;
    target.Create(2, kSize, 2);
    Fill(target, {{7, 7}});
    ASSERT_EQ(v.GetClusters(&target, 1, 3, 0), 1);
    EXPECT_EQ(Contents(target), (Clusters{{2, 3}, {}, {4}}));
    // In the source this cluster starts at index 1. That base is subtracted from the copied
    // descriptors, so they index the target's own items from 0.
    EXPECT_EQ(Descriptors(target)[0], (INDEX{0, 2}));
    EXPECT_TRUE(Consistent(target));
    ASSERT_EQ(v.GetClusters(&target, 1, 0, 0), 1);
    EXPECT_EQ(target.clusters.count, 0);
    EXPECT_EQ(v.GetClusters(&target, 2, 3, 0), 0);
    EXPECT_EQ(target.clusters.count, 0);
    target.Destroy();
}

TEST_F(VlistReading, CountsFirstsAndAddresses) {
    Fill(v, {{1}, {2, 3}, {}, {4}});
    EXPECT_EQ(v.GetClusterNb(1, 0), 2);
    EXPECT_EQ(v.GetClusterPtr(3, 0), 3);
    // 2 + 0 + 1 items: the empty cluster in the middle counts as nothing.
    EXPECT_EQ(v.GetItemNbInClusters(1, 3), 3);
    EXPECT_EQ(v.GetItemNbInClusters(1, 0), 0);

    int32_t n = -1;
    auto* p = static_cast<int32_t*>(v.UseCluster(1, &n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p[1], 3);
    INDEX d;
    // This overload hands out the whole descriptor instead of only the count.
    EXPECT_EQ(v.UseCluster(&d, 3), v.UseItemInCluster(3, 0));
    EXPECT_EQ(d, (INDEX{3, 1}));
    p = static_cast<int32_t*>(v.UseClusters(1, 3, &n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 3);
    // Items of consecutive clusters lie next to each other, so one pointer covers the three
    // clusters and the empty one leaves no gap.
    EXPECT_EQ(p[2], 4);

    LIST addresses;
    addresses.Create(4, int(sizeof(void*)));
    // The target gets one pointer per cluster, in rank order, and null for an empty cluster. Its
    // items must therefore be the size of a pointer.
    ASSERT_EQ(v.UseAllClusters(&addresses), 1);
    ASSERT_EQ(addresses.count, 4);
    auto** a = static_cast<void**>(addresses.UseItems());
    EXPECT_EQ(a[1], v.UseItemInCluster(1, 0));
    EXPECT_EQ(a[2], nullptr);
    addresses.Destroy();
}

// Look-ups in memory check the rank instead of reading outside the descriptors.
TEST_F(VlistReading, RanksOutsideTheListGiveTheEmptyAnswers) {
    Fill(v, {{1}, {2, 3}});
    for (int rank : {-5, -1, 2, 1000}) {
        SCOPED_TRACE(rank);
        // The outputs start at 9 so that the test can see them being set to 0 when the look-up
        // fails.
        int32_t n = 9;
        INDEX d = {9, 9};
        EXPECT_EQ(v.GetClusterNb(rank, 0), 0);
        EXPECT_EQ(v.GetClusterPtr(rank, 0), -1);
        EXPECT_EQ(v.UseCluster(rank, &n), nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(v.UseCluster(&d, rank), nullptr);
        EXPECT_EQ(d.count, 0);
        EXPECT_EQ(v.UseItemInCluster(rank, 0), nullptr);
        EXPECT_EQ(v.FindItemInCluster(&n, rank, 0, 4), -1);
        int32_t out;
        EXPECT_EQ(v.GetItemInCluster(&out, rank, 0, 0), 0);
        EXPECT_EQ(v.ClusterAndItemToItem(rank, 0, 0), rank == -1 ? 0 : -1); // -1: absolute
    }
    int32_t n = 9;
    // The start rank 1 is valid, but the range would end at 3 with only two clusters.
    EXPECT_EQ(v.UseClusters(1, 2, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(VlistReading, FindClusterComparesWholeClusters) {
    VLIST t;
    t.Create(4, 1, 8);
    // The clusters are stored with their NUL: three bytes, three, one for the empty part between
    // the two separators, and four.
    ASSERT_EQ(t.AddTokenClusters("Ab|cd||Été", '|'), 1);
    EXPECT_EQ(t.FindCluster("cd", 3, 0), 1);
    EXPECT_EQ(t.FindCluster("CD", 3, 0), -1);
    EXPECT_EQ(t.FindCluster("CD", 3, 1), 1);
    EXPECT_EQ(t.FindCluster("éTÉ", 4, 1), 3); // Windows-1252 letters without case
    EXPECT_EQ(t.FindCluster("Ab", 2, 0), -1); // the NUL is part of the cluster
    // The empty token is a cluster of one byte, the NUL, so a search for no items does not match
    // it. Only the truly empty cluster added below, at rank 4, does.
    EXPECT_EQ(t.FindCluster(nullptr, 0, 0), -1);
    ASSERT_EQ(t.AddCluster(nullptr, 0), 1);
    EXPECT_EQ(t.FindCluster(nullptr, 0, 0), 4);
    t.Destroy();
}

// ---------------------------------------------------------------------------------------
// Items of a cluster

using VlistClusterItems = VlistTest;

TEST_F(VlistClusterItems, AddAndInsertShiftLaterClusters) {
    Fill(v, {{1}, {}, {2}});
    int32_t a = 5, b[] = {6, 7};
    ASSERT_EQ(v.AddItemInCluster(&a, 1), 1);
    ASSERT_EQ(v.AddItemsInCluster(b, 2, 1), 1);
    // The arguments are data, count, rank and position. Insertion at the head of cluster 0 moves
    // the first indexes of both later clusters up by two.
    ASSERT_EQ(v.InsertItemsInCluster(b, 2, 0, 0), 1);
    EXPECT_EQ(Contents(v), (Clusters{{6, 7, 1}, {5, 6, 7}, {2}}));
    EXPECT_EQ(v.InsertItemsInCluster(b, 2, 2, 2), 0); // pos > count
    EXPECT_EQ(v.AddItemInCluster(&a, 3), 0);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistClusterItems, AddItemUnicFindsOrAppends) {
    Fill(v, {{1, 2}, {3}});
    int32_t a = 2, b = 3;
    EXPECT_EQ(v.AddItemUnicInCluster(&a, 0), 1);
    // The search stays inside the given cluster. The value 3 exists in cluster 1 but not in
    // cluster 0, so it is appended there at position 2. The result is a position, which makes -1
    // the sign of failure.
    EXPECT_EQ(v.AddItemUnicInCluster(&b, 0), 2);
    EXPECT_EQ(v.AddItemUnicInCluster(&b, 2), -1);
    EXPECT_EQ(Contents(v), (Clusters{{1, 2, 3}, {3}}));
}

TEST_F(VlistClusterItems, ReplaceItemsChangesTheCount) {
    Fill(v, {{1, 2, 3}, {4}});
    int32_t a[] = {8, 9, 10};
    // From position 1, one item gives way to three, so the cluster grows by two and the next one
    // starts two items later.
    ASSERT_EQ(v.ReplaceItemsInCluster(0, 1, 1, a, 3), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1, 8, 9, 10, 3}, {4}}));
    ASSERT_EQ(v.ReplaceItemsInCluster(0, 0, 4, a, 1), 1);
    EXPECT_EQ(Contents(v), (Clusters{{8, 3}, {4}}));
    // Replacing no items at the position equal to the count works as an append, here of two zeros.
    ASSERT_EQ(v.ReplaceItemsInCluster(1, 1, 0, nullptr, 2), 1);
    EXPECT_EQ(Contents(v), (Clusters{{8, 3}, {4, 0, 0}}));
    // Cluster 0 holds two items and 1 + 2 = 3 would reach into cluster 1.
    EXPECT_EQ(v.ReplaceItemsInCluster(0, 1, 2, a, 1), 0);
    EXPECT_TRUE(Consistent(v));
}

// Both positions are meant before the move, and a target position equal to the count puts the item
// at the end.
struct ItemMoveCase {
    int fromRank, fromPos, toRank, toPos;
    int result;
    Clusters after;
};

TEST_F(VlistClusterItems, MoveItemToClusterAdjustsBothCounts) {
    const Clusters start = {{1, 2}, {}, {3, 4}};
    // In the fifth row the item moves within its own cluster: before position 2, the end, {1, 2}
    // becomes {2, 1}. The last three rows name a source position equal to the count, a target
    // position beyond the count, and an item of an empty cluster. They must leave the list
    // untouched.
    const ItemMoveCase cases[] = {
        {0, 0, 2, 1, 1, {{2}, {}, {3, 1, 4}}},
        {2, 1, 0, 0, 1, {{4, 1, 2}, {}, {3}}},
        {0, 1, 1, 0, 1, {{1}, {2}, {3, 4}}},
        {2, 0, 1, 0, 1, {{1, 2}, {3}, {4}}},
        {0, 0, 0, 2, 1, {{2, 1}, {}, {3, 4}}},
        {0, 2, 1, 0, 0, start},
        {0, 0, 2, 3, 0, start},
        {1, 0, 0, 0, 0, start},
    };
    for (const ItemMoveCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromRank << "," << c.fromPos << " -> " << c.toRank << "," << c.toPos);
        v.Destroy();
        Fill(v, start);
        EXPECT_EQ(v.MoveItemToCluster(c.fromRank, c.fromPos, c.toRank, c.toPos), c.result);
        EXPECT_EQ(Contents(v), c.after);
        EXPECT_TRUE(Consistent(v));
    }
}

TEST_F(VlistClusterItems, RemovingTheOnlyItemOfClusterZero) {
    Fill(v, {{1}, {2, 3}});
    ASSERT_EQ(v.RemoveItemInCluster(0, 0), 1);
    // The emptied cluster stays, and both clusters now start at 0. The second one has moved from 1
    // to 0 with its count unchanged.
    EXPECT_EQ(Descriptors(v), (std::vector<INDEX>{{0, 0}, {0, 2}}));
}

TEST_F(VlistClusterItems, RemoveAtThePositionOfTheCountFails) {
    Fill(v, {{1, 2}, {3, 4}});
    // Position 2 of cluster 0 would be overall index 2, which is the first item of cluster 1.
    // Without a check against the cluster's own count, the neighbour's item would be removed.
    EXPECT_EQ(v.RemoveItemInCluster(0, 2), 0);
    EXPECT_EQ(v.RemoveItemsInCluster(0, 1, 2), 0);
    EXPECT_EQ(Descriptors(v), (std::vector<INDEX>{{0, 2}, {2, 2}}));
    EXPECT_EQ(Items(v), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_EQ(v.RemoveItemsInCluster(1, 0, 2), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1, 2}, {}}));
}

TEST_F(VlistClusterItems, PutGetUseAndFind) {
    struct Pair {
        int16_t a, b;
    };
    VLIST p;
    p.Create(4, int(sizeof(Pair)), 2);
    Pair x[] = {{1, 10}, {2, 20}, {3, 30}};
    ASSERT_EQ(p.AddCluster(x, 1), 1);
    ASSERT_EQ(p.AddCluster(x + 1, 2), 1);

    Pair y = {4, 40};
    ASSERT_EQ(p.PutItemInCluster(&y, 1, 1), 1);
    EXPECT_EQ(p.PutItemInCluster(&y, 1, 2), 0);
    Pair out[2] = {};
    ASSERT_EQ(p.GetItemInCluster(out, 1, 1, 0), 1);
    EXPECT_EQ(out[0].b, 40);
    int16_t field = 0;
    // The two numbers after rank and position are the field's offset and size in bytes. The member
    // b lies at offset 2 and is 2 bytes long.
    ASSERT_EQ(p.GetItemFieldInCluster(&field, 1, 0, 2, 2, 0), 1);
    EXPECT_EQ(field, 20);
    ASSERT_EQ(p.GetItemsInCluster(out, 1, 0, 2, 0), 1);
    EXPECT_EQ(out[1].a, 4);
    EXPECT_EQ(p.GetItemsInCluster(out, 1, 1, 2, 0), 0);
    // The item list does have an item at index 1, but it belongs to cluster 1. Cluster 0 has only
    // position 0.
    EXPECT_EQ(p.GetItemInCluster(out, 0, 1, 0), 0);
    EXPECT_EQ(static_cast<Pair*>(p.UseItemInCluster(1, 1))->a, 4);
    EXPECT_EQ(p.UseItemInCluster(1, 2), nullptr);

    int16_t key = 40;
    // The search compares only the field at offset 2 and returns a position within the cluster,
    // not an overall index.
    EXPECT_EQ(p.FindItemInCluster(&key, 1, 2, 2), 1);
    EXPECT_EQ(p.FindItemInCluster(&key, 0, 2, 2), -1);
    p.Destroy();
}

// ---------------------------------------------------------------------------------------
// Whole-list items

using VlistWholeList = VlistTest;

TEST_F(VlistWholeList, LastItemsGoToTheLastCluster) {
    int32_t a = 5, b[] = {6, 7};
    // An item must be counted by some descriptor, so without a cluster it cannot be added.
    EXPECT_EQ(v.AddLastItem(&a), 0); // needs a cluster
    Fill(v, {{1}, {}});
    ASSERT_EQ(v.AddLastItem(&a), 1);
    ASSERT_EQ(v.AddLastItems(b, 2), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {5, 6, 7}}));
    ASSERT_EQ(v.RemoveLastItem(), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {5, 6}}));
}

TEST_F(VlistWholeList, RemoveLastItemBehindAnEmptyLastCluster) {
    Fill(v, {{1, 2}, {}});
    ASSERT_EQ(v.RemoveLastItem(), 1);
    // The last item belongs to cluster 0, because the last cluster is empty. The count of cluster
    // 0 drops to 1, and the empty cluster's first index drops from 2 to 1 so that it does not
    // point past the items.
    EXPECT_EQ(Descriptors(v), (std::vector<INDEX>{{0, 1}, {1, 0}}));
    ASSERT_EQ(v.RemoveLastItem(), 1);
    EXPECT_EQ(v.RemoveLastItem(), 0);
    EXPECT_TRUE(Consistent(v));
}

TEST_F(VlistWholeList, RemoveItemByOverallIndex) {
    Fill(v, {{1, 2}, {}, {3, 4}});
    ASSERT_EQ(v.RemoveItem(3), 1); // the very last item: only the last count changes
    EXPECT_EQ(Descriptors(v), (std::vector<INDEX>{{0, 2}, {2, 0}, {2, 1}}));
    ASSERT_EQ(v.RemoveItem(1), 1);
    // Overall index 1 is the second item of cluster 0. That cluster loses one from its count, and
    // the two later clusters lose one from their first index.
    EXPECT_EQ(Descriptors(v), (std::vector<INDEX>{{0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(Items(v), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(v.RemoveItem(2), 0);
    EXPECT_EQ(v.RemoveItem(-1), 0);
}

TEST_F(VlistWholeList, AddLastItemAndClusterUndoesBothHalves) {
    VLIST other;
    other.Create(4, kSize, 2);
    Fill(v, {{1}});
    int32_t a = 5, b[] = {6, 7};
    // One call changes two lists: the item goes to the last cluster of v, the new cluster to the
    // other list. Either both changes stay or neither does.
    ASSERT_EQ(v.AddLastItemAndCluster(&a, &other, b, 2), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1, 5}}));
    EXPECT_EQ(Contents(other), (Clusters{{6, 7}}));

    // The other's items cannot grow: the item added here goes again.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(other.AddCluster(b, 2), 1);
    int32_t big[64] = {};
    // No allocation is let through and all that follow fail, which is what -1 asks for.
    platform::HeapInjectFailures(0, -1);
    int result = v.AddLastItemAndCluster(&a, &other, big, 64);
    platform::HeapClearFailures();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Contents(v), (Clusters{{1, 5}}));
    // One cluster from the first call and 20 from the loop. The failed call must not leave a
    // descriptor without its items.
    EXPECT_EQ(other.clusters.count, 21);
    EXPECT_TRUE(Consistent(other));
    other.Destroy();
}

// ---------------------------------------------------------------------------------------
// Index mapping

using VlistMapping = VlistTest;

TEST_F(VlistMapping, ClusterRankOfEachItem) {
    Fill(v, {{}, {1, 2}, {}, {}, {3}, {4, 5, 6}});
    // Empty clusters share their first index with the cluster behind them but hold no item, so
    // item 0 belongs to cluster 1 and item 2 to cluster 4.
    const int expected[] = {1, 1, 4, 5, 5, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v.GetClusterRank(i, 0), expected[i]) << i;
    // The second pass runs backwards, so the rank remembered from the previous call is at or
    // behind the wanted cluster. The answers must not depend on the direction.
    for (int i = 5; i >= 0; --i)
        EXPECT_EQ(v.GetClusterRank(i, 0), expected[i]) << i;
    EXPECT_EQ(v.GetClusterRank(6, 0), -1);
    EXPECT_EQ(v.GetClusterRank(-1, 0), -1);
}

TEST_F(VlistMapping, TheRememberedRankIsOnlyAGuess) {
    Fill(v, {{1}, {2}, {3}, {4}});
    // The rank is kept outside the list objects and shared by them. A remembered value must
    // therefore be checked against the list in hand before it is used.
    EXPECT_EQ(VLIST_RememberedClusterRank(), -1);
    EXPECT_EQ(v.GetClusterRank(3, 0), 3);
    EXPECT_EQ(VLIST_RememberedClusterRank(), 3);

    // Another list with fewer clusters ignores it; one whose cluster 3 does not hold the
    // index searches again.
    VLIST w;
    w.Create(4, kSize, 1);
    Fill(w, {{1, 2, 3}, {4}});
    // The remembered rank 3 does not exist in w, which has two clusters. The search finds cluster
    // 0 and remembers that instead.
    EXPECT_EQ(w.GetClusterRank(1, 0), 0);
    EXPECT_EQ(VLIST_RememberedClusterRank(), 0);
    EXPECT_EQ(v.GetClusterRank(0, 0), 0);
    // The remembered cluster 0 holds only item 0, so index 2 makes the call search again.
    EXPECT_EQ(v.GetClusterRank(2, 0), 2);
    EXPECT_EQ(VLIST_RememberedClusterRank(), 2);
    VLIST_ResetRememberedClusterRank();
    EXPECT_EQ(VLIST_RememberedClusterRank(), -1);
    w.Destroy();
}

TEST_F(VlistMapping, InconsistentDescriptorsEndOnTheLastCluster) {
    Fill(v, {{1, 2}, {3, 4}});
    SetDescriptor(v, 0, {3, 1});
    SetDescriptor(v, 1, {3, 1});
    // Item 0 exists, but neither descriptor covers it. The search then answers with the last rank,
    // 1, so a result other than -1 does not prove that the cluster holds the item.
    EXPECT_EQ(v.GetClusterRank(0, 0), 1);
}

TEST_F(VlistMapping, ItemAndClusterConversions) {
    Fill(v, {{1, 2}, {}, {3, 4}});
    int32_t rank = 9, pos = 9;
    ASSERT_EQ(v.ItemToClusterAndItem(3, &rank, &pos, 0), 1);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(pos, 1);
    ASSERT_EQ(v.ItemToClusterAndItem(1, &rank, nullptr, 0), 1);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(v.ItemToClusterAndItem(4, &rank, &pos, 0), 0);
    // On failure the rank is overwritten with -1 and does not keep the value of the previous call.
    EXPECT_EQ(rank, -1);

    // Rank -1 says that the position is already an overall index. It comes back unchanged and is
    // not compared with the four items of this list.
    EXPECT_EQ(v.ClusterAndItemToItem(-1, 7, 0), 7);
    EXPECT_EQ(v.ClusterAndItemToItem(2, 1, 0), 3);
    EXPECT_EQ(v.ClusterAndItemToItem(2, 2, 0), -1);
    // Cluster 1 is empty, so even position 0 names no item.
    EXPECT_EQ(v.ClusterAndItemToItem(1, 0, 0), -1);
    EXPECT_EQ(v.ClusterAndItemToItem(0, -1, 0), -1);
}

// ---------------------------------------------------------------------------------------
// Checks and repairs after loading

struct CheckCase {
    const char* what;
    std::vector<INDEX> before;
    int items;
    int result;
    std::vector<INDEX> after;
};

TEST_F(VlistTest, CheckClustersMendsTheUpperBitsAndJudges) {
    // Upper halves are mended by keeping the low 16 bits: 0x10002 becomes 2. In the sixth row
    // cluster 1 should end where cluster 2 starts, so its first index becomes 2 - 1 = 1, which
    // also meets the end of cluster 0. The result is 0 if the clusters still do not cover the
    // items without gaps. Even then a change may remain, as in the row where 0x7FFF0009 becomes 9.
    const CheckCase cases[] = {
        {"sound", {{0, 2}, {2, 1}}, 3, 1, {{0, 2}, {2, 1}}},
        {"first with a spoiled upper half", {{0, 2}, {0x10002, 1}}, 3, 1, {{0, 2}, {2, 1}}},
        {"cluster 0 with a spoiled upper half", {{0x30000, 2}, {2, 1}}, 3, 1, {{0, 2}, {2, 1}}},
        {"count with a spoiled upper half", {{0, 0x50002}, {2, 1}}, 3, 1, {{0, 2}, {2, 1}}},
        {"negative count", {{0, int32_t(0xFFFF0002)}, {2, 1}}, 3, 1, {{0, 2}, {2, 1}}},
        {"first mended from the next cluster",
         {{0, 1}, {2, 1}, {2, 1}},
         3,
         1,
         {{0, 1}, {1, 1}, {2, 1}}},
        {"cluster 0 not at 0", {{1, 1}, {2, 1}}, 3, 0, {{1, 1}, {2, 1}}},
        {"last cluster short", {{0, 2}, {2, 0}}, 3, 0, {{0, 2}, {2, 0}}},
        {"gap", {{0, 1}, {2, 0}, {2, 1}}, 3, 0, {{0, 1}, {2, 0}, {2, 1}}},
        {"count beyond the items", {{0, 0x7FFF0009}, {2, 1}}, 3, 0, {{0, 9}, {2, 1}}},
        {"no cluster", {}, 0, 1, {}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        v.Destroy();
        // Items and descriptors are put into the two lists directly. The methods of VLIST would
        // keep them in agreement, and the damaged states could not be built.
        v.items.SetNb(c.items, nullptr);
        for (const INDEX& d : c.before)
            v.clusters.AddItem(&d);
        EXPECT_EQ(v.CheckClusters(), c.result);
        EXPECT_EQ(Descriptors(v), c.after);
    }
}

TEST_F(VlistTest, RepairClustersForcesConsistency) {
    v.items.SetNb(5, nullptr);
    for (INDEX d : {INDEX{3, 2}, INDEX{-4, 9}, INDEX{0, 1}, INDEX{7, 0}})
        v.clusters.AddItem(&d);
    ASSERT_EQ(v.RepairClusters(), 1);
    // The first indexes become the running sum of the counts. The 2 fits; the 9 exceeds the three
    // items left and becomes 0; the 1 fits; the last cluster takes the remaining 5 - 3 = 2 items.
    EXPECT_EQ(Descriptors(v), (std::vector<INDEX>{{0, 2}, {2, 0}, {2, 1}, {3, 2}}));
    EXPECT_TRUE(Consistent(v));
}

// Damaged descriptors in memory reach no item outside the list.
TEST_F(VlistTest, DamagedDescriptorsAreNotFollowed) {
    Fill(v, {{1, 2}, {3}});
    // The list has three items, so a cluster of 1000 from index 2 reaches far outside. The calls
    // below must treat it as unreadable and not trust its count.
    SetDescriptor(v, 1, {2, 1000});
    int32_t n = 0, out[4];
    EXPECT_EQ(v.UseCluster(1, &n), nullptr);
    EXPECT_EQ(v.UseItemInCluster(1, 500), nullptr);
    EXPECT_EQ(v.GetItemsInCluster(out, 1, 0, 3, 0), 0);
    EXPECT_EQ(v.GetClusterNb(1, 0), 0);
    // The buffer holds four items. The damaged descriptor has the matching count of 1000, so it
    // must be rejected before the comparison starts.
    EXPECT_EQ(v.FindCluster(out, 1000, 0), -1);
    EXPECT_EQ(v.ReverseCluster(1), 0);
    EXPECT_EQ(v.RemoveCluster(1), 0);
    EXPECT_EQ(v.ClusterAndItemToItem(1, 999, 0), -1);
    EXPECT_EQ(v.items.count, 3);
}

// ---------------------------------------------------------------------------------------
// Copy and Concat

using VlistCopy = VlistTest;

TEST_F(VlistCopy, ConcatOffsetsTheOtherDescriptors) {
    Fill(v, {{1}, {2, 3}});
    VLIST w;
    w.Create(4, kSize, 2);
    Fill(w, {{}, {4, 5}, {6}});
    // The first list has three items, so the first indexes 0, 0, 2 of the other one become 3, 3,
    // 5.
    ASSERT_EQ(v.Concat(&w, 0), 1);
    EXPECT_EQ(Contents(v), (Clusters{{1}, {2, 3}, {}, {4, 5}, {6}}));
    EXPECT_TRUE(Consistent(v));
    // Source and target are the same list, so the amount to copy must be what it held before the
    // call: five clusters become ten.
    ASSERT_EQ(v.Concat(&v, 0), 1); // with itself
    EXPECT_EQ(v.clusters.count, 10);
    EXPECT_TRUE(Consistent(v));

    VLIST bytes;
    bytes.Create(4, 1, 2);
    EXPECT_EQ(v.Concat(&bytes, 0), 1); // an empty list adds nothing
    ASSERT_EQ(bytes.AddTokenClusters("x", ','), 1);
    EXPECT_EQ(v.Concat(&bytes, 0), 0); // another item size
    EXPECT_EQ(v.clusters.count, 10);
    bytes.Destroy();
    w.Destroy();
}

TEST_F(VlistCopy, CopyReplacesTheContentAndTakesTheItemSize) {
    Fill(v, {{1}, {2, 3}});
    VLIST w;
    w.Create(4, 1, 2);
    ASSERT_EQ(w.AddTokenClusters("ab,c", ','), 1);
    ASSERT_EQ(v.Copy(&w), 1);
    EXPECT_EQ(v.items.itemSize, 1);
    ASSERT_EQ(v.clusters.count, 2);
    EXPECT_STREQ(static_cast<char*>(v.UseItemInCluster(1, 0)), "c");
    // Copying a list onto itself must be recognised, because emptying the target first would lose
    // the source as well.
    EXPECT_EQ(v.Copy(&v), 1);
    EXPECT_EQ(v.clusters.count, 2);
    w.Destroy();
}

TEST_F(VlistCopy, ConcatRemovesTheDescriptorsWhenItemsCannotBeAdded) {
    Fill(v, {{1}});
    VLIST w;
    w.Create(4, kSize, 2);
    std::vector<int32_t> many(200, 7);
    ASSERT_EQ(w.AddCluster(many.data(), 200), 1);
    // The descriptors fit in the room already there; the items need a new block.
    ASSERT_EQ(v.clusters.ReserveItems(4), 1);
    platform::HeapInjectFailures(0, -1);
    // The descriptors are added first and succeed, then the items fail. The added descriptor has
    // to go again, or it would count 200 items that do not exist.
    EXPECT_EQ(v.Concat(&w, 0), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(Contents(v), (Clusters{{1}}));
    EXPECT_GE(g_boxes, 1);
    w.Destroy();
}

// ---------------------------------------------------------------------------------------
// Split text

using VlistTokens = VlistTest;

TEST_F(VlistTokens, AFailedSplitKeepsTheClustersAlreadyAdded) {
    VLIST t;
    t.Create(2, 1, 2);
    std::string text = "ab," + std::string(300, 'x');
    // Two allocations succeed, enough for the first blocks of both lists and the three bytes of
    // "ab". The 300 characters of the second part need a larger block, which fails. A return of 0
    // therefore does not mean that nothing was added.
    platform::HeapInjectFailures(2, -1);
    EXPECT_EQ(t.AddTokenClusters(text.c_str(), ','), 0);
    platform::HeapClearFailures();
    ASSERT_EQ(t.clusters.count, 1);
    EXPECT_STREQ(static_cast<char*>(t.UseItemInCluster(0, 0)), "ab");
    EXPECT_TRUE(Consistent(t));
    t.Destroy();
}

TEST_F(VlistTokens, AddTokenClustersSplitsAtEverySeparator) {
    struct Case {
        const char* text;
        char separator;
        std::vector<std::string> parts;
    } cases[] = {
        {"abc", ';', {"abc"}},
        {"a;;b;", ';', {"a", "", "b", ""}},
        {"", ';', {""}},
        {"a;b", '\0', {"a;b"}},
    };
    // The table shows the edges: a separator at the end adds one more empty part, an empty text
    // gives one cluster, and a NUL separator means no split at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VLIST t;
        t.Create(4, 1, 8);
        ASSERT_EQ(t.AddTokenClusters(c.text, c.separator), 1);
        ASSERT_EQ(t.clusters.count, int(c.parts.size()));
        for (int k = 0; k < t.clusters.count; ++k) {
            // The terminating NUL is stored and counted, so an empty part has one item.
            EXPECT_EQ(t.GetClusterNb(k, 0), int(c.parts[k].size()) + 1);
            EXPECT_EQ(static_cast<char*>(t.UseItemInCluster(k, 0)), c.parts[k]);
        }
        t.Destroy();
    }
    // Text needs items of one byte. The fixture's list has another size, so the call fails before
    // it adds a cluster.
    EXPECT_EQ(v.AddTokenClusters("a,b", ','), 0); // items of 4 bytes
    EXPECT_EQ(v.clusters.count, 0);
}

// ---------------------------------------------------------------------------------------
// Out of memory: every failing step leaves descriptors and items in agreement

struct OomOperation {
    const char* what;
    int (*run)(VLIST&);
};

int RunAdd(VLIST& v) {
    std::vector<int32_t> a(300, 1);
    return v.AddCluster(a.data(), 300);
}
int RunNew(VLIST& v) {
    // The pointer is reduced to 0 or 1 to match the other operations.
    return v.NewCluster(300) != nullptr;
}
int RunInsert(VLIST& v) {
    std::vector<int32_t> a(300, 1);
    return v.InsertCluster(a.data(), 300, 1);
}
int RunPut(VLIST& v) {
    // Null data makes cluster 0 grow from 2 to 300 items, with zeros at its end.
    return v.PutCluster(nullptr, 300, 0);
}
int RunReplace(VLIST& v) {
    // Forty descriptors of ten items each need the 400 items below. Two of the three start
    // clusters go, so the lists grow to 41 descriptors and 410 items.
    std::vector<INDEX> d(40, INDEX{0, 10});
    std::vector<int32_t> a(400, 2);
    return v.ReplaceClusters(0, 2, d.data(), 40, a.data());
}
int RunDuplicate(VLIST& v) {
    return v.DuplicateClusters(0, v.clusters.count);
}
int RunMove(VLIST& v) {
    // The list does not get larger by a move, so what can fail here is the memory the move itself
    // works with.
    return v.MoveCluster(0, v.clusters.count);
}
int RunInsertItems(VLIST& v) {
    std::vector<int32_t> a(300, 1);
    // The items go between the two of cluster 0, so the later clusters have to shift as well, and
    // a failure must leave them where they were.
    return v.InsertItemsInCluster(a.data(), 300, 0, 1);
}
int RunReplaceItems(VLIST& v) {
    std::vector<int32_t> a(300, 1);
    return v.ReplaceItemsInCluster(1, 0, 1, a.data(), 300);
}
int RunAddLast(VLIST& v) {
    std::vector<int32_t> a(300, 1);
    return v.AddLastItems(a.data(), 300);
}
int RunReorder(VLIST& v) {
    // The order is reversed, so a reorder that stopped halfway would show in the contents.
    int32_t order[] = {2, 1, 0};
    return v.ReorderClusters(order);
}

TEST_F(VlistTest, FailedGrowthKeepsDescriptorsAndItemsInAgreement) {
    const OomOperation operations[] = {
        {"AddCluster", RunAdd},
        {"NewCluster", RunNew},
        {"InsertCluster", RunInsert},
        {"PutCluster", RunPut},
        {"ReplaceClusters", RunReplace},
        {"DuplicateClusters", RunDuplicate},
        {"MoveCluster", RunMove},
        {"InsertItemsInCluster", RunInsertItems},
        {"ReplaceItemsInCluster", RunReplaceItems},
        {"AddLastItems", RunAddLast},
        {"ReorderClusters", RunReorder},
    };
    // Room is tight in both lists, so each operation needs new blocks.
    const Clusters start = {{1, 2}, {3}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
    for (const OomOperation& op : operations) {
        SCOPED_TRACE(op.what);
        // Fail the first, then the second ... allocation until the operation succeeds.
        bool succeeded = false;
        int skip = 0;
        for (; skip < 20 && !succeeded; ++skip) {
            v.Destroy();
            Fill(v, start);
            // The first "skip" allocations succeed and all later ones fail. With only one failure,
            // the lists' second try with a smaller block could succeed and hide the case.
            platform::HeapInjectFailures(skip, -1);
            int result = op.run(v);
            platform::HeapClearFailures();
            // Agreement is required after success and failure alike. After a failure the contents
            // must also equal the start, so a half-done change has to be undone.
            EXPECT_TRUE(Consistent(v)) << "skip " << skip;
            if (result) {
                succeeded = true;
            } else {
                EXPECT_EQ(Contents(v), start) << "skip " << skip;
            }
        }
        EXPECT_TRUE(succeeded);
        // The loop adds one to skip even after the successful round. An operation that succeeds at
        // once ends with 1, so a value above 1 proves that at least one failure was met.
        EXPECT_GT(skip, 1) << "no allocation was made to fail";
    }
}

} // namespace
