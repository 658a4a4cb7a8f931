/*
 * Answers the shadow and projection-file calls of the store with constants and touches no entry,
 * list or file.
 */
#include "engine/view/scene2d.h"

int SCENE2D::BuildShadows(HWND, TexQuadAbortProc) {
    return 0;
}

int SCENE2D::ProjectShadows(HWND, TexQuadAbortProc) {
    return 1;
}

int SCENE2D::SaveProjectionToFile(const char*) {
    return 0;
}

int SCENE2D::LoadProjectionFromFile(const char*) {
    return 0;
}
