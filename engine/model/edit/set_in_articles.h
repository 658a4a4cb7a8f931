// Articles set into a worktop (a sink, a hob), as their catalogue describes them.
#pragma once

struct OBJECT;

namespace orvex {

// Whether the catalogue sets the object into the top of what stands under it: a catalogued
// standard article that the collisions leave alone (its block's flag) and that hangs from its
// altitude (its altitude type), so that it rests by its top, its rim on the worktop. A tall unit
// or a dishwasher left out of the collisions but standing on its altitude is not one.
bool IsSetIntoWorktop(const OBJECT* o);

} // namespace orvex
