// The store's operations: the decor of 3D entries rebuilt (engine/model/view/decor_build.cpp).
#pragma once

#include <cstdint>

struct DECOR3DBUILD;
struct SCENE2D;

namespace orvex {

// The decor of a 3D entry's decor parts rebuilt: the parts marked
// 0x8000 get their decor drawing in layer 1 (and, in flat decor mode, a decor bitmap
// and the 3D blocks their decor calls); *built 1 when any part was rebuilt. 1.
int BuildEntry3DDecor(SCENE2D* store, int rank, const DECOR3DBUILD& decor, int* built);
// Decor bitmaps dropped, every decor part marked to be built again.
void InvalidateAllEntriesDecor(SCENE2D* store);
// 1 when any part is marked 0x8000.
int HasDecorToRebuild(const SCENE2D* store);

} // namespace orvex
