// A room's walls laid again the other way round, from each wall's end to its start
// (counter-clockwise, their front outside the room), as a room drawn by hand may be: what tests
// of rooms laid either way share.
#pragma once

#include "engine/api/exports/scene_editing.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <utility>
#include <vector>

namespace testsupport {

// Everything of the session's room is taken away (openings and the floor go with the walls:
// the room keeps its walls alone), then its walls are laid again reversed. False when a step
// was refused.
inline bool LayWallsTheOtherWay(int32_t session, SCENE* s) {
    std::vector<std::pair<POINT3D, POINT3D>> walls;
    for (int r = s->GetObjectNb() - 1; r >= 0; --r) {
        OBJECT* o = s->UseObject(r);
        if (o->kind != OBJTYPE_WALL || (o->state & kObjDeleted)) continue;
        POINT3D start{}, end{};
        double angle = 0;
        o->GetPutPos(0, &start, &angle);
        o->GetPutPos(1, &end, &angle);
        walls.emplace_back(end, start);
    }
    if (SE1015(session) != 1 || SE1010(session) != 1) return false;
    for (auto& [from, to] : walls)
        if (s->PutSystemObject(OBJTYPE_WALL, &from, &to, 0, -1, 2500, 0) < 0) return false;
    return true;
}

} // namespace testsupport
