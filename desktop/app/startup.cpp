/*
 * Takes a DesktopState holding folders and a client to an open engine session with a locked image
 * folder of its own, or stops with one message. StartUp's order matters: later steps need the
 * session id, the title and the user folder set by earlier ones, and Undo takes back what was
 * opened. The lock and stamp that MakeSessionFolder leaves in the image folder are what
 * SessionFolderInUse and SessionFolderCreated look for afterwards. The per-user INI store stands
 * apart from these steps, except that its file name comes from the title StartUp reads.
 */
#include "desktop/app/startup.h"

#include "desktop/client/locale.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/settings.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrelia {
namespace {

// The writer and the readers of a session folder share these names. A folder whose lock bears
// another name is answered as not in use, and one whose stamp does as having no creation time.
constexpr const char* kLockFileName = "session.lock";
constexpr const char* kStampFileName = "session.created";
// Used both to write and to parse the stamp, so the two must stay alike. It gives 19 characters,
// 20 with the newline, well within the 64 bytes the reader takes.
constexpr const char* kStampFormat = "yyyy-MM-dd HH:mm:ss";

// The language names a folder (DOC/<language>/): only one to three letters are taken as
// written; anything else falls back to French.
QString LanguageCode(const QString& value) {
    if (value.isEmpty() || value.size() > 3) return QStringLiteral("FRA");
    // Plain ASCII ranges rather than isLetter, so an accented letter falls back too. Case is kept:
    // "eng" stays "eng", while "E1" and "FRAN" both give "FRA".
    for (QChar c : value)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return QStringLiteral("FRA");
    return value;
}

// The per-user copy, once a translation saved one; else the installation's.
QString DictionaryToLoad(const DesktopState& state) {
    const QString own = QDir(state.userFolder).filePath(QStringLiteral("DOVDICO.LNG"));
    if (QFileInfo(own).isFile()) return own;
    return QDir(state.installFolder).filePath(QStringLiteral("DOVDICO.LNG"));
}

// Takes the error as a value because errno may be changed by any call made between the failure and
// the message.
QString SystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The session image folder: a new folder named after the tick count, never one that already
// exists (two programs started in the same millisecond get one each), holding the lock the
// program keeps while it runs and the stamp of its creation.
bool MakeSessionFolder(DesktopState& state, const QString& baseName, QString* error) {
    const QString images = QDir(state.userFolder).filePath(QStringLiteral("Images"));
    // mkpath also succeeds when the folder is already there, so only a real failure stops here.
    if (!QDir().mkpath(images)) {
        *error = QStringLiteral("Le dossier des images %1 ne peut pas être créé.").arg(images);
        return false;
    }
    QString name;
    QString path;
    // With the base name "5000" the names tried are "5000", "5000-2", "5000-3" and so on.
    for (int n = 1;; ++n) {
        name = n == 1 ? baseName : QStringLiteral("%1-%2").arg(baseName).arg(n);
        path = QDir(images).filePath(name);
        // mkdir both tests and creates in one step: of two programs trying the same name, one
        // succeeds and the other gets EEXIST. Looking first and creating afterwards would let both
        // take the folder. Mode 0700 keeps it to the user.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) break;
        const int why = errno;
        // Only a name already taken is worth another try; a refused permission or a full disk
        // would fail for the next name as well. The bound keeps the loop from running on without
        // end.
        if (why != EEXIST || n >= 100000) {
            *error = QStringLiteral("Le dossier des images %1 ne peut pas être créé : %2")
                         .arg(path, SystemMessage(why));
            return false;
        }
    }

    const QByteArray lockPath =
        QFile::encodeName(QDir(path).filePath(QLatin1String(kLockFileName)));
    // An flock lock belongs to the open file, so a child program inheriting the descriptor would
    // keep the folder locked after this one ended; O_CLOEXEC prevents that.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since the close and the removal below may overwrite errno.
        const int why = errno;
        if (fd >= 0) ::close(fd);
        QDir(path).removeRecursively();
        *error = QStringLiteral("Le dossier des images %1 ne peut pas être verrouillé : %2")
                     .arg(path, SystemMessage(why));
        return false;
    }

    // The stamp comes after the lock, so that a folder bearing a stamp was already locked by its
    // maker when the stamp appeared.
    const QDateTime created = LocalNow();
    QFile stamp(QDir(path).filePath(QLatin1String(kStampFileName)));
    const QByteArray stampText = created.toString(QLatin1String(kStampFormat)).toLatin1() + '\n';
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(stampText) != stampText.size()) {
        ::close(fd);
        QDir(path).removeRecursively();
        *error = QStringLiteral("Le dossier des images %1 ne peut pas être écrit.").arg(path);
        return false;
    }
    stamp.close();

    // The state is filled in only once everything has succeeded, so a failure above leaves nothing
    // for Undo to remove. The name may now carry a suffix, replacing the plain tick count StartUp
    // stored. The state owns the descriptor from here until ReleaseSessionFolderLock.
    state.strSessionFolder = name;
    state.sessionImageFolder = path;
    state.sessionFolderLock = fd;
    return true;
}

// The settings that the forms loaded at start-up (the splash, the main window and the new
// project it opens) convert without a test. A value that does not convert stops start-up
// here, with one message, rather than leaving a form half set up.
enum class Conversion { Number, Number16, Colour, Boolean, NonZero, TakenIfNumeric16 };

// One trial reading: the first four fields are passed to SettingsFile as they stand, and the
// conversion chooses which of its calls is made.
struct ConvertedKey {
    const char* section;
    const char* key;
    const char* def;
    int size;
    Conversion conversion;
    // When true, an empty text is accepted without being converted, which is how an optional key
    // with an empty default may be left out.
    bool onlyWhenSet;
};

// The order decides which message the user sees, as the check stops at the first value that fails.
// BackColor is converted even when empty, LabelsColour only when it holds text.
constexpr ConvertedKey kConvertedKeys[] = {
    // The splash.
    {"Application", "WelcomeScreenTwipsWidth", "9000", 31, Conversion::Number16, false},
    {"Application", "WelcomeScreenTwipsHeight", "7500", 31, Conversion::Number16, false},
    {"Application", "StartButtonTwipsWidth", "1600", 31, Conversion::Number16, false},
    {"Application", "StartButtonTwipsHeight", "450", 31, Conversion::Number16, false},
    {"Application", "StartButtonTwipsLeft", "3700", 31, Conversion::Number16, false},
    {"Application", "StartButtonTwipsTop", "6500", 31, Conversion::Number16, false},
    {"Application", "StartButtonImage", "0", 127, Conversion::Number, false},
    // The main window.
    {"Application", "MinWidth", "", 63, Conversion::Number, true},
    {"Application", "MinHeight", "", 63, Conversion::Number, true},
    {"Application", "MaxWidth", "", 63, Conversion::Number, true},
    {"Application", "MaxHeight", "", 63, Conversion::Number, true},
    {"Application", "BackColor", "", 31, Conversion::Colour, false},
    {"Application", "LabelsColour", "", 63, Conversion::Colour, true},
    {"Cabinets", "CatalogsImageWidth", "16", 31, Conversion::TakenIfNumeric16, false},
    {"Cabinets", "CatalogsImageHeight", "16", 31, Conversion::TakenIfNumeric16, false},
    {"Cabinets", "DefaultCatalog", "1", 31, Conversion::Boolean, false},
    {"Cabinets", "HideFinishesMessages", "0", 31, Conversion::Boolean, false},
    {"Cabinets", "ModelDependentLists", "0", 31, Conversion::Boolean, false},
    {"Cabinets", "Coefficient", "100", 31, Conversion::Number, false},
    {"Application", "Elevations", "0", 31, Conversion::NonZero, false},
    {"Application", "HideBackwardWalls", "0", 31, Conversion::NonZero, false},
    {"Application", "AEW", "0", 31, Conversion::NonZero, false},
    {"Worktops", "AutoWorktops", "1", 31, Conversion::Boolean, false},
    {"Worktops", "NbSections", "1", 31, Conversion::Number, false},
    {"Cabinets", "ModelsImageWidth", "100", 31, Conversion::TakenIfNumeric16, false},
    {"Cabinets", "ModelsImageHeight", "87", 31, Conversion::TakenIfNumeric16, false},
    // The new project the main window opens.
    {"Cabinets", "DefaultModelRank", "DOV.INI read error", 31, Conversion::Number, false},
    {"Cabinets", "DefaultFrontColorRank", "DOV.INI read error", 31, Conversion::Number, false},
};

// Runs each conversion only for the error it may leave behind; the converted values are dropped.
bool CheckConvertedSettings(const SettingsFile& settings, QString* error) {
    for (const ConvertedKey& k : kConvertedKeys) {
        const QString def = QString::fromLatin1(k.def);
        // Without this, an error left by an earlier reading would be blamed on the present key.
        settings.ClearError();
        if (k.onlyWhenSet && settings.Text(k.section, k.key, def, k.size).isEmpty()) continue;
        switch (k.conversion) {
        case Conversion::Number:
            settings.Number(k.section, k.key, def, k.size);
            break;
        case Conversion::Number16:
            settings.Number(k.section, k.key, def, k.size, true);
            break;
        case Conversion::Colour:
            settings.Colour(k.section, k.key, def, k.size);
            break;
        case Conversion::Boolean:
            settings.Boolean(k.section, k.key, def, k.size);
            break;
        case Conversion::NonZero:
            settings.NonZero(k.section, k.key, def, k.size);
            break;
        case Conversion::TakenIfNumeric16:
            settings.TakenIfNumeric(k.section, k.key, def, k.size, 0);
            break;
        }
        // The message is copied out before the error is cleared, and clearing it keeps later
        // readings from finding a stale one.
        if (settings.LastError()) {
            *error = settings.LastError()->Message();
            settings.ClearError();
            return false;
        }
    }
    return true;
}

// What start-up opened before it had to stop is closed again, so that the program ends with
// nothing left behind.
void Undo(DesktopState& state, bool sessionStarted) {
    // A folder name is present only after MakeSessionFolder succeeded. The lock's descriptor is
    // closed before the folder holding the lock file is deleted, and the user folder itself is
    // left in place.
    if (!state.sessionImageFolder.isEmpty()) {
        ReleaseSessionFolderLock(state);
        QDir(state.sessionImageFolder).removeRecursively();
        state.sessionImageFolder.clear();
    }
    // The session must end while the objects still exist, since the call goes through Appli(). The
    // flag is false when StartSession gave 0 and there is no session to end.
    if (sessionStarted) state.orvantis->Appli().EndSession(state.lSessionId);
    state.orvantis->ReleaseObjects();
}

} // namespace

QString DefaultUserFolder() {
    return QDir(QString::fromStdString(platform::SettingsFolder()))
        .filePath(QStringLiteral("Dovrelia"));
}

// The name depends on applicationTitle, so a call made before StartUp has read the title may give
// another path. A title "Plan/Cuisine: 2" gives "Plan_Cuisine_ 2.ini"; accented letters stay.
QString UserSettingsPath(const DesktopState& state) {
    QString name = state.applicationTitle;
    for (QChar& c : name)
        if (!(c.isLetter() || c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
              c == QLatin1Char('_') || c == QLatin1Char('.')))
            c = QLatin1Char('_');
    return QDir(state.userFolder).filePath(name + QStringLiteral(".ini"));
}

std::unique_ptr<QSettings> OpenUserSettings(const DesktopState& state, QString* refusal) {
    const QString path = UserSettingsPath(state);
    struct stat st;
    // The test uses stat, which follows links and does not open the file, so a pipe cannot block
    // it. A missing file passes, as the store may not have been written yet.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (refusal)
            *refusal = QStringLiteral("Le fichier des r\u00e9glages \u00ab %1 \u00bb n'est pas un "
                                      "fichier ordinaire : la position de la fen\u00eatre ne sera ni "
                                      "lue ni enregistr\u00e9e.")
                           .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool SaveUserSettings(QSettings& store) {
    const QByteArray path = QFile::encodeName(store.fileName());
    struct stat before;
    // The old mode and group must be read before sync, which may put a new file in place of the
    // old one.
    const bool had = ::stat(path.constData(), &before) == 0 && S_ISREG(before.st_mode);
    store.sync();
    if (store.status() != QSettings::NoError) return false;
    struct stat after;
    // With no earlier regular file there is nothing to restore, and the settings are already
    // written, so the answer is still true.
    if (!had || ::stat(path.constData(), &after) != 0 || !S_ISREG(after.st_mode)) return true;
    // Only what we may change: the group when we belong to it, as any owner can.
    if (after.st_gid != before.st_gid) (void)::chown(path.constData(), uid_t(-1), before.st_gid);
    // The mask leaves out the file type bits. An old 0640 against a new 0600 differs, and 0640 is
    // put back. This follows the chown because a change of group can clear the set-id bits. A
    // failure is ignored, as the save itself succeeded.
    if ((after.st_mode & 07777) != (before.st_mode & 07777))
        (void)::chmod(path.constData(), before.st_mode & 07777);
    return true;
}

bool StartUp(DesktopState& state, QString* error) {
    QString why;
    // Lets each failing step set the message and return false in one statement; `error` may be
    // null.
    auto stop = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    // Checked before anything else because Undo also goes through this pointer.
    if (!state.orvantis) return stop(QStringLiteral("Aucun client d'automatisation."));
    OrvantisClient& client = *state.orvantis;

    if (!client.CreateObjects(&why)) return stop(why);

    state.lSessionId = client.Appli().StartSession(QStringLiteral("SPACE.INI"));
    if (state.lSessionId == 0) {
        Undo(state, false);
        return stop(QStringLiteral("La session du moteur (SPACE.INI) ne peut pas être ouverte."));
    }

    // The tick count as a signed 32-bit number: past 2^31 ms the name begins with "-".
    const QString folderName = QString::number(int32_t(GetTickCount()));
    // Provisional: MakeSessionFolder replaces it with the name it really obtained.
    state.strSessionFolder = folderName;

    client.Dico().FileLoad(state.lSessionId, DictionaryToLoad(state));

    const SettingsFile settings = SettingsFile::Of(state);
    // Only this value is restricted by LanguageCode, because it names a folder; the key language
    // and the decimal character are kept as read.
    state.strLanguage =
        LanguageCode(settings.Text("Application", "Language", QStringLiteral("FRA"), 31));
    state.strKeyLanguage = settings.Text("Application", "KeyLanguage", QStringLiteral("FRA"), 31);
    state.strDecimalChar = settings.Text("Application", "DecimalChar", QStringLiteral(","), 31);

    client.Appli().SetLanguage(state.lSessionId, state.strLanguage);

    state.lColourWalls = kWhite;
    state.lColourFloor = kWhite;
    state.lColourApertures = kWhite;
    state.iMouseState = 0;
    state.bModified = kFalse;

    // A stop before this point is reported under whatever title the state already had.
    state.applicationTitle = settings.Text("Application", "Name", QStringLiteral("Dovrelia"), 63);

    if (!QDir().mkpath(state.userFolder)) {
        Undo(state, true);
        return stop(QStringLiteral("Le dossier %1 ne peut pas être créé.").arg(state.userFolder));
    }
    // On failure it has already removed its own folder, so Undo is left with the session and the
    // objects.
    if (!MakeSessionFolder(state, folderName, &why)) {
        Undo(state, true);
        return stop(why);
    }

    // Runs last, so a failure here makes Undo remove the image folder too.
    if (!CheckConvertedSettings(settings, &why)) {
        Undo(state, true);
        return stop(why);
    }
    return true;
}

bool StartUpOrTell(DesktopState& state) {
    QString error;
    if (StartUp(state, &error)) return true;
    TellStartUpStop(state, error);
    return false;
}

void TellStartUpStop(const DesktopState& state, const QString& message, bool quiet) {
    // The line on the error stream is written first and in quiet runs too, so the reason is there
    // even if the box is never answered.
    std::fprintf(stderr, "%s: %s\n", state.applicationTitle.toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
    if (!quiet)
        CurrentPrompts().Message(message, state.applicationTitle, Buttons::Ok, Icon::Critical);
}

void ReleaseSessionFolderLock(DesktopState& state) {
    // A negative descriptor means no lock is held, so a second call does nothing.
    if (state.sessionFolderLock < 0) return;
    ::flock(state.sessionFolderLock, LOCK_UN);
    ::close(state.sessionFolderLock);
    state.sessionFolderLock = -1;
}

// Finds out by trying to take the lock itself. Locks of separate opens conflict even within one
// process, so a program asking about its own locked folder is also told that it is in use.
bool SessionFolderInUse(const QString& folder) {
    const QByteArray lockPath =
        QFile::encodeName(QDir(folder).filePath(QLatin1String(kLockFileName)));
    // Without blocking and without following a link: a pipe or a link put in the lock's place
    // neither stalls the closing nor reaches outside the folder.
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    // Only EWOULDBLOCK shows that another open holds the lock; any other failure to lock counts as
    // not in use.
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // closing drops a lock this test took
    return inUse;
}

std::optional<QDateTime> SessionFolderCreated(const QString& folder) {
    const QByteArray stampPath =
        QFile::encodeName(QDir(folder).filePath(QLatin1String(kStampFileName)));
    // As the lock above: a link is not followed and a pipe or device put in the stamp's place
    // is not read, so that the closing never waits on it.
    const int fd = ::open(stampPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st;
    char text[64];
    ssize_t got = -1;
    // The type is checked on the open descriptor, so the file examined is the one read. For
    // anything but a regular file `got` stays -1 and the answer is empty, as it is for an empty
    // file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, text, sizeof text);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    // Trimming removes the newline that MakeSessionFolder adds after the time.
    const QDateTime created =
        QDateTime::fromString(QString::fromLatin1(text, int(got)).trimmed(), QLatin1String(kStampFormat));
    if (!created.isValid()) return std::nullopt;
    return created;
}

} // namespace dovrelia
