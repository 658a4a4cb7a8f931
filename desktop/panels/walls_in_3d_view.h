// The walls the 3D views leave out: those between the camera and the room, with what stands
// against them. The view keeps the list of what it hid itself, so that each turn of the camera
// shows again what no longer stands between, and never shows what something else hid.
#pragma once

#include <cstdint>
#include <vector>

namespace dovrelia {

struct DesktopState;

// What a view alone wants of the walls is written under the engine's switch that takes no undo
// step for it: recorded, each write replaced the designer's last edit as the one to undo, and a
// visit to the 3D step or the estimate took away the undo of a move.
class ViewWrites {
  public:
    explicit ViewWrites(DesktopState& state);
    ~ViewWrites();
    ViewWrites(const ViewWrites&) = delete;
    ViewWrites& operator=(const ViewWrites&) = delete;

  private:
    DesktopState& state_;
};

// The objects the view hides with the facing walls: each wall and what the engine lists against
// it, in that order, each once. A worktop piece listed against a facing wall stays shown when it
// covers a unit that stays shown (a piece running through a corner over the other leg's first
// unit): hidden, it would leave that unit's top bare. `others` are the walls left standing.
std::vector<int32_t> ObjectsHiddenWithWalls(DesktopState& state, const std::vector<int32_t>& facing,
                                            const std::vector<int32_t>& others);

// Shows what the view hid (`viewHidden`) and no longer wants hidden, hides what it wants hidden
// and had not, the selection left as it was; `viewHidden` becomes `hidden`. Nothing is written
// when nothing changes; what is written goes under the view's switch (ViewWrites), held by the
// caller.
void HideForTheView(DesktopState& state, std::vector<int32_t>& viewHidden,
                    const std::vector<int32_t>& hidden);

// Whether the view's list and `hidden` hold other objects.
bool ViewHidesOtherwise(const std::vector<int32_t>& viewHidden, const std::vector<int32_t>& hidden);

} // namespace dovrelia
