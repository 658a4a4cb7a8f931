// Object geometry that the scene's lookups need (see the header).
#include "engine/scene/object_geometry.h"

#include "engine/base/measureunit.h"
#include "engine/scene/object.h"

#include <cmath>
#include <cstring>

namespace {

// Rounds to the nearest integer, 2.5 to 3 and -2.5 to -3, and holds results beyond the 32-bit
// range at its limits, because converting such a double directly is undefined.
int32_t Round(double v) {
    v = std::round(v); // half away from zero
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

} // namespace

int32_t OBJECT_GetTopBottom(const OBJECT* object, int32_t* top, int32_t* bottom) {
    if (!object) return 0;
    const int32_t h = Round(object->size.z * object->GetObjectToSceneUnitRatio());
    const int32_t alt = object->pos.z;
    // For altitude type 1 the stored altitude is the top, otherwise the bottom. With altitude 2400
    // and height 700, a hanging object spans 1700 to 2400 and a standing one 2400 to 3100.
    const bool hanging = object->altitudeType == 1;
    if (top) *top = hanging ? alt : alt + h;
    if (bottom) *bottom = hanging ? alt - h : alt;
    return h;
}

int OBJECT_GetFrontZone2D(const OBJECT* object, OBJECTZONE* zone, int32_t depth, int32_t dx,
                          int32_t dy) {
    if (!object || !zone) return 0;
    switch (object->kind) {
    case OBJTYPE_STANDARD:
    case OBJTYPE_DOOR:
    case OBJTYPE_WINDOW:
    case OBJTYPE_RECESS:
    case OBJTYPE_WALL:
    case OBJTYPE_ELEVATIONSYMBOL:
    case OBJTYPE_GROUP:
        break;
    default:
        return 0;
    }
    // Worked on a copy: the drawing point is cached in the record, and a wall is taken in its
    // other form so that its frame lies on its other face.
    OBJECT work;
    std::memcpy(static_cast<void*>(&work), object, sizeof work);
    const bool wall = object->kind == OBJTYPE_WALL;
    if (wall) work.state ^= kObjReversed;
    POINT3D pos;
    double a = 0;
    work.GetPutPos(0, &pos, &a);
    const double ratio = object->GetObjectToSceneUnitRatio();
    const int32_t w = Round(object->size.x * ratio);
    int32_t d = wall ? 0 : Round(object->size.y * ratio);
    if (!wall && object->kind != OBJTYPE_ELEVATIONSYMBOL) {
        // The margin of 50 mm is turned into whole steps of the display unit, rounded down: at 10
        // mm per step it adds 5. Walls and elevation symbols get none, and an unknown unit adds
        // nothing.
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(object->displayUnit);
        if (unit && unit->mmPerStep > 0) d += int32_t(std::floor(50.0 / unit->mmPerStep));
    }
    // A positive depth from the caller replaces the computed one, margin included.
    if (depth > 0) d = depth;
    // Corners in the object's own frame, before rotation. Width 100, depth 60, dx 5 and dy 2 give
    // (105, 62), (105, -2), (-5, -2) and (-5, 62).
    const double local[4][2] = {{double(w) + dx, double(d) + dy},
                                {double(w) + dx, -double(dy)},
                                {-double(dx), -double(dy)},
                                {-double(dx), double(d) + dy}};
    const double c = std::cos(a), s = std::sin(a);
    zone->value = 0;
    for (int k = 0; k < 4; ++k) {
        // Each corner is turned by the drawing angle and rounded before the integer position is
        // added, so the rounding does not depend on where the object stands.
        zone->corners[k].x = pos.x + Round(local[k][0] * c - local[k][1] * s);
        zone->corners[k].y = pos.y + Round(local[k][0] * s + local[k][1] * c);
    }
    return 1;
}
