// Which worktop piece covers a corner. At a right-angle corner of a run the piece of the longer
// segment runs through the corner to the wall behind the other leg and the other piece butts
// against its front edge; only where no slab is long enough for the longer one to run through
// does the shorter take the corner. Checked over a family of Ls and Us of several sizes, Ls
// either way, walls clockwise and counter-clockwise, rooms off the plan's origin, both worktop
// ranges, with DEMO2's dishwasher in a leg: each corner is covered by one piece, the one the
// rule gives, and the kitchen checker finds every unit's top under exactly one piece.
#include "tests/demo/kitchen_runs.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/base/hooks.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The longest slab of the demo's worktop ranges, mm.
constexpr double kLongestSlab = 4100;
// The worktop's depth from the wall to its front edge over the units, mm.
constexpr double kWorktopReach = 650;

struct Case {
    std::string name;
    const char* room; // the template: its digits are the top, right, bottom and left walls
    int width, depth; // typed room size
    int leftLeg, rightLeg; // the legs up the side walls, 0 for none (mm of units)
    bool dishwasher = false;
};

using Poly = std::vector<POINT2D>;

Poly OutlineOf(SCENE* s, int rank) {
    int32_t n = 0;
    const POINT2D* plan = s->UseObjectPlanPoints(rank, &n);
    Poly poly(plan, plan + (plan && n > 0 ? n : 0));
    if (poly.size() < 3) {
        POINT2D f[4];
        s->UseObject(rank)->GetFootprint2D(f);
        poly.assign(f, f + 4);
    }
    return poly;
}

class WorktopCorners : public demotest::KitchenRunsSession {
  protected:
    // Lays the case: the bottom run from corner to corner (or from the side wall to the open
    // end), then the legs up the side walls against the corner units' fronts, dropped from the
    // corner out.
    void Lay(const Case& c, bool counterClockwise, int dx, int dy, const char* worktop,
             bool layEachDrop) {
        OpenSized(c.room, c.width, c.depth, counterClockwise, dx, dy);
        if (HasFatalFailure()) return;
        const char* each = layEachDrop ? worktop : nullptr;
        const int bottom = int(SideLength(2)) / 50 * 50;
        bottom_ = DropRun(2, 0, demotest::BaseUnitsOf(bottom, c.dishwasher), false, each);
        if (c.leftLeg > 0) {
            const auto leg = demotest::BaseUnitsOf(c.leftLeg);
            DropRun(3, SideLength(3) - 580 - demotest::RunLength(leg), leg, true, each);
        }
        if (c.rightLeg > 0)
            DropRun(1, 580, demotest::BaseUnitsOf(c.rightLeg, c.dishwasher && c.leftLeg == 0),
                    false, each);
        if (HasFailure()) return;
        ASSERT_GT(SE1013(0, "DEMO", worktop, "0", 1), 0) << "the worktop step lays a worktop";
    }

    // The bottom run's units, from the side wall out.
    std::vector<int32_t> bottom_;

    std::vector<int> Pieces() const {
        std::vector<int> ranks;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (o->kind == OBJTYPE_PLANARTICLE && !(o->state & (kObjDeleted | kObjComponent)))
                ranks.push_back(r);
        }
        return ranks;
    }

    // What is wrong with the corner whose inside angle is at (cx, cy), the legs going along
    // (ux, uy) (the bottom wall's) and (vx, vy): empty when one piece covers its square, the
    // piece of the longer leg unless no slab would hold that piece running through.
    std::string CornerFault(double cx, double cy, double ux, double uy, double vx, double vy) {
        const double mx = cx + (ux + vx) * kWorktopReach / 2;
        const double my = cy + (uy + vy) * kWorktopReach / 2;
        std::vector<int> covering;
        int along = -1, up = -1; // the pieces of the two legs that meet at the corner
        double alongLength = 0, upLength = 0;
        for (int r : Pieces()) {
            const OBJECT* o = Scene()->UseObject(r);
            const Poly outline = OutlineOf(Scene(), r);
            if (geom::RingHolds(outline, mx, my)) covering.push_back(r);
            // The piece's front line, kept where it was laid: its length is its segment's.
            const POINT2D f0 = o->frontCut[0], f1 = o->frontCut[1];
            const double front = std::hypot(double(f0.x) - f1.x, double(f0.y) - f1.y);
            bool near = false;
            for (const POINT2D& p : outline)
                near = near || std::hypot(p.x - mx, p.y - my) < 1.5 * kWorktopReach;
            if (!near) continue;
            const double angle = o->angle;
            const bool horizontal =
                std::fabs(std::cos(angle) * ux + std::sin(angle) * uy) > 0.7;
            if (horizontal) along = r, alongLength = front;
            else up = r, upLength = front;
        }
        std::ostringstream out;
        if (covering.size() != 1) {
            out << covering.size() << " pieces cover the corner at (" << cx << ", " << cy << ")";
            return out.str();
        }
        if (along < 0 || up < 0) return "the corner has no piece on one of its legs";
        const bool alongLonger = alongLength > upLength;
        const int longer = alongLonger ? along : up;
        if (covering[0] == longer) return "";
        // The shorter piece took the corner: only when the longer one could not be as long as
        // running through makes it.
        const OBJECT* l = Scene()->UseObject(longer);
        const double longerSize = l->size.x * l->mmPerUnit;
        if (longerSize + kWorktopReach > kLongestSlab + 1) return "";
        out << "the " << (alongLonger ? "upright" : "bottom")
            << " leg's piece covers the corner at (" << cx << ", " << cy
            << ") where the longer one, " << longerSize << " mm (front "
            << std::max(alongLength, upLength) << " against "
            << std::min(alongLength, upLength) << "), would run through within a slab";
        return out.str();
    }

    // The right-angle corners between laid pieces: each piece with the end that meets the
    // other (end cut kind 3 or 4 on both sides).
    struct Joint {
        int a, endA, b, endB;
    };
    std::vector<Joint> Joints() {
        std::vector<Joint> joints;
        for (int r : Pieces()) {
            int32_t joined[2] = {-1, -1};
            if (!orvex::FindJoinedWorktops(Scene(), r, joined)) continue;
            // Each joint once: from the piece whose end 0 meets the other's end 1.
            const int32_t n = joined[0];
            if (n < 0) continue;
            const int ka = Scene()->UseObject(r)->endCut[0], kb = Scene()->UseObject(n)->endCut[1];
            if ((ka == 3 || ka == 4) && (kb == 3 || kb == 4)) joints.push_back({r, 0, int(n), 1});
        }
        return joints;
    }

    double FrontLength(int rank) const {
        const OBJECT* o = Scene()->UseObject(rank);
        return std::hypot(double(o->frontCut[0].x) - o->frontCut[1].x,
                          double(o->frontCut[0].y) - o->frontCut[1].y);
    }

    // The pieces that cover the corner square of a joint: the square of the worktop's reach
    // at the inside corner where the two pieces' back edges meet, sampled away from its edges.
    std::vector<int> Covering(const Joint& j) {
        // The corner's middle: the front lines of the two pieces cross at the corner's front
        // point; the square lies behind it, toward both pieces' backs.
        const OBJECT* a = Scene()->UseObject(j.a);
        const OBJECT* b = Scene()->UseObject(j.b);
        auto frontInScene = [&](const OBJECT* o, int end) {
            const double c = std::cos(o->angle), s = std::sin(o->angle);
            const POINT2D f = o->frontCut[end];
            return std::pair<double, double>{o->pos.x + f.x * c - f.y * s,
                                             o->pos.y + f.x * s + f.y * c};
        };
        const auto [fx, fy] = frontInScene(a, j.endA);
        // Toward each piece's back: minus its local y.
        const double bax = std::sin(a->angle), bay = -std::cos(a->angle);
        const double bbx = std::sin(b->angle), bby = -std::cos(b->angle);
        std::vector<int> covering;
        for (int r : Pieces()) {
            const Poly outline = OutlineOf(Scene(), r);
            bool all = true, any = false;
            for (const double u : {0.2, 0.5, 0.8})
                for (const double v : {0.2, 0.5, 0.8}) {
                    const double d = kWorktopReach - 50;
                    const bool in = geom::RingHolds(outline, fx + (u * bax + v * bbx) * d,
                                                    fy + (u * bay + v * bby) * d);
                    all = all && in;
                    any = any || in;
                }
            if (any) covering.push_back(all ? r : -1 - r);
        }
        return covering;
    }

    // What is wrong with the scene's corners: each must be covered wholly by exactly one piece,
    // the one whose end there is of kind 3, the other's being of kind 4.
    std::string CornersFault(const std::string& when) {
        std::ostringstream out;
        const std::vector<Joint> joints = Joints();
        if (joints.empty()) out << when << ": no corner joint found; ";
        for (const Joint& j : joints) {
            const int ka = Scene()->UseObject(j.a)->endCut[j.endA];
            const int kb = Scene()->UseObject(j.b)->endCut[j.endB];
            const int kind3 = ka == 3 ? j.a : kb == 3 ? j.b : -1;
            const std::vector<int> c = Covering(j);
            if (ka + kb != 7)
                out << when << ": the joint of pieces " << j.a << " and " << j.b << " has kinds "
                    << ka << " and " << kb << "; ";
            if (c.size() != 1 || c[0] < 0)
                out << when << ": " << c.size() << " pieces reach into the corner of pieces " << j.a
                    << " and " << j.b << (c.size() == 1 ? " (not wholly)" : "") << "; ";
            else if (c[0] != kind3)
                out << when << ": piece " << c[0] << " covers the corner where piece " << kind3
                    << " has the end of kind 3; ";
        }
        return out.str();
    }

    // The pieces' geometry as stored: position, length and depth.
    std::vector<std::vector<int32_t>> Geometry() {
        std::vector<std::vector<int32_t>> g;
        for (int r : Pieces()) {
            const OBJECT* o = Scene()->UseObject(r);
            g.push_back({r, o->pos.x, o->pos.y, o->size.x, o->size.y, o->endCut[0], o->endCut[1]});
        }
        return g;
    }
};

TEST_F(WorktopCorners, TheLongerLegRunsThroughEachCornerAndEveryUnitIsCoveredOnce) {
    const Case cases[] = {
        {"U 4000 x 3000, the middle the longest", "0111.SCN", 4000, 3000, 1200, 1200},
        {"U 4000 x 3000, legs to the top", "0111.SCN", 4000, 3000, 1800, 1800, true},
        {"U 4800 x 3600, no slab for the middle over a corner", "0111.SCN", 4800, 3600, 1800,
         1200},
        {"U 3000 x 4000, the legs the longest", "0111.SCN", 3000, 4000, 2400, 3000},
        {"U 3000 x 3600, one leg longer than the middle, one shorter", "0111.SCN", 3000, 3600,
         2400, 600},
        {"L on the left, the bottom longer", "0011.SCN", 3600, 3000, 1200, 0, true},
        {"L on the left, the side longer", "0011.SCN", 2400, 3600, 2400, 0},
        {"L on the right, the bottom longer", "0110.SCN", 3600, 3000, 0, 1200},
        {"L on the right, the side longer", "0110.SCN", 2400, 3600, 0, 2400, true},
    };
    struct Where {
        int dx, dy;
    };
    const Where offsets[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    for (const Case& c : cases)
        for (bool counterClockwise : {false, true})
            for (const char* worktop : {"PT120", "PE120"}) {
                const Where at = offsets[(&c - cases + counterClockwise) % 3];
                const bool layEachDrop = (&c - cases) % 2 == 1;
                std::ostringstream name;
                name << c.name << ", " << worktop << (counterClockwise ? ", walls counter-clockwise" : "")
                     << ", moved by (" << at.dx << ", " << at.dy << ")"
                     << (layEachDrop ? ", laid at each drop" : "");
                SCOPED_TRACE(name.str());
                orvex::ClearMessageBoxLog();
                Lay(c, counterClockwise, at.dx, at.dy, worktop, layEachDrop);
                if (HasFailure()) return;
                for (const orvex::MessageBoxRecord& m : orvex::MessageBoxLog())
                    ADD_FAILURE() << "told: " << m.text;
                if (c.leftLeg > 0) {
                    const std::string f = CornerFault(x0_, y0_, 1, 0, 0, 1);
                    EXPECT_EQ(f, "") << "left corner\n" << kitchencheck::Describe(Scene());
                }
                if (c.rightLeg > 0) {
                    const std::string f = CornerFault(x1_, y0_, -1, 0, 0, 1);
                    EXPECT_EQ(f, "") << "right corner\n" << kitchencheck::Describe(Scene());
                }
                // Every unit's top under exactly one piece, and the rest a designer expects.
                const std::vector<std::string> faults = kitchencheck::Check(Scene());
                std::string text;
                for (const std::string& f : faults)
                    text += "  " + f + "\n";
                EXPECT_TRUE(faults.empty()) << text << kitchencheck::Describe(Scene());
            }
}

// A corner's two pieces keep the kinds a scene stores: the end of kind 3 reaches past the corner
// to the wall behind the other leg and covers it, the end of kind 4 stops against its front.
// Scenes laid by earlier builds hold the shorter leg's piece with kind 3 over the corner: they
// are made here as those builds laid them (the kinds put on the pieces and their cuts applied
// once), then saved and opened again and re-cut piece by piece, as a size edit, its undo, a
// change of choice and the cut cursor do: each corner stays covered once, by the same piece,
// and nothing moves. The worktop laid again gives each corner to the longer leg, by its kinds.
TEST_F(WorktopCorners, StoredKindsReCutAsLaidAndTheLayingGivesTheLongerLegKindThree) {
    const Case cases[] = {
        {"L on the left, the bottom longer", "0011.SCN", 3600, 3000, 1200, 0},
        {"L on the right, the side longer", "0110.SCN", 2400, 3600, 0, 2400},
        {"U 4000 x 3000, the middle the longest", "0111.SCN", 4000, 3000, 1200, 1800},
    };
    for (const Case& c : cases)
        for (bool counterClockwise : {false, true})
            for (const char* worktop : {"PT120", "PE120"}) {
                std::ostringstream name;
                name << c.name << ", " << worktop
                     << (counterClockwise ? ", walls counter-clockwise" : "");
                SCOPED_TRACE(name.str());
                Lay(c, counterClockwise, counterClockwise ? 7000 : 0, 0, worktop, false);
                if (HasFailure()) return;
                // As laid now: the longer leg's end is of kind 3 and covers the corner.
                EXPECT_EQ(CornersFault("as laid"), "") << kitchencheck::Describe(Scene());
                for (const Joint& j : Joints()) {
                    const int longer = FrontLength(j.a) >= FrontLength(j.b) ? j.a : j.b;
                    const int end = longer == j.a ? j.endA : j.endB;
                    EXPECT_EQ(+Scene()->UseObject(longer)->endCut[end], 3)
                        << "the longer leg's piece " << longer;
                }
                // The scene as an earlier build laid it: the shorter leg's piece over the corner.
                for (const Joint& j : Joints()) {
                    const bool aShorter = FrontLength(j.a) < FrontLength(j.b);
                    Scene()->UseObject(j.a)->endCut[j.endA] = uint8_t(aShorter ? 3 : 4);
                    Scene()->UseObject(j.b)->endCut[j.endB] = uint8_t(aShorter ? 4 : 3);
                    ASSERT_EQ(orvex::ApplyObjectCuts(Scene(), j.a, 1), 1);
                    ASSERT_EQ(orvex::ApplyObjectCuts(Scene(), j.b, 1), 1);
                }
                ASSERT_EQ(CornersFault("stored"), "") << kitchencheck::Describe(Scene());
                const std::string file = copy_.Path("stored-corners.scn");
                ASSERT_EQ(SF1001(0, file.c_str()), 1);
                ASSERT_EQ(SF1000(0, file.c_str()), 1);
                // Built as the flat calls build a scene opened before they edit it.
                ASSERT_EQ(orvex::BuildAllObjects(Scene(), 0, 0, 0), 0);
                const auto laid = Geometry();
                EXPECT_EQ(CornersFault("opened"), "");
                // Each piece re-cut alone, then with its neighbours passed the cut on, then by
                // its cut choices.
                for (const Joint& j : Joints())
                    for (const int piece : {j.a, j.b}) {
                        SCOPED_TRACE(testing::Message() << "piece " << piece);
                        ASSERT_EQ(orvex::ApplyObjectCuts(Scene(), piece, 1), 1);
                        EXPECT_EQ(CornersFault("re-cut alone"), "");
                        EXPECT_EQ(Geometry(), laid) << "re-cut alone, the pieces moved";
                        ASSERT_EQ(orvex::SyncNeighbourCuts(Scene(), piece), 1);
                        EXPECT_EQ(CornersFault("passed on"), "");
                        EXPECT_EQ(Geometry(), laid) << "passed on, the pieces moved";
                        orvex::UpdateObjectEndCuts(Scene(), piece, 1);
                        EXPECT_EQ(CornersFault("from its choices"), "");
                        EXPECT_EQ(Geometry(), laid) << "from its choices, the pieces moved";
                    }
                // The cut cursor: the corner handed to the other piece and back.
                for (const Joint& j : Joints()) {
                    const int covering = Scene()->UseObject(j.a)->endCut[j.endA] == 3 ? j.a : j.b;
                    const int end = covering == j.a ? j.endA : j.endB;
                    EXPECT_NE(orvex::GetObjectPossibleCuts(Scene(), covering), 0);
                    // Alternatives: 0/3 kind 4, 2/5 kind 3, at end 0 then end 1.
                    const unsigned toFour = end == 0 ? 0 : 3, toThree = end == 0 ? 2 : 5;
                    if (Scene()->possibleCuts.mask & (1u << toFour)) {
                        ASSERT_EQ(orvex::SetObjectPossibleCuts(Scene(), covering, toFour), 1);
                        EXPECT_EQ(CornersFault("handed over"), "");
                        ASSERT_EQ(orvex::SetObjectPossibleCuts(Scene(), covering, toThree), 1);
                        EXPECT_EQ(CornersFault("taken back"), "");
                    }
                }
                EXPECT_EQ(Geometry(), laid) << "the pieces moved";
                // The worktop laid again: the longer legs take the corners back.
                ASSERT_GT(SE1013(0, "DEMO", worktop, "0", 1), 0);
                EXPECT_EQ(CornersFault("laid again"), "");
                for (const Joint& j : Joints()) {
                    const int longer = FrontLength(j.a) >= FrontLength(j.b) ? j.a : j.b;
                    const int end = longer == j.a ? j.endA : j.endB;
                    EXPECT_EQ(+Scene()->UseObject(longer)->endCut[end], 3)
                        << "laid again, the longer leg's piece " << longer;
                }
                const std::vector<std::string> faults = kitchencheck::Check(Scene());
                std::string text;
                for (const std::string& f : faults)
                    text += "  " + f + "\n";
                EXPECT_TRUE(faults.empty()) << text << kitchencheck::Describe(Scene());
            }
}

// The walls' lists of what stands against them, as a script asks for them: each worktop piece
// is listed by the wall its back runs along, and by no other, whether or not it runs through a
// corner over the other leg's first unit. Ls either way round and Us, walls laid either way,
// both ranges, at the plan's origin and off it: for every piece, its longest plan edge lies
// along one wall's face (within the zone the calls take, 50 mm into the room and 20 mm more
// each way), and that wall alone answers for it; the first wall found for it is that one.
TEST_F(WorktopCorners, EveryPieceIsListedByTheWallItsBackRunsAlong) {
    constexpr int kReach = 50;
    constexpr double kMargin = 20;
    const Case cases[] = {
        {"L on the left, the bottom longer", "0011.SCN", 3600, 3000, 1200, 0},
        {"L on the left, the side longer", "0011.SCN", 2400, 3600, 2400, 0},
        {"L on the right, the side longer", "0110.SCN", 2400, 3600, 0, 2400},
        {"U 4000 x 3000, the middle the longest", "0111.SCN", 4000, 3000, 1200, 1800},
        {"U 3000 x 4000, the legs the longest", "0111.SCN", 3000, 4000, 2400, 3000},
    };
    struct Where {
        int dx, dy;
    };
    for (const Case& c : cases)
        for (bool counterClockwise : {false, true})
            for (const char* worktop : {"PT120", "PE120"})
                for (const Where at : {Where{0, 0}, Where{20000, 15000}}) {
                    std::ostringstream name;
                    name << c.name << ", " << worktop
                         << (counterClockwise ? ", walls counter-clockwise" : "") << ", moved by ("
                         << at.dx << ", " << at.dy << ")";
                    SCOPED_TRACE(name.str());
                    Lay(c, counterClockwise, at.dx, at.dy, worktop, false);
                    if (HasFailure()) return;
                    SCENE* s = Scene();
                    // Each side's wall and the zone along its face, as a box.
                    struct Side {
                        int32_t wall;
                        double x0, y0, x1, y1;
                        bool alongX;
                    };
                    std::vector<Side> sides;
                    for (int side = 0; side < 4; ++side) {
                        const int w = WallOfSide(side);
                        if (w < 0) continue;
                        Side z{int32_t(s->UseObject(w)->id),
                               x0_ - kMargin,
                               y0_ - kMargin,
                               x1_ + kMargin,
                               y1_ + kMargin,
                               side % 2 == 0};
                        if (side == 0) z.y0 = y1_ - kReach - kMargin;
                        if (side == 2) z.y1 = y0_ + kReach + kMargin;
                        if (side == 1) z.x0 = x1_ - kReach - kMargin;
                        if (side == 3) z.x1 = x0_ + kReach + kMargin;
                        sides.push_back(z);
                    }
                    ASSERT_EQ(sides.size(), size_t(c.leftLeg > 0) + size_t(c.rightLeg > 0) + 1);
                    // Every wall's list, as the call gives it.
                    std::vector<std::vector<int32_t>> lists;
                    for (const Side& z : sides) {
                        char out[1024] = "";
                        ASSERT_EQ(SO1017(0, z.wall, kReach, out, int(sizeof out)), 1);
                        lists.emplace_back();
                        for (const char* p = out; *p;) {
                            char* end = nullptr;
                            lists.back().push_back(int32_t(std::strtol(p, &end, 10)));
                            p = *end ? end + 1 : end;
                        }
                    }
                    const std::vector<int> pieces = Pieces();
                    ASSERT_GE(pieces.size(), sides.size());
                    for (int r : pieces) {
                        const int32_t id = s->UseObject(r)->id;
                        const Poly outline = OutlineOf(s, r);
                        // The longest edge of the outline: the piece's back.
                        size_t longest = 0;
                        double length = -1;
                        for (size_t k = 0; k < outline.size(); ++k) {
                            const POINT2D& a = outline[k];
                            const POINT2D& b = outline[(k + 1) % outline.size()];
                            const double l = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                            if (l > length) length = l, longest = k;
                        }
                        const POINT2D a = outline[longest];
                        const POINT2D b = outline[(longest + 1) % outline.size()];
                        const bool edgeAlongX = std::abs(b.x - a.x) > std::abs(b.y - a.y);
                        auto in = [](const Side& z, const POINT2D& p) {
                            return p.x >= z.x0 && p.x <= z.x1 && p.y >= z.y0 && p.y <= z.y1;
                        };
                        std::ostringstream piece;
                        piece << "piece #" << id << " of " << s->UseObject(r)->size.x << " along ("
                              << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
                        int32_t expected = -1;
                        for (size_t k = 0; k < sides.size(); ++k) {
                            const Side& z = sides[k];
                            const bool along = z.alongX == edgeAlongX && in(z, a) && in(z, b);
                            if (along) {
                                EXPECT_EQ(expected, -1) << piece.str() << " runs along two walls";
                                expected = z.wall;
                            }
                            const bool listed =
                                std::find(lists[k].begin(), lists[k].end(), id) != lists[k].end();
                            EXPECT_EQ(listed, along)
                                << piece.str() << (along ? " not listed" : " listed")
                                << " by wall #" << z.wall << "\n"
                                << kitchencheck::Describe(s);
                            EXPECT_EQ(SO1016(0, id, z.wall, kReach), along ? 1 : 0)
                                << piece.str() << ", wall #" << z.wall;
                        }
                        EXPECT_NE(expected, -1) << piece.str() << " runs along no wall";
                        EXPECT_EQ(SO1027(0, id, kReach), expected) << piece.str();
                    }
                }
}

} // namespace

namespace {

// A U whose middle leg no slab holds over both its corners: it hands one over to a side leg.
// With a sink set into the middle leg wherever the designer put it (over either corner unit,
// or further along), the worktop laid again hands over the corner whose joint keeps clear of
// the sink: the sink stands inside one piece, and every unit's top is still under one piece.
TEST_F(WorktopCorners, NoJointThroughASinkInAUWhoseMiddleTakesNoCorner) {
    const Case c{"U 4400 x 3600", "0111.SCN", 4400, 3600, 1800, 1200};
    struct Sink {
        const char* where;
        int unit;     // the bottom run's unit it stands over, from the left wall (-1 the last)
        double along; // from that unit's start
    } const sinks[] = {
        {"over the left corner unit", 0, 200},
        {"over the unit beside the left corner unit", 1, 200},
        {"over the right corner unit", -1, 100},
    };
    for (const Sink& sink : sinks)
        for (bool counterClockwise : {false, true})
            for (const char* worktop : {"PT120", "PE120"}) {
                std::ostringstream name;
                name << c.name << ", the sink " << sink.where << ", " << worktop
                     << (counterClockwise ? ", walls counter-clockwise" : "");
                SCOPED_TRACE(name.str());
                Lay(c, counterClockwise, counterClockwise ? 20000 : 0, 0, worktop, false);
                if (HasFatalFailure()) return;
                ASSERT_FALSE(bottom_.empty());
                const OBJECT* u =
                    Object(sink.unit < 0 ? bottom_.back() : bottom_[size_t(sink.unit)]);
                ASSERT_NE(u, nullptr);
                const double ux = std::cos(u->angle), uy = std::sin(u->angle);
                const double nx = -uy, ny = ux;
                const int32_t id = DropArticle({"DEMO", "EVIER", 800},
                                               u->pos.x + sink.along * ux + 20 * nx,
                                               u->pos.y + sink.along * uy + 20 * ny,
                                               u->angle * 180 / M_PI);
                ASSERT_GE(id, 0);
                // The step change lays the worktop again with the sink in place.
                ASSERT_GT(SE1013(0, "DEMO", worktop, "0", 1), 0);
                const std::vector<std::string> faults = kitchencheck::Check(Scene());
                std::string text;
                for (const std::string& f : faults)
                    text += "  " + f + "\n";
                EXPECT_TRUE(faults.empty()) << text << kitchencheck::Describe(Scene());
            }
}

} // namespace

namespace {

// A U whose middle leg no slab holds over even one of its corners (rooms 4.8 to 5.2 m wide): the
// side legs run through both corners, and where a sink or a hob stands across the joint that
// puts at a corner, the middle leg takes that corner and is cut in two along its length instead,
// the joint placed clear of every sink and hob set into it. Sinks and hobs across either corner,
// both, and along the middle where a joint in the middle of the leg would cut them; walls either
// way, rooms off the origin, both ranges: each sink and hob inside one piece, every unit's top
// under one piece, no piece over the floor, each piece sold as the slab that holds it, and nothing
// told.
TEST_F(WorktopCorners, AMiddleLegNoSlabHoldsWithACornerIsJointedClearOfItsSinkAndHob) {
    struct SetIn {
        const char* reference; // DEMO's sink or hob
        double along;          // its start from the bottom run's start, mm; negative: from its end
    };
    struct Layout {
        const char* name;
        std::vector<SetIn> articles;
        // Set in halfway along the middle leg, where its joint would fall if it ignored them.
        const char* inTheMiddle = nullptr;
    } const layouts[] = {
        {"the sink across the left corner's joint", {{"EVIER", 200}}},
        {"the sink across the right corner's joint", {{"EVIER", -1000}}},
        {"the hob across the left corner's joint, the sink across the right one",
         {{"PLAQUE", 300}, {"EVIER", -1000}}},
        {"the sink across the left corner's joint, the hob in the middle",
         {{"EVIER", 200}},
         "PLAQUE"},
        {"the hob across the right corner's joint, the sink in the middle",
         {{"PLAQUE", -900}},
         "EVIER"},
    };
    auto widthOf = [](const char* reference) {
        return std::strcmp(reference, "EVIER") == 0 ? 800 : 600;
    };
    const int widths[] = {4800, 5000, 5200};
    for (const int width : widths)
        for (const Layout& layout : layouts)
            for (bool counterClockwise : {false, true})
                for (const char* worktop : {"PT120", "PE120"}) {
                    // Walls laid the other way stand inside the typed size: the room is typed
                    // wider by their thickness so that its middle leg is as long.
                    const int typed = width + (counterClockwise ? 500 : 0);
                    const Case c{"U", "0111.SCN", typed, 3600, 1800, 1200};
                    // The room at the origin, or moved on the plan.
                    const int dx = counterClockwise ? 20000 : width == 4800 ? 0 : -3000;
                    const int dy = counterClockwise ? 15000 : width == 5200 ? -2000 : 0;
                    std::ostringstream name;
                    name << "U " << typed << " x 3600, " << layout.name << ", " << worktop
                         << (counterClockwise ? ", walls counter-clockwise" : "") << ", moved by ("
                         << dx << ", " << dy << ")";
                    SCOPED_TRACE(name.str());
                    orvex::ClearMessageBoxLog();
                    Lay(c, counterClockwise, dx, dy, worktop, false);
                    if (HasFatalFailure()) return;
                    ASSERT_FALSE(bottom_.empty());
                    const double run = SideLength(2);
                    ASSERT_GT(run - kWorktopReach, kLongestSlab)
                        << "the middle leg over one corner would fit a slab";
                    std::vector<SetIn> articles = layout.articles;
                    if (layout.inTheMiddle)
                        articles.push_back(
                            {layout.inTheMiddle, (run - widthOf(layout.inTheMiddle)) / 2});
                    for (const SetIn& a : articles) {
                        const double along = a.along < 0 ? run + a.along : a.along;
                        ASSERT_GE(DropOver(bottom_.front(),
                                           {"DEMO", a.reference, widthOf(a.reference)}, along),
                                  0)
                            << a.reference;
                    }
                    // The step change lays the worktop again with the sinks and hobs in place.
                    ASSERT_GT(SE1013(0, "DEMO", worktop, "0", 1), 0);
                    for (const orvex::MessageBoxRecord& m : orvex::MessageBoxLog())
                        ADD_FAILURE() << "told: " << m.text;
                    const std::string faults = KitchenFaults("  ");
                    EXPECT_TRUE(faults.empty()) << faults << kitchencheck::Describe(Scene());
                }
}

} // namespace
