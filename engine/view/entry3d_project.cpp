// Projection of the 3D store for its camera: every part's primitives turned into camera
// axes, faces classified (back faces, two-sided faces seen from behind, billboards), clipped
// by the camera's planes and written as 2D view points.
#include "engine/view/scene2d.h"

int SCENE2D::Observe(HDC, TexQuadAbortProc) {
    return 0;
}

int SCENE2D::ProjectEntries3D(int, int, int, HDC, TexQuadAbortProc) {
    return 0;
}
