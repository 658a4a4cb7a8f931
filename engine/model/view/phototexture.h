// PHOTOTEXTURE: one record of a 3D store's photo texture list. It has the size of a
// MATERIALEX, whose leading bytes it keeps, and reuses the last ten for its own fields.
#pragma once

#include "engine/base/material.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;

#pragma pack(push, 1)
struct PHOTOTEXTURE {
    uint8_t material[246]; // the leading bytes of a MATERIALEX
    int16_t decor;         // decor bitmap rank, -1 none
    uint32_t texture;      // checked renderer texture handle, 0 none
    int32_t references;    // 0: a free record the next new photo texture reuses
};
#pragma pack(pop)

static_assert(sizeof(PHOTOTEXTURE) == sizeof(MATERIALEX));

// The catalogue's embedded file `index` (lists 69 and 71) written into the folder under its
// base name only, so that no name from a catalogue places a file elsewhere; 1 when written.
int PHOTOTEXTURE_ExtractEmbeddedImage(const CATALOG* catalogue, int index, const char* folder,
                                      HFILE file);
// The texture picture of a record, filtered as MATERIALEX::LoadTexture filters it: an embedded
// picture from the folder it was extracted into when it is there, otherwise the picture found
// by name in the texture folders. 0 when none loads; the caller frees it (DI1).
HGLOBAL PHOTOTEXTURE_LoadImage(const PHOTOTEXTURE* record, const char* folder);
// That picture made a texture of the 3D renderer's current device; 0 when none loads or there
// is no device.
uint32_t PHOTOTEXTURE_CreateRendererTexture(const PHOTOTEXTURE* record, const char* folder);
