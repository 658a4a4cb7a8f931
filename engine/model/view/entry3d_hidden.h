// The store's operations: hidden-face order of the projected 3D store
// (engine/model/view/entry3d_hidden.cpp).
#pragma once

#include "engine/draw/texquad.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct SCENE2D;
struct VLIST;

namespace orvex {

// The cancel callback answers non-zero to stop.
// front: one cluster of int32 part indexes per part, those lying in front of it.
int BuildOverlapGraph(SCENE2D* store, VLIST* front, HWND info, const char* format,
                      TexQuadAbortProc cancel, int* cancelled);
// One ENTRY3DVIEWBOUNDS per 3D entry.
int GetEntries3DViewBounds(const SCENE2D* store, LIST* bounds);
int SortHiddenFaces(SCENE2D* store, HWND info, TexQuadAbortProc cancel);

} // namespace orvex
