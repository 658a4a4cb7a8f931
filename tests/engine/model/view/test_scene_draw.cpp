// The scene's current view drawn on a device context: the draw modes and the drawing flags
// they lead to, the 3D store brought up to date before it is drawn, the room frame, labels
// and grid over the entries, and the decor and realist passes.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/elevation_frame.h"

#include "engine/base/dico.h"
#include "engine/base/infownd.h"
#include "engine/base/measureunit.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/entry3d_hidden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// ---- draw modes, drawing flags and background ----

// A bare scene record whose view settings the tests set by hand.
class DrawModes : public DemoScene3D {};

TEST_F(DrawModes, ADirect3DModeReadsBackAsTheFullPerspectiveWithAWideFieldAndFlatDecor) {
    orvex::SetDrawMode(s, 7);
    EXPECT_EQ(orvex::GetDrawMode(s), 4);
    EXPECT_EQ(+s->viewMode, 2);
    EXPECT_EQ(+s->drawMode, 7);
    EXPECT_TRUE(Space()->flags & kStoreFlatDecor);
    EXPECT_TRUE(Space()->perspective.flags & kObserverWideClipping);
    EXPECT_TRUE(Space()->flags & kStoreProjectionOld) << "a wider field projects again";

    // Back to the quick perspective: the wide field stays (every perspective shows what its
    // zoom window takes in), and so does the flat decor; the plan takes the wide field away.
    Space()->flags &= ~kStoreProjectionOld;
    orvex::SetDrawMode(s, 3);
    EXPECT_EQ(orvex::GetDrawMode(s), 3);
    EXPECT_TRUE(Space()->perspective.flags & kObserverWideClipping);
    EXPECT_FALSE(Space()->flags & kStoreProjectionOld) << "the same field projects the same";
    EXPECT_TRUE(Space()->flags & kStoreFlatDecor) << "mode 3 leaves the decor mode alone";
    orvex::SetDrawMode(s, 0);
    EXPECT_FALSE(Space()->perspective.flags & kObserverWideClipping);
    EXPECT_TRUE(Space()->flags & kStoreProjectionOld);
    orvex::SetDrawMode(s, 3);
    // The full perspective switches the flat decor off; -1 sets the current mode again.
    orvex::SetDrawMode(s, 4);
    EXPECT_FALSE(Space()->flags & kStoreFlatDecor);
    orvex::SetDrawMode(s, -1);
    EXPECT_EQ(orvex::GetDrawMode(s), 4);
    EXPECT_EQ(+s->drawMode, 4);
}

TEST_F(DrawModes, EachModeReadsBackThroughItsViewAndFullViewBit) {
    const struct {
        int set, read, view;
        bool full;
    } cases[] = {{0, 0, 0, false}, {1, 1, 1, false}, {2, 2, 1, true}, {3, 3, 2, false},
                 {4, 4, 2, true},  {5, 4, 2, true},  {6, 4, 2, true},  {8, 4, 2, true},
                 {9, 4, 2, true}};
    for (const auto& c : cases) {
        orvex::SetDrawMode(s, c.set);
        EXPECT_EQ(orvex::GetDrawMode(s), c.read) << "mode " << c.set;
        EXPECT_EQ(+s->viewMode, c.view) << "mode " << c.set;
        EXPECT_EQ((s->options2 & 0x10000) != 0, c.full) << "mode " << c.set;
        EXPECT_EQ((Space()->perspective.flags & kObserverWideClipping) != 0, c.set >= 3)
            << "mode " << c.set;
    }
    // A mode the engine does not know changes nothing.
    orvex::SetDrawMode(s, 2);
    for (int unknown : {10, -2}) {
        orvex::SetDrawMode(s, unknown);
        EXPECT_EQ(orvex::GetDrawMode(s), 2);
        EXPECT_EQ(+s->drawMode, 2);
    }
    orvex::SetDrawMode(s, 0);
}

TEST_F(DrawModes, ViewDrawFlagsFollowTheModeAndTheDisplayFlags) {
    const struct {
        int mode;
        int view;
        uint32_t display;
        bool leftEye;
        uint32_t caller;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0x03, false, 0, 0x17},
        {0, 0, 0x00, false, 0, 0x14},
        {0, 0, 0x20064, false, 0, 0x2C01014},
        {0, 0, 0x10008, false, 0, 0x14}, // stereo and shadows are not for the plan
        {1, 1, 0x03, false, 0, 0x806},
        {1, 1, 0x24, false, 0, 0x401806},
        {2, 1, 0x30003, false, 0, 0x220041F},
        {3, 2, 0x28, false, 0, 0x400806}, // stereo ignored with grey pens
        {3, 2, 0x08, false, 0, 0x403806},
        {3, 2, 0x08, true, 0, 0x40D806},
        {4, 2, 0x09, true, 0, 0x40D49D},
        {4, 2, 0x09, false, 0, 0x40349D},
        {4, 2, 0x30042, false, 0x1000000, 0x3A0041E},
        {5, 2, 0x09, false, 0, 0},
        {9, 2, 0x09, false, 0x40, 0x40}, // only the caller's flags
        {-3, 0, 0x03, false, 0x8, 0x8},
    };
    for (const auto& c : cases) {
        s->viewMode = c.view;
        s->drawFlags[c.view] = c.display;
        Space()->perspective.flags = c.leftEye ? kObserverLeftEye : 0;
        EXPECT_EQ(orvex::GetViewDrawFlags(s, c.mode, c.caller), c.expected)
            << std::hex << "mode " << c.mode << " display 0x" << c.display;
    }
    s->viewMode = 0;
    Space()->perspective.flags = 0;
}

TEST_F(DrawModes, BackgroundColourOnlyForViewsWithTheirOwnAndNotForQuickViews) {
    for (int v = 0; v < 3; ++v) {
        s->drawFlags[v] = 0x10;
        s->viewColour[v] = int32_t(RGB(10, 20, 30 + v));
    }
    EXPECT_EQ(orvex::GetBackgroundColor(s, 0), RGB(10, 20, 30));
    EXPECT_EQ(orvex::GetBackgroundColor(s, 1), kWhite);
    EXPECT_EQ(orvex::GetBackgroundColor(s, 2), RGB(10, 20, 31));
    EXPECT_EQ(orvex::GetBackgroundColor(s, 3), kWhite) << "the quick perspective is always white";
    EXPECT_EQ(orvex::GetBackgroundColor(s, 4), RGB(10, 20, 32));
    EXPECT_EQ(orvex::GetBackgroundColor(s, 7), RGB(10, 20, 32));
    orvex::SetDrawMode(s, 2);
    EXPECT_EQ(orvex::GetBackgroundColor(s, -1), RGB(10, 20, 31)) << "-1 is the current mode";
    s->drawFlags[2] = 0;
    EXPECT_EQ(orvex::GetBackgroundColor(s, 4), kWhite) << "without display flag 0x10";
    orvex::SetDrawMode(s, 0);
}

// ---- drawing ----

class SceneDraw : public DemoScene3D {
  protected:
    void SetUp() override {
        DemoScene3D::SetUp();
        if (HasFatalFailure()) return;
        drawingUnit_ = MEASUREUNIT_UseDrawingUnit();
        s->room = POINT3D{4000, 3000, 2500, 0};
        for (int v = 0; v < 3; ++v) s->drawFlags[v] = 0x01;
    }
    void TearDown() override {
        // A drawing makes the scene's unit the unit of drawn dimensions: the one found is put
        // back.
        for (int rank = 0; rank < 12; ++rank)
            if (MEASUREUNIT_UseFromRank(rank) == drawingUnit_) MEASUREUNIT_SetDrawingUnit(rank);
        DemoScene3D::TearDown();
    }
    const MEASUREUNIT* drawingUnit_ = nullptr;
    // The camera in front of the articles, which stand with their fronts turned to +y.
    void LookAtTheFronts() {
        orvex::SetDrawMode(s, 4);
        LookAlongMinusY(POINT3D{1300, 6000, 1500, 0});
        Space()->flags |= kStoreOrderOld;
    }
    // The view's zoom window over a rectangle, mapped on the canvas.
    void Zoom(gditest::Canvas& c, const RECT2D& r, int view) {
        ASSERT_EQ(orvex::SetZoomRect2D(s, &r, view), 1);
        const RECT image{0, 0, c.width, c.height};
        orvex::SetupDC(s, c.dc, &image, 0, 0);
    }
    // The device pixel under a logical point of the canvas's mapping.
    static COLORREF PixelAt(gditest::Canvas& c, int32_t x, int32_t y) {
        POINT p{x, y};
        LPtoDP(c.dc, &p, 1);
        return c.At(p.x, p.y) & 0xFFFFFF;
    }
    static int Count(const gditest::Canvas& c, COLORREF colour) {
        int n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if ((c.At(x, y) & 0xFFFFFF) == colour) ++n;
        return n;
    }
    static std::vector<COLORREF> Pixels(const gditest::Canvas& c) {
        std::vector<COLORREF> out;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) out.push_back(c.At(x, y) & 0xFFFFFF);
        return out;
    }
    // The plan over the room, drawn with the flags; its pixels.
    std::vector<COLORREF> Plan(uint32_t flags, int* green = nullptr) {
        gditest::Canvas c(200, 160);
        orvex::SetDrawMode(s, 0);
        Zoom(c, RECT2D{-2200, -1700, 2200, 1700}, 0);
        EXPECT_EQ(orvex::Draw(s, c.dc, 0, -1, nullptr, flags, nullptr), 0);
        if (green) *green = Count(c, kGreen);
        return Pixels(c);
    }
};

// The full perspective of a tall unit in front of a wider base unit: over the tall unit's
// outline the drawing is the one of the tall unit alone under the same camera, though the base
// unit alone draws there.
TEST_F(SceneDraw, FullPerspectiveHidesTheUnitBehindTheTallOne) {
    const int base = Article("MB2P120", 700, 100);
    const int tall = Article("COF060", 1000, 1200, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    Space()->light.value1 = 80;
    Space()->light.value2 = 50;
    LookAtTheFronts();
    ASSERT_EQ(orvex::PrepareViewStore(s, 2, 0, orvex::GetViewDrawFlags(s, 4, 0), 0, nullptr), 0);
    RECT2D both, front;
    ASSERT_EQ(Space()->GetEntries3DRect2D(0, 2, &both, 0, 0), 1);
    ASSERT_EQ(Space()->GetEntries3DRect2D(tall, 1, &front, 0, 0), 1);
    RECT2D window = both;
    window.Extend(nullptr, 400, 400);

    // Drawn with the objects given, the others marked deleted: the pixels inside the tall
    // unit's outline (two pixels in from it) and its centre.
    struct Seen {
        std::vector<COLORREF> inside, all;
        COLORREF centre;
    };
    auto draw = [&](std::vector<int> shown) {
        for (int rank : {base, tall}) {
            const bool gone = std::find(shown.begin(), shown.end(), rank) == shown.end();
            s->SetObjectState(rank, 0x20000, gone);
            s->UpdateObjectEntriesState(rank);
        }
        gditest::Canvas c(240, 200);
        Zoom(c, window, 2);
        EXPECT_EQ(orvex::Draw(s, c.dc, 0, 4, nullptr, 0, nullptr), 0);
        POINT corners[2] = {{front.xmin, front.ymax}, {front.xmax, front.ymin}};
        LPtoDP(c.dc, corners, 2);
        Seen out;
        for (int y = corners[0].y + 2; y <= corners[1].y - 2; ++y)
            for (int x = corners[0].x + 2; x <= corners[1].x - 2; ++x)
                out.inside.push_back(c.At(x, y) & 0xFFFFFF);
        out.all = Pixels(c);
        out.centre = PixelAt(c, (front.xmin + front.xmax) / 2, (front.ymin + front.ymax) / 2);
        return out;
    };
    const Seen together = draw({base, tall});
    const Seen alone = draw({tall});
    const Seen behind = draw({base});
    ASSERT_GT(together.inside.size(), 100u);
    EXPECT_EQ(together.centre, alone.centre);
    EXPECT_EQ(together.inside, alone.inside);
    EXPECT_NE(behind.inside, alone.inside) << "the base unit alone draws behind the tall one";
    EXPECT_NE(together.all, alone.all) << "the base unit is drawn beside the tall one";
}

// Drawn through the renderer modes, the perspective takes the full perspective's flags.
TEST_F(SceneDraw, RendererModesDrawTheFullPerspective) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(orvex::PrepareViewStore(s, 2, 0, orvex::GetViewDrawFlags(s, 4, 0), 0, nullptr), 0);
    RECT2D window;
    ASSERT_EQ(Space()->GetEntries3DRect2D(0, 1, &window, 0, 0), 1);
    window.Extend(nullptr, 400, 400);
    std::vector<COLORREF> full;
    for (int mode : {4, 9}) {
        gditest::Canvas c(160, 120);
        Zoom(c, window, 2);
        ASSERT_EQ(orvex::Draw(s, c.dc, 0, mode, nullptr, 0, nullptr), 0);
        EXPECT_LT(Count(c, kWhite), c.width * c.height) << "mode " << mode;
        if (mode == 4)
            full = Pixels(c);
        else
            EXPECT_EQ(Pixels(c), full) << "mode " << mode;
    }
}

// Select-all in a perspective just entered, whose change of clipping left the 3D store's
// projection old, takes every unit, as it does in the plan; back in the plan, the selection
// and the plan's zoom window are those of a scene that never went to the perspective.
TEST_F(SceneDraw, SelectingAllInAPerspectiveJustEnteredTakesEveryUnit) {
    const int units[] = {Article("MB2P120", 0, 100), Article("MB2P120", 1300, 100),
                         Article("MB2P120", 2600, 100)};
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(0, nullptr), 1);
    orvex::SetDrawMode(s, 0);
    const RECT2D plan{-2200, -1700, 2200, 1700};
    ASSERT_EQ(orvex::SetZoomRect2D(s, &plan, 0), 1);
    RECT2D planBefore;
    orvex::GetZoomWindowRect2D(s, &planBefore, 0);
    const RECT2D everywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    s->SelectAllObjects(kObjSelected, 0);
    EXPECT_EQ(s->SelectObjectsInRect2D(kObjSelected, &everywhere, 1, 0, 0), 3);

    s->SelectAllObjects(kObjSelected, 0);
    orvex::SetDrawMode(s, 3);
    ASSERT_TRUE(Space()->flags & kStoreProjectionOld);
    EXPECT_EQ(s->SelectObjectsInRect2D(kObjSelected, &everywhere, 1, 1, 0), 3);
    orvex::SetDrawMode(s, 0);
    for (int unit : units) EXPECT_TRUE(s->UseObject(unit)->state & kObjSelected) << unit;
    RECT2D planAfter;
    orvex::GetZoomWindowRect2D(s, &planAfter, 0);
    EXPECT_EQ(planAfter.xmin, planBefore.xmin);
    EXPECT_EQ(planAfter.ymin, planBefore.ymin);
    EXPECT_EQ(planAfter.xmax, planBefore.xmax);
    EXPECT_EQ(planAfter.ymax, planBefore.ymax);
}

TEST_F(SceneDraw, RoomFrameAndGridOnlyWhenAskedAndNotInTheBareDrawing) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    s->grids[0].flags = 1;
    s->grids[0].step[0] = s->grids[0].step[1] = 500;
    int green = 0;
    const std::vector<COLORREF> plain = Plan(0, &green);
    EXPECT_EQ(green, 0);
    const std::vector<COLORREF> framed = Plan(0x20000, &green);
    EXPECT_GT(green, 20) << "the room frame's dots";
    EXPECT_NE(framed, plain);
    const std::vector<COLORREF> bare = Plan(0x20000 | 0x4000000, &green);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(Plan(0x4000000), bare) << "neither frame nor grid";
}

// The frame's dots lie on the room's outline: the left edge at -w/2.
TEST_F(SceneDraw, RoomFrameLiesOnTheRoomOutline) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    s->grids[0].flags = 0;
    gditest::Canvas c(200, 160);
    orvex::SetDrawMode(s, 0);
    Zoom(c, RECT2D{-2200, -1700, 2200, 1700}, 0);
    ASSERT_EQ(orvex::Draw(s, c.dc, 0, 0, nullptr, 0x20000, nullptr), 0);
    POINT corners[2] = {{-2000, -1501}, {2001, 1500}};
    LPtoDP(c.dc, corners, 2);
    int onEdges = 0, elsewhere = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if ((c.At(x, y) & 0xFFFFFF) != kGreen) continue;
            const bool edge = std::abs(x - corners[0].x) <= 1 || std::abs(x - corners[1].x) <= 1 ||
                              std::abs(y - corners[0].y) <= 1 || std::abs(y - corners[1].y) <= 1;
            ++(edge ? onEdges : elsewhere);
        }
    EXPECT_GT(onEdges, 20);
    EXPECT_EQ(elsewhere, 0);
}

// A room read from a file may be as wide as the 32-bit range: its frame is still drawn.
TEST_F(SceneDraw, HugeRoomSizesDoNotOverflowTheFrame) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    s->room = POINT3D{INT32_MAX, INT32_MAX, 2500, 0};
    s->grids[0].flags = 1;
    int green = 0;
    Plan(0x20000, &green);
    EXPECT_EQ(green, 0) << "the frame lies far outside the window";
    orvex::SetDrawMode(s, 1);
    s->extent[1][0] = INT32_MAX;
    s->extent[1][1] = INT32_MIN;
    gditest::Canvas c(100, 80);
    Zoom(c, RECT2D{-1000, -1000, 1000, 1000}, 1);
    EXPECT_EQ(orvex::Draw(s, c.dc, 0, 1, nullptr, 0x20000, nullptr), 0);
    orvex::SetDrawMode(s, 0);
}

TEST_F(SceneDraw, PlanLabelsFollowTheScenesLabelSwitches) {
    const int unit = Article("MB1P060", 0, 0);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    s->UseObject(unit)->state |= kObjNumbered;
    s->UseObject(unit)->number = 7;
    s->markFontHeight = 300;
    CLR0(&s->numberPen, 0, 0, RGB(0, 0, 0), &s->numberBrush, 0, RGB(255, 0, 0), 0);
    const uint32_t switches = s->options2;
    s->options2 = switches & ~0x07u;
    gditest::Canvas off(200, 160);
    orvex::SetDrawMode(s, 0);
    Zoom(off, RECT2D{-1000, -1000, 1000, 1000}, 0);
    ASSERT_EQ(orvex::Draw(s, off.dc, 0, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(Count(off, RGB(255, 0, 0)), 0) << "no label with the switches off";

    s->options2 = (switches & ~0x07u) | 0x01;
    gditest::Canvas on(200, 160);
    Zoom(on, RECT2D{-1000, -1000, 1000, 1000}, 0);
    ASSERT_EQ(orvex::Draw(s, on.dc, 0, 0, nullptr, 0, nullptr), 0);
    EXPECT_GT(Count(on, RGB(255, 0, 0)), 0) << "the label box in the label brush";

    // Nor in the bare drawing, nor outside the clip.
    gditest::Canvas bare(200, 160);
    Zoom(bare, RECT2D{-1000, -1000, 1000, 1000}, 0);
    ASSERT_EQ(orvex::Draw(s, bare.dc, 0, 0, nullptr, 0x4000000, nullptr), 0);
    EXPECT_EQ(Count(bare, RGB(255, 0, 0)), 0);
    gditest::Canvas clipped(200, 160);
    Zoom(clipped, RECT2D{-1000, -1000, 1000, 1000}, 0);
    const RECT2D away{5000, 5000, 6000, 6000};
    ASSERT_EQ(orvex::Draw(s, clipped.dc, 0, 0, &away, 0, nullptr), 0);
    EXPECT_EQ(Count(clipped, RGB(255, 0, 0)), 0);
    s->options2 = switches;
}

TEST_F(SceneDraw, DrawLeavesTheDeviceContextAsItWas) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    gditest::Canvas c(120, 100);
    orvex::SetDrawMode(s, 0);
    Zoom(c, RECT2D{-2200, -1700, 2200, 1700}, 0);
    HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(c.dc, OBJ_BRUSH);
    const int rop = GetROP2(c.dc);
    s->UseObject(0)->state |= kObjNumbered;
    s->options2 |= 0x01;
    const size_t objects = platform::GdiLiveObjects();
    ASSERT_EQ(orvex::Draw(s, c.dc, 0, -1, nullptr, 0x20000, nullptr), 0);
    EXPECT_EQ(platform::GdiLiveObjects(), objects) << "every pen and brush made is deleted";
    s->options2 &= ~0x01u;
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetROP2(c.dc), rop);
}

// Only the quick perspective shows the room as a box; the bare drawing never does.
TEST_F(SceneDraw, TheQuickPerspectiveDrawsTheRoomBox) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    // Far enough for the whole room to lie in the field.
    OBSERVER& eye = Space()->perspective;
    eye.eye = POINT3D{0, 9000, 1250, 0};
    eye.UpdateTrigAndClipPlanes();
    eye.UpdateCameraAxesEye();
    eye.UpdateTrigAndClipPlanes();
    const struct {
        int mode;
        uint32_t flags;
        bool box;
    } cases[] = {{3, 0x20000, true}, {3, 0, false}, {3, 0x4020000, false}, {4, 0x20000, false}};
    for (const auto& k : cases) {
        orvex::SetDrawMode(s, k.mode);
        gditest::Canvas c(200, 160);
        Zoom(c, RECT2D{-16000, -12000, 16000, 12000}, 2);
        ASSERT_EQ(orvex::Draw(s, c.dc, 0, k.mode, nullptr, k.flags, nullptr), 0);
        EXPECT_EQ(Count(c, kGreen) > 20, k.box) << "mode " << k.mode << std::hex << " " << k.flags;
    }
}

TEST_F(SceneDraw, GridNodesAreDrawnOverTheClipOrTheWholeWindow) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    s->grids[0].step[0] = s->grids[0].step[1] = 500;
    s->grids[0].flags = 0;
    const std::vector<COLORREF> noGrid = Plan(0x20000);
    s->grids[0].flags = 1;
    const std::vector<COLORREF> grid = Plan(0x20000);
    // The nodes: pixels that only the visible grid changed.
    std::vector<int> nodes;
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i] != noGrid[i]) nodes.push_back(int(i));
    // Nodes on the background only: the unit's plan symbol lies beyond the clip below, where
    // the clipped drawing leaves it out.
    std::vector<int> overBackground;
    for (int i : nodes)
        if ((noGrid[size_t(i)] & 0xFFFFFF) == 0xFFFFFF) overBackground.push_back(i);
    EXPECT_GT(nodes.size(), 40u) << "nodes over the whole window";

    // Clipped to the lower left quarter of the room, no node lies far beyond it.
    gditest::Canvas c(200, 160);
    Zoom(c, RECT2D{-2200, -1700, 2200, 1700}, 0);
    const RECT2D clip{-2000, -1500, 0, 0};
    ASSERT_EQ(orvex::Draw(s, c.dc, 0, 0, &clip, 0x20000, nullptr), 0);
    POINT edge[1] = {{600, 600}};
    LPtoDP(c.dc, edge, 1);
    int inside = 0;
    for (int i : overBackground) {
        const int x = i % c.width, y = i / c.width;
        if ((c.At(x, y) & 0xFFFFFF) != noGrid[size_t(i)]) {
            EXPECT_LE(x, edge[0].x) << "node beyond the clip";
            EXPECT_GE(y, edge[0].y) << "node beyond the clip";
            ++inside;
        }
    }
    EXPECT_GT(inside, 4);
}

TEST_F(SceneDraw, AnEmptySceneDrawsNothing) {
    ASSERT_EQ(+s->UseMember(kMemberObjects)->data, 0u) << "no object storage yet";
    gditest::Canvas c(80, 60);
    orvex::SetDrawMode(s, 0);
    Zoom(c, RECT2D{-2200, -1700, 2200, 1700}, 0);
    EXPECT_EQ(orvex::Draw(s, c.dc, 0, 0, nullptr, 0x20000, nullptr), 0);
    EXPECT_EQ(Count(c, kWhite), 80 * 60);
}

// A technical symbol in elevation gets its level and upright lines, dotted in its pen and
// masked onto the drawing; not with its symbol bit, nor when hidden.
TEST_F(SceneDraw, ElevationDrawsTheSymbolsLines) {
    OBJECT o = SystemTestObject(OBJTYPE_TECHNICALSYMBOL, 300, 0, 200, 50);
    o.pos.z = 800;
    CLR0(&o.pens[0], 0, 0, RGB(255, 0, 0), nullptr, 0, 0, 0);
    const int symbol = AppendTestRecord(s, o, 100);
    SetAxisElevation(Space()->elevation, 1000, 500, 2500);
    Space()->elevation.Update();
    orvex::SetDrawMode(s, 1);
    POINT2D p[4];
    s->GetObjectElevationStrip(symbol, &p[0], &p[1], &p[2], &p[3]);
    ASSERT_NE(+p[0].x, +p[1].x) << "a level line to draw";
    auto redOnTheLevel = [&](uint32_t state, uint16_t put) {
        s->UseObject(symbol)->state = state;
        s->UseObject(symbol)->putFlags = put;
        gditest::Canvas c(200, 200);
        Zoom(c, RECT2D{-1300, -1300, 1300, 1300}, 1);
        EXPECT_EQ(orvex::Draw(s, c.dc, 0, 1, nullptr, 0, nullptr), 0);
        POINT a{p[0].x, p[0].y}, b{p[1].x, p[1].y};
        LPtoDP(c.dc, &a, 1);
        LPtoDP(c.dc, &b, 1);
        int red = 0;
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
            red += (c.At(x, a.y) & 0xFFFFFF) == RGB(255, 0, 0);
        return red;
    };
    const uint32_t state = s->UseObject(symbol)->state & ~0x41A7008u;
    EXPECT_GT(redOnTheLevel(state, 0), 3) << "dots along the level line";
    EXPECT_EQ(redOnTheLevel(state, 0x100), 0) << "its symbol bit keeps the lines away";
    EXPECT_EQ(redOnTheLevel(state | 0x08, 0), 0) << "a hidden symbol has none";
    orvex::SetDrawMode(s, 0);
}

// A drawing only reads the objects: with an undo step open, the plan, the elevation with its
// labels and symbol lines and the full elevation leave the records the step keeps as they were,
// and the undo gives back what the step changed.
TEST_F(SceneDraw, DrawingsGiveTheOpenUndoStepNothingToKeep) {
    const int unit = Article("MB1P060", 0, 0);
    Article("MH1P060", 600, 0, 1440);
    OBJECT symbol = SystemTestObject(OBJTYPE_TECHNICALSYMBOL, 300, 0, 200, 50);
    symbol.pos.z = 800;
    AppendTestRecord(s, symbol, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    s->UseObject(unit)->state |= kObjNumbered;
    s->UseObject(unit)->number = 3;
    const uint32_t switches = s->options2;
    s->options2 = (switches & ~0x07u) | 0x01;
    SetAxisElevation(Space()->elevation, 1000, 500, 2500);
    Space()->elevation.Update();
    const int32_t x = s->UseObject(unit)->pos.x;
    for (const int mode : {0, 1, 2}) {
        orvex::SetDrawMode(s, mode);
        gditest::Canvas c(160, 120);
        Zoom(c, RECT2D{-1300, -1300, 1300, 1300}, mode == 0 ? 0 : 1);
        orvex::GetAction(s, kActionMove);
        s->UseObject(unit)->pos.x = x + 5;
        const LIST* kept = s->UseMember(kMemberUndoObjects);
        const std::string before(static_cast<const char*>(kept->UseItems()),
                                 size_t(kept->count) * size_t(kept->itemSize));
        ASSERT_FALSE(before.empty()) << "the step keeps the unit it changed";
        ASSERT_EQ(orvex::Draw(s, c.dc, 0, mode, nullptr, 0, nullptr), 0) << "mode " << mode;
        const std::string after(static_cast<const char*>(kept->UseItems()),
                                size_t(kept->count) * size_t(kept->itemSize));
        EXPECT_TRUE(after == before) << "mode " << mode << ": the step keeps " << after.size()
                                     << " bytes of records, not " << before.size();
        EXPECT_EQ(orvex::CancelAction(s), 1);
        EXPECT_EQ(+s->UseObject(unit)->pos.x, x) << "the undo gives back the unit's place";
    }
    orvex::GetAction(s, kActionNone);
    orvex::SetDrawMode(s, 0);
    s->options2 = switches;
}

TEST_F(SceneDraw, ShadowsArePreparedOnlyForADrawingThatShowsThem) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(orvex::PrepareViewStore(s, 2, 0, 0x41C, 0, nullptr), 0);
    Space()->flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
    ASSERT_EQ(orvex::PrepareViewStore(s, 2, 0, 0x41C, 0, nullptr), 0);
    EXPECT_TRUE(Space()->flags & kStoreShadowsOld);
    EXPECT_TRUE(Space()->flags & kStoreShadowProjectionOld);
    ASSERT_EQ(orvex::PrepareViewStore(s, 2, 0, 0x41C | 0x200000, 0, nullptr), 0);
    EXPECT_FALSE(Space()->flags & (kStoreShadowsOld | kStoreShadowProjectionOld));
    // A moved camera only projects them again.
    Space()->flags |= kStoreShadowProjectionOld;
    ASSERT_EQ(orvex::PrepareViewStore(s, 2, 0, 0x41C | 0x200000, 0, nullptr), 0);
    EXPECT_FALSE(Space()->flags & kStoreShadowProjectionOld);
}

int Cancel() { return 1; }

TEST_F(SceneDraw, ACancelledProjectionIsTheDrawingsResultAndIsResumedNextTime) {
    Article("MB1P060", 1000, 100);
    Article("MH1P060", 1000, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    gditest::Canvas c(120, 100);
    Zoom(c, RECT2D{-16000, -16000, 16000, 16000}, 2);
    EXPECT_NE(orvex::Draw(s, c.dc, 0, 4, nullptr, 0, Cancel), 0);
    EXPECT_TRUE(Space()->flags & (kStoreProjectionOld | kStoreOrderOld))
        << "the interrupted pass stays to do";
    EXPECT_EQ(orvex::Draw(s, c.dc, 0, 4, nullptr, 0, nullptr), 0);
    EXPECT_FALSE(Space()->flags & (kStoreProjectionOld | kStoreOrderOld));
}

TEST_F(SceneDraw, ThePlanStoreIsNeverPrepared) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    const int32_t before = Space()->flags;
    EXPECT_EQ(orvex::PrepareViewStore(s, 0, 0, 0x41C, 0, nullptr), 0);
    EXPECT_EQ(+Space()->flags, before) << "only the chosen store is prepared";
    EXPECT_EQ(s->store2D.UseObjectList(), s->UseMember(kMemberObjects));
    EXPECT_EQ(Space()->UseObjectList(), s->UseMember(kMemberObjects));
}

// ---- decor and realist passes ----

// The status window's pixels as the screen shows them.
HWND g_status = 0;
std::vector<std::vector<COLORREF>>* g_seen = nullptr;
int g_cancelAfter = -1;

std::vector<COLORREF> StatusPixels() {
    RECT r{};
    GetClientRect(g_status, &r);
    HDC screen = GetDC(0);
    std::vector<COLORREF> out;
    for (int y = 1; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) out.push_back(GetPixel(screen, x, y));
    ReleaseDC(0, screen);
    return out;
}
// After each object: what the status line shows then.
int Watch() {
    if (g_seen) g_seen->push_back(StatusPixels());
    return 0;
}
int CancelLater() { return --g_cancelAfter == 0; }

class DecorPasses : public SceneDraw {
  protected:
    void SetUp() override {
        SceneDraw::SetUp();
        if (HasFatalFailure()) return;
        screen_ = ScreenUnderTheStatus();
        window = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 30, 0, 0, 0,
                                 nullptr);
        ASSERT_NE(window, HWND(0));
        g_status = window;
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        // The status line painted the screen: its pixels are put back.
        HDC dc = GetDC(0);
        for (int y = 0, i = 0; y < 30; ++y)
            for (int x = 0; x < 300; ++x, ++i)
                if (size_t(i) < screen_.size()) SetPixel(dc, x, y, screen_[size_t(i)]);
        ReleaseDC(0, dc);
        g_status = 0;
        g_seen = nullptr;
        g_cancelAfter = -1;
        SceneDraw::TearDown();
    }
    int DecorToBuild() {
        int n = 0;
        for (int i = 0; i < Space()->parts.items.count; ++i) {
            ENTRY3DPART p;
            std::memcpy(&p, Space()->parts.items.UseItem(i), sizeof p);
            if (p.flags & kPartDecorToBuild) ++n;
        }
        return n;
    }
    // The status line as it shows a text written alone.
    std::vector<COLORREF> Showing(const char* text) {
        INFOWND_WriteText(window, text, nullptr, 0);
        return StatusPixels();
    }
    static std::vector<COLORREF> ScreenUnderTheStatus() {
        std::vector<COLORREF> out;
        HDC dc = GetDC(0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 300; ++x) out.push_back(GetPixel(dc, x, y));
        ReleaseDC(0, dc);
        return out;
    }
    HWND window = 0;
    std::vector<COLORREF> screen_;
};

// The progress names the object and the count, for objects 1, 5, 9 ... only, and is wiped at
// the end.
TEST_F(DecorPasses, DecorProgressIsWrittenForEveryFourthObject) {
    for (int k = 0; k < 6; ++k) Article("MH1P060", 600 * k, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    ASSERT_GT(DecorToBuild(), 0);
    std::vector<std::vector<COLORREF>> seen;
    g_seen = &seen;
    EXPECT_EQ(orvex::UpdateDecorList(s, window, Watch), 1);
    g_seen = nullptr;
    ASSERT_EQ(seen.size(), 6u) << "the cancel callback is asked after each object";
    const std::vector<COLORREF> wiped = StatusPixels();

    char format[128] = "";
    ASSERT_GT(ILS(0, 312, format, sizeof format), 0);
    char first[160], fifth[160];
    std::snprintf(first, sizeof first, format, 1u, 6u);
    std::snprintf(fifth, sizeof fifth, format, 5u, 6u);
    EXPECT_EQ(seen[0], Showing(first));
    for (int k : {1, 2, 3}) EXPECT_EQ(seen[k], seen[0]) << "object " << k;
    EXPECT_EQ(seen[4], Showing(fifth));
    EXPECT_EQ(seen[5], seen[4]);
    EXPECT_EQ(wiped, Showing(nullptr)) << "the text is cleared at the end";
}

TEST_F(DecorPasses, TheDecorProgressStringIsInTheTable) {
    char text[128] = "";
    ASSERT_GT(ILS(0, 312, text, sizeof text), 0);
    EXPECT_STREQ(text, "D\xE9" "coration : d\xE9" "cor %u / %u");
}

TEST_F(DecorPasses, DecorListRebuildsTheMarkedDecorAndCanBeCancelled) {
    for (int k = 0; k < 6; ++k) Article("MH1P060", 600 * k, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    const int marked = DecorToBuild();
    ASSERT_GT(marked, 0);

    // Cancelled after the first object: the rest stays marked.
    g_cancelAfter = 1;
    EXPECT_EQ(orvex::UpdateDecorList(s, window, CancelLater), 0);
    EXPECT_GT(DecorToBuild(), 0);
    EXPECT_LT(DecorToBuild(), marked);

    EXPECT_EQ(orvex::UpdateDecorList(s, window, nullptr), 1);
    EXPECT_EQ(DecorToBuild(), 0);
    EXPECT_GE(+Space()->layer1.clusters.count, +Space()->parts.items.count);
    EXPECT_EQ(orvex::UpdateDecorList(s, window, nullptr), 1) << "nothing to do";
}

TEST_F(DecorPasses, AnObjectWithoutDecorLosesItsMarksAndItsDecor) {
    const int unit = Article("MH1P060", 1000, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    ASSERT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
    // Its decor no longer comes from its catalogue: nothing is laid, the mark goes.
    Space()->InvalidateEntries3DDecor(unit, 1);
    ASSERT_GT(DecorToBuild(), 0);
    s->UseObject(unit)->state &= ~kObjCatalogued;
    EXPECT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
    EXPECT_EQ(DecorToBuild(), 0);
    for (int part : PartsOf(unit)) {
        int32_t n = -1;
        Space()->layer1.UseCluster(part, &n);
        EXPECT_EQ(n, 0) << "part " << part;
    }
}

// The decor pass rebuilds the layer-1 lists front to back instead of replacing each part's
// cluster where it lies: the lists it leaves are those the part-by-part laying leaves, from
// empty lists and over lists already laid, and a cancel keeps the objects not reached as
// they were.
class DecorLists : public DecorPasses {
  protected:
    struct Lists {
        std::vector<uint8_t> layer, points;
        std::vector<int32_t> layerClusters, pointClusters;
        bool operator==(const Lists&) const = default;
    };
    static std::vector<int32_t> Clusters(const VLIST& v) {
        std::vector<int32_t> out;
        for (int k = 0; k < v.clusters.count; ++k) {
            const auto* d = static_cast<const INDEX*>(v.clusters.UseItem(k));
            out.push_back(d->first);
            out.push_back(d->count);
        }
        return out;
    }
    static std::vector<uint8_t> Bytes(const LIST& l) {
        const auto* b = static_cast<const uint8_t*>(l.UseItems());
        return b ? std::vector<uint8_t>(b, b + size_t(l.count) * size_t(l.itemSize))
                 : std::vector<uint8_t>();
    }
    Lists Snapshot() {
        SCENE2D& st = *Space();
        return Lists{Bytes(st.layer1.items), Bytes(st.points1.items), Clusters(st.layer1),
                     Clusters(st.points1)};
    }
    void EmptyLayer1() {
        SCENE2D& st = *Space();
        st.points1.Clear();
        st.layer1.Clear();
        while (st.layer1.clusters.count < st.parts.items.count)
            ASSERT_TRUE(st.layer1.AddCluster(nullptr, 0));
    }
    // One object's decor laid where its parts' clusters lie, as the pass lays a catalogued
    // article without finishes of its own.
    void LayInPlace(int rank) {
        const OBJECT* o = s->UseObject(rank);
        ASSERT_NE(o, nullptr);
        HFILE file = 0;
        const CATALOG* catalog = OBJECT_UseCatalog(o, &file, 0);
        ASSERT_NE(catalog, nullptr);
        int16_t blockChoices[16], modelChoices[16];
        std::memcpy(blockChoices, o->blockChoices, sizeof blockChoices);
        std::memcpy(modelChoices, o->modelChoices, sizeof modelChoices);
        const double scale = s->mmPerUnit > 0 && o->mmPerUnit > 0 ? o->mmPerUnit / s->mmPerUnit : 1;
        int built = 0;
        ASSERT_EQ(orvex::BuildEntry3DDecor(Space(), rank,
                                           {.catalog = catalog,
                                            .file = file,
                                            .block = o->block,
                                            .optionRanks = blockChoices,
                                            .optionCount = 16,
                                            .modelChoice = o->model >= 0 ? o->model + 1 : -1,
                                            .choiceRanks = modelChoices,
                                            .choiceCount = 16,
                                            .scale = &scale,
                                            .material = uint8_t(o->textureKind),
                                            .texture = int16_t(o->baseTexture),
                                            .drawFlags = uint32_t(Space()->decorDrawFlags),
                                            .objectKind = uint8_t(o->kind),
                                            .comment = s->UseObjectComment(rank, 5),
                                            .resolution = double(s->photoDensity)},
                                           &built),
                  1);
    }
    void Mark() { Space()->InvalidateEntries3DDecor(0, Space()->GetEntry3DNb()); }
};

TEST_F(DecorLists, TheListsAreThoseOfThePartByPartLaying) {
    const char* kinds[] = {"MH1P060", "MB1P060", "FRIGO", "MH2P080", "MB2P080", "MH1P060"};
    for (int k = 0; k < 6; ++k) Article(kinds[k], 700 * k, 100, k % 2 ? 0 : 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    for (int k = 0; k < 6; ++k)
        ASSERT_FALSE(s->UseObject(k)->state & kObjOwnColours) << "the reference lays no finishes";
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);

    ASSERT_NO_FATAL_FAILURE(EmptyLayer1());
    Mark();
    for (int k = 0; k < 6; ++k) ASSERT_NO_FATAL_FAILURE(LayInPlace(k));
    const Lists reference = Snapshot();
    ASSERT_GT(reference.layer.size(), 0u) << "some decor is laid";

    ASSERT_NO_FATAL_FAILURE(EmptyLayer1());
    Mark();
    ASSERT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
    EXPECT_TRUE(Snapshot() == reference) << "from empty lists";
    Mark();
    ASSERT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
    EXPECT_TRUE(Snapshot() == reference) << "over the lists laid";

    // Cancelled after the second object: the first two are laid, the others kept empty.
    ASSERT_NO_FATAL_FAILURE(EmptyLayer1());
    Mark();
    for (int k = 0; k < 2; ++k) ASSERT_NO_FATAL_FAILURE(LayInPlace(k));
    const Lists firstTwo = Snapshot();
    ASSERT_NO_FATAL_FAILURE(EmptyLayer1());
    Mark();
    g_cancelAfter = 2;
    EXPECT_EQ(orvex::UpdateDecorList(s, HWND(0), CancelLater), 0);
    EXPECT_TRUE(Snapshot() == firstTwo);
    EXPECT_GT(DecorToBuild(), 0);
}

TEST_F(DecorPasses, RealistViewDoesNothingWhenNothingIsDue) {
    Article("FRIGO", 1000, 100); // an appliance: no decor to lay either
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    ASSERT_EQ(orvex::SortHiddenFaces(Space(), HWND(0), nullptr), 1);
    Space()->flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
    s->drawFlags[2] = 0x01; // no realist view: the shadows are not due
    int done = 0;
    EXPECT_EQ(orvex::BuildRealistView(s, window, nullptr, &done), 1);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(Space()->flags & kStoreShadowsOld);

    s->drawFlags[2] = 0x10001;
    EXPECT_EQ(orvex::BuildRealistView(s, window, nullptr, &done), 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Space()->flags & kStoreShadowsOld);
}

TEST_F(DecorPasses, RealistViewSortsTheFacesWhenTheOrderIsOld) {
    Article("MB1P060", 1000, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    Space()->flags |= kStoreOrderOld;
    int done = 0;
    EXPECT_EQ(orvex::BuildRealistView(s, HWND(0), nullptr, &done), 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Space()->flags & kStoreOrderOld);
}

} // namespace
