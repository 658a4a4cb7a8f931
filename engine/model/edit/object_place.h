// The scene's operations: placing objects (engine/model/edit/object_place.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct OBJECT;
struct POINT3D;
struct SCENE;

namespace orvex {

// System objects (every kind not taken from a catalogue), from the scene's defaults and the
// placement cursor. 1.
int InitSystemObject(SCENE* scene, OBJECT* object, int kind);
// The same, then the given unit (-1: keep) and size (null: keep); in plan without cursor
// placement the given point becomes the object's centre. 1.
int InitSystemObjectWithSizeInUnit(SCENE* scene, OBJECT* object, int kind, const POINT3D* size,
                                   int unit);
int InitSystemObjectWithSize(SCENE* scene, OBJECT* object, int kind, const POINT3D* size);
void ApplySystemObjectDefaults(SCENE* scene, OBJECT* object);
void ApplySymbolDefaults(SCENE* scene, OBJECT* object);
void SetObjectFromTwoPoints(SCENE* scene, OBJECT* object, const POINT3D* first,
                            const POINT3D* second, int mirrored);
// Where a system object goes in the current view: the plan zoom centre at height 0, in
// elevation the elevation zoom centre through the elevation observer.
void GetViewCenter3D(const SCENE* scene, POINT3D* out);
// The bare insertion of a record at a rank (-1 appends): id, order, links, list, extra data
// and both stores kept in step. The rank, or -1 with nothing changed.
int InsertObjectRecord(SCENE* scene, OBJECT* object, int32_t path, const char* text, int rank);
// Insertion plus heading and first rebuild; the rank or -1 (nothing left behind).
int AddObjectAt(SCENE* scene, OBJECT* object, int32_t path, const char* text, int rank);
int AddObject(SCENE* scene, OBJECT* object);
int AddObjectOnPath(SCENE* scene, OBJECT* object, int32_t path, const char* text);
int AddObjectOnNewPath(SCENE* scene, OBJECT* object, const POINT3D* points, int count);
int AddObjectReplacingIdentical(SCENE* scene, OBJECT* object);
int AddObjectWithData(SCENE* scene, OBJECT* object, const char* text, const LIST* data);
// The full insertion with host wall, quantity, generic and constituents; rank of the top
// object or -1.
int InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path, int genericMode);
int PutObjectWithHost(SCENE* scene, const OBJECT* object, int altitudeSource, int32_t path,
                      uint32_t flags, int32_t hostOrder);
// A catalogue article (record filled from its catalogue); the number of objects added.
int PutCatalogObject(SCENE* scene, const OBJECT* object, int altitudeSource, int32_t path,
                     uint32_t flags);
// A system object drawn from first to second point; rank or -1.
int PutSystemObject(SCENE* scene, uint8_t kind, const POINT3D* first, const POINT3D* second,
                    int mirrored, int32_t size, int32_t height, uint16_t extraDrawFlags);
int PutSystemObjectOnPath(SCENE* scene, int32_t path, uint8_t kind, int32_t size, int32_t height);
int FindIdenticalObject(const SCENE* scene, const OBJECT* object);
void RenumberObjects(SCENE* scene);

} // namespace orvex
