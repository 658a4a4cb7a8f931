// Hidden-face order of the projected 3D store: the graph of which part lies in front of
// which, and the painter's order drawn from it, farthest first.
#include "engine/base/vlist.h"
#include "engine/view/scene2d.h"

int SCENE2D::BuildOverlapGraph(VLIST*, HWND, const char*, TexQuadAbortProc, int* cancelled) {
    if (cancelled) *cancelled = 0;
    return 0;
}

int SCENE2D::GetEntries3DViewBounds(LIST*) const {
    return 0;
}

int SCENE2D::SortHiddenFaces(HWND, TexQuadAbortProc) {
    return 0;
}
