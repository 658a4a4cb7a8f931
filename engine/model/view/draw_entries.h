// The store's operations: painting entries on a device context
// (engine/model/view/draw_entries.cpp).
#pragma once

#include "engine/draw/texquad.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct RECT2D;
struct SBRUSH;
struct SCENE2D;

namespace orvex {

// Drawing on a device context. Paints the entries (entry -1: all) with
// the draw flags of drawentries.h; 1 when the progress callback asked to stop, else 0.
// background, clip, defaultBrush, callback and drawn may be null; `unused` is not read.
int DrawEntries(SCENE2D* store, HDC dc, HDC second, const RECT2D* clip, const COLORREF* background,
                int minPenWidth, const void* unused, const SBRUSH* defaultBrush, uint32_t drawFlags,
                int shadowPercent, int outlineDarken, TexQuadAbortProc callback, int entry,
                int* drawn);
// The entry's snap points in cursor squares (mode 0 the first of each kind, 2 receivers).
void DrawEntrySyncPoints(const SCENE2D* store, int entry, int mode, COLORREF colour, int size,
                         HDC dc);

} // namespace orvex
