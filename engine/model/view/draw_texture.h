// The steps of the textured faces that stand on their own: the picture name a primitive or a
// catalogue may give, and the sizes of the image rendered for a face (device resolution and
// the limits of the renderer); and the renderers of the textured faces, free functions taking
// the store. The other renderers are declared in drawentries.h.
#pragma once

#include "engine/draw/texquad.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

// The sizes of one textured face, in device pixels: the face's box, the box of the whole
// texture parallelogram, and where the face's box lies in it (x from the left, y from the
// bottom).
struct TEXQUADSIZES {
    int32_t faceWidth = 0;
    int32_t faceHeight = 0;
    int32_t quadWidth = 0;
    int32_t quadHeight = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// How many of its pixels a device has for one pixel of the screen's: the larger of its
// horizontal and vertical resolution over three times the screen's, in floating point; 1 for
// a raster display.
double TEXQUAD_DeviceRatio(HDC dc);
// Divides the six sizes by the ratio (cut toward zero) when it is above 1.
void TEXQUAD_ApplyDeviceRatio(TEXQUADSIZES* sizes, double ratio);
// Halves the six sizes while a width or height exceeds 32767 or the face exceeds 640,000
// pixels; then negative offsets become 0 and the face is cut to what the quad holds beyond
// the offsets.
void TEXQUAD_ReduceSizes(TEXQUADSIZES* sizes);

// The base name of a picture file name taken from a catalogue or a drawing (the text after
// its last '\', '/' or ':'), into out; 0 and an empty text when that is empty, made of dots
// only, or does not fit.
int TEXTURE_GetPictureBaseName(const char* name, char* out, int size);

struct DRAWPRIM;
struct OBSERVER;
struct POINT2D;
struct SCENE2D;
struct TEXTUREWORK;

namespace orvex {

// 1 when a texture (or picture) is ready in the work record for the primitive; *transparent may be
// changed by the texture's material.
int PrepareTexture(SCENE2D* store, uint32_t drawFlags, int entry, int flat, TEXTUREWORK* work,
                   const DRAWPRIM* primitive, int* transparent, const char* fileName,
                   const POINT2D* boxSize);
// The prepared texture laid on the face points (2D, device-independent logical units). 1
// when drawn; *cancel set when the callback stopped it.
int DrawTexturedFace(SCENE2D* store, int entry, int primitiveIndex, HDC dc, TEXTUREWORK* work,
                     int catalogFlag, OBSERVER* observer, const POINT2D* face, int count,
                     int brightness, COLORREF faceColour, uint32_t drawFlags, int transparent,
                     int mask, TexQuadAbortProc callback, int* cancel);

} // namespace orvex
