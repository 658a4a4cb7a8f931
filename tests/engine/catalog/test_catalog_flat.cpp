// Flat and unflat forms: the switches, the default "@***" entries, the generic finish types'
// copies, and insertion and removal through the groups of the unflat form.
#include "test_catalog_cells_support.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_flat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace celltest;

namespace {

constexpr uint32_t kUnflat = CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;

class CatalogFlat : public CellCatalogue {
  protected:
    // Adds a rank to a group of an index list, at a position in it (-1: its end).
    void Offer(int indexList, int group, int rank, int at = -1) {
        const int16_t value = int16_t(rank);
        VLIST* v = c()->UseVList(indexList);
        if (at < 0) at = v->GetClusterNb(group, 0);
        ASSERT_EQ(v->InsertItemsInCluster(&value, 1, group, at), 1);
    }
    std::vector<int> Group(int indexList, int group) {
        std::vector<int> out;
        VLIST* v = c()->UseVList(indexList);
        for (int i = 0; i < v->GetClusterNb(group, 0); ++i) {
            int16_t value;
            v->GetItemInCluster(&value, group, i, 0);
            out.push_back(value);
        }
        return out;
    }
    std::string Code(int list, int rank) {
        char code[32] = {};
        c()->GetItemCode(code, list, rank, 0, sizeof code);
        return code;
    }
    std::string Name(int list, int rank) {
        char name[64] = {};
        c()->GetItemName(name, list, rank, 0, 0, sizeof name);
        return name;
    }
    // Two models with a model finish type each and a choice each, two families with a block
    // finish type each and block choices; a trailing generic finish type in both lists.
    void Finishes() {
        for (int m = 0; m < 2; ++m) {
            const int model = Append(24);
            const int type = Append(29);
            Offer(26, model, type);
            const int choice = Append(32);
            Offer(31, type, choice);
        }
        for (int f = 0; f < 2; ++f) {
            const int family = Append(44);
            const int type = Append(18);
            Offer(46, family, type);
            const int choice = Append(21);
            Offer(20, type, choice);
        }
        Item(29, Append(29))[31] = 0x80;
        Item(18, Append(18))[31] = 0x80;
    }
};

TEST_F(CatalogFlat, WithoutFinishTypesOnlyTheFlagChanges) {
    Append(24);
    Append(44);
    std::string before(reinterpret_cast<const char*>(c()), sizeof(CATALOG));
    ASSERT_EQ(c()->SetUnflat(1), 1);
    EXPECT_EQ(c()->catalogFlags & kUnflat, CATFLAG_UNFLAT);
    std::string after(reinterpret_cast<const char*>(c()), sizeof(CATALOG));
    after[242] = before[242];
    EXPECT_EQ(after, before);
    EXPECT_EQ(c()->UseList(kCatListModels)->count, 1);
    ASSERT_EQ(c()->SetUnflat(0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c()), sizeof(CATALOG)), before);
}

TEST_F(CatalogFlat, DefaultEntriesComeAndGo) {
    Finishes();
    const int models = c()->UseList(kCatListModels)->count,
              families = c()->UseList(kCatListFamilies)->count;
    const int types = c()->UseList(kCatListModelFinishTypes)->count,
              blockTypes = c()->UseList(kCatListBlockFinishTypes)->count;
    ASSERT_EQ(c()->SetUnflat(1), 1);
    EXPECT_EQ(c()->catalogFlags & (kUnflat | CATFLAG_DEFAULT_ENTRIES),
              kUnflat | CATFLAG_DEFAULT_ENTRIES);
    ASSERT_EQ(c()->UseList(kCatListModels)->count, models + 1);
    ASSERT_EQ(c()->UseList(kCatListFamilies)->count, families + 1);
    EXPECT_EQ(Code(24, models), "@***");
    EXPECT_EQ(Name(24, models), "Aucun");
    EXPECT_EQ(Code(44, families), "@***");
    EXPECT_EQ(Name(44, families), "Aucune");
    EXPECT_TRUE(c()->IsItemStandard(kCatListModels, models));
    EXPECT_TRUE(c()->IsItemStandard(kCatListFamilies, families));
    // They own the trailing generic finish types.
    EXPECT_EQ(Group(26, models), std::vector<int>{types - 1});
    EXPECT_EQ(Group(46, families), std::vector<int>{blockTypes - 1});
    EXPECT_EQ(c()->IsCoherent(), 1);

    ASSERT_EQ(c()->SetUnflat(0), 1);
    EXPECT_EQ(c()->catalogFlags & (kUnflat | CATFLAG_DEFAULT_ENTRIES), 0u);
    EXPECT_EQ(c()->UseList(kCatListModels)->count, models);
    EXPECT_EQ(c()->UseList(kCatListFamilies)->count, families);
    EXPECT_EQ(c()->UseList(kCatListModelFinishTypes)->count, types);
    EXPECT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, blockTypes);
    EXPECT_EQ(c()->IsCoherent(), 1);
}

TEST_F(CatalogFlat, ChainedGenericBlockFinishTypesGetACopyWhileUnflat) {
    Finishes();
    const int generic = c()->UseList(kCatListBlockFinishTypes)->count - 1;
    Item(18, generic)[30] = 4;
    Item(18, generic)[31] = 0x81;
    Offer(20, generic, 0);
    const int count = c()->UseList(kCatListBlockFinishTypes)->count;
    ASSERT_EQ(c()->SetUnflat(1), 1);
    ASSERT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, count + 1);
    EXPECT_EQ(Item(18, generic)[31], 0x80);
    EXPECT_EQ(Item(18, count)[31], 0x81);
    EXPECT_EQ(Item(18, count)[30], 4);
    EXPECT_EQ(Group(20, count), std::vector<int>{0}); // the copy offers the same choices
    const int family = c()->UseList(kCatListFamilies)->count - 1;
    EXPECT_EQ(Group(46, family), (std::vector<int>{generic, count}));

    // A change of the generic finish type spreads again: still one copy.
    ASSERT_EQ(c()->SetCellText(18, kCellName, -1, generic, "Coloris"), 1);
    EXPECT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, count + 1);

    ASSERT_EQ(c()->SetUnflat(0), 1);
    EXPECT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, count);
    EXPECT_EQ(Item(18, generic)[31], 0x81);
}

TEST_F(CatalogFlat, RemovingAGenericFinishTypeTakesItsCopyAlong) {
    Finishes();
    const int generic = c()->UseList(kCatListBlockFinishTypes)->count - 1;
    Item(18, generic)[30] = 4;
    Item(18, generic)[31] = 0x81;
    const int count = c()->UseList(kCatListBlockFinishTypes)->count;
    ASSERT_EQ(c()->SetUnflat(1), 1);
    ASSERT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, count + 1);
    const int family = c()->UseList(kCatListFamilies)->count - 1;
    ASSERT_EQ(c()->RemoveItemsInClusterTessark(18, family, 0, 1), 1);
    EXPECT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, count - 1);
    EXPECT_EQ(Group(46, family), std::vector<int>{});
    EXPECT_EQ(c()->IsCoherent(), 1);
}

TEST_F(CatalogFlat, InsertionIntoAGroupJoinsItsIndexList) {
    Finishes();
    ASSERT_EQ(c()->SetUnflat(1), 1);
    const int family = 1;
    const std::vector<int> before = Group(46, family);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(c()->InsertDefaultGroupItem(18, family, 0), 1);
    const int rank = before[0]; // the new finish type takes the place of the group's first
    EXPECT_EQ(Group(46, family), (std::vector<int>{rank, rank + 1}));
    EXPECT_EQ(Group(46, 0), std::vector<int>{0}); // a group before it is untouched
    // Groups after it follow the shift.
    const int last = c()->UseList(kCatListFamilies)->count - 1;
    EXPECT_EQ(Group(46, last), std::vector<int>{c()->UseList(kCatListBlockFinishTypes)->count - 1});
    // Appending to a group puts the item after the group's last.
    ASSERT_EQ(c()->InsertDefaultGroupItem(21, 0, -1), 1);
    EXPECT_EQ(Group(20, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(Group(20, rank + 1), std::vector<int>{2});
    EXPECT_EQ(c()->InsertDefaultGroupItem(18, family, 5), 0);
    EXPECT_EQ(c()->IsCoherent(), 1);
}

TEST_F(CatalogFlat, InsertionByRankJoinsTheGroupOfItsNeighbour) {
    Finishes();
    ASSERT_EQ(c()->SetUnflat(1), 1);
    ASSERT_EQ(Group(20, 0), std::vector<int>{0});
    ASSERT_EQ(Group(20, 1), std::vector<int>{1});
    // Before choice 1: into its group, in front of it.
    ASSERT_EQ(c()->InsertDefaultItem(21, 0, 1), 1);
    EXPECT_EQ(Group(20, 0), std::vector<int>{0});
    EXPECT_EQ(Group(20, 1), (std::vector<int>{1, 2}));
    // At the end: after the last choice, in its group.
    ASSERT_EQ(c()->InsertDefaultItem(21, 0, 3), 1);
    EXPECT_EQ(Group(20, 1), (std::vector<int>{1, 2, 3}));
    // A copy within the list lands in the group at its target.
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 21, 0, 0, c(), 0, 3, 1, 0), 1);
    EXPECT_EQ(Group(20, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(c()->IsCoherent(), 1);
}

TEST_F(CatalogFlat, RemovalTakesTheGroupsAlong) {
    Finishes();
    ASSERT_EQ(c()->SetUnflat(1), 1);
    const int models = c()->UseList(kCatListModels)->count,
              types = c()->UseList(kCatListModelFinishTypes)->count;
    const int choices = c()->UseList(kCatListModelChoices)->count;
    ASSERT_EQ(c()->RemoveItemsInCluster(24, 0, 0, 1), 1);
    EXPECT_EQ(c()->UseList(kCatListModels)->count, models - 1);
    EXPECT_EQ(c()->UseList(kCatListModelFinishTypes)->count, types - 1);
    EXPECT_EQ(c()->UseList(kCatListModelChoices)->count, choices - 1);
    EXPECT_EQ(Group(26, 0), std::vector<int>{0}); // the second model's type, renumbered
    EXPECT_EQ(Group(31, 0), std::vector<int>{0});

    // A block choice that another finish type offers stays. It is offered first, so that
    // the choices stay in the order of their finish types once its own type is gone.
    const int families = c()->UseList(kCatListFamilies)->count,
              blockTypes = c()->UseList(kCatListBlockFinishTypes)->count;
    Offer(20, 1, 0, 0);
    ASSERT_EQ(c()->RemoveItemsInCluster(44, 0, 0, 1), 1);
    EXPECT_EQ(c()->UseList(kCatListFamilies)->count, families - 1);
    EXPECT_EQ(c()->UseList(kCatListBlockFinishTypes)->count, blockTypes - 1);
    EXPECT_EQ(c()->UseList(kCatListBlockChoices)->count, 2);
    EXPECT_EQ(c()->IsCoherent(), 1);

    // In flat form a removal leaves the other lists alone.
    ASSERT_EQ(c()->SetUnflat(0), 1);
    const int left = c()->UseList(kCatListModelFinishTypes)->count;
    ASSERT_EQ(c()->RemoveItemsInCluster(24, 0, 0, 1), 1);
    EXPECT_EQ(c()->UseList(kCatListModelFinishTypes)->count, left);
}

TEST_F(CatalogFlat, SaveKeepsTheDefaultEntriesInMemoryOnly) {
    Finishes();
    const std::string folder = testsupport::MakeTestFolder("flat");
    ASSERT_EQ(c()->SetUnflat(1), 1);
    const int models = c()->UseList(kCatListModels)->count,
              families = c()->UseList(kCatListFamilies)->count;
    const std::string path = cattest::Slash(folder) + "flat.cat";
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    EXPECT_EQ(c()->catalogFlags & (kUnflat | CATFLAG_DEFAULT_ENTRIES),
              kUnflat | CATFLAG_DEFAULT_ENTRIES);
    EXPECT_EQ(c()->UseList(kCatListModels)->count, models);
    EXPECT_EQ(c()->UseList(kCatListFamilies)->count, families);
    EXPECT_EQ(Code(24, models - 1), "@***");
    EXPECT_EQ(c()->IsCoherent(), 1);
    cattest::CatalogPtr stored = cattest::Blank();
    ASSERT_EQ(D2003(stored.get(), path.c_str()), 1);
    EXPECT_EQ(stored->UseList(kCatListModels)->count, models - 1);
    EXPECT_EQ(stored->UseList(kCatListFamilies)->count, families - 1);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
