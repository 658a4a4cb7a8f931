// The selection as a list of object ids, the pivot a turn of the selection goes about, and the
// whole view marked for redrawing: the services the editing exports hand their work to.
#pragma once

#include <cstdint>

struct SCENE;
struct LIST;
struct POINT3D;

// Clears the bits of mask on every object, then sets them on each object whose id is in ids
// (a list of int32); ids that name no object, or a deleted one, are skipped. The ids are
// sorted once and every object is looked up in them, so a long list costs n log n. The number
// of objects set, 0 for a list that is not of int32.
int SCENE_SelectObjectsFromIdList(SCENE* scene, uint32_t mask, const LIST* ids);

// The point a turn of the objects of mask goes about, at height 0: the centre of their plan
// rectangle (each coordinate the integer half of the sum of its bounds); but when exactly one
// wall of mask has exactly one neighbour wall outside mask, that wall's end on the side of
// the free neighbour. 0 when no object of mask has a plan rectangle.
int SCENE_GetSelectionPivot(const SCENE* scene, uint32_t mask, POINT3D* out);

// Marks the whole view for redrawing: the list of rectangles to redraw holds only the
// whole-view mark afterwards.
void SCENE_InvalidateAll(SCENE* scene);
