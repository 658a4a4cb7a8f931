// Units dropped as a designer drops them where the collision push has a choice to make: into
// the corners of closed rooms and of Us a few centimetres off either wall, turned as the wall
// they were dropped along; across a wall standing alone, mostly on one of its faces; on the
// middle of a run, where there is no room for them; a hob and a sink released a few millimetres
// beside the unit they are set into, on either worktop range. Rooms at the plan's origin and
// off it, their walls as stored and laid the other way.
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/object_place.h"
#include "tests/demo/kitchen_runs.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class DropsByWalls : public demotest::KitchenRunsSession {
  protected:
    // Drops an article of DEMO with its put position at `along` on the run and `off` from the
    // wall's face into the room, turned by `angle` degrees.
    int32_t DropAt(const char* reference, const demotest::WallSide& at, double along, double off,
                   double angle) {
        return Drop(reference, at.x + along * at.ux - off * at.uy,
                    at.y + along * at.uy + off * at.ux, angle);
    }

    static double WidthOf(const char* catalog, const char* reference) {
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        if (!probe.InitFromReference(catalog, reference, 0, 0)) return 0;
        return probe.ObjectToSceneUnit(probe.size.x);
    }

    static double Turn(double radians, double degrees) {
        return std::fabs(std::remainder(radians - degrees * M_PI / 180, 2 * M_PI));
    }

    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
    };
    // Opens the case's room typed to that size; false when it could not be opened.
    bool OpenSizedCase(const RoomCase& c, int width, int depth) {
        OpenSized(c.room, width, depth, c.counterClockwise, c.dx, c.dy);
        return !HasFatalFailure();
    }
    static std::string Name(const RoomCase& c) {
        return std::string(c.room) + (c.counterClockwise ? " laid counter-clockwise" : "") +
               " moved by (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")";
    }
};

// A unit dropped into a corner, turned as the run along one of the two walls, its back 0 to 45
// mm off that wall and its side 0 to 20 mm off the other: it keeps the turn the designer gave
// it, stays inside the room on the wall it was dropped along (flush against it once within the
// push's reach), its side against the side wall or where it was released, never turned onto
// the side wall.
TEST_F(DropsByWalls, AUnitDroppedNearACornerKeepsItsTurn) {
    const RoomCase rooms[] = {{"1111.SCN", false, 0, 0},
                              {"1111.SCN", true, 20000, 15000},
                              {"1101.SCN", false, -3000, 0},
                              {"1101.SCN", true, 0, 0}};
    const double width = WidthOf("DEMO", "MB1P060");
    for (const RoomCase& c : rooms)
        for (const demotest::RunCorner& corner :
             demotest::SideWallCorners(c.room, c.counterClockwise))
            for (double off : {0.0, 10.0, 18.0, 30.0, 42.0})
                for (double sideOff : {0.0, 8.0, 20.0}) {
                    const std::string name = Name(c) + ", the run on side " +
                                             std::to_string(corner.side) + " at its " +
                                             (corner.end ? "end" : "start") + ", " +
                                             std::to_string(int(off)) + " mm off its wall, " +
                                             std::to_string(int(sideOff)) + " mm off the side wall";
                    SCOPED_TRACE(name);
                    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
                    if (HasFatalFailure()) return;
                    const demotest::WallSide at = demotest::WallSideOf(corner.side, x0, y0, x1, y1);
                    const double length = corner.side % 2 ? y1 - y0 : x1 - x0;
                    const double along = corner.end ? length - sideOff - width : sideOff;
                    const int32_t unit = DropAt("MB1P060", at, along, off, at.angle);
                    ASSERT_GE(unit, 0);
                    const Span s = SpanOf(unit, at);
                    EXPECT_LT(Turn(Object(unit)->angle, at.angle), 1e-6)
                        << "turned by " << Object(unit)->angle * 180 / M_PI - at.angle;
                    EXPECT_NEAR(s.hi - s.lo, width, 1.01) << "not standing along its wall";
                    EXPECT_GE(s.back, -1.01) << "in its wall";
                    EXPECT_LE(s.back, off + 3) << "pushed away from its wall";
                    if (corner.end) {
                        EXPECT_LE(s.hi, length + 1.01) << "in the side wall";
                        EXPECT_GE(s.hi, length - sideOff - 3) << "pushed away from the side wall";
                    } else {
                        EXPECT_GE(s.lo, -1.01) << "in the side wall";
                        EXPECT_LE(s.lo, sideOff + 3) << "pushed away from the side wall";
                    }
                    // Within the push's reach of the side wall, it goes into the corner.
                    if (sideOff <= 8) {
                        EXPECT_NEAR(s.back, 0, 1.01) << "not flush against its wall";
                        EXPECT_NEAR(corner.end ? s.hi : s.lo, corner.end ? length : 0, 1.01)
                            << "not flush against the side wall";
                    }
                    EXPECT_FALSE(Told("MB1P060")) << "an overlap told where there is none";
                    // Released beyond the push's reach of both walls, it stays where it was.
                    kitchencheck::Options options;
                    options.worktopsLaid = false;
                    options.againstWall = 15;
                    EXPECT_EQ(kitchencheck::Report(Scene(), options), "") << name;
                }
}

// A unit dropped across a wall standing alone, its middle nearer one of its faces: facing the
// room with its back a third of the wall into it, or through it; turned the other way with its
// back a third into the wall's other face. It lands against the face its middle was nearer,
// its back on that face, facing away from the wall, turned as it was dropped; never behind the
// wall from where it was released.
TEST_F(DropsByWalls, AUnitDroppedAcrossALoneWallLandsOnTheFaceItsMiddleIsNearer) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0},        {"0010.SCN", true, 0, 0},
                              {"1000.SCN", true, 20000, 15000}, {"0100.SCN", false, -3000, 0},
                              {"0100.SCN", true, 0, 0},         {"0001.SCN", true, 0, -30000}};
    const double width = WidthOf("DEMO", "MB1P060");
    for (const RoomCase& c : rooms) {
        const int side = int(std::string(c.room).find('1'));
        struct Case {
            bool behind;  // facing away from the room, dropped on the wall's other face
            double into;  // how far the back reaches into the wall from the face, in thicknesses
            double extra; // and in millimetres
        };
        const Case cases[] = {{false, 1.0 / 3, 0}, {false, 1.0, 100}, {true, 1.0 / 3, 0}};
        for (const Case& k : cases) {
            const std::string name = Name(c) + (k.behind ? ", behind the wall" : "") +
                                     ", its back " + std::to_string(k.into) + " of the wall and " +
                                     std::to_string(int(k.extra)) + " mm into it";
            SCOPED_TRACE(name);
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
            if (HasFatalFailure()) return;
            const double thickness = WallThickness();
            const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
            const double length = side % 2 ? y1 - y0 : x1 - x0;
            const double into = std::round(k.into * thickness + k.extra);
            const double along = length / 2 - width / 2;
            // Behind the wall the unit is turned half round: its put position (a back corner)
            // is at its other side.
            const int32_t unit =
                k.behind ? DropAt("MB1P060", at, along + width, -thickness + into, at.angle + 180)
                         : DropAt("MB1P060", at, along, -into, at.angle);
            ASSERT_GE(unit, 0);
            const Span s = SpanOf(unit, at);
            if (k.behind) {
                EXPECT_NEAR(s.front, -thickness, 1.01) << "its back off the wall's other face";
                EXPECT_LT(Turn(Object(unit)->angle, at.angle + 180), 1e-6) << "turned";
            } else {
                EXPECT_NEAR(s.back, 0, 1.01) << "its back off the wall's face";
                EXPECT_LT(Turn(Object(unit)->angle, at.angle), 1e-6) << "turned";
            }
            EXPECT_NEAR(s.hi - s.lo, width, 1.01) << "not standing along the wall";
            EXPECT_NEAR(s.lo, along, 3) << "moved along the wall";
            // Behind a wall alone it stands off the floor, which lies in front of the wall.
            const std::string faults = Faults();
            if (k.behind) {
                EXPECT_EQ(faults.find("in a wall"), std::string::npos) << faults;
            } else {
                EXPECT_EQ(faults, "") << name;
            }
        }
    }
}

// A unit dropped on the middle unit of a run against a wall, with no room in the run for it:
// wherever the push puts it, it overlaps nothing, and when it is not put flat against its wall
// the designer is told where it went.
TEST_F(DropsByWalls, AUnitDroppedOnTheMiddleOfARunIsToldWhenNotPlaced) {
    const RoomCase rooms[] = {{"1111.SCN", false, 0, 0}, {"0010.SCN", true, 20000, 15000}};
    for (const RoomCase& c : rooms)
        for (const char* reference : {"MB1P060", "MB1P040"}) {
            const std::string name = Name(c) + ", " + reference;
            SCOPED_TRACE(name);
            if (!OpenSizedCase(c, 3200, 3000)) return;
            const int side = c.room[2] == '1' ? 2 : 0;
            const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
            // A run from the side wall to the side wall, then one more dropped on its middle.
            DropRun(side, 0, demotest::BaseUnitsOf(int(std::lround(SideLength(side)) / 50 * 50)),
                    false);
            platform::ui::ClearEvents();
            const int32_t unit = DropAt(reference, at, SideLength(side) / 2 - 200, 4, at.angle);
            ASSERT_GE(unit, 0);
            const Span s = SpanOf(unit, at);
            if (std::fabs(s.back) > 1.01) {
                EXPECT_TRUE(Told(reference)) << "put " << s.back << " mm off its wall in silence";
            }
            const std::string faults = Faults();
            if (!faults.empty()) {
                EXPECT_TRUE(Told(reference)) << "left in a fault in silence: " << faults;
            }
        }
}

// A hob and a sink dropped over a 600 and an 800 unit after the worktop was laid, on the thin
// and on the thick range, released up to 4 mm beside the unit: each ends set into its unit,
// within the unit's sides.
TEST_F(DropsByWalls, ASetInArticleDroppedBesideItsUnitEndsWithinIt) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0}, {"0010.SCN", true, 20000, 15000}};
    const std::vector<demotest::RunUnit> units = {{"DEMO", "MB1P060", 600},
                                                  {"DEMO", "MB2P080", 800}};
    for (const RoomCase& c : rooms)
        for (const char* range : {"PT120", "PE120"})
            for (const char* reference : {"PLAQUE", "EVIER"})
                for (double beside : {-4.0, -2.0, 2.0, 4.0}) {
                    const std::string name = Name(c) + ", " + range + ", " + reference + " " +
                                             std::to_string(int(beside)) + " mm beside";
                    SCOPED_TRACE(name);
                    if (!OpenSizedCase(c, 4400, 3600)) return;
                    const std::vector<int32_t> ids = DropRun(2, 300, units, false, range);
                    ASSERT_EQ(ids.size(), units.size());
                    SE1013(0, "DEMO", range, "0", 1);
                    const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
                    const double articleWidth = WidthOf("DEMO", reference);
                    for (size_t u = 0; u < ids.size(); ++u) {
                        SCOPED_TRACE(std::string("into ") + units[u].reference);
                        const Span host = SpanOf(ids[u], at);
                        // The 800 mm sink goes into the 800 mm unit only.
                        if (articleWidth > host.hi - host.lo + 0.5) continue;
                        // Its side `beside` past the unit's left or right side.
                        const double along =
                            beside < 0 ? host.lo + beside : host.hi - articleWidth + beside;
                        const int32_t article =
                            DropArticle({"DEMO", reference, 0}, at.x + along * at.ux - 20 * at.uy,
                                        at.y + along * at.uy + 20 * at.ux, at.angle);
                        ASSERT_GE(article, 0);
                        const Span s = SpanOf(article, at);
                        EXPECT_GE(s.lo, host.lo - 0.51) << "past its unit's left side";
                        EXPECT_LE(s.hi, host.hi + 0.51) << "past its unit's right side";
                    }
                    kitchencheck::Options options;
                    EXPECT_EQ(kitchencheck::Report(Scene(), options), "") << name;
                }
}

// A room of one wall, as stored and laid the other way, moved off the plan's origin or not,
// with two units against the wall: the wall's automatic plan chains stand outside the room,
// beyond the wall's other face, never over the units.
TEST_F(DropsByWalls, ALoneWallsChainsStandOutsideTheRoom) {
    for (const char* room : {"0001.SCN", "0100.SCN", "1000.SCN", "0010.SCN"})
        for (bool counterClockwise : {false, true})
            for (int dx : {0, 20000}) {
                const RoomCase c{room, counterClockwise, dx, dx / 4 * 3};
                SCOPED_TRACE(Name(c));
                double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                Open(c.room, c.counterClockwise, c.dx, c.dy, &x0, &y0, &x1, &y1);
                if (HasFatalFailure()) return;
                const int side = int(std::string(room).find('1'));
                const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
                for (double along : {400.0, 1000.0})
                    ASSERT_GE(DropAt("MB1P060", at, along, 4, at.angle), 0);
                SCENE* s = Scene();
                s->options1 |= kSceneAutoDim2D;
                if (s->creationDataVersion < 17) s->creationDataVersion = 17;
                orvex::UpdatePlanAutomaticDimensions(s, 1);
                const double thickness = WallThickness();
                int chains = 0;
                for (int r = 0; r < s->GetObjectNb(); ++r) {
                    const OBJECT* d = s->UseObject(r);
                    if (d->kind != OBJTYPE_LINEARDIMENSION || !(d->state & 0x200) ||
                        (d->state & (0x1000 | kObjDeleted)))
                        continue;
                    const OBJECT* host = nullptr;
                    for (int k = 0; k < s->GetObjectNb() && !host; ++k)
                        if (s->UseObject(k)->order == d->host) host = s->UseObject(k);
                    if (!host || host->kind != OBJTYPE_WALL) continue;
                    RECT2D box{};
                    ASSERT_TRUE(s->GetObjectRect2D(r, &box, 1, 0));
                    // Its line, the furthest of it from the room (its witness lines reach back
                    // toward the points measured), across the wall from the room's face.
                    double line = 1e18;
                    for (double x : {double(box.xmin), double(box.xmax)})
                        for (double y : {double(box.ymin), double(box.ymax)})
                            line = std::min(line, -(x - at.x) * at.uy + (y - at.y) * at.ux);
                    ++chains;
                    EXPECT_LE(line, -thickness)
                        << "a chain of the wall stands " << line << " mm from the room's face";
                }
                EXPECT_GT(chains, 0) << "the wall has no chain";
            }
}

// A peninsula begun from the run: after a run along the bottom wall from the left corner, a unit
// dropped at a right angle to the run just in front of its corner unit, away from any wall, as
// the first unit of a leg running into the room, and a second one after it. Wherever the push
// puts each, it never stands in another unit in silence: it overlaps nothing, or the designer
// is told.
TEST_F(DropsByWalls, APeninsulaUnitNeverOverlapsInSilence) {
    const RoomCase rooms[] = {{"1111.SCN", false, 0, 0}, {"0011.SCN", true, 20000, 15000}};
    for (const RoomCase& c : rooms)
        for (const double gap : {0.0, 10.0, 30.0}) {
            const std::string name =
                Name(c) + ", " + std::to_string(int(gap)) + " mm in front of the run";
            SCOPED_TRACE(name);
            if (!OpenSizedCase(c, 4000, 3600)) return;
            DropRun(2, 0, demotest::BaseUnitsOf(1800), false);
            const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
            // Turned a quarter, its back toward the room's left: its put position (a back
            // corner) at the corner unit's front, `gap` in front of it.
            double depth = 0;
            {
                OBJECT probe;
                std::memset(&probe, 0, sizeof probe);
                ASSERT_TRUE(probe.InitFromReference("DEMO", "MB1P060", 0, 0));
                depth = probe.ObjectToSceneUnit(probe.size.y);
            }
            for (int k = 0; k < 2; ++k) {
                platform::ui::ClearEvents();
                const double along = 600 - depth, off = depth + gap + 600 * k;
                const int32_t unit = DropAt("MB1P060", at, along + depth, off, at.angle + 90);
                ASSERT_GE(unit, 0);
                const std::string faults = Faults();
                if (faults.find("overlaps") != std::string::npos) {
                    EXPECT_TRUE(Told("MB1P060")) << "left overlapping in silence:\n" << faults;
                }
            }
        }
}

// A unit dropped square to a run, its front on the side of the run's end unit (its back toward
// the room's middle), with the run's worktop laid after each drop as the desktop does, on both
// worktop ranges: its doors cannot open there. Its side touching the wall, the push turns it
// onto that wall beside the run, and the designer is told it was turned and how far it went;
// its side off the wall, it stays where it was released, and the designer is told that its
// doors cannot open and that the worktop leaves part of it bare. Released well clear of the
// run's side, nothing is told.
TEST_F(DropsByWalls, AUnitDroppedWithItsFrontOnARunUnitsSideIsTold) {
    struct Case {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        const char* worktop;
    };
    const Case rooms[] = {{"1111.SCN", false, 0, 0, "PT120"},
                          {"1111.SCN", true, 20000, 15000, "PE120"},
                          {"1011.SCN", false, -30000, 2000, "PE120"},
                          {"1011.SCN", true, 0, 0, "PT120"}};
    struct Release {
        double off, gap;
        const char* told; // what the message says; null: no message
    };
    const Release drops[] = {{0, 0, "Il a été tourné de 90°"},
                          {100, 0, "le plan de travail ne le couvrira pas en entier"},
                          {100, 300, nullptr}};
    const double depth = [] {
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        return probe.InitFromReference("DEMO", "MB1P060", 0, 0) ? probe.ObjectToSceneUnit(probe.size.y)
                                                               : 0.0;
    }();
    ASSERT_GT(depth, 0);
    for (const Case& c : rooms) {
        // A blind corner laid leg by leg, the corner unit last: its back on its wall, its doors
        // on the other leg's side as a blind corner is meant to be, it stands as dropped and
        // nothing is told.
        {
            const RoomCase rc{c.room, c.counterClockwise, c.dx, c.dy};
            SCOPED_TRACE(Name(rc) + ", " + c.worktop + ", a blind corner, its corner unit last");
            if (!OpenSizedCase(rc, 4000, 3600)) return;
            const std::vector<int32_t> leg = DropRun(3, SideLength(3) - depth - 600,
                                                     {{"DEMO", "MB1P060", 600}}, false, c.worktop);
            ASSERT_EQ(leg.size(), 1u);
            // A drop lands on a pixel: the leg's end is put where the corner unit's front will
            // be as the object panel puts it, so that the two meet without standing in one
            // another (an overlap of two millimetres is told).
            {
                const demotest::WallSide side = demotest::WallSideOf(3, x0_, y0_, x1_, y1_);
                const double shift = SideLength(3) - depth - SpanOf(leg[0], side).hi;
                const OBJECT* l = Object(leg[0]);
                ASSERT_NE(l, nullptr);
                const std::string x = std::to_string(std::lround(l->pos.x + shift * side.ux));
                const std::string y = std::to_string(std::lround(l->pos.y + shift * side.uy));
                ASSERT_EQ(SO1003(0, leg[0], 21, x.c_str()), 1);
                ASSERT_EQ(SO1003(0, leg[0], 22, y.c_str()), 1);
            }
            platform::ui::ClearEvents();
            const std::vector<int32_t> corner =
                DropRun(2, 0, {{"DEMO", "MB1P060", 600}}, false, c.worktop);
            ASSERT_EQ(corner.size(), 1u);
            const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
            OBJECT* o = Object(corner[0]);
            ASSERT_NE(o, nullptr);
            EXPECT_NEAR(o->pos.x, at.x, 3) << "stands as dropped, in the corner";
            EXPECT_NEAR(o->pos.y, at.y, 3) << "stands as dropped, in the corner";
            EXPECT_FALSE(Told("MB1P060")) << "a blind corner told as a fault";
        }
        for (const Release& d : drops) {
            const RoomCase rc{c.room, c.counterClockwise, c.dx, c.dy};
            const std::string name = Name(rc) + ", " + c.worktop + ", its side " +
                                     std::to_string(int(d.off)) + " mm off the wall, its front " +
                                     std::to_string(int(d.gap)) + " mm off the run's side";
            SCOPED_TRACE(name);
            if (!OpenSizedCase(rc, 4000, 3600)) return;
            const std::vector<int32_t> run =
                DropRun(2, 0, {{"DEMO", "MB1P060", 600}}, false, c.worktop);
            ASSERT_EQ(run.size(), 1u);
            const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
            // Turned a quarter: its back corner (its put position) `depth` past its front.
            const double along = 600 + d.gap + depth;
            // The middle of its footprint as released.
            const double ma = along - depth / 2, mo = d.off + 300;
            const double rx = at.x + ma * at.ux - mo * at.uy, ry = at.y + ma * at.uy + mo * at.ux;
            platform::ui::ClearEvents();
            SE1013(0, "DEMO", c.worktop, "0", 0);
            const int32_t unit = DropAt("MB1P060", at, along, d.off, at.angle + 90);
            SE1013(0, "DEMO", c.worktop, "0", 1);
            ASSERT_GE(unit, 0);
            OBJECT* o = Object(unit);
            ASSERT_NE(o, nullptr);
            POINT2D f[4];
            o->GetFootprint2D(f);
            const double moved = std::hypot((double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4 - rx,
                                            (double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4 - ry);
            std::string text;
            for (const platform::ui::Event& e : platform::ui::Events())
                if (e.kind == platform::ui::EventKind::MessageBox &&
                    e.text.find("MB1P060") != std::string::npos)
                    text += e.text + "\n";
            const std::string faults = KitchenFaults("  ");
            if (!d.told) {
                EXPECT_EQ(text, "") << "nothing to tell";
                EXPECT_LT(moved, 6) << "stays where it was released";
                continue;
            }
            EXPECT_NE(text.find("MB1P060 a"), std::string::npos) << text;
            EXPECT_NE(text.find("contre le côté de MB1P060"), std::string::npos) << text;
            EXPECT_NE(text.find(d.told), std::string::npos) << text;
            if (d.off == 0) {
                // Turned onto the wall beside the run: the distance told is the one its middle
                // went, within the few millimetres a drop by the pixel lands off.
                EXPECT_LT(Turn(o->angle, at.angle), 1e-6) << "not turned onto the wall";
                const std::string said = "milieu déplacé de ";
                const size_t n = text.find(said);
                ASSERT_NE(n, std::string::npos) << text;
                EXPECT_NEAR(std::stod(text.substr(n + said.size())), moved, 3)
                    << text << "moved " << moved;
                EXPECT_EQ(faults.find("overlaps"), std::string::npos) << faults;
            } else {
                EXPECT_LT(moved, 6) << "stays where it was released";
                EXPECT_LT(Turn(o->angle, at.angle + 90), 1e-6) << "turned";
            }
        }
    }
}

// Ls and Us with a tall unit at the end of a run and wall units over the base units, their walls
// laid either way, the room at the origin and off it, on both worktop ranges: every trim (the
// cornice, the pelmet, the plinth, the worktop's edge strip) runs square along the units it
// follows, as long as it says, by the kitchen checker.
TEST_F(DropsByWalls, TrimsOfLsAndUsWithTallAndWallUnitsRunSquare) {
    const RoomCase rooms[] = {{"0011.SCN", false, 0, 0},
                              {"0011.SCN", true, 20000, 15000},
                              {"0111.SCN", false, -3000, 0},
                              {"0111.SCN", true, 0, 0}};
    const std::vector<demotest::RunUnit> base = {
        {"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}, {"DEMO", "MB1P045", 450}};
    const std::vector<demotest::RunUnit> wall = {{"DEMO", "MH1P060", 600},
                                                 {"DEMO", "MH2P080", 800}};
    const std::vector<demotest::RunUnit> tall = {{"DEMO", "COF060", 600}};
    for (const RoomCase& c : rooms)
        for (const char* range : {"PT120", "PE120"}) {
            const std::string name = Name(c) + ", " + range;
            SCOPED_TRACE(name);
            if (!OpenSizedCase(c, 4000, 3400)) return;
            // Along the bottom wall from the left corner, then up the left wall from the
            // bottom run's front; on the right wall of a U as well. A tall unit ends each run,
            // the wall units hang over the first units.
            const double depth = 580;
            std::vector<std::pair<int, double>> runs = {{2, 0}, {3, depth}};
            if (c.room[1] == '1') runs.push_back({1, depth});
            for (const auto& [side, from] : runs) {
                // The left wall's run starts at its far end: from the bottom run's front.
                const double start = side == 3 ? SideLength(3) - from - 1850 - 600 : from;
                DropRun(side, start, base, false);
                const std::vector<int32_t> t = DropRun(side, start + 1850, tall, false);
                DropRun(side, start, wall, false);
                ASSERT_EQ(t.size(), 1u);
            }
            SE1013(0, "DEMO", range, "0", 1);
            demotest::LayTrims();
            // The trims' faults (the worktops' own are another matter).
            std::string faults;
            for (const std::string& f : kitchencheck::Check(Scene()))
                for (const char* trim : {"CORN", "CACHEL", "PLI", "CHANT"})
                    if (f.find(trim) == 0) faults += f + "\n";
            EXPECT_EQ(faults, "") << kitchencheck::Describe(Scene());
        }
}

// DEMO2's hood dropped on the wall unit over the hob, in a run of base units with the hob set
// into the middle one and wall units over all three, the worktop laid: it hangs under that wall
// unit, over the hob, or the designer is told where it went.
TEST_F(DropsByWalls, TheHoodDroppedOnTheWallUnitOverTheHobHangsUnderIt) {
    const RoomCase rooms[] = {{"0010.SCN", false, 0, 0}, {"0111.SCN", true, 20000, 15000}};
    const std::vector<demotest::RunUnit> base = {
        {"DEMO", "MB1P060", 600}, {"DEMO", "MB1P060", 600}, {"DEMO", "MB1P060", 600}};
    const std::vector<demotest::RunUnit> wall = {
        {"DEMO", "MH1P060", 600}, {"DEMO", "MH1P060", 600}, {"DEMO", "MH1P060", 600}};
    for (const RoomCase& c : rooms)
        for (const char* range : {"PT120", "PE120"}) {
            const std::string name = Name(c) + ", " + range;
            SCOPED_TRACE(name);
            if (!OpenSizedCase(c, 4000, 3400)) return;
            DropRun(2, 600, base, false, range);
            const std::vector<int32_t> hung = DropRun(2, 600, wall, false);
            ASSERT_EQ(hung.size(), 3u);
            const demotest::WallSide at = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
            ASSERT_GE(DropArticle({"DEMO", "PLAQUE", 600}, at.x + 1200 * at.ux - 20 * at.uy,
                                  at.y + 1200 * at.uy + 20 * at.ux, at.angle),
                      0);
            platform::ui::ClearEvents();
            const int32_t hood = DropArticle({"DEMO2", "NHOTTE", 600}, at.x + 1200 * at.ux,
                                             at.y + 1200 * at.uy, at.angle);
            ASSERT_GE(hood, 0);
            const Span h = SpanOf(hood, at), over = SpanOf(hung[1], at);
            int32_t top = 0, bottom = 0, unitTop = 0, unitBottom = 0;
            Object(hood)->GetTopBottom(&top, &bottom);
            Object(hung[1])->GetTopBottom(&unitTop, &unitBottom);
            const bool under = std::fabs(h.lo - over.lo) <= 1.01 &&
                               std::fabs(h.hi - over.hi) <= 1.01 && top == unitBottom;
            EXPECT_TRUE(under || Told("NHOTTE"))
                << "the hood at " << h.lo << ".." << h.hi << ", " << bottom << ".." << top
                << ", the wall unit over the hob at " << over.lo << ".." << over.hi << ", "
                << unitBottom << ".." << unitTop;
            EXPECT_EQ(Faults(), "") << name;
        }
}

// A room laid by hand from a new scene about a point far off the plan's origin, its walls laid
// either way round: the room's zoom frames the walls where they stand (not the plan's origin
// with them), so that a unit dropped by pixel into its corner lands within a few millimetres of
// where it was released, flush in the corner.
TEST_F(DropsByWalls, ARoomLaidByHandOffTheOriginIsFramedWhereItStands) {
    for (const bool clockwise : {true, false})
        for (const POINT2D centre : {POINT2D{20000, 15000}, POINT2D{-30000, 2000}}) {
            SCOPED_TRACE(std::string(clockwise ? "clockwise" : "counter-clockwise") + " about (" +
                         std::to_string(centre.x) + ", " + std::to_string(centre.y) + ")");
            ASSERT_EQ(SF1016(0, 0, 4000, 3000, 2500), 1);
            const int32_t cx = centre.x, cy = centre.y;
            ASSERT_TRUE(testsupport::LayRoomAbout(Scene(), centre, 4000, 3000, clockwise));
            ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
            ASSERT_EQ(SV0000(0, 0), 1);
            ASSERT_EQ(SZ1004(0), 1);
            // The room's inside: up to the walls' faces toward its middle.
            double x0 = cx - 2000, y0 = cy - 1500, x1 = cx + 2000, y1 = cy + 1500;
            for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
                OBJECT* w = Scene()->UseObject(r);
                if (w->kind != OBJTYPE_WALL) continue;
                const demotest::PlanBox b = demotest::FootprintBox(w);
                if (b.AlongX())
                    (b.y0 > cy ? y1 : y0) = b.y0 > cy ? std::min(y1, b.y0) : std::max(y0, b.y1);
                else
                    (b.x0 > cx ? x1 : x0) = b.x0 > cx ? std::min(x1, b.x0) : std::max(x0, b.x1);
            }
            // Framed: the whole room in the picture, over half of its width or height.
            const int left = SE1020(0, demotest::kDropPixelsX, demotest::kDropPixelsY, int(x0));
            const int right = SE1020(0, demotest::kDropPixelsX, demotest::kDropPixelsY, int(x1));
            const int top = SE1021(0, demotest::kDropPixelsX, demotest::kDropPixelsY, int(y1));
            const int bottom = SE1021(0, demotest::kDropPixelsX, demotest::kDropPixelsY, int(y0));
            EXPECT_GE(std::min({left, right, top, bottom}), 0) << "the room off the picture";
            EXPECT_LE(std::max(left, right), demotest::kDropPixelsX);
            EXPECT_LE(std::max(top, bottom), demotest::kDropPixelsY);
            EXPECT_TRUE(std::abs(right - left) * 2 > demotest::kDropPixelsX ||
                        std::abs(bottom - top) * 2 > demotest::kDropPixelsY)
                << "the room shows " << std::abs(right - left) << " by " << std::abs(bottom - top)
                << " pixels";
            // A unit dropped 6 mm off the bottom wall and the left wall lands in that corner.
            const demotest::WallSide at = demotest::WallSideOf(2, x0, y0, x1, y1);
            const int32_t unit = DropAt("MB1P060", at, 6, 6, at.angle);
            ASSERT_GE(unit, 0);
            const Span sp = SpanOf(unit, at);
            EXPECT_NEAR(sp.back, 0, 1.01);
            EXPECT_NEAR(sp.lo, 0, 1.01);
            EXPECT_LT(Turn(Object(unit)->angle, at.angle), 1e-6);

            // The perspective placed on the room, then the whole scene moved and the move
            // undone: the camera goes with the room and back, as for a template's room.
            ASSERT_EQ(SV0000(0, 4), 1);
            const POINT3D eye = Scene()->store3D.perspective.eye;
            ASSERT_EQ(SE1015(0), 1);
            ASSERT_EQ(SSL005(0, 0, 0, 0, 0, 0, 0, 3000, -2000, 0, 0, 0, 0, 0, 0, 0), 1);
            const POINT3D moved = Scene()->store3D.perspective.eye;
            EXPECT_EQ(moved.x - eye.x, 3000);
            EXPECT_EQ(moved.y - eye.y, -2000);
            ASSERT_EQ(SE1000(0), 1);
            const POINT3D back = Scene()->store3D.perspective.eye;
            EXPECT_EQ(back.x, eye.x) << "the camera stays where the undone move put it";
            EXPECT_EQ(back.y, eye.y) << "the camera stays where the undone move put it";
            ASSERT_EQ(SSL003(0, ""), 1);
        }
}

} // namespace
