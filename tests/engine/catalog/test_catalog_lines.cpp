// Table lines: the lines and clusters a catalogue editor shows and the list ranks behind them,
// and blank lines appended, inserted and deleted.
#include "test_catalog_variant.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_lines.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cattest;

namespace {

class TableLines : public PricedCatalogue {
  protected:
    // A 3D drawing (list 34); a standard one carries an entity number.
    void Drawing(const char* name, int entity, int position = -1) {
        uint8_t rec[64] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 24);
        Put16(rec, 40, entity);
        ASSERT_EQ(c()->InsertItemInCluster(34, rec, 0, position), 1);
    }
    std::string Name(int list, int rank) {
        return static_cast<const char*>(c()->UseList(list)->UseItem(rank));
    }
};

TEST_F(TableLines, StandardItemsAtTheHeadAreNotShown) {
    for (const char* n : {"S0", "S1", "S2"})
        Drawing(n, 1);
    Drawing("U0", 0);
    Drawing("U1", 0);
    int parent = -1, own = -1;
    ASSERT_EQ(c()->GetLeadingStandardCounts(34, &parent, &own), 1);
    EXPECT_EQ(own, 3);
    EXPECT_EQ(parent, 0) << "an unclustered list has no parent";
    int32_t cluster = -1, line = 0;
    ASSERT_EQ(c()->TableLineToItem(34, 0, &cluster, &line), 1);
    EXPECT_EQ(cluster, 0);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(c()->ItemRankToTableLine(34, 3), 0);
    EXPECT_EQ(c()->ItemRankToTableLine(34, 4), 1);
    // Appending goes after the user items; the rank of the first new one comes back.
    int32_t first = -1;
    ASSERT_EQ(c()->AppendEmptyItems(34, 0, 2, &first), 1);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(Count(34), 7);
}

TEST_F(TableLines, ListsWhoseStandardItemsComeLastShowEveryLine) {
    // Categories: the fixture's user category, then two standard ones at the end.
    for (const char* n : {"@A", "@B"}) {
        uint8_t rec[35] = {};
        std::strcpy(reinterpret_cast<char*>(rec), n);
        rec[31] = '@';
        ASSERT_EQ(c()->InsertItemInCluster(5, rec, 0, -1), 1);
    }
    int parent = -1, own = -1;
    c()->GetLeadingStandardCounts(5, &parent, &own);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(parent, 0);
    EXPECT_EQ(c()->ItemRankToTableLine(5, 2), 2);
    int32_t cluster = -1, line = 1;
    ASSERT_EQ(c()->TableLineToItem(5, 0, &cluster, &line), 1);
    EXPECT_EQ(line, 1);
    // New lines go before the two standard items that close the list.
    int32_t first = -1;
    ASSERT_EQ(c()->AppendEmptyItems(5, 0, 2, &first), 1);
    EXPECT_EQ(first, 1);
    ASSERT_EQ(Count(5), 5);
    EXPECT_EQ(Name(5, 3), "@A");
    EXPECT_EQ(Name(5, 4), "@B");
}

TEST_F(TableLines, ClustersOfAClusteredListSkipTheStandardParents) {
    // Three standard 3D drawings head list 34; list 36 (their primitives) is clustered by it.
    for (const char* n : {"S0", "S1", "S2"})
        Drawing(n, 1);
    Drawing("U0", 0);
    int parent = -1, own = -1;
    c()->GetLeadingStandardCounts(36, &parent, &own);
    EXPECT_EQ(parent, 3);
    int32_t cluster = 0, line = 0;
    ASSERT_EQ(c()->TableLineToItem(36, 0, &cluster, &line), 1);
    EXPECT_EQ(cluster, 3) << "table cluster 0 is the first user drawing";
    EXPECT_EQ(line, 0);
    // An absolute rank is split into cluster and item.
    ASSERT_EQ(c()->InsertEmptyItems(36, 3, 0, 2), 1);
    cluster = -1;
    line = 1;
    ASSERT_EQ(c()->TableLineToItem(36, 0, &cluster, &line), 1);
    EXPECT_EQ(cluster, 3);
    EXPECT_EQ(line, 1);
}

TEST_F(TableLines, ModelChoiceClustersAreCountedInTheirSubTable) {
    // Model finish types: a handle kind (24) and two others.
    for (int kind : {1, 24, 2}) {
        uint8_t rec[32] = {};
        rec[30] = uint8_t(kind);
        ASSERT_TRUE(c()->UseList(kCatListModelFinishTypes)->AddItem(rec));
    }
    EXPECT_EQ(c()->SubTableRankToModelFinishType(0, 1), 1);
    EXPECT_EQ(c()->SubTableRankToModelFinishType(1, 0), 2);
    int32_t cluster = 1, line = 0;
    EXPECT_EQ(c()->TableLineToItem(32, 1, &cluster, &line), 0) << "one handle finish type";
    cluster = 2;
    EXPECT_EQ(c()->TableLineToItem(32, 0, &cluster, &line), 0) << "two other finish types";
    cluster = 1;
    EXPECT_EQ(c()->TableLineToItem(32, 0, &cluster, &line), 1);
    EXPECT_EQ(cluster, 2);
}

TEST_F(TableLines, TheFirstTableOfTheLaterSetsGrowsInEverySet) {
    while (Count(33) < 6)
        ASSERT_EQ(c()->AddGeometrySet(), 1);
    ASSERT_EQ(Count(33), 6);
    EXPECT_EQ(CATALOG_IsSharedGeometryTable(2020), 1);
    EXPECT_EQ(CATALOG_IsSharedGeometryTable(2015), 0);
    EXPECT_EQ(CATALOG_IsSharedGeometryTable(2022), 0);
    auto counts = [&] {
        std::vector<int> out;
        for (int list : {2015, 2020, 2022, 2025, 2027})
            out.push_back(Count(list));
        return out;
    };
    const std::vector<int> start = counts();
    ASSERT_EQ(c()->InsertEmptyItems(2020, 0, 0, 2), 1);
    std::vector<int> now = counts();
    EXPECT_EQ(now[0], start[0]) << "set 3 is not one of them";
    EXPECT_EQ(now[1], start[1] + 2);
    EXPECT_EQ(now[3], start[3] + 2);
    // The primitives of set 4 change alone. (List 2021 holds the primitives' clusters, no
    // lines of its own: it takes none.)
    ASSERT_EQ(c()->InsertEmptyItems(2022, 0, 0, 2), 1);
    EXPECT_EQ(Count(2022), now[2] + 2);
    EXPECT_EQ(Count(2027), now[4]);
    EXPECT_EQ(c()->InsertEmptyItems(2021, 0, 0, 1), 0);
    now = counts();
    // Deleting takes the lines out of every set again; a range past one set's end does nothing.
    EXPECT_EQ(c()->DeleteItems(2020, 0, 0, now[1] + 1), 0);
    EXPECT_EQ(counts(), now);
    ASSERT_EQ(c()->DeleteItems(2020, 0, 0, 1), 1);
    EXPECT_EQ(Count(2020), now[1] - 1);
    EXPECT_EQ(Count(2025), now[3] - 1);
    // Appending too.
    int32_t first = -1;
    ASSERT_EQ(c()->AppendEmptyItems(2025, 0, 1, &first), 1);
    EXPECT_EQ(Count(2020), now[1]);
    EXPECT_EQ(Count(2025), now[3]);
    EXPECT_EQ(first, now[3] - 1);
}

TEST_F(TableLines, AFailedInsertionInOneSetLeavesEverySetAsItWas) {
    while (Count(33) < 7)
        ASSERT_EQ(c()->AddGeometrySet(), 1);
    int failures = 0, done = 0;
    for (int n = 0; n < 20; ++n) {
        const int a = Count(2020), b = Count(2025), d = Count(2030);
        done = 0;
        for (int skip = 0; skip < 24 && !done; ++skip) {
            platform::HeapInjectFailures(skip, -1);
            done = c()->InsertEmptyItems(2025, 0, 0, 3);
            platform::HeapClearFailures();
            if (!done) {
                ++failures;
                ASSERT_EQ(Count(2020), a);
                ASSERT_EQ(Count(2025), b);
                ASSERT_EQ(Count(2030), d);
            }
        }
        ASSERT_EQ(done, 1);
        EXPECT_EQ(Count(2030), d + 3);
    }
    EXPECT_GE(failures, 1);
}

TEST_F(TableLines, ElementsAndBlocksGetBlankLinesWithTheirDefaults) {
    const int block = Block(BLOCKF_PRICED | BLOCKF_MODEL_PRICES);
    Model("M");
    ASSERT_EQ(c()->InsertEmptyItems(15, block, 0, 3), 1);
    EXPECT_EQ(c()->UseVList(kCatListElements)->GetClusterNb(block, 0), 3);
    EXPECT_EQ(PriceCount(24, 0), 3) << "each line got its price row";
    ASSERT_EQ(c()->DeleteItems(15, block, 1, 2), 1);
    EXPECT_EQ(c()->UseVList(kCatListElements)->GetClusterNb(block, 0), 1);
    EXPECT_EQ(PriceCount(24, 0), 1);
    EXPECT_EQ(c()->InsertEmptyItems(15, block, 5, 1), 0) << "past the cluster's end";
    EXPECT_EQ(c()->DeleteItems(15, block, 0, 2), 0);
    EXPECT_EQ(c()->AppendEmptyItems(15, 99, 1, nullptr), 0);
}

// A block finds its model price rows from a 16-bit base: rows past 32,768 are refused, and
// the user is told, instead of a base that wraps round to another block's rows.
std::vector<std::string> g_limitBoxes;
int RecordLimitBox(const char* text, const char*, unsigned) {
    g_limitBoxes.push_back(text ? text : "");
    return orvex::kIdOk;
}

TEST_F(TableLines, ModelPriceRowsStopAtTheSixteenBitLimitWithAMessage) {
    const int block = Block(BLOCKF_PRICED | BLOCKF_MODEL_PRICES);
    Model("M");
    ASSERT_EQ(c()->InsertEmptyItems(15, block, 0, 2), 1);
    g_limitBoxes.clear();
    orvex::SetMessageBoxHook(RecordLimitBox);
    struct Unhook {
        ~Unhook() { orvex::SetMessageBoxHook(nullptr); }
    } unhook;
    EXPECT_EQ(c()->InsertModelPriceItems(block, 2, 32767), 0);
    ASSERT_EQ(g_limitBoxes.size(), 1u);
    EXPECT_NE(g_limitBoxes[0].find("32768"), std::string::npos);
    EXPECT_EQ(PriceCount(24, 0), 2) << "nothing inserted";
    EXPECT_EQ(c()->InsertModelPriceItems(block, 2, 32766), 1) << "the last row that fits";
    EXPECT_EQ(PriceCount(24, 0), 32768);
    EXPECT_EQ(g_limitBoxes.size(), 1u);
}

TEST_F(TableLines, PerLineElementsAreAppendedAfterTheUserCategories) {
    cat_ = NewCatalogue();
    c()->extendedFlags |= CATEXT_PER_LINE;
    int32_t first = -1;
    ASSERT_EQ(c()->AppendEmptyItems(15, -1, 2, &first), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Count(5), 2);
    EXPECT_EQ(Count(15), 2);
    // A standard category at the end stays there.
    uint8_t standard[35] = "@S";
    standard[31] = '@';
    ASSERT_EQ(c()->InsertItemInCluster(5, standard, 0, -1), 1);
    ASSERT_EQ(c()->AppendEmptyItems(15, -1, 1, &first), 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(Name(5, 3), "@S");
}

} // namespace
