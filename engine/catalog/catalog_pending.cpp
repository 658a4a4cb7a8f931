// Least versions of operations of modules not built yet (see catalog_pending.h).
#include "engine/catalog/catalog_pending.h"

#include "engine/base/material.h"

#include "engine/base/file.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;

int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int, int, int) {
    return catalogue ? 1 : 0;
}

int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int, int, const char*, const char*) {
    return catalogue ? 1 : 0;
}

std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank,
                                       int translate) {
    char name[160] = {};
    if (!catalogue) return std::string();
    catalogue->GetItemName(name, list, rank, translate, 0, sizeof name);
    if (char* at = std::strchr(name, '@')) *at = 0;
    return name;
}

int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank) {
    (void)catalogue;
    (void)list;
    (void)rank;
    return 0;
}

DRAWPRIM* DRAWPRIM::SavePenBaseColour() {
    penBase[0] = uint8_t(pen.color >> 16);
    penBase[1] = uint8_t(pen.color >> 8);
    penBase[2] = uint8_t(pen.color);
    return this;
}

DRAWPRIM* DRAWPRIM::SaveBrushBaseColour() {
    brushBase[0] = uint8_t(brush.color >> 16);
    brushBase[1] = uint8_t(brush.color >> 8);
    brushBase[2] = uint8_t(brush.color);
    return this;
}
