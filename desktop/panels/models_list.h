// The models list of the models step: one picture per model and front colour of the cabinets
// catalogue, each item tagged "<model>-<front colour>" (both from 0), made once at start-up.
#pragma once

#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

class QListWidget;

namespace dovrelia {

struct DesktopState;

// The name of the front-colour finish type in a catalogue of that language ("FRA" gives
// "Coloris façade"); empty for a language without one.
QString FrontColourTypeName(const QString& language);

// A finishes configuration split at its first ";;" into the finish-type list and the finish
// list; nothing when the text has no ";;" (the engine's failure answer is empty).
struct FinishesConfig {
    QString types;
    QString finishes;
};
std::optional<FinishesConfig> SplitFinishesConfig(const QString& config);

// Fills the list with the cabinets catalogue's models in each of their front colours and
// `images` with their pictures, in item order; the pictures are drawn by the engine into the
// session image folder's model.jpg at DOV.INI's [Cabinets] ModelsImageWidth x
// ModelsImageHeight. The list and the pictures are emptied first, so that picture i stays the
// picture of item i. The catalogue is the session catalogue afterwards. A catalogue that does
// not open adds nothing.
void LoadModelsList(DesktopState& state, QListWidget* models, std::vector<QPixmap>& images,
                    const QString& catalog, const QString& password);

} // namespace dovrelia
