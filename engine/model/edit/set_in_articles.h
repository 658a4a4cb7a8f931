// Articles set into a worktop (a sink, a hob), as their catalogue describes them.
#pragma once

#include <cstdint>
#include <vector>

struct OBJECT;
struct SCENE;

namespace orvex {

// Whether the catalogue sets the object into the top of what stands under it: a catalogued
// standard article that the collisions leave alone (its block's flag) and that hangs from its
// altitude (its altitude type), so that it rests by its top, its rim on the worktop. A tall unit
// or a dishwasher left out of the collisions but standing on its altitude is not one.
bool IsSetIntoWorktop(const OBJECT* o);

// The ids of the articles set into the worktop over a unit of `mask` (their middle over the
// unit, their top above the unit's) that are not in `mask` themselves: what a designer moving
// the unit alone expects to go with it, the hob being part of the unit's place in the run.
std::vector<int32_t> SetInArticlesOverUnits(SCENE* s, uint32_t mask);

} // namespace orvex
