// The drawing grid of the views: its origin and steps in measure-unit steps, its INI text (in
// millimetres, so that it reads back in any unit) and its painter.
#pragma once

#include "engine/geometry/point3d.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct RECT2D;

#pragma pack(push, 1)

struct GRID {
    POINT3D origin; // in unit steps; the flag word is not used
    double d1;      // d1 .. d3: kept and written, not read here
    double d2;
    double d3;
    int32_t sx; // steps, in unit steps
    int32_t sy;
    int32_t sz;
    int16_t type;

    // Reads "type,x,y,z,sx,sy,sz,d1,d2,d3" (lengths in millimetres); missing fields give 0.
    // 1 when the last field was read, else 0.
    int GetProfile(int unitRank, const char* section, const char* key, const char* def,
                   const char* file);
    int WriteProfile(int unitRank, const char* section, const char* key, const char* file) const;
    // Inverts one pixel at every node over the area (logical units); nothing when the area is
    // empty or a step is under 4 device pixels.
    void Draw(HDC dc, const RECT2D* area) const;
};

#pragma pack(pop)

static_assert(sizeof(GRID) == 52);
