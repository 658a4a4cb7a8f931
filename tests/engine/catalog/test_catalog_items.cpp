// Items in clusters and the references other lists hold to them. Every catalogue is built
// through the engine's own item calls.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_tables.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Each test starts on a fresh catalogue, and the helpers below fill it in the order a test calls
// them. Ranks they return are plain numbers: a later insertion or removal in front of an item
// makes its old rank name something else.
class CatalogItems : public ::testing::Test {
  protected:
    void SetUp() override { cat_ = NewCatalogue(); }
    // Injected heap failures live outside the fixture, so a test that leaves early through an
    // ASSERT must not hand them on to the next test. gtest calls this before the fixture is
    // destroyed, so cat_ is also released with allocation working again.
    void TearDown() override { platform::HeapClearFailures(); }

    CATALOG* c() { return cat_.get(); }

    // Inserts in front of whatever stands at position, so later categories move up by one. The
    // position is returned as passed, even when the expectation on the insertion fails.
    int Category(int position, const char* name) {
        uint8_t rec[35] = {};
        // At most 30 bytes go into a zeroed record of 35, so a name that fills the limit still
        // ends in a NUL.
        std::strncpy(reinterpret_cast<char*>(rec), name, 30);
        EXPECT_EQ(c()->InsertItemInCluster(5, rec, 0, position), 1);
        return position;
    }
    // A block at the end of a category, with a name and an optional script; its absolute rank.
    int Block(int category, const char* name, const char* script = "", int drawing3D = -1) {
        uint8_t rec[128] = {};
        Put16(rec, 36, -1);
        Put16(rec, 38, drawing3D);
        // Rank 0 is a real item, so unused reference fields must hold -1. Left at zero, a field
        // such as the one at 44, which refers to a texture, would count as a use of item 0 and
        // upset the reference counts.
        for (int at = 40; at < 78; at += 2)
            Put16(rec, at, -1);
        uint8_t nameRec[32] = {};
        std::strncpy(reinterpret_cast<char*>(nameRec), name, 31);
        // The text is a list of single bytes: a leading NUL, then the script and its closing NUL
        // if there is one. "script" gives 1 + 6 + 1 = 8 entries; without a script the lone NUL
        // remains.
        LIST texts;
        texts.Create(16, 1);
        const char nul = 0;
        texts.AddItem(&nul);
        for (const char* p = script; *p; ++p)
            texts.AddItem(p);
        if (*script) texts.AddItem(&nul);
        EXPECT_EQ(c()->InsertItemInCluster(9, rec, nameRec, &texts, nullptr, category, -1), 1);
        texts.Destroy();
        // Position -1 appended the block, so it is the last of its cluster, and that place is
        // turned into a rank over all categories. With two blocks in category 0, the first block
        // of category 1 gets rank 2. Clusters of elements, components and names are addressed by
        // this rank.
        return c()
            ->UseVList(kCatListBlocks)
            ->ClusterAndItemToItem(category,
                                   c()->UseVList(kCatListBlocks)->GetClusterNb(category, 0) - 1, 0);
    }
    // The block is an absolute rank, but linkBlock counts within linkCategory. That is why
    // inserting a category changes the field at 46 and leaves the one at 48 alone.
    void Element(int block, const char* reference, int linkCategory = -1, int linkBlock = -1) {
        uint8_t rec[64] = {};
        std::strncpy(reinterpret_cast<char*>(rec), reference, 15);
        Put16(rec, 44, -1);
        // The bits 0x0C00 mark the element as linked. They are set only with a real category, so
        // an unlinked element has clear bits and -1 in both link fields.
        if (linkCategory >= 0) Put16(rec, 32, 0x0C00);
        Put16(rec, 46, linkCategory);
        Put16(rec, 48, linkBlock);
        EXPECT_EQ(c()->AddItemInCluster(15, rec, block), 1);
    }
    // The owning block is an absolute rank, while calledBlock counts within category and element
    // within the called block. The tests pass -1 as element for a call that names no element. The
    // fields start at odd offsets, so they are written with Put16 and not through a typed pointer.
    void Component(int block, int category, int calledBlock, int element) {
        uint8_t rec[256] = {};
        Put16(rec, 31, category);
        Put16(rec, 33, calledBlock);
        Put16(rec, 35, element);
        EXPECT_EQ(c()->AddItemInCluster(17, rec, block), 1);
    }
    const char* Item(int list, int rank) {
        return static_cast<const char*>(c()->UseList(list)->UseItem(rank));
    }
    int Count(int list) { return c()->UseList(list)->count; }

    // Every item byte and cluster descriptor of the catalogue's lists.
    std::string Snapshot() {
        // Two snapshots are equal only if the counts and raw item bytes agree, list by list in the
        // order of ForEachList. A LIST embedded in an item enters as its own bytes, not as the
        // entries it points to.
        std::string out;
        auto add = [&](const LIST* l) {
            if (!l) return;
            // The count goes in front of the bytes, so an empty list still leaves a mark ("0:"),
            // and an item that moved from one list to its neighbour cannot produce the same
            // string.
            out += std::to_string(l->count) + ":";
            if (l->count > 0)
                out.append(static_cast<const char*>(l->UseItems()),
                           size_t(l->count) * size_t(l->itemSize));
        };
        ForEachList(c(), add);
        return out;
    }

    CatalogPtr cat_;
};

TEST_F(CatalogItems, ChooserPositionsAndSets) {
    struct Case {
        int position, set;
    };
    // Each pair is tried in both directions, so the two functions must be inverses on these
    // values, including -1 for no choice. Sets 1 and 4 belong to no position and also give -1.
    for (Case k : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{3, 5}, Case{5, 7}, Case{-1, -1}}) {
        EXPECT_EQ(CATALOG::SetFromChooserPosition(k.position), k.set) << k.position;
        EXPECT_EQ(CATALOG::ChooserPositionFromSet(k.set), k.position) << k.set;
    }
    EXPECT_EQ(CATALOG::ChooserPositionFromSet(1), -1);
    EXPECT_EQ(CATALOG::ChooserPositionFromSet(4), -1);
}

// The new category goes in front of "A", so what referred to category 0 must now say 1. Block
// ranks inside the references stay 0, because they count within the category and no block was
// added to it.
TEST_F(CatalogItems, InsertingACategoryMovesLinksAndComponentsAndAddsEmptyClusters) {
    Category(0, "A");
    const int b = Block(0, "B");
    Element(b, "E0", 0, 0);
    Component(b, 0, 0, 0);
    Category(0, "New");

    ASSERT_EQ(Count(5), 2);
    EXPECT_STREQ(Item(5, 0), "New");
    const char* e =
        static_cast<const char*>(c()->UseVList(kCatListElements)->UseItemInCluster(0, 0));
    EXPECT_EQ(Get16(e, 46), 1) << "the element's link follows its category";
    EXPECT_EQ(Get16(e, 48), 0);
    const char* comp =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(0, 0));
    EXPECT_EQ(Get16(comp, 31), 1);
    EXPECT_EQ(Get16(comp, 33), 0);
    // Lists clustered by category need an empty cluster for the new one at the same place. Without
    // it, block "B" would appear to belong to "New".
    for (int list : {9, 7}) {
        EXPECT_EQ(c()->UseVList(list)->clusters.count, 2) << list;
        EXPECT_EQ(c()->UseVList(list)->GetClusterNb(0, 0), 0) << list;
        EXPECT_EQ(c()->UseVList(list)->GetClusterNb(1, 0), 1) << list;
    }
    EXPECT_STREQ(
        static_cast<const char*>(c()->UseVList(kCatListBlockNames)->UseItemInCluster(1, 0)), "B");
}

// The new block becomes block 0 of category 1. References to (1, 0) must become (1, 1), while (0,
// 0) stays, although both hold the same block number.
TEST_F(CatalogItems, InsertingABlockMovesOnlyReferencesWithinItsCategory) {
    Category(0, "A");
    Category(1, "C");
    const int a0 = Block(0, "a0");
    const int c0 = Block(1, "c0");
    Element(a0, "E", 1, 0); // links block 0 of category 1
    Component(a0, 0, 0, -1);
    Component(a0, 1, 0, -1);
    // Block() can only append, so the insertion in front is made directly. It passes no text list,
    // which lets the test check the text cluster the engine supplies itself.
    uint8_t rec[128] = {};
    uint8_t name[32] = "ins";
    ASSERT_EQ(c()->InsertItemInCluster(9, rec, name, nullptr, nullptr, 1, 0), 1);
    (void)c0;
    const char* e =
        static_cast<const char*>(c()->UseVList(kCatListElements)->UseItemInCluster(a0, 0));
    EXPECT_EQ(Get16(e, 48), 1);
    const char* k0 =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(a0, 0));
    const char* k1 =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(a0, 1));
    EXPECT_EQ(Get16(k0, 33), 0) << "a block of another category keeps its rank";
    EXPECT_EQ(Get16(k1, 33), 1);
    EXPECT_STREQ(
        static_cast<const char*>(c()->UseVList(kCatListBlockNames)->UseItemInCluster(1, 0)), "ins");
    // Element clusters follow absolute block ranks: a0, the new block and c0 make three, and the
    // new one is empty.
    EXPECT_EQ(c()->UseVList(kCatListElements)->clusters.count, 3) << "an empty element cluster";
    EXPECT_EQ(c()->UseVList(kCatListBlockTexts)->GetClusterNb(1, 0), 1)
        << "a text cluster of one NUL";
}

// Texture 1 of three is removed. A reference to 1 becomes -1, a reference to 2 becomes 1, and a
// value of 0x4000 or more in a model's texture field is a code, not a rank, and must not be
// shifted.
TEST_F(CatalogItems, RemovingATextureClearsMovesAndKeepsBuiltinCodes) {
    for (int i = 0; i < 3; ++i) {
        uint8_t tex[58] = {};
        std::snprintf(reinterpret_cast<char*>(tex), 24, "T%d", i);
        uint8_t mat[256] = {};
        Put16(mat, 70, -1);
        Put16(mat, 72, -1);
        Put16(mat, 126, -1);
        ASSERT_EQ(c()->InsertItemInCluster(4, tex, mat, nullptr, nullptr, 0, -1), 1);
    }
    Category(0, "A");
    const int b = Block(0, "B");
    Put16(c()->UseList(kCatListBlocks)->UseItem(b), 44, 1);
    uint8_t model[128] = {};
    // The eight texture fields at 62 to 76 are emptied first, since zero would be a use of texture
    // 0 and the check below that nothing refers to it would fail.
    for (int k = 0; k < 8; ++k)
        Put16(model, 62 + 2 * k, -1);
    Put16(model, 62, 2);
    Put16(model, 64, 0x4000 + 21);
    Put16(model, 66, 1);
    ASSERT_EQ(c()->AddItemInCluster(24, model, 0), 1);
    char* mat0 = static_cast<char*>(c()->UseList(kCatListRenderMaterials)->UseItem(0));
    Put16(mat0, 70, 1);
    Put16(mat0, 72, 2);
    // The three uses of texture 1 are the block's field at 44, the model's at 66 and the first
    // material's at 70. Checking them before the removal proves that the setup really created the
    // references.
    ASSERT_EQ(c()->CountReferences(4, 0, 1), 3);
    ASSERT_EQ(c()->IsReferenced(4, 0, 0), 0);

    ASSERT_EQ(c()->RemoveItemsInCluster(4, 0, 1, 1), 1);
    EXPECT_EQ(Count(4), 2);
    EXPECT_EQ(Count(39), 2) << "the material goes with its texture";
    EXPECT_STREQ(Item(4, 1), "T2");
    EXPECT_EQ(Get16(Item(9, b), 44), -1);
    const char* m = Item(24, 0);
    EXPECT_EQ(Get16(m, 62), 1);
    EXPECT_EQ(Get16(m, 64), 0x4000 + 21);
    EXPECT_EQ(Get16(m, 66), -1);
    EXPECT_EQ(Get16(Item(39, 0), 70), -1);
    EXPECT_EQ(Get16(Item(39, 0), 72), 1) << "the second texture follows too";
}

// Ranks before the removal are user 0, gone 1, scripted 2 and plain 3, with drawings 1, 0, 1 and
// 2. The test follows the cascade from "gone" to its elements, to the components calling it and to
// the drawing nobody else uses.
TEST_F(CatalogItems, RemovingABlockTakesItsElementsComponentsAndOwnScriptDrawings) {
    for (const char* n : {"Script 1", "Script 2", "Plain"}) {
        uint8_t d[64] = {};
        std::strncpy(reinterpret_cast<char*>(d), n, 24);
        ASSERT_EQ(c()->AddItemInCluster(34, d, 0), 1);
    }
    Category(0, "A");
    const int user = Block(0, "user", "", 1); // plain block calling the removed one
    const int gone = Block(0, "gone", "", 0); // its script drawing is its alone
    const int scripted = Block(0, "scripted", "s=1", 1);
    const int plain3D = Block(0, "plain", "", 2);
    Element(gone, "G0");
    Element(gone, "G1");
    Component(user, 0, 1, 1);
    Component(scripted, 0, 3, 0); // calls "plain"
    Component(scripted, 0, 1, 0);
    (void)plain3D;

    ASSERT_EQ(c()->RemoveItemsInCluster(9, 0, 1, 1), 1);
    EXPECT_EQ(Count(9), 3);
    EXPECT_EQ(Count(15), 0) << "its elements went with it";
    EXPECT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(0, 0), 0)
        << "the unscripted block's component that called it is gone";
    // "scripted" has moved from rank 2 to 1. Of its two components, the call of the removed block
    // is dropped too, and the call of "plain" stays with its block number lowered from 3 to 2.
    ASSERT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(1, 0), 1);
    const char* k =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(1, 0));
    EXPECT_EQ(Get16(k, 33), 2) << "a call of a later block moves down";
    ASSERT_EQ(Count(34), 2) << "\"Script 1\" had no other user";
    EXPECT_STREQ(Item(34, 0), "Script 2");
    // With drawing 0 gone the remaining ranks drop by one: "user" goes from 1 to 0, and "plain",
    // now block 2, goes from 2 to 1.
    EXPECT_EQ(Get16(Item(9, 0), 38), 0);
    EXPECT_EQ(Get16(Item(9, 2), 38), 1);
    EXPECT_STREQ(
        static_cast<const char*>(c()->UseVList(kCatListBlockNames)->UseItemInCluster(0, 1)),
        "scripted");
}

// Element 1 of three is removed. In the unscripted block the component calling it disappears and
// the call of element 2 becomes 1. The scripted block keeps its component, with the element number
// set to 0.
TEST_F(CatalogItems, RemovingAnElementZeroesScriptedCallsAndDropsOthers) {
    Category(0, "A");
    const int called = Block(0, "called");
    const int plain = Block(0, "plain");
    const int scripted = Block(0, "scripted", "s");
    Element(called, "E0");
    Element(called, "E1");
    Element(called, "E2");
    Component(plain, 0, 0, 1);
    Component(plain, 0, 0, 2);
    Component(scripted, 0, 0, 1);

    ASSERT_EQ(c()->RemoveItemsInCluster(15, called, 1, 1), 1);
    ASSERT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(plain, 0), 1);
    EXPECT_EQ(Get16(c()->UseVList(kCatListComponents)->UseItemInCluster(plain, 0), 35), 1);
    ASSERT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(scripted, 0), 1);
    EXPECT_EQ(Get16(c()->UseVList(kCatListComponents)->UseItemInCluster(scripted, 0), 35), 0);
}

// When the linked category goes, the element itself must survive. Its link is taken apart
// completely: the mark bits are cleared and both ranks return to -1, so no half link remains that
// a later insertion could shift.
TEST_F(CatalogItems, ElementLinksToARemovedCategoryAreUndone) {
    Category(0, "A");
    Category(1, "B");
    const int b = Block(0, "b");
    Element(b, "E", 1, 0);
    ASSERT_EQ(c()->RemoveItemsInCluster(5, 0, 1, 1), 1);
    const char* e =
        static_cast<const char*>(c()->UseVList(kCatListElements)->UseItemInCluster(b, 0));
    EXPECT_EQ(Get16(e, 32) & 0x0C00, 0);
    EXPECT_EQ(Get16(e, 46), -1);
    EXPECT_EQ(Get16(e, 48), -1);
    EXPECT_EQ(c()->UseVList(kCatListBlockNames)->clusters.count, 1);
    EXPECT_EQ(c()->UseVList(kCatListBlocks)->clusters.count, 1);
}

TEST_F(CatalogItems, AFailedInsertionLeavesTheCatalogueAsItWas) {
    Category(0, "A");
    Category(1, "B");
    const int b = Block(1, "b");
    Element(b, "E", 1, 0);
    Component(b, 1, 0, 0);
    // Lists only grow when full: many insertions, each first tried under failing allocations,
    // meet every list's growth.
    int failures = 0;
    // Forty rounds are needed because an insertion into a list with spare room may allocate
    // nothing, and then there is no failure to observe.
    for (int n = 0; n < 40; ++n) {
        const std::string before = Snapshot();
        int succeeded = 0;
        for (int skip = 0; skip < 16 && !succeeded; ++skip) {
            // The first skip allocations succeed and those after them fail. Raising skip by one
            // moves the failure a step deeper into the insertion until it has all the memory it
            // needs; 16 steps must be enough, or the assertion after the loop fails.
            platform::HeapInjectFailures(skip, -1);
            uint8_t rec[35] = "new";
            succeeded = c()->InsertItemInCluster(5, rec, 0, 0);
            // Failures are switched off before the result is examined, so that the snapshot and a
            // possible ASSERT return run with a working heap.
            platform::HeapClearFailures();
            if (!succeeded) {
                ++failures;
                ASSERT_EQ(Snapshot(), before) << "insertion " << n << ", allocation " << skip;
            }
        }
        ASSERT_EQ(succeeded, 1);
    }
    EXPECT_GE(failures, 3) << "the item, the block clusters and the name clusters each grew";
    // The link started at category 1, and forty successful insertions at position 0 each raised it
    // by one: 1 + 40 = 41. The failed attempts in between must have added nothing. Block rank b
    // still holds because the new categories contain no blocks.
    EXPECT_EQ(Get16(c()->UseVList(kCatListElements)->UseItemInCluster(b, 0), 46), 41);
}

// A removal cascades through dependents, references and drawings; under a failing allocation
// at any step it either goes through whole or leaves every byte as it was.
TEST_F(CatalogItems, RemovalsUnderFailingAllocationsAreWholeOrNothing) {
    struct Case {
        const char* what;
        int list, cluster, first;
    };
    // The cases enter the cascade at different levels. Block position 1 in category 0 is "gone",
    // element 0 of cluster 1 is its "G0", and drawing 0 is the "Script 1" that "gone" uses.
    for (Case k : {Case{"category", 5, 0, 0}, Case{"block", 9, 0, 1}, Case{"element", 15, 1, 0},
                   Case{"drawing", 34, 0, 0}}) {
        SCOPED_TRACE(k.what);
        // Builds the same catalogue anew on each call, so the snapshot of an undisturbed removal
        // can serve as the expected result. An ASSERT in here leaves only the lambda, not the
        // test.
        auto build = [&] {
            cat_ = NewCatalogue();
            for (const char* n : {"Script 1", "Script 2"}) {
                uint8_t d[64] = {};
                std::strncpy(reinterpret_cast<char*>(d), n, 24);
                ASSERT_EQ(c()->AddItemInCluster(34, d, 0), 1);
            }
            Category(0, "A");
            Category(1, "B");
            // The ranks are 0, 1 and 2, but "scripted" is block 0 of category 1. The references
            // below cross in both directions between the categories, so removing either side has
            // links and calls to repair.
            const int user = Block(0, "user", "", 1);
            const int gone = Block(0, "gone", "", 0);
            const int scripted = Block(1, "scripted", "s=1", 1);
            Element(gone, "G0", 1, 0);
            Element(gone, "G1");
            Element(scripted, "S0", 0, 1);
            Component(user, 0, 1, 1);
            Component(scripted, 0, 1, 0);
            Component(scripted, 1, 0, -1);
        };
        build();
        ASSERT_EQ(c()->RemoveItemsInCluster(k.list, k.cluster, k.first, 1), 1);
        const std::string expected = Snapshot();
        build();

        int removed = 0;
        for (int skip = 0; skip < 64 && !removed; ++skip) {
            const std::string before = Snapshot();
            platform::HeapInjectFailures(skip, -1);
            removed = c()->RemoveItemsInCluster(k.list, k.cluster, k.first, 1);
            platform::HeapClearFailures();
            if (!removed) {
                ASSERT_EQ(Snapshot(), before) << "allocation " << skip;
            }
        }
        ASSERT_EQ(removed, 1);
        // Returning 1 is not enough: a step that met a failed allocation and was silently skipped
        // would also return 1. Comparing with the undisturbed result catches that.
        EXPECT_EQ(Snapshot(), expected) << "what went through is the unhindered removal";
    }
}

TEST_F(CatalogItems, AddressesOutOfRangeAreRefused) {
    Category(0, "A");
    uint8_t rec[35] = {};
    EXPECT_EQ(c()->InsertItemInCluster(5, rec, 0, 5), 0);
    EXPECT_EQ(c()->InsertItemInCluster(5, nullptr, 0, 0), 0);
    EXPECT_EQ(c()->RemoveItemsInCluster(5, 0, 0, 2), 0);
    // Removing zero items is a valid request and succeeds without changing anything, whereas a
    // range reaching past the end is refused as a whole.
    EXPECT_EQ(c()->RemoveItemsInCluster(5, 0, 0, 0), 1);
    EXPECT_EQ(c()->RemoveItemsInCluster(9, 3, 0, 1), 0);
    EXPECT_EQ(c()->PutItemInCluster(5, rec, 0, 1), 0);
    EXPECT_EQ(c()->InsertItemInCluster(9, rec, 4, 0), 0) << "no such category";
    EXPECT_EQ(Count(5), 1);
}

TEST_F(CatalogItems, PutAndGetKeepThePriceListAndCarryTheData) {
    uint8_t choice[128] = {};
    ASSERT_EQ(c()->AddItemInCluster(21, choice, 0), 1);
    LIST before;
    // This copies the LIST header only, not its entries, so before shares whatever the stored list
    // points to and must not be destroyed.
    std::memcpy(&before, Item(21, 0) + kPriceListOffset, sizeof before);
    // The caller's record now holds 0x55 bytes where the price list lies. The put must take the
    // plain data but not this garbage, or the stored list would lose its storage and break when
    // used or freed.
    std::memset(choice, 0x55, sizeof choice);
    ASSERT_EQ(c()->PutItemInCluster(21, choice, 0, 0), 1);
    EXPECT_EQ(std::memcmp(Item(21, 0) + kPriceListOffset, &before, sizeof before), 0);
    uint8_t back[128];
    ASSERT_EQ(c()->GetItemInCluster(21, back, 0, 0), 1);
    EXPECT_EQ(back[0], 0x55);
    EXPECT_EQ(c()->GetItemInCluster(21, back, 0, 1), 0);

    Category(0, "A");
    const int b = Block(0, "B", "script");
    uint8_t block[128], name[32];
    LIST texts;
    texts.Create(16, 1);
    ASSERT_EQ(c()->GetItemInCluster(9, block, name, &texts, nullptr, 0, b), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "B");
    // The text comes back as stored: a leading NUL, six letters and a closing NUL.
    EXPECT_EQ(texts.count, 8);
    texts.Destroy();
    ASSERT_EQ(c()->RemoveItemsInCluster(21, 0, 0, 1), 1) << "frees the price list";
}

// Block 1 is called from both b0 and b1, and block 0 only from the second component of b1, which
// gives the counts 2 and 1.
TEST_F(CatalogItems, UsingRanksAndCollectedReferences) {
    Category(0, "A");
    const int b0 = Block(0, "b0");
    const int b1 = Block(0, "b1");
    Component(b0, 0, 1, -1);
    Component(b1, 0, 1, -1);
    Component(b1, 0, 0, -1);
    LIST ranks;
    ranks.Create(8, 4);
    EXPECT_EQ(c()->GetUsingRankList(9, 0, 1, 17, &ranks), 2);
    ASSERT_EQ(ranks.count, 2);
    EXPECT_EQ(*static_cast<int32_t*>(ranks.UseItem(0)), 0);
    EXPECT_EQ(*static_cast<int32_t*>(ranks.UseItem(1)), 1);
    // Without a list to fill, the call still returns the count.
    EXPECT_EQ(c()->GetUsingRankList(9, 0, 0, 17, nullptr), 1);
    ranks.Destroy();
    // The entry size of the list decides how ranks are written. Three bytes match neither
    // supported width, so the call returns 0 instead of writing entries the caller could not read.
    ranks.Create(8, 3);
    EXPECT_EQ(c()->GetUsingRankList(9, 0, 1, 17, &ranks), 0) << "neither LSLONG nor LSSHORT";
    ranks.Destroy();
    EXPECT_TRUE(c()->IsParentList(5));
    EXPECT_TRUE(c()->IsParentList(9));
    EXPECT_FALSE(c()->IsParentList(17));
}

// Reads at most 32 bytes, so a reference without a terminator cannot run on into the rest of the
// record. A missing element gives "?", which makes a comparison fail instead of crashing.
std::string ReferenceAt(CATALOG* c, int block, int position) {
    const char* e =
        static_cast<const char*>(c->UseVList(kCatListElements)->UseItemInCluster(block, position));
    return e ? std::string(e, strnlen(e, 32)) : "?";
}

TEST_F(CatalogItems, CopyingElementsOntoTheirBlockGivesNewReferences) {
    Category(0, "A");
    const int b = Block(0, "B");
    Element(b, "R");
    Element(b, "R_0");
    Element(b, "S");
    // The last argument asks for new references. A copy of "R" tries numbered suffixes until one
    // is free in the block: "R_0" is taken, so this copy becomes "R_1", and the next one, appended
    // with position -1, becomes "R_2".
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, b, 0, c(), b, 0, 1, 1), 1);
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, b, -1, c(), b, 1, 1, 1), 1);
    std::vector<std::string> refs;
    for (int i = 0; i < c()->UseVList(kCatListElements)->GetClusterNb(b, 0); ++i)
        refs.push_back(ReferenceAt(c(), b, i));
    EXPECT_EQ(refs, (std::vector<std::string>{"R_1", "R", "R_0", "S", "R_2"}));

    // Copies of the whole block range onto itself: the source moves on past each insertion.
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, b, 0, c(), b, 3, 2, 0), 1);
    EXPECT_EQ(ReferenceAt(c(), b, 0), "S");
    EXPECT_EQ(ReferenceAt(c(), b, 1), "R_2");
    EXPECT_EQ(ReferenceAt(c(), b, 5), "S");
}

TEST_F(CatalogItems, ANewReferenceKeepsTheCodeAndFitsItsField) {
    Category(0, "A");
    const int b = Block(0, "B");
    uint8_t rec[64] = {};
    // The reference has 31 characters, which with its NUL fill 32 bytes. A suffix can only fit if
    // the stem is shortened, so the copy keeps 29 characters and adds "_0", again 31.
    std::strcpy(reinterpret_cast<char*>(rec), "LONGREFERENCE0123456789ABCDEFGH");
    std::memcpy(rec + kElementCodeSpillOffset, "XY", 2);
    ASSERT_EQ(c()->AddItemInCluster(15, rec, b), 1);
    char before[40];
    CATALOG_ElementCode(rec, before);
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, b, -1, c(), b, 0, 1, 1), 1);
    const std::string r = ReferenceAt(c(), b, 1);
    EXPECT_EQ(r.size(), 31u);
    EXPECT_EQ(r.substr(r.size() - 2), "_0");
    char after[40];
    // The code is read through the same function before and after, so it must come out unchanged
    // although the reference bytes were rewritten and the spill bytes carry part of the data.
    CATALOG_ElementCode(c()->UseVList(kCatListElements)->UseItemInCluster(b, 1), after);
    EXPECT_STREQ(after, before);
}

// The block is copied twice, first into another category of the same catalogue and then into a
// second catalogue. What belongs to the block travels along in both cases; what its components
// call depends on the target.
TEST_F(CatalogItems, CopyingBlocksCarriesElementsTextsAndNames) {
    Category(0, "A");
    Category(1, "C");
    const int b = Block(0, "B", "script");
    Element(b, "E1");
    Element(b, "E2");
    Component(b, 0, 0, 0);
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 9, 1, 0, c(), 0, 0, 1, 0), 1);
    ASSERT_EQ(Count(9), 2);
    EXPECT_STREQ(
        static_cast<const char*>(c()->UseVList(kCatListBlockNames)->UseItemInCluster(1, 0)), "B");
    EXPECT_EQ(c()->UseVList(kCatListElements)->GetClusterNb(1, 0), 2);
    EXPECT_EQ(ReferenceAt(c(), 1, 1), "E2");
    EXPECT_STREQ(c()->UseItemText(kCatListBlocks, 1, kCellScript), "script");
    ASSERT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(1, 0), 1);
    // Within one catalogue the copied component still calls the original block in category 0, not
    // the copy.
    EXPECT_EQ(Get16(c()->UseVList(kCatListComponents)->UseItemInCluster(1, 0), 31), 0)
        << "same catalogue";

    CatalogPtr other = NewCatalogue();
    uint8_t cat[35] = "X";
    ASSERT_EQ(other->InsertItemInCluster(5, cat, 0, 0), 1);
    ASSERT_EQ(CATALOG::CopyItemsInCluster(other.get(), 9, 0, 0, c(), 0, 0, 1, 0), 1);
    ASSERT_EQ(other->UseVList(kCatListComponents)->GetClusterNb(0, 0), 1);
    const char* k =
        static_cast<const char*>(other->UseVList(kCatListComponents)->UseItemInCluster(0, 0));
    // Ranks mean nothing in another catalogue, where the same numbers could name unrelated items,
    // so category, block and element of the copied call are all reset to -1.
    EXPECT_EQ(Get16(k, 31), -1);
    EXPECT_EQ(Get16(k, 33), -1);
    EXPECT_EQ(Get16(k, 35), -1);
    EXPECT_EQ(CATALOG::CopyItemsInCluster(other.get(), 9, 0, 0, c(), 0, 0, 3, 0), 0)
        << "past the source cluster";
}

TEST_F(CatalogItems, AFailedCopyTakesBackWhatItInserted) {
    Category(0, "A");
    const int b = Block(0, "B");
    for (int i = 0; i < 12; ++i)
        Element(b, ("E" + std::to_string(i)).c_str());
    // The copies go in at position 0, so every inserted element shifts this call of element 5. A
    // copy that fails halfway must therefore undo the shifts as well as the insertions.
    Component(b, 0, 0, 5);
    // Each round copies the twelve elements under failing allocations from every point on
    // until the copy goes through; lists meet their growth at ever other items.
    int failures = 0;
    for (int round = 0; round < 6; ++round) {
        int r = 0;
        for (int skip = 0; !r && skip < 64; ++skip) {
            const std::string before = Snapshot();
            platform::HeapInjectFailures(skip, -1);
            // Twelve elements are inserted in front of themselves under new references. A failure
            // can strike after several have already gone in, and the snapshot then has to match
            // the state before the first of them.
            r = CATALOG::CopyItemsInCluster(c(), 15, b, 0, c(), b, 0, 12, 1);
            platform::HeapClearFailures();
            if (!r) {
                ++failures;
                ASSERT_EQ(Snapshot(), before) << "round " << round << ", allocation " << skip;
            }
        }
        ASSERT_EQ(r, 1);
    }
    EXPECT_GE(failures, 2);
}

TEST_F(CatalogItems, MovingABlockKeepsEveryCallAndLink) {
    Category(0, "A");
    Category(1, "B");
    const int b0 = Block(0, "b0");
    Block(0, "b1");
    Block(0, "b2");
    const int other = Block(1, "other");
    Element(b0, "E0");
    Element(other, "L", 0, 0);  // links b0
    Component(other, 0, 0, 0);  // calls b0's E0
    Component(other, 0, 2, -1); // calls b2
    // The target is the position after the move: b0, b1, b2 become b1, b2, b0. References to 0
    // must become 2, and references to 2 must become 1.
    ASSERT_EQ(c()->MoveItem(9, 0, 0, 2), 1);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(
            static_cast<const char*>(c()->UseVList(kCatListBlockNames)->UseItemInCluster(0, i)));
    EXPECT_EQ(names, (std::vector<std::string>{"b1", "b2", "b0"}));
    EXPECT_EQ(c()->UseVList(kCatListElements)->GetClusterNb(2, 0), 1)
        << "its elements moved with it";
    // "other" keeps absolute rank 3, because the move only reorders the three blocks in front of
    // it.
    const int o = 3;
    EXPECT_EQ(Get16(c()->UseVList(kCatListElements)->UseItemInCluster(o, 0), 48), 2);
    ASSERT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(o, 0), 2);
    const char* k0 =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(o, 0));
    const char* k1 =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(o, 1));
    EXPECT_EQ(Get16(k0, 33), 2);
    EXPECT_EQ(Get16(k0, 35), 0) << "the element call survived the move";
    EXPECT_EQ(Get16(k1, 33), 1);
    // With three blocks the last valid target is 2, so 3 is refused.
    EXPECT_EQ(c()->MoveItem(9, 0, 0, 3), 0);
    EXPECT_EQ(c()->MoveItem(17, o, 0, 1), 1) << "not a movable list: nothing to do";
}

TEST_F(CatalogItems, MovesUnderFailingAllocationsAreWholeOrNothing) {
    auto build = [&] {
        cat_ = NewCatalogue();
        Category(0, "A");
        Category(1, "B");
        const int b0 = Block(0, "b0");
        Block(0, "b1");
        Block(0, "b2");
        const int other = Block(1, "other");
        Element(b0, "E0");
        Element(b0, "E1");
        Element(other, "L", 0, 0);
        Component(other, 0, 0, 1);
        Component(other, 0, 2, -1);
        uint8_t choice[128] = {};
        ASSERT_EQ(c()->AddItemInCluster(21, choice, 0), 1);
        ASSERT_EQ(c()->AddItemInCluster(21, choice, 0), 1);
    };
    struct Case {
        int list, cluster, rank, target;
    };
    // Blocks are moved forwards and backwards, since the items in between shift in opposite
    // directions. The category move carries whole clusters, and the choice move concerns items
    // with an embedded price list.
    for (Case k : {Case{9, 0, 0, 2}, Case{9, 0, 2, 0}, Case{5, 0, 1, 0}, Case{21, 0, 0, 1}}) {
        SCOPED_TRACE(k.list);
        build();
        ASSERT_EQ(c()->MoveItem(k.list, k.cluster, k.rank, k.target), 1);
        const std::string expected = Snapshot();
        build();
        int moved = 0, failures = 0;
        for (int skip = 0; skip < 64 && !moved; ++skip) {
            const std::string before = Snapshot();
            platform::HeapInjectFailures(skip, -1);
            moved = c()->MoveItem(k.list, k.cluster, k.rank, k.target);
            platform::HeapClearFailures();
            if (!moved) {
                ++failures;
                ASSERT_EQ(Snapshot(), before) << "allocation " << skip;
            }
        }
        ASSERT_EQ(moved, 1);
        // At least one attempt must have failed; otherwise the move allocated nothing and the test
        // would have shown nothing about undoing it.
        EXPECT_GE(failures, 1);
        EXPECT_EQ(Snapshot(), expected);
    }
}

// The second data is a list of finish type entries, one cluster per model. One entry is written
// first in the flat form, so there is something that the later put must leave alone.
TEST_F(CatalogItems, AModelsSecondDataIsNotWrittenInUnflatForm) {
    uint8_t model[512] = {};
    ASSERT_EQ(c()->AddItemInCluster(24, model, 0), 1);
    const VLIST* types = c()->UseVList(kCatListModelFinishTypeRanks);
    ASSERT_NE(types, nullptr);
    std::vector<char> one(size_t(types->items.itemSize), 1);
    LIST data2;
    data2.Create(4, types->items.itemSize);
    ASSERT_EQ(data2.AddItem(one.data()), 1);
    ASSERT_EQ(c()->PutItemInCluster(24, model, nullptr, nullptr, &data2, 0, 0), 1);
    EXPECT_EQ(types->GetClusterNb(0, 0), 1) << "the flat form writes it";
    // The list now has two entries. If the put in unflat form wrote it, the cluster would grow to
    // 2; it reports success and leaves the count at 1.
    ASSERT_EQ(data2.AddItem(one.data()), 1);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    ASSERT_EQ(c()->IsUnflatForm(), 1);
    EXPECT_EQ(c()->PutItemInCluster(24, model, nullptr, nullptr, &data2, 0, 0), 1);
    EXPECT_EQ(types->GetClusterNb(0, 0), 1) << "the unflat form keeps what was there";
    data2.Destroy();
}

TEST_F(CatalogItems, PuttingAChoiceWithoutItsOwnPricesEmptiesItsPriceList) {
    // The flag word at 40: 0x80 gives a block choice its own prices, 0x0400 a model choice
    // (0x8000 keeps the model choice from owning a geometry set).
    struct Case {
        int list, flags;
        bool keeps;
    };
    // The flag byte: byte 40 of a block choice, byte 41 of a model choice (whose own decors,
    // bit 2 of byte 40, have nothing to do with its prices).
    for (Case k : {Case{21, 0x80, true}, Case{21, 0x00, false}, Case{21, 0x7F, false},
                   Case{32, 0x8400, true}, Case{32, 0x8000, false}, Case{32, 0x80FB, false},
                   Case{32, 0x8004, false}}) {
        SCOPED_TRACE(testing::Message() << k.list << " " << k.flags);
        cat_ = NewCatalogue();
        const int itemSize = c()->UseList(k.list)->itemSize;
        // The buffer must hold a whole item, because the stored bytes are copied into it later,
        // and be long enough for the fields written up to offset 87.
        std::vector<uint8_t> buffer(size_t(std::max(itemSize, 128)), 0);
        uint8_t* choice = buffer.data();
        Put16(choice, 84, -1);
        Put16(choice, 86, -1);
        Put16(choice, 40, k.list == 21 ? 0x80 : 0x8400); // inserted with prices of its own
        ASSERT_EQ(c()->AddItemInCluster(k.list, choice, 0), 1);
        // The LIST lies unaligned in the item: it is handled through aligned copies.
        char* stored = static_cast<char*>(c()->UseList(k.list)->UseItem(0));
        LIST prices;
        std::memcpy(static_cast<void*>(&prices), stored + kPriceListOffset, sizeof prices);
        const int size = prices.itemSize;
        std::vector<char> entry(size_t(size), 7);
        ASSERT_EQ(prices.AddItem(entry.data()), 1);
        // Adding an entry changed the header in the aligned copy, so it has to be written back.
        // Otherwise the item would still describe an empty list.
        std::memcpy(stored + kPriceListOffset, static_cast<const void*>(&prices), sizeof prices);
        // The record to put starts as an exact copy of the stored item, so its price list header
        // points to the same entries. Only the flag word then differs, and it alone decides
        // whether the prices stay.
        std::memcpy(choice, stored, size_t(itemSize));
        Put16(choice, 40, k.flags);
        ASSERT_EQ(c()->PutItemInCluster(k.list, choice, 0, 0), 1);
        std::memcpy(static_cast<void*>(&prices), stored + kPriceListOffset, sizeof prices);
        EXPECT_EQ(prices.count, k.keeps ? 1 : 0);
        // Emptying must keep the entry size. A list reset to all zeros would have count 0 too, but
        // could not take new prices.
        EXPECT_EQ(prices.itemSize, size) << "the LIST stays usable";
    }
}

// The third choice, marked 'c', gets one price and is moved to the front. The price must arrive
// with it, and the block field at 62 that refers to choice 2 must follow to 0.
TEST_F(CatalogItems, MovingAChoiceKeepsItsPriceList) {
    for (int i = 0; i < 3; ++i) {
        uint8_t choice[128] = {};
        choice[0] = uint8_t('a' + i);
        ASSERT_EQ(c()->AddItemInCluster(21, choice, 0), 1);
    }
    auto* prices = reinterpret_cast<LIST*>(
        static_cast<char*>(c()->UseList(kCatListBlockChoices)->UseItem(2)) + kPriceListOffset);
    std::vector<char> entry(size_t(prices->itemSize), 7);
    ASSERT_EQ(prices->AddItem(entry.data()), 1);
    uint8_t block[128] = {};
    Category(0, "A");
    Put16(block, 62, 2);
    ASSERT_EQ(c()->InsertItemInCluster(9, block, 0, 0), 1);
    ASSERT_EQ(c()->MoveItem(21, 0, 2, 0), 1);
    EXPECT_EQ(Item(21, 0)[0], 'c');
    LIST moved;
    std::memcpy(&moved, Item(21, 0) + kPriceListOffset, sizeof moved);
    EXPECT_EQ(moved.count, 1);
    EXPECT_EQ(Get16(Item(9, 0), 62), 0);
}

TEST_F(CatalogItems, RedirectingMovesReferencesWithTheirChain) {
    Category(0, "A");
    Category(1, "B");
    const int b = Block(0, "b");
    Block(1, "c");
    Component(b, 0, 0, 3);
    Component(b, 1, 0, 3);
    // The old chain comes first and the new one second, each starting with the item itself and
    // followed by its parents. Block 0 of category 0 becomes block 4 of category 1, a block this
    // catalogue does not contain, so only the references are rewritten.
    ASSERT_EQ(c()->RedirectReferences(9, 0, 0, -1, 4, 1, -1), 1);
    const char* k0 =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(b, 0));
    const char* k1 =
        static_cast<const char*>(c()->UseVList(kCatListComponents)->UseItemInCluster(b, 1));
    EXPECT_EQ(Get16(k0, 31), 1);
    EXPECT_EQ(Get16(k0, 33), 4);
    EXPECT_EQ(Get16(k1, 33), 0) << "another category's block 0";
    // The old chain, element 3 of block 4 of category 1, matches the first component only because
    // of the redirection before. The second component calls element 3 of block 0, so it keeps 3.
    ASSERT_EQ(c()->RedirectReferences(15, 3, 4, 1, 7, -1, -1), 1);
    EXPECT_EQ(Get16(k0, 35), 7);
    EXPECT_EQ(Get16(k1, 35), 3);
}

TEST_F(CatalogItems, RemovingATextureReleasesItsOwnEmbeddedFile) {
    uint8_t desc[256] = "oak.jpg";
    LIST bytes;
    bytes.Create(16, 1);
    bytes.AddString("OAK");
    ASSERT_EQ(c()->InsertItemInCluster(69, desc, &bytes, 0, -1), 1);
    std::memcpy(desc, "pine.jpg", 9);
    ASSERT_EQ(c()->InsertItemInCluster(69, desc, &bytes, 0, -1), 1);
    bytes.Destroy();
    // File 0 has one user and file 1 has two. Removing texture 0 must therefore release its file,
    // while removing one of the other two must not.
    for (int file : {0, 1, 1}) {
        uint8_t tex[58] = {};
        uint8_t mat[256] = {};
        Put16(mat, 70, -1);
        Put16(mat, 72, -1);
        Put16(mat, 126, file);
        ASSERT_EQ(c()->InsertItemInCluster(4, tex, mat, nullptr, nullptr, 0, -1), 1);
    }
    ASSERT_EQ(c()->RemoveItemsInClusterTessark(4, 0, 0, 1), 1);
    EXPECT_EQ(Count(69), 1);
    EXPECT_EQ(c()->UseVList(kCatListEmbeddedBytes)->clusters.count, 1);
    EXPECT_EQ(Get16(Item(39, 0), 126), 0) << "pine.jpg moved down";
    // Two textures remain, so a range of two from position 1 is one too long. The range has to be
    // checked before any file is released.
    EXPECT_EQ(c()->RemoveItemsInClusterTessark(4, 0, 1, 2), 0) << "past the end";
    EXPECT_EQ(Count(69), 1) << "a refused removal releases nothing";
    EXPECT_EQ(Get16(Item(39, 1), 126), 0);
    // Whether the file is still used is counted without allocating: a failing allocation
    // never makes a shared file look unused.
    int removed = 0;
    for (int skip = 0; skip < 32 && !removed; ++skip) {
        platform::HeapInjectFailures(skip, -1);
        removed = c()->RemoveItemsInClusterTessark(4, 0, 0, 1);
        platform::HeapClearFailures();
    }
    ASSERT_EQ(removed, 1);
    EXPECT_EQ(Count(4), 1);
    EXPECT_EQ(Count(69), 1) << "still used by the last texture";
    EXPECT_EQ(Get16(Item(39, 0), 126), 0);
    EXPECT_EQ(c()->RemoveItemsInClusterTessark(4, 0, 0, -1), 0);
}

TEST_F(CatalogItems, InsertedItemsGetTheirFixUps) {
    Category(0, "A");
    uint8_t block[128] = {};
    for (int at = 46; at < 62; at += 2)
        Put16(block, at, -1);
    // The elements are added before the second block is inserted, because a block's element base
    // is worked out at insertion from the blocks in front of it.
    block[4] = 0x02; // priced: its elements are numbered
    ASSERT_EQ(c()->InsertItemInCluster(9, block, 0, -1), 1);
    Element(0, "E0");
    Element(0, "E1");
    Put16(block, 48, 3);
    ASSERT_EQ(c()->InsertItemInCluster(9, block, 0, -1), 1);
    EXPECT_EQ(Item(9, 0)[3] & 0x40, 0);
    EXPECT_EQ(Item(9, 1)[3] & 0x40, 0x40) << "it has a finish type";
    EXPECT_EQ(Get16(Item(9, 1), 90), 2) << "element base after the two of the block before";
    uint8_t component[256] = {};
    component[204] = 1;
    ASSERT_EQ(c()->AddItemInCluster(17, component, 0), 1);
    EXPECT_EQ(Get16(c()->UseVList(kCatListComponents)->UseItemInCluster(0, 0), 87) & 0x400, 0x400);
    // The same bit is worked out again on a put: it was set with byte 204 alone, and a value in
    // byte 188 clears it, so a stale bit from the insertion must not survive.
    component[188] = 5;
    ASSERT_EQ(c()->PutItemInCluster(17, component, 0, 0), 1);
    EXPECT_EQ(Get16(c()->UseVList(kCatListComponents)->UseItemInCluster(0, 0), 87) & 0x400, 0);
}

TEST_F(CatalogItems, PerLineElementsBringTheirOwnCategoryFamilyAndBlock) {
    // The mode has to be set before the first element goes in. In it, cluster -1 means that no
    // block exists yet, and the insertion creates category, family and block around the element.
    c()->extendedFlags |= CATEXT_PER_LINE;
    uint8_t e[64] = "FIRST";
    ASSERT_EQ(c()->InsertItemInCluster(15, e, -1, 0), 1);
    std::memcpy(e, "SECOND", 7);
    ASSERT_EQ(c()->InsertItemInCluster(15, e, -1, 0), 1);
    ASSERT_EQ(Count(5), 2);
    ASSERT_EQ(Count(44), 2);
    ASSERT_EQ(Count(9), 2);
    EXPECT_STREQ(Item(5, 0), "=");
    EXPECT_STREQ(
        static_cast<const char*>(c()->UseVList(kCatListBlockNames)->UseItemInCluster(0, 0)), "=");
    EXPECT_STREQ(c()->UseItemText(kCatListBlocks, 0, kCellScript), "=");
    EXPECT_EQ(Get16(Item(9, 0), 3) & 0x100, 0x100);
    EXPECT_EQ(Get16(Item(9, 1), kBlockFamilyOffset), 1) << "the family moved up with its line";
    EXPECT_EQ(ReferenceAt(c(), 0, 0), "SECOND");
    EXPECT_EQ(ReferenceAt(c(), 1, 0), "FIRST");

    // Removing the element that was its line's sole content takes the surrounding category, family
    // and block with it, so the lists stay in step. The family number of the remaining block drops
    // from 1 to 0.
    ASSERT_EQ(c()->RemoveItemsInCluster(15, 0, 0, 1), 1);
    EXPECT_EQ(Count(5), 1);
    EXPECT_EQ(Count(44), 1);
    EXPECT_EQ(Count(9), 1);
    EXPECT_EQ(Get16(Item(9, 0), kBlockFamilyOffset), 0);
    EXPECT_EQ(ReferenceAt(c(), 0, 0), "FIRST");
}

} // namespace
