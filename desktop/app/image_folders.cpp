#include "desktop/app/image_folders.h"

#include "desktop/app/startup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrelia {

namespace {

bool IsSessionFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+(-[0-9]+)?$"));
    return pattern.match(name).hasMatch();
}

// The first failure met while removing one folder; a later one adds nothing to the warning.
struct Failure {
    int error = 0;
    void Note(int what) {
        if (error == 0 && what != ENOENT) error = what; // gone meanwhile is as good as removed
    }
};

void RemoveEntry(int parentFd, const char* name, Failure& failure);

// The names in the folder open as `folderFd`, read before anything is removed from it.
std::vector<std::string> EntryNames(int folderFd, Failure& failure) {
    std::vector<std::string> names;
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        failure.Note(errno);
        return names;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        failure.Note(errno);
        ::close(listFd);
        return names;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    if (errno != 0) failure.Note(errno);
    ::closedir(dir);
    return names;
}

// Removes `name` of the folder open as `parentFd`: a folder with everything in it, anything
// else (a symbolic link among them) as itself. Every step works relative to an open folder and
// never follows a link, so a folder swapped for a link meanwhile cannot lead the removal out.
// Permissions are left as they are: what they protect stays, and the failure is noted.
void RemoveEntry(int parentFd, const char* name, Failure& failure) {
    struct stat status {};
    if (::fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        failure.Note(errno);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            failure.Note(errno);
        } else {
            for (const std::string& child : EntryNames(fd, failure))
                RemoveEntry(fd, child.c_str(), failure);
            ::close(fd);
        }
        if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0) failure.Note(errno);
    } else if (::unlinkat(parentFd, name, 0) != 0) {
        failure.Note(errno);
    }
}

QDateTime ModificationTime(const struct stat& status) {
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 +
                                          status.st_mtim.tv_nsec / 1000000);
}

// Made two or more calendar days before today, by the local calendar.
bool IsOld(const QDateTime& created, const QDateTime& now) {
    return created.toLocalTime().date().daysTo(now.toLocalTime().date()) > 1;
}

class CleanUp {
  public:
    CleanUp(const QString& root, int rootFd) : root_(root), rootFd_(rootFd) {}

    void Remove(const QString& name) {
        Failure failure;
        RemoveEntry(rootFd_, QFile::encodeName(name).constData(), failure);
        if (failure.error == 0) {
            report_.deleted << name;
            return;
        }
        report_.failed << name;
        qWarning().noquote() << QStringLiteral(
                                    "Dovrelia: the image folder %1 cannot be deleted: %2")
                                    .arg(QDir(root_).filePath(name),
                                         QString::fromLocal8Bit(std::strerror(failure.error)));
    }

    // One entry of the images folder other than the session's own.
    void Consider(const QString& name, const QDateTime& now) {
        struct stat status {};
        if (!IsSessionFolderName(name) || ::fstatat(rootFd_, QFile::encodeName(name).constData(),
                                                    &status, AT_SYMLINK_NOFOLLOW) != 0) {
            report_.kept << name;
            return;
        }
        if (S_ISLNK(status.st_mode)) {
            // A link holds no stamp nor lock of its own, and reading them through it would
            // follow it: its own time decides.
            if (IsOld(ModificationTime(status), now))
                Remove(name);
            else
                report_.kept << name;
            return;
        }
        if (!S_ISDIR(status.st_mode)) {
            report_.kept << name;
            return;
        }
        const QString path = QDir(root_).filePath(name);
        const QDateTime created = SessionFolderCreated(path).value_or(ModificationTime(status));
        if (IsOld(created, now) && !SessionFolderInUse(path))
            Remove(name);
        else
            report_.kept << name;
    }

    FolderCleanUpReport& Report() { return report_; }

  private:
    QString root_;
    int rootFd_;
    FolderCleanUpReport report_;
};

// A name that stays inside the images folder: one path component.
bool IsPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

FolderCleanUpReport RemoveSessionImageFolders(const QString& imagesRoot,
                                              const QString& ownSessionFolder,
                                              const QDateTime& now) {
    if (imagesRoot.isEmpty()) return {};
    const int rootFd =
        ::open(QFile::encodeName(imagesRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        if (errno != ENOENT)
            qWarning().noquote() << QStringLiteral("Dovrelia: the images folder %1 cannot be "
                                                   "read: %2")
                                        .arg(imagesRoot,
                                             QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    FolderCleanUpReport report;
    try {
        CleanUp cleanUp(imagesRoot, rootFd);
        const bool ownNamed = IsPlainName(ownSessionFolder);
        if (ownNamed) {
            struct stat status {};
            if (::fstatat(rootFd, QFile::encodeName(ownSessionFolder).constData(), &status,
                          AT_SYMLINK_NOFOLLOW) == 0)
                cleanUp.Remove(ownSessionFolder);
        }
        Failure listing;
        for (const std::string& entry : EntryNames(rootFd, listing)) {
            const QString name = QFile::decodeName(entry.c_str());
            if (ownNamed && name == ownSessionFolder) continue; // its removal failed above
            cleanUp.Consider(name, now);
        }
        if (listing.error != 0)
            qWarning().noquote() << QStringLiteral("Dovrelia: the images folder %1 cannot be "
                                                   "read: %2")
                                        .arg(imagesRoot,
                                             QString::fromLocal8Bit(std::strerror(listing.error)));
        report = std::move(cleanUp.Report());
    } catch (const std::exception& error) {
        qWarning("Dovrelia: the clean-up of the image folders stopped: %s", error.what());
    }
    ::close(rootFd);
    return report;
}

} // namespace dovrelia
