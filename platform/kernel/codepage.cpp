/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, and builds the Win32 string calls and
 * wsprintf on top. The two Win32 conversions check their arguments, convert the whole text into a
 * temporary string and let Deliver apply the buffer rules, so a size query does the same work as a
 * real conversion. Case, comparison and the 1252 tables come from text_encoding.h. The formatter
 * parses each directive into a Spec and writes through Output, which caps the length and adds the
 * NUL.
 */
#include "platform/kernel/codepage.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Reads one character at pos and moves pos past it; pos must be below s.size(). On a broken
// sequence it returns -1 with pos on the first byte that did not fit, so decoding resumes there:
// E2 82 41 gives one -1, then 'A'. At least one byte is consumed each time, so a loop over the
// text ends.
int32_t DecodeUtf8(std::string_view s, size_t& pos) {
    unsigned char c = (unsigned char)s[pos++];
    if (c < 0x80) return c;
    int need;
    char32_t cp;
    // The allowed range of the next continuation byte; some lead bytes narrow it for the first
    // one.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0; // no overlong forms
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F; // nothing beyond U+10FFFF
    } else {
        // Stray continuation bytes, the overlong leads C0 and C1, and F5 and above end here.
        return -1;
    }
    for (int k = 0; k < need; ++k) {
        if (pos >= s.size()) return -1;
        unsigned char d = (unsigned char)s[pos];
        if (d < lo || d > hi) return -1;
        // The narrowed range applies to the first continuation byte alone.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (d & 0x3F);
        ++pos;
    }
    return int32_t(cp);
}

// Does not check cp: the caller keeps surrogates and values above U+10FFFF out, as EncodeAll does.
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves 0xF600,
        // which gives D83D DE00.
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// UTF-8 -> UTF-16; false on the first broken sequence when `strict`.
bool DecodeAll(std::string_view utf8, bool strict, std::u16string& out) {
    // Enough for any input, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        int32_t cp = DecodeUtf8(utf8, i);
        if (cp < 0) {
            if (strict) return false;
            out += kReplacement;
        } else {
            AppendUtf16(out, char32_t(cp));
        }
    }
    return true;
}

// UTF-16 -> UTF-8; false on the first unpaired surrogate when `strict`.
bool EncodeAll(std::u16string_view text, bool strict, std::string& out) {
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        // A high surrogate joins with the next unit only if that is a low one; the length test
        // comes first so that a text ending in a high surrogate is not read past its end.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form: strict callers fail here, the
            // others get U+FFFD.
            if (strict) return false;
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return true;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    DecodeAll(utf8, false, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    EncodeAll(text, false, out);
    return out;
}

} // namespace platform

namespace {

enum class Page { Ansi, Utf8, Unknown };

Page PageOf(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP: // no DOS code page here: the one 8-bit page is the ANSI one
    case CP_THREAD_ACP:
    case CP_WINDOWS_1252:
        return Page::Ansi;
    case CP_UTF8:
        return Page::Utf8;
    default:
        return Page::Unknown;
    }
}

// Returns 0, the failure result of the calls that use it, so they can set the error and leave in
// one statement.
int Fail(DWORD code) {
    SetLastError(code);
    return 0;
}

// Hands a converted text to a caller buffer by the Windows count rules.
template <typename Char> int Deliver(const std::basic_string<Char>& text, Char* out, int outCount) {
    // The size is returned as an int, so a longer text could not be reported.
    if (text.size() > size_t(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
    int size = int(text.size());
    // A count of 0 asks for the size needed; out is not touched and may be null.
    if (outCount == 0) return size;
    if (size > outCount) {
        // As much as fits is still written, without a NUL, before the call fails: four characters
        // into a buffer of two leave the first two and return 0.
        std::copy_n(text.data(), outCount, out);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy_n(text.data(), size, out);
    return size;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Null sorts before any string, the empty one included, and two nulls are equal.
int CompareNullable(LPCSTR a, LPCSTR b, bool ignoreCase) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    return Sign(platform::Collate(a, b, ignoreCase));
}

} // namespace

UINT GetACP() {
    return CP_WINDOWS_1252;
}

LPSTR CharUpperA(LPSTR text) {
    platform::Cp1252UpperInPlace(text);
    return text;
}

LPSTR CharLowerA(LPSTR text) {
    platform::Cp1252LowerInPlace(text);
    return text;
}

DWORD CharUpperBuffA(LPSTR text, DWORD n) {
    if (!text) return 0;
    // Exactly n characters are converted; a NUL does not stop the loop.
    for (DWORD i = 0; i < n; ++i)
        text[i] = char(platform::Cp1252Upper((unsigned char)text[i]));
    return n;
}

DWORD CharLowerBuffA(LPSTR text, DWORD n) {
    if (!text) return 0;
    for (DWORD i = 0; i < n; ++i)
        text[i] = char(platform::Cp1252Lower((unsigned char)text[i]));
    return n;
}

BOOL IsCharAlphaA(char c) {
    return platform::Cp1252IsAlpha((unsigned char)c);
}
BOOL IsCharAlphaNumericA(char c) {
    return platform::Cp1252IsAlpha((unsigned char)c) || (c >= '0' && c <= '9');
}
BOOL IsCharUpperA(char c) {
    return platform::Cp1252IsUpper((unsigned char)c);
}
BOOL IsCharLowerA(char c) {
    return platform::Cp1252IsLower((unsigned char)c);
}

LPSTR CharNextA(LPCSTR p) {
    if (!p) return nullptr;
    // Stays on the NUL, so repeated calls cannot walk past the end of the string.
    return const_cast<LPSTR>(*p ? p + 1 : p);
}

LPSTR CharPrevA(LPCSTR start, LPCSTR p) {
    if (!start || !p) return const_cast<LPSTR>(p);
    // Stops at start, so stepping back cannot leave the string.
    return const_cast<LPSTR>(p > start ? p - 1 : start);
}

int lstrlenA(LPCSTR s) {
    // The cap keeps the length from turning negative in the cast.
    return s ? int(strnlen(s, INT32_MAX)) : 0;
}

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
    if (!dst || !src) return nullptr;
    // The length is taken before anything moves and memmove allows overlap, so src may lie inside
    // dst. The caller provides room for the NUL as well.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int maxChars) {
    if (!dst || !src) return nullptr;
    // With no room even for the NUL, dst is left as it was.
    if (maxChars <= 0) return dst;
    // maxChars includes the NUL: "hello" with 4 becomes "hel". No more than maxChars - 1
    // characters of src are examined.
    size_t n = strnlen(src, size_t(maxChars - 1));
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src) {
    if (!dst || !src) return nullptr;
    // Both lengths are measured before the move, so a string can be appended to itself: "ab"
    // becomes "abab" if the buffer has room.
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
    return CompareNullable(a, b, false);
}
int lstrcmpiA(LPCSTR a, LPCSTR b) {
    return CompareNullable(a, b, true);
}

int CompareStringA(LCID, DWORD flags, LPCSTR a, int countA, LPCSTR b, int countB) {
    if (!a || !b) return Fail(ERROR_INVALID_PARAMETER);
    // Ignoring case is the one option supported; any other flag is refused rather than passed
    // over.
    if (flags & ~NORM_IGNORECASE) return Fail(ERROR_INVALID_FLAGS);
    // Any negative count means NUL-terminated; a given count stops early at a NUL.
    std::string_view va(a, countA < 0 ? std::strlen(a) : strnlen(a, size_t(countA)));
    std::string_view vb(b, countB < 0 ? std::strlen(b) : strnlen(b, size_t(countB)));
    int r = platform::Collate(va, vb, (flags & NORM_IGNORECASE) != 0);
    // The three results are 1, 2 and 3, which leaves 0 to mean failure.
    return r < 0 ? CSTR_LESS_THAN : r == 0 ? CSTR_EQUAL : CSTR_GREATER_THAN;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int n, WCHAR* out, int outCount) {
    if (!src || n == 0 || n < -1 || outCount < 0 || (outCount > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    // With -1 the NUL is part of the text, so it is converted and counted; with a given length the
    // output is not terminated unless the input holds a NUL.
    std::string_view text(src, n == -1 ? std::strlen(src) + 1 : size_t(n));
    std::u16string wide;
    switch (PageOf(codePage)) {
    case Page::Ansi:
        if (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
        wide = platform::Cp1252ToUtf16(text); // every byte has a character
        break;
    case Page::Utf8:
        if (flags & ~MB_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
        // With MB_ERR_INVALID_CHARS the first broken sequence fails the call before anything
        // reaches the caller's buffer; without it each one becomes U+FFFD.
        if (!platform::DecodeAll(text, (flags & MB_ERR_INVALID_CHARS) != 0, wide))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        break;
    case Page::Unknown:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return Deliver(wide, out, outCount);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int n, LPSTR out,
                        int outCount, LPCSTR defaultChar, BOOL* usedDefault) {
    if (!src || n == 0 || n < -1 || outCount < 0 || (outCount > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t length = 0;
    if (n == -1) {
        while (src[length])
            ++length;
        ++length; // the NUL is converted too
    } else {
        length = size_t(n);
    }
    std::u16string_view text(src, length);
    std::string bytes;
    switch (PageOf(codePage)) {
    case Page::Ansi: {
        if (flags & ~WC_NO_BEST_FIT_CHARS) return Fail(ERROR_INVALID_FLAGS);
        // Characters the page lacks become the default character; nothing is best-fitted.
        const char fallback = defaultChar ? *defaultChar : '?';
        bytes = platform::Utf16ToCp1252(text, fallback);
        if (usedDefault) {
            bool used = false;
            // Looks at the source, because a '?' in the output may be a genuine one. The flag is
            // set before Deliver runs, so a size query or a short buffer reports it too.
            for (size_t i = 0; i < text.size() && !used; ++i)
                used = platform::UnicodeToCp1252(text[i]) < 0;
            *usedDefault = used ? TRUE : FALSE;
        }
        break;
    }
    case Page::Utf8:
        // UTF-8 needs no default character, so asking for one, or for whether it was used, is an
        // error.
        if (defaultChar || usedDefault) return Fail(ERROR_INVALID_PARAMETER);
        if (flags & ~WC_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
        if (!platform::EncodeAll(text, (flags & WC_ERR_INVALID_CHARS) != 0, bytes))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        break;
    case Page::Unknown:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return Deliver(bytes, out, outCount);
}

// ---- wsprintf -----------------------------------------------------------------------------

namespace {

// Collects formatted text in the caller's buffer, which must hold the result and its NUL, at most
// kWsprintfMax bytes in all. Characters past the limit are dropped silently, and the text is not
// terminated until Finish is called.
class Output {
  public:
    explicit Output(char* out) : out_(out) {}
    void Put(char c) {
        // The last place is kept for the NUL, so Finish stays within the limit.
        if (count_ < kWsprintfMax - 1) out_[count_++] = c;
    }
    void Put(char c, int times) {
        for (int i = 0; i < times; ++i)
            Put(c);
    }
    void Put(std::string_view s) {
        for (char c : s)
            Put(c);
    }
    bool Full() const { return count_ >= kWsprintfMax - 1; }
    int Finish() {
        out_[count_] = '\0';
        return count_;
    }

  private:
    char* out_;
    int count_ = 0;
};

// One parsed directive. A precision of -1 means none was given, which differs from 0; size is 'l',
// 'h' or 0.
struct Spec {
    bool left = false;
    bool zero = false;
    bool alt = false;
    int width = 0;
    int precision = -1;
    char size = 0;
};

// Left alignment wins over the zero flag; otherwise zeros pad text as well, so "%05s" turns "ab"
// into "000ab". Text longer than the width is not cut.
void PutPadded(Output& o, const Spec& spec, std::string_view body) {
    int pad = std::max(0, spec.width - int(body.size()));
    if (spec.left) {
        o.Put(body);
        o.Put(' ', pad);
    } else {
        o.Put(spec.zero ? '0' : ' ', pad);
        o.Put(body);
    }
}

void PutNumber(Output& o, const Spec& spec, bool negative, uint32_t magnitude, int base,
               bool upper) {
    const char* digitChars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[16];
    int n = 0;
    // Produces the digits from the last to the first; a 32-bit value has at most 10 of them, so 16
    // places suffice. Zero yields none and is handled below.
    for (uint32_t v = magnitude; v; v /= uint32_t(base))
        buffer[n++] = digitChars[v % base];
    std::string digits;
    if (n == 0 && spec.precision != 0) digits = "0"; // precision 0 prints no digit for 0
    for (int i = n - 1; i >= 0; --i)
        digits += buffer[i];
    // Precision is a minimum number of digits, not counting the sign: 5 with "%.3d" gives "005".
    if (spec.precision > int(digits.size()))
        digits.insert(0, size_t(std::min(spec.precision, kWsprintfMax)) - digits.size(), '0');
    std::string prefix = negative ? "-" : "";
    if (spec.alt && base == 16 && magnitude != 0) prefix += upper ? "0X" : "0x";
    int pad = std::max(0, spec.width - int(prefix.size() + digits.size()));
    if (spec.left) {
        o.Put(prefix);
        o.Put(digits);
        o.Put(' ', pad);
    } else if (spec.zero && spec.precision < 0) {
        // Sign and 0x go before the zeros: -42 with "%06d" gives "-00042". A given precision
        // switches zero padding off, so "%06.3d" gives "  -042" instead.
        o.Put(prefix);
        o.Put('0', pad);
        o.Put(digits);
    } else {
        o.Put(' ', pad);
        o.Put(prefix);
        o.Put(digits);
    }
}

char NarrowOf(char16_t c) {
    int b = platform::UnicodeToCp1252(c);
    return b < 0 ? '?' : char(b);
}

} // namespace

int wvsprintfA(LPSTR out, LPCSTR format, va_list args) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Output o(out);
    // A null format gives an empty string, not an error.
    if (!format) return o.Finish();
    const char* f = format;
    // Once the output is full the rest of the format is not parsed and its arguments are not
    // fetched.
    while (*f && !o.Full()) {
        if (*f != '%') {
            o.Put(*f++);
            continue;
        }
        ++f;
        Spec spec;
        // Flags may come in any order and may repeat.
        for (;; ++f) {
            if (*f == '-')
                spec.left = true;
            else if (*f == '0')
                spec.zero = true;
            else if (*f == '#')
                spec.alt = true;
            else
                break;
        }
        // Capping at every digit keeps a long width from overflowing, and no wider field could be
        // written anyway.
        for (; *f >= '0' && *f <= '9'; ++f)
            spec.width = std::min(spec.width * 10 + (*f - '0'), kWsprintfMax);
        if (*f == '.') {
            spec.precision = 0;
            for (++f; *f >= '0' && *f <= '9'; ++f)
                spec.precision = std::min(spec.precision * 10 + (*f - '0'), INT32_MAX / 10);
        }
        if (*f == 'l' || *f == 'h') spec.size = *f++;
        const char type = *f;
        // The format ended inside a directive; leaving before ++f keeps f from passing the NUL.
        if (!type) break;
        ++f;
        switch (type) {
        case 'd':
        case 'i': {
            int32_t v = va_arg(args, int32_t);
            // 'h' keeps the low 16 bits with their sign, so 65535 prints as -1.
            if (spec.size == 'h') v = int16_t(v);
            // Negating in unsigned arithmetic also works for the lowest value, -2147483648, whose
            // magnitude does not fit in an int32_t.
            uint32_t magnitude = v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v);
            PutNumber(o, spec, v < 0, magnitude, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t v = va_arg(args, uint32_t);
            if (spec.size == 'h') v = uint16_t(v);
            PutNumber(o, spec, false, v, type == 'u' ? 10 : 16, type == 'X');
            break;
        }
        case 'c':
        case 'C': {
            // In the ANSI call 'C' and 'lc' take a UTF-16 character, 'hc' and 'c' a byte.
            bool wide = (type == 'C' && spec.size != 'h') || (type == 'c' && spec.size == 'l');
            int v = va_arg(args, int);
            char c = wide ? NarrowOf(char16_t(v)) : char(v);
            // The explicit length of 1 means that a zero character is written and counted like any
            // other.
            PutPadded(o, spec, std::string_view(&c, 1));
            break;
        }
        case 's':
        case 'S': {
            bool wide = (type == 'S' && spec.size != 'h') || (type == 's' && spec.size == 'l');
            // The precision limits how much is read, so a string with one need not be terminated
            // within that length.
            size_t limit = spec.precision < 0 ? size_t(kWsprintfMax) : size_t(spec.precision);
            limit = std::min(limit, size_t(kWsprintfMax));
            std::string text;
            if (wide) {
                const char16_t* s = va_arg(args, const char16_t*);
                if (!s) s = u"(null)";
                size_t n = 0;
                while (n < limit && s[n])
                    ++n;
                text = platform::Utf16ToCp1252(std::u16string_view(s, n));
            } else {
                const char* s = va_arg(args, const char*);
                // The substitute obeys the precision too: "%.3s" with null gives "(nu".
                if (!s) s = "(null)";
                text.assign(s, strnlen(s, limit));
            }
            PutPadded(o, spec, text);
            break;
        }
        default: // "%%" and anything unknown: the character itself
            // Flags and width are dropped and no argument is taken: "%5%" gives a single '%'.
            o.Put(type);
            break;
        }
    }
    return o.Finish();
}

// Returns the number of characters written without the NUL, as wvsprintfA does.
int wsprintfA(LPSTR out, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintfA(out, format, args);
    va_end(args);
    return n;
}
