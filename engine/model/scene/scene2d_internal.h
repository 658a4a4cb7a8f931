// Cluster helpers shared by the store's entry upkeep (scene2d.cpp), its 3D entry upkeep
// (entry3d_store.cpp) and the readers of parts. None of them allocates, so a removal that has
// been checked cannot stop half way.
#pragma once

#include "engine/base/vlist.h"

#include <cstdint>

struct DRAWPRIM;
struct ENTRY3DPART;
struct SCENE2D;

namespace scene2d_detail {

// The layer-0 primitives of an entry and the global index of the first (their point
// clusters have the same indexes); all zero for an entry without any.
struct PARTPRIMS {
    const DRAWPRIM* prims = nullptr;
    int first = 0;
    int count = 0;
};
PARTPRIMS PartPrimitives(const SCENE2D& s, int entry);

INDEX* Descriptors(VLIST& v);

// The primitive type of the figure of a shape form (plan_system.cpp): 3 text, 4 arrow, 5 linear
// dimension, 23 angle dimension, 22 elevation symbol, 24 rectangle, 38 and 53 metafiles, 52
// radius dimension; -1 for an unknown form.
int ShapeFigureType(int form);

// A part record as the builders start one: the flags given, no drawing, no link, no texture
// coordinates, photo texture or decor.
ENTRY3DPART NewPart3D(int32_t flags);

// Start and item count of n clusters from a rank that lie in the list; false when a
// descriptor does not lie in the items (a store out of step).
bool ClusterSpan(const VLIST& v, int rank, int n, int32_t* first, int32_t* total);

// Removes ascending, non-empty cluster ranges that lie in the list, with their items; the item
// ranges go into the work arrays given (n int32 each).
void RemoveClusterRanges(VLIST& v, const int32_t* ranks, const int32_t* counts, int n,
                         int32_t* itemFirsts, int32_t* itemCounts);

// Empties ascending cluster ranges that lie in the list and keeps them, their items removed;
// the clusters after the first range are re-placed once. Work arrays as above.
void ClearClusterRanges(VLIST& v, const int32_t* ranks, const int32_t* counts, int n,
                        int32_t* itemFirsts, int32_t* itemCounts);

// How many of the ascending ranges end within count.
int RangesWithin(const int32_t* ranks, const int32_t* counts, int n, int count);

// Takes ascending entry ranges out of the draw order: ranks inside a range go, greater ones
// lose the sizes of the ranges below them. `work` holds number int32.
void RemoveFromDrawOrder(SCENE2D& s, const int32_t* ranks, const int32_t* counts, int number,
                         int32_t* work);

} // namespace scene2d_detail
