// A per-test settings folder (test cases run in parallel processes) for the automation,
// loader, process and mail tests, and the paths of the libraries built for them.
#pragma once

#include "platform/kernel/modules.h"
#include "platform/kernel/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace com_test {

inline std::string MakeFolder(const char* prefix) {
    const char* base = std::getenv("ORVEX_TEST_TMP");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(prefix) + "-" + (info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y") + "-" + std::to_string(getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path p = root / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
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
