// The scene's single undo step.
#include "engine/edit/undo.h"

#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

// Reads the undo step's type by copying an UNDOSTEP out of undoSnapshot, which must be at least as
// large as that record.
static_assert(sizeof(UNDOSTEP) <= sizeof(SCENE::undoSnapshot));

int SCENE::GetAction(int) {
    return 1;
}

void SCENE::GetActionPos() {}

int SCENE::CancelAction() {
    return 1;
}

int SCENE::GetActionType() const {
    UNDOSTEP step;
    std::memcpy(&step, undoSnapshot, sizeof step);
    return step.type;
}
