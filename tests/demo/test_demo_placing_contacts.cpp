// What the collision push does to the contacts a designer makes, in rooms with their walls as
// stored and laid counter-clockwise, along each wall each way: a unit dropped flush against the
// end of a run a few millimetres short of a side wall stays against the unit it was dropped
// against (and one dropped into the corner stays in the corner); a unit moved a few centimetres
// along its wall to close a gap closes it without turning; an article dropped into a gap too
// small for it either finds room or is told about (the beep the desktop shows).
#include "tests/demo/dropping_session.h"

#include "platform/user/system.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class PlacingContacts : public demotest::DroppingSession {
  protected:
    // Drops a unit with its side at `along` on the run, a few millimetres off the wall (into it
    // when `off` is negative).
    int32_t DropAt(const char* reference, const demotest::WallSide& at, double along,
                   double off = 4) {
        return Drop(reference, at.x + along * at.ux - off * at.uy,
                    at.y + along * at.uy + off * at.ux, at.angle);
    }

    // The room of each case, and the sides whose wall carries a run into the corner of the
    // wall at its far end, clear of doors.
    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        std::vector<int> sides;
    };
    static std::vector<RoomCase> Rooms() {
        return {{"1111.SCN", false, 0, 0, {1, 2, 3}},
                {"1111.SCN", true, 0, 0, {0, 1, 2, 3}},
                {"0110.SCN", false, 20000, 15000, {2}},
                {"0011.SCN", true, -3000, 0, {3}}};
    }
    static std::string Name(const RoomCase& c, int side) {
        return std::string(c.room) + (c.counterClockwise ? " laid counter-clockwise" : "") +
               " moved by (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) +
               "), the run on side " + std::to_string(side);
    }
};

// A run toward a side wall, its last unit dropped flush against the run's end 6 to 20 mm short
// of the side wall: the unit stays against its neighbour, turned as the run, its back on the
// wall. Dropped instead flush against the side wall, it stays in the corner.
TEST_F(PlacingContacts, AUnitDroppedFlushAgainstARunsEndStaysAgainstIt) {
    for (const RoomCase& c : Rooms())
        for (int side : c.sides)
            for (int gap : {6, 12, 20})
                for (bool intoCorner : {false, true}) {
                    const std::string name = Name(c, side) + ", " + std::to_string(gap) +
                                             " mm short of the side wall" +
                                             (intoCorner ? ", dropped into the corner" : "");
                    SCOPED_TRACE(name);
                    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
                    if (HasFatalFailure()) return;
                    const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
                    const double length = side % 2 ? y1 - y0 : x1 - x0;
                    const int32_t first = DropAt("MB2P080", at, length - gap - 1400);
                    ASSERT_GE(first, 0);
                    const Span a = SpanOf(first, at);
                    const int32_t last = DropAt("MB1P060", at, intoCorner ? length - 600 : a.hi);
                    ASSERT_GE(last, 0);
                    const Span b = SpanOf(last, at);
                    EXPECT_NEAR(Object(last)->angle, Object(first)->angle, 1e-6) << "turned";
                    EXPECT_NEAR(b.back, 0, 1.01) << "off its wall";
                    if (intoCorner)
                        EXPECT_NEAR(b.hi, length, 1.01) << "out of the corner it was dropped in";
                    else
                        EXPECT_NEAR(b.lo, a.hi, 1.01)
                            << "away from the unit it was dropped against";
                    EXPECT_FALSE(Told()) << "an overlap told where there is none";
                    EXPECT_EQ(Faults(), "") << name;
                }
}

// A unit standing 28 mm short of its neighbour, or of the side wall, moved 38 or 68 mm toward
// it along its wall: it ends flush against it, neither turned nor off its wall.
TEST_F(PlacingContacts, AUnitMovedAlongItsWallClosesTheGapWithoutTurning) {
    for (const RoomCase& c : Rooms())
        for (int side : c.sides)
            for (bool toWall : {false, true})
                for (int move : {38, 68}) {
                    const std::string name = Name(c, side) + ", moved " + std::to_string(move) +
                                             " mm toward " +
                                             (toWall ? "the side wall" : "its neighbour");
                    SCOPED_TRACE(name);
                    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
                    if (HasFatalFailure()) return;
                    const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
                    const double length = side % 2 ? y1 - y0 : x1 - x0;
                    int32_t neighbour = -1;
                    double end = length; // where the gap ends: the side wall's face
                    if (!toWall) {
                        neighbour = DropAt("MB1P060", at, length - 600);
                        ASSERT_GE(neighbour, 0);
                        end = SpanOf(neighbour, at).lo;
                    }
                    const int32_t unit = DropAt("MB1P060", at, end - 28 - 600);
                    ASSERT_GE(unit, 0);
                    const double angle = Object(unit)->angle;
                    const Span before = SpanOf(unit, at);
                    ASSERT_GT(end - before.hi, 20) << "the gap closed as the unit was dropped";
                    ASSERT_TRUE(MoveBy(unit, int(std::lround(move * at.ux)),
                                       int(std::lround(move * at.uy))));
                    const Span after = SpanOf(unit, at);
                    EXPECT_NEAR(Object(unit)->angle, angle, 1e-6) << "turned";
                    EXPECT_NEAR(after.back, 0, 1.01) << "off its wall";
                    EXPECT_NEAR(after.hi, end, 1.01) << "not flush against what it was moved to";
                    EXPECT_FALSE(Told()) << "an overlap told where there is none";
                    EXPECT_EQ(Faults(), "") << name;
                }
}

// A unit dropped at the end of a run against its wall (a few millimetres off it, or into it),
// turned as the run, its side released into the side wall standing across the run there: a few
// millimetres past the side wall's face, or a third or two thirds into its thickness. It ends
// inside the room, its side flush
// against the side wall's face, its back on its own wall, not turned; at either end of each
// run that meets a side wall in Ls and Us, the walls laid either way, the room at the plan's
// origin and moved off it.
TEST_F(PlacingContacts, AUnitDroppedIntoASideWallEndsFlushAgainstItsFace) {
    const RoomCase rooms[] = {
        {"1100.SCN", false, 0, 0, {}},         {"0011.SCN", true, 20000, 15000, {}},
        {"1001.SCN", false, -3000, 0, {}},     {"1110.SCN", true, 0, 0, {}},
        {"1011.SCN", false, 20000, 15000, {}}, {"0111.SCN", true, -3000, 0, {}}};
    for (const RoomCase& c : rooms)
        for (const demotest::RunCorner& corner :
             demotest::SideWallCorners(c.room, c.counterClockwise))
            for (const char* reference : {"MB1P060", "MH2P080"})
                for (double into : {6.0, 1.0 / 3, 2.0 / 3})
                    for (double off : {4.0, -10.0}) {
                        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                        Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
                        if (HasFatalFailure()) return;
                        // A few millimetres, or a share of the side wall's thickness.
                        const double depth = into < 1 ? std::round(into * WallThickness()) : into;
                        const std::string name = Name(c, corner.side) + ", " + reference + " " +
                                                 std::to_string(int(depth)) +
                                                 " mm into the side wall at the run's " +
                                                 (corner.end ? "end" : "start") + ", " +
                                                 std::to_string(int(off)) + " mm off its own wall";
                        SCOPED_TRACE(name);
                        const demotest::WallSide at =
                            demotest::WallSideOf(corner.side, x0, y0, x1, y1);
                        const double length = corner.side % 2 ? y1 - y0 : x1 - x0;
                        OBJECT probe;
                        std::memset(&probe, 0, sizeof probe);
                        ASSERT_TRUE(probe.InitFromReference("DEMO", reference, 0, 0));
                        const double width = probe.ObjectToSceneUnit(probe.size.x);
                        const int32_t unit = DropAt(
                            reference, at, corner.end ? length - width + depth : -depth, off);
                        ASSERT_GE(unit, 0);
                        const Span s = SpanOf(unit, at);
                        EXPECT_NEAR(
                            std::remainder(Object(unit)->angle - at.angle * M_PI / 180, 2 * M_PI),
                            0, 1e-6)
                            << "turned";
                        EXPECT_NEAR(s.back, 0, 1.01) << "off its wall, or behind it";
                        if (corner.end) {
                            EXPECT_NEAR(s.hi, length, 1.01) << "not flush against the side wall";
                        } else {
                            EXPECT_NEAR(s.lo, 0, 1.01) << "not flush against the side wall";
                        }
                        EXPECT_NEAR(s.hi - s.lo, width, 1.01) << "not standing along its wall";
                        EXPECT_FALSE(Told()) << "an overlap told where there is none";
                        EXPECT_EQ(Faults(), "") << name;
                    }
}

// Articles dropped into a gap narrower than they are, against the unit at one end of the gap:
// a 600 mm fridge into 550 mm between two base units, a wall unit and a tall unit into a gap
// a few millimetres short. Each either ends clear of its neighbours, or stays overlapping and
// the collision treatment signals it (the beep the desktop turns into a message).
TEST_F(PlacingContacts, AnArticleDroppedIntoAGapTooSmallIsClearOrSignalled) {
    struct Case {
        const char* neighbour;
        const char* dropped;
        double gap; // how much narrower than the dropped article the gap is
    } const cases[] = {{"MB1P060", "FRIGO", 50},
                       {"MH1P060", "MH1P060", 5},
                       {"COF060", "COR060", 4},
                       {"MH2P080", "MH1P040", 5}};
    for (const RoomCase& c : Rooms())
        for (int side : c.sides)
            for (const Case& k : cases) {
                const std::string name = Name(c, side) + ", " + k.dropped + " into a gap " +
                                         std::to_string(int(k.gap)) + " mm too small beside " +
                                         k.neighbour;
                SCOPED_TRACE(name);
                double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
                if (HasFatalFailure()) return;
                const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
                OBJECT probe;
                std::memset(&probe, 0, sizeof probe);
                ASSERT_TRUE(probe.InitFromReference("DEMO", k.dropped, 0, 0));
                const double width = probe.ObjectToSceneUnit(probe.size.x);
                const int32_t left = DropAt(k.neighbour, at, 500);
                ASSERT_GE(left, 0);
                const double from = SpanOf(left, at).hi;
                const int32_t right = DropAt(k.neighbour, at, from + width - k.gap);
                ASSERT_GE(right, 0);
                // A drop lands on a pixel: the gap is made exact as the object panel makes it.
                ASSERT_TRUE(ShiftAlong(right, at, from + width - k.gap - SpanOf(right, at).lo));
                const double to = SpanOf(right, at).lo;
                ASSERT_NEAR(to - from, width - k.gap, 1.01) << "the gap as laid";
                platform::ui::ClearEvents();
                const int32_t dropped = DropAt(k.dropped, at, from);
                ASSERT_GE(dropped, 0);
                const Span d = SpanOf(dropped, at);
                const bool clear = d.lo >= from - 1.01 && d.hi <= to + 1.01;
                const bool sideways = d.hi <= from + 1.01 || d.lo >= to - 1.01;
                EXPECT_TRUE(clear || sideways || Told(k.dropped))
                    << "overlaps its neighbours in silence: " << d.lo << ".." << d.hi
                    << " in the gap " << from << ".." << to;
            }
}

} // namespace
