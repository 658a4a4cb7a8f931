#include "engine/base/money.h"

#include "engine/base/number.h"

#include <algorithm>
#include <cmath>

double orvex::RoundToCent(double amount) {
    if (!std::isfinite(amount)) return amount;
    const double cents = amount * 100.0;
    // Sums and products of cent amounts carry binary noise far below a millionth of a cent.
    const double noise = 1e-9 * std::max(1.0, std::fabs(cents));
    const double nudged = cents + std::copysign(noise, cents);
    if (!(std::fabs(nudged) < 9.0e15)) return amount; // beyond exact cents: nothing to round
    return DB2(nudged, 0) / 100.0;
}

int32_t orvex::CentsOf(double amount) {
    return orvex::RoundToInt32(orvex::RoundToCent(amount) * 100.0);
}
