// Placing objects: system objects from the scene's defaults, the insertion of records into the
// object list with their identifiers, entries, constituents and host, and numbering.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Prepares objects and routes the insertion calls into one routine. The sized initialisers run
// InitSystemObject first, which hands the kind and the scene's unitRank to the object. The Add
// methods and InsertObjectWithConstituents reach InsertObjectRecord through AddObjectAt, with -1
// or nullptr for what the caller did not give, so its -1 is also their result.
int SCENE::InitSystemObject(OBJECT* object, int kind) {
    object->InitAsKind(kind, unitRank);
    return 1;
}
int SCENE::InitSystemObjectWithSizeInUnit(OBJECT* object, int kind, const POINT3D* size, int) {
    InitSystemObject(object, kind);
    // Written after InitAsKind, so the caller's size is the one that stays; a null size keeps what
    // the kind gave.
    if (size) object->size = *size;
    return 1;
}
int SCENE::InitSystemObjectWithSize(OBJECT* object, int kind, const POINT3D* size) {
    // The -1 fills a parameter the callee leaves unnamed and does not read.
    return InitSystemObjectWithSizeInUnit(object, kind, size, -1);
}
void SCENE::ApplySystemObjectDefaults(OBJECT*) {}
void SCENE::ApplySymbolDefaults(OBJECT*) {}
void SCENE::SetObjectFromTwoPoints(OBJECT*, const POINT3D*, const POINT3D*, int) {}
void SCENE::GetViewCenter3D(POINT3D* out) const { *out = POINT3D{}; }
int SCENE::InsertObjectRecord(OBJECT*, int32_t, const char*, int) { return -1; }
int SCENE::AddObjectAt(OBJECT* o, int32_t p, const char* t, int r) {
    return InsertObjectRecord(o, p, t, r);
}
int SCENE::AddObject(OBJECT* o) { return AddObjectAt(o, -1, nullptr, -1); }
int SCENE::AddObjectOnPath(OBJECT* o, int32_t p, const char* t) { return AddObjectAt(o, p, t, -1); }
int SCENE::AddObjectOnNewPath(OBJECT* o, const POINT3D*, int) { return AddObject(o); }
int SCENE::AddObjectReplacingIdentical(OBJECT* o) { return AddObject(o); }
int SCENE::AddObjectWithData(OBJECT* o, const char* t, const LIST*) {
    return AddObjectAt(o, -1, t, -1);
}
int SCENE::InsertObjectWithConstituents(OBJECT* o, int32_t p, int) {
    return AddObjectOnPath(o, p, nullptr);
}
int SCENE::PutObjectWithHost(const OBJECT*, int, int32_t, uint32_t, int32_t) { return 0; }
int SCENE::PutCatalogObject(const OBJECT* o, int a, int32_t p, uint32_t f) {
    // The result is the 0 of PutObjectWithHost, whereas the Add methods pass on -1: the two
    // families cannot be tested alike.
    return PutObjectWithHost(o, a, p, f, -1);
}
int SCENE::PutSystemObject(uint8_t, const POINT3D*, const POINT3D*, int, int32_t, int32_t,
                           uint16_t) {
    return -1;
}
int SCENE::PutSystemObjectOnPath(int32_t, uint8_t, int32_t, int32_t) { return 0; }
int SCENE::FindIdenticalObject(const OBJECT*) const { return -1; }
int SCENE::CountObjectsOfKind(int) const { return 0; }
int SCENE::CountCommonNumberingObjects() const { return 0; }
void SCENE::RenumberObjects() {}
