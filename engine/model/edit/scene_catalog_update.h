// The scene's operations: loading against the catalogues
// (engine/model/edit/scene_catalog_update.cpp).
#pragma once

#include "platform/kernel/types.h"

struct SCENE;

namespace orvex {

// Moves each object that names a successor catalogue there when the move is clean; the
// number of objects moved.
int MoveObjectsToSuccessorCatalogs(SCENE* scene);
// Reads the file and reconciles every object with its catalogue: 0 or an error code of
// the scene file (2011 when the user cancels).
int LoadAndUpdate(SCENE* scene, const char* path, HWND infoWindow, int interactive);
// Shows the inactive catalogues that the scene uses, in one warning box.
void WarnInactiveCatalogs(SCENE* scene);
// Moves every object of a catalogue to another catalogue where the move is clean.
void SubstituteCatalog(SCENE* scene, const char* oldName, const char* newName);
// 0 the move is clean, 1 it would change the object's finishes or absence, 2 the new
// catalogue lacks the article. Tried on a throw-away copy of the object.
int TryObjectCatalogSubstitution(SCENE* scene, int rank, const char* newName);
// Moves the object (and its constituents) to the catalogue; same codes. With test set
// only the check is made.
int SubstituteObjectCatalog(SCENE* scene, int rank, const char* newName, const char* newReference,
                            int test);
// 1 when an object not deleted for undo names the catalogue (case ignored).
int IsCatalogUsed(const SCENE* scene, const char* catalogName);

} // namespace orvex
