// The 3D step's camera turned by the turning buttons, click after click in every direction, as
// the desktop turns it: after each click the walls between the camera and the room are hidden
// with what stands against them and the view is framed on all objects. Whatever the clicks
// brought the camera to (beside a run, over it, past a wall), the kitchen stands whole in front
// of the eye and inside the picture, the eye never under the floor (turned up so far that the
// floor holds it, the eye frames what it can from just over the floor). A U, two Ls and a galley,
// their walls either way, the room on the plan's origin and away from it.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/dropping_session.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/draw/observer.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TurnedKitchen {
    const char* name;
    const char* room;
    std::vector<demotest::UnitRun> runs;
};

const std::vector<TurnedKitchen>& TurnedKitchens() {
    static const std::vector<TurnedKitchen> all = {
        {"a U", "0111.SCN", {{2, 600, 3}, {1, 0, 2}, {3, 0, 2, true}}},
        {"an L", "0011.SCN", {{2, 600, 3}, {3, 0, 2, true}}},
        {"an L at the top right", "1100.SCN", {{0, 600, 3}, {1, 0, 2, true}}},
        {"a galley", "1010.SCN", {{0, 600, 3}, {2, 600, 3}}},
    };
    return all;
}

// A walk of the turning buttons: so many clicks of 5 degrees, horizontally (">>" positive) or
// vertically ("H" and "B").
struct TurnWalk {
    const char* name;
    int horizontal;
    int vertical;
    int clicks;
};

constexpr TurnWalk kWalks[] = {
    {"\">>\" right round", 5, 0, 72},
    {"\"<<\" right round", -5, 0, 72},
    {"\"H\" up to the top", 0, 5, 18},
    {"\"B\" down to the floor", 0, -5, 18},
};

// The height at which the floor holds an eye stepping back: the clearance it keeps over it.
constexpr int32_t kFloorHeldEye = 101;

class TurnedCameraFraming : public demotest::DroppingSession {
  protected:
    // The kitchen laid as the desktop lays it: a run of base units with wall units over all but
    // the last against each of its sides, then the worktops and the trims.
    void LayTurned(const TurnedKitchen& k, bool counterClockwise, int dx, int dy) {
        std::vector<int32_t> ids;
        LayUnitRuns(k.room, counterClockwise, dx, dy, k.runs, DropPoint::Middle, k.name, &ids);
        if (HasFatalFailure()) return;
        SE1013(0, "DEMO", "PT120", "0", 1);
        demotest::LayTrims();
    }

    // As the desktop does after each click: the walls the camera stands behind hidden with what
    // stands against them, the others shown again with theirs.
    void HideWallsBeforeTheCamera() {
        const double ox = SV0006(0), oy = SV0007(0);
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* w = Scene()->UseObject(r);
            if (!w || w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            const bool facing = CameraFacesWall(w->id, ox, oy);
            const std::string list = WallWithWhatStandsAgainstIt(w->id);
            ASSERT_EQ(SSL003(0, list.c_str()), 1);
            ASSERT_EQ(facing ? SSL010(0) : SSL011(0), 1);
        }
        ASSERT_EQ(SSL003(0, ""), 1);
    }

    // One click of the turning buttons as the desktop's 3D step takes it.
    void Click(int horizontal, int vertical) {
        if (horizontal) {
            ASSERT_EQ(SV0004(0, SV0002(0) + horizontal), 1);
        }
        if (vertical) {
            ASSERT_EQ(SV0005(0, SV0003(0) + vertical), 1);
        }
        HideWallsBeforeTheCamera();
        if (HasFatalFailure()) return;
        const int32_t x = SV0006(0), y = SV0007(0);
        ASSERT_EQ(SZ1005(0), 1);
        // The eye stepped back to take the kitchen in, past a wall maybe: the walls it now stands
        // behind are hidden too, and what is left framed.
        if (SV0006(0) != x || SV0007(0) != y) {
            HideWallsBeforeTheCamera();
            if (HasFatalFailure()) return;
            ASSERT_EQ(SZ1005(0), 1);
        }
    }

    // Whether an object is of the kitchen: not the room (walls, their openings, the room's own
    // pieces), and shown.
    bool OfTheKitchen(const OBJECT* o) {
        if (!o || (o->state & (kObjDeleted | kObjHidden))) return false;
        if (o->kind == OBJTYPE_GROUP || o->kind == OBJTYPE_WALL || IsOpeningKind(o->kind))
            return false;
        return !const_cast<OBJECT*>(o)->IsInCatalog("PIECE.CAT") &&
               !const_cast<OBJECT*>(o)->IsInCatalog("PIECE");
    }

    // What the picture misses of the kitchen from the camera as it stands: every corner of each
    // shown unit, worktop and trim in front of the eye and inside the zoom window the picture
    // shows. Empty when the kitchen is shown whole.
    std::string Missed() {
        SCENE* s = Scene();
        OBSERVER& camera = s->store3D.perspective;
        RECT2D window{};
        orvex::GetZoomWindowRect2D(s, &window, 2);
        int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, d = 0, half = 0,
                parallel = 0;
        OBSERVER::GetProjectionParams(&camera, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &d,
                                      &half, &parallel);
        std::ostringstream missed;
        int kitchen = 0;
        for (int rank = 0; rank < s->GetObjectNb(); ++rank) {
            const OBJECT* o = s->UseObject(rank);
            if (!OfTheKitchen(o)) continue;
            BOX3D box;
            if (!s->store3D.GetEntries3DBox3D(rank, 1, &box)) continue;
            const POINT3D lo = box.min, hi = box.max;
            if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) continue;
            ++kitchen;
            for (int c = 0; c < 8; ++c) {
                const POINT3D corner{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y,
                                     (c & 4) ? hi.z : lo.z, 0};
                POINT3D cam;
                POINT2D view;
                OBSERVER::ProjectPoints3D(&camera, 1, &corner, &cam, &view);
                const double depth = double(cam.y) - double(camY);
                const int32_t vx = view.x, vy = view.y;
                if (depth < 1 || vx < window.xmin || vx > window.xmax || vy < window.ymin ||
                    vy > window.ymax) {
                    missed << "object " << +o->id << " (" << o->kind << ") corner " << c
                           << " at depth " << depth << ", view (" << vx << ", " << vy
                           << ") against the window (" << int32_t(window.xmin) << ", "
                           << int32_t(window.ymin) << ")-(" << int32_t(window.xmax) << ", "
                           << int32_t(window.ymax) << "); ";
                    break;
                }
            }
        }
        if (kitchen == 0) missed << "no kitchen object in the 3D store";
        return missed.str();
    }

    void ExpectKitchenInsidePicture();
};

// The picture of the kitchen alone (the walls and the room's pieces hidden a moment) inside a
// work space of the desktop's size, not touching its edges, and not small in it.
void TurnedCameraFraming::ExpectKitchenInsidePicture() {
    constexpr int kWidth = 900, kHeight = 560;
    std::string room;
    for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
        OBJECT* o = Scene()->UseObject(r);
        if (!o || (o->state & (kObjDeleted | kObjHidden)) || OfTheKitchen(o)) continue;
        room += (room.empty() ? "" : ",") + std::to_string(+o->id);
    }
    ASSERT_EQ(SSL003(0, room.c_str()), 1);
    ASSERT_EQ(SSL010(0), 1);
    const std::string file = copy_.Path("turned-kitchen.bmp");
    EXPECT_EQ(SF1005(0, file.c_str(), kWidth, kHeight, "FFFFFF", 0, -1, 1), 1);
    ASSERT_EQ(SSL011(0), 1);
    ASSERT_EQ(SSL003(0, ""), 1);
    const demotest::Bitmap picture(testsupport::ReadHostFile(file));
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.At(x, y) & 0xFFFFFF) != 0xFFFFFF)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "nothing of the kitchen drawn";
    EXPECT_TRUE(x0 > 0 && y0 > 0 && x1 < kWidth - 1 && y1 < kHeight - 1)
        << "the kitchen is cut: columns " << x0 << "-" << x1 << ", rows " << y0 << "-" << y1;
    EXPECT_GT(std::max(double(x1 - x0 + 1) / kWidth, double(y1 - y0 + 1) / kHeight), 0.4)
        << "the kitchen is small: columns " << x0 << "-" << x1 << ", rows " << y0 << "-" << y1;
}

// Every click of every walk from the camera the room opens with: the kitchen stands whole in
// front of the eye and inside the framed window.
TEST_F(TurnedCameraFraming, EveryClickShowsTheWholeKitchen) {
    struct Placement {
        bool counterClockwise;
        int dx, dy;
    };
    constexpr Placement kPlacements[] = {{false, 0, 0}, {true, 0, 0}, {true, 7000, -4000}};
    for (const TurnedKitchen& k : TurnedKitchens())
        for (const Placement& at : kPlacements) {
            SCOPED_TRACE(testing::Message()
                         << k.name << " in " << k.room
                         << (at.counterClockwise ? ", walls laid counter-clockwise" : "")
                         << ", moved by (" << at.dx << ", " << at.dy << ")");
            LayTurned(k, at.counterClockwise, at.dx, at.dy);
            if (HasFatalFailure()) return;
            // The kitchens kept to be opened in the desktop when asked.
            if (const char* keep = std::getenv("TURNED_KITCHENS_KEEP"))
                SF1001(0, (std::string(keep) + "/" + k.room + (at.counterClockwise ? "-ccw" : "") +
                           (at.dx ? "-moved" : "") + ".scn")
                              .c_str());
            // The 3D step entered as the desktop enters it.
            ASSERT_EQ(SV0000(0, 4), 1);
            HideWallsBeforeTheCamera();
            ASSERT_EQ(SZ1005(0), 1);
            EXPECT_EQ(Missed(), "") << "on entering the 3D step";
            const OBSERVER opening = Scene()->store3D.perspective;
            for (const TurnWalk& walk : kWalks) {
                SCOPED_TRACE(walk.name);
                // Each walk starts from the camera the room opens with.
                Scene()->store3D.perspective = opening;
                Scene()->store3D.flags |= kStoreProjectionOld;
                for (int click = 1; click <= walk.clicks; ++click) {
                    Click(walk.horizontal, walk.vertical);
                    if (HasFatalFailure()) return;
                    // Never under the floor. Turned up far, the eye stepping back meets the
                    // floor: from just over it, what it frames is what a camera turned up that
                    // far can take in, the kitchen whole no longer.
                    const int32_t eyeZ = Scene()->store3D.perspective.eye.z;
                    ASSERT_GE(eyeZ, 0) << "after click " << click;
                    if (walk.vertical > 0 && eyeZ <= kFloorHeldEye) continue;
                    const std::string missed = Missed();
                    ASSERT_EQ(missed, "") << "after click " << click;
                    // Now and then the picture itself: the kitchen alone, the room hidden, lies
                    // inside the work space.
                    if (click % 24 == 0 || click == walk.clicks) {
                        SCOPED_TRACE(testing::Message() << "the picture after click " << click);
                        ExpectKitchenInsidePicture();
                    }
                }
            }
        }
}

} // namespace
