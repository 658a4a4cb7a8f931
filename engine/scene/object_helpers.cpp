// Object geometry helpers for dimensions: the level scale and altitude offset of a host.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Supplies dimensions with what they need from their host: a level scale with an offset, a length
// to show or store, and a width copied from the host. Scale and offset depend on the host's kind
// alone, apart from the size that feeds the offset; without a host they are 1 and 0. Lengths are
// rounded half away from zero when they are written into an object's integer sizes.
void SCENE::GetHostScaleAndOffset(const OBJECT* host, double* scale, double* offset) const {
    double s = 1.0, d = 0.0;
    if (host) {
        switch (host->kind) {
        case OBJTYPE_STANDARD:
        case OBJTYPE_DOOR:
        case OBJTYPE_PLAN:
            break;
        case OBJTYPE_WINDOW:
        case OBJTYPE_RECESS:
            s = 2.0;
            break;
        // A wall combines the largest scale with an offset of its y size in scene units; kinds not
        // named here get the same offset at scale 1.
        case OBJTYPE_WALL:
            s = 3.0;
            d = host->ObjectToSceneUnit(host->size.y);
            break;
        default:
            d = host->ObjectToSceneUnit(host->size.y);
            break;
        }
    }
    if (scale) *scale = s;
    if (offset) *offset = d;
}

void SCENE::GetObjectScaleAndOffset(const OBJECT* object, double* scale, double* offset) const {
    if (scale) *scale = 1.0;
    if (offset) *offset = 0.0;
    (void)object;
}

double SCENE::GetObjectScaledValue(const OBJECT* object, double length) const {
    if (!object) return 0;
    // A length of -1 asks for the object's own: the y size, or the z size when y is 0. Other
    // lengths are returned unchanged.
    if (length == -1) length = object->size.y != 0 ? object->size.y : object->size.z;
    return length;
}

void SCENE::SetObjectScaledValue(OBJECT* object, double value) const {
    if (!object) return;
    const double rounded = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    // Clamping comes before the cast, since a double outside the 32-bit range has no defined
    // conversion.
    const int32_t length = int32_t(std::clamp(rounded, -2147483648.0, 2147483647.0));
    // The z size takes the value when it is in use, that is non-zero; otherwise y does.
    if (object->size.z != 0)
        object->size.z = length;
    else
        object->size.y = length;
}

// A dimension hosted by an object shows the host's width (its height when the dimension
// stands upright across it), in scene units rounded half away from zero.
int SCENE::SetObjectWidthFromHost(OBJECT* object) {
    // A negative host means none. The host is found by its order, not its rank, and an object that
    // names itself as host is refused.
    if (!object || object->host < 0) return 0;
    const OBJECT* host = UseObjectFromOrder(object->host);
    if (!host || host == object) return 0;
    // Whole degrees, cut toward zero and reduced to one turn: 90.7 becomes 90 and -450 becomes
    // -90. Angles that reduce to 0 or 180 either way are not upright.
    const int degrees = int(std::trunc(object->angleY * 180.0 / M_PI)) % 360;
    const bool upright = object->size.z != 0 && degrees != 0 && std::abs(degrees) != 180;
    const int32_t own = upright ? host->size.z : host->size.x;
    const double hostMm = host->mmPerUnit > 0 ? host->mmPerUnit : 1.0;
    // The host's size passes through millimetres: 50 at 10 mm per unit shows as 500 in a scene of
    // 1 mm per unit. A ratio of zero or less counts as 1, which also avoids a division by zero.
    const double units = double(own) * hostMm / (mmPerUnit > 0 ? mmPerUnit : 1.0);
    object->size.x = int32_t(std::lround(units));
    return 1;
}

int SCENE::FitObjectToPath(int, LIST* gaps, int) {
    if (gaps) gaps->Clear();
    return 0;
}

// Calls the general fit with a gap list of its own, which is dropped afterwards; the caller learns
// only the result.
int SCENE::FitObjectToPathSegment(long rank) {
    LIST gaps;
    gaps.Create(8, int(sizeof(int32_t)));
    const int r = FitObjectToPath(int(rank), &gaps, 1);
    gaps.Destroy();
    return r;
}

int SCENE::SetObjectPointList(int32_t, LIST*) {
    return 0;
}

int SCENE::GetObjectPointList(int32_t, LIST*) {
    return 0;
}

int SCENE::FindSlidingGap(int32_t, int32_t, double, POINT2D*, POINT2D*, int*) {
    return 0;
}

int SCENE::GetSlideEndPoints(int32_t, POINT3D*) {
    return 0;
}

int SCENE::GetObjectElevationPos(int32_t, int) {
    return 0;
}

void SCENE::GetObjectElevationStrip(int32_t, POINT2D* p1, POINT2D* p2, POINT2D* p3, POINT2D* p4) {
    for (POINT2D* p : {p1, p2, p3, p4})
        if (p) *p = POINT2D{};
}

int SCENE::GetObjectSupplierIndex(int32_t) const {
    return -1;
}
