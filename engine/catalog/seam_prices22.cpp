// The least form of an operation of the models' module that the table lines need.
#include "engine/catalog/catalog.h"

// The rank in list 29 of the rank-th model finish type of one sort (handle finish types or
// the others); -1 when there is none.
int CATALOG::SubTableRankToModelFinishType(int rank, int handles) const {
    const LIST* types = UseList(29);
    if (rank < 0 || types->itemSize < 31) return -1;
    for (int t = 0; t < types->count; ++t) {
        const auto* item = static_cast<const uint8_t*>(types->UseItem(t));
        if (!item || (IsHandleType(item[30]) != 0) != (handles != 0)) continue;
        if (rank-- == 0) return t;
    }
    return -1;
}
