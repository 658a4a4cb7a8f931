// Automatic dimensions of objects.
#include "engine/scene/scene.h"

int SCENE::UpdateObjectAutomaticDimensions(int, int, int) {
    return 0;
}
