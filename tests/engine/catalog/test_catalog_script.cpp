// The block script language: tokens, attribute names, axis values and expressions, the
// marking of unknown codes, and texts that are damaged or extreme.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_script.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// One expected token. The defaults of -1 stand for "names no attribute" and "no attribute list
// follows", so a row states just what differs from a plain word.
struct Tok {
    int kind;
    std::string text;
    int attribute = -1;
    int hasAttributes = -1;
    int quoting = 0;
};

// Copies the tokens out of their lists and points each text at a static store, so the result
// outlives the lists. That store is shared by every call: the texts of one result are valid only
// until the next call of Tokens.
std::vector<SCRIPTTOKEN> Tokens(const char* script, int* result = nullptr) {
    LIST tokens;
    VLIST texts;
    SCRIPT_CreateTokenLists(&tokens, &texts);
    const int r = SCRIPT_Tokenize(script, &tokens, &texts);
    if (result) *result = r;
    std::vector<SCRIPTTOKEN> out;
    for (int i = 0; i < tokens.count; ++i)
        out.push_back(*static_cast<SCRIPTTOKEN*>(tokens.UseItem(i)));
    // Texts are checked while the lists live: copy them into owned strings.
    static std::vector<std::string> keep;
    keep.clear();
    // The reserve must cover every token before the first pointer is taken. A short std::string
    // holds its characters inside the object, so a reallocation would move them and leave earlier
    // t.text pointers dangling.
    keep.reserve(out.size());
    for (SCRIPTTOKEN& t : out) {
        keep.emplace_back(t.text);
        t.text = keep.back().data();
    }
    tokens.Destroy();
    texts.Destroy();
    return out;
}

// Builds owned strings, so unlike the tokens themselves this result stays valid when Tokens runs
// again.
std::vector<std::string> Texts(const char* script) {
    std::vector<std::string> out;
    for (const SCRIPTTOKEN& t : Tokens(script))
        out.emplace_back(t.text);
    return out;
}

} // namespace

TEST(ScriptTokens, CallWithAttributesAndOperator) {
    const std::vector<SCRIPTTOKEN> t = Tokens("A(L=600,P=580) + B");
    ASSERT_EQ(t.size(), 5u);
    // Parentheses and the comma give no token of their own. The words inside them come out as kind
    // 1 with their attribute index, and just the name directly before the list has hasAttributes
    // 1.
    const Tok want[] = {{0, "A", -1, 1, 0},
                        {1, "L=600", 3, -1, 0},
                        {1, "P=580", 4, -1, 0},
                        {4, "+", -1, -1, 0},
                        {0, "B", -1, -1, 0}};
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].kind, want[i].kind) << i;
        EXPECT_STREQ(t[i].text, want[i].text.c_str()) << i;
        EXPECT_EQ(t[i].attribute, want[i].attribute) << i;
        EXPECT_EQ(t[i].hasAttributes, want[i].hasAttributes) << i;
        // The length counts the closing zero: "L=600" has five characters and a length of 6.
        EXPECT_EQ(t[i].length, int(want[i].text.size()) + 1) << i;
    }
    EXPECT_EQ(t[0].position, 0);
    // Positions are offsets into the script, counted from 0: "A(" takes 0 and 1, so L=600 starts
    // at 2. The closing parenthesis is at 13 and a blank at 14, which puts the plus at 15.
    EXPECT_EQ(t[1].position, 2);
    EXPECT_EQ(t[3].position, 15);
    EXPECT_EQ(t[4].position, 17);
}

TEST(ScriptTokens, LexicalRules) {
    struct Case {
        const char* script;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"A(COLOR=\"light grey\")", {"A", "COLOR=light grey"}},
        {"A(H=12\")", {"A", "H=12\""}},  // an inch mark after a digit stays
        {"A(H=12 \")", {"A", "H=12\""}}, // blanks before it do not count
        {"A // x\r\nB", {"A", "B"}},
        {"A(L=600, P = 580)", {"A", "L=600", "P=580"}}, // blanks vanish inside ()
        {"A(L=\"6", {"A"}},                             // an unclosed quote ends the text
        {"A(X=1) B(\"open", {"A", "X=1", "B"}},
        {"[A B](Z=720)", {"[", "A", "B", "]", "Z=720"}},
        {"A/B+C", {"A", "/", "B", "+", "C"}},
        {"{A A}", {"{", "A", "A", "}"}},
        {"@var(\"LG\"=600) A(L=\"LG\")", {"@var", "\"LG\"=600", "A", "L=\"LG\""}},
        {"A((X=1))", {"A", "X=1"}},  // nested parentheses still end words
        {"\"A B\"", {"\"A", "B\""}}, // quotes only count inside ()
        {"", {}},
        {"   \t\r\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(c.script), c.texts) << c.script;
}

TEST(ScriptTokens, KindsQuotingAndGroups) {
    // The two quoting values differ by where the quote opens: 1 when it follows COLOR=, 3 when the
    // word itself starts with it. An unquoted word has 0.
    std::vector<SCRIPTTOKEN> t = Tokens("A(COLOR=\"light grey\", \"free text\")");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].quoting, 1);
    EXPECT_EQ(t[1].attribute, SCRIPT_AttributeIndex("COLOR"));
    EXPECT_EQ(t[2].quoting, 3);
    EXPECT_EQ(t[2].attribute, -1) << "a word that began with a quote names no attribute";

    t = Tokens("@VAR(X=1) @Lien(A) @wizard(w) [ A B ] {C}");
    std::vector<int> kinds;
    for (const SCRIPTTOKEN& k : t)
        kinds.push_back(k.kind);
    // Keywords match in any letter case. A word inside parentheses is kind 1 even without an
    // equals sign, so the A of @Lien(A) is 1 while the A between the brackets is 0.
    EXPECT_EQ(kinds, (std::vector<int>{8, 1, 23, 1, 19, 1, 2, 0, 0, 3, 6, 0, 7}));

    // Group attributes: tokens standing directly in the group learn the distance to the
    // list; a nested group's tokens do not.
    t = Tokens("[A [B] C](Z=720)");
    ASSERT_EQ(t.size(), 8u); // [ A [ B ] C ] Z=720
    // An opening bracket already carries the depth of the group it opens, so the inner bracket and
    // the B inside it both have 2.
    EXPECT_EQ(t[0].depth, 1);
    EXPECT_EQ(t[2].depth, 2);
    EXPECT_EQ(t[3].depth, 2);
    EXPECT_EQ(t[6].hasAttributes, 1);
    // The distance is added to the token's own index: A at 1 plus 6 and C at 5 plus 2 both reach
    // Z=720 at 7. B belongs to the inner group, which has no list, and keeps -1.
    EXPECT_EQ(t[1].groupAttributes, 6);
    EXPECT_EQ(t[5].groupAttributes, 2);
    EXPECT_EQ(t[3].groupAttributes, -1);
    EXPECT_EQ(t[2].groupAttributes, -1);
}

TEST(ScriptNames, AttributesKeywordsAndMarkers) {
    EXPECT_EQ(SCRIPT_AttributeIndex("X"), 0);
    EXPECT_EQ(SCRIPT_AttributeIndex("TYPECONSTR"), 157);
    // The name ends at an equals sign or a comma and is compared as a whole, without regard to
    // case. That is why XX=1 does not match X, and an empty name or a null pointer gives -1.
    EXPECT_EQ(SCRIPT_AttributeIndex("typeconstr=a"), 157);
    EXPECT_EQ(SCRIPT_AttributeIndex("q,2"), 61);
    EXPECT_EQ(SCRIPT_AttributeIndex("XX=1"), -1);
    EXPECT_EQ(SCRIPT_AttributeIndex("=1"), -1);
    EXPECT_EQ(SCRIPT_AttributeIndex(""), -1);
    EXPECT_EQ(SCRIPT_AttributeIndex(nullptr), -1);
    // The round trip also proves the names distinct: a lookup returns one index, so a name entered
    // twice would fail at one of its two places.
    for (int i = 0; i < kScriptAttributeCount; ++i)
        EXPECT_EQ(SCRIPT_AttributeIndex(SCRIPT_AttributeName(i)), i) << SCRIPT_AttributeName(i);
    EXPECT_EQ(SCRIPT_AttributeName(158), nullptr);
    EXPECT_EQ(SCRIPT_AttributeName(-1), nullptr);

    EXPECT_EQ(SCRIPT_KindOfWord("@PRICE"), 17);
    // The whole word has to match. A longer word that merely begins with a keyword falls back to
    // 0, the kind of a plain word.
    EXPECT_EQ(SCRIPT_KindOfWord("@prices"), 0);
    EXPECT_EQ(SCRIPT_KindOfWord("/"), 5);
    EXPECT_STREQ(SCRIPT_KindText(23), "@lien");
    EXPECT_STREQ(SCRIPT_KindText(99), "");

    EXPECT_EQ(SCRIPT_FinishTextureCode("@TF1"), 19);
    EXPECT_EQ(SCRIPT_FinishTextureCode("@to2"), 4);
    EXPECT_EQ(SCRIPT_FinishTextureCode("@tf9"), -1);
    EXPECT_STREQ(SCRIPT_FinishTextureName(26), "@tm8");
    EXPECT_EQ(SCRIPT_FinishTextureName(0), nullptr);
}

class ScriptValues : public BlockCatalogue {
  protected:
    // Appends a default record to the constants and fills in the last one, with the number at byte
    // 100 and the value at byte 104. A failed ASSERT leaves just this helper, so the calling test
    // would go on without the constant.
    void Constant(int number, int value) {
        ASSERT_EQ(c()->InsertDefaultItem(67, 0, -1), 1);
        uint8_t* rec = static_cast<uint8_t*>(
            c()->UseList(kCatListConstants)->UseItem(c()->UseList(kCatListConstants)->count - 1));
        Put16(rec, 100, number);
        Put16(rec, 104, value);
    }
    // Sets the catalogue alone; a test adds variables or overrides itself. The pointer does not
    // own the catalogue, so a context must not outlive the fixture.
    SCRIPTCONTEXT Context() const {
        SCRIPTCONTEXT cx;
        cx.catalogue = cat_.get();
        return cx;
    }
};

TEST_F(ScriptValues, AxisWithFractionDimensionAndConstant) {
    Constant(3, 40);
    VPOINT3D p;
    p.Init();
    uint8_t signs = 0;
    int s = 0;
    ASSERT_EQ(SCRIPT_ParseAxis(Context(), "1/2L+Cc3", 0, 0, &p, &signs, &s), 1);
    EXPECT_EQ(p.axis[0].num, 1);
    EXPECT_EQ(p.axis[0].den, 2);
    EXPECT_EQ(p.GetAxisDim(0), 0);
    // The constant's value is already in the offset, while ref keeps its number: Cc3 gives offset
    // 40 and ref 3. The sign mask is 8 for this plus on axis 0; the table below has 2 for a minus
    // on axis 1.
    EXPECT_EQ(p.GetOffset(0), 40);
    EXPECT_EQ(p.ref[0], 3);
    EXPECT_EQ(signs, 8);
    EXPECT_EQ(s, 0);

    struct Case {
        const char* text;
        int axis;
        int num, den, dim;
        int32_t offset;
        int ref;
        int signs;
        int sBit;
    };
    // With no dimension letter the dimension is that of the axis passed in, as for -20 on axis 2.
    // Constant terms add up: P+Cc3+Cc3+5 is 40 + 40 + 5 = 85, and as one ref cannot name two terms
    // it stays 0.
    const Case cases[] = {
        {"600", 0, 0, 1, 0, 600, 0, 0, 0},
        {"-20", 2, 0, 1, 2, -20, 0, 0, 0},
        {"H", 0, 1, 1, 2, 0, 0, 0, 0},       // REF alone: numerator 1
        {"1/0P-5", 1, 1, 1, 1, -5, 0, 0, 0}, // a denominator of 0 counts as 1
        {"3/4LS", 2, 3, 4, 0, 0, 0, 0, 1},
        {"L-Cc3", 1, 1, 1, 0, -40, 3, 2, 0},      // negative y term
        {"P+Cc3+Cc3+5", 0, 1, 1, 1, 85, 0, 0, 0}, // two terms keep no reference
        {"Cc3", 2, 0, 1, 2, 40, 0, 0, 0},         // a constant as a plain offset
        {"L+Cc9", 0, 1, 1, 0, 0, 9, 8, 0},        // an absent constant is 0
    };
    for (const Case& c : cases) {
        VPOINT3D q;
        q.Init();
        uint8_t sg = 0;
        // Starts at -1, a value no case expects, so a 0 in the result shows that the parser wrote
        // it.
        int sb = -1;
        ASSERT_EQ(SCRIPT_ParseAxis(Context(), c.text, c.axis, c.axis, &q, &sg, &sb), 1) << c.text;
        EXPECT_EQ(q.axis[c.axis].num, c.num) << c.text;
        EXPECT_EQ(q.axis[c.axis].den, c.den) << c.text;
        EXPECT_EQ(q.GetAxisDim(c.axis), c.dim) << c.text;
        EXPECT_EQ(q.GetOffset(c.axis), c.offset) << c.text;
        EXPECT_EQ(q.ref[c.axis], c.ref) << c.text;
        EXPECT_EQ(sg, c.signs) << c.text;
        EXPECT_EQ(sb, c.sBit) << c.text;
    }
    VPOINT3D q;
    q.Init();
    // An empty text and an axis beyond 2 are refused with 0. The LC call passes null for both
    // outputs too and succeeds, so they are optional.
    EXPECT_EQ(SCRIPT_ParseAxis(Context(), "", 0, 0, &q, nullptr, nullptr), 0);
    EXPECT_EQ(SCRIPT_ParseAxis(Context(), "1", 3, 0, &q, nullptr, nullptr), 0);
    ASSERT_EQ(SCRIPT_ParseAxis(Context(), "LC", 0, 0, &q, nullptr, nullptr), 1);
    EXPECT_TRUE(q.flags & kVpArcControl) << "suffix C";
}

TEST_F(ScriptValues, ExpressionsWithVariablesConstantsAndUnits) {
    Constant(2, 15);
    // One name is stored bare and the other with its quotes. The sums below reach EP in both
    // spellings, so quotes play no part in the match.
    const SCRIPTVARIABLE vars[] = {{"LG", 600}, {"\"EP\"", 19}};
    SCRIPTCONTEXT cx = Context();
    cx.variables = vars;
    cx.variableCount = 2;
    // The constant's number comes first, then the value that replaces it. The array is attached
    // after the loop, so the cases there still read the stored 15.
    const int16_t overrides[32] = {2, 70};
    struct Case {
        const char* text;
        int asLength;
        int32_t value;
    };
    // A minus belongs to the term after it: -Cc2+5 is -15 + 5 = -10. An unknown name gives 0,
    // which the caller cannot tell from a real zero, and a number too large for 32 bits stops at
    // INT32_MAX.
    const Case cases[] = {
        {"LG", 1, 600},        {"lg", 0, 600},     {"-LG", 1, -600},
        {"100+LG", 1, 600}, // characters before a name are not counted
        {"LG+\"EP\"", 1, 619}, {"LG+EP", 1, 619},  {"LG-EP", 1, 581},
        {"Cc2", 0, 15},        {"-Cc2+5", 1, -10}, {"Cc2-5", 1, 10},
        {"LG+Cc2", 1, 615},    {"42", 0, 42},      {"-7", 1, -7},
        {"UNKNOWN", 1, 0},     {"", 1, 0},         {"99999999999", 0, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SCRIPT_Expression(cx, c.text, c.asLength), c.value) << c.text;
    cx.overrides = overrides;
    EXPECT_EQ(SCRIPT_Expression(cx, "Cc2", 0), 70) << "a call's override wins";

    EXPECT_EQ(SCRIPT_Hundredths("1.5"), 150);
    // A comma serves as the decimal sign as well. Halves round away from zero: 1,255 is 125.5
    // hundredths and becomes 126, and -0.005 is -0.5 and becomes -1.
    EXPECT_EQ(SCRIPT_Hundredths("1,255"), 126);
    EXPECT_EQ(SCRIPT_Hundredths("-0.005"), -1);
    EXPECT_EQ(SCRIPT_Hundredths("x"), 0);
    EXPECT_EQ(SCRIPT_Hundredths("99999999999"), INT32_MAX);
    EXPECT_EQ(SCRIPT_Hundredths("-99999999999.5"), INT32_MIN);
    EXPECT_EQ(SCRIPT_Hundredths(".5"), 50);
    EXPECT_EQ(SCRIPT_Hundredths("2"), 200);
}

TEST_F(ScriptValues, MarkUnknownCodes) {
    const int cat = Category("C", "C");
    Block(cat, "b", 0x1C, -1, "B");
    Block(cat, "k", 0x1C, -1, "K");
    auto mark = [&](const char* in, int list, std::string* out) {
        LIST text;
        text.Create(kLsCharStep, 1);
        // The closing zero goes into the list with the text, since the result is read back as a C
        // string. The input is copied here before out is written, so a caller may pass the same
        // string as input and output.
        text.AddItems(in, int(std::strlen(in)) + 1);
        const int r = c()->MarkUnknownCodes(&text, list, -1);
        *out = static_cast<const char*>(text.UseItems());
        text.Destroy();
        return r;
    };
    std::string out;
    EXPECT_EQ(mark("A B", 9, &out), 1);
    EXPECT_EQ(out, "?A B");
    // The result says that the text holds unknown codes, not that it was changed: this run returns
    // 1 again although it inserts nothing.
    EXPECT_EQ(mark(out.c_str(), 9, &out), 1);
    EXPECT_EQ(out, "?A B") << "a second run inserts nothing";
    EXPECT_EQ(mark("B + K(L=600)", 9, &out), 0);
    EXPECT_EQ(out, "B + K(L=600)");
    // The mark goes between the prefix and the code, so the prefix stays in front: &Y becomes &?Y.
    EXPECT_EQ(mark("!Z(CAT=\"x:1:2\") &Y !W", 9, &out), 1);
    EXPECT_EQ(out, "!Z(CAT=\"x:1:2\") &?Y !?W") << "a prefixed CAT call is skipped";
    // CAT excuses just the prefixed call. W stands in the same group without a prefix and is still
    // marked.
    EXPECT_EQ(mark("[!Z W](CAT=a)", 9, &out), 1);
    EXPECT_EQ(out, "[!Z ?W](CAT=a)") << "group attributes count for a prefixed call";
    // The Q inside the comment stays as it is, and the line break ends the comment, so the Q after
    // it is checked.
    EXPECT_EQ(mark("@dec(\"x\") B // Q\r\nQ", 9, &out), 1);
    EXPECT_EQ(out, "@dec(\"x\") B // Q\r\n?Q");

    Model("M1", 0);
    EXPECT_EQ(mark("M1 M2", 24, &out), 1);
    EXPECT_EQ(out, "M1 ?M2");
    EXPECT_EQ(mark("A", 5, &out), 0) << "only blocks and models";
    EXPECT_EQ(c()->MarkUnknownCodes(nullptr, 9, -1), 0);
}

// Damaged and extreme texts: every cut, lengthening and byte flip tokenizes without fault,
// and every token lies inside the text with a consistent length.
TEST(ScriptDamage, FlippedCutAndLengthenedScripts) {
    const std::string base =
        "@var(\"LG\"=600) [A(L=1/2L+Cc3, COLOR=\"light grey\") / !B(CAT=\"x:1:2\")](Z=720) "
        "+ {C C} // note\r\n@price(#2=12.5) &D(H=12\", Q=1,5) @lien(\"A#2,!B\")";
    auto check = [](const std::string& s) {
        LIST tokens;
        VLIST texts;
        SCRIPT_CreateTokenLists(&tokens, &texts);
        EXPECT_EQ(SCRIPT_Tokenize(s.c_str(), &tokens, &texts), 1);
        // Measured with strlen, not size(): flipping one bit of a blank (0x20) or an @ (0x40) can
        // make a zero byte, and the tokenizer sees the text end there.
        const size_t used = std::strlen(s.c_str());
        for (int i = 0; i < tokens.count; ++i) {
            const auto* t = static_cast<const SCRIPTTOKEN*>(tokens.UseItem(i));
            ASSERT_NE(t->text, nullptr);
            EXPECT_EQ(int(std::strlen(t->text)) + 1, t->length);
            EXPECT_GE(t->position, 0);
            EXPECT_LE(size_t(t->position), used);
            EXPECT_GE(t->kind, 0);
            EXPECT_LT(t->kind, kTokKindCount);
            EXPECT_GE(t->attribute, -1);
            EXPECT_LT(t->attribute, kScriptAttributeCount);
            if (t->groupAttributes > 0) {
                EXPECT_LT(i + t->groupAttributes, tokens.count + 1);
            }
        }
        tokens.Destroy();
        texts.Destroy();
    };
    // Runs from the empty text to the whole one, so a cut falls inside each quote, group, comment
    // and number once.
    for (size_t n = 0; n <= base.size(); ++n)
        check(base.substr(0, n));
    check(base + base + std::string(300, '('));
    // The text before has closed its groups, so these closers meet no open bracket or brace.
    check(base + std::string(500, ']') + std::string(500, '}'));
    // The seed is fixed and the raw generator output is used, which the standard defines exactly,
    // so a failing round can be repeated.
    std::mt19937 rng(27);
    for (int round = 0; round < 300; ++round) {
        std::string s = base;
        for (int k = 0; k < 4; ++k)
            s[rng() % s.size()] ^= char(1u << (rng() % 8));
        check(s);
    }
    // Extreme counts: thousands of tokens and one word far longer than a text cluster.
    std::string many;
    // Each repeat gives three tokens, 9000 in all, and the text ends on a plus with no operand
    // after it.
    for (int i = 0; i < 3000; ++i)
        many += "A(X=1) + ";
    check(many);
    check(std::string(5000, 'W') + "(" + std::string(5000, 'V') + ")");
}
