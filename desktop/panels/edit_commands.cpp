#include "desktop/panels/edit_commands.h"

#include "desktop/client/locale.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/panel_host.h"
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
constexpr const char* kShortcutItems[] = {"mnuEditUndo", "mnuEditRETABLIR", "mnuEditSUPPR",
                                          "mnuEditSELALL"};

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

EditCommands::EditCommands(PanelHost& window) : window_(window) {
    generateLinearArticles = [this](const QString& catalog, const QString& password) {
        window_.GenerateLinearArticles(catalog, password);
    };
    if (QAction* edit = window_.Menu(QStringLiteral("mnuEdit")); edit && edit->menu())
        connect(edit->menu(), &QMenu::aboutToShow, this, &EditCommands::UpdateMenu);
    auto on = [this](const char* name, void (EditCommands::*command)()) {
        if (QAction* item = Item(name))
            connect(item, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    on("mnuEditUndo", &EditCommands::Undo);
    on("mnuEditRETABLIR", &EditCommands::Redo);
    on("mnuEditSUPPR", &EditCommands::Delete);
    on("mnuEditSELALL", &EditCommands::SelectAll);
    auto button = [this](const char* name, void (EditCommands::*command)()) {
        if (auto* b = qobject_cast<QAbstractButton*>(window_.Widget(QString::fromLatin1(name))))
            connect(b, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
    };
    button("ButtonAttr2RotL", &EditCommands::TurnLeft);
    button("ButtonAttr2RotR", &EditCommands::TurnRight);
    if (auto* angle = qobject_cast<QLineEdit*>(window_.Widget(QStringLiteral("TextAttr2Rot")))) {
        angle->setText(QStringLiteral("0"));
        angle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        angle->setMaxLength(4);
    }
    // A click on the work space takes the focus from the panels' text boxes, so that Del then
    // deletes the selection rather than a character.
    window_.WorkSpace()->setFocusPolicy(Qt::ClickFocus);
    // Qt does not open the menu for a shortcut: the update is run when the key is looked at.
    qApp->installEventFilter(this);
}

EditCommands::~EditCommands() = default;

QAction* EditCommands::Item(const char* name) const {
    return window_.Menu(QString::fromLatin1(name));
}

bool EditCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    // The key is offered to the focus object first, then to its parents: one update for it.
    if (watched == nullptr || watched != QGuiApplication::focusObject()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_.Window()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const char* name : kShortcutItems) {
        QAction* item = Item(name);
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
    DesktopState& state = window_.State();
    auto& scene = state.orvantis->Scene();
    Item("mnuEditUndo")->setEnabled(scene.EditIsUndoPossible(state.lSessionId));
    Item("mnuEditRETABLIR")->setEnabled(scene.EditIsRedoPossible(state.lSessionId));
    const QWidget* active = window_.Window().focusWidget();
    const bool textBox = active != nullptr && KindName(active) == QLatin1String("TextBox");
    const bool none = scene.SelectionGetObjectsNb(state.lSessionId) == 0;
    Item("mnuEditSUPPR")->setEnabled(!textBox && !none);
}

void EditCommands::Undo() {
    DesktopState& state = window_.State();
    state.orvantis->Scene().EditUndo(state.lSessionId);
    window_.WorkSpaceRefresh();
    window_.AttributsRefresh();
}

void EditCommands::Redo() {
    Undo();
}

void EditCommands::Delete() {
    DesktopState& state = window_.State();
    state.orvantis->Scene().EditDelete(state.lSessionId);
    PlaceWorktops();
    // The linear articles show in an elevation of the placing step and in the 3D step.
    if ((state.bElevation != kFalse && state.lStep == 2) || state.lStep == 3)
        RegenerateLinearArticles();
    window_.WorkSpaceRefresh();
    window_.AttributsRefresh();
}

void EditCommands::SelectAll() {
    DesktopState& state = window_.State();
    RemoveOverlay();
    state.orvantis->Scene().EditSelectAll(state.lSessionId);
    ShowOverlay();
    window_.AttributsRefresh();
}

void EditCommands::TurnLeft() {
    Turn(1.0);
}

void EditCommands::TurnRight() {
    Turn(-1.0);
}

void EditCommands::Turn(double sign) {
    DesktopState& state = window_.State();
    auto* box = qobject_cast<QLineEdit*>(window_.Widget(QStringLiteral("TextAttr2Rot")));
    if (box == nullptr) return;
    const std::optional<double> angle = ParseUserNumber(box->text(), SystemDecimalSeparator());
    if (!angle) {
        box->setText(QStringLiteral("0"));
        return;
    }
    // 0 - a rather than -a: a turn by "0" to the right is no negative zero.
    state.orvantis->Scene().SelectionRotate(state.lSessionId, sign > 0 ? *angle : 0.0 - *angle, 0,
                                            0);
    PlaceWorktops();
    // Unlike a delete, only the 3D step regenerates them after a turn.
    if (state.lStep == 3) RegenerateLinearArticles();
    window_.WorkSpaceRefresh();
}

void EditCommands::PlaceWorktops() {
    DesktopState& state = window_.State();
    state.orvantis->Scene().EditPlaceLinearObject(state.lSessionId, state.strWorktopsCatalog,
                                                  state.strWorktopReference,
                                                  QString::number(state.lWorktopFinish), 1);
}

void EditCommands::RegenerateLinearArticles() {
    DesktopState& state = window_.State();
    generateLinearArticles(state.strCabinetsCatalog,
                           DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString()));
}

void EditCommands::RemoveOverlay() {
    DesktopState& state = window_.State();
    if (state.orvantis->Scene().SelectionGetObjectsNb(state.lSessionId) <= 0) return;
    const QImage& overlay = window_.SelectionImage();
    if (!overlay.isNull()) window_.WorkSpace()->PaintPicture(overlay, 0, 0, RasterOp::SourceInvert);
}

void EditCommands::ShowOverlay() {
    DesktopState& state = window_.State();
    auto& scene = state.orvantis->Scene();
    // Nothing selected, nothing to show (the engine may leave an older picture in the folder).
    if (scene.SelectionGetObjectsNb(state.lSessionId) <= 0) return;
    if (state.sessionImageFolder.isEmpty()) return;
    const QString path = window_.ImageFile(QStringLiteral("SELIMAGE.BMP"));
    scene.FileExportSelectionImage(state.lSessionId, path, state.iWorkSpaceWidth,
                                   state.iWorkSpaceHeight);
    const QImage overlay(path);
    // A picture that could not be read paints nothing, and the next removal paints nothing.
    window_.SelectionImage() =
        overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
    if (!window_.SelectionImage().isNull())
        window_.WorkSpace()->PaintPicture(window_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
}

} // namespace dovrelia
