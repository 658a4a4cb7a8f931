// The project commands as far as the main window needs them until the project code lands:
// New opens the installation's empty room, framed and shown in the room step; Save saves
// nothing and says so, so that no caller takes the scene for saved.
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/locale.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/translation.h"

#include <QCheckBox>
#include <QDate>

namespace dovrelia {

// Replaces the current scene with the empty room, then rereads the catalogue settings, resets the
// view and finally clears the title, path and modified flag. The flag is cleared after the scene
// calls, so the new scene starts unmodified whatever they set on the way.
void MainForm::FileNew() {
    DesktopState& state = State();
    if (state.bModified) {
        const Answer answer = CurrentPrompts().Message(
            Translated(QStringLiteral("Voulez-vous enregistrer la scène en cours ?")),
            state.applicationTitle, Buttons::YesNoCancel, Icon::Question);
        // Cancel leaves before the scene or any setting has been touched.
        if (answer == Answer::Cancel) return;
        if (answer == Answer::Yes) FileSave();
    }
    auto& scene = state.orvantis->Scene();
    const QString empty = InstallationFilePath(state.installFolder, QStringLiteral("0000.SCN"));
    // When the lookup yields no path, the plain path in the installation folder is passed, so
    // FileLoad still gets a name.
    scene.FileLoad(state.lSessionId,
                   empty.isEmpty() ? state.installFolder + QStringLiteral("/0000.SCN") : empty);
    scene.ZoomInitial(state.lSessionId);
    // Zooms about the middle of the work space, at (400, 300) for 801 x 600, and is skipped while
    // either side is not above 0.
    if (state.iWorkSpaceWidth > 0 && state.iWorkSpaceHeight > 0)
        scene.ZoomFromPoint(state.lSessionId, state.iWorkSpaceWidth, state.iWorkSpaceHeight,
                            state.iWorkSpaceWidth / 2, state.iWorkSpaceHeight / 2, -23);
    // The date's 8 characters are padded with 24 spaces to a fixed 32.
    scene.SceneSetKeywordInfo(
        state.lSessionId,
        Today().toString(QStringLiteral("yyyyMMdd")).leftJustified(32, QLatin1Char(' ')),
        QStringLiteral("@Base.CreationDate()"));

    const SettingsFile settings = SettingsFile::Of(state);
    const QString readError = QStringLiteral("DOV.INI read error");
    auto text = [&](const char* section, const char* key) {
        return settings.Text(section, key, readError, 31);
    };
    state.strConstraintsCatalog = text("Constraints", "CatalogFileName");
    state.strConstraintsPassword = text("Constraints", "CatalogPassword");
    state.strAppliancesCatalog = text("Appliances", "CatalogFileName");
    state.strAppliancesPassword = text("Appliances", "CatalogPassword");
    state.strCabinetsCatalog = text("Cabinets", "CatalogFileName");
    state.strCabinetsPassword = text("Cabinets", "CatalogPassword");
    // A rank that yields no number counts as 0.
    state.lModelRank = settings.Number("Cabinets", "DefaultModelRank", readError, 31).value_or(0);
    state.lFrontColourRank =
        settings.Number("Cabinets", "DefaultFrontColorRank", readError, 31).value_or(0);
    settings.ClearError();
    state.strWorktopsCatalog = text("Worktops", "CatalogFileName");
    state.strWorktopsPassword = text("Worktops", "CatalogPassword");
    state.strWorktopReference = text("Worktops", "Reference");

    state.bElevation = kFalse;
    state.bPhotoView = kFalse;
    // PressStep is used only when the step really changes; in step 0 already, the view mode,
    // layers and displays are reset directly.
    if (state.lStep != 0) {
        PressStep(0);
    } else {
        state.lViewKind = 0;
        scene.ViewSetMode(state.lSessionId, 0);
        scene.LayersSetLoad(state.lSessionId, LayersFile(), QStringLiteral("Normal"));
        AttributsRefresh();
        WorkSpaceRefresh();
    }
    // All four names must belong to existing QCheckBox controls, because the result of the cast is
    // used at once.
    for (const char* box : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
        qobject_cast<QCheckBox*>(Widget(QString::fromLatin1(box)))->setChecked(false);
    setWindowTitle(state.applicationTitle + Translated(QStringLiteral(" - Sans titre")));
    state.bModified = kFalse;
    // The room came from the installation's file, so the previous scene's path must not stay
    // attached to it.
    state.strScenePath.clear();
    state.bCabinetsCatalog = state.bDefaultCatalog;
}

// Returns false and leaves bModified and strScenePath alone, so the scene stays marked as it was.
bool MainForm::FileSave() {
    return false;
}

} // namespace dovrelia
