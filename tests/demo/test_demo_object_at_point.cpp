// The object that holds a point, and the nearest outline a line crosses, found through the
// finder the automatic contour files the objects in, and the walls a worktop piece's outline
// meets, found through the walls filed for a laying, and the contour's edges near a point, found
// through their grid, are those the searches through every object or edge find: over kitchens laid
// as the desktop lays them (straight runs, Ls and Us, the walls as stored and laid the other
// way, at the origin and moved off it, with their worktops, set-in sinks and wall units), at
// points all over the room, at the heights of the floor, the units, the worktop and the wall
// units, with and without an object left out and a block bit that filters.
#include "tests/demo/kitchen_runs.h"

#include "engine/base/list.h"
#include "engine/geometry/contour.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_step.h"
#include "tests/engine/geometry/contour_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <sstream>
#include <string>
#include <vector>

namespace {

using demotest::RunUnit;

struct Leg {
    int side;
    std::vector<RunUnit> base;
};

struct Layout {
    const char* room;
    std::vector<Leg> legs;
};

class ObjectAtPoint : public demotest::KitchenRunsSession {
  protected:
    // Lays the legs from their start corner, the worktop laid at each drop, a sink set into
    // the second unit of each leg and wall units over the first two.
    void Lay(const Layout& k, bool counterClockwise, int dx, int dy) {
        OpenSized(k.room, 4400, 3600, counterClockwise, dx, dy);
        if (HasFatalFailure()) return;
        for (const Leg& leg : k.legs) {
            const std::vector<int32_t> ids = DropRun(leg.side, 300, leg.base, false, "PT120");
            ASSERT_GE(ids.size(), 2u);
            DropRun(leg.side, 300, {{"DEMO", "MH1P060", 600}, {"DEMO", "MH2P080", 800}}, false);
            const demotest::WallSide at = demotest::WallSideOf(leg.side, x0_, y0_, x1_, y1_);
            const double along = 300 + leg.base[0].width, inset = 20;
            DropArticle({"DEMO", "EVIER", 800}, at.x + along * at.ux - inset * at.uy,
                        at.y + along * at.uy + inset * at.ux, at.angle);
        }
        SE1013(0, "DEMO", "PT120", "0", 1);
    }

    // Each layout laid as stored, with its walls the other way and moved off the origin, and
    // the check run on each.
    template <class Check> void ForEachPlacing(const std::vector<Layout>& layouts, Check check) {
        struct Placing {
            bool counterClockwise;
            int dx, dy;
        };
        for (const Layout& k : layouts)
            for (const Placing& p :
                 {Placing{false, 0, 0}, Placing{true, 0, 0}, Placing{false, 20000, -7000}}) {
                SCOPED_TRACE(std::string(k.room) +
                             (p.counterClockwise ? " walls the other way" : "") + " moved by " +
                             std::to_string(p.dx) + ", " + std::to_string(p.dy));
                Lay(k, p.counterClockwise, p.dx, p.dy);
                if (HasFatalFailure()) return;
                check();
            }
    }

    // Every point of a 100 mm grid over the room and a margin, at each height, and the line
    // from the room's middle to each, asked both ways; the differences, one line each.
    std::string Differences() {
        SCENE* s = Scene();
        const orvex::ObjectAtPointFinder finder(s);
        std::ostringstream out;
        int found = 0, asked = 0;
        const int excluded[] = {-1, s->GetObjectNb() / 2};
        for (const int32_t z : {50, 820, 900, 1600})
            for (const int left : excluded)
                for (const int bit : {-1, 1})
                    for (double x = x0_ - 300; x <= x1_ + 300; x += 100)
                        for (double y = y0_ - 300; y <= y1_ + 300; y += 100) {
                            const POINT3D p{int32_t(x), int32_t(y), z, 0};
                            const int want = orvex::GetObjectAtPoint3D(s, &p, left, bit);
                            const int got = finder.Find(&p, left, bit);
                            ++asked;
                            if (want >= 0) ++found;
                            if (want != got)
                                out << "  (" << p.x << ", " << p.y << ", " << z << ") without "
                                    << left << ", bit " << bit << ": " << got << " for " << want
                                    << "\n";
                        }
        // Lines from the room's middle out through the grid, reaching 300 and 50 past it.
        const POINT3D middle{int32_t((x0_ + x1_) / 2), int32_t((y0_ + y1_) / 2), 820, 0};
        int crossed = 0, lines = 0;
        for (const double reach : {300.0, 50.0})
            for (const int left : excluded)
                for (double x = x0_ - 300; x <= x1_ + 300; x += 100)
                    for (double y = y0_ - 300; y <= y1_ + 300; y += 100) {
                        const POINT2D b{int32_t(x), int32_t(y)};
                        POINT3D want{}, got{};
                        const int w =
                            orvex::GetNearestOutlineCrossing(s, &middle, &b, &want, reach, left);
                        const int g = finder.NearestOutlineCrossing(&middle, &b, &got, reach, left);
                        ++lines;
                        crossed += w;
                        if (w != g || (w && (want.x != got.x || want.y != got.y)))
                            out << "  crossing to (" << b.x << ", " << b.y << ") within " << reach
                                << " without " << left << ": " << g << " at " << got.x << ", "
                                << got.y << " for " << w << " at " << want.x << ", " << want.y
                                << "\n";
                    }
        // The grid meets objects and the lines cross outlines: a finder that finds nothing is
        // no finder.
        EXPECT_GT(found, asked / 50);
        EXPECT_GT(crossed, lines / 50);
        return out.str();
    }

    // The walls a piece's outline meets and their edges, as GetWallsMeetingOutline answers.
    std::string WallsMet(const POINT2D* outline, int32_t top, int32_t bottom) {
        LIST edges;
        edges.Create(16, int(sizeof(CONTOUREDGE)));
        std::ostringstream out;
        out << orvex::GetWallsMeetingOutline(Scene(), outline, 4, top, bottom, &edges);
        for (int i = 0; i < edges.count; ++i) {
            const auto* e = static_cast<const CONTOUREDGE*>(edges.UseItem(i));
            out << " (" << e->start.x << ", " << e->start.y << ", " << e->start.flags << ")-("
                << e->end.x << ", " << e->end.y << ") " << e->tag << "/" << e->flags;
        }
        edges.Destroy();
        return out.str();
    }

    // Pieces' outlines of a few sizes and turns all over the room and past its walls, at the
    // heights of the worktop, the wall units and above the walls: what each meets through
    // every object, then through one filing of the walls for all of them, as one laying asks
    // for its pieces; one line per difference.
    std::string WallDifferences() {
        struct Asked {
            POINT2D rect[4];
            int32_t top, bottom;
            std::string plain;
        };
        std::vector<Asked> asked;
        struct Range {
            int32_t top, bottom;
        };
        for (const Range h : {Range{900, 870}, Range{2160, 1440}, Range{3200, 2600}})
            for (const double angle : {0.0, M_PI / 2, M_PI / 5, M_PI})
                for (const int32_t depth : {300, 650})
                    for (double x = x0_ - 400; x <= x1_ + 400; x += 150)
                        for (double y = y0_ - 400; y <= y1_ + 400; y += 150) {
                            Asked a{};
                            POINT2D::Tab_SetRotatedRect(a.rect, int32_t(x), int32_t(y), 900, depth,
                                                        0, 0, angle);
                            a.top = h.top;
                            a.bottom = h.bottom;
                            asked.push_back(a);
                        }
        int met = 0;
        for (Asked& a : asked) {
            a.plain = WallsMet(a.rect, a.top, a.bottom);
            if (a.plain[0] == '1') ++met;
        }
        std::ostringstream out;
        const orvex::WallsFiledWhileLaying laying(Scene());
        for (const Asked& a : asked) {
            const std::string filed = WallsMet(a.rect, a.top, a.bottom);
            if (filed != a.plain)
                out << "  (" << a.rect[0].x << ", " << a.rect[0].y << ") to (" << a.rect[2].x
                    << ", " << a.rect[2].y << "), " << a.bottom << "-" << a.top << ": " << filed
                    << " for " << a.plain << "\n";
        }
        // Outlines meet walls, and some miss them all: a filing that finds nothing, or
        // everything, proves nothing.
        EXPECT_GT(met, int(asked.size()) / 20);
        EXPECT_LT(met, int(asked.size()));
        return out.str();
    }
};

TEST_F(ObjectAtPoint, TheFinderFindsWhatTheSearchThroughEveryObjectFinds) {
    const std::vector<Layout> layouts = {
        {"0010.SCN", {{2, demotest::BaseUnitsOf(3000)}}},
        {"0011.SCN", {{2, demotest::BaseUnitsOf(2400)}, {3, demotest::BaseUnitsOf(1800)}}},
        {"0111.SCN",
         {{1, demotest::BaseUnitsOf(1800)},
          {2, demotest::BaseUnitsOf(2400)},
          {3, demotest::BaseUnitsOf(1800, true)}}},
    };
    ForEachPlacing(layouts, [&] { EXPECT_EQ(Differences(), ""); });
}

TEST_F(ObjectAtPoint, TheWallsFiledForALayingAreThoseTheSearchThroughEveryObjectMeets) {
    const std::vector<Layout> layouts = {
        {"0010.SCN", {{2, demotest::BaseUnitsOf(3000)}}},
        {"0111.SCN",
         {{1, demotest::BaseUnitsOf(1800)},
          {2, demotest::BaseUnitsOf(2400)},
          {3, demotest::BaseUnitsOf(1800, true)}}},
        {"1111.SCN", {{0, demotest::BaseUnitsOf(2400)}, {3, demotest::BaseUnitsOf(1800)}}},
    };
    ForEachPlacing(layouts, [&] { EXPECT_EQ(WallDifferences(), ""); });
}

// The contour's edges of every outline code of the kitchens of the family: the touching ends
// and neighbours found and the crossings split through the grid of edges are those a look at
// every edge gives.
TEST_F(ObjectAtPoint, TheContourEdgesGridAnswersAsALookAtEveryEdge) {
    const std::vector<Layout> layouts = {
        {"0011.SCN", {{2, demotest::BaseUnitsOf(2400)}, {3, demotest::BaseUnitsOf(1800)}}},
        {"0111.SCN",
         {{1, demotest::BaseUnitsOf(1800)},
          {2, demotest::BaseUnitsOf(2400)},
          {3, demotest::BaseUnitsOf(1800, true)}}},
    };
    for (const Layout& k : layouts)
        for (const bool counterClockwise : {false, true}) {
            SCOPED_TRACE(std::string(k.room) + (counterClockwise ? " walls the other way" : ""));
            Lay(k, counterClockwise, 0, 0);
            if (HasFatalFailure()) return;
            SCENE* s = Scene();
            LIST edges;
            edges.Create(64, int(sizeof(CONTOUREDGE)));
            for (int r = 0; r < s->GetObjectNb(); ++r)
                for (int code = 0; code < 8; ++code)
                    s->store2D.GetEntryCodeSegments(r, code, 870 + 100 * (code % 2), &edges);
            ASSERT_GT(edges.count, 20);
            {
                const CONTOUREDGEGRID grid(&edges);
                int touching = 0;
                for (int i = 0; i < edges.count; ++i) {
                    const auto* e = static_cast<const CONTOUREDGE*>(edges.UseItem(i));
                    for (const POINT3D& p : {e->start, e->end})
                        for (const int32_t tol : {8, 50}) {
                            int wi = 7, we = 7, gi = 7, ge = 7;
                            const int want =
                                CONTOUREDGE_FindTouchingEnd(&edges, i, &p, tol, &wi, &we);
                            const int got =
                                CONTOUREDGE_FindTouchingEndIn(grid, &edges, i, &p, tol, &gi, &ge);
                            EXPECT_EQ(got, want) << i;
                            EXPECT_EQ(gi, wi) << i;
                            EXPECT_EQ(want ? ge : 0, want ? we : 0) << i;
                            touching += want;
                        }
                }
                EXPECT_GT(touching, edges.count);
                for (int i = 0; i < edges.count; ++i) {
                    int wp = 7, wn = 7, gp = 7, gn = 7;
                    CONTOUREDGE_FindNeighbours(&edges, i, &wp, &wn);
                    CONTOUREDGE_FindNeighboursIn(grid, &edges, i, &gp, &gn);
                    EXPECT_EQ(gp, wp) << i;
                    EXPECT_EQ(gn, wn) << i;
                }
            }
            LIST plain;
            plain.Create(64, int(sizeof(CONTOUREDGE)));
            plain.AddItems(edges.UseItems(), edges.count);
            contourtest::SplitAtCrossingsThroughEveryEdge(&plain, 8);
            CONTOUREDGE_SplitAtCrossings(&edges, 8);
            ASSERT_EQ(edges.count, plain.count);
            EXPECT_EQ(std::memcmp(edges.UseItems(), plain.UseItems(),
                                  size_t(edges.count) * sizeof(CONTOUREDGE)),
                      0);
            plain.Destroy();
            edges.Destroy();
        }
}

// A wall put while the walls are filed (among the walls, so the objects filed after it take
// other ranks) is met as the search through every object meets it.
TEST_F(ObjectAtPoint, AWallPutAfterTheFilingIsMetToo) {
    Lay({"0010.SCN", {{2, demotest::BaseUnitsOf(1800)}}}, false, 0, 0);
    if (HasFatalFailure()) return;
    SCENE* s = Scene();
    POINT2D rect[4];
    const int32_t mx = int32_t((x0_ + x1_) / 2), my = int32_t((y0_ + y1_) / 2);
    POINT2D::Tab_SetRotatedRect(rect, mx - 450, my - 300, 900, 600, 0, 0, 0.0);
    std::string filed;
    {
        const orvex::WallsFiledWhileLaying laying(s);
        EXPECT_EQ(WallsMet(rect, 900, 870), "0");
        const POINT3D a{mx - 1000, my, 0, 0}, b{mx + 1000, my, 0, 0};
        orvex::GetAction(s, kActionPut);
        ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, 100, 2500, 0), 0);
        filed = WallsMet(rect, 900, 870);
    }
    EXPECT_EQ(filed.substr(0, 1), "1");
    EXPECT_EQ(filed, WallsMet(rect, 900, 870));
}

// A filing kept while a laying appends its pieces, a wall is put after them, and objects are
// taken away from the end and a wall put there again: every wall whose plan bounds meet an
// outline's bounds is among the ranks the filing gives, in ascending order, as the search
// through every object would look at it. Rooms of one and three walls, walls either way, off
// the origin.
TEST_F(ObjectAtPoint, WallsPutAfterTheFilingAndThePiecesLaidSinceAreMet) {
    const std::vector<Layout> layouts = {
        {"0010.SCN", {{2, demotest::BaseUnitsOf(3000)}}},
        {"0111.SCN", {{1, demotest::BaseUnitsOf(1800)}, {2, demotest::BaseUnitsOf(2400)}}},
    };
    ForEachPlacing(layouts, [&] {
        SCENE* s = Scene();
        // The step closed, so that the pieces the laying below replaces are only marked.
        orvex::GetAction(s, kActionNone);
        const orvex::WallFiling filing(s);
        // Outlines of 700 x 500 all over the room and past its walls.
        auto missed = [&](const char* stage) {
            std::ostringstream out;
            int walls = 0;
            for (double x = x0_ - 300; x <= x1_ + 300; x += 250)
                for (double y = y0_ - 300; y <= y1_ + 300; y += 250) {
                    const RECT2D probe{int32_t(x), int32_t(y), int32_t(x) + 700, int32_t(y) + 500};
                    std::vector<int32_t> ranks;
                    filing.Meeting(probe, &ranks);
                    if (!std::is_sorted(ranks.begin(), ranks.end()))
                        out << "  " << stage << ": ranks out of order at " << x << ", " << y << "\n";
                    for (int r = 0; r < s->GetObjectNb(); ++r) {
                        const OBJECT* o = s->UseObject(r);
                        int32_t n = 0;
                        const POINT2D* plan = s->UseObjectPlanPoints(r, &n);
                        if (!o || o->kind != OBJTYPE_WALL || !plan || n < 2) continue;
                        RECT2D b{};
                        b.SetFromPoints(plan, n);
                        if (b.xmax < probe.xmin || b.xmin > probe.xmax || b.ymax < probe.ymin ||
                            b.ymin > probe.ymax)
                            continue;
                        ++walls;
                        if (!std::binary_search(ranks.begin(), ranks.end(), r))
                            out << "  " << stage << ": wall " << r << " missed at " << x << ", "
                                << y << "\n";
                    }
                }
            // Outlines meet walls: a check that meets none proves nothing.
            EXPECT_GT(walls, 0) << stage;
            return out.str();
        };
        EXPECT_EQ(missed("filed"), "");
        // The worktop's edge strips and the cornices laid: their pieces come after every
        // object filed.
        const int before = s->GetObjectNb();
        SE1013(0, "DEMO", "CHANT240", "0", 1);
        SE1013(0, "DEMO", "CORN240", "0", 1);
        ASSERT_GT(s->GetObjectNb(), before);
        ASSERT_TRUE(filing.StillFiled());
        EXPECT_EQ(missed("pieces laid"), "");
        // A wall across the room's middle after the pieces.
        int wallRank = -1;
        for (int r = 0; r < s->GetObjectNb() && wallRank < 0; ++r)
            if (s->UseObject(r)->kind == OBJTYPE_WALL) wallRank = r;
        ASSERT_GE(wallRank, 0);
        auto putWall = [&](int32_t y) {
            OBJECT wall;
            std::memcpy(&wall, s->UseObject(wallRank), sizeof wall);
            wall.pos.x = int32_t(x0_ + 300);
            wall.pos.y = y;
            wall.angle = 0;
            const int end = s->GetObjectNb();
            ASSERT_EQ(orvex::AddObject(s, &wall), end);
        };
        putWall(int32_t((y0_ + y1_) / 2));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(filing.StillFiled());
        EXPECT_EQ(missed("a wall after the pieces"), "");
        // That wall and the last two pieces taken away, then a wall put at the end again: fewer
        // objects than the filing had looked at.
        LIST ranks;
        ranks.Create(4, int(sizeof(int32_t)));
        for (int32_t r = s->GetObjectNb() - 3; r < s->GetObjectNb(); ++r)
            ranks.AddItem(&r);
        orvex::RemoveObjectsByRanks(s, &ranks);
        ranks.Destroy();
        putWall(int32_t((y0_ + 2 * y1_) / 3));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(filing.StillFiled());
        EXPECT_EQ(missed("objects taken away, a wall put"), "");
    });
}

// Nothing changes between the finder's filing and its answers: an empty scene and a point
// outside every object find nothing; a null point finds nothing.
TEST_F(ObjectAtPoint, AnEmptySceneOrAPointOutsideFindsNothing) {
    const orvex::ObjectAtPointFinder empty(Scene());
    const POINT3D p{0, 0, 0, 0};
    EXPECT_EQ(empty.Find(&p, -1, -1), -1);
    EXPECT_EQ(empty.Find(nullptr, -1, -1), -1);
    Lay({"0010.SCN", {{2, demotest::BaseUnitsOf(1800)}}}, false, 0, 0);
    if (HasFatalFailure()) return;
    const orvex::ObjectAtPointFinder finder(Scene());
    const POINT3D far{int32_t(x1_) + 100000, int32_t(y1_) + 100000, 400, 0};
    EXPECT_EQ(finder.Find(&far, -1, -1), -1);
    EXPECT_EQ(finder.Find(nullptr, -1, -1), -1);
}

} // namespace
