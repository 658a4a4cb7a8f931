// The Win32 text calls the engine is written against: ANSI (Windows-1252) letter case and
// classes, the lstr* family, locale comparison, code page conversion and wsprintf. Case and
// comparison go through platform/kernel/text_encoding.h, never through the C library's locale.
#pragma once

#include "platform/kernel/types.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

using LCID = DWORD;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x01;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_INVARIANT = 0x007F;

constexpr DWORD NORM_IGNORECASE = 0x00000001;

constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Last-error codes of these calls not in last_error.h.
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// The ANSI code page: always Windows-1252.
UINT GetACP();

// Letter case of NUL-terminated texts (in place; return the text) and of buffers (return n).
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
DWORD CharUpperBuffA(LPSTR text, DWORD n);
DWORD CharLowerBuffA(LPSTR text, DWORD n);

BOOL IsCharAlphaA(char c);
BOOL IsCharAlphaNumericA(char c);
BOOL IsCharUpperA(char c);
BOOL IsCharLowerA(char c);

// Single-byte code page: the next character stops at the NUL, the previous at the start.
LPSTR CharNextA(LPCSTR p);
LPSTR CharPrevA(LPCSTR start, LPCSTR p);

// Null pointers give 0 / a null result, never a crash.
int lstrlenA(LPCSTR s);
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int maxChars); // at most maxChars-1 chars, then a NUL
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
// Locale comparisons through platform::Collate: < 0, 0, > 0. A null text sorts first.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);

// CSTR_LESS_THAN / CSTR_EQUAL / CSTR_GREATER_THAN; 0 with a last error on bad arguments.
// A count of -1 means NUL-terminated; an explicit count still stops at a NUL.
int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int countA, LPCSTR b, int countB);

// Windows count rules: n = -1 converts the NUL too; outCount 0 asks for the size needed;
// a buffer too small gives 0 and ERROR_INSUFFICIENT_BUFFER. Code pages: CP_ACP, 1252, CP_UTF8.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int n, WCHAR* out, int outCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int n, LPSTR out,
                        int outCount, LPCSTR defaultChar, BOOL* usedDefault);

// wsprintf: %d %i %u %x %X %c %C %s %S %% with the flags '-', '0', '#', a width, a precision
// and the size prefixes 'l' (32-bit values; %ls/%lc take UTF-16) and 'h'. No floating point.
// At most 1024 bytes are written, the NUL included; returns the count without the NUL.
constexpr int kWsprintfMax = 1024;
// No printf format checking: "%ld" takes the 32-bit values the engine keeps in int32_t.
int wsprintfA(LPSTR out, LPCSTR format, ...);
int wvsprintfA(LPSTR out, LPCSTR format, va_list args);

namespace platform {

// UTF-8 <-> UTF-16 for the boundaries (file names, automation strings). Broken input becomes
// U+FFFD (an unpaired surrogate too).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// One UTF-8 character at `pos` (advanced past it); -1 for a broken sequence, of which the
// longest valid-looking prefix is consumed so that it becomes one replacement.
int32_t DecodeUtf8(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

} // namespace platform
