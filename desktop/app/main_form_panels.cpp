// The catalogue tabs and the estimate step of the main window, and the window's own entries
// into the design panels, whose code the panels hold.
#include "desktop/app/main_form.h"
#include "desktop/panels/article_placing.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/panels/estimate.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/linear_articles.h"
#include "desktop/panels/object_finishes.h"
#include "desktop/panels/plan_mouse.h"
#include "desktop/panels/printing.h"
#include "desktop/panels/room_layout.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/desktop_state.h"

namespace dovrelia {

namespace {

// The window's answer to each announcement the panel makes, among those several panels make.
template <typename Panel>
void FollowCommonAnnouncements(MainForm& window, Panel& panel) {
    if constexpr (requires { &Panel::workSpaceOutdated; })
        QObject::connect(&panel, &Panel::workSpaceOutdated, &window,
                         [&window] { window.WorkSpaceRefresh(); });
    if constexpr (requires { &Panel::attributesOutdated; })
        QObject::connect(&panel, &Panel::attributesOutdated, &window,
                         [&window] { window.AttributsRefresh(); });
    if constexpr (requires { &Panel::linearArticlesOutdated; })
        QObject::connect(&panel, &Panel::linearArticlesOutdated, &window,
                         [&window](const QString& catalog, const QString& password) {
                             window.GenerateLinearArticles(catalog, password);
                         });
}

} // namespace

void MainForm::FollowPanels() {
    FollowCommonAnnouncements(*this, *editCommands_);
    FollowCommonAnnouncements(*this, *placing_);
    FollowCommonAnnouncements(*this, *planMouse_);
    FollowCommonAnnouncements(*this, *roomLayout_);
    FollowCommonAnnouncements(*this, *attributePanels_);
    FollowCommonAnnouncements(*this, *furnitureFinishes_);
    FollowCommonAnnouncements(*this, *worktops_);
    FollowCommonAnnouncements(*this, *linearArticles_);
    connect(editCommands_.get(), &EditCommands::roomSizesOutdated, this,
            [this] { RoomSizesRefresh(); });
    connect(planMouse_.get(), &PlanMouse::wallElevationToggled, this,
            [this](ElevationCommand view) {
                switch (view) {
                case ElevationCommand::PressPlacingStep:
                    PressStep(2);
                    break;
                case ElevationCommand::ShowPlan:
                    ShowPlanStep();
                    break;
                case ElevationCommand::ShowElevation:
                    ShowElevationStep();
                    break;
                }
            });
    connect(attributePanels_.get(), &AttributePanels::furniturePanelFilled, this, [this](int step) {
        ShowModelPicture();
        if (step == 1) {
            UpdateModelsList();
            UpdateWorktopsList();
        }
    });
    connect(furnitureFinishes_.get(), &FurnitureFinishes::cabinetsTreeOutdated, this, [this] {
        catalogBrowser_->LoadTree(State().strCabinetsCatalog, State().strCabinetsPassword, false);
    });
    connect(printing_.get(), &Printing::estimateDue, this, [this] { GenerateEstimate(); });
}

void MainForm::CabinetsCatClick() {
    catalogBrowser_->CabinetsCatClick();
}

void MainForm::ElectroCatClick() {
    catalogBrowser_->ElectroCatClick();
}

void MainForm::GenerateEstimate() {
    estimatePage_->Generate();
}

QString MainForm::FormatValue(double dValue, const QString& strDecimalChar) {
    return dovrelia::FormatValue(dValue, strDecimalChar);
}

void MainForm::AttributsRefresh() {
    // The panels' code is made at the end of the window's construction.
    if (attributePanels_) attributePanels_->Refresh();
}

void MainForm::RoomSizesRefresh() {
    if (roomLayout_) roomLayout_->ShowSceneSizes();
}

void MainForm::GenerateLinearArticles(const QString& catalog, const QString& password) {
    if (linearArticles_) linearArticles_->Generate(catalog, password);
}

void MainForm::UpdateSceneLayout() {
    roomLayout_->UpdateSceneLayout();
}

void MainForm::PrintEstimate() {
    printing_->PrintEstimate();
}

void MainForm::PrintFile(int32_t lWidth, int32_t lHeight) {
    printing_->PrintFile(lWidth, lHeight);
}

bool MainForm::FillGenericFinishesList(QComboBox* combo, QLabel* label, QString& strFinishTypes,
                                       QString& strFinishes) {
    return dovrelia::FillGenericFinishesList(State(), combo, label, strFinishTypes, strFinishes);
}

void MainForm::UpdateGenericFinishes(int32_t lModifiedFinish, int32_t lNewIndex) {
    furnitureFinishes_->UpdateGenericFinishes(lModifiedFinish, lNewIndex);
}

void MainForm::UpdateModelsList() {
    furnitureFinishes_->UpdateModelsList();
}

void MainForm::ShowModelPicture() {
    furnitureFinishes_->ShowModelPicture();
}

bool MainForm::FillObjectFinishesList(QComboBox* combo, QLabel* label, int32_t lSelectedObject,
                                      QString& strFinishTypes, QString& strFinishes) {
    return dovrelia::FillObjectFinishesList(State(), combo, label, lSelectedObject, strFinishTypes,
                                            strFinishes);
}

void MainForm::UpdateObjectFinishes(int32_t lModifiedFinish, int32_t lNewIndex) {
    dovrelia::UpdateObjectFinishes(State(), *attributePanels_, attributePanels_->ObjectFinishLines(),
                                   lModifiedFinish, lNewIndex);
}

void MainForm::ComboAttr2FinClick(int n) {
    dovrelia::ComboAttr2FinClick(State(), *attributePanels_, attributePanels_->ObjectFinishLines(),
                                 n);
}

void MainForm::UpdateWorktopsFinishes(int32_t lNewIndex) {
    worktops_->UpdateFinishes(lNewIndex);
}

void MainForm::ApplyWorktopsFinish() {
    dovrelia::ApplyWorktopsFinish(State());
}

void MainForm::UpdateWorktopsList() {
    worktops_->UpdateList();
}

} // namespace dovrelia
