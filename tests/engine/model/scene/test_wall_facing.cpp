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

// A galley: two facing walls, joined to nothing, each laid either way and wherever the room
// lies. The room is between them: each wall's front zone lies on the side of the other wall,
// with no unit against either wall and with units against one face of one wall only.
TEST_F(WallFacing, TheRoomOfAGalleyLiesBetweenItsTwoWalls) {
    // The top wall and the bottom wall, clockwise round the room between them.
    const std::vector<Corner> top = {{0, 3000}, {4000, 3000}}, bottom = {{4000, 0}, {0, 0}};
    for (const Corner& offset : kOffsets)
        for (int ways = 0; ways < 4; ++ways)
            for (bool withUnit : {false, true}) {
                const bool topReversed = ways & 1, bottomReversed = ways & 2;
                SCOPED_TRACE(std::string("at (") + std::to_string(offset.x) + ", " +
                             std::to_string(offset.y) + "), top wall " +
                             (topReversed ? "reversed" : "as drawn") + ", bottom wall " +
                             (bottomReversed ? "reversed" : "as drawn") +
                             (withUnit ? ", a unit against the top wall" : ""));
                FreeTestScene(s);
                s = NewTestScene();
                auto moved = [&](std::vector<Corner> c) {
                    for (Corner& p : c)
                        p = {p.x + offset.x, p.y + offset.y};
                    return c;
                };
                const std::vector<Corner> t = moved(top), b = moved(bottom);
                const int topWall = Lay(t, false, topReversed)[0];
                const int bottomWall = Lay(b, false, bottomReversed)[0];
                if (withUnit) {
                    // A 600 mm unit against the top wall's room face, its back on that face.
                    const int unit = AddTestObject(s, 900, kObjCatalogued);
                    OBJECT* u = s->UseObject(unit);
                    u->kind = OBJTYPE_STANDARD;
                    u->size = {600, 560, 860, 0};
                    u->mmPerUnit = 1;
                    u->angle = 0;
                    const int32_t face = offset.y + 3000 - (topReversed ? kThickness : 0);
                    u->pos = {offset.x + 1700, face, 0, 0};
                }
                ExpectZonesInside(t, topReversed, {topWall});
                ExpectZonesInside(b, bottomReversed, {bottomWall});
            }
}

// Walls standing on both sides of a wall that encloses nothing tell no side: it keeps its room
// where its units stand, and without units in front of it.
TEST_F(WallFacing, AWallBetweenTwoOthersHasItsRoomWhereItsUnitsStand) {
    const std::vector<Corner> middle = {{4000, 0}, {0, 0}};
    Lay({{0, 3000}, {4000, 3000}}, false, false);
    Lay({{0, -3000}, {4000, -3000}}, false, false);
    const int wall = Lay(middle, false, true)[0];
    EXPECT_FALSE(orvex::RoomBehindWall(s, wall)) << "no unit: the room is in front";
    const int unit = AddTestObject(s, 900, kObjCatalogued);
    OBJECT* u = s->UseObject(unit);
    u->kind = OBJTYPE_STANDARD;
    u->size = {600, 560, 860, 0};
    u->mmPerUnit = 1;
    u->angle = M_PI;
    u->pos = {2000, kThickness, 0, 0};
    ExpectZonesInside(middle, true, {wall});
}

// A post (a wall no longer than it is thick) standing off a wall alone is no side of a room:
// the wall keeps its room in front of it.
TEST_F(WallFacing, APostBesideAWallAloneTellsNoSide) {
    const std::vector<Corner> corners = {{0, 0}, {4000, 0}};
    const int wall = Lay(corners, false, false)[0];
    Lay({{1000, 3000}, {1000 + kThickness, 3000}}, false, false);
    ExpectZonesInside(corners, false, {wall});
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
