// Categories and blocks.
#pragma once

#include "engine/catalog/catalog.h"

// Block record fields used here.
constexpr int kBlockFamilyOffset = 40; // int16 rank in list 44
constexpr int kBlockCodeOffset = 112;  // char[10]
// Component record fields (list 17): the block it calls, by category and rank in it.
constexpr int kComponentCategoryOffset = 31; // int16
constexpr int kComponentBlockOffset = 33;    // int16

// The block record of built-in block i (0-15, the pseudo-blocks -2 .. -17); null otherwise.
const void* CATALOG_UseBuiltinBlock(int i);
