// The scene's operations: edits of one object (engine/model/edit/object_edits.cpp).
#pragma once

#include <cstdint>

struct OBJECT;
struct POINT3D;
struct SCENE;
struct VPOINT3D;

namespace orvex {

// Edits of one placed object (rank 0-based).
// The rank of the copy, or -1.
int DuplicateObject(SCENE* scene, int rank, const POINT3D* pos, double angleZ, double angleX,
                    double angleY, int reversed, int useGivenAltitude);
// 1, or 0 when the move or the rebuild failed.
int MoveObject(SCENE* scene, int rank, uint8_t altitudeType, const POINT3D* pos, double angleZ,
               double angleX, double angleY, int reversed, int useGivenAltitude);
int MoveObjectToPos(SCENE* scene, int rank, const POINT3D* position);
int SetObjectDim(SCENE* scene, int rank, const POINT3D* size);
// Moves an object by a distance along an angle (radians) and updates it; 1, or 0.
int MoveObjectByDistance(SCENE* scene, int rank, double angle, int32_t distance);
int GetObjectParametricPlacement(SCENE* scene, int rank, VPOINT3D* size, VPOINT3D* pos);
int SetObjectParametricPlacement(SCENE* scene, int rank, const VPOINT3D* size, const VPOINT3D* pos,
                                 POINT3D* newSize);
// Copies attributes (bits of PasteAttributesToMask) from source onto the objects that the
// scope names: 0 the object, 1 like selected objects, 2 and 3 like objects of the scene.
int PasteObjectAttrib(SCENE* scene, int rank, const OBJECT* source, int scope, uint32_t what,
                      uint32_t stateMask);
// The object's line within its heading; the other lines of the heading make room.
int SetObjectHeadingRank(SCENE* scene, int rank, int lineRank);
// Second-flag bits 0x2 (out of the estimate) and 0x4 (out of the price) on a priced object
// and its priced constituents; 1 when they changed.
int SetObjectOutOfEstimate(SCENE* scene, int rank, int on);
int SetObjectOutOfPrice(SCENE* scene, int rank, int on);
int SetObjectFlag64(SCENE* scene, int rank, int bits, int on);
// 0 when the object's reference is still in its catalogue, 1 when the catalogue cannot be
// opened, 2 when the reference is gone.
int CheckObjectCatalogItem(SCENE* scene, int rank);

} // namespace orvex
