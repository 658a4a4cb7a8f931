// The store's operations: profiles laid along paths and cuts by outlines
// (engine/model/view/block3d_path.cpp).
#pragma once

#include <cstdint>

struct BLOCK3DBUILD;
struct POINT3D;
struct SCENE2D;

namespace orvex {

// Profiles laid along paths and cuts by outlines: the build's outline
// is the path; its primitive index and pair are not read. 1, or 0 when the work buffers
// cannot be had; an empty path or a negative drawing: 1.
int BuildEntry3DAlongPath(SCENE2D* store, const BLOCK3DBUILD& build);
void CutEntry3DByOutline(SCENE2D* store, int rank, const POINT3D* outline, int count);

} // namespace orvex
