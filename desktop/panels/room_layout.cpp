#include "desktop/panels/room_layout.h"

#include "desktop/shell/main_form.h"

namespace dovrelia {

QString ColourToCode(int32_t colour) {
    const auto c = uint32_t(colour);
    return QStringLiteral("%1%2%3")
        .arg(c & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 3, 10, QLatin1Char('0'));
}

// Loading a room template comes with the room panel's own code.
void MainForm::UpdateSceneLayout() {}

} // namespace dovrelia
