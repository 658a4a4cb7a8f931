// The zoom window of each view and the pixel conversions: setting and normalising a window,
// the zoom masks (room, objects, doubling, host window), the mapping of a DC onto an image and
// the conversions that go through it both ways.
#include "tests/engine/model/edit/pick_fixture.h"

#include "engine/geometry/rect2d.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/dc.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The unary plus yields a plain temporary of the field's value. In the EXPECT macros, which take
// their operands by reference, it keeps the reference off the field itself.
std::string Text(const RECT2D& r) {
    return "(" + std::to_string(+r.xmin) + ", " + std::to_string(+r.ymin) + ", " +
           std::to_string(+r.xmax) + ", " + std::to_string(+r.ymax) + ")";
}
// Exact comparison with no tolerance. Zoom() records go through it too, and there the four fields
// hold a centre and a size rather than edges.
bool Same(const RECT2D& a, const RECT2D& b) {
    return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}
std::string Text(const POINT2D& p) {
    return "(" + std::to_string(+p.x) + ", " + std::to_string(+p.y) + ")";
}

// Fixture for the zoom tests. It writes zoom windows straight into the scene `s` and wraps the
// conversions so that a result can be compared in one expression. The wrappers pass no view: the
// conversions follow s->viewMode, so a test that changes the mode sets it back to 0 at its end.
class SceneZoom : public PickScene {
  protected:
    // Stores the values as given, bypassing SetZoomRect2D. Nothing is normalised, raised to 50 or
    // refused, so a test can set up windows the setter would not produce. The previous window and
    // the mark stay as they were.
    void SetZoom(int view, int32_t cx, int32_t cy, int32_t w, int32_t h) {
        s->zoomCentre[view][0] = cx;
        s->zoomCentre[view][1] = cy;
        s->zoomSecond[view][0] = w;
        s->zoomSecond[view][1] = h;
    }
    // Centre and size of a view's zoom window as one rectangle-like record, for comparisons.
    RECT2D Zoom(int view) const {
        // xmin and ymin carry the centre, xmax and ymax the size. {500, 250, 1000, 500} therefore
        // means the window from (0, 0) to (1000, 500), and must not be compared with a rectangle
        // of edges.
        return RECT2D{s->zoomCentre[view][0], s->zoomCentre[view][1], s->zoomSecond[view][0],
                      s->zoomSecond[view][1]};
    }
    // Each call also checks that the out pointer is returned and that the mask is recorded in the
    // scene, so it overwrites lastZoomMask as a side effect.
    RECT2D Mask(int view, uint32_t mask) {
        RECT2D r{};
        EXPECT_EQ(orvex::GetZoomRect2D(s, &r, view, mask), &r);
        EXPECT_EQ(+s->lastZoomMask, int32_t(mask));
        return r;
    }
    // A room of 4,000 x 3,000 x 2,500 with walls of 200 and dimensions of 300, and an
    // elevation frame of 5,000 x 2,600.
    void Room() {
        // These values give the constants below. In plan half the room plus wall and dimension
        // counts: 4000 / 2 + 200 + 300 = 2500 and 3000 / 2 + 500 = 2000. In elevation the wall is
        // left out: 5000 / 2 + 300 = 2800 and 2600 / 2 + 300 = 1600.
        s->room = POINT3D{4000, 3000, 2500, 0};
        s->wallThickness = 200;
        s->coteSymbolSize = 300;
        s->extent[1][0] = 5000;
        s->extent[1][1] = 2600;
    }
    POINT2D ToScene(int w, int h, int mx, int my, int x, int y) const {
        // The -1 values show up in a comparison if the conversion returns without writing its
        // result.
        POINT2D p{-1, -1};
        orvex::PixelXYToPoint2D(s, w, h, mx, my, x, y, &p);
        return p;
    }
    POINT2D ToPixel(int w, int h, int mx, int my, POINT2D p) const {
        POINT2D out{-1, -1};
        orvex::Point2DToPixel(s, w, h, mx, my, &p, &out);
        return out;
    }
};

constexpr RECT2D kRoomPlan{-2500, -2000, 2500, 2000};
constexpr RECT2D kRoomElevation{-2800, -1600, 2800, 1600};
// A square of 32,000 units about the origin. The setter tests a perspective window against these
// edges, and the room and objects masks give this square for view 2.
constexpr RECT2D kPerspectiveField{-16000, -16000, 16000, 16000};

// ---- setting a zoom window ----

TEST_F(SceneZoom, SetZoomRect2DNormalisesKeepsFiftyUnitsAndRefusesPerspectivesOutsideTheField) {
    struct Case {
        const char* what;
        int view;
        RECT2D rect;
        int result;
        RECT2D zoom; // centre x, y, size x, y
    };
    // In the order of Zoom(): centre (7, 8), size 900 x 800. A refused case must leave exactly
    // this behind.
    const RECT2D before{7, 8, 900, 800};
    // The centre is half the sum of the edges and the size their difference, at least 50. The odd
    // case gives -301 / 2 = -150 and 93 / 2 = 46, with sizes 301 and 107. A perspective window
    // that only shares an edge with the field, such as xmin 16000, is refused, while one starting
    // at 15999 is taken whole, without clipping. Over the full int32 range the sum is -1, so the
    // centre is 0, and the size is cut to INT32_MAX.
    const Case cases[] = {
        {"narrow plan rectangle", 0, {100, 100, 120, 300}, 1, {110, 200, 50, 200}},
        {"reversed rectangle", 0, {120, 300, 100, 100}, 1, {110, 200, 50, 200}},
        {"tiny elevation rectangle", 1, {-30, -30, -10, -10}, 1, {-20, -20, 50, 50}},
        {"odd sums truncated towards zero", 1, {-301, -7, 0, 100}, 1, {-150, 46, 301, 107}},
        {"perspective wholly right", 2, {16000, 0, 17000, 10}, 0, before},
        {"perspective wholly left", 2, {-17000, 0, -16000, 10}, 0, before},
        {"perspective wholly above", 2, {0, 16000, 10, 17000}, 0, before},
        {"perspective wholly below", 2, {0, -17000, 10, -16000}, 0, before},
        {"perspective touching the field",
         2,
         {15999, -15999, 17001, -16999},
         1,
         {16500, -16499, 1002, 1000}},
        {"whole int32 range",
         0,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         1,
         {0, 0, INT32_MAX, INT32_MAX}},
        {"unknown view", 3, {0, 0, 100, 100}, 0, before},
        {"negative view", -1, {0, 0, 100, 100}, 0, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An unknown view has no slot in the zoom arrays, so view 0 is prepared and read back
        // instead. The call below still gets the original number, and a stray write into the plan
        // window would be noticed.
        const int view = (c.view >= 0 && c.view <= 2) ? c.view : 0;
        SetZoom(view, before.xmin, before.ymin, before.xmax, before.ymax);
        EXPECT_EQ(orvex::SetZoomRect2D(s, &c.rect, c.view), c.result);
        EXPECT_TRUE(Same(Zoom(view), c.zoom)) << Text(Zoom(view));
    }
    EXPECT_EQ(orvex::SetZoomRect2D(s, nullptr, 0), 0);
}

TEST_F(SceneZoom, ZoomWindowRectangleTakesHalfSizesTruncatedTowardsZero) {
    // A size of 51 has a half of 25, giving 85 to 135, so an odd size loses one unit in the
    // rectangle. In view 1 the height 3 has a half of 1, giving -6 to -4.
    SetZoom(0, 110, 200, 51, 200);
    SetZoom(1, -5, -5, 51, 3);
    SetZoom(2, 0, 0, INT32_MAX, INT32_MAX);
    // With the centre at the end of the range, adding the half size would overflow int32. The
    // expected xmax is held at INT32_MAX while xmin is the plain difference.
    s->zoomCentre[2][0] = INT32_MAX;
    RECT2D r{};
    EXPECT_EQ(orvex::GetZoomWindowRect2D(s, &r, 0), &r);
    EXPECT_TRUE(Same(r, RECT2D{85, 100, 135, 300})) << Text(r);
    orvex::GetZoomWindowRect2D(s, &r, 1);
    EXPECT_TRUE(Same(r, RECT2D{-30, -6, 20, -4})) << Text(r);
    // Sizes from a scene file: the sums stay in the int32 range.
    orvex::GetZoomWindowRect2D(s, &r, 2);
    EXPECT_TRUE(
        Same(r, RECT2D{INT32_MAX - INT32_MAX / 2, -(INT32_MAX / 2), INT32_MAX, INT32_MAX / 2}))
        << Text(r);
    EXPECT_EQ(orvex::GetZoomWindowRect2D(s, nullptr, 0), nullptr);
}

TEST_F(SceneZoom, ZoomOnRect2DKeepsThePreviousWindowAndSetZoomWithBitOneClearsTheMark) {
    Room();
    SetZoom(0, 10, 20, 300, 400);
    const RECT2D target{0, 0, 1000, 500};
    ASSERT_EQ(orvex::ZoomOnRect2D(s, &target, 0), 1);
    // The previous window is the one in force just before the call, stored as centre and size in
    // separate arrays.
    EXPECT_EQ(+s->previousZoomCentre[0][0], 10);
    EXPECT_EQ(+s->previousZoomCentre[0][1], 20);
    EXPECT_EQ(+s->previousZoomSize[0][0], 300);
    EXPECT_EQ(+s->previousZoomSize[0][1], 400);
    // The mark is kept per view: zooming the plan leaves that of the elevation alone.
    EXPECT_EQ(+s->zoomSetMark[0], 1);
    EXPECT_EQ(+s->zoomSetMark[1], 0);
    EXPECT_TRUE(Same(Zoom(0), RECT2D{500, 250, 1000, 500})) << Text(Zoom(0));

    // The room, then the mark cleared; the window before it is kept as the previous one.
    EXPECT_EQ(orvex::SetZoom(s, 0, 0x03), 1);
    EXPECT_TRUE(Same(Zoom(0), RECT2D{0, 0, 5000, 4000})) << Text(Zoom(0));
    EXPECT_EQ(+s->previousZoomCentre[0][0], 500);
    EXPECT_EQ(+s->previousZoomSize[0][0], 1000);
    EXPECT_EQ(+s->zoomSetMark[0], 0);
    // Without bit 1 the mark stays.
    EXPECT_EQ(orvex::SetZoom(s, 0, 0x02), 1);
    // The mark was 0 before this call, so the 1 comes from the zoom itself. With mask 0x03 the
    // zoom sets the mark first and bit 1 then clears it, an order that has to be kept.
    EXPECT_EQ(+s->zoomSetMark[0], 1);
    // Bit 1 alone gives no rectangle: the zoom and the previous window stay, only the mark
    // is cleared.
    SetZoom(0, 10, 20, 300, 400);
    EXPECT_EQ(orvex::SetZoom(s, 0, 0x01), 0);
    EXPECT_EQ(+s->zoomSetMark[0], 0);
    EXPECT_TRUE(Same(Zoom(0), RECT2D{10, 20, 300, 400}));
    // These are still the room's centre and width, saved when the 0x02 call replaced the room
    // window by itself. Neither the direct write above nor the call without a rectangle touched
    // them.
    EXPECT_EQ(+s->previousZoomCentre[0][0], 0);
    EXPECT_EQ(+s->previousZoomSize[0][0], 5000);

    // A refused perspective window answers 0 and leaves the zoom.
    SetZoom(2, 1, 2, 3000, 4000);
    // Its left edge lies exactly on the field's right edge, which counts as outside.
    const RECT2D outside{16000, 0, 17000, 10};
    EXPECT_EQ(orvex::ZoomOnRect2D(s, &outside, 2), 0);
    EXPECT_TRUE(Same(Zoom(2), RECT2D{1, 2, 3000, 4000}));
    EXPECT_EQ(orvex::ZoomOnRect2D(s, nullptr, 0), 0);
    EXPECT_EQ(orvex::ZoomOnRect2D(s, &target, 3), 0);
    EXPECT_EQ(orvex::SetZoom(s, 3, 0x02), 0);
}

TEST_F(SceneZoom, SetZoomOnAnEmptyRectangleLeavesTheZoom) {
    SetZoom(0, 10, 20, 300, 400);
    s->zoomSetMark[0] = 1;
    // No bit giving a rectangle: the union stays empty.
    for (uint32_t mask : {0x00u, 0x20u, 0x10u}) {
        SCOPED_TRACE(mask);
        const RECT2D r = Mask(0, mask);
        // Empty is expressed as minimum above maximum. SetZoomRect2D would swap such edges and
        // accept the rectangle, so SetZoom has to recognise it beforehand and answer 0.
        EXPECT_GT(+r.xmin, +r.xmax);
        EXPECT_GT(+r.ymin, +r.ymax);
        EXPECT_EQ(orvex::SetZoom(s, 0, mask), 0);
        EXPECT_TRUE(Same(Zoom(0), RECT2D{10, 20, 300, 400}));
        // None of the three masks contains bit 1, so the mark set above has to survive the failed
        // zoom.
        EXPECT_EQ(+s->zoomSetMark[0], 1);
    }
    // A negative room from a scene file gives a reversed rectangle: nothing to zoom on.
    s->room = POINT3D{-9000, -9000, 0, 0};
    EXPECT_EQ(orvex::SetZoom(s, 0, 0x02), 0);
    EXPECT_TRUE(Same(Zoom(0), RECT2D{10, 20, 300, 400}));
}

// ---- zoom masks ----

TEST_F(SceneZoom, RoomMaskInEachView) {
    Room();
    EXPECT_TRUE(Same(Mask(0, 0x02), kRoomPlan)) << Text(Mask(0, 0x02));
    EXPECT_TRUE(Same(Mask(1, 0x02), kRoomElevation)) << Text(Mask(1, 0x02));
    EXPECT_TRUE(Same(Mask(2, 0x02), kPerspectiveField)) << Text(Mask(2, 0x02));
    // Odd room sizes: halves truncated towards zero.
    s->room = POINT3D{4001, 3001, 0, 0};
    // 4001 / 2 and 5001 / 2 truncate to 2000 and 2500, so both expected rectangles are the same as
    // for the even sizes.
    s->extent[1][0] = 5001;
    EXPECT_TRUE(Same(Mask(0, 0x02), kRoomPlan));
    EXPECT_TRUE(Same(Mask(1, 0x02), kRoomElevation));
    // An unknown view gives the empty rectangle, and the mask is still kept.
    const RECT2D r = Mask(5, 0x02);
    EXPECT_GT(+r.xmin, +r.xmax);
    // Even without a place for the result the mask is recorded, which the next line shows with a
    // value different from the 0x02 used before.
    EXPECT_EQ(orvex::GetZoomRect2D(s, nullptr, 0, 0x04), nullptr);
    EXPECT_EQ(+s->lastZoomMask, 0x04);
}

TEST_F(SceneZoom, HugeRoomSizesFromASceneFileAreClampedToInt32) {
    s->room = POINT3D{INT32_MAX, INT32_MIN, 0, 0};
    s->wallThickness = INT32_MAX;
    s->coteSymbolSize = INT32_MAX;
    s->extent[1][0] = INT32_MAX;
    s->extent[1][1] = INT32_MAX;
    // The half extent is clamped before it is negated, so the low edges are -INT32_MAX and not
    // INT32_MIN. The negative room depth does not reverse the rectangle, because the two margins
    // of INT32_MAX outweigh half of INT32_MIN.
    const RECT2D all{-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX};
    EXPECT_TRUE(Same(Mask(0, 0x02), all)) << Text(Mask(0, 0x02));
    EXPECT_TRUE(Same(Mask(1, 0x02), all)) << Text(Mask(1, 0x02));
    ASSERT_EQ(orvex::SetZoom(s, 1, 0x02), 1);
    // The edges are 2 * INT32_MAX apart, too much for the size field, so the size is clamped while
    // the centre stays 0.
    EXPECT_TRUE(Same(Zoom(1), RECT2D{0, 0, INT32_MAX, INT32_MAX})) << Text(Zoom(1));
    // Doubling a window at the end of the range stays in it.
    SetZoom(0, INT32_MAX, INT32_MIN, 4000000, 4000000);
    EXPECT_TRUE(
        Same(Mask(0, 0x08), RECT2D{INT32_MAX - 4000000, INT32_MIN, INT32_MAX, INT32_MIN + 4000000}))
        << Text(Mask(0, 0x08));
}

TEST_F(SceneZoom, DoublingMaskStopsAtTheViewsLimitAndReplacesTheRoom) {
    Room();
    struct Case {
        const char* what;
        int view;
        RECT2D zoom; // centre x, y, size x, y
        RECT2D expected;
    };
    // Doubling takes the centre plus and minus the whole size: 100 - 3000 = -2900 and 100 + 3000 =
    // 3100. Once either size reaches the view's limit, 16,000 in perspective or 5,000,000 in plan,
    // both axes take the limit instead. A 10 x 16,000 window at (5, 5) thus becomes the square
    // from -15995 to 16005.
    const Case cases[] = {
        {"plan 3,000 x 2,000", 0, {100, -50, 3000, 2000}, {-2900, -2050, 3100, 1950}},
        {"elevation", 1, {0, 0, 10, 60}, {-10, -60, 10, 60}},
        {"perspective 20,000 x 10,000", 2, {0, 0, 20000, 10000}, kPerspectiveField},
        {"perspective just below the limit", 2, {0, 0, 15999, 10}, {-15999, -10, 15999, 10}},
        {"perspective height at the limit", 2, {5, 5, 10, 16000}, {-15995, -15995, 16005, 16005}},
        {"plan at its limit", 0, {0, 0, 5000000, 10}, {-5000000, -5000000, 5000000, 5000000}},
        {"plan just below its limit", 0, {0, 0, 4999999, 10}, {-4999999, -10, 4999999, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetZoom(c.view, c.zoom.xmin, c.zoom.ymin, c.zoom.xmax, c.zoom.ymax);
        EXPECT_TRUE(Same(Mask(c.view, 0x08), c.expected)) << Text(Mask(c.view, 0x08));
        // 0x0E adds the room and objects bits to the doubling bit. The result must equal doubling
        // alone, not a union of the three.
        EXPECT_TRUE(Same(Mask(c.view, 0x0E), c.expected)) << "room and objects replaced";
    }
    // Through SetZoom: the plan window doubles about the same centre.
    SetZoom(0, 100, -50, 3000, 2000);
    ASSERT_EQ(orvex::SetZoom(s, 0, 0x08), 1);
    EXPECT_TRUE(Same(Zoom(0), RECT2D{100, -50, 6000, 4000})) << Text(Zoom(0));
    SetZoom(2, 0, 0, 20000, 10000);
    ASSERT_EQ(orvex::SetZoom(s, 2, 0x08), 1);
    // The width of 20,000 is over the limit of 16,000, so the result is a square of twice the
    // limit and not 40,000 x 20,000.
    EXPECT_TRUE(Same(Zoom(2), RECT2D{0, 0, 32000, 32000})) << Text(Zoom(2));
}

TEST_F(SceneZoom, ObjectsMaskTakesTheObjectsOrTheRoomWhenThereAreNone) {
    Room();
    // No object at all.
    EXPECT_TRUE(Same(Mask(0, 0x04), kRoomPlan)) << Text(Mask(0, 0x04));
    Add(100, 100, 200, 200, 0, 700);
    // Add takes a corner and then the sizes: this object covers -500 to -400 by 1000 to 1100, the
    // first one 100 to 300 on both axes. The selected state is there to show that the objects mask
    // does not disturb it.
    const int b = Add(-500, 1000, 100, 100, 0, 700, OBJTYPE_STANDARD, kObjSelected);
    const RECT2D objects{-500, 100, 300, 1100};
    EXPECT_TRUE(Same(Mask(0, 0x04), objects)) << Text(Mask(0, 0x04));
    // United with the room.
    EXPECT_TRUE(Same(Mask(0, 0x06), RECT2D{-2500, -2000, 2500, 2000}));
    Add(6000, -3000, 10, 10, 0, 10);
    // Only the sides the new object passes are moved: the right one to 6000 + 10 and the lower one
    // to -3000. The left and upper sides still come from the room.
    EXPECT_TRUE(Same(Mask(0, 0x06), RECT2D{-2500, -3000, 6010, 2000})) << Text(Mask(0, 0x06));
    // The rectangle leaves no work mark and keeps the user's selection.
    EXPECT_TRUE(With(kObjTempMark).empty());
    EXPECT_EQ(With(kObjSelected), std::vector<int>{b});
    // Zooming on it.
    ASSERT_EQ(orvex::SetZoom(s, 0, 0x04), 1);
    // The objects now span -500 to 6010 and -3000 to 1100. The centre is 5510 / 2 = 2755 and -1900
    // / 2 = -950, the size 6510 x 4100.
    EXPECT_TRUE(Same(Zoom(0), RECT2D{2755, -950, 6510, 4100})) << Text(Zoom(0));
    // The 3D store without a kept camera has no rectangle: the frame of the elevation.
    EXPECT_TRUE(Same(Mask(1, 0x04), kRoomElevation)) << Text(Mask(1, 0x04));
    s->viewMode = 2;
    EXPECT_TRUE(Same(Mask(2, 0x04), kPerspectiveField));
    s->viewMode = 0;
    // Every object deleted: the room.
    for (int r = 0; r < s->GetObjectNb(); ++r)
        s->UseObject(r)->state |= kObjDeleted;
    // The loop only sets the deleted bit in each state. Deleted objects must be skipped by the
    // union, which then counts as having no object.
    EXPECT_TRUE(Same(Mask(0, 0x04), kRoomPlan)) << Text(Mask(0, 0x04));
}

TEST_F(SceneZoom, HostWindowMaskTakesTheClientSizeCentredOnTheOrigin) {
    Room();
    // No host window: the other masks stand.
    s->hostWindow = 0;
    // 0x12 combines the host window bit with the room bit. Without a window the first adds nothing
    // and the room is used.
    EXPECT_TRUE(Same(Mask(0, 0x12), kRoomPlan)) << Text(Mask(0, 0x12));
    // A popup without border or caption has a client area equal to its outer size, so 100 x 60 can
    // be expected exactly.
    HWND w = CreateWindowExA(0, "Static", "View", WS_POPUP, 0, 0, 100, 60, 0, 0, 0, nullptr);
    ASSERT_NE(w, HWND(0));
    s->hostWindow = w;
    EXPECT_TRUE(Same(Mask(0, 0x10), RECT2D{-50, -30, 50, 30})) << Text(Mask(0, 0x10));
    EXPECT_TRUE(Same(Mask(1, 0x1E), RECT2D{-50, -30, 50, 30})) << "replaces the others";
    // Odd sizes keep the size whole.
    ASSERT_TRUE(MoveWindow(w, 0, 0, 101, 61, FALSE));
    // The low edge is half the size truncated, -50, and the high edge takes the remainder, 51.
    // Using 50 on both sides would lose a pixel of the 101.
    EXPECT_TRUE(Same(Mask(2, 0x10), RECT2D{-50, -30, 51, 31})) << Text(Mask(2, 0x10));
    ASSERT_EQ(orvex::SetZoom(s, 0, 0x10), 1);
    EXPECT_TRUE(Same(Zoom(0), RECT2D{0, 0, 101, 61})) << Text(Zoom(0));
    // A window gone since is no window.
    ASSERT_TRUE(DestroyWindow(w));
    // s->hostWindow still holds the old handle here. The mask has to find out that the window no
    // longer exists, since a test for 0 would not be enough.
    EXPECT_TRUE(Same(Mask(0, 0x12), kRoomPlan)) << Text(Mask(0, 0x12));
    s->hostWindow = 0;
}

// ---- mapping and pixel conversions ----

TEST_F(SceneZoom, SetupDCMapsTheZoomWindowOntoTheImageLessItsMargins) {
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, HDC(0));
    SetZoom(0, 1000, -2000, 1800, 900);
    // View 2 gets a different centre, so the origin read back shows which view's window was
    // mapped.
    SetZoom(2, 5, 6, 1800, 900);
    const RECT image{0, 0, 220, 120};
    struct Case {
        int view;
        POINT vpExt;
    };
    SetZoom(1, 1000, -2000, 1800, 900);
    // Perspective ignores the margins; the isotropic mapping keeps equal scales, so its wider
    // image is fitted by its height.
    for (const Case& c : {Case{0, {90, -45}}, Case{1, {90, -45}}, Case{2, {110, -55}}}) {
        SCOPED_TRACE(c.view);
        s->viewMode = c.view;
        orvex::SetupDC(s, dc, &image, 40, 30);
        EXPECT_EQ(GetMapMode(dc), MM_ISOTROPIC);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
        POINT org{};
        SIZE ext{};
        ASSERT_TRUE(GetWindowOrgEx(dc, &org));
        EXPECT_EQ(org.x, c.view == 2 ? 5 : 1000);
        EXPECT_EQ(org.y, c.view == 2 ? 6 : -2000);
        ASSERT_TRUE(GetWindowExtEx(dc, &ext));
        // The window extent is half the zoom size. It is paired with half the image as viewport
        // extent, both origins being centres.
        EXPECT_EQ(ext.cx, 900);
        EXPECT_EQ(ext.cy, 450);
        ASSERT_TRUE(GetViewportOrgEx(dc, &org));
        EXPECT_EQ(org.x, 110);
        EXPECT_EQ(org.y, 60);
        ASSERT_TRUE(GetViewportExtEx(dc, &ext));
        EXPECT_EQ(ext.cx, c.vpExt.x);
        EXPECT_EQ(ext.cy, c.vpExt.y);
    }
    s->viewMode = 0;
    // A null DC or a null image must simply be tolerated: the calls have to return, and no result
    // is checked.
    orvex::SetupDC(s, HDC(0), &image, 0, 0);
    orvex::SetupDC(s, dc, nullptr, 0, 0);
    DeleteDC(dc);
}

TEST_F(SceneZoom, PixelsOfAPlanImageAndBackWithYDownwards) {
    SetZoom(0, 1234, -567, 10000, 10000);
    struct Case {
        POINT2D pixel;
        POINT2D point;
    };
    // 10,000 units on 100 pixels make 100 units a pixel, counted from the image centre. Pixel (0,
    // 0) is 50 pixels left and up: 1234 - 5000 = -3766 and -567 + 5000 = 4433. The points are
    // exact multiples of a pixel, so the way back is exact as well.
    const Case cases[] = {
        {{50, 50}, {1234, -567}}, {{0, 0}, {-3766, 4433}},  {{100, 100}, {6234, -5567}},
        {{100, 0}, {6234, 4433}}, {{51, 49}, {1334, -467}}, {{25, 75}, {-1266, -3067}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.pixel));
        POINT2D p{};
        orvex::PixelToPoint2D(s, 100, 100, 0, 0, &c.pixel, &p);
        EXPECT_EQ(+p.x, +c.point.x);
        EXPECT_EQ(+p.y, +c.point.y);
        const POINT2D xy = ToScene(100, 100, 0, 0, c.pixel.x, c.pixel.y);
        EXPECT_EQ(+xy.x, +c.point.x);
        EXPECT_EQ(+xy.y, +c.point.y);
        const POINT2D back = ToPixel(100, 100, 0, 0, c.point);
        EXPECT_EQ(+back.x, +c.pixel.x);
        EXPECT_EQ(+back.y, +c.pixel.y);
    }
    // Scene points between pixels go to the nearest pixel and come back within a pixel.
    for (const POINT2D q : {POINT2D{1234 + 149, -567 - 51}, POINT2D{-3000, 4000}}) {
        const POINT2D px = ToPixel(100, 100, 0, 0, q);
        const POINT2D again = ToScene(100, 100, 0, 0, px.x, px.y);
        // 50 units is half a pixel, the most that rounding to the nearest one can cost. The first
        // point lies 149 units right of the centre, goes to pixel 51 and returns as 1334 instead
        // of 1383, a difference of 49.
        EXPECT_LE(std::abs(again.x - q.x), 50) << Text(q);
        EXPECT_LE(std::abs(again.y - q.y), 50) << Text(q);
    }
    // One coordinate either way: the value stands for both.
    EXPECT_EQ(orvex::ConvertPixelCoord(s, 100, 100, 0, 0, 50, 1, 0), 1234);
    EXPECT_EQ(orvex::ConvertPixelCoord(s, 100, 100, 0, 0, 50, 0, 0), -567);
    EXPECT_EQ(orvex::ConvertPixelCoord(s, 100, 100, 0, 0, 1234, 1, 1), 50);
    EXPECT_EQ(orvex::ConvertPixelCoord(s, 100, 100, 0, 0, -567, 0, 1), 50);
    // Scene y 0 lies 567 units above the centre, 5.67 pixels, which rounds to 6: 50 - 6 = 44.
    EXPECT_EQ(orvex::ConvertPixelCoord(s, 100, 100, 0, 0, 0, 0, 1), 44);
    // A wide image fits the zoom window by its height.
    EXPECT_EQ(+ToScene(200, 100, 0, 0, 100, 50).x, 1234);
    // The scale stays at 100 units a pixel from the height, so 100 pixels left of the centre are
    // 10,000 units, twice what the zoom window itself reaches.
    EXPECT_EQ(+ToScene(200, 100, 0, 0, 0, 50).x, 1234 - 10000);
}

TEST_F(SceneZoom, PointTablesAreConvertedInPlace) {
    SetZoom(0, 0, 0, 10000, 10000);
    std::vector<POINT2D> pts = {{0, 0}, {-5000, 5000}, {5000, -5000}};
    // Source and destination are the same array, so a point must be read completely before its
    // result is written.
    orvex::Point2DToPixels(s, 100, 100, 0, 0, pts.data(), pts.data(), 3);
    EXPECT_EQ(Text(pts[0]), "(50, 50)");
    EXPECT_EQ(Text(pts[1]), "(0, 0)");
    EXPECT_EQ(Text(pts[2]), "(100, 100)");
    // More points than one slice of the conversion.
    std::vector<POINT2D> many(150);
    for (int i = 0; i < 150; ++i)
        many[size_t(i)] = POINT2D{i * 100 - 5000, 0};
    // Point i was placed so that it lands on pixel i. A slice that is skipped, repeated or written
    // at the wrong offset gives a wrong index in the loop below.
    orvex::Point2DToPixels(s, 100, 100, 0, 0, many.data(), many.data(), 150);
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(+many[size_t(i)].x, i) << i;
    EXPECT_EQ(+many[149].y, 50);
    // No point: nothing written.
    POINT2D untouched{7, 7};
    const POINT2D one{0, 0};
    // A count of 0 must leave the destination alone even though both pointers are valid.
    orvex::Point2DToPixels(s, 100, 100, 0, 0, &one, &untouched, 0);
    EXPECT_EQ(Text(untouched), "(7, 7)");
    // A null source or a null destination makes each of these conversions do nothing. The sentinel
    // (7, 7) proves it for the two calls that have somewhere to write.
    orvex::Point2DToPixels(s, 100, 100, 0, 0, nullptr, &untouched, 1);
    orvex::Point2DToPixel(s, 100, 100, 0, 0, &one, nullptr);
    orvex::PixelToPoint2D(s, 100, 100, 0, 0, nullptr, &untouched);
    orvex::PixelXYToPoint2D(s, 100, 100, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(Text(untouched), "(7, 7)");
}

TEST_F(SceneZoom, MarginsNarrowPlanAndElevationButNotPerspective) {
    for (int view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        s->viewMode = view;
        SetZoom(view, 300, 400, 10000, 10000);
        // The image centre stays the zoom centre.
        const POINT2D c = ToScene(100, 100, 20, 20, 50, 50);
        EXPECT_EQ(Text(c), "(300, 400)");
        // 80 pixels for 10,000 units: 125 a pixel, or 100 without margins.
        const int32_t perPixel = view == 2 ? 100 : 125;
        // The tolerance is the length of 8 pixels at the current scale, 1,000 units with margins
        // and 800 without.
        EXPECT_EQ(orvex::GetPixelTolerance(s, 100, 100, 20, 20), 8 * perPixel);
        // Pixel 10 is 40 pixels from the centre. With margins that is the edge of the 80 usable
        // pixels, so it meets the zoom window's edge at 300 - 5000; in perspective it lies inside,
        // at 300 - 4000.
        EXPECT_EQ(+ToScene(100, 100, 20, 20, 10, 50).x, 300 - 40 * perPixel);
        EXPECT_EQ(+ToScene(100, 100, 20, 20, 50, 10).y, 400 + 40 * perPixel);
    }
    s->viewMode = 0;
}

TEST_F(SceneZoom, PixelToleranceAndPickingFloor) {
    struct Case {
        const char* what;
        int view;
        int32_t size;
        double mmPerUnit;
        int32_t pixelTolerance;
        int32_t pick;
    };
    // Picking uses the 8 pixel tolerance unless a floor is larger. In plan and elevation the floor
    // is 350 mm turned into scene units: 350 at 1 mm, 35 at 10 mm, and 350 / 3 truncated to 116. A
    // unit size of 0 must not be divided by and is read as 1 mm. In perspective 800 is raised to
    // 1,562, while 2,560 stands.
    const Case cases[] = {
        {"10 metres on 100 pixels", 0, 10000, 1.0, 800, 800},
        {"1 metre in millimetres: the floor", 0, 1000, 1.0, 80, 350},
        {"1 metre in centimetres", 1, 1000, 10.0, 80, 80},
        {"3 metres in centimetres: floor 35", 1, 300, 10.0, 24, 35},
        {"a unit of 3 mm: floor truncated", 0, 300, 3.0, 24, 116},
        {"a unit without size counts as millimetres", 0, 1000, 0.0, 80, 350},
        {"perspective", 2, 10000, 1.0, 800, 1562},
        {"wide perspective", 2, 32000, 1.0, 2560, 2560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->viewMode = c.view;
        s->mmPerUnit = c.mmPerUnit;
        // The centre is off the origin on purpose of the check: a tolerance is a distance and must
        // not depend on it.
        SetZoom(c.view, -70, 90, c.size, c.size);
        EXPECT_EQ(orvex::GetPixelTolerance(s, 100, 100, 0, 0), c.pixelTolerance);
        EXPECT_EQ(orvex::GetPickToleranceFromImage(s, 100, 100, 0, 0), c.pick);
    }
    s->viewMode = 0;
    s->mmPerUnit = 1.0;
}

// ---- zoom rectangles from pixels ----

TEST_F(SceneZoom, RectangleOfTwoPixelCornersIsNormalised) {
    SetZoom(0, 1000, 2000, 10000, 10000);
    RECT2D r{};
    EXPECT_EQ(orvex::GetRect2DFromPixelRect(s, &r, 100, 100, 0, 0, 50, 50, 0, 0), &r);
    // Pixel (50, 50) is the centre (1000, 2000) and pixel (0, 0) is (-4000, 7000). The corners
    // arrive with x reversed and have to be put in order.
    EXPECT_TRUE(Same(r, RECT2D{-4000, 2000, 1000, 7000})) << Text(r);
    // Here the corners are lower left and upper right of the image, so the result is the whole
    // zoom window.
    orvex::GetRect2DFromPixelRect(s, &r, 100, 100, 0, 0, 0, 100, 100, 0);
    EXPECT_TRUE(Same(r, RECT2D{-4000, -3000, 6000, 7000})) << Text(r);
    EXPECT_EQ(orvex::GetRect2DFromPixelRect(s, nullptr, 100, 100, 0, 0, 0, 0, 1, 1), nullptr);
}

TEST_F(SceneZoom, MovedZoomBringsThePointUnderTheFirstPixelUnderTheSecond) {
    SetZoom(0, 1000, 2000, 10000, 10000);
    struct Case {
        int x1, y1, x2, y2;
    };
    // The first case moves the point 10 pixels right and up of the centre into the centre, the
    // second drags across the whole image, and the third has equal pixels, so the window must stay
    // put.
    for (const Case& c : {Case{60, 40, 50, 50}, Case{0, 0, 100, 100}, Case{30, 70, 30, 70}}) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
        SetZoom(0, 1000, 2000, 10000, 10000);
        // Read before the zoom changes, because the same pixel means another scene point
        // afterwards.
        const POINT2D grabbed = ToScene(100, 100, 0, 0, c.x1, c.y1);
        RECT2D r{};
        EXPECT_EQ(orvex::GetMovedZoomRect2D(s, &r, 100, 100, 0, 0, c.x1, c.y1, c.x2, c.y2), &r);
        // The size must survive the move. Otherwise applying the rectangle would change the scale,
        // and the grabbed point would miss the second pixel.
        EXPECT_EQ(r.xmax - r.xmin, 10000);
        EXPECT_EQ(r.ymax - r.ymin, 10000);
        ASSERT_EQ(orvex::SetZoomRect2D(s, &r, 0), 1);
        const POINT2D now = ToScene(100, 100, 0, 0, c.x2, c.y2);
        EXPECT_EQ(Text(now), Text(grabbed));
    }
    // Dragging one pixel right and up shows what lay one pixel left and below.
    SetZoom(0, 1000, 2000, 10000, 10000);
    RECT2D r{};
    orvex::GetMovedZoomRect2D(s, &r, 100, 100, 0, 0, 50, 50, 51, 49);
    // One pixel is 100 units, so the centre goes from (1000, 2000) to (900, 1900), with 5,000
    // units on each side.
    EXPECT_TRUE(Same(r, RECT2D{-4100, -3100, 5900, 6900})) << Text(r);
    EXPECT_EQ(orvex::GetMovedZoomRect2D(s, nullptr, 100, 100, 0, 0, 0, 0, 1, 1), nullptr);
}

TEST_F(SceneZoom, ZoomAboutAPixelKeepsItsPointUnderIt) {
    struct Case {
        const char* what;
        int view;
        int32_t w, h;
        int x, y, percentage;
        RECT2D expected;
    };
    // A positive percentage divides the size by 1 + p / 100, a negative one multiplies it by 1 +
    // |p| / 100: 100 turns 10,000 into 5,000 and -100 into 20,000. At pixel (0, 0) the upper left
    // corner (-5000, 5000) stays fixed. Perspective refuses to grow once either side is 32,000,
    // but a smaller window may pass that size: 31,999 * 1.5 gives halves of 23,999.
    const Case cases[] = {
        {"in by 100 % at the centre", 0, 10000, 10000, 50, 50, 100, {-2500, -2500, 2500, 2500}},
        {"out by 100 % at the centre",
         1,
         10000,
         10000,
         50,
         50,
         -100,
         {-10000, -10000, 10000, 10000}},
        {"in by 100 % at a corner", 0, 10000, 10000, 0, 0, 100, {-5000, 0, 0, 5000}},
        {"perspective out at 32,000: unchanged",
         2,
         32000,
         32000,
         10,
         90,
         -50,
         {-16000, -16000, 16000, 16000}},
        {"perspective out at 32,000 high: unchanged",
         2,
         100,
         32000,
         10,
         90,
         -50,
         {-50, -16000, 50, 16000}},
        {"perspective out below the limit",
         2,
         31999,
         31999,
         50,
         50,
         -50,
         {-23999, -23999, 23999, 23999}},
        {"perspective in at 32,000", 2, 32000, 32000, 50, 50, 100, {-8000, -8000, 8000, 8000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->viewMode = c.view;
        SetZoom(c.view, 0, 0, c.w, c.h);
        RECT2D r{};
        EXPECT_EQ(orvex::GetZoomRect2DFromPoint(s, &r, 100, 100, 0, 0, c.x, c.y, c.percentage), &r);
        EXPECT_TRUE(Same(r, c.expected)) << Text(r);
    }
    // Applied, the scene point under the pixel is under it again.
    s->viewMode = 0;
    SetZoom(0, 700, -300, 10000, 10000);
    const POINT2D before = ToScene(100, 100, 0, 0, 20, 80);
    RECT2D r{};
    // 25 % turns 10,000 into 8,000 units, so a pixel is 80 units afterwards. The differences
    // allowed below are therefore one pixel of the new window.
    orvex::GetZoomRect2DFromPoint(s, &r, 100, 100, 0, 0, 20, 80, 25);
    // The function only computes the rectangle. The zoom in the scene changes here, and the second
    // reading of the pixel depends on it.
    ASSERT_EQ(orvex::SetZoomRect2D(s, &r, 0), 1);
    const POINT2D after = ToScene(100, 100, 0, 0, 20, 80);
    EXPECT_LE(std::abs(after.x - before.x), 80) << Text(after);
    EXPECT_LE(std::abs(after.y - before.y), 80) << Text(after);
    EXPECT_EQ(orvex::GetZoomRect2DFromPoint(s, nullptr, 100, 100, 0, 0, 0, 0, 10), nullptr);
}

} // namespace
