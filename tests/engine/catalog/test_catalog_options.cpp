// Option identifiers, option lines and their cascade, usability of model finish types, the
// pairs applied to option lines, chained choices, look-ups by code and name, and the generic
// block finish types.
#include "test_catalog_finish_builder.h"

#include "engine/base/questions.h"
#include "engine/base/hooks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_finish.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_records.h"
#include "platform/kernel/types.h"
#include "platform/user/user_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace cattest;

namespace {

using V = std::vector<int>;

// ---------------------------------------------------------------------------------------
// Identifiers

TEST(OptionIdTest, DecodesEachValueToItsKindAndRank) {
    struct Case {
        int finish;
        int kind;
        int rank;
    };
    const Case cases[] = {
        {9999, 1, -1}, {10000, 1, 0},   {19998, 1, 9998}, {19999, 2, -1},
        {20003, 2, 3}, {9998, 0, 9998}, {-1, 0, -1},      {0, 0, 0},
    };
    for (const Case& k : cases) {
        int16_t f = int16_t(k.finish);
        int kind = -5;
        FINISHCONFIG_DecodeOptionId(nullptr, &f, &kind);
        EXPECT_EQ(kind, k.kind) << k.finish;
        EXPECT_EQ(f, k.rank) << k.finish;
    }
}

TEST(OptionIdTest, TheFinishDecidesTheKindOfBoth) {
    // Type-only: -1 is kind 0 and stays -1.
    int16_t t = -1;
    int kind = -5;
    FINISHCONFIG_DecodeOptionId(&t, nullptr, &kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(t, -1);
    // A model line: type -1 with a model rank stays as it is.
    t = -1;
    int16_t f = 3;
    FINISHCONFIG_DecodeOptionId(&t, &f, &kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(f, 3);
    // An unset block finish on type 20004: both lose 20000.
    t = 20004, f = 19999;
    FINISHCONFIG_DecodeOptionId(&t, &f, &kind);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(f, -1);
    // No kind pointer: the values are still decoded.
    t = 10007;
    FINISHCONFIG_DecodeOptionId(&t, nullptr, nullptr);
    EXPECT_EQ(t, 7);
}

TEST(OptionIdTest, EncodesOnlyTheGivenLists) {
    int16_t types[] = {0, -1, 5}, finishes[] = {2, -1, 0};
    FINISHCONFIG_EncodeOptionIds(types, finishes, 3, 2);
    EXPECT_EQ(V(types, types + 3), (V{20000, 19999, 20005}));
    EXPECT_EQ(V(finishes, finishes + 3), (V{20002, 19999, 20000}));
    FINISHCONFIG_EncodeOptionIds(nullptr, finishes, 2, 0);
    EXPECT_EQ(finishes[0], 20002);
    FINISHCONFIG_EncodeOptionIds(types, nullptr, 1, 1);
    EXPECT_EQ(types[0], 30000);
}

TEST(OptionIdTest, JoinAndSplitAreInverse) {
    ShortList modelTypes{2}, modelFinishes{4}, blockTypes{1}, blockFinishes{0};
    ShortList types, finishes;
    ASSERT_TRUE(FINISHCONFIG_Join(&types, &finishes, 3, &modelTypes, &modelFinishes, &blockTypes,
                                  &blockFinishes));
    EXPECT_EQ(Shorts(types), (V{-1, 10002, 20001}));
    EXPECT_EQ(Shorts(finishes), (V{3, 10004, 20000}));

    ShortList mt, mf, bt, bf;
    int16_t model = -7;
    ASSERT_TRUE(FINISHCONFIG_Split(&types, &finishes, &model, &mt, &mf, &bt, &bf));
    EXPECT_EQ(model, 3);
    EXPECT_EQ(Shorts(mt), (V{2}));
    EXPECT_EQ(Shorts(mf), (V{4}));
    EXPECT_EQ(Shorts(bt), (V{1}));
    EXPECT_EQ(Shorts(bf), (V{0}));

    // Without the types list the lines are decoded by their finish; without the model-types
    // list both type outputs stay as they were.
    ShortList mf2, bf2, untouched{42};
    model = -7;
    ASSERT_TRUE(FINISHCONFIG_Split(nullptr, &finishes, &model, nullptr, &mf2, &untouched, &bf2));
    EXPECT_EQ(model, 3);
    EXPECT_EQ(Shorts(mf2), (V{4}));
    EXPECT_EQ(Shorts(bf2), (V{0}));
    EXPECT_EQ(Shorts(untouched), (V{42}));

    // No model: no model line; an unset model finish keeps its 9999.
    ShortList unsetFinish{-1};
    ASSERT_TRUE(
        FINISHCONFIG_Join(&types, &finishes, -1, &modelTypes, &unsetFinish, nullptr, nullptr));
    EXPECT_EQ(Shorts(types), (V{10002}));
    EXPECT_EQ(Shorts(finishes), (V{9999}));
    // The finish lists must be given.
    EXPECT_FALSE(FINISHCONFIG_Split(&types, nullptr, &model, &mt, &mf, &bt, &bf));
    EXPECT_FALSE(FINISHCONFIG_Join(&types, nullptr, 3, nullptr, nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------------------
// The cascade

class CascadeTest : public ::testing::Test {
  protected:
    CatalogPtr cat_ = NewCatalogue();
    FinishBuilder b_{cat_.get()};
};

TEST_F(CascadeTest, SettingAndClearingABlockChoiceOpensAndClosesItsSubOptions) {
    // T0..T3 are a block's own finish types; A and B are opened by choice `ab`, C by `c`.
    for (const char* n : {"T0", "T1", "T2", "T3", "A", "B", "C"})
        b_.BlockType(n, 0, 0, {});
    const int c = b_.BlockChoice("C1");
    const int opensC = b_.BlockChoice("OC", {6});
    const int ab = b_.BlockChoice("AB", {4, 5});
    const int other = b_.BlockChoice("OT", {5});
    ShortList types{0, 1, 2, 3}, choices{-1, -1, -1, -1};

    ASSERT_TRUE(cat_->SetBlockFinishChoice(3, ab, &types, &choices, 0));
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Shorts(choices), (V{-1, -1, -1, ab, -1, -1}));
    // A's choice opens C below A, and C gets a choice of its own.
    cat_->SetBlockFinishChoice(4, opensC, &types, &choices, 0);
    cat_->SetBlockFinishChoice(5, c, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3, 4, 6, 5}));
    EXPECT_EQ(Shorts(choices), (V{-1, -1, -1, ab, opensC, c, -1}));

    // Clearing takes away A, B and what A's choice had opened.
    cat_->SetBlockFinishChoice(3, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));
    EXPECT_EQ(Shorts(choices), (V{-1, -1, -1, -1}));

    // Changing one choice for another swaps its sub-options.
    cat_->SetBlockFinishChoice(3, ab, &types, &choices, 0);
    cat_->SetBlockFinishChoice(3, other, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3, 5}));
    EXPECT_EQ(Shorts(choices), (V{-1, -1, -1, other, -1}));
}

TEST_F(CascadeTest, ASlotAlreadyAmongTheLinesIsNeverDuplicatedNorRemoved) {
    for (const char* n : {"T0", "T1", "T2", "T3", "A"})
        b_.BlockType(n, 0, 0, {});
    // The choice opens T1 (a line of the block's own) and A.
    const int ch = b_.BlockChoice("X", {1, 4});
    ShortList types{0, 1, 2, 3}, choices{-1, -1, -1, -1};
    cat_->SetBlockFinishChoice(0, ch, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 4, 1, 2, 3}));
    cat_->SetBlockFinishChoice(0, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));
    EXPECT_EQ(Shorts(choices), (V{-1, -1, -1, -1}));

    // Its only slot is the line right below: clearing leaves the block's own line there.
    const int opensT2 = b_.BlockChoice("Y", {2});
    SetShorts(types, {0, 1, 2, 3});
    SetShorts(choices, {-1, -1, -1, -1});
    cat_->SetBlockFinishChoice(2, opensT2, &types, &choices, 0);
    cat_->SetBlockFinishChoice(2, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));

    // Set on the line above the block's own T2, the choice inserts nothing: clearing it leaves
    // every line, though T2 lies right below it.
    cat_->SetBlockFinishChoice(1, opensT2, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));
    cat_->SetBlockFinishChoice(1, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));
    EXPECT_EQ(Shorts(choices), (V{-1, -1, -1, -1}));

    // A choice that finds one slot and inserts the other removes exactly the inserted line,
    // also after the kept line was moved by other choices.
    const int opensAT2 = b_.BlockChoice("Z", {4, 2});
    cat_->SetBlockFinishChoice(1, opensAT2, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 4, 2, 3}));
    cat_->SetBlockFinishChoice(0, ch, &types, &choices, 0); // finds T1 and A: inserts nothing
    EXPECT_EQ(Shorts(types), (V{0, 1, 4, 2, 3}));
    cat_->SetBlockFinishChoice(1, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));
    cat_->SetBlockFinishChoice(0, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 2, 3}));
    // Lines built afresh carry no marks: every line below of a slot's type follows the choice.
    SetShorts(types, {0, 1, 4, 2, 3});
    SetShorts(choices, {-1, opensAT2, -1, -1, -1});
    types.reserved1 = types.reserved2 = 0;
    cat_->SetBlockFinishChoice(1, -1, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1, 3}));
}

TEST_F(CascadeTest, OddInputsChangeNothingButTheLengthOfTheChoices) {
    b_.BlockType("T0", 0, 0, {});
    b_.BlockType("A", 0, 0, {});
    const int ch = b_.BlockChoice("X", {1});
    ShortList types{0}, choices;
    // A short choices list is brought to the length of the types, with -1.
    EXPECT_FALSE(cat_->SetBlockFinishChoice(5, ch, &types, &choices, 0));
    EXPECT_EQ(Shorts(choices), (V{-1}));
    EXPECT_FALSE(cat_->SetBlockFinishChoice(-1, ch, &types, &choices, 0));
    EXPECT_EQ(Shorts(types), (V{0}));
    // The same choice twice opens nothing twice.
    cat_->SetBlockFinishChoice(0, ch, &types, &choices, 0);
    cat_->SetBlockFinishChoice(0, ch, &types, &choices, 0);
    EXPECT_EQ(Shorts(types), (V{0, 1}));
    // A choice rank beyond the list is stored but opens nothing.
    cat_->SetBlockFinishChoice(1, 99, &types, &choices, 0);
    EXPECT_EQ(Shorts(choices), (V{ch, 99}));
}

TEST_F(CascadeTest, AModelHandleChoiceOpensAtMostThreeUsableSlots) {
    std::vector<int16_t> types;
    const int plain = b_.ModelChoice("P");
    for (int i = 0; i < 7; ++i)
        types.push_back(int16_t(b_.ModelType("T", i == 2 ? 3 : 4, 0, {int16_t(plain)})));
    const int handle = b_.ModelChoice("H", {1, 2, 3, 4, 5, 6}, true);
    const int ordinary = b_.ModelChoice("O", {1, 2, 3, 4, 5, 6});
    ShortList lines{0}, choices{-1};
    cat_->SetModelFinishChoice(0, handle, &lines, &choices, 0, 0);
    EXPECT_EQ(Shorts(lines), (V{0, 1, 2, 3}));
    cat_->SetModelFinishChoice(0, ordinary, &lines, &choices, 0, 0);
    EXPECT_EQ(Shorts(lines), (V{0, 1, 2, 3, 4, 5, 6}));
    // Kind 3 (type 2) is not usable under 0x01000000: it is neither opened nor closed.
    cat_->SetModelFinishChoice(0, -1, &lines, &choices, 0, 0);
    cat_->SetModelFinishChoice(0, ordinary, &lines, &choices, 0x01000000, 0);
    EXPECT_EQ(Shorts(lines), (V{0, 1, 3, 4, 5, 6}));
    cat_->SetModelFinishChoice(0, -1, &lines, &choices, 0x01000000, 0);
    EXPECT_EQ(Shorts(lines), (V{0}));
}

// ---------------------------------------------------------------------------------------
// Usability

TEST_F(CascadeTest, UsabilityFollowsTheMaskBitsByKind) {
    const int choice = b_.ModelChoice("P");
    const int kinds[] = {1, 2, 3, 4, 5, 6, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 7};
    std::vector<int> rank;
    for (int k : kinds)
        rank.push_back(b_.ModelType("T", k, 0, {int16_t(choice)}));
    const int empty = b_.ModelType("E", 3, 0, {});

    struct Case {
        unsigned mask;
        std::vector<int> excluded;
    };
    const Case cases[] = {
        {0, {}},
        {0x00800000, {1, 2, 26, 27, 28, 30}},
        {0x01000000, {3, 33, 34}},
        {0x02000000, {5, 24, 25, 31, 32}},
        {0x04000000, {6, 35}},
        {0x08000000, {4, 36, 37}},
        {0x10000000, {30}},
        {0x00000FFF, {}}, // bits outside 23-28 do not count
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < rank.size(); ++i) {
            const bool excluded =
                std::find(c.excluded.begin(), c.excluded.end(), kinds[i]) != c.excluded.end();
            EXPECT_EQ(cat_->IsFinishTypeUsable(rank[i], c.mask, 0), excluded ? 0 : 1)
                << std::hex << c.mask << std::dec << " kind " << kinds[i];
        }
    // Without finishes never; outside the list never.
    EXPECT_EQ(cat_->IsFinishTypeUsable(empty, 0, 0), 0);
    EXPECT_EQ(cat_->IsFinishTypeUsable(-1, 0, 0), 0);
    EXPECT_EQ(cat_->IsFinishTypeUsable(999, 0, 0), 0);
}

// ---------------------------------------------------------------------------------------
// Building the lines

TEST_F(CascadeTest, ModelLinesKeepUsableTypesInsertChoicesAndStopAtSixteen) {
    const int p = b_.ModelChoice("P");
    std::vector<int16_t> own;
    for (int i = 0; i < 4; ++i)
        own.push_back(int16_t(b_.ModelType("T", 4, 0, {int16_t(p)})));
    const int handles = b_.ModelType("H", 5, 0, {int16_t(p)});
    const int chained = b_.ModelType("Ch", 4, 0x10, {int16_t(p)});
    own.push_back(int16_t(handles));
    own.push_back(int16_t(chained));
    std::vector<int16_t> subs;
    for (int i = 0; i < 6; ++i)
        subs.push_back(int16_t(b_.ModelType("S", 4, 0, {int16_t(p)})));
    const int opens = b_.ModelChoice("O", subs);
    const int model = b_.Model("M", own);

    ShortList lines;
    const int16_t none[] = {-1};
    ASSERT_TRUE(cat_->ReadUsableModelOptions(model, none, 1, &lines, 0x02000000, 0));
    EXPECT_EQ(Shorts(lines), (V{0, 1, 2, 3, int16_t(chained)}));
    // In the unflat form (lists in memory) chained finish types are left out.
    cat_->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    ASSERT_TRUE(cat_->ReadUsableModelOptions(model, none, 1, &lines, 0x02000000, 0));
    EXPECT_EQ(Shorts(lines), (V{0, 1, 2, 3}));
    cat_->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);

    // Line 1's choice opens its six slots right after it.
    const int16_t one[] = {-1, int16_t(opens)};
    ASSERT_TRUE(cat_->ReadUsableModelOptions(model, one, 2, &lines, 0, 0));
    V expected{0, 1};
    expected.insert(expected.end(), subs.begin(), subs.end());
    for (int16_t t : {2, 3, handles, chained})
        expected.push_back(t);
    EXPECT_EQ(Shorts(lines), expected);
    // A slot already among the lines is not inserted again on the model side.
    const int16_t twice[] = {int16_t(opens), int16_t(opens)};
    ASSERT_TRUE(cat_->ReadUsableModelOptions(model, twice, 2, &lines, 0, 0));
    EXPECT_EQ(lines.count, 12);
    // Choices that open eighteen lines in all: cut at sixteen.
    std::vector<int16_t> subs2;
    for (int i = 0; i < 6; ++i)
        subs2.push_back(int16_t(b_.ModelType("S2", 4, 0, {int16_t(p)})));
    const int opens2 = b_.ModelChoice("O2", subs2);
    const int16_t deep[] = {int16_t(opens), int16_t(opens2)};
    ASSERT_TRUE(cat_->ReadUsableModelOptions(model, deep, 2, &lines, 0, 0));
    ASSERT_EQ(lines.count, 16);
    EXPECT_EQ(Shorts(lines)[2], subs2[0]);
    // A model outside the list gives 0.
    EXPECT_EQ(cat_->ReadUsableModelOptions(5, none, 1, &lines, 0, 0), 0);
    EXPECT_EQ(cat_->ReadUsableModelOptions(-1, none, 1, &lines, 0, 0), 0);
}

// The finish filter of the item lists: a block takes a configuration's block finish when it
// has that finish type, or one of the same kind offering a finish of the same code; lines of
// finish types it has nothing of the kind of do not concern it.
TEST_F(CascadeTest, TheFinishFilterAdmitsWhatTheBlocksFinishTypesTake) {
    const int oak = b_.BlockChoice("OAK"), pine = b_.BlockChoice("PINE");
    const int oak2 = b_.BlockChoice("OAK"), white = b_.BlockChoice("WHITE");
    const int t = b_.BlockType("Wood", 5, 0, {int16_t(oak), int16_t(pine)});
    const int same = b_.BlockType("Wood too", 5, 0, {int16_t(oak2)});
    const int other = b_.BlockType("Paint", 5, 0, {int16_t(white)});
    const int unrelated = b_.BlockType("Glass", 7, 0, {int16_t(white)});
    ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddCluster(nullptr, 0));
    for (int type : {t, same, other, unrelated, -1}) {
        BLOCK blk;
        std::memset(&blk, 0, sizeof blk);
        for (int k = 0; k < 8; ++k)
            blk.finishTypes[k] = -1;
        blk.finishTypes[0] = int16_t(type);
        ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddItemInCluster(&blk, 0));
    }
    ShortList types{20000 + t}, finishes{20000 + oak};
    char typesText[256] = {}, positions[256] = {};
    ASSERT_TRUE(cat_->WriteFinishesConfig(&types, &finishes, typesText, positions, 0, 256));
    const int expected[] = {1, 1, 0, 1, 1};
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(CATALOG_ItemPassesFinishFilter(cat_.get(), 9, b, typesText, positions),
                  expected[b])
            << b;
    // Pine has no twin of its code: only the block of the type itself takes it.
    SetShorts(finishes, {20000 + pine});
    ASSERT_TRUE(cat_->WriteFinishesConfig(&types, &finishes, typesText, positions, 0, 256));
    EXPECT_EQ(CATALOG_ItemPassesFinishFilter(cat_.get(), 9, 0, typesText, positions), 1);
    EXPECT_EQ(CATALOG_ItemPassesFinishFilter(cat_.get(), 9, 1, typesText, positions), 0);
    // The list formatter writes the passing blocks only, or all with "@v".
    char out[256];
    ASSERT_EQ(cat_->FormatItemsList(9, 0, 0, typesText, positions, "@i;", out, sizeof out, 0), 1);
    EXPECT_STREQ(out, "0;3;4;");
    ASSERT_EQ(cat_->FormatItemsList(9, 0, 0, typesText, positions, "@v", out, sizeof out, 0), 1);
    EXPECT_STREQ(out, "10011");
    // Other lists are not filtered.
    EXPECT_EQ(CATALOG_ItemPassesFinishFilter(cat_.get(), 21, 0, typesText, positions), 1);
}

TEST_F(CascadeTest, BlockLinesComeFromTheBlockOrTheConfigurableTypes) {
    const int x = b_.BlockChoice("X");
    const int t0 = b_.BlockType("T0", 0, 0, {int16_t(x)});
    const int t1 = b_.BlockType("T1", 0, 0x01, {int16_t(x)}); // configurable
    b_.BlockType("T2", 0, 0x01, {});                          // configurable, no finish
    const int opens = b_.BlockChoice("O", {int16_t(t0), int16_t(t1)});
    ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddCluster(nullptr, 0));
    BLOCK blk;
    std::memset(&blk, 0, sizeof blk);
    for (int k = 0; k < 8; ++k)
        blk.finishTypes[k] = -1;
    blk.finishTypes[0] = int16_t(t1);
    blk.finishTypes[3] = int16_t(t0);
    ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddItemInCluster(&blk, 0));

    ShortList lines;
    ASSERT_TRUE(cat_->GetBlockOptionsWithChoices(0, nullptr, 0, &lines, 0));
    EXPECT_EQ(Shorts(lines), (V{int16_t(t1), int16_t(t0)}));
    // A block's slots go in whether or not they are already lines.
    const int16_t ch[] = {int16_t(opens)};
    ASSERT_TRUE(cat_->GetBlockOptionsWithChoices(0, ch, 1, &lines, 0));
    EXPECT_EQ(Shorts(lines), (V{int16_t(t1), int16_t(t0), int16_t(t1), int16_t(t0)}));
    ASSERT_TRUE(cat_->GetBlockOptionsWithChoices(-1, nullptr, 0, &lines, 0));
    EXPECT_EQ(Shorts(lines), (V{int16_t(t1)}));
    EXPECT_FALSE(cat_->GetBlockOptionsWithChoices(3, nullptr, 0, &lines, 0));

    // Cut to sixteen for a block, but not for block -1.
    std::vector<int16_t> chain(20, int16_t(opens));
    ASSERT_TRUE(cat_->GetBlockOptionsWithChoices(0, chain.data(), 20, &lines, 0));
    EXPECT_EQ(lines.count, 16);
    ASSERT_TRUE(cat_->GetBlockOptionsWithChoices(-1, chain.data(), 20, &lines, 0));
    EXPECT_GT(lines.count, 16);
}

// ---------------------------------------------------------------------------------------
// Applying pairs

class ApplyTest : public CascadeTest {
  protected:
    void SetUp() override {
        orvex::ClearMessageBoxLog();
        // Two interchangeable block finish types of kind 7 whose finishes share codes.
        red1_ = b_.BlockChoice("RED");
        blue1_ = b_.BlockChoice("BLUE");
        red2_ = b_.BlockChoice("red");
        blue2_ = b_.BlockChoice("BLUE");
        never_ = b_.BlockChoice("NEVER", {}, 0x1100);
        t1_ = b_.BlockType("A", 7, 0, {int16_t(red1_), int16_t(blue1_), int16_t(never_)});
        t2_ = b_.BlockType("B", 7, 0, {int16_t(red2_), int16_t(blue2_)});
        t3_ = b_.BlockType("C", 0, 0, {int16_t(red1_)});
    }
    void TearDown() override {
        A10006(1);
        orvex::SetMessageBoxHook(nullptr);
    }
    int red1_, blue1_, red2_, blue2_, never_, t1_, t2_, t3_;
};

TEST_F(ApplyTest, APairReachesTheLinesOfItsKindByCode) {
    ShortList types{t3_, t2_}, choices{-1, -1};
    const int16_t pt[] = {int16_t(t1_)}, pf[] = {int16_t(blue1_)};
    int decision = 0;
    EXPECT_EQ(cat_->ApplyBlockFinishChoices(pt, pf, 1, nullptr, nullptr, 0, &decision, &types,
                                            &choices, 0),
              1);
    // T2 has kind 7 too: it gets its own BLUE.
    EXPECT_EQ(Shorts(choices), (V{-1, int16_t(blue2_)}));
    // Applied again: nothing changes.
    EXPECT_EQ(cat_->ApplyBlockFinishChoices(pt, pf, 1, nullptr, nullptr, 0, &decision, &types,
                                            &choices, 0),
              0);
    // Unset values and never-applied finishes are skipped.
    const int16_t skipT[] = {-1, int16_t(t1_), int16_t(t1_)};
    const int16_t skipF[] = {int16_t(red1_), -1, int16_t(never_)};
    SetShorts(types, {t1_});
    SetShorts(choices, {-1});
    EXPECT_EQ(cat_->ApplyBlockFinishChoices(skipT, skipF, 3, nullptr, nullptr, 0, &decision, &types,
                                            &choices, 0),
              0);
    EXPECT_EQ(Shorts(choices), (V{-1}));
}

TEST_F(ApplyTest, KeepTakesOnlyUnsetOrFormerLinesAndAskOnceSettlesTheDecision) {
    const int16_t pt[] = {int16_t(t1_)}, pf[] = {int16_t(blue1_)};
    // The line held RED as before: kept lines follow the change.
    const int16_t rt[] = {int16_t(t1_)}, rf[] = {int16_t(red1_)};
    struct Case {
        int decision;
        int current;
        int answer;
        int expected;
        int decisionAfter;
    };
    A10006(1);
    const Case cases[] = {
        {1, red2_, 0, blue2_, 1},        // holds the replaced finish (translated to B's RED)
        {1, blue1_ + 100, 0, -2, 1},     // holds something else: kept (-2: unchanged)
        {0, blue1_ + 100, 0, blue2_, 0}, // change
        {2, -1, 0, blue2_, 2},           // unset: no question
        {2, 999, IDYES, blue2_, 0},      // asked, Yes: change
        {2, 999, IDNO, -2, 1},           // asked, No: keep
    };
    for (const Case& c : cases) {
        ShortList types{t2_}, choices{c.current};
        if (c.answer) orvex::QueueMessageBoxAnswer(c.answer);
        orvex::ClearMessageBoxLog();
        int decision = c.decision;
        cat_->ApplyBlockFinishChoices(pt, pf, 1, rt, rf, 1, &decision, &types, &choices, 0);
        EXPECT_EQ(At0(choices), c.expected == -2 ? int16_t(c.current) : int16_t(c.expected))
            << c.decision << " " << c.current;
        EXPECT_EQ(decision, c.decisionAfter) << c.decision << " " << c.current;
        EXPECT_EQ(orvex::MessageBoxLog().size(), c.answer ? 1u : 0u);
    }
    // Questions off: the open decision becomes keep without a box.
    A10006(0);
    ShortList types{t2_}, choices{999};
    int decision = 2;
    orvex::ClearMessageBoxLog();
    cat_->ApplyBlockFinishChoices(pt, pf, 1, rt, rf, 1, &decision, &types, &choices, 0);
    EXPECT_EQ(decision, 1);
    EXPECT_EQ(Shorts(choices), (V{999}));
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
}

TEST_F(CascadeTest, ModelPairsHonourFirstFinishAlwaysAndKeep) {
    const int a = b_.ModelChoice("A"), bb = b_.ModelChoice("B");
    const int always = b_.ModelType("F", 4, 0x08, {int16_t(a), int16_t(bb)});
    const int plain = b_.ModelType("P", 4, 0, {int16_t(a), int16_t(bb)});
    ShortList types{always, plain}, choices{-1, -1};
    const int16_t pt[] = {int16_t(always), int16_t(plain)};
    const int16_t pf[] = {int16_t(bb), int16_t(bb)};
    int decision = 0;
    EXPECT_EQ(cat_->ApplyModelFinishChoices(pt, pf, 2, nullptr, nullptr, 0, &decision, &types,
                                            &choices, 0, 0),
              1);
    // The unset "first finish always" line gets its first finish, not B.
    EXPECT_EQ(Shorts(choices), (V{int16_t(a), int16_t(bb)}));
    // Holding the first finish already: the pair is skipped.
    EXPECT_EQ(cat_->ApplyModelFinishChoices(pt, pf, 1, nullptr, nullptr, 0, &decision, &types,
                                            &choices, 0, 0),
              0);
    EXPECT_EQ(Shorts(choices), (V{int16_t(a), int16_t(bb)}));
    // Keep: only an unset line or one holding the replaced finish is taken.
    const int16_t pa[] = {int16_t(plain)}, fa[] = {int16_t(a)};
    const int16_t rt[] = {int16_t(plain)}, rf[] = {int16_t(a)};
    decision = 1;
    EXPECT_EQ(
        cat_->ApplyModelFinishChoices(pa, fa, 1, rt, rf, 1, &decision, &types, &choices, 0, 0), 0);
    const int16_t rb[] = {int16_t(bb)};
    EXPECT_EQ(
        cat_->ApplyModelFinishChoices(pa, fa, 1, rt, rb, 1, &decision, &types, &choices, 0, 0), 1);
    EXPECT_EQ(Shorts(choices), (V{int16_t(a), int16_t(a)}));
}

// ---------------------------------------------------------------------------------------
// Chained choices and look-ups

TEST_F(CascadeTest, ChainsAreFollowedOnceAndOneHandlePerClassIsKept) {
    // 0 -> 1 -> 2 -> 1: the loop ends the chain.
    b_.BlockChoice("B0", {}, 0x100, 1);
    b_.BlockChoice("B1", {}, 0x100, 2);
    b_.BlockChoice("B2", {}, 0x100, 1);
    b_.BlockChoice("B3", {}, 0x100, 3); // links to itself
    LIST out;
    std::memset(&out, 0, sizeof out);
    const int16_t chosen[] = {0, -1, 3};
    ASSERT_TRUE(cat_->CollectBlockChoices(chosen, 3, &out, 0));
    ASSERT_EQ(out.count, 4);
    std::vector<std::string> codes;
    for (int i = 0; i < out.count; ++i)
        codes.push_back(static_cast<const char*>(out.UseItem(i)) + 31);
    EXPECT_EQ(codes, (std::vector<std::string>{"B0", "B1", "B2", "B3"}));
    out.Destroy();

    // Handles of class 13 and 14, one of class 15 (fits any class), a plain choice.
    const int h13 = b_.ModelChoice("H13", {}, true, -1, 13);
    const int h13b = b_.ModelChoice("H13B", {}, true, -1, 13);
    const int h14 = b_.ModelChoice("H14", {}, true, -1, 14);
    const int h15 = b_.ModelChoice("H15", {}, true, -1, 15);
    const int plain = b_.ModelChoice("P", {}, false, int16_t(h14));
    LIST records;
    std::memset(&records, 0, sizeof records);
    ShortList ranks;
    const int16_t list1[] = {int16_t(h13), int16_t(h13b), int16_t(plain)};
    ASSERT_TRUE(cat_->CollectModelChoices(list1, 3, &records, &ranks, 1, 0));
    EXPECT_EQ(Shorts(ranks), (V{int16_t(h13), int16_t(plain), int16_t(h14)}));
    SetShorts(ranks, {});
    records.Clear();
    const int16_t list2[] = {int16_t(h15), int16_t(h14)};
    ASSERT_TRUE(cat_->CollectModelChoices(list2, 2, &records, &ranks, 1, 0));
    EXPECT_EQ(Shorts(ranks), (V{int16_t(h15)}));
    SetShorts(ranks, {});
    records.Clear();
    ASSERT_TRUE(cat_->CollectModelChoices(list2, 2, &records, &ranks, 0, 0));
    EXPECT_EQ(Shorts(ranks), (V{int16_t(h15), int16_t(h14)}));
    records.Destroy();
}

// The preferred rank wins only among the finishes without a code: with a code, the first
// finish of that code is taken.
TEST_F(CascadeTest, CodeLookUpsPreferTheGivenRankAmongEmptyCodesOnly) {
    const int e1 = b_.BlockChoice(""), e2 = b_.BlockChoice(""), oak = b_.BlockChoice("OAK");
    const int oak2 = b_.BlockChoice("Oak");
    const int t = b_.BlockType("T", 0, 0, {int16_t(oak), int16_t(e1), int16_t(e2), int16_t(oak2)});
    struct Case {
        const char* code;
        int preferred;
        int expected;
    };
    const Case cases[] = {
        {"", -1, e1},        {"", e2, e2},     {"", oak, e1},    {"oak", -1, oak},
        {"OAK", oak2, oak}, {"PINE", -1, -1}, {"OAK", 77, oak},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cat_->FindBlockChoiceByCode(t, c.code, c.preferred), c.expected)
            << c.code << " " << c.preferred;
    EXPECT_EQ(cat_->FindBlockChoiceByCode(-1, "OAK", -1), -1);
    EXPECT_EQ(cat_->GetFirstBlockChoice(t), oak);
    EXPECT_EQ(cat_->GetFirstBlockChoice(t + 1), -1);

    const int m = b_.ModelChoice("WHITE");
    const int mt = b_.ModelType("MT", 3, 0, {int16_t(m)});
    EXPECT_EQ(cat_->FindModelChoiceByCode(mt, "white", -1), m);
    const int m2 = b_.ModelChoice("WHITE");
    const int mt2 = b_.ModelType("MT2", 3, 0, {int16_t(m), int16_t(m2)});
    EXPECT_EQ(cat_->FindModelChoiceByCode(mt2, "WHITE", m2), m);
    EXPECT_EQ(cat_->GetFirstModelChoice(mt), m);
    EXPECT_EQ(cat_->GetFirstModelChoice(b_.ModelType("E", 3, 0, {})), -1);
}

TEST_F(CascadeTest, AReferenceNamesItsChoiceAfterTheBlockCode) {
    const int ab = b_.BlockChoice("AB"), abc = b_.BlockChoice("ABC");
    const int t = b_.BlockType("T", 0, 0, {int16_t(ab), int16_t(abc)});
    struct Case {
        const char* block;
        const char* reference;
        int expected;
    };
    const Case cases[] = {
        {"K60", "K60ABC_G", abc}, // up to the first '_'
        {"K60", "K60ABX", ab},    // then without the last character
        {"K60", "K60", -1},       // nothing follows the block code
        {"K60", "k60ab", ab},     // the block code's letters in any case
        {"", "ABC", abc},         {"K60", "K60ZZZ", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cat_->FindBlockChoiceInReference(t, c.block, c.reference), c.expected)
            << c.reference;
}

TEST_F(CascadeTest, NameAndCodeLookUpsOfChoicesAndModels) {
    const int named = b_.BlockChoice("", {}, 0x100, -1, "Walnut");
    const int coded = b_.BlockChoice("WN", {}, 0x100, -1, "Walnut");
    const int generic = b_.BlockType("G", 1, 0x01, {int16_t(named), int16_t(coded)});
    const int plain = b_.BlockType("P", 1, 0, {int16_t(coded)});
    EXPECT_EQ(cat_->FindBlockChoice("walnut", nullptr, -1), named);
    EXPECT_EQ(cat_->FindBlockChoice(nullptr, "walnut", -1), named); // empty code: the name
    EXPECT_EQ(cat_->FindBlockChoice(nullptr, "wn", -1), coded);
    EXPECT_EQ(cat_->FindBlockChoice("Walnut", nullptr, plain), coded);
    EXPECT_EQ(cat_->FindBlockChoice("Walnut", nullptr, generic), named);
    EXPECT_EQ(cat_->FindBlockChoice("Oak", nullptr, -1), -1);

    b_.ModelChoice("", {}, false, -1, 0, "Plain");
    const int m2 = b_.ModelChoice("PL", {}, false, -1, 0, "Other");
    EXPECT_EQ(cat_->FindModelChoiceByName("plain"), 0);
    EXPECT_EQ(cat_->FindModelChoiceByName("pl"), m2);
    EXPECT_EQ(cat_->FindModelChoiceByName("Other"), -1);

    const int a0 = b_.Model("Alba", {}, 0, "Alba line");
    const int a1 = b_.Model("Alba", {}, 1, "Alba line");
    const int lower = b_.Model("alba", {}, 2);
    EXPECT_EQ(cat_->FindModelByNameOrCode("alba LINE", nullptr, -1), a0);
    EXPECT_EQ(cat_->FindModelByNameOrCode(nullptr, "ALBA", 1), a1);
    EXPECT_EQ(cat_->FindModelByNameOrCode(nullptr, "ALBA", 5), -1);
    EXPECT_EQ(cat_->FindModelByCode("ALBA", -1, -1), a0);
    EXPECT_EQ(cat_->FindModelByCode("ALBA", -1, a1), a0) << "a code: the first match";
    EXPECT_EQ(cat_->FindModelByCode("alba", 2, -1), lower);
    // FindModel: the first character counts exactly.
    EXPECT_EQ(cat_->FindModel("aLBA", -1), lower);
    EXPECT_EQ(cat_->FindModel("ALBA", -1), a0);
    EXPECT_EQ(cat_->FindModel("ALBA", 1), a1);
    EXPECT_EQ(cat_->FindModel("", -1), -1);
    EXPECT_EQ(cat_->FindModel("Blanc", -1), -1);

    EXPECT_EQ(CTSBON1(cat_.get(), "p", 0), plain);
    EXPECT_EQ(CTSBON1(cat_.get(), "G", 1), -1);
    EXPECT_EQ(CTSBON1(cat_.get(), "G", -3), generic);
}

// ---------------------------------------------------------------------------------------
// Generic block finish types

TEST_F(CascadeTest, GenericTypesGatherTheOrdinaryFinishesOfTheirKindByCode) {
    const int z = b_.BlockChoice("Z"), a = b_.BlockChoice("A"), a2 = b_.BlockChoice("A");
    const int m = b_.BlockChoice("M"), s = b_.BlockChoice("S"), lower = b_.BlockChoice("a");
    b_.BlockType("O1", 3, 0, {int16_t(z), int16_t(a)});
    b_.BlockType("O2", 3, 0, {int16_t(a2), int16_t(m), int16_t(lower)});
    b_.BlockType("Std", 3, 0x40, {int16_t(s)});
    b_.BlockType("Other kind", 4, 0, {int16_t(s)});
    const int g = b_.BlockType("Gen", 3, 0x01, {int16_t(s)});
    const int g4 = b_.BlockType("Gen4", 9, 0x01, {int16_t(s)});
    ASSERT_TRUE(CATALOG_ResetGenericOptions(cat_.get()));
    LSSHORT got;
    got.Create(8, 2);
    ASSERT_TRUE(cat_->UseVList(kCatListBlockFinishTypeChoices)->GetCluster(&got, g, 0));
    // Sorted by code with case, one finish per code (the first met).
    EXPECT_EQ(Shorts(got), (V{int16_t(a), int16_t(m), int16_t(z), int16_t(lower)}));
    ASSERT_TRUE(cat_->UseVList(kCatListBlockFinishTypeChoices)->GetCluster(&got, g4, 0));
    EXPECT_EQ(got.count, 0);
    got.Destroy();
    ASSERT_TRUE(CATALOG_EmptyGenericOptions(cat_.get()));
    EXPECT_EQ(cat_->UseVList(kCatListBlockFinishTypeChoices)->GetClusterNb(g, 0), 0);
    EXPECT_EQ(cat_->UseVList(kCatListBlockFinishTypeChoices)->GetClusterNb(0, 0), 2);
}

// ---------------------------------------------------------------------------------------
// A catalogue opened on its file answers from the file and is never written

TEST(OptionsOnDemandTest, LinesAndLookUpsReadThroughTheOpenFile) {
    CatalogPtr c = NewCatalogue();
    FinishBuilder b{c.get()};
    b.ModelChoice("H", {}, true);
    const int p = b.ModelChoice("P");
    const int sub = b.ModelType("Sub", 4, 0, {int16_t(p)});
    const int opens = b.ModelChoice("OPEN", {int16_t(sub)});
    const int chained = b.ModelType("Chained", 4, 0x10, {int16_t(p), int16_t(opens)});
    const int model = b.Model("M", {int16_t(chained)});
    b.BlockType("Fronts", 0, 0, {});
    const std::string folder = testsupport::MakeTestFolder("optionsdemand");
    const std::string path = Slash(folder) + "demand.cat";
    ASSERT_EQ(c->Save(path.c_str()), 1);

    CatalogPtr d = Blank();
    HFILE h = d->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    ShortList lines;
    const int16_t choices[] = {int16_t(opens)};
    ASSERT_TRUE(d->ReadUsableModelOptions(model, choices, 1, &lines, 0, h));
    EXPECT_EQ(Shorts(lines), (V{chained, sub}));
    ShortList set{chained}, chosen{-1};
    d->SetModelFinishChoice(0, opens, &set, &chosen, 0, h);
    EXPECT_EQ(Shorts(set), (V{chained, sub}));
    EXPECT_EQ(d->IsFinishTypeUsable(sub, 0, h), 1);
    EXPECT_EQ(d->FindModelChoiceByCode(chained, "open", -1), opens);
    EXPECT_EQ(d->GetFirstModelChoice(chained), p);
    EXPECT_EQ(d->FindModelChoiceByName("p"), p);
    EXPECT_EQ(d->GetHandleNb(), 1);
    EXPECT_EQ(CTSBON1(d.get(), "fronts", 0), 0);
    // Editing needs the lists in memory.
    EXPECT_EQ(CTMC5(d.get(), 0), 0);
    EXPECT_EQ(D2115(d.get(), 0, 1, 0), 0);
    HFILE var = h;
    d->CloseOnDemand(&var);
    std::filesystem::remove_all(folder);
}

} // namespace
