// Articles set into a worktop (a sink, a hob), as their catalogue describes them.
#pragma once

#include "engine/geometry/point3d.h"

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

// The articles set into the worktop over one unit, found before the unit is moved on its own
// (its place or its angle typed), with the frame the unit stood in then.
struct SetInArticlesOnUnit {
    int32_t unit = -1; // the unit's id; -1 when the rank named no object
    POINT3D pos{};
    double angle = 0, angleX = 0, angleY = 0;
    std::vector<int32_t> ids;
};
SetInArticlesOnUnit SetInArticlesOverUnit(SCENE* s, int rank);

// Moves the articles found over the unit the way the unit has moved since they were found, so
// that each keeps its place on it. The number of articles moved.
int CarrySetInArticles(SCENE* s, const SetInArticlesOnUnit& found);

// Puts each article set into a worktop (catalogued, kept out of the collisions, its middle
// over a worktop piece and its height across the piece's top), of rank `from` or after, with
// its top a rim's 2 mm above the top of the highest piece it stands in, whatever the piece's
// thickness. The number of articles moved.
int SetInArticlesOnWorktops(SCENE* scene, int from);

} // namespace orvex
