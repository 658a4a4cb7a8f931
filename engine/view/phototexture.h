// PHOTOTEXTURE: one record of a 3D store's photo texture list. It has the size of a
// MATERIALEX, whose leading bytes it keeps, and reuses the last ten for its own fields.
#pragma once

#include "engine/base/material.h"

#include <cstdint>

#pragma pack(push, 1)
struct PHOTOTEXTURE {
    uint8_t material[246]; // the leading bytes of a MATERIALEX
    int16_t decor;         // decor bitmap rank, -1 none
    uint32_t texture;      // checked renderer texture handle, 0 none
    int32_t references;    // 0: a free record the next new photo texture reuses
};
#pragma pack(pop)

static_assert(sizeof(PHOTOTEXTURE) == sizeof(MATERIALEX));
