// The plan zone record that an object's front zone fills and the scene's zone tests read.
#pragma once

#include "engine/geometry/point2d.h"

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
// A plan zone: a value its builder keeps with it (a wall's rank), then four corners.
struct OBJECTZONE {
    int32_t value;
    POINT2D corners[4];
};
#pragma pack(pop)
static_assert(sizeof(OBJECTZONE) == 36);

struct POINT3D;
struct SCENE;

namespace orvex {

// The plan zone of a front frame (OBJECT::GetFrontFrame3D's four corners): the near edge and
// the depth edge's far end with the corner across from it, in plan; its value 0.
void SetZoneFromFrontFrame(OBJECTZONE* zone, const POINT3D* frame);

// The plan outline of the object at rank: the first outline of its plan entry, or its footprint
// when it has none (not built yet). Empty when there is no object at that rank.
std::vector<POINT2D> PlanOutline(const SCENE* scene, int rank);

} // namespace orvex
