/*
 * Keeps a tag and a ghosted mark in the data roles of each list item, so that the items hold the
 * whole record: a lookup scans them in row order, and a selection rewrites the marks of the list
 * before setting its own.
 */
#include "desktop/panels/list_items.h"

#include <QBrush>
#include <QListWidget>
#include <QPalette>

namespace dovrelia {

void SetItemTag(QListWidgetItem* item, const QString& tag) {
    item->setData(kItemTagRole, tag);
}

QString ItemTag(const QListWidgetItem* item) {
    return item ? item->data(kItemTagRole).toString() : QString();
}

bool ItemGhosted(const QListWidgetItem* item) {
    return item && item->data(kItemGhostedRole).toBool();
}

QListWidgetItem* FindItemByTag(const QListWidget* list, const QString& tag) {
    if (!list) return nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (ItemTag(list->item(i)) == tag) return list->item(i);
    return nullptr;
}

void SelectAndGhost(QListWidget* list, QListWidgetItem* item) {
    if (!list || !item) return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* other = list->item(i);
        other->setData(kItemGhostedRole, false);
        // An invalid variant takes away the item's own brush, so its text falls back to the list's
        // normal colour.
        other->setData(Qt::ForegroundRole, QVariant());
    }
    list->scrollToItem(item);
    list->setCurrentItem(item);
    item->setSelected(true);
    item->setData(kItemGhostedRole, true);
    item->setForeground(list->palette().brush(QPalette::Disabled, QPalette::Text));
    list->setFocus();
}

} // namespace dovrelia
