/*
 * Does component-wise arithmetic, scaling, box growth and turns on single-precision vectors,
 * singly or over tables. Results pass through Set or a local copy, so a table can be worked in
 * place. Turns take sine and cosine from slots in geom::Caches(), which each call first brings to
 * its own angle; that state is shared between calls. A null required pointer makes a routine do
 * nothing or return 0, while a null optional one falls back to a neutral value.
 */
#include "engine/geometry/floatvec.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Stands in for missing factors in Tab_ScaleAxes, which then copies the table.
const POINT3DF kUnitScale{1.0f, 1.0f, 1.0f};
const POINT3DF kOrigin{0.0f, 0.0f, 0.0f};

} // namespace

double DOUBLE_SumOfSquares3(double a, double b, double c) {
    return a * a + b * b + c * c;
}

float POINT3DF::GetSquaredLength() const {
    // The floats widen to double on the call, so squares and sum are rounded to float just once.
    return float(DOUBLE_SumOfSquares3(x, y, z));
}

float POINT3DF::GetMaxAbs() const {
    return std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
}

float POINT3DF::NormalizeSafe() {
    const float s = GetSquaredLength();
    // Too short to give a direction: the x axis stands in.
    if (!(std::fabs(s) > 1e-6f)) {
        Set(1.0f, 0.0f, 0.0f);
        return 1.0f;
    }
    // For example (3, 0, 4) has s = 25 and len = 5, and becomes (0.6, 0, 0.8).
    const float len = std::sqrt(s);
    x /= len;
    y /= len;
    z /= len;
    return len;
}

void POINT3DF::Set(float vx, float vy, float vz) {
    x = vx;
    y = vy;
    z = vz;
}

void POINT3DF::Copy(POINT3DF* dst) const {
    if (dst) *dst = *this;
}

void POINT3DF::Clear() {
    Set(0.0f, 0.0f, 0.0f);
}

void POINT3DF::Swap(POINT3DF* a, POINT3DF* b) {
    if (!a || !b) return;
    std::swap(*a, *b);
}

void POINT3DF::Add(const POINT3DF* a, const POINT3DF* b, POINT3DF* out) {
    if (!a || !b || !out) return;
    out->Set(a->x + b->x, a->y + b->y, a->z + b->z);
}

void POINT3DF::Sub(const POINT3DF* a, const POINT3DF* b, POINT3DF* out) {
    if (!a || !b || !out) return;
    out->Set(a->x - b->x, a->y - b->y, a->z - b->z);
}

POINT3DF* POINT3DF::Negate() {
    Set(-x, -y, -z);
    return this;
}

void POINT3DF::ToPoint3DScaled(float f, POINT3D* out) const {
    if (!out) return;
    // A product of two floats is exact in double, so the only rounding is the one to an integer.
    out->x = geom::Round(double(f) * x);
    out->y = geom::Round(double(f) * y);
    out->z = geom::Round(double(f) * z);
    out->flags = 0;
}

void POINT3DF::Tab_Sub(POINT3DF* vs, int n, const POINT3DF* w) {
    if (!vs || !w) return;
    // Copied because w may point into vs: with w at vs[0], the first pass zeroes it and later
    // points would otherwise have nothing subtracted.
    const POINT3DF d = *w;
    for (int i = 0; i < n; ++i)
        Sub(&vs[i], &d, &vs[i]);
}

void POINT3DF::Tab_Scale(POINT3DF* vs, int n, float f) {
    if (!vs) return;
    for (int i = 0; i < n; ++i)
        vs[i].Set(vs[i].x * f, vs[i].y * f, vs[i].z * f);
}

void POINT3DF::Tab_ScaleAxes(const POINT3DF* src, int n, POINT3DF* dst, const POINT3DF* factors) {
    if (!src || !dst) return;
    const POINT3DF f = factors ? *factors : kUnitScale;
    for (int i = 0; i < n; ++i)
        dst[i].Set(src[i].x * f.x, src[i].y * f.y, src[i].z * f.z);
}

void POINT3DF::Tab_UpdateBox(const POINT3DF* vs, int n, POINT3DF* min, POINT3DF* max) {
    if (!vs) return;
    for (int i = 0; i < n; ++i) {
        if (min)
            min->Set(std::min(min->x, vs[i].x), std::min(min->y, vs[i].y),
                     std::min(min->z, vs[i].z));
        if (max)
            max->Set(std::max(max->x, vs[i].x), std::max(max->y, vs[i].y),
                     std::max(max->z, vs[i].z));
    }
}

int POINT3DF::Tab_RotateZMove(const POINT3DF* src, int n, POINT3DF* dst, const POINT3DF* origin,
                              float angle) {
    if (!src || !dst || n <= 0) return 0;
    geom::TrigSlotF& s = geom::Caches().floatZ;
    s.Update(angle);
    const POINT3DF o = origin ? *origin : kOrigin;
    for (int i = 0; i < n; ++i) {
        // The copy lets dst be src, since both x and y are needed after dst[i] is written.
        const POINT3DF v = src[i];
        // Each product is a float before the sum.
        const float xc = v.x * s.cos, ys = v.y * s.sin, xs = v.x * s.sin, yc = v.y * s.cos;
        // The turn is about the z axis through 0 and origin is added afterwards, so origin is a
        // shift and not the centre of the turn.
        dst[i].Set(o.x + (xc - ys), o.y + (xs + yc), o.z + v.z);
    }
    return n;
}

int POINT3DF::Tab_RotateZ(const POINT3DF* src, int n, POINT3DF* dst, float angle) {
    return Tab_RotateZMove(src, n, dst, nullptr, angle);
}

void POINT3DF::Tab_Rotate3(const POINT3DF* src, int n, POINT3DF* dst, const float* az,
                           const float* ax, const float* ay) {
    if (!src || !dst || n <= 0) return;
    geom::TrigCaches& c = geom::Caches();
    c.float3Y.Update(ay ? *ay : 0.0f);
    c.float3X.Update(ax ? *ax : 0.0f);
    c.float3Z.Update(az ? *az : 0.0f);
    const geom::TrigSlotF &sy = c.float3Y, &sx = c.float3X, &sz = c.float3Z;
    for (int i = 0; i < n; ++i) {
        POINT3DF v = src[i];
        // An identity slot is skipped, which keeps the coordinates bit for bit.
        if (!sy.IsIdentity()) {
            // The new x waits in a local because the z line still needs the old one.
            const float x = float(double(v.x) * sy.cos + double(v.z) * sy.sin);
            v.z = float(double(v.z) * sy.cos - double(v.x) * sy.sin);
            v.x = x;
        }
        if (!sx.IsIdentity()) {
            const float y = float(double(v.y) * sx.cos - double(v.z) * sx.sin);
            v.z = float(double(v.y) * sx.sin + double(v.z) * sx.cos);
            v.y = y;
        }
        if (!sz.IsIdentity()) {
            const float x = float(double(v.x) * sz.cos - double(v.y) * sz.sin);
            v.y = float(double(v.x) * sz.sin + double(v.y) * sz.cos);
            v.x = x;
        }
        dst[i] = v;
    }
}

double POINT2DF_GetAngleXY(const float* px, const float* py) {
    if (!px || !py) return 0.0;
    // Direction takes y before x, the reverse of this function's parameters.
    return geom::Direction(*py, *px);
}
