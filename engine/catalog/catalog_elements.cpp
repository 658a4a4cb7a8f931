#include "engine/catalog/catalog_elements.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The element reference index is built by the references module; there is none to sort yet.
int CATALOG::SortReferenceIndex() {
    return 1;
}

// The element of the block (absolute rank) nearest in size to the given element (absolute
// rank in list 15): the least sum of the differences of the three dimensions, the first one
// winning ties. -1 when the block has no element.
int CATALOG::FindNearestElement(int block, int element, HFILE file) const {
    const VLIST* v = UseVList(15);
    if (!v || block < 0 || block >= v->clusters.count) return -1;
    uint8_t item[64];
    int16_t want[3] = {0, 0, 0};
    if (element >= 0 && v->items.GetItem(item, element, file))
        std::memcpy(want, item + kElementWidthOffset, sizeof want);
    INDEX d;
    if (!v->clusters.GetItem(&d, block, file) || d.count <= 0) return -1;
    int best = -1;
    int64_t bestGap = INT64_MAX;
    for (int i = 0; i < d.count; ++i) {
        if (!v->items.GetItem(item, d.first + i, file)) return -1;
        int16_t dims[3];
        std::memcpy(dims, item + kElementWidthOffset, sizeof dims);
        int64_t gap = 0;
        for (int k = 0; k < 3; ++k)
            gap += std::llabs(int64_t(dims[k]) - want[k]);
        if (gap < bestGap) {
            bestGap = gap;
            best = d.first + i;
        }
    }
    return best;
}
