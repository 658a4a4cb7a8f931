// Until the worktops' own code lands the lists stay empty and no finish is applied.
#include "desktop/panels/worktops.h"

#include "desktop/shell/main_form.h"

#include <QComboBox>
#include <QListWidget>

namespace dovrelia {

void LoadWorktopSections(DesktopState& state, QComboBox* sections, const QString& catalog,
                         const QString& password) {
    (void)state;
    (void)catalog;
    (void)password;
    if (sections) sections->clear();
}

void LoadWorktopsList(DesktopState& state, QListWidget* list, std::vector<QPixmap>& images,
                      QComboBox* finishes, const QString& catalog, const QString& password,
                      int section) {
    (void)state;
    (void)finishes;
    (void)catalog;
    (void)password;
    (void)section;
    if (list) list->clear();
    images.clear();
}

void MainForm::UpdateWorktopsFinishes(int32_t lNewIndex) {
    (void)lNewIndex;
}

void MainForm::ApplyWorktopsFinish() {}

void MainForm::UpdateWorktopsList() {}

} // namespace dovrelia
