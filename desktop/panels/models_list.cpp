#include "desktop/panels/models_list.h"

#include <QListWidget>

namespace dovrelia {

void LoadModelsList(DesktopState& state, QListWidget* models, const QString& catalog,
                    const QString& password) {
    (void)state;
    (void)catalog;
    (void)password;
    if (models) models->clear();
}

} // namespace dovrelia
