// String library: tokenizer, strict parsers, pieces, padding, case and file names.
#include "engine/base/hooks.h"
#include "engine/base/string.h"
#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the tokenizer table: n counts fields from 0, result is the expected return value and
// field the text expected in the output. A row whose field does not exist expects 0 and an emptied
// output, not an untouched one.
struct TokenCase {
    const char* text;
    char separator;
    int n;
    bool quotes;
    int result;
    const char* field;
};

// The one bounded copy of the engine: at most size - 1 characters and a NUL, from a text, a
// C text read no further than it copies (a fixed-width field need not end), or a null one;
// nothing without a buffer or room. The padded form zeroes the rest of the field.
TEST(StringCopies, CopiesAreCutToTheBufferAndPaddedOnRequest) {
    // Stands for a fixed-width record field. A copy that measured it with strlen first would read
    // past the fourth character.
    const char field[4] = {'A', 'B', 'C', 'D'}; // a full field: no NUL anywhere
    struct {
        const char* name;
        std::function<bool(char*, std::ptrdiff_t)> copy;
        std::ptrdiff_t size;
        bool ok;
        std::string expected;
    } cases[] = {
        {"text that fits",
         [](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, std::string("abc")); }, 8,
         true, "abc"},
        {"text cut",
         [](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, std::string("abcdef")); }, 4,
         true, "abc"},
        {"C text cut", [](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, "abcdef"); }, 3,
         true, "ab"},
        {"field without NUL",
         [&](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, field); }, 5, true, "ABCD"},
        {"null C text",
         [](char* o, std::ptrdiff_t n) {
             return orvex::CopyCut(o, n, static_cast<const char*>(nullptr));
         },
         8, true, ""},
        {"room for the NUL only",
         [](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, "abc"); }, 1, true, ""},
        {"no room", [](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, "abc"); }, 0, false,
         "########"},
        {"negative room", [](char* o, std::ptrdiff_t n) { return orvex::CopyCut(o, n, "abc"); }, -5,
         false, "########"},
    };
    for (const auto& c : cases) {
        // Eight marks and a NUL. The refused copies expect all eight marks back, which shows that
        // a copy without room writes nothing, not even a NUL.
        char buffer[9] = "########";
        EXPECT_EQ(c.copy(buffer, c.size), c.ok) << c.name;
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
    }
    EXPECT_FALSE(orvex::CopyCut(nullptr, 8, "abc"));

    // The text may lie in the buffer itself (a tail moved to the front).
    char inPlace[16] = "xx-tail";
    // The view measures the tail before anything is written. Source bytes 3 to 6 overlap
    // destination bytes 0 to 4, so a copy that does not allow for overlap could spoil the text
    // while moving it.
    EXPECT_TRUE(orvex::CopyCut(inPlace, sizeof inPlace, std::string_view(inPlace + 3)));
    EXPECT_STREQ(inPlace, "tail");

    char padded[8];
    std::memset(padded, '#', sizeof padded);
    EXPECT_TRUE(orvex::CopyPadded(padded, sizeof padded, "ab"));
    // The length is given on both sides so that the zeroes after "ab" are compared too; a C text
    // comparison would stop at the first one.
    EXPECT_EQ(std::string(padded, sizeof padded), std::string("ab\0\0\0\0\0\0", 8));
    std::memset(padded, '#', sizeof padded);
    // The size bounds the padding as well as the text. With room for 4, three characters of the
    // full field and a NUL are written, and bytes 4 to 7 keep their marks.
    EXPECT_TRUE(orvex::CopyPadded(padded, 4, field));
    EXPECT_EQ(std::string(padded, sizeof padded), std::string("ABC\0####", 8));
    EXPECT_FALSE(orvex::CopyPadded(padded, 0, "ab"));

    // Fixed-width fields read back: up to the first NUL, or the whole field when it is full.
    const char shortField[6] = {'a', 'b', 0, 'z', 'z', 'z'};
    EXPECT_EQ(orvex::FieldText(shortField), "ab");
    EXPECT_EQ(orvex::FieldText(field), "ABCD");
    // The array form takes its width from the type, here 4; with a pointer the width is passed,
    // and 2 stops the read after "AB". A null pointer reads as an empty text whatever the width.
    EXPECT_EQ(orvex::FieldText(field, 2), "AB");
    EXPECT_EQ(orvex::FieldText(nullptr, 8), "");
}

TEST(StringTokens, FieldsSkipGroupsAndTrimBlanks) {
    // Separators inside a group do not count: in "f(1,2),3" field 0 is "f(1,2)" and field 1 is
    // "3". Only the kind that opened a group is counted up and down, so in "(a,[b),e" the first
    // closing parenthesis ends it. An empty text still has a field 0, but no field 1.
    const TokenCase cases[] = {
        {"a, (b,c) ,d", ',', 0, false, 1, "a"},
        {"a, (b,c) ,d", ',', 1, false, 1, "(b,c)"},
        {"a, (b,c) ,d", ',', 2, false, 1, "d"},
        {"a, (b,c) ,d", ',', 3, false, 0, ""},
        {"", ',', 0, false, 1, ""},
        {"", ',', 1, false, 0, ""},
        {"a,,b", ',', 1, false, 1, ""},
        {"a,,b", ',', 2, false, 1, "b"},
        {"f(1,2),3", ',', 0, false, 1, "f(1,2)"},
        {"f(1,2),3", ',', 1, false, 1, "3"},
        {"x,\"y,z\"", ',', 1, true, 1, "\"y,z\""},
        {"x,\"y,z\"", ',', 1, false, 1, "\"y"},
        {"[a;b];{c;d};e", ';', 1, false, 1, "{c;d}"},
        {"((a,b),c),d", ',', 1, false, 1, "d"},
        {"(a,[b),e", ',', 1, false, 1, "e"}, // other kinds inside are not counted
        {"(a,(b),c),d", ',', 1, false, 1, "d"},
        {"\x01"
         "a,b\x01,c",
         ',', 1, false, 1, "c"},
        {"(a,b", ',', 1, false, 0, ""}, // an open group runs to the end
        {"a;b,c;d", ';', 1, false, 1, "b,c"},
        {"  x  ;y", ';', 0, false, 1, "x"},
    };
    for (const auto& c : cases) {
        // The old content makes the rows with result 0 meaningful: the tokenizer has to empty the
        // buffer itself when the field is missing.
        char out[64] = "junk";
        int r = STRING_GetTokenEx(c.text, out, sizeof out, c.separator, c.n, c.quotes);
        EXPECT_EQ(r, c.result) << c.text << " n=" << c.n;
        EXPECT_STREQ(out, c.field) << c.text << " n=" << c.n;
    }
}

TEST(StringTokens, NamedFormsAndSizes) {
    char out[8];
    // The return value tells that the field exists, not that it fitted: eleven characters are cut
    // to seven and the result is still 1.
    EXPECT_EQ(ST4("abcdefghijk,2", out, sizeof out, ',', 0), 1);
    EXPECT_STREQ(out, "abcdefg"); // cut to the buffer
    EXPECT_EQ(STRING_GetTokenConsideringQuotes("x,\"y,z\"", out, sizeof out, ',', 1), 1);
    EXPECT_STREQ(out, "\"y,z\"");
    // The same text as above with quotes left uncounted: the comma between them separates, and
    // field 1 is only the part before it.
    EXPECT_EQ(ST4("x,\"y,z\"", out, sizeof out, ',', 1), 1);
    EXPECT_STREQ(out, "\"y");
    // A null text and a negative field number count as a missing field.
    EXPECT_EQ(ST4(nullptr, out, sizeof out, ',', 0), 0);
    EXPECT_EQ(ST4("a", out, sizeof out, ',', -1), 0);
    EXPECT_EQ(ST4("a,b", nullptr, 0, ',', 1), 1); // only the existence asked
}

TEST(StringTokens, UnquotedFields) {
    // The quotes come off before the blanks are trimmed, so a quoted " b " gives "b", and an
    // escaped quote loses its backslash. The missing field expects an empty output even though the
    // buffer starts uninitialised.
    struct {
        const char* text;
        int n;
        int result;
        const char* field;
    } cases[] = {
        {"a,\"b,c\",d", 1, 1, "b,c"},
        {"a,\" b \",d", 1, 1, "b"},
        {"a,\"say \\\"hi\\\"\",d", 1, 1, "say \"hi\""},
        {"a,plain,d", 1, 1, "plain"},
        // A lone escaped quote opens a private-quote group that runs to the end.
        {"a,it\\\"s,d", 1, 1, "it\"s,d"},
        {"a,b", 2, 0, ""},
    };
    for (const auto& c : cases) {
        char out[32];
        EXPECT_EQ(ST4WQ(c.text, out, sizeof out, ',', c.n), c.result) << c.text;
        EXPECT_STREQ(out, c.field) << c.text;
    }
}

TEST(StringTokens, TokenLongsReadLikeAtol) {
    int32_t v = 99;
    // The number stops at the first character that is not a digit, so "20x" gives 20. The result
    // only says that the field exists: "z" below also returns 1, with the value 0.
    EXPECT_EQ(STRING_ReadTokenLong("10, 20x ,z", &v, ',', 1), 1);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(STRING_ReadTokenLong("10,20,z", &v, ',', 2), 1);
    EXPECT_EQ(v, 0);
    v = 7;
    // A missing field leaves the caller's variable alone, so a default set beforehand survives.
    EXPECT_EQ(STRING_ReadTokenLong("10", &v, ',', 1), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(STRING_GetTokenLong("1,-42", ',', 1), -42);
    // This form returns the number itself, so a missing field cannot be told from a field holding
    // 0; STRING_ReadTokenLong makes the difference.
    EXPECT_EQ(STRING_GetTokenLong("1,-42", ',', 5), 0);
    // Numbers beyond 32 bits stop at the nearest limit instead of wrapping.
    EXPECT_EQ(STRING_GetTokenLong("99999999999", ',', 0), INT32_MAX);
    EXPECT_EQ(STRING_GetTokenLong("-99999999999", ',', 0), INT32_MIN);
}

TEST(StringTokens, FieldNumberOfWord) {
    // The answer counts fields from 1, unlike the field numbers given to the tokenizer, and is -1
    // when no field matches. The last argument set to 1 ignores case, accented letters included.
    EXPECT_EQ(STGTR1("pine,oak,Ash", "oak", ',', 0), 2);
    EXPECT_EQ(STGTR1("pine,oak,Ash", "ash", ',', 0), -1);
    EXPECT_EQ(STGTR1("pine,oak,Ash", "ash", ',', 1), 3);
    EXPECT_EQ(STGTR1("pine,oak,Ash", "ÉTÉ", ',', 1), -1);
    EXPECT_EQ(STGTR1("hiver,été", "ÉTÉ", ',', 1), 2);
    // An empty text has one empty field, which an empty word matches.
    EXPECT_EQ(STGTR1("", "", ',', 0), 1);
}

TEST(StringTokens, SplitInPlace) {
    char text[] = "a;bb;;c;";
    char* parts[8];
    // The separators are overwritten with NULs and the parts point into the text itself, so they
    // live only as long as it does. Two separators in a row and the one at the end each give an
    // empty part: five parts from four separators.
    ASSERT_EQ(ST35(text, ';', parts, 8), 5);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[1], "bb");
    EXPECT_STREQ(parts[2], "");
    EXPECT_STREQ(parts[3], "c");
    EXPECT_STREQ(parts[4], "");
    // With room left in the array, a null pointer follows the last part.
    EXPECT_EQ(parts[5], nullptr);

    char small[] = "1,2,3,4";
    char* two[2];
    // The count stops at the size of the array, which is then full and has no place for a closing
    // null.
    EXPECT_EQ(ST35(small, ',', two, 2), 2);
    EXPECT_STREQ(two[0], "1");

    char empty[] = "";
    // An empty text gives no part at all, where the tokenizer finds one empty field. The closing
    // null must replace the pointer left by the first split.
    EXPECT_EQ(ST35(empty, ',', parts, 8), 0);
    EXPECT_EQ(parts[0], nullptr);
}

TEST(StringTokens, RebuildWithReplacements) {
    char out[64];
    // A field made of the mark alone takes the field of the same number from the second text:
    // marks in fields 1 and 3 take "2" and "4", while "1" and "3" go unused.
    EXPECT_EQ(ST28(out, "a,*,c,*", "1,2,3,4", ',', '*'), 1);
    EXPECT_STREQ(out, "a,2,c,4");
    // Room for 6 keeps "a,2,c" and the NUL; the rest is dropped.
    ST28Sized(out, 6, "a,*,c,*", "1,2,3,4", ',', '*');
    EXPECT_STREQ(out, "a,2,c");
    // Two marks in one field are ordinary text, not a place to fill.
    ST28(out, "a,**,c", "1,2,3", ',', '*');
    EXPECT_STREQ(out, "a,**,c");
}

TEST(StringTokens, BracketValues) {
    char out[32];
    const char* text = "f( a(b)c ) rest";
    // The inner pair is counted, so the value ends at the second closing parenthesis and not after
    // "b". Blanks at both ends are trimmed, and the returned pointer stands just after the closing
    // character.
    char* after = ST22(text, out, sizeof out, '(', ')');
    EXPECT_STREQ(out, "a(b)c");
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after, " rest");
    // Without a matching close there is no value: the result is null and the output is emptied of
    // the previous one.
    EXPECT_EQ(ST22("f(a", out, sizeof out, '(', ')'), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ST22("abc", out, sizeof out, '(', ')'), nullptr);
    // A group of another kind inside the value is passed over whole, so the first '>' between the
    // square brackets does not close it. The tokenizer, in contrast, ignores other kinds inside a
    // group.
    ST22("x<[a>b]>", out, sizeof out, '<', '>');
    EXPECT_STREQ(out, "[a>b]");

    const char* nested = "(a[b]c(d)e)f";
    // The result points at the matching bracket itself, offset 10, not after it as with the skip
    // functions. An open group gives the end of the text, and a text that does not start with a
    // bracket gives null.
    EXPECT_EQ(ST39(nested), nested + 10);
    const char* open = "[ab";
    EXPECT_EQ(ST39(open), open + 3);
    EXPECT_EQ(ST39("x(a)"), nullptr);

    const char* src = "key=value";
    // The pointer stands after the separator, at offset 4, ready to read the value.
    EXPECT_EQ(ST40(src, out, sizeof out, '='), src + 4);
    EXPECT_STREQ(out, "key");
    // Cutting the output to two characters does not move the returned pointer, so a caller can go
    // on reading after a name that was too long.
    EXPECT_EQ(ST40(src, out, 3, '='), src + 4);
    EXPECT_STREQ(out, "ke");
    // Without the separator the whole text is the piece and the pointer is at the final NUL.
    EXPECT_EQ(ST40(src, out, sizeof out, '#'), src + 9);
    EXPECT_STREQ(out, "key=value");
}

TEST(StringTokens, SkipGroups) {
    const char* t = "(a(b)c)d";
    // The nested pair is counted, and the result is just after the outer close, offset 7. With 0
    // as the closing character nothing is skipped.
    EXPECT_EQ(STRING_SkipGroup(t, '(', ')'), t + 7);
    EXPECT_EQ(STRING_SkipGroup(t, '(', 0), t);
    EXPECT_EQ(STRING_SkipBracketGroup(t), t + 7);
    // Inside quotes a parenthesis opens nothing: the group ends at the second quote and the result
    // is offset 4.
    const char* q = "\"a(\"b";
    EXPECT_EQ(STRING_SkipBracketGroup(q), q + 4);
    const char* p = "\x01xy\x01z";
    EXPECT_EQ(STRING_SkipBracketGroup(p), p + 4);
    const char* plain = "abc";
    // A text that opens no group is returned unmoved, so a loop over a text must advance by itself
    // in that case.
    EXPECT_EQ(STRING_SkipBracketGroup(plain), plain);
    const char* open = "{never";
    EXPECT_EQ(STRING_SkipBracketGroup(open), open + 6);
}

// ---------------------------------------------------------------------------------------

TEST(StringNumbers, StrictIntegers) {
    // Blanks may surround the number but not split it or part it from its sign. Without
    // allowNegative "-0" still passes, because its value is not negative. The limits are exact:
    // 2147483647 is read and 2147483648 refused. Leading zeros do not count against a number.
    struct {
        const char* text;
        int allowNegative;
        int result;
        int32_t value;
    } cases[] = {
        {" 12 ", 0, 1, 12},
        {"+7", 0, 1, 7},
        {"12a", 1, 0, 0},
        {"1 2", 1, 0, 0},
        {"", 1, 0, 0},
        {"   ", 1, 0, 0},
        {"-1", 0, 0, 0},
        {"-1", 1, 1, -1},
        {"-0", 0, 1, 0},
        {"12345678901", 1, 0, 0},
        {"2147483647", 0, 1, 2147483647},
        {"2147483648", 0, 0, 0},
        {"9999999999", 0, 0, 0},
        {"-2147483648", 1, 1, INT32_MIN},
        {"-2147483649", 1, 0, 0},
        {"0000000042", 0, 1, 42},
        {"42\t", 0, 1, 42},
        {"42 \r\n", 0, 1, 42},
        {"+", 0, 0, 0},
        {"- 4", 1, 0, 0},
        {"4.0", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A value that no row expects: a refused text must leave it as it was.
        int32_t v = 777;
        EXPECT_EQ(ST2(c.text, &v, c.allowNegative), c.result) << "'" << c.text << "'";
        EXPECT_EQ(v, c.result ? c.value : 777) << "'" << c.text << "'";
    }
}

TEST(StringNumbers, NarrowAndUnsignedForms) {
    int16_t s = 5;
    // The value is parsed as 32 bits and only then narrowed: 70000 is accepted and stored as 70000
    // - 65536 = 4464. A caller that needs the 16-bit range has to check it separately.
    EXPECT_EQ(ST15("70000", &s, 0), 1);
    EXPECT_EQ(s, int16_t(70000 & 0xFFFF));
    EXPECT_EQ(ST15("-3", &s, 1), 1);
    EXPECT_EQ(s, -3);
    s = 5;
    EXPECT_EQ(ST15("x", &s, 1), 0);
    EXPECT_EQ(s, 5);
    uint32_t u = 0;
    EXPECT_EQ(STL15("4000", &u, 0), 1);
    EXPECT_EQ(u, 4000u);
    // With negatives allowed, -1 is stored as its 32-bit pattern, the largest unsigned value.
    EXPECT_EQ(STL15("-1", &u, 1), 1);
    EXPECT_EQ(u, 0xFFFFFFFFu);
}

TEST(StringNumbers, StrictDecimals) {
    // Comma and point both serve as the decimal mark, but only one may appear, and exponents are
    // refused. A mark alone reads as 0 with success. A blank is accepted in front but not behind,
    // though a tab behind is.
    struct {
        const char* text;
        int result;
        double value;
    } cases[] = {
        {"3,5", 1, 3.5},
        {"-0.25", 1, -0.25},
        {"1.2.3", 0, 0},
        {"1e3", 0, 0},
        {"1.5 ", 0, 0},
        {" 2.5", 1, 2.5},
        {"7.", 1, 7.0},
        {",", 1, 0},
        {".5", 1, 0.5},
        {"", 0, 0},
        {"  ", 0, 0},
        {"+4", 1, 4},
        {"1,2,3", 0, 0},
        {"12\t", 1, 12},
        {"--1", 0, 0},
        {"abc", 0, 0},
        {"100000000000", 1, 1e11},
    };
    for (const auto& c : cases) {
        // Unlike ST2, a refused text does not leave the variable alone: the rows with result 0
        // expect 0 here, not 99.
        double v = 99;
        EXPECT_EQ(ST3(c.text, &v), c.result) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(v, c.value) << "'" << c.text << "'";
    }
}

TEST(StringNumbers, HexRectanglesTabsAndDigits) {
    // Leading blanks, zeros and an x prefix are passed over and reading stops at the first
    // character that is not a hex digit, so "X10g" gives 0x10, or 16. There is no error result:
    // "zz" gives 0 just as a real zero would.
    EXPECT_EQ(ST26("0x1F"), 31u);
    EXPECT_EQ(ST26("001f"), 31u);
    EXPECT_EQ(ST26("zz"), 0u);
    EXPECT_EQ(ST26("  X10g"), 16u);
    EXPECT_EQ(ST26("FFFFFFFF"), 0xFFFFFFFFu);

    RECT r{9, 9, 9, 9};
    EXPECT_EQ(STR1("1, -2,30,40", &r), 1);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    RECT bad{9, 9, 9, 9};
    // The sides are stored as they are read: the bad third field makes the call fail after left
    // and top have already changed, while right keeps its 9. A caller that needs all or nothing
    // must parse into a copy.
    EXPECT_EQ(STR1("5,6,x,8", &bad), 0);
    EXPECT_EQ(bad.left, 5);
    EXPECT_EQ(bad.top, 6);
    EXPECT_EQ(bad.right, 9);
    EXPECT_EQ(STR1("5,6", &bad), 0);

    char text[32] = "name";
    // ST10 appends a tab and the number in place; ST11 reads the number after the last tab. A text
    // without a tab gives 0, even when it is a number itself, like "12" below.
    ST10(text, -12);
    EXPECT_STREQ(text, "name\t-12");
    EXPECT_EQ(ST11(text), -12);
    EXPECT_EQ(ST11("a\tb\t7"), 7);
    EXPECT_EQ(ST11("a\tx"), 0);
    EXPECT_EQ(ST11("12"), 0);
    char small[6] = "ab";
    // Five characters fit, so the number itself is cut: 12345 leaves only "12".
    ST10Sized(small, sizeof small, 12345);
    EXPECT_STREQ(small, "ab\t12");

    char dest[8];
    std::memset(dest, '#', sizeof dest);
    // Writes exactly five digits, zeros in front, and no NUL: the mark at offset 5 survives. The
    // returned pointer is where the next field of a record would start.
    EXPECT_EQ(STRING_SetLong(dest, 42, 5), dest + 5);
    EXPECT_EQ(std::string(dest, 6), "00042#");

    EXPECT_EQ(STRING_IsDigits("0123"), 1);
    // An empty text is not a number, although it holds no character that fails the test.
    EXPECT_EQ(STRING_IsDigits(""), 0);
    EXPECT_EQ(STRING_IsDigits("12 "), 0);
    EXPECT_EQ(STRING_IsDword("-1"), 0);
}

// ---------------------------------------------------------------------------------------

TEST(StringPieces, CopyCutAndTrim) {
    char out[16];
    EXPECT_STREQ(ST27("name.ext", out, '.'), "name");
    EXPECT_STREQ(ST27Sized("abcdefgh", out, 4, '.'), "abc");

    // These share one signature: they edit the text in place and return it. STRING_Cut stops at
    // the first separator, STRING_CutFromTheEnd at the last. ST7 strips the end, ST37 the start
    // and ST38 both, down to nothing for "----". STCC2 and ST24 remove the character wherever it
    // stands.
    struct {
        char* (*fn)(char*, char);
        const char* in;
        char c;
        const char* expected;
    } cases[] = {
        {STRING_Cut, "a.b.c", '.', "a"}, {STRING_CutFromTheEnd, "a.b.c", '.', "a.b"},
        {ST7, "xx--", '-', "xx"},        {ST37, "--xx--", '-', "xx--"},
        {ST38, "--xx--", '-', "xx"},     {ST38, "----", '-', ""},
        {STCC2, "a-b-c", '-', "abc"},    {ST24, "a b c", ' ', "abc"},
    };
    for (const auto& c : cases) {
        // A writable copy, since the routines change their argument and string literals must not
        // be modified.
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(c.fn(buf, c.c), c.expected) << c.in;
    }
    char mail[] = "user@host";
    EXPECT_STREQ(STRING_CutArobasse(mail), "user");
    char set[] = " \t;x y;\t ";
    // The second argument is a set: its characters go from both ends in whatever order they come,
    // and the blank between x and y stays.
    EXPECT_STREQ(STMT1(set, " \t;"), "x y");
    EXPECT_EQ(STCC1("a,b,,c", ','), 3);
    char swap[] = "a/b/c";
    EXPECT_STREQ(ST50(swap, '/', '\\'), "a\\b\\c");
}

TEST(StringPieces, ReplaceAndShift) {
    char text[32] = "a|b|c";
    // The replacement contains the character being replaced. What was inserted must not be scanned
    // again, or the text would grow without end.
    EXPECT_STREQ(STRING_ReplaceCharByString(text, '|', "||"), "a||b||c");
    char cut[8] = "a|b|c";
    // The result takes seven characters and a NUL, exactly the size of the buffer. In the next
    // buffer the cut falls inside the second replacement.
    EXPECT_STREQ(STRING_ReplaceCharByStringSized(cut, sizeof cut, '|', "--"), "a--b--c");
    char tiny[6] = "a|b|c";
    EXPECT_STREQ(STRING_ReplaceCharByStringSized(tiny, sizeof tiny, '|', "--"), "a--b-");

    char s[32] = "Hello NAME!";
    // The change is made where the pointer stands; nothing is searched. The old text only tells
    // how many characters to remove, the new one what to put there. A null new text deletes, and a
    // null old text inserts.
    ST41(s + 6, "NAME", "World");
    EXPECT_STREQ(s, "Hello World!");
    ST41(s + 6, "World", nullptr);
    EXPECT_STREQ(s, "Hello !");
    ST41(s, nullptr, ">> ");
    EXPECT_STREQ(s, ">> Hello !");
    char room[10] = "abc";
    // The text pushed right is lost first: nine new characters fill the room and "bc" drops off.
    ST41Sized(room, sizeof room, "a", "123456789");
    EXPECT_STREQ(room, "123456789");
    char shortText[8] = "ab";
    ST41(shortText, "abcdef", "X"); // old longer than what is left
    EXPECT_STREQ(shortText, "X");

    char shift[] = "abcdef";
    EXPECT_STREQ(STRING_LShift(shift, 2), "cdef");
    // A shift longer than the text empties it instead of reading past its end.
    EXPECT_STREQ(STRING_LShift(shift, 10), "");

    char cat[16] = "ab";
    // The count limits what is appended, not the total length; zero and negative counts append
    // nothing.
    EXPECT_STREQ(lstrncat(cat, "cdef", 2), "abcd");
    EXPECT_STREQ(lstrncat(cat, "zz", 0), "abcd");
    EXPECT_STREQ(lstrncat(cat, "zz", -3), "abcd");
    char catSmall[6] = "ab";
    EXPECT_STREQ(lstrncatSized(catSmall, sizeof catSmall, "cdefgh", 10), "abcde");
}

TEST(StringPieces, FixedFieldsAndPadding) {
    char d[8];
    std::memset(d, '#', sizeof d);
    // Writes exactly the given width, blanks included, and no NUL, as the mark at offset 5 shows.
    // The output is therefore read back with an explicit length.
    STRING_SetStrn(d, "ab", 5);
    EXPECT_EQ(std::string(d, 6), "ab   #");
    STRING_SetStrn(d, "abcdefg", 3);
    EXPECT_EQ(std::string(d, 3), "abc");
    std::memset(d, '#', sizeof d);
    STRING_Set0Strn(d, "12", 5);
    EXPECT_EQ(std::string(d, 6), "00012#");
    // A number too long keeps its last digits, "3456", whereas STRING_SetStrn keeps the first
    // characters.
    STRING_Set0Strn(d, "123456", 4);
    EXPECT_EQ(std::string(d, 4), "3456");

    // Alignment is -1 for left, 0 for centre and 1 for right. An odd spare blank goes to the left
    // when centring: width 8 minus 5 characters leaves 3, two before and one after. A text too
    // long keeps its start, except right-aligned, where it keeps its end.
    struct {
        const char* text;
        int width;
        int alignment;
        const char* expected;
    } cases[] = {
        {"abcde", 8, 0, "  abcde "},
        {"abcde", 8, -1, "abcde   "},
        {"abcde", 8, 1, "   abcde"},
        {"abcd", 8, 0, "  abcd  "},
        {"abcdef", 4, -1, "abcd"},
        {"abcdef", 4, 1, "cdef"},
        {"abcdef", 4, 0, "abcd"},
        {"", 3, 0, "   "},
        {"ab", 0, 0, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        EXPECT_STREQ(ST9(out, c.text, c.width, c.alignment), c.expected)
            << c.text << " " << c.width << " " << c.alignment;
    }
}

TEST(StringPieces, FormattedAndResourceAppends) {
    char text[32] = "n=";
    STRING_FConcat(text, "%d/%s", 12, "x");
    EXPECT_STREQ(text, "n=12/x");
    char small[8] = "ab";
    STRING_FConcatSized(small, sizeof small, "%s", "cdefghij");
    EXPECT_STREQ(small, "abcdefg");

    char msg[200] = "> ";
    ST16(msg, 101, 0);
    EXPECT_STREQ(msg, "> Mémoire insuffisante !");
    // Replaces the source of resource strings with one longer than the append accepts, so that the
    // limit is reached by ST16 and not by a short text.
    orvex::SetResourceStringHook([](uint32_t, int, char* out, int size) {
        std::string s(300, 'x');
        lstrcpynA(out, s.c_str(), size);
        return int(std::strlen(out));
    });
    char longText[300] = "";
    ST16(longText, 5, 0);
    EXPECT_EQ(std::strlen(longText), 119u); // at most 119 characters
    // The hook is shared by the whole program; left in place, it would answer for the tests that
    // follow.
    orvex::SetResourceStringHook(nullptr);
}

// ---------------------------------------------------------------------------------------

TEST(StringFind, PositionsAndCounts) {
    const char* t = "a,b,c";
    EXPECT_EQ(ST20(t), t + 5);
    // Counts lines rather than line ends, so a text without any is one line.
    EXPECT_EQ(ST21("no line end"), 1);
    EXPECT_EQ(ST21("a\r\nb\r\nc"), 3);
    const char* z = "000120";
    EXPECT_EQ(STRING_SkipChars(z, '0'), z + 3);
    const char* blanks = "abc   ";
    // The result is the last character kept, offset 2, not the place after it. When everything is
    // skipped it is the start of the text, which then still holds a blank.
    EXPECT_EQ(STRING_SkipCharsFromTheEnd(blanks, ' '), blanks + 2);
    const char* all = "   ";
    EXPECT_EQ(STRING_SkipCharsFromTheEnd(all, ' '), all);
    // Occurrences are counted from 1, so 0 finds nothing.
    EXPECT_EQ(STRING_FindNthChar(t, ',', 2), t + 3);
    EXPECT_EQ(STRING_FindNthChar(t, ',', 3), nullptr);
    EXPECT_EQ(STRING_FindNthChar(t, ',', 0), nullptr);
    EXPECT_EQ(STRING_SearchReverse(t, ','), t + 3);
    EXPECT_EQ(STRING_SearchReverse(t, '#'), nullptr);
    // All three modes look for the last separator: 0 gives its position, 2 the place after it.
    // When it is missing, mode 1 gives the start of the text and the two others null.
    EXPECT_EQ(ST51(t, ',', 0), t + 3);
    EXPECT_EQ(ST51(t, ',', 2), t + 4);
    EXPECT_EQ(ST51(t, '#', 1), t);
    EXPECT_EQ(ST51(t, '#', 2), nullptr);
    EXPECT_EQ(ST51(t, '#', 0), nullptr);
}

TEST(StringFind, CaseInsensitiveSearchAndCompare) {
    const char* t = "Le CAFÉ noir";
    EXPECT_EQ(stristr(t, "café"), t + 3);
    EXPECT_EQ(stristr(t, "thé"), nullptr);
    EXPECT_EQ(stristr(t, ""), t);
    // A prefix test that returns 1 for a match, the reverse of strcmp, where 0 means equal.
    EXPECT_EQ(STRING_ZCompare("prefix.rest", "prefix"), 1);
    EXPECT_EQ(STRING_ZCompare("pre", "prefix"), 0);
    EXPECT_EQ(STRING_NCmpi("ÉCOLE", "école primaire", 5), 1);
    // Equal texts shorter than the count do not match: both must really have three characters.
    EXPECT_EQ(STRING_NCmpi("ab", "ab", 3), 0);
    EXPECT_EQ(STRING_NCmpi("abx", "ABy", 2), 1);

    // The end character closes a text just as a NUL does, so what follows the semicolon is not
    // compared. Bytes compare as signed: \xE9 is -23, below the NUL that ends the other text,
    // which puts "a\xE9" before "a".
    struct {
        const char* a;
        const char* b;
        char end;
        int expected;
    } cases[] = {
        {"abc", "abc", 0, 0},    {"ab;x", "ab;y", ';', 0}, {"ab", "abc", 0, -1},
        {"abc", "ab", 0, 1},     {"abd", "abc", 0, 1},     {"abc", "abd", 0, -1},
        {"ab;", "abc", ';', -1}, {"abc", "ab;", ';', 1},   {"a\xE9", "a", 0, -1}, // signed bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(ST36(c.a, c.b, c.end), c.expected) << c.a << " vs " << c.b;

    // Digits and blanks do not prevent a text from being upper case; one small accented letter
    // does.
    EXPECT_EQ(STRING_IsUpper("ÉTÉ 12"), 1);
    EXPECT_EQ(STRING_IsUpper("ÉTé"), 0);
}

TEST(StringFind, NameValuePairs) {
    const char *b, *e;
    // The bounds point into the text, the second one past the last character, with the quotes left
    // outside. Quotes let a value hold blanks; without them it ends at the first blank or line
    // end. An unclosed quote runs to the end.
    STRING_GetValueBounds("  'a b' rest", &b, &e);
    EXPECT_EQ(std::string(b, e), "a b");
    STRING_GetValueBounds("value next", &b, &e);
    EXPECT_EQ(std::string(b, e), "value");
    STRING_GetValueBounds("\"open", &b, &e);
    EXPECT_EQ(std::string(b, e), "open");
    STRING_GetValueBounds("v1\r\nv2", &b, &e);
    EXPECT_EQ(std::string(b, e), "v1");

    const char* text = "xwidth=1 Width = 20\r\nheight=\"30\"";
    // The name must be a whole word: the "width" inside "xwidth" is passed over and the match is
    // at offset 9. Blanks around the sign are allowed.
    EXPECT_EQ(STRING_FindNameValue(text, "width", '=', nullptr), text + 9);
    EXPECT_EQ(STRING_FindNameValue(text, "WIDTH", '=', "20"), text + 9);
    // The value is compared whole, so "2" does not match 20.
    EXPECT_EQ(STRING_FindNameValue(text, "width", '=', "2"), nullptr);
    EXPECT_EQ(STRING_FindNameValue(text, "height", '=', "30"), text + 21);
    EXPECT_EQ(STRING_FindNameValue(text, "height", ':', nullptr), nullptr);
    EXPECT_EQ(STRING_FindNameValue(text, "depth", '=', nullptr), nullptr);
}

TEST(StringCase, CapitalisationAndAccents) {
    char name[] = "dUPONT 12 rue";
    // The first letter becomes a capital and the rest small up to the stop character. With 0 as
    // the stop, the digit in the next text ends the change too, and "DEF" keeps its capitals.
    EXPECT_STREQ(ST42(name, ' '), "Dupont 12 rue");
    char digits[] = "aBC1DEF";
    EXPECT_STREQ(ST42(digits, 0), "Abc1DEF");
    char accented[] = "éLODIE";
    EXPECT_STREQ(ST42(accented, ' '), "Élodie");
    char first[] = "abc";
    EXPECT_STREQ(ST43(first, 1), "Abc");
    // Changes the same buffer back: 0 makes the first letter small, 1 makes it a capital.
    EXPECT_STREQ(ST43(first, 0), "abc");
    char accent[] = "école";
    EXPECT_STREQ(ST43(accent, 1), "école"); // ASCII letters only

    // Letter case and comparison of Windows-1252 texts follow French expectations.
    char upper[] = "é à ç œ ÿ";
    EXPECT_STREQ(CharUpperA(upper), "É À Ç Œ Ÿ");
    EXPECT_EQ(STGTR1("Noël,Été", "ÉTÉ", ',', 1), 2);
    // Neither of these orders rests on byte values: as bytes, "côte" would come after "coter",
    // because \xF4 is greater than 'o'.
    EXPECT_LT(lstrcmpA("cote", "côte"), 0);
    EXPECT_LT(lstrcmpA("côte", "coter"), 0); // the accent counts after the letters
}

// ---------------------------------------------------------------------------------------

TEST(StringFileNames, Pieces) {
    char out[MAX_PATH];
    EXPECT_STREQ(ST8B("C:\\dir.x\\file.tar.gz", out, sizeof out), "file.tar.gz");
    // A drive colon ends the folder part just as a backslash does.
    EXPECT_STREQ(ST8B("C:file.txt", out, sizeof out), "file.txt");
    EXPECT_STREQ(ST8B("plain", out, sizeof out), "plain");
    // ST8 also drops the extension, but only the last one, and a dot in a folder name is not taken
    // for one, as the next line shows.
    EXPECT_STREQ(ST8("C:\\dir\\file.tar.gz", out, sizeof out), "file.tar");
    EXPECT_STREQ(ST8("C:\\dir.x\\file", out, sizeof out), "file");
    EXPECT_STREQ(STRING_GetFileNameExt("a\\b.DXF", out), "DXF");
    EXPECT_STREQ(STRING_GetFileNameExt("noext", out), "");
    EXPECT_EQ(STRING_IsFileNameExt("model.DXF", "dxf;3ds"), 1);
    // The list is split at semicolons and its blanks trimmed; case does not count. A name without
    // an extension matches nothing.
    EXPECT_EQ(STRING_IsFileNameExt("model.3DS", "dxf; 3ds"), 1);
    EXPECT_EQ(STRING_IsFileNameExt("model.dwg", "dxf;3ds"), 0);
    EXPECT_EQ(STRING_IsFileNameExt("model", "dxf;3ds"), 0);

    char name[MAX_PATH] = "scene.old";
    // An existing extension is replaced and a missing one added, in the same buffer, which needs
    // room for the longer name.
    EXPECT_STREQ(STSEX1(name, "scn"), "scene.scn");
    std::strcpy(name, "scene");
    EXPECT_STREQ(STSEX1(name, "scn"), "scene.scn");

    char path[MAX_PATH] = "C:\\data\\old.cat";
    EXPECT_STREQ(STRING_SetFName(path, "new.cat"), "C:\\data\\new.cat");
    std::strcpy(path, "C:\\data\\");
    // The folder already ends with a backslash, so the one that starts the new name is dropped
    // rather than doubled.
    EXPECT_STREQ(STRING_SetFName(path, "\\x.ini"), "C:\\data\\x.ini");
    std::string longName(300, 'n');
    std::strcpy(path, "C:\\data\\old");
    // A name that would not fit in MAX_PATH is refused with null, not cut: a cut path would name
    // another file.
    EXPECT_EQ(STRING_SetFName(path, longName.c_str()), nullptr);

    // A backslash at the end does not count as a level, so both spellings have the same parent.
    EXPECT_STREQ(STRING_GetParentDir("C:\\a\\b\\", out, sizeof out), "C:\\a");
    EXPECT_STREQ(STRING_GetParentDir("C:\\a\\b", out, sizeof out), "C:\\a");
    EXPECT_STREQ(STRING_GetParentDir("C:\\a\\b", out, 3), "C:");
}

TEST(StringFileNames, FullFileNames) {
    char out[MAX_PATH];
    EXPECT_STREQ(STRING_BuildFullFileName(out, "C:\\data\\", "dico", "lng"), "C:\\data\\dico.lng");
    // The backslash is added when the folder lacks it, and the dot in "data.v2" is not taken for
    // the start of an extension.
    EXPECT_STREQ(STRING_BuildFullFileName(out, "C:\\data.v2", "dico", "lng"),
                 "C:\\data.v2\\dico.lng");
    // The extension given replaces the one in the name. Without name and extension the folder
    // comes back alone.
    EXPECT_STREQ(STRING_BuildFullFileName(out, "C:\\data", "a.txt", "ini"), "C:\\data\\a.ini");
    EXPECT_STREQ(STRING_BuildFullFileName(out, "C:\\data", nullptr, nullptr), "C:\\data");
    std::string longName(300, 'n');
    EXPECT_EQ(STRING_BuildFullFileName(out, "C:\\data", longName.c_str(), nullptr), nullptr);
    // Without a folder: beside the engine's own file, in the engine's path form.
    ASSERT_NE(STRING_BuildFullFileName(out, nullptr, "orvex", "ini"), nullptr);
    std::string full(out);
    EXPECT_EQ(full.substr(1, 2), ":\\");
    // Ten characters are the backslash and "orvex.ini", so the name must directly follow a folder.
    EXPECT_EQ(full.substr(full.size() - 10), "\\orvex.ini");
}

// ---------------------------------------------------------------------------------------

TEST(StringModuleState, FaceNameAndBox) {
    EXPECT_STREQ(SYSTEM_GetFontFaceName(), "Arial");
    // An empty name does not leave the module without a face: the default is still there.
    SYSTEM_SetFontFaceName("");
    EXPECT_STREQ(SYSTEM_GetFontFaceName(), "Arial");
    std::string longFace(100, 'f');
    SYSTEM_SetFontFaceName(longFace.c_str());
    EXPECT_EQ(std::strlen(SYSTEM_GetFontFaceName()), 63u);
    // The face name is module state that outlives the test, so the default is put back for the
    // others.
    STRING_ResetFontFaceName();
    EXPECT_STREQ(SYSTEM_GetFontFaceName(), "Arial");

    // Static, because a lambda without captures can use only such variables. They keep their
    // content if the test runs again in the same process, hence the clear below.
    static std::vector<std::string> boxes;
    static unsigned style = 99;
    boxes.clear();
    orvex::SetMessageBoxHook([](const char* text, const char* caption, unsigned s) {
        boxes.push_back(std::string(caption) + ":" + text);
        style = s;
        return 1;
    });
    EXPECT_EQ(ST0("Fichier introuvable", "Erreur"), 1);
    orvex::SetMessageBoxHook(nullptr);
    // Stops the test here when no box was shown, before boxes[0] is read.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Erreur:Fichier introuvable");
    EXPECT_EQ(style, orvex::kMbOk);
}

} // namespace

namespace {

// Random texts built from the characters the routines treat specially: every routine must
// stay inside its buffers and end its outputs (run under the address sanitizer to see it).
TEST(StringRobustness, RandomTextsStayInBounds) {
    const char alphabet[] = "ab ,;()[]{}\"\x01\\.-+0123456789\t\r\n<>/xé";
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, so the higher ones are
        // used.
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int len = int(next() % 24);
        for (int i = 0; i < len; ++i)
            text += alphabet[next() % (sizeof alphabet - 1)];
        const char* t = text.c_str();
        // Small on purpose: texts of up to 23 characters often exceed the five that fit.
        char out[6];
        for (int n = 0; n < 4; ++n) {
            ST4(t, out, sizeof out, ',', n);
            EXPECT_LT(std::strlen(out), sizeof out);
            STRING_GetTokenConsideringQuotes(t, out, sizeof out, ';', n);
            EXPECT_LT(std::strlen(out), sizeof out);
            ST4WQ(t, out, sizeof out, ',', n);
            EXPECT_LT(std::strlen(out), sizeof out);
        }
        ST22(t, out, sizeof out, '(', ')');
        // Opening and closing with the same character leaves no way to count nesting, a case worth
        // its own call.
        ST22(t, out, sizeof out, '"', '"');
        ST40(t, out, sizeof out, ';');
        for (const char* p = t; *p; ++p) {
            const char* q = STRING_SkipBracketGroup(p);
            // The end of the text is a valid result, since an open group runs up to it; anything
            // beyond would be outside the buffer.
            EXPECT_TRUE(q >= p && q <= t + text.size());
            if (const char* c = ST39(p)) {
                // A match lies strictly after the bracket it started from, otherwise a loop that
                // uses it could stand still.
                EXPECT_TRUE(c > p && c <= t + text.size());
            }
        }
        int32_t i32;
        double d;
        // The results of these calls are ignored; they run only for their reads of odd texts.
        ST2(t, &i32, 1);
        ST3(t, &d);
        ST26(t);
        STGTR1(t, "a", ',', 1);
        ST36(t, "a(b", ',');
        STRING_FindNameValue(t, "a", '=', "b");
        char work[64];
        std::snprintf(work, sizeof work, "%s", t);
        char* parts[3];
        ST35(work, ',', parts, 3);
        // ST35 has put NULs into the buffer, so the text is written again before the next routine
        // edits it.
        std::snprintf(work, sizeof work, "%s", t);
        // The size passed is smaller than the buffer and may be smaller than the text already in
        // it; the routine must then cut that text as well.
        STRING_ReplaceCharByStringSized(work, 12, ',', "<>");
        EXPECT_LT(std::strlen(work), 12u);
        std::snprintf(work, sizeof work, "%s", t);
        ST41Sized(work, 10, "abc", "0123456789");
        EXPECT_LT(std::strlen(work), 10u);
        ST28Sized(work, 8, t, "1,2,3", ',', 'a');
        EXPECT_LT(std::strlen(work), 8u);
    }
}

} // namespace
