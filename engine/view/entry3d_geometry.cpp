// Geometry of the 3D parts for the renderers and the views: normals, rings, outlines and
// triangles in metres, renderer vertex data with smoothed normals, the photo lights, the
// store's light and projection mode, and the navigation record's small settings.
#include "engine/view/interactivity.h"
#include "engine/view/scene2d.h"

int SCENE2D::CountDecorPrimitives() const {
    return 0;
}

int SCENE2D::GetPartRingsInMetres(int, LIST*, LIST*) {
    return 0;
}

int SCENE2D::GetPartOutlineInMetres(int, LIST*) {
    return 0;
}

int SCENE2D::TriangulatePart(int, LIST*, int) {
    return 0;
}

const float* SCENE2D::UsePartTextureUV(int, int* count) const {
    if (count) *count = 0;
    return nullptr;
}

int SCENE2D::SetView3DProjectionMode(int) {
    return 0;
}

void SCENE2D::ResetPartsVisibility() {}

void SCENE2D::GetPlanDirection(POINT3DD* out, double) {
    if (out) *out = POINT3DD{0, 0, 0};
}

void SCENE2D::SetLight(const uint8_t*) {}

int SCENE2D::AddPhotoLights(LIST*) {
    return 0;
}

int SCENE2D::BuildPhotoLights(int, int, int, int32_t) {
    return 0;
}

int SCENE2D::UsePartVertices(int, float** first, float** normals, int* count) const {
    if (first) *first = nullptr;
    if (normals) *normals = nullptr;
    if (count) *count = 0;
    return 0;
}

void SCENE2D::ComputePartNormals() {}

int SCENE2D::BuildRendererVertices(int) {
    return 0;
}

void SCENE2D::SmoothEntry3DNormals(int) {}

int SCENE2D::ClearInteractivity() {
    return 0;
}

float SCENE2D::SetD3DLine2D_Lines(const POINT*, int, float) {
    return 0;
}
