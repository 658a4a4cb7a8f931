// The store's operations: 3D entries of walls (engine/model/view/entry3d_wall.cpp).
#pragma once

#include <cstdint>

struct SCENE2D;
struct WALL3DGEOMETRY;
struct WALLOPENING;

namespace orvex {

// Walls. Fills the point runs of each hosted object from its 3D entry,
// as indexes into this store's 3D points (point cluster, first point, count; -1, 0, 0
// none). 0 for a bad list, else 1.
int LinkHostedObjectsPoints3D(const SCENE2D* store, WALLOPENING* hosted, int count);
// The wall of the geometry (entry3d_records.h), whose hosted objects' runs are read in
// this store's 3D points (a run that does not fit its cluster counts as none). Built aside
// and put in place of entry n (appended when n is the count): 1, or 0 with entry n as it
// was.
int SetWallEntry3D(SCENE2D* store, int n, const WALL3DGEOMETRY& wall);
// The same wall's parts added to the last 3D entry of this store; 0 and nothing added on a
// failure.
int BuildWallEntry3D(SCENE2D* store, const WALL3DGEOMETRY& wall);

} // namespace orvex
