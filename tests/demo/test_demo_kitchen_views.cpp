// Kitchens seen as the desktop's 3D step shows them: a U, an L and a galley in the demo's
// templates, their walls as stored and laid the other way round, each dropped as the desktop
// drops units and given its worktops and trims, then pictured from the camera the room opens
// with and after the camera has turned.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/dropping_session.h"
#include "tests/engine/model/view/front_pixels.h"
#include "tests/support/renderer_standin.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/view/scene_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// A kitchen: the template, its runs, round its corners; the turns of the camera it is seen
// after, from the camera the template opens with.
struct KitchenCase {
    const char* name;
    const char* room;
    std::vector<demotest::UnitRun> runs;
    std::vector<int> turns = {0, 20, -20, 40, -40, 180};
};

const std::vector<KitchenCase>& Kitchens() {
    static const std::vector<KitchenCase> all = {
        {"a U", "0111.SCN", {{2, 600, 3}, {1, 0, 2}, {3, 0, 2, true}}},
        {"an L", "0011.SCN", {{2, 600, 3}, {3, 0, 2, true}}},
        {"an L at the top right", "1100.SCN", {{0, 600, 3}, {1, 0, 2, true}}},
        // The galley's template looks across it from over its near run, which no picture
        // can show whole: it is seen along its length, from either end.
        {"a galley", "1010.SCN", {{0, 600, 3}, {2, 600, 3}}, {90, -90, 70, -70}},
    };
    return all;
}

// The box of the pixels that are not the background.
struct DrawnBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
};

DrawnBox BoxOf(const demotest::Bitmap& b, uint32_t background = 0xFFFFFF) {
    DrawnBox box;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if ((b.At(x, y) & 0xFFFFFF) != background) {
                box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
            }
    return box;
}

class KitchenViews : public demotest::DroppingSession {
  protected:
    // Lays the kitchen as the desktop does: a run of three base units with two wall units over
    // them against each of its sides, then the worktops and the trims of the worktop step.
    void Lay(const KitchenCase& k, bool counterClockwise) {
        std::vector<int32_t> ids;
        LayUnitRuns(k.room, counterClockwise, 0, 0, k.runs, DropPoint::Middle, k.name, &ids);
        firstUnit_ = ids.empty() ? -1 : ids.front();
        if (HasFatalFailure()) return;
        SE1013(0, "DEMO", "PT120", "0", 1);
        demotest::LayTrims();
    }

    // The walls, the floor and what else makes the room (the objects of the room's catalogue),
    // as a selection list.
    std::string RoomList() {
        std::string list;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* o = Scene()->UseObject(r);
            if (!o || (o->state & kObjDeleted)) continue;
            if (o->kind != OBJTYPE_WALL && !o->IsInCatalog("PIECE.CAT") && !o->IsInCatalog("PIECE"))
                continue;
            list += (list.empty() ? "" : ",") + std::to_string(+o->id);
        }
        return list;
    }

    demotest::Bitmap Picture(const std::string& name, int width, int height) {
        const std::string file = copy_.Path(name + ".bmp");
        EXPECT_EQ(SF1005(0, file.c_str(), width, height, "FFFFFF", 0, -1, 1), 1);
        if (const char* keep = std::getenv("KITCHEN_VIEWS_KEEP"))
            std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
        return demotest::Bitmap(testsupport::ReadHostFile(file));
    }

    // The first base unit dropped, the one the first run starts with.
    int32_t FirstUnit() const { return firstUnit_; }

    // The picture of the view in that draw mode as the desktop's work space shows it.
    drawtest::Pixels Drawn(int mode, int width, int height) {
        EXPECT_EQ(SV0000(0, mode), 1);
        HBITMAP image = orvex::CreateViewDibSection(Scene(), mode, width, height, 0xFFFFFF, 0, 0, 0,
                                                    0, 0.0, nullptr);
        EXPECT_NE(image, HBITMAP(0));
        drawtest::Pixels p = image ? drawtest::OfSection(image) : drawtest::Pixels{};
        if (image) DIBSECTION_Destroy(image);
        return p;
    }
    // The handles' length on the white fronts in the picture of that draw mode.
    size_t Handles(int mode, int width, int height) {
        return frontpixels::HandleColumns(Drawn(mode, width, height), frontpixels::IsWhiteFront, 2);
    }

    int32_t firstUnit_ = -1;
};

// The 3D step's picture as the desktop makes it, from the camera the room opens with and after
// the camera has turned by the ">>" button's steps: framed on all objects, the kitchen (units,
// worktops and trims) lies whole inside the work space, and the room takes in the work space
// from edge to edge, whatever its shape (wider than high, or the other way).
TEST_F(KitchenViews, TheThreeDViewFramesTheWholeKitchenInTheWorkSpace) {
    struct WorkSpace {
        int width, height;
    };
    constexpr WorkSpace kSpaces[] = {{1200, 700}, {600, 800}};
    for (const KitchenCase& k : Kitchens())
        for (bool ccw : {false, true}) {
            const std::string name = std::string(k.room) + (ccw ? "-ccw" : "");
            SCOPED_TRACE(std::string(k.name) + " in " + k.room +
                         (ccw ? ", walls laid counter-clockwise" : ""));
            Lay(k, ccw);
            if (HasFatalFailure()) return;
            ASSERT_EQ(SV0000(0, 4), 1);
            const int first = SV0002(0);
            // The camera turned either way by a few clicks of the turning buttons, and right
            // round to look across the room the other way.
            for (const int turn : k.turns) {
                SCOPED_TRACE(testing::Message() << "turned by " << turn);
                ASSERT_EQ(SV0000(0, 4), 1);
                ASSERT_EQ(SV0004(0, first + turn), 1);
                HideFacingWalls();
                ASSERT_EQ(SZ1005(0), 1);
                for (const WorkSpace& space : kSpaces) {
                    SCOPED_TRACE(testing::Message() << space.width << " x " << space.height);
                    const std::string shot = name + "-" + std::to_string(turn + 180) + "-" +
                                             std::to_string(space.width);
                    const DrawnBox room = BoxOf(Picture(shot, space.width, space.height));
                    ASSERT_FALSE(room.Empty());
                    // What the camera sees of the room takes in the work space on its longer
                    // way at least, and the rest of it at the sides.
                    const double across = double(room.x1 - room.x0 + 1) / space.width;
                    const double down = double(room.y1 - room.y0 + 1) / space.height;
                    EXPECT_GT(std::max(across, down), 0.9)
                        << "the room spans columns " << room.x0 << "-" << room.x1 << " and rows "
                        << room.y0 << "-" << room.y1;
                    // The kitchen alone, the room's walls and floor hidden: whole inside the
                    // work space, and not small in it.
                    ASSERT_EQ(SSL003(0, RoomList().c_str()), 1);
                    ASSERT_EQ(SSL010(0), 1);
                    const DrawnBox kitchen = BoxOf(Picture(shot + "-kitchen", space.width,
                                                           space.height));
                    ASSERT_EQ(SSL011(0), 1);
                    ASSERT_EQ(SSL003(0, ""), 1);
                    ASSERT_FALSE(kitchen.Empty());
                    EXPECT_TRUE(kitchen.x0 > 0 && kitchen.y0 > 0 && kitchen.x1 < space.width - 1 &&
                                kitchen.y1 < space.height - 1)
                        << "the kitchen is cut: columns " << kitchen.x0 << "-" << kitchen.x1
                        << ", rows " << kitchen.y0 << "-" << kitchen.y1;
                    const double w = kitchen.x1 - kitchen.x0 + 1, h = kitchen.y1 - kitchen.y0 + 1;
                    EXPECT_GT(std::max(w / space.width, h / space.height), 0.4)
                        << "the kitchen is small in the work space: " << w << " x " << h;
                }
                ShowHiddenWalls();
            }
        }
}

// The flat decor draws what the hidden faces draw, from the cameras of the 3D step and from one
// standing among the units: nothing of it goes past the hidden faces' frame (the decor of a
// unit beside the camera, projected from behind the eye, came out as wedges to the edges).
TEST_F(KitchenViews, TheFlatDecorStaysInTheHiddenFacesFrame) {
    constexpr int W = 1200, H = 700;
    for (const KitchenCase& k : Kitchens()) {
        SCOPED_TRACE(std::string(k.name) + " in " + k.room);
        Lay(k, false);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SV0000(0, 4), 1);
        const int first = SV0002(0);
        const int32_t x = SV0006(0), y = SV0007(0), z = SV0008(0);
        struct Camera {
            const char* name;
            int turn;
            bool amongUnits;
        };
        for (const Camera& c : {Camera{"the template's", 0, false}, Camera{"turned", 25, false},
                                Camera{"turned back", -25, false},
                                Camera{"among the units", 0, true}}) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(SV0000(0, 4), 1);
            ASSERT_EQ(SV0004(0, first + c.turn), 1);
            if (c.amongUnits) {
                // Down among the base units of the first run, level with their tops.
                const OBJECT* unit = Object(FirstUnit());
                ASSERT_NE(unit, nullptr);
                ASSERT_EQ(SV0009(0, unit->pos.x), 1);
                ASSERT_EQ(SV0010(0, unit->pos.y), 1);
                ASSERT_EQ(SV0011(0, 700), 1);
            } else {
                ASSERT_EQ(SV0009(0, x), 1);
                ASSERT_EQ(SV0010(0, y), 1);
                ASSERT_EQ(SV0011(0, z), 1);
            }
            ASSERT_EQ(SZ1005(0), 1);
            const drawtest::Pixels hiddenFaces = Drawn(4, W, H), decor = Drawn(9, W, H);
            auto box = [](const drawtest::Pixels& p) {
                DrawnBox b;
                for (int yy = 0; yy < p.height; ++yy)
                    for (int xx = 0; xx < p.width; ++xx)
                        if ((p.At(xx, yy) & 0xFFFFFF) != 0xFFFFFF) {
                            b.x0 = std::min(b.x0, xx), b.x1 = std::max(b.x1, xx);
                            b.y0 = std::min(b.y0, yy), b.y1 = std::max(b.y1, yy);
                        }
                return b;
            };
            const DrawnBox h = box(hiddenFaces), d = box(decor);
            ASSERT_FALSE(h.Empty());
            EXPECT_TRUE(d.x0 >= h.x0 - 2 && d.x1 <= h.x1 + 2 && d.y0 >= h.y0 - 2 && d.y1 <= h.y1 + 2)
                << "the flat decor spans columns " << d.x0 << "-" << d.x1 << " and rows " << d.y0
                << "-" << d.y1 << ", the hidden faces " << h.x0 << "-" << h.x1 << " and " << h.y0
                << "-" << h.y1;
            // Pixel by pixel, what the decor draws where the hidden faces leave the background
            // stays a sliver.
            size_t past = 0;
            for (size_t i = 0; i < decor.rgb.size() && i < hiddenFaces.rgb.size(); ++i)
                past += (hiddenFaces.rgb[i] & 0xFFFFFF) == 0xFFFFFF &&
                        (decor.rgb[i] & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_LT(past * 200, decor.rgb.size()) << past << " pixels past the hidden faces";
        }
    }
}

// A room drawn by hand from a new scene, its walls along the top and the right of the plan laid
// either way round, with units against both: the first photo and 3D-renderer pictures light
// the units' fronts from the designer's side (the side the camera looks from), not from behind
// them as the installation's fixed light did.
TEST_F(KitchenViews, AHandDrawnRoomIsLitFromTheDesignersSide) {
    constexpr int W = 480, H = 360;
    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "walls laid clockwise" : "walls laid counter-clockwise");
        ASSERT_EQ(SF1016(0, 0, 4000, 3000, 2500), 1);
        // The top wall from the left to the right corner, then the right wall down: clockwise
        // round the room; the other way, each from its other end.
        const POINT3D tl{-2000, 1500, 0, 0}, tr{2000, 1500, 0, 0}, br{2000, -1500, 0, 0};
        const POINT3D* ends[2][2] = {{&tl, &tr}, {&tr, &br}};
        for (auto& e : ends) {
            const POINT3D* a = clockwise ? e[0] : e[1];
            const POINT3D* b = clockwise ? e[1] : e[0];
            ASSERT_GE(orvex::PutSystemObject(Scene(), OBJTYPE_WALL, a, b, 0, -1, 2500, 0), 0);
        }
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1005(0), 1);
        // Their faces in the room: the walls were put with their thickness on the side the
        // room lies, for one of the two orders; the units go where the walls' room faces are.
        double x0 = -2000, y0 = -1500, x1 = 2000, y1 = 1500;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* w = Scene()->UseObject(r);
            if (w->kind != OBJTYPE_WALL) continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            for (const POINT2D& p : f) {
                if (std::abs(double(p.y) - 1500) < 400) y1 = std::min(y1, double(p.y));
                if (std::abs(double(p.x) - 2000) < 400) x1 = std::min(x1, double(p.x));
            }
        }
        for (const int side : {0, 1}) {
            const demotest::WallSide at = demotest::WallSideOf(side, x0, y0, x1, y1);
            const double nx = -at.uy, ny = at.ux;
            for (int i = 0; i < 5; ++i) {
                const bool wall = i >= 3;
                const double along = 700 + 600 * (wall ? i - 3 : i) + 300, off = wall ? 170 : 300;
                ASSERT_GE(Drop(wall ? "MH1P060" : "MB1P060", at.x + along * at.ux + off * nx,
                               at.y + along * at.uy + off * ny, at.angle),
                          0);
            }
        }
        SE1013(0, "DEMO", "PT120", "0", 1);
        for (const int mode : {6, 8}) {
            SCOPED_TRACE(mode == 6 ? "photo renderer" : "3D renderer");
            const std::string file = copy_.Path(mode == 6 ? "hand-photo.bmp" : "hand-3d.bmp");
            {
                const testsupport::RendererStandIn renderer(mode, ORVEX_OK_STANDIN_DIR,
                                                            ORVEX_D3_STANDIN_DIR);
                ASSERT_EQ(SV0000(0, mode), 1);
                ASSERT_EQ(SF1005(0, file.c_str(), W, H, "FFFFFF", 0, -1, 1), 1);
            }
            if (const char* keep = std::getenv("KITCHEN_VIEWS_KEEP"))
                std::filesystem::copy_file(file,
                                           std::string(keep) + "/" + (clockwise ? "cw-" : "ccw-") +
                                               std::filesystem::path(file).filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
            const demotest::Bitmap picture(testsupport::ReadHostFile(file));
            ASSERT_EQ(picture.error, "");
            // The handles on light fronts: the fronts turned to the camera and lit; each run's
            // handles in its half of the picture (the camera looks into the corner).
            drawtest::Pixels p;
            p.width = picture.width;
            p.height = picture.height;
            p.rgb = picture.pixels;
            drawtest::Pixels left = p, right = p;
            for (int yy = 0; yy < p.height; ++yy)
                for (int xx = 0; xx < p.width; ++xx)
                    (xx < p.width / 2 ? right : left).rgb[size_t(yy * p.width + xx)] = 0xFFFFFF;
            const size_t l = frontpixels::HandleColumns(left, frontpixels::IsWhiteFront, 2);
            const size_t r = frontpixels::HandleColumns(right, frontpixels::IsWhiteFront, 2);
            EXPECT_GT(l, 20u) << "the left run's fronts are dark or turned away";
            EXPECT_GT(r, 20u) << "the right run's fronts are dark or turned away";
        }
    }
}

} // namespace

namespace {

// Pictures taken one after the other in any order leave each other's drawing alone: the hidden
// faces, the flat decor and the elevation drawn after a photo or a 3D-renderer picture with
// shadows show the handles and everything else as they did before it (the renderers lay the
// decor's handles for themselves, and the faces drawn next lost them all).
TEST_F(KitchenViews, EachPictureLeavesTheNextOneItsHandles) {
    constexpr int W = 800, H = 480;
    constexpr int kElevation = 2, kHiddenFaces = 4, kFlatDecor = 9, kPhoto = 6, kRenderer = 8;
    struct Shot {
        int mode;
        bool shadows;
    };
    // Faces first with shadows off and on, then renderer pictures between faces, each order;
    // the shadows are the perspective's, the elevation is drawn without.
    const std::vector<Shot> order = {
        {kHiddenFaces, false}, {kFlatDecor, false}, {kHiddenFaces, true}, {kFlatDecor, true},
        {kElevation, false},   {kPhoto, true},       {kElevation, false}, {kHiddenFaces, true},
        {kFlatDecor, true},    {kRenderer, true},
        {kFlatDecor, true},    {kHiddenFaces, true}, {kPhoto, true},      {kPhoto, true},
        {kRenderer, true},     {kHiddenFaces, false}, {kFlatDecor, false}, {kPhoto, false},
        {kHiddenFaces, false}, {kRenderer, true},     {kHiddenFaces, false}, {kFlatDecor, false},
        {kRenderer, false},    {kHiddenFaces, true},
    };
    for (const KitchenCase& k : Kitchens())
        for (bool ccw : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + " in " + k.room +
                         (ccw ? ", walls laid counter-clockwise" : ""));
            Lay(k, ccw);
            if (HasFatalFailure()) return;
            ASSERT_EQ(SV0000(0, 4), 1);
            ASSERT_EQ(SV0004(0, SV0002(0) + k.turns.front()), 1);
            HideFacingWalls();
            ASSERT_EQ(SZ1005(0), 1);
            // The first picture of each face view and shadow setting, and its handles.
            std::map<std::pair<int, bool>, std::pair<drawtest::Pixels, size_t>> first;
            for (size_t n = 0; n < order.size(); ++n) {
                const Shot& shot = order[n];
                SCOPED_TRACE(testing::Message() << "picture " << n + 1 << " in draw mode "
                                                << shot.mode << ", shadows "
                                                << (shot.shadows ? "on" : "off"));
                ASSERT_EQ(SS0004(0, 16, shot.shadows ? "1" : "0"), 1);
                drawtest::Pixels p;
                {
                    const testsupport::RendererStandIn renderer(shot.mode, ORVEX_OK_STANDIN_DIR,
                                                                ORVEX_D3_STANDIN_DIR);
                    p = Drawn(shot.mode, W, H);
                }
                const size_t handles =
                    frontpixels::HandleColumns(p, frontpixels::IsWhiteFront, 2);
                if (shot.mode == kPhoto || shot.mode == kRenderer) {
                    EXPECT_GT(handles, 100u) << "the renderer shows no handles";
                    continue;
                }
                const auto key = std::make_pair(shot.mode, shot.shadows);
                const auto was = first.find(key);
                if (was == first.end()) {
                    EXPECT_GT(handles, 100u) << "the first picture shows no handles";
                    first.emplace(key, std::make_pair(std::move(p), handles));
                    continue;
                }
                const drawtest::Pixels& before = was->second.first;
                EXPECT_EQ(handles, was->second.second) << "the handles changed";
                ASSERT_EQ(p.rgb.size(), before.rgb.size());
                size_t changed = 0;
                for (size_t i = 0; i < p.rgb.size(); ++i)
                    changed += (p.rgb[i] & 0xFFFFFF) != (before.rgb[i] & 0xFFFFFF);
                EXPECT_LT(changed * 1000, p.rgb.size())
                    << changed << " pixels differ from the first picture of the view";
            }
            ASSERT_EQ(SS0004(0, 16, "0"), 1);
            ShowHiddenWalls();
        }
}

} // namespace
