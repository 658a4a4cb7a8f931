// What the design panels ask of the window that holds them: the program's state, the selection
// overlays, the session image files, the window's commands that run across panels, and what the
// panels have the window do with its own controls (show or hide a part of a panel, tell whether
// a step is pressed, where a control was placed, the window's pointer and focus). A panel's own
// controls, the work space among them, are handed to it, typed, when the window makes it;
// neither the window itself nor a control by its name is handed out. The main window implements
// this; a panel knows nothing else of the window.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

class QCursor;
class QWidget;

namespace dovrelia {

class AttributePanels;
class CatalogBrowser;
struct DesktopState;

// The parts of the window's panels and areas that the attribute panels show and hide, each a
// group of the window's controls that shows or hides as one.
enum class PanelPart {
    // The lower and right areas: the catalogue tabs, their texts, the backgrounds and the
    // comment.
    CatalogTabs,
    CatalogTabTexts,
    LeftBottomArea,
    RightBottomArea,
    LeftBottomAreaExpanded,
    Comment,
    // The selected object's panel: its title with the size and altitude rows, then the rows
    // that show only for some objects.
    ObjectPanel,
    ObjectPicture,
    ObjectRotation,
    ObjectLeftDistance,
    ObjectRightDistance,
    ObjectConfigure,
    // The furniture's panel: its title and picture, then the worktop and linear-article rows.
    FurniturePanel,
    WorktopAndLinearRows,
};

class PanelHost {
  public:
    virtual ~PanelHost() = default;

    virtual DesktopState& State() = 0;

    // The window's controls, worked by the window.
    // Shows or hides a part of a panel or area.
    virtual void ShowPart(PanelPart part, bool visible) = 0;
    // Shows or hides finish line n (1 to 5: its label and combo) of the selected object's
    // panel or of the furniture's; nothing for a line out of range.
    virtual void ShowObjectFinishLine(int line, bool visible) = 0;
    virtual void ShowFurnitureFinishLine(int line, bool visible) = 0;
    // Shows or hides every control of the room panel.
    virtual void ShowRoomPanel(bool visible) = 0;
    // Whether the step button Step1(step) is pressed.
    virtual bool StepPressed(int step) const = 0;
    // The twips rectangles of the work space, the article preview and the selected object's
    // picture as the window last placed them.
    virtual QRect WorkSpaceTwips() const = 0;
    virtual QRect PreviewTwips() const = 0;
    virtual QRect ObjectPictureTwips() const = 0;
    // The pointer over the whole window while a drag goes on (the closed hand), and each
    // control's own pointer again once it ends.
    virtual void SetWindowCursor(const QCursor& cursor) = 0;
    virtual void UnsetWindowCursor() = 0;
    // The control of the window that has the keyboard focus (null: none), and whether a
    // widget is one of the window's (a key offered to it is the window's).
    virtual const QWidget* FocusedControl() const = 0;
    virtual bool HoldsWidget(const QWidget& widget) const = 0;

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
