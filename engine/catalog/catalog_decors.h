// Decor lists of blocks (lists 12/13) and of block choices (lists 22/23).
#pragma once

#include "engine/catalog/catalog.h"

#pragma pack(push, 1)
// Which decor drawing goes to which decor position of a block's 3D drawing.
struct DECORITEM {
    int16_t position; // decor position in the block's 3D drawing
    int16_t kind;     // 2: a drawing of the decor geometry set
    int16_t decor;    // rank of the decor drawing
    int16_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(DECORITEM) == 8);

ORVEX_EXPORT int D2060(CATALOG* catalogue, const DECORITEM* item, int category, int rank);
ORVEX_EXPORT int D2061(CATALOG* catalogue, const DECORITEM* item, int category, int rank,
                       int position);
ORVEX_EXPORT int D2062(CATALOG* catalogue, const DECORITEM* item, int category, int rank,
                       int position);
ORVEX_EXPORT int D2063(CATALOG* catalogue, DECORITEM* item, int category, int rank, int position);
ORVEX_EXPORT int D2064(CATALOG* catalogue, int category, int rank, int position, int count);
ORVEX_EXPORT int D2070(CATALOG* catalogue, const DECORITEM* item, int choice);
ORVEX_EXPORT int D2071(CATALOG* catalogue, const DECORITEM* item, int choice, int position);
ORVEX_EXPORT int D2072(CATALOG* catalogue, const DECORITEM* item, int choice, int position);
ORVEX_EXPORT int D2073(CATALOG* catalogue, DECORITEM* item, int choice, int position);
ORVEX_EXPORT int D2074(CATALOG* catalogue, int choice, int position, int count);
