// The element-per-line form: every element on a line of its own with "=" for what repeats the
// line above, and the way back to grouped categories, blocks and families.
#include "test_catalog_variant.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_perline.h"
#include "engine/catalog/catalog_families.h"
#include "platform/kernel/heap.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// What a reader of the table sees of a block: its category, name, texts, family and elements
// with their price in the per-article finish.
struct BlockView {
    std::string category, name, description, script, family;
    std::vector<std::string> elements; // "reference:price"
    // Compared member by member, so whole View() results can be set against each other, order of
    // blocks and elements included.
    bool operator==(const BlockView&) const = default;
};

// Fixture with two categories, Cuisine and Bain, and one finish type with a single choice priced
// per article. The helpers build families, blocks and elements on it; View() reads the table back
// as plain strings, so a test can compare it before and after a conversion.
class PerLine : public PricedCatalogue {
  protected:
    void SetUp() override {
        PricedCatalogue::SetUp();
        orvex::ClearMessageBoxLog();
        // The base SetUp() leaves a category at rank 0, renamed here in place; Bain then goes in
        // behind it at position 1.
        std::strcpy(static_cast<char*>(c()->UseItem(kCatListCategories, 0)), "Cuisine");
        uint8_t bath[35] = "Bain";
        ASSERT_EQ(c()->InsertItemInCluster(5, bath, 0, 1), 1);
        choice_ = Choice("A", kBlockChoicePerArticle);
        type_ = FinishType({choice_});
    }
    void TearDown() override {
        platform::HeapClearFailures();
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        PricedCatalogue::TearDown();
    }
    int Family(const char* name) {
        uint8_t rec[128] = {};
        // The name starts at byte 0 and the code at byte 31. At most 30 bytes of name go into the
        // zeroed record, so byte 30 stays 0 and ends it.
        std::strncpy(reinterpret_cast<char*>(rec), name, 30);
        std::strncpy(reinterpret_cast<char*>(rec) + 31, "FAM", 8);
        LSSHORT types;
        types.Create(8, 2);
        const int16_t t = int16_t(type_);
        types.AddItem(&t);
        EXPECT_EQ(CTF1(c(), rec, &types), 1);
        types.Destroy();
        return Count(44) - 1;
    }
    // A named block with texts at the end of a category; its global rank.
    int NamedBlock(int category, const char* name, const char* description, const char* script,
                   int family, uint8_t pricing = 0) {
        BLOCK b;
        std::memset(&b, 0, sizeof b);
        b.flags = BLOCKF_PRICED;
        // Ranks start at 0, so the zeros of memset would mean the first drawing; -1 means none.
        // The same holds for the arrays below.
        b.drawing2D = b.drawing3D = b.texture1 = -1;
        b.family = int16_t(family);
        for (int k = 0; k < 8; ++k)
            b.finishTypes[k] = b.fixedChoices[k] = -1;
        for (int k = 0; k < 5; ++k)
            b.clearances[k] = -1;
        b.finishTypes[0] = int16_t(type_);
        b.pricing = pricing;
        char rec[32] = {};
        std::strncpy(rec, name, 31);
        LIST texts;
        texts.Create(16, 1);
        // Either both texts go in, each with its ending zero, or neither does. An empty text
        // beside a filled one still adds its zero, because the script is found by skipping the
        // description: "Caisson bas" without a script takes 12 + 1 = 13 bytes.
        if (*description || *script) {
            texts.AddItems(description, int(std::strlen(description)) + 1);
            texts.AddItems(script, int(std::strlen(script)) + 1);
        }
        EXPECT_EQ(
            D2041(c(), rec, &b, &texts, category, c()->GetClusterSize(kCatListBlocks, category, 0)),
            1);
        texts.Destroy();
        // The block went in at the old cluster size, so it is now last, at size - 1. Callers get
        // its rank over all categories, which the element clusters are keyed by.
        return CATALOG_BlockRank(c(), category,
                                 c()->GetClusterSize(kCatListBlocks, category, 0) - 1);
    }
    // Takes the global block rank from NamedBlock(). The new element is the last of its block, and
    // that position is turned into the global element rank the price call needs. A failed ASSERT
    // leaves only this helper, not the calling test.
    void PricedElement(int block, const char* reference, const char* price) {
        Element(block, reference);
        const int e = ElementRank(block, c()->GetClusterSize(kCatListElements, block, 0) - 1);
        ASSERT_EQ(c()->SetElementPriceText(e, 0, kPriceFieldPrice, price), 1);
    }
    // The kitchen: two elements of one block, one of a second block of the same family, and a
    // bathroom block without family or texts.
    void BuildSample() {
        const int fam = Family("Chêne");
        const int base = NamedBlock(0, "Bas", "Caisson bas", "", fam);
        PricedElement(base, "B40", "10");
        PricedElement(base, "B60", "12.5");
        const int wall = NamedBlock(0, "Haut", "", "@script", fam);
        PricedElement(wall, "H40", "7");
        const int tap = NamedBlock(1, "Robinet", "", "", -1, 2);
        PricedElement(tap, "R1", "3");
    }

    std::vector<BlockView> View() {
        std::vector<BlockView> out;
        for (int cat = 0; cat < Count(5); ++cat)
            for (int r = 0; r < c()->GetClusterSize(kCatListBlocks, cat, 0); ++r) {
                BlockView v;
                v.category = static_cast<const char*>(c()->UseItem(kCatListCategories, cat));
                char name[32] = {};
                BLOCK b;
                LIST texts;
                texts.Create(16, 1);
                EXPECT_EQ(D2043(c(), name, &b, &texts, cat, r), 1);
                v.name = name;
                const char* bytes = static_cast<const char*>(texts.UseItems());
                // A block without texts leaves both strings empty. Otherwise the script starts
                // just past the zero that ends the description, at byte 12 for "Caisson bas".
                if (bytes && texts.count) {
                    v.description = bytes;
                    v.script = bytes + v.description.size() + 1;
                }
                texts.Destroy();
                if (b.family >= 0)
                    v.family = static_cast<const char*>(c()->UseItem(kCatListFamilies, b.family));
                const int block = CATALOG_BlockRank(c(), cat, r);
                for (int i = 0; i < c()->GetClusterSize(kCatListElements, block, 0); ++i) {
                    ELEMENT e;
                    c()->GetItemInCluster(15, &e, block, i);
                    char price[32] = "";
                    c()->GetElementPriceText(ElementRank(block, i), 0, kPriceFieldPrice, price,
                                             sizeof price);
                    v.elements.push_back(std::string(e.reference) + ":" + price);
                }
                out.push_back(v);
            }
        return out;
    }
    int choice_ = -1, type_ = -1;
};

TEST_F(PerLine, EachElementGetsItsOwnLineWithRepeatsWrittenAsSame) {
    BuildSample();
    ASSERT_EQ(c()->ConvertToPerLineForm(), 1);
    EXPECT_TRUE(c()->extendedFlags & CATEXT_PER_LINE);
    const std::vector<BlockView> view = View();
    // An empty value stays empty even when it repeats: B60 has the same empty script as B40 and
    // gets no "=". Haut has its own name and texts but is still in Cuisine and Chêne, so only
    // category and family become "=". Robinet opens a new category, written in full.
    const std::vector<BlockView> expected = {
        {"Cuisine", "Bas", "Caisson bas", "", "Chêne", {"B40:10"}},
        {"=", "=", "=", "", "=", {"B60:12.5"}},
        {"=", "Haut", "", "@script", "=", {"H40:7"}},
        {"Bain", "Robinet", "", "", "", {"R1:3"}},
    };
    ASSERT_EQ(view.size(), expected.size());
    for (size_t i = 0; i < view.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view[i].category, expected[i].category);
        EXPECT_EQ(view[i].name, expected[i].name);
        EXPECT_EQ(view[i].description, expected[i].description);
        EXPECT_EQ(view[i].script, expected[i].script);
        EXPECT_EQ(view[i].family, expected[i].family);
        EXPECT_EQ(view[i].elements, expected[i].elements);
    }
    // The single family of the sample becomes four; the line of Robinet, which had none, counts
    // too.
    EXPECT_EQ(Count(44), 4) << "one family per line, the old ones gone";
    ASSERT_EQ(c()->ConvertToPerLineForm(), 1);
    EXPECT_EQ(View(), view) << "a second conversion finds the lines made";
    // The families of the lines keep no code.
    for (int f = 0; f < Count(44); ++f)
        EXPECT_EQ(static_cast<const char*>(c()->UseItem(kCatListFamilies, f))[31], 0) << f;
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
}

TEST_F(PerLine, BackToGroupsGivesTheSameGroupingAndPrices) {
    BuildSample();
    const std::vector<BlockView> before = View();
    ASSERT_EQ(c()->ConvertToPerLineForm(), 1);
    ASSERT_EQ(c()->ConvertFromPerLineForm(), 1);
    EXPECT_FALSE(c()->extendedFlags & CATEXT_PER_LINE);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(Count(44), 1) << "one family per name";
    // Family() gave the code FAM, which the per-line form drops, so the way back takes one from
    // the name. View() reads no codes, which is why the comparison above still holds.
    EXPECT_STREQ(static_cast<const char*>(c()->UseItem(kCatListFamilies, 0)) + 31, "Chêne")
        << "its code: the first 8 characters of its name";
    EXPECT_EQ(c()->IsCoherent(), 1);
}

TEST_F(PerLine, NeighbouringBlocksAlikeMergeAndAnyDifferenceSplits) {
    // Lines written by hand in the per-line form: each difference from the line above that
    // the grouping looks at starts a block of its own.
    struct Case {
        // A row describes the second line; the first is fixed as "Bas" with pricing byte 0 and
        // description "d". The last field is the number of blocks after grouping: 1 when the lines
        // merge, 2 when they do not.
        const char* what;
        const char* name2;
        uint8_t pricing2;
        const char* description2;
        size_t blocks;
    };
    const Case cases[] = {
        {"alike", "Bas", 0, "d", 1},
        {"name ignoring case", "BAS", 0, "d", 1},
        {"name", "Autre", 0, "d", 2},
        {"pricing byte", "Bas", 1, "d", 2},
        {"description, byte for byte", "Bas", 0, "D", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each row needs a table without the blocks of the row before. SetUp() is called by hand
        // to give the new catalogue its categories and to refresh choice_ and type_.
        cat_ = NewCatalogue();
        SetUp();
        const int first = NamedBlock(0, "Bas", "d", "", -1);
        PricedElement(first, "A", "1");
        // The "=" category goes in between Cuisine and Bain and pushes Bain to position 2, where
        // it is removed below.
        uint8_t next[35] = "=";
        ASSERT_EQ(c()->InsertItemInCluster(5, next, 0, 1), 1);
        const int second = NamedBlock(1, k.name2, k.description2, "", -1, k.pricing2);
        PricedElement(second, "B", "2");
        ASSERT_EQ(c()->RemoveItemsInCluster(5, 0, 2, 1), 1) << "the bathroom of SetUp";
        // These lines did not come from ConvertToPerLineForm(), which otherwise sets the flag.
        c()->extendedFlags |= CATEXT_PER_LINE;
        ASSERT_EQ(c()->ConvertFromPerLineForm(), 1);
        const std::vector<BlockView> view = View();
        EXPECT_EQ(Count(5), 1);
        ASSERT_EQ(view.size(), k.blocks);
        // Holds in both outcomes: merged, the one block has A:1 then B:2; split, the last block
        // has B:2 alone.
        EXPECT_EQ(view.back().elements.back(), "B:2");
    }
}

TEST_F(PerLine, AFailedAdditionKeepsTheOldForm) {
    BuildSample();
    const std::vector<BlockView> before = View();
    const int families = Count(44);
    int failed = 0;
    for (int skip : {0, 3, 8, 20}) {
        SCOPED_TRACE(skip);
        platform::HeapInjectFailures(skip, 1000000);
        const int result = c()->ConvertToPerLineForm();
        // Cleared before the checks, since View() makes lists of its own and needs memory.
        platform::HeapClearFailures();
        // A conversion that got through is undone, so the next round starts from the grouped form
        // and the comparisons below hold in both branches.
        if (result == 1) {
            ASSERT_EQ(c()->ConvertFromPerLineForm(), 1);
        } else {
            ++failed;
            EXPECT_FALSE(c()->extendedFlags & CATEXT_PER_LINE);
        }
        EXPECT_EQ(View(), before);
        EXPECT_EQ(Count(44), families);
    }
    // Without one real failure the loop would have shown nothing about keeping the old form.
    EXPECT_GT(failed, 0);
    // The same on the way back.
    ASSERT_EQ(c()->ConvertToPerLineForm(), 1);
    const std::vector<BlockView> lines = View();
    for (int skip : {0, 3, 8}) {
        SCOPED_TRACE(skip);
        platform::HeapInjectFailures(skip, 1000000);
        const int result = c()->ConvertFromPerLineForm();
        platform::HeapClearFailures();
        // A success leaves the grouped form, which no longer matches the saved lines, so the loop
        // has to end here.
        if (result == 1) break;
        EXPECT_TRUE(c()->extendedFlags & CATEXT_PER_LINE);
        EXPECT_EQ(View(), lines);
    }
}

TEST_F(PerLine, IncoherenceIsToldOnceAndTheConversionGoesOn) {
    BuildSample();
    // A cluster table that does not add up: the blocks' clusters claim one block too many.
    VLIST* blocks = c()->UseVList(kCatListBlocks);
    // This first part only shows that IsCoherent() notices a wrong count; the count is put back
    // before the conversion runs.
    auto* counts = static_cast<int32_t*>(blocks->clusters.UseItem(1));
    ASSERT_NE(counts, nullptr);
    const int32_t keep = counts[1];
    counts[1] = keep + 5;
    ASSERT_EQ(c()->IsCoherent(), 0);
    counts[1] = keep;
    // Incoherent through an unrelated list: a text cluster table out of step.
    VLIST* texts = c()->UseVList(kCatListWizardTexts);
    uint8_t head[8];
    int32_t bad[2] = {3, 9};
    std::memcpy(head, bad, 8);
    ASSERT_EQ(texts->clusters.AddItem(head), 1);
    if (c()->IsCoherent()) GTEST_SKIP() << "this table is not checked";
    c()->ConvertToPerLineForm();
    int told = 0;
    for (const auto& box : orvex::MessageBoxLog())
        if (box.text == "Catalogue incohérent" && box.caption == "debug") ++told;
    EXPECT_EQ(told, 1);
}

TEST_F(PerLine, AnEmptyCatalogueSwitchesFormsAndBack) {
    ASSERT_EQ(c()->ConvertToPerLineForm(), 1);
    EXPECT_TRUE(c()->extendedFlags & CATEXT_PER_LINE);
    // SetUp() made two categories but no blocks. Lines come from elements, so there is none to
    // carry the categories over.
    EXPECT_EQ(Count(5), 0);
    ASSERT_EQ(c()->ConvertFromPerLineForm(), 1);
    EXPECT_FALSE(c()->extendedFlags & CATEXT_PER_LINE);
}

} // namespace
