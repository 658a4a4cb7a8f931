// Placeholder bodies, replaced by the textured faces.
#include "engine/view/drawentries.h"
#include "engine/view/scene2d.h"

// The work record is not filled, so after this 0 it holds only what the caller put there.
int SCENE2D::PrepareTexture(uint32_t, int, int, TEXTUREWORK*, const DRAWPRIM*, int*, const char*,
                            const POINT2D*) { return 0; }
int SCENE2D::DrawTexturedFace(int, int, HDC, TEXTUREWORK*, int, OBSERVER*, const POINT2D*, int,
                              int, COLORREF, uint32_t, int, int, TexQuadAbortProc, int*) {
    return 0;
}
// The answer is -1 because 0 could be read as the first primitive.
int SCENE2D::FindPartDecorPrimitive(int, int, int*) const { return -1; }
// The frame points stay unwritten.
int SCENE2D::GetPartTextureFrame(int, int, POINT3D*, int32_t, int32_t, int, uint32_t) const {
    return 0;
}
// The abort callback is never called, here or in the quad version below.
int DIB_DrawInBox(HGLOBAL, HDC, int32_t, int32_t, int32_t, int32_t, double, uint32_t,
                  TexQuadAbortProc, int*) { return 0; }
int DIB_DrawOnQuad(HGLOBAL, int, int, int, int, HDC, const POINT3D[3], OBSERVER*, const POINT2D*,
                   int, const TEXSHADE*, uint32_t, TexQuadAbortProc, int*) { return 0; }
