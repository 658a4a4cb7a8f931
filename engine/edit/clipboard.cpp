// Copy and paste between scenes: a second scene serves as the clipboard.
#include "engine/scene/scene.h"

int SCENE::CopySelectionTo(uint32_t, SCENE*, int) {
    return 0;
}

int SCENE::PasteTo(SCENE*, int) {
    return -1;
}
