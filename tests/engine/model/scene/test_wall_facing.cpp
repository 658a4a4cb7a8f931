// Which side of its walls a room lies on, told from the walls alone: rooms of one to six walls,
// laid clockwise (their thickness outside) and counter-clockwise (their thickness inside),
// anywhere on the plan. Each wall's front zone, where its elevation and the lists of what
// stands against it look, must lie inside the room.
#include "scene_test_util.h"

#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/wall_facing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kThickness = 200;

// A corner of a room's outline, the room's walls running from each corner to the next.
struct Corner {
    int32_t x, y;
};

class WallFacing : public SceneTest {
  protected:
    int AddWall(Corner from, Corner to) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb());
        OBJECT* w = s->UseObject(r);
        const double length = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
        w->kind = OBJTYPE_WALL;
        w->size = {int32_t(std::lround(length)), kThickness, 2500, 0};
        w->pos = {from.x, from.y, 0, 0};
        w->angle = std::atan2(double(to.y) - from.y, double(to.x) - from.x);
        w->wallHeight = 2500;
        w->mmPerUnit = 1;
        w->neighbour[0] = w->neighbour[1] = -1;
        return r;
    }

    // The walls of an outline given clockwise, from corner k to corner k + 1 (`closed`: the
    // last back to the first), laid as given or each from its end to its start.
    std::vector<int> Lay(const std::vector<Corner>& corners, bool closed, bool counterClockwise) {
        std::vector<int> ranks;
        const size_t n = closed ? corners.size() : corners.size() - 1;
        for (size_t k = 0; k < n; ++k) {
            const Corner a = corners[k], b = corners[(k + 1) % corners.size()];
            ranks.push_back(counterClockwise ? AddWall(b, a) : AddWall(a, b));
        }
        return ranks;
    }

    // Whether the zone's four corners hold the point.
    static bool InZone(const OBJECTZONE& zone, double x, double y) {
        int sign = 0;
        for (int k = 0; k < 4; ++k) {
            const POINT2D& a = zone.corners[k];
            const POINT2D& b = zone.corners[(k + 1) % 4];
            const double c = (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
            const int side = c > 0 ? 1 : c < 0 ? -1 : 0;
            if (side == 0) continue;
            if (sign == 0) sign = side;
            if (side != sign) return false;
        }
        return true;
    }

    // Each wall of the outline (given clockwise) has its front zone on the room's side: the
    // point `inside` past the wall's room face, in the middle of its length, lies in the zone,
    // and the point as far outside the wall does not.
    void ExpectZonesInside(const std::vector<Corner>& corners, bool counterClockwise,
                           const std::vector<int>& walls) {
        constexpr double kInside = 150;
        for (size_t k = 0; k < walls.size(); ++k) {
            const Corner a = corners[k], b = corners[(k + 1) % corners.size()];
            const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
            // Clockwise, the room lies on the right of each wall.
            const double inX = uy, inY = -ux;
            // Laid counter-clockwise, the wall's thickness stands inside the outline.
            const double face = counterClockwise ? kThickness : 0;
            const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
            OBJECTZONE zone{};
            SCOPED_TRACE("wall " + std::to_string(k));
            ASSERT_EQ(orvex::WallFrontZone(s, walls[k], &zone, 300), 1);
            EXPECT_TRUE(InZone(zone, mx + inX * (face + kInside), my + inY * (face + kInside)))
                << "the zone is not on the room's side";
            const double out = kThickness - face + kInside;
            EXPECT_FALSE(InZone(zone, mx - inX * out, my - inY * out))
                << "the zone lies outside the room";
            EXPECT_EQ(orvex::RoomBehindWall(s, walls[k]), counterClockwise);
        }
    }
};

struct Room {
    const char* name;
    std::vector<Corner> corners; // clockwise, relative to the room's own corner
    bool closed;
};

// Rooms of the shapes a designer draws: closed boxes, an L-shaped room (one of its corners
// turning inward), a U and an L of walls open on a side.
std::vector<Room> Rooms() {
    return {
        {"a closed room", {{0, 3000}, {4000, 3000}, {4000, 0}, {0, 0}}, true},
        {"an L-shaped room",
         {{0, 4000}, {2000, 4000}, {2000, 2000}, {5000, 2000}, {5000, 0}, {0, 0}},
         true},
        {"a U of walls", {{4000, 3000}, {4000, 0}, {0, 0}, {0, 3000}}, false},
        {"an L of walls", {{4000, 0}, {0, 0}, {0, 3000}}, false},
        {"an L of walls with a short leg", {{600, 0}, {0, 0}, {0, 3000}}, false},
    };
}

// Wherever the room lies: about the plan's origin, far off it either way, and with the origin
// just outside one of its walls.
const Corner kOffsets[] = {{-2000, -1500},   {18000, 13500},  {-5000, -1500},
                           {-22000, -16500}, {-2000, -41500}, {300, 200}};

TEST_F(WallFacing, EveryWallsFrontZoneLiesInsideItsRoomWhereverTheRoomLies) {
    for (const Room& room : Rooms())
        for (const Corner& offset : kOffsets)
            for (bool counterClockwise : {false, true}) {
                SCOPED_TRACE(std::string(room.name) + " at (" + std::to_string(offset.x) + ", " +
                             std::to_string(offset.y) + ")" +
                             (counterClockwise ? ", laid counter-clockwise" : ""));
                FreeTestScene(s);
                s = NewTestScene();
                std::vector<Corner> corners = room.corners;
                for (Corner& c : corners)
                    c = {c.x + offset.x, c.y + offset.y};
                const std::vector<int> walls = Lay(corners, room.closed, counterClockwise);
                ExpectZonesInside(corners, counterClockwise, walls);
            }
}

// A wall alone encloses nothing: its room lies in front of it, as it was laid, wherever it
// lies; laid the other way, with a unit standing against the face of its thickness, the room
// is on that face.
TEST_F(WallFacing, AWallAloneHasItsRoomInFrontOrWhereItsUnitsStand) {
    for (const Corner& offset : kOffsets) {
        SCOPED_TRACE("at (" + std::to_string(offset.x) + ", " + std::to_string(offset.y) + ")");
        FreeTestScene(s);
        s = NewTestScene();
        const std::vector<Corner> corners = {{offset.x + 4000, offset.y}, {offset.x, offset.y}};
        const int wall = Lay(corners, false, false)[0];
        ExpectZonesInside(corners, false, {wall});

        FreeTestScene(s);
        s = NewTestScene();
        const int other = Lay(corners, false, true)[0];
        EXPECT_FALSE(orvex::RoomBehindWall(s, other)) << "no unit: the room is in front";
        // A 600 mm unit against the face of its thickness, its back on that face.
        const int unit = AddTestObject(s, 900, kObjCatalogued);
        OBJECT* u = s->UseObject(unit);
        u->kind = OBJTYPE_STANDARD;
        u->size = {600, 560, 860, 0};
        u->mmPerUnit = 1;
        u->angle = M_PI;
        u->pos = {offset.x + 2000, offset.y + kThickness, 0, 0};
        ExpectZonesInside(corners, true, {other});
    }
}

// What is no standing wall has no room behind it.
TEST_F(WallFacing, NothingButAStandingWallHasTheRoomBehindIt) {
    const std::vector<Corner> corners = {{0, 3000}, {4000, 3000}, {4000, 0}, {0, 0}};
    const std::vector<int> walls = Lay(corners, true, true);
    EXPECT_TRUE(orvex::RoomBehindWall(s, walls[0]));
    s->UseObject(walls[0])->state |= kObjDeleted;
    EXPECT_FALSE(orvex::RoomBehindWall(s, walls[0]));
    EXPECT_FALSE(orvex::RoomBehindWall(s, -1));
    EXPECT_FALSE(orvex::RoomBehindWall(s, s->GetObjectNb()));
    EXPECT_FALSE(orvex::RoomBehindWall(nullptr, 0));
}

} // namespace
