// Flat and unflat forms of a catalogue.
#pragma once

#include "engine/catalog/catalog.h"

// Whether the catalogue has model finish types (list 29) and block finish types (list 18).
int CATALOG_HasFinishTypes(const CATALOG* catalogue);
// Spreads the generic finish types of list 18 again after one of them changed in unflat form
// (merged back, then expanded); model finish types (29) need nothing.
int CATALOG_ExpandGenericFinishTypes(CATALOG* catalogue, int list);
// The code of the default entries of the unflat form.
constexpr const char* kDefaultEntryCode = "@***";

// The group an insertion of the unflat form joins when its caller knows it (an item added to
// a group): named for the next insertion into `list` at absolute rank `rank`, taken by it.
void CATALOG_SetInsertionGroup(const CATALOG* catalogue, int list, int rank, int group,
                               int position);
// 1 and the group and position when one was named for this insertion (the name is dropped
// in any case), else 0.
int CATALOG_TakeInsertionGroup(const CATALOG* catalogue, int list, int rank, int* group,
                               int* position);
