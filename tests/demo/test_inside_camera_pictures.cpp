// Fitted pictures (the export's fit on what the view shows) from a camera standing inside the
// room, as a designer puts it to show the kitchen from where one stands in it: the room's side
// walls run past the camera on either side, yet the perspective with hidden faces and the
// photo both frame what lies in the camera's field, so that the kitchen fills the picture.
// Every template with walls, a run of units along each of its walls, its walls laid either way
// and the room at the origin or moved off it.
#include "tests/demo/dropping_session.h"
#include "tests/support/renderer_standin.h"
#include "tests/support/kitchen_rows.h"
#include "tests/support/section_pixels.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/dibsection.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/object.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/picking.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/scene_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The pictures' background: a colour no lit face takes, so that a white wall in full light is not
// taken for the background.
constexpr COLORREF kBackground = 0xFF00FF;
constexpr uint32_t kFitOnWhatIsShown = 0x01;

// What a picture shows: the share of its pixels drawn on, and the box of those pixels.
struct Drawn {
    double share = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    // The larger of the box's shares of the picture's width and height.
    double Span(const drawtest::Pixels& p) const {
        if (x1 < x0) return 0;
        return std::max(double(x1 - x0 + 1) / p.width, double(y1 - y0 + 1) / p.height);
    }
};

Drawn DrawnOn(const drawtest::Pixels& p) {
    Drawn d;
    d.x0 = p.width, d.y0 = p.height;
    size_t n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if ((p.At(x, y) & 0xFFFFFF) == kBackground) continue;
            ++n;
            d.x0 = std::min(d.x0, x), d.x1 = std::max(d.x1, x);
            d.y0 = std::min(d.y0, y), d.y1 = std::max(d.y1, y);
        }
    d.share = p.rgb.empty() ? 0 : double(n) / double(p.rgb.size());
    return d;
}

class InsideCameraPictures : public demotest::DroppingSession {
  protected:
    // The template opened, a run of base units with wall units over them along each of its
    // walls, the worktop laid; the room's inside kept.
    void Lay(const std::string& room, bool counterClockwise, int dx, int dy) {
        Open(room, counterClockwise, dx, dy, &x0_, &y0_, &x1_, &y1_);
        if (HasFatalFailure()) return;
        for (int side = 0; side < 4; ++side) {
            if (!demotest::HasSide(room, side)) continue;
            const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
            const double length = side % 2 ? y1_ - y0_ : x1_ - x0_;
            const int units = std::min(3, int((length - 1200) / 600));
            const double nx = -at.uy, ny = at.ux;
            for (int i = 0; i < 2 * units - 1; ++i) {
                const bool wall = i >= units;
                const double along = 600 + 600 * (wall ? i - units : i) + 300;
                const double off = wall ? 170 : 300;
                ASSERT_GE(Drop(wall ? "MH1P060" : "MB1P060", at.x + along * at.ux + off * nx,
                               at.y + along * at.uy + off * ny, at.angle),
                          0)
                    << "side " << side;
            }
        }
        SE1013(0, "DEMO", "PT120", "0", 1);
    }

    // The camera in the room's middle at eye height, looking at the middle of the first walled
    // side's face: the walls of the sides beside it run past the camera.
    void StandInside(const std::string& room) {
        int side = 0;
        while (side < 4 && !demotest::HasSide(room, side))
            ++side;
        const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
        const double half = (side % 2 ? y1_ - y0_ : x1_ - x0_) / 2;
        OBSERVER& camera = Scene()->store3D.perspective;
        camera.eye = POINT3D{int32_t((x0_ + x1_) / 2), int32_t((y0_ + y1_) / 2), 1600, 0};
        camera.LookAt(int32_t(at.x + half * at.ux), int32_t(at.y + half * at.uy), 900);
        Scene()->options2 |= kScenePerspectivePlaced;
        Scene()->store3D.flags |= kStoreProjectionOld;
    }

    drawtest::Pixels Picture(int mode, int width, int height, uint32_t exportFlags) {
        const testsupport::RendererStandIn renderer(mode, ORVEX_OK_STANDIN_DIR,
                                                    ORVEX_D3_STANDIN_DIR);
        HBITMAP section = orvex::CreateViewDibSection(Scene(), mode, width, height, kBackground, 0,
                                                      exportFlags, 0, 0, 0, nullptr);
        drawtest::Pixels p = drawtest::OfSection(section);
        if (section) DIBSECTION_Destroy(section);
        return p;
    }

    // The ids of the room's walls and openings, as the selection text takes them.
    std::string RoomIds() {
        std::string ids;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (!o || (o->state & kObjDeleted)) continue;
            if (o->kind != OBJTYPE_WALL && !IsOpeningKind(o->kind)) continue;
            ids += (ids.empty() ? "" : ",") + std::to_string(+o->id);
        }
        return ids;
    }

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// The fitted picture is drawn all over (the room round the kitchen), and the kitchen alone,
// drawn through the same window with the room hidden, spans most of it: the fit did not take
// in the side walls' run past the camera. The photo shows what the perspective shows.
TEST_F(InsideCameraPictures, TheKitchenFillsTheFittedPicture) {
    const char* const kRooms[] = {"0001.SCN", "0010.SCN", "0011.SCN", "0100.SCN", "0101.SCN",
                                  "0110.SCN", "0111.SCN", "1000.SCN", "1001.SCN", "1010.SCN",
                                  "1011.SCN", "1100.SCN", "1101.SCN", "1110.SCN", "1111.SCN"};
    struct Placement {
        bool counterClockwise;
        int dx, dy;
    };
    constexpr Placement kPlacements[] = {{false, 0, 0}, {true, 7000, -4000}};
    // The perspective with hidden faces, and the photo at a smaller size (it is ray traced).
    struct Shot {
        int mode, width, height;
        const char* name;
    };
    constexpr Shot kShots[] = {{4, 320, 240, "the perspective"}, {6, 160, 120, "the photo"}};
    for (const char* room : kRooms)
        for (const Placement& at : kPlacements) {
            SCOPED_TRACE(testing::Message()
                         << room << (at.counterClockwise ? ", walls laid counter-clockwise" : "")
                         << ", moved by (" << at.dx << ", " << at.dy << ")");
            Lay(room, at.counterClockwise, at.dx, at.dy);
            if (HasFatalFailure()) return;
            double perspective = 0; // the share the perspective draws
            for (const Shot& shot : kShots) {
                SCOPED_TRACE(shot.name);
                StandInside(room);
                const drawtest::Pixels all =
                    Picture(shot.mode, shot.width, shot.height, kFitOnWhatIsShown);
                ASSERT_EQ(all.width, shot.width);
                const Drawn whole = DrawnOn(all);
                EXPECT_GT(whole.share, 0.6) << "the picture is mostly blank";
                // The photo shows what the perspective shows: none of its sides left blank.
                if (shot.mode == 4)
                    perspective = whole.share;
                else
                    EXPECT_GT(whole.share, perspective - 0.1)
                        << "the photo leaves out what the perspective draws";
                // The kitchen alone through the window the fit chose.
                ASSERT_EQ(SSL003(0, RoomIds().c_str()), 1);
                ASSERT_EQ(SSL010(0), 1);
                const drawtest::Pixels kitchen = Picture(shot.mode, shot.width, shot.height, 0);
                ASSERT_EQ(SSL011(0), 1);
                ASSERT_EQ(SSL003(0, ""), 1);
                const Drawn k = DrawnOn(kitchen);
                EXPECT_GT(k.Span(kitchen), 0.7)
                    << "the kitchen is small: columns " << k.x0 << "-" << k.x1 << ", rows " << k.y0
                    << "-" << k.y1 << " of " << shot.width << " x " << shot.height;
                EXPECT_GT(k.share, 0.15) << "the kitchen is a sliver of the picture";
            }
        }
}

// A kitchen of dense rows (its articles side by side, wall units over every other one, rows a
// metre apart across a room 12 metres wide) seen from a camera standing in the room by its front
// wall, looking a little down across the rows, lit by a new scene's light from the
// installation's defaults (the light falling from behind the back wall, dimmed, with the ceiling
// light): the photo, with its shadows and without them, lights the fronts the perspective shows
// light, rather than leaving them near black. The room at the plan's corner, and about its
// origin.
TEST_F(InsideCameraPictures, ThePhotoOfDenseRowsLightsTheFrontsThePerspectiveShowsLight) {
    struct Article {
        const char* reference;
        int32_t width;
        bool above;
    };
    constexpr Article kArticles[] = {
        {"MB1P060", 600, false}, {"MH1P060", 600, true},  {"MB2P080", 800, false},
        {"MH2P080", 800, true},  {"FOUR", 600, false},    {"MB1P045", 450, false},
        {"FRIGO", 600, false},   {"MB1P030", 300, false},
    };
    constexpr int32_t kRoomWidth = 12000;
    const auto rows =
        testsupport::LayOutInRows(kArticles, std::size(kArticles), 200, false, kRoomWidth, 100);
    const int32_t depth = rows.depth;
    constexpr int kWidth = 160, kHeight = 120;
    for (const bool aboutTheOrigin : {false, true}) {
        SCOPED_TRACE(aboutTheOrigin ? "the room about the plan's origin"
                                    : "the room at its corner");
        const int32_t ox = aboutTheOrigin ? -kRoomWidth / 2 : 0;
        const int32_t oy = aboutTheOrigin ? -depth / 2 : 0;
        ASSERT_EQ(SF1016(0, 0, kRoomWidth, depth, 2500), 1);
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
        SCENE* s = Scene();
        const POINT3D corners[5] = {{ox, oy, 0, 0},
                                    {ox + kRoomWidth, oy, 0, 0},
                                    {ox + kRoomWidth, oy + depth, 0, 0},
                                    {ox, oy + depth, 0, 0},
                                    {ox, oy, 0, 0}};
        for (int k = 0; k < 4; ++k)
            ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &corners[k], &corners[k + 1], 0, 100,
                                             2500, 0),
                      0);
        for (const auto& p : rows.places) {
            OBJECT o;
            std::memset(&o, 0, sizeof o);
            ASSERT_EQ(s->InitObjectFromReference(&o, "DEMO", p.article->reference, 0, -1, -1, -1,
                                                 ox + p.x, oy + p.y, 0, -1, 0.0, 0),
                      1)
                << p.article->reference;
            const int32_t id = s->nextObjectId;
            ASSERT_GT(orvex::PutCatalogObject(s, &o, -1, -1, 0), 0) << p.article->reference;
            const int rank = s->GetObjectRankFromId(id);
            ASSERT_GE(rank, 0);
            // Hung at their altitude, as a drop hangs them.
            s->SelectAllObjects(kObjSelected, 0);
            s->SetObjectState(rank, kObjSelected, 1);
            orvex::TreatSelAutomaticAltitude(s, kObjSelected);
            s->SelectAllObjects(kObjSelected, 0);
        }
        ASSERT_EQ(SV0000(0, 4), 1);
        // The camera by the front wall at eye height, looking down a little across the rows.
        OBSERVER& camera = s->store3D.perspective;
        camera.field = 70 * M_PI / 180;
        camera.eye = POINT3D{ox + kRoomWidth / 2, oy + depth - 400, 1700, 0};
        camera.LookAt(ox + kRoomWidth / 2, oy, int32_t(1700 - std::tan(0.2) * (depth - 400)));
        s->options2 |= kScenePerspectivePlaced;
        s->store3D.flags |= kStoreProjectionOld;
        // The installation's default light and photo settings.
        SCENE2D& store = s->store3D;
        store.light.value1 = 70;
        store.light.value2 = 30;
        store.light.horizontal = M_PI / 4;
        store.light.vertical = -M_PI / 4;
        store.flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
        s->renderFlags = 0x303;
        s->photoLighting[0] = s->photoLighting[1] = 50;
        auto brightness = [](uint32_t c) {
            return (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3;
        };
        const drawtest::Pixels perspective = Picture(4, kWidth, kHeight, 0);
        ASSERT_EQ(perspective.width, kWidth);
        std::vector<bool> light(perspective.rgb.size());
        size_t lit = 0, perspectiveSum = 0;
        for (size_t i = 0; i < light.size(); ++i) {
            const int b = brightness(perspective.rgb[i]);
            light[i] = (perspective.rgb[i] & 0xFFFFFF) != kBackground && b > 150;
            lit += light[i];
            if (light[i]) perspectiveSum += size_t(b);
        }
        ASSERT_GT(lit * 5, light.size()) << "the perspective shows few light fronts";
        for (const int mode : {5, 6}) {
            SCOPED_TRACE(mode == 5 ? "the photo with its shadows" : "the photo without shadows");
            drawtest::Pixels photo;
            {
                const testsupport::RendererStandIn renderer(6, ORVEX_OK_STANDIN_DIR,
                                                            ORVEX_D3_STANDIN_DIR);
                HBITMAP section = orvex::CreateViewDibSection(s, mode, kWidth, kHeight, kBackground,
                                                              0, 0, 0, 0, 0, nullptr);
                photo = drawtest::OfSection(section);
                if (section) DIBSECTION_Destroy(section);
            }
            ASSERT_EQ(photo.width, kWidth);
            size_t dark = 0, sum = 0;
            for (size_t i = 0; i < light.size(); ++i) {
                if (!light[i]) continue;
                const int b = brightness(photo.rgb[i]);
                dark += b < 40;
                sum += size_t(b);
            }
            EXPECT_LT(dark * 5, lit) << dark << " of the " << lit
                                     << " pixels of light fronts are near black in the photo";
            // The photo's light dimmed by half for its ceiling light, half of what is left going
            // to the sun's side: the fronts turned from the sun keep about a quarter of the
            // perspective's brightness, at least a fifth.
            EXPECT_GT(sum * 5, perspectiveSum)
                << "the fronts are dark in the photo: " << sum / lit << " against "
                << perspectiveSum / lit << " in the perspective";
        }
    }
}

// The same kitchen photographed from the same place in its room is lit alike wherever the room
// lies on the plan: at its origin, moved a few metres off it, and far off it (20 and 15 metres),
// the ceiling light hanging over the room rather than over the plan's origin, out of the room or
// in a wall. Lit by the ceiling light alone (the scene light put out) and by the installation's
// default light (the sun falling from behind the back wall, dimmed, with the ceiling light); in
// the photo with its shadows and without them and in the 3D renderer, the walls laid either way.
TEST_F(InsideCameraPictures, TheCeilingLightHangsOverTheRoomWhereverItLies) {
    const char* const kRooms[] = {"1111.SCN", "0011.SCN", "1010.SCN", "0111.SCN"};
    constexpr int kWidth = 160, kHeight = 120;
    constexpr int kMoves[][2] = {{0, 0}, {7000, -4000}, {20000, 15000}};
    struct Lighting {
        const char* name;
        int intensity, ambient;
        uint32_t renderFlags;
        int dimming;
    };
    constexpr Lighting kLightings[] = {{"the ceiling light alone", 0, 0, 0x203, 0},
                                       {"the installation's default light", 70, 30, 0x303, 50}};
    // The photo with its shadows and without them, and the 3D renderer lit by the same lights.
    constexpr int kModes[] = {5, 6, 8};
    constexpr size_t kShots = std::size(kLightings) * std::size(kModes);
    auto brightness = [](uint32_t c) {
        return (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3;
    };
    for (const char* room : kRooms)
        for (const bool counterClockwise : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << room << (counterClockwise ? ", walls laid counter-clockwise" : ""));
            drawtest::Pixels photos[std::size(kMoves)][kShots];
            for (size_t at = 0; at < std::size(kMoves); ++at) {
                Lay(room, counterClockwise, kMoves[at][0], kMoves[at][1]);
                if (HasFatalFailure()) return;
                for (size_t shot = 0; shot < kShots; ++shot) {
                    const Lighting& lighting = kLightings[shot / std::size(kModes)];
                    const int mode = kModes[shot % std::size(kModes)];
                    StandInside(room);
                    SCENE* s = Scene();
                    SCENE2D& store = s->store3D;
                    store.light.value1 = lighting.intensity;
                    store.light.value2 = lighting.ambient;
                    store.light.horizontal = M_PI / 4;
                    store.light.vertical = -M_PI / 4;
                    store.flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
                    s->renderFlags = lighting.renderFlags;
                    s->photoLighting[0] = lighting.dimming;
                    s->photoLighting[1] = 50;
                    const testsupport::RendererStandIn renderer(
                        mode == 8 ? 8 : 6, ORVEX_OK_STANDIN_DIR, ORVEX_D3_STANDIN_DIR);
                    HBITMAP section =
                        mode == 8
                            ? DIRECT3D_GetSceneDibSection(s, kWidth, kHeight, 0)
                            : orvex::CreateViewDibSection(s, mode, kWidth, kHeight, kBackground, 0,
                                                          0, 0, 0, 0, nullptr);
                    photos[at][shot] = drawtest::OfSection(section);
                    if (section) DIBSECTION_Destroy(section);
                    ASSERT_EQ(photos[at][shot].width, kWidth);
                }
            }
            for (size_t shot = 0; shot < kShots; ++shot) {
                const int mode = kModes[shot % std::size(kModes)];
                SCOPED_TRACE(testing::Message() << kLightings[shot / std::size(kModes)].name
                                                << (mode == 5   ? ", the photo with its shadows"
                                                    : mode == 6 ? ", the photo without shadows"
                                                                : ", the 3D renderer"));
                // The room at the origin is lit by the light over it.
                const drawtest::Pixels& origin = photos[0][shot];
                size_t sum = 0;
                for (uint32_t c : origin.rgb)
                    sum += size_t(brightness(c));
                EXPECT_GT(sum / origin.rgb.size(), 15u) << "the room at the origin is dark";
                for (size_t at = 1; at < std::size(kMoves); ++at) {
                    size_t apart = 0, movedSum = 0;
                    for (size_t i = 0; i < origin.rgb.size(); ++i) {
                        const int b = brightness(photos[at][shot].rgb[i]);
                        movedSum += size_t(b);
                        apart += std::abs(brightness(origin.rgb[i]) - b) > 8;
                    }
                    EXPECT_LT(apart * 50, origin.rgb.size())
                        << apart << " pixels of the room moved by (" << kMoves[at][0] << ", "
                        << kMoves[at][1] << ") are lit otherwise than at the origin (mean "
                        << movedSum / origin.rgb.size() << " against " << sum / origin.rgb.size()
                        << ")";
                }
            }
        }
}

} // namespace
