// The five steps: which view the engine draws with which layer set, which controls show, what
// is laid again before a view shows, and the step buttons' pictures.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/splash_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace dovrelia {

namespace {

struct StepPictures {
    const char* control;
    const char* up;
    const char* down;
    const char* lowerRight; // null: none
};
constexpr StepPictures kStepPictures[5] = {
    {"RoomImage", "RoomImage", "RoomImageDown", "RightBottomImage"},
    {"ModelsImage", "ModelsImage", "ModelsImageDown", nullptr},
    {"CabinetsImage", "CabinetsImage", "CabinetsImageDown", "RightBottomImageCabinets"},
    {"PersImage", "PersImage", "PersImageDown", "RightBottomImagePers"},
    {"ArticlesImage", "ArticlesImage", "ArticlesImageDown", nullptr},
};

// The views of the visibility table.
enum View { kRoom, kModels, kPlan, kElevation, kPers, kArticles };

// What the room step is about: the walls, doors and windows, and what the constraints catalogue
// laid (the floor, a sloping ceiling). A unit selected in another step is none of these.
QString CatalogName(QString path) {
    return QFileInfo(path.replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

bool PartOfTheRoom(DesktopState& state, int32_t id) {
    auto& scene = state.orvantis->Scene();
    const int32_t type = scene.ObjectGetInfo(state.lSessionId, id, kInfoType).toInt();
    if (type == 1 || type == 2 || type == 7) return true;
    const QString catalog = CatalogName(scene.ObjectGetInfo(state.lSessionId, id, 0));
    return !catalog.isEmpty() &&
           catalog.compare(CatalogName(state.strConstraintsCatalog), Qt::CaseInsensitive) == 0;
}

// A selection made in another step that holds furniture would give the room step the object's
// panel in place of the room's sizes, and the sizes typed would go to the unit: the room step
// starts with such a selection dropped.
void DropFurnitureSelection(DesktopState& state) {
    auto& scene = state.orvantis->Scene();
    const int32_t count = scene.SelectionGetObjectsNb(state.lSessionId);
    for (int32_t rank = 1; rank <= count; ++rank) {
        if (!PartOfTheRoom(state, scene.SelectionGetObjectId(state.lSessionId, rank))) {
            scene.ObjectSelect(state.lSessionId, -1, 0);
            return;
        }
    }
}

} // namespace

void MainForm::ResetButtonImages() {
    for (const StepPictures& p : kStepPictures) LoadStepPicture(QString::fromLatin1(p.control), QString::fromLatin1(p.up));
}

void MainForm::LoadStepPicture(const QString& control, const QString& key) {
    const QString name = SettingsFile::Of(State()).Text("Application", key.toLatin1().constData(),
                                                        QString(), 63);
    if (name.isEmpty()) return;
    if (auto* image = qobject_cast<ImageControl*>(Widget(control)))
        image->SetPicture(LoadSettingsPicture(State(), key, name));
}

void MainForm::PressStep(int step) {
    if (step < 0 || step > 4) return;
    // Setting the value of the pressed button changes nothing and enters nothing.
    step1_[size_t(step)]->setChecked(true);
}

void MainForm::EnterStep(int step) {
    DesktopState& state = State();
    ResetButtonImages();
    state.lStep = step;
    switch (step) {
    case 0:
        ShowRoomStep();
        break;
    case 1:
        ShowModelsStep();
        break;
    case 2:
        if (state.bElevation) {
            // The wall alone selected: the engine builds the elevation of its active object.
            state.orvantis->Scene().ObjectSelect(state.lSessionId, state.lElevationWall, 0);
            ShowElevationStep();
        } else {
            ShowPlanStep();
        }
        break;
    case 3:
        if (state.bPhotoView)
            ShowPhotoView();
        else
            ShowPersStep();
        break;
    case 4:
        ShowArticlesStep();
        break;
    }
    SetWidth(QStringLiteral("WorktopsList"), step == 1 ? state.lWorktopsListWidth : 0);
    SetWidth(QStringLiteral("ModelsList"), step == 1 ? state.lModelsListWidth : 0);
    const StepPictures& p = kStepPictures[step];
    LoadStepPicture(QString::fromLatin1(p.control), QString::fromLatin1(p.down));
    if (p.lowerRight) LoadStepPicture(QStringLiteral("RightBottomBGImage"), QString::fromLatin1(p.lowerRight));
}

void MainForm::ChooseViewPlan() {
    DesktopState& state = State();
    if (state.lStep != 2) {
        state.bElevation = kFalse;
        PressStep(2);
    } else if (state.bElevation) {
        state.bElevation = kFalse;
        ShowPlanStep();
    }
}

void MainForm::ChooseViewPers() {
    DesktopState& state = State();
    if (state.lStep != 3) {
        state.bPhotoView = kFalse;
        PressStep(3);
    } else if (state.bPhotoView) {
        // The flag changes after the refresh, which still exports as the previous view did.
        ShowPersStep();
        state.bPhotoView = kFalse;
    }
}

void MainForm::ChooseViewPhoto() {
    DesktopState& state = State();
    if (state.lStep != 3) {
        state.bPhotoView = kTrue;
        PressStep(3);
    } else if (!state.bPhotoView) {
        ShowPhotoView();
        state.bPhotoView = kTrue;
    }
}

QString MainForm::LayersFile() {
    const QString found = InstallationFilePath(State().installFolder, QStringLiteral("DOV.LAY"));
    return found.isEmpty() ? State().installFolder + QStringLiteral("/DOV.LAY") : found;
}

void MainForm::ClearArticlesAndPreview() {
    qobject_cast<QListWidget*>(Widget(QStringLiteral("Articles")))->clear();
    qobject_cast<PictureBox*>(Widget(QStringLiteral("Preview")))->ClearPicture();
}

void MainForm::LoadTree(const QString& catalog, const QString& storedPassword, bool expand) {
    catalogBrowser_->LoadTree(catalog, storedPassword, expand);
}

void MainForm::ShowPlanView(const QString& layerSet) {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    timerPers_->Stop();
    timerElevation_->Stop();
    state.lViewKind = 0;
    scene.ViewSetMode(state.lSessionId, 0);
    scene.LayersSetLoad(state.lSessionId, LayersFile(), layerSet);
    ShowAllWalls();
    WorkSpaceRefresh();
}

void MainForm::ShowRoomStep() {
    DesktopState& state = State();
    DropFurnitureSelection(state);
    ShowPlanView(QStringLiteral("Normal"));
    LoadTree(state.strConstraintsCatalog, state.strConstraintsPassword, true);
    SetStepVisibility(kRoom);
    // The tree takes the tabs' place: the room step has no tabs.
    const QRect tree = Twips(QStringLiteral("Catalogs"));
    const int wsTop = Twips(QStringLiteral("WorkSpace")).y();
    SetTwips(QStringLiteral("Catalogs"),
             QRect(tree.x(), wsTop, tree.width(), tree.y() - wsTop + tree.height()));
    AttributsRefresh();
}

void MainForm::ShowModelsStep() {
    DesktopState& state = State();
    // The models step shows no view: a pending full render has nothing to replace.
    timerElevation_->Stop();
    state.lViewKind = -1;
    LoadTree(state.strCabinetsCatalog, state.strCabinetsPassword, false);
    SetStepVisibility(kModels);
    AttributsRefresh();
}

void MainForm::CatalogTab() {
    if (State().bCabinetsCatalog)
        CabinetsCatClick();
    else
        ElectroCatClick();
}

void MainForm::MakeRoomForTabs() {
    const QRect tree = Twips(QStringLiteral("Catalogs"));
    if (tree.y() == Twips(QStringLiteral("WorkSpace")).y())
        SetTwips(QStringLiteral("Catalogs"),
                 QRect(tree.x(), tree.y() + 300, tree.width(), tree.height() - 300));
}

void MainForm::ShowPlanStep() {
    ShowPlanView(QStringLiteral("Furniture"));
    CatalogTab();
    SetStepVisibility(kPlan);
    MakeRoomForTabs();
    AttributsRefresh();
}

void MainForm::PlaceWorktops() {
    DesktopState& state = State();
    state.orvantis->Scene().EditPlaceLinearObject(state.lSessionId, state.strWorktopsCatalog,
                                                  state.strWorktopReference,
                                                  QString::number(state.lWorktopFinish), 1);
    GenerateLinearArticles(
        state.strCabinetsCatalog,
        DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString()));
}

void MainForm::ShowElevationStep() {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    timerPers_->Stop();
    {
        Hourglass hourglass;
        PlaceWorktops();
        state.lViewKind = 0;
        scene.ViewSetMode(state.lSessionId, 2);
        scene.LayersSetLoad(state.lSessionId, LayersFile(), QStringLiteral("Pers"));
        ShowAllWalls();
        scene.ZoomInitial(state.lSessionId);
        scene.ZoomFromPoint(state.lSessionId, state.iWorkSpaceWidth, state.iWorkSpaceHeight,
                            state.iWorkSpaceWidth / 2, state.iWorkSpaceHeight / 2, -20);
        WorkSpaceRefresh();
        CatalogTab();
    }
    SetStepVisibility(kElevation);
    MakeRoomForTabs();
    AttributsRefresh();
}

void MainForm::ShowPers(int mode) {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    // The 3D step shows no elevation: a pending elevation render has nothing to replace.
    timerElevation_->Stop();
    {
        Hourglass hourglass;
        PlaceWorktops();
        state.lViewKind = 4;
        scene.ViewSetMode(state.lSessionId, mode);
        scene.LayersSetLoad(state.lSessionId, LayersFile(), QStringLiteral("Pers"));
        if (state.bHideBackwardWalls) HideFacingWalls();
        FramePerspective();
        WorkSpaceRefresh();
        LoadTree(state.strCabinetsCatalog, state.strCabinetsPassword, false);
    }
    SetStepVisibility(kPers);
    AttributsRefresh();
}

void MainForm::ShowPersStep() {
    ShowPers(4);
}

void MainForm::ShowPhotoView() {
    ShowPers(5);
}

void MainForm::ShowArticlesStep() {
    DesktopState& state = State();
    timerElevation_->Stop();
    if (state.orvantis->Scene().HeadingGetParentsNb(state.lSessionId, 0, 1) > 0) PlaceWorktops();
    state.lViewKind = -1;
    // The page shown before it is built: set on a label that shows at its size, it is laid out
    // once, not again when the label first shows (nothing is painted in between).
    SetStepVisibility(kArticles);
    GenerateEstimate();
    AttributsRefresh();
}

void MainForm::SetStepVisibility(int view) {
    const DesktopState& state = State();
    const bool pers = view == kPers;
    const bool buttonsAsPictures =
        SettingsFile::Of(state).Text("Application", "Buttons", QString(), 63) == QLatin1String("0");
    auto show = [this](const char* name, bool visible) { Show(QString::fromLatin1(name), visible); };
    show("WorkSpace", view != kModels && view != kArticles);
    show("ModelsList", view == kModels);
    show("Estimate", view == kArticles);
    const char* const buttons[] = {"PersLeft", "PersRight", "PersTop", "PersBottom"};
    const char* const pictures[] = {"PersLeftImage", "PersRightImage", "PersTopImage",
                                    "PersBottomImage"};
    // In the 3D step one set of turning controls shows and the other keeps its visibility.
    for (int i = 0; i < 4; ++i) {
        if (!pers) {
            show(buttons[i], false);
            show(pictures[i], false);
        } else {
            show(buttonsAsPictures ? pictures[i] : buttons[i], true);
        }
    }
    show("LabWT", view == kModels);
    show("WorktopsList", view == kModels);
    if (view != kModels)
        show("WorktopsSections", false);
    else if (state.lNbSections > 1)
        show("WorktopsSections", true);
    const bool catalogue = view == kRoom || view == kPlan || view == kElevation;
    for (const char* name : {"Catalogs", "LabArticles", "Articles", "Preview"})
        show(name, catalogue);
    show("RightBGImage", view <= kElevation);
    show("RightBGImagePers", pers);
    show("RightBGImageArticles", view == kArticles);
}

} // namespace dovrelia
