/*
 * Works on NUL-terminated text in buffers the caller owns: splitting it into fields, reading and
 * writing numbers, trimming, searching, comparing, changing case and building file names. Field
 * access runs through STRING_GetTokenEx, which counts separators outside bracket groups. The
 * bounded writers mostly end in CopyCut or AppendCut, which cut the text to fit and terminate it.
 * Functions without a size argument pass kUnsizedTextMax or MAX_PATH to their sized twin, so their
 * caller must provide the room. The state kept between calls is the font face name at the end,
 * which every user of it shares.
 */
#include "engine/base/string.h"

#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "engine/base/path.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Lets a function that takes const text return a position the caller can write to. Nothing is
// copied, so writing through the result is valid only when the caller's own text is writable.
char* Mut(const char* p) {
    return const_cast<char*>(p);
}

// The closing character of a group that opens with c, or 0 when c opens none.
char GroupClose(char c, bool quotes) {
    // The private quote opens and closes with the same character and always groups; the ordinary
    // double quote does so only when quotes is set.
    switch (c) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case kPrivateQuote:
        return kPrivateQuote;
    case '"':
        return quotes ? '"' : 0;
    default:
        return 0;
    }
}

// Position after the group that opens at p (same-kind nesting counted), or the end of the
// text when it never closes; p itself when p opens no group.
const char* SkipGroup(const char* p, bool quotes) {
    char close = GroupClose(*p, quotes);
    if (!close) return p;
    // The result lies one past the closing character. An unclosed group takes the rest of the
    // text, so "a(b,c" is a single field for ','.
    return STRING_SkipGroup(p, *p, close);
}

// Position of the next top-level separator, or of the end of the text.
const char* NextSeparator(const char* p, char separator, bool quotes) {
    // The separator is tested before the group, so an opening character used as separator still
    // splits. In "a,(b,c),d" the comma inside the brackets is jumped over, which leaves three
    // fields.
    while (*p && *p != separator) {
        const char* q = SkipGroup(p, quotes);
        // An unchanged position means no group opens here; stepping by one then keeps the loop
        // moving.
        p = q == p ? p + 1 : q;
    }
    return p;
}

// Appends src to text, the whole kept within size bytes.
void AppendCut(char* text, int size, const char* src, size_t n) {
    if (!text || size <= 0) return;
    size_t len = strnlen(text, size_t(size));
    if (len >= size_t(size)) {
        // An unterminated buffer: end it rather than read past it.
        text[size - 1] = 0;
        return;
    }
    // The room left includes the NUL: with size 8 and "abcde" in place, 3 bytes remain and at most
    // two characters are added.
    orvex::CopyCut(text + len, int(size - len), std::string_view(src, n));
}

bool IsBlank(char c) {
    return c == ' ';
}

// The result is an unsigned code, so a caller comparing it with a raw char must cast that char as
// well, as STRING_IsUpper does; otherwise accented letters would never match.
unsigned char Up(char c) {
    return platform::Cp1252Upper((unsigned char)c);
}
unsigned char Low(char c) {
    return platform::Cp1252Lower((unsigned char)c);
}

} // namespace

namespace orvex {

// Lenient reading: leading white space and one sign are accepted, whatever follows the digits is
// ignored, and text without digits gives 0. ST2 is the strict counterpart.
int32_t Atol32(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // The cap is 2147483648, one above INT32_MAX, so that -2147483648 can still be formed; a
        // positive value is brought down by the clamp below. Holding v there also keeps the next
        // multiplication inside 64 bits.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1; // saturates
    }
    if (negative) v = -v;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Copies at most size - 1 bytes and always terminates: "abcdef" into 4 bytes gives "abc". True
// only means that out could be written, not that the whole text fitted. Source and destination may
// overlap.
bool CopyCut(char* out, std::ptrdiff_t size, std::string_view text) {
    if (!out || size <= 0) return false;
    const size_t n = std::min(text.size(), size_t(size - 1));
    // An empty view may have no data at all, which memmove may not be given even for 0 bytes.
    if (n > 0) std::memmove(out, text.data(), n);
    out[n] = 0;
    return true;
}

namespace {
// The C text as far as a buffer of `size` bytes can take it.
std::string_view Within(const char* text, std::ptrdiff_t size) {
    // Reading stops at size - 1 characters, as no more could be stored, so a longer source is not
    // scanned to its end.
    if (!text || size <= 1) return {};
    return std::string_view(text, strnlen(text, size_t(size - 1)));
}
} // namespace

bool CopyCut(char* out, std::ptrdiff_t size, const char* text) {
    return CopyCut(out, size, Within(text, size));
}

// Like CopyCut, but every byte after the text is zeroed, so a fixed-width field keeps no remains
// of its former content.
bool CopyPadded(char* out, std::ptrdiff_t size, std::string_view text) {
    if (!out || size <= 0) return false;
    const size_t n = std::min(text.size(), size_t(size - 1));
    if (n > 0) std::memmove(out, text.data(), n);
    // n is at most size - 1, so this writes at least one zero, which is the terminator.
    std::memset(out + n, 0, size_t(size) - n);
    return true;
}

bool CopyPadded(char* out, std::ptrdiff_t size, const char* text) {
    return CopyPadded(out, size, Within(text, size));
}

// A field may fill its whole width without a NUL, hence the bounded length.
std::string FieldText(const char* field, size_t width) {
    return field ? std::string(field, strnlen(field, width)) : std::string();
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Tokenizing

int STRING_GetTokenEx(const char* text, char* out, int outSize, char separator, int n,
                      bool quotes) {
    // Emptied before any check, so a missing field leaves "" rather than old text. For the same
    // reason out must not be the text being read.
    if (out && outSize > 0) out[0] = 0;
    if (!text || n < 0) return 0;
    const char* p = text;
    // Passes n separators. Running out of text first means field n does not exist, while a
    // trailing separator does make an empty last field: "a," has fields 0 and 1.
    for (int k = 0; k < n; ++k) {
        p = NextSeparator(p, separator, quotes);
        if (!*p) return 0;
        ++p;
    }
    // Blanks around the field are dropped, those inside it stay. The test against p in the second
    // loop stops an all-blank field from running backwards past its start.
    while (IsBlank(*p))
        ++p;
    const char* end = NextSeparator(p, separator, quotes);
    while (end > p && IsBlank(end[-1]))
        --end;
    // A field too long for out is cut and still reported as found.
    orvex::CopyCut(out, outSize, std::string_view(p, size_t(end - p)));
    return 1;
}

// Double quotes are ordinary characters here, so a separator between them splits; brackets still
// protect theirs.
int ST4(const char* text, char* out, int outSize, char separator, int n) {
    return STRING_GetTokenEx(text, out, outSize, separator, n, false);
}

int STRING_GetTokenConsideringQuotes(const char* text, char* out, int outSize, char separator,
                                     int n) {
    return STRING_GetTokenEx(text, out, outSize, separator, n, true);
}

int ST4WQ(const char* text, char* out, int outSize, char separator, int n) {
    if (out && outSize > 0) out[0] = 0;
    if (!text || !out || outSize <= 0) return 0;
    std::string copy(text);
    // Each backslash and quote pair becomes one private quote, so the tokenizer does not take it
    // for the end of a quoted field. For example, "a \"b\", c",d has as field 0 the text a "b", c
    // once the outer quotes are removed and the private ones turned back.
    for (size_t i = 0; i + 1 < copy.size(); ++i) {
        if (copy[i] == '\\' && copy[i + 1] == '"') {
            copy[i] = kPrivateQuote;
            copy.erase(i + 1, 1);
        }
    }
    // Two bytes more than out, for the surrounding quotes that are stripped afterwards; without
    // them a field that just fits would lose its closing quote.
    std::string work(size_t(outSize) + 2, '\0');
    if (!STRING_GetTokenEx(copy.c_str(), work.data(), int(work.size()), separator, n, true))
        return 0;
    if (std::strchr(work.c_str(), '"'))
        ST22(work.c_str(), out, outSize, '"', '"');
    else
        orvex::CopyCut(out, outSize, work.c_str());
    // Must come last: restored earlier, the inner quotes would be mistaken by ST22 for the outer
    // ones.
    ST50(out, kPrivateQuote, '"');
    return 1;
}

// The result tells whether the field exists, not whether it is a number: a field "abc" stores 0
// and returns 1.
int STRING_ReadTokenLong(const char* text, int32_t* value, char separator, int n) {
    char field[64];
    if (!ST4(text, field, sizeof field, separator, n)) return 0;
    if (value) *value = orvex::Atol32(field);
    return 1;
}

// A missing field and a field holding 0 both give 0; STRING_ReadTokenLong tells them apart.
int32_t STRING_GetTokenLong(const char* text, char separator, int n) {
    int32_t value = 0;
    return STRING_ReadTokenLong(text, &value, separator, n) ? value : 0;
}

// The position counts from 1: "b" in "a;b;c" gives 2, and -1 means not found. Fields are compared
// after being trimmed and cut to 255 characters, so a longer word cannot match.
int STGTR1(const char* text, const char* word, char separator, int ignoreCase) {
    if (!text || !word) return -1;
    char field[256];
    for (int n = 0; ST4(text, field, sizeof field, separator, n); ++n) {
        int c = ignoreCase ? lstrcmpiA(field, word) : lstrcmpA(field, word);
        if (c == 0) return n + 1;
    }
    return -1;
}

// Splits in place: separators are overwritten with NULs and parts point into text, which must be
// writable and outlive them. Unlike ST4, it neither respects groups nor trims blanks.
int ST35(char* text, char separator, char** parts, int max) {
    if (parts)
        for (int i = 0; i < max; ++i)
            parts[i] = nullptr;
    if (!text || !*text || !parts || max <= 0) return 0;
    int count = 0;
    char* p = text;
    parts[count++] = p;
    // Once max parts exist the remainder stays whole in the last one: "a,b,c" with max 2 gives "a"
    // and "b,c". Unused entries remain null.
    for (; *p && count < max; ++p) {
        if (*p == separator) {
            *p = 0;
            parts[count++] = p + 1;
        }
    }
    return count;
}

// Rebuilds text field by field; a field that is just the marker takes the field with the same
// number from replacements. With marker '*', "a,*,c" and "x,y,z" give "a,y,c". Since out is
// emptied first, it must not overlap either source.
int ST28Sized(char* out, int outSize, const char* text, const char* replacements, char separator,
              char marker) {
    if (!out || outSize <= 0) return 1;
    out[0] = 0;
    if (!text) return 1;
    char field[200];
    for (int n = 0; ST4(text, field, sizeof field, separator, n); ++n) {
        // Written before each field but the first, so empty fields keep their place. The length is
        // passed because a single char has no terminator.
        if (n > 0) AppendCut(out, outSize, &separator, 1);
        if (field[0] == marker && field[1] == 0) {
            char replacement[200];
            // A missing replacement field leaves the buffer empty, so the marker then simply
            // disappears.
            ST4(replacements ? replacements : "", replacement, sizeof replacement, separator, n);
            AppendCut(out, outSize, replacement, std::strlen(replacement));
        } else {
            AppendCut(out, outSize, field, std::strlen(field));
        }
    }
    return 1;
}

int ST28(char* out, const char* text, const char* replacements, char separator, char marker) {
    return ST28Sized(out, kUnsizedTextMax, text, replacements, separator, marker);
}

// Extracts the trimmed text between the first open and its close and returns the position just
// after the close, from which a caller can continue. "f(a(b),c) d" yields "a(b),c" and a position
// at " d". Without a complete pair the result is null and out is empty.
char* ST22(const char* text, char* out, int outSize, char open, char close) {
    if (out && outSize > 0) out[0] = 0;
    if (!text) return nullptr;
    const char* start = std::strchr(text, open);
    // strchr finds the terminator when asked for 0, so a zero open must be refused before start is
    // advanced beyond the text.
    if (!start || !open) return nullptr;
    ++start;
    const char* p = start;
    while (*p && *p != close) {
        // Double quotes are not treated as groups here, so a quote can itself serve as open and
        // close.
        const char* q = SkipGroup(p, false);
        p = q == p ? p + 1 : q;
    }
    if (!*p) return nullptr;
    const char* b = start;
    const char* e = p;
    while (b < e && IsBlank(*b))
        ++b;
    while (e > b && IsBlank(e[-1]))
        --e;
    orvex::CopyCut(out, outSize, std::string_view(b, size_t(e - b)));
    return Mut(p + 1);
}

// Returns the closing bracket itself, not the position after it as STRING_SkipGroup does. An
// unclosed bracket gives the end of the text, and any other starting character gives null.
char* ST39(const char* position) {
    if (!position) return nullptr;
    char open = *position;
    if (open != '(' && open != '{' && open != '[') return nullptr;
    char close = GroupClose(open, false);
    int depth = 1;
    const char* p = position + 1;
    for (; *p; ++p) {
        if (*p == open)
            ++depth;
        else if (*p == close && --depth == 0)
            return Mut(p);
    }
    return Mut(p);
}

// Reads one field and returns where the next begins, for walking through a text by repeated calls.
// At the end the result stays on the NUL instead of passing it. Groups are not respected and
// blanks are kept.
char* ST40(const char* source, char* out, int outSize, char separator) {
    if (out && outSize > 0) out[0] = 0;
    if (!source) return nullptr;
    const char* p = source;
    while (*p && *p != separator)
        ++p;
    orvex::CopyCut(out, outSize, std::string_view(source, size_t(p - source)));
    return Mut(*p ? p + 1 : p);
}

char* STRING_SkipGroup(const char* position, char open, char close) {
    if (!position || !close || !*position) return Mut(position);
    int depth = 1;
    const char* p = position + 1;
    for (; *p; ++p) {
        // The close is tested first because open and close may be the same character, as with
        // quotes; tested the other way round, the second quote would raise the depth and the group
        // would never end.
        if (*p == close) {
            if (--depth == 0) return Mut(p + 1);
        } else if (*p == open) {
            ++depth;
        }
    }
    return Mut(p);
}

char* STRING_SkipBracketGroup(const char* position) {
    if (!position) return nullptr;
    // When no group opens here, the close is 0 and the position comes back unchanged.
    return STRING_SkipGroup(position, *position, GroupClose(*position, true));
}

// ---------------------------------------------------------------------------------------
// Numbers

int ST2(const char* text, int32_t* value, int allowNegative) {
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    int digits = 0;
    // Ten digits are enough for any 32-bit value. An eleventh is left unread and then fails the
    // check on the following character.
    while (digits < 10 && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        ++digits;
    }
    if (digits == 0) return 0;
    if (negative) v = -v;
    if (!allowNegative && v < 0) return 0;
    while (IsBlank(*p))
        ++p;
    if (*p && *p != '\t' && *p != '\n' && *p != '\r') return 0;
    // Ten digits can leave the 32-bit range: refused rather than wrapped.
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    if (value) *value = int32_t(v);
    return 1;
}

int ST15(const char* text, int16_t* value, int allowNegative) {
    int32_t v;
    if (!ST2(text, &v, allowNegative)) return 0;
    // Keeps the low 16 bits, so 65535 is stored as -1; the range check in ST2 covers 32 bits only.
    if (value) *value = int16_t(uint16_t(uint32_t(v)));
    return 1;
}

int STL15(const char* text, uint32_t* value, int allowNegative) {
    int32_t v;
    if (!ST2(text, &v, allowNegative)) return 0;
    // An accepted negative number takes its two's complement form: -1 becomes 4294967295. Text
    // above 2147483647 has already been refused by ST2.
    if (value) *value = uint32_t(v);
    return 1;
}

// Checks the whole text first, then converts it. Either '.' or ',' is the decimal separator, but
// only one may occur: "1,5" is 1.5 and "1,234.5" fails. A failure leaves value at 0.
int ST3(const char* text, double* value) {
    if (value) *value = 0;
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    if (!*p) return 0;
    const char* q = p;
    if (*q == '-' || *q == '+') ++q;
    int separators = 0;
    for (; *q && *q != '\n' && *q != '\r' && *q != '\t'; ++q) {
        if (*q == '.' || *q == ',') {
            if (++separators > 1) return 0;
        } else if (*q < '0' || *q > '9') {
            return 0;
        }
    }
    // The number is read from its first 39 characters with "." as separator, converted
    // without regard to the process locale (strtod would follow it).
    char work[40];
    orvex::CopyCut(work, sizeof work, p);
    ST50(work, ',', '.');
    const char* w = work;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading '+'.
    if (*w == '-' || *w == '+') negative = *w++ == '-';
    std::string digits;
    for (; (*w >= '0' && *w <= '9') || *w == '.'; ++w)
        digits += *w;
    double v = 0;
    // A sign or separator without digits has passed the check above; conversion is skipped and the
    // value is 0.
    if (digits.find_first_of("0123456789") != std::string::npos) {
        // Gives the number digits on both sides of any point: "5." becomes "5" and ".5" becomes
        // "0.5".
        if (digits.back() == '.') digits.pop_back();
        if (digits.front() == '.') digits.insert(digits.begin(), '0');
        std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
    }
    if (value) *value = negative ? -v : v;
    return 1;
}

// Reads hexadecimal up to the first character that is not a hex digit. Skipping leading zeros also
// takes the 0 of a "0x" prefix, so "0x1F" and "1F" both give 31.
uint32_t ST26(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '0')
        ++p;
    if (*p == 'x' || *p == 'X') ++p;
    uint32_t v = 0;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        // More than eight significant digits push the highest ones out, leaving the last eight.
        v = (v << 4) | uint32_t(d);
    }
    return v;
}

// Reads "left,top,right,bottom" as 16-bit numbers. Each is stored as soon as it is read, so
// "1,2,x,4" returns 0 with left and top already changed.
int STR1(const char* text, RECT* rectangle) {
    if (!text || !rectangle) return 0;
    LONG* fields[4] = {&rectangle->left, &rectangle->top, &rectangle->right, &rectangle->bottom};
    for (int i = 0; i < 4; ++i) {
        char field[20];
        int16_t v;
        if (!ST4(text, field, sizeof field, ',', i) || !ST15(field, &v, 1)) return 0;
        *fields[i] = v;
    }
    return 1;
}

// Appends a tab and the number, the form ST11 reads back from the end of the text. The longest
// piece, a tab, a sign, ten digits and the NUL, takes 13 of the 16 bytes.
char* ST10Sized(char* text, int size, int32_t value) {
    char piece[16];
    int n = std::snprintf(piece, sizeof piece, "\t%d", int(value));
    AppendCut(text, size, piece, size_t(n));
    return text;
}

char* ST10(char* text, int32_t value) {
    return ST10Sized(text, kUnsizedTextMax, value);
}

// Looks after the last tab. The result 0 can mean a stored 0, no tab, or something that is not a
// number.
int32_t ST11(const char* text) {
    if (!text) return 0;
    const char* tab = std::strrchr(text, '\t');
    int32_t v;
    if (!tab || !ST2(tab + 1, &v, 1)) return 0;
    return v;
}

// Writes digits without a terminator and returns the position after them, so it can fill in part
// of a longer text. Width is a minimum: 7 with width 3 gives "007", but 12345 still takes five
// characters.
char* STRING_SetLong(char* destination, uint32_t value, int width) {
    if (!destination) return nullptr;
    // The upper limit keeps the padded number within the 48-byte buffer.
    width = std::clamp(width, 0, 31);
    char digits[48];
    int n = std::snprintf(digits, sizeof digits, "%0*u", width, unsigned(value));
    std::memcpy(destination, digits, size_t(n));
    return destination + n;
}

int STRING_IsDigits(const char* text) {
    if (!text || !*text) return 0;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    return 1;
}

int STRING_IsDword(const char* text) {
    return STRING_IsDigits(text);
}

// ---------------------------------------------------------------------------------------
// Copying, cutting and padding

char* ST27Sized(const char* source, char* out, int outSize, char character) {
    if (!out || outSize <= 0) return out;
    if (!source) source = "";
    // For character 0 this finds the terminator, so the whole source is copied. Nothing has been
    // written to out yet, so source and out may be the same buffer.
    const char* stop = std::strchr(source, character);
    orvex::CopyCut(out, outSize,
                   std::string_view(source, stop ? size_t(stop - source) : std::strlen(source)));
    return out;
}

char* ST27(const char* source, char* out, char character) {
    return ST27Sized(source, out, kUnsizedTextMax, character);
}

char* STRING_Cut(char* text, char character) {
    if (!text) return text;
    if (char* p = std::strchr(text, character)) *p = 0;
    return text;
}

// Cuts from the last occurrence on: "a.b.c" becomes "a.b" for '.'.
char* STRING_CutFromTheEnd(char* text, char character) {
    if (!text) return text;
    if (char* p = std::strrchr(text, character)) *p = 0;
    return text;
}

char* STRING_CutArobasse(char* text) {
    return STRING_Cut(text, '@');
}

char* ST7(char* text, char character) {
    if (!text || !character) return text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == character)
        text[--n] = 0;
    return text;
}

char* ST37(char* text, char character) {
    // Character 0 must be refused: the loop below would match the terminator and run past the end.
    if (!text || !character) return text;
    size_t k = 0;
    while (text[k] == character)
        ++k;
    // The added 1 moves the terminator along with the text.
    if (k) std::memmove(text, text + k, std::strlen(text + k) + 1);
    return text;
}

char* ST38(char* text, char character) {
    return ST37(ST7(text, character), character);
}

char* STMT1(char* text, const char* characters) {
    if (!text || !characters || !*characters) return text;
    size_t n = std::strlen(text);
    while (n > 0 && std::strchr(characters, text[n - 1]))
        text[--n] = 0;
    size_t k = 0;
    // strchr also matches the NUL of the set, so text[k] is tested first to stop at the end of the
    // text.
    while (text[k] && std::strchr(characters, text[k]))
        ++k;
    // n is already the length after trimming the end, so n - k + 1 covers the remaining text and
    // its NUL.
    if (k) std::memmove(text, text + k, n - k + 1);
    return text;
}

char* STCC2(char* text, char character) {
    if (!text || !character) return text;
    // The write position never passes the read position, so compacting within the same buffer
    // loses nothing.
    char* w = text;
    for (const char* r = text; *r; ++r)
        if (*r != character) *w++ = *r;
    *w = 0;
    return text;
}

char* ST24(char* text, char character) {
    return STCC2(text, character);
}

int STCC1(const char* text, char character) {
    if (!text || !character) return 0;
    int n = 0;
    for (; *text; ++text)
        n += *text == character;
    return n;
}

char* ST50(char* text, char from, char to) {
    if (!text || !from) return text;
    // The loop steps on before testing again, so it reaches the original end even when to is 0 and
    // each match becomes a NUL.
    for (char* p = text; *p; ++p)
        if (*p == from) *p = to;
    return text;
}

char* STRING_ReplaceCharByStringSized(char* text, int size, char character,
                                      const char* replacement) {
    if (!text || size <= 0 || !character) return text;
    if (!replacement) replacement = "";
    std::string result;
    // Built separately because a replacement may be longer than the character it replaces and
    // would overwrite text not yet read. The loop can stop at size, as anything beyond it is cut.
    for (const char* p = text; *p && result.size() < size_t(size); ++p) {
        if (*p == character)
            result += replacement;
        else
            result += *p;
    }
    orvex::CopyCut(text, size, result);
    return text;
}

char* STRING_ReplaceCharByString(char* text, char character, const char* replacement) {
    return STRING_ReplaceCharByStringSized(text, kUnsizedTextMax, character, replacement);
}

// Puts newText in place of as many characters as oldText has; whether oldText really stands there
// is not checked. With "abcdef", "ab" and "1234" the result is "1234cdef". Size counts from
// position, not from the start of a surrounding text.
char* ST41Sized(char* position, int size, const char* oldText, const char* newText) {
    if (!position || size <= 0) return position;
    size_t len = strnlen(position, size_t(size));
    if (len >= size_t(size)) {
        position[size - 1] = 0;
        len = size_t(size - 1);
    }
    // Limited to the text present, so an oldText longer than the remainder does not reach past its
    // end.
    size_t oldLen = std::min(oldText ? std::strlen(oldText) : 0, len);
    std::string result(newText ? newText : "");
    result.append(position + oldLen, len - oldLen);
    orvex::CopyCut(position, size, result);
    return position;
}

char* ST41(char* position, const char* oldText, const char* newText) {
    return ST41Sized(position, kUnsizedTextMax, oldText, newText);
}

char* STRING_LShift(char* text, int n) {
    if (!text || n <= 0) return text;
    size_t len = std::strlen(text);
    // Shifting by the length or more leaves an empty text.
    size_t k = std::min(size_t(n), len);
    std::memmove(text, text + k, len - k + 1);
    return text;
}

char* lstrncatSized(char* text, int size, const char* source, int n) {
    if (!text || !source || n <= 0) return text;
    // The bounded length allows a source without a terminator, provided n bytes of it can be read.
    AppendCut(text, size, source, strnlen(source, size_t(n)));
    return text;
}

char* lstrncat(char* text, const char* source, int n) {
    return lstrncatSized(text, kUnsizedTextMax, source, n);
}

// Fills exactly n bytes, padded with blanks, and writes no NUL; meant for overwriting a column
// inside a longer text.
char* STRING_SetStrn(char* destination, const char* source, int n) {
    if (!destination || n <= 0) return destination;
    size_t len = source ? strnlen(source, size_t(n)) : 0;
    if (len) std::memcpy(destination, source, len);
    std::memset(destination + len, ' ', size_t(n) - len);
    return destination;
}

// Fills exactly n bytes with the source at the right and zeros before it, without a NUL: "42" in 5
// gives "00042". A source too long keeps its end, so "12345" in 3 gives "345".
char* STRING_Set0Strn(char* destination, const char* source, int n) {
    if (!destination || n <= 0) return destination;
    std::memset(destination, '0', size_t(n));
    size_t len = source ? std::strlen(source) : 0;
    size_t k = std::min(len, size_t(n));
    if (k) std::memcpy(destination + (size_t(n) - k), source + (len - k), k);
    return destination;
}

// Writes width characters and a NUL, so out needs width + 1 bytes. Alignment -1 is left, 0 centred
// and any other value right.
char* ST9(char* out, const char* text, int width, int alignment) {
    if (!out) return out;
    if (width <= 0) {
        out[0] = 0;
        return out;
    }
    if (!text) text = "";
    size_t w = size_t(width);
    size_t len = std::strlen(text);
    std::memset(out, ' ', w);
    out[w] = 0;
    if (len >= w) {
        // Too long: a right-aligned field keeps the end of the text, the others its start.
        std::memcpy(out, alignment == -1 || alignment == 0 ? text : text + (len - w), w);
        return out;
    }
    size_t spare = w - len;
    // When centring leaves an odd number of blanks, the extra one goes in front: "abc" in width 6
    // has 3 spare, 2 before and 1 after.
    size_t before = alignment == -1 ? 0 : alignment == 0 ? (spare + 1) / 2 : spare;
    std::memcpy(out + before, text, len);
    return out;
}

static char* FConcatV(char* text, int size, const char* format, va_list args) {
    if (!text || !format) return text;
    char piece[kWsprintfMax];
    // wvsprintfA takes no buffer size, so piece must hold the most it can write. Formatting here
    // first also allows an argument to point into text itself.
    int n = wvsprintfA(piece, format, args);
    // A negative count, as returned on failure, appends nothing.
    AppendCut(text, size, piece, size_t(std::max(n, 0)));
    return text;
}

char* STRING_FConcatSized(char* text, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FConcatV(text, size, format, args);
    va_end(args);
    return text;
}

char* STRING_FConcat(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FConcatV(text, kUnsizedTextMax, format, args);
    va_end(args);
    return text;
}

char* ST16Sized(char* text, int size, int id, HMODULE module) {
    // The resource string passes through this buffer, so at most 119 characters of it are
    // appended.
    char piece[120];
    orvex::LoadResourceString(module, id, piece, sizeof piece);
    AppendCut(text, size, piece, std::strlen(piece));
    return text;
}

char* ST16(char* text, int id, HMODULE module) {
    return ST16Sized(text, kUnsizedTextMax, id, module);
}

// ---------------------------------------------------------------------------------------
// Finding and comparing

char* ST20(const char* text) {
    return text ? Mut(text + std::strlen(text)) : nullptr;
}

// Counts lines by carriage returns, so "a\r\nb" has 2; an empty or null text counts as one line.
int ST21(const char* text) {
    return STCC1(text, '\r') + 1;
}

char* STRING_SkipChars(const char* text, char character) {
    if (!text) return nullptr;
    while (*text && *text == character)
        ++text;
    return Mut(text);
}

// Returns the last character that differs from character: for "ab  " and a blank, the 'b'. If
// there is none the start of the text is returned, so the caller must still look at what stands
// there.
char* STRING_SkipCharsFromTheEnd(const char* text, char character) {
    if (!text) return nullptr;
    const char* p = text + std::strlen(text);
    while (p > text && p[-1] == character)
        --p;
    return Mut(p > text ? p - 1 : text);
}

char* STRING_FindNthChar(const char* text, char character, int n) {
    if (!text || n < 1) return nullptr;
    // n counts from 1, and zero or a negative number finds nothing.
    for (const char* p = text; *p; ++p)
        if (*p == character && --n == 0) return Mut(p);
    return nullptr;
}

char* STRING_SearchReverse(const char* text, char character) {
    // Without this test, searching for 0 would return the terminator instead of null.
    if (!text || !character) return nullptr;
    return Mut(std::strrchr(text, character));
}

// Flag 2 returns the position after the last match, flag 1 the start of the text when there is no
// match. Both together give the last part of a name: for '\\', "a\\b" and "b" both lead to "b".
char* ST51(const char* text, char character, int flags) {
    if (!text) return nullptr;
    const char* p = character ? std::strrchr(text, character) : nullptr;
    if (p) return Mut(flags & 2 ? p + 1 : p);
    return flags & 1 ? Mut(text) : nullptr;
}

char* stristr(const char* text, const char* word) {
    if (!text || !word) return nullptr;
    size_t n = std::strlen(word);
    // The match is tried before the end is tested, so an empty word is found at once, even in an
    // empty text.
    for (const char* p = text;; ++p) {
        size_t i = 0;
        while (i < n && p[i] && Low(p[i]) == Low(word[i]))
            ++i;
        if (i == n) return Mut(p);
        if (!*p) return nullptr;
    }
}

int STRING_ZCompare(const char* text, const char* prefix) {
    if (!text || !prefix) return 0;
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Returns 1 for equal, unlike the lstrcmp family. All n characters must be present on both sides:
// "ab" and "ab" with n 3 gives 0. With n 0 or less the answer is 1.
int STRING_NCmpi(const char* a, const char* b, int n) {
    if (!a || !b) return 0;
    for (int i = 0; i < n; ++i) {
        if (!a[i] || !b[i]) return 0;
        if (Up(a[i]) != Up(b[i])) return 0;
    }
    return 1;
}

// Compares only up to the end character or the NUL, whichever comes first, so "ab;x" equals "ab"
// for ';'. A null text sorts before any other, and two nulls are equal.
int ST36(const char* a, const char* b, char end) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (size_t i = 0;; ++i) {
        char ca = a[i], cb = b[i];
        bool aStop = ca == 0 || ca == end;
        bool bStop = cb == 0 || cb == end;
        if (aStop && bStop) return 0;
        if (aStop) return -1;
        // The codes are compared as signed, so of two differing characters one above 127 sorts
        // before a plain ASCII one.
        if (bStop || ca != cb) return (signed char)ca >= (signed char)cb ? 1 : -1;
    }
}

int STRING_IsUpper(const char* text) {
    if (!text) return 1;
    // Characters without a capital form, such as digits, pass, and so does an empty text.
    for (; *text; ++text)
        if (Up(*text) != (unsigned char)*text) return 0;
    return 1;
}

// Gives the range of a value as pointers into text, end exclusive. Quotes of either kind are left
// out of it, and an unclosed one runs to the end; an unquoted value stops at a blank or carriage
// return.
void STRING_GetValueBounds(const char* text, const char** start, const char** end) {
    const char* p = text ? text : "";
    while (IsBlank(*p))
        ++p;
    const char* b;
    const char* e;
    if (*p == '"' || *p == '\'') {
        b = p + 1;
        e = std::strchr(b, *p);
        if (!e) e = b + std::strlen(b);
    } else {
        b = p;
        e = p;
        while (*e && !IsBlank(*e) && *e != '\r')
            ++e;
    }
    if (start) *start = b;
    if (end) *end = e;
}

// Finds a name followed by the separator, as in "size=2 width=20", ignoring case, and returns the
// start of the name. With value given, the entry must also hold exactly that value; with null any
// value will do.
char* STRING_FindNameValue(const char* text, const char* name, char separator, const char* value) {
    if (!text || !name || !*name) return nullptr;
    int n = int(std::strlen(name));
    for (const char* p = text; *p; ++p) {
        if (p > text) {
            char before = p[-1];
            // The name must start the text or follow one of these characters, so "id" is not found
            // inside "grid=1".
            if (before != ' ' && before != '"' && before != '\'' && before != '\n') continue;
        }
        if (!STRING_NCmpi(p, name, n)) continue;
        const char* q = p + n;
        while (IsBlank(*q))
            ++q;
        if (*q != separator) continue;
        if (value) {
            const char *b, *e;
            STRING_GetValueBounds(q + 1, &b, &e);
            size_t len = std::strlen(value);
            // The lengths must agree first, otherwise "2" would be found in "20".
            if (size_t(e - b) != len || !STRING_NCmpi(b, value, int(len))) continue;
        }
        return Mut(p);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Case

char* ST42(char* text, char stop) {
    if (!text) return text;
    // The first letter goes to upper case and the rest to lower case, up to stop or the first
    // digit: "PARIS 12E" becomes "Paris 12E".
    for (char* p = text; *p && *p != stop && !(*p >= '0' && *p <= '9'); ++p)
        *p = char(p == text ? Up(*p) : Low(*p));
    return text;
}

char* ST43(char* text, int upper) {
    if (!text) return text;
    char c = text[0];
    // Only the unaccented letters a to z change here, unlike ST42, which uses the code page
    // tables.
    if (upper && c >= 'a' && c <= 'z') text[0] = char(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') text[0] = char(c - 'A' + 'a');
    return text;
}

// ---------------------------------------------------------------------------------------
// File names

namespace {

// A colon counts only when there is no backslash, which covers a drive without a folder: "C:x.txt"
// gives "x.txt". The result points into path.
const char* NamePart(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    if (slash) return slash + 1;
    const char* colon = std::strrchr(path, ':');
    return colon ? colon + 1 : path;
}

} // namespace

char* ST8B(const char* path, char* out, int size) {
    if (!out || size <= 0) return out;
    const char* name = NamePart(path ? path : "");
    orvex::CopyCut(out, size, name);
    return out;
}

char* ST8(const char* path, char* out, int size) {
    ST8B(path, out, size);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". The name has already been cut to
    // size by then.
    if (out && size > 0) STRING_CutFromTheEnd(out, '.');
    return out;
}

char* STRING_GetFileNameExtSized(const char* name, char* out, int size) {
    if (!out || size <= 0) return out;
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    const char* ext = dot ? dot + 1 : "";
    orvex::CopyCut(out, size, ext);
    return out;
}

char* STRING_GetFileNameExt(const char* name, char* out) {
    return STRING_GetFileNameExtSized(name, out, MAX_PATH);
}

// Entries of the list are separated by ';' and written without a dot, as in "bmp;jpg"; case is
// ignored. A name without an extension matches only an empty entry.
int STRING_IsFileNameExt(const char* name, const char* list) {
    if (!name || !list) return 0;
    char ext[MAX_PATH];
    STRING_GetFileNameExtSized(name, ext, sizeof ext);
    char entry[MAX_PATH];
    for (int n = 0; ST4(list, entry, sizeof entry, ';', n); ++n)
        if (platform::Cp1252EqualNoCase(entry, ext)) return 1;
    return 0;
}

// The extension is given without its dot. "a.txt" and "a" with "bak" both become "a.bak"; an empty
// extension leaves the name ending in a dot.
char* STSEX1Sized(char* name, int size, const char* extension) {
    if (!name || size <= 0) return name;
    if (!extension) extension = "";
    std::string s(name, strnlen(name, size_t(size)));
    size_t dot = s.rfind('.');
    if (dot != std::string::npos)
        s.erase(dot + 1);
    else
        s += '.';
    s += extension;
    orvex::CopyCut(name, size, s);
    return name;
}

char* STSEX1(char* name, const char* extension) {
    return STSEX1Sized(name, MAX_PATH, extension);
}

char* STRING_SetFName(char* path, const char* name) {
    if (!path) return nullptr;
    // What is left of path is its folder without the backslash, or nothing when it had none; PN1
    // then works from that and its result is returned.
    char* slash = std::strrchr(path, '\\');
    if (slash)
        *slash = 0;
    else
        path[0] = 0;
    return PN1(path, name);
}

char* STRING_GetParentDir(const char* path, char* out, int size) {
    if (!out || size <= 0) return out;
    std::string s(path ? path : "");
    // A closing backslash is dropped first, so "C:\\a\\b\\" and "C:\\a\\b" both give "C:\\a". A
    // path with no other backslash stays as it is.
    if (!s.empty() && s.back() == '\\') s.pop_back();
    size_t slash = s.rfind('\\');
    if (slash != std::string::npos) s.erase(slash);
    orvex::CopyCut(out, size, s);
    return out;
}

// A null folder stands for the engine module's folder, and a null name or extension skips that
// step. Out needs MAX_PATH bytes and must not be the folder argument, as it is emptied first.
// After a null result it may hold a partly built name.
char* STRING_BuildFullFileName(char* out, const char* folder, const char* name,
                               const char* extension) {
    if (!out) return nullptr;
    out[0] = 0;
    if (folder) {
        // Checked before the copy because strcpy has no limit; a folder that passes fits together
        // with its NUL.
        if (std::strlen(folder) >= size_t(MAX_PATH)) return nullptr;
        std::strcpy(out, folder);
    } else if (!orvex::EngineModuleFolder(out, MAX_PATH)) {
        return nullptr;
    }
    if (name && !PN1(out, name)) return nullptr;
    if (extension && !FL14(out, extension)) return nullptr;
    return out;
}

// ---------------------------------------------------------------------------------------
// Message box and face name

int ST0(const char* text, const char* caption) {
    return orvex::ShowMessageBox(text, caption, orvex::kMbOk);
}

namespace {
char g_faceName[64] = "Arial";
}

void SYSTEM_SetFontFaceName(const char* face) {
    // An empty or null face keeps the current one; STRING_ResetFontFaceName goes back to the
    // default.
    if (!face || !*face) return;
    orvex::CopyCut(g_faceName, sizeof g_faceName, face);
}

// Hands out the shared buffer itself, so the text behind the pointer changes with the next set or
// reset; copy it to keep it.
const char* SYSTEM_GetFontFaceName() {
    return g_faceName;
}

void STRING_ResetFontFaceName() {
    std::strcpy(g_faceName, "Arial");
}
