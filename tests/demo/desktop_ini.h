// A key of the demo installation's DOV.INI as the program reads it ("<missing>" when absent).
#pragma once

#include "platform/kernel/profile.h"
#include "tests/support/demo_data.h"
#include "tools/demo/demo.h"

#include <string>

namespace demotest {

inline std::string DesktopIni(const char* section, const char* key) {
    char value[512] = {};
    GetPrivateProfileStringA(
        section, key, "<missing>", value, sizeof value,
        (testsupport::DemoDataFolder() + "/" + demo::kDesktopIniFile).c_str());
    return value;
}

} // namespace demotest
