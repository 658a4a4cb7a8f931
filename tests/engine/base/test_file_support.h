// Helpers of the file, path and folder tests: a fresh folder per test case mapped to drive
// T:, message boxes recorded, and the platform's settings pointed inside the folder.
#pragma once

#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"
#include "tests/engine/base/test_box_support.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace filetest {

using boxtest::Box;
using boxtest::BoxAnswer;
using boxtest::Boxes;
using boxtest::RecordBox;

class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        boxtest::StartRecordingBoxes();
        dir_ = testsupport::MakeTestFolder("file");
        cwd_ = std::filesystem::current_path();
        platform::ResetDriveRoots();
        platform::SetDriveRoot('T', dir_);
        platform::SetSettingsFolder(dir_ + "/settings");
        platform::SetTempFolder(dir_ + "/temp");
    }
    void TearDown() override {
        platform::ClearFakeClock();
        platform::CloseAllKernelObjects();
        platform::ResetDriveRoots();
        platform::ResetSettings();
        // Tests that move into the test folder leave the process where it was.
        std::error_code ignored;
        std::filesystem::current_path(cwd_, ignored);
        orvex::SetMessageBoxHook(nullptr);
        orvex::SetEngineModuleFolder(nullptr);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    // Host path of a name relative to the test folder ('/' or '\' between folders).
    std::string Host(std::string relative) const {
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return relative.empty() ? dir_ : dir_ + "/" + relative;
    }
    // Engine path of the same name, on drive T:.
    static std::string Eng(const std::string& relative) { return "T:\\" + relative; }
    void Put(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    std::string Bytes(const std::string& relative) const {
        return testsupport::ReadHostFile(Host(relative));
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(Host(relative));
    }
    void MakeFolder(const std::string& relative) const {
        std::filesystem::create_directories(Host(relative));
    }

    std::string dir_;
    std::filesystem::path cwd_;
};

} // namespace filetest
