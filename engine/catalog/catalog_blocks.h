// Categories and blocks.
#pragma once

#include "engine/catalog/catalog.h"

// The block record of built-in block i (0-15, the pseudo-blocks -2 .. -17); null otherwise.
const void* CATALOG_UseBuiltinBlock(int i);
