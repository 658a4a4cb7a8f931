// Least versions of operations whose own modules are not built yet (the user scripts and
// file descriptions, the finish filter, display names). Each goes when its module lands; callers keep their names.
#pragma once

#include "engine/base/penbrush.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/view/drawprim.h"

#include <cstdint>
#include <string>

// Reads a whole regular file into `bytes` (1-byte items) and fills the description: its name
// without folder and its last write time. 0 when the file is not a regular file that opens.
int CATALOG_InitFileDescFromFile(const CATALOG* catalogue, FILEDESC* desc, LIST* bytes,
                                 const char* path);
// The new value of a constant in the catalogue's 2D and 3D geometry.
int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int constant, int oldValue, int newValue);
// Whether a block or element passes the finish filter of a finish code and option.
int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int list, int rank,
                                   const char* finishCode, const char* finishOption);
// The display name and display height number of an item.
std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank, int translate);
int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank);

// The expansion of an element into its placed calls.

// Expands an element into its placed calls (67-byte items, size and angles 0). 1 on success.
constexpr int kPlacedCallSize = 67;
int CATALOG_ExpandElementCalls(const CATALOG* catalogue, int category, int rank, int index,
                               LIST* calls, HFILE file);
