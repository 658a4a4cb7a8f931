// The project commands of the main window: New, Open, Save and Save As, the save question they
// share with the closing, and the scene settings text that carries the program's own choices
// inside the scene file. A save that failed or was cancelled never counts as saved: the
// question's Yes then ends the command as Cancel would, so no scene is lost unsaved.
#include "desktop/app/main_form.h"
#include "desktop/app/project_folders.h"
#include "desktop/client/locale.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/list_items.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/scene_settings_text.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/translation.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/types.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>

#include <optional>

namespace dovrelia {

namespace {

const QString kSceneFilter = QStringLiteral("Fichiers scène (*.SCN)|*.scn");
const QString kCommentKeyword = QStringLiteral("@Scene.Comment()");

QCheckBox* CheckBox(const MainForm& window, const char* name) {
    return qobject_cast<QCheckBox*>(window.Widget(QString::fromLatin1(name)));
}

QComboBox* ComboBox(const MainForm& window, const char* name) {
    return qobject_cast<QComboBox*>(window.Widget(QString::fromLatin1(name)));
}

// A check box's value as the settings text writes it: 0 clear, 1 ticked, 2 greyed.
int32_t CheckValue(const QCheckBox* box) {
    if (!box) return 0;
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// Setting a box to another value runs its click handler, as the user's click would; the same
// value runs nothing.
void SetCheckValue(QCheckBox* box, int32_t value) {
    if (box) box->setChecked(value == 1);
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The choices the settings text keeps, as the window holds them now.
SceneSettings CurrentSettings(const MainForm& window, const DesktopState& state) {
    SceneSettings s;
    s.cornice = CheckValue(CheckBox(window, "CheckCornice"));
    s.pelmet = CheckValue(CheckBox(window, "CheckPelmet"));
    s.plinth = CheckValue(CheckBox(window, "CheckPlinth"));
    s.constraintsCatalog = state.strConstraintsCatalog.toStdString();
    s.constraintsPassword = state.strConstraintsPassword.toStdString();
    s.appliancesCatalog = state.strAppliancesCatalog.toStdString();
    s.appliancesPassword = state.strAppliancesPassword.toStdString();
    s.cabinetsCatalog = state.strCabinetsCatalog.toStdString();
    s.cabinetsPassword = state.strCabinetsPassword.toStdString();
    s.worktopsCatalog = state.strWorktopsCatalog.toStdString();
    s.worktopsPassword = state.strWorktopsPassword.toStdString();
    const QComboBox* sections = ComboBox(window, "WorktopsSections");
    s.worktopSection = sections ? sections->currentIndex() : -1;
    s.worktopFamilyCode = state.strWorktopFamilyCode.toStdString();
    const QComboBox* finishes = ComboBox(window, "ComboAttr3Fin6");
    s.worktopFinish = finishes ? finishes->currentIndex() : -1;
    s.worktopReference = state.strWorktopReference.toStdString();
    s.wallTop = CheckValue(CheckBox(window, "CBTop"));
    s.wallRight = CheckValue(CheckBox(window, "CBRight"));
    s.wallBottom = CheckValue(CheckBox(window, "CBBottom"));
    s.wallLeft = CheckValue(CheckBox(window, "CBLeft"));
    return s;
}

void ShowMessage(DesktopState& state, const QString& text) {
    CurrentPrompts().Message(text, state.applicationTitle, Buttons::Ok, Icon::Critical);
}

// A catalogue name read from a scene: taken when it may name a file of the engine's catalogues
// folder; otherwise the current one stays and the user is told which value was refused.
void TakeCatalogName(DesktopState& state, QString& catalog, const QString& value) {
    if (IsPlainCatalogName(value)) {
        catalog = value;
        return;
    }
    ShowMessage(state, Translate(state, QStringLiteral("Nom de catalogue refusé : ")) + value);
}

// A wall box set by the program: its click handler finds the skip flag and only clears it, so
// the room template is not loaded over the scene just read. An unchanged box sets no flag, so
// the user's next click is handled.
void SetWallBox(QCheckBox* box, int32_t& skipFlag, int32_t value) {
    if (!box || CheckValue(box) == value) return;
    skipFlag = kTrue;
    SetCheckValue(box, value);
}

// The settings text's pairs applied in the text's order; the worktop finish index read (none
// when the text has none or it is no number) is handed back, to be chosen once the worktops
// list is filled again.
std::optional<int32_t> ApplySettingsText(MainForm& window, DesktopState& state,
                                         const QString& text) {
    std::optional<int32_t> finish;
    for (const SceneSettingPair& pair : ParseSceneSettingsText(text.toStdString())) {
        const QString value = FromUtf8(pair.value);
        const int32_t number = pair.number.value_or(0);
        switch (pair.key) {
        case SceneSettingKey::Cornice:
            SetCheckValue(CheckBox(window, "CheckCornice"), number);
            break;
        case SceneSettingKey::Pelmet:
            SetCheckValue(CheckBox(window, "CheckPelmet"), number);
            break;
        case SceneSettingKey::Plinth:
            SetCheckValue(CheckBox(window, "CheckPlinth"), number);
            break;
        case SceneSettingKey::ConstraintsCatalog:
            TakeCatalogName(state, state.strConstraintsCatalog, value);
            break;
        case SceneSettingKey::ConstraintsPassword:
            state.strConstraintsPassword = value;
            break;
        case SceneSettingKey::AppliancesCatalog:
            TakeCatalogName(state, state.strAppliancesCatalog, value);
            break;
        case SceneSettingKey::AppliancesPassword:
            state.strAppliancesPassword = value;
            break;
        case SceneSettingKey::CabinetsCatalog:
            TakeCatalogName(state, state.strCabinetsCatalog, value);
            break;
        case SceneSettingKey::CabinetsPassword:
            state.strCabinetsPassword = value;
            break;
        case SceneSettingKey::WorktopsCatalog:
            TakeCatalogName(state, state.strWorktopsCatalog, value);
            break;
        case SceneSettingKey::WorktopsPassword:
            state.strWorktopsPassword = value;
            break;
        case SceneSettingKey::WorktopSection:
            // An index the sections list does not have is skipped as a value that is no number.
            if (QComboBox* sections = ComboBox(window, "WorktopsSections");
                sections && number >= -1 && number < sections->count())
                sections->setCurrentIndex(number);
            break;
        case SceneSettingKey::WorktopFamilyCode:
            state.strWorktopFamilyCode = value;
            break;
        case SceneSettingKey::WorktopFinish:
            finish = pair.number;
            break;
        case SceneSettingKey::WorktopReference:
            state.strWorktopReference = value;
            break;
        case SceneSettingKey::WallTop:
            SetWallBox(CheckBox(window, "CBTop"), state.bSkipCBTop, number);
            break;
        case SceneSettingKey::WallRight:
            SetWallBox(CheckBox(window, "CBRight"), state.bSkipCBRight, number);
            break;
        case SceneSettingKey::WallBottom:
            SetWallBox(CheckBox(window, "CBBottom"), state.bSkipCBBottom, number);
            break;
        case SceneSettingKey::WallLeft:
            SetWallBox(CheckBox(window, "CBLeft"), state.bSkipCBLeft, number);
            break;
        }
    }
    return finish;
}

// The worktop finishes of the configured catalogue and of the sections list's section (or of
// `section` when given), listed again.
void ReloadWorktopsList(MainForm& window, DesktopState& state, std::optional<int> section) {
    QComboBox* sections = ComboBox(window, "WorktopsSections");
    LoadWorktopsList(
        state, qobject_cast<QListWidget*>(window.Widget(QStringLiteral("WorktopsList"))),
        window.WorktopsImages(), ComboBox(window, "ComboAttr3Fin6"), state.strWorktopsCatalog,
        DecodeCatalogPassword(state, state.strWorktopsPassword).value_or(QString()),
        section.value_or(sections ? sections->currentIndex() : -1));
}

// The model and front colour of generic 1: the first two numbers of its finish list (after
// ";;"); nothing when it has fewer.
std::optional<std::pair<int32_t, int32_t>> GenericModel(const QString& config) {
    const qsizetype at = config.indexOf(QLatin1String(";;"));
    if (at < 0) return std::nullopt;
    const QStringList finishes = config.mid(at + 2).split(QLatin1Char(','));
    if (finishes.size() < 2) return std::nullopt;
    bool modelOk = false, colourOk = false;
    const int32_t model = finishes[0].trimmed().toInt(&modelOk);
    const int32_t colour = finishes[1].trimmed().toInt(&colourOk);
    if (!modelOk || !colourOk) return std::nullopt;
    return std::pair{model, colour};
}

// The picture of the models list's item of the chosen model and front colour, shown in the
// furniture panel; without such an item the picture stays as it is.
void ShowChosenModelPicture(MainForm& window, const DesktopState& state) {
    const auto* models = qobject_cast<QListWidget*>(window.Widget(QStringLiteral("ModelsList")));
    QListWidgetItem* item = FindItemByTag(
        models, QStringLiteral("%1-%2").arg(state.lModelRank).arg(state.lFrontColourRank));
    if (!item) return;
    const int row = models->row(item);
    auto* picture = qobject_cast<PictureBox*>(window.Widget(QStringLiteral("PictAttr3")));
    if (picture && row >= 0 && size_t(row) < window.ModelsImages().size())
        picture->SetPicture(window.ModelsImages()[size_t(row)].toImage());
}

} // namespace

bool MainForm::AskToSaveScene() {
    DesktopState& state = State();
    if (!state.bModified) return true;
    const Answer answer = CurrentPrompts().Message(
        Translated(QStringLiteral("Voulez-vous enregistrer la scène en cours ?")),
        state.applicationTitle, Buttons::YesNoCancel, Icon::Question);
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::Yes) return FileSave();
    return true;
}

void MainForm::FileNew() {
    if (!AskToSaveScene()) return;
    StartNewProject();
}

void MainForm::StartNewProject() {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    const QString empty = InstallationFilePath(state.installFolder, QStringLiteral("0000.SCN"));
    scene.FileLoad(state.lSessionId,
                   empty.isEmpty() ? state.installFolder + QStringLiteral("/0000.SCN") : empty);
    // The ids the 3D view hid were the scene's before.
    viewHidden_.clear();
    scene.ZoomInitial(state.lSessionId);
    if (state.iWorkSpaceWidth > 0 && state.iWorkSpaceHeight > 0)
        scene.ZoomFromPoint(state.lSessionId, state.iWorkSpaceWidth, state.iWorkSpaceHeight,
                            state.iWorkSpaceWidth / 2, state.iWorkSpaceHeight / 2, -23);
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
    // A rank that is missing or no whole number chooses the first model and colour.
    state.lModelRank = settings.Number("Cabinets", "DefaultModelRank", readError, 31).value_or(0);
    state.lFrontColourRank =
        settings.Number("Cabinets", "DefaultFrontColorRank", readError, 31).value_or(0);
    settings.ClearError();
    state.strWorktopsCatalog = text("Worktops", "CatalogFileName");
    state.strWorktopsPassword = text("Worktops", "CatalogPassword");
    state.strWorktopReference = text("Worktops", "Reference");

    // Generic 1 carries the cabinets' model, then their front colour among the finishes of
    // that model.
    scene.SceneInsertGeneric(state.lSessionId, 1, state.strCabinetsCatalog);
    const QString config = scene.GenericModifyFinishesConfig(state.lSessionId, 1, QString(), 1,
                                                             state.lModelRank, kTrue);
    const qsizetype at = config.indexOf(QLatin1String(";;"));
    const QString finishes = at < 0 ? QString() : config.mid(at + 2);
    scene.GenericModifyFinishesConfig(state.lSessionId, 1, finishes + QLatin1Char(','), 2,
                                      state.lFrontColourRank, kTrue);
    // The cabinets' tree and preview follow the new project's finishes.
    state.bTreeOutdated = kTrue;

    // The first section, when the configured worktop offered any: without it (the designer was
    // told the article is missing) no section's finishes are read, which would lay another
    // article's worktops in silence.
    QComboBox* sections = ComboBox(*this, "WorktopsSections");
    const bool offered = sections && sections->count() > 0;
    if (offered) sections->setCurrentIndex(0);
    ReloadWorktopsList(*this, state, offered ? 0 : -1);
    if (QComboBox* finishList = ComboBox(*this, "ComboAttr3Fin6");
        finishList && finishList->count() > 0)
        finishList->setCurrentIndex(0);

    state.bElevation = kFalse;
    state.bPhotoView = kFalse;
    if (state.lStep != 0) {
        PressStep(0);
    } else {
        state.lViewKind = 0;
        scene.ViewSetMode(state.lSessionId, 0);
        scene.LayersSetLoad(state.lSessionId, LayersFile(), QStringLiteral("Normal"));
        AttributsRefresh();
        WorkSpaceRefresh();
    }
    // No skip flag: a ticked box's handler runs as for the user's click.
    for (const char* box : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
        SetCheckValue(CheckBox(*this, box), 0);
    setWindowTitle(state.applicationTitle + Translated(QStringLiteral(" - Sans titre")));
    state.bModified = kFalse;
    state.strScenePath.clear();
    state.bCabinetsCatalog = state.bDefaultCatalog;
}

std::optional<QString> MainForm::AskScenePathToSave() {
    DesktopState& state = State();
    FileDialogRequest request;
    request.title = Translated(QStringLiteral("Enregistrer sous"));
    request.filter = Translated(kSceneFilter);
    // The projects folder (ScenesInitDir of DOV.INI unless the user chose another), then where
    // the last project was; never the program's working folder.
    request.initialFolder = ProjectDialogFolder(state);
    request.defaultSuffix = QString::fromLatin1(kSceneExtension).mid(1);
    std::optional<QString> path = CurrentPrompts().SaveFile(request);
    if (!path || path->isEmpty()) return std::nullopt;
    // A name typed without the extension gets it: Open lists scene files only.
    return WithSceneExtension(*path);
}

bool MainForm::SaveScene(const QString& path) {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    // The engine refuses a name it would have to cut (it would name another file); the user
    // is told why here rather than left with a bare failure.
    if (path.size() >= MAX_PATH) {
        ShowMessage(state, Translated(QStringLiteral("Nom de fichier trop long : ")) + path);
        return false;
    }
    {
        Hourglass hourglass;
        // The plan's edits lay the worktops but not the trims, which the steps that show them
        // and the article list lay again: the file gets them laid as the designer is shown
        // them, and its estimate is the one the article list shows.
        if (scene.HeadingGetParentsNb(state.lSessionId, 0, 1) > 0) PlaceWorktops();
        scene.SceneSetKeywordInfo(state.lSessionId,
                                  FromUtf8(SceneSettingsText(CurrentSettings(*this, state))),
                                  kCommentKeyword);
        SetLastError(ERROR_SUCCESS);
        if (!scene.FileSave(state.lSessionId, path)) {
            // The scene stays as unsaved as it was: same path, caption and modified flag.
            const bool busy = GetLastError() == ERROR_SHARING_VIOLATION;
            ShowMessage(state,
                        Translated(busy ? QStringLiteral("Le projet est en cours d'enregistrement "
                                                         "par un autre programme : ")
                                        : QStringLiteral("Enregistrement impossible : ")) +
                            path);
            return false;
        }
        // Written and renamed into place, but the folder's flush failed: a crash of the machine
        // before its disk catches up could still bring the previous file back. The project is
        // saved (the designer's work goes on), and the designer is told so, once for this save.
        if (GetLastError() == ERROR_WRITE_FAULT)
            CurrentPrompts().Message(
                Translated(QStringLiteral("Le projet est enregistré, mais il n'est peut-être pas "
                                          "encore écrit sur le disque : ")) +
                    path,
                state.applicationTitle, Buttons::Ok, Icon::Warning);
    }
    state.strScenePath = path;
    state.bModified = kFalse;
    setWindowTitle(state.applicationTitle + QStringLiteral(" - ") + path);
    RememberProjectFolder(state, path);
    return true;
}

bool MainForm::FileSave() {
    const QString current = State().strScenePath;
    if (!current.isEmpty()) return SaveScene(current);
    const std::optional<QString> path = AskScenePathToSave();
    return path && SaveScene(*path);
}

bool MainForm::FileSaveAs() {
    const std::optional<QString> path = AskScenePathToSave();
    return path && SaveScene(*path);
}

void MainForm::FileOpen() {
    DesktopState& state = State();
    if (!AskToSaveScene()) return;
    FileDialogRequest request;
    request.title = Translated(QStringLiteral("Ouvrir"));
    request.filter = Translated(kSceneFilter);
    request.initialFolder = ProjectDialogFolder(state);
    const std::optional<QString> path = CurrentPrompts().OpenFile(request);
    if (!path || path->isEmpty()) return;

    auto& scene = state.orvantis->Scene();
    std::optional<Hourglass> hourglass;
    hourglass.emplace();
    if (!scene.FileLoad(state.lSessionId, *path)) {
        hourglass.reset();
        // The engine has let the previous scene go already: the project starts again untitled
        // on the empty room, so that no later save overwrites the unread file.
        ShowMessage(state, Translated(QStringLiteral("Lecture impossible : ")) + *path);
        StartNewProject();
        return;
    }
    state.strScenePath = *path;
    RememberProjectFolder(state, *path);
    // The ids the 3D view hid were the scene's before; the opened scene's hidden objects are not
    // the view's, but for what stands against a wall it saved hollow.
    viewHidden_.clear();

    if (const auto model = GenericModel(scene.GenericGetFinishesConfig(state.lSessionId, 1))) {
        state.lModelRank = model->first;
        state.lFrontColourRank = model->second;
    }
    // The furniture has the project's finishes now: the cabinets' tree, its articles and the
    // preview drawn in the finishes of before are made again at their next showing.
    state.bTreeOutdated = kTrue;
    ShowChosenModelPicture(*this, state);

    const std::optional<int32_t> finish = ApplySettingsText(
        *this, state, scene.SceneGetKeywordInfo(state.lSessionId, kCommentKeyword));
    ReloadWorktopsList(*this, state, std::nullopt);
    if (QComboBox* finishes = ComboBox(*this, "ComboAttr3Fin6")) {
        // A finish the reloaded list lacks chooses the first, as one that is no number does.
        const int32_t index = finish.value_or(0);
        finishes->setCurrentIndex(index >= -1 && index < finishes->count() ? index : 0);
    }

    state.bElevation = kFalse;
    state.bPhotoView = kFalse;
    if (state.lStep == 2) {
        scene.ViewSetMode(state.lSessionId, 0);
        scene.LayersSetLoad(state.lSessionId, LayersFile(), QStringLiteral("Furniture"));
        AttributsRefresh();
        WorkSpaceRefresh();
        if (state.bDefaultCatalog)
            CabinetsCatClick();
        else
            ElectroCatClick();
        state.bCabinetsCatalog = state.bDefaultCatalog;
    } else {
        PressStep(2);
    }

    state.bRoomTextsFilling = kTrue;
    const std::pair<const char*, const char*> sizes[] = {
        {"TextAttr1Length", "@Scene.Width()"},
        {"TextAttr1Width", "@Scene.Depth()"},
        {"TextAttr1Height", "@Scene.Height()"},
    };
    for (const auto& [box, keyword] : sizes)
        if (auto* text = qobject_cast<QLineEdit*>(Widget(QString::fromLatin1(box))))
            text->setText(
                scene.SceneGetKeywordInfo(state.lSessionId, QString::fromLatin1(keyword)));
    state.bRoomTextsFilling = kFalse;

    setWindowTitle(state.applicationTitle + QStringLiteral(" - ") + *path);
    state.bModified = kFalse;
}

} // namespace dovrelia
