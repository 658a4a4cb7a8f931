// An object's plan outline: the footprint rectangle, closed and turning clockwise, at the
// object's position and in its own unit.
#include "../scene/point_lists.h"
#include "../scene/scene_test_util.h"
#include "engine/model/view/object_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The 600 x 300 footprint is what the expected sides in the test's cases are worked out from.
OBJECT FlatObject(int kind, int32_t x = 0, int32_t y = 0) {
    OBJECT o = SystemTestObject(kind, x, y, 600, 300);
    o.size.z = 40;
    return o;
}

using ObjectOutline = SceneTest;

TEST_F(ObjectOutline, ThePlainOutlineIsTheClosedClockwiseRectangleOfTheObjectsSize) {
    struct Case {
        double angle;
        uint8_t unit; // an own unit other than the scene's scales the sizes
        int32_t w, d;
    };
    // The ratio is read from a probe object, not written in; were it 1, the third case would only
    // repeat the first.
    OBJECT scaled = FlatObject(OBJTYPE_STANDARD);
    scaled.unit = 2;
    const double ratio = scaled.GetObjectToSceneUnitRatio();
    ASSERT_NE(ratio, 1.0);
    // A quarter turn keeps w and d as they are, since side lengths, not extents along the axes,
    // are measured.
    const Case cases[] = {
        {0, 0, 600, 300},
        {M_PI / 2, 0, 600, 300},
        {0, 2, int32_t(std::lround(600 * ratio)), int32_t(std::lround(300 * ratio))}};
    for (const Case& c : cases) {
        OBJECT o = FlatObject(OBJTYPE_STANDARD, 1000, 2000);
        o.angle = c.angle;
        o.unit = c.unit;
        PlanList out;
        ASSERT_EQ(orvex::GetObjectOutline2D(s, &o, -1, &out), 1);
        const auto p = out.Points();
        // Four corners and the first repeated; a fatal check, because the lines below index up to
        // p[4].
        ASSERT_EQ(p.size(), 5u);
        EXPECT_EQ(+p[0].x, +p[4].x);
        EXPECT_EQ(+p[0].y, +p[4].y);
        EXPECT_TRUE(POINT2D::Polygon_IsClockwise(p.data(), 5)) << c.angle;
        std::vector<double> sides;
        for (int i = 0; i < 4; ++i)
            sides.push_back(std::hypot(double(p[i + 1].x) - p[i].x, double(p[i + 1].y) - p[i].y));
        // Sum and product together fix the two lengths without saying which side comes first: 600
        // and 300 give 900 and 180,000, the latter within 180.
        EXPECT_NEAR(sides[0] + sides[1], c.w + c.d, 2);
        EXPECT_NEAR(sides[0] * sides[1], double(c.w) * c.d, double(c.w) * c.d * 0.001);
        // Any corner may be the one at the position.
        bool atPosition = false;
        for (const POINT2D& q : p)
            atPosition |= q.x == 1000 && q.y == 2000;
        EXPECT_TRUE(atPosition) << "a corner lies at the object's position";
    }
    PlanList out;
    EXPECT_EQ(orvex::GetObjectOutline2D(s, nullptr, -1, &out), 0);
}

} // namespace
