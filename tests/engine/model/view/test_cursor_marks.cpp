// The scene's cursors drawn over a view, the walk-through mode of the perspective view, and
// the outline of an element being placed.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/platform/gdi/gdi_fixture.h"

#include "engine/base/measureunit.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/cursor.h"
#include "engine/model/view/cursor_marks.h"
#include "engine/model/view/eltlineout.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "engine/model/view/walkthrough.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const gditest::Canvas& c) {
    return std::vector<uint8_t>(c.bits, c.bits + size_t(c.stride) * size_t(c.height));
}

int CountNotWhite(const gditest::Canvas& c) {
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if ((c.At(x, y) & 0xFFFFFF) != RGB(255, 255, 255)) ++n;
    return n;
}

// A scene of demo articles whose three views are set up: the plan zoomed on the room, the
// elevation on the front of a base unit, the perspective from the best place.
class CursorViews : public DemoScene3D {
  protected:
    void SetUp() override {
        DemoScene3D::SetUp();
        if (HasFatalFailure()) return;
        s->room = POINT3D{4000, 3000, 2500, 0};
        unit_ = Article("MB1P060", 0, 0);
        ASSERT_GE(unit_, 0);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        ASSERT_EQ(orvex::SetElevationFrameFromObject(s, unit_), 1);
        orvex::SetTheBestObserver(s);
        const RECT2D room{-2500, -2000, 2500, 2000};
        ASSERT_EQ(orvex::SetZoomRect2D(s, &room, 0), 1);
        RECT2D front;
        orvex::GetZoomRect2D(s, &front, 1, 0x02);
        orvex::SetZoomRect2D(s, &front, 1);
        // The cursors on the unit's front, seen in every view; the perspective zoomed on
        // the square.
        s->cursor1.Put(300, -100, 400, 0.3);
        s->cursor2.Put(200, -200, 300, 0.0);
        s->cursor1.size = 100;
        s->cursor2.size = 100;
        POINT3D at = s->cursor1.pos;
        POINT2D seen{};
        OBSERVER::ProjectPoints3D(&Space()->perspective, 1, &at, nullptr, &seen);
        const RECT2D field{seen.x - 1500, seen.y - 1200, seen.x + 1500, seen.y + 1200};
        ASSERT_EQ(orvex::SetZoomRect2D(s, &field, 2), 1);
    }
    // The canvas mapped on the view's zoom window, the scene in that view mode.
    void MapView(gditest::Canvas& c, int view) {
        s->viewMode = view;
        const RECT image{0, 0, c.width, c.height};
        orvex::SetupDC(s, c.dc, &image, 0, 0);
    }
    int unit_ = -1;
};

// Each cursor drawn in each view marks the picture, and drawn again at the same place gives
// back the picture byte for byte.
TEST_F(CursorViews, ACursorDrawnTwiceLeavesTheDibAsItWas) {
    struct Case {
        const char* name;
        bool mark; // the reference mark, else the square
        int view;
    };
    const Case cases[] = {
        {"square in plan", false, 0},
        {"square in elevation", false, 1},
        {"square in perspective", false, 2},
        {"square, any other view value is the perspective", false, 7},
        {"reference mark in plan", true, 0},
        {"reference mark in elevation", true, 1},
        {"reference mark in perspective", true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gditest::Canvas c(240, 200, RGB(30, 120, 200));
        MapView(c, k.view == 7 ? 2 : k.view);
        // Some drawing under the cursor, so that inverting has something to give back.
        for (int y = 0; y < c.height; y += 3)
            for (int x = 0; x < c.width; x += 5) c.Set(x, y, RGB(x, y, 90));
        auto draw = [&] {
            return k.mark ? orvex::DrawRepere(s, c.dc, k.view) : orvex::DrawSquare(s, c.dc, k.view);
        };
        const std::vector<uint8_t> before = Bytes(c);
        EXPECT_EQ(draw(), 1);
        EXPECT_NE(Bytes(c), before) << "the first drawing shows the cursor";
        EXPECT_EQ(draw(), 1);
        EXPECT_TRUE(Bytes(c) == before) << "the second drawing erases it";
    }
}

TEST_F(CursorViews, TheSquareAndTheMarkAreDrawnFromTheirOwnCursor) {
    gditest::Canvas square(240, 200), mark(240, 200);
    MapView(square, 0);
    MapView(mark, 0);
    orvex::DrawSquare(s, square.dc, 0);
    orvex::DrawRepere(s, mark.dc, 0);
    EXPECT_GT(CountNotWhite(square), 0);
    EXPECT_GT(CountNotWhite(mark), 0);
    EXPECT_NE(Bytes(square), Bytes(mark));
    EXPECT_EQ(orvex::DrawSquare(s, 0, 0), 0) << "no DC, nothing drawn";
    EXPECT_EQ(orvex::DrawRepere(s, 0, 2), 0);
}

// ---------------------------------------------------------------------------------------
// Walk-through

class WalkThrough : public CursorViews {
  protected:
    INTERACTIVITY* Record() { return Space()->UseInteractivity(); }
    std::vector<uint8_t> Observer() {
        const auto* p = reinterpret_cast<const uint8_t*>(&Space()->perspective);
        return std::vector<uint8_t>(p, p + sizeof(OBSERVER));
    }
    std::vector<int32_t> Zoom() {
        return {s->zoomCentre[2][0], s->zoomCentre[2][1], s->zoomSecond[2][0],
                s->zoomSecond[2][1]};
    }
};

// Entering brings the eye and both field points to 1,650 mm in the scene's unit; leaving puts
// back the observer and the zoom window of the perspective, whatever the navigation did in
// between.
TEST_F(WalkThrough, EnterThenQuitPutsTheObserverAndZoomBack) {
    struct Case {
        const char* name;
        int unitRank;
        int32_t eyeHeight;
    };
    const Case cases[] = {
        {"millimetres", 0, 1650},
        {"centimetres", 7, 165},
        {"centimetres written with one decimal", 1, 1650},
        {"tenths of a millimetre", 8, 16500},
        {"tenths of an inch", 2, 650}, // 1,650 / 2.54 = 649.6
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        s->SetMeasureUnit(k.unitRank);
        orvex::SetTheBestObserver(s);
        const RECT2D field{-9000, -7000, 11000, 8000};
        ASSERT_EQ(orvex::SetZoomRect2D(s, &field, 2), 1);
        s->viewMode = 2;
        const std::vector<uint8_t> observer = Observer();
        const std::vector<int32_t> zoom = Zoom();
        ASSERT_NE(Record(), nullptr);
        const int32_t otherBits = 0x4001;
        Record()->state = otherBits;

        orvex::EnterWalkThroughMode(s);
        EXPECT_EQ(Record()->state & 0x30, 0x30);
        EXPECT_EQ(+Space()->perspective.eye.z, k.eyeHeight);
        EXPECT_EQ(+Space()->perspective.fieldA.z, k.eyeHeight);
        EXPECT_EQ(+Space()->perspective.fieldB.z, k.eyeHeight);
        EXPECT_NEAR(+Space()->perspective.v, -5 * geom::kPi / 180, 1e-9);
        RECT2D room;
        orvex::GetZoomRect2D(s, &room, 2, 0x02);
        RECT2D now;
        orvex::GetZoomWindowRect2D(s, &now, 2);
        EXPECT_EQ(+now.xmin, +room.xmin);
        EXPECT_EQ(+now.xmax, +room.xmax);

        // The interactive navigation moves the observer, zooms, and clears bit 0x20.
        Space()->perspective.Move(500, -300, 0);
        Space()->perspective.TurnAroundEye(0.4, 0.1);
        s->zoomSecond[2][0] = 777;
        Record()->state &= ~0x20;

        orvex::QuitWalkThroughMode(s);
        EXPECT_TRUE(Observer() == observer) << "the 544 bytes of the observer are back";
        EXPECT_EQ(Zoom(), zoom);
        EXPECT_EQ(Record()->state, otherBits) << "bits 0x30 cleared, the others kept";
    }
}

TEST_F(WalkThrough, QuitWithoutEnterChangesNothing) {
    ASSERT_NE(Record(), nullptr);
    Record()->state = 0x4001;
    // Slots that were never saved hold something else than the views.
    std::memset(Record()->savedZoom, 0, sizeof Record()->savedZoom);
    std::memset(&Record()->savedObserver, 0, sizeof(OBSERVER));
    const std::vector<uint8_t> observer = Observer();
    const std::vector<int32_t> zoom = Zoom();
    orvex::QuitWalkThroughMode(s);
    EXPECT_TRUE(Observer() == observer);
    EXPECT_EQ(Zoom(), zoom);
    EXPECT_EQ(Record()->state, 0x4001);
}

// ---------------------------------------------------------------------------------------
// Element outline

class ElementOutline : public CursorViews {
  protected:
    void SetUp() override {
        CursorViews::SetUp();
        std::memset(&e, 0, sizeof e);
        e.outline.Create(8, int(sizeof(POINT2D)));
        e.reversed.Create(8, int(sizeof(POINT2D)));
    }
    void TearDown() override {
        e.outline.Destroy();
        e.reversed.Destroy();
        CursorViews::TearDown();
    }
    OBJECT Record(const char* reference) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1);
        o.host = o.parent = -1;
        return o;
    }
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    static Pairs Points(const POINT2D* p, int n) {
        Pairs out;
        for (int i = 0; i < n; ++i) out.push_back({p[i].x, p[i].y});
        return out;
    }
    ELTLINEOUT e;
};

TEST_F(ElementOutline, SetTakesTheSizesInSceneUnitsAndWritesTheNavigationRecord) {
    OBJECT o = Record("MB1P060");
    o.pos = POINT3D{100, 200, 340, 0};
    // The record's sizes in tenths of a millimetre, the scene in centimetres.
    o.size = POINT3D{6005, 5809, 7201, 0};
    o.mmPerUnit = 0.1;
    o.altitudeType = 0;
    s->SetMeasureUnit(7);
    ASSERT_EQ(+s->mmPerUnit, 10.0);
    e.Set(s, &o, 3);
    EXPECT_EQ(+e.set, 1);
    EXPECT_EQ(+e.setValue, 3);
    EXPECT_EQ(+e.altitude, 340);
    EXPECT_EQ(+e.kind, +o.kind);
    // 600.5 mm, 580.9 mm, 720.1 mm: cut toward zero in centimetres.
    const int32_t w = 60, d = 58, h = 72;
    EXPECT_EQ(+e.box[0].x, w);
    EXPECT_EQ(+e.box[0].y, d);
    EXPECT_EQ(+e.box[0].z, h);
    EXPECT_EQ(+e.box[1].y, -d);
    EXPECT_EQ(Points(e.elevation, 8), (Pairs{{0, 0},
                                                            {0, h},
                                                            {w, h},
                                                            {w, 0},
                                                            {0, 0},
                                                            {0, -h},
                                                            {w, -h},
                                                            {w, 0}}));
    EXPECT_EQ(+e.symbolX, 0);
    EXPECT_EQ(+e.symbolY, 0);
    const INTERACTIVITY* nav = Space()->UseInteractivity();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(+nav->navigation.placedBox.x, w);
    EXPECT_EQ(+nav->navigation.placedBox.y, d);
    EXPECT_EQ(+nav->navigation.placedBox.z, h);
    EXPECT_EQ(+nav->navigation.placedBox.flags, 0);
    EXPECT_EQ(+nav->navigation.placedAltitude, 340);
    // Both outlines taken, the record's state word as it was.
    EXPECT_GE(e.outline.count, 4);
    EXPECT_EQ(e.reversed.count, e.outline.count);
    EXPECT_EQ(o.state & kObjReversed, 0u);
}

// The elevation rectangles by kind and hanging: a hanging object's upward rectangle reaches
// below 0, a tile's rectangles use its depth, a technical symbol keeps its two offsets.
TEST_F(ElementOutline, ElevationRectanglesFollowTheKindAndTheHanging) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint8_t hangs;
        int32_t upward; // l of the upward rectangle
        int32_t symbolX, symbolY;
    };
    const Case cases[] = {
        {"standing unit", OBJTYPE_STANDARD, 0, 720, 0, 0},
        {"hanging unit", OBJTYPE_STANDARD, 1, -720, 0, 0},
        {"tile", OBJTYPE_TILE, 0, 580, 0, 0},
        {"hanging tile keeps its depth", OBJTYPE_TILE, 1, 580, 0, 0},
        {"technical symbol", OBJTYPE_TECHNICALSYMBOL, 0, 720, 35, -12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OBJECT o = Record("MB1P060");
        o.kind = k.kind;
        o.altitudeType = k.hangs;
        o.blockValues[0] = 35;
        o.blockValues[1] = -12;
        e.Set(s, &o, 0);
        EXPECT_EQ(+e.elevation[1].y, k.upward);
        EXPECT_EQ(+e.elevation[2].y, k.upward);
        EXPECT_EQ(+e.elevation[5].y, -k.upward);
        EXPECT_EQ(+e.elevation[2].x, 600);
        EXPECT_EQ(+e.box[0].z, k.hangs ? -720 : 720);
        EXPECT_EQ(+e.symbolX, k.symbolX);
        EXPECT_EQ(+e.symbolY, k.symbolY);
    }
}

TEST_F(ElementOutline, DrawnTwiceInEachViewModeErases) {
    OBJECT o = Record("MB1P060");
    e.Set(s, &o, 1);
    for (int view : {0, 1, 2}) {
        for (uint8_t mirrored : {uint8_t(0), kCursorMirrored}) {
            SCOPED_TRACE(::testing::Message() << "view " << view << " mirrored " << +mirrored);
            gditest::Canvas c(240, 200, RGB(200, 180, 20));
            MapView(c, view);
            CURSOR cursor = s->cursor1;
            cursor.flags = mirrored;
            cursor.colour = RGB(10, 200, 60);
            const std::vector<uint8_t> before = Bytes(c);
            const int rop = GetROP2(c.dc);
            e.Draw(c.dc, &cursor, s, 0);
            EXPECT_NE(Bytes(c), before) << "the outline shows";
            EXPECT_EQ(GetROP2(c.dc), rop) << "the raster operation is put back";
            e.Draw(c.dc, &cursor, s, 0);
            EXPECT_TRUE(Bytes(c) == before);
        }
    }
}

TEST_F(ElementOutline, DrawBeforeSetDrawsNothingWhateverTheCursor) {
    for (uint8_t type : {uint8_t(0), kCursorSquare, kCursorMark}) {
        SCOPED_TRACE(+type);
        gditest::Canvas c(240, 200);
        MapView(c, 0);
        CURSOR cursor = s->cursor1;
        cursor.type = type;
        const std::vector<uint8_t> before = Bytes(c);
        e.Draw(c.dc, &cursor, s, 0);
        EXPECT_TRUE(Bytes(c) == before);
    }
}

// A scene address that names no live scene is never read: nothing is set or drawn.
TEST_F(ElementOutline, AnAddressThatIsNoLiveSceneIsRefused) {
    std::vector<uint8_t> fake(sizeof(SCENE), 0);
    auto* notAScene = reinterpret_cast<SCENE*>(fake.data());
    OBJECT o = Record("MB1P060");
    e.Set(notAScene, &o, 1);
    EXPECT_EQ(+e.set, 0);
    EXPECT_EQ(e.outline.count, 0);
    e.Set(s, &o, 1);
    ASSERT_EQ(+e.set, 1);
    gditest::Canvas c(240, 200);
    MapView(c, 0);
    CURSOR cursor = s->cursor1;
    const std::vector<uint8_t> before = Bytes(c);
    EXPECT_EQ(e.Draw(c.dc, &cursor, notAScene, 0), 0);
    EXPECT_TRUE(Bytes(c) == before);
    EXPECT_EQ(e.Draw(c.dc, &cursor, s, 0), 1);
    EXPECT_FALSE(Bytes(c) == before);
}

// With the set-value and the flag both 0 the outline is drawn at the element's altitude: in
// perspective it lands where a cursor at that altitude puts it, and the cursor's z is the same
// after the call. Otherwise it is drawn at the cursor's own z.
TEST_F(ElementOutline, SetValueAndFlagZeroDrawAtTheElementsAltitude) {
    OBJECT o = Record("MB1P060");
    o.pos.z = 900;
    auto drawn = [&](int value, int flag, int32_t cursorZ) {
        e.Set(s, &o, value);
        gditest::Canvas c(240, 200);
        MapView(c, 2);
        CURSOR cursor = s->cursor1;
        cursor.pos.z = cursorZ;
        e.Draw(c.dc, &cursor, s, flag);
        EXPECT_EQ(+cursor.pos.z, cursorZ) << "the cursor's z is put back";
        EXPECT_EQ(+e.altitude, 900) << "and the element's altitude";
        return Bytes(c);
    };
    const std::vector<uint8_t> atAltitude = drawn(1, 1, 900);
    const std::vector<uint8_t> atFloor = drawn(1, 1, 0);
    ASSERT_NE(atAltitude, atFloor);
    EXPECT_TRUE(drawn(0, 0, 0) == atAltitude);
    EXPECT_TRUE(drawn(0, 1, 0) == atFloor) << "a flag keeps the cursor's z";
    EXPECT_TRUE(drawn(2, 0, 0) == atFloor) << "a set-value keeps the cursor's z";
}

// In elevation the technical symbol's offsets move the rectangle left and down.
TEST_F(ElementOutline, SymbolOffsetsMoveTheElevationRectangle) {
    OBJECT o = Record("MB1P060");
    o.kind = OBJTYPE_TECHNICALSYMBOL;
    auto drawn = [&](int32_t dx, int32_t dy, int32_t cursorX, int32_t cursorZ) {
        o.blockValues[0] = dx;
        o.blockValues[1] = dy;
        e.Set(s, &o, 1);
        gditest::Canvas c(240, 200);
        MapView(c, 1);
        CURSOR cursor = s->cursor1;
        cursor.pos.x = cursorX;
        cursor.pos.z = cursorZ;
        cursor.angleY = 0;
        e.Draw(c.dc, &cursor, s, 1);
        return Bytes(c);
    };
    const std::vector<uint8_t> offset = drawn(100, 150, 300, 400);
    EXPECT_NE(offset, drawn(0, 0, 300, 400));
    EXPECT_NE(offset, drawn(0, 150, 300, 400)) << "x less the offset";
    EXPECT_TRUE(drawn(0, 150, 300, 400) == drawn(0, 0, 300, 250)) << "y less the offset";
}

} // namespace
