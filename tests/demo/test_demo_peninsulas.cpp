// Peninsulas laid as a designer lays them: a run along a wall, then units dropped square to it at
// one of its ends, one after another into the room, their backs in line with the run's end and
// their fronts toward its middle. Straight runs from either corner and Ls, rooms at the plan's
// origin and off it, their walls as stored and laid the other way, on either worktop range.
#include "tests/demo/kitchen_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class Peninsulas : public demotest::KitchenRunsSession {
  protected:
    static double Turn(double radians, double degrees) {
        return std::fabs(std::remainder(radians - degrees * M_PI / 180, 2 * M_PI));
    }
};

// A run along the bottom wall (and, for an L, one up the side wall from its front) with a
// peninsula of one to three units at its free end: each unit released a little short of the one
// before it, flush with it or a few centimetres into it, or the peninsula laid from its free end
// back toward the run. Each unit stays turned as it was dropped, along the run where it was
// released, against the one before it when released into it, never in another unit; nothing is
// told, there being nothing to tell. The worktop then covers every unit once and no piece runs
// past the units it covers, each line of the estimate priced as laid.
TEST_F(Peninsulas, UnitsLandWhereDroppedAndTheWorktopEndsAtThem) {
    struct Case {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        bool fromRight; // the run starts in the bottom wall's right corner, the peninsula at its left end
        int leg;        // the side of the L's other leg, -1 none
    };
    const Case cases[] = {{"1111.SCN", false, 0, 0, false, -1},
                          {"1111.SCN", true, 20000, 15000, true, -1},
                          {"0011.SCN", false, -3000, 0, false, 3},
                          {"0110.SCN", true, 0, -30000, true, 1},
                          {"0010.SCN", true, 20000, 15000, false, -1}};
    struct Release {
        int count;
        double into;
        bool fromFreeEnd;
    };
    const Release releases[] = {{1, -20, false}, {1, 0, false}, {1, 15, false}, {1, 60, false},
                                {2, 30, false},  {2, -10, true},  {3, 0, false},  {3, 100, false},
                                {3, -10, true}};
    int n = 0;
    for (const Case& c : cases)
        for (const Release& r : releases) {
            const char* range = n++ % 2 ? "PE120" : "PT120";
            const std::string name =
                std::string(c.room) + (c.counterClockwise ? " laid the other way" : "") +
                " moved by (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + "), " +
                std::to_string(r.count) + " units" +
                (r.fromFreeEnd ? " from the free end" : "") + " released " +
                std::to_string(int(r.into)) + " mm toward the run from their place, " + range;
            SCOPED_TRACE(name);
            OpenSized(c.room, 4400, 3600, c.counterClockwise, c.dx, c.dy);
            if (HasFatalFailure()) return;
            const double length = 2400;
            const double start = c.fromRight ? SideLength(2) - length : 0;
            DropRun(2, start, demotest::BaseUnitsOf(int(length)), c.fromRight, range);
            if (c.leg >= 0) {
                // Up the side wall from the bottom run's front.
                const double leg = 1200;
                const double legStart = c.leg == 3 ? SideLength(3) - 580 - leg : 580;
                DropRun(c.leg, legStart, demotest::BaseUnitsOf(int(leg)), c.leg == 3, range);
            }
            const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
            const double end = c.fromRight ? start : start + length;
            platform::ui::ClearEvents();
            const std::vector<PeninsulaUnit> units =
                DropPeninsula(2, end, c.fromRight, r.count, "MB1P060", r.into, r.fromFreeEnd, range);
            for (const PeninsulaUnit& u : units)
                ASSERT_GE(u.id, 0);
            const double lo = c.fromRight ? end : end - 580, hi = lo + 580;
            double before = 580; // the far edge of what the unit was released against
            for (size_t k = 0; k < units.size(); ++k) {
                const PeninsulaUnit& u = units[k];
                SCOPED_TRACE("unit " + std::to_string(k + 1) + " from the run");
                const Span s = SpanOf(u.id, at);
                EXPECT_LT(Turn(Object(u.id)->angle, at.angle + (c.fromRight ? 270 : 90)), 1e-6)
                    << "turned by " << Object(u.id)->angle * 180 / M_PI;
                EXPECT_NEAR(s.lo, lo, 3) << "moved along the run";
                EXPECT_NEAR(s.hi, hi, 3) << "moved along the run";
                if (r.fromFreeEnd || r.into <= 0) {
                    // Laid from the free end, each is put against the one dropped before it,
                    // which landed on a pixel.
                    EXPECT_GE(s.back, before - 1.01) << "in the one before it";
                    EXPECT_LE(s.back, u.released + (r.fromFreeEnd ? 6 : 3))
                        << "pushed off where it was released";
                } else {
                    EXPECT_NEAR(s.back, before, 1.01) << "not against the one before it";
                }
                before = s.front;
            }
            EXPECT_FALSE(Told("MB1P060")) << "told of a move where none was needed";
            {
                kitchencheck::Options options;
                options.worktopsLaid = false;
                EXPECT_EQ(kitchencheck::Report(Scene(), options), "") << "as dropped";
            }
            SE1013(0, "DEMO", range, "0", 1);
            std::string faults;
            for (const std::string& f : kitchencheck::Check(Scene()))
                faults += "  " + f + "\n";
            for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
                faults += "  " + f + "\n";
            EXPECT_EQ(faults, "") << kitchencheck::Describe(Scene());
        }
}

} // namespace

namespace {

class PeninsulaSlabs : public demotest::KitchenRunsSession {
  protected:
    // The worktop's faults: the checker's, the pieces sharing any of the plan, and the
    // estimate's lines as the desktop prints them; a line each.
    std::string WorktopFaults() {
        std::string faults;
        for (const std::string& f : kitchencheck::Check(Scene()))
            faults += "    " + f + "\n";
        for (const std::string& f : kitchencheck::CheckWorktopsApart(Scene()))
            faults += "    " + f + "\n";
        for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
            faults += "    " + f + "\n";
        return faults;
    }
};

// A peninsula of one to three units dropped against the end unit of a run, the worktop laid
// after each drop as the desktop lays it: the run ending in a narrow unit (350 or 450 mm, wholly
// behind the peninsula's side, the run's front going on beside it to the peninsula), in a 600 or
// a 1200 mm unit, or a run of one 600 mm unit in the room's corner. The peninsula's piece covers
// the corner and the run's end unit, the run's piece stops against it, and no piece lies under
// another nor reaches through the wall behind the run: every unit covered once, every piece over
// units, each estimate line priced as laid. The same once the peninsula's free end unit is
// deleted as the desktop deletes it, and once that is undone. Runs from either corner, rooms at
// the origin and off it, walls as stored and laid the other way, both ranges.
TEST_F(PeninsulaSlabs, ThePeninsulasPieceCoversTheRunsEndUnitAloneAndStopsAtTheWall) {
    struct Room {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        bool fromRight; // the run starts in the bottom wall's right corner
    };
    const Room rooms[] = {{"1111.SCN", false, 0, 0, false},
                          {"1111.SCN", true, 20000, 15000, true},
                          {"0011.SCN", false, -3000, 0, false},
                          {"0110.SCN", true, 0, -30000, true}};
    using demotest::RunUnit;
    const std::vector<std::vector<RunUnit>> runs = {
        {{"DEMO", "MB1P060", 600}},
        {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P035", 350}},
        {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P045", 450}},
        {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P060", 600}},
        {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB2P120", 1200}}};
    int n = 0;
    for (const Room& room : rooms)
        for (const std::vector<RunUnit>& run : runs)
            for (int count = 1; count <= 3; ++count) {
                const char* range = n++ % 2 ? "PE120" : "PT120";
                SCOPED_TRACE(std::string(room.room) +
                             (room.counterClockwise ? " laid the other way" : "") + " moved by (" +
                             std::to_string(room.dx) + ", " + std::to_string(room.dy) +
                             "), run of " + std::to_string(run.size()) + " ending in " +
                             run.back().reference +
                             (room.fromRight ? " from the right corner" : " from the left corner") +
                             ", " + std::to_string(count) + " units out, " + range);
                OpenSized(room.room, 4400, 3600, room.counterClockwise, room.dx, room.dy);
                if (HasFatalFailure()) return;
                const double length = demotest::RunLength(run);
                const double start = room.fromRight ? SideLength(2) - length : 0;
                DropRun(2, start, run, room.fromRight, range);
                const double end = room.fromRight ? start : start + length;
                const std::vector<PeninsulaUnit> units =
                    DropPeninsula(2, end, room.fromRight, count, "MB1P060", 0, false, range);
                ASSERT_GE(units.back().id, 0);
                const std::string laid = WorktopFaults();
                EXPECT_EQ(laid, "") << "as laid\n" << kitchencheck::Describe(Scene());
                ASSERT_EQ(SSL003(0, std::to_string(units.back().id).c_str()), 1);
                ASSERT_EQ(SE1010(0), 1);
                ASSERT_EQ(SSL003(0, ""), 1);
                const std::string deleted = WorktopFaults();
                EXPECT_EQ(deleted, "") << "the free end unit deleted\n"
                                       << kitchencheck::Describe(Scene());
                ASSERT_EQ(SE1000(0), 1);
                const std::string undone = WorktopFaults();
                EXPECT_EQ(undone, "") << "the deletion undone\n" << kitchencheck::Describe(Scene());
            }
}

// A sink dropped on the run's end unit where the peninsula stands in front of it, across the
// line where the peninsula's piece covering the corner would meet the run's: the run's piece
// covers the corner instead, ending at the peninsula's back, and the peninsula's stops against
// it, so that no joint cuts through the sink's cut-out. The sink inside one piece, every unit
// covered once, each estimate line priced as laid. Runs from either corner, rooms at the origin
// and off it, walls as stored and laid the other way, both ranges.
TEST_F(PeninsulaSlabs, ASinkOnTheRunsEndUnitBesideThePeninsulaLiesInOnePiece) {
    struct Room {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        bool fromRight;
    };
    const Room rooms[] = {{"1111.SCN", false, 0, 0, false},
                          {"1111.SCN", true, 20000, 15000, true},
                          {"0011.SCN", false, -3000, 0, false},
                          {"0110.SCN", true, 0, -30000, true}};
    const std::vector<demotest::RunUnit> run = {{"DEMO", "MB2P120", 1200},
                                                {"DEMO", "MB2P120", 1200}};
    int n = 0;
    for (const Room& room : rooms)
        for (const double along : {100.0, 200.0})
            for (int count = 1; count <= 3; ++count) {
                const char* range = n++ % 2 ? "PE120" : "PT120";
                SCOPED_TRACE(std::string(room.room) +
                             (room.counterClockwise ? " laid the other way" : "") + " moved by (" +
                             std::to_string(room.dx) + ", " + std::to_string(room.dy) + "), " +
                             (room.fromRight ? "from the right corner" : "from the left corner") +
                             ", the sink " + std::to_string(int(along)) + " mm into the unit, " +
                             std::to_string(count) + " units out, " + range);
                OpenSized(room.room, 4400, 3600, room.counterClockwise, room.dx, room.dy);
                if (HasFatalFailure()) return;
                const double length = demotest::RunLength(run);
                const double start = room.fromRight ? SideLength(2) - length : 0;
                const std::vector<int32_t> ids = DropRun(2, start, run, room.fromRight, range);
                const double end = room.fromRight ? start : start + length;
                const std::vector<PeninsulaUnit> units =
                    DropPeninsula(2, end, room.fromRight, count, "MB1P060", 0, false, range);
                ASSERT_GE(units.back().id, 0);
                // The last unit dropped of the run stands at its end, the peninsula before it.
                SE1013(0, "DEMO", range, "0", 0);
                ASSERT_GE(DropOver(ids.back(), {"DEMO", "EVIER", 800}, along, 40), 0);
                SE1013(0, "DEMO", range, "0", 1);
                const std::string laid = WorktopFaults();
                EXPECT_EQ(laid, "") << kitchencheck::Describe(Scene());
            }
}

} // namespace
