// Plan editing with the mouse on the work space: a click picks and selects (Shift adds or takes
// out, a click on a selected object in a plan or an elevation reaches the one below it); a left
// drag from empty ground draws a band from a magnetic point with the distance shown beside the
// cursor, and selects what it encloses; a left drag from a selected object moves the selection
// (right button turns it, Shift copies it, Ctrl keeps others from being pushed, Escape cancels);
// the middle button pans; a click on a wall opens or closes its elevation when allowed.
#pragma once

#include "desktop/panels/article_placing.h"
#include "desktop/panels/cursors.h"

#include <QObject>
#include <QPointF>
#include <QRect>

#include <optional>

class QPushButton;

namespace dovrelia {

class DesignSession;
class PictureBox;
class OrvantisClient;
class SelectionOverlays;
class WindowControls;
struct DesktopState;

// Whether one of the objects lying under the pixel point is selected: the engine's picking order
// is followed from the top object down, once round.
bool FindPointedObject(DesktopState& state, int32_t width, int32_t height, int32_t x, int32_t y);

// The object under a work-space position, the next one in the engine's picking order after
// `after` (-1: the top one); below 0 none.
int32_t PointedObject(DesktopState& state, QPointF at, int32_t after);

// An object's type; -1 when the engine gives no number.
int32_t PointedObjectType(DesktopState& state, int32_t id);

// The object a first click on the plan takes: the top one under the point, unless that is an
// article laid along the units (a worktop, which covers its base units whole in plan, a plinth,
// a cornice) lying over another object that is no wall: that object then, the article being the
// next click's. In an elevation what is seen is what is taken.
int32_t FirstClickedObject(DesktopState& state, QPointF at);

// The engine's magnetic point near a work-space position: in scene units and in pixels. Nothing
// when the engine gives none (an empty answer or fewer than four fields).
struct MagneticPoint {
    QPointF scene, pixel;
};
std::optional<MagneticPoint> ReadMagneticPoint(DesktopState& state, QPointF at);

// A band snaps to the magnetic points, and shows its length, everywhere but in the perspective
// step.
bool BandIsMagnetic(const DesktopState& state);
// Whether the pointer moved from the press beyond the gap that makes a press a drag (4 pixels
// across or down), or beyond the gap that shows the band's length (8 pixels).
bool BeyondDragGap(QPointF press, QPointF at);
bool BeyondMeterGap(QPointF press, QPointF at);
// The band's length between its two scene points: each side rounded, then the diagonal.
int BandLength(QPointF pressScene, QPointF currentScene);
// Where the band's length shows, in twips: beside the cursor (300 twips right, 100 down), wide
// enough for five digits and one line high.
QRect MeterPlace(QPointF at, const QRect& workSpaceTwips);

// Whether the middle button drags the picture: only the steps with a view have one.
bool PansView(const DesktopState& state);
// Whether the pointer over a wall shows what a click on it does: at rest, in the placing or the
// perspective step, with elevations allowed.
bool PointsAtWalls(const DesktopState& state);
// The pointer over a wall: back to the plan from an elevation, else into the wall's elevation.
PanelCursor WallCursor(const DesktopState& state);

// Moves (with `multiple`, copies) the selection from the press to the release pixel at the
// outline's angle, the worktops laid again after it (one step to undo); percussion 0 keeps
// other objects from being pushed. Answers whether the linear articles follow (in the placing
// step's elevation and in the perspective step).
bool MoveSelection(DesktopState& state, QPointF press, QPointF release, int32_t multiple,
                   int32_t percussion);

// Moves the view by the middle button's drag.
void PanView(DesktopState& state, QPointF start, QPointF end);

// A click on a wall where elevations are allowed: the wall selected, then the elevation opened
// (from the perspective through the placing step) or closed. The window's command to run, after
// which ReleaseWall takes the wall's selection away.
enum class ElevationCommand { PressPlacingStep, ShowPlan, ShowElevation };
ElevationCommand ToggleWallElevation(DesktopState& state, int32_t wall, int32_t multiple);
void ReleaseWall(DesktopState& state);

// The work space's mouse: a thin binder of the functions above.

class PlanMouse : public QObject {
    Q_OBJECT
  public:
    // The mouse of `workSpace`, where the band, the outline and the overlay are drawn; the
    // band's distance shows in a button of `clientArea`, the area the window's twips count in.
    PlanMouse(DesignSession& session, SelectionOverlays& overlays, WindowControls& window,
              PictureBox* workSpace, QWidget* clientArea);

    // The distance shown beside the cursor during a band, and its place in twips.
    QPushButton* Meter() const { return meter_; }
    QRect MeterTwips() const { return meterTwips_; }
    int32_t LastPointedObject() const { return lastPointed_; }

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF at);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at);
    void DoubleClick();
    void KeyPress(int key);

  signals:
    // What the work space shows is out of date (a move, a band, a pan or an elevation ended).
    void workSpaceOutdated();
    // The selection changed: what the attribute panels show of it is out of date.
    void attributesOutdated();
    // A move ended among the cabinets of that catalogue: their linear articles are to be laid
    // again.
    void linearArticlesOutdated(const QString& catalog, const QString& password);
    // A click on a wall opened or closed its elevation: the view that follows.
    void wallElevationToggled(dovrelia::ElevationCommand view);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LeftDown(QPointF at);
    void LeftUp(Qt::KeyboardModifiers modifiers, QPointF at);
    void BandMove(QPointF at);
    void Click(QPointF at, int32_t multiple);
    // The magnetic point near the pixel; false when the engine gave none.
    bool Magnetic(QPointF at, QPointF& scene, QPointF& pixel);
    void DrawBand();
    void PaintOutline();
    void ExportOutline();
    void RemoveOverlay();
    void ShowOverlay();
    void PlaceMeter(QPointF at, int distance);

    DesignSession& session_;
    SelectionOverlays& overlays_;
    WindowControls& window_;
    PictureBox* workSpace_;
    DesktopState& state_;
    QPushButton* meter_;
    QRect meterTwips_;
    QPointF press_, pressScene_, current_, currentScene_, panStart_;
    int32_t lastPointed_ = 0;
    bool panView_ = false;
};

} // namespace dovrelia
