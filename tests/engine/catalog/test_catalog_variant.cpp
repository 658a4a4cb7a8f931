// Per-variant prices: the price lists of models, model choices and block choices, the block
// offsets into them, and the price of one element in one variant.
#include "test_catalog_variant.h"

#include "engine/base/number.h"
#include "engine/catalog/catalog_price.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// A VARIANTBASE whose price list holds n items of a size, prices 100, 200 ...
struct OwnedVariant {
    // Holds the handle of the list that the constructor builds and the destructor frees. A
    // bytewise copy of this object would share that list, so objects are used in place.
    VARIANTBASE v;
    explicit OwnedVariant(int itemSize, int n) {
        std::memset(&v, 0, sizeof v);
        LIST l;
        l.Create(10, itemSize);
        // The price takes the first four bytes and the rest stays 0, so itemSize must be at least
        // 4.
        std::vector<uint8_t> item(size_t(itemSize), 0);
        for (int i = 0; i < n; ++i) {
            const int32_t price = 100 * (i + 1);
            std::memcpy(item.data(), &price, 4);
            l.AddItem(item.data());
        }
        // The items now belong to v; l is just a handle and is not destroyed here.
        v.SetList(l);
    }
    ~OwnedVariant() {
        // The list is fetched again from v, because a test may have changed it since construction.
        LIST l = v.GetList();
        l.Destroy();
    }
    // The raw contents of all rows, so that a write which should be ignored shows up wherever it
    // lands.
    std::string Bytes() const {
        const LIST l = v.GetList();
        return std::string(static_cast<const char*>(l.UseItems()), size_t(l.count * l.itemSize));
    }
};

TEST(VariantBase, PricesOutsideTheListAreNoneAndWritesThereAreIgnored) {
    OwnedVariant o(8, 5);
    EXPECT_EQ(o.v.GetPrice(4), 500);
    EXPECT_EQ(o.v.GetPrice(5), kNoPrice);
    EXPECT_EQ(o.v.GetPrice(-1), kNoPrice);
    const std::string before = o.Bytes();
    o.v.SetPrice(5, 1);
    o.v.SetPrice(-2, 1);
    EXPECT_EQ(o.Bytes(), before);
    // Rank -1 means every row when writing, though reading it gives kNoPrice; -2 above has no such
    // meaning and is ignored.
    o.v.SetPrice(-1, 1250);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(o.v.GetPrice(i), 1250) << i;
    o.v.SetBasePrice(2, 777);
    EXPECT_EQ(o.v.GetBasePrice(2), 777);
    EXPECT_EQ(o.v.GetPrice(2), 1250) << "the purchase price has its own place";
}

TEST(VariantBase, FieldsFollowTheItemSize) {
    struct Case {
        int size;
        int reference, price, purchase; // offsets, -1 absent
    };
    // Four-byte items hold a price alone, eight-byte ones add the purchase price at 4. In 32-byte
    // items the reference starts at 4 and the purchase price at 22, with the block's rank at 20
    // between them.
    for (Case k : {Case{4, -1, 0, -1}, Case{8, -1, 0, 4}, Case{32, 4, 0, 22}}) {
        SCOPED_TRACE(k.size);
        OwnedVariant o(k.size, 2);
        const auto* item = static_cast<const char*>(o.v.GetList().UseItem(1));
        // The order follows the field numbers that GetField takes: 0 reference, 1 price, 2
        // purchase price.
        const int fields[] = {k.reference, k.price, k.purchase};
        for (int f = 0; f < 3; ++f) {
            // Row 1 rather than row 0, so that a wrong item size would shift the address as well.
            const void* p = o.v.GetField(1, f);
            if (fields[f] < 0)
                EXPECT_EQ(p, nullptr) << f;
            else
                EXPECT_EQ(p, item + fields[f]) << f;
            EXPECT_EQ(o.v.GetField(2, f), nullptr) << "outside the list";
        }
        EXPECT_EQ(o.v.GetField(1, 3), nullptr);
        if (k.size == 4) {
            // 4-byte items keep no purchase price: reading gives none, writing changes nothing.
            EXPECT_EQ(o.v.GetBasePrice(0), kNoPrice);
            const std::string before = o.Bytes();
            o.v.SetBasePrice(0, 5);
            // The write to every row has to be ignored too when the items have no room for a
            // purchase price.
            o.v.SetBasePrice(-1, 5);
            EXPECT_EQ(o.Bytes(), before);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rows kept in step with the elements

class OptionPrices : public PricedCatalogue {
  protected:
    // Finishes come first because the finish type takes their ranks, then the blocks that use the
    // type, then the elements that create rows. The plain finish sits between A and B, so a
    // finish's position in the type differs from its variant number.
    void SetUp() override {
        PricedCatalogue::SetUp();
        a_ = Choice("A", kBlockChoicePerArticle);
        plain_ = Choice("P", 0, 990);
        b_ = Choice("B", kBlockChoicePerArticle);
        type_ = FinishType({a_, plain_, b_});
        first_ = Block(BLOCKF_PRICED, type_);
        second_ = Block(BLOCKF_PRICED, type_);
        Elements(first_, 3, "F");
        Elements(second_, 4, "S");
    }
    // Ranks in their lists, -1 until SetUp has run.
    int a_ = -1, plain_ = -1, b_ = -1, type_ = -1, first_ = -1, second_ = -1;
};

TEST_F(OptionPrices, BlocksSharingAFirstFinishTypeShareItsFinishesLists) {
    EXPECT_EQ(int(BlockAt(first_).optionPriceBase), 0);
    // The second block's rows start behind the three of the first: rows 0 to 2 and 3 to 6 of the
    // same lists.
    EXPECT_EQ(int(BlockAt(second_).optionPriceBase), 3);
    EXPECT_EQ(PriceCount(21, a_), 7);
    EXPECT_EQ(PriceCount(21, b_), 7);
    EXPECT_EQ(PriceCount(21, plain_), 0) << "a finish without its own prices has no rows";
    EXPECT_EQ(c()->GetOptionElementsNb(type_), 7);
    // Computing the offsets again on an unchanged catalogue has to give the same values.
    EXPECT_EQ(c()->UpdateOptionOffsets(type_), 1);
    EXPECT_EQ(int(BlockAt(second_).optionPriceBase), 3);
    EXPECT_EQ(Variant(21, a_)->GetPrice(6), kNoPrice) << "new rows have no price";
}

TEST_F(OptionPrices, RowsMoveWithInsertedAndRemovedElements) {
    // Each element's price in finish B is its own number, so misplaced rows show.
    for (int e = 0; e < 7; ++e)
        ASSERT_EQ(c()->SetElementPriceText(e, 1, kPriceFieldPrice, std::to_string(e + 1).c_str()),
                  1);
    // Inserted at position 1 of the first block, so its row goes in at 1 without a price and the
    // second block's start moves from 3 to 4.
    Element(first_, "NEW", 1);
    EXPECT_EQ(PriceCount(21, b_), 8);
    EXPECT_EQ(int(BlockAt(second_).optionPriceBase), 4);
    const int32_t expected[] = {100, kNoPrice, 200, 300, 400, 500, 600, 700};
    for (int e = 0; e < 8; ++e) {
        auto* p = static_cast<int32_t*>(c()->GetElementPriceField(e, 1, kPriceFieldPrice));
        ASSERT_NE(p, nullptr) << e;
        int32_t v;
        std::memcpy(&v, p, 4);
        EXPECT_EQ(v, expected[e]) << e;
    }
    // Takes the first element and NEW out. Their rows held 100 and no price, so the lists now
    // start at 200, and the second block's first price, 400, is at row 2.
    ASSERT_EQ(c()->RemoveItemsInCluster(15, first_, 0, 2), 1);
    EXPECT_EQ(PriceCount(21, b_), 6);
    EXPECT_EQ(PriceCount(21, a_), 6);
    EXPECT_EQ(int(BlockAt(second_).optionPriceBase), 2);
    EXPECT_EQ(Variant(21, b_)->GetPrice(0), 200);
    EXPECT_EQ(Variant(21, b_)->GetPrice(2), 400);
    // Removing a block takes its elements' rows with it.
    ASSERT_EQ(c()->RemoveItemsInCluster(9, 0, first_, 1), 1);
    EXPECT_EQ(PriceCount(21, b_), 4);
    EXPECT_EQ(int(BlockAt(0).optionPriceBase), 0);
    EXPECT_EQ(Variant(21, b_)->GetPrice(0), 400);
}

TEST_F(OptionPrices, VariantsCountOnlyTheFinishesWithTheirOwnPrices) {
    // Row 4 is the second block's start, 3, plus position 1.
    const int e = ElementRank(second_, 1);
    auto* a = static_cast<char*>(c()->GetElementPriceField(e, 0, kPriceFieldPrice));
    auto* b = static_cast<char*>(c()->GetElementPriceField(e, 1, kPriceFieldPrice));
    EXPECT_EQ(a, static_cast<char*>(Variant(21, a_)->GetList().UseItem(4)));
    EXPECT_EQ(b, static_cast<char*>(Variant(21, b_)->GetList().UseItem(4)));
    // B is the third finish of the type but variant 1, as the plain finish is passed over; there
    // is no variant 2.
    EXPECT_EQ(c()->GetElementPriceField(e, 2, kPriceFieldPrice), nullptr);
    // A variant of -1 stands for the element itself, while lower values address nothing.
    EXPECT_EQ(c()->GetElementPriceField(e, -2, kPriceFieldPrice), nullptr);
    EXPECT_EQ(c()->GetElementPriceField(99, 0, kPriceFieldPrice), nullptr);
    EXPECT_EQ(c()->GetPriceColumnsNb(), 2);
}

TEST_F(OptionPrices, AShortListIsFittedWhenAPriceIsAskedFor) {
    // A list that lost rows is brought to its length, with the system's beep.
    LIST l = Variant(21, a_)->GetList();
    // Leaves rows 0 and 1. The price asked for below is at row 3 + 3 = 6, so the list has to be
    // brought back to 7 rows first.
    ASSERT_EQ(l.RemoveItems(2, 5), 1);
    // GetList hands out a copy of the list's header, so the new count reaches the finish only
    // through SetList.
    Variant(21, a_)->SetList(l);
    EXPECT_NE(c()->GetElementPriceField(ElementRank(second_, 3), 0, kPriceFieldPrice), nullptr);
    EXPECT_EQ(PriceCount(21, a_), 7);
    // A longer one is cut at its end.
    l = Variant(21, a_)->GetList();
    const std::vector<uint8_t> extra(size_t(l.itemSize) * 3, 0);
    ASSERT_EQ(l.AddItems(extra.data(), 3), 1);
    Variant(21, a_)->SetList(l);
    // Fitted by a direct call this time: 10 rows go back to 7.
    EXPECT_EQ(c()->FitBlockChoicePriceList(a_), 1);
    EXPECT_EQ(PriceCount(21, a_), 7);
}

TEST_F(OptionPrices, ChoicesGainAndLoseTheirRowsWhenWritten) {
    // The plain finish takes its own prices: it gets a row per element of the blocks.
    std::vector<uint8_t> rec(128);
    std::memcpy(rec.data(), c()->UseList(kCatListBlockChoices)->UseItem(plain_), 128);
    // Offset 40 of the record holds the flags. Writing the record through PutItemInCluster is what
    // makes the rows appear and disappear.
    Put16(rec.data(), 40, kBlockChoicePerArticle);
    ASSERT_EQ(c()->PutItemInCluster(21, rec.data(), 0, plain_), 1);
    EXPECT_EQ(PriceCount(21, plain_), 7);
    EXPECT_NE(c()->GetElementPriceField(0, 2, kPriceFieldPrice), nullptr) << "a third variant";
    Put16(rec.data(), 40, 0);
    ASSERT_EQ(c()->PutItemInCluster(21, rec.data(), 0, plain_), 1);
    EXPECT_EQ(PriceCount(21, plain_), 0);
}

TEST_F(OptionPrices, AFailedElementInsertionLeavesEveryPriceListAsItWas) {
    // A fingerprint of all that an insertion touches: the number and bytes of the rows in both
    // finishes, both block starts and the number of elements.
    auto prices = [&] {
        std::string out;
        for (int r : {a_, b_}) {
            const LIST l = Variant(21, r)->GetList();
            out += std::to_string(l.count) + ":";
            out.append(static_cast<const char*>(l.UseItems()), size_t(l.count * l.itemSize));
        }
        for (int b : {first_, second_})
            out += std::to_string(BlockAt(b).optionPriceBase) + ",";
        return out + std::to_string(Count(15));
    };
    int failures = 0;
    // Repeated because one insertion may find enough room already reserved; over 24 of them the
    // lists have to grow.
    for (int n = 0; n < 24; ++n) {
        const std::string before = prices();
        int done = 0;
        // The failure moves one allocation further on each try until the insertion gets through.
        // Every failed try must leave the fingerprint unchanged, including a failure after one
        // finish's list has already grown.
        for (int skip = 0; skip < 16 && !done; ++skip) {
            platform::HeapInjectFailures(skip, -1);
            ELEMENT e;
            std::memset(&e, 0, sizeof e);
            std::strcpy(e.reference, "X");
            e.choice = e.linkCategory = e.linkRank = -1;
            done = c()->InsertItemInCluster(15, &e, first_, 0);
            // Cleared before the result is looked at, so the injected failure covers the insertion
            // alone.
            platform::HeapClearFailures();
            if (!done) {
                ++failures;
                ASSERT_EQ(prices(), before) << "insertion " << n << ", allocation " << skip;
            }
        }
        ASSERT_EQ(done, 1);
    }
    EXPECT_GE(failures, 2) << "both finishes' lists grew";
    // 7 rows and 24 insertions give 31. All of them went into the first block, so the second one's
    // start moved from 3 to 27.
    EXPECT_EQ(PriceCount(21, a_), 31);
    EXPECT_EQ(int(BlockAt(second_).optionPriceBase), 27);
}

TEST_F(PricedCatalogue, AFinishTypeWithoutPerArticleFinishesHasNoPriceFields) {
    const int plain = Choice("P", 0, 500);
    const int type = FinishType({plain});
    const int block = Block(BLOCKF_PRICED, type);
    Elements(block, 2, "E");
    for (int v = 0; v < 3; ++v)
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(c()->GetElementPriceField(0, v, f), nullptr) << v << " " << f;
    // The result is 0 when the type has no finish with prices of its own, against 1 for the type
    // in OptionPrices.
    EXPECT_EQ(c()->UpdateOptionOffsets(type), 0);
    EXPECT_EQ(int(BlockAt(block).optionPriceBase), 0);
    // A block whose elements carry no prices has no variants either.
    const int a = Choice("A", kBlockChoicePerArticle);
    // The finish does have its own prices, but the block lacks BLOCKF_PRICED, which is enough to
    // leave it without variants.
    const int unpriced = Block(0, FinishType({a}));
    Elements(unpriced, 1, "U");
    EXPECT_EQ(c()->GetElementPriceField(ElementRank(unpriced, 0), 0, kPriceFieldPrice), nullptr);
    // The element's own price stays within reach, as variant -1 does not go through the finishes.
    EXPECT_NE(c()->GetElementPriceField(ElementRank(unpriced, 0), -1, kPriceFieldPrice), nullptr);
}

// ---------------------------------------------------------------------------------------
// Prices per model

class ModelPrices : public PricedCatalogue {
  protected:
    // PLAIN stands between the two model choices with prices, so ranks in list 32 and variant
    // numbers differ. The block not priced by model comes first, so rows differ from element ranks
    // too: elements 2 to 4 have rows 0 to 2.
    void SetUp() override {
        PricedCatalogue::SetUp();
        for (const char* m : {"M0", "M1", "M2"})
            Model(m);
        ModelChoice("C0", kModelChoicePerArticle);
        ModelChoice("PLAIN", 0);
        ModelChoice("C1", kModelChoicePerArticle);
        other_ = Block(BLOCKF_PRICED);
        Elements(other_, 2, "O");
        block_ = Block(BLOCKF_PRICED | BLOCKF_MODEL_PRICES);
        Elements(block_, 3, "E");
    }
    int other_ = -1, block_ = -1;
};

TEST_F(ModelPrices, ModelsAndPerArticleModelChoicesHoldARowPerElement) {
    // The three elements of the second block; the two of the other block get no row.
    EXPECT_EQ(c()->GetModelPriceListNb(), 3);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(PriceCount(24, m), 3) << m;
    EXPECT_EQ(PriceCount(32, 0), 3);
    EXPECT_EQ(PriceCount(32, 1), 0);
    EXPECT_EQ(PriceCount(32, 2), 3);
    // A model added now starts with the rows of every priced element.
    Model("M3");
    EXPECT_EQ(PriceCount(24, 3), 3);
    EXPECT_EQ(Variant(24, 3)->GetPrice(2), kNoPrice);
    // Four models and the two model choices with their own prices, C0 and C1.
    EXPECT_EQ(c()->GetPriceColumnsNb(), 6);
    // So does a model choice with its own prices; one without has none.
    EXPECT_EQ(PriceCount(32, ModelChoice("C2", kModelChoicePerArticle)), 3);
    EXPECT_EQ(PriceCount(32, ModelChoice("C3", 0x0004)), 0) << "own decors are not own prices";
}

TEST_F(ModelPrices, VariantsPastTheModelsAreThePerArticleModelChoices) {
    const int e = ElementRank(block_, 2);
    struct Case {
        int variant, list, rank;
    };
    // With three models, variants 0 to 2 are models. Variant 3 is C0 at rank 0 and variant 4 is C1
    // at rank 2, as PLAIN is passed over; 5 is past the end.
    for (Case k :
         {Case{0, 24, 0}, Case{2, 24, 2}, Case{3, 32, 0}, Case{4, 32, 2}, Case{5, -1, -1}}) {
        void* p = c()->GetElementPriceField(e, k.variant, kPriceFieldPrice);
        if (k.list < 0) {
            EXPECT_EQ(p, nullptr) << k.variant;
            continue;
        }
        EXPECT_EQ(p, Variant(k.list, k.rank)->GetList().UseItem(2)) << k.variant;
    }
    // Variant -1 is the element itself.
    auto* own = static_cast<char*>(c()->UseList(kCatListElements)->UseItem(e));
    // In the element's record the reference starts at 0, the price is at 40 and the purchase price
    // at 54.
    EXPECT_EQ(c()->GetElementPriceField(e, -1, kPriceFieldPrice), own + 40);
    EXPECT_EQ(c()->GetElementPriceField(e, -1, kPriceFieldPurchase), own + 54);
    EXPECT_EQ(c()->GetElementPriceField(e, -1, kPriceFieldReference), own);
}

TEST_F(ModelPrices, PriceTextsAreReadFromTheirDigits) {
    const int e = ElementRank(block_, 0);
    struct Case {
        const char* text;
        int result;
        int32_t stored;
    };
    // Gives the row a known price first, so that the cases below start from something other than
    // an empty row.
    ASSERT_EQ(c()->SetElementPriceText(e, 1, kPriceFieldPrice, "7"), 1);
    // The cases build on one another, as a refused text leaves the price of the case before.
    // Halves round away from zero: 12.345 is 1234.5 hundredths and gives 1235, -0.005 gives -1.
    // Comma and point both separate decimals, an empty text clears the price, and 99999999999 does
    // not fit 32 bits.
    for (Case k : {Case{"12.345", 1, 1235}, Case{"-0.005", 1, -1}, Case{"12,5", 1, 1250},
                   Case{"", 1, kNoPrice}, Case{"12a", 0, kNoPrice}, Case{" 3 ", 1, 300},
                   Case{"x", 0, 300}, Case{"99999999999", 0, 300}}) {
        EXPECT_EQ(c()->SetElementPriceText(e, 1, kPriceFieldPrice, k.text), k.result) << k.text;
        EXPECT_EQ(Variant(24, 1)->GetPrice(0), k.stored) << k.text;
    }
    // The element's own price reads and writes the same way.
    ASSERT_EQ(c()->SetElementPriceText(e, -1, kPriceFieldPrice, "4,25"), 1);
    char text[32];
    ASSERT_EQ(c()->GetElementPriceText(e, -1, kPriceFieldPrice, text, sizeof text), 1);
    EXPECT_STREQ(text, "4.25");
    ASSERT_EQ(c()->GetElementPriceText(e, 0, kPriceFieldPrice, text, sizeof text), 1);
    EXPECT_STREQ(text, "") << "no price";
    EXPECT_EQ(c()->GetElementPriceText(e, 0, kPriceFieldReference, text, sizeof text), 0)
        << "4-byte items keep no reference";
}

TEST_F(ModelPrices, PriceCellsAddressElementsByTableLine) {
    // The block is cluster 1 of list 15; column 0 is the element's own price.
    ASSERT_EQ(c()->SetPriceCellText(block_, 2, 2, 4, "8.5"), 1);
    EXPECT_EQ(Variant(24, 1)->GetPrice(2), 850);
    ASSERT_EQ(c()->SetPriceCellText(block_, 2, 0, 4, "1"), 1);
    int32_t own;
    // Read straight from the element's record, so the check does not depend on the getters under
    // test.
    std::memcpy(
        &own,
        static_cast<char*>(c()->UseList(kCatListElements)->UseItem(ElementRank(block_, 2))) + 40,
        4);
    EXPECT_EQ(own, 100);
    char text[32];
    ASSERT_EQ(c()->GetPriceCellText(block_, 2, 2, 4, text, sizeof text), 1);
    EXPECT_STREQ(text, "8.5");
    EXPECT_EQ(c()->GetPriceCellText(block_, 2, 2, 5, text, sizeof text), 0) << "4-byte items";
    ASSERT_EQ(c()->GetPriceCellText(block_, 2, 0, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "E2");
    EXPECT_EQ(c()->GetPriceCellText(block_, 3, 1, 4, text, sizeof text), 0) << "no such line";
    EXPECT_EQ(c()->SetPriceCellText(9, 0, 1, 4, "1"), 0);
    // Model items read as they are stored; a model choice without its own prices gives none.
    uint8_t item[kPriceItemBuffer];
    // The two low bytes are enough for this check, as 850 fits in 16 bits.
    ASSERT_EQ(c()->GetModelPriceItem(1, 2, item, 0), 1);
    EXPECT_EQ(Get16(item, 0), 850);
    // Rank 1 is PLAIN, which has no rows. The call still succeeds and gives kNoPrice, whereas a
    // row past the end of a filled list, below, is refused.
    ASSERT_EQ(c()->GetModelChoicePriceItem(1, 0, item, 0), 1);
    int32_t none;
    std::memcpy(&none, item, 4);
    EXPECT_EQ(none, kNoPrice);
    EXPECT_EQ(c()->GetModelChoicePriceItem(2, 3, item, 0), 0) << "outside its list";
    EXPECT_EQ(c()->GetModelPriceItem(9, 0, item, 0), 0);
}

TEST_F(ModelPrices, PricesAreShownWithTheCurrentDecimalSeparator) {
    const int e = ElementRank(block_, 0);
    ASSERT_EQ(c()->SetElementPriceText(e, 0, kPriceFieldPrice, "1234.5"), 1);
    // The separator is shared by the whole process. The texts are copied into strings while it is
    // a comma, and it is reset before the first check.
    SYSTEM_SetDecSep(',');
    char text[32];
    c()->GetElementPriceText(e, 0, kPriceFieldPrice, text, sizeof text);
    const std::string shown = text;
    char own[32];
    CATALOG::PriceToText(123456, own);
    const std::string priceText = own;
    CATALOG::PriceToText(kNoPrice, own);
    const std::string none = own;
    // -1 is a real price of minus one hundredth, distinct from kNoPrice, so it must be shown and
    // not left empty.
    CATALOG::PriceToText(-1, own);
    const std::string small = own;
    SYSTEM_ResetDecSep();
    EXPECT_EQ(shown, "1234,5");
    EXPECT_EQ(priceText, "1234,56");
    EXPECT_EQ(none, "");
    EXPECT_EQ(small, "-0,01");
}

TEST_F(ModelPrices, AReferenceTurnsOnReferencesForItsSchemeKeepingThePrices) {
    const int e = ElementRank(block_, 1);
    ASSERT_EQ(c()->SetElementPriceText(e, 0, kPriceFieldPrice, "5"), 1);
    // Four-byte items have no room for a reference, so the write below has to rebuild the lists
    // with 32-byte items.
    ASSERT_EQ(c()->GetModelPriceEntrySize(), 4);
    ASSERT_EQ(c()->SetElementPriceText(e, 0, kPriceFieldReference, "REF-0123456789ABCDEF"), 1);
    EXPECT_TRUE(c()->optionFlags & CATOPT_MODEL_VARIANTS);
    EXPECT_FALSE(c()->optionFlags & CATOPT_CHOICE_VARIANTS);
    // Models and model choices change size together, since one element's variants run through both
    // lists. The flag for block choices stays clear.
    EXPECT_EQ(Variant(24, 0)->GetList().itemSize, 32);
    EXPECT_EQ(Variant(32, 2)->GetList().itemSize, 32);
    // Row 1 held 500 in a 4-byte item; the price has to move to the new place of that row.
    EXPECT_EQ(Variant(24, 0)->GetPrice(1), 500);
    char text[32];
    // The text written has 20 characters and comes back cut to its first 15.
    ASSERT_EQ(c()->GetElementPriceText(e, 0, kPriceFieldReference, text, sizeof text), 1);
    EXPECT_STREQ(text, "REF-0123456789A") << "at most 15 characters";
    // The element's own reference keeps its code behind it.
    ASSERT_EQ(c()->SetElementPriceText(e, -1, kPriceFieldReference, "OWN"), 1);
    ASSERT_EQ(c()->GetElementPriceText(e, -1, kPriceFieldReference, text, sizeof text), 1);
    EXPECT_STREQ(text, "OWN");
}

TEST_F(ModelPrices, RowsFollowElementsOfBlocksPricedByModelOnly) {
    EXPECT_EQ(int(BlockAt(block_).modelPriceBase), 0) << "the block before is not priced by model";
    const int later = Block(BLOCKF_PRICED | BLOCKF_MODEL_PRICES);
    Elements(later, 2, "L");
    EXPECT_EQ(int(BlockAt(later).modelPriceBase), 3);
    // Row 3 is the first element of the later block. This price is followed through the changes
    // below.
    Variant(24, 0)->SetPrice(3, 4000);
    // Going in at the front of the first priced block, the new row moves the price from row 3 to
    // 4. The element added to the other block right after makes no row, so 3 + 2 + 1 = 6 rows
    // remain.
    Element(block_, "MID", 0);
    Element(other_, "NOT");
    EXPECT_EQ(PriceCount(24, 0), 6);
    EXPECT_EQ(PriceCount(32, 2), 6);
    EXPECT_EQ(int(BlockAt(later).modelPriceBase), 4);
    EXPECT_EQ(Variant(24, 0)->GetPrice(4), 4000);
    // Removes all four elements of the block, the inserted one included. Its start and the later
    // block's are then both 0, and the price is at row 0.
    ASSERT_EQ(c()->RemoveItemsInCluster(15, block_, 0, 4), 1);
    EXPECT_EQ(PriceCount(24, 0), 2);
    EXPECT_EQ(int(BlockAt(later).modelPriceBase), 0);
    EXPECT_EQ(Variant(24, 0)->GetPrice(0), 4000);
}

TEST_F(ModelPrices, AFailedModelInsertionLeavesTheCatalogueAsItWas) {
    int failures = 0;
    for (int n = 0; n < 12; ++n) {
        const int models = Count(24);
        int done = 0;
        // The same scheme as for elements: the failing allocation moves on until the insertion
        // succeeds, and up to then the number of models may not change.
        for (int skip = 0; skip < 32 && !done; ++skip) {
            platform::HeapInjectFailures(skip, -1);
            std::vector<uint8_t> rec(size_t(c()->UseList(kCatListModels)->itemSize), 0);
            // Sets the eight 16-bit fields from 62 to 76 to -1, since 0 would count as a value.
            for (int at = 62; at < 78; at += 2)
                Put16(rec.data(), at, -1);
            done = c()->AddItemInCluster(24, rec.data(), 0);
            platform::HeapClearFailures();
            if (!done) {
                ++failures;
                ASSERT_EQ(Count(24), models);
            }
        }
        ASSERT_EQ(done, 1);
        // The model that got through must have its rows as well, one for each of the three
        // elements priced by model.
        EXPECT_EQ(PriceCount(24, Count(24) - 1), 3);
    }
    EXPECT_GE(failures, 1);
}

TEST_F(ModelPrices, GroupsOfModels) {
    // Two models in group 7, the first of them G; the three from SetUp are in group 0.
    const int g = Model("G", 7);
    Model("H", 7);
    EXPECT_EQ(c()->ModelGroupExists(7), 1);
    EXPECT_EQ(c()->ModelGroupExists(8), 0);
    const int e = ElementRank(block_, 1);
    EXPECT_EQ(c()->FindModelPricedForElement(e, 7), -1);
    // The result is the number of models written. Row 1 belongs to the block's second element, the
    // one asked about before and after.
    EXPECT_EQ(c()->SetModelsEltPrice(7, 1, 300), 2);
    // Both models of the group now have a price for this element; the first is returned.
    EXPECT_EQ(c()->FindModelPricedForElement(e, 7), g);
    EXPECT_EQ(c()->FindModelPricedForElement(ElementRank(other_, 0), 7), -1);
    EXPECT_EQ(c()->SetModelsEltPrice(7, 9, 300), 0) << "outside the lists";
    // Row -1 writes every row of the three models in group 0, which the next check sees at row 2.
    EXPECT_EQ(c()->SetModelsEltPrice(0, -1, 50), 3);
    EXPECT_EQ(Variant(24, 2)->GetPrice(2), 50);
}

TEST_F(ModelPrices, ModelPricesAreSavedAsText) {
    const std::string path = testsupport::MakeTestFolder("prices") + "/prices.txt";
    auto read = [&] {
        // Binary, so that the line ends are compared as written.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    auto* e0 = static_cast<char*>(c()->UseList(kCatListElements)->UseItem(ElementRank(block_, 0)));
    // Offset 32 of the element holds its flags; ELEMF_LEFT is what puts the G in the second
    // column.
    Put16(e0, 32, ELEMF_LEFT);
    Variant(24, 1)->SetPrice(0, 1250);
    Variant(24, 2)->SetPrice(1, 1);
    ASSERT_EQ(c()->SaveModelPrices(1, path.c_str()), 1);
    // A missing price is written divided by 100 as every other: -1.
    EXPECT_EQ(read(), "E0\tG\t12.5\r\nE1\t\t-1\r\nE2\t\t-1\r\n");
    // With -1 the file gets a column for each model, in their order: model 1 has 12.5 for E0 and
    // model 2 has 0.01 for E1.
    ASSERT_EQ(c()->SaveModelPrices(-1, path.c_str()), 1);
    EXPECT_EQ(read(), "E0\tG\t-1\t12.5\t-1\r\nE1\t\t-1\t-1\t0.01\r\nE2\t\t-1\t-1\t-1\r\n");
    // Ranks end at 2, so model 3 is refused.
    EXPECT_EQ(c()->SaveModelPrices(3, path.c_str()), 0);
    // The path goes on below an ordinary file, so it cannot be opened.
    EXPECT_EQ(c()->SaveModelPrices(0, (path + "/no/such/x").c_str()), 0);
}

// ---------------------------------------------------------------------------------------
// Exports and the block ranks written with the lists

TEST_F(ModelPrices, ModelItemsByCategoryBlockAndElement) {
    const int32_t price = 4321;
    // Zeroed beyond the price, because the whole buffer is compared further down.
    uint8_t item[kPriceItemBuffer] = {};
    std::memcpy(item, &price, 4);
    LSSHORT map;
    map.Create(4, 2);
    // Entries are ranks in list 32 for the variants past the three models: variant 3 uses entry 0,
    // variant 4 uses entry 1, whose 99 is no such rank.
    const int16_t entries[] = {2, 99};
    map.AddItems(entries, 2);
    // Block 1 of category 0 is the model-priced one; variant 3 is map[0], model choice 2.
    ASSERT_EQ(D2091(c(), item, 0, 1, 2, 3, &map), 1);
    EXPECT_EQ(Variant(32, 2)->GetPrice(2), 4321);
    uint8_t out[kPriceItemBuffer];
    ASSERT_EQ(D2090(c(), out, 0, 1, 2, 3, &map), 1);
    // The stored item has four bytes but the full buffer is compared, so reading must also set the
    // bytes behind it to 0.
    EXPECT_EQ(std::memcmp(out, item, sizeof out), 0);
    // Variant 1 is a model, for which no map is needed.
    ASSERT_EQ(D2091(c(), item, 0, 1, 0, 1, nullptr), 1);
    EXPECT_EQ(Variant(24, 1)->GetPrice(0), 4321);
    struct Case {
        int category, block, element, variant;
    };
    // A map entry past its end, a rank outside list 32, no map, a bad block or element.
    for (Case k : {Case{0, 1, 0, 5}, Case{0, 1, 0, 4}, Case{0, 1, 0, 6}, Case{0, 2, 0, 0},
                   Case{1, 0, 0, 0}, Case{0, 1, 3, 0}, Case{0, 1, -1, 0}, Case{0, 1, 0, -1}}) {
        EXPECT_EQ(D2090(c(), out, k.category, k.block, k.element, k.variant, &map), 0)
            << k.block << " " << k.element << " " << k.variant;
        EXPECT_EQ(D2091(c(), item, k.category, k.block, k.element, k.variant, &map), 0);
    }
    // Variant 3 is past the models and cannot be resolved without a map.
    EXPECT_EQ(D2090(c(), out, 0, 1, 0, 3, nullptr), 0);
    map.Destroy();
}

TEST_F(OptionPrices, ChoiceItemsByCategoryBlockAndElement) {
    LIST l = Variant(21, b_)->GetList();
    // Empties the list, so that the write below can succeed only if it restores the rows first.
    l.RemoveItems(0, l.count);
    Variant(21, b_)->SetList(l);
    const int32_t price = 55;
    // Element 3 of the second block is row 3 + 3 = 6, the last one.
    ASSERT_EQ(CTPR2(c(), &price, 0, 1, 3, b_), 1) << "the list is fitted first";
    EXPECT_EQ(PriceCount(21, b_), 7);
    EXPECT_EQ(Variant(21, b_)->GetPrice(6), 55);
    uint8_t out[kPriceItemBuffer];
    ASSERT_EQ(CTPR1(c(), out, 0, 1, 3, b_), 1);
    EXPECT_EQ(Get16(out, 0), 55);
    // The block's elements end at 3. Without this check, 4 would lead to row 7, past the list.
    EXPECT_EQ(CTPR1(c(), out, 0, 1, 4, b_), 0);
    EXPECT_EQ(CTPR1(c(), out, 0, 1, 0, 99), 0);
    EXPECT_EQ(CTPR1(c(), out, 0, 1, 0, plain_), 0) << "no rows of its own";
}

TEST_F(OptionPrices, ItemsLearnTheirBlockBeforeTheyAreWritten) {
    // Just the 32-byte items have room for a block's rank, at offset 20; the call that follows
    // brings the lists to that size.
    c()->optionFlags |= CATOPT_CHOICE_VARIANTS;
    ASSERT_EQ(c()->SetPriceRefListsItemSize(), 1);
    // The first block stops carrying prices: its rows go back to new rows.
    BLOCK b = BlockAt(first_);
    b.flags = 0;
    // Written straight into the record and not through PutItemInCluster, so the list keeps its 7
    // rows although the first block is no longer priced.
    std::memcpy(c()->UseList(kCatListBlocks)->UseItem(first_), &b, sizeof b);
    // Gives every row a price of 0, so that rows which are reset to kNoPrice stand out.
    Variant(21, a_)->SetPrice(-1, 0);
    LIST l = Variant(21, a_)->GetList();
    ASSERT_EQ(c()->InitPriceListBlock(&l, a_), 1);
    for (int i = 0; i < 7; ++i) {
        const auto* item = static_cast<const uint8_t*>(l.UseItem(i));
        // Rows 0 to 2 go back to block rank 0 and no price. Rows 3 to 6 get the rank of the second
        // block and keep their price.
        EXPECT_EQ(Get16(item, 20), i < 3 ? 0 : second_) << i;
        int32_t p;
        std::memcpy(&p, item, 4);
        EXPECT_EQ(p, i < 3 ? kNoPrice : 0) << i;
    }
    // In the unflat form a new row's price is 0.
    c()->catalogFlags |= CATFLAG_UNFLAT;
    // A price other than 0, so that the reset in the unflat form can be told from a row left
    // alone.
    Variant(21, a_)->SetPrice(-1, 5);
    ASSERT_EQ(c()->InitPriceListBlock(&l, a_), 1);
    EXPECT_EQ(Variant(21, a_)->GetPrice(0), 0);
    EXPECT_EQ(Variant(21, a_)->GetPrice(3), 5);
    c()->catalogFlags &= ~CATFLAG_UNFLAT;
    // A choice that several finish types offer is left alone.
    FinishType({a_});
    Variant(21, a_)->SetPrice(-1, 9);
    ASSERT_EQ(c()->InitPriceListBlock(&l, a_), 1);
    EXPECT_EQ(Variant(21, a_)->GetPrice(0), 9);
}

TEST_F(ModelPrices, TheWriterGivesEveryItemItsBlock) {
    c()->optionFlags |= CATOPT_MODEL_VARIANTS;
    ASSERT_EQ(c()->SetPriceRefListsItemSize(), 1);
    const std::string path = testsupport::MakeTestFolder("prices") + "/blocks.cat";
    // Save writes the ranks into the items in memory, which is where they are checked.
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    for (int i = 0; i < 3; ++i) {
        // The price is at offset 0 of the item, so 20 bytes on from it is the block's rank. The
        // expected rank is 1, which a zeroed item would not show.
        EXPECT_EQ(Get16(Variant(24, 2)->GetField(i, kPriceFieldPrice), 20), block_) << i;
        EXPECT_EQ(Get16(Variant(32, 2)->GetField(i, kPriceFieldPrice), 20), block_) << i;
    }
}

TEST_F(OptionPrices, OptionPricesDifferAcrossFinishes) {
    int32_t price = 0;
    // A and B have no price at row 1 yet and do not count as different; 990 is the plain finish's
    // price for the whole choice.
    EXPECT_EQ(c()->BlockOptionPricesDiffer(first_, 1, &price), 0) << "only the plain finish";
    EXPECT_EQ(price, 990);
    // Equal to the plain finish's price, so three finishes are compared and still agree.
    Variant(21, a_)->SetPrice(1, 990);
    EXPECT_EQ(c()->BlockOptionPricesDiffer(first_, 1, &price), 0);
    Variant(21, b_)->SetPrice(1, 10);
    // The prices are now 990, 990 and 10: they differ, and 10 is handed back.
    EXPECT_EQ(c()->BlockOptionPricesDiffer(first_, 1, &price), 1);
    EXPECT_EQ(price, 10);
    EXPECT_EQ(c()->BlockOptionPricesDiffer(99, 1, &price), 0);
}

} // namespace
