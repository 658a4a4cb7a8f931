// User scripts and the standard numbering level.
#include "catalog_blocks_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace cattest;

namespace {

class UserScripts : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        cat_ = Category("C", "C");
        Block(cat_, "Base", 0x001C, -1, "BASE");
        Element(cat_, 0, "B40", 0, 400, 580, 720);
        Element(cat_, 0, "B60", 0, 600, 580, 720);
        Element(cat_, 0, "B80", 0, 800, 580, 720);
        Block(cat_, "Door", 0x001C, -1, "DOOR");
        Element(cat_, 1, "D1", 0, 600, 20, 700);
    }
    int cat_ = 0;
};

} // namespace

TEST_F(UserScripts, SameScriptsShareOneBlock) {
    EXPECT_EQ(c()->GetUserScriptCategory(), -1);
    int created = -1;
    const int e = c()->GetUserScriptElement(1, "BASE  DOOR", &created);
    ASSERT_GE(e, 0);
    EXPECT_EQ(created, 1);
    const int category = c()->GetUserScriptCategory();
    ASSERT_GE(category, 0);
    char name[64] = {};
    c()->GetItemName(name, 5, category, 0, 0, sizeof name);
    EXPECT_STREQ(name, "@User scripts");
    const int blocks = c()->UseList(9)->count;
    const int elements = c()->UseList(15)->count;

    // Blanks and case do not make another script; the element nearest in size is chosen.
    struct Case {
        int given;
        const char* script;
        int index; // in the user-script block
    } cases[] = {{1, "base door", 1}, {0, "\tBASE\r\n door  ", 0}, {2, " Base Door", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        created = -1;
        const int got = c()->GetUserScriptElement(k.given, k.script, &created);
        EXPECT_EQ(created, 0);
        EXPECT_EQ(got, e - 1 + k.index);
    }
    EXPECT_EQ(c()->UseList(9)->count, blocks);
    EXPECT_EQ(c()->UseList(15)->count, elements);

    // Another script makes another block in the same category.
    EXPECT_GE(c()->GetUserScriptElement(1, "BASE", &created), 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(c()->UseList(9)->count, blocks + 1);
    EXPECT_EQ(c()->GetUserScriptCategory(), category);
    EXPECT_EQ(c()->GetUserScriptElement(99999, "BASE", &created), -1);
}

TEST_F(UserScripts, NumberingLevels) {
    EXPECT_EQ(c()->SetStandardNumberingLevel(2), 1);
    EXPECT_EQ(int(c()->numberingLevel), 20000);
    // Coming down unnumbers what belongs to the levels given up.
    const int texture =
        c()->AddItemInCluster(4, std::string(512, '\0').data()) ? c()->UseList(4)->count - 1 : -1;
    ASSERT_GE(texture, 0);
    const CATFIELD* f = CATALOG::FindField(4, 200);
    ASSERT_NE(f, nullptr);
    auto* item = static_cast<uint8_t*>(c()->UseList(4)->UseItem(texture));
    Put16(item, f->offset, 20005);
    EXPECT_EQ(c()->SetStandardNumberingLevel(1), 1);
    EXPECT_EQ(Get16(item, f->offset), 0);
    EXPECT_EQ(int(c()->numberingLevel), 10000);
    Put16(item, f->offset, 10004);
    EXPECT_EQ(c()->UnnumberEntities(0), 1);
    EXPECT_EQ(Get16(item, f->offset), 0);
    EXPECT_EQ(int(c()->numberingLevel), 10000);
    EXPECT_EQ(c()->SetStandardNumberingLevel(9), 0);
}

// A component whose block or element is gone makes the counts check fail without changing
// anything; only the explicit repair removes it.
TEST_F(UserScripts, DanglingComponentsAreReportedThenRepaired) {
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    uint8_t k[256] = {};
    struct Case {
        int category, rank, element;
        int dangling;
    } cases[] = {{cat_, 0, 0, 0}, {cat_, 0, 2, 0}, {cat_, 0, 3, 1},
                 {cat_, 9, 0, 1}, {-1, -1, -1, 0}, {7, 0, 0, 1}};
    for (const Case& x : cases) {
        Put16(k, 31, x.category), Put16(k, 33, x.rank), Put16(k, 35, x.element);
        EXPECT_EQ(c()->DanglingComponent(k), x.dangling) << x.category << "/" << x.rank;
    }
    Put16(k, 31, cat_), Put16(k, 33, 1), Put16(k, 35, 0);
    ASSERT_EQ(c()->AddItemInCluster(17, k, 0), 1);
    ASSERT_EQ(c()->AddItemInCluster(17, k, 0), 1);
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    Put16(k, 35, 5);
    ASSERT_EQ(c()->AddItemInCluster(17, k, 0), 1);
    EXPECT_EQ(c()->CheckClusterCounts(), 0);
    EXPECT_EQ(c()->UseVList(17)->GetClusterNb(0, 0), 3); // the check changed nothing
    EXPECT_EQ(c()->RemoveDanglingComponents(), 1);
    EXPECT_EQ(c()->UseVList(17)->GetClusterNb(0, 0), 2);
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    EXPECT_EQ(c()->CheckClusterLists(), 1);
}
