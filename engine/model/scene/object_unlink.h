// Taking many objects out for good at once: their extra data, numbers and the links of every
// other object shifted in one pass over the scene instead of one for each object taken out.
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// As SCENE::UnlinkObjectBeforeRemove for each of the objects of ranks (ascending, once each)
// from the last rank down: every object, number, link, extra data, rectangle to redraw and
// record the open undo step keeps is left as those calls leave it.
void UnlinkObjectsBeforeRemove(SCENE* scene, const int32_t* ranks, int count);

} // namespace orvex
