// The object hierarchy's walks that others take beside SCENE's own members (scene.h).
#pragma once

#include <functional>

struct SCENE;

namespace orvex {
// The ranks SCENE::GetObjectComponentList lists for the object of that rank, in the same order,
// handed to `take` one by one instead of into a list of the heap: for the passes that look at the
// constituents of every object. False as soon as `take` refuses one; true for a rank that names
// no object.
bool ForEachObjectComponent(const SCENE* scene, int rank, bool recursive, bool withHidden,
                            bool presentOnly, const std::function<bool(int)>& take);
} // namespace orvex
