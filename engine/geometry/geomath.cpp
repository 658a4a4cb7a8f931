/*
 * Turns doubles into int32 through one saturating helper, hands angle work to MTN1 and AG2, and
 * owns the single set of cosine and sine slots that Caches lends out.
 */
#include "engine/geometry/geomath.h"

#include "engine/base/number.h"

#include <cmath>

namespace geom {

namespace {
TrigCaches gCaches;

int32_t Saturate(double v) {
    // NaN fails both limit tests, so it is caught first.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}
} // namespace

int32_t Round(double v) {
    return Saturate(v >= 0.0 ? v + 0.5 : v - 0.5);
}

int32_t Trunc(double v) {
    return Saturate(v);
}

double Atan2(double y, double x) {
    return MTN1(y, x);
}

double NormalizeAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    return *AG2(&a);
}

TrigCaches& Caches() {
    return gCaches;
}

void ResetTrigCaches() {
    gCaches = TrigCaches{};
}

} // namespace geom
