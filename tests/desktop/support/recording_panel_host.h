// A stand-in for the main window under the design panels: it records what a panel asks the
// window to do (the window's pointer, the walls of the 3D views) and, once it hears a panel, what
// the window does at the panel's announcements (the same commands the main window runs), and
// answers its questions (pressed steps, twips, image files, the focus) from what the test set,
// so that a panel is tried without a window. It holds a work space of the size the window gives it
// (653 x 407 pixels) for the panels that draw on one, in a stand-in widget for the window.
#pragma once

#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace dovreliatest {

// The panel's announcement followed by the test alone, in place of whatever followed it (the
// window's answer, or the stand-in's record).
template <typename Panel, typename Signal, typename Follow>
void FollowInstead(Panel& panel, Signal announcement, Follow follow) {
    QObject::disconnect(&panel, announcement, nullptr, nullptr);
    QObject::connect(&panel, announcement, &panel, std::move(follow));
}

class RecordingPanelHost : public dovrelia::PanelHost {
  public:
    explicit RecordingPanelHost(dovrelia::DesktopState& state)
        : state_(state), workSpace_(new dovrelia::PictureBox(&window_)) {
        workSpace_->setGeometry(3, 47, 653, 407);
    }

    dovrelia::DesktopState& State() override { return state_; }

    bool StepPressed(int step) const override {
        askedSteps.insert(step);
        return pressedSteps.count(step) != 0;
    }
    QRect WorkSpaceTwips() const override { return workSpaceTwips; }
    QRect PreviewTwips() const override { return previewTwips; }
    QRect ObjectPictureTwips() const override { return objectPictureTwips; }
    void SetWindowCursor(const QCursor& cursor) override { window_.setCursor(cursor); }
    void UnsetWindowCursor() override { window_.unsetCursor(); }
    const QWidget* FocusedControl() const override { return focusedControl; }
    bool HoldsWidget(const QWidget& widget) const override { return widget.window() == &window_; }

    QImage& SelectionImage() override { return selectionImage_; }
    QImage& SelectionOutline() override { return selectionOutline_; }
    QString ImageFile(const QString& file) override {
        return QDir(state_.sessionImageFolder).filePath(file);
    }
    QString LayerSetsFile() override { return QDir(state_.installFolder).filePath("DOV.LAY"); }

    void HideFacingWalls() override { calls << QStringLiteral("HideFacingWalls"); }
    void ShowAllWalls() override { calls << QStringLiteral("ShowAllWalls"); }

    // Follows the panel's announcements as the main window does, recording the window's
    // command each one runs there.
    template <typename Panel>
    void Hear(Panel& panel) {
        auto record = [this](QString call) {
            return [this, call] {
                calls << call;
                if (call == QLatin1String("WorkSpaceRefresh") && onWorkSpaceRefresh)
                    onWorkSpaceRefresh();
            };
        };
        if constexpr (requires { &Panel::workSpaceOutdated; })
            QObject::connect(&panel, &Panel::workSpaceOutdated, &window_,
                             record(QStringLiteral("WorkSpaceRefresh")));
        if constexpr (requires { &Panel::attributesOutdated; })
            QObject::connect(&panel, &Panel::attributesOutdated, &window_,
                             record(QStringLiteral("AttributsRefresh")));
        if constexpr (requires { &Panel::roomSizesOutdated; })
            QObject::connect(&panel, &Panel::roomSizesOutdated, &window_,
                             record(QStringLiteral("RoomSizesRefresh")));
        if constexpr (requires { &Panel::estimateDue; })
            QObject::connect(&panel, &Panel::estimateDue, &window_,
                             record(QStringLiteral("GenerateEstimate")));
        if constexpr (requires { &Panel::linearArticlesOutdated; })
            QObject::connect(&panel, &Panel::linearArticlesOutdated, &window_,
                             [this](const QString& catalog, const QString& password) {
                                 calls << QStringLiteral("GenerateLinearArticles(%1, %2)")
                                              .arg(catalog, password);
                             });
        if constexpr (requires { &Panel::furniturePanelFilled; })
            QObject::connect(&panel, &Panel::furniturePanelFilled, &window_, [this](int step) {
                calls << QStringLiteral("ShowModelPicture");
                if (step == 1)
                    calls << QStringLiteral("UpdateModelsList") << QStringLiteral("UpdateWorktopsList");
            });
    }

    // The window's commands and control operations in the order the panel asked for them.
    QStringList calls;
    // The steps the stand-in says are pressed, and those the panel asked about.
    std::set<int> pressedSteps;
    mutable std::set<int> askedSteps;
    // Where the window places the controls when laid out at 13650 x 9510 twips (the object
    // picture's top aside, which follows the panel's place).
    QRect workSpaceTwips{45, 705, 9790, 6100};
    QRect previewTwips{9890, 4405, 3450, 2400};
    QRect objectPictureTwips{120, 360, 1550, 1420};
    // Run at each refresh of the work space, when the test looks at what came before it.
    std::function<void()> onWorkSpaceRefresh;
    // The control the stand-in says has the focus.
    const QWidget* focusedControl = nullptr;

    // The work space handed to the panels that draw on it, and the window's own pointer.
    dovrelia::PictureBox* WorkSpace() const { return workSpace_; }
    const QWidget& Window() const { return window_; }
    QWidget* ClientArea() { return &window_; }

  private:
    dovrelia::DesktopState& state_;
    QWidget window_;
    dovrelia::PictureBox* workSpace_;
    QImage selectionImage_;
    QImage selectionOutline_;
};

} // namespace dovreliatest
