// Helpers shared by the space-point modules of the geometry kernel (POINT3D, POINT3DD and
// POINT3DF tables, faces, paths): one definition each, so that the integer, double and float
// variants of a routine keep the same rules. Internal to engine/geometry.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/point3d.h"

namespace geom {

// Same coordinates; the flags of a POINT3D do not count.
template <class P> inline bool SameXYZ(const P& a, const P& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
template <class P> inline bool SameXY(const P& a, const P& b) {
    return a.x == b.x && a.y == b.y;
}

// A LIST whose items are POINT3D records.
inline bool IsPointList(const LIST* list) {
    return list && list->itemSize == int(sizeof(POINT3D));
}

} // namespace geom
