/*
 * Shows, for the current step and selection, the room panel, the selected object's panel or the
 * furniture panel, and writes the user's edits back to the scene engine. Refresh first fills a
 * panel, which also sets the row flags in rows_, then shows it through the SetAttributs methods,
 * which read those flags. The last text the program put in each edit box is kept in written_, so
 * that only real edits reach the engine. An edit goes from BoxFinished through
 * UpdateObjectAttributs to WriteBox, and ends with signals saying that the linear articles or the
 * work space are out of date. The free functions hold the engine queries and the display rules.
 */
#include "desktop/panels/attribute_panels.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/object_finishes.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/translation.h"
#include "platform/kernel/safe_save.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace dovrelia {

namespace {

constexpr int32_t kInfoCatalogFileName = 0;
// The kInfo numbers choose which field of an object ObjectGetInfo reads or ObjectSetInfo writes,
// so they must agree with the engine's own numbering.
constexpr int32_t kInfoDimZ = 14;
constexpr int32_t kInfoIsDimXVar = 15;
constexpr int32_t kInfoIsDimYVar = 16;
constexpr int32_t kInfoIsDimZVar = 17;
constexpr int32_t kInfoDistLeftWall = 27;
constexpr int32_t kInfoDistRightWall = 28;
constexpr int32_t kInfoOnOrUnder = 55;
constexpr int32_t kInfoIsOpen = 62;
constexpr int32_t kViewModeReal3D = 4;

// Ties an edit box to the engine field it shows and writes, so that reading, writing and
// connecting the boxes share one table.
struct BoxDesign {
    ObjectBox box;
    int32_t info;
};
// The rows must stand in the order of the ObjectBox values, because Design indexes the table by
// the value itself and does not search it. A new box needs its row at its own index.
constexpr BoxDesign kBoxes[] = {
    {ObjectBox::Width, kInfoDimX},        {ObjectBox::Depth, kInfoDimY},
    {ObjectBox::Height, kInfoDimZ},       {ObjectBox::Altitude, kInfoPosZ},
    {ObjectBox::Left, kInfoDistLeftWall}, {ObjectBox::Right, kInfoDistRightWall},
};

const BoxDesign& Design(ObjectBox box) {
    return kBoxes[int(box)];
}

// The number a text of the engine holds, or nothing.
std::optional<int32_t> Whole(const QString& text) {
    // Blanks around the number are accepted, so " 3 " gives 3, while an empty text or "2.5" gives
    // nothing and leaves the choice of a default to the caller.
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

// Exactly one: an empty selection and a multiple one both answer false, and Refresh then shows the
// room or furniture panel instead of the object's.
bool OneObjectSelected(DesktopState& state) {
    return state.orvantis->Scene().SelectionGetObjectsNb(state.lSessionId) == 1;
}

// Takes the first object of the selection, counted from 1. Callers treat an id below 0 as no
// selection; 0 is a valid id.
int32_t SelectedObject(DesktopState& state) {
    return state.orvantis->Scene().SelectionGetObjectId(state.lSessionId, 1);
}

// Works out visibility only and touches no control; Refresh applies the result. tabTexts and
// comment may stay unset, which means that their present visibility is to be left alone.
AreasDressing DressAreas(const DesktopState& state, int step, bool oneSelected) {
    AreasDressing areas;
    areas.tabs = step == 2;
    // Outside step 2 the tab texts are hidden. In step 2 they are shown if the state says they are
    // visible, and otherwise the value stays unset.
    if (!areas.tabs || state.bCatTextVisible) areas.tabTexts = areas.tabs;
    // The expanded lower left area replaces the normal one. In step 3 with one object selected,
    // expanded is false and both normal lower areas show; with none or several selected, only the
    // expanded one does.
    const bool expanded = step == 1 || (step == 3 && !oneSelected);
    areas.leftBottom = !expanded;
    areas.rightBottom = !expanded && step != 4;
    areas.leftBottomExpanded = expanded;
    const bool comment = step == 0 || step == 2;
    // The comment is hidden for certain outside steps 0 and 2. Within them it is shown when the
    // state allows it, else left as it is.
    if (!comment)
        areas.comment = false;
    else if (state.bCommentVisible)
        areas.comment = true;
    return areas;
}

// Keeps the caption up to its first colon and puts the new name after it: "Objet : Table" with the
// name "Chaise" becomes "Objet : Chaise". Without a colon the whole caption is dropped and a blank
// followed by the name remains.
QString AttributTitle(const QString& caption, const QString& name) {
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    const QString head = colon < 0 ? QString() : caption.left(colon + 1);
    return head + QLatin1Char(' ') + name;
}

// Dimensions stay as the engine's own texts, unparsed, so the boxes show them as given. A
// dimension counts as variable only when the engine answers exactly "1".
ObjectAttributs ReadObjectAttributs(DesktopState& state, int32_t id) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    ObjectAttributs a;
    a.name = scene.ObjectGetInfo(sid, id, kInfoName);
    a.width = scene.ObjectGetInfo(sid, id, kInfoDimX);
    a.depth = scene.ObjectGetInfo(sid, id, kInfoDimY);
    a.height = scene.ObjectGetInfo(sid, id, kInfoDimZ);
    a.altitude = scene.ObjectGetInfo(sid, id, kInfoPosZ);
    a.widthVariable = scene.ObjectGetInfo(sid, id, kInfoIsDimXVar) == QLatin1String("1");
    a.depthVariable = scene.ObjectGetInfo(sid, id, kInfoIsDimYVar) == QLatin1String("1");
    a.heightVariable = scene.ObjectGetInfo(sid, id, kInfoIsDimZVar) == QLatin1String("1");
    // Only "0" selects the label for the bottom altitude; any other answer, an empty one included,
    // gives the label for the top.
    a.altitudeLabel =
        Translate(state, scene.ObjectGetInfo(sid, id, kInfoOnOrUnder) == QLatin1String("0")
                             ? QStringLiteral("Altitude du bas :")
                             : QStringLiteral("Altitude du haut :"));
    return a;
}

// A type that cannot be read becomes 0. The wall distances are asked for only when the object is a
// door or window, and stay empty for the rest.
ObjectPlacement ReadObjectPlacement(DesktopState& state, int32_t id) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    ObjectPlacement placement;
    placement.type = Whole(scene.ObjectGetInfo(sid, id, kInfoType)).value_or(0);
    placement.opening = placement.type == kTypeDoor || placement.type == kTypeWindow;
    if (placement.opening) {
        placement.left = scene.ObjectGetInfo(sid, id, kInfoDistLeftWall);
        placement.right = scene.ObjectGetInfo(sid, id, kInfoDistRightWall);
    }
    return placement;
}

// An object has a wizard when its script contains a "@DLL(" call. The script is put in upper case
// first, so "@dll(" is found too.
bool ObjectHasWizard(DesktopState& state, int32_t id) {
    return state.orvantis->Scene()
        .ObjectGetScript(state.lSessionId, id)
        .trimmed()
        .toUpper()
        .contains(QLatin1String("@DLL("));
}

// A state that cannot be read counts as 0, which the callers treat as not open.
int32_t ObjectOpeningState(DesktopState& state, int32_t id) {
    return Whole(state.orvantis->Scene().ObjectGetInfo(state.lSessionId, id, kInfoIsOpen))
        .value_or(0);
}

void ExportObjectPicture(DesktopState& state, int32_t id, int32_t opened, const QString& path,
                         QSize pixels) {
    // The same file name serves for each object, so the old picture goes first: if the export
    // fails, no picture of the previous object is left to be loaded.
    QFile::remove(path);
    // The panel's own picture, read back at once and drawn again at each showing of the
    // panel: not flushed to the disk.
    const platform::ScratchSaves scratch;
    // The export must run while the scratch object above is alive, since its effect is tied to
    // that scope.
    state.orvantis->Scene().ObjectExportImage(state.lSessionId, id, opened, kViewModeReal3D, path,
                                              pixels.width(), pixels.height(), QString(), false, 75,
                                              1);
}

// The tip names what a click will do, not the present state: 1 (open) gives "Fermer", anything
// else "Ouvrir".
QString ObjectPictureTip(DesktopState& state, int32_t opened) {
    return Translate(state, opened == 1 ? QStringLiteral("Fermer") : QStringLiteral("Ouvrir"));
}

// The state is read from the one object given, but the opening or closing applies to the whole
// selection. The returned value is the state asked for, 1 or 0, and is not read back from the
// engine.
int32_t ToggleSelectionOpening(DesktopState& state, int32_t id) {
    auto& scene = state.orvantis->Scene();
    if (ObjectOpeningState(state, id) == 1) {
        scene.SelectionClose(state.lSessionId);
        return 0;
    }
    scene.SelectionOpen(state.lSessionId);
    return 1;
}

// The worktops are laid again on each call, whatever the answer. The answer only tells the caller
// whether the linear articles must follow: in the placing step it is true in an elevation and
// false in the plan, unless perspectiveStep is set.
bool RelayAfterObjectEdit(DesktopState& state, bool perspectiveStep, bool placingStep) {
    state.orvantis->Scene().EditPlaceLinearObject(state.lSessionId, state.strWorktopsCatalog,
                                                  state.strWorktopReference,
                                                  QString::number(state.lWorktopFinish), 1);
    // The linear articles show in the 3D view and in an elevation of the placing step.
    return perspectiveStep || (state.bElevation != kFalse && placingStep);
}

int32_t ObjectBoxInfo(ObjectBox box) {
    return Design(box).info;
}

AttributePanels::AttributePanels(DesignSession& session, WindowControls& window,
                                 const Controls& controls)
    : session_(session), window_(window), controls_(controls) {
    // The session is held by reference and must outlive this object. The two lists also pass by
    // reference, so what one call removes from them is gone for the next finish line.
    out_.fillGenericFinishesList = [&session](QComboBox* combo, QLabel* label, QString& types,
                                              QString& finishes) {
        return FillGenericFinishesList(session.State(), combo, label, types, finishes);
    };

    for (const BoxDesign& d : kBoxes) {
        QLineEdit* box = Box(d.box);
        if (box == nullptr) continue;
        // The text present at the start becomes the reference for BoxChanged, so leaving a box
        // that was never edited writes nothing.
        written_[d.box] = box->text();
        const ObjectBox which = d.box;
        // An edit applies once the user confirms it: Enter, or the focus leaving the box.
        connect(box, &QLineEdit::editingFinished, this, [this, which] { BoxFinished(which); });
    }
    if (PictureBox* picture = controls_.objectPicture) {
        picture->setCursor(Qt::PointingHandCursor);
        connect(picture, &PictureBox::Clicked, this, [this] { PictureClick(); });
    }
    if (QPushButton* button = controls_.configure)
        connect(button, &QPushButton::clicked, this, [this] { ConfigClick(); });
    // The line number is captured by value, because the handler runs long after the loop has
    // ended. Lines without a combo are skipped.
    for (int n = 1; n <= 5; ++n)
        if (QComboBox* combo = controls_.objectLines.Combo(n))
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, n] { ComboAttr2FinClick(session_.State(), *this, controls_.objectLines, n); });
}

AttributePanels::~AttributePanels() = default;

// Must run after a change of step or selection for the panels to follow it. A step outside 0 to 4
// changes nothing at all.
void AttributePanels::Refresh() {
    DesktopState& state = session_.State();
    if (state.lStep < 0 || state.lStep > 4) return;
    const bool one = OneObjectSelected(state);
    const int step = state.lStep;
    // Hiding a box that has the focus makes it lose it, which can fire editingFinished. The flag
    // makes BoxFinished ignore this, so that a half-typed value is not applied while the panels
    // change.
    refreshing_ = true;
    switch (step) {
    case 0:
        if (one) {
            // Filling comes before showing, since SetAttributs2 decides each row from the flags
            // that FillObjectPanel has just set.
            FillObjectPanel(step);
            SetAttributs1(false);
            SetAttributs3(false);
            SetAttributs2(true);
        } else {
            SetAttributs2(false);
            SetAttributs3(false);
            SetAttributs1(true);
        }
        break;
    // The furniture panel shows here even with one object selected, and FillFurniturePanel itself
    // hides the two other panels.
    case 1:
        FillFurniturePanel(step);
        break;
    case 2:
    case 3:
        // The room panel is hidden here because FillFurniturePanel hides it only in step 1.
        SetAttributs1(false);
        if (one) {
            FillObjectPanel(step);
            SetAttributs2(true);
            SetAttributs3(false);
        } else {
            FillFurniturePanel(step);
        }
        break;
    // Only step 4 gets here, the range having been checked above; it has no attribute panel.
    default:
        SetAttributs1(false);
        SetAttributs2(false);
        SetAttributs3(false);
        break;
    }
    refreshing_ = false;

    // The dressing of the lower and right areas.
    const AreasDressing areas = DressAreas(state, step, one);
    const AttributeParts& parts = controls_.parts;
    parts.catalogTabs.Show(areas.tabs);
    // An unset value is not the same as false: the texts then keep whatever visibility they had.
    // The comment below follows the same rule.
    if (areas.tabTexts) parts.catalogTabTexts.Show(*areas.tabTexts);
    parts.leftBottomArea.Show(areas.leftBottom);
    parts.rightBottomArea.Show(areas.rightBottom);
    parts.leftBottomAreaExpanded.Show(areas.leftBottomExpanded);
    if (areas.comment) parts.comment.Show(*areas.comment);
}

namespace {

// Finish line n of a panel: its label, then its combo.
void ShowFinishLine(const FinishLines& lines, int line, bool visible) {
    if (QLabel* label = lines.Label(line)) label->setVisible(visible);
    if (QComboBox* combo = lines.Combo(line)) combo->setVisible(visible);
}

} // namespace

void AttributePanels::SetAttributs1(bool visible) {
    controls_.parts.roomPanel.Show(visible);
}

// A row shows only if both the panel and its own flag in rows_ allow it. Hiding leaves the flags
// as they are, so they must be refilled before the panel is shown for another object.
void AttributePanels::SetAttributs2(bool visible) {
    const AttributeParts& parts = controls_.parts;
    parts.objectPanel.Show(visible);
    parts.objectPicture.Show(visible && rows_.picture);
    parts.objectRotation.Show(visible && rows_.rotation);
    parts.objectLeftDistance.Show(visible && rows_.left);
    parts.objectRightDistance.Show(visible && rows_.right);
    for (int n = 1; n <= FinishLines::kCount; ++n)
        ShowFinishLine(controls_.objectLines, n, visible && rows_.objectFinishes[size_t(n - 1)]);
    parts.objectConfigure.Show(visible && rows_.configure);
}

// Works as SetAttributs2 does, with the flags that FillFurniturePanel sets.
void AttributePanels::SetAttributs3(bool visible) {
    const AttributeParts& parts = controls_.parts;
    parts.furniturePanel.Show(visible);
    for (int n = 1; n <= FinishLines::kCount; ++n)
        ShowFinishLine(controls_.furnitureLines, n,
                       visible && rows_.furnitureFinishes[size_t(n - 1)]);
    parts.worktopAndLinearRows.Show(visible && rows_.worktopAndLinear);
}

// Fills a box and makes its content the new reference for BoxChanged. The reference is read back
// from the box: were "12345" cut to "1234", comparing with the full text would report an edit
// nobody made.
void AttributePanels::SetBoxText(ObjectBox box, const QString& text) {
    QLineEdit* edit = Box(box);
    if (edit == nullptr) return;
    edit->setText(text);
    // What the box holds (it keeps four characters at most) is what the object has.
    written_[box] = edit->text();
}

// Needs a selected object, which Refresh makes sure of. It fills the controls and sets the row
// flags but shows nothing; SetAttributs2 must follow.
void AttributePanels::FillObjectPanel(int step) {
    DesktopState& state = session_.State();
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const int32_t id = SelectedObject(state);
    const ObjectAttributs attributs = ReadObjectAttributs(state, id);

    // The label's present text serves as the caption, and the previous name after the colon is
    // replaced, so names do not pile up from one refresh to the next.
    if (QLabel* title = controls_.objectTitle)
        title->setText(AttributTitle(title->text(), attributs.name));

    bRefreshingAttributs_ = true;
    SetBoxText(ObjectBox::Width, attributs.width);
    SetBoxText(ObjectBox::Depth, attributs.depth);
    SetBoxText(ObjectBox::Height, attributs.height);
    SetBoxText(ObjectBox::Altitude, attributs.altitude);
    bRefreshingAttributs_ = false;

    const std::pair<ObjectBox, bool> variable[] = {{ObjectBox::Width, attributs.widthVariable},
                                                   {ObjectBox::Depth, attributs.depthVariable},
                                                   {ObjectBox::Height, attributs.heightVariable}};
    // A fixed dimension stays visible but cannot be edited. The altitude is not in this table, so
    // its box keeps the enabled state it had.
    for (const auto& [box, enabled] : variable)
        if (QLineEdit* edit = Box(box)) edit->setEnabled(enabled);

    if (QLabel* altitude = controls_.altitudeLabel) altitude->setText(attributs.altitudeLabel);

    // A door or window shows its distances to the wall corners and cannot be turned; anything
    // else turns and has no such distances.
    int32_t type = 0;
    // Sets the outer type as well as the row flags, so it must have run in both branches before
    // the wall test at the end.
    auto readType = [&] {
        const ObjectPlacement placement = ReadObjectPlacement(state, id);
        type = placement.type;
        rows_.left = placement.opening;
        rows_.right = placement.opening;
        rows_.rotation = !placement.opening;
        if (placement.opening) {
            // Filled as the dimensions are: showing a selection writes nothing to the engine.
            bRefreshingAttributs_ = true;
            SetBoxText(ObjectBox::Left, placement.left);
            SetBoxText(ObjectBox::Right, placement.right);
            bRefreshingAttributs_ = false;
        }
    };
    auto readScript = [&] { rows_.configure = ObjectHasWizard(state, id); };

    if (step == 0) {
        readType();
        rows_.objectFinishes.fill(false);
        readScript();
    } else {
        rows_.left = false;
        rows_.right = false;
        QString types, finishes;
        SplitFinishesConfiguration(scene.ObjectGetFinishesConfig(sid, id), types, finishes);
        for (int n = 1; n <= 5; ++n)
            rows_.objectFinishes[size_t(n - 1)] =
                FillObjectFinishesList(state, controls_.objectLines.Combo(n),
                                       controls_.objectLines.Label(n), id, types, finishes);
        readScript();
        readType();
    }

    // A wall has no picture: the row is hidden and the export is spared. Other objects are drawn
    // in their present opening state.
    if (type == kTypeWall) {
        rows_.picture = false;
    } else {
        RefreshObjectPicture(id, OpeningState(id));
        rows_.picture = true;
    }
}

// Fills the panel from the generic finishes, not from an object, then shows it and hides the
// object panel. Unlike FillObjectPanel, it needs no SetAttributs call after it.
void AttributePanels::FillFurniturePanel(int step) {
    DesktopState& state = session_.State();
    QString types, finishes;
    SplitFinishesConfiguration(
        state.orvantis->Scene().GenericGetFinishesConfig(state.lSessionId, 1), types, finishes);
    // Each fill takes the head of both lists.
    for (int n = 1; n <= 5; ++n)
        rows_.furnitureFinishes[size_t(n - 1)] = out_.fillGenericFinishesList(
            controls_.furnitureLines.Combo(n), controls_.furnitureLines.Label(n), types, finishes);
    // Emitted before the panel is shown, so directly connected receivers can fill their own rows
    // first.
    emit furniturePanelFilled(step);
    // The worktop and linear rows belong to steps 1 and 3; step 2 shows the furniture panel
    // without them. The flag must be set before SetAttributs3 reads it.
    rows_.worktopAndLinear = step == 1 || step == 3;
    if (step == 1) SetAttributs1(false);
    SetAttributs2(false);
    SetAttributs3(true);
}

int32_t AttributePanels::OpeningState(int32_t objectId) {
    return ObjectOpeningState(session_.State(), objectId);
}

// The opening state given decides both the picture and its tip, so the two agree. The tip is set
// even when there is no folder and the picture is cleared.
void AttributePanels::RefreshObjectPicture(int32_t objectId, int32_t opened) {
    DesktopState& state = session_.State();
    PictureBox* picture = controls_.objectPicture;
    if (picture == nullptr) return;
    if (state.sessionImageFolder.isEmpty()) {
        // No folder to draw in: no picture rather than one of another object.
        picture->ClearPicture();
    } else {
        const QString file = session_.ImageFile(QStringLiteral("ATTR2.JPG"));
        const QRect twips = window_.ObjectPictureTwips();
        ExportObjectPicture(state, objectId, opened, file,
                            QSize(TwipsToPixels(twips.width()), TwipsToPixels(twips.height())));
        picture->LoadPicture(file);
    }
    picture->setToolTip(ObjectPictureTip(state, opened));
}

// Compares texts, not numbers: "060" against "60" counts as an edit. A missing box is unchanged,
// and a box with no recorded text is changed.
bool AttributePanels::BoxChanged(ObjectBox box) const {
    const QLineEdit* edit = Box(box);
    if (edit == nullptr) return false;
    const auto it = written_.find(box);
    return it == written_.end() || it->second != edit->text();
}

// Enter and the later loss of focus can both end the same edit. The second finds the text equal to
// the one WriteBox recorded and stops here. The codes passed on are 1 for left, 2 for right and 0
// for the dimensions and altitude.
void AttributePanels::BoxFinished(ObjectBox box) {
    // A box the program fills or hides applies nothing; nor does one left unchanged.
    if (refreshing_ || bRefreshingAttributs_ || !BoxChanged(box)) return;
    switch (box) {
    case ObjectBox::Left:
        UpdateObjectAttributs(1);
        break;
    case ObjectBox::Right:
        UpdateObjectAttributs(2);
        break;
    default:
        UpdateObjectAttributs(0);
        break;
    }
}

// Answers whether a value was sent, not whether it was accepted. If 75 is typed over 60 and the
// engine keeps 60, the box returns to 60 and the answer is still true. A missing box counts as
// unchanged, so Box(box) is not null past this test.
bool AttributePanels::WriteBox(int32_t objectId, ObjectBox box) {
    if (!BoxChanged(box)) return false;
    DesktopState& state = session_.State();
    const QString text = Box(box)->text();
    // As typed: the engine reads it as a length in its unit and ignores what it cannot read.
    auto& scene = state.orvantis->Scene();
    scene.ObjectSetInfo(state.lSessionId, objectId, text, ObjectBoxInfo(box));
    // The box shows what the object took: a size it cannot take (no room to grow, out of its
    // limits, the engine telling the designer why) leaves the one it kept.
    bRefreshingAttributs_ = true;
    SetBoxText(box, scene.ObjectGetInfo(state.lSessionId, objectId, ObjectBoxInfo(box)));
    bRefreshingAttributs_ = false;
    written_[box] = Box(box)->text();
    return true;
}

// Takes the code from BoxFinished, writes the boxes concerned, and only if something was sent lays
// the worktops again and tells the rest of the program.
void AttributePanels::UpdateObjectAttributs(int32_t lModifiedAttribut) {
    DesktopState& state = session_.State();
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const int32_t id = SelectedObject(state);
    // Object 0 is an object (often a wall of the template); below 0 nothing is selected.
    if (id < 0) return;
    bool wrote = false;
    if (lModifiedAttribut == 1 || lModifiedAttribut == 2) {
        const bool left = lModifiedAttribut == 1;
        wrote = WriteBox(id, left ? ObjectBox::Left : ObjectBox::Right);
        if (wrote) {
            // The opening moved along its wall: the other distance follows.
            const ObjectBox other = left ? ObjectBox::Right : ObjectBox::Left;
            bRefreshingAttributs_ = true;
            SetBoxText(other, scene.ObjectGetInfo(sid, id, Design(other).info));
            bRefreshingAttributs_ = false;
        }
    } else {
        // All four boxes are tried, and WriteBox skips the unchanged ones. The call stands before
        // "|| wrote" on purpose: the other way round, the first write would stop the remaining
        // boxes from being written.
        for (ObjectBox box :
             {ObjectBox::Width, ObjectBox::Depth, ObjectBox::Height, ObjectBox::Altitude})
            wrote = WriteBox(id, box) || wrote;
    }
    if (!wrote) return;

    // The worktops are laid again inside this call, before either signal, so receivers find them
    // up to date. The work space signal comes last, after the one for the linear articles.
    if (RelayAfterObjectEdit(state, window_.StepPressed(3), window_.StepPressed(2)))
        emit linearArticlesOutdated(
            state.strCabinetsCatalog,
            DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString()));
    emit workSpaceOutdated();
}

// The opening state is read again from the engine, so an open object is still drawn open with its
// new finish.
void AttributePanels::ObjectFinishesChanged(int32_t objectId) {
    RefreshObjectPicture(objectId, OpeningState(objectId));
    emit workSpaceOutdated();
}

void AttributePanels::PictureClick() {
    DesktopState& state = session_.State();
    const int32_t id = SelectedObject(state);
    if (id < 0) return;
    // The toggle runs first, as an argument, so the picture is exported in the new state. An open
    // object is closed, 0 comes back, and the tip becomes "Ouvrir".
    RefreshObjectPicture(id, ToggleSelectionOpening(state, id));
    emit workSpaceOutdated();
}

void AttributePanels::ConfigClick() {
    DesktopState& state = session_.State();
    const int32_t id = SelectedObject(state);
    if (id < 0) return;
    // The wizard's outcome is not looked at, so the work space is reported out of date whatever
    // the user did in it.
    state.orvantis->Scene().ObjectWizard(state.lSessionId, id);
    emit workSpaceOutdated();
}

} // namespace dovrelia
