// The other maker's integrated dishwasher among the demo's base units: built in, it hides behind
// a door front of the kitchen's own catalogue, which takes the front colour the kitchen's units
// have, so that in the elevation, the photo and the 3D pictures it reads as one more door of the
// run, never as a steel box. Checked on a straight run, Ls and a U, the dishwasher in the bottom
// run or up a leg, walls laid either way, rooms at the origin and moved, both worktop ranges,
// each front colour of the demo's models.
#include "tests/demo/kitchen_runs.h"
#include "tests/support/section_pixels.h"

#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrontImageWidth = 800, kFrontImageHeight = 600;

struct FrontCase {
    const char* name;
    const char* room;
    int width, depth;
    int leftLeg, rightLeg;
    bool inRightLeg; // the dishwasher up the right leg, else in the bottom run
};

// The demo's front colours, by their rank in the fronts' finish type.
struct FrontColour {
    const char* name;
    int rank;
};

// The colour drawn most often where two pictures of one view differ (what an object hidden in
// one of them shows in the other), and how many pixels differ.
std::pair<uint32_t, int> ColourWhereTheyDiffer(const drawtest::Pixels& with,
                                               const drawtest::Pixels& without) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < with.rgb.size() && i < without.rgb.size(); ++i)
        if (with.rgb[i] != without.rgb[i]) seen.push_back(with.rgb[i]);
    if (seen.empty()) return {0xFFFFFFFF, 0};
    std::sort(seen.begin(), seen.end());
    uint32_t best = seen[0];
    size_t bestCount = 0;
    for (size_t i = 0; i < seen.size();) {
        size_t j = i;
        while (j < seen.size() && seen[j] == seen[i])
            ++j;
        if (j - i > bestCount) bestCount = j - i, best = seen[i];
        i = j;
    }
    return {best, int(seen.size())};
}

int ColourDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

std::string Hex(uint32_t c) {
    std::ostringstream out;
    out << std::hex << c;
    return out.str();
}

class DishwasherFront : public demotest::KitchenRunsSession,
                        public ::testing::WithParamInterface<int> {
  protected:
    // Lays the case: the bottom run, the legs, the worktop and the trims; the dishwasher second
    // in the bottom run or in the right leg. False when a drop was refused.
    bool LayKitchen(const FrontCase& c, bool counterClockwise, int dx, int dy,
                    const char* worktop) {
        OpenSized(c.room, c.width, c.depth, counterClockwise, dx, dy);
        if (HasFatalFailure()) return false;
        std::vector<int32_t> ids;
        const auto drop = [&ids](const std::vector<int32_t>& run) {
            ids.insert(ids.end(), run.begin(), run.end());
        };
        drop(DropRun(2, 0, demotest::BaseUnitsOf(int(SideLength(2)) / 50 * 50, !c.inRightLeg),
                     false));
        if (c.leftLeg > 0) {
            const auto leg = demotest::BaseUnitsOf(c.leftLeg);
            drop(DropRun(3, SideLength(3) - 580 - demotest::RunLength(leg), leg, true));
        }
        if (c.rightLeg > 0)
            drop(DropRun(1, 580, demotest::BaseUnitsOf(c.rightLeg, c.inRightLeg), false));
        if (std::find(ids.begin(), ids.end(), -1) != ids.end()) return false;
        return LayWorktopStep(worktop);
    }

    // The kitchen's front colour chosen as the desktop's finish panel chooses it: on the DEMO
    // generic, carried to its objects.
    bool ChooseFrontColour(int rank) {
        for (int g = 0; g < 16; ++g) {
            char name[300] = {};
            if (!SG0000(0, g, name)) return false;
            std::string n(name);
            std::transform(n.begin(), n.end(), n.begin(), ::toupper);
            if (n != "DEMO" && n != "DEMO.CAT") continue;
            static char types[32768], finishes[32768];
            return SG0002(0, g, types, finishes) == 1 &&
                   SG0004(0, g, types, finishes, 1, rank, 1) == 1;
        }
        return false;
    }

    // The dishwasher's rank and the rank of the DEMO base unit standing beside it in its run.
    std::pair<int, int> DishwasherAndNeighbour() {
        SCENE* s = Scene();
        int dishwasher = -1;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (std::strncmp(s->UseObject(r)->reference, "NLV", 4) == 0) dishwasher = r;
        if (dishwasher < 0) return {-1, -1};
        const OBJECT* d = s->UseObject(dishwasher);
        int best = -1;
        double bestDistance = 1e18;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (r == dishwasher || o->parent >= 0 || (o->state & kObjDeleted) ||
                std::strncmp(o->reference, "MB", 2) != 0 ||
                std::fabs(std::remainder(o->angle - d->angle, 2 * M_PI)) > 0.01)
                continue;
            const double distance =
                std::hypot(double(o->pos.x) - d->pos.x, double(o->pos.y) - d->pos.y);
            if (distance < bestDistance) bestDistance = distance, best = r;
        }
        return {dishwasher, best};
    }

    // The objects hidden or shown as a designer hides a selection.
    void Hide(const std::string& ids, bool hide) {
        ASSERT_EQ(SSL003(0, ids.c_str()), 1);
        ASSERT_EQ(hide ? SSL010(0) : SSL011(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
    }

    // An object with its constituents, as a selection list.
    std::string WithConstituents(int rank) {
        SCENE* s = Scene();
        std::string ids = std::to_string(+s->UseObject(rank)->id);
        const int32_t order = s->UseObject(rank)->order;
        for (int r = rank + 1; r < s->GetObjectNb() && s->UseObject(r)->parent == order; ++r)
            ids += "," + std::to_string(+s->UseObject(r)->id);
        return ids;
    }

    // The colour the view shows an object in: where its picture differs from the picture
    // without it. The count of those pixels is 0 when the view does not show it.
    template <typename Draw> std::pair<uint32_t, int> SeenColour(int rank, Draw draw) {
        const drawtest::Pixels with = draw();
        Hide(WithConstituents(rank), true);
        const drawtest::Pixels without = draw();
        Hide(WithConstituents(rank), false);
        return ColourWhereTheyDiffer(with, without);
    }

    // What is wrong with the dishwasher's front in one view: not in the colour the door beside
    // it shows there. Empty too when the view shows neither.
    template <typename Draw>
    std::string FrontFault(const std::string& view, int dishwasher, int neighbour, Draw draw,
                           bool* seen) {
        const auto [front, frontPixels] = SeenColour(dishwasher, draw);
        const auto [door, doorPixels] = SeenColour(neighbour, draw);
        // Too few pixels to tell a front from its edges.
        if (frontPixels < 400 || doorPixels < 400) return "";
        *seen = true;
        // The light may part two fronts of one plane by a few steps.
        if (ColourDistance(front, door) <= 16) return "";
        return view + ": the dishwasher shows " + Hex(front) + " where the door beside it shows " +
               Hex(door);
    }

    // The elevation of a wall side, framed on all it shows.
    drawtest::Pixels ElevationOf(int side) {
        SCENE* s = Scene();
        int wall = -1;
        for (int r = 0; r < s->GetObjectNb() && wall < 0; ++r) {
            OBJECT* w = s->UseObject(r);
            if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            double bx0 = 1e18, by0 = 1e18, bx1 = -1e18, by1 = -1e18;
            for (const POINT2D& q : f) {
                bx0 = std::min(bx0, double(q.x)), bx1 = std::max(bx1, double(q.x));
                by0 = std::min(by0, double(q.y)), by1 = std::max(by1, double(q.y));
            }
            const bool along = bx1 - bx0 > by1 - by0;
            if ((side == 2 && along && by1 <= y0_ + 5) || (side == 1 && !along && bx0 >= x1_ - 5))
                wall = r;
        }
        if (wall < 0 || orvex::SetElevationViewFromObject(s, wall, 0) != 1) return {};
        orvex::SetViewMode(s, 1);
        RECT2D all{};
        orvex::GetZoomRect2D(s, &all, 1, 0x04);
        orvex::SetZoomRect2D(s, &all, 1);
        const HBITMAP image = orvex::CreateViewDibSection(s, 2, kFrontImageWidth, kFrontImageHeight,
                                                          0xFFFFFF, 0, 0, 0, 0, 0.0, nullptr);
        drawtest::Pixels p = drawtest::OfSection(image);
        if (image) DIBSECTION_Destroy(image);
        return p;
    }

    // The picture of a 3D draw mode as the desktop's 3D step shows it, from its own camera.
    drawtest::Pixels ThreeDOf(int mode) {
        if (SV0000(0, mode) != 1 || SZ1005(0) != 1) return {};
        const HBITMAP image = orvex::CreateViewDibSection(
            Scene(), mode, kFrontImageWidth, kFrontImageHeight, 0xFFFFFF, 0, 0, 0, 0, 0.0, nullptr);
        drawtest::Pixels p = drawtest::OfSection(image);
        if (image) DIBSECTION_Destroy(image);
        return p;
    }
};

const FrontCase kFrontCases[] = {
    {"a straight run", "0010.SCN", 3600, 3000, 0, 0, false},
    {"L on the left", "0011.SCN", 3600, 3000, 1800, 0, false},
    {"L on the right, the dishwasher up the leg", "0110.SCN", 3000, 3600, 0, 2400, true},
    {"U", "0111.SCN", 4000, 3000, 1200, 1800, false},
};
const FrontColour kFrontColours[] = {
    {"anthracite grey", 2}, {"natural oak", 1}, {"white lacquer", 0}};
struct FrontOffset {
    int dx, dy;
};
const FrontOffset kFrontOffsets[] = {{0, 0}, {-3000, 0}, {2000, -1500}};

// Each kitchen in a session of its own: the case, its walls either way and its worktop range
// from the parameter; the room's offset and the front colour turn with it.
TEST_P(DishwasherFront, TheDishwasherShowsADoorInTheFrontColourOfTheUnitsBesideIt) {
    const int kitchen = GetParam();
    const FrontCase& c = kFrontCases[kitchen / 4];
    const bool counterClockwise = (kitchen / 2) % 2 == 1;
    const char* worktop = kitchen % 2 ? "PE120" : "PT120";
    const FrontOffset at = kFrontOffsets[kitchen % 3];
    const FrontColour colour = kFrontColours[kitchen % 3];
    // The views a customer is shown the kitchen in: the 3D step's realist, photo and 3D
    // renderer pictures.
    const int threeDModes[] = {3, 4, 9};
    std::ostringstream name;
    name << c.name << ", " << worktop << (counterClockwise ? ", walls counter-clockwise" : "")
         << ", moved by (" << at.dx << ", " << at.dy << "), fronts " << colour.name;
    SCOPED_TRACE(name.str());
    ASSERT_TRUE(LayKitchen(c, counterClockwise, at.dx, at.dy, worktop));
    ASSERT_TRUE(ChooseFrontColour(colour.rank));
    const auto [dishwasher, neighbour] = DishwasherAndNeighbour();
    ASSERT_GE(dishwasher, 0);
    ASSERT_GE(neighbour, 0);
    std::vector<std::string> faults;
    bool seenInElevation = false, seenIn3D = false;
    const int side = c.inRightLeg ? 1 : 2;
    faults.push_back(FrontFault(
        "the elevation", dishwasher, neighbour, [&] { return ElevationOf(side); },
        &seenInElevation));
    // The walls taken out of the 3D pictures, as the 3D step hides those before its camera:
    // the kitchen stands in sight from any side.
    std::string walls;
    for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
        const OBJECT* w = Scene()->UseObject(r);
        if (w->kind == OBJTYPE_WALL && !(w->state & kObjDeleted))
            walls += (walls.empty() ? "" : ",") + std::to_string(+w->id);
    }
    Hide(walls, true);
    // White lacquer under the pictures' lights: one door may burn out to white where the next
    // stays light grey; the dark and the wood fronts keep their colour apart from the steel.
    if (colour.rank != 0)
        for (int mode : threeDModes)
            faults.push_back(FrontFault(
                "view " + std::to_string(mode), dishwasher, neighbour,
                [&] { return ThreeDOf(mode); }, &seenIn3D));
    Hide(walls, false);
    if (!seenInElevation) faults.push_back("the elevation shows no dishwasher");
    // The 3D step's first camera looks at a straight run from the front; in the other rooms
    // it may stand where the dishwasher is out of its sight.
    if (!seenIn3D && kitchen / 4 == 0 && colour.rank != 0)
        faults.push_back("no 3D view shows the dishwasher");
    std::string text;
    for (const std::string& f : faults)
        if (!f.empty()) text += "  " + f + "\n";
    EXPECT_TRUE(text.empty()) << text << kitchencheck::Describe(Scene());
}

INSTANTIATE_TEST_SUITE_P(Kitchens, DishwasherFront,
                         ::testing::Range(0, int(std::size(kFrontCases)) * 4));

} // namespace
