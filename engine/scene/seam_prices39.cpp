// Least forms of operations owned by later modules that pricing calls.
#include "engine/scene/scene.h"

// Carrying finishes to constituents comes with generic changes: nothing is carried yet.
int SCENE::SpreadFinishesToComponents(int) {
    return 0;
}
