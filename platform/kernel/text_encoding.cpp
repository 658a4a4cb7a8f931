#include "platform/kernel/text_encoding.h"

#include "platform/kernel/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

// Unicode of the bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr char16_t ToUnicode(unsigned char c) {
    return (c >= 0x80 && c < 0xA0) ? kHighControls[c - 0x80] : char16_t(c);
}

// Case pairs: Latin letters, Latin-1 letters (÷ and × are not letters), and the four pairs
// of the 0x80-0x9F row. 'ÿ' upper-cases to 'Ÿ' (0x9F) as the system's own mapping does.
struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    std::array<bool, 256> alpha{};
};

constexpr CaseTables MakeCaseTables() {
    CaseTables t{};
    for (int c = 0; c < 256; ++c) {
        t.upper[c] = (unsigned char)c;
        t.lower[c] = (unsigned char)c;
    }
    auto pair = [&t](int up, int low) {
        t.upper[low] = (unsigned char)up;
        t.lower[up] = (unsigned char)low;
        t.alpha[up] = t.alpha[low] = true;
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A); // Š š
    pair(0x8C, 0x9C); // Œ œ
    pair(0x8E, 0x9E); // Ž ž
    pair(0x9F, 0xFF); // Ÿ ÿ
    // Letters without a partner in the code page.
    for (int c : {0x83 /* ƒ */, 0xAA /* ª */, 0xB5 /* µ */, 0xBA /* º */, 0xDF /* ß */})
        t.alpha[c] = true;
    return t;
}

constexpr CaseTables kCase = MakeCaseTables();

bool IsLowerByte(unsigned char c) {
    // ª and º are ordinal indicators: letters, but of no case.
    return kCase.alpha[c] && (kCase.upper[c] != c || c == 0x83 || c == 0xB5 || c == 0xDF);
}
bool IsUpperByte(unsigned char c) {
    return kCase.alpha[c] && kCase.lower[c] != c;
}

// ---- Collation --------------------------------------------------------------------------
// Windows' word sort. Each byte becomes zero, one or two collation elements: a primary
// weight (symbols < digits < letters by base letter), a secondary weight (accent, 0 = none)
// and a tertiary weight (0 lower, 1 upper). Texts are compared on all primaries first, then
// on the accents, then (unless case is ignored) on the case.
// Apostrophes, hyphens and dashes carry no weight at those levels: they only break a tie at
// the very end, so that "co-op" files next to "coop". Control characters and the soft hyphen
// carry no weight at all.

enum Accent : uint8_t {
    kNone = 0,
    kAcute,
    kGrave,
    kCircumflex,
    kDiaeresis,
    kTilde,
    kRing,
    kCedilla,
    kCaron,
    kStroke,
    kHook,
    kEth,
    kOrdinal,
    kSuperscript,
};

struct Element {
    uint16_t primary = 0;
    uint8_t secondary = 0;
    uint8_t tertiary = 0;
};

struct Weights {
    uint8_t count = 0;     // 0: no weight at the first three levels
    bool wordMark = false; // an apostrophe or hyphen: weighs in the last tie-break only
    Element e[2];
};

constexpr uint16_t kDigitBase = 400;
constexpr uint16_t kLetterBase = 1000;

constexpr uint16_t DigitWeight(int d) {
    return uint16_t(kDigitBase + 10 * d);
}
constexpr uint16_t LetterWeight(char base) {
    return uint16_t(kLetterBase + 10 * (base - 'a'));
}

struct LetterDef {
    unsigned char byte;
    char base1;
    char base2; // second letter of an expansion, 0 for none
    Accent accent;
};

// Lower-case letters by their base letters; the upper-case forms come through the case table.
// The ligatures expand to their two letters with nothing to tell them apart: "æ" sorts
// as "ae", "œ" as "oe" and "ß" as "ss", equal to them as on Windows.
constexpr LetterDef kLetters[] = {
    {0xE0, 'a', 0, kGrave},     {0xE1, 'a', 0, kAcute},      {0xE2, 'a', 0, kCircumflex},
    {0xE3, 'a', 0, kTilde},     {0xE4, 'a', 0, kDiaeresis},  {0xE5, 'a', 0, kRing},
    {0xE6, 'a', 'e', kNone},    {0xE7, 'c', 0, kCedilla},    {0xE8, 'e', 0, kGrave},
    {0xE9, 'e', 0, kAcute},     {0xEA, 'e', 0, kCircumflex}, {0xEB, 'e', 0, kDiaeresis},
    {0xEC, 'i', 0, kGrave},     {0xED, 'i', 0, kAcute},      {0xEE, 'i', 0, kCircumflex},
    {0xEF, 'i', 0, kDiaeresis}, {0xF0, 'd', 0, kEth},        {0xF1, 'n', 0, kTilde},
    {0xF2, 'o', 0, kGrave},     {0xF3, 'o', 0, kAcute},      {0xF4, 'o', 0, kCircumflex},
    {0xF5, 'o', 0, kTilde},     {0xF6, 'o', 0, kDiaeresis},  {0xF8, 'o', 0, kStroke},
    {0xF9, 'u', 0, kGrave},     {0xFA, 'u', 0, kAcute},      {0xFB, 'u', 0, kCircumflex},
    {0xFC, 'u', 0, kDiaeresis}, {0xFD, 'y', 0, kAcute},      {0xFF, 'y', 0, kDiaeresis},
    {0x9A, 's', 0, kCaron},     {0x9C, 'o', 'e', kNone},     {0x9E, 'z', 0, kCaron},
    {0xDF, 's', 's', kNone},    {0x83, 'f', 0, kHook},       {0xAA, 'a', 0, kOrdinal},
    {0xBA, 'o', 0, kOrdinal},
};

// Punctuation and symbols in Windows' order: white space; the ASCII punctuation in code order
// (without the apostrophe and hyphen, which sort by word, and the four mathematical signs);
// the other punctuation marks of the code page in Unicode order; currency signs; the
// mathematical signs; the other symbols.
constexpr unsigned char kSymbolOrder[] = {
    // white space
    0x09,
    0x0A,
    0x0B,
    0x0C,
    0x0D,
    ' ',
    0xA0,
    // ASCII punctuation
    '!',
    '"',
    '#',
    '$',
    '%',
    '&',
    '(',
    ')',
    '*',
    ',',
    '.',
    '/',
    ':',
    ';',
    '?',
    '@',
    '[',
    '\\',
    ']',
    '^',
    '_',
    '`',
    '{',
    '|',
    '}',
    '~',
    // ¡ ¦ ¨ ¯ ´ ¸ ¿ ˆ ˜ ‘ ’ ‚ “ ” „ ‹ ›
    0xA1,
    0xA6,
    0xA8,
    0xAF,
    0xB4,
    0xB8,
    0xBF,
    0x88,
    0x98,
    0x91,
    0x92,
    0x82,
    0x93,
    0x94,
    0x84,
    0x8B,
    0x9B,
    // ¢ £ ¤ ¥ €
    0xA2,
    0xA3,
    0xA4,
    0xA5,
    0x80,
    // + < = > ± « » × ÷
    '+',
    '<',
    '=',
    '>',
    0xB1,
    0xAB,
    0xBB,
    0xD7,
    0xF7,
    // § © ¬ ® ° ¶ · † ‡ • … ‰ ™
    0xA7,
    0xA9,
    0xAC,
    0xAE,
    0xB0,
    0xB6,
    0xB7,
    0x86,
    0x87,
    0x95,
    0x85,
    0x89,
    0x99,
};

struct CollationTable {
    std::array<Weights, 256> w{};
    int unlisted = 0; // symbols missing from kSymbolOrder
};

// Apostrophe, hyphen, en dash, em dash.
constexpr bool IsWordMark(int c) {
    return c == '\'' || c == '-' || c == 0x96 || c == 0x97;
}

// Control characters (the code page's five unassigned bytes are C1 controls) and the soft
// hyphen, which Windows passes over entirely.
constexpr bool IsWeightless(int c) {
    return (c < 0x20 && !(c >= 0x09 && c <= 0x0D)) || c == 0x7F || c == 0x81 || c == 0x8D ||
           c == 0x8F || c == 0x90 || c == 0x9D || c == 0xAD;
}

constexpr CollationTable MakeCollationTable() {
    CollationTable t{};
    std::array<bool, 256> done{};
    auto single = [&](int c, uint16_t p, uint8_t s, uint8_t tert) {
        t.w[c].count = 1;
        t.w[c].e[0] = Element{p, s, tert};
        done[c] = true;
    };
    for (int c = 0; c < 256; ++c) {
        if (IsWordMark(c)) t.w[c].wordMark = true;
        if (IsWordMark(c) || IsWeightless(c)) done[c] = true;
    }
    // Digits, with the superscripts as their accented forms and the fractions between
    // 0 and 1.
    for (int d = 0; d <= 9; ++d)
        single('0' + d, DigitWeight(d), kNone, 0);
    single(0xBC, DigitWeight(0) + 1, kNone, 0); // ¼
    single(0xBD, DigitWeight(0) + 2, kNone, 0); // ½
    single(0xBE, DigitWeight(0) + 3, kNone, 0); // ¾
    single(0xB9, DigitWeight(1), kSuperscript, 0);
    single(0xB2, DigitWeight(2), kSuperscript, 0);
    single(0xB3, DigitWeight(3), kSuperscript, 0);
    // Letters.
    for (int c = 'a'; c <= 'z'; ++c) {
        single(c, LetterWeight(char(c)), kNone, 0);
        single(c - 32, LetterWeight(char(c)), kNone, 1);
    }
    for (const LetterDef& l : kLetters) {
        for (int pass = 0; pass < 2; ++pass) {
            int c = pass == 0 ? l.byte : kCase.upper[l.byte];
            if (pass == 1 && c == l.byte) break;
            uint8_t tert = uint8_t(pass);
            t.w[c].count = l.base2 ? 2 : 1;
            t.w[c].e[0] = Element{LetterWeight(l.base1), uint8_t(l.accent), tert};
            if (l.base2) t.w[c].e[1] = Element{LetterWeight(l.base2), uint8_t(l.accent), tert};
            done[c] = true;
        }
    }
    // Letters of no Latin base follow 'z'; the micro sign is the Greek mu.
    single(0xFE, LetterWeight('z') + 10, kNone, 0); // þ
    single(0xDE, LetterWeight('z') + 10, kNone, 1); // Þ
    single(0xB5, LetterWeight('z') + 20, kNone, 0); // µ
    // Symbols in their order; a byte listed nowhere would follow in byte order.
    uint16_t next = 1;
    for (unsigned char c : kSymbolOrder)
        if (!done[c]) single(c, next++, kNone, 0);
    for (int c = 0; c < 256; ++c) {
        if (!done[c]) {
            single(c, next++, kNone, 0);
            ++t.unlisted;
        }
    }
    return t;
}

constexpr CollationTable kCollation = MakeCollationTable();
static_assert(kCollation.unlisted == 0, "every byte has its place in the order");

// Walks the collation elements of a text without building them, so that a comparison
// (sorting calls it often) allocates nothing and stops at the first difference.
class ElementCursor {
  public:
    explicit ElementCursor(std::string_view s) : s_(s) {}
    bool Next(Element& e) {
        while (pos_ < s_.size()) {
            const Weights& w = kCollation.w[(unsigned char)s_[pos_]];
            if (w.count == 0) {
                ++pos_;
                continue;
            }
            e = w.e[sub_];
            if (++sub_ >= w.count) {
                sub_ = 0;
                ++pos_;
            }
            return true;
        }
        return false;
    }

  private:
    std::string_view s_;
    size_t pos_ = 0;
    int sub_ = 0;
};

// Walks the apostrophes and hyphens with the element position they stand at.
class IgnoredCursor {
  public:
    explicit IgnoredCursor(std::string_view s) : s_(s) {}
    bool Next(size_t& at, unsigned char& c) {
        for (; pos_ < s_.size(); ++pos_) {
            c = (unsigned char)s_[pos_];
            const Weights& w = kCollation.w[c];
            if (w.wordMark) {
                at = elements_;
                ++pos_;
                return true;
            }
            elements_ += w.count;
        }
        return false;
    }

  private:
    std::string_view s_;
    size_t pos_ = 0;
    size_t elements_ = 0;
};

template <typename Get> int CompareLevel(std::string_view a, std::string_view b, Get get) {
    ElementCursor ca(a), cb(b);
    Element x, y;
    for (;;) {
        bool hasA = ca.Next(x), hasB = cb.Next(y);
        if (!hasA || !hasB) return hasA == hasB ? 0 : (hasA ? 1 : -1); // a prefix first
        int vx = get(x), vy = get(y);
        if (vx != vy) return vx < vy ? -1 : 1;
    }
}

// Word sort's last word: the text without hyphens or apostrophes first, then by where they
// stand (a later one first), then by which they are.
int CompareIgnored(std::string_view a, std::string_view b) {
    IgnoredCursor ca(a), cb(b);
    size_t atA = 0, atB = 0;
    unsigned char x = 0, y = 0;
    for (;;) {
        bool hasA = ca.Next(atA, x), hasB = cb.Next(atB, y);
        if (!hasA || !hasB) return hasA == hasB ? 0 : (hasA ? 1 : -1);
        if (atA != atB) return atA > atB ? -1 : 1;
        if (x != y) return x < y ? -1 : 1;
    }
}

} // namespace

char16_t Cp1252ToUnicode(unsigned char c) {
    return ToUnicode(c);
}

int UnicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes)
        AppendUtf8(out, ToUnicode((unsigned char)ch));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        int32_t cp = DecodeUtf8(utf8, i);
        int b = cp < 0 ? -1 : UnicodeToCp1252(char32_t(cp));
        out += b < 0 ? replacement : char(b);
    }
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes)
        out += ToUnicode((unsigned char)ch);
    return out;
}

std::string Utf16ToCp1252(std::u16string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i; // a pair: a character beyond the code page, one replacement
            out += replacement;
            continue;
        }
        int b = UnicodeToCp1252(u);
        out += b < 0 ? replacement : char(b);
    }
    return out;
}

unsigned char Cp1252Upper(unsigned char c) {
    return kCase.upper[c];
}
unsigned char Cp1252Lower(unsigned char c) {
    return kCase.lower[c];
}
bool Cp1252IsAlpha(unsigned char c) {
    return kCase.alpha[c];
}
bool Cp1252IsUpper(unsigned char c) {
    return IsUpperByte(c);
}
bool Cp1252IsLower(unsigned char c) {
    return IsLowerByte(c);
}

void Cp1252UpperInPlace(char* text) {
    if (!text) return;
    for (; *text; ++text)
        *text = char(kCase.upper[(unsigned char)*text]);
}

void Cp1252LowerInPlace(char* text) {
    if (!text) return;
    for (; *text; ++text)
        *text = char(kCase.lower[(unsigned char)*text]);
}

int Cp1252CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = kCase.lower[(unsigned char)a[i]], y = kCase.lower[(unsigned char)b[i]];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

int Collate(std::string_view a, std::string_view b, bool ignoreCase) {
    if (int r = CompareLevel(a, b, [](const Element& e) { return int(e.primary); })) return r;
    if (int r = CompareLevel(a, b, [](const Element& e) { return int(e.secondary); })) return r;
    if (!ignoreCase)
        if (int r = CompareLevel(a, b, [](const Element& e) { return int(e.tertiary); })) return r;
    return CompareIgnored(a, b);
}

} // namespace platform
