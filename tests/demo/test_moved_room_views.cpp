// Kitchens in rooms moved away from the plan's origin, seen in the 3D views as the desktop shows
// them: the draw mode set by its view call, the walls between the camera and the room hidden,
// the view framed on all objects and drawn into a section. A straight run, an L, a U, a galley
// and a closed room, their walls either way, the room at the origin and moved near it and far
// off it either way: in each 3D draw mode the units are drawn where the camera projects them,
// inside the picture.
#include "tests/demo/dropping_session.h"
#include "tests/support/section_pixels.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/dibsection.h"
#include "engine/draw/observer.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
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

struct MovedKitchen {
    const char* name;
    const char* room;
    std::vector<demotest::UnitRun> runs;
};

const std::vector<MovedKitchen>& MovedKitchens() {
    static const std::vector<MovedKitchen> all = {
        {"a straight run", "1000.SCN", {{0, 600, 4}}},
        {"an L", "0011.SCN", {{2, 600, 3}, {3, 0, 2, true}}},
        {"a U", "0111.SCN", {{2, 600, 3}, {1, 0, 2}, {3, 0, 2, true}}},
        {"a galley", "1010.SCN", {{0, 600, 3}, {2, 600, 3}}},
        {"a closed room", "1111.SCN", {{2, 600, 3}, {1, 0, 2}}},
    };
    return all;
}

struct Offset {
    int dx, dy;
};
constexpr Offset kOffsets[] = {{0, 0}, {4000, 2500}, {20000, 15000}, {-3000, 0}, {-20000, -15000}};

// The 3D draw modes: the perspective, the full 3D view and the photo-like one.
constexpr int kThreeDModes[] = {3, 4, 9};

constexpr int kWidth = 900, kHeight = 560;
constexpr uint32_t kPaper = 0xFFFFFF;

class MovedRoomViews : public demotest::DroppingSession {
  protected:
    // The kitchen laid as the desktop lays it: a run of base units with wall units over all but
    // the last against each of its sides.
    void Lay(const MovedKitchen& k, bool counterClockwise, int dx, int dy) {
        std::vector<int32_t> ids;
        LayUnitRuns(k.room, counterClockwise, dx, dy, k.runs, DropPoint::Middle, k.name, &ids);
    }

    bool OfTheRoom(const OBJECT* o) {
        return o->kind == OBJTYPE_WALL || IsOpeningKind(o->kind) ||
               const_cast<OBJECT*>(o)->IsInCatalog("PIECE.CAT") ||
               const_cast<OBJECT*>(o)->IsInCatalog("PIECE");
    }

    // The room's objects (walls, openings, floor) as a selection list.
    std::string RoomList() {
        std::string list;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (!o || (o->state & kObjDeleted) || o->kind == OBJTYPE_GROUP || !OfTheRoom(o))
                continue;
            list += (list.empty() ? "" : ",") + std::to_string(+o->id);
        }
        return list;
    }

    drawtest::Pixels Drawn(int mode) {
        HBITMAP image = orvex::CreateViewDibSection(Scene(), mode, kWidth, kHeight, kPaper, 0, 0, 0,
                                                    0, 0.0, nullptr);
        EXPECT_NE(image, HBITMAP(0));
        drawtest::Pixels p = image ? drawtest::OfSection(image) : drawtest::Pixels{};
        if (image) DIBSECTION_Destroy(image);
        return p;
    }

    // What the picture of the kitchen alone misses of its units (the base and wall units shown),
    // as the camera projects them into the picture: a corner outside the picture; in the modes
    // that fill the faces, the middle of a unit's box not drawn, or drawn pixels away from where
    // the units project; in the outline mode, a unit's box with hardly an edge drawn in it; and
    // units that take in little of the picture. Empty when every unit is drawn whole, framed.
    std::string Missed(const drawtest::Pixels& picture, int mode) {
        SCENE* s = Scene();
        const bool filled = mode != 3;
        std::ostringstream missed;
        int units = 0;
        double px0 = 1e18, py0 = 1e18, px1 = -1e18, py1 = -1e18;
        auto drawnAt = [&](int x, int y) {
            return picture.Inside(x, y) && (picture.At(x, y) & 0xFFFFFF) != kPaper;
        };
        for (int rank = 0; rank < s->GetObjectNb(); ++rank) {
            const OBJECT* o = s->UseObject(rank);
            if (!o || (o->state & (kObjDeleted | kObjHidden)) || o->kind != OBJTYPE_STANDARD ||
                OfTheRoom(o) || o->parent >= 0)
                continue;
            BOX3D box;
            if (!s->store3D.GetEntries3DBox3D(rank, 1, &box)) continue;
            const POINT3D lo = box.min, hi = box.max;
            if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) continue;
            ++units;
            POINT2D pixel[9];
            POINT3D corners[9];
            for (int c = 0; c < 8; ++c)
                corners[c] =
                    POINT3D{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z, 0};
            corners[8] =
                POINT3D{int32_t((int64_t(lo.x) + hi.x) / 2), int32_t((int64_t(lo.y) + hi.y) / 2),
                        int32_t((int64_t(lo.z) + hi.z) / 2), 0};
            orvex::ObservePoint3D(s, corners, 9, pixel);
            // Converted in place: the call takes the points in the pixels' array.
            orvex::Point2DToPixels(s, kWidth, kHeight, 0, 0, pixel, pixel, 9);
            int ux0 = kWidth, uy0 = kHeight, ux1 = -1, uy1 = -1;
            bool inside = true;
            for (int c = 0; c < 8; ++c) {
                const int x = pixel[c].x, y = pixel[c].y;
                ux0 = std::min(ux0, x), ux1 = std::max(ux1, x);
                uy0 = std::min(uy0, y), uy1 = std::max(uy1, y);
                inside = inside && x >= 0 && y >= 0 && x < kWidth && y < kHeight;
            }
            px0 = std::min(px0, double(ux0)), px1 = std::max(px1, double(ux1));
            py0 = std::min(py0, double(uy0)), py1 = std::max(py1, double(uy1));
            if (!inside) {
                missed << "unit " << +o->id << " reaches out of the picture: columns " << ux0 << "-"
                       << ux1 << ", rows " << uy0 << "-" << uy1 << "; ";
                continue;
            }
            if (filled && !drawnAt(pixel[8].x, pixel[8].y))
                missed << "unit " << +o->id << " not drawn at its middle (" << +pixel[8].x << ", "
                       << +pixel[8].y << "); ";
            if (!filled) {
                size_t edges = 0;
                for (int y = uy0; y <= uy1; ++y)
                    for (int x = ux0; x <= ux1; ++x)
                        edges += drawnAt(x, y);
                if (edges < size_t((ux1 - ux0) + (uy1 - uy0)))
                    missed << "unit " << +o->id << " has " << edges << " pixels drawn over columns "
                           << ux0 << "-" << ux1 << ", rows " << uy0 << "-" << uy1 << "; ";
            }
        }
        if (units == 0) return "no unit shown in the 3D store";
        // Framed: the units take in the work space, not a speck in its middle.
        if (std::max((px1 - px0 + 1) / kWidth, (py1 - py0 + 1) / kHeight) < 0.3)
            missed << "the units are small: columns " << px0 << "-" << px1 << ", rows " << py0
                   << "-" << py1 << "; ";
        if (!filled) return missed.str();
        // The drawn pixels lie where the units project, give or take what their boxes take in
        // beyond their faces (a plinth set back under the doors).
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (drawnAt(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
        if (x1 < 0) return missed.str() + "nothing drawn";
        const double sx = 0.03 * kWidth, sy = 0.03 * kHeight;
        if (std::fabs(x0 - px0) > sx || std::fabs(x1 - px1) > sx || std::fabs(y0 - py0) > sy ||
            std::fabs(y1 - py1) > sy)
            missed << "drawn over columns " << x0 << "-" << x1 << ", rows " << y0 << "-" << y1
                   << " where the units project over " << px0 << "-" << px1 << ", " << py0 << "-"
                   << py1 << "; ";
        return missed.str();
    }

    // The share of the picture drawn on.
    static double DrawnShare(const drawtest::Pixels& p) {
        size_t drawn = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                drawn += (p.At(x, y) & 0xFFFFFF) != kPaper;
        return p.width > 0 ? double(drawn) / (double(p.width) * p.height) : 0;
    }

    // The picture of the view as it stands, then of the kitchen alone (the room hidden a
    // moment): what it misses of the units.
    // `framed`: the whole of every unit is asked for; otherwise only that the units are drawn
    // (the view a room opens with may show them from among them, cut at the picture's edges).
    std::string Judged(int mode, bool framed) {
        // The outline mode draws edges only.
        const double share = DrawnShare(Drawn(mode)), least = mode == 3 ? 0.005 : 0.1;
        ScopedRoomHidden hidden(this);
        const drawtest::Pixels kitchen = Drawn(mode);
        std::string missed;
        if (framed)
            missed = Missed(kitchen, mode);
        else if (DrawnShare(kitchen) < least / 5)
            missed = "no unit drawn";
        return (share < least ? "the view is all but blank; " : "") + missed;
    }

    struct ScopedRoomHidden {
        explicit ScopedRoomHidden(MovedRoomViews* t) : list(t->RoomList()) {
            SSL003(0, list.c_str());
            SSL010(0);
            SSL003(0, "");
        }
        ~ScopedRoomHidden() {
            SSL003(0, list.c_str());
            SSL011(0);
            SSL003(0, "");
        }
        std::string list;
    };
};

// In each 3D mode, set by the view call and drawn into a section as it leaves the view, then
// as the desktop's 3D step shows it (the walls before the camera hidden, framed on all objects):
// the units are drawn, inside the picture and taking it in, wherever the room lies.
TEST_F(MovedRoomViews, EveryThreeDModeDrawsTheUnitsFramedWhereverTheRoomLies) {
    for (const MovedKitchen& k : MovedKitchens())
        for (bool counterClockwise : {false, true})
            for (const Offset& at : kOffsets) {
                SCOPED_TRACE(testing::Message()
                             << k.name << " in " << k.room
                             << (counterClockwise ? ", walls laid counter-clockwise" : "")
                             << ", moved by (" << at.dx << ", " << at.dy << ")");
                for (const int mode : kThreeDModes) {
                    SCOPED_TRACE(testing::Message() << "draw mode " << mode);
                    Lay(k, counterClockwise, at.dx, at.dy);
                    if (HasFatalFailure()) return;
                    ASSERT_EQ(SV0000(0, mode), 1);
                    EXPECT_EQ(Judged(mode, false), "") << "as the view call leaves the view";
                    HideFacingWalls();
                    if (HasFatalFailure()) return;
                    ASSERT_EQ(SZ1005(0), 1);
                    EXPECT_EQ(Judged(mode, true), "") << "as the desktop's 3D step shows it";
                    ShowHiddenWalls();
                    if (HasFatalFailure()) return;
                }
            }
}

} // namespace
