#include "engine/scene/seam_object33.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/geometry/point3d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

int CATALOG_SelectElementForObject(const CATALOG* c, uint8_t* selection, int elementIndex,
                                   const POINT3D* size, int handing, int /*blockFlags*/,
                                   HFILE file) {
    if (!c || !selection) return 0;
    int16_t cat, blk;
    std::memcpy(&cat, selection + kSelectionCategory, 2);
    std::memcpy(&blk, selection + kSelectionBlock, 2);
    int16_t element = -1;
    const int block = CATALOG_BlockRank(c, cat, blk);
    const int n = block >= 0 ? CATALOG_BlockElementCount(c, block, file) : 0;
    if (n > 0) {
        int i = elementIndex >= 0 && elementIndex < n ? elementIndex : -1;
        if (i < 0 && size) i = c->GetElementNearestDims(cat, blk, size);
        if (i < 0) i = 0;
        if (handing) {
            const int h = c->FindElementWithHanding(cat, blk, i, handing);
            if (h >= 0) i = h;
        }
        element = int16_t(i);
    }
    std::memcpy(selection + kSelectionElement, &element, 2);
    return element >= 0 ? 1 : 0;
}

int SCENE_IsObjectInZones(const SCENE* scene, int rank, const FRONTZONE* zones, int count) {
    OBJECT* o = scene ? scene->UseObject(rank) : nullptr;
    if (!o || !zones || count <= 0) return 0;
    if (o->drawing2D == -1 || o->drawing3D == -1 || o->kind == OBJTYPE_PLAN) return 0;
    auto inZone = [&](const POINT2D* pts, int n) {
        for (int z = 0; z < count; ++z) {
            int all = 1;
            for (int i = 0; i < n && all; ++i)
                all = PT221(&pts[i], zones[z].corners, 4, 0) >= 0;
            if (all) return 1;
        }
        return 0;
    };
    if (o->kind == OBJTYPE_LINEAR) {
        // The object's own path, not the scene path that happens to have the same index.
        int32_t n = 0;
        const auto* bytes = static_cast<const uint8_t*>(scene->UseObjectExtraData(rank, 0, &n));
        if (!bytes || n < 2) return 0;
        POINT3D first, last;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + size_t(n - 1) * sizeof last, sizeof last);
        const POINT2D ends[2] = {{first.x, first.y}, {last.x, last.y}};
        return inZone(ends, 2);
    }
    POINT3D normal, reversed;
    o->GetPutPos(0, &normal, nullptr);
    o->GetPutPos(1, &reversed, nullptr);
    const POINT2D middle{int32_t((int64_t(normal.x) + reversed.x) / 2),
                         int32_t((int64_t(normal.y) + reversed.y) / 2)};
    return inZone(&middle, 1);
}
