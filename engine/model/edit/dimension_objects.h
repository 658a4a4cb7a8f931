// The scene's operations: metafile and dimension objects (engine/model/edit/dimension_objects.cpp).
#pragma once

#include "platform/gdi/enhmetafile.h"

#include <cstdint>

struct METAFILEPICT;
struct POINT3D;
struct SCENE;

namespace orvex {

// Dimensions laid along points. mode 0: one per segment; 11: one angular dimension per
// vertex; 12: one radius dimension per vertex; any other: one dimension through all the
// points, oriented with that mode. automatic (non-null) marks them as automatic. The number
// of dimensions added; the first failed insertion ends the work, what was added stays.
int PutCotesOnPoints(SCENE* scene, unsigned mode, double value, int32_t hostRank, int index,
                     unsigned short drawFlags, const int* automatic, const POINT3D* points,
                     int count);
// The same on the vertices of every outermost scene path (level ones only in plan).
int PutCotesOnPathes(SCENE* scene, int mode, double value, int32_t hostRank, int index,
                     unsigned short drawFlags, int automatic);
// An angular (vertex B) or radius (from A, radius value) dimension over three points; the
// rank of the new dimension, or -1.
int PutAngularOrRadiusCote(SCENE* scene, const POINT3D* points, int32_t hostRank, int32_t value,
                           int angular, int automatic);
// A pasted picture centred on the plan view, holding its own copy; the rank or -1.
int PutMetaFileObject(SCENE* scene, const struct METAFILEPICT* picture);
int PutEnhMetaFileObject(SCENE* scene, HENHMETAFILE picture);

} // namespace orvex
