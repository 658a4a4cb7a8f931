// The store's operations: where a texture lies on a face
// (engine/model/view/part_texture_frame.cpp).
#pragma once

#include <cstdint>

struct POINT3D;
struct SCENE2D;

namespace orvex {

// The part's decor primitive from a start index (-1 none; *textured 1 when flagged 0x80).
int FindPartDecorPrimitive(const SCENE2D* store, int part, int start, int* textured);
// Origin, end of u and end of v of a texture laid on the part's face; 0 when none.
int GetPartTextureFrame(const SCENE2D* store, int part, int firstPrimitive, POINT3D* frame,
                        int32_t textureWidth, int32_t textureHeight, int textured,
                        uint32_t options);

} // namespace orvex
