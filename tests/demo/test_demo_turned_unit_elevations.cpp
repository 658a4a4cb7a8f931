// A unit turned on the plan is seen whole in every elevation that looks at it: from its front,
// from its back (turned round, its back to the viewer, as in an island or the far run of a
// galley) and from either side. Whatever the turn, its faces cover its whole outline in the
// picture and its four edges (both vertical sides, top and bottom) are drawn, in the full and
// in the quick elevation. Checked for base, wall and tall units turned the four ways, in a
// galley and a U, walls laid either way, rooms at the origin and moved off it.
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_zoom.h"
#include "tests/demo/kitchen_runs.h"
#include "tests/support/section_pixels.h"

#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTurnedWidth = 1200, kTurnedHeight = 900;
// How far into the room the elevations look: past the middle of the room, where the turned
// unit stands, short of the wall facing the one looked at.
constexpr int kTurnedDepth = 2800;

class TurnedUnitElevations : public demotest::KitchenRunsSession {
  protected:
    // Puts the unit turned by `turn` degrees so that its plan box is the same for every turn:
    // its corner at (x, y), its width along x when turned 0 or 180, along y otherwise. Its id.
    int32_t PutTurned(const char* reference, int turn, int x, int y) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!o.InitFromReference("DEMO", reference, 0, 0)) return -1;
        const int w = o.size.x, d = o.size.y;
        // The unit turns about its own corner: the corner is put where the turned box starts.
        int px = x, py = y;
        if (turn == 90) px = x + d;
        if (turn == 180) px = x + w, py = y + d;
        if (turn == 270) py = y + w;
        return SE1012(0, "DEMO", reference, 0, -1, -1, -1, px, py, o.pos.z, o.altitudeType,
                      double(turn), 0, 0, 0);
    }

    // The elevation of the wall of side `side` framed on what it shows; false when the room
    // has no wall there.
    bool LookAt(int side, int depth = kTurnedDepth) {
        const int wall = WallOfSide(side);
        return wall >= 0 && kitchencheck::FrameElevation(Scene(), wall, depth);
    }

    drawtest::Pixels Picture(int drawMode) {
        const HBITMAP image = orvex::CreateViewDibSection(
            Scene(), drawMode, kTurnedWidth, kTurnedHeight, 0xFFFFFF, 0, 0, 0, 0, 0.0, nullptr);
        drawtest::Pixels picture = drawtest::OfSection(image);
        if (image) DIBSECTION_Destroy(image);
        return picture;
    }

    // The elevation with the object hidden as the designer hides it, then shown again.
    drawtest::Pixels PictureWithout(int32_t id, int drawMode) {
        const std::string list = std::to_string(id);
        EXPECT_EQ(SSL003(0, list.c_str()), 1);
        EXPECT_EQ(SSL010(0), 1);
        EXPECT_EQ(SSL003(0, ""), 1);
        drawtest::Pixels picture = Picture(drawMode);
        EXPECT_EQ(SSL003(0, list.c_str()), 1);
        EXPECT_EQ(SSL011(0), 1);
        EXPECT_EQ(SSL003(0, ""), 1);
        return picture;
    }

    // The pixel rectangle of an object's drawing in the current elevation.
    RECT2D PixelsOf(int rank) {
        SCENE* s = Scene();
        RECT2D r{};
        if (s->store3D.GetEntries3DRect2D(rank, 1, &r, 0, 1) != 1 || r.xmax <= r.xmin)
            return RECT2D{0, 0, -1, -1};
        const auto px = [&](int32_t v) {
            return int32_t(orvex::ConvertPixelCoord(s, kTurnedWidth, kTurnedHeight, 0, 0, v, 1, 1));
        };
        const auto py = [&](int32_t v) {
            return int32_t(orvex::ConvertPixelCoord(s, kTurnedWidth, kTurnedHeight, 0, 0, v, 0, 1));
        };
        const int32_t ax = px(r.xmin), bx = px(r.xmax), ay = py(r.ymin), by = py(r.ymax);
        return RECT2D{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    }

    // What the unit's drawing lacks in the elevation: each of its four edges drawn along its
    // length, within two pixels, and in the full elevation its inside drawn over. The full
    // elevation is compared with the same elevation without the unit; the quick one draws a
    // unit the designer hid dotted, so there an edge is drawn where the paper does not show.
    std::vector<std::string> Lacks(int32_t id, int drawMode, bool aboveItsPlinth = false) {
        std::vector<std::string> lacks;
        const drawtest::Pixels without = PictureWithout(id, drawMode);
        const drawtest::Pixels with = Picture(drawMode);
        const int rank = Scene()->GetObjectRankFromId(id);
        RECT2D p = PixelsOf(rank);
        if (aboveItsPlinth) {
            // Under a unit standing on its plinth lies the plinth, set back under its front: seen
            // from behind, it is the run's plinth (a trim of its own) that shows there.
            const OBJECT* o = Scene()->UseObject(rank);
            const double whole = double(o->pos.z) + o->size.z;
            if (o->altitudeType == ALTITUDETYPE_ON && o->pos.z > 0 && whole > 0)
                p.ymax -= int32_t((p.ymax - p.ymin) * (o->pos.z / whole) + 0.5);
        }
        if (with.rgb.empty() || without.rgb.empty() || p.xmax - p.xmin < 10 ||
            p.ymax - p.ymin < 10 || p.xmin < 2 || p.ymin < 2 || p.xmax >= kTurnedWidth - 2 ||
            p.ymax >= kTurnedHeight - 2) {
            lacks.push_back("no picture of the unit inside the elevation");
            return lacks;
        }
        const auto drawnNear = [&](int x, int y, bool acrossX) {
            for (int k = -2; k <= 2; ++k) {
                const int xx = acrossX ? x + k : x, yy = acrossX ? y : y + k;
                const uint32_t c = with.At(xx, yy);
                if (drawMode == 2 ? c != without.At(xx, yy) : c != 0xFFFFFF) return true;
            }
            return false;
        };
        struct Edge {
            const char* name;
            bool vertical;
            int at;
        };
        const Edge edges[] = {{"left side", true, p.xmin},
                              {"right side", true, p.xmax},
                              {"top", false, p.ymin},
                              {"bottom", false, p.ymax}};
        for (const Edge& e : edges) {
            const int from = (e.vertical ? p.ymin : p.xmin) + 3;
            const int to = (e.vertical ? p.ymax : p.xmax) - 3;
            int missing = 0;
            for (int t = from; t <= to; ++t)
                missing += !(e.vertical ? drawnNear(e.at, t, true) : drawnNear(t, e.at, false));
            if (missing * 20 > to - from + 1) {
                std::ostringstream text;
                text << "its " << e.name << " is missing over " << missing << " of "
                     << to - from + 1 << " pixels";
                lacks.push_back(text.str());
            }
        }
        if (drawMode == 2) {
            int open = 0, total = 0;
            for (int y = p.ymin + 3; y <= p.ymax - 3; ++y)
                for (int x = p.xmin + 3; x <= p.xmax - 3; ++x, ++total)
                    open += with.At(x, y) == without.At(x, y);
            if (open * 50 > total) {
                std::ostringstream text;
                text << open << " of its " << total << " inside pixels show what stands behind it";
                lacks.push_back(text.str());
            }
        }
        return lacks;
    }
};

TEST_F(TurnedUnitElevations, ATurnedUnitIsDrawnWholeInEveryElevation) {
    struct Room {
        const char* name;
        const char* file;
        bool counterClockwise;
    };
    const Room rooms[] = {{"a galley", "1010.SCN", false},
                          {"a galley, walls counter-clockwise", "1010.SCN", true},
                          {"a U", "0111.SCN", false},
                          {"a U, walls counter-clockwise", "0111.SCN", true}};
    struct Where {
        int dx, dy;
    };
    const Where offsets[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    const char* const units[] = {"MB1P060", "MH1P060", "COF060"};
    int kitchen = 0;
    for (const Room& room : rooms)
        for (const char* unit : units)
            for (const int turn : {0, 90, 180, 270}) {
                const Where at = offsets[kitchen++ % 3];
                std::ostringstream name;
                name << unit << " turned " << turn << " in " << room.name << ", moved by (" << at.dx
                     << ", " << at.dy << ")";
                SCOPED_TRACE(name.str());
                OpenSized(room.file, 4000, 3000, room.counterClockwise, at.dx, at.dy);
                if (HasFatalFailure()) return;
                // In the middle of the room: 1,700 mm from the left wall, 1,200 from the bottom.
                const int32_t id = PutTurned(unit, turn, int(x0_) + 1700, int(y0_) + 1200);
                ASSERT_GE(id, 0);
                int seen = 0;
                for (int side = 0; side < 4; ++side) {
                    if (!LookAt(side)) continue;
                    ++seen;
                    for (const int drawMode : {2, 1}) {
                        std::string text;
                        for (const std::string& lack : Lacks(id, drawMode))
                            text += "  " + lack + "\n";
                        EXPECT_TRUE(text.empty()) << "in the " << (drawMode == 2 ? "full" : "quick")
                                                  << " elevation of side " << side << ":\n"
                                                  << text;
                    }
                }
                EXPECT_GE(seen, 2);
            }
}

// A galley's two walls are joined to nothing: the room lies between them, whichever way they
// were laid, wherever the room lies, with runs against both walls, against one of them or
// against none. Each wall tells a client the room's side (behind it when laid the other way
// round), and its elevation looks from inside the room: the units against it and a unit
// standing in the middle of the room are drawn whole.
TEST_F(TurnedUnitElevations, EachWallOfAGalleyIsSeenFromBetweenTheWalls) {
    struct Where {
        int dx, dy;
    };
    const Where offsets[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    struct Runs {
        const char* name;
        bool top, bottom;
    };
    const Runs runs[] = {{"runs against both walls", true, true},
                         {"a run against the top wall", true, false},
                         {"a run against the bottom wall", false, true},
                         {"no run", false, false}};
    for (bool counterClockwise : {false, true})
        for (const Where& at : offsets)
            for (const Runs& r : runs) {
                std::ostringstream name;
                name << r.name << ", moved by (" << at.dx << ", " << at.dy << ")"
                     << (counterClockwise ? ", walls counter-clockwise" : "");
                SCOPED_TRACE(name.str());
                OpenSized("1010.SCN", 4000, 3000, counterClockwise, at.dx, at.dy);
                if (HasFatalFailure()) return;
                std::vector<int32_t> against[4];
                const std::vector<demotest::RunUnit> run = demotest::BaseUnitsOf(1200);
                if (r.top) against[0] = DropRun(0, 600, run, false);
                if (r.bottom) against[2] = DropRun(2, 600, run, false);
                // Halfway across the room: the elevations look as far as past it, short of the
                // other wall's run, which would stand before it.
                const int32_t middle = PutTurned("MB1P060", 0, int(x0_) + 1700, int(y0_) + 1220);
                ASSERT_GE(middle, 0);
                for (const int side : {0, 2}) {
                    SCOPED_TRACE(side ? "the bottom wall" : "the top wall");
                    const int wall = WallOfSide(side);
                    ASSERT_GE(wall, 0);
                    char behind[16] = {};
                    SO1002(0, Scene()->UseObject(wall)->id, 198, behind, sizeof behind);
                    EXPECT_STREQ(behind, counterClockwise ? "1" : "0");
                    ASSERT_TRUE(LookAt(side, 2300));
                    std::vector<int32_t> shown = against[side];
                    shown.push_back(middle);
                    // Each unit shows over most of its outline in the full elevation (the
                    // elevation looked at from outside had the wall hide them all).
                    for (const int32_t id : shown) {
                        const drawtest::Pixels without = PictureWithout(id, 2);
                        const drawtest::Pixels with = Picture(2);
                        const RECT2D p = PixelsOf(Scene()->GetObjectRankFromId(id));
                        ASSERT_FALSE(with.rgb.empty() || without.rgb.empty());
                        ASSERT_TRUE(p.xmax - p.xmin >= 10 && p.ymax - p.ymin >= 10 && p.xmin >= 0 &&
                                    p.ymin >= 0 && p.xmax < kTurnedWidth && p.ymax < kTurnedHeight)
                            << "unit #" << id << " lies outside the elevation";
                        int drawn = 0, total = 0;
                        for (int y = p.ymin; y <= p.ymax; ++y)
                            for (int x = p.xmin; x <= p.xmax; ++x, ++total)
                                drawn += with.At(x, y) != without.At(x, y);
                        EXPECT_GT(drawn * 10, total * 6)
                            << "unit #" << id << " shows over " << drawn << " of its " << total
                            << " pixels";
                    }
                }
            }
}

// The far run of a galley seen from the other wall's elevation, its wall hidden as the designer
// hides it: laid as the desktop lays a run (dropped with the collision push, worktop, plinth,
// pelmet, cornice and worktop edge after it), backs to the viewer, or turned round so that its
// fronts face the viewer. Each unit of the run is drawn whole, its trims with it.
TEST_F(TurnedUnitElevations, TheFarRunOfAGalleyIsDrawnWholeFromBehind) {
    struct Where {
        int dx, dy;
    };
    const Where offsets[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    int kitchen = 0;
    for (const int turn : {0, 180})
        for (const char* worktop : {"PT120", "PE120"}) {
            const Where at = offsets[kitchen++ % 3];
            std::ostringstream name;
            name << "the far run turned " << turn << ", " << worktop << ", moved by (" << at.dx
                 << ", " << at.dy << ")";
            SCOPED_TRACE(name.str());
            OpenSized("1010.SCN", 4000, 3000, false, at.dx, at.dy);
            if (HasFatalFailure()) return;
            // Against the top wall: base units, a tall unit at the end, wall units over the
            // base units; turned round, each unit's front faces the wall.
            const demotest::WallSide top = demotest::WallSideOf(0, x0_, y0_, x1_, y1_);
            std::vector<int32_t> ids;
            const demotest::RunUnit run[] = {{"DEMO", "MB1P060", 600},
                                             {"DEMO", "MB1P060", 600},
                                             {"DEMO", "COF060", 600},
                                             {"DEMO", "MH1P060", 600},
                                             {"DEMO", "MH1P060", 600}};
            const double along[] = {600, 1200, 1800, 600, 1200};
            for (size_t k = 0; k < std::size(run); ++k) {
                const double s = along[k] + (turn ? 600 : 0);
                const int32_t id =
                    DropArticle(run[k], top.x + s * top.ux, top.y + s * top.uy, top.angle + turn);
                ASSERT_GE(id, 0) << run[k].reference;
                ids.push_back(id);
            }
            ASSERT_GT(SE1013(0, "DEMO", worktop, "0", 1), 0);
            demotest::LayTrims();
            const std::string topWall = std::to_string(+Scene()->UseObject(WallOfSide(0))->id);
            ASSERT_EQ(SSL003(0, topWall.c_str()), 1);
            ASSERT_EQ(SSL010(0), 1);
            ASSERT_EQ(SSL003(0, ""), 1);
            ASSERT_TRUE(LookAt(2, 5000));
            for (int32_t id : ids) {
                const OBJECT* o = Scene()->UseObject(Scene()->GetObjectRankFromId(id));
                ASSERT_NE(o, nullptr);
                const std::string reference(o->reference,
                                            strnlen(o->reference, sizeof o->reference));
                std::string text;
                for (const std::string& lack : Lacks(id, 2, true))
                    text += "  " + lack + "\n";
                EXPECT_TRUE(text.empty())
                    << reference << " at " << o->pos.x << ", " << o->pos.y << ":\n"
                    << text;
            }
        }
}

} // namespace
