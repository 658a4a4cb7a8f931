// The Edit menu of the main window (undo, redo, delete, select all) and the two buttons of the
// selected-object panel that turn the selection by the angle typed beside them. Each command is
// one engine call followed by the repairs the program needs: the worktops laid again, the linear
// articles regenerated where they show, the view exported again and the panels refilled.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;

namespace dovrelia {

class PanelHost;

// The text as a number the way the user's settings write one: blanks around it, a sign, digits
// with at most one decimal separator (`separator`, the system's) and an exponent. Nothing for
// any other text.
std::optional<double> ParseUserNumber(const QString& text, const QString& separator);

class EditCommands : public QObject {
    Q_OBJECT
  public:
    // Connects the Edit menu's opening, its items and the turning buttons of `window`.
    explicit EditCommands(PanelHost& window);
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

    // Regenerates the linear articles of a catalogue opened with a password; the window's
    // generator unless replaced.
    std::function<void(const QString& catalog, const QString& password)> generateLinearArticles;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Turn(double sign);
    void PlaceWorktops();
    void RegenerateLinearArticles();
    void RemoveOverlay();
    void ShowOverlay();
    QAction* Item(const char* name) const;

    PanelHost& window_;
};

} // namespace dovrelia
