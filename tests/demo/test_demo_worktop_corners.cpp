// Which worktop piece covers a corner. At a right-angle corner of a run the piece of the longer
// segment runs through the corner to the wall behind the other leg and the other piece butts
// against its front edge; only where no slab is long enough for the longer one to run through
// does the shorter take the corner. Checked over a family of Ls and Us of several sizes, Ls
// either way, walls clockwise and counter-clockwise, rooms off the plan's origin, both worktop
// ranges, with DEMO2's dishwasher in a leg: each corner is covered by one piece, the one the
// rule gives, and the kitchen checker finds every unit's top under exactly one piece.
#include "tests/demo/kitchen_runs.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/base/hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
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

bool Inside(const Poly& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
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
        DropRun(2, 0, demotest::BaseUnitsOf(bottom, c.dishwasher), false, each);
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
            if (Inside(outline, mx, my)) covering.push_back(r);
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

} // namespace
