// Text routines on NUL-terminated Windows-1252 strings in caller buffers of stated sizes.
//
// Sizes passed with a buffer are buffer sizes: at most size - 1 characters are written, then
// a NUL. The few routines whose callers pass no size (ST27, ST41, ST10, ST16, ST28,
// STRING_ReplaceCharByString, STRING_FConcat, lstrncat) are built on sized variants (the same
// name with "Sized"); the size-less forms assume a buffer of kUnsizedTextMax bytes and never
// write past it. New code calls the sized variants. The file-name routines that take no size
// assume MAX_PATH bytes, the size every path buffer of the engine has.
//
// Positions are returned as char* into the caller's text, as the C library's strchr does.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The buffer size the size-less writers assume (the NUL included).
constexpr int kUnsizedTextMax = 1024;

// Character 1 quotes text inside stored values (an escaped double quote becomes it).
constexpr char kPrivateQuote = 1;

namespace orvex {
// The C library's atol on the original's 32-bit long: blanks, a sign, the leading digits;
// 0 when there are none. Values beyond the 32-bit range give its bound.
int32_t Atol32(const char* text);
// Copies the text into a buffer of `size` bytes: at most size - 1 characters, then a NUL. The
// text may lie in the buffer itself. Without a buffer or room nothing is written and the
// answer is false. A C text is read no further than the characters copied (it may be a
// fixed-width field without a NUL); a null one copies as an empty one.
bool CopyCut(char* out, std::ptrdiff_t size, std::string_view text);
bool CopyCut(char* out, std::ptrdiff_t size, const char* text);
// The same into a fixed-width field of a record: the bytes after the text are zeros, so that
// no stale byte is written with the record.
bool CopyPadded(char* out, std::ptrdiff_t size, std::string_view text);
bool CopyPadded(char* out, std::ptrdiff_t size, const char* text);
// A fixed-width text field of a record as a string: its bytes up to the first NUL, or all
// of them when the field is full.
std::string FieldText(const char* field, size_t width);
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}
} // namespace orvex

// ---------------------------------------------------------------------------------------
// Tokenizing (field numbers count from 0)

// Field n of a text cut at a separator: groups in brackets ( [ { and between two characters
// 1 are kept whole, and with quotes also double-quoted groups; blanks around the field are
// dropped. Copies at most outSize - 1 characters into out; 0 (out empty) when the text has
// fewer than n separators at top level.
int STRING_GetTokenEx(const char* text, char* out, int outSize, char separator, int n, bool quotes);
int ST4(const char* text, char* out, int outSize, char separator, int n);
int STRING_GetTokenConsideringQuotes(const char* text, char* out, int outSize, char separator,
                                     int n);
// Field n with quotes honoured and removed: \" inside the text stands for a quote of the value.
int ST4WQ(const char* text, char* out, int outSize, char separator, int n);

// Field n read as an integer the C library's way (leading digits, 0 when none); returns
// whether the field exists (value untouched when it does not).
int STRING_ReadTokenLong(const char* text, int32_t* value, char separator, int n);
int32_t STRING_GetTokenLong(const char* text, char separator, int n);

// 1-based number of the first field (at most 255 characters) equal to word, compared with the
// locale, case-sensitively or not; -1 when none.
int STGTR1(const char* text, const char* word, char separator, int ignoreCase);
// Splits text in place at every separator: parts[0..max) receive the starts of the parts
// (the array is cleared first). Returns the number of parts, 0 for an empty text.
int ST35(char* text, char separator, char** parts, int max);
// Rebuilds text field by field into out; a field that is exactly the one character marker
// is replaced by the field of the same number of replacements. Returns 1.
int ST28Sized(char* out, int outSize, const char* text, const char* replacements, char separator,
              char marker);
int ST28(char* out, const char* text, const char* replacements, char separator, char marker);
// Value between the first open character and its matching close character (groups skipped),
// blanks trimmed; returns the position after the close character, or null (out empty).
char* ST22(const char* text, char* out, int outSize, char open, char close);
// From an opening ( { [: the position of its matching closing bracket or of the text's end;
// null when position holds no opening bracket.
char* ST39(const char* position);
// Copies up to the separator (at most outSize - 1 characters); returns the position after
// the separator, or of the end of the text when there is none.
char* ST40(const char* source, char* out, int outSize, char separator);
// Position after the group that starts at position (nesting counted with open); the same
// position when close is 0; the text's end when the group never closes.
char* STRING_SkipGroup(const char* position, char open, char close);
// The same with the closing character of the character at position: ) ] } for ( [ {, itself
// for character 1 and the double quote, none for any other.
char* STRING_SkipBracketGroup(const char* position);

// ---------------------------------------------------------------------------------------
// Numbers

// Strict decimal integer: blanks, a sign, 1 to 10 digits, blanks, then the end, TAB, LF or
// CR. Values outside the 32-bit range are refused. value is written only on success.
int ST2(const char* text, int32_t* value, int allowNegative);
int ST15(const char* text, int16_t* value, int allowNegative);   // stores the low 16 bits
int STL15(const char* text, uint32_t* value, int allowNegative); // stores the 32 bits
// Strict decimal number with one "," or "." as separator; value is 0 on failure.
int ST3(const char* text, double* value);
// Hexadecimal value: blanks and zeros, an optional x, then the hexadecimal digits.
uint32_t ST26(const char* text);
// "left,top,right,bottom": 0 at the first missing or bad field (earlier fields are stored).
int STR1(const char* text, RECT* rectangle);
// Appends a TAB and the decimal value.
char* ST10Sized(char* text, int size, int32_t value);
char* ST10(char* text, int32_t value);
// The integer after the last TAB (0 when it is not a number).
int32_t ST11(const char* text);
// value as an unsigned decimal zero-padded to width digits (width at most 31), no NUL;
// returns the position after it.
char* STRING_SetLong(char* destination, uint32_t value, int width);
int STRING_IsDword(const char* text);
int STRING_IsDigits(const char* text);

// ---------------------------------------------------------------------------------------
// Copying, cutting and padding

// Copies source up to (not including) the first occurrence of character.
char* ST27Sized(const char* source, char* out, int outSize, char character);
char* ST27(const char* source, char* out, char character);
char* STRING_Cut(char* text, char character);           // at the first occurrence
char* STRING_CutFromTheEnd(char* text, char character); // at the last occurrence
char* STRING_CutArobasse(char* text);                   // at the first "@"
char* ST7(char* text, char character);                  // removes the character repeated at the end
char* ST37(char* text, char character);                 // ... at the start
char* ST38(char* text, char character);                 // ... at both ends
char* STMT1(char* text, const char* characters);        // every character of a set, both ends
char* STCC2(char* text, char character);                // removes every occurrence
char* ST24(char* text, char character);                 // removes every occurrence
int STCC1(const char* text, char character);            // counts the occurrences
char* ST50(char* text, char from, char to);             // replaces one character by another
// Replaces every occurrence of a character by a string in place (size: the buffer's size;
// the result is cut at size - 1 characters). The inserted text is not searched again.
char* STRING_ReplaceCharByStringSized(char* text, int size, char character,
                                      const char* replacement);
char* STRING_ReplaceCharByString(char* text, char character, const char* replacement);
// At position, replaces as many characters as old has by new (null: length 0), moving the
// rest of the string. size: the bytes available from position on.
char* ST41Sized(char* position, int size, const char* oldText, const char* newText);
char* ST41(char* position, const char* oldText, const char* newText);
char* STRING_LShift(char* text, int n); // removes the first n characters
// Appends at most n characters of source (nothing for n <= 0); size is text's buffer size.
char* lstrncatSized(char* text, int size, const char* source, int n);
char* lstrncat(char* text, const char* source, int n);
// n characters, blank-padded, no NUL.
char* STRING_SetStrn(char* destination, const char* source, int n);
// n characters: "0"s and the last characters of source right-aligned, no NUL.
char* STRING_Set0Strn(char* destination, const char* source, int n);
// text in a field of width characters and a NUL (out holds width + 1 bytes): alignment -1
// left, 0 centred, other right. Too long: the start stays (left, centred) or the end (right).
char* ST9(char* out, const char* text, int width, int alignment);
// Appends a text formatted by the wsprintf rules.
char* STRING_FConcatSized(char* text, int size, const char* format, ...);
char* STRING_FConcat(char* text, const char* format, ...);
// Appends string resource id of a module, translated (at most 119 characters).
char* ST16Sized(char* text, int size, int id, HMODULE module);
char* ST16(char* text, int id, HMODULE module);

// ---------------------------------------------------------------------------------------
// Finding and comparing

char* ST20(const char* text); // position of the NUL
int ST21(const char* text);   // number of lines: CR characters + 1
char* STRING_SkipChars(const char* text, char character);
char* STRING_SkipCharsFromTheEnd(const char* text, char character);
char* STRING_FindNthChar(const char* text, char character, int n); // n from 1
char* STRING_SearchReverse(const char* text, char character);
// Last occurrence (the position after it with flag 2); when absent: text with flag 1, else null.
char* ST51(const char* text, char character, int flags);
char* stristr(const char* text, const char* word); // ignoring case
int STRING_ZCompare(const char* text, const char* prefix);
int STRING_NCmpi(const char* a, const char* b, int n);
// Compares up to an end character or the NUL (characters as signed bytes): 0, 1 or -1.
int ST36(const char* a, const char* b, char end);
int STRING_IsUpper(const char* text);
// Bounds of a value: in single or double quotes, else up to the first blank or CR.
void STRING_GetValueBounds(const char* text, const char** start, const char** end);
// Position of name (ignoring case, starting a word) followed by blanks and the separator;
// with value, the value after the separator must equal it ignoring case. Null when none.
char* STRING_FindNameValue(const char* text, const char* name, char separator, const char* value);

// ---------------------------------------------------------------------------------------
// Case

// First letter upper-case, the rest lower-case, up to stop and before the first digit.
char* ST42(char* text, char stop);
// Upper- or lower-cases the first character when it is an ASCII letter.
char* ST43(char* text, int upper);

// ---------------------------------------------------------------------------------------
// File names (paths in the Windows form, buffers of MAX_PATH bytes where no size is given)

char* ST8B(const char* path, char* out, int size); // name after the last \ or :
char* ST8(const char* path, char* out, int size);  // the same without extension
char* STRING_GetFileNameExtSized(const char* name, char* out, int size);
char* STRING_GetFileNameExt(const char* name, char* out);
int STRING_IsFileNameExt(const char* name, const char* list); // list: "dxf;3ds"
char* STSEX1Sized(char* name, int size, const char* extension);
char* STSEX1(char* name, const char* extension);
// Cuts the path at its last backslash and appends name (one backslash); null when too long.
char* STRING_SetFName(char* path, const char* name);
char* STRING_GetParentDir(const char* path, char* out, int size);
// folder (the engine module's folder when null), then name and extension when given; null
// when the path would not fit in MAX_PATH.
char* STRING_BuildFullFileName(char* out, const char* folder, const char* name,
                               const char* extension);

// ---------------------------------------------------------------------------------------
// Message box

// A plain OK box.
int ST0(const char* text, const char* caption);

// ---------------------------------------------------------------------------------------
// The face of text drawn on a device context: module state, read by the drawing layer's
// text routines (engine/draw/string_draw.h).

// Sets the face of measured and rotated text (at most 63 characters); "" is ignored.
void SYSTEM_SetFontFaceName(const char* face);
const char* SYSTEM_GetFontFaceName(); // "Arial" at start
void STRING_ResetFontFaceName();      // back to "Arial" (tests)
