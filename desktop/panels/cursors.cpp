/*
 * Builds a pointer from a bitmap of the installation folder, read from disk again at each call.
 */
#include "desktop/panels/cursors.h"

#include "desktop/shell/desktop_state.h"

#include <QBitmap>
#include <QDir>
#include <QImage>
#include <QPixmap>

namespace dovrelia {

QString PanelCursorFile(PanelCursor id) {
    // The enumerator's value is part of the file name, so renumbering the enum changes which file
    // is looked for.
    return QStringLiteral("cursor%1.bmp").arg(int(id));
}

QCursor MakePanelCursor(const DesktopState& state, PanelCursor id) {
    const QImage loaded(QDir(state.installFolder).filePath(PanelCursorFile(id)));
    if (loaded.isNull()) return QCursor(Qt::ArrowCursor);
    const QImage picture = loaded.convertToFormat(QImage::Format_RGB32);
    // Monochrome pointers: what is neither black nor white is the transparent colour.
    QImage shown(picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The mask drops the alpha byte: black reads as 0xFF000000 and would otherwise never
            // equal 0.
            const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
            shown.setPixel(x, y,
                           p == 0          ? qRgba(0, 0, 0, 255)
                           : p == 0xFFFFFF ? qRgba(255, 255, 255, 255)
                                           : qRgba(0, 0, 0, 0));
        }
    }
    const bool hand = id == PanelCursor::OpenHand || id == PanelCursor::ClosedHand;
    // The hot spot counts in the picture's own pixels, which are not rescaled here.
    return QCursor(QPixmap::fromImage(shown), hand ? 8 : 0, hand ? 10 : 0);
}

} // namespace dovrelia
