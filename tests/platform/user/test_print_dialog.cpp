// The print set-up dialog over the drawing layer's virtual printers, as the engine's start-up
// installs them.
#include "user_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/settings.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/ui_driver.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class PrintDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("prndlg");
        fs::create_directories(dir_ + "/settings");
        platform::SetSettingsFolder(dir_ + "/settings");
        platform::ResetPrinters();
    }
    // The printers, the provider and the settings folder are process-wide, so they are put back
    // here. Otherwise a later test would inherit them along with a folder that no longer exists.
    void TearDown() override {
        platform::ResetPrinters();
        platform::ui::SetPrinterProvider({});
        platform::ResetSettings();
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(PrintDialog, PrintSetUpDialogUsesTheVirtualPrinter) {
    platform::InstallPrinterProvider();
    platform::ui::Reset();
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT asks for the default printer without showing a dialog, so no answer is
    // queued. It requires both handles to be null on entry, which the zeroed structure ensures.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(DeviceName(pd.hDevNames), "PDF");
    ASSERT_EQ(GlobalSize(pd.hDevMode), sizeof(DEVMODEA));
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
    GlobalUnlock(pd.hDevMode);
    ASSERT_NE(pd.hDC, 0u);
    // The long side of the page is 3408 device units: it is the height here and becomes the width
    // once the page is turned.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, VERTRES), 3408);
    DeleteDC(pd.hDC);

    // The user turns the page: the new DEVMODE and context are landscape.
    platform::ui::QueuePrintAnswer({true, "", DMORIENT_LANDSCAPE});
    // The blocks filled by the first call go back in as the dialog's starting point. The old
    // context was deleted above because the call stores a new one in hDC.
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgA(&pd));
    mode = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 3408);
    DeleteDC(pd.hDC);
    // Choosing a printer the system does not know fails without touching the blocks.
    HGLOBAL names = pd.hDevNames;
    platform::ui::QueuePrintAnswer({true, "Nowhere", 0});
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDevNames, names);
    // The caller owns both blocks, and the refused call left them valid, so they are freed here.
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    platform::ui::Reset();
}

} // namespace
