// The keyword engine on the demo scene: text expansion, reading by expression and by id,
// writing by expression, the customer mark, the dispatch by class, the keyword context and
// the current scene. The Base class answers here; expressions of the other classes are
// checked for their mechanics (they stay as written while their classes do not answer).
#include "tests/engine/api/keyword_fixture.h"

#include "engine/api/keyword_base.h"
#include "engine/api/keyword_engine.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_totals.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class KeywordEngine : public KeywordScene {};

TEST_F(KeywordEngine, RequestLayoutIsFixed) {
    EXPECT_EQ(sizeof(KEYWORDREQUEST), 184u);
    EXPECT_EQ(offsetof(KEYWORDREQUEST, text), 2u);
    EXPECT_EQ(offsetof(KEYWORDREQUEST, entry), 126u);
    EXPECT_EQ(offsetof(KEYWORDREQUEST, answer), 144u);
    EXPECT_EQ(sizeof(SCENE), size_t(kSceneSize));
    // The context lives in the scene's run-time part.
    EXPECT_GE(offsetof(SCENE, keywordContext), size_t(kSceneTailStart));
}

TEST_F(KeywordEngine, ExpansionReplacesAnsweredExpressions) {
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"Client : @Base.CustomerName()", "Client : Martin"},
        {"@Base.CustomerName( )", "Martin"},
        {"@Base.ClientNom()!", "Martin!"},
        {"@Base.CustomerName()@Base.CustomerFirstName()", "MartinClaire"},
        {"@Base.CustomerName() @Base.CustomerFirstName() (@Base.CustomerCity())",
         "Martin Claire (Paris)"},
        {"@ Base . CustomerName ( )", "Martin"},
        // Not an expression, or not one that is answered: the text as written.
        {"@Base.CustomerName", "@Base.CustomerName"},
        {"@Base.CustomerName(", "@Base.CustomerName("},
        {"@Base.Unknown()", "@Base.Unknown()"},
        {"@scene.Width()", "@scene.Width()"},
        {"mail@example.com", "mail@example.com"},
        {"@@Base.CustomerName()", "@Martin"},
        {"@", "@"},
        {"a @ b", "a @ b"},
        {"@Base.ExtraInfoTitle(9)", "@Base.ExtraInfoTitle(9)"},
        {"@Base.FreeText(0)", "@Base.FreeText(0)"},
        {"@Internal.TableCurrentLineNumber()", "@Internal.TableCurrentLineNumber()"},
        {"@Customer.Name()", "@Customer.Name()"},
        // A known keyword without a value expands to nothing.
        {"[@Base.BillbookAmount(11)]", "[]"},
        {"[@Base.AcceptanceReason()]", "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.expanded) << c.text;
}

// Expressions of the other classes that their readers never answer stay exactly as written,
// whatever surrounds them: no parentheses, an unknown keyword, a missing required argument,
// heading 0, a keyword the class leaves unanswered, no supplier to read.
TEST_F(KeywordEngine, UnansweredExpressionsOfEveryClassStayAsWritten) {
    for (const char* text :
         {"@Scene.Width", "@Scene.Unknown()", "@Heading.TotalSellingPriceVATIncl(1)",
          "@Heading.Name(0)", "@Object.WidthIfDifferent()", "@Supplier.Company()",
          "@System.Nothing()", "@Scene.VAT2Amount(1)", "@Objet.Unknown(1,2)"}) {
        EXPECT_EQ(Parse(text), text);
        const std::string framed = std::string("<") + text + ">";
        EXPECT_EQ(Parse(framed.c_str()), framed);
    }
    EXPECT_EQ(Parse("@Scene.Unknown()@Base.CustomerName()"), "@Scene.Unknown()Martin")
        << "the walk goes on after an expression left as written";
}

TEST_F(KeywordEngine, AnExpressionTooLongForTheRequestStaysAsWritten) {
    // "CustomerName(" + arguments + ")" must fit 123 characters.
    const std::string fits = "@Base.CustomerName(" + std::string(109, 'x') + ")";
    EXPECT_EQ(Parse(fits.c_str()), "Martin");
    const std::string over = "@Base.CustomerName(" + std::string(110, 'x') + ")";
    EXPECT_EQ(Parse(over.c_str()), over);
    const std::string long130 = "A @Base.CustomerName(" + std::string(130, 'y') + ") B";
    EXPECT_EQ(Parse(long130.c_str()), long130);
    const std::string longClass = "@" + std::string(300, 'B') + ".CustomerName()";
    EXPECT_EQ(Parse(longClass.c_str()), longClass);
    const std::string longKeyword = "@Base." + std::string(300, 'K') + "()";
    EXPECT_EQ(Parse(longKeyword.c_str()), longKeyword);
    // Reading by id with arguments too long for the request gives an empty text.
    EXPECT_EQ(Info(5011, std::string(200, 'z').c_str()), "");
    EXPECT_EQ(Info(5011, "1"), "Martin");
}

TEST_F(KeywordEngine, ExpansionReusesTheCallersListAndCountsItsNul) {
    LSCHAR out;
    out.Create(4, 1);
    ASSERT_EQ(
        orvex::ParseLine(s, "first @Base.CustomerName() text, much longer than the second", &out),
        1);
    ASSERT_EQ(orvex::ParseLine(s, "@Base.CustomerFirstName()", &out), 1);
    ASSERT_EQ(out.count, 7);
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), "Claire");
    ASSERT_EQ(orvex::ParseLine(s, nullptr, &out), 1);
    EXPECT_EQ(out.count, 1);
    out.Destroy();
    EXPECT_EQ(orvex::ParseLine(s, "x", nullptr), 0);
}

TEST_F(KeywordEngine, ExpansionReportsMemoryRunningOut) {
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    const std::string text = std::string(5000, 'a') + "@Base.CustomerName()";
    platform::HeapInjectFailures(0, 1000);
    const int result = orvex::ParseLine(s, text.c_str(), &out);
    platform::HeapClearFailures();
    EXPECT_EQ(result, 0);
    out.Destroy();
}

TEST_F(KeywordEngine, ReadingByExpressionGivesEmptyTextsOnFailure) {
    EXPECT_EQ(Info(5011), "Martin");
    EXPECT_EQ(Info(5023), "Paris");
    EXPECT_EQ(Info(4252), "");
    EXPECT_EQ(Info(4253), "");
    EXPECT_EQ(Info(5033), "");
    EXPECT_EQ(Info(4000), "");
    EXPECT_EQ(Info(5052, "9"), "") << "code 3 of the Base reader";
    char small[4] = "zzz";
    orvex::GetInfo(s, small, sizeof small, 5011, nullptr);
    EXPECT_STREQ(small, "Mar");
    orvex::GetInfo(s, small, 0, 5011, nullptr); // no room: untouched
    EXPECT_STREQ(small, "Mar");
}

TEST_F(KeywordEngine, ReadingByIdGivesStoredValuesAndScenePrices) {
    s->discountPercent = 10;
    EXPECT_EQ(ById(4252), "");
    EXPECT_EQ(ById(4169), "") << "not among the price keywords read by id";
    char expected[kPriceKeywordTextSize] = "";
    orvex::GetScenePriceKeywordText(s, expected, 4168, 2, nullptr);
    EXPECT_STRNE(expected, "");
    EXPECT_STRNE(expected, "0");
    EXPECT_EQ(ById(4168, 2), expected);
    // Totals of the two headings at their own VAT rates, less 10 %.
    EXPECT_EQ(ById(4168, 2), "116.78");
    EXPECT_EQ(ById(5011), "Martin");
    EXPECT_EQ(ById(5999), "");
    char out[8] = "zz";
    EXPECT_EQ(orvex::GetInfo(s, 5011, 0, out, 0), 1);
    EXPECT_STREQ(out, "zz");
}

TEST_F(KeywordEngine, WritingByExpression) {
    EXPECT_EQ(orvex::SetInfo(s, "@Base.CustomerName()", "Durand"), 1);
    EXPECT_EQ(ById(5011), "Durand");
    EXPECT_EQ(orvex::SetInfo(s, "Base.ClientPrénom()", "Luc"), 1);
    EXPECT_EQ(ById(5017), "Luc");
    // The class must be named: without it nothing is written, and the call still succeeds.
    EXPECT_EQ(orvex::SetInfo(s, "CustomerName()", "Nobody"), 1);
    EXPECT_EQ(ById(5011), "Durand");
    EXPECT_EQ(orvex::SetInfo(s, "@Base.Nothing()", "x"), 1);
    EXPECT_EQ(orvex::SetInfo(s, nullptr, "x"), 1);

    // Billbook lines 1 to 10; another number writes nothing and answers 0.
    const std::vector<uint8_t> before(s->billbook, s->billbook + sizeof s->billbook);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.BillbookAmount(0)", "1"), 0);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.BillbookAmount(11)", "1"), 0);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.BillbookAppelation(x)", "1"), 0);
    EXPECT_EQ(std::vector<uint8_t>(s->billbook, s->billbook + sizeof s->billbook), before);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.BillbookAppelation(10)", "Solde"), 1);
    EXPECT_STREQ(orvex::GetBillbookLine(s, 9)->name, "Solde");
    EXPECT_EQ(orvex::SetInfo(s, "@Base.BillbookPercentage(2)", "25"), 1);
    EXPECT_EQ(+orvex::GetBillbookLine(s, 1)->percentage, 25);
}

TEST_F(KeywordEngine, CustomerMark) {
    char name[64] = "x", detail[64] = "x";
    orvex::GetDbMark(s, name, detail, sizeof name);
    EXPECT_STREQ(name, "Martin");
    EXPECT_STREQ(detail, "Claire");

    std::memset(s->customer.name, 0, sizeof s->customer.name);
    std::snprintf(s->company, sizeof s->company, "ACME");
    std::snprintf(s->about, sizeof s->about, "Cuisine");
    orvex::GetDbMark(s, name, detail, sizeof name);
    EXPECT_STREQ(name, "ACME");
    EXPECT_STREQ(detail, "Cuisine");

    std::memset(s->company, 0, sizeof s->company);
    orvex::GetDbMark(s, name, detail, sizeof name);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(detail, "");
    orvex::GetDbMark(s, nullptr, detail, sizeof detail); // nothing to write into: no harm
}

TEST_F(KeywordEngine, DispatchByClass) {
    KEYWORDREQUEST r{};
    auto code = [&](int cls, const char* keyword, const char* args) {
        EXPECT_TRUE(r.Init(cls, keyword, args));
        return orvex::GetKeywordValue(s, &r);
    };
    EXPECT_EQ(code(kKeywordBase, "CustomerName", ""), 0);
    int n = 0;
    const char* value = KEYWORD_UseAnswer(&r.answer, &n);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value, size_t(n)), "Martin");
    EXPECT_EQ(code(kKeywordBase, "Nothing", ""), 1);
    EXPECT_EQ(code(kKeywordCustomer, "Name", ""), 1);
    EXPECT_EQ(code(kKeywordInternal, "TableNumberOfLines", ""), 1);
    EXPECT_EQ(code(0, "CustomerName", ""), 1);
    EXPECT_EQ(code(kKeywordBase, "FreeText", "5"), 3);
    // No argument list: code 2.
    ASSERT_TRUE(r.Init(kKeywordBase, "CustomerName", ""));
    std::memcpy(r.text, "CustomerName", 13);
    EXPECT_EQ(orvex::GetKeywordValue(s, &r), 2);
    EXPECT_EQ(orvex::GetKeywordValue(s, nullptr), 1);

    // An Object request with a negative rank takes the context's current line: none here.
    ASSERT_TRUE(r.Init(kKeywordObject, "Quantity", ""));
    r.entry.rank = -1;
    EXPECT_EQ(orvex::GetKeywordValue(s, &r), 4);
    // A rank the scene does not have is not answered.
    ASSERT_TRUE(r.Init(kKeywordObject, "Quantity", ""));
    r.entry.rank = 40;
    EXPECT_EQ(orvex::GetKeywordValue(s, &r), 1);
    r.Destroy();

    EXPECT_FALSE(r.Init(kKeywordBase, "CustomerName", std::string(120, 'a').c_str()));
    r.Destroy();
}

TEST_F(KeywordEngine, ContextOfTheEstimateTable) {
    KEYWORDCONTEXT& c = s->keywordContext;
    c.Init("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(+c.heading, -1);
    EXPECT_EQ(+c.spare, -1);
    EXPECT_EQ(+c.line, -1);
    EXPECT_EQ(std::string(c.supplier), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234") << "31 characters";
    EXPECT_EQ(+c.entries.itemSize, 16);

    // The current line only within the entries.
    EXPECT_EQ(orvex::SetKeywordContext(s, 1, 0), 0);
    RANKNB e{};
    e.rank = 1;
    e.quantity = 300;
    ASSERT_TRUE(c.entries.AddItem(&e));
    EXPECT_EQ(orvex::SetKeywordContext(s, 1, 0), 1);
    EXPECT_EQ(+c.line, 0);
    EXPECT_EQ(orvex::SetKeywordContext(s, 1, 1), 0);
    EXPECT_EQ(+c.line, 0);

    // The heading: 1 when it has objects (of the context's supplier when one is set).
    EXPECT_EQ(orvex::SetKeywordContext(s, 4, 2), 0);
    EXPECT_EQ(+c.heading, -1);
    orvex::SetKeywordContext(s, 4, 1);
    EXPECT_EQ(+c.heading, 1) << "the heading stays set";
    c.Destroy();
    c.Init(nullptr);
    EXPECT_EQ(orvex::SetKeywordContext(s, 4, 1), 1);
    EXPECT_EQ(orvex::SetKeywordContext(s, 4, 0), 1);
    EXPECT_EQ(+c.heading, 0);

    EXPECT_EQ(orvex::SetKeywordContext(s, 5, -1), 0);
    EXPECT_EQ(orvex::SetKeywordContext(s, 5, 7), 1);
    EXPECT_EQ(+c.spare, 7);
    EXPECT_EQ(orvex::SetKeywordContext(s, 9, 123), 1);

    c.Destroy();
    EXPECT_EQ(+c.heading, -1);
    EXPECT_EQ(c.supplier[0], 0);
    EXPECT_EQ(+c.entries.data, 0u);
}

TEST_F(KeywordEngine, ObjectRequestsTakeTheContextsCurrentLine) {
    KEYWORDCONTEXT& c = s->keywordContext;
    c.Init(nullptr);
    RANKNB e{};
    e.rank = 99; // beyond the scene's objects
    ASSERT_TRUE(c.entries.AddItem(&e));
    ASSERT_EQ(orvex::SetKeywordContext(s, 1, 0), 1);
    KEYWORDREQUEST r{};
    ASSERT_TRUE(r.Init(kKeywordObject, "Quantity", ""));
    r.entry.rank = -1;
    EXPECT_EQ(orvex::GetKeywordValue(s, &r), 1) << "the line's object is not in the scene";
    r.Destroy();
    // The scene frees what the context still holds.
}

TEST_F(KeywordEngine, ACopyOfTheSceneHeaderHasItsOwnContext) {
    s->keywordContext.Init("ABC");
    RANKNB e{};
    ASSERT_TRUE(s->keywordContext.entries.AddItem(&e));
    SCENE* copy = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    copy->CreateFromHeader(s);
    EXPECT_EQ(+copy->keywordContext.entries.data, 0u);
    EXPECT_EQ(+copy->keywordContext.entries.count, 0);
    copy->Destroy();
    std::free(copy);
    EXPECT_EQ(+s->keywordContext.entries.count, 1);
}

TEST_F(KeywordEngine, CurrentSceneIsHandedOutOnlyWhileItLives) {
    EXPECT_EQ(SCENE_SetCurrent(s), s);
    EXPECT_EQ(SCENE_GetCurrent(), s);
    SCENE* other = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    other->Create();
    EXPECT_EQ(SCENE_SetCurrent(other), other);
    EXPECT_EQ(SCENE_GetCurrent(), other);
    other->Destroy();
    EXPECT_EQ(SCENE_GetCurrent(), nullptr) << "a destroyed scene is never handed out";
    std::free(other);
    EXPECT_EQ(SCENE_SetCurrent(nullptr), nullptr);
    EXPECT_EQ(SCENE_GetCurrent(), nullptr);
}

TEST(KeywordEngineEmptyScene, ObjectExpressionsStayWithoutObjects) {
    SCENE* s = NewTestScene();
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    ASSERT_EQ(orvex::ParseLine(s, "q=@Object.Quantity()", &out), 1);
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), "q=@Object.Quantity()");
    // No tables bound: seller and site values are empty, nothing breaks.
    ASSERT_EQ(
        orvex::ParseLine(s, "[@Base.SellerName()][@Base.SiteCity()][@Base.CustomerTitle()]", &out),
        1);
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), "[][][]");
    EXPECT_EQ(orvex::SetInfo(s, "@Base.SellerName()", "x"), 1);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.SiteFax()", "x"), 1);
    out.Destroy();
    FreeTestScene(s);
}

} // namespace
