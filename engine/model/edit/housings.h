// Appliances dropped over the unit made to house them (an oven over its column) put into its
// housing, and articles dropped on a hanging unit they hang under (a hood at the wall unit over
// the hob) put under it: the push leaves them there, so that they stand apart from it.
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// An appliance dropped over the unit made to house it (an oven over its column) goes into it:
// turned as the unit, centred along its width, its front on the unit's front where it is seen.
// It keeps its own altitude where the unit's front is open there; shut there, it goes to the
// height of the opening its size fits, whatever altitude its maker's catalogue gives it (the
// housing's maker and the appliance's seldom agree). The selection must be that article alone
// (with what depends on it); the unit is the one under the article's middle. Told when it had
// to be turned or moved along the unit further than `reach` (a drop lands on a pixel). True when
// it was put into a unit: the pushes leave it there.
bool IntoHousing(SCENE* s, int mask, bool tell, int32_t reach);

// An article dropped on or under a hanging unit it is to hang under (a hood dropped at the wall
// unit over the hob) goes under that unit, wherever its outline was turned: turned as the unit,
// centred along its width, its back on the unit's back, then put under the unit when there is
// room there (or where it is seen round it, told). Without this the pushes take it out of the
// unit's heights sideways, beside the unit, under the next one. The unit is the one under the
// article's middle; told when it was moved along the unit further than `reach`. True when it
// was dealt with: the pushes leave it there.
bool UnderHangingUnit(SCENE* s, int mask, bool tell, int32_t reach);

} // namespace orvex
