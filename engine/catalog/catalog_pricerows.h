// Element price rows: rows that follow a copied element, copies of a block's elements into
// another catalogue with their prices, and the reference rename and price import files.
#pragma once

#include "engine/catalog/catalog.h"

// The price (hundredths, -100 none) of row `row` in model `model`'s price list; -100 when
// either is out of range.
int32_t CATALOG_ModelRowPrice(const CATALOG* catalogue, int model, int row, HFILE file);
// Whether a reference matches the key of a rename or price line: the first two bytes agree,
// then both compare up to their first '_' (or end). With `wildcards` (the price file) a key
// holding ".." takes every '.' of it for any one character.
int CATALOG_ReferenceKeyMatches(const char* key, const char* reference, int wildcards = 1);

// The price rows of element sourceIndex of block `from` (global rank) of `source` copied to
// element destinationIndex (-1: the last) of block `to` of the catalogue; between two
// catalogues rows are matched by model and finish (CopyElementPrices).
int CATALOG_CopyElementRows(CATALOG* catalogue, int to, int destinationIndex, CATALOG* source,
                            int from, int sourceIndex);

ORVEX_EXPORT int CTCEP1(CATALOG* catalogue, int sourceCategory, int sourceRank, int sourceIndex,
                        int destinationCategory, int destinationRank, int destinationIndex);
ORVEX_EXPORT int CTIR1(CATALOG* catalogue, const char* path);
ORVEX_EXPORT int CTIR3(CATALOG* catalogue, const char* path);
