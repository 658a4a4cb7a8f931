// Estimate lines and descriptions: the cells of an object's estimate line, the expansion of
// catalogue description templates (sizes, units, factors, operations, finishes, handing),
// damaged templates, descriptions read from the demo catalogue and heading texts.
#include "engine/model/estimate/estimate_lines.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/estimate_services_double.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The decimal separator "." for the life of the object; the former one comes back.
class DotSeparator {
  public:
    // The initialiser reads the current separator before the body replaces it. Swapping the two
    // steps would save "." and lose the user's own separator.
    DotSeparator() : former_(SYSTEM_UseDecSep()[0]) { SYSTEM_SetDecSep('.'); }
    ~DotSeparator() { SYSTEM_SetDecSep(former_); }

  private:
    char former_;
};

// A priced article that is not read from its catalogue (its texts stand in the record).
OBJECT Article(double gross = 10.0) {
    // The helper's article is reshaped here: the state is cleared, so flags such as kObjCatalogued
    // and kObjNumbered are off until a test sets them, and the texts come from the record itself.
    OBJECT o = PricedTestArticle(gross);
    o.state = 0;
    // Seven bytes copy "MB1P060" without its NUL, so the text relies on the bytes after it in the
    // field being zero already.
    std::memcpy(o.shownRef, "MB1P060", 7);
    std::memcpy(o.name, "Meuble bas", 10);
    for (int k = 0; k < 16; ++k)
        o.modelChoices[k] = o.blockChoices[k] = -1;
    // The axes are width, depth and height in that order: "%L x %P x %H" on this size reads "600 x
    // 580 x 720".
    o.size = POINT3D{600, 580, 720, 0};
    return o;
}

// Returns the rank that the estimate functions take. Tests keep the rank and fetch the object
// again through UseObject.
int AddObject(SCENE* s, OBJECT o) {
    return AppendTestRecord(s, o, 1000);
}

std::string Text(const LIST& l) {
    const char* b = static_cast<const char*>(l.UseItems());
    // A list with no bytes gives an empty text. Leaving early also keeps s.back() below from being
    // called on an empty string, which is undefined.
    if (!b || l.count <= 0) return std::string();
    // The count is used as a number of bytes, so the list must have been created with an item size
    // of 1, as all the tests here do.
    std::string s(b, size_t(l.count));
    EXPECT_EQ(s.back(), '\0') << "texts end with their NUL";
    return std::string(s.c_str());
}

// Every cell of a line ends inside its own bytes.
void ExpectTerminated(const ESTIMLINE& line) {
    // memchr gives null when the cell holds no zero byte, so a text that runs on into the next
    // cell fails here even if it would print correctly.
    EXPECT_TRUE(std::memchr(line.number, 0, sizeof line.number));
    EXPECT_TRUE(std::memchr(line.reference, 0, sizeof line.reference));
    EXPECT_TRUE(std::memchr(line.handing, 0, sizeof line.handing));
    EXPECT_TRUE(std::memchr(line.label, 0, sizeof line.label));
    for (const auto& cell : line.cells)
        EXPECT_TRUE(std::memchr(cell, 0, sizeof cell));
}

// The dot separator is a member, so it is in place before SetUp runs and the former one returns
// only after TearDown, when the fixture object is destroyed.
class EstimateLines : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The coefficient includes the base amount: a price of 10.00 becomes 11.96 with VAT.
        SetTestPricing(s, 1.196);
    }
    // Expands one template for a fresh copy of the object. Each call appends another object to the
    // scene, so a caller can change its own record between calls without touching the ones already
    // added.
    std::string Expand(OBJECT o, const char* pattern) {
        const int rank = AddObject(s, o);
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        // The expansion takes a writable buffer, so the literal is copied first.
        // std::string::data() also gives the closing NUL.
        std::string copy = pattern;
        // The result is 1 for damaged and unknown markers as well. What went wrong shows only in
        // the text.
        EXPECT_EQ(orvex::ExpandDescriptionTemplate(s, s->UseObject(rank), copy.data(), &text), 1);
        std::string out = Text(text);
        text.Destroy();
        return out;
    }
    EstimateServicesDouble services;
    DotSeparator dot;
};

// ---------------------------------------------------------------------------------------
// Object lines

TEST_F(EstimateLines, MergedObjectsMultiplyTheTotalAndShowTheirQuantity) {
    const int rank = AddObject(s, Article(10.0));
    ESTIMLINE line;
    // Quantities are in hundredths, so 300 means three objects. The cells are quantity (0), unit
    // price (1), discount (2) and total (3): 3 x 10.00 gives 30.00.
    EXPECT_EQ(orvex::GetObjectEstimLine(s, rank, 300, &line, 2, 1), 1); // its points value is kept
    EXPECT_STREQ(line.cells[4], "10.00");
    EXPECT_STREQ(line.cells[0], "3");
    EXPECT_STREQ(line.cells[1], "10.00");
    EXPECT_STREQ(line.cells[3], "30.00");
    EXPECT_STREQ(line.cells[2], ""); // no discount percentage

    orvex::GetObjectEstimLine(s, rank, 250, &line, 2, 1);
    // A quantity that is not whole shows two decimals, while 300 above shows a bare "3". The total
    // uses the whole part only: 250 / 100 gives 2, and 2 x 10.00 is 20.00.
    EXPECT_STREQ(line.cells[0], "2.50");
    EXPECT_STREQ(line.cells[3], "20.00"); // two whole objects in 2.5

    // Without the flag the object's own quantity counts.
    orvex::GetObjectEstimLine(s, rank, 300, &line, 2, 0);
    EXPECT_STREQ(line.cells[0], "1");
    EXPECT_STREQ(line.cells[3], "10.00");
    ExpectTerminated(line);
}

TEST_F(EstimateLines, QuantityFollowsTheSystemSeparator) {
    const int rank = AddObject(s, Article());
    ESTIMLINE line;
    // This replaces the fixture's dot only around the call, since the line's texts are made inside
    // it. The dot is back before the comparison.
    SYSTEM_SetDecSep(',');
    orvex::GetObjectEstimLine(s, rank, 250, &line, 2, 1);
    SYSTEM_SetDecSep('.');
    EXPECT_STREQ(line.cells[0], "2,50");
}

TEST_F(EstimateLines, AmountsWithVATWhenTheSceneRoundsWithVAT) {
    const int rank = AddObject(s, Article(10.0));
    s->options1 |= kSceneRoundWithVAT;
    ESTIMLINE line;
    orvex::GetObjectEstimLine(s, rank, 200, &line, 2, 1);
    // 10.00 x 1.196 is 11.96 for one object, and the total for two is 23.92.
    EXPECT_STREQ(line.cells[1], "11.96");
    EXPECT_STREQ(line.cells[3], "23.92");
    // The call below has the same arguments as the one above, so the shorter text comes from the
    // scene's setting alone: 11.96 rounds to 12 and loses its decimals.
    s->priceDecimals = 0;
    orvex::GetObjectEstimLine(s, rank, 200, &line, 2, 1);
    EXPECT_STREQ(line.cells[1], "12");
}

TEST_F(EstimateLines, DiscountPercentageShowsAndTheUnitPriceStaysGross) {
    OBJECT o = Article(10.0);
    // Adjustments are signed percentages, so a discount is negative in the record. The cell shows
    // it without its sign, and the total is 10.00 less 10 %, or 9.00.
    o.adjust[2] = -10; // a 10 % discount
    const int rank = AddObject(s, o);
    ESTIMLINE line;
    orvex::GetObjectEstimLine(s, rank, 100, &line, 2, 1);
    EXPECT_STREQ(line.cells[2], "10.00");
    EXPECT_STREQ(line.cells[1], "10.00"); // before the discount
    EXPECT_STREQ(line.cells[3], "9.00");  // after it
}

TEST_F(EstimateLines, NumberReferenceLabelAndHanding) {
    // The rows cover the choices one by one: the user's reference replaces the shown one,
    // component flag 0x8 empties the reference even when the user gave one, and an object marked
    // both left and right counts as left ("G").
    struct Case {
        uint32_t state;
        uint16_t eltFlags, compFlags;
        const char* userRef;
        const char *number, *reference, *handing;
    } cases[] = {
        {kObjNumbered, kObjEltLeft, 0, "", "7", "MB1P060", "G"},
        {kObjNumbered, kObjEltRight, 0, "MA-REF", "7", "MA-REF", "D"},
        {0, kObjEltLeft | kObjEltRight, 0x8, "MA-REF", "", "", "G"},
        {0, 0, 0, "", "", "MB1P060", ""},
    };
    for (const Case& c : cases) {
        OBJECT o = Article();
        o.state |= c.state;
        // The number is 7 in every row, so an empty number cell can only come from the missing
        // kObjNumbered flag.
        o.number = 7;
        o.eltFlags = c.eltFlags;
        o.compFlags = c.compFlags;
        std::strcpy(o.userRef, c.userRef);
        const int rank = AddObject(s, o);
        ESTIMLINE line;
        orvex::GetObjectEstimLine(s, rank, 100, &line, 2, 1);
        EXPECT_STREQ(line.number, c.number);
        EXPECT_STREQ(line.reference, c.reference);
        EXPECT_STREQ(line.handing, c.handing);
        EXPECT_STREQ(line.label, "Meuble bas");
    }
}

TEST_F(EstimateLines, LongTextsAreCutToTheirCells) {
    OBJECT o = Article(123456789012.0);
    std::memset(o.name, 'N', sizeof o.name - 1);
    // With no NUL in the field, the reader must stop at the field's size, or it would run on into
    // the members after it.
    std::memset(o.userRef, 'R', sizeof o.userRef); // no NUL in the field
    o.state |= kObjNumbered;
    o.number = 2000000000;
    const int rank = AddObject(s, o);
    ESTIMLINE line;
    // A non-zero fill makes the check meaningful: a NUL found afterwards was written by the call
    // and was not there beforehand.
    std::memset(&line, 0x5A, sizeof line);
    // 99999999 hundredths are 999999 whole objects. At 123456789012 each the total has 18 digits
    // before the decimals, far more than the 14 characters its cell keeps.
    orvex::GetObjectEstimLine(s, rank, 99999999, &line, 2, 1);
    ExpectTerminated(line);
    EXPECT_EQ(std::strlen(line.number), 7u);
    EXPECT_EQ(std::strlen(line.reference), 31u);
    EXPECT_EQ(std::strlen(line.label), 31u);
    EXPECT_EQ(std::strlen(line.cells[3]), 14u);
}

TEST_F(EstimateLines, UnknownObjectGivesAnEmptyLine) {
    ESTIMLINE line;
    std::memset(&line, 0x5A, sizeof line);
    // This test adds no object, so rank 3 does not exist. The call returns 0 but still clears the
    // whole record, so a caller never shows what an earlier line left there.
    EXPECT_EQ(orvex::GetObjectEstimLine(s, 3, 100, &line, 2, 1), 0);
    const ESTIMLINE zero{};
    EXPECT_EQ(std::memcmp(&line, &zero, sizeof line), 0);
}

TEST_F(EstimateLines, SceneLineLabelNamesTotalAndCurrency) {
    std::strcpy(s->currency, "EUR");
    ESTIMLINE line;
    // Heading -1 stands for the whole scene. The brackets hold the currency for a sales line and
    // stay empty for a margin line.
    orvex::GetHeadingEstimLine(s, -1, &line, kEstimLineSales);
    EXPECT_STREQ(line.label, "Total (EUR)");
    orvex::GetHeadingEstimLine(s, -1, &line, kEstimLineMargin);
    EXPECT_STREQ(line.label, "Total ()");
    // With grouped headings the label is the group's text, not the name of a heading: this test
    // adds no heading, and index 0 still gives it.
    s->options1 |= kSceneGroupHeadings;
    orvex::GetHeadingEstimLine(s, 0, &line, kEstimLineSales);
    EXPECT_STREQ(line.label, "Meubles regroupés");
}

TEST_F(EstimateLines, EstimReferenceAndTwoPriceDescription) {
    OBJECT o = Article();
    // The two-price state puts "@ " before the name in the description. The reference is not
    // marked.
    o.state |= kObjTwoPrices;
    const int rank = AddObject(s, o);
    char ref[32];
    orvex::GetObjectEstimRef(s, rank, ref);
    EXPECT_STREQ(ref, "MB1P060");
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    EXPECT_EQ(orvex::GetObjectEstimDescription(s, rank, &text), 1);
    EXPECT_EQ(Text(text), "@ Meuble bas");
    text.Destroy();
}

TEST_F(EstimateLines, EstimDescriptionPartsFollowTheSceneOption) {
    const int rank = AddObject(s, Article());
    // Both comments are set from the start, so the two readings differ only through the scene
    // option: the customer comment shows in both, the user's description in the second alone.
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentCustomer, "Livrer mardi"));
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentDescription, "Mon meuble"));
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    // The name and the customer comment.
    orvex::GetObjectEstimDescription(s, rank, &text);
    EXPECT_EQ(Text(text), "Meuble bas\r\nLivrer mardi");
    // With the description option: the user's description in place of the name.
    s->options1 |= 0x00020000u;
    text.Clear();
    orvex::GetObjectEstimDescription(s, rank, &text);
    EXPECT_EQ(Text(text), "Mon meuble\r\nLivrer mardi");
    text.Destroy();
}

// ---------------------------------------------------------------------------------------
// Template expansion

TEST_F(EstimateLines, SizeMarkersWithFactorsOperationsAndUnits) {
    // A factor (a/b+c) gives size x a / b + c, rounded to a whole number: 605 / 10 is 60.5 and
    // becomes 61, and with -1 it is 59.5 and becomes 60. Joined letters multiply the sizes in
    // metres: @LP on 600 by 500 is 0.6 x 0.5 = 0.3.
    struct Case {
        // A marker ends where its syntax stops fitting, and the rest is plain text. In "@L-5 mm"
        // the operand is 5 and " mm" is copied, whereas the sign in "@L+" has no operand and is
        // copied too.
        const char* pattern;
        int32_t width, depth, height;
        // Read by @W, which shows a thousandth of it: 1500 gives 1.5, so *2 gives 3 and +0.25
        // gives 1.75.
        double value;
        // Results keep at most two decimals here and drop trailing zeros: 1000 / 3 gives "333.33",
        // and 1.5 x 2 gives "3", not "3.00".
        const char* expected;
    } cases[] = {
        {"@Lu", 600, 580, 720, 0, "600"},
        {"@L(1/10+0)", 605, 580, 720, 0, "61"},
        {"@L(1/10-1)", 605, 580, 720, 0, "60"},
        {"@L(1/0+5)", 605, 580, 720, 0, "605"}, // a zero divisor leaves the plain value
        {"@W*2", 600, 580, 720, 1500, "3"},
        {"@W/0", 600, 580, 720, 1500, "1.5"}, // division by 0 skipped
        {"@W+0.25", 600, 580, 720, 1500, "1.75"},
        {"@L-5 mm", 600, 580, 720, 0, "595 mm"},
        {"@L+", 600, 580, 720, 0, "600+"},
        {"%L x %P x %H", 600, 580, 720, 0, "600 x 580 x 720"},
        {"@LP m2", 600, 500, 720, 0, "0.3 m2"},
        {"@LH", 1000, 500, 2000, 0, "2"},
        {"@PH", 1000, 500, 2000, 0, "1"},
        {"@LPH", 1000, 1000, 1000, 0, "1"},
        {"@L/3", 1000, 0, 0, 0, "333.33"},
        {"@P@H", 10, 20, 30, 0, "2030"},
        {"@W*1e999 rest", 600, 580, 720, 1500, "1e999 rest"}, // an infinite operand ends it
    };
    for (const Case& c : cases) {
        OBJECT o = Article();
        o.size = POINT3D{c.width, c.depth, c.height, 0};
        o.value = c.value;
        EXPECT_EQ(Expand(o, c.pattern), c.expected) << c.pattern;
    }
}

TEST_F(EstimateLines, UnitTextNamesTheLengthUnit) {
    OBJECT o = Article();
    const MEASUREUNIT* mm = MEASUREUNIT_UseFromRank(o.unit);
    ASSERT_NE(mm, nullptr);
    // The capital U adds the unit's name after the value. The small u gives the bare number and
    // can still be followed by a factor: 600 x 1 / 2 is 300.
    EXPECT_EQ(Expand(o, "@LU"), std::string("600 ") + mm->names[0]);
    EXPECT_EQ(Expand(o, "@Lu(1/2+0)"), "300");
}

TEST_F(EstimateLines, SurfaceMarkerTakesThePackQuantity) {
    OBJECT o = Article();
    // The value is a million square millimetres, which is 1 square metre, and the quantity is 250
    // hundredths. The two sources give different texts, so "2.5" can only come from the quantity.
    o.priceUnitKind = 38;
    o.quantity = 250;
    o.value = 1e6;
    EXPECT_EQ(Expand(o, "@S"), "2.5");
    o.priceUnitKind = 0;
    o.packSize = 1; // not a pack: the measured area, in square metres
    EXPECT_EQ(Expand(o, "@S"), "1");
    // A pack takes the quantity again. The pack size itself is not multiplied in: the text is 2.5
    // and not 15.
    o.packSize = 6;
    EXPECT_EQ(Expand(o, "@S"), "2.5");
}

TEST_F(EstimateLines, PathPieceWidthIsItsMeasuredLength) {
    OBJECT o = Article();
    // Both the kind and the price unit are needed for the measured value to replace the width.
    // With the unit back at 0 below, the same object shows its size of 600 again.
    o.kind = 6;
    o.priceUnitKind = 1;
    o.value = 2400;
    EXPECT_EQ(Expand(o, "@L"), "2400");
    o.priceUnitKind = 0;
    EXPECT_EQ(Expand(o, "@L"), "600");
}

TEST_F(EstimateLines, HandingChoosesTheFinishText) {
    // The first bracket is for left and the second for right. With neither flag the marker gives
    // nothing and the full stop stays; with both, left is looked at first.
    struct Case {
        uint16_t flags;
        const char* expected;
    } cases[] = {{kObjEltLeft, "porte gauche."},
                 {kObjEltRight, "porte droite."},
                 {0, "porte ."},
                 {kObjEltLeft | kObjEltRight, "porte gauche."}};
    for (const Case& c : cases) {
        OBJECT o = Article();
        o.eltFlags = c.flags;
        EXPECT_EQ(Expand(o, "porte @F(gauche)(droite)."), c.expected);
    }
}

TEST_F(EstimateLines, UnknownMarkerTakesItsLineAway) {
    OBJECT o = Article();
    // The removal runs from the unknown marker to the end of its line, line break included, so no
    // blank line is left. Text before the marker stays, as "Fin " shows below.
    EXPECT_EQ(Expand(o, "Meuble\r\n@XYZ\r\nLargeur @L"), "Meuble\r\nLargeur 600");
    EXPECT_EQ(Expand(o, "@XYZ seul"), "");
    EXPECT_EQ(Expand(o, "Fin @Q"), "Fin ");
    // Choice markers give nothing without a catalogue or for a bad slot.
    EXPECT_EQ(Expand(o, "[@BCN1][@MCCZ][@MN]"), "[][][]");
}

TEST_F(EstimateLines, DamagedTemplatesStayBounded) {
    // Most of these stop in the middle of a marker, where a reader that skips ahead could pass the
    // closing NUL. The last two hold numbers too large for a double: 1e308 / 1e-308 overflows when
    // divided and 1e400 when read.
    const char* damaged[] = {"@",
                             "@B",
                             "@BCN",
                             "@L(",
                             "@L(1/",
                             "@L(1/2",
                             "@L(1/2+",
                             "@L(1/2+3",
                             "@F(",
                             "@F(a)(",
                             "@F(a",
                             "@W*",
                             "@W*e5",
                             "@W*-",
                             "%",
                             "%L%",
                             "@L(a/b+c)",
                             "@L(1/2*3)",
                             "@Lu(1e308/1e-308+0)",
                             "@L(1/1+1e400)"};
    OBJECT o = Article();
    for (const char* d : damaged) {
        const std::string out = Expand(o, d);
        EXPECT_LT(out.size(), 64u) << d;
    }
    // The fixed seed gives the same templates on every run, so a failure can be repeated.
    std::mt19937 random(40);
    // Only characters that mean something to the markers, plus a few plain ones, so that random
    // strings often reach deep into the expansion instead of being copied as text.
    const char alphabet[] = "@%LPHWSFBCNMUu()/+-*.0123456789e\r\n x";
    for (int n = 0; n < 300; ++n) {
        // Lengths run from 0 to 39, so the empty template is among them.
        std::string t(size_t(random() % 40), ' ');
        // The index stops one short of the array's size, which leaves out the closing NUL. A NUL
        // inside the template would cut it short.
        for (char& ch : t)
            ch = alphabet[random() % (sizeof alphabet - 1)];
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const int rank = AddObject(s, o);
        EXPECT_EQ(orvex::ExpandDescriptionTemplate(s, s->UseObject(rank), t.data(), &text), 1) << t;
        text.Destroy();
    }
}

// ---------------------------------------------------------------------------------------
// Descriptions from the demo catalogue

class EstimateCatalogTexts : public DemoSpool {
  protected:
    // The catalogue is loaded first because AddBaseUnit initialises objects from it and writes
    // into it.
    void SetUp() override {
        DemoSpool::SetUp();
        demo_ = LoadWhole("DEMO");
        ASSERT_NE(demo_, nullptr);
        s = NewTestScene();
    }
    // The scene goes before the spool, the reverse of SetUp, since its objects refer to the
    // catalogue.
    void TearDown() override {
        FreeTestScene(s);
        DemoSpool::TearDown();
    }
    // A base unit of the demo catalogue whose block description is the given text.
    int AddBaseUnit(const char* description) {
        // The text is stored in the catalogue's block, not in the object. Each call uses the same
        // catalogue position, so a second call also changes the description of the units added
        // before it.
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", 0, 0, 2, 3, 0), 1);
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        text.AddString(description);
        // The object must be initialised first: its block number tells which catalogue entry
        // receives the text.
        EXPECT_EQ(demo_->SetItemText(&text, kCatListBlocks, o.block, kCellDescription), 1);
        text.Destroy();
        return AddObject(s, o);
    }
    // Reads the description afresh at each call, so a size changed through UseObject shows in the
    // next reading.
    std::string Description(int rank) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        EXPECT_EQ(orvex::GetObjectDescription(s, s->UseObject(rank), &text), 1);
        std::string out = Text(text);
        text.Destroy();
        return out;
    }
    CATALOG* demo_ = nullptr;
    SCENE* s = nullptr;
    DotSeparator dot;
};

TEST_F(EstimateCatalogTexts, UnitTextIsInTheCataloguesUnit) {
    // The demo catalogue writes in centimetres: a 400 mm wide unit is 40 cm.
    int rank = AddBaseUnit("Largeur @Lu, soit @LU");
    EXPECT_EQ(Description(rank), "Largeur 40, soit 40 cm");
    // In a millimetre catalogue (a millimetre unit with tenths as steps) a width of 600.
    demo_->property16 = 8;
    rank = AddBaseUnit("@Lu|@LU|@L(1/10+0)");
    // Replaces the 400 that the catalogue gave, so the same unit can be read at a width of 600 and
    // then 605.
    s->UseObject(rank)->size.x = 600;
    EXPECT_EQ(Description(rank), "600|600 mm|60");
    // The exact width shows in the first two parts, and only the factor rounds: 605 / 10 is 60.5,
    // written 61.
    s->UseObject(rank)->size.x = 605;
    EXPECT_EQ(Description(rank), "605|605 mm|61");
    // The setting lives in the loaded catalogue and not in the scene, so it is not left at 8.
    demo_->property16 = 255;
}

TEST_F(EstimateCatalogTexts, SectionsByKeyAndOccurrence) {
    const int rank = AddBaseUnit("@A(premier @L)@B(autre)@A(second @H)");
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    OBJECT* o = s->UseObject(rank);
    // Occurrences count from 0 within one key, so A number 1 is the second A although a B stands
    // between them. The plain @L inside is 400, without the change to centimetres that @Lu makes.
    orvex::GetObjectDescriptionSection(s, o, "A", 0, &text);
    EXPECT_EQ(Text(text), "premier 400");
    orvex::GetObjectDescriptionSection(s, o, "A", 1, &text);
    EXPECT_EQ(Text(text), "second 720");
    orvex::GetObjectDescriptionSection(s, o, "B", 0, &text);
    EXPECT_EQ(Text(text), "autre");
    // A missing occurrence empties the text: "autre" from the call before does not stay, though
    // nothing clears the list in between.
    orvex::GetObjectDescriptionSection(s, o, "A", 2, &text);
    EXPECT_EQ(Text(text), "");
    orvex::GetObjectDescriptionSection(s, o, "", 0, &text);
    EXPECT_EQ(Text(text), "");
    text.Destroy();
}

TEST_F(EstimateCatalogTexts, DescriptionOrNameFallsBackToTheName) {
    const int rank = AddBaseUnit("");
    OBJECT* o = s->UseObject(rank);
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    orvex::GetObjectDescriptionOrName(s, o, &text);
    char name[41];
    o->GetName(name, sizeof name);
    // Makes the next check worth something: with an empty name, an empty description would pass as
    // the fallback.
    EXPECT_FALSE(std::string(name).empty());
    EXPECT_EQ(Text(text), name);
    // An object outside any catalogue has no description.
    o->state &= ~kObjCatalogued;
    // The list still holds the name from the call above, so the empty result shows that it is
    // reset even when there is nothing to write.
    orvex::GetObjectDescription(s, o, &text);
    EXPECT_EQ(Text(text), "");
    text.Destroy();
}

} // namespace
