// A family of kitchens laid out in the demo's room templates as the desktop lays them out (the
// articles dropped by pixel with the collision push, the worktop taken off before each drop and
// laid again after it), each checked by the kitchen checker: straight runs on every wall of
// every template, an L either way round its corner, a U, with DEMO's units and appliances and
// DEMO2's built-in ones. Each run draws its small offsets from a seed it prints on failure.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/dropping_session.h"
#include "tests/engine/model/view/front_pixels.h"
#include "tests/support/kitchen_checker.h"
#include "tests/support/renderer_standin.h"
#include "tests/support/room_walls.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"
#include "tools/demo/demo_builder.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/api/session.h"
#include "engine/base/dibsection.h"
#include "engine/base/hooks.h"
#include "engine/base/inifile.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One article of a run: its catalogue, reference, width along the run, and what it stands on:
// -1 the floor (a unit of the run), else the run's unit it is set into or hangs over.
struct Article {
    const char* catalog;
    const char* reference;
    int width;
    int over = -1;
    int inset = 0; // from the wall, for articles set into the worktop
    // Articles set into the worktop: from the start of their unit along the run, and released
    // turned as their unit, else as the desktop first offers them (not turned) about the middle
    // they would have turned.
    int along = 0;
    bool turned = true;
};

struct WallRun {
    int side;
    double start; // from the side's start corner, along the run
    std::vector<Article> articles;
    bool clearOfDoor = true; // moved along past a door it would stand in front of
    bool fromEnd = false;    // `start` counts from the side's far end, toward its start
};

double RunLength(const WallRun& run) {
    double length = 0;
    for (const Article& a : run.articles)
        if (a.over == -1) length += a.width;
    return length;
}

struct Kitchen {
    std::string name;
    std::string room; // template
    std::vector<WallRun> runs;
    bool layWhileDropping = true;
    // A fault of the placing that the kitchen runs into, by name: while the placing puts a unit
    // out of place the kitchen is skipped with that name, checked whole once it does not.
    const char* placingFault = nullptr;
    // The room's walls laid the other way round (counter-clockwise, their front outside the
    // room), as a room drawn by hand may be: the template's openings and floor go.
    bool counterClockwise = false;
};

// The checker's findings about where the units stand.
bool IsPlacingFault(const std::string& fault) {
    for (const char* text : {"outside the room", "stands in a wall", "off the wall", "overlaps",
                             "does not face the room", "front lies in a wall"})
        if (fault.find(text) != std::string::npos) return true;
    return false;
}

// A run of base units along a wall with the sink and the hob set into the worktop over two of
// them and wall units above; `dishwasher` puts DEMO2's integrated one among them, `hood` its
// hood over the hob in place of a wall unit.
std::vector<Article> BaseRun(bool sink, bool hob, bool dishwasher, bool hood) {
    std::vector<Article> a = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}};
    if (dishwasher) a.push_back({"DEMO2", "NLV", 600});
    a.push_back({"DEMO", "MB1P045", 450});
    if (sink) a.push_back({"DEMO", "EVIER", 800, 1, 20});
    if (hob) a.push_back({"DEMO", "PLAQUE", 600, 0, 20});
    a.push_back({"DEMO", "MH1P060", 600, -2});
    if (hood)
        a.back() = {"DEMO2", "NHOTTE", 600, -2};
    a.push_back({"DEMO", "MH2P080", 800, -2});
    return a;
}

class DemoKitchens : public demotest::DemoSceneSession {
  protected:

    // Where a run of that length starts along the side of that length: at `start`, else past
    // or before the doors it would stand in front of; -1 when it fits nowhere.
    double ClearOfDoors(const demotest::WallSide& side, double sideLength, double start, double length) const {
        std::vector<std::pair<double, double>> doors;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* o = Scene()->UseObject(r);
            if (o->kind != OBJTYPE_DOOR || (o->state & kObjDeleted)) continue;
            POINT2D f[4];
            o->GetFootprint2D(f);
            double lo = 1e18, hi = -1e18, off = 1e18;
            for (const POINT2D& p : f) {
                const double dx = p.x - side.x, dy = p.y - side.y;
                lo = std::min(lo, dx * side.ux + dy * side.uy);
                hi = std::max(hi, dx * side.ux + dy * side.uy);
                off = std::min(off, std::abs(-dx * side.uy + dy * side.ux));
            }
            if (off <= 300) doors.emplace_back(lo, hi); // in this wall
        }
        std::vector<double> starts{start};
        for (auto [lo, hi] : doors)
            starts.insert(starts.end(), {hi + 50, lo - 50 - length});
        for (double s : starts) {
            bool clear = s >= 0 && s + length <= sideLength;
            for (auto [lo, hi] : doors)
                clear = clear && (s >= hi || s + length <= lo);
            if (clear) return s;
        }
        return -1;
    }

    // Drops an article as the desktop does: its element's sizes and its block's altitude, at
    // the pixel of a scene point, turned, with the collision push; the worktop taken off
    // before and laid again after when asked. The id, -1 when refused.
    virtual int32_t Drop(const Article& a, double x, double y, double angle, bool layWorktop) {
        return demotest::DropOnPlan(a.catalog, a.reference, x, y, angle, worktops_.c_str(),
                                    layWorktop ? worktop_.c_str() : nullptr);
    }

    // Lays the kitchen, its worktop from `worktops` (the reference of `worktop`) and then its
    // linear articles.
    void Lay(const Kitchen& k, unsigned seed, const char* worktops = "DEMO",
             const char* worktop = "PT120",
             std::vector<const char*> linears = {"CORN240", "CACHEL240", "PLI240", "CHANT240"}) {
        worktops_ = worktops;
        worktop_ = worktop;
        ASSERT_EQ(SF1000(0, copy_.Path(k.room).c_str()), 1) << k.room;
        runIds_.clear();
        if (k.counterClockwise) {
            ASSERT_TRUE(testsupport::LayWallsTheOtherWay(0, Scene()));
        }
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        if (std::string(worktops) != "DEMO") {
            ASSERT_EQ(CF0001(0, (std::string(worktops) + ".cat").c_str(), ""), 1);
        }
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1004(0), 1);
        std::mt19937 random(seed);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
        const double w = x1 - x0, d = y1 - y0;
        for (WallRun run : k.runs) {
            const demotest::WallSide side = demotest::WallSideOf(run.side, x0, y0, x1, y1);
            const double sideLength = run.side % 2 ? d : w;
            const double nx = -side.uy, ny = side.ux; // into the room
            std::vector<double> at;
            double start = run.fromEnd ? sideLength - run.start - RunLength(run) : run.start;
            // A run that fits nowhere clear of the doors loses its last unit.
            while (run.clearOfDoor &&
                   (start = ClearOfDoors(side, sideLength, start, RunLength(run))) < 0) {
                auto last = std::find_if(run.articles.rbegin(), run.articles.rend(),
                                         [](const Article& a) { return a.over == -1; });
                ASSERT_NE(last, run.articles.rend()) << k.name;
                run.articles.erase(std::next(last).base());
            }
            // Each article's drop point, in the run's order.
            struct Planned {
                const Article* a;
                double x, y;
            };
            std::vector<Planned> base, hung, setIn;
            double along = start, wallAlong = start;
            for (const Article& a : run.articles) {
                // A few millimetres into the wall, or short of it, as a hand drops it.
                const double into = typed_ ? 0.0 : double(3 + int(random() % 6));
                double s = 0, depth = -into;
                if (a.over == -1) {
                    s = along;
                    along += a.width;
                    at.push_back(s);
                } else if (a.over == -2) {
                    s = wallAlong;
                    wallAlong += a.width;
                } else {
                    s = at[size_t(a.over)] + a.along;
                    depth = a.inset;
                }
                double x = side.x + s * side.ux + depth * nx;
                double y = side.y + s * side.uy + depth * ny;
                if (!a.turned) {
                    OBJECT o;
                    std::memset(&o, 0, sizeof o);
                    ASSERT_TRUE(o.InitFromReference(a.catalog, a.reference, 0, 0)) << a.reference;
                    const double w = o.ObjectToSceneUnit(o.size.x) / 2.0;
                    const double d = o.ObjectToSceneUnit(o.size.y) / 2.0;
                    x += w * side.ux + d * nx - w;
                    y += w * side.uy + d * ny - d;
                }
                (a.over == -1 ? base : a.over == -2 ? hung : setIn).push_back({&a, x, y});
            }
            // A run is laid from the end it is measured from, each unit against the last: a
            // drop lands on a pixel, so a last unit dropped into the gap left before a corner
            // or a front would find it a pixel's rounding too narrow. What is set into a unit
            // comes after the units.
            if (run.fromEnd) {
                std::reverse(base.begin(), base.end());
                std::reverse(hung.begin(), hung.end());
            }
            runIds_.emplace_back();
            for (const auto* group : {&base, &hung, &setIn})
                for (const Planned& p : *group) {
                    const int32_t id = Drop(*p.a, p.x, p.y, p.a->turned ? side.angle : 0.0,
                                            k.layWhileDropping);
                    ASSERT_GE(id, 0) << p.a->reference << " of " << k.name;
                    runIds_.back().push_back(id);
                }
        }
        // The worktop step lays it once more, then the linear articles of the demo's runs.
        SE1013(0, worktops, worktop, "0", 1);
        for (const char* linear : linears)
            SE1013(0, worktops, linear, "0", 1);
    }

    void Expect(const Kitchen& k, unsigned seed) {
        Lay(k, seed);
        if (HasFatalFailure()) return;
        ExpectChecked(k, seed);
    }

    // Checks the kitchen laid.
    void ExpectChecked(const Kitchen& k, unsigned seed) {
        std::vector<std::string> faults = kitchencheck::Check(Scene());
        for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
            faults.push_back(f);
        for (const std::string& f : kitchencheck::CheckElevations(Scene()))
            faults.push_back(f);
        std::ostringstream text;
        bool misplaced = false;
        for (const std::string& f : faults) {
            text << "  " << f << "\n";
            misplaced = misplaced || IsPlacingFault(f);
        }
        if (k.placingFault && misplaced) {
            skipped_.push_back(k.name + " in " + k.room + " (" + k.placingFault + ")");
            return;
        }
        EXPECT_TRUE(faults.empty()) << k.name << " in " << k.room << ", seed " << seed << ":\n"
                                    << text.str() << "the kitchen:\n"
                                    << kitchencheck::Describe(Scene());
    }

    // Runs every kitchen, then skips the test naming the placing faults that stopped some.
    void ExpectAll(const std::vector<Kitchen>& kitchens, unsigned seed) {
        for (const Kitchen& k : kitchens) {
            SCOPED_TRACE(k.room + ": " + k.name);
            Expect(k, seed);
        }
        if (skipped_.empty() || HasFailure()) return;
        std::string names;
        for (const std::string& n : skipped_)
            names += "\n  " + n;
        GTEST_SKIP() << "kitchens a placing fault still puts out of place:" << names;
    }

    // The length of the handles on white fronts in the picture of the view in that draw mode,
    // exported as the desktop shows it.
    size_t HandlesDrawn(int mode, int width, int height) {
        EXPECT_EQ(SV0000(0, mode), 1);
        HBITMAP image = orvex::CreateViewDibSection(Scene(), mode, width, height, 0xFFFFFF, 0, 0, 0,
                                                    0, 0.0, nullptr);
        EXPECT_NE(image, HBITMAP(0));
        const drawtest::Pixels p = image ? drawtest::OfSection(image) : drawtest::Pixels{};
        if (image) DIBSECTION_Destroy(image);
        return frontpixels::HandleColumns(p, frontpixels::IsWhiteFront, 2);
    }

    // The kitchen laid, then its perspectives with and without the floor, the camera turned
    // all round: the floor covers no pixel of a unit or a wall.
    void ExpectTheFloorHidesNoUnit(const Kitchen& kitchen);

    std::vector<std::string> skipped_;
    // The ids of the articles dropped for each run of the kitchen laid last, in its runs' order.
    std::vector<std::vector<int32_t>> runIds_;
    bool typed_ = false; // the units put where they belong, not a few millimetres off
    std::string worktops_ = "DEMO", worktop_ = "PT120";
};

std::string TemplateName(int sides) {
    std::string name;
    for (int s = 3; s >= 0; --s)
        name += char('0' + ((sides >> s) & 1));
    return name + ".SCN";
}

unsigned Seed() {
    if (const char* s = std::getenv("KITCHEN_SEED")) return unsigned(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

} // namespace

// A straight run along each wall of each template, away from its door.
TEST_F(DemoKitchens, AStraightRunOnEachWallOfEveryTemplate) {
    const unsigned seed = Seed();
    for (int sides = 1; sides < 16; ++sides) {
        for (int side = 0; side < 4; ++side) {
            if (!((sides >> (3 - side)) & 1)) continue;
            Kitchen k{"a run on wall " + std::to_string(side), TemplateName(sides), {}};
            k.runs.push_back({side, 300, BaseRun(true, true, false, false)});
            SCOPED_TRACE(k.room + ": " + k.name);
            Expect(k, seed);
        }
    }
}

// Units of a leg: base units (the sink or the hob set into the worktop over the first ones)
// and, on a wall without a window, wall units over them.
std::vector<Article> Leg(std::vector<Article> units, bool wallUnits) {
    std::vector<Article> a = units;
    if (wallUnits)
        for (const Article& u : units)
            if (u.over == -1 && u.width >= 450)
                a.push_back({"DEMO", u.width == 800 ? "MH2P080" : "MH1P060", u.width == 800 ? 800 : 600, -2});
    return a;
}

// L kitchens round the corner of two walls, each way: the leg that runs into the corner and
// the one that stops against its front (a blind corner); laid while dropping or once at the end.
std::vector<Kitchen> CornerKitchens() {
    // The sink and the hob over a unit away from the corner, whichever end of the leg it is.
    const std::vector<Article> sinkLeg = {{"DEMO", "MB1P060", 600},
                                          {"DEMO", "MB2P080", 800},
                                          {"DEMO", "EVIER", 800, 1, 20}};
    const std::vector<Article> sinkLegToCorner = {{"DEMO", "MB2P080", 800},
                                                  {"DEMO", "MB1P060", 600},
                                                  {"DEMO", "EVIER", 800, 0, 20}};
    const std::vector<Article> hobLeg = {{"DEMO", "MB1P060", 600},
                                         {"DEMO", "MB1P060", 600},
                                         {"DEMO", "PLAQUE", 600, 1, 20}};
    const std::vector<Article> hobLegToCorner = {{"DEMO", "MB1P060", 600},
                                                 {"DEMO", "MB1P060", 600},
                                                 {"DEMO", "PLAQUE", 600, 0, 20}};
    // A leg into the corner stops a few millimetres short of the side wall; one against it
    // is below, with the placing faults.
    constexpr double kCorner = 4;
    std::vector<Kitchen> kitchens;
    for (bool whileDropping : {true, false}) {
        // The blind leg a centimetre clear of the other's front; abutting it below.
        constexpr double kBlind = 590;
        const std::string how = whileDropping ? ", the worktop laid at each drop" : ", laid once";
        // 0011: the bottom wall and the left one, the window in the left one.
        kitchens.push_back({"L, the bottom leg into the corner" + how, "0011.SCN",
                            {{2, kCorner, Leg(hobLeg, true), false},
                             {3, kBlind, Leg(sinkLegToCorner, false), false, true}},
                            whileDropping});
        kitchens.push_back({"L, the left leg into the corner" + how, "0011.SCN",
                            {{3, kCorner, Leg(sinkLegToCorner, false), false, true},
                             {2, kBlind, Leg(hobLeg, true), false}},
                            whileDropping});
        // 0110: the right wall (its door away from the corner) and the bottom one.
        kitchens.push_back({"L, the right leg into the corner" + how, "0110.SCN",
                            {{1, kCorner, Leg(hobLeg, false), false},
                             {2, kBlind, Leg(sinkLegToCorner, true), false, true}},
                            whileDropping});
        kitchens.push_back({"L, the bottom leg into the corner" + how, "0110.SCN",
                            {{2, kCorner, Leg(sinkLegToCorner, true), false, true},
                             {1, kBlind, Leg(hobLeg, false), false}},
                            whileDropping});
        // 0111: a U on the bottom wall, with legs up the left and right walls.
        kitchens.push_back({"U" + how, "0111.SCN",
                            {{2, kCorner, Leg({{"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800},
                                         {"DEMO", "MB2P080", 800}, {"DEMO", "MB2P080", 800},
                                         {"DEMO", "MB2P080", 800}, {"DEMO", "EVIER", 800, 2, 20}},
                                        false), false},
                             {3, kBlind, Leg(hobLegToCorner, true), false, true},
                             {1, kBlind, Leg({{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P045", 450}}, false),
                              false}},
                            whileDropping});
    }
    return kitchens;
}

TEST_F(DemoKitchens, LAndUKitchensRoundTheirCorners) {
    ExpectAll(CornerKitchens(), Seed());
}

// The same L kitchens with the legs dropped against the side wall and the blind leg against
// the other's front: each unit ends flush in its corner or against the front, inside the room.
TEST_F(DemoKitchens, LKitchensDroppedRightIntoTheirCorners) {
    std::vector<Kitchen> kitchens;
    for (Kitchen k : CornerKitchens()) {
        if (k.name[0] != 'L') continue;
        k.name += ", the legs abutting";
        for (WallRun& run : k.runs)
            run.start = run.start > 100 ? 580 : 0;
        kitchens.push_back(k);
    }
    ExpectAll(kitchens, Seed());
}

// The same L kitchens with the blind leg dropped short of the other leg's front, by less than
// the reach of a run's free end: the worktop turns the corner over the gap once, the corner
// unit under one piece, and its edge strip runs along the fronts that face the room.
TEST_F(DemoKitchens, LKitchensWithTheBlindLegShortOfTheCorner) {
    std::vector<Kitchen> kitchens;
    for (const int gap : {120, 280})
        for (Kitchen k : CornerKitchens()) {
            if (k.name[0] != 'L') continue;
            k.name += ", the blind leg " + std::to_string(gap) + " mm short of the corner";
            for (WallRun& run : k.runs)
                if (run.start > 100) run.start = 580 + gap;
            kitchens.push_back(k);
        }
    ExpectAll(kitchens, Seed());
}

// Kitchens in rooms whose walls were laid counter-clockwise: a straight run on each wall of the
// closed room (its units turned each of the four ways) and the L kitchens round their corners,
// legs into the corner and abutting.
TEST_F(DemoKitchens, KitchensInCounterClockwiseRooms) {
    std::vector<Kitchen> kitchens;
    for (int side = 0; side < 4; ++side) {
        Kitchen k{"a run on wall " + std::to_string(side), "1111.SCN", {}};
        k.runs.push_back({side, 300, BaseRun(true, true, false, false), false});
        kitchens.push_back(k);
    }
    for (Kitchen k : CornerKitchens()) {
        // Laid the other way, the walls stand inside the template's box, the room 500 mm
        // narrower: the U's 3.8 m back run no longer fits between its side walls.
        if (k.name[0] == 'U') continue;
        kitchens.push_back(k);
        k.name += ", the legs abutting";
        for (WallRun& run : k.runs)
            run.start = run.start > 100 ? 580 : 0;
        kitchens.push_back(k);
    }
    for (Kitchen& k : kitchens) {
        k.counterClockwise = true;
        k.name += ", walls laid counter-clockwise";
    }
    ExpectAll(kitchens, Seed());
}

// The L and U kitchens round their corners, walls either way, saved and opened again: every
// check that held on the kitchen as laid holds on the kitchen opened, its walls' elevations
// included, before any view of it was drawn (the elevations of a scene opened show each unit
// against its wall as those of the scene laid did).
TEST_F(DemoKitchens, EveryCheckHoldsOnTheKitchenSavedAndOpenedAgain) {
    const unsigned seed = Seed();
    std::vector<Kitchen> kitchens;
    for (const bool counterClockwise : {false, true})
        for (Kitchen k : CornerKitchens()) {
            // Laid the other way, the U's back run no longer fits between its side walls.
            if (!k.layWhileDropping || (counterClockwise && k.name[0] == 'U')) continue;
            k.counterClockwise = counterClockwise;
            if (counterClockwise) k.name += ", walls laid counter-clockwise";
            kitchens.push_back(k);
        }
    for (const Kitchen& k : kitchens) {
        SCOPED_TRACE(k.room + ": " + k.name);
        Lay(k, seed);
        if (HasFatalFailure()) return;
        {
            SCOPED_TRACE("as laid");
            ExpectChecked(k, seed);
        }
        const std::string saved = copy_.Path("reopened.scn");
        ASSERT_EQ(SF1001(0, saved.c_str()), 1);
        ASSERT_EQ(SF1000(0, saved.c_str()), 1);
        SCOPED_TRACE("saved and opened again");
        ExpectChecked(k, seed);
    }
}

// The hob and the sink released with their outlines over a wall, as a hand drops them: over the
// wall behind their units, turned as the units or not turned at all, and over the side wall
// where their unit stands in the corner. Each lands in its unit, out of the walls and inside the
// worktop, in the room of the bottom and left walls and in the closed room laid counter-clockwise.
TEST_F(DemoKitchens, HobAndSinkReleasedOverTheWallsLandInTheirUnits) {
    auto overTheWall = [](bool turned) {
        std::vector<Article> run = BaseRun(true, true, false, false);
        for (Article& a : run)
            if (a.over >= 0) {
                a.inset = turned ? -165 : -310;
                a.turned = turned;
            }
        return run;
    };
    auto how = [](bool turned) {
        return std::string(turned ? ", turned as their units" : ", not turned");
    };
    std::vector<Kitchen> kitchens;
    for (bool turned : {true, false})
        for (int side : {2, 3})
            kitchens.push_back({"hob and sink over wall " + std::to_string(side) + how(turned),
                                "0011.SCN",
                                {{side, 300, overTheWall(turned)}}});
    // The run from the corner of the bottom and left walls: the hob over the side wall, 200 mm
    // past the end of its unit, the sink over the wall behind its own.
    for (bool fromEnd : {false, true}) {
        std::vector<Article> run = {{"DEMO", "MB1P060", 600},
                                    {"DEMO", "MB2P080", 800},
                                    {"DEMO", "PLAQUE", 600, fromEnd ? 1 : 0, 20},
                                    {"DEMO", "EVIER", 800, fromEnd ? 0 : 1, -165}};
        if (fromEnd) std::swap(run[0], run[1]);
        run[2].along = fromEnd ? 200 : -200;
        kitchens.push_back(
            {std::string("the hob over the side wall in the corner, the run on wall ") +
                 (fromEnd ? "3" : "2"),
             "0011.SCN",
             {{fromEnd ? 3 : 2, 0, Leg(run, !fromEnd), false, fromEnd}}});
    }
    for (int side = 0; side < 4; ++side) {
        Kitchen k{"hob and sink over wall " + std::to_string(side) + how(side % 2 == 0) +
                      ", walls laid counter-clockwise",
                  "1111.SCN",
                  {{side, 300, overTheWall(side % 2 == 0), false}}};
        k.counterClockwise = true;
        kitchens.push_back(k);
    }
    ExpectAll(kitchens, Seed());
}

// The oven column at the room's open edge: a run along a side wall that stops where the wall
// ends, the column at that end, in the rooms open at the top on their left (0011) and right
// (0110), with its walls as stored and laid counter-clockwise.
TEST_F(DemoKitchens, TheOvenColumnAtTheRoomsOpenEdge) {
    const std::vector<Article> leftRun = {{"DEMO", "COF060", 600},
                                          {"DEMO", "MB1P060", 600},
                                          {"DEMO", "MB1P060", 600},
                                          {"DEMO", "PLAQUE", 600, 2, 20}};
    std::vector<Article> rightRun = {{"DEMO", "MB1P060", 600},
                                     {"DEMO", "MB1P060", 600},
                                     {"DEMO", "COF060", 600},
                                     {"DEMO", "PLAQUE", 600, 0, 20}};
    std::vector<Kitchen> kitchens;
    for (bool counterClockwise : {false, true}) {
        const std::string how = counterClockwise ? ", walls laid counter-clockwise" : "";
        kitchens.push_back({"the column at the left wall's open end" + how, "0011.SCN",
                            {{3, 0, leftRun, false}}});
        kitchens.push_back({"the column at the right wall's open end" + how, "0110.SCN",
                            {{1, 0, rightRun, false, true}}});
        kitchens.back().counterClockwise = kitchens[kitchens.size() - 2].counterClockwise =
            counterClockwise;
    }
    ExpectAll(kitchens, Seed());
}

// DEMO2's built-in appliances in a run of DEMO's units: the integrated dishwasher under the
// worktop among the base units, the hood over the hob among the wall units.
TEST_F(DemoKitchens, BuiltInAppliancesOfTheSecondCatalogue) {
    const unsigned seed = Seed();
    for (const char* room : {"0010.SCN", "1000.SCN"}) {
        Kitchen k{"a run with the dishwasher and the hood", room,
                  {{std::string(room) == "0010.SCN" ? 2 : 0, 300, BaseRun(true, true, true, true)}}};
        SCOPED_TRACE(k.room + ": " + k.name);
        Expect(k, seed);
    }
}

namespace {

// A small catalogue of another maker, made here through the engine's catalogue calls, whose
// data is unlike the demo's: shallower and taller base units on a higher plinth, wall units
// hung lower, a worktop with a side overhang as well as a front one following a contour of
// another code, linear articles of their own (the edge strip following the worktop's own
// contour code). The outline types are the installation's.
constexpr const char* kSecondMaker = "AUTRE";
constexpr int kUnitsContour = 2;   // plinth and cornice: sides and front of the units
constexpr int kWorktopContour = 3; // the worktop: the units' front
constexpr int kEdgeContour = 4;    // the edge strip: round the worktop

bool Trace(demo::CatalogueBuilder& b, int drawing, int code, int texture, bool sides,
           int inset = 0) {
    using demo::DrawingPoint;
    std::vector<VPOINT2D> points;
    if (sides) points.push_back(DrawingPoint(1, 1, 0, 0, 1, 0));
    points.push_back(DrawingPoint(1, 1, 0, 1, 1, -inset));
    points.push_back(DrawingPoint(0, 1, 0, 1, 1, -inset));
    if (sides) points.push_back(DrawingPoint(0, 1, 0, 0, 1, 0));
    return b.c()->Build2DPrimitive(0, drawing, primkind::kPolyline, 0, 35 + code, texture, nullptr,
                                   nullptr, points.data(), int(points.size())) == 1;
}

int32_t Price(int width) {
    return 100 * width + 1999;
}

std::string MakeSecondMaker(const std::string& path) {
    demo::CatalogueBuilder b;
    b.Property(0, "Autre fabricant");
    b.Property(1, kSecondMaker);
    b.Property(2, "EUR");
    const int white = b.Texture("Blanc", "blanc.bmp", 0xF0F0F0);
    const int symbol = b.SymbolTexture("Symbole", 0xD0E0F0, 0x303030);
    const int pen = b.OutlineTexture("Contour", 0x303030, 0);
    const int unitPlan = b.Plan("Meuble", symbol);
    const int worktopPlan = b.Plan("Plan", symbol);
    const int box = b.Box("Boite");
    const int profile = b.WorktopProfile("Profil", 11, white);
    if (!Trace(b, unitPlan, kUnitsContour, pen, true) ||
        !Trace(b, unitPlan, kWorktopContour, pen, false, 1) ||
        !Trace(b, worktopPlan, kEdgeContour, pen, true))
        return "contours";
    const int units = b.Category("Meubles", "MEU");
    const int tops = b.Category("Plans", "PLA");
    const int linear = b.Category("Lineaires", "LIN");

    demo::BlockSpec spec{"BAS"};
    spec.flags = BLOCKF_PRICED | BLOCKF_WIDTH_VARIABLE;
    spec.drawing2D = unitPlan;
    spec.drawing3D = box;
    spec.texture = white;
    spec.altitude = 150;
    const int base = b.Block(units, "Bas", spec);
    b.Elements(units, base, "B", demo::Widths{400, 900, 100, 450, 750}, Price);
    spec.code = "HAUT";
    spec.installation = 1;
    spec.altitude = 2100;
    const int wall = b.Block(units, "Haut", spec);
    b.Elements(units, wall, "H", demo::Widths{400, 900, 100, 300, 600}, Price);

    spec = demo::BlockSpec{"PLAN"};
    spec.kind = 5;
    spec.flags = BLOCKF_PRICED | BLOCKF_WIDTH_VARIABLE;
    spec.drawing2D = worktopPlan;
    spec.drawing3D = profile;
    spec.texture = white;
    spec.linearType = 1;
    spec.contourCode = kWorktopContour;
    spec.frontOverhang = 30 + 1;
    spec.sideOverhang = 20;
    spec.altitude = 900;
    const int top = b.Block(tops, "Plan", spec);
    b.Elements(tops, top, "P", demo::Widths{1000, 4000, 500, 480, 30}, Price);

    struct Linear {
        const char* code;
        uint8_t type;
        int contour, depth, height;
    } const linears[] = {{"PLI", 0, kUnitsContour, 25, 150},
                         {"COR", 2, kUnitsContour, 20, 40},
                         {"CHA", 4, kEdgeContour, 3, 30}};
    for (const Linear& l : linears) {
        spec = demo::BlockSpec{l.code};
        spec.kind = 6;
        spec.flags = BLOCKF_PRICED | BLOCKF_WIDTH_VARIABLE;
        spec.drawing2D = unitPlan;
        spec.drawing3D = box;
        spec.texture = white;
        spec.linearType = l.type;
        spec.contourCode = uint8_t(l.contour);
        spec.subKind = 1;
        spec.pricing = 1; // by the length laid, per metre
        const int block = b.Block(linear, l.code, spec);
        b.Element(linear, block, (std::string(l.code) + "300").c_str(), 3000, l.depth, l.height,
                  900);
    }
    if (!b.Ok()) return b.Error();
    return b.Save(path) ? std::string() : b.Error();
}

} // namespace

// A straight run and an L of the other maker's units, its worktop laid with both overhangs and
// its own linear articles.
TEST_F(DemoKitchens, AnotherMakersCatalogueOfOtherSizes) {
    ASSERT_EQ(MakeSecondMaker(copy_.Path(std::string(kSecondMaker) + ".CAT")), "");
    const std::vector<Article> run = {{kSecondMaker, "B060", 600},
                                      {kSecondMaker, "B090", 900},
                                      {kSecondMaker, "B040", 400},
                                      {kSecondMaker, "H060", 600, -2},
                                      {kSecondMaker, "H090", 900, -2}};
    const std::vector<Article> leg = {{kSecondMaker, "B080", 800}, {kSecondMaker, "B050", 500}};
    const std::vector<Kitchen> kitchens = {
        {"the other maker's run", "0010.SCN", {{2, 300, run}}},
        {"the other maker's L", "0011.SCN",
         {{2, 4, run, false}, {3, 460, leg, false, true}}}};
    const unsigned seed = Seed();
    for (const Kitchen& k : kitchens) {
        SCOPED_TRACE(k.name);
        Lay(k, seed, kSecondMaker, "P100", {"PLI300", "COR300", "CHA300"});
        if (HasFatalFailure()) return;
        ExpectChecked(k, seed);
    }
}

namespace {

// The kitchens of units put by their positions, as the object panel puts them: each article
// dropped in the middle of the room without the collision push, then moved to its place by
// its position fields; the worktop taken off before and laid again after each when asked.
class PositionedKitchens : public DemoKitchens {
  protected:
    PositionedKitchens() { typed_ = true; }

    int32_t Drop(const Article& a, double x, double y, double angle, bool layWorktop) override {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!o.InitFromReference(a.catalog, a.reference, 0, 0)) return -1;
        if (layWorktop) SE1013(0, worktops_.c_str(), worktop_.c_str(), "0", 0);
        const int32_t id =
            SE1011(0, a.catalog, a.reference, 0, o.size.x, o.size.y, o.size.z,
                   demotest::kDropPixelsX, demotest::kDropPixelsY, demotest::kDropPixelsX / 2,
                   demotest::kDropPixelsY / 2, o.pos.z, o.altitudeType, angle, 0, 0, 0);
        if (id < 0) return id;
        const std::string px = std::to_string(std::lround(x)), py = std::to_string(std::lround(y));
        if (SO1003(0, id, 21, px.c_str()) != 1 || SO1003(0, id, 22, py.c_str()) != 1) return -1;
        // It stands where its position put it, not where it was dropped.
        const OBJECT* placed = Scene()->UseObject(Scene()->GetObjectRankFromId(id));
        EXPECT_TRUE(placed && placed->pos.x == std::lround(x) && placed->pos.y == std::lround(y))
            << a.reference;
        if (layWorktop) SE1013(0, worktops_.c_str(), worktop_.c_str(), "0", 1);
        return id;
    }
};

} // namespace

// A straight run on each wall, the L kitchens either way round their corner and the U, their
// units put by position: each run's worktop covers its units' tops once, at their top.
TEST_F(PositionedKitchens, RunsLsAndUsPutByPosition) {
    std::vector<Kitchen> kitchens;
    for (int side = 0; side < 4; ++side) {
        kitchens.push_back({"a run on wall " + std::to_string(side), "1111.SCN", {}});
        kitchens.back().runs.push_back({side, 300, BaseRun(true, true, false, false)});
    }
    for (const Kitchen& k : CornerKitchens())
        kitchens.push_back(k);
    for (Kitchen& k : kitchens)
        k.name += ", put by position";
    ExpectAll(kitchens, Seed());
}

namespace {

std::string Info(int32_t id, int info) {
    char text[256] = {};
    SO1002(0, id, info, text, sizeof text);
    return text;
}

std::string UnitPrice(int32_t id) {
    char text[256] = {};
    SO1000(0, id, "@Object.SellingUnitPriceVATIncl(2)", text, sizeof text);
    return text;
}

} // namespace

// A worktop put by hand and lengthened through its width box, as the object panel does: it
// keeps the length typed up to the longest slab and takes the shortest slab that holds it,
// priced as that slab; at a slab's own length it is that slab at its list price; past the
// longest slab the length is refused and the worktop stays as it was.
TEST_F(DemoKitchens, AWorktopLengthenedByHandTakesTheSlabThatHoldsIt) {
    ASSERT_EQ(SF1000(0, copy_.Path("0010.SCN").c_str()), 1);
    ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
    auto put = [](const char* reference, int length, int y) {
        return SE1012(0, "DEMO", reference, 0, length, 650, 38, -1000, y, 820, 0, 0.0, 0, 0, 0);
    };
    // Slabs of the catalogue's own lengths, for their list prices.
    const std::string listed[] = {UnitPrice(put("PT180", 1800, -800)),
                                  UnitPrice(put("PT240", 2400, -100)),
                                  UnitPrice(put("PT300", 3000, 600)),
                                  UnitPrice(put("PT410", 4100, 1300))};
    ASSERT_FALSE(listed[0].empty());
    ASSERT_NE(listed[0], listed[1]);
    ASSERT_NE(listed[1], listed[2]);
    ASSERT_NE(listed[2], listed[3]);
    const int32_t id = put("PT120", 1200, 2000);
    ASSERT_GT(id, 0);
    struct Case {
        const char* typed;
        const char* length;    // what the width box reads after
        const char* reference; // the slab it takes
        const std::string* price;
    } const cases[] = {
        {"1500", "1500", "PT180", &listed[0]},  {"1800", "1800", "PT180", &listed[0]},
        {"1801", "1801", "PT240", &listed[1]},  {"2400", "2400", "PT240", &listed[1]},
        {"3000", "3000", "PT300", &listed[2]},  {"4100", "4100", "PT410", &listed[3]},
        {"4300", "4100", "PT410", &listed[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SO1003(0, id, 12, c.typed);
        EXPECT_EQ(Info(id, 12), c.length);
        EXPECT_EQ(Info(id, 8), c.reference);
        EXPECT_EQ(UnitPrice(id), *c.price);
    }
    EXPECT_TRUE(kitchencheck::CheckEstimate(0, Scene()).empty());
}

// The kitchens of the templates as the photo and the 3D renderers draw them from the camera
// each template opens with: a run along its first wall, and an L round the corner of its
// first two walls when they meet. The light of each template falls on its walls that carry
// units: the mean brightness of the pixels drawn stays within a band about that of the
// straight run against the top wall (the light the demo was first set up for).
TEST_F(DemoKitchens, EveryTemplatesKitchenIsLitLikeTheStraightRun) {
    constexpr int W = 480, H = 360;
    const std::vector<Article> run = {{"DEMO", "MB1P060", 600},
                                      {"DEMO", "MB2P080", 800},
                                      {"DEMO", "MB1P060", 600},
                                      {"DEMO", "MH1P060", 600, -2},
                                      {"DEMO", "MH2P080", 800, -2}};
    const std::vector<Article> leg = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P060", 600}};
    // The mean brightness (red + green + blue) of what the renderer drew, the background left
    // out: the photo renderer's and the 3D renderer's.
    auto brightness = [&](int drawMode, const std::string& name) {
        const std::string file = copy_.Path(drawMode == 6 ? "lit-photo.bmp" : "lit-3d.bmp");
        {
            const testsupport::RendererStandIn renderer(drawMode, ORVEX_OK_STANDIN_DIR,
                                                        ORVEX_D3_STANDIN_DIR);
            EXPECT_EQ(SV0000(0, drawMode), 1);
            EXPECT_EQ(SF1005(0, file.c_str(), W, H, "FFFFFF", 0, -1, 1), 1);
        }
        const demotest::Bitmap picture(testsupport::ReadHostFile(file));
        EXPECT_EQ(picture.error, "");
        // The whole picture, its left half and its right half.
        std::array<double, 3> sum{}, n{};
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const uint32_t c = picture.pixels[i];
            if ((c & 0xFFFFFF) == 0xFFFFFF) continue;
            const double v = double((c >> 16) & 0xFF) + double((c >> 8) & 0xFF) + double(c & 0xFF);
            const size_t half = int(i % size_t(W)) < W / 2 ? 1 : 2;
            for (size_t k : {size_t(0), half}) {
                sum[k] += v;
                n[k] += 1;
            }
        }
        EXPECT_GT(n[0] * 4, double(picture.pixels.size())) << "the kitchen is hardly in the picture";
        if (const char* keep = std::getenv("DEMO_KITCHENS_KEEP_VIEWS"))
            std::filesystem::copy_file(file, std::string(keep) + "/" + name + "-" +
                                                 std::filesystem::path(file).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::array<double, 3> mean{};
        for (size_t k = 0; k < 3; ++k)
            mean[k] = n[k] > 0 ? sum[k] / n[k] : 0.0;
        return mean;
    };
    double reference[2] = {0, 0};
    // The top wall's template first: its run is the reference.
    std::vector<int> templates = {8};
    for (int sides = 1; sides < 16; ++sides)
        if (sides != 8) templates.push_back(sides);
    for (const int template_ : templates) {
        std::vector<int> walls;
        for (int side = 0; side < 4; ++side)
            if ((template_ >> (3 - side)) & 1) walls.push_back(side);
        std::vector<Kitchen> kitchens = {
            {"a run on wall " + std::to_string(walls[0]), TemplateName(template_),
             {{walls[0], 300, run}}}};
        // Two walls meeting at a corner: the second follows the first round the room.
        for (size_t k = 0; k + 1 < walls.size(); ++k)
            if ((walls[k] + 1) % 4 == walls[k + 1] || (walls[k + 1] + 1) % 4 == walls[k]) {
                const bool firstLeads = (walls[k] + 1) % 4 == walls[k + 1];
                const int into = firstLeads ? walls[k] : walls[k + 1];
                const int out = firstLeads ? walls[k + 1] : walls[k];
                kitchens.push_back({"an L on walls " + std::to_string(into) + " and " +
                                        std::to_string(out),
                                    TemplateName(template_),
                                    {{into, 4, leg, false}, {out, 590, leg, false, true}}});
                break;
            }
        for (const Kitchen& k : kitchens) {
            SCOPED_TRACE(k.room + ": " + k.name);
            Lay(k, 1);
            if (HasFatalFailure()) return;
            for (const int mode : {6, 8}) {
                SCOPED_TRACE(mode == 6 ? "photo renderer" : "3D renderer");
                const std::array<double, 3> b = brightness(mode, k.room + "-" + k.name);
                double& ref = reference[mode == 6 ? 0 : 1];
                if (ref == 0) {
                    ref = b[0];
                    EXPECT_GT(ref, 3 * 90.0) << "the straight run itself is dark";
                    continue;
                }
                // The whole picture, and each half: an L's legs stand on either side of the
                // corner the camera looks at, and each is lit.
                for (size_t part = 0; part < 3; ++part) {
                    SCOPED_TRACE(part == 0 ? "whole" : part == 1 ? "left half" : "right half");
                    EXPECT_GT(b[part], 0.8 * ref) << "darker than the straight run (" << ref << ")";
                    EXPECT_LT(b[part], 1.25 * ref) << "brighter than the straight run (" << ref << ")";
                }
            }
        }
    }
}

// The L of template 0011 in the perspectives the desktop's 3D view shows (the quick one while
// the camera turns, then the hidden faces), the camera turned all round as the ">>" button
// turns it: the floor lies under everything, so it never hides a unit. Wherever the picture
// without the floor shows a unit or a wall, the picture with it shows the same.
TEST_F(DemoKitchens, TheFloorHidesNoUnitWhereverTheCameraTurns) {
    const std::vector<Article> leg = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P060", 600}};
    ExpectTheFloorHidesNoUnit(
        {"an L", "0011.SCN", {{2, 4, leg, false}, {3, 590, leg, false, true}}});
    // With the sink on the leg the camera turns toward: its bowl pierces its unit's top, which
    // the unit's door touches in the picture.
    SCOPED_TRACE("the L with the sink");
    ExpectTheFloorHidesNoUnit(CornerKitchens()[2]);
}

void DemoKitchens::ExpectTheFloorHidesNoUnit(const Kitchen& kitchen) {
    constexpr int W = 640, H = 480;
    Lay(kitchen, 1);
    ASSERT_FALSE(HasFatalFailure());
    int32_t floor = -1;
    for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
        char section[64] = {};
        SO1002(0, Scene()->UseObject(r)->id, 3, section, sizeof section);
        if (std::string(section) == "@FL") floor = Scene()->UseObject(r)->id;
    }
    ASSERT_GE(floor, 0);
    auto picture = [&](const std::string& name) {
        const std::string file = copy_.Path(name + ".bmp");
        EXPECT_EQ(SF1005(0, file.c_str(), W, H, "FFFFFF", 0, -1, 1), 1);
        if (const char* keep = std::getenv("DEMO_KITCHENS_KEEP_VIEWS"))
            std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
        return demotest::Bitmap(testsupport::ReadHostFile(file));
    };
    const std::string selection = std::to_string(floor);
    for (int turn = 0; turn < 360; turn += 30)
    for (const int mode : {3, 4}) {
        SCOPED_TRACE(testing::Message() << "turned by " << turn << ", draw mode " << mode);
        ASSERT_EQ(SV0000(0, mode), 1);
        if (turn && mode == 3) {
            ASSERT_EQ(SV0004(0, SV0002(0) + 30), 1);
        }
        const std::string name = std::to_string(turn) + "-" + std::to_string(mode);
        const demotest::Bitmap with = picture("floor-" + name);
        ASSERT_EQ(SSL003(0, selection.c_str()), 1);
        ASSERT_EQ(SSL010(0), 1);
        const demotest::Bitmap without = picture("no-floor-" + name);
        ASSERT_EQ(SSL003(0, selection.c_str()), 1);
        ASSERT_EQ(SSL011(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        ASSERT_EQ(with.pixels.size(), without.pixels.size());
        size_t drawn = 0, hidden = 0;
        for (size_t i = 0; i < with.pixels.size(); ++i) {
            if ((without.pixels[i] & 0xFFFFFF) == 0xFFFFFF) continue;
            ++drawn;
            hidden += with.pixels[i] != without.pixels[i];
        }
        ASSERT_GT(drawn, with.pixels.size() / 100);
        EXPECT_LT(hidden * 500, drawn) << hidden << " of " << drawn << " pixels hidden by the floor";
    }
}

// The demo's straight run and an L laid as the desktop lays them, white units with bar handles:
// from the view's own camera, the flat decor shows every handle the hidden faces show (nine
// tenths of their length at least), though their catalogue is read from its file on demand.
TEST_F(DemoKitchens, TheFlatDecorShowsTheHandlesOfTheHiddenFaces) {
    constexpr int W = 800, H = 600;
    const std::vector<Kitchen> kitchens = {
        {"a straight run", "0010.SCN", {{2, 300, BaseRun(true, true, false, false)}}},
        CornerKitchens()[0]};
    for (const Kitchen& k : kitchens) {
        SCOPED_TRACE(k.name);
        Lay(k, 1);
        if (HasFatalFailure()) return;
        const size_t hidden = HandlesDrawn(4, W, H);
        EXPECT_GT(hidden, 100u) << "the handles are in the picture";
        const size_t decor = HandlesDrawn(9, W, H);
        // Not more: the flat decor still draws the fronts beyond the field that clips the hidden
        // faces, and their handles with them.
        EXPECT_GE(double(decor), 0.9 * double(hidden)) << "the flat decor loses handles";
    }
}

// The L kitchens, seen from the camera their template opens with and turned all round it: the
// hidden faces show the doors' handles the flat decor shows (all but a few hundredths of their
// length), on the leg with the sink as on the other. A sink bowl pierces its unit's
// top, and the door touches that top's edge in the picture: taken for an order, that touch
// had the bowl drawn over the door and its handles.
TEST_F(DemoKitchens, TheHiddenFacesShowTheHandlesOfTheFlatDecor) {
    constexpr int W = 800, H = 600;
    const std::vector<Kitchen> all = CornerKitchens();
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(all[k].room + ": " + all[k].name);
        Lay(all[k], 1);
        if (HasFatalFailure()) return;
        for (int turn = 0; turn < 360; turn += 45) {
            SCOPED_TRACE(testing::Message() << "turned by " << turn);
            if (turn) {
                ASSERT_EQ(SV0000(0, 4), 1);
                ASSERT_EQ(SV0004(0, SV0002(0) + 45), 1);
            }
            const size_t hidden = HandlesDrawn(4, W, H), decor = HandlesDrawn(9, W, H);
            EXPECT_GE(double(hidden), 0.93 * double(decor)) << "the hidden faces lose handles";
        }
    }
}

// Each wall's elevation, opened through the calls the desktop makes (the wall selected, the
// elevation mode set, the picture exported), frames that wall the same whether it is the first
// elevation shown since the room was opened or comes after another wall's.
TEST_F(DemoKitchens, TheFirstElevationIsFramedAsTheNext) {
    constexpr int W = 480, H = 360;
    const std::vector<Article> leg = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P060", 600},
                                      {"DEMO", "MH1P060", 600, -2}};
    Lay({"an L", "0011.SCN", {{2, 4, leg, false}, {3, 590, leg, false, true}}}, 1);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int32_t> walls;
    for (int r = 0; r < Scene()->GetObjectNb(); ++r)
        if (Scene()->UseObject(r)->kind == OBJTYPE_WALL && !(Scene()->UseObject(r)->state & kObjDeleted))
            walls.push_back(+Scene()->UseObject(r)->id);
    ASSERT_GE(walls.size(), 2u);
    const std::string kitchen = copy_.Path("first-elevation.SCN");
    ASSERT_EQ(SF1001(0, kitchen.c_str()), 1);
    // The box of what the elevation of a wall draws, in pixels: left, top, right, bottom.
    auto framing = [&](int32_t wall) {
        EXPECT_EQ(SO1018(0, wall, 0), 1);
        EXPECT_EQ(SV0000(0, 1), 1);
        const std::string file = copy_.Path("elevation.bmp");
        EXPECT_EQ(SF1005(0, file.c_str(), W, H, "FFFFFF", 0, -1, 1), 1);
        const demotest::Bitmap picture(testsupport::ReadHostFile(file));
        EXPECT_EQ(picture.error, "");
        std::array<int, 4> box{W, H, -1, -1};
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            if ((picture.pixels[i] & 0xFFFFFF) == 0xFFFFFF) continue;
            const int x = int(i % size_t(W)), y = int(i / size_t(W));
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                   std::max(box[3], y)};
        }
        return box;
    };
    for (const int32_t first : {walls.front(), walls.back()}) {
        SCOPED_TRACE("wall #" + std::to_string(first) + " shown first");
        ASSERT_EQ(SF1000(0, kitchen.c_str()), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        const std::array<int, 4> fresh = framing(first);
        framing(first == walls.front() ? walls.back() : walls.front());
        const std::array<int, 4> again = framing(first);
        // The wall fills the picture's width, margin aside, each time alike.
        EXPECT_GT(fresh[2] - fresh[0], W / 2);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(fresh[k], again[k], 2) << "side " << k << " of the drawn box";
    }
}

// ---- worktops over long runs, on both ranges, round corners with the sink, over single units ----

namespace {

// The worktop ranges of the demo: the 38 mm one and the 60 mm one, by their shortest slab.
constexpr const char* kWorktopRanges[] = {"PT120", "PE120"};

class WorktopKitchens : public DemoKitchens {
  protected:
    // A room template typed to another size, kept in the private copy under a name of its own
    // for kitchens to be laid in.
    std::string Sized(const char* room, int width, int depth) {
        EXPECT_EQ(SF1000(0, copy_.Path(room).c_str()), 1);
        EXPECT_EQ(SS0002(0, "@Scene.Width()", std::to_string(width).c_str()), 1);
        EXPECT_EQ(SS0002(0, "@Scene.Depth()", std::to_string(depth).c_str()), 1);
        // The floor spread under the whole room, as the room step lays it.
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* o = Scene()->UseObject(r);
            if (o->kind != OBJTYPE_STANDARD || (o->state & kObjDeleted) || o->pos.z > 0 ||
                std::strncmp(o->reference, "SOL", 3) != 0)
                continue;
            o->pos.x = -width / 2;
            o->pos.y = -depth / 2;
            o->size.x = width;
            o->size.y = depth;
            orvex::UpdateObject(Scene(), r, 0);
        }
        const std::string name =
            std::to_string(width) + "x" + std::to_string(depth) + "-" + room;
        EXPECT_EQ(SF1001(0, copy_.Path(name).c_str()), 1);
        return name;
    }

    // The messages the engine gave about worktops it could not lay.
    static std::vector<std::string> WorktopMessages() {
        std::vector<std::string> texts;
        for (const orvex::MessageBoxRecord& m : orvex::MessageBoxLog())
            if (m.text.find("plan de travail") != std::string::npos) texts.push_back(m.text);
        return texts;
    }

    // Each kitchen laid with the worktop of that range (and the demo's linear articles) and
    // checked whole, without a word about a worktop that could not be laid.
    void ExpectOn(const std::vector<Kitchen>& kitchens, const char* worktop, unsigned seed) {
        for (const Kitchen& k : kitchens) {
            SCOPED_TRACE(k.room + ": " + k.name + ", worktop " + worktop);
            orvex::ClearMessageBoxLog();
            Lay(k, seed, "DEMO", worktop);
            if (HasFatalFailure()) return;
            ExpectChecked(k, seed);
            for (const std::string& m : WorktopMessages())
                ADD_FAILURE() << "told: " << m;
        }
    }

    // The live objects of a reference, by rank.
    std::vector<int> RanksOf(const char* reference) {
        std::vector<int> ranks;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (!(o->state & (kObjDeleted | kObjComponent)) &&
                std::string(o->reference, strnlen(o->reference, sizeof o->reference)) == reference)
                ranks.push_back(r);
        }
        return ranks;
    }
};

// Base units making a run of that many millimetres (a multiple of 50), widest first.
std::vector<Article> UnitsOf(int length) {
    std::vector<Article> a;
    while (length >= 1200) {
        a.push_back({"DEMO", "MB2P120", 1200});
        length -= 1200;
    }
    static const char* const kTwoDoors[] = {"MB2P060", "MB2P070", "MB2P080", "MB2P090",
                                            "MB2P100", "MB2P110"};
    if (length >= 600) {
        a.push_back({"DEMO", kTwoDoors[(length - 600) / 100], length - length % 100});
        length %= 100;
    }
    if (length >= 300) a.push_back({"DEMO", length == 300 ? "MB1P030" : "MB1P045", length});
    return a;
}

// A run of that length (1.8 m at least) with the sink over its first unit and the hob over its
// second.
std::vector<Article> SinkAndHobRun(int length) {
    std::vector<Article> a = UnitsOf(length);
    a.push_back({"DEMO", "EVIER", 800, 0, 20});
    a.push_back({"DEMO", "PLAQUE", 600, 1, 20});
    return a;
}

} // namespace

// Runs longer than 3 m: galleys with a run of 3.4 and 3.9 m along the bottom wall, and a U in a
// 4800 x 3600 room whose middle leg of 3.6 m stands between the legs in its corners. Each run
// is under one slab, on either range, with the sink and the hob in it and its edge strip along
// its front, and nothing is told.
TEST_F(WorktopKitchens, RunsLongerThanThreeMetresGetTheirWorktop) {
    const std::string u = Sized("0111.SCN", 4800, 3600);
    // The U's middle leg with the sink and the hob away from its corners: no slab is long enough
    // for a piece that runs through a corner, so the legs do, and the joints fall at the middle
    // leg's ends.
    std::vector<Article> middle = UnitsOf(3600);
    middle.push_back({"DEMO", "EVIER", 800, 1, 20, 200});
    middle.push_back({"DEMO", "PLAQUE", 600, 2, 20});
    std::vector<Kitchen> kitchens;
    for (bool whileDropping : {true, false}) {
        const std::string how = whileDropping ? ", laid at each drop" : ", laid once";
        kitchens.push_back({"a galley with a 3.4 m run" + how, "1010.SCN",
                            {{2, 300, SinkAndHobRun(3400), false}, {0, 600, UnitsOf(2000), false}},
                            whileDropping});
        kitchens.push_back({"a galley with a 3.9 m run" + how, "1010.SCN",
                            {{2, 50, SinkAndHobRun(3900), false}, {0, 300, UnitsOf(1800), false}},
                            whileDropping});
        kitchens.push_back({"a U with a 3.6 m middle leg" + how, u,
                            {{3, 0, UnitsOf(1200), false, true},
                             {1, 0, UnitsOf(1200), false},
                             {2, 600, middle, false}},
                            whileDropping});
    }
    const unsigned seed = Seed();
    for (const char* range : kWorktopRanges)
        ExpectOn(kitchens, range, seed);
}

// Runs longer than the longest slab, as a 4.2 m wall or a 6.5 m one asks: galleys whose long run
// (4.2, 4.6 or 6.5 m) faces one of 3.9 m that a slab holds, with the sink and the hob along the
// long run or without them, and an L whose 4.2 m leg runs into its corner; laid at each drop and
// once, on either range. Each long run is jointed along its length into the fewest pieces the
// slabs hold, no joint through the sink or the hob; the other run keeps its one piece; every
// unit's top is under one piece, no piece on another, each sold as its slab, and nothing is
// told at any drop.
TEST_F(WorktopKitchens, RunsLongerThanTheLongestSlabAreJointedAlongTheirLength) {
    struct Long {
        int length;
        bool sinkAndHob;
        int room; // the room's width
    };
    const Long longs[] = {{4200, false, 4400},
                          {4200, true, 4400},
                          {4600, true, 4800},
                          {6500, false, 6700},
                          {6500, true, 6700}};
    // The base units of a run that long (6.5 m ends on a unit of 500), the sink over the first
    // and the hob over the second when asked.
    auto run = [](int length, bool sinkAndHob) {
        std::vector<Article> a = UnitsOf(length == 6500 ? 6000 : length);
        if (length == 6500) a.push_back({"DEMO", "MB1P050", 500});
        if (sinkAndHob) {
            a.push_back({"DEMO", "EVIER", 800, 0, 20});
            a.push_back({"DEMO", "PLAQUE", 600, 1, 20});
        }
        return a;
    };
    std::vector<Kitchen> kitchens;
    for (const Long& l : longs)
        for (bool whileDropping : {true, false}) {
            const std::string name = "a galley with a " + std::to_string(l.length) + " mm run" +
                                     (l.sinkAndHob ? " with the sink and the hob" : "") +
                                     (whileDropping ? ", laid at each drop" : ", laid once");
            kitchens.push_back(
                {name,
                 Sized("1010.SCN", l.room, 3000),
                 {{2, 100, run(l.length, l.sinkAndHob), false}, {0, 200, UnitsOf(3900), false}},
                 whileDropping});
        }
    const std::string l = Sized("0011.SCN", 4400, 3000);
    for (bool sinkAndHob : {false, true})
        kitchens.push_back(
            {std::string("an L whose 4200 mm leg runs into the corner") +
                 (sinkAndHob ? " with the sink and the hob" : ""),
             l,
             {{2, 0, run(4200, sinkAndHob), false}, {3, 590, UnitsOf(1200), false, true}},
             true});
    const unsigned seed = Seed();
    for (const char* range : kWorktopRanges)
        for (const Kitchen& k : kitchens) {
            SCOPED_TRACE(k.room + ": " + k.name + ", worktop " + range);
            orvex::ClearMessageBoxLog();
            Lay(k, seed, "DEMO", range);
            if (HasFatalFailure()) return;
            ExpectChecked(k, seed);
            for (const std::string& f : kitchencheck::CheckWorktopsApart(Scene()))
                ADD_FAILURE() << f;
            for (const std::string& m : WorktopMessages())
                ADD_FAILURE() << "told: " << m;
            // The pieces over each run's base units, by their plan outline's middle.
            for (size_t r = 0; r < k.runs.size(); ++r) {
                double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
                double length = 0;
                for (const int32_t id : runIds_[r]) {
                    const int rank = Scene()->GetObjectRankFromId(id);
                    ASSERT_GE(rank, 0);
                    OBJECT* u = Scene()->UseObject(rank);
                    int32_t top = 0, bottom = 0;
                    Scene()->GetObjectTopBottom(rank, &top, &bottom);
                    if (!u->IsCrashable() || bottom > 400) continue; // a sink, a hob
                    length += u->ObjectToSceneUnit(u->size.x);
                    POINT2D f[4];
                    u->GetFootprint2D(f);
                    for (const POINT2D& p : f)
                        x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y)),
                        x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
                }
                ASSERT_NEAR(length, RunLength(k.runs[r]), 1) << "run " << r << " not all dropped";
                std::vector<long> pieces;
                for (int q = 0; q < Scene()->GetObjectNb(); ++q) {
                    OBJECT* o = Scene()->UseObject(q);
                    if (o->kind != OBJTYPE_PLANARTICLE ||
                        (o->state & (kObjDeleted | kObjComponent)))
                        continue;
                    int32_t n = 0;
                    const POINT2D* plan = Scene()->UseObjectPlanPoints(q, &n);
                    double mx = 0, my = 0;
                    for (int i = 0; plan && i < n; ++i)
                        mx += double(plan[i].x) / n, my += double(plan[i].y) / n;
                    if (n > 0 && mx > x0 && mx < x1 && my > y0 && my < y1)
                        pieces.push_back(std::lround(o->ObjectToSceneUnit(o->size.x)));
                }
                std::string lengths;
                for (const long p : pieces)
                    lengths += " " + std::to_string(p);
                SCOPED_TRACE("run " + std::to_string(r) + " of " + std::to_string(int(length)) +
                             " mm, pieces of" + lengths + " mm");
                // The fewest pieces: one up to the longest slab, else two for these runs; none
                // shorter than a unit's share, as a joint at its even share of the run leaves.
                if (k.room.find("0011") != std::string::npos) continue; // the corner decides
                EXPECT_EQ(pieces.size(), length > 4000 ? 2u : 1u);
                for (const long p : pieces) {
                    EXPECT_LE(p, 4100);
                    EXPECT_GE(p, std::min(length, 1200.0));
                }
            }
        }
}

// The sink and the hob rest on the worktop they are set into by their rims, on the thick range
// as on the thin one, whether the worktop was laid before they were dropped, after, or laid again
// in the other range: never hidden under its top, never floating over it.
TEST_F(WorktopKitchens, SetInArticlesRestOnTheirWorktopsTop) {
    const unsigned seed = Seed();
    // Dropped before the worktop, or with it laid at each drop: the kitchens' own order.
    std::vector<Kitchen> kitchens;
    for (bool whileDropping : {true, false})
        kitchens.push_back({std::string("a run with the sink and the hob") +
                                (whileDropping ? ", laid at each drop" : ", laid once"),
                            "0010.SCN",
                            {{2, 300, BaseRun(true, true, false, false)}},
                            whileDropping});
    for (const char* range : kWorktopRanges)
        ExpectOn(kitchens, range, seed);

    // Dropped over a worktop already laid, with no laying after; then the worktop laid again
    // in each range in turn.
    for (const char* range : kWorktopRanges) {
        SCOPED_TRACE(std::string("dropped over ") + range);
        Lay({"a run", "0010.SCN", {{2, 300, UnitsOf(2400)}}, false}, seed, "DEMO", range);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<int> units = RanksOf("MB2P120");
        ASSERT_EQ(units.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const OBJECT* unit = Scene()->UseObject(units[k]);
            const double nx = -std::sin(unit->angle), ny = std::cos(unit->angle);
            const char* reference = k ? "PLAQUE" : "EVIER";
            OBJECT a;
            std::memset(&a, 0, sizeof a);
            ASSERT_TRUE(a.InitFromReference("DEMO", reference, 0, 0));
            ASSERT_GE(SE1012(0, "DEMO", reference, 0, a.size.x, a.size.y, a.size.z,
                             int(std::lround(unit->pos.x + 20 * nx)),
                             int(std::lround(unit->pos.y + 20 * ny)), a.pos.z, a.altitudeType,
                             unit->angle * 180 / M_PI, 0, 0, 0),
                      0);
        }
        const Kitchen k{"the sink and the hob dropped over the worktop", "0010.SCN", {}};
        ExpectChecked(k, seed);
        for (const char* again : kWorktopRanges) {
            SCOPED_TRACE(std::string("laid again in ") + again);
            SE1013(0, "DEMO", again, "0", 1);
            SE1013(0, "DEMO", "CHANT240", "0", 1);
            ExpectChecked(k, seed);
        }
    }
}

// An L whose corner leg is one unit: a unit in the corner and a second one turned against the
// side wall, abutting its front, the worktop laid after each drop as the desktop does; with one
// and with two units on the side leg, in the rooms of the bottom wall and the left or the right
// one, on either range. Every unit keeps its worktop.
TEST_F(WorktopKitchens, ACornerLegOfOneUnitKeepsItsWorktops) {
    std::vector<Kitchen> kitchens;
    for (int side : {1, 2}) {
        for (const std::vector<Article>& leg :
             {UnitsOf(600), std::vector<Article>{{"DEMO", "MB1P060", 600}, {"DEMO", "MB1P060", 600}}}) {
            const std::string name = std::to_string(leg.size()) + " unit(s) on the side leg";
            if (side == 2) // 0011: the corner unit on the bottom wall, the leg up the left wall
                kitchens.push_back({"the bottom-left corner, " + name, "0011.SCN",
                                    {{2, 0, {{"DEMO", "MB1P060", 600}}, false},
                                     {3, 580, leg, false, true}}});
            else // 0110: the corner unit on the bottom wall, the leg up the right wall
                kitchens.push_back({"the bottom-right corner, " + name, "0110.SCN",
                                    {{2, 0, {{"DEMO", "MB1P060", 600}}, false, true},
                                     {1, 580, leg, false}}});
        }
    }
    const unsigned seed = Seed();
    typed_ = true;
    for (const char* range : kWorktopRanges)
        ExpectOn(kitchens, range, seed);
}

// Ls and Us whose sink unit stands next to the corner unit, on the leg into the corner or on the
// blind leg, with the other leg shorter or longer: no joint of the worktop crosses the sink (it
// lies inside one piece), on either range.
TEST_F(WorktopKitchens, NoJointCrossesTheSinkNextToTheCorner) {
    // The sink over the unit next to the corner unit; `units` more after it.
    auto sinkLeg = [](int units, bool blind) {
        std::vector<Article> a = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}};
        for (int i = 0; i < units; ++i)
            a.push_back({"DEMO", "MB1P060", 600});
        a.push_back({"DEMO", "EVIER", 800, blind ? 0 : 1, 20});
        if (blind) std::swap(a[0], a[1]);
        return a;
    };
    std::vector<Kitchen> kitchens;
    for (int other : {1, 2, 4})
        for (int units : {0, 2}) {
            const std::string name = ", the other leg " + std::to_string(other * 600) + " mm";
            // The sink leg into the bottom-left corner, the other leg blind up the left wall.
            kitchens.push_back({"L, the sink by the corner unit" + name, "0011.SCN",
                                {{2, 4, sinkLeg(units, false), false},
                                 {3, 590, UnitsOf(other * 600), false, true}}});
            // The other leg into the corner, the sink on the blind leg next to its front.
            kitchens.push_back({"L, the sink by the blind corner" + name, "0011.SCN",
                                {{3, 4, UnitsOf(other * 600), false, true},
                                 {2, 590, sinkLeg(units, true), false}}});
            kitchens.push_back({"L on the right, the sink by the corner unit" + name, "0110.SCN",
                                {{2, 4, sinkLeg(units, false), false, true},
                                 {1, 590, UnitsOf(other * 600), false}}});
        }
    // Us: the sink by the left corner unit, the legs shorter than the middle and longer.
    for (int legs : {1, 3})
        kitchens.push_back({"U, the sink by the corner unit, legs of " + std::to_string(legs * 600),
                            "0111.SCN",
                            {{2, 4, sinkLeg(1, false), false},
                             {3, 590, UnitsOf(legs * 600), false, true},
                             {1, 590, UnitsOf(legs * 600), false}}});
    const unsigned seed = Seed();
    for (const char* range : kWorktopRanges)
        ExpectOn(kitchens, range, seed);
}

namespace {

// The ids of the scene's walls, in rank order.
std::vector<int32_t> WallIds(SCENE* s) {
    std::vector<int32_t> walls;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (s->UseObject(r)->kind == OBJTYPE_WALL && !(s->UseObject(r)->state & kObjDeleted))
            walls.push_back(int32_t(s->UseObject(r)->id));
    return walls;
}

// Hides a wall as the 3D view hides the one between the camera and the room: its fill made
// hollow and what stands against it (the objects the wall lists within 50 mm) hidden.
void HideWallAsThe3DViewDoes(int32_t wall) {
    char text[1024] = {};
    SO1002(0, wall, 164, text, sizeof text);
    std::string material = text;
    const size_t comma = material.find(',');
    ASSERT_NE(comma, std::string::npos) << material;
    const size_t end = material.find_first_of(",;", comma + 1);
    material.replace(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1,
                     "@2");
    ASSERT_EQ(SO1003(0, wall, 164, material.c_str()), 1);
    std::vector<char> list(32768);
    ASSERT_EQ(SO1017(0, wall, 50, list.data(), int(list.size())), 1);
    ASSERT_EQ(SSL003(0, list.data()), 1);
    ASSERT_EQ(SSL010(0), 1);
    ASSERT_EQ(SSL003(0, ""), 1);
}

} // namespace

// A galley, an L and a U, their walls laid either way, seen in the hidden faces from the
// camera their room opens with, each wall that carries units hidden in turn as the 3D view
// hides the wall between the camera and the room: nothing of what stands against that wall is
// drawn, its trims (plinth, cornice, pelmet, worktop edge) no more than its units. The picture
// is the one of the same kitchen laid without that wall's run, the same wall hidden.
TEST_F(DemoKitchens, AHiddenWallTakesEverythingStandingAgainstItWithIt) {
    constexpr int W = 640, H = 480;
    const std::vector<Article> leg = {{"DEMO", "MB1P060", 600},
                                      {"DEMO", "MB2P080", 800},
                                      {"DEMO", "MH1P060", 600, -2},
                                      {"DEMO", "MH2P080", 800, -2}};
    struct Case {
        Kitchen kitchen;
        size_t hidden; // the run whose wall is hidden
    };
    // The run whose wall is hidden is the shorter leg of an L or a U: the worktop of the longer
    // leg runs through the corner, and so stays with the kitchen laid without the hidden run.
    const std::vector<Article> shortLeg = {{"DEMO", "MB1P060", 600},
                                           {"DEMO", "MH1P060", 600, -2}};
    std::vector<Case> cases;
    for (const bool reversed : {false, true}) {
        const std::string way = reversed ? ", walls laid counter-clockwise" : "";
        Kitchen galley{"a galley" + way, "1010.SCN",
                       {{0, 300, BaseRun(true, false, false, false)},
                        {2, 300, BaseRun(false, true, false, false)}}};
        for (size_t run = 0; run < galley.runs.size(); ++run) {
            galley.counterClockwise = reversed;
            cases.push_back({galley, run});
        }
        for (size_t hidden = 0; hidden < 3; ++hidden) {
            auto legOf = [&](size_t run) { return run == hidden ? shortLeg : leg; };
            // The corner unit stands in a run that stays: the longer leg's worktop runs
            // through the corner over it, so hiding the run that holds it would leave that
            // piece's corner over nothing, which no kitchen laid without the run can show.
            const double cornerOf0 = hidden == 0 ? 590 : 4, cornerOf1 = hidden == 0 ? 4 : 590;
            Kitchen l{"an L" + way, "0011.SCN",
                      {{2, cornerOf0, legOf(0), false}, {3, cornerOf1, legOf(1), false, true}}};
            Kitchen u{"a U" + way, "0111.SCN",
                      {{2, 4, legOf(0), false},
                       {3, 590, legOf(1), false, true},
                       {1, 590, legOf(2), false}}};
            for (Kitchen* k : {&l, &u}) {
                k->counterClockwise = reversed;
                if (hidden < k->runs.size()) cases.push_back({*k, hidden});
            }
        }
    }
    auto picture = [&](const std::string& name) {
        const std::string file = copy_.Path("hidden-wall.bmp");
        EXPECT_EQ(SV0000(0, 4), 1);
        EXPECT_EQ(SF1005(0, file.c_str(), W, H, "FFFFFF", 0, -1, 1), 1);
        if (const char* keep = std::getenv("DEMO_KITCHENS_KEEP_VIEWS"))
            std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
        return demotest::Bitmap(testsupport::ReadHostFile(file));
    };
    for (const Case& c : cases) {
        const std::string name = c.kitchen.room + "-" + c.kitchen.name + "-run" +
                                 std::to_string(c.hidden);
        SCOPED_TRACE(name);
        // The wall of the run, found as the wall nearest the run's first unit.
        Lay(c.kitchen, 1);
        ASSERT_FALSE(HasFatalFailure());
        auto wallOfRun = [&]() {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
            const demotest::WallSide side = demotest::WallSideOf(c.kitchen.runs[c.hidden].side, x0, y0, x1, y1);
            int32_t best = -1;
            double nearest = 1e18;
            for (const int32_t id : WallIds(Scene())) {
                OBJECT* w = Scene()->UseObject(Scene()->GetObjectRankFromId(id));
                POINT2D f[4];
                w->GetFootprint2D(f);
                double cx = 0, cy = 0;
                for (const POINT2D& p : f)
                    cx += p.x / 4.0, cy += p.y / 4.0;
                // Distance across the side's direction from the side's face line.
                const double d = std::abs(-(cx - side.x) * side.uy + (cy - side.y) * side.ux);
                if (d < nearest) nearest = d, best = id;
            }
            return best;
        };
        const int32_t wall = wallOfRun();
        ASSERT_GE(wall, 0);
        // The camera in the room's middle, looking at the middle of that wall's face.
        {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
            const demotest::WallSide side = demotest::WallSideOf(c.kitchen.runs[c.hidden].side, x0, y0, x1, y1);
            const double half = (c.kitchen.runs[c.hidden].side % 2 ? y1 - y0 : x1 - x0) / 2;
            OBSERVER& camera = Scene()->store3D.perspective;
            camera.eye = POINT3D{int32_t((x0 + x1) / 2), int32_t((y0 + y1) / 2), 1600, 0};
            camera.LookAt(int32_t(side.x + half * side.ux), int32_t(side.y + half * side.uy),
                          1000);
            Scene()->options2 |= kScenePerspectivePlaced;
            Scene()->store3D.flags |= kStoreProjectionOld;
            ASSERT_EQ(SV0000(0, 4), 1);
            ASSERT_EQ(SZ1005(0), 1);
        }
        const demotest::Bitmap shown = picture(name + "-shown");
        // Where the wall and what stands against it are drawn, seen alone: the rest of the
        // kitchen hidden a moment.
        std::vector<bool> where;
        {
            std::vector<char> list(32768);
            ASSERT_EQ(SO1017(0, wall, 50, list.data(), int(list.size())), 1);
            const std::string against = "," + std::to_string(wall) + "," + list.data() + ",";
            std::string others;
            for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
                const OBJECT* o = Scene()->UseObject(r);
                if (!o || (o->state & kObjDeleted)) continue;
                const std::string id = std::to_string(+o->id);
                if (against.find("," + id + ",") != std::string::npos) continue;
                others += (others.empty() ? "" : ",") + id;
            }
            ASSERT_EQ(SSL003(0, others.c_str()), 1);
            ASSERT_EQ(SSL010(0), 1);
            const demotest::Bitmap alone = picture(name + "-alone");
            ASSERT_EQ(SSL011(0), 1);
            ASSERT_EQ(SSL003(0, ""), 1);
            for (const uint32_t p : alone.pixels)
                where.push_back((p & 0xFFFFFF) != 0xFFFFFF);
        }
        HideWallAsThe3DViewDoes(wall);
        ASSERT_FALSE(HasFatalFailure());
        const demotest::Bitmap hidden = picture(name + "-hidden");
        // The same kitchen without that run: its articles taken away, the worktop and the
        // linear articles laid again over what is left, the wall hidden as before.
        std::string ids;
        for (const int32_t id : runIds_[c.hidden])
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        ASSERT_EQ(SSL003(0, ids.c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        SE1013(0, worktops_.c_str(), worktop_.c_str(), "0", 1);
        for (const char* linear : {"CORN240", "CACHEL240", "PLI240", "CHANT240"})
            SE1013(0, worktops_.c_str(), linear, "0", 1);
        HideWallAsThe3DViewDoes(wall);
        ASSERT_FALSE(HasFatalFailure());
        const demotest::Bitmap expected = picture(name + "-without");
        ASSERT_EQ(hidden.pixels.size(), expected.pixels.size());
        ASSERT_EQ(where.size(), expected.pixels.size());
        // Compared where the hidden wall and what stands against it were drawn: elsewhere the
        // trims laid again over the kitchen without the run may be laid otherwise than with it.
        size_t differ = 0, gone = 0;
        for (size_t i = 0; i < hidden.pixels.size(); ++i) {
            differ += where[i] && hidden.pixels[i] != expected.pixels[i];
            gone += shown.pixels[i] != expected.pixels[i];
        }
        // The wall and its run were in the picture before it was hidden (framed on the whole
        // kitchen in front of the camera, the units beside it included, a far run may take a
        // hundredth of the picture).
        ASSERT_GT(gone, hidden.pixels.size() / 100) << "the hidden wall was hardly in the picture";
        // A few pixels where the trims left meet at a corner they turned before, and where the
        // worktop left, laid again, stops short of the corner it ran through (the camera stepped
        // back to take in the legs beside it sees the corner larger).
        EXPECT_LT(differ * 100, hidden.pixels.size())
            << differ << " pixels drawn of what stands against the hidden wall";
    }
}

// Every article of a galley, an L and a U, their walls laid either way, as the estimate shows
// it: the picture of each (the hidden faces, 200 by 150 pixels, as the estimate asks for them)
// is not blank, the linear pieces (plinth, cornice, pelmet, worktop edge, the unit's own
// plinth) whatever their direction and place in the room as much as the units.
TEST_F(DemoKitchens, EveryArticlesPictureShowsTheArticle) {
    constexpr int W = 200, H = 150;
    const std::vector<Article> leg = {{"DEMO", "MB1P060", 600},
                                      {"DEMO", "MB2P080", 800},
                                      {"DEMO", "MH1P060", 600, -2},
                                      {"DEMO", "MH2P080", 800, -2}};
    for (const bool reversed : {false, true}) {
        const std::string way = reversed ? ", walls laid counter-clockwise" : "";
        std::vector<Kitchen> kitchens = {
            {"a galley" + way, "1010.SCN",
             {{0, 300, BaseRun(true, false, false, false)},
              {2, 300, BaseRun(false, true, false, false)}}},
            {"an L" + way, "0011.SCN", {{2, 4, leg, false}, {3, 590, leg, false, true}}},
            {"a U" + way, "0111.SCN",
             {{2, 4, leg, false}, {3, 590, leg, false, true}, {1, 590, leg, false}}}};
        for (Kitchen& k : kitchens) {
            SCOPED_TRACE(k.room + ": " + k.name);
            k.counterClockwise = reversed;
            Lay(k, 1);
            ASSERT_FALSE(HasFatalFailure());
            const std::string file = copy_.Path("article.bmp");
            size_t linears = 0;
            for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
                const OBJECT* o = Scene()->UseObject(r);
                if ((o->kind != OBJTYPE_STANDARD && o->kind != OBJTYPE_LINEAR &&
                     o->kind != OBJTYPE_PLANARTICLE) ||
                    (o->state & (kObjDeleted | kObjComponent)) || o->drawing3D < 0 || o->id < 0)
                    continue;
                const int32_t id = o->id;
                const std::string what = Info(id, 8) + " #" + std::to_string(id);
                if (o->kind == OBJTYPE_LINEAR) ++linears;
                std::remove(file.c_str());
                ASSERT_EQ(SO1023(0, id, 1, 4, file.c_str(), W, H, "255,255,255", 0, 90, 1), 1)
                    << what;
                const demotest::Bitmap picture(testsupport::ReadHostFile(file));
                ASSERT_EQ(picture.error, "") << what;
                size_t drawn = 0;
                for (const uint32_t c : picture.pixels)
                    drawn += (c & 0xFFFFFF) != 0xFFFFFF;
                EXPECT_GT(drawn, picture.pixels.size() / 50) << what << ": a blank picture";
            }
            EXPECT_GT(linears, 8u) << "the kitchen has its linear pieces";
        }
    }
}

namespace {

// The plan as the printed plan exports it, at that size, zoomed on the room.
demotest::Bitmap PlanPicture(const std::string& file, int width, int height,
                             const std::string& keepAs) {
    EXPECT_EQ(SV0000(0, 0), 1);
    EXPECT_EQ(SZ1004(0), 1);
    std::remove(file.c_str());
    EXPECT_EQ(SF1005(0, file.c_str(), width, height, "FFFFFF", 0, -1, 1), 1);
    if (const char* keep = std::getenv("DEMO_KITCHENS_KEEP_VIEWS"))
        std::filesystem::copy_file(file, std::string(keep) + "/" + keepAs + ".bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    return demotest::Bitmap(testsupport::ReadHostFile(file));
}

// The pixels an object's plan footprint covers in a plan picture of that size.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

PixelBox PlanPixelsOf(SCENE* s, int32_t id, int width, int height) {
    PixelBox box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    const OBJECT* o = s->UseObject(s->GetObjectRankFromId(id));
    if (!o) return PixelBox{};
    POINT2D f[4];
    const_cast<OBJECT*>(o)->GetFootprint2D(f);
    for (const POINT2D& p : f) {
        const int px = SE1020(0, width, height, int(p.x)), py = SE1021(0, width, height, int(p.y));
        box.x0 = std::min(box.x0, px), box.x1 = std::max(box.x1, px);
        box.y0 = std::min(box.y0, py), box.y1 = std::max(box.y1, py);
    }
    return box;
}

// The id of the laid kitchen's article of that reference, -1 when there is none.
int32_t IdOfReference(SCENE* s, const char* reference) {
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->kind != OBJTYPE_STANDARD || (o->state & kObjDeleted) || o->id < 0) continue;
        const int32_t id = o->id;
        char text[64] = {};
        SO1002(0, id, 8, text, sizeof text);
        if (std::string(text) == reference) return id;
    }
    return -1;
}

bool IsDark(uint32_t c) {
    return frontpixels::Luminance(c) < 110;
}

// A galley, an L and a U, their walls laid either way, each with the hob set into one of its
// runs and DEMO2's hood hung over it among the wall units.
std::vector<Kitchen> HoodOverHobKitchens() {
    const std::vector<Article> hobRun = {{"DEMO", "MB1P060", 600},
                                         {"DEMO", "MB2P080", 800},
                                         {"DEMO", "PLAQUE", 600, 0, 20},
                                         {"DEMO2", "NHOTTE", 600, -2},
                                         {"DEMO", "MH2P080", 800, -2}};
    const std::vector<Article> leg = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}};
    std::vector<Kitchen> kitchens;
    for (const bool reversed : {false, true}) {
        const std::string way = reversed ? ", walls laid counter-clockwise" : "";
        kitchens.push_back({"a galley" + way, "1010.SCN", {{0, 300, hobRun}, {2, 300, leg}}});
        kitchens.push_back(
            {"an L" + way, "0011.SCN", {{2, 4, hobRun, false}, {3, 590, leg, false, true}}});
        kitchens.push_back({"a U" + way, "0111.SCN",
                            {{2, 4, leg, false}, {3, 590, leg, false, true}, {1, 590, hobRun, false}}});
        for (size_t k = kitchens.size() - 3; k < kitchens.size(); ++k)
            kitchens[k].counterClockwise = reversed;
    }
    return kitchens;
}

} // namespace

// The hood hangs over the hob: in plan (and on the printed plan) the hob's four rings show
// through it, as they show under a wall unit, and the hood's own outline is drawn. Every dark
// pixel of the hob's rings without the hood is still dark with it, and the hood's outline marks
// its footprint.
TEST_F(DemoKitchens, TheHobsRingsShowUnderTheHoodInPlan) {
    constexpr int W = 1000, H = 800;
    for (const Kitchen& k : HoodOverHobKitchens()) {
        SCOPED_TRACE(k.room + ": " + k.name);
        Lay(k, 1);
        ASSERT_FALSE(HasFatalFailure());
        const int32_t hob = IdOfReference(Scene(), "PLAQUE");
        const int32_t hood = IdOfReference(Scene(), "NHOTTE");
        ASSERT_GE(hob, 0);
        ASSERT_GE(hood, 0);
        const std::string file = copy_.Path("plan.bmp");
        const demotest::Bitmap with = PlanPicture(file, W, H, k.room + "-" + k.name + "-hood");
        const PixelBox rings = PlanPixelsOf(Scene(), hob, W, H);
        const PixelBox hoodBox = PlanPixelsOf(Scene(), hood, W, H);
        ASSERT_GT(rings.x1 - rings.x0, 20);
        ASSERT_GT(rings.y1 - rings.y0, 20);
        ASSERT_EQ(SSL003(0, std::to_string(hood).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        const demotest::Bitmap without = PlanPicture(file, W, H, k.room + "-" + k.name + "-bare");
        ASSERT_EQ(with.error, "");
        ASSERT_EQ(without.error, "");
        ASSERT_EQ(with.pixels.size(), without.pixels.size());
        // The rings inside the hob's outline (its outline's own pixels left out).
        size_t ringPixels = 0, hidden = 0;
        for (int y = rings.y0 + 2; y <= rings.y1 - 2; ++y)
            for (int x = rings.x0 + 2; x <= rings.x1 - 2; ++x) {
                if (!IsDark(without.At(x, y))) continue;
                ++ringPixels;
                hidden += !IsDark(with.At(x, y));
            }
        ASSERT_GT(ringPixels, 60u) << "the hob's rings are drawn without the hood";
        EXPECT_LT(hidden * 20, ringPixels)
            << hidden << " of the " << ringPixels << " pixels of the hob's rings hidden by the hood";
        // The hood is drawn: its outline changes pixels along its footprint.
        size_t outline = 0;
        for (int y = hoodBox.y0 - 1; y <= hoodBox.y1 + 1; ++y)
            for (int x = hoodBox.x0 - 1; x <= hoodBox.x1 + 1; ++x)
                if (x >= 0 && y >= 0 && x < W && y < H && with.At(x, y) != without.At(x, y))
                    ++outline;
        // Its front edge at least, dashed, across the hob: half its width in pixels.
        const int across = std::max(hoodBox.x1 - hoodBox.x0, hoodBox.y1 - hoodBox.y0);
        EXPECT_GT(outline, size_t(across / 2)) << "the hood's outline is not drawn";
    }
}

namespace {

// The wall a run of the kitchen stands against: the one whose middle lies nearest the line of
// the run's side.
int32_t WallOfRun(SCENE* s, const WallRun& run) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    demotest::RoomInside(s, &x0, &y0, &x1, &y1);
    const demotest::WallSide side = demotest::WallSideOf(run.side, x0, y0, x1, y1);
    int32_t best = -1;
    double nearest = 1e18;
    for (const int32_t id : WallIds(s)) {
        OBJECT* w = s->UseObject(s->GetObjectRankFromId(id));
        POINT2D f[4];
        w->GetFootprint2D(f);
        double cx = 0, cy = 0;
        for (const POINT2D& p : f)
            cx += p.x / 4.0, cy += p.y / 4.0;
        const double d = std::abs(-(cx - side.x) * side.uy + (cy - side.y) * side.ux);
        if (d < nearest) nearest = d, best = id;
    }
    return best;
}

// The places (millimetres along the side of the run, from its start corner) that the wall's
// automatic plan chains in sight mark, each chain apart.
std::vector<std::vector<long>> WallChainPlaces(SCENE* s, int32_t wallId, const demotest::WallSide& side) {
    std::vector<std::vector<long>> chains;
    const OBJECT* wall = s->UseObject(s->GetObjectRankFromId(wallId));
    if (!wall) return chains;
    const int32_t order = wall->order;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* d = s->UseObject(r);
        if (d->kind != OBJTYPE_LINEARDIMENSION || !(d->state & 0x200) ||
            (d->state & (0x1000 | kObjDeleted)) || d->host != order)
            continue;
        LIST path;
        path.Create(8, int(sizeof(POINT3D)));
        s->GetObjectPathVertices(r, &path);
        std::vector<long> places;
        for (int i = 0; i < path.count; ++i) {
            POINT3D p;
            std::memcpy(&p, path.UseItem(i), sizeof p);
            places.push_back(std::lround((p.x - side.x) * side.ux + (p.y - side.y) * side.uy));
        }
        path.Destroy();
        chains.push_back(places);
    }
    return chains;
}

std::string Places(const std::vector<std::vector<long>>& chains) {
    std::ostringstream text;
    for (const auto& chain : chains) {
        text << "\n  ";
        for (long p : chain)
            text << p << " ";
    }
    return text.str();
}

} // namespace

// A worktop dropped by hand over a run, longer than the run, as the printed plan shows it with
// its automatic dimensions: the wall's low chain marks where the worktop ends on either side
// (its overhang past the last unit measured), as it marks the units; in a galley, an L and a U,
// their walls laid either way.
TEST_F(DemoKitchens, AWorktopDroppedByHandIsInItsWallsChain) {
    const std::vector<Article> leg = {
        {"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}, {"DEMO", "MB1P060", 600}};
    const std::vector<Article> other = {{"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}};
    for (const bool reversed : {false, true}) {
        const std::string way = reversed ? ", walls laid counter-clockwise" : "";
        std::vector<Kitchen> kitchens = {
            {"a galley" + way, "1010.SCN", {{2, 300, leg}, {0, 300, other}}},
            {"an L" + way, "0011.SCN", {{2, 4, leg, false}, {3, 590, other, false, true}}},
            {"a U" + way, "0111.SCN",
             {{2, 4, leg, false}, {3, 590, other, false, true}, {1, 590, other, false}}}};
        for (Kitchen& k : kitchens) {
            SCOPED_TRACE(k.room + ": " + k.name);
            k.counterClockwise = reversed;
            Lay(k, 1);
            ASSERT_FALSE(HasFatalFailure());
            // The laid worktops taken off, one dropped by hand from the start of the first run.
            SE1013(0, "DEMO", "PT120", "0", 0);
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            demotest::RoomInside(Scene(), &x0, &y0, &x1, &y1);
            const demotest::WallSide side = demotest::WallSideOf(k.runs[0].side, x0, y0, x1, y1);
            const double start = k.runs[0].start;
            const int32_t worktop = Drop({"DEMO", "PT240", 2400}, side.x + start * side.ux,
                                        side.y + start * side.uy, side.angle, false);
            ASSERT_GE(worktop, 0);
            // An object's extent along the run's side.
            auto extent = [&](int32_t id, long* from, long* to) {
                POINT2D f[4];
                Scene()->UseObject(Scene()->GetObjectRankFromId(id))->GetFootprint2D(f);
                for (const POINT2D& p : f) {
                    const long along =
                        std::lround((p.x - side.x) * side.ux + (p.y - side.y) * side.uy);
                    *from = std::min(*from, along), *to = std::max(*to, along);
                }
            };
            long from = 1L << 30, to = -(1L << 30);
            extent(worktop, &from, &to);
            ASSERT_NEAR(double(to - from), 2400, 2);
            long unitsFrom = 1L << 30, unitsTo = -(1L << 30);
            for (size_t u = 0; u < leg.size(); ++u)
                extent(runIds_[0][u], &unitsFrom, &unitsTo);
            ASSERT_GT(to, unitsTo + 300) << "the worktop overhangs the run";
            // The printed plan: the plan exported with its automatic dimensions on.
            Scene()->options1 |= kSceneAutoDim2D;
            if (Scene()->creationDataVersion < 17) Scene()->creationDataVersion = 17;
            PlanPicture(copy_.Path("plan.bmp"), 1000, 800, k.room + "-" + k.name + "-worktop");
            const auto chains = WallChainPlaces(Scene(), WallOfRun(Scene(), k.runs[0]), side);
            auto marked = [&](long place) {
                for (const auto& chain : chains)
                    for (long p : chain)
                        if (std::labs(p - place) <= 1) return true;
                return false;
            };
            // The units' places, and the worktop's two ends.
            EXPECT_TRUE(marked(from)) << "the worktop's start " << from << Places(chains);
            EXPECT_TRUE(marked(to)) << "the worktop's end " << to << Places(chains);
            EXPECT_TRUE(marked(unitsTo)) << "the run's end " << unitsTo << Places(chains);
        }
    }
}
