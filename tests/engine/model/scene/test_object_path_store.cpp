// The copy of its path an object keeps (extra data key 0): read back whole or without its arc
// control points, always as the caller's copy, and the objects whose copies are the same.
#include "path_store_scene.h"

#include "engine/base/list.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

OBJECT PathObject(int kind) {
    OBJECT o = SystemTestObject(kind, 0, 0, 600, 300);
    o.size.z = 40;
    return o;
}

using ObjectPathStore = PathStoreScene;

TEST_F(ObjectPathStore, CopiesAndVerticesLeaveOutArcControlPoints) {
    const int rank = Add(PathObject(OBJTYPE_PLAN));
    PointList out;
    out.AddItems(Square(0, 0, 5).data(), 4);
    EXPECT_EQ(s->GetObjectPath(rank, &out), 1);
    EXPECT_EQ(+out.count, 0) << "an object without a path empties the list";

    std::vector<POINT3D> path = {{0, 0, 0, 0}, {500, 500, 0, 0}, {1000, 0, 0, 0}, {0, 0, 0, 0}};
    path[1].SetProps(kPoint3DArcControl);
    Store(rank, path);
    ASSERT_EQ(s->GetObjectPath(rank, &out), 1);
    EXPECT_TRUE(SamePoints(out.Points(), path));
    ASSERT_EQ(s->GetObjectPathVertices(rank, &out), 1);
    const auto v = out.Points();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(+v[1].x, 1000) << "the control point is left out";

    // The copy is the caller's: changing it leaves the stored path alone.
    ASSERT_EQ(s->GetObjectPath(rank, &out), 1);
    static_cast<POINT3D*>(out.UseItems())->x = 77;
    EXPECT_EQ(+Stored(rank)[0].x, 0);

    PlanList wrong;
    EXPECT_EQ(s->GetObjectPath(rank, &wrong), 0) << "a list of other items is refused";
    EXPECT_EQ(s->GetObjectPath(99, &out), 1);
    EXPECT_EQ(+out.count, 0);
}

// ---- giving an object a path ----

TEST_F(ObjectPathStore, ObjectsWithTheSameExtraData) {
    const auto square = Square(0, 0, 1000);
    const int a = Add(PathObject(OBJTYPE_TILE));
    const int b = Add(PathObject(OBJTYPE_TILE));
    const int other = Add(PathObject(OBJTYPE_PLAN));
    const int moved = Add(PathObject(OBJTYPE_TILE));
    const int bare = Add(PathObject(OBJTYPE_TILE));
    Store(a, square);
    Store(b, square);
    Store(other, square);
    Store(moved, Square(1, 0, 1000));
    (void)bare;

    auto find = [&](int rank, int sameKind) {
        LSLONG ranks;
        ranks.Create(kLsLongStep, int(sizeof(int32_t)));
        EXPECT_EQ(s->FindObjectsWithSameExtraData(rank, 0, sameKind, &ranks), 1);
        std::vector<int32_t> out(size_t(ranks.count));
        if (ranks.count) ranks.GetItems(out.data(), 0, ranks.count, 0);
        ranks.Destroy();
        return out;
    };
    EXPECT_EQ(find(a, 1), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(find(a, 0), (std::vector<int32_t>{a, b, other}));
    EXPECT_EQ(find(moved, 1), (std::vector<int32_t>{moved}));
    EXPECT_TRUE(find(bare, 1).empty()) << "an object without the data matches nothing";
}

} // namespace
