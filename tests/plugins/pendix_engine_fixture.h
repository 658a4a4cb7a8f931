// A session of the real engine on the demo installation with a sloping ceiling placed from the
// constraints catalogue and selected; the automation library and the wizard plug-in (which the
// engine registers as it loads it) unregistered afterwards. Placing the article runs its wizard:
// with a Qt application, the dialog that opens then is recorded and cancelled.
#pragma once

#include "desktop/client/automation_client.h"
#include "platform/com/classes.h"
#include "platform/kernel/profile.h"
#include "tests/desktop/support/modal_window.h"
#include "tests/plugins/wizard_registration.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace pendixtest {

constexpr int32_t kInfoDepth = 13;
constexpr int32_t kInfoHeight = 14;
constexpr int32_t kInfoAltitude = 23;
constexpr int32_t kInfoWidthVariable = 15;
constexpr int32_t kInfoDepthVariable = 16;
constexpr int32_t kInfoHeightVariable = 17;

using dovreliatest::OnModal;

class EngineWizard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_ORVANTIS), S_OK);
        const char* engine = std::getenv("ORVEX_ENGINE_DIR");
        ASSERT_NE(engine, nullptr);
        ini_ = std::string(engine) + "/SPACE.INI";
        QString error;
        ASSERT_TRUE(client_.CreateObjects(&error)) << error.toStdString();
        id_ = client_.Appli().StartSession(QStringLiteral("SPACE.INI"));
        ASSERT_NE(id_, 0);
        ASSERT_TRUE(
            client_.Catalog().FileLoad(id_, QStringLiteral("PIECE.CAT"), QStringLiteral("PIECE7")));
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            OnModal([this](QWidget* modal) {
                placingShowed_ = modal->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            });
        object_ = client_.Scene().EditPlaceObjectPixel(id_, QStringLiteral("PIECE.CAT"),
                                                       QStringLiteral("SP100"), 0, -1, -1, -1, 800,
                                                       600, 300, 200, 0, -1, 0.0, 0, 0, 0);
        ASSERT_GE(object_, 0);
        client_.Scene().ObjectSelect(id_, object_, 0);
        ASSERT_EQ(client_.Scene().SelectionGetObjectsNb(id_), 1);
    }
    void TearDown() override {
        if (id_) client_.Appli().EndSession(id_);
        client_.ReleaseObjects();
        pendixtest::ForgetWizardRegistration();
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        CoFreeUnusedLibraries();
    }
    QString Info(int32_t type) { return client_.Scene().ObjectGetInfo(id_, object_, type); }

    std::string ini_;
    dovrelia::AutomationClient client_;
    int32_t id_ = 0;
    int32_t object_ = -1;
    QString placingShowed_; // the caption of the dialog placing showed
};

// The engine INI's [Wizards] Allowed without the plug-in for one test, put back after it.
class WithoutAllowedWizard {
  public:
    explicit WithoutAllowedWizard(const std::string& ini) : ini_(ini) {
        had_ = GetPrivateProfileStringA("Wizards", "Allowed", "", before_, sizeof before_,
                                        ini_.c_str()) > 0;
        WritePrivateProfileStringA("Wizards", "Allowed", nullptr, ini_.c_str());
    }
    ~WithoutAllowedWizard() {
        WritePrivateProfileStringA("Wizards", "Allowed", had_ ? before_ : nullptr, ini_.c_str());
    }

  private:
    std::string ini_;
    bool had_ = false;
    char before_[256] = {};
};

} // namespace pendixtest
