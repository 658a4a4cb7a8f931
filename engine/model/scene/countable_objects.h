// The countable objects of a scene: the objects an outside program may walk and count as the
// scene's real content, in rank order, leaving out title lines, deleted, absent and otherwise
// excluded objects.
#pragma once

#include <cstdint>

struct SCENE;

// Whether the object at the rank counts: not of a title block (block flag 0x20), no excluded
// state (0x41A0000), second flag word without bit 0x400 and with its low byte below 64. 0 for
// a rank outside the object list.
int SCENE_IsObjectCountable(const SCENE* scene, int rank);
// How many objects count.
int SCENE_GetCountableObjectNb(const SCENE* scene);
// The id of the countable object of that rank among the countable ones (from 0); -1 out of range.
int32_t SCENE_GetCountableObjectId(const SCENE* scene, int rank);
