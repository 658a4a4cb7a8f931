// The scene's operations: groups (engine/model/edit/object_groups.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// Groups: the rank of the new group, or -1; the number of groups taken apart.
int GroupSelection(SCENE* scene, uint32_t mask);
int UngroupSelection(SCENE* scene, uint32_t mask);

} // namespace orvex
