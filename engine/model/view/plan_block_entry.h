// The store's operations: the plan entry of a catalogue object
// (engine/model/view/plan_block_entry.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct CONSTVAL;
struct POINT2D;
struct SCENE2D;

namespace orvex {

// Plan entries of the objects: each builds in a temporary store and puts
// the result in place of entry n, appending it first when n is the entry count. 0 when it
// cannot be appended, or when the build failed: the old entry is then kept as it was.
int SetEntryFromBlock(SCENE2D* store, int n, const CATALOG* catalog, HFILE file, int drawing,
                      int32_t x, int32_t y, int32_t L, int32_t P, double angle, const double* scale,
                      uint8_t colourClass, int32_t value, const CONSTVAL* constants,
                      uint32_t drawFlags, const POINT2D* outline, int outlineCount);

} // namespace orvex
