// Finish configurations as texts: finish-type identifiers and positions, codes separated by
// ';', names and codes shown to the user, and the editing of a configuration line by line.
#pragma once

#include "engine/catalog/catalog.h"

// The size of a configuration text buffer: at most 32767 characters and the end.
constexpr int kFinishTextSize = 32768;
// The longest field of a code text.
constexpr int kFinishCodeFieldMax = 31;
// With this bit of the usable mask, a code text has no model field.
constexpr unsigned kFinishCodesWithoutModel = 0x400000u;

// Whether a block or an element takes the block finishes of a configuration given as its
// finish-type and position texts; other lists pass (catalog_finish.cpp).
int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int list, int rank,
                                   const char* finishTypes, const char* finishes);
