// The plan zone record that an object's front zone fills and the scene's zone tests read.
#pragma once

#include "engine/geometry/point2d.h"

#include <cstdint>

#pragma pack(push, 1)
// A plan zone: a value its builder keeps with it (a wall's rank), then four corners.
struct OBJECTZONE {
    int32_t value;
    POINT2D corners[4];
};
#pragma pack(pop)
static_assert(sizeof(OBJECTZONE) == 36);
