// Typed table cells: the text of an item's field of a given type, read and written.
#pragma once

#include "engine/catalog/catalog.h"

// The child list whose items a count cell (types 71, 72, 111-113, 144, 145) of list `list`
// counts, -1 when the list has none.
int CATALOG_ChildCountList(int list);

// Reads a decimal number with a comma or a point as separator (blanks around allowed):
// 1 and *value, or 0 with *value unchanged.
int CATALOG_ParseDecimal(const char* text, double* value);

// The absolute rank of item `item` of group `group`: through the index lists for finish types
// and choices (in both forms), through the clusters for clustered lists; -1 when there is none.
int CATALOG_GroupItemRank(const CATALOG* catalogue, int list, int group, int item);

// Where an element's cell of `type` lives when it is not the element's own: its block's cells
// (types 20, 26, 103-105), its category's name (106) or its block's description (107). Gives the
// list, the cell type there and the rank (-1 when the block has no category); 0 for any other
// type.
int CATALOG_ElementCellHome(const CATALOG* catalogue, int block, int type, int* list, int* homeType,
                            int* rank);
