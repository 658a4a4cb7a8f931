// The room panel: the wall boxes that choose a room template, the room's size and the colours
// of floor, walls and apertures.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace dovrelia {

class PanelHost;
struct DesktopState;

// The 9-digit colour text of the engine ("255128000") for a colour number whose low byte is
// red, then green, then blue.
QString ColourToCode(int32_t colour);

// The room template of the four wall boxes, top, right, bottom and left: "1001.SCN" for the
// top and left walls.
QString RoomTemplateName(bool top, bool right, bool bottom, bool left);

class RoomLayout : public QObject {
    Q_OBJECT
  public:
    // The four walls in the order of the template name's digits.
    enum Wall { kTop, kRight, kBottom, kLeft };
    // The three room-size boxes.
    enum Size { kLength, kWidth, kHeight };

    // Connects the wall boxes, the size boxes and the colour buttons of `window`.
    explicit RoomLayout(PanelHost& window);
    ~RoomLayout() override;

    // A wall box's click: the box has its new value already.
    void WallClicked(Wall wall);
    // Loads the template of the boxes as they are and applies the room's settings to it.
    void UpdateSceneLayout();
    // A size box changed (each keystroke): its text written when it is new, the room framed and
    // shown again.
    void SizeEdited(Size size);
    void ColourFloor();
    void ColourWalls();
    void ColourApertures();

  private:
    QCheckBox* Box(Wall wall) const;
    int32_t& SkipFlag(Wall wall);
    QLineEdit* SizeBox(Size size) const;
    // Gives the floor the room's inside: as wide and deep as the room the scene holds now.
    void FitFloorToRoom();
    // Frames the room: the initial zoom, then the visible area widened about the centre.
    void FrameRoom();
    // Asks for a colour starting from `colour`, which keeps its value when the user cancels.
    void ChooseColour(int32_t& colour);

    PanelHost& window_;
    DesktopState& state_;
    // The text of each size box last written to the scene or filled in by the program: the
    // same text again writes nothing.
    std::array<QString, 3> lastSizes_;
};

} // namespace dovrelia
