/*
 * Builds the main window from tables and fixed twips rectangles, registers its controls under
 * design names and hands them to the panel objects that work them. Names are the link throughout:
 * the constructor makes menus, controls and panels first, lays them out and looks them up last, so
 * that order must stay. Rectangles are kept in a map in twips and reach the widgets through
 * SetTwips. A step button going down calls EnterStep, a resize runs LayOut again, and the help and
 * about boxes run in a nested event loop until they hide.
 */
#include "desktop/app/main_form.h"
#include "desktop/shell/html_label.h"

#include "desktop/app/about_form.h"
#include "desktop/app/help_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/article_placing.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/panels/estimate.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/linear_articles.h"
#include "desktop/panels/plan_mouse.h"
#include "desktop/panels/printing.h"
#include "desktop/panels/room_layout.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/caption_button.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/splash_form.h"
#include "desktop/shell/translation.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace dovrelia {

namespace {

// The window's design size (outer, twips) and the hidden frame of message labels, one label
// under the other.
struct MainTwips {
    int width = 13650;
    int height = 9510;
    QRect messages{120, 120, 6000, 6000};
    int messageLeft = 120;
    int messageTop = 240;
    int messageWidth = 5760;
    int messageHeight = 240;
};
const MainTwips kDesign;

// Ends a nested event loop when the watched window hides (closed by its button, a key or the
// window system).
class HideWatcher : public QObject {
  public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    // Watches without swallowing: the base class returns false, so the box still handles its own
    // hide event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

  private:
    // Not owned. The loop has to outlive the watcher, which RunModal ensures by declaring the loop
    // first.
    QEventLoop& loop_;
};

// Caption and tool tip are UTF-8 texts, while image is the design name of the picture control laid
// over the button, not a file path.
struct StepButtonDesign {
    const char* caption;
    const char* toolTip;
    const char* image;
};
// The position in this table is the step number: it becomes the button's group id, the index in
// its name, such as Step1(3) for the 3D view, and the argument of EnterStep and PressStep. The
// menu handlers use the same numbers, so moving a row changes which step an entry opens.
constexpr StepButtonDesign kSteps[5] = {
    {"Pièce", "Définir la pièce", "RoomImage"},
    {"Finitions", "Choisir le modèle et les finitions", "ModelsImage"},
    {"Mise en place", "Placer les meubles", "CabinetsImage"},
    {"Vue 3D", "Voir en 3D", "PersImage"},
    {"Liste des articles", "Voir la liste des meubles", "ArticlesImage"},
};

// The controls of the three attribute panels: their left and size never change; the layout
// sets their top to the band's top plus the offset.
struct PanelControl {
    const char* name;
    // Compared with fixed words in BuildPanels to choose the widget class; a word not known there
    // gives a picture box.
    const char* kind;
    // The text of a label or button, or the first contents of a text box. BuildPanels ignores it
    // for the other kinds.
    const char* caption;
    int left, width, height, topOffset;
};

// The room's size boxes: five digits of the form's font, its frame and margins (42 pixels).
constexpr int kRoomSizeBoxWidth = 630;
constexpr int kRoomSizeDigits = 5;

// The size rows depend on the box width: a box runs from 1680 to 1680 + 630 = 2310, its unit
// starts 30 twips later at 2340 and ends at 2595, which clears the walls' label at 2760. A wider
// box uses up that last gap of 165.
constexpr PanelControl kRoomPanel[] = {
    {"Attributs1Title", "Label", "Caractéristiques de la pièce", 420, 6195, 195, 75},
    {"LabAttr1Length", "Label", "Longueur :", 120, 1545, 195, 540},
    {"LabAttr1Width", "Label", "Largeur :", 120, 1545, 195, 900},
    {"LabAttr1Height", "Label", "Hauteur des murs :", 120, 1545, 195, 1260},
    // The room's sizes take up to five digits (a room of 12 m): each box holds them at the
    // form's font, its unit after it.
    {"TextAttr1Length", "TextBox", "3000", 1680, kRoomSizeBoxWidth, 285, 510},
    {"TextAttr1Width", "TextBox", "2500", 1680, kRoomSizeBoxWidth, 285, 870},
    {"TextAttr1Height", "TextBox", "2500", 1680, kRoomSizeBoxWidth, 285, 1230},
    {"UnitAttr1Length", "Label", "mm", 1710 + kRoomSizeBoxWidth, 255, 195, 540},
    {"UnitAttr1Width", "Label", "mm", 1710 + kRoomSizeBoxWidth, 255, 195, 900},
    {"UnitAttr1Height", "Label", "mm", 1710 + kRoomSizeBoxWidth, 255, 195, 1260},
    {"Label6", "Label", "Cochez les murs à aménager", 2760, 2085, 195, 540},
    {"CBTop", "CheckBox", "", 3720, 195, 195, 840},
    {"CBLeft", "CheckBox", "", 3420, 195, 195, 1110},
    {"CBRight", "CheckBox", "", 4020, 195, 195, 1110},
    {"CBBottom", "CheckBox", "", 3720, 195, 195, 1380},
    {"Label4", "Label", "Couleur du sol :", 5160, 1785, 195, 540},
    {"Label5", "Label", "Couleur des murs :", 5160, 1785, 195, 900},
    {"Label7", "Label", "Couleur des ouvertures :", 5160, 1785, 195, 1260},
    {"ColourFloor", "CommandButton", "Modifier...", 6960, 1035, 340, 465},
    {"ColourWalls", "CommandButton", "Modifier...", 6960, 1035, 340, 825},
    {"ColourApertures", "CommandButton", "Modifier...", 6960, 1035, 340, 1185},
};

// The distance rows and the finish rows lie over the same area: LabAttr2Left at 4380 and
// LabAttr2Fin1 at 4320 are both 360 below the band's top. They are handed to the attribute panels
// as separate sets, because showing both at once would make them overlap.
constexpr PanelControl kObjectPanel[] = {
    {"Attributs2Title", "Label", "Caractéristiques de l'objet sélectionné :", 420, 6195, 195, 75},
    {"ButtonConfig", "CommandButton", "Configurer...", 5640, 2415, 250, 40},
    {"PictAttr2", "PictureBox", "", 120, 1550, 1420, 360},
    {"LabAttr2Width", "Label", "Largeur :", 1800, 1545, 195, 360},
    {"LabAttr2Depth", "Label", "Profondeur :", 1800, 1545, 195, 660},
    {"LabAttr2Height", "Label", "Hauteur :", 1800, 1545, 195, 960},
    {"LabAttr2Alt", "Label", "Altitude du bas :", 1800, 1545, 195, 1260},
    {"LabAttr2Rot", "Label", "Rotation (°):", 1800, 1125, 195, 1560},
    {"TextAttr2Width", "TextBox", "", 3360, 450, 285, 330},
    {"TextAttr2Depth", "TextBox", "", 3360, 450, 285, 630},
    {"TextAttr2Height", "TextBox", "", 3360, 450, 285, 930},
    {"TextAttr2Alt", "TextBox", "", 3360, 450, 285, 1230},
    {"TextAttr2Rot", "TextBox", "", 3360, 450, 285, 1530},
    {"UnitAttr2Width", "Label", "mm", 3840, 255, 195, 360},
    {"UnitAttr2Depth", "Label", "mm", 3840, 255, 195, 660},
    {"UnitAttr2Height", "Label", "mm", 3840, 255, 195, 960},
    {"UnitAttr2Alt", "Label", "mm", 3840, 255, 195, 1260},
    {"ButtonAttr2RotL", "CommandButton", "G", 3000, 315, 315, 1500},
    {"ButtonAttr2RotR", "CommandButton", "D", 3840, 315, 315, 1500},
    {"LabAttr2Left", "Label", "Distance au coin de mur gauche :", 4380, 2745, 195, 360},
    {"LabAttr2Right", "Label", "Distance au coin de mur droit :", 4380, 2745, 195, 660},
    {"TextAttr2Left", "TextBox", "", 7140, 450, 285, 330},
    {"TextAttr2Right", "TextBox", "", 7140, 450, 285, 630},
    {"UnitAttr2Left", "Label", "mm", 7695, 255, 195, 360},
    {"UnitAttr2Right", "Label", "mm", 7695, 255, 195, 660},
    {"LabAttr2Fin1", "Label", "Modèle :", 4320, 1545, 195, 360},
    {"LabAttr2Fin2", "Label", "Couleur de façades :", 4320, 1545, 195, 660},
    {"LabAttr2Fin3", "Label", "Couleur de caissons :", 4320, 1545, 195, 960},
    {"LabAttr2Fin4", "Label", "Type de poignées :", 4320, 1545, 195, 1260},
    {"LabAttr2Fin5", "Label", "Type de verre :", 4320, 1545, 195, 1560},
    {"ComboAttr2Fin1", "ComboBox", "", 5640, 2460, 315, 300},
    {"ComboAttr2Fin2", "ComboBox", "", 5640, 2460, 315, 600},
    {"ComboAttr2Fin3", "ComboBox", "", 5640, 2460, 315, 900},
    {"ComboAttr2Fin4", "ComboBox", "", 5640, 2460, 315, 1200},
    {"ComboAttr2Fin5", "ComboBox", "", 5640, 2460, 315, 1500},
};

// The three check boxes have no caption; their texts are separate labels that start at 6720, 105
// twips after the boxes end at 6420 + 195. A click on such a label does not toggle its box by
// itself.
constexpr PanelControl kFurniturePanel[] = {
    {"Attributs3Title", "Label", "Caractéristiques des meubles", 420, 6195, 195, 75},
    {"PictAttr3", "PictureBox", "", 120, 1550, 1420, 360},
    {"LabAttr3Fin1", "Label", "Modèle :", 1800, 1545, 195, 360},
    {"LabAttr3Fin2", "Label", "Couleur de façades :", 1800, 1545, 195, 660},
    {"LabAttr3Fin3", "Label", "Couleur de caissons :", 1800, 1545, 195, 960},
    {"LabAttr3Fin4", "Label", "Type de poignées :", 1800, 1545, 195, 1260},
    {"LabAttr3Fin5", "Label", "Type de poignées :", 1800, 1545, 195, 1560},
    {"ComboAttr3Fin1", "ComboBox", "", 3420, 2760, 315, 300},
    {"ComboAttr3Fin2", "ComboBox", "", 3420, 2760, 315, 600},
    {"ComboAttr3Fin3", "ComboBox", "", 3420, 2760, 315, 900},
    {"ComboAttr3Fin4", "ComboBox", "", 3420, 2760, 315, 1200},
    {"ComboAttr3Fin5", "ComboBox", "", 3420, 2760, 315, 1500},
    {"Pict2Attr3", "PictureBox", "", 6420, 915, 460, 300},
    {"LabAttr3Fin6", "Label", "Plans de travail :", 7470, 1575, 195, 300},
    {"ComboAttr3Fin6", "ComboBox", "", 9000, 2760, 315, 300},
    {"CheckCornice", "CheckBox", "", 6420, 195, 195, 840},
    {"CheckPelmet", "CheckBox", "", 6420, 195, 195, 1140},
    {"CheckPlinth", "CheckBox", "", 6420, 195, 195, 1440},
    {"LabCornice", "Label", "Corniche sur les meubles hauts", 6720, 3075, 195, 840},
    {"LabPelmet", "Label", "Cache-lumière sous les meubles hauts", 6720, 3075, 195, 1140},
    {"LabPlinth", "Label", "Plinthe sous les meubles bas", 6720, 3075, 195, 1440},
};

// The array length comes from the argument's type, so a row added to a table is counted without
// another edit.
template <size_t N> constexpr std::pair<const PanelControl*, size_t> Panel(const PanelControl (&p)[N]) {
    return {p, N};
}

} // namespace

MainForm::MainForm(DesktopState& state, QWidget* parent) : Form(state, parent) {
    setObjectName(QStringLiteral("frmMain"));
    resize(TwipsToPixels(kDesign.width), TwipsToPixels(kDesign.height));
    setAutoFillBackground(true);

    menuBar_ = new QMenuBar(this);
    // Keeps the bar inside the window even on platforms with a global menu bar, because
    // resizeEvent gives it a strip at the top and starts the client area below it.
    menuBar_->setNativeMenuBar(false);
    // Parent of the controls outside the menu bar, so that their twips count from under the menu
    // and not from the window's top.
    client_ = new QWidget(this);

    BuildMenus();
    BuildControls();
    // Has to follow BuildControls: Qt stacks later siblings above earlier ones, and the attribute
    // controls must lie over the bottom background pictures made there.
    BuildPanels();

    // Never shown: its labels only carry texts that code translates.
    messages_ =
        AddControl(new QGroupBox(client_), QStringLiteral("Messages"), QStringLiteral("Frame"));
    PlaceTwips(messages_, kDesign.messages.x(), kDesign.messages.y(), kDesign.messages.width(),
               kDesign.messages.height());
    messages_->hide();
    const QStringList& captions = MessageCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        // Names count from 1 and captions from 0: captions[2] becomes Message3, at 240 + 2 * 240 =
        // 720 twips inside the frame. Reordering MessageCaptions() therefore changes which text a
        // name stands for.
        QLabel* label = AddControl(new QLabel(captions[i], messages_),
                                   QStringLiteral("Message%1").arg(i + 1), QStringLiteral("Label"));
        PlaceTwips(label, kDesign.messageLeft, kDesign.messageTop + i * kDesign.messageHeight,
                   kDesign.messageWidth, kDesign.messageHeight);
    }

    // The handlers capture this window, so neither timer may fire once it is gone. Intervals and
    // handlers are set here, and no start is asked for.
    timerPers_ = MakeViewTimer();
    timerPers_->SetInterval(2000);
    timerPers_->OnTimeout([this] { TimerPersFired(); });
    timerElevation_ = MakeViewTimer();
    timerElevation_->SetInterval(500);
    timerElevation_->OnTimeout([this] { TimerElevationFired(); });

    // Every control where the design puts it.
    const int32_t modified = state.bModified;
    // Building the window must leave the session's state as it was. Both values are saved, the
    // layout runs with view kind 0, and then they are put back, whatever LayOut did to them.
    const int32_t viewKind = state.lViewKind;
    state.lViewKind = 0;
    // Qt holds back the resize event of a hidden widget until it is shown, so the resize() above
    // has laid nothing out yet. This call does it, with the outer design size.
    LayOut(kDesign.width, kDesign.height);
    state.lViewKind = viewKind;
    state.bModified = modified;

    // A name that belongs to a widget of another class gives null here without any message, so
    // names and classes must match those used in BuildControls.
    catalogBrowser_ = std::make_unique<CatalogBrowser>(
        state, qobject_cast<QTreeWidget*>(Widget(QStringLiteral("Catalogs"))),
        qobject_cast<QListWidget*>(Widget(QStringLiteral("Articles"))),
        qobject_cast<PictureBox*>(Widget(QStringLiteral("Preview"))),
        qobject_cast<ImageControl*>(Widget(QStringLiteral("CabinetsCat"))),
        qobject_cast<QLabel*>(Widget(QStringLiteral("CabinetsCatText"))),
        qobject_cast<ImageControl*>(Widget(QStringLiteral("ElectroCat"))),
        qobject_cast<QLabel*>(Widget(QStringLiteral("ElectroCatText"))));
    MakePanels();
}

// Rows are named from 1 and stored from 0: with the prefix ComboAttr2Fin, n = 1 puts
// ComboAttr2Fin1 into combos[0]. A combo box and its label share an index, so the two prefixes
// must name matching rows.
FinishLines MainForm::FinishLinesOf(const char* comboPrefix, const char* labelPrefix) const {
    FinishLines lines;
    for (int n = 1; n <= FinishLines::kCount; ++n) {
        lines.combos[size_t(n - 1)] =
            ControlAs<QComboBox>(QString::fromLatin1(comboPrefix) + QString::number(n));
        lines.labels[size_t(n - 1)] =
            ControlAs<QLabel>(QString::fromLatin1(labelPrefix) + QString::number(n));
    }
    return lines;
}

AttributeParts MainForm::AttributePartsOf() const {
    // Keeps the listed order. A name without a widget adds a null pointer instead of being
    // skipped, so a name changed in a table has to be changed here too.
    auto group = [this](std::initializer_list<const char*> names) {
        ControlGroup group;
        for (const char* name : names)
            group.controls.push_back(Widget(QString::fromLatin1(name)));
        return group;
    };
    AttributeParts parts;
    parts.catalogTabs = group({"CabinetsCat", "ElectroCat"});
    parts.catalogTabTexts = group({"CabinetsCatText", "ElectroCatText"});
    parts.leftBottomArea = group({"LeftBottomBGImage"});
    parts.rightBottomArea = group({"RightBottomBGImage"});
    parts.leftBottomAreaExpanded = group({"LeftBottomBGImageExpanded"});
    parts.comment = group({"Comment"});
    // Taken from the table, so a row added to kRoomPanel joins this group by itself. The object
    // and furniture groups are listed by hand, and a new row there needs its name added below.
    for (const QString& name : PanelControls(1))
        parts.roomPanel.controls.push_back(Widget(name));
    // The finish rows of this panel are left out on purpose of these groups; MakePanels passes
    // them in objectLines, and those of the furniture panel in furnitureLines.
    parts.objectPanel =
        group({"Attributs2Title", "LabAttr2Width", "LabAttr2Depth", "LabAttr2Height", "LabAttr2Alt",
               "TextAttr2Width", "TextAttr2Depth", "TextAttr2Height", "TextAttr2Alt",
               "UnitAttr2Width", "UnitAttr2Depth", "UnitAttr2Height", "UnitAttr2Alt"});
    parts.objectPicture = group({"PictAttr2"});
    parts.objectRotation =
        group({"LabAttr2Rot", "TextAttr2Rot", "ButtonAttr2RotL", "ButtonAttr2RotR"});
    parts.objectLeftDistance = group({"LabAttr2Left", "TextAttr2Left", "UnitAttr2Left"});
    parts.objectRightDistance = group({"LabAttr2Right", "TextAttr2Right", "UnitAttr2Right"});
    parts.objectConfigure = group({"ButtonConfig"});
    parts.furniturePanel = group({"Attributs3Title", "PictAttr3"});
    parts.worktopAndLinearRows =
        group({"Pict2Attr3", "LabAttr3Fin6", "ComboAttr3Fin6", "CheckCornice", "CheckPelmet",
               "CheckPlinth", "LabCornice", "LabPelmet", "LabPlinth"});
    return parts;
}

// The panels' objects, each handed the window's controls it works.
void MainForm::MakePanels() {
    EditControls edit;
    // BuildMenus records a menu under the action that opens it, so menu() leads from that action
    // back to the QMenu itself.
    if (QAction* menu = Menu(QStringLiteral("mnuEdit"))) edit.menu = menu->menu();
    edit.undo = Menu(QStringLiteral("mnuEditUndo"));
    edit.redo = Menu(QStringLiteral("mnuEditRETABLIR"));
    edit.del = Menu(QStringLiteral("mnuEditSUPPR"));
    edit.selectAll = Menu(QStringLiteral("mnuEditSELALL"));
    edit.turnLeft = ControlAs<QAbstractButton>(QStringLiteral("ButtonAttr2RotL"));
    edit.turnRight = ControlAs<QAbstractButton>(QStringLiteral("ButtonAttr2RotR"));
    edit.angle = ControlAs<QLineEdit>(QStringLiteral("TextAttr2Rot"));
    edit.workSpace = workSpace_;
    editCommands_ = std::make_unique<EditCommands>(*this, *this, *this, *this, edit);

    placing_ = std::make_unique<ArticlePlacing>(
        *this, *this, *this, ControlAs<PictureBox>(QStringLiteral("Preview")),
        ControlAs<QListWidget>(QStringLiteral("Articles")), workSpace_);
    planMouse_ = std::make_unique<PlanMouse>(*this, *this, *this, workSpace_, client_);

    RoomLayout::Controls room;
    // The index alone tells the walls apart: top, right, bottom, left, clockwise as the boxes lie
    // in the panel. The panel table lists left before right, so this order cannot be taken from
    // it.
    const char* const walls[] = {"CBTop", "CBRight", "CBBottom", "CBLeft"};
    for (size_t w = 0; w < room.walls.size(); ++w)
        room.walls[w] = ControlAs<QCheckBox>(QString::fromLatin1(walls[w]));
    const char* const sizes[] = {"TextAttr1Length", "TextAttr1Width", "TextAttr1Height"};
    for (size_t s = 0; s < room.sizes.size(); ++s)
        room.sizes[s] = ControlAs<QLineEdit>(QString::fromLatin1(sizes[s]));
    room.colourFloor = ControlAs<QPushButton>(QStringLiteral("ColourFloor"));
    room.colourWalls = ControlAs<QPushButton>(QStringLiteral("ColourWalls"));
    room.colourApertures = ControlAs<QPushButton>(QStringLiteral("ColourApertures"));
    roomLayout_ = std::make_unique<RoomLayout>(*this, room);

    AttributePanels::Controls attributes;
    // Here too the position carries the meaning: width, depth, height, altitude, then the
    // distances to the left and right wall corners. The loop runs to the size of attributes.boxes,
    // so the list must hold at least that many names.
    const char* const boxes[] = {"TextAttr2Width", "TextAttr2Depth", "TextAttr2Height",
                                 "TextAttr2Alt",   "TextAttr2Left",  "TextAttr2Right"};
    for (size_t b = 0; b < attributes.boxes.size(); ++b)
        attributes.boxes[b] = ControlAs<QLineEdit>(QString::fromLatin1(boxes[b]));
    attributes.objectPicture = ControlAs<PictureBox>(QStringLiteral("PictAttr2"));
    attributes.configure = ControlAs<QPushButton>(QStringLiteral("ButtonConfig"));
    attributes.objectTitle = ControlAs<QLabel>(QStringLiteral("Attributs2Title"));
    attributes.altitudeLabel = ControlAs<QLabel>(QStringLiteral("LabAttr2Alt"));
    attributes.objectLines = FinishLinesOf("ComboAttr2Fin", "LabAttr2Fin");
    attributes.furnitureLines = FinishLinesOf("ComboAttr3Fin", "LabAttr3Fin");
    attributes.parts = AttributePartsOf();
    attributePanels_ = std::make_unique<AttributePanels>(*this, *this, attributes);

    FurnitureFinishes::Controls furniture;
    furniture.models = ControlAs<QListWidget>(QStringLiteral("ModelsList"));
    // Reuses the lines gathered for the attribute panels, so both objects work the same combo
    // boxes and labels. The attributes have to be filled before this point.
    furniture.lines = attributes.furnitureLines;
    furniture.picture = ControlAs<PictureBox>(QStringLiteral("PictAttr3"));
    furnitureFinishes_ = std::make_unique<FurnitureFinishes>(*this, furniture, modelsImages_);

    // These controls stand in two places: the section box and the list in the right column, the
    // finish box and the swatch in the furniture panel.
    WorktopsPanel::Controls worktops;
    worktops.sections = ControlAs<QComboBox>(QStringLiteral("WorktopsSections"));
    worktops.list = ControlAs<QListWidget>(QStringLiteral("WorktopsList"));
    worktops.finishes = ControlAs<QComboBox>(QStringLiteral("ComboAttr3Fin6"));
    worktops.swatch = ControlAs<PictureBox>(QStringLiteral("Pict2Attr3"));
    worktops_ = std::make_unique<WorktopsPanel>(*this, worktops, worktopsImages_);

    linearArticles_ = std::make_unique<LinearArticles>(
        *this, LinearArticles::Boxes3{ControlAs<QCheckBox>(QStringLiteral("CheckCornice")),
                                      ControlAs<QCheckBox>(QStringLiteral("CheckPelmet")),
                                      ControlAs<QCheckBox>(QStringLiteral("CheckPlinth"))});
    estimatePage_ = std::make_unique<EstimatePage>(*this, estimate_);

    // Gets the same label as the estimate page made just above, so both work on one estimate
    // document.
    printing_ = std::make_unique<Printing>(*this, *this, estimate_, workSpace_);
    FollowPanels();
    // The view mode a step without a view leaves in force is the one of the step left.
    for (QPushButton* step : step1_)
        connect(step, &QPushButton::toggled, this, [this](bool down) {
            // In the exclusive group, pressing one step releases the one before it, and that
            // release arrives here as false. When no step was down before, nothing is released and
            // StepLeft is not called.
            if (!down) printing_->StepLeft();
        });
    // Skips a name that has no menu entry, where the helper of the same name in BuildMenus expects
    // the entry to exist.
    auto on = [this](const char* name, auto handler) {
        if (QAction* action = Menu(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this, handler);
    };
    // Reads the work space size from the state at the moment of the click, not when the connection
    // is made. The menu entry, the button and the button's picture share this handler.
    const auto printFile = [this] {
        printing_->PrintFile(State().iWorkSpaceWidth, State().iWorkSpaceHeight);
    };
    on("mnuFilePrint", [this] { printing_->PrintView(); });
    on("mnuFilePrintAll", printFile);
    on("mnuPrinterConfig", [this] { printing_->SetUpPrinter(); });
    if (auto* button = ControlAs<QPushButton>(QStringLiteral("PrintButton")))
        connect(button, &QPushButton::clicked, this, printFile);
    if (auto* image = ControlAs<ImageControl>(QStringLiteral("PrintImage")))
        connect(image, &ImageControl::clicked, this, printFile);
}

// Defined here because a unique_ptr can delete its object only where the class is complete, and
// the panel headers are included above.
MainForm::~MainForm() = default;

// Registration has to come first: SetTwips finds the widget by its name, and without it the
// rectangle would be stored but the widget would stay unplaced. The widget is returned so that a
// caller can create and keep it in one statement.
template <typename T>
T* MainForm::Place(T* widget, const QString& name, const QString& kind, int left, int top,
                   int width, int height) {
    AddControl(widget, name, kind);
    SetTwips(name, QRect(left, top, width, height));
    return widget;
}

void MainForm::BuildMenus() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // Fills one menu from its list and records the actions in menus_ by name. A caption of "-"
    // makes a separator, which goes into menus_ and gets an object name but is not passed to
    // AddControl as the other entries are.
    auto addMenu = [this](const char* name, const char* caption, std::initializer_list<Item> items) {
        QMenu* menu = menuBar_->addMenu(QString::fromUtf8(caption));
        menus_[QString::fromLatin1(name)] =
            AddControl(menu->menuAction(), QString::fromLatin1(name), QStringLiteral("Menu"));
        for (const Item& item : items) {
            QAction* action = QString::fromUtf8(item.caption) == QLatin1String("-")
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromUtf8(item.caption));
            if (!item.shortcut.isEmpty()) action->setShortcut(item.shortcut);
            menus_[QString::fromLatin1(item.name)] =
                action->isSeparator()
                    ? action
                    : AddControl(action, QString::fromLatin1(item.name), QStringLiteral("Menu"));
            action->setObjectName(QString::fromLatin1(item.name));
        }
        return menu;
    };
    addMenu("mnuFile", "&Fichier",
            {{"mnuFileNew", "&Nouveau", QKeySequence(Qt::CTRL | Qt::Key_N)},
             {"mnuFileOpen", "&Ouvrir...", QKeySequence(Qt::CTRL | Qt::Key_O)},
             {"mnuFileSave", "&Enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S)},
             {"mnuFileSaveAs", "Enregistrer &sous...", {}},
             {"mnuFileBar0", "-", {}},
             {"mnuFilePrint", "&Imprimer la vue en cours", QKeySequence(Qt::CTRL | Qt::Key_P)},
             {"mnuFilePrintAll", "Imprimer le &dossier complet",
              QKeySequence(Qt::CTRL | Qt::Key_D)},
             {"mnuPrinterConfig", "&Configurer l'imprimante...", {}},
             {"mnuFileBar1", "-", {}},
             {"mnuFileExit", "&Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q)}});
    addMenu("mnuEdit", "&Edition",
            {{"mnuEditUndo", "&Annuler", QKeySequence(Qt::CTRL | Qt::Key_Z)},
             {"mnuEditRETABLIR", "&Rétablir", {}},
             {"mnuEditBar0", "-", {}},
             {"mnuEditSUPPR", "&Supprimer", QKeySequence(Qt::Key_Delete)},
             {"mnuEditBar1", "-", {}},
             {"mnuEditSELALL", "Sélectionner &tout", {}}});
    addMenu("mnuView", "&Affichage",
            {{"mnuViewROOM", "&Plan de la pièce", {}},
             {"mnuViewModels", "&Modèles et finitions", {}},
             {"mnuViewPLAN", "&Implantation des meubles", {}},
             {"mnuViewPERS", "Perspective &3D", {}},
             {"mnuViewPHOTO", "Photorealistic perspective", {}},
             {"mnuViewDEVIS", "&Liste des meubles", {}}});
    mnuHelp_ = addMenu("mnuHelp", "&?",
                       {{"mnuAide", "A&ide", {}}, {"mnuHelpAbout", "&A propos de ...", {}}});
    // On a map, operator[] adds an empty entry for a name that is not there, so these two lines
    // must follow the addMenu call that creates both entries.
    mnuAide_ = menus_[QStringLiteral("mnuAide")];
    mnuHelpAbout_ = menus_[QStringLiteral("mnuHelpAbout")];
    // Nothing shows the photo view's entry.
    Menu(QStringLiteral("mnuViewPHOTO"))->setVisible(false);

    // Connects without testing for null, so a name passed here must be in the lists above. The
    // print entries wait for MakePanels, because printing_ does not exist yet, and the edit
    // entries are handed to EditCommands there.
    auto on = [this](const char* name, auto handler) {
        connect(Menu(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuFileNew", [this] { FileNew(); });
    on("mnuFileOpen", [this] { FileOpen(); });
    on("mnuFileSave", [this] { FileSave(); });
    on("mnuFileSaveAs", [this] { FileSaveAs(); });
    on("mnuFileExit", [this] { close(); });
    // PressStep takes the row in kSteps: 0 is the room, 1 the models and 4 the article list. The
    // plan and 3D entries have functions of their own.
    on("mnuViewROOM", [this] { PressStep(0); });
    on("mnuViewModels", [this] { PressStep(1); });
    on("mnuViewPLAN", [this] { ChooseViewPlan(); });
    on("mnuViewPERS", [this] { ChooseViewPers(); });
    on("mnuViewPHOTO", [this] { ChooseViewPhoto(); });
    on("mnuViewDEVIS", [this] { PressStep(4); });
    on("mnuAide", [this] { ShowHelpBox(); });
    on("mnuHelpAbout", [this] { ShowAboutBox(); });
}

void MainForm::BuildControls() {
    const QString image = QStringLiteral("Image");
    auto background = [&](const char* name) {
        // Starts with an empty rectangle, so it covers nothing until a later SetTwips gives it a
        // size, to which the picture is then stretched.
        auto* picture = Place(new ImageControl(client_), QString::fromLatin1(name), image, 0, 0,
                              0, 0);
        picture->setScaledContents(true);
    };
    // The background first, so that every other control lies over it.
    for (const char* name :
         {"LeftTopBGImage", "RightTopBGImage", "RightTopLogo", "RightBGImage", "RightBGImagePers",
          "RightBGImageArticles", "RightBottomBGImage", "LeftBottomBGImage",
          "LeftBottomBGImageExpanded", "LeftBGImage"})
        background(name);

    // The work space and the two controls that share its place.
    workSpace_ = Place(new PictureBox(client_), QStringLiteral("WorkSpace"),
                       QStringLiteral("PictureBox"), 45, 705, 9790, 6100);
    // Has the work space's own rectangle, from 45, 705 to 9835, 6805, so it is hidden while the
    // plan shows. The estimate below starts at the same corner but is 7950 high and reaches 8655,
    // over the band of the attribute panels.
    auto* models = Place(new QListWidget(client_), QStringLiteral("ModelsList"),
                         QStringLiteral("ListView"), 45, 705, 9790, 6100);
    models->setViewMode(QListView::IconMode);
    models->hide();
    estimate_ = Place(new HtmlLabel(client_), QStringLiteral("Estimate"), QStringLiteral("HTMLLabel"),
                      45, 705, 9790, 7950);
    estimate_->hide();

    // The top band: the five steps, the project buttons and their pictures.
    stepGroup_ = new QButtonGroup(this);
    stepGroup_->setExclusive(true);
    for (int i = 0; i < 5; ++i) {
        // The steps stand 840 twips apart and are 780 wide, which leaves gaps of 60: step 3 runs
        // from 780 + 840 * 3 = 3300 to 4080.
        auto* button = Place(new CaptionButton(QString::fromUtf8(kSteps[i].caption), client_),
                             QStringLiteral("Step1(%1)").arg(i), QStringLiteral("OptionButton"),
                             780 + 840 * i, 60, 780, 600);
        button->setCheckable(true);
        button->setToolTip(QString::fromUtf8(kSteps[i].toolTip));
        stepGroup_->addButton(button, i);
        step1_[size_t(i)] = button;
        // A click on the pressed button changes nothing, so it enters nothing.
        connect(button, &QPushButton::toggled, this, [this, i](bool down) {
            if (down) EnterStep(i);
        });
    }
    // A second loop, after all the buttons exist, lays the pictures over them. A picture then
    // receives the click in its button's place and passes on the same step number.
    for (int i = 0; i < 5; ++i) {
        auto* picture = Place(new ImageControl(client_), QString::fromLatin1(kSteps[i].image),
                              image, 780 + 840 * i, 60, 780, 600);
        connect(picture, &ImageControl::clicked, this, [this, i] { PressStep(i); });
    }
    struct Button {
        const char* name;
        const char* caption;
        const char* toolTip;
        int left, top, width, height;
        const char* picture;
    };
    // The turning buttons are fitted to the work space: PersRight ends at 9235 + 600 = 9835, its
    // right edge, where PersTop and PersBottom begin, and PersBottom ends at 6205 + 600 = 6805,
    // its lower edge. A change to the work space's design rectangle has to be carried over here.
    const Button buttons[] = {
        {"SaveButton", "Enregister", "Enregister le projet", 6625, 60, 780, 600, "SaveImage"},
        {"PrintButton", "Imprimer dossier", "", 7465, 60, 780, 600, "PrintImage"},
        {"TransferButton", "Transférer", "Transférer le projet", 8305, 60, 780, 600,
         "TransferImage"},
        {"PersLeft", "<<", "Aller vers la gauche", 45, 405, 600, 300, "PersLeftImage"},
        {"PersRight", ">>", "Aller vers la droite", 9235, 405, 600, 300, "PersRightImage"},
        {"PersTop", "H", "Aller vers le haut", 9835, 705, 300, 600, "PersTopImage"},
        {"PersBottom", "B", "Aller vers le bas", 9835, 6205, 300, 600, "PersBottomImage"},
    };
    for (const Button& b : buttons) {
        auto* button = Place(new CaptionButton(QString::fromUtf8(b.caption), client_),
                             QString::fromLatin1(b.name), QStringLiteral("CommandButton"), b.left,
                             b.top, b.width, b.height);
        button->setToolTip(QString::fromUtf8(b.toolTip));
        Place(new ImageControl(client_), QString::fromLatin1(b.picture), image, b.left, b.top,
              b.width, b.height);
    }
    Show(QStringLiteral("TransferButton"), false);
    Show(QStringLiteral("TransferImage"), false);
    Widget(QStringLiteral("TransferImage"))->setEnabled(false);
    // The turning commands show in the 3D step only.
    for (const char* name : {"PersLeft", "PersRight", "PersTop", "PersBottom", "PersLeftImage",
                             "PersRightImage", "PersTopImage", "PersBottomImage"})
        Show(QString::fromLatin1(name), false);
    // Finds out by class whose clicked signal to connect, so a button and its picture can share a
    // handler. The print pair is not among the calls below: MakePanels connects it once printing_
    // exists.
    auto clicked = [this](const char* name, auto handler) {
        QWidget* w = Widget(QString::fromLatin1(name));
        if (auto* b = qobject_cast<QPushButton*>(w)) connect(b, &QPushButton::clicked, this, handler);
        if (auto* p = qobject_cast<ImageControl*>(w))
            connect(p, &ImageControl::clicked, this, handler);
    };
    for (const char* name : {"SaveButton", "SaveImage"}) clicked(name, [this] { FileSave(); });
    // The first argument turns sideways, negative for left, and the second up or down, negative
    // for up: PersLeft passes -5, 0 and PersBottom 0, 5.
    for (const char* name : {"PersLeft", "PersLeftImage"})
        clicked(name, [this] { TurnObserver(-5, 0); });
    for (const char* name : {"PersRight", "PersRightImage"})
        clicked(name, [this] { TurnObserver(5, 0); });
    for (const char* name : {"PersTop", "PersTopImage"})
        clicked(name, [this] { TurnObserver(0, -5); });
    for (const char* name : {"PersBottom", "PersBottomImage"})
        clicked(name, [this] { TurnObserver(0, 5); });

    // The right column: catalogue tabs, tree, articles, preview and hint; the worktops in the
    // same place.
    Place(new ImageControl(client_), QStringLiteral("CabinetsCat"), image, 9890, 705, 1800, 300);
    Place(new ImageControl(client_), QStringLiteral("ElectroCat"), image, 11690, 705, 1800, 300);
    // The text is inset by 225 twips on both sides of its tab: it starts at 9890 + 225 = 10115 and
    // is 1800 - 2 * 225 = 1350 wide. The two tabs touch, as 9890 + 1800 = 11690.
    auto* cabinetsText = Place(new QLabel(QStringLiteral("Meubles"), client_),
                               QStringLiteral("CabinetsCatText"), QStringLiteral("Label"), 10115,
                               750, 1350, 225);
    auto* electroText = Place(new QLabel(QStringLiteral("Electro"), client_),
                              QStringLiteral("ElectroCatText"), QStringLiteral("Label"), 11915,
                              750, 1350, 225);
    // The tab texts lie on the tabs and pass their clicks on.
    cabinetsText->setAttribute(Qt::WA_TransparentForMouseEvents);
    electroText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The column stacks downwards from the tabs: the tree starts at 705 + 300 = 1005 and ends at
    // 2970, where the heading begins. The article list follows at 3175, and the preview ends at
    // 4405 + 2400 = 6805, level with the work space.
    auto* tree = Place(new QTreeWidget(client_), QStringLiteral("Catalogs"),
                       QStringLiteral("TreeView"), 9890, 1005, 3450, 1965);
    tree->setHeaderHidden(true);
    Place(new QLabel(QStringLiteral("Référence      L    P    H"), client_),
          QStringLiteral("LabArticles"), QStringLiteral("Label"), 9940, 2970, 3400, 195);
    Place(new QListWidget(client_), QStringLiteral("Articles"), QStringLiteral("ListBox"), 9890,
          3175, 3450, 1200);
    Place(new PictureBox(client_), QStringLiteral("Preview"), QStringLiteral("PictureBox"), 9890,
          4405, 3450, 2400);
    auto* comment =
        Place(new QLabel(QStringLiteral("Faites glisser un article de la liste sur le plan"),
                         client_),
              QStringLiteral("Comment"), QStringLiteral("Label"), 9910, 6865, 3450, 600);
    comment->setWordWrap(true);
    Place(new QLabel(QStringLiteral("Plans de travail :"), client_), QStringLiteral("LabWT"),
          QStringLiteral("Label"), 9890, 705, 3450, 195);
    Place(new QComboBox(client_), QStringLiteral("WorktopsSections"), QStringLiteral("ComboBox"),
          9890, 960, 3450, 315);
    auto* worktops = Place(new QListWidget(client_), QStringLiteral("WorktopsList"),
                           QStringLiteral("ListView"), 9890, 960, 3450, 5845);
    worktops->setViewMode(QListView::IconMode);
    // Hidden at first because they stand in the place of the catalogue controls, which are left
    // visible here.
    for (const char* name : {"LabWT", "WorktopsSections", "WorktopsList"})
        Show(QString::fromLatin1(name), false);
}

// Makes the controls of the three tables in one pass and leaves them hidden. The class of a
// control depends on its kind alone; the table it comes from matters just for the length of a text
// box.
void MainForm::BuildPanels() {
    for (auto [controls, count] :
         {Panel(kRoomPanel), Panel(kObjectPanel), Panel(kFurniturePanel)}) {
        for (size_t i = 0; i < count; ++i) {
            const PanelControl& c = controls[i];
            const QString kind = QString::fromLatin1(c.kind);
            const QString caption = QString::fromUtf8(c.caption);
            QWidget* widget = nullptr;
            if (kind == QLatin1String("Label")) {
                widget = new QLabel(caption, client_);
            } else if (kind == QLatin1String("TextBox")) {
                auto* box = new QLineEdit(caption, client_);
                box->setAlignment(Qt::AlignRight);
                // Four digits in a box designed for them; the room's sizes five.
                box->setTextMargins(0, 0, 0, 0);
                box->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 1px; }"));
                // Compares the address of the table, not its contents, to recognise the room's
                // rows. They accept five characters, such as 12000 for a room of 12 m, while the
                // object's boxes stop at four, so at 9999.
                box->setMaxLength(controls == kRoomPanel ? kRoomSizeDigits : 4);
                widget = box;
            } else if (kind == QLatin1String("CheckBox")) {
                widget = new QCheckBox(client_);
            } else if (kind == QLatin1String("CommandButton")) {
                widget = new QPushButton(caption, client_);
            } else if (kind == QLatin1String("ComboBox")) {
                widget = new QComboBox(client_);
            } else {
                widget = new PictureBox(client_);
            }
            // 6805 is the lower edge of the work space as designed, 705 + 6100, and serves as the
            // band's top until the layout sets another. TextAttr1Length thus starts at 6805 + 510
            // = 7315.
            Place(widget, QString::fromLatin1(c.name), kind, c.left, 6805 + c.topOffset, c.width,
                  c.height);
            widget->hide();
        }
    }
    // Has to stay after the loop that makes the boxes, and the names must be CheckBox rows, since
    // the result of the cast is used without a test. LinearArticles is made later, so this first
    // change does not reach it.
    for (const char* name : {"CheckCornice", "CheckPelmet", "CheckPlinth"})
        qobject_cast<QCheckBox*>(Widget(QString::fromLatin1(name)))->setChecked(true);
}

namespace {

// Computes the tops from the table and not from where the controls are now, so repeating a call
// with the same reference changes nothing. The setter comes in as a function because this helper
// stands outside the class.
void PanelTops(MainForm& form, std::pair<const PanelControl*, size_t> panel, int32_t reference,
               const std::function<void(const QString&, int)>& setTop) {
    (void)form;
    for (size_t i = 0; i < panel.second; ++i)
        setTop(QString::fromLatin1(panel.first[i].name), reference + panel.first[i].topOffset);
}

} // namespace

// The reference is the band's top in twips; it is read here and not changed. With 7000 the title
// goes to 7075 and the box for the length to 7510.
void MainForm::ResizeAttributs1Top(int32_t& lReference) {
    PanelTops(*this, Panel(kRoomPanel), lReference,
              [this](const QString& n, int top) { SetTop(n, top); });
}

// Moves hidden rows as well as visible ones, so a row that is shown later is already in its place.
void MainForm::ResizeAttributs2Top(int32_t& lReference) {
    PanelTops(*this, Panel(kObjectPanel), lReference,
              [this](const QString& n, int top) { SetTop(n, top); });
}

// With a reference of 7000, CheckPlinth lands at 7000 + 1440 = 8440. Lefts and sizes stay as
// BuildPanels set them.
void MainForm::ResizeAttributs3Top(int32_t& lReference) {
    PanelTops(*this, Panel(kFurniturePanel), lReference,
              [this](const QString& n, int top) { SetTop(n, top); });
}

// Panels count from 1: 1 is the room, 2 the object and 3 the furniture. Another number gives an
// empty list, and the test must come before the array is indexed.
QStringList MainForm::PanelControls(int panel) const {
    const std::pair<const PanelControl*, size_t> panels[] = {
        Panel(kRoomPanel), Panel(kObjectPanel), Panel(kFurniturePanel)};
    QStringList names;
    if (panel < 1 || panel > 3) return names;
    for (size_t i = 0; i < panels[panel - 1].second; ++i)
        names << QString::fromLatin1(panels[panel - 1].first[i].name);
    return names;
}

// Uses find so that asking for an unknown name returns null and leaves the map as it was.
QAction* MainForm::Menu(const QString& designName) const {
    auto it = menus_.find(designName);
    return it == menus_.end() ? nullptr : it->second;
}

// An unknown name gives a null rectangle, at 0, 0 and without size. The setters below would then
// start from that.
QRect MainForm::Twips(const QString& designName) const {
    auto it = twips_.find(designName);
    return it == twips_.end() ? QRect() : it->second;
}

// Menu actions are registered under design names too, but they are not widgets, so the cast turns
// them into null.
QWidget* MainForm::Widget(const QString& designName) const {
    return qobject_cast<QWidget*>(Control(designName));
}

// Stores the rectangle as asked and clamps just what the widget gets: a width of -30 stays -30 in
// the map and is placed as 0. Later changes then start from the exact twips, not from rounded
// pixels or a clamped size.
void MainForm::SetTwips(const QString& designName, QRect twips) {
    twips_[designName] = twips;
    if (QWidget* w = Widget(designName))
        PlaceTwips(w, twips.x(), twips.y(), std::max(0, twips.width()),
                   std::max(0, twips.height()));
}

// Keeps the width: moveLeft shifts the whole rectangle, where setLeft would move one edge and
// change the size.
void MainForm::SetLeft(const QString& name, int left) {
    QRect r = Twips(name);
    r.moveLeft(left);
    SetTwips(name, r);
}

// Keeps the height in the same way, which lets PanelTops move a row without resizing it.
void MainForm::SetTop(const QString& name, int top) {
    QRect r = Twips(name);
    r.moveTop(top);
    SetTwips(name, r);
}

// The left edge stays and the right one moves: a control at 45 given a width of 9000 ends at 9045.
// SetHeight does the same with the top and the lower edge.
void MainForm::SetWidth(const QString& name, int width) {
    QRect r = Twips(name);
    r.setWidth(width);
    SetTwips(name, r);
}

void MainForm::SetHeight(const QString& name, int height) {
    QRect r = Twips(name);
    r.setHeight(height);
    SetTwips(name, r);
}

// Changes visibility alone and keeps the stored rectangle, so a hidden control can still be
// placed. A name without a widget is ignored.
void MainForm::Show(const QString& name, bool visible) {
    if (QWidget* w = Widget(name)) w->setVisible(visible);
}

// Returns the stored twips rather than the widget's pixels converted back, so no rounding enters;
// the next two functions do likewise.
QRect MainForm::WorkSpaceTwips() const {
    return Twips(QStringLiteral("WorkSpace"));
}

QRect MainForm::PreviewTwips() const {
    return Twips(QStringLiteral("Preview"));
}

QRect MainForm::ObjectPictureTwips() const {
    return Twips(QStringLiteral("PictAttr2"));
}

void MainForm::SetWindowCursor(const QCursor& cursor) {
    setCursor(cursor);
}

void MainForm::UnsetWindowCursor() {
    unsetCursor();
}

// For a window, Qt's focusWidget() names the child that has the focus or would get it on
// activation, so the answer can be non-null while another window is active.
const QWidget* MainForm::FocusedControl() const {
    return focusWidget();
}

// window() stops at the nearest ancestor that is itself a window, so a control of the help box
// does not count as held here although that box has this window as its parent.
bool MainForm::HoldsWidget(const QWidget& widget) const {
    return widget.window() == this;
}

// A step outside the array gives false instead of an access past its end.
bool MainForm::StepPressed(int step) const {
    return step >= 0 && size_t(step) < step1_.size() && step1_[size_t(step)]->isChecked();
}

// Asks isHidden() rather than isVisible(): a control that is not itself hidden counts as shown
// even while the window is not on the screen yet.
bool MainForm::Shown(const QString& name) const {
    QWidget* w = Widget(name);
    return w && !w->isHidden();
}

void MainForm::resizeEvent(QResizeEvent* event) {
    Form::resizeEvent(event);
    // No Qt layout manages these two widgets, so the bar's height is read from its size hint at
    // each resize and the client area gets what is left, at least 0.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    // LayOut expects the outer size, as the constructor's design size is, so the window frame is
    // included here.
    const QRect outer = frameGeometry();
    LayOut(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
}

// Blocks until the box hides and returns with the box still alive. Both callers keep it on the
// stack, so it must not be set to delete itself on close.
void MainForm::RunModal(Form& box) {
    box.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    box.installEventFilter(&watcher);
    box.show();
    // A box that hid again while being shown has already sent its quit(), which has no effect
    // before exec(). Starting the loop then would wait for a hide event that has passed.
    if (box.isVisible()) loop.exec();
    box.removeEventFilter(&watcher);
    // This window is the active one again, as when the box came up (a window system that
    // does not give the activation back on its own gets asked for it).
    if (isVisible()) activateWindow();
}

void MainForm::ShowHelpBox() {
    HelpForm box(State(), this);
    box.Load();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen the area is a null rectangle, for which HelpBoxPlace returns 0, 0.
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    box.move(HelpBoxPlace(workArea, frameGeometry()));
    RunModal(box);
}

void MainForm::ShowAboutBox() {
    AboutForm box(State(), this);
    box.Load();
    RunModal(box);
}

// Hands the session to an optional component named in the settings and takes back part of the
// state. An empty name ends it silently; a name not listed or a component that cannot be created
// ends it with a warning, and the state is then untouched.
void MainForm::RunLinkComponent() {
    DesktopState& state = State();
    const SettingsFile settings = SettingsFile::Of(state);
    const QString component =
        settings.Text("Link", "ComponentFileName", QStringLiteral("DOV.INI read error"), 63);
    if (component.isEmpty()) return;
    // A setting of Kitchen becomes Kitchen.Link, and the list under Allowed has to hold this full
    // form.
    const QString progId = component + QStringLiteral(".Link");
    // Only a component that the installation lists may be loaded: a settings value alone
    // never makes the program run code of its choosing.
    bool allowed = false;
    // Entries are separated by semicolons; spaces around them and letter case do not matter, but
    // the whole name must match. For Kitchen.Link, the entry kitchen.link passes and Kitchen does
    // not.
    for (const QString& entry :
         settings.Text("Link", "Allowed", QString(), 1023).split(QLatin1Char(';')))
        allowed = allowed || entry.trimmed().compare(progId, Qt::CaseInsensitive) == 0;
    if (!allowed) {
        qWarning().noquote() << QStringLiteral("Dovrelia: [Link] Allowed does not list %1; "
                                               "the link component is not created")
                                    .arg(progId);
        return;
    }
    QString error;
    // Held in a member, so the component is not tied to the length of this call. Without a client
    // the result is null and error stays empty.
    oLinkComponent_ = state.orvantis ? state.orvantis->CreateObject(progId, &error) : nullptr;
    if (!oLinkComponent_) {
        qWarning().noquote() << QStringLiteral("Dovrelia: the link component %1 cannot be "
                                               "created: %2")
                                    .arg(progId, error);
        return;
    }
    // The window's place and size in twips, as single-precision values.
    const QRect frame = frameGeometry();
    auto twips = [](int pixels) { return double(float(PixelsToTwips(pixels))); };
    // The positions matter twice, for the component and for the lines that read the results back:
    // 0 is the session, 1 to 4 the place and size, 5 the scene path, 6 the view kind, 7 the step
    // and 8 the elevation. The place is that of the outer frame, the size that of the inner
    // window.
    std::vector<Value> args = {state.lSessionId, twips(frame.x()), twips(frame.y()),
                               twips(width()),   twips(height()),  state.strScenePath,
                               state.lViewKind,  state.lStep,      state.bElevation != 0};
    oLinkComponent_->Call(QStringLiteral("EntryPoint"), args, ValueKind::Long);
    // The by-reference arguments come back as the component left them.
    if (auto* v = std::get_if<int32_t>(&args[0])) state.lSessionId = *v;
    // get_if gives null when the slot now holds another type, and the state then keeps its old
    // value. Slots 1 to 4 are not read back, so a changed place or size does not move the window.
    if (auto* v = std::get_if<QString>(&args[5])) state.strScenePath = *v;
    if (auto* v = std::get_if<int32_t>(&args[6])) state.lViewKind = *v;
    if (auto* v = std::get_if<int32_t>(&args[7])) state.lStep = *v;
    // The state keeps this flag as a number and the argument travels as a bool, so it is converted
    // both ways: by != 0 going in and by this choice coming back.
    if (auto* v = std::get_if<bool>(&args[8])) state.bElevation = *v ? kTrue : kFalse;
}

void MainForm::Test() {
    QApplication::beep();
}

} // namespace dovrelia
