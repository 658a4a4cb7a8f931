// Number helpers shared by the geometry kernel: the one rounding rule of integer coordinates,
// angle normalisation, overflow-free integer products, and the cosine and sine caches of the
// rotation routines (process-wide, with a reset for tests).
#pragma once

#include <cmath>
#include <cstdint>

namespace geom {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Double to int32, half away from zero (2.5 -> 3, -2.5 -> -3, -0.4 -> 0). Values beyond the
// int32 range saturate and NaN gives 0, so no conversion is ever undefined.
int32_t Round(double v);
// Double to int32, cut toward zero, with the same saturation.
int32_t Trunc(double v);
// Wrapping int32 sum, as the 32-bit originals added coordinates.
// Smaller and larger of two values taken by value: the fields of the packed file records are
// not aligned, so std::min/std::max (which bind references to them) must not be given them.
template <class T> constexpr T Min(T a, T b) {
    return b < a ? b : a;
}
template <class T> constexpr T Max(T a, T b) {
    return a < b ? b : a;
}

// A 64-bit value brought into the int32 range: sizes read from files are summed and halved
// in 64 bits, then kept at the range's ends.
inline int32_t Clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

inline int32_t Add(int32_t a, int64_t b) {
    return int32_t(uint32_t(uint64_t(int64_t(a) + b)));
}
inline int32_t Neg(int32_t a) {
    return int32_t(0u - uint32_t(a));
}

// atan2(y, x), but 0 when both |x| and |y| are below 1e-6 (the engine's MTN1).
double Atan2(double y, double x);
// Brings an angle into [0, 2pi) by whole turns (AG2); a non-finite angle gives 0.
double NormalizeAngle(double a);
// Atan2 brought into [0, 2pi).
inline double Direction(double dy, double dx) {
    return NormalizeAngle(Atan2(dy, dx));
}

// Exact integer products: coordinate differences of full-range int32 values need 33 bits,
// their products 66, so the sign tests and squared distances work in 128 bits.
using Wide = __int128;
inline Wide Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return Wide(ax) * by - Wide(ay) * bx;
}
inline Wide Dot(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return Wide(ax) * bx + Wide(ay) * by;
}
inline int Sign(Wide v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// One cosine and sine cache: the last angle with its cosine and sine; recomputed only when
// the angle differs from the cached one (exact comparison). T is double, or float for the
// float vectors, whose cosine and sine are computed in float.
template <class T> struct BasicTrigSlot {
    T angle = T(0);
    T cos = T(1);
    T sin = T(0);
    void Update(T a) {
        if (a == angle) return;
        angle = a;
        cos = std::cos(a);
        sin = std::sin(a);
    }
    // A slot at cosine 1 and sine 0 leaves coordinates untouched, so its turn is skipped.
    bool IsIdentity() const { return cos == T(1) && sin == T(0); }
};
using TrigSlot = BasicTrigSlot<double>;
using TrigSlotF = BasicTrigSlot<float>;

// Every cache of the kernel's rotation routines, in one place.
struct TrigCaches {
    // Plane rotations: each routine its own slot.
    TrigSlot rotate2D;       // PT218
    TrigSlot rotateMove2D;   // PT219
    TrigSlot mirrorRotate2D; // POINT2D::Tab_MirrorRotateMove
    TrigSlot transRot2DD;    // POINT2DD::Tab_TransRot
    TrigSlot rotate2DF;      // POINT2DF::Tab_Rotate
    // Space rotations: the shared Z, X and Y slots.
    TrigSlot z, x, y;
    TrigSlot targetZ, targetX, targetY; // target turns of POINT3D::Tab_ApplyTransform
    TrigSlot roundAbout;                // POINT3D_RoundAbout
    // Float vectors: the Z turn, and the three slots of the three-angle turn.
    TrigSlotF floatZ;
    TrigSlotF float3Z, float3X, float3Y;
};

TrigCaches& Caches();
void ResetTrigCaches();

} // namespace geom
