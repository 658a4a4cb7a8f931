// Appliances dropped on the unit made to house them or to hang under, as the desktop drops them
// (by pixel, with the collision push): DEMO's and DEMO2's ovens on DEMO's oven column standing in
// a run, dropped over the column's middle and off it, turned as the run and across it. Each goes
// into the column's opening at its own altitude, turned as the column, its front on the column's
// front where it is seen, and the estimate lists both; a second one finds the opening taken and
// is put where it is seen; DEMO2's hood dropped at the wall unit over the hob hangs under it. A
// drop the engine had to move is told. Rooms at the plan's origin and off it, their walls as
// stored and laid the other way.
#include "tests/demo/kitchen_runs.h"

#include "tests/support/section_pixels.h"

#include "engine/api/exports/scene_headings.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class HousedAppliances : public demotest::KitchenRunsSession {
  protected:
    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        int side; // the wall the run stands along (0 top, 1 right, 2 bottom, 3 left)
    };
    static std::string Name(const RoomCase& c) {
        return std::string(c.room) + (c.counterClockwise ? " laid counter-clockwise" : "") +
               " moved by (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + "), side " +
               std::to_string(c.side);
    }

    // Drops an article with its put position at `along` on the run and `off` from the wall's
    // face into the room, turned by `angle` degrees.
    int32_t DropOnRun(const demotest::RunUnit& u, const demotest::WallSide& at, double along,
                      double off, double angle) {
        return DropArticle(u, at.x + along * at.ux - off * at.uy,
                           at.y + along * at.uy + off * at.ux, angle);
    }

    // Drops an article turned by `angle` degrees so that the middle of its outline falls on the
    // scene point (cx, cy).
    int32_t DropCentredOn(const demotest::RunUnit& u, double cx, double cy, double angle) {
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        if (!probe.InitFromReference(u.catalog, u.reference, 0, 0)) return -1;
        const double w = probe.ObjectToSceneUnit(probe.size.x) / 2.0;
        const double d = probe.ObjectToSceneUnit(probe.size.y) / 2.0;
        const double a = angle * M_PI / 180;
        return DropArticle(u, cx - (w * std::cos(a) - d * std::sin(a)),
                           cy - (w * std::sin(a) + d * std::cos(a)), angle);
    }

    // The bottom of DEMO's oven column's opening: 700 mm up its carcass, on its 100 mm plinth.
    static constexpr int32_t kOpeningBottom = 100 + 700;

    // The oven stands in its column's opening: turned as the column, within its width, its front
    // on the column's front, at the opening's height whatever altitude its catalogue gives it,
    // between the column's bottom and top.
    void ExpectInItsColumn(int32_t id, int32_t col, const demotest::WallSide& at,
                           const demotest::RunUnit& oven) {
        OBJECT* o = Object(id);
        OBJECT* h = Object(col);
        ASSERT_TRUE(o && h);
        const Span c = SpanOf(col, at), s = SpanOf(id, at);
        EXPECT_NEAR(std::remainder(o->angle - h->angle, 2 * M_PI), 0, 1e-6) << "turned as its column";
        EXPECT_GE(s.lo, c.lo - 1.5) << "within the column's width";
        EXPECT_LE(s.hi, c.hi + 1.5) << "within the column's width";
        EXPECT_NEAR(s.front, c.front, 1.5) << "its front on the column's front";
        EXPECT_GE(s.back, c.back - 1.5);
        OBJECT fresh;
        std::memset(&fresh, 0, sizeof fresh);
        ASSERT_TRUE(fresh.InitFromReference(oven.catalog, oven.reference, 0, 0));
        int32_t top = 0, bottom = 0, hTop = 0, hBottom = 0;
        o->GetTopBottom(&top, &bottom);
        h->GetTopBottom(&hTop, &hBottom);
        EXPECT_EQ(bottom, kOpeningBottom) << "at the opening's height";
        EXPECT_EQ(top - bottom, fresh.ObjectToSceneUnit(fresh.size.z)) << "its own height";
        EXPECT_GT(bottom, hBottom);
        EXPECT_LT(top, hTop);
    }

    // The colour (0xRRGGBB) the elevation of the wall at rank `wall`, framed on all it shows,
    // draws at the middle of the width of the object with id `id` and `z` up from the floor;
    // 0xFFFFFFFF when it cannot be read. The scene goes back to its view mode.
    uint32_t ElevationColourAt(int wall, int32_t id, int32_t z) {
        SCENE* s = Scene();
        const int viewMode = s->viewMode;
        constexpr int kWidth = 480, kHeight = 360;
        uint32_t colour = 0xFFFFFFFF;
        if (kitchencheck::FrameElevation(Scene(), wall, 1000)) {
            const HBITMAP image = orvex::CreateViewDibSection(s, 2, kWidth, kHeight, 0xFFFFFF, 0, 0,
                                                              0, 0, 0.0, nullptr);
            const std::vector<uint32_t> rgb = drawtest::OfSection(image).rgb;
            if (image) DIBSECTION_Destroy(image);
            RECT2D r{};
            const int rank = s->GetObjectRankFromId(id);
            if (!rgb.empty() && s->store3D.GetEntries3DRect2D(rank, 1, &r, 0, 1) == 1 &&
                r.ymax > r.ymin) {
                // The heights the entry's bottom and top stand at, to find z between them.
                const POINT2D corners[2] = {{r.xmin, r.ymin}, {r.xmax, r.ymax}};
                POINT3D seen[2]{};
                s->store3D.elevation.ElevationPoint2DToPoint3D(2, corners, seen);
                const double z0 = seen[0].z, z1 = seen[1].z;
                if (z1 != z0) {
                    const POINT2D at{(r.xmin + r.xmax) / 2,
                                     int32_t(std::lround(r.ymin + (z - z0) / (z1 - z0) *
                                                                      (double(r.ymax) - r.ymin)))};
                    POINT2D px{};
                    orvex::Point2DToPixel(s, kWidth, kHeight, 0, 0, &at, &px);
                    if (px.x >= 0 && px.y >= 0 && px.x < kWidth && px.y < kHeight)
                        colour = rgb[size_t(px.y) * kWidth + size_t(px.x)] & 0xFFFFFF;
                }
            }
        }
        orvex::SetViewMode(s, viewMode);
        return colour;
    }
    static bool Dark(uint32_t colour) {
        return ((colour >> 16) & 0xFF) < 0x60 && ((colour >> 8) & 0xFF) < 0x60 &&
               (colour & 0xFF) < 0x60;
    }

    // The room of `room` opened at 4000 x 3000 and a column dropped on the run along its side,
    // `columnAt` along it, a base unit beside it on either hand (only past it, at the run's
    // start). `col` is the column's id.
    void ColumnInRun(const RoomCase& room, const demotest::RunUnit& column, double columnAt,
                     demotest::WallSide* at, int32_t* col) {
        const demotest::RunUnit base{"DEMO", "MB1P060", 600};
        OpenSized(room.room, 4000, 3000, room.counterClockwise, room.dx, room.dy);
        if (HasFatalFailure()) return;
        *at = demotest::WallSideOf(room.side, x0_, y0_, x1_, y1_);
        if (columnAt >= 600) {
            ASSERT_GE(DropOnRun(base, *at, columnAt - 600, 0, at->angle), 0);
        }
        *col = DropOnRun(column, *at, columnAt, 0, at->angle);
        ASSERT_GE(*col, 0);
        ASSERT_GE(DropOnRun(base, *at, columnAt + 600, 0, at->angle), 0);
    }

    // The article with id `id` is not in the column with id `col`: its plan clear of the
    // column's, or its heights above it.
    void ExpectOutOfColumn(int32_t id, int32_t col, const demotest::WallSide& at) {
        const Span s = SpanOf(id, at), c = SpanOf(col, at);
        int32_t top = 0, bottom = 0, cTop = 0, cBottom = 0;
        Object(id)->GetTopBottom(&top, &bottom);
        Object(col)->GetTopBottom(&cTop, &cBottom);
        const bool planClear = s.lo >= c.hi - 1.5 || s.hi <= c.lo + 1.5 || s.back >= c.front - 1.5;
        EXPECT_TRUE(planClear || bottom >= cTop)
            << "it stands in the column, at " << s.lo << ".." << s.hi << " along, " << s.back
            << ".." << s.front << " across, " << bottom << ".." << top << " up; the column "
            << c.lo << ".." << c.hi << ", " << c.back << ".." << c.front;
    }

    // The ids the estimate lists, one per line.
    static std::vector<int32_t> EstimateIds() {
        std::vector<int32_t> ids;
        const int entries = SH1000(0, -1, 1);
        for (int u = 0; u < entries; ++u)
            ids.push_back(SH1001(0, -1, 1, u));
        return ids;
    }
};

// The ovens of both catalogues dropped on DEMO's oven column in a run of base and wall units:
// over the column's middle or 200 mm along the run off it, turned as the run or a quarter turn
// across it. Whatever the drop, the oven ends in the column: turned as it, within its width,
// its front on the column's front (seen through the opening, not hidden behind the door), at
// its own altitude; the kitchen checker finds nothing and the estimate prices both. A drop that
// had to be turned or moved along the run is told.
TEST_F(HousedAppliances, AnOvenDroppedOnItsColumnGoesIntoTheOpeningAndShows) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0, 2},
                              {"1111.SCN", true, 20000, 15000, 2},
                              {"1111.SCN", false, -30000, 2000, 1}};
    const demotest::RunUnit ovens[] = {{"DEMO", "FOUR", 600}, {"DEMO2", "NFOUR60", 600}};
    const demotest::RunUnit base{"DEMO", "MB1P060", 600}, wallUnit{"DEMO", "MH1P060", 600},
        column{"DEMO", "COF060", 600};
    for (const RoomCase& room : rooms)
        for (const demotest::RunUnit& oven : ovens)
            for (const double offMiddle : {0.0, 200.0})
                for (const double turn : {0.0, 90.0}) {
                    SCOPED_TRACE(Name(room) + ": " + oven.reference + " dropped " +
                                 std::to_string(int(offMiddle)) + " mm off the middle, turned " +
                                 std::to_string(int(turn)));
                    OpenSized(room.room, 4000, 3000, room.counterClockwise, room.dx, room.dy);
                    if (HasFatalFailure()) return;
                    const demotest::WallSide at =
                        demotest::WallSideOf(room.side, x0_, y0_, x1_, y1_);
                    const double a = 1200;
                    ASSERT_GE(DropOnRun(base, at, a - 600, 0, at.angle), 0);
                    ASSERT_GE(DropOnRun(wallUnit, at, a - 600, 0, at.angle), 0);
                    const int32_t col = DropOnRun(column, at, a, 0, at.angle);
                    ASSERT_GE(col, 0);
                    ASSERT_GE(DropOnRun(base, at, a + 600, 0, at.angle), 0);
                    ASSERT_GE(DropOnRun(wallUnit, at, a + 600, 0, at.angle), 0);
                    const Span c = SpanOf(col, at);
                    // Dropped on a pixel of the plan: where it was dropped within one.
                    ASSERT_NEAR(c.lo, a, 6) << "the column stands where it was dropped";
                    platform::ui::ClearEvents();

                    // Over the column's middle, or along the run off it.
                    const double along = (c.lo + c.hi) / 2 + offMiddle;
                    const double across = (c.back + c.front) / 2;
                    const int32_t id =
                        DropCentredOn(oven, at.x + along * at.ux - across * at.uy,
                                      at.y + along * at.uy + across * at.ux, at.angle + turn);
                    ASSERT_GE(id, 0);
                    ExpectInItsColumn(id, col, at, oven);
                    if (offMiddle != 0 || turn != 0) {
                        EXPECT_TRUE(Told(oven.reference)) << "moved into its column: told";
                    } else {
                        EXPECT_FALSE(Told()) << "dropped in its place: nothing to tell";
                    }
                    const std::vector<int32_t> ids = EstimateIds();
                    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end())
                        << "the oven is on the estimate";
                    EXPECT_NE(std::find(ids.begin(), ids.end(), col), ids.end())
                        << "the column is on the estimate";
                    for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
                        ADD_FAILURE() << f;
                    const std::string faults = Faults();
                    EXPECT_TRUE(faults.empty()) << faults;
                }
}

// Appliances of both makers dropped on DEMO's oven column, each at the altitude its own
// catalogue gives it: DEMO2's ovens at 900 mm (595 and 600 wide), DEMO2's microwave at 1,500 and
// DEMO's oven at the opening's own 800. Shut by the column's upper door at their own heights,
// DEMO2's go into the opening its front leaves between its doors, at the opening's height, their
// front on the column's front where they are seen; the estimate prices each as its catalogue
// does. Rooms at the plan's origin and off it, their walls as stored and laid the other way.
TEST_F(HousedAppliances, AnApplianceGoesIntoTheOpeningItFitsWhateverItsAltitude) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0, 2},
                              {"0010.SCN", true, 0, 0, 2},
                              {"1111.SCN", true, 20000, 15000, 2},
                              {"1111.SCN", false, -30000, 2000, 1}};
    struct Appliance {
        demotest::RunUnit unit;
        int32_t catalogued; // the altitude its catalogue gives it
    };
    const Appliance appliances[] = {{{"DEMO2", "NFOUR", 595}, 900},
                                    {{"DEMO2", "NFOUR60", 600}, 900},
                                    {{"DEMO2", "NMICRO", 595}, 1500},
                                    {{"DEMO", "FOUR", 600}, 800}};
    const demotest::RunUnit column{"DEMO", "COF060", 600};
    for (const RoomCase& room : rooms)
        for (const Appliance& appliance : appliances)
            for (const double columnAt : {1200.0, 0.0}) {
                SCOPED_TRACE(Name(room) + ": " + appliance.unit.reference + " on the column at " +
                             std::to_string(int(columnAt)));
                OBJECT fresh;
                std::memset(&fresh, 0, sizeof fresh);
                ASSERT_TRUE(fresh.InitFromReference(appliance.unit.catalog,
                                                    appliance.unit.reference, 0, 0));
                const int32_t catalogued = fresh.pos.z;
                ASSERT_EQ(catalogued, appliance.catalogued) << "its maker's altitude";
                demotest::WallSide at{};
                int32_t col = -1;
                ColumnInRun(room, column, columnAt, &at, &col);
                if (HasFatalFailure()) return;
                const Span c = SpanOf(col, at);
                platform::ui::ClearEvents();
                const double along = (c.lo + c.hi) / 2, across = (c.back + c.front) / 2;
                const int32_t id =
                    DropCentredOn(appliance.unit, at.x + along * at.ux - across * at.uy,
                                  at.y + along * at.uy + across * at.ux, at.angle);
                ASSERT_GE(id, 0);
                ExpectInItsColumn(id, col, at, appliance.unit);
                EXPECT_FALSE(Told()) << "dropped in its place: nothing to tell";
                const std::vector<int32_t> ids = EstimateIds();
                EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end())
                    << "the appliance is on the estimate";
                for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
                    ADD_FAILURE() << f;
                const std::string faults = Faults();
                EXPECT_TRUE(faults.empty()) << faults;
            }
}

// A second appliance dropped over an oven column whose opening already holds an oven: the
// column has no other opening at the second one's altitude, so it is not put into it, over the
// first; it ends where it is seen, clear of both, the first oven left in the opening, and the
// designer is told what became of it and why. Both catalogues' ovens either way round, over the
// column's middle and off it, rooms at the plan's origin and off it, walls as stored and laid
// the other way.
TEST_F(HousedAppliances, ASecondApplianceOnAFullColumnStaysOutOfItsOpeningAndIsTold) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0, 2},
                              {"1111.SCN", true, 20000, 15000, 2},
                              {"1111.SCN", false, -30000, 2000, 1}};
    struct Pair {
        demotest::RunUnit first, second;
    };
    const Pair pairs[] = {{{"DEMO", "FOUR", 600}, {"DEMO2", "NFOUR60", 600}},
                          {{"DEMO2", "NFOUR60", 600}, {"DEMO", "FOUR", 600}},
                          {{"DEMO2", "NFOUR60", 600}, {"DEMO2", "NFOUR60", 600}}};
    const demotest::RunUnit column{"DEMO", "COF060", 600};
    // The column in the middle of a run, or at its start in the room's corner (past which, along
    // a lone wall, the room ends).
    for (const RoomCase& room : rooms)
        for (const Pair& pair : pairs)
            for (const double columnAt : {1200.0, 0.0})
                for (const double offMiddle : {0.0, 150.0}) {
                    SCOPED_TRACE(Name(room) + ": " + pair.second.reference + " dropped " +
                                 std::to_string(int(offMiddle)) +
                                 " mm off the middle of the column " + "holding " +
                                 pair.first.reference + " at " + std::to_string(int(columnAt)));
                    demotest::WallSide at{};
                    int32_t col = -1;
                    ColumnInRun(room, column, columnAt, &at, &col);
                    if (HasFatalFailure()) return;
                    const Span c = SpanOf(col, at);
                    const double along = (c.lo + c.hi) / 2, across = (c.back + c.front) / 2;
                    const int32_t first =
                        DropCentredOn(pair.first, at.x + along * at.ux - across * at.uy,
                                      at.y + along * at.uy + across * at.ux, at.angle);
                    ASSERT_GE(first, 0);
                    ExpectInItsColumn(first, col, at, pair.first);
                    const Span housed = SpanOf(first, at);
                    platform::ui::ClearEvents();

                    const double a2 = along + offMiddle;
                    const int32_t second =
                        DropCentredOn(pair.second, at.x + a2 * at.ux - across * at.uy,
                                      at.y + a2 * at.uy + across * at.ux, at.angle);
                    ASSERT_GE(second, 0);
                    const Span still = SpanOf(first, at);
                    EXPECT_NEAR(still.lo, housed.lo, 0.5) << "the first oven stays in the opening";
                    EXPECT_NEAR(still.front, housed.front, 0.5);
                    ExpectOutOfColumn(second, col, at);
                    EXPECT_TRUE(Told(pair.second.reference)) << "where it went is told";
                    EXPECT_TRUE(Told(pair.first.reference))
                        << "why (what the opening holds) is told";
                    // Two of one article make one line of the estimate, under the first's id.
                    const std::vector<int32_t> ids = EstimateIds();
                    const bool same = std::string(pair.first.reference) == pair.second.reference;
                    EXPECT_NE(std::find(ids.begin(), ids.end(), same ? first : second), ids.end())
                        << "the second appliance is on the estimate";
                    for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
                        ADD_FAILURE() << f;
                    const std::string faults = Faults();
                    EXPECT_TRUE(faults.empty()) << faults;
                }
}

// An appliance dropped on a tall unit whose front is shut at the appliance's heights and that has
// no opening it fits: DEMO's oven or DEMO2's microwave on the fridge column (doors all its
// height). It fits the column's width and depth, but put into it, it would stand behind a door,
// priced and never seen: it ends where it is seen, clear of the column, and the designer is told
// what became of it. The column in the
// middle of a run and in the room's corner, rooms at the plan's origin and off it, their walls as
// stored and laid the other way.
TEST_F(HousedAppliances, AnApplianceOnAColumnShutAtItsHeightsIsPutWhereItIsSeenAndTold) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0, 2},
                              {"0010.SCN", true, 0, 0, 2},
                              {"1111.SCN", true, 20000, 15000, 2},
                              {"1111.SCN", false, -30000, 2000, 1}};
    struct Drop {
        demotest::RunUnit appliance, column;
    };
    const Drop drops[] = {{{"DEMO", "FOUR", 600}, {"DEMO", "COR060", 600}},
                          {{"DEMO2", "NMICRO", 600}, {"DEMO", "COR060", 600}}};
    for (const RoomCase& room : rooms)
        for (const Drop& drop : drops)
            for (const double columnAt : {1200.0, 0.0}) {
                SCOPED_TRACE(Name(room) + ": " + drop.appliance.reference + " dropped on " +
                             drop.column.reference + " at " + std::to_string(int(columnAt)));
                demotest::WallSide at{};
                int32_t col = -1;
                ColumnInRun(room, drop.column, columnAt, &at, &col);
                if (HasFatalFailure()) return;
                const Span c = SpanOf(col, at);
                platform::ui::ClearEvents();

                const double along = (c.lo + c.hi) / 2, across = (c.back + c.front) / 2;
                const int32_t id =
                    DropCentredOn(drop.appliance, at.x + along * at.ux - across * at.uy,
                                  at.y + along * at.uy + across * at.ux, at.angle);
                ASSERT_GE(id, 0);
                ExpectOutOfColumn(id, col, at);
                EXPECT_TRUE(Told(drop.appliance.reference)) << "where it went is told";
                EXPECT_TRUE(Told("porte")) << "why (the column's door) is told";
                const std::vector<int32_t> ids = EstimateIds();
                EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end())
                    << "the appliance is on the estimate";
                const std::string faults = Faults();
                EXPECT_TRUE(faults.empty()) << faults;
            }
}

// DEMO2's hood dropped as the desktop drops it under the wall unit over the hob, in a run of
// three base units and three wall units: the outline held turned as the desktop gives it (half
// round) or as the run, aimed at the wall unit's width against the wall. It hangs under that
// wall unit, over the hob, its back on the wall and its top at the unit's bottom, turned as the
// run: not beside it over the next unit. A drop the engine had to move along the run is told.
TEST_F(HousedAppliances, TheHoodDroppedUnderTheWallUnitOverTheHobHangsThere) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0, 2},
                              {"0010.SCN", true, 0, 0, 2},
                              {"1111.SCN", true, 20000, 15000, 0},
                              {"1111.SCN", false, -30000, 2000, 1}};
    const demotest::RunUnit base{"DEMO", "MB1P060", 600}, wallUnit{"DEMO", "MH1P060", 600},
        hob{"DEMO", "PLAQUE", 600}, hood{"DEMO2", "NHOTTE", 600};
    for (const RoomCase& room : rooms)
        for (const bool desktopTurn : {true, false}) {
            SCOPED_TRACE(Name(room) + (desktopTurn ? ", outline turned half round"
                                                   : ", outline turned as the run"));
            OpenSized(room.room, 4000, 3000, room.counterClockwise, room.dx, room.dy);
            if (HasFatalFailure()) return;
            const demotest::WallSide at = demotest::WallSideOf(room.side, x0_, y0_, x1_, y1_);
            int32_t over = -1, under = -1;
            for (const double along : {600.0, 1200.0, 1800.0}) {
                const int32_t b = DropOnRun(base, at, along, 0, at.angle);
                ASSERT_GE(b, 0);
                const int32_t w = DropOnRun(wallUnit, at, along, 0, at.angle);
                ASSERT_GE(w, 0);
                if (along == 1200.0) under = b, over = w;
            }
            ASSERT_GE(DropOver(under, hob, 0), 0);
            const Span w = SpanOf(over, at);
            ASSERT_NEAR(w.lo, 1200, 6) << "the wall unit stands where it was dropped";
            platform::ui::ClearEvents();

            OBJECT probe;
            std::memset(&probe, 0, sizeof probe);
            ASSERT_TRUE(probe.InitFromReference(hood.catalog, hood.reference, 0, 0));
            const double halfDepth = probe.ObjectToSceneUnit(probe.size.y) / 2.0;
            const double along = (w.lo + w.hi) / 2, across = w.back + halfDepth;
            const int32_t id =
                DropCentredOn(hood, at.x + along * at.ux - across * at.uy,
                              at.y + along * at.uy + across * at.ux, desktopTurn ? 180 : at.angle);
            ASSERT_GE(id, 0);
            const Span h = SpanOf(id, at);
            EXPECT_NEAR(std::remainder(Object(id)->angle - Object(over)->angle, 2 * M_PI), 0, 1e-6)
                << "turned as the run";
            EXPECT_GE(h.lo, w.lo - 1.5) << "under the wall unit, not beside it";
            EXPECT_LE(h.hi, w.hi + 1.5) << "under the wall unit, not beside it";
            EXPECT_NEAR(h.back, w.back, 1.5) << "its back on the wall";
            int32_t top = 0, bottom = 0, wTop = 0, wBottom = 0;
            Object(id)->GetTopBottom(&top, &bottom);
            Object(over)->GetTopBottom(&wTop, &wBottom);
            EXPECT_EQ(top, wBottom) << "its top at the wall unit's bottom";
            if (std::fabs((h.lo + h.hi) / 2 - along) > 6) {
                EXPECT_TRUE(Told(hood.reference)) << "moved along the run: told";
            }
            const std::string faults = Faults();
            EXPECT_TRUE(faults.empty()) << faults;
        }
}

// The oven put into its column by a drop across it, then the drop undone, redone, and the kitchen
// saved and opened again: undone, the oven is gone and the column stands as it stood; redone and
// reopened, the oven is back in the column's opening, where the kitchen checker finds nothing,
// in plan or in the wall's elevation.
TEST_F(HousedAppliances, TheOvenInItsColumnGoesAndComesBackWithUndoRedoAndReload) {
    const demotest::RunUnit oven{"DEMO2", "NFOUR60", 600}, column{"DEMO", "COF060", 600},
        base{"DEMO", "MB1P060", 600};
    OpenSized("1111.SCN", 4000, 3000, true, 20000, 15000);
    if (HasFatalFailure()) return;
    const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
    ASSERT_GE(DropOnRun(base, at, 600, 0, at.angle), 0);
    const int32_t col = DropOnRun(column, at, 1200, 0, at.angle);
    ASSERT_GE(col, 0);
    const Span c = SpanOf(col, at);
    const double along = (c.lo + c.hi) / 2 - 150, across = (c.back + c.front) / 2;
    const int32_t id = DropCentredOn(oven, at.x + along * at.ux - across * at.uy,
                                     at.y + along * at.uy + across * at.ux, at.angle + 90);
    ASSERT_GE(id, 0);
    ExpectInItsColumn(id, col, at, oven);
    EXPECT_EQ(Faults(), "") << "as dropped";
    const Span placed = SpanOf(id, at);
    ASSERT_EQ(SE1000(0), 1);
    const OBJECT* undone = Object(id);
    EXPECT_TRUE(!undone || (undone->state & kObjDeleted)) << "the drop undone, the oven is gone";
    const Span still = SpanOf(col, at);
    EXPECT_NEAR(still.lo, c.lo, 0.5) << "the column stands as it stood";
    EXPECT_NEAR(still.front, c.front, 0.5);
    ASSERT_EQ(SE1000(0), 1);
    ExpectInItsColumn(id, col, at, oven);
    const std::string saved = copy_.Path("housed.scn");
    ASSERT_EQ(SF1001(0, saved.c_str()), 1);
    ASSERT_EQ(SF1000(0, saved.c_str()), 1);
    ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
    ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
    ASSERT_EQ(SV0000(0, 0), 1);
    ExpectInItsColumn(id, col, at, oven);
    const Span reopened = SpanOf(id, at);
    EXPECT_NEAR(reopened.lo, placed.lo, 0.5) << "reopened where it was saved";
    EXPECT_NEAR(reopened.front, placed.front, 0.5);
    EXPECT_EQ(Faults(), "") << "reopened, its elevations included";
}

// DEMO's oven column in a run, in its wall's elevation: it shows the opening a maker's housing
// has between its doors, not an oven of its own drawn on its front; with DEMO's or DEMO2's oven
// dropped on it, the opening shows the oven housed. Rooms at the plan's origin and off it, their
// walls as stored and laid the other way.
TEST_F(HousedAppliances, TheOvenColumnIsOpenWhereItsOvenGoes) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0, 2},
                              {"1111.SCN", true, 20000, 15000, 2},
                              {"1111.SCN", false, -30000, 2000, 1}};
    const demotest::RunUnit ovens[] = {{"DEMO", "FOUR", 600}, {"DEMO2", "NFOUR60", 600}};
    const demotest::RunUnit base{"DEMO", "MB1P060", 600}, column{"DEMO", "COF060", 600};
    // The middle of the opening, on the column's 100 mm plinth: 700 to 1,300 mm up its carcass.
    constexpr int32_t kOpeningMiddle = 100 + 1000;
    for (const RoomCase& room : rooms)
        for (const demotest::RunUnit& oven : ovens) {
            SCOPED_TRACE(Name(room) + ": " + oven.reference);
            OpenSized(room.room, 4000, 3000, room.counterClockwise, room.dx, room.dy);
            if (HasFatalFailure()) return;
            const demotest::WallSide at = demotest::WallSideOf(room.side, x0_, y0_, x1_, y1_);
            ASSERT_GE(DropOnRun(base, at, 600, 0, at.angle), 0);
            const int32_t col = DropOnRun(column, at, 1200, 0, at.angle);
            ASSERT_GE(col, 0);
            ASSERT_GE(DropOnRun(base, at, 1800, 0, at.angle), 0);
            const int wall = WallOfSide(room.side);
            ASSERT_GE(wall, 0);
            const uint32_t empty = ElevationColourAt(wall, col, kOpeningMiddle);
            ASSERT_NE(empty, 0xFFFFFFFFu) << "the column is in its wall's elevation";
            EXPECT_FALSE(Dark(empty)) << std::hex << empty
                                      << ": the empty opening shows an oven's dark glass door";
            const Span c = SpanOf(col, at);
            const double along = (c.lo + c.hi) / 2, across = (c.back + c.front) / 2;
            const int32_t id = DropCentredOn(oven, at.x + along * at.ux - across * at.uy,
                                             at.y + along * at.uy + across * at.ux, at.angle);
            ASSERT_GE(id, 0);
            ExpectInItsColumn(id, col, at, oven);
            const uint32_t housed = ElevationColourAt(wall, col, kOpeningMiddle);
            EXPECT_NE(housed, empty) << std::hex << housed
                                     << ": the oven housed does not show in the opening";
            EXPECT_EQ(Faults(), "");
        }
}

} // namespace
