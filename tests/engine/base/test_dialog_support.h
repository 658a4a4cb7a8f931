// Shared set-up of the dialog, window and menu tests: a fresh window system with the engine's
// templates, the registry and settings in a folder of their own, the box logs cleared.
#pragma once

#include "engine/base/hooks.h"
#include "engine/base/resources/dialogs.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/settings.h"
#include "platform/user/dialog.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace dlgtest {

namespace fs = std::filesystem;

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("dlg");
        fs::create_directories(dir_ + "/settings");
        platform::SetSettingsFolder(dir_ + "/settings");
        platform::ui::Reset();
        ASSERT_GE(orvex::RegisterEngineDialogs(), 6);
        orvex::ClearMessageBoxLog();
    }
    void TearDown() override {
        platform::ui::Reset();
        EXPECT_EQ(platform::OpenLoans(), 0u) << "a message left a pointer lent";
        platform::RegistryCloseAll();
        platform::ResetSettings();
        orvex::ClearMessageBoxLog();
        fs::remove_all(dir_);
    }

    // Registers templates written in the engine's template text form.
    static void AddTemplates(const char* source) {
        std::vector<platform::DialogTemplate> templates;
        std::string error;
        ASSERT_TRUE(orvex::ParseDialogTemplates(source, &templates, &error)) << error;
        for (auto& t : templates)
            ASSERT_TRUE(platform::RegisterDialogTemplate(0, std::move(t)));
    }

    std::string dir_;
};

inline std::string Text(HWND window) {
    char buffer[512] = "";
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

inline std::string ItemText(HWND dialog, int id) {
    return Text(GetDlgItem(dialog, id));
}

inline RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Pumps the calling thread's queue (posted commands reach their dialogs).
inline void Pump() {
    MSG msg{};
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

} // namespace dlgtest
