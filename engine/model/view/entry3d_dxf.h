// The store's operations: DXF of 3D faces (engine/model/view/entry3d_dxf.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct SCENE2D;

namespace orvex {

// DXF of 3D faces: one closed 3D polyline per part face of 3 points or
// more of count 3D entries. 1, or 0 at the first failed write.
int WriteEntries3DDxf(const SCENE2D* store, int first, int count, HFILE file);

} // namespace orvex
