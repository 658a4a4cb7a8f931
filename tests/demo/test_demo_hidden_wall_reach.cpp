// What the 3D view hides with a wall: the wall's own run of units and their trims, nothing that
// lies across the room. The floor's back edge lies along the walls its corner stands on; taken
// for a unit against such a wall, the floor was hidden with it and every trim of the kitchen
// (all over the floor's outline) with it: a galley's far run lost its cornice, pelmet, plinth
// and worktop edge, and the room its floor.
#include "tests/demo/dropping_session.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/geometry/polyrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ReachKitchen {
    const char* name;
    const char* room;
    std::vector<demotest::UnitRun> runs;
};

// The plan distance from a point to a four-corner outline, 0 inside it.
double DistanceToQuad(double x, double y, const POINT2D* f) {
    if (geom::RingHolds(f, 4, x, y)) return 0.0;
    double nearest = 1e300;
    for (int k = 0, j = 3; k < 4; j = k++) {
        const double ax = f[j].x, ay = f[j].y, bx = f[k].x, by = f[k].y;
        const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
        double t = length > 0 ? ((x - ax) * dx + (y - ay) * dy) / length : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return nearest;
}

class HiddenWallReach : public demotest::DroppingSession {
  protected:
    // Each run: base units with a wall unit over each but the last, then the worktops and the
    // trims (cornice, pelmet, plinth, worktop edge), as the desktop lays them.
    void LayReachKitchen(const ReachKitchen& k, bool counterClockwise) {
        // A turned article is dropped by the corner of its back that meets the wall, at the
        // start of its stretch along the run, as the desktop's outline is.
        std::vector<int32_t> ids;
        LayUnitRuns(k.room, counterClockwise, 0, 0, k.runs, DropPoint::BackCorner, k.name, &ids);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SE1013(0, "DEMO", "PT120", "0", 1), 1);
        demotest::LayTrims();
    }

    // The plan points an object takes up: a linear piece's run, another object's outline.
    std::vector<POINT2D> PlanPoints(int rank) {
        std::vector<POINT2D> points;
        OBJECT* o = Scene()->UseObject(rank);
        if (o->kind == OBJTYPE_LINEAR) {
            int32_t n = 0;
            const auto* bytes = static_cast<const uint8_t*>(Scene()->UseObjectExtraData(rank, 0, &n));
            // A run of four points or more starts and ends on its neighbours' points.
            const int32_t from = n >= 4 ? 1 : 0, to = n >= 4 ? n - 1 : n;
            for (int32_t k = from; bytes && k < to; ++k) {
                POINT3D p;
                std::memcpy(&p, bytes + size_t(k) * sizeof p, sizeof p);
                points.push_back({p.x, p.y});
            }
        } else {
            POINT2D f[4];
            o->GetFootprint2D(f);
            points.assign(f, f + 4);
        }
        return points;
    }
};

// Every wall of a galley, a U and an L, walls laid either way: what the wall's object list
// (the one the 3D view hides with the wall) holds lies within a unit's reach of that wall; the
// floor and the runs along the other walls, their trims included, stay in the picture.
TEST_F(HiddenWallReach, AWallTakesOnlyWhatStandsNearItWithIt) {
    const ReachKitchen kitchens[] = {
        {"a galley", "1010.SCN", {{0, 600, 3}, {2, 600, 3}}},
        {"a U", "1110.SCN", {{0, 600, 3}, {1, 700, 2}, {2, 600, 3}}},
        {"an L", "0011.SCN", {{2, 600, 3}, {3, 700, 2}}},
    };
    // A corner unit's depth and a worktop's overhang, with room to spare.
    constexpr double kReach = 1300;
    for (const ReachKitchen& k : kitchens)
        for (const bool ccw : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (ccw ? ", walls laid the other way" : ""));
            LayReachKitchen(k, ccw);
            ASSERT_FALSE(HasFatalFailure());
            int walls = 0, trimsTaken = 0;
            for (int w = 0; w < Scene()->GetObjectNb(); ++w) {
                OBJECT* wall = Scene()->UseObject(w);
                if (!wall || wall->kind != OBJTYPE_WALL || (wall->state & kObjDeleted)) continue;
                ++walls;
                const int32_t wallId = wall->id;
                POINT2D face[4];
                wall->GetFootprint2D(face);
                char against[32768] = {};
                ASSERT_EQ(SO1017(0, wallId, 50, against, sizeof against), 1);
                for (const char* at = against; *at;) {
                    char* end = nullptr;
                    const long id = std::strtol(at, &end, 10);
                    if (end == at) break;
                    at = *end == ',' ? end + 1 : end;
                    const int rank = Scene()->GetObjectRankFromId(int32_t(id));
                    ASSERT_GE(rank, 0);
                    const OBJECT* o = Scene()->UseObject(rank);
                    const std::string name = std::string(o->reference, strnlen(o->reference, 12)) +
                                             " #" + std::to_string(id);
                    if (o->kind == OBJTYPE_LINEAR) ++trimsTaken;
                    double farthest = 0;
                    for (const POINT2D& p : PlanPoints(rank))
                        farthest = std::max(farthest, DistanceToQuad(p.x, p.y, face));
                    EXPECT_LE(farthest, kReach)
                        << name << " is hidden with wall #" << wallId << " but lies "
                        << farthest << " mm from it";
                }
            }
            EXPECT_GE(walls, 2);
            // The trims of each wall's own run still go with it.
            EXPECT_GT(trimsTaken, 0);
        }
}

} // namespace
