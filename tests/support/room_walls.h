// A room's walls laid again the other way round, from each wall's end to its start
// (counter-clockwise, their front outside the room), as a room drawn by hand may be: what tests
// of rooms laid either way share.
#pragma once

#include "engine/api/exports/scene_editing.h"
#include "engine/geometry/vpoint.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdlib>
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
        if (orvex::PutSystemObject(s, OBJTYPE_WALL, &from, &to, 0, -1, 2500, 0) < 0) return false;
    return true;
}

// The template's walls laid again from each one's end to its start, each tied to the room's
// box as the template's are (so that they still follow the room's size); the openings and the
// floor go with the old walls. False when a step was refused or a wall is not where a
// template's walls stand (from a corner of the room's box to the next).
inline bool LayWallsTheOtherWayTiedToTheRoom(int32_t session, SCENE* s) {
    struct Wall {
        POINT3D from, to;
    };
    std::vector<Wall> walls;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->kind != OBJTYPE_WALL || (o->state & kObjDeleted)) continue;
        Wall w{};
        double angle = 0;
        o->GetPutPos(1, &w.from, &angle);
        o->GetPutPos(0, &w.to, &angle);
        walls.push_back(w);
    }
    if (SE1015(session) != 1 || SE1010(session) != 1) return false;
    const int32_t hw = s->room.x / 2, hd = s->room.y / 2;
    for (Wall& w : walls) {
        const int rank = orvex::PutSystemObject(s, OBJTYPE_WALL, &w.from, &w.to, 0, -1, 2500, 0);
        if (rank < 0 || std::abs(w.from.x) != hw || std::abs(w.from.y) != hd) return false;
        const bool alongWidth = w.from.y == w.to.y;
        VPOINT3D pos, size;
        pos.Set(int16_t(w.from.x > 0 ? 1 : 0), 1, 0, int16_t(w.from.y > 0 ? 1 : 0), 1, 0, 0, 1, 0);
        size.Init();
        size.flags = alongWidth ? uint16_t(kVpXFromL | kVpYFromP) : uint16_t(kVpXFromP | kVpYFromP);
        size.SetAxis(0, 1, 1, 0);
        size.SetAxis(1, 0, 1, s->UseObject(rank)->size.y);
        size.SetAxis(2, 1, 1, 0);
        if (orvex::SetObjectParametricPlacement(s, rank, &size, &pos, nullptr) != 1) return false;
        const int32_t box[3] = {s->room.x, s->room.y, s->room.z};
        if (!s->UseObject(rank)->IsAtParametricPlacement(box)) return false;
    }
    return true;
}

} // namespace testsupport
