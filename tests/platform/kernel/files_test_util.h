// A fresh host folder per test case (test cases run in parallel processes), removed at the
// end, with helpers to lay out files in it.
#pragma once

#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace files_test {

inline std::string MakeTestFolder() {
    return testsupport::MakeTestFolder("kfiles");
}

using testsupport::ReadHostFile;
using testsupport::WriteHostFile;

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
