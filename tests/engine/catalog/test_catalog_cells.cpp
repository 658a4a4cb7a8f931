// Typed table cells: the text forms of fields by type code and what writing them changes.
#include "test_catalog_cells_support.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_records.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace celltest;

namespace {

// Checks how catalogue cells turn into text and back, where a list number, a type code and an
// item's rank name the cell. Before each test the fixture builds a category, a block inside it and
// an element inside the block, and tests append other items as they need them. Values go one way
// through the text call and are checked in the raw record bytes, or are put there as bytes and
// read back as text. Refused writes are expected to return 0, and several tests confirm that the
// old value stays. The closing test needs no catalogue: it compares the table of cell types with a
// copy of the rules as switches.
class CatalogCells : public CellCatalogue {
  protected:
    // The base set-up must run first. Each item is then created under the rank returned by the one
    // before it, so the order of the three calls is fixed.
    void SetUp() override {
        CellCatalogue::SetUp();
        category_ = Category();
        block_ = Block(category_);
        element_ = Element(block_);
    }
    int category_ = -1, block_ = -1, element_ = -1;
};

// ---------------------------------------------------------------------------------------
// Prices

TEST_F(CatalogCells, PriceTextsAreReadFromTheirDigits) {
    // A block without pricing refuses its elements' prices, so this write has to come before the
    // cases.
    ASSERT_EQ(Set(9, 20, block_, "1"), 1); // priced
    // Prices are stored in hundredths, with a half rounded up: 12.345 gives 1234.5 and is stored
    // as 1235. Comma and point both mark the decimals, and the 0xA0 byte is skipped as a thousands
    // space. 1.005 must give 101, though the same number as a double times 100 falls just under
    // 100.5, so going through floating point would store 100.
    struct Case {
        const char* text;
        int ok;
        int32_t stored;
    } cases[] = {
        {"12,345", 1, 1235},
        {"12.345", 1, 1235},
        {"1\xA0"
         "234,5",
         1, 123450},
        {"1.005", 1, 101},
        {"12a", 0, 101},
        {"", 0, 101},
        {"1,2,3", 0, 101},
        {"99999999999", 0, 101},
        {" -2,5 ", 1, -250},
    };
    // The rows share one element and run in order. A refused text must leave the previous row's
    // value, which is why the four bad rows all expect the 101 stored by "1.005".
    for (const Case& k : cases) {
        EXPECT_EQ(Set(15, 36, element_, k.text), k.ok) << k.text;
        EXPECT_EQ(Get32(Item(15, element_), 40), k.stored) << k.text;
    }
    // Cell 18 is the purchase price, held in hundredths at offset 54, apart from the price at
    // offset 40.
    EXPECT_EQ(Set(15, 18, element_, "7.5"), 1);
    EXPECT_EQ(Get32(Item(15, element_), 54), 750);
    // On reading, zeros at the end of the decimals are dropped along with an unneeded point:
    // 123456 shows as 1234.56 but 1200 as plain 12.
    Put32(Item(15, element_), 40, 123456);
    EXPECT_EQ(Cell(15, 36, element_), "1234.56");
    Put32(Item(15, element_), 40, 1200);
    EXPECT_EQ(Cell(15, 36, element_), "12");
}

TEST_F(CatalogCells, ElementPricesOfAnUnpricedBlockAreEmptyAndRefused) {
    // The price is put straight into the record, because the cell would refuse it. A real 500 lies
    // behind the empty text, so the test shows that the price is hidden and not missing.
    Put32(Item(15, element_), 40, 500);
    ASSERT_EQ(Cell(9, 20, block_), "-1");
    EXPECT_EQ(Cell(15, 36, element_), "");
    // An empty price is still a successful read: the result is 1 with no text, unlike a field the
    // list does not have, which gives 0.
    EXPECT_EQ(last_, 1);
    EXPECT_EQ(Set(15, 36, element_, "3"), 0);
    EXPECT_EQ(Set(15, 18, element_, "3"), 0);
    EXPECT_EQ(Get32(Item(15, element_), 40), 500);
}

TEST_F(CatalogCells, PricingCellOfABlock) {
    BLOCK b;
    ASSERT_EQ(Set(9, 20, block_, "3"), 1);
    // b is a copy of the record at this moment, so it has to be copied again after every write
    // before its fields are checked.
    std::memcpy(&b, Item(9, block_), sizeof b);
    EXPECT_TRUE(b.flags & BLOCKF_PRICED);
    EXPECT_EQ(b.pricing, 3);
    EXPECT_EQ(Cell(9, 20, block_), "3");
    // An element's pricing cell is its block's.
    EXPECT_EQ(Cell(15, 20, element_), "3");

    // Writing -1 removes the pricing: both price flags are cleared and the number returns to 0.
    // The flag, not the number, therefore tells an unpriced block, which again reads as -1.
    ASSERT_EQ(Set(9, 20, block_, "-1"), 1);
    std::memcpy(&b, Item(9, block_), sizeof b);
    EXPECT_FALSE(b.flags & (BLOCKF_PRICED | BLOCKF_MODEL_PRICES));
    EXPECT_EQ(b.pricing, 0);
    EXPECT_EQ(Cell(9, 20, block_), "-1");

    // A worktop-like block of kind 6 stores 1 for 2 and reads 2 back.
    Item(9, block_)[2] = 6;
    ASSERT_EQ(Set(9, 20, block_, "2"), 1);
    EXPECT_EQ(Item(9, block_)[92], 1);
    EXPECT_EQ(Cell(9, 20, block_), "2");
    EXPECT_EQ(Set(9, 20, block_, "x"), 0);
}

TEST_F(CatalogCells, PricingOfABlockOfAStandardFamilyIsPerModel) {
    const int family = Append(44);
    Item(44, family)[41] |= 0x01; // standard
    // Offset 40 of a block holds the zero-based rank of its family, the field that cell 21 shows
    // from one. The standard bit and this link are both in place before the pricing is written,
    // since that single write is expected to set the per-model flag.
    Put16(Item(9, block_), 40, family);
    ASSERT_EQ(Set(9, 20, block_, "1"), 1);
    BLOCK b;
    std::memcpy(&b, Item(9, block_), sizeof b);
    EXPECT_TRUE(b.flags & BLOCKF_MODEL_PRICES);
}

TEST_F(CatalogCells, EcoParticipationIsHeldInTwoHalves) {
    // 700 is 70000 in hundredths, too large for 16 bits. It is split as 1 * 65536 + 4464, the low
    // half at offset 13 and the high half at offset 21, so code that changes one half must change
    // the other too.
    ASSERT_EQ(Set(9, 105, block_, "700"), 1);
    EXPECT_EQ(Get16(Item(9, block_), 13), 4464);
    EXPECT_EQ(Get16(Item(9, block_), 21), 1);
    EXPECT_EQ(Cell(9, 105, block_), "700");
    // The element has no amount of its own here and reads its block's.
    EXPECT_EQ(Cell(15, 105, element_), "700");
}

TEST_F(CatalogCells, MarginFollowsTheCatalogueFlag) {
    ASSERT_EQ(Set(9, 20, block_, "1"), 1);
    Put32(Item(15, element_), 40, 15000); // price
    Put32(Item(15, element_), 54, 10000); // purchase price
    // Without the flag the margin is taken on the selling price: (150 - 100) / 150 is 33.333 %.
    // With the flag it is taken on the purchase price: 50 / 100 is 50 %.
    EXPECT_EQ(Cell(15, 109, element_), "33.333");
    c()->catalogFlags |= CATFLAG_MARGIN_PURCHASE;
    EXPECT_EQ(Cell(15, 109, element_), "50");
    // The flag also decides which price a written margin changes. With it the selling price is
    // recomputed, 10000 * 1.25 = 12500; without it, below, the purchase price is, 12500 * (1 -
    // 0.20) = 10000.
    ASSERT_EQ(Set(15, 109, element_, "25"), 1);
    EXPECT_EQ(Get32(Item(15, element_), 40), 12500);
    c()->catalogFlags &= ~CATFLAG_MARGIN_PURCHASE;
    ASSERT_EQ(Set(15, 109, element_, "20"), 1);
    EXPECT_EQ(Get32(Item(15, element_), 54), 10000);
    // Extreme prices neither overflow the margin nor wrap the price written from it.
    Put32(Item(15, element_), 40, INT32_MAX);
    // The difference of these two prices is nearly twice the 32-bit range, so it has to be
    // computed in something wider; divided by the price it gives 200 %. A margin of 300 % would
    // need a purchase price of about -2 times INT32_MAX, which does not fit, and is refused with
    // the stored value kept.
    Put32(Item(15, element_), 54, INT32_MIN);
    EXPECT_EQ(Cell(15, 109, element_), "200");
    EXPECT_EQ(Set(15, 109, element_, "300"), 0);
    EXPECT_EQ(Get32(Item(15, element_), 54), INT32_MIN);
    // With no purchase price there is no margin to show, even though the selling price it would be
    // divided by is not zero.
    Put32(Item(15, element_), 54, 0);
    EXPECT_EQ(Cell(15, 109, element_), "");
    EXPECT_EQ(Set(15, 109, element_, "abc"), 0);
}

// ---------------------------------------------------------------------------------------
// Flags, codes and bit fields

TEST_F(CatalogCells, ModulatedTextureReadsTheInverseOfItsBit) {
    const int texture = Append(4);
    // Appending a texture to list 4 also gives list 39 an item at the same rank, its rendering
    // material, and that is where this bit lives. The cell is 1 when the bit is clear.
    Item(39, texture)[0] |= 0x20;
    EXPECT_EQ(Cell(4, 12, texture), "0");
    ASSERT_EQ(Set(4, 12, texture, "1"), 1);
    EXPECT_FALSE(Item(39, texture)[0] & 0x20);
    EXPECT_EQ(Cell(4, 12, texture), "1");
    // Empty text counts as 0, so for this inverted cell it sets the bit.
    ASSERT_EQ(Set(4, 12, texture, ""), 1);
    EXPECT_TRUE(Item(39, texture)[0] & 0x20);
}

TEST_F(CatalogCells, PenAndBrushCellsKeepTheirNeighbours) {
    const int texture = Append(4);
    // The whole 58-byte record is saved so that a pen write can be shown to change nothing from
    // offset 35 on: first the 8 bytes of the brush, then the 15 after it.
    uint8_t before[58];
    std::memcpy(before, Item(4, texture), sizeof before);
    // The last number is the largest unsigned 32-bit value while the third is negative, so the
    // parts of a pen cannot all be parsed with the same signedness.
    ASSERT_EQ(Set(4, 3, texture, "1,2,-3,4294967295"), 1);
    EXPECT_EQ(Cell(4, 3, texture), "1,2,-3,4294967295");
    EXPECT_EQ(std::memcmp(before + 35, Item(4, texture) + 35, 8), 0); // the brush
    EXPECT_EQ(std::memcmp(before + 43, Item(4, texture) + 43, 15), 0);
    // A pen needs exactly four numbers. Fewer, more or unreadable ones are refused as a whole,
    // with no part written.
    for (const char* bad : {"1,2,3", "", "1,2,3,4,5", "a,b,c,d"})
        EXPECT_EQ(Set(4, 3, texture, bad), 0) << bad;
    EXPECT_EQ(Cell(4, 3, texture), "1,2,-3,4294967295");

    // The brush colour also goes, reversed, into the rendering material.
    ASSERT_EQ(Set(4, 4, texture, "2,1193046,-7"), 1); // 0x123456
    EXPECT_EQ(Cell(4, 4, texture), "2,1193046,-7");
    // The lowest byte of the colour 0x123456 goes to offset 4 and the highest to offset 2, the
    // reverse of its order in a little-endian integer.
    EXPECT_EQ(Item(39, texture)[4], 0x56);
    EXPECT_EQ(Item(39, texture)[3], 0x34);
    EXPECT_EQ(Item(39, texture)[2], 0x12);
    EXPECT_EQ(Cell(4, 3, texture), "1,2,-3,4294967295");
    // A brush takes three numbers, so two are refused.
    EXPECT_EQ(Set(4, 4, texture, "1,2"), 0);
}

TEST_F(CatalogCells, ReflectionAndTransparencyStayWithinZeroAndOne) {
    const int texture = Append(4);
    // The float at offset 54 starts at zero to show that writing the reflection fills it from the
    // one at offset 50. The transparency then reads 0.25, which is 1 - 0.75.
    float fill = 0.75f, zero = 0.0f;
    std::memcpy(Item(39, texture) + 50, &fill, 4);
    std::memcpy(Item(39, texture) + 54, &zero, 4);
    ASSERT_EQ(Set(4, 9, texture, "0,5"), 1);
    EXPECT_EQ(Cell(4, 9, texture), "0.50");
    float taken;
    std::memcpy(&taken, Item(39, texture) + 54, 4);
    EXPECT_FLOAT_EQ(taken, 0.75f);
    EXPECT_EQ(Cell(4, 10, texture), "0.25");
    ASSERT_EQ(Set(4, 10, texture, "0.4"), 1);
    EXPECT_EQ(Cell(4, 10, texture), "0.40");
    // Both cells refuse values outside 0 to 1 as well as text that is no number, and the
    // reflection written earlier must still read 0.50.
    for (const char* bad : {"1.5", "-0.1", "x"}) {
        EXPECT_EQ(Set(4, 9, texture, bad), 0) << bad;
        EXPECT_EQ(Set(4, 10, texture, bad), 0) << bad;
    }
    EXPECT_EQ(Cell(4, 9, texture), "0.50");
}

TEST_F(CatalogCells, PrimitiveDirectionBits) {
    // The item of list 36 goes into the group of item 0 of list 34, so that item is inserted
    // first.
    ASSERT_EQ(c()->InsertDefaultItem(34, 0, 0), 1);
    ASSERT_EQ(c()->InsertDefaultItem(36, 0, 0), 1);
    // Codes 92 and 94 are two-bit fields whose value 1 sets the lower bit and 2 the upper one, so
    // 92 uses 0x0002 and 0x0004. Both bits must be cleared before one is set: 0x0006 with "1"
    // becomes 0x0002. The other codes are single bits, where empty text clears and even "x" sets.
    struct Case {
        int type;
        uint16_t before;
        const char* text;
        int ok;
        uint16_t after;
        const char* reads;
    } cases[] = {
        {92, 0x0002, "2", 1, 0x0004, "2"}, {92, 0x0006, "1", 1, 0x0002, "1"},
        {92, 0x0006, "0", 1, 0x0000, "0"}, {94, 0x0400, "2", 1, 0x0800, "2"},
        {94, 0x0C00, "0", 1, 0x0000, "0"}, {90, 0x0000, "1", 1, 0x0040, "1"},
        {91, 0x0080, "", 1, 0x0000, "0"},  {95, 0x0000, "x", 1, 0x0001, "1"},
        {96, 0x0000, "1", 1, 0x0200, "1"},
    };
    for (const Case& k : cases) {
        // Type 15 is one of the two that accept code 96. The type and the flag word are set anew
        // for each case, so no row depends on the one before.
        Item(36, 0)[0] = 15;
        Put16(Item(36, 0), 4, k.before);
        EXPECT_EQ(Set(36, k.type, 0, k.text), k.ok) << k.type << " " << k.text;
        EXPECT_EQ(uint16_t(Get16(Item(36, 0), 4)), k.after) << k.type << " " << k.text;
        EXPECT_EQ(Cell(36, k.type, 0), k.reads) << k.type;
    }
    // Unsmoothing applies to primitive types 15 and 25 only.
    Item(36, 0)[0] = 3;
    Put16(Item(36, 0), 4, 0);
    EXPECT_EQ(Set(36, 96, 0, "1"), 0);
    EXPECT_EQ(Get16(Item(36, 0), 4), 0);
}

TEST_F(CatalogCells, FinishTypeChoiceModeAndKind) {
    const int type = Append(18);
    // The mode sits in bits 0x08 and 0x02: 1 sets both, 2 only 0x08, 3 only 0x02 and 0 neither. An
    // unlisted number such as 7 is stored like 3.
    struct Case {
        const char* text;
        uint8_t bits;
    } cases[] = {{"1", 0x0A}, {"2", 0x08}, {"3", 0x02}, {"0", 0x00}, {"7", 0x02}};
    for (const Case& k : cases) {
        // 0x45 fills bits outside the mode's mask 0x0A, so the expected value proves that the
        // write keeps its neighbours.
        Item(18, type)[31] = 0x45;
        ASSERT_EQ(Set(18, 100, type, k.text), 1);
        EXPECT_EQ(Item(18, type)[31], 0x45 | k.bits) << k.text;
    }
    Item(18, type)[31] = 0x08;
    EXPECT_EQ(Cell(18, 100, type), "2");
    ASSERT_EQ(Set(18, 99, type, "12"), 1);
    EXPECT_EQ(Item(18, type)[30], 12);
    ASSERT_EQ(Set(18, 49, type, "1"), 1);
    EXPECT_TRUE(Item(18, type)[31] & 0x04);
    EXPECT_EQ(Cell(18, 49, type), "1");
}

TEST_F(CatalogCells, ChainedFinishTypeNeedsAnOwner) {
    const int type = Append(18);
    // Not in any family's group: it cannot be chained.
    EXPECT_EQ(Set(18, 101, type, "1"), 0);
    const int family = Append(44);
    const int16_t rank = int16_t(type);
    // Putting the rank in the family's group gives the finish type an owner. The same write that
    // was refused above is now accepted.
    ASSERT_EQ(c()->UseVList(kCatListFamilyFinishTypes)->InsertItemsInCluster(&rank, 1, family, 0),
              1);
    ASSERT_EQ(Set(18, 101, type, "1"), 1);
    EXPECT_TRUE(Item(18, type)[31] & 0x10);
    EXPECT_EQ(Cell(18, 101, type), "1");

    // Unchaining takes the finish type out of the block choices' sub-options.
    const int choice = Append(21);
    // The sub-options are three consecutive ranks at offsets 93, 95 and 97, with -1 for an empty
    // slot. Removing the middle one must close the gap: 5, type, 6 becomes 5, 6, -1.
    Put16(Item(21, choice), 93, 5);
    Put16(Item(21, choice), 95, type);
    Put16(Item(21, choice), 97, 6);
    ASSERT_EQ(Set(18, 101, type, ""), 1);
    EXPECT_FALSE(Item(18, type)[31] & 0x10);
    EXPECT_EQ(Get16(Item(21, choice), 93), 5);
    EXPECT_EQ(Get16(Item(21, choice), 95), 6);
    EXPECT_EQ(Get16(Item(21, choice), 97), -1);

    // A generic finish type reads and writes its bit 0x01 instead.
    Item(18, type)[31] = 0x80;
    // Bit 0x80 marks the generic kind, so the value becomes 0x81 and the usual chaining bit 0x10
    // stays clear.
    ASSERT_EQ(Set(18, 101, type, "1"), 1);
    EXPECT_EQ(Item(18, type)[31], 0x81);
    EXPECT_EQ(Cell(18, 101, type), "1");
}

TEST_F(CatalogCells, ChoiceFlagsGoThroughTheItemLayer) {
    const int choice = Append(21);
    // A block choice priced per article keeps prices; without the flag its list empties.
    ASSERT_EQ(Set(21, 61, choice, "1"), 1);
    EXPECT_TRUE(Item(21, choice)[40] & 0x80);
    EXPECT_EQ(Cell(21, 61, choice), "1");
    ASSERT_EQ(Set(21, 62, choice, "1"), 1);
    EXPECT_TRUE(Item(21, choice)[40] & 0x40);
    ASSERT_EQ(Set(21, 61, choice, ""), 1);
    EXPECT_EQ(Cell(21, 61, choice), "0");
    const int model = Append(32);
    ASSERT_EQ(Set(32, 61, model, "1"), 1);
    // The same cell code 61 uses another mask here: 0x400 in list 32 against 0x80 in list 21. It
    // lies beyond the first byte, so the flags must be read as a 16-bit word.
    EXPECT_TRUE(Get16(Item(32, model), 40) & 0x400);
}

TEST_F(CatalogCells, FacadeIdentifiersInHexadecimal) {
    const int choice = Append(32);
    ASSERT_TRUE(c()->extendedFlags & CATEXT_HEX_IDS); // set on new catalogues
    // In these cases byte 82 records which part of the identifier is used: 13 when only the low 20
    // bits are set, 14 when only higher bits are, 15 for both and 0 for zero. So 000FFFFF gives
    // 13, 00100000 gives 14 and 00100001 gives 15.
    struct Case {
        const char* text;
        uint8_t byte82;
    } cases[] = {{"00100000", 14}, {"000FFFFF", 13}, {"00000000", 0},
                 {"00100001", 15}, {"00300000", 14}, {"00000001", 13}};
    for (const Case& k : cases) {
        ASSERT_EQ(Set(32, 41, choice, k.text), 1) << k.text;
        EXPECT_EQ(Item(32, choice)[82], k.byte82) << k.text;
        EXPECT_EQ(Cell(32, 41, choice), k.text);
    }
    // Refused are text that is not hexadecimal, empty text, nine digits, which exceed 32 bits, and
    // a sign.
    for (const char* bad : {"XYZ", "", "123456789", "-1"})
        EXPECT_EQ(Set(32, 41, choice, bad), 0) << bad;

    // Without hex identifiers the cell is a small count.
    c()->extendedFlags &= ~CATEXT_HEX_IDS;
    // Byte 83 holds the count less one, so 0 is stored as 255, and byte 82 changes along with it.
    // Counts above 2 are brought down to 2 instead of refused: "5" stores and reads like "2".
    struct Small {
        const char* text;
        uint8_t byte83, byte82;
        const char* reads;
    } small[] = {{"0", 255, 15, "0"}, {"1", 0, 13, "1"}, {"2", 1, 14, "2"}, {"5", 1, 14, "2"}};
    for (const Small& k : small) {
        ASSERT_EQ(Set(32, 41, choice, k.text), 1);
        EXPECT_EQ(Item(32, choice)[83], k.byte83) << k.text;
        EXPECT_EQ(Item(32, choice)[82], k.byte82) << k.text;
        EXPECT_EQ(Cell(32, 41, choice), k.reads);
    }
}

TEST_F(CatalogCells, HandingReadsAndWritesItsLetters) {
    // The hand is kept in the two bits 0x300 of the word at offset 32, 0x100 for G and 0x200 for
    // D. Lower case is accepted and read back as a capital.
    ASSERT_EQ(Set(15, 17, element_, "g"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 32) & 0x300, 0x100);
    EXPECT_EQ(Cell(15, 17, element_), "G");
    ASSERT_EQ(Set(15, 17, element_, "D"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 32) & 0x300, 0x200);
    // An unknown letter is not an error: the write succeeds and clears both bits, leaving an empty
    // cell.
    ASSERT_EQ(Set(15, 17, element_, "X"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 32) & 0x300, 0);
    EXPECT_EQ(Cell(15, 17, element_), "");
}

// ---------------------------------------------------------------------------------------
// Texts, codes and names

TEST_F(CatalogCells, ElementReferenceAndCodeKeepEachOther) {
    // The code goes in first, so that any spill from the reference writes that follow would show
    // when the code is read again.
    ASSERT_EQ(Set(15, 1, element_, "CODE7"), 1);
    ASSERT_EQ(Set(15, 13, element_, "A-REFERENCE"), 1);
    EXPECT_EQ(Cell(15, 13, element_), "A-REFERENCE");
    EXPECT_EQ(Cell(15, 1, element_), "CODE7");
    // A reference longer than the field is cut to it.
    ASSERT_EQ(Set(15, 13, element_, std::string(40, 'R').c_str()), 1);
    EXPECT_EQ(Cell(15, 13, element_), std::string(31, 'R'));
    EXPECT_EQ(Cell(15, 1, element_), "CODE7");
}

TEST_F(CatalogCells, CodesOfCategoriesBlocksAndOthers) {
    // Codes that are too long are cut and accepted, unlike numbers out of range, which are
    // refused. The limits differ by list: 4 characters for a category, 10 for a block and 8 in
    // list 24.
    ASSERT_EQ(Set(5, 1, category_, "ABCDEF"), 1);
    EXPECT_EQ(Cell(5, 1, category_), "ABCD");
    ASSERT_EQ(Set(9, 1, block_, "BLOCK12345XYZ"), 1);
    EXPECT_EQ(Cell(9, 1, block_), "BLOCK12345");
    const int model = Append(24);
    ASSERT_EQ(Set(24, 1, model, "MODELCODE123"), 1);
    EXPECT_EQ(Cell(24, 1, model), "MODELCOD");
    EXPECT_EQ(Item(24, model)[39], 0); // the field keeps its end
}

TEST_F(CatalogCells, BlockNameAndElementNamesComeFromTheirOwners) {
    ASSERT_EQ(Set(9, 0, block_, "Haut 60"), 1); // list 9 has no name: list 7 holds it
    EXPECT_EQ(Cell(9, 0, block_), "Haut 60");
    EXPECT_EQ(Cell(15, 107, element_), "Haut 60");
    ASSERT_EQ(Set(5, 0, category_, "Meubles"), 1);
    EXPECT_EQ(Cell(15, 106, element_), "Meubles");
    // A translatable name becomes a string of the catalogue's dictionary.
    EXPECT_GE(c()->dico.FindLineInLang("Meubles", nullptr, -1), 0);
    // The category cell of an element writes through to its category, so renaming it here renames
    // it for everything else in that category.
    ASSERT_EQ(Set(15, 106, element_, "Bas"), 1);
    EXPECT_EQ(Cell(5, 0, category_), "Bas");
    // No family: the family cell is empty.
    EXPECT_EQ(Cell(15, 108, element_), "");
}

TEST_F(CatalogCells, TextCellsAreTheItemTexts) {
    ASSERT_EQ(Set(9, 24, block_, "SCRIPT 1"), 1);
    // The description is written through the element and read through the block: both cells reach
    // the same text.
    ASSERT_EQ(Set(15, 23, element_, "Une description"), 1);
    EXPECT_EQ(Cell(9, 23, block_), "Une description");
    // Read from the element, the text gets a question mark before each word that is no block code,
    // hence two marks for two words.
    EXPECT_EQ(Cell(15, 24, element_), "?SCRIPT ?1") << "codes of no block are marked";
}

TEST_F(CatalogCells, BlankAndMissingCells) {
    const int choice = Append(21);
    EXPECT_EQ(Cell(21, 2, choice), "");
    EXPECT_EQ(last_, 1);
    // A blank cell accepts a write, so a caller cannot take the result 1 as proof that something
    // was stored.
    EXPECT_EQ(Set(21, 2, choice, "x"), 1);
    // Fields a list does not have, read-only fields and absent items.
    EXPECT_EQ(Cell(21, 41, choice), "");
    EXPECT_EQ(last_, 0);
    EXPECT_EQ(Set(21, 41, choice, "1"), 0);
    EXPECT_EQ(Set(21, 75, choice, "x"), 0);
    EXPECT_EQ(Cell(21, 0, 99), "");
    EXPECT_EQ(last_, 0);
    EXPECT_EQ(Set(99, 0, 0, "x"), 0);
    char small[4] = "abc";
    // A buffer of size 0 has no room even for the terminating zero, so the read must fail.
    EXPECT_EQ(c()->GetCellText(9, kCellCode, -1, block_, small, 0), 0);
}

// ---------------------------------------------------------------------------------------
// Ranks, measures and counts

TEST_F(CatalogCells, RanksAreShownFromOne) {
    ASSERT_EQ(Set(9, 21, block_, "3"), 1);
    EXPECT_EQ(Get16(Item(9, block_), 40), 2);
    EXPECT_EQ(Cell(9, 21, block_), "3");
    const int choice = Append(21);
    // Ranks are stored one lower than shown, so "0" becomes -1, which stands for no item.
    ASSERT_EQ(Set(21, 53, choice, "0"), 1);
    EXPECT_EQ(Get16(Item(21, choice), 93), -1);
    EXPECT_EQ(Cell(21, 53, choice), "0");
    // Values a field cannot hold are refused rather than wrapped.
    struct Case {
        int list, type;
        const char* text;
    } refused[] = {{21, 53, "40000"}, {21, 102, "70000"}, {9, 22, "256"},
                   {9, 103, "-129"},  {9, 21, "-40000"},  {21, 20, "300"}};
    for (const Case& k : refused) {
        const int rank = k.list == 9 ? block_ : choice;
        // The text before each refused write is kept and compared afterwards. The rows include
        // numbers that would wrap if merely truncated: 70000 in 16 bits, 256 and 300 in a byte,
        // and -129 in a signed byte.
        const std::string before = Cell(k.list, k.type, rank);
        EXPECT_EQ(Set(k.list, k.type, rank, k.text), 0) << k.type << " " << k.text;
        EXPECT_EQ(Cell(k.list, k.type, rank), before) << k.type;
    }
    // The byte holds 255 for -1 and reads back as -1, not as 255.
    ASSERT_EQ(Set(21, 20, choice, "-1"), 1);
    EXPECT_EQ(Item(21, choice)[88], 255);
    EXPECT_EQ(Cell(21, 20, choice), "-1");
}

TEST_F(CatalogCells, TextureColumnsInBothForms) {
    const int choice = Append(21);
    // Two textures are needed because built-in ones are numbered after the catalogue's own, which
    // makes the shown number depend on this count.
    Append(4);
    Append(4);
    Put16(Item(21, choice), 62, 1);
    EXPECT_EQ(Cell(21, 26, choice), "2");
    // Built-in textures only read as such in the unflat form.
    Put16(Item(21, choice), 62, kBuiltinTextureBase + 21);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    // "@tt" (code 21) is built-in texture 2: count(list 4) + 2, shown from 1.
    EXPECT_EQ(Cell(21, 26, choice), "5");
    // Writing maps back the same way: 5 lies past the two own textures and becomes the built-in
    // code, 2 is an ordinary rank stored as 1, and 0 stores -1 for none.
    ASSERT_EQ(Set(21, 27, choice, "5"), 1);
    EXPECT_EQ(Get16(Item(21, choice), 64), kBuiltinTextureBase + 21);
    ASSERT_EQ(Set(21, 27, choice, "2"), 1);
    EXPECT_EQ(Get16(Item(21, choice), 64), 1);
    ASSERT_EQ(Set(21, 27, choice, "0"), 1);
    EXPECT_EQ(Get16(Item(21, choice), 64), -1);
    EXPECT_EQ(Cell(21, 27, choice), "0");
}

TEST_F(CatalogCells, MeasuresFollowTheCatalogueUnit) {
    ASSERT_EQ(Set(15, 14, element_, "600"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 34), 600);
    EXPECT_EQ(Cell(15, 14, element_), "600");
    ASSERT_EQ(c()->SetMeasureUnit(1), 1); // centimetres in tenths
    // The stored 600 now reads as 60, and 72.5 written in this unit is stored as 725. The text
    // depends on the unit while the record holds whole steps.
    EXPECT_EQ(Cell(15, 14, element_), "60");
    ASSERT_EQ(Set(15, 16, element_, "72.5"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 38), 725);
    EXPECT_EQ(Set(15, 16, element_, "abc"), 0);
    EXPECT_EQ(Get16(Item(15, element_), 38), 725);
    // Unsigned lengths go up to 65535 steps; signed ones stop at 32767.
    ASSERT_EQ(c()->SetMeasureUnit(0), 1);
    // 40000 would be negative in a signed 16-bit field, so this cell must be read as unsigned.
    // Cell 34 is signed and refuses the same text, but takes -20.
    ASSERT_EQ(Set(15, 16, element_, "40000"), 1);
    EXPECT_EQ(Cell(15, 16, element_), "40000");
    EXPECT_EQ(Set(15, 16, element_, "70000"), 0);
    const int choice = Append(32);
    EXPECT_EQ(Set(32, 34, choice, "40000"), 0);
    ASSERT_EQ(Set(32, 34, choice, "-20"), 1);
    EXPECT_EQ(Cell(32, 34, choice), "-20");
}

TEST_F(CatalogCells, BlockChoiceDimensionsApplyToTheirKind) {
    const int choice = Append(21);
    // The byte at offset 109 is the choice's kind. Kind 3 does not have this dimension: its write
    // is refused, while a read succeeds with empty text.
    Item(21, choice)[109] = 3;
    EXPECT_EQ(Set(21, 65, choice, "100"), 0);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    EXPECT_EQ(Cell(21, 65, choice), "");
    EXPECT_EQ(last_, 1);
    // With kind 8 the same write is accepted and lands at offset 111.
    Item(21, choice)[109] = 8;
    ASSERT_EQ(Set(21, 65, choice, "100"), 1);
    EXPECT_EQ(Get16(Item(21, choice), 111), 100);
    EXPECT_EQ(Cell(21, 65, choice), "100");
}

TEST_F(CatalogCells, ChildCountsGrowAndShrinkTheGroup) {
    EXPECT_EQ(Cell(5, 71, category_), "1");
    EXPECT_EQ(Cell(9, 72, block_), "1");
    // Writing a count inserts or deletes items until the group has that size; it is not just a
    // stored number. Negative or unreadable counts are refused below.
    ASSERT_EQ(Set(9, 72, block_, "4"), 1);
    EXPECT_EQ(c()->GetClusterSize(kCatListElements, block_, 0), 4);
    EXPECT_EQ(Cell(9, 72, block_), "4");
    ASSERT_EQ(Set(9, 72, block_, "2"), 1);
    EXPECT_EQ(c()->GetClusterSize(kCatListElements, block_, 0), 2);
    EXPECT_EQ(Set(9, 72, block_, "-1"), 0);
    EXPECT_EQ(Set(9, 72, block_, "x"), 0);
    // Dropping the category's blocks also removes their elements, including the two still left
    // here. After this line block_ and element_ name no items.
    ASSERT_EQ(Set(5, 71, category_, "0"), 1);
    EXPECT_EQ(c()->UseList(kCatListBlocks)->count, 0);
    EXPECT_EQ(c()->UseList(kCatListElements)->count, 0);
}

TEST_F(CatalogCells, FinishTypeCountsKeepTheirGroupsInBothForms) {
    const int model = Append(24), other = Append(24);
    EXPECT_EQ(Cell(24, 111, model), "0");
    ASSERT_EQ(Set(24, 111, model, "2"), 1);
    ASSERT_EQ(Set(24, 111, other, "1"), 1);
    EXPECT_EQ(c()->UseList(kCatListModelFinishTypes)->count, 3);
    EXPECT_EQ(Cell(24, 111, model), "2");
    EXPECT_EQ(Cell(24, 111, other), "1");
    // Shrinking removes the group's last finish type, not the list's.
    ASSERT_EQ(Set(24, 111, model, "1"), 1);
    EXPECT_EQ(c()->UseList(kCatListModelFinishTypes)->count, 2);
    EXPECT_EQ(Cell(24, 111, other), "1");
    int16_t kept = -1;
    ASSERT_EQ(c()->UseVList(kCatListModelFinishTypeRanks)->GetItemInCluster(&kept, other, 0, 0), 1);
    EXPECT_EQ(kept, 1);
    ASSERT_EQ(c()->UseVList(kCatListModelFinishTypeRanks)->GetItemInCluster(&kept, model, 0, 0), 1);
    EXPECT_EQ(kept, 0);
    // In unflat form the groups go through the index lists as well.
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    ASSERT_EQ(Set(24, 111, other, "3"), 1);
    EXPECT_EQ(Cell(24, 111, other), "3");
    EXPECT_EQ(Cell(24, 111, model), "1");
    // The group sizes alone could look right over broken indexes, so the whole catalogue is
    // checked too.
    EXPECT_EQ(c()->IsCoherent(), 1);
}

TEST_F(CatalogCells, EmbeddedFileNameTakesOnlyARegularFile) {
    const std::string folder = testsupport::MakeTestFolder("cells");
    const std::string file = cattest::Slash(folder) + "oak.jpg";
    // The content is eight bytes long, which is the size the embedded group must have after the
    // file is taken in.
    testsupport::WriteHostFile(file, "JPEGDATA");
    const int desc = Append(69);
    ASSERT_EQ(Set(69, 0, desc, file.c_str()), 1);
    EXPECT_EQ(Cell(69, 0, desc), "oak.jpg");
    EXPECT_EQ(c()->GetClusterSize(kCatListEmbeddedBytes, desc, 0), 8);
    // A folder or a link is no file to embed: the description stays as it was.
    const std::string link = cattest::Slash(folder) + "link.jpg";
    // The link points to a file that was just accepted, so its refusal can only come from its
    // being a link.
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    for (const std::string& bad : {folder, link, cattest::Slash(folder) + "missing.jpg"}) {
        EXPECT_EQ(Set(69, 0, desc, bad.c_str()), 0) << bad;
        EXPECT_EQ(Cell(69, 0, desc), "oak.jpg");
        EXPECT_EQ(c()->GetClusterSize(kCatListEmbeddedBytes, desc, 0), 8);
    }
    std::error_code ec;
    // This form reports through ec instead of throwing, so a failed clean-up does not fail the
    // test.
    std::filesystem::remove_all(folder, ec);
}

TEST_F(CatalogCells, ElementFinishChoiceAmongItsBlocksChoices) {
    EXPECT_EQ(Cell(15, 110, element_), ""); // the block has no finish-type field
    EXPECT_EQ(Set(15, 110, element_, "1"), 0);
    const int type = Append(18);
    const int a = Append(21), b = Append(21);
    // The choices are offered in the order b, a, the reverse of their ranks. The cell counts
    // positions in this group, so "2" must store the rank of a.
    const int16_t offered[2] = {int16_t(b), int16_t(a)};
    ASSERT_EQ(
        c()->UseVList(kCatListBlockFinishTypeChoices)->InsertItemsInCluster(offered, 2, type, 0),
        1);
    // Offset 46 of the block names the finish type whose choices its elements may take. Until it
    // is set the cell is empty and cannot be written.
    Put16(Item(9, block_), 46, type);
    EXPECT_EQ(Cell(15, 110, element_), "0");
    ASSERT_EQ(Set(15, 110, element_, "2"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 44), a);
    // The rank and this flag go together: choosing sets both, and writing 0 puts the rank back to
    // -1 and clears the flag.
    EXPECT_TRUE(Get16(Item(15, element_), 32) & ELEMF_FOR_CHOICE);
    EXPECT_EQ(Cell(15, 110, element_), "2");
    EXPECT_EQ(Set(15, 110, element_, "3"), 0);
    ASSERT_EQ(Set(15, 110, element_, "0"), 1);
    EXPECT_EQ(Get16(Item(15, element_), 44), -1);
    EXPECT_FALSE(Get16(Item(15, element_), 32) & ELEMF_FOR_CHOICE);
}

TEST_F(CatalogCells, ModelChoiceDrawingByName) {
    const int choice = Append(32);
    EXPECT_EQ(Cell(32, 40, choice), "Aucun");
    ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase + 5 * 2, 0, -1), 1);
    ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase + 5 * 2, 0, -1), 1);
    // The second drawing's stored name begins with an exclamation mark. The cell finds it by
    // "Porte" alone and shows it without the mark.
    std::strcpy(static_cast<char*>(c()->UseItem(kGeometryListBase + 10, 1)), "!Porte");
    // The 2 chosen here matches the 2 in the list number above: it decides which geometry list the
    // name is looked up in.
    Put16(Item(32, choice), 84, 2);
    ASSERT_EQ(Set(32, 40, choice, "Porte"), 1);
    EXPECT_EQ(Get16(Item(32, choice), 86), 1);
    EXPECT_EQ(Cell(32, 40, choice), "Porte");
    // A name that matches no drawing is accepted but stores -1, so a mistyped name drops the
    // earlier choice.
    ASSERT_EQ(Set(32, 40, choice, "Fenetre"), 1);
    EXPECT_EQ(Get16(Item(32, choice), 86), -1);
}

TEST_F(CatalogCells, ConstantUpdateReachesParametricBlocks) {
    const int constant = Append(67);
    Put16(Item(67, constant), 100, 7);  // constant number
    Put16(Item(67, constant), 104, 50); // value
    // A parametric block whose width follows constant 7 and an element at the old value.
    Item(9, block_)[1] |= 0x01;
    Put16(Item(9, block_), 78, 7);
    Put16(Item(9, block_), 84, -7);
    // The block's width and the first element's both start at the constant's old value of 50, and
    // the second element's at 40. When the constant goes to 80, only the element that held 50
    // follows.
    Put16(Item(9, block_), 32, 50);
    Put16(Item(15, element_), 34, 50);
    const int other = Element(block_);
    Put16(Item(15, other), 34, 40);
    ASSERT_EQ(Set(67, 64, constant, "80"), 1);
    EXPECT_EQ(Get16(Item(67, constant), 104), 80);
    EXPECT_EQ(Get16(Item(9, block_), 32), 80);
    EXPECT_EQ(Get16(Item(15, element_), 34), 80);
    EXPECT_EQ(Get16(Item(15, other), 34), 40); // another value stays its own
    EXPECT_EQ(Cell(67, 64, constant), "80");
}

TEST_F(CatalogCells, GroupCellsGoThroughTheIndexListsInUnflatForm) {
    const int family = Append(44);
    const int a = Append(18), b = Append(18);
    // The group holds b before a, so position 0 must give "B" and a write at position 1 must reach
    // a. Using positions as ranks would swap them.
    const int16_t ranks[2] = {int16_t(b), int16_t(a)};
    ASSERT_EQ(c()->UseVList(kCatListFamilyFinishTypes)->InsertItemsInCluster(ranks, 2, family, 0),
              1);
    ASSERT_EQ(Set(18, 0, a, "A"), 1);
    ASSERT_EQ(Set(18, 0, b, "B"), 1);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    char text[32];
    ASSERT_EQ(c()->GetGroupCellText(18, kCellName, family, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "B");
    ASSERT_EQ(c()->SetGroupCellText(18, kCellName, family, 1, "A2"), 1);
    EXPECT_EQ(Cell(18, 0, a), "A2");
    // The group has two members, at positions 0 and 1, so position 2 is refused.
    EXPECT_EQ(c()->GetGroupCellText(18, kCellName, family, 2, text, sizeof text), 0);
}

TEST_F(CatalogCells, CellsOfACatalogueReadOnDemand) {
    ASSERT_EQ(Set(9, 20, block_, "1"), 1);
    ASSERT_EQ(Set(15, 36, element_, "12,5"), 1);
    ASSERT_EQ(Set(15, 13, element_, "REF"), 1);
    ASSERT_EQ(Set(9, 72, block_, "2"), 1);
    const std::string folder = testsupport::MakeTestFolder("cells");
    const std::string path = cattest::Slash(folder) + "demand.cat";
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    // A second catalogue reads the saved file. Ranks are the same in the file, so block_ and
    // element_ serve for it as well.
    cattest::CatalogPtr d = cattest::Blank();
    HFILE h = d->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    char text[64];
    ASSERT_EQ(d->GetCellText(15, kCellPrice, -1, element_, text, sizeof text), 1);
    // The price was typed with a comma but is read with a point.
    EXPECT_STREQ(text, "12.5");
    ASSERT_EQ(d->GetCellText(15, kCellReference, -1, element_, text, sizeof text), 1);
    EXPECT_STREQ(text, "REF");
    ASSERT_EQ(d->GetCellText(9, kCellElementCount, -1, block_, text, sizeof text), 1);
    EXPECT_STREQ(text, "2");
    EXPECT_EQ(d->SetCellText(15, kCellReference, -1, element_, "NEW"), 0); // read only
    d->CloseOnDemand(&h);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Every field of every list, read into small buffers and written with awkward texts: no
// write outside the item or the buffer, and the catalogue stays coherent.
TEST_F(CatalogCells, EveryFieldTakesAwkwardTexts) {
    // Lists without items are skipped by the loop below, so each list gets at least one item here.
    // Those of lists 36 and 53 go under a parent, which must be added before them.
    Append(4);
    Append(18);
    Append(21);
    Append(24);
    Append(29);
    Append(32);
    Append(34);
    ASSERT_EQ(c()->InsertDefaultItem(36, 0, 0), 1);
    Append(44);
    const int wizard = Append(49);
    ASSERT_EQ(c()->InsertDefaultItem(53, wizard, 0), 1);
    Append(60);
    Append(67);
    Append(69);
    ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase, 0, 0), 1);
    ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase + 2, 0, 0), 1);
    const std::string longText(300, 'W');
    const char* texts[] = {
        "",  "-1",      "0",     "1",   "2",        "65536",         "99999999999",
        "x", "1,2,3,4", "1,2,3", "0.5", "FFFFFFFF", longText.c_str()};
    const int lists[] = {4,
                         5,
                         9,
                         15,
                         18,
                         21,
                         24,
                         29,
                         32,
                         34,
                         36,
                         39,
                         44,
                         49,
                         53,
                         57,
                         60,
                         62,
                         67,
                         69,
                         7,
                         kGeometryListBase,
                         kGeometryListBase + 2};
    for (int list : lists) {
        int n = 0;
        const CATFIELD* fields = CATALOG_ListFields(list, &n);
        const LIST* l = c()->UseList(list);
        // The list is looked up again on each round, since writes to count cells of earlier lists
        // may have added or removed its items.
        if (!l || l->count == 0) continue;
        for (int f = 0; f < n; ++f) {
            const int type = fields[f].type;
            for (const char* text : texts) {
                // The result is ignored on purpose: a text may be accepted or refused, as long as
                // the buffer and the catalogue stay intact.
                c()->SetCellText(list, type, -1, 0, text);
                char small[6];
                // Filling the buffer with Z makes a missing terminator visible. It must be there
                // even when the read fails or the text is longer than five characters.
                std::memset(small, 'Z', sizeof small);
                c()->GetCellText(list, type, -1, 0, small, sizeof small);
                EXPECT_NE(std::memchr(small, 0, sizeof small), nullptr) << list << ":" << type;
            }
        }
    }
    EXPECT_EQ(c()->IsCoherent(), 1);
}

// ---------------------------------------------------------------------------------------
// Item list formatting

TEST_F(CatalogCells, FormatItemsListFillsMarkersAndWidths) {
    ASSERT_EQ(Set(5, 0, category_, "Meubles"), 1);
    ASSERT_EQ(Set(5, 1, category_, "MB"), 1);
    const int second = Category();
    ASSERT_EQ(Set(5, 0, second, "Plans"), 1);
    char out[256];
    // The pattern is repeated for each item, with text outside the markers copied as it is. @i
    // counts from 0, and {10} pads on the right, so the seven letters of Meubles get three spaces.
    // A missing code leaves nothing.
    ASSERT_EQ(c()->FormatItemsList(5, 0, 0, nullptr, nullptr, "[@i:@n{10}|@c]", out, sizeof out, 0),
              1);
    EXPECT_STREQ(out, "[0:Meubles   |MB][1:Plans     |]");
    // Widths right-align the dimensions.
    ASSERT_EQ(Set(15, 14, element_, "600"), 1);
    // A marker that is not known, such as @x, is copied unchanged.
    ASSERT_EQ(c()->FormatItemsList(15, block_, 0, nullptr, nullptr, "<@w{5}><@d><@x>", out,
                                   sizeof out, 0),
              1);
    EXPECT_STREQ(out, "<  600><0><@x>");
    // Blocks: their first element's reference and their description; with translation a
    // value stops at its first '@'.
    ASSERT_EQ(Set(15, 13, element_, "E-100"), 1);
    ASSERT_EQ(Set(9, 0, block_, "Haut@60"), 1);
    ASSERT_EQ(Set(9, 23, block_, "Caisson"), 1);
    ASSERT_EQ(
        c()->FormatItemsList(9, category_, 0, nullptr, nullptr, "@a1;@de;@n;", out, sizeof out, 0),
        1);
    EXPECT_STREQ(out, "E-100;Caisson;Haut@60;");
    // The argument after the category turns translation on. "Haut@60" then ends before its '@',
    // and {3} also cuts, so "Haut" becomes "Hau".
    ASSERT_EQ(
        c()->FormatItemsList(9, category_, 1, nullptr, nullptr, "@n{3};@hn", out, sizeof out, 0),
        1);
    EXPECT_STREQ(out, "Hau;Haut");
    // There is no category 7, so the call fails instead of returning an empty list.
    EXPECT_EQ(c()->FormatItemsList(9, 7, 0, nullptr, nullptr, "@n", out, sizeof out, 0), 0);
    // The height number of a line: 700 for a stored name beginning with '>', as the category
    // list shows it.
    ASSERT_EQ(Set(5, 0, second, ">Grands"), 1);
    ASSERT_EQ(c()->FormatItemsList(5, 0, 0, nullptr, nullptr, "@ht;", out, sizeof out, 0), 1);
    EXPECT_STREQ(out, "0;700;");
    // The result is cut to the buffer.
    char tiny[5];
    // Four characters and the terminating zero fit, and a cut result still counts as success.
    ASSERT_EQ(c()->FormatItemsList(5, 0, 0, nullptr, nullptr, "@n", tiny, sizeof tiny, 0), 1);
    EXPECT_STREQ(tiny, "Meub");
}

// The switches that said how a cell of each type is read and written, before the table of cell
// types took their place: kept here only, to show that the table says the same for every code.
namespace before_table {
// Each table row has a single kind, so no code may satisfy two of the predicates in this
// namespace; a new code belongs in one of them at most.
bool IsTextType(int type) {
    return type == 23 || type == 24 || (type >= 134 && type <= 143);
}
bool IsBlankType(int type) {
    return type == 2 || (type >= 50 && type <= 52);
}
// Gives the mask of a flag cell, or 0 for a code that is no flag. Only code 61 depends on the
// list. Several codes share a mask, such as 82 and 129 with 0x1, so a mask alone does not tell
// which cell is meant.
uint32_t FlagBit(int list, int type) {
    switch (type) {
    case 37:
        return 0x1000;
    case 38:
        return 0x2000;
    case 39:
        return 0x4000;
    case 119:
        return 0x80;
    case 61:
        return list == 21 ? 0x80 : 0x400;
    case 62:
        return 0x40;
    case 118:
        return 0x100;
    case 82:
    case 129:
        return 0x1;
    case 83:
    case 130:
        return 0x2;
    case 84:
    case 131:
        return 0x4;
    case 85:
    case 132:
        return 0x8;
    case 90:
        return 0x40;
    case 91:
        return 0x80;
    case 95:
        return 0x01;
    case 96:
        return 0x200;
    case 42:
        return 0x02;
    case 43:
        return 0x04;
    case 44:
        return 0x10;
    case 45:
        return 0x08;
    case 46:
        return 0x20;
    case 47:
        return 0x40;
    case 48:
        return 0x01;
    case 49:
        return 0x04;
    default:
        return 0;
    }
}
// The masks of the codes accepted here go no higher than 0x40, so each fits in a single byte.
bool ByteFlag(int type) {
    return type == 49 || (type >= 82 && type <= 85) || (type >= 42 && type <= 48);
}
bool IsInt16DecimalType(int type) {
    switch (type) {
    case 25:
    case 63:
    case 67:
    case 68:
    case 69:
    case 79:
    case 80:
    case 81:
    case 102:
    case 125:
    case 126:
    case 127:
    case 128:
    case 133:
    case 146:
        return true;
    default:
        return false;
    }
}
// Codes 14 to 16 are the element measures that accept up to 65535 steps in the tests above; the
// signed ones in the next function stop at 32767.
bool IsUnsignedMeasure(int type) {
    return type == 7 || type == 8 || (type >= 14 && type <= 16) || type == 19 || type == 64 ||
           type == 70;
}
bool IsSignedMeasure(int type) {
    return type == 34 || type == 35 || (type >= 114 && type <= 117) || type == 120 || type == 121;
}
bool IsChildCount(int type) {
    return type == 71 || type == 72 || (type >= 111 && type <= 113) || type == 144 || type == 145;
}
} // namespace before_table

TEST(CatalogCellTypes, TableSaysWhatTheSwitchesSaidForEveryCode) {
    namespace old = before_table;
    // The range goes past both ends of the codes in use, the highest above being 146. Negative and
    // unknown codes must therefore also get a row, never a null pointer.
    for (int type = -2; type < 300; ++type) {
        SCOPED_TRACE(type);
        const CATCELLTYPE* row = CATALOG_CellType(type);
        ASSERT_NE(row, nullptr);
        // Comparing for equality checks both directions: a code the table adds to a kind fails
        // just as one that it loses.
        EXPECT_EQ(row->kind == kCatCellText, old::IsTextType(type));
        EXPECT_EQ(row->kind == kCatCellBlank, old::IsBlankType(type));
        EXPECT_EQ(row->kind == kCatCellInt16Decimal, old::IsInt16DecimalType(type));
        EXPECT_EQ(row->kind == kCatCellUnsignedMeasure, old::IsUnsignedMeasure(type));
        EXPECT_EQ(row->kind == kCatCellSignedMeasure, old::IsSignedMeasure(type));
        EXPECT_EQ(row->kind == kCatCellChildCount, old::IsChildCount(type));
        // List 0 is enough here, because the list changes only which mask code 61 has, not whether
        // it has one.
        EXPECT_EQ(row->kind == kCatCellFlag, old::FlagBit(0, type) != 0);
        EXPECT_EQ(row->byteFlag != 0, old::ByteFlag(type));
        // List 21 must stay among these, being the only one where code 61 has the mask 0x80; the
        // others expect 0x400.
        for (int list : {0, 4, 9, 18, 21, 24, 29, 32, 34, 44, 2002})
            EXPECT_EQ(CATALOG_CellFlagBit(list, type), old::FlagBit(list, type)) << list;
    }
}

} // namespace
