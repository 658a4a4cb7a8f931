// The catalogue tabs and the estimate step of the main window.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/estimate.h"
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

} // namespace dovrelia
