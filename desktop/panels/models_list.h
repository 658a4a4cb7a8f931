// The models list of the models step. Until the models' own code lands the list stays empty.
#pragma once

#include <QString>

class QListWidget;

namespace dovrelia {

struct DesktopState;

// Fills the list with the cabinets catalogue's models and their pictures.
void LoadModelsList(DesktopState& state, QListWidget* models, const QString& catalog,
                    const QString& password);

} // namespace dovrelia
