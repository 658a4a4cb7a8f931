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

    // The main window's settings, read from DOV.INI when it loads (catalogues and their stored
    // passwords again at every new project).
    int32_t lMinWidth = 0, lMinHeight = 0, lMaxWidth = 0, lMaxHeight = 0;
    int32_t lWorktopsListWidth = 0, lModelsListWidth = 0;
    int32_t bCatalogsImagesPerBlock = kFalse;
    int32_t lCatalogImageWidth = 0, lCatalogImageHeight = 0;
    int32_t bCabinetsTabShown = kTrue;
    QString strCabinetsCatOnPicture, strCabinetsCatOffPicture, strAppCatOnPicture,
        strAppCatOffPicture;
    int32_t bCatTextVisible = kTrue, bCommentVisible = kTrue;
    QString strConstraintsCatalog, strConstraintsPassword;
    QString strAppliancesCatalog, strAppliancesPassword;
    QString strCabinetsCatalog, strCabinetsPassword;
    QString strWorktopsCatalog, strWorktopsPassword;
    int32_t bDefaultCatalog = kTrue, bCabinetsCatalog = kTrue;
    int32_t bHideFinishesMessages = kFalse, bModelDependentLists = kFalse;
    int32_t lCoefficient = 100;
    QString strWorktopReference, strWorktopFamilyCode;
    int32_t lWorktopFinish = 0;
    int32_t lModelRank = 0, lFrontColourRank = 0;
    int32_t bAutoWorktops = kTrue;
    int32_t lNbSections = 1;
    int32_t bElevations = kFalse, bHideBackwardWalls = kFalse, bAEW = kFalse;
    int32_t bTreeOutdated = kFalse;
    QString strPriceValidityDate;
    QString strTreeCatalog; // the catalogue the tree shows

    // The work space in the main window's client area, pixels: the image size of every view
    // export and zoom.
    int16_t iWorkSpaceLeft = 0, iWorkSpaceTop = 0, iWorkSpaceWidth = 0, iWorkSpaceHeight = 0;
    // The client area's upper-left corner on screen, as the last wheel event found it.
    int16_t iClientLeft = 0, iClientTop = 0;

    // Set once the main window's unloading has ended the engine session.
    bool sessionEnded = false;

    // Article placing and plan editing with the mouse: the chosen block and article, the
    // preview drag, and the turned outline that a placing drag and a selection move share.
    int32_t lBlockRank = 0;
    QString strArticleRef, strArticleHanding, strArticleWidth, strArticleDepth, strArticleHeight;
    int32_t lHandingType = 0;
    int16_t iPreviewDrag = 0;
    float outlineOffsetX = 0, outlineOffsetY = 0;
    double outlineAngle = 0;
    int16_t iLastTurnDirection = 0; // -1 after a turn by -45 degrees, 0 after +45
    int16_t iTurnFlag = 0;          // -1 once the outline was turned during the drag

    // The room panel: a wall box whose skip flag is set only clears it at its next click (the
    // program changed the box); the room-size boxes apply nothing while they are filled.
    int32_t bSkipCBTop = kFalse, bSkipCBRight = kFalse, bSkipCBBottom = kFalse,
            bSkipCBLeft = kFalse;
    int32_t bRoomTextsFilling = kFalse;

    // The worktops: the configured article's block and section, and a list click waiting for
    // its mouse release.
    int32_t lWorktopBlockRank = 0, lWorktopSectionRank = 0;
    int32_t bWorktopsListClicked = kFalse;

    int32_t lColourWalls = kWhite;
    int32_t lColourFloor = kWhite;
    int32_t lColourApertures = kWhite;
};

} // namespace dovrelia
