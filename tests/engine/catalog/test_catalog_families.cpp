// The families table: families with their finish types added, inserted, replaced, read,
// removed and moved, with the family field of the blocks kept on its family; the copy of a
// catalogue's families through the spool.
#include "catalog_blocks_build.h"
#include "test_catalog_finish_builder.h"

#include "engine/catalog/catalog_families.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cattest;

namespace {

// Each test starts from three finish types T0 to T2, four families F0 to F3 and four blocks, where
// block Bk belongs to family Fk. Names() and BlockFamilies() show the ranks stored in the
// catalogue as names, so a test compares what a block belongs to and not the number it happens to
// hold.
class Families : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        FinishBuilder f{c()};
        for (const char* n : {"T0", "T1", "T2"})
            f.BlockType(n, 0, 0, {});
        // Names().size() is the number of families added so far, so the four get the finish types
        // 0, 1, 2 and 3 % 3 = 0: F0 and F3 share T0.
        for (const char* n : {"F0", "F1", "F2", "F3"})
            Add(n, {int(Names().size()) % 3});
        const int cat = Category("Cat");
        for (int k = 0; k < 4; ++k) {
            blocks_.push_back(Block(cat, ("B" + std::to_string(k)).c_str()));
            Put16(c()->UseList(kCatListBlocks)->UseItem(blocks_.back()), kBlockFamilyOffset, k);
        }
    }
    // The record starts zeroed and the name copies stop at 30 and 8 bytes, so bytes 30 and 39 stay
    // zero and end both texts even when the name is longer. The flags go to offset 40, where the
    // read test looks for them.
    static std::vector<uint8_t> Record(const char* name, uint16_t flags = 0) {
        std::vector<uint8_t> rec(kFamilyRecordSize, 0);
        std::strncpy(reinterpret_cast<char*>(rec.data()), name, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, name, 8);
        std::memcpy(rec.data() + 40, &flags, 2);
        return rec;
    }
    void Add(const char* name, std::initializer_list<int> types) {
        ShortList t(types);
        EXPECT_EQ(CTF1(c(), Record(name).data(), &t), 1);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < c()->UseList(kCatListFamilies)->count; ++i)
            out.emplace_back(static_cast<const char*>(c()->UseItem(kCatListFamilies, i)));
        return out;
    }
    // The null record asks CTF4 for the finish types alone; the answer holds their ranks in the
    // list of finish types.
    std::vector<int> TypesOf(int family) {
        ShortList t;
        EXPECT_EQ(CTF4(c(), nullptr, &t, family), 1);
        return Shorts(t);
    }
    // The family field of every block, named.
    std::vector<std::string> BlockFamilies() {
        // The stored rank is looked up in the current names. A block whose family only changed
        // place keeps its name here, and a rank outside the list, as after a removal, gives "-".
        std::vector<std::string> out;
        const std::vector<std::string> names = Names();
        for (int b : blocks_) {
            const int f = Get16(c()->UseList(kCatListBlocks)->UseItem(b), kBlockFamilyOffset);
            out.push_back(f >= 0 && f < int(names.size()) ? names[size_t(f)] : "-");
        }
        return out;
    }
    // Ranks of the blocks in the block list. SetUp appends to it, so it has to be emptied before
    // SetUp runs a second time.
    std::vector<int> blocks_;
};

TEST_F(Families, AddInsertReplaceAndRead) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"F0", "F1", "F2", "F3"}));
    EXPECT_EQ(TypesOf(2), (std::vector<int>{2}));
    ShortList two{0, 2};
    ASSERT_EQ(CTF2(c(), Record("New", FAMF_GLASS_TYPE).data(), &two, 1), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"F0", "New", "F1", "F2", "F3"}));
    // The insertion at 1 pushed F1, F2 and F3 to ranks 2, 3 and 4. The blocks still name their old
    // families only if their fields went up by one as well; B1 now holds 2.
    EXPECT_EQ(BlockFamilies(), (std::vector<std::string>{"F0", "F1", "F2", "F3"}));
    uint8_t rec[kFamilyRecordSize];
    ShortList read;
    ASSERT_EQ(CTF4(c(), rec, &read, 1), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(rec), "New");
    EXPECT_EQ(Get16(rec, 40), FAMF_GLASS_TYPE);
    EXPECT_EQ(Shorts(read), (std::vector<int>{0, 2}));
    ShortList one{1};
    ASSERT_EQ(CTF3(c(), Record("Renamed").data(), &one, 1), 1);
    EXPECT_EQ(Names()[1], "Renamed");
    EXPECT_EQ(TypesOf(1), (std::vector<int>{1}));

    struct Bad {
        const char* what;
        int result;
    };
    ShortList unknown{7};
    // The calls run while the array is being filled, in the order written, with five families
    // present: rank 5 is the first one past the end. The loop below only compares the results
    // already stored.
    const Bad bad[] = {
        {"insert past the end", CTF2(c(), Record("x").data(), &two, 9)},
        {"insert at -1", CTF2(c(), Record("x").data(), &two, -1)},
        {"unknown finish type", CTF1(c(), Record("x").data(), &unknown)},
        {"no record", CTF1(c(), nullptr, &two)},
        {"replace past the end", CTF3(c(), Record("x").data(), &two, 5)},
        {"read past the end", CTF4(c(), rec, nullptr, 5)},
        {"remove past the end", CTF5(c(), 5)},
        {"no catalogue", CTF1(nullptr, Record("x").data(), &two)},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(b.result, 0) << b.what;
    // The refused calls neither added nor removed a family.
    EXPECT_EQ(Names().size(), 5u);
}

TEST_F(Families, RemovalLeavesItsBlocksWithoutAFamily) {
    ASSERT_EQ(CTF5(c(), 1), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"F0", "F2", "F3"}));
    // B1 loses its family, while the fields of B2 and B3 go down from 2 and 3 to 1 and 2 to stay
    // on F2 and F3.
    EXPECT_EQ(BlockFamilies(), (std::vector<std::string>{"F0", "-", "F2", "F3"}));
    EXPECT_EQ(TypesOf(1), (std::vector<int>{2}));
}

// Without merge, target is the place to insert before, counted while the family is still in the
// list: 0 to 3 puts F0 just before F3, at rank 2, and target 4, the count, means the end. With
// merge, target is a family: the moved one takes its place and its blocks, so 0 onto 2 gives F1,
// F0, F3 and B2 passes to F0. A merge needs an existing target other than the family itself.
TEST_F(Families, MovesRenumberTheBlocksAndMergesHandThemOver) {
    struct Case {
        int from, target, merge, result;
        std::vector<std::string> names, blocks;
    };
    const Case cases[] = {
        {0, 3, 0, 1, {"F1", "F2", "F0", "F3"}, {"F0", "F1", "F2", "F3"}},
        {3, 0, 0, 1, {"F3", "F0", "F1", "F2"}, {"F0", "F1", "F2", "F3"}},
        {1, 4, 0, 1, {"F0", "F2", "F3", "F1"}, {"F0", "F1", "F2", "F3"}},
        {0, 2, 1, 1, {"F1", "F0", "F3"}, {"F0", "F1", "F0", "F3"}},
        {3, 1, 1, 1, {"F0", "F3", "F2"}, {"F0", "F3", "F2", "F3"}},
        {0, 4, 1, 0, {"F0", "F1", "F2", "F3"}, {"F0", "F1", "F2", "F3"}},
        {2, 2, 1, 0, {"F0", "F1", "F2", "F3"}, {"F0", "F1", "F2", "F3"}},
        {4, 0, 0, 0, {"F0", "F1", "F2", "F3"}, {"F0", "F1", "F2", "F3"}},
    };
    for (const Case& k : cases) {
        // Each case needs the untouched four families, so the fixture is built again by hand.
        // Without the clear, blocks_ would still list the four blocks of the previous round.
        blocks_.clear();
        SetUp();
        EXPECT_EQ(CTF6(c(), k.from, k.target, k.merge), k.result)
            << k.from << "->" << k.target << " merge " << k.merge;
        EXPECT_EQ(Names(), k.names) << k.from << "->" << k.target << " merge " << k.merge;
        EXPECT_EQ(BlockFamilies(), k.blocks) << k.from << "->" << k.target;
    }
}

TEST_F(Families, InTheUnflatFormAMoveTakesTheFamilysFinishTypesAlong) {
    // F3 shared T0 with F0, and its removal leaves T0 to F0 alone. It also leaves B3 without a
    // family, hence the "-" in the last check on the blocks.
    ASSERT_EQ(CTF5(c(), 3), 1); // each family now has a finish type of its own
    // The move renumbers the finish types too, so they are compared by name and not by rank.
    auto typeNames = [&](int family) {
        std::vector<std::string> out;
        for (int t : TypesOf(family))
            out.emplace_back(static_cast<const char*>(c()->UseItem(kCatListBlockFinishTypes, t)));
        return out;
    };
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    // Three families remain, so target 3 is the end of the list.
    ASSERT_EQ(CTF6(c(), 0, 3, 0), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"F1", "F2", "F0"}));
    std::vector<std::string> order;
    for (int t = 0; t < c()->UseList(kCatListBlockFinishTypes)->count; ++t)
        order.emplace_back(static_cast<const char*>(c()->UseItem(kCatListBlockFinishTypes, t)));
    // T0 followed F0 to the end. The types of each family are ranks in this list and had to be
    // renumbered with it: F1 now holds rank 0, which is still T1.
    EXPECT_EQ(order, (std::vector<std::string>{"T1", "T2", "T0"}));
    EXPECT_EQ(typeNames(0), (std::vector<std::string>{"T1"}));
    EXPECT_EQ(typeNames(2), (std::vector<std::string>{"T0"}));
    EXPECT_EQ(BlockFamilies(), (std::vector<std::string>{"F0", "F1", "F2", "-"}));
    c()->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
}

// Whatever allocation fails, a move either happens whole or leaves the catalogue as it was.
TEST_F(Families, AMoveThatFailsPartWayLeavesTheCatalogueAsItWas) {
    ASSERT_EQ(CTF5(c(), 3), 1);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    // Joins the raw bytes of the lists and the clusters of 16-bit values, two bytes for each. The
    // '/' after each cluster makes a value that slipped into the neighbouring cluster show up as a
    // difference.
    auto snapshot = [&] {
        std::string s;
        for (int list : {44, 18, 9}) {
            const LIST* l = c()->UseList(list);
            s.append(static_cast<const char*>(l->UseItems()), size_t(l->count * l->itemSize));
        }
        for (int list : {46, 20}) {
            const VLIST* v = c()->UseVList(list);
            for (int k = 0; k < v->clusters.count; ++k) {
                int32_t n = 0;
                const char* p = static_cast<const char*>(v->UseCluster(k, &n));
                s.append(p ? p : "", size_t(p ? 2 * n : 0));
                s += '/';
            }
        }
        return s;
    };
    int skip = 0;
    // Each round lets one more allocation through before the failure, until the move gets to its
    // end. A failed round must leave the catalogue intact, as the next round starts from it.
    for (; skip < 200; ++skip) {
        const std::string before = snapshot();
        platform::HeapInjectFailures(skip, 1);
        const int moved = CTF6(c(), 0, 2, 1);
        // Cleared straight after the call, so the injected failure can only hit the move itself.
        platform::HeapClearFailures();
        if (moved) break;
        EXPECT_EQ(snapshot(), before) << "failing after " << skip << " allocations";
    }
    // Reaching 200 would mean that no attempt succeeded, and the names below would then prove
    // nothing.
    ASSERT_LT(skip, 200);
    EXPECT_GT(skip, 0) << "the move allocates, so some attempts failed";
    EXPECT_EQ(Names(), (std::vector<std::string>{"F1", "F0"}));
    c()->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
}

TEST(FamiliesThroughTheSpool, AreCopiedTranslatedFromTheCatalogueFile) {
    ResetSpool();
    UseCatalogueFolder(testsupport::MakeTestFolder("families"));
    CatalogPtr c = NewCatalogue();
    uint8_t rec[kFamilyRecordSize] = {};
    std::strcpy(reinterpret_cast<char*>(rec), "Meubles bas");
    // A null list of finish types is accepted: the family is added without them.
    ASSERT_EQ(CTF1(c.get(), rec, nullptr), 1);
    std::strcpy(reinterpret_cast<char*>(rec), "Colonnes");
    ASSERT_EQ(CTF1(c.get(), rec, nullptr), 1);
    ASSERT_EQ(c->Save((Slash(CTUP1()) + "fam.cat").c_str()), 1);
    LIST out;
    std::memset(&out, 0, sizeof out);
    // The catalogue is asked for by its file name without the extension, in the folder given by
    // CTUP1. The list received belongs to the caller, who destroys it below.
    ASSERT_EQ(CATALOG_GetFamilies("fam", &out), 1);
    ASSERT_EQ(out.count, 2);
    EXPECT_STREQ(static_cast<const char*>(out.UseItem(1)), "Colonnes");
    EXPECT_EQ(CATALOG_GetFamilies("absent", &out), 0);
    out.Destroy();
    ResetSpool();
}

} // namespace
