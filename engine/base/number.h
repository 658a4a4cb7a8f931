// Numeric helpers: rounding and fractions, angles in radians, the decimal separator of the
// user's settings and the number-to-text conversion that honours it.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

constexpr double kTwoPi = 6.283185307179586;

// ---------------------------------------------------------------------------------------
// Rounding and fractions

int32_t DB3(double x);                     // nearest integer, half away from zero
double DB2(double x, int n);               // x rounded to n decimals, half away from zero
double MATH_RoundFloatToDouble(float f);   // a float as a double keeping 5 decimals
int MATH_DoublesEqual(double a, double b); // |a - b| < 1e-6
double MATH_Clamp(double v, double low, double high);
int MATH_SameBits(int32_t a, int32_t b, int32_t mask); // on the low 16 bits
// Adapts a coordinate to a size change from oldSize to newSize; oldSize INT32_MIN marks a
// coordinate that takes the new size itself (with its sign).
int32_t MATH_ResizeCoord(int32_t coordinate, int32_t oldSize, int32_t newSize, int proportional);
// 16-bit fraction of x whose parts stay within limit in magnitude.
void MATH_FloatToFraction(double x, int16_t limit, int16_t* numerator, int16_t* denominator);
// Fraction of x with a power-of-two denominator (at most 2^11), reduced.
void MATH_DoubleToFraction(double x, int16_t* numerator, int16_t* denominator);
// Divides both parts by the primes up to 23 while both are divisible. The result carries no
// meaning (0).
int MATH_ReduceFraction(int16_t* numerator, int16_t* denominator);
int MATH_ReduceFraction32(int32_t* numerator, int32_t* denominator);

namespace orvex {
// Nearest integer (halves away from zero, as std::round) held in the 32-bit range: values
// beyond it give INT32_MIN or INT32_MAX, NaN gives 0. Defined for every double, so results
// of wild or unreadable input never reach an undefined conversion.
int32_t RoundToInt32(double v);
// The same held in the 16-bit range of the packed records' fields: beyond it, infinities
// included, INT16_MIN or INT16_MAX; NaN gives 0.
int16_t RoundToInt16(double v);
// The same, but infinite values give 0 too: a point turned by a wild angle stays where the
// drawing's origin is rather than at the end of the range.
int32_t RoundFiniteToInt32(double v);
// Nearest integer with halves upward (2.5 -> 3, -2.5 -> -2), the rule of pixel and texel
// positions; held in the 32-bit range as RoundToInt32 is, NaN gives 0.
int32_t RoundHalfUp(double v);
// Nearest integer as a double, halves away from zero (prices and quantities).
double RoundHalfAway(double x);
// a + b and a - b of two 32-bit coordinates: true with the exact result when it fits, else
// false with the result held at the end of the range it passed. Sums of coordinates that may
// come from a file go through these, so that they are refused as damage or held, never
// wrapped.
bool AddCoordinates(int32_t a, int32_t b, int32_t* out);
bool SubtractCoordinates(int32_t a, int32_t b, int32_t* out);
} // namespace orvex

// ---------------------------------------------------------------------------------------
// Angles (radians; the normal range is [0, 2 pi))

double MTN1(double y, double x);               // atan2, 0 for a null vector
double* AG2(double* angle);                    // normalises in place
int AG4(double a, double b, double tolerance); // equal within tolerance, across the seam
int AG3(double a, double b);                   // AG4 with 1e-6
double AG1(double a, int16_t d, double b, int16_t r);

// ---------------------------------------------------------------------------------------
// Decimal separator and number text

// The separator as a one-character text, loaded on first use from [intl] sDecimal of WIN.INI
// ("." when there is none).
const char* SYSTEM_UseDecSep();
void SYSTEM_SetDecSep(char separator);
void SYSTEM_ResetDecSep(); // reloads it from the profile

namespace orvex {
// Empties the cache without reading the profile: the next use loads it (tests).
void ForgetDecSep();
} // namespace orvex

// value as text, rounded half away from zero at the |n|-th decimal: n >= 0 drops trailing
// zeros of the fraction (and a bare separator), n < 0 keeps exactly -n decimals. The sized
// form writes at most size - 1 characters; DB0 assumes kDb0TextMax bytes.
constexpr int kDb0TextMax = 1024;
char* DB0Sized(double value, char* text, int size, int n);
char* DB0(double value, char* text, int n);
