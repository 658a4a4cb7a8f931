// A scene made new on a private copy of the demo data, its demo articles given prices and
// coefficients apart from 1, and the scenes read back from the files saved (the save tests).
#pragma once

#include "tests/engine/model/scene/demo_spool.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/base/list.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <string>

class SceneSave : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        ini_ = copy_.EngineIni();
        s = Record();
        ASSERT_EQ(s->New(ini_.c_str(), nullptr), 1);
    }
    void TearDown() override {
        records_.Clear();
        platform::HeapClearFailures();
        orvex::ResetSceneLookupCaches();
        DemoSpool::TearDown();
    }

    SCENE* Record() { return records_.Make(); }
    // An article of the demo catalogue with its coefficients and prices set apart from 1.
    int AddArticle(const char* reference, uint32_t state = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, s->unitRank), 1) << reference;
        o.state |= state;
        o.pointValue = 2.5;
        o.bottomCoef = 1.2;
        o.defaultCoef = 1.8;
        o.purchaseCoef = 0.6;
        o.price = 100.0;
        o.purchasePrice[0] = 41.0;
        o.purchasePrice[1] = 42.0;
        o.costPrice[0] = 43.0;
        o.costPrice[1] = 44.0;
        o.refPrice = 300.0;
        o.grossPrice = 450.0;
        return AppendTestRecord(s, o, 100);
    }
    std::string ListBytes(const SCENE* scene, int n) const {
        const LIST* l = scene->UseMember(n);
        const char* p = static_cast<const char*>(l->UseItems());
        return p ? std::string(p, size_t(l->count) * size_t(l->itemSize)) : std::string();
    }
    std::string File(const std::string& name) const { return copy_.Path(name); }
    SCENE* Loaded(const std::string& path) {
        SCENE* r = Record();
        EXPECT_EQ(r->Load(path.c_str()), 0) << path;
        return r;
    }

    std::string ini_;
    SCENE* s = nullptr;
    TestSceneRecords records_;
};
