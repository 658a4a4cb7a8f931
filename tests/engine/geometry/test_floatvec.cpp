// Float vectors of rendering: lengths, the normalisation guard, arrays, boxes, rotations.
#include "engine/geometry/floatvec.h"
#include "engine/geometry/point3d.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Checks the float and double vector helpers against small values that can be worked out by hand.
// Results are compared exactly where the arithmetic is exact in binary, and with a tolerance where
// the sine and cosine of a rounded angle enter. The cases do not depend on each other; within a
// case, later steps often use the values that earlier ones left.
class FloatVec : public GeometryTest {};

TEST_F(FloatVec, LengthsAndMaxima) {
    const POINT3DD d{2, 3, 6};
    EXPECT_DOUBLE_EQ(d.GetLength(), 7.0);
    EXPECT_DOUBLE_EQ(DOUBLE_SumOfSquares3(2, -3, 6), 49.0);
    const POINT3DF v{1.0f, -2.0f, 2.0f};
    EXPECT_EQ(v.GetSquaredLength(), 9.0f);
    EXPECT_EQ(v.GetMaxAbs(), 2.0f);
    // The largest magnitude sits on a negative component, so a maximum taken without the sign
    // removed would give 3.
    const POINT3DF w{0.0f, -7.5f, 3.0f};
    EXPECT_EQ(w.GetMaxAbs(), 7.5f);
}

// Below a length of about 0.001 the vector becomes the X axis and 1 is returned, so a caller never
// divides by almost nothing. From there on the old length comes back: (0, 3, -4) gives 5 and (0,
// 0.6, -0.8).
TEST_F(FloatVec, NormalisationGuard) {
    struct Case {
        POINT3DF v;
        float length;
        POINT3DF unit;
    } cases[] = {
        {{0, 0, 0}, 1.0f, {1, 0, 0}},
        {{0.0005f, 0.0005f, 0}, 1.0f, {1, 0, 0}}, // squared length 5e-7
        {{0, 0.00099f, 0}, 1.0f, {1, 0, 0}},      // length just under 0.001
        {{0, 3, -4}, 5.0f, {0, 0.6f, -0.8f}},
        {{0, 0.002f, 0}, 0.002f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
        POINT3DF v = c.v;
        EXPECT_FLOAT_EQ(v.NormalizeSafe(), c.length);
        EXPECT_FLOAT_EQ(v.x, c.unit.x);
        EXPECT_FLOAT_EQ(v.y, c.unit.y);
        EXPECT_FLOAT_EQ(v.z, c.unit.z);
    }
}

TEST_F(FloatVec, ComponentArithmetic) {
    POINT3DF a, b, out;
    a.Set(1, 2, 3);
    b.Set(10, 20, 30);
    POINT3DF::Add(&a, &b, &out);
    EXPECT_EQ(out.z, 33.0f);
    POINT3DF::Sub(&a, &b, &out);
    EXPECT_EQ(out.y, -18.0f);
    EXPECT_EQ(out.Negate()->y, 18.0f);
    POINT3DF::Swap(&a, &b);
    EXPECT_EQ(a.x, 10.0f);
    EXPECT_EQ(b.x, 1.0f);
    // The argument is the target: out receives a, which holds (10, 20, 30) since the swap.
    a.Copy(&out);
    EXPECT_EQ(out.z, 30.0f);
    out.Clear();
    EXPECT_EQ(out.x + out.y + out.z, 0.0f);

    POINT3DF vs[2] = {{1, 2, 3}, {4, 5, 6}};
    const POINT3DF w{1, 1, 1};
    POINT3DF::Tab_Sub(vs, 2, &w);
    EXPECT_EQ(vs[1].z, 5.0f);
    // The subtraction left (0, 1, 2) and (3, 4, 5) in place; doubling makes them (0, 2, 4) and (6,
    // 8, 10).
    POINT3DF::Tab_Scale(vs, 2, 2.0f);
    EXPECT_EQ(vs[0].y, 2.0f);
    POINT3DF scaled[2];
    // Null factors mean a plain copy, bit for bit.
    POINT3DF::Tab_ScaleAxes(vs, 2, scaled, nullptr);
    EXPECT_EQ(std::memcmp(scaled, vs, sizeof vs), 0);
    const POINT3DF f{1, 0.5f, -1};
    POINT3DF::Tab_ScaleAxes(vs, 2, scaled, &f);
    EXPECT_EQ(scaled[1].x, 6.0f);
    EXPECT_EQ(scaled[1].y, 4.0f);
    EXPECT_EQ(scaled[1].z, -10.0f);
}

TEST_F(FloatVec, BoxesKeepTheCallersStartValues) {
    const POINT3DF vs[2] = {{1, -2, 3}, {-4, 5, 0}};
    POINT3DF min{0, 0, 0}, max{0, 0, 0};
    POINT3DF::Tab_UpdateBox(vs, 2, &min, &max);
    EXPECT_EQ(min.x, -4.0f);
    EXPECT_EQ(min.y, -2.0f);
    // No z lies below the starting 0, so the start value stays in the box.
    EXPECT_EQ(min.z, 0.0f);
    EXPECT_EQ(max.y, 5.0f);
    EXPECT_EQ(max.z, 3.0f);
    // No point can exceed FLT_MAX in x, so it stays, while y rises from -FLT_MAX to 5.
    POINT3DF onlyMax{FLT_MAX, -FLT_MAX, -FLT_MAX};
    POINT3DF::Tab_UpdateBox(vs, 2, nullptr, &onlyMax);
    EXPECT_EQ(onlyMax.x, FLT_MAX);
    EXPECT_EQ(onlyMax.y, 5.0f);
}

TEST_F(FloatVec, RotationsAboutZ) {
    const POINT3DF src[1] = {{1, 0, 7}};
    POINT3DF dst[1];
    const POINT3DF origin{10, 20, 30};
    EXPECT_EQ(POINT3DF::Tab_RotateZMove(src, 1, dst, &origin, float(kPi / 2)), 1);
    // The turn takes (1, 0) to (0, 1) before the origin is added. The float angle is not exactly a
    // quarter turn, hence the tolerance.
    EXPECT_NEAR(dst[0].x, 10.0f, 1e-6);
    EXPECT_NEAR(dst[0].y, 21.0f, 1e-6);
    EXPECT_EQ(dst[0].z, 37.0f);
    EXPECT_EQ(POINT3DF::Tab_RotateZ(src, 1, dst, 0.0f), 1);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
}

TEST_F(FloatVec, ThreeAngleRotation) {
    const POINT3DF src[3] = {{1.25f, -3.5f, 1e-7f}, {0, 0, 1}, {1e30f, 0, -1e-30f}};
    POINT3DF dst[3];
    POINT3DF::Tab_Rotate3(src, 3, dst, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
    // The angle pointers come in the order Y, X, Z, and a null one leaves its axis unturned.
    const float quarter = float(kPi / 2);
    // Y first: (0, 0, 1) to (1, 0, 0); then Z: to (0, 1, 0).
    POINT3DF::Tab_Rotate3(&src[1], 1, dst, &quarter, nullptr, &quarter);
    EXPECT_NEAR(dst[0].x, 0.0f, 1e-6);
    EXPECT_NEAR(dst[0].y, 1.0f, 1e-6);
    EXPECT_NEAR(dst[0].z, 0.0f, 1e-6);
    // X: (0, 0, 1) to (0, -1, 0).
    POINT3DF::Tab_Rotate3(&src[1], 1, dst, nullptr, &quarter, nullptr);
    EXPECT_NEAR(dst[0].y, -1.0f, 1e-6);
    EXPECT_EQ(geom::Caches().float3X.angle, quarter);
    // The call before turned about Z by a quarter; the null angle has to bring the cached one back
    // to zero.
    EXPECT_EQ(geom::Caches().float3Z.angle, 0.0f);
}

TEST_F(FloatVec, ScaledIntegerPoints) {
    const POINT3DF v{-0.5f, 0.5f, 1.49f};
    POINT3D p{9, 9, 9, 0x0101};
    v.ToPoint3DScaled(1.0f, &p);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(p.z, 1);
    EXPECT_EQ(p.flags, 0);
    const POINT3DF big{1.5f, -2.25f, 0};
    big.ToPoint3DScaled(10.0f, &p);
    EXPECT_EQ(p.x, 15);
    // -22.5 is a half and rounds away from zero.
    EXPECT_EQ(p.y, -23);
}

TEST_F(FloatVec, DirectionOfAFloatPair) {
    const float zero = 0, minusOne = -1, one = 1;
    // Angles run from 0 up to a full turn, where atan2 would give -pi/2 here.
    EXPECT_DOUBLE_EQ(POINT2DF_GetAngleXY(&zero, &minusOne), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(POINT2DF_GetAngleXY(&minusOne, &zero), kPi);
    EXPECT_DOUBLE_EQ(POINT2DF_GetAngleXY(&one, &one), kPi / 4);
    EXPECT_EQ(POINT2DF_GetAngleXY(&zero, &zero), 0.0);
}

} // namespace
