// The models and worktops lists keep, per item, a tag (the finish pair "<model>-<colour>" or
// the finish index) and a ghosted state, the dimmed look of the item in force.
#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;

namespace dovrelia {

// The item roles of a list's tag and ghosted state.
constexpr int kItemTagRole = 0x0100;     // Qt::UserRole
constexpr int kItemGhostedRole = 0x0101; // Qt::UserRole + 1

void SetItemTag(QListWidgetItem* item, const QString& tag);
QString ItemTag(const QListWidgetItem* item);
bool ItemGhosted(const QListWidgetItem* item);

// The first item whose tag is `tag`, or null.
QListWidgetItem* FindItemByTag(const QListWidget* list, const QString& tag);

// Clears every item's ghosted state, then scrolls `item` into view, selects it, ghosts it and
// gives the list the focus.
void SelectAndGhost(QListWidget* list, QListWidgetItem* item);

} // namespace dovrelia
