// Appliances and wall units dropped as the desktop drops them (by pixel, with the collision push,
// the worktop taken off before the drop and laid again after) where the push may leave them
// over others: every appliance of both catalogues on the tall units and in the gaps of a run
// beside a window, and beside them; DEMO2's dishwasher and DEMO's fridge in gaps a millimetre or
// two too narrow; wall units released near the corners of Ls and Us, off their wall, their side
// on the side wall. What the designer sees is asserted: each object's plan outline and heights
// against its neighbours' (no overlap unless the designer was told), the wall it stands on and
// the message shown. Rooms at the plan's origin and off it, their walls as stored and laid the
// other way, both worktop ranges.
#include "tests/demo/kitchen_runs.h"
#include "tests/support/kitchen_checker.h"

#include "engine/model/scene/object_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kitchencheck::PlanOverlap;

class OverlappingDrops : public demotest::KitchenRunsSession {
  protected:
    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
    };
    static std::string Name(const RoomCase& c) {
        return std::string(c.room) + (c.counterClockwise ? " laid counter-clockwise" : "") +
               " moved by (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")";
    }

    // Drops an article with its put position at `along` on the run and `off` from the wall's
    // face into the room, turned by `angle` degrees, the worktop `worktop` taken off before and
    // laid again after as the desktop does (none when null).
    int32_t DropOnRun(const demotest::RunUnit& u, const demotest::WallSide& at, double along,
                      double off, double angle, const char* worktop = nullptr) {
        return demotest::DropOnPlan(u.catalog, u.reference, at.x + along * at.ux - off * at.uy,
                                    at.y + along * at.uy + off * at.ux, angle,
                                    worktop ? "DEMO" : nullptr, worktop);
    }

    // The plan outline of an object (its footprint) and its heights.
    struct Outline {
        std::vector<POINT2D> plan;
        int32_t top = 0, bottom = 0;
    };
    Outline OutlineOf(int rank) const {
        Outline o;
        POINT2D f[4];
        Scene()->UseObject(rank)->GetFootprint2D(f);
        o.plan.assign(f, f + 4);
        Scene()->UseObject(rank)->GetTopBottom(&o.top, &o.bottom);
        return o;
    }

    // The catalogued units and appliances standing (the floor and the room's walls aside).
    std::vector<int> Units() const {
        std::vector<int> ranks;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (o->parent >= 0 || (o->state & kObjDeleted) || !(o->state & kObjCatalogued) ||
                o->kind != OBJTYPE_STANDARD)
                continue;
            int32_t top = 0, bottom = 0;
            Scene()->UseObject(r)->GetTopBottom(&top, &bottom);
            if (top > 0) ranks.push_back(r);
        }
        return ranks;
    }

    // What the object with id `id` stands in, by more than the placing's millimetre in plan at
    // the same heights: one line per neighbour, empty when none. A unit an appliance stands in
    // the opening of (within its plan and heights) is its housing, no overlap.
    std::string OverlapsOf(int32_t id) const {
        const int rank = Scene()->GetObjectRankFromId(id);
        const Outline a = OutlineOf(rank);
        std::string out;
        for (const int r : Units()) {
            if (r == rank) continue;
            const Outline b = OutlineOf(r);
            if (std::min(a.top, b.top) - std::max(a.bottom, b.bottom) <= 1) continue;
            const double d = PlanOverlap(a.plan, b.plan);
            if (d <= 1.01) continue;
            if (a.bottom > b.bottom && a.top < b.top && Holds(b.plan, a.plan)) continue;
            char ref[kObjectFieldTextSize] = "";
            Scene()->UseObject(r)->GetField(OBJINFO_REF, ref, int(sizeof ref));
            out += "in " + std::string(ref) + " by " + std::to_string(d) + " mm; ";
        }
        return out;
    }
    static bool Holds(const std::vector<POINT2D>& outer, const std::vector<POINT2D>& inner) {
        for (const POINT2D& p : inner) {
            std::vector<POINT2D> dot{p, p, p, p};
            if (PlanOverlap(outer, dot) < -1.01) return false;
        }
        return true;
    }

    // Whether the standing article with id `id` hangs in the air over a unit lower than it, or
    // stands before a window (nearer to it than its own depth, at its heights): where no designer
    // puts a built-in appliance. One line, empty when neither.
    std::string HangsOrBlocksOf(int32_t id) const {
        const int rank = Scene()->GetObjectRankFromId(id);
        const Outline a = OutlineOf(rank);
        const OBJECT* o = Scene()->UseObject(rank);
        const double depth = o->ObjectToSceneUnit(o->size.y);
        // Housed in a unit's opening (within its plan and heights): where its maker meant it.
        for (const int r : Units()) {
            const Outline b = OutlineOf(r);
            if (r != rank && a.bottom > b.bottom && a.top < b.top && Holds(b.plan, a.plan))
                return "";
        }
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* c = Scene()->UseObject(r);
            if (r == rank || c->parent >= 0 || (c->state & kObjDeleted)) continue;
            if (c->kind == OBJTYPE_WINDOW) {
                const Outline w = OutlineOf(r);
                if (w.top > a.bottom && a.top > w.bottom && PlanOverlap(a.plan, w.plan) > -depth)
                    return "before the window";
            }
        }
        for (const int r : Units()) {
            const Outline b = OutlineOf(r);
            if (r != rank && b.top < a.bottom - 1 && PlanOverlap(a.plan, b.plan) > 1.01)
                return "hanging over a unit, its bottom at " + std::to_string(a.bottom);
        }
        return "";
    }
};

// Every appliance of both catalogues dropped on each housing of a run that stands beside a
// window (DEMO's oven and fridge columns, a gap between base units), over the housing's middle
// and half over the unit beside it, on the thin and the thick worktop. Each either stands in
// the housing (the oven in its column's opening), or stands clear of every unit; left in one,
// the designer was told. A standing appliance the push took off its housing neither hangs in the
// air over a base unit nor stands before the window (DEMO2's microwave dropped on the fridge
// column); it keeps the turn of the run.
TEST_F(OverlappingDrops, AppliancesDroppedOnHousingsBesideAWindowLandOverNothing) {
    // The window's wall (the template's second; laid the other way, the room keeps no window).
    struct Case {
        RoomCase room;
        int side;
    } const rooms[] = {{{"1111.SCN", false, 0, 0}, 1},
                       {{"1111.SCN", false, 20000, -15000}, 1},
                       {{"0110.SCN", false, -3000, 2000}, 2},
                       {{"1111.SCN", true, 0, 0}, 1}};
    const demotest::RunUnit appliances[] = {{"DEMO", "FOUR", 600},    {"DEMO", "FRIGO", 600},
                                            {"DEMO2", "NFOUR", 595},  {"DEMO2", "NFOUR60", 600},
                                            {"DEMO2", "NMICRO", 595}, {"DEMO2", "NMICRO60", 600},
                                            {"DEMO2", "NLV", 600},    {"DEMO2", "NHOTTE", 600}};
    // The housing at 1200 along the window's wall, the window over it and the base units
    // either side.
    const char* housings[] = {"COF060", "COR060", nullptr};
    const char* worktops[] = {"PT120", "PE120"};
    for (const auto& [room, side] : rooms)
        for (const char* housing : housings)
            for (const demotest::RunUnit& a : appliances)
                for (const double offMiddle : {0.0, 300.0}) {
                    const char* worktop = worktops[(offMiddle > 0) ^ room.counterClockwise];
                    const std::string name = Name(room) + ": " + a.reference + " on " +
                                             (housing ? housing : "the gap") + ", " +
                                             std::to_string(int(offMiddle)) + " mm off its middle";
                    SCOPED_TRACE(name);
                    OpenSized(room.room, 4000, 3000, room.counterClockwise, room.dx, room.dy);
                    if (HasFatalFailure()) return;
                    const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
                    // The housing just before the window along the run, base units on either
                    // hand of it to the ends of the wall, under the window past it.
                    const double length = SideLength(side);
                    double housingAt = 1200;
                    for (int r = 0; r < Scene()->GetObjectNb(); ++r)
                        if (Scene()->UseObject(r)->kind == OBJTYPE_WINDOW)
                            housingAt = std::floor(SpanOf(Scene()->UseObject(r)->id, at).lo) - 600;
                    ASSERT_GE(housingAt, 0) << "the window too near the run's start";
                    const double first = housingAt - 600 * std::floor(housingAt / 600);
                    for (double along = first; along + 600 <= length + 0.5; along += 600) {
                        const bool slot = std::fabs(along - housingAt) < 0.5;
                        if (slot && !housing) continue;
                        const demotest::RunUnit u{"DEMO", slot ? housing : "MB1P060", 600};
                        ASSERT_GE(DropOnRun(u, at, along, 0, at.angle, worktop), 0) << along;
                    }
                    platform::ui::ClearEvents();
                    const double releasedAt = housingAt + offMiddle;
                    const int32_t id = DropOnRun(a, at, releasedAt, 0, at.angle, worktop);
                    ASSERT_GE(id, 0);
                    const bool told = Told(a.reference);
                    const std::string overlaps = OverlapsOf(id);
                    EXPECT_TRUE(overlaps.empty() || told) << "left in silence " << overlaps << "\n"
                                                          << kitchencheck::Describe(Scene());
                    const OBJECT* o = Object(id);
                    // Dropped on the housing's middle and taken elsewhere (its middle gone
                    // further than a housing's recess), a standing appliance lands over nothing.
                    const Span w = SpanOf(id, at);
                    const double moved =
                        std::hypot((w.lo + w.hi) / 2 - (releasedAt + a.width / 2.0),
                                   (w.back + w.front) / 2 - (w.front - w.back) / 2);
                    if (o->altitudeType == ALTITUDETYPE_ON && offMiddle == 0 && moved > 100) {
                        const std::string where = HangsOrBlocksOf(id);
                        EXPECT_TRUE(where.empty()) << where << "\n"
                                                   << kitchencheck::Describe(Scene());
                    }
                    EXPECT_NEAR(std::remainder(o->angle * 180 / M_PI - at.angle, 360), 0, 0.01)
                        << "turned off the run";
                }
}

// DEMO2's dishwasher and DEMO's fridge dropped into a gap of a run 600 mm wide or one or two
// millimetres narrower, flush against the unit at the gap's start: in the 600 mm gap it stands
// flush between the two, nothing told; in a narrower one it stands in the unit past the gap by
// what the gap lacks, and the designer is told (the message names both). Rooms at the origin and
// off it, walls either way, both worktop ranges.
TEST_F(OverlappingDrops, AnApplianceDroppedIntoAGapTooNarrowIsTold) {
    struct Case {
        RoomCase room;
        int side;
    } const rooms[] = {{{"0010.SCN", false, 0, 0}, 2},
                       {{"1111.SCN", true, 20000, 15000}, 0},
                       {{"0110.SCN", false, -30000, 2000}, 1}};
    const demotest::RunUnit appliances[] = {{"DEMO2", "NLV", 600}, {"DEMO", "FRIGO", 600}};
    for (const Case& c : rooms)
        for (const demotest::RunUnit& a : appliances)
            for (const char* worktop : {"PT120", "PE120"})
                for (const int gap : {600, 599, 598, 596}) {
                    const std::string name = Name(c.room) + ", side " + std::to_string(c.side) +
                                             ": " + a.reference + " into " + std::to_string(gap) +
                                             " mm, " + worktop;
                    SCOPED_TRACE(name);
                    OpenSized(c.room.room, 4000, 3000, c.room.counterClockwise, c.room.dx,
                              c.room.dy);
                    if (HasFatalFailure()) return;
                    const demotest::WallSide at = demotest::WallSideOf(c.side, x0_, y0_, x1_, y1_);
                    const demotest::RunUnit base{"DEMO", "MB1P060", 600};
                    const int32_t left = DropOnRun(base, at, 500, 0, at.angle, worktop);
                    const int32_t right = DropOnRun(base, at, 1100 + gap, 0, at.angle, worktop);
                    ASSERT_GE(left, 0);
                    ASSERT_GE(right, 0);
                    // A drop lands on a pixel: the gap is made exact as the object panel makes it.
                    ASSERT_TRUE(
                        ShiftAlong(right, at, SpanOf(left, at).hi + gap - SpanOf(right, at).lo));
                    const Span l = SpanOf(left, at), r = SpanOf(right, at);
                    ASSERT_NEAR(r.lo - l.hi, gap, 1.01) << "the gap as laid";
                    platform::ui::ClearEvents();
                    const int32_t id = DropOnRun(a, at, l.hi, 0, at.angle, worktop);
                    ASSERT_GE(id, 0);
                    const Span s = SpanOf(id, at);
                    // Against its wall, give or take the pixel its drop lands on.
                    EXPECT_NEAR(s.back, 0, 3) << "off its wall";
                    const std::string overlaps = OverlapsOf(id);
                    if (gap == 600) {
                        EXPECT_NEAR(s.lo, l.hi, 1.01) << "not flush in the gap";
                        EXPECT_NEAR(s.hi, r.lo, 1.01) << "not flush in the gap";
                        EXPECT_FALSE(Told(a.reference)) << "an overlap told where there is none";
                    }
                    if (!overlaps.empty()) {
                        EXPECT_TRUE(Told(a.reference) && Told("MB1P060"))
                            << "left in silence " << overlaps;
                    }
                }
}

// A wall unit released turned as the wall of a run near a corner of an L or a U, into the room
// off that wall (within its depth), its side on the side wall or a few centimetres short of it:
// it stays turned as released, on the wall it was turned as (flush against it once its side
// meets the side wall, or where it was released), never turned onto the side wall, and nothing
// is told. Rooms at the origin and off it, walls as stored and laid the other way, each wall
// either way into its corners.
TEST_F(OverlappingDrops, AWallUnitReleasedNearACornerStaysOnTheWallItWasTurnedAs) {
    const RoomCase rooms[] = {{"1111.SCN", false, 0, 0},     {"1111.SCN", true, 20000, 15000},
                              {"1100.SCN", false, -3000, 0}, {"0110.SCN", true, 0, 0},
                              {"1101.SCN", false, 0, 2000},  {"0111.SCN", true, -20000, -15000}};
    const demotest::RunUnit wallUnit{"DEMO", "MH1P060", 600};
    for (const RoomCase& room : rooms)
        for (const demotest::RunCorner& corner :
             demotest::SideWallCorners(room.room, room.counterClockwise))
            for (const bool leg : {false, true})
                for (const double off : {0.0, 150.0, 300.0})
                    for (const double sideOff : {0.0, 185.0}) {
                        const std::string name = Name(room) + ", the run on side " +
                                                 std::to_string(corner.side) + " at its " +
                                                 (corner.end ? "end" : "start") + ", " +
                                                 std::to_string(int(off)) + " mm off its wall, " +
                                                 std::to_string(int(sideOff)) + " mm off the " +
                                                 (leg ? "wall unit on the side wall" : "side wall");
                        SCOPED_TRACE(name);
                        OpenSized(room.room, 4000, 3000, room.counterClockwise, room.dx, room.dy);
                        if (HasFatalFailure()) return;
                        const demotest::WallSide at =
                            demotest::WallSideOf(corner.side, x0_, y0_, x1_, y1_);
                        const double length = SideLength(corner.side);
                        // An L of wall units: one on the side wall in the corner first, the unit
                        // released then against its front.
                        double lo = 0, hi = length;
                        if (leg) {
                            const int other = demotest::SideWallOf(corner.side, corner.end);
                            const demotest::WallSide ot =
                                demotest::WallSideOf(other, x0_, y0_, x1_, y1_);
                            const int32_t first =
                                DropOnRun(wallUnit, ot, corner.end ? 0 : SideLength(other) - 600, 0,
                                          ot.angle);
                            ASSERT_GE(first, 0);
                            const Span f = SpanOf(first, at);
                            (corner.end ? hi : lo) = corner.end ? f.lo : f.hi;
                        }
                        const double along = corner.end ? hi - sideOff - 600 : lo + sideOff;
                        platform::ui::ClearEvents();
                        const int32_t id = DropOnRun(wallUnit, at, along, off, at.angle);
                        ASSERT_GE(id, 0);
                        const Span s = SpanOf(id, at);
                        EXPECT_NEAR(std::remainder(Object(id)->angle * 180 / M_PI - at.angle, 360),
                                    0, 0.01)
                            << "turned onto the side wall: " << kitchencheck::Describe(Scene());
                        EXPECT_NEAR(s.hi - s.lo, 600, 1.01) << "not along its wall";
                        const bool flush = std::fabs(s.back) <= 1.01;
                        const bool released = std::fabs(s.back - off) <= 3;
                        EXPECT_TRUE(flush || released) << "its back " << s.back << " off its wall";
                        if (sideOff == 0 && !leg) {
                            EXPECT_TRUE(flush) << "not flush against its wall in the corner";
                        }
                        EXPECT_GE(s.lo, lo - 1.01) << "in the side wall or its wall unit";
                        EXPECT_LE(s.hi, hi + 1.01) << "in the side wall or its wall unit";
                        EXPECT_FALSE(Told("MH1P060")) << "told where nothing is wrong";
                        kitchencheck::Options options;
                        options.worktopsLaid = false;
                        options.againstWall = 15;
                        const std::string faults = kitchencheck::Report(Scene(), options);
                        EXPECT_TRUE(faults.empty()) << faults;
                    }
}

} // namespace
