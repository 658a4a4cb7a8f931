// Table views for the table interface: the 26 numbered tables that outside clients see, each
// a view on one list with its columns as type codes.
#pragma once

#include "engine/catalog/catalog.h"

constexpr int kTableViewCount = 26;
// Column number of tables 9, 10 and 12 that stands for type code 102.
constexpr int kGroupColumn = 10000;

// The list and sub-table flag of a table: 1, or 0 for an id outside 0-25.
int CATALOG_TableToList(int table, int32_t* list, int32_t* sub);

// What a host needs to lay a table out, served as it stands: the layout group, the column-set
// name and the default widths ("" / 0 for an id outside 0-25).
int CATALOG_GetTableLayoutGroup(int table);
const char* CATALOG_GetTableColumnSetName(int table);
const char* CATALOG_GetTableDefaultWidths(int table);
// The number of fixed columns of a table (price columns not counted), 0 outside.
int CATALOG_GetTableFixedColumnsNb(int table);
