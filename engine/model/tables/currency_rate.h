// The one rule for a currency rate, a currency's in the parameter tables or a scene's own.
#pragma once

#include <cmath>

// Whether a currency rate is one that amounts may be divided and multiplied by: a finite number
// above 1e-6. Anything else is no rate, and amounts are then left as they stand: 0 (an old
// scene's, or a currency never given one), next to nothing (its quotient would be infinite),
// negative, infinite or not a number (a damaged file).
inline bool IsCurrencyRate(double rate) {
    return std::isfinite(rate) && rate > 1e-6;
}
