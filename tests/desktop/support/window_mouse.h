// The mouse as a designer works the main window, for the desktop's tests and benchmarks: an
// event sent to a widget, the preview's point over a work-space pixel (a drag from the preview
// onto the plan), a block of the placing step's catalogue tree.
#pragma once

#include "desktop/app/main_form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRect>
#include <QString>
#include <QTreeWidget>

namespace windowmouse {

// A mouse event sent to a widget, at a position of its own (pixels).
inline void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                 Qt::MouseButtons held, QPointF at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The preview position (pixels) over that work-space pixel.
inline QPointF PreviewOver(dovrelia::MainForm& window, double x, double y) {
    const QRect preview = window.Twips(QStringLiteral("Preview"));
    const QRect work = window.Twips(QStringLiteral("WorkSpace"));
    return QPointF(x - (preview.left() - work.left()) / 15.0,
                   y - (preview.top() - work.top()) / 15.0);
}

// The block of that caption in the placing step's catalogue tree; null when none.
inline QTreeWidgetItem* TreeBlock(dovrelia::MainForm& window, const QString& caption) {
    auto* tree = qobject_cast<QTreeWidget*>(window.Widget(QStringLiteral("Catalogs")));
    if (!tree) return nullptr;
    for (int s = 0; s < tree->topLevelItemCount(); ++s)
        for (int b = 0; b < tree->topLevelItem(s)->childCount(); ++b)
            if (tree->topLevelItem(s)->child(b)->text(0) == caption)
                return tree->topLevelItem(s)->child(b);
    return nullptr;
}

} // namespace windowmouse
