/*
 * Records which catalogue the tree shows, on the widget and in the shared state, so that a
 * repeated request can be declined.
 */
#include "desktop/shell/catalog_tree.h"

#include "desktop/shell/desktop_state.h"

#include <QTreeWidget>

namespace dovrelia {

QString DecodeCatalogPassword(const QString& storedPassword) {
    return storedPassword;
}

bool LoadCatalogTree(DesktopState& state, QTreeWidget* tree, const QString& catalog,
                     const QString& password, bool expand) {
    (void)password;
    (void)expand;
    // An empty name never counts as already shown, since an unset property reads as empty too.
    if (tree && tree->property("catalog").toString() == catalog && !catalog.isEmpty())
        return false;
    if (tree) {
        tree->clear();
        tree->setProperty("catalog", catalog);
    }
    state.strTreeCatalog = catalog;
    return true;
}

} // namespace dovrelia
