// The automatic contour of the objects of an outline type.
#include "scene/scene.h"

// Least form until the contour itself comes: no edge is gathered or chained, the store is
// cleared when asked and never left without a path.
int SCENE::BuildAutomaticContour(uint32_t mask, int n, int flags, int32_t minimum,
                                 int32_t maximum, LIST* edges, int clearing) {
    (void)mask;
    (void)n;
    (void)flags;
    (void)minimum;
    (void)maximum;
    (void)edges;
    // Emptying the store leaves its one blank path.
    if (clearing) ClearPath(-1);
    return 1;
}
