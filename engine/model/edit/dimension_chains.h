// The scene's operations: the chains of an object's automatic dimensions
// (engine/model/edit/dimension_chains.cpp).
#pragma once

struct SCENE;
struct VLIST;

namespace orvex {

// The dimension points of an object, one cluster per level (POINT3D items).
int GetObjectDimensionPoints(SCENE* scene, int rank, VLIST* out);

} // namespace orvex
