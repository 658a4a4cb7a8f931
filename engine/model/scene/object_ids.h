// The ids a scene gives its objects (engine/model/scene/object_ids.cpp). The scene's counter
// holds the id the next object takes and moves on by one with each object added, so an id is
// never given twice. It never wraps: once it has reached the top of the 32-bit range (a scene
// that ran through it, or a damaged file holding the top id), each object added takes the
// lowest id no object of the scene holds, nor gets back from an undo.
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// The id the next object added to the scene takes.
int32_t NextObjectId(const SCENE* scene);
// The id NextObjectId answered was given to an object now in the list: the counter moves on.
void ObjectIdGiven(SCENE* scene);
// The lowest id from 0 up that no object of the scene holds, a deleted one's included (it
// takes its id back with an undo); -1 when every id is held.
int32_t LowestFreeObjectId(const SCENE* scene);

} // namespace orvex
