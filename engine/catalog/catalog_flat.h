// Flat and unflat forms of a catalogue.
#pragma once

#include "engine/catalog/catalog.h"

// Whether the catalogue has model finish types (list 29) and block finish types (list 18).
int CATALOG_HasFinishTypes(const CATALOG* catalogue);
