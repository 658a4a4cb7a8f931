// The demo finishes with an empty scene around each test, the scene lookup caches cleared
// before and after it so that no test sees another's catalogue lookups.
#pragma once

#include "tests/engine/model/scene/finish_fixture.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/model/scene/scene.h"

namespace finishtest {

class DemoFinishesScene : public DemoFinishes {
  protected:
    void SetUp() override {
        DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(s);
        s = nullptr;
        orvex::ResetSceneLookupCaches();
        DemoFinishes::TearDown();
    }
    SCENE* s = nullptr;
};

} // namespace finishtest
