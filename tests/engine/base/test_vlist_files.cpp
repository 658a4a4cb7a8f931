// VLIST and files: blocks with and without headers, lists used in their open file through
// the offsets of their headers, and folder listings.
#include "test_vlist_util.h"

#include "platform/kernel/files.h"

#include <filesystem>
#include <string>

using namespace vlist_test;

namespace {

namespace fs = std::filesystem;
using VlistFiles = VlistFileTest;

// Writes the VLIST with its headers and opens the file for reading.
HFILE WriteAndOpen(const VLIST& v, const std::string& name) {
    HFILE f = _lcreat(name.c_str(), 0);
    EXPECT_GT(f, 0);
    EXPECT_EQ(v.WriteWithHeader(f), 1);
    _lclose(f);
    return _lopen(name.c_str(), OF_READ);
}

// The headers of a VLIST written by WriteWithHeader, their data fields pointing at the
// descriptors and the items in the file, as a lazy list's owner stores them.
VLIST LazyHeaders(HFILE f) {
    VLIST lazy;
    _llseek(f, 0, 0);
    EXPECT_EQ(_lread(f, &lazy.clusters, 20), 20u);
    lazy.clusters.data = 20;
    uint32_t itemsHeader = 20 + uint32_t(lazy.clusters.count) * 8;
    _llseek(f, LONG(itemsHeader), 0);
    EXPECT_EQ(_lread(f, &lazy.items, 20), 20u);
    lazy.items.data = itemsHeader + 20;
    return lazy;
}

// Rewrites one descriptor of a file written by WriteWithHeader.
void DamageDescriptor(const std::string& name, int rank, INDEX d) {
    HFILE f = _lopen(name.c_str(), OF_READWRITE);
    ASSERT_GT(f, 0);
    _llseek(f, 20 + rank * 8, 0);
    ASSERT_EQ(_lwrite(f, reinterpret_cast<const char*>(&d), 8), 8u);
    _lclose(f);
}

// ---------------------------------------------------------------------------------------
// Whole blocks

TEST_F(VlistFiles, WriteWithHeaderAndReadItBack) {
    Fill(v, {{1, 2}, {}, {3, 4, 5}});
    std::string name = Engine("list.bin");
    HFILE f = WriteAndOpen(v, name);
    ASSERT_GT(f, 0);
    EXPECT_EQ(fs::file_size(folder / "list.bin"), 20u + 3 * 8 + 20 + 5 * 4);

    VLIST back;
    back.Create(2, 1, 1); // the headers read replace the sizes
    ASSERT_EQ(back.ReadWithHeader(f), 1);
    _lclose(f);
    EXPECT_EQ(back.items.itemSize, 4);
    EXPECT_EQ(Contents(back), (Clusters{{1, 2}, {}, {3, 4, 5}}));
    EXPECT_EQ(back.CheckClusters(), 1);
    back.Destroy();
}

TEST_F(VlistFiles, WriteWithHeaderAndClearEmptiesTheList) {
    Fill(v, {{1}, {2}});
    HFILE f = _lcreat(Engine("c.bin").c_str(), 0);
    ASSERT_EQ(v.WriteWithHeaderAndClear(f), 1);
    _lclose(f);
    EXPECT_EQ(v.clusters.count, 0);
    EXPECT_EQ(v.items.count, 0);
}

TEST_F(VlistFiles, ItemBytesOnlyWithHeadersKeptByTheOwner) {
    Fill(v, {{7}, {8, 9}});
    std::string name = Engine("body.bin");
    HFILE f = _lcreat(name.c_str(), 0);
    ASSERT_EQ(v.Write(f), 1);
    _lclose(f);
    EXPECT_EQ(fs::file_size(folder / "body.bin"), 2u * 8 + 3 * 4);

    // The owner restores the headers without blocks, then reads the bodies.
    VLIST back = v;
    back.clusters.data = 0;
    back.items.data = 0;
    f = _lopen(name.c_str(), OF_READ);
    ASSERT_EQ(back.AllocAndRead(f), 1);
    _lclose(f);
    EXPECT_EQ(Contents(back), (Clusters{{7}, {8, 9}}));
    back.Destroy();
}

TEST_F(VlistFiles, ReadingAShortFileFails) {
    Fill(v, {{1, 2, 3}});
    std::string name = Engine("short.bin");
    HFILE f = WriteAndOpen(v, name);
    _lclose(f);
    fs::resize_file(folder / "short.bin", 20 + 8 + 20 + 4);
    f = _lopen(name.c_str(), OF_READ);
    VLIST back;
    back.Create(2, 4, 1);
    EXPECT_EQ(back.ReadWithHeader(f), 0);
    _lclose(f);
    back.Destroy();
}

// ---------------------------------------------------------------------------------------
// Lists left in their file

TEST_F(VlistFiles, ClustersAreReadThroughTheFileHandle) {
    Fill(v, {{1, 2}, {}, {3, 4, 5}});
    HFILE f = WriteAndOpen(v, Engine("lazy.bin"));
    ASSERT_GT(f, 0);
    VLIST lazy = LazyHeaders(f);

    EXPECT_EQ(lazy.GetClusterNb(2, f), 3);
    EXPECT_EQ(lazy.GetClusterPtr(2, f), 2);
    EXPECT_EQ(lazy.GetClusterNb(3, f), 0);
    EXPECT_EQ(lazy.GetClusterPtr(3, f), -1);
    int32_t item = 0, items[3] = {};
    ASSERT_EQ(lazy.GetItemInCluster(&item, 2, 1, f), 1);
    EXPECT_EQ(item, 4);
    EXPECT_EQ(lazy.GetItemInCluster(&item, 1, 0, f), 0);
    ASSERT_EQ(lazy.GetItemsInCluster(items, 2, 0, 3, f), 1);
    EXPECT_EQ(items[2], 5);
    int16_t half = 0;
    ASSERT_EQ(lazy.GetItemFieldInCluster(&half, 0, 1, 0, 2, f), 1);
    EXPECT_EQ(half, 2);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lazy.GetClusterRank(i, f), i < 2 ? 0 : 2) << i;
    int32_t rank = 0, pos = 0;
    ASSERT_EQ(lazy.ItemToClusterAndItem(4, &rank, &pos, f), 1);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(lazy.ClusterAndItemToItem(2, 1, f), 3);

    LIST one;
    one.Create(4, 4);
    ASSERT_EQ(lazy.GetCluster(&one, 2, f), 1);
    ASSERT_EQ(one.count, 3);
    EXPECT_EQ(*static_cast<int32_t*>(one.UseItem(0)), 3);
    one.Destroy();

    VLIST some;
    some.Create(2, 4, 2);
    ASSERT_EQ(lazy.GetClusters(&some, 1, 2, f), 1);
    EXPECT_EQ(Contents(some), (Clusters{{}, {3, 4, 5}}));
    some.Destroy();

    // Concat from the file, onto a list in memory.
    VLIST grown;
    grown.Create(2, 4, 2);
    Fill(grown, {{9}});
    ASSERT_EQ(grown.Concat(&lazy, f), 1);
    EXPECT_EQ(Contents(grown), (Clusters{{9}, {1, 2}, {}, {3, 4, 5}}));
    EXPECT_TRUE(Consistent(grown));
    grown.Destroy();
    _lclose(f);
}

// Every descriptor read from a file is checked against the item list before use.
TEST_F(VlistFiles, DamagedDescriptorsInTheFileAreRefused) {
    Fill(v, {{1, 2}, {3}});
    std::string name = Engine("damaged.bin");
    HFILE f = WriteAndOpen(v, name);
    _lclose(f);
    DamageDescriptor(name, 1, {2, 100000});
    f = _lopen(name.c_str(), OF_READ);
    VLIST lazy = LazyHeaders(f);

    int32_t item = 0;
    EXPECT_EQ(lazy.GetClusterNb(1, f), 0);
    EXPECT_EQ(lazy.GetClusterPtr(1, f), -1);
    EXPECT_EQ(lazy.GetItemInCluster(&item, 1, 50000, f), 0);
    EXPECT_EQ(lazy.ClusterAndItemToItem(1, 50000, f), -1);
    LIST one;
    one.Create(4, 4);
    EXPECT_EQ(lazy.GetCluster(&one, 1, f), 0);
    EXPECT_EQ(one.count, 0);
    one.Destroy();
    VLIST some;
    some.Create(2, 4, 2);
    EXPECT_EQ(lazy.GetClusters(&some, 0, 2, f), 0);
    EXPECT_EQ(some.clusters.count, 0);
    VLIST grown;
    grown.Create(2, 4, 2);
    EXPECT_EQ(grown.Concat(&lazy, f), 0);
    EXPECT_EQ(grown.clusters.count, 0);
    EXPECT_EQ(grown.items.count, 0);
    // The sound cluster is still served.
    ASSERT_EQ(lazy.GetItemInCluster(&item, 0, 1, f), 1);
    EXPECT_EQ(item, 2);
    some.Destroy();
    grown.Destroy();
    _lclose(f);
}

// Counts from a file's headers are believed only as far as the file holds them: no room is
// asked for (here every request would fail with a box) before that is checked.
TEST_F(VlistFiles, ClustersClaimingMoreThanTheFileHoldsAskForNoRoom) {
    Fill(v, {{1, 2}, {3}});
    std::string name = Engine("claims.bin");
    HFILE f = WriteAndOpen(v, name);
    _lclose(f);
    DamageDescriptor(name, 1, {2, 100000000});
    f = _lopen(name.c_str(), OF_READ);
    VLIST lazy = LazyHeaders(f);
    lazy.items.count = lazy.items.capacity = 100000002; // the item header claims them too
    // Targets that already have blocks: a growth that fails shows the out-of-memory box.
    int32_t x = 9;
    LIST one;
    one.Create(4, 4);
    one.AddItem(&x);
    VLIST some;
    some.Create(2, 4, 2);
    some.AddCluster(&x, 1);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(lazy.GetCluster(&one, 1, f), 0);
    EXPECT_EQ(lazy.GetClusters(&some, 0, 2, f), 0);
    EXPECT_EQ(lazy.GetClusters(&some, 1, 1, f), 0);
    VLIST many = lazy;
    many.clusters.count = many.clusters.capacity = 50000000; // descriptors the file lacks
    EXPECT_EQ(many.GetClusters(&some, 0, 50000000, f), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(g_boxes, 0);
    EXPECT_EQ(one.count, 0);
    EXPECT_EQ(some.clusters.count, 0);
    // The sound cluster is still read.
    ASSERT_EQ(lazy.GetCluster(&one, 0, f), 1);
    ASSERT_EQ(one.count, 2);
    EXPECT_EQ(*static_cast<int32_t*>(one.UseItem(1)), 2);
    one.Destroy();
    some.Destroy();
    _lclose(f);
}

TEST_F(VlistFiles, DescriptorsBeyondTheEndOfTheFileGiveTheEmptyAnswers) {
    Fill(v, {{1}, {2}, {3}});
    std::string name = Engine("cut.bin");
    HFILE f = WriteAndOpen(v, name);
    VLIST lazy = LazyHeaders(f);
    _lclose(f);
    fs::resize_file(folder / "cut.bin", 20 + 8); // only cluster 0 is left
    f = _lopen(name.c_str(), OF_READ);
    EXPECT_EQ(lazy.GetClusterNb(0, f), 1);
    EXPECT_EQ(lazy.GetClusterNb(2, f), 0);
    EXPECT_EQ(lazy.GetClusterPtr(2, f), -1);
    EXPECT_EQ(lazy.GetClusterRank(2, f), -1);
    int32_t rank = 5, pos = 5, item = 0;
    EXPECT_EQ(lazy.ItemToClusterAndItem(2, &rank, &pos, f), 0);
    EXPECT_EQ(lazy.GetItemInCluster(&item, 0, 0, f), 0); // the items are gone too
    _lclose(f);
}

} // namespace
