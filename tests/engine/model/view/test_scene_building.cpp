// What the view asks of the editing through the scene-building services: with none installed
// every call answers its "nothing done" value and leaves the scenes as they were; with the
// editing's own, a marked box is copied into another scene, moved and removed.
#include "../scene/box_scene.h"

#include "engine/model/edit/scene_building_services.h"
#include "engine/model/view/scene_building.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SceneBuilding : public BoxSceneTest {
  protected:
    void SetUp() override {
        BoxSceneTest::SetUp();
        other = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(other);
        VIEW_SetSceneBuildingServices(EDIT_ProductionSceneBuildingServices());
        BoxSceneTest::TearDown();
    }
    SCENE* other = nullptr;
};

TEST_F(SceneBuilding, WithoutServicesNothingIsCopiedMovedRemovedOrBuilt) {
    const int box = Box(100, 200, 600, 580, 0, 720);
    s->SetObjectState(box, kObjTempMark, 1);
    SceneBuildingServices* production = VIEW_SetSceneBuildingServices(nullptr);
    ASSERT_EQ(production, EDIT_ProductionSceneBuildingServices());

    const POINT3D from{0, 0, 0, 0}, to{1000, 0, 0, 0};
    EXPECT_EQ(VIEW_CopySelectionTo(s, kObjTempMark, other, 0), 0);
    EXPECT_EQ(VIEW_TransformSelection(s, kObjTempMark, &from, 0, 0, 0, &to, 0, 0, 0), 0);
    EXPECT_EQ(VIEW_DeleteObjectsWithState(s, int(kObjTempMark)), 0);
    EXPECT_EQ(VIEW_BuildAllObjects(s, 1, 0, 0), 0);
    OBJECT copy = *s->UseObject(box);
    EXPECT_EQ(VIEW_InsertObjectWithConstituents(s, &copy, -1, 1), -1);

    EXPECT_EQ(other->GetObjectNb(), 0);
    ASSERT_EQ(s->GetObjectNb(), 1);
    EXPECT_EQ(int32_t{s->UseObject(box)->pos.x}, 100) << "the box did not move";
    // A null scene is refused before the services are asked.
    VIEW_SetSceneBuildingServices(production);
    EXPECT_EQ(VIEW_CopySelectionTo(nullptr, kObjTempMark, other, 0), 0);
    EXPECT_EQ(VIEW_CopySelectionTo(s, kObjTempMark, nullptr, 0), 0);
    EXPECT_EQ(VIEW_DeleteObjectsWithState(nullptr, int(kObjTempMark)), 0);
    EXPECT_EQ(s->GetObjectNb(), 1);
}

TEST_F(SceneBuilding, TheEditingCopiesMovesAndRemovesTheMarkedObjectsOnly) {
    const int kept = Box(0, 0, 400, 580, 0, 720);
    const int marked = Box(1000, 0, 600, 580, 0, 720);
    s->SetObjectState(marked, kObjTempMark, 1);

    ASSERT_EQ(VIEW_CopySelectionTo(s, kObjTempMark, other, 0), 1);
    ASSERT_EQ(other->GetObjectNb(), 1);
    EXPECT_EQ(int32_t{other->UseObject(0)->size.x}, 600) << "the marked box, not the other";

    // The copy leaves no mark behind (edits use it as their own): marked again, the box is
    // turned a quarter about the origin, from x 1000 to y 1000.
    EXPECT_EQ(s->UseObject(marked)->state & kObjTempMark, 0u);
    s->SetObjectState(marked, kObjTempMark, 1);
    const POINT3D origin{0, 0, 0, 0};
    ASSERT_EQ(VIEW_TransformSelection(s, kObjTempMark, &origin, 0, 0, 0, &origin, M_PI / 2, 0, 0),
              1);
    EXPECT_NEAR(double(int32_t{s->UseObject(marked)->pos.x}), 0, 1);
    EXPECT_NEAR(double(int32_t{s->UseObject(marked)->pos.y}), 1000, 1);
    EXPECT_EQ(int32_t{s->UseObject(kept)->pos.x}, 0);
    EXPECT_EQ(int32_t{s->UseObject(kept)->pos.y}, 0);

    s->SetObjectState(marked, kObjTempMark, 1);
    EXPECT_EQ(VIEW_DeleteObjectsWithState(s, int(kObjTempMark)), 1);
    ASSERT_EQ(s->GetObjectNb(), 1);
    EXPECT_EQ(int32_t{s->UseObject(0)->size.x}, 400) << "the unmarked box stays";
}

} // namespace
