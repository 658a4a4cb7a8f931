// The program-wide state of the desktop program: one object, owned by the program and handed
// to every form. Integer booleans hold -1 for true and 0 for false, as the engine's and the
// settings' values do.
#pragma once

#include <QString>

#include <cstdint>

namespace dovrelia {

class OrvantisClient;

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr int32_t kWhite = 16777215;

struct DesktopState {
    // The automation objects (made and released by start-up and the main window's unloading).
    OrvantisClient* orvantis = nullptr;

    // Folders. The installation folder holds DOV.INI, DOV.LAY, the templates, DOC\ and the
    // pictures, and may be read-only; what the program writes goes to the per-user folder
    // (the session image folders under Images/, the dictionary DOVDICO.LNG).
    QString installFolder;
    QString userFolder;
    QString sessionImageFolder; // absolute path of Images/<strSessionFolder>
    // The open lock file of the session image folder (-1: none), locked while the program
    // runs, so that another program's clean-up leaves the folder alone.
    int sessionFolderLock = -1;

    int32_t lSessionId = 0;
    QString strSessionFolder;
    QString strLanguage = QStringLiteral("FRA");
    QString strKeyLanguage = QStringLiteral("FRA");
    QString strDecimalChar = QStringLiteral(",");
    QString applicationTitle = QStringLiteral("Dovrelia");

    QString strScenePath;
    int32_t bModified = kFalse;
    int32_t lStep = -1;
    int32_t lViewKind = 0;
    int32_t bElevation = kFalse;
    int32_t lElevationWall = 0;
    int32_t bPhotoView = kFalse;
    int32_t bPanning = kFalse;
    int16_t iMouseState = 0;

    int32_t lColourWalls = kWhite;
    int32_t lColourFloor = kWhite;
    int32_t lColourApertures = kWhite;
};

} // namespace dovrelia
