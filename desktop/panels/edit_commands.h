// The Edit menu of the main window (undo, redo, delete, select all) and the two buttons of the
// selected-object panel that turn the selection by the angle typed beside them. Each command is
// one engine call followed by the repairs the program needs: the worktops laid again, the linear
// articles regenerated where they show, the view exported again and the panels refilled.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;

namespace dovrelia {

class DesignSession;
class PictureBox;
class SelectionOverlays;
class WallViews;
class WindowControls;
struct DesktopState;

// The text as a number the way the user's settings write one: blanks around it, a sign, digits
// with at most one decimal separator (`separator`, the system's) and an exponent. Nothing for
// any other text.
std::optional<double> ParseUserNumber(const QString& text, const QString& separator);

// The Edit menu's items as the engine and the focus allow them.
struct EditMenuItems {
    bool undo = false;
    bool redo = false;
    // Delete: something selected and no text box with the focus (Del is then the box's).
    bool del = false;
};
// The items' states, `textBoxFocused` when a text box of the window has the focus.
EditMenuItems ReadEditMenu(DesktopState& state, bool textBoxFocused);

// What a command leaves to the window after the engine's call and the worktops laid again.
struct EditRepairs {
    // The linear articles regenerated from the cabinets catalogue, with this password (the
    // stored one decoded; empty when it does not decode).
    bool relayLinearArticles = false;
    QString password;
};

// Undoes the engine's last action (undoing again restores it: the engine keeps one action and
// its reverse).
void UndoEdit(DesktopState& state);
// Deletes the selection and lays the worktops again. The linear articles are not generated
// again in any step: the engine's delete lays again what the deleted units carried and leaves
// the trims the designer deleted away.
EditRepairs DeleteSelection(DesktopState& state);
// Selects every object.
void SelectAllObjects(DesktopState& state);
// Whether anything is selected, so that the selection's picture is on the work space.
bool HasSelection(DesktopState& state);
// Writes the selection's picture at the work space's size to `path`; false, asking for no
// picture, when nothing is selected or the session has no image folder.
bool ExportSelectionPicture(DesktopState& state, const QString& path);
// Turns the selection by the angle typed (left for a positive `sign`, right else) and lays the
// worktops again; the linear articles follow in the 3D step only. Nothing, asking the engine
// nothing, when the text is no number as the settings write one with `separator`: the box goes
// back to "0".
std::optional<EditRepairs> TurnSelection(DesktopState& state, const QString& angleText, double sign,
                                         const QString& separator);

// The window's controls the commands work: the Edit menu and its items, the selection's
// turning buttons and its angle box (null where the window has none), and the work space, where
// the selection's overlay shows and whose click takes the focus from the text boxes.
struct EditControls {
    QMenu* menu = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* del = nullptr;
    QAction* selectAll = nullptr;
    QAbstractButton* turnLeft = nullptr;
    QAbstractButton* turnRight = nullptr;
    QLineEdit* angle = nullptr;
    PictureBox* workSpace = nullptr;
};

class EditCommands : public QObject {
    Q_OBJECT
  public:
    // Connects the Edit menu's opening, its items and the turning buttons.
    EditCommands(DesignSession& session, SelectionOverlays& overlays, WindowControls& window,
                 WallViews& walls, const EditControls& controls);
    ~EditCommands() override;

    // The menu's opening: Undo and Redo as the engine allows, Delete unless a text box has
    // the focus or nothing is selected. Also run before any Edit shortcut acts.
    void UpdateMenu();
    void Undo();
    // The engine keeps one action and its reverse: undoing again restores what was undone.
    void Redo();
    void Delete();
    void SelectAll();
    void TurnLeft();
    void TurnRight();

  signals:
    // An edit changed the scene as the work space shows it.
    void workSpaceOutdated();
    // An edit changed the selection or its objects: what the attribute panels show is out of
    // date.
    void attributesOutdated();
    // An undo may have given the room other sizes than its panel shows.
    void roomSizesOutdated();
    // An edit moved or removed cabinets of that catalogue (opened with that password): their
    // linear articles are to be laid again.
    void linearArticlesOutdated(const QString& catalog, const QString& password);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Turn(double sign);
    void Repair(const EditRepairs& repairs);
    void ShowWallsAsTheViewWants();
    void RemoveOverlay();
    void ShowOverlay();

    DesignSession& session_;
    SelectionOverlays& overlays_;
    WindowControls& window_;
    WallViews& walls_;
    EditControls controls_;
};

} // namespace dovrelia
