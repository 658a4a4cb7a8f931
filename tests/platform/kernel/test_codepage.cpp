/*
 * Checks the ANSI and Unicode text calls: case mapping, character classes, copying, sorting,
 * conversion between code pages and UTF-16, and wsprintf formatting. Most of it is tables of
 * inputs and expected results run through one loop, with the last error cleared before calls that
 * should fail, so a stale code cannot pass. The accented narrow literals have to compile to
 * Windows-1252, one byte per character, because lengths and results are counted in those bytes.
 * UTF-8 input is therefore spelled out in hex escapes.
 */
#include "platform/kernel/codepage.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Codepage, AnsiCodePageIs1252) {
    EXPECT_EQ(GetACP(), 1252u);
}

// Case mapping is not a fixed distance of 0x20: ÿ (0xFF) goes to Ÿ (0x9F), while subtracting 0x20
// would give ß. × (0xD7) must not turn into ÷ (0xF7), and ß has no capital in the page. Both calls
// work in place and return their argument.
TEST(Codepage, CharUpperAndLower) {
    char text[] = "Crédence œuvre ÿ ß 1×2";
    EXPECT_EQ(CharUpperA(text), text);
    EXPECT_STREQ(text, "CRÉDENCE ŒUVRE Ÿ ß 1×2");
    EXPECT_EQ(CharLowerA(text), text);
    EXPECT_STREQ(text, "crédence œuvre ÿ ß 1×2");
    EXPECT_EQ(CharUpperA(nullptr), nullptr);

    // Buffers: exactly n bytes, NULs included, nothing beyond.
    char buffer[] = {'a', '\0', 'e', (char)0xE9, 'z'};
    // The count of 4 goes past the NUL and takes in 0xE9 but stops before z, which stays small
    // until the five-byte call.
    EXPECT_EQ(CharUpperBuffA(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 5), std::string("A\0E\xC9z", 5));
    EXPECT_EQ(CharLowerBuffA(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), std::string("a\0e\xE9z", 5));
    EXPECT_EQ(CharUpperBuffA(nullptr, 3), 0u);
}

TEST(Codepage, CharacterClasses) {
    // Results are compared with exactly 1 or 0, not just as true or false. The upper rows probe
    // holes in the page: × sits among the capitals but is no letter, ß is a small letter without a
    // capital, and 0x8A is a capital outside the main block.
    struct Case {
        char c;
        BOOL alpha, alnum, upper, lower;
    } cases[] = {
        {'a', 1, 1, 0, 1},        {'Q', 1, 1, 1, 0},        {'7', 0, 1, 0, 0},
        {' ', 0, 0, 0, 0},        {(char)0xE9, 1, 1, 0, 1}, {(char)0xC9, 1, 1, 1, 0},
        {(char)0x8A, 1, 1, 1, 0}, {(char)0xD7, 0, 0, 0, 0}, {(char)0xDF, 1, 1, 0, 1},
        {(char)0x80, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int((unsigned char)c.c));
        EXPECT_EQ(IsCharAlphaA(c.c), c.alpha);
        EXPECT_EQ(IsCharAlphaNumericA(c.c), c.alnum);
        EXPECT_EQ(IsCharUpperA(c.c), c.upper);
        EXPECT_EQ(IsCharLowerA(c.c), c.lower);
    }
}

// At the NUL and at the start of the text the pointer stays where it is, so a walking loop cannot
// leave the string.
TEST(Codepage, CharNextAndPrevStopAtTheEnds) {
    const char* s = "ab";
    EXPECT_EQ(CharNextA(s), s + 1);
    EXPECT_EQ(CharNextA(s + 2), s + 2);
    EXPECT_EQ(CharPrevA(s, s + 2), s + 1);
    EXPECT_EQ(CharPrevA(s, s), s);
    EXPECT_EQ(CharNextA(nullptr), nullptr);
}

TEST(Codepage, LstrFamily) {
    EXPECT_EQ(lstrlenA("abc"), 3);
    EXPECT_EQ(lstrlenA(""), 0);
    EXPECT_EQ(lstrlenA(nullptr), 0);

    char buffer[16];
    EXPECT_EQ(lstrcpyA(buffer, "évier"), buffer);
    EXPECT_STREQ(buffer, "évier");
    EXPECT_EQ(lstrcatA(buffer, " 60"), buffer);
    EXPECT_STREQ(buffer, "évier 60");
    EXPECT_EQ(lstrcpyA(nullptr, "x"), nullptr);
    // A null source gives null and leaves the destination as it was, which the next line checks.
    EXPECT_EQ(lstrcatA(buffer, nullptr), nullptr);
    EXPECT_STREQ(buffer, "évier 60");
}

TEST(Codepage, LstrcpynCopiesAtMostNMinusOneAndTerminates) {
    struct Case {
        const char* src;
        int n;
        const char* expected;
    } cases[] = {
        {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abcd", 4, "abc"}, {"abc", 1, ""}, {"", 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        char buffer[8];
        // The fill shows any byte written past the terminator, such as the zero padding strncpy
        // would add for the empty text with n = 8.
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(lstrcpynA(buffer, c.src, c.n), buffer);
        EXPECT_STREQ(buffer, c.expected);
        // Nothing written after the NUL.
        for (size_t i = std::strlen(c.expected) + 1; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'X');
    }
    char untouched[4] = "xyz";
    // With n = 0 there is no room even for the NUL, so nothing is written and the old text stays.
    EXPECT_EQ(lstrcpynA(untouched, "abc", 0), untouched);
    EXPECT_STREQ(untouched, "xyz");
    EXPECT_EQ(lstrcpynA(nullptr, "abc", 4), nullptr);
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// By bytes, a (0x61) would come after B (0x42) and é (0xE9) after f (0x66). A null text sorts
// before an empty one, and two nulls are equal.
TEST(Codepage, LstrcmpFollowsTheCollation) {
    EXPECT_LT(lstrcmpA("a", "B"), 0); // not a byte comparison
    EXPECT_LT(lstrcmpA("a", "A"), 0);
    EXPECT_EQ(lstrcmpA("abc", "abc"), 0);
    EXPECT_LT(lstrcmpA("évier", "f"), 0);
    EXPECT_EQ(lstrcmpiA("ÉVIER", "évier"), 0);
    EXPECT_LT(lstrcmpiA("evier", "évier"), 0);
    EXPECT_EQ(Sign(lstrcmpA(nullptr, "")), -1);
    EXPECT_EQ(Sign(lstrcmpA("", nullptr)), 1);
    EXPECT_EQ(lstrcmpA(nullptr, nullptr), 0);
}

TEST(Codepage, CompareString) {
    struct Case {
        const char* a;
        int na;
        const char* b;
        int nb;
        DWORD flags;
        // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3; 0 is kept for failure,
        // as the calls after the loop show.
        int expected;
    } cases[] = {
        {"a", -1, "B", -1, 0, CSTR_LESS_THAN},
        {"B", -1, "a", -1, 0, CSTR_GREATER_THAN},
        {"Abc", -1, "aBC", -1, NORM_IGNORECASE, CSTR_EQUAL},
        {"Abc", -1, "aBC", -1, 0, CSTR_GREATER_THAN},
        {"abcdef", 3, "abcxyz", 3, 0, CSTR_EQUAL}, // counts limit the texts
        {"abc", 2, "abc", -1, 0, CSTR_LESS_THAN},
        {"ab\0zz", 5, "ab", -1, 0, CSTR_EQUAL}, // a count stops at a NUL
        {"co-op", -1, "coop", -1, 0, CSTR_GREATER_THAN},
        {"", 0, "", -1, 0, CSTR_EQUAL},
        {"x", -5, "x", -1, 0, CSTR_EQUAL}, // any negative count: NUL-terminated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, c.flags, c.a, c.na, c.b, c.nb), c.expected);
        EXPECT_EQ(CompareStringA(LOCALE_SYSTEM_DEFAULT, c.flags, c.a, c.na, c.b, c.nb), c.expected);
    }
    SetLastError(0);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, nullptr, -1, "a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0x10000000, "a", -1, "a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// Windows' word sort, class by class: the sign lstrcmpA and CompareStringA give (case
// counts) and the sign lstrcmpiA and CompareStringA with NORM_IGNORECASE give.
TEST(Codepage, WindowsWordSortByCharacterClass) {
    // The comparison works in levels. Base characters decide first over the whole text, then
    // accents, then case: "aaa" sorts before "Aab" because b outweighs the capital, and "Cote"
    // before "côte" because the accent does. Hyphens and apostrophes are passed over until all
    // else ties, so "co-op" against "co_op" compares o with the underscore and comes out greater,
    // while "co-op" against "coop" is settled by the hyphen alone.
    struct Case {
        const char* a;
        // A few texts are split into two literals because a hex escape swallows every hex digit
        // that follows: "\xDFe" would be one oversized escape, not ß and e.
        const char* b;
        // Both expectations are -1, 0 or 1, and lstrcmpA and lstrcmpiA must return exactly that
        // value, not just its sign.
        int withCase;
        int ignoreCase;
    } cases[] = {
        // space and white space: punctuation, before every other mark
        {" ", "!", -1, -1},
        {" ", "", 1, 1},
        {"\t", " ", -1, -1},
        {"a b", "ab", -1, -1},
        {"a b", "a!", -1, -1},
        // apostrophe: no weight but in the last tie-break
        {"'", "", 1, 1},
        {"'", "!", -1, -1},
        {"we're", "were", 1, 1},
        {"we're", "went", 1, 1},
        {"We're", "we're", 1, 0},
        {"a'b", "a-b", -1, -1},
        // hyphen and the dashes sort by word too
        {"-", "'", 1, 1},
        {"co-op", "coop", 1, 1},
        {"co-op", "co_op", 1, 1},
        {"co_op", "coat", -1, -1},
        {"-b", "a", 1, 1},
        {"co\x96op", "coop", 1, 1}, // en dash
        {"co-op", "co\x97op", -1, -1},
        // other punctuation in Windows' order, not by code
        {"#", ".", -1, -1},
        {"_", ".", 1, 1},
        {"!", "\"", -1, -1},
        {".", ":", -1, -1},
        {":", "\\", -1, -1},
        {"\\", "_", -1, -1},
        {"_", "{", -1, -1},
        {"{", "}", -1, -1},
        {"@", "[", -1, -1},
        {"~", "\xA1", -1, -1},    // ¡ after the ASCII marks
        {"\xBF", "\x91", -1, -1}, // ¿ before the quotes
        // symbols: after the punctuation, before the digits
        {"}", "+", -1, -1},
        {"~", "+", -1, -1},
        {"\x80", "+", -1, -1}, // € among the currency signs
        {"+", "<", -1, -1},
        {"=", ">", -1, -1},
        {"\xD7", "\xF7", -1, -1}, // × ÷
        {"\xA9", "0", -1, -1},    // ©
        {"+", "0", -1, -1},
        // digits
        {"0", "1", -1, -1},
        {"10", "9", -1, -1},
        {"9", "a", -1, -1},
        {"\xB2", "2", 1, 1}, // ² an accented 2
        {"\xBD", "1", -1, -1},
        {"0", "\xBD", -1, -1},
        // letters: lower case first, case last
        {"a", "A", -1, 0},
        {"A", "b", -1, -1},
        {"e", "Z", -1, -1},
        {"Aaa", "aaa", 1, 0},
        {"aaa", "Aab", -1, -1},
        // accented letters next to their base letter, accents before case
        {"e", "\xE9", -1, -1}, // é
        {"\xE9", "f", -1, -1},
        {"\xC9", "\xE9", 1, 0}, // É é
        {"\xE9", "E", 1, 1},
        {"c\xF4te", "C\xF4te", -1, 0},
        {"Cote", "c\xF4te", -1, -1},
        {"\xC7", "c", 1, 1},   // Ç
        {"\xF1", "o", -1, -1}, // ñ
        {"\x8A", "t", -1, -1}, // Š
        {"z", "\xFE", -1, -1}, // þ after z
        // ligatures: equal to their two letters
        {"\xE6", "ae", 0, 0}, // æ
        {"\xC6", "ae", 1, 0}, // Æ
        {"\xE6", "af", -1, -1},
        {"\x9C", "od", 1, 1}, // œ
        {"\x8C", "OE", 0, 0}, // Œ
        {"\xDF", "ss", 0, 0}, // ß
        {"Stra\xDF"
         "e",
         "Strasse", 0, 0},
        {"\xDF", "st", -1, -1},
        // control characters and the soft hyphen weigh nothing
        {"a\x01"
         "b",
         "ab", 0, 0},
        {"Ani\xADmal", "animal", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.withCase);
        // Swapping the texts must flip the sign, or sorting with these calls would not be well
        // defined.
        EXPECT_EQ(lstrcmpA(c.b, c.a), -c.withCase);
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.ignoreCase);
        EXPECT_EQ(lstrcmpiA(c.b, c.a), -c.ignoreCase);
        // CSTR_EQUAL is 2, so adding -1, 0 or 1 gives less, equal or greater.
        EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, c.a, -1, c.b, -1), 2 + c.withCase);
        EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.a, -1, c.b, -1),
                  2 + c.ignoreCase);
        EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.b, -1, c.a, -1),
                  2 - c.ignoreCase);
    }
}

TEST(Codepage, PunctuationSortsInWindowsOrder) {
    const std::vector<std::string> expected = {"'",  "-", "!", "\"", ".", ":",
                                               "\\", "_", "{", "}",  "+"};
    std::vector<std::string> marks = {"+", "}", "_", "'", ":", "!", "{", "\\", "\"", "-", "."};
    // Takes a fresh copy of the shuffled marks for each comparison. No two marks compare equal, so
    // std::sort, which is not stable, has one possible result.
    auto sorted = [&](auto less) {
        std::vector<std::string> v = marks;
        std::sort(v.begin(), v.end(), less);
        return v;
    };
    EXPECT_EQ(sorted([](const std::string& a, const std::string& b) {
                  return lstrcmpA(a.c_str(), b.c_str()) < 0;
              }),
              expected);
    EXPECT_EQ(sorted([](const std::string& a, const std::string& b) {
                  return lstrcmpiA(a.c_str(), b.c_str()) < 0;
              }),
              expected);
    // Testing for CSTR_LESS_THAN, not for "below CSTR_EQUAL", keeps a failure (0) from counting as
    // less.
    for (DWORD flags : {DWORD(0), NORM_IGNORECASE})
        EXPECT_EQ(sorted([flags](const std::string& a, const std::string& b) {
                      return CompareStringA(LOCALE_USER_DEFAULT, flags, a.c_str(), -1, b.c_str(),
                                            -1) == CSTR_LESS_THAN;
                  }),
                  expected);
}

TEST(Codepage, MultiByteToWideCharCountRules) {
    for (UINT cp : {CP_ACP, CP_WINDOWS_1252}) {
        SCOPED_TRACE(cp);
        // n = -1 converts and counts the NUL.
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "é€", -1, nullptr, 0), 3);
        char16_t out[8] = {};
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "é€", -1, out, 8), 3);
        EXPECT_EQ(std::u16string(out, 3), std::u16string(u"é€\0", 3));
        // An explicit count converts that many bytes, NUL or not.
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", 2, out, 8), 2);
        EXPECT_EQ(std::u16string(out, 2), u"ab");
        // Too small a buffer.
        SetLastError(0);
        // "abc" with its NUL needs 4 units; with room for 3 the call fails and does not report a
        // shortened text.
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", -1, out, 3), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
    char16_t out[8];
    // é takes one unit, the emoji a surrogate pair and the NUL one: 4 units from 6 bytes and the
    // NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xF0\x9F\x98\x80", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xF0\x9F\x98\x80", -1, out, 8), 4);
    EXPECT_EQ(std::u16string(out, 4), std::u16string(u"é\U0001F600\0", 4));
    // 0xFF cannot occur in UTF-8, so it becomes U+FFFD; with MB_ERR_INVALID_CHARS the same input
    // fails.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, out, 8), 2);
    EXPECT_EQ(std::u16string(out, 2), u"a\uFFFD");
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(Codepage, MultiByteToWideCharBadArguments) {
    char16_t out[4];
    // Each row breaks one rule. For the length, -1 is the one negative value accepted, whereas
    // CompareStringA above takes -5 as well. A null output is refused with a count of 4, though
    // with 0 it asks for the size. MB_PRECOMPOSED is a wrong flag for UTF-8, so it has its own
    // error code.
    struct Case {
        UINT cp;
        DWORD flags;
        const char* src;
        int n;
        char16_t* out;
        int outCount;
        DWORD error;
    } cases[] = {
        {CP_ACP, 0, nullptr, -1, out, 4, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", 0, out, 4, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", -2, out, 4, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", -1, nullptr, 4, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", -1, out, -1, ERROR_INVALID_PARAMETER},
        {437 + 1, 0, "a", -1, out, 4, ERROR_INVALID_PARAMETER},
        {CP_UTF8, MB_PRECOMPOSED, "a", -1, out, 4, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.src, c.n, c.out, c.outCount), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(Codepage, WideCharToMultiByte) {
    char out[16];
    // Starts as neither TRUE nor FALSE, so a call that fails to write it shows up.
    BOOL used = -1;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Œuvre", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Œuvre", -1, out, 16, nullptr, &used), 6);
    EXPECT_STREQ(out, "Œuvre");
    EXPECT_EQ(used, FALSE);
    // Characters the page lacks: the default character, one per surrogate pair.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u0151\U0001F600b", 5, out, 16, nullptr, &used), 4);
    // Five units make four bytes: a, one mark for ő, one for the two-unit emoji, and b.
    EXPECT_EQ(std::string(out, 4), "a??b");
    EXPECT_EQ(used, TRUE);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u0151", 2, out, 16, "#", nullptr), 2);
    EXPECT_EQ(std::string(out, 2), "a#");
    // UTF-8, with the size query.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"é€", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"é€", -1, out, 16, nullptr, nullptr), 6);
    EXPECT_STREQ(out, "\xC3\xA9\xE2\x82\xAC");
    // A low surrogate with no high one before it becomes U+FFFD, three bytes in UTF-8: 1 + 3 + the
    // NUL is 5.
    const char16_t lone[] = {u'a', 0xDC00, 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, 16, nullptr, nullptr), 5);
    EXPECT_STREQ(out, "a\xEF\xBF\xBD");

    // The two default-character arguments belong to the ANSI page and are refused with UTF-8,
    // while WC_ERR_INVALID_CHARS is refused with the ANSI page. In the first row "abc" and its NUL
    // need 4 bytes, but 3 are offered.
    struct Bad {
        UINT cp;
        DWORD flags;
        const char16_t* src;
        int n;
        int outCount;
        const char* defaultChar;
        BOOL* used;
        DWORD error;
    } bad[] = {
        {CP_ACP, 0, u"abc", -1, 3, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
        {CP_ACP, 0, nullptr, -1, 16, nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, u"a", 0, 16, nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, u"a", -1, 16, "?", nullptr, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, u"a", -1, 16, nullptr, &used, ERROR_INVALID_PARAMETER},
        {CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, 16, nullptr, nullptr,
         ERROR_NO_UNICODE_TRANSLATION},
        {CP_ACP, WC_ERR_INVALID_CHARS, u"a", -1, 16, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {20127, 0, u"a", -1, 16, nullptr, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_EQ(
            WideCharToMultiByte(b.cp, b.flags, b.src, b.n, out, b.outCount, b.defaultChar, b.used),
            0);
        EXPECT_EQ(GetLastError(), b.error);
    }
}

TEST(Codepage, Utf8AndUtf16AtTheBoundaries) {
    EXPECT_EQ(platform::Utf8ToUtf16("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"), u"été \U0001F600");
    EXPECT_EQ(platform::Utf16ToUtf8(u"été \U0001F600"), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
    // A three-byte sequence cut off after two bytes gives one U+FFFD, not one per byte.
    EXPECT_EQ(platform::Utf8ToUtf16("x\xE2\x82"), u"x\uFFFD");
    const char16_t lone[] = {0xD800, u'z'};
    // The array has no terminator, so the view carries the length. z cannot complete the pair and
    // must survive after the replacement.
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string_view(lone, 2)), "\xEF\xBF\xBDz");
}

// Runs wvsprintfA into a buffer filled with X, so the check that byte n is NUL proves both the
// terminator and the returned length, which excludes it. Arguments are variadic and must match the
// format's types: the l prefix takes 32-bit values here, hence the int32_t and uint32_t casts
// below.
std::string Format(const char* format, ...) {
    char out[kWsprintfMax + 16];
    std::memset(out, 'X', sizeof out);
    va_list args;
    va_start(args, format);
    int n = wvsprintfA(out, format, args);
    va_end(args);
    EXPECT_EQ(out[n], '\0');
    return std::string(out, size_t(n));
}

TEST(Wsprintf, Conversions) {
    const char16_t* wide = u"Œil";
    // Width covers sign and prefix: -42 in %05d is "-0042" and 10 in %#06x is "0x000a". %hd keeps
    // the low 16 bits, so 65535 prints -1 and 65537 under %hu prints 1. Zero at precision 0 prints
    // nothing. An unknown conversion prints its letter, and a lone final % vanishes. ő is not in
    // the page, so %C gives a question mark.
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {Format("%d|%i|%u", -42, 7, 42u), "-42|7|42"},
        {Format("%d", INT_MIN), "-2147483648"},
        {Format("%u", 0xFFFFFFFFu), "4294967295"},
        {Format("%ld", int32_t(-5)), "-5"},
        {Format("%ld", int32_t(-2147483647 - 1)), "-2147483648"},
        {Format("%lu", uint32_t(4000000000u)), "4000000000"},
        {Format("%lX", int32_t(-1)), "FFFFFFFF"},
        {Format("%lx", uint32_t(0xBEEF)), "beef"},
        {Format("%x|%X", 255u, 255u), "ff|FF"},
        {Format("%#x|%#X|%#x", 255u, 255u, 0u), "0xff|0XFF|0"},
        {Format("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
        {Format("%05d|%-05d", -42, -42), "-0042|-42  "},
        {Format("%#06x", 10u), "0x000a"},
        {Format("%.3d|%6.3d|%.0d", 7, 7, 0), "007|   007|"},
        {Format("%hd|%hu", 65535, 65537), "-1|1"},
        {Format("%c%c", 'o', 0xE9), "oé"},
        {Format("%3c|%-3c", 'x', 'y'), "  x|y  "},
        {Format("%s|%-6s|%6s", "abc", "abc", "abc"), "abc|abc   |   abc"},
        {Format("%.2s|%5.1s", "abc", "xyz"), "ab|    x"},
        {Format("%s", (const char*)nullptr), "(null)"},
        {Format("%ls|%S|%.2ls", wide, wide, wide), "Œil|Œil|Œi"},
        {Format("%lc%C", int(u'€'), int(u'ő')), "€?"},
        {Format("%hs|%hc", "n", 'c'), "n|c"},
        {Format("100%%"), "100%"},
        {Format("%q"), "q"},
        {Format("trailing %"), "trailing "},
        {Format("Mémoire %s !", "insuffisante"), "Mémoire insuffisante !"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Wsprintf, OutputStopsAt1024BytesWithTheNul) {
    std::string longText(2000, 'a');
    EXPECT_EQ(Format("%s", longText.c_str()), std::string(1023, 'a'));
    // The limit cuts inside a conversion too: 1020 letters leave room for three of the six digits
    // before the NUL.
    EXPECT_EQ(Format("%s%d", std::string(1020, 'b').c_str(), 123456),
              std::string(1020, 'b') + "123");
    EXPECT_EQ(Format("%2000d", 1), std::string(1023, ' '));
    // Exactly the maximum size, so the 1023 characters and the NUL just fit.
    char buffer[kWsprintfMax];
    EXPECT_EQ(wsprintfA(buffer, "%s-%s", longText.c_str(), "x"), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(wsprintfA(buffer, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
}

TEST(Wsprintf, NullArguments) {
    // The old text shows that a null format still writes an empty string; a null buffer just
    // returns 0.
    char buffer[8] = "zzz";
    EXPECT_EQ(wsprintfA(buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(wsprintfA(nullptr, "%d", 1), 0);
}

} // namespace
