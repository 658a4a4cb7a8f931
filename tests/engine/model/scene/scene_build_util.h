// A fixture for tests that build scenes from the demo catalogue: the demo installation's
// catalogue loaded whole, the object lookup caches cleared, and an empty scene made and
// destroyed around each test; optionally a check that the test left no heap block behind.
#pragma once

#include "demo_spool.h"
#include "scene_test_util.h"

#include "engine/model/scene/scene.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cstddef>

class DemoScene : public DemoSpool {
  protected:
    // `checkHeap`: the blocks alive before the scene is made are alive again after the test.
    explicit DemoScene(bool checkHeap = false) : checkHeap_(checkHeap) {}

    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(LoadWhole("DEMO"), nullptr);
        orvex::ResetSceneLookupCaches();
        if (checkHeap_) blocks_ = platform::HeapLiveBlocks();
        s = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(s);
        if (checkHeap_) platform::HeapClearFailures();
        orvex::ResetSceneLookupCaches();
        if (checkHeap_) {
            EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
        }
        DemoSpool::TearDown();
    }

    SCENE* s = nullptr;
    size_t blocks_ = 0;

  private:
    bool checkHeap_;
};
