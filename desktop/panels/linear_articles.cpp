#include "desktop/shell/main_form.h"

namespace dovrelia {

void MainForm::GenerateLinearArticles(const QString& catalog, const QString& password) {
    // The linear articles (cornices, pelmets, plinths) are laid by their own code.
    (void)catalog;
    (void)password;
}

} // namespace dovrelia
