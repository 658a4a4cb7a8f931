// The class Scene's keyword texts and heading tables: the text scanning on its own, with
// values from tables, then the methods on a scene of the demo installation.
#include "tests/wrapper/scene_fixture.h"
#include "platform/kernel/profile.h"
#include "wrapper/orvantis.h"
#include "wrapper/scene_texts.h"

#include <cstdio>
#include <map>

using namespace wrappertest;
namespace texts = orvantis::texts;

namespace {

// ---- the scanning, apart from the engine ----

// Each expression's value is "<" + the expression + ">", so that what was cut is visible.
std::string Bracketed(std::string_view text) {
    std::string out;
    texts::ExpandKeywords(
        text,
        [](std::string_view x, std::string* o) {
            *o += '<';
            o->append(x);
            *o += '>';
        },
        &out);
    return out;
}

// Text outside an expression is copied through, including a ")" that no "@" precedes. In "(x) @a)
// @b" the first ")" is plain text, "@a)" is cut as an expression, and "@b" stays as written
// because nothing closes it.
TEST(SceneTexts, AnExpressionRunsFromItsAtToTheFirstClosingParenthesis) {
    const struct {
        const char* text;
        const char* expanded;
    } kCases[] = {
        {"", ""},
        {"no expression", "no expression"},
        {"x@Scene.Width()y", "x<@Scene.Width()>y"},
        {"@A()@B()", "<@A()><@B()>"},
        {"@A(1,2)) tail", "<@A(1,2)>) tail"},
        {"a @ b @c()", "a <@ b @c()>"},       // the first "@" opens the expression
        {"write to x@y.fr", "write to x@y.fr"}, // no ")" after the "@": unchanged
        {"@", "@"},
        {"text@", "text@"},
        {"(x) @a) @b", "(x) <@a)> @b"},
        {")@)", ")<@)>"},
    };
    for (const auto& k : kCases)
        EXPECT_EQ(Bracketed(k.text), k.expanded) << k.text;
}

// Replacement runs from left to right over whole, non-overlapping placeholders, so an odd
// character at the end is left over: "###" gives "5#" and "T***" gives "T16*". In the UTF-8 row a
// \xC2 stands between the two \xA7 bytes, so the pair is not found and the text is unchanged.
TEST(SceneTexts, PlaceholdersAreReplacedAsWindows1252Bytes) {
    // The bytes are spelled as escapes so that the comparison does not depend on the encoding this
    // source is saved in.
    EXPECT_EQ(texts::kSessionPlaceholder, "\xA7\xA7");
    const struct {
        const char* text;
        std::string_view placeholder;
        const char* by;
        const char* replaced;
    } kCases[] = {
        {"H##", texts::kHeadingPlaceholder, "2", "H2"},
        {"##x##", texts::kHeadingPlaceholder, "12", "12x12"},
        {"###", texts::kHeadingPlaceholder, "5", "5#"},
        {"R\xA7\xA7", texts::kSessionPlaceholder, "7", "R7"},
        {"R\xA7", texts::kSessionPlaceholder, "7", "R\xA7"},
        {"R\xC2\xA7\xC2\xA7", texts::kSessionPlaceholder, "7", "R\xC2\xA7\xC2\xA7"}, // UTF-8 bytes
        {"T***", texts::kFinishTypePlaceholder, "16", "T16*"},
        {"none", texts::kFinishTypePlaceholder, "1", "none"},
    };
    for (const auto& k : kCases)
        EXPECT_EQ(texts::ReplaceAll(k.text, k.placeholder, k.by), k.replaced) << k.text;
}

// The comparison is by prefix and is case-sensitive. "@Object.3DView()" starts like "@Object.3D"
// and is an image, "@System.Randomly()" counts as random, while "@object.3D()" with a small "o"
// falls back to an ordinary keyword.
TEST(SceneTexts, ObjectExpressionsAreToldApartByTheirFirstCharacters) {
    using E = texts::ObjectExpression;
    const struct {
        const char* expression;
        E kind;
    } kCases[] = {
        {"@Object.3D()", E::Image},         {"@Objet.3D()", E::Image},
        {"@Object.3DView()", E::Image},     {"@object.3D()", E::Keyword},
        {"@System.Random()", E::Random},    {"@System.Randomly()", E::Random},
        {"@Object.Width()", E::Keyword},    {"@Scene.Width()", E::Keyword},
    };
    for (const auto& k : kCases)
        EXPECT_EQ(texts::ClassifyObjectExpression(k.expression), k.kind) << k.expression;
}

// In these rows letters, digits, "-", "_" and "." are kept and other bytes become "_", one for
// one. A dot that directly follows a kept dot also becomes "_": in "a...b" the second dot is
// replaced, and the third then follows "_" and stays, which gives "a._.b".
TEST(SceneTexts, AReferenceNamesAFileInItsFolderOnly) {
    const struct {
        const char* reference;
        const char* name;
    } kCases[] = {
        {"B60-2P_x.1", "B60-2P_x.1"},
        {"../../etc/passwd", ".__.__etc_passwd"},
        {"..", "._"},
        {"a...b", "a._.b"},
        {"C:\\x y", "C__x_y"},
        {"caf\xE9", "caf_"},
        {"", ""},
    };
    for (const auto& k : kCases) {
        const std::string name = texts::SafeFileName(k.reference);
        EXPECT_EQ(name, k.name) << k.reference;
        // These two checks hold for each row whatever its expected name says: without ".." and
        // without separators, a name appended to a folder cannot lead out of it.
        EXPECT_EQ(name.find(".."), std::string::npos);
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos);
    }
}

// The types stand before ";;" and the chosen ranks after it, one choice for each type. A single
// trailing comma is accepted on either side, but an empty entry in the middle, as in "1,,2;;0,0",
// is refused.
TEST(SceneTexts, AFinishConfigurationSplitsIntoNumbers) {
    texts::FinishesConfig c;
    ASSERT_TRUE(texts::SplitFinishesConfig("1,2;;1,0", &c));
    EXPECT_EQ(c.types, (std::vector<long>{1, 2}));
    EXPECT_EQ(c.finishes, (std::vector<long>{1, 0}));
    // The same object is filled again on purpose: {3} instead of {1, 2, 3} shows that a split
    // replaces what an earlier one left.
    ASSERT_TRUE(texts::SplitFinishesConfig("3,;;-1,", &c));
    EXPECT_EQ(c.types, (std::vector<long>{3}));
    EXPECT_EQ(c.finishes, (std::vector<long>{-1}));
    // Two empty lists match in length, so a bare ";;" is a valid configuration, unlike the empty
    // text below.
    ASSERT_TRUE(texts::SplitFinishesConfig(";;", &c));
    EXPECT_TRUE(c.types.empty() && c.finishes.empty());
    // Not a generic's: no ";;", not whole numbers of 16 bits, or a choice short or over.
    for (const char* bad : {"", "1,2", "1;2", "a;;1", "1,,2;;0,0", "1;;x", "99999999999;;0", "1;;2;;3",
                            "40000;;0", "1;;-32769", "1,2;;0", "2;;", "1;;0,1"})
        EXPECT_FALSE(texts::SplitFinishesConfig(bad, &c)) << bad;
}

// Two finish types T1 (a/A, b/B, c/C) and T2 (d/D, e/E); a type 9 without a name and without
// finishes.
texts::FinishCatalogue TwoTypes(std::map<std::string, std::string> dictionary = {}) {
    // Static, because the finish callback reads this map after the function has returned. The
    // position in each vector is the rank that a configuration chooses by, counted from 0.
    static const std::map<long, std::vector<std::pair<std::string, std::string>>> kFinishes = {
        {1, {{"a", "A"}, {"b", "B"}, {"c", "C"}}}, {2, {{"d", "D"}, {"e", "E"}}}};
    texts::FinishCatalogue c;
    // For an unknown type it returns false and leaves the name untouched, which is how type 9 ends
    // up as an empty name in the expanded text.
    c.typeName = [](long type, std::string* name) {
        if (type != 1 && type != 2) return false;
        *name = "T" + std::to_string(type);
        return true;
    };
    c.finish = [](long type, int rank, std::string* code, std::string* name) {
        const auto it = kFinishes.find(type);
        // A false answer past the last rank is what ends a type's list; for type 9, which has no
        // entry, the list ends at rank 0.
        if (it == kFinishes.end() || rank >= int(it->second.size())) return false;
        *code = it->second[size_t(rank)].first;
        *name = it->second[size_t(rank)].second;
        return true;
    };
    // Without a dictionary the translate callback stays unset, so the expansion also has to work
    // with no translator at all. With one, the lambda keeps its own copy, since the parameter is
    // gone once the function returns.
    if (!dictionary.empty())
        c.translate = [dictionary](const std::string& name) {
            // A name missing from the dictionary is answered with an empty string, the same answer
            // as an entry whose translation is empty; in both cases the untranslated name is kept.
            const auto it = dictionary.find(name);
            return it == dictionary.end() ? std::string() : it->second;
        };
    return c;
}

// Each type name is followed by "|", then each type's finishes are preceded by "|", and the chosen
// rank is marked "&". "1,2;;1,0" gives "T1|T2|", then "|a;A|&b;B|c;C|" with rank 1 marked, then
// "|&d;D|e;E|" with rank 0 marked. A choice of -1 marks nothing.
TEST(SceneTexts, AnExpandedConfigurationListsNamesThenEveryFinish) {
    const struct {
        const char* config;
        const char* expanded;
    } kCases[] = {
        {"1,2;;1,0", "T1|T2||a;A|&b;B|c;C||&d;D|e;E|"},
        {"1,2,;;1,0,", "T1|T2||a;A|&b;B|c;C||&d;D|e;E|"},
        {"2;;-1", "T2||d;D|e;E|"},
        {"9,1;;0,2", "|T1|||a;A|b;B|&c;C|"}, // no name, no finish, still its "|"
        {";;", ""},
    };
    for (const auto& k : kCases) {
        texts::FinishesConfig c;
        ASSERT_TRUE(texts::SplitFinishesConfig(k.config, &c)) << k.config;
        EXPECT_EQ(texts::ExpandFinishesConfig(c, TwoTypes()), k.expanded) << k.config;
    }
    texts::FinishesConfig c;
    ASSERT_TRUE(texts::SplitFinishesConfig("1;;0", &c));
    // Three cases in one list: A is translated, B has an empty translation and C has no entry, so
    // B and C both keep their own names.
    EXPECT_EQ(texts::ExpandFinishesConfig(c, TwoTypes({{"T1", "Type un"}, {"A", "Chose A"}, {"B", ""}})),
              "Type un||&a;Chose A|b;B|c;C|")
        << "an empty translation keeps the name";
}

// An extension already there is kept as written, whatever its case. The dot must be in the last
// part of the path: in "cat.v2\DEMO" it belongs to the folder, so ".cat" is still added. An empty
// name stays empty and does not become ".cat".
TEST(SceneTexts, ACatalogueNameWithoutExtensionIsAFileOfTheCatalogues) {
    EXPECT_EQ(texts::CatalogueFileName("DEMO"), "DEMO.cat");
    EXPECT_EQ(texts::CatalogueFileName("DEMO.CAT"), "DEMO.CAT");
    EXPECT_EQ(texts::CatalogueFileName("demo.cca"), "demo.cca");
    EXPECT_EQ(texts::CatalogueFileName("cat.v2\\DEMO"), "cat.v2\\DEMO.cat");
    EXPECT_EQ(texts::CatalogueFileName(""), "");
}

// Blanks around the number are accepted, but the rest of the text must be the number. 3000000000
// is refused because it is above 2147483647, the largest signed 32-bit value.
TEST(SceneTexts, ReadingAWholeNumber) {
    long v = 0;
    EXPECT_TRUE(texts::ReadWholeNumber(" -12 ", &v));
    EXPECT_EQ(v, -12);
    EXPECT_TRUE(texts::ReadWholeNumber("0", &v));
    EXPECT_EQ(v, 0);
    for (const char* bad : {"", " ", "1x", "x", "1.5", "3000000000"})
        EXPECT_FALSE(texts::ReadWholeNumber(bad, &v)) << bad;
}

// A heading of three parents: 10 (priced, with a priced option 11 and an unplaced option
// 12), 20 (no price of its own, options 21 priced and 22 of quantity 0), 30 (priced, with a
// constituent 31 that is no option).
struct FakeHeading {
    // The values are text because keywords and object information are answered as text. The
    // defaults describe an option that counts once it has a price; the objects below each switch
    // off one condition.
    struct Object {
        std::string price, quantity = "1", type = "0", placed = "1", valid = "1";
        std::vector<int32_t> children;
    };
    // Object 23 has a price and a quantity but is marked not valid, so it must get no row. 12, 22
    // and 31 are left out for their placing, their quantity and their type.
    std::map<int32_t, Object> objects = {
        {10, {"100", "1", "0", "1", "1", {11, 12}}},
        {11, {"5", "1", "0", "1", "1", {}}},
        {12, {"5", "1", "0", "0", "1", {}}},
        {20, {"", "1", "0", "1", "1", {21, 22, 23}}},
        {21, {"7", "1", "0", "1", "1", {}}},
        {22, {"7", "0", "0", "1", "1", {}}},
        {23, {"7", "1", "0", "1", "0", {}}},
        {30, {"300", "1", "0", "1", "1", {31}}},
        {31, {"9", "1", "2", "1", "1", {}}},
    };
    // The order matters: a parent's rank in this list decides which of the two row templates it
    // uses.
    std::vector<int32_t> parents = {10, 20, 30};

    // The callbacks hold a pointer to this heading, so it must outlive the source made from it.
    texts::ArticleTableSource Source() {
        texts::ArticleTableSource s;
        s.parentsNb = [this] { return int(parents.size()); };
        // Ranks are counted from 1 here and for the children below. at() throws on a rank outside
        // the list, so a loop that runs too far fails the test instead of reading past the end.
        s.parentId = [this](int r) { return parents.at(size_t(r - 1)); };
        // A keyword other than these two is answered "?", so that asking for the wrong one shows
        // up in the table instead of passing as an empty value.
        s.objectKeyword = [this](int32_t o, std::string_view k) {
            const Object& x = objects.at(o);
            if (k == "@Object.SellingUnitPriceVATIncl(2)") return x.price;
            if (k == "@Object.Quantity()") return x.quantity;
            return std::string("?");
        };
        // The information is chosen by number: 33 is the type, 59 whether the object is placed and
        // 58 whether it is valid.
        s.objectInfo = [this](int32_t o, int i) {
            const Object& x = objects.at(o);
            return i == 33 ? x.type : i == 59 ? x.placed : i == 58 ? x.valid : std::string("?");
        };
        s.childrenNb = [this](int32_t o) { return int(objects.at(o).children.size()); };
        s.childId = [this](int32_t o, int r) { return objects.at(o).children.at(size_t(r - 1)); };
        // The object and its filled template are both written out, so the expected string shows
        // which object each row was expanded for and which template it took.
        s.objectText = [](int32_t o, std::string_view text, std::string* out) {
            *out += "[" + std::to_string(o) + ":" + std::string(text) + "]";
        };
        s.sceneText = [](std::string_view text, std::string* out) { out->append(text); };
        return s;
    }
};

// Parents alternate between the two templates by rank, and an option takes its parent's template.
// 10 is first and gets R, with its option 11. 20 is second: having no price it gets no row, but
// its option 21 does, with A. 30 is third and gets R again. "##" becomes heading 2 and the session
// placeholder 7.
TEST(SceneTexts, AnArticleTableHasARowForEveryPricedParentAndCountedOption) {
    FakeHeading h;
    const texts::TableTemplates t{"H##", "R\xA7\xA7", "A\xA7\xA7", "F##"};
    EXPECT_EQ(texts::ArticlesTable(2, 7, t, h.Source()),
              "H2[10:R7][11:R7][21:A7][30:R7]F2");
    // The header and footer are dropped too, so an unused heading leaves no trace in the document.
    h.parents.clear();
    EXPECT_EQ(texts::ArticlesTable(2, 7, t, h.Source()), "") << "a heading without parents";
}

// The template follows the parity of the type number, not the count of rows written: type 16 is
// the third row, yet it uses A because 16 is even. In a row, "##" is the heading, "**" the type
// and the section signs the session.
TEST(SceneTexts, AGenericFinishesTableHasARowForEveryNamedChoice) {
    std::vector<std::string> asked;
    auto name = [&](std::string_view keyword) {
        // The comma in each suffix matters: ",1)" matches type 1 but not type 11.
        asked.emplace_back(keyword);
        // Types 1, 2 and 16 have a choice.
        const bool named = keyword.ends_with(",1)") || keyword.ends_with(",2)") ||
                           keyword.ends_with(",16)");
        // What counts is that the name is not empty; the templates here hold no keyword, so it
        // does not appear in the table.
        return std::string(named ? "Chêne" : "");
    };
    auto scene = [](std::string_view text, std::string* out) { out->append(text); };
    const texts::TableTemplates t{"H##|", "R##.**.\xA7\xA7|", "A##.**.\xA7\xA7|", "F##"};
    EXPECT_EQ(texts::GenericFinishesTable(3, 9, 1, t, name, scene),
              "H3|R3.1.9|A3.2.9|A3.16.9|F3");
    // One question for each type from 1 to 16. The check is fatal because the next line reads the
    // first element.
    ASSERT_EQ(asked.size(), 16u);
    EXPECT_EQ(asked[0], "@Rubrique.G\xE9n\xE9riqueChoixNom(3,1)");
    EXPECT_EQ(texts::GenericFinishesTable(3, 9, 0, t, name, scene), "");
}

// ---- the methods on the demo installation ----

class SceneTextsClass : public SceneClass {
  protected:
    // A fatal failure in the base class returns from its own SetUp alone, so it has to be asked
    // for here before a scene is made on what is not ready.
    void SetUp() override {
        SceneClass::SetUp();
        if (HasFatalFailure()) return;
        NewScene(id_);
        folder_ = testsupport::MakeTestFolder("scene-texts");
    }
    // Also runs when SetUp stopped early, and then there is no folder to remove. The error code
    // overload does not throw on a file system error, so the base class is still torn down.
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
        SceneClass::TearDown();
    }
    // Returns the new object's number; callers take a negative one as failure. The function type
    // given here decides how the arguments are passed, so it must agree with the engine's
    // function.
    int32_t Place(const char* reference, int x) {
        auto place = Engine<int32_t (*)(int32_t, const char*, const char*, int, int, int, int, int,
                                        int, int, int, double, int, int, int)>("SE1012");
        return place(id_, "DEMO", reference, 0, -1, -1, -1, x, 600, 0, -1, 0.0, 0, 0, 0);
    }
    // The engine's own answer, used as the expected value so that the tests do not depend on the
    // demo scene's measurements. A failed call and an empty value both give "", so callers check
    // for that first.
    std::string SceneKeyword(const char* keyword) {
        char out[32768] = {};
        auto get = Engine<int (*)(int32_t, const char*, char*, int)>("SS0001");
        return get(id_, keyword, out, sizeof out) ? out : "";
    }
    std::string ObjectKeyword(int32_t object, const char* keyword) {
        char out[32768] = {};
        auto get = Engine<int (*)(int32_t, int32_t, const char*, char*, int)>("SO1000");
        return get(id_, object, keyword, out, sizeof out) ? out : "";
    }
    std::string folder_;
};

// The same text through the dual interface's table and by the DISPID looked up once: the
// caller's text is left as it was.
TEST_F(SceneTextsClass, TheDualTableExpandsAsTheLateBoundCallDoes) {
    const std::string expected =
        Call(scene_, u"SceneGetKeywordsText", {L(id_), S("[@Scene.Width()]")}).Text();
    // Without this, two calls that both returned the text unexpanded would agree and the test
    // would prove nothing.
    ASSERT_NE(expected, "[@Scene.Width()]");
    void* p = nullptr;
    ASSERT_EQ(scene_->QueryInterface(Orvantis::IID__Scene, &p), S_OK);
    auto* early = static_cast<Orvantis::_Scene*>(p);
    // The table's method takes the session and the text by address, so it could replace the
    // caller's string; the text is therefore read again after the call.
    LONG session = id_;
    BSTR text = platform::com::BstrFromAnsi("[@Scene.Width()]");
    BSTR result = nullptr;
    EXPECT_EQ(early->SceneGetKeywordsText(&session, &text, &result), S_OK);
    EXPECT_EQ(platform::com::AnsiFromBstr(result), expected);
    EXPECT_EQ(platform::com::AnsiFromBstr(text), "[@Scene.Width()]");
    // Both strings belong to the caller, the result as well as the text passed in, and
    // QueryInterface added a reference that Release gives back.
    SysFreeString(result);
    SysFreeString(text);
    early->Release();
    const DISPID id = IdOf(scene_, u"SceneGetKeywordsText");
    ASSERT_NE(id, DISPID_UNKNOWN);
    EXPECT_EQ(InvokeId(scene_, id, {L(id_), S("[@Scene.Width()]")}).Text(), expected);
}

TEST_F(SceneTextsClass, ASceneTextExpandsEachExpression) {
    const std::string width = SceneKeyword("@Scene.Width()");
    ASSERT_FALSE(width.empty());
    EXPECT_EQ(Call(scene_, u"SceneGetKeywordsText", {L(id_), S("x@Scene.Width()y")}).Text(),
              "x" + width + "y");
    for (const char* unchanged : {"an @ and no closing", "write to x@y.fr", ""})
        EXPECT_EQ(Call(scene_, u"SceneGetKeywordsText", {L(id_), S(unchanged)}).Text(), unchanged);
    // A keyword the engine does not know is kept as it keeps it.
    EXPECT_EQ(Call(scene_, u"SceneGetKeywordsText", {L(id_), S("a@Nothing.Here()b")}).Text(),
              "a" + SceneKeyword("@Nothing.Here()") + "b");
}

TEST_F(SceneTextsClass, ASceneTextFromAFile) {
    const std::string file = folder_ + "/text.txt";
    // The length is given because a plain literal would end at the NUL: 16 characters of text, the
    // NUL and the 4 of "tail" make 21.
    testsupport::WriteHostFile(file, std::string("w=@Scene.Width()\0tail", 21));
    EXPECT_EQ(Call(scene_, u"SceneGetKeywordsTextFromFiles", {L(id_), S(file)}).Text(),
              "w=" + SceneKeyword("@Scene.Width()"))
        << "cut at the first NUL";
    EXPECT_EQ(Call(scene_, u"SceneGetKeywordsTextFromFiles", {L(id_), S(folder_ + "/none.txt")}).Text(),
              "");
    EXPECT_EQ(Call(scene_, u"SceneGetKeywordsTextFromFiles", {L(id_), S("")}).Text(), "");
}

// The width and height of a baseline or progressive JPEG; 0 x 0 when the file is none.
std::pair<int, int> JpegSize(const std::string& bytes) {
    // Starts after the two-byte start marker and steps from segment to segment. The bound keeps
    // the bytes up to i + 8, the last one read, inside the data; an empty string skips the loop
    // and gives 0 x 0.
    for (size_t i = 2; i + 9 < bytes.size();) {
        if (uint8_t(bytes[i]) != 0xFF) return {0, 0};
        const uint8_t marker = uint8_t(bytes[i + 1]);
        const size_t length = size_t(uint8_t(bytes[i + 2]) << 8 | uint8_t(bytes[i + 3]));
        // A frame header stores the height at i + 5 and the width at i + 7, high byte first, so
        // the two are swapped here to return the width first.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {uint8_t(bytes[i + 7]) << 8 | uint8_t(bytes[i + 8]),
                    uint8_t(bytes[i + 5]) << 8 | uint8_t(bytes[i + 6])};
        // The stored length counts its own two bytes but not the two of the marker: a segment at 2
        // with length 16 is followed by one at 20.
        i += 2 + length;
    }
    return {0, 0};
}

TEST_F(SceneTextsClass, AnObjectTextReadsEveryNameInTheObjectClass) {
    const int32_t unit = Place("FOUR", 300);
    ASSERT_GE(unit, 0);
    const std::string width = ObjectKeyword(unit, "@Object.Width()");
    ASSERT_FALSE(width.empty());
    // The last two numbers are the width and height of an exported image, and the folder is where
    // it is written; texts without an image expression leave the folder empty.
    auto text = [&](const char* t, const std::string& dir = "") {
        return Call(scene_, u"ObjectGetKeywordsText", {L(id_), L(unit), S(t), S(dir), L(64), L(48)})
            .Text();
    };
    EXPECT_EQ(text("w=@Scene.Width()."), "w=" + width + ".");
    EXPECT_NE(width, SceneKeyword("@Scene.Width()")) << "the fixture tells the two apart";
    // What the engine cannot read stays as written.
    EXPECT_EQ(text("write to x@y.fr (home)"), "write to x@y.fr (home)");
    // The value changes from call to call, so its range is checked. stol throws if the expression
    // was left in the text, which fails the test as well.
    const long random = std::stol(text("@System.Random()"));
    EXPECT_GE(random, 0);
    EXPECT_LT(random, 32000);

    const std::string reference = ObjectKeyword(unit, "@Object.CatalogueReference()");
    ASSERT_FALSE(reference.empty());
    // An image expression has two results: the object's reference takes its place in the text, and
    // the picture is written to the folder under the name SafeFileName makes of that reference.
    EXPECT_EQ(text("[@Object.3D()]", folder_ + "/"), "[" + reference + "]");
    const std::string image = ReadFile(folder_ + "/" + texts::SafeFileName(reference) + ".JPG");
    EXPECT_EQ(JpegSize(image), std::make_pair(64, 48));
}

TEST_F(SceneTextsClass, TablesOfAHeadingWithoutParentsAreEmpty) {
    // With an object placed, the empty tables below come from heading 1 having no parents and not
    // from an empty scene.
    ASSERT_GE(Place("FOUR", 300), 0);
    EXPECT_EQ(Call(scene_, u"HeadingGetArticlesTable",
                   {L(id_), L(1), B(false), S("H##"), S("R\xA7\xA7"), S("A\xA7\xA7"), S("F"), S(""),
                    L(32), L(32)})
                  .Text(),
              "");
    EXPECT_EQ(Call(scene_, u"HeadingGetGenericFinishesTable",
                   {L(id_), L(1), S("H##"), S("R**"), S("A**"), S("F")})
                  .Text(),
              "");
    EXPECT_EQ(Call(scene_, u"HeadingGetArticlesTableFromFiles",
                   {L(id_), L(1), B(false), S(""), S(""), S(""), S(""), S(""), L(32), L(32)})
                  .Text(),
              "");
}

TEST_F(SceneTextsClass, AnExpandedConfigurationOfABadTextIsEmpty) {
    for (const char* bad : {"", "1,2", "x;;1"})
        EXPECT_EQ(
            Call(scene_, u"GenericGetExpandedFinishesConfig", {L(id_), L(1), S(bad)}).Text(), "")
            << bad;
}

TEST_F(SceneTextsClass, SubstitutingAnObjectExportsTheView) {
    const int32_t unit = Place("FOUR", 300);
    ASSERT_GE(unit, 0);
    auto mode = Engine<int (*)(int32_t)>("SV0001");
    const int before = mode(id_);
    const std::string file = folder_ + "/view.jpg";
    // A mode other than the current one is asked for, 3 when it is already 4 and 4 otherwise; with
    // the same mode, a missing restore could not be noticed.
    const LONG other = before == 4 ? 3 : 4;
    Answer a = Call(scene_, u"ObjectSubstituteAndFileExportView",
                    {L(id_), L(unit), S("FOUR"), L(1), L(other), S(file), L(80), L(60), S(""),
                     B(false), L(75), L(0)});
    ASSERT_EQ(a.hr, S_OK) << a.Description();
    EXPECT_EQ(a.Bool(), VARIANT_TRUE);
    EXPECT_EQ(JpegSize(ReadFile(file)), std::make_pair(80, 60));
    EXPECT_EQ(mode(id_), before) << "the view mode is set back";
    // An object that is not there has no sizes to place another article with.
    Answer missing = Call(scene_, u"ObjectSubstituteAndFileExportView",
                          {L(id_), L(999999), S("FOUR"), L(1), L(before), S(file), L(80), L(60),
                           S(""), B(false), L(75), L(0)});
    EXPECT_EQ(missing.hr, DISP_E_EXCEPTION);
}

// Two headings in the installation's configuration, in place of its own, for the test's life:
// "Meubles" of a topic no demo article has and "Autres" of none, which takes every article
// placed.
class SceneHeadingTables : public SceneTextsClass {
  protected:
    // The headings must be in place before the base class makes the scene. If a write fails, SetUp
    // ends here, but TearDown still runs and puts the saved section back.
    void SetUp() override {
        ini_ = EngineFile("SPACE.INI");
        // In place of the installation's own headings, which come back afterwards.
        const DWORD kept = GetPrivateProfileSectionA("Headings", own_, sizeof own_, ini_.c_str());
        ownSize_ = kept;
        // A null key removes the whole section, so no heading of the installation remains beside
        // the two written next.
        WritePrivateProfileStringA("Headings", nullptr, nullptr, ini_.c_str());
        ASSERT_TRUE(WritePrivateProfileStringA(
            "Headings", "Heading1", "Meubles, -1, 99,0,-1,0,-1,0,-1,0, 0 ,0,0,0,0", ini_.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA(
            "Headings", "Heading2", "Autres, -1, -1,0,-1,0,-1,0,-1,0, 0 ,0,0,0,0", ini_.c_str()));
        SceneTextsClass::SetUp(); // the new scene reads them
    }
    void TearDown() override {
        WritePrivateProfileStringA("Headings", nullptr, nullptr, ini_.c_str());
        // With nothing saved, the section stays removed, as it was before the test.
        if (ownSize_ > 0) WritePrivateProfileSectionA("Headings", own_, ini_.c_str());
        SceneTextsClass::TearDown();
    }
    std::string ini_;
    char own_[4096] = {};
    DWORD ownSize_ = 0;
};

TEST_F(SceneHeadingTables, RowsAlternateByParentAndUnpricedParentsHaveNone) {
    const int32_t first = Place("FOUR", 300), second = Place("FOUR", 1300);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The engine counts headings from 0 and the class from 1: heading 1 here is the one that
    // table(2) asks for.
    auto parents = Engine<int (*)(int32_t, int, int)>("SH1000");
    ASSERT_EQ(parents(id_, 1, 0), 2) << "both ovens are in the second heading";
    ASSERT_EQ(parents(id_, 0, 0), 0);
    const std::string sid = std::to_string(id_);
    auto table = [&](LONG heading) {
        return Call(scene_, u"HeadingGetArticlesTable",
                    {L(id_), L(heading), B(false), S("H##"),
                     S("R\xA7\xA7 @Object.Width()|"), S("A\xA7\xA7 @Object.Width()|"), S("F"),
                     S(folder_ + "/"), L(32), L(32)})
            .Text();
    };
    auto parentId = Engine<int32_t (*)(int32_t, int, int, int)>("SH1001");
    std::string rows[2];
    const char* kinds[2] = {"R", "A"};
    // The template is chosen by the parent's rank, so if the first oven had no price the second
    // would still use A. An unpriced parent leaves its row empty, and joining the rows then skips
    // it.
    for (int r = 0; r < 2; ++r) {
        const int32_t id = parentId(id_, 1, 0, r);
        if (!ObjectKeyword(id, "@Object.SellingUnitPriceVATIncl(2)").empty())
            rows[r] = std::string(kinds[r]) + sid + " " + ObjectKeyword(id, "@Object.Width()") + "|";
    }
    // Two empty rows would reduce the comparison to a header and a footer and test no row at all.
    EXPECT_FALSE(rows[0].empty() && rows[1].empty()) << "the demo ovens have a price";
    EXPECT_EQ(table(2), "H2" + rows[0] + rows[1] + "F");
    EXPECT_EQ(table(1), "") << "a heading without parents";

    // The same templates from files.
    const std::string files[4] = {folder_ + "/h.txt", folder_ + "/r.txt", folder_ + "/a.txt",
                                  folder_ + "/f.txt"};
    const char* content[4] = {"H##", "R\xA7\xA7 @Object.Width()|", "A\xA7\xA7 @Object.Width()|", "F"};
    for (int i = 0; i < 4; ++i)
        testsupport::WriteHostFile(files[i], content[i]);
    EXPECT_EQ(Call(scene_, u"HeadingGetArticlesTableFromFiles",
                   {L(id_), L(2), B(false), S(files[0]), S(files[1]), S(files[2]), S(files[3]),
                    S(folder_ + "/"), L(32), L(32)})
                  .Text(),
              "H2" + rows[0] + rows[1] + "F");

    // Without a generic, no finish type of the heading has a chosen name: header and footer.
    EXPECT_EQ(Call(scene_, u"HeadingGetGenericFinishesTable",
                   {L(id_), L(2), S("H##|"), S("R**"), S("A**"), S("F##")})
                  .Text(),
              "H2|F2");
    // An empty file name and a file that does not exist both stand for an empty template. The
    // header read from the file has no "|", hence "H2F".
    EXPECT_EQ(Call(scene_, u"HeadingGetGenericFinishesTableFromFiles",
                   {L(id_), L(2), S(files[0]), S(""), S(folder_ + "/none.txt"), S(files[3])})
                  .Text(),
              "H2F");
}

// The demo catalogue's generic: the names and finishes the catalogue gives for a type, the
// chosen one marked (names untranslated where the dictionary has no entry for them).
TEST_F(SceneTextsClass, AnExpandedConfigurationNamesTheCatalogueFinishes) {
    ASSERT_GE(Place("FOUR", 300), 0);
    auto typeName = Engine<int (*)(int32_t, const char*, int16_t, char*)>("CG0004");
    auto finish = Engine<int (*)(int32_t, const char*, int16_t, int, char*, char*)>("CG0007");
    auto translate = Engine<int (*)(int32_t, const char*, const char*, char*, int)>("CD0005");
    char language[16] = {};
    ASSERT_EQ(Engine<int (*)(int32_t, char*)>("A10008")(id_, language), 1);
    // Falls back to the name itself when the call fails or yields an empty text, the same rule the
    // expanded configuration is held to.
    auto translated = [&](const char* name) {
        char out[128] = {};
        return translate(0, name, language, out, sizeof out) && out[0] ? std::string(out)
                                                                       : std::string(name);
    };
    char name[1024] = {};
    ASSERT_NE(typeName(id_, "DEMO.cat", 1, name), 0);
    // One bar ends the single type's name and the second opens its list of finishes.
    std::string expected = translated(name) + "||";
    int finishes = 0;
    for (int k = 0;; ++k) {
        char code[32] = {}, finishName[128] = {};
        if (!finish(id_, "DEMO.cat", 1, k, code, finishName)) break;
        // Rank 1 gets the mark because the configuration passed below, "1,;;1,", chooses finish 1
        // of type 1.
        expected += std::string(k == 1 ? "&" : "") + code + ";" + translated(finishName) + "|";
        ++finishes;
    }
    // With fewer than two finishes there would be no rank 1, and the mark would go untested.
    ASSERT_GE(finishes, 2);
    EXPECT_EQ(Call(scene_, u"GenericGetExpandedFinishesConfig", {L(id_), L(1), S("1,;;1,")}).Text(),
              expected);
    // A generic that is not there has no catalogue to spell out.
    EXPECT_EQ(Call(scene_, u"GenericGetExpandedFinishesConfig", {L(id_), L(9), S("1;;1")}).Text(),
              "");
}

} // namespace
