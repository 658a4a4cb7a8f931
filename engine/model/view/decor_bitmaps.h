// The store's operations: decor bitmaps (engine/model/view/decor_bitmaps.cpp).
#pragma once

#include <cstdint>

struct SCENE2D;

namespace orvex {

// Decor bitmaps: the decor of a part drawn once into a bitmap of its
// frame's size, shared by the parts that draw the same, with its renderer texture and,
// for the photo renderer, its TGA files under a folder.
void SetPartDecorBitmap(SCENE2D* store, int part, const char* folder, double resolution);
// 1 when the colour file was written (with files), or the texture made (without).
int RenderDecorBitmap(SCENE2D* store, int index, const char* folder, int writeFiles);
void ReleasePartDecorBitmap(SCENE2D* store, int part);
void RelinkDecorBitmapOwners(SCENE2D* store);
void ReleaseDecorTextures(SCENE2D* store);
void ClearDecorBitmaps(SCENE2D* store);

} // namespace orvex
