#include "engine/base/string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Character 1 quotes text inside stored values; it closes its own group.
constexpr char kPrivateQuote = 1;

// Position after the group that opens at p (same-kind nesting counted), or the end of the
// text when it never closes; p itself when p opens no group.
const char* SkipGroup(const char* p, bool quotes) {
    char open = *p, close;
    switch (open) {
    case '(':
        close = ')';
        break;
    case '[':
        close = ']';
        break;
    case '{':
        close = '}';
        break;
    case kPrivateQuote:
        close = kPrivateQuote;
        break;
    case '"':
        if (!quotes) return p;
        close = '"';
        break;
    default:
        return p;
    }
    int depth = 1;
    ++p;
    while (*p) {
        if (*p == close && --depth == 0) return p + 1;
        if (*p == open && open != close) ++depth;
        ++p;
    }
    return p;
}

// Position of the next top-level separator, or of the end of the text.
const char* NextSeparator(const char* p, char separator, bool quotes) {
    while (*p && *p != separator) {
        const char* q = SkipGroup(p, quotes);
        p = q == p ? p + 1 : q;
    }
    return p;
}

} // namespace

int STRING_GetTokenEx(const char* text, char* out, int outSize, char separator, int n,
                      bool quotes) {
    if (out && outSize > 0) out[0] = 0;
    if (!text || n < 0) return 0;
    const char* p = text;
    for (int k = 0; k < n; ++k) {
        p = NextSeparator(p, separator, quotes);
        if (!*p) return 0;
        ++p;
    }
    while (*p == ' ')
        ++p;
    const char* end = NextSeparator(p, separator, quotes);
    while (end > p && end[-1] == ' ')
        --end;
    if (out && outSize > 0) {
        size_t len = std::min(size_t(end - p), size_t(outSize - 1));
        std::memcpy(out, p, len);
        out[len] = 0;
    }
    return 1;
}

int ST4(const char* text, char* out, int outSize, char separator, int n) {
    return STRING_GetTokenEx(text, out, outSize, separator, n, false);
}

int STRING_ReadTokenLong(const char* text, int32_t* value, char separator, int n) {
    char field[64];
    if (!ST4(text, field, sizeof field, separator, n)) return 0;
    // The original `long` is 32-bit: larger values wrap as they did there.
    long long v = std::strtoll(field, nullptr, 10);
    if (value) *value = int32_t(uint32_t(uint64_t(v)));
    return 1;
}

int32_t STRING_GetTokenLong(const char* text, char separator, int n) {
    int32_t value = 0;
    return STRING_ReadTokenLong(text, &value, separator, n) ? value : 0;
}
