#include "engine/catalog/catalog_cells.h"

#include <cstdio>
#include <cstring>
#include <string>

// The plain text of a cell: texts as they stand, codes as the code look-up gives them,
// numbers of 1, 2 or 4 bytes in decimal. The typed forms (prices, units, choices) come with
// the cell module.
int CATALOG::GetCellText(int list, int type, int cluster, int item, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    int rank = cluster == -1 ? item : ClusterAndItemToItem(list, cluster, item);
    if (rank < 0) return 0;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (type == 1) return GetItemCode(buffer, list, rank, file, size);
    if (type == 0) return GetItemName(buffer, list, rank, 0, file, size);
    const CATFIELD* f = FindField(list, type);
    if (!f || f->offset < 0 || f->width <= 0) return 0;
    uint8_t bytes[512] = {};
    if (f->width > int(sizeof bytes) - 1) return 0;
    if (!GetItemField(list, bytes, -1, rank, f->offset, f->width, file)) return 0;
    std::string text;
    if (f->width == 1) {
        text = std::to_string(int(bytes[0]));
    } else if (f->width == 2) {
        int16_t v;
        std::memcpy(&v, bytes, 2);
        text = std::to_string(v);
    } else if (f->width == 4) {
        int32_t v;
        std::memcpy(&v, bytes, 4);
        text = std::to_string(v);
    } else {
        text.assign(reinterpret_cast<const char*>(bytes),
                    strnlen(reinterpret_cast<const char*>(bytes), size_t(f->width)));
    }
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return 1;
}
