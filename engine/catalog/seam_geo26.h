// Least versions of operations another module owns, until it lands.
#pragma once

#include "engine/base/api.h"

struct CATALOG;
struct LIST;

// Appends a texture: its 2D material (list 4), rendering material (list 39, or null for the
// default one) and its two text lists; 1 or 0.
ORVEX_EXPORT int D2030(CATALOG* catalogue, const void* material, const void* render,
                       const LIST* texts, const LIST* texts2);
