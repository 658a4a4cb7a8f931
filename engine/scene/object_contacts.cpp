// Plan geometry of objects for contacts and automatic altitude: the plan outline of an object,
// the points of the first primitive of its plan entry.
#include "engine/base/vlist.h"
#include "engine/scene/scene.h"
#include "engine/view/drawprim.h"

POINT2D* SCENE::UseObjectPlanPoints(int rank, int32_t* count) const {
    if (count) *count = 0;
    const SCENE2D& store = store2D;
    if (rank < 0 || rank >= store.GetEntryNb() || rank >= store.layer0.clusters.count)
        return nullptr;
    const auto* entries = static_cast<const INDEX*>(store.layer0.clusters.UseItems());
    if (!entries || entries[rank].count <= 0) return nullptr;
    const int32_t first = entries[rank].first;
    const auto* primitive = static_cast<const DRAWPRIM*>(store.layer0.items.UseItem(first));
    if (!primitive || (primitive->type != 0 && primitive->type != 1)) return nullptr;
    if (first >= store.points0.clusters.count) return nullptr;
    int32_t n = 0;
    auto* points = static_cast<POINT2D*>(store.points0.UseCluster(first, &n));
    if (!points || n <= 0) return nullptr;
    if (count) *count = n;
    return points;
}
