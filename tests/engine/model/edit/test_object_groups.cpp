// Groups: a group made over the selection spans its members (its place the middle of their
// plan rectangle, its height from their bottom to their top) and, taken apart, leaves them
// selected with the deleted group in their links, so that undoing gives it back exactly.
#include "../scene/scene_test_util.h"

#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_groups.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kCat = kObjCatalogued;

class Rectangles : public ::testing::Test {
  protected:
    void SetUp() override { s_ = NewTestScene(); }
    void TearDown() override {
        FreeTestScene(s_);
        orvex::ResetSceneLookupCaches();
    }
    // An object of the given state with a parent order.
    int Add(uint32_t state, int32_t parent = -1) {
        const int r = AddTestObject(s_, 100 + s_->GetObjectNb(), state);
        s_->UseObject(r)->parent = parent;
        return r;
    }
    // A plan entry for each object so far; a square of the given corner and side.
    void Square(int rank, int32_t x, int32_t y, int32_t side) {
        while (s_->store2D.GetEntryNb() <= rank)
            ASSERT_EQ(s_->store2D.NewEntry(), 1);
        DRAWPRIM p;
        p.Init(primkind::kPolygon);
        const POINT2D corners[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        ASSERT_EQ(s_->store2D.AddEntryPrimitive(rank, p, corners, 4), 1);
    }
    SCENE* s_ = nullptr;
};

TEST_F(Rectangles, GroupingMakesAGroupOverTheSelectionAndUngroupingReleasesIt) {
    const int a = Add(kCat | kObjSelected);
    const int b = Add(kCat | kObjSelected);
    const int member = Add(kCat, 0); // already in something: keeps its parent
    const int other = Add(kCat);
    for (int r : {a, b, member, other}) {
        OBJECT* o = s_->UseObject(r);
        o->mmPerUnit = 1.0;
        o->size = POINT3D{100, 100, 100, 0};
    }
    s_->UseObject(member)->state |= kObjSelected;
    s_->UseObject(a)->pos.z = 100;
    s_->UseObject(a)->size.z = 720;
    s_->UseObject(b)->size.z = 50;
    Square(a, 0, 0, 100);
    Square(b, 301, -7, 100);
    Square(member, 50, 50, 10);
    Square(other, 5000, 5000, 10);
    while (s_->store3D.GetEntry3DNb() < s_->GetObjectNb())
        ASSERT_EQ(s_->store3D.NewEntry3D(), 1);

    const int g = orvex::GroupSelection(s_, kObjSelected);
    ASSERT_GE(g, 0);
    const OBJECT* group = s_->UseObject(g);
    EXPECT_EQ(+group->kind, +OBJTYPE_GROUP);
    EXPECT_EQ(+group->pos.x, 200) << "(0 + 401) / 2, toward zero";
    EXPECT_EQ(+group->pos.y, 46) << "(-7 + 101) / 2";
    EXPECT_EQ(+group->pos.z, 0) << "the selection's bottom";
    EXPECT_EQ(+group->size.z, 820) << "top minus bottom";
    EXPECT_EQ(+s_->UseObject(a)->parent, +group->order);
    EXPECT_EQ(+s_->UseObject(b)->parent, +group->order);
    EXPECT_EQ(+s_->UseObject(member)->parent, 0);
    EXPECT_EQ(+s_->UseObject(other)->parent, -1);
    EXPECT_FALSE(s_->UseObject(a)->state & kObjComponent) << "a member is no constituent";
    EXPECT_EQ(s_->GetObjectHigherGroup(a), g);
    EXPECT_EQ(orvex::GroupSelection(s_, 0x8000), -1) << "an empty selection makes no group";

    // Taking it apart selects the members and deletes the group.
    for (int r : {a, b, member})
        s_->UseObject(r)->state &= ~kObjSelected;
    s_->UseObject(g)->state |= 0x2;
    EXPECT_EQ(orvex::UngroupSelection(s_, 0x2), 1);
    EXPECT_TRUE(s_->UseObject(g)->state & kObjDeleted);
    EXPECT_TRUE(s_->UseObject(a)->state & 0x2);
    EXPECT_TRUE(s_->UseObject(b)->state & 0x2);
    EXPECT_FALSE(s_->UseObject(other)->state & 0x2);
    EXPECT_EQ(orvex::UngroupSelection(s_, 0x2), 0) << "a deleted group is not taken apart again";
    // The members keep the deleted group in their parent link; undoing gives it back exactly.
    const int32_t order = s_->UseObject(g)->order;
    EXPECT_EQ(+s_->UseObject(a)->parent, -order - 2);
    EXPECT_EQ(+s_->UseObject(b)->parent, -order - 2);
    EXPECT_EQ(+s_->UseObject(member)->parent, 0);
    EXPECT_EQ(s_->GetObjectHigherGroup(a), a) << "no longer in a group";
    s_->UndeleteObject(g);
    EXPECT_EQ(+s_->UseObject(a)->parent, order);
    EXPECT_EQ(+s_->UseObject(b)->parent, order);
    EXPECT_EQ(+s_->UseObject(member)->parent, 0);
    EXPECT_EQ(s_->GetObjectHigherGroup(b), g);
}

} // namespace
