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

// Answers catalogue queries: the first two functions return 1 for a non-null catalogue and 0 for
// null whatever their other arguments hold, the height is a constant 0, and only the display name
// reads from the catalogue.
int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int, int, int) {
    return catalogue ? 1 : 0;
}

int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int, int, const char*, const char*) {
    return catalogue ? 1 : 0;
}

std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank,
                                       int translate) {
    // Zeroed so that the result is an empty string if GetItemName writes nothing.
    char name[160] = {};
    if (!catalogue) return std::string();
    catalogue->GetItemName(name, list, rank, translate, 0, sizeof name);
    // Keeps only the text before the first '@': "Oak@12" gives "Oak", and a name starting with '@'
    // gives an empty string.
    if (char* at = std::strchr(name, '@')) *at = 0;
    return name;
}

int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank) {
    (void)catalogue;
    (void)list;
    (void)rank;
    return 0;
}
