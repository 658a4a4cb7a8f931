/*
 * Resolves the category and block held in a selection record to an element index and writes that
 * index back into the same record.
 */
#include "engine/scene/seam_object33.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/geometry/point3d.h"

#include <cstring>

int CATALOG_SelectElementForObject(const CATALOG* c, uint8_t* selection, int elementIndex,
                                   const POINT3D* size, int handing, int /*blockFlags*/,
                                   HFILE file) {
    if (!c || !selection) return 0;
    // The fields start at odd offsets, so they are copied bytewise and not read through an int16_t
    // pointer.
    int16_t cat, blk;
    std::memcpy(&cat, selection + kSelectionCategory, 2);
    std::memcpy(&blk, selection + kSelectionBlock, 2);
    int16_t element = -1;
    const int block = CATALOG_BlockRank(c, cat, blk);
    const int n = block >= 0 ? CATALOG_BlockElementCount(c, block, file) : 0;
    if (n > 0) {
        // An index outside the block counts as no request: with 3 elements, 5 becomes -1, then the
        // nearest by size, then 0.
        int i = elementIndex >= 0 && elementIndex < n ? elementIndex : -1;
        if (i < 0 && size) i = c->GetElementNearestDims(cat, blk, size);
        if (i < 0) i = 0;
        if (handing) {
            // A negative answer keeps the element already chosen.
            const int h = c->FindElementWithHanding(cat, blk, i, handing);
            if (h >= 0) i = h;
        }
        element = int16_t(i);
    }
    std::memcpy(selection + kSelectionElement, &element, 2);
    return element >= 0 ? 1 : 0;
}
