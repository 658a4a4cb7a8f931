// Object geometry that the scene's lookups need beyond the object record's own members: the
// altitudes of an object and the plan zone in front of it. Both work in scene units (the
// object's display unit). The build geometry of handed catalogue drawings and its parts flags
// come with the object's full geometry; this zone is that of the object's normal form.
#pragma once

#include "engine/geometry/point2d.h"

#include <cstdint>

struct OBJECT;

#pragma pack(push, 1)
// A plan zone: a value its builder keeps with it (a wall's rank), then four corners.
struct OBJECTZONE {
    int32_t value;
    POINT2D corners[4];
};
#pragma pack(pop)
static_assert(sizeof(OBJECTZONE) == 36);

// Top and bottom altitudes in scene units (either may be null); returns the height.
int32_t OBJECT_GetTopBottom(const OBJECT* object, int32_t* top, int32_t* bottom);
// The plan zone in front of the object, `depth` deep (its own depth and 50 mm when 0), widened
// by dx at both ends and by dy behind its face; 0 for kinds that have no front. A wall's zone
// lies before its other face.
int OBJECT_GetFrontZone2D(const OBJECT* object, OBJECTZONE* zone, int32_t depth, int32_t dx,
                          int32_t dy);
