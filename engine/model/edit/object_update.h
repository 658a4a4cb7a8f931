// The editing's rebuild of objects. Callers at or above the edit theme call it directly; the
// scene's own operations ask for it through the services of engine/model/scene/object_rebuild.h,
// which hand the requests on to these functions.
#pragma once

#include <cstdint>

struct LIST;
struct ObjectRebuildServices;
struct SCENE;
struct OBJECT;
struct POINT3D;
struct SCENE2D;

// The production services, which the engine's start-up installs; none before it.
ObjectRebuildServices* SCENE_ProductionObjectRebuild();

namespace orvex {

// Rebuilds objects put back where they stood (long ranks), as orvex::UpdateMovedObjects does
// after a move, except that the openings on a wall stay where they are put rather than being
// placed on it again: 1, or 0 when an update failed.
int UpdateObjectsPutBack(SCENE* scene, const LIST* ranks);

// The plan entry then the 3D entry of an object, by kind. 1, or 0 when a builder failed.
int RebuildObjectEntries(SCENE* scene, int rank, int keepGeometry);
// Rebuilds an object's two entries and keeps everything hanging on it in step (flags:
// SCENE::kUpdate..., or-ed with the object's pending flags). The rank; -1 when the number is
// outside the object list, the stores are out of step with it, or the rebuild failed.
int UpdateObject(SCENE* scene, int rank, uint32_t flags);
// Finish colours, own colours and a wall's colours on its openings; 1 when one changed.
int UpdateObjectColors(SCENE* scene, int rank, int withFinishes);
// Keeps the counted components (eco-participation) in step with their articles' amounts.
void UpdateCountedComponents(SCENE* scene);
// Counted components (eco-participation): their absence, a new counted object.
void UpdateCountedObjectsAbsence(SCENE* scene);
void InitCountedObject(SCENE* scene, OBJECT* object, int32_t amount);
// The catalogue finish colours into an object's entries (store null) or entry 0 of a
// store; 1 when a colour changed, 0 when the object has none.
int ApplyObjectFinishColors(SCENE* scene, int rank, SCENE2D* store);
// The object's colour slots from the colour classes of its drawing.
void CaptureObjectColors(SCENE* scene, int rank);
// A new room size: room-relative objects move and resize with it.
void SetRoomSize(SCENE* scene, const POINT3D* size);
// Puts back a record picked and moved interactively over the object at the rank. 1, or 0
// and nothing changed when the record is not that object's (kind, order or links).
int PlaceObjectFromPick(SCENE* scene, int rank, const OBJECT* object);
// After a move or mirror of objects (long ranks): 1, or 0 when an update failed.
int UpdateMovedObjects(SCENE* scene, const LIST* ranks);
int UpdateHostWallsOfOpenings(SCENE* scene, const LIST* ranks);
// Rebuilds the entries of every object: 0, 2011 on Escape, 2003 when an update failed.
// The objects stay in place either way.
int BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow, int allowEscape);

} // namespace orvex
