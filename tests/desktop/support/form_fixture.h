// What the tests of the program's forms share: the recording fake with a dictionary that gives
// every text back as it is, a program state on a session, and a private installation folder
// (DOV.INI, pictures, DOC/) and per-user folder, removed when the test ends.
#pragma once

#include "desktop/shell/desktop_state.h"
#include "tests/desktop/support/fake_orvantis.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace dovreliatest {

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("form");
        ASSERT_TRUE(fake_.CreateObjects(nullptr));
        // As the dictionary does: a text without translation comes back as it is.
        fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                         [](const std::vector<dovrelia::Value>& args) { return args[1]; });
        state_.orvantis = &fake_;
        state_.lSessionId = 7;
        state_.installFolder = QString::fromStdString(folder_ + "/install");
        state_.userFolder = QString::fromStdString(folder_ + "/user");
        std::filesystem::create_directories(folder_ + "/install");
        std::filesystem::create_directories(folder_ + "/user");
        // The session's image folder, where the views are exported.
        state_.sessionImageFolder = QString::fromStdString(folder_ + "/user/Images/1234");
        std::filesystem::create_directories(folder_ + "/user/Images/1234");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A file of the installation folder, its bytes as given (Windows-1252 texts).
    void WriteInstallFile(const std::string& name, const std::string& bytes) {
        testsupport::WriteHostFile(folder_ + "/install/" + name, bytes);
    }

    // Each line is in the fake's log, after the one before it.
    void ExpectInOrder(const QStringList& lines) const {
        int previous = -1;
        for (const QString& line : lines) {
            const int at = fake_.IndexOf(line);
            EXPECT_GT(at, previous) << line.toStdString() << "\nin:\n"
                                    << fake_.Log().join('\n').toStdString();
            if (at >= 0) previous = at;
        }
    }

    std::string folder_;
    FakeOrvantis fake_;
    dovrelia::DesktopState state_;
};

} // namespace dovreliatest
