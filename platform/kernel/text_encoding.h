// Windows-1252, the engine's 8-bit text encoding (its files and literals): letter case,
// comparison, and conversion to the encodings of the world outside (UTF-8 for file names and
// Qt, UTF-16 for automation strings). Case never follows the C library's locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Conversions. Characters that Windows-1252 cannot hold become `replacement`; the five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters U+0081 ...
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view text, char replacement = '?');
char16_t Cp1252ToUnicode(unsigned char c);
// The byte of a Unicode character, or -1 when Windows-1252 has none.
int UnicodeToCp1252(char32_t c);

// Letter case, accented letters included ('é' <-> 'É', 'œ' <-> 'Œ', 'ÿ' <-> 'Ÿ'; 'ß' keeps).
unsigned char Cp1252Upper(unsigned char c);
unsigned char Cp1252Lower(unsigned char c);
bool Cp1252IsAlpha(unsigned char c);
bool Cp1252IsUpper(unsigned char c);
bool Cp1252IsLower(unsigned char c);
void Cp1252UpperInPlace(char* text); // NUL-terminated
void Cp1252LowerInPlace(char* text);

// Byte comparison after case folding: < 0, 0, > 0.
int Cp1252CompareNoCase(std::string_view a, std::string_view b);
inline bool Cp1252EqualNoCase(std::string_view a, std::string_view b) {
    return Cp1252CompareNoCase(a, b) == 0;
}

// The one locale-aware collation, used wherever the engine asks for a locale comparison
// (sorting names, lstrcmp, CompareString): Windows' word sort. Punctuation and symbols in
// Windows' order before digits, digits before letters, letters by their base letter
// ("æ", "œ" and "ß" as the two letters they stand for); then accents, then case (lower
// case first); apostrophes, hyphens and dashes only break a tie at the end, control
// characters and the soft hyphen count for nothing. < 0, 0, > 0.
int Collate(std::string_view a, std::string_view b, bool ignoreCase);

} // namespace platform
