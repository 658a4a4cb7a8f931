// Walls and wall-hosted objects: host walls, openings put on their walls, hosted objects and
// dimensions that follow a wall, opening lists and spans, chains of joined walls.
#include "engine/edit/walls.h"

#include "engine/base/list.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cmath>

namespace {

// Whether two convex quadrilaterals overlap with some area (touching edges do not count):
// no axis of either separates them.
bool QuadsOverlap(const POINT2D* a, const POINT2D* b) {
    const POINT2D* polys[2] = {a, b};
    for (const POINT2D* poly : polys) {
        for (int i = 0; i < 4; ++i) {
            const POINT2D& p = poly[i];
            const POINT2D& q = poly[(i + 1) % 4];
            const double nx = -(double(q.y) - p.y), ny = double(q.x) - p.x;
            if (nx == 0 && ny == 0) continue;
            double minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
            for (int k = 0; k < 4; ++k) {
                const double va = nx * a[k].x + ny * a[k].y;
                const double vb = nx * b[k].x + ny * b[k].y;
                minA = std::fmin(minA, va);
                maxA = std::fmax(maxA, va);
                minB = std::fmin(minB, vb);
                maxB = std::fmax(maxB, vb);
            }
            if (maxA <= minB || maxB <= minA) return false;
        }
    }
    return true;
}

} // namespace

int SCENE::FindHostWall(OBJECT*) { return -1; }
// The first wall whose plan outline overlaps the object's footprint hosts it.
int SCENE::SetHostWall(OBJECT* o) {
    if (!o) return -1;
    POINT2D footprint[4];
    o->GetFootprint2D(footprint);
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* wall = UseObject(i);
        if (wall->kind != OBJTYPE_WALL || (wall->state & kObjExcludedMask)) continue;
        POINT2D outline[4];
        wall->GetFootprint2D(outline);
        if (QuadsOverlap(footprint, outline)) {
            o->host = wall->order;
            return i;
        }
    }
    return -1;
}
int SCENE::PlaceObjectOnHostWall(OBJECT* object, int) { return object && object->host >= 0; }
int SCENE::UpdateWallHostedObjects(int32_t) { return 0; }
int SCENE::UpdateHostedCotes(int32_t, int32_t) { return 0; }
int SCENE::GetWallOpenings(int32_t, char, LIST*) const { return 1; }
int SCENE::GetWallOpeningSpans(int32_t, LIST*) const { return 1; }
void SCENE::GetWallFreeSpan(int32_t, const POINT2D*, int, int32_t* start, int32_t* end) const {
    if (start) *start = 0;
    if (end) *end = 0;
}
OBJECT* SCENE::UseJoinedWall(int32_t rank, int end) const {
    const OBJECT* o = UseObject(rank);
    if (!o || end < 0 || end > 1) return nullptr;
    return UseObjectFromOrder(o->neighbour[end]);
}
int SCENE::GetNextJoinedWall(int32_t, int32_t, int32_t* out) const {
    if (out) *out = -1;
    return 0;
}
int32_t SCENE::GetWallChainStart(int32_t rank) const { return rank; }
int SCENE::GetWallChain(int32_t*, LIST*, LIST*) const { return 1; }
int SCENE::StretchWallChain(int32_t, int32_t) { return 1; }
int SCENE::GetHostedObjectDistances(int32_t, int32_t* fromStart, int32_t* fromEnd) const {
    if (fromStart) *fromStart = 0;
    if (fromEnd) *fromEnd = 0;
    return 0;
}
int SCENE::SetHostedObjectDistance(int32_t, int32_t, int) { return 0; }
