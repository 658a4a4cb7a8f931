// The drawing point of an object and the put positions of its normal and reversed forms.
#include "engine/scene/object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

OBJECT Article(int32_t x, int32_t y, int32_t width, double angle, uint32_t state) {
    OBJECT o;
    o.Init();
    o.pos = {x, y, 0, 0};
    o.size = {width, 500, 700, 0};
    o.angle = angle;
    o.state = state;
    o.drawing2D = 0;
    o.drawing3D = 0;
    return o;
}

TEST(ObjectPutPosition, NormalAndReversedForms) {
    struct Case {
        const char* what;
        uint32_t state;
        int32_t x, y;
        double angle;
        int32_t normalX, normalY, reversedX, reversedY;
        double normalAngle, reversedAngle;
    } cases[] = {
        {"normal object", 0, 1000, 500, 0, 1000, 500, 1600, 500, 0, M_PI},
        {"normal object turned a quarter", 0, 1000, 500, M_PI / 2, 1000, 500, 1000, 1100, M_PI / 2,
         1.5 * M_PI},
        {"reversed object", kObjReversed, 1600, 500, M_PI, 1000, 500, 1600, 500, 0, M_PI},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Article(k.x, k.y, 600, k.angle, k.state);
        o.pos.flags = 0x0300; // flags are not part of a put position
        POINT3D p;
        double a;
        o.GetPutPos(0, &p, &a);
        EXPECT_EQ(+p.x, k.normalX);
        EXPECT_EQ(+p.y, k.normalY);
        EXPECT_EQ(+p.flags, 0);
        EXPECT_NEAR(a, k.normalAngle, 1e-12);
        o.GetPutPos(1, &p, &a);
        EXPECT_EQ(+p.x, k.reversedX);
        EXPECT_EQ(+p.y, k.reversedY);
        EXPECT_NEAR(a, k.reversedAngle, 1e-12);
        // The stored form is given as it is; either output may be missing.
        o.GetPutPos(k.state & kObjReversed ? 1 : 0, nullptr, nullptr);
        EXPECT_EQ(+o.pos.x, k.x);
    }
}

TEST(ObjectPutPosition, DrawingPointIsCachedInTheRecord) {
    OBJECT o = Article(0, 0, 600, 0, 0);
    int32_t d[2];
    double a;
    o.GetDrawingPoint(d, &a);
    EXPECT_EQ(d[0], 600);
    EXPECT_EQ(d[1], 0);
    EXPECT_DOUBLE_EQ(a, M_PI);
    EXPECT_EQ(+o.drawPoint[0], 600);
    EXPECT_DOUBLE_EQ(+o.drawAngle, M_PI);
    // Once computed, the cache answers (a changed size does not, until it is cleared).
    o.size.x = 800;
    o.GetDrawingPoint(d, nullptr);
    EXPECT_EQ(d[0], 600);
    o.drawPoint[0] = o.drawPoint[1] = 0;
    o.drawAngle = 0;
    o.GetDrawingPoint(d, nullptr);
    EXPECT_EQ(d[0], 800);
    // A point of its own turns with the object.
    o.drawPoint[0] = 100;
    o.drawPoint[1] = 50;
    o.drawAngle = M_PI / 2;
    POINT3D p;
    o.GetPutPos(1, &p, &a);
    EXPECT_EQ(+p.x, 100);
    EXPECT_EQ(+p.y, 50);
    EXPECT_NEAR(a, M_PI / 2, 1e-12);
    o.angle = M_PI / 2;
    o.GetPutPos(1, &p, &a);
    EXPECT_EQ(+p.x, -50);
    EXPECT_EQ(+p.y, 100);
    EXPECT_NEAR(a, M_PI, 1e-12);
}

} // namespace
