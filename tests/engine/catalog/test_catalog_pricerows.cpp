// Element price rows: the reference rename and price import files, their damaged forms, and
// copies of a block's elements into another catalogue with their links and prices.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_pricerows.h"
#include "engine/catalog/catalog_choices.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// A key has to cover the reference up to its first '_' or its end. Two dots together stand for any
// two characters, while a single dot is literal, and a one-character key matches only the whole
// reference, so "A" does not take "A_1".
TEST(ReferenceKeys, MatchUpToTheFirstUnderscore) {
    struct Case {
        const char* key;
        const char* reference;
        int match;
    };
    for (Case k : {Case{"A.C", "A.C", 1}, Case{"A.C", "A.C_12", 1}, Case{"A.C", "A.CD", 0},
                   Case{"A..C", "ABXC", 1}, Case{"A..C", "ABXC_1", 1}, Case{"A..C", "ABXCD", 0},
                   Case{"A..C", "ABC", 0}, Case{"A", "A", 1}, Case{"A", "A_1", 0},
                   Case{"ABC", "ABC_12", 1}, Case{"ABC", "abc", 0}, Case{"", "A", 0},
                   Case{"AB", "A", 0}, Case{"..", "XY", 1}, Case{"..", "X", 0}}) {
        EXPECT_EQ(CATALOG_ReferenceKeyMatches(k.key, k.reference), k.match)
            << k.key << " / " << k.reference;
    }
    // A last argument of 0 turns the dots into plain characters: "A..C" then matches only itself,
    // not "ABXC".
    EXPECT_EQ(CATALOG_ReferenceKeyMatches("A..C", "ABXC", 0), 0) << "renames take keys as they are";
    EXPECT_EQ(CATALOG_ReferenceKeyMatches("A..C", "A..C", 0), 1);
    EXPECT_EQ(CATALOG_ReferenceKeyMatches(nullptr, "A"), 0);
    EXPECT_EQ(CATALOG_ReferenceKeyMatches("A", nullptr), 0);
}

class PriceRows : public BlockCatalogue {
  protected:
    // The base set-up comes first because Category adds to the catalogue it prepares; the tests
    // then build their blocks in this category 0.
    void SetUp() override {
        BlockCatalogue::SetUp();
        folder_ = Slash(testsupport::MakeTestFolder("pricerows"));
        Category("zero");
    }
    // The counter gives each call a new name, so a file written earlier in the same test is not
    // overwritten.
    std::string File(const std::string& content) {
        const std::string path = folder_ + "lines" + std::to_string(files_++) + ".txt";
        testsupport::WriteHostFile(path, content);
        return path;
    }
    // Counts over the whole event log, so the result includes the beeps of earlier imports in the
    // same test.
    int Beeps() {
        int n = 0;
        for (const auto& e : platform::ui::Events())
            n += e.kind == platform::ui::EventKind::Beep;
        return n;
    }
    std::string folder_;
    int files_ = 0;
};

TEST_F(PriceRows, OwnPricesFromTheFirstUsedPrice) {
    Block(0, "own", BLOCKF_PRICED);
    Block(0, "unpriced", 0x001C);
    Element(0, 0, "R1");
    Element(0, 0, "R2");
    Element(0, 0, "A.C");
    Element(0, 0, "A.C_12");
    Element(0, 0, "A.CD");
    Element(0, 0, "ABXC");
    Element(0, 1, "R1");
    // Each line is a reference key, a count and that many prices. R1 states three, but its
    // trailing zeros are dropped, which leaves the single price 12,5 for the element. "A.C"
    // reaches "A.C" and "A.C_12", and "A..C" reaches only "ABXC".
    ASSERT_EQ(
        CTIR3(c(), File("R1\t3\t12,5\t0\t0\r\nR2\t1\t0.004\nA.C\t1\t7\nA..C\t1\t8.5\n").c_str()),
        1);
    EXPECT_EQ(int(ElementAt(0, 0, 0).price), 1250) << "trailing zeros are not used";
    EXPECT_EQ(int(ElementAt(0, 0, 1).price), kNoPrice) << "0.004 rounds to 0, stored as none";
    EXPECT_EQ(int(ElementAt(0, 0, 2).price), 700);
    EXPECT_EQ(int(ElementAt(0, 0, 3).price), 700);
    EXPECT_EQ(int(ElementAt(0, 0, 4).price), 0);
    EXPECT_EQ(int(ElementAt(0, 0, 5).price), 850);
    EXPECT_EQ(int(ElementAt(0, 1, 0).price), 0) << "a block without prices of its own";
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(CTIR3(c(), (folder_ + "missing.txt").c_str()), 0);
    EXPECT_EQ(CTIR1(c(), (folder_ + "missing.txt").c_str()), 0);
}

TEST_F(PriceRows, PricesPerModelPerOptionAndPerChoiceColumn) {
    // The three blocks store prices in different places: this one in a row of each model (list
    // 24), the next in a row of each choice of its finish type (list 21), the last in the elements
    // themselves.
    Block(0, "model", 0x0300);
    const int oak = Choice("OAK", 0x80, 0), ash = Choice("ASH", 0x80, 1);
    const int type = FinishType({int16_t(oak), int16_t(ash)});
    Block(0, "option", BLOCKF_PRICED, type);
    const int col0 = Choice("C0", 0, 0), col1 = Choice("C1", 0, 1);
    Block(0, "columns", BLOCKF_PRICED);
    Element(0, 0, "M1");
    Element(0, 1, "O1");
    ELEMENT e = MakeElement("K1_X", ELEMF_FOR_CHOICE);
    // The element for the second column goes in first, so the test can tell prices matched by
    // column from prices matched by element order.
    e.choice = int16_t(col1);
    ASSERT_EQ(D2050(c(), &e, 0, 2), 1);
    e.choice = int16_t(col0);
    e.SetReference("K1_Y");
    ASSERT_EQ(D2050(c(), &e, 0, 2), 1);
    const int m0 = Model("M0", 0), m1 = Model("M1", 1);
    SetRows(24, m0, 1, 0);
    SetRows(24, m1, 1, 0);
    SetRows(21, oak, 1, 0);
    SetRows(21, ash, 1, 0);
    // The nth price goes to the nth model, option or column: M1 gives 300 to m0 and 400 to m1. K1
    // matches both K1_X and K1_Y, and each takes the price of its own column, 700 for C1 and 600
    // for C0.
    ASSERT_EQ(CTIR3(c(), File("M1\t2\t3\t4\nO1\t2\t5,5\tbad\nK1\t2\t6\t7\n").c_str()), 1);
    EXPECT_EQ(Rows(24, m0), std::vector<int32_t>{300});
    EXPECT_EQ(Rows(24, m1), std::vector<int32_t>{400});
    EXPECT_EQ(Rows(21, oak), std::vector<int32_t>{550});
    EXPECT_EQ(Rows(21, ash), std::vector<int32_t>{0}) << "an unreadable price is skipped";
    EXPECT_EQ(int(ElementAt(0, 2, 0).price), 700);
    EXPECT_EQ(int(ElementAt(0, 2, 1).price), 600);
    EXPECT_EQ(Beeps(), 2) << "one for the bad price, one for several prices without \"..\"";
}

TEST_F(PriceRows, RenamingKeepsTheTailAndFollowsChoiceReferences) {
    // Choice variants give each choice row a code of its own, at offset 4, which the rename has to
    // follow. The option must be on before SetRows makes the rows.
    c()->optionFlags |= CATOPT_CHOICE_VARIANTS;
    const int oak = Choice("OAK", 0x80);
    const int type = FinishType({int16_t(oak)});
    Block(0, "B", BLOCKF_PRICED, type);
    Element(0, 0, "ABC_12");
    Element(0, 0, "ABCD");
    Element(0, 0, "A");
    Element(0, 0, "A_1");
    SetRows(21, oak, 4, 0);
    // A copy of the list header that shares the stored rows, so text written here lands in the
    // catalogue and the renamed codes can be read back through it.
    LIST prices = Prices(21, oak);
    std::strcpy(static_cast<char*>(prices.UseItem(0)) + 4, "abc-oak");
    std::strcpy(static_cast<char*>(prices.UseItem(1)) + 4, "abc-d");
    // The first line checks that blanks around both names are trimmed. The lines with no tab, with
    // empty names or with a 600-character key must be passed over without stopping the import.
    ASSERT_EQ(
        CTIR1(c(),
              File("  ABC \t XYZ\nA\tQ\nnotab\n\t\n" + std::string(600, 'x') + "\tlong\n").c_str()),
        1);
    EXPECT_EQ(Refs(0, 0), (std::vector<std::string>{"XYZ_12", "ABCD", "Q", "A_1"}));
    // Row 0 belongs to the first element, so its code's "abc" follows ABC to XYZ, ignoring case,
    // and the rest of the code stays.
    EXPECT_STREQ(static_cast<char*>(prices.UseItem(0)) + 4, "XYZ-oak");
    EXPECT_STREQ(static_cast<char*>(prices.UseItem(1)) + 4, "abc-d") << "ABCD did not match";
}

TEST_F(PriceRows, LinesOfAnyLengthAndStatedCountsBeyondTheLine) {
    Block(0, "own", BLOCKF_PRICED);
    Element(0, 0, "R1");
    Element(0, 0, "R2");
    std::string longLine = "R2\t1\t9" + std::string(5000, ' ') + "\n";
    // The stated count is only an upper limit: R1 claims 2147483647 prices but has one, and that
    // one is used. Sizing or looping by the count alone would fail here.
    ASSERT_EQ(CTIR3(c(), File("R1\t2147483647\t3\n" + longLine).c_str()), 1);
    EXPECT_EQ(int(ElementAt(0, 0, 0).price), 300);
    EXPECT_EQ(int(ElementAt(0, 0, 1).price), 900);
    // A negative count, an empty one and none at all each give no price, so the 300 from the first
    // import must remain.
    ASSERT_EQ(CTIR3(c(), File("R1\t-5\t4\nR1\t\nR1\n\n\t\t\t").c_str()), 1);
    EXPECT_EQ(int(ElementAt(0, 0, 0).price), 300) << "nothing used, nothing changed";
}

// Seeded byte flips, cut and lengthened files: the readers never crash and never touch
// anything but element prices and references.
TEST_F(PriceRows, DamagedFilesAreReadWithoutHarm) {
    c()->optionFlags |= CATOPT_CHOICE_VARIANTS;
    const int oak = Choice("OAK", 0x80);
    const int type = FinishType({int16_t(oak)});
    Block(0, "own", BLOCKF_PRICED);
    Block(0, "option", BLOCKF_PRICED, type);
    Block(0, "model", 0x0300);
    for (const char* r : {"R1", "R2_1", "ABC"})
        Element(0, 0, r);
    Element(0, 1, "O1");
    Element(0, 2, "M1");
    SetRows(21, oak, 1, 0);
    const int m = Model("M", 0);
    SetRows(24, m, 1, 0);
    const std::string good = "R1\t3\t12,5\t0\t0\nR2\t2\t1\t2\nO1\t1\t4,25\nM1\t1\t8\n"
                             "A..\t1\t3\nABC\tXYZ\n";
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(23);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        switch (round % 3) {
        case 0:
            for (int k = 0; k < 4; ++k)
                bytes[random() % bytes.size()] = char(random() % 256);
            break;
        case 1:
            // The new length can be 0, so an empty file is among the cases and must still answer
            // 1.
            bytes.resize(random() % bytes.size());
            break;
        default:
            bytes.insert(random() % bytes.size(), std::string(random() % 3000, char(random())));
        }
        const std::string path = File(bytes);
        // Both readers take each damaged file, and the catalogue is not rebuilt between rounds, so
        // harm done in one round is still there for later checks.
        EXPECT_EQ(CTIR3(c(), path.c_str()), 1);
        EXPECT_EQ(CTIR1(c(), path.c_str()), 1);
        // Three elements in the first block and one in each of the others: an import may change
        // them but must not add or remove any.
        ASSERT_EQ(c()->UseList(kCatListElements)->count, 5);
        ASSERT_EQ(Rows(21, oak).size(), 1u);
        ASSERT_EQ(Rows(24, m).size(), 1u);
        ASSERT_EQ(c()->IsCoherent(), 1);
    }
}

TEST_F(PriceRows, CopyingABlocksElementsIntoAnotherCatalogue) {
    // Source: a model-priced block whose second element links to the "KIT" block.
    Block(0, "src", 0x0300);
    Block(0, "kit");
    Element(0, 1, "KIT1");
    Element(0, 0, "S1");
    ELEMENT link = MakeElement("S2", ELEMF_LINK | ELEMF_LINK_RESTORED);
    link.linkCategory = 0;
    link.linkRank = 1;
    ASSERT_EQ(D2050(c(), &link, 0, 0), 1);
    const int m = Model("M", 4);
    // One row for each element of the block, with values 100 and 101, so a swapped or shifted row
    // would show in the copy.
    SetRows(24, m, 2, 100);

    CatalogPtr other = NewCatalogue();
    CATALOG* d = other.get();
    // The swap exchanges the owners, not the catalogues, so d keeps pointing at the destination
    // whichever pointer holds it. Each swap has to be undone before c() means the source again.
    std::swap(cat_, other); // build the destination with the same helpers
    Category("dest");
    Block(0, "pad");
    Block(0, "target", 0x0300);
    // KIT1 sits in block 0 here but in block 1 of the source, so a link copied without being
    // looked up again would keep rank 1 and be caught.
    Element(0, 0, "KIT1");
    const int dm = Model("M", 4);
    // Same code as the source model but number 5 instead of 4, to show that both have to agree.
    const int stranger = Model("M", 5);
    // Rows for the two elements to come (the insertions may add their own in front).
    SetRows(24, dm, 2, 0);
    SetRows(24, stranger, 2, 0);
    std::swap(cat_, other);
    ASSERT_EQ(CATALOG::CopyBlockElements(0, c(), 0, 0, d, 0, 1), 1);
    ELEMENT copied;
    ASSERT_EQ(D2053(d, &copied, 0, 1, 1), 1);
    EXPECT_EQ(std::string(copied.reference), "S2");
    EXPECT_EQ(int(copied.linkCategory), 0);
    EXPECT_EQ(int(copied.linkRank), 0) << "relinked to the block holding KIT1 in the destination";
    EXPECT_TRUE(int(copied.flags) & ELEMF_LINK_RESTORED);
    // The destination model of the same code and number takes the rows (when it has rows).
    std::swap(cat_, other);
    const std::vector<int32_t> rows = Rows(24, dm);
    const std::vector<int32_t> strangerRows = Rows(24, stranger);
    std::swap(cat_, other);
    // Stops before the iterators below could run past the end. Only the first two rows are
    // compared, as the insertions may have added more.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + 2),
              (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(std::vector<int32_t>(strangerRows.begin(), strangerRows.begin() + 2),
              (std::vector<int32_t>{kNoPrice, kNoPrice}))
        << "another model number gives no price";
    // A source block and then a destination category that do not exist: both copies are refused.
    EXPECT_EQ(CATALOG::CopyBlockElements(0, c(), 0, 5, d, 0, 1), 0);
    EXPECT_EQ(CATALOG::CopyBlockElements(0, c(), 0, 0, d, 3, 0), 0);
}

TEST_F(PriceRows, CopyingElementPricesMatchesModelsAndChoices) {
    Block(0, "a", 0x0300);
    Element(0, 0, "A1");
    const int m = Model("M", 0);
    SetRows(24, m, 1, 500);
    CatalogPtr other = NewCatalogue();
    std::swap(cat_, other);
    Category("dest");
    Block(0, "b", 0x0300);
    Element(0, 0, "B1");
    const int same = Model("m", 0), number = Model("M", 1);
    // The starting values 1 and 2 differ from both possible results, so the checks below prove
    // that the matched row was overwritten with 500 and the unmatched one was reset, not left
    // alone.
    SetRows(24, same, 1, 1);
    SetRows(24, number, 1, 2);
    CATALOG* d = c();
    std::swap(cat_, other);
    ASSERT_EQ(CATALOG::CopyElementPrices(0, c(), 0, 0, 0, d, 0, 0, 0), 1);
    std::swap(cat_, other);
    EXPECT_EQ(Rows(24, same), std::vector<int32_t>{500}) << "code ignoring case, same number";
    EXPECT_EQ(Rows(24, number), std::vector<int32_t>{kNoPrice});
    std::swap(cat_, other);
    EXPECT_EQ(CATALOG::CopyElementPrices(0, c(), 0, 3, 0, d, 0, 0, 0), 0);

    // By option: choices of the same code and flags.
    Category("options");
    const int oak = Choice("OAK", 0x80), ash = Choice("ASH", 0x80);
    Block(1, "o", BLOCKF_PRICED, FinishType({int16_t(oak), int16_t(ash)}));
    Element(1, 0, "O1");
    SetRows(21, oak, 1, 40);
    SetRows(21, ash, 1, 50);
    // The element is copied onto itself. Each choice must find its own row by code, since the
    // flags are equal, and 40 and 50 must survive, which they would not if the rows were cleared
    // before being read.
    ASSERT_EQ(CATALOG::CopyElementPrices(0, c(), 1, 0, 0, c(), 1, 0, 0), 1);
    EXPECT_EQ(Rows(21, oak), std::vector<int32_t>{40});
    EXPECT_EQ(Rows(21, ash), std::vector<int32_t>{50});
}

TEST_F(PriceRows, RelinkingWithoutAMatchClearsTheLink) {
    Block(0, "kit");
    Element(0, 0, "KIT1");
    ELEMENT e = MakeElement("S", ELEMF_LINK_RESTORED);
    e.linkCategory = 0;
    e.linkRank = 0;
    CatalogPtr empty = NewCatalogue();
    // Finding no counterpart is not a failure: the answer is still 1, but both link fields become
    // -1 and the flag goes, so the element cannot point at an unrelated block of the new
    // catalogue.
    ASSERT_EQ(CATALOG::RelinkElement(0, c(), &e, empty.get()), 1);
    EXPECT_EQ(int(e.linkCategory), -1);
    EXPECT_EQ(int(e.linkRank), -1);
    EXPECT_EQ(int(e.flags) & ELEMF_LINK_RESTORED, 0);
    ELEMENT plain = MakeElement("P");
    EXPECT_EQ(CATALOG::RelinkElement(0, c(), &plain, empty.get()), 1);
    // The first call cleared the link, so it is set again, now to rank 4, which the source does
    // not have. With no block to look up the answer is 0.
    e.flags = ELEMF_LINK_RESTORED;
    e.linkCategory = 0;
    e.linkRank = 4;
    EXPECT_EQ(CATALOG::RelinkElement(0, c(), &e, empty.get()), 0) << "the named block is missing";
}

} // namespace
