// A fixture for the tests that read the user's settings: a WIN.INI of its own in a fresh
// Windows folder, a pinned time zone, and the separator and date caches reset around it.
#pragma once

#include "engine/base/date.h"
#include "engine/base/number.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace numtest {

class IntlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("intl");
        platform::SetWindowsFolder(folder_.string());
        ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
        orvex::ForgetDecSep();
        orvex::ResetDateSettings();
    }
    void TearDown() override {
        platform::ClearFakeClock();
        platform::SetTimeZone(nullptr);
        platform::SetWindowsFolder("");
        orvex::ForgetDecSep();
        orvex::ResetDateSettings();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Writes [intl] key=value (null deletes it) and makes the caches read it again.
    static void SetIntl(const char* key, const char* value) {
        ASSERT_TRUE(WriteProfileStringA("intl", key, value));
        orvex::ForgetDecSep();
        orvex::ResetDateSettings();
    }

    std::filesystem::path folder_;
};

} // namespace numtest
