// Catalogue properties, price type and measure unit: the catalogue's own properties read and
// written as text by a numeric id (the ids of the catalogue information interface).
#pragma once

#include "engine/catalog/catalog.h"

// A property's place in the record: offset, width and typed-value kind; offset -1 for the
// computed properties and the flags.
struct CATPROPERTY {
    int id;
    int offset;
    int width;
    int kind;
};

// The price type: 0 sale prices, 1 option flag 0x2000, 2 sale and purchase prices.
int CATALOG_GetPriceType(const CATALOG* catalogue);
// The row of a property id, null for an id outside the table.
const CATPROPERTY* CATALOG_FindProperty(int id);
