// What the tests of the demo installation's catalogues share: the scene tests' private copy of
// the installation, catalogues opened in the default session, which is emptied afterwards; and
// DOV.INI's values.
#pragma once

#include "tests/engine/model/scene/demo_spool.h"
#include "tests/support/demo_data.h"
#include "tools/demo/demo.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/session.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace demotest {

class DemoCatalogueSession : public DemoSpool {
  protected:
    void TearDown() override {
        CF0001(0, "", "");
        DemoSpool::TearDown();
    }

    // A value of the copy's DOV.INI, "<missing>" without the key.
    std::string Ini(const char* section, const char* key) const {
        char value[256] = {};
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value,
                                 copy_.Path(demo::kDesktopIniFile).c_str());
        return value;
    }
};

} // namespace demotest
