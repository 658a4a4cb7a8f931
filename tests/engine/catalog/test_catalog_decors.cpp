// Decor lists of blocks and of block choices.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_decors.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cattest;

namespace {

// Exercises the two families of decor calls: D2060 to D2064 work on a block's decors, addressed by
// category and rank, and D2070 to D2074 on those of a block choice. The fixture builds one
// category with blocks A and B and one choice, so tests start from empty decor clusters. Edits go
// through the numbered calls, then Positions reads the stored order straight from list 13 or 23.
// Positions serve as labels to follow items through inserts and removals.
class Decors : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        Category("zero");
        Block(0, "A");
        Block(0, "B");
        Choice("OAK", 0);
    }
    std::vector<int> Positions(int list, int cluster) {
        std::vector<int> out;
        const VLIST* v = c()->UseVList(list);
        for (int i = 0; i < v->GetClusterNb(cluster, 0); ++i)
            out.push_back(static_cast<const DECORITEM*>(v->UseItemInCluster(cluster, i))->position);
        return out;
    }
};

TEST_F(Decors, BlockDecorsInsertReplaceReadRemove) {
    DECORITEM d{0, 2, 5, 0};
    ASSERT_EQ(D2060(c(), &d, 0, 1), 1);
    d.position = 2;
    ASSERT_EQ(D2061(c(), &d, 0, 1, 1), 1) << "at the count: appends";
    d.position = 1;
    ASSERT_EQ(D2061(c(), &d, 0, 1, 1), 1);
    EXPECT_EQ(Positions(13, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Positions(13, 0).empty()) << "the other block keeps its own";
    EXPECT_EQ(D2061(c(), &d, 0, 1, 4), 0);
    EXPECT_EQ(D2061(c(), &d, 0, 1, -1), 0);
    d.decor = 9;
    ASSERT_EQ(D2062(c(), &d, 0, 1, 2), 1);
    DECORITEM read{};
    ASSERT_EQ(D2063(c(), &read, 0, 1, 2), 1);
    EXPECT_EQ(int(read.decor), 9);
    EXPECT_EQ(int(read.kind), 2);
    EXPECT_EQ(D2063(c(), &read, 0, 1, 3), 0);
    EXPECT_EQ(D2062(c(), &d, 0, 1, 3), 0);
    EXPECT_EQ(D2064(c(), 0, 1, 1, 0), 1) << "a count of 0 removes nothing and succeeds";
    EXPECT_EQ(Positions(13, 1).size(), 3u);
    EXPECT_EQ(D2064(c(), 0, 1, 2, 2), 0);
    // The replacement at rank 2 was made with position still 1, so the positions are now {0, 1,
    // 1}. Taking two from rank 0 leaves the replaced item, hence {1}.
    ASSERT_EQ(D2064(c(), 0, 1, 0, 2), 1);
    EXPECT_EQ(Positions(13, 1), (std::vector<int>{1}));
}

TEST_F(Decors, AddressesOutOfRangeAreRefused) {
    DECORITEM d{0, 2, 0, 0};
    for (auto [category, rank] : {std::pair{0, 2}, {1, 0}, {-1, 0}, {0, -1}, {0x8000, 0}}) {
        EXPECT_EQ(D2060(c(), &d, category, rank), 0) << category << " " << rank;
        // A count of 0 succeeds on a valid address, so a 0 here comes from the address itself.
        EXPECT_EQ(D2064(c(), category, rank, 0, 0), 0);
    }
    EXPECT_EQ(D2060(c(), nullptr, 0, 0), 0);
    EXPECT_EQ(D2060(nullptr, &d, 0, 0), 0);
    EXPECT_EQ(D2070(c(), &d, 1), 0);
    EXPECT_EQ(D2070(c(), &d, -1), 0);
}

TEST_F(Decors, ChoiceDecors) {
    DECORITEM d{3, 2, 1, 0};
    ASSERT_EQ(D2070(c(), &d, 0), 1);
    d.position = 1;
    ASSERT_EQ(D2071(c(), &d, 0, 0), 1);
    d.position = 2;
    ASSERT_EQ(D2071(c(), &d, 0, 2), 1);
    EXPECT_EQ(Positions(23, 0), (std::vector<int>{1, 3, 2}));
    d.decor = 7;
    ASSERT_EQ(D2072(c(), &d, 0, 0), 1);
    DECORITEM read{};
    ASSERT_EQ(D2073(c(), &read, 0, 0), 1);
    EXPECT_EQ(int(read.decor), 7);
    EXPECT_EQ(D2074(c(), 0, 0, 0), 1);
    // The replacement at rank 0 carried position 2, making the cluster {2, 3, 2}. Two removed from
    // rank 1 leave that replaced item.
    ASSERT_EQ(D2074(c(), 0, 1, 2), 1);
    EXPECT_EQ(Positions(23, 0), (std::vector<int>{2}));
    EXPECT_EQ(D2074(c(), 0, 0, 2), 0);
}

TEST_F(Decors, DecorsGoWithTheirBlock) {
    DECORITEM d{4, 2, 0, 0};
    ASSERT_EQ(D2060(c(), &d, 0, 0), 1);
    // The move puts A behind B, and A's decor must turn up in cluster 1 without being edited.
    ASSERT_EQ(D2045(c(), 0, 0, 0, 2), 1);
    EXPECT_TRUE(Positions(13, 0).empty());
    EXPECT_EQ(Positions(13, 1), (std::vector<int>{4}));
    ASSERT_EQ(D2044(c(), 0, 1), 1);
    EXPECT_EQ(c()->UseVList(kCatListBlockDecors)->clusters.count, 1);
    EXPECT_EQ(c()->UseVList(kCatListBlockDecors)->items.count, 0);
}

} // namespace
