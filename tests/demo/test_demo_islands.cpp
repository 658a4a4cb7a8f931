// Islands dropped as a designer drops them: units released in the middle of a room, away from
// every wall, each against the one before it, back to back and side by side, turned as the
// designer turned them during the drag. Rooms at the plan's origin and off it, their walls as
// stored and laid the other way.
#include "engine/model/edit/auto_dimensions.h"
#include "tests/demo/kitchen_runs.h"

#include "engine/geometry/polyrel.h"
#include "engine/model/view/drawentries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class Islands : public demotest::KitchenRunsSession {
  protected:
    // Drops a unit of DEMO turned by `angle` degrees so that its back's middle falls on the
    // scene point (x, y).
    int32_t DropBackMiddleOn(const char* reference, double x, double y, double angle) {
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        if (!probe.InitFromReference("DEMO", reference, 0, 0)) return -1;
        const double w = probe.ObjectToSceneUnit(probe.size.x) / 2.0;
        const double a = angle * M_PI / 180;
        return Drop(reference, x - w * std::cos(a), y - w * std::sin(a), angle);
    }

    // The middle of an object's back (its footprint's first side) and its turn in degrees.
    struct Place {
        double x = 0, y = 0, angle = 0;
    };
    Place PlaceOf(int32_t id) const {
        Place p;
        OBJECT* o = Object(id);
        if (!o) return p;
        POINT2D f[4];
        o->GetFootprint2D(f);
        p.x = (double(f[0].x) + f[1].x) / 2;
        p.y = (double(f[0].y) + f[1].y) / 2;
        p.angle = std::remainder(o->angle * 180 / M_PI, 360.0);
        return p;
    }
};

// Two units dropped in the middle of a closed room, the second turned half round with its back
// on the first's back or released short of it within the collision margin (20 mm, as a hand
// releases it a pixel or two off): the first stays where it was dropped, the second stands back
// to back with it, against it, turned as it was dropped; a third dropped beside the first,
// flush with its side or as short of it, stands against its side. No drop is pushed elsewhere.
TEST_F(Islands, UnitsDroppedBackToBackInTheMiddleOfTheRoomStayAsDropped) {
    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
    };
    const RoomCase rooms[] = {{"1111.SCN", false, 0, 0},
                              {"1111.SCN", true, 20000, 15000},
                              {"1101.SCN", false, -30000, 2000}};
    for (const RoomCase& room : rooms)
        for (const double gap : {0.0, 3.0, 9.0, 15.0}) {
            SCOPED_TRACE(std::string(room.room) + (room.counterClockwise ? " laid the other way" : "") +
                         " moved by (" + std::to_string(room.dx) + ", " + std::to_string(room.dy) +
                         "), released " + std::to_string(int(gap)) + " mm apart");
            OpenSized(room.room, 5000, 4000, room.counterClockwise, room.dx, room.dy);
            if (HasFatalFailure()) return;
            const double cx = (x0_ + x1_) / 2, cy = (y0_ + y1_) / 2;
            const int32_t first = DropBackMiddleOn("MB1P060", cx, cy, 0);
            ASSERT_GE(first, 0);
            const Place a = PlaceOf(first);
            EXPECT_NEAR(a.x, cx, 6) << "the first stays where it was dropped";
            EXPECT_NEAR(a.y, cy, 6);
            EXPECT_NEAR(a.angle, 0, 0.01);
            // Back to back: turned half round, its back's middle on the first's.
            const int32_t second = DropBackMiddleOn("MB1P060", a.x, a.y - gap, 180);
            ASSERT_GE(second, 0);
            const Place b = PlaceOf(second);
            EXPECT_NEAR(std::fabs(b.angle), 180, 0.01) << "turned as it was dropped";
            EXPECT_NEAR(b.x, a.x, 6) << "back to back with the first, not beside it";
            EXPECT_NEAR(b.y, a.y, 1.5) << "its back against the first's back";
            const Place again = PlaceOf(first);
            EXPECT_NEAR(again.x, a.x, 0.5) << "the first did not move";
            EXPECT_NEAR(again.y, a.y, 0.5);
            // Beside the first, flush with its side.
            const int32_t third = DropBackMiddleOn("MB1P060", a.x + 600 + gap, a.y, 0);
            ASSERT_GE(third, 0);
            const Place c = PlaceOf(third);
            EXPECT_NEAR(c.angle, 0, 0.01);
            EXPECT_NEAR(c.y, a.y, 1.5) << "in line with the first";
            EXPECT_NEAR(c.x, a.x + 600, 1.5) << "against the first's side";
            EXPECT_FALSE(Told()) << "nothing was moved to tell";
            const std::string faults = Faults();
            EXPECT_TRUE(faults.empty()) << faults;
        }
}

} // namespace

namespace {

// One unit of an island: where the middle of its back falls, from the island's start on the
// room's middle line (x along the room, y across it, plus `fronts` times a unit's depth), and its
// turn: 0 faces +y, 180 stands back to back with it, 90 and 270 run a leg across the room.
struct Slot {
    double x, y;
    int angle;
    int fronts = 0;
};
// An island and the worktop pieces one slab holds its top in, as laid and with its last unit
// deleted (0: no slab holds it whole, the count is not asked).
struct Shape {
    const char* name;
    std::vector<Slot> slots;
    int pieces, piecesWithoutLast;
};

const Shape kShapes[] = {
    {"two back to back", {{0, 0, 0}, {0, 0, 180}}, 1, 1},
    {"two side by side", {{0, 0, 0}, {600, 0, 0}}, 1, 1},
    {"three side by side", {{0, 0, 0}, {600, 0, 0}, {1200, 0, 0}}, 1, 1},
    {"three, two side by side and one behind", {{0, 0, 0}, {600, 0, 0}, {0, 0, 180}}, 0, 1},
    {"four back to back", {{0, 0, 0}, {600, 0, 0}, {0, 0, 180}, {600, 0, 180}}, 0, 0},
    // Rows back to back, the second shifted along by half a unit: the back of each unit is
    // half covered by the other's.
    {"two back to back, offset by half a unit", {{0, 0, 0}, {300, 0, 180}}, 0, 1},
    {"two side by side and one behind, offset by half a unit",
     {{0, 0, 0}, {600, 0, 0}, {300, 0, 180}},
     0,
     1},
    // Ls standing free: a row and a leg square to it at one end, the leg's first unit against
    // the front of the row's end unit, every front on the L's inner side.
    {"an L of three, its leg at the right end",
     {{0, -600, 0}, {600, -600, 0}, {900, -300, 90, 1}},
     0,
     1},
    {"an L of three, its leg at the left end",
     {{0, -600, 0}, {600, -600, 0}, {-300, -300, 270, 1}},
     0,
     1},
    {"an L of four, two and two",
     {{0, -600, 0}, {600, -600, 0}, {900, -300, 90, 1}, {900, 300, 90, 1}},
     0,
     0},
    {"an L of four, three facing the other way and one",
     {{0, 0, 180}, {600, 0, 180}, {1200, 0, 180}, {1500, -300, 90, -1}},
     0,
     1},
};

// The rooms the islands are laid in: templates with four and three walls, walls either way, at
// the plan's origin and off it, each with the worktop range laid in it.
// A unit turned half round is released `gap` mm off the back it is to stand against, as a hand
// releases it a pixel or two short (the scene's collision margin is 20 mm).
struct IslandRoom {
    const char* room;
    bool counterClockwise;
    int dx, dy;
    const char* worktop;
    int gap;
    std::string Name() const {
        return std::string(room) + (counterClockwise ? " laid the other way" : "") + " moved by (" +
               std::to_string(dx) + ", " + std::to_string(dy) + "), released " +
               std::to_string(gap) + " mm apart";
    }
};
const IslandRoom kIslandRooms[] = {{"1111.SCN", false, 0, 0, "PT120", 0},
                                   {"1111.SCN", true, 20000, 15000, "PE120", 8},
                                   {"1101.SCN", false, -30000, 2000, "PE120", 15},
                                   {"1011.SCN", true, 0, 0, "PT120", 4}};

class IslandKitchens : public Islands {
  protected:
    // Drops the island's units one after the other in the middle of the room, each against the
    // one before it, then lays the worktop and the trims as the desktop does after a drop.
    void LayIsland(const Shape& shape, int gap) {
        ids_.clear();
        const double cx = (x0_ + x1_) / 2 - 300, cy = (y0_ + y1_) / 2;
        OBJECT probe;
        std::memset(&probe, 0, sizeof probe);
        ASSERT_TRUE(probe.InitFromReference("DEMO", "MB1P060", 0, 0));
        const double depth = probe.ObjectToSceneUnit(probe.size.y);
        for (const Slot& slot : shape.slots) {
            const int32_t id = DropBackMiddleOn(
                "MB1P060", cx + slot.x,
                cy + slot.y + slot.fronts * depth - (slot.angle == 180 ? gap : 0), slot.angle);
            ASSERT_GE(id, 0);
            ids_.push_back(id);
        }
        Relay();
    }

    // The room typed to 5 x 4 m, the island dropped in its middle and its tops and trims laid.
    void OpenAndLay(const IslandRoom& room, const Shape& shape) {
        OpenSized(room.room, 5000, 4000, room.counterClockwise, room.dx, room.dy);
        if (HasFatalFailure()) return;
        LayIsland(shape, room.gap);
    }

    void Relay() {
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
    }

    // The footprints of the island's units standing.
    std::vector<std::vector<POINT2D>> Units() const {
        std::vector<std::vector<POINT2D>> out;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* o = Scene()->UseObject(r);
            if ((o->state & kObjDeleted) || o->kind != OBJTYPE_STANDARD || o->parent >= 0 ||
                std::strncmp(o->reference, "MB1P060", 7) != 0)
                continue;
            std::vector<POINT2D> f(4);
            o->GetFootprint2D(f.data());
            out.push_back(f);
        }
        return out;
    }

    static double SegmentDistance(double px, double py, const POINT3D& a, const POINT3D& b) {
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
    }

    // What the island lacks, a line each: a stretch of a unit's side that faces the room
    // (no other unit of the island within 15 mm outside it) without a plinth along it; the
    // worktop in more pieces than the slab that holds it needs.
    std::string IslandFaults(int pieces) {
        std::string out;
        SCENE* s = Scene();
        std::vector<std::pair<POINT3D, POINT3D>> plinths;
        int laid = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            OBJECT* o = s->UseObject(r);
            if (o->state & kObjDeleted) continue;
            if (o->kind == OBJTYPE_PLANARTICLE && (o->state & kObjCatalogued)) ++laid;
            if (o->kind != OBJTYPE_LINEAR || o->parent >= 0 ||
                std::strncmp(o->reference, "PLI", 3) != 0)
                continue;
            // A mitred piece's path holds the points before and after its side, which it only
            // takes its cut angles from.
            int32_t n = 0;
            const POINT3D* p = s->UseObjectPath(r, &n);
            const int skip = o->subKind <= 1 && n >= 4 ? 1 : 0;
            for (int i = 1 + skip; p && i < n - skip; ++i)
                plinths.emplace_back(p[i - 1], p[i]);
        }
        if (pieces > 0 && laid != pieces)
            out += "    the worktop in " + std::to_string(laid) + " pieces, a slab holds it in " +
                   std::to_string(pieces) + "\n";
        const auto units = Units();
        double bare = 0;
        for (size_t u = 0; u < units.size(); ++u) {
            const std::vector<POINT2D>& f = units[u];
            double mx = 0, my = 0;
            for (const POINT2D& p : f)
                mx += p.x / 4.0, my += p.y / 4.0;
            for (int e = 0; e < 4; ++e) {
                const POINT2D a = f[size_t(e)], b = f[size_t((e + 1) % 4)];
                const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                double nx = -(double(b.y) - a.y) / len, ny = (double(b.x) - a.x) / len;
                if (((a.x + b.x) / 2.0 - mx) * nx + ((a.y + b.y) / 2.0 - my) * ny < 0)
                    nx = -nx, ny = -ny;
                for (double t = 30; t <= len - 30; t += 25) {
                    const double px = a.x + (b.x - a.x) * t / len, py = a.y + (b.y - a.y) * t / len;
                    bool inner = false;
                    for (size_t v = 0; v < units.size(); ++v)
                        inner = inner ||
                                (v != u && geom::RingHolds(units[v], px + nx * 15, py + ny * 15));
                    if (inner) continue;
                    double nearest = 1e18;
                    for (const auto& [pa, pb] : plinths)
                        nearest = std::min(nearest, SegmentDistance(px, py, pa, pb));
                    bare += nearest > 20 ? 25 : 0;
                }
            }
        }
        if (bare > 0) out += "    " + std::to_string(int(bare)) + " mm of the units' sides facing the room without a plinth\n";
        return out;
    }

    // Whether the plan's automatic dimensions measure the island's place: from the face of a
    // wall across the room to the island's nearest edge, across x and across y.
    std::string PlaceFaults() {
        SCENE* s = Scene();
        s->options1 |= kSceneAutoDim2D;
        if (s->creationDataVersion < 17) s->creationDataVersion = 17;
        orvex::UpdatePlanAutomaticDimensions(s, 1);
        double ix0 = 1e18, iy0 = 1e18, ix1 = -1e18, iy1 = -1e18;
        for (const auto& f : Units())
            for (const POINT2D& p : f)
                ix0 = std::min(ix0, double(p.x)), ix1 = std::max(ix1, double(p.x)),
                iy0 = std::min(iy0, double(p.y)), iy1 = std::max(iy1, double(p.y));
        bool alongX = false, alongY = false;
        std::string out;
        auto at = [](double v, double w) { return std::fabs(v - w) <= 2; };
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* d = s->UseObject(r);
            if (d->kind != OBJTYPE_LINEARDIMENSION || (d->state & (0x1000 | kObjDeleted))) continue;
            int32_t n = 0;
            const POINT3D* p = s->UseObjectPath(r, &n);
            // Drawn over what it measures: its picture spans its points along its line, give
            // or take its arrows and figure, not a whole length beside them.
            RECT2D drawn{};
            if (p && n >= 2 && s->GetObjectRect2D(r, &drawn, 1, 0)) {
                double lo = 1e18, hi = -1e18;
                const bool alongX = std::abs(p[0].y - p[n - 1].y) <= 2;
                for (int i = 0; i < n; ++i)
                    lo = std::min(lo, double(alongX ? p[i].x : p[i].y)),
                    hi = std::max(hi, double(alongX ? p[i].x : p[i].y));
                const double from = alongX ? drawn.xmin : drawn.ymin, to = alongX ? drawn.xmax : drawn.ymax;
                if (from > lo + 2 || to < hi - 2 || from < lo - 400 || to > hi + 400)
                    out += "    a dimension of " + std::to_string(int(hi - lo)) + " drawn from " +
                           std::to_string(int(from)) + " to " + std::to_string(int(to)) +
                           ", its points from " + std::to_string(int(lo)) + " to " +
                           std::to_string(int(hi)) + "\n";
            }
            for (int i = 1; p && i < n; ++i) {
                const POINT3D& a = p[i - 1];
                const POINT3D& b = p[i];
                if (at(a.y, b.y))
                    for (const auto& [w, e] : {std::pair{x0_, ix0}, std::pair{x1_, ix1}})
                        alongX = alongX || (at(a.x, w) && at(b.x, e)) || (at(a.x, e) && at(b.x, w));
                if (at(a.x, b.x))
                    for (const auto& [w, e] : {std::pair{y0_, iy0}, std::pair{y1_, iy1}})
                        alongY = alongY || (at(a.y, w) && at(b.y, e)) || (at(a.y, e) && at(b.y, w));
            }
        }
        if (!alongX) out += "    no dimension from a side wall to the island\n";
        if (!alongY) out += "    no dimension from the back or front wall to the island\n";
        return out;
    }

    std::string Faults(int pieces) {
        std::string out;
        for (const std::string& f : kitchencheck::Check(Scene()))
            out += "    " + f + "\n";
        for (const std::string& f : kitchencheck::CheckEstimate(0, Scene()))
            out += "    " + f + "\n";
        return out + IslandFaults(pieces);
    }

    std::vector<int32_t> ids_;
    const char* worktop_ = "PT120";
};

// Islands of two to four units, back to back (in line and offset along), side by side and in
// Ls, dropped in the middle of rooms of several templates, walls either way, at and off the
// plan's origin, on both worktop ranges, the rows released against each other or a little
// short: every piece ends at the units it covers,
// the worktop covers every unit's top once, in one piece where a slab holds it, with edge
// strips all round; a plinth runs along every side that faces the room; each estimate line is
// priced as laid. Then a unit deleted,
// the deletion undone and redone, the kitchen saved and opened again: the same holds at each
// stage.
TEST_F(IslandKitchens, AnIslandGetsOneTopWhereASlabHoldsItAndPlinthsAndEdgeStripsAllRound) {
    for (const IslandRoom& room : kIslandRooms)
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(room.Name() + ", " + room.worktop + ", " + shape.name);
            worktop_ = room.worktop;
            OpenAndLay(room, shape);
            if (HasFatalFailure()) return;
            const int pieces = shape.pieces;
            const std::string laid = Faults(pieces);
            EXPECT_TRUE(laid.empty()) << "as laid:\n" << laid << kitchencheck::Describe(Scene());
            // The last unit dropped deleted, the worktop and trims laid again.
            const std::string path = copy_.Path("island.scn");
            ASSERT_EQ(SF1001(0, path.c_str()), 1);
            ASSERT_EQ(SSL003(0, std::to_string(ids_.back()).c_str()), 1);
            ASSERT_EQ(SE1010(0), 1);
            Relay();
            const std::string deleted = Faults(shape.piecesWithoutLast);
            EXPECT_TRUE(deleted.empty()) << "a unit deleted:\n" << deleted;
            ASSERT_EQ(SE1000(0), 1);
            const std::string undone = Faults(pieces);
            EXPECT_TRUE(undone.empty()) << "the deletion undone:\n" << undone;
            ASSERT_EQ(SE1000(0), 1);
            const std::string redone = Faults(shape.piecesWithoutLast);
            EXPECT_TRUE(redone.empty()) << "the deletion redone:\n" << redone;
            ASSERT_EQ(SF1000(0, path.c_str()), 1);
            ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
            const std::string reloaded = Faults(pieces);
            EXPECT_TRUE(reloaded.empty()) << "saved and opened again:\n" << reloaded;
        }
}

} // namespace

namespace {

// The same islands in the same rooms: the plan measures where each stands, from the face of a
// side wall to the island along the room and from the back or front wall across it, as laid,
// with a unit deleted, and saved and opened again.
TEST_F(IslandKitchens, AnIslandsPlaceIsMeasuredFromTheWalls) {
    for (const IslandRoom& room : kIslandRooms)
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(room.Name() + ", " + shape.name);
            OpenAndLay(room, shape);
            if (HasFatalFailure()) return;
            const std::string laid = PlaceFaults();
            EXPECT_TRUE(laid.empty()) << "as laid:\n" << laid;
            const std::string path = copy_.Path("island.scn");
            ASSERT_EQ(SF1001(0, path.c_str()), 1);
            ASSERT_EQ(SSL003(0, std::to_string(ids_.front()).c_str()), 1);
            ASSERT_EQ(SE1010(0), 1);
            Relay();
            const std::string deleted = PlaceFaults();
            EXPECT_TRUE(deleted.empty()) << "its first unit deleted:\n" << deleted;
            ASSERT_EQ(SF1000(0, path.c_str()), 1);
            const std::string reloaded = PlaceFaults();
            EXPECT_TRUE(reloaded.empty()) << "saved and opened again:\n" << reloaded;
        }
}

} // namespace

namespace {

// Whether the designer was told that a unit stands with its doors against another unit.
bool ToldDoorsBlocked() {
    for (const platform::ui::Event& e : platform::ui::Events())
        if (e.kind == platform::ui::EventKind::MessageBox &&
            e.text.find("MB1P060") != std::string::npos &&
            e.text.find("sa façade contre MB1P060") != std::string::npos)
            return true;
    return false;
}

// A row of one or two units dropped in the middle of the room, then a second row turned half
// round with its fronts against the first row's, released flush or a few millimetres off: each
// drop stays turned as it was released, against the first row's fronts or where it was
// released, and the designer is told that the doors cannot open and the worktops would meet. A second row a walkway's width off, or back to back, is not told.
// The same drops after a unit deleted, the deletion undone and redone, and the kitchen saved
// and opened again.
TEST_F(IslandKitchens, UnitsDroppedFrontToFrontAreTold) {
    struct Case {
        int units, gap;
        bool told;
    };
    const Case cases[] = {{1, 0, true}, {2, 0, true}, {1, 10, true}, {2, 15, true},
                          {1, 60, false}, {2, 900, false}};
    for (const IslandRoom& room : kIslandRooms)
        for (const Case& c : cases) {
            SCOPED_TRACE(room.Name() + ", " + room.worktop + ", " + std::to_string(c.units) +
                         " a row, fronts released " + std::to_string(c.gap) + " mm apart");
            worktop_ = room.worktop;
            OpenSized(room.room, 5000, 4000, room.counterClockwise, room.dx, room.dy);
            if (HasFatalFailure()) return;
            const double cx = (x0_ + x1_) / 2 - 300, cy = (y0_ + y1_) / 2 - 600;
            OBJECT probe;
            std::memset(&probe, 0, sizeof probe);
            ASSERT_TRUE(probe.InitFromReference("DEMO", "MB1P060", 0, 0));
            const double fronts = 2.0 * probe.ObjectToSceneUnit(probe.size.y);
            platform::ui::ClearEvents();
            std::vector<int32_t> first;
            for (int k = 0; k < c.units; ++k)
                first.push_back(DropBackMiddleOn("MB1P060", cx + 600 * k, cy, 0));
            ASSERT_FALSE(ToldDoorsBlocked()) << "a row alone";
            // The row facing it: dropped one by one, the first of it is told already.
            auto dropFacing = [&](int k) {
                platform::ui::ClearEvents();
                const int32_t id = DropBackMiddleOn("MB1P060", cx + 600 * k, cy + fronts + c.gap, 180);
                EXPECT_GE(id, 0);
                const Place p = PlaceOf(id);
                // A drop by the pixel lands within a few millimetres of where it was released.
                EXPECT_NEAR(p.x, cx + 600 * k, 6) << "stays where it was released";
                // Released within the collision margin, it may be snapped against the front.
                const double against = PlaceOf(first[size_t(k)]).y + fronts;
                EXPECT_GE(p.y, against - 1.5) << "not pushed into the facing unit";
                EXPECT_LE(p.y, cy + fronts + c.gap + 6) << "not pushed away";
                EXPECT_NEAR(std::fabs(p.angle), 180, 0.01);
                return id;
            };
            for (int k = 0; k < c.units; ++k) {
                dropFacing(k);
                EXPECT_EQ(ToldDoorsBlocked(), c.told) << "unit " << k << " of the facing row";
            }
            if (c.units < 2) continue;
            // The first row's last unit deleted, the deletion undone and redone, the kitchen
            // saved and opened again: the unit dropped back in its place is told as before.
            const std::string path = copy_.Path("fronts.scn");
            const Place gone = PlaceOf(first.back());
            ASSERT_EQ(SSL003(0, std::to_string(first.back()).c_str()), 1);
            ASSERT_EQ(SE1010(0), 1);
            ASSERT_EQ(SE1000(0), 1);
            ASSERT_EQ(SE1000(0), 1);
            ASSERT_EQ(SF1001(0, path.c_str()), 1);
            ASSERT_EQ(SF1000(0, path.c_str()), 1);
            ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
            platform::ui::ClearEvents();
            const int32_t again = DropBackMiddleOn("MB1P060", gone.x, gone.y, 0);
            ASSERT_GE(again, 0);
            const Place p = PlaceOf(again);
            EXPECT_NEAR(p.x, gone.x, 3) << "back where it was";
            EXPECT_NEAR(p.y, gone.y, 3) << "back where it was";
            EXPECT_EQ(ToldDoorsBlocked(), c.told) << "dropped again after delete, undo, redo, reload";
        }
}

} // namespace

namespace {

// Two rows of one or two units dropped front to front in the middle of the room, their fronts
// touching or 30 to 150 mm apart, the worktop laid after each drop as the desktop lays it: each
// row's worktop reaches toward the other by its front overhang where the gap leaves room for
// both, else by half the gap, the two meeting in the middle (touching rows are one island, their
// tops meeting where the fronts do): no piece lies on the other (each would be a slab paid for
// under or over the other), every unit's top is under one piece, each line of the estimate is
// priced as laid. Touching rows the same once the first row of one unit is deleted as the
// desktop deletes it, the deletion undone, and the kitchen saved and opened again. In every room
// of the islands, on both ranges.
TEST_F(IslandKitchens, RowsFrontToFrontGetWorktopsThatMeetWithoutOverlapping) {
    OBJECT probe;
    std::memset(&probe, 0, sizeof probe);
    ASSERT_TRUE(probe.InitFromReference("DEMO", "MB1P060", 0, 0));
    const double depth = probe.ObjectToSceneUnit(probe.size.y);
    for (const IslandRoom& room : kIslandRooms)
        for (const int units : {1, 2})
            for (const int gap : {0, 30, 60, 100, 140, 150}) {
                SCOPED_TRACE(room.Name() + ", " + room.worktop + ", " + std::to_string(units) +
                             " a row, fronts " + std::to_string(gap) + " mm apart");
                worktop_ = room.worktop;
                OpenSized(room.room, 5000, 4000, room.counterClockwise, room.dx, room.dy);
                if (HasFatalFailure()) return;
                const double cx = (x0_ + x1_) / 2 - 300, cy = (y0_ + y1_) / 2 - 600;
                std::vector<int32_t> rows[2];
                for (int row = 0; row < 2; ++row)
                    for (int k = 0; k < units; ++k) {
                        const double y = row ? cy + 2 * depth + gap : cy;
                        const int32_t id = DropBackMiddleOn("MB1P060", cx + 600 * k, y, row ? 180 : 0);
                        ASSERT_GE(id, 0);
                        rows[row].push_back(id);
                        Relay();
                    }
                // Where the rows' fronts stand: both as dropped, `gap` apart.
                const double front0 = PlaceOf(rows[0].front()).y + depth;
                const double front1 = PlaceOf(rows[1].front()).y - depth;
                // A drop lands on a pixel, the collision push may snap it against the front.
                const double apart = front1 - front0;
                ASSERT_NEAR(apart, gap, 6) << "the rows as dropped";
                std::string faults = Faults(0);
                for (const std::string& f : kitchencheck::CheckWorktopsApart(Scene()))
                    faults += "    " + f + "\n";
                EXPECT_TRUE(faults.empty()) << faults << kitchencheck::Describe(Scene());
                // Each row's pieces reach out to the overhang the gap leaves them.
                const double reach = std::min(70.0, apart / 2.0);
                for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
                    OBJECT* o = Scene()->UseObject(r);
                    if ((o->state & (kObjDeleted | kObjComponent)) || o->kind != OBJTYPE_PLANARTICLE)
                        continue;
                    int32_t n = 0;
                    const POINT2D* plan = Scene()->UseObjectPlanPoints(r, &n);
                    double lo = 1e18, hi = -1e18;
                    for (int i = 0; plan && i < n; ++i)
                        lo = std::min(lo, double(plan[i].y)), hi = std::max(hi, double(plan[i].y));
                    const bool first = lo < front0 - depth / 2;
                    SCOPED_TRACE(std::string("a piece of the ") + (first ? "first" : "facing") + " row");
                    if (first)
                        EXPECT_NEAR(hi, front0 + reach, 2) << "its front edge";
                    else
                        EXPECT_NEAR(lo, front1 - reach, 2) << "its front edge";
                }
                if (gap != 0) continue;
                if (units == 1) {
                    // The first row deleted: the other row's front is free again.
                    ASSERT_EQ(SSL003(0, std::to_string(rows[0].back()).c_str()), 1);
                    ASSERT_EQ(SE1010(0), 1);
                    ASSERT_EQ(SSL003(0, ""), 1);
                    const std::string deleted = Faults(0);
                    EXPECT_TRUE(deleted.empty()) << "the first row deleted:\n" << deleted;
                    ASSERT_EQ(SE1000(0), 1);
                    const std::string undone = Faults(0);
                    EXPECT_TRUE(undone.empty()) << "the deletion undone:\n" << undone;
                }
                const std::string path = copy_.Path("touching.scn");
                ASSERT_EQ(SF1001(0, path.c_str()), 1);
                ASSERT_EQ(SF1000(0, path.c_str()), 1);
                ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
                const std::string reloaded = Faults(0);
                EXPECT_TRUE(reloaded.empty()) << "saved and opened again:\n" << reloaded;
            }
}

} // namespace

namespace {

// Whether two convex quads overlap by more than a millimetre (touching is not crossing).
bool QuadsCross(const std::array<POINT2D, 4>& a, const std::vector<POINT2D>& b) {
    auto separated = [](const POINT2D* p, size_t np, const POINT2D* q, size_t nq) {
        for (size_t i = 0; i < np; ++i) {
            const POINT2D& u = p[i];
            const POINT2D& v = p[(i + 1) % np];
            const double nx = -(double(v.y) - u.y), ny = double(v.x) - u.x;
            const double len = std::hypot(nx, ny);
            if (len <= 0) continue;
            double pmin = 1e300, pmax = -1e300, qmin = 1e300, qmax = -1e300;
            for (size_t k = 0; k < np; ++k) {
                const double d = (p[k].x * nx + p[k].y * ny) / len;
                pmin = std::min(pmin, d), pmax = std::max(pmax, d);
            }
            for (size_t k = 0; k < nq; ++k) {
                const double d = (q[k].x * nx + q[k].y * ny) / len;
                qmin = std::min(qmin, d), qmax = std::max(qmax, d);
            }
            if (pmax <= qmin + 1 || qmax <= pmin + 1) return true;
        }
        return false;
    };
    return !separated(a.data(), a.size(), b.data(), b.size()) &&
           !separated(b.data(), b.size(), a.data(), a.size());
}

class IslandFigures : public IslandKitchens {
  protected:
    // The island's units with a hob set into the first and a sink into the last, each in the
    // middle of its unit, then the worktop and trims laid again.
    void SetIn() {
        setIns_.clear();
        ASSERT_GE(ids_.size(), 1u);
        setIns_.push_back(DropOver(ids_.front(), {"DEMO", "PLAQUE", 600}, 0, 20));
        if (ids_.size() > 1)
            setIns_.push_back(DropOver(ids_.back(), {"DEMO", "EVIER", 800}, -100, 20));
        for (const int32_t id : setIns_)
            ASSERT_GE(id, 0);
        Relay();
    }

    // Every figure of the plan's automatic dimensions that crosses a unit of the island or an
    // article set into its worktop, a line each.
    std::string FigureFaults() {
        SCENE* s = Scene();
        s->options1 |= kSceneAutoDim2D;
        if (s->creationDataVersion < 17) s->creationDataVersion = 17;
        orvex::UpdatePlanAutomaticDimensions(s, 1);
        std::vector<std::pair<std::string, std::vector<POINT2D>>> outlines;
        for (const auto& f : Units())
            outlines.emplace_back("a unit", f);
        for (const int32_t id : setIns_) {
            OBJECT* o = Object(id);
            if (!o || (o->state & kObjDeleted)) continue;
            std::vector<POINT2D> f(4);
            o->GetFootprint2D(f.data());
            outlines.emplace_back(
                std::string(o->reference, strnlen(o->reference, sizeof o->reference)), f);
        }
        std::string out;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* d = s->UseObject(r);
            if (d->kind != OBJTYPE_LINEARDIMENSION || (d->state & (0x1000 | kObjDeleted))) continue;
            const int host = s->GetObjectRankFromOrder(d->host);
            const OBJECT* h = host >= 0 ? s->UseObject(host) : nullptr;
            for (const auto& box : SCENE2D_EntryDimensionFigures(&s->store2D, r))
                for (const auto& [name, f] : outlines)
                    if (QuadsCross(box, f))
                        out += "    the figure of a dimension of " +
                               (h ? std::string(h->reference,
                                                strnlen(h->reference, sizeof h->reference))
                                  : std::string("?")) +
                               " (index " + std::to_string(int(uint8_t(d->userRef[1]))) + ") at (" +
                               std::to_string(box[0].x) + ", " + std::to_string(box[0].y) +
                               ") crosses " + name + "\n";
        }
        return out;
    }

    std::vector<int32_t> setIns_;
};

// Islands with a hob and a sink set into their worktop, in rooms of several templates, walls
// either way, at and off the plan's origin, on both worktop ranges: no figure of the plan's
// automatic dimensions is written over a unit of the island or over what is set into it, as
// laid, with a unit deleted, after the undo, and saved and opened again.
TEST_F(IslandFigures, NoDimensionFigureIsWrittenOverTheIsland) {
    for (const IslandRoom& room : kIslandRooms)
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(room.Name() + ", " + room.worktop + ", " + shape.name);
            worktop_ = room.worktop;
            OpenAndLay(room, shape);
            if (HasFatalFailure()) return;
            SetIn();
            if (HasFatalFailure()) return;
            const std::string laid = FigureFaults();
            EXPECT_TRUE(laid.empty()) << "as laid:\n" << laid;
            const std::string path = copy_.Path("island.scn");
            ASSERT_EQ(SF1001(0, path.c_str()), 1);
            ASSERT_EQ(SSL003(0, std::to_string(ids_.front()).c_str()), 1);
            ASSERT_EQ(SE1010(0), 1);
            Relay();
            const std::string deleted = FigureFaults();
            EXPECT_TRUE(deleted.empty()) << "its first unit deleted:\n" << deleted;
            ASSERT_EQ(SE1000(0), 1);
            const std::string undone = FigureFaults();
            EXPECT_TRUE(undone.empty()) << "the deletion undone:\n" << undone;
            ASSERT_EQ(SF1000(0, path.c_str()), 1);
            ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
            const std::string reloaded = FigureFaults();
            EXPECT_TRUE(reloaded.empty()) << "saved and opened again:\n" << reloaded;
        }
}

} // namespace
