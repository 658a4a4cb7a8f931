// The 3D view framed on the kitchen, as the 3D step, its turning commands and the printed
// perspective frame it: the engine's zoom on all objects, which may step the camera back to take
// in a run it stood beside or over. Stepped back past a wall, the camera then stands behind it:
// with the facing walls hidden, the walls it now faces go with what stands against them, and
// what is left is framed again.
#pragma once

#include <functional>

namespace dovrelia {

struct DesktopState;

// `hideFacingWalls` hides the walls between the camera and the room; empty when the 3D views
// leave the walls as they are.
void FramePerspectiveOnKitchen(DesktopState& state, const std::function<void()>& hideFacingWalls);

} // namespace dovrelia
