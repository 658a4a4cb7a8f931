// The store's operations: decor drawings laid on faces (engine/model/view/decor_faces.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct DECORCALL;
struct DECORFACE;
struct POINT3D;
struct SCENE2D;

namespace orvex {

// Decor drawings laid on faces. A frame is three points: origin O, end
// of the first side U, end of the second side V.
// The 2D decor block built at the frame's size (clipped by the outline when one is given)
// and its primitives turned into the face's plane and projected, appended to the last
// entry's layer 0 of this store. With the flat flag the outline is ignored and the 2D
// primitives come in face coordinates, neither mapped nor projected. A side shorter than
// 1e-6 maps nothing: 1. 0 when memory runs out (what was appended stays).
int MapDecorBlockOnFace(SCENE2D* store, const DECORFACE& face);
// The 3D blocks called by the decor (type-21 primitives of the source part's layer 1)
// built into this 3D store, placed on the frame; 1, or the first failing result.
int BuildPartDecorCalls3D(SCENE2D* store, const CATALOG* catalog, HFILE file, const SCENE2D* source,
                          int part, const POINT3D* frame);
// One call from its 64-byte record (DECORCALL); 1 when nothing is built (the call point
// outside the clip outline), else the result of BuildEntry3D.
int BuildDecorCall3D(SCENE2D* store, const CATALOG* catalog, HFILE file, const DECORCALL* record,
                     const POINT3D* frame, int mirrored, const POINT3D* clip, int clipCount);

} // namespace orvex
