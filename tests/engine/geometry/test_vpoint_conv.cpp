// Plain points into parametric points: fractions of given dimensions, or plain offsets.
#include "engine/geometry/vpoint.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

#include <gtest/gtest.h>

namespace {

// With dimensions, each coordinate becomes a numerator over its axis's dimension and the offset is
// 0; without them the fraction is 0/1 and the whole coordinate goes into the offset. The result
// counts the points converted, 0 for a null source.
TEST(VPointConv, Point3DWithAndWithoutDimensions) {
    const POINT3D src[2] = {{150, 300, 450, 0x0200}, {-40000, 0, 70000, 0}};
    const POINT3D dims = {600, 400, 900, 0};
    VPOINT3D out[2];
    ASSERT_EQ(POINT3D_ToVPoint3D(src, 1, out, &dims), 1);
    EXPECT_EQ(out[0].axis[0].num, 150);
    EXPECT_EQ(out[0].axis[0].den, 600);
    EXPECT_EQ(out[0].axis[2].den, 900);
    EXPECT_EQ(out[0].GetOffset(1), 0);
    // The 0x0200 in the source point's flag word does not carry over: 9 is also what the 2D float
    // conversion below gives.
    EXPECT_EQ(out[0].flags, 9);
    POINT3D back;
    // Back through the same dimensions: 150/600 of 600 is 150, and 450/900 of 900 is 450.
    VPT32(out, 1, &back, 600, 400, 900, nullptr);
    EXPECT_EQ(back.x, 150);
    EXPECT_EQ(back.z, 450);

    ASSERT_EQ(POINT3D_ToVPoint3D(src, 2, out, nullptr), 2);
    EXPECT_EQ(out[1].axis[0].num, 0);
    EXPECT_EQ(out[1].axis[0].den, 1);
    EXPECT_EQ(out[1].GetOffset(0), -40000) << "offsets widened";
    EXPECT_EQ(out[1].GetOffset(2), 65535) << "beyond the widened range: the nearest value";
    EXPECT_EQ(POINT3D_ToVPoint3D(nullptr, 2, out, nullptr), 0);
}

TEST(VPointConv, Point2DAndFloatPairs) {
    const POINT2D src[1] = {{200, -100}};
    const POINT2D dims = {0x10000 + 800, 500}; // only the low 16 bits count
    VPOINT2D out[1];
    ASSERT_EQ(POINT2D_ToVPoint2D(src, 1, out, &dims), 1);
    EXPECT_EQ(out[0].axis[0].num, 200);
    EXPECT_EQ(out[0].axis[0].den, 800);
    EXPECT_EQ(out[0].axis[1].num, -100);
    EXPECT_EQ(out[0].axis[1].den, 500);
    ASSERT_EQ(POINT2D_ToVPoint2D(src, 1, out, nullptr), 1);
    EXPECT_EQ(out[0].GetOffset(1), -100);

    const float v[2] = {0.25f, 0.5f};
    const POINT2D size = {2, 0};
    VPOINT2D p;
    POINT2DF_ToVPoint2D(v, 3.f, &size, &p); // 0.75 / 2 and 1.5 / 0
    // 0.25 * 3 / 2 = 0.375, held as a fraction over 16384: 0.375 * 16384 = 6144.
    EXPECT_EQ(p.axis[0].num, 6144);
    EXPECT_EQ(p.axis[0].den, 16384);
    EXPECT_EQ(p.axis[1].num, 0) << "a zero dimension gives 0/1";
    EXPECT_EQ(p.axis[1].den, 1);
    EXPECT_EQ(p.flags, 9);
}

} // namespace
