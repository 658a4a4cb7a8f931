// Pictures named by the settings file: a file name relative to the installation folder, in any
// letter case and with either separator, loaded for a form. A picture that cannot be had never
// stops the program: it stays empty and one warning line says why.
#pragma once

#include <QPixmap>
#include <QString>

namespace dovrelia {

struct DesktopState;

// The host path of `fileName` inside the installation folder, each component found without
// regard to letter case; empty when the name is empty or leads out of that folder.
QString InstallationFilePath(const QString& installFolder, const QString& fileName);

// The picture of the file that the settings key `key` names. An empty name gives an empty
// picture without a word; a name that leads out of the installation folder, a missing file or
// one that is no picture gives an empty picture and one warning line naming the key and file.
QPixmap LoadSettingsPicture(const DesktopState& state, const QString& key, const QString& fileName);

} // namespace dovrelia
