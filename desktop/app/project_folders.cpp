/*
 * Picks the folders for project files by trying candidates in order. ProjectDialogFolder reads the
 * folder that RememberProjectFolder stored and falls back to ProjectsFolder, which tries the
 * user's setting, then the installation's, then the documents folder. With no user folder set,
 * nothing is read or stored per user and the later candidates decide.
 */
#include "desktop/app/project_folders.h"

#include "desktop/app/startup.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/settings_file.h"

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

QString UserSetting(const DesktopState& state, const QString& key) {
    if (state.userFolder.isEmpty()) return QString();
    return OpenUserSettings(state)->value(key).toString().trimmed();
}

} // namespace

QString WithSceneExtension(const QString& path) {
    const QString extension = QString::fromLatin1(kSceneExtension);
    // "plan.SCN" is kept as it is, "plan.v2" becomes "plan.v2.scn", and an empty path stays empty
    // rather than turning into a bare extension.
    if (path.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive)) return path;
    return path + extension;
}

QString ProjectsFolder(const DesktopState& state) {
    const QString documents = DocumentsFolder();
    // The user's own choice, made when it is missing.
    if (QString own = UserSetting(state, kProjectsFolderKey); !own.isEmpty()) {
        if (QDir::isRelativePath(own)) own = QDir(documents).filePath(own);
        own = QDir::cleanPath(own);
        // mkpath also succeeds on a folder already there; when it fails, the choice falls through
        // to the installation's folder.
        if (QDir().mkpath(own)) return own;
    }
    // The installation's, when it names a folder that is there (it is not the user's to make).
    if (!state.installFolder.isEmpty()) {
        const QString installation =
            SettingsFile::Of(state).Text("Application", "ScenesInitDir", QString(), 127).trimmed();
        // A relative path is refused, since it would be resolved against the working folder.
        if (!installation.isEmpty() && QDir::isAbsolutePath(installation) &&
            QFileInfo(installation).isDir())
            return QDir::cleanPath(installation);
    }
    if (QDir().mkpath(documents)) return documents;
    return QDir::homePath();
}

QString ProjectDialogFolder(const DesktopState& state) {
    const QString last = UserSetting(state, kLastFolderKey);
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QFileInfo(last).isDir()) return last;
    return ProjectsFolder(state);
}

void RememberProjectFolder(const DesktopState& state, const QString& projectPath) {
    if (state.userFolder.isEmpty() || projectPath.isEmpty()) return;
    const QString folder = QFileInfo(projectPath).absolutePath();
    auto settings = OpenUserSettings(state);
    settings->setValue(kLastFolderKey, folder);
    // Written out at once, without waiting for the settings object to do it later.
    settings->sync();
}

} // namespace dovrelia
