// The clean-up of the image folders when the main window closes: the session's own folder,
// then every other session's folder made two or more calendar days ago whose program is no
// longer running. Nothing here stops the closing: what cannot be deleted is reported.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace dovrelia {

// Names of the entries of the images folder, each in exactly one list.
struct FolderCleanUpReport {
    QStringList deleted;
    QStringList kept;
    QStringList failed; // each also told by one warning line naming the folder
};

// A session's folder is named by an optional "-", digits, and optionally "-" and digits ("123",
// "-45", "123-2"); any other entry is kept.
// Deletes <imagesRoot>/<ownSessionFolder> with everything in it (its lock already released by
// the caller), then each entry of imagesRoot with a session name that is either a folder made
// two or more calendar days before `now` (its stamp, else its modification time) whose lock no
// running program holds, or a symbolic link as old (by its own time), which is removed itself.
// Symbolic links are never followed; read-only contents are not forced. A missing imagesRoot
// gives an empty report. Never throws.
FolderCleanUpReport RemoveSessionImageFolders(const QString& imagesRoot,
                                              const QString& ownSessionFolder,
                                              const QDateTime& now);

} // namespace dovrelia
