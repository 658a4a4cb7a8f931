// "Zoom all" on a perspective frames the kitchen from where a person could stand. The eye steps
// back along its line of sight to take the kitchen in, but stops inside the room before the wall
// behind it (or, where the kitchen cannot stand before it from inside, leaves the walls it steps
// past out of the picture), and never goes under the floor, whoever calls the zoom: a template's
// camera, the camera saved with the scene and opened again, an eye tilted up. Each time the
// picture shows the kitchen, not a wall standing before it.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/dropping_session.h"
#include "tests/support/room_walls.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_view.h"
#include "engine/draw/observer.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ZoomAllEye : public demotest::DroppingSession {
  protected:
    // A template with a run of base units along its bottom wall and one up its left wall when
    // it has one, the worktop laid over them.
    void LayKitchen(const char* room, bool counterClockwise) {
        Open(room, counterClockwise, 0, 0, &x0_, &y0_, &x1_, &y1_);
        if (HasFatalFailure()) return;
        const demotest::WallSide bottom = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
        const double nx = -bottom.uy, ny = bottom.ux;
        for (int i = 0; i < 4; ++i) {
            const double along = 600 + 600 * i + 300;
            ASSERT_GE(Drop("MB1P060", bottom.x + along * bottom.ux + 300 * nx,
                           bottom.y + along * bottom.uy + 300 * ny, bottom.angle),
                      0);
        }
        SE1013(0, "DEMO", "PT120", "0", 1);
    }

    // The ids of what stands in the room: neither a wall, an opening nor the room's own pieces.
    std::string KitchenIds() {
        std::string ids;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* o = Scene()->UseObject(r);
            if (!o || (o->state & (kObjDeleted | kObjHidden)) || o->kind == OBJTYPE_GROUP ||
                o->kind == OBJTYPE_WALL || IsOpeningKind(o->kind) || o->IsInCatalog("PIECE.CAT") ||
                o->IsInCatalog("PIECE"))
                continue;
            ids += (ids.empty() ? "" : ",") + std::to_string(+o->id);
        }
        return ids;
    }

    // The share of the picture's pixels the kitchen changes: drawn with it and with it hidden.
    // A wall standing between the eye and the kitchen leaves it nothing to change.
    // With `span`, the larger of the shares of the picture's width and height that the changed
    // pixels span.
    double KitchenShare(const std::string& name, int kWidth = 400, int kHeight = 300,
                        double* span = nullptr) {
        const std::string with = copy_.Path(name + "-with.bmp");
        const std::string without = copy_.Path(name + "-without.bmp");
        EXPECT_EQ(SF1005(0, with.c_str(), kWidth, kHeight, "FFFFFF", 0, -1, 1), 1);
        const std::string ids = KitchenIds();
        EXPECT_EQ(SSL003(0, ids.c_str()), 1);
        EXPECT_EQ(SSL010(0), 1);
        EXPECT_EQ(SF1005(0, without.c_str(), kWidth, kHeight, "FFFFFF", 0, -1, 1), 1);
        EXPECT_EQ(SSL003(0, ids.c_str()), 1);
        EXPECT_EQ(SSL011(0), 1);
        EXPECT_EQ(SSL003(0, ""), 1);
        const demotest::Bitmap a(testsupport::ReadHostFile(with));
        const demotest::Bitmap b(testsupport::ReadHostFile(without));
        if (a.width != b.width || a.height != b.height || a.width == 0) return 0;
        int changed = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                if ((a.At(x, y) & 0xFFFFFF) == (b.At(x, y) & 0xFFFFFF)) continue;
                ++changed;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
            }
        if (span)
            *span = x1 < x0
                        ? 0.0
                        : std::max(double(x1 - x0 + 1) / a.width, double(y1 - y0 + 1) / a.height);
        return double(changed) / (double(a.width) * a.height);
    }

    // What is wrong with where the eye stands after the zoom: a wall the picture shows stands
    // between it and the kitchen (the eye stepped behind it), or the eye is under the floor.
    std::string EyeFault() {
        const POINT3D eye = Scene()->store3D.perspective.eye;
        std::ostringstream out;
        // The kitchen's middle in plan: the middle of its objects' footprints.
        double kx = 0, ky = 0;
        int count = 0;
        for (const std::string& id : Split(KitchenIds())) {
            POINT2D f[4];
            Scene()->UseObject(Scene()->GetObjectRankFromId(std::stoi(id)))->GetFootprint2D(f);
            for (const POINT2D& p : f)
                kx += p.x, ky += p.y, ++count;
        }
        if (count == 0) return "no kitchen";
        kx /= count, ky /= count;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* w = Scene()->UseObject(r);
            if (w->kind != OBJTYPE_WALL ||
                (w->state & (kObjDeleted | kObjHidden | kObjNotInViewMode)))
                continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            for (int k = 0; k <= 400; ++k) {
                const double x = eye.x + (kx - eye.x) * k / 400.0;
                const double y = eye.y + (ky - eye.y) * k / 400.0;
                if (geom::RingHolds(f, 4, x, y)) {
                    out << "the eye at (" << eye.x << ", " << eye.y << ") stands behind wall "
                        << w->id << ", which the picture shows; ";
                    break;
                }
            }
        }
        if (eye.z < 0) out << "the eye stands " << -eye.z << " under the floor; ";
        // The flat calls give the same eye.
        if (SV0006(0) != eye.x || SV0007(0) != eye.y || SV0008(0) != eye.z)
            out << "the flat calls give another eye; ";
        return out.str();
    }

    static std::vector<std::string> Split(const std::string& ids) {
        std::vector<std::string> out;
        std::string item;
        std::istringstream in(ids);
        while (std::getline(in, item, ','))
            if (!item.empty()) out.push_back(item);
        return out;
    }

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

TEST_F(ZoomAllEye, TheEyeStaysInTheRoomAndTheKitchenShows) {
    struct Case {
        const char* room;
        bool counterClockwise;
    };
    const Case cases[] = {
        {"0011.SCN", false}, {"0111.SCN", true}, {"1111.SCN", false}, {"1010.SCN", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.room << (c.counterClockwise ? ", walls the other way" : ""));
        LayKitchen(c.room, c.counterClockwise);
        if (HasFatalFailure()) return;
        // The template's own camera, in the 3D step.
        ASSERT_EQ(SV0000(0, 4), 1);
        const POINT3D before = Scene()->store3D.perspective.eye;
        SCOPED_TRACE(testing::Message() << "the eye before the zoom at (" << before.x << ", "
                                        << before.y << ", " << before.z << ")");
        ASSERT_EQ(SZ1005(0), 1);
        EXPECT_EQ(EyeFault(), "") << "the template's camera";
        EXPECT_GT(KitchenShare("template"), 0.05) << "the template's camera";
        // A camera put in the room near the run, looking at it: the kitchen is wider than its
        // field from there, and the wall behind it is near.
        {
            OBSERVER& camera = Scene()->store3D.perspective;
            const double cx = (x0_ + x1_) / 2;
            camera.eye = POINT3D{int32_t(cx), int32_t(y0_ + 1400), 1600, 0};
            camera.LookAt(int32_t(cx), int32_t(y0_), 800);
            Scene()->options2 |= kScenePerspectivePlaced;
            Scene()->store3D.flags |= kStoreProjectionOld;
        }
        ASSERT_EQ(SV0000(0, 4), 1);
        ASSERT_EQ(SZ1005(0), 1);
        EXPECT_EQ(EyeFault(), "") << "a camera near the run";
        EXPECT_GT(KitchenShare("near"), 0.05) << "a camera near the run";
        // Saved and opened again: the camera saved with the scene.
        const std::string file = copy_.Path("zoomed.scn");
        ASSERT_EQ(SF1001(0, file.c_str()), 1);
        ASSERT_EQ(SF1000(0, file.c_str()), 1);
        ASSERT_EQ(SV0000(0, 4), 1);
        ASSERT_EQ(SZ1005(0), 1);
        EXPECT_EQ(EyeFault(), "") << "opened again";
        EXPECT_GT(KitchenShare("reloaded"), 0.05) << "opened again";
        // Tilted up (and down), each zoom from the same camera: looking up, the eye going back
        // goes down.
        const OBSERVER level = Scene()->store3D.perspective;
        for (const int tilt : {40, 60, 80, -40, -60, -80}) {
            SCOPED_TRACE(testing::Message() << "tilted up " << tilt << " degrees");
            Scene()->store3D.perspective = level;
            Scene()->store3D.flags |= kStoreProjectionOld;
            ASSERT_EQ(SV0005(0, tilt), 1);
            ASSERT_EQ(SZ1005(0), 1);
            EXPECT_EQ(EyeFault(), "");
        }
    }
}

// A kitchen framed by "zoom all" spans most of the picture's width or height, and is more than
// a sliver of it.
constexpr double kKitchenSpans = 0.6, kKitchenFills = 0.03;

// Every room template with its kitchen, the camera it opens with turned up or down as the
// desktop's turning buttons turn it, then "zoom all": the kitchen fills the picture, the eye over
// the floor and behind no wall the picture shows, however steep the turn.
TEST_F(ZoomAllEye, EveryTemplateTurnedUpOrDownThenZoomedShowsTheKitchen) {
    const char* const kRooms[] = {"0000.SCN", "0001.SCN", "0010.SCN", "0011.SCN",
                                  "0100.SCN", "0101.SCN", "0110.SCN", "0111.SCN",
                                  "1000.SCN", "1001.SCN", "1010.SCN", "1011.SCN",
                                  "1100.SCN", "1101.SCN", "1110.SCN", "1111.SCN"};
    for (const char* room : kRooms) {
        const bool counterClockwise = room[3] == '1' && room[0] == '1';
        SCOPED_TRACE(testing::Message()
                     << room << (counterClockwise ? ", walls the other way" : ""));
        LayKitchen(room, counterClockwise);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SV0000(0, 4), 1);
        const OBSERVER opening = Scene()->store3D.perspective;
        for (const int tilt : {0, 20, 40, 60, 80, -20, -40, -60, -80}) {
            SCOPED_TRACE(testing::Message() << "turned up " << tilt << " degrees");
            Scene()->store3D.perspective = opening;
            Scene()->store3D.flags |= kStoreProjectionOld;
            ASSERT_EQ(SV0005(0, tilt), 1);
            ASSERT_EQ(SZ1005(0), 1);
            EXPECT_EQ(EyeFault(), "");
            {
                double span = 0;
                EXPECT_GT(KitchenShare("turned", 200, 150, &span), kKitchenFills);
                EXPECT_GT(span, kKitchenSpans);
            }
        }
    }
}

// A camera standing outside the room behind its top wall, looking across it at the run along the
// bottom wall: "zoom all" leaves the top wall out of the picture, as the view's own leaving out
// (never the designer's hiding), and "select all" still takes it. Put back inside the
// room through the observer calls, the eye finds the wall back at once, and so does a scene saved
// and opened again, wherever the eye stood when it was saved; a wall the designer hid by hand stays
// hidden through all of it.
TEST_F(ZoomAllEye, AWallLeftOutComesBackOnceTheEyeNoLongerStandsBehindIt) {
    struct Case {
        const char* room;
        bool counterClockwise;
    };
    const Case cases[] = {{"1111.SCN", false}, {"1100.SCN", true}, {"1110.SCN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.room << (c.counterClockwise ? ", walls the other way" : ""));
        LayKitchen(c.room, c.counterClockwise);
        if (HasFatalFailure()) return;
        // The walls by side: the top one stands over the room's inside, the right one past it.
        int top = -1, right = -1;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* w = Scene()->UseObject(r);
            if (!w || w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            const demotest::PlanBox b = demotest::FootprintBox(w);
            if (b.AlongX() && b.y0 >= y1_ - 1) top = w->id;
            if (!b.AlongX() && b.x0 >= x1_ - 1) right = w->id;
        }
        ASSERT_GE(top, 0);
        ASSERT_GE(right, 0);
        auto leftOut = [&](int32_t id) {
            const OBJECT* w = Scene()->UseObject(Scene()->GetObjectRankFromId(id));
            return w && (w->state & kObjNotInViewMode) != 0;
        };
        auto hidden = [&](int32_t id) {
            const OBJECT* w = Scene()->UseObject(Scene()->GetObjectRankFromId(id));
            return w && (w->state & kObjHidden) != 0;
        };
        // The right wall hidden by hand.
        ASSERT_EQ(SSL003(0, std::to_string(right).c_str()), 1);
        ASSERT_EQ(SSL010(0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        ASSERT_EQ(SV0000(0, 4), 1);
        const double cx = (x0_ + x1_) / 2;
        auto standBehindTheTopWall = [&] {
            OBSERVER& camera = Scene()->store3D.perspective;
            camera.eye = POINT3D{int32_t(cx), int32_t(y1_ + 2500), 1700, 0};
            camera.LookAt(int32_t(cx), int32_t(y0_), 700);
            Scene()->options2 |= kScenePerspectivePlaced;
            Scene()->store3D.flags |= kStoreProjectionOld;
            ASSERT_EQ(SZ1005(0), 1);
            ASSERT_TRUE(leftOut(top)) << "the wall between the eye and the kitchen shows";
            EXPECT_FALSE(hidden(top)) << "the wall left out is hidden as by the designer";
            EXPECT_EQ(EyeFault(), "");
            {
                double span = 0;
                EXPECT_GT(KitchenShare("behind", 200, 150, &span), kKitchenFills);
                EXPECT_GT(span, kKitchenSpans);
            }
        };
        standBehindTheTopWall();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SE1015(0), 1);
        {
            const OBJECT* w = Scene()->UseObject(Scene()->GetObjectRankFromId(top));
            EXPECT_TRUE(w && (w->state & kObjSelected)) << "select all leaves the wall out";
        }
        ASSERT_EQ(SSL003(0, ""), 1);
        // Into the room by the flat calls: the wall comes back at once.
        ASSERT_EQ(SV0010(0, int(y1_ - 500)), 1);
        EXPECT_FALSE(leftOut(top)) << "the eye moved into the room";
        standBehindTheTopWall();
        if (HasFatalFailure()) return;
        // Turned half round what it looks at: the eye on the room's other side.
        ASSERT_EQ(SV0004(0, SV0002(0) + 180), 1);
        EXPECT_FALSE(leftOut(top)) << "the camera turned half round";
        standBehindTheTopWall();
        if (HasFatalFailure()) return;
        // Saved while left out, opened again, then the eye put into the room.
        const std::string file = copy_.Path("left-out.scn");
        ASSERT_EQ(SF1001(0, file.c_str()), 1);
        ASSERT_EQ(SF1000(0, file.c_str()), 1);
        ASSERT_EQ(SV0000(0, 4), 1);
        ASSERT_EQ(SV0011(0, 1500), 1);
        ASSERT_EQ(SV0010(0, int(y1_ - 500)), 1);
        EXPECT_FALSE(leftOut(top)) << "opened again, the eye moved into the room";
        // Saved with the eye back in the room, opened again: the wall shows in the first picture.
        standBehindTheTopWall();
        if (HasFatalFailure()) return;
        Scene()->store3D.perspective.eye.y = int32_t(y1_ - 500);
        Scene()->store3D.perspective.UpdateCameraAxesEye();
        Scene()->store3D.flags |= kStoreProjectionOld;
        ASSERT_EQ(SF1001(0, file.c_str()), 1);
        ASSERT_EQ(SF1000(0, file.c_str()), 1);
        ASSERT_EQ(SV0000(0, 4), 1);
        const std::string picture = copy_.Path("reopened.bmp");
        EXPECT_EQ(SF1005(0, picture.c_str(), 200, 150, "FFFFFF", 0, -1, 1), 1);
        EXPECT_FALSE(leftOut(top)) << "opened again with the eye in the room";
        // The wall hidden by hand stayed hidden all along.
        EXPECT_TRUE(hidden(right));
        EXPECT_FALSE(leftOut(right));
    }
}

// A session's own new scene, its room laid by hand far off the plan's origin, its walls either
// way round, a run of units along its bottom wall: the first camera looks at the plan's origin,
// away from the room, and "zoom all" brings the kitchen into its picture from over the floor,
// with no wall the picture shows standing between the eye and the kitchen.
TEST_F(ZoomAllEye, AHandLaidRoomOffTheOriginIsShownInANewScene) {
    for (const bool clockwise : {true, false})
        for (const POINT2D centre : {POINT2D{20000, 15000}, POINT2D{-30000, 2000}}) {
            SCOPED_TRACE(std::string(clockwise ? "clockwise" : "counter-clockwise") + " about (" +
                         std::to_string(centre.x) + ", " + std::to_string(centre.y) + ")");
            ASSERT_EQ(SF1016(0, 0, 4000, 3000, 2500), 1);
            const int32_t cx = centre.x, cy = centre.y;
            ASSERT_TRUE(testsupport::LayRoomAbout(Scene(), centre, 4000, 3000, clockwise));
            ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
            ASSERT_EQ(SV0000(0, 0), 1);
            ASSERT_EQ(SZ1004(0), 1);
            // The room's inside: up to the walls' faces toward its middle.
            x0_ = cx - 2000, y0_ = cy - 1500, x1_ = cx + 2000, y1_ = cy + 1500;
            for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
                OBJECT* w = Scene()->UseObject(r);
                if (w->kind != OBJTYPE_WALL) continue;
                const demotest::PlanBox b = demotest::FootprintBox(w);
                if (b.AlongX())
                    (b.y0 > cy ? y1_ : y0_) = b.y0 > cy ? std::min(y1_, b.y0) : std::max(y0_, b.y1);
                else
                    (b.x0 > cx ? x1_ : x0_) = b.x0 > cx ? std::min(x1_, b.x0) : std::max(x0_, b.x1);
            }
            const demotest::WallSide bottom = demotest::WallSideOf(2, x0_, y0_, x1_, y1_);
            const double nx = -bottom.uy, ny = bottom.ux;
            for (int i = 0; i < 4; ++i) {
                const double along = 600 + 600 * i + 300;
                ASSERT_GE(Drop("MB1P060", bottom.x + along * bottom.ux + 300 * nx,
                               bottom.y + along * bottom.uy + 300 * ny, bottom.angle),
                          0);
            }
            SE1013(0, "DEMO", "PT120", "0", 1);
            ASSERT_EQ(SV0000(0, 4), 1);
            ASSERT_EQ(SZ1005(0), 1);
            EXPECT_EQ(EyeFault(), "");
            {
                double span = 0;
                EXPECT_GT(KitchenShare("new-scene", 200, 150, &span), kKitchenFills);
                EXPECT_GT(span, kKitchenSpans);
            }
        }
}

} // namespace
