/*
 * Picks the folder where projects are kept and where their dialogs open. The user's own setting
 * comes before the installation's settings file, and the system's documents folder stands in for
 * both. The folder of a project handed in is written to the user settings, and later dialogs start
 * there while it still exists.
 */
#include "desktop/shell/project_folders.h"

#include "desktop/shell/desktop_state.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace dovrelia {

namespace {

const QString kProjectsFolderKey = QStringLiteral("Settings/ProjectsFolder");
const QString kLastFolderKey = QStringLiteral("Settings/LastProjectFolder");

QString DocumentsFolder() {
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// A missing key, a blank value and a state without a user folder all give an empty text, which
// callers take as not set.
QString UserSetting(const DesktopState& state, const QString& key) {
    if (state.userFolder.isEmpty()) return QString();
    return OpenUserSettings(state)->value(key).toString().trimmed();
}

} // namespace

// Another extension is kept, with the scene one added after it.
QString WithSceneExtension(const QString& path) {
    const QString extension = QString::fromLatin1(kSceneExtension);
    if (path.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive)) return path;
    return path + extension;
}

QString ProjectsFolder(const DesktopState& state) {
    QString folder = UserSetting(state, kProjectsFolderKey);
    if (folder.isEmpty() && !state.installFolder.isEmpty())
        folder = SettingsFile::Of(state).Text("Application", "ScenesInitDir", QString(), 127).trimmed();
    const QString documents = DocumentsFolder();
    if (folder.isEmpty()) folder = documents;
    // A relative "Jobs" becomes "Jobs" under the documents folder, whatever the working directory
    // is.
    if (QDir::isRelativePath(folder)) folder = QDir(documents).filePath(folder);
    folder = QDir::cleanPath(folder);
    // A folder that cannot be made leaves the documents folder, or the home folder.
    if (QDir().mkpath(folder)) return folder;
    if (QDir().mkpath(documents)) return documents;
    return QDir::homePath();
}

QString ProjectDialogFolder(const DesktopState& state) {
    const QString last = UserSetting(state, kLastFolderKey);
    // A remembered folder since deleted or unmounted is passed over, not made again.
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QFileInfo(last).isDir()) return last;
    return ProjectsFolder(state);
}

void RememberProjectFolder(const DesktopState& state, const QString& projectPath) {
    if (state.userFolder.isEmpty() || projectPath.isEmpty()) return;
    // Made absolute because ProjectDialogFolder ignores a relative one.
    const QString folder = QFileInfo(projectPath).absolutePath();
    auto settings = OpenUserSettings(state);
    settings->setValue(kLastFolderKey, folder);
    settings->sync();
}

} // namespace dovrelia
