#include "platform/kernel/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::Collate;

// Literals are Windows-1252 bytes here (the test is compiled with that execution charset).
TEST(Cp1252, LiteralsAreWindows1252Bytes) {
    ASSERT_EQ(std::string("é"), std::string("\xE9"));
    ASSERT_EQ(std::string("€"), std::string("\x80"));
}

TEST(Cp1252, UnicodeOfTheHighControlRow) {
    const char16_t expected[32] = {
        u'€', 0x81, u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š',
        u'‹', u'Œ', 0x8D, u'Ž', 0x8F, 0x90, u'‘', u'’', u'“', u'”', u'•',
        u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0x9D, u'ž', u'Ÿ',
    };
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(platform::Cp1252ToUnicode((unsigned char)(0x80 + i)), expected[i]);
        EXPECT_EQ(platform::UnicodeToCp1252(expected[i]), 0x80 + i);
    }
    EXPECT_EQ(platform::Cp1252ToUnicode(0xE9), u'é');
    EXPECT_EQ(platform::Cp1252ToUnicode(0x41), u'A');
    // Code points the page cannot hold, including the C1 controls that 0x80... replaced.
    EXPECT_EQ(platform::UnicodeToCp1252(0x0080), -1);
    EXPECT_EQ(platform::UnicodeToCp1252(0x0151), -1); // ő
    EXPECT_EQ(platform::UnicodeToCp1252(0x1F600), -1);
}

TEST(Cp1252, AllBytesRoundTripThroughUtf8AndUtf16) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += char(c);
    std::string utf8 = platform::Cp1252ToUtf8(all);
    EXPECT_EQ(platform::Utf8ToCp1252(utf8), all);
    std::u16string utf16 = platform::Cp1252ToUtf16(all);
    ASSERT_EQ(utf16.size(), 256u);
    EXPECT_EQ(platform::Utf16ToCp1252(utf16), all);
    EXPECT_EQ(platform::Cp1252ToUtf8("Mémoire €"), std::string("M\xC3\xA9moire \xE2\x82\xAC"));
}

TEST(Cp1252, Utf8InputTheCodePageCannotHoldOrThatIsBroken) {
    struct Case {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"\xC5\x91", "?"},           // ő: valid but not in the page
        {"\xF0\x9F\x98\x80x", "?x"}, // a 4-byte character
        {"a\xFF"
         "b",
         "a?b"}, // a byte that never starts a sequence
        {"a\x80"
         "b",
         "a?b"},       // a lone continuation byte
        {"\xC3", "?"}, // truncated at the end
        {"\xC3"
         "A",
         "?A"}, // truncated before an ASCII letter
        {"\xE2\x82"
         "A",
         "?A"},                       // truncated 3-byte sequence: one replacement
        {"\xC0\xAF", "??"},           // overlong '/'
        {"\xE0\x80\xAF", "???"},      // overlong 3-byte form
        {"\xED\xA0\x80", "???"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", "????"}, // beyond U+10FFFF
        {"\xC3\xA9t\xC3\xA9", "été"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.expected);
    }
    EXPECT_EQ(platform::Utf8ToCp1252("\xC5\x91", '_'), "_");
}

TEST(Cp1252, Utf16InputTheCodePageCannotHold) {
    EXPECT_EQ(platform::Utf16ToCp1252(u"a\u0151b"), "a?b");
    EXPECT_EQ(platform::Utf16ToCp1252(u"\U0001F600"), "?"); // one pair, one replacement
    std::u16string lone = u"x";
    lone += char16_t(0xD800);
    lone += u'y';
    EXPECT_EQ(platform::Utf16ToCp1252(lone), "x?y");
    EXPECT_EQ(platform::Utf16ToCp1252(u"\u20AC\u0178"), "€Ÿ");
}

TEST(Cp1252, LetterCase) {
    struct Case {
        unsigned char lower, upper;
    } pairs[] = {
        {'a', 'A'},
        {'z', 'Z'},
        {0xE9 /*é*/, 0xC9 /*É*/},
        {0xE0, 0xC0},
        {0xFE, 0xDE},
        {0xF8, 0xD8},
        {0x9A /*š*/, 0x8A},
        {0x9C /*œ*/, 0x8C},
        {0x9E /*ž*/, 0x8E},
        {0xFF /*ÿ*/, 0x9F /*Ÿ*/},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(int(c.lower));
        EXPECT_EQ(platform::Cp1252Upper(c.lower), c.upper);
        EXPECT_EQ(platform::Cp1252Lower(c.upper), c.lower);
        EXPECT_EQ(platform::Cp1252Upper(c.upper), c.upper);
        EXPECT_EQ(platform::Cp1252Lower(c.lower), c.lower);
        EXPECT_TRUE(platform::Cp1252IsAlpha(c.lower));
        EXPECT_TRUE(platform::Cp1252IsAlpha(c.upper));
        EXPECT_TRUE(platform::Cp1252IsLower(c.lower));
        EXPECT_FALSE(platform::Cp1252IsUpper(c.lower));
        EXPECT_TRUE(platform::Cp1252IsUpper(c.upper));
        EXPECT_FALSE(platform::Cp1252IsLower(c.upper));
    }
    // No partner: they keep their case.
    for (unsigned char c : {0xDF /*ß*/, 0xB5 /*µ*/, 0x83 /*ƒ*/}) {
        EXPECT_EQ(platform::Cp1252Upper(c), c);
        EXPECT_TRUE(platform::Cp1252IsAlpha(c));
        EXPECT_TRUE(platform::Cp1252IsLower(c));
    }
    // Not letters: multiplication and division signs sit among the letters.
    for (int c : {0xD7 /*×*/, 0xF7 /*÷*/, int('1'), int('@'), int('['), 0xA0, 0x80}) {
        SCOPED_TRACE(int(c));
        EXPECT_EQ(platform::Cp1252Upper(c), c);
        EXPECT_EQ(platform::Cp1252Lower(c), c);
        EXPECT_FALSE(platform::Cp1252IsAlpha(c));
        EXPECT_FALSE(platform::Cp1252IsUpper(c));
        EXPECT_FALSE(platform::Cp1252IsLower(c));
    }
    char text[] = "Mémoire insuffisante ! œuvre ß ÿ";
    platform::Cp1252UpperInPlace(text);
    EXPECT_STREQ(text, "MÉMOIRE INSUFFISANTE ! ŒUVRE ß Ÿ");
    platform::Cp1252LowerInPlace(text);
    EXPECT_STREQ(text, "mémoire insuffisante ! œuvre ß ÿ");
    platform::Cp1252UpperInPlace(nullptr); // no crash
}

TEST(Cp1252, CompareNoCase) {
    EXPECT_EQ(platform::Cp1252CompareNoCase("ÉTÉ", "été"), 0);
    EXPECT_TRUE(platform::Cp1252EqualNoCase("ŒUVRE", "œuvre"));
    EXPECT_LT(platform::Cp1252CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(platform::Cp1252CompareNoCase("abcd", "ABC"), 0);
    EXPECT_LT(platform::Cp1252CompareNoCase("", "a"), 0);
    // Bytes, not collation: 'é' (0xE9) is after 'f'.
    EXPECT_GT(platform::Cp1252CompareNoCase("é", "f"), 0);
    // Embedded NULs are part of the text.
    EXPECT_LT(
        platform::Cp1252CompareNoCase(std::string_view("a\0b", 3), std::string_view("a\0c", 3)), 0);
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Cp1252, CollationPairs) {
    struct Case {
        const char* a;
        const char* b;
        int withCase;   // sign of Collate(a, b, false)
        int ignoreCase; // sign of Collate(a, b, true)
    } cases[] = {
        {"a", "B", -1, -1}, // letters alphabetically, not by byte
        {"B", "c", -1, -1},
        {"a", "A", -1, 0}, // lower case first, equal when case is ignored
        {"abc", "abc", 0, 0},
        {"éa", "eb", -1, -1}, // the base letters decide before the accents
        {"e", "é", -1, -1},   // unaccented first
        {"é", "è", -1, -1},   // acute, grave, circumflex, diaeresis
        {"è", "ê", -1, -1},
        {"ê", "ë", -1, -1},
        {"ë", "f", -1, -1},
        {"cote", "Cote", -1, 0},
        {"Cote", "côte", -1, -1}, // accents outrank case
        {"côte", "Côte", -1, 0},
        {"Côte", "coté", 1, 1}, // the first accent difference decides
        {"ab", "abc", -1, -1},  // a prefix first
        {"", "a", -1, -1},
        {"æ", "ae", 0, 0}, // ligatures expand to their letters, equal to them
        {"Æ", "AE", 0, 0},
        {"æ", "AE", -1, 0},
        {"Æ", "Ae", 1, 0}, // both halves of "Æ" are capitals
        {"æ", "af", -1, -1},
        {"æ", "ad", 1, 1},
        {"œuvre", "oeuvre", 0, 0},
        {"Œuvre", "oeuvre", 1, 0},
        {"œuvre", "ofa", -1, -1},
        {"ß", "ss", 0, 0},
        {"ß", "st", -1, -1},
        {"Straße", "strasse", 1, 0},
        {"Ærø", "aero", 1, 1},
        {"ÿ", "Ÿ", -1, 0},
        {"ñ", "o", -1, -1},
        {"ç", "d", -1, -1},
        {"z", "þ", -1, -1},
        {"Š", "t", -1, -1},
        {"9", "a", -1, -1},      // digits before letters
        {"10", "9", -1, -1},     // character by character, not by value
        {" ", "0", -1, -1},      // symbols before digits
        {"a b", "ab", -1, -1},   // a space is a character, lower than any letter
        {"co-op", "coop", 1, 1}, // hyphen ignored, then breaks the tie
        {"co-op", "coo", 1, 1},
        {"co-op", "cooq", -1, -1},
        {"l'eau", "leau", 1, 1},
        {"l'eau", "lea", 1, 1},
        {"L'eau", "l'eau", 1, 0},
        {"ab-c", "a-bc", -1, -1}, // then by where the hyphen stands
        {"l'a", "l-a", -1, -1},   // then by which mark it is
        {"-b", "a", 1, 1},
        {"a-", "a", 1, 1},
        {"²", "2", 1, 1}, // superscripts as accented digits
        {"²", "3", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(Collate(c.a, c.b, false)), c.withCase);
        EXPECT_EQ(Sign(Collate(c.b, c.a, false)), -c.withCase);
        EXPECT_EQ(Sign(Collate(c.a, c.b, true)), c.ignoreCase);
        EXPECT_EQ(Sign(Collate(c.b, c.a, true)), -c.ignoreCase);
    }
}

// Over every pair of single bytes the order is total and consistent: only identical texts
// are equal when case counts, and case partners only when it does not. Control characters
// and the soft hyphen weigh nothing: equal to each other and to the empty text.
TEST(Cp1252, CollationOfSingleBytesIsATotalOrder) {
    auto weightless = [](int c) {
        return (c < 0x20 && !(c >= 0x09 && c <= 0x0D)) || c == 0x7F || c == 0x81 || c == 0x8D ||
               c == 0x8F || c == 0x90 || c == 0x9D || c == 0xAD;
    };
    for (int x = 0; x < 256; ++x) {
        std::string a(1, char(x));
        EXPECT_EQ(Collate(a, "", false) == 0, weightless(x)) << x;
        for (int y = 0; y < 256; ++y) {
            std::string b(1, char(y));
            int r = Collate(a, b, false);
            ASSERT_EQ(Sign(r), -Sign(Collate(b, a, false))) << x << " " << y;
            bool same = x == y || (weightless(x) && weightless(y));
            ASSERT_EQ(r == 0, same) << x << " " << y;
            bool partners = same || platform::Cp1252Lower((unsigned char)x) ==
                                        platform::Cp1252Lower((unsigned char)y);
            ASSERT_EQ(Collate(a, b, true) == 0, partners) << x << " " << y;
        }
    }
}

TEST(Cp1252, SortingAListOfNames) {
    std::vector<std::string> names = {
        "Évier", "etagere", "Étagère", "évier", "Eviers",     "plan-de-travail", "plan de travail",
        "Plan",  "plans",   "Ž",       "zinc",  "10 tiroirs", "2 tiroirs"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Collate(a, b, false) < 0; });
    std::vector<std::string> expected = {
        "10 tiroirs", "2 tiroirs",       "etagere",         "Étagère", "évier", "Évier", "Eviers",
        "Plan",       "plan de travail", "plan-de-travail", "plans",   "Ž",     "zinc"};
    EXPECT_EQ(names, expected);
}

} // namespace
