/*
 * Turns doubles into range-held integers, fractions, normalised angles and decimal text. The
 * integer conversions round first, test NaN and the range while the value is still a double, and
 * cast last, so the cast meets only values the integer type can hold. The angle comparisons rely
 * on AG2 to bring both sides into one turn before subtracting. Number text takes its separator
 * from a process-wide cache that is filled on first use, so a change made through the setters
 * shows in later conversions.
 */
#include "engine/base/number.h"

#include "platform/kernel/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------
// Rounding and fractions

using orvex::RoundHalfAway;
using orvex::RoundToInt16;

int32_t orvex::RoundToInt32(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // 2147483647.0 is exact as a double, so this test also stops 2147483648.0, whose conversion to
    // 32 bits would be undefined.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

// NaN is tested first: clamping would keep it NaN, and its conversion is undefined.
int16_t orvex::RoundToInt16(double v) {
    if (std::isnan(v)) return 0;
    return int16_t(std::clamp(std::round(v), double(INT16_MIN), double(INT16_MAX)));
}

int32_t orvex::RoundFiniteToInt32(double v) {
    return std::isfinite(v) ? RoundToInt32(v) : 0;
}

int32_t orvex::RoundHalfUp(double v) {
    const double r = std::floor(v + 0.5);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

double orvex::RoundHalfAway(double x) {
    // The negative branch mirrors the positive one: -2.5 gives -floor(3.0) = -3. NaN fails the
    // comparison and leaves the second branch still NaN, which DB3, DB2 and RoundToInt16 each
    // handle.
    return x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
}

bool orvex::AddCoordinates(int32_t a, int32_t b, int32_t* out) {
    // Two 32-bit values cannot overflow a 64-bit sum. INT32_MAX + 1 is held at INT32_MAX, which
    // differs from the sum, so the result is false; out may be null when only that answer matters.
    const int64_t sum = int64_t(a) + b;
    const int32_t held = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    if (out) *out = held;
    return held == sum;
}

bool orvex::SubtractCoordinates(int32_t a, int32_t b, int32_t* out) {
    const int64_t difference = int64_t(a) - b;
    const int32_t held = int32_t(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
    if (out) *out = held;
    return held == difference;
}

// NaN ends as INT32_MIN here but as 0 in RoundToInt32, so the two cannot be swapped where input
// may be NaN.
int32_t DB3(double x) {
    double r = RoundHalfAway(x);
    if (!(r >= double(INT32_MIN))) return INT32_MIN; // NaN included
    if (r > double(INT32_MAX)) return INT32_MAX;
    return int32_t(r);
}

double DB2(double x, int n) {
    // 0.125 with n = 2 becomes 12.5, rounds to 13 and returns 0.13. A negative n rounds left of
    // the point: 1260 with n = -2 becomes 13 hundreds.
    double scale = std::pow(10.0, n);
    double r = RoundHalfAway(x * scale);
    // Beyond 64-bit integers there is nothing to round; NaN (an infinite x, or a scale that
    // overflowed) has no integer either: the value comes back as it was.
    if (!(std::fabs(r) < 9.2e18)) return x;
    return double(int64_t(r)) / scale;
}

double MATH_RoundFloatToDouble(float f) {
    return std::trunc(double(f) * 100000.0 + 0.5) * 0.00001;
}

int MATH_DoublesEqual(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

double MATH_Clamp(double v, double low, double high) {
    // NaN fails both comparisons and is returned unchanged.
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

int MATH_SameBits(int32_t a, int32_t b, int32_t mask) {
    // The exclusive or leaves a 1 wherever a and b differ, and the masks keep the bits that count.
    // 0x10001 and 1 are the same under every mask, because their difference lies above bit 15.
    return ((uint32_t(a) ^ uint32_t(b)) & uint32_t(mask) & 0xFFFFu) == 0;
}

int32_t MATH_ResizeCoord(int32_t coordinate, int32_t oldSize, int32_t newSize, int proportional) {
    if (oldSize == INT32_MIN) return coordinate >= 0 ? newSize : int32_t(-int64_t(newSize));
    int64_t c = coordinate;
    if (proportional) {
        if (oldSize == 0) return coordinate;
        // Position 50 in a size of 100 moves to 150 in a size of 300. A zero old size has no
        // ratio, so the coordinate was returned unchanged above.
        return DB3(double(c) * double(newSize) / double(oldSize));
    }
    // Without scaling, the change in size pushes the coordinate outward on its own side of zero:
    // from 100 to 130, 40 becomes 70 and -40 becomes -70. The 64-bit steps let the clamp see the
    // true result.
    int64_t delta = int64_t(newSize) - int64_t(oldSize);
    int64_t r = c >= 0 ? c + delta : c - delta;
    return int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

void MATH_FloatToFraction(double x, int16_t limit, int16_t* numerator, int16_t* denominator) {
    int16_t num = 0, den = 1;
    if (std::fabs(x) >= 1e-6 && limit > 0) {
        // With limit 100, x = 2.5 gives d = 40 and the fraction 100/40, while x = 0.25 gives d =
        // 100 and 25/100. The result is not reduced. NaN and values nearer zero than 1e-6 skip
        // this block and stay 0/1.
        double d = std::min(double(limit), double(limit) / std::fabs(x));
        // Both parts come from the unrounded denominator, so the numerator reaches the limit
        // for |x| >= 1 and neither part exceeds it.
        // Rounded as DB3 rounds, before the 16-bit range holds them.
        den = RoundToInt16(RoundHalfAway(d));
        num = RoundToInt16(RoundHalfAway(x * d));
    }
    if (numerator) *numerator = num;
    if (denominator) *denominator = den;
}

void MATH_DoubleToFraction(double x, int16_t* numerator, int16_t* denominator) {
    int doublings = 0;
    // Doubling stops once x leaves the range around 2048, so a doubled value stays within about
    // 4096 and fits 16 bits. 0.75 is doubled eleven times to 1536/2048, which reduces to 3/4; 3000
    // is never doubled and gives 3000/1.
    while (doublings < 11 && x > -2048 && x < 2047) {
        x *= 2;
        ++doublings;
    }
    int16_t num = RoundToInt16(RoundHalfAway(x));
    int16_t den = int16_t(1 << doublings);
    MATH_ReduceFraction(&num, &den);
    if (numerator) *numerator = num;
    if (denominator) *denominator = den;
}

namespace {

template <class T> void Reduce(T& num, T& den) {
    // Equal parts must be settled before the loop: two zeros are divisible by every prime and
    // would keep it running forever. So 0/0 becomes 1/1.
    if (num == den) {
        num = den = 1;
        return;
    }
    if (num == 0) {
        den = 1;
        return;
    }
    static const int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
    // Dividing by small primes leaves larger common factors in place: 58/87 shares 29 and stays as
    // it is.
    for (int p : kPrimes) {
        while (num % p == 0 && den % p == 0) {
            num = T(num / p);
            den = T(den / p);
        }
    }
}

} // namespace

int MATH_ReduceFraction(int16_t* numerator, int16_t* denominator) {
    if (!numerator || !denominator) return 0;
    Reduce(*numerator, *denominator);
    return 0;
}

int MATH_ReduceFraction32(int32_t* numerator, int32_t* denominator) {
    if (!numerator || !denominator) return 0;
    Reduce(*numerator, *denominator);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Angles

double MTN1(double y, double x) {
    // A vector this short has no usable direction. Other results lie in [-pi, pi], so a caller
    // that needs the normal range passes them through AG2, as AG1 does.
    if (std::fabs(x) < 1e-6 && std::fabs(y) < 1e-6) return 0;
    return std::atan2(y, x);
}

double* AG2(double* angle) {
    // An infinity would never leave the loops below, since adding or subtracting a turn does not
    // change it.
    if (!angle || !std::isfinite(*angle)) return angle;
    // Far from the range, repeated steps would take too long (or never end): one fmod first.
    if (std::fabs(*angle) > 1e6) *angle = std::fmod(*angle, kTwoPi);
    while (*angle < 0)
        *angle += kTwoPi;
    // This loop has to come second: a tiny negative angle such as -1e-20 plus one turn rounds to
    // exactly kTwoPi, and only this step brings it back to 0.
    while (*angle >= kTwoPi)
        *angle -= kTwoPi;
    return angle;
}

int AG4(double a, double b, double tolerance) {
    AG2(&a);
    AG2(&b);
    // After normalising, angles just either side of zero differ by almost a full turn, which the
    // second test accepts. AG2 worked on the parameters' own copies, so the caller's angles are
    // unchanged.
    double d = std::fabs(a - b);
    return d <= tolerance || d >= kTwoPi - tolerance;
}

int AG3(double a, double b) {
    return AG4(a, b, 1e-6);
}

double AG1(double a, int16_t d, double b, int16_t r) {
    // With a = 0, b = pi/2 and d = r = 10, e is 0, the vector is (10, -10) and its angle -pi/4, so
    // the result is pi/4. When vx rounds to 0 the correction is dropped and b itself is returned,
    // normalised.
    double e = a + M_PI / 2 - b;
    double vx = r * std::cos(e);
    double vy = r * std::sin(e) - d;
    double result = DB3(vx) == 0 ? b : b + MTN1(vy, vx);
    AG2(&result);
    return result;
}

// ---------------------------------------------------------------------------------------
// Decimal separator

namespace {

// One cache for the process: empty until first use.
char g_decSep[2] = {0, 0};

// The separator of the user's settings: the first character of [intl] sDecimal.
char LoadDecSep() {
    char value[8] = "";
    GetProfileStringA("intl", "sDecimal", ".", value, sizeof value);
    return value[0] ? value[0] : '.';
}

} // namespace

const char* SYSTEM_UseDecSep() {
    // A zero first byte means not loaded, which is why SYSTEM_SetDecSep stores '.' when given 0.
    // The returned pointer is the cache itself, so text seen through it changes with a later set
    // or reset.
    if (!g_decSep[0]) g_decSep[0] = LoadDecSep();
    return g_decSep;
}

void SYSTEM_SetDecSep(char separator) {
    g_decSep[0] = separator ? separator : '.';
}

void SYSTEM_ResetDecSep() {
    g_decSep[0] = LoadDecSep();
}

void orvex::ForgetDecSep() {
    g_decSep[0] = 0;
}

// ---------------------------------------------------------------------------------------
// Number text

char* DB0Sized(double value, char* text, int size, int n) {
    if (!text || size <= 0) return text;
    text[0] = 0;
    int decimals = std::min(std::abs(n), 15);
    if (!std::isfinite(value)) value = 0;
    // The digits are cut further down, not rounded, so half a unit of the last kept decimal is
    // added first: 2.75 with n = 1 becomes 2.8 and prints "2.8".
    double shift = 0.5 * std::pow(10.0, -decimals);
    value += value < 0 ? -shift : shift;
    // Fifteen digits after the point, as fcvt gives them; the integer part holds the digits
    // before the point, or "0" when the point comes first.
    char digits[400];
    // The largest double has 309 digits before the point; with the point, fifteen decimals and the
    // NUL that is 326 bytes.
    std::snprintf(digits, sizeof digits, "%.15f", std::fabs(value));
    std::string s;
    if (value < 0) s += '-';
    char* point = std::strchr(digits, '.');
    std::string integer(digits, point ? size_t(point - digits) : std::strlen(digits));
    std::string fraction(point ? point + 1 : "");
    s += integer;
    if (decimals > 0) {
        s += SYSTEM_UseDecSep()[0];
        s += fraction.substr(0, size_t(decimals));
        if (n >= 0) {
            // The separator stops this loop before it reaches the integer part, so "100.00"
            // shrinks to "100." and then to "100", not to "1".
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == SYSTEM_UseDecSep()[0]) s.pop_back();
        }
    }
    // No negative zero.
    if (s[0] == '-' &&
        s.find_first_not_of(std::string("0-") + SYSTEM_UseDecSep()[0]) == std::string::npos)
        s.erase(0, 1);
    size_t len = std::min(s.size(), size_t(size - 1));
    std::memcpy(text, s.data(), len);
    text[len] = 0;
    return text;
}

char* DB0(double value, char* text, int n) {
    return DB0Sized(value, text, kDb0TextMax, n);
}
