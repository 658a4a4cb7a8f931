// "Zoom all" on a perspective frames the kitchen from where a person could stand. The eye steps
// back along its line of sight to take the kitchen in, but stops inside the room before the wall
// behind it (or, where the kitchen cannot stand before it from inside, leaves the walls it steps
// past out of the picture), and never goes under the floor, whoever calls the zoom: a template's
// camera, the camera saved with the scene and opened again, an eye tilted up. Each time the
// picture shows the kitchen, not a wall standing before it.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/dropping_session.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_view.h"
#include "engine/draw/observer.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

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
    double KitchenShare(const std::string& name) {
        constexpr int kWidth = 400, kHeight = 300;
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
        int changed = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                changed += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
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

} // namespace
