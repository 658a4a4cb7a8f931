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
#include "desktop/panels/plan_mouse.h"
#include "desktop/panels/printing.h"
#include "desktop/panels/room_layout.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/desktop_state.h"

namespace dovrelia {

// The window's answer to each announcement the panel makes, among those several panels make.
template <typename Panel> void MainForm::FollowCommonAnnouncements(Panel& panel) {
    // The test depends on Panel, so for a panel that lacks the signal the whole connect is
    // discarded at compile time; that is how one template serves panels with different sets of
    // signals.
    if constexpr (requires { &Panel::workSpaceOutdated; })
        connect(&panel, &Panel::workSpaceOutdated, this, [this] { WorkSpaceRefresh(); });
    if constexpr (requires { &Panel::attributesOutdated; })
        connect(&panel, &Panel::attributesOutdated, this, [this] { AttributsRefresh(); });
    if constexpr (requires { &Panel::linearArticlesOutdated; })
        connect(&panel, &Panel::linearArticlesOutdated, this,
                [this](const QString& catalog, const QString& password) {
                    // The catalogue and password come from the announcing panel, not from the
                    // state, so linear articles can be made from whichever catalogue that panel
                    // names.
                    GenerateLinearArticles(catalog, password);
                });
}

// Every panel dereferenced here must already exist. Call it once: a second call would connect
// everything again, and each announcement would then run its answer twice.
void MainForm::FollowPanels() {
    FollowCommonAnnouncements(*editCommands_);
    FollowCommonAnnouncements(*placing_);
    FollowCommonAnnouncements(*planMouse_);
    FollowCommonAnnouncements(*roomLayout_);
    FollowCommonAnnouncements(*attributePanels_);
    FollowCommonAnnouncements(*furnitureFinishes_);
    FollowCommonAnnouncements(*worktops_);
    FollowCommonAnnouncements(*linearArticles_);
    connect(editCommands_.get(), &EditCommands::roomSizesOutdated, this,
            [this] { RoomSizesRefresh(); });
    connect(planMouse_.get(), &PlanMouse::wallElevationToggled, this,
            [this](ElevationCommand view) {
                // Each case goes through the window's own step methods, so the panel asks for a
                // view without switching it itself.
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
    // The model picture follows every filling, whatever the step; the models and worktops lists
    // are refilled only for step 1.
    connect(attributePanels_.get(), &AttributePanels::furniturePanelFilled, this, [this](int step) {
        furnitureFinishes_->ShowModelPicture();
        if (step == 1) {
            furnitureFinishes_->UpdateModelsList();
            worktops_->UpdateWorktopsList();
        }
    });
    // The catalogue and password are read when the signal fires, not when it is connected, so the
    // tree follows names that FileOpen or StartNewProject has since put in the state.
    connect(furnitureFinishes_.get(), &FurnitureFinishes::cabinetsTreeOutdated, this, [this] {
        catalogBrowser_->LoadTree(State().strCabinetsCatalog, State().strCabinetsPassword, false);
    });
    connect(printing_.get(), &Printing::estimateDue, this, [this] { GenerateEstimate(); });
}

// Unlike the refreshes below, this needs its panel to exist already; FileOpen also calls it, when
// the default catalogue is the cabinets' one.
void MainForm::CabinetsCatClick() {
    catalogBrowser_->CabinetsCatClick();
}

void MainForm::ElectroCatClick() {
    catalogBrowser_->ElectroCatClick();
}

void MainForm::GenerateEstimate() {
    estimatePage_->Generate();
}

void MainForm::AttributsRefresh() {
    // The panels' code is made at the end of the window's construction.
    if (attributePanels_) attributePanels_->Refresh();
}

// A call made before the panel exists does nothing.
void MainForm::RoomSizesRefresh() {
    if (roomLayout_) roomLayout_->ShowSceneSizes();
}

// A request that comes before the panel exists is dropped, not kept for later.
void MainForm::GenerateLinearArticles(const QString& catalog, const QString& password) {
    if (linearArticles_) linearArticles_->Generate(catalog, password);
}

} // namespace dovrelia
