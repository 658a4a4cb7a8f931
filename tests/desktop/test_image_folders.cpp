// The clean-up of the image folders at closing, on a private images folder: the session's own
// folder, other sessions' folders by their calendar age and their lock, names that are no
// session's, symbolic links (removed themselves, never followed), and folders that cannot go.
#include "desktop/app/image_folders.h"
#include "tests/desktop/support/warning_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using dovrelia::FolderCleanUpReport;
using dovrelia::RemoveSessionImageFolders;

namespace {

// Just after midnight, so that a day's boundary lies a second back.
const QDateTime kNow(QDate(2026, 3, 5), QTime(0, 0, 1));

QDateTime At(int day, int hour, int minute, int second, int month = 3) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The modification time of the path itself (of a link, not of its target).
void SetOwnTime(const QString& path, const QDateTime& when) {
    const timespec time{time_t(when.toSecsSinceEpoch()), 0};
    const timespec times[2] = {time, time};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

void Link(const QString& target, const QString& link) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
}

bool Exists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

using dovreliatest::WarningLog;

class ImageFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root_ = QDir(temp_.path()).filePath(QStringLiteral("Images"));
        outside_ = QDir(temp_.path()).filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(root_));
        ASSERT_TRUE(QDir().mkpath(outside_));
        WriteFile(Path(outside_, "precious.txt"), "keep me");
    }

    static QString Path(const QString& folder, const char* name) {
        return QDir(folder).filePath(QString::fromUtf8(name));
    }
    QString Entry(const char* name) const { return Path(root_, name); }

    // A session folder as start-up makes it: a view image in it and, when given, the stamp of
    // its creation in the stamp file's own form; without a stamp its own time tells its age.
    void MakeSession(const char* name, std::optional<QDateTime> stamp,
                     const QDateTime& ownTime = kNow) {
        const QString folder = Entry(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteFile(Path(folder, "PLAN.BMP"), "BM....");
        if (stamp)
            WriteFile(Path(folder, "session.created"),
                      stamp->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + '\n');
        SetOwnTime(folder, ownTime);
    }

    FolderCleanUpReport Run(const QString& own) {
        return RemoveSessionImageFolders(root_, own, kNow);
    }

    QTemporaryDir temp_;
    QString root_;
    QString outside_;
};

} // namespace

TEST_F(ImageFolders, DeletesTheOwnFolderAndSessionsTwoCalendarDaysOld) {
    enum Outcome { Deleted, Kept };
    const QDateTime old = At(1, 12, 0, 0);
    const struct {
        const char* name;
        std::optional<QDateTime> stamp;
        QDateTime ownTime;
        Outcome outcome;
    } cases[] = {
        {"1000", kNow, kNow, Deleted},                      // the session's own folder
        {"1001", At(4, 0, 0, 0), old, Kept},                // yesterday, at its first second
        {"1002", At(3, 23, 59, 59), kNow, Deleted},         // two days back by one second
        {"1003", At(3, 0, 0, 0), kNow, Deleted},            //
        {"1004", At(12, 8, 0, 0, 1), kNow, Deleted},        // weeks ago
        {"1005", At(5, 0, 0, 0), old, Kept},                // today
        {"1006", At(7, 0, 0, 0), old, Kept},                // a stamp in the future
        {"-45", old, kNow, Deleted},                        // a negative tick count
        {"123-2", old, kNow, Deleted},                      // the second folder of a tick
        {"1010", std::nullopt, At(2, 23, 0, 0), Deleted},   // a damaged stamp, written below
        {"1011", std::nullopt, At(4, 0, 0, 0), Kept},       // no stamp: its own time
        {"1012", std::nullopt, At(3, 23, 59, 59), Deleted}, //
        {"keep", old, old, Kept},                           // names of no session
        {"12a", old, old, Kept},                            //
        {"1-2-3", old, old, Kept},                          //
        {"--1", old, old, Kept},                            //
        {"1-", old, old, Kept},                             //
        {"-", old, old, Kept},                              //
        {" 12", old, old, Kept},                            //
    };
    for (const auto& c : cases)
        MakeSession(c.name, c.stamp, c.ownTime);
    // A damaged stamp counts as none.
    WriteFile(Path(Entry("1010"), "session.created"), "yesterday\n");
    SetOwnTime(Entry("1010"), At(2, 23, 0, 0));
    // A file with a session's name is no folder.
    WriteFile(Entry("1020"), "x");
    SetOwnTime(Entry("1020"), old);

    const FolderCleanUpReport report = Run(QStringLiteral("1000"));

    QStringList deleted, kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(Exists(Entry(c.name)), c.outcome == Kept);
        (c.outcome == Deleted ? deleted : kept) << name;
    }
    kept << QStringLiteral("1020");
    EXPECT_TRUE(Exists(Entry("1020")));
    deleted.sort();
    kept.sort();
    QStringList reportedDeleted = report.deleted, reportedKept = report.kept;
    reportedDeleted.sort();
    reportedKept.sort();
    EXPECT_EQ(reportedDeleted, deleted);
    EXPECT_EQ(reportedKept, kept);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(report.deleted.value(0), QStringLiteral("1000")); // the own folder first
}

// A running program holds its folder's lock however old the folder is. The lock is taken here
// as start-up takes it; flock locks belong to the open file description, and the check opens
// the file afresh, so a lock held by this very process is seen as held by another program.
TEST_F(ImageFolders, AFolderWhoseLockIsHeldIsKeptHoweverOld) {
    MakeSession("2000", At(1, 0, 0, 0, 1));
    const QByteArray lockPath = QFile::encodeName(Path(Entry("2000"), "session.lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    FolderCleanUpReport report = Run(QString());
    EXPECT_EQ(report.kept, QStringList{QStringLiteral("2000")});
    EXPECT_TRUE(QFileInfo::exists(lockPath));

    ::flock(fd, LOCK_UN);
    ::close(fd);
    report = Run(QString());
    EXPECT_EQ(report.deleted, QStringList{QStringLiteral("2000")});
    EXPECT_FALSE(Exists(Entry("2000")));
}

// Links are never followed: an old link of a session's name goes, itself; links inside a
// deleted folder go as links; what they point at stays.
TEST_F(ImageFolders, SymbolicLinksAreRemovedThemselvesNeverFollowed) {
    const QString outsideFolder = Path(outside_, "3000");
    ASSERT_TRUE(QDir().mkpath(outsideFolder));
    WriteFile(Path(outsideFolder, "PLAN.BMP"), "outside view");
    WriteFile(Path(outsideFolder, "session.created"), "2026-01-01 00:00:00\n");

    Link(outside_, Entry("3001")); // old link to a folder
    SetOwnTime(Entry("3001"), At(1, 0, 0, 0));
    Link(outsideFolder, Entry("3002")); // a young link whose target's stamp is old
    SetOwnTime(Entry("3002"), At(4, 12, 0, 0));
    Link(Path(temp_.path(), "nowhere"), Entry("3003")); // old dangling link
    SetOwnTime(Entry("3003"), At(1, 0, 0, 0));

    MakeSession("3004", At(1, 0, 0, 0)); // old folder holding links out
    Link(outside_, Path(Entry("3004"), "out"));
    ASSERT_TRUE(QDir().mkpath(Path(Entry("3004"), "sub")));
    Link(Path(outside_, "precious.txt"), Path(Entry("3004"), "sub/file"));

    ASSERT_TRUE(QDir().mkpath(Entry("3005"))); // the own folder, with a link out
    Link(outside_, Path(Entry("3005"), "out"));

    const FolderCleanUpReport report = Run(QStringLiteral("3005"));

    for (const char* gone : {"3001", "3003", "3004", "3005"})
        EXPECT_FALSE(Exists(Entry(gone)));
    EXPECT_TRUE(Exists(Entry("3002")));
    EXPECT_TRUE(QFileInfo(Entry("3002")).isSymLink());
    QStringList deleted = report.deleted;
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{"3001", "3003", "3004", "3005"}));
    EXPECT_EQ(report.kept, QStringList{QStringLiteral("3002")});
    EXPECT_TRUE(report.failed.isEmpty());

    QFile precious(Path(outside_, "precious.txt"));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo::exists(Path(outsideFolder, "PLAN.BMP")));
    EXPECT_TRUE(QFileInfo::exists(Path(outsideFolder, "session.created")));
}

// Write-protected contents are not forced: such a folder is reported and told once, and the
// clean-up goes on with the others. Permissions do not stop the superuser, hence the skip.
TEST_F(ImageFolders, AFolderThatCannotBeEmptiedIsReportedAndTheOthersStillGo) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    MakeSession("4000", At(1, 0, 0, 0));
    const QString locked = Path(Entry("4000"), "locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    WriteFile(Path(locked, "PERS.JPG"), "jpeg");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    MakeSession("4001", At(1, 0, 0, 0));
    MakeSession("4002", At(1, 0, 0, 0));

    FolderCleanUpReport report;
    QStringList warnings;
    {
        WarningLog log;
        report = Run(QStringLiteral("4002"));
        warnings = log.Lines();
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755); // so that the fixture can go

    EXPECT_EQ(report.failed, QStringList{QStringLiteral("4000")});
    QStringList deleted = report.deleted;
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{"4001", "4002"}));
    EXPECT_TRUE(report.kept.isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(Entry("4000"))) << warnings[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path(locked, "PERS.JPG")));
    EXPECT_FALSE(Exists(Entry("4001")));
}

TEST_F(ImageFolders, NothingToDoWithoutAnImagesFolder) {
    WarningLog log;
    for (const QString& root :
         {QDir(temp_.path()).filePath(QStringLiteral("missing")), QString()}) {
        const FolderCleanUpReport report = RemoveSessionImageFolders(root, "1", kNow);
        EXPECT_TRUE(report.deleted.isEmpty());
        EXPECT_TRUE(report.kept.isEmpty());
        EXPECT_TRUE(report.failed.isEmpty());
    }
    EXPECT_TRUE(log.Lines().isEmpty());
}

// The own folder's name comes from the program's state; one that is not a single name inside
// the images folder removes nothing outside it.
TEST_F(ImageFolders, AnOwnFolderNameThatLeadsOutRemovesNothingOutside) {
    for (const char* own : {"..", ".", "../outside", "", "5000/.."}) {
        SCOPED_TRACE(own);
        MakeSession("5000", kNow);
        const FolderCleanUpReport report = Run(QString::fromUtf8(own));
        EXPECT_TRUE(report.deleted.isEmpty());
        EXPECT_EQ(report.kept, QStringList{QStringLiteral("5000")});
        EXPECT_TRUE(Exists(Entry("5000")));
        EXPECT_TRUE(QFileInfo::exists(Path(outside_, "precious.txt")));
        EXPECT_TRUE(QFileInfo::exists(root_));
    }
}
