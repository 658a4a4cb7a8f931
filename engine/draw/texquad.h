// The textured faces of the realistic view: a parallelogram in space, seen from an eye point,
// projected onto a picture plane and filled pixel by pixel with its texture in perspective,
// tiled, through the brightness, contrast and tint filter of the texture pictures.
#pragma once

#include "engine/geometry/point3d.h"
#include "platform/kernel/types.h"

#include <cstdint>

// Polled after each row; a non-zero answer stops the rendering.
using TexQuadAbortProc = int (*)();

// corners: corner 0, the end of the first edge and the end of the second edge (the fourth
// corner is corner 1 + corner 2 - corner 0), all in front of the eye (positive depth along y).
// The parallelogram is fitted to imageWidth x imageHeight; the window (clipX, clipY,
// clipWidth, clipHeight) of that image is produced (a width or height 0 means the image's;
// rows from the bottom). tileWidth/tileHeight: extent of one copy of the texture along the
// two edges, 0 for the texture's own. brightness in percent, offset in units of 255.
// transparent: black texels are not painted and the background is black; tint: the texture
// gives only a level of `color`, which is otherwise the background.
// A new 24-bit packed DIB of the window's size (the caller frees it, DI1), or 0 for a texture
// that is not 24-bit, bad sizes, no memory, or when aborted (*aborted is then 1, else 0).
HGLOBAL DIB_RenderTexturedQuad(HGLOBAL texture, int xOffset, int yOffset, int tileWidth,
                               int tileHeight, const POINT3D corners[3], const POINT3D* eye,
                               int imageWidth, int imageHeight, int clipX, int clipY, int clipWidth,
                               int clipHeight, int8_t brightness, float contrast, float offset,
                               int transparent, int tint, COLORREF color, TexQuadAbortProc abort,
                               int* aborted);
