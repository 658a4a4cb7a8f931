// The program's own pointers: the open hand over the article preview (101), the closed hand of
// a drag or a pan (102), and the arrows shown over a wall that open its elevation (103) or go
// back to the plan (104). Each is made from a 32 x 32 picture of the installation folder.
#pragma once

#include <QCursor>
#include <QString>

namespace dovrelia {

struct DesktopState;

enum class PanelCursor { OpenHand = 101, ClosedHand = 102, WallElevation = 103, WallPlan = 104 };

// The picture's file name in the installation folder ("cursor101.bmp").
QString PanelCursorFile(PanelCursor id);

// The pointer made from the installation's picture: black and white pixels are drawn, any other
// colour is see-through; the hot spot is (8, 10) for the hands, (0, 0) for the arrows. A
// picture that is missing or cannot be read gives the standard arrow.
QCursor MakePanelCursor(const DesktopState& state, PanelCursor id);

} // namespace dovrelia
