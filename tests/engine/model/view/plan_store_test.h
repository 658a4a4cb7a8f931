// A plan store created with the scene's flags and destroyed at the end of the test, with the
// measure units as the engine starts them, before and after: the ground of the plan entry and
// renderer tests.
#pragma once

#include "tests/engine/geometry/geometry_test_util.h"

#include "engine/base/measureunit.h"
#include "engine/model/scene/scene2d.h"

#include <cstdlib>

class PlanStoreTest : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        orvex::MeasureUnitStartup();
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(uint16_t(kStorePlan));
    }
    void TearDown() override {
        s->Destroy();
        std::free(s);
        orvex::MeasureUnitStartup();
        GeometryTest::TearDown();
    }
    SCENE2D* s = nullptr;
};
