// Object geometry that the scene's lookups need: altitudes, the put position of either form
// and the plan zone in front of an object. The object's own frame, the handed drawings of the
// catalogue and the parts flags come with the object's full geometry; these forms cover
// system objects and catalogue objects whose drawing point is already known, in a scene whose
// millimetres per unit are given.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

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

// Own-unit to scene-unit ratio (1 when either unit is unknown).
double OBJECT_GetObjectToSceneUnitRatio(const OBJECT* object, double sceneMmPerUnit);
// Top and bottom altitudes in scene units (either may be null); returns the height.
int32_t OBJECT_GetTopBottom(const OBJECT* object, double sceneMmPerUnit, int32_t* top,
                            int32_t* bottom);
// The drawing point and angle: the cached ones when set, else (width, 0) and pi.
void OBJECT_GetDrawingPoint(const OBJECT* object, double sceneMmPerUnit, int32_t point[2],
                            double* angle);
// Position and plan angle of the normal form (0) or the reversed form (1); either may be null.
void OBJECT_GetPutPos(const OBJECT* object, double sceneMmPerUnit, int reversedForm, POINT3D* pos,
                      double* angle);
// The plan zone in front of the object, widened by dx at both ends and dy behind its face;
// 0 for kinds that have no front.
int OBJECT_GetFrontZone2D(const OBJECT* object, double sceneMmPerUnit, OBJECTZONE* zone,
                          int32_t depth, int32_t dx, int32_t dy);
