#include "desktop/panels/edit_commands.h"

#include "desktop/client/locale.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/panel_host.h"
#include "desktop/panels/units_against_walls.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/picture_box.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>

namespace dovrelia {

namespace {

// The items whose shortcut the menu's update must see first.

} // namespace

std::optional<double> ParseUserNumber(const QString& text, const QString& separator) {
    const QString sep =
        QRegularExpression::escape(separator.isEmpty() ? QStringLiteral(".") : separator);
    const QRegularExpression form(QStringLiteral("^\\s*[+-]?(\\d+(%1\\d*)?|%1\\d+)"
                                                 "([eE][+-]?\\d+)?\\s*$")
                                      .arg(sep));
    if (!form.match(text).hasMatch()) return std::nullopt;
    QString plain = text.trimmed();
    if (!separator.isEmpty()) plain.replace(separator, QStringLiteral("."));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok) return std::nullopt; // too large to hold
    return value;
}

namespace {

// The worktops laid again after the scene changed under them.
void PlaceWorktops(DesktopState& state) {
    state.orvantis->Scene().EditPlaceLinearObject(state.lSessionId, state.strWorktopsCatalog,
                                                  state.strWorktopReference,
                                                  QString::number(state.lWorktopFinish), 1);
}

EditRepairs RelayLinearArticles(const DesktopState& state, bool relay) {
    EditRepairs repairs;
    repairs.relayLinearArticles = relay;
    if (relay)
        repairs.password =
            DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString());
    return repairs;
}

} // namespace

EditMenuItems ReadEditMenu(DesktopState& state, bool textBoxFocused) {
    auto& scene = state.orvantis->Scene();
    EditMenuItems items;
    items.undo = scene.EditIsUndoPossible(state.lSessionId);
    items.redo = scene.EditIsRedoPossible(state.lSessionId);
    const bool none = scene.SelectionGetObjectsNb(state.lSessionId) == 0;
    items.del = !textBoxFocused && !none;
    return items;
}

void UndoEdit(DesktopState& state) {
    state.orvantis->Scene().EditUndo(state.lSessionId);
}

EditRepairs DeleteSelection(DesktopState& state) {
    state.orvantis->Scene().EditDelete(state.lSessionId);
    PlaceWorktops(state);
    // The engine's delete has laid again the trims the deleted units carried. Generating the
    // linear articles again here, in whatever step, would lay every run anew and bring back a
    // trim the designer deleted (a cornice's return) with the very delete that took it away.
    return RelayLinearArticles(state, false);
}

void SelectAllObjects(DesktopState& state) {
    state.orvantis->Scene().EditSelectAll(state.lSessionId);
}

bool HasSelection(DesktopState& state) {
    return state.orvantis->Scene().SelectionGetObjectsNb(state.lSessionId) > 0;
}

bool ExportSelectionPicture(DesktopState& state, const QString& path) {
    // Nothing selected, nothing to show (the engine may leave an older picture in the folder).
    if (!HasSelection(state)) return false;
    if (state.sessionImageFolder.isEmpty()) return false;
    state.orvantis->Scene().FileExportSelectionImage(state.lSessionId, path, state.iWorkSpaceWidth,
                                                     state.iWorkSpaceHeight);
    return true;
}

std::optional<EditRepairs> TurnSelection(DesktopState& state, const QString& angleText, double sign,
                                         const QString& separator) {
    const std::optional<double> angle = ParseUserNumber(angleText, separator);
    if (!angle) return std::nullopt;
    // 0 - a rather than -a: a turn by "0" to the right is no negative zero.
    const double turn = sign > 0 ? *angle : 0.0 - *angle;
    state.orvantis->Scene().SelectionRotate(state.lSessionId, turn, 0, 0);
    // Turned about its middle, a unit that now has its back to a wall stands off it (or in it)
    // by half the difference of its width and depth: it comes to rest on the wall, in the
    // turn's own step, the pushes settling it against its neighbours there as after a drop.
    if (const std::optional<UnitOffItsWall> off = FindUnitTurnedOffItsWall(state))
        MoveSelectionAgain(state, *off, 0, 1);
    PlaceWorktops(state);
    // Unlike a delete, only the 3D step regenerates them after a turn.
    return RelayLinearArticles(state, state.lStep == 3);
}

EditCommands::EditCommands(DesignSession& session, SelectionOverlays& overlays,
                           WindowControls& window, WallViews& walls, const EditControls& controls)
    : session_(session), overlays_(overlays), window_(window), walls_(walls), controls_(controls) {
    if (controls_.menu)
        connect(controls_.menu, &QMenu::aboutToShow, this, &EditCommands::UpdateMenu);
    auto on = [this](QAction* item, void (EditCommands::*command)()) {
        if (item) connect(item, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    on(controls_.undo, &EditCommands::Undo);
    on(controls_.redo, &EditCommands::Redo);
    on(controls_.del, &EditCommands::Delete);
    on(controls_.selectAll, &EditCommands::SelectAll);
    auto button = [this](QAbstractButton* b, void (EditCommands::*command)()) {
        if (b) connect(b, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
    };
    button(controls_.turnLeft, &EditCommands::TurnLeft);
    button(controls_.turnRight, &EditCommands::TurnRight);
    if (QLineEdit* angle = controls_.angle) {
        angle->setText(QStringLiteral("0"));
        angle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        angle->setMaxLength(4);
    }
    // A click on the work space takes the focus from the panels' text boxes, so that Del then
    // deletes the selection rather than a character.
    if (controls_.workSpace) controls_.workSpace->setFocusPolicy(Qt::ClickFocus);
    // Qt does not open the menu for a shortcut: the update is run when the key is looked at.
    qApp->installEventFilter(this);
}

EditCommands::~EditCommands() = default;

bool EditCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    // The key is offered to the focus object first, then to its parents: one update for it.
    if (watched == nullptr || watched != QGuiApplication::focusObject()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !window_.HoldsWidget(*widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* item : {controls_.undo, controls_.redo, controls_.del, controls_.selectAll}) {
        if (item == nullptr || !item->shortcuts().contains(pressed)) continue;
        UpdateMenu();
        // A disabled item leaves the key to the focused control (Del to a text box).
        if (!item->isEnabled()) return false;
        // An enabled item acts, even over a text box's own use of the key.
        key->ignore();
        return true;
    }
    return false;
}

void EditCommands::UpdateMenu() {
    const QWidget* active = window_.FocusedControl();
    const EditMenuItems items = ReadEditMenu(
        session_.State(), active != nullptr && KindName(active) == QLatin1String("TextBox"));
    if (controls_.undo) controls_.undo->setEnabled(items.undo);
    if (controls_.redo) controls_.redo->setEnabled(items.redo);
    if (controls_.del) controls_.del->setEnabled(items.del);
}

void EditCommands::Undo() {
    UndoEdit(session_.State());
    ShowWallsAsTheViewWants();
    emit workSpaceOutdated();
    emit attributesOutdated();
    // An undone change of the room's size gives the room its former size.
    emit roomSizesOutdated();
}

void EditCommands::Redo() {
    Undo();
}

// The undo puts back the walls, and what stands against them, as they were when the edit was
// kept, whatever the view then showed; the view shown now has them again as it wants them (the
// walls facing the 3D camera hidden, every wall whole elsewhere). Neither takes an undo step.
void EditCommands::ShowWallsAsTheViewWants() {
    const DesktopState& state = session_.State();
    if (state.lViewKind < 0) return; // the step shows no view
    walls_.ShowAllWalls();
    if (state.lStep == 3 && state.bHideBackwardWalls) walls_.HideFacingWalls();
}

void EditCommands::Delete() {
    Repair(DeleteSelection(session_.State()));
    emit workSpaceOutdated();
    emit attributesOutdated();
}

void EditCommands::SelectAll() {
    RemoveOverlay();
    SelectAllObjects(session_.State());
    ShowOverlay();
    emit attributesOutdated();
}

void EditCommands::TurnLeft() {
    Turn(1.0);
}

void EditCommands::TurnRight() {
    Turn(-1.0);
}

void EditCommands::Turn(double sign) {
    QLineEdit* box = controls_.angle;
    if (box == nullptr) return;
    const std::optional<EditRepairs> repairs =
        TurnSelection(session_.State(), box->text(), sign, SystemDecimalSeparator());
    if (!repairs) {
        box->setText(QStringLiteral("0"));
        return;
    }
    Repair(*repairs);
    emit workSpaceOutdated();
}

void EditCommands::Repair(const EditRepairs& repairs) {
    if (repairs.relayLinearArticles)
        emit linearArticlesOutdated(session_.State().strCabinetsCatalog, repairs.password);
}

void EditCommands::RemoveOverlay() {
    if (!HasSelection(session_.State())) return;
    const QImage& overlay = overlays_.SelectionImage();
    if (!overlay.isNull() && controls_.workSpace)
        controls_.workSpace->PaintPicture(overlay, 0, 0, RasterOp::SourceInvert);
}

void EditCommands::ShowOverlay() {
    const QString path = session_.ImageFile(QStringLiteral("SELIMAGE.BMP"));
    if (!ExportSelectionPicture(session_.State(), path)) return;
    const QImage overlay(path);
    // A picture that could not be read paints nothing, and the next removal paints nothing.
    overlays_.SelectionImage() =
        overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
    if (!overlays_.SelectionImage().isNull() && controls_.workSpace)
        controls_.workSpace->PaintPicture(overlays_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
}

} // namespace dovrelia
