// Table lines of the editing interface: the lines and clusters a catalogue editor shows, as
// list ranks and back, and blank lines appended, inserted and deleted. The operations are
// CATALOG members (catalog.h).
#pragma once

#include "engine/catalog/catalog.h"

// Whether a list is table 0 of a geometry set numbered 4 or more: its lines are made and
// deleted in every such set at once.
int CATALOG_IsSharedGeometryTable(int list);
