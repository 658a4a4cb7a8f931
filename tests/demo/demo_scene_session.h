// A fixture for the flat calls on a scene of the test's own in the default session, over a
// private copy of the demo installation (engine INI and catalogue spool pointed at it), the
// decimal separator a point; everything given back after each test.
#pragma once

#include "tests/support/demo_data.h"

#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace demotest {

class DemoSceneSession : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok());
        formerIni_ = INIFILE_Get() ? INIFILE_Get() : "";
        INIFILE_Set(copy_.EngineIni().c_str());
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        ASSERT_EQ(D2012(copy_.EngineIni().c_str()), 1);
        formerSeparator_ = SYSTEM_UseDecSep()[0];
        SYSTEM_SetDecSep('.');
        // The flat calls work in the default session, on a scene of the test's own.
        session_ = SDK_DefaultSession();
        formerScene_ = session_->scene;
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(scene_->New(INIFILE_Get(), nullptr), 1);
        session_->scene = scene_;
    }
    void TearDown() override {
        if (session_) {
            if (session_->scene) session_->scene->Destroy();
            if (session_->scene != scene_) std::free(session_->scene);
            session_->scene = formerScene_;
        }
        std::free(scene_);
        SYSTEM_SetDecSep(formerSeparator_);
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        LSCATINFO_Use()->Clear();
        INIFILE_Set(formerIni_.c_str());
    }

    SCENE* Scene() const { return session_->scene; }

    testsupport::DemoCopy copy_;
    IDATA* session_ = nullptr;
    SCENE* scene_ = nullptr;
    SCENE* formerScene_ = nullptr;
    std::string formerIni_;
    char formerSeparator_ = '.';
};

} // namespace demotest
