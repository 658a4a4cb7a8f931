// The points a dragged object snaps by in the plan: a group's rectangle with its members, an
// article drawn only through its constituents, a member standing alone, a plain object's own
// vertices, and no vertex twice in one list.
#include "../scene/box_scene.h"
#include "../scene/point_lists.h"
#include "engine/model/view/selection_drawing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using SnapPoints = BoxSceneTest;

TEST_F(SnapPoints, SnapPointsOfGroupsConstituentsAndPlainObjects) {
    const int group = Box(0, 0, 0, 0, 0, 0, OBJTYPE_GROUP, 0);
    const int left = Box(0, 0, 600, 600, 0, 720);
    const int right = Box(600, 100, 400, 600, 0, 720);
    Link(left, group);
    Link(right, group);
    auto points = [&](int rank) {
        PlanList out;
        orvex::GetObjectSnapPoints(s, rank, 2, 2, &out);
        std::vector<std::pair<int, int>> xy;
        for (const POINT2D& p : out.Points())
            xy.push_back({+p.x, +p.y});
        return xy;
    };
    using Points = std::vector<std::pair<int, int>>;
    EXPECT_EQ(points(group), (Points{{0, 0}, {1000, 0}, {1000, 700}, {0, 700}}));
    // A member stands alone only when its component flags say so.
    EXPECT_EQ(points(left), Points{});
    s->UseObject(left)->compFlags = 0x1;
    EXPECT_EQ(points(left), (Points{{0, 0}, {600, 0}, {600, 600}, {0, 600}}));

    // An article with constituents and no plan drawing shows the rectangle of them all.
    const int article = Box(2000, 0, 600, 600, 0, 720);
    const int part = Box(2000, 0, 900, 300, 0, 20);
    Link(part, article);
    EXPECT_EQ(points(article), (Points{{2000, 0}, {2900, 0}, {2900, 600}, {2000, 600}}));
    EXPECT_EQ(points(part), Points{});
    // With its own drawing it shows its own vertices.
    s->UseObject(article)->drawing2D = 0;
    EXPECT_EQ(points(article), (Points{{2000, 0}, {2600, 0}, {2600, 600}, {2000, 600}}));

    // Asked again into the same list, no vertex comes twice.
    const int plain = Box(5000, 0, 600, 600, 0, 720);
    PlanList twice;
    orvex::GetObjectSnapPoints(s, plain, 2, 2, &twice);
    orvex::GetObjectSnapPoints(s, plain, 2, 2, &twice);
    EXPECT_EQ(twice.count, 4);
}

} // namespace
