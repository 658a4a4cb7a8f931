// The scene's operations: building constituents (engine/model/edit/object_constituents.cpp).
#pragma once

struct COMPONENT;
struct LIST;
struct OBJECT;
struct POINT3D;
struct SCENE;
struct VLIST;

namespace orvex {

// Building constituents from the block calls: the number of OBJECT records appended to
// objects (texts, when given, gets one cluster per record), or -1.
int BuildObjectConstituents(SCENE* scene, int rank, LIST* objects, struct VLIST* texts);
// Fills one constituent; 1, or 0 when its catalogue or item cannot be found. mayAsk lets
// the user pick a catalogue for a call that names only a catalogue type.
int InitConstituentFromCall(SCENE* scene, OBJECT* out, const struct COMPONENT* call, int parentRank,
                            int mayAsk);
// The catalogue (name out, at least 17 bytes) of an object of this scene that holds the
// call's item code in a catalogue of the call's type; 1 when found.
int FindSceneCatalogForCall(const SCENE* scene, char* name, const struct COMPONENT* call);
void GetConstituentBasePos(const SCENE* scene, int parentRank, int fromAnchor, POINT3D* position,
                           double* angle);
// Refreshes the constituents of an object from its block calls; 1, 0 on failure.
int UpdateObjectConstituents(SCENE* scene, int rank);

} // namespace orvex
