// Plan editing with the mouse on the work space: a click picks and selects (Shift adds or takes
// out, a click on a selected object in a plan or an elevation reaches the one below it); a left
// drag from empty ground draws a band from a magnetic point with the distance shown beside the
// cursor, and selects what it encloses; a left drag from a selected object moves the selection
// (right button turns it, Shift copies it, Ctrl keeps others from being pushed, Escape cancels);
// the middle button pans; a click on a wall opens or closes its elevation when allowed.
#pragma once

#include "desktop/panels/article_placing.h"

#include <QObject>
#include <QPointF>
#include <QRect>

class QPushButton;

namespace dovrelia {

class PanelHost;
class OrvantisClient;
struct DesktopState;

// Whether one of the objects lying under the pixel point is selected: the engine's picking order
// is followed from the top object down, once round.
bool FindPointedObject(DesktopState& state, int32_t width, int32_t height, int32_t x, int32_t y);

class PlanMouse : public QObject {
    Q_OBJECT
  public:
    explicit PlanMouse(PanelHost& window);

    WindowCalls& Calls() { return calls_; }
    // The distance shown beside the cursor during a band, and its place in twips.
    QPushButton* Meter() const { return meter_; }
    QRect MeterTwips() const { return meterTwips_; }
    int32_t LastPointedObject() const { return lastPointed_; }

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF at);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at);
    void DoubleClick();
    void KeyPress(int key);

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
    int32_t PointedType(int32_t id);
    void PlaceMeter(QPointF at, int distance);

    PanelHost& window_;
    DesktopState& state_;
    WindowCalls calls_;
    QPushButton* meter_;
    QRect meterTwips_;
    QPointF press_, pressScene_, current_, currentScene_, panStart_;
    int32_t lastPointed_ = 0;
    bool panView_ = false;
};

} // namespace dovrelia
