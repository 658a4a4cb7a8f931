// The store's operations: 3D entries from catalogue blocks (engine/model/view/block3d_build.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct BLOCK3DBUILD;
struct CATALOG;
struct POINT2D;
struct SCENE2D;

namespace orvex {

// 3D entries from catalogue blocks. A catalogue 3D drawing built for
// one object's sizes, move, turns, mirrors and finish (entry3d_records.h) into the last 3D
// entry; the build's normal is not read. 1 on success (a negative drawing builds nothing),
// 0 when the drawing cannot be read or a list cannot grow (the parts made so far stay).
int BuildEntry3D(SCENE2D* store, const BLOCK3DBUILD& build, uint32_t* dimensionFlag);
// One 3D entry per 67-byte placement record, each built by SetEntry3DFromBlock; stops at
// the first failure. 1 or 0.
int BuildEntries3DFromCalls(SCENE2D* store, const CATALOG* catalog, HFILE file,
                            const uint8_t* records, int count, int primitiveIndex,
                            uint32_t buildFlags);
// A catalogue block's 3D preview in this store: built, centred, seen by a camera of the
// first record's drawing; the eight projected corners of its size box (8 POINT2D) go to
// corners when given. 1 or 0.
int BuildBlockPreview3D(SCENE2D* store, const CATALOG* catalog, HFILE file, const uint8_t* records,
                        int count, int primitiveIndex, int decor, uint16_t options,
                        POINT2D* corners);
// 3D entry n built from a block (or laid along its outline as a path); 1, or 0 when n is
// the count and no entry can be appended. A failed build leaves entry n as it was. The
// build's normal, intensity offset and pair are not read.
int SetEntry3DFromBlock(SCENE2D* store, int n, const BLOCK3DBUILD& build, uint32_t* dimensionFlag);

} // namespace orvex
