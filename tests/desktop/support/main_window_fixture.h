// The main window's tests on the recording fake: the window loaded on a DOV.INI of the test
// and laid out at its design size, so that its work space is (3, 47, 653, 407) pixels.
#pragma once

#include "desktop/app/main_form.h"
#include "tests/desktop/support/form_fixture.h"

#include <memory>
#include <string>

namespace dovreliatest {

// The catalogues the window tests name: the installation's sections for the room step's
// tree, the cabinets and the worktops.
inline const char* const kWindowIni =
    "[Constraints]\r\nCatalogFileName=PIECE.CAT\r\nCatalogPassword=\r\n"
    "[Cabinets]\r\nCatalogFileName=DEMO.CAT\r\nCatalogPassword=\r\n"
    "[Worktops]\r\nCatalogFileName=PLANS.CAT\r\nReference=PT-38\r\n";

class MainWindowFixture : public FormFixture {
  protected:
    void TearDown() override {
        window_.reset();
        FormFixture::TearDown();
    }
    // A new project on an unchanged scene (nothing to ask), in the room step.
    dovrelia::MainForm& OpenWindow(const std::string& ini) {
        WriteInstallFile("DOV.INI", ini);
        state_.bModified = dovrelia::kFalse;
        window_ = std::make_unique<dovrelia::MainForm>(state_);
        window_->Load();
        window_->LayOut(13650, 9510);
        return *window_;
    }

    std::unique_ptr<dovrelia::MainForm> window_;
};

} // namespace dovreliatest
