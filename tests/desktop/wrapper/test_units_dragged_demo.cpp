// Units dropped from the catalogue tree and then dragged with the mouse on the plan, on the demo
// installation through the real automation library: a unit dropped into a corner and dragged
// along either wall, or dropped outside the room and dragged in, ends where it was released
// (pushed against the wall as moves are), never vanishes, and undo, redo, a save and the project
// opened again all give it back where the designer left it. Ls and Us, walls laid either way, at
// the origin and off it.
#include "desktop/app/main_form.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/wrapper/demo_plan_fixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dovrelia::kInfoReference;
using dovrelia::kInfoType;
using dovrelia::kTypeWall;
using dovreliatest::Corners;
using dovreliatest::Middle;
using Box = dovreliatest::PlanBox;

constexpr int32_t kTypeStandard = 0;
// A plan pixel is some ten millimetres at the demo's zoom: where the pointer was released is
// known to a couple of pixels.
constexpr double kReleaseReach = 25;

std::string Describe(const Box& b) {
    std::ostringstream out;
    out << "(" << b.x << ", " << b.y << ") turned " << b.angle << ", " << b.width << " x "
        << b.depth;
    return out.str();
}

// A room side (0 top, 1 right, 2 bottom, 3 left).
enum Side { kTop, kRight, kBottom, kLeft };

struct Room {
    const char* name;
    const char* file; // the template: its digits are the top, right, bottom and left walls
    int width, depth;
    Side corner[2]; // the two walls whose corner the unit is dropped into
    Side along;     // the one of them it is dragged along
};

const Room kRooms[] = {
    {"L, top and right walls: down the right wall", "1100.SCN", 3000, 2500, {kTop, kRight}, kRight},
    {"L, top and right walls: along the top wall", "1100.SCN", 3000, 2500, {kTop, kRight}, kTop},
    {"L, bottom and left walls: up the left wall", "0011.SCN", 3600, 3000, {kBottom, kLeft}, kLeft},
    {"L, bottom and left walls: along the bottom wall",
     "0011.SCN",
     3600,
     3000,
     {kBottom, kLeft},
     kBottom},
    {"U: down the right wall from the top", "1110.SCN", 3600, 3800, {kTop, kRight}, kRight},
    {"U: up the right wall from the bottom", "1110.SCN", 3600, 3800, {kBottom, kRight}, kRight},
    {"U: along the bottom wall from the right", "1110.SCN", 3600, 3800, {kBottom, kRight}, kBottom},
};

using Layout = dovreliatest::RoomLayout;
const auto& kLayouts = dovreliatest::kRoomLayouts;

class UnitsDraggedOnDemo : public dovreliatest::DemoPlanFixture {
  protected:
    void SetUp() override {
        DemoPlanFixture::SetUp();
        if (HasFatalFailure()) return;
        Open();
        folder_ = testsupport::MakeTestFolder("units-dragged");
    }
    void TearDown() override {
        DemoPlanFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }

    bool Exists(int32_t id) { return !Info(id, kInfoType).trimmed().isEmpty(); }
    // The template typed to the room's size, its walls turned round when asked (each from its
    // end to its start, over the same footprint), everything moved by (dx, dy); the room's inside
    // kept in x0_ .. y1_ (a side without a wall: the template's footprint).
    void OpenRoom(const Room& r, const Layout& l) {
        window_->PressStep(kPlacingStep);
        LayRoom(r.file, r.width, r.depth, l.otherWay, l.dx, l.dy);
        if (HasFatalFailure()) return;
        MeasureRoom(r.width, r.depth, l.dx, l.dy);
        // The plan shown anew, on the room as it now stands, as a project opened shows it, then
        // zoomed out about its middle so that ground beyond the walls shows.
        Scene().ZoomInitial(Sid());
        Scene().ZoomFromPoint(Sid(), state_.iWorkSpaceWidth, state_.iWorkSpaceHeight,
                              state_.iWorkSpaceWidth / 2, state_.iWorkSpaceHeight / 2, -60);
        window_->PressStep(kPlacingStep);
    }

    // The inside face of a side, as a coordinate: x for the left and right, y for the others.
    double Face(Side s) const {
        switch (s) {
        case kTop:
            return y1_;
        case kRight:
            return x1_;
        case kBottom:
            return y0_;
        default:
            return x0_;
        }
    }
    QPointF CornerOf(Side a, Side b) const {
        const bool aUpright = a == kLeft || a == kRight;
        return aUpright ? QPointF(Face(a), Face(b)) : QPointF(Face(b), Face(a));
    }
    // How far a box's nearest corner stands off a side's face, into the room.
    double GapTo(const Box& b, Side s) const {
        double gap = 1e18;
        for (const QPointF& c : Corners(b)) {
            switch (s) {
            case kTop:
                gap = std::min(gap, y1_ - c.y());
                break;
            case kRight:
                gap = std::min(gap, x1_ - c.x());
                break;
            case kBottom:
                gap = std::min(gap, c.y() - y0_);
                break;
            default:
                gap = std::min(gap, c.x() - x0_);
            }
        }
        return gap;
    }

    // The two-door base unit dropped from the tree's preview at that scene point; its id (it is
    // then the selection), -1 when none was placed.
    int32_t Drop(QPointF at) {
        QTreeWidgetItem* block = TreeBlock(QStringLiteral("Meuble bas 2 portes"));
        if (block == nullptr) return -1;
        window_->Browser().NodeClick(block);
        const std::vector<int32_t> before = OfType(kTypeStandard);
        const QPoint pixel = Pixel(at);
        if (pixel.x() <= 0 || pixel.x() >= state_.iWorkSpaceWidth || pixel.y() <= 0 ||
            pixel.y() >= state_.iWorkSpaceHeight) {
            ADD_FAILURE() << "off the plan shown: " << pixel.x() << ", " << pixel.y() << " of "
                          << state_.iWorkSpaceWidth << " x " << state_.iWorkSpaceHeight;
            return -1;
        }
        DropFromPreview(pixel);
        for (int32_t id : OfType(kTypeStandard))
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        return -1;
    }

    void ExpectSame(const Box& got, const Box& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1.5)
            << what << ": " << Describe(got) << ", was " << Describe(want);
        EXPECT_NEAR(got.y, want.y, 1.5)
            << what << ": " << Describe(got) << ", was " << Describe(want);
        EXPECT_NEAR(std::remainder(got.angle - want.angle, 360.0), 0, 0.01)
            << what << ": " << Describe(got) << ", was " << Describe(want);
    }

    // The project saved under that name, a new one begun and the saved one opened again.
    void SaveAndReopen(const char* name) {
        const QString path = QString::fromStdString(folder_) + QLatin1Char('/') +
                             QString::fromLatin1(name) + QStringLiteral(".scn");
        prompts_.QueueFile(path);
        ASSERT_TRUE(window_->FileSaveAs());
        state_.bModified = dovrelia::kFalse;
        window_->FileNew();
        prompts_.QueueFile(path);
        window_->FileOpen();
        ASSERT_EQ(state_.strScenePath, path);
    }
    // The one unit of the scene with that reference; -1 when there is not exactly one.
    int32_t OnlyUnit(const QString& reference) {
        int32_t found = -1;
        for (int32_t id : OfType(kTypeStandard)) {
            if (Info(id, kInfoReference).trimmed() != reference) continue;
            if (found >= 0) return -1;
            found = id;
        }
        return found;
    }

    // After the edit, the undo, the redo, the save and the project opened again: the unit stands
    // at `moved`, then at `before`, then at `moved` again, twice.
    void ExpectUndoRedoAndFile(int32_t id, const Box& before, const Box& moved) {
        const QString reference = Info(id, kInfoReference).trimmed();
        window_->Edit().Undo();
        ASSERT_TRUE(Exists(id)) << "the unit is gone after the undo";
        ExpectSame(BoxOf(id), before, "undone");
        window_->Edit().Undo();
        ASSERT_TRUE(Exists(id)) << "the unit is gone after the redo";
        ExpectSame(BoxOf(id), moved, "redone");
        SaveAndReopen("dragged");
        if (HasFatalFailure()) return;
        const int32_t opened = OnlyUnit(reference);
        ASSERT_GE(opened, 0) << "the unit is not in the project opened again";
        ExpectSame(BoxOf(opened), moved, "opened again");
    }

    // The unit dropped into the room's corner between those walls, then dragged a metre along
    // one of them: it ends against that wall where released, inside the room, and undo, redo and
    // the file keep to that.
    void DropInCornerAndDrag(const Room& r) {
        const QPointF corner = CornerOf(r.corner[0], r.corner[1]);
        // Dropped over the walls' corner, the unit is pushed out of them into it. A unit
        // dropped unturned lies from the point back along -x and down -y.
        const bool right = corner.x() > (x0_ + x1_) / 2, top = corner.y() > (y0_ + y1_) / 2;
        const QPointF outward(right ? 50 : 550, top ? 50 : 530);
        const int32_t id = Drop(corner + outward);
        ASSERT_GE(id, 0) << "nothing was dropped";
        const Box dropped = BoxOf(id);
        ASSERT_LE(std::fabs(GapTo(dropped, r.corner[0])), 1.5) << Describe(dropped);
        ASSERT_LE(std::fabs(GapTo(dropped, r.corner[1])), 1.5) << Describe(dropped);
        // Along the wall, away from the corner, by a metre.
        const bool upright = r.along == kLeft || r.along == kRight;
        const QPointF from = Middle(dropped);
        QPointF to = from;
        if (upright)
            to.ry() += corner.y() > (y0_ + y1_) / 2 ? -1000 : 1000;
        else
            to.rx() += corner.x() > (x0_ + x1_) / 2 ? -1000 : 1000;
        // A unit dragged with its side on the wall is laid facing it, and the designer told.
        prompts_.Allow(QStringLiteral("MB2P060 avait"), dovrelia::Answer::Ok);
        DragOnPlan(Pixel(from), Pixel(to));
        ASSERT_TRUE(Exists(id)) << "the dragged unit disappeared";
        ASSERT_EQ(Scene().SelectionGetObjectsNb(Sid()), 1);
        EXPECT_EQ(Scene().SelectionGetObjectId(Sid(), 1), id);
        const Box moved = BoxOf(id);
        const QPointF middle = Middle(moved);
        if (upright)
            EXPECT_NEAR(middle.y(), to.y(), kReleaseReach) << Describe(moved);
        else
            EXPECT_NEAR(middle.x(), to.x(), kReleaseReach) << Describe(moved);
        EXPECT_NEAR(GapTo(moved, r.along), 0, 1.5) << "against the wall: " << Describe(moved);
        for (Side s : {kTop, kRight, kBottom, kLeft})
            EXPECT_GE(GapTo(moved, s), -1.5) << "in the room: " << Describe(moved);
        ExpectUndoRedoAndFile(id, dropped, moved);
    }

    std::string folder_;
};

// Dropped into a corner, the unit stands there against both walls; dragged along one of them,
// it ends against that wall with its middle where the pointer was released along it, inside the
// room. It never disappears: one undo puts it back in the corner, the redo where it was dragged,
// and the project saved and opened again keeps it there.
TEST_F(UnitsDraggedOnDemo, AUnitDroppedInACornerAndDraggedAlongAWallEndsWhereReleased) {
    for (const Room& r : kRooms)
        for (const Layout& l : kLayouts) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << l.name);
            OpenRoom(r, l);
            if (HasFatalFailure()) return;
            DropInCornerAndDrag(r);
            if (HasFailure()) return;
        }
}

// Dropped outside the room, beyond a wall, the unit stays there; dragged into the room, without
// Ctrl, it goes where it was released, and undo, redo and the file keep to that.
TEST_F(UnitsDraggedOnDemo, AUnitDroppedOutsideTheRoomIsDraggedIn) {
    for (const Room& r : kRooms)
        for (const Layout& l : kLayouts) {
            if (r.along != r.corner[1]) continue; // one drag per room and layout
            SCOPED_TRACE(testing::Message() << r.file << ", " << l.name);
            OpenRoom(r, l);
            if (HasFatalFailure()) return;
            // Beyond the wall dragged along, well clear of it.
            const QPointF centre((x0_ + x1_) / 2, (y0_ + y1_) / 2);

            QPointF outside = centre;
            switch (r.along) {
            case kTop:
                outside.setY(y1_ + 900);
                break;
            case kRight:
                outside.setX(x1_ + 900);
                break;
            case kBottom:
                outside.setY(y0_ - 900);
                break;
            default:
                outside.setX(x0_ - 900);
            }
            const int32_t id = Drop(outside);
            ASSERT_GE(id, 0) << "nothing was dropped";
            const Box dropped = BoxOf(id);
            ASSERT_LT(GapTo(dropped, r.along), -500) << "outside the room: " << Describe(dropped);
            DragOnPlan(Pixel(Middle(dropped)), Pixel(centre));
            ASSERT_TRUE(Exists(id)) << "the dragged unit disappeared";
            const Box moved = BoxOf(id);
            EXPECT_NEAR(Middle(moved).x(), centre.x(), kReleaseReach) << Describe(moved);
            EXPECT_NEAR(Middle(moved).y(), centre.y(), kReleaseReach) << Describe(moved);
            ExpectUndoRedoAndFile(id, dropped, moved);
            if (HasFailure()) return;
        }
}

// The room made as a designer makes it, its top and right walls ticked in the room step (the
// template's door and window in them): the unit dropped into their corner and dragged down the
// right wall, past the window, ends there, undone and redone, saved and opened again.
TEST_F(UnitsDraggedOnDemo, AUnitDraggedDownTheRightWallOfANewRoomStaysThere) {
    ASSERT_EQ(state_.lStep, 0);
    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBRight")->setChecked(true);
    ASSERT_EQ(OfType(kTypeWall).size(), 2u);
    MeasureRoom(3000, 2500, 0, 0);
    window_->PressStep(kPlacingStep);
    DropInCornerAndDrag(Room{"new room", "", 3000, 2500, {kTop, kRight}, kRight});
}

} // namespace
