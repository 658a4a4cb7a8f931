// Which object holds a 3D point, as SCENE::GetObjectAtPoint3D answers, for the many points a
// search asks of a scene that does not change meanwhile (the automatic contour's probes): the
// objects that can hold a point are filed once in a grid by the bounds of the plan outline
// their point is tested against, and each point looks only at those whose bounds hold it,
// lowest rank first, instead of at every object of the scene.
#pragma once

#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdint>
#include <vector>

namespace orvex {

// Whether the object at the rank holds the point, as GetObjectAtPoint3D tests each object.
bool ObjectHoldsPoint3D(const SCENE* s, int rank, const OBJECT* o, const POINT3D* point,
                        int excludedRank, int blockBit);

class ObjectAtPointFinder {
  public:
    // The scene's objects and plan entries must not change while the finder is used.
    explicit ObjectAtPointFinder(const SCENE* scene);
    // The lowest rank whose object holds the point, -1 when none: GetObjectAtPoint3D's answer.
    int Find(const POINT3D* point, int excludedRank, int blockBit) const;

  private:
    struct Filed {
        int32_t rank;
        RECT2D bounds;
    };
    const SCENE* scene_;
    RECT2D extent_{};
    int64_t cellWidth_ = 1, cellHeight_ = 1;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<Filed>> cells_;
    std::vector<Filed> wide_; // too wide for the cells: looked at by every point
};

} // namespace orvex
