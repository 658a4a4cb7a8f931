// The room panel: the wall boxes that choose a room template, the room's size and the colours
// of floor, walls and apertures.
#pragma once

#include "desktop/panels/room_inside.h"

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QColor;

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace dovrelia {

class DesignSession;
struct DesktopState;

// The 9-digit colour text of the engine ("255128000") for a colour number whose low byte is
// red, then green, then blue.
QString ColourToCode(int32_t colour);

// The room template of the four wall boxes, top, right, bottom and left: "1001.SCN" for the
// top and left walls.
QString RoomTemplateName(bool top, bool right, bool bottom, bool left);

// The four wall boxes' values, top, right, bottom and left.
using RoomWalls = std::array<bool, 4>;
// The three room-size boxes' texts: length, width and height.
using RoomSizes = std::array<QString, 3>;

// What a wall box's click does.
enum class WallClickAction {
    kNone,    // the program changed the box: nothing to load
    kConfirm, // the scene holds articles: the user confirms first (RoomReplaceQuestion)
    kLoad,    // the template is loaded at once
};

// A wall box's click (0 top, 1 right, 2 bottom, 3 left): a click the program raised clears its
// flag and does nothing.
WallClickAction ActOnWallClick(DesktopState& state, int wall);
// The question before a template replaces a scene that holds articles.
QString RoomReplaceQuestion(DesktopState& state);
// The user kept the scene: the box goes back, and the click that raises is the program's own.
void KeepRoomWall(DesktopState& state, int wall);

// Loads the template of the walls (a missing one is still asked for: the engine empties the
// scene all the same) and applies the room's settings to it: the sizes, the floor fitted, the
// automatic dimensions, the layers, the furniture's model and front colour, and the colours of
// apertures, walls and floor. The scene is marked modified; the view is to be refreshed.
void LoadRoomTemplate(DesktopState& state, const RoomWalls& walls, const RoomSizes& sizes,
                      const QString& layerSetsFile);

// A unit or appliance of the scene as the room step sees it when the room changes size: its
// plan box and heights, and the walls it stands against.
struct RoomObject {
    int32_t id = -1;
    QString name;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // plan box, scene units
    double z0 = 0, z1 = 0;
    std::array<std::pair<double, double>, 4> corners{}; // its footprint's corners in plan
    QList<int32_t> walls; // the ids of the walls it stands against
};
struct RoomObjects {
    double width = 0, depth = 0; // the room's size
    RoomInside inside;           // the room as its walls bound it, wherever it lies
    std::vector<PlanWall> walls; // the room's walls as the engine gives them
    std::vector<RoomObject> objects;
};

// The scene's units and appliances (top-level articles of kind 0, the floor aside) as they
// stand.
RoomObjects TakeRoomObjects(DesktopState& state);
// What a change of the room's size did to them that a designer must be told, one line each:
// a unit that stood against a wall and no longer does, two that now overlap, one now outside
// the room. Empty when the kitchen came through as designed.
QStringList RoomChangeFaults(DesktopState& state, const RoomObjects& before,
                             const RoomObjects& now);
// The question put to the designer about those faults (keep the new size or not).
QString RoomChangeQuestion(DesktopState& state, const QStringList& faults);
// Whether a new width or depth of the room left all its walls where they stood: walls drawn or
// moved one by one, no longer the room's own, which the room's size does not move.
bool RoomWallsStayed(const RoomObjects& before, const RoomObjects& now);
// What the designer is told then.
QString RoomWallsStayedMessage(DesktopState& state);
// The scene's three room sizes as the size boxes show them.
RoomSizes SceneRoomSizes(DesktopState& state);

// The room as it stood when the user began typing into one size box. Each keystroke writes its
// size (3, 36, 360 on the way to 3600), and a size far smaller than the room pushes the door and
// the window to a wall's end for good: every keystroke's size is therefore applied to the room
// of before the edit, kept in a scene file of the session image folder, so that the last one
// leaves the room that size gives. The room is taken back only while the scene is still the one
// the previous keystroke left; anything else done meanwhile begins a new edit from the scene as
// it is.
struct RoomSizeEdit {
    int size = -1;        // the box being typed into; -1 none
    bool kept = false;    // the room of before the edit and the room left since are kept
    RoomObjects before;   // the units and appliances in the room of before the edit
    bool changed = false; // a size was written since the edit began
};

// A size box's new text (0 length, 1 width, 2 height): a positive number other than `last`
// (the text last written or filled in, which it becomes) is written to the scene, the floor
// fitted and the room framed; true then, when the view is to be refreshed. Texts that are no
// size, and all texts while the program fills the boxes, write nothing. With `edit`, the size
// goes to the room of before the edit of that box (see RoomSizeEdit).
bool WriteRoomSize(DesktopState& state, int size, const QString& text, QString& last,
                   RoomSizeEdit* edit = nullptr);
// The room a keystroke's size left, once shown: the next keystroke takes the room of before
// the edit back only while the scene is still this one.
void KeepRoomLeft(DesktopState& state, RoomSizeEdit& edit);
// The user left the box or confirmed it: the next keystroke begins a new edit. When the new
// width or depth moved none of the room's walls, the designer is told why (`tell`) and the room
// of before the edit comes back. When the new size left units off their walls, overlapping or
// outside the room, the designer is asked whether to keep it (`keep` answers the question); not
// kept, the room of before the edit comes back. True when the room was taken back.
bool EndRoomSizeEdit(DesktopState& state, RoomSizeEdit& edit,
                     const std::function<bool(const QString&)>& keep = {},
                     const std::function<void(const QString&)>& tell = {});

// A colour the user chose (none when cancelled, or not valid) becomes the colour number; the
// scene is marked modified either way.
void TakeChosenColour(DesktopState& state, int32_t& colour, const std::optional<QColor>& chosen);
// The colour number as the colour dialog starts from.
QColor ColourAsQColor(int32_t colour);

// The floor's colour on the floor objects (family "SOL" or section "@FL").
void PaintRoomFloor(DesktopState& state);
// The walls' colour on the walls.
void PaintRoomWalls(DesktopState& state);
// The apertures' colour on the doors and windows; an object whose type is no number is
// reported through `report`, in scene order, and left as it is.
void PaintRoomApertures(DesktopState& state, const std::function<void(const QString&)>& report);

class RoomLayout : public QObject {
    Q_OBJECT
  public:
    // The four walls in the order of the template name's digits.
    enum Wall { kTop, kRight, kBottom, kLeft };
    // The three room-size boxes.
    enum Size { kLength, kWidth, kHeight };

    // The room panel's controls in the window: the wall boxes (CBTop, CBRight, CBBottom,
    // CBLeft), the size boxes (length, width, height) and the three colour buttons.
    struct Controls {
        std::array<QCheckBox*, 4> walls{};
        std::array<QLineEdit*, 3> sizes{};
        QPushButton* colourFloor = nullptr;
        QPushButton* colourWalls = nullptr;
        QPushButton* colourApertures = nullptr;
    };

    // Connects the wall boxes, the size boxes and the colour buttons.
    RoomLayout(DesignSession& session, const Controls& controls);
    ~RoomLayout() override;

    // A wall box's click: the box has its new value already.
    void WallClicked(Wall wall);
    // Loads the template of the boxes as they are and applies the room's settings to it.
    void UpdateSceneLayout();
    // A size box's edit is over (Enter, Tab, the focus gone): its text written when it is new,
    // the room framed and shown again.
    void SizeEdited(Size size);
    // The size boxes show the scene's sizes (after an undo, say), as Open fills them.
    void ShowSceneSizes();
    // The edit of a size box is over: the designer is told what the new size did to the units.
    void SizeEditFinished();
    void ColourFloor();
    void ColourWalls();
    void ColourApertures();

  signals:
    // What the work space shows is out of date: the scene changed as it shows it.
    void workSpaceOutdated();

  private:
    QCheckBox* Box(Wall wall) const { return controls_.walls[size_t(wall)]; }
    QLineEdit* SizeBox(Size size) const { return controls_.sizes[size_t(size)]; }
    // Asks for a colour starting from `colour`, which keeps its value when the user cancels.
    void ChooseColour(int32_t& colour);

    DesignSession& session_;
    Controls controls_;
    DesktopState& state_;
    // The text of each size box last written to the scene or filled in by the program: the
    // same text again writes nothing.
    std::array<QString, 3> lastSizes_;
    // The edit under way in a size box.
    RoomSizeEdit sizeEdit_;
};

} // namespace dovrelia
