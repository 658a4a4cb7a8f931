// The catalogue tabs and the estimate step of the main window, and the window's own entries
// into the design panels, whose code the panels hold.
#include "desktop/app/main_form.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/estimate.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/linear_articles.h"
#include "desktop/panels/object_finishes.h"
#include "desktop/panels/printing.h"
#include "desktop/panels/room_layout.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/desktop_state.h"

namespace dovrelia {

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
    dovrelia::UpdateObjectFinishes(*this, attributePanels_->ObjectFinishLines(), lModifiedFinish,
                                   lNewIndex);
}

void MainForm::ComboAttr2FinClick(int n) {
    dovrelia::ComboAttr2FinClick(*this, attributePanels_->ObjectFinishLines(), n);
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
