// The light direction of the views and its INI text "value 1,value 2,horizontal,vertical"
// (angles in whole degrees).
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

#pragma pack(push, 1)

struct LIGHT {
    POINT3D position;  // left alone here
    double horizontal; // radians
    double vertical;
    int16_t value1;
    int16_t value2;

    // Missing fields give 0; 1 when the last field was read, else 0.
    int GetProfile(const char* section, const char* key, const char* def, const char* file);
    int WriteProfile(const char* section, const char* key, const char* file) const;
};

#pragma pack(pop)

static_assert(sizeof(LIGHT) == 34);
