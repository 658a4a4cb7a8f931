// Where projects are saved and looked for: the file dialogs of Open and Save As open in the
// folder of the last project opened or saved, and before any in the projects folder, never in
// the program's working folder; a project's file always carries the scene extension, so that
// Open lists it again.
#pragma once

#include <QString>

namespace dovrelia {

struct DesktopState;

// The scene files' extension, as the project commands add it.
inline constexpr const char* kSceneExtension = ".scn";

// The path with the scene extension added, unless it already ends with it (in any case).
QString WithSceneExtension(const QString& path);

// The projects folder: the per-user setting Settings/ProjectsFolder (a relative one taken from
// the documents folder), made when it is missing; without one, the installation's
// [Application] ScenesInitDir when it names a folder that is there; else the user's documents
// folder, made when it is missing.
QString ProjectsFolder(const DesktopState& state);

// The folder the project dialogs open in: the last project's folder (per-user setting
// Settings/LastProjectFolder) while it exists, else the projects folder.
QString ProjectDialogFolder(const DesktopState& state);

// Remembers the folder of a project just opened or saved.
void RememberProjectFolder(const DesktopState& state, const QString& projectPath);

} // namespace dovrelia
