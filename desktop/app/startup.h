// The program's start-up before its forms: the four automation objects, the engine session,
// the dictionary, the languages and title from DOV.INI, the room colours and the session's
// image folder. The forms (splash, main window) are shown by the program after it.
#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace dovrelia {

class OrvantisClient;
struct DesktopState;

// The per-user folder of the program: <platform SettingsFolder()>/Dovrelia.
QString DefaultUserFolder();

// The per-user settings store (the main window's geometry, group "Settings"): an INI file in
// the per-user folder named after the application title, each character other than a letter,
// a digit, a blank, "-", "_" or "." replaced by "_", so that no title names a path elsewhere.
QString UserSettingsPath(const DesktopState& state);
// Null when a thing that is no regular file (a named pipe, whose open would wait for ever, a
// folder, a device) has the store's name; *refusal then holds the message for the user. A link
// to a regular file is used as before.
std::unique_ptr<QSettings> OpenUserSettings(const DesktopState& state, QString* refusal = nullptr);
// Writes the store's changes. The rewrite makes a new file: it gets back the mode and group the
// old one had, which the user may have given it (0640, a shared group). False when the store
// could not be written.
bool SaveUserSettings(QSettings& store);

// Runs the start-up steps on `state` (whose installFolder, userFolder and orvantis are set).
// False, with one message for the user in *error, when start-up must stop (an object cannot be
// made, the session cannot start, the image folder cannot be made, a settings value that the
// forms shown at start-up convert does not convert); what it opened is then closed again (the
// session ended, the objects released, the image folder removed).
bool StartUp(DesktopState& state, QString* error);

// StartUp as the program runs it: when start-up must stop, its message is shown in one
// message box (through the prompts service, titled with the application title) and the
// answer is false, upon which the program ends with a non-zero status.
bool StartUpOrTell(DesktopState& state);
// Tells why the program stops at start-up: one line on the error stream and, unless `quiet`
// (a run that nobody watches), one message box titled with the application title.
void TellStartUpStop(const DesktopState& state, const QString& message, bool quiet = false);

// The session image folder's lock is held while the program runs; released (and nothing else)
// here. The folder itself is removed by the main window's unloading.
void ReleaseSessionFolderLock(DesktopState& state);

// What the closing clean-up reads of an image folder: whether a running program holds its
// lock, and when it was made (local time, to the second); nothing without a readable stamp.
bool SessionFolderInUse(const QString& folder);
std::optional<QDateTime> SessionFolderCreated(const QString& folder);

} // namespace dovrelia
