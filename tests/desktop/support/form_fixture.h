// What the tests of the program's forms share: the recording fake with a dictionary that gives
// every text back as it is, a program state on a session, and a private installation folder
// (DOV.INI, pictures, DOC/) and per-user folder, removed when the test ends.
#pragma once

#include "desktop/app/startup.h"
#include "desktop/shell/desktop_state.h"
#include "tests/desktop/support/fake_orvantis.h"
#include "tests/desktop/support/prompt_log.h"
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
        // Catalogues open, as the installation's do.
        fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"),
                         [](const std::vector<dovrelia::Value>&) { return dovrelia::Value(true); });
        // The configured worktop is in its catalogue, as an installation's is.
        fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineRankFromName"),
                         [](const std::vector<dovrelia::Value>&) { return dovrelia::Value(1); });
        state_.orvantis = &fake_;
        state_.lSessionId = 7;
        state_.installFolder = QString::fromStdString(folder_ + "/install");
        state_.userFolder = QString::fromStdString(folder_ + "/user");
        std::filesystem::create_directories(folder_ + "/install");
        std::filesystem::create_directories(folder_ + "/user");
        WriteInstallFile("DOV.INI", "");
        // The project dialogs open in a projects folder of the test's, never the user's
        // documents.
        dovrelia::OpenUserSettings(state_)->setValue(QStringLiteral("Settings/ProjectsFolder"),
                                                     ProjectsFolder());
        // The session's image folder, where the views are exported.
        state_.sessionImageFolder = QString::fromStdString(folder_ + "/user/Images/1234");
        std::filesystem::create_directories(folder_ + "/user/Images/1234");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A file of the installation folder, its bytes as given (Windows-1252 texts). A DOV.INI
    // gets the catalogue sections it lacks, each naming a catalogue with an empty stored
    // password, so that the windows open their catalogues as an installation's do.
    void WriteInstallFile(const std::string& name, const std::string& bytes) {
        std::string text = bytes;
        if (name == "DOV.INI")
            for (const char* section : {"Constraints", "Appliances", "Cabinets", "Worktops"})
                if (text.find(std::string("[") + section + "]") == std::string::npos)
                    text += std::string("\r\n[") + section + "]\r\nCatalogFileName=" + section +
                            "\r\nCatalogPassword=\r\n";
        testsupport::WriteHostFile(folder_ + "/install/" + name, text);
    }

    // The projects folder the fixture gives the user.
    QString ProjectsFolder() const { return QString::fromStdString(folder_ + "/projects"); }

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
    // No test waits on a message box: one that the test did not expect fails it.
    PromptLog unexpectedPrompts_;
    FakeOrvantis fake_;
    dovrelia::DesktopState state_;
};

} // namespace dovreliatest
