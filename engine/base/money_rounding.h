// The one rounding of money: half away from zero on the decimal value an amount stands for. It
// is written whole in this header, on the standard library alone, so that whatever prints an
// amount rounds it as the estimate does: the engine through engine/base/money.h, and the
// desktop, which compiles it in rather than linking the engine, for its printed estimate.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvex {

namespace money_rounding {

constexpr double kBeyondUnits = 9.0e15; // past this a double holds no fraction to round

// 10^0 to 10^15, each held exactly by a double (what pow gives for them), read rather than
// worked out: every price of an estimate is rounded through here.
constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The magnitude times 10^decimals rounded half away from zero from its decimal digits: the
// 15 significant digits of the magnitude, cut after the decimals, up when the first digit cut
// is 5 or more.
inline double RoundDecimalDigits(double magnitude, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", magnitude);
    // d.dddddddddddddde[+-]x: 15 digits and the power of ten of the first.
    char digits[15];
    int n = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && n < 15) digits[n++] = *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    const int keep = exponent + 1 + decimals; // digits left of the rounding point
    if (keep < 0) return 0;
    double whole = 0;
    for (int i = 0; i < keep && i < n; ++i)
        whole = whole * 10 + (digits[i] - '0');
    for (int i = n; i < keep; ++i)
        whole *= 10;
    if (keep < n && digits[keep] >= '5') whole += 1;
    return whole;
}

} // namespace money_rounding

// The amount rounded half away from zero to the given decimals, as a cashier rounds it: on the
// decimal value the double stands for (its 15 significant digits), never on the binary value
// a hair beside it, so that 161.625 computed as 161.62499999999997 still goes up to 161.63.
// Every amount of money is rounded through it; infinite and undefined amounts, and amounts
// beyond whole units at that many decimals, come back as they are. Decimals below 0 count as 0.
inline double RoundMoney(double amount, int decimals) {
    if (!std::isfinite(amount)) return amount;
    decimals = std::clamp(decimals, 0, 15);
    const double scale = money_rounding::kPowersOfTen[decimals];
    const double magnitude = std::fabs(amount);
    const double scaled = magnitude * scale;
    if (!(scaled < money_rounding::kBeyondUnits)) return amount;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Far from a half, the binary value rounds as its decimal value does; at a hair from one
    // the decimal digits decide.
    if (std::fabs(fraction - 0.5) > std::max(1e-6, scaled * 1e-13))
        whole += fraction > 0.5 ? 1 : 0;
    else
        whole = money_rounding::RoundDecimalDigits(magnitude, decimals);
    const double rounded = whole / scale;
    return amount < 0 && rounded != 0 ? -rounded : rounded;
}

} // namespace orvex
