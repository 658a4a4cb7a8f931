/*
 * Paints a push button in two passes: the style draws the bevel from an option stripped of text
 * and icon, then the picture and caption are placed by hand in the contents rectangle the style
 * reports.
 */
#include "desktop/shell/caption_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace dovrelia {

CaptionButton::CaptionButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void CaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    const QIcon icon = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Picture and caption are both placed from this rectangle, so one shift moves them together
    // while the button is down or checked.
    if (isDown() || isChecked()) area.translate(1, 1);
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap | Qt::TextShowMnemonic;
    QRect text = caption.isEmpty() ? QRect() : fontMetrics().boundingRect(area, flags, caption);
    if (!icon.isNull()) {
        // The picture takes what the caption leaves, at most its own size, never stretched: the
        // caption is read whole first.
        const int captionHeight = caption.isEmpty() ? 0 : std::min(text.height(), area.height());
        // An area 60 pixels high with a caption of 26 leaves the picture 34; a caption as high as
        // the area leaves it none.
        const QRect room(area.x(), area.y(), area.width(), area.height() - captionHeight);
        const QSize natural = icon.availableSizes().isEmpty() ? iconSize()
                                                               : icon.availableSizes().first();
        // A 32 x 32 picture in a room of 60 x 20 is bounded to 32 x 20, then scaled to 20 x 20.
        const QSize size = natural.scaled(room.size().boundedTo(natural), Qt::KeepAspectRatio);
        const QPixmap picture = icon.pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QRect at(QPoint(room.x() + (room.width() - size.width()) / 2,
                              room.y() + (room.height() - size.height()) / 2),
                       size);
        painter.drawPixmap(at, picture);
        if (captionHeight == 0) return;
        // QRect's bottom() is the last row inside, hence the + 1: with rows 0 to 59 and a caption
        // of 26, the strip starts at row 34.
        area = QRect(area.x(), area.bottom() - captionHeight + 1, area.width(), captionHeight);
    }
    painter.drawItemText(area, caption.isEmpty() ? 0 : (Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic), palette(),
                         isEnabled(), caption, QPalette::ButtonText);
}

} // namespace dovrelia
