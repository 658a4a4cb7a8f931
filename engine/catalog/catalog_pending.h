// Least versions of operations whose own modules are not built yet (the finish filter and
// display names). Each goes when its module lands; callers keep their names.
#pragma once

#include "engine/base/penbrush.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/view/drawprim.h"

#include <cstdint>
#include <string>

// The new value of a constant in the catalogue's 2D and 3D geometry.
int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int constant, int oldValue, int newValue);
// Whether a block or element passes the finish filter of a finish code and option.
int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int list, int rank,
                                   const char* finishCode, const char* finishOption);
// The display name and display height number of an item.
std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank, int translate);
int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank);
