// A room's walls laid again the other way round, from each wall's end to its start
// (counter-clockwise, their front outside the room), as a room drawn by hand may be, or moved
// off the plan's origin; and a template's room about the origin read on the plan (each wall's
// footprint box, the side of the room it stands on, the room's inside): what tests of rooms
// laid either way share.
#pragma once

#include "engine/api/exports/scene_editing.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/geometry/vpoint.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace testsupport {

// A wall put from a to b on the plan as a designer draws one, of the scene's own thickness and
// height; its rank, -1 when refused.
inline int PutWall(SCENE* s, POINT3D a, POINT3D b) {
    return orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, -1, -1, 0);
}

// A room of four walls laid by hand about `centre`, `width` by `depth` on the plan and 2,500 mm
// high, from its top left corner round `clockwise` or the other way; false when a wall was
// refused.
inline bool LayRoomAbout(SCENE* s, POINT2D centre, int32_t width, int32_t depth, bool clockwise) {
    const int32_t cx = centre.x, cy = centre.y, hw = width / 2, hd = depth / 2;
    const POINT3D corners[4] = {{cx - hw, cy + hd, 0, 0},
                                {cx + hw, cy + hd, 0, 0},
                                {cx + hw, cy - hd, 0, 0},
                                {cx - hw, cy - hd, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        const POINT3D* a = &corners[clockwise ? k : (k + 1) % 4];
        const POINT3D* b = &corners[clockwise ? (k + 1) % 4 : k];
        if (orvex::PutSystemObject(s, OBJTYPE_WALL, a, b, 0, -1, 2500, 0) < 0) return false;
    }
    return true;
}

// Everything of the session's room is taken away (openings and the floor go with the walls:
// the room keeps its walls alone), then its walls are laid again, the last one first, each from
// its start to its end as before (`clockwise`, as the templates store them) or from its end to
// its start, moved by (dx, dy) on the plan. False when a step was refused.
inline bool LayWallsAgain(int32_t session, SCENE* s, bool clockwise, int32_t dx = 0,
                          int32_t dy = 0) {
    std::vector<std::pair<POINT3D, POINT3D>> walls;
    for (int r = s->GetObjectNb() - 1; r >= 0; --r) {
        OBJECT* o = s->UseObject(r);
        if (o->kind != OBJTYPE_WALL || (o->state & kObjDeleted)) continue;
        POINT3D start{}, end{};
        double angle = 0;
        o->GetPutPos(0, &start, &angle);
        o->GetPutPos(1, &end, &angle);
        start.x += dx;
        start.y += dy;
        end.x += dx;
        end.y += dy;
        if (clockwise)
            walls.emplace_back(start, end);
        else
            walls.emplace_back(end, start);
    }
    if (SE1015(session) != 1 || SE1010(session) != 1) return false;
    for (auto& [from, to] : walls)
        if (orvex::PutSystemObject(s, OBJTYPE_WALL, &from, &to, 0, -1, 2500, 0) < 0) return false;
    return true;
}

// Everything of the session's room is taken away, then a room of any outline is laid by hand:
// a wall from each corner to the next, the corners given clockwise round the room (a cut corner
// or a bay's sides are walls at 45 degrees), moved by (dx, dy). Laid `clockwise`, each wall's
// front is on the room's side and its thickness outside, as the templates store theirs; else
// each goes from the next corner back, its thickness inside the room. False when a step was
// refused.
inline bool LayRoomOnCorners(int32_t session, SCENE* s, const std::vector<POINT2D>& corners,
                             bool clockwise, int32_t dx = 0, int32_t dy = 0) {
    if (corners.size() < 3 || SE1015(session) != 1 || SE1010(session) != 1) return false;
    for (size_t k = 0; k < corners.size(); ++k) {
        const POINT2D& a = corners[k];
        const POINT2D& b = corners[(k + 1) % corners.size()];
        POINT3D from{a.x + dx, a.y + dy, 0, 0}, to{b.x + dx, b.y + dy, 0, 0};
        if (!clockwise) std::swap(from, to);
        if (orvex::PutSystemObject(s, OBJTYPE_WALL, &from, &to, 0, -1, 2500, 0) < 0) return false;
    }
    return true;
}

// The session's room with its walls laid again reversed, where they stood.
inline bool LayWallsTheOtherWay(int32_t session, SCENE* s) {
    return LayWallsAgain(session, s, false);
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

// A wall standing, not deleted, at that rank.
inline bool IsLiveWall(SCENE* s, int rank) {
    const OBJECT* o = s->UseObject(rank);
    return o->kind == OBJTYPE_WALL && !(o->state & kObjDeleted);
}

// The ranks of the walls standing, in rank order.
inline std::vector<int> LiveWalls(SCENE* s) {
    std::vector<int> out;
    for (int k = 0; k < s->GetObjectNb(); ++k)
        if (IsLiveWall(s, k)) out.push_back(k);
    return out;
}

// The plan box of the footprint of the object at that rank.
inline RECT2D FootprintBoxOf(SCENE* s, int rank) {
    POINT2D f[4];
    s->UseObject(rank)->GetFootprint2D(f);
    RECT2D b{};
    b.SetFromPoints(f, 4);
    return b;
}

// The sides of a template's room about the origin, as the plan shows it.
enum RoomSide { kTopSide, kRightSide, kBottomSide, kLeftSide };

// The side of a room about the origin that a wall's footprint box stands on: a wall longer
// along x is the top one above the origin, the bottom one below; else the right or the left.
inline RoomSide SideOfCentredWall(const RECT2D& b) {
    if (b.xmax - b.xmin > b.ymax - b.ymin) return b.ymin > 0 ? kTopSide : kBottomSide;
    return b.xmin > 0 ? kRightSide : kLeftSide;
}

// A side of a room about the origin, by its name, with its inward normal: the room lies that
// way from the side's wall.
struct SideNormal {
    const char* name;
    int nx, ny;
    // The angle, in degrees, of an article turned with its back to the side's wall (its depth
    // runs along its own y axis from its back).
    double BackToWallAngle() const { return std::atan2(double(-nx), double(ny)) * 180.0 / M_PI; }
};
constexpr SideNormal kSideNormals[4] = {
    {"top", 0, -1}, {"right", -1, 0}, {"bottom", 0, 1}, {"left", 1, 0}};

// How far a plan box stands from the inside face of a side's wall (the face's coordinate across
// the wall: y for the top and the bottom, x for the sides), positive into the room.
inline int32_t GapFromFace(const RECT2D& r, int side, int32_t face) {
    const SideNormal& sd = kSideNormals[side];
    if (sd.ny != 0) return sd.ny < 0 ? face - r.ymax : r.ymin - face;
    return sd.nx < 0 ? face - r.xmax : r.xmin - face;
}

// The footprint box of the wall on each side (top, right, bottom, left) of a room about the
// origin; a side without a wall is left out (`has[side]` false). Of two walls on one side, the
// one of the higher rank.
struct SideWalls {
    RECT2D box[4]{};
    bool has[4] = {false, false, false, false};
    // The wall's face into the room, across it: y for the top and the bottom, x for the sides.
    int32_t Face(int side) const {
        const RECT2D& b = box[side];
        switch (side) {
        case kTopSide:
            return b.ymin;
        case kRightSide:
            return b.xmin;
        case kBottomSide:
            return b.ymax;
        default:
            return b.xmax;
        }
    }
};
inline SideWalls WallsBySide(SCENE* s) {
    SideWalls out;
    for (int k = 0; k < s->GetObjectNb(); ++k) {
        if (!IsLiveWall(s, k)) continue;
        const RECT2D b = FootprintBoxOf(s, k);
        const int side = SideOfCentredWall(b);
        out.box[side] = b;
        out.has[side] = true;
    }
    return out;
}

// A room's inside: `r` (the box of the room or of its walls) brought in to the face of each
// standing wall that looks into the room; `sideOf(rank, box)` tells the side (a RoomSide) the
// wall at that rank, of that footprint box, stands on.
template <class SideOf> RECT2D InsideUpToWallFaces(SCENE* s, RECT2D r, SideOf sideOf) {
    for (int k : LiveWalls(s)) {
        const RECT2D b = FootprintBoxOf(s, k);
        switch (sideOf(k, b)) {
        case kTopSide:
            r.ymax = std::min(r.ymax, b.ymin);
            break;
        case kBottomSide:
            r.ymin = std::max(r.ymin, b.ymax);
            break;
        case kRightSide:
            r.xmax = std::min(r.xmax, b.xmin);
            break;
        case kLeftSide:
            r.xmin = std::max(r.xmin, b.xmax);
            break;
        }
    }
    return r;
}

// The inside of a room about the origin: up to the face of each wall that looks into the room,
// up to the room's box on the sides without a wall.
inline RECT2D InsideOfCentredRoom(SCENE* s) {
    const RECT2D room{-s->room.x / 2, -s->room.y / 2, s->room.x / 2, s->room.y / 2};
    return InsideUpToWallFaces(s, room, [](int, const RECT2D& b) { return SideOfCentredWall(b); });
}

} // namespace testsupport
