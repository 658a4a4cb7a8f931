// Sinks and hobs set into base units that stand on walls at an angle: rooms with a cut corner,
// two cut corners, a bay, and a corner cut off the square, laid by hand about the plan's origin
// and off it, their walls laid either way round, on both worktop ranges. Each set-in article,
// dropped as the desktop drops it (turned by its eighths of a turn, a little off its unit), stands
// inside its unit and inside one worktop piece, and stays so moved to another unit, undone,
// redone, saved and opened again.
#include "tests/demo/kitchen_runs.h"

#include "tests/support/room_walls.h"

#include "engine/geometry/polyrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A room laid by hand: its corners clockwise about the origin, and the walls at an angle (by
// their first corner's index) that runs of units are dropped along.
struct AngledRoom {
    const char* name;
    std::vector<POINT2D> corners;
    std::vector<size_t> angled;
};

const AngledRoom kRooms[] = {
    {"a cut corner", {{-3000, 2000}, {3000, 2000}, {3000, 0}, {1000, -2000}, {-3000, -2000}}, {2}},
    {"two cut corners",
     {{-3000, 2000}, {3000, 2000}, {3000, 0}, {1000, -2000}, {-1000, -2000}, {-3000, 0}},
     {2, 4}},
    {"a bay",
     {{-3000, 1500},
      {-2600, 1500},
      {-600, 3500},
      {600, 3500},
      {2600, 1500},
      {3000, 1500},
      {3000, -1500},
      {-3000, -1500}},
     {1, 3}},
};

// A wall off the eighths of a turn the desktop turns an article by: it is dropped at the nearest.
const AngledRoom kOffSquare{"a corner cut off the square",
                            {{-3000, 2000}, {3000, 2000}, {3000, 0}, {700, -2000}, {-3000, -2000}},
                            {2}};

struct Placement {
    int dx, dy;
};
constexpr Placement kPlacements[] = {{0, 0}, {20000, 15000}, {-30000, 2000}};

// The worktop ranges of the demo, by their shortest slab.
constexpr const char* kRanges[] = {"PT120", "PE120"};

// The run dropped along each angled wall: a one-door unit, a two-door 800 and another one-door.
const demotest::RunUnit kRun[] = {
    {"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}, {"DEMO", "MB1P060", 600}};
const demotest::RunUnit kHob{"DEMO", "PLAQUE", 600}, kSink{"DEMO", "EVIER", 800};

class SetInOnAngledWalls : public demotest::KitchenRunsSession {
  protected:
    // The room laid by hand in a template's scene (its own walls, door, window and floor taken
    // away), DEMO and DEMO2 loaded, the plan framed on it as the desktop frames it.
    void LayRoom(const AngledRoom& room, bool clockwise, const Placement& at) {
        ASSERT_EQ(SF1000(0, copy_.Path("1111.SCN").c_str()), 1);
        ASSERT_TRUE(
            testsupport::LayRoomOnCorners(0, Scene(), room.corners, clockwise, at.dx, at.dy));
        ASSERT_EQ(SSL003(0, ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1005(0), 1);
    }

    // The face into the room of the wall from corner `k` of the room moved by `at`, as a run
    // along it sees it: its start, its direction with the room on its left, and its length.
    demotest::WallSide FaceOf(const AngledRoom& room, size_t k, const Placement& at,
                              double* length) {
        const POINT2D a = room.corners[k], b = room.corners[(k + 1) % room.corners.size()];
        const double ax = a.x + at.dx, ay = a.y + at.dy, bx = b.x + at.dx, by = b.y + at.dy;
        // The wall whose footprint has a long side on that line or beside it.
        POINT2D f[4]{};
        for (const int r : testsupport::LiveWalls(Scene())) {
            POINT2D g[4];
            Scene()->UseObject(r)->GetFootprint2D(g);
            const double mx = (g[0].x + g[1].x + g[2].x + g[3].x) / 4.0,
                         my = (g[0].y + g[1].y + g[2].y + g[3].y) / 4.0;
            const double len = std::hypot(bx - ax, by - ay);
            const double t = ((mx - ax) * (bx - ax) + (my - ay) * (by - ay)) / (len * len);
            const double off = std::fabs((mx - ax) * (by - ay) - (my - ay) * (bx - ax)) / len;
            if (t > 0.25 && t < 0.75 && off < 200) std::copy(g, g + 4, f);
        }
        // Of its two long sides, the one furthest into the room: on the room's left of a->b.
        const double ux0 = (bx - ax), uy0 = (by - ay), len = std::hypot(ux0, uy0);
        const double nx = uy0 / len, ny = -ux0 / len; // into the room: clockwise corners
        double best = -1e18;
        for (const POINT2D& p : f)
            best = std::max(best, (p.x - ax) * nx + (p.y - ay) * ny);
        *length = len;
        // The run goes from b to a, the room on its left.
        const double ux = -ux0 / len, uy = -uy0 / len;
        return {bx + best * nx, by + best * ny, ux, uy, std::atan2(uy, ux) * 180 / M_PI};
    }

    // The angle in degrees the desktop turns an article to on a unit at `radians`: the nearest
    // eighth of a turn.
    static double EighthOf(double radians) { return std::round(radians * 180 / M_PI / 45) * 45; }

    // Drops an article over a unit as the desktop does, turned by its nearest eighth of a turn,
    // its middle over the unit's middle moved `along` the unit's width.
    int32_t DropSetIn(int32_t unit, const demotest::RunUnit& article, double along) {
        OBJECT* u = Object(unit);
        if (!u) return -1;
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        if (!probe.InitFromReference(article.catalog, article.reference, 0, 0)) return -1;
        POINT2D f[4];
        u->GetFootprint2D(f);
        const double ux = std::cos(u->angle), uy = std::sin(u->angle);
        const double cx = (f[0].x + f[1].x + f[2].x + f[3].x) / 4.0 + along * ux;
        const double cy = (f[0].y + f[1].y + f[2].y + f[3].y) / 4.0 + along * uy;
        const double angle = EighthOf(u->angle), a = angle * M_PI / 180;
        const double w = probe.ObjectToSceneUnit(probe.size.x) / 2.0,
                     d = probe.ObjectToSceneUnit(probe.size.y) / 2.0;
        return DropArticle(article, cx - (w * std::cos(a) - d * std::sin(a)),
                           cy - (w * std::sin(a) + d * std::cos(a)), angle);
    }

    // How far the footprint of the object with id `id` pokes out of that of `unit`: the
    // furthest of its corners from the unit's outline, 0 when all lie inside.
    double PokesOut(int32_t id, int32_t unit) {
        OBJECT* o = Object(id);
        OBJECT* u = Object(unit);
        if (!o || !u) return 1e9;
        POINT2D a[4], b[4];
        o->GetFootprint2D(a);
        u->GetFootprint2D(b);
        double worst = 0;
        for (const POINT2D& p : a) {
            if (geom::RingHolds(b, 4, p.x, p.y)) continue;
            double nearest = 1e18;
            for (size_t k = 0; k < 4; ++k) {
                const POINT2D s = b[k], e = b[(k + 1) % 4];
                const double dx = double(e.x) - s.x, dy = double(e.y) - s.y;
                const double t = std::clamp(((double(p.x) - s.x) * dx + (double(p.y) - s.y) * dy) /
                                                (dx * dx + dy * dy),
                                            0.0, 1.0);
                nearest = std::min(nearest, std::hypot(p.x - s.x - t * dx, p.y - s.y - t * dy));
            }
            worst = std::max(worst, nearest);
        }
        return worst;
    }

    // Each set-in article stands inside its unit (its corners, rounded to whole millimetres,
    // within a millimetre of the unit's outline) and the kitchen has no fault: inside one
    // worktop piece, resting on its top, priced.
    void ExpectSetIn(const std::vector<std::pair<int32_t, int32_t>>& setIn, const char* when,
                     bool wholeKitchen = true) {
        SCOPED_TRACE(when);
        for (const auto& [article, unit] : setIn) {
            const OBJECT* o = Object(article);
            ASSERT_TRUE(o) << "the article #" << article << " is gone";
            EXPECT_LE(PokesOut(article, unit), 1.01)
                << o->reference << " pokes out of its unit #" << unit << "\n"
                << kitchencheck::Describe(Scene());
            EXPECT_NEAR(std::remainder(o->angle - Object(unit)->angle, 2 * M_PI), 0, 1e-6)
                << o->reference << " turned as its unit";
        }
        if (!wholeKitchen) return;
        const std::string faults = KitchenFaults("  ");
        EXPECT_TRUE(faults.empty()) << faults << kitchencheck::Describe(Scene());
    }
    // Along each angled wall of the room a run of three units, the hob dropped over the first a
    // little past its end, the sink over the 800 unit a little before its start. Each article
    // with its unit goes to `setIn`, each run to `runs`, each wall's face to `faces`.
    void DropRuns(const AngledRoom& room, const Placement& at,
                  std::vector<std::pair<int32_t, int32_t>>* setIn,
                  std::vector<std::vector<int32_t>>* runs, std::vector<demotest::WallSide>* faces) {
        for (const size_t k : room.angled) {
            double length = 0;
            const demotest::WallSide face = FaceOf(room, k, at, &length);
            faces->push_back(face);
            double along = (length - 2000) / 2;
            std::vector<int32_t> run;
            for (const demotest::RunUnit& u : kRun) {
                const int32_t id =
                    DropArticle(u, face.x + along * face.ux, face.y + along * face.uy, face.angle);
                ASSERT_GE(id, 0) << u.reference;
                run.push_back(id);
                along += u.width;
            }
            runs->push_back(run);
        }
        for (const std::vector<int32_t>& run : *runs) {
            const int32_t hob = DropSetIn(run[0], kHob, 7);
            ASSERT_GE(hob, 0);
            const int32_t sink = DropSetIn(run[1], kSink, -6);
            ASSERT_GE(sink, 0);
            setIn->push_back({hob, run[0]});
            setIn->push_back({sink, run[1]});
        }
    }
};

// Along each angled wall a run of three units, the hob dropped over the first a little past its
// end, the sink over the 800 unit a little before its start, then the worktop step. The hob is
// then moved onto the third unit (released a little past it), the move undone and redone, and
// the kitchen saved and opened again.
TEST_F(SetInOnAngledWalls, HobsAndSinksStayInsideTheirUnitsAndWorktop) {
    for (const AngledRoom& room : kRooms)
        for (const bool clockwise : {true, false})
            for (const Placement& at : kPlacements)
                for (const char* range : kRanges) {
                    SCOPED_TRACE(std::string(room.name) +
                                 (clockwise ? "" : ", walls laid the other way") + ", moved by (" +
                                 std::to_string(at.dx) + ", " + std::to_string(at.dy) +
                                 "), worktop " + range);
                    LayRoom(room, clockwise, at);
                    if (HasFatalFailure()) return;
                    std::vector<std::pair<int32_t, int32_t>> setIn;
                    std::vector<std::vector<int32_t>> runs;
                    std::vector<demotest::WallSide> faces;
                    DropRuns(room, at, &setIn, &runs, &faces);
                    if (HasFatalFailure()) return;
                    ASSERT_TRUE(LayWorktopStep(range));
                    ExpectSetIn(setIn, "dropped");

                    // The first run's hob moved onto its third unit, released 9 mm past it.
                    const int32_t hob = setIn[0].first;
                    const demotest::WallSide& face = faces[0];
                    const double by = 600 + 800 + 9;
                    ASSERT_TRUE(MoveBy(hob, int(std::lround(by * face.ux)),
                                       int(std::lround(by * face.uy))));
                    std::vector<std::pair<int32_t, int32_t>> moved = setIn;
                    moved[0].second = runs[0][2];
                    ExpectSetIn(moved, "moved onto the third unit");
                    ASSERT_EQ(SE1000(0), 1);
                    ExpectSetIn(setIn, "the move undone");
                    ASSERT_EQ(SE1000(0), 1);
                    ExpectSetIn(moved, "the move redone");
                    const std::string saved = copy_.Path("angled.scn");
                    ASSERT_EQ(SF1001(0, saved.c_str()), 1);
                    ASSERT_EQ(SF1000(0, saved.c_str()), 1);
                    ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
                    ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
                    ASSERT_EQ(SV0000(0, 0), 1);
                    ExpectSetIn(moved, "saved and opened again");
                    if (HasFailure()) return;
                }
}

// On a wall off the eighths of a turn, the hob and the sink dropped at their nearest eighth are
// turned as their units and stand inside them, about the origin and off it, the walls laid
// either way, the move of the hob onto another unit undone and redone.
TEST_F(SetInOnAngledWalls, ArticlesDroppedTurnedOffTheirUnitsAreTurnedAsThemAndStandInside) {
    for (const bool clockwise : {true, false})
        for (const Placement& at : kPlacements) {
            SCOPED_TRACE(std::string(kOffSquare.name) +
                         (clockwise ? "" : ", walls laid the other way") + ", moved by (" +
                         std::to_string(at.dx) + ", " + std::to_string(at.dy) + ")");
            LayRoom(kOffSquare, clockwise, at);
            if (HasFatalFailure()) return;
            std::vector<std::pair<int32_t, int32_t>> setIn;
            std::vector<std::vector<int32_t>> runs;
            std::vector<demotest::WallSide> faces;
            DropRuns(kOffSquare, at, &setIn, &runs, &faces);
            if (HasFatalFailure()) return;
            ExpectSetIn(setIn, "dropped", false);
            const int32_t hob = setIn[0].first;
            const double by = 600 + 800 + 9;
            ASSERT_TRUE(MoveBy(hob, int(std::lround(by * faces[0].ux)),
                               int(std::lround(by * faces[0].uy))));
            std::vector<std::pair<int32_t, int32_t>> moved = setIn;
            moved[0].second = runs[0][2];
            ExpectSetIn(moved, "moved onto the third unit", false);
            ASSERT_EQ(SE1000(0), 1);
            ExpectSetIn(setIn, "the move undone", false);
            ASSERT_EQ(SE1000(0), 1);
            ExpectSetIn(moved, "the move redone", false);
        }
}

} // namespace
