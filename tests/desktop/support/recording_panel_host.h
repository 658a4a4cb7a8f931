// A stand-in for the main window under the design panels: it records what a panel asks the
// window to do (controls shown or hidden, commands run) and answers its questions (pressed
// steps, twips, image files) from what the test set, so that a panel is tried without a window.
#pragma once

#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"

#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace dovreliatest {

class RecordingPanelHost : public dovrelia::PanelHost {
  public:
    explicit RecordingPanelHost(dovrelia::DesktopState& state)
        : state_(state), workSpace_(new dovrelia::PictureBox(&window_)) {}

    QWidget& Window() override { return window_; }
    dovrelia::DesktopState& State() override { return state_; }

    void ShowControl(const QString& designName, bool visible) override {
        shown[designName] = visible;
        calls << QStringLiteral("ShowControl(%1, %2)").arg(designName).arg(visible);
    }
    void ShowRoomPanel(bool visible) override {
        roomPanelShown = visible;
        calls << QStringLiteral("ShowRoomPanel(%1)").arg(visible);
    }
    bool StepPressed(int step) const override {
        askedSteps.insert(step);
        return pressedSteps.count(step) != 0;
    }
    QRect Twips(const QString& designName) const override {
        const auto it = twips.find(designName);
        return it == twips.end() ? QRect() : it->second;
    }
    dovrelia::PictureBox* WorkSpace() const override { return workSpace_; }

    QImage& SelectionImage() override { return selectionImage_; }
    QImage& SelectionOutline() override { return selectionOutline_; }
    QString ImageFile(const QString& file) override {
        return QDir(state_.sessionImageFolder).filePath(file);
    }
    QString LayerSetsFile() override { return QDir(state_.installFolder).filePath("DOV.LAY"); }

    // No panel tried on this stand-in reaches the other panels.
    dovrelia::CatalogBrowser& Browser() override { Unexpected("Browser"); }
    dovrelia::AttributePanels& Attributes() override { Unexpected("Attributes"); }

    void WorkSpaceRefresh() override { calls << QStringLiteral("WorkSpaceRefresh"); }
    void AttributsRefresh() override { calls << QStringLiteral("AttributsRefresh"); }
    void ShowPlanStep() override { calls << QStringLiteral("ShowPlanStep"); }
    void ShowElevationStep() override { calls << QStringLiteral("ShowElevationStep"); }
    void PressStep(int step) override { calls << QStringLiteral("PressStep(%1)").arg(step); }
    void GenerateLinearArticles(const QString& catalog, const QString& password) override {
        calls << QStringLiteral("GenerateLinearArticles(%1, %2)").arg(catalog, password);
    }
    void GenerateEstimate() override { calls << QStringLiteral("GenerateEstimate"); }
    void UpdateModelsList() override { calls << QStringLiteral("UpdateModelsList"); }
    void ShowModelPicture() override { calls << QStringLiteral("ShowModelPicture"); }
    void UpdateWorktopsList() override { calls << QStringLiteral("UpdateWorktopsList"); }
    void HideFacingWalls() override { calls << QStringLiteral("HideFacingWalls"); }
    void ShowAllWalls() override { calls << QStringLiteral("ShowAllWalls"); }

    // The window's commands and control operations in the order the panel asked for them.
    QStringList calls;
    // The last visibility each control was given, and the room panel's.
    std::map<QString, bool> shown;
    std::optional<bool> roomPanelShown;
    // The steps the stand-in says are pressed, and those the panel asked about.
    std::set<int> pressedSteps;
    mutable std::set<int> askedSteps;
    std::map<QString, QRect> twips;

  private:
    [[noreturn]] static void Unexpected(const char* call) {
        ADD_FAILURE() << "the panel asked the window for " << call;
        std::abort();
    }

    dovrelia::DesktopState& state_;
    QWidget window_;
    dovrelia::PictureBox* workSpace_;
    QImage selectionImage_;
    QImage selectionOutline_;
};

} // namespace dovreliatest
