// Object geometry that the scene's lookups need (see the header).
#include "engine/scene/object_geometry.h"

#include "engine/scene/object.h"

#include <cmath>

namespace {

int32_t Round(double v) {
    v = std::round(v); // half away from zero
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// (x, y) turned by the angle, rounded.
void Turn(double x, double y, double a, int32_t* ox, int32_t* oy) {
    double c = std::cos(a), s = std::sin(a);
    *ox = Round(x * c - y * s);
    *oy = Round(x * s + y * c);
}

// The stored position and angle, or those of the other form.
void FormOf(const OBJECT* o, double sceneMm, bool reversedStored, int form, POINT3D* pos,
            double* angle) {
    POINT3D p = o->pos;
    p.flags = 0;
    double a = o->angle;
    int32_t dp[2];
    double da;
    if (reversedStored && form == 0) {
        OBJECT_GetDrawingPoint(o, sceneMm, dp, &da);
        a -= da;
        int32_t tx, ty;
        Turn(dp[0], dp[1], a, &tx, &ty);
        p.x -= tx;
        p.y -= ty;
    } else if (!reversedStored && form == 1) {
        OBJECT_GetDrawingPoint(o, sceneMm, dp, &da);
        int32_t tx, ty;
        Turn(dp[0], dp[1], a, &tx, &ty);
        p.x += tx;
        p.y += ty;
        a += da;
    }
    if (pos) *pos = p;
    if (angle) *angle = a;
}

} // namespace

double OBJECT_GetObjectToSceneUnitRatio(const OBJECT* object, double sceneMmPerUnit) {
    if (!object || !(object->mmPerUnit > 0.0) || !(sceneMmPerUnit > 0.0)) return 1.0;
    return object->mmPerUnit / sceneMmPerUnit;
}

int32_t OBJECT_GetTopBottom(const OBJECT* object, double sceneMmPerUnit, int32_t* top,
                            int32_t* bottom) {
    if (!object) return 0;
    int32_t h = Round(object->size.z * OBJECT_GetObjectToSceneUnitRatio(object, sceneMmPerUnit));
    int32_t alt = object->pos.z;
    int32_t t = object->altitudeType == 1 ? alt : alt + h;
    int32_t b = object->altitudeType == 1 ? alt - h : alt;
    if (top) *top = t;
    if (bottom) *bottom = b;
    return h;
}

void OBJECT_GetDrawingPoint(const OBJECT* object, double sceneMmPerUnit, int32_t point[2],
                            double* angle) {
    if (object->drawPoint[0] || object->drawPoint[1] || object->drawAngle != 0.0) {
        point[0] = object->drawPoint[0];
        point[1] = object->drawPoint[1];
        *angle = object->drawAngle;
        return;
    }
    point[0] = Round(object->size.x * OBJECT_GetObjectToSceneUnitRatio(object, sceneMmPerUnit));
    point[1] = 0;
    *angle = M_PI;
}

void OBJECT_GetPutPos(const OBJECT* object, double sceneMmPerUnit, int reversedForm, POINT3D* pos,
                      double* angle) {
    if (!object) return;
    FormOf(object, sceneMmPerUnit, (object->state & kObjReversed) != 0, reversedForm ? 1 : 0, pos,
           angle);
}

int OBJECT_GetFrontZone2D(const OBJECT* object, double sceneMmPerUnit, OBJECTZONE* zone,
                          int32_t depth, int32_t dx, int32_t dy) {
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
    const bool wall = object->kind == OBJTYPE_WALL;
    const double ratio = OBJECT_GetObjectToSceneUnitRatio(object, sceneMmPerUnit);
    // A wall's frame lies on its other face: it is taken in the other form, with no depth.
    bool reversed = (object->state & kObjReversed) != 0;
    if (wall) reversed = !reversed;
    POINT3D pos;
    double a;
    FormOf(object, sceneMmPerUnit, reversed, 0, &pos, &a);
    int32_t w = Round(object->size.x * ratio);
    int32_t d = wall ? 0 : Round(object->size.y * ratio);
    if (!wall && object->kind != OBJTYPE_ELEVATIONSYMBOL && sceneMmPerUnit > 0.0)
        d += int32_t(std::floor(50.0 / sceneMmPerUnit));
    if (depth > 0) d = depth;
    const double local[4][2] = {{double(w) + dx, double(d) + dy},
                                {double(w) + dx, -double(dy)},
                                {-double(dx), -double(dy)},
                                {-double(dx), double(d) + dy}};
    zone->value = 0;
    for (int k = 0; k < 4; ++k) {
        int32_t x, y;
        Turn(local[k][0], local[k][1], a, &x, &y);
        zone->corners[k].x = pos.x + x;
        zone->corners[k].y = pos.y + y;
    }
    return 1;
}
