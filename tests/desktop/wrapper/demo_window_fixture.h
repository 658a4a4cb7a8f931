// What the desktop's tests on the demo installation share: the automation library registered,
// the program started on the private copy of the installation (ORVEX_ENGINE_DIR) with a
// private per-user folder, the main window opened as the program opens it (loaded hidden,
// shown by the welcome screen's start), and everything ended and removed afterwards.
#pragma once

#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/app/startup.h"
#include "desktop/client/automation_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/splash_form.h"
#include "platform/com/classes.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/window_mouse.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace dovreliatest {

class DemoWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_ORVANTIS), S_OK);
        const char* engine = std::getenv("ORVEX_ENGINE_DIR");
        ASSERT_NE(engine, nullptr);
        user_ = testsupport::MakeTestFolder("demo-window");
        state_.installFolder = QString::fromLocal8Bit(engine);
        state_.userFolder = QString::fromStdString(user_);
        state_.orvantis = &client_;
        // The demo's DOV.INI gives a price validity date, whose notice the window shows at
        // every activation.
        prompts_.Allow(QStringLiteral("Attention : les prix indiqués"), dovrelia::Answer::Ok);
        QString error;
        ASSERT_TRUE(dovrelia::StartUp(state_, &error)) << error.toStdString();
        // The project dialogs open in a projects folder of the test's, never the user's
        // documents.
        dovrelia::OpenUserSettings(state_)->setValue(
            QStringLiteral("Settings/ProjectsFolder"), QString::fromStdString(user_ + "/projects"));
    }
    void TearDown() override {
        window_.reset();
        dovrelia::ReleaseSessionFolderLock(state_);
        if (!state_.sessionEnded && client_.HasObjects())
            client_.Appli().EndSession(state_.lSessionId);
        client_.ReleaseObjects();
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        CoFreeUnusedLibraries();
        std::filesystem::remove_all(user_);
    }
    // The window as the program opens it.
    void Open() {
        dovrelia::SplashForm splash(state_);
        QString error;
        ASSERT_TRUE(splash.Load(&error)) << error.toStdString();
        window_ = std::make_unique<dovrelia::MainForm>(state_);
        window_->Load();
        splash.SetMainWindow(window_.get());
        splash.show();
        ASSERT_TRUE(splash.PressStartControl());
        QApplication::processEvents();
        ASSERT_TRUE(window_->isVisible());
    }
    // The window opened and made the active one, as the tests that type into its boxes or
    // press its menus' shortcuts need it.
    void OpenActive() {
        Open();
        if (HasFatalFailure()) return;
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // A control of the window by its design name, of that class; null when it is not one.
    template <typename T> T* Control(const char* name) {
        return qobject_cast<T*>(window_->Widget(QString::fromLatin1(name)));
    }
    // An information of a scene object, as the window reads it.
    QString Info(int32_t id, int32_t info) {
        return client_.Scene().ObjectGetInfo(state_.lSessionId, id, info);
    }

    // A mouse event sent to a widget, at a position of its own (pixels).
    void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
              QPointF at) {
        windowmouse::Send(widget, type, button, held, at);
    }
    // The preview position (pixels) over that work-space pixel.
    QPointF Over(double x, double y) { return windowmouse::PreviewOver(*window_, x, y); }

    // The block of that caption in the placing step's catalogue tree; null when none.
    QTreeWidgetItem* TreeBlock(const QString& caption) {
        return windowmouse::TreeBlock(*window_, caption);
    }
    // The article chosen dragged from the preview and released over that work-space pixel.
    void DropFromPreview(QPoint pixel) {
        QWidget* preview = window_->Widget(QStringLiteral("Preview"));
        Send(preview, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(20, 20));
        Send(preview, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Over(pixel.x(), pixel.y()));
        Send(preview, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
             Over(pixel.x(), pixel.y()));
    }

    // Places the block of that name from the placing step's tree at that pixel of the plan
    // and answers the placed object, which is then the selection; -1 when none was placed.
    int32_t PlaceBlock(const QString& name, QPoint at = QPoint(200, 150)) {
        QTreeWidgetItem* block = TreeBlock(name);
        if (block == nullptr) return -1;
        window_->Browser().NodeClick(block);
        DropFromPreview(at);
        auto& scene = client_.Scene();
        if (scene.SelectionGetObjectsNb(state_.lSessionId) != 1) return -1;
        return scene.SelectionGetObjectId(state_.lSessionId, 1);
    }

    std::string user_;
    PromptLog prompts_; // a message box the test did not expect fails it
    dovrelia::AutomationClient client_;
    dovrelia::DesktopState state_;
    std::unique_ptr<dovrelia::MainForm> window_;
};

} // namespace dovreliatest
