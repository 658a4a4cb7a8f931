// 3D shapes of a catalogue: primitive removal with decor renumbering, kind changes, the
// "3DV1_" text form, extrusion, face orientation and coplanar merging (members of CATALOG).
#pragma once

#include "engine/catalog/catalog.h"

// Removes the primitives of a 3D drawing from the last to the first, stopping at the first
// failure; 1 or 0.
int CATALOG_RemovePrimitivesOf3D(CATALOG* catalogue, int drawing);
