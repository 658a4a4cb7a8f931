// A fixture for the INI tests: a fresh folder that is also the Windows folder and the
// settings folder (registry store), the engine paths of files in it, and whole-file access.
#pragma once

#include "engine/base/hooks.h"
#include "engine/base/inifile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/settings.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace initest {

class IniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("ini");
        platform::SetSettingsFolder(folder_.string());
        platform::SetWindowsFolder(folder_.string());
        orvex::ResetIniFile();
    }
    void TearDown() override {
        orvex::ResetIniFile();
        orvex::SetTranslatedProfileHook(nullptr);
        platform::RegistryCloseAll();
        platform::SetWindowsFolder("");
        platform::SetSettingsFolder("");
        std::error_code ec;
        std::filesystem::permissions(folder_ / "ro.ini", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(folder_, ec);
    }

    std::string Host(const std::string& name) const { return (folder_ / name).string(); }
    // The engine's name of a file of the folder ("C:\...").
    std::string Path(const std::string& name) const { return platform::EnginePath(Host(name)); }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream out(Host(name), std::ios::binary);
        out << text;
    }
    std::string Read(const std::string& name) const {
        return testsupport::ReadHostFile(Host(name));
    }
    std::string Value(const std::string& file, const char* section, const char* key,
                      const char* def = "<none>") const {
        char out[8192];
        GetPrivateProfileStringA(section, key, def, out, sizeof out, Path(file).c_str());
        return out;
    }
    // Names of the files now in the folder, sorted.
    std::string Listing() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        std::string names;
        for (const auto& f : files)
            names += f + ";";
        return names;
    }

    std::filesystem::path folder_;
};

} // namespace initest
