// The catalogue tree of the main window's right column and the stored form of a catalogue's
// password. Until the catalogue browser lands, the tree only remembers which catalogue it
// shows, and a stored password is passed on as it is stored.
#pragma once

#include <QString>

class QTreeWidget;

namespace dovrelia {

struct DesktopState;

// The password that opens a catalogue, from the form DOV.INI and project files store.
QString DecodeCatalogPassword(const QString& storedPassword);

// Shows the catalogue in the tree. False when the tree already shows it and nothing was
// done; true after a load attempt, whether it succeeded or not (the caller then empties the
// articles list and the preview).
bool LoadCatalogTree(DesktopState& state, QTreeWidget* tree, const QString& catalog,
                     const QString& password, bool expand);

} // namespace dovrelia
