// The keyword readers of the System, Supplier, Scene, Heading and Object classes, called by id
// on a scene made from the demo catalogue: values, defaults of their arguments, the answer
// codes that keep an expression as written, and the values that exist only in some scenes.
#include "tests/engine/api/keyword_scene_fixture.h"

#include "engine/api/keyword_reader_supplier.h"
#include "engine/base/date.h"
#include "engine/base/list.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"
#include "engine/model/estimate/estimate_totals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using kwtest::KeywordScene;
// Compared with the text of an answer whose code is 0, so a known keyword that has nothing to tell
// stays distinct from one whose value is an empty string.
constexpr const char* kNone = "<none>"; // answered without a value

// strtod gives 0 for text that does not begin with a number, so an empty answer or kNone reads as
// 0 here. A test that must tell these apart has to compare the text itself.
double Num(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// ---------------------------------------------------------------------------------------
// System

class SystemKeywords : public KeywordScene {};

TEST_F(SystemKeywords, DateIsDayFirstWhateverTheUsersDateOrder) {
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    // The clock takes milliseconds. The cast widens the seconds before the multiplication, whose
    // result does not fit in 32 bits. Noon UTC is 13:00 in Paris, so the day is the same in both
    // zones.
    platform::SetFakeClock(int64_t(1772884800) * 1000); // 7 March 2026, 12:00 UTC
    WriteProfileStringA("intl", "sShortDate", "yyyy-MM-dd");
    // The reset follows the write so that the order just stored is in force for both reads below.
    // Only then does the contrast mean something: 4001 still answers 07/03/2026, while 4152 turns
    // to year, month, day.
    orvex::ResetDateSettings();
    const auto r = System(4001, "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "07/03/2026");
    // The scene's own dates follow the user's order.
    s->creationTime = int32_t(1772884800);
    EXPECT_EQ(Scene(4152).text, "26/03/07");
}

TEST_F(SystemKeywords, VatRateHasNoValueAndTheCurrencyIsTheTablesFirst) {
    EXPECT_EQ(System(4002).code, 0);
    EXPECT_EQ(System(4002).text, kNone);
    const auto* first = static_cast<const CURRENCY*>(tables.lists[kTmemCurrencies].UseItem(0));
    ASSERT_NE(first, nullptr);
    // The expected symbol is read from the table instead of being spelled out, so the test holds
    // whatever currency comes first. strnlen stops at 7 characters, which keeps the read bounded
    // if the field has no terminator.
    EXPECT_EQ(System(4003).text, std::string(first->symbol, strnlen(first->symbol, 7)));
    s->SetConfig(nullptr, nullptr, &suppliers);
    EXPECT_EQ(System(4003).text, "") << "no tables, no reference currency";
    // 4000 and 4004 sit just outside the ids answered above, 4001 to 4003. 4101 and 4157 are
    // answered by the Supplier and Scene readers, and System must not take them over.
    for (int id : {4000, 4004, 4101, 4157})
        EXPECT_EQ(System(id).code, 1) << id;
}

// ---------------------------------------------------------------------------------------
// Supplier

TEST_F(KeywordScene, SupplierFieldsByIdentifierOrContext) {
    SUPPLIER abc;
    // Zeroing the record first leaves each field that is not filled below as an empty, terminated
    // string or a zero.
    std::memset(&abc, 0, sizeof abc);
    std::strcpy(abc.identifier, "ABC");
    std::strcpy(abc.name, "Abc Cuisines");
    std::strcpy(abc.city, "Lyon");
    std::strcpy(abc.computerFile, "abcorder.dll");
    ASSERT_TRUE(suppliers.suppliers.AddItem(&abc));

    // No argument and no supplier in the context: the expression stays as written.
    EXPECT_EQ(Supplier(4101, "").code, 2);
    EXPECT_EQ(Supplier(4101, "abc").text, "Abc Cuisines"); // case ignored
    EXPECT_EQ(Supplier(4106, " ABC ").text, "Lyon");
    EXPECT_EQ(Supplier(4112, "ABC").text, "abcorder.dll");
    EXPECT_EQ(Supplier(4101, "", "abc").text, "Abc Cuisines") << "the context's supplier";
    EXPECT_EQ(Supplier(4101, "VELTURA", "abc").text, "Cuisines Veltura") << "the argument wins";
    // Every supplier of the identifier adds its value; the first one is what a text shows.
    std::strcpy(abc.name, "Abc bis");
    // The same local record is added again with only its name changed. The first entry must keep
    // "Abc Cuisines", as the check of the answer's text below relies on it.
    ASSERT_TRUE(suppliers.suppliers.AddItem(&abc));
    {
        // The reader is called directly because the count of values matters here, not just the
        // text. The list has to be created before the call and destroyed after it, and the checks
        // between are EXPECT, not ASSERT, so a failure still reaches Destroy.
        VLIST answer;
        answer.Create(80, 1, 80);
        EXPECT_EQ(orvex::GetSupplierKeywordValue(s, 4101, "ABC", &answer, ""), 0);
        // The unary plus hands the macro a plain copy of the count. EXPECT_EQ takes its arguments
        // by reference, which a packed or bit-field member does not allow.
        EXPECT_EQ(+answer.clusters.count, 2);
        EXPECT_EQ(kwtest::ClusterText(answer), "Abc Cuisines");
        answer.Destroy();
    }
    // An unknown supplier is answered without value; an id outside the class is not answered.
    EXPECT_EQ(Supplier(4101, "NOBODY").code, 0);
    EXPECT_EQ(Supplier(4101, "NOBODY").text, kNone);
    EXPECT_EQ(Supplier(4113, "ABC").code, 1);
    // Without a supplier list: known, without value.
    s->SetConfig(nullptr, &tables, nullptr);
    EXPECT_EQ(Supplier(4101, "ABC").code, 0);
    EXPECT_EQ(Supplier(4101, "ABC").text, kNone);
}

// ---------------------------------------------------------------------------------------
// Scene

TEST_F(KeywordScene, SceneIdUnitsTextsAndNotAnswered) {
    EXPECT_EQ(Scene(4184).text, "5F3A2B10_ADMIN");
    EXPECT_EQ(Scene(4151).code, 1);
    EXPECT_EQ(Scene(4150).code, 1);
    EXPECT_EQ(Scene(4200).code, 1);
    EXPECT_EQ(Scene(4156).text, "mm");

    ASSERT_EQ(s->SetText(0, "Cuisine Martin\r\nSecond line\r\nThird line"), 1);
    EXPECT_EQ(Scene(4155).text, "Cuisine Martin\r\nSecond line\r\nThird line");
    // The arguments are first line, last line and separator, with lines counted from 1 and both
    // ends included. With the separator left out, the line breaks of the text are kept.
    EXPECT_EQ(Scene(4155, "2,3").text, "Second line\r\nThird line");
    // Spaces around an argument are dropped, so " / " joins with a bare slash. In the next check
    // the trailing comma makes the separator present but empty, and the lines are joined with
    // nothing between them.
    EXPECT_EQ(Scene(4155, "1,2, / ").text, "Cuisine Martin/Second line");
    EXPECT_EQ(Scene(4155, "1,2,").text, "Cuisine MartinSecond line");
    EXPECT_EQ(Scene(4190).text, "Cuisine Martin\r\nSecond line\r\nThird line");
    EXPECT_EQ(Scene(4191).text, "");
}

TEST_F(KeywordScene, RoomSizeInTheScenesUnit) {
    s->room.x = 4200;
    s->room.y = 3000;
    s->room.z = 2500;
    EXPECT_EQ(Scene(4157).text, "4200");
    s->SetMeasureUnit(1); // centimetres
    const std::string unit = Scene(4156).text;
    ASSERT_EQ(unit, "cm");
    // The room was set to 4200 while the unit was mm, and the same width reads 420 once the unit
    // is cm. The unit's name is asserted first, so a wrong unit is not mistaken for a wrong
    // conversion.
    EXPECT_EQ(Scene(4157).text, "420");
}

TEST_F(KeywordScene, TotalsDiscountsAndVat) {
    // 750 in the furniture heading at 19.6 %, 150 in the worktop heading at 5.5 %.
    EXPECT_EQ(Scene(4170, "2").text, "1055.25");
    EXPECT_EQ(Scene(4172).text, "900.00") << "the scene decimals, exactly";
    EXPECT_EQ(Scene(4174, "2").text, "155.25");
    EXPECT_EQ(Scene(4175).text, "19.6");
    EXPECT_EQ(Scene(4163).text, "0");
    s->discountPercent = 10;
    EXPECT_EQ(Scene(4163, "").text, "10");
    // 10 % off 900 leaves 810. A positive decimals argument is a maximum and drops trailing zeros,
    // hence "810" and not "810.00".
    EXPECT_EQ(Scene(4173, "2").text, "810");
    EXPECT_EQ(Scene(4176).code, 0);
    // The percentage is cleared before the amount is set, so that 4165 is read with one kind of
    // discount in force.
    s->discountPercent = 0;
    s->discountAmount = 40;
    EXPECT_EQ(Scene(4165).text, "40");
    // A negative decimals argument asks for exactly that many decimals: -1 turns 40 into "40.0",
    // where a positive one would leave "40".
    EXPECT_EQ(Scene(4165, "-1").text, "40.0");
}

TEST_F(KeywordScene, SceneFileName) {
    EXPECT_EQ(Scene(4154).text, "");
    ASSERT_EQ(s->SetFileName("C:\\Plans\\Martin\\cuisine.scn"), 1);
    EXPECT_EQ(Scene(4154).text, "cuisine.scn");
}

TEST_F(KeywordScene, VatBreakdownAddsUpToTheScenesVat) {
    struct Case {
        const char* what;
        double percent, amount;
    };
    // Each case sets both discount fields, so nothing carries over from the round before. The
    // uneven figures are there to make the VAT shares fall between cents.
    for (const Case& c : {Case{"no discount", 0, 0}, Case{"a percentage", 7.5, 0},
                          Case{"a fixed amount", 0, 33.33}, Case{"both", 3, 12.5}}) {
        SCOPED_TRACE(c.what);
        s->discountPercent = c.percent;
        s->discountAmount = c.amount;
        EXPECT_EQ(Scene(4186, "1,2").text, "19.6");
        EXPECT_EQ(Scene(4186, "2,1").text, "5.5");
        EXPECT_EQ(Scene(4186, "3,2").text, "") << "a third rate does not exist";
        EXPECT_EQ(Scene(4185, "0,2").text, "");
        const double first = Num(Scene(4185, "1,2").text);
        const double second = Num(Scene(4185, "2,2").text);
        // Both shares are already rounded to two decimals when they are added. The tolerance
        // covers floating-point noise only, so a single cent gained or lost by rounding the shares
        // separately fails the test.
        EXPECT_NEAR(first + second, Num(Scene(4174, "2").text), 1e-9);
    }
    // Without discounts the worktop heading's rate carries its own VAT.
    s->discountPercent = s->discountAmount = 0;
    EXPECT_EQ(Scene(4185, "2,2").text, "8.25");
    EXPECT_EQ(Scene(4185, "1,-2").text, "147.00");
    // Both arguments are required.
    EXPECT_EQ(Scene(4185, "1").code, 2);
    EXPECT_EQ(Scene(4186, "").code, 2);
}

TEST_F(KeywordScene, VatBreakdownSkipsObjectsOutOfTheEstimate) {
    s->UseObject(kwtest::kWorktop)->state |= kObjHidden | kObjDeleted;
    EXPECT_EQ(Scene(4186, "2,2").text, "") << "only one rate is left";
    // Assigning the state, instead of clearing two flags, brings the worktop back into the
    // estimate. The zero quantity set next is then the only reason for the 5.5 % rate to vanish.
    s->UseObject(kwtest::kWorktop)->state = kObjCatalogued;
    s->UseObject(kwtest::kWorktop)->quantity = 0;
    EXPECT_EQ(Scene(4186, "2,2").text, "");
}

TEST_F(KeywordScene, DllCallNeedsItsThreeArgumentsAndAnAllowedLibrary) {
    // Missing arguments are reported with code 2, whatever the library. With all three present the
    // refusal shows differently: code 0 and no value.
    EXPECT_EQ(Scene(4189, "kwtest.dll,Calc").code, 2);
    // Not listed in the engine INI: nothing is called, there is no value.
    const auto r = Scene(4189, "kwtest.dll,Calc,Answer");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, kNone);
}

// ---------------------------------------------------------------------------------------
// Heading

TEST_F(KeywordScene, HeadingTotalsOverARangeOfHeadings) {
    EXPECT_EQ(Heading(4223, "1").code, 2) << "last heading and decimals are required";
    EXPECT_EQ(Heading(4223, "1,").code, 2);
    // An empty last heading means the first one again, so only heading 1 is summed, 750 × 1.196 =
    // 897. Empty decimals take the scene's own, written in full. The commas must still be there,
    // as the two checks above show.
    EXPECT_EQ(Heading(4223, "1,,").text, "897.00");
    EXPECT_EQ(Heading(4223, "2,,").text, "158.25");
    // This id accepts a currency but does not convert: the sum stays 1055.25 with USD given. 4238
    // is the one that converts.
    EXPECT_EQ(Heading(4223, "1,2,2,USD").text, "1055.25");
    // The currency keywords convert the sum.
    const double usd = orvex::ConvertToCurrency(s, 1055.25, "USD");
    // Without a positive amount the comparison below could pass on two zeros, as Num reads a
    // missing value as 0.
    ASSERT_GT(usd, 0);
    // Rounding to two decimals moves the sum by at most 0.005, so 0.006 leaves a little room for
    // floating-point error.
    EXPECT_NEAR(Num(Heading(4238, "1,2,-2,USD").text), usd, 0.006);
    EXPECT_EQ(Heading(4223, "1,9,0").text, "1055") << "held to the scene's headings";
    // The default heading passed by the caller counts from 0, whereas headings written in the
    // arguments count from 1. Here 1 is the second heading, with its 150 before VAT.
    EXPECT_EQ(Heading(4224, ",,", 1).text, "150.00") << "the default heading";
    // Only the last heading is held to the scene's range. A first heading that does not exist, 3
    // or 0 here, gives code 4.
    EXPECT_EQ(Heading(4223, "3,,").code, 4);
    EXPECT_EQ(Heading(4223, "0,,").code, 4);
    EXPECT_EQ(Heading(4223, ",,").code, 4) << "no default heading";
}

TEST_F(KeywordScene, HeadingNamesDiscountsAndRates) {
    EXPECT_EQ(Heading(4211, "1").text, "Meubles");
    // Text that is not a number falls back to the default heading, as does -1 below. "0" is a
    // valid number that names no heading, so it gives code 4 and does not fall back.
    EXPECT_EQ(Heading(4211, "abc", 1).text, "Plans de travail");
    EXPECT_EQ(Heading(4211, "0").code, 4);
    EXPECT_EQ(Heading(4211, "-1", 0).text, "Meubles") << "not a non-negative number";
    EXPECT_EQ(Heading(4240, "2").code, 2);
    EXPECT_EQ(Heading(4240, "2,").text, "5.5");
    EXPECT_EQ(Heading(4240, "1,3").text, "19.6");
    auto* h = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    h->discountPercent = 12.5;
    EXPECT_EQ(Heading(4212, "1,").text, "12.5");
    // With no decimals, 12.5 is rounded up to 13.
    EXPECT_EQ(Heading(4212, "1,0").text, "13");
    EXPECT_EQ(Heading(4212, "1").code, 2);
    EXPECT_EQ(Heading(4201, "1").text, "3");
    // Without a generic there is no catalogue, model or finish to tell.
    for (int id : {4202, 4203, 4204, 4205, 4206, 4207, 4237, 4241})
        EXPECT_EQ(Heading(id, "1,,,").text, kNone) << id;
    EXPECT_EQ(Heading(4208, "1").code, 2) << "the finish number is required";
    EXPECT_EQ(Heading(4209, "1,x").code, 4) << "and must be a number";
    EXPECT_EQ(Heading(4210, "1,1").text, kNone);
    EXPECT_EQ(Heading(4252, "1").code, 1);
}

TEST_F(KeywordScene, HeadingOfAGenericTellsItsCatalogueAndModel) {
    GENERIC g;
    std::memset(&g, 0, sizeof g);
    std::snprintf(g.catalogName, sizeof g.catalogName, "DEMO");
    std::snprintf(g.catalogCode, sizeof g.catalogCode, "DEMOCODE");
    std::snprintf(g.modelCode, sizeof g.modelCode, "ALBA");
    g.key = -1;
    g.model = 0; // Alba
    g.modelNumber = 0;
    // The generic is the first in its list, which is why the heading below refers to it as 0. The
    // fields it holds count from 0, while the finish line in a keyword's arguments counts from 1.
    ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(&g));
    // One finish line: the model's first finish type, its second choice.
    GENERICCHOICE fronts;
    std::memset(&fronts, 0, sizeof fronts);
    fronts.finishType = 0;
    fronts.choice = 1;
    fronts.origin = kGenericChoiceModel;
    ASSERT_TRUE(reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters))
                    ->AddCluster(&fronts, 1));
    auto* h = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    h->generic = 0;
    EXPECT_EQ(Heading(4202, "1").text, "DEMO");
    EXPECT_EQ(Heading(4237, "1").text, "DEMOCODE");
    // "Alba" is not written in the generic above, so it has to be found through the model number
    // 0. "ALBA" in the next check is the code the generic carries itself.
    EXPECT_EQ(Heading(4205, "1").text, "Alba");
    EXPECT_EQ(Heading(4206, "1").text, "ALBA");
    EXPECT_EQ(Heading(4204, "1").text, kNone);
    const auto type = Heading(4208, "1,1");
    EXPECT_EQ(type.code, 0);
    EXPECT_EQ(type.text, "Coloris façade");
    EXPECT_EQ(Heading(4209, "1,1").text, kNone) << "a choice no object of the heading uses";
    // A finish line the generic does not have gives no value.
    EXPECT_EQ(Heading(4208, "1,9").text, kNone);
    EXPECT_EQ(Heading(4208, "1,0").text, kNone);
    EXPECT_EQ(Heading(4203, "1,1,1").code, 0);
    EXPECT_EQ(Heading(4207, "1").code, 0);
    EXPECT_EQ(Heading(4241, "1,<,>").code, 0);
    // The second heading has no generic.
    EXPECT_EQ(Heading(4205, "2").text, kNone);
}

TEST_F(KeywordScene, ComputedHeadingValues) {
    // Cost is half the selling price: margins of 50 %, coefficients of 2.
    EXPECT_EQ(Heading(4231, "1,1,2").text, "375");
    EXPECT_EQ(Heading(4232, "1,2,").text, "450.00");
    // 4233 sets the margin against the cost, 450 / 450 = 100 %. 4236 below sets it against the
    // selling price, 375 / 750 = 50 %.
    EXPECT_EQ(Heading(4233, "1,2,").text, "100");
    EXPECT_EQ(Heading(4235, "1,2,").text, "2");
    // This coefficient starts from the price with VAT: 158.25 / 75 = 2.11, where 4235 gives 900 /
    // 450 = 2.
    EXPECT_EQ(Heading(4234, "2,,").text, "2.11");
    EXPECT_EQ(Heading(4236, "1,,").text, "50");
    EXPECT_EQ(Heading(4228, "1,2,2").text, "900");
    EXPECT_EQ(Heading(4229, "1,2,2").text, "155.25");
    EXPECT_EQ(Heading(4230, "2,2,2").text, "8.25");
    EXPECT_EQ(Heading(4217, "1,2,2").text, "0");
    EXPECT_EQ(Heading(4236, "1").code, 2);
}

TEST_F(KeywordScene, RatiosOfEmptyHeadingsAreZero) {
    const int empty = AddHeading("Vide", 1.2);
    // AddHeading returns an index from 0 and keywords count from 1, hence the + 1. The two commas
    // leave the last heading and the decimals to their defaults.
    const std::string args = std::to_string(empty + 1) + ",,";
    for (int id : {4233, 4234, 4235, 4236})
        EXPECT_EQ(Heading(id, args.c_str()).text, "0") << id;
}

TEST_F(KeywordScene, GrossMarginRateOfAHeadingThatSellsNothing) {
    // Net selling total 0, net cost 100: no rate rather than a division by nothing.
    const int h = AddHeading("Offert", 1.2);
    const int r = AddArticle("MH1P060", 0, h);
    // A negative result means the article was not added, and the test must stop before using it as
    // an object's rank.
    ASSERT_GE(r, 0);
    s->UseObject(r)->costPrice[0] = s->UseObject(r)->costPrice[1] = 100;
    const std::string args = std::to_string(h + 1) + "," + std::to_string(h + 1) + ",2";
    // The margin is -100 on sales of 0, which a plain division would turn into minus infinity.
    EXPECT_EQ(Heading(4236, args.c_str()).text, "0");
}

// ---------------------------------------------------------------------------------------
// Object

TEST_F(KeywordScene, ObjectFieldsAndArguments) {
    EXPECT_EQ(Object(kwtest::kBaseLeft, 0, 4313).text, "0") << "an expanded text's line";
    // The second argument is a quantity in hundredths: 250 is 2.5 pieces and 100 is one.
    EXPECT_EQ(Object(kwtest::kBaseLeft, 250, 4313).text, "2.5");
    EXPECT_EQ(Object(kwtest::kBaseLeft, 250, 4313, "-3").text, "2.500");
    // The two arguments are the words for left and right handing, and the object's handing picks
    // one. Both must be given, even for a left-handed object that would use only the first.
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4306, "G,D").text, "G");
    EXPECT_EQ(Object(kwtest::kBaseOption, 100, 4306, "G,D").text, kNone) << "no handing";
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4306, "G").code, 2);
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4328).text, "1.196");
    EXPECT_EQ(Object(kwtest::kWorktop, 100, 4328, "").text, "1.055");
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4329).text, "600");
    for (int id : {4330, 4332, 4334, 4300, 4350})
        EXPECT_EQ(Object(kwtest::kBaseLeft, 100, id).code, 1) << id;
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4347).text, "0");
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4314).text, "") << "no discount of its own";
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4315).text, "1");
    // A rank the scene does not have stays as written.
    EXPECT_EQ(Object(99, 0, 4307).code, 1);
}

TEST_F(KeywordScene, ObjectDescriptionLines) {
    const auto all = Object(kwtest::kWallUnit, 100, 4308);
    ASSERT_EQ(all.code, 0);
    // If the description has a single line, find returns npos and substr keeps the whole text, so
    // the comparison holds for that case too.
    const std::string first = all.text.substr(0, all.text.find("\r\n"));
    EXPECT_EQ(Object(kwtest::kWallUnit, 100, 4308, "1,1").text, first);
    EXPECT_EQ(Object(kwtest::kWallUnit, 100, 4308, "999,999").text, "");
    std::string joined = all.text;
    // The search restarts from the beginning after each replacement. It ends because the bar put
    // in place of a line break never forms a new one.
    for (size_t at = joined.find("\r\n"); at != std::string::npos; at = joined.find("\r\n"))
        joined.replace(at, 2, "|");
    EXPECT_EQ(Object(kwtest::kWallUnit, 100, 4308, ",,|").text, joined);
    EXPECT_EQ(Object(kwtest::kWallUnit, 100, 4340, "|").code, 0);
    EXPECT_EQ(Object(kwtest::kWallUnit, 100, 4344, "<,>").code, 0);
    EXPECT_EQ(Object(kwtest::kWallUnit, 100, 4309, "Absent").text, "");
}

TEST_F(KeywordScene, ObjectReferenceCommentsAndPrices) {
    char ref[64] = "";
    // The expected reference is read from the object itself, so the test does not depend on how
    // the catalogue writes it.
    s->UseObject(kwtest::kBaseLeft)->GetField(8, ref, sizeof ref);
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4304, "<, >").text, std::string("<") + ref + ">");
    // Brackets keep a comma: "[,]" is one argument, the prefix.
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4304, "[,]").text, std::string("[,]") + ref);
    // Setting this flag with |= keeps the others. With it on, the reference is withheld
    // altogether: no value at all, not even the prefix and suffix.
    s->UseObject(kwtest::kBaseLeft)->compFlags |= 0x8;
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4304, "<,>").text, kNone);

    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4310, " - ").text, kNone) << "no comment";
    ASSERT_EQ(s->SetObjectComment(kwtest::kBaseLeft, 2, "Poignée inox\r\nPose le 12"), 1);
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4311, " / ").text, "Poignée inox/Pose le 12");
    // An empty separator joins the comment's lines directly; it does not bring the line break
    // back.
    EXPECT_EQ(Object(kwtest::kBaseLeft, 100, 4311, "").text, "Poignée inoxPose le 12");

    EXPECT_EQ(Object(kwtest::kBaseLeft, 200, 4324, "2").text, "358.8");
    // The quantity of 200 stands for two pieces, and 717.60 is twice the 358.8 answered by 4324.
    EXPECT_EQ(Object(kwtest::kBaseLeft, 200, 4326).text, "717.60");
}

} // namespace
