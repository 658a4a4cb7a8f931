// A per-test settings folder (test cases run in parallel processes) for the automation,
// loader, process and mail tests, and the paths of the libraries built for them.
#pragma once

#include "platform/kernel/modules.h"
#include "platform/kernel/settings.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace com_test {

inline std::string MakeFolder(const char* prefix) {
    return testsupport::MakeTestFolder(prefix);
}

inline std::string ReadFile(const std::string& path) {
    return testsupport::ReadHostFile(path);
}

inline void WriteFile(const std::string& path, const std::string& content) {
    testsupport::WriteHostFile(path, content);
}

inline std::string FolderOf(const std::string& file) {
    return std::filesystem::path(file).parent_path().string();
}

// Settings, Windows folder and library folders of the test's own.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeFolder("com");
        platform::SetSettingsFolder(dir + "/settings");
        platform::SetWindowsFolder(dir + "/windows");
        platform::SetLibraryFolders({dir + "/nolibs"});
    }
    void TearDown() override {
        platform::SetLibraryFolders({});
        platform::ResetSettings();
    }
    std::string dir;
};

} // namespace com_test
