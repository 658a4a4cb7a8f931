// Rooms moved away from the plan's origin as a whole, seen in plan and given another size: the
// room's dotted frame is drawn round the room where it stands and the room's zoom frames it
// there, and a room of no walls keeps its floor under it when its width is typed. A closed room,
// an L, a galley and a room of no walls.
#include "tests/demo/dropping_session.h"
#include "tests/support/section_pixels.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/point2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Offset {
    int dx, dy;
};
constexpr Offset kPlanOffsets[] = {
    {0, 0}, {4000, 2500}, {20000, 15000}, {-3000, 0}, {-20000, -15000}};

// The room's frame in plan: a dotted line of pure green.
constexpr uint32_t kFrameGreen = 0x00FF00;
// What the desktop's plan export draws besides the view: the room's frame and grid.
constexpr uint32_t kDrawRoomAndGrid = 0x20000;
constexpr int kPlanWidth = 1000, kPlanHeight = 800;

class MovedRoomPlan : public demotest::DroppingSession {};

// The plan as the desktop exports it, the room's frame and grid drawn with it, in the view the
// room's zoom gives.
drawtest::Pixels PlanPicture(SCENE* s) {
    HBITMAP image = orvex::CreateViewDibSection(s, 0, kPlanWidth, kPlanHeight, 0xFFFFFF,
                                                kDrawRoomAndGrid, 0, 0, 0, 0.0, nullptr);
    drawtest::Pixels plan = image ? drawtest::OfSection(image) : drawtest::Pixels{};
    if (image) DIBSECTION_Destroy(image);
    return plan;
}

// The room's dotted frame is drawn round the room's box where the room was moved to, and nowhere
// else; the room's zoom shows that box whole. The templates' walls and floor, tied to the room's
// box, tell where the room stands (walls laid again by hand are tied to nothing).
TEST_F(MovedRoomPlan, TheRoomsFrameFollowsTheRoom) {
    const char* rooms[] = {"1111.SCN", "0011.SCN", "1010.SCN", "0000.SCN"};
    for (const char* room : rooms)
        for (const Offset& at : kPlanOffsets) {
            SCOPED_TRACE(testing::Message()
                         << room << ", moved by (" << at.dx << ", " << at.dy << ")");
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            Open(room, false, at.dx, at.dy, &x0, &y0, &x1, &y1);
            if (HasFatalFailure()) return;
            SCENE* s = Scene();
            ASSERT_EQ(SZ1004(0), 1);
            // The room's box where the room stands, in the picture's pixels (converted in
            // place: the call takes the points in the pixels' array).
            const int32_t w = s->room.x, d = s->room.y;
            POINT2D px[2] = {{at.dx - w / 2, at.dy - d / 2}, {at.dx + w / 2, at.dy + d / 2}};
            orvex::Point2DToPixels(s, kPlanWidth, kPlanHeight, 0, 0, px, px, 2);
            const int left = std::min<int>(px[0].x, px[1].x),
                      right = std::max<int>(px[0].x, px[1].x);
            const int top = std::min<int>(px[0].y, px[1].y),
                      bottom = std::max<int>(px[0].y, px[1].y);
            ASSERT_TRUE(left > 0 && top > 0 && right < kPlanWidth - 1 && bottom < kPlanHeight - 1)
                << "the room's zoom leaves the room's box at columns " << left << "-" << right
                << ", rows " << top << "-" << bottom;
            auto onFrame = [&](int x, int y) {
                return ((std::abs(x - left) <= 2 || std::abs(x - right) <= 2) && y >= top - 2 &&
                        y <= bottom + 2) ||
                       ((std::abs(y - top) <= 2 || std::abs(y - bottom) <= 2) && x >= left - 2 &&
                        x <= right + 2);
            };
            const drawtest::Pixels plan = PlanPicture(s);
            ASSERT_EQ(plan.width, kPlanWidth);
            // The frame shows where the floor and the walls' outlines leave it seen, and
            // nowhere beside the room's box.
            int stray = 0;
            for (int y = 0; y < plan.height; ++y)
                for (int x = 0; x < plan.width; ++x)
                    stray += (plan.At(x, y) & 0xFFFFFF) == kFrameGreen && !onFrame(x, y);
            EXPECT_EQ(stray, 0) << "green pixels off the room's box";
        }
}

// A room of no walls, its floor alone, moved as a whole: a width or depth typed lays the floor
// under the room's new box where the room stands, as walls would be.
TEST_F(MovedRoomPlan, ARoomWithoutWallsKeepsItsFloorUnderItWhenResized) {
    for (const Offset& at : kPlanOffsets) {
        SCOPED_TRACE(testing::Message() << "moved by (" << at.dx << ", " << at.dy << ")");
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Open("0000.SCN", false, at.dx, at.dy, &x0, &y0, &x1, &y1);
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        const int32_t w = s->room.x + 600, d = s->room.y - 400;
        ASSERT_EQ(SS0002(0, "@Scene.Width()", std::to_string(w).c_str()), 1);
        ASSERT_EQ(SS0002(0, "@Scene.Depth()", std::to_string(d).c_str()), 1);
        int floors = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            OBJECT* o = s->UseObject(r);
            if (!o || (o->state & kObjDeleted) || o->kind == OBJTYPE_GROUP || IsOpening(o) ||
                o->kind == OBJTYPE_WALL)
                continue;
            ++floors;
            POINT2D f[4];
            o->GetFootprint2D(f);
            double fx0 = 1e18, fy0 = 1e18, fx1 = -1e18, fy1 = -1e18;
            for (const POINT2D& p : f) {
                fx0 = std::min(fx0, double(p.x)), fx1 = std::max(fx1, double(p.x));
                fy0 = std::min(fy0, double(p.y)), fy1 = std::max(fy1, double(p.y));
            }
            EXPECT_NEAR(fx0, at.dx - w / 2, 1) << "object #" << +o->id;
            EXPECT_NEAR(fx1, at.dx - w / 2 + w, 1) << "object #" << +o->id;
            EXPECT_NEAR(fy0, at.dy - d / 2, 1) << "object #" << +o->id;
            EXPECT_NEAR(fy1, at.dy - d / 2 + d, 1) << "object #" << +o->id;
        }
        EXPECT_EQ(floors, 1);
    }
}

} // namespace
