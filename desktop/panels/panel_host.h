// What the design panels ask of the window that holds them, one small interface for each kind
// of request: the design being worked (the program's state and the session's files), the
// selection's overlays on the work space, the window's own controls (where they are, which step
// is pressed, the pointer, the focus), and the 3D views' walls. A panel takes only the ones it
// asks of. What a panel does that the window or another panel follows (a redraw, the linear
// articles laid again, a step entered), it announces as a signal of its own; the window
// connects what it must. A panel's own controls, the work space among them and the groups of
// controls it shows and hides as one, are handed to it, typed, when the window makes it;
// neither the window itself nor a control by its name is handed out. The main window implements
// them all (PanelHost); a panel knows nothing else of the window.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

class QCursor;
class QWidget;

namespace dovrelia {

struct DesktopState;

// The design being worked: the program's state (the client, the session, the design's own
// settings) and the files of the session.
class DesignSession {
  public:
    virtual DesktopState& State() = 0;
    // The path of a file of the session's image folder.
    virtual QString ImageFile(const QString& file) = 0;
    // The full path of DOV.LAY.
    virtual QString LayerSetsFile() = 0;

  protected:
    ~DesignSession() = default;
};

// The selection's pictures over the work space: the overlay last painted (painting it again
// removes it) and the outline of the selection being moved.
class SelectionOverlays {
  public:
    virtual QImage& SelectionImage() = 0;
    virtual QImage& SelectionOutline() = 0;

  protected:
    ~SelectionOverlays() = default;
};

// What a panel asks of the window's own controls.
class WindowControls {
  public:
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

  protected:
    ~WindowControls() = default;
};

// The 3D views' walls: those between the observer and the room made hollow with what stands
// against them hidden; every wall solid again and every object shown. A panel that exports a
// view waits for them, so they are asked for, not announced.
class WallViews {
  public:
    virtual void HideFacingWalls() = 0;
    virtual void ShowAllWalls() = 0;

  protected:
    ~WallViews() = default;
};

// All of them: what the main window, and a test's stand-in for it, answers.
class PanelHost : public DesignSession,
                  public SelectionOverlays,
                  public WindowControls,
                  public WallViews {
  public:
    virtual ~PanelHost() = default;

  protected:
    PanelHost() = default;
    PanelHost(const PanelHost&) = default;
    PanelHost& operator=(const PanelHost&) = default;
};

} // namespace dovrelia
