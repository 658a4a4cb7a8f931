// Text routines on NUL-terminated Windows-1252 strings in caller buffers of stated sizes.
#pragma once

#include <cstdint>

// Field n (from 0) of a text cut at a separator: groups in brackets ( [ { and between two
// characters 1 are kept whole, and with quotes also double-quoted groups; blanks around the
// field are dropped. Copies at most outSize - 1 characters into out; 0 (out empty) when the
// text has fewer than n separators at top level.
int STRING_GetTokenEx(const char* text, char* out, int outSize, char separator, int n, bool quotes);
int ST4(const char* text, char* out, int outSize, char separator, int n);

// Field n read as an integer the C library's way (leading digits, 0 when none); returns
// whether the field exists (value untouched when it does not).
int STRING_ReadTokenLong(const char* text, int32_t* value, char separator, int n);
int32_t STRING_GetTokenLong(const char* text, char separator, int n);
