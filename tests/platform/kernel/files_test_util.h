// A fresh host folder per test case (test cases run in parallel processes), removed at the
// end, with helpers to lay out files in it.
#pragma once

#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace files_test {

inline std::string MakeTestFolder() {
    const char* base = std::getenv("ORVEX_TEST_TMP");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kfiles-") + (info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y") + "-" + std::to_string(getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path p = root / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

inline void WriteHostFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture of the file, path and folder tests: drive C: mapped to a fresh test folder;
// afterwards every kernel object closed, the drive roots reset and the process back in the
// directory it started in.
class DriveCFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        startCwd_ = buf;
        dir_ = MakeTestFolder();
        platform::ResetDriveRoots();
        platform::SetDriveRoot('C', dir_);
    }
    void TearDown() override {
        platform::CloseAllKernelObjects();
        platform::ResetDriveRoots();
        if (chdir(startCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << startCwd_;
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    std::string startCwd_;
};

} // namespace files_test
