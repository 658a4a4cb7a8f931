// The build geometry of objects read off the scene: a plan article takes its width and depth
// from its catalogue element, other objects keep their own.
#include "scene_build_util.h"
#include "scene_test_util.h"

#include <gtest/gtest.h>

namespace {

class ObjectBuildGeometryTest : public DemoScene {};

TEST_F(ObjectBuildGeometryTest, PlanArticlesTakeTheirElementsWidthAndDepth) {
    OBJECT o;
    o.Init();
    ASSERT_EQ(o.InitFromReference("DEMO", "MB1P045", 0, 0), 1);
    const POINT3D catalogued = o.size;
    ASSERT_GT(catalogued.x, 0);
    o.size.x += 100;
    o.size.y += 50;
    const int r = AppendTestRecord(s, o, 500);
    ASSERT_GE(r, 0);
    for (const uint8_t kind : {uint8_t(OBJTYPE_STANDARD), uint8_t(OBJTYPE_PLAN)}) {
        s->UseObject(r)->kind = kind;
        POINT3D size{}, position{};
        s->GetObjectBuildGeometry(r, nullptr, &size, &position, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
        const bool fromElement = kind == OBJTYPE_PLAN;
        EXPECT_EQ(+size.x, fromElement ? +catalogued.x : +catalogued.x + 100) << int(kind);
        EXPECT_EQ(+size.y, fromElement ? +catalogued.y : +catalogued.y + 50) << int(kind);
        EXPECT_EQ(+size.z, +catalogued.z) << int(kind);
    }
}

} // namespace
