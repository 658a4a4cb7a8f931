// Catalogue tables (addressing, items, codes, names, block codes, current item), standard
// entities and user ranges, item texts and translation. Every catalogue is built through the
// engine's own list calls.
#include "test_catalog_support.h"

#include "engine/base/dico.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_tables.h"
#include "engine/catalog/catalog_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>

using namespace cattest;

namespace {

// Builders of catalogue content.
struct Builder {
    // Borrowed, not owned: the catalogue must outlive the builder.
    CATALOG* c;

    // Adds a 35-byte record with the name at 0 and a four-character code at 31, padded with
    // blanks: "MB" is stored as "MB  ". Blocks and block names are clustered by category, so an
    // empty cluster is added to both lists; without it Block would have no cluster to fill.
    // Returns the new category's rank.
    int Category(const char* name, const char* code) {
        uint8_t rec[35] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 30);
        std::memset(rec + 31, ' ', 4);
        std::memcpy(rec + 31, code, std::min<size_t>(4, std::strlen(code)));
        EXPECT_TRUE(c->UseList(kCatListCategories)->AddItem(rec));
        EXPECT_TRUE(c->UseVList(kCatListBlocks)->AddCluster(nullptr, 0));
        EXPECT_TRUE(c->UseVList(kCatListBlockNames)->AddCluster(nullptr, 0));
        return c->UseList(kCatListCategories)->count - 1;
    }
    // Blocks are added category after category, so that a new block is the last one.
    int Block(int category, const char* code, const char* name = "") {
        // The code sits at byte 112 and is at most ten characters long. The name goes into a
        // parallel list under the same category, so both lists must grow together.
        uint8_t rec[128] = {};
        std::memcpy(rec + 112, code, std::min<size_t>(10, std::strlen(code)));
        uint8_t nameRec[32] = {};
        std::strncpy(reinterpret_cast<char*>(nameRec), name, 31);
        EXPECT_TRUE(c->UseVList(kCatListBlocks)->AddItemInCluster(rec, category));
        EXPECT_TRUE(c->UseVList(kCatListBlockNames)->AddItemInCluster(nameRec, category));
        // Elements and texts are clustered by block. Appending one empty cluster here matches the
        // new block's rank only because that block is the last one.
        EXPECT_TRUE(c->UseVList(kCatListElements)->AddCluster(nullptr, 0));
        EXPECT_TRUE(c->UseVList(kCatListBlockTexts)->AddCluster(nullptr, 0));
        return c->UseList(kCatListBlocks)->count - 1;
    }
    int Element(int block, const char* reference, const char* code = "") {
        uint8_t rec[64] = {};
        std::strncpy(reinterpret_cast<char*>(rec), reference, 31);
        // The code is written at byte 16 and its zero padding runs to byte 30, so a reference
        // passed here keeps at most 16 characters. Longer references have to be built by hand.
        std::strncpy(reinterpret_cast<char*>(rec) + 16, code, 15);
        EXPECT_TRUE(c->UseVList(kCatListElements)->AddItemInCluster(rec, block));
        // The last place in the block's cluster is turned into a rank over the whole element list,
        // which is what the tests pass on.
        return c->UseVList(kCatListElements)
            ->ClusterAndItemToItem(block, c->UseVList(kCatListElements)->GetClusterNb(block, 0) - 1,
                                   0);
    }
    void Texture(const char* name, int16_t entity) {
        // The 16-bit entity at byte 52 decides whether the texture is standard: 0 makes it the
        // user's own, as the range tests rely on.
        uint8_t rec[58] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 24);
        std::memcpy(rec + 52, &entity, 2);
        ASSERT_TRUE(c->UseList(kCatListTextures)->AddItem(rec));
    }
    void ModelChoice(const char* code, bool handle) {
        uint8_t rec[128] = {};
        std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
        // Bit 0x8000 marks a handle. The range tests add handles before the other choices, since
        // the two kinds are counted as two consecutive runs.
        uint16_t flags = handle ? 0x8100 : 0x0100;
        std::memcpy(rec + 40, &flags, 2);
        int16_t none = -1;
        std::memcpy(rec + 102, &none, 2);
        ASSERT_TRUE(c->UseList(kCatListModelChoices)->AddItem(rec));
    }
    void TextCluster(int textList, int rank, const std::string& bytes) {
        VLIST* v = c->UseVList(textList);
        // PutCluster replaces a cluster that exists, so empty ones are added until `rank` is
        // there. For rank 2 in an empty list that makes three.
        while (v->clusters.count <= rank)
            ASSERT_TRUE(v->AddCluster(nullptr, 0));
        // The length is passed explicitly because the bytes hold several NUL-terminated texts in a
        // row.
        ASSERT_TRUE(v->PutCluster(bytes.data(), int(bytes.size()), rank));
    }
    // Returns the stored bytes with their inner NULs, so a test can compare the exact slot layout;
    // a null cluster gives an empty string.
    std::string Cluster(int textList, int rank) {
        int32_t n = 0;
        auto* p = static_cast<const char*>(c->UseVList(textList)->UseCluster(rank, &n));
        return p ? std::string(p, size_t(n)) : std::string();
    }
};

// Reads up to the first NUL; a list without items gives an empty string.
std::string Text(const LSCHAR& t) {
    auto* p = static_cast<const char*>(t.UseItems());
    return p ? std::string(p) : std::string();
}

class CatalogTables : public ::testing::Test {
  protected:
    // The builder is bound only once the catalogue exists; until then it holds a null pointer.
    void SetUp() override {
        cat_ = NewCatalogue();
        b_ = Builder{cat_.get()};
        text_.Create(kLsCharStep, 1);
    }
    void TearDown() override { text_.Destroy(); }
    CatalogPtr cat_;
    Builder b_{nullptr};
    LSCHAR text_;
};

// ---------------------------------------------------------------------------------------
// Names and codes

TEST_F(CatalogTables, NamesIgnoreCaseAndBlanksButNotATrailingBlank) {
    b_.Category("Meubles bas", "MB");
    int worktops = b_.Category("Plans de travail", "PT");
    // With a last argument of 0 the blanks inside the name and its case are ignored; with 1, as
    // below, both count.
    EXPECT_EQ(cat_->GetItemRankFromName(5, "plansde TRAVAIL", 0), worktops);
    EXPECT_EQ(cat_->GetItemRankFromName(5, "Plans de travail ", 0), -1);
    EXPECT_EQ(cat_->GetItemRankFromName(5, "Plans de travail", 1), worktops);
    EXPECT_EQ(cat_->GetItemRankFromName(5, "plans de travail", 1), -1) << "exact compare";
    EXPECT_EQ(cat_->GetItemRankFromCode(kCatListCategories, "pt", 0), worktops);
    EXPECT_EQ(cat_->GetItemRankFromCode(kCatListCategories, "XX", 0), -1);
    EXPECT_EQ(cat_->GetItemRankFromCode(kCatListCategories, nullptr, 0), -1);
    // Backward searches start at the last item.
    b_.Category("Plans de travail", "PT2");
    // Two categories now share the name, at ranks 1 and 2. The backward search meets rank 2 first.
    EXPECT_EQ(cat_->FindName(5, "plans de travail", 0, -1, 1, 0), 2);
    // The last category has the code "PT2". Codes are compared whole, so the backward search
    // passes it and stops at rank 1.
    EXPECT_EQ(cat_->FindCode(kCatListCategories, "PT", -1, 1, 0), worktops);
}

TEST_F(CatalogTables, CodesOfEveryKindOfList) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xFFB"
    // would be read as a single character.
    int cat = b_.Category("Bas", "\xFF"
                                 "B");
    int block = b_.Block(cat, "  BLK1  ", "Caisson");
    b_.Element(block, "REF60", "C60");
    // A reference of 20 characters keeps its code right behind it.
    uint8_t longRef[64] = {};
    // The 20 characters fill bytes 0 to 19 and the NUL byte 20, so the code starts at 21 and not
    // at 16. GetItemCode has to find it there.
    std::strcpy(reinterpret_cast<char*>(longRef), "ABCDEFGHIJKLMNOPQRST");
    std::strcpy(reinterpret_cast<char*>(longRef) + 21, "XY");
    ASSERT_TRUE(cat_->UseVList(kCatListElements)->AddItemInCluster(longRef, block));
    uint8_t constant[128] = {};
    int16_t number = 42;
    // A constant has a 16-bit number at byte 100 in place of a text code; it is returned as
    // decimal text.
    std::memcpy(constant + 100, &number, 2);
    ASSERT_TRUE(cat_->UseList(kCatListConstants)->AddItem(constant));

    char code[64];
    EXPECT_EQ(cat_->GetItemCode(code, kCatListCategories, cat, 0), 1);
    EXPECT_STREQ(code, "B") << "0xFF reads as a blank";
    EXPECT_EQ(cat_->GetItemCode(code, kCatListBlocks, block, 0), 1);
    EXPECT_STREQ(code, "BLK1");
    EXPECT_EQ(cat_->GetItemCode(code, kCatListElements, 0, 0), 1);
    EXPECT_STREQ(code, "C60");
    EXPECT_EQ(cat_->GetItemCode(code, kCatListElements, 1, 0), 1);
    EXPECT_STREQ(code, "XY");
    EXPECT_EQ(cat_->GetItemCode(code, kCatListConstants, 0, 0), 1);
    EXPECT_STREQ(code, "42");
    EXPECT_EQ(cat_->GetItemCode(code, kCatListBlocks, 5, 0), 0) << "beyond the list";
    // A failed call empties the buffer, so the code from the call before does not linger.
    EXPECT_STREQ(code, "");
    // A size of 3 leaves room for two characters and the NUL.
    EXPECT_EQ(cat_->GetItemCode(code, kCatListBlocks, block, 0, 3), 1);
    EXPECT_STREQ(code, "BL") << "cut to the buffer";
    // The stored code has blanks on both sides and is in capitals; neither prevents the match.
    EXPECT_EQ(cat_->GetBlockRankFromCode("blk1", 0), block);
    EXPECT_EQ(cat_->GetBlockRankFromCode("", 0), -1);
    char name[64];
    EXPECT_EQ(cat_->GetItemName(name, kCatListBlocks, block, 0, 0, sizeof name), 1);
    EXPECT_STREQ(name, "Caisson");
    EXPECT_EQ(cat_->UseItemFromCode(9, "BLK1"), cat_->UseItem(kCatListBlocks, block));
}

TEST_F(CatalogTables, BlockCodesResolveToBlocksElementsOrBuiltins) {
    int cat = b_.Category("Bas", "B");
    int first = b_.Block(cat, "DUP");
    int second = b_.Block(cat, "DUP");
    int third = b_.Block(cat, "OTHER");
    b_.Element(third, "REF-A");
    // Codes with '@' name built-in blocks, which have ranks from -2 downwards. That keeps -1 free
    // to mean not found.
    EXPECT_EQ(cat_->ResolveBlockCode(-1, "@CAR", 0), -17);
    EXPECT_EQ(cat_->ResolveBlockCode(-1, "@ARTICLE", 0), -2);
    EXPECT_EQ(cat_->ResolveBlockCode(-1, "@porte", 0), -3);
    // A code that fits no block is also tried as an element reference, and the answer is the block
    // that owns the element.
    EXPECT_EQ(cat_->ResolveBlockCode(-1, "ref-a", 0), third);
    EXPECT_EQ(cat_->ResolveBlockCode(-1, "DUP", 0), first);
    // The search starts behind the given rank, so passing the last hit walks through blocks that
    // share a code.
    EXPECT_EQ(cat_->ResolveBlockCode(first, "DUP", 0), second) << "the next of the same code";
    EXPECT_EQ(cat_->ResolveBlockCode(99, "DUP", 0), first) << "a start beyond the list";
    EXPECT_EQ(cat_->ResolveBlockCode(-1, "NONE", 0), -1);
    // ResolveBlockRef takes the code with a leading '#', which is not part of the code looked up.
    EXPECT_EQ(cat_->ResolveBlockRef(-1, "#OTHER"), third);
    EXPECT_EQ(cat_->ResolveBlockRef(-1, nullptr), -1);
    // -17 is the lowest built-in rank that has a record; -18 and -1 both give null.
    EXPECT_NE(cat_->UseBlock(-17), nullptr);
    EXPECT_EQ(cat_->UseBlock(-18), nullptr);
    EXPECT_EQ(cat_->UseBlock(-1), nullptr);
    EXPECT_EQ(cat_->UseBlock(third), cat_->UseItem(kCatListBlocks, third));
    EXPECT_EQ(cat_->UseBlock(third + 1), nullptr);
}

TEST_F(CatalogTables, CodeOrNameSearchPrefersCodesThenTheShortestName) {
    b_.Texture("Chene clair", 0);
    b_.Texture("Chene", 0);
    b_.Texture("Hetre", 0);
    const int n = cat_->UseList(kCatListTextures)->count;
    // Built-in texture codes get ranks behind the real textures. With three textures, "@tt" gives
    // 5 and "@TO2" gives 12.
    EXPECT_EQ(cat_->FindByCodeOrName(4, "@tt", 0, 0), n + 2);
    EXPECT_EQ(cat_->FindByCodeOrName(4, "@TO2", 0, 0), n + 9);
    // "chen" begins both "Chene clair" at rank 0 and "Chene" at rank 1. The shorter name wins
    // although it comes later.
    EXPECT_EQ(cat_->FindByCodeOrName(4, "chen", 0, 0), 1) << "the shorter name";
    EXPECT_EQ(cat_->FindByCodeOrName(4, "zz", 0, 0), -1);
    // "HA" is the code of the first category and the name of the second, so the two ways of
    // matching compete.
    b_.Category("Hauts", "HA");
    b_.Category("Ha", "XX");
    EXPECT_EQ(cat_->FindByCodeOrName(5, "ha", 0, 0), 0) << "a code beats a name";
}

// ---------------------------------------------------------------------------------------
// Addressing and items

TEST_F(CatalogTables, AddressesAreNormalisedAndChecked) {
    // A cluster of -2 means the last cluster and -1 means that the item is a rank over the whole
    // list. An item of -1 is the place behind the last one and -2 the last one itself. In an empty
    // list the request becomes cluster -1, item 0.
    int32_t cluster = -2, item = -1;
    EXPECT_EQ(cat_->NormaliseAddress(kCatListBlocks, &cluster, &item), 1);
    EXPECT_EQ(cluster, -1);
    EXPECT_EQ(item, 0);
    int c0 = b_.Category("A", "A");
    int c1 = b_.Category("B", "B");
    b_.Block(c0, "A1");
    b_.Block(c1, "B1");
    b_.Block(c1, "B2");
    // Category A holds one block, so list rank 2 is item 2 - 1 = 1 of cluster 1.
    cluster = -1, item = 2;
    EXPECT_EQ(cat_->NormaliseAddress(kCatListBlocks, &cluster, &item), 1);
    EXPECT_EQ(cluster, 1);
    EXPECT_EQ(item, 1);
    cluster = -2, item = -2;
    cat_->NormaliseAddress(kCatListBlocks, &cluster, &item);
    EXPECT_EQ(cluster, 1);
    EXPECT_EQ(item, 1);
    cluster = 0, item = -1;
    cat_->NormaliseAddress(kCatListCategories, &cluster, &item);
    EXPECT_EQ(item, 2) << "unclustered: one past the last";

    // Ranks from callers: none reads past a list.
    EXPECT_EQ(cat_->UseItem(kCatListBlocks, -1), nullptr);
    EXPECT_EQ(cat_->UseItem(kCatListBlocks, 3), nullptr);
    EXPECT_NE(cat_->UseItem(kCatListBlocks, 2), nullptr);
    EXPECT_EQ(cat_->UseItem(4000, 0), nullptr);
    // Cluster 1 has items 0 and 1. Item 2 is refused although 2 is a valid rank in the whole list,
    // which the -1 form two lines on accepts.
    EXPECT_EQ(cat_->UseItemAt(kCatListBlocks, 1, 2), nullptr);
    EXPECT_EQ(cat_->UseItemAt(kCatListBlocks, 7, 0), nullptr);
    EXPECT_EQ(cat_->UseItemAt(kCatListBlocks, 1, 1), cat_->UseItem(kCatListBlocks, 2));
    EXPECT_EQ(cat_->UseItemAt(kCatListBlocks, -1, 2), cat_->UseItem(kCatListBlocks, 2));
    uint8_t buffer[128];
    EXPECT_EQ(cat_->GetItemInList(kCatListBlocks, buffer, 1, 2, 0), 0);
    EXPECT_EQ(cat_->GetItemInList(kCatListBlocks, buffer, -1, 2, 0), 1);
    EXPECT_EQ(cat_->GetClusterRankOfItem(kCatListBlocks, 2), 1);
    EXPECT_EQ(cat_->GetClusterRankOfItem(kCatListBlocks, 3), -1);
    // A list without clusters behaves as a single cluster 0, but ranks are still checked: with two
    // categories, rank 2 gives -1.
    EXPECT_EQ(cat_->GetClusterRankOfItem(kCatListCategories, 1), 0);
    EXPECT_EQ(cat_->GetClusterRankOfItem(kCatListCategories, 2), -1);
    EXPECT_EQ(cat_->ClusterAndItemToItem(kCatListBlocks, 1, 1), 2);
    EXPECT_EQ(cat_->ClusterAndItemToItem(kCatListBlocks, 1, 2), -1);
    EXPECT_EQ(cat_->GetClusterSize(kCatListBlocks, 1, 0), 2);
    EXPECT_EQ(cat_->GetClusterSize(kCatListCategories, 0, 0), 2);
    INDEX d;
    EXPECT_EQ(cat_->GetClusterIndex(&d, kCatListBlocks, 1), 1);
    EXPECT_EQ(d.first, 1);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(cat_->GetClusterIndex(&d, kCatListBlocks, 2), 0);
    // On failure the index is cleared, so a caller looping over it does nothing.
    EXPECT_EQ(d.count, 0);

    LIST copy;
    // The item size given here is a placeholder: GetCluster sets it to the 128 bytes of a block.
    copy.Create(4, 1);
    EXPECT_EQ(cat_->GetCluster(&copy, kCatListBlocks, 1, 0), 1);
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.itemSize, 128);
    EXPECT_EQ(cat_->GetList(kCatListCategories, &copy, 0), 1);
    EXPECT_EQ(copy.count, 2);
    // The selection keeps the caller's order: rank 1 comes first, then the zeroed item for -1,
    // then rank 0.
    int16_t ranks[] = {1, -1, 0};
    EXPECT_EQ(cat_->GetItemsSel(&copy, kCatListCategories, ranks, 3, 0), 1);
    ASSERT_EQ(copy.count, 3);
    EXPECT_EQ(static_cast<uint8_t*>(copy.UseItem(1))[0], 0) << "0xFFFF gives a zeroed item";
    EXPECT_EQ(static_cast<char*>(copy.UseItem(0))[0], 'B');
    // One rank beyond the list makes the whole selection fail; it is not skipped.
    int16_t bad[] = {5};
    EXPECT_EQ(cat_->GetItemsSel(&copy, kCatListCategories, bad, 1, 0), 0);
    copy.Destroy();
}

TEST_F(CatalogTables, ElementFieldsComeFromTheirBlockCategoryAndFamily) {
    int cat = b_.Category("Bas", "B");
    int block = b_.Block(cat, "K1", "Caisson bas");
    int element = b_.Element(block, "R1");
    auto* rec = static_cast<uint8_t*>(cat_->UseItem(kCatListBlocks, block));
    rec[92] = 7; // type 20
    // The block refers to its family by rank, stored at byte 40; 0 is the family added just below.
    int16_t family = 0;
    std::memcpy(rec + 40, &family, 2);
    uint8_t fam[128] = {};
    std::strcpy(reinterpret_cast<char*>(fam), "Famille");
    ASSERT_TRUE(cat_->UseList(kCatListFamilies)->AddItem(fam));
    // The address is an element, but the value comes from byte 92 of the block that holds it. The
    // name fields below go one step further, to the block's category and family.
    EXPECT_EQ(*static_cast<uint8_t*>(cat_->UseField(kCatListElements, kCellPricing, -1, element)),
              7);
    EXPECT_STREQ(
        static_cast<char*>(cat_->UseField(kCatListElements, kCellCategoryName, -1, element)),
        "Bas");
    EXPECT_STREQ(static_cast<char*>(cat_->UseField(kCatListElements, kCellBlockName, -1, element)),
                 "Caisson bas");
    EXPECT_STREQ(static_cast<char*>(cat_->UseField(kCatListElements, kCellFamilyName, -1, element)),
                 "Famille");
    // The same element addressed by its block and its place there, in contrast to the -1 form with
    // a list rank.
    EXPECT_STREQ(static_cast<char*>(cat_->UseField(kCatListElements, kCellReference, block, 0)),
                 "R1");
    EXPECT_EQ(cat_->UseField(kCatListElements, kCellCategoryName, -1, element + 1), nullptr);
    EXPECT_EQ(cat_->UseField(kCatListElements, 999, -1, element), nullptr);
}

TEST_F(CatalogTables, OldFinishTypesBecomeOptions) {
    uint8_t type[32] = {};
    ASSERT_TRUE(cat_->UseList(kCatListModelFinishTypes)->AddItem(type));
    // The stored type stays all zero. The bit in byte 31 is added to the returned copy when the
    // catalogue's version is old: 29 gets it, 43 does not.
    cat_->version = 29;
    uint8_t out[32];
    ASSERT_EQ(cat_->GetModelOption(out, 0, 0), 1);
    EXPECT_EQ(out[31], 0x02);
    cat_->version = 43;
    ASSERT_EQ(cat_->GetModelOption(out, 0, 0), 1);
    EXPECT_EQ(out[31], 0);
}

// ---------------------------------------------------------------------------------------
// Current item

TEST_F(CatalogTables, CurrentItemSlots) {
    int c0 = b_.Category("A", "A");
    int c1 = b_.Category("B", "B");
    b_.Block(c0, "A1");
    int b1 = b_.Block(c1, "B1");
    int e = b_.Element(b1, "R");
    // Choosing an element also chooses its block and category. Slots hold places within the parent
    // while GetCurrent returns list ranks: block B1 is slot 0 in category 1 but rank 1 in the
    // list.
    ASSERT_EQ(cat_->SetCurrent(15, 0, e), 1);
    EXPECT_EQ(cat_->GetCurrent(9, 0), b1);
    EXPECT_EQ(cat_->GetCurrent(15, 0), e);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotElement), 0);
    // A block in another category clears the element.
    ASSERT_EQ(cat_->SetCurrent(9, 0, 0), 1);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotCategory), 0);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotElement), -1);
    EXPECT_EQ(cat_->SetCurrent(9, 0, 9), 0) << "no such block";
    cat_->SetCurrent(15, 0, e);
    ASSERT_EQ(cat_->SetCurrent(15, 0, -1), 1);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotElement), -1);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotCategory), 1) << "-1 only clears";
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotBlock), 0);
    // A new category clears block and element.
    cat_->SetCurrent(15, 0, e);
    cat_->SetCurrent(5, 0, 0);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotBlock), -1);
    EXPECT_EQ(cat_->GetCurrentSlot(kSlotElement), -1);
    // The block slot is -1 here, yet GetCurrent takes it as place 0 of category 0. Code that must
    // know whether something is chosen has to ask GetCurrentSlot.
    EXPECT_EQ(cat_->GetCurrent(9, 0), 0) << "-1 counts as 0";
    EXPECT_EQ(cat_->GetCurrent(999, 0), -1);

    // The second argument picks the slot: 1 for handles, 0 for the other model choices. Setting
    // one leaves the other alone.
    cat_->SetCurrent(32, 1, 3);
    cat_->SetCurrent(32, 0, 2);
    EXPECT_EQ(cat_->GetCurrent(32, 1), 3);
    EXPECT_EQ(cat_->GetCurrent(32, 0), 2);
}

TEST_F(CatalogTables, PrimitiveSlotIsThirtyTwoBits) {
    uint8_t drawing[64] = {};
    uint8_t primitive[10] = {};
    VLIST* v = cat_->UseVList(kCatListPrimitives3D);
    // Two drawings with three primitives each: list rank 5 is drawing 5 / 3 = 1, primitive 5 - 3 =
    // 2.
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(cat_->UseList(kCatListDrawings3D)->AddItem(drawing));
        ASSERT_TRUE(v->AddCluster(nullptr, 0));
        for (int p = 0; p < 3; ++p)
            ASSERT_TRUE(v->AddItemInCluster(primitive, k));
    }
    ASSERT_EQ(cat_->SetCurrent(36, 0, 5), 1);
    // The two slots are read as raw bytes, 16 bits at 142 and 32 bits at 144, so this also pins
    // their place and width in the record.
    const auto* record = reinterpret_cast<const uint8_t*>(cat_.get());
    int16_t d;
    int32_t p;
    std::memcpy(&d, record + 142, 2);
    std::memcpy(&p, record + 144, 4);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(cat_->GetCurrent(36, 0), 5);
    cat_->SetCurrent(34, 0, 0);
    std::memcpy(&p, record + 144, 4);
    EXPECT_EQ(p, -1) << "a new drawing clears the primitive";
    // Six primitives exist, so rank 5 is the last one accepted.
    EXPECT_EQ(cat_->SetCurrent(36, 0, 6), 0);
}

// ---------------------------------------------------------------------------------------
// Standard entities

TEST_F(CatalogTables, StandardRangesAndUserRanges) {
    // A code starting with '@' makes a category standard. Here the user's three come first and the
    // two standard ones follow.
    for (const char* code : {"A", "B", "C", "@D", "@E"})
        b_.Category(code, code);
    int32_t first = -9, count = -9;
    cat_->GetUserItemsRange(5, -1, &first, &count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 3);
    cat_->GetStandardRange(5, -1, &first, &count);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cat_->GetUserItemsNb(5, -1), 3);

    // Textures are ordered the other way round: the two standard ones, with a nonzero entity, come
    // before the user's, so the user range starts at 2.
    b_.Texture("S1", 4);
    b_.Texture("S2", 5);
    b_.Texture("U1", 0);
    cat_->GetUserItemsRange(4, -1, &first, &count);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cat_->GetStandardEntitiesNb(4, -1), 2);

    // The handles take ranks 0 to 3 and the other choices 4 to 9. Passing -1 as the second
    // argument below covers both runs, ten in all.
    for (int i = 0; i < 4; ++i)
        b_.ModelChoice("H", true);
    for (int i = 0; i < 6; ++i)
        b_.ModelChoice("M", false);
    EXPECT_EQ(cat_->GetHandleNb(), 4);
    cat_->GetUserItemsRange(32, 1, &first, &count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 4);
    cat_->GetUserItemsRange(32, 0, &first, &count);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(count, 6);
    cat_->GetUserItemsRange(32, -1, &first, &count);
    EXPECT_EQ(count, 10);

    LIST without, ranks;
    without.Create(4, 35);
    // The second list receives the original rank of each item kept, as 32-bit integers, so a
    // caller can get back from the shortened list to the catalogue.
    ranks.Create(4, 4);
    ASSERT_EQ(cat_->GetListWithoutStandardItems(kCatListCategories, &without, &ranks, 0), 1);
    EXPECT_EQ(without.count, 3);
    EXPECT_EQ(ranks.count, 3);
    ASSERT_EQ(cat_->GetListWithoutStandardItems(kCatListTextures, &without, &ranks, 0), 1);
    EXPECT_EQ(without.count, 1);
    // U1 is the only texture kept; it was third in the catalogue, hence rank 2.
    EXPECT_EQ(*static_cast<int32_t*>(ranks.UseItem(0)), 2);
    without.Destroy();
    ranks.Destroy();
}

// Blocks and elements have no '@' of their own here. They count as standard because their category
// does, so a change to the category rule reaches both lists.
TEST_F(CatalogTables, StandardCategoriesMakeTheirBlocksAndElementsStandard) {
    int c0 = b_.Category("A", "@A");
    int c1 = b_.Category("B", "@B");
    int k0 = b_.Block(c0, "K0");
    int k1 = b_.Block(c1, "K1");
    b_.Element(k0, "E0");
    b_.Element(k1, "E1");
    for (int b : {k0, k1})
        EXPECT_EQ(cat_->IsItemStandard(kCatListBlocks, b), 1);
    for (int e = 0; e < 2; ++e)
        EXPECT_EQ(cat_->IsItemStandard(kCatListElements, e), 1);
    EXPECT_EQ(cat_->GetUserItemsNb(9, -1), 0);
    EXPECT_EQ(cat_->IsItemStandard(kCatListBlocks, 2), 0) << "beyond the list";
    EXPECT_EQ(cat_->IsItemStandard(77, 0), 0);
    // A loose record, not in the catalogue, can be tested too; for a category its code at byte 31
    // decides.
    uint8_t category[35] = {};
    category[31] = '@';
    EXPECT_EQ(cat_->IsItemBufferStandard(5, category), 1);
    EXPECT_EQ(cat_->IsItemBufferStandard(9, category), 0) << "no entity number: beeps, no";
}

TEST_F(CatalogTables, BaseItemsAreMarkedStandard) {
    b_.Category("A", "A");
    uint8_t model[128] = {};
    ASSERT_TRUE(cat_->UseList(kCatListModels)->AddItem(model));
    uint8_t keep[32] = {}, drop[32] = {};
    // Bit 0x80 in byte 31 is what lets a finish type survive the marking; the record named "drop"
    // lacks it.
    keep[31] = 0x80;
    std::strcpy(reinterpret_cast<char*>(drop), "drop");
    // 29 is the list of model finish types and 18 that of block finish types; both start with one
    // record to keep and one to drop.
    for (int list : {29, 18}) {
        ASSERT_TRUE(cat_->UseList(list)->AddItem(keep));
        ASSERT_TRUE(cat_->UseList(list)->AddItem(drop));
    }
    // With 0 the unflagged model finish types are removed and the block ones are left. With 1,
    // further down, the block ones are removed as well.
    ASSERT_EQ(cat_->MarkBaseItemsStandard(0), 1);
    EXPECT_EQ(cat_->IsItemStandard(kCatListCategories, 0), 1);
    EXPECT_EQ(cat_->IsItemStandard(kCatListModels, 0), 1);
    EXPECT_EQ(cat_->UseList(kCatListModelFinishTypes)->count, 1);
    EXPECT_EQ(cat_->IsItemStandard(kCatListModelFinishTypes, 0), 1);
    EXPECT_EQ(cat_->UseList(kCatListBlockFinishTypes)->count, 2) << "kept without the flag";
    ASSERT_EQ(cat_->MarkBaseItemsStandard(1), 1);
    EXPECT_EQ(cat_->UseList(kCatListBlockFinishTypes)->count, 1);
    EXPECT_EQ(cat_->IsItemStandard(kCatListBlockFinishTypes, 0), 1);
}

// ---------------------------------------------------------------------------------------
// Texts

TEST_F(CatalogTables, TextSlotsReadAndWrite) {
    int cat = b_.Category("A", "A");
    int block = b_.Block(cat, "K");
    // The block's texts lie one after another in a single cluster, description first and script
    // second. Here the script slot is absent, which reads as an empty text and not as an error.
    b_.TextCluster(11, block, std::string("desc\0", 5));
    EXPECT_EQ(cat_->GetItemText(&text_, kCatListBlocks, block, kCellScript, 0), 1);
    EXPECT_EQ(Text(text_), "");
    EXPECT_EQ(cat_->GetItemText(&text_, kCatListBlocks, block, kCellDescription, 0), 1);
    EXPECT_EQ(Text(text_), "desc");
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    script.AddString("s");
    ASSERT_EQ(cat_->SetItemText(&script, kCatListBlocks, block, kCellScript), 1);
    // The script's code names no block: it is stored marked.
    EXPECT_EQ(b_.Cluster(11, block), std::string("desc\0?s\0", 8));
    // UseItemText points into the stored cluster, so it shows the '?' mark as stored.
    EXPECT_STREQ(cat_->UseItemText(kCatListBlocks, block, kCellScript), "?s");
    EXPECT_STREQ(cat_->UseItemText(kCatListBlocks, block, kCellDescription), "desc");
    EXPECT_EQ(cat_->SetItemText(&script, kCatListBlocks, block + 1, kCellScript), 0)
        << "no such block";

    // A wizard's cluster "t": slot 2 is written after an empty slot 1.
    uint8_t wizard[512] = {};
    ASSERT_TRUE(cat_->UseList(kCatListWizards)->AddItem(wizard));
    // The cluster ends after slot 0. Writing slot 2 must add an empty slot 1, because a text is
    // found by counting NULs; that gives "t", an empty text and "a".
    b_.TextCluster(51, 0, std::string("t\0", 2));
    LSCHAR a;
    a.Create(kLsCharStep, 1);
    a.AddString("a");
    ASSERT_EQ(cat_->SetItemText(&a, kCatListWizards, 0, kCellAttributes), 1);
    EXPECT_EQ(b_.Cluster(51, 0), std::string("t\0\0a\0", 5));
    a.Destroy();
    script.Destroy();

    // A cluster without its final NUL ends at its last byte.
    b_.TextCluster(11, block, "abc");
    EXPECT_EQ(cat_->GetItemText(&text_, kCatListBlocks, block, kCellDescription, 0), 1);
    EXPECT_EQ(Text(text_), "abc");
    EXPECT_STREQ(cat_->UseItemText(kCatListBlocks, block, kCellDescription), "")
        << "not handed out unterminated";
    EXPECT_EQ(cat_->UseItemText(kCatListCategories, 0, kCellDescription), nullptr)
        << "categories have no texts";
    EXPECT_EQ(cat_->GetItemText(&text_, kCatListCategories, 0, kCellDescription, 0), 1);
    EXPECT_EQ(Text(text_), "");
    // Elements read their block's texts.
    b_.Element(block, "E");
    EXPECT_EQ(cat_->GetItemText(&text_, kCatListElements, 0, kCellDescription, 0), 1);
    EXPECT_EQ(Text(text_), "abc");
}

class CatalogTranslation : public CatalogTables {
  protected:
    // The base SetUp must run first, since it creates the catalogue whose dictionary is set up
    // here. Sources are in language 1 and look-ups translate into language 2.
    void SetUp() override {
        CatalogTables::SetUp();
        DICO& d = cat_->dico;
        d.keyLang = 1;
        ASSERT_TRUE(d.AddMissingLanguages());
        d.curLang = 2;
    }
    // The line is inserted with its source text first, because the translation is then attached by
    // looking that text up.
    void Translate(const char* source, int language, const char* target) {
        ASSERT_GE(cat_->dico.InsertLine(nullptr, source, nullptr), 0);
        ASSERT_TRUE(cat_->dico.SetStringFromKey(language, source, target));
    }
    // Column 0 of a line holds its identifier. A missing line and a missing string both give "",
    // so tests for absence ask FindLineInLang directly.
    std::string Ident(const char* key) {
        int line = cat_->dico.FindLineInLang(key, nullptr, -1);
        const char* s = line >= 0 ? cat_->dico.UseString(0, line) : nullptr;
        return s ? s : "";
    }
    std::string In(const char* key, int language) {
        int line = cat_->dico.FindLineInLang(key, nullptr, -1);
        const char* s = line >= 0 ? cat_->dico.UseString(language, line) : nullptr;
        return s ? s : "";
    }
};

TEST_F(CatalogTranslation, TextsTranslateThroughTheDictionary) {
    Translate("mot", 2, "word");
    char out[64];
    // The part from '@' on is left out of the look-up, so "mot@5" finds the entry "mot".
    EXPECT_EQ(cat_->TranslateText("mot@5", out, sizeof out), 1);
    EXPECT_STREQ(out, "word");
    EXPECT_EQ(cat_->TranslateText("autre", out, sizeof out), 0);
    EXPECT_EQ(cat_->TranslateText("mot", out, 3), 1);
    EXPECT_STREQ(out, "wo") << "cut to the buffer";
    EXPECT_EQ(cat_->TranslateTextTo("mot", out, sizeof out, 3), 0) << "no German";
    EXPECT_EQ(cat_->dico.curLang, 2) << "language restored";
    // The entry is still there, but at this catalogue version texts are not translated.
    cat_->version = 22;
    EXPECT_EQ(cat_->TranslateText("mot", out, sizeof out), 0);
}

TEST_F(CatalogTranslation, NamesAreTranslatedWithinTheirField) {
    // The translation is longer than the 31-byte name field. It has to stop at 30 characters and a
    // NUL, since the code starts right behind at byte 31.
    Translate("Bas", 2, "A very long translation of the word for base units");
    b_.Category("Bas", "B");
    uint8_t item[35];
    ASSERT_EQ(cat_->GetItemWithTranslation(item, kCatListCategories, -1, 0, 0), 1);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(item)), 30u);
    EXPECT_EQ(std::memcmp(item + 31, "B   ", 4), 0) << "the code is untouched";
    char name[64];
    // Here the caller's buffer of 8 is the tighter limit, leaving seven characters including the
    // blank.
    ASSERT_EQ(cat_->GetItemName(name, kCatListCategories, 0, 1, 0, 8), 1);
    EXPECT_STREQ(name, "A very ");
}

TEST_F(CatalogTranslation, DescriptionsMissingLinesAreTranslatedAlone) {
    // The translation of the whole text has one line where the source has two. The second line is
    // therefore looked up on its own and finds the next entry.
    Translate("Ligne un\r\nLigne deux", 2, "Line one");
    Translate("Ligne deux", 2, "Line two");
    int cat = b_.Category("A", "A");
    int block = b_.Block(cat, "K");
    b_.TextCluster(11, block, std::string("Ligne un\r\nLigne deux\0", 21));
    ASSERT_EQ(cat_->GetItemTextWithTranslation(&text_, 9, block, kCellDescription, 0), 1);
    EXPECT_EQ(Text(text_), "Line one\r\nLine two");
}

TEST_F(CatalogTranslation, KeyedEntriesAreRebuiltAndTranslationsKept) {
    std::strcpy(cat_->name, "Cuisine");
    std::strcpy(cat_->code, "CUI");
    cat_->language = 1;
    Translate("Cuisine", 2, "Kitchen");
    Translate("Obsolete", 2, "Gone");
    // The dictionary is rebuilt from the catalogue's present texts. A translation survives if its
    // source text is still used, as for "Cuisine"; "Obsolete" is used nowhere and goes.
    ASSERT_EQ(cat_->ResetStringsInDico(), 1);
    // An identifier is made of a running number, a tag for the kind of text and the item's code,
    // here the catalogue's own.
    EXPECT_EQ(Ident("Cuisine"), "$00001_CN_CUI");
    EXPECT_EQ(In("Cuisine", 2), "Kitchen") << "kept by key";
    EXPECT_EQ(cat_->dico.FindLineInLang("Obsolete", nullptr, -1) < 0, true);
    // With the catalogue in language 1 the two side letters get entries too, numbered on after the
    // texts. The next test uses language 3, where they are absent.
    EXPECT_EQ(Ident("G"), "$00002_LETTER_LEFT");
    EXPECT_EQ(Ident("D"), "$00003_LETTER_RIGHT");
}

TEST_F(CatalogTranslation, KeyedEntriesOfItemsAndTheirAtLines) {
    cat_->language = 3;
    int cat = b_.Category("Bas", "BA");
    int block = b_.Block(cat, "K1", "Caisson@x");
    b_.Element(block, "REF1");
    // The text has 19 characters; the 21 bytes add its written NUL and the literal's own, which
    // reads as an empty second slot.
    b_.TextCluster(11, block, std::string("Desc\r\nvoir @A\r\nsans\0", 21));
    ASSERT_EQ(cat_->ResetStringsInDico(), 1);
    EXPECT_EQ(Ident("Bas"), "$00001_CC_BA");
    EXPECT_EQ(Ident("Caisson"), "$00002_BN_REF1") << "cut at '@', keyed by the element";
    EXPECT_EQ(Ident("Desc\r\nvoir @A\r\nsans"), "$00003_BT_REF1");
    // Besides the whole description, a line of it that contains '@' gets an entry of its own with
    // a separate numbering. The line "sans" has no '@' and gets none. The literal is split so that
    // the digit is not read as part of the hex escape.
    EXPECT_EQ(Ident("voir @A"), "\xA7"
                                "1");
    EXPECT_EQ(cat_->dico.FindLineInLang("sans", nullptr, -1) < 0, true);
    EXPECT_EQ(cat_->dico.FindLineInLang("G", nullptr, -1) < 0, true) << "language 3";
}

TEST_F(CatalogTranslation, SwitchingLanguageRewritesNamesAndDescriptions) {
    cat_->language = 1;
    cat_->dico.curLang = 1;
    std::strcpy(cat_->name, "Cuisine");
    Translate("Cuisine", 2, "Kitchen");
    // This is longer than the 30 characters a category name can hold, to see what happens to the
    // dictionary when the record has to cut it.
    Translate("Bas", 2, "Base units of a very long name indeed");
    Translate("Texte", 2, "Text");
    int cat = b_.Category("Bas", "B");
    int block = b_.Block(cat, "K");
    b_.TextCluster(11, block, std::string("Texte\0", 6));
    ASSERT_EQ(cat_->SwitchLanguage(2, 0), 1);
    EXPECT_STREQ(cat_->name, "Kitchen");
    EXPECT_EQ(cat_->language, 2);
    EXPECT_EQ(cat_->dico.curLang, 2);
    auto* category = static_cast<char*>(cat_->UseItem(kCatListCategories, 0));
    EXPECT_EQ(std::string(category), std::string("Base units of a very long name").substr(0, 30));
    // The entry is shortened along with the name. Otherwise the text in the record would no longer
    // be found in the dictionary when the language is switched again.
    EXPECT_EQ(In("Bas", 2), std::string(category)) << "the cut text is the translation";
    cat_->GetItemText(&text_, kCatListBlocks, block, kCellDescription, 0);
    EXPECT_EQ(Text(text_), "Text");
    EXPECT_EQ(cat_->SwitchLanguage(2, 1), 1) << "same language: nothing";
    EXPECT_EQ(cat_->SwitchLanguage(99, 0), 0);
}

TEST_F(CatalogTranslation, RecordedTextChangesReplaceTheOldEntry) {
    Translate("vieux", 2, "old");
    ASSERT_EQ(cat_->RecordTextChange("vieux", "neuf", 1), 1);
    EXPECT_LT(cat_->dico.FindLineInLang("vieux", nullptr, -1), 0);
    EXPECT_GE(cat_->dico.FindLineInLang("neuf", nullptr, -1), 0);
    const int lines = cat_->dico.GetLinesNb();
    // A change to the same text or to an empty one reports success but adds no line, as the
    // unchanged line count shows.
    EXPECT_EQ(cat_->RecordTextChange("neuf", "neuf", 1), 1);
    EXPECT_EQ(cat_->RecordTextChange("neuf", "", 1), 1);
    EXPECT_EQ(cat_->dico.GetLinesNb(), lines);
    // Without an old text there is nothing to replace, so the new one is simply added.
    ASSERT_EQ(cat_->RecordTextChange(nullptr, "autre", 0), 1);
    EXPECT_EQ(cat_->dico.GetLinesNb(), lines + 1);
}

TEST_F(CatalogTranslation, MergeLangFromFileReadsACatalogueDictionary) {
    std::strcpy(cat_->name, "Cuisine");
    Translate("Cuisine", 2, "Kitchen");
    std::string folder = testsupport::MakeTestFolder("catdico");
    std::string path = Slash(folder) + "cuisine.CAT";
    ASSERT_EQ(cat_->Save(path.c_str()), 1);

    DICO mine;
    mine.Init();
    mine.keyLang = 1;
    ASSERT_TRUE(mine.AddMissingLanguages());
    // This dictionary knows the source text but has no translation; the merge has to bring it from
    // the saved catalogue by matching that text.
    ASSERT_GE(mine.InsertLine(nullptr, "Cuisine", nullptr), 0);
    EXPECT_EQ(mine.MergeLangFromFile(path.c_str(), "ENG"), 1);
    const char* s = mine.UseString(2, mine.FindLineInLang("Cuisine", nullptr, -1));
    EXPECT_STREQ(s ? s : "", "Kitchen");
    // A missing file and a file that is no catalogue both give 0, and the dictionary can still be
    // destroyed normally afterwards.
    EXPECT_EQ(mine.MergeLangFromFile((Slash(folder) + "none.cat").c_str(), "ENG"), 0);
    testsupport::WriteHostFile(Slash(folder) + "bad.cat", "not a catalogue");
    EXPECT_EQ(mine.MergeLangFromFile((Slash(folder) + "bad.cat").c_str(), "ENG"), 0);
    mine.Destroy();
}

} // namespace

namespace {

// Model finish types grouped by model (25/26) and model choices by finish type (30/31), as
// the unflat form keeps them: type 0 is a handle type, types 1 and 2 are not.
void BuildUnflat(CATALOG* c) {
    // Both flags are set by hand because the lists below are built in the unflat form directly.
    // The look-ups then take groups from the index lists.
    c->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    const uint8_t kinds[3] = {5, 1, 2};
    for (uint8_t kind : kinds) {
        uint8_t type[32] = {};
        type[30] = kind;
        ASSERT_TRUE(c->UseList(kCatListModelFinishTypes)->AddItem(type));
    }
    uint8_t model[128] = {};
    ASSERT_TRUE(c->UseList(kCatListModels)->AddItem(model));
    ASSERT_TRUE(c->UseList(kCatListModels)->AddItem(model));
    // The values are ranks in the finish type list: model 0 has types 0 and 1, model 1 has type 2.
    const int16_t model0[] = {0, 1}, model1[] = {2};
    ASSERT_TRUE(c->UseVList(kCatListModelFinishTypeRanks)->AddCluster(model0, 2));
    ASSERT_TRUE(c->UseVList(kCatListModelFinishTypeRanks)->AddCluster(model1, 1));
    // These are ranks in the choice list, one cluster for each finish type. They fit only if the
    // choices are added in the order below: H1 and H2 at 0 and 1, then M1 to M4 at 2 to 5.
    const int16_t handles[] = {0, 1}, type1[] = {2, 3, 4}, type2[] = {5};
    ASSERT_TRUE(c->UseVList(kCatListModelFinishTypeChoices)->AddCluster(handles, 2));
    ASSERT_TRUE(c->UseVList(kCatListModelFinishTypeChoices)->AddCluster(type1, 3));
    ASSERT_TRUE(c->UseVList(kCatListModelFinishTypeChoices)->AddCluster(type2, 1));
    Builder b{c};
    b.ModelChoice("H1", true);
    b.ModelChoice("H2", true);
    for (const char* code : {"M1", "M2", "M3", "M4"})
        b.ModelChoice(code, false);
}

TEST(CatalogUnflat, GroupsComeFromTheIndexLists) {
    CatalogPtr c = NewCatalogue();
    BuildUnflat(c.get());
    INDEX d;
    ASSERT_EQ(c->GetClusterIndex(&d, kCatListModelChoices, 0), 1);
    EXPECT_EQ(d.first, 0);
    EXPECT_EQ(d.count, 2);
    ASSERT_EQ(c->GetClusterIndex(&d, kCatListModelChoices, 1), 1);
    EXPECT_EQ(d.first, 2) << "after the handles";
    EXPECT_EQ(d.count, 3);
    ASSERT_EQ(c->GetClusterIndex(&d, kCatListModelChoices, 2), 1);
    EXPECT_EQ(d.first, 5);
    EXPECT_EQ(c->GetClusterIndex(&d, kCatListModelChoices, 3), 0);
    ASSERT_EQ(c->GetClusterIndex(&d, kCatListModelFinishTypes, 0), 1);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(c->GetGroupSize(kCatListModelFinishTypes, 0, 0), 2);
    EXPECT_EQ(c->GetGroupSize(kCatListModelChoices, 1, 0), 3);
    // For finish types the group is a model: type 2 stands in the rank list of model 1.
    EXPECT_EQ(c->GetClusterRankOfItem(kCatListModelFinishTypes, 2), 1);
    EXPECT_EQ(c->GetClusterRankOfItem(kCatListModelFinishTypes, 0), 0);
    EXPECT_EQ(c->GetClusterRankOfItem(kCatListModelFinishTypes, 7), -1);
    EXPECT_EQ(c->GetClusterRankOfItem(kCatListModelChoices, 5), 2);
    int32_t group = -1, item = -1;
    // Type 1 owns choices 2, 3 and 4, so choice 3 is item 1 of group 1.
    ASSERT_EQ(c->ItemToGroupAndItem(kCatListModelChoices, 3, &group, &item), 1);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(item, 1);
    ASSERT_EQ(c->ItemToGroupAndItem(kCatListModelFinishTypes, 1, &group, &item), 1);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(c->GroupAndItemToItem(kCatListModelFinishTypes, 1, 0), 2);
    EXPECT_EQ(c->GroupAndItemToItem(kCatListModelChoices, 2, 0), 5);
    // Type 2 has a single choice, so item 1 is outside its group even though the call could
    // compute a rank.
    EXPECT_EQ(c->GroupAndItemToItem(kCatListModelChoices, 2, 1), -1);
    uint8_t choice[128];
    ASSERT_EQ(c->GetModelChoiceOfType(choice, 1, 2, 0), 1);
    // Item 2 of type 1 is choice rank 4, and with the two handles in front that is M3.
    EXPECT_STREQ(reinterpret_cast<char*>(choice) + 31, "M3");
    EXPECT_EQ(c->GetModelChoiceOfType(choice, 1, 3, 0), 0);
}

TEST(CatalogUnflat, TwoCataloguesNeverSteerEachOthersLookUps) {
    CatalogPtr a = NewCatalogue();
    CatalogPtr b = NewCatalogue();
    BuildUnflat(a.get());
    BuildUnflat(b.get());
    // b's model 0 holds its types in the other order.
    int16_t* types =
        static_cast<int16_t*>(b->UseVList(kCatListModelFinishTypeRanks)->UseCluster(0, nullptr));
    ASSERT_NE(types, nullptr);
    // Type 1 is now item 0 of b's model 0 but item 1 of a's. The group stays the same, so only the
    // item can reveal a mix-up.
    std::swap(types[0], types[1]);
    // The look-ups alternate between the catalogues over several rounds, so a result remembered
    // from one would show up as a wrong item in the other.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(a->GetClusterRankOfItem(kCatListModelFinishTypes, 1), 0);
        EXPECT_EQ(b->GetClusterRankOfItem(kCatListModelFinishTypes, 1), 0);
        int32_t g = -1, i = -1;
        ASSERT_EQ(a->ItemToGroupAndItem(kCatListModelFinishTypes, 1, &g, &i), 1);
        EXPECT_EQ(i, 1);
        ASSERT_EQ(b->ItemToGroupAndItem(kCatListModelFinishTypes, 1, &g, &i), 1);
        EXPECT_EQ(i, 0);
    }
}

TEST(CatalogUnflat, ChoosingAModelChoosesItsFirstTypesAndChoices) {
    CatalogPtr c = NewCatalogue();
    BuildUnflat(c.get());
    // Choosing a model sets the slots below it: model 1 leads to its first type, 2, and to that
    // type's first choice, 5.
    ASSERT_EQ(c->SetCurrent(24, 0, 1), 1);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelType), 2);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelChoice), 5);
    EXPECT_EQ(c->GetCurrent(24, 0), 1);
    ASSERT_EQ(c->SetCurrent(24, 0, 0), 1);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelType), 1);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelChoice), 2);
    // Model 0 also has a handle type, which goes to separate slots. Its ordinary type is 1, with
    // first choice 2, because type 0 is skipped for the ordinary slots.
    EXPECT_EQ(c->GetCurrentSlot(kSlotHandleType), 0);
    EXPECT_EQ(c->GetCurrentSlot(kSlotHandleChoice), 0);
    // The same model again changes nothing.
    c->SetCurrent(32, 0, 4);
    ASSERT_EQ(c->SetCurrent(24, 0, 0), 1);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelChoice), 4);
    // Choosing a type directly resets the choice to the first one of that type: 5 for type 2, then
    // 2 for type 1.
    ASSERT_EQ(c->SetCurrent(29, 0, 2), 1);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelChoice), 5);
    ASSERT_EQ(c->SetCurrent(29, 0, 1), 1);
    EXPECT_EQ(c->GetCurrentSlot(kSlotModelChoice), 2);
    EXPECT_EQ(c->GetCurrent(29, 0), 1);
    EXPECT_EQ(c->GetCurrent(29, 1), 0);
}

// Damaged catalogue files given to the dictionary merge: an error, never a crash.
TEST(CatalogDictionaryDamage, FlippedCutAndLengthenedFilesAreRefused) {
    CatalogPtr c = NewCatalogue();
    std::strcpy(c->name, "Cuisine");
    c->dico.keyLang = 1;
    ASSERT_TRUE(c->dico.AddMissingLanguages());
    ASSERT_GE(c->dico.InsertLine(nullptr, "Cuisine", nullptr), 0);
    ASSERT_TRUE(c->dico.SetStringFromKey(2, "Cuisine", "Kitchen"));
    std::string folder = testsupport::MakeTestFolder("catdicodamage");
    std::string path = Slash(folder) + "good.cat";
    ASSERT_EQ(c->Save(path.c_str()), 1);
    const std::string good = testsupport::ReadHostFile(path);
    // The third kind of damage picks a byte from 6146 on and divides by the rest of the size,
    // which must therefore not be zero.
    ASSERT_GT(good.size(), 6146u);
    // A fixed seed with a simple generator repeats the same damage from run to run, so a failing
    // round can be reproduced.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    std::string damaged = Slash(folder) + "damaged.cat";
    for (int round = 0; round < 60; ++round) {
        std::string bytes = good;
        if (round % 3 == 0) {
            // The remainder is below the full size, so the file really gets shorter and may even
            // become empty.
            bytes.resize(next() % bytes.size());
        } else if (round % 3 == 1) {
            // The XOR value lies between 1 and 255, so a hit changes its byte; two hits on the
            // same byte may still cancel out.
            for (int k = 0; k < 8; ++k)
                bytes[next() % bytes.size()] ^= char(1 + next() % 255);
        } else {
            bytes += std::string(1 + next() % 5000, char(next()));
            bytes[6146 + next() % (good.size() - 6146)] ^= 0x7F;
        }
        testsupport::WriteHostFile(damaged, bytes);
        DICO d;
        d.Init();
        d.keyLang = 1;
        ASSERT_TRUE(d.AddMissingLanguages());
        ASSERT_GE(d.InsertLine(nullptr, "Cuisine", nullptr), 0);
        int r = d.MergeLangFromFile(damaged.c_str(), "ENG");
        // Both results are accepted, since damage can fall on bytes that do not matter to the
        // merge. What counts is that the call returns and that the dictionary can still be
        // destroyed.
        EXPECT_TRUE(r == 0 || r == 1);
        d.Destroy();
    }
}

} // namespace

namespace {

TEST(CatalogOnDemand, LookUpsReadThroughTheOpenFile) {
    CatalogPtr c = NewCatalogue();
    Builder b{c.get()};
    b.Category("Meubles bas", "MB");
    int cat = b.Category("Plans de travail", "PT");
    int block = b.Block(cat, "K1", "Plan");
    b.Element(block, "REF1");
    b.TextCluster(11, block, std::string("desc\0", 5));
    std::string folder = testsupport::MakeTestFolder("ondemandtables");
    std::string path = Slash(folder) + "demand.cat";
    ASSERT_EQ(c->Save(path.c_str()), 1);
    CatalogPtr d = Blank();
    // From here on d stands for a catalogue whose items stay on disk: searches and copying calls
    // work, while calls that return a pointer into the lists give null.
    HFILE h = d->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(d->GetItemRankFromCode(kCatListCategories, "pt", h), cat);
    // This look-up passes 0 and not the handle; it still finds the category while the file is
    // open.
    EXPECT_EQ(d->GetItemRankFromName(5, "plansde TRAVAIL", 0), cat);
    EXPECT_EQ(d->ResolveBlockCode(-1, "ref1", 0), block);
    EXPECT_EQ(d->GetClusterRankOfItem(kCatListBlocks, block), cat);
    EXPECT_EQ(d->UseItem(kCatListCategories, 0), nullptr) << "items stay in the file";
    EXPECT_EQ(d->UseItemAt(kCatListBlocks, cat, 0), nullptr);
    LSCHAR t;
    t.Create(kLsCharStep, 1);
    EXPECT_EQ(d->GetItemText(&t, kCatListBlocks, block, kCellDescription, h), 1);
    EXPECT_EQ(Text(t), "desc");
    // Refused because the catalogue is open for reading through its file, so a text cannot be
    // replaced in it.
    EXPECT_EQ(d->SetItemText(&t, kCatListBlocks, block, kCellScript), 0) << "never written";
    t.Destroy();
    LIST copy;
    copy.Create(4, 1);
    // Copying into the caller's list works where UseItemAt gave null, because the items are read
    // into memory the caller owns.
    EXPECT_EQ(d->GetCluster(&copy, kCatListBlocks, cat, h), 1);
    EXPECT_EQ(copy.count, 1);
    copy.Destroy();
    HFILE var = h;
    d->CloseOnDemand(&var);
}

TEST(CatalogChoices, BlockChoiceFieldsAndStandardFollowTheirFirstFinishType) {
    CatalogPtr c = NewCatalogue();
    uint8_t type[32] = {};
    type[30] = 7;
    ASSERT_TRUE(c->UseList(kCatListBlockFinishTypes)->AddItem(type));
    type[30] = 1;
    // Bit 0x40 in byte 31 makes this second finish type standard; the first one, with kind 7, is
    // not.
    type[31] = 0x40;
    ASSERT_TRUE(c->UseList(kCatListBlockFinishTypes)->AddItem(type));
    uint8_t choice[128] = {};
    choice[109] = 6;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c->UseList(kCatListBlockChoices)->AddItem(choice));
    // Choice 0 belongs to finish type 0, choices 1 and 2 to type 1. The choice records are
    // identical, so differences in the results below come from the types.
    const int16_t first[] = {0}, second[] = {1, 2};
    ASSERT_TRUE(c->UseVList(kCatListBlockFinishTypeChoices)->AddCluster(first, 1));
    ASSERT_TRUE(c->UseVList(kCatListBlockFinishTypeChoices)->AddCluster(second, 2));
    EXPECT_EQ(c->GetFirstBlockChoiceOption(2), 1);
    EXPECT_EQ(c->GetFirstBlockChoiceOption(5), -1);
    // Height applies to a choice whose finish type has kind 7 but not to one of kind 1, which does
    // take a width.
    EXPECT_EQ(c->IsFieldApplicable(kCatListBlockChoices, kCellChoiceHeight, 0), 1);
    EXPECT_EQ(c->IsFieldApplicable(kCatListBlockChoices, kCellChoiceHeight, 1), 0);
    EXPECT_EQ(c->IsFieldApplicable(kCatListBlockChoices, kCellChoiceWidth, 1), 1);
    EXPECT_EQ(c->IsFieldApplicable(kCatListBlockChoices, kCellChoiceWidth, 9), 0);
    // The list of models has no such restriction, so the field applies without a look at the rank,
    // unlike rank 9 of the choices above.
    EXPECT_EQ(c->IsFieldApplicable(kCatListModels, kCellChoiceWidth, 9), 1);
    EXPECT_EQ(c->IsItemStandard(kCatListBlockChoices, 0), 0);
    EXPECT_EQ(c->IsItemStandard(kCatListBlockChoices, 1), 1);
    EXPECT_EQ(c->GetStandardEntitiesNb(21, -1), 2);
}

TEST(CatalogBases, BaseTranslationsAreCopiedDeepestFirst) {
    CatalogPtr c = NewCatalogue();
    // Allocated by hand and not held in a CatalogPtr, because the catalogue frees its base; a
    // second owner would free it twice.
    auto* base = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    ASSERT_NE(base, nullptr);
    base->Create();
    c->base = CATALOG_RegisterBase(base); // freed with the catalogue
    for (CATALOG* k : {c.get(), base}) {
        k->language = 1;
        k->dico.keyLang = 1;
        ASSERT_TRUE(k->dico.AddMissingLanguages());
    }
    ASSERT_GE(base->dico.InsertLine(nullptr, "Porte", nullptr), 0);
    ASSERT_TRUE(base->dico.SetStringFromKey(2, "Porte", "Door"));
    // The catalogue has the source line without a translation, so "Door" can come only from the
    // base until it is copied.
    ASSERT_GE(c->dico.InsertLine(nullptr, "Porte", nullptr), 0);
    EXPECT_EQ(c->BasesHaveLanguage(2), 1);
    EXPECT_EQ(c->BasesHaveLanguage(3), 0);
    c->dico.curLang = 2;
    char out[32];
    EXPECT_EQ(c->TranslateText("Porte", out, sizeof out), 1) << "through the base";
    EXPECT_STREQ(out, "Door");
    ASSERT_EQ(c->CopyBaseTranslations(2), 1);
    // Reading the catalogue's own dictionary, not TranslateText, proves the copy: TranslateText
    // already succeeded through the base.
    const char* s = c->dico.UseString(2, c->dico.FindLineInLang("Porte", nullptr, -1));
    EXPECT_STREQ(s ? s : "", "Door");
}

} // namespace

namespace {

TEST(CatalogKeyedTexts, StandardItemsOfAHashBaseGiveNoTextUnlessCalled) {
    CatalogPtr c = NewCatalogue();
    // The leading '#' in the base title is what makes standard items drop out of the rebuilt
    // dictionary here.
    std::strcpy(c->baseTitle, "#base");
    c->language = 3;
    c->dico.keyLang = 3;
    Builder b{c.get()};
    int own = b.Category("Mine", "M");
    int standard = b.Category("Base", "@B");
    int caller = b.Block(own, "K0", "Appelant");
    int called = b.Block(standard, "K1", "Appele");
    b.Block(standard, "K2", "Oublie");
    VLIST* components = c->UseVList(kCatListComponents);
    // The builder does not fill the component list, so one empty cluster for each block is added
    // before a component can go under the caller's rank.
    for (int k = 0; k < c->UseList(kCatListBlocks)->count; ++k)
        ASSERT_TRUE(components->AddCluster(nullptr, 0));
    uint8_t component[256] = {};
    // A component names its block by category rank and place in that category: (1, 0) is K1. K2
    // would be (1, 1), and no component refers to it.
    int16_t category = int16_t(standard), inCategory = 0;
    std::memcpy(component + 31, &category, 2);
    std::memcpy(component + 33, &inCategory, 2);
    ASSERT_TRUE(components->AddItemInCluster(component, caller));
    // Confirms that the called block is standard; otherwise finding "Appele" below would show
    // nothing about the exception for called blocks.
    ASSERT_EQ(c->IsItemStandard(kCatListBlocks, called), 1);
    ASSERT_EQ(c->ResetStringsInDico(), 1);
    EXPECT_GE(c->dico.FindLineInLang("Appelant", nullptr, -1), 0);
    EXPECT_GE(c->dico.FindLineInLang("Appele", nullptr, -1), 0) << "called by an own block";
    EXPECT_LT(c->dico.FindLineInLang("Oublie", nullptr, -1), 0);
    EXPECT_LT(c->dico.FindLineInLang("Base", nullptr, -1), 0) << "a standard category";
}

} // namespace
