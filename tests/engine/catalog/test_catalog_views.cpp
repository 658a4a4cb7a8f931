// Table views: tables as lists, columns as type codes, titles, cells by table line.
#include "test_catalog_cells_support.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_views.h"

#include <gtest/gtest.h>

#include <string>

using namespace celltest;

namespace {

// Addresses catalogue data the way a table view does: a table number leads to a list, a column to
// a type code or title, and a cluster with a line to one record. Tests build small records with
// the inherited helpers, then read and write through those coordinates and compare with the
// record's bytes or the direct cell calls. Title and Get keep the engine's return code in last_,
// which the next call of either overwrites, so a test has to check it straight after the call it
// belongs to.
class CatalogViews : public CellCatalogue {
  protected:
    std::string Title(int table, int column, int cluster = -1, int line = -1, int end = 0) {
        // The preset text shows whether the call wrote the buffer: a test that expects an empty
        // title would get "junk" if it were left alone.
        char text[256] = "junk";
        last_ = c()->GetTableColumnTitle(table, end, column, cluster, line, text, sizeof text);
        return text;
    }
    std::string Get(int table, int column, int cluster, int line) {
        char text[256] = "junk";
        // The last argument picks the direction, 1 to read into the buffer and 0, as in Put, to
        // write from it.
        last_ = c()->AccessTableCell(table, column, cluster, line, text, sizeof text, 1);
        return text;
    }
    int Put(int table, int column, int cluster, int line, const char* text) {
        // The call takes a writable pointer, so the literal is copied first. The size passed is 0,
        // and the text ends at its terminator.
        std::string copy = text;
        return c()->AccessTableCell(table, column, cluster, line, copy.data(), 0, 0);
    }
};

TEST_F(CatalogViews, TablesMapToTheirLists) {
    struct Case {
        int table, list, sub;
    } cases[] = {{0, 67, 0},  {2, 9, 0},     {4, 15, 0},  {9, 32, 0}, {10, 32, 1},
                 {12, 21, 0}, {13, 2000, 0}, {19, 69, 0}, {25, 62, 0}};
    for (const Case& k : cases) {
        // The value -9 is no expected list number, so it reveals an output that was not written;
        // for a bad table it must still be there.
        int32_t list = -9, sub = -9;
        ASSERT_EQ(CATALOG_TableToList(k.table, &list, &sub), 1) << k.table;
        EXPECT_EQ(list, k.list) << k.table;
        EXPECT_EQ(sub, k.sub) << k.table;
    }
    for (int bad : {-1, 26, 1000}) {
        int32_t list = -9, sub = -9;
        EXPECT_EQ(CATALOG_TableToList(bad, &list, &sub), 0);
        EXPECT_EQ(list, -9);
    }
    EXPECT_STREQ(CATALOG_GetTableColumnSetName(3), "ColsElements");
    EXPECT_STREQ(CATALOG_GetTableDefaultWidths(0), "90,230,50,90");
    EXPECT_EQ(CATALOG_GetTableLayoutGroup(17), 4);
    EXPECT_STREQ(CATALOG_GetTableColumnSetName(26), "");
}

TEST_F(CatalogViews, GeometryTablesFollowTheCurrentSet) {
    EXPECT_EQ(c()->GetTableList(13), 2000);
    // With set 3 current, table 13 moves from list 2000 to 2015, a shift of 15, and table 14 lies
    // two lists further on.
    ASSERT_EQ(c()->SetCurrent(33, 0, 3), 1);
    EXPECT_EQ(c()->GetTableList(13), 2015);
    EXPECT_EQ(c()->GetTableList(14), 2017);
    EXPECT_EQ(c()->GetTableList(26), -1);
}

TEST_F(CatalogViews, ColumnTypesAndCounts) {
    int32_t type = -1;
    EXPECT_EQ(c()->GetColumnType(9, 10000, &type), 102);
    EXPECT_EQ(type, 102);
    EXPECT_EQ(c()->GetColumnType(12, 10000, &type), 102);
    EXPECT_EQ(c()->GetColumnType(3, 10000, &type), 0);
    EXPECT_EQ(c()->GetColumnType(20, 6, &type), 109);
    // Table 20 has 18 columns, so 17 is the last valid number and 18 the first one past the end.
    EXPECT_EQ(c()->GetColumnType(20, 18, &type), 0);
    EXPECT_EQ(c()->GetColumnType(26, 0, &type), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(c()->GetTableColumnsNb(20), 18);
    EXPECT_EQ(c()->GetTableColumnsNb(26), 0);

    // The price tables add one column per price variant: here three models of its own.
    EXPECT_EQ(c()->GetTableColumnsNb(4), 3);
    // Three models raise table 4 from 3 columns to 6. Marking one of them as standard below takes
    // its column away again, which leaves 5.
    for (int i = 0; i < 3; ++i)
        Append(24);
    EXPECT_EQ(c()->GetTableColumnsNb(4), 6);
    EXPECT_EQ(c()->GetTableColumnsNb(5), 6);
    EXPECT_EQ(c()->GetTableColumnsNb(6), 5);
    // A standard model is no variant of its own.
    Item(24, 2)[40] |= 0x01;
    EXPECT_EQ(c()->GetTableColumnsNb(4), 5);
}

TEST_F(CatalogViews, ColumnTitles) {
    EXPECT_EQ(Title(0, 1), "Nom");
    EXPECT_EQ(last_, 1);
    EXPECT_EQ(Title(20, 6), "<< %");
    c()->catalogFlags |= CATFLAG_MARGIN_PURCHASE;
    EXPECT_EQ(Title(20, 6), "% >>");
    EXPECT_EQ(Title(26, 0), "");
    EXPECT_EQ(last_, 0);
    EXPECT_EQ(Title(3, 99), "");

    // A generic finish type's "Chaînée" column, unless the catalogue's kind says 29.
    const int type = Append(18);
    Item(18, type)[31] = 0x80;
    EXPECT_EQ(Title(18, 4, 0, type), "Générique");
    // Stores the 16-bit value 29, low byte first, straight into the catalogue object. It stays set
    // for the rest of the test.
    std::memcpy(reinterpret_cast<char*>(c()) + 1336, "\x1d\x00", 2);
    EXPECT_EQ(Title(18, 4, 0, type), " ");
    // Clearing the generic bit brings the title back while the kind is still 29, so the blank
    // needs both conditions.
    Item(18, type)[31] = 0;
    EXPECT_EQ(Title(18, 4, 0, type), "Chaînée");
}

TEST_F(CatalogViews, PriceColumnTitlesNameTheModels) {
    const int category = Category();
    const int block = Block(category);
    const int element = Element(block);
    const int model = Append(24);
    ASSERT_EQ(c()->SetCellText(24, kCellName, -1, model, "Chêne"), 1);
    ASSERT_EQ(c()->SetCellText(24, kCellCode, -1, model, "CH"), 1);
    // This 16-bit field supplies the number after the colon in the expected title "Chêne CH:2";
    // the name and the code supply the rest.
    Put16(Item(24, model), 78, 2);
    // Without prices per model the column has no title of its own.
    EXPECT_EQ(Title(4, 3, block, 0), " ");
    ASSERT_EQ(c()->SetCellText(9, kCellPricing, -1, block, "1"), 1);
    uint16_t flags;
    // The flags start at odd offset 3, so they are copied out, changed and copied back instead of
    // being reached through a 16-bit pointer.
    std::memcpy(&flags, Item(9, block) + 3, 2);
    flags |= 0x200;
    std::memcpy(Item(9, block) + 3, &flags, 2);
    EXPECT_EQ(Title(4, 3, block, 0), "Chêne CH:2");
    EXPECT_EQ(Title(4, 4, block, 0), "");
    EXPECT_EQ(c()->PriceColumnToVariant(4, 4, element), 0);
    // Table 0 is no price table, so its columns map to no variant and give -1.
    EXPECT_EQ(c()->PriceColumnToVariant(0, 4, element), -1);
    // Variants past the models of its own skip the standard models, which come last.
    Append(24);
    Append(24);
    Item(24, 2)[40] |= 0x01;
    // Column 4 is variant 0 and column 5 variant 1. Column 6 would be 2, but rank 2 has just been
    // made standard, so the result is 3.
    EXPECT_EQ(c()->PriceColumnToVariant(4, 5, element), 1);
    EXPECT_EQ(c()->PriceColumnToVariant(4, 6, element), 3);
}

TEST_F(CatalogViews, GenericFinishTypesTitleTheNameColumnZone) {
    const int type = Append(29);
    const int choice = Append(32);
    // The insertion reads ranks through a pointer to 16-bit values, hence the narrowed copy.
    const int16_t rank = int16_t(choice);
    ASSERT_EQ(
        c()->UseVList(kCatListModelFinishTypeChoices)->InsertItemsInCluster(&rank, 1, type, 0), 1);
    const int blockType = Append(18);
    const int blockChoice = Append(21);
    const int16_t offered = int16_t(blockChoice);
    ASSERT_EQ(c()->UseVList(kCatListBlockFinishTypeChoices)
                  ->InsertItemsInCluster(&offered, 1, blockType, 0),
              1);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;

    EXPECT_EQ(Title(9, 3, type, 0), "Nom");
    // For a model finish type the 0x80 bit alone changes the title of column 3, while column 2
    // keeps "Code".
    Item(29, type)[31] |= 0x80;
    EXPECT_EQ(Title(9, 3, type, 0), "Zone");
    EXPECT_EQ(Title(9, 2, type, 0), "Code");

    Item(18, blockType)[31] = 0x80; // generic without a kind: no sample
    EXPECT_EQ(Title(12, 3, blockType, 0), "Nom");
    Item(18, blockType)[30] = 3;
    EXPECT_EQ(Title(12, 3, blockType, 0), "Zone");
    // A block choice of a sized kind has no texture titles.
    Item(21, blockChoice)[41] |= 0x10;
    Item(21, blockChoice)[109] = 6;
    EXPECT_EQ(Title(12, 4, blockType, 0), " ");
}

TEST_F(CatalogViews, CellsByTableLine) {
    const int category = Category();
    const int block = Block(category);
    Element(block);
    const int second = Element(block);
    EXPECT_EQ(Put(3, 0, block, 1, "REF-2"), 1);
    EXPECT_EQ(Get(3, 0, block, 1), "REF-2");
    EXPECT_EQ(last_, 1);
    // A null buffer of size 0 gives 0, even though the cell holds "REF-2".
    EXPECT_EQ(c()->GetCellText(15, kCellReference, -1, second, nullptr, 0), 0);
    // The cell write's result comes back; tables, columns and lines that do not exist give 0.
    EXPECT_EQ(Put(4, 2, block, 1, "12"), 0); // unpriced block
    ASSERT_EQ(c()->SetCellText(9, kCellPricing, -1, block, "1"), 1);
    // Trailing letters make the number invalid and the write is refused, whereas the decimal comma
    // in "12,5" is accepted and reads back as "12.5".
    EXPECT_EQ(Put(4, 2, block, 1, "12a"), 0);
    EXPECT_EQ(Put(4, 2, block, 1, "12,5"), 1);
    EXPECT_EQ(Get(4, 2, block, 1), "12.5");
    EXPECT_EQ(Put(26, 0, 0, 0, "x"), 0);
    EXPECT_EQ(Get(26, 0, 0, 0), "");
    EXPECT_EQ(last_, 0);
    EXPECT_EQ(Put(3, 40, block, 0, "x"), 0);
    EXPECT_EQ(Put(3, 0, block, 5, "x"), 0);
    EXPECT_EQ(Put(3, 0, block, -3, "x"), 0);
}

TEST_F(CatalogViews, FinishTypeLinesGoThroughTheirFamilyInBothForms) {
    // An unlinked family takes rank 0, so the tested family has rank 1 and cluster 0 can stand for
    // a family without finish types.
    Append(44);
    const int family = Append(44);
    const int a = Append(18), b = Append(18);
    ASSERT_EQ(c()->SetCellText(18, kCellName, -1, a, "A"), 1);
    ASSERT_EQ(c()->SetCellText(18, kCellName, -1, b, "B"), 1);
    const int16_t rank = int16_t(b);
    ASSERT_EQ(c()->UseVList(kCatListFamilyFinishTypes)->InsertItemsInCluster(&rank, 1, family, 0),
              1);
    EXPECT_EQ(Get(18, 1, family, 0), "B");
    EXPECT_EQ(Get(18, 1, 0, 0), "");
    EXPECT_EQ(last_, 0);
    // The same line is read again after the two flags are set, and must still lead to the same
    // finish type.
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    EXPECT_EQ(Get(18, 1, family, 0), "B");
    EXPECT_EQ(Put(18, 1, family, 0, "B2"), 1);
    EXPECT_EQ(Get(18, 1, family, 0), "B2");
    // The group column of the block choices' table.
    const int choice = Append(21);
    const int16_t offered = int16_t(choice);
    ASSERT_EQ(
        c()->UseVList(kCatListBlockFinishTypeChoices)->InsertItemsInCluster(&offered, 1, b, 0), 1);
    EXPECT_EQ(Put(12, kGroupColumn, b, 0, "7"), 1);
    // The text written through the table ends up as a number at offset 119 of the choice's record.
    EXPECT_EQ(Get16(Item(21, choice), 119), 7);
    EXPECT_EQ(Get(12, kGroupColumn, b, 0), "7");
    EXPECT_EQ(Put(3, kGroupColumn, 0, 0, "7"), 0);
}

TEST_F(CatalogViews, LinesSkipLeadingStandardEntities) {
    // Textures of the base catalogue (entity number above 0) lead list 4 and are not shown.
    const int standard = Append(4);
    const int own = Append(4);
    Put16(Item(4, standard), 52, 3);
    ASSERT_EQ(c()->SetCellText(4, kCellCode, -1, own, "OWN"), 1);
    EXPECT_EQ(Get(7, 0, -1, 0), "OWN");
    EXPECT_EQ(Put(7, 0, -1, 1, "x"), 0);
}

TEST_F(CatalogViews, LineInformation) {
    const int category = Category();
    const int block = Block(category);
    Element(block);
    ASSERT_EQ(c()->SetCellText(9, kCellCode, -1, block, "B1"), 1);
    char text[64];
    ASSERT_EQ(c()->GetTableLineInfo(2, category, 0, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "B1");
    ASSERT_EQ(c()->SetTableLineInfo(2, category, 0, 6, "4"), 1);
    // Key 6 is stored as a 16-bit rank at offset 38, the same field that key 8 follows further
    // down.
    EXPECT_EQ(Get16(Item(9, block), 38), 4);
    ASSERT_EQ(c()->GetTableLineInfo(2, category, 0, 6, text, sizeof text), 1);
    EXPECT_STREQ(text, "4");
    // A key that takes a number refuses other text.
    EXPECT_EQ(c()->SetTableLineInfo(2, category, 0, 5, "x"), 0);
    EXPECT_EQ(c()->SetTableLineInfo(3, block, 0, 5, "1"), 0); // elements have no drawing keys
    // Keys 7 and 8: whether the block's drawings have primitives.
    ASSERT_EQ(c()->GetTableLineInfo(3, block, 0, 8, text, sizeof text), 1);
    EXPECT_STREQ(text, "0");
    ASSERT_EQ(c()->InsertDefaultItem(34, 0, -1), 1);
    ASSERT_EQ(c()->InsertDefaultItem(34, 0, -1), 1);
    ASSERT_EQ(c()->InsertDefaultItem(36, 3, 0), 0); // no such drawing
    ASSERT_EQ(c()->InsertDefaultItem(36, 1, 0), 1);
    // Of the two drawings only number 1 received a primitive, so the block is pointed at that one.
    Put16(Item(9, block), 38, 1);
    ASSERT_EQ(c()->GetTableLineInfo(3, block, 0, 8, text, sizeof text), 1);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(c()->GetTableLineInfo(3, block, 0, 9, text, sizeof text), 0);
}

} // namespace
