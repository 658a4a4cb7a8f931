// The store's operations: entries drawn into DIB sections and windows
// (engine/model/view/draw_dib.cpp).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct RECT2D;
struct SCENE2D;

namespace orvex {

// A new 24-bit DIB section (the caller deletes it) with the entry (-1: all) drawn over the
// world rectangle; 0 when it cannot be created.
HBITMAP DrawEntriesInDIB(SCENE2D* store, int entry, int* drawn, uint32_t drawFlags,
                         int outlineDarken, int mapMode, const RECT2D* world, int width, int height,
                         COLORREF background);
HBITMAP DrawEntryInDIB(SCENE2D* store, int entry, int* drawn, uint32_t drawFlags, int outlineDarken,
                       int mapMode, const RECT2D* world, int width, int height);
int DrawInWindow(SCENE2D* store, HWND window, uint32_t drawFlags);

} // namespace orvex
