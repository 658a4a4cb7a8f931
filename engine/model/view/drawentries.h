// Drawing a store's entries on a device context: the draw flags of orvex::DrawEntries, the
// colour helpers it applies, the two-pass transparent fill, the texture working record of
// one drawing and the picture blits of the textured faces.
#pragma once

#include "engine/draw/texquad.h"
#include "engine/base/texture.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/gdi/gdi_types.h"

#include <array>
#include <cstdint>
#include <vector>

struct OBJECT;
struct OBSERVER;
struct SCENE2D;

// Draw flags (the caller's word).
constexpr uint32_t kDrawColour = 0x1;            // own brushes, fill codes, textures
constexpr uint32_t kDrawLineCodes = 0x2;         // entry line codes apply
constexpr uint32_t kDrawLayer0 = 0x4;
constexpr uint32_t kDrawLayer1 = 0x8;
constexpr uint32_t kDrawByOrder = 0x10;          // entries in draw-order-list order
constexpr uint32_t kDrawShading = 0x80;
constexpr uint32_t kDrawNoPictures = 0x200;
constexpr uint32_t kDrawSkipUserHidden = 0x400;
constexpr uint32_t kDrawKeepOutlines = 0x800;
constexpr uint32_t kDrawGrey = 0x1000;
constexpr uint32_t kDrawGreyRed = 0x2000;        // with grey: red channel 255
constexpr uint32_t kDrawGreyGreen = 0x4000;
constexpr uint32_t kDrawGreyBlue = 0x8000;
constexpr uint32_t kDrawProgress = 0x10000;      // call the progress callback per primitive
constexpr uint32_t kDrawAnnotations = 0x40000;   // classes 35-42 and kind 41 pass
constexpr uint32_t kDrawLabelBoxes = 0x80000;
constexpr uint32_t kDrawMeasureKinds = 0x100000; // kinds 45, 46, 47
constexpr uint32_t kDrawShadows = 0x200000;
constexpr uint32_t kDrawPenGrey = 0x400000;
constexpr uint32_t kDrawPenBlack = 0x800000;
constexpr uint32_t kDrawRaw = 0x1000000;
constexpr uint32_t kDrawTextured = 0x2000000;
constexpr uint32_t kDrawIdImage = 0x4000000;
constexpr uint32_t kDrawChannel50 = 0x8000000;   // material channel at byte 50 (opacity)
constexpr uint32_t kDrawChannel46 = 0x10000000;
constexpr uint32_t kDrawChannel26 = 0x20000000;
constexpr uint32_t kDrawChannels = 0x38000000;
constexpr uint32_t kDrawSpecialImages = 0x3D000000;

// The working record of textured drawing: the loaded picture, how the current primitive
// maps, and the object looked up for the current entry.
struct TEXTUREWORK {
    TEXTURECACHE cache{};
    int pictureMode = 0;  // pictures and objects of kinds 4, 24, 20: no per-object offset
    int quarterTurn = 0;  // u and v exchanged (flat primitive, option byte 2 bit 0x2)
    int fromCatalog = 0;  // the texture came from a catalogue object (per-object offset)
    int objectEntry = -1; // the entry whose object is cached
    OBJECT* object = nullptr;
};

// What the texture renderer does with the texels of a face.
struct TEXSHADE {
    int brightness = 0; // percent
    float contrast = 1.0f;
    float offset = 0.0f;
    int transparent = 0; // black texels not painted (drawn through a mask)
    int tint = 0;        // the texture gives only a level of `color`
    COLORREF color = 0;
};

// A packed DIB in a box turned by angle around (x, y): stretched when the angle is within half
// a degree of 0, else mapped onto the turned box. 1 when drawn.
int DIB_DrawInBox(HGLOBAL dib, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                  double angle, uint32_t drawFlags, TexQuadAbortProc callback, int* cancel);
// A packed DIB laid by three reference points (origin, end of u, end of v) on a face seen from
// the observer (none: the points are plan points), clipped to the face points. 1 when drawn.
int DIB_DrawOnQuad(HGLOBAL dib, int offsetX, int offsetY, int neededWidth, int neededHeight,
                   HDC dc, const POINT3D reference[3], OBSERVER* observer, const POINT2D* face,
                   int count, const TEXSHADE* shade, uint32_t drawFlags,
                   TexQuadAbortProc callback, int* cancel);

// The boxes of the figures that the dimension primitives of an entry write in plan, as a
// drawing lays them out: each box's four corners in the store's units. None for an entry
// without dimensions.
std::vector<std::array<POINT2D, 4>> SCENE2D_EntryDimensionFigures(const SCENE2D* store, int rank);
