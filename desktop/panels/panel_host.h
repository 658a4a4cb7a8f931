// What the design panels ask of the window that holds them: the program's state, the work
// space and its overlays, the session image files, the window's commands that run across
// panels, and what the panels have the window do with its own controls (show or hide them,
// tell whether a step is pressed, where a control was placed). A panel's own controls are
// handed to it, typed, when the window makes it; no control is handed out by its name. The
// main window implements this; a panel knows nothing else of the window.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

namespace dovrelia {

class AttributePanels;
class CatalogBrowser;
class PictureBox;
struct DesktopState;

class PanelHost {
  public:
    virtual ~PanelHost() = default;

    // The window itself: the owner of the panels' connections and the widget whose pointer
    // and focus they look at.
    virtual QWidget& Window() = 0;
    virtual DesktopState& State() = 0;

    // The window's controls, worked by the window.
    // Shows or hides the control of that design name (nothing when there is none).
    virtual void ShowControl(const QString& designName, bool visible) = 0;
    // Shows or hides every control of the room panel.
    virtual void ShowRoomPanel(bool visible) = 0;
    // Whether the step button Step1(step) is pressed.
    virtual bool StepPressed(int step) const = 0;
    // A control's twips rectangle as the window last placed it.
    virtual QRect Twips(const QString& designName) const = 0;
    // The work space the views and the mouse's drawing show in.
    virtual PictureBox* WorkSpace() const = 0;

    // The selection overlay last painted (painting it again removes it) and the outline of the
    // selection being moved.
    virtual QImage& SelectionImage() = 0;
    virtual QImage& SelectionOutline() = 0;
    // The path of a file of the session's image folder.
    virtual QString ImageFile(const QString& file) = 0;
    // The full path of DOV.LAY.
    virtual QString LayerSetsFile() = 0;

    // The other panels a panel calls.
    virtual CatalogBrowser& Browser() = 0;
    virtual AttributePanels& Attributes() = 0;

    // The window's commands.
    virtual void WorkSpaceRefresh() = 0;
    virtual void AttributsRefresh() = 0;
    virtual void ShowPlanStep() = 0;
    virtual void ShowElevationStep() = 0;
    // Sets Step1(step) to pressed; entering the step when it was not (as a click does).
    virtual void PressStep(int step) = 0;
    virtual void GenerateLinearArticles(const QString& catalog, const QString& password) = 0;
    virtual void GenerateEstimate() = 0;
    // The furniture's and the worktops' panels, following a change of the furniture panel.
    virtual void UpdateModelsList() = 0;
    virtual void ShowModelPicture() = 0;
    virtual void UpdateWorktopsList() = 0;
    // The room panel's size boxes show the scene's room again (after an undo changed it).
    virtual void RoomSizesRefresh() {}
    // The 3D views' walls: those between the observer and the room made hollow with what
    // stands against them hidden; every wall solid again and every object shown.
    virtual void HideFacingWalls() = 0;
    virtual void ShowAllWalls() = 0;

  protected:
    PanelHost() = default;
    PanelHost(const PanelHost&) = default;
    PanelHost& operator=(const PanelHost&) = default;
};

} // namespace dovrelia
