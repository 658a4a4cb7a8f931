// Catalogue properties, price type and measure unit. Here so far: the catalogue's measure
// unit (its rank, text and scale in the record) and the conversion of a catalogue's values
// to another unit.
#pragma once

#include "engine/catalog/catalog.h"

// The price type: 0 sale prices, 1 option flag 0x2000, 2 sale and purchase prices.
int CATALOG_GetPriceType(const CATALOG* catalogue);
