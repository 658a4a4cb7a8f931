// A fixture for scene tests that need real catalogues: a private copy of the demo
// installation with the engine INI and the catalogue spool pointed at it, given back after
// each test. Catalogues are loaded whole, so that a test can change a block in memory.
#pragma once

#include "tests/support/demo_data.h"

#include "engine/base/inifile.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"

#include <gtest/gtest.h>

#include <string>

class DemoSpool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok()) << "the build's demo installation is missing: "
                                << testsupport::DemoDataFolder();
        formerIni_ = INIFILE_Get() ? INIFILE_Get() : "";
        INIFILE_Set(copy_.EngineIni().c_str());
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        ASSERT_EQ(D2012(copy_.EngineIni().c_str()), 1);
    }
    void TearDown() override {
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        LSCATINFO_Use()->Clear();
        INIFILE_Set(formerIni_.c_str());
    }

    // A catalogue of the copy loaded whole into the spool; null when it cannot be.
    CATALOG* LoadWhole(const char* name) {
        if (CATALOGSPOOL::AddCatalog(name, 1) != 1) return nullptr;
        int file = 0;
        CATALOG* c = LCIUC1(name, &file);
        return file == 0 ? c : nullptr;
    }

    testsupport::DemoCopy copy_;
    std::string formerIni_;
};

// The demo catalogue of the copy loaded whole, for tests that build on its blocks or add to it.
class DemoCatalogue : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        c_ = LoadWhole("DEMO");
        ASSERT_NE(c_, nullptr);
    }

    CATALOG* c_ = nullptr;
};
