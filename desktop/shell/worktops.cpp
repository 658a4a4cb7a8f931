/*
 * Empties the worktop sections list handed in by the caller.
 */
#include "desktop/shell/worktops.h"

#include <QComboBox>

namespace dovrelia {

void LoadWorktopSections(DesktopState& state, QComboBox* sections, const QString& catalog,
                         const QString& password) {
    (void)state;
    (void)catalog;
    (void)password;
    // A null list is skipped; clearing a filled one can emit the combo box's index-change signal.
    if (sections) sections->clear();
}

} // namespace dovrelia
