// Snapping the pointer to the points of the scene, and the handles and frame of a dragged
// selection.

#include "engine/scene/scene.h"

// Answers the snapping and selection-frame calls with 0: no point is found, nothing is drawn, and
// the output pointers and lists are not written. Callers must therefore rely on the result and not
// on the outputs.
int SCENE::GetSynchroPoint3D(const POINT2D*, int32_t, POINT2D*, POINT3D*, double*, int32_t,
                             uint16_t) {
    return 0;
}

int SCENE::GetObjectsSynchroPoint(int, const POINT2D*, POINT2D*, POINT3D*, double*, int, int,
                                  int) {
    return 0;
}

int SCENE::GetNearestSyncPt(uint32_t, const POINT3D*, POINT3D*, uint16_t) { return 0; }

int SCENE::GetSelectionMoveSeg(uint32_t, POINT3D*, POINT3D*) { return 0; }

int SCENE::DrawSelection(uint32_t, HDC) { return 0; }

int SCENE::GetSelectionMarkPoints(int, LIST*, HDC) { return 0; }

int SCENE::AppendSelectionSnapPoints(int, LIST*, int, int) { return 0; }

int SCENE::DrawSelectionFrame(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double,
                              HDC) {
    return 0;
}

// The list keeps what it held, so a caller that reuses one has to empty it first or it will see
// earlier segments.
int SCENE::GetSelectionFrameSegments2D(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                       double, LIST*) {
    return 0;
}

int SCENE::GetSelectionFrameSegments(int, double, LIST*, LIST*) { return 0; }
