// What a wall's elevation shows of the kitchen's other legs. The elevation looks at the wall
// from its depth (1000 mm into the room): a leg running away from the wall past that depth is
// cut there, and the designer expects its section closed, in its own colours: the worktop's
// end in the worktop's finish, the cut units, wall units, plinths and cornices as solids, never
// the wall behind or the paper showing through. Checked over Ls either way and a U, walls laid
// either way, rooms at the origin and moved, both worktop ranges, with and without the other
// maker's dishwasher in a run.
#include "tests/demo/kitchen_runs.h"
#include "tests/support/section_pixels.h"

#include "engine/base/dibsection.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCutImageWidth = 1200, kCutImageHeight = 900;
constexpr uint32_t kCutPaper = 0xFFFFFF;
// How far into the room an elevation looks, mm.
constexpr int kElevationDepth = 1000;

struct CutCase {
    const char* name;
    const char* room; // the template: its digits are the top, right, bottom and left walls
    int width, depth;
    int leftLeg, rightLeg; // base units up the side walls, mm; 0 for none
    bool dishwasher;
};

class ElevationCutEnds : public demotest::KitchenRunsSession {
  protected:
    // How far a scene point stands from the room face of side `side`, into the room.
    double FromSide(int side, double x, double y) const {
        switch (side) {
        case 0:
            return y1_ - y;
        case 1:
            return x1_ - x;
        case 2:
            return y - y0_;
        default:
            return x - x0_;
        }
    }

    // Lays the case: the bottom run from corner to corner (or from a side wall to the open end),
    // the legs up the side walls against its corner units' fronts with wall units over them up
    // to the corner, the worktops, then the trims of the worktop step. False when a drop was
    // refused.
    bool Lay(const CutCase& c, bool counterClockwise, int dx, int dy, const char* worktop) {
        OpenSized(c.room, c.width, c.depth, counterClockwise, dx, dy);
        if (HasFatalFailure()) return false;
        std::vector<int32_t> ids;
        const auto drop = [&ids](const std::vector<int32_t>& run) {
            ids.insert(ids.end(), run.begin(), run.end());
        };
        const int bottom = int(SideLength(2)) / 50 * 50;
        drop(DropRun(2, 0, demotest::BaseUnitsOf(bottom, c.dishwasher), false));
        const std::vector<demotest::RunUnit> wallUnits(3, {"DEMO", "MH1P060", 600});
        if (c.leftLeg > 0) {
            const auto leg = demotest::BaseUnitsOf(c.leftLeg);
            drop(DropRun(3, SideLength(3) - 580 - demotest::RunLength(leg), leg, true));
            drop(DropRun(3, SideLength(3) - 1800, wallUnits, true));
        }
        if (c.rightLeg > 0) {
            drop(DropRun(1, 580, demotest::BaseUnitsOf(c.rightLeg, c.dishwasher && c.leftLeg == 0),
                         false));
            drop(DropRun(1, 0, wallUnits, false));
        }
        if (std::find(ids.begin(), ids.end(), -1) != ids.end()) return false;
        return LayWorktopStep(worktop);
    }

    // The elevation of the wall of side `side` as the desktop frames it, its pixels.
    drawtest::Pixels Elevation(int side) {
        drawtest::Pixels picture;
        SCENE* s = Scene();
        const int wall = WallOfSide(side);
        EXPECT_GE(wall, 0) << "side " << side;
        if (!kitchencheck::FrameElevation(Scene(), wall, kElevationDepth)) return picture;
        const HBITMAP image = orvex::CreateViewDibSection(s, 2, kCutImageWidth, kCutImageHeight,
                                                          kCutPaper, 0, 0, 0, 0, 0.0, nullptr);
        picture = drawtest::OfSection(image);
        if (image) DIBSECTION_Destroy(image);
        return picture;
    }

    // The pixel rectangle of an object's drawing in the current elevation, shrunk by `in`
    // pixels; empty (x1 < x0) when it has none.
    RECT2D PixelsOf(int rank, int in) {
        SCENE* s = Scene();
        RECT2D r{};
        if (s->store3D.GetEntries3DRect2D(rank, 1, &r, 0, 1) != 1 || r.xmax <= r.xmin)
            return RECT2D{0, 0, -1, -1};
        const auto px = [&](int32_t v) {
            return orvex::ConvertPixelCoord(s, kCutImageWidth, kCutImageHeight, 0, 0, v, 1, 1);
        };
        const auto py = [&](int32_t v) {
            return orvex::ConvertPixelCoord(s, kCutImageWidth, kCutImageHeight, 0, 0, v, 0, 1);
        };
        const int32_t ax = int32_t(px(r.xmin)), bx = int32_t(px(r.xmax));
        const int32_t ay = int32_t(py(r.ymin)), by = int32_t(py(r.ymax));
        RECT2D p{std::min(ax, bx) + in, std::min(ay, by) + in, std::max(ax, bx) - in,
                 std::max(ay, by) - in};
        p.xmin = std::max(p.xmin, 0), p.ymin = std::max(p.ymin, 0);
        p.xmax = std::min(p.xmax, kCutImageWidth - 1),
        p.ymax = std::min(p.ymax, kCutImageHeight - 1);
        return p;
    }

    // The colour drawn most often inside a pixel rectangle.
    static uint32_t MostDrawn(const drawtest::Pixels& picture, const RECT2D& p) {
        std::vector<uint32_t> seen;
        for (int y = p.ymin; y <= p.ymax; ++y)
            for (int x = p.xmin; x <= p.xmax; ++x)
                seen.push_back(picture.At(x, y));
        std::sort(seen.begin(), seen.end());
        uint32_t best = kCutPaper;
        size_t bestCount = 0;
        for (size_t i = 0; i < seen.size();) {
            size_t j = i;
            while (j < seen.size() && seen[j] == seen[i])
                ++j;
            if (j - i > bestCount) bestCount = j - i, best = seen[i];
            i = j;
        }
        return best;
    }

    // The colour of the first face of an object's 3D entry (a worktop piece's faces all take
    // its finish), 0xRRGGBB.
    uint32_t FaceColour(int rank) {
        SCENE2D& store = Scene()->store3D;
        int32_t first = 0, total = 0;
        if (!store.GetEntry3DSpan(rank, 1, &first, &total) || total <= 0) return kCutPaper;
        const auto* prims = static_cast<const INDEX*>(store.layer0.clusters.UseItem(first));
        if (!prims || prims->count <= 0) return kCutPaper;
        DRAWPRIM prim;
        std::memcpy(&prim, store.layer0.items.UseItem(prims->first), sizeof prim);
        return uint32_t(prim.brushBase[2]) << 16 | uint32_t(prim.brushBase[1]) << 8 |
               prim.brushBase[0];
    }

    // What is wrong with the sections of the objects the elevation of side `side` cuts: each
    // object standing across its depth plane is drawn over its whole section, with neither the
    // wall's colour nor the paper inside it, and a worktop piece's section is in its finish.
    std::vector<std::string> SectionFaults(int side) {
        std::vector<std::string> faults;
        const drawtest::Pixels picture = Elevation(side);
        if (picture.rgb.empty()) {
            faults.push_back("side " + std::to_string(side) + ": no elevation drawn");
            return faults;
        }
        SCENE* s = Scene();
        struct Cut {
            int rank;
            bool piece;
        };
        std::vector<Cut> cuts;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if ((o->state & (kObjDeleted | kObjComponent)) || !(o->state & kObjCatalogued) ||
                o->parent >= 0)
                continue;
            const bool piece = o->kind == OBJTYPE_PLANARTICLE;
            if (!piece && o->kind != OBJTYPE_LINEAR &&
                !(o->kind == OBJTYPE_STANDARD && o->IsCrashable()))
                continue;
            BOX3D box{};
            // The floor lies under everything, cut by every elevation: no solid of the kitchen.
            if (s->store3D.GetEntries3DBox3D(r, 1, &box) != 1 || box.max.z <= 0) continue;
            const double a = FromSide(side, box.min.x, box.min.y);
            const double b = FromSide(side, box.max.x, box.max.y);
            const double nearest = std::min(a, b), farthest = std::max(a, b);
            if (nearest < kElevationDepth - 20 && farthest > kElevationDepth + 20)
                cuts.push_back({r, piece});
        }
        const std::string where = "the elevation of side " + std::to_string(side);
        if (cuts.empty()) faults.push_back(where + " cuts nothing");
        // The wall's colour: what is drawn most at the top of the wall, above every unit.
        const int wall = WallOfSide(side);
        RECT2D wallPixels = PixelsOf(wall, 3);
        uint32_t wallColour = kCutPaper;
        if (wallPixels.xmax >= wallPixels.xmin) {
            wallPixels.ymax = wallPixels.ymin + 6;
            wallColour = MostDrawn(picture, wallPixels);
        }
        for (const Cut& c : cuts) {
            const OBJECT* o = s->UseObject(c.rank);
            const std::string name =
                std::string(o->reference, strnlen(o->reference, sizeof o->reference));
            const RECT2D p = PixelsOf(c.rank, 2);
            // A strip a few pixels thin (the worktop's edge) has no inside to look at.
            if (p.xmax < p.xmin || p.ymax < p.ymin) continue;
            int open = 0, total = 0;
            for (int y = p.ymin; y <= p.ymax; ++y)
                for (int x = p.xmin; x <= p.xmax; ++x, ++total) {
                    const uint32_t at = picture.At(x, y);
                    if (at == kCutPaper || at == wallColour) ++open;
                }
            std::ostringstream text;
            if (open * 50 > total) {
                text << name << ": " << open << " of its " << total
                     << " section pixels show the wall or the paper in " << where << " (pixels "
                     << p.xmin << ".." << p.xmax << " x " << p.ymin << ".." << p.ymax << ")";
                faults.push_back(text.str());
            }
            if (c.piece) {
                const uint32_t drawn = MostDrawn(picture, p), finish = FaceColour(c.rank);
                if (drawn != finish) {
                    text.str("");
                    text << name << ": its section is drawn in " << std::hex << drawn
                         << " where its finish is " << finish << " in " << where;
                    faults.push_back(text.str());
                }
            }
        }
        return faults;
    }
};

TEST_F(ElevationCutEnds, EveryLegCutByAWallsElevationShowsItsSectionClosed) {
    const CutCase cases[] = {
        {"L on the left", "0011.SCN", 3600, 3000, 1800, 0, true},
        {"L on the right", "0110.SCN", 3000, 3600, 0, 2400, false},
        {"U", "0111.SCN", 4000, 3000, 1800, 1800, false},
        {"U, the dishwasher in the bottom run", "0111.SCN", 4200, 3400, 2400, 1800, true},
    };
    struct Where {
        int dx, dy;
    };
    const Where offsets[] = {{0, 0}, {20000, 15000}, {-3000, 0}};
    int kitchen = 0;
    for (const CutCase& c : cases)
        for (bool counterClockwise : {false, true})
            for (const char* worktop : {"PT120", "PE120"}) {
                const Where at = offsets[kitchen++ % 3];
                std::ostringstream name;
                name << c.name << ", " << worktop
                     << (counterClockwise ? ", walls counter-clockwise" : "") << ", moved by ("
                     << at.dx << ", " << at.dy << ")";
                SCOPED_TRACE(name.str());
                if (!Lay(c, counterClockwise, at.dx, at.dy, worktop)) return;
                // The bottom wall's elevation cuts the legs; each leg's wall's elevation cuts the
                // bottom run.
                std::vector<int> sides = {2};
                if (c.leftLeg > 0) sides.push_back(3);
                if (c.rightLeg > 0) sides.push_back(1);
                for (int side : sides) {
                    std::string text;
                    for (const std::string& f : SectionFaults(side))
                        text += "  " + f + "\n";
                    EXPECT_TRUE(text.empty()) << text << kitchencheck::Describe(Scene());
                }
            }
}

} // namespace
