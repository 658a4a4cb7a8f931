#include "engine/geometry/geomath.h"

#include <cmath>

namespace geom {

namespace {
TrigCaches gCaches;

int32_t Saturate(double v) {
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
    if (std::fabs(x) < 1e-6 && std::fabs(y) < 1e-6) return 0.0;
    return std::atan2(y, x);
}

double NormalizeAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    // Far-off angles are first brought near the range so the loops stay short.
    if (std::fabs(a) > 1024.0 * kTwoPi) a = std::fmod(a, kTwoPi);
    while (a < 0.0)
        a += kTwoPi;
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

void TrigSlot::Update(double a) {
    if (a == angle) return;
    angle = a;
    cos = std::cos(a);
    sin = std::sin(a);
}

void TrigSlotF::Update(float a) {
    if (a == angle) return;
    angle = a;
    cos = std::cos(a);
    sin = std::sin(a);
}

TrigCaches& Caches() {
    return gCaches;
}

void ResetTrigCaches() {
    gCaches = TrigCaches{};
}

} // namespace geom
