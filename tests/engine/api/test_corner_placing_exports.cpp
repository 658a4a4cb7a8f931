// Units dropped in the corners of the demo's room templates and at their open edges, through
// the calls the desktop makes (a drop on a pixel with the collision push on): each ends inside
// the room, against the wall it was dropped on and clear of its neighbours, whichever way round
// the room's walls were laid.
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/dimension_chains.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "tests/support/exports_session.h"
#include "tests/support/real_entries.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A large image: a pixel is well under a millimetre of the room.
constexpr int kImage = 20000;
// The desktop's work space: a pixel is some 4 mm of the room.
constexpr int kDesktopImage = 1000;

class CornerPlacingExports
    : public testsupport::DemoExportsSession<::testing::TestWithParam<bool>> {
  protected:
    // The room of a template: as it is stored (its walls laid clockwise), or with each wall laid
    // the other way round, from its end to its start, as a room drawn by hand may be.
    void Room(const std::string& name) { OpenRoom(name, GetParam()); }
    // A run of two base units against the top wall, the first `from` millimetres from the
    // room's inside left corner, and the worktop laid along it.
    void RunOnTheTopWall(const RECT2D& room, int32_t from, int32_t units[2]) {
        for (int k = 0; k < 2; ++k) {
            units[k] = Drop("DEMO", "MB1P060", room.xmin + from + 600 * k, room.ymax, 180);
            ASSERT_GE(units[k], 0);
        }
        ASSERT_EQ(SE1013(id_, "DEMO", "PT120", "0", 1), 1);
    }
    static bool Within(const RECT2D& r, const RECT2D& room) {
        return r.xmin >= room.xmin - 1 && r.xmax <= room.xmax + 1 && r.ymin >= room.ymin - 1 &&
               r.ymax <= room.ymax + 1;
    }
    // How far two plan boxes overlap: the smaller of their overlaps across and along, 0 apart.
    static int32_t Overlap(const RECT2D& a, const RECT2D& b) {
        const int32_t x = std::min(a.xmax, b.xmax) - std::max(a.xmin, b.xmin);
        const int32_t y = std::min(a.ymax, b.ymax) - std::max(a.ymin, b.ymin);
        return std::max(0, std::min(x, y));
    }
    // The worktops of the scene, laid along the units (automatic) or not.
    int Worktops(bool automatic) const {
        int n = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (o->kind != OBJTYPE_PLANARTICLE || (o->state & kObjDeleted)) continue;
            if (bool(o->state & kObjAlongPath) == automatic) ++n;
        }
        return n;
    }
    // The pixels of a 24-bit picture file that are not white; -1 when it is no such picture.
    static int DrawnPixels(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return -1;
        std::vector<unsigned char> bytes;
        unsigned char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return -1;
        int32_t offset = 0, width = 0, height = 0;
        uint16_t bits = 0;
        std::memcpy(&offset, &bytes[10], 4);
        std::memcpy(&width, &bytes[18], 4);
        std::memcpy(&height, &bytes[22], 4);
        std::memcpy(&bits, &bytes[28], 2);
        if (bits != 24 || width <= 0) return -1;
        height = std::abs(height);
        const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
        if (bytes.size() < size_t(offset) + stride * size_t(height)) return -1;
        int drawn = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &bytes[size_t(offset) + size_t(y) * stride + size_t(x) * 3];
                if (p[0] < 250 || p[1] < 250 || p[2] < 250) ++drawn;
            }
        return drawn;
    }
    void Load(const std::string& name) {
        ASSERT_EQ(SF1000(id_, copy_.Path(name).c_str()), 1) << name;
        UseSessionScene();
    }
    int32_t Drop(const char* catalogue, const char* ref, int32_t x, int32_t y, double angle,
                 int percussion = -1) {
        return DropOnPixel(image_, catalogue, ref, x, y, angle, percussion);
    }
    std::string Describe(int32_t id) {
        const RECT2D r = PlanRect(id);
        const OBJECT* o = Object(id);
        return std::string(o->reference) + " at (" + std::to_string(r.xmin) + ", " +
               std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + ", " +
               std::to_string(r.ymax) + "), angle " + std::to_string(o->angle * 180 / M_PI) +
               " pos " + std::to_string(o->pos.x) + "," + std::to_string(o->pos.y);
    }

    int image_ = kImage; // the drops' work space, in pixels each way
};

// A corner of a room: the wall the corner unit stands against (top) and the side wall (left or
// right) the turned unit is dropped against.
struct Corner {
    const char* room;
    int side; // -1 left, 1 right
};
constexpr Corner kCorners[] = {{"1001.SCN", -1}, {"1011.SCN", -1}, {"1101.SCN", -1},
                               {"1111.SCN", -1}, {"1100.SCN", 1},  {"1110.SCN", 1},
                               {"1111.SCN", 1}};

// A unit turned a quarter to stand against a side wall and dropped there over the corner unit
// that stands against the top wall ends inside the room, its back flat against the side wall,
// beside the corner unit and not over it; the same with the oven column and another maker's
// dishwasher, the room's walls laid either way.
TEST_P(CornerPlacingExports, AUnitTurnedIntoACornerEndsAgainstTheSideWallBesideTheCornerUnit) {
    struct Article {
        const char* catalogue;
        const char* reference;
    };
    for (const Corner& c : kCorners) {
        for (const Article& a : {Article{"DEMO", "MB1P060"}, Article{"DEMO", "COF060"},
                                 Article{"DEMO2", "NLV"}}) {
            SCOPED_TRACE(std::string(c.room) + (c.side < 0 ? " left " : " right ") + a.reference);
            Room(c.room);
            const RECT2D room = testsupport::InsideOfCentredRoom(s);
            // The corner unit, its back on the top wall, its side on the side wall.
            const int32_t corner =
                Drop("DEMO", "MB1P060", c.side < 0 ? room.xmin + 600 : room.xmax, room.ymax, 180);
            ASSERT_GE(corner, 0);
            const RECT2D cr = PlanRect(corner);
            ASSERT_TRUE(Within(cr, room)) << Describe(corner);
            // The turned unit: its back 5 mm into the side wall, its top 100 mm into the corner
            // unit.
            const double angle = c.side < 0 ? -90 : 90;
            const int32_t probe = Drop(a.catalogue, a.reference, 0, 0, angle, 0);
            ASSERT_GE(probe, 0);
            const RECT2D pr = PlanRect(probe);
            ASSERT_EQ(SE1010(id_), 1);
            const int32_t back = c.side < 0 ? room.xmin - 5 - pr.xmin : room.xmax + 5 - pr.xmax;
            const int32_t top = cr.ymin + 100 - pr.ymax;
            const int32_t unit = Drop(a.catalogue, a.reference, back, top, angle);
            ASSERT_GE(unit, 0);
            const RECT2D r = PlanRect(unit);
            EXPECT_TRUE(Within(r, room)) << Describe(unit);
            EXPECT_LE(std::abs(c.side < 0 ? r.xmin - room.xmin : room.xmax - r.xmax), 1)
                << "against the side wall: " << Describe(unit);
            EXPECT_NEAR(std::remainder(Object(unit)->angle - angle * M_PI / 180, 2 * M_PI), 0,
                        1e-6)
                << "facing the room: " << Describe(unit);
            EXPECT_LE(Overlap(r, cr), 1) << Describe(unit) << " over " << Describe(corner);
        }
    }
}

// The oven column dropped with its side into a side wall near the room's open edge is turned to
// face the room and ends inside it, its back flat against the wall, not past the wall's end.
TEST_P(CornerPlacingExports, AColumnDroppedSideOnIntoAWallAtTheOpenEdgeEndsInsideTheRoom) {
    struct Case {
        const char* room;
        int side; // -1 left, 1 right
        int edge; // -1 the open bottom edge, 1 the open top edge
    };
    for (const Case& c : {Case{"1001.SCN", -1, -1}, Case{"0011.SCN", -1, 1},
                          Case{"1100.SCN", 1, -1}, Case{"0110.SCN", 1, 1}}) {
        for (int image : {kImage, kDesktopImage}) {
            SCOPED_TRACE(std::string(c.room) + ", dropped on a work space of " +
                         std::to_string(image) + " pixels");
            image_ = image;
            for (double angle : {0.0, 180.0, 135.0, 225.0, 45.0, 315.0, 90.0, 270.0}) {
                for (int32_t from : {0, 10, 40, 150, 250, 400}) {
                    SCOPED_TRACE("angle " + std::to_string(angle) + ", " + std::to_string(from) +
                                 " mm from the edge");
                    Room(c.room);
                    const RECT2D room = testsupport::InsideOfCentredRoom(s);
                    const int32_t probe = Drop("DEMO", "COF060", 0, 0, angle, 0);
                    ASSERT_GE(probe, 0);
                    const RECT2D pr = PlanRect(probe);
                    ASSERT_EQ(SE1010(id_), 1);
                    // A third of its width in the wall, its near side that far from the open edge.
                    const int32_t into = (pr.xmax - pr.xmin) / 3;
                    const int32_t x =
                        c.side < 0 ? room.xmin - into - pr.xmin : room.xmax + into - pr.xmax;
                    const int32_t y =
                        c.edge < 0 ? room.ymin + from - pr.ymin : room.ymax - from - pr.ymax;
                    const int32_t oven = Drop("DEMO", "COF060", x, y, angle);
                    ASSERT_GE(oven, 0);
                    const RECT2D r = PlanRect(oven);
                    EXPECT_TRUE(Within(r, room)) << Describe(oven);
                    EXPECT_LE(std::abs(c.side < 0 ? r.xmin - room.xmin : room.xmax - r.xmax), 1)
                        << "against the wall: " << Describe(oven);
                }
            }
        }
    }
}

// A worktop dragged from the catalogue onto the plan is placed where it was dropped, on the base
// units' height, and the automatic worktops laid again after the drop (as the desktop lays them
// after every drop) leave it there; they replace only the worktops they laid before.
TEST_P(CornerPlacingExports, AWorktopDroppedByHandStaysWhenTheWorktopsAreLaidAgain) {
    Room("1111.SCN");
    const RECT2D room = testsupport::InsideOfCentredRoom(s);
    // A run of two base units on the top wall, whose worktop is laid automatically.
    int32_t run[2];
    ASSERT_NO_FATAL_FAILURE(RunOnTheTopWall(room, 1200, run));
    const int laid = Worktops(true);
    EXPECT_GT(laid, 0) << "the run's worktop";
    int32_t y = room.ymin + 100;
    for (const char* reference : {"PT180", "PE240"}) {
        SCOPED_TRACE(reference);
        // Each on a place of its own, clear of the units.
        const int32_t worktop = Drop("DEMO", reference, -1500, y, 0);
        y += 700;
        ASSERT_GE(worktop, 0);
        SE1013(id_, "DEMO", "PT120", "0", 1);
        const int rank = s->GetObjectRankFromId(worktop);
        ASSERT_GE(rank, 0) << "the worktop dropped is gone";
        const OBJECT* o = s->UseObject(rank);
        EXPECT_FALSE(o->state & kObjDeleted) << "the worktop dropped is gone";
        const RECT2D r = PlanRect(worktop);
        EXPECT_TRUE(Within(r, room)) << Describe(worktop);
        EXPECT_NEAR(r.xmin, -1500, 1) << "where it was dropped";
        EXPECT_NEAR(r.ymin, y - 700, 1) << "where it was dropped";
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(rank, &top, &bottom);
        EXPECT_EQ(bottom, 820) << "on the base units' top";
        EXPECT_EQ(Worktops(true), laid) << "the run's worktop laid again, once";
    }
}

// Each wall's elevation looks at it from inside the room, whichever way round its walls were
// laid: the view's near edge lies in the room, its far edge on the wall's inside face, and it
// shows the units standing against the wall as the room laid the other way shows them.
TEST_P(CornerPlacingExports, EachWallsElevationLooksAtItFromInsideTheRoom) {
    if (!GetParam()) GTEST_SKIP() << "both ways are compared in one run";
    std::vector<int> drawn[2];
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "as stored" : "counter-clockwise");
        OpenRoom("1111.SCN", way == 0);
        const RECT2D room = testsupport::InsideOfCentredRoom(s);
        // A unit against each wall, facing the room.
        struct Against {
            int32_t x, y;
            double angle;
        } units[4] = {{-500, room.ymax, 180}, {room.xmax, -300, 90}, {500, room.ymin, 0},
                      {room.xmin, 300, -90}};
        for (const Against& u : units)
            ASSERT_GE(Drop("DEMO", "MB1P060", u.x, u.y, u.angle), 0);
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            if (!testsupport::IsLiveWall(s, r)) continue;
            const RECT2D b = testsupport::FootprintBoxOf(s, r);
            SCOPED_TRACE("the wall at (" + std::to_string(b.xmin) + ", " + std::to_string(b.ymin) +
                         ")-(" + std::to_string(b.xmax) + ", " + std::to_string(b.ymax) + ")");
            const int32_t id = s->UseObject(r)->id;
            ASSERT_GE(SO1018(id_, id, 0), 0);
            ASSERT_EQ(SV0000(id_, 2), 1);
            const POINT3D* frame = s->store3D.elevation.frame;
            // The middle of the view's near edge, and the far end of its depth.
            const POINT2D nearCorner{frame[0].x / 2 + frame[1].x / 2, frame[0].y / 2 + frame[1].y / 2};
            const POINT2D onWall{frame[2].x, frame[2].y};
            const RECT2D inside{room.xmin + 1, room.ymin + 1, room.xmax - 1, room.ymax - 1};
            EXPECT_TRUE(nearCorner.x > inside.xmin && nearCorner.x < inside.xmax &&
                        nearCorner.y > inside.ymin && nearCorner.y < inside.ymax)
                << "the view stands at (" << nearCorner.x << ", " << nearCorner.y << ")";
            // The far edge on the wall's face that looks into the room.
            const bool across = b.xmax - b.xmin > b.ymax - b.ymin;
            const int32_t face = across ? (b.ymin > 0 ? room.ymax : room.ymin)
                                        : (b.xmin > 0 ? room.xmax : room.xmin);
            EXPECT_NEAR(across ? onWall.y : onWall.x, face, 1) << "the view's far edge";
            const std::string picture = copy_.Path("ELEVATION.BMP");
            ASSERT_EQ(SF1005(id_, picture.c_str(), 400, 300, "FFFFFF", 0, 90, 0), 1);
            drawn[way].push_back(DrawnPixels(picture));
            EXPECT_GT(drawn[way].back(), 400 * 300 / 20) << "a blank elevation";
            ASSERT_EQ(SV0000(id_, 0), 1);
        }
    }
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    for (size_t k = 0; k < drawn[0].size(); ++k)
        EXPECT_NEAR(drawn[1][k], drawn[0][k], drawn[0][k] / 4) << "wall " << k;
}

// A wall's chains in plan are measured from the inside corner whichever way round the room
// was laid: a window 900 mm from the top wall's inside left corner reads 900 in the wall's
// chain, which runs from inside corner to inside corner.
TEST_P(CornerPlacingExports, AWallsChainsAreMeasuredFromTheInsideCorner) {
    if (!GetParam()) GTEST_SKIP() << "both ways are compared in one run";
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "as stored" : "counter-clockwise");
        OpenRoom("1111.SCN", way == 0);
        if (way == 0) {
            // The template's door and window go: the top wall gets a window of its own.
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                const OBJECT* o = s->UseObject(r);
                if ((o->kind == OBJTYPE_DOOR || o->kind == OBJTYPE_WINDOW) &&
                    !(o->state & kObjDeleted)) {
                    ASSERT_GE(SO1018(id_, o->id, 1), 1);
                }
            }
            ASSERT_EQ(SE1010(id_), 1);
        }
        const RECT2D room = testsupport::InsideOfCentredRoom(s);
        int top = -1;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (testsupport::IsLiveWall(s, r) &&
                testsupport::FootprintBoxOf(s, r).ymin >= room.ymax)
                top = r;
        ASSERT_GE(top, 0);
        const int32_t topId = s->UseObject(top)->id;
        // The window along the wall's run: its put corner at its start.
        const bool rightward = std::cos(s->UseObject(top)->angle) > 0;
        const int32_t window =
            SE1012(id_, "PIECE", "FE080", 0, -1, -1, -1, room.xmin + 900 + (rightward ? 0 : 800),
                   room.ymax, 1000, 0, rightward ? 0.0 : 180.0, 0, 0, 0);
        ASSERT_GE(window, 0);
        ASSERT_GE(s->GetObjectRankFromId(window), 0) << "the window put";
        top = s->GetObjectRankFromId(topId);
        ASSERT_GE(top, 0);
        ASSERT_EQ(+Object(window)->host, +s->UseObject(top)->order) << "in the top wall";
        const RECT2D wr = PlanRect(window);
        ASSERT_NEAR(std::min(wr.xmin, wr.xmax), room.xmin + 900, 1) << Describe(window);
        // Two units under it, against the wall.
        for (int32_t x : {room.xmin + 1200, room.xmin + 1800})
            ASSERT_GE(Drop("DEMO", "MB1P060", x, room.ymax, 180), 0);

        VLIST chains;
        std::memset(&chains, 0, sizeof chains);
        chains.Create(8, int(sizeof(POINT3D)), 25);
        top = s->GetObjectRankFromId(topId);
        ASSERT_EQ(orvex::GetObjectDimensionPoints(s, top, &chains), 1);
        // The windows' level: the wall's start, the window's two sides, the wall's end.
        int32_t n = 0;
        const auto* p = static_cast<const POINT3D*>(chains.UseCluster(1, &n));
        ASSERT_GE(n, 4);
        std::vector<int32_t> xs;
        for (int k = 0; k < n; ++k)
            xs.push_back(+p[k].x);
        chains.Destroy();
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs.front(), room.xmin, 1) << "the chain starts at the inside corner";
        EXPECT_NEAR(xs[1] - xs.front(), 900, 1) << "the window from the inside corner";
        EXPECT_NEAR(xs.back(), room.xmax, 1) << "the chain ends at the inside corner";

    }
}

// A worktop laid over a run that reaches past the run's end (as a side overhang does) does not
// push the next unit dropped there: the column dropped against the run's last unit stands
// flush against it and against the wall, and the worktops laid again stop at it.
TEST_P(CornerPlacingExports, ALaidWorktopPastTheRunsEndDoesNotPushTheNextUnit) {
    Room("1111.SCN");
    const RECT2D room = testsupport::InsideOfCentredRoom(s);
    int32_t units[2];
    ASSERT_NO_FATAL_FAILURE(RunOnTheTopWall(room, 1800, units));
    // The run's last unit taken away, its worktop left: the piece now reaches 600 mm past the
    // run's end.
    ASSERT_EQ(SO1018(id_, units[1], 0), 1);
    ASSERT_EQ(SE1010(id_), 1);
    const RECT2D run = PlanRect(units[0]);
    for (const char* reference : {"COF060", "MB1P060"}) {
        SCOPED_TRACE(reference);
        const int32_t unit = Drop("DEMO", reference, run.xmax + 600, room.ymax, 180);
        ASSERT_GE(unit, 0);
        const RECT2D r = PlanRect(unit);
        EXPECT_NEAR(r.xmin, run.xmax, 1) << "pushed away: " << Describe(unit);
        EXPECT_NEAR(r.ymax, room.ymax, 1) << "off the wall: " << Describe(unit);
        ASSERT_EQ(SO1018(id_, unit, 0), 1);
        ASSERT_EQ(SE1010(id_), 1);
    }
}

// A wall of the closed room by its side: the angle of a unit that faces the room from it, the
// way into the room and the way along the wall toward its corner (both as unit steps on x and y).
struct Wall {
    const char* name;
    double angle;
    int nx, ny, ux, uy;
};
constexpr Wall kWalls[] = {{"top", 180, 0, -1, 1, 0},
                           {"right", 90, -1, 0, 0, -1},
                           {"bottom", 0, 0, 1, -1, 0},
                           {"left", -90, 1, 0, 0, 1}};

RECT2D Shifted(RECT2D r, int32_t dx, int32_t dy) {
    return RECT2D{r.xmin + dx, r.ymin + dy, r.xmax + dx, r.ymax + dy};
}

// How far a plan box's side toward the wall stands off the wall's face into the room (negative:
// into the wall).
int32_t OffWall(const RECT2D& r, const RECT2D& room, const Wall& w) {
    return w.nx > 0   ? r.xmin - room.xmin
           : w.nx < 0 ? room.xmax - r.xmax
           : w.ny > 0 ? r.ymin - room.ymin
                      : room.ymax - r.ymax;
}

// A plan box moved across the wall, its side toward the wall `off` from the wall's face.
RECT2D OnWall(const RECT2D& r, const RECT2D& room, const Wall& w, int32_t off) {
    const int32_t move = off - OffWall(r, room, w);
    return Shifted(r, move * w.nx, move * w.ny);
}

// A plan box moved along the wall, its side toward the corner the wall runs to `off` from the
// side wall's face.
RECT2D InCorner(const RECT2D& r, const RECT2D& room, const Wall& w, int32_t off) {
    const int32_t gap = w.ux > 0   ? room.xmax - r.xmax
                        : w.ux < 0 ? r.xmin - room.xmin
                        : w.uy > 0 ? room.ymax - r.ymax
                                   : r.ymin - room.ymin;
    return Shifted(r, (gap - off) * w.ux, (gap - off) * w.uy);
}

// A unit released a few millimetres short of where it belongs snaps flush: short of a wall, of
// a neighbour standing against the wall, or of both walls of a corner, on each wall of the room
// (so turned each of the four ways to face the room), whichever way round the walls were laid.
TEST_P(CornerPlacingExports, AUnitReleasedShortOfAWallOrANeighbourSnapsFlush) {
    enum Short { kWall, kNeighbour, kCorner };
    for (const Wall& w : kWalls) {
        for (Short what : {kWall, kNeighbour, kCorner}) {
            for (int32_t gap : {2, 5, 10, 19}) {
                SCOPED_TRACE(std::string(w.name) + " wall, " +
                             (what == kWall        ? "short of the wall"
                              : what == kNeighbour ? "short of a neighbour"
                                                   : "short of the corner") +
                             " by " + std::to_string(gap) + " mm");
                Room("1111.SCN");
                const RECT2D room = testsupport::InsideOfCentredRoom(s);
                // The unit's plan box, turned, where a drop at the origin puts it.
                const int32_t probe = Drop("DEMO", "MB1P060", 0, 0, w.angle, 0);
                ASSERT_GE(probe, 0);
                const RECT2D pr = PlanRect(probe);
                ASSERT_EQ(SO1018(id_, probe, 0), 1);
                ASSERT_EQ(SE1010(id_), 1);
                const int32_t width = w.ux ? pr.xmax - pr.xmin : pr.ymax - pr.ymin;
                // Flush on the wall, its middle 300 mm before the wall's middle.
                RECT2D flush = pr;
                const int32_t cx = -300 * w.ux - (pr.xmin + pr.xmax) / 2;
                const int32_t cy = -300 * w.uy - (pr.ymin + pr.ymax) / 2;
                flush = Shifted(flush, cx, cy);
                if (w.ny < 0) flush = Shifted(flush, 0, room.ymax - flush.ymax);
                if (w.ny > 0) flush = Shifted(flush, 0, room.ymin - flush.ymin);
                if (w.nx < 0) flush = Shifted(flush, room.xmax - flush.xmax, 0);
                if (w.nx > 0) flush = Shifted(flush, room.xmin - flush.xmin, 0);
                RECT2D beside{};
                if (what == kNeighbour) {
                    // The neighbour where the unit would stand, the unit flush beside it.
                    const int32_t n = Drop("DEMO", "MB1P060", flush.xmin - pr.xmin,
                                           flush.ymin - pr.ymin, w.angle);
                    ASSERT_GE(n, 0);
                    beside = PlanRect(n);
                    ASSERT_EQ(beside.xmin, flush.xmin) << Describe(n);
                    ASSERT_EQ(beside.ymin, flush.ymin) << Describe(n);
                    flush = Shifted(flush, width * w.ux, width * w.uy);
                }
                if (what == kCorner) {
                    // Along the wall to its corner with the side wall.
                    if (w.ux > 0) flush = Shifted(flush, room.xmax - flush.xmax, 0);
                    if (w.ux < 0) flush = Shifted(flush, room.xmin - flush.xmin, 0);
                    if (w.uy > 0) flush = Shifted(flush, 0, room.ymax - flush.ymax);
                    if (w.uy < 0) flush = Shifted(flush, 0, room.ymin - flush.ymin);
                }
                // Released short: off the wall, and off the neighbour or the side wall.
                RECT2D released = Shifted(flush, gap * w.nx, gap * w.ny);
                const int32_t away = what == kNeighbour ? gap : what == kCorner ? -gap : 0;
                released = Shifted(released, away * w.ux, away * w.uy);
                const int32_t unit = Drop("DEMO", "MB1P060", released.xmin - pr.xmin,
                                          released.ymin - pr.ymin, w.angle);
                ASSERT_GE(unit, 0);
                const RECT2D r = PlanRect(unit);
                EXPECT_TRUE(Within(r, room)) << Describe(unit);
                EXPECT_NEAR(r.xmin, flush.xmin, 1) << Describe(unit);
                EXPECT_NEAR(r.ymin, flush.ymin, 1) << Describe(unit);
                EXPECT_NEAR(r.xmax, flush.xmax, 1) << Describe(unit);
                EXPECT_NEAR(r.ymax, flush.ymax, 1) << Describe(unit);
                EXPECT_NEAR(std::remainder(Object(unit)->angle - w.angle * M_PI / 180, 2 * M_PI), 0,
                            1e-6)
                    << "facing the room: " << Describe(unit);
                if (what == kNeighbour) {
                    EXPECT_LE(Overlap(r, beside), 1) << Describe(unit);
                }
            }
        }
    }
}

// A hob or a sink released a little to one side of the base unit it is set into stands within
// the unit's width, so that the worktop laid over the run holds it; released farther off than
// the snap reaches, it stays where it was released.
TEST_P(CornerPlacingExports, AnArticleSetIntoAUnitReleasedBesideItStandsWithinIt) {
    struct Case {
        const char* reference;
        int32_t off; // along the wall, from flush with the unit's sides
        bool snaps;
    };
    constexpr Case kCases[] = {{"PLAQUE", 2, true},  {"PLAQUE", -5, true}, {"PLAQUE", 10, true},
                               {"PLAQUE", -19, true}, {"EVIER", 5, true},  {"EVIER", -19, true},
                               {"PLAQUE", 40, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.reference) + " released " + std::to_string(c.off) +
                     " mm off its unit");
        Room("1111.SCN");
        const RECT2D room = testsupport::InsideOfCentredRoom(s);
        const int32_t unit = Drop("DEMO", c.reference[0] == 'P' ? "MB1P060" : "MB2P080",
                                  room.xmin + 1500, room.ymax, 180);
        ASSERT_GE(unit, 0);
        const RECT2D ur = PlanRect(unit);
        const int32_t probe = Drop("DEMO", c.reference, 0, 0, 180, 0);
        ASSERT_GE(probe, 0);
        const RECT2D pr = PlanRect(probe);
        ASSERT_EQ(SE1010(id_), 1);
        // Its back 20 mm off the wall, its sides off the unit's by `off`.
        const int32_t article = Drop("DEMO", c.reference, ur.xmin + c.off - pr.xmin,
                                     room.ymax - 20 - pr.ymax, 180);
        ASSERT_GE(article, 0);
        const RECT2D r = PlanRect(article);
        if (c.snaps) {
            EXPECT_GE(r.xmin, ur.xmin - 1) << Describe(article) << " on " << Describe(unit);
            EXPECT_LE(r.xmax, ur.xmax + 1) << Describe(article) << " on " << Describe(unit);
        } else {
            EXPECT_NEAR(r.xmin, ur.xmin + c.off, 1) << Describe(article);
        }
        EXPECT_NEAR(r.ymax, room.ymax - 20, 1) << "moved off its place: " << Describe(article);
    }
}

// A hob or a sink released with its outline over a wall lands inside the room. Over the wall
// behind the base unit it is meant for, or over the side wall where that unit stands in the
// corner, it is set into the unit: turned as the unit and within it, whether it was released
// turned so or not turned at all. With nothing under it, it is pushed out of the wall and stands
// flat against it, as any article does. Released inside its unit, it stays where it was released;
// moved from there over the wall, it stays in its unit. On each wall of the room, dropped on the
// desktop's work space and on a finer one.
TEST_P(CornerPlacingExports, AnArticleSetInReleasedOverAWallLandsInsideTheRoom) {
    enum Under { kUnitBehind, kUnitInCorner, kNothing, kInsideItsUnit, kMovedOverTheWall };
    constexpr const char* kUnder[] = {"over the wall behind its unit",
                                      "over the side wall, its unit in the corner",
                                      "over the wall, nothing under it", "inside its unit",
                                      "moved from inside its unit over the wall behind it"};
    struct Case {
        const char* reference;
        const char* unit; // the base unit it is set into
        Under under;
        bool turned; // released turned as its unit
        int image;
        int32_t into; // how far its outline reaches past the wall's face
    };
    std::vector<Case> cases;
    for (const auto& [reference, unit] : {std::pair{"PLAQUE", "MB1P060"}, {"EVIER", "MB2P080"}}) {
        for (Under under : {kUnitBehind, kUnitInCorner, kNothing})
            for (bool turned : {true, false}) {
                cases.push_back({reference, unit, under, turned, kDesktopImage, 310});
                cases.push_back({reference, unit, under, turned, kImage, 165});
            }
        cases.push_back({reference, unit, kInsideItsUnit, true, kImage, -20});
        cases.push_back({reference, unit, kMovedOverTheWall, true, kImage, 165});
    }
    for (const Wall& w : kWalls)
        for (const Case& c : cases) {
            const double angle = c.turned ? w.angle : 0;
            SCOPED_TRACE(std::string(c.reference) + " " + kUnder[c.under] + " on the " + w.name +
                         " wall, " + (c.turned ? "turned as its unit" : "not turned") + ", " +
                         std::to_string(c.into) + " mm into the wall on " +
                         std::to_string(c.image) + " pixels");
            image_ = c.image;
            Room("1111.SCN");
            const RECT2D room = testsupport::InsideOfCentredRoom(s);
            // The unit's plan box and the article's, where a drop at the origin puts them.
            const int32_t unitProbe = Drop("DEMO", c.unit, 0, 0, w.angle, 0);
            ASSERT_GE(unitProbe, 0);
            const RECT2D pu = PlanRect(unitProbe);
            ASSERT_EQ(SE1010(id_), 1);
            const int32_t probe = Drop("DEMO", c.reference, 0, 0, angle, 0);
            ASSERT_GE(probe, 0);
            const RECT2D pr = PlanRect(probe);
            int32_t top = 0, bottom = 0;
            s->GetObjectTopBottom(s->GetObjectRankFromId(probe), &top, &bottom);
            ASSERT_EQ(SE1010(id_), 1);
            // The unit flush on the wall, its middle 300 mm before the wall's middle or in the
            // corner.
            RECT2D ur = OnWall(Shifted(pu, -300 * w.ux - (pu.xmin + pu.xmax) / 2,
                                       -300 * w.uy - (pu.ymin + pu.ymax) / 2),
                               room, w, 0);
            if (c.under == kUnitInCorner) ur = InCorner(ur, room, w, 0);
            int32_t unit = -1;
            if (c.under != kNothing) {
                unit = Drop("DEMO", c.unit, ur.xmin - pu.xmin, ur.ymin - pu.ymin, w.angle);
                ASSERT_GE(unit, 0);
                ur = PlanRect(unit);
                ASSERT_TRUE(Within(ur, room)) << Describe(unit);
            }
            // The article over the unit's middle, its back that far into the wall; in the
            // corner, its back 20 mm off the wall and its side that far into the side wall.
            RECT2D ar = Shifted(pr, (ur.xmin + ur.xmax) / 2 - (pr.xmin + pr.xmax) / 2,
                                (ur.ymin + ur.ymax) / 2 - (pr.ymin + pr.ymax) / 2);
            if (c.under == kUnitInCorner)
                ar = InCorner(OnWall(ar, room, w, 20), room, w, -c.into);
            else
                ar = OnWall(ar, room, w, c.under == kMovedOverTheWall ? 20 : -c.into);
            const int32_t article =
                Drop("DEMO", c.reference, ar.xmin - pr.xmin, ar.ymin - pr.ymin, angle);
            ASSERT_GE(article, 0);
            if (c.under == kMovedOverTheWall) {
                // Dragged by the mouse, as the desktop moves the selection by pixels.
                const RECT2D over = OnWall(ar, room, w, -c.into);
                const POINT2D from = ImagePixel(c.image, ar.xmin, ar.ymin);
                const POINT2D to = ImagePixel(c.image, over.xmin, over.ymin);
                ASSERT_EQ(
                    SSL004(id_, c.image, c.image, from.x, from.y, 0, to.x, to.y, 0, 0.0, 0, -1), 1);
            }
            const RECT2D r = PlanRect(article);
            const std::string where =
                Describe(article) + (unit >= 0 ? " over " + Describe(unit) : "");
            EXPECT_TRUE(Within(r, room)) << where;
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(s->GetObjectRankFromId(article), &t, &b);
            EXPECT_EQ(t, top) << "at its height: " << where;
            EXPECT_EQ(b, bottom) << "at its height: " << where;
            switch (c.under) {
            case kInsideItsUnit:
                EXPECT_LE(std::abs(r.xmin - ar.xmin) + std::abs(r.ymin - ar.ymin) +
                              std::abs(r.xmax - ar.xmax) + std::abs(r.ymax - ar.ymax),
                          1)
                    << "moved off where it was released: " << where;
                break;
            case kNothing:
                EXPECT_LE(std::abs(OffWall(r, room, w)), 1) << "flat against the wall: " << where;
                break;
            default:
                EXPECT_TRUE(Within(r, ur)) << "within its unit: " << where;
                EXPECT_NEAR(std::remainder(Object(article)->angle - Object(unit)->angle, 2 * M_PI),
                            0, 1e-6)
                    << "turned as its unit: " << where;
            }
        }
}

// The zone in front of a wall lies on the room's side, whichever way round the walls were laid:
// a base unit at the wall's middle, one in its corner and a wall unit, each against its wall and
// facing the room, are the ones each wall lists, tests and is found for, and none of the other
// walls' (the reach of the desktop's 3D view and a deeper one).
TEST_P(CornerPlacingExports, AWallsFrontZoneHoldsTheUnitsStandingAgainstItFromTheRoom) {
    Room("1111.SCN");
    const RECT2D room = testsupport::InsideOfCentredRoom(s);
    struct Placed {
        int32_t id;
        const Wall* wall;
    };
    std::vector<Placed> units;
    for (const Wall& w : kWalls) {
        for (const char* reference : {"MB1P060", "MH1P060"}) {
            const int32_t probe = Drop("DEMO", reference, 0, 0, w.angle, 0);
            ASSERT_GE(probe, 0);
            const RECT2D pr = PlanRect(probe);
            ASSERT_EQ(SO1018(id_, probe, 0), 1);
            ASSERT_EQ(SE1010(id_), 1);
            // The base unit at the wall's middle and in its corner, the wall unit 700 mm before
            // the middle: clear of each other and of the other walls' units.
            std::vector<RECT2D> places;
            const RECT2D middle =
                OnWall(Shifted(pr, -(pr.xmin + pr.xmax) / 2, -(pr.ymin + pr.ymax) / 2), room, w, 0);
            if (reference[1] == 'B') {
                places = {middle, InCorner(middle, room, w, 0)};
            } else {
                places = {Shifted(middle, -700 * w.ux, -700 * w.uy)};
            }
            for (const RECT2D& at : places) {
                const int32_t unit =
                    Drop("DEMO", reference, at.xmin - pr.xmin, at.ymin - pr.ymin, w.angle);
                ASSERT_GE(unit, 0);
                const RECT2D r = PlanRect(unit);
                ASSERT_TRUE(Within(r, room)) << Describe(unit);
                ASSERT_LE(std::abs(OffWall(r, room, w)), 1) << w.name << ": " << Describe(unit);
                units.push_back({unit, &w});
            }
        }
    }
    // Each wall of the room by the side it stands on.
    std::vector<std::pair<int32_t, const Wall*>> walls;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        if (!testsupport::IsLiveWall(s, r)) continue;
        const int side = testsupport::SideOfCentredWall(testsupport::FootprintBoxOf(s, r));
        walls.emplace_back(+s->UseObject(r)->id, &kWalls[side]);
    }
    ASSERT_EQ(walls.size(), 4u);
    for (int32_t reach : {50, 200}) {
        for (const auto& [wall, side] : walls) {
            SCOPED_TRACE(std::string("the ") + side->name + " wall, reaching " +
                         std::to_string(reach) + " mm");
            char out[512] = "";
            ASSERT_EQ(SO1017(id_, wall, reach, out, int(sizeof out)), 1);
            std::vector<int32_t> listed;
            for (const char* p = out; *p;) {
                char* end = nullptr;
                listed.push_back(int32_t(std::strtol(p, &end, 10)));
                p = *end ? end + 1 : end;
            }
            for (const Placed& u : units) {
                const bool against = u.wall == side;
                const bool inList = std::find(listed.begin(), listed.end(), u.id) != listed.end();
                EXPECT_EQ(inList, against) << "listed: " << out << "; " << Describe(u.id);
                EXPECT_EQ(SO1016(id_, u.id, wall, reach), against ? 1 : 0) << Describe(u.id);
                if (against) {
                    EXPECT_EQ(SO1027(id_, u.id, reach), wall) << Describe(u.id);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walls, CornerPlacingExports, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "AsStored" : "CounterClockwise";
                         });

} // namespace
