// The scene's operations: replacing objects (engine/model/edit/object_replace.cpp).
#pragma once

#include <cstdint>

struct OBJECT;
struct SCENE;

namespace orvex {

// Replace objects by a record, or by themselves on another element: the number of
// objects added; 0 on failure, the old object then back in place (not deleted).
int ReplaceSelectionWithObject(SCENE* scene, uint32_t mask, const OBJECT* object);
int ReplaceObject(SCENE* scene, int rank, const OBJECT* object, int keepId);
int ReplaceObjectElement(SCENE* scene, int rank, int elementRank, int keepId);

} // namespace orvex
