// What the tests of the demo installation's catalogues share: a private copy of the build's
// installation whose engine INI file the engine uses, catalogues opened in the default session,
// which is emptied afterwards, the engine INI file given back; and DOV.INI's values.
#pragma once

#include "tests/support/demo_data.h"
#include "tools/demo/demo.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace demotest {

class DemoCatalogueSession : public ::testing::Test {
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
        CF0001(0, "", "");
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        LSCATINFO_Use()->Clear();
        INIFILE_Set(formerIni_.c_str());
    }

    // A value of the copy's DOV.INI, "<missing>" without the key.
    std::string Ini(const char* section, const char* key) const {
        char value[256] = {};
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value,
                                 copy_.Path(demo::kDesktopIniFile).c_str());
        return value;
    }

    testsupport::DemoCopy copy_;
    std::string formerIni_;
};

} // namespace demotest
