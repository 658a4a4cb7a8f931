// Plan entries from catalogue blocks: the builders, free functions taking the store, and the
// engine-wide nesting state they share.
//
// Block calls of catalogue drawings may call one another without end (a drawing that calls
// itself, directly or through others). The builders count how deep the calls of one build
// nest; a call that would nest deeper than the limit is cut off, "Loop in 2D call" is shown
// once for the build in a message box without caption or owner window, and the rest of that
// build makes no further nested call, so that a drawing calling itself several times cannot
// multiply its calls without end.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

// How deep block calls may nest: the outermost build is depth 0.
constexpr int kMaxBlockCallNesting = 64;

// The nesting depth of the build running now; -1 between builds.
int SCENE2D_GetBlockNestingDepth();
// Back to no build running (for tests).
void SCENE2D_ResetBlockNesting();

struct CATALOG;
struct LIST;
struct PLANDRAWING;
struct POINT2D;
struct SCENE2D;

namespace orvex {

// Everything goes to the store's last entry, layer 0. 1, or 0 when a list cannot grow or the
// catalogue cannot be read.
int BuildEntry2D(SCENE2D* store, const PLANDRAWING& from, int primitiveIndex, const LIST* handles,
                 int32_t dx, int32_t dy, int32_t L, int32_t P, double angle, const POINT2D* outline,
                 int outlineCount);
// One entry per 67-byte placement record.
int AddEntries2DFromList(SCENE2D* store, const CATALOG* catalog, HFILE file, const uint8_t* records,
                         int recordCount, int primitiveIndex, int setValue, uint32_t drawFlags);

} // namespace orvex
